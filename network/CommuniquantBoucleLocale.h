#pragma once
// An endpoint that sends to a peer in the same program: each order is written in request mode
// as a frame would carry it, read back on the far side from those bytes only (made from the
// classes the far side allows), executed on the far side's interlocutor, and its answer written
// in answer mode and read back on the sending side, as the endpoint over TCP does. A failure on
// the far side comes back as the exception order, which raises it again in the caller. Used to
// run calls between two bases of one test or benchmark with nothing but the bytes in between.

#include "network/FabriqueOrdresReseau.h"
#include "network/I_Interlocuteur.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>

namespace orv {

ORV_RESOURCESTRING(CommuniquantBoucleLocale_RS_ReponseInattendue_SS,
                   u"Réponse inattendue du serveur \"%0:s\" au lieu de \"%1:s\"")
ORV_RESOURCESTRING(CommuniquantBoucleLocale_RS_PerteConnexion,
                   u"Erreur réseau : probablement dûe à une perte de connexion")

class TCommuniquantBoucleLocale : public TObjetInterfacable, public ICommuniquantReseau
{
    ORV_CLASSE(TCommuniquantBoucleLocale, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ICommuniquantReseau)
public:
    // AInterlocuteurDistant: the interlocutor received orders run on, with its context and
    // lists; AIdentConnexion: the sender's connection as the far side sees it. Freed at its
    // last reference.
    TCommuniquantBoucleLocale(IInterlocuteur* AInterlocuteurDistant, int32_t AIdentConnexion = 1);

    // The classes of order the far side makes from requests (none at first), and those the
    // sending side makes from answers of another class (the exception order at first).
    TFabriqueOrdresReseau& FabriqueDistante() { return FFabriqueDistante; }
    TFabriqueOrdresReseau& FabriqueLocale() { return FFabriqueLocale; }

    // Nothing is sent for an order that awaits no answer; an answer that does not come raises.
    void EnvoyerOrdreSynchrone(uint8_t ATransport, const TypeInfosEchange& AInfosEchange, TOrdreReseau* AOrdre,
                               int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) override;
    // Executed on the far side at once; no answer.
    void EnvoyerOrdreAsynchrone(uint8_t ATransport, const TypeInfosEchange& AInfosEchange, TOrdreReseau* AOrdre,
                                int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) override;
    TGestionnaireInvocateursMultiples* GetGestionnaireInvocateurs() override { return nullptr; }
    bool GetActifUdp() override { return FActif; }
    bool GetActif() override { return FActif; }
    void SetActif(bool AActif) { FActif = AActif; }

    // The bytes of the last request and of the last answer, as a frame would carry them.
    const QByteArray& DerniereRequete() const { return FDerniereRequete; }
    const QByteArray& DerniereReponse() const { return FDerniereReponse; }

    // The far side: the order read from ARequete, executed, and its answer (or the exception
    // order) when the sender waits; empty otherwise. Given bytes no caller of this program would
    // send, it shows what a peer's own bytes meet.
    QByteArray Recevoir(const QByteArray& ARequete);

private:
    Ref<IInterlocuteur> FInterlocuteurDistant;
    int32_t FIdentConnexion;
    TFabriqueOrdresReseau FFabriqueDistante;
    TFabriqueOrdresReseau FFabriqueLocale;
    bool FActif = true;
    QByteArray FDerniereRequete;
    QByteArray FDerniereReponse;
};

} // namespace orv
