/*
 * Shows the plannings and their publications as one unfolding list, with the parameter frame or a
 * centred message on its right. The presenter holds the rows, the selection and the commands, and
 * the list only mirrors them. A selection made in the list goes to the presenter through
 * SelectionListeChangee; RafraichirListe carries the presenter's state back, with
 * FRafraichissement raised so that the two do not answer each other. Menu commands, deletions and
 * finished renames all end in RafraichirListe. The column draws each row from the presenter's
 * table and renames a server in place.
 */
#include "admin/widgets/FicheListeServeursPlanning.h"

#include "admin/model/PresentateurFenetrePrincipale.h"
#include "admin/widgets/FicheGUID.h"
#include "admin/widgets/FrameParametresServeurDonnees.h"
#include "controller/VerrouillageAdmin.h"
#include "foundation/GestionMessageSimple.h"
#include "lists/model/Canvas.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "skin/model/I_GestionCacheImages.h"
#include "skin/model/I_GestionSkin.h"
#include "skin/model/I_ListeCellules.h"
#include "skin/model/KXbsSkinData.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/Saisies.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/TableUTI_ServeurDonnees.h"
#include "userbase/TableUTI_ServeurSecondaire.h"

#include <QCursor>
#include <QLabel>
#include <QPainter>

namespace orv {

namespace {

// Gray as the grids write it, in the canvas's BGR order.
constexpr TColor CouleurGrisPlanning{0x808080};

// Draws the 16 x 16 stand-by picture on a transparent ground. Gray versions use the same shapes
// with each tinted colour replaced by its qGray level: the green (0x40, 0xd0, 0x40) gives (64*11 +
// 208*16 + 64*5) / 32 = 136 for all three channels. White parts are not tinted, so they stay white
// in both versions.
QImage DessinApplicationPlanning(TypeImageApplication AQuelle, bool AGris)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const auto teinte = [AGris](QColor ACouleur) {
        if (!AGris)
            return ACouleur;
        const int g = qGray(ACouleur.rgb());
        return QColor(g, g, g);
    };
    switch (AQuelle) {
    case TypeImageApplication::iaServeur:
        // A tower with its two drive slots.
        p.fillRect(QRect(3, 1, 10, 14), teinte(QColor(0x2f, 0x5f, 0xa8)));
        p.fillRect(QRect(5, 3, 6, 2), Qt::white);
        p.fillRect(QRect(5, 6, 6, 2), Qt::white);
        p.fillRect(QRect(7, 11, 2, 2), teinte(QColor(0x40, 0xd0, 0x40)));
        break;
    case TypeImageApplication::iaNet:
        // A globe.
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(teinte(QColor(0x30, 0x90, 0xd0)));
        p.setPen(QPen(teinte(QColor(0x10, 0x50, 0x90)), 1));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1));
        p.drawEllipse(QRectF(5.5, 1.5, 5, 13));
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        break;
    case TypeImageApplication::iaServiceWeb:
        // Two linked cogs, drawn as rings.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(teinte(QColor(0xd0, 0x70, 0x10)), 3));
        p.drawEllipse(QRectF(1.5, 1.5, 8, 8));
        p.setPen(QPen(teinte(QColor(0x80, 0x40, 0x00)), 2));
        p.drawEllipse(QRectF(8, 8, 6, 6));
        break;
    }
    return image;
}

// The name is the key looked up in the image cache, built from a fixed stem, the kind and an
// optional suffix: iaNet in gray gives "IdentificationApplicationNetGris".
QString NomImageApplicationPlanning(TypeImageApplication AQuelle, bool AGris)
{
    QString nom = QStringLiteral("IdentificationApplication");
    switch (AQuelle) {
    case TypeImageApplication::iaServeur: nom += QStringLiteral("Serveur"); break;
    case TypeImageApplication::iaNet: nom += QStringLiteral("Net"); break;
    case TypeImageApplication::iaServiceWeb: nom += QStringLiteral("ServiceWeb"); break;
    }
    return AGris ? nom + QStringLiteral("Gris") : nom;
}

