// The selection list without its window: numbering, the check model, filling and validation,
// the edit protocols, clicks and keys, widths, size and typed search.

#include "lists/model/ListeSelec.h"
#include "lists/model/PlacementSelec.h"
#include "lists/model/tests/CanvasEnregistreur.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// A content of N rows whose texts, states and answers a test sets; it records its calls.
struct TContenuEssai : TContenuSelec
{
    // The row count that Remplir reports. A change reaches the list only at the next fill, through
    // AffecterContenu or Recharger.
    int32_t Nombre = 4;
    // State of each row by index. Rows past the end count as unchecked, so an empty vector means
    // nothing is checked by the content.
    std::vector<TypeEtatCoche> Etats;
    QStringList Textes;
    std::vector<TypeFondCellule> Fonds;
    bool AbandonRemplir = false;
    bool Accepter = true;
    bool LeverActualiser = false;
    bool LeverValidationLigne = false;
    bool LeverSuppression = false;
    bool Avaler = false;
    bool ValiderDebut = true;
    uint32_t ReponseEdition = 2;
    // Pairs of rows that may not be checked together. AutoriserSelectionLigne matches them in
    // either order, so one entry for each pair is enough.
    std::vector<std::pair<int32_t, int32_t>> Incompatibles;
    QString MessageSuppression;
    int32_t PremiereRecherche = 0;
    QStringList Appels;
    TypeLignesSelec NouvellesCoches;

    bool Actualiser(TListeSelec&, const TypeLignesSelec&, const TypeLignesSelec&) override
    {
        // Logged before the throw, so the call stays visible when it fails.
        Appels << QStringLiteral("actualiser");
        if (LeverActualiser)
            throw Exception(QStringLiteral("panne"));
        return Accepter;
    }
    bool Remplir(TListeSelec&, TypeLignesSelec& ACoches, TypeLignesSelec& ADecoches, int32_t& ANbLignes, bool) override
    {
        Appels << QStringLiteral("remplir");
        // The count is written even when the fill is then abandoned, which lets a test check that
        // the list discards it.
        ANbLignes = Nombre;
        // True means abandoned, the opposite of the success result of Recharger and
        // AffecterContenu.
        if (AbandonRemplir)
            return true;
        ACoches = NouvellesCoches;
        ADecoches.clear();
        return false;
    }
    TypeEtatCoche GetEtatCoche(TListeSelec&, int32_t ALigne) override
    {
        return ALigne >= 0 && ALigne < int32_t(Etats.size()) ? Etats[size_t(ALigne)] : cEtatDecoche;
    }
    bool AutoriserSelectionLigne(TListeSelec&, int32_t A, int32_t B) override
    {
        for (auto [x, y] : Incompatibles)
            if ((x == A && y == B) || (x == B && y == A))
                return false;
        return true;
    }
    void GetTexteCellule(TListeSelec&, int32_t ACol, int32_t ARow, TypeFondCellule& AFond, QString& ATexte) override
    {
        // Rows without a text of their own get one built from column and row, such as "c1r2", so
        // each cell can be told apart.
        ATexte = ARow >= 0 && ARow < Textes.size() ? Textes[ARow] : QStringLiteral("c%1r%2").arg(ACol).arg(ARow);
        // One background serves every column of the row. Without an entry AFond keeps the value
        // the caller gave it.
        if (ARow >= 0 && ARow < int32_t(Fonds.size()))
            AFond = Fonds[size_t(ARow)];
    }
    uint32_t EditerCellule(TListeSelec&, TypeModeEditionSelec AMode, int32_t ARow, int32_t ACol, const QRect&) override
    {
        Appels << QStringLiteral("editer %1 %2 %3").arg(int(AMode)).arg(ARow).arg(ACol);
        return ReponseEdition;
    }
    bool ValiderEditionLigne(TListeSelec&, TypeEtatValidation AEtat, int32_t ARow) override
    {
        // The state is logged as its number. In the expected logs 2 opens the row, 0 closes it
        // validated and 1 closes it abandoned.
        Appels << QStringLiteral("ligne %1 %2").arg(int(AEtat)).arg(ARow);
        // The opening call returns before the throw below, so LeverValidationLigne can only make
        // the closing of the row fail.
        if (AEtat == cValidationDebut)
            return ValiderDebut;
        if (LeverValidationLigne)
            throw Exception(QStringLiteral("écriture refusée"));
        return true;
    }
    void ValiderCreation(TListeSelec&, TypeEtatValidation AEtat) override
    {
        Appels << QStringLiteral("creation %1").arg(int(AEtat));
        // Only the validated outcome throws, so opening or abandoning a creation still works with
        // the flag set.
        if (AEtat == cValidationOk && LeverValidationLigne)
            throw Exception(QStringLiteral("création refusée"));
    }
    bool TraiterExceptionEdition(int32_t AMode, const Exception&) override
    {
        // The answer decides what the list does with the exception: true swallows it, false lets
        // it reach the caller.
        Appels << QStringLiteral("exception %1").arg(AMode);
        return Avaler;
    }
    bool SupprimerLignes(TListeSelec&, const TypeLignesSelec& ALignes) override
    {
        Appels << QStringLiteral("supprimer %1").arg(ALignes.size());
        if (LeverSuppression)
            throw Exception(QStringLiteral("suppression refusée"));
        return true;
    }
    void GetMessageSuppression(TListeSelec&, const TypeLignesSelec&, QString& AMessage) override
    {
        AMessage = MessageSuppression;
    }
    bool AutoriserRechercheSaisie(TListeSelec&, int32_t ALigne) override { return ALigne >= PremiereRecherche; }
};

