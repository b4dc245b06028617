/*
 * Turns the record of imported texts into tab-separated lines and back, and finds, replaces,
 * removes or adds whole-line blocks in a note. Writing and reading mirror each other: an escape
 * added on one side must be undone on the other. The functions that look for a block share one
 * search, so they agree on where it stands.
 */
#include "data/ImportRecord.h"

#include <QList>

namespace {

const QByteArray kHeader = "KalvoranImportRecord 1\n";
const QStringView kBreak = u"\\n";

// Tabs and line breaks separate the fields; a backslash starts an escape.
QByteArray Escaped(QStringView text)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    // Going byte by byte cannot split a character: in UTF-8 the bytes of a multi-byte character
    // are all 0x80 or above, so none equals a separator or a backslash.
    for (char ch : utf8) {
        switch (ch) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

QString Unescaped(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char ch = field.at(i);
        if (ch != '\\' || i + 1 == field.size()) {
            out += ch;
            continue;
        }
        const char next = field.at(++i);
        // An unknown escape gives its second character, which also turns a doubled backslash back
        // into one. A stored line break (backslash, n) is written as two backslashes and n, and so
        // returns as itself, not as a real newline.
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return QString::fromUtf8(out);
}

// Where block stands in note on line boundaries, or -1.
qsizetype BlockAt(QStringView note, QStringView block)
{
    if (block.isEmpty())
        return -1;
    // A hit inside a line is passed over and the search goes on one character later: for block
    // "ab" in "xab\nab" the hit at 1 fails and the one at 5 is taken.
    for (qsizetype at = note.indexOf(block); at >= 0; at = note.indexOf(block, at + 1)) {
        const qsizetype end = at + block.size();
        const bool startsLine = at == 0 || (at >= 2 && note.sliced(at - 2, 2) == kBreak);
        const bool endsLine = end == note.size() || note.sliced(end).startsWith(kBreak);
        if (startsLine && endsLine)
            return at;
    }
    return -1;
}

} // namespace

QByteArray ImportRecord::ToBytes() const
{
    QByteArray out = kHeader;
    for (const auto &[id, written] : groups)
        for (const auto &[key, text] : written) {
            out += Escaped(id.first);
            out += '\t';
            out += Escaped(id.second);
            out += '\t';
            out += Escaped(key);
            out += '\t';
            out += Escaped(text);
            out += '\n';
        }
    return out;
}

ImportRecord ImportRecord::FromBytes(QByteArrayView bytes)
{
    ImportRecord record;
    if (!bytes.startsWith(kHeader))
        return record;
    qsizetype at = kHeader.size();
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = bytes.sliced(at, end - at);
        at = end + 1;
        QList<QByteArrayView> fields;
        for (qsizetype from = 0;;) {
            const qsizetype tab = line.indexOf('\t', from);
            fields.append(line.sliced(from, (tab < 0 ? line.size() : tab) - from));
            if (tab < 0)
                break;
            from = tab + 1;
        }
        // Escaped fields hold no raw tab, so a whole line has exactly four; any other line is
        // skipped and the rest still read.
        if (fields.size() != 4)
            continue;
        record.groups[{Unescaped(fields[0]), Unescaped(fields[1])}][Unescaped(fields[2])]
            = Unescaped(fields[3]);
    }
    return record;
}

bool NoteHasBlock(QStringView note, QStringView block)
{
    return BlockAt(note, block) >= 0;
}

QString NoteWithBlockReplaced(QStringView note, QStringView block, QStringView replacement)
{
    const qsizetype at = BlockAt(note, block);
    if (at < 0)
        return note.toString();
    QString result = note.first(at).toString();
    result += replacement;
    result += note.sliced(at + block.size());
    return result;
}

QString NoteWithBlockRemoved(QStringView note, QStringView block)
{
    const qsizetype at = BlockAt(note, block);
    if (at < 0)
        return note.toString();
    const qsizetype end = at + block.size();
    // BlockAt found a break right after the block, so skipping its two characters stays within the
    // note: "a\nb\nc" without "b" becomes "a\nc".
    if (end < note.size()) // the line break after it goes with it
        return note.first(at).toString().append(note.sliced(end + kBreak.size()));
    if (at > 0) // the last line: the break before it goes
        return note.first(at - kBreak.size()).toString();
    return QString();
}

QString NoteWithBlockAdded(QStringView note, QStringView block)
{
    if (note.isEmpty())
        return block.toString();
    return note.toString().append(kBreak).append(block);
}