// ARect is changed for the caller: its left edge moves past the picture while its right edge
// stays. A 16-pixel picture is drawn 3 pixels in and takes 21 in all, which leaves 2 pixels before
// what follows; in a row 20 pixels high it starts 2 pixels down.
void DessinerImageCentreePlanning(TCanvas& ACanvas, QRect& ARect, const QImage& AImage)
{
    ACanvas.Draw(ARect.left() + 3, ARect.top() + (ARect.height() - AImage.height()) / 2, AImage);
    ARect.setLeft(ARect.left() + AImage.width() + 5);
}

} // namespace

QImage ImageApplicationPlanning(TypeImageApplication AQuelle, bool AGris)
{
    const QImage image = ObtenirImageCache(NomImageApplicationPlanning(AQuelle, AGris));
    // The cache answers a pixel or nothing for a name the program has no picture for.
    if (!image.isNull() && (image.width() > 2 || image.height() > 2))
        return image;
    return DessinApplicationPlanning(AQuelle, AGris);
}

TInfoColonneServeurPlanning::TInfoColonneServeurPlanning(TAffichageListeServeurPlanning* ATable, bool AEditable,
                                                         std::function<const TKXbsSkinData*()> ASkinData,
                                                         const QString& AHint, int32_t ALargeur, const QString& ANom)
    : TInfoColonneOVCommun(ANom, ALargeur, AHint), FTableAffichage(ATable), FSkinData(std::move(ASkinData))
{
    SetEditable(AEditable);
    using I = TypeImageApplication;
    // The six pictures are fetched once per column, so drawing a cell only chooses among them and
    // does not go back to the cache.
    FImageApplicationNet = ImageApplicationPlanning(I::iaNet, false);
    FImageApplicationServiceWeb = ImageApplicationPlanning(I::iaServiceWeb, false);
    FImageApplicationServeur = ImageApplicationPlanning(I::iaServeur, false);
    FImageApplicationNetGris = ImageApplicationPlanning(I::iaNet, true);
    FImageApplicationServiceWebGris = ImageApplicationPlanning(I::iaServiceWeb, true);
    FImageApplicationServeurGris = ImageApplicationPlanning(I::iaServeur, true);
}

// Draws one row in two layouts: a publication is indented with a service or globe picture, a
// planning has the unfolding icon, a tower and a bold name. Each step moves the left edge of
// infos.Rect, so the calls must stay in this order, with the name last in whatever width remains.
void TInfoColonneServeurPlanning::DessinerCellule(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState)
{
    TCanvas* canvas = GetCanvasDessin();
    if (canvas == nullptr || ZubStringList == nullptr)
        return;
    TypeInfosCellule infos;
    InitialiserParametresCellule(infos, ACol, ARow, ARect, AState);
    TypeAffichageServeurPlanning ligne;
    FTableAffichage->LireLigne(ZubStringList->LigneDonnee(ARow), ligne);
    // The flag belongs to the column and not to a row, so every cell repainted during an input
    // gets the white ground.
    if (FEnEdition)
        canvas->CouleurPinceau = TColor(0xFFFFFF);
    canvas->FillRect(infos.Rect);
    const bool arrete = ligne.EtatServeur == TypeEtatServeur::ES_Arrete;
    // The canvas is the list's for every cell: what this row changes must not reach the next.
    const QFont policeListe = canvas->Font;
    const TColor couleurListe = canvas->CouleurPolice;
    QFont police = policeListe;
    // A nonzero secondary number is what marks a row as a publication; the 35 pixels set it in
    // from its planning.
    if (ligne.NumeroServeurSecondaire != 0) {
        infos.Rect.setLeft(infos.Rect.left() + 35);
        // Every kind other than GSS_ServeurHttp takes the service picture, so a new kind added to
        // the enumeration would take it too.
        const bool web = ligne.Genre != TypeGenreServeurSecondaire::GSS_ServeurHttp;
        const QImage& image = web ? (arrete ? FImageApplicationServiceWebGris : FImageApplicationServiceWeb)
                                  : (arrete ? FImageApplicationNetGris : FImageApplicationNet);
        DessinerImageCentreePlanning(*canvas, infos.Rect, image);
        // A selected row keeps the list's own text colour even when stopped; only its picture
        // turns gray.
        if (arrete && (AState & gdSelected) == 0)
            canvas->CouleurPolice = CouleurGrisPlanning;
    } else {
        AfficherIconeDeploiement(infos, true, ligne.EstDeploye, FSkinData ? FSkinData() : nullptr);
        police.setBold(true);
        DessinerImageCentreePlanning(*canvas, infos.Rect,
                                     arrete ? FImageApplicationServeurGris : FImageApplicationServeur);
    }
    // Italic covers more than gray does: it marks any state but ES_EnService, while the gray
    // picture and text are for ES_Arrete alone.
    if (ligne.EtatServeur != TypeEtatServeur::ES_EnService)
        police.setItalic(true);
    canvas->Font = police;
    DessinerTexteMarge(*canvas, infos.Rect, 0, 2, ligne.Nom, DT_LEFT);
    canvas->Font = policeListe;
    canvas->CouleurPolice = couleurListe;
    RestituerParametresCellule(ARect, infos);
}