struct TContainerEssai : IContainerListeSelec
{
    QStringList Appels;
    void SurChangementSelection(TListeSelec&) override { Appels << QStringLiteral("changement"); }
    void SurValidation(TListeSelec&, int32_t R) override { Appels << QStringLiteral("validation %1").arg(R); }
    void SurModificationLigne(TListeSelec&, int32_t G, int32_t L) override
    {
        Appels << QStringLiteral("modification %1 %2").arg(G).arg(L);
    }
    void SurEdition(TListeSelec&, bool E) override { Appels << QStringLiteral("edition %1").arg(E ? 1 : 0); }
    // Left empty because nothing here depends on the container's answer to a resize request. The
    // sizes are read from the list itself.
    void AjusterTailleListe(TListeSelec&, int32_t, int32_t) override {}
};

struct TListeSelecEssai : ::testing::Test
{
    TContainerEssai Container;
    TContenuEssai Contenu;
    // Declared after the container and the content it points to, so it is destroyed first and
    // neither pointer dangles during its destruction.
    TListeSelec Liste{&Container};
    uint32_t Horloge = 1000;

    void SetUp() override
    {
        ApplicationGuiEssai();
        // Replaces the real clock by Horloge, read at each call. Tests move time forward by adding
        // to it, with no waiting.
        Liste.Instant = [this] { return Horloge; };
    }
    void Attacher(TypeOptionsListeSelec AOptions)
    {
        // Attaching fills the list at once, so the content must be set up beforehand and must not
        // abandon. A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_TRUE(Liste.AffecterContenu(&Contenu, AOptions));
        // Both logs are emptied after the fill, so a test sees only the calls made by its own
        // actions.
        Container.Appels.clear();
        Contenu.Appels.clear();
    }
    static TypeLignesSelec Lignes(const TypeEnsembleInteger& A)
    {
        const auto items = A.GetItems();
        return TypeLignesSelec(items.begin(), items.end());
    }
};

TEST_F(TListeSelecEssai, OptionsNormalisees)
{
    const struct
    {
        TypeOptionsListeSelec Donnees, Attendues;
    } cas[] = {
        {olsColonneCoche | olsMultiSelection, olsColonneCoche | olsSansSelection},
        {olsSuppression | olsDeplacement, olsSuppression},
        {olsMultiSelection | olsDeplacement, olsMultiSelection | olsDeplacement},
        {0xFFFFFFFFu, olsToutes & ~(olsMultiSelection | olsDeplacement)},
    };
    // A check column replaces multiple selection by no selection, and deletion removes moving.
    // With all bits set, both rules apply and bits outside olsToutes are dropped.
    for (const auto& c : cas) {
        Liste.SetOptions(c.Donnees);
        EXPECT_EQ(Liste.Options(), c.Attendues) << std::hex << c.Donnees;
    }
}

TEST_F(TListeSelecEssai, NumerotationDesLignesFixes)
{
    // Fixed rows have negative numbers that grow away from the data: -1 touches data row 0. The
    // creation line takes -1 when present and pushes the titles up by one.
    Liste.DefinirLignesTitre({1.0, 1.5});
    Liste.SetOptions(0);
    EXPECT_EQ(Liste.NombreLignesFixes(), 2);
    EXPECT_FALSE(Liste.EstLigneCreation(-1));
    EXPECT_EQ(Liste.IndiceLigneTitre(-1), 0) << "without a creation line -1 is the title nearest the data";
    EXPECT_EQ(Liste.IndiceLigneTitre(-2), 1);
    Liste.SetOptions(olsLigneCreation);
    EXPECT_EQ(Liste.NombreLignesFixes(), 3);
    EXPECT_TRUE(Liste.EstLigneCreation(-1));
    EXPECT_EQ(Liste.IndiceLigneTitre(-2), 0);
    // With three fixed rows, grid rows 0 to 2 are fixed and grid row 3 is data row 0.
    EXPECT_EQ(Liste.LigneDeGrille(3), 0);
}

