// The network side of DavClient, a module of its own
// (libkalvoran_network.so): Qt Network and the TLS libraries it brings are
// loaded when the first sync runs, not at every start of the program.
#include "sync/DavClient.h"

#include <deque>
#include <memory>

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

#include <QNetworkAccessManager>

namespace {

constexpr int kMaxRedirects = 5;
constexpr int kPollMs = 50;

// Other 3xx answers, such as 304, go back to the caller as they are.
bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Lower-case hex, the form in which ReadSyncSettings keeps the pins, since the two are compared as
// plain text.
QString CertificateSha256(const QSslCertificate &certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
}

} // namespace


// Sends requests through Qt's asynchronous network manager but blocks its caller until each has an
// answer or a failure. SendAll runs a local event loop for this, Start puts a request on the wire,
// and Finish either settles it or starts it again at a redirect's target. It belongs on the thread
// that created it, as the manager does.
class NetworkTransport : public QObject, public DavTransport {
public:
    NetworkTransport(DavAccount account, const std::atomic<bool> *cancel);

    HttpResponse Send(const HttpRequest &request) override;
    std::vector<HttpResponse> SendAll(const std::vector<HttpRequest> &requests, int parallel) override;
    int RequestCount() const override { return requestCount; }

private:
    struct Flight;
    void Start(Flight &flight);
    void Finish(Flight &flight);
    bool SameOrigin(const QUrl &url) const;

    DavAccount account;
    // May be null, which means the work cannot be canceled; not owned, so the flag must outlive
    // the transport.
    const std::atomic<bool> *cancel;
    QNetworkAccessManager manager;
    int requestCount = 0;
};


// One request from its first sending to its final answer, across redirects. reply is set while
// something is on the wire and null before and after; redirects and authAttempts run on over all
// hops, while response and started begin anew with each.
struct NetworkTransport::Flight {
    HttpRequest request;
    HttpResponse response;
    QNetworkReply *reply = nullptr;
    int redirects = 0;
    int authAttempts = 0;
    bool done = false;
    QElapsedTimer started;
};

NetworkTransport::NetworkTransport(DavAccount accountIn, const std::atomic<bool> *cancelFlag)
    : account(std::move(accountIn)), cancel(cancelFlag)
{
    // Finish releases each reply itself, after reading what it needs.
    manager.setAutoDeleteReplies(false);
    // Nothing is kept between runs but the connections themselves.
    manager.setCookieJar(nullptr);
    connect(&manager, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply *reply, QAuthenticator *authenticator) {
                auto *flight = static_cast<Flight *>(reply->property("flight").value<void *>());
                // Once per request, and only to the account's own origin:
                // a wrong password must not be tried again and again, and a
                // redirect elsewhere never gets the credentials.
                if (!flight || account.user.isEmpty() || !SameOrigin(reply->url())
                    || flight->authAttempts++ > 0)
                    return;
                authenticator->setUser(account.user);
                authenticator->setPassword(account.password);
            });
    connect(&manager, &QNetworkAccessManager::sslErrors, this,
            [this](QNetworkReply *reply, const QList<QSslError> &errors) {
                auto *flight = static_cast<Flight *>(reply->property("flight").value<void *>());
                const QString fingerprint
                    = CertificateSha256(reply->sslConfiguration().peerCertificate());
                const QString host = HostKey(reply->url());
                // A pinned certificate is accepted for its own host key only, and then all errors
                // reported for this connection are waived.
                if (!fingerprint.isEmpty() && account.pins.value(host) == fingerprint) {
                    reply->ignoreSslErrors(errors);
                    return;
                }
                if (flight) {
                    // Without ignoreSslErrors the handshake fails. The reason is recorded here,
                    // with the fingerprint and host the caller needs to ask the user about the
                    // certificate; Finish keeps a failure that is already set.
                    flight->response.failure = HttpFailure::Untrusted;
                    flight->response.certificateSha256 = fingerprint;
                    flight->response.host = host;
                }
            });
}

// The scheme counts as well, so the same host reached by another scheme gets no credentials.
bool NetworkTransport::SameOrigin(const QUrl &url) const
{
    return url.scheme().compare(account.url.scheme(), Qt::CaseInsensitive) == 0
        && HostKey(url) == HostKey(account.url);
}

