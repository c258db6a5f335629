/*
 * Paints a trial run of a user import in a grid and lets the user choose which field each source
 * column feeds. The model holds the data and the mapping; the column painters, hints and menu
 * legends ask it again at each call, so after a change of mapping a repaint is enough. Initialiser
 * or InitialiserLDAP feeds the model, then ReconstruireColonnes lays out the columns. A press on a
 * title records the column and opens the shared menu, whose choice goes to the model, then to the
 * modification callback, then to Rafraichir. ActiverEditionColonnes has to come before
 * InitialiserLDAP, because the fixed title rows are set during the rebuild.
 */
#include "admin/import/CadreImportSelectionChamps.h"

#include "admin/import/FicheImportSelectionChamps.h"
#include "importexport/utilisateurs/ImportSourceAvecSelection.h"
#include "lists/model/Canvas.h"
#include "lists/widgets/KXSkinListe.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXbsSkinData.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXPopupMenu.h"

#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orv {

namespace {

// The sort cursor the titles show where a click opens the menu: a small triangle, as the
// program has no picture of that name here.
QImage ImageTriCurseurCadreImport()
{
    // Row y is filled from x = y to 8 - y: nine pixels on row 0, seven on row 1, one on row 4,
    // hence a triangle pointing down. The transparent fill comes first because a new QImage holds
    // undefined pixels.
    QImage image(9, 5, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 5; ++y)
        for (int x = y; x < 9 - y; ++x)
            image.setPixelColor(x, y, QColor(64, 64, 64));
    return image;
}

} // namespace

// Builds the child widgets and wires the list, the menu and the source chooser to the model. No
// column exists yet: they come with the first rebuild.
TFrameImportSelectionChamps::TFrameImportSelectionChamps(QWidget* AParent)
    : TKXSkinFrame(AParent), FTriCurseur(ImageTriCurseurCadreImport())
{
    setObjectName(QStringLiteral("FrameImportSelectionChamps"));
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    FListe = new TKXSkinListe(this);
    FListe->setObjectName(QStringLiteral("AffListe"));
    disposition->addWidget(FListe, 1);
    FPanelMessage = new QWidget(this);
    FPanelMessage->setObjectName(QStringLiteral("PanelMessage"));
    FPanelMessage->setFixedHeight(22);
    FLabelObligatoires = new QLabel(FrameImportSelectionChamps_RS_ChampsObligatoires(), FPanelMessage);
    FLabelObligatoires->setObjectName(QStringLiteral("LabelChampsObligatoires"));
    FLabelObligatoires->adjustSize();
    FLabelObligatoires->move(4, 3);
    FLabelErreur = new QLabel(FPanelMessage);
    FLabelErreur->setObjectName(QStringLiteral("LabelMessageErreur"));
    FLabelErreur->setStyleSheet(QStringLiteral("color: red"));
    // Placed from the right edge of the mandatory fields label, so that label must have its final
    // size and position first. If it is 120 wide at x = 4, its right edge is 123 and the error
    // text starts at 133.
    FLabelErreur->setGeometry(FLabelObligatoires->geometry().right() + 10, 3, 300, 16);
    disposition->addWidget(FPanelMessage);

    FMenu = new TKXPopupMenu(this);
    FMenu->setObjectName(QStringLiteral("PopupChoixColonne"));

    TZubStringList& l = FListe->Liste();
    l.SetZubOptions(SansSelection);
    l.ShowHint = true;
    FListe->Hints().SurAccederHint = [this](int32_t, int32_t ALigne, const QString& AColonne, int32_t&) {
        return FModele.Hint(AColonne, ALigne);
    };
    FListe->Hints().SurAutoriserHint = [this](int32_t ALigne, const QString& AColonne) {
        return !FModele.Hint(AColonne, ALigne).isEmpty();
    };
    l.OnMouseDown = [this](TZubCustomAbstractList&, TMouseButton AButton, TShiftState AShift, int32_t AX, int32_t AY) {
        SourisEnfoncee(AButton, AShift, AX, AY);
    };
    l.OnKeyDown = [this](TZubCustomAbstractList&, int& AKey, TShiftState AShift) { ToucheEnfoncee(AKey, AShift); };
    // A width changed in the list is remembered in the model under the column's name, so that it
    // belongs to the column and not to its place. An empty name means no column there and nothing
    // is kept.
    FListe->SurTailleColonneChangee = [this](TKXSkinListe&, int32_t ACol) {
        const QString nom = NomColonneGrille(ACol);
        if (!nom.isEmpty())
            FModele.MemoriserLargeur(nom, FListe->Liste().GetLargeurColParNom(nom));
    };
    FListe->OnBoutonCleClick = [this](TKXSkinListe&) { ChoisirColonnesSource(); };
    // The text is looked up when the menu asks for it, so a legend follows the current mapping
    // without the menu being rebuilt. An action missing from the map keeps its own text.
    FMenu->OnCustomText = [this](QAction* AAction) {
        const auto e = FEntreesMenu.find(AAction);
        return e == FEntreesMenu.end() ? AAction->text() : FModele.LegendeMenu(e->second);
    };
    FMenu->OnCustomFontColorNonSelected = [this](QAction* AAction) {
        const auto e = FEntreesMenu.find(AAction);
        return e != FEntreesMenu.end() && FModele.EntreeManquante(e->second) ? clRed : clBlack;
    };
    FMenu->OnCustomStyleColorNonSelected = [this](QAction* AAction) {
        const auto e = FEntreesMenu.find(AAction);
        return e != FEntreesMenu.end() && FModele.EntreeAccentuee(e->second);
    };
    // Default chooser, held in a public member so that it can be replaced. ChoisirColonnesSource
    // stops on a null view before calling it, so the LDAP fallback serves a direct call.
    ChoisirChampsSource = [this](TSourceImportAvecSelection& ASource, const TCorrespondanceImport* ACorresp,
                                 const QRect& ARect) {
        return ChoisirChampsImport(this, FModele.Vue() ? FModele.Vue()->FTypeSource : tsiLDAP, ASource, ACorresp,
                                   ARect);
    };
}

