/*
 * Links source column names to import or export fields through FListe, a list of name and field
 * pairs in which a null field marks a name without a link. On the import side the list stays
 * sorted by name without regard to case, which its binary search relies on, and each incoming
 * value is passed to the field linked to its column. On the export side the order of the list is
 * the order of the columns, and a shared cursor, FIdxSousChamp, walks it for names and for data.
 * The base also works out which required fields still have no link.
 */
#include "importexport/ImportExportCorrespondance.h"

#include "serialisation/Proprietes.h"

#include <algorithm>

namespace orv {

// Sorting, searching and duplicate detection on the import side must all use this one comparison,
// or the binary search would miss entries.
int ComparerNomsSources(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive);
}

// Exact, case-sensitive search from the start; -1 when the name is absent.
int TCorrespondanceImportExport::Chercher(const QString& AChampSource) const
{
    for (size_t i = 0; i < FListe.size(); ++i)
        if (FListe[i].first == AChampSource)
            return int(i);
    return -1;
}

void TCorrespondanceImportExport::Inserer(const QString& AChampSource, TChampImportExport* AChamp)
{
    FListe.emplace_back(AChampSource, AChamp);
}

// A field that refuses multiple links first loses its old source, whose name stays in the list.
// With A linked to F, linking B to F leaves A with null and B with F. A null AChamp simply unlinks
// the source.
void TCorrespondanceImportExport::AssocierChampSource(const QString& AChampSource, TChampImportExport* AChamp)
{
    if (AChamp && !AChamp->AutoriseAssociationMultiple())
        for (auto& e : FListe)
            if (e.second == AChamp) {
                e.second = nullptr;
                break;
            }
    const int i = Chercher(AChampSource);
    if (i < 0)
        Inserer(AChampSource, AChamp);
    else
        FListe[size_t(i)].second = AChamp;
}

bool TCorrespondanceImportExport::EstAssocie(const TChampImportExport* AChamp) const
{
    return AChamp && std::any_of(FListe.begin(), FListe.end(), [&](auto& e) { return e.second == AChamp; });
}

// A composite is concerned as soon as it, or a sub-field at any depth, is linked.
bool TCorrespondanceImportExport::ConcerneChamp(const TChampImportExport* AChamp) const
{
    if (!AChamp)
        return false;
    if (EstAssocie(AChamp))
        return true;
    return std::any_of(AChamp->FSousChamps.begin(), AChamp->FSousChamps.end(),
                       [&](auto* s) { return ConcerneChamp(s); });
}

// A mandatory field is required if it has no parent or its parent is required. An optional
// composite becomes required once something in it is linked and it has a mandatory direct child:
// linking one optional sub-field thus makes its mandatory sibling required too. An optional simple
// field is required when its required parent has no mandatory child, since one of the children
// must then supply the value.
bool TCorrespondanceImportExport::RequiertChamp(const TChampImportExport* F) const
{
    const TChampImportExport* P = F->FPereComposite;
    if (F->FEstObligatoire)
        return !P || RequiertChamp(P);
    if (F->EstComposite()) {
        if (ConcerneChamp(F) && F->AUnFilsDirectObligatoire())
            return true;
        return P && P->FEstObligatoire && !P->AUnFilsDirectObligatoire() && !ConcerneChamp(P);
    }
    return P && RequiertChamp(P) && !P->AUnFilsDirectObligatoire();
}

bool TCorrespondanceImportExport::ChampEstManquant(const TChampImportExport* F) const
{
    if (!RequiertChamp(F) || ConcerneChamp(F))
        return false;
    const TChampImportExport* P = F->FPereComposite;
    // Here any one child is enough. If a and b are optional children of a required composite,
    // linking a means b is not missing; with no link at all, both are.
    if (P && RequiertChamp(P) && !P->AUnFilsDirectObligatoire())
        return !ConcerneChamp(P);
    return true;
}

// A source without a link is saved with an empty field name, so the name itself is not lost.
void TCorrespondanceImportExport::Sauvegarder(TProprietes& AProprietes) const
{
    for (const auto& [nom, champ] : FListe)
        AProprietes.Ajouter(nom, TypeValeurProp::De(champ ? champ->FNom : QString()));
}

