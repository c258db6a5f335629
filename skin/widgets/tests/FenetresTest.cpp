// The windows' furniture: title bands, hint windows, the rounded form and the bullet title, their
// behaviour on widgets and their look.

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXHint.h"
#include "skin/widgets/KXPanelTitre.h"
#include "skin/widgets/KXPuceTitre.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QVBoxLayout>

using namespace orv;

namespace {

class Fenetres : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

void CliquerF(QWidget& AWidget, QPoint APoint)
{
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(APoint), AWidget.mapToGlobal(QPointF(APoint)), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&AWidget, &e);
    }
}

void EchapF(QWidget& AWidget)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&AWidget, &e);
}

bool ProcheF(QColor A, QColor B, int ATolerance = 8)
{
    return std::abs(A.red() - B.red()) <= ATolerance && std::abs(A.green() - B.green()) <= ATolerance &&
           std::abs(A.blue() - B.blue()) <= ATolerance;
}

TEST_F(Fenetres, BandeDisposeSesBoutonsEtSonLibelle)
{
    TKXPanelTitre bande;
    bande.resize(300, 22);
    bande.SetBouton(TBoutonTitre::Fermer, true);
    bande.SetBouton(TBoutonTitre::Aide, true);
    bande.SetCaption(QStringLiteral("Titre"));
    EXPECT_EQ(bande.BoutonTitre(TBoutonTitre::Fermer)->geometry().left(), 274);
    EXPECT_EQ(bande.BoutonTitre(TBoutonTitre::Aide)->geometry().left(), 248);
    EXPECT_EQ(bande.Libelle().geometry().left(), 8);
    EXPECT_LE(bande.Libelle().width(), 240);

    QImage image(18, 18, QImage::Format_ARGB32);
    image.fill(Qt::red);
    bande.SetImage(image);
    EXPECT_EQ(bande.Libelle().geometry().left(), 34);

    // Maximise then restore: the restore button takes the maximise button's place.
    bande.SetBouton(TBoutonTitre::Maximiser, true);
    EXPECT_TRUE(bande.Bouton(TBoutonTitre::Maximiser));
    const int place = bande.BoutonTitre(TBoutonTitre::Maximiser)->geometry().left();
    bande.AfficherMaximiser(false);
    EXPECT_TRUE(bande.BoutonTitre(TBoutonTitre::Maximiser)->isHidden());
    EXPECT_EQ(bande.BoutonTitre(TBoutonTitre::Restaurer)->geometry().left(), place);

    // Custom buttons: one added at 0 after others is the one removed by its name.
    bande.AjouterBoutonPerso(-1, QStringLiteral("a"));
    bande.AjouterBoutonPerso(-1, QStringLiteral("b"));
    TKXFlatBoutonImage* c = bande.AjouterBoutonPerso(0, QStringLiteral("c"));
    EXPECT_EQ(bande.GetBoutonPerso(QStringLiteral("c")), c);
    bande.SupprimerBoutonPerso(QStringLiteral("c"));
    EXPECT_EQ(bande.GetBoutonPerso(QStringLiteral("c")), nullptr);
    EXPECT_NE(bande.GetBoutonPerso(QStringLiteral("a")), nullptr);

    // A help hint only when one is given.
    EXPECT_TRUE(bande.BoutonTitre(TBoutonTitre::Aide)->toolTip().isEmpty());
    bande.SetHintBoutonAide(QStringLiteral("Aide"));
    EXPECT_EQ(bande.BoutonTitre(TBoutonTitre::Aide)->toolTip(), QStringLiteral("Aide"));
    bande.SetBouton(TBoutonTitre::Fermer, false);
    EXPECT_EQ(bande.BoutonTitre(TBoutonTitre::Fermer), nullptr);
}