TFrameImportSelectionChamps::~TFrameImportSelectionChamps() = default;

// Works with a parent that already has a layout as well as with a bare one, which receives a
// layout without margins. Qt hides a widget whose parent changes, hence the final show().
void TFrameImportSelectionChamps::Placer(QWidget* AParent)
{
    setParent(AParent);
    auto* disposition = AParent->layout();
    if (!disposition) {
        disposition = new QVBoxLayout(AParent);
        disposition->setContentsMargins(0, 0, 0, 0);
    }
    disposition->addWidget(this);
    show();
}

void TFrameImportSelectionChamps::Liberer()
{
    // Deletion waits for the event loop, so a handler of this frame still on the stack can end
    // first. The caller must not use its pointer afterwards.
    deleteLater();
}

// The columns go before the model is cleared, since their painters read it. The list and the
// message panel stay hidden until the next rebuild shows them again. FColonneCourante is kept
// here; the rebuild puts it back to 0 if it no longer fits.
void TFrameImportSelectionChamps::Effacer()
{
    FListe->Liste().ViderColonnes();
    FListe->Liste().SetNombreLignes(0, 1, 0);
    FListe->hide();
    FPanelMessage->hide();
    FModele.Effacer();
}

void TFrameImportSelectionChamps::ActiverEditionColonnes()
{
    FEditionColonnes = true;
    TZubStringList& l = FListe->Liste();
    l.SetZubOptions(AvecSuppression | SansSelection);
    l.SurSuppression = [this](TZubCustomAbstractList&) { SupprimerColonneCourante(); };
    l.SurAccederInfoFantome = [this](TZubCustomAbstractList&, int32_t, int32_t) {
        return NomColonneGrille(FColonneCourante);
    };
    // Row 0 now shows the source column's name and row 1 the field it feeds. The title painter
    // reads this count at once, but the grid receives its fixed rows in ReconstruireColonnes.
    FLignesTitre = 2;
    FListe->SetAvecBouton(blCle, true);
    FListe->Liste().InvaliderListe();
}

