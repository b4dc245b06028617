#include "settings/UsrIniFile.h"

#include "data/TextFile.h"

namespace {

bool IsLineBreak(QChar ch)
{
    return ch == QLatin1Char('\r') || ch == QLatin1Char('\n');
}

// A text stored in one line of the file must not break it.
QString OneLine(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString result = text;
    for (QChar &ch : result)
        if (IsLineBreak(ch))
            ch = QLatin1Char(' ');
    return result;
}

// The key of a line is the text before its first "="; a line without "="
// has no key. A key that itself holds "=" therefore matches no line.
bool LineHasKey(const QString &line, QStringView key)
{
    const qsizetype n = key.size();
    return line.size() > n && line.at(n) == QLatin1Char('=')
        && QStringView(line).first(n).compare(key, Qt::CaseInsensitive) == 0;
}

qsizetype FindKeyLine(const QStringList &lines, const QString &key)
{
    if (key.contains(QLatin1Char('=')))
        return -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (LineHasKey(lines.at(i), key))
            return i;
    return -1;
}

int HexDigit(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> ParseIniInteger(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    if (i == n)
        return std::nullopt;

    // Accumulate in 64 bits and stop as soon as the value leaves the range,
    // so that a very long run of digits costs nothing extra.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull
                                    : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const int digit = hex ? HexDigit(text.at(i))
                              : (text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')
                                     ? text.at(i).unicode() - u'0'
                                     : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + std::uint64_t(digit);
        if (value > limit)
            return std::nullopt;
    }
    // Two's complement: hexadecimal fills all 32 bits, "-$1" is -1.
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    if (negative)
        bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

UsrIniFile::UsrIniFile(const QString &fileName)
    : m_fileName(fileName)
{
    Load();
}

void UsrIniFile::Load()
{
    Clear();
    const TextReadResult read = ReadTextFile(m_fileName);
    if (read.ok) {
        QStringList *current = nullptr;
        for (const QString &line : read.lines) {
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            if (line.size() >= 2 && line.startsWith(QLatin1Char('['))
                && line.endsWith(QLatin1Char(']'))) {
                current = &AddSection(line.mid(1, line.size() - 2));
                continue;
            }
            if (current)
                current->append(line);
        }
    }
    m_modified = false;
}

void UsrIniFile::Clear()
{
    m_sections.clear();
    m_firstSection.clear();
}

QStringList &UsrIniFile::AddSection(const QString &name)
{
    const qsizetype index = m_sections.size();
    m_sections.append(Section{name, {}});
    const QString folded = name.toCaseFolded();
    if (!m_firstSection.contains(folded))
        m_firstSection.insert(folded, index);
    return m_sections.last().lines;
}

qsizetype UsrIniFile::FindSection(const QString &name) const
{
    return m_firstSection.value(name.toCaseFolded(), -1);
}

QString UsrIniFile::ReadString(const QString &section, const QString &key,
                               const QString &defaultValue) const
{
    const qsizetype s = FindSection(OneLine(section));
    if (s < 0)
        return defaultValue;
    const QString lineKey = OneLine(key);
    const QStringList &lines = m_sections.at(s).lines;
    const qsizetype i = FindKeyLine(lines, lineKey);
    if (i < 0)
        return defaultValue;
    QStringView value = QStringView(lines.at(i)).sliced(lineKey.size() + 1);
    if (value.size() > 1 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"'))
        value = value.sliced(1, value.size() - 2);
    return value.isEmpty() ? defaultValue : value.toString();
}

std::int32_t UsrIniFile::ReadInteger(const QString &section, const QString &key,
                                     std::int32_t defaultValue) const
{
    return ParseIniInteger(ReadString(section, key, QString())).value_or(defaultValue);
}

TColor UsrIniFile::ReadColor(const QString &section, const QString &key,
                             TColor defaultValue) const
{
    return static_cast<TColor>(
        ReadInteger(section, key, static_cast<std::int32_t>(defaultValue)));
}

bool UsrIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void UsrIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString sectionName = OneLine(section);
    const QString lineKey = OneLine(key);
    qsizetype s = FindSection(sectionName);
    if (s < 0) {
        AddSection(sectionName);
        s = m_sections.size() - 1;
    }
    QStringList &lines = m_sections[s].lines;
    const QString line = lineKey + QLatin1Char('=') + OneLine(value);
    const qsizetype i = FindKeyLine(lines, lineKey);
    if (i < 0) {
        lines.append(line);
        m_modified = true;
    } else if (lines.at(i) != line) {
        lines[i] = line;
        m_modified = true;
    }
}

void UsrIniFile::WriteInteger(const QString &section, const QString &key, std::int32_t value)
{
    WriteString(section, key, QString::number(value));
}

void UsrIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool UsrIniFile::Save(bool force, QString *error)
{
    if (!m_modified && !force)
        return true;
    qsizetype count = 0;
    for (const Section &section : std::as_const(m_sections))
        count += section.lines.size() + 2;
    QStringList text;
    text.reserve(count);
    for (const Section &section : std::as_const(m_sections)) {
        text.append(QLatin1Char('[') + section.name + QLatin1Char(']'));
        text.append(section.lines);
        text.append(QString());
    }
    QString writeError;
    if (!WriteTextFile(m_fileName, text, TextEncoding::Utf8Bom, &writeError)) {
        if (error)
            *error = writeError;
        return false;
    }
    m_modified = false;
    return true;
}