// Runs the whole rename before returning: it opens the input over the name, writes the result and
// reports through AToucheFinale. That stays tvAucune when the input is cancelled, blank or
// refused, and becomes tvRetour when the name is accepted or did not need writing.
// AContinuerEdition stays false, so no further cell is asked for.
void TInfoColonneServeurPlanning::AppliquerProcedureEdition(int32_t ACol, int32_t ARow,
                                                            TypeToucheDeValidation& AToucheFinale,
                                                            bool& AContinuerEdition)
{
    AToucheFinale = TypeToucheDeValidation::tvAucune;
    AContinuerEdition = false;
    if (ZubStringList == nullptr)
        return;
    TypeAffichageServeurPlanning ligne;
    const int32_t rang = ZubStringList->LigneDonnee(ARow);
    // Ranks in the table start at 1, so 0 or a rank past the last row has nothing to rename.
    if (rang < 1 || rang > FTableAffichage->NombreLignes())
        return;
    FTableAffichage->LireLigne(rang, ligne);
    auto* cellules = dynamic_cast<IListeCellules*>(ZubStringList->Fenetre());
    QRect rect = cellules ? cellules->RectangleCellule(ACol, ARow) : ZubStringList->RectangleCellule(ACol, ARow);
    const bool publication = ligne.NumeroServeurSecondaire != 0;
    // Puts the input over the name and leaves the pictures visible. With a 16-pixel picture it
    // starts 59 pixels into the cell for a publication, just past the 35 of indent and 21 of
    // picture used when drawing, and 37 pixels in for a planning.
    rect.setLeft(rect.left() + FImageApplicationServeur.width() + (publication ? 43 : 21));
    rect.translate(0, 2);
    // Raised before the repaint so that the cells turn white under the input; it is lowered again,
    // with another repaint, once the result has been handled.
    FEnEdition = true;
    ZubStringList->InvaliderListe();
    QString texte = ligne.Nom;
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
    bool valide = false;
    // Saisir, when set, replaces the input box and receives a null control if the list's window
    // offers no cells. With neither Saisir nor such a window, valide stays false and nothing is
    // written.
    if (Saisir)
        valide = Saisir(cellules ? cellules->ControleListe() : nullptr, rect, touche, texte);
    else if (cellules)
        // Enter alone ends the input: a rename is not a walk through cells.
        valide = SaisirDansRectangle(
            cellules->ControleListe(), rect, 255, true, false,
            [](int AKey, Qt::KeyboardModifiers, bool, bool, TypeToucheDeValidation&) {
                return AKey == Qt::Key_Return || AKey == Qt::Key_Enter;
            },
            false, touche, texte);
    // Trimmed before the test, so a name made only of spaces counts as no name and leaves the
    // server as it was.
    texte = texte.trimmed();
    if (valide && !texte.isEmpty()) {
        // Starts true because not writing is also a success: a server that can no longer be read,
        // or a name equal to the stored one without regard to case, skips the write. "Paris" typed
        // over "PARIS" therefore ends as accepted with the stored name unchanged.
        bool ecrit = true;
        if (publication) {
            TypeServeurSecondaire s;
            if (GetXiServeurSecondaire()->TryGetArticle(ligne.NumeroServeurSecondaire, s) &&
                QString::compare(texte, s.NomPublie, Qt::CaseInsensitive) != 0)
                ecrit = ModifierNomPublieServeurSecondaire(ligne.NumeroServeurSecondaire, texte);
            // The table is told of this publication whether or not a write took place. The first
            // list takes planning numbers and the second publication numbers, so the planning
            // branch fills the other one.
            FTableAffichage->MettreAJour({}, {ligne.NumeroServeurSecondaire});
        } else {
            TypeServeurDonnees d;
            if (GetXiServeurDonnees()->TryGetArticle(ligne.NumeroServeurDonnees, d) &&
                QString::compare(texte, d.NomSysteme, Qt::CaseInsensitive) != 0)
                ecrit = ModifierNomSystemeServeurDonnees(ligne.NumeroServeurDonnees, texte);
            FTableAffichage->MettreAJour({ligne.NumeroServeurDonnees}, {});
        }
        // A refused write leaves AToucheFinale at tvAucune and is told by a notice; the typed text
        // is not kept.
        if (ecrit)
            AToucheFinale = TypeToucheDeValidation::tvRetour;
        else
            (void)AfficherMessageSimple(true, InfoColonneOV_ServeurPlanning_RS_Ce_nom_est_deja_dans_la_liste10(),
                                        QString(), true, false, nullptr, {}, GMS_Notice);
    }
    FEnEdition = false;
    ZubStringList->InvaliderListe();
}

