/*
 * Holds a change to one parameter set: the set's name, a 32-bit value and a dictionary of
 * parameters owned by the command. The constructor and LireCommande both fill the dictionary
 * through Add, so a duplicate name is refused on either path. Nothing here applies the change; the
 * getters hand the content to whoever does.
 */
#include "tables/file/CommandeModificationParametreBase.h"

#include "tables/file/DictionnaireParametres.h"

#include <algorithm>

namespace orv {

namespace {

// Each parameter takes at least its name's byte count and its meta-information name's.
constexpr int64_t TailleMinimaleParametre = 8;

} // namespace

TCommandeModificationParametreBase::TCommandeModificationParametreBase(TCustomNetDonnee* ADonnee,
                                                                       const QString& ANomJeu, int32_t AValeur,
                                                                       TOpenArray<Ref<ICustomParametre>> AParametres)
    : TCommandeModification(ADonnee, ActionsFichierEtClients), FNomJeu(ANomJeu), FValeur(AValeur),
      FParametres(Creer<TDictionnaireParametres>())
{
    // The destructor does not run for an object whose constructor raises, so the dictionary has to
    // be freed here before the exception goes on.
    try {
        for (const Ref<ICustomParametre>& parametre : AParametres)
            FParametres->Add(parametre->GetNom(), parametre);
    } catch (...) {
        TObject::Free(FParametres);
        throw;
    }
}

TCommandeModificationParametreBase::TCommandeModificationParametreBase(bool AAutoLiberation)
    : TCommandeModification(AAutoLiberation)
{}

TCommandeModificationParametreBase::~TCommandeModificationParametreBase()
{
    TObject::Free(FParametres);
}

void TCommandeModificationParametreBase::EcrireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TCommandeModification::EcrireCommande(AFormateur, AFormat);
    AFormateur->WriteString(FNomJeu);
    AFormateur->WriteLongInt(FValeur);
    QStringList noms;
    // A command built for reading has no dictionary until it is read; it is written with a count
    // of 0.
    if (FParametres)
        for (auto entree = FParametres->begin(); entree != FParametres->end(); ++entree)
            noms.push_back(entree.key());
    // The hash iterates in no defined order; sorting makes the same parameters come out in the
    // same sequence on each writing.
    std::sort(noms.begin(), noms.end());
    AFormateur->WriteLongInt(int32_t(noms.size()));
    for (const QString& nom : noms) {
        AFormateur->WriteString(nom);
        AFormateur->EcrireInterface(FParametres->GetParametre(nom).get(), TFSElements::Classe());
    }
}

void TCommandeModificationParametreBase::LireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TCommandeModification::LireCommande(AFormateur, AFormat);
    int32_t nombre = 0;
    AFormateur->ReadString(FNomJeu);
    AFormateur->ReadLongInt(FValeur);
    AFormateur->ReadLongInt(nombre);
    // The division bounds the count by what is left after it: with 20 bytes remaining, 20 / 8
    // gives 2, so a count of 3 raises before the loop starts.
    if (nombre < 0 || nombre > AFormateur->GetFlux()->Restant() / TailleMinimaleParametre)
        throw EReadError();
    // Created even for a count of 0, so GetParametres then gives an empty dictionary, not nil.
    if (!FParametres)
        FParametres = Creer<TDictionnaireParametres>();
    for (int32_t i = 0; i < nombre; ++i) {
        QString nom;
        AFormateur->ReadString(nom);
        Ref<IInterface> lu = AFormateur->LireInterface(TFSElements::Classe());
        Ref<ICustomParametre> parametre = Supports<ICustomParametre>(lu);
        if (!parametre)
            throw EIntfCastError(SysUtils_RS_IntfCastError());
        // The name travels beside the element; setting it back makes GetNom agree with the
        // dictionary key, as it does for a command built from parameters.
        parametre->SetNom(nom);
        FParametres->Add(nom, parametre);
    }
}

Ref<IMetaInfo> TCommandeModificationParametreBase::GetMetaInfoAlias()
{
    return TSingletonMetaInfo::GetMetaInfo("{D3580BD0-AD6B-4EFC-9406-D80C72135C16}"_guid, QStringLiteral("MP"));
}

void InitialiserUniteCommandeModificationParametreBase()
{
    TCommandeModificationParametreBase::GetMetaInfoClasse(TCommandeModificationParametreBase::Classe());
}

} // namespace orv
