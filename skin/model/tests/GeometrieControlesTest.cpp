#include "skin/model/GeometrieControles.h"
#include "skin/model/MesuresTexte.h"
#include "skin/model/ParcoursActivation.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace orv;

namespace {

using enum TCoinsArrondisKind;

// Whether the pixel (x, y) belongs to the region (its centre is inside, as a fill without
// smoothing takes it).
bool Couvre(const QPainterPath& ARegion, int x, int y)
{
    return ARegion.contains(QPointF(x + 0.5, y + 0.5));
}

TEST(RegionsArrondies, RayonRameneAuPetitCoteEtCoinsCarres)
{
    const TCoinsArrondis tous{akHautGauche, akBasGauche, akHautDroit, akBasDroit};
    // 10 x 10 with radius 8: the radius becomes 10, the region the ellipse inscribed in it.
    const QPainterPath ellipse = CalculerRegion(QRect(0, 0, 10, 10), tous, 8);
    EXPECT_FALSE(Couvre(ellipse, 0, 0));
    EXPECT_FALSE(Couvre(ellipse, 9, 9));
    EXPECT_TRUE(Couvre(ellipse, 5, 0));
    EXPECT_TRUE(Couvre(ellipse, 0, 5));
    EXPECT_TRUE(Couvre(ellipse, 5, 5));
    // The default corners lack the top-left one, whose 10 x 10 square then covers the panel.
    const QPainterPath carre = CalculerRegion(QRect(0, 0, 10, 10), CoinsArrondisParDefaut, 8);
    EXPECT_TRUE(Couvre(carre, 0, 0));
    EXPECT_TRUE(Couvre(carre, 9, 9));

    // No corner: the plain rectangle.
    const QPainterPath rectangle = CalculerRegion(QRect(0, 0, 20, 20), TCoinsArrondis{}, 8);
    for (const QPoint p : {QPoint(0, 0), QPoint(19, 0), QPoint(0, 19), QPoint(19, 19)}) {
        EXPECT_TRUE(Couvre(rectangle, p.x(), p.y())) << p.x() << "," << p.y();
    }
    EXPECT_FALSE(Couvre(rectangle, 20, 10));

    // A larger panel with the default corners: the top-left corner square, the others rounded.
    const QPainterPath panneau = CalculerRegion(QRect(0, 0, 40, 30), CoinsArrondisParDefaut, 8);
    EXPECT_TRUE(Couvre(panneau, 0, 0));
    EXPECT_FALSE(Couvre(panneau, 39, 0));
    EXPECT_FALSE(Couvre(panneau, 0, 29));
    EXPECT_FALSE(Couvre(panneau, 39, 29));
    EXPECT_TRUE(Couvre(panneau, 20, 0));
    EXPECT_TRUE(Couvre(panneau, 39, 15));
    EXPECT_FALSE(Couvre(panneau, 40, 15));
}

TEST(RegionsArrondies, CoinsCoupesDuMode1)
{
    const int w = 20, h = 10;
    const std::set<std::pair<int, int>> coupes = {{0, 0},  {1, 0},  {0, 1},  {0, 8},  {0, 9},  {1, 9},
                                                  {17, 0}, {18, 0}, {19, 0}, {18, 1}, {19, 1}, {19, 2},
                                                  {19, 7}, {18, 8}, {19, 8}, {17, 9}, {18, 9}, {19, 9}};
    const QPainterPath region = CreerRegionCoins(w, h, 1);
    for (int y = -1; y <= h; ++y)
        for (int x = -1; x <= w; ++x) {
            const bool dedans = x >= 0 && y >= 0 && x < w && y < h && !coupes.contains({x, y});
            EXPECT_EQ(Couvre(region, x, y), dedans) << x << "," << y;
        }
    // Any other mode: the whole rectangle; mode 0 rounds every corner a little.
    const QPainterPath entier = CreerRegionCoins(w, h, 7);
    EXPECT_TRUE(Couvre(entier, 0, 0));
    EXPECT_TRUE(Couvre(entier, w - 1, h - 1));
    const QPainterPath arrondi = CreerRegionCoins(w, h, 0);
    EXPECT_FALSE(Couvre(arrondi, 0, 0));
    EXPECT_TRUE(Couvre(arrondi, 10, 0));
    // A control too small for its steps loses them without a fault.
    EXPECT_FALSE(CreerRegionCoins(1, 1, 1).contains(QPointF(0.5, 0.5)));
}

TEST(DispositionGlyphe, PositionsParDispositionEtMarge)
{
    // A 100 x 40 rectangle at (10, 20): centre (60, 40); glyph 16 x 16, text 30 x 12, spacing 4.
    const QRect r(10, 20, 100, 40);
    struct Cas
    {
        int Layout, Marge;
        TDispositionGlyphe Attendu; // tx, ty, gx, gy
    };
    const Cas cas[] = {
        {0, 3, {33, 34, 13, 32}},  {1, 3, {57, 34, 91, 32}},  {2, 3, {45, 43, 52, 23}},  {3, 3, {45, 25, 52, 41}},
        {0, -1, {55, 34, 35, 32}}, {1, -1, {35, 34, 69, 32}}, {2, -1, {45, 44, 52, 24}}, {3, -1, {45, 24, 52, 40}},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(CalculerDispositionGlyphe(c.Layout, r, 16, 16, 30, 12, 4, c.Marge), c.Attendu)
            << c.Layout << " " << c.Marge;
    }
    // Odd sizes: the halves truncate toward zero.
    EXPECT_EQ(CalculerDispositionGlyphe(0, QRect(0, 0, 7, 7), 3, 3, 0, 0, 0, -1), (TDispositionGlyphe{4, 3, 2, 2}));
}

TEST(DessinControles, CadrePointilleDegradeEtHachures)
{
    EXPECT_TRUE(PointsCadrePointille(QRect(5, 5, 0, 10), true).empty());
    // (0, 0) to (3, 2) inclusive: the ten pixels of the outline, every other one lit.
    const std::vector<QPoint> allumes = PointsCadrePointille(QRect(0, 0, 3, 2), true);
    const std::vector<QPoint> attendus = {{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}};
    EXPECT_EQ(allumes, attendus);
    EXPECT_EQ(PointsCadrePointille(QRect(0, 0, 3, 2), false).front(), QPoint(1, 0));

    // Fewer than two colours have no interval: no band, and no division by zero.
    EXPECT_TRUE(BandesDegrade(100, 0).empty());
    EXPECT_TRUE(BandesDegrade(100, 1).empty());
    // Positions rounded half to even: 2.5 gives 2.
    EXPECT_EQ(BandesDegrade(5, 3), (std::vector<TBandeDegrade>{{0, 2}, {2, 5}}));

    const std::vector<TSegmentHachure> ligne0 = SegmentsHachure(0, 10, 2, 1);
    EXPECT_EQ(ligne0, (std::vector<TSegmentHachure>{{0, 1}, {2, 2}, {5, 2}, {8, 2}}));
    // The first run moves by a pixel a row, and wraps.
    EXPECT_EQ(SegmentsHachure(1, 10, 2, 1).front(), (TSegmentHachure{0, 2}));
    EXPECT_EQ(SegmentsHachure(2, 10, 2, 1).front(), (TSegmentHachure{1, 2}));
    // Spacing and thickness 0 never advanced: no run, and the walk ends.
    EXPECT_TRUE(SegmentsHachure(0, 10, 0, 0).empty());
    // Thickness 0 paints the whole row.
    EXPECT_EQ(SegmentsHachure(3, 10, 4, 0), (std::vector<TSegmentHachure>{{0, 4}, {4, 4}, {8, 2}}));
}

// 10 pixels a character.
int Largeur(const QString& ATexte)
{
    return int(ATexte.size()) * 10;
}

TEST(MesuresTexte, TruncateCoupeAvecMarque)
{
    struct Cas
    {
        const char16_t* Texte;
        int Taille;
        const char16_t* Attendu;
    };
    const Cas cas[] = {
        {u"abcdef", 0, u""},
        {u"abcdef", -5, u""},
        {u"abcdef", 61, u"abcdef"},
        {u"abcdef", 60, u"ab..."},
        {u"abcdef", 41, u"a..."},   // "a..." is 40, narrower than 41
        {u"abcdef", 40, u"abcdef"}, // no cut is narrower: the text stays as it was
        {u"", 10, u""},
    };
    for (const Cas& c : cas) {
        QString texte = QString::fromUtf16(c.Texte);
        Truncate(texte, Largeur, c.Taille, QStringLiteral("..."));
        EXPECT_EQ(texte, QString::fromUtf16(c.Attendu)) << c.Taille;
    }
    QString sansCanevas = QStringLiteral("abcdef");
    Truncate(sansCanevas, TMesureurTexte(), 1, QStringLiteral("..."));
    EXPECT_EQ(sansCanevas, QStringLiteral("abcdef"));
}

TEST(MesuresTexte, TruncatePathGardeRacineEtFin)
{
    struct Cas
    {
        const char16_t* Chemin;
        int Caracteres; // the width allowed, in characters
        const char16_t* Attendu;
    };
    const Cas cas[] = {
        // Fits: unchanged; two one-letter folders leave fewer than four characters to cut.
        {u"C:\\Program\\Folder\\Sub\\file.txt", 40, u"C:\\Program\\Folder\\Sub\\file.txt"},
        {u"C:\\a\\b", 2, u"C:\\a\\b"},
        {u"C:\\Program\\Folder\\Sub\\file.txt", 25, u"C:\\Progra...\\Sub\\file.txt"},
        // Cut to the root "C:\", then into the last elements.
        {u"C:\\Program\\Folder\\Sub\\file.txt", 12, u"C:\\...le.txt"},
        // "/" paths have the root "/", and "//host/share/" for a network path.
        {u"/home/utilisateur/documents/rapport.txt", 30, u"/home.../documents/rapport.txt"},
        {u"//serveur/partage/dossier/sous/fichier.txt", 38, u"//serveur/partage/.../sous/fichier.txt"},
        {u"//serveur/partage/dossier/sous/fichier.txt", 30, u"//serveur/partage/...chier.txt"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(TruncatePath(QString::fromUtf16(c.Chemin), Largeur, c.Caracteres * 10), QString::fromUtf16(c.Attendu))
            << QString::fromUtf16(c.Chemin).toStdString() << " " << c.Caracteres;
    }
    EXPECT_EQ(TruncatePath(QStringLiteral("/a/b/c/d"), TMesureurTexte(), 1), QStringLiteral("/a/b/c/d"));
}

TEST(MesuresTexte, BoutonSelonCharteEtEperluettes)
{
    const std::pair<int, int> cas[] = {{44, 75}, {45, 75}, {60, 90}, {0, 75}};
    for (const auto& [texte, largeur] : cas) {
        EXPECT_EQ(LargeurBoutonPourTexte(texte, true), largeur) << texte;
    }
    EXPECT_EQ(LargeurBoutonPourTexte(44, false), 44);
    EXPECT_EQ(DoublerEperluette(QStringLiteral("&Oui && non&")), QStringLiteral("&&Oui &&&& non&&"));
}

// A tree of named nodes: containers, those that pass the state down themselves.
struct ArbreEssai
{
    std::map<char, std::vector<char*>> EnfantsDe;
    std::set<char> Conteneurs, Transmetteurs;
    std::map<char, bool> Actifs;
    bool EstConteneur(char* n) { return Conteneurs.contains(*n); }
    std::vector<char*> Enfants(char* n) { return EnfantsDe[*n]; }
    void SetEnabled(char* n, bool b) { Actifs[*n] = b; }
    bool TransmetActivation(char* n) { return Transmetteurs.contains(*n); }
};

TEST(ParcoursActivation, DescendJusquAuxTransmetteurs)
{
    char a = 'a', b = 'b', c = 'c', d = 'd', e = 'e', f = 'f', g = 'g', h = 'h';
    ArbreEssai arbre;
    arbre.EnfantsDe = {{'a', {&b, &c, &e, &g}}, {'c', {&d}}, {'e', {&f}}, {'g', {&h}}};
    arbre.Conteneurs = {'a', 'c', 'e', 'g'};
    arbre.Transmetteurs = {'e'};
    TransmettreActivation(arbre, &a, false, {&g});
    // b, c and c's child take the state; e takes it and stops the walk (its own setter goes on);
    // the excluded g and its child are left.
    EXPECT_EQ(arbre.Actifs, (std::map<char, bool>{{'b', false}, {'c', false}, {'d', false}, {'e', false}}));

    ArbreEssai feuille;
    TransmettreActivation(feuille, &b, true);
    EXPECT_TRUE(feuille.Actifs.empty());
}

} // namespace
