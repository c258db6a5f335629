/*
 * Checks that the transactional list and the sorted set get their exact earlier contents back on
 * Rollback and keep their changes on Commit, also when levels are nested. A typical test opens a
 * level with InitTrans, changes the collection, ends the level and compares a copy of the values.
 * Thin subclasses expose the inherited array and journal, so that tests can also see how many full
 * backups are held and whether a change was journaled. At the end, seeded random runs play the
 * same steps on a collection and on a std::vector.
 */
#include "tables/memory/CollectionTransactionnelle.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace orv {

namespace {

// Shows what the collections keep to themselves.
template <class TBase>
class TObservee : public TBase
{
public:
    // Declaring the initializer-list constructor suppresses the implicit default one, which
    // declarations such as "TEnsemble e;" need.
    TObservee() = default;
    TObservee(std::initializer_list<uint32_t> AValeurs)
    {
        // Each value goes in at Count(), the current end, so the order given is the order stored.
        for (uint32_t v : AValeurs)
            this->InsererA(this->Count(), v);
    }
    // The base depends on a template parameter, so FItems is found only through this->. The
    // address serves for comparison alone, since a growth may move the array.
    const void* Tableau() const { return this->FItems; }
    int32_t Sauvegardes() const { return this->FJournal ? this->FJournal->FNbBackups : 0; }
    // Compared before and after a change: the same head means that no journal entry was added.
    TOpRollback Tete() const { return this->FJournal ? this->FJournal->FOp : nullptr; }
};

using TListe = TObservee<TListe_Transactionnelle>;
using TEnsemble = TObservee<TEnsemble_Transactionnel>;

// A collection of object references, as the article list of a table is.
class TListePointeurs : public TCollection_Transactionnelle<TObject*>
{
public:
    TObject* GetVal(int32_t N) const { return FItems[N]; }
    int32_t Sauvegardes() const { return FJournal ? FJournal->FNbBackups : 0; }

protected:
    void AnnulerOperation(TypeGenreRollback AGenre, TypeAuxRollback& AAux) override
    {
        // Object references need no undo step of their own, so the undo is passed on unchanged.
        AppliquerAnnulation(AGenre, AAux);
    }
};

using VC = std::vector<uint32_t>;

// Takes the common base, so that lists and sets both fit, and copies the values so that later
// changes cannot alter what was read.
VC Contenu(const TCollection_Transactionnelle<uint32_t>& AColl)
{
    return AColl.Items().VersVector();
}

} // namespace

