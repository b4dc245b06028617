#include "calendar/Moonage.h"

#include <array>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

constexpr long double kTwoPi = 6.283185307179586L;
constexpr long double kElongationPerDay = 12.1818L;    // mean growth of the elongation
constexpr long double kTolerance = 0.05L;              // degrees, about six minutes
constexpr int kRounds = 9;
// The searches end within a few passes; the bound only stops a runaway on
// input the series was never meant for.
constexpr int kMaxPasses = 64;
constexpr long double kMeanLunation = 29.530588853L;
constexpr long double kTerrestrialMinusUniversal = 0.00074074L; // 64 s in days
constexpr long double kJ2000 = 51544.5L;                         // MJD of J2000.0

struct Term {
    long double amplitude; // degrees
    long double rate;      // degrees per Julian century
    long double phase;     // degrees
};

// Periodic terms of the moon's longitude, largest first.
constexpr Term kMoonTerms[] = {
    {6.2888L, 477198.868L, 44.963L}, {1.274L, 413335.35L, 10.74L},
    {0.6583L, 890534.22L, 145.7L},   {0.2136L, 954397.74L, 179.93L},
    {0.1851L, 35999.05L, 87.53L},    {0.1144L, 966404L, 276.5L},
    {0.0588L, 63863.5L, 124.2L},     {0.0571L, 377336.3L, 13.2L},
    {0.0533L, 1367733.1L, 280.7L},   {0.0458L, 854535.2L, 148.2L},
    {0.0409L, 441199.8L, 47.4L},     {0.0347L, 445267.1L, 27.9L},
    {0.0304L, 513197.9L, 222.5L},    {0.0154L, 75870L, 41L},
    {0.0125L, 1443603L, 52L},        {0.011L, 489205L, 142L},
    {0.0107L, 1303870L, 246L},       {0.01L, 1431597L, 315L},
    {0.0085L, 826671L, 111L},        {0.0079L, 449334L, 188L},
    {0.0068L, 926533L, 323L},        {0.0052L, 31932L, 107L},
    {0.005L, 481266L, 205L},         {0.004L, 1331734L, 283L},
    {0.004L, 1844932L, 56L},         {0.004L, 133L, 29L},
    {0.0038L, 1781068L, 21L},        {0.0037L, 541062L, 259L},
    {0.0028L, 1934L, 145L},          {0.0027L, 918399L, 182L},
    {0.0026L, 1379739L, 17L},        {0.0024L, 99863L, 122L},
    {0.0023L, 922466L, 163L},        {0.0022L, 818536L, 151L},
    {0.0021L, 990397L, 357L},        {0.0021L, 71998L, 85L},
    {0.0021L, 341337L, 16L},         {0.0018L, 401329L, 274L},
    {0.0016L, 1856938L, 152L},       {0.0012L, 1267871L, 249L},
    {0.0011L, 1920802L, 186L},       {0.0009L, 858602L, 129L},
    {0.0008L, 1403732L, 98L},        {0.0007L, 790672L, 114L},
    {0.0007L, 405201L, 50L},         {0.0007L, 485333L, 186L},
    {0.0007L, 27864L, 127L},         {0.0006L, 111869L, 38L},
    {0.0006L, 2258267L, 156L},       {0.0005L, 1908795L, 90L},
    {0.0005L, 1745069L, 24L},        {0.0005L, 509131L, 242L},
    {0.0004L, 39871L, 223L},         {0.0004L, 12006L, 187L},
    {0.0003L, 958465L, 340L},        {0.0003L, 381404L, 354L},
    {0.0003L, 349472L, 337L},        {0.0003L, 1808933L, 58L},
    {0.0003L, 549197L, 220L},        {0.0003L, 4067L, 70L},
    {0.0003L, 2322131L, 191L},
};
static_assert(std::size(kMoonTerms) == 61);

// A long double held as the sum of two doubles (exactly so for the x87 64-bit
// mantissa). Loading an 80-bit value takes the x87 unit several times as long
// as loading two doubles and adding them, and the series need five such
// constants per term.
struct SplitLongDouble {
    double high = 0;
    double low = 0;
    constexpr SplitLongDouble() = default;
    constexpr SplitLongDouble(long double value)
        : high(static_cast<double>(value))
        , low(static_cast<double>(value - static_cast<double>(value)))
    {
    }
    long double value() const { return static_cast<long double>(high) + low; }
};

struct SplitTerm {
    SplitLongDouble amplitude, rate, phase;
};

constexpr auto SplitTerms()
{
    std::array<SplitTerm, std::size(kMoonTerms)> split{};
    for (std::size_t i = 0; i < split.size(); ++i)
        split[i] = {kMoonTerms[i].amplitude, kMoonTerms[i].rate, kMoonTerms[i].phase};
    return split;
}
constexpr auto kSplitMoonTerms = SplitTerms();

