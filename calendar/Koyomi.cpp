#include "calendar/Koyomi.h"

#include <cstdint>
#include <map>
#include <mutex>

#include <QFileInfo>
#include <QLibrary>
#include <QStringDecoder>

#include "calendar/DateUtil.h"

namespace {

using SetdataFunction = void (*)(double, double, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t *);
using RokuyoFunction = const char *(*)(int32_t *, int32_t *, int32_t *);
using EtoFunction = const char *(*)(int32_t, int32_t *, int32_t *);
using SekkiFunction = const char *(*)(int32_t *, int32_t *, int32_t *);
using KisetuFunction = int32_t (*)(int32_t, int32_t *);

// The years libkoyomi.so serves.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;

QString ExecutableFolder()
{
    // Works without a QCoreApplication, as in the tests.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// "%2d": right-aligned in two places, as the library's callers always wrote it.
void AppendPadded(QString &text, int number)
{
    if (number >= 0 && number < 10)
        text += QLatin1Char(' ');
    text += QString::number(number);
}

bool SameDay(const std::optional<DateSerial> &a, const std::optional<DateSerial> &b, int offset)
{
    return a && b && *a == *b + offset;
}

// Look-alike characters some libraries deliver in the stem position.
QString WithTrueStem(QString cycle)
{
    if (cycle.startsWith(QStringLiteral("戌")))
        cycle.replace(0, 1, QStringLiteral("戊"));
    if (cycle.startsWith(QStringLiteral("葵")))
        cycle.replace(0, 1, QStringLiteral("癸"));
    return cycle;
}

} // namespace

// One loaded library file, shared by the units that use it.
struct KoyomiLibrary {
    QLibrary library;
    ~KoyomiLibrary() { library.unload(); }
};

namespace {

// Two QLibrary objects on one file each unload it at will, pulling the code
// from under the other; every unit therefore shares one per file.
std::shared_ptr<KoyomiLibrary> SharedLibrary(const QString &fileName)
{
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<KoyomiLibrary>> loaded;
    const std::lock_guard lock(mutex);
    const QFileInfo file(fileName);
    // A name without a folder goes by the search path; a path by the file it names.
    const QString key = fileName.contains(QLatin1Char('/')) && file.exists()
        ? file.canonicalFilePath()
        : fileName;
    if (auto shared = loaded[key].lock())
        return shared;
    auto fresh = std::make_shared<KoyomiLibrary>();
    fresh->library.setFileName(fileName);
    if (!fresh->library.load())
        return nullptr;
    // The same file reached through another name (the search path) shares too.
    const QString loadedPath = QFileInfo(fresh->library.fileName()).canonicalFilePath();
    if (!loadedPath.isEmpty() && loadedPath != key) {
        if (auto shared = loaded[loadedPath].lock()) {
            fresh->library.unload();
            fresh.reset();
            loaded[key] = shared;
            return shared;
        }
        loaded[loadedPath] = fresh;
    }
    loaded[key] = fresh;
    return fresh;
}

} // namespace

KoyomiUnit::KoyomiUnit(const QString &libraryPath)
    : Decoder("CP932")
{
    if (!Decoder.isValid())
        Decoder = QStringDecoder("Shift_JIS");
    if (!libraryPath.isEmpty()) {
        Library = SharedLibrary(libraryPath);
    } else {
        Library = SharedLibrary(ExecutableFolder() + QStringLiteral("/libkoyomi.so"));
        if (!Library)
            Library = SharedLibrary(QStringLiteral("koyomi")); // the platform's search path
    }
    if (!Library) {
        ErrorText = QStringLiteral("DLLが読み込めません");
        return;
    }
    QLibrary &library = Library->library;
    SetdataDll = reinterpret_cast<void *>(library.resolve("SetdataDll"));
    RokuyoDll = reinterpret_cast<void *>(library.resolve("RokuyoDll"));
    EtoDll = reinterpret_cast<void *>(library.resolve("EtoDll"));
    SekkiDll = reinterpret_cast<void *>(library.resolve("SekkiDll"));
    KisetuDll = reinterpret_cast<void *>(library.resolve("KisetuDll"));
    if (!SetdataDll || !RokuyoDll || !EtoDll || !SekkiDll || !KisetuDll) {
        ErrorText = QStringLiteral("koyomi.dllの初期化に失敗しました");
        return;
    }
    Latitude = 35.68;
    Longitude = 139.75;
    Ready = true;
}

KoyomiUnit::~KoyomiUnit() = default;

QString KoyomiUnit::FromLibrary(const char *text)
{
    if (!text)
        return QString();
    // The library names a few dozen things; each is decoded once.
    const std::string_view bytes(text);
    auto found = Decoded.find(bytes);
    if (found == Decoded.end())
        found = Decoded.emplace(std::string(bytes), QString(Decoder.decode(QByteArrayView(text)))).first;
    return found->second;
}

QString KoyomiUnit::OldCalendarText(int year, int month, int day)
{
    // A date that does not exist has no old-calendar line either.
    if (!Ready || year < kFirstYear || year > kLastYear || !IsValidDate(year, month, day))
        return QString();
    const auto setdata = reinterpret_cast<SetdataFunction>(SetdataDll);
    const auto rokuyo = reinterpret_cast<RokuyoFunction>(RokuyoDll);
    const auto eto = reinterpret_cast<EtoFunction>(EtoDll);
    const auto sekki = reinterpret_cast<SekkiFunction>(SekkiDll);
    const auto kisetu = reinterpret_cast<KisetuFunction>(KisetuDll);

    int32_t scratch = 0;
    int32_t other = 0;
    setdata(Latitude, Longitude, 0, 0, year, month, day, &scratch);

    int32_t lunarMonth = 0;
    int32_t lunarDay = 0;
    const QString rokuyoName = FromLibrary(rokuyo(&lunarMonth, &lunarDay, &scratch));
    QString text;
    text.reserve(32);
    if (lunarMonth < 0) {
        text += QStringLiteral("閏");
        text += QString::number(-lunarMonth);
    } else {
        AppendPadded(text, lunarMonth);
    }
    text += QStringLiteral("月");
    AppendPadded(text, lunarDay);
    text += QStringLiteral("日");

    const QString cycle = WithTrueStem(FromLibrary(eto(3, &scratch, &other)));
    text += QLatin1Char(' ') + cycle + QLatin1Char(' ') + rokuyoName;

    int32_t termState = 0;
    QString season = FromLibrary(sekki(&scratch, &termState, &other));
    if (season == QStringLiteral("－－")) {
        season.clear();
    } else if (season == QStringLiteral("土用")) {
        switch (month) {
        case 1: season = QStringLiteral("冬土用"); break;
        case 4: season = QStringLiteral("春土用"); break;
        case 7: season = QStringLiteral("夏土用"); break;
        case 10: season = QStringLiteral("秋土用"); break;
        default: break;
        }
    }

    const std::optional<DateSerial> date = EncodeDate(year, month, day);
    const std::optional<DateSerial> risshun = EncodeDate(year, 2, kisetu(1, &termState));
    if (SameDay(date, risshun, -1))
        season = QStringLiteral("節分");
    else if (SameDay(date, risshun, 87))
        season = QStringLiteral("八十八夜");
    else if (SameDay(date, risshun, 209))
        season = QStringLiteral("二百十日");
    else if (SameDay(date, risshun, 219))
        season = QStringLiteral("二百二十日");
    else if (month == 6 && SameDay(date, EncodeDate(year, 6, kisetu(4, &termState)), 0))
        season = QStringLiteral("入梅");
    else if (month == 7 && SameDay(date, EncodeDate(year, 7, kisetu(5, &termState)), 0))
        season = QStringLiteral("半夏生");
    // The almanac's year, and with it the year's cycle, turns at 立春 (its
    // eve, 節分, ends the old year); the line of 立春 names the new one.
    if (SameDay(date, risshun, 0)) {
        int32_t stem = -1;
        const QString yearCycle = WithTrueStem(FromLibrary(eto(1, &stem, &other)));
        if (!yearCycle.isEmpty()) {
            const QString named = yearCycle + QStringLiteral("年");
            season = season.isEmpty() ? named : season + QLatin1Char(' ') + named;
        }
    }

    // 彼岸 from three days before to three days after the equinox; 社日 on
    // the 戊 day of the ten-day cycle holding the equinox.
    auto equinoxWeek = [&](int which, const QString &begins, const QString &ends, const QString &shanichi) {
        const int equinoxDay = kisetu(which, &termState);
        const std::optional<DateSerial> equinox = EncodeDate(year, month, equinoxDay);
        if (SameDay(date, equinox, -3))
            season = begins;
        else if (SameDay(date, equinox, 3))
            season = ends;
        if (!equinox)
            return;
        int32_t stem = -1;
        setdata(Latitude, Longitude, 0, 0, year, month, equinoxDay, &scratch);
        eto(3, &stem, &other);
        if (stem < 0 || stem > 9)
            return;
        if (SameDay(date, EncodeDate(year, month, equinoxDay + 4 - stem), 0))
            season = season.isEmpty() ? shanichi : season + QLatin1Char(' ') + shanichi;
    };
    if (month == 3)
        equinoxWeek(2, QStringLiteral("春彼岸入"), QStringLiteral("春彼岸明"), QStringLiteral("春社日"));
    else if (month == 9)
        equinoxWeek(3, QStringLiteral("秋彼岸入"), QStringLiteral("秋彼岸明"), QStringLiteral("秋社日"));

    if (!season.isEmpty())
        text += QLatin1Char(' ') + season;
    return text;
}
