/*
 * Keeps the state behind the import preview grid: a view, a table of fields, and either a source
 * and correspondence of its own or ones the LDAP screen lends. Source() and Correspondance() hide
 * which pair is in use from the column and cell readers. Setting up leads to Reconstruire, which
 * copies the reference's links and starts the dry run; the grid then reads titles, cells and hints
 * from the view. Menu entries carry display positions, which Choisir turns back into fields before
 * it links them and runs the dry run again.
 */
#include "admin/import/ModeleCadreImport.h"

#include "importexport/utilisateurs/ImportSourceAvecSelection.h"
#include "platform/text/Format.h"

#include <algorithm>

namespace orv {

namespace {

// Sub-menus are found by caption, blanks and case aside, so that two fields with the same
// categories share them.
TypeEntreeMenuChamps& SousMenuCadreImport(std::vector<TypeEntreeMenuChamps>& ANiveau, const QString& ACategorie)
{
    for (TypeEntreeMenuChamps& e : ANiveau)
        if (e.Position == KPositionSousMenu &&
            e.Libelle.trimmed().compare(ACategorie.trimmed(), Qt::CaseInsensitive) == 0)
            return e;
    // The returned reference holds only until ANiveau grows again. Menu steps down into the entry
    // at once and adds nothing to the upper level meanwhile.
    ANiveau.push_back({ACategorie, KPositionSousMenu, {}});
    return ANiveau.back();
}

} // namespace

TModeleCadreImport::TModeleCadreImport() = default;

// The members are destroyed after this body, so the view lets go while the source still exists.
// The view is read here, so it must outlive this object.
TModeleCadreImport::~TModeleCadreImport()
{
    // The view points at the preview source this frame made.
    if (FVue && FVue->FViewSource && FSourcePropre && FVue->FViewSource->FSource == FSourcePropre.get())
        FVue->FViewSource->FSource = nullptr;
}

void TModeleCadreImport::Initialiser(TViewImportSimulation* AVue, TViewImportExportTable* ATable, bool ARecreerSource,
                                     TCorrespondanceImport* AReference, TImport* AImport)
{
    FVue = AVue;
    FTable = ATable;
    FImport = AImport;
    FReference = AReference;
    // With the LDAP members emptied, Source() and Correspondance() fall back to the frame's own
    // pair.
    FSourceLDAP = nullptr;
    FCorrespondanceLDAP = {};
    FApercuLDAP = {};
    FSeulementLiees = false;
    if (FVue)
        FVue->FViewTable = FTable;
    if (ARecreerSource && FVue) {
        // The view must drop its pointer before reset() frees the source behind it.
        if (FVue->FViewSource && FVue->FViewSource->FSource == FSourcePropre.get())
            FVue->FViewSource->FSource = nullptr;
        FSourcePropre.reset();
        FCorrespondancePropre.reset();
        FSourcePropre = FVue->InitSourceImport(true);
        if (FSourcePropre)
            FSourcePropre->InitialiserCorrespondance(FCorrespondancePropre);
    }
    // With ARecreerSource false, the source, its links and the widths stay as they are and just
    // the dry run is repeated.
    Reconstruire(ARecreerSource);
}

void TModeleCadreImport::InitialiserLDAP(TViewImportSimulation* AVue, TViewImportExportTable* ATable,
                                         TCorrespondanceImport* AReference,
                                         std::function<TCorrespondanceImport*()> ACorrespondance, TImport* AImport,
                                         TSourceImportAvecSelection* ASource, std::function<void()> AApercu)
{
    // Done before FVue changes, because it is the former view that may still point at the frame's
    // own source.
    if (FVue && FVue->FViewSource && FSourcePropre && FVue->FViewSource->FSource == FSourcePropre.get())
        FVue->FViewSource->FSource = nullptr;
    FSourcePropre.reset();
    FCorrespondancePropre.reset();
    FVue = AVue;
    FTable = ATable;
    FImport = AImport;
    FReference = AReference;
    FCorrespondanceLDAP = std::move(ACorrespondance);
    FSourceLDAP = ASource;
    FApercuLDAP = std::move(AApercu);
    // Unlinked columns are hidden only for an LDAP or SQL view that asks to mask ignored fields.
    FSeulementLiees = FVue && (FVue->FTypeSource == tsiLDAP || FVue->FTypeSource == tsiSQL) && FVue->FViewSource &&
                      FVue->FViewSource->FMasquerChampsIgnores;
    // Without a source nothing is rebuilt and no dry run starts.
    if (FSourceLDAP)
        Reconstruire(true);
}

void TModeleCadreImport::Effacer()
{
    FLargeurs.clear();
    FLargeursCalculees.clear();
}

// Null before a correspondence is made, or when the screen's function gives none, so callers test
// the result. Don't keep the pointer across a dry run.
TCorrespondanceImport* TModeleCadreImport::Correspondance() const
{
    if (FCorrespondanceLDAP)
        return FCorrespondanceLDAP();
    return FCorrespondancePropre.get();
}

TSourceImport* TModeleCadreImport::Source() const
{
    if (FSourceLDAP)
        return FSourceLDAP;
    return FSourcePropre.get();
}

TSourceImportAvecSelection* TModeleCadreImport::SourceAvecSelection() const
{
    return FSourceLDAP;
}

void TModeleCadreImport::Reconstruire(bool ARecopier)
{
    if (ARecopier) {
        FLargeurs.clear();
        FLargeursCalculees.clear();
        TCorrespondanceImport* c = Correspondance();
        // Names the reference does not link keep whatever link the new correspondence already has.
        // When both are the same object there is nothing to copy.
        if (c && FReference && c != FReference)
            for (int i = 0; i < c->NbChampsSources(); ++i) {
                const QString nom = c->GetChampSource(i);
                if (TChampImport* champ = FReference->GetAssocie(nom))
                    c->Associer(nom, champ);
            }
    }
    LancerApercu();
}

void TModeleCadreImport::LancerApercu()
{
    if (!FVue)
        return;
    // The screen's own dry run replaces the one below entirely.
    if (FApercuLDAP) {
        FApercuLDAP();
        return;
    }
    TCorrespondanceImport* c = Correspondance();
    // The orv:: prefix is needed: this method's name hides the free function. If any piece is
    // missing, the view gets a null simulation and no dry run takes place.
    if (c && FImport && FSourcePropre)
        orv::LancerApercu(*FImport, *c, *FSourcePropre, *FVue);
    else
        FVue->InitSimulation(nullptr);
}

QStringList TModeleCadreImport::Colonnes() const
{
    QStringList colonnes;
    const TSourceImport* source = Source();
    const TCorrespondanceImport* c = Correspondance();
    if (!source || !c)
        return colonnes;
    // Columns follow the source's order. With sn, cn and uid offered and just uid linked,
    // FSeulementLiees gives uid alone; otherwise all three show.
    for (int i = 0; i < source->GetNbChampsSources(); ++i) {
        const QString nom = source->GetChampSource(i);
        if (!FSeulementLiees || c->GetAssocie(nom))
            colonnes << nom;
    }
    return colonnes;
}

int TModeleCadreImport::NombreLignes() const
{
    // No visible column means no row, even if the view still counts some.
    return FVue && Correspondance() && !Colonnes().isEmpty() ? FVue->GetNbLignes() : 0;
}

QString TModeleCadreImport::TitreColonne(const QString& AColonne) const
{
    const TCorrespondanceImport* c = Correspondance();
    if (!c || !FVue)
        return QString();
    const TChampImport* champ = c->GetAssocie(AColonne);
    if (!champ)
        return FrameImportSelectionChamps_RS_ChampIgnore();
    const QString libelle = FVue->LibelleChamp(champ, true);
    return champ->FEstObligatoire ? QStringLiteral("* ") + libelle : libelle;
}

// ALigne counts from 1. An empty value shows as the "<vide>" text, which is therefore also what
// LargeurColonne measures. Any solution but SEI_OK turns the cell red: bold when the row or the
// import is blocked (SEI_PasDeSolution, SEI_ImportImpossible), italic otherwise, as for
// SEI_Modification.
TypeCelluleApercu TModeleCadreImport::Cellule(const QString& AColonne, int ALigne) const
{
    TypeCelluleApercu cellule;
    const TCorrespondanceImport* c = Correspondance();
    if (!FVue || !c)
        return cellule;
    FVue->GetInfosChamp(AColonne, ALigne, cellule.Texte, cellule.Solution, nullptr);
    cellule.ColonneIgnoree = c->GetAssocie(AColonne) == nullptr;
    if (cellule.Texte.isEmpty())
        cellule.Texte = FrameImportSelectionChamps_RS_Vide();
    if (cellule.Solution != SEI_OK) {
        cellule.Rouge = true;
        cellule.Gras = cellule.Solution == SEI_PasDeSolution || cellule.Solution == SEI_ImportImpossible;
        cellule.Italique = !cellule.Gras;
    }
    return cellule;
}

// Asks the view for the cell again, this time with its message, and puts a heading chosen by the
// solution on the line above it. SEI_AIgnorer and SEI_ValeurDefaut share one heading.
QString TModeleCadreImport::Hint(const QString& AColonne, int ALigne) const
{
    if (!FVue || !Correspondance())
        return QString();
    QString valeur, message;
    TypeSolutionErreurImportation solution = SEI_OK;
    FVue->GetInfosChamp(AColonne, ALigne, valeur, solution, &message);
    QString entete;
    switch (solution) {
    case SEI_OK: return QString();
    case SEI_Modification: entete = FrameImportSelectionChamps_RS_SeraModifie(); break;
    case SEI_AIgnorer:
    case SEI_ValeurDefaut: entete = FrameImportSelectionChamps_RS_NonImporte(); break;
    case SEI_PasDeSolution: entete = FrameImportSelectionChamps_RS_LigneNonImportee(); break;
    case SEI_ImportImpossible: entete = FrameImportSelectionChamps_RS_ImportImpossible(); break;
    }
    return entete + QStringLiteral("\r\n") + message;
}

QString TModeleCadreImport::MessageManquants() const
{
    if (!FVue || FVue->FNbChampsObligatoiresManquants <= 0)
        return QString();
    return Format(FrameImportSelectionChamps_RS_ChampsManquants_D(), {FVue->FNbChampsObligatoiresManquants});
}

// Each field's entry keeps its display position i, which ChampDePosition later hands back to the
// same table. Without a table the menu holds just the ignore entry and the separator.
TypeEntreeMenuChamps TModeleCadreImport::Menu() const
{
    TypeEntreeMenuChamps racine{QString(), KPositionSousMenu, {}};
    racine.Entrees.push_back({FrameImportSelectionChamps_RS_ChampIgnore(), KPositionChampIgnore, {}});
    racine.Entrees.push_back({QStringLiteral("-"), KPositionSeparateurMenu, {}});
    if (!FTable)
        return racine;
    for (int i = 0; i < FTable->GetNombreChamps(); ++i) {
        std::vector<TypeEntreeMenuChamps>* niveau = &racine.Entrees;
        // Each category goes one level down from the previous one: categories A then B put the
        // field in A > B, and a field without categories lands at the root.
        for (const QString& categorie : FTable->GetCategoriesChampParPosition(i))
            niveau = &SousMenuCadreImport(*niveau, categorie).Entrees;
        niveau->push_back({FTable->GetLibelleChampParPosition(i, false), i, {}});
    }
    return racine;
}

TChampImport* TModeleCadreImport::ChampDePosition(int APosition) const
{
    // The menu's special positions are all negative, so they give null, which Choisir passes on to
    // link the column to no field.
    if (APosition < 0 || !FTable || !FImport)
        return nullptr;
    return FImport->GetChampParPath(FTable->GetNomChampParPosition(APosition));
}

// A field entry is tested itself; a sub-menu passes as soon as one entry at any depth does. The
// ignore entry, the separator and an empty sub-menu never pass.
bool TModeleCadreImport::AUnChamp(const TypeEntreeMenuChamps& AEntree,
                                  const std::function<bool(const TChampImportExport*)>& ATest) const
{
    if (AEntree.Position >= 0) {
        const TChampImport* champ = ChampDePosition(AEntree.Position);
        return champ && ATest(champ);
    }
    if (AEntree.Position == KPositionSousMenu)
        return std::any_of(AEntree.Entrees.begin(), AEntree.Entrees.end(),
                           [&](const TypeEntreeMenuChamps& E) { return AUnChamp(E, ATest); });
    return false;
}

QString TModeleCadreImport::LegendeMenu(const TypeEntreeMenuChamps& AEntree) const
{
    const TCorrespondanceImport* c = Correspondance();
    const bool requis =
        c && AUnChamp(AEntree, [c](const TChampImportExport* AChamp) { return c->RequiertChamp(AChamp); });
    // Both prefixes are two characters long, as the menu's painting expects.
    return (requis ? QStringLiteral("* ") : QStringLiteral("  ")) + AEntree.Libelle;
}

bool TModeleCadreImport::EntreeManquante(const TypeEntreeMenuChamps& AEntree) const
{
    const TCorrespondanceImport* c = Correspondance();
    return c && AUnChamp(AEntree, [c](const TChampImportExport* AChamp) { return c->ChampEstManquant(AChamp); });
}

bool TModeleCadreImport::EntreeAccentuee(const TypeEntreeMenuChamps& AEntree) const
{
    const TCorrespondanceImport* c = Correspondance();
    return c && AUnChamp(AEntree, [c](const TChampImportExport* AChamp) { return c->ConcerneChamp(AChamp); });
}

void TModeleCadreImport::Choisir(const QString& AColonne, int APosition)
{
    TChampImport* champ = ChampDePosition(APosition);
    if (TCorrespondanceImport* c = Correspondance())
        c->Associer(AColonne, champ);
    // The reference must follow too, since Reconstruire copies its links onto a new source. The
    // test avoids linking twice when both are one object.
    if (FReference && FReference != Correspondance())
        FReference->Associer(AColonne, champ);
    LancerApercu();
}

bool TModeleCadreImport::SupprimerColonne(const QString& AColonne)
{
    if (!FSourceLDAP)
        return false;
    // The name must match exactly; an unknown one changes nothing. After a removal
    // Reconstruire(true) also forgets every width, including the remembered ones.
    QStringList noms = FSourceLDAP->GetListeChamps();
    if (noms.removeAll(AColonne) == 0)
        return false;
    FSourceLDAP->SetListeChamps(noms);
    Reconstruire(true);
    return true;
}

// A remembered width wins and is returned without any limit applied. Next comes the width worked
// out earlier, if the title is unchanged; otherwise the texts are measured.
int TModeleCadreImport::LargeurColonne(const QString& AColonne, int ALargeurGrille, bool ADeuxTitres,
                                       const std::function<int(const QString&)>& AMesure)
{
    const auto trouvee = FLargeurs.find(AColonne);
    if (trouvee != FLargeurs.end())
        return trouvee->second;
    const QString titre = TitreColonne(AColonne);
    const auto calculee = FLargeursCalculees.find(AColonne);
    if (calculee != FLargeursCalculees.end() && calculee->second.first == titre)
        return calculee->second.second;
    int largeur = AMesure(titre) + 50;
    if (ADeuxTitres)
        largeur = std::max(largeur, AMesure(AColonne) + 50);
    // Every row is measured, which is why the result is cached. A title of 80 gives 130 and a cell
    // of 140 raises it to 155; in a grid 240 wide the cap below brings it to 140.
    for (int ligne = 1; ligne <= NombreLignes(); ++ligne)
        largeur = std::max(largeur, AMesure(Cellule(AColonne, ligne).Texte) + 15);
    largeur = std::min(largeur, ALargeurGrille - 100);
    // A grid not laid out yet must not give a column no width at all.
    largeur = std::max(largeur, 50);
    FLargeursCalculees[AColonne] = {titre, largeur};
    return largeur;
}

} // namespace orv
