// A stand-in for libkoyomi.so whose answers a test sets through
// FakeKoyomiAnswers(). Built a second time without KisetuDll as a library
// that lacks an entry point.
#include <cstdint>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

struct FakeKoyomiAnswers {
    int32_t lunarMonth = 1;
    int32_t lunarDay = 1;
    const char *rokuyo = "";
    const char *cycle = "";
    int32_t stem = 0;
    const char *term = "";
    int32_t risshunDay = 4;
    int32_t vernalDay = 20;
    int32_t autumnalDay = 23;
    int32_t equinoxStem = 0; // stem of the day set when it is an equinox
    int32_t setMonth = 0;
    int32_t setDay = 0;
    int32_t setdataCalls = 0;
    const char *yearCycle = ""; // EtoDll(1)
    int32_t nyubaiDay = 0;      // KisetuDll(4)
    int32_t hangeshoDay = 0;    // KisetuDll(5)
};

static FakeKoyomiAnswers answers;

FAKE_EXPORT FakeKoyomiAnswers *FakeKoyomi()
{
    return &answers;
}

FAKE_EXPORT void SetdataDll(double, double, int32_t, int32_t, int32_t, int32_t month, int32_t day, int32_t *)
{
    answers.setMonth = month;
    answers.setDay = day;
    ++answers.setdataCalls;
}

FAKE_EXPORT const char *RokuyoDll(int32_t *lunarMonth, int32_t *lunarDay, int32_t *)
{
    *lunarMonth = answers.lunarMonth;
    *lunarDay = answers.lunarDay;
    return answers.rokuyo;
}

FAKE_EXPORT const char *EtoDll(int32_t which, int32_t *stemIndex, int32_t *)
{
    if (which == 1) {
        *stemIndex = -1;
        return answers.yearCycle;
    }
    const bool equinox = (answers.setMonth == 3 && answers.setDay == answers.vernalDay)
        || (answers.setMonth == 9 && answers.setDay == answers.autumnalDay);
    *stemIndex = equinox ? answers.equinoxStem : answers.stem;
    return answers.cycle;
}

FAKE_EXPORT const char *SekkiDll(int32_t *, int32_t *termState, int32_t *)
{
    *termState = 7;
    return answers.term;
}

#ifndef FAKE_KOYOMI_WITHOUT_KISETU
FAKE_EXPORT int32_t KisetuDll(int32_t which, int32_t *termState)
{
    if (!termState || *termState != 7)
        return 0;
    switch (which) {
    case 1: return answers.risshunDay;
    case 2: return answers.vernalDay;
    case 3: return answers.autumnalDay;
    case 4: return answers.nyubaiDay;
    case 5: return answers.hangeshoDay;
    default: return 0;
    }
}
#endif
