// The selection list on screen: the grid takes the model's columns, fixed rows and options, paints
// the check column and the cells through the model, and hands a click on a box back to the model.

#include "lists/widgets/CadreListeSelec.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "lists/widgets/SelectionExemple.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "tests/support/Rendu.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <cstdlib>

using namespace orv;

namespace {

struct TContenuCadre : TContenuSelec
{
    int32_t Nombre = 3;
    TypeLignesSelec Cochees;
    // A line drawn across its row on a band, as a category's.
    int32_t LigneBande = -1;
    static constexpr TColor CouleurBande{0xCC6633};
    bool Actualiser(TListeSelec&, const TypeLignesSelec&, const TypeLignesSelec&) override { return true; }
    bool Remplir(TListeSelec&, TypeLignesSelec& ACoches, TypeLignesSelec& ADecoches, int32_t& ANbLignes, bool) override
    {
        ANbLignes = Nombre;
        ACoches = Cochees;
        ADecoches.clear();
        return false;
    }
    void GetTexteCellule(TListeSelec&, int32_t ACol, int32_t ARow, TypeFondCellule& AFond, QString& ATexte) override
    {
        if (ARow == LigneBande) {
            AFond = ACol == 0 ? cFondNonEditableLigne : cFondRecouvertCellule;
            ATexte = ACol == 0 ? QStringLiteral("Groupe") : QString();
            return;
        }
        ATexte = QStringLiteral("L%1C%2").arg(ARow).arg(ACol);
    }
    void PreparerDessinCellule(TListeSelec&, int32_t, int32_t ARow, bool, TCanvas& ACanvas, QString&, QRect& ARect,
                               uint32_t&) override
    {
        if (ARow != LigneBande)
            return;
        ACanvas.CouleurPinceau = CouleurBande;
        ACanvas.FillRect(ARect);
    }
    void GetTexteTitre(TListeSelec&, int32_t ACol, QString& ATexte) override
    {
        ATexte = QStringLiteral("Titre %1").arg(ACol);
    }
};

// The application exists before the fixture's frame is built.
struct TAvecApplication
{
    TAvecApplication() { ApplicationRendu(); }
};

class CadreListeSelec : public ::testing::Test, private TAvecApplication
{
protected:
    void SetUp() override { ASSERT_TRUE(PolicesRenduPresentes()); }

    void Preparer(TypeOptionsListeSelec AOptions, const std::vector<double>& ATitres)
    {
        Cadre.SetKXSkinData(&SkinOliveExemple());
        AppliquerSkinExemple(Cadre.Liste());
        TListeSelec& m = Cadre.Modele();
        ASSERT_TRUE(m.AffecterContenu(&Contenu, AOptions));
        m.DefinirLignesTitre(ATitres);
        m.DefinirColonnes({0, 1}, {80, -70});
        Cadre.ConstruireColonnes();
        Cadre.resize(260, 160);
    }

    // The frame's rectangle of a grid cell.
    QRect RectCellule(int32_t ACol, int32_t ARow) const
    {
        const QRect r = Cadre.Liste().RectangleCellule(ACol, ARow);
        return QRect(Cadre.Grille().mapTo(&Cadre, r.topLeft()), r.size());
    }

    static bool Contient(const QImage& AImage, const QRect& AZone, const QColor& ACouleur)
    {
        for (int y = AZone.top(); y <= AZone.bottom(); ++y)
            for (int x = AZone.left(); x <= AZone.right(); ++x) {
                const QColor c = Pixel(AImage, x, y);
                if (std::abs(c.red() - ACouleur.red()) <= 40 && std::abs(c.green() - ACouleur.green()) <= 40 &&
                    std::abs(c.blue() - ACouleur.blue()) <= 40)
                    return true;
            }
        return false;
    }

