// The skinned button and the flat image button: their rules driven by synthetic events, and
// their look in each state.

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/UtilitairesCouleur.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <map>
#include <memory>

using namespace orv;

namespace {

class Boutons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

void Souris(QWidget& AWidget, QEvent::Type AType, QPoint APoint)
{
    QMouseEvent e(AType, QPointF(APoint), AWidget.mapToGlobal(QPointF(APoint)), Qt::LeftButton,
                  AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&AWidget, &e);
}

void Cliquer(QWidget& AWidget, QPoint APoint = QPoint(5, 5))
{
    Souris(AWidget, QEvent::MouseButtonPress, APoint);
    Souris(AWidget, QEvent::MouseButtonRelease, APoint);
}

void Entrer(QWidget& AWidget)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), AWidget.mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(&AWidget, &e);
}

void Touche(QWidget& AWidget, QEvent::Type AType, int AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier)
{
    QKeyEvent e(AType, AKey, AMods, AKey == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QCoreApplication::sendEvent(&AWidget, &e);
}

void DonnerFocus(QWidget& AWidget)
{
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&AWidget, &e);
}

TEST_F(Boutons, LargeurSelonLaLegendeEtGroupeAligne)
{
    QWidget parent;
    parent.resize(400, 40);
    auto* b = new TKXbsSkinButton(&parent);
    b->setGeometry(200, 5, 75, 26);
    b->SetCaption(QStringLiteral("OK"));
    EXPECT_EQ(b->width(), 75);
    // A long caption widens it to the left: its right edge stays at 275.
    b->SetCaption(QStringLiteral("Enregistrer les modifications de la fiche"));
    EXPECT_GT(b->width(), 75);
    EXPECT_EQ(b->x() + b->width(), 275);
    // Off the house chart the width no longer follows.
    b->SetCharteGraphique(false);
    const int w = b->width();
    b->SetCaption(QStringLiteral("OK"));
    EXPECT_EQ(b->width(), w);

    // A right-justified row of three: the middle one widens, it and the first move left.
    QWidget rangee;
    rangee.resize(400, 40);
    TKXbsSkinButton* g[3];
    for (int i = 0; i < 3; ++i) {
        g[i] = new TKXbsSkinButton(&rangee);
        g[i]->setGeometry(150 + 75 * i, 5, 75, 26);
        g[i]->SetCaption(QStringLiteral("B%1").arg(i));
        g[i]->SetGroupeAlignementIndex(1);
    }
    g[1]->SetCaption(QStringLiteral("Une légende bien plus longue"));
    const int large = g[1]->width();
    EXPECT_GT(large, 75);
    EXPECT_EQ(g[2]->x(), 300);
    EXPECT_EQ(g[1]->x(), 300 - large);
    EXPECT_EQ(g[0]->x(), 300 - large - 75);
    // The side is shared by the group.
    g[0]->SetGroupeAlignement(TLeftRight::taLeftJustify);
    EXPECT_EQ(g[2]->GroupeAlignement(), TLeftRight::taLeftJustify);
}

