#pragma once
// The calendar information file: lines "yyyy/mm/dd=text" that attach a text
// to single dates. Read only; the program never writes it.
#include <cstdint>
#include <QHash>
#include <QString>
#include <QStringList>

class CalendarInfoList {
public:
    bool IsEmpty() const { return lines.isEmpty(); }
    void Clear();
    // The file's lines in file order; lines that are no "yyyy/mm/dd=" entry
    // stay but never match.
    void SetLines(QStringList fileLines);
    const QStringList &Lines() const { return lines; }
    // Text after the "=" of the first line whose key is "%04u/%02u/%02u" of
    // the date; empty when there is none.
    QString Lookup(unsigned year, unsigned month, unsigned day) const;

private:
    QStringList lines;
    QHash<quint32, qsizetype> firstLineOfDate; // year * 10000 + month * 100 + day
};

// Replaces the list by the lines of the file at path when that file exists
// and can be read; returns whether it did. error, when given, receives why
// an existing file could not be read.
bool LoadInfoFile(CalendarInfoList &list, const QString &path, QString *error = nullptr);