TEST_F(TListeSelecEssai, InverserCocheSelonEtatDuContenu)
{
    Contenu.Etats = {cEtatDecoche, cEtatCoche, cEtatMixte, cEtatPseudoCoche};
    Attacher(olsColonneCoche);
    const struct
    {
        int32_t Ligne;
        TypeLignesSelec Coches, Decoches;
        TypeEtatCoche Effectif;
    } cas[] = {
        {0, {0}, {}, cEtatCoche},
        {1, {}, {1}, cEtatDecoche},
        {2, {2}, {}, cEtatCoche},
        {3, {}, {}, cEtatPseudoCoche},
    };
    for (const auto& c : cas) {
        // A new list for each case, so changes from an earlier row cannot show up in the sets
        // compared here.
        TListeSelec liste;
        ASSERT_TRUE(liste.AffecterContenu(&Contenu, olsColonneCoche));
        liste.InverserCoche(c.Ligne, 0);
        // The two sets hold only differences from the content. Row 1, already checked by it, goes
        // into Decoches and not out of Coches; row 3, pseudo-checked, refuses the toggle and
        // leaves both sets empty.
        EXPECT_EQ(Lignes(liste.Coches()), c.Coches) << c.Ligne;
        EXPECT_EQ(Lignes(liste.Decoches()), c.Decoches) << c.Ligne;
        EXPECT_EQ(liste.EtatCoche(c.Ligne), c.Effectif) << c.Ligne;
        // A second toggle undoes an explicit change.
        liste.InverserCoche(c.Ligne, 0);
        // Row 2 is the exception. Its mixed state becomes checked and then unchecked, so the
        // second toggle does not bring the mixed state back.
        EXPECT_EQ(liste.EtatCoche(c.Ligne), c.Ligne == 2 ? cEtatDecoche : Contenu.Etats[size_t(c.Ligne)]) << c.Ligne;
    }
}

TEST_F(TListeSelecEssai, CocherDecocheLesLignesIncompatibles)
{
    Contenu.Etats = {cEtatDecoche, cEtatCoche, cEtatDecoche, cEtatDecoche};
    Contenu.Incompatibles = {{0, 1}, {0, 2}};
    Attacher(olsColonneCoche);
    // Row 2 is checked explicitly and row 1 by the content, so checking row 0 next meets both
    // kinds of conflict.
    Liste.InverserCoche(2, 0);
    Liste.InverserCoche(0, 0);
    EXPECT_EQ(Lignes(Liste.Coches()), TypeLignesSelec{0}) << "the explicit check of row 2 is dropped";
    EXPECT_EQ(Lignes(Liste.Decoches()), TypeLignesSelec{1}) << "row 1 checked by the content gets an uncheck";
    // SetSelection toggles without this rule.
    Liste.SetSelection({0, 1, 2});
    EXPECT_EQ(Liste.GetSelection(), (TypeLignesSelec{0, 1, 2}));
}

TEST_F(TListeSelecEssai, SetSelectionSansChangementNeNotifiePas)
{
    Contenu.Etats = {cEtatCoche, cEtatDecoche, cEtatDecoche, cEtatDecoche};
    Contenu.NouvellesCoches = {2};
    Attacher(olsColonneCoche);
    int repeint = 0;
    Liste.Repeindre = [&] { ++repeint; };
    // The selection joins the rows checked by the content (0) with those handed over by the fill
    // (2), in ascending order.
    EXPECT_EQ(Liste.GetSelection(), (TypeLignesSelec{0, 2}));
    // The same rows in another order are no change. The container hears nothing, yet the list
    // still repaints once.
    Liste.SetSelection({2, 0});
    EXPECT_TRUE(Container.Appels.isEmpty());
    EXPECT_EQ(Lignes(Liste.Coches()), TypeLignesSelec{2});
    EXPECT_EQ(repeint, 1);
    Liste.SetSelection({1});
    EXPECT_EQ(Liste.GetSelection(), TypeLignesSelec{1});
    // Going from {0, 2} to {1} toggles three rows, 0 and 2 off and 1 on, and each toggle notifies
    // once.
    EXPECT_EQ(Container.Appels.count(QStringLiteral("changement")), 3);
}