constexpr long double kPiOver180 = 0.017453292519943295769236907684886127L;

constexpr long double RoundingShifter()
{
    long double power = 1.0L;
    for (int i = 1; i < std::numeric_limits<long double>::digits; ++i)
        power *= 2.0L;
    return 1.5L * power;
}

// Rounds to the nearest integer (|x| well below 2^62): adding 1.5 * 2^(digits-1)
// leaves no fraction bits in the mantissa. nearbyint would switch the x87
// control word on every call, which costs more than the rest of the cosine.
long double RoundToInteger(long double x)
{
    constexpr long double kShifter = RoundingShifter();
    return (x + kShifter) - kShifter;
}

// cos and sin of every whole degree; a rest of at most half a degree is added
// with short Taylor polynomials. The rows are divided by the polynomials'
// common denominators so that their coefficients are whole numbers a double
// holds exactly (80-bit constants are slow to load).
struct WholeDegrees {
    SplitLongDouble cosOver720[360];
    SplitLongDouble sinOver5040[360];
    WholeDegrees()
    {
        for (int degree = 0; degree < 360; ++degree) {
            cosOver720[degree] = std::cos(degree * kPiOver180) / 720.0L;
            sinOver5040[degree] = std::sin(degree * kPiOver180) / 5040.0L;
        }
    }
};

// Built on first use, so no static initialiser elsewhere can find it empty.
const WholeDegrees &WholeDegreeTable()
{
    static const WholeDegrees table;
    return table;
}

// Beyond this the rounding trick and the exact reduction no longer hold.
constexpr long double kTableLimit = 1e15L;

// cos(degrees - shift) for a whole shift of 0..359; the shift moves the table
// index, so it adds no rounding to a large angle.
inline long double ShiftedCos(const WholeDegrees &table, long double degrees, int shift)
{
    const long double whole = RoundToInteger(degrees);
    // |x| <= pi/360: the first terms left out, x^8/8! and x^9/9!, lie below
    // half an ulp of the 64-bit mantissa.
    const long double x = (degrees - whole) * kPiOver180;
    const long double z = x * x;
    const long double cosRestTimes720 = 720.0 + z * (-360.0 + z * (30.0 - z));
    const long double sinRestTimes5040 = x * (5040.0 + z * (-840.0 + z * (42.0 - z)));
    // whole is exact in a double: |degrees| < kTableLimit.
    const int degree = static_cast<int>(
        (static_cast<long long>(static_cast<double>(whole)) % 360 - shift + 720) % 360);
    return table.cosOver720[degree].value() * cosRestTimes720
        - table.sinOver5040[degree].value() * sinRestTimes5040;
}

} // namespace

long double CosDegrees(long double degrees)
{
    if (!(std::fabs(degrees) < kTableLimit))
        return std::cos(degrees * kPiOver180);
    return ShiftedCos(WholeDegreeTable(), degrees, 0);
}

long double SinDegrees(long double degrees)
{
    if (!(std::fabs(degrees) < kTableLimit))
        return std::sin(degrees * kPiOver180);
    return ShiftedCos(WholeDegreeTable(), degrees, 90);
}

namespace {

long double Wrap360(long double degrees)
{
    degrees = std::fmod(degrees, 360.0L);
    if (degrees < 0)
        degrees += 360.0L;
    // A tiny negative remainder plus 360 can round up to 360 itself.
    return degrees >= 360.0L ? 0.0L : degrees;
}

// Not normalised: between -360 and 360.
long double Elongation(long double mjd)
{
    return MoonLongitude(mjd) - SunLongitude(mjd);
}

long double HalfTurnNormalised(long double degrees)
{
    if (degrees < -180.0L)
        return degrees + 360.0L;
    if (degrees > 180.0L)
        return degrees - 360.0L;
    return degrees;
}

// Universal-time MJD of a local serial; seconds are dropped on purpose so a
// minute shows one moon.
long double MomentOf(DateSerial serial)
{
    const CalDate date = DecodeDate(serial);
    const TimeOfDay time = DecodeTime(serial);
    return static_cast<long double>(ModifiedJulianDay(date.year, date.month, date.day))
        + time.hour / 24.0L + time.minute / 1440.0L - 0.375L;
}

} // namespace

double ModifiedJulianDay(int year, int month, int day)
{
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    const long double y = year;
    return static_cast<double>(std::floor(365.25L * y) + std::floor(y / 400.0L)
                               - std::floor(y / 100.0L) + std::floor(30.59L * (month - 2))
                               + day - 678912.0L);
}