// Tells whether a screen point falls on the unfolding icon, taken as the first 15 pixels per level
// at the left of the cell. The point is first brought into the list control's coordinates, those
// of the cell's rectangle; without such a control it is compared as given.
bool EstSurBoutonDeploiement(TZubCustomAbstractList& AListe, int32_t ACol, int32_t ARow, int32_t ANiveau,
                             const QPoint& APositionEcran)
{
    auto* cellules = dynamic_cast<IListeCellules*>(AListe.Fenetre());
    QRect rect = cellules ? cellules->RectangleCellule(ACol, ARow) : AListe.RectangleCellule(ACol, ARow);
    if (rect.isEmpty())
        return false;
    // At level 1 a cell starting at x = 0 answers for x from 0 to 14, and 15 is already outside.
    // The minimum keeps the zone inside a column narrower than that.
    rect.setWidth(std::min(rect.width(), 15 * ANiveau));
    const QWidget* controle = cellules ? cellules->ControleListe() : nullptr;
    const QPoint point = controle ? controle->mapFromGlobal(APositionEcran) : APositionEcran;
    // Left and top inclusive, right and bottom exclusive, as QRect::contains says of its own.
    return rect.contains(point);
}

TFrameListeServeursPlanning::TFrameListeServeursPlanning(QWidget* AParent, TKXbsSkinData* ASkinData,
                                                         uint32_t AUtilisateur)
    : TKXSkinFrame(AParent, ASkinData), FPresentateur(AUtilisateur)
{
    setObjectName(QStringLiteral("TFrameListeServeursPlanning"));
    FListe = new TKXSkinListe(this);
    FListe->setObjectName(QStringLiteral("ListeProfils"));
    if (ASkinData)
        FListe->SetKXSkinData(ASkinData);
    FListe->SetAvecBouton(blPlus, true);
    FListe->SetAvecBouton(blPoubelle, true);
    FListe->LibelleZoneLibre().SetCaption(EcrListeServeursPlanning_RS_LibelleListeVide());

    FPanelParametres = new QWidget(this);
    FPanelParametres->setObjectName(QStringLiteral("PanelParametres"));
    FLabelSelectionVide = new QLabel(FPanelParametres);
    FLabelSelectionVide->setObjectName(QStringLiteral("LabelSelectionVide"));
    QFont gras = FLabelSelectionVide->font();
    gras.setBold(true);
    FLabelSelectionVide->setFont(gras);
    FFrameParametres = new TFrameParametresServeurDonnees(FPanelParametres, ASkinData, AUtilisateur);
    FFrameParametres->hide();

    FMenuPlus = new TKXPopupMenu(FListe);
    FMenuPlus->setObjectName(QStringLiteral("MenuPlus"));
    FMenuContextuel = new TKXPopupMenu(FListe);
    FMenuContextuel->setObjectName(QStringLiteral("MenuContextuel"));
    FListe->SetMenuContextuel(FMenuContextuel);
    // Rebuilt each time it opens: the selection and the user's rights may have changed.
    QObject::connect(FMenuContextuel, &QMenu::aboutToShow, FMenuContextuel, [this] { RemplirMenu(*FMenuContextuel); });

    // Held in a member that the presenter's callback reads at each call, so another function set
    // later is used at once, and an empty one shows nothing.
    AfficherGUID = AfficherFicheGUID;
    FPresentateur.SurVoirGUID = [this](uint32_t AServeurDonnees, uint32_t AServeurSecondaire) {
        if (AfficherGUID)
            AfficherGUID(this, AServeurDonnees, AServeurSecondaire);
    };
    FListe->OnBoutonPlusClick = [this](TKXSkinListe&) {
        (void)TerminerSaisieEnCours(false);
        // This menu has no aboutToShow handler, so it is filled here at each click, after any
        // input in progress has been ended.
        RemplirMenu(*FMenuPlus);
        FMenuPlus->PopupDepuis(FListe, QCursor::pos());
    };
    FListe->OnBoutonPoubelleClick = [this](TKXSkinListe&) {
        FPresentateur.SupprimerSelection();
        RafraichirListe();
    };
    TZubStringList& l = FListe->Liste();
    l.SurSuppression = [this](TZubCustomAbstractList&) {
        FPresentateur.SupprimerSelection();
        RafraichirListe();
    };
    // Ignored while RafraichirListe sets the selection itself; otherwise its clearing step would
    // reach the presenter as the user deselecting everything.
    l.SurSelection = [this](TZubCustomAbstractList&) {
        if (!FRafraichissement)
            SelectionListeChangee();
    };
    // A rename can change what the rows and the parameter frame show, so both are rebuilt from the
    // presenter when editing ends.
    l.SurTerminerEdition = [this](TZubStringList&) { RafraichirListe(); };
    l.SurAccederInfoFantome = [this](TZubCustomAbstractList&, int32_t, int32_t ARow) {
        return FPresentateur.TexteFantome(ARow);
    };
    // A release marked as a double click is dropped, so that double-clicking the icon does not
    // unfold the row and fold it straight back. The screen position is computed from the grid's
    // viewport because AX and AY are relative to it.
    l.OnMouseUp = [this](TZubCustomAbstractList&, TMouseButton, TShiftState AShift, int32_t AX, int32_t AY) {
        if (AShift & ssDouble)
            return;
        RelacherSouris(AX, AY, FListe->Grille().viewport()->mapToGlobal(QPoint(AX, AY)));
    };

    // Both calls come last: Actualiser goes through the list, the label and the parameter frame,
    // which must all exist by then.
    CreerColonnes();
    Actualiser();
}

