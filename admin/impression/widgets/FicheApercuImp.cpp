/*
 * Builds the preview window and its small page-range dialog, and turns clicks, keys, wheel and
 * drags into changes of the presenter's model. Handlers change the model first and then call
 * Afficher, which draws the page, refills the thumbnails if asked and brings buttons and fields in
 * line with the model. Nothing is drawn from the controls' own state, so the model is the one
 * place that knows page and zoom. The print button hands over to the presenter, whose answer
 * closes the window or leaves it open.
 */
#include "admin/impression/widgets/FicheApercuImp.h"

#include "foundation/Registre.h"
#include "foundation/graphique/PlacementFenetre.h"

#include "admin/widgets/ControlesPlaces.h"
#include "admin/widgets/DialogueArrondi.h"
#include "printing/BlocImpression.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace orv {

namespace {

// Taken off the computed window height to get the client height: a window of 768 gives a client of
// 738, on which the layout below is worked out.
constexpr int HauteurBandeApercu = 30;
// Also sets where the page view starts: at 120 + 8 = 128, with a width of l - 132, it ends 4
// pixels short of the right edge.
constexpr int LargeurMiniaturesApercu = 120;

// The parent owns the button. The object name is more than a label: Bouton finds the toolbar's
// buttons by it.
TKXbsSkinButton* BoutonApercu(QWidget* AParent, const QString& ANom, const QString& ACaption, const QString& AHint,
                              const QRect& ARect)
{
    auto* b = new TKXbsSkinButton(AParent);
    b->setObjectName(ANom);
    b->SetCaption(ACaption);
    b->setToolTip(AHint);
    b->setGeometry(ARect);
    return b;
}

// The toolbar's pictures, 16 pixels square on a transparent ground, in a dark grey that reads on
// the buttons' face.
enum class TPictogrammeApercu { Ajuster, ZoomMoins, ZoomPlus, Largeur, Premiere, Precedente, Suivante, Derniere };

QImage PictogrammeApercu(TPictogrammeApercu AGenre)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor encre(0x33, 0x33, 0x33);
    p.setPen(QPen(encre, 1));
    p.setBrush(encre);
    // AX is the left edge of a shape 5 pixels wide. Pointing left with AX at 6, the tip is at x =
    // 6 and the upright side at x = 11.
    const auto triangle = [&](bool AGauche, int AX) {
        const QPolygon t = AGauche ? QPolygon({QPoint(AX + 5, 3), QPoint(AX + 5, 12), QPoint(AX, 7)})
                                   : QPolygon({QPoint(AX, 3), QPoint(AX, 12), QPoint(AX + 5, 7)});
        p.drawPolygon(t);
    };
    // The brush is taken off first so that the lens stays hollow. The horizontal stroke serves
    // both signs, and plus adds the vertical one. The thicker pen comes last, for the handle
    // alone.
    const auto loupe = [&](bool APlus) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(1, 1, 9, 9));
        p.drawLine(3, 5, 8, 5);
        if (APlus)
            p.drawLine(5, 3, 5, 8);
        p.setPen(QPen(encre, 2));
        p.drawLine(10, 10, 14, 14);
    };
    switch (AGenre) {
    case TPictogrammeApercu::Ajuster:
        // A page inside its four corners.
        p.setBrush(Qt::NoBrush);
        p.drawRect(4, 3, 7, 9);
        for (const QPoint c : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15)}) {
            // The signs turn each pair of strokes inwards: from the corner (15, 0) they run to
            // (12, 0) and (15, 3).
            const int dx = c.x() == 0 ? 1 : -1, dy = c.y() == 0 ? 1 : -1;
            p.drawLine(c, c + QPoint(3 * dx, 0));
            p.drawLine(c, c + QPoint(0, 3 * dy));
        }
        break;
    case TPictogrammeApercu::ZoomMoins: loupe(false); break;
    case TPictogrammeApercu::ZoomPlus: loupe(true); break;
    case TPictogrammeApercu::Largeur:
        // A double arrow between two bars.
        p.drawLine(0, 2, 0, 13);
        p.drawLine(15, 2, 15, 13);
        p.drawLine(3, 7, 12, 7);
        p.drawPolygon(QPolygon({QPoint(2, 7), QPoint(5, 4), QPoint(5, 10)}));
        p.drawPolygon(QPolygon({QPoint(13, 7), QPoint(10, 4), QPoint(10, 10)}));
        break;
    case TPictogrammeApercu::Premiere:
        p.drawLine(3, 3, 3, 12);
        triangle(true, 6);
        break;
    case TPictogrammeApercu::Precedente: triangle(true, 5); break;
    case TPictogrammeApercu::Suivante: triangle(false, 6); break;
    case TPictogrammeApercu::Derniere:
        triangle(false, 5);
        p.drawLine(12, 3, 12, 12);
        break;
    }
    return image;
}

