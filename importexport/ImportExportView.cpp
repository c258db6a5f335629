#include "importexport/ImportExportView.h"

#include "serialisation/Proprietes.h"

#include <algorithm>

namespace orv {

namespace {
const QString KDernierFichierNom = QStringLiteral("DernierFichier.Nom");
}

TViewImportExportTable::TViewImportExportTable(const QString& ALibelle, const TypeFabriqueImportExport& AClasse,
                                               const std::vector<TypeViewImportExportChamp>& AChamps,
                                               const std::vector<TypeViewImportExportChampCategorie>& ACategories)
    : FTable(AClasse ? AClasse() : nullptr), FLibelle(ALibelle)
{
    AjouterChamps(AChamps);
    if (!FTable)
        return;
    for (const auto& c : ACategories) {
        const QString path = FTable->GetPathChampParNomRef(c.NomRef);
        if (path.isEmpty())
            continue;
        const int p = GetPositionChampParNom(path);
        if (p >= 0)
            FListeViewChamps[size_t(p)].Categories << c.Categorie;
    }
    for (auto* g : FTable->FChamps) {
        if (!g->EstComposite())
            continue;
        auto it = std::find_if(AChamps.begin(), AChamps.end(),
                               [&](const auto& c) { return FTable->GetPathChampParNomRef(c.NomRef) == g->GetPath(); });
        if (it == AChamps.end())
            continue;
        QStringList L;
        if (!it->NomAffichage.isEmpty())
            L << it->NomAffichage;
        CategoriesDesComposites(g, L, AChamps);
    }
}

void TViewImportExportTable::CategoriesDesComposites(TChampImportExport* G, QStringList& L,
                                                     const std::vector<TypeViewImportExportChamp>& AChamps)
{
    for (auto* D : G->FSousChamps) {
        const int p = GetPositionChampParNom(D->GetPath());
        if (!D->EstComposite()) {
            if (!L.isEmpty() && p >= 0)
                FListeViewChamps[size_t(p)].Categories << L;
            continue;
        }
        if (!L.isEmpty() && p >= 0 && FListeViewChamps[size_t(p)].TailleFixe >= 1)
            FListeViewChamps[size_t(p)].Categories << L;
        auto it = std::find_if(AChamps.begin(), AChamps.end(), [&](const auto& c) { return c.NomRef == D->FNom; });
        if (it == AChamps.end())
            continue;
        const bool empile = !it->NomAffichage.isEmpty();
        if (empile)
            L << it->NomAffichage;
        CategoriesDesComposites(D, L, AChamps);
        if (empile)
            L.removeLast();
    }
}

void TViewImportExportTable::AjouterChamps(const std::vector<TypeViewImportExportChamp>& AChamps)
{
    if (!FTable)
        return;
    for (const auto& c : AChamps) {
        if (c.NomAffichage.isEmpty() || c.TailleFixe <= 0)
            continue;
        const QString path = FTable->GetPathChampParNomRef(c.NomRef);
        if (path.isEmpty() || FChampsDisponibles.contains(path))
            continue;
        FListeViewChamps.push_back({path, {}, c.NomAffichage, c.TailleFixe});
        FChampsDisponibles << path;
    }
}

QString TViewImportExportTable::GetNomChampParPosition(int APosition) const
{
    return APosition >= 0 && APosition < GetNombreChamps() ? FListeViewChamps[size_t(APosition)].NomRef : QString();
}

int TViewImportExportTable::GetPositionChampParNom(const QString& ANomChamp) const
{
    for (int i = 0; i < GetNombreChamps(); ++i)
        if (FListeViewChamps[size_t(i)].NomRef == ANomChamp)
            return i;
    return -1;
}

QString TViewImportExportTable::GetLibelleChampParPosition(int APosition, bool AAvecCategorie) const
{
    if (APosition < 0 || APosition >= GetNombreChamps())
        return QString();
    const auto& c = FListeViewChamps[size_t(APosition)];
    if (!AAvecCategorie || c.Categories.isEmpty())
        return c.NomAffichage;
    return c.Categories.join(QStringLiteral(" - ")) + QStringLiteral(" - ") + c.NomAffichage;
}

QString TViewImportExportTable::GetLibelleChampParNom(const QString& ANomChamp, bool AAvecCategorie) const
{
    return GetLibelleChampParPosition(GetPositionChampParNom(ANomChamp), AAvecCategorie);
}

QStringList TViewImportExportTable::GetCategoriesChampParPosition(int APosition) const
{
    return APosition >= 0 && APosition < GetNombreChamps() ? FListeViewChamps[size_t(APosition)].Categories
                                                           : QStringList();
}

void TViewImportExportBase::AjouterTable(const QString& ANomRef, const QString& ALibelle,
                                         const TypeFabriqueImportExport& AClasse,
                                         const std::vector<TypeViewImportExportChamp>& AChamps, const QString& ANomFic)
{
    FListeDescTable.push_back({ANomRef, ALibelle, AClasse, AChamps, {}, ANomFic});
}

void TViewImportExportBase::SetTableActive(int APosition)
{
    if (APosition < 0 || APosition >= GetNombreTables())
        return;
    FViewTable.reset();
    const auto& d = FListeDescTable[size_t(APosition)];
    FViewTable = std::make_unique<TViewImportExportTable>(d.Libelle, d.Classe, d.Champs, d.Categories);
    FPositionCourante = APosition;
}

QString TViewImportExportBase::GetLibelleTableParPosition(int APosition) const
{
    return APosition >= 0 && APosition < GetNombreTables() ? FListeDescTable[size_t(APosition)].Libelle : QString();
}

int TViewImportExportBase::GetPositionParNomRefTable(const QString& ALibelle) const
{
    for (int i = 0; i < GetNombreTables(); ++i)
        if (FListeDescTable[size_t(i)].NomRef == ALibelle)
            return i;
    return 0;
}

QString TViewImportExportBase::GetNomFichierTableCourante() const
{
    return FPositionCourante >= 0 ? FListeDescTable[size_t(FPositionCourante)].NomFic : QString();
}

QString TViewImportExportBase::GetNomRefTableCourante() const
{
    return FPositionCourante >= 0 ? FListeDescTable[size_t(FPositionCourante)].NomRef : QString();
}

void TViewImportBase::LireOptions(TProprietes& AProprietes, TCorrespondanceImport* ACorresp)
{
    if (FPositionCourante < 0 || !FViewTable)
        return;
    TProprietes* sous = AProprietes.Get(GetNomRefTableCourante(), static_cast<TProprietes*>(nullptr));
    if (!sous) {
        if (ACorresp)
            ACorresp->Vider();
        return;
    }
    FViewTable->FNomFichier = sous->Get(KDernierFichierNom, GetNomFichierTableCourante());
    if (ACorresp && GetTable())
        GetTable()->ChargerCorrespondance(*ACorresp, *sous);
}

void TViewImportBase::EcrireOptions(TProprietes& AProprietes, const TCorrespondanceImport* ACorresp)
{
    if (FPositionCourante < 0 || !FViewTable)
        return;
    const QString nom = GetNomRefTableCourante();
    TProprietes* sous = AProprietes.Get(nom, static_cast<TProprietes*>(nullptr));
    if (!sous) {
        AProprietes.Ajouter(nom, TypeValeurProp::De(Creer<TProprietes>()));
        sous = AProprietes.Get(nom, static_cast<TProprietes*>(nullptr));
    }
    sous->Vider();
    sous->Affecter(KDernierFichierNom, TypeValeurProp::De(FViewTable->FNomFichier));
    if (ACorresp)
        ACorresp->Sauvegarder(*sous);
}

} // namespace orv
