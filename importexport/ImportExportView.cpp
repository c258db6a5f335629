/*
 * Holds what the import and export screens show of a table and turns the user's choices into a
 * correspondence and saved settings. SetTableActive builds a view table from a registered
 * description; its constructor asks the factory for the table, lists the displayable fields and
 * gives each its categories. From then on, display order and export selection are edited through
 * that view. The LireOptions and EcrireOptions of the import and export views work on the active
 * table's own property set, so they do nothing until a table is active. The target's settings
 * (type, header, separator, encoding) are read and written apart from any table.
 */
#include "importexport/ImportExportView.h"

#include "serialisation/Proprietes.h"

#include <algorithm>

namespace orv {

namespace {
const QString KDernierFichierNom = QStringLiteral("DernierFichier.Nom");
}

// Categories come from two sources, in this order: those given field by field in ACategories, then
// the names of the composite fields that enclose it. Without a factory, or when it gives no table,
// the view stays empty.
TViewImportExportTable::TViewImportExportTable(const QString& ALibelle, const TypeFabriqueImportExport& AClasse,
                                               const std::vector<TypeViewImportExportChamp>& AChamps,
                                               const std::vector<TypeViewImportExportChampCategorie>& ACategories)
    : FTable(AClasse ? AClasse() : nullptr), FLibelle(ALibelle)
{
    // Must come first: the categories below are attached by position in the list this fills, and
    // one whose field is not listed is dropped.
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
    // Only top-level composites start a walk; the nested ones are reached by
    // CategoriesDesComposites. A composite that AChamps does not describe gives nothing to the
    // fields under it.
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

// Walks the sub-fields of G with L as the stack of enclosing names. With L holding "Client" and a
// sub-composite shown as "Adresse", a leaf "Ville" under it receives "Client", "Adresse", and its
// full label reads "Client - Adresse - Ville".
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
        // A composite can itself be offered as one field when it has a size; it then takes the
        // names above it, but not its own.
        if (!L.isEmpty() && p >= 0 && FListeViewChamps[size_t(p)].TailleFixe >= 1)
            FListeViewChamps[size_t(p)].Categories << L;
        // Nested composites are matched by their bare name, where the constructor matches the top
        // ones by resolved path. One that is not described stops the walk there: its whole branch
        // gets no category from here.
        auto it = std::find_if(AChamps.begin(), AChamps.end(), [&](const auto& c) { return c.NomRef == D->FNom; });
        if (it == AChamps.end())
            continue;
        // A composite without a display name adds no level, yet its sub-fields still take the
        // names above it. Only what was pushed may be popped, or the following siblings would lose
        // a parent's name.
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
        // An entry without a name or a size is no selectable field, but it stays useful in
        // AChamps: the category walk still looks up composites there.
        if (c.NomAffichage.isEmpty() || c.TailleFixe <= 0)
            continue;
        const QString path = FTable->GetPathChampParNomRef(c.NomRef);
        if (path.isEmpty() || FChampsDisponibles.contains(path))
            continue;
        // The two lists go together: the same index gives the same field in both, and every
        // reordering below has to change both. The NomRef kept here is the resolved path, not the
        // reference given by the caller.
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

// An unknown name gives position -1, which the call by position answers with an empty label.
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

// A position out of range leaves the active table as it is. Otherwise the old view goes, with its
// display order, export selection and file name, before the new one is built.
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

// Compares the reference, not the label, in spite of the parameter's name. An unknown reference
// gives 0, the first table, and not -1 as the field lookup does.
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
    // Nothing was saved for this table: a mapping left over from another one must not remain.
    if (!sous) {
        if (ACorresp)
            ACorresp->Vider();
        return;
    }
    FViewTable->FNomFichier = sous->Get(KDernierFichierNom, GetNomFichierTableCourante());
    if (ACorresp && GetTable())
        GetTable()->ChargerCorrespondance(*ACorresp, *sous);
}

// Needs an active table, whose reference is the key. A missing set is created, then fetched again
// so that the reference returned is to the one AProprietes holds.
TProprietes& TViewImportBase::ProprietesTableCourante(TProprietes& AProprietes) const
{
    const QString nom = GetNomRefTableCourante();
    TProprietes* sous = AProprietes.Get(nom, static_cast<TProprietes*>(nullptr));
    if (!sous) {
        AProprietes.Ajouter(nom, TypeValeurProp::De(Creer<TProprietes>()));
        sous = AProprietes.Get(nom, static_cast<TProprietes*>(nullptr));
    }
    return *sous;
}

void TViewImportBase::EcrireOptions(TProprietes& AProprietes, const TCorrespondanceImport* ACorresp)
{
    if (FPositionCourante < 0 || !FViewTable)
        return;
    TProprietes& sous = ProprietesTableCourante(AProprietes);
    // Emptied first, so that no entry of an earlier mapping outlives the new one. Without
    // ACorresp, only the file name is left in the set.
    sous.Vider();
    sous.Affecter(KDernierFichierNom, TypeValeurProp::De(FViewTable->FNomFichier));
    if (ACorresp)
        ACorresp->Sauvegarder(sous);
}

// The columns follow the order of FChampsAExporter. Paths the table does not resolve are skipped,
// and a table that is no TExport gives a correspondence without fields.
std::unique_ptr<TCorrespondanceExport> TViewImportExportTable::CreerCorrespondanceExport() const
{
    auto c = std::make_unique<TCorrespondanceExport>(FLibelle);
    auto* ex = dynamic_cast<TExport*>(FTable.get());
    for (const QString& path : FChampsAExporter)
        if (auto* champ = ex ? ex->GetChampParPath(path) : nullptr)
            c->AjouterChampAExporter(champ);
    return c;
}

void TViewImportExportTable::Exchange(int AOrig, int ADestin)
{
    if (AOrig < 0 || ADestin < 0 || AOrig >= GetNombreChamps() || ADestin >= GetNombreChamps())
        return;
    // Copied before the swap: afterwards these positions name the other field.
    const QString a = FChampsDisponibles[AOrig], b = FChampsDisponibles[ADestin];
    std::swap(FListeViewChamps[size_t(AOrig)], FListeViewChamps[size_t(ADestin)]);
    FChampsDisponibles.swapItemsAt(AOrig, ADestin);
    const qsizetype ea = FChampsAExporter.indexOf(a), eb = FChampsAExporter.indexOf(b);
    if (ea >= 0 && eb >= 0)
        FChampsAExporter.swapItemsAt(ea, eb);
}

void TViewImportExportTable::SetExportChampParPosition(int APosition)
{
    if (APosition < 0 || APosition >= GetNombreChamps())
        return;
    const QString path = FChampsDisponibles[APosition];
    if (FChampsAExporter.contains(path))
        return;
    // After the exported fields that precede it in display order.
    qsizetype ou = 0;
    // With A, B, C, D displayed and A, D exported, adding C (position 2) passes A, stops short of
    // D and inserts at 1: A, C, D.
    for (qsizetype i = 0; i < FChampsAExporter.size(); ++i)
        if (FChampsDisponibles.indexOf(FChampsAExporter[i]) < APosition)
            ou = i + 1;
    FChampsAExporter.insert(ou, path);
}

void TViewImportExportTable::SetChoixTous(bool AEstAExporter)
{
    FChampsAExporter.clear();
    if (AEstAExporter)
        FChampsAExporter = FChampsDisponibles;
}

// Only adds: a field of ASauf that is already exported stays so. ASauf holds paths, not
// references.
void TViewImportExportTable::SetChoixTousSauf(const QStringList& ASauf)
{
    for (int i = 0; i < GetNombreChamps(); ++i)
        if (!ASauf.contains(FChampsDisponibles[i]))
            SetExportChampParPosition(i);
}

// Moves rather than swaps: the fields in between shift by one. With A, B, C, D displayed and A, B,
// D exported, moving 0 to 2 exports B, D, A and displays B, C, D, A.
void TViewImportExportTable::ExchangeExport(int AOrig, int ADestin)
{
    if (AOrig < 0 || ADestin < 0 || AOrig >= GetNombreChampsAExporter() || ADestin >= GetNombreChampsAExporter())
        return;
    // Both display positions are taken before the move, while the export indices still name the
    // right fields.
    const int dOrig = int(FChampsDisponibles.indexOf(FChampsAExporter[AOrig]));
    const int dDestin = int(FChampsDisponibles.indexOf(FChampsAExporter[ADestin]));
    FChampsAExporter.move(AOrig, ADestin);
    if (dOrig >= 0 && dDestin >= 0) {
        auto vue = FListeViewChamps[size_t(dOrig)];
        FListeViewChamps.erase(FListeViewChamps.begin() + dOrig);
        FListeViewChamps.insert(FListeViewChamps.begin() + dDestin, vue);
        FChampsDisponibles.move(dOrig, dDestin);
    }
}

// The position counts within the exported fields, not the displayed ones; the field stays
// available.
void TViewImportExportTable::SetNotExportChampParPositionExport(int APosition)
{
    if (APosition >= 0 && APosition < GetNombreChampsAExporter())
        FChampsAExporter.removeAt(APosition);
}

void TViewExportBase::SetNombreDeLignes(bool AToutes)
{
    if (auto* ex = dynamic_cast<TExport*>(GetTable()))
        ex->FNombreTuple = AToutes ? -1 : 10;
}

std::unique_ptr<TCorrespondanceExport> TViewExportBase::CreerCorrespondanceExport() const
{
    return FViewTable ? FViewTable->CreerCorrespondanceExport() : nullptr;
}

void TViewExportBase::LireOptions(TProprietes& AProprietes)
{
    if (FPositionCourante < 0 || !FViewTable)
        return;
    auto& t = *FViewTable;
    if (TProprietes* sous = AProprietes.Get(GetNomRefTableCourante(), static_cast<TProprietes*>(nullptr))) {
        t.FNomFichier = sous->Get(QStringLiteral("DernierFichier"), GetNomFichierTableCourante());
        t.SetChoixTous(false);
        // A copy, because Exchange reorders FChampsDisponibles during the loop.
        const QStringList ordre = t.FChampsDisponibles;
        for (const QString& path : ordre) {
            if (t.MemoriserOrdreDesChamps()) {
                // Positions are saved from 1, so 0 means none was saved. Saved as A=2, B=3, C=1,
                // the order A, B, C becomes B, A, C, then C, A, B: each swap puts one field in its
                // final place.
                const int p = sous->Get(path, int32_t(0));
                const int actuelle = t.GetPositionChampParNom(path);
                if (p >= 1 && p <= t.GetNombreChamps() && p != actuelle + 1)
                    t.Exchange(p - 1, actuelle);
            }
            // Read after the field is placed, since the insertion into the export list depends on
            // its display position.
            if (sous->Get(QStringLiteral("Exporter_") + path, false))
                t.SetExportChampParNom(path);
        }
    }
    // Nothing selected, whether nothing was saved or every field was unticked: the default choice
    // applies, all but the fields the table excludes. The flag stays true after that choice is
    // made.
    FFormatTableVide = t.GetNombreChampsAExporter() == 0;
    if (FFormatTableVide) {
        auto* ex = dynamic_cast<TExport*>(GetTable());
        QStringList sauf;
        for (const QString& nom : ex ? ex->ChampsANePasSelectionnerAutomatiquement() : QStringList())
            sauf << ex->GetPathChampParNomRef(nom);
        t.SetChoixTousSauf(sauf);
    }
}

void TViewExportBase::EcrireOptions(TProprietes& AProprietes)
{
    if (FPositionCourante < 0 || !FViewTable)
        return;
    const QString nom = GetNomRefTableCourante();
    TProprietes* sous = AProprietes.Get(nom, static_cast<TProprietes*>(nullptr));
    if (!sous) {
        AProprietes.Ajouter(nom, TypeValeurProp::De(Creer<TProprietes>()));
        sous = AProprietes.Get(nom, static_cast<TProprietes*>(nullptr));
    }
    auto& t = *FViewTable;
    sous->Affecter(QStringLiteral("DernierFichier"), TypeValeurProp::De(t.FNomFichier));
    // Unlike the import's, this set is not emptied first; each displayed field overwrites its own
    // keys, its path for the position and "Exporter_" plus the path for the choice.
    for (int i = 0; i < t.GetNombreChamps(); ++i) {
        const QString path = t.FChampsDisponibles[i];
        if (t.MemoriserOrdreDesChamps())
            sous->Affecter(path, TypeValeurProp::De(int32_t(i + 1)));
        sous->Affecter(QStringLiteral("Exporter_") + path, TypeValeurProp::De(t.FChampsAExporter.contains(path)));
    }
}

void TViewExportCible::LireOptions(TProprietes& P)
{
    // Defaults that hold when a saved number is out of range: a TYPECIBLE of 7 leaves
    // tceTexteAvecSeparateur.
    FTypeCible = tceTexteAvecSeparateur;
    FEncodage = TEF_Unicode;
    const int type = P.Get(QStringLiteral("TYPECIBLE"), int32_t(1));
    if (type >= 0 && type <= 5)
        FTypeCible = TypeCibleExport(type);
    FAvecEntete = P.Get(QStringLiteral("AVECENTETE"), true);
    // Kept as a UTF-16 code unit; 9, the default, is the tab.
    FSeparateur = QChar(char16_t(P.Get(QStringLiteral("SEPARATEUR"), int32_t(9))));
    const int encodage = P.Get(QStringLiteral("ENCODAGE"), int32_t(1));
    if (encodage >= 0 && encodage <= 2)
        FEncodage = TypeEncodageFichier(encodage);
}

// The enumerations are saved by their numeric values, so renumbering them would change what
// existing settings mean.
void TViewExportCible::EcrireOptions(TProprietes& P)
{
    P.Affecter(QStringLiteral("TYPECIBLE"), TypeValeurProp::De(int32_t(FTypeCible)));
    P.Affecter(QStringLiteral("AVECENTETE"), TypeValeurProp::De(FAvecEntete));
    P.Affecter(QStringLiteral("SEPARATEUR"), TypeValeurProp::De(int32_t(FSeparateur.unicode())));
    P.Affecter(QStringLiteral("ENCODAGE"), TypeValeurProp::De(int32_t(FEncodage)));
}

} // namespace orv
