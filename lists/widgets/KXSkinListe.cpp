/*
 * Frames a grid in a skinned, rounded panel and replaces the grid's own scroll bars with two side
 * panels that also hold buttons and labels. TKXSkinListe builds the grid and these parts, relays
 * the grid's events with itself as sender, and recomputes the placement in DisposerListe. A scroll
 * request goes from a bar panel to the grid; the grid's change events then bring the bars, sort
 * cursors and free zone back in line with it. The sort state lives in FTri and the level state in
 * FNiveaux: the widgets pass clicks to them and redraw from what they answer. Several paths lead
 * back into DisposerListe, which is therefore guarded against re-entry.
 */
#include "lists/widgets/KXSkinListe.h"

#include "lists/model/ExportCSV.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace orv {

namespace {

// The text colour is changed only when one is given, so a call without it keeps the colour set
// earlier. Auto-fill is turned on because a plain child widget would otherwise not paint its
// Window colour.
void Colorer(QWidget& AControle, TColor AFond, std::optional<TColor> ATexte = std::nullopt)
{
    QPalette p = AControle.palette();
    p.setColor(QPalette::Window, VersQColor(AFond));
    if (ATexte)
        p.setColor(QPalette::WindowText, VersQColor(*ATexte));
    AControle.setPalette(p);
    AControle.setAutoFillBackground(true);
}

QFont PoliceArial(int APoints, bool AGras)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(APoints);
    f.setBold(AGras);
    return f;
}

// The sort band: a plain panel whose left-button release picks a column.
class TBandeauTri : public QWidget
{
public:
    TBandeauTri(TKXSkinListe& AListe) : QWidget(&AListe), FListe(AListe) {}

protected:
    void mouseReleaseEvent(QMouseEvent* AEvent) override
    {
        if (AEvent->button() == Qt::LeftButton)
            FListe.ClicBandeauTri(AEvent->position().toPoint().x(), AEvent->globalPosition().toPoint());
    }
    // The cursors keep one free pixel above and below, hence the band's height less 2; a band of
    // 20 gives cursors of 18. The width is left alone because it depends on the picture and label,
    // which Positionner measures.
    void resizeEvent(QResizeEvent*) override
    {
        for (int32_t k = 1; k <= 2; ++k)
            if (TCurseurTri* c = FListe.CurseurTri(k))
                c->resize(c->width(), height() - 2);
    }

private:
    TKXSkinListe& FListe;
};

// The keys that scroll the grid: pages, ends, up and down (not left and right).
bool ToucheDefilement(int AKey)
{
    switch (AKey) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down: return true;
    default: return false;
    }
}

// The free zone's panel and label end a running in-place input when pressed.
class TPanneauZoneLibre : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The press is not passed on and has no other effect; with no input running, nothing happens.
    void mousePressEvent(QMouseEvent*) override
    {
        if (IControleDynamiqueSaisie* saisie = ControleSaisieCourant())
            saisie->TerminerSaisie(true);
    }
};

} // namespace

// Builds the strip of six square cells that a flat button takes as its picture, so a size of 15
// gives 90 by 15 pixels. An unknown picture or a size of zero or less gives a null image. A null
// skin leaves the original colours.
QImage BandeBoutonListe(const QString& ANom, int ATaille, TKXbsSkinData* ASkin)
{
    QImage image = DessinerImageRessource(ANom);
    if (image.isNull() || ATaille <= 0)
        return QImage();
    if (ASkin != nullptr) {
        const TJeuxCouleurs olive = JeuCouleursOlive();
        ASkin->RecolorerBitmaps(image, olive, nullptr, false);
    }
    const int t = TailleImageRessource;
    // The source holds square pictures side by side, and this division counts them; the loop
    // further down decides which one goes in each cell.
    const int etats = image.width() / t;
    // The fuchsia ground becomes transparent before scaling, so that no pink fringe is smoothed in.
    QImage source = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y) {
        auto* ligne = reinterpret_cast<QRgb*>(source.scanLine(y));
        // The mask drops the alpha byte, so the ground is recognised whatever its opacity. This
        // relies on the ARGB32 format chosen above, where colours are not multiplied by alpha.
        for (int x = 0; x < source.width(); ++x)
            if ((ligne[x] & 0xFFFFFF) == 0xFF00FF)
                ligne[x] = 0;
    }
    QImage bande(ATaille * 6, ATaille, QImage::Format_ARGB32_Premultiplied);
    bande.fill(Qt::transparent);
    QPainter p(&bande);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Six source pictures map one to one. With two, cells 0 and 1 take the first and cells 2 to 5
    // the second. Any other count repeats the first picture in all six cells, so a source
    // rectangle never falls outside the image.
    for (int i = 0; i < 6; ++i) {
        int etat = 0;
        if (etats == 6)
            etat = i;
        else if (etats == 2 && i >= 2)
            etat = 1;
        p.drawImage(QRect(i * ATaille, 0, ATaille, ATaille), source, QRect(etat * t, 0, t, t));
    }
    return bande;
}

// --- The bar panels ---

TKXAscenseurListe::TKXAscenseurListe(TKXSkinListe& AListe, Qt::Orientation AOrientation)
    : QWidget(&AListe), FListe(AListe), FOrientation(AOrientation), FBarre(new TKXbsSkinScrollBar(AOrientation, this))
{
    // Clicking the bar must not take the keyboard focus away from the grid or from an input
    // running in it.
    FBarre->setFocusPolicy(Qt::NoFocus);
    FBarre->setRange(1, 1);
    // The bar only asks; the grid scrolls and the thumb is put back where the grid stands.
    connect(FBarre, &QScrollBar::actionTriggered, this, [this](int AAction) {
        // The codes given to Defiler are 0 for one step back, 1 for one step forward, 2 for a page
        // back and 3 for a page forward. They are also cast to TypeActionDefilement, so the two
        // numberings must stay the same.
        switch (AAction) {
        case QAbstractSlider::SliderSingleStepSub:
            // SynchroniserPosition returns at once while this flag is set, so it is cleared before
            // Defiler for the bar to follow the grid.
            FEnDeplacement = false;
            Defiler(0);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            FEnDeplacement = false;
            Defiler(1);
            break;
        case QAbstractSlider::SliderPageStepSub:
            FEnDeplacement = false;
            Defiler(2);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            FEnDeplacement = false;
            Defiler(3);
            break;
        // Moves by the thumb leave here and keep the position Qt proposes; they are handled
        // through valueChanged.
        default: return;
        }
        // Qt has already moved the slider position at this point but has not yet turned it into
        // the value. Writing the grid's position here makes Qt commit that one instead of its own
        // step, even when Defiler refused to scroll.
        FBarre->setSliderPosition(FEtat.Position);
    });
    // From here until the release, SurChangementBarre accepts the bar's values and
    // SynchroniserPosition leaves the thumb under the mouse.
    connect(FBarre, &QScrollBar::sliderPressed, this, [this] {
        FEnDeplacement = true;
        if (FListe.SurDebutDefilement)
            FListe.SurDebutDefilement(FListe);
    });
    // The flag has to drop first, otherwise SynchroniserPosition would do nothing. The thumb then
    // settles on the place that matches the row or column really shown, and the end event is
    // raised last.
    connect(FBarre, &QScrollBar::sliderReleased, this, [this] {
        FEnDeplacement = false;
        SynchroniserPosition();
        if (FListe.SurFinDefilement)
            FListe.SurFinDefilement(FListe);
    });
    connect(FBarre, &QScrollBar::valueChanged, this, [this](int AValeur) { SurChangementBarre(AValeur); });
}

// Changes the bar alone. ActualiserVisibilite must follow to show or hide the panel around it and
// to lay the list out again, as SetScrollBars does.
void TKXAscenseurListe::SetBarreVisible(bool AValeur)
{
    FBarreVisible = AValeur;
    FBarre->setVisible(AValeur);
}

// Defiler asks this before a step or a page, so that the grid does not scroll from under a cell
// being edited.
bool TKXAscenseurListe::DefilementAutorise() const
{
    return !FListe.Liste().EditionEnCours;
}

