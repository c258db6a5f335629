#pragma once

// The other side of a communication in tests: it builds the frames a peer sends (the test's
// subclass says which) and reads those it gets, over the communication's own codec.

#include "network/BufferDynamique.h"
#include "network/ConstantesProtocole.h"
#include "network/VclCommIp.h"

#include <netinet/in.h>

#include <vector>

namespace orv {

class TPairTramesEssai : public TCommunicationIp
{
public:
    TPairTramesEssai() : TCommunicationIp(nullptr) { FActif = true; }

    // The frames complete in what was read so far; what is left waits in the buffer.
    std::vector<TypeMessageRecu> Lire(const QByteArray& AOctets)
    {
        FRecu->Put(AOctets.constData(), uint32_t(AOctets.size()));
        std::vector<TypeMessageRecu> messages;
        TypeMessageRecu message;
        while (LireTrame(*FRecu, sockaddr_in{}, FFormat, QString(), message))
            messages.push_back(std::move(message));
        return messages;
    }

protected:
    // A row the peer only needs to know, never to handle.
    void DefinirOrdreIgnore(uint32_t ACode, const QString& ANom, uint32_t AMinimum)
    {
        DefinirOrdreReseau(
            ACode, ANom, AMinimum, PlafondTailleOrdre,
            [](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const void*, uint32_t) { return true; });
    }
    QString GetPortServeur() const override { return FPortLocal; }
    void EnvoyerTrame(const TypeInfosEchange&, const QByteArray& AEnveloppe) override { FEnveloppe = AEnveloppe; }

    // The last frame built.
    QByteArray FEnveloppe;

private:
    TObjetPossede<TBufferDynamique> FRecu{Creer<TBufferDynamique>(512u)};
    TypeFormatFluxDonnees FFormat;
};

} // namespace orv
