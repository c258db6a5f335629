// The list as a list of records, without a display: the selection, the keys with and without
// Ctrl, the type-ahead, the clicks with their modifiers, the drag timers and the ghost, the title
// hints held by the right button, and the context menu. A small window records what the list asks
// of it.

#include "lists/model/ZubStringList.h"
#include "skin/model/ReglesSaisie.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

class Interaction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationGuiEssai();
        EtatTouchesListe = 0;
    }
};

// The window: a 200 x 100 client whose screen origin is (1000, 500).
struct TFenetreEssai : IFenetreListe
{
    QSize Client{200, 100};
    int Focus = 0;
    int Minuterie = 0; // the delay of the pending timer, 0 when none
    bool Capture = false;
    int32_t Curseur = 0;
    int BullesAnnulees = 0;
    std::vector<TypeFantomeListe> Fantomes;
    std::vector<QPoint> Menus;

    QSize TailleClient() const override { return Client; }
    void Invalider(const QRect&) override {}
    void InvaliderTout() override {}
    void DefilerContenu(int, int, const QRect&) override {}
    void AppliquerBarres(int32_t, int32_t, int32_t, int32_t) override {}
    int LargeurZero() const override { return 8; }
    void PrendreFocus() override { ++Focus; }
    QPoint VersEcran(const QPoint& AClient) const override { return AClient + QPoint(1000, 500); }
    void DemarrerMinuterieGlisser(int AMs) override { Minuterie = AMs; }
    void ArreterMinuterieGlisser() override { Minuterie = 0; }
    void AppliquerFantome(const TypeFantomeListe& AFantome) override { Fantomes.push_back(AFantome); }
    void CapturerSouris(bool ACapturer) override { Capture = ACapturer; }
    void AppliquerCurseur(int32_t ACurseur) override { Curseur = ACurseur; }
    void AnnulerBulleSysteme() override { ++BullesAnnulees; }
    bool OuvrirMenuContextuel(const QPoint& AClient) override
    {
        Menus.push_back(AClient);
        return true;
    }
    const TypeFantomeListe& Dernier() const { return Fantomes.back(); }
};

// Five columns of 39 + 1 pixels, one title row and 20 data rows of 19 + 1: four data rows fit
// under the title in the 100-pixel client (the page), the top row goes down to 17.
struct TListeEssai : TZubStringList
{
    TFenetreEssai Fenetre;
    int Selections = 0;
    int Infos = 0;
    int Clics = 0;
    int Suppressions = 0;
    std::vector<TListCoord> DemandesSuppression;

    TListeEssai()
    {
        for (const char* nom : {"N", "Identifiant", "Nom", "Prénom", "Profil"})
            AjouterColonne(QString::fromUtf8(nom), 39, QString(), {}, {}, {}, {});
        SetFixedCols(1);
        SetNombreLignes(20, 0, 0);
        SetTaille(204, 104);
        SetFenetre(&Fenetre);
        SurSelection = [this](TZubCustomAbstractList&) { ++Selections; };
        SurAfficherInfos = [this](TZubCustomAbstractList&) { ++Infos; };
        OnClick = [this](TZubCustomAbstractList&) { ++Clics; };
        SurSuppression = [this](TZubCustomAbstractList&) { ++Suppressions; };
        SurRequeteSuppression = [this](TZubCustomAbstractList&, const TListCoord& ACellule) {
            DemandesSuppression.push_back(ACellule);
            return true;
        };
    }
    QPoint Centre(int32_t ACol, int32_t ARow) const { return RectangleCellule(ACol, ARow).center(); }
    void Clic(int32_t ACol, int32_t ARow, TShiftState AShift = 0, TMouseButton AButton = TMouseButton::mbLeft)
    {
        const QPoint p = Centre(ACol, ARow);
        MouseDown(AButton, AShift, p.x(), p.y());
        MouseUp(AButton, AShift, p.x(), p.y());
    }
    void Touche(int AKey, TShiftState AShift = 0)
    {
        int key = AKey;
        KeyDown(key, AShift);
    }
    std::vector<uint32_t> Lignes() const
    {
        std::vector<uint32_t> lignes;
        for (int32_t i = 1; i <= NombreLignesSelectionnees(); ++i)
            lignes.push_back(GetLigneSelectionnee(i));
        return lignes;
    }
};

using Lignes = std::vector<uint32_t>;

