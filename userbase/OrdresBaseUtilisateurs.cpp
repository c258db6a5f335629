/*
 * Carries a copy of the user base between two programs as a block of bytes inside a network
 * command. On the answering side, Traiter checks the sender's access and fills FFlux, which
 * TransfererModeReponse then writes out on one side and reads in on the other. GetReponseParDefaut
 * finally loads it into the local base. FPartiel travels both ways, so the two ends agree on which
 * part the stream holds.
 */
#include "userbase/OrdresBaseUtilisateurs.h"

#include "platform/stream/Stream.h"
#include "serialisation/BinaryFormatter.h"
#include "userbase/I_GestionNetBaseUtilisateurs.h"

namespace orv {

namespace {

IBinaryFormatter* FormateurBinaire(TChampsPersistants& AChamps)
{
    auto* binaire = dynamic_cast<IBinaryFormatter*>(AChamps.Formateur());
    if (binaire == nullptr)
        throw EArgumentException(QStringLiteral("Formateur binaire attendu"));
    return binaire;
}

} // namespace

TCommandeRecupererBaseUtilisateurs::TCommandeRecupererBaseUtilisateurs(bool AAutoLiberation)
    : TCommandeReseauBaseUtilisateurs(AAutoLiberation)
{}

TCommandeRecupererBaseUtilisateurs::TCommandeRecupererBaseUtilisateurs(IInterlocuteur* AInterlocuteur, bool APartiel)
    : TCommandeReseauBaseUtilisateurs(AInterlocuteur), FPartiel(APartiel)
{}

TCommandeRecupererBaseUtilisateurs::~TCommandeRecupererBaseUtilisateurs() = default;

// The pointer holds only until TransfererModeReponse reads an answer, which replaces the stream.
TMemoryStream* TCommandeRecupererBaseUtilisateurs::Flux()
{
    if (!FFlux)
        FFlux.reset(Creer<TMemoryStream>());
    return FFlux.get();
}

void TCommandeRecupererBaseUtilisateurs::TransfererModeRequete(TChampsPersistants& AChamps)
{
    TCommandeReseauBaseUtilisateurs::TransfererModeRequete(AChamps);
    AChamps.Champ(QStringLiteral("Partiel"), FPartiel);
}

void TCommandeRecupererBaseUtilisateurs::TransfererModeReponse(TChampsPersistants& AChamps)
{
    TCommandeReseauBaseUtilisateurs::TransfererModeReponse(AChamps);
    AChamps.Champ(QStringLiteral("Partiel"), FPartiel);
    // A trace gets the size alone, not the contents, and returns before a binary formatter is
    // required.
    if (AChamps.EnTrace()) {
        AChamps.Trace(QStringLiteral("Flux"), QString::number(FFlux ? FFlux->GetSize() : 0));
        return;
    }
    IBinaryFormatter* formateur = FormateurBinaire(AChamps);
    if (!AChamps.EnLecture()) {
        // Flux() rather than FFlux: if nothing was filled, an empty stream is made and the answer
        // keeps its layout.
        formateur->WriteFlux(Flux());
        return;
    }
    // The stream read whole first: a cut answer leaves the command's stream as it was.
    TObjetPossede<TMemoryStream> lu(Creer<TMemoryStream>());
    formateur->ReadFlux(lu.get());
    // Reading leaves the position after the last byte; the later load has to start at the first.
    lu->SetPosition(0);
    FFlux = std::move(lu);
}

void TCommandeRecupererBaseUtilisateurs::Traiter(Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    int32_t connexion = 0;
    const TypeAccesBaseUtilisateurs acces = AccesBaseUtilisateursContexte(connexion);
    if (acces == TypeAccesBaseUtilisateurs::ABU_Refuse) {
        AReponse = ResultatCommandeRefusee(ClassName());
        return;
    }
    Ref<IGestionNetBaseUtilisateurs> gestion = GetExtensionInterface<IGestionNetBaseUtilisateurs>();
    // Without a base the sender gets an explicit refusal, not an empty stream that would pass for
    // a success.
    if (!gestion || gestion->GetNetBase() == nullptr) {
        AReponse = ResultatCommandeRefusee(ClassName());
        return;
    }
    TMemoryStream* flux = Flux();
    // A command handled a second time must not put the bytes of its earlier answer in front of the
    // base.
    flux->Clear();
    try {
        // A client gets the base without its passwords; servers need them.
        if (acces == TypeAccesBaseUtilisateurs::ABU_Serveur)
            gestion->EcrireDansFlux(flux, FPartiel);
        else
            EcrireBaseSansMotsDePasse(*gestion, flux, FPartiel);
    } catch (...) {
        // No part of a base goes with the failure.
        flux->Clear();
        throw;
    }
}

void TCommandeRecupererBaseUtilisateurs::GetReponseParDefaut(Ref<IResultat>& AReponse)
{
    // A refusal (or a failure) of the controller stays the answer: there is nothing to read.
    if (FReponse && FReponse->EstErreur()) {
        AReponse = FReponse;
        return;
    }
    AReponse = nullptr;
    if (FFlux == nullptr || FFlux->GetSize() == 0)
        return;
    Ref<IGestionNetBaseUtilisateurs> gestion = GetExtensionInterface<IGestionNetBaseUtilisateurs>();
    // FPartiel was read back from the answer, so the stream is loaded in the form in which it was
    // written.
    if (gestion)
        gestion->LireDepuisFlux(FFlux.get(), FPartiel);
}

void InitialiserUniteOrdresBaseUtilisateurs()
{
    for (TClass classe : {TCommandeReseauBaseUtilisateurs::Classe(), TCommandeRecupererBaseUtilisateurs::Classe()})
        TObjetSerialisable::GetMetaInfoClasse(classe);
}

} // namespace orv