TEST_F(TListeSelecEssai, ValidationDitToujoursSonIssue)
{
    const struct
    {
        bool Accepter, Abandon, Lever;
        QString Attendu;
    } cas[] = {
        {true, false, false, QStringLiteral("validation 0")},
        {false, true, false, QStringLiteral("validation 1")},
        {false, false, false, QStringLiteral("validation 2")},
        {true, false, true, QStringLiteral("validation 0")},
    };
    for (const auto& c : cas) {
        // Attached before the flags are set: with AbandonRemplir already true the fill would fail
        // and end the helper.
        Attacher(olsColonneCoche);
        Contenu.Accepter = c.Accepter;
        Contenu.AbandonRemplir = c.Abandon;
        Contenu.LeverActualiser = c.Lever;
        if (c.Lever) {
            EXPECT_THROW(Liste.Valider(), Exception);
        } else
            Liste.Valider();
        // Exactly one outcome is reported: 0 when the content accepts, 1 when it refuses and the
        // refill is abandoned, 2 when it refuses and the refill succeeds. An exception still
        // reports 0 before it reaches the caller.
        EXPECT_EQ(Container.Appels, QStringList{c.Attendu});
        // Cleared so that the fill made by the next Attacher is not abandoned.
        Contenu.AbandonRemplir = Contenu.LeverActualiser = false;
    }
    Attacher(olsColonneCoche | olsConsultation);
    // In consultation mode validation reports no outcome at all.
    Liste.Valider();
    EXPECT_TRUE(Container.Appels.isEmpty());
}

TEST_F(TListeSelecEssai, RemplissageAbandonneNeChangeRien)
{
    Contenu.NouvellesCoches = {1};
    Attacher(olsColonneCoche);
    // Adds an explicit check to row 1, which came from the fill, so both kinds must survive the
    // abandoned refills below.
    Liste.InverserCoche(3, 0);
    Contenu.Nombre = 9;
    Contenu.AbandonRemplir = true;
    EXPECT_FALSE(Liste.Recharger(true));
    EXPECT_EQ(Liste.NombreLignes(), 4) << "the count the content wrote before abandoning is not kept";
    EXPECT_EQ(Lignes(Liste.Coches()), (TypeLignesSelec{1, 3}));
    // Attaching again follows the same rule as Recharger: an abandoned fill returns false and
    // leaves the count and the checks as they were.
    EXPECT_FALSE(Liste.AffecterContenu(&Contenu, olsColonneCoche));
    EXPECT_EQ(Liste.NombreLignes(), 4);
    EXPECT_EQ(Lignes(Liste.Coches()), (TypeLignesSelec{1, 3}));
}

TEST_F(TListeSelecEssai, ModificationDeLigne)
{
    Liste.DefinirColonnes({0, 1, 2}, {50, 50, 50});
    Attacher(olsModification);
    // No column to edit: the row closes abandoned.
    EXPECT_TRUE(Liste.ModifierLigne(1));
    EXPECT_EQ(Contenu.Appels, (QStringList{QStringLiteral("ligne 2 1"), QStringLiteral("ligne 1 1")}));
    EXPECT_EQ(Container.Appels, (QStringList{QStringLiteral("edition 1"), QStringLiteral("edition 0")}));

    Contenu.Appels.clear();
    Container.Appels.clear();
    // Columns are edited in the order given, 2 before 0, not in display order. The logs below show
    // mode 1, row 1, then the column.
    Liste.SetColonnesEdition({2, 0}, {1});
    EXPECT_TRUE(Liste.ModifierLigne(1));
    EXPECT_EQ(Contenu.Appels, (QStringList{QStringLiteral("ligne 2 1"), QStringLiteral("editer 1 1 2"),
                                           QStringLiteral("editer 1 1 0"), QStringLiteral("ligne 0 1")}));
    EXPECT_EQ(Container.Appels.last(), QStringLiteral("edition 0"));
    EXPECT_TRUE(Container.Appels.contains(QStringLiteral("modification 1 1")));

    // A cell painted as not editable abandons the row.
    Contenu.Appels.clear();
    // The second entry belongs to row 1, so all its cells are closed to editing. The row is
    // abandoned without one call to EditerCellule.
    Contenu.Fonds = {cFondInchangeCellule, cFondNonEditableCellule};
    Liste.ModifierLigne(1);
    EXPECT_EQ(Contenu.Appels, (QStringList{QStringLiteral("ligne 2 1"), QStringLiteral("ligne 1 1")}));
}

