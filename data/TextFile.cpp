#include "data/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>

#include "data/ContentHash.h"
#include "data/Cp932Codec.h"
#include "data/EncodingGuess.h"

namespace {

QString DecodeWhole(const QByteArray &bytes, bool &lossy)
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
        // The mark is cut off here; a second one is text (ConvertInitialBom),
        // not a mark the decoder may drop as well.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless
                                                           | QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder.decode(QByteArrayView(bytes).sliced(3));
        lossy = decoder.hasError();
        return text;
    }
    if (startsWith({0xFF, 0xFE})) {
        QStringDecoder decoder(QStringConverter::Utf16LE, QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder.decode(QByteArrayView(bytes).sliced(2));
        lossy = decoder.hasError();
        if (bytes.size() % 2 != 0) {
            text += QChar(QChar::ReplacementCharacter); // odd last byte
            lossy = true;
        }
        return text;
    }
    if (startsWith({0xFE, 0xFF})) {
        QStringDecoder decoder(QStringConverter::Utf16BE, QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder.decode(QByteArrayView(bytes).sliced(2));
        lossy = decoder.hasError();
        if (bytes.size() % 2 != 0) {
            text += QChar(QChar::ReplacementCharacter);
            lossy = true;
        }
        return text;
    }
    if (GuessUnmarkedEncoding(bytes) == UnmarkedEncoding::Utf8) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        return decoder.decode(bytes);
    }
    // Stateless: a lead byte cut off at the end is an error, not a state
    // kept for more bytes that never come.
    QStringDecoder decoder("CP932", QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // CP932 has no bytes for U+FFFD, so every one in the text is a byte
    // sequence the decoder could not read.
    lossy = decoder.hasError() || text.contains(QChar(QChar::ReplacementCharacter));
    return text;
}

} // namespace

namespace {

// Line by line straight from the bytes: CR and LF are never part of a
// CP932 pair, so the lines can be cut before decoding; each line's string
// is made at its size from a buffer that serves them all. False when some
// sequence needs the converter.
bool DecodeCp932Lines(const QByteArray &bytes, QStringList &lines)
{
    if (!Cp932TablesReady())
        return false;
    const char *const data = bytes.constData();
    const char *const end = data + bytes.size();
    const auto nextLineFeed = [end](const char *from) {
        const void *found = std::memchr(from, '\n', size_t(end - from));
        return found ? static_cast<const char *>(found) : end;
    };
    qsizetype count = 0;
    for (const char *at = data; at < end; at = nextLineFeed(at) + 1)
        ++count;
    lines.reserve(count + 1);
    std::vector<char16_t> buffer;
    for (const char *start = data; start < end;) {
        const char *lineFeed = nextLineFeed(start);
        // A CR ends a line too: before the LF, or alone.
        const void *cr = std::memchr(start, '\r', size_t(lineFeed - start));
        const char *stop = cr ? static_cast<const char *>(cr) : lineFeed;
        const QByteArrayView line(start, stop - start);
        // A long line (a note of megabytes) goes straight into its string,
        // made at its size; short ones through the shared buffer.
        constexpr qsizetype kLongLine = 64 * 1024;
        qsizetype decoded = -1;
        if (line.size() > kLongLine) {
            QString text(line.size(), Qt::Uninitialized);
            decoded = DecodeCp932Into(line, reinterpret_cast<char16_t *>(text.data()));
            if (decoded >= 0) {
                // Shrunk where it lies: memory of this size is given back
                // without a copy.
                text.truncate(decoded);
                text.squeeze();
                lines.append(std::move(text));
            }
        } else {
            if (buffer.size() < size_t(line.size()))
                buffer.resize(size_t(line.size()));
            decoded = DecodeCp932Into(line, buffer.data());
            if (decoded >= 0)
                lines.append(QString(reinterpret_cast<const QChar *>(buffer.data()), decoded));
        }
        if (decoded < 0) {
            lines.clear();
            return false;
        }
        if (stop == end)
            break;
        start = stop + 1;
        if (*stop == '\r' && start < end && *start == '\n')
            ++start;
    }
    return true;
}

// UTF-8 as QString::toUtf8 writes it (a lone surrogate becomes "?"), into a
// buffer of at least 3 × text.size() bytes; where the bytes end.
char *EncodeUtf8Into(QStringView text, char *to)
{
    const qsizetype n = text.size();
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            *to++ = static_cast<char>(unit);
        } else if (unit < 0x800) {
            *to++ = static_cast<char>(0xC0 | (unit >> 6));
            *to++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (!QChar::isSurrogate(unit)) {
            *to++ = static_cast<char>(0xE0 | (unit >> 12));
            *to++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            const char32_t ch = QChar::surrogateToUcs4(unit, units[++i]);
            *to++ = static_cast<char>(0xF0 | (ch >> 18));
            *to++ = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
            *to++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            *to++ = '?';
        }
    }
    return to;
}