// Describes one axis of the grid for the range computations: the size of each row or column, fixed
// ones included, how many are fixed, and the width of the line between them. Trailing fixed
// entries exist for columns only.
TypeEtenduesGrille TKXAscenseurListe::Etendues() const
{
    const TZubStringList& l = FListe.Liste();
    TypeEtenduesGrille e;
    const TListOptions o = l.Options();
    if (Vertical()) {
        for (int32_t r = 0; r < l.RowCount(); ++r)
            e.Tailles.push_back(l.GetRowHeights(r));
        e.Fixes = l.FixedRows();
        // The line counts as soon as either the fixed or the moving part draws one; with neither
        // option set it takes no room.
        e.Ligne = (o & (goFixedHorzLine | goHorzLine)) != 0 ? l.ListLineWidth() : 0;
    } else {
        for (int32_t c = 0; c < l.ColCount(); ++c)
            e.Tailles.push_back(l.GetColWidths(c));
        e.Fixes = l.FixedCols();
        e.FixesFin = l.RightFixedCols();
        e.Ligne = (o & (goFixedVertLine | goVertLine)) != 0 ? l.ListLineWidth() : 0;
    }
    return e;
}

// Asks the grid to scroll and then reads back where it stands, rather than assuming that the
// request was met. No position from PositionMessageDefilement means there is nowhere to go, and
// the grid is not called.
void TKXAscenseurListe::Defiler(int32_t ACode)
{
    if (!DefilementAutorise())
        return;
    TZubStringList& l = FListe.Liste();
    // A single column cannot be scrolled column by column, so the horizontal bar then counts
    // pixels inside it.
    const bool pixels = !Vertical() && l.ColCount() == 1;
    const auto position = PositionMessageDefilement(FEtat, ACode, pixels);
    if (!position)
        return;
    l.ModifierDefilement(Vertical(), TypeActionDefilement(ACode), *position);
    SynchroniserPosition();
}

// Recomputes the bar after a change of size or content. The first row or column is corrected
// before the range, and the position is read last, once the range is known. The layout must
// already be done, since the viewport's size is what is measured.
void TKXAscenseurListe::Actualiser()
{
    TZubStringList& l = FListe.Liste();
    const TypeEtenduesGrille e = Etendues();
    const QSize client = FListe.Grille().viewport()->size();
    // Empty room after the last column or row is taken back before the range is computed.
    const auto premier = Vertical() ? AjusterDefilementFinLignes(e, client.height(), l.TopRow())
                                    : AjusterDefilementFinColonnes(e, client.width(), l.LeftCol());
    if (premier)
        Vertical() ? l.SetLigneHaut(*premier) : l.SetColGauche(*premier);
    const int32_t taille = Vertical() ? client.height() : client.width();
    // The previous state is passed in and replaced by the new one, so FEtat must not be reset
    // before this call.
    FEtat = ActualiserBarre(FEtat, EtendueDefilable(e), EtendueVisible(e, taille));
    AppliquerEtat();
    SynchroniserPosition();
}

void TKXAscenseurListe::SynchroniserPosition()
{
    if (FEnDeplacement)
        return;
    const TZubStringList& l = FListe.Liste();
    // The bar starts at 1 while the offset starts at 0: an offset of 0 reads as position 1 and one
    // of 40 as 41. SurChangementBarre takes the 1 off again.
    if (!Vertical() && l.ColCount() == 1)
        FEtat.Position = l.DecalageHorizontal() + 1;
    else
        FEtat.Position = PositionSynchronisee(Etendues(), Vertical() ? l.TopRow() : l.LeftCol());
    AppliquerEtat();
}

// Copies FEtat to the Qt bar. Setting the range or value makes Qt emit valueChanged, and during a
// drag that signal would be taken for a move by the user; FApplication makes SurChangementBarre
// ignore it.
void TKXAscenseurListe::AppliquerEtat()
{
    // Qt's range stops where the thumb's start can go: Max less the page.
    FApplication = true;
    // With Min 1, Max 100 and a page of 20, the last position is 81, which shows 81 to 100. When
    // the page is larger than the whole extent, the outer max keeps the range from ending before
    // Min.
    FBarre->setRange(FEtat.Min, std::max(FEtat.Min, FEtat.Max - FEtat.PageSize + 1));
    FBarre->setPageStep(FEtat.PageSize);
    FBarre->setSingleStep(1);
    FBarre->setValue(FEtat.Position);
    FBarre->setSliderPosition(FEtat.Position);
    FBarre->setEnabled(FEtat.Active);
    FApplication = false;
}

// Turns a drag of the thumb into a move of the grid. Values that come from AppliquerEtat, or
// outside a drag, are ignored because the grid is already where they say.
void TKXAscenseurListe::SurChangementBarre(int AValeur)
{
    if (FApplication || !FEnDeplacement)
        return;
    TZubStringList& l = FListe.Liste();
    FEtat.Position = AValeur;
    if (!Vertical() && l.ColCount() == 1) {
        // The flag is lowered for the call so that the grid's offset event may put the thumb at
        // the offset really reached. It is raised again because the mouse button is still down.
        FEnDeplacement = false;
        l.ModifierDefilement(false, TypeActionDefilement::adSuivi, AValeur - 1);
        FEnDeplacement = true;
        return;
    }
    // The position is on the bar's own scale and has to be converted to a row or column index,
    // using the sizes of the moment.
    const int32_t premier = PremierSelonBarre(Etendues(), FEtat);
    // The grid is moved through its plain setter below, so the event that announces a scroll is
    // raised here, before anything changes.
    if (l.OnBeforeScroll)
        l.OnBeforeScroll(l);
    Vertical() ? l.SetLigneHaut(premier) : l.SetColGauche(premier);
}

void TKXAscenseurListe::resizeEvent(QResizeEvent*)
{
    DisposerControles();
}

void TKXAscenseurListe::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
}

TKXAscenseurHListe::TKXAscenseurHListe(TKXSkinListe& AListe)
    : TKXAscenseurListe(AListe, Qt::Horizontal), FExtraction(new QLabel(this)), FSelection(new QLabel(this))
{
    for (QLabel* l : {FExtraction, FSelection}) {
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
    }
    FExtraction->resize(50, 15);
    FSelection->resize(20, 15);
}

// Each optional width tells DisposerControlesH whether to keep room for that label. Visibility is
// asked relative to this panel, so the layout is right even while the panel or the list is still
// hidden.
void TKXAscenseurHListe::DisposerControles()
{
    const auto d = DisposerControlesH(
        width(), height(), FSelection->isVisibleTo(this) ? std::optional<int32_t>(FSelection->width()) : std::nullopt,
        FExtraction->isVisibleTo(this) ? std::optional<int32_t>(FExtraction->width()) : std::nullopt,
        int32_t(FBoutons.size()), BarreVisible());
    // An empty rectangle means the label got no place, and its former geometry is kept.
    if (!d.Selection.isEmpty())
        FSelection->setGeometry(d.Selection);
    if (!d.Extraction.isEmpty())
        FExtraction->setGeometry(d.Extraction);
    for (size_t i = 0; i < FBoutons.size(); ++i)
        FBoutons[i]->setGeometry(d.Boutons[i]);
    if (BarreVisible())
        Barre().setGeometry(d.Barre);
}

// The panel stays for its bar or either label; added buttons alone do not keep it. The list is
// laid out last because it gives the room of a hidden panel back to the grid.
void TKXAscenseurHListe::ActualiserVisibilite()
{
    setVisible(BarreVisible() || FListe.LibelleExtraction().Visible() || FListe.LibelleSelection().Visible());
    DisposerControles();
    FListe.DisposerListe();
}

TKXAscenseurVListe::TKXAscenseurVListe(TKXSkinListe& AListe) : TKXAscenseurListe(AListe, Qt::Vertical) {}

TKXFlatBoutonImage* TKXAscenseurVListe::CreerBouton(const QString& AImage)
{
    auto* b = new TKXFlatBoutonImage(this);
    // The picture's name is kept on the button itself, so that RecolorerBoutons can build the
    // strip again when the skin changes.
    b->setProperty("image", AImage);
    b->SetImage(BandeBoutonListe(AImage, 15, FListe.GetKXSkinData()), true);
    b->show();
    return b;
}

// Gathers the command, level and copy buttons in one list, where absent ones are null, and draws
// each strip again from the original picture. Recolouring a strip already recoloured would start
// from the wrong colours.
void TKXAscenseurVListe::RecolorerBoutons()
{
    std::vector<TKXFlatBoutonImage*> tous(FBoutonsCommande.begin(), FBoutonsCommande.end());
    tous.insert(tous.end(), FBoutonsNiveau.begin(), FBoutonsNiveau.end());
    tous.push_back(FBoutonCopie);
    for (TKXFlatBoutonImage* b : tous)
        if (b != nullptr)
            b->SetImage(BandeBoutonListe(b->property("image").toString(), 15, FListe.GetKXSkinData()), true);
}

