// Page "fenetres": the title bands (principal, secondary, dialog active and inactive, with a
// caption that wraps), the balloon in its four positions, the rounded and white rounded hints,
// the default skinned rounded form active and inactive, the bullet title, and the drag ghost on
// and off its target with the information bubble.

#include "Galerie.h"

#include "skin/model/KXConstantes.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXHint.h"
#include "skin/widgets/KXPanelTitre.h"
#include "skin/widgets/KXPuceTitre.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/VclFanto.h"

#include <QApplication>

using namespace orv;

namespace galerie {

namespace {

// Pictures window decorations one by one: title bands, balloons, hints, a rounded form, a bullet
// title and drag ghosts. Each helper builds its own widgets, sets them up, captures them and
// returns the image, so the helpers share no state and can run in any order. A number or a flag
// chooses the variant, and the page function pairs it with a label, by position in an array where
// there are four variants. Balloons and ghosts are placed on a fixed 1920 by 1080 area instead of
// the real screen, which keeps their placement independent of the machine.
QImage Bande(int AGenre, const QString& ALibelle, int ALargeur = 260)
{
    // Declared before the panel, the skin is destroyed after it, so the panel and its band never
    // hold the address of a skin that is gone.
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel sol;
    sol.resize(ALargeur + 8, 80);
    sol.SetKXSkinData(&olive);
    TKXSkinCustomPanelTitre* b = nullptr;
    // 0 is the principal band, 1 the secondary one, 2 the active dialog band and 3, like any other
    // higher value, the inactive one. Both classes are then handled through their common base.
    if (AGenre <= 1) {
        auto* t = new TKXSkinPanelTitre(&sol);
        if (AGenre == 1)
            t->SetTypeTitre(EnumTypeTitre::TT_Secondaire);
        b = t;
    } else {
        auto* d = new TKXSkinPanelTitreDlg(&sol);
        d->SetActive(AGenre == 2);
        b = d;
    }
    b->setGeometry(4, 4, ALargeur, 22);
    b->SetBouton(TBoutonTitre::Fermer, true);
    b->SetBouton(TBoutonTitre::Aide, true);
    b->SetBouton(TBoutonTitre::Configuration, true);
    b->SetKXSkinData(&olive);
    b->SetCaption(ALibelle);
    // The height is read back only now because a caption that wraps can make the band taller than
    // the 22 set above. The added 8 keeps the margin of 4 on each side: a band of 22 gives a panel
    // of 30.
    sol.resize(ALargeur + 8, b->height() + 8);
    sol.show();
    QApplication::processEvents();
    QImage image = Capture(sol);
    sol.hide();
    return image;
}

QImage Bulle(int APosition)
{
    const TRectE ecran{0, 0, 1920, 1080};
    // The two arrays go together by index, and APosition must be from 0 to 3. Case 0 has room all
    // round, case 1 ends at 1910 near the right edge, case 2 ends at 1075 near the bottom, and
    // case 3 is close to both, which leads the balloon to its four positions.
    const TRectE controles[] = {
        {500, 500, 600, 520}, {1850, 500, 1910, 520}, {500, 1060, 600, 1075}, {1900, 1060, 1915, 1075}};
    const QPoint curseurs[] = {{510, 525}, {1860, 525}, {510, 1070}, {1905, 1065}};
    TKXHintBulle bulle;
    bulle.ActiverDans(QStringLiteral("Fermer la fenêtre sans enregistrer les modifications"), curseurs[APosition],
                      controles[APosition], ecran);
    QImage image = Capture(bulle);
    bulle.hide();
    return image;
}

QImage HintArrondi(bool ABlanc)
{
    // The white hint is held through the plain hint's type, so both are activated and captured in
    // the same way.
    std::unique_ptr<TKXHintArrondi> hint(ABlanc ? new TKXHintArrondiBlanc : new TKXHintArrondi);
    hint->Activer(QStringLiteral("Cours de l'après-midi"), QPoint(100, 100), 300, nullptr);
    QImage image = Capture(*hint);
    hint->hide();
    return image;
}

QImage Forme(bool AActive)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinFormArrondie forme;
    forme.SetCaption(QStringLiteral("Paramètres"));
    forme.BarreDeTitre()->SetBouton(TBoutonTitre::Aide, true);
    forme.SetKXSkinData(&olive);
    // The title bar is given the skin as well as the form, and the active state is then set
    // explicitly so that the picture does not depend on which window has the focus.
    forme.BarreDeTitreSkin()->SetKXSkinData(&olive);
    forme.SetActif(AActive);
    QImage image = Capture(forme);
    return image;
}

QImage Puce()
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel sol;
    sol.resize(230, 30);
    sol.SetKXSkinData(&olive);
    auto* p = new TKXSkinPuceTitre(&sol);
    p->setGeometry(5, 5, 220, 18);
    p->SetCaption(QStringLiteral("Options d'affichage"));
    p->SetKXSkinData(&olive);
    sol.show();
    Capture(sol); // the first paint sets the title's height
    QImage image = Capture(sol);
    sol.hide();
    return image;
}