TEST_F(Boutons, ToucheDialogueEtClavier)
{
    QWidget fiche;
    auto* annuler = new TKXbsSkinButton(&fiche);
    annuler->SetCancel(true);
    int clics = 0;
    annuler->OnClick = [&](QObject*) { ++clics; };
    fiche.show();

    EXPECT_FALSE(annuler->ToucheDialogue(Qt::Key_Escape, Qt::ShiftModifier));
    EXPECT_EQ(clics, 0);
    EXPECT_TRUE(annuler->ToucheDialogue(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(clics, 1);
    // Enter clicks only the active button: the default one while no button has the focus.
    EXPECT_FALSE(annuler->ToucheDialogue(Qt::Key_Return, Qt::NoModifier));
    auto* ok = new TKXbsSkinButton(&fiche);
    ok->SetDefault(true);
    int clicsOk = 0;
    ok->OnClick = [&](QObject*) { ++clicsOk; };
    EXPECT_TRUE(ok->ToucheDialogue(Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(clicsOk, 1);
    ok->setEnabled(false);
    EXPECT_FALSE(ok->ToucheDialogue(Qt::Key_Return, Qt::NoModifier));
    ok->setEnabled(true);
    // Focus on the cancel button: it is the active one, the default one no longer.
    DonnerFocus(*annuler);
    EXPECT_TRUE(annuler->Actif());
    EXPECT_FALSE(ok->Actif());

    // Space holds it down and clicks on release; Enter clicks.
    Touche(*annuler, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(annuler->Down());
    EXPECT_EQ(clics, 1);
    Touche(*annuler, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_FALSE(annuler->Down());
    EXPECT_EQ(clics, 2);
    Touche(*annuler, QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(clics, 3);

    // A grouped button leaves the tab order and takes no focus.
    annuler->SetGroupIndex(2);
    EXPECT_FALSE(annuler->CanFocused());
    EXPECT_EQ(annuler->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(annuler->ToucheDialogue(Qt::Key_Escape, Qt::NoModifier));
}

TEST_F(Boutons, EntreeEtEchapDepuisLaFicheEtAccelerateur)
{
    // Enter and Escape left by the focused edit reach the form, which asks its buttons.
    QWidget fiche;
    InstallerTouchesDialogue(&fiche);
    auto* edit = new QLineEdit(&fiche);
    auto* ok = new TKXbsSkinButton(&fiche);
    ok->SetCaption(QStringLiteral("&Valider"));
    ok->SetDefault(true);
    auto* annuler = new TKXbsSkinButton(&fiche);
    annuler->SetCaption(QStringLiteral("&Annuler"));
    annuler->SetCancel(true);
    int clicsOk = 0, clicsAnnuler = 0;
    ok->OnClick = [&](QObject*) { ++clicsOk; };
    annuler->OnClick = [&](QObject*) { ++clicsAnnuler; };
    fiche.show();
    edit->setFocus();
    Touche(*edit, QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(clicsOk, 1);
    Touche(*edit, QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(clicsAnnuler, 0);
    Touche(*edit, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(clicsAnnuler, 1);
    // A key the form's buttons do not take goes on as before.
    EXPECT_FALSE(ToucheDialogueFormulaire(&fiche, Qt::Key_Tab, Qt::NoModifier));
    EXPECT_FALSE(ToucheDialogueFormulaire(nullptr, Qt::Key_Return, Qt::NoModifier));

    // The caption's "&" gives its Alt accelerator, which focuses and clicks; a disabled button,
    // a grouped one (not CanFocused) or a caption without mark has none that acts.
    ASSERT_NE(ok->Raccourci(), nullptr);
    EXPECT_EQ(ok->Raccourci()->key(), QKeySequence(Qt::ALT | Qt::Key_V));
    EXPECT_TRUE(ok->ToucheAccelerateur());
    EXPECT_EQ(clicsOk, 2);
    EXPECT_EQ(fiche.focusWidget(), ok);
    annuler->setEnabled(false);
    EXPECT_FALSE(annuler->ToucheAccelerateur());
    annuler->setEnabled(true);
    annuler->SetGroupIndex(1);
    EXPECT_FALSE(annuler->ToucheAccelerateur());
    EXPECT_EQ(clicsAnnuler, 1);
    ok->SetCaption(QStringLiteral("Valider"));
    EXPECT_EQ(ok->Raccourci(), nullptr);
}

TEST_F(Boutons, GroupesEtSouris)
{
    for (bool allowAllUp : {false, true}) {
        QWidget parent;
        auto* a = new TKXbsSkinButton(&parent);
        auto* b = new TKXbsSkinButton(&parent);
        for (TKXbsSkinButton* x : {a, b}) {
            x->SetGroupIndex(1);
            x->SetAllowAllUp(allowAllUp);
        }
        int clics = 0;
        a->OnClick = [&](QObject*) { ++clics; };
        Cliquer(*a);
        EXPECT_TRUE(a->Down());
        EXPECT_EQ(clics, 1); // a grouped button clicks on the press
        Cliquer(*b);
        EXPECT_TRUE(b->Down());
        EXPECT_EQ(a->Down(), allowAllUp) << allowAllUp;
        // Clicking a down one again raises it only with AllowAllUp.
        Cliquer(*b);
        EXPECT_EQ(b->Down(), !allowAllUp) << allowAllUp;
    }

    // An ungrouped button released outside does not click.
    QWidget fiche;
    auto* c = new TKXbsSkinButton(&fiche);
    c->SetCanFocused(false);
    int clics = 0;
    c->OnClick = [&](QObject*) { ++clics; };
    Souris(*c, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_TRUE(c->Down());
    Souris(*c, QEvent::MouseButtonRelease, QPoint(200, 5));
    EXPECT_FALSE(c->Down());
    EXPECT_EQ(clics, 0);
    Cliquer(*c);
    EXPECT_EQ(clics, 1);

    c->SetMargin(4);
    c->SetMargin(-2);
    EXPECT_EQ(c->Margin(), 4);
}

// A button that takes the focus on a press, in a window not active (as the main window is for a
// moment once a dialog over it closes): the focus is given to it for when the window is active
// again, and the click is not lost.
TEST_F(Boutons, UnClicDansUneFenetreInactiveClique)
{
    QWidget fiche;
    auto* autre = new TKXbsSkinButton(&fiche);
    auto* b = new TKXbsSkinButton(&fiche);
    b->move(0, 40);
    autre->setFocus();
    ASSERT_FALSE(fiche.isActiveWindow());
    int clics = 0;
    b->OnClick = [&](QObject*) { ++clics; };
    Cliquer(*b);
    EXPECT_EQ(clics, 1);
    EXPECT_EQ(fiche.focusWidget(), b);
    EXPECT_FALSE(b->Down());
}

enum class EtatRendu { Normal, Survol, Enfonce, Inactif, Focus };

QImage RendreBouton(EtatRendu AEtat)
{
    QWidget sol;
    sol.resize(85, 36);
    auto* b = new TKXbsSkinButton(&sol);
    b->setGeometry(5, 5, 75, 26);
    b->SetCaption(QStringLiteral("Valider"));
    switch (AEtat) {
    case EtatRendu::Normal: break;
    case EtatRendu::Survol: Entrer(*b); break;
    case EtatRendu::Enfonce:
        b->SetCanFocused(false);
        Entrer(*b);
        Souris(*b, QEvent::MouseButtonPress, QPoint(5, 5));
        break;
    case EtatRendu::Inactif: b->setEnabled(false); break;
    case EtatRendu::Focus: DonnerFocus(*b); break;
    }
    return Capturer(*b);
}

TEST_F(Boutons, RenduDesEtats)
{
    struct Cas
    {
        EtatRendu Etat;
        const char* Nom;
        QColor Cadre;
        QColor Fond;
    };
    const QColor bleuNuit = VersQColor(TColor(0x800000));
    const Cas cas[] = {
        {EtatRendu::Normal, "bouton-normal", VersQColor(clBtnShadow), VersQColor(clBtnFace)},
        {EtatRendu::Survol, "bouton-survol", bleuNuit, VersQColor(TColor(0xD2BDB6))},
        {EtatRendu::Enfonce, "bouton-enfonce", bleuNuit, VersQColor(TColor(0xB59385))},
        {EtatRendu::Inactif, "bouton-inactif", VersQColor(clBtnShadow), VersQColor(clBtnFace)},
        {EtatRendu::Focus, "bouton-focus", bleuNuit, VersQColor(TColor(0xD2BDB6))},
    };
    for (const Cas& c : cas) {
        const QImage image = RendreBouton(c.Etat);
        ASSERT_EQ(image.size(), QSize(75, 26)) << c.Nom;
        EXPECT_EQ(Pixel(image, 0, 0), c.Cadre) << c.Nom;
        EXPECT_EQ(Pixel(image, 74, 25), c.Cadre) << c.Nom;
        EXPECT_EQ(Pixel(image, 2, 2), c.Fond) << c.Nom;
        EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QString::fromUtf8(c.Nom))) << c.Nom;
    }
    // The focus is told from the mouse over: its dotted frame inside the border.
    const QImage survol = RendreBouton(EtatRendu::Survol), focus = RendreBouton(EtatRendu::Focus);
    EXPECT_NE(survol, focus);
    const auto pointsNoirs = [](const QImage& AImage) {
        int n = 0;
        for (int x = 3; x < 20; ++x)
            n += Pixel(AImage, x, 3) == QColor(Qt::black);
        return n;
    };
    EXPECT_GT(pointsNoirs(focus), 4);
    EXPECT_EQ(pointsNoirs(survol), 0);
}

// The six states of a flat button over a white ground: the fuchsia of the strip stays
// transparent.
TEST_F(Boutons, BoutonPlatSixEtats)
{
    const QImage bande = DessinerImageRessource(QStringLiteral("CroixPourFermetureFenetre"));
    ASSERT_EQ(bande.size(), QSize(6 * TailleImageRessource, TailleImageRessource));

    QWidget sol;
    auto* bp = new TKXFlatBoutonImage(&sol);
    bp->SetImage(bande, false);
    EXPECT_EQ(bp->size(), QSize(TailleImageRessource, TailleImageRessource));

    // A 120 x 20 strip gives a 20 x 20 button.
    TKXFlatBoutonImage large;
    QImage bande120(120, 20, QImage::Format_RGB32);
    bande120.fill(Qt::gray);
    large.SetImage(bande120, false);
    EXPECT_EQ(large.size(), QSize(20, 20));

    struct Cas
    {
        const char* Nom;
        std::function<void(TKXFlatBoutonImage&)> Preparer;
        int Tranche;
    };
    const Cas cas[] = {
        {"bouton-plat-normal", [](TKXFlatBoutonImage&) {}, 0},
        {"bouton-plat-inactif", [](TKXFlatBoutonImage& b) { b.setEnabled(false); }, 1},
        {"bouton-plat-presse", [](TKXFlatBoutonImage& b) { Souris(b, QEvent::MouseButtonPress, QPoint(3, 3)); }, 2},
        {"bouton-plat-enfonce",
         [](TKXFlatBoutonImage& b) {
             b.SetGroupIndex(1);
             b.SetEnfonce(true);
         },
         3},
        {"bouton-plat-survol", [](TKXFlatBoutonImage& b) { Entrer(b); }, 4},
        {"bouton-plat-enfonce-survol",
         [](TKXFlatBoutonImage& b) {
             b.SetGroupIndex(1);
             b.SetEnfonce(true);
             Entrer(b);
         },
         5},
    };
    int transparents = 0; // some states fill their whole square, not all
    // The strongest contrast of the button's pixels with the ground.
    const auto contraste = [](const QImage& AImage, QColor AFond) {
        double maximum = 1.0;
        const TColor fond(AFond.red() | AFond.green() << 8 | AFond.blue() << 16);
        for (int y = 2; y < 20; ++y)
            for (int x = 2; x < 20; ++x) {
                const QColor c = AImage.pixelColor(x, y);
                maximum = std::max(maximum, RapportContraste(DepuisQColor(c), fond));
            }
        return maximum;
    };
    // The button at (2, 2) of a 22-pixel square of AFond.
    const auto surFond = [&bande](QColor AFond, TKXFlatBoutonImage*& ABouton) {
        auto fond = std::make_unique<QWidget>();
        QPalette p = fond->palette();
        p.setColor(QPalette::Window, AFond);
        fond->setPalette(p);
        fond->setAutoFillBackground(true);
        fond->resize(22, 22);
        ABouton = new TKXFlatBoutonImage(fond.get());
        ABouton->move(2, 2);
        ABouton->SetImage(bande, false);
        return fond;
    };
    std::map<std::pair<int, int>, double> contrastes; // (ground, slice) -> contrast
    const QColor fonds[] = {QColor(Qt::white), QColor(0x33, 0x40, 0x10)}; // a white frame, a dark band
    for (int f = 0; f < 2; ++f)
        for (int tranche : {0, 1}) {
            TKXFlatBoutonImage* b = nullptr;
            const auto fond = surFond(fonds[f], b);
            b->setEnabled(tranche == 0);
            contrastes[{f, tranche}] = contraste(Capturer(*fond), fonds[f]);
        }
    // At rest the glyph reads on a white frame as on a dark band (3:1); disabled it is fainter
    // than at rest, and still seen.
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        const double repos = contrastes[std::pair{f, 0}], inactif = contrastes[std::pair{f, 1}];
        EXPECT_GE(repos, 3.0);
        EXPECT_LT(inactif, repos);
        EXPECT_GT(inactif, 1.2);
    }
    for (const Cas& c : cas) {
        TKXFlatBoutonImage* b = nullptr;
        const auto fond = surFond(Qt::white, b);
        c.Preparer(*b);
        EXPECT_EQ(b->TrancheCourante(), c.Tranche) << c.Nom;
        EXPECT_EQ(b->ImageEtat(), bande.copy(c.Tranche * 18, 0, 18, 18).convertToFormat(b->ImageEtat().format()))
            << c.Nom;
        const QImage image = Capturer(*fond);
        // The slice drawn as it is, the ground showing through its fuchsia.
        const QImage tranche = bande.copy(c.Tranche * 18, 0, 18, 18);
        std::map<QRgb, int> nombres;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x)
                ++nombres[tranche.pixel(x, y)];
        const QRgb face = std::max_element(nombres.begin(), nombres.end(), [](const auto& A, const auto& B) {
                              return A.second < B.second;
                          })->first;
        int ecarts = 0;
        double glyphe = 1.0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x) {
                const QColor attendu =
                    tranche.pixelColor(x, y) == QColor(255, 0, 255) ? QColor(Qt::white) : tranche.pixelColor(x, y);
                transparents += tranche.pixelColor(x, y) == QColor(255, 0, 255);
                const bool dansLeGlyphe =
                    x > 0 && y > 0 && x < 17 && y < 17 && tranche.pixel(x, y) != face && attendu != Qt::white;
                if (!dansLeGlyphe) {
                    ecarts += Pixel(image, x + 2, y + 2) != attendu;
                    continue;
                }
                const QColor p = Pixel(image, x + 2, y + 2);
                glyphe = std::max(glyphe, RapportContraste(DepuisQColor(p), DepuisQColor(QColor(face))));
            }
        // The states with a face of their own keep their face and border as drawn, and their glyph
        // reads on that face (the down face's light glyph is redrawn dark); at rest and disabled
        // the glyph takes its ground's reading (above).
        if (c.Tranche >= 2) {
            EXPECT_EQ(ecarts, 0) << c.Nom;
            EXPECT_GE(glyphe, 3.0) << c.Nom;
        }
        EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QString::fromUtf8(c.Nom))) << c.Nom;
    }
    EXPECT_GT(transparents, 0);

    // A disabled button that is down shows slice 1.
    bp->SetGroupIndex(1);
    bp->SetEnfonce(true);
    bp->setEnabled(false);
    EXPECT_EQ(bp->TrancheCourante(), 1);
}

// A button's glyph at rest reads on the button's face (3:1), and disabled it is fainter.
TEST_F(Boutons, GlypheDuBoutonLisibleSurSaFace)
{
    const auto contraste = [](bool AActif) {
        TKXbsSkinButton b;
        b.resize(90, 26);
        b.SetGlyph(DessinerImageRessource(QStringLiteral("CroixPourFermetureFenetre")).copy(0, 0, 4 * 18, 18));
        b.SetNumGlyphs(4);
        b.SetCaption(QStringLiteral("Fermer"));
        b.setEnabled(AActif);
        const QImage image = Capturer(b);
        const QColor face = image.pixelColor(3, 3);
        const TColor fond(face.red() | face.green() << 8 | face.blue() << 16);
        double maximum = 1.0;
        // The glyph stands left of the caption.
        for (int y = 4; y < 22; ++y)
            for (int x = 2; x < 26; ++x) {
                const QColor c = image.pixelColor(x, y);
                maximum = std::max(maximum, RapportContraste(DepuisQColor(c), fond));
            }
        return maximum;
    };
    const double repos = contraste(true), inactif = contraste(false);
    EXPECT_GE(repos, 3.0);
    EXPECT_LT(inactif, repos);
    EXPECT_GT(inactif, 1.2);
}

TEST_F(Boutons, BoutonPlatGroupes)
{
    for (bool allowAllUp : {false, true}) {
        QWidget parent;
        auto* a = new TKXFlatBoutonImage(&parent);
        auto* b = new TKXFlatBoutonImage(&parent);
        auto* autreGroupe = new TKXFlatBoutonImage(&parent);
        for (TKXFlatBoutonImage* x : {a, b})
            x->SetGroupIndex(1);
        autreGroupe->SetGroupIndex(2);
        a->SetAllowAllUp(allowAllUp);
        EXPECT_EQ(b->AllowAllUp(), allowAllUp); // told to the group
        autreGroupe->SetEnfonce(true);
        int clics = 0;
        b->OnClick = [&](QObject*) { ++clics; };

        Cliquer(*a);
        EXPECT_TRUE(a->GetEnfonce());
        Cliquer(*b);
        EXPECT_EQ(clics, 1);
        EXPECT_TRUE(b->GetEnfonce());
        EXPECT_FALSE(a->GetEnfonce()); // clicking the second raises the first
        EXPECT_TRUE(autreGroupe->GetEnfonce());
        // Clicking the down one again raises it only with AllowAllUp.
        Cliquer(*b);
        EXPECT_EQ(b->GetEnfonce(), !allowAllUp) << allowAllUp;
        EXPECT_EQ(clics, 2);
    }

    // Group 0: SetEnfonce(True) leaves it up; a click is a plain push.
    TKXFlatBoutonImage seul;
    seul.SetEnfonce(true);
    EXPECT_FALSE(seul.GetEnfonce());
    int clics = 0;
    seul.OnClick = [&](QObject*) { ++clics; };
    Cliquer(seul);
    EXPECT_EQ(clics, 1);
    EXPECT_FALSE(seul.GetEnfonce());
    // A press released outside is no click.
    Souris(seul, QEvent::MouseButtonPress, QPoint(3, 3));
    Souris(seul, QEvent::MouseButtonRelease, QPoint(50, 3));
    EXPECT_EQ(clics, 1);
    EXPECT_EQ(seul.TrancheCourante(), 0);
}

TEST_F(Boutons, JaugeEtPanneauEdition)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXbsSkinGauge jauge;
    jauge.resize(102, 17);
    jauge.SetKXSkinData(&olive);
    jauge.SetValue(50);
    EXPECT_EQ(jauge.LargeurRemplie(), 50);
    jauge.SetValue(250); // held within its bounds
    EXPECT_EQ(jauge.Value(), 100);
    EXPECT_EQ(jauge.LargeurRemplie(), 100);
    jauge.Max = jauge.Min;
    EXPECT_EQ(jauge.LargeurRemplie(), 0); // no range, nothing filled, no division
    jauge.Max = 100;
    jauge.SetValue(25);
    const QImage image = Capturer(jauge);
    EXPECT_EQ(Pixel(image, 10, 8), VersQColor(TColor(0x33FF33)));
    EXPECT_EQ(Pixel(image, 80, 8), VersQColor(JeuCouleursOlive().CouleurLight));
    EXPECT_EQ(Pixel(image, 50, 0), VersQColor(JeuCouleursOlive().CouleurFoncee));
    jauge.SetKXCouleur(TColor(0x0000FF));
    EXPECT_EQ(Pixel(Capturer(jauge), 10, 8), QColor(255, 0, 0));

    TKXbsSkinPanelEdit panneau;
    panneau.resize(100, 20);
    EXPECT_EQ(panneau.GetRectEdition(), QRect(2, 1, 96, 18));
}

TEST_F(Boutons, BarreEtCurseurAuxCouleursDuJeu)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    const TJeuxCouleurs jeu = JeuCouleursOlive();
    TKXbsSkinSlider curseur(Qt::Horizontal);
    curseur.SetKXSkinData(&olive);
    const QImage image = Capturer(curseur);
    // The slider's ground is the set's light colour (the Fusion groove runs along its middle).
    EXPECT_EQ(Pixel(image, 1, 1), VersQColor(jeu.CouleurLight));

    TKXbsSkinScrollBar barre(Qt::Vertical);
    barre.resize(17, 120);
    barre.SetKXSkinData(&olive);
    EXPECT_EQ(barre.palette().color(QPalette::Button), VersQColor(jeu.CouleurMoyen1));
    EXPECT_EQ(barre.palette().color(QPalette::Window), VersQColor(jeu.CouleurLight));
}

} // namespace