void TFrameImportSelectionChamps::Initialiser(TViewImportSimulation* AViewSimulation,
                                              TViewImportExportTable* AViewTable, bool ARecreerSource,
                                              TCorrespondanceImport* ACorrespReference, TImport* AImport)
{
    FModele.Initialiser(AViewSimulation, AViewTable, ARecreerSource, ACorrespReference, AImport);
    ReconstruireColonnes(false, true);
}

// With a null source the model is still initialised, but the grid keeps its present columns and
// visibility.
void TFrameImportSelectionChamps::InitialiserLDAP(TViewImportSimulation* AVue, TViewImportExportTable* ATable,
                                                  TCorrespondanceImport* AReference,
                                                  std::function<TCorrespondanceImport*()> ACorrespondance,
                                                  TImport* AImport, TSourceImportAvecSelection* ASource,
                                                  std::function<void()> AApercu)
{
    FModele.InitialiserLDAP(AVue, ATable, AReference, std::move(ACorrespondance), AImport, ASource, std::move(AApercu));
    if (ASource)
        ReconstruireColonnes(false, true);
}

QString TFrameImportSelectionChamps::NomColonneGrille(int32_t ACol) const
{
    const TZubStringList& l = FListe->Liste();
    // Grid columns count from 0 and the displayed rank asked for is one more: column 0 asks for
    // rank 1. Callers treat an empty name as no column.
    return l.GetNomColParNum(l.GetNumColParRangAffiche(ACol + 1));
}

