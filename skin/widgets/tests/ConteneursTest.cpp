// The containers: skin data pushed down and looked up, activation passed down, and the look of
// the rounded, skinned and bevelled panels, the label and the skinned frame.

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "skin/widgets/KXLabel.h"
#include "skin/widgets/KXPanelArrondi.h"
#include "skin/widgets/KXSkinFrame.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXSkinPanelArrondi.h"
#include "skin/widgets/KXUtilitairesAffichage.h"
#include "skin/widgets/KXbsUtils.h"
#include "skin/widgets/ZubPanel.h"
#include "tests/support/Rendu.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

using namespace orv;

namespace {

// Fixture for the containers. Some tests check what a parent passes to its descendants (skin data,
// enabled state, radius, corners), the others capture a control and compare chosen pixels, often
// followed by a whole reference image. The pixel checks name the exact place that is wrong, which
// the image comparison alone would not. Each test owns its widgets and skin data.
class Conteneurs : public ::testing::Test
{
protected:
    // Creates the application before any widget. When the fonts are absent the fatal failure stops
    // the test before its body, as text positions and reference images depend on them.
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

// A white ground under the control, so that what it leaves unpainted shows.
struct Fond : QWidget
{
    // A plain QWidget used as a child doesn't fill its background by itself, hence
    // autoFillBackground besides the palette.
    Fond()
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
        setAutoFillBackground(true);
    }
};

QColor CouleurQt(TColor ACouleur)
{
    return VersQColor(ACouleur);
}

// The first column holding a dark pixel: where a text starts.
int PremiereColonneEncree(const QImage& AImage)
{
    // Scans column by column, so the first hit is the leftmost one whatever its row. The limit of
    // 160 ignores the pale edge that antialiasing leaves beside a letter.
    for (int x = 0; x < AImage.width(); ++x)
        for (int y = 0; y < AImage.height(); ++y)
            if (qGray(AImage.pixel(x, y)) < 160)
                return x;
    // No ink at all. The callers test a lower bound of 0 or more, so a text that wasn't drawn
    // fails there.
    return -1;
}

TEST_F(Conteneurs, SkinDonneeAuxEnfantsQuiNenOntPas)
{
    // Declared before the panels, so destroyed after them: the panels hold pointers to these
    // objects.
    TKXbsSkinData gris, olive, autre;
    gris.SetSkinJeuxCouleurs(JeuCouleursGris());
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    autre.SetSkinJeuxCouleurs(JeuCouleursOlive());

    TKXSkinPanel parent;
    auto* intermediaire = new QWidget(&parent); // takes no skin data: searched through
    auto* profond = new TKXSkinPanel(intermediaire);
    auto* direct = new TKXSkinPanel(&parent);
    // Given before the parent has any skin, so that the next call meets one child with a skin and
    // one without.
    direct->SetKXSkinData(&olive);

    parent.SetKXSkinData(&gris);
    EXPECT_EQ(profond->GetKXSkinData(), &gris);
    // The panel's colour follows the skin it was handed, not only the pointer.
    EXPECT_EQ(profond->Color(), JeuCouleursGris().CouleurLight);
    EXPECT_EQ(direct->GetKXSkinData(), &olive);

    // Another skin on the parent: a child that has one keeps it.
    parent.SetKXSkinData(&autre);
    // The skin received from the parent counts as the child's own from then on: gris stays
    // although the parent now has autre.
    EXPECT_EQ(profond->GetKXSkinData(), &gris);
    EXPECT_EQ(direct->GetKXSkinData(), &olive);

    // A control parented later looks its skin up among its parents.
    auto* tardif = new TKXSkinPanel;
    // Created without a parent, the panel had nowhere to look. Parenting it under the plain widget
    // makes the search climb past that widget to the parent, whose current skin is autre, not the
    // gris still held by its neighbour profond.
    tardif->setParent(intermediaire);
    EXPECT_EQ(tardif->GetKXSkinData(), &autre);
    TKXbsSkinData* trouvee = nullptr;
    EXPECT_TRUE(TOutilSkinnable::ChercherSkinData(intermediaire, trouvee));
    EXPECT_EQ(trouvee, &autre);

    // None on the parent clears every descendant.
    parent.SetKXSkinData(nullptr);
    // Null is not treated like another skin. It replaces what the children hold, even olive, which
    // was set on direct itself.
    EXPECT_EQ(profond->GetKXSkinData(), nullptr);
    EXPECT_EQ(direct->GetKXSkinData(), nullptr);
    EXPECT_EQ(tardif->GetKXSkinData(), nullptr);
    // A failed search also resets the output, which still held autre from the search above.
    EXPECT_FALSE(TOutilSkinnable::ChercherSkinData(intermediaire, trouvee));
    EXPECT_EQ(trouvee, nullptr);
}

TEST_F(Conteneurs, SkinnableDeBaseAnnonceMemeSansChangement)
{
    TKXbsSkinData gris;
    gris.SetSkinJeuxCouleurs(JeuCouleursGris());
    QWidget controle;
    auto* enfant = new TKXSkinPanel(&controle);
    TKXbsSkinData* gardee = nullptr;
    // The skinnable keeps the skin through the two functions it is given, so gardee is the storage
    // and the test can read it directly.
    TKXBSCustomSkinnable skinnable(
        &controle, [&] { return gardee; }, [&](TKXbsSkinData* s) { gardee = s; });
    int annonces = 0;
    skinnable.SetOnInitialiseSkinData([&](TKXbsSkinData*) { ++annonces; });
    skinnable.SetKXSkinData(&gris);
    skinnable.SetKXSkinData(&gris);
    // Setting the same skin twice announces it twice: there is no early return on an unchanged
    // pointer, and a handler must bear being called again.
    EXPECT_EQ(annonces, 2);
    EXPECT_EQ(enfant->GetKXSkinData(), &gris);
    // Forgotten without the children.
    skinnable.ResetSkinData(false);
    // The argument false limits the reset to the control. The child keeps gris and has to be
    // cleared separately if that skin is about to be destroyed.
    EXPECT_EQ(gardee, nullptr);
    EXPECT_EQ(enfant->GetKXSkinData(), &gris);
}

// Qt sets WA_ForceDisabled on a widget that was disabled explicitly, while isEnabled() is also
// false under a disabled parent. Only the attribute tells whether the panel really passed the
// state on.
bool DesactiveLuiMeme(QWidget* AWidget)
{
    return AWidget->testAttribute(Qt::WA_ForceDisabled);
}

TEST_F(Conteneurs, ActivationTransmiseJusquAuxTransmetteurs)
{
    TKXSkinPanel panneau;
    // With the management on, the panel sets the state on its descendants one by one instead of
    // leaving it to Qt's inheritance.
    panneau.SetGestionActivation(true);
    auto* saisie = new QLineEdit(&panneau);
    auto* groupe = new QWidget(&panneau);
    auto* saisieGroupe = new QLineEdit(groupe);
    auto* sousPanneau = new TKXSkinPanel(&panneau); // passes the state on itself, or not
    auto* saisieSous = new QLineEdit(sousPanneau);
    int activations = 0;
    QObject* emetteur = nullptr;
    // Records the count and the sender, to check that the event is raised once for the panel and
    // not once for each child.
    panneau.SetSurActivation([&](QObject* ASender) {
        ++activations;
        emetteur = ASender;
    });

    // The walk goes through the plain group as well, so the edit inside it is reached and disabled
    // in its own right.
    panneau.setEnabled(false);
    EXPECT_TRUE(DesactiveLuiMeme(saisie));
    EXPECT_TRUE(DesactiveLuiMeme(groupe));
    EXPECT_TRUE(DesactiveLuiMeme(saisieGroupe));
    EXPECT_TRUE(DesactiveLuiMeme(sousPanneau));
    // The sub-panel's own setter does not pass it on: the walk stopped there.
    EXPECT_FALSE(DesactiveLuiMeme(saisieSous));
    // Disabling raises no event; the count moves only when the panel is enabled again.
    EXPECT_EQ(activations, 0);

    panneau.setEnabled(true);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(emetteur, &panneau);
    // isEnabled() needs both the widget's own state and that of its ancestors, so this shows that
    // the explicit disabling was lifted too.
    EXPECT_TRUE(saisie->isEnabled());
    EXPECT_TRUE(saisieGroupe->isEnabled());

    // A sub-panel that manages its activation continues the walk with its own setter.
    sousPanneau->SetGestionActivation(true);
    panneau.setEnabled(false);
    // The same edit was left alone in the first pass. The only difference is the flag on the
    // sub-panel, whose setter now carries on to its own children.
    EXPECT_TRUE(DesactiveLuiMeme(saisieSous));
    panneau.setEnabled(true);
    EXPECT_FALSE(DesactiveLuiMeme(saisieSous));

    // Without the management, only the panel changes.
    panneau.SetGestionActivation(false);
    panneau.setEnabled(false);
    // The two checks differ on purpose: the edit was not disabled itself, but Qt reports it as
    // disabled because of its parent.
    EXPECT_FALSE(DesactiveLuiMeme(saisie));
    EXPECT_FALSE(saisie->isEnabled()); // as any child of a disabled widget
    panneau.setEnabled(true);
    // The count of 2 comes from the two enablings made under management. The last one, with the
    // management off, raises nothing.
    EXPECT_EQ(activations, 2);
}

TEST_F(Conteneurs, RayonEtCoinsSuiventLeParentArrondi)
{
    using enum TCoinsArrondisKind;
    TKXPanelArrondi parent;
    auto* intermediaire = new QWidget(&parent); // not rounded: searched through
    auto* enfant = new TKXPanelArrondi(intermediaire);
    // The child is not a direct one: the radius passes through the plain widget between them.
    // Following is on without having been asked for.
    parent.SetRayonCourbure(12);
    EXPECT_EQ(enfant->GetRayonCourbure(), 12);
    parent.SetRayonCourbure(4);
    EXPECT_EQ(enfant->GetRayonCourbure(), 4);
    EXPECT_TRUE(enfant->GetParentRayonCourbure());
    // A radius of its own stops the following.
    enfant->SetRayonCourbure(6);
    // Setting a radius on the child clears its following flag, so the parent's later 10 leaves the
    // 6 in place.
    EXPECT_FALSE(enfant->GetParentRayonCourbure());
    parent.SetRayonCourbure(10);
    EXPECT_EQ(enfant->GetRayonCourbure(), 6);

    // Following is switched off before the child gets its own corners, so that the parent's
    // akBasDroit can't replace akHautGauche.
    enfant->SetParentCoinsArrondis(false);
    enfant->SetCoinsArrondis({akHautGauche});
    parent.SetCoinsArrondis({akBasDroit});
    EXPECT_EQ(enfant->GetCoinsArrondis(), (TCoinsArrondis{akHautGauche}));
    // Switched on, the parent's corners at once; switched off, the corners stay.
    enfant->SetParentCoinsArrondis(true);
    EXPECT_EQ(enfant->GetCoinsArrondis(), (TCoinsArrondis{akBasDroit}));
    enfant->SetParentCoinsArrondis(false);
    EXPECT_EQ(enfant->GetCoinsArrondis(), (TCoinsArrondis{akBasDroit}));
}

TEST_F(Conteneurs, BordureDeLargeurNulleJamaisDessinee)
{
    TKXPanelArrondi panneau;
    panneau.resize(40, 30);
    panneau.SetColor(TColor(0x00F5F5F5));
    panneau.SetBordure(true);
    // In Qt a pen of width 0 still draws a line one pixel wide, so a zero width has to be handled
    // as no border at all.
    panneau.SetLargeurBordure(0);
    panneau.GetCouleurBordure().SetCouleurActive(clRed);
    // The middle of the top row is where a one-pixel line would appear. It must show the fill, not
    // the red.
    EXPECT_EQ(Pixel(Capturer(panneau), 20, 0), CouleurQt(TColor(0x00F5F5F5)));
}

TEST_F(Conteneurs, PanneauArrondiCoinsBordureEtFond)
{
    // Three different greys, so that a wrong pixel tells which colour was used in its place.
    const TColor fond(0x00F5F5F5), active(0x00737373), inactive(0x00B3B3B3);
    struct Cas
    {
        bool Bordure, Actif;
        const char* Reference;
    };
    for (const Cas& c :
         {Cas{true, true, "panneau-arrondi-bordure-actif"}, Cas{true, false, "panneau-arrondi-bordure-inactif"},
          Cas{false, true, "panneau-arrondi-sans-bordure"}}) {
        // Adds the case's name to each failure raised in this pass of the loop, including those of
        // the probes.
        SCOPED_TRACE(c.Reference);
        Fond sol;
        sol.resize(64, 44);
        auto* panneau = new TKXPanelArrondi(&sol);
        // The panel covers columns 2 to 61 and rows 2 to 41, leaving 2 pixels of white ground
        // around it. The probes below use these limits.
        panneau->setGeometry(2, 2, 60, 40);
        panneau->SetColor(fond);
        panneau->SetBordure(c.Bordure);
        panneau->SetLargeurBordure(2);
        panneau->GetCouleurBordure().SetCouleurActive(active);
        panneau->GetCouleurBordure().SetCouleurInactive(inactive);
        panneau->setEnabled(c.Actif);
        const QImage image = Capturer(sol);
        // Without a border the edge has the fill's colour, so the same probes serve for the three
        // cases.
        const QColor bord = c.Bordure ? CouleurQt(c.Actif ? active : inactive) : CouleurQt(fond);
        // The top-left corner is square, the others cut: the ground shows there.
        EXPECT_EQ(Pixel(image, 2, 2), bord);
        EXPECT_EQ(Pixel(image, 61, 2), QColor(Qt::white));
        EXPECT_EQ(Pixel(image, 2, 41), QColor(Qt::white));
        EXPECT_EQ(Pixel(image, 61, 41), QColor(Qt::white));
        // Two pixels of border on each side, then the fill.
        for (const QPoint p : {QPoint(32, 2), QPoint(32, 3), QPoint(2, 22), QPoint(3, 22), QPoint(61, 22),
                               QPoint(60, 22), QPoint(32, 41), QPoint(32, 40)}) {
            EXPECT_EQ(Pixel(image, p.x(), p.y()), bord) << p.x() << "," << p.y();
        }
        // Row 4 is the first one past a border that takes rows 2 and 3, so a border of 3 pixels
        // would fail here.
        EXPECT_EQ(Pixel(image, 32, 4), CouleurQt(fond));
        EXPECT_EQ(Pixel(image, 32, 22), CouleurQt(fond));
        EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QString::fromLatin1(c.Reference)));
    }
}

