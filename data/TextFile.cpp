#include "data/TextFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF) holding at least one non-ASCII character.
bool IsNonAsciiUtf8(QByteArrayView bytes)
{
    bool nonAscii = false;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (i + length > n)
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        nonAscii = true;
        i += length;
    }
    return nonAscii;
}

QString DecodeWhole(const QByteArray &bytes)
{
    auto startsWith = [&](std::initializer_list<unsigned char> bom) {
        if (bytes.size() < qsizetype(bom.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char b : bom)
            if (static_cast<unsigned char>(bytes.at(i++)) != b)
                return false;
        return true;
    };
    if (startsWith({0xEF, 0xBB, 0xBF})) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Default);
        return decoder.decode(QByteArrayView(bytes).sliced(3));
    }
    if (startsWith({0xFF, 0xFE})) {
        QStringDecoder decoder(QStringConverter::Utf16LE, QStringConverter::Flag::Default);
        QString text = decoder.decode(QByteArrayView(bytes).sliced(2));
        if (bytes.size() % 2 != 0)
            text += QChar(QChar::ReplacementCharacter); // odd last byte
        return text;
    }
    if (startsWith({0xFE, 0xFF})) {
        QStringDecoder decoder(QStringConverter::Utf16BE, QStringConverter::Flag::Default);
        QString text = decoder.decode(QByteArrayView(bytes).sliced(2));
        if (bytes.size() % 2 != 0)
            text += QChar(QChar::ReplacementCharacter);
        return text;
    }
    // Without a mark the file is CP932, unless it is well-formed UTF-8 with
    // some non-ASCII text: a Linux editor saves UTF-8 without a mark, and
    // reading that as CP932 would garble it for good at the next save.
    // Japanese CP932 text is practically never well-formed UTF-8.
    if (IsNonAsciiUtf8(bytes)) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        return decoder.decode(bytes);
    }
    QStringDecoder decoder("CP932");
    return decoder.decode(bytes);
}

} // namespace

QStringList DecodeTextLines(const QByteArray &bytes)
{
    const QString text = DecodeWhole(bytes);
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (ch == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QByteArray EncodeTextLines(const QStringList &lines, TextEncoding encoding)
{
    qsizetype length = 0;
    for (const QString &line : lines)
        length += line.size() + 2;
    QString text;
    text.reserve(length);
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    if (encoding == TextEncoding::Cp932) {
        QStringEncoder encoder("CP932");
        QByteArray bytes = encoder.encode(text);
        if (!encoder.hasError())
            return bytes;
    }
    return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
}

TextReadResult ReadTextFile(const QString &path)
{
    TextReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    result.lines = DecodeTextLines(bytes);
    return result;
}

bool WriteTextFile(const QString &path, const QStringList &lines, TextEncoding encoding,
                   QString *error)
{
    QSaveFile file(path);
    const QByteArray bytes = EncodeTextLines(lines, encoding);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