// Replaces the menu and the columns, then restores the scroll position, the current column and the
// focus. Callers pass ARecopier false when the model is already up to date, which avoids a second
// dry run.
void TFrameImportSelectionChamps::ReconstruireColonnes(bool ARecopier, bool ANouvelApercu)
{
    // The model ran the dry run already when it was given its source; a rebuild asked here
    // runs it again.
    if (ARecopier)
        FModele.Reconstruire(true);
    ConstruireMenuChamps();
    TZubStringList& l = FListe->Liste();
    // A rebuild of the same preview keeps its place; a new one (a file, a separator, the window
    // opening) starts on its first column, the login's: the place the list was left at while the
    // window was not laid out yet (one column in, on a small screen) hid it.
    const int32_t gauche = ANouvelApercu ? 0 : l.LeftCol();
    // Read before the columns are emptied, as is the left column, because the position describes
    // the old layout.
    const int32_t haut = l.TopRow();
    FListe->hide();
    l.ViderColonnes();
    // The grid refuses as many fixed rows as rows.
    if (l.RowCount() <= FLignesTitre)
        l.SetRowCount(FLignesTitre + 1);
    // With two title rows, a grid of two rows or fewer has just been raised to three, which leaves
    // one row under the titles.
    l.SetFixedRows(FLignesTitre);
    // One painter serves the titles of each column: it finds the name from the grid position at
    // paint time. The cell painter below holds its name instead.
    const auto titre = [this](TZubStringList& L, int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState) {
        TCanvas& c = *L.GetCanvasDessin();
        QFont gras = c.Font;
        gras.setBold(true);
        c.Font = gras;
        const QString nom = NomColonneGrille(ACol);
        // With two title rows, row 0 writes the source name and row 1 the field. With one, row 0
        // is itself the last, so only the field is written.
        const bool dernier = ARow == FLignesTitre - 1;
        // One line each, cut with "…" where the column is narrower than its title: a wrapped title
        // runs out of its row and leaves a word or a colon alone on the next line.
        const QFontMetrics mesure(c.Font);
        if (!dernier) {
            DessinerTexteCentre(c, ARect, mesure.elidedText(nom, Qt::ElideRight, std::max(ARect.width() - 8, 0)), true);
            return;
        }
        DessinerTexteCentre(
            c, ARect, mesure.elidedText(FModele.TitreColonne(nom), Qt::ElideRight, std::max(ARect.width() - 8, 0)),
            true);
        // The triangle is drawn only when a mapping exists, since SourisEnfoncee opens no menu
        // without one. It starts 25 pixels before the right edge and is centred in height: a row
        // of 21 leaves (21 - 5) / 2 = 8 above it.
        if (FModele.Correspondance())
            c.Draw(Droite(ARect) - 25, ARect.top() + (ARect.height() - FTriCurseur.height()) / 2, FTriCurseur);
    };
    for (const QString& nom : FModele.Colonnes()) {
        // The name is captured by value because the painter outlives the loop that creates it.
        const auto cellule = [this, nom](TZubStringList& L, int32_t ACol, int32_t ARow, QRect& ARect,
                                         TListZubDrawState) {
            TCanvas& c = *L.GetCanvasDessin();
            const TypeCelluleApercu v = FModele.Cellule(nom, L.LigneDonnee(ARow));
            c.CouleurPinceau = v.ColonneIgnoree ? L.CouleurFond() : clWhite;
            c.CouleurPolice = v.Rouge ? clRed : clBlack;
            // The current column is a grid position, not a name. Its colours are set last, so they
            // replace the grey of an ignored column and the red of a marked value.
            if (ACol == FColonneCourante) {
                c.CouleurPinceau = L.CouleurSelection();
                c.CouleurPolice = clHighlightText;
            }
            QFont f = c.Font;
            f.setBold(v.Gras);
            f.setItalic(v.Italique);
            c.Font = f;
            // A value wider than its column (a long address) ends with "…" rather than cut short.
            const QString texte = QFontMetrics(f).elidedText(v.Texte, Qt::ElideRight, std::max(ARect.width() - 4, 0));
            RemplirEtDessinerTexte(c, ARect, 2, 2, texte, DT_LEFT);
        };
        // 50 is a starting width. AjusterLargeurs replaces it below, except without a mapping,
        // where it returns early.
        l.AjouterColonne(nom, 50, QString(), {}, cellule, {}, titre);
    }
    const int lignes = FModele.NombreLignes();
    l.SetNombreLignes(lignes, 1, 0);
    AjusterLargeurs();
    // The old position is restored only if both its column and row still exist. The top row is
    // never placed among the titles: a saved row 1 becomes 2 when there are two title rows.
    if (gauche < l.ColCount() && haut < l.RowCount())
        l.DeplacerHautGauche(gauche, std::max(haut, l.FixedRows()));
    // Happens after the last column is removed: with five columns and column 4 current, four
    // remain and the current one goes back to 0.
    if (FColonneCourante >= l.ColCount())
        FColonneCourante = 0;
    FListe->show();
    FPanelMessage->show();
    FLabelErreur->setText(FModele.MessageManquants());
    l.InvaliderListe();
    // Arrows, Tab and Delete reach ToucheEnfoncee through the grid, and hiding the list above
    // takes the focus away if it had it.
    FListe->Grille().setFocus();
}

void TFrameImportSelectionChamps::AjusterLargeurs()
{
    TZubStringList& l = FListe->Liste();
    if (!FModele.Correspondance() || l.NombreColonnes() == 0)
        return;
    // Titles are painted in bold, so they are measured in bold; the normal font would give widths
    // too small for them.
    QFont gras = l.Font;
    gras.setBold(true);
    const QFontMetrics mesure(gras);
    // The floor of 400 keeps the computed widths usable while the grid has not received its real
    // size yet.
    const int largeurGrille = std::max(FListe->Grille().width(), 400);
    for (const QString& nom : FModele.Colonnes())
        l.SetLargeurColParNom(nom, FModele.LargeurColonne(nom, largeurGrille, FLignesTitre == 2, [&](const QString& T) {
            return mesure.horizontalAdvance(T);
        }));
}