bool StartsWithMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE")
        || bytes.startsWith("\xFE\xFF");
}

} // namespace

QStringList DecodeTextLines(const QByteArray &bytes, bool *lossy)
{
    if (!StartsWithMark(bytes) && GuessUnmarkedEncoding(bytes) == UnmarkedEncoding::Cp932) {
        QStringList lines;
        if (DecodeCp932Lines(bytes, lines)) {
            if (lossy)
                *lossy = false;
            return lines;
        }
    }
    bool lost = false;
    const QString text = DecodeWhole(bytes, lost);
    if (lossy)
        *lossy = lost;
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
    if (encoding == TextEncoding::Cp932 && Cp932EncodeTablesReady()) {
        // Written line by line, no text of the whole file in between.
        QByteArray bytes(2 * length, Qt::Uninitialized);
        char *to = bytes.data();
        for (const QString &line : lines) {
            to = EncodeCp932Into(line, to);
            if (!to)
                break;
            *to++ = '\r';
            *to++ = '\n';
        }
        const bool held = to != nullptr;
        if (held)
            bytes.resize(to - bytes.constData());
        // Half-width katakana alone can make CP932 bytes that are also
        // well-formed UTF-8 ("ﾃｽ" is C3 BD, "ý" in UTF-8); should the reader
        // take such a file for UTF-8, it goes UTF-8 with a mark instead, as
        // does a text CP932 cannot hold or would give back changed (U+F86F
        // is written as the bytes of "№").
        if (held && GuessUnmarkedEncoding(bytes) == UnmarkedEncoding::Cp932)
            return bytes;
    }
    if (encoding == TextEncoding::Cp932 && !Cp932EncodeTablesReady()) {
        QString text;
        text.reserve(length);
        for (const QString &line : lines) {
            text += line;
            text += QLatin1String("\r\n");
        }
        QStringEncoder encoder("CP932");
        QByteArray bytes = encoder.encode(text);
        if (!encoder.hasError() && GuessUnmarkedEncoding(bytes) == UnmarkedEncoding::Cp932
            && QStringDecoder("CP932", QStringConverter::Flag::Stateless).decode(bytes) == text)
            return bytes;
    }
    QByteArray bytes(3 + 3 * length, Qt::Uninitialized);
    char *to = bytes.data();
    *to++ = '\xEF';
    *to++ = '\xBB';
    *to++ = '\xBF';
    for (const QString &line : lines) {
        to = EncodeUtf8Into(line, to);
        *to++ = '\r';
        *to++ = '\n';
    }
    bytes.resize(to - bytes.constData());
    return bytes;
}

PathKind KindOfPath(const QString &path)
{
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return PathKind::Missing;
    if (S_ISDIR(status.st_mode))
        return PathKind::Directory;
    if (!S_ISREG(status.st_mode))
        return PathKind::Special;
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return PathKind::Unreadable;
    return PathKind::File;
}