// Returns the button it was given, so that making it and dressing it fit in one expression.
TKXbsSkinButton* BoutonPictogramme(TKXbsSkinButton* ABouton, TPictogrammeApercu AGenre)
{
    ABouton->SetCaption(QString());
    ABouton->SetGlyph(PictogrammeApercu(AGenre));
    ABouton->SetNumGlyphs(1);
    return ABouton;
}

QLabel* PanneauApercu(QWidget* AParent, const QString& ANom, const QRect& ARect)
{
    auto* l = new QLabel(AParent);
    l->setObjectName(ANom);
    l->setGeometry(ARect);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TFicheApercuImpConfiguration::TFicheApercuImpConfiguration(TConfigurationPagesImp& AConfiguration, QWidget* AParent)
    : QDialog(AParent), FConfiguration(AConfiguration)
{
    setObjectName(QStringLiteral("FicheApercuImpConfiguration"));
    setWindowTitle(QStringLiteral("Pages à imprimer"));
    // Every position below is counted inside this client area of 300 by 190, not from the window's
    // frame.
    QWidget* client = HabillerDialogueArrondi(*this, {300, 190})->Client();

    auto* labelCopies = new QLabel(QStringLiteral("Nb. de copies"), client);
    labelCopies->setObjectName(QStringLiteral("LabelNombreCopies"));
    labelCopies->setGeometry(12, 12, 120, 20);
    FEditCopies = ControlePlace(new QLineEdit(client), QStringLiteral("EditNombreCopies"), {140, 10, 50, 22});
    FEditCopies->setText(QString::number(FConfiguration.NombreCopies()));

    auto* groupe = new QGroupBox(QStringLiteral(" Sélection de pages "), client);
    groupe->setObjectName(QStringLiteral("GroupBoxSelectionPage"));
    groupe->setGeometry(8, 40, 284, 104);
    FRadioToutes = new QRadioButton(QStringLiteral("Toutes"), groupe);
    FRadioToutes->setObjectName(QStringLiteral("RadioBoutonToutesLesPages"));
    FRadioToutes->setGeometry(10, 20, 260, 20);
    FRadioPageEnCours = new QRadioButton(FConfiguration.TexteRadioPageCourante(), groupe);
    FRadioPageEnCours->setObjectName(QStringLiteral("RadioBoutonPageEnCours"));
    FRadioPageEnCours->setGeometry(10, 44, 260, 20);
    FRadioPagesChoisies = new QRadioButton(TConfigurationPagesImp::TexteRadioPages(), groupe);
    FRadioPagesChoisies->setObjectName(QStringLiteral("RadioBoutonPagesChoisies"));
    FRadioPagesChoisies->setGeometry(10, 70, 90, 20);
    FEditPremiere = ControlePlace(new QLineEdit(groupe), QStringLiteral("EditPremierePageImp"), {104, 68, 50, 22});
    FLabelA = new QLabel(QStringLiteral("à"), groupe);
    FLabelA->setObjectName(QStringLiteral("LabelA"));
    FLabelA->setGeometry(162, 70, 16, 20);
    FEditDerniere = ControlePlace(new QLineEdit(groupe), QStringLiteral("EditDernierePageImp"), {182, 68, 50, 22});
    FEditPremiere->setText(QString::number(FConfiguration.PremierePage()));
    FEditDerniere->setText(QString::number(FConfiguration.DernierePage()));

    FBoutonFermer = BoutonApercu(client, QStringLiteral("BoutonFermer"), QStringLiteral("Fermer"), QString(),
                                 {300 - 8 - 84, 154, 84, 26});
    FBoutonFermer->SetDefault(true);
    // The preview window does not look at the result of exec: the choices are already in the
    // configuration and count however the dialog is closed.
    FBoutonFermer->OnClick = [this](QObject*) { accept(); };

    // One page leaves nothing to choose among.
    const bool choix = FConfiguration.ChoixActifs();
    for (QWidget* w :
         std::initializer_list<QWidget*>{FRadioPageEnCours, FRadioPagesChoisies, FEditPremiere, FEditDerniere, FLabelA})
        w->setEnabled(choix);
    // Checking a button from code does not emit clicked, so the configuration is not touched by
    // this.
    FRadioToutes->setChecked(true);

    // clicked and not toggled: a radio button also toggles when another one takes its place, which
    // would run the handler of the choice just left.
    connect(FRadioToutes, &QRadioButton::clicked, this, [this] { FConfiguration.ChoisirToutes(); });
    connect(FRadioPageEnCours, &QRadioButton::clicked, this, [this] { FConfiguration.ChoisirPageCourante(); });
    // The fields may hold numbers that were never edited since the dialog opened, so both are
    // passed to the configuration as soon as this choice is made. The text that comes back is what
    // it kept, and replaces what was typed.
    connect(FRadioPagesChoisies, &QRadioButton::clicked, this, [this] {
        FConfiguration.ChoisirPages();
        FEditPremiere->setText(FConfiguration.QuitterPremierePage(FEditPremiere->text()));
        FEditDerniere->setText(FConfiguration.QuitterDernierePage(FEditDerniere->text()));
    });
    // Fires on Enter and when the field loses the focus, so moving to another control is enough to
    // record the number.
    connect(FEditPremiere, &QLineEdit::editingFinished, this,
            [this] { FEditPremiere->setText(FConfiguration.QuitterPremierePage(FEditPremiere->text())); });
    connect(FEditDerniere, &QLineEdit::editingFinished, this,
            [this] { FEditDerniere->setText(FConfiguration.QuitterDernierePage(FEditDerniere->text())); });
    connect(FEditCopies, &QLineEdit::editingFinished, this,
            [this] { FEditCopies->setText(FConfiguration.SaisirCopies(FEditCopies->text())); });
}

// ---------------------------------------------------------------------------------------------

TFicheApercuImp::TFicheApercuImp(TRapport& ARapport, TypeCibleRapport ACible, QWidget* AParent,
                                 QSize AFenetrePrincipale)
    : QDialog(AParent), FPresentateur(ARapport, ACible)
{
    setObjectName(QStringLiteral("FicheApercuImp"));
    const TModeleApercu& modele = FPresentateur.Modele();
    setWindowTitle(modele.Titre());
    // The rounded form shrinks itself to the screen when shown: a window larger than the screen
    // would cut its own controls off.
    const QScreen* ecran = QGuiApplication::primaryScreen();
    const QSize disponible = ecran != nullptr ? ecran->availableSize() : QSize(1024, 768);
    // An empty size stands for no main window and takes the whole available screen. Otherwise each
    // side is capped: 2560 by 1440 on a screen offering 1920 by 1040 becomes 1920 by 1040.
    AFenetrePrincipale = AFenetrePrincipale.isEmpty() ? disponible : AFenetrePrincipale.boundedTo(disponible);
    const QSize fenetre = TModeleApercu::TailleFenetre(ARapport.Options.Orientation, AFenetrePrincipale);
    const int l = fenetre.width();
    const int h = fenetre.height() - HauteurBandeApercu;
    QWidget* client = HabillerDialogueArrondi(*this, {l, h})->Client();

    auto* palette = new QWidget(client);
    palette->setObjectName(QStringLiteral("PaletteOutil"));
    palette->setGeometry(0, 0, l, 34);
    // The running position of the toolbar. The two lambdas below place a control at x and move it
    // on by the width plus 4, so the order of the calls is the order on screen: buttons at 6, 40
    // and 74, then the zoom field at 108.
    int x = 6;
    auto outil = [&](const QString& ANom, const QString& ACaption, const QString& AHint, int ALargeur = 30) {
        TKXbsSkinButton* b = BoutonApercu(palette, ANom, ACaption, AHint, {x, 4, ALargeur, 26});
        x += ALargeur + 4;
        return b;
    };
    auto edit = [&](const QString& ANom, int ALargeur) {
        QLineEdit* e = ControlePlace(new QLineEdit(palette), ANom, {x, 6, ALargeur, 22});
        x += ALargeur + 4;
        return e;
    };
    TKXbsSkinButton* ajuste =
        BoutonPictogramme(outil(QStringLiteral("BoutonZoomAjuste"), QString(), QStringLiteral("Ajuster")),
                          TPictogrammeApercu::Ajuster);
    TKXbsSkinButton* cent =
        outil(QStringLiteral("BoutonZoom100"), QStringLiteral("1:1"), QStringLiteral("Taille réelle"));
    TKXbsSkinButton* moins = BoutonPictogramme(
        outil(QStringLiteral("BoutonZoomMoins"), QString(), QStringLiteral("Zoom -")), TPictogrammeApercu::ZoomMoins);
    FEditZoom = edit(QStringLiteral("EditZoom"), 56);
    TKXbsSkinButton* plus = BoutonPictogramme(
        outil(QStringLiteral("BoutonZoomPlus"), QString(), QStringLiteral("Zoom +")), TPictogrammeApercu::ZoomPlus);
    TKXbsSkinButton* largeur =
        BoutonPictogramme(outil(QStringLiteral("BoutonZoomLargeur"), QString(), QStringLiteral("Ajuster sur la largeur"), 36),
                          TPictogrammeApercu::Largeur);
    // A wider gap sets the page buttons apart from the zoom ones; the first page button lands at
    // 258.
    x += 16;
    TKXbsSkinButton* premiere =
        BoutonPictogramme(outil(QStringLiteral("BoutonPremierePage"), QString(), QStringLiteral("Première page")),
                          TPictogrammeApercu::Premiere);
    TKXbsSkinButton* precedente =
        BoutonPictogramme(outil(QStringLiteral("BoutonPagePrec"), QString(), QStringLiteral("Page précédente")),
                          TPictogrammeApercu::Precedente);
    FEditPage = edit(QStringLiteral("EditPage"), 70);
    TKXbsSkinButton* suivante =
        BoutonPictogramme(outil(QStringLiteral("BoutonPageSuiv"), QString(), QStringLiteral("Page suivante")),
                          TPictogrammeApercu::Suivante);
    TKXbsSkinButton* derniere =
        BoutonPictogramme(outil(QStringLiteral("BoutonDernierePage"), QString(), QStringLiteral("Dernière page")),
                          TPictogrammeApercu::Derniere);

    const int hautCorps = 38;
    // Keeps 62 pixels at the bottom for two rows. With h at 700 the body ends at 638, the panels
    // run from 642 to 662 and the buttons from 668 to 694.
    const int basCorps = h - 62;
    FListeMiniatures = new QListWidget(client);
    FListeMiniatures->setObjectName(QStringLiteral("ListeMiniatures"));
    FListeMiniatures->setGeometry(4, hautCorps, LargeurMiniaturesApercu, basCorps - hautCorps);
    FListeMiniatures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // RemplirMiniatures sizes its cells on the viewport's width. A bar that came and went with the
    // number of pages would change that width after the cells were drawn.
    FListeMiniatures->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FListeMiniatures->viewport()->installEventFilter(this);

    FScrollBox = new QScrollArea(client);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    FScrollBox->setGeometry(LargeurMiniaturesApercu + 8, hautCorps, l - LargeurMiniaturesApercu - 12,
                            basCorps - hautCorps);
    FScrollBox->setAlignment(Qt::AlignCenter);
    FScrollBox->setFocusPolicy(Qt::StrongFocus);
    // Made without a parent: setWidget gives it to the scroll area, which then owns it.
    FImage = new QLabel;
    FImage->setObjectName(QStringLiteral("Image1"));
    FScrollBox->setWidget(FImage);
    // Three objects feed eventFilter for the page: the viewport around the image gets the wheel,
    // the scroll area the keys, and the image the wheel and the drags.
    FScrollBox->viewport()->installEventFilter(this);
    FScrollBox->installEventFilter(this);
    FImage->installEventFilter(this);

    FPanelZoom = PanneauApercu(client, QStringLiteral("PanelZoom"), {4, basCorps + 4, 80, 20});
    FPanelPage = PanneauApercu(client, QStringLiteral("PanelPage"), {88, basCorps + 4, 160, 20});
    // These two texts stay as they are for a report without pages, since Afficher then returns
    // before it updates anything.
    FPanelZoom->setText(QStringLiteral("Zoom %"));
    FPanelPage->setText(QStringLiteral("Page 0 sur 0"));

    const int yBas = h - 32;
    TKXbsSkinButton* fermer =
        BoutonApercu(client, QStringLiteral("BoutonFermer"), QStringLiteral("Fermer"), QString(), {8, yBas, 84, 26});
    fermer->SetCancel(true);
    fermer->OnClick = [this](QObject*) { reject(); };
    FPanelImprimer = new QWidget(client);
    FPanelImprimer->setObjectName(QStringLiteral("PanelImprimer"));
    auto* imprimer = BoutonApercu(FPanelImprimer, QStringLiteral("BoutonImprimer"), modele.TexteBoutonImprimer(),
                                  modele.TexteBoutonImprimer(), {0, 0, 120, 26});
    imprimer->SetDefault(true);
    imprimer->OnClick = [this](QObject*) { BoutonApercuOuImprimerClick(); };
    auto* reglages = BoutonApercu(FPanelImprimer, QStringLiteral("BoutonOutilImpression"), QStringLiteral("..."),
                                  QStringLiteral("Configurer"), {120 + 12, 0, 30, 26});
    reglages->OnClick = [this](QObject*) { BoutonOutilImpressionClick(); };
    const bool outilVisible = FPresentateur.BoutonOutilVisible();
    reglages->setVisible(outilVisible);
    // The panel is the print button and, beside it, the settings button when there is one.
    const int largeurPanneau = 120 + 12 + (outilVisible ? 30 + 12 : 0);
    FPanelImprimer->setGeometry(l - 8 - largeurPanneau, yBas, largeurPanneau, 26);
    // The buttons are greyed here, and both actions test the same permission again when run.
    imprimer->setEnabled(FPresentateur.SortieAutorisee());
    reglages->setEnabled(FPresentateur.SortieAutorisee());

    ajuste->OnClick = [this](QObject*) { ChangerZoom(TypeModeZoom::Ajuste, [this] { ZoomAjuste(); }); };
    cent->OnClick = [this](QObject*) {
        ChangerZoom(TypeModeZoom::Cent, [this] { FPresentateur.Modele().SetZoom(100); });
    };
    largeur->OnClick = [this](QObject*) { ChangerZoom(TypeModeZoom::Largeur, [this] { ZoomLargeur(); }); };
    moins->OnClick = [this](QObject*) {
        ChangerZoom(TypeModeZoom::Libre, [this] { FPresentateur.Modele().ZoomMoins(); });
    };
    plus->OnClick = [this](QObject*) {
        ChangerZoom(TypeModeZoom::Libre, [this] { FPresentateur.Modele().ZoomPlus(); });
    };
    premiere->OnClick = [this](QObject*) { AllerPage(1); };
    precedente->OnClick = [this](QObject*) { AllerPage(FPresentateur.Modele().PageCourante() - 1); };
    suivante->OnClick = [this](QObject*) { AllerPage(FPresentateur.Modele().PageCourante() + 1); };
    derniere->OnClick = [this](QObject*) { AllerPage(FPresentateur.Modele().NombrePages()); };
    connect(FEditZoom, &QLineEdit::returnPressed, this, [this] { ValiderEditZoom(); });
    connect(FEditPage, &QLineEdit::returnPressed, this, [this] { ValiderEditPage(); });
    // The signal also comes from clear and setCurrentRow while the list is being refilled, hence
    // the flag, and with row -1 when the list is emptied. Rows count from 0 and pages from 1. The
    // list is not rebuilt from here, as that would clear it inside its own signal.
    connect(FListeMiniatures, &QListWidget::currentRowChanged, this, [this](int ALigne) {
        if (!FMajMiniatures && ALigne >= 0) {
            FPresentateur.Modele().AllerPage(ALigne + 1);
            Afficher(false);
        }
    });

    // The validation methods and the settings button call these two callbacks without testing them
    // for empty, so they are filled before the window can take any input.
    AfficherSaisieInvalide = [this](const QString& ATitre, const QString& ATexte) {
        QMessageBox::warning(this, ATitre, ATexte);
    };
    OuvrirConfiguration = [this](TConfigurationPagesImp& AConfiguration) {
        TFicheApercuImpConfiguration dialogue(AConfiguration, this);
        dialogue.exec();
    };

    RestaurerPlacement();
    fermer->setFocus();
    // The zoom must be set before the first drawing uses it. It can already be computed, because
    // the scroll area got its size from setGeometry above and does not wait for the window to be
    // shown.
    ZoomAjuste();
    Afficher(true);
}

namespace {

// The two orientations keep separate places, as the window's size depends on the orientation too.
// Saving and restoring must build the same suffix, or a stored place is not found again.
QString SuffixePlacementApercu(const TRapport& ARapport)
{
    return ARapport.Options.Orientation == TPrinterOrientation::poLandscape ? QStringLiteral("poLandscape")
                                                                            : QStringLiteral("poPortrait");
}

} // namespace

void TFicheApercuImp::RestaurerPlacement()
{
    // Noted before the call below, which may resize the window. With a computed size of 900 by 700
    // and a stored place at (50, 40) of 1200 by 800, the window ends at (50, 40) and still 900 by
    // 700.
    const QSize taille = size();
    if (!RestaurerPlacementFenetre(this, 7, {QStringLiteral("Print")}, SuffixePlacementApercu(FPresentateur.Rapport())))
        return;
    // The controls stand where the size computed from the main window puts them: only the place
    // is taken back, or a stored size would cut them off or leave them adrift.
    const QPoint coin = isMaximized() ? normalGeometry().topLeft() : pos();
    // A maximised window would not keep the geometry set next, so that state goes first; the
    // corner was taken from the normal geometry for the same reason.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setGeometry(QRect(coin, taille));
}

// accept and reject both end here, so the place is saved whichever way the window closes, and
// before QDialog hides it.
void TFicheApercuImp::done(int AResultat)
{
    SauverPlacementFenetre(this, {QStringLiteral("Print")}, SuffixePlacementApercu(FPresentateur.Rapport()));
    QDialog::done(AResultat);
}

// Null when no button has that name. MajNavigation uses the result unchecked, so its names must
// match those given in the constructor.
TKXbsSkinButton* TFicheApercuImp::Bouton(const QString& ANom) const
{
    return findChild<TKXbsSkinButton*>(ANom);
}

// The fitted zooms and the drawing both take their resolution from here; with two different
// sources a fitted page would not fit.
double TFicheApercuImp::PixelsParPouce() const
{
    return logicalDpiY() > 0 ? logicalDpiY() : 96;
}

QSize TFicheApercuImp::TailleVue() const
{
    // The scroll bars take room only once shown; the fitted zooms leave it to them.
    const int barre = FScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room is left on both sides whether or not a bar shows. With a frame of 1 and bars of 17, a
    // box of 700 by 600 leaves 681 by 581.
    return FScrollBox->size() - QSize(2 * FScrollBox->frameWidth() + barre, 2 * FScrollBox->frameWidth() + barre);
}

// Changes the model only; the caller redraws. The fit is made for the current page, and AllerPage
// does not make it again for a page of another size.
void TFicheApercuImp::ZoomAjuste()
{
    if (!FPresentateur.AvecPages())
        return;
    TModeleApercu& m = FPresentateur.Modele();
    m.SetZoom(TModeleApercu::ZoomAjuste(TailleVue(), FPresentateur.MargesEcran(PixelsParPouce()),
                                        FPresentateur.TaillePageMm(m.PageCourante()), PixelsParPouce()));
}

void TFicheApercuImp::ZoomLargeur()
{
    if (!FPresentateur.AvecPages())
        return;
    TModeleApercu& m = FPresentateur.Modele();
    m.SetZoom(TModeleApercu::ZoomLargeur(TailleVue(), FPresentateur.MargesEcran(PixelsParPouce()),
                                         FPresentateur.TaillePageMm(m.PageCourante()), PixelsParPouce()));
}

// Common path of the zoom buttons: AAction changes the model, then one redraw follows. The
// thumbnails are left alone because their size does not depend on the zoom.
void TFicheApercuImp::ChangerZoom(TypeModeZoom AMode, const std::function<void()>& AAction)
{
    FModeZoom = AMode;
    AAction();
    Afficher(false);
}

void TFicheApercuImp::AllerPage(int APage)
{
    FPresentateur.Modele().AllerPage(APage);
    // The thumbnails are redone because the number of the current page is painted into its cell in
    // the highlight colours.
    Afficher(true);
}

// Every change ends here. The navigation is updated last because drawing may have fallen back to a
// smaller zoom, and the zoom field and buttons must show the one in force.
void TFicheApercuImp::Afficher(bool AMiniatures)
{
    if (!FPresentateur.AvecPages())
        return;
    try {
        Dessiner();
    } catch (const EExceptionImpression& e) {
        // Not even the smallest zoom could be drawn: the page stays blank and the window usable.
        FImage->clear();
        QMessageBox::warning(this, windowTitle(), e.Message());
    }
    if (AMiniatures)
        RemplirMiniatures();
    MajNavigation();
}

void TFicheApercuImp::Dessiner()
{
    TModeleApercu& m = FPresentateur.Modele();
    const int page = m.PageCourante();
    const QSizeF mm = FPresentateur.TaillePageMm(page);
    const double ppp = PixelsParPouce();
    const QPoint marges = FPresentateur.MargesEcran(ppp);
    // The model calls this once for each zoom it tries. The rectangle and the scale are read again
    // from the model inside, so the argument is not needed. Answering false means that this zoom
    // could not be held in memory.
    m.DessinerAvecRepli([&](int) {
        const QRect rectPage = m.RectPage(mm, marges, ppp);
        const QSize taille = TModeleApercu::TailleImage(rectPage, marges);
        QPixmap fond(taille);
        const QImage image = FPresentateur.ImagePage(page, FPresentateur.EchelleEcran(ppp));
        if (fond.isNull() || image.isNull())
            return false;
        fond.fill(palette().color(QPalette::Window));
        QPainter painter(&fond);
        // The paper is white to its edge; the printer's border is where the page cannot reach.
        painter.fillRect(rectPage.adjusted(-marges.x(), -marges.y(), marges.x(), marges.y()), Qt::white);
        // Drawing into a rectangle stretches the image to it, which absorbs a pixel of difference
        // between the two roundings.
        painter.drawImage(rectPage, image);
        if (FPresentateur.Rapport().Options.DebugTrace) {
            painter.setPen(Qt::black);
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size; the -1
            // keeps the far lines inside.
            painter.drawRect(rectPage.adjusted(0, 0, -1, -1));
            painter.setPen(QColor(0xC0, 0xC0, 0xC0));
            painter.drawRect(fond.rect().adjusted(0, 0, -1, -1));
        }
        // The painter has to let go of the pixmap before the label takes it.
        painter.end();
        FImage->setPixmap(fond);
        // The scroll area does not resize its widget by itself here. Without this call the label
        // would keep its former size, and the bars their former range.
        FImage->resize(taille);
        return true;
    });
    // A maximum above 0 means that part of the page is out of view, so the cursor shows that it
    // can be dragged.
    const bool barres =
        FScrollBox->horizontalScrollBar()->maximum() > 0 || FScrollBox->verticalScrollBar()->maximum() > 0;
    FImage->setCursor(barres ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

void TFicheApercuImp::RemplirMiniatures()
{
    // Silences the list's row signal until the end: otherwise emptying and refilling it would be
    // taken for the user choosing pages.
    FMajMiniatures = true;
    const TModeleApercu& m = FPresentateur.Modele();
    FListeMiniatures->clear();
    const int cote = FListeMiniatures->viewport()->width();
    FListeMiniatures->setIconSize({cote, cote});
    const QFontMetrics mesures(FListeMiniatures->font());
    for (int page = 1; page <= m.NombrePages(); ++page) {
        QPixmap cellule(cote, cote);
        cellule.fill(FListeMiniatures->palette().color(QPalette::Base));
        QPainter painter(&cellule);
        const QSizeF mm = FPresentateur.TaillePageMm(page);
        const QRect rect =
            TModeleApercu::RectMiniature(cellule.rect(), mesures.height(), mm, FPresentateur.MargesNonImprimablesMm());
        // Also protects the division below: a page without a known size gets a cell with its
        // number and nothing else.
        if (!rect.isEmpty() && mm.width() > 0) {
            painter.fillRect(rect, Qt::white);
            // The divisor is the page's width in device pixels: 297 mm at 150 dpi is 1754, so a
            // thumbnail 100 pixels wide is drawn at about 0.057.
            const double echelle = rect.width() / (mm.width() / 25.4 * FPresentateur.Rapport().Cible().Resolution);
            painter.drawImage(rect, FPresentateur.ImagePage(page, echelle));
        }
        const QString numero = QString::number(page);
        // Painted after the page, so the number stays readable where the two overlap; 4 pixels of
        // width leave a small margin around the digits.
        const QRect rectNumero(2, 2, mesures.horizontalAdvance(numero) + 4, mesures.height());
        painter.fillRect(rectNumero, page == m.PageCourante() ? palette().color(QPalette::Highlight)
                                                              : palette().color(QPalette::Window));
        painter.setPen(page == m.PageCourante() ? palette().color(QPalette::HighlightedText)
                                                : palette().color(QPalette::WindowText));
        painter.drawText(rectNumero, Qt::AlignCenter, numero);
        painter.end();
        auto* item = new QListWidgetItem(QIcon(cellule), QString(), FListeMiniatures);
        item->setSizeHint({cote, cote});
    }
    FListeMiniatures->setCurrentRow(m.PageCourante() - 1);
    FMajMiniatures = false;
}

// The fields are rewritten from the model, so a number typed in another form gives way to the
// value kept. setText does not emit returnPressed, so the validations do not run again.
void TFicheApercuImp::MajNavigation()
{
    const TModeleApercu& m = FPresentateur.Modele();
    Bouton(QStringLiteral("BoutonPageSuiv"))->setEnabled(m.SuivanteActive());
    Bouton(QStringLiteral("BoutonDernierePage"))->setEnabled(m.SuivanteActive());
    Bouton(QStringLiteral("BoutonPagePrec"))->setEnabled(m.PrecedenteActive());
    Bouton(QStringLiteral("BoutonPremierePage"))->setEnabled(m.PrecedenteActive());
    Bouton(QStringLiteral("BoutonZoomPlus"))->setEnabled(m.ZoomPlusActif());
    Bouton(QStringLiteral("BoutonZoomMoins"))->setEnabled(m.ZoomMoinsActif());
    FEditZoom->setText(m.TexteZoom());
    FEditPage->setText(m.TextePage());
    FPanelZoom->setText(m.TextePanneauZoom());
    FPanelPage->setText(m.TextePanneauPage());
}

bool TFicheApercuImp::ValiderEditZoom()
{
    if (!FPresentateur.Modele().SaisirZoom(FEditZoom->text())) {
        AfficherSaisieInvalide(TModeleApercu::TitreSaisieInvalide(),
                               TModeleApercu::MessageSaisieInvalide(FEditZoom->text()));
        // The refused text stays in the field to be corrected, unlike the page field, which goes
        // back to the current page.
        FEditZoom->setFocus();
        return false;
    }
    FModeZoom = TypeModeZoom::Libre;
    Afficher(false);
    return true;
}

bool TFicheApercuImp::ValiderEditPage()
{
    if (!FPresentateur.Modele().SaisirPage(FEditPage->text())) {
        AfficherSaisieInvalide(TModeleApercu::TitreSaisieInvalide(),
                               TModeleApercu::MessageSaisieInvalide(FEditPage->text()));
        FEditPage->setText(FPresentateur.Modele().TextePage());
        FEditPage->setFocus();
        return false;
    }
    // The page may have changed, so the thumbnails are redone with it; a new zoom does without.
    Afficher(true);
    return true;
}

void TFicheApercuImp::BoutonApercuOuImprimerClick()
{
    // Override cursors are stacked: each one set needs exactly one restore, on every way out of
    // this method.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TPresentateurApercuImp::TypeIssueImpression issue;
    try {
        // The wait cursor is lifted while a notice is open, then put back because the print is
        // still running.
        issue = FPresentateur.Imprimer([this](const QString& ATexte) {
            QApplication::restoreOverrideCursor();
            QMessageBox::information(this, QString(), ATexte);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        });
    } catch (...) {
        // Here the print handler declined the failure. The window closes with cancel first, then
        // the same exception goes on to whoever opened it.
        QApplication::restoreOverrideCursor();
        reject();
        throw;
    }
    QApplication::restoreOverrideCursor();
    switch (issue) {
    case TPresentateurApercuImp::TypeIssueImpression::Envoye: accept(); break;
    case TPresentateurApercuImp::TypeIssueImpression::Annule: reject(); break;
    // The pages may have been generated again during the print, so the thumbnails are refilled
    // along with the page.
    case TPresentateurApercuImp::TypeIssueImpression::Reste: Afficher(true); break;
    }
}

void TFicheApercuImp::BoutonOutilImpressionClick()
{
    if (FPresentateur.Cible() != TypeCibleRapport::impCibleImprimante || !FPresentateur.SortieAutorisee())
        return;
    auto* imprimante = dynamic_cast<TCibleRapportImprimante*>(&FPresentateur.Rapport().Cible());
    // The system dialog works directly on the target's QPrinter, which is configured just before
    // it opens. Once accepted, the collation is copied back into the target's options.
    if (FPresentateur.DialogueImprimante && imprimante != nullptr) {
        imprimante->ConfigurerCible();
        QPrintDialog dialogue(&imprimante->Imprimante(), this);
        if (dialogue.exec() == QDialog::Accepted)
            imprimante->OptionsImprimante().CopiesTriees = imprimante->Imprimante().collateCopies();
        return;
    }
    // A local object carries the exchange: filled from the model and the printer, changed by the
    // dialog, then applied. Nothing reaches the printer before the last step, and no print starts
    // from here.
    TConfigurationPagesImp configuration;
    FPresentateur.OuvrirConfiguration(configuration);
    OuvrirConfiguration(configuration);
    FPresentateur.AppliquerConfiguration(configuration);
}

bool TFicheApercuImp::eventFilter(QObject* AObjet, QEvent* AEvenement)
{
    TModeleApercu& m = FPresentateur.Modele();
    const bool surMiniatures = AObjet == FListeMiniatures->viewport();
    const bool surPage = AObjet == FScrollBox->viewport() || AObjet == FImage || AObjet == FScrollBox;
    if (AEvenement->type() == QEvent::Wheel && (surMiniatures || surPage)) {
        // The model decides whether a turn of the wheel means a page or a zoom, according to where
        // it happened. Comparing before and after tells which redraw is due, and none is done when
        // neither moved.
        const int page = m.PageCourante();
        const int zoom = m.Zoom();
        m.Molette(surMiniatures, static_cast<QWheelEvent*>(AEvenement)->angleDelta().y() > 0);
        if (page != m.PageCourante())
            Afficher(true);
        else if (zoom != m.Zoom()) {
            FModeZoom = TypeModeZoom::Libre;
            Afficher(false);
        }
        // Consumed even when nothing changed, or the list or the scroll area would scroll as well.
        return true;
    }
    if (AObjet == FImage) {
        auto souris = [AEvenement] { return static_cast<QMouseEvent*>(AEvenement); };
        switch (AEvenement->type()) {
        case QEvent::MouseButtonPress:
            FGlissement = true;
            // Screen coordinates, because the image itself moves under the mouse while it scrolls:
            // positions counted from the image would shift with it.
            FPointGlissement = souris()->globalPosition().toPoint();
            return true;
        case QEvent::MouseMove:
            if (FGlissement) {
                const QPoint point = souris()->globalPosition().toPoint();
                // The movement since the last event, not since the press. Ten pixels to the right
                // lower the horizontal bar by 10, so the page follows the hand.
                const QPoint delta = point - FPointGlissement;
                FPointGlissement = point;
                // setValue keeps each position within its bar's range.
                FScrollBox->horizontalScrollBar()->setValue(FScrollBox->horizontalScrollBar()->value() - delta.x());
                FScrollBox->verticalScrollBar()->setValue(FScrollBox->verticalScrollBar()->value() - delta.y());
                return true;
            }
            break;
        case QEvent::MouseButtonRelease: FGlissement = false; return true;
        default: break;
        }
    }
    // The scroll area holds the focus and would use the arrows to scroll, so the window sees its
    // keys first. A key the window does not accept goes on to the scroll area.
    if (AObjet == FScrollBox && AEvenement->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(AEvenement));
        return AEvenement->isAccepted();
    }
    return QDialog::eventFilter(AObjet, AEvenement);
}

// Reached through eventFilter for the scroll area, and directly for keys that a focused control
// lets through. The vertical arrows turn pages like the others, so they do not scroll a tall page.
void TFicheApercuImp::keyPressEvent(QKeyEvent* AEvenement)
{
    switch (AEvenement->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
        AllerPage(FPresentateur.Modele().PageCourante() - 1);
        AEvenement->accept();
        return;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
        AllerPage(FPresentateur.Modele().PageCourante() + 1);
        AEvenement->accept();
        return;
    default: QDialog::keyPressEvent(AEvenement);
    }
}

} // namespace orv
