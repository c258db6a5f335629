/*
 * Carries a user's choice of fields from a source to a form model and back. A source gathers its
 * offered fields through AjouterChampDisponible; InitialiserSelection copies them into lines, the
 * toggles work on those lines alone, and Valider hands the ticked names back, from which
 * InitialiserCorrespondance makes the columns. Until Valider the source is unchanged, so dropping
 * the model cancels the choice. The model keeps the source by bare pointer: the source must still
 * exist when Valider runs.
 */
#include "importexport/utilisateurs/ImportSourceAvecSelection.h"

namespace orv {

void TSourceImportAvecSelection::Reinitialiser()
{
    FChampSource.clear();
    FTousChampsSource.clear();
}

void TSourceImportAvecSelection::AjouterChampDisponible(const QString& ATable, const QString& AChamps)
{
    FTousChampsSource.push_back({ATable, AChamps});
}

void TSourceImportAvecSelection::InitialiserCorrespondance(std::unique_ptr<TCorrespondanceImport>& ACorrespondance)
{
    // A correspondence already there is emptied in place, so pointers to it stay good.
    if (!ACorrespondance)
        ACorrespondance = std::make_unique<TCorrespondanceImport>(true);
    else
        ACorrespondance->Vider();
    for (const QString& nom : FChampSource)
        ACorrespondance->AssocierChampSource(nom, nullptr);
}

void TModeleSelectionChamps::InitialiserSelection(TypeSourceImport ATypeSource, TSourceImportAvecSelection* ASource,
                                                  const TCorrespondanceImport* ACorresp)
{
    FTypeSource = ATypeSource;
    FSource = ASource;
    FLignes.clear();
    // Both flags start true and each field refutes one of them. With no field at all both stay
    // true, and CocheTitre, which tests FToutCoche first, answers Toutes.
    FToutCoche = true;
    FRienCoche = true;
    if (ASource == nullptr || (ATypeSource != tsiLDAP && ATypeSource != tsiSQL))
        return;
    const bool groupes = ATypeSource == tsiLDAP;
    int entete = -1;
    QString tablePrecedente;
    bool premier = true;
    for (const TypeChampSelection& champ : ASource->FTousChampsSource) {
        // A heading is added whenever the table differs from the previous field's, so a class's
        // fields must be offered in a row: tables A, A, B give two headings, but A, B, A give
        // three.
        if (groupes && (premier || champ.Table != tablePrecedente)) {
            FLignes.push_back({true, true, true, champ.Table, champ.Table});
            entete = int(FLignes.size()) - 1;
        }
        premier = false;
        tablePrecedente = champ.Table;
        TypeChampAffiche ligne;
        ligne.Nom = champ.Champs;
        ligne.Groupe = groupes ? champ.Table : QString();
        ligne.Selectionne = ASource->FChampSource.contains(champ.Champs, Qt::CaseInsensitive);
        ligne.EstImporte = ACorresp == nullptr || ACorresp->GetAssocie(champ.Champs) != nullptr;
        if (ligne.Selectionne)
            FRienCoche = false;
        else {
            FToutCoche = false;
            // The heading was pushed ticked; one unticked field is enough to untick it. For SQL
            // entete stays -1, as there are no headings.
            if (entete >= 0)
                FLignes[size_t(entete)].Selectionne = false;
        }
        FLignes.push_back(ligne);
    }
}

TModeleSelectionChamps::TypeCocheTitre TModeleSelectionChamps::CocheTitre() const
{
    if (FToutCoche)
        return TypeCocheTitre::Toutes;
    return FRienCoche ? TypeCocheTitre::Aucune : TypeCocheTitre::Certaines;
}

void TModeleSelectionChamps::BasculerTout()
{
    for (TypeChampAffiche& ligne : FLignes)
        ligne.Selectionne = !FToutCoche;
    // Takes the old FToutCoche, so it must come before the flip. From a partial choice (false)
    // everything gets ticked; only a second call clears it.
    FRienCoche = FToutCoche;
    FToutCoche = !FToutCoche;
}

void TModeleSelectionChamps::BasculerLigne(int ALigne)
{
    if (ALigne < 0 || ALigne >= int(FLignes.size()))
        return;
    TypeChampAffiche& ligne = FLignes[size_t(ALigne)];
    ligne.Selectionne = !ligne.Selectionne;
    if (ligne.EstGroupe)
        for (TypeChampAffiche& autre : FLignes)
            if (!autre.EstGroupe && autre.Groupe == ligne.Nom)
                autre.Selectionne = ligne.Selectionne;
    // Ticking may complete a group or the whole list, so each heading is first set ticked, then
    // unticked again by an unticked field below it; groupe is the last heading passed.
    if (ligne.Selectionne) {
        FRienCoche = false;
        FToutCoche = true;
        TypeChampAffiche* groupe = nullptr;
        for (TypeChampAffiche& l : FLignes) {
            if (l.EstGroupe) {
                l.Selectionne = true;
                groupe = &l;
            } else if (!l.Selectionne) {
                FToutCoche = false;
                if (groupe != nullptr)
                    groupe->Selectionne = false;
            }
        }
        return;
    }
    FToutCoche = false;
    FRienCoche = std::none_of(FLignes.begin(), FLignes.end(), [](const TypeChampAffiche& l) { return l.Selectionne; });
    if (!ligne.EstGroupe && !ligne.Groupe.isEmpty())
        for (int i = ALigne - 1; i >= 0; --i)
            if (FLignes[size_t(i)].EstGroupe && FLignes[size_t(i)].Nom == ligne.Groupe) {
                FLignes[size_t(i)].Selectionne = false;
                break;
            }
}

void TModeleSelectionChamps::Valider()
{
    if (FSource == nullptr || (FTypeSource != tsiLDAP && FTypeSource != tsiSQL))
        return;
    QStringList noms;
    for (const TypeChampAffiche& ligne : FLignes)
        if (ligne.Selectionne && !ligne.EstGroupe)
            noms << ligne.Nom;
    FSource->SetListeChamps(noms);
}

} // namespace orv
