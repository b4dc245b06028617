// Two data files synced to one server while a third party (a phone) edits
// and deletes the events directly, 200 rounds of random work: in the end
// all three hold the same notes, one event per note, and every word anyone
// wrote is still there unless someone deleted the note it was in.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "DavTestServer.h"
#include "SyncDevice.h"
#include "sync/NoteEvent.h"

namespace {

constexpr int kRounds = 200;
constexpr int kKeys = 12;
constexpr unsigned kSeed = 20261215;

QString Key(int i)
{
    return QStringLiteral("00202405%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// The words "t<n>" of a text.
QStringList Words(const QString &text)
{
    QStringList words;
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("[ \\\\n]+")), Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1Char('t')))
            words.append(part);
    return words;
}

class Soak {
public:
    Soak(const DavAccount &accountIn) : account(accountIn), random(kSeed) {}

    // A device types a new word into a note (a new note when there is none)
    // or clears it.
    void EditOn(SyncDevice &device)
    {
        const QString key = Key(Pick(kKeys));
        const QString text = device.Note(key);
        if (!text.isEmpty() && Pick(6) == 0) {
            Deleted(text);
            device.Set(key, QString());
            return;
        }
        device.Set(key, text.isEmpty() ? NewWord(key) : text + QLatin1Char(' ') + NewWord(key));
    }

    // The phone edits, creates or deletes an event directly on the server.
    void EditOnServer()
    {
        const QString key = Key(Pick(kKeys));
        const QUrl url = account.url.resolved(QUrl(OwnResourceName(key)));
        const HttpResponse present = SendTo(account, "GET", url);
        if (present.status == 404) {
            PutAsPhone(url, key, NewWord(key), {{"If-None-Match", "*"}});
            return;
        }
        if (!present.ok())
            return;
        const QString text = ReadCalendarObject(present.body).text;
        if (Pick(5) == 0) {
            const HttpResponse gone = SendTo(account, "DELETE", url, {}, {{"If-Match", present.etag}});
            if (gone.ok())
                Deleted(text);
            return;
        }
        PutAsPhone(url, key, text.isEmpty() ? NewWord(key) : text + QLatin1Char(' ') + NewWord(key),
                   {{"If-Match", present.etag}});
    }

    // A sync, answering the mass-delete question one way or the other.
    void Sync(SyncDevice &device)
    {
        SyncOutcome outcome = device.Sync(account);
        if (outcome.status == SyncStatus::AskDelete) {
            ++asked;
            outcome = Pick(2) == 0 ? device.Sync(account, DeletePolicy::Apply, true)
                                   : device.Sync(account, DeletePolicy::Undo);
        }
        ASSERT_EQ(outcome.status, SyncStatus::Done) << outcome.message.toStdString();
        merges += int(outcome.mergedKeys.size());
    }

    // Every word written is in its note, or was in a note someone deleted.
    void ExpectNothingLost(const QHash<QString, QString> &notes) const
    {
        for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
            const QStringList present = Words(notes.value(it.key()));
            for (const QString &word : *it)
                EXPECT_TRUE(present.contains(word) || deleted.count(word))
                    << word.toStdString() << " of " << it.key().toStdString() << " lost";
        }
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    int merges = 0;
    int asked = 0;
    int words = 0;

private:
    QString NewWord(const QString &key)
    {
        const QString word = QStringLiteral("t%1").arg(++words);
        written[key].append(word);
        return word;
    }
    void Deleted(const QString &text)
    {
        for (const QString &word : Words(text))
            deleted.insert(word);
    }
    void PutAsPhone(const QUrl &url, const QString &key, const QString &text,
                    const QList<QPair<QByteArray, QByteArray>> &condition)
    {
        QList<QPair<QByteArray, QByteArray>> headers = condition;
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/calendar; charset=utf-8")));
        // A phone writes its own way: no exact text of ours, its own stamp.
        QByteArray ics = NoteObject(key, text, QDateTime::currentDateTimeUtc());
        ics.replace("PRODID:-//Kalvoran//Kalvoran//JA", "PRODID:-//Phone//Calendar//EN");
        const qsizetype exact = ics.indexOf("X-KALVORAN-NOTE");
        if (exact >= 0)
            ics.remove(exact, ics.indexOf("END:VEVENT") - exact);
        SendTo(account, "PUT", url, ics, headers);
    }

    DavAccount account;
    std::mt19937 random;
    QHash<QString, QStringList> written;
    std::set<QString> deleted;
};

class SoakTest : public ::testing::TestWithParam<ServerKind> {};

TEST_P(SoakTest, TwoDevicesAndAPhoneConvergeWithNothingLost)
{
    DavTestServer server(GetParam());
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    const DavAccount account = server.Account(server.NewCalendar(QStringLiteral("soak")));
    Soak soak(account);
    SyncDevice a, b;
    for (int round = 0; round < kRounds; ++round) {
        if (soak.Pick(2) == 0)
            soak.EditOn(a);
        if (soak.Pick(2) == 0)
            soak.EditOn(b);
        if (soak.Pick(3) == 0)
            soak.EditOnServer();
        SyncDevice &first = soak.Pick(2) == 0 ? a : b;
        SyncDevice &second = &first == &a ? b : a;
        if (soak.Pick(4) != 0)
            ASSERT_NO_FATAL_FAILURE(soak.Sync(first));
        if (soak.Pick(4) != 0)
            ASSERT_NO_FATAL_FAILURE(soak.Sync(second));
    }
    // Quiet: the last changes travel, then nothing moves any more.
    for (int settle = 0; settle < 3; ++settle) {
        ASSERT_NO_FATAL_FAILURE(soak.Sync(a));
        ASSERT_NO_FATAL_FAILURE(soak.Sync(b));
    }
    const SyncOutcome quietA = a.Sync(account);
    const SyncOutcome quietB = b.Sync(account);
    EXPECT_TRUE(quietA.changes.isEmpty() && quietA.uploaded == 0 && quietA.deletedThere == 0);
    EXPECT_TRUE(quietB.changes.isEmpty() && quietB.uploaded == 0 && quietB.deletedThere == 0);

    const QHash<QString, QString> server_ = ServerNotes(account);
    EXPECT_EQ(a.Notes(), b.Notes());
    EXPECT_EQ(a.Notes(), server_);
    QStringList uids;
    for (const QString &key : server_.keys())
        uids.append(key + QStringLiteral("@kalvoran"));
    uids.sort();
    EXPECT_EQ(ServerUids(account), uids);
    soak.ExpectNothingLost(a.Notes());
    // The run did what it is meant to: many words, both-sided edits.
    EXPECT_GT(soak.words, kRounds / 2);
    EXPECT_GT(soak.merges, 0);
    std::printf("%d words, %d both-sided edits, %d mass-deletion questions\n", soak.words, soak.merges,
                soak.asked);
}

INSTANTIATE_TEST_SUITE_P(Servers, SoakTest, ::testing::Values(ServerKind::Radicale, ServerKind::Xandikos),
                         [](const ::testing::TestParamInfo<ServerKind> &info) {
                             return std::string(ServerName(info.param));
                         });

} // namespace
