// The notice sound's player, a module of its own (libkalvoran_sound.so):
// Qt Multimedia and the sound libraries it brings are loaded when a sound is
// first played, not at every start of the program.
#include <QFileInfo>
#include <QSoundEffect>
#include <QString>
#include <QUrl>

// Starts the WAV file at path and returns at once; the effect is a child
// of owner and lives as long as it. True when the sound was started.
extern "C" Q_DECL_EXPORT bool KalvoranPlaySound(QObject *owner, const QString *path)
{
    if (!owner || !path)
        return false;
    // One effect at a time: a new sound replaces one still playing, as the
    // platform's asynchronous sound call does.
    auto *effect = owner->findChild<QSoundEffect *>(QString(), Qt::FindDirectChildrenOnly);
    if (effect)
        effect->stop();
    else
        effect = new QSoundEffect(owner);
    effect->setSource(QUrl::fromLocalFile(QFileInfo(*path).absoluteFilePath()));
    effect->play();
    return true;
}