    TContenuCadre Contenu;
    TCadreListeSelec Cadre;
};

TEST_F(CadreListeSelec, LaGrillePrendColonnesEtLignesFixesDuModele)
{
    struct Cas
    {
        const char* Nom;
        TypeOptionsListeSelec Options;
        std::vector<double> Titres;
        int32_t LignesFixes, ColonnesFixes, Colonnes;
    };
    const Cas cas[] = {
        {"cases a cocher et un titre", olsColonneCoche, {1.0}, 1, 1, 3},
        {"deux titres et la ligne de creation", olsLigneCreation, {1.0, 1.5}, 3, 0, 2},
        {"sans titre", 0, {}, 0, 0, 2},
        {"sans lignes verticales", olsSansLignesVerticales, {1.0}, 1, 0, 2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TCadreListeSelec cadre;
        ASSERT_TRUE(cadre.Modele().AffecterContenu(&Contenu, c.Options));
        cadre.Modele().DefinirLignesTitre(c.Titres);
        cadre.Modele().DefinirColonnes({0, 1}, {80, -70});
        cadre.ConstruireColonnes();
        const TZubStringList& l = cadre.Liste();
        EXPECT_EQ(l.FixedRows(), c.LignesFixes);
        EXPECT_EQ(l.FixedCols(), c.ColonnesFixes);
        EXPECT_EQ(l.ColCount(), c.Colonnes);
        EXPECT_EQ(l.RowCount(), c.LignesFixes + Contenu.Nombre);
        // A fixed width is the column's magnitude, not a negative size.
        EXPECT_EQ(l.GetColWidths(c.ColonnesFixes + 1), 70);
        EXPECT_EQ(l.EstLigneCreation(c.LignesFixes - 1), (c.Options & olsLigneCreation) != 0);
        // The check column is as wide as the model counts it; unnamed columns take the list's
        // class name and their content column.
        if (c.ColonnesFixes == 1) {
            EXPECT_EQ(l.GetNomColParRangAffiche(1), QStringLiteral("Check"));
            EXPECT_EQ(l.GetColWidths(0), IconesCocheListeSelec()[0].width() + 2);
        }
        EXPECT_EQ(l.GetNomColParRangAffiche(c.ColonnesFixes + 2), QStringLiteral("TListeSelec_1"));
        const bool lignes = (c.Options & olsSansLignesVerticales) == 0;
        EXPECT_EQ((l.Options() & goVertLine) != 0, lignes);
        EXPECT_EQ((l.Options() & goFixedVertLine) != 0, lignes);
    }
}

TEST_F(CadreListeSelec, LaColonneCochePeintLesCochesDuModele)
{
    Contenu.Cochees = {1};
    Preparer(olsColonneCoche, {1.0});
    Cadre.show();
    QCoreApplication::processEvents();
    const QImage image = Capturer(Cadre);
    const QColor vert(0x00, 0x99, 0x33);
    EXPECT_TRUE(Contient(image, RectCellule(0, 2), vert));
    EXPECT_FALSE(Contient(image, RectCellule(0, 1), vert));
    EXPECT_FALSE(Contient(image, RectCellule(0, 3), vert));
    // Titles and cells come from the content through the model's painters.
    EXPECT_TRUE(
        Contient(image, RectCellule(1, 0).adjusted(2, 2, -2, -2), VersQColor(JeuCouleursOlive().CouleurSombre)));
    EXPECT_TRUE(Contient(image, RectCellule(2, 3).adjusted(2, 2, -2, -2), Qt::black));
}

TEST_F(CadreListeSelec, UnClicSurLaCaseInverseLaCoche)
{
    uint32_t instant = 0;
    Preparer(olsColonneCoche, {1.0});
    // Far apart, so that the two clicks are no double click.
    Cadre.Modele().Instant = [&instant] { return instant += 10000; };
    Cadre.show();
    QCoreApplication::processEvents();
    const QPoint centre = Cadre.Liste().RectangleCellule(0, 2).center();
    Cadre.Liste().MouseDown(TMouseButton::mbLeft, {}, centre.x(), centre.y());
    EXPECT_TRUE(Cadre.Modele().Coches().Contains(1));
    Cadre.Liste().MouseDown(TMouseButton::mbLeft, {}, centre.x(), centre.y());
    EXPECT_FALSE(Cadre.Modele().Coches().Contains(1));
}

// One reference per family of the gallery's page: the header box and checks, two title rows over
// a row that takes no entry, and categories folded then unfolded.
TEST_F(CadreListeSelec, ReferencesParFamille)
{
    struct Cas
    {
        const char* Reference;
        TSelectionExemple (*Creer)();
    };
    const Cas cas[] = {
        {"selection-coches", CreerSelectionCochesExemple},
        {"selection-titres", CreerSelectionTitresExemple},
        {"selection-categories-repliees", [] { return CreerSelectionBalaiseExemple(false); }},
        {"selection-categories-depliees", [] { return CreerSelectionBalaiseExemple(true); }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Reference);
        TSelectionExemple e = c.Creer();
        e.Cadre->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            ComparerReference(Capturer(*e.Cadre), QStringLiteral("lists/widgets"), QString::fromLatin1(c.Reference)));
    }
}

TEST_F(CadreListeSelec, LesCategoriesReplieesCachentLeursElements)
{
    const TSelectionExemple repliees = CreerSelectionBalaiseExemple(false);
    const TSelectionExemple depliees = CreerSelectionBalaiseExemple(true);
    EXPECT_EQ(repliees.Cadre->Liste().RowCount() - repliees.Cadre->Liste().FixedRows(), 2);
    EXPECT_EQ(depliees.Cadre->Liste().RowCount() - depliees.Cadre->Liste().FixedRows(), 7);
}

TEST_F(CadreListeSelec, UneLigneSurToutLaLargeurGardeSaBandeSurChaqueColonne)
{
    Contenu.LigneBande = 1;
    for (TypeOptionsListeSelec options : {TypeOptionsListeSelec(0), TypeOptionsListeSelec(olsColonneCoche)}) {
        SCOPED_TRACE(options);
        Preparer(options, {1.0});
        Cadre.show();
        QCoreApplication::processEvents();
        const QImage image = Capturer(Cadre);
        const int32_t premiere = options == 0 ? 0 : 1;
        const int32_t ligne = 1 + Contenu.LigneBande;
        for (int32_t col = premiere; col <= premiere + 1; ++col) {
            // Right of the name, where only the band is.
            const QRect r = RectCellule(col, ligne);
            const QPoint p(r.right() - 3, r.center().y());
            EXPECT_EQ(Pixel(image, p.x(), p.y()).name(), VersQColor(TContenuCadre::CouleurBande).name())
                << "column " << col;
        }
        // The rows around it keep their own grounds.
        const QPoint dessous = RectCellule(premiere + 1, ligne + 1).center();
        EXPECT_NE(Pixel(image, dessous.x(), dessous.y()).name(), VersQColor(TContenuCadre::CouleurBande).name());
    }
}

TEST_F(CadreListeSelec, UnDefilementCacheLesControlesDeLaGrilleJusquASaFin)
{
    Contenu.Nombre = 30;
    Preparer(0, {1.0});
    Cadre.show();
    QCoreApplication::processEvents();
    auto* editeur = new QLineEdit(Cadre.Grille().viewport());
    editeur->show();
    const QTimer& timer = Cadre.TimerDefilement();
    TZubStringList& l = Cadre.Liste();

    l.ModifierDefilement(true, TypeActionDefilement::adLigneBas, 0);
    EXPECT_TRUE(Cadre.DefilementEnCours());
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 500);
    EXPECT_FALSE(editeur->isVisible());
    // Hidden once per scroll: a control shown again meanwhile is left alone.
    editeur->show();
    l.ModifierDefilement(true, TypeActionDefilement::adLigneBas, 0);
    EXPECT_TRUE(editeur->isVisible());
    EXPECT_TRUE(timer.isActive());

