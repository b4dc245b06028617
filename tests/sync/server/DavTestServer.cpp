#include "DavTestServer.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QSslCertificate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTextStream>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
constexpr int kStartTimeoutMs = 20000;

quint16 FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool Listening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

bool WaitListening(QProcess &process, quint16 port, QString *error)
{
    QDeadlineTimer deadline(kStartTimeoutMs);
    process.waitForStarted(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (process.state() == QProcess::NotRunning) {
            if (error)
                *error = QStringLiteral("exited: ") + QString::fromLocal8Bit(process.readAll());
            return false;
        }
        // Something else may have taken the port between FreePort and the
        // start (another test's server): only our own process counts.
        if (Listening(port) && ListensOn(process.processId(), port))
            return true;
        QThread::msleep(50);
    }
    if (error)
        *error = QStringLiteral("did not listen within %1 ms").arg(kStartTimeoutMs);
    return false;
}

void Stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

bool ListensOn(qint64 pid, quint16 port)
{
    // The inodes of the sockets listening on the port, from the kernel's table...
    QStringList inodes;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].simplified().split(' ');
            if (fields.size() < 10 || fields[3] != "0A") // LISTEN
                continue;
            bool ok = false;
            if (fields[1].split(':').value(1).toUInt(&ok, 16) == port && ok)
                inodes.append(QString::fromLatin1(fields[9]));
        }
    }
    // ...one of which the process holds open.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        for (const QString &inode : inodes)
            if (target.endsWith(QStringLiteral("socket:[") + inode + QLatin1Char(']')))
                return true;
    }
    return false;
}

const char *ServerName(ServerKind kind)
{
    return kind == ServerKind::Radicale ? "Radicale" : "Xandikos";
}

bool ServersInstalled()
{
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import radicale, xandikos")});
    return probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit
        && probe.exitCode() == 0;
}

QString SyncTestSourceDir()
{
    return QStringLiteral(KALVORAN_SYNC_TEST_DIR);
}

DavTestServer::DavTestServer(ServerKind serverKind, const QString &folderIn)
    : kind(serverKind),
      folder(folderIn.isEmpty() ? QDir::tempPath() + QStringLiteral("/kalvoran-dav-XXXXXX")
                                : folderIn + QStringLiteral("/kalvoran-dav-XXXXXX"))
{
    process.setProcessChannelMode(QProcess::MergedChannels);
}

DavTestServer::~DavTestServer()
{
    Stop(process);
}

bool DavTestServer::Start(QString *error)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        port = FreePort();
        QStringList arguments;
        if (kind == ServerKind::Radicale) {
            const QString users = folder.filePath(QStringLiteral("users"));
            QFile usersFile(users);
            usersFile.open(QIODevice::WriteOnly);
            usersFile.write("alice:secret\n");
            usersFile.close();
            const QString config = folder.filePath(QStringLiteral("config"));
            QFile configFile(config);
            configFile.open(QIODevice::WriteOnly);
            configFile.write(QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n"
                                            "[auth]\ntype = htpasswd\nhtpasswd_filename = %2\n"
                                            "htpasswd_encryption = plain\ndelay = 0\n"
                                            "[storage]\nfilesystem_folder = %3\n"
                                            "[rights]\ntype = owner_only\n"
                                            "[logging]\nlevel = warning\n")
                                 .arg(port)
                                 .arg(users, folder.filePath(QStringLiteral("collections")))
                                 .toUtf8());
            configFile.close();
            arguments = {QStringLiteral("-m"), QStringLiteral("radicale"), QStringLiteral("--config"), config};
        } else {
            arguments = {QStringLiteral("-m"), QStringLiteral("xandikos"), QStringLiteral("-d"),
                         folder.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                         QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
                         QStringLiteral("--defaults")};
        }
        process.start(kPython, arguments);
        if (WaitListening(process, port, error))
            return true;
        Stop(process);
    }
    return false;
}

QString DavTestServer::CalendarFolder(const QUrl &calendar) const
{
    return folder.filePath(QStringLiteral("collections/collection-root") + calendar.path());
}

QUrl DavTestServer::Base() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
}