void NetworkTransport::Start(Flight &flight)
{
    QNetworkRequest request(flight.request.url);
    // Redirects are left to Finish, which limits their number and refuses a step from https down
    // to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // This limit runs out when no data moves; the deadline checked in SendAll also ends a transfer
    // that keeps trickling.
    request.setTransferTimeout(account.transferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Kalvoran/1.0"));
    // Uncompressed, so that the announced length tells a cut answer from a
    // whole one: a cut compressed answer reads as a shorter whole one.
    request.setRawHeader("Accept-Encoding", "identity");
    bool typed = false;
    for (const auto &[name, value] : flight.request.headers) {
        request.setRawHeader(name, value);
        typed = typed || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!typed && !flight.request.body.isEmpty())
        request.setRawHeader("Content-Type", "application/xml; charset=utf-8");
    // After a redirect this drops the previous answer, whose body would otherwise stand in front
    // of the new one, as readyRead appends.
    flight.response = HttpResponse();
    flight.started.start();
    // Redirect hops count too: a request redirected twice adds 3.
    ++requestCount;
    QNetworkReply *reply
        = manager.sendCustomRequest(request, flight.request.method, flight.request.body);
    // The manager's signals carry only the reply; this pointer leads back to the flight, which
    // must therefore stay at its address until the reply has finished.
    reply->setProperty("flight", QVariant::fromValue(static_cast<void *>(&flight)));
    flight.reply = reply;
    const qint64 limit = flight.request.maxBytes;
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, &flight, limit] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses an oversized answer by its announced length, before its body is collected;
        // readyRead below catches those that announce none.
        if (length.isValid() && length.toLongLong() > limit) {
            flight.response.failure = HttpFailure::TooLarge;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, &flight, limit] {
        flight.response.body += reply->readAll();
        if (flight.response.body.size() > limit) {
            // Set before the abort, because abort can emit finished at once and Finish then runs
            // inside this call.
            flight.response.failure = HttpFailure::TooLarge;
            flight.response.body.clear();
            reply->abort();
        }
    });
}

void NetworkTransport::Finish(Flight &flight)
{
    QNetworkReply *reply = flight.reply;
    // Cleared first, so that the poll passes over this flight and a second finished signal for the
    // same reply is ignored.
    flight.reply = nullptr;
    HttpResponse &response = flight.response;
    // Takes the rest that readyRead has not delivered; an aborted reply is closed and has nothing
    // to read.
    if (response.failure == HttpFailure::None && reply->isOpen())
        response.body += reply->readAll();
    response.url = reply->url();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.status = status.isValid() ? status.toInt() : 0;
    response.etag = reply->rawHeader("ETag");
    response.lastModified = reply->rawHeader("Last-Modified");
    response.contentType = reply->rawHeader("Content-Type");
    const QNetworkReply::NetworkError error = reply->error();
    const QByteArray location = reply->rawHeader("Location");
    // Deletion waits for the event loop, so the reply can still be used below.
    reply->deleteLater();

    // A failure set earlier is the true cause and stays; an abort for size or cancellation would
    // otherwise read as a timeout. HTTP error statuses are no failure here: a 404 keeps None, and
    // the caller judges it by its status.
    if (response.failure == HttpFailure::None) {
        // Errors below 100 are the connection's own; an HTTP status that
        // came with one means the answer broke off.
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            response.failure = HttpFailure::Timeout;
        else if (error == QNetworkReply::SslHandshakeFailedError)
            response.failure = HttpFailure::Untrusted;
        else if (error == QNetworkReply::RemoteHostClosedError)
            response.failure = HttpFailure::Cut;
        else if (error != QNetworkReply::NoError && int(error) < 100)
            response.failure = response.status != 0 ? HttpFailure::Cut : HttpFailure::Network;
        else if ((int(error) >= 100 && int(error) < 200) || (error != QNetworkReply::NoError && response.status == 0))
            response.failure = HttpFailure::Network;
        // A connection closed before the length it announced.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // With 1000 bytes announced and 700 received the answer is Cut, even if Qt reported no
        // error.
        if (response.failure == HttpFailure::None && length.isValid()
            && response.body.size() < length.toLongLong())
            response.failure = HttpFailure::Cut;
    }
    if (response.failure != HttpFailure::None) {
        response.body.clear();
        flight.done = true;
        return;
    }
    if (IsRedirect(response.status) && !location.isEmpty()) {
        // Location may be relative: "/dav/" keeps the scheme and host of the address that
        // answered.
        const QUrl target = reply->url().resolved(QUrl::fromEncoded(location));
        const bool downgrade = reply->url().scheme() == QLatin1String("https")
            && target.scheme() != QLatin1String("https");
        const bool web = target.scheme() == QLatin1String("https") || target.scheme() == QLatin1String("http");
        // Five redirects are followed and the sixth fails. Going from http to https is allowed.
        if (flight.redirects >= kMaxRedirects || downgrade || !web || !target.isValid()) {
            response.failure = HttpFailure::Redirect;
            response.body.clear();
            flight.done = true;
            return;
        }
        ++flight.redirects;
        flight.request.url = target;
        // 303 asks for the result to be fetched with GET; the other redirects repeat the method
        // and body unchanged, so that a PUT stays a PUT.
        if (response.status == 303) {
            flight.request.method = "GET";
            flight.request.body.clear();
        }
        // done stays false, so the flight keeps its place among the parallel ones while the new
        // reply runs.
        Start(flight);
        return;
    }
    flight.done = true;
}