// Members are destroyed before QWidget deletes its children, so without this the list would
// outlive FPresentateur with a column still pointing into its table.
TFrameListeServeursPlanning::~TFrameListeServeursPlanning()
{
    // The column reads the presenter's table: it goes first.
    FListe->Liste().ViderColonnes();
}

void TFrameListeServeursPlanning::CreerColonnes()
{
    TZubStringList& l = FListe->Liste();
    l.ViderColonnes();
    // The skin is passed as a function asked at each drawing, so a skin changed later is followed
    // without rebuilding the column. The list's own skin comes first, then the frame's, then the
    // program's current one; the answer may still be null.
    auto colonne = std::make_unique<TInfoColonneServeurPlanning>(
        &FPresentateur.Table(), true,
        [this]() -> const TKXbsSkinData* {
            // Made by the main window without a skin, the frame takes the program's current one.
            if (TKXbsSkinData* skin = FListe->GetKXSkinData())
                return skin;
            if (TKXbsSkinData* skin = GetKXSkinData())
                return skin;
            const Ref<IGestionSkin> gestion = GestionSkin();
            return gestion ? gestion->GetSkinDataCourant() : nullptr;
        },
        QString(), 262, QStringLiteral("Nom"));
    // Kept as a plain pointer before the move hands the column to the list: FColonne does not own
    // it and is good only until the list's columns are emptied.
    FColonne = colonne.get();
    l.AjouterInfoColonne(std::move(colonne));
    l.SetZubOptions(AvecMultiSelec | AvecSuppression | AvecModification);
    l.SetFixedRows(0);
    l.SetFixedCols(0);
}

