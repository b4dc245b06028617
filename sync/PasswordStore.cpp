/*
 * Keeps the sync password in a hash for this run and, when built with QtKeychain, in the desktop's
 * keyring behind it. KeychainPasswordStore answers from its own memory store first and starts an
 * asynchronous job for what memory lacks; a password the keyring returns is copied into memory. A
 * keyring that fails a read or a write once is left alone from then on, with memory taking over.
 */
#include "sync/PasswordStore.h"

#include <QUrl>

#ifdef KALVORAN_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

#include "sync/DavClient.h"

void MemoryPasswordStore::Read(const QString &account, ReadDone done)
{
    const auto found = passwords.constFind(account);
    // Searching tells a stored empty password from none, which value() would not.
    done(found == passwords.constEnd() ? std::nullopt : std::optional<QString>(*found), false);
}

void MemoryPasswordStore::Write(const QString &account, const QString &password, WriteDone done)
{
    passwords.insert(account, password);
    if (done)
        done(false);
}

void MemoryPasswordStore::Remove(const QString &account)
{
    passwords.remove(account);
}

QString PasswordAccount(const QString &user, const QString &url)
{
    return user + QLatin1Char('@') + HostKey(QUrl(url));
}

#ifdef KALVORAN_HAVE_KEYCHAIN

namespace {

const QString kService = QStringLiteral("Kalvoran");

// The keyring, with the memory store in front: a password read or written
// once is not asked of the keyring again in this run, and where no keyring
// answers the memory store is all there is.
class KeychainPasswordStore : public PasswordStore {
public:
    void Read(const QString &account, ReadDone done) override
    {
        std::optional<QString> known;
        // The memory store calls back before Read returns, so the lambda may hold known by
        // reference.
        memory.Read(account, [&known](std::optional<QString> password, bool) { known = password; });
        if (known || !keyring) {
            done(known, keyring);
            return;
        }
        auto *job = new QKeychain::ReadPasswordJob(kService, this);
        // Never a file in the clear in place of the keyring.
        job->setInsecureFallback(false);
        job->setKey(account);
        // With this as context the lambda is not run once the store is gone. The job deletes
        // itself after finishing.
        connect(job, &QKeychain::Job::finished, this, [this, job, account, done] {
            if (job->error() == QKeychain::NoError) {
                memory.Write(account, job->textData());
                done(job->textData(), true);
            } else if (job->error() == QKeychain::EntryNotFound) {
                done(std::nullopt, true);
            } else {
                // Any error but a missing entry gives the keyring up for this run; later calls
                // start no job.
                keyring = false;
                done(std::nullopt, false);
            }
        });
        job->start();
    }

    void Write(const QString &account, const QString &password, WriteDone done) override
    {
        // Before the job starts, so a Read that comes while it runs gets the new password.
        memory.Write(account, password);
        if (!keyring) {
            if (done)
                done(false);
            return;
        }
        auto *job = new QKeychain::WritePasswordJob(kService, this);
        job->setInsecureFallback(false);
        job->setKey(account);
        job->setTextData(password);
        connect(job, &QKeychain::Job::finished, this, [this, job, done] {
            if (job->error() != QKeychain::NoError)
                keyring = false;
            // done hears false when this job failed, though the password is in memory all the
            // same.
            if (done)
                done(keyring);
        });
        job->start();
    }

    void Remove(const QString &account) override
    {
        memory.Remove(account);
        if (!keyring)
            return;
        auto *job = new QKeychain::DeletePasswordJob(kService, this);
        job->setInsecureFallback(false);
        job->setKey(account);
        job->start();
    }

private:
    MemoryPasswordStore memory;
    bool keyring = true; // until it fails to answer
};

} // namespace

std::unique_ptr<PasswordStore> MakePasswordStore()
{
    return std::make_unique<KeychainPasswordStore>();
}

bool KeyringBuiltIn()
{
    return true;
}

#else

std::unique_ptr<PasswordStore> MakePasswordStore()
{
    return std::make_unique<MemoryPasswordStore>();
}

bool KeyringBuiltIn()
{
    return false;
}

#endif
