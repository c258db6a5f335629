// The column painters, run on a recording canvas: the non-editable colour, pictures moving the
// cell's left edge, multi-line texts and the two-text cell.

#include "lists/model/KXInfoColonneClientGraphique.h"
#include "lists/model/tests/CanvasEnregistreur.h"
#include "skin/model/KXbsSkinData.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Paints cells through three column classes onto a canvas that records each fill, picture and
// text, then compares the recorded rectangles and colours with worked values. The fixture's list
// owns the columns and is given the canvas; a test builds a cell description with Cellule, passes
// it to a painter and reads the traces back. Traces accumulate and the brush colour persists
// between calls, so checks that must not influence each other clear the one and reset the other
// first. The last test builds its own small list and compares the text copied from it.
constexpr TColor COULEUR_GRILLE{0x123456};
constexpr TColor COULEUR_SKIN{0x00C0E0};

// A grid drawing on a recording canvas, with one column of each painter class.
struct TPeintresEssai : ::testing::Test
{
    TZubStringList Liste;
    TCanvasEnregistreur Canvas;
    // Borrowed pointers: SetUp moves the columns into Liste, which owns them from then on.
    TKXInfoColonneClientGraphique* Graphique = nullptr;
    TKXInfoColonneSkinnee* Skinnee = nullptr;
    TInfoColonneOVCommun* Commun = nullptr;

    void SetUp() override
    {
        ApplicationGuiEssai();
        Graphique = Ajouter(std::make_unique<TKXInfoColonneClientGraphique>(QStringLiteral("G"), 40, QString()));
        Skinnee = Ajouter(std::make_unique<TKXInfoColonneSkinnee>(QStringLiteral("S"), 40, QString()));
        Commun = Ajouter(std::make_unique<TInfoColonneOVCommun>(QStringLiteral("C"), 40, QString()));
        Liste.SetCanvasExport(&Canvas);
        // A known brush colour makes a painter that leaves the brush alone visible: its fill comes
        // out as COULEUR_GRILLE.
        Canvas.CouleurPinceau = COULEUR_GRILLE;
    }

    template <class T>
    T* Ajouter(std::unique_ptr<T> AColonne)
    {
        // The raw pointer has to be taken before the move, which leaves AColonne empty. Returning
        // T* keeps the concrete class, so tests can call painters the base class may not have.
        T* c = AColonne.get();
        Liste.AjouterInfoColonne(std::move(AColonne));
        return c;
    }

    static TypeInfosCellule Cellule(TListZubDrawState AEtat = 0)
    {
        TypeInfosCellule i;
        // Column 1, row 2, 60 by 24 pixels at the origin: the expected coordinates below are
        // worked out from this size unless a test replaces Rect.
        InitialiserParametresCellule(i, 1, 2, QRect(0, 0, 60, 24), AEtat);
        return i;
    }
};