TEST_F(Interaction, OperationsDeSelection)
{
    TListeEssai l;
    EXPECT_TRUE(l.SelectionnerLigne(3));
    EXPECT_FALSE(l.SelectionnerLigne(3));
    EXPECT_TRUE(l.SelectionnerLigne(1));
    EXPECT_EQ(l.Lignes(), (Lignes{1, 3}));
    EXPECT_EQ(l.GetLigneSelectionnee(0), 0u);
    EXPECT_EQ(l.GetLigneSelectionnee(3), 0u);
    EXPECT_TRUE(l.DeselectionnerLigne(1));
    EXPECT_FALSE(l.DeselectionnerLigne(1));
    EXPECT_EQ(l.Selections, 0); // none of these notifies
    l.ToutDeselectionner();
    EXPECT_EQ(l.NombreLignesSelectionnees(), 0);
    EXPECT_EQ(l.Selections, 1);
    EXPECT_EQ(l.Infos, 1);
    l.SetLignesSelectionnees({0, 4});
    EXPECT_EQ(l.Lignes(), (Lignes{1, 5}));

    // The unique selection asks the request and ignores fixed rows.
    l.SurRequeteSelection = [](TZubCustomAbstractList&, const TListCoord& ACellule) { return ACellule.Y != 7; };
    l.SelectionnerLigneUnique({1, 7});
    l.SelectionnerLigneUnique({1, 0});
    EXPECT_EQ(l.Lignes(), (Lignes{1, 5}));
    l.SelectionnerLigneUnique({1, 6});
    EXPECT_EQ(l.Lignes(), (Lignes{6}));
    EXPECT_EQ(l.Selections, 2);

    // A selection off the page scrolls it in: to the top when above, to the bottom when below.
    l.SetLignesSelectionnees({11});
    l.AfficherSelection();
    EXPECT_EQ(l.TopRow(), 9); // row 12 is the last fully visible
    l.SetLigneHaut(15);
    l.AfficherSelection();
    EXPECT_EQ(l.TopRow(), 12);
    l.AfficherSelection(); // on the page: nothing moves
    EXPECT_EQ(l.TopRow(), 12);
}

// Each key after the one before, from the current cell (1, 1) and an empty selection.
TEST_F(Interaction, TouchesSansCtrl)
{
    TListeEssai l;
    struct Cas
    {
        int Touche;
        uint32_t Selection; // the data row selected alone
        int32_t Row;
        int32_t TopRow;
    };
    const Cas cas[] = {
        {Qt::Key_Down, 1, 1, 1}, // the first Down selects the current row without moving
        {Qt::Key_Down, 2, 2, 1},     {Qt::Key_End, 20, 20, 17}, {Qt::Key_Home, 1, 1, 1}, {Qt::Key_PageDown, 5, 5, 5},
        {Qt::Key_PageDown, 9, 9, 9}, {Qt::Key_PageUp, 5, 5, 5}, {Qt::Key_Up, 4, 4, 4},   {Qt::Key_PageUp, 1, 1, 1},
        {Qt::Key_Up, 1, 1, 1},       {Qt::Key_Left, 1, 1, 1},   {Qt::Key_Tab, 1, 1, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Touche);
        l.Touche(c.Touche);
        EXPECT_EQ(l.Lignes(), Lignes{c.Selection});
        EXPECT_EQ(l.Row(), c.Row);
        EXPECT_EQ(l.TopRow(), c.TopRow);
        EXPECT_EQ(l.Col(), 1);
    }
    // Page Down near the end stops at the last row.
    l.Touche(Qt::Key_End);
    l.Touche(Qt::Key_PageUp);
    l.Touche(Qt::Key_PageDown);
    EXPECT_EQ(l.Lignes(), Lignes{20});
    EXPECT_GT(l.Fenetre.Focus, 0);
}