TEST_F(TListeSelecEssai, ExceptionsDesEditions)
{
    Liste.DefinirColonnes({0, 1}, {50, 50});
    Liste.SetColonnesEdition({1}, {0});
    Attacher(olsModification | olsLigneCreation | olsSuppressionClavier);
    Contenu.LeverValidationLigne = true;
    Contenu.LeverSuppression = true;
    // Each path runs twice, first with the exception passed on to the caller, then with it
    // swallowed by the content.
    for (bool avaler : {false, true}) {
        Contenu.Avaler = avaler;
        Container.Appels.clear();
        Contenu.Appels.clear();
        if (avaler) {
            // Once swallowed, the two failures give different results: the modification still
            // returns true, the creation false.
            EXPECT_TRUE(Liste.ModifierLigne(0));
            EXPECT_FALSE(Liste.CreerLigne());
        } else {
            EXPECT_THROW(Liste.ModifierLigne(0), Exception);
            EXPECT_THROW(Liste.CreerLigne(), Exception);
        }
        EXPECT_TRUE(Contenu.Appels.contains(QStringLiteral("exception 1")));
        EXPECT_TRUE(Contenu.Appels.contains(QStringLiteral("exception 2")));
        // One opening for the modification and one for the creation. The count of closings must
        // match, or the container would believe that an edition is still running.
        EXPECT_EQ(Container.Appels.count(QStringLiteral("edition 1")), 2);
        EXPECT_EQ(Container.Appels.count(QStringLiteral("edition 0")), 2) << "paired also through an exception";
        Liste.SetSelection({});
        // Deletion needs a selected row. The grid's two callbacks are played in their usual order,
        // the request first and then the resulting selection.
        Liste.SurRequeteSelection(1, 0, 0);
        Liste.SurSelection({1});
        if (avaler)
            Liste.ToucheEnfoncee(Qt::Key_Delete);
        else {
            EXPECT_THROW(Liste.ToucheEnfoncee(Qt::Key_Delete), Exception);
        }
        EXPECT_TRUE(Contenu.Appels.contains(QStringLiteral("exception 3")));
    }
}

TEST_F(TListeSelecEssai, ToucheSupprSelonLesOptions)
{
    // An empty message does not stop the Delete key: in the first case below the row is removed
    // without one.
    Contenu.MessageSuppression = QString();
    const struct
    {
        TypeOptionsListeSelec Options;
        bool Supprime;
    } cas[] = {
        {olsSuppressionClavier, true},
        {olsSuppressionClavier | olsSuppression, false},
        {0, false},
    };
    for (const auto& c : cas) {
        Attacher(c.Options);
        // Every case has row 0 selected, so a missing deletion can only come from the options.
        Liste.SurRequeteSelection(0, 0, 0);
        Liste.SurSelection({0});
        Contenu.Appels.clear();
        Container.Appels.clear();
        Liste.ToucheEnfoncee(Qt::Key_Delete);
        EXPECT_EQ(Contenu.Appels.contains(QStringLiteral("supprimer 1")), c.Supprime) << c.Options;
        // A deletion is notified with the lowest int32_t in place of a row number, since it
        // concerns no single row.
        EXPECT_EQ(Container.Appels.contains(QStringLiteral("modification 2 -2147483648")), c.Supprime);
    }
    // The grid's own deletion waits for the content's message.
    EXPECT_FALSE(Liste.SurRequeteSuppression());
    Contenu.MessageSuppression = QStringLiteral("Supprimer ?");
    EXPECT_TRUE(Liste.SurRequeteSuppression());
    EXPECT_EQ(Liste.MessageConfirmation(), QStringLiteral("Supprimer ?"));
}

// With a check column the selection caption counts the checks as soon as the list is filled,
// and again after a refill; without one the grid's own caption does.
TEST_F(TListeSelecEssai, LeLibelleDeSelectionCompteLesCochesDesLeRemplissage)
{
    std::vector<int32_t> libelles;
    // Installed before attaching, because the first count is sent during the fill. Attacher does
    // not empty this vector.
    Liste.SurLibelleSelection = [&libelles](int32_t ANombre) { libelles.push_back(ANombre); };
    Contenu.NouvellesCoches = {0, 2};
    Attacher(olsColonneCoche);
    ASSERT_FALSE(libelles.empty());
    EXPECT_EQ(libelles.back(), 2);
    Contenu.NouvellesCoches = {3};
    ASSERT_TRUE(Liste.Recharger(false));
    // The refill replaces the checks {0, 2} by {3}, so the caption drops from 2 to 1.
    EXPECT_EQ(libelles.back(), 1);
    libelles.clear();
    Attacher(0);
    EXPECT_TRUE(libelles.empty());
}

// A drop inside the grid hands the content the display column and data row under the cursor;
// below the last row (or off every cell) it is the row after the last.
TEST_F(TListeSelecEssai, PointDeDepotDansLaGrille)
{
    Liste.DefinirLignesTitre({1.0});
    const struct
    {
        TypeOptionsListeSelec Options;
        int32_t ColGrille, LigneGrille;
        QPoint Attendu;
    } cas[] = {
        {0, 1, 3, QPoint(1, 2)},               // under one title row
        {olsColonneCoche, 2, 1, QPoint(1, 0)}, // the check column shifts the columns
        {olsLigneCreation, 0, 2, QPoint(0, 0)},
        {0, 1, 5, QPoint(0, 4)},   // grid row 5 is past the four rows
        {0, -1, -1, QPoint(0, 4)}, // no cell under the cursor
    };
    for (const auto& c : cas) {
        Attacher(c.Options);
        // The check column takes one from the grid column and the fixed rows come off the grid
        // row. With a title and the creation line, grid row 2 is data row 0. A column of -1 gives
        // 0, not a negative column.
        EXPECT_EQ(Liste.PointDepot(c.ColGrille, c.LigneGrille), c.Attendu)
            << c.Options << " " << c.ColGrille << "," << c.LigneGrille;
    }
}

