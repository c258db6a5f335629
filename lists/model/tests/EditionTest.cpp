// Row creation and cell modification driven by scripted edit procedures, without a display:
// the default continuation, the walk through the edit order and the display positions, the
// ends of a sequence, and the list's state while a procedure runs and after one raises.

#include "lists/model/ZubStringList.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <deque>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace orv;

namespace {

using T = TypeToucheDeValidation;

class Edition : public ::testing::Test
{
protected:
    void SetUp() override { ApplicationGuiEssai(); }
};

TEST_F(Edition, ContinuationParDefaut)
{
    struct Cas
    {
        T Touche;
        TListCoord Creation;
        TListCoord Modification;
    };
    const Cas cas[] = {
        {T::tvAucune, {0, 0}, {0, 0}},          {T::tvRetour, {1, 0}, {0, 1}},
        {T::tvTabulationAvant, {1, 0}, {1, 0}}, {T::tvTabulationArriere, {0, 0}, {-1, 0}},
        {T::tvFlecheHaut, {0, 0}, {0, -1}},     {T::tvFlecheBas, {0, 0}, {0, 1}},
        {T::tvDebut, {0, 0}, {-1, 0}},          {T::tvFin, {0, 0}, {1, 0}},
        {T::tvPageHaut, {0, 0}, {0, -1}},       {T::tvPageBas, {0, 0}, {0, 1}},
        {T::tvFlecheGauche, {0, 0}, {-1, 0}},   {T::tvFlecheDroite, {0, 0}, {1, 0}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(int(c.Touche));
        EXPECT_EQ(ContinuationParDefaut(true, c.Touche), c.Creation);
        EXPECT_EQ(ContinuationParDefaut(false, c.Touche), c.Modification);
    }
}

// What the user does in each input, in order: the key that ends it, or a cancel when the
// script runs out.
struct TReponse
{
    T Touche;
    bool Continuer = true;
};

// Columns N (number, no procedure), A, B (not editable), C, D over 5 data rows; every column
// with a procedure plays the script and notes the cell and the list's state.
struct TListeEdition : TZubStringList
{
    std::deque<TReponse> Script;
    std::vector<TListCoord> Cellules;
    std::vector<uint8_t> Etats;
    int Fins = 0;
    int Modifications = 0;
    int DoubleClics = 0;
    bool Lever = false;

    explicit TListeEdition(TZubOptions AOptions)
    {
        const auto procedure = [this](TZubStringList& L, int32_t ACol, int32_t ARow, T& ATouche, bool& AContinuer) {
            Cellules.push_back({ACol, ARow});
            Etats.push_back(L.EtatInteraction());
            EXPECT_TRUE(L.EditionEnCours);
            EXPECT_NE(L.Options() & goEditing, 0);
            EXPECT_EQ(L.Options() & goRangeSelect, 0);
            if (Lever)
                throw std::runtime_error("échec de l'édition");
            if (Script.empty()) {
                AContinuer = false;
                return;
            }
            ATouche = Script.front().Touche;
            AContinuer = Script.front().Continuer;
            Script.pop_front();
        };
        AjouterColonne(QStringLiteral("N"), 30, QString(), {}, {}, {}, {});
        for (const char* nom : {"A", "B", "C", "D"})
            AjouterColonne(QString::fromUtf8(nom), 40, QString(), procedure, {}, {}, {});
        SetColEditableParNom(QStringLiteral("B"), false);
        SetFixedCols(1);
        SetZubOptions(AOptions);
        if ((AOptions & AvecCreation) != 0)
            SetFixedRows(2); // a title row, then the creation line
        SetNombreLignes(5, 0, 0);
        SetTaille(304, 204);
        SurTerminerEdition = [this](TZubStringList&) { ++Fins; };
        SurModification = [this](TZubCustomAbstractList&) { ++Modifications; };
        OnDblClick = [this](TZubCustomAbstractList&) { ++DoubleClics; };
    }
    void Presser(int32_t ACol, int32_t ARow, TShiftState AShift = 0)
    {
        const QPoint p = RectangleCellule(ACol, ARow).center();
        MouseDown(TMouseButton::mbLeft, AShift, p.x(), p.y());
    }
    void DoubleCliquer(int32_t ACol, int32_t ARow) { Presser(ACol, ARow, ssDouble); }
    void VerifierAuRepos() const
    {
        EXPECT_EQ(OperationEnCours, 0);
        EXPECT_FALSE(EditionEnCours);
        EXPECT_EQ(Options() & (goEditing | goRangeSelect), goRangeSelect);
        EXPECT_EQ(CelluleEdition(), (TListCoord{-1, -1}));
        EXPECT_EQ(EtatInteraction(), 0);
    }
};

using Cellules = std::vector<TListCoord>;

TEST_F(Edition, CreationParcourtLOrdreEdition)
{
    TListeEdition l(AvecCreation | AvecMultiSelec);
    l.SelectionnerLigne(3);
    // Up and Back Tab edit the same column again; Enter and Tab go to the next position, past
    // the column that is not editable; running off the order starts another row.
    l.Script = {{T::tvFlecheHaut}, {T::tvTabulationArriere}, {T::tvRetour}, {T::tvTabulationAvant}, {T::tvRetour}};
    int selections = 0;
    l.SurSelection = [&](TZubCustomAbstractList&) { ++selections; };
    l.Presser(2, 1);
    EXPECT_EQ(l.Cellules, (Cellules{{1, 1}, {1, 1}, {1, 1}, {3, 1}, {4, 1}, {1, 1}}));
    EXPECT_EQ(l.Etats, (std::vector<uint8_t>(6, 2)));
    EXPECT_EQ(selections, 2); // each pass starts with an empty selection
    EXPECT_EQ(l.NombreLignesSelectionnees(), 0);
    EXPECT_EQ(l.Fins, 1);
    // The current cell is put back where it was.
    EXPECT_EQ(l.Courant(), (TListCoord{1, 2}));
    l.VerifierAuRepos();

    // The screen ends the creation when the order runs out.
    int finsCreation = 0;
    l.SurTerminerCreation = [&](TZubStringList&) {
        ++finsCreation;
        return false;
    };
    l.Cellules.clear();
    l.Script = {{T::tvRetour}, {T::tvRetour}, {T::tvRetour}};
    l.Presser(1, 1);
    EXPECT_EQ(l.Cellules, (Cellules{{1, 1}, {3, 1}, {4, 1}}));
    EXPECT_EQ(finsCreation, 1);
    EXPECT_EQ(l.Fins, 2);

    // A refused request only clicks.
    int clics = 0;
    l.OnClick = [&](TZubCustomAbstractList&) { ++clics; };
    l.SurRequeteCreation = [](TZubCustomAbstractList&, const TListCoord&) { return false; };
    l.Cellules.clear();
    l.Presser(1, 1);
    EXPECT_TRUE(l.Cellules.empty());
    EXPECT_EQ(clics, 1);
    EXPECT_EQ(l.Fins, 2);
}

TEST_F(Edition, CreationSansColonneEditableFinitAussitot)
{
    TListeEdition l(AvecCreation);
    l.SetColVisibleParNom(QStringLiteral("A"), false);
    l.SetColEditableParNom(QStringLiteral("C"), false);
    l.SetColEditableParNom(QStringLiteral("D"), false);
    l.Presser(1, 1);
    EXPECT_TRUE(l.Cellules.empty());
    EXPECT_EQ(l.Fins, 1);
    l.VerifierAuRepos();

    // A list without columns only enters the creation state, which Escape ends.
    TZubStringList vide;
    vide.SetZubOptions(AvecCreation);
    vide.SetTaille(304, 204);
    const QPoint p = vide.RectangleCellule(1, 0).center();
    vide.MouseDown(TMouseButton::mbLeft, 0, p.x(), p.y());
    EXPECT_EQ(vide.OperationEnCours, OperationCreation);
    EXPECT_EQ(vide.Courant(), (TListCoord{1, 0}));
    int key = Qt::Key_Escape;
    vide.KeyDown(key, 0);
    EXPECT_EQ(vide.OperationEnCours, 0);
    EXPECT_EQ(vide.Options() & goEditing, 0);
}

TEST_F(Edition, ModificationSuitLesTouches)
{
    struct Cas
    {
        const char* Nom;
        TListCoord Depart;
        std::deque<TReponse> Script;
        Cellules Editees;
        uint32_t Selection; // the row selected alone at the end
    };
    const Cas cas[] = {
        // Enter goes down the column; Tab and Right skip the column that is not editable; past
        // the last column the sequence ends.
        {"retour tab droite",
         {1, 2},
         {{T::tvRetour}, {T::tvTabulationAvant}, {T::tvFlecheDroite}, {T::tvFlecheDroite}},
         {{1, 2}, {1, 3}, {3, 3}, {4, 3}},
         3},
        {"gauche saute", {3, 4}, {{T::tvFlecheGauche}, {T::tvFlecheGauche}}, {{3, 4}, {1, 4}}, 4},
        {"apres la derniere ligne", {1, 5}, {{T::tvRetour}}, {{1, 5}}, 5},
        {"avant la premiere ligne", {1, 1}, {{T::tvFlecheHaut}}, {{1, 1}}, 1},
        {"aucune touche", {4, 2}, {{T::tvAucune}, {T::tvPageBas}}, {{4, 2}, {4, 2}, {4, 3}}, 3},
        {"annulee", {3, 2}, {{T::tvRetour, false}}, {{3, 2}}, 2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TListeEdition l(AvecModification);
        l.Script = c.Script;
        l.DoubleCliquer(c.Depart.X, c.Depart.Y);
        EXPECT_EQ(l.Cellules, c.Editees);
        EXPECT_EQ(l.Etats, std::vector<uint8_t>(c.Editees.size(), 2));
        EXPECT_EQ(l.Modifications, 1);
        EXPECT_EQ(l.Fins, 1);
        EXPECT_EQ(l.DoubleClics, 1);
        ASSERT_EQ(l.NombreLignesSelectionnees(), 1);
        EXPECT_EQ(l.GetLigneSelectionnee(1), c.Selection);
        l.VerifierAuRepos();
    }
}

TEST_F(Edition, ColonneDeDepart)
{
    // Not editable: nothing is edited, but the modification was announced.
    TListeEdition l(AvecModification);
    l.DoubleCliquer(2, 2);
    EXPECT_TRUE(l.Cellules.empty());
    EXPECT_EQ(l.Modifications, 1);
    EXPECT_EQ(l.Fins, 0);
    EXPECT_EQ(l.DoubleClics, 1);
    l.VerifierAuRepos();

    // With the search, the first editable one rightwards, else leftwards.
    l.RechercheColonneEditable = true;
    l.DoubleCliquer(2, 2);
    l.SetColEditableParNom(QStringLiteral("D"), false);
    l.DoubleCliquer(4, 3);
    EXPECT_EQ(l.Cellules, (Cellules{{3, 2}, {3, 3}}));

    // A screen's continuation of two columns needs that very column editable.
    TListeEdition m(AvecModification);
    m.SurContinuerEdition = [](TZubStringList&, const TListCoord&, T, TListCoord& AOffset) { AOffset = {2, 0}; };
    m.Script = {{T::tvRetour}, {T::tvRetour}};
    m.DoubleCliquer(1, 1);
    EXPECT_EQ(m.Cellules, (Cellules{{1, 1}, {3, 1}}));

    // A refused request is a plain double click; so is a double click with Shift.
    TListeEdition r(AvecModification);
    r.SurRequeteModification = [](TZubCustomAbstractList&, const TListCoord&) { return false; };
    r.DoubleCliquer(1, 1);
    EXPECT_EQ(r.Modifications, 0);
    EXPECT_EQ(r.DoubleClics, 1);
    r.SurRequeteModification = nullptr;
    r.Presser(1, 1, ssDouble | ssShift);
    EXPECT_TRUE(r.Cellules.empty());
}

// The keyboard opens the selected row's input as a double click does: Enter and F2, or a
// character where the list does not search by typing; never with Ctrl or Alt, without a
// selection, in a list that does not modify, nor while an edit runs.
TEST_F(Edition, ClavierOuvreLaModification)
{
    struct Cas
    {
        const char* Nom;
        int Touche;
        TShiftState Etat;
        QChar Caractere;
        bool Ouvre;
    };
    const Cas cas[] = {
        {"retour", Qt::Key_Return, 0, QChar(u'\r'), true},
        {"F2", Qt::Key_F2, 0, QChar(), true},
        {"lettre", Qt::Key_M, ssShift, QChar(u'M'), true},
        {"accent", Qt::Key_Eacute, 0, QChar(u'é'), true},
        {"Maj seule", Qt::Key_Shift, ssShift, QChar(), false},
        {"verr maj", Qt::Key_CapsLock, 0, QChar(), false},
        {"Maj retour", Qt::Key_Return, ssShift, QChar(u'\r'), false},
        {"Ctrl lettre", Qt::Key_C, ssCtrl, QChar(u'\x03'), false},
        {"Alt F2", Qt::Key_F2, ssAlt, QChar(), false},
        {"fleche", Qt::Key_Left, 0, QChar(), false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TListeEdition l(AvecModification);
        EXPECT_FALSE(l.ToucheOuvreModification(c.Touche, c.Etat, c.Caractere)); // nothing selected
        l.Presser(3, 2);
        EXPECT_EQ(l.ToucheOuvreModification(c.Touche, c.Etat, c.Caractere), c.Ouvre);
        // A list that searches by typing keeps its characters for the search.
        l.SurParseur = [](TZubCustomAbstractList&, const QString&) { return -1; };
        EXPECT_EQ(l.ToucheOuvreModification(c.Touche, c.Etat, c.Caractere),
                  c.Ouvre && (c.Touche == Qt::Key_Return || c.Touche == Qt::Key_F2));
    }
    TListeEdition lecture(AvecCreation);
    lecture.SelectionnerLigne(2);
    EXPECT_FALSE(lecture.ToucheOuvreModification(Qt::Key_Return, 0, QChar(u'\r')));
    // A list whose columns the grid does not edit (a selection list edits its rows its own way)
    // leaves Enter to its form.
    TListeEdition sansEdition(AvecModification);
    for (const char* nom : {"A", "C", "D"})
        sansEdition.SetColEditableParNom(QString::fromUtf8(nom), false);
    sansEdition.Presser(1, 2);
    EXPECT_FALSE(sansEdition.ToucheOuvreModification(Qt::Key_Return, 0, QChar(u'\r')));
    EXPECT_FALSE(sansEdition.ToucheOuvreModification(Qt::Key_F2, 0, QChar()));

    // The input opens on the current column (the one clicked), else on the first editable one,
    // and goes on as the keys that end it say.
    TListeEdition l(AvecModification);
    l.Presser(3, 2);
    l.Script = {{T::tvRetour}};
    l.ModifierAuClavier();
    EXPECT_EQ(l.Cellules, (Cellules{{3, 2}, {3, 3}}));
    EXPECT_EQ(l.GetLigneSelectionnee(1), 3u);
    l.VerifierAuRepos();
    l.Cellules.clear();
    l.SetColEditableParNom(QStringLiteral("A"), false); // B is not editable either: C is the first
    l.Presser(2, 4);
    l.ModifierAuClavier();
    EXPECT_EQ(l.Cellules, (Cellules{{3, 4}}));
    l.VerifierAuRepos();
}

// A click makes its cell current, wherever a double click left the current column; a key
// opens the row's input and never runs a check cell's procedure, which only a click aimed at it
// runs.
TEST_F(Edition, LeClavierNeCocheJamais)
{
    TListeEdition l(AvecModification);
    l.SetColCocheParNum(l.GetNumColParNom(QStringLiteral("D")), true);
    l.DoubleCliquer(4, 2);
    EXPECT_EQ(l.Cellules, (Cellules{{4, 2}}));
    l.VerifierAuRepos();
    struct Cas
    {
        const char* Nom;
        int32_t Col;    // the cell clicked on row 3 after the double click; -1: none
        TListCoord Ouverte;
    };
    const Cas cas[] = {
        {"another row's cell clicked", 3, {3, 3}},
        {"another row's first cell clicked", 1, {1, 3}},
        {"nothing clicked: the row's first input", -1, {1, 2}},
        {"the check cell itself clicked: the row's first input", 4, {1, 3}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        l.DoubleCliquer(4, 2);
        if (c.Col >= 0)
            l.Presser(c.Col, 3);
        l.Cellules.clear();
        for (int touche : {int(Qt::Key_Return), int(Qt::Key_F2)}) {
            ASSERT_TRUE(l.ToucheOuvreModification(touche, 0, QChar()));
            l.ModifierAuClavier();
        }
        EXPECT_EQ(l.Cellules, (Cellules{c.Ouverte, c.Ouverte}));
        l.VerifierAuRepos();
    }
}

// The key that ends an input carries it on to the next input only: a check cell on the way, a
// step, a screen's jump or a row down, is passed over or ends the walk, never run; nor does a
// double click on a cell without input search its way into one.
TEST_F(Edition, UneSaisieNeSePoursuitJamaisDansUneCoche)
{
    struct Cas
    {
        const char* Nom;
        const char* Coche;
        TListCoord Double; // the cell double-clicked on
        std::vector<TReponse> Script;
        TListCoord Saut; // a screen's continuation; {0, 0}: the default one
        Cellules Attendues;
    };
    const Cas cas[] = {
        {"Tab from C onto D", "D", {3, 2}, {{T::tvTabulationAvant}}, {}, {{3, 2}}},
        {"Right from C onto D", "D", {3, 2}, {{T::tvFlecheDroite}}, {}, {{3, 2}}},
        {"Tab from A over C to D", "C", {1, 2}, {{T::tvTabulationAvant}}, {}, {{1, 2}, {4, 2}}},
        {"Shift+Tab from D over C to A", "C", {4, 2}, {{T::tvTabulationArriere}}, {}, {{4, 2}, {1, 2}}},
        {"a jump of two onto C", "C", {1, 2}, {{T::tvRetour}}, {2, 0}, {{1, 2}}},
        {"a row down in a check column", "D", {4, 2}, {{T::tvRetour}}, {0, 1}, {{4, 2}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TListeEdition l(AvecModification);
        l.SetColCocheParNum(l.GetNumColParNom(QString::fromLatin1(c.Coche)), true);
        if (c.Saut != TListCoord{0, 0})
            l.SurContinuerEdition = [&c](TZubStringList&, const TListCoord&, T, TListCoord& AOffset) {
                AOffset = c.Saut;
            };
        l.Script.assign(c.Script.begin(), c.Script.end());
        l.DoubleCliquer(c.Double.X, c.Double.Y);
        EXPECT_EQ(l.Cellules, c.Attendues);
        l.VerifierAuRepos();
    }

    TListeEdition r(AvecModification);
    r.RechercheColonneEditable = true;
    r.SetColCocheParNum(r.GetNumColParNom(QStringLiteral("C")), true);
    r.DoubleCliquer(2, 2);
    EXPECT_EQ(r.Cellules, (Cellules{{4, 2}}));
    r.VerifierAuRepos();
}

// While a procedure edits, the keys its input left do nothing of the list's: a modifier alone
// never moves the list nor takes the focus from the input.
TEST_F(Edition, ToucheLaisseeParLaSaisie)
{
    TListeEdition l(AvecModification);
    std::vector<TListCoord> courants;
    l.Script = {};
    l.SurModification = [&](TZubCustomAbstractList& L) {
        courants.push_back(L.Courant());
    };
    const auto procedure = [&](TZubStringList& L, int32_t, int32_t, T&, bool& AContinuer) {
        for (int touche : {Qt::Key_Shift, Qt::Key_CapsLock, Qt::Key_Down, Qt::Key_End, Qt::Key_M}) {
            int k = touche;
            L.KeyDown(k, ssShift);
            QChar c(u'M');
            L.KeyPress(c);
        }
        courants.push_back(L.Courant());
        EXPECT_EQ(L.NombreLignesSelectionnees(), 1);
        EXPECT_EQ(L.GetLigneSelectionnee(1), 2u);
        AContinuer = false;
    };
    static_cast<TInfoColonneCallbacks*>(l.GetColParNum(2))->ProcedureEdition = procedure;
    l.DoubleCliquer(1, 2);
    ASSERT_EQ(courants.size(), 2u);
    EXPECT_EQ(courants[1], (TListCoord{1, 2}));
    l.VerifierAuRepos();
}

TEST_F(Edition, PendantLaProcedure)
{
    TListeEdition l(AvecModification);
    l.ShowHint = true;
    bool verifie = false;
    l.SurContinuerEdition = [&](TZubStringList& L, const TListCoord&, T, TListCoord& AOffset) {
        AOffset = {0, 0};
        verifie = true;
        // After the procedure the hints are back.
        EXPECT_TRUE(L.ShowHint);
    };
    auto* colonne = dynamic_cast<TInfoColonneCallbacks*>(l.GetColParNum(l.GetNumColParNom(QStringLiteral("A"))));
    ASSERT_NE(colonne, nullptr);
    colonne->ProcedureEdition = [&](TZubStringList& L, int32_t, int32_t ARow, T& ATouche, bool& AContinuer) {
        EXPECT_EQ(L.OperationEnCours, OperationModification);
        EXPECT_EQ(L.CelluleEdition(), (TListCoord{1, ARow}));
        EXPECT_FALSE(L.ShowHint);
        // The list's own events change nothing meanwhile: a press only focuses, the selection
        // is refused, the wheel and the bars do not scroll.
        const QPoint p = L.RectangleCellule(1, 4).center();
        L.MouseDown(TMouseButton::mbLeft, 0, p.x(), p.y());
        EXPECT_EQ(L.NombreLignesSelectionnees(), 1);
        EXPECT_EQ(L.GetLigneSelectionnee(1), 2u);
        EXPECT_FALSE(L.RequeteSelection({1, 4}));
        EXPECT_FALSE(L.Molette(true));
        ATouche = T::tvRetour;
        AContinuer = false;
    };
    l.DoubleCliquer(1, 2);
    EXPECT_FALSE(verifie); // ended by the procedure: no continuation asked
    EXPECT_TRUE(l.ShowHint);
    l.VerifierAuRepos();
}

// A procedure that raises leaves the list at rest, not in the editing state, and the failure
// goes on to the caller.
TEST_F(Edition, ProcedureQuiLeve)
{
    for (const TZubOptions options : {TZubOptions(AvecModification), TZubOptions(AvecCreation)}) {
        SCOPED_TRACE(int(options));
        TListeEdition l(options);
        l.ShowHint = true;
        l.Lever = true;
        if ((options & AvecCreation) != 0) {
            EXPECT_THROW(l.Presser(1, 1), std::runtime_error);
        } else {
            EXPECT_THROW(l.DoubleCliquer(1, 2), std::runtime_error);
        }
        EXPECT_EQ(l.Cellules.size(), 1u);
        l.VerifierAuRepos();
        EXPECT_TRUE(l.ShowHint);
        EXPECT_EQ(l.Fins, 0);
        // The next edit runs normally.
        l.Lever = false;
        l.Cellules.clear();
        l.Script = {{T::tvRetour, false}};
        if ((options & AvecCreation) != 0)
            l.Presser(1, 1);
        else
            l.DoubleCliquer(1, 2);
        EXPECT_EQ(l.Cellules.size(), 1u);
        l.VerifierAuRepos();
    }
}

} // namespace
