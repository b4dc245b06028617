#pragma once
// What imports of iCalendar events wrote into which note, so that importing
// a file again adds nothing and an updated file replaces what the earlier
// import of the same event wrote, as long as the user has not edited it.
// It is kept beside the data file (the companion "imports") and saved with it.
#include <map>
#include <utility>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The name of the companion file the record lives in (see ScheduleData).
inline const QString kImportRecordCompanion = QStringLiteral("imports");

struct ImportRecord {
    // An event (its UID) or one instance it overrides (UID and
    // RECURRENCE-ID): the entry key of each note it wrote into, with the
    // stored text it wrote there (several lines of one note joined by the
    // stored line break).
    using GroupId = std::pair<QString, QString>;
    using Written = std::map<QString, QString>;
    std::map<GroupId, Written> groups;

    // Text lines, UTF-8; nothing is lost whatever the UIDs and texts hold.
    QByteArray ToBytes() const;
    // An empty or unreadable record gives an empty one.
    static ImportRecord FromBytes(QByteArrayView bytes);
};

// Notes are made of blocks: whole stored lines (joined by backslash + "n").
// A block is found only where it starts and ends on such a line boundary.
bool NoteHasBlock(QStringView note, QStringView block);
// The first occurrence of block replaced by replacement (block must be there).
QString NoteWithBlockReplaced(QStringView note, QStringView block, QStringView replacement);
// The first occurrence of block taken out with one of its line breaks.
QString NoteWithBlockRemoved(QStringView note, QStringView block);
// block as a further line of note (or the whole note when it was empty).
QString NoteWithBlockAdded(QStringView note, QStringView block);