TEST_F(TListeSelecEssai, DoubleClicEnModeCoche)
{
    Liste.DefinirLignesTitre({1.0});
    Attacher(olsColonneCoche);
    // Clicks are given in grid rows, so g + 1 is data row 1.
    const int32_t g = Liste.NombreLignesFixes();
    // A first click checking a row while nothing was changed, then the double click in time.
    Liste.SourisEnfoncee(g + 1, 1, 0);
    Horloge += 200;
    // The first click checked row 1. The double click 200 later validates that choice instead of
    // toggling the row back.
    Liste.SourisEnfoncee(g + 1, 1, ssDouble);
    EXPECT_TRUE(Container.Appels.contains(QStringLiteral("validation 0")));

    // Too late, or after another change: no validation.
    for (int essai = 0; essai < 2; ++essai) {
        Attacher(olsColonneCoche);
        // Starts from no checks, so in the first round only the delay of 501 can prevent
        // validation.
        Liste.SetSelection({});
        // The second round stays within the delay, but row 3 was already toggled. A double click
        // then must not validate changes made before it.
        if (essai == 1)
            Liste.InverserCoche(3, 0);
        Container.Appels.clear();
        Liste.SourisEnfoncee(g + 1, 1, 0);
        Horloge += essai == 0 ? 501 : 100;
        Liste.SourisEnfoncee(g + 1, 1, ssDouble);
        EXPECT_FALSE(Container.Appels.contains(QStringLiteral("validation 0"))) << essai;
    }
}

TEST_F(TListeSelecEssai, DoubleClicSansColonneCoche)
{
    Liste.DefinirColonnes({0, 1}, {50, 50});
    Liste.SetColonnesEdition({1}, {});
    const struct
    {
        TypeOptionsListeSelec Options;
        int32_t ColGrille;
        TShiftState Shift;
        bool Valide;
    } cas[] = {
        {0, 0, 0, true},
        {0, 0, ssShift, false},
        {0, 0, ssCtrl, false},
        {olsModification, 1, 0, false}, // a modification column edits instead
        {olsModification, 0, 0, true},
    };
    for (const auto& c : cas) {
        Attacher(c.Options);
        // The request records which column was clicked. DoubleClic receives only the shift state
        // and relies on it to choose between editing and validating.
        Liste.SurRequeteSelection(0, c.ColGrille, 0);
        Liste.SurSelection({0});
        Container.Appels.clear();
        Liste.DoubleClic(c.Shift);
        // Shift or Ctrl blocks validation. With olsModification column 1 is an editing column and
        // does not validate, while column 0 still does.
        EXPECT_EQ(Container.Appels.contains(QStringLiteral("validation 0")), c.Valide)
            << c.Options << " " << c.ColGrille << " " << int(c.Shift);
    }
}

TEST_F(TListeSelecEssai, LargeursDefiniesEtReparties)
{
    Liste.Metriques = {};
    Liste.DefinirColonnes({3, 4}, {5, -3});
    // A negative width marks a fixed column and its size is the absolute value. Both are raised to
    // at least 10 with the sign kept: 5 becomes 10 and -3 becomes -10.
    EXPECT_EQ(Liste.Largeurs(), (std::vector<int32_t>{10, -10}));
    // One pixel of line for each of the two columns, plus 17.
    EXPECT_EQ(Liste.LargeurFixe(), 2 * 1 + 17);
    // The fixed part plus the absolute widths, 10 + 10, so a fixed column counts as much as a
    // proportional one.
    EXPECT_EQ(Liste.LargeurIdeale(), 19 + 20);

    const struct
    {
        std::vector<int32_t> Largeurs;
        int32_t Largeur;
        bool Resultat;
        std::vector<int32_t> Apres;
    } cas[] = {
        // 3 columns: LargeurFixe 20, E = 220 - 20 - 40 = 160 shared 1:3.
        {{10, -40, 30}, 220, true, {40, -40, 120}},
        // E = 101 over 1:1: 50.5 rounds to the even 50, the last takes the rest.
        {{20, 20, -10}, 131, true, {50, 51, -10}},
        // Too narrow for a proportional column of 10: nothing changes.
        {{10, 90, -40}, 100, false, {10, 90, -40}},
        // Every column fixed: nothing to share, the widths stay.
        {{-30, -40, -50}, 300, true, {-30, -40, -50}},
    };
    for (const auto& c : cas) {
        Liste.DefinirColonnes({0, 1, 2}, c.Largeurs);
        // In the narrow case 100 - 20 - 40 leaves 40 to share 10:90. The first column would get 4,
        // under the minimum of 10, so the call returns false and keeps the old widths.
        EXPECT_EQ(Liste.RepartirLargeurs(c.Largeur, false, 0), c.Resultat) << c.Largeur;
        EXPECT_EQ(Liste.Largeurs(), c.Apres) << c.Largeur;
    }
}