TEST_F(Conteneurs, PanneauArrondiDuSkin)
{
    TKXbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursOlive());
    const TJeuxCouleurs& jeu = skin.SkinJeuxCouleurs();
    Fond sol;
    sol.resize(84, 44);
    // Only the frame receives the skin. The panel inside is never given one and has to find it.
    auto* cadre = new TKXSkinFrame(&sol, &skin);
    cadre->setGeometry(0, 0, 84, 44);
    auto* panneau = new TKXSkinPanelArrondi(cadre);
    panneau->setGeometry(2, 2, 80, 40);
    panneau->SetBordure(true);
    panneau->SetCaption(QStringLiteral("Panneau"));
    const QImage image = Capturer(sol);
    // Found on its first paint among its parents: the fill the lightest colour, the border the
    // dark one, the cut corners the frame's colour.
    EXPECT_EQ(panneau->GetKXSkinData(), &skin);
    EXPECT_EQ(Pixel(image, 10, 30), CouleurQt(jeu.CouleurLight));
    // The middle of the panel's top row, on the border.
    EXPECT_EQ(Pixel(image, 40, 2), CouleurQt(jeu.CouleurFoncee));
    // The panel's bottom-right pixel, 2 + 80 - 1 and 2 + 40 - 1. The corner is cut, so what shows
    // is the frame behind it.
    EXPECT_EQ(Pixel(image, 81, 41), CouleurQt(jeu.CouleurLight));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("panneau-arrondi-skin")));
}