namespace {

constexpr char kOrderMarkName[] = "user.kalvoran.order";

FileFingerprint FingerprintOf(const struct stat &status, quint64 contentHash)
{
    FileFingerprint print;
    print.exists = true;
    print.size = status.st_size;
    print.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    print.hash = contentHash;
    return print;
}

bool StatRegularFile(const QString &path, struct stat &status)
{
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0
        && S_ISREG(status.st_mode);
}

QByteArray ReadOrderMark(int fd)
{
    char value[256];
    const ssize_t size = ::fgetxattr(fd, kOrderMarkName, value, sizeof value);
    return size > 0 ? QByteArray(value, size) : QByteArray();
}

} // namespace

TextReadResult ReadTextFile(const QString &path)
{
    TextReadResult result;
    switch (KindOfPath(path)) {
    case PathKind::Directory:
        result.error = QStringLiteral("is a directory");
        return result;
    case PathKind::Special:
        result.error = QStringLiteral("is no regular file");
        return result;
    default:
        break;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // The state of the very file read, whatever happens to the path meanwhile.
    struct stat status {};
    const bool stated = ::fstat(file.handle(), &status) == 0;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    if (stated) {
        result.fingerprint = FingerprintOf(status, ContentHash(bytes));
        result.orderMark = ReadOrderMark(file.handle());
    }
    result.lines = DecodeTextLines(bytes, &result.lossy);
    return result;
}

std::optional<QByteArray> ReadRegularFile(const QString &path, qint64 limit, ReadProblem *problem)
{
    auto refuse = [problem](ReadProblem why) {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (problem)
        *problem = ReadProblem::None;
    if (path.isEmpty())
        return refuse(ReadProblem::Missing);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(errno == ENOENT ? ReadProblem::Missing : ReadProblem::Unreadable);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return refuse(ReadProblem::NotRegular);
    }
    if (status.st_size > limit) {
        ::close(fd);
        return refuse(ReadProblem::TooLarge);
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return refuse(ReadProblem::Unreadable);
        }
        if (got == 0)
            break;
        if (bytes.size() + got > limit) { // grew while being read
            ::close(fd);
            return refuse(ReadProblem::TooLarge);
        }
        bytes.append(chunk, got);
    }
    ::close(fd);
    return bytes;
}

FileFingerprint TakeFingerprint(const QString &path)
{
    struct stat status {};
    if (!StatRegularFile(path, status))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    ContentHasher hasher;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got < 0)
            return {};
        if (got == 0)
            break;
        hasher.Add(QByteArrayView(chunk.constData(), got));
    }
    return FingerprintOf(status, hasher.Result());
}

FileFingerprint FingerprintOfWritten(const QString &path, quint64 contentHash)
{
    struct stat status {};
    return StatRegularFile(path, status) ? FingerprintOf(status, contentHash) : FileFingerprint();
}

namespace {

constexpr int kTempRandomLength = 6;

QString TempName(const QString &prefix)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = prefix;
    for (int i = 0; i < kTempRandomLength; ++i)
        name += QLatin1Char(kChars[QRandomGenerator::global()->bounded(62)]);
    return name;
}

bool IsTempSuffix(QStringView suffix)
{
    if (suffix.size() != kTempRandomLength)
        return false;
    return std::all_of(suffix.begin(), suffix.end(), [](QChar ch) {
        return ch.unicode() < 0x80 && std::isalnum(static_cast<unsigned char>(ch.unicode()));
    });
}

bool WriteAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

void SyncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString TempFilePrefix(const QString &path)
{
    return path + QStringLiteral(".kvtmp-");
}