QString DavTestServer::User() const
{
    return kind == ServerKind::Radicale ? QStringLiteral("alice") : QString();
}

QString DavTestServer::Password() const
{
    return kind == ServerKind::Radicale ? QStringLiteral("secret") : QString();
}

QUrl DavTestServer::Home() const
{
    return Base().resolved(QUrl(kind == ServerKind::Radicale ? QStringLiteral("/alice/")
                                                             : QStringLiteral("/user/calendars/")));
}

DavAccount DavTestServer::Account(const QUrl &url) const
{
    DavAccount account;
    account.url = url;
    account.user = User();
    account.password = Password();
    account.transferTimeoutMs = 10000;
    return account;
}

QUrl DavTestServer::NewCalendar(const QString &name, const QString &displayName)
{
    const QUrl url = Home().resolved(QUrl(name + QLatin1Char('/')));
    QByteArray body;
    if (!displayName.isEmpty())
        body = "<?xml version=\"1.0\"?><c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
               "<d:set><d:prop><d:displayname>"
            + displayName.toUtf8() + "</d:displayname></d:prop></d:set></c:mkcalendar>";
    SendTo(Account(url), "MKCALENDAR", url, body);
    return url;
}

HttpResponse SendTo(const DavAccount &account, const QByteArray &method, const QUrl &url,
                    const QByteArray &body, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    DavClient client(account);
    if (!account.user.isEmpty() && body.size() > 64 * 1024) {
        // A server may answer the password's challenge and close before a
        // large body is sent: a small request takes the challenge first.
        HttpRequest probe;
        probe.method = "PROPFIND";
        probe.url = account.url;
        probe.headers = {{"Depth", "0"}};
        client.Send(probe);
    }
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.body = body;
    request.headers = headers;
    return client.Send(request);
}

FaultProxy::FaultProxy(quint16 upstreamPort, const QString &certificateIn, const QString &keyIn)
    : upstream(upstreamPort), certificate(certificateIn), key(keyIn)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
}

FaultProxy::~FaultProxy()
{
    Stop(process);
}

bool FaultProxy::Start(QString *error)
{
    const QString portFile = folder.filePath(QStringLiteral("port"));
    QStringList arguments = {SyncTestSourceDir() + QStringLiteral("/faultproxy.py"),
                             QString::number(upstream), portFile};
    if (!certificate.isEmpty())
        arguments << certificate << key;
    process.start(kPython, arguments);
    process.waitForStarted(kStartTimeoutMs);
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly)) {
            port = quint16(file.readAll().trimmed().toUInt());
            if (port != 0 && Listening(port))
                return true;
        }
        if (process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    if (error)
        *error = QStringLiteral("proxy did not start: ") + QString::fromLocal8Bit(process.readAll());
    return false;
}

QUrl FaultProxy::Through(const QUrl &url) const
{
    QUrl through = url;
    through.setPort(port);
    if (!certificate.isEmpty())
        through.setScheme(QStringLiteral("https"));
    return through;
}

QJsonObject FaultProxy::Control(const QByteArray &method, const QString &command, const QByteArray &body)
{
    DavAccount account;
    account.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    if (!certificate.isEmpty()) {
        account.url.setScheme(QStringLiteral("https"));
        const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificate);
        if (!chain.isEmpty())
            account.pins.insert(HostKey(account.url),
                                QString::fromLatin1(chain.first().digest(QCryptographicHash::Sha256).toHex()));
    }
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!body.isEmpty())
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    const HttpResponse response = SendTo(
        account, method, account.url.resolved(QUrl(QStringLiteral("/__proxy__/") + command)), body, headers);
    return QJsonDocument::fromJson(response.body).object();
}

void FaultProxy::AddFault(const QJsonObject &fault)
{
    Control("POST", QStringLiteral("fault"), QJsonDocument(fault).toJson(QJsonDocument::Compact));
}

void FaultProxy::Clear()
{
    Control("POST", QStringLiteral("clear"));
}

QJsonObject FaultProxy::Stats()
{
    return Control("GET", QStringLiteral("stats"));
}

void FaultProxy::ResetStats()
{
    Control("POST", QStringLiteral("reset"));
}