TEST_F(Interaction, TouchesAvecCtrlGardentLaSelection)
{
    TListeEssai l;
    l.SelectionnerLigne(3);
    struct Cas
    {
        int Touche;
        TListCoord Courant;
        int32_t TopRow;
    };
    const Cas cas[] = {
        {Qt::Key_Down, {1, 1}, 2}, {Qt::Key_Down, {1, 1}, 3},   {Qt::Key_PageDown, {1, 6}, 3},
        {Qt::Key_Up, {1, 6}, 2},   {Qt::Key_PageUp, {1, 2}, 2}, {Qt::Key_End, {4, 20}, 2},
        {Qt::Key_Home, {1, 1}, 2}, {Qt::Key_Up, {1, 1}, 1},     {Qt::Key_Up, {1, 1}, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Touche);
        l.Touche(c.Touche, ssCtrl);
        EXPECT_EQ(l.Courant(), c.Courant);
        EXPECT_EQ(l.TopRow(), c.TopRow);
        EXPECT_EQ(l.Lignes(), Lignes{3});
    }
    EXPECT_EQ(EtatTouchesListe, ssCtrl);
    // With Shift the anchor stays where it was.
    l.Touche(Qt::Key_End, ssCtrl | ssShift);
    EXPECT_EQ(l.Ancre(), (TListCoord{1, 1}));
}

TEST_F(Interaction, SuppressionParLaToucheEtListeSansLignes)
{
    TListeEssai l;
    l.SetZubOptions(AvecMultiSelec | AvecSuppression);
    l.Touche(Qt::Key_Delete);
    EXPECT_TRUE(l.DemandesSuppression.empty());
    l.SelectionnerLigne(7);
    l.SelectionnerLigne(4);
    l.Touche(Qt::Key_Delete);
    // Only the first selected row is asked, at the first scrolling column.
    ASSERT_EQ(l.DemandesSuppression.size(), 1u);
    EXPECT_EQ(l.DemandesSuppression[0], (TListCoord{1, 4}));
    EXPECT_EQ(l.Suppressions, 1);
    l.SurRequeteSuppression = [](TZubCustomAbstractList&, const TListCoord&) { return false; };
    l.Touche(Qt::Key_Delete);
    EXPECT_EQ(l.Suppressions, 1);

    // Without data rows no key selects anything.
    l.ViderSelection();
    l.SetNombreLignes(0, 0, 0);
    l.Touche(Qt::Key_Down);
    l.Touche(Qt::Key_End);
    EXPECT_EQ(l.NombreLignesSelectionnees(), 0);
}

TEST_F(Interaction, SansSelectionRienNeSeSelectionne)
{
    TListeEssai l;
    l.SetZubOptions(SansSelection | AvecMultiSelec);
    EXPECT_EQ(l.ZubOptions(), SansSelection);
    l.SurParseur = [](TZubCustomAbstractList&, const QString&) { return 3; };
    l.Touche(Qt::Key_Down);
    l.Touche(Qt::Key_End);
    QChar c(u'a');
    l.KeyPress(c);
    l.Clic(2, 3);
    l.Clic(2, 4, ssCtrl);
    l.Clic(2, 5, ssShift);
    EXPECT_EQ(l.NombreLignesSelectionnees(), 0);
}

TEST_F(Interaction, RechercheRapide)
{
    TListeEssai l;
    const QStringList noms = {"Durand", "Dupont", "Leroy", "Martin", "Moreau", "Petit"};
    std::vector<QString> demandes;
    l.SurParseur = [&](TZubCustomAbstractList&, const QString& ATexte) {
        demandes.push_back(ATexte);
        for (qsizetype i = 0; i < noms.size(); ++i)
            if (noms[i].startsWith(ATexte, Qt::CaseInsensitive))
                return int32_t(i + 1);
        return -1;
    };
    int64_t temps = 10000;
    l.Horloge = [&] { return temps; };
    const auto frapper = [&](QChar ACar) {
        QChar c = ACar;
        l.KeyPress(c);
        temps += 300;
    };
    frapper(u'm');
    EXPECT_EQ(l.Lignes(), Lignes{4});
    frapper(u'o');
    EXPECT_EQ(l.Lignes(), Lignes{5});
    frapper(u'x'); // no name: nothing moves
    EXPECT_EQ(l.Lignes(), Lignes{5});
    frapper(u'\b');
    EXPECT_EQ(l.TextesRechercheRapide().Texte, QStringLiteral("mo"));
    // After more than a second the text starts afresh.
    temps += 1001;
    frapper(u'p');
    EXPECT_EQ(l.Lignes(), Lignes{6});
    EXPECT_EQ(demandes.back(), QStringLiteral("p"));
    // Backspace on an empty text leaves it empty and still asks.
    temps += 2000;
    frapper(u'\b');
    EXPECT_EQ(demandes.back(), QString());
    // Keys that are no text are not searched; Enter is swallowed while the list edits.
    const size_t avant = demandes.size();
    frapper(QChar(u'\t'));
    EXPECT_EQ(demandes.size(), avant);
    l.SetZubOptions(AvecModification);
    QChar entree(u'\r');
    l.KeyPress(entree);
    EXPECT_TRUE(entree.isNull());
    // A key moves the selection and clears the text.
    frapper(u'l');
    l.Touche(Qt::Key_Down);
    EXPECT_TRUE(l.TextesRechercheRapide().Texte.isEmpty());
}

