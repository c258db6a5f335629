/*
 * Gathers the failures of several steps under one heading error. The public functions differ in
 * how they obtain the result and the message, and all end in Ajouter, which creates the heading on
 * the first failure and appends to it after that.
 */
#include "serialisation/Erreur.h"

#include "serialisation/ChampsPersistants.h"

namespace orv {

namespace {

// AMessage is a callable, run only when the heading is missing. If two steps fail, the first call
// creates the heading with its message, and the second only adds a sub-result, its own message
// unused.
template <class F>
void Ajouter(IResultat* AResultat, Ref<IErreur>& AErreur, F AMessage)
{
    if (AResultat == nullptr)
        return;
    if (!AErreur)
        AErreur = CreerRef<TErreur>(AMessage());
    AErreur->AjouterSousResultat(AResultat);
}

} // namespace

void TErreur_::AjouterDansErreur(Ref<IErreur>& AErreur, const QString& AMessage)
{
    AjouterAErreur(this, AErreur, AMessage);
}

void TErreur::TransfererChamps(TChampsPersistants& AChamps)
{
    TErreur_::TransfererChamps(AChamps);
    AChamps.Champ(QStringLiteral("Message"), FMessage);
}

void AjouterAErreur(IResultat* AResultat, Ref<IErreur>& AErreur, const QString& AMessage)
{
    Ajouter(AResultat, AErreur, [&] { return AMessage; });
}

void AjouterAErreurParInterface(IInterface* ASource, Ref<IErreur>& AErreur, const QString& AMessage)
{
    // The temporary from Supports lives until the end of the full expression, so the raw pointer
    // stays valid throughout the call.
    AjouterAErreur(Supports<IResultat>(ASource).get(), AErreur, AMessage);
}

void AjouterAErreurFmt(IInterface* ASource, Ref<IErreur>& AErreur, const QString& AFormat,
                       std::initializer_list<TVarRec> AArgs)
{
    Ajouter(Supports<IResultat>(ASource).get(), AErreur, [&] { return Format(AFormat, AArgs); });
}

void InitialiserUniteErreur()
{
    TObjetSerialisable::GetMetaInfoClasse(TErreur::Classe());
    TObjetSerialisable::GetMetaInfoClasse(TErreurAnnulation::Classe());
    // Also sent in answers: readable by name from the start like the others.
    TObjetSerialisable::GetMetaInfoClasse(TErreurStatut::Classe());
}

} // namespace orv