TEST_F(TPeintresEssai, CouleurDesCellulesNonEditables)
{
    // Both settings are rewritten for every case because the cases share one list; nullptr empties
    // the callback left by the case before.
    const auto skinnee = [this](bool AModeSkin, bool AListeSkin) {
        Liste.SetModeSkin(AModeSkin);
        Liste.CouleurNonEditableSkin = AListeSkin ? std::function<TColor()>([] { return COULEUR_SKIN; }) : nullptr;
    };
    // Selection wins over the non-editable colour, and an editable cell keeps the brush colour.
    // Otherwise the callback's colour is expected when it is set, and white when it is not, with
    // the skin mode on or off.
    struct
    {
        const char* Nom;
        bool ModeSkin, ListeSkin, NonEditable;
        TListZubDrawState Etat;
        TColor Attendue;
    } cas[] = {
        {"sélectionnée: couleur de la grille", true, true, true, gdSelected, COULEUR_GRILLE},
        {"éditable", true, true, false, 0, COULEUR_GRILLE},
        {"liste habillée", true, true, true, 0, COULEUR_SKIN},
        {"grille hors d'une liste habillée", false, false, true, 0, TColor(0xFFFFFF)},
        {"mode habillé sans liste", true, false, true, 0, TColor(0xFFFFFF)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        skinnee(c.ModeSkin, c.ListeSkin);
        Canvas.Traces.clear();
        Canvas.CouleurPinceau = COULEUR_GRILLE;
        Skinnee->AfficherChaine(Cellule(c.Etat), c.NonEditable, QStringLiteral("abc"), DT_LEFT);
        EXPECT_EQ(Canvas.CouleurEn(1, 1), c.Attendue);
        ASSERT_EQ(Canvas.De(TypeTraceDessin::tdTexte).size(), 1u);
        // The text is inset by 2 on the left, right and top but reaches the bottom: 60 - 2 * 2 =
        // 56 wide, 24 - 2 = 22 high.
        EXPECT_EQ(Canvas.De(TypeTraceDessin::tdTexte)[0].Rect, QRect(2, 2, 56, 22));
        // The plain description always takes grey, the common one its list's colour with a
        // margin of 3.
        Canvas.Traces.clear();
        Canvas.CouleurPinceau = COULEUR_GRILLE;
        Graphique->RemplirCouleur(Cellule(c.Etat), c.NonEditable);
        // The first two cases expect the brush colour; the other three expect grey, whatever the
        // skin settings.
        EXPECT_EQ(Canvas.CouleurEn(1, 1), c.Attendue == COULEUR_GRILLE ? COULEUR_GRILLE : TColor(0x808080));
        Canvas.Traces.clear();
        Canvas.CouleurPinceau = COULEUR_GRILLE;
        Commun->AfficherChaineMarge(Cellule(c.Etat), c.NonEditable, QStringLiteral("abc"), DT_LEFT);
        EXPECT_EQ(Canvas.CouleurEn(1, 1), c.Attendue);
        // Only the sides take the wider margin: 60 - 2 * 3 = 54 wide, while the top inset stays 2.
        EXPECT_EQ(Canvas.De(TypeTraceDessin::tdTexte)[0].Rect, QRect(3, 2, 54, 22));
    }
}

TEST_F(TPeintresEssai, FondDeCouleurCedeAuNonEditableEtRendLePinceau)
{
    // A non-editable cell shows grey even though Condition asks for the coloured background;
    // selecting it lets that background through. With Condition false and the cell editable, the
    // brush colour remains.
    struct
    {
        bool NonEditable, Condition;
        TListZubDrawState Etat;
        TColor Fond;
    } cas[] = {
        {true, true, 0, TColor(0x808080)},
        {true, true, gdSelected, TColor(0x0000FF)},
        {false, false, 0, COULEUR_GRILLE},
    };
    for (const auto& c : cas) {
        Canvas.Traces.clear();
        Canvas.CouleurPinceau = COULEUR_GRILLE;
        Graphique->AfficherChaineSurFondDeCouleur(Cellule(c.Etat), c.NonEditable, TColor(0x0000FF), c.Condition,
                                                  QStringLiteral("abc"), DT_LEFT, {TFontStyle::fsBold});
        EXPECT_EQ(Canvas.CouleurEn(1, 1), c.Fond);
        // The painter has to put the brush back, or the next cell drawn on the same canvas would
        // inherit this background.
        EXPECT_EQ(Canvas.CouleurPinceau, COULEUR_GRILLE);
        EXPECT_TRUE(Canvas.De(TypeTraceDessin::tdTexte)[0].Gras);
    }
}

TEST_F(TPeintresEssai, ImagesAGaucheEtIconeDeDeploiement)
{
    QImage image(10, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);

    // Without a picture: filled, rectangle unchanged.
    auto sans = Cellule();
    Graphique->AfficherImageGauche(sans, false, QImage());
    EXPECT_EQ(sans.Rect, QRect(0, 0, 60, 24));
    EXPECT_EQ(Canvas.De(TypeTraceDessin::tdRemplissage).size(), 1u);

    auto avec = Cellule();
    Graphique->AfficherImageGauche(avec, false, image);
    // The picture sits 3 pixels from the left and is centred vertically: (24 - 8) / 2 = 8.
    EXPECT_EQ(Canvas.De(TypeTraceDessin::tdImage).back().Rect, QRect(3, 8, 10, 8));
    // The left edge moves by 3 + 10 + 2 = 15 and the width drops by as much, so the right edge
    // stays at 60.
    EXPECT_EQ(avec.Rect, QRect(15, 0, 45, 24));
    // A text painter after it starts right of the picture; the grid gets the narrowed rectangle.
    Graphique->AfficherChaine(avec, false, QStringLiteral("x"), DT_LEFT);
    // The usual text inset of 2 is added to the moved edge: 15 + 2 = 17.
    EXPECT_EQ(Canvas.De(TypeTraceDessin::tdTexte).back().Rect.left(), 17);
    QRect rendu;
    RestituerParametresCellule(rendu, avec);
    EXPECT_EQ(rendu, avec.Rect);

    Canvas.Traces.clear();
    Graphique->AfficherImage(Cellule(), false, image);
    Graphique->AfficherImageDroite(Cellule(), false, image, false);
    ASSERT_EQ(Canvas.De(TypeTraceDessin::tdImage).size(), 2u);
    // Centred across the cell: (60 - 10) / 2 = 25.
    EXPECT_EQ(Canvas.De(TypeTraceDessin::tdImage)[0].Rect.topLeft(), QPoint(25, 8));
    // Placed against the right edge with 2 pixels left over: 60 - 10 - 2 = 48.
    EXPECT_EQ(Canvas.De(TypeTraceDessin::tdImage)[1].Rect.topLeft(), QPoint(48, 8));
    EXPECT_EQ(Canvas.De(TypeTraceDessin::tdRemplissage).size(), 1u) << "the right picture without filling";

    // The deploy icon: a skin without the picture leaves the cell as it was, filled.
    TKXbsSkinData skin;
    // One description serves all three calls, as a call that finds no picture must leave Rect
    // untouched; only the last one narrows it.
    auto icone = Cellule();
    Commun->AfficherIconeDeploiement(icone, true, true, &skin);
    EXPECT_EQ(icone.Rect, QRect(0, 0, 60, 24));
    skin.AjouterImage(image, QStringLiteral("DeployerDetailLigneFerme"), false, nullptr);
    Commun->AfficherIconeDeploiement(icone, true, true, &skin);
    EXPECT_EQ(icone.Rect, QRect(0, 0, 60, 24)) << "only the closed picture exists";
    // The third argument chooses the picture: false finds the one just added, true found none.
    Commun->AfficherIconeDeploiement(icone, true, false, &skin);
    EXPECT_EQ(icone.Rect, QRect(15, 0, 45, 24));
    EXPECT_EQ(Canvas.De(TypeTraceDessin::tdImage).back().Rect.topLeft(), QPoint(3, 8));
}

TEST_F(TPeintresEssai, TexteSurPlusieursLignes)
{
    // This height is the step between text lines, which gives the tops 2, 12, 22 and so on.
    Liste.SetDefaultRowHeight(10);
    // 40 - 4 = 36 pixels, 6 characters at 6 pixels each.
    auto cellule = Cellule();
    cellule.Rect = QRect(0, 0, 40, 30);
    Graphique->AfficherChaineMultiLigne(cellule, false, QStringLiteral("un deux trois\r\nquatre-cinq z"), DT_LEFT);
    const auto textes = Canvas.De(TypeTraceDessin::tdTexte);
    QStringList lignes;
    QList<int> hauts;
    for (const auto& t : textes) {
        lignes << t.Texte;
        hauts << t.Rect.top();
        EXPECT_EQ(Bas(t.Rect), 30) << "each line fills down to the cell's bottom";
    }
    // "un deux" needs 7 * 6 = 42 pixels and is cut at the space. "quatre-cinq" needs 66 but has no
    // space, so it stays whole and overflows. The line break in the text also starts a new line.
    EXPECT_EQ(lignes, QStringList({QStringLiteral("un"), QStringLiteral("deux"), QStringLiteral("trois"),
                                   QStringLiteral("quatre-cinq"), QStringLiteral("z")}));
    // Lines are not dropped when the cell is full: those at 32 and 42 start below its bottom at 30
    // and are still recorded.
    EXPECT_EQ(hauts, QList<int>({2, 12, 22, 32, 42}));

    Canvas.Traces.clear();
    Graphique->AfficherChaineMultiLigne(cellule, false, QString(), DT_LEFT);
    // An empty text still has to fill the cell, or whatever was drawn there before would remain.
    EXPECT_EQ(Canvas.De(TypeTraceDessin::tdRemplissage).size(), 1u);
    EXPECT_TRUE(Canvas.De(TypeTraceDessin::tdTexte).empty());
}

TEST_F(TPeintresEssai, DeuxTextesEtTitre)
{
    Graphique->AfficherChainesEnCouleur(Cellule(), false, TColor(0xFF), true, QStringLiteral("g"), QStringLiteral("d"));
    const auto textes = Canvas.De(TypeTraceDessin::tdTexte);
    // The left text is recorded first, so index 1 below is the right one; the assertion also
    // protects that access.
    ASSERT_EQ(textes.size(), 2u);
    EXPECT_EQ(textes[1].Texte, QStringLiteral("d"));
    EXPECT_NE(textes[1].Format & DT_RIGHT, 0u);
    EXPECT_EQ(textes[1].Couleur, TColor(0xFF));
    EXPECT_EQ(Canvas.De(TypeTraceDessin::tdRemplissage).size(), 1u) << "the right text does not fill";

    Canvas.Traces.clear();
    // The text colour comes before the background colour in the arguments.
    Graphique->AfficherTitreEnCouleurSurFondEnCouleur(QRect(0, 0, 60, 24), QStringLiteral("Titre"), TColor(0x11),
                                                      TColor(0x22));
    EXPECT_EQ(Canvas.CouleurEn(1, 1), TColor(0x22));
    ASSERT_FALSE(Canvas.De(TypeTraceDessin::tdTexte).empty());
    EXPECT_TRUE(Canvas.De(TypeTraceDessin::tdTexte).back().Gras);
    EXPECT_EQ(Canvas.De(TypeTraceDessin::tdTexte).back().Couleur, TColor(0x11));
}

} // namespace