TEST_F(Fenetres, BandeGranditAvecSonLibelle)
{
    TKXPanelTitre bande;
    bande.resize(150, 22);
    bande.SetBouton(TBoutonTitre::Fermer, true);
    std::vector<std::pair<int, int>> changements;
    bande.SurHauteurChange = [&](QWidget*, int a, int n) { changements.emplace_back(a, n); };
    bande.SetCaption(QStringLiteral("Un titre bien trop long pour tenir sur une seule ligne de la bande"));
    ASSERT_FALSE(changements.empty());
    EXPECT_EQ(changements.back().first, 22);
    EXPECT_EQ(bande.height(), 8 + bande.Libelle().height());
    EXPECT_GT(bande.height(), 22);

    // Hover: onto a button is reported, the balloon shows for a button with a hint.
    bande.BoutonTitre(TBoutonTitre::Fermer)->setToolTip(QStringLiteral("Fermer"));
    bande.show();
    const QPoint centre = bande.BoutonTitre(TBoutonTitre::Fermer)->geometry().center();
    EXPECT_TRUE(bande.SuivreSurvol(centre.x(), centre.y()));
    EXPECT_FALSE(bande.SuivreSurvol(centre.x(), centre.y()));
    bande.AfficherBulle();
    ASSERT_NE(bande.Bulle(), nullptr);
    EXPECT_EQ(bande.Bulle()->Hint(), QStringLiteral("Fermer"));
    EXPECT_TRUE(bande.SuivreSurvol(1, 1)); // off the button
}

TEST_F(Fenetres, BandesSkinneesSelonLeurType)
{
    TKXbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursOlive());
    const TJeuxCouleurs& j = skin.SkinJeuxCouleurs();

    QWidget fond;
    auto* l = new QVBoxLayout(&fond);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto ajouter = [&](TKXCustomPanelTitre* b, const QString& c) {
        b->SetCaption(c);
        b->SetBouton(TBoutonTitre::Fermer, true);
        b->SetBouton(TBoutonTitre::Aide, true);
        l->addWidget(b);
    };
    auto* principal = new TKXSkinPanelTitre;
    auto* secondaire = new TKXSkinPanelTitre;
    secondaire->SetTypeTitre(EnumTypeTitre::TT_Secondaire);
    auto* actif = new TKXSkinPanelTitreDlg;
    auto* inactif = new TKXSkinPanelTitreDlg;
    inactif->SetActive(false);
    ajouter(principal, QStringLiteral("Principal"));
    ajouter(secondaire, QStringLiteral("Secondaire"));
    ajouter(actif, QStringLiteral("Dialogue actif"));
    ajouter(inactif, QStringLiteral("Dialogue inactif"));
    fond.resize(260, 4 * 22 + 6);
    for (TKXSkinCustomPanelTitre* b :
         std::initializer_list<TKXSkinCustomPanelTitre*>{principal, secondaire, actif, inactif})
        b->SetKXSkinData(&skin);
    const QImage image = Capturer(fond);

    // Principal: a gradient from the dark colour to the middle one; secondary plain middle colour;
    // the dialog band plain dark when active, middle when not.
    EXPECT_TRUE(ProcheF(Pixel(image, 1, principal->y() + 1), VersQColor(j.CouleurFoncee), 12));
    EXPECT_TRUE(ProcheF(Pixel(image, 150, secondaire->y() + 20), VersQColor(j.CouleurMoyen1)));
    EXPECT_TRUE(ProcheF(Pixel(image, 150, actif->y() + 20), VersQColor(j.CouleurFoncee)));
    EXPECT_TRUE(ProcheF(Pixel(image, 150, inactif->y() + 20), VersQColor(j.CouleurMoyen1)));
    // The light colour does not read on the Olive band: the inactive title is written in black.
    EXPECT_EQ(inactif->CouleurPolice(), TColor(0));
    EXPECT_EQ(principal->CouleurPolice(), skin.GetPolice(3).Couleur);
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("bandes-titre"), {24, 40}));
}