long double MoonLongitude(long double mjd)
{
    const long double t = (mjd - kJ2000 + kTerrestrialMinusUniversal) / 36525.0L; // centuries
    long double longitude = 218.3166L + 481267.8811L * t - 0.0015L * t * t;
    if (std::fabs(t) < 1e6L) { // keeps every angle inside the table's range
        const WholeDegrees &table = WholeDegreeTable();
        for (const SplitTerm &term : kSplitMoonTerms)
            longitude += term.amplitude.value()
                * ShiftedCos(table, term.rate.value() * t + term.phase.value(), 0);
    } else {
        for (const Term &term : kMoonTerms)
            longitude += term.amplitude * CosDegrees(term.rate * t + term.phase);
    }
    return Wrap360(longitude);
}

long double SunLongitude(long double mjd)
{
    const long double t = (mjd - kJ2000 + kTerrestrialMinusUniversal) / 365.25L; // years
    const long double longitude = 280.4603L + 360.00769L * t
        + (1.9146L - 0.00005L * t) * SinDegrees(357.538L + 359.991L * t)
        + 0.02L * SinDegrees(355.05L + 719.981L * t)
        + 0.0048L * SinDegrees(234.95L + 19.341L * t);
    return Wrap360(longitude);
}

long double MoonAgeAt(long double mjd)
{
    if (!std::isfinite(mjd))
        return std::numeric_limits<long double>::quiet_NaN();
    long double newMoon = mjd;
    long double elongation = 0;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        for (int round = 0; round < kRounds; ++round) {
            elongation = Elongation(newMoon);
            if (std::fabs(elongation) <= kTolerance)
                break;
            elongation = HalfTurnNormalised(elongation);
            newMoon -= elongation / kElongationPerDay;
        }
        // Held in 64 bits so that the stored age keeps below 30 as well.
        const double diff = static_cast<double>(mjd - newMoon);
        if (diff >= 0 && diff < 30)
            return diff;
        // The new moon found lies after mjd or a lunation too early: move by one.
        newMoon -= (diff < 0 ? elongation + 360.0L : elongation - 360.0L) / kElongationPerDay;
    }
    const long double diff = std::fmod(mjd - newMoon, kMeanLunation);
    return diff < 0 ? diff + kMeanLunation : diff;
}

long double PhaseTimeFrom(long double mjd, double targetElongation)
{
    if (!std::isfinite(mjd))
        return std::numeric_limits<long double>::quiet_NaN();
    const long double target = targetElongation;
    long double phaseTime = mjd;
    long double miss = 0;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        for (int round = 0; round < kRounds; ++round) {
            miss = target - Elongation(phaseTime);
            if (std::fabs(miss) <= kTolerance)
                break;
            miss = HalfTurnNormalised(miss);
            phaseTime += miss / kElongationPerDay;
        }
        const double diff = static_cast<double>(phaseTime - mjd);
        if (diff >= 0 && diff < 30)
            return phaseTime;
        phaseTime += (diff < 0 ? miss + 360.0L : miss - 360.0L) / kElongationPerDay;
    }
    const long double ahead = std::fmod(phaseTime - mjd, kMeanLunation);
    return mjd + (ahead < 0 ? ahead + kMeanLunation : ahead);
}

void ComputeMoonInfo(MoonInfo &info)
{
    const long double moment = MomentOf(info.time);
    info.age = static_cast<double>(MoonAgeAt(moment));
    long double elongation = Elongation(moment);
    if (elongation < 0)
        elongation += 360.0L;
    info.phase = static_cast<double>(elongation / 360.0L);
    if (!(info.phase < 1.0)) // rounding to 64 bits can reach a whole turn
        info.phase = 0.0;
    info.illumination = static_cast<double>((1.0L - std::cos(kTwoPi * info.phase)) / 2.0L);
}

void NextPhaseTime(DateSerial &serial, double targetElongation)
{
    const long double moment = MomentOf(serial);
    long double ahead = PhaseTimeFrom(moment, targetElongation) - moment;
    // A phase less than an hour ahead belongs to the moment itself: take the next lunation's.
    if (ahead < 1.0L / 24.0L)
        ahead = PhaseTimeFrom(moment + 1.0L, targetElongation) - moment;
    // Half an hour makes a display that truncates to the hour show the nearest hour.
    serial = static_cast<DateSerial>(serial + ahead + 1.0L / 48.0L);
}

DateSerial NextPhaseAfterDay(int year, int month, int day, double targetElongation)
{
    const std::optional<DateSerial> start = EncodeDate(year, month, day);
    if (!start)
        return std::numeric_limits<DateSerial>::quiet_NaN();
    DateSerial result = *start;
    NextPhaseTime(result, targetElongation);
    if (std::trunc(result) == std::trunc(*start)) {
        result += 1;
        NextPhaseTime(result, targetElongation);
    }
    return result;
}

QString WaxingMark(double phase)
{
    return phase < 0.5 ? QStringLiteral("↑") : QStringLiteral("↓");
}