namespace {

// A column of the screens: its title and cells through the painters.
class TColonneCopie : public TInfoColonneOVCommun
{
public:
    using TInfoColonneOVCommun::TInfoColonneOVCommun;
    void DessinerCellule(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState) override
    {
        TypeInfosCellule infos;
        InitialiserParametresCellule(infos, ACol, ARow, ARect, AState);
        // The row number is part of the text, so the copied result shows which row each cell was
        // drawn for.
        AfficherChaineMarge(infos, true, QStringLiteral("%1 %2").arg(Nom).arg(ARow), DT_LEFT);
    }
    void DessinerCelluleTitre(int32_t, int32_t, QRect& ARect, TListZubDrawState) override { AfficherTitre(ARect, Nom); }
};

TEST(CopieSkinListe, TexteDUnePetiteListe)
{
    ApplicationGuiEssai();
    TZubStringList liste;
    for (const char* nom : {"Nom", "Ville"})
        liste.AjouterInfoColonne(std::make_unique<TColonneCopie>(QString::fromLatin1(nom), 50, QString()));
    liste.SetNombreLignes(2, 0, 0);
    liste.SetTaille(120, 60);
    // Titles come out bare and cells in quotes, with tabs between columns and a line end after
    // every row, the last included. Data rows count from 1 here, below the title row.
    EXPECT_EQ(TexteCopieListe(liste, nullptr, nullptr, {}, {}),
              QStringLiteral("Nom\tVille\r\n\"Nom 1\"\t\"Ville 1\"\r\n\"Nom 2\"\t\"Ville 2\"\r\n"));
}

} // namespace
