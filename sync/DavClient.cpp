/*
 * Passes requests for one account to a transport created by a separately loaded module, so this
 * code does no network work itself. The module's maker function is looked up once and shared by
 * later clients. A client that got no transport answers each request with a Network failure.
 */
#include "sync/DavClient.h"

#include <QCoreApplication>
#include <QLibrary>

#include "settings/InstallLayout.h"

namespace {

using MakeTransport = DavTransport *(*)(const DavAccount *, const std::atomic<bool> *);

// Resolved once, on whichever thread syncs first; never unloaded.
MakeTransport TransportMaker()
{
    // A failed lookup is kept as well: the null stays and the module is not tried again.
    static const MakeTransport maker = []() -> MakeTransport {
        const QString path = ProgramLibraryPath(QCoreApplication::applicationDirPath(),
                                                QStringLiteral("libkalvoran_network.so"));
        if (path.isEmpty())
            return nullptr;
        QLibrary module(path);
        return reinterpret_cast<MakeTransport>(module.resolve("KalvoranMakeDavTransport"));
    }();
    return maker;
}

HttpResponse NoTransport()
{
    HttpResponse response;
    response.failure = HttpFailure::Network;
    return response;
}

} // namespace

DavClient::DavClient(DavAccount accountIn, const std::atomic<bool> *cancel)
    : account(std::move(accountIn))
{
    // The transport gets the address of the account member, so that member must outlive it and
    // never move.
    if (const MakeTransport make = TransportMaker())
        transport.reset(make(&account, cancel));
}

DavClient::~DavClient() = default;

HttpResponse DavClient::Send(const HttpRequest &request)
{
    return transport ? transport->Send(request) : NoTransport();
}

std::vector<HttpResponse> DavClient::SendAll(const std::vector<HttpRequest> &requests, int parallel)
{
    if (transport)
        return transport->SendAll(requests, parallel);
    // One failure per request keeps answers matched by index: three requests give three.
    return std::vector<HttpResponse>(requests.size(), NoTransport());
}

int DavClient::RequestCount() const
{
    return transport ? transport->RequestCount() : 0;
}
