/*
 * Walks the client's codings from the heaviest weight down and, for each, tries the registered
 * coders in order; the first outcome reached ends the search. The source stream is only read,
 * whole and from its start, while the body to send is built in a new memory stream.
 */
#include "http/GestionnaireCompresseursHttp.h"

#include "http/FormatCompressionHttp.h"
#include "http/I_ConnexionHttp.h"
#include "platform/stream/Stream.h"

namespace orv {

namespace {

// Rewinds first, so the caller's position does not matter, and leaves the stream moved.
QByteArray LireToutFluxHttp(TStream& AFlux)
{
    AFlux.SetPosition(0);
    QByteArray octets(qsizetype(AFlux.GetSize()), Qt::Uninitialized);
    AFlux.ReadBuffer(octets.data(), octets.size());
    return octets;
}

} // namespace

bool TGestionnaireCompresseursHttp::CompresserStream(TStream& AStreamIn, std::unique_ptr<TMemoryStream>& AStreamOut,
                                                     IConnexionHttp& AConnexion, QString& ANomFormat, bool& ACompresse)
{
    ANomFormat.clear();
    AStreamOut = std::make_unique<TMemoryStream>();
    ACompresse = false;
    // An empty body succeeds before any negotiation, whatever the client accepts.
    if (AStreamIn.GetSize() == 0)
        return true;
    const auto copierTel = [&] {
        AStreamOut->WriteBuffer(LireToutFluxHttp(AStreamIn));
        ACompresse = false;
        return true;
    };
    const auto formats = AConnexion.GetFormatsCompressionAcceptes();
    const QString agent = AConnexion.GetUserAgent();
    for (int i = 0; i < formats->Count(); ++i) {
        const auto& format = (*formats)[i];
        // Weight 0 refuses a coding; written this way, the test also drops a NaN weight.
        if (!(format.Poids() > 0))
            continue;
        // With identity at 1 and gzip at 0.5, identity comes first and the body is copied.
        if (format.Nom().compare(QLatin1String("identity"), Qt::CaseInsensitive) == 0)
            return copierTel();
        const bool joker = format.Nom() == QLatin1String("*");
        for (const auto& compresseur : FCompresseurs) {
            const bool utilise = FActif && (joker ? compresseur->AccepteJoker(*formats, agent)
                                                  : compresseur->AccepteFormat(format.Nom(), agent));
            if (utilise) {
                QByteArray octets = LireToutFluxHttp(AStreamIn);
                compresseur->CompresserOctets(octets);
                AStreamOut->WriteBuffer(octets);
                ACompresse = true;
                ANomFormat = joker ? QStringLiteral("deflate") : format.Nom();
                return true;
            }
            // A coding the client named and "identity" not excluded: the body goes as it is.
            if (!joker && !formats->Contient(QStringLiteral("identity")))
                return copierTel();
        }
    }
    ACompresse = false;
    ANomFormat.clear();
    return false;
}

} // namespace orv
