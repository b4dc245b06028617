#include "data/Cp932Codec.h"

#include <array>
#include <vector>

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr char16_t kNone = 0xFFFF;   // CP932 reads nothing as U+FFFF
constexpr quint16 kNoBytes = 0xFFFF; // "FF FF" is no CP932 pair

struct Tables {
    bool ready = false;
    std::array<char16_t, 256> single{};
    // [lead - 0x80][trail]
    std::vector<char16_t> pairs = std::vector<char16_t>(0x80 * 256, kNone);
    // A byte below 0x100, or lead << 8 | trail.
    std::vector<quint16> bytesOf = std::vector<quint16>(0x10000, kNoBytes);

    char16_t Pair(unsigned char lead, unsigned char trail) const
    {
        return lead < 0x80 ? kNone : pairs[static_cast<size_t>(lead - 0x80) * 256 + trail];
    }

    // What the converter reads from each pair, each followed by a line feed,
    // which no CP932 sequence holds: one character, or kNone.
    static std::vector<char16_t> Decode(const std::vector<QByteArray> &probes, bool &ok)
    {
        QByteArray joined;
        for (const QByteArray &probe : probes) {
            joined += probe;
            joined += '\n';
        }
        const QString decoded = QStringDecoder("CP932", QStringConverter::Flag::Stateless).decode(joined);
        const QList<QStringView> pieces = QStringView(decoded).split(u'\n');
        std::vector<char16_t> result(probes.size(), kNone);
        ok = pieces.size() == qsizetype(probes.size()) + 1;
        if (!ok)
            return result;
        for (size_t i = 0; i < probes.size(); ++i) {
            const QStringView piece = pieces[qsizetype(i)];
            // U+001A is what the converter reads a sequence it cannot read
            // as; no pair stands for a control character.
            if (piece.size() == 1 && piece.at(0) != QChar::ReplacementCharacter
                && piece.at(0).unicode() >= 0x80 && !piece.at(0).isSurrogate())
                result[i] = piece.at(0).unicode();
        }
        return result;
    }

    Tables()
    {
        single.fill(kNone);
        bool ok = false;
        // The converter reads a byte it cannot read as U+001A, which is also
        // what it reads 0x7F as: single bytes are asked one by one.
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            QStringDecoder decoder("CP932", QStringConverter::Flag::Stateless);
            const QString read = decoder.decode(QByteArrayView(&byte, 1));
            if (!decoder.hasError() && read.size() == 1 && read.at(0) != QChar::ReplacementCharacter
                && !read.at(0).isSurrogate())
                single[static_cast<size_t>(b)] = read.at(0).unicode();
        }
        if (single['\n'] != u'\n')
            return;

        // Every byte the converter does not read alone may lead a pair.
        std::vector<QByteArray> probes;
        for (int lead = 0x80; lead < 0x100; ++lead) {
            if (single[static_cast<size_t>(lead)] != kNone)
                continue;
            for (int trail = 0; trail < 0x100; ++trail) {
                if (trail == '\n')
                    continue;
                const char pair[2] = {char(lead), char(trail)};
                probes.push_back(QByteArray(pair, 2));
            }
        }
        const std::vector<char16_t> read = Decode(probes, ok);
        if (!ok)
            return;
        std::vector<char16_t> candidates;
        for (char16_t ch : single)
            if (ch != kNone)
                candidates.push_back(ch);
        for (size_t i = 0; i < probes.size(); ++i) {
            if (read[i] == kNone)
                continue;
            const auto lead = static_cast<unsigned char>(probes[i][0]);
            const auto trail = static_cast<unsigned char>(probes[i][1]);
            pairs[static_cast<size_t>(lead - 0x80) * 256 + trail] = read[i];
            candidates.push_back(read[i]);
        }

        // The bytes the converter writes for each character something reads
        // as; kept where they read back as that character. Nothing else can
        // go to CP932 and back.
        QString text;
        for (char16_t ch : candidates) {
            if (ch == u'\n')
                continue;
            text += QChar(ch);
            text += u'\n';
        }
        QStringEncoder encoder("CP932");
        const QByteArray encoded = encoder.encode(text);
        const QList<QByteArray> written = encoded.split('\n');
        qsizetype at = 0;
        for (char16_t ch : candidates) {
            if (ch == u'\n')
                continue;
            if (at >= written.size())
                return;
            const QByteArray &bytes = written[at++];
            quint16 code = kNoBytes;
            char16_t back = kNone;
            if (bytes.size() == 1) {
                code = static_cast<unsigned char>(bytes[0]);
                back = single[code];
            } else if (bytes.size() == 2) {
                const auto lead = static_cast<unsigned char>(bytes[0]);
                const auto trail = static_cast<unsigned char>(bytes[1]);
                if (single[lead] == kNone) {
                    code = static_cast<quint16>(lead << 8 | trail);
                    back = Pair(lead, trail);
                }
            }
            if (back == ch)
                bytesOf[ch] = code;
        }
        if (at + 1 != written.size())
            return;
        bytesOf[u'\n'] = '\n';
        ready = true;
    }
};

const Tables &Cp932Tables()
{
    static const Tables tables;
    return tables;
}

} // namespace

bool Cp932TablesReady()
{
    return Cp932Tables().ready;
}

bool DecodeCp932Known(QByteArrayView bytes, QString &out)
{
    const Tables &t = Cp932Tables();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    // Counted first, so that a line's string is made at its size (a data
    // file of decades holds a million of them).
    qsizetype count = 0;
    for (qsizetype i = 0; i < n; ++i, ++count) {
        if (t.single[p[i]] != kNone)
            continue;
        if (i + 1 >= n || t.Pair(p[i], p[i + 1]) == kNone)
            return false;
        ++i;
    }
    const qsizetype start = out.size();
    out.resize(start + count);
    char16_t *to = reinterpret_cast<char16_t *>(out.data()) + start;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = t.single[p[i]];
        if (ch != kNone) {
            *to++ = ch;
        } else {
            *to++ = t.Pair(p[i], p[i + 1]);
            ++i;
        }
    }
    return true;
}

char *EncodeCp932Into(QStringView text, char *to)
{
    const std::vector<quint16> &bytesOf = Cp932Tables().bytesOf;
    for (const QChar ch : text) {
        const quint16 code = bytesOf[ch.unicode()];
        if (code < 0x100) {
            *to++ = static_cast<char>(code);
        } else if (code != kNoBytes) {
            *to++ = static_cast<char>(code >> 8);
            *to++ = static_cast<char>(code & 0xFF);
        } else {
            return nullptr;
        }
    }
    return to;
}