// Creates or deletes a command button; asking twice for the same state creates no second one. Both
// paths end in ActualiserVisibilite because the panel may exist for this button alone.
void TKXAscenseurVListe::SetBouton(TypeBoutonListe AQuel, bool AAvec)
{
    TKXFlatBoutonImage*& b = FBoutonsCommande[AQuel];
    if (!AAvec) {
        delete b;
        b = nullptr;
        ActualiserVisibilite();
        return;
    }
    if (b == nullptr) {
        // AQuel is the index here, so the names must stay in the order of TypeBoutonListe.
        static const char* const images[] = {"ClefPourListe",     "CrayonPourListe",   "PlusPourListe",
                                             "PoubellePourListe", "DeployerPourListe", "BtnListeVide"};
        b = CreerBouton(QString::fromLatin1(images[AQuel]));
        switch (AQuel) {
        case blCrayon: b->SetGroupIndex(1); break;
        // This button and blStat hold a state: EstDeployee and EstStatistique read whether they
        // are pressed. AllowAllUp lets a second click release them, and each has its own group so
        // that neither releases the other.
        case blDeploiement:
            b->SetGroupIndex(2);
            b->SetAllowAllUp(true);
            break;
        case blStat:
            b->SetGroupIndex(3);
            b->SetAllowAllUp(true);
            b->setFont(PoliceArial(9, true));
            b->SetCouleurTexte(clBlack);
            b->SetCaption(QStringLiteral("%"));
            break;
        default: break;
        }
        b->OnClick = [this, AQuel](QObject*) { CliquerBouton(AQuel); };
    }
    b->show();
    ActualiserVisibilite();
}

void TKXAscenseurVListe::CliquerBouton(TypeBoutonListe AQuel)
{
    TKXSkinListe& l = FListe;
    const auto tirer = [&l](const TKXSkinListe::TNotificationListe& AEvent) {
        if (AEvent)
            AEvent(l);
    };
    switch (AQuel) {
    case blCle: tirer(l.OnBoutonCleClick); break;
    case blCrayon:
        // A click that ended a running input does nothing more.
        if (!TerminerSaisieEnCours(false)) {
            tirer(l.OnBoutonCrayonClick);
        }
        // The button is looked up again after the handler, which may have removed it through
        // SetBouton. It is then released, since the pencil starts an action and keeps no state.
        if (FBoutonsCommande[blCrayon] != nullptr)
            FBoutonsCommande[blCrayon]->SetEnfonce(false);
        break;
    case blPoubelle: tirer(l.OnBoutonPoubelleClick); break;
    case blPlus: tirer(l.OnBoutonPlusClick); break;
    case blDeploiement:
        // Without a handler the running input is left alone; with one, it is ended first so that
        // the handler works on a list with no cell being edited.
        if (l.OnBoutonDeploiementClick) {
            TerminerSaisieEnCours(false);
            l.OnBoutonDeploiementClick(l);
        }
        break;
    case blStat: tirer(l.OnBoutonStatClick); break;
    default: break;
    }
}

void TKXAscenseurVListe::SetBoutonCopie(bool AAvec)
{
    if (!AAvec) {
        delete FBoutonCopie;
        FBoutonCopie = nullptr;
    } else if (FBoutonCopie == nullptr) {
        FBoutonCopie = CreerBouton(QStringLiteral("CopierPourListe"));
        FBoutonCopie->setToolTip(KXSkinListe_RS_HintCopierListe());
        FBoutonCopie->setFont(PoliceArial(8, true));
        // The choice between the handler and the built-in copy is made at each click, so
        // SurCopierListe may be set or cleared after the button exists.
        FBoutonCopie->OnClick = [this](QObject*) {
            if (FListe.SurCopierListe)
                FListe.SurCopierListe(FListe);
            else
                FListe.CopierListe();
        };
    }
    ActualiserVisibilite();
}

// Brings the buttons in line with FNiveaux. With three levels, slots 0 to 2 have a button and
// those of slots 3 and 4 are deleted. Existing buttons are kept and get a new caption, so their
// tooltips survive.
void TKXAscenseurVListe::ActualiserNiveaux()
{
    const TNiveauxListe& n = FListe.Niveaux();
    for (int slot = 0; slot < 5; ++slot) {
        TKXFlatBoutonImage*& b = FBoutonsNiveau[size_t(slot)];
        if (slot >= n.NombreNiveaux()) {
            delete b;
            b = nullptr;
            continue;
        }
        if (b == nullptr) {
            b = CreerBouton(TNiveauxListe::ImageSlot(slot));
            b->setFont(PoliceArial(8, true));
            b->SetCouleurTexte(clBlack);
            b->OnClick = [this, slot](QObject*) { FListe.ClicNiveau(slot); };
        }
        b->SetCaption(n.LibelleSlot(slot));
        b->update();
    }
    TKXFlatBoutonImage*& sans = FBoutonsNiveau[TNiveauxListe::SLOT_SANS_CUMUL];
    if (!n.SansCumulExiste()) {
        delete sans;
        sans = nullptr;
    } else {
        if (sans == nullptr) {
            sans = CreerBouton(TNiveauxListe::ImageSlot(TNiveauxListe::SLOT_SANS_CUMUL));
            sans->OnClick = [this](QObject*) { FListe.ClicNiveau(TNiveauxListe::SLOT_SANS_CUMUL); };
        }
        // The button can exist and yet be hidden, so its presence and its visibility are asked
        // separately.
        sans->setVisible(n.SansCumulVisible());
    }
    ActualiserVisibilite();
}

// Collects which controls are visible, has DisposerControlesV compute all places at once, then
// applies them. The same flags filter both passes, so a control that was not counted is never
// moved to a meaningless rectangle. Added buttons are counted whether visible or not.
void TKXAscenseurVListe::DisposerControles()
{
    TypeEntreePanneauV e;
    const auto visible = [this](TKXFlatBoutonImage* b) { return b != nullptr && b->isVisibleTo(this); };
    for (int b = 0; b < blNombre; ++b)
        e.Boutons[size_t(b)] = visible(FBoutonsCommande[size_t(b)]);
    for (int s = 0; s < 6; ++s)
        e.Niveaux[size_t(s)] = visible(FBoutonsNiveau[size_t(s)]);
    e.NombreExtras = int32_t(FBoutons.size());
    e.Copie = visible(FBoutonCopie);
    e.Barre = BarreVisible();
    const auto d = DisposerControlesV(width(), height(), e);
    for (int b = 0; b < blNombre; ++b)
        if (e.Boutons[size_t(b)])
            FBoutonsCommande[size_t(b)]->setGeometry(d.Boutons[size_t(b)]);
    for (int s = 0; s < 6; ++s)
        if (e.Niveaux[size_t(s)])
            FBoutonsNiveau[size_t(s)]->setGeometry(d.Niveaux[size_t(s)]);
    for (size_t i = 0; i < FBoutons.size(); ++i)
        FBoutons[i]->setGeometry(d.Extras[i]);
    if (e.Copie)
        FBoutonCopie->setGeometry(d.Copie);
    if (e.Barre)
        Barre().setGeometry(d.Barre);
}

// A bar, a level, a visible command button or the copy button keeps the panel. As in the
// horizontal panel, the list's layout comes last because it depends on the visibility just set.
void TKXAscenseurVListe::ActualiserVisibilite()
{
    bool visible = BarreVisible() || FListe.Niveaux().NombreNiveaux() > 0;
    for (TKXFlatBoutonImage* b : FBoutonsCommande)
        visible = visible || (b != nullptr && b->isVisibleTo(this));
    visible = visible || (FBoutonCopie != nullptr && FBoutonCopie->isVisibleTo(this));
    setVisible(visible);
    DisposerControles();
    FListe.DisposerListe();
}

// --- Labels, free zone, restoration ---

TInfosLibelle::TInfosLibelle(TKXSkinListe& AListe, QLabel& ALabel) : FListeMere(AListe), FLabel(ALabel) {}

QString TInfosLibelle::Caption() const
{
    return FLabel.text();
}

int TInfosLibelle::LargeurTexte() const
{
    return QFontMetrics(FLabel.font()).horizontalAdvance(FLabel.text());
}

void TInfosLibelle::SetTexte(const QString& AValeur)
{
    FLabel.setText(AValeur);
    // A text 60 pixels wide gives a label of 70, five pixels on each side as the text is centred
    // by default. The panel is laid out again because the bar takes the room the labels leave.
    if (FAutosize) {
        FLabel.resize(LargeurTexte() + 10, FLabel.height());
        FListeMere.AscenseurH().DisposerControles();
    }
}

int TInfosLibelle::Width() const
{
    return FLabel.width();
}

void TInfosLibelle::SetWidth(int AValeur)
{
    // With autosize on, the text decides the width and a width from outside is ignored.
    if (FAutosize)
        return;
    FLabel.resize(AValeur, FLabel.height());
    FListeMere.AscenseurH().DisposerControles();
}

