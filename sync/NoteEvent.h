#pragma once
// The program's own notes as calendar objects on a CalDAV server, and back.
//
// A note (kinds 0..2) is one event with the UID of the iCalendar export:
// its entry key followed by "@kalvoran". Kinds 0 and 1 are all-day events
// on their day, anniversaries yearly all-day events. SUMMARY is the note's
// first line, DESCRIPTION the lines after it (absent for a one-line note),
// so that other calendars show the title once. Reading takes the values
// byte for byte as they stand (leading blanks too, which libical's parser
// would drop), so a note's text comes back exactly as it went. The exact
// text goes along in a property of its own too, for texts title and
// description cannot hold (DisplayOf) and for servers that change them as
// they store them; an edit made elsewhere (a new stamp) still wins.
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// Key of every note a sync takes: the first line of each key of kinds 0..2
// whose date exists (anniversaries: year 0000, any day of a leap year) and
// whose text is not empty. Texts in stored form (line breaks as backslash + "n").
QHash<QString, QString> OwnNotes(const QStringList &dataList);
// Whether key is such a note's key.
bool IsOwnNoteKey(QStringView key);

// "0020240305" <-> "0020240305@kalvoran"; KeyOfUid gives empty text for a
// UID that names no note.
QString OwnUid(const QString &key);
QString KeyOfUid(QStringView uid);
// The name of a new note's resource in the collection: "kalvoran-0020240305.ics".
QString OwnResourceName(const QString &key);

// How a note's text (real line breaks) shows in other calendars: the first
// line as the title, the rest as the description. Not exact for a text
// that begins with an empty line (the title is then its first line that
// says something) or that ends with a line break.
struct NoteDisplay {
    QString summary;
    std::optional<QString> description;
    bool exact = true; // summary + "\n" + description is the text
};
NoteDisplay DisplayOf(const QString &text);

// The calendar object (VCALENDAR with the note's VEVENT, CR LF lines,
// folded) for a note in stored form. previous, when given, is the server's
// present object of that note: what other programs added to it (alarms,
// categories, a location, ...) is kept, and its SEQUENCE goes up by one.
QByteArray NoteObject(const QString &key, const QString &storedText, const QDateTime &stamp,
                      QByteArrayView previous = {});

// What a calendar object from a server holds, as far as the sync needs it.
struct CalendarObject {
    bool ok = false;
    QString error; // why it is no calendar object
    QString uid;   // of its main event (or of its first component)
    QString key;   // the note's key when the UID is one of ours, else empty
    QString text;  // an own note's text in stored form
    bool hasEvent = false; // holds a VEVENT at all
};
CalendarObject ReadCalendarObject(QByteArrayView ics);

// One content line of an iCalendar text, unfolded: name upper-cased,
// parameters as written, value still escaped.
struct ContentLine {
    QByteArray name;
    QByteArray parameters;
    QByteArray value;
};
// The unfolded content lines (CR LF or LF, continuation lines begin with a
// blank or a tab). Lines without ":" are left out.
QList<ContentLine> ContentLines(QByteArrayView ics);
// A TEXT value without its escapes: "\\", "\;", "\,", "\n" and "\N".
QString UnescapeText(QByteArrayView value);