TEST_F(Interaction, ClicsEtModificateurs)
{
    TListeEssai l;
    // Tall enough for every row clicked.
    l.Fenetre.Client = QSize(200, 300);
    l.SetTaille(204, 304);
    l.Clic(2, 3);
    EXPECT_EQ(l.Lignes(), Lignes{3});
    EXPECT_EQ(l.Clics, 1);
    // Shift extends from the first to the clicked row, or from it to the last.
    l.Clic(2, 6, ssShift);
    EXPECT_EQ(l.Lignes(), (Lignes{3, 4, 5, 6}));
    const int avant = l.Selections;
    l.Clic(2, 4, ssShift); // an already selected row: nothing
    EXPECT_EQ(l.Lignes(), (Lignes{3, 4, 5, 6}));
    EXPECT_EQ(l.Selections, avant);
    l.Clic(2, 1, ssShift);
    EXPECT_EQ(l.Lignes(), (Lignes{1, 2, 3, 4, 5, 6}));
    // Ctrl toggles a row.
    l.Clic(2, 2, ssCtrl);
    EXPECT_EQ(l.Lignes(), (Lignes{1, 3, 4, 5, 6}));
    l.Clic(2, 8, ssCtrl);
    EXPECT_EQ(l.Lignes(), (Lignes{1, 3, 4, 5, 6, 8}));
    EXPECT_EQ(EtatTouchesListe, ssCtrl);
    // Without multi-selection Ctrl only takes a selected row off; another is selected alone.
    l.SetZubOptions(0);
    l.Clic(2, 3, ssCtrl);
    EXPECT_EQ(l.Lignes(), (Lignes{1, 4, 5, 6, 8}));
    l.Clic(2, 9, ssCtrl);
    EXPECT_EQ(l.Lignes(), Lignes{9});
    // The toggle option toggles without Ctrl, but a fixed column or the title selects nothing.
    l.SetZubOptions(AvecMultiSelec | AvecToggle);
    l.Clic(2, 10);
    EXPECT_EQ(l.Lignes(), (Lignes{9, 10}));
    l.Clic(0, 11);
    l.Clic(2, 0);
    EXPECT_EQ(l.Lignes(), (Lignes{9, 10}));
    l.SetZubOptions(AvecMultiSelec | AvecSelectionFixedCol);
    l.Clic(0, 11);
    EXPECT_EQ(l.Lignes(), Lignes{11});
}

