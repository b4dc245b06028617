#include "data/EntryKey.h"

#include <algorithm>

namespace {

// printf's "%0*u": at least width digits, more when the value needs them.
void AppendPadded(QString &out, unsigned value, int width)
{
    char16_t digits[10];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < width; ++i)
        out += QLatin1Char('0');
    while (count > 0)
        out += QChar(digits[--count]);
}

} // namespace

QString EntryKey(unsigned kind, unsigned year, unsigned month, unsigned day)
{
    QString key;
    key.reserve(kEntryKeyLength);
    AppendPadded(key, kind, 2);
    AppendPadded(key, year, 4);
    AppendPadded(key, month, 2);
    AppendPadded(key, day, 2);
    return key;
}

QString InfoDateKey(unsigned year, unsigned month, unsigned day)
{
    QString key;
    key.reserve(10);
    AppendPadded(key, year, 4);
    key += QLatin1Char('/');
    AppendPadded(key, month, 2);
    key += QLatin1Char('/');
    AppendPadded(key, day, 2);
    return key;
}

bool LineHasKey(QStringView line, QStringView key)
{
    // The key holds no "=", so the first "=" of a matching line follows it directly.
    if (line.size() <= key.size() || line.at(key.size()) != QLatin1Char('='))
        return false;
    const QStringView head = line.first(key.size());
    if (head.contains(QLatin1Char('=')))
        return false;
    return head.compare(key, Qt::CaseInsensitive) == 0;
}

QStringView LineText(QStringView line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? QStringView() : line.sliced(equals + 1);
}

bool LooksLikeDataLine(QStringView line)
{
    return line.size() >= 11 && line.at(0) == QLatin1Char('0') && line.at(10) == QLatin1Char('=');
}

namespace {

bool IsLineBreak(char16_t ch)
{
    return ch == u'\r' || ch == u'\n' || ch == u'\u2028' || ch == u'\u2029';
}

} // namespace

QString ToStoredText(QStringView editorText)
{
    // A note may be megabytes long: the text between line breaks is copied
    // a run at a time.
    const qsizetype n = editorText.size();
    const char16_t *const units = editorText.utf16();
    QString stored(n + std::count_if(units, units + n, IsLineBreak), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(stored.data());
    char16_t *const begin = out;
    for (qsizetype i = 0; i < n;) {
        qsizetype run = i;
        while (run < n && !IsLineBreak(units[run]))
            ++run;
        out = std::copy(units + i, units + run, out);
        if (run == n)
            break;
        *out++ = u'\\';
        *out++ = u'n';
        i = run + (units[run] == u'\r' && run + 1 < n && units[run + 1] == u'\n' ? 2 : 1);
    }
    stored.truncate(out - begin);
    return stored;
}

QString ToStoredText(const QString &editorText)
{
    const auto *units = reinterpret_cast<const char16_t *>(editorText.utf16());
    if (std::none_of(units, units + editorText.size(), IsLineBreak))
        return editorText; // the very string, no copy
    return ToStoredText(QStringView(editorText));
}

QString FromStoredText(QStringView storedText, QStringView lineBreak)
{
    QString text = storedText.toString();
    text.replace(QLatin1String("\\n"), lineBreak.toString());
    return text;
}
