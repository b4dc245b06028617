/*
 * Reads the XML answers of a calendar server with a forward-only parser and writes the bodies of
 * the requests. A reader walks the tree once: each level asks for its next child and must consume
 * that child fully before asking again. Properties flow from prop through propstat into their
 * response and then into the result. A refused document sets a shared failure text or leaves an
 * error in the parser; both end the loops at every level, and the entry point then gives back an
 * empty result.
 */
#include "sync/DavXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// A multistatus nests response/propstat/prop/property/href: a handful of
// levels. Far deeper is no answer of a calendar server.
constexpr int kMaxDepth = 32;

// The prefix plays no part, since servers choose their own: d:href and an unprefixed href in the
// same namespace both match.
bool Is(const QXmlStreamReader &xml, const QString &ns, QLatin1StringView name)
{
    return xml.namespaceUri() == ns && xml.name() == name;
}

// "HTTP/1.1 404 Not Found" gives 404; 0 when it reads as no status line.
int StatusCode(const QString &line)
{
    // Runs of white space count as one separator, and the reason phrase is optional: "HTTP/1.1
    // 200" gives 200, while "200 OK" gives 0.
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    if (parts.size() < 2 || !parts.at(0).startsWith(QLatin1String("HTTP/")))
        return 0;
    bool ok = false;
    const int code = parts.at(1).toInt(&ok);
    return ok && code >= 100 && code <= 999 ? code : 0;
}

// The reading methods share one cursor. Each starts with it on the start tag of its element and,
// when all goes well, leaves it on the matching end tag, with depth one lower. A Reader therefore
// serves for one pass over one document.
class Reader {
public:
    explicit Reader(const QByteArray &bytes) : xml(bytes) {}

    MultiStatus Read()
    {
        MultiStatus result;
        if (!NextStart() || !Is(xml, kDavNs, QLatin1StringView("multistatus")))
            return Refused(Failure(QStringLiteral("multistatus ではありません")));
        while (NextChild()) {
            if (Is(xml, kDavNs, QLatin1StringView("response"))) {
                DavResponse response;
                // False means that failure or a parser error is set, so the check after the loop
                // refuses the whole answer, responses already stored included.
                if (!ReadResponse(response))
                    break;
                // This entry only says that the server stopped early, so it is not passed on as a
                // resource.
                if (response.status == 507)
                    result.truncated = true;
                else
                    result.responses.push_back(std::move(response));
            } else if (Is(xml, kDavNs, QLatin1StringView("sync-token"))) {
                result.syncToken = Text().trimmed();
            } else {
                Skip();
            }
        }
        // NextChild gives false at the end of the root and on an error alike; only this check
        // tells them apart.
        if (!failure.isEmpty() || xml.hasError())
            return Refused(Failure(QString()));
        // Nothing may follow the root but white space and comments.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() || xml.isDTD())
                return Refused(Failure(QStringLiteral("余分な要素があります")));
        }
        // A parser error also ends the loop above, so reaching this point does not yet prove the
        // document well-formed.
        if (xml.hasError())
            return Refused(Failure(QString()));
        result.ok = true;
        return result;
    }

    QStringList ReadErrorConditions()
    {
        QStringList names;
        if (!NextStart() || !Is(xml, kDavNs, QLatin1StringView("error")))
            return {};
        while (NextChild()) {
            // The name is taken before Skip, which moves the cursor on. Skip is needed even for an
            // empty element, because its end tag would otherwise end the loop as if it were the
            // root's.
            names.append(xml.name().toString());
            Skip();
        }
        if (!failure.isEmpty() || xml.hasError())
            return {};
        return names;
    }