void TInfosLibelle::SetVisible(bool AValeur)
{
    FVisible = AValeur;
    FLabel.setVisible(AValeur);
    FListeMere.AscenseurH().ActualiserVisibilite();
}

void TInfosLibelle::SetAutosize(bool AValeur)
{
    FAutosize = AValeur;
    if (!AValeur)
        return;
    // Turned on, the label takes the text's width alone; the margin comes with the next text.
    FLabel.resize(LargeurTexte(), FLabel.height());
    FListeMere.AscenseurH().DisposerControles();
}

void TInfosLibelle::SetAlignment(Qt::Alignment AValeur)
{
    FLabel.setAlignment(AValeur);
}

void TInfosLibelle::SetHint(const QString& AValeur)
{
    FLabel.setToolTip(AValeur);
}

TInfosZoneLibre::TInfosZoneLibre(TKXSkinListe& AListe)
    : FListeMere(AListe), FPanel(new TPanneauZoneLibre(&AListe)), FLabel(new QLabel(FPanel))
{
    FPanel->hide();
    FPanel->setAutoFillBackground(true);
    FLabel->setWordWrap(true);
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->setFont(PoliceArial(9, true));
    QPalette p = FLabel->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    FLabel->setPalette(p);
    // Presses pass through the label to the panel behind it, which is the one that ends a running
    // input.
    FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Hides the panel first and shows it again only if the text is still allowed. It is called after
// layouts, row count changes and resizes, because the free room below the rows changes with each.
void TInfosZoneLibre::Actualiser()
{
    FPanel->hide();
    const TZubStringList& l = FListeMere.Liste();
    const QRect zone = FListeMere.RectangleZoneLibre();
    const int hauteur = QFontMetrics(FLabel->font()).height();
    // The fourth argument tells whether the grid is scrolled away from its first moving row.
    if (!ZoneLibreAffichable(FVisible, FCaption, zone, l.TopRow() != l.FixedRows(), hauteur))
        return;
    const QWidget* viewport = FListeMere.Grille().viewport();
    // The zone is in viewport coordinates while the panel is a child of the list, hence the
    // mapping.
    FPanel->setGeometry(QRect(viewport->mapTo(&FListeMere, zone.topLeft()), zone.size()));
    FLabel->setGeometry(FPanel->rect().adjusted(2, 2, -2, -2));
    FPanel->show();
    // The grid and the panel are siblings; without this the grid could cover the text.
    FPanel->raise();
}

void TInfosZoneLibre::SetCaption(const QString& AValeur)
{
    if (AValeur == FCaption)
        return;
    FCaption = AValeur;
    FLabel->setText(AValeur);
    Actualiser();
}

void TInfosZoneLibre::SetVisible(bool AValeur)
{
    if (AValeur == FVisible)
        return;
    FVisible = AValeur;
    Actualiser();
}

void TInfosZoneLibre::SetCouleurFond(TColor AValeur)
{
    Colorer(*FPanel, AValeur);
}

void TInfosZoneLibre::SetHint(const QString& AValeur)
{
    FLabel->setToolTip(AValeur);
}

TRestaurationVisibilite::TRestaurationVisibilite(QWidget& AListe) : FListe(&AListe), FEtaitVisible(AListe.isVisible())
{}

// Shows the list again only if it was visible when this object was made, so a list that was
// already hidden stays hidden.
TRestaurationVisibilite::~TRestaurationVisibilite()
{
    if (FEtaitVisible && FListe)
        FListe->setVisible(true);
}

// --- The sort cursors ---

TCurseurTri::TCurseurTri(QWidget* ABandeau, int32_t ANumeroTri, TKXSkinListe& AListe)
    : QWidget(ABandeau), FListe(AListe), FLabel(new QLabel(this)), FNumeroTri(ANumeroTri)
{
    FLabel->hide();
    FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture must be ready before the resize below, which takes its width.
    RecolorerImage();
    // The band may not have been laid out yet and be too low, so the height is kept at 1 or more.
    resize(FImage.width(), std::max(ABandeau->height() - 2, 1));
    move(0, 1);
}

void TCurseurTri::RecolorerImage()
{
    QImage image = DessinerImageRessource(QStringLiteral("TriCurseur"));
    if (TKXbsSkinData* skin = FListe.GetKXSkinData())
        skin->RecolorerBitmaps(image, JeuCouleursOlive(), nullptr, false);
    // The picture keeps the band's height less its border; the fuchsia ground shows the band.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((ligne[x] & 0xFFFFFF) == 0xFF00FF)
                ligne[x] = 0;
    }
    // Only the drawn part, brought to the band's height less its border when it is taller.
    QRect dessin;
    // The union of all pixels that are not fully transparent gives the smallest rectangle around
    // the drawing. If there are none, it stays empty and the picture is kept whole.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                dessin |= QRect(x, y, 1, 1);
    if (!dessin.isEmpty())
        image = image.copy(dessin);
    // A picture that already fits is not enlarged; a taller one is reduced in proportion, so its
    // width changes too, and Positionner has to be run for the cursor to fit it.
    const int h = HAUTEUR_BANDEAU_TRI - 2;
    FImage = image.height() > h ? image.scaledToHeight(h, Qt::SmoothTransformation) : image;
    update();
}

// Only the label is measured here. The cursor's own width follows in Positionner, which must
// therefore be called afterwards.
void TCurseurTri::SetLibelle(const QString& AValeur)
{
    FLabel->setText(AValeur);
    FLabel->adjustSize();
    FLabel->setVisible(!AValeur.isEmpty());
}

// Centres the picture over its column. A column at 100 in the band, 80 wide, with a picture of 10
// gives 100 + (80 - 10) / 2 = 135. The label hangs to the right and does not shift the centre.
// With no column, the cursor stays where it was.
void TCurseurTri::Positionner(int32_t AColonne)
{
    const TZubStringList& l = FListe.Liste();
    if (AColonne <= 0)
        return;
    const QString nom = l.GetNomColParNum(AColonne);
    const int32_t rang = l.GetRangAfficheColParNum(AColonne);
    // Displayed ranks start at 1 and grid columns at 0. A column without a rank counts as zero
    // wide, which centres the picture on its left edge.
    const int32_t largeurCol = rang > 0 ? l.GetColWidths(rang - 1) : 0;
    const int x = FListe.XListeVersBandeau(l.GetPositionColParNom(nom)) + (largeurCol - FImage.width()) / 2;
    const int largeur = FImage.width() + (FLabel->isVisibleTo(this) ? FEcart + FLabel->width() : 0);
    // This runs at each layout, so the geometry is touched only when something has changed.
    if (x != this->x() || largeur != width())
        setGeometry(x, 1, largeur, height());
}

void TCurseurTri::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, (height() - FImage.height()) / 2, FImage);
}

void TCurseurTri::resizeEvent(QResizeEvent*)
{
    FLabel->move(FImage.width() + FEcart, (height() - FLabel->height()) / 2);
}

// The mouse position is relative to the cursor, which itself moves; adding x() gives band
// coordinates. A picture of 12 gripped at 2 has an offset of 4, so with the cursor at 50 and the
// mouse at 9 the centre is 9 + 50 + 4 = 63.
TypeGlisserCurseur TCurseurTri::Borner(int AX)
{
    const int centre = AX + x() + FDecalageSouris;
    return BornerCurseur(centre, FImage.width(), parentWidget()->width(), width());
}

void TCurseurTri::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return;
    // A press that ended a running input does not start a drag as well.
    if (TerminerSaisieEnCours(false))
        return;
    const int x = AEvent->position().toPoint().x();
    // Remembers how far the grip is from the picture's middle, so the picture does not jump under
    // the mouse at the first move.
    FDecalageSouris = FImage.width() / 2 - x;
    raise();
    setCursor(Qt::BlankCursor);
    FEnDeplacement = true;
}

void TCurseurTri::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (!FEnDeplacement)
        return;
    const TypeGlisserCurseur g = Borner(AEvent->position().toPoint().x());
    // Past an edge, the grid scrolls by one column for each mouse move, and only if the list has a
    // horizontal bar.
    if (g.Defilement != 0 && FListe.AscenseurH().BarreVisible())
        FListe.AscenseurH().Defiler(g.Defilement < 0 ? 0 : 1);
    // Scrolling may have put the cursors back over their columns. The move comes last, with the
    // place computed before the scroll, so that the dragged cursor stays under the mouse.
    move(g.Gauche, y());
}