// A click held less than the delay, without moving 5 pixels, drags nothing; the timer or a
// 6-pixel move starts the drag; the release decides.
TEST_F(Interaction, GlisserSupprimer)
{
    TListeEssai l;
    l.SetZubOptions(AvecMultiSelec | AvecSuppression);
    const QPoint p = l.Centre(2, 3);
    l.MouseDown(TMouseButton::mbLeft, 0, p.x(), p.y());
    EXPECT_EQ(l.OperationEnCours, OperationSuppression);
    EXPECT_EQ(l.Fenetre.Minuterie, 400);
    l.MouseMove(0, p.x() + 5, p.y() - 5);
    EXPECT_TRUE(l.MinuterieEnAttente());
    l.MouseUp(TMouseButton::mbLeft, 0, p.x() + 5, p.y());
    EXPECT_FALSE(l.MinuterieEnAttente());
    EXPECT_EQ(l.Fenetre.Minuterie, 0);
    EXPECT_TRUE(l.Fenetre.Fantomes.empty());
    EXPECT_EQ(l.Suppressions, 0);

    // The timer fires: the ghost, at the press point, navy inside the list.
    l.MouseDown(TMouseButton::mbLeft, 0, p.x(), p.y());
    l.MinuterieGlisser();
    ASSERT_TRUE(l.FantomeAffiche());
    TypeFantomeListe f = l.Fenetre.Dernier();
    EXPECT_EQ(f.Genre, TypeGenreFantome::gfGlisser);
    EXPECT_TRUE(f.Visible);
    EXPECT_TRUE(f.SansCadre);
    EXPECT_EQ(f.Texte, QString(12, u' '));
    EXPECT_EQ(f.Fond, TColor(0x800000));
    EXPECT_EQ(f.CouleurTexte, TColor(0xFFFFFF));
    EXPECT_EQ(f.PointEcran, p + QPoint(1000, 500));
    EXPECT_EQ(f.Hauteur, l.DefaultRowHeight());
    EXPECT_EQ(f.Largeur, l.DefaultColWidth());
    EXPECT_FALSE(l.ShowHint);
    // Outside the client it turns red and follows the pointer.
    l.MouseMove(0, 250, 50);
    f = l.Fenetre.Dernier();
    EXPECT_EQ(f.Fond, TColor(0xFF));
    EXPECT_EQ(f.PointEcran, QPoint(1250, 550));
    // Released inside: freed, nothing deleted.
    l.MouseMove(0, p.x(), p.y());
    l.MouseUp(TMouseButton::mbLeft, 0, p.x(), p.y());
    EXPECT_EQ(l.Fenetre.Dernier().Genre, TypeGenreFantome::gfAucun);
    EXPECT_EQ(l.Suppressions, 0);
    EXPECT_EQ(l.OperationEnCours, 0);

    // Moved 6 pixels: the drag starts at once; released outside the control: deleted.
    l.MouseDown(TMouseButton::mbLeft, 0, p.x(), p.y());
    l.MouseMove(0, p.x() + 6, p.y());
    EXPECT_TRUE(l.FantomeAffiche());
    l.MouseUp(TMouseButton::mbLeft, 0, 300, 10);
    EXPECT_EQ(l.Suppressions, 1);

    // With SuppressionSansSortie a release inside deletes too.
    l.SuppressionSansSortie = true;
    l.MouseDown(TMouseButton::mbLeft, 0, p.x(), p.y());
    l.MinuterieGlisser();
    l.MouseUp(TMouseButton::mbLeft, 0, p.x(), p.y());
    EXPECT_EQ(l.Suppressions, 2);

    // A refused request shows no ghost.
    l.SurRequeteSuppression = [](TZubCustomAbstractList&, const TListCoord&) { return false; };
    const size_t avant = l.Fenetre.Fantomes.size();
    l.MouseDown(TMouseButton::mbLeft, 0, p.x(), p.y());
    l.MinuterieGlisser();
    EXPECT_FALSE(l.FantomeAffiche());
    EXPECT_EQ(l.Fenetre.Fantomes.size(), avant);
    l.MouseUp(TMouseButton::mbLeft, 0, 300, 10);
    EXPECT_EQ(l.Suppressions, 2);
}

TEST_F(Interaction, GlisserDeplacerEtFantomeDeLigne)
{
    TListeEssai l;
    l.SetZubOptions(AvecMultiSelec | AvecDeplacement);
    std::vector<QPoint> deplacements;
    l.SurDeplacement = [&](TZubCustomAbstractList&, TMouseButton, TShiftState, int32_t AX, int32_t AY) {
        deplacements.emplace_back(AX, AY);
    };
    const QPoint p = l.Centre(2, 3);
    // Ctrl+Alt starts a move after 10 ms; the ghost is green, a screen may recolour it.
    l.MouseDown(TMouseButton::mbLeft, ssCtrl | ssAlt, p.x(), p.y());
    EXPECT_EQ(l.OperationEnCours, OperationDeplacement);
    EXPECT_EQ(l.Fenetre.Minuterie, 10);
    l.MinuterieGlisser();
    EXPECT_EQ(l.Fenetre.Dernier().Fond, TColor(0x8000));
    l.SurAccederCouleursFantome = [](TZubCustomAbstractList&, TColor& AFond, TColor& ATexte) {
        AFond = TColor(0x123456);
        ATexte = TColor(0);
    };
    l.MouseMove(0, 300, 10);
    EXPECT_EQ(l.Fenetre.Dernier().Fond, TColor(0x123456));
    // Released anywhere, the screen gets the point.
    l.MouseUp(TMouseButton::mbLeft, 0, 300, 10);
    EXPECT_EQ(deplacements, (std::vector<QPoint>{{300, 10}}));

    // The line ghost tells the cell under the pointer: yellow inside the control, red outside.
    l.SurAccederCouleursFantome = nullptr;
    l.ShowZubLigne = true;
    std::vector<TListCoord> demandes;
    l.SurAccederInfoFantome = [&](TZubCustomAbstractList&, int32_t ACol, int32_t ARow) {
        demandes.push_back({ACol, ARow});
        return QStringLiteral("Ligne %1").arg(ARow);
    };
    l.MouseDown(TMouseButton::mbLeft, 0, p.x(), p.y());
    l.MinuterieGlisser();
    EXPECT_EQ(l.Fenetre.Dernier().Texte, QStringLiteral("Ligne 3"));
    EXPECT_EQ(l.Fenetre.Dernier().Fond, TColor(0x00FFFF));
    const QPoint q = l.Centre(2, 4);
    l.MouseMove(0, q.x(), q.y());
    l.MouseMove(0, q.x() + 2, q.y()); // the same cell: not asked again
    EXPECT_EQ(l.Fenetre.Dernier().Texte, QStringLiteral("Ligne 4"));
    EXPECT_EQ(demandes.size(), 2u);
    l.MouseMove(0, 300, q.y());
    EXPECT_EQ(l.Fenetre.Dernier().Fond, TColor(0xFF));
    EXPECT_EQ(l.Fenetre.Dernier().CouleurTexte, TColor(0xFFFFFF));
    EXPECT_EQ(l.Fenetre.Dernier().Texte, QStringLiteral("Ligne 4"));
    l.MouseUp(TMouseButton::mbLeft, 0, 300, q.y());
    EXPECT_EQ(deplacements.size(), 2u);
    EXPECT_FALSE(l.FantomeAffiche());
}