TEST_F(TListeSelecEssai, ColonnesDeplaceesEtRedimensionnees)
{
    Liste.DefinirColonnes({7, 8, 9}, {60, -40, 100});
    Attacher(olsColonneCoche | olsLargeursFixes);
    EXPECT_FALSE(Liste.ColonneDeplacable(0, 2)) << "the check column stays first";
    EXPECT_TRUE(Liste.ColonneDeplacable(1, 3));
    // Grid column 2 is the second data column, whose width is -40, because the check column
    // occupies grid column 0.
    EXPECT_FALSE(Liste.ColonneRedimensionnable(2)) << "a fixed width";
    EXPECT_TRUE(Liste.ColonneRedimensionnable(1));
    // Positions are grid columns: 1 to 3 moves data column 0 to the end. Identifiers and widths
    // must move together, or a column would take its neighbour's width.
    Liste.ApresDeplacementColonne(1, 3);
    EXPECT_EQ(Liste.Colonnes(), (std::vector<int32_t>{8, 9, 7}));
    EXPECT_EQ(Liste.Largeurs(), (std::vector<int32_t>{-40, 100, 60}));

    // The last column absorbs the difference so that the total stays, but never below 20.
    Attacher(olsColonneCoche);
    Liste.DefinirColonnes({7, 8, 9}, {60, -40, 100});
    // The total of 200 is kept: 80 for the first, the fixed 40 untouched despite the 70 received,
    // and 200 - 80 - 40 = 80 for the last.
    Liste.ApresRedimensionnementColonnes({80, 70, 100});
    EXPECT_EQ(Liste.Largeurs(), (std::vector<int32_t>{80, -40, 80}));
    Liste.DefinirColonnes({7, 8, 9}, {60, -40, 100});
    // Here 200 - 190 - 40 is negative, so the total cannot be kept and the last column stops at
    // its minimum.
    Liste.ApresRedimensionnementColonnes({190, 40, 100});
    EXPECT_EQ(Liste.Largeurs()[0], 190);
    EXPECT_EQ(Liste.Largeurs()[1], -40);
    EXPECT_GE(Liste.Largeurs()[2], 10);
}

TEST_F(TListeSelecEssai, TailleIdeale)
{
    Liste.DefinirLignesTitre({1.0, 1.5});
    Liste.DefinirColonnes({0}, {100});
    Contenu.Nombre = 40;
    Attacher(olsLigneCreation);
    // Titles 19 + 1 and 28 + 1, creation line 20; 25 rows of 20; one more line.
    EXPECT_EQ(Liste.HauteurEntete(), 20 + 29 + 20);
    // Width 118 is the column, one line and 17. Height 570 is 500 for the rows, 69 for the header
    // and 1; only 25 of the 40 rows count towards it.
    EXPECT_EQ(Liste.TailleIdeale(), QSize(100 + 1 + 17, 25 * 20 + 69 + 1));
    Contenu.Nombre = 0;
    // The list learns the new row count only by refilling.
    Liste.Recharger(false);
    EXPECT_EQ(Liste.TailleIdeale().height(), 2 * 20 + 69 + 1) << "at least two rows";
    Liste.SetHauteurMaximale(80);
    // The ideal height of 110 is cut to the maximum of 80.
    Liste.AjusterTaille(0, true);
    EXPECT_EQ(Liste.Hauteur(), 80);
    // After the 69 of the header, 80 pixels do not hold even one row of 20, yet the displayed
    // count stays at 2.
    EXPECT_EQ(Liste.NombreLignesAffichees(), 2);
}