namespace {

// Kept with the file where the file system can; a file without it is only
// read more slowly.
void SetOrderMark(int fd, QByteArrayView orderMark)
{
    if (orderMark.isEmpty())
        ::fremovexattr(fd, kOrderMarkName);
    else
        ::fsetxattr(fd, kOrderMarkName, orderMark.data(), static_cast<size_t>(orderMark.size()), 0);
}

bool WriteInPlace(const QByteArray &targetName, const QByteArray &bytes, QString *error,
                  QByteArrayView orderMark, mode_t mode)
{
    // The name was a regular file when looked at; a link put there since is
    // not followed.
    const int fd = ::open(targetName.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (error)
            *error = ErrorText(errno);
        return false;
    }
    SetOrderMark(fd, orderMark);
    if (mode != 0)
        ::fchmod(fd, mode);
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        if (error)
            *error = ErrorText(written ? errno : writeError);
        return false;
    }
    return true;
}

// The permissions a copy of source gets: source's own, or owner-only when
// there is no source to take them from.
mode_t CopyMode(const QString &source)
{
    struct stat status {};
    if (StatRegularFile(source, status))
        return status.st_mode & 0777;
    return 0600;
}

} // namespace

WriteRules ChosenFile()
{
    return WriteRules();
}

WriteRules NamedCopyOf(const QString &source)
{
    WriteRules rules;
    rules.permissionsOf = source;
    return rules;
}

WriteRules MadeCopyOf(const QString &source)
{
    WriteRules rules;
    rules.followLink = false;
    rules.permissionsOf = source;
    return rules;
}

AtomicFileWrite::AtomicFileWrite(const QString &path, const QByteArray &bytes,
                                 QByteArrayView orderMark, const WriteRules &rules)
    : bytes_(bytes), orderMark_(orderMark.toByteArray())
{
    QString target = path;
    struct stat linkStatus {};
    const bool isLink = !path.isEmpty()
                        && ::lstat(QFile::encodeName(path).constData(), &linkStatus) == 0
                        && S_ISLNK(linkStatus.st_mode);
    if (isLink && rules.followLink) {
        // The whole chain of links to the file at its end; a link leading
        // nowhere or round in a loop is never written through.
        char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
        if (!resolved) {
            error_ = QStringLiteral("not a regular file");
            return;
        }
        target = QFile::decodeName(resolved);
        std::free(resolved);
    }
    targetName_ = QFile::encodeName(target);
    folderName_ = QFile::encodeName(QFileInfo(target).absolutePath());

    mode_t mode = 0666; // the umask applies at creation
    bool setMode = false;
    bool existing = false;
    struct stat status {};
    // A link to be replaced says nothing about the file that replaces it.
    const bool replacingLink = isLink && !rules.followLink;
    if (!replacingLink && ::stat(targetName_.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            error_ = ErrorText(EISDIR);
            return;
        }
        if (!S_ISREG(status.st_mode)) {
            error_ = QStringLiteral("not a regular file");
            return;
        }
        // A write-protected file is the user's wish, not an obstacle to go
        // round by replacing it (which the folder's rights would allow),
        // also for a user such as root whom the rights do not stop.
        if (::access(targetName_.constData(), W_OK) != 0 || (status.st_mode & 0222) == 0) {
            error_ = ErrorText(EACCES);
            return;
        }
        mode = status.st_mode & 07777;
        setMode = true;
        existing = true;
    }
    if (rules.permissionsOf) {
        mode = CopyMode(*rules.permissionsOf);
        setMode = true;
    }

    const QString prefix = TempFilePrefix(target);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName_ = QFile::encodeName(TempName(prefix));
        // Created with no more rights than it ends with: the umask can only
        // take some away, and the copy's notes are never readable to others
        // on the way.
        fd = ::open(tempName_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // A folder that takes no new file but holds a file we may write:
        // the file is written in place, not atomically, rather than not at all.
        if (fd < 0 && existing && (errno == EACCES || errno == EPERM)) {
            inPlace_ = true;
            inPlaceMode_ = rules.permissionsOf ? mode : 0;
            return;
        }
        if (fd < 0 && errno != EEXIST) {
            error_ = ErrorText(errno);
            return;
        }
    }
    if (fd < 0) {
        error_ = ErrorText(EEXIST);
        return;
    }
    if (!orderMark_.isEmpty())
        SetOrderMark(fd, orderMark_);
    // A copy's permissions are made exact where the file system allows; where
    // it does not, the file keeps the fewer rights it was created with.
    const bool modeSet = !setMode || ::fchmod(fd, mode) == 0 || rules.permissionsOf;
    const bool written = WriteAll(fd, bytes_) && modeSet && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int closeError = written ? errno : writeError;
        ::unlink(tempName_.constData());
        error_ = ErrorText(closeError);
        return;
    }
    prepared_ = true;
}