// Index of the first entry not below the name, or the list size if there is none; it is also the
// insertion point that keeps the order.
int TCorrespondanceImport::Borne(const QString& AChampSource) const
{
    auto it = std::lower_bound(FListe.begin(), FListe.end(), AChampSource, [](const TypeEntree& e, const QString& n) {
        return ComparerNomsSources(e.first, n) < 0;
    });
    return int(it - FListe.begin());
}

int TCorrespondanceImport::Chercher(const QString& AChampSource) const
{
    const int i = Borne(AChampSource);
    if (i < int(FListe.size()) && ComparerNomsSources(FListe[size_t(i)].first, AChampSource) == 0)
        return i;
    return -1;
}

// The duplicate test ignores case and comes before the insertion, so a refusal leaves the list
// unchanged.
void TCorrespondanceImport::Inserer(const QString& AChampSource, TChampImportExport* AChamp)
{
    if (Chercher(AChampSource) >= 0)
        throw EListError(SysUtils_RS_DoublonsNonAutorises());
    FListe.insert(FListe.begin() + Borne(AChampSource), TypeEntree(AChampSource, AChamp));
}

// Null means either an unknown source or a known one without a link.
TChampImport* TCorrespondanceImport::GetAssocie(const QString& AChampSource) const
{
    const int i = Chercher(AChampSource);
    return i < 0 ? nullptr : static_cast<TChampImport*>(FListe[size_t(i)].second);
}

TChampImport* TCorrespondanceImport::GetAssocie(int AIndex) const
{
    if (AIndex < 0 || AIndex >= int(FListe.size()))
        return nullptr;
    return static_cast<TChampImport*>(FListe[size_t(AIndex)].second);
}

QString TCorrespondanceImport::GetChampSource(int AIndex) const
{
    if (AIndex < 0 || AIndex >= int(FListe.size()))
        return QString();
    return FListe[size_t(AIndex)].first;
}

// Counts linked sources, so a field linked to two sources counts twice.
int TCorrespondanceImport::NbChampsAssocies() const
{
    return int(std::count_if(FListe.begin(), FListe.end(), [](auto& e) { return e.second != nullptr; }));
}

QString TCorrespondanceImport::ChampSourceOf(const TChampImportExport* AChamp) const
{
    if (!AChamp)
        return QString();
    for (const auto& e : FListe)
        if (e.second == AChamp)
            return e.first;
    return QString();
}

// Works on a copy, so a duplicate leaves FListe untouched. After sorting, equal names are
// neighbours: adding "Prenom" and "NOM" to a list holding "Nom" puts "Nom" and "NOM" side by side
// and throws.
void TCorrespondanceImport::AjouterChampsSources(const QStringList& ANoms)
{
    std::vector<TypeEntree> liste = FListe;
    liste.reserve(liste.size() + size_t(ANoms.size()));
    for (const QString& nom : ANoms)
        liste.emplace_back(nom, nullptr);
    const auto avant = [](const TypeEntree& A, const TypeEntree& B) {
        return ComparerNomsSources(A.first, B.first) < 0;
    };
    std::stable_sort(liste.begin(), liste.end(), avant);
    if (std::adjacent_find(liste.begin(), liste.end(), [](const TypeEntree& A, const TypeEntree& B) {
            return ComparerNomsSources(A.first, B.first) == 0;
        }) != liste.end())
        throw EListError(SysUtils_RS_DoublonsNonAutorises());
    FListe = std::move(liste);
}

void TCorrespondanceImport::ChangerChampSource(const QString& AOld, const QString& ANew)
{
    const int i = Chercher(AOld);
    if (i < 0)
        return;
    // The new name is checked before the old one goes, so a refused rename keeps the link.
    const int j = Chercher(ANew);
    // j equals i when only the case changes, as from "nom" to "Nom", which is allowed.
    if (j >= 0 && j != i)
        throw EListError(SysUtils_RS_DoublonsNonAutorises());
    TChampImportExport* champ = FListe[size_t(i)].second;
    // The old entry must go first, or Inserer would take a change of case for a duplicate;
    // inserting again also puts the new name at its sorted place.
    FListe.erase(FListe.begin() + i);
    Inserer(ANew, champ);
}