// Serves both menus, told apart by address, since the presenter gives different entries for the
// plus button. The old entries are removed first, or each opening would add to them.
void TFrameListeServeursPlanning::RemplirMenu(TKXPopupMenu& AMenu)
{
    AMenu.clear();
    const bool plus = &AMenu == FMenuPlus;
    for (const TypeElementMenuPlanning& e : FPresentateur.RemplirMenu(plus)) {
        QAction* action = nullptr;
        // The label "-" stands for a separator, which still receives the enabled and visible
        // states below like any other entry.
        if (e.Libelle == QLatin1String("-"))
            action = AMenu.AjouterSeparateur();
        else {
            // Copied so that the action holds its own command: e lasts only for one turn of the
            // loop, the action until the menu is next cleared.
            const TypeCommandePlanning commande = e.Commande;
            action = AMenu.AjouterElement(e.Libelle, [this, commande] {
                FPresentateur.Executer(commande);
                RafraichirListe();
            });
        }
        action->setEnabled(e.Active);
        action->setVisible(e.Visible);
    }
}

// Has the presenter renew its data before the list is redrawn; RafraichirListe alone shows the
// presenter's state as it stands.
void TFrameListeServeursPlanning::Actualiser()
{
    FPresentateur.Actualiser();
    RafraichirListe();
}

void TFrameListeServeursPlanning::RafraichirListe()
{
    TZubStringList& l = FListe->Liste();
    // Taken as a copy before the list is touched, so clearing the list's selection cannot lose the
    // ranks to be put back.
    const std::vector<int32_t> rangs = FPresentateur.RangsSelectionnes();
    {
        // The list tells of its own selection changes; these come from the presenter's.
        FRafraichissement = true;
        // The row count comes before the selection so that the ranks chosen next exist. With ranks
        // 2 and 5, everything is deselected, then rows 2 and 5 are selected, and the presenter
        // hears none of it.
        l.SetNombreLignes(FPresentateur.Table().NombreLignes(), 1, 0);
        l.ToutDeselectionner();
        for (int32_t rang : rangs)
            l.SelectionnerLigne(uint32_t(rang));
        FRafraichissement = false;
    }
    l.InvaliderListe();
    AfficherParametres();
}

// The way from list to presenter: the selected rows, numbered from 1 in the list, are sent as a
// whole set that replaces the former one. Only the parameters are shown again, as the list already
// displays its new selection.
void TFrameListeServeursPlanning::SelectionListeChangee()
{
    TZubStringList& l = FListe->Liste();
    std::vector<int32_t> rangs;
    for (int32_t i = 1; i <= l.NombreLignesSelectionnees(); ++i)
        rangs.push_back(int32_t(l.GetLigneSelectionnee(i)));
    FPresentateur.SelectionnerRangs(rangs);
    AfficherParametres();
}

// Folds or unfolds a row when the button is released over its icon. AX and AY find the cell, while
// the screen position tests the icon's zone; a rank of 0 or less means no data row is there.
void TFrameListeServeursPlanning::RelacherSouris(int32_t AX, int32_t AY, const QPoint& APositionEcran)
{
    TZubStringList& l = FListe->Liste();
    const TListCoord cellule = l.CelluleSousSouris(AX, AY);
    const int32_t rang = l.LigneDonnee(cellule.Y);
    if (rang <= 0 || !EstSurBoutonDeploiement(l, cellule.X, cellule.Y, 1, APositionEcran))
        return;
    BasculerDeploiement(rang);
}

