/*
 * Keeps results as a graph of counted references and turns a result into an exception that carries
 * it. Links are added through AjouterSousResultat, which first walks the candidate's descendants
 * to keep out cycles; the recursive flattening in GetTousSousResultats relies on that. Lever wraps
 * the result in an exception, and a higher layer may then put its own result on top with
 * AjouterResultatParent. The message of the exception is a copy, so it is set again whenever the
 * carried result changes.
 */
#include "serialisation/Resultat.h"

#include "platform/rtl/Exceptions.h"
#include "serialisation/ChampsPersistants.h"

#include <unordered_set>

namespace orv {

namespace {

// Whether AResultat is ARacine or one of its sub-results at any level. The walk keeps its own
// stack, and a result shared by several branches is looked into once.
bool Contient(IResultat* ARacine, IResultat* AResultat)
{
    if (ARacine == AResultat)
        return true;
    // A leaf is answered here, before the stack and the set are allocated.
    if (ARacine->NbSousResultats() == 0)
        return false;
    std::vector<IResultat*> aVisiter{ARacine};
    std::unordered_set<IResultat*> visites{ARacine};
    while (!aVisiter.empty()) {
        IResultat* courant = aVisiter.back();
        aVisiter.pop_back();
        for (const Ref<IResultat>& sousResultat : courant->GetSousResultats()) {
            if (sousResultat.get() == AResultat)
                return true;
            if (visites.insert(sousResultat.get()).second)
                aVisiter.push_back(sousResultat.get());
        }
    }
    return false;
}

} // namespace

IResultats TResultat::GetSousResultats()
{
    return IResultats(FSousResultats.data(), int32_t(FSousResultats.size()));
}

IResultats TResultat::GetTousSousResultats()
{
    std::vector<IResultats> descendances;
    descendances.reserve(FSousResultats.size());
    int32_t total = 0;
    // The first pass flattens each branch and counts it, so that the array is allocated once at
    // its final size. With A holding A1 and A2, and B holding nothing, total is 3 + 1 = 4 and the
    // order is A, A1, A2, B. A result shared by two branches appears once under each.
    for (const Ref<IResultat>& sousResultat : FSousResultats) {
        descendances.push_back(sousResultat->GetTousSousResultats());
        total += 1 + descendances.back().Length();
    }
    IResultats tous(total);
    Ref<IResultat>* place = tous.DonneesPrivees();
    for (size_t i = 0; i < FSousResultats.size(); ++i) {
        *place++ = FSousResultats[i];
        for (const Ref<IResultat>& descendant : descendances[i])
            *place++ = descendant;
    }
    return tous;
}

void TResultat::Lever()
{
    // This reference keeps the result alive until the exception holds its own.
    Ref<IResultat> moi(static_cast<IResultat*>(this));
    if (EstAnnulation())
        throw EResultatAnnulation(moi);
    throw EResultat(moi);
}

void TResultat::AjouterSousResultat(IResultat* AResultat)
{
    if (!AResultat)
        return;
    // The search starts from AResultat: the new link closes a loop exactly when this result can
    // already be reached from there. Adding the same sub-result twice is accepted.
    if (Contient(AResultat, static_cast<IResultat*>(this)))
        throw EArgumentException(Resultat_RS_SousResultatCyclique());
    FSousResultats.emplace_back(AResultat);
}

void TResultat::AjouterA(IResultat* AParent)
{
    if (AParent)
        AParent->AjouterSousResultat(this);
}

void TResultat::TransfererChamps(TChampsPersistants& AChamps)
{
    TObjetSerialisable::TransfererChamps(AChamps);
    AChamps.ListeObjets(QStringLiteral("SousResultat"), FSousResultats);
}

EResultat::EResultat(const Ref<IResultat>& AResultat) : FResultat(AResultat)
{
    if (FResultat)
        SetMessage(FResultat->GetMessage());
}

void EResultat::AjouterResultatParent(const Ref<IResultat>& AResultat)
{
    if (!AResultat)
        return;
    // This call comes first because it may raise, and FResultat and the message must then be
    // unchanged. It also gives the old result a new holder before FResultat lets it go.
    AResultat->AjouterSousResultat(FResultat.get());
    FResultat = AResultat;
    SetMessage(FResultat->GetMessage());
}

void EResultat::TransfererChamps(TChampsPersistants& AChamps)
{
    EExceptionSerialisable::TransfererChamps(AChamps);
    AChamps.Objet(QStringLiteral("Resultat"), FResultat, TypeLectureObjet::loFacultatif);
    if (AChamps.EnLecture() && FResultat)
        SetMessage(FResultat->GetMessage());
}

void EResultat::DeclarerMetaInfo(TClass AClasse, IMetaInfoClasse* AMetaInfo)
{
    TCustomInstanciateur::Attacher<TInstanciateurEResultat>(AClasse, AMetaInfo);
}

void InitialiserUniteResultat()
{
    // Results written by another program are read back by name from the start.
    TObjetSerialisable::GetMetaInfoClasse(TResultat::Classe());
    EExceptionSerialisable::DeclarerMetaInfoClasse(EResultat::Classe());
    EExceptionSerialisable::DeclarerMetaInfoClasse(EResultatAnnulation::Classe());
}

} // namespace orv
