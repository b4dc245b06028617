// Saving and loading a data file of decades in one pass: the CP932 tables
// read and write exactly what the system converter does, the content hash
// notices every change, and a save that compares only the lines changed
// since the last sorted save gives what a whole sort gives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <vector>
#include <set>

#include <QCollator>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "data/ContentHash.h"
#include "data/Cp932Codec.h"
#include "data/EncodingGuess.h"
#include "data/EntryKey.h"
#include "data/ScheduleData.h"
#include "data/TextFile.h"
#include "data_fake_sink.h"

using namespace Qt::StringLiterals;

namespace {

// The file text as the converter alone makes it: the whole text encoded,
// kept as CP932 only when nothing was lost, it reads back the same and
// cannot be taken for UTF-8.
QByteArray ConverterEncode(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    QStringEncoder encoder("CP932");
    const QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError() && GuessUnmarkedEncoding(bytes) == UnmarkedEncoding::Cp932
        && QStringDecoder("CP932", QStringConverter::Flag::Stateless).decode(bytes) == text)
        return bytes;
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// The lines as the converter alone reads an unmarked file, and whether
// something could not be read.
std::pair<QStringList, bool> ConverterDecode(const QByteArray &bytes)
{
    QString text;
    bool lossy = false;
    if (GuessUnmarkedEncoding(bytes) == UnmarkedEncoding::Utf8) {
        text = QString::fromUtf8(bytes);
    } else {
        QStringDecoder decoder("CP932", QStringConverter::Flag::Stateless);
        text = decoder.decode(bytes);
        lossy = decoder.hasError() || text.contains(QChar::ReplacementCharacter);
    }
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return {lines, lossy};
}

TEST(Cp932Tables, WriteEveryCharacterAsTheConverterDoes)
{
    const QString key = u"0020240305="_s;
    for (int unit = 0; unit < 0x10000; ++unit) {
        if (unit == '\r' || unit == '\n')
            continue;
        const QStringList lines{key + QChar(char16_t(unit)) + u"x"_s};
        ASSERT_EQ(EncodeTextLines(lines, TextEncoding::Cp932), ConverterEncode(lines))
            << "U+" << QString::number(unit, 16).toStdString();
    }
    // Texts whose fate is decided by more than one character.
    const QStringList texts[] = {
        {key + u"ﾃｽ"_s},                        // CP932 bytes that are well-formed UTF-8
        {key + u"ﾃｽ"_s, key + u"会議と通院"_s}, // the same beside kanji
        {key + u"😀 絵文字"_s},                  // a pair of surrogates
        {key + u"№\uF86F"_s},                   // written as another's bytes
        {u""_s, key, u"0"_s},
        {},
    };
    for (const QStringList &lines : texts)
        EXPECT_EQ(EncodeTextLines(lines, TextEncoding::Cp932), ConverterEncode(lines))
            << lines.join(u'|').toStdString();
}

TEST(Utf8Writer, WritesWhatTheWholeTextWouldGive)
{
    // Every kind of UTF-16 unit, lone surrogates at every place among them.
    const char16_t units[] = {u'a', 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0xD83D, 0xDE00, 0xDBFF,
                              0xDFFF, 0x3042, u'\\'};
    std::mt19937 random(1216);
    for (int round = 0; round < 2000; ++round) {
        QStringList lines;
        for (int line = 0; line < 3; ++line) {
            QString text;
            for (int i = random() % 6; i > 0; --i)
                text += QChar(units[random() % std::size(units)]);
            lines.append(text);
        }
        const QByteArray expected
            = QByteArray("\xEF\xBB\xBF") + (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
        ASSERT_EQ(EncodeTextLines(lines, TextEncoding::Utf8Bom), expected)
            << lines.join(u'|').toStdString();
    }
}

// The tables read a text themselves, without falling back on the converter
// (which would read it right as well, only slowly): runs of ASCII of every
// length between Japanese, half-width katakana and a tab.
TEST(Cp932Tables, ReadMixedTextsThemselves)
{
    ASSERT_TRUE(Cp932TablesReady());
    std::mt19937 random(932);
    const QString japanese = u"会議資料を準備する通院誕生日のお祝いゴミ出し（燃える）"_s;
    const QString katakana = u"ｱｲｳｴｵﾃｽﾄ"_s;
    std::vector<char16_t> decoded;
    for (int round = 0; round < 3000; ++round) {
        QString text;
        for (int piece = static_cast<int>(random() % 8); piece > 0; --piece) {
            switch (random() % 4) {
            case 0:
                for (int i = static_cast<int>(random() % 20); i > 0; --i)
                    text += QChar(char16_t(0x20 + random() % 0x5F));
                break;
            case 1:
                text += japanese.sliced(random() % japanese.size()).first(1);
                break;
            case 2:
                text += katakana.at(random() % katakana.size());
                break;
            default:
                text += u'\t';
            }
        }
        QStringEncoder encoder("CP932");
        const QByteArray bytes = encoder.encode(text);
        ASSERT_FALSE(encoder.hasError());
        decoded.resize(size_t(bytes.size()) + 1);
        const qsizetype count = DecodeCp932Into(bytes, decoded.data());
        ASSERT_EQ(count, text.size()) << text.toStdString();
        ASSERT_EQ(QStringView(decoded.data(), count), text) << text.toStdString();
    }
}

TEST(Cp932Tables, ReadEveryByteAndPairAsTheConverterDoes)
{
    const QByteArray key = "0020240305=";
    for (int first = 0; first < 0x100; ++first) {
        for (int second = -1; second < 0x100; ++second) {
            QByteArray bytes = key + char(first);
            if (second >= 0)
                bytes += char(second);
            bytes += "\r\n" + key + "end\r\n";
            bool lossy = false;
            const QStringList lines = DecodeTextLines(bytes, &lossy);
            const auto [expected, expectedLossy] = ConverterDecode(bytes);
            ASSERT_EQ(lines, expected) << std::hex << first << " " << second;
            ASSERT_EQ(lossy, expectedLossy) << std::hex << first << " " << second;
        }
    }
    // Line ends of every kind, a lead byte cut off by the end of the file.
    for (const QByteArray &bytes :
         {QByteArray("0020240305=\x89\xEF\r\n\r\n\n\r0020240306=\x82\xA0"),
          QByteArray("0020240305=a\r\n0020240306=\x82")}) {
        bool lossy = false;
        const QStringList lines = DecodeTextLines(bytes, &lossy);
        const auto [expected, expectedLossy] = ConverterDecode(bytes);
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(lossy, expectedLossy);
    }
}

TEST(ContentHash, NoticesEveryChangeWhateverPiecesTheBytesComeIn)
{
    std::mt19937 random(1215);
    QByteArray bytes(1000, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random());
    const quint64 whole = ContentHash(bytes);
    for (qsizetype split = 0; split <= bytes.size(); split += 37) {
        ContentHasher hasher;
        hasher.Add(QByteArrayView(bytes).first(split));
        hasher.Add(QByteArrayView(bytes).sliced(split, std::min<qsizetype>(5, bytes.size() - split)));
        hasher.Add(QByteArrayView(bytes).sliced(std::min<qsizetype>(split + 5, bytes.size())));
        EXPECT_EQ(hasher.Result(), whole) << split;
    }
    std::set<quint64> seen{whole};
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QByteArray changed = bytes;
        changed[i] = char(changed[i] ^ (1 << (i % 8)));
        EXPECT_TRUE(seen.insert(ContentHash(changed)).second) << "one bit changed at " << i;
    }
    for (qsizetype length = 0; length < 80; ++length)
        EXPECT_TRUE(seen.insert(ContentHash(QByteArrayView(bytes).first(length))).second) << length;
}

class OrderedSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
        path = dir.filePath(u"KV_DATA.TXT"_s);
        // Few keys, many lines each: most neighbours need the collation.
        std::mt19937 random(20261215);
        for (int i = 0; i < 3000; ++i)
            notes.append(EntryKey(random() % 3, 2020 + random() % 2, 1 + random() % 2,
                                  1 + random() % 3)
                         + u"="_s + QChar(char16_t(u'a' + random() % 26))
                         + QChar(char16_t(u'ア' + random() % 40)) + QString::number(i % 7));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // What the save makes of lines without knowing any earlier order.
    QStringList SavedWithoutHint(const QStringList &lines)
    {
        ScheduleData fresh;
        fresh.DataList = lines;
        fresh.DataModified = true;
        EXPECT_TRUE(SaveDataAtShutdown(fresh, dir.filePath(u"fresh.txt"_s), {}, sink));
        return fresh.DataList;
    }

