// The list as a list of records: the selection of whole rows and its notification, the keys,
// the type-ahead search, the mouse's clicks, the drag of rows out of the list or onto another
// place with its ghost, the title hints shown while the right button is held, and the context
// menu. Every rule runs here on plain values; the window only hands its events in and shows the
// ghost the list describes.

#include "lists/model/ZubCustomAbstractList.h"

#include "skin/model/ReglesSaisie.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <cstdlib>

namespace orv {

// One state shared by the lists: KeyDown, MouseDown and MouseMove store the modifiers of their
// event before calling the handlers. MouseUp does not refresh it.
TShiftState EtatTouchesListe = 0;

namespace {

constexpr int32_t DelaiGlisserDeplacement = 10; // Ctrl+Alt: the move starts at once
constexpr int32_t DelaiGlisser = 400;           // a plain click shorter than this drags nothing
constexpr int32_t SeuilGlisser = 5;             // pixels the pointer moves before a drag starts
// Milliseconds between two typed characters; after a longer pause the search text starts afresh.
constexpr int64_t DelaiRechercheRapide = 1000;

// Colours are written blue, green, red from the high byte down, so 0x00FFFF is yellow and 0x0000FF
// is red.
constexpr TColor Blanc{0xFFFFFF};
constexpr TColor Noir{0};
constexpr TColor Jaune{0x00FFFF};
constexpr TColor Rouge{0x0000FF};
constexpr TColor Vert{0x008000};
constexpr TColor BleuMarine{0x800000};
constexpr TColor JauneClair{0xE1FFFF};

QString TexteFantomeVide()
{
    // Blank but not empty: MouseMove stops moving a ghost whose text is empty, so a cell without
    // information still needs some characters.
    return QString(12, u' ');
}

// KeyDown leaves early on these keys, dead accents included, because its last step takes the focus
// even when nothing moves.
bool EstToucheModificatrice(int AKey)
{
    switch (AKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
    case Qt::Key_Dead_Circumflex:
    case Qt::Key_Dead_Diaeresis:
    case Qt::Key_Dead_Grave:
    case Qt::Key_Dead_Acute:
    case Qt::Key_Dead_Tilde: return true;
    default: return false;
    }
}

} // namespace

int64_t TZubCustomAbstractList::Maintenant() const
{
    if (Horloge)
        return Horloge();
    // Milliseconds of a monotonic clock: a change of the wall clock must not clear the text.
    return QDeadlineTimer::current().deadline();
}

// --- Selection ---

void TZubCustomAbstractList::NotifierSelection()
{
    // AffecterSelection does not notify, so a method that changes the selection calls this once
    // its change is complete.
    if (SurSelection)
        SurSelection(*this);
    if (SurAfficherInfos)
        SurAfficherInfos(*this);
}

void TZubCustomAbstractList::ToutDeselectionner()
{
    AffecterSelection(TypeEnsembleCardinal());
    NotifierSelection();
}

void TZubCustomAbstractList::SetLignesSelectionnees(const std::vector<uint32_t>& AValeurs)
{
    // Neither asks RequeteSelection nor notifies: the caller sets the rows and already knows them.
    // The whole control is redrawn instead of single rows.
    FSelection.Clear();
    for (const uint32_t valeur : AValeurs)
        FSelection.Add(valeur + uint32_t(FFixedRows));
    InvaliderToutLeControle();
}

void TZubCustomAbstractList::AffecterSelection(const TypeEnsembleCardinal& ASelection)
{
    const auto invaliderTout = [this](const TypeEnsembleCardinal& AEnsemble) {
        // The selection stores data rows counted from 1. With 2 fixed rows, data row 1 is grid row
        // 2, hence the + FFixedRows - 1 found throughout these methods.
        for (int32_t i = 0; i < AEnsemble.Count(); ++i)
            InvaliderLigne(int32_t(AEnsemble[i]) + FFixedRows - 1);
    };
    // The old rows are invalidated while the set still holds them; otherwise a row that leaves the
    // selection would stay painted as selected.
    invaliderTout(FSelection);
    FSelection = ASelection;
    invaliderTout(FSelection);
}

void TZubCustomAbstractList::SelectionnerLigneUnique(const TListCoord& ACellule)
{
    // A fixed row, a row past the end or a refusal by RequeteSelection leaves the previous
    // selection untouched and sends no notification.
    if (ACellule.Y < FFixedRows || ACellule.Y >= FRowCount || !RequeteSelection(ACellule))
        return;
    TypeEnsembleCardinal seule;
    seule.Add(uint32_t(LigneDonnee(ACellule.Y)));
    AffecterSelection(seule);
    NotifierSelection();
}

void TZubCustomAbstractList::AfficherSelection()
{
    if (FSelection.Count() == 0)
        return;
    const int32_t derniereVisible = CalculerInfosDessin().Vert.DerniereVisible;
    // One selected row within the page is enough: the list does not scroll to bring the others in.
    for (int32_t i = 0; i < FSelection.Count(); ++i) {
        const int32_t ligne = int32_t(FSelection[i]) + FFixedRows - 1;
        if (ligne >= FHautGauche.Y && ligne <= derniereVisible)
            return;
    }
    // The selection may hold a row past the end after the list has shrunk, so the target is held
    // to the last row. A target above the page becomes the top row.
    const int32_t premiere = std::min(int32_t(FSelection[0]) + FFixedRows - 1, FRowCount - 1);
    if (premiere < FHautGauche.Y)
        SetLigneHaut(premiere);
    else
        // Below the page: it becomes the last fully visible row.
        RendreVisible(TListCoord{FHautGauche.X, premiere});
}

void TZubCustomAbstractList::EtendreSelection(const TListCoord& ACellule)
{
    const uint32_t ligne = uint32_t(LigneDonnee(ACellule.Y));
    // For a fixed row the unsigned conversion above may wrap; testing Y first keeps that value
    // from being used. With nothing selected there is no range to extend, and a row already
    // selected changes nothing.
    if (ACellule.Y < FFixedRows || FSelection.Count() == 0 || FSelection.Contains(ligne))
        return;
    const uint32_t premiere = FSelection[0];
    const uint32_t derniere = FSelection[FSelection.Count() - 1];
    // From rows 3 to 5, a click on 8 gives 3 to 8 and a click on 1 gives 1 to 5. With 3 and 7
    // selected, a click on 5 gives 5 to 7, and row 3 leaves. This relies on the set being in
    // ascending order.
    const uint32_t debut = ligne > derniere ? premiere : ligne;
    const uint32_t fin = ligne > derniere ? ligne : derniere;
    TypeEnsembleCardinal etendue;
    // Each row of the range is asked for separately, so a refused one leaves a gap. The result
    // replaces the old selection instead of adding to it.
    for (uint32_t d = debut; d <= fin; ++d)
        if (RequeteSelection(TListCoord{ACellule.X, int32_t(d) + FFixedRows - 1}))
            etendue.Add(d);
    AffecterSelection(etendue);
    NotifierSelection();
}

void TZubCustomAbstractList::BasculerSelection(const TListCoord& ACellule)
{
    if (ACellule.Y < FFixedRows || ACellule.Y >= FRowCount)
        return;
    // Toggling a row also leaves the editing state, with the same two steps as QuitterEtatEdition.
    OperationEnCours = 0;
    SetOptions(TListOptions((FOptions & ~goEditing) | goRangeSelect));
    const uint32_t ligne = uint32_t(LigneDonnee(ACellule.Y));
    TypeEnsembleCardinal nouvelle = FSelection;
    // Remove tells whether the row was selected, so deselecting needs no permission and only an
    // addition asks RequeteSelection. After a refusal the selection is the same, but the
    // notification is still sent.
    if (!nouvelle.Remove(ligne) && RequeteSelection(ACellule))
        nouvelle.Add(ligne);
    AffecterSelection(nouvelle);
    NotifierSelection();
}

// --- Hints and the ghost window ---

void TZubCustomAbstractList::SuspendreBulles(bool ARetablir)
{
    if (!ARetablir) {
        // A second suspension would save the ShowHint already switched off and lose the real
        // setting, so only the first one counts.
        if (FBullesSuspendues)
            return;
        FBullesSuspendues = true;
        FShowHintSauve = ShowHint;
        ShowHint = false;
        Hint.clear();
        if (FFenetre != nullptr)
            FFenetre->AnnulerBulleSysteme();
        return;
    }
    // Lets LibererFantome call this each time, even when nothing was suspended. ShowHint comes
    // back, but the text of Hint does not.
    if (!FBullesSuspendues)
        return;
    FBullesSuspendues = false;
    ShowHint = FShowHintSauve;
}

void TZubCustomAbstractList::AppliquerFantome()
{
    if (FFenetre != nullptr)
        FFenetre->AppliquerFantome(FFantome);
}

void TZubCustomAbstractList::LibererFantome()
{
    // Read before the reset, so that the window is called only when it has a ghost to take down.
    // The drag ghost and the title bubble share this one description, hence both flags below.
    const bool existait = FFantome.Genre != TypeGenreFantome::gfAucun;
    FFantome = TypeFantomeListe();
    FFantomeAffiche = false;
    FBulleAffichee = false;
    if (existait)
        AppliquerFantome();
    SuspendreBulles(true);
}

void TZubCustomAbstractList::DefinirCurseur(int32_t ACurseur)
{
    // MouseMove sets the cursor on nearly every move; the window is called only for a real change.
    if (ACurseur == FCurseur)
        return;
    FCurseur = ACurseur;
    if (FFenetre != nullptr)
        FFenetre->AppliquerCurseur(ACurseur);
}

void TZubCustomAbstractList::PrendreLeFocus()
{
    if (FFenetre != nullptr && !EnConception)
        FFenetre->PrendreFocus();
}

uint8_t TZubCustomAbstractList::EtatInteraction() const
{
    const bool sequence = OperationEnCours == OperationCreation || OperationEnCours == OperationModification;
    // 2 needs both a cell being edited and a creation or modification under way; either one alone
    // gives 0.
    return EditionEnCours && sequence ? 2 : 0;
}

// --- Keys ---

void TZubCustomAbstractList::AppliquerToucheOuCaractere(TListCoord ACourantVoulu, TListCoord AHautGaucheVoulu,
                                                        bool AAncre)
{
    if (FColCount == 0)
        return;
    const TListCoord max = CalculerHautGaucheMax();
    // std::clamp requires its upper bound not to be below the lower one. When the content fits the
    // page, the maximum may not exceed the fixed part, so the bound is raised to it.
    AHautGaucheVoulu.X = std::clamp(AHautGaucheVoulu.X, FFixedCols, std::max(FFixedCols, max.X));
    AHautGaucheVoulu.Y = std::clamp(AHautGaucheVoulu.Y, FFixedRows, std::max(FFixedRows, max.Y));
    if (AHautGaucheVoulu != FHautGauche)
        DeplacerHautGauche(AHautGaucheVoulu.X, AHautGaucheVoulu.Y);
    // A list of fixed columns only needs the lower bound brought down: with 2 fixed columns out of
    // 2, both bounds are 1. The same holds for rows.
    ACourantVoulu.X = std::clamp(ACourantVoulu.X, std::min(FFixedCols, FColCount - 1), FColCount - 1);
    ACourantVoulu.Y = std::clamp(ACourantVoulu.Y, std::min(FFixedRows, FRowCount - 1), FRowCount - 1);
    // When AvecEdition() is true, a change of row alone is ignored, while a change of column still
    // applies, together with its row.
    if (ACourantVoulu.X != FCourant.X || (ACourantVoulu.Y != FCourant.Y && !AvecEdition()))
        ActiverCellule(ACourantVoulu.X, ACourantVoulu.Y, AAncre);
    PrendreLeFocus();
}

void TZubCustomAbstractList::KeyDown(int& AKey, TShiftState AShift)
{
    EtatTouchesListe = AShift;
    if (OnKeyDown)
        OnKeyDown(*this, AKey, AShift);
    // A refused key becomes 0 and matches no case below, but the method still runs on and takes
    // the focus.
    if (!AccepteTouche(AKey, AShift))
        AKey = 0;
    // A modifier alone moves nothing; while a cell's procedure edits, the keys are its input's,
    // and one it left must not move the list (taking the focus would end the input).
    if (EstToucheModificatrice(AKey) || EditionEnCours)
        return;
    TListCoord courant = FCourant;
    TListCoord hautGauche = FHautGauche;
    const int32_t derniereVisible = CalculerInfosDessin().Vert.DerniereVisible;
    // The number of rows in view, at least 1 so that the page keys still move when no full row
    // fits.
    const int32_t page = std::max(1, derniereVisible - FHautGauche.Y + 1);
    const bool selectionVide = FSelection.Count() == 0;
    const int32_t premiereSelectionnee = selectionVide ? -1 : int32_t(FSelection[0]) + FFixedRows - 1;
    bool deplace = false;
    // Keys move from the first selected row, not from the current cell; only an empty selection
    // falls back to the current row.
    int32_t r = selectionVide ? FCourant.Y : premiereSelectionnee;
    if ((AShift & ssCtrl) != 0) {
        // The selection stays; the current cell or the top row moves.
        switch (AKey) {
        case Qt::Key_PageUp: courant.Y = FHautGauche.Y; break;
        case Qt::Key_PageDown: courant.Y = derniereVisible; break;
        case Qt::Key_End: courant = TListCoord{FColCount - 1, FRowCount - 1}; break;
        case Qt::Key_Home: courant = TListCoord{FFixedCols, FFixedRows}; break;
        // The top row may step outside its range here; AppliquerToucheOuCaractere brings it back
        // within bounds.
        case Qt::Key_Up: hautGauche.Y = FHautGauche.Y - 1; break;
        case Qt::Key_Down: hautGauche.Y = FHautGauche.Y + 1; break;
        default: break;
        }
    } else
        switch (AKey) {
        case Qt::Key_Escape:
            // Escape ends only a creation. The rows LancerCreation deselected stay deselected, and
            // the notification tells the owner that the state has changed.
            if (AvecEdition() && OperationEnCours == OperationCreation) {
                QuitterEtatEdition();
                NotifierSelection();
            }
            break;
        case Qt::Key_PageUp:
            // With 1 fixed row and a page of 10, row 15 goes to 5, and row 8, less than a page
            // from the start, goes to 1.
            r = FFixedRows + page - 1 < r ? r - page : FFixedRows;
            deplace = true;
            break;
        case Qt::Key_PageDown:
            // With 100 rows and a page of 10, row 80 goes to 90, and row 89 or later goes to the
            // last row, 99.
            r = r < FRowCount - page - 1 ? r + page : FRowCount - 1;
            deplace = true;
            break;
        case Qt::Key_End:
            r = FRowCount - 1;
            deplace = true;
            break;
        case Qt::Key_Home:
            r = FFixedRows;
            deplace = true;
            break;
        case Qt::Key_Up:
            if (r > FFixedRows)
                --r;
            deplace = true;
            break;
        case Qt::Key_Down:
            // The first Down on an empty selection selects the current row where it is.
            if (r < FRowCount - 1 && !selectionVide)
                ++r;
            deplace = true;
            break;
        case Qt::Key_Delete:
            // Permission is asked for the first selected row only, whatever the size of the
            // selection. The return skips the move below, since the rows may just have changed.
            if (!selectionVide && RequeteSuppression(TListCoord{FFixedCols, premiereSelectionnee}))
                Suppression();
            return;
        default: break;
        }
    if (FFixedRows >= FRowCount)
        return;
    if (deplace) {
        // Moving by key ends the current search, so the next character starts a new text.
        ViderRechercheRapide();
        SelectionnerLigneUnique(TListCoord{FCourant.X, r});
        // The current cell follows even when RequeteSelection refused the row, so the current row
        // and the selected one can differ.
        courant.Y = r;
        // With row 5 on top and a page of 10, rows 5 to 14 do not scroll; any other target becomes
        // the top row.
        if (r < FHautGauche.Y || r > FHautGauche.Y + page - 1)
            hautGauche.Y = r;
    }
    AppliquerToucheOuCaractere(courant, hautGauche, (AShift & ssShift) == 0);
}

bool TZubCustomAbstractList::ToucheOuvreModification(int AKey, TShiftState AShift, QChar ACaractere) const
{
    const bool sequence = OperationEnCours == OperationCreation || OperationEnCours == OperationModification;
    // The test for an empty selection must come before CelluleModificationClavier, which reads the
    // first selected row without checking. A sequence already under way keeps its keys.
    if ((FZubOptions & AvecModification) == 0 || !Editable || sequence || EditionEnCours ||
        FSelection.Count() == 0 || FFixedRows >= FRowCount || (AShift & (ssCtrl | ssAlt)) != 0)
        return false;
    // Enter and F2 count only without Shift, while a character may need Shift. Characters open the
    // cell only when there is no SurParseur, since otherwise they belong to the search; a space
    // never opens it.
    const bool touche = AKey == Qt::Key_Return || AKey == Qt::Key_F2
                            ? (AShift & ssShift) == 0
                            : !SurParseur && (ACaractere.isLetterOrNumber() || ACaractere.isPunct() || ACaractere.isSymbol());
    // A list whose cells the grid does not edit itself (a selection list edits its rows its own
    // way) leaves the key to its owner and its form (Enter to the default button).
    return touche && CelluleModificationClavier().X >= 0;
}

TListCoord TZubCustomAbstractList::CelluleModificationClavier() const
{
    // The selection must not be empty. The cell is on the first selected row, in the current
    // column or, if that one is fixed, in the first column after the fixed ones.
    const int32_t ligne = int32_t(FSelection[0]) + FFixedRows - 1;
    return TListCoord{std::max(FCourant.X, FFixedCols), ligne};
}

void TZubCustomAbstractList::ModifierAuClavier()
{
    if (FSelection.Count() == 0 || FFixedRows >= FRowCount)
        return;
    const TListCoord cellule = CelluleModificationClavier();
    if (cellule.X < 0 || cellule.X >= FColCount)
        return;
    // A larger selection shrinks to the edited row: rows 3, 5 and 9 become 3. It stays so even if
    // RequeteModification then refuses.
    SelectionnerLigneUnique(cellule);
    LancerModification(cellule);
}

void TZubCustomAbstractList::KeyPress(QChar& AKey)
{
    if (OnKeyPress)
        OnKeyPress(*this, AKey);
    if (AKey == QChar(u'\r') && AvecEdition()) {
        // Enter belongs to the cell's input while the list edits.
        AKey = QChar();
        return;
    }
    if (EditionEnCours)
        return;
    const bool retour = AKey == QChar(u'\b');
    // Without SurParseur there is no search. Symbols such as + are left out, while the space and
    // Backspace are accepted.
    if (!SurParseur || !(AKey.isLetterOrNumber() || AKey.isPunct() || retour || AKey == QChar(u' ')))
        return;
    const int32_t r = FSelection.Count() == 0 ? FCourant.Y : int32_t(FSelection[0]) + FFixedRows - 1;
    const int64_t maintenant = Maintenant();
    // The delay runs from the previous accepted character, not from the first, so steady typing
    // can build a text of any length.
    if (maintenant - FRechercheRapide.Temps > DelaiRechercheRapide)
        FRechercheRapide.Texte.clear();
    // Backspace after the delay finds a text already cleared; chopping an empty one does nothing,
    // and the search then runs on an empty text.
    if (retour)
        FRechercheRapide.Texte.chop(1);
    else
        FRechercheRapide.Texte += AKey;
    // The text is kept even when the search finds nothing, so the next character extends the
    // failed text until the delay passes.
    FRechercheRapide.Temps = maintenant;
    const int32_t n = SurParseur(*this, FRechercheRapide.Texte);
    if (n < 0 || FFixedRows >= FRowCount)
        return;
    // The search answers a data row counted from 1, or a negative number for none. With 2 fixed
    // rows and 20 rows in all, 5 gives grid row 6 and 40 is held to 19. The sum is done in 64 bits
    // so that a huge answer cannot overflow.
    const int32_t cible = int32_t(std::clamp<int64_t>(int64_t(n) + FFixedRows - 1, FFixedRows, FRowCount - 1));
    TListCoord courant = FCourant;
    TListCoord hautGauche = FHautGauche;
    // While further letters still match the selected row, it is neither selected nor notified
    // again.
    if (cible != r || FSelection.Count() == 0) {
        SelectionnerLigneUnique(TListCoord{FCourant.X, cible});
        courant.Y = cible;
        const int32_t page = std::max(1, CalculerInfosDessin().Vert.DerniereVisible - FHautGauche.Y + 1);
        if (cible < FHautGauche.Y || cible > FHautGauche.Y + page - 1)
            hautGauche.Y = cible;
    }
    AppliquerToucheOuCaractere(courant, hautGauche, true);
}

// --- Mouse ---

void TZubCustomAbstractList::DemarrerMinuterie(int32_t ADelai, int32_t AX, int32_t AY, const TListCoord& ACellule)
{
    FMinuterie.EnAttente = true;
    FMinuterie.Delai = ADelai;
    // Kept in screen coordinates, the frame in which MouseMove measures the distance moved.
    // Without a window both sides use the client point.
    FMinuterie.PointEcran = FFenetre != nullptr ? FFenetre->VersEcran(QPoint(AX, AY)) : QPoint(AX, AY);
    FMinuterie.Cellule = ACellule;
    // MouseMove asks for a new ghost text only when the pointer reaches a cell other than this
    // one.
    FDerniereCelluleFantome = ACellule;
    if (FFenetre != nullptr)
        FFenetre->DemarrerMinuterieGlisser(ADelai);
}

void TZubCustomAbstractList::ArreterMinuterie()
{
    if (!FMinuterie.EnAttente)
        return;
    // DemarrerGlisser tests this flag, so once it is cleared, a late timer message starts nothing.
    FMinuterie.EnAttente = false;
    if (FFenetre != nullptr)
        FFenetre->ArreterMinuterieGlisser();
}

void TZubCustomAbstractList::MinuterieGlisser()
{
    DemarrerGlisser();
}

void TZubCustomAbstractList::CouleursFantome(int32_t AX, int32_t AY)
{
    TColor fond = Vert;
    TColor texte = Blanc;
    // While a deletion is dragged, red outside the client area shows that a release there deletes,
    // and navy inside that the row is still in its list. A move stays green.
    if (OperationEnCours == OperationSuppression)
        fond = QRect(QPoint(0, 0), TailleClient()).contains(AX, AY) ? BleuMarine : Rouge;
    // The handler comes last and receives the default colours, so it may replace one of them and
    // keep the other.
    if (SurAccederCouleursFantome)
        SurAccederCouleursFantome(*this, fond, texte);
    FFantome.Fond = fond;
    FFantome.CouleurTexte = texte;
}

void TZubCustomAbstractList::PlacerFantomeGlisser(int32_t AX, int32_t AY)
{
    FFantome.PointEcran = FFenetre != nullptr ? FFenetre->VersEcran(QPoint(AX, AY)) : QPoint(AX, AY);
    FFantome.Ajuster = false;
}

void TZubCustomAbstractList::DemarrerGlisser()
{
    // Reached from the timer or from a move past the threshold, whichever comes first; stopping
    // the timer below makes the other one do nothing.
    if (!FMinuterie.EnAttente)
        return;
    const TListCoord cellule = FMinuterie.Cellule;
    const QPoint pointEcran = FMinuterie.PointEcran;
    ArreterMinuterie();
    // Permission is asked when the drag starts, so a short click never asks. The cell is the one
    // pressed, even if the pointer has since left it.
    const bool accepte = (OperationEnCours == OperationSuppression && RequeteSuppression(cellule)) ||
                         (OperationEnCours == OperationDeplacement && RequeteDeplacement(cellule));
    if (!accepte)
        return;
    SuspendreBulles(false);
    FFantomeAffiche = true;
    FFantome = TypeFantomeListe();
    FFantome.Genre = TypeGenreFantome::gfGlisser;
    FFantome.SansCadre = true;
    FFantome.Bulle = ModeSkin();
    FFantome.Texte = QStringLiteral("Sélection");
    FFantome.Hauteur = FDefaultRowHeight;
    FFantome.Largeur = FDefaultColWidth + (ModeSkin() ? 16 : 0);
    FFantome.CouleurTexte = Blanc;
    FFantome.Fond = OperationEnCours == OperationSuppression ? Rouge : Vert;
    QString texte = SurAccederInfoFantome ? SurAccederInfoFantome(*this, cellule.X, cellule.Y) : QString();
    FFantome.Texte = texte.isEmpty() ? TexteFantomeVide() : texte;
    if (ShowZubLigne && SurAccederInfoFantome) {
        // The line ghost describes the cell under the pointer: inside the list it is yellow.
        FFantome.Fond = Jaune;
        FFantome.CouleurTexte = Noir;
    } else {
        // Subtracting the screen position of the client origin gives back client coordinates,
        // which CouleursFantome needs: with the origin at (100, 200), a pointer at (130, 260)
        // becomes (30, 60).
        const QPoint client = FFenetre != nullptr ? pointEcran - FFenetre->VersEcran(QPoint(0, 0)) : pointEcran;
        CouleursFantome(client.x(), client.y());
    }
    FFantome.PointEcran = pointEcran;
    FFantome.Visible = true;
    AppliquerFantome();
}

bool TZubCustomAbstractList::EstCelluleTitre(const TListCoord& ACellule) const
{
    if (ACellule.X < 0 || ACellule.Y < 0)
        return false;
    // Row 0 is always a title; other fixed rows are titles too, except the creation row. Negative
    // coordinates, outside the cells, were turned away above.
    return ACellule.Y == 0 || (ACellule.Y < FFixedRows && !EstLigneCreation(ACellule.Y));
}

void TZubCustomAbstractList::CreerBulle()
{
    // Starts from a blank description, so nothing of an earlier ghost remains. The caller still
    // has to give the text, the place and the visibility before applying it.
    FFantome = TypeFantomeListe();
    FFantome.Genre = TypeGenreFantome::gfBulle;
    FFantome.Bulle = true;
    FFantome.AvecPointe = true;
    FFantome.AncreEnBas = true;
    FFantome.CouleurTexte = Noir;
    FFantome.Fond = ModeSkin() ? Blanc : JauneClair;
    FFantome.Hauteur = FDefaultRowHeight + (ModeSkin() ? 5 : 0);
    FFantome.Largeur = FDefaultColWidth + (ModeSkin() ? 21 : 0);
}

void TZubCustomAbstractList::PlacerBulle(const TListCoord& ACellule)
{
    const QRect cellule = RectangleCellule(ACellule.X, ACellule.Y);
    const auto ecran = [this](QPoint AClient) { return FFenetre != nullptr ? FFenetre->VersEcran(AClient) : AClient; };
    FFantome.Ajuster = true;
    if (ModeSkin()) {
        // With a skin the bubble is centred on the cell and points at the middle of its top edge.
        FFantome.CentrerSur = QRect(ecran(cellule.topLeft()), cellule.size());
        FFantome.PointEcran = ecran(QPoint(cellule.x() + cellule.width() / 2, cellule.y()));
        return;
    }
    FFantome.CentrerSur = QRect();
    // At the bottom-right corner of the cell one row below, or of the cell itself when the list
    // has no room for a row under its fixed ones.
    const bool court = FHauteur < (FFixedRows + 1) * FDefaultRowHeight;
    // With rows 20 pixels high and 1 fixed row, a list under 40 pixels high puts the bubble at the
    // cell's own corner. Otherwise it goes down by the cell's height and one grid line.
    const int32_t dessous = court ? 0 : cellule.height() + CalculerInfosFixes().Vert.LargeurLigne;
    FFantome.PointEcran = ecran(QPoint(Droite(cellule), Bas(cellule) + dessous));
}

void TZubCustomAbstractList::SuivreBulle(const TListCoord& ACellule, int32_t AX, int32_t AY)
{
    const QString texte = EstCelluleTitre(ACellule) ? TexteHintCellule(ACellule.X, ACellule.Y) : QString();
    if (!texte.isEmpty()) {
        // The ordinary cursor is saved only on entering a title; saving it again on the next move
        // would store the hint cursor as the normal one.
        if (FCurseur != HintCursor) {
            NormalCursor = FCurseur;
            DefinirCurseur(HintCursor);
        }
        // Comparing the texts avoids placing the bubble again on each move over the same title.
        // Since leaving a title clears the text, coming back to it shows the bubble again.
        if (FBulleAffichee && texte != FFantome.Texte) {
            FFantome.Texte = texte;
            PlacerBulle(ACellule);
            FFantome.Visible = true;
            AppliquerFantome();
            if (FFenetre != nullptr)
                FFenetre->CapturerSouris(true);
        }
        return;
    }
    // Over a cell without a title the bubble is hidden but kept, so that it can return while the
    // button is held. Once the pointer leaves the client area it is released for good, and
    // ordinary hints come back.
    if (FBulleAffichee && FFantome.Visible) {
        FFantome.Visible = false;
        FFantome.Texte.clear();
        if (FFenetre != nullptr)
            FFenetre->CapturerSouris(false);
        if (!QRect(QPoint(0, 0), TailleClient()).contains(AX, AY))
            LibererFantome();
        else
            AppliquerFantome();
    }
    DefinirCurseur(NormalCursor);
}

void TZubCustomAbstractList::MouseDown(TMouseButton AButton, TShiftState AShift, int32_t AX, int32_t AY)
{
    if (SaisieEnCours()) {
        // The press first ends the cell's input, validated, and does nothing else.
        TerminerSaisieEnCours(false);
        return;
    }
    if (EditionEnCours) {
        PrendreLeFocus();
        return;
    }
    // The right button is still holding the bubble: a left press must not select or drag beneath
    // it.
    if (AButton == TMouseButton::mbLeft && FBulleAffichee)
        return;
    ViderRechercheRapide();
    EtatTouchesListe = AShift;
    PrendreLeFocus();
    // The focus did not come to the list, so the press is dropped before it can change the
    // selection.
    if (FFenetre != nullptr && !FFenetre->EstControleActif()) {
        FFenetre->CapturerSouris(false);
        return;
    }
    if (AButton == TMouseButton::mbRight) {
        const TListCoord cellule = CelluleSousSouris(AX, AY);
        const QString texte =
            ShowZubHint && EstCelluleTitre(cellule) ? TexteHintCellule(cellule.X, cellule.Y) : QString();
        if (!texte.isEmpty()) {
            SuspendreBulles(false);
            CreerBulle();
            FFantome.Texte = texte;
            PlacerBulle(cellule);
            FFantome.Visible = true;
            // With the mouse captured, the release that removes the bubble reaches the list even
            // when it happens outside.
            if (FFenetre != nullptr)
                FFenetre->CapturerSouris(true);
            AppliquerFantome();
            FBulleAffichee = true;
        }
    } else if (AButton == TMouseButton::mbLeft) {
        int32_t index = 0, position = 0, decalage = 0;
        // Tested before the cells, because a resizing border lies over cells that would otherwise
        // take the press.
        if (CalculerEtatRedimensionnement(AX, AY, index, position, decalage)) {
            SourisEnfoncee(AX, AY);
            return;
        }
        const TListCoord cellule = CelluleSousSouris(AX, AY);
        if (cellule.X < 0 || cellule.Y < 0)
            return;
        const bool donnee = cellule.Y >= FFixedRows;
        // Returns without reaching the OnDblClick further down, since LancerModification raises it
        // whether the modification is accepted or refused.
        if ((AShift & ssDouble) != 0 && (AShift & (ssShift | ssCtrl | ssAlt)) == 0 && donnee &&
            (FZubOptions & AvecModification) != 0 && Editable) {
            // A row already in a larger selection leaves that selection whole here;
            // LancerModification reduces it only once the modification is accepted.
            if (!EstLigneSelectionnee(uint32_t(LigneDonnee(cellule.Y))))
                SelectionnerLigneUnique(cellule);
            LancerModification(cellule);
            return;
        }
        // Fixed columns select rows only with AvecSelectionFixedCol. Otherwise a press there goes
        // to the grid, as it does on a title, unless it falls on the creation row.
        if (!donnee || (cellule.X < FFixedCols && (FZubOptions & AvecSelectionFixedCol) == 0)) {
            if (EstLigneCreation(cellule.Y) && (FZubOptions & AvecCreation) != 0 && Editable)
                LancerCreation(cellule);
            else
                SourisEnfoncee(AX, AY);
        } else {
            // A press on data ends a pending creation or modification state before the modifiers
            // are examined.
            OperationEnCours = 0;
            SetOptions(TListOptions((FOptions & ~goEditing) | goRangeSelect));
            const bool multi = (FZubOptions & AvecMultiSelec) != 0;
            // Tested before Ctrl alone, which would otherwise toggle the row. The selection is
            // left as it is, so this is how several selected rows can be moved together. Further
            // down, toggling without multiple selection only deselects the row already selected;
            // another row falls through to a plain selection.
            if ((AShift & ssCtrl) != 0 && (AShift & ssAlt) != 0) {
                if ((FZubOptions & AvecDeplacement) != 0) {
                    OperationEnCours = OperationDeplacement;
                    DemarrerMinuterie(DelaiGlisserDeplacement, AX, AY, cellule);
                }
            } else if ((AShift & ssShift) != 0 && multi)
                EtendreSelection(cellule);
            else if (((AShift & ssCtrl) != 0 || (FZubOptions & AvecToggle) != 0) &&
                     (multi || EstLigneSelectionnee(uint32_t(LigneDonnee(cellule.Y)))))
                BasculerSelection(cellule);
            else {
                // A plain press reduces a multiple selection to the row pressed, before a drag can
                // start.
                SelectionnerLigneUnique(cellule);
                if (!EnConception) {
                    // Deletion wins when both are allowed; such a list moves its rows only with
                    // Ctrl+Alt.
                    if (Editable && (FZubOptions & AvecSuppression) != 0)
                        OperationEnCours = OperationSuppression;
                    else if ((FZubOptions & AvecDeplacement) != 0)
                        OperationEnCours = OperationDeplacement;
                    if (OperationEnCours != 0)
                        DemarrerMinuterie(DelaiGlisser, AX, AY, cellule);
                }
            }
            // The cell clicked becomes the current one, so that the keys act where the person
            // pointed rather than on a column an earlier double click left current.
            if (cellule != FCourant)
                DeplacerCourant(cellule.X, cellule.Y, (AShift & ssShift) == 0, false);
            if (OnClick)
                OnClick(*this);
        }
        // A double click that edits nothing is still the control's double click.
        if ((AShift & ssDouble) != 0 && OnDblClick)
            OnDblClick(*this);
    }
    if (FFenetre == nullptr || FFenetre->FormeVisible()) {
        // A handler called above may have moved the focus, so it is taken again, except while a
        // bubble is shown.
        if (!FBulleAffichee)
            PrendreLeFocus();
    }
    if (OnMouseDown)
        OnMouseDown(*this, AButton, AShift, AX, AY);
}

void TZubCustomAbstractList::MouseMove(TShiftState AShift, int32_t AX, int32_t AY)
{
    EtatTouchesListe = AShift;
    const TListCoord cellule = CelluleSousSouris(AX, AY);
    // The pointer is outside the cells with no drag, bubble or resizing under way, so the capture
    // is no longer needed and other controls get the mouse back.
    if (cellule.X < 0 && !FMinuterie.EnAttente && !FFantomeAffiche && !FBulleAffichee && FEtatGrille == 0 &&
        FFenetre != nullptr)
        FFenetre->CapturerSouris(false);
    if (FFantomeAffiche) {
        if (ShowZubLigne && SurAccederInfoFantome) {
            // Outside the grid there is no cell to describe: the ghost keeps its last text.
            if (cellule.X >= 0 && cellule != FDerniereCelluleFantome) {
                FDerniereCelluleFantome = cellule;
                const QString texte = SurAccederInfoFantome(*this, cellule.X, cellule.Y);
                FFantome.Texte = texte.isEmpty() ? TexteFantomeVide() : texte;
            }
            PlacerFantomeGlisser(AX, AY);
            // For the line ghost the colours depend only on being inside the list: yellow with
            // black text, or red with white text outside. SurAccederCouleursFantome is not asked.
            const bool dedans = QRect(0, 0, FLargeur, FHauteur).contains(AX, AY);
            FFantome.Fond = dedans ? Jaune : Rouge;
            FFantome.CouleurTexte = dedans ? Noir : Blanc;
            AppliquerFantome();
        } else if (!FFantome.Texte.isEmpty()) {
            CouleursFantome(AX, AY);
            PlacerFantomeGlisser(AX, AY);
            AppliquerFantome();
        }
        // During a drag neither the resizing, nor the title hints, nor OnMouseMove runs.
        return;
    }
    if (FMinuterie.EnAttente) {
        const QPoint point = FFenetre != nullptr ? FFenetre->VersEcran(QPoint(AX, AY)) : QPoint(AX, AY);
        // More than 5 pixels on either axis starts the drag before the delay ends; exactly 5 does
        // not.
        if (std::abs(point.x() - FMinuterie.PointEcran.x()) > SeuilGlisser ||
            std::abs(point.y() - FMinuterie.PointEcran.y()) > SeuilGlisser) {
            DemarrerGlisser();
            return;
        }
    }
    if (FEtatGrille != 0)
        SourisDeplacee(AX, AY);
    else if (ShowZubHint)
        SuivreBulle(cellule, AX, AY);
    else
        DefinirCurseur(NormalCursor);
    if (OnMouseMove)
        OnMouseMove(*this, AShift, AX, AY);
}

void TZubCustomAbstractList::MouseUp(TMouseButton AButton, TShiftState AShift, int32_t AX, int32_t AY)
{
    // Done first, so that a release before the delay remains a click and the timer cannot start a
    // drag with no button held.
    ArreterMinuterie();
    if (AButton == TMouseButton::mbRight && FBulleAffichee) {
        if (FFenetre != nullptr)
            FFenetre->CapturerSouris(false);
        LibererFantome();
        return;
    }
    if (!FFantomeAffiche) {
        SourisRelachee(AX, AY);
        if (OnMouseUp)
            OnMouseUp(*this, AButton, AShift, AX, AY);
        return;
    }
    // The operation is read once and the ghost removed before Suppression or Deplacement runs, so
    // no ghost stays on screen while their handlers work.
    const uint8_t operation = OperationEnCours;
    LibererFantome();
    if (operation == OperationSuppression) {
        // Releasing inside the list cancels the deletion, unless SuppressionSansSortie lets it
        // happen anywhere.
        if (SuppressionSansSortie || !QRect(0, 0, FLargeur, FHauteur).contains(AX, AY))
            Suppression();
    } else if (operation == OperationDeplacement)
        // The screen decides the target from the point, wherever it lies.
        Deplacement(AButton, AShift, AX, AY);
    // Reset only afterwards, so the handlers of the deletion or the move can still read which
    // operation is running.
    OperationEnCours = 0;
    if (OnMouseUp)
        OnMouseUp(*this, AButton, AShift, AX, AY);
}

void TZubCustomAbstractList::Deplacement(TMouseButton AButton, TShiftState AShift, int32_t AX, int32_t AY)
{
    if (SurDeplacement)
        SurDeplacement(*this, AButton, AShift, AX, AY);
}

bool TZubCustomAbstractList::ContextPopup(bool AAvecPoint, const QPoint& AClient)
{
    // A point outside the client area is not the list's: false leaves the request to others. A
    // request without a point passes this test.
    if (AAvecPoint && !QRect(QPoint(0, 0), TailleClient()).contains(AClient))
        return false;
    bool traite = false;
    if (OnContextPopup)
        OnContextPopup(*this, AClient, traite);
    // The handler has had its chance either way. Without a point there is no cell to test, so no
    // menu opens, yet the request counts as handled.
    if (traite || !AAvecPoint)
        return true;
    const TListCoord cellule = CelluleSousSouris(AClient.x(), AClient.y());
    // The menu opens only over a selected data row; elsewhere the request is consumed without one.
    if (cellule.Y >= FFixedRows && cellule.X >= 0 && EstLigneSelectionnee(uint32_t(LigneDonnee(cellule.Y))) &&
        FFenetre != nullptr)
        FFenetre->OuvrirMenuContextuel(AClient);
    return true;
}

// --- The editing state ---

void TZubCustomAbstractList::EntrerEtatEdition(uint8_t AOperation)
{
    OperationEnCours = AOperation;
    // Cell editing and range selection exclude each other: one flag goes in as the other comes
    // out, and QuitterEtatEdition swaps them back.
    SetOptions(TListOptions((FOptions | goEditing) & ~goRangeSelect));
}

void TZubCustomAbstractList::QuitterEtatEdition()
{
    OperationEnCours = 0;
    SetOptions(TListOptions((FOptions & ~goEditing) | goRangeSelect));
}

void TZubCustomAbstractList::BlanchirCellule(int32_t ACol, int32_t ARow)
{
    if (FFenetre == nullptr)
        return;
    // An empty rectangle removes the blank area, so a negative column or FondBlancEdition switched
    // off clears what was shown before.
    FFenetre->BlanchirCellule(FondBlancEdition && ACol >= 0 ? RectangleCellule(ACol, ARow) : QRect());
}

bool TZubCustomAbstractList::CreationAcceptee(const TListCoord& ACellule)
{
    // A refused creation still counts as a click on the list, so OnClick is raised here; after an
    // acceptance LancerCreation raises it at its end.
    if (RequeteCreation(ACellule))
        return true;
    if (OnClick)
        OnClick(*this);
    return false;
}

bool TZubCustomAbstractList::DebuterModification(const TListCoord& ACellule)
{
    if (!RequeteModification(ACellule)) {
        if (OnDblClick)
            OnDblClick(*this);
        return false;
    }
    // Modification runs while the list is still in its ordinary state; the editing options are set
    // only afterwards.
    Modification();
    EntrerEtatEdition(OperationModification);
    return true;
}

void TZubCustomAbstractList::LancerCreation(const TListCoord& ACellule)
{
    if (!CreationAcceptee(ACellule))
        return;
    // Without columns to walk the list stays in the creation state until the next data-cell
    // press or Escape.
    ToutDeselectionner();
    // The state is entered before the current cell moves, so the creation cell becomes current
    // with the editing options already in force.
    EntrerEtatEdition(OperationCreation);
    DeplacerCourant(ACellule.X, ACellule.Y, true, true);
    if (OnClick)
        OnClick(*this);
}

void TZubCustomAbstractList::LancerModification(const TListCoord& ACellule)
{
    if (!DebuterModification(ACellule))
        return;
    // RequeteSelection is not asked: once the modification is accepted, its row alone is selected,
    // even if a plain click could not select it.
    TypeEnsembleCardinal seule;
    seule.Add(uint32_t(LigneDonnee(ACellule.Y)));
    AffecterSelection(seule);
    DeplacerCourant(ACellule.X, ACellule.Y, true, true);
    // Scrolling follows the move of the current cell, and the notification follows both, so
    // handlers see the final position. OnDblClick is raised even when the keyboard started the
    // modification.
    AfficherSelection();
    NotifierSelection();
    if (OnDblClick)
        OnDblClick(*this);
}

} // namespace orv