AtomicFileWrite::~AtomicFileWrite()
{
    if (prepared_)
        ::unlink(tempName_.constData());
}

bool AtomicFileWrite::Commit(QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (inPlace_) {
        inPlace_ = false;
        return WriteInPlace(targetName_, bytes_, error, orderMark_, inPlaceMode_);
    }
    if (!prepared_)
        return fail(error_.isEmpty() ? ErrorText(EINVAL) : error_);
    prepared_ = false;
    // rename replaces whatever is at the name, a link included, and never
    // follows it.
    if (::rename(tempName_.constData(), targetName_.constData()) != 0) {
        const int renameError = errno;
        ::unlink(tempName_.constData());
        return fail(ErrorText(renameError));
    }
    SyncFolder(folderName_);
    return true;
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error,
                         QByteArrayView orderMark, const WriteRules &rules)
{
    AtomicFileWrite write(path, bytes, orderMark, rules);
    return write.Commit(error);
}

bool WriteTextFile(const QString &path, const QStringList &lines, TextEncoding encoding,
                   QString *error, const WriteRules &rules)
{
    return WriteFileAtomically(path, EncodeTextLines(lines, encoding), error, {}, rules);
}

namespace {

const QByteArray kCompanionMagic = "KalvoranCompanion 1 ";

QByteArray CompanionHeader(quint64 contentHash)
{
    return kCompanionMagic + QByteArray::number(contentHash, 16).rightJustified(16, '0') + '\n';
}

// The content hash a companion's bytes belong to, and its payload.
std::optional<quint64> CompanionOwner(const QByteArray &bytes, QByteArray *payload = nullptr)
{
    const qsizetype end = bytes.indexOf('\n');
    if (!bytes.startsWith(kCompanionMagic) || end != kCompanionMagic.size() + 16)
        return std::nullopt;
    bool ok = false;
    const quint64 hash = bytes.mid(kCompanionMagic.size(), 16).toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (payload)
        *payload = bytes.sliced(end + 1);
    return hash;
}

// A companion's whole bytes; empty when missing, unreadable or no regular file.
QByteArray ReadCompanionBytes(const QString &path)
{
    if (KindOfPath(path) != PathKind::File)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString PreviousCompanionPath(const QString &path, const QString &name)
{
    return CompanionPath(path, name) + QStringLiteral(".prev");
}

} // namespace

bool IsCompanionName(QStringView name)
{
    if (name.isEmpty() || name.size() > 32 || name.at(0) < u'a' || name.at(0) > u'z')
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar ch) {
        return (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') || ch == u'-';
    });
}

QString CompanionPath(const QString &path, const QString &name)
{
    return path + QLatin1Char('.') + name;
}