    static bool MarksKept()
    {
        QTemporaryDir probe;
        const QByteArray name = QFile::encodeName(probe.filePath(u"probe"_s));
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0600);
        const bool kept = fd >= 0 && ::fsetxattr(fd, "user.kalvoran.probe", "1", 1, 0) == 0;
        if (fd >= 0)
            ::close(fd);
        return kept;
    }

    QTemporaryDir dir;
    QString path;
    QStringList notes;
    RecordingSink sink;
};

TEST_F(OrderedSaveTest, ChangedLinesEndWhereAWholeSortPutsThem)
{
    const QString key = notes.at(1500).left(11);
    const struct Row {
        const char *what;
        std::function<void(QStringList &)> edit;
    } rows[] = {
        {"nothing changed", [](QStringList &) {}},
        {"a note typed on a new day", [](QStringList &l) { l.append(u"0120301231=新しい"_s); }},
        {"notes of an existing key, every place among its lines",
         [&](QStringList &l) {
             l.append(key + u"0"_s);
             l.append(key + u"んんん"_s);
             l.append(l.at(1500).toUpper());
             l.append(l.at(1500));
         }},
        {"a line typed over in place, now after its neighbours",
         [](QStringList &l) { l[1000] = l.at(1000).left(11) + u"ン"_s; }},
        {"a line typed over, still in its place", [](QStringList &l) { l[1000] = l.at(1000) + u"!"_s; }},
        {"equal but for letter case, in place", [](QStringList &l) { l[700] = l.at(700).toUpper(); }},
        {"lines removed, a long run among them",
         [](QStringList &l) {
             l.remove(2000, 300);
             l.removeAt(10);
         }},
        {"removed, typed over and added together",
         [&](QStringList &l) {
             l.remove(100, 80);
             l[50] = l.at(50).left(11) + u"a"_s;
             l[51] = l.at(51).left(11) + u"zz"_s;
             l.append(u"0000000000=first"_s);
             l.append(key + u"b"_s);
         }},
        {"a line that is no data line", [](QStringList &l) { l.append(u"0abc"_s); }},
        {"most lines changed",
         [](QStringList &l) {
             for (qsizetype i = 0; i < l.size(); i += 2)
                 l[i] = l.at(i).left(11) + u"x"_s + QString::number(i);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ScheduleData data;
        data.DataList = notes;
        data.DataModified = true;
        ASSERT_TRUE(SaveDataAtShutdown(data, path, {}, sink));
        ASSERT_FALSE(data.InOrderAs.isEmpty());
        row.edit(data.DataList);
        const QStringList expected = SavedWithoutHint(data.DataList);
        data.DataModified = true;
        ASSERT_TRUE(SaveDataAtShutdown(data, path, {}, sink));
        EXPECT_EQ(data.DataList, expected);
        EXPECT_EQ(DecodeTextLines(ReadBytes(path)), expected);
        // And once more after the autosave, which sorts a copy.
        ScheduleData again;
        ASSERT_TRUE(LoadDataFile(again, path, sink));
        row.edit(again.DataList);
        again.DataModified = true;
        ASSERT_TRUE(AutoSaveData(again, path, {}, sink));
        EXPECT_EQ(DecodeTextLines(ReadBytes(path)), SavedWithoutHint(again.DataList));
    }
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(OrderedSaveTest, AFileIsKnownInOrderOnlyWhileItHoldsWhatWasSavedInOrder)
{
    if (!MarksKept())
        GTEST_SKIP() << "the file system keeps no extended attributes";
    ScheduleData data;
    data.DataList = notes;
    data.DataModified = true;
    ASSERT_TRUE(SaveDataAtShutdown(data, path, {}, sink));
    const QStringList sorted = data.DataList;

    ScheduleData loaded;
    ASSERT_TRUE(LoadDataFile(loaded, path, sink));
    EXPECT_EQ(loaded.InOrderAs, CollationName());
    EXPECT_EQ(loaded.InOrder, sorted);

    // Another program writes the same file in place, out of order: the mark
    // stays with the file but no longer fits its content.
    QStringList shuffled = sorted;
    std::reverse(shuffled.begin(), shuffled.end());
    const QByteArray bytes = EncodeTextLines(shuffled, TextEncoding::Cp932);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    ScheduleData other;
    ASSERT_TRUE(LoadDataFile(other, path, sink));
    EXPECT_TRUE(other.InOrderAs.isEmpty());
    SetDayText(other.DataList, 0, 2020, 1, 1, u"typed"_s);
    other.DataModified = true;
    ASSERT_TRUE(SaveDataAtShutdown(other, path, {}, sink));
    EXPECT_EQ(DecodeTextLines(ReadBytes(path)), SavedWithoutHint(other.DataList));

    // Sorted by another collation: not known to be in order here.
    QLocale::setDefault(QLocale::c());
    ScheduleData inC;
    ASSERT_TRUE(LoadDataFile(inC, path, sink));
    EXPECT_TRUE(inC.InOrderAs.isEmpty());
    EXPECT_TRUE(sink.messages.empty());
}

// The note on a file counts only where the lines confirm it: a note copied
// with its right hash onto a file out of order must not let the saves skip
// the sort, nor make a file the next start refuses.
TEST_F(OrderedSaveTest, ANoteTheLinesDoNotConfirmIsNotBelieved)
{
    if (!MarksKept())
        GTEST_SKIP() << "the file system keeps no extended attributes";
    struct Row {
        const char *what;
        QStringList lines;
        bool confirmed;
    };
    const Row rows[] = {
        {"keys in order", {u"0020230101=b"_s, u"0020240305=a"_s, u"0020240305=b"_s}, true},
        {"keys out of order", {u"0020240305=a"_s, u"0020230101=b"_s}, false},
        {"one key, texts out of order", {u"0020240305=b"_s, u"0020240305=a"_s}, false},
        {"a stray line among them", {u"0020240305=a"_s, u"0abc"_s, u"0020240306=b"_s}, false},
        {"a line with no well-formed key", {u"0020240305=a"_s, u"0x20240306=b"_s}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray bytes = EncodeTextLines(row.lines, TextEncoding::Cp932);
        ASSERT_TRUE(WriteFileAtomically(path, bytes, nullptr,
                                        OrderMark(CollationName(), ContentHash(bytes))));
        ScheduleData loaded;
        ASSERT_TRUE(LoadDataFile(loaded, path, sink));
        EXPECT_EQ(loaded.InOrderAs.isEmpty(), !row.confirmed);

        // The first note goes; what the save writes is what a whole sort
        // gives, and the next start takes it.
        loaded.DataList.removeFirst();
        const QStringList expected = SavedWithoutHint(loaded.DataList);
        loaded.DataModified = true;
        ASSERT_TRUE(SaveDataAtShutdown(loaded, path, {}, sink));
        EXPECT_EQ(DecodeTextLines(ReadBytes(path)), expected);
        ScheduleData next;
        EXPECT_TRUE(LoadDataFile(next, path, sink));
    }
    EXPECT_TRUE(sink.messages.empty());
}

} // namespace