TEST(TListe_Transactionnelle, RollbackUndoesEveryKindOfChange)
{
    struct Cas
    {
        const char* Nom;
        // A function rather than a fixed result, because each case is played on three lists: one
        // rolled back, one changed outside any level and one committed.
        std::function<void(TListe&)> Changements;
    };
    const std::vector<Cas> cas = {
        {"insert",
         [](auto& l) {
             // Gives 7, 1, 9, 2, 3, 4, 8. Each position refers to the list as the previous changes
             // left it, so the undo has to go from the last change back to the first.
             l.Insert(1, 9);
             l.Append(8);
             l.Insert(0, 7);
         }},
        {"delete",
         [](auto& l) {
             l.Delete(0);
             // Position 2 is now the last one, since the first Delete left 2, 3, 4.
             l.Delete(2);
         }},
        {"move",
         [](auto& l) {
             l.MovePos(0, 3);
             // The target position counts after the value is taken out: the first move gives 2, 3,
             // 4, 1 and this one 2, 4, 3, 1.
             l.MovePos(2, 1);
         }},
        {"overwrite",
         [](auto& l) {
             l.SetVal(1, 9);
             EXPECT_EQ(l.Echanger(1, 5), 9u);
         }},
        {"remove all",
         [](auto& l) {
             l.Append(2);
             // The appended 2 joins the one already there, so two entries from separate places go
             // and must both come back.
             EXPECT_EQ(l.RemoveAll(2), 2);
         }},
        {"mixed",
         [](auto& l) {
             l.Delete(1);
             l.Insert(3, 6);
             l.MovePos(3, 0);
             // The steps run 1 3 4, then 1 3 4 6, then 6 1 3 4, and this one gives 6 1 0 4;
             // undoing them out of order would touch other values.
             l.SetVal(2, 0);
             l.Append(1);
         }},
        {"clear then appends",
         [](auto& l) {
             l.Append(5);
             l.Clear();
             l.Append(1);
             l.Append(2);
         }},
        {"clear twice",
         [](auto& l) {
             l.Clear();
             l.Append(1);
             l.Clear();
             l.Append(3);
         }},
        {"assign",
         [](auto& l) {
             l.Assign({7, 7, 7});
             l.Delete(0);
         }},
        {"grow",
         [](auto& l) {
             l.Append(5);
             // A hundred inserts at the front force the array to grow inside the level, so the
             // rollback must not depend on its old address.
             for (uint32_t v = 0; v < 100; ++v)
                 l.Insert(0, v);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TListe l{1, 2, 3, 4};
        l.InitTrans();
        c.Changements(l);
        l.Rollback();
        EXPECT_EQ(Contenu(l), (VC{1, 2, 3, 4}));
        EXPECT_EQ(l.NombreTransactions(), 0);

        // The same changes committed stay.
        TListe m{1, 2, 3, 4};
        TListe attendu{1, 2, 3, 4};
        // Played with no level open, this list supplies the expected contents, and the table of
        // cases needs none written out.
        c.Changements(attendu);
        m.InitTrans();
        c.Changements(m);
        m.Commit();
        EXPECT_EQ(Contenu(m), Contenu(attendu));
    }
}

TEST(TListe_Transactionnelle, NestedLevelsCommitIntoTheEnclosingOne)
{
    TListe l{1, 2, 3};
    l.InitTrans();
    l.Append(4);
    l.InitTrans();
    l.Delete(0);
    l.SetVal(0, 9);
    // The inner changes now belong to the outer level, so the Rollback below undoes them together
    // with the Append: 9, 3, 4 goes back to 1, 2, 3.
    l.Commit();
    EXPECT_EQ(Contenu(l), (VC{9, 3, 4}));
    EXPECT_EQ(l.NombreTransactions(), 1);
    l.Rollback();
    EXPECT_EQ(Contenu(l), (VC{1, 2, 3}));

    // An inner rollback undoes only its own level.
    l.InitTrans();
    l.Append(4);
    l.InitTrans();
    l.Clear();
    l.Append(7);
    l.Rollback();
    EXPECT_EQ(Contenu(l), (VC{1, 2, 3, 4}));
    l.Commit();
    EXPECT_EQ(Contenu(l), (VC{1, 2, 3, 4}));
    EXPECT_EQ(l.NombreTransactions(), 0);

    // Both levels are closed by now; ending one that was never opened raises instead of being
    // ignored.
    EXPECT_THROW(l.Commit(), EInvalidOperation);
    EXPECT_THROW(l.Rollback(), EInvalidOperation);
}

TEST(TListe_Transactionnelle, ClearInATransactionIsOneFullBackup)
{
    TListe l{1, 2, 3};
    const void* tableau = l.Tableau();
    l.InitTrans();
    l.Clear();
    EXPECT_EQ(l.Capacity(), 0);
    EXPECT_EQ(l.Sauvegardes(), 1);
    const TOpRollback tete = l.Tete();
    for (uint32_t v = 0; v < 30; ++v)
        l.Append(v);
    // The backup already holds all that a rollback needs, so the 30 appends that follow the Clear
    // add no entry.
    EXPECT_EQ(l.Tete(), tete);   // nothing more is journaled on this level
    EXPECT_EQ(l.Capacity(), 31); // 20, then 20 + 10 + 1
    l.Rollback();
    EXPECT_EQ(Contenu(l), (VC{1, 2, 3}));
    EXPECT_EQ(l.Tableau(), tableau); // the very array held at InitTrans
    EXPECT_EQ(l.Capacity(), 3);
    l.Append(4);
    // The capacity came back as 3, the number of values, so this Append grows it by half plus one:
    // 3 + 1 + 1 = 5.
    EXPECT_EQ(l.Capacity(), 5);

    // Outside a transaction Clear keeps the array and its capacity.
    const void* avant = l.Tableau();
    l.Clear();
    EXPECT_EQ(l.Capacity(), 5);
    l.Append(1);
    EXPECT_EQ(l.Tableau(), avant);
    EXPECT_EQ(l.Capacity(), 5);
}

TEST(TListe_Transactionnelle, BackupsOfNestedLevels)
{
    // Both levels clear; the inner commit releases the inner backup.
    TListe l{1, 2};
    l.InitTrans();
    l.Clear();
    l.Append(3);
    l.InitTrans();
    l.Clear();
    l.Append(4);
    EXPECT_EQ(l.Sauvegardes(), 2);
    // The outer backup, holding 1, 2, is enough to undo both levels; the inner one, holding 3, is
    // no longer needed.
    l.Commit();
    EXPECT_EQ(l.Sauvegardes(), 1);
    EXPECT_EQ(Contenu(l), (VC{4}));
    l.Rollback();
    EXPECT_EQ(Contenu(l), (VC{1, 2}));
    EXPECT_EQ(l.Sauvegardes(), 0);

    // Only the inner level clears: the outer level takes its backup and, on rollback,
    // restores it, then undoes what came before it.
    l.InitTrans();
    l.Append(3);
    l.InitTrans();
    l.Delete(0);
    l.Clear();
    l.Append(5);
    l.Commit();
    EXPECT_EQ(l.Sauvegardes(), 1);
    l.Append(6);
    EXPECT_EQ(Contenu(l), (VC{5, 6}));
    // Undone in three steps: the backup gives 2, 3, the undone Delete gives 1, 2, 3, and the
    // undone Append gives 1, 2.
    l.Rollback();
    EXPECT_EQ(Contenu(l), (VC{1, 2}));
    EXPECT_EQ(l.Sauvegardes(), 0);

    // A backup merged into the outermost level is released by its commit.
    l.InitTrans();
    l.InitTrans();
    l.Clear();
    l.Commit();
    l.Commit();
    EXPECT_TRUE(l.Items().IsEmpty());
}

TEST(TListe_Transactionnelle, PositionsOutsideRaiseAndChangeNothing)
{
    // With three values, an insertion may go at 0 to 3, while deleting, moving, reading and
    // overwriting accept 0 to 2.
    const std::vector<std::function<void(TListe&)>> actions = {
        [](auto& l) { l.Insert(4, 1); },    [](auto& l) { l.Insert(-1, 1); },  [](auto& l) { l.Delete(3); },
        [](auto& l) { l.MovePos(0, 3); },   [](auto& l) { l.MovePos(-1, 0); }, [](auto& l) { l.SetVal(3, 1); },
        [](auto& l) { (void)l.GetVal(3); }, [](auto& l) { l.Grow(-1); },
    };
    for (const auto& action : actions) {
        TListe l{1, 2, 3};
        // The level is there for the Rollback below: an entry journaled before the exception would
        // be undone and spoil the contents.
        l.InitTrans();
        EXPECT_THROW(action(l), ERangeError);
        EXPECT_EQ(Contenu(l), (VC{1, 2, 3}));
        l.Rollback();
        EXPECT_EQ(Contenu(l), (VC{1, 2, 3}));
    }
}

TEST(TEnsemble_Transactionnel, SortedUnsignedWithoutDuplicates)
{
    TEnsemble e;
    for (uint32_t v : {5u, 0x80000000u, 1u, 0xFFFFFFFFu, 5u, 3u})
        e.Add(v);
    // The order is unsigned: compared as signed numbers, the two largest would come before 1. The
    // second 5 is dropped.
    EXPECT_EQ(Contenu(e), (VC{1, 3, 5, 0x80000000u, 0xFFFFFFFFu}));
    EXPECT_TRUE(e.Contains(0x80000000u));
    EXPECT_EQ(e.Find(0xFFFFFFFFu), 4);
    VC vus;
    for (uint32_t v : e)
        vus.push_back(v);
    EXPECT_EQ(vus, Contenu(e));

    TEnsemble trois;
    trois.AssignSorted({10, 20, 30});
    // An absent value gives minus the count less one, here -(3 + 1), wherever it would belong;
    // Chercher below gives the place, 2, between 20 and 30.
    EXPECT_EQ(trois.Find(25), -4);
    EXPECT_EQ(trois.Find(5), -4);
    EXPECT_FALSE(TEnsemble().Contains(0));
    int32_t position = -1;
    EXPECT_FALSE(trois.Chercher(25, 0, position));
    EXPECT_EQ(position, 2);

    trois.InitTrans();
    const TOpRollback tete = trois.Tete();
    EXPECT_FALSE(trois.Add(20));
    EXPECT_FALSE(trois.Remove(21));
    EXPECT_EQ(trois.Tete(), tete); // refused changes write no entry
    EXPECT_TRUE(trois.Add(25));
    EXPECT_TRUE(trois.Remove(10));
    trois.RetirerValeur(30);
    EXPECT_EQ(Contenu(trois), (VC{20, 25}));
    trois.Rollback();
    EXPECT_EQ(Contenu(trois), (VC{10, 20, 30}));
}

TEST(TEnsemble_Transactionnel, AssignSorted)
{
    TEnsemble e;
    e.AssignSorted({1, 1, 2});
    EXPECT_EQ(Contenu(e), (VC{1, 2}));
    // Three values were given and two kept, yet the capacity is the same 23 as for the three
    // distinct values below: room is taken for the values given.
    EXPECT_EQ(e.Capacity(), 23);
    e.AssignSorted({});
    EXPECT_EQ(e.Count(), 0);
    try {
        e.AssignSorted({2, 1});
        FAIL() << "unsorted values accepted";
    } catch (const ERangeError& erreur) {
        EXPECT_EQ(erreur.Message(),
                  QStringLiteral("Liste non triée en argument de TEnsemble_Transactionnel.AssignSorted"));
    }
    EXPECT_EQ(e.Count(), 0);

    // In a transaction only the Clear is journaled, and the rollback restores everything.
    e.AssignSorted({4, 8});
    e.InitTrans();
    e.AssignSorted({1, 2, 3});
    EXPECT_EQ(e.Capacity(), 23);
    e.Rollback();
    EXPECT_EQ(Contenu(e), (VC{4, 8}));
}

namespace {

// Drives a collection and a std::vector with random changes inside random nested levels; after
// every step both hold the same values, and every rollback brings back the state at its level's
// start.
template <class TColl, class T>
void Comparer(TColl& AColl, const std::function<T(uint32_t)>& AValeur,
              const std::function<int32_t(const TColl&)>& ASauvegardes, uint32_t AGraine)
{
    // A fixed seed replays the same steps, so a reported step number can be reached again.
    std::mt19937 aleatoire(AGraine);
    std::vector<T> modele;
    std::vector<std::vector<T>> debuts; // the model at each open level's start
    // The modulus needs n above 0, which is why the cases that pick an existing position first
    // test that there is one.
    auto hasard = [&](uint32_t n) { return uint32_t(aleatoire() % n); };
    for (int etape = 0; etape < 3000; ++etape) {
        const int32_t n = int32_t(modele.size());
        switch (hasard(12)) {
        case 0:
        case 1:
        case 2: {
            // n + 1 choices, so that the end counts as a position and an empty collection can
            // receive its first value.
            const int32_t p = int32_t(hasard(uint32_t(n + 1)));
            const T v = AValeur(hasard(1000));
            AColl.InsererA(p, v);
            modele.insert(modele.begin() + p, v);
            break;
        }
        case 3:
        case 4:
            if (n > 0) {
                const int32_t p = int32_t(hasard(uint32_t(n)));
                EXPECT_EQ(AColl.Delete(p), modele[size_t(p)]);
                modele.erase(modele.begin() + p);
            }
            break;
        case 5:
            if (n > 0) {
                const int32_t a = int32_t(hasard(uint32_t(n)));
                const int32_t b = int32_t(hasard(uint32_t(n)));
                // The model below spells out the rule: take the value out at a, then insert it at
                // b in the shortened list.
                AColl.Deplacer(a, b);
                const T v = modele[size_t(a)];
                modele.erase(modele.begin() + a);
                modele.insert(modele.begin() + b, v);
            }
            break;
        case 6:
            if (n > 0) {
                const int32_t p = int32_t(hasard(uint32_t(n)));
                const T v = AValeur(hasard(1000));
                EXPECT_EQ(AColl.Echanger(p, v), modele[size_t(p)]);
                modele[size_t(p)] = v;
            }
            break;
        case 7:
            // Clearing on each such draw would keep the collection nearly empty, so only one in
            // four does.
            if (hasard(4) == 0) {
                AColl.Clear();
                modele.clear();
            }
            break;
        case 8:
        case 9:
            if (debuts.size() < 5) {
                AColl.InitTrans();
                debuts.push_back(modele);
            }
            break;
        case 10:
            if (!debuts.empty()) {
                AColl.Commit();
                // Only this level's start is forgotten; modele stays, and an enclosing level can
                // still go back to its own start.
                debuts.pop_back();
            }
            break;
        case 11:
            if (!debuts.empty()) {
                AColl.Rollback();
                modele = debuts.back();
                debuts.pop_back();
            }
            break;
        }
        ASSERT_EQ(AColl.Items().VersVector(), modele) << "step " << etape;
        ASSERT_EQ(AColl.NombreTransactions(), int32_t(debuts.size()));
        if (debuts.empty()) {
            ASSERT_EQ(ASauvegardes(AColl), 0);
        } else {
            // A level needs at most one full backup, as the first Clear in it covers what follows.
            ASSERT_LE(ASauvegardes(AColl), int32_t(debuts.size()));
        }
    }
    // Destroying with open levels keeps the contents and leaks nothing.
}

} // namespace

TEST(TCollection_Transactionnelle, RandomChangesAgreeWithAModel)
{
    for (uint32_t graine : {1u, 2u, 3u}) {
        TListe liste;
        // The largest draw, 999, gives 4290672033, which still fits in 32 bits: the values stay
        // distinct and reach into the upper half of the unsigned range.
        Comparer<TListe, uint32_t>(
            liste, [](uint32_t v) { return v * 4294967u; }, [](const TListe& l) { return l.Sauvegardes(); }, graine);

        // One object for each possible draw below 1000. Being static, they outlive the lists that
        // refer to them.
        static TObject objets[1000];
        TListePointeurs pointeurs;
        Comparer<TListePointeurs, TObject*>(
            pointeurs, [](uint32_t v) { return &objets[v]; }, [](const TListePointeurs& l) { return l.Sauvegardes(); },
            graine + 100);
    }
}

} // namespace orv