TEST_F(Interaction, BullesDeTitre)
{
    TListeEssai l;
    l.ShowHint = true;
    l.ShowZubHint = true;
    l.SetHintColParRangAffiche(3, QStringLiteral("Nom de famille"));
    const QPoint titre = l.Centre(2, 0);
    const QPoint autreTitre = l.Centre(3, 0);
    const QPoint donnee = l.Centre(2, 2);

    // The pointer over a title with a hint takes the hint cursor, elsewhere the normal one.
    l.MouseMove(0, titre.x(), titre.y());
    EXPECT_EQ(l.Fenetre.Curseur, 2);
    l.MouseMove(0, donnee.x(), donnee.y());
    EXPECT_EQ(l.Fenetre.Curseur, 0);

    // A right press on a title without a hint shows nothing.
    l.MouseDown(TMouseButton::mbRight, 0, autreTitre.x(), autreTitre.y());
    EXPECT_TRUE(l.Fenetre.Fantomes.empty());
    l.MouseUp(TMouseButton::mbRight, 0, autreTitre.x(), autreTitre.y());

    l.MouseDown(TMouseButton::mbRight, 0, titre.x(), titre.y());
    ASSERT_TRUE(l.BulleAffichee());
    TypeFantomeListe b = l.Fenetre.Dernier();
    EXPECT_EQ(b.Genre, TypeGenreFantome::gfBulle);
    EXPECT_TRUE(b.Bulle && b.AvecPointe && b.AncreEnBas);
    EXPECT_EQ(b.Texte, QStringLiteral("Nom de famille"));
    EXPECT_EQ(b.Fond, TColor(0xE1FFFF));
    EXPECT_EQ(b.CouleurTexte, TColor(0));
    // At the bottom-right corner of the cell one row below.
    const QRect cellule = l.RectangleCellule(2, 0);
    EXPECT_EQ(b.PointEcran, QPoint(1000 + cellule.x() + cellule.width(), 500 + cellule.y() + 2 * cellule.height() + 1));
    EXPECT_TRUE(l.Fenetre.Capture);
    EXPECT_FALSE(l.ShowHint);
    EXPECT_EQ(l.Fenetre.BullesAnnulees, 1);
    // A left press is ignored while it shows.
    l.MouseDown(TMouseButton::mbLeft, 0, donnee.x(), donnee.y());
    EXPECT_EQ(l.NombreLignesSelectionnees(), 0);

    // Over a data cell it hides and empties, but stays for the next title.
    l.MouseMove(0, donnee.x(), donnee.y());
    EXPECT_FALSE(l.Fenetre.Dernier().Visible);
    EXPECT_FALSE(l.Fenetre.Capture);
    EXPECT_TRUE(l.BulleAffichee());
    l.MouseMove(0, titre.x(), titre.y());
    EXPECT_TRUE(l.Fenetre.Dernier().Visible);
    EXPECT_EQ(l.Fenetre.Dernier().Texte, QStringLiteral("Nom de famille"));
    // Outside the client it is freed.
    l.MouseMove(0, 250, 10);
    EXPECT_EQ(l.Fenetre.Dernier().Genre, TypeGenreFantome::gfAucun);
    EXPECT_FALSE(l.BulleAffichee());
    EXPECT_TRUE(l.ShowHint);

    // The right release frees it too; a screen's hint comes first.
    l.OnZubHint = [](TZubStringList&, int32_t ACol, int32_t) {
        return ACol == 3 ? QStringLiteral("Prénom usuel") : QString();
    };
    l.MouseDown(TMouseButton::mbRight, 0, autreTitre.x(), autreTitre.y());
    EXPECT_EQ(l.Fenetre.Dernier().Texte, QStringLiteral("Prénom usuel"));
    l.MouseUp(TMouseButton::mbRight, 0, autreTitre.x(), autreTitre.y());
    EXPECT_EQ(l.Fenetre.Dernier().Genre, TypeGenreFantome::gfAucun);
    EXPECT_FALSE(l.Fenetre.Capture);

    // In skin mode: white, larger, centred over the cell.
    l.SetModeSkin(true);
    l.MouseDown(TMouseButton::mbRight, 0, titre.x(), titre.y());
    b = l.Fenetre.Dernier();
    EXPECT_EQ(b.Fond, TColor(0xFFFFFF));
    EXPECT_EQ(b.Largeur, l.DefaultColWidth() + 21);
    EXPECT_EQ(b.Hauteur, l.DefaultRowHeight() + 5);
    EXPECT_EQ(b.CentrerSur, cellule.translated(1000, 500));
    l.MouseUp(TMouseButton::mbRight, 0, titre.x(), titre.y());
}

