#pragma once
// Chooses how an answer body goes to the client: compressed by a registered coder, unchanged, or
// not at all (406), from the client's Accept-Encoding and user agent.

#include "http/I_CompresseurHttp.h"
#include "platform/com/Interface.h"

#include <memory>
#include <vector>

namespace orv {

struct IConnexionHttp;
class TMemoryStream;
class TStream;

class TGestionnaireCompresseursHttp
{
public:
    void AjouterCompresseur(const Ref<ICompresseurHttp>& ACompresseur) { FCompresseurs.push_back(ACompresseur); }
    void Vider() { FCompresseurs.clear(); }
    bool GetActif() const { return FActif; }
    void SetActif(bool AValeur) { FActif = AValeur; }

    // False when no coding the client accepts can be produced. Otherwise AStreamOut holds the
    // body to send (a new stream), ACompresse tells whether it is coded and ANomFormat names
    // the coding as the client wrote it ("deflate" for "*").
    bool CompresserStream(TStream& AStreamIn, std::unique_ptr<TMemoryStream>& AStreamOut, IConnexionHttp& AConnexion,
                          QString& ANomFormat, bool& ACompresse);

private:
    std::vector<Ref<ICompresseurHttp>> FCompresseurs; // in registration order
    bool FActif = false;                              // while False nothing is compressed
};

} // namespace orv
