#pragma once
// The notice sound: a WAV file started asynchronously, playing on while the
// notice is open. The desktop has no default sound to fall back on, so a
// file that cannot be played plays nothing, silently. The player lives in a
// module loaded at the first sound (libkalvoran_sound.so).
#include <QObject>
#include <QString>

class NoticeSound : public QObject {
    Q_OBJECT
public:
    // modulePath: the player module; empty or missing: no sound at all.
    explicit NoticeSound(const QString &modulePath, QObject *parent = nullptr);

    // Starts the sound of path and returns at once. false, and nothing
    // plays, for a path that is no WAV file (missing, a folder, empty, of
    // another format) and without the player module.
    bool Play(const QString &path);

    // A regular file that begins as a RIFF WAVE file does.
    static bool IsWaveFile(const QString &path);
    // Whether the player module can be had.
    bool Available() const;

private:
    QString ModulePath;
    using PlayFunction = bool (*)(QObject *owner, const QString *path);
    PlayFunction Player = nullptr; // resolved at the first sound
};
