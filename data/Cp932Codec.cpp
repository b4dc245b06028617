#include "data/Cp932Codec.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr char16_t kNone = 0xFFFF;   // CP932 reads nothing as U+FFFF
constexpr quint16 kNoBytes = 0xFFFF; // "FF FF" is no CP932 pair

// What the converter reads from each probe, each followed by a line feed,
// which no CP932 sequence holds: one character, or kNone. ok: the
// converter gave one piece per probe.
std::vector<char16_t> DecodeProbes(const std::vector<QByteArray> &probes, bool &ok)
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

// The tables are made from the converter as they are first needed: the
// single bytes at once, the pairs of a lead byte when a text first holds
// one (a Japanese text uses a few dozen of the 128), the bytes of every
// character when a text is first written.
struct Tables {
    bool ready = false;
    // 0x20..0x7E read as themselves: runs of them are copied as they are.
    bool printableAscii = false;
    std::array<char16_t, 256> single{};
    // [lead - 0x80][trail]; kNone until the lead's pairs are made.
    std::vector<char16_t> pairs = std::vector<char16_t>(0x80 * 256, kNone);
    std::array<std::once_flag, 0x80> leadMade;
    // Set once a lead's pairs are made: a lookup then needs no once_flag.
    std::array<std::atomic<bool>, 0x80> leadReady{};
    std::atomic<bool> leadFailed = false;
    // A byte below 0x100, or lead << 8 | trail.
    std::vector<quint16> bytesOf;
    std::once_flag bytesMade;
    bool bytesReady = false;

    Tables()
    {
        single.fill(kNone);
        // One byte read alone, by a converter of its own: the converter
        // reads a byte it cannot read as U+001A, which is also what it
        // reads 0x7F as, and only its error flag tells them apart.
        const auto readAlone = [](char byte) {
            QStringDecoder decoder("CP932", QStringConverter::Flag::Stateless);
            const QString read = decoder.decode(QByteArrayView(&byte, 1));
            return !decoder.hasError() && read.size() == 1
                       && read.at(0) != QChar::ReplacementCharacter && !read.at(0).isSurrogate()
                   ? read.at(0).unicode()
                   : kNone;
        };
        // All bytes at once, each followed by a line feed; only what comes
        // out as U+001A, or a batch that does not split as expected, is
        // asked again alone.
        QByteArray joined;
        for (int b = 0; b < 256; ++b) {
            if (b == '\n')
                continue;
            joined += char(b);
            joined += '\n';
        }
        const QString decoded
            = QStringDecoder("CP932", QStringConverter::Flag::Stateless).decode(joined);
        const QList<QStringView> pieces = QStringView(decoded).split(u'\n');
        const bool split = pieces.size() == 256;
        for (int b = 0, piece = 0; b < 256; ++b) {
            if (b == '\n') {
                single[b] = readAlone(char(b));
                continue;
            }
            const QStringView read = split ? pieces[piece++] : QStringView();
            if (split && read.size() == 1 && read.at(0) != QChar(0x1A)
                && read.at(0) != QChar::ReplacementCharacter && !read.at(0).isSurrogate())
                single[static_cast<size_t>(b)] = read.at(0).unicode();
            else
                single[static_cast<size_t>(b)] = readAlone(char(b));
        }
        printableAscii = true;
        for (int b = 0x20; b < 0x7F; ++b)
            printableAscii = printableAscii && single[static_cast<size_t>(b)] == char16_t(b);
        ready = single['\n'] == u'\n' && single['\r'] == u'\r';
    }

    // Every byte the converter does not read alone may lead a pair.
    void MakeLead(unsigned char lead)
    {
        if (lead < 0x80 || single[lead] != kNone)
            return;
        std::vector<QByteArray> probes;
        for (int trail = 0; trail < 0x100; ++trail) {
            if (trail == '\n')
                continue;
            const char pair[2] = {char(lead), char(trail)};
            probes.push_back(QByteArray(pair, 2));
        }
        bool ok = false;
        const std::vector<char16_t> read = DecodeProbes(probes, ok);
        if (!ok) {
            // Its pairs stay unknown: texts holding them go to the converter.
            leadFailed = true;
            return;
        }
        for (size_t i = 0; i < probes.size(); ++i)
            pairs[static_cast<size_t>(lead - 0x80) * 256
                  + static_cast<unsigned char>(probes[i][1])] = read[i];
    }

    char16_t Pair(unsigned char lead, unsigned char trail)
    {
        if (lead < 0x80)
            return kNone;
        if (!leadReady[lead - 0x80].load(std::memory_order_acquire)) {
            std::call_once(leadMade[lead - 0x80], [this, lead] { MakeLead(lead); });
            leadReady[lead - 0x80].store(true, std::memory_order_release);
        }
        return pairs[static_cast<size_t>(lead - 0x80) * 256 + trail];
    }