private:
    // A refused answer carries nothing of what was read before the fault.
    static MultiStatus Refused(const QString &error)
    {
        MultiStatus refused;
        refused.error = error;
        return refused;
    }

    // The reader's own reason comes first, then the parser's with its line number, and the
    // caller's text only when neither exists. Callers that already know of an error pass an empty
    // text.
    QString Failure(const QString &own) const
    {
        if (!failure.isEmpty())
            return failure;
        if (xml.hasError())
            return QStringLiteral("XMLの誤り (%1行目): %2").arg(xml.lineNumber()).arg(xml.errorString());
        return own;
    }

    // The first start element of the document; false on a document type
    // declaration, an error or an empty document.
    bool NextStart()
    {
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isDTD()) {
                failure = QStringLiteral("文書型宣言は受け付けません");
                return false;
            }
            if (xml.isStartElement()) {
                depth = 1;
                return true;
            }
        }
        return false;
    }

    // Moves to the next child start element of the current element; false
    // at its end (or on an error).
    bool NextChild()
    {
        // Text and comments between children are passed over. Testing failure here makes all
        // enclosing loops stop once one level has failed.
        while (!xml.atEnd() && failure.isEmpty()) {
            xml.readNext();
            if (xml.isDTD()) {
                failure = QStringLiteral("文書型宣言は受け付けません");
                return false;
            }
            if (xml.isStartElement()) {
                // The root has depth 1, so an element at depth 32 is still read and one at 33
                // refuses the document. This also bounds the recursion of Skip, which goes one
                // call deeper per level.
                if (++depth > kMaxDepth) {
                    failure = QStringLiteral("入れ子が深すぎます");
                    return false;
                }
                return true;
            }
            if (xml.isEndElement()) {
                // Children have been consumed by now, so this end tag belongs to the current
                // element.
                --depth;
                return false;
            }
        }
        return false;
    }

    // The current element's text, children skipped; leaves it closed.
    QString Text()
    {
        // The parser may deliver text in several pieces, for example around a CDATA section, so
        // they are joined. Text "ab", a child holding "cd", then "ef" gives "abef".
        QString text;
        while (!xml.atEnd() && failure.isEmpty()) {
            xml.readNext();
            if (xml.isCharacters())
                text += xml.text();
            else if (xml.isStartElement()) {
                ++depth;
                Skip();
            } else if (xml.isEndElement()) {
                --depth;
                break;
            } else if (xml.isDTD()) {
                failure = QStringLiteral("文書型宣言は受け付けません");
            }
        }
        return text;
    }

    // Skips the rest of the current element.
    void Skip()
    {
        // For an element without children NextChild meets the end tag at once, so the inner call
        // returns directly and the loop goes on with the next sibling.
        while (NextChild())
            Skip();
    }

    // The hrefs among the current element's children.
    QStringList Hrefs()
    {
        QStringList hrefs;
        while (NextChild()) {
            if (Is(xml, kDavNs, QLatin1StringView("href")))
                hrefs.append(Text().trimmed());
            else
                Skip();
        }
        return hrefs;
    }

    // Fills response from its children in whatever order they come. False refuses the whole
    // answer, as a response without an href could not be matched to a resource.
    bool ReadResponse(DavResponse &response)
    {
        bool haveHref = false;
        while (NextChild()) {
            if (Is(xml, kDavNs, QLatin1StringView("href"))) {
                const QString href = Text().trimmed();
                if (!haveHref)
                    response.href = href;
                haveHref = true;
            } else if (Is(xml, kDavNs, QLatin1StringView("status"))) {
                response.status = StatusCode(Text());
            } else if (Is(xml, kDavNs, QLatin1StringView("propstat"))) {
                ReadPropstat(response);
            } else {
                Skip();
            }
        }
        // Tested before the href: after a broken read the href may be missing only for that
        // reason, and the message below would overwrite the real one.
        if (!failure.isEmpty() || xml.hasError())
            return false;
        if (!haveHref || response.href.isEmpty()) {
            failure = QStringLiteral("href のない response があります");
            return false;
        }
        return true;
    }

    void ReadPropstat(DavResponse &response)
    {
        // The status may come after the properties, so they are collected apart and merged only
        // once it is known to be 2xx. A propstat with a missing or unreadable status counts as 0
        // and is dropped.
        DavResponse found;
        int status = 0;
        while (NextChild()) {
            if (Is(xml, kDavNs, QLatin1StringView("prop")))
                ReadProp(found);
            else if (Is(xml, kDavNs, QLatin1StringView("status")))
                status = StatusCode(Text());
            else
                Skip();
        }
        if (status < 200 || status > 299)
            return;
        // Only what was found is taken; a property listed as 404 keeps its
        // empty value.
        if (!found.etag.isEmpty())
            response.etag = found.etag;
        if (!found.displayName.isEmpty())
            response.displayName = found.displayName;
        if (!found.color.isEmpty())
            response.color = found.color;
        if (!found.ctag.isEmpty())
            response.ctag = found.ctag;
        if (!found.syncToken.isEmpty())
            response.syncToken = found.syncToken;
        // The flag, not the text, decides, so calendar data that came back empty still counts as
        // present.
        if (found.hasCalendarData) {
            response.calendarData = found.calendarData;
            response.hasCalendarData = true;
        }
        // A response may hold several propstats; a later one can add these marks but not take them
        // away.
        response.isCollection = response.isCollection || found.isCollection;
        response.isCalendar = response.isCalendar || found.isCalendar;
        // True is also the value when the property is absent, so only a false says something and
        // is carried over.
        if (!found.takesEvents)
            response.takesEvents = false;
        response.principals += found.principals;
        response.homeSets += found.homeSets;
    }

    // Every branch has to consume its element, through Text, Hrefs, Skip or a loop of its own;
    // otherwise the next NextChild would descend into it or take its end tag for that of prop.
    void ReadProp(DavResponse &found)
    {
        while (NextChild()) {
            if (Is(xml, kDavNs, QLatin1StringView("getetag"))) {
                found.etag = Text().trimmed();
            } else if (Is(xml, kDavNs, QLatin1StringView("displayname"))) {
                found.displayName = Text().trimmed();
            } else if (Is(xml, kAppleIcalNs, QLatin1StringView("calendar-color"))) {
                found.color = Text().trimmed();
            } else if (Is(xml, kCalServerNs, QLatin1StringView("getctag"))) {
                found.ctag = Text().trimmed();
            } else if (Is(xml, kDavNs, QLatin1StringView("sync-token"))) {
                found.syncToken = Text().trimmed();
            } else if (Is(xml, kCalDavNs, QLatin1StringView("calendar-data"))) {
                found.calendarData = Text().toUtf8();
                found.hasCalendarData = true;
            } else if (Is(xml, kDavNs, QLatin1StringView("resourcetype"))) {
                while (NextChild()) {
                    if (Is(xml, kDavNs, QLatin1StringView("collection")))
                        found.isCollection = true;
                    else if (Is(xml, kCalDavNs, QLatin1StringView("calendar")))
                        found.isCalendar = true;
                    // Runs for matching children too, since testing a name does not move the
                    // cursor.
                    Skip();
                }
            } else if (Is(xml, kCalDavNs, QLatin1StringView("supported-calendar-component-set"))) {
                // Once the property is present, events must be named: a set with only VTODO gives
                // false, one with VTODO and "vevent" gives true.
                bool events = false;
                while (NextChild()) {
                    if (Is(xml, kCalDavNs, QLatin1StringView("comp"))
                        && xml.attributes().value(QLatin1String("name")).compare(
                               QLatin1String("VEVENT"), Qt::CaseInsensitive)
                            == 0)
                        events = true;
                    Skip();
                }
                found.takesEvents = events;
            } else if (Is(xml, kDavNs, QLatin1StringView("current-user-principal"))) {
                found.principals = Hrefs();
            } else if (Is(xml, kCalDavNs, QLatin1StringView("calendar-home-set"))) {
                found.homeSets = Hrefs();
            } else {
                Skip();
            }
        }
    }

    QXmlStreamReader xml;
    // Number of elements open at the cursor; whoever reads a start or end tag must adjust it.
    int depth = 0;
    // Why the reader itself refused the document; empty while it has not. Parser errors stay in
    // xml.
    QString failure;
};