TEST_F(Fenetres, GestionnaireChoisitLaFenetreDuHint)
{
    THintManager manager;
    QWidget controle;
    QWidget autre;
    EXPECT_EQ(manager.ClassePour(&controle), TClasseHint::TKXHintBulle);
    manager.AjouterAssociationClasseHint("QWidget", TClasseHint::TKXHintArrondiBlanc);
    manager.AjouterAssociationObjetHint(&controle, TClasseHint::TKXHintArrondi);
    EXPECT_EQ(manager.ClassePour(&controle), TClasseHint::TKXHintArrondi);
    EXPECT_EQ(manager.ClassePour(&autre), TClasseHint::TKXHintArrondiBlanc);
    // A control naming another class follows that class's rule, not its own; its own
    // association still comes first.
    QWidget grille;
    grille.setProperty(ProprieteClasseHint, QStringLiteral("TZubStringList"));
    manager.AjouterAssociationClasseHint("TZubStringList", TClasseHint::TKXHintArrondi);
    EXPECT_EQ(manager.ClassePour(&grille), TClasseHint::TKXHintArrondi);
    grille.setProperty(ProprieteClasseHint, QStringLiteral("TAucuneRegle"));
    EXPECT_EQ(manager.ClassePour(&grille), TClasseHint::TKXHintBulle) << "a named class without rule: the default";
    manager.AjouterAssociationObjetHint(&grille, TClasseHint::THintWindow);
    EXPECT_EQ(manager.ClassePour(&grille), TClasseHint::THintWindow);

    // A tooltip event shows our window; a key leaves it while keys are not heard, a click hides it.
    controle.setToolTip(QStringLiteral("Un conseil"));
    controle.show();
    manager.HintPropriete().SensibleClavier = false;
    QHelpEvent aide(QEvent::ToolTip, QPoint(2, 2), controle.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&controle, &aide);
    ASSERT_NE(manager.HintAffiche(), nullptr);
    EXPECT_NE(dynamic_cast<TKXHintArrondi*>(manager.HintAffiche()), nullptr);
    QKeyEvent touche(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&controle, &touche);
    EXPECT_NE(manager.HintAffiche(), nullptr);
    CliquerF(controle, {2, 2});
    EXPECT_EQ(manager.HintAffiche(), nullptr);
}

TEST_F(Fenetres, BulleDansSesQuatrePositions)
{
    const TRectE ecran{0, 0, 1920, 1080};
    struct Cas
    {
        TRectE Controle;
        QPoint Curseur;
        int Position;
    };
    const Cas cas[] = {{{500, 500, 600, 520}, {510, 525}, 0},
                       {{1850, 500, 1910, 520}, {1860, 525}, 1},
                       {{500, 1060, 600, 1075}, {510, 1070}, 2},
                       {{1900, 1060, 1915, 1075}, {1905, 1065}, 3}};
    std::vector<QImage> images;
    for (const Cas& c : cas) {
        TKXHintBulle bulle;
        bulle.ActiverDans(QStringLiteral("Un conseil qui passe sur deux lignes au moins"), c.Curseur, c.Controle,
                          ecran);
        EXPECT_EQ(bulle.Position(), c.Position);
        EXPECT_LE(bulle.width(), LargeurMaxBulle + 2 * 8 + 10);
        const QImage image = Capturer(bulle);
        const int W = image.width();
        const int H = image.height();
        // The tail's corner is inside the outline (black edge or the hint colour); the corner
        // across from it is outside.
        const QColor jaune(0xFF, 0xFF, 0xE1);
        auto dedans = [&](QPoint p) {
            const QColor c = Pixel(image, p.x(), p.y());
            return ProcheF(c, Qt::black, 60) || ProcheF(c, jaune);
        };
        const QPoint pointe[] = {{2, 2}, {W - 3, 2}, {2, H - 3}, {W - 3, H - 3}};
        const QPoint oppose[] = {{W - 2, 1}, {1, 1}, {W - 2, H - 2}, {1, H - 2}};
        EXPECT_TRUE(dedans(pointe[c.Position])) << c.Position;
        EXPECT_FALSE(dedans(oppose[c.Position])) << c.Position;
        EXPECT_TRUE(ProcheF(Pixel(image, W / 2, c.Position < 2 ? 13 : H - 13), jaune)) << c.Position;
        images.push_back(image);
    }
    int largeur = 0;
    int hauteur = 0;
    for (const QImage& i : images) {
        largeur += i.width() + 4;
        hauteur = std::max(hauteur, i.height());
    }
    QImage planche(largeur, hauteur, QImage::Format_ARGB32);
    planche.fill(Qt::white);
    QPainter p(&planche);
    int x = 0;
    for (const QImage& i : images) {
        p.drawImage(x, 0, i);
        x += i.width() + 4;
    }
    p.end();
    EXPECT_TRUE(ComparerReference(planche, QStringLiteral("skin/widgets"), QStringLiteral("bulles"), {24, 40}));
}