TEST_F(TListeSelecEssai, RechercheSaisie)
{
    Contenu.Textes = {QStringLiteral(" alpha"), QStringLiteral("Bravo"), QStringLiteral("charlie\t"),
                      QStringLiteral("delta")};
    Attacher(0);
    // Only row 0 is closed to the search, which tests that a refused row is passed over and not
    // returned.
    Contenu.PremiereRecherche = 1;
    const struct
    {
        QString Texte;
        int32_t Attendu;
    } cas[] = {
        {QStringLiteral("b"), 2},    // row 1, 1-based
        {QStringLiteral("CH"), 3},   // case ignored, tab trimmed
        {QStringLiteral("a"), 2},    // row 0 is refused: the next one not below
        {QStringLiteral("zulu"), 2}, // beyond every text: the first row allowed
        {QString(), -1},
    };
    for (const auto& c : cas) {
        // The first allowed row whose trimmed text is not below the typed one wins. For "a" that
        // is "Bravo", which need not start with the letters typed. An empty text finds nothing.
        EXPECT_EQ(Liste.RechercheSaisie(c.Texte), c.Attendu) << c.Texte.toStdString();
    }
    Attacher(olsColonneCoche);
    // "delta" is row 3. The same search without a check column would give 4, one more than the
    // row.
    EXPECT_EQ(Liste.RechercheSaisie(QStringLiteral("d")), 3) << "with a check column the row itself";
    Attacher(olsSansRechercheSaisie);
    EXPECT_EQ(Liste.RechercheSaisie(QStringLiteral("d")), -1);
}

TEST_F(TListeSelecEssai, PeintureDesFondsDeCellule)
{
    Liste.DefinirColonnes({0, 1, 2}, {40, 40, 40});
    Contenu.Fonds = {cFondRecouvertCellule, cFondNonEditableLigne};
    Attacher(0);
    // Stands in for the grid's geometry with 40-pixel columns: columns 0 to 2 give x 0 and width 3
    // × 40 = 120.
    Liste.RectCellules = [](int32_t, int32_t ADebut, int32_t AFin) {
        return QRect(ADebut * 40, 0, (AFin - ADebut + 1) * 40, 19);
    };
    TCanvasEnregistreur canvas;
    // The arguments are column, then row. Row 0 is marked as covered, so its cell must leave the
    // canvas untouched for the cell that covers it.
    Liste.DessinerCelluleGrille(canvas, 1, 0, QRect(40, 0, 40, 19), false);
    EXPECT_TRUE(canvas.Traces.empty()) << "a covered cell paints nothing";
    Liste.DessinerCelluleGrille(canvas, 0, 1, QRect(0, 0, 40, 19), false);
    ASSERT_FALSE(canvas.Traces.empty());
    // The first trace is checked because the background is painted first. Only a 40-pixel cell was
    // asked for, yet the rectangle covers all three columns.
    EXPECT_EQ(canvas.Traces.front().Rect, QRect(0, 0, 120, 19)) << "the text spans the whole row";
    EXPECT_EQ(canvas.Traces.front().Couleur, Liste.CouleurNonEditable);
}

TEST(PlacementSelec, ResteDansLaZoneDeTravail)
{
    // The normal place is 5 pixels right of and below the anchor: 100 + 50 + 5 = 155 and 100 + 20
    // + 5 = 125. The other cases move the window only as far as this area requires.
    const QRect zone(0, 0, 1000, 800);
    const struct
    {
        QRect Ancre, Fenetre, Attendu;
    } cas[] = {
        {QRect(100, 100, 50, 20), QRect(0, 0, 200, 300), QRect(155, 125, 200, 300)},
        // Passes the bottom only: moved up.
        {QRect(100, 700, 50, 20), QRect(0, 0, 200, 300), QRect(155, 500, 200, 300)},
        // Passes the right only: moved left.
        {QRect(900, 100, 50, 20), QRect(0, 0, 200, 300), QRect(800, 125, 200, 300)},
        // Both, wider than tall: left of the anchor, on the bottom.
        {QRect(950, 780, 50, 20), QRect(0, 0, 300, 200), QRect(645, 600, 300, 200)},
        // Both, taller than wide: above the anchor.
        {QRect(950, 780, 50, 20), QRect(0, 0, 200, 300), QRect(800, 475, 200, 300)},
        // Taller than the work area: cut to it.
        {QRect(100, 700, 50, 20), QRect(0, 0, 200, 900), QRect(155, 0, 200, 800)},
        // No anchor: the window stays.
        {QRect(), QRect(7, 8, 200, 300), QRect(7, 8, 200, 300)},
    };
    for (const auto& c : cas) {
        // When both edges are passed, the window must not cover the anchor. The wide one goes
        // left, 950 - 5 - 300 = 645, and the tall one goes above, 780 - 5 - 300 = 475.
        EXPECT_EQ(PlacerFenetreSelec(c.Ancre, c.Fenetre, zone), c.Attendu) << c.Ancre.x() << "," << c.Ancre.y();
    }
    // A work area lower than 20 pixels still leaves the window 20 pixels.
    EXPECT_EQ(PlacerFenetreSelec(QRect(10, 5, 10, 5), QRect(0, 0, 50, 40), QRect(0, 0, 500, 15)), QRect(25, 0, 50, 20));
}

} // namespace
