// Reading WebDAV multistatus answers as servers write them, and refusing
// what no server should send.
#include <gtest/gtest.h>

#include "sync/DavXml.h"

namespace {

// As Radicale 3 answers a sync-collection report: default namespace, status
// after prop.
const char kRadicaleSync[] =
    "<?xml version='1.0' encoding='utf-8'?>\n"
    "<multistatus xmlns=\"DAV:\"><sync-token>http://radicale.org/ns/sync/e7fd</sync-token>"
    "<response><href>/alice/cal/a1.ics</href><propstat><prop><getetag>\"2f9c\"</getetag></prop>"
    "<status>HTTP/1.1 200 OK</status></propstat></response>"
    "<response><href>/alice/cal/gone.ics</href><status>HTTP/1.1 404 Not Found</status></response>"
    "</multistatus>";

// As Xandikos answers: prefixed namespace, status before prop, token last.
const char kXandikosSync[] =
    "<ns0:multistatus xmlns:ns0=\"DAV:\"><ns0:response><ns0:href>/user/calendars/calendar/a1.ics</ns0:href>"
    "<ns0:propstat><ns0:status>HTTP/1.1 200 OK</ns0:status><ns0:prop><ns0:getetag>\"9253\"</ns0:getetag>"
    "</ns0:prop></ns0:propstat></ns0:response><ns0:sync-token>97b4</ns0:sync-token></ns0:multistatus>";

TEST(ParseMultiStatus, ReadsSyncAnswersOfBothServers)
{
    MultiStatus radicale = ParseMultiStatus(QByteArray(kRadicaleSync));
    ASSERT_TRUE(radicale.ok) << radicale.error.toStdString();
    EXPECT_EQ(radicale.syncToken, QStringLiteral("http://radicale.org/ns/sync/e7fd"));
    ASSERT_EQ(radicale.responses.size(), 2u);
    EXPECT_EQ(radicale.responses[0].href, QStringLiteral("/alice/cal/a1.ics"));
    EXPECT_EQ(radicale.responses[0].etag, QStringLiteral("\"2f9c\""));
    EXPECT_EQ(radicale.responses[0].status, 0);
    EXPECT_EQ(radicale.responses[1].status, 404);

    MultiStatus xandikos = ParseMultiStatus(QByteArray(kXandikosSync));
    ASSERT_TRUE(xandikos.ok) << xandikos.error.toStdString();
    EXPECT_EQ(xandikos.syncToken, QStringLiteral("97b4"));
    ASSERT_EQ(xandikos.responses.size(), 1u);
    EXPECT_EQ(xandikos.responses[0].etag, QStringLiteral("\"9253\""));
}

TEST(ParseMultiStatus, TakesOnlyPropertiesFoundAndTheirKinds)
{
    const QByteArray xml =
        "<d:multistatus xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\" "
        "xmlns:cs=\"http://calendarserver.org/ns/\" xmlns:a=\"http://apple.com/ns/ical/\">"
        "<d:response><d:href>/dav/home/</d:href>"
        "<d:propstat><d:prop><d:resourcetype><d:collection/></d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
        "<d:propstat><d:prop><cs:getctag>should-not-count</cs:getctag></d:prop><d:status>HTTP/1.1 404 Not Found</d:status></d:propstat>"
        "</d:response>"
        "<d:response><d:href>/dav/home/work/</d:href><d:propstat><d:prop>"
        "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype><d:displayname> 仕事 </d:displayname>"
        "<a:calendar-color>#FF8800FF</a:calendar-color><cs:getctag>\"c1\"</cs:getctag>"
        "<c:supported-calendar-component-set><c:comp name=\"VTODO\"/></c:supported-calendar-component-set>"
        "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
        "<d:response><d:href>/dav/home/</d:href><d:propstat><d:prop>"
        "<d:current-user-principal><d:href>/dav/principals/u/</d:href></d:current-user-principal>"
        "<c:calendar-home-set><d:href>/dav/home/</d:href></c:calendar-home-set>"
        "<c:calendar-data><![CDATA[BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n]]></c:calendar-data>"
        "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>"
        "</d:multistatus>";
    const MultiStatus status = ParseMultiStatus(xml);
    ASSERT_TRUE(status.ok) << status.error.toStdString();
    ASSERT_EQ(status.responses.size(), 3u);
    EXPECT_TRUE(status.responses[0].isCollection);
    EXPECT_FALSE(status.responses[0].isCalendar);
    EXPECT_TRUE(status.responses[0].ctag.isEmpty());
    const DavResponse &work = status.responses[1];
    EXPECT_TRUE(work.isCalendar);
    EXPECT_FALSE(work.takesEvents);
    EXPECT_EQ(work.displayName, QStringLiteral("仕事"));
    EXPECT_EQ(work.color, QStringLiteral("#FF8800FF"));
    EXPECT_EQ(work.ctag, QStringLiteral("\"c1\""));
    EXPECT_EQ(status.responses[2].principals, QStringList{QStringLiteral("/dav/principals/u/")});
    EXPECT_EQ(status.responses[2].homeSets, QStringList{QStringLiteral("/dav/home/")});
    EXPECT_TRUE(status.responses[2].hasCalendarData);
    // XML turns every CR LF of character data into LF.
    EXPECT_EQ(status.responses[2].calendarData, QByteArray("BEGIN:VCALENDAR\nEND:VCALENDAR\n"));
}

TEST(ParseMultiStatus, A507ResponseMarksTheListingTruncated)
{
    const QByteArray xml = "<multistatus xmlns=\"DAV:\"><response><href>/c/</href>"
                           "<status>HTTP/1.1 507 Insufficient Storage</status></response>"
                           "<sync-token>t2</sync-token></multistatus>";
    const MultiStatus status = ParseMultiStatus(xml);
    ASSERT_TRUE(status.ok);
    EXPECT_TRUE(status.truncated);
    EXPECT_TRUE(status.responses.empty());
}

TEST(ParseMultiStatus, RefusesWhatIsNoMultistatus)
{
    struct Row {
        const char *name;
        const char *xml;
    };
    const Row rows[] = {
        {"empty", ""},
        {"HTML error page", "<html><body>Internal error</body></html>"},
        {"cut off", "<multistatus xmlns=\"DAV:\"><response><href>/a</href><propstat>"},
        {"not well-formed", "<multistatus xmlns=\"DAV:\"><response></multistatus>"},
        {"wrong namespace", "<multistatus xmlns=\"urn:other\"></multistatus>"},
        {"entity expansion", "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                             "<multistatus xmlns=\"DAV:\"><sync-token>&b;</sync-token></multistatus>"},
        {"response without href", "<multistatus xmlns=\"DAV:\"><response><status>HTTP/1.1 200 OK</status></response></multistatus>"},
        {"second root", "<multistatus xmlns=\"DAV:\"/><multistatus xmlns=\"DAV:\"/>"},
        {"text only", "just text"},
    };
    // A whole answer with something after its root: nothing of it is taken.
    const QByteArray answer(kRadicaleSync);
    ASSERT_FALSE(ParseMultiStatus(answer).responses.empty());
    const QByteArray followed[] = {answer + "END", answer + "<multistatus xmlns=\"DAV:\"/>",
                                   answer + "<!-- fine -->\n<!DOCTYPE x>"};
    for (const QByteArray &xml : followed) {
        const MultiStatus status = ParseMultiStatus(xml);
        EXPECT_FALSE(status.ok) << xml.constData();
        EXPECT_FALSE(status.error.isEmpty()) << xml.constData();
        EXPECT_TRUE(status.responses.empty()) << xml.constData();
        EXPECT_TRUE(status.syncToken.isEmpty()) << xml.constData();
    }
    for (const Row &row : rows) {
        const MultiStatus status = ParseMultiStatus(QByteArray(row.xml));
        EXPECT_FALSE(status.ok) << row.name;
        EXPECT_FALSE(status.error.isEmpty()) << row.name;
        EXPECT_TRUE(status.responses.empty()) << row.name;
    }
}

TEST(ParseMultiStatus, RefusesNestingDeeperThanAnAnswerGoes)
{
    QByteArray xml = "<multistatus xmlns=\"DAV:\"><response><href>/a</href><propstat><prop>";
    for (int i = 0; i < 100000; ++i)
        xml += "<x>";
    const MultiStatus status = ParseMultiStatus(xml);
    EXPECT_FALSE(status.ok);
}

TEST(ParseDavErrorConditions, NamesThePreconditions)
{
    EXPECT_EQ(ParseDavErrorConditions("<?xml version=\"1.0\"?><D:error xmlns:D=\"DAV:\"><D:valid-sync-token/></D:error>"),
              QStringList{QStringLiteral("valid-sync-token")});
    EXPECT_TRUE(ParseDavErrorConditions("Forbidden").isEmpty());
}

TEST(RequestBodies, AreWellFormedAndAskWhatTheParserReads)
{
    // Our own bodies read back through a general XML reader: the names and
    // namespaces servers look for.
    const QByteArray multiget = CalendarMultigetBody({QStringLiteral("/c/a&b.ics")});
    EXPECT_TRUE(multiget.contains("calendar-multiget"));
    EXPECT_TRUE(multiget.contains("/c/a&amp;b.ics"));
    EXPECT_TRUE(multiget.contains("urn:ietf:params:xml:ns:caldav"));
    const QByteArray sync = SyncCollectionBody(QStringLiteral("tok<1>"));
    EXPECT_TRUE(sync.contains("<d:sync-token>tok&lt;1&gt;</d:sync-token>"));
    EXPECT_TRUE(sync.contains("<d:sync-level>1</d:sync-level>"));
    const QByteArray propfind = PropfindBody({kCalServerNs + QStringLiteral("|getctag")});
    EXPECT_TRUE(propfind.contains("<cs:getctag/>"));
}

} // namespace
