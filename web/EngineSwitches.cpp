#include "web/EngineSwitches.h"

#include <QByteArray>

namespace brisolt {

QStringList engineSwitches()
{
    return {
        // WebRTC: even a peer connection that a page could still build (the page script that
        // removes the API is the first lock) gathers no local address and sends no UDP that does
        // not go through a proxy; there is no proxy, so it sends nothing.
        QStringLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp"),
        QStringLiteral("--webrtc-ip-handling-policy=disable_non_proxied_udp"),
        // Every host name fails to resolve without any resolver being asked, so a name built
        // from the document's data (a STUN server, a dns-prefetch link, an image host) never
        // leaves the machine as a DNS query.
        QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND"),
        // No proxy settings from the system: a PAC script or a WPAD lookup would be traffic of
        // its own (and a proxy would be a way out for WebRTC).
        QStringLiteral("--no-proxy-server"),
        // No speculative lookups or connections for links in the page.
        QStringLiteral("--dns-prefetch-disable"),
        // No name resolution over HTTPS either.
        QStringLiteral("--disable-features=DnsOverHttps"),
        // No traffic of the engine's own (component updates, reporting, pings of <a ping>).
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-domain-reliability"),
        QStringLiteral("--no-pings"),
        // One renderer process for all pages. Every page is served at an address of its own, and
        // the engine would start a renderer process for each: most of a page's time when many
        // documents are printed one after another (convert, the viewer's save-all). The pages
        // are documents the user opened, shown without storage, network or navigation.
        QStringLiteral("--renderer-process-limit=1"),
    };
}

void applyEngineSwitches()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const QString& flag : engineSwitches()) {
        // The engine splits the variable at spaces outside double quotes.
        const QByteArray quoted =
            flag.contains(QLatin1Char(' ')) ? '"' + flag.toUtf8() + '"' : flag.toUtf8();
        if (flags.contains(quoted))
            continue;
        if (!flags.isEmpty())
            flags += ' ';
        flags += quoted;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace brisolt
