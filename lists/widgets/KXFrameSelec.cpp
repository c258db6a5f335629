/*
 * Extends a selection list frame with captions computed by the screen and with columns the user
 * can move and resize. The constructor hooks callbacks on the list model, the grid and the frame
 * itself. A user's move or resize goes to the list model first and is then copied into the
 * optional column model the frame owns. Changes raised while the frame builds its columns are
 * ignored, so that a rebuild is not taken for a user's action.
 */
#include "lists/widgets/KXFrameSelec.h"

#include <QFontMetrics>

namespace orv {

TFrameSelec::TFrameSelec(QWidget* AOwner, IContainerListeSelec* AContainer, bool AGestionColonnes)
    : TCadreListeSelec(AOwner, AContainer), FGestionColonnes(AGestionColonnes)
{
    AppliquerPresentationStandard(true);
    SetAvecBoutonExportCSV(true);
    TListeSelec& m = Modele();
    // The extraction caption is worked out again at each selection change, but only when a
    // function was kept; an automatic caption is left alone.
    m.ApresSelectionModifiee = [this] {
        if (FLibelleExtraction)
            LibelleExtraction().SetCaption(FLibelleExtraction());
    };
    m.SurDessinerTitre = [this](int32_t ALigneTitre, int32_t ACol, TCanvas& ACanvas, const QRect& ARect) {
        return DessinerTitreColonne(ALigneTitre, ACol, ACanvas, ARect);
    };
    TZubStringList& l = Liste();
    l.SurAutoriserDeplacementColonne = [this](TZubCustomAbstractList&, int32_t ADe, int32_t AVers) {
        return Modele().ColonneDeplacable(ADe, AVers);
    };
    l.SurAutoriserTailleColonne = [this](TZubCustomAbstractList&, int32_t ACol) {
        return Modele().ColonneRedimensionnable(ACol);
    };
    OnColumnMoved = [this](TKXSkinListe&, int32_t ADe, int32_t AVers) {
        if (ConstructionEnCours())
            return;
        // The model takes the move first, because the ranks below are renumbered from its new
        // column order.
        Modele().ApresDeplacementColonne(ADe, AVers);
        if (FColonnesChoisies)
            FColonnesChoisies->RenumeroterRangs(Modele().Colonnes());
    };
    SurTailleColonneChangee = [this](TKXSkinListe&, int32_t) {
        // Only the user's sizing: the frame's own rebuilds set every width too.
        if (!ConstructionEnCours())
            ApresTailleColonnes();
    };
}

TFrameSelec::~TFrameSelec()
{
    // The callbacks capture this, and the members they use are destroyed before the base class is.
    // Unhooking them keeps a late event of the list from reaching dead members.
    TListeSelec& m = Modele();
    m.ApresSelectionModifiee = nullptr;
    m.SurDessinerTitre = nullptr;
    TZubStringList& l = Liste();
    l.SurAutoriserDeplacementColonne = nullptr;
    l.SurAutoriserTailleColonne = nullptr;
    OnColumnMoved = nullptr;
    SurTailleColonneChangee = nullptr;
}

void TFrameSelec::SetColonnesChoisies(std::unique_ptr<TListeColonnes> AColonnes)
{
    FColonnesChoisies = std::move(AColonnes);
}

void TFrameSelec::AppliquerOptions()
{
    // The list's own options hide the export button; this frame keeps it as the screen set it.
    const bool exportCSV = AvecBoutonExportCSV();
    TCadreListeSelec::AppliquerOptions();
    SetAvecBoutonExportCSV(exportCSV);
    if (FGestionColonnes) {
        TZubStringList& l = Liste();
        // Added after the base call, on top of whatever options it leaves.
        l.SetOptions(l.Options() | goColSizing | goColMoving);
    }
}

namespace {

// The caption is visible exactly when a function is given; a text other than the default one
// makes it the frame's to write.
void AffecterLibelleFrameSelec(TInfosLibelle& ALibelle, TFrameSelec::TFonctionLibelle& AGarde,
                               TFrameSelec::TFonctionLibelle AFonction)
{
    ALibelle.SetVisible(bool(AFonction));
    // A function giving the default text empties the guard, even one that held an earlier
    // function, so the matching Fourni method then answers false although the caption is visible.
    if (AFonction && AFonction() != TFrameSelec::LibelleParDefaut()) {
        ALibelle.Automatique = false;
        ALibelle.SetCaption(AFonction());
        AGarde = std::move(AFonction);
    } else {
        ALibelle.Automatique = true;
        AGarde = nullptr;
    }
}

} // namespace

void TFrameSelec::SetLibelleExtraction(TFonctionLibelle AFonction)
{
    AffecterLibelleFrameSelec(LibelleExtraction(), FLibelleExtraction, std::move(AFonction));
}

void TFrameSelec::SetLibelleSelection(TFonctionLibelle AFonction)
{
    AffecterLibelleFrameSelec(LibelleSelection(), FLibelleSelection, std::move(AFonction));
}

void TFrameSelec::ApresTailleColonnes()
{
    TListeSelec& m = Modele();
    // The check column, when there is one, is grid column 0, so model column i sits at grid column
    // i + 1: three columns are read from 1, 2 and 3.
    const int32_t decalage = m.AvecColonneCoche() ? 1 : 0;
    std::vector<int32_t> largeurs;
    for (size_t i = 0; i < m.Colonnes().size(); ++i)
        largeurs.push_back(Liste().GetColWidths(int32_t(i) + decalage));
    m.ApresRedimensionnementColonnes(largeurs);
    // The widths stored are those the model holds after the call, not those read from the grid; a
    // negative one leaves the column's stored width as it was.
    if (FColonnesChoisies)
        for (size_t i = 0; i < m.Colonnes().size() && i < m.Largeurs().size(); ++i)
            if (TColonne* c = FColonnesChoisies->ParNumero(m.Colonnes()[i]); c != nullptr && m.Largeurs()[i] >= 0)
                c->Largeur = m.Largeurs()[i];
    ConstruireColonnes();
}

bool TFrameSelec::DessinerTitreColonne(int32_t, int32_t ACol, TCanvas& ACanvas, const QRect& ARect)
{
    if (!Modele().AvecOption(olsSansTitreStandard) || !FColonnesChoisies)
        return false;
    // The title is found by column number, the same key used to store widths, so it does not
    // depend on the column's rank.
    const TColonne* colonne = FColonnesChoisies->ParNumero(ACol);
    if (colonne == nullptr)
        return false;
    const QFontMetrics mesures(ACanvas.Font);
    const QString titre = TitreColonneChoisie(*colonne, ARect.width(), [&mesures](const QString& ATexte) {
        return int32_t(mesures.horizontalAdvance(ATexte));
    });
    DessinerTexteMarge(ACanvas, ARect, 2, 2, titre, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return true;
}

} // namespace orv
