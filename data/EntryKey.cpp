#include "data/EntryKey.h"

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

QString ToStoredText(QStringView editorText)
{
    QString stored;
    stored.reserve(editorText.size());
    const qsizetype n = editorText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = editorText.at(i).unicode();
        if (ch == u'\r' || ch == u'\n' || ch == u'\u2028' || ch == u'\u2029') {
            stored += QLatin1String("\\n");
            if (ch == u'\r' && i + 1 < n && editorText.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            stored += QChar(ch);
        }
    }
    return stored;
}

QString FromStoredText(QStringView storedText, QStringView lineBreak)
{
    QString text = storedText.toString();
    text.replace(QLatin1String("\\n"), lineBreak.toString());
    return text;
}
