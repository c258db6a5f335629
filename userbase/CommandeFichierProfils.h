#pragma once
// The command that hands the profiles file itself to the program that asks for it. For a
// server, the controller compacts the base first, so that the copy is its full image, then
// copies the whole file; an administrator's client gets a full image of the same layout in
// which every password is empty.
//
// Request: header only.
// Answer:  header | string file name (no folder) | i32 size, then the file's bytes

#include "platform/rtl/ResourceString.h"
#include "userbase/CommandeReseauBaseUtilisateurs.h"

namespace orv {

class TMemoryStream;

ORV_RESOURCESTRING(CommandeFichierProfils_RS_ProfilPasDispo, u"Profil pas dispo")

class TCommandeFichierProfils : public TCommandeReseau
{
    ORV_CLASSE(TCommandeFichierProfils, TCommandeReseau)
public:
    using TCommandeReseau::TCommandeReseau;
    ~TCommandeFichierProfils() override;

    void Traiter(Ref<IResultat>& AReponse) override;
    void TransfererModeReponse(TChampsPersistants& AChamps) override;

    const QString& NomFichier() const { return FNomFichier; }
    // Nil until the content is made or read; owned.
    TMemoryStream* Contenu() const { return FContenu; }

private:
    void RemplacerContenu(TMemoryStream* AContenu);

    QString FNomFichier;
    TMemoryStream* FContenu = nullptr;
};

void InitialiserUniteCommandeFichierProfils();

} // namespace orv