TEST_F(Fenetres, FormeParDefautEtSesZones)
{
    TKXCustomFormArrondie forme;
    EXPECT_EQ(forme.size(), QSize(424, 211));
    EXPECT_EQ(forme.Color(), TColor(0xF5F5F5));
    EXPECT_EQ(forme.RayonCourbure(), 8);
    EXPECT_EQ(forme.LargeurBordure(), 2);
    EXPECT_EQ(forme.BorderWidth(), 4);
    EXPECT_TRUE(forme.BarreDeTitre()->Bouton(TBoutonTitre::Fermer));
    EXPECT_FALSE(forme.BarreDeTitre()->Bouton(TBoutonTitre::Aide));
    EXPECT_EQ(forme.BarreDeTitre()->geometry(), QRect(4, 4, 416, forme.BarreDeTitre()->height()));

    forme.SetBorderWidth(1);
    EXPECT_EQ(forme.BorderWidth(), 4);
    forme.SetRayonCourbure(20);
    forme.SetBorderWidth(1);
    EXPECT_EQ(forme.BorderWidth(), 8);
    forme.SetRayonCourbure(8);
    forme.SetBorderWidth(4);

    // The band drags, its button is a button; edges answer only when resizeable.
    const QPoint surBouton = forme.BarreDeTitre()->mapTo(
        &forme, forme.BarreDeTitre()->BoutonTitre(TBoutonTitre::Fermer)->geometry().center());
    EXPECT_EQ(forme.ZoneEn(surBouton), TZoneForme::BoutonTitre);
    EXPECT_EQ(forme.ZoneEn({100, 10}), TZoneForme::Titre);
    EXPECT_EQ(forme.ZoneEn({423, 100}), TZoneForme::Aucune);
    forme.SetResizeable(true);
    // x = W - 5 in client coordinates is the window's pixel W - 5 + BW.
    EXPECT_EQ(forme.ZoneEn({424 - 5 + 4, 100}), TZoneForme::Droite);

    // Without the band the client keeps its height and the window shrinks by the band.
    const int client = forme.Client()->height();
    const int hauteur = forme.height();
    forme.SetAvecTitre(false);
    EXPECT_EQ(forme.Client()->height(), client);
    EXPECT_EQ(forme.height(), hauteur - forme.BarreDeTitre()->height() - 4);
    EXPECT_TRUE(forme.BarreDeTitre()->isHidden());
    forme.SetAvecTitre(true);

    // Monitor fit: 1000 x 500 on 800 x 600 is scaled to 80 %; a zero-size form is left alone.
    forme.resize(1000, 500);
    EXPECT_EQ(forme.AjusterAuMoniteur({800, 600}), 80);
    EXPECT_EQ(forme.size(), QSize(800, 400));
    EXPECT_EQ(forme.AjusterAuMoniteur({800, 600}), std::nullopt);
}

// A form fitted to an area lower than itself scrolls down; the vertical bar takes its width from
// the view, and no horizontal bar follows where the area, or the client's right margin beside its
// controls, has room for it. A client whose controls reach its edge, in an area without room,
// keeps its horizontal bar rather than lose a control.
TEST_F(Fenetres, UnClientQuiDefileEnHauteurSeulementNAPasDeBarreHorizontale)
{
    const int barre = QScrollBar(Qt::Vertical).sizeHint().width();
    ASSERT_GT(barre, 2);
    struct TCas
    {
        const char* Nom;
        QSize Client;
        int DroiteControles;
        int PlaceEnLargeur; // the area's width beyond the form's
        bool BarreHorizontale;
    } cas[] = {
        {"narrow form on a wide screen", {470, 700}, 470, 300, false},
        {"wide form, room in the margin", {780, 700}, 780 - barre / 2, barre - barre / 2, false},
        {"no room in the area nor in the margin", {780, 700}, 780, 0, true},
        {"too little room in the margin", {780, 700}, 780 - barre / 2 + 1, barre - barre / 2, true},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TKXCustomFormArrondie forme;
        const QSize avant = forme.size();
        forme.resize(c.Client + (forme.size() - forme.Client()->size()));
        // Hidden, the form hears of its size only when shown: it lays itself out now.
        QResizeEvent redimension(forme.size(), avant);
        QCoreApplication::sendEvent(&forme, &redimension);
        ASSERT_EQ(forme.Client()->size(), c.Client);
        auto* bouton = new QWidget(forme.Client());
        bouton->setGeometry(c.DroiteControles - 80, 100, 80, 24);
        const int largeur = forme.width();
        ASSERT_TRUE(forme.AjusterAuMoniteur({largeur + c.PlaceEnLargeur, 600}).has_value());
        forme.show();
        QCoreApplication::processEvents();
        auto* defilement = forme.findChild<QScrollArea*>(QStringLiteral("DefilementClient"));
        ASSERT_NE(defilement, nullptr);
        EXPECT_TRUE(defilement->verticalScrollBar()->isVisible());
        EXPECT_EQ(defilement->horizontalScrollBar()->isVisible(), c.BarreHorizontale);
        EXPECT_LE(forme.width(), largeur + c.PlaceEnLargeur);
        // Every control still whole in the client.
        EXPECT_TRUE(forme.Client()->rect().contains(bouton->geometry()));
        forme.hide();
    }
}