TEST_F(Conteneurs, PanneauBiseauteEnfantsEtCouleurs)
{
    TZubPanel panneau;
    panneau.resize(60, 40);
    panneau.SetBevelOuter(TPanelBevel::bvRaised);
    panneau.SetBevelInner(TPanelBevel::bvLowered);
    panneau.SetBevelWidth(2);
    panneau.SetBorderWidth(3);
    // The outer bevel of 2, the inner bevel of 2 and the border of 3.
    EXPECT_EQ(panneau.LargeurBordureTotale(), 7);
    auto* disposition = new QHBoxLayout(&panneau);
    disposition->setSpacing(0);
    // The layout's own margins and spacing are set to zero, so the child's offset comes from the
    // panel alone.
    disposition->setContentsMargins(0, 0, 0, 0);
    auto* enfant = new QWidget;
    // The child was created without a parent; adding it to the panel's layout makes it a child of
    // the panel.
    disposition->addWidget(enfant);
    panneau.SetCaption(QString());
    // Lays the child out now, without waiting for the panel to be shown.
    disposition->activate();
    // Aligned children go 7 pixels inside: two bevels of 2 and a border of 3.
    EXPECT_EQ(enfant->geometry(), QRect(7, 7, 46, 26));
    // Deleting a layout doesn't delete the widgets it manages, so the child is deleted as well.
    // The capture below then shows the bare panel.
    delete disposition;
    delete enfant;

    const QImage image = Capturer(panneau);
    const QColor clair = CouleurQt(clBtnHighlight), ombre = CouleurQt(clBtnShadow), face = CouleurQt(clBtnFace);
    struct Sonde
    {
        int X, Y;
        QColor Attendu;
    };
    // Raised outside: light top and left, shadow bottom and right; lowered inside the border.
    const Sonde sondes[] = {{0, 0, clair},   {1, 1, clair},  {59, 39, ombre}, {58, 38, ombre}, {59, 0, ombre},
                            {2, 20, face},   {4, 20, face},  {5, 20, ombre},  {6, 20, ombre},  {54, 20, clair},
                            {30, 34, clair}, {30, 20, face}, {7, 7, face}};
    // Along row 20 from the left: columns 0 and 1 are the outer bevel, 2 to 4 the border in the
    // face colour, 5 and 6 the inner bevel, and the inside starts at 7. The right side mirrors
    // this, with the inner bevel on columns 53 and 54. At the top-right corner, where light and
    // shadow meet, the shadow wins.
    for (const Sonde& s : sondes) {
        EXPECT_EQ(Pixel(image, s.X, s.Y), s.Attendu) << s.X << "," << s.Y;
    }
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("panneau-biseaute")));

    // Disabled: the disabled colour, unless it is none.
    panneau.SetDisabledColor(clRed);
    panneau.setEnabled(false);
    EXPECT_EQ(Pixel(Capturer(panneau), 30, 20), CouleurQt(clRed));
    panneau.SetDisabledColor(clNone);
    // With clNone the disabled panel keeps its usual face colour, though it is still disabled.
    EXPECT_EQ(Pixel(Capturer(panneau), 30, 20), face);
}

