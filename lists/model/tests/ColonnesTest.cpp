// The column grid: numbers, ranks and display ranks, visibility, availability, widths, names and
// their warnings, the edit order, positions, and the painters called per cell.

#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "lists/model/ZubStringList.h"
#include "lists/model/tests/CanvasEnregistreur.h"
#include "tables/memory/XiObj.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace orv;

namespace {

class Colonnes : public ::testing::Test
{
protected:
    void SetUp() override { ApplicationGuiEssai(); }
};

// The display order, as names.
QStringList Affichage(const TZubStringList& AListe)
{
    QStringList noms;
    for (int32_t r = 1; r <= AListe.ColCount(); ++r)
        noms << AListe.GetNomColParRangAffiche(r);
    return noms;
}

QStringList Rangs(const TZubStringList& AListe)
{
    QStringList noms;
    for (int32_t r = 1; r <= AListe.NombreColonnes(); ++r)
        noms << AListe.GetNomColParNum(AListe.GetNumColParRang(r));
    return noms;
}

struct TListeABCDE : TZubStringList
{
    TListeABCDE()
    {
        for (const char* nom : {"A", "B", "C", "D", "E"})
            AjouterColonne(QString::fromLatin1(nom), 40, QString(), {}, {}, {}, {});
    }
};

TEST_F(Colonnes, EnregistrementEtRecherches)
{
    TListeABCDE l;
    EXPECT_EQ(l.NombreColonnes(), 5);
    EXPECT_EQ(l.ColCount(), 5);
    EXPECT_EQ(l.GetColWidths(3), 40);
    EXPECT_EQ(l.GetNumColParNom(QStringLiteral("C")), 3);
    EXPECT_EQ(l.GetNumColParNom(QStringLiteral("c")), -1);
    EXPECT_EQ(l.GetColParNum(0), nullptr);
    EXPECT_EQ(l.GetColParNum(6), nullptr);
    EXPECT_EQ(l.GetNomColParNum(9), QString());
    EXPECT_EQ(l.GetNumColParRangAffiche(6), -1);
    EXPECT_EQ(l.OrdreEdition(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(l.GetColParNum(2)->ZubStringList, &l);
    // Beyond the columns the grid's own widths answer.
    EXPECT_EQ(l.GetLargeurColParNum(9), l.DefaultColWidth());
    EXPECT_FALSE(l.GetColVisibleParNum(9));
    EXPECT_FALSE(l.GetColDispoParNum(9));
}

TEST_F(Colonnes, VisibiliteEtRangs)
{
    TListeABCDE l;
    // Hiding every column leaves no grid column; showing one lays out a single one.
    for (int32_t n = 1; n <= 5; ++n)
        l.SetColVisibleParNum(n, false);
    EXPECT_EQ(l.ColCount(), 0);
    l.SetColVisibleParNom(QStringLiteral("D"), true);
    EXPECT_EQ(l.ColCount(), 1);
    // A column whose rank lies between two visible ones is shown between them.
    l.SetColVisibleParNum(1, true);
    l.SetColVisibleParNum(5, true);
    l.SetColVisibleParNum(3, true);
    EXPECT_EQ(Affichage(l), (QStringList{"A", "C", "D", "E"}));
    EXPECT_EQ(l.GetRangAfficheColParNum(2), 0);
    // A hidden column moved in rank is shown by its new rank.
    l.SetRangColParNum(2, 5);
    EXPECT_EQ(Rangs(l), (QStringList{"A", "C", "D", "E", "B"}));
    l.SetColVisibleParNum(2, true);
    EXPECT_EQ(Affichage(l), (QStringList{"A", "C", "D", "E", "B"}));
    // A visible column moved earlier lands before the first visible column it jumped over.
    l.SetRangColParNum(5, 2);
    EXPECT_EQ(Rangs(l), (QStringList{"A", "E", "C", "D", "B"}));
    EXPECT_EQ(Affichage(l), (QStringList{"A", "E", "C", "D", "B"}));
    // And one moved later just after the last one it jumped over.
    l.SetColVisibleParNum(4, false);
    l.SetRangColParNum(1, 4);
    EXPECT_EQ(Rangs(l), (QStringList{"E", "C", "D", "A", "B"}));
    EXPECT_EQ(Affichage(l), (QStringList{"E", "C", "A", "B"}));
    // An unavailable column is hidden and cannot be shown.
    l.SetColDispoParNom(QStringLiteral("C"), false);
    EXPECT_EQ(Affichage(l), (QStringList{"E", "A", "B"}));
    l.SetColVisibleParNum(3, true);
    EXPECT_FALSE(l.GetColVisibleParNum(3));
    // Rank 0 changes nothing; unregistered numbers (read unchecked by the system) neither.
    l.SetRangColParNum(1, 0);
    l.SetRangColParNum(42, 1);
    l.SetRangColParNum(-1, 1);
    EXPECT_EQ(Rangs(l), (QStringList{"E", "C", "D", "A", "B"}));
    EXPECT_EQ(l.GetRangColParNum(42), 0);
    EXPECT_EQ(l.GetRangAfficheColParNum(0), 0);
    EXPECT_EQ(l.GetRangColParNom(QStringLiteral("A")), 4);
}

TEST_F(Colonnes, ColonneDeplaceeALaSourisSuitDansLesRangs)
{
    TListeABCDE l;
    l.SetColVisibleParNum(2, false);
    // Displayed: A C D E; C (grid column 1) dragged to the first place.
    l.ColumnMoved(1, 0);
    EXPECT_EQ(Affichage(l), (QStringList{"C", "A", "D", "E"}));
    EXPECT_EQ(Rangs(l), (QStringList{"C", "A", "B", "D", "E"}));
    // E dropped after A: its rank follows A's.
    l.ColumnMoved(3, 2);
    EXPECT_EQ(Rangs(l), (QStringList{"C", "A", "E", "B", "D"}));
    // Showing B again keeps E where it was dropped.
    l.SetColVisibleParNum(2, true);
    EXPECT_EQ(Affichage(l), (QStringList{"C", "A", "E", "B", "D"}));
}

TEST_F(Colonnes, LargeursParLaListeEtALaSouris)
{
    TListeABCDE l;
    std::vector<int32_t> changees;
    l.SurTailleColonneChangee = [&](TZubCustomAbstractList&, int32_t ANumero) { changees.push_back(ANumero); };
    l.SetLargeurColMMParNum(2, 15);
    // Through the list: laid out, not announced.
    l.SetLargeurColParNum(2, 70);
    EXPECT_EQ(l.GetColWidths(1), 70);
    EXPECT_TRUE(changees.empty());
    EXPECT_EQ(l.GetLargeurColMMParNum(2), 15);
    // By the grid (the mouse): the column takes it, loses its millimetres and says so.
    l.SetColWidths(1, 90);
    EXPECT_EQ(l.GetLargeurColParNum(2), 90);
    EXPECT_EQ(l.GetLargeurColMMParNum(2), 0);
    EXPECT_EQ(changees, (std::vector<int32_t>{2}));
    EXPECT_EQ(l.GetLargeurColParNom(QStringLiteral("?")), l.GetColWidths(0));
}

class TMessagesColonnes : public TObjetInterfacable, public IGestionMessageSimple
{
    ORV_INTERFACES(TObjetInterfacable, IGestionMessageSimple)
public:
    int32_t Afficher(bool, const QString& ATexte, bool, bool, QWidget*, TypeBoutonsMessage, uint8_t,
                     const QString&) override
    {
        Messages.push_back(ATexte);
        return 1;
    }
    int32_t AfficherAvecDelai(const QString&, const QString&, bool, TypeBoutonsMessage, uint8_t, int32_t) override
    {
        return 0;
    }
    bool GetOptionGestion() override { return false; }
    QStringList Messages;
};

TEST_F(Colonnes, NomsVidesOuEnDoubleAvertissentEtEnregistrentQuandMeme)
{
    Ref<TMessagesColonnes> messages = CreerRef<TMessagesColonnes>();
    TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID,
                                                       CreerRef<TPileGestionMessageSimple>(messages.get()));
    auto retirer =
        qScopeGuard([] { TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID); });

    TZubStringList l;
    l.AjouterColonne(QStringLiteral("Nom"), 40, QString(), {}, {}, {}, {});
    l.AjouterColonne(QStringLiteral("Nom"), 50, QString(), {}, {}, {}, {});
    l.AjouterColonne(QString(), 50, QString(), {}, {}, {}, {});
    EXPECT_EQ(l.NombreColonnes(), 3);
    EXPECT_EQ(messages->Messages,
              (QStringList{QStringLiteral("ATTENTION : la colonne nommée 'Nom' existe déjà "),
                           QStringLiteral("ATTENTION : impossible de gérer une colonne nommée '' ")}));
    EXPECT_EQ(l.GetNumColParNom(QStringLiteral("Nom")), 1);
    // A column renamed to a new name, then to its own, is no duplicate.
    l.SetNomColParNum(3, QStringLiteral("Prénom"));
    l.SetNomColParNum(3, QStringLiteral("Prénom"));
    EXPECT_EQ(messages->Messages.size(), 2);
    EXPECT_EQ(l.GetNomColParNum(3), QStringLiteral("Prénom"));
}

TEST_F(Colonnes, OrdreEdition)
{
    TListeABCDE l;
    l.SetOrdreEdition(4, 1);
    l.SetOrdreEdition(1, 9); // beyond the columns: the last place
    l.SetOrdreEdition(2, 0); // no place before the first: ignored
    l.SetOrdreEdition(2, -3);
    EXPECT_EQ(l.OrdreEdition(), (std::vector<int32_t>{4, 2, 3, 4, 1}));
}

TEST_F(Colonnes, PositionsEtIndications)
{
    TListeABCDE l;
    // Single border: 2 pixels before the first column; each column 40 plus its line.
    struct Cas
    {
        int X;
        const char* Nom;
    };
    for (const Cas& c : {Cas{-1, ""}, Cas{0, "A"}, Cas{1, "A"}, Cas{43, "A"}, Cas{44, "B"}, Cas{84, "B"}, Cas{85, "C"},
                         Cas{5000, "E"}}) {
        EXPECT_EQ(l.GetNomColParPosition(c.X), QString::fromLatin1(c.Nom)) << c.X;
    }
    EXPECT_EQ(l.GetPositionColParNom(QStringLiteral("A")), 3);
    EXPECT_EQ(l.GetPositionColParNom(QStringLiteral("C")), 85);
    EXPECT_EQ(l.GetPositionColParNom(QStringLiteral("?")), 3 + 5 * 41);

    l.SetHintColParRangAffiche(2, QStringLiteral("  Nom de famille "));
    l.SetHintColParRangAffiche(3, QStringLiteral("   "));
    EXPECT_TRUE(l.ColonneAvecHint(2));
    EXPECT_FALSE(l.ColonneAvecHint(3));
    EXPECT_FALSE(l.ColonneAvecHint(9));
    EXPECT_EQ(l.GetHintCellule(1, 3), QStringLiteral("Nom de famille"));
    l.OnZubHint = [](TZubStringList&, int32_t ACol, int32_t) {
        return ACol == 1 ? QStringLiteral("propre") : QString();
    };
    EXPECT_EQ(l.GetHintCellule(1, 3), QStringLiteral("propre"));
    EXPECT_EQ(l.GetHintCellule(2, 3), QString());
}

TEST_F(Colonnes, PeintresParGenreDeLigneEtArticleDisparu)
{
    TZubStringList l;
    QStringList appels;
    const auto peintre = [&](const char* AGenre) {
        return [&appels, AGenre](TZubStringList&, int32_t ACol, int32_t ARow, QRect&, TListZubDrawState) {
            appels << QStringLiteral("%1 %2,%3").arg(QString::fromLatin1(AGenre)).arg(ACol).arg(ARow);
        };
    };
    l.AjouterColonne(QStringLiteral("A"), 40, QString(), {}, peintre("cellule"), peintre("creation"), peintre("titre"));
    l.AjouterColonne(QStringLiteral("B"), 40, QString(), {},
                     [](TZubStringList&, int32_t, int32_t ARow, QRect&, TListZubDrawState) {
                         if (ARow == 3)
                             throw EExceptionArticleInexistant(nullptr, 7);
                     },
                     {}, {});
    l.SetFixedRows(2);
    l.SetZubOptions(AvecCreation);
    int dessins = 0;
    l.OnDrawCell = [&](TZubCustomAbstractList&, int32_t ACol, int32_t ARow, QRect&, TListZubDrawState) {
        ++dessins;
        EXPECT_FALSE(ACol == 1 && ARow == 3);
    };
    TCanvasEnregistreur canvas;
    l.SetTaille(200, 200);
    l.Paint(canvas);
    EXPECT_EQ(appels, (QStringList{"titre 0,0", "creation 0,1", "cellule 0,2", "cellule 0,3", "cellule 0,4"}));
    EXPECT_EQ(dessins, 9); // ten cells, the missing article's without the event
    // The other failures go on to the caller.
    auto* b = static_cast<TInfoColonneCallbacks*>(l.GetColParNum(2));
    b->SetDrawCell([](TZubStringList&, int32_t, int32_t, QRect&, TListZubDrawState) { throw EInvalidListOperation(); });
    TCanvasEnregistreur autre;
    EXPECT_THROW(l.Paint(autre), EInvalidListOperation);
    EXPECT_EQ(l.GetCanvasDessin(), nullptr);
}

TEST_F(Colonnes, EditableSelonLaProcedure)
{
    TZubStringList l;
    l.AjouterColonne(QStringLiteral("A"), 40, QString(), {}, {}, {}, {});
    l.AjouterColonne(QStringLiteral("B"), 40, QString(),
                     [](TZubStringList&, int32_t, int32_t, TypeToucheDeValidation& ATouche, bool& AContinuer) {
                         ATouche = TypeToucheDeValidation::tvTabulationArriere;
                         AContinuer = true;
                     },
                     {}, {}, {});
    EXPECT_FALSE(l.GetColEditableParNum(1));
    EXPECT_TRUE(l.GetColEditableParNom(QStringLiteral("B")));
    l.SetColEditableParNom(QStringLiteral("B"), false);
    EXPECT_FALSE(l.GetColEditableParNum(2));
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
    bool continuer = false;
    l.EditerCellule(*l.GetColParNum(2), 1, 1, touche, continuer);
    EXPECT_EQ(touche, TypeToucheDeValidation::tvTabulationArriere);
    EXPECT_TRUE(continuer);
    l.ViderColonnes();
    EXPECT_EQ(l.NombreColonnes(), 0);
    EXPECT_EQ(l.GetColParNum(1), nullptr);
}

} // namespace