// The list is rebuilt only when the presenter answers true, so a click that changed nothing costs
// no redraw.
void TFrameListeServeursPlanning::BasculerDeploiement(int32_t ARang)
{
    if (FPresentateur.CliquerDeploiement(ARang))
        RafraichirListe();
}

// Shows either the parameter frame or the presenter's message, never both: each branch hides the
// other's widget.
void TFrameListeServeursPlanning::AfficherParametres()
{
    const TypeAffichageParametresPlanning p = FPresentateur.Parametres();
    FLabelSelectionVide->clear();
    FListe->LibelleZoneLibre().SetVisible(p.ZoneLibreVisible);
    FListe->LibelleZoneLibre().SetCouleurFond(TColor(0xFFFFFF));
    if (p.AvecParametres) {
        FLabelSelectionVide->hide();
        const QSize panneau = FPanelParametres->size();
        FFrameParametres->move(0, 0);
        // Initialiser takes the height before the width; swapping them would still compile.
        FFrameParametres->Initialiser(p.NumeroServeurDonnees, p.NumeroServeurSecondaire, panneau.height(),
                                      panneau.width());
        FFrameParametres->show();
    } else {
        FFrameParametres->hide();
        FLabelSelectionVide->setText(p.Libelle);
        FLabelSelectionVide->adjustSize();
        FLabelSelectionVide->show();
    }
    // Needed even without a resize, because the message's new text changes the label's size and so
    // its centred position.
    Disposer();
}

void TFrameListeServeursPlanning::resizeEvent(QResizeEvent* AEvent)
{
    TKXSkinFrame::resizeEvent(AEvent);
    Disposer();
}

// Gives the list a fixed width, the column's 262 pixels plus 40, and the panel all the rest. In a
// frame of 1000 x 600 the list is 302 x 591, and the panel starts at 307 with 693 x 594. Sizes are
// held at 0 or more, since a small frame would make them negative.
void TFrameListeServeursPlanning::Disposer()
{
    const int largeurListe = 262 + 40;
    FListe->setGeometry(0, 2, largeurListe, std::max(height() - 9, 0));
    const int gauche = largeurListe + 5;
    FPanelParametres->setGeometry(gauche, 2, std::max(width() - gauche, 0), std::max(height() - 6, 0));
    const QSize panneau = FPanelParametres->size();
    FLabelSelectionVide->move((panneau.width() - FLabelSelectionVide->width()) / 2,
                              (panneau.height() - FLabelSelectionVide->height()) / 2);
    // The frame is set up again when the panel's size has changed. AfficherParametres calls back
    // here, so this ends only if Initialiser leaves the frame at the panel's size. isVisibleTo
    // ignores whether this widget is itself on screen, so the first layout works before it is
    // shown.
    if (FFrameParametres->size() != panneau && FFrameParametres->isVisibleTo(this))
        AfficherParametres();
}

// Registers a maker under the form's name; the user's number is read when a form is made, not at
// registration, and stays 0 when nobody is connected. No skin is passed, so the column falls back
// on the program's current one.
void InitialiserFicheListeServeursPlanning()
{
    EnregistrerFicheAffichage(QStringLiteral("TFrameListeServeursPlanning"), [](const TContexteFiche& AContexte) {
        uint32_t utilisateur = 0;
        if (AContexte.Services && AContexte.Services->Connecte)
            utilisateur = AContexte.Services->Connecte->GetNumeroUtilisateur();
        return static_cast<QWidget*>(new TFrameListeServeursPlanning(AContexte.Parent, nullptr, utilisateur));
    });
}

// The name must be the one used at registration, as it is the only link between the two calls.
void FinaliserFicheListeServeursPlanning()
{
    RetirerFicheAffichage(QStringLiteral("TFrameListeServeursPlanning"));
}

} // namespace orv