TEST_F(Conteneurs, PanneauSkinneFondEtEvenements)
{
    TKXbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursOlive());
    Fond parent;
    parent.resize(70, 30);
    auto* panneau = new TKXSkinPanel(&parent);
    panneau->SetKXSkinData(&skin);
    // These counters are captured by reference, so they must outlive the captures of the panel
    // that raise the events.
    int peintures = 0, avant = 0, apres = 0;
    panneau->OnPaint = [&](QObject* ASender) {
        EXPECT_EQ(ASender, panneau);
        ++peintures;
    };
    // Each size change: the event before, then the one after.
    panneau->OnPreResize = [&](QObject*) {
        // Equal counters on entry mean that the previous pair was closed: two size changes never
        // overlap.
        EXPECT_EQ(avant, apres);
        ++avant;
    };
    panneau->OnPostResize = [&](QObject*) {
        ++apres;
        EXPECT_EQ(avant, apres);
    };
    panneau->setGeometry(10, 5, 50, 20);
    // A hidden widget is told of its size when it is next shown or captured.
    const QImage image = Capturer(parent);
    // At least one, not exactly one: the number of size events depends on how the widget is shown
    // for the capture. What must hold is that both counters agree.
    EXPECT_GE(avant, 1);
    EXPECT_EQ(avant, apres);
    EXPECT_EQ(panneau->size(), QSize(50, 20));
    EXPECT_GE(peintures, 1);
    // The panel covers columns 10 to 59, so 30 falls inside it and 5 on the white ground to its
    // left.
    EXPECT_EQ(Pixel(image, 30, 15), CouleurQt(skin.SkinJeuxCouleurs().CouleurLight));
    EXPECT_EQ(Pixel(image, 5, 15), QColor(Qt::white));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("panneau-skin")));

    TGraphicPanel graphique;
    graphique.resize(20, 10);
    graphique.OnPaint = [&](QObject* ASender) {
        // Qt allows painting on a widget only during its paint event, so OnPaint has to be raised
        // from there. The painter ends with the handler.
        QPainter p(static_cast<QWidget*>(ASender));
        p.fillRect(QRect(0, 0, 5, 5), Qt::red);
    };
    EXPECT_EQ(Pixel(Capturer(graphique), 2, 2), QColor(Qt::red));
}