TEST_F(Fenetres, EchapFermeParLaDemandeDeFermeture)
{
    TKXCustomFormArrondie forme;
    auto* l = new QVBoxLayout(forme.Client());
    auto* enfant = new QWidget;
    enfant->setFocusPolicy(Qt::StrongFocus);
    l->addWidget(enfant);
    int demandes = 0;
    bool accepter = false;
    forme.OnCloseQuery = [&] {
        ++demandes;
        return accepter;
    };
    forme.show();
    EchapF(*enfant);
    EXPECT_EQ(demandes, 1);
    EXPECT_TRUE(forme.isVisible());
    accepter = true;
    EchapF(*enfant);
    EXPECT_EQ(demandes, 2);
    EXPECT_FALSE(forme.isVisible());

    // The close button goes through the same question.
    int fermer = 0;
    forme.OnBoutonFermerTitreClick = [&] { ++fermer; };
    forme.show();
    TKXFlatBoutonImage* croix = forme.BarreDeTitre()->BoutonTitre(TBoutonTitre::Fermer);
    CliquerF(*croix, {9, 9});
    EXPECT_EQ(fermer, 1);
    EXPECT_EQ(demandes, 3);
    EXPECT_FALSE(forme.isVisible());
}

TEST_F(Fenetres, FormeSkinneeParDefaut)
{
    TKXbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursOlive());
    const TJeuxCouleurs& j = skin.SkinJeuxCouleurs();
    TKXSkinFormArrondie forme;
    forme.SetCaption(QStringLiteral("Forme arrondie"));
    forme.SetKXSkinData(&skin);
    forme.BarreDeTitreSkin()->SetKXSkinData(&skin);
    EXPECT_EQ(forme.Color(), j.CouleurLight);
    EXPECT_EQ(forme.CouleurBordure(), j.CouleurFoncee);
    const QImage actif = Capturer(forme);
    EXPECT_TRUE(ProcheF(Pixel(actif, 200, 120), VersQColor(j.CouleurLight)));
    EXPECT_TRUE(ProcheF(Pixel(actif, 200, 0), VersQColor(j.CouleurFoncee), 40));
    EXPECT_TRUE(ProcheF(Pixel(actif, 200, 8), VersQColor(j.CouleurFoncee)));
    forme.SetActif(false);
    const QImage inactif = Capturer(forme);
    EXPECT_TRUE(ProcheF(Pixel(inactif, 200, 8), VersQColor(j.CouleurMoyen1)));
    EXPECT_TRUE(ComparerReference(actif, QStringLiteral("skin/widgets"), QStringLiteral("forme-arrondie"), {24, 40}));
}

TEST_F(Fenetres, TitreAPuce)
{
    TKXbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursOlive());
    const TJeuxCouleurs& j = skin.SkinJeuxCouleurs();
    TKXSkinPuceTitre puce;
    puce.SetCaption(QStringLiteral("Section"));
    puce.resize(200, 10);
    puce.SetLargeurTrait(2);
    puce.SetKXSkinData(&skin);
    Capturer(puce); // the first paint sets the height
    const QImage image = Capturer(puce);
    const int H = puce.height();
    EXPECT_EQ(H, std::max(8, puce.fontMetrics().height()) + 3);
    // The grey disc, the two-pixel underline ending 3 pixels above the bottom, reaching the edge.
    const int c = H - puce.fontMetrics().height() / 2;
    EXPECT_TRUE(ProcheF(Pixel(image, 4, c), QColor(0xB3, 0xB3, 0xB3), 20));
    EXPECT_TRUE(ProcheF(Pixel(image, 199, H - 4), VersQColor(j.CouleurMoyen1)));
    EXPECT_TRUE(ProcheF(Pixel(image, 199, H - 5), VersQColor(j.CouleurMoyen1)));
    EXPECT_TRUE(ProcheF(Pixel(image, 199, H - 3), VersQColor(j.CouleurLight)));
    EXPECT_TRUE(ProcheF(Pixel(image, 199, H - 6), VersQColor(j.CouleurLight)));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("titre-puce"), {24, 40}));
}