// The ghost over a drop target (inside: yellow, outside: red) and the information bubble.
QImage FantomePlace(int AGenre)
{
    const TRectE bureau{0, 0, 1920, 1080};
    TFantome f;
    if (AGenre < 2) {
        f.SetCaption(QStringLiteral("Sélection"));
        // The width follows the caption: its measured advance plus 10.
        f.resize(f.fontMetrics().horizontalAdvance(f.Caption()) + 10, 20);
        // The target is 40 by 30. The point (5, 5) falls inside it, while (50, 5) is past its
        // width, which gives the second colour.
        PositionnerFantomeSurCibleDans(f, {300, 300}, AGenre == 0 ? QPoint(5, 5) : QPoint(50, 5), 40, 30, bureau);
    } else {
        f.FBulle = true;
        f.FAvecPointe = true;
        f.FSansCadre = true;
        f.SetCaption(QStringLiteral("Cours de 8h00 à 9h00\r\nSalle 12"));
        f.resize(120, 40);
        // The ghost is 120 wide. From x = 100 it has room to the right; from 1880 it would reach
        // 2000, beyond the 1920 of the area, so it has to go to the other side with its point on
        // the right.
        PositionnerFantomeDans(f, {AGenre == 2 ? 100 : 1880, 500}, true, bureau);
    }
    QImage image = Capture(f);
    f.hide();
    return image;
}

} // namespace

std::vector<TypeVignette> RendrePageFenetres()
{
    std::vector<TypeVignette> v;
    // The order must match the numbers that Bande takes, since the index serves both as label and
    // as variant.
    const char* genres[] = {"principal", "secondaire", "dialogue actif", "dialogue inactif"};
    for (int g = 0; g < 4; ++g)
        v.push_back({QStringLiteral("bande de titre"), QString::fromUtf8(genres[g]),
                     Bande(g, QStringLiteral("Emploi du temps"))});
    // The band is narrowed from the default 260 to 200 so that this caption has to wrap.
    v.push_back({QStringLiteral("bande de titre"), QStringLiteral("libelle long"),
                 Bande(0, QStringLiteral("Un titre bien trop long pour tenir sur une seule ligne de la bande"), 200)});
    const char* positions[] = {"dessous a droite", "dessous", "dessus a droite", "dessus"};
    for (int p = 0; p < 4; ++p)
        v.push_back({QStringLiteral("bulle"), QString::fromUtf8(positions[p]), Bulle(p)});
    v.push_back({QStringLiteral("conseil arrondi"), QStringLiteral("jaune"), HintArrondi(false)});
    v.push_back({QStringLiteral("conseil arrondi"), QStringLiteral("blanc"), HintArrondi(true)});
    v.push_back({QStringLiteral("forme arrondie"), QStringLiteral("active"), Forme(true)});
    v.push_back({QStringLiteral("forme arrondie"), QStringLiteral("inactive"), Forme(false)});
    v.push_back({QStringLiteral("titre a puce"), QStringLiteral("Olive"), Puce()});
    // The first two labels go with the ghost over its target, the last two with the bubble, in the
    // order of the numbers FantomePlace tests.
    const char* fantomes[] = {"sur la cible", "hors de la cible", "bulle pointe a gauche", "bulle pointe a droite"};
    for (int f = 0; f < 4; ++f)
        v.push_back({QStringLiteral("fantome"), QString::fromUtf8(fantomes[f]), FantomePlace(f)});
    return v;
}

} // namespace galerie