// Lighter than ReconstruireColonnes, for a change of mapping: the columns, their painters and the
// menu stay, while the message, the row count and the widths are read again from the model.
void TFrameImportSelectionChamps::Rafraichir()
{
    FLabelErreur->setText(FModele.MessageManquants());
    FListe->Liste().SetNombreLignes(FModele.NombreLignes(), 1, 0);
    AjusterLargeurs();
    FListe->Liste().InvaliderListe();
}

void TFrameImportSelectionChamps::ConstruireMenuChamps()
{
    FMenu->clear();
    // The map is keyed by action addresses, so it is emptied with the menu: an entry left behind
    // could match a later action created at the same address.
    FEntreesMenu.clear();
    AjouterEntreesMenu(*FMenu, FModele.Menu().Entrees);
}

// Calls itself for submenus. Two reserved positions mark separators and submenus; other positions
// are passed to the model when the entry is chosen.
void TFrameImportSelectionChamps::AjouterEntreesMenu(TKXPopupMenu& AMenu,
                                                     const std::vector<TypeEntreeMenuChamps>& AEntrees)
{
    for (const TypeEntreeMenuChamps& e : AEntrees) {
        if (e.Position == KPositionSeparateurMenu) {
            AMenu.AjouterSeparateur();
            continue;
        }
        if (e.Position == KPositionSousMenu) {
            TKXPopupMenu* sous = AMenu.AjouterSousMenu(QStringLiteral("  ") + e.Libelle);
            // A submenu asks its own callbacks, so it takes those of the main menu. Its title
            // action goes into the map too, which gives the title the same legend and colour rules
            // as an entry.
            sous->OnCustomText = FMenu->OnCustomText;
            sous->OnCustomFontColorNonSelected = FMenu->OnCustomFontColorNonSelected;
            sous->OnCustomStyleColorNonSelected = FMenu->OnCustomStyleColorNonSelected;
            FEntreesMenu[sous->menuAction()] = e;
            AjouterEntreesMenu(*sous, e.Entrees);
            continue;
        }
        // Only the position is captured. The column comes from FColonneMenu at the time of the
        // click, which lets one menu serve each column.
        const int position = e.Position;
        QAction* action =
            AMenu.AjouterElement(QStringLiteral("  ") + e.Libelle, [this, position] { ChoisirDansMenu(position); });
        FEntreesMenu[action] = e;
    }
}

void TFrameImportSelectionChamps::PreparerMenu(const QString& AColonne)
{
    FColonneMenu = AColonne;
}

// Needs PreparerMenu first: without a column name nothing happens. The callback runs before the
// refresh, so what it changes in the model is painted too.
void TFrameImportSelectionChamps::ChoisirDansMenu(int APosition)
{
    if (FColonneMenu.isEmpty())
        return;
    FModele.Choisir(FColonneMenu, APosition);
    Modifie();
    Rafraichir();
}

void TFrameImportSelectionChamps::Modifie()
{
    if (FSurModification)
        FSurModification();
}

// Sorts a left press into three cases: the field title opens the menu, the source name row above
// it passes the press down, and the rest makes the column current. Without a mapping or a source
// the press is ignored.
void TFrameImportSelectionChamps::SourisEnfoncee(TMouseButton AButton, TShiftState AShift, int32_t AX, int32_t AY)
{
    if (AButton != TMouseButton::mbLeft || !FModele.Correspondance() || !FModele.Source())
        return;
    TZubStringList& l = FListe->Liste();
    int32_t col = -1, row = -1;
    l.SourisVersCellule(AX, AY, col, row);
    if (col < 0)
        return;
    if (row == FLignesTitre - 1) {
        PreparerMenu(NomColonneGrille(col));
        // The cell is the first data row in view, so the menu opens just under the titles even
        // when the grid is scrolled.
        const QRect cellule = l.RectangleCellule(col, std::max(l.TopRow(), l.FixedRows()));
        // The menu is the frame's, so it wears the frame's skin rather than the default colours.
        FMenu->PopupDepuis(this, FListe->Grille().viewport()->mapToGlobal(cellule.topLeft()));
        return;
    }
    // With one title row this range is empty. With two it holds row 0 alone.
    if (row >= 0 && row < FLignesTitre - 1) {
        // The source name's row chooses no field: the press goes to the grid as if made on the
        // data below, so that it takes the column as a press in it would.
        if (!FClicTitreRelaye) {
            FClicTitreRelaye = true;
            // The list calls this method again during MouseDown, now 80 pixels lower. If that
            // point were still in the name row, the flag would end the relay there.
            l.MouseDown(AButton, AShift, AX, AY + 80);
            FClicTitreRelaye = false;
        }
        return;
    }
    FColonneCourante = col;
    l.InvaliderListe();
}