TEST_F(Conteneurs, TexteCentreTropLargeCommenceDansLeBord)
{
    for (const bool large : {false, true}) {
        QImage image(40, 14, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The painter lives in its own block so that it has ended before the image is read.
            QPainter p(&image);
            p.setFont(QFont(QStringLiteral("Arial"), 8));
            p.setPen(Qt::black);
            TKXEcrireTexte::AfficherChaineDansCanvas(p, image.rect(),
                                                     large ? QStringLiteral("Un texte trop long") : QStringLiteral("i"),
                                                     int(Qt::AlignHCenter | Qt::AlignVCenter));
        }
        // The starting column is the only thing measured, as it tells centring from left
        // alignment.
        const int x = PremiereColonneEncree(image);
        if (large) {
            // Narrowed by 3 on each side and no longer centred.
            EXPECT_GE(x, 3);
            // The inset of 3, plus up to 2 pixels for the blank that a letter may have on its
            // left.
            EXPECT_LE(x, 5);
        } else {
            // A single narrow letter centred in 40 pixels starts a little before column 20; a
            // left-aligned one would start near 3.
            EXPECT_GE(x, 17);
        }
    }
}

TEST_F(Conteneurs, BoutonRetailleSelonCharte)
{
    QPushButton bouton;
    const QString texte = QStringLiteral("Un texte assez long pour passer 45 pixels");
    TKXRetaillageObjet::RetaillerBoutonPourTexte(bouton, texte, true);
    const int largeurTexte = TKXRetaillageObjet::LargeurTexteSelonPolice(QFont(QStringLiteral("Arial"), 8), texte);
    // The formula below holds only from 45 pixels of text, so the test stops if the font makes the
    // text shorter.
    ASSERT_GE(largeurTexte, 45);
    // The text plus 30 pixels. At 45 this gives 75, the width the short text gets below, so the
    // two rules meet without a jump.
    EXPECT_EQ(bouton.width(), largeurTexte + 30);
    EXPECT_EQ(bouton.height(), 26);
    TKXRetaillageObjet::RetaillerBoutonPourTexte(bouton, QStringLiteral("Ok"), true);
    EXPECT_EQ(bouton.width(), 75);
}

