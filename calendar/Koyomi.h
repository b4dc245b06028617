#pragma once
// The old-calendar line of a day, from libkoyomi.so loaded at run time.
#include <map>
#include <memory>
#include <string>

#include <QString>
#include <QStringDecoder>

struct KoyomiLibrary;

class KoyomiUnit {
public:
    // Loads the library from libraryPath; by default libkoyomi.so beside the
    // executable, else from the platform's library search path. Never fails
    // outward: see Ready and ErrorText. A library file is loaded once per
    // process and shared by every unit using it; the last unit to go
    // unloads it.
    explicit KoyomiUnit(const QString &libraryPath = QString());
    ~KoyomiUnit();
    KoyomiUnit(const KoyomiUnit &) = delete;
    KoyomiUnit &operator=(const KoyomiUnit &) = delete;

    // Lunisolar date, sexagenary day, rokuyo and seasonal day (on 立春 also
    // the year's sexagenary name, "甲辰年"); empty when the library is not
    // ready, the year is outside 1900..2100 or the date does not exist.
    QString OldCalendarText(int year, int month, int day);

    bool Ready = false;
    QString ErrorText; // empty, or why the set-up failed
    double Latitude = 35.68;
    double Longitude = 139.75;

private:
    QString FromLibrary(const char *text);

    std::shared_ptr<KoyomiLibrary> Library;
    QStringDecoder Decoder; // the library's texts are CP932
    std::map<std::string, QString, std::less<>> Decoded;
    void *SetdataDll = nullptr;
    void *RokuyoDll = nullptr;
    void *EtoDll = nullptr;
    void *SekkiDll = nullptr;
    void *KisetuDll = nullptr;
};