// Moves the current column or removes it. AKey is passed by reference, and setting it to 0 marks
// the key as handled.
void TFrameImportSelectionChamps::ToucheEnfoncee(int& AKey, TShiftState AShift)
{
    TZubStringList& l = FListe->Liste();
    const int32_t nombre = l.ColCount();
    if (nombre == 0)
        return;
    // Delete is marked as handled even when the list has no AvecSuppression option and nothing is
    // removed.
    if (AKey == Qt::Key_Delete) {
        if ((l.ZubOptions() & AvecSuppression) != 0)
            SupprimerColonneCourante();
        AKey = 0;
        return;
    }
    // Qt usually reports Shift+Tab as Key_Backtab, but Tab with Shift held is accepted as well.
    // That case also matches Key_Tab, so the right-hand test must exclude it.
    const bool gauche =
        AKey == Qt::Key_Left || (AKey == Qt::Key_Tab && (AShift & ssShift) != 0) || AKey == Qt::Key_Backtab;
    const bool droite = !gauche && (AKey == Qt::Key_Right || AKey == Qt::Key_Tab);
    if (!gauche && !droite)
        return;
    if (gauche && FColonneCourante > 0) {
        --FColonneCourante;
        // Scrolls one column back when the new current column starts less than 50 pixels from the
        // left edge, which keeps part of its neighbour in view.
        if (l.RectangleCellule(FColonneCourante, l.FixedRows()).left() < 50 && l.LeftCol() > 0)
            l.SetColGauche(l.LeftCol() - 1);
    } else if (droite && FColonneCourante < nombre - 1) {
        ++FColonneCourante;
        const QRect r = l.RectangleCellule(FColonneCourante, l.FixedRows());
        // An empty rectangle means the column is out of view. Otherwise, in a viewport 600 wide, a
        // right edge beyond 550 scrolls one column on.
        if (r.isEmpty() || Droite(r) > FListe->Grille().viewport()->width() - 50)
            l.SetColGauche(l.LeftCol() + 1);
    }
    AKey = 0;
    l.InvaliderListe();
}

void TFrameImportSelectionChamps::SupprimerColonneCourante()
{
    const QString nom = NomColonneGrille(FColonneCourante);
    if (nom.isEmpty() || !FModele.SupprimerColonne(nom))
        return;
    // The current index is unchanged, so the column to the right slides under it and a second
    // Delete removes that one.
    ReconstruireColonnes(false);
    Modifie();
    FListe->Grille().setFocus();
}

// Lets the user choose the source's fields, then runs the preview again. A refusal in the chooser
// leaves the model and the grid untouched and reports no modification.
void TFrameImportSelectionChamps::ChoisirColonnesSource()
{
    TSourceImportAvecSelection* source = FModele.SourceAvecSelection();
    if (!source || !FModele.Vue() || !ChoisirChampsSource)
        return;
    TKXFlatBoutonImage* bouton = FListe->AscenseurV().Bouton(blCle);
    // The form is anchored, in screen coordinates, on the key button, or on the frame's corner
    // when there is no such button.
    const QPoint coin = bouton ? bouton->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
    if (!ChoisirChampsSource(*source, FModele.Reference(), QRect(coin, QSize(10, 20))))
        return;
    // The model is run here because the source's columns changed, and the rebuild is then told not
    // to run it again.
    FModele.Reconstruire(true);
    ReconstruireColonnes(false);
    Modifie();
}

} // namespace orv