TEST_F(Conteneurs, EtiquetteDansSesMarges)
{
    for (const int marge : {0, 10}) {
        TKXLabel etiquette;
        QPalette p = etiquette.palette();
        p.setColor(QPalette::Window, Qt::white);
        // Black on white, because the ink search works on dark pixels.
        p.setColor(QPalette::WindowText, Qt::black);
        etiquette.setPalette(p);
        etiquette.setAutoFillBackground(true);
        etiquette.resize(80, 20);
        etiquette.setText(QStringLiteral("Texte"));
        // Only the left margin changes between the two passes, so the text must move by exactly
        // that amount, give or take the 2 pixels allowed for the letter's own blank.
        etiquette.Marges().SetLeft(marge);
        const int x = PremiereColonneEncree(Capturer(etiquette));
        EXPECT_GE(x, marge);
        EXPECT_LE(x, marge + 2);
    }
}

TEST_F(Conteneurs, CadreSkinneCouleurAvantCreationOuAuParentage)
{
    TKXbsSkinData skin;
    skin.SetSkinJeuxCouleurs(JeuCouleursOlive());
    const QColor claire = CouleurQt(skin.SkinJeuxCouleurs().CouleurLight);
    // Starts as an invalid colour, so the check fails if the creation callback is not run.
    QColor vueALaCreation;
    // The callback runs inside the constructor and must already see the skin's colour in the
    // palette: code that builds the frame's contents there can rely on it.
    TKXSkinFrame avecSkin(nullptr, &skin,
                          [&](TKXSkinFrame& ACadre) { vueALaCreation = ACadre.palette().color(QPalette::Window); });
    EXPECT_EQ(vueALaCreation, claire);
    // The size a frame has when none is given.
    EXPECT_EQ(avecSkin.size(), QSize(320, 240));

    TKXSkinFrame sansSkin;
    // With neither a skin nor a parent to search, the frame stays uninitialised.
    EXPECT_FALSE(sansSkin.IsInitialized());
    // A child on the stack must be destroyed before its parent, which would otherwise delete it.
    // Declared after avecSkin, this frame goes first and detaches itself.
    sansSkin.setParent(&avecSkin);
    EXPECT_EQ(sansSkin.GetKXSkinData(), &skin);
    bool detruit = false;
    {
        TKXSkinFrame cadre;
        // The flag is declared outside the block because the handler writes to it while the frame
        // is being destroyed, at the closing brace.
        cadre.OnDestroy = [&](TKXSkinFrame&) { detruit = true; };
    }
    EXPECT_TRUE(detruit);

    avecSkin.resize(120, 50);
    auto* etiquette = new TKXLabel(&avecSkin);
    etiquette->setGeometry(8, 8, 104, 16);
    etiquette->setText(QStringLiteral("Cadre du skin"));
    auto* panneau = new TKXSkinPanelArrondi(&avecSkin);
    panneau->setGeometry(8, 26, 104, 18);
    panneau->SetBordure(true);
    const QImage image = Capturer(avecSkin);
    // A point outside the label and the panel, so it shows the frame itself.
    EXPECT_EQ(Pixel(image, 2, 2), claire);
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("cadre-skin")));
}