void TCurseurTri::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (!FEnDeplacement || AEvent->button() != Qt::LeftButton)
        return;
    unsetCursor();
    FEnDeplacement = false;
    const TypeGlisserCurseur g = Borner(AEvent->position().toPoint().x());
    const QString nom = FListe.NomColonneSousBandeau(g.Centre);
    FListe.Tri().LacherCurseur(FNumeroTri, nom);
    // FTri decides what the drop means; the cursors are then placed from its answer, so a refused
    // drop sends the cursor back to its column.
    FListe.RepositionnerCurseursTri();
}

// Qt sends this instead of a second press, so no drag starts and the release that follows is
// ignored by mouseReleaseEvent.
void TCurseurTri::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() == Qt::LeftButton)
        FListe.Tri().DoubleClicCurseur(FNumeroTri);
}

// --- The list ---

TKXSkinListe::TKXSkinListe(QWidget* AParent, std::unique_ptr<TZubStringList> AListe)
    : TKXPanelArrondi(AParent), TAvecSkinInformations(this), FGrille(new TZubWidgetListe(nullptr, std::move(AListe))),
      FBandeauTri(new TBandeauTri(*this)), FTri(FGrille->Liste())
{
    // The callback only gets called later, so it may use panels and cursors that are created
    // further down.
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkin) { SurInitialiserSkin(ASkin); });
    SetCoinsArrondis({TCoinsArrondisKind::akBasDroit});
    SetRayonCourbure(8);
    FBandeauTri->hide();

    FGrille->setParent(this);
    FGrille->setFrameStyle(QFrame::NoFrame);
    // Both bars of the Qt widget stay off because the two panels made below take over their role.
    FGrille->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FGrille->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FGrille->viewport()->installEventFilter(this);
    FGrille->installEventFilter(this);
    TZubStringList& l = Liste();
    l.SetModeSkin(true);
    l.SetBorderStyle(TBorderStyle::bsNone);
    l.SetScrollBars(TScrollStyle::ssNone);
    // The skin is asked for at each call, so a skin found or changed later is used without setting
    // this again.
    l.CouleurNonEditableSkin = [this] {
        TKXbsSkinData* skin = GetKXSkinData();
        return skin != nullptr ? skin->SkinJeuxCouleurs().CouleurLegere : TColor(0x808080);
    };

    FAscenseurV = new TKXAscenseurVListe(*this);
    FAscenseurH = new TKXAscenseurHListe(*this);
    // The two labels and the free zone must exist before SetScrollBars below: it refreshes the
    // panels' visibility, which reads the labels, and lays out the list, which refreshes the free
    // zone.
    FLibelleExtraction = std::make_unique<TInfosLibelle>(*this, FAscenseurH->LabelExtraction());
    FLibelleSelection = std::make_unique<TInfosLibelle>(*this, FAscenseurH->LabelSelection());
    FLibelleZoneLibre = std::make_unique<TInfosZoneLibre>(*this);

    FTri.SurTrierColonnes = [this](TypeTrisChanges c) {
        if (SurTrierColonnes)
            SurTrierColonnes(*this, c);
    };
    FTri.SurInverserTri = [this](TypeTrisChanges c) {
        if (SurInverserTri)
            SurInverserTri(*this, c);
    };
    // A sort changes the order of the rows, so the list and the grid are repainted and the
    // selection is shown again at its new place.
    FTri.SurApresTri = [this] {
        update();
        FGrille->viewport()->update();
        Liste().AfficherSelection();
    };
    FTri.SurDisposer = [this] { DisposerListe(); };

    SetScrollBars(TScrollStyle::ssBoth);
    SetAvecBoutonExportCSV(true);
    SetNombreTris(0);
    // The grid's events are connected once all parts exist, since their handlers use the panels
    // and the free zone without testing them.
    BrancherGrille();
    // Grey serves until a skin is found; SurInitialiserSkin then applies the skin's own colours.
    AppliquerJeu(JeuCouleursGris());
    resize(l.ColCount() * l.DefaultColWidth(), l.RowCount() * l.DefaultRowHeight());
    DisposerListe();
}

// The grid is a child widget, so Qt destroys it after this class's own members are gone. Cutting
// the filters and callbacks here keeps the grid's last events from reaching them.
TKXSkinListe::~TKXSkinListe()
{
    // The grid's events point back here.
    FGrille->viewport()->removeEventFilter(this);
    FGrille->removeEventFilter(this);
    TZubStringList& l = Liste();
    l.OnColumnMoved = {};
    l.OnColWidthsChanged = {};
    l.SurTailleColonneChangee = {};
    l.OnRowHeightsChanged = {};
    l.OnRowCountChanged = {};
    l.OnTopLeftChanged = {};
    l.SurDecalageHorizontal = {};
    l.SurAfficherInfos = {};
    l.OnKeyDown = {};
    l.OnMouseMove = {};
    l.OnContextPopup = {};
    l.SurRequeteDeplacement = {};
    l.SurAccederCouleursFantome = {};
    l.CouleurNonEditableSkin = {};
}

// Most relays first bring the panels up to date and then raise the list's own event, so a handler
// sees a finished layout. A handler is tested at each call and may be set or removed at any time.
// A new callback added here has to be cleared in the destructor too.
void TKXSkinListe::BrancherGrille()
{
    TZubStringList& l = Liste();
    l.OnColumnMoved = [this](TZubCustomAbstractList&, int32_t de, int32_t vers) {
        DisposerListe();
        if (OnColumnMoved)
            OnColumnMoved(*this, de, vers);
    };
    l.OnColWidthsChanged = [this](TZubCustomAbstractList&) {
        DisposerListe();
        FAscenseurH->Actualiser();
        if (OnColWidthsChanged)
            OnColWidthsChanged(*this);
    };
    l.SurTailleColonneChangee = [this](TZubCustomAbstractList&, int32_t c) {
        DisposerListe();
        FAscenseurH->Actualiser();
        if (SurTailleColonneChangee)
            SurTailleColonneChangee(*this, c);
    };
    l.OnRowHeightsChanged = [this](TZubCustomAbstractList&) {
        DisposerListe();
        FAscenseurV->Actualiser();
        if (OnRowHeightsChanged)
            OnRowHeightsChanged(*this);
    };
    l.OnRowCountChanged = [this](TZubCustomAbstractList&) {
        FAscenseurV->Actualiser();
        if (OnRowCountChanged)
            OnRowCountChanged(*this);
        // Refreshed after the handler, which may itself have changed what the list shows.
        FLibelleZoneLibre->Actualiser();
    };
    // A scroll moves the sort cursors and the free zone, hence the full layout. During a drag of a
    // bar, its SynchroniserPosition does nothing.
    l.OnTopLeftChanged = [this](TZubCustomAbstractList&) {
        FGrille->viewport()->update();
        DisposerListe();
        FAscenseurH->SynchroniserPosition();
        FAscenseurV->SynchroniserPosition();
        if (OnTopLeftChanged)
            OnTopLeftChanged(*this);
    };
    // The offset of a one-column grid, in pixels, is what its bar's position reads.
    l.SurDecalageHorizontal = [this](TZubCustomAbstractList&, int32_t) {
        if (!FAscenseurH->EnDeplacement())
            FAscenseurH->SynchroniserPosition();
    };
    l.SurAfficherInfos = [this](TZubCustomAbstractList&) {
        ActualiserCompteurs();
        if (SurAfficherInfos)
            SurAfficherInfos(*this);
    };
    l.OnKeyDown = [this](TZubCustomAbstractList&, int& k, TShiftState s) {
        // The key is passed by reference: if the handler changes it, the test below sees the new
        // key, and the start of the scroll may not be announced.
        if (OnKeyDown)
            OnKeyDown(*this, k, s);
        if (ToucheDefilement(k) && SurDebutDefilement)
            SurDebutDefilement(*this);
    };
    l.OnMouseMove = [this](TZubCustomAbstractList&, TShiftState s, int32_t x, int32_t y) {
        GererHintCellule(x, y);
        if (OnMouseMove)
            OnMouseMove(*this, s, x, y);
    };
    l.SurRequeteDeplacement = [this](TZubCustomAbstractList&, const TListCoord& c) {
        // A list on a hidden page, or going away, moves nothing.
        if (!isVisible())
            return false;
        // With no handler, moves are allowed as long as the list is visible.
        return SurRequeteDeplacement ? SurRequeteDeplacement(*this, c) : true;
    };
    l.SurAccederCouleursFantome = [this](TZubCustomAbstractList& g, TColor& fond, TColor& forme) {
        // A handler takes over completely and the defaults below are not computed.
        if (SurAccederCouleursFantome) {
            SurAccederCouleursFantome(*this, fond, forme);
            return;
        }
        const QWidget* v = FGrille->viewport();
        forme = clWhite;
        // Over the grid, the ghost takes the selection colour. Outside it, the ground depends on
        // whether the operation under way is a deletion.
        if (v->rect().contains(v->mapFromGlobal(QCursor::pos())))
            fond = g.CouleurSelection();
        else
            fond = g.OperationEnCours == OperationSuppression ? TColor(0xFF) : TColor(0x8000);
    };
    l.OnContextPopup = [this](TZubCustomAbstractList&, const QPoint& p, bool& traite) {
        if (OnContextPopup)
            OnContextPopup(*this, p, traite);
    };
}