    // The timer's tick ends the scroll; the next one hides the controls again.
    Cadre.FinDefilement();
    EXPECT_FALSE(Cadre.DefilementEnCours());
    EXPECT_FALSE(timer.isActive());
    l.ModifierDefilement(true, TypeActionDefilement::adLigneBas, 0);
    EXPECT_FALSE(editeur->isVisible());

    // Releasing the scroll bar ends it at once.
    emit Cadre.AscenseurV().Barre().sliderReleased();
    EXPECT_FALSE(Cadre.DefilementEnCours());
    EXPECT_FALSE(timer.isActive());
}

} // namespace

// The header box of the check-mode sample sums its rows up (grey while some are checked) and a
// click on it checks every row, then a second click none.
TEST_F(CadreListeSelec, LaCaseDEnTeteResumeLesLignesEtLesCocheToutes)
{
    TSelectionExemple e = CreerSelectionCochesExemple();
    e.Cadre->show();
    QCoreApplication::processEvents();
    TListeSelec& m = e.Cadre->Modele();
    const auto caseEnTete = [&e] {
        const QRect r = e.Cadre->Liste().RectangleCellule(0, 0);
        return QRect(e.Cadre->Grille().mapTo(e.Cadre.get(), r.topLeft()), r.size());
    };
    const QColor vert(0x00, 0x99, 0x33), gris(0x90, 0x90, 0x90);
    EXPECT_EQ(m.EtatCocheGlobal(), cEtatMixte);
    EXPECT_TRUE(Contient(Capturer(*e.Cadre), caseEnTete(), gris));
    EXPECT_FALSE(Contient(Capturer(*e.Cadre), caseEnTete(), vert));

    m.SourisEnfoncee(0, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(m.GetSelection(), (TypeLignesSelec{0, 1, 2, 3, 4}));
    EXPECT_EQ(m.EtatCocheGlobal(), cEtatCoche);
    EXPECT_TRUE(Contient(Capturer(*e.Cadre), caseEnTete(), vert));

    m.SourisEnfoncee(0, 0, 0);
    EXPECT_TRUE(m.GetSelection().empty());
    EXPECT_EQ(m.EtatCocheGlobal(), cEtatDecoche);
}
