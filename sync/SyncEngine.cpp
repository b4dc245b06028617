/*
 * Brings local notes and a CalDAV calendar into agreement, refreshes read-only copies of other
 * calendars and finds a user's calendars. RunSync lists what changed (ListCollection), fetches it
 * (FetchObjects), lets DecideNote compare the note here, the event there and the base both agreed
 * on last, then writes to the server and returns the local changes for its caller to apply.
 * RefreshRemoteCalendar shares the listing and fetching without the writes. Objects are matched by
 * HrefKey throughout, and a new token or ctag is taken over only once the objects listed with it
 * have been read.
 */
#include "sync/SyncEngine.h"

#include <algorithm>
#include <map>
#include <set>

#include <QSet>
#include <QThread>

#include "sync/DavXml.h"
#include "sync/NoteEvent.h"

namespace {

// 450 hrefs are asked for in three reports of 200, 200 and 50.
constexpr int kMultigetBatch = 200;
constexpr int kParallel = 4;
// Rounds of writes: a 412 (someone changed the event meanwhile) fetches it,
// decides again and writes again.
constexpr int kWriteRounds = 4;
// A request that failed for a passing reason is tried this many times more,
// after a short wait that grows.
constexpr int kRetries = 2;
constexpr int kRetryWaitMs = 400;
// A sync-collection answer cut short (507) is continued at most this often.
constexpr int kMaxContinuations = 1000;

QString Prop(const QString &ns, const char *name)
{
    return ns + QLatin1Char('|') + QLatin1String(name);
}

// The slash decides how a relative href resolves: "a.ics" against /cal/ gives /cal/a.ics, against
// /cal it gives /a.ics. It also gives an address one spelling, so that RunSync can compare it with
// the stored one as text.
QUrl AsCollection(QUrl url)
{
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

HttpRequest Request(const QByteArray &method, const QUrl &url, const QByteArray &body,
                    const char *depth = nullptr, qint64 maxBytes = kMaxListingBytes)
{
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = body;
    request.maxBytes = maxBytes;
    if (depth)
        request.headers.append(qMakePair(QByteArray("Depth"), QByteArray(depth)));
    return request;
}

// Sends up to three times, waiting 400 ms and then 800 ms on the calling thread. The last answer
// is returned whatever it is, and a canceled request is not repeated.
HttpResponse SendRetrying(DavClient &client, const HttpRequest &request)
{
    HttpResponse response;
    for (int attempt = 0;; ++attempt) {
        response = client.Send(request);
        if (!response.transient() || attempt >= kRetries || response.failure == HttpFailure::Canceled)
            return response;
        QThread::msleep(kRetryWaitMs << attempt);
    }
}

// Relies on SendAll answering in the order of the requests, so response i belongs to request i. If
// 1 and 4 of five fail in passing, just those two are sent again, and where = {1, 4} puts the
// second new answer back at 4. Callers index the result by their own lists.
std::vector<HttpResponse> SendAllRetrying(DavClient &client, const std::vector<HttpRequest> &requests)
{
    std::vector<HttpResponse> responses = client.SendAll(requests, kParallel);
    for (int attempt = 0; attempt < kRetries; ++attempt) {
        std::vector<HttpRequest> again;
        std::vector<size_t> where;
        for (size_t i = 0; i < responses.size(); ++i)
            if (responses[i].transient()) {
                again.push_back(requests[i]);
                where.push_back(i);
            }
        if (again.empty())
            break;
        QThread::msleep(kRetryWaitMs << attempt);
        std::vector<HttpResponse> retried = client.SendAll(again, kParallel);
        for (size_t i = 0; i < where.size(); ++i)
            responses[where[i]] = std::move(retried[i]);
    }
    return responses;
}

// A report or method the server does not offer (as opposed to a failure).
bool Unsupported(const HttpResponse &response)
{
    if (response.failure != HttpFailure::None)
        return false;
    // 403, 405 and 501 count, and so does a 400 to an outdated token. 401, 404, 423 and 429 speak
    // of the login, the address, a lock or too many requests, not of the method, so another way of
    // asking would not help.
    const int status = response.status;
    return status == 501 || (status >= 400 && status < 500 && status != 401 && status != 404
                             && status != 423 && status != 429);
}

QString ParseFailureText(const QString &error)
{
    return QStringLiteral("サーバーの応答を読めません (%1)").arg(error);
}

// Every object href of a collection with its ETag, or what changed since a
// token.
struct Listing {
    bool ok = false;
    HttpResponse failed;
    QString error;            // an answer that could not be read
    bool complete = false;    // everything there is: what is not listed is gone
    bool unchanged = false;   // the ctag says nothing changed
    // etags and hrefs hold the same keys, and removed holds none of them; TakeListed keeps it so.
    QHash<QString, QString> etags; // HrefKey -> ETag (empty: not given)
    QHash<QString, QString> hrefs; // HrefKey -> href as written
    QSet<QString> removed;    // HrefKey of objects gone since the token
    QString token;
    QString ctag;
};

void TakeListed(Listing &listing, const QUrl &collection, const DavResponse &response)
{
    const QString key = HrefKey(collection, response.href);
    // The collection lists itself among its members, and it may hold further collections; neither
    // is an event.
    if (key == HrefKey(collection, collection.path()) || response.isCollection)
        return;
    // In a sync-collection answer a 404 stands for an object deleted since the token. A later page
    // may name the same object again, so each branch undoes what the other recorded and the last
    // word counts.
    if (response.status == 404) {
        listing.removed.insert(key);
        listing.etags.remove(key);
        listing.hrefs.remove(key);
        return;
    }
    listing.removed.remove(key);
    listing.etags.insert(key, response.etag);
    listing.hrefs.insert(key, response.href);
}

// A PROPFIND of the listing; nullopt with its failure, or the error of an
// answer that could not be read, in listing.
std::optional<MultiStatus> ListingPropfind(DavClient &client, const QUrl &collection, const QStringList &props,
                                           const char *depth, Listing &listing)
{
    const HttpResponse response = SendRetrying(client, Request("PROPFIND", collection, PropfindBody(props), depth));
    if (!response.ok()) {
        listing.failed = response;
        return std::nullopt;
    }
    MultiStatus status = ParseMultiStatus(response.body);
    if (!status.ok) {
        listing.error = status.error;
        return std::nullopt;
    }
    return status;
}

// Tries sync-collection first, with the token or, lacking one, for everything there is. Where that
// is not offered or brings no token, the ctag is compared, and the ETags are listed unless it is
// the same. full sets the stored token and ctag aside. A listing with ok false carries its reason
// in error or in failed.
Listing ListCollection(DavClient &client, const QUrl &collection, const QString &token,
                       const QString &ctag, bool full)
{
    Listing listing;
    // A server that never gave a token but a ctag has no sync-collection.
    if (!token.isEmpty() || ctag.isEmpty() || full) {
        QString from = full ? QString() : token;
        bool restarted = false;
        for (int round = 0; round < kMaxContinuations; ++round) {
            const HttpResponse response = SendRetrying(
                client, Request("REPORT", collection, SyncCollectionBody(from), "0"));
            if (response.ok() && response.status == 207) {
                const MultiStatus status = ParseMultiStatus(response.body);
                if (!status.ok) {
                    listing.error = status.error;
                    return listing;
                }
                if (round == 0)
                    listing.complete = from.isEmpty();
                for (const DavResponse &item : status.responses)
                    TakeListed(listing, collection, item);
                listing.token = status.syncToken;
                // A cut answer brings a token to go on from. One equal to from would ask the same
                // question again, so the loop does not follow it.
                if (status.truncated && !status.syncToken.isEmpty() && status.syncToken != from) {
                    from = status.syncToken;
                    continue;
                }
                listing.ok = !listing.token.isEmpty();
                if (listing.ok)
                    return listing;
                break; // a listing without a token is of no use for the next one
            }
            if (!Unsupported(response)) {
                listing.failed = response;
                return listing;
            }
            // An old token the server no longer knows: once more from the start.
            if (!from.isEmpty() && !restarted) {
                from.clear();
                restarted = true;
                listing = Listing();
                continue;
            }
            break; // no sync-collection here: the ctag and the ETags
        }
        // The pages gathered so far must not mix with the listing that follows.
        listing = Listing();
    }

    // Read before the ETags: a change that falls between the two requests comes with a newer ctag
    // than the one kept, so the next sync notices it.
    const std::optional<MultiStatus> headStatus
        = ListingPropfind(client, collection, {Prop(kCalServerNs, "getctag"), Prop(kDavNs, "resourcetype")}, "0", listing);
    if (!headStatus)
        return listing;
    for (const DavResponse &item : headStatus->responses)
        if (!item.ctag.isEmpty())
            listing.ctag = item.ctag;
    if (!full && !listing.ctag.isEmpty() && listing.ctag == ctag) {
        listing.ok = true;
        listing.unchanged = true;
        return listing;
    }
    const std::optional<MultiStatus> allStatus
        = ListingPropfind(client, collection, {Prop(kDavNs, "getetag"), Prop(kDavNs, "resourcetype")}, "1", listing);
    if (!allStatus)
        return listing;
    // A member reported as 404 is simply left out; in a complete listing absence alone says that
    // it is gone.
    for (const DavResponse &item : allStatus->responses)
        if (item.status != 404)
            TakeListed(listing, collection, item);
    listing.complete = true;
    listing.ok = true;
    return listing;
}

// The calendar objects of the hrefs, by HrefKey.
struct Fetched {
    // True from the start, since a fetch of no hrefs is a success. After a failure objects may be
    // filled in part, so ok has to be asked before anything else is used.
    bool ok = true;
    HttpResponse failed;
    QString error;
    QHash<QString, RemoteObject> objects;
    QSet<QString> gone;    // listed, but not there when asked for
    QStringList refused;   // larger than an event may be
};

void TakeObject(Fetched &fetched, const QString &key, const QString &href, const QString &etag,
                const QByteArray &ics)
{
    // A refused object is neither in objects nor in gone: the caller keeps what it had and must
    // not take it for a deletion. FetchOneByOne sets the same limit on the request, but an object
    // out of a multiget answer is first measured here.
    if (ics.size() > kMaxEventBytes) {
        fetched.refused.append(href);
        return;
    }
    fetched.objects.insert(key, RemoteObject{href, etag, ics});
}

void FetchOneByOne(DavClient &client, const QUrl &collection, const QStringList &hrefs,
                   Fetched &fetched)
{
    std::vector<HttpRequest> requests;
    for (const QString &href : hrefs)
        requests.push_back(Request("GET", collection.resolved(QUrl(href)), {}, nullptr, kMaxEventBytes));
    const std::vector<HttpResponse> responses = SendAllRetrying(client, requests);
    for (size_t i = 0; i < responses.size(); ++i) {
        const HttpResponse &response = responses[i];
        const QString key = HrefKey(collection, hrefs.at(qsizetype(i)));
        if (response.ok())
            TakeObject(fetched, key, hrefs.at(qsizetype(i)), QString::fromUtf8(response.etag),
                       response.body);
        else if (response.failure == HttpFailure::TooLarge)
            fetched.refused.append(hrefs.at(qsizetype(i)));
        else if (response.failure == HttpFailure::None && (response.status == 404 || response.status == 410))
            fetched.gone.insert(key);
        else if (fetched.ok) {
            // The first failure is the one reported; answers after it are still taken in.
            fetched.ok = false;
            fetched.failed = response;
        }
    }
}

Fetched FetchObjects(DavClient &client, const QUrl &collection, const QStringList &hrefs)
{
    Fetched fetched;
    // Stops at the first batch that fails, since the callers discard a fetch that is not ok.
    for (qsizetype start = 0; start < hrefs.size() && fetched.ok; start += kMultigetBatch) {
        const QStringList batch = hrefs.mid(start, kMultigetBatch);
        const HttpResponse response = SendRetrying(
            client, Request("REPORT", collection, CalendarMultigetBody(batch), "1"));
        if (response.ok() && response.status == 207) {
            const MultiStatus status = ParseMultiStatus(response.body);
            if (!status.ok) {
                fetched.ok = false;
                fetched.error = status.error;
                break;
            }
            // Compared by HrefKey, as a server may write an href with other escapes than the one
            // asked for.
            QSet<QString> answered;
            for (const DavResponse &item : status.responses) {
                const QString key = HrefKey(collection, item.href);
                answered.insert(key);
                if (item.status == 404 || !item.hasCalendarData)
                    fetched.gone.insert(key);
                else
                    TakeObject(fetched, key, item.href, item.etag, item.calendarData);
            }
            // An href the answer left out is asked for on its own.
            QStringList missing;
            for (const QString &href : batch)
                if (!answered.contains(HrefKey(collection, href)))
                    missing.append(href);
            if (!missing.isEmpty())
                FetchOneByOne(client, collection, missing, fetched);
            continue;
        }
        // Too much at once, or no multiget: one by one.
        if (response.failure == HttpFailure::TooLarge || Unsupported(response)) {
            // A batch over the size limit can still consist of events that each fit.
            FetchOneByOne(client, collection, batch, fetched);
            continue;
        }
        fetched.ok = false;
        fetched.failed = response;
    }
    return fetched;
}

template <class Outcome>
void SetFailure(Outcome &outcome, const HttpResponse &response)
{
    outcome.status = FailureStatus(response);
    outcome.message = FailureText(response);
    outcome.certificateSha256 = response.certificateSha256;
    outcome.certificateHost = response.host;
}

// A listing or fetch that stopped: on an answer that could not be read
// (error), else on the failed request.
template <class Outcome, class Step>
void SetStepFailure(Outcome &outcome, const Step &step)
{
    // An unreadable body came with a successful status, so failed is empty and says nothing.
    if (!step.error.isEmpty()) {
        outcome.status = SyncStatus::NeedsAttention;
        outcome.message = ParseFailureText(step.error);
    } else {
        SetFailure(outcome, step.failed);
    }
}

// One write of the sync.
struct Write {
    QString key;
    NoteDecision decision;
    QString href;         // as to be requested
    QByteArray previous;  // the server's present object (kept properties)
};

std::optional<QString> Optional(const QHash<QString, QString> &map, const QString &key)
{
    const auto found = map.constFind(key);
    return found == map.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

// A copy's name and colour as the calendar gives them, asked once: a
// calendar without a display name is named by its path.
void NameOnce(DavClient &client, const QUrl &collection, RemoteCalendar &calendar)
{
    if (!calendar.name.isEmpty())
        return;
    const HttpResponse head = SendRetrying(
        client, Request("PROPFIND", collection,
                        PropfindBody({Prop(kDavNs, "displayname"), Prop(kAppleIcalNs, "calendar-color")}), "0"));
    // A failed request is no failure of the sync: the path then serves as the name. Of a colour
    // with alpha, "#FF8800CC", the first seven characters "#FF8800" are kept.
    const MultiStatus status = head.ok() ? ParseMultiStatus(head.body) : MultiStatus();
    for (const DavResponse &item : status.responses) {
        if (!item.displayName.isEmpty())
            calendar.name = item.displayName;
        if (!item.color.isEmpty())
            calendar.color = item.color.left(7);
    }
    if (calendar.name.isEmpty())
        calendar.name = collection.path();
}

} // namespace

QString HrefKey(const QUrl &base, const QString &href)
{
    // One key for several spellings of an object: "/cal/a%20b.ics", "a%20b.ics" and its full
    // address become "/cal/a b.ics" under the base /cal/. Scheme and host are dropped, so keys
    // compare only within one collection.
    const QUrl url = base.resolved(QUrl(href, QUrl::TolerantMode));
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    return path;
}

QString CollectionUrl(const QUrl &url)
{
    return AsCollection(url).toString();
}

QUrl SubscriptionUrl(const QString &address)
{
    // Calendar links may come with webcal or webcals, which are no schemes of HTTP. They become
    // https; an address written with another scheme keeps it.
    QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (url.scheme().compare(QLatin1String("webcal"), Qt::CaseInsensitive) == 0
        || url.scheme().compare(QLatin1String("webcals"), Qt::CaseInsensitive) == 0)
        url.setScheme(QStringLiteral("https"));
    return url;
}

SyncStatus FailureStatus(const HttpResponse &response)
{
    switch (response.failure) {
    case HttpFailure::Network:
    case HttpFailure::Cut:
    case HttpFailure::Timeout:
        return SyncStatus::Offline;
    case HttpFailure::Canceled:
        return SyncStatus::Canceled;
    case HttpFailure::None:
        // An answer arrived, but one that transient() calls passing is treated like a lost
        // connection.
        return response.transient() ? SyncStatus::Offline : SyncStatus::NeedsAttention;
    default:
        return SyncStatus::NeedsAttention;
    }
}

QString FailureText(const HttpResponse &response)
{
    // The kind of failure comes first: without an answer the status says nothing. RunSync also
    // builds a response with status 412 by hand to get that text for writes it gives up.
    switch (response.failure) {
    case HttpFailure::Network:
        return QStringLiteral("サーバーに接続できません");
    case HttpFailure::Cut:
        return QStringLiteral("サーバーとの接続が途中で切れました");
    case HttpFailure::Timeout:
        return QStringLiteral("サーバーが時間内に応答しません");
    case HttpFailure::TooLarge:
        return QStringLiteral("サーバーの応答が大きすぎるため受け取りませんでした");
    case HttpFailure::Untrusted:
        return QStringLiteral("サーバーの証明書を確認できません (SHA-256: %1)")
            .arg(FingerprintText(response.certificateSha256));
    case HttpFailure::Redirect:
        return QStringLiteral("サーバーの転送先に従えません (転送が多すぎるか、暗号化されない転送先です)");
    case HttpFailure::Canceled:
        return QStringLiteral("同期を中止しました");
    case HttpFailure::None:
        break;
    }
    switch (response.status) {
    case 401:
        return QStringLiteral("ユーザー名かパスワードが違います");
    case 403:
        return QStringLiteral("サーバーがアクセスを許しません (403)");
    case 404:
        return QStringLiteral("カレンダーが見つかりません (404)");
    case 405:
        return QStringLiteral("サーバーがこの操作を受け付けません (405)");
    case 412:
        return QStringLiteral("予定が同期の間に何度も変更されました");
    case 423:
        return QStringLiteral("カレンダーがロックされています (423)");
    default:
        break;
    }
    if (response.status >= 500)
        return QStringLiteral("サーバーでエラーが起きました (%1)").arg(response.status);
    if (response.status == 0)
        return QStringLiteral("サーバーから応答がありません");
    return QStringLiteral("サーバーが予期しない応答をしました (%1)").arg(response.status);
}

// The order matters: list, fetch, decide, ask about deletions, write, and only then put together
// the new state. Up to the question nothing is changed on the server, and each return before the
// writes hands back the state it was given. Local changes are not made here but listed in
// outcome.changes; the caller has to apply them and keep outcome.state together, or the next run
// would compare with a base that does not match the notes.
SyncOutcome RunSync(DavClient &client, const SyncRequest &request)
{
    SyncOutcome outcome;
    const QUrl collection = AsCollection(request.account.url);
    const QString url = collection.toString();
    SyncState state = request.state;
    outcome.state = state;
    RemoteCalendar others = request.others;
    bool full = false;
    // The whole address is compared, in the spelling AsCollection gives. Bases agreed with another
    // calendar would make its absent events look deleted, so the state starts empty and the
    // address is first checked to be a calendar.
    if (state.url != url) {
        // Another calendar: nothing known there. Make sure it is one.
        state = SyncState();
        state.url = url;
        const HttpResponse head = SendRetrying(
            client, Request("PROPFIND", collection, PropfindBody({Prop(kDavNs, "resourcetype")}), "0"));
        if (!head.ok()) {
            SetFailure(outcome, head);
            return outcome;
        }
        const MultiStatus status = ParseMultiStatus(head.body);
        if (!status.ok) {
            outcome.status = SyncStatus::NeedsAttention;
            outcome.message = ParseFailureText(status.error);
            return outcome;
        }
        const bool calendar = std::any_of(status.responses.begin(), status.responses.end(),
                                          [](const DavResponse &r) { return r.isCalendar; });
        if (!calendar) {
            outcome.status = SyncStatus::NeedsAttention;
            outcome.message = QStringLiteral("このアドレスはカレンダーではありません。"
                                             "「カレンダーを探す」で選んでください");
            return outcome;
        }
    }
    // state and others advance by the same listing. If one holds an older token, a difference from
    // the other's would skip changes the copy has not seen, for example after its file was lost;
    // full therefore lists without a token. Objects whose ETags still match are not fetched again.
    if (others.url != url || others.token != state.token || others.ctag != state.ctag) {
        // The copy of the other events missed something: list everything.
        full = true;
        if (others.url != url)
            others = RemoteCalendar();
        others.url = url;
    }

    const Listing listing = ListCollection(client, collection, state.token, state.ctag, full);
    if (!listing.ok) {
        SetStepFailure(outcome, listing);
        return outcome;
    }
    // The other events are shown under the calendar's name.
    NameOnce(client, collection, others);

    // What is known of every href: own notes by their base, others by the copy.
    QHash<QString, QString> ownByHref; // HrefKey -> note key
    for (auto it = state.notes.constBegin(); it != state.notes.constEnd(); ++it)
        ownByHref.insert(HrefKey(collection, it->href), it.key());
    auto knownEtag = [&](const QString &hrefKey) -> std::optional<QString> {
        if (const auto own = ownByHref.constFind(hrefKey); own != ownByHref.constEnd())
            return state.notes.value(*own).etag;
        if (const auto other = others.objects.constFind(hrefKey); other != others.objects.constEnd())
            return other->etag;
        return std::nullopt;
    };

    QSet<QString> gone;
    QStringList toFetch;
    if (!listing.unchanged) {
        for (auto it = listing.etags.constBegin(); it != listing.etags.constEnd(); ++it) {
            const std::optional<QString> known = knownEtag(it.key());
            // Fetched unless both ETags are there and equal. An empty one proves nothing: a PUT
            // answered without an ETag leaves an empty one in the base, and the event is read
            // again the next time it is listed.
            if (!known || known->isEmpty() || it->isEmpty() || *known != *it)
                toFetch.append(listing.hrefs.value(it.key()));
        }
        // Only in a complete listing does absence mean deletion. In a difference since a token it
        // means the object did not change.
        if (listing.complete) {
            for (const QString &hrefKey : ownByHref.keys())
                if (!listing.etags.contains(hrefKey))
                    gone.insert(hrefKey);
            for (const QString &hrefKey : others.objects.keys())
                if (!listing.etags.contains(hrefKey))
                    gone.insert(hrefKey);
        }
        for (const QString &hrefKey : listing.removed)
            gone.insert(hrefKey);
        // An event we created after the token was taken must be in the
        // difference since: some servers leave out what was made and
        // deleted again in between.
        if (!listing.complete)
            for (const QString &key : state.unlisted)
                if (const auto base = state.notes.constFind(key); base != state.notes.constEnd()) {
                    const QString hrefKey = HrefKey(collection, base->href);
                    if (!listing.etags.contains(hrefKey))
                        gone.insert(hrefKey);
                }
    }
    std::sort(toFetch.begin(), toFetch.end());
    const Fetched fetched = FetchObjects(client, collection, toFetch);
    if (!fetched.ok) {
        SetStepFailure(outcome, fetched);
        return outcome;
    }
    gone.unite(fetched.gone);

    // The server's side of the notes where it differs from the base (nullopt:
    // gone); every other note's event is as agreed.
    QHash<QString, std::optional<ServerNote>> server;
    QHash<QString, QByteArray> serverObjects; // note key -> its present object, where fetched
    // Starts from the assumption that the event of each touched note is gone. The loops below put
    // a ServerNote in its place where a fetched object still holds the note; if its UID was
    // changed, nullopt stays and stands for a deletion. A note without an entry is taken as
    // unchanged there.
    for (auto it = ownByHref.constBegin(); it != ownByHref.constEnd(); ++it)
        if (gone.contains(it.key()) || fetched.objects.contains(it.key()))
            server.insert(*it, std::nullopt);
    bool othersChanged = full;
    // remove() has to stand left of ||: with othersChanged already true it would be skipped on the
    // right, and the object would stay in the copy.
    for (const QString &hrefKey : gone)
        othersChanged = others.objects.remove(hrefKey) > 0 || othersChanged;
    // Several objects with one note's UID: the one known, else the first
    // href, so that every copy of the program picks the same one; the others
    // are remembered but not shown.
    std::map<QString, std::vector<QString>> candidates; // note key -> href keys, sorted
    QStringList unreadable = fetched.refused;
    for (auto it = fetched.objects.constBegin(); it != fetched.objects.constEnd(); ++it) {
        const CalendarObject object = ReadCalendarObject(it->ics);
        if (!object.ok) {
            // Cut short or broken: nothing is concluded from it this time.
            unreadable.append(it->href);
            // Takes back the nullopt set above, so serverOf falls back to the base. Otherwise a
            // broken answer would read as a deletion on the server.
            if (const auto own = ownByHref.constFind(it.key()); own != ownByHref.constEnd())
                server.remove(*own);
            continue;
        }
        // The UID decides, not the href: an object that has become a note's event leaves the copy
        // of the others, and one that has lost that UID enters it.
        if (!object.key.isEmpty()) {
            candidates[object.key].push_back(it.key());
            others.objects.remove(it.key());
        } else {
            others.objects.insert(it.key(), *it);
        }
        othersChanged = true;
    }
    for (auto &[key, hrefKeys] : candidates) {
        std::sort(hrefKeys.begin(), hrefKeys.end());
        // Without a base the smallest href wins. With a base but no entry in server, the known
        // event stands and none of these is chosen. With a base whose event is among them that one
        // is chosen, and if it is not, again the smallest.
        QString chosen = hrefKeys.front();
        const auto base = state.notes.constFind(key);
        if (base != state.notes.constEnd()) {
            const QString known = HrefKey(collection, base->href);
            if (!server.contains(key))
                chosen.clear(); // the known, unchanged one stays
            else if (std::find(hrefKeys.begin(), hrefKeys.end(), known) != hrefKeys.end())
                chosen = known;
        }
        for (const QString &hrefKey : hrefKeys) {
            const RemoteObject &object = fetched.objects[hrefKey];
            if (hrefKey != chosen) {
                // Kept with its ETag but without content: knownEtag then finds it, so it is not
                // fetched again while it stays the same, and there is nothing in it to show.
                others.objects.insert(hrefKey, RemoteObject{object.href, object.etag, {}});
                continue;
            }
            server.insert(key, ServerNote{object.href, object.etag, ReadCalendarObject(object.ics).text});
            serverObjects.insert(key, object.ics);
        }
    }
    // An entry in server comes before the base, even when it is nullopt: that is a deletion, not a
    // lack of knowledge. The lambda reads server at the time of the call, so decideAgain changes
    // what it returns.
    auto serverOf = [&](const QString &key) -> std::optional<ServerNote> {
        if (const auto changed = server.constFind(key); changed != server.constEnd())
            return *changed;
        if (const auto base = state.notes.constFind(key); base != state.notes.constEnd())
            return ServerNote{base->href, base->etag, base->text};
        return std::nullopt;
    };
    auto baseOf = [&](const QString &key) -> std::optional<SyncBase> {
        const auto base = state.notes.constFind(key);
        return base == state.notes.constEnd() ? std::nullopt : std::optional<SyncBase>(*base);
    };

    // Decide every note that changed on either side; the others stay as agreed.
    QSet<QString> keySet;
    // Changed here: new, or another text than the base. Together with the bases whose note is gone
    // here and the entries in server these are the keys that need a decision; 300 notes with one
    // edit and nothing new on the server give one key.
    for (auto it = request.notes.constBegin(); it != request.notes.constEnd(); ++it) {
        const auto base = state.notes.constFind(it.key());
        if (base == state.notes.constEnd() || base->text != *it)
            keySet.insert(it.key());
    }
    for (auto it = state.notes.constBegin(); it != state.notes.constEnd(); ++it)
        if (!request.notes.contains(it.key()))
            keySet.insert(it.key());
    for (auto it = server.constBegin(); it != server.constEnd(); ++it)
        keySet.insert(it.key());
    QStringList keys(keySet.begin(), keySet.end());
    std::sort(keys.begin(), keys.end());

    const DeletePolicy policy = request.policy;
    std::map<QString, NoteDecision> decisions;
    DeletionCount count;
    // The server's total starts from the bases and is corrected by what was seen: 10 bases, one
    // event gone and two new ones give 11. An event with empty text counts as absent.
    count.localTotal = int(request.notes.size());
    count.serverTotal = int(state.notes.size());
    for (const QString &key : keys) {
        const std::optional<SyncBase> base = baseOf(key);
        const std::optional<ServerNote> theirs = serverOf(key);
        const bool present = theirs && !theirs->text.isEmpty();
        if (base && !present)
            --count.serverTotal;
        else if (!base && present)
            ++count.serverTotal;
        NoteDecision decision = DecideNote(Optional(request.notes, key), base, theirs, policy);
        count.local += decision.deletesLocal ? 1 : 0;
        count.server += decision.deletesServer ? 1 : 0;
        decisions.emplace(key, std::move(decision));
    }
    // Asked before the first write. outcome still holds the old state here, so a second run with
    // deletionsConfirmed lists and decides all over again.
    if (policy == DeletePolicy::Apply && !request.deletionsConfirmed && NeedsDeleteConfirmation(count)) {
        outcome.status = SyncStatus::AskDelete;
        outcome.deletions = count;
        outcome.message = QStringLiteral("同期するとメモが%1件、サーバーの予定が%2件削除されます")
                              .arg(count.local)
                              .arg(count.server);
        return outcome;
    }

    // The writes, again after a 412 with what the server holds then.
    QHash<QString, SyncBase> newBases; // after successful writes (or none needed)
    QSet<QString> droppedBases;
    QSet<QString> failedWrites;
    QSet<QString> created; // resources this sync made
    std::map<QString, Write> pending;
    for (auto &[key, decision] : decisions) {
        if (decision.write == ServerWrite::None) {
            if (decision.base)
                newBases.insert(key, *decision.base);
            else
                droppedBases.insert(key);
            continue;
        }
        Write write{key, decision, {}, serverObjects.value(key)};
        pending.emplace(key, std::move(write));
    }
    // A write decided again with what the server holds now; false when
    // nothing is left to write.
    auto decideAgain = [&](Write &write, const std::optional<ServerNote> &now, const QByteArray &previous) {
        // Recorded first, so that the next round takes href and presence from it. The base is
        // still the old one, as state.notes is not touched until the writes are over, so the same
        // three sides are compared again.
        server.insert(write.key, now);
        NoteDecision decision = DecideNote(Optional(request.notes, write.key), baseOf(write.key), now, policy);
        decisions[write.key] = decision;
        if (decision.write == ServerWrite::None) {
            if (decision.base)
                newBases.insert(write.key, *decision.base);
            else
                droppedBases.insert(write.key);
            return false;
        }
        write.decision = decision;
        write.previous = previous;
        return true;
    };
    HttpResponse lastFailure;
    for (int round = 0; round < kWriteRounds && !pending.empty(); ++round) {
        // An update keeps what other programs added to the event: the
        // server's present object is fetched first where not at hand.
        QStringList prefetch;
        // Needed for a note edited here whose event did not change there: it was not fetched, so
        // its alarms or location are not known yet. A PUT replaces the whole object, and without
        // previous they would be lost.
        for (auto &[key, write] : pending)
            if (write.decision.write == ServerWrite::Put && !write.decision.ifMatch.isEmpty()
                && write.previous.isEmpty())
                prefetch.append(serverOf(key)->href);
        if (!prefetch.isEmpty()) {
            const Fetched present = FetchObjects(client, collection, prefetch);
            // Each pending write is given up, creations and deletions too; with their old bases
            // kept, the next sync decides them anew.
            if (!present.ok) {
                lastFailure = present.failed;
                for (auto &[key, write] : pending)
                    failedWrites.insert(key);
                pending.clear();
                break;
            }
            std::map<QString, Write> redo;
            for (auto it = pending.begin(); it != pending.end();) {
                Write &write = it->second;
                if (write.decision.write != ServerWrite::Put || write.decision.ifMatch.isEmpty()
                    || !write.previous.isEmpty()) {
                    ++it;
                    continue;
                }
                const QString hrefKey = HrefKey(collection, serverOf(write.key)->href);
                const auto object = present.objects.constFind(hrefKey);
                // The content kept must be the version that If-Match names. Otherwise the PUT
                // could combine one version's ETag with another's alarms.
                if (object != present.objects.constEnd() && object->etag == write.decision.ifMatch) {
                    write.previous = object->ics;
                    ++it;
                    continue;
                }
                // Changed (or gone) since it was listed: decide again.
                std::optional<ServerNote> now;
                QByteArray previous;
                if (object != present.objects.constEnd()) {
                    now = ServerNote{object->href, object->etag, ReadCalendarObject(object->ics).text};
                    previous = object->ics;
                }
                if (decideAgain(write, now, previous))
                    ++it;
                else
                    it = pending.erase(it);
            }
        }

        std::vector<HttpRequest> requests;
        std::vector<QString> order;
        for (auto &[key, write] : pending) {
            const NoteDecision &decision = write.decision;
            const std::optional<ServerNote> present = serverOf(key);
            // Where the event is known to be, else where the base had it, else a new name: key
            // 0020240305 gives "kalvoran-0020240305.ics" in the collection.
            QString href = present ? present->href
                : decision.base && !decision.base->href.isEmpty() ? decision.base->href
                : collection.path() + OwnResourceName(key);
            write.href = href;
            HttpRequest http;
            http.url = collection.resolved(QUrl(href));
            http.maxBytes = kMaxEventBytes;
            if (decision.write == ServerWrite::Put) {
                http.method = "PUT";
                http.body = NoteObject(key, decision.uploadText, request.now, write.previous);
                http.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/calendar; charset=utf-8")));
                // If-None-Match: * creates only where nothing exists, and If-Match replaces only
                // the version the decision was made on. A change by someone else between listing
                // and writing then ends in a 412 instead of being overwritten.
                if (decision.ifMatch.isEmpty())
                    http.headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
                else
                    http.headers.append(qMakePair(QByteArray("If-Match"), decision.ifMatch.toUtf8()));
            } else {
                http.method = "DELETE";
                if (!decision.ifMatch.isEmpty())
                    http.headers.append(qMakePair(QByteArray("If-Match"), decision.ifMatch.toUtf8()));
            }
            requests.push_back(std::move(http));
            order.push_back(key);
        }
        // A write whose answer was lost may be sent twice. Its condition can then give a 412, and
        // the conflict path below reads what the server holds.
        const std::vector<HttpResponse> responses = SendAllRetrying(client, requests);
        QStringList conflicts;
        for (size_t i = 0; i < responses.size(); ++i) {
            const QString &key = order[i];
            // key refers to order and outlives pending.erase; write and decision refer into the
            // map, so nothing may read them after it.
            Write &write = pending[key];
            const HttpResponse &response = responses[i];
            const NoteDecision &decision = write.decision;
            const bool put = decision.write == ServerWrite::Put;
            // Deleting what is already gone has reached its aim, so a 404 to a DELETE counts as
            // done.
            if (response.ok() || (!put && response.status == 404 && response.failure == HttpFailure::None)) {
                if (put) {
                    // A decision to Put has to come with a base, which is dereferenced unchecked;
                    // the address and ETag in it are filled in from this write.
                    SyncBase base = *decision.base;
                    base.href = write.href;
                    base.etag = QString::fromUtf8(response.etag);
                    newBases.insert(key, base);
                    if (decision.ifMatch.isEmpty())
                        created.insert(key);
                    ++outcome.uploaded;
                } else {
                    droppedBases.insert(key);
                    ++outcome.deletedThere;
                }
                pending.erase(key);
                continue;
            }
            // A 404 to a conditional PUT means the event was deleted meanwhile, which is as much a
            // conflict as a changed one. Without If-Match it is a plain failure, for example a
            // collection that is gone.
            const bool conflict = response.failure == HttpFailure::None
                && (response.status == 412 || (put && !decision.ifMatch.isEmpty() && response.status == 404));
            if (conflict) {
                conflicts.append(write.href);
                continue;
            }
            lastFailure = response;
            failedWrites.insert(key);
            pending.erase(key);
        }
        if (conflicts.isEmpty())
            continue;
        // Someone changed these meanwhile: what is there now, and decide again.
        const Fetched present = FetchObjects(client, collection, conflicts);
        if (!present.ok) {
            lastFailure = present.failed;
            for (auto &[key, write] : pending)
                failedWrites.insert(key);
            pending.clear();
            break;
        }
        for (auto it = pending.begin(); it != pending.end();) {
            Write &write = it->second;
            const QString hrefKey = HrefKey(collection, write.href);
            if (!conflicts.contains(write.href)) {
                ++it;
                continue;
            }
            const auto object = present.objects.constFind(hrefKey);
            std::optional<ServerNote> now;
            QByteArray previous;
            if (object != present.objects.constEnd()) {
                // An object that cannot be read has an empty key and ends up among the failed
                // writes too. The status 412 is set by hand for the message at the end.
                const CalendarObject read = ReadCalendarObject(object->ics);
                if (read.key != write.key) {
                    // Another program's event took the name: never written over.
                    failedWrites.insert(write.key);
                    lastFailure = HttpResponse();
                    lastFailure.status = 412;
                    it = pending.erase(it);
                    continue;
                }
                now = ServerNote{object->href, object->etag, read.text};
                previous = object->ics;
            }
            if (decideAgain(write, now, previous))
                ++it;
            else
                it = pending.erase(it);
        }
    }
    for (auto &[key, write] : pending) {
        // Changed again and again while we wrote: left for the next sync.
        failedWrites.insert(key);
        lastFailure = HttpResponse();
        lastFailure.status = 412;
    }

    // What changes here, and the new state.
    for (const auto &[key, decision] : decisions) {
        const std::optional<QString> before = Optional(request.notes, key);
        // Compared with the note as it is here, not with the base, so a text that already agrees
        // causes no change. A decision without local text deletes the note.
        if (decision.local != before) {
            outcome.changes.append(NoteChange{key, before, decision.local, decision.incoming});
            if (decision.local)
                ++outcome.downloaded;
            else
                ++outcome.deletedHere;
        }
        if (decision.merged)
            outcome.mergedKeys.append(key);
        if (decision.restored)
            outcome.restoredKeys.append(key);
        if (failedWrites.contains(key))
            continue; // the old base stays: the next sync tries again
        if (const auto base = newBases.constFind(key); base != newBases.constEnd())
            state.notes.insert(key, *base);
        else if (droppedBases.contains(key))
            state.notes.remove(key);
    }
    outcome.complete = unreadable.isEmpty() && failedWrites.isEmpty();
    // A listing whose objects could not all be taken is asked again from the
    // old token next time.
    // What we created counts from the token kept: after this listing's
    // token, or after the old one when that stays.
    if (unreadable.isEmpty()) {
        // An unchanged listing has no token of its own, so state keeps the values it has.
        if (!listing.unchanged) {
            state.token = listing.token;
            state.ctag = listing.ctag;
            state.unlisted.clear();
        }
    } else {
        // For an address that is new there is no old token, and empty values make the next sync
        // list everything.
        state.token = request.state.url == url ? request.state.token : QString();
        state.ctag = request.state.url == url ? request.state.ctag : QString();
    }
    // After the clear above: an event made in this sync is newer than the token just stored and
    // has to be looked for in the next difference. The loop then drops keys whose note has no base
    // any more.
    state.unlisted.unite(created);
    for (auto it = state.unlisted.begin(); it != state.unlisted.end();)
        it = state.notes.contains(*it) ? std::next(it) : state.unlisted.erase(it);
    // The equality that the start of RunSync tests; without it the next sync would list in full.
    others.token = state.token;
    others.ctag = state.ctag;
    if (othersChanged || !(others == request.others))
        outcome.others = others;
    outcome.state = state;

    // refused is part of unreadable, so it is tested first for its own message. Whatever is
    // reported, state and changes are already filled in and hold for the notes that did succeed.
    if (!fetched.refused.isEmpty()) {
        outcome.status = SyncStatus::NeedsAttention;
        outcome.message = QStringLiteral("1 MiB を超える予定は受け取りません: %1")
                              .arg(fetched.refused.join(QStringLiteral(", ")));
    } else if (!unreadable.isEmpty()) {
        outcome.status = SyncStatus::Offline;
        outcome.message = QStringLiteral("読めない予定がありました。次の同期でもう一度読みます: %1")
                              .arg(unreadable.join(QStringLiteral(", ")));
    } else if (!failedWrites.isEmpty()) {
        outcome.status = FailureStatus(lastFailure);
        outcome.message = QStringLiteral("%1件のメモをサーバーに書き込めませんでした: %2")
                              .arg(failedWrites.size())
                              .arg(FailureText(lastFailure));
    }
    return outcome;
}

// The new copy is worked out on the side and handed over only if it differs; on a failed listing
// or fetch outcome.calendar is not set and the caller keeps previous.
RemoteOutcome RefreshRemoteCalendar(DavClient &client, const RemoteCalendar &previous)
{
    RemoteOutcome outcome;
    const QUrl collection = AsCollection(QUrl(previous.url));
    const Listing listing = ListCollection(client, collection, previous.token, previous.ctag, false);
    if (!listing.ok) {
        SetStepFailure(outcome, listing);
        return outcome;
    }
    // Even an unchanged calendar goes on when it has no name yet, so that NameOnce can ask for it.
    if (listing.unchanged && !previous.name.isEmpty())
        return outcome;
    RemoteCalendar calendar = previous;
    NameOnce(client, collection, calendar);
    QStringList toFetch;
    for (auto it = listing.etags.constBegin(); it != listing.etags.constEnd(); ++it) {
        const auto known = calendar.objects.constFind(it.key());
        if (known == calendar.objects.constEnd() || known->etag.isEmpty() || it->isEmpty()
            || known->etag != *it)
            toFetch.append(listing.hrefs.value(it.key()));
    }
    if (listing.complete) {
        for (const QString &hrefKey : calendar.objects.keys())
            if (!listing.etags.contains(hrefKey))
                calendar.objects.remove(hrefKey);
    }
    for (const QString &hrefKey : listing.removed)
        calendar.objects.remove(hrefKey);
    std::sort(toFetch.begin(), toFetch.end());
    const Fetched fetched = FetchObjects(client, collection, toFetch);
    if (!fetched.ok) {
        SetStepFailure(outcome, fetched);
        return outcome;
    }
    for (const QString &hrefKey : fetched.gone)
        calendar.objects.remove(hrefKey);
    bool unreadable = false;
    for (auto it = fetched.objects.constBegin(); it != fetched.objects.constEnd(); ++it) {
        if (ReadCalendarObject(it->ics).ok)
            calendar.objects.insert(it.key(), *it);
        else
            unreadable = true;
    }
    // The token moves on only if everything was taken. Otherwise the old one stays, the next
    // refresh lists the same changes again, and those already held are skipped where their ETags
    // match.
    if (fetched.refused.isEmpty() && !unreadable) {
        calendar.token = listing.token;
        calendar.ctag = listing.ctag;
    } else {
        outcome.status = SyncStatus::NeedsAttention;
        outcome.message = QStringLiteral("1 MiB を超える予定は受け取りません: %1")
                              .arg(fetched.refused.join(QStringLiteral(", ")));
    }
    if (!(calendar == previous))
        outcome.calendar = std::move(calendar);
    return outcome;
}

// Treats the whole file as one object under the key "/", and replaces that object as a whole when
// the server sends a new file.
RemoteOutcome RefreshSubscription(DavClient &client, const RemoteCalendar &previous)
{
    RemoteOutcome outcome;
    HttpRequest request = Request("GET", SubscriptionUrl(previous.url), {});
    // Asked only when changed: by its ETag, or by its date where it has none.
    if (!previous.objects.isEmpty()) {
        // Conditions are sent only while content is held: a 304 to an empty copy would leave
        // nothing to show.
        if (!previous.etag.isEmpty())
            request.headers.append(qMakePair(QByteArray("If-None-Match"), previous.etag.toUtf8()));
        else if (!previous.ctag.isEmpty())
            request.headers.append(qMakePair(QByteArray("If-Modified-Since"), previous.ctag.toUtf8()));
    }
    const HttpResponse response = SendRetrying(client, request);
    if (response.failure == HttpFailure::None && response.status == 304)
        return outcome;
    if (!response.ok()) {
        SetFailure(outcome, response);
        return outcome;
    }
    // Read before the copy is replaced, so a login page or a file cut short leaves the old events
    // in place.
    const CalendarObject object = ReadCalendarObject(response.body);
    if (!object.ok) {
        outcome.status = SyncStatus::NeedsAttention;
        outcome.message = QStringLiteral("iCalendarの形式ではありません: %1").arg(previous.url);
        return outcome;
    }
    RemoteCalendar calendar = previous;
    calendar.etag = QString::fromUtf8(response.etag);
    // For a subscription ctag is the Last-Modified date, sent back as If-Modified-Since.
    calendar.ctag = QString::fromUtf8(response.lastModified);
    calendar.name = QUrl(previous.url).fileName();
    for (const ContentLine &line : ContentLines(response.body))
        if (line.name == "X-WR-CALNAME") {
            calendar.name = UnescapeText(line.value).trimmed();
            break;
        }
    calendar.objects.clear();
    calendar.objects.insert(QStringLiteral("/"), RemoteObject{previous.url, calendar.etag, response.body});
    if (!(calendar == previous))
        outcome.calendar = std::move(calendar);
    return outcome;
}

// Follows the CalDAV chain: the address itself, then the principal, then the principal's home set,
// then the calendars one level below it. A step whose result is already known is skipped. From the
// well-known address on, a failure is reported only if no calendar has been found by then.
DiscoveryOutcome DiscoverCalendars(DavClient &client, const QUrl &address)
{
    DiscoveryOutcome outcome;
    const QStringList startProps = {Prop(kDavNs, "resourcetype"), Prop(kDavNs, "current-user-principal"),
                                    Prop(kCalDavNs, "calendar-home-set"), Prop(kDavNs, "displayname"),
                                    Prop(kAppleIcalNs, "calendar-color"),
                                    Prop(kCalDavNs, "supported-calendar-component-set")};
    auto propfind = [&](const QUrl &url, const char *depth, const QStringList &props,
                        MultiStatus &status, HttpResponse &response) {
        response = SendRetrying(client, Request("PROPFIND", url, PropfindBody(props), depth));
        if (!response.ok())
            return false;
        status = ParseMultiStatus(response.body);
        return status.ok;
    };
    auto fail = [&](const HttpResponse &response, const MultiStatus &status) {
        // propfind returns false for two reasons; with a good response it was the body that could
        // not be read.
        if (response.ok()) {
            outcome.status = SyncStatus::NeedsAttention;
            outcome.message = ParseFailureText(status.error);
        } else {
            SetFailure(outcome, response);
        }
        return outcome;
    };
    auto take = [&](const QUrl &base, const DavResponse &item) {
        if (!item.isCalendar || !item.takesEvents)
            return;
        // Compared after the slash is added, so a calendar named as the address and again in the
        // home set appears once.
        const QUrl url = AsCollection(base.resolved(QUrl(item.href)));
        for (const CalendarChoice &known : outcome.calendars)
            if (known.url == url)
                return;
        outcome.calendars.append(CalendarChoice{url, item.displayName.isEmpty() ? url.path() : item.displayName,
                                                item.color.left(7)});
    };

    MultiStatus status;
    HttpResponse response;
    QUrl principal;
    QUrl home;
    if (propfind(address, "0", startProps, status, response)) {
        for (const DavResponse &item : status.responses) {
            take(address, item);
            if (!item.principals.isEmpty())
                principal = address.resolved(QUrl(item.principals.constFirst()));
            if (!item.homeSets.isEmpty())
                home = address.resolved(QUrl(item.homeSets.constFirst()));
        }
    } else if (response.failure != HttpFailure::None || response.status == 401) {
        // No answer or a refused login ends the search at once. Other statuses, such as a 404 at
        // the server's root, still leave the well-known address to try.
        return fail(response, status);
    }
    if (principal.isEmpty() && home.isEmpty()) {
        // RFC 6764: the server's well-known address leads to the principal.
        QUrl wellKnown = address;
        wellKnown.setPath(QStringLiteral("/.well-known/caldav"));
        wellKnown.setQuery(QString());
        if (propfind(wellKnown, "0", startProps, status, response)) {
            for (const DavResponse &item : status.responses) {
                // The well-known path is there to redirect, so relative hrefs are resolved against
                // response.url instead of the address asked.
                if (!item.principals.isEmpty())
                    principal = response.url.resolved(QUrl(item.principals.constFirst()));
                if (!item.homeSets.isEmpty())
                    home = response.url.resolved(QUrl(item.homeSets.constFirst()));
            }
        } else if (outcome.calendars.isEmpty()) {
            return fail(response, status);
        }
    }
    if (home.isEmpty() && !principal.isEmpty()) {
        if (!propfind(principal, "0", {Prop(kCalDavNs, "calendar-home-set")}, status, response))
            return outcome.calendars.isEmpty() ? fail(response, status) : outcome;
        for (const DavResponse &item : status.responses)
            if (!item.homeSets.isEmpty())
                home = principal.resolved(QUrl(item.homeSets.constFirst()));
    }
    if (!home.isEmpty()) {
        home = AsCollection(home);
        if (!propfind(home, "1", startProps, status, response))
            return outcome.calendars.isEmpty() ? fail(response, status) : outcome;
        for (const DavResponse &item : status.responses)
            take(home, item);
    }
    if (outcome.calendars.isEmpty()) {
        outcome.status = SyncStatus::NeedsAttention;
        outcome.message = QStringLiteral("予定を入れられるカレンダーが見つかりません");
    }
    return outcome;
}