// Watches the viewport for its size and the mouse's entry, and the grid for released keys. The
// result comes from the base class, so nothing is swallowed here.
bool TKXSkinListe::eventFilter(QObject* AObjet, QEvent* AEvent)
{
    if (AObjet == FGrille->viewport()) {
        if (AEvent->type() == QEvent::Resize) {
            // The grid's client settles after the list's own layout when the list is first shown.
            FAscenseurH->Actualiser();
            FAscenseurV->Actualiser();
            FLibelleZoneLibre->Actualiser();
        } else if (AEvent->type() == QEvent::Enter) {
            // The stored text, the tooltip on screen and the state of FHints are cleared together;
            // otherwise the first cell entered could be taken for one already handled.
            Liste().Hint.clear();
            QToolTip::hideText();
            FHints.Reinitialiser();
        }
    } else if (AObjet == FGrille && AEvent->type() == QEvent::KeyRelease) {
        // Pairs with the start event raised when the same kind of key goes down.
        if (ToucheDefilement(static_cast<QKeyEvent*>(AEvent)->key()) && SurFinDefilement)
            SurFinDefilement(*this);
    }
    return TKXPanelArrondi::eventFilter(AObjet, AEvent);
}

// FHints decides from the cell under the mouse whether to show, clear or leave the tooltip. It
// receives a function that measures text in the tooltip's font, so widths match what will be
// displayed. Any other answer leaves the screen as it is.
void TKXSkinListe::GererHintCellule(int32_t AX, int32_t AY)
{
    TZubStringList& l = Liste();
    const QFont police = QToolTip::font();
    const TypeActionHint action = FHints.Gerer(
        l, AX, AY, l.Hint, [&police](const QString& t) { return int32_t(QFontMetrics(police).horizontalAdvance(t)); });
    if (action == TypeActionHint::ahEffacer)
        QToolTip::hideText();
    else if (action == TypeActionHint::ahAfficher)
        QToolTip::showText(FGrille->viewport()->mapToGlobal(QPoint(AX, AY)), l.Hint, FGrille->viewport());
}

// Only labels that are both visible and automatic are counted for. An absent value leaves the text
// alone, which protects one set by the caller.
void TKXSkinListe::ActualiserCompteurs()
{
    const auto c = CompteursListe(FLibelleExtraction->Visible() && FLibelleExtraction->Automatique,
                                  FLibelleSelection->Visible() && FLibelleSelection->Automatique, Liste());
    if (c.Extraction)
        FLibelleExtraction->SetTexte(*c.Extraction);
    if (c.Selection)
        FLibelleSelection->SetTexte(*c.Selection);
}

// Spreads one colour set over the list, the grid, the panels and the labels. Rows stay white and
// the selection keeps the system's highlight colour, whatever the set. Each part must exist, so
// the constructor calls this near its end.
void TKXSkinListe::AppliquerJeu(const TJeuxCouleurs& AJeu)
{
    TZubStringList& l = Liste();
    SetColor(AJeu.CouleurMoyen1);
    l.SetFixedColor(AJeu.CouleurLight);
    l.SetCouleurTexteFixe(AJeu.CouleurFoncee);
    l.SetColor(clWhite);
    l.SetCouleurSelection(clHighlight);
    l.SetCouleurFond(AJeu.CouleurLight);
    l.SetCouleurLignes(AJeu.CouleurMoyen1);
    l.SetCouleurLignesFixes(AJeu.CouleurMoyen1);
    l.SetCreateColor(clWhite);
    Colorer(*FAscenseurV, AJeu.CouleurMoyen1);
    Colorer(*FAscenseurH, AJeu.CouleurMoyen1);
    Colorer(FAscenseurH->LabelExtraction(), AJeu.CouleurFoncee, clWhite);
    Colorer(FAscenseurH->LabelSelection(), clGray, clWhite);
    Colorer(*FBandeauTri, AJeu.CouleurLight);
    FLibelleZoneLibre->SetCouleurFond(AJeu.CouleurLight);
    FGrille->viewport()->update();
}

// A null skin keeps the present colours. Pictures are rebuilt as well as colours, because the skin
// is drawn into them. The menu and the cursors may not have been created yet.
void TKXSkinListe::SurInitialiserSkin(TKXbsSkinData* ASkinData)
{
    if (ASkinData == nullptr)
        return;
    const TJeuxCouleurs& s = ASkinData->SkinJeuxCouleurs();
    AppliquerJeu(s);
    Liste().SetCreateColor(clWhite);
    if (FMenuTri != nullptr) {
        FMenuTri->BarColor = s.CouleurMoyen1;
        FMenuTri->Color = s.CouleurMoyen1;
        FMenuTri->SelectedBorderColor = s.CouleurMoyen1;
        FMenuTri->SelectedColor = s.CouleurFoncee;
    }
    FAscenseurV->RecolorerBoutons();
    for (TCurseurTri* c : FCurseursTri)
        if (c != nullptr)
            c->RecolorerImage();
}

QImage TKXSkinListe::ImageRecoloree(const QString& ANom) const
{
    QImage image = DessinerImageRessource(ANom);
    if (TKXbsSkinData* skin = GetKXSkinData())
        skin->RecolorerBitmaps(image, JeuCouleursOlive(), nullptr, false);
    return image;
}

bool TKXSkinListe::event(QEvent* AEvent)
{
    // The skin is looked up among the parents the first time the list is about to paint.
    if (AEvent->type() == QEvent::Polish || AEvent->type() == QEvent::Show)
        KXSkinInformations().InitSiNecessaire();
    return TKXPanelArrondi::event(AEvent);
}

void TKXSkinListe::resizeEvent(QResizeEvent* AEvent)
{
    TKXPanelArrondi::resizeEvent(AEvent);
    // The layout comes first: both Actualiser calls measure the viewport, which gets its new size
    // here.
    DisposerListe();
    FAscenseurH->Actualiser();
    FAscenseurV->Actualiser();
}

// Computes all rectangles in one go from what is visible, then applies them. Panel visibility must
// be settled before the call, because this method reads it and changes only that of the band.
void TKXSkinListe::DisposerListe()
{
    // The steps below touch the grid and the sort, whose callbacks lead back here. A nested call
    // is dropped, and the one under way finishes the work.
    if (FDispositionEnCours)
        return;
    FDispositionEnCours = true;
    // The layout is computed from 0 over the remaining height and then shifted down. With a height
    // of 300 and a reserve of 20, the parts fill 280 and move by 20, so they still end at 300. A
    // reserve larger than the list gives a height of 0.
    FDisposition = orv::DisposerListe(width(), std::max(height() - FReserveHaut, 0), FTri.BandeauVisible(),
                                      FAscenseurV->isVisibleTo(this), FAscenseurH->isVisibleTo(this));
    for (QRect* r : {&FDisposition.Bandeau, &FDisposition.PanneauDroit, &FDisposition.PanneauBas, &FDisposition.Grille})
        r->translate(0, FReserveHaut);
    FBandeauTri->setVisible(FTri.BandeauVisible());
    FBandeauTri->setGeometry(FDisposition.Bandeau);
    if (FAscenseurV->isVisibleTo(this))
        FAscenseurV->setGeometry(FDisposition.PanneauDroit);
    if (FAscenseurH->isVisibleTo(this))
        FAscenseurH->setGeometry(FDisposition.PanneauBas);
    FGrille->setGeometry(FDisposition.Grille);
    const TCoinsArrondis coins =
        FDisposition.CoinArrondi ? TCoinsArrondis{TCoinsArrondisKind::akBasDroit} : TCoinsArrondis{};
    // Set only on a change, since this runs at each scroll.
    if (GetCoinsArrondis() != coins)
        SetCoinsArrondis(coins);
    // The free zone and the cursors come last, as they are placed from the grid's new geometry and
    // columns.
    FLibelleZoneLibre->Actualiser();
    RepositionnerCurseursTri();
    FDispositionEnCours = false;
}

