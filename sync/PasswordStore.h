#pragma once
// Where the sync password lives: the desktop's keyring (the Secret Service,
// through QtKeychain) where one answers; otherwise in memory for this run
// only, so that it is asked once per run. Never in the settings file.
#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QObject>
#include <QString>

class PasswordStore : public QObject {
public:
    // password: nullopt when none is stored. inKeyring: whether a keyring
    // answered (false: the password lives in memory only).
    using ReadDone = std::function<void(std::optional<QString> password, bool inKeyring)>;
    using WriteDone = std::function<void(bool inKeyring)>;

    // The answer comes from the event loop of the calling thread, or at once.
    virtual void Read(const QString &account, ReadDone done) = 0;
    // Kept in memory at once; the keyring follows.
    virtual void Write(const QString &account, const QString &password, WriteDone done = {}) = 0;
    virtual void Remove(const QString &account) = 0;
};

// This run only.
class MemoryPasswordStore : public PasswordStore {
public:
    void Read(const QString &account, ReadDone done) override;
    void Write(const QString &account, const QString &password, WriteDone done = {}) override;
    void Remove(const QString &account) override;

private:
    QHash<QString, QString> passwords;
};

// The keyring when the program was built with QtKeychain and a keyring
// answers; the memory store otherwise.
std::unique_ptr<PasswordStore> MakePasswordStore();
// Whether MakePasswordStore tries a keyring at all.
bool KeyringBuiltIn();

// The name a password is filed under: "user@host:port".
QString PasswordAccount(const QString &user, const QString &url);
