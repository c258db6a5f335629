// Runs the frame read loop and the dispatch over arbitrary bytes, as a connection receives
// them: envelopes, ciphered blocks, zlib streams, message headers and the heads of order
// frames.
//
// Input: one mode byte, then the received bytes.
//   bit 0: the connection ciphers (reception key "cle"), so clear frames are refused;
//   bit 1: the bytes are wrapped first into one well-formed ciphered frame, so the fuzzer
//          reaches what lies inside the cipher without forging digests;
//   bit 2: handlers answer False (the frames behind them wait);
//   bits 3-7: the bytes arrive in pieces of (value + 1) bytes, 0 meaning all at once.
// Every failure must be reported or dropped; a crash, a leak or a sanitizer report is a
// finding.

#include "network/BufferDynamique.h"
#include "network/ChiffrementClientServeur.h"
#include "network/TramesReseau.h"
#include "platform/Unites.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>

using namespace orv;

namespace {

class TCommunicationFuzz : public TCommunicationTrames
{
public:
    bool Reponse = true;

    TCommunicationFuzz()
    {
        auto traitement = [this](const sockaddr_in& AAdresse, const TypeInfosEchange&, uint32_t AOrdre,
                                 const void* AData, uint32_t ATaille) {
            if (AOrdre == CM_ENVOYER_OrdreReseau) {
                TypeEnvoiOrdreReseau envoi;
                if (LireEnvoiOrdreReseau(AAdresse, QString(), AData, ATaille, envoi))
                    (void)QString(envoi.NomOrdre);
            } else if (AOrdre == CM_REPONDRE_OrdreReseau) {
                TypeReponseOrdreReseau reponse;
                if (LireReponseOrdreReseau(AAdresse, QString(), AData, ATaille, reponse))
                    (void)QString(reponse.NomOrdre);
            }
            return Reponse;
        };
        DefinirOrdreReseau(CM_DEMANDER_HOST, "CM_DEMANDER_HOST", 0, 0, traitement);
        DefinirOrdreReseau(CM_ENVOYER_HOST, "CM_ENVOYER_HOST", 53, 10240, traitement);
        DefinirOrdreReseau(CM_ENVOYER_OrdreReseau, "CM_ENVOYER_OrdreReseau", 277, 0xFFFFFFFF, traitement);
        DefinirOrdreReseau(CM_REPONDRE_OrdreReseau, "CM_REPONDRE_OrdreReseau", 262, 0xFFFFFFFF, traitement);
        DefinirOrdreReseau(CM_DECONNEXION, "CM_DECONNEXION", 16, 16, traitement);
        DefinirOrdreReseau(CM_ANNULER_LOGIN, "CM_ANNULER_LOGIN", 0, 0, nullptr);
    }

protected:
    void EnvoyerTrame(const TypeInfosEchange&, const QByteArray&) override {}
    void SignalerMauvaisFormat(const sockaddr_in&, const QString&, const QString& ARaison) override
    {
        (void)ARaison.size();
    }
};

} // namespace

static int InitialiserFuzzTramesReseau()
{
    return 0;
}

static int EssayerFuzzTramesReseau(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    const uint8_t mode = AData[0];
    QByteArray octets(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1));
    TypeFormatFluxDonnees format;
    if (mode & 1) {
        format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
        format.Cle = QStringLiteral("cle");
    }
    if (mode & 2) {
        QByteArray trame;
        TypeFormatFluxDonnees emission;
        emission.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
        emission.Cle = QStringLiteral("cle");
        TCommunicationTrames::PreparerTrameDestinataire(octets, emission, trame);
        octets = trame;
    }
    TObjetPossede<TCommunicationFuzz> communication(Creer<TCommunicationFuzz>());
    communication->Reponse = (mode & 4) == 0;
    const Ref<TBufferDynamique> buffer = NouveauBuffer();
    const sockaddr_in adresse{};
    const qsizetype morceau = (mode >> 3) == 0 ? octets.size() : qsizetype(mode >> 3) + 1;
    for (qsizetype position = 0; position < octets.size(); position += morceau) {
        const qsizetype n = std::min(morceau, octets.size() - position);
        buffer->Put(octets.constData() + position, uint32_t(n));
        communication->TraiterDonneesRecues(*buffer, adresse, format, QStringLiteral("fuzz"));
    }
    return 0;
}

ORV_CIBLE_FUZZ(trames_reseau, InitialiserFuzzTramesReseau, EssayerFuzzTramesReseau)