void TKXSkinListe::SetReserveHaut(int AValeur)
{
    if (AValeur == FReserveHaut)
        return;
    // A negative reserve is taken as none.
    FReserveHaut = std::max(AValeur, 0);
    DisposerListe();
}

// Gives the room left under the rows, in viewport coordinates. With fixed rows ending at 20 and
// three rows of 18 with a line of 1, it starts at 20 + 3 * 19 = 77. The loop stops at the bottom
// of the viewport, so a long list is not walked to its end.
QRect TKXSkinListe::RectangleZoneLibre() const
{
    const TZubStringList& l = Liste();
    const TypeInfosDessin infos = l.CalculerInfosDessin();
    const QSize client = FGrille->viewport()->size();
    // Below the last row on screen, its line included.
    int32_t y = infos.Vert.LimiteFixe;
    for (int32_t r = std::max(l.TopRow(), l.FixedRows()); r < l.RowCount() && y < client.height(); ++r)
        y += l.GetRowHeights(r) + infos.Vert.LargeurLigne;
    // When the rows fill the viewport, the top lies below the bottom corner and the rectangle is
    // empty.
    return QRect(QPoint(infos.Horz.LargeurLigne, y), QPoint(client.width() - 1, client.height() - 1));
}

TScrollStyle TKXSkinListe::ScrollBars() const
{
    const bool v = FAscenseurV->BarreVisible(), h = FAscenseurH->BarreVisible();
    return v && h ? TScrollStyle::ssBoth
           : v    ? TScrollStyle::ssVertical
           : h    ? TScrollStyle::ssHorizontal
                  : TScrollStyle::ssNone;
}

// Both flags are set before either panel is refreshed, so that each refresh, which lays out the
// whole list, already works with both new values.
void TKXSkinListe::SetScrollBars(TScrollStyle AValeur)
{
    FAscenseurV->SetBarreVisible(AValeur == TScrollStyle::ssVertical || AValeur == TScrollStyle::ssBoth);
    FAscenseurH->SetBarreVisible(AValeur == TScrollStyle::ssHorizontal || AValeur == TScrollStyle::ssBoth);
    FAscenseurV->ActualiserVisibilite();
    FAscenseurH->ActualiserVisibilite();
}

bool TKXSkinListe::AvecBouton(TypeBoutonListe AQuel) const
{
    const TKXFlatBoutonImage* b = FAscenseurV->Bouton(AQuel);
    // Asked relative to the panel, so the answer does not change when the list itself is hidden.
    return b != nullptr && b->isVisibleTo(FAscenseurV);
}

void TKXSkinListe::SetAvecBouton(TypeBoutonListe AQuel, bool AValeur)
{
    FAscenseurV->SetBouton(AQuel, AValeur);
}

bool TKXSkinListe::AvecBoutonExportCSV() const
{
    const TKXFlatBoutonImage* b = FAscenseurV->BoutonCopie();
    return b != nullptr && b->isVisibleTo(FAscenseurV);
}

void TKXSkinListe::SetAvecBoutonExportCSV(bool AValeur)
{
    FAscenseurV->SetBoutonCopie(AValeur);
}

bool TKXSkinListe::EstDeployee() const
{
    const TKXFlatBoutonImage* b = FAscenseurV->Bouton(blDeploiement);
    return b != nullptr && b->GetEnfonce();
}

void TKXSkinListe::SetEstDeployee(bool AValeur)
{
    if (TKXFlatBoutonImage* b = FAscenseurV->Bouton(blDeploiement))
        b->SetEnfonce(AValeur);
}

bool TKXSkinListe::EstStatistique() const
{
    const TKXFlatBoutonImage* b = FAscenseurV->Bouton(blStat);
    return b != nullptr && b->GetEnfonce();
}

void TKXSkinListe::SetEstStatistique(bool AValeur)
{
    if (TKXFlatBoutonImage* b = FAscenseurV->Bouton(blStat))
        b->SetEnfonce(AValeur);
}

void TKXSkinListe::SetNombreNiveaux(int32_t AValeur)
{
    const int32_t avant = FNiveaux.NombreNiveaux();
    FNiveaux.SetNombreNiveaux(AValeur);
    // The model may adjust or refuse the value, so the count is compared after the call and not
    // with the argument.
    if (FNiveaux.NombreNiveaux() != avant)
        FAscenseurV->ActualiserNiveaux();
}

void TKXSkinListe::SetAvecBoutonSansCumul(bool AValeur)
{
    FNiveaux.SetAvecBoutonSansCumul(AValeur);
    FAscenseurV->ActualiserNiveaux();
}

QString TKXSkinListe::GetHintBoutonNiveau(int32_t ANiveau) const
{
    // A negative slot means that the level has none. The text is also empty when the slot has no
    // button at present.
    const int32_t slot = FNiveaux.SlotDuNiveau(ANiveau);
    const TKXFlatBoutonImage* b = slot >= 0 ? FAscenseurV->BoutonNiveau(slot) : nullptr;
    return b != nullptr ? b->toolTip() : QString();
}

// The hint is stored on the button itself, so a level without a button does not keep it; the
// number of levels must be set first.
void TKXSkinListe::SetHintBoutonNiveau(int32_t ANiveau, const QString& AValeur)
{
    const int32_t slot = FNiveaux.SlotDuNiveau(ANiveau);
    if (TKXFlatBoutonImage* b = slot >= 0 ? FAscenseurV->BoutonNiveau(slot) : nullptr)
        b->setToolTip(AValeur);
}

void TKXSkinListe::ClicNiveau(int32_t ATag)
{
    // The model changes before the event, so the handler reads the level just chosen.
    FNiveaux.ClicNiveau(ATag);
    if (OnBoutonNiveauClick)
        OnBoutonNiveauClick(*this);
}

TCurseurTri* TKXSkinListe::CurseurTri(int32_t ANumero) const
{
    // Sort numbers start at 1 and the array at 0. Numbers other than 1 and 2 give null, as does a
    // cursor not created yet.
    return ANumero == 1 || ANumero == 2 ? FCurseursTri[size_t(ANumero - 1)] : nullptr;
}

void TKXSkinListe::SetNombreTris(int32_t AValeur)
{
    FTri.SetNombreTris(AValeur);
    ActualiserCurseursTri();
    ActualiserMenuTri();
    DisposerListe();
}

void TKXSkinListe::SetNomColParNumTri(int32_t ANumero, const QString& AValeur)
{
    FTri.SetNomColParNumTri(ANumero, AValeur);
    ActualiserCurseursTri();
}

void TKXSkinListe::SetLibelleParNumTri(int32_t ANumero, const QString& AValeur)
{
    FTri.SetLibelleParNumTri(ANumero, AValeur);
    ActualiserCurseursTri();
    ActualiserMenuTri();
}

// Creates a cursor the first time FTri has one, then reuses it. The order matters: Positionner
// adds the label's width only if the label is shown, so the text must be set before it.
void TKXSkinListe::ActualiserCurseursTri()
{
    for (int32_t k = 1; k <= 2; ++k) {
        TCurseurTri*& c = FCurseursTri[size_t(k - 1)];
        if (!FTri.CurseurExiste(k))
            continue;
        if (c == nullptr)
            c = new TCurseurTri(FBandeauTri, k, *this);
        c->SetLibelle(FTri.GetLibelleParNumTri(k));
        c->setVisible(FTri.CurseurVisible(k));
        c->Positionner(FTri.Colonne(k));
    }
}

// The menu is created once, in the colours of the skin or in grey, and refilled at each call.
// Later skin changes reach it through SurInitialiserSkin.
void TKXSkinListe::ActualiserMenuTri()
{
    if (!FTri.MenuExiste())
        return;
    if (FMenuTri == nullptr) {
        FMenuTri = new TKXPopupMenu(this);
        FMenuTri->Degrade = false;
        FMenuTri->BarWidth = 10;
        const TKXbsSkinData* skin = GetKXSkinData();
        const TJeuxCouleurs jeu = skin != nullptr ? skin->SkinJeuxCouleurs() : JeuCouleursGris();
        FMenuTri->BarColor = jeu.CouleurMoyen1;
        FMenuTri->Color = jeu.CouleurMoyen1;
        FMenuTri->SelectedBorderColor = jeu.CouleurMoyen1;
        FMenuTri->SelectedColor = jeu.CouleurFoncee;
    }
    FMenuTri->clear();
    for (const TypeItemMenuTri& item : FTri.ItemsMenuTri()) {
        // Copied because the action runs long after the loop, when the item is gone.
        const int32_t tag = item.Tag;
        FMenuTri->AjouterElement(item.Libelle, [this, tag] {
            FTri.ChoixMenuTri(tag);
            ActualiserCurseursTri();
        });
    }
}