TEST_F(Conteneurs, DegradeHachuresEtCadrePointille)
{
    QImage image(100, 10, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // Runs from red on the left to blue on the right over 100 columns.
        TKXDessinerObjet::DrawGradient(p, QRect(0, 0, 100, 10), true, {clRed, clBlue});
        // One colour is a plain fill, none draws nothing: neither divides by zero.
        TKXDessinerObjet::DrawGradient(p, QRect(0, 0, 10, 2), true, {clLime});
        // Covers the whole image and comes last, so anything it drew would spoil the checks below.
        TKXDessinerObjet::DrawGradient(p, QRect(0, 0, 100, 10), true, {});
    }
    // Column 5, row 1 lies in the 10 by 2 rectangle filled with lime; the other probes are on row
    // 5, below it.
    EXPECT_EQ(Pixel(image, 5, 1), CouleurQt(clLime));
    EXPECT_GT(Pixel(image, 1, 5).red(), 240);
    EXPECT_GT(Pixel(image, 98, 5).blue(), 240);
    const QColor milieu = Pixel(image, 50, 5);
    // Halfway, each colour has half of its 255. The tolerance of 6 allows for rounding and for the
    // way the bands are cut.
    EXPECT_NEAR(milieu.red(), 127, 6);
    EXPECT_NEAR(milieu.blue(), 127, 6);

    QImage hachures(10, 3, QImage::Format_ARGB32);
    hachures.fill(Qt::white);
    TKXDessinerObjet::DessinerHachures(hachures, hachures.rect(), 0, 0, clBlack); // returns
    EXPECT_EQ(Pixel(hachures, 0, 0), QColor(Qt::white));
    // On row 0, columns 0 and 2 are black and column 1 between them stays white. Row 2 is white at
    // column 0, so the image isn't simply filled column by column.
    TKXDessinerObjet::DessinerHachures(hachures, hachures.rect(), 2, 1, clBlack);
    EXPECT_EQ(Pixel(hachures, 0, 0), QColor(Qt::black));
    EXPECT_EQ(Pixel(hachures, 1, 0), QColor(Qt::white));
    EXPECT_EQ(Pixel(hachures, 2, 0), QColor(Qt::black));
    EXPECT_EQ(Pixel(hachures, 0, 2), QColor(Qt::white));

    QImage cadre(6, 6, QImage::Format_ARGB32);
    cadre.fill(Qt::white);
    {
        QPainter p(&cadre);
        DessinerCadrePointille(p, QRect(1, 1, 3, 2), clBlack, true);
        // An empty rectangle draws nothing. It starts on the same point in red, so the black still
        // found at (1, 1) proves it.
        DessinerCadrePointille(p, QRect(1, 1, 0, 2), clRed, true);
    }
    EXPECT_EQ(Pixel(cadre, 1, 1), QColor(Qt::black));
    EXPECT_EQ(Pixel(cadre, 2, 1), QColor(Qt::white));
    // Column 4 is 1 + 3, one past the last column that QRect counts as its own: the frame's right
    // side stands at left plus width.
    EXPECT_EQ(Pixel(cadre, 4, 2), QColor(Qt::black));
    EXPECT_EQ(Pixel(cadre, 0, 0), QColor(Qt::white));
}

} // namespace
