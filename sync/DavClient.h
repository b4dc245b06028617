#pragma once
// HTTP for CalDAV on Qt Network, for one account. Made and used on a thread
// of its own (never the window's): each call waits in a local event loop
// there until its answer is in.
//
// Safety: HTTPS checks the certificate against the system's store; a
// certificate that fails is refused unless its SHA-256 fingerprint is
// pinned for that host. Redirects are followed by hand, at most a few, never
// from https to http, and the user's credentials go only to the origin
// (scheme, host and port) of the account's address. Answers are
// size-limited and time-limited. Nothing here logs, and no text it makes
// holds the password.
#include <atomic>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

inline constexpr qint64 kMaxListingBytes = 64LL * 1024 * 1024; // a multistatus
inline constexpr qint64 kMaxEventBytes = 1024LL * 1024;        // one calendar object

struct DavAccount {
    QUrl url;         // the address the user gave; its origin gets the credentials
    QString user;     // empty: the server asks for no authentication
    QString password;
    // host:port -> SHA-256 of the certificate accepted for it (lower-case hex)
    QHash<QString, QString> pins;
    int transferTimeoutMs = 30000; // no data for this long: given up
    int requestDeadlineMs = 600000; // one request, whatever trickles in
};

enum class HttpFailure {
    None,
    Network,     // no connection, name not found, refused
    Cut,         // the connection broke off mid-way
    Timeout,
    TooLarge,    // the answer is larger than allowed
    Untrusted,   // the certificate is not trusted and not pinned
    Redirect,    // a redirect we do not follow (too many, or https to http)
    Canceled,
};

struct HttpResponse {
    int status = 0; // HTTP status; 0 when there was no answer
    HttpFailure failure = HttpFailure::None;
    QByteArray body;
    QByteArray etag;       // ETag header, quotes kept
    QByteArray lastModified; // Last-Modified header
    QByteArray contentType;
    QUrl url;              // where the answer came from, after redirects
    QString certificateSha256; // of the refused certificate (Untrusted)
    QString host;              // host:port the certificate belongs to

    bool ok() const { return failure == HttpFailure::None && status >= 200 && status <= 299; }
    // A failure worth another try soon: no answer, a cut, a timeout, 5xx, 423, 429.
    bool transient() const;
};

struct HttpRequest {
    QByteArray method;
    QUrl url;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 maxBytes = kMaxListingBytes;
};

// The network itself, from the module libkalvoran_network.so.
class DavTransport {
public:
    virtual ~DavTransport() = default;
    virtual HttpResponse Send(const HttpRequest &request) = 0;
    virtual std::vector<HttpResponse> SendAll(const std::vector<HttpRequest> &requests, int parallel) = 0;
    virtual int RequestCount() const = 0;
};

// Qt Network is loaded with the first client made: a program that never
// syncs never loads it. Without the module every request fails as if the
// network were down.
class DavClient {
public:
    explicit DavClient(DavAccount account, const std::atomic<bool> *cancel = nullptr);
    ~DavClient();
    DavClient(const DavClient &) = delete;
    DavClient &operator=(const DavClient &) = delete;

    HttpResponse Send(const HttpRequest &request);
    // Several requests at once (up to parallel in flight); answers in order.
    std::vector<HttpResponse> SendAll(const std::vector<HttpRequest> &requests, int parallel = 4);

    const DavAccount &Account() const { return account; }
    // The number of requests sent, redirects included (for tests and benchmarks).
    int RequestCount() const;

private:
    DavAccount account;
    std::unique_ptr<DavTransport> transport;
};

// The SHA-256 fingerprint as it is shown to the user: "AB:CD:...".
QString FingerprintText(const QString &sha256Hex);
// "host:port" of a URL (port 443 or 80 when the URL names none).
QString HostKey(const QUrl &url);