    // The bytes the converter writes for each character something reads
    // as; kept where they read back as that character. Nothing else can go
    // to CP932 and back.
    void MakeBytes()
    {
        std::vector<char16_t> candidates;
        for (char16_t ch : single)
            if (ch != kNone)
                candidates.push_back(ch);
        for (int lead = 0x80; lead < 0x100; ++lead)
            Pair(static_cast<unsigned char>(lead), 0);
        if (leadFailed)
            return;
        for (char16_t ch : pairs)
            if (ch != kNone)
                candidates.push_back(ch);

        std::vector<quint16> table(0x10000, kNoBytes);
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
                    back = pairs[static_cast<size_t>(lead - 0x80) * 256 + trail];
                }
            }
            if (back == ch)
                table[ch] = code;
        }
        if (at + 1 != written.size())
            return;
        table[u'\n'] = '\n';
        bytesOf = std::move(table);
        bytesReady = true;
    }

    bool BytesReady()
    {
        std::call_once(bytesMade, [this] { MakeBytes(); });
        return bytesReady;
    }
};

Tables &Cp932Tables()
{
    static Tables tables;
    return tables;
}

} // namespace

bool Cp932TablesReady()
{
    return Cp932Tables().ready;
}

bool Cp932EncodeTablesReady()
{
    Tables &t = Cp932Tables();
    return t.ready && t.BytesReady();
}

namespace {

// True when the eight bytes are all printable ASCII (0x20..0x7E).
inline bool PrintableAscii8(const unsigned char *p)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    quint64 word;
    std::memcpy(&word, p, 8);
    const quint64 below20 = (word - 0x20 * kOnes) & ~word & kHigh;
    const quint64 del = word ^ (0x7F * kOnes);
    const quint64 isDel = (del - kOnes) & ~del & kHigh;
    return ((word & kHigh) | below20 | isDel) == 0;
}

} // namespace

qsizetype DecodeCp932Into(QByteArrayView bytes, char16_t *to)
{
    Tables &t = Cp932Tables();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    const char16_t *const single = t.single.data();
    const bool printableAscii = t.printableAscii;
    char16_t *const start = to;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char byte = p[i];
        if (byte < 0x80) {
            if (printableAscii) {
                // Keys, dates and Latin text: eight printable bytes at a time.
                if (i + 8 <= n && PrintableAscii8(p + i)) {
                    for (int k = 0; k < 8; ++k)
                        to[k] = p[i + k];
                    to += 8;
                    i += 8;
                    continue;
                }
                if (byte >= 0x20 && byte < 0x7F) {
                    *to++ = byte;
                    ++i;
                    continue;
                }
            }
            const char16_t ch = single[byte];
            if (ch == kNone)
                return -1;
            *to++ = ch;
            ++i;
            continue;
        }
        const char16_t ch = single[byte];
        if (ch != kNone) {
            *to++ = ch; // half-width katakana
            ++i;
            continue;
        }
        if (i + 1 >= n)
            return -1;
        const char16_t pair = t.Pair(byte, p[i + 1]);
        if (pair == kNone)
            return -1;
        *to++ = pair;
        i += 2;
    }
    return to - start;
}

bool DecodeCp932Known(QByteArrayView bytes, QString &out)
{
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    const qsizetype count = DecodeCp932Into(bytes, reinterpret_cast<char16_t *>(out.data()) + start);
    out.truncate(count < 0 ? start : start + count);
    return count >= 0;
}

char *EncodeCp932Into(QStringView text, char *to)
{
    Tables &t = Cp932Tables();
    if (!t.BytesReady())
        return nullptr;
    const quint16 *bytesOf = t.bytesOf.data();
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool printableAscii = t.printableAscii;
    while (i < n) {
        // Keys, dates and Latin text: four printable ASCII characters at a time.
        if (printableAscii && p[i] < 0x80) {
            constexpr quint64 kOnes = 0x0001000100010001ULL;
            constexpr quint64 kHigh = 0xFF80FF80FF80FF80ULL;
            while (i + 4 <= n) {
                quint64 units;
                std::memcpy(&units, p + i, 8);
                // Each unit below 0x80, at least 0x20, and not 0x7F.
                const quint64 below20 = (units - 0x20 * kOnes) & ~units & (0x8000 * kOnes);
                const quint64 del = units ^ (0x7F * kOnes);
                const quint64 isDel = (del - kOnes) & ~del & (0x8000 * kOnes);
                if ((units & kHigh) | below20 | isDel)
                    break;
                for (int k = 0; k < 4; ++k)
                    to[k] = static_cast<char>(p[i + k]);
                to += 4;
                i += 4;
            }
            if (i >= n)
                break;
        }
        const quint16 code = bytesOf[p[i]];
        if (code < 0x100) {
            *to++ = static_cast<char>(code);
        } else if (code != kNoBytes) {
            *to++ = static_cast<char>(code >> 8);
            *to++ = static_cast<char>(code & 0xFF);
        } else {
            return nullptr;
        }
        ++i;
    }
    return to;
}
