// The text export of a list and the cell-text routines: the lines' quoting, what rows and texts
// an export holds, picture cells, and the state given back after a failing painter.

#include "lists/model/ExportCSV.h"
#include "lists/model/ZubStringList.h"
#include "lists/model/tests/CanvasEnregistreur.h"
#include "platform/graphique/CouleursSysteme.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

class Export : public ::testing::Test
{
protected:
    void SetUp() override { ApplicationGuiEssai(); }
};

TEST_F(Export, CitationDesTextes)
{
    struct Cas
    {
        QStringList Textes;
        QChar Separateur;
        QString Ligne;
    };
    const Cas cas[] = {
        {{"Dupont", "Jean"}, u'\t', "Dupont\tJean"},
        {{"a b", "c"}, u'\t', "\"a b\"\tc"},
        {{"dit \"Jo\"", ""}, u';', "\"dit \"\"Jo\"\"\";"},
        {{"x;y", "z"}, u';', "\"x;y\";z"},
        {{"x;y", "z"}, u'\t', "x;y\tz"},
        {{"ligne\nsuite"}, u'\t', "\"ligne\nsuite\""},
        {{QString(QChar(1))}, u'\t', QStringLiteral("\"\u0001\"")},
        {{"", ""}, u'\t', "\t"},
        {{""}, u'\t', "\"\""},
        {{QStringLiteral("Zoë€")}, u'\t', QStringLiteral("Zoë€")},
        // The text stays the user's own: no formula is escaped.
        {{"=SOMME(A1)", "+33 1", "-1", "@x"}, u'\t', "=SOMME(A1)\t\"+33 1\"\t-1\t@x"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(FormaterLigneCSV(c.Textes, c.Separateur), c.Ligne) << c.Ligne.toStdString();
    }
}

// Titles in row 0, "r<row>c<col>" in the data rows; column C draws two texts.
struct TListeExport : TZubStringList
{
    QStringList Evenements;
    TListeExport(int32_t ALignes)
    {
        for (const char* nom : {"A", "B", "C"}) {
            const QString n = QString::fromLatin1(nom);
            AjouterColonne(
                n, 30, QString(), {},
                [n](TZubStringList& L, int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState) {
                    DessinerTexte(*L.GetCanvasDessin(), ARect, QStringLiteral("r%1c%2").arg(ARow).arg(ACol), DT_LEFT);
                    if (n == u'C')
                        L.GetCanvasDessin()->TextOut(0, 0, QStringLiteral("bis"));
                },
                [](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
                    L.GetCanvasDessin()->TextRect(ARect, QStringLiteral("nouveau"), DT_LEFT);
                },
                [n](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
                    DessinerTexte(*L.GetCanvasDessin(), ARect, QStringLiteral("Titre ") + n, DT_CENTER);
                });
        }
        SetNombreLignes(ALignes, 0, 0);
        SetTaille(50, 50);
        SurSauverPointeurs = [this](TZubCustomAbstractList&) { Evenements << QStringLiteral("sauver"); };
        SurAccederAuPremier = [this](TZubCustomAbstractList&, const TListCoord& c) {
            Evenements << QStringLiteral("premier %1").arg(c.Y);
        };
        SurAvancer = [this](TZubCustomAbstractList&, const TListCoord& c) {
            Evenements << QStringLiteral("avancer %1").arg(c.Y);
        };
        SurRestaurerPointeurs = [this](TZubCustomAbstractList&) { Evenements << QStringLiteral("restaurer"); };
    }
};

TEST_F(Export, TitresEtToutesLesLignesMemeHorsDeVue)
{
    TListeExport l(3);
    l.SetLigneHaut(3);
    QStringList lignes;
    int32_t colonnes = 0;
    ExporterCSV(l, u';', nullptr, lignes, nullptr, colonnes, {}, {});
    EXPECT_EQ(colonnes, 3);
    EXPECT_EQ(lignes, (QStringList{"\"Titre A\";\"Titre B\";\"Titre C\"", "r1c0;r1c1;\"r1c2 bis\"",
                                   "r2c0;r2c1;\"r2c2 bis\"", "r3c0;r3c1;\"r3c2 bis\""}));
    EXPECT_EQ(l.Evenements, (QStringList{"sauver", "premier 1", "avancer 2", "avancer 3", "restaurer"}));
    // Nothing moved and the list draws on its own canvas again.
    EXPECT_EQ(l.TopRow(), 3);
    EXPECT_EQ(l.GetCanvasDessin(), nullptr);
}

TEST_F(Export, LigneDeCreationOmiseEtTitresSeuls)
{
    // The creation line as only fixed row: the data rows alone.
    TListeExport avecCreation(2);
    avecCreation.SetZubOptions(AvecCreation);
    QStringList lignes;
    int32_t colonnes = 0;
    ExporterCSV(avecCreation, u'\t', nullptr, lignes, nullptr, colonnes, {}, {});
    EXPECT_EQ(lignes, (QStringList{"r1c0\tr1c1\t\"r1c2 bis\"", "r2c0\tr2c1\t\"r2c2 bis\""}));

    // Only fixed rows: the titles alone, and no data walk.
    TListeExport titres(0);
    ASSERT_EQ(titres.RowCount(), titres.FixedRows());
    ExporterCSV(titres, u'\t', nullptr, lignes, nullptr, colonnes, {}, {});
    EXPECT_EQ(lignes, (QStringList{"\"Titre A\"\t\"Titre B\"\t\"Titre C\""}));
    EXPECT_TRUE(titres.Evenements.isEmpty());

    // Without fixed rows every row is walked.
    TListeExport sansTitre(2);
    sansTitre.SetFixedRows(0);
    ExporterCSV(sansTitre, u'\t', nullptr, lignes, nullptr, colonnes, {}, {});
    EXPECT_EQ(sansTitre.Evenements.first(), QStringLiteral("sauver"));
    EXPECT_EQ(sansTitre.Evenements[1], QStringLiteral("premier 0"));
}

TEST_F(Export, CellulesImages)
{
    TZubStringList l;
    QImage image(4, 4, QImage::Format_RGB32);
    image.setText(QStringLiteral("Nom"), QStringLiteral("COCHEVERTE"));
    const auto dessinImage = [image](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
        L.GetCanvasDessin()->Draw(ARect.x(), ARect.y(), image);
    };
    l.AjouterColonne(QStringLiteral("Coche"), 20, QString(), {}, dessinImage, {}, {});
    l.AjouterColonne(QStringLiteral("Autre"), 20, QString(), {}, dessinImage, {}, {});
    l.SetNombreLignes(2, 0, 0);

    // Without hint event nor replacement: empty cells, the picture's name collected once.
    QStringList lignes, images;
    int32_t colonnes = 0;
    ExporterCSV(l, u'\t', nullptr, lignes, &images, colonnes, {}, {});
    EXPECT_EQ(lignes, (QStringList{"\t", "\t", "\t"}));
    EXPECT_EQ(images, (QStringList{"COCHEVERTE"}));

    // The hint event answers first, for data rows only; the provider fills what it leaves.
    int emetteur = 0;
    std::vector<std::tuple<void*, int32_t, int32_t>> demandes;
    const TSurAccederHintEvent hint = [&](void* AEmetteur, int32_t AColonne, int32_t ALigne, QString&, int32_t&) {
        demandes.emplace_back(AEmetteur, AColonne, ALigne);
        return AColonne == 1 ? QStringLiteral("oui") : QString();
    };
    const TFournisseurTexteRemplacementImage fournisseur = [](const QImage&, QString& ATexte) {
        ATexte = QStringLiteral("(X)");
        return true;
    };
    images.clear();
    ExporterCSV(l, u'\t', &emetteur, lignes, &images, colonnes, hint, fournisseur);
    EXPECT_EQ(lignes, (QStringList{"\t", "oui\t(X)", "oui\t(X)"}));
    EXPECT_TRUE(images.isEmpty());
    ASSERT_EQ(demandes.size(), 4u);
    EXPECT_EQ(demandes[3], std::make_tuple(static_cast<void*>(&emetteur), 2, 2));
}

TEST_F(Export, UnPeintreQuiEchoueRendLEtatDeLaListe)
{
    TListeExport l(5);
    l.SetTaille(200, 60);
    l.SetLigneHaut(4);
    l.AjouterColonne(QStringLiteral("D"), 30, QString(), {},
                     [](TZubStringList&, int32_t, int32_t ARow, QRect&, TListZubDrawState) {
                         if (ARow == 4)
                             throw EInvalidListOperation(QStringLiteral("panne"));
                     },
                     {}, {});
    l.SetLigneHaut(4);
    QStringList lignes;
    int32_t colonnes = 0;
    EXPECT_THROW(ExporterCSV(l, u'\t', nullptr, lignes, nullptr, colonnes, {}, {}), EInvalidListOperation);
    EXPECT_EQ(l.TopRow(), 4);
    EXPECT_EQ(l.GetCanvasDessin(), nullptr);
}

TEST_F(Export, RoutinesDeTexte)
{
    TCanvasEnregistreur c;
    // Single line unless word-broken, always without prefix; the background mode comes back.
    DessinerTexte(c, QRect(0, 0, 100, 20), QStringLiteral("a&b"), DT_RIGHT);
    DessinerTexte(c, QRect(0, 0, 100, 20), QStringLiteral("long"), DT_WORDBREAK);
    // Centred and too wide (10 x 6 + 4 > 40 + 1): narrowed by 3 a side, left-aligned unless word-broken.
    DessinerTexte(c, QRect(0, 0, 40, 20), QStringLiteral("0123456789"), DT_CENTER);
    DessinerTexte(c, QRect(0, 0, 40, 20), QStringLiteral("0123456789"), DT_CENTER | DT_WORDBREAK);
    // Just fitting (39 + 1 is not below 36 + 4): kept centred.
    DessinerTexte(c, QRect(0, 0, 39, 20), QStringLiteral("012345"), DT_CENTER);
    const auto t = c.De(TypeTraceDessin::tdTexte);
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].Format, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(t[1].Format, DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_EQ(t[2].Format, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(t[2].Rect, QRect(3, 0, 34, 20));
    EXPECT_EQ(t[3].Format, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_EQ(t[3].Rect, QRect(3, 0, 34, 20));
    EXPECT_EQ(t[4].Format, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    for (const auto& trace : t) {
        EXPECT_TRUE(trace.FondTransparent);
    }
    EXPECT_FALSE(c.FondTransparent);

    // Margins, with and without the fill.
    TCanvasEnregistreur m;
    m.CouleurPinceau = TColor(0x123456);
    RemplirEtDessinerTexte(m, QRect(10, 10, 100, 20), 3, 2, QStringLiteral("x"), DT_LEFT);
    DessinerTexteMarge(m, QRect(10, 10, 100, 20), 3, 2, QStringLiteral("y"), DT_LEFT);
    ASSERT_EQ(m.Traces.size(), 3u);
    EXPECT_EQ(m.Traces[0].Quoi, TypeTraceDessin::tdRemplissage);
    EXPECT_EQ(m.Traces[0].Rect, QRect(10, 10, 100, 20));
    EXPECT_EQ(m.Traces[1].Rect, QRect(13, 12, 94, 18));
    EXPECT_EQ(m.Traces[2].Rect, QRect(13, 12, 94, 18));

    // Centred in the middle; inactive embossed, highlight one pixel right and down, then shadow.
    TCanvasEnregistreur centre;
    DessinerTexteCentre(centre, QRect(0, 0, 100, 41), QStringLiteral("abc"), true);
    ASSERT_EQ(centre.Traces.size(), 2u);
    // Block 18 x 13: dx = 100 - 18 - 4 = 78, dy = 28; an active text takes a = 1 off both:
    // (78 - 1) / 2 = 38 and (28 - 1) / 2 = 13, truncated.
    EXPECT_EQ(centre.Traces[1].Rect, QRect(38, 13, 24, 15));
    TCanvasEnregistreur relief;
    DessinerTexteCentre(relief, QRect(0, 0, 100, 41), QStringLiteral("abc"), false);
    ASSERT_EQ(relief.Traces.size(), 3u);
    EXPECT_EQ(relief.Traces[1].Rect, QRect(40, 15, 22, 13));
    EXPECT_EQ(relief.Traces[1].Couleur, clBtnHighlight);
    EXPECT_EQ(relief.Traces[2].Rect, QRect(39, 14, 22, 13));
    EXPECT_EQ(relief.Traces[2].Couleur, clBtnShadow);
    EXPECT_EQ(relief.CouleurPolice, clBtnShadow);
    TCanvasEnregistreur vide;
    DessinerTexteCentre(vide, QRect(0, 0, 100, 41), QString(), true);
    EXPECT_EQ(vide.Traces.size(), 1u);
}

} // namespace