void WriteProp(QXmlStreamWriter &xml, const QStringList &properties)
{
    xml.writeStartElement(kDavNs, QStringLiteral("prop"));
    for (const QString &property : properties) {
        // Split at the first bar: "DAV:|getetag" gives the namespace "DAV:" and the name
        // "getetag".
        const qsizetype bar = property.indexOf(QLatin1Char('|'));
        xml.writeEmptyElement(property.left(bar), property.mid(bar + 1));
    }
    xml.writeEndElement();
}

// Namespaces written before any element are declared on the next one, so the root carries all four
// prefixes and the elements inside reuse them. Call it once, before the root element.
QXmlStreamWriter &Start(QXmlStreamWriter &xml)
{
    xml.writeStartDocument();
    xml.writeNamespace(kDavNs, QStringLiteral("d"));
    xml.writeNamespace(kCalDavNs, QStringLiteral("c"));
    xml.writeNamespace(kCalServerNs, QStringLiteral("cs"));
    xml.writeNamespace(kAppleIcalNs, QStringLiteral("a"));
    return xml;
}

} // namespace

MultiStatus ParseMultiStatus(const QByteArray &xml)
{
    return Reader(xml).Read();
}

QStringList ParseDavErrorConditions(const QByteArray &xml)
{
    return Reader(xml).ReadErrorConditions();
}

QByteArray PropfindBody(const QStringList &properties)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    Start(xml);
    xml.writeStartElement(kDavNs, QStringLiteral("propfind"));
    WriteProp(xml, properties);
    xml.writeEndElement();
    xml.writeEndDocument();
    return body;
}

QByteArray SyncCollectionBody(const QString &token)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    Start(xml);
    xml.writeStartElement(kDavNs, QStringLiteral("sync-collection"));
    // Written for an empty token too, so that the element is present in the first request as well.
    xml.writeTextElement(kDavNs, QStringLiteral("sync-token"), token);
    // Level 1 asks for the direct members of the collection only.
    xml.writeTextElement(kDavNs, QStringLiteral("sync-level"), QStringLiteral("1"));
    WriteProp(xml, {kDavNs + QStringLiteral("|getetag")});
    xml.writeEndElement();
    xml.writeEndDocument();
    return body;
}

QByteArray CalendarMultigetBody(const QStringList &hrefs)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    Start(xml);
    xml.writeStartElement(kCalDavNs, QStringLiteral("calendar-multiget"));
    WriteProp(xml, {kDavNs + QStringLiteral("|getetag"), kCalDavNs + QStringLiteral("|calendar-data")});
    // The hrefs follow prop, the order CalDAV lays down for this report. The writer escapes them,
    // so an "&" in a path cannot break the XML.
    for (const QString &href : hrefs)
        xml.writeTextElement(kDavNs, QStringLiteral("href"), href);
    xml.writeEndElement();
    xml.writeEndDocument();
    return body;
}
