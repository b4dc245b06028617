// What the client and its network module share: compiled into both.
#include "sync/DavClient.h"

#include <QStringList>

// A failure decides first; the status counts only under None, so 503 is worth another try and 404
// is not.
bool HttpResponse::transient() const
{
    switch (failure) {
    case HttpFailure::Network:
    case HttpFailure::Cut:
    case HttpFailure::Timeout:
        return true;
    case HttpFailure::None:
        return status >= 500 || status == 423 || status == 429;
    default:
        return false;
    }
}

QString FingerprintText(const QString &sha256Hex)
{
    QStringList pairs;
    // Two digits per step: "ab12cd" gives "AB:12:CD", and a last digit without a partner is left
    // out.
    for (qsizetype i = 0; i + 1 < sha256Hex.size(); i += 2)
        pairs.append(sha256Hex.mid(i, 2).toUpper());
    return pairs.join(QLatin1Char(':'));
}

QString HostKey(const QUrl &url)
{
    // An https host Cal.Example without a port gives "cal.example:443".
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(defaultPort));
}