TEST_F(Interaction, MenuContextuelSurUneLigneSelectionnee)
{
    TListeEssai l;
    l.SelectionnerLigne(2);
    EXPECT_TRUE(l.ContextPopup(true, l.Centre(2, 3))); // not selected: no menu
    EXPECT_TRUE(l.ContextPopup(false, QPoint()));      // from the keyboard: no menu
    EXPECT_TRUE(l.ContextPopup(true, l.Centre(2, 0))); // the title: no menu
    EXPECT_TRUE(l.Fenetre.Menus.empty());
    EXPECT_TRUE(l.ContextPopup(true, l.Centre(2, 2)));
    EXPECT_EQ(l.Fenetre.Menus, (std::vector<QPoint>{l.Centre(2, 2)}));
    EXPECT_FALSE(l.ContextPopup(true, QPoint(250, 10))); // outside: the platform's
    l.OnContextPopup = [](TZubCustomAbstractList&, const QPoint&, bool& ATraite) { ATraite = true; };
    EXPECT_TRUE(l.ContextPopup(true, l.Centre(2, 2)));
    EXPECT_EQ(l.Fenetre.Menus.size(), 1u);
}

// An in-place input standing open: the next press only ends it.
struct TSaisieOuverte : IControleDynamiqueSaisie
{
    void TerminerSaisie(bool) override {}
    bool EstVisible() const override { return true; }
};

TEST_F(Interaction, PressionPendantUneSaisieOuUneEdition)
{
    TListeEssai l;
    TSaisieOuverte saisie;
    SetEtatSaisie(EtatSaisie::EnCours, true);
    EnregistrerControleSaisie(&saisie);
    l.Clic(2, 3);
    EXPECT_EQ(GetEtatSaisie(), EtatSaisie::ValideFocusOuDehors);
    EXPECT_EQ(l.NombreLignesSelectionnees(), 0);
    EXPECT_EQ(l.Clics, 0);
    EnregistrerControleSaisie(nullptr);

    // While an edit procedure runs a press only focuses the list.
    l.EditionEnCours = true;
    const int focus = l.Fenetre.Focus;
    l.Clic(2, 3);
    EXPECT_EQ(l.NombreLignesSelectionnees(), 0);
    EXPECT_EQ(l.Fenetre.Focus, focus + 1);
    l.EditionEnCours = false;

    // A data-cell press ends the editing state a creation left.
    l.SetOptions(TListOptions((l.Options() | goEditing) & ~goRangeSelect));
    l.OperationEnCours = OperationCreation;
    l.Clic(2, 3);
    EXPECT_EQ(l.OperationEnCours, 0);
    EXPECT_EQ(l.Options() & (goEditing | goRangeSelect), goRangeSelect);
}

} // namespace