template <typename TypeDonner>
bool TCorrespondanceImport::Notifier(const QString& AChampSource, TypeDonner&& ADonner)
{
    TChampImport* champ = GetAssocie(AChampSource);
    if (!champ)
        return false;
    // Recorded before the call so that the field is still known if the assignment throws.
    FDernierChampNotifie = champ;
    try {
        ADonner(*champ);
    } catch (const EExceptionImportExport&) {
        throw;
    } catch (const Exception& e) {
        throw EWrappeurExceptionChampImportExport(AChampSource, e.Message());
    } catch (const std::exception& e) {
        throw EWrappeurExceptionChampImportExport(AChampSource, QString::fromUtf8(e.what()));
    }
    return true;
}

bool TCorrespondanceImport::NotifierDonneeImport(const QString& AChampSource, TOptionsFormatImportExport* AFormat,
                                                 const QString& AData)
{
    return Notifier(AChampSource, [&](TChampImport& AChamp) { AChamp.SetFrom(AData, AFormat, FAutoCorrection); });
}

bool TCorrespondanceImport::NotifierDonneeImport(const QString& AChampSource, TOptionsFormatImportExport* AFormat,
                                                 const TCelluleTexte& ACellule)
{
    return Notifier(AChampSource,
                    [&](TChampImport& AChamp) { AChamp.SetFromCellule(ACellule, AFormat, FAutoCorrection); });
}

// Removing the field first prevents a second column for it; adding it again moves it to the end.
void TCorrespondanceExport::AjouterChampAExporter(TChampExport* AChamp)
{
    if (!AChamp)
        return;
    SupprimerChampAExporter(AChamp);
    FListe.emplace_back(AChamp->FNom, AChamp);
}

void TCorrespondanceExport::SupprimerChampAExporter(TChampExport* AChamp)
{
    auto it = std::find_if(FListe.begin(), FListe.end(), [&](auto& e) { return e.second == AChamp; });
    if (it != FListe.end())
        FListe.erase(it);
}

// Under tfelUneParColonne, the last replaceable composite gives way to its sub-fields at the same
// position: A, G, B becomes A, g1, g2, B. The search runs from the end and stops after one
// replacement.
void TCorrespondanceExport::InitialiserArbre(TOptionsFormatImportExport* AFormat)
{
    for (auto& e : FListe)
        if (e.second)
            e.second->Initialiser(AFormat);
    if (!AFormat || AFormat->FOptionListe != tfelUneParColonne)
        return;
    for (int i = int(FListe.size()) - 1; i >= 0; --i) {
        TChampImportExport* g = FListe[size_t(i)].second;
        if (!g || !g->EstCompositeRemplacable())
            continue;
        std::vector<TypeEntree> fils;
        for (auto* s : g->FSousChamps) {
            s->Initialiser(AFormat);
            fils.emplace_back(s->GetPath(), s);
        }
        FListe.erase(FListe.begin() + i);
        FListe.insert(FListe.begin() + i, fils.begin(), fils.end());
        return;
    }
}

// Neither this method nor GetNextDonneeExport sets the cursor back to 0, so it must be reset
// between the pass over names and the pass over data.
bool TCorrespondanceExport::GetNextNomColonne(TChampExport*& AChamp, QString& ANomColonne)
{
    if (FIdxSousChamp >= int(FListe.size()))
        return false;
    AChamp = dynamic_cast<TChampExport*>(FListe[size_t(FIdxSousChamp++)].second);
    ANomColonne = AChamp ? AChamp->GetNomColonne() : QString();
    return true;
}

bool TCorrespondanceExport::GetNextDonneeExport(TOptionsFormatImportExport* AFormat, TChampExport*& AChamp,
                                                QString& AData)
{
    if (FIdxSousChamp >= int(FListe.size()))
        return false;
    AChamp = dynamic_cast<TChampExport*>(FListe[size_t(FIdxSousChamp)].second);
    if (!AChamp)
        throw EChampExportVide(QString());
    try {
        AChamp->GetAs(AData, AFormat);
    } catch (const EExceptionImportExport&) {
        throw;
    } catch (const Exception& e) {
        throw EWrappeurExceptionChampImportExport(AChamp->FNom, e.Message());
    } catch (const std::exception& e) {
        throw EWrappeurExceptionChampImportExport(AChamp->FNom, QString::fromUtf8(e.what()));
    }
    // Advances only after success; after an exception the cursor still points at the field that
    // failed.
    ++FIdxSousChamp;
    return true;
}

} // namespace orv
