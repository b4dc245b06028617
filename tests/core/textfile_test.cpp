#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "data/TextFile.h"

namespace {

QByteArray Cp932(const QString &text)
{
    QStringEncoder encoder("CP932");
    return encoder.encode(text);
}

TEST(TextFile, EncodingsAndLineEnds)
{
    const QString japanese = QStringLiteral("歯医者～①髙");
    struct Row {
        const char *what;
        QByteArray bytes;
        QStringList lines;
    };
    const Row rows[] = {
        {"CP932, CR LF", Cp932(japanese + QStringLiteral("\r\nb\r\n")), {japanese, QStringLiteral("b")}},
        {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + japanese.toUtf8() + "\n", {japanese}},
        {"UTF-8 without BOM, as Linux editors save it", japanese.toUtf8() + "\r\nx", {japanese, QStringLiteral("x")}},
        {"UTF-16 LE", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(u"a\rb"), 6), {QStringLiteral("a"), QStringLiteral("b")}},
        {"UTF-16 BE", QByteArray("\xFE\xFF\x00" "a\x00\n\x00" "b", 8), {QStringLiteral("a"), QStringLiteral("b")}},
        {"lone CR and LF, empty lines kept", QByteArray("a\r\rb\n\nc"), {QStringLiteral("a"), QString(), QStringLiteral("b"), QString(), QStringLiteral("c")}},
        {"ASCII only", QByteArray("0020240305=abc\r\n"), {QStringLiteral("0020240305=abc")}},
        {"empty", QByteArray(), {}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(DecodeTextLines(r.bytes), r.lines) << r.what;
}

TEST(TextFile, Cp932BytesThatLookLikeUtf8InPartAreStillCp932)
{
    // Half-width katakana and kanji in CP932 are not well-formed UTF-8.
    const QString text = QStringLiteral("ｱｲｳ 予定 ﾃｽﾄ");
    EXPECT_EQ(DecodeTextLines(Cp932(text)), QStringList{text});
}

TEST(TextFile, WritesCrLfAndKeepsWhatCp932CannotHold)
{
    const QStringList plain = {QStringLiteral("予定"), QStringLiteral("a")};
    EXPECT_EQ(EncodeTextLines(plain, TextEncoding::Cp932), Cp932(QStringLiteral("予定\r\na\r\n")));
    EXPECT_EQ(EncodeTextLines(plain, TextEncoding::Utf8Bom),
              QByteArray("\xEF\xBB\xBF") + QStringLiteral("予定\r\na\r\n").toUtf8());

    // 🍣, 𠮷 and the wave dash U+301C have no CP932 bytes: the file goes UTF-8.
    for (const QString &text : {QStringLiteral("🍣"), QStringLiteral("𠮷野家"), QStringLiteral("10時〜")}) {
        const QByteArray bytes = EncodeTextLines({text}, TextEncoding::Cp932);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << text.toStdString();
        EXPECT_EQ(DecodeTextLines(bytes), QStringList{text});
    }
}

TEST(TextFile, ReadAndWriteFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KV_MEMO.TXT"));
    EXPECT_FALSE(ReadTextFile(path).ok);
    ASSERT_TRUE(WriteTextFile(path, {QStringLiteral("メモ")}, TextEncoding::Cp932));
    const TextReadResult read = ReadTextFile(path);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.lines, QStringList{QStringLiteral("メモ")});

    QString error;
    EXPECT_FALSE(WriteTextFile(dir.filePath(QStringLiteral("missing/KV_MEMO.TXT")), {QStringLiteral("x")},
                               TextEncoding::Cp932, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