// On a real X server (Xvfb with a black root window, the test "skin_fenetres_ecran") the rounded
// form and the balloon take their outline: the screen shows the root window outside the rounded
// corners and the tail. Offscreen ignores window masks, so elsewhere these are skipped.
void DemarrerSurXvfb()
{
    if (QCoreApplication::instance() == nullptr) {
        FixerEnvironnementRendu();
        qputenv("QT_QPA_PLATFORM", "xcb");
        ApplicationGuiEssai();
        ApresDemarrageRendu();
    }
}

// The screen under the window once the server shows it painted (its probe pixel in AAttendue).
QImage SaisirEcran(QWidget& AFenetre, QPoint ASonde, QColor AAttendue)
{
    QImage ecran;
    for (int essai = 0; essai < 150; ++essai) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
        if (!AFenetre.isVisible())
            continue;
        const QRect g = AFenetre.geometry();
        ecran = QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
        if (!ecran.isNull() && QColor(ecran.pixel(ASonde)) == AAttendue)
            break;
    }
    return ecran;
}

TEST(FenetresEcranReel, FormeArrondieEtBulle)
{
    if (qEnvironmentVariable("ORV_ESSAI_XVFB") != QLatin1String("1")) {
        GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -L ecran)";
    }
    DemarrerSurXvfb();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    TKXCustomFormArrondie forme;
    forme.SetColor(TColor(0x00CC00));
    forme.SetBordure(false);
    forme.SetRayonCourbure(12);
    forme.move(40, 40);
    forme.show();
    const QColor vert = VersQColor(TColor(0x00CC00));
    QImage ecran = SaisirEcran(forme, QPoint(200, 150), vert);
    ASSERT_FALSE(ecran.isNull());
    const int w = ecran.width(), h = ecran.height();
    EXPECT_EQ(QColor(ecran.pixel(200, 150)), vert);
    EXPECT_EQ(QColor(ecran.pixel(w / 2, h - 2)), vert);
    for (const QPoint coin : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
        EXPECT_EQ(QColor(ecran.pixel(coin)), QColor(Qt::black)) << coin.x() << "," << coin.y();
    }
    forme.hide();

    // A balloon below a control on its right: its tail at the top-left, the other corners rounded.
    TKXHintBulle bulle;
    bulle.ActiverDans(QStringLiteral("Un conseil"), QPoint(100, 100), {90, 80, 200, 95}, {0, 0, 640, 480});
    ASSERT_EQ(bulle.Position(), 0);
    const QColor jaune(0xFF, 0xFF, 0xE1);
    ecran = SaisirEcran(bulle, QPoint(bulle.width() / 2, bulle.height() / 2), jaune);
    ASSERT_FALSE(ecran.isNull());
    const int bw = ecran.width(), bh = ecran.height();
    EXPECT_EQ(QColor(ecran.pixel(bw / 2, bh / 2)), jaune);
    EXPECT_EQ(QColor(ecran.pixel(0, 0)), QColor(Qt::black));      // the tail's tip is its black outline
    EXPECT_EQ(QColor(ecran.pixel(bw - 1, 1)), QColor(Qt::black)); // outside: the root window
    EXPECT_EQ(QColor(ecran.pixel(bw - 1, bh - 1)), QColor(Qt::black));
    EXPECT_EQ(QColor(ecran.pixel(5, bh - 1)), QColor(Qt::black));
    // Between the tail and the body, on the left, the root shows.
    EXPECT_EQ(QColor(ecran.pixel(1, bh / 2 + 5)), QColor(Qt::black));
    bulle.hide();
}

} // namespace
