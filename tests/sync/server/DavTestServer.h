#pragma once
// Real CalDAV servers for the tests: Radicale and Xandikos from Debian,
// started on 127.0.0.1 on a free port in a temporary folder and stopped
// with the object; and the fault-injecting proxy (faultproxy.py) in front
// of one of them.
#include <memory>

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include "sync/DavClient.h"

enum class ServerKind { Radicale, Xandikos };
const char *ServerName(ServerKind kind);

// Whether /usr/bin/python3 has both servers.
bool ServersInstalled();
// Whether process pid itself listens on the TCP port (Linux's /proc).
bool ListensOn(qint64 pid, quint16 port);

class DavTestServer {
public:
    // folderIn: where its temporary folder goes (empty: the system's).
    explicit DavTestServer(ServerKind kind, const QString &folderIn = QString());
    ~DavTestServer();
    DavTestServer(const DavTestServer &) = delete;
    DavTestServer &operator=(const DavTestServer &) = delete;

    // Starts the server; false with the reason when it did not come up.
    bool Start(QString *error);
    ServerKind Kind() const { return kind; }
    quint16 Port() const { return port; }
    QUrl Base() const;
    // Radicale asks for a password (alice/secret); Xandikos for none.
    QString User() const;
    QString Password() const;
    // The principal's calendar home.
    QUrl Home() const;
    // A new, empty calendar collection (MKCALENDAR); its URL.
    QUrl NewCalendar(const QString &name, const QString &displayName = QString());
    // Radicale keeps a calendar's events as files in this folder.
    QString CalendarFolder(const QUrl &calendar) const;
    // An account for the server (its base as the address).
    DavAccount Account(const QUrl &url) const;

private:
    ServerKind kind;
    QTemporaryDir folder;
    QProcess process;
    quint16 port = 0;
};

class FaultProxy {
public:
    // With a certificate and its key (PEM files) it speaks HTTPS.
    explicit FaultProxy(quint16 upstreamPort, const QString &certificate = {}, const QString &key = {});
    ~FaultProxy();
    bool Start(QString *error);
    quint16 Port() const { return port; }
    // The same path through the proxy.
    QUrl Through(const QUrl &url) const;
    void AddFault(const QJsonObject &fault);
    void Clear();
    QJsonObject Stats();
    void ResetStats();

private:
    QJsonObject Control(const QByteArray &method, const QString &command, const QByteArray &body = {});
    quint16 upstream;
    QString certificate, key;
    QTemporaryDir folder;
    QProcess process;
    quint16 port = 0;
};

// Sends one request with a client of its own (on the calling thread).
HttpResponse SendTo(const DavAccount &account, const QByteArray &method, const QUrl &url,
                    const QByteArray &body = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {});

// The source folder of the sync tests (faultproxy.py and friends).
QString SyncTestSourceDir();
