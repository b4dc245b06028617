#pragma once
// The XML of WebDAV and CalDAV: the bodies this program sends and the
// multistatus answers it reads (RFC 4918, 4791, 6578). Answers come from
// outside and are read defensively: no document type declarations, a depth
// limit, and only the properties asked for are kept.
#include <optional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// One <response> of a multistatus, with the properties that came back with
// a 2xx status.
struct DavResponse {
    QString href;        // percent-decoded path (or URL) as the server wrote it
    int status = 0;      // the response's own status (sync-collection: 404 = removed); 0 when absent
    QString etag;        // getetag, quotes kept
    QString displayName; // displayname
    QString color;       // calendar-color (Apple): "#RRGGBB" or "#RRGGBBAA"
    QString ctag;        // getctag (CalendarServer)
    QString syncToken;   // sync-token of a collection
    QByteArray calendarData; // calendar-data, UTF-8
    bool hasCalendarData = false;
    bool isCollection = false;
    bool isCalendar = false;   // resourcetype holds C:calendar
    bool takesEvents = true;   // supported-calendar-component-set names VEVENT, or is absent
    QStringList principals;    // current-user-principal hrefs
    QStringList homeSets;      // calendar-home-set hrefs
};

struct MultiStatus {
    bool ok = false;
    QString error; // why the answer could not be read
    std::vector<DavResponse> responses;
    QString syncToken; // the top-level sync-token of a sync-collection answer
    bool truncated = false; // a response with status 507: more to ask for
};

// Reads a 207 answer. Refuses (ok false) anything that is not well-formed
// XML with a DAV: multistatus root, a document type declaration, and
// nesting deeper than a sane answer goes.
MultiStatus ParseMultiStatus(const QByteArray &xml);

// The element names (local names, DAV: namespace or not) under the root
// <error> of an error answer (RFC 4918 precondition codes such as
// "valid-sync-token"); empty when the body is no such document.
QStringList ParseDavErrorConditions(const QByteArray &xml);

// Request bodies.
// PROPFIND for the named properties; each entry is "namespace|local-name".
QByteArray PropfindBody(const QStringList &properties);
// REPORT sync-collection from token (empty: the initial one) asking getetag.
QByteArray SyncCollectionBody(const QString &token);
// REPORT calendar-multiget of hrefs (paths) asking getetag and calendar-data.
QByteArray CalendarMultigetBody(const QStringList &hrefs);

// Namespaces.
inline const QString kDavNs = QStringLiteral("DAV:");
inline const QString kCalDavNs = QStringLiteral("urn:ietf:params:xml:ns:caldav");
inline const QString kCalServerNs = QStringLiteral("http://calendarserver.org/ns/");
inline const QString kAppleIcalNs = QStringLiteral("http://apple.com/ns/ical/");