CompanionFiles ReadCompanionFiles(const QString &path, quint64 contentHash)
{
    CompanionFiles found;
    if (path.isEmpty())
        return found;
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1Char('.');
    const QStringList entries = QDir(info.absolutePath())
                                    .entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (!entry.startsWith(prefix))
            continue;
        QString name = entry.sliced(prefix.size());
        const bool previous = name.endsWith(QLatin1String(".prev"));
        if (previous) {
            name.chop(5);
            // Looked at with its companion (which may be missing).
            if (QFileInfo::exists(CompanionPath(path, name)))
                continue;
        }
        if (!IsCompanionName(name) || found.current.count(name) || found.stale.count(name))
            continue;
        QByteArray payload;
        const QByteArray bytes = ReadCompanionBytes(CompanionPath(path, name));
        if (const auto owner = CompanionOwner(bytes, &payload); owner && *owner == contentHash) {
            found.current[name] = payload;
            continue;
        }
        // Cut off between the companion and the file: the former one fits.
        QByteArray earlier;
        const auto earlierOwner = CompanionOwner(ReadCompanionBytes(PreviousCompanionPath(path, name)), &earlier);
        if (earlierOwner && *earlierOwner == contentHash)
            found.current[name] = earlier;
        else if (CompanionOwner(bytes))
            found.stale[name] = payload;
        else if (earlierOwner)
            found.stale[name] = earlier;
    }
    return found;
}

bool WriteFileWithCompanions(const QString &path, const QByteArray &bytes,
                             QByteArrayView orderMark, const CompanionMap &companions,
                             std::optional<quint64> replacedHash, QString *error,
                             QString *failedPath, const WriteRules &rules)
{
    if (companions.empty())
        return WriteFileAtomically(path, bytes, error, orderMark, rules);
    AtomicFileWrite file(path, bytes, orderMark, rules);
    const QByteArray header = CompanionHeader(ContentHash(bytes));
    bool companionsWritten = true;
    for (const auto &[name, payload] : companions) {
        const QString companionPath = CompanionPath(path, name);
        if (!IsCompanionName(name)) {
            companionsWritten = false;
            continue;
        }
        // What was imported into the notes is as private as the notes.
        AtomicFileWrite companion(companionPath, header + payload, {}, MadeCopyOf(path));
        // The version that belongs to the file still on disk stays until the
        // file is replaced: a cut here leaves the two that fit together.
        const auto owner = CompanionOwner(ReadCompanionBytes(companionPath));
        if (owner && replacedHash && *owner == *replacedHash)
            ::rename(QFile::encodeName(companionPath).constData(),
                     QFile::encodeName(PreviousCompanionPath(path, name)).constData());
        if (!companion.Commit(error)) {
            if (companionsWritten && failedPath)
                *failedPath = companionPath;
            companionsWritten = false;
        }
    }
    if (!file.Commit(error)) {
        if (failedPath)
            failedPath->clear();
        return false;
    }
    return companionsWritten;
}

int RemoveStrayTempFiles(const QString &path, const QDateTime &olderThan)
{
    const QFileInfo target(path);
    const QString fileName = target.fileName();
    const QString prefix = QFileInfo(TempFilePrefix(fileName)).fileName();
    // A companion's temporary files: "<name>.<companion>.kvtmp-XXXXXX".
    auto isCompanionTemp = [&fileName](QStringView name) {
        if (!name.startsWith(fileName + QLatin1Char('.')))
            return false;
        name = name.sliced(fileName.size() + 1);
        const qsizetype marker = name.indexOf(u".kvtmp-");
        return marker > 0 && IsCompanionName(name.first(marker))
            && IsTempSuffix(name.sliced(marker + 7));
    };
    const QDir folder(target.absolutePath());
    int removed = 0;
    // No name filter: a file name may hold the filter's own wildcards.
    const QFileInfoList candidates
        = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &candidate : candidates) {
        const QString name = candidate.fileName();
        const bool ownTemp = name.startsWith(prefix) && IsTempSuffix(QStringView(name).sliced(prefix.size()));
        if (!ownTemp && !isCompanionTemp(name))
            continue;
        if (candidate.isSymLink() || !candidate.isFile() || candidate.lastModified() >= olderThan)
            continue;
        if (QFile::remove(candidate.absoluteFilePath()))
            ++removed;
    }
    return removed;
}