int32_t TKXSkinListe::XBandeauVersListe(int32_t AX) const
{
    const TZubStringList& l = Liste();
    if (l.FixedCols() >= l.ColCount())
        return AX;
    // Ranks start at 1, so this is the left edge of the first column that scrolls. With all
    // columns fixed there is no such column, and the test above returns the position unchanged.
    const int32_t fin = l.GetPositionColParNom(l.GetNomColParRangAffiche(l.FixedCols() + 1));
    // How far the grid is scrolled, in pixels: if moving columns begin at 50 and the first one
    // shown lies at 130, the shift is 80.
    const int32_t decalage = l.GetPositionColParNom(l.GetNomColParRangAffiche(l.LeftCol() + 1)) - fin;
    return orv::XBandeauVersListe(AX, fin, decalage);
}

// The opposite conversion, from the same edge and shift. The two must stay in step, or a cursor
// dropped on a column would be drawn over another.
int32_t TKXSkinListe::XListeVersBandeau(int32_t AX) const
{
    const TZubStringList& l = Liste();
    if (l.FixedCols() >= l.ColCount())
        return AX;
    const int32_t fin = l.GetPositionColParNom(l.GetNomColParRangAffiche(l.FixedCols() + 1));
    const int32_t decalage = l.GetPositionColParNom(l.GetNomColParRangAffiche(l.LeftCol() + 1)) - fin;
    return orv::XListeVersBandeau(AX, fin, decalage);
}

QString TKXSkinListe::NomColonneSousBandeau(int32_t AX) const
{
    return Liste().GetNomColParPosition(XBandeauVersListe(AX));
}

void TKXSkinListe::ClicBandeauTri(int AX, const QPoint& AGlobal)
{
    // A true answer from FTri asks for the menu, which exists only once ActualiserMenuTri has made
    // it. Otherwise FTri has dealt with the click itself. The cursors are refreshed in both cases.
    if (FTri.ClicBandeau(NomColonneSousBandeau(AX))) {
        if (FMenuTri != nullptr)
            FMenuTri->popup(AGlobal);
    }
    ActualiserCurseursTri();
}

void TKXSkinListe::RepositionnerCurseursTri()
{
    FTri.RepositionnerCurseursTri();
    ActualiserCurseursTri();
}

void TKXSkinListe::SetColVisibleParNum(int32_t ANumero, bool AValeur)
{
    Liste().SetColVisibleParNum(ANumero, AValeur);
    RepositionnerCurseursTri();
}

void TKXSkinListe::SetColVisibleParNom(const QString& ANom, bool AValeur)
{
    Liste().SetColVisibleParNom(ANom, AValeur);
}

int32_t TKXSkinListe::GetLargeurIdeale() const
{
    // The vertical panel's width is counted only while the panel takes room beside the grid.
    return LargeurIdealeListe(
        Liste(), FAscenseurV->isVisibleTo(this) ? std::optional<int32_t>(FAscenseurV->width()) : std::nullopt,
        Liste().BorderStyle() == TBorderStyle::bsSingle);
}

int32_t TKXSkinListe::GetLargeurColIdealeParNum(int32_t ANumero) const
{
    // Gives the column what the others leave. In a list of 500 with an ideal width of 460, a
    // column of 100 becomes 140; with an ideal width of 550, it becomes 50.
    return width() + Liste().GetLargeurColParNum(ANumero) - GetLargeurIdeale();
}

int32_t TKXSkinListe::GetLargeurColIdealeParNom(const QString& ANom) const
{
    const int32_t numero = Liste().GetNumColParNom(ANom);
    // An unknown name gives 0.
    return numero > 0 ? GetLargeurColIdealeParNum(numero) : 0;
}

// The place in the panel's list decides the place on screen, and IndexInsertionBouton turns the
// requested index into a valid one. The panel owns the button; the caller receives it to set its
// picture and click action.
TKXFlatBoutonImage* TKXSkinListe::AjouterBouton(bool AVertical, int32_t AIndex)
{
    TKXAscenseurListe& panneau = AVertical ? static_cast<TKXAscenseurListe&>(*FAscenseurV) : *FAscenseurH;
    auto* b = new TKXFlatBoutonImage(&panneau);
    auto& boutons = panneau.Boutons();
    boutons.insert(boutons.begin() + std::ptrdiff_t(IndexInsertionBouton(AIndex, boutons.size())), b);
    b->show();
    panneau.DisposerControles();
    return b;
}

TKXPopupMenu* TKXSkinListe::GetMenuContextuel()
{
    // Created at the first request. Until then contextMenuEvent reports that the list has no menu.
    if (!FMenuContextuel)
        SetMenuContextuel(new TKXPopupMenu(this));
    return FMenuContextuel;
}

// The grid receives the same pointer, null included, so the two never disagree. The former menu is
// not deleted here.
void TKXSkinListe::SetMenuContextuel(TKXPopupMenu* AMenu)
{
    FMenuContextuel = AMenu;
    // A right click over the rows reaches the grid's window, which opens the menu there.
    FGrille->SetMenuContextuel(AMenu);
}

// Collects the facts in a small record and lets RegleMenuContextuel decide. The event handler runs
// before the decision, so it can mark the request as handled.
void TKXSkinListe::contextMenuEvent(QContextMenuEvent* AEvent)
{
    const TZubStringList& l = Liste();
    const bool clavier = AEvent->reason() == QContextMenuEvent::Keyboard;
    TypeDemandeMenuContextuel d;
    // A request from the keyboard has no meaningful mouse position, so it is never outside, and
    // OnContextPopup is not called for it.
    d.HorsClient = !clavier && !rect().contains(AEvent->pos());
    if (OnContextPopup && !clavier) {
        bool traite = false;
        OnContextPopup(*this, AEvent->pos(), traite);
        d.TraiteParEvenement = traite;
    }
    d.MenuAutoPopup = FMenuContextuel != nullptr;
    d.Clavier = clavier;
    const QPoint grille = FGrille->viewport()->mapFrom(this, AEvent->pos());
    d.DansGrille = FGrille->geometry().contains(AEvent->pos());
    if (d.DansGrille) {
        const TListCoord c = l.CelluleSousSouris(grille.x(), grille.y());
        // The tests on the cell come first, so only a real data row is converted by LigneDonnee
        // and looked up in the selection.
        d.SurLigneSelectionnee =
            c.X >= 0 && c.Y >= l.FixedRows() && l.EstLigneSelectionnee(uint32_t(l.LigneDonnee(c.Y)));
    }
    switch (RegleMenuContextuel(d)) {
    // An ignored event goes on to the parent widget, which may open its own menu.
    case TypeSuiteMenuContextuel::smDefaut: AEvent->ignore(); break;
    case TypeSuiteMenuContextuel::smTraite: AEvent->accept(); break;
    // The menu pointer is used here without a test, so the rule must give this answer only when
    // MenuAutoPopup is true.
    case TypeSuiteMenuContextuel::smAfficher:
        // Opened as the skinned menu is, in the colours of the list's skin.
        FMenuContextuel->PopupDepuis(this, clavier ? mapToGlobal(QPoint(0, 0)) : AEvent->globalPos());
        AEvent->accept();
        break;
    }
}

QString TKXSkinListe::TexteCopie()
{
    // This handler, when set, supplies the whole text in place of the list's own; it is given the
    // tab as separator.
    if (GestionExportCSVMultiListes)
        return GestionExportCSVMultiListes(QChar(u'\t'));
    TSurAccederHintEvent hint;
    // The function stays empty when no hint handler is set, which tells TexteCopieListe that there
    // is none.
    if (FHints.SurAccederHint)
        hint = [this](void*, int32_t AColonne, int32_t ALigne, QString& ANom, int32_t& ASup) {
            return FHints.SurAccederHint(AColonne, ALigne, ANom, ASup);
        };
    return TexteCopieListe(Liste(), this, nullptr, hint, FournisseurTexteImagesListes);
}

void TKXSkinListe::CopierListe()
{
    QApplication::clipboard()->setText(TexteCopie());
}

// Hides the list and returns an object that shows it again when destroyed, so the caller must hold
// the result for as long as the work lasts. Null means that nothing was hidden. The columns
// themselves are not touched here.
std::unique_ptr<IRestaurationVisibilite> TKXSkinListe::ViderColonnes(bool AMasquer)
{
    if (!AMasquer || !isVisible())
        return nullptr;
    // Made before hide(), because its constructor records whether the list is visible.
    auto r = std::make_unique<TRestaurationVisibilite>(*this);
    hide();
    return r;
}

} // namespace orv