std::vector<HttpResponse> NetworkTransport::SendAll(const std::vector<HttpRequest> &requests, int parallel)
{
    // Held by pointer because the replies' handlers and their "flight" property refer to each
    // Flight by address.
    std::vector<std::unique_ptr<Flight>> flights;
    flights.reserve(requests.size());
    for (const HttpRequest &request : requests) {
        auto flight = std::make_unique<Flight>();
        flight->request = request;
        flights.push_back(std::move(flight));
    }
    std::deque<Flight *> waiting;
    for (auto &flight : flights)
        waiting.push_back(flight.get());
    int inFlight = 0;
    qsizetype finished = 0;
    QEventLoop loop;

    // Fills the free places in request order, at least one even if parallel is 0 or less. Once
    // canceled, it settles the whole queue without sending; those flights count as finished but
    // never as in flight.
    auto launch = [&] {
        while (inFlight < std::max(1, parallel) && !waiting.empty()) {
            Flight *flight = waiting.front();
            waiting.pop_front();
            if (cancel && cancel->load()) {
                flight->response.failure = HttpFailure::Canceled;
                flight->done = true;
                ++finished;
                continue;
            }
            Start(*flight);
            ++inFlight;
        }
    };
    // finished of a reply, through the manager so that a redirect's new
    // reply is caught as well.
    const QMetaObject::Connection onFinished = connect(
        &manager, &QNetworkAccessManager::finished, this, [&](QNetworkReply *reply) {
            auto *flight = static_cast<Flight *>(reply->property("flight").value<void *>());
            if (!flight || flight->reply != reply)
                return;
            Finish(*flight);
            // Not done means a redirect was started. Otherwise the freed place goes to the next
            // waiting request, and launch may raise finished further, which is why the total is
            // compared only afterwards.
            if (flight->done) {
                --inFlight;
                ++finished;
                launch();
            }
            if (finished == qsizetype(flights.size()))
                loop.quit();
        });
    // The cancel flag is a plain atomic that sends no signal, so it is looked at every 50 ms,
    // together with the deadlines.
    QTimer poll;
    poll.setInterval(kPollMs);
    connect(&poll, &QTimer::timeout, this, [&] {
        const bool canceled = cancel && cancel->load();
        for (auto &flight : flights) {
            if (!flight->reply)
                continue;
            if (canceled) {
                flight->response.failure = HttpFailure::Canceled;
                flight->reply->abort();
            } else if (flight->started.elapsed() > account.requestDeadlineMs) {
                // Measured from the last Start, so each redirect hop has the full deadline.
                flight->response.failure = HttpFailure::Timeout;
                flight->reply->abort();
            }
        }
    });
    launch();
    // With no requests, or all canceled before sending, no reply will ever finish and quit the
    // loop, so it must not be entered.
    if (finished < qsizetype(flights.size())) {
        poll.start();
        loop.exec();
    }
    // The handler refers to locals of this call, while the manager lives on to the next one.
    disconnect(onFinished);

    std::vector<HttpResponse> responses;
    responses.reserve(flights.size());
    // Answers come back in the order of the requests, whichever finished first.
    for (auto &flight : flights)
        responses.push_back(std::move(flight->response));
    return responses;
}

HttpResponse NetworkTransport::Send(const HttpRequest &request)
{
    // One request gives exactly one response, so front is there even when it failed.
    return std::move(SendAll({request}, 1).front());
}

// The C linkage keeps the name unmangled, so that it can be looked up when the module is loaded.
// The account is copied, but only the address of cancel is kept; the caller owns the transport
// returned, or gets null when account is null.
extern "C" Q_DECL_EXPORT DavTransport *KalvoranMakeDavTransport(const DavAccount *account,
                                                               const std::atomic<bool> *cancel)
{
    return account ? new NetworkTransport(*account, cancel) : nullptr;
}
