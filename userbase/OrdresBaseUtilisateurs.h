#pragma once
// The command with which a program fetches the whole user base (or its users part: online
// accounts, groups, users and assignments) from the controller. It is sent as a synchronous
// order; the controller writes the base into the command's stream, and the requesting program
// reads the stream back into its own base.
//
// Request: header | u8 Partiel
// Answer:  header | u8 Partiel | i32 size, then the stream's bytes

#include "platform/stream/Stream.h"
#include "userbase/CommandeReseauBaseUtilisateurs.h"

namespace orv {

class TCommandeRecupererBaseUtilisateurs : public TCommandeReseauBaseUtilisateurs
{
    ORV_CLASSE(TCommandeRecupererBaseUtilisateurs, TCommandeReseauBaseUtilisateurs)
public:
    explicit TCommandeRecupererBaseUtilisateurs(bool AAutoLiberation = false);
    TCommandeRecupererBaseUtilisateurs(IInterlocuteur* AInterlocuteur, bool APartiel);
    ~TCommandeRecupererBaseUtilisateurs() override;

    void TransfererModeRequete(TChampsPersistants& AChamps) override;
    void TransfererModeReponse(TChampsPersistants& AChamps) override;
    // On the controller: the base written into the stream, for a sender the gate admits (an
    // administrator's client gets it without passwords).
    void Traiter(Ref<IResultat>& AReponse) override;
    // On the requesting program: the stream read into its own base. An error answer is kept
    // and nothing is read.
    void GetReponseParDefaut(Ref<IResultat>& AReponse) override;

    bool Partiel() const { return FPartiel; }
    // Made on first use; owned.
    TMemoryStream* Flux();

private:
    bool FPartiel = false;
    TObjetPossede<TMemoryStream> FFlux;
};

void InitialiserUniteOrdresBaseUtilisateurs();

} // namespace orv
