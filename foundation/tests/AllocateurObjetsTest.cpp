#include "foundation/AllocateurObjets.h"
#include "platform/rtl/Empoisonnement.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstring>
#include <memory>
#include <set>
#include <type_traits>
#include <vector>

namespace orv {

namespace {

// Shows the block chain that the allocator keeps to itself.
class TAllocateurObserve : public TAllocateurParBloc
{
public:
    using TAllocateurParBloc::TAllocateurParBloc;
    std::vector<int32_t> Blocs() const
    {
        std::vector<int32_t> tailles;
        for (TypePtrBlocMemoire bloc = FDernierBloc; bloc != nullptr; bloc = bloc->BlocPrecedent)
            tailles.insert(tailles.begin(), bloc->NbElems);
        return tailles;
    }
};

} // namespace

TEST(TAllocateurParBloc, BlocksGrowByHalfPlusOneAndStartAgainAfterClear)
{
    TAllocateurObserve allocateur(24, 4);
    EXPECT_TRUE(allocateur.Blocs().empty());
    std::set<void*> elements;
    for (int i = 0; i < 4 + 7 + 11 + 1; ++i) {
        void* element = allocateur.Allouer();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(element) % alignof(std::max_align_t), 0u);
        std::memset(element, 0xAB, 24); // the whole element is ours
        elements.insert(element);
    }
    EXPECT_EQ(elements.size(), 23u);
    EXPECT_EQ(allocateur.Blocs(), (std::vector<int32_t>{4, 7, 11, 17}));
    EXPECT_EQ(allocateur.Count(), 23);
    allocateur.Clear();
    EXPECT_TRUE(allocateur.Blocs().empty());
    allocateur.Allouer();
    EXPECT_EQ(allocateur.Blocs(), (std::vector<int32_t>{4}));
}

// A batch announced makes one block for what the current one lacks; an announcement the
// current block already holds, or a smaller one than the growth would give, changes nothing.
TEST(TAllocateurParBloc, ElementsAnnouncedComeFromOneBlock)
{
    struct TCas
    {
        int32_t DejaAlloues;
        int32_t Annonces;
        std::vector<int32_t> Blocs;
    };
    const TCas cas[] = {
        {0, 1000, {1000}},   // nothing yet: one block of them all
        {3, 1000, {4, 999}}, // one left in the first block: the next holds the rest
        {2, 2, {4}},         // the current block holds them
        {4, 5, {4, 7}},      // fewer than the growth gives: the growth stays
        {0, 0, {}},          // nothing announced
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.DejaAlloues << " allocated, " << c.Annonces << " announced");
        TAllocateurObserve allocateur(40, 4);
        std::vector<std::byte*> elements;
        for (int i = 0; i < c.DejaAlloues; ++i)
            elements.push_back(static_cast<std::byte*>(allocateur.Allouer()));
        allocateur.PrevoirElements(c.Annonces);
        for (int i = c.DejaAlloues; i < c.Annonces; ++i) {
            elements.push_back(static_cast<std::byte*>(allocateur.Allouer()));
            std::memset(elements.back(), 0x5A, 40);
        }
        EXPECT_EQ(allocateur.Blocs(), c.Blocs);
        // Elements carved one after the other from one block follow each other.
        if (c.Annonces > c.DejaAlloues + 1 && c.Blocs.size() == 1) {
            EXPECT_EQ(elements.back() - elements.front(), (elements[1] - elements[0]) * (c.Annonces - 1));
        }
    }
}

// A block of several megabytes is mapped on its own (platform/rtl/GrandsBlocs.h) and given
// back by the same way when the allocator clears: the sanitizer reports a mismatched free.
TEST(TAllocateurParBloc, LargeBlocksAreGivenBackWhole)
{
    TAllocateurObserve allocateur(200, 4);
    allocateur.PrevoirElements(20000);
    std::vector<void*> elements;
    for (int i = 0; i < 20000; ++i) {
        elements.push_back(allocateur.Allouer());
        std::memset(elements.back(), 0x11, 200);
    }
    EXPECT_EQ(allocateur.Blocs(), (std::vector<int32_t>{20000}));
    for (void* element : elements)
        allocateur.Restituer(element);
    allocateur.Clear();
    EXPECT_TRUE(allocateur.Blocs().empty());
    allocateur.PrevoirElements(20000);
    std::memset(allocateur.Allouer(), 0x22, 200);
    EXPECT_EQ(allocateur.Blocs(), (std::vector<int32_t>{20000}));
}

TEST(TAllocateurParBloc, ReleasedElementsAreReusedLastFirst)
{
    TAllocateurParBloc allocateur(8, 2);
    void* a = allocateur.Allouer();
    void* b = allocateur.Allouer();
    void* c = allocateur.Allouer();
    allocateur.Restituer(a);
    allocateur.Restituer(c);
    EXPECT_EQ(allocateur.Count(), 1);
    EXPECT_EQ(allocateur.Allouer(), c);
    EXPECT_EQ(allocateur.Allouer(), a);
    EXPECT_NE(allocateur.Allouer(), b);
    EXPECT_EQ(allocateur.Count(), 4);
}

TEST(TAllocateurParBloc, AddedFieldsFollowTheElementUntilTheFirstAllocation)
{
    TAllocateurParBloc allocateur(12, 3);
    EXPECT_EQ(allocateur.AjouterChamp(8), 12);
    EXPECT_EQ(allocateur.AjouterChamp(4), 20);
    EXPECT_EQ(allocateur.TailleElement(), 24);
    void* element = allocateur.Allouer();
    std::memset(element, 0, 24);
    EXPECT_THROW(allocateur.AjouterChamp(4), EInvalidOperation);
}

TEST(TAllocateurParBloc, DoubleReturnIsCaughtInDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "only debug builds keep the state of each element";
#else
    TAllocateurParBloc allocateur(16, 4);
    void* a = allocateur.Allouer();
    void* b = allocateur.Allouer();
    allocateur.Restituer(a);
    EXPECT_THROW(allocateur.Restituer(a), EInvalidPointer);
    EXPECT_EQ(allocateur.Count(), 1);
    // The list of released elements is intact: a comes back once, then fresh elements.
    EXPECT_EQ(allocateur.Allouer(), a);
    void* c = allocateur.Allouer();
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    allocateur.Restituer(a); // in use again: a legitimate return
#endif
}

// The pool owns its blocks: a copy would free them twice.
static_assert(!std::is_copy_constructible_v<TAllocateurParBloc> && !std::is_copy_assignable_v<TAllocateurParBloc>);
static_assert(!std::is_copy_constructible_v<TAllocateurRawObjects>);

// Under AddressSanitizer a pointer kept to an element after its return is reported at its first
// use, however soon the element comes back into use; an element in use is whole again.
TEST(TAllocateurParBlocDeathTest, AnElementUsedAfterItsReturnIsReportedUnderAddressSanitizer)
{
#ifndef ORV_ADDRESS_SANITIZER
    GTEST_SKIP() << "only AddressSanitizer builds poison the elements not in use";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TAllocateurParBloc allocateur(24, 4);
    auto* a = static_cast<std::byte*>(allocateur.Allouer());
    auto* b = static_cast<std::byte*>(allocateur.Allouer());
    std::memset(a, 1, 24);
    std::memset(b, 2, 24);
    allocateur.Restituer(a);
    for (int octet : {0, 8, 23}) {
        EXPECT_TRUE(EstMemoireEmpoisonnee(a + octet)) << octet;
    }
    EXPECT_FALSE(EstMemoireEmpoisonnee(b));
    EXPECT_DEATH(a[12] = std::byte{3}, "use-after-poison");
    // Back in use, the element is whole.
    EXPECT_EQ(allocateur.Allouer(), a);
    std::memset(a, 4, 24);
    // The next element of the block was never handed out: poisoned, and refused when given.
    std::byte* jamaisDonne = b + (b - a);
    EXPECT_TRUE(EstMemoireEmpoisonnee(jamaisDonne));
    EXPECT_THROW(allocateur.Restituer(jamaisDonne), EInvalidPointer);
    EXPECT_EQ(allocateur.Count(), 2);
#endif
}

namespace {

int GAvantDestruction = 0;

class TObjetAlloue : public TObject
{
public:
    void BeforeDestruction() override { ++GAvantDestruction; }
    int32_t Valeur = 7;
    int32_t Zero;
    QString Texte;
    std::shared_ptr<int> Partage;
};

class TObjetSimple : public TObject
{
public:
    static constexpr bool ChampsAFinaliser = false;
    int32_t Valeur;
};

// 8-byte aligned, of a size that is no multiple of 16: a table's article is.
class TObjetImpair : public TObject
{
public:
    static constexpr bool ChampsAFinaliser = false;
    char Octets[16];
};
static_assert(sizeof(TObjetImpair) == 24 && alignof(TObjetImpair) == 8);

// Its fields are finalised, its destruction steps never run.
class TObjetAFinaliser : public TObject
{
public:
    std::shared_ptr<int> Partage;
};
static_assert(sizeof(TObjetAFinaliser) == 24);

// One whose own alignment is wider than a pointer's.
class alignas(16) TObjetAligne : public TObject
{
public:
    static constexpr bool ChampsAFinaliser = false;
    char Octets[24];
};
static_assert(sizeof(TObjetAligne) == 32 && alignof(TObjetAligne) == 16);

} // namespace

// Elements sit as close as their class's alignment allows, never closer; each one keeps its
// bytes whatever its neighbours write (the sanitizer build sees an element reaching past its end).
TEST(TAllocateurRawObjects, ElementsAreAsFarApartAsTheirClassAlignmentWants)
{
#ifdef NDEBUG
    constexpr size_t Etat = 0;
#else
    // Debug builds keep a state word behind each element.
    constexpr size_t Etat = sizeof(uint64_t);
#endif
    const auto ecart = [](size_t ATaille, size_t AAlignement) {
        return (ATaille + Etat + AAlignement - 1) / AAlignement * AAlignement;
    };
    const auto ecarts = [](const TypeClasseObjets& AClasse, size_t AAlignement, size_t AEcart) {
        const size_t champs = size_t(AClasse.TailleInstance) - sizeof(void*);
        TAllocateurRawObjects allocateur(AClasse, 8, false);
        std::vector<TObject*> objets;
        for (int i = 0; i < 8; ++i)
            objets.push_back(allocateur.AllouerObjet());
        for (size_t i = 0; i < objets.size(); ++i) {
            const auto adresse = reinterpret_cast<uintptr_t>(objets[i]);
            EXPECT_EQ(adresse % AAlignement, 0u) << AClasse.Nom().toStdString() << " " << i;
            if (i > 0) {
                const auto precedente = reinterpret_cast<uintptr_t>(objets[i - 1]);
                EXPECT_EQ(adresse - precedente, AEcart) << AClasse.Nom().toStdString() << " " << i;
            }
            std::memset(reinterpret_cast<char*>(objets[i]) + sizeof(void*), int(i), champs);
        }
        for (size_t i = 0; i < objets.size(); ++i) {
            const auto* octets = reinterpret_cast<const unsigned char*>(objets[i]) + sizeof(void*);
            for (size_t k = 0; k < champs; ++k) {
                ASSERT_EQ(octets[k], i) << AClasse.Nom().toStdString() << " " << i;
            }
        }
        // Zeroed again, the fields are what a new object holds: finalising them frees nothing.
        for (TObject* objet : objets) {
            std::memset(reinterpret_cast<char*>(objet) + sizeof(void*), 0, champs);
            allocateur.DetruireObjet(objet);
        }
    };
    ecarts(DescriptionClasse<TObjetImpair>(), 8, ecart(24, 8));
    ecarts(DescriptionClasse<TObjetAligne>(), 16, ecart(32, 16));
    ecarts(DescriptionClasse<TObjetSimple>(), 8, ecart(16, 8));
    // Fields to finalise and no destruction steps: no owner slot either.
    ecarts(DescriptionClasse<TObjetAFinaliser>(), 8, ecart(24, 8));
    // Plain blocks of bytes keep the largest alignment.
    TAllocateurParBloc octets(24, 4);
    void* a = octets.Allouer();
    void* b = octets.Allouer();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) - reinterpret_cast<uintptr_t>(a), ecart(24, alignof(std::max_align_t)));
}

TEST(TAllocateurRawObjects, ObjectsAreSetUpInZeroedMemoryAndTheirFieldsFinalised)
{
    auto partage = std::make_shared<int>(1);
    GAvantDestruction = 0;
    {
        TAllocateurRawObjects allocateur(DescriptionClasse<TObjetAlloue>(), 2, false);
        auto* objet = static_cast<TObjetAlloue*>(allocateur.AllouerObjet());
        EXPECT_EQ(objet->ClassName(), QStringLiteral("TObjetAlloue"));
        EXPECT_EQ(allocateur.ClasseObjets().Nom(), QStringLiteral("TObjetAlloue"));
        EXPECT_EQ(objet->Valeur, 7);
        EXPECT_EQ(objet->Zero, 0);
        objet->Texte = QStringLiteral("texte %1").arg(1);
        objet->Partage = partage;
        EXPECT_EQ(partage.use_count(), 2);
        allocateur.DetruireObjet(objet);
        // Fields finalised without the destruction steps.
        EXPECT_EQ(partage.use_count(), 1);
        EXPECT_EQ(GAvantDestruction, 0);
        EXPECT_EQ(allocateur.Count(), 0);
        EXPECT_EQ(allocateur.AllouerObjet(), objet);

        // Objects still in use are destroyed by Clear (and by the destructor).
        for (int i = 0; i < 5; ++i)
            static_cast<TObjetAlloue*>(allocateur.AllouerObjet())->Partage = partage;
        objet->Partage = partage;
        EXPECT_EQ(partage.use_count(), 7);
        allocateur.DetruireObjet(allocateur.AllouerObjet()); // a released one is not visited again
        allocateur.Clear();
        EXPECT_EQ(partage.use_count(), 1);
        EXPECT_EQ(allocateur.Count(), 0);

        static_cast<TObjetAlloue*>(allocateur.AllouerObjet())->Partage = partage;
    }
    EXPECT_EQ(partage.use_count(), 1);
    EXPECT_EQ(GAvantDestruction, 0);
}

TEST(TAllocateurRawObjects, ClearFinalisesExactlyTheObjectsStillInUse)
{
    auto partage = std::make_shared<int>(1);
    for (const bool destructeur : {false, true}) {
        TAllocateurRawObjects allocateur(DescriptionClasse<TObjetAFinaliser>(), 4, destructeur);
        std::vector<TObjetAFinaliser*> objets;
        // Over several blocks, released ones among them and at both ends, one reused.
        for (int i = 0; i < 30; ++i) {
            objets.push_back(static_cast<TObjetAFinaliser*>(allocateur.AllouerObjet()));
            objets.back()->Partage = partage;
        }
        for (const int i : {0, 3, 4, 17, 29})
            allocateur.DetruireObjet(objets[size_t(i)]);
        static_cast<TObjetAFinaliser*>(allocateur.AllouerObjet())->Partage = partage;
        EXPECT_EQ(partage.use_count(), 1 + 30 - 5 + 1) << destructeur;
        EXPECT_EQ(allocateur.Count(), 26) << destructeur;
        allocateur.Clear();
        EXPECT_EQ(partage.use_count(), 1) << destructeur;
        EXPECT_EQ(allocateur.Count(), 0) << destructeur;
    }
}

TEST(TAllocateurRawObjects, DestructorFlagRunsTheDestructionSteps)
{
    GAvantDestruction = 0;
    TAllocateurRawObjects allocateur(DescriptionClasse<TObjetAlloue>(), 4, true);
    TObject* a = allocateur.AllouerObjet();
    allocateur.AllouerObjet();
    allocateur.DetruireObjet(a);
    EXPECT_EQ(GAvantDestruction, 1);
    allocateur.Clear();
    EXPECT_EQ(GAvantDestruction, 2);

    // Without any flag, no owner slot is needed and an object is simply given back.
    TAllocateurRawObjects simple(DescriptionClasse<TObjetSimple>(), 4, false);
    EXPECT_EQ(simple.TailleElement(), int32_t(sizeof(TObjetSimple)));
    TObject* s = simple.AllouerObjet();
    EXPECT_EQ(static_cast<TObjetSimple*>(s)->Valeur, 0);
    simple.DetruireObjet(s);
    EXPECT_EQ(simple.Count(), 0);
    EXPECT_EQ(simple.AllouerObjet(), s);
}

// An object kept after the allocator destroyed it (an article freed under a holder) is reported
// under AddressSanitizer, not read as the fields of the next object made there.
TEST(TAllocateurRawObjectsDeathTest, AnObjectUsedAfterItsDestructionIsReportedUnderAddressSanitizer)
{
#ifndef ORV_ADDRESS_SANITIZER
    GTEST_SKIP() << "only AddressSanitizer builds poison the elements not in use";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool destructeur : {false, true}) {
        SCOPED_TRACE(destructeur ? "with its destructor" : "fields finalised");
        TAllocateurRawObjects allocateur(DescriptionClasse<TObjetAlloue>(), 4, destructeur);
        auto* objet = static_cast<TObjetAlloue*>(allocateur.AllouerObjet());
        // Through a field's address taken while the object lived: a member access of the dead
        // object would meet clang's check of its dynamic type before the poisoned bytes.
        int32_t* valeur = &objet->Valeur;
        allocateur.DetruireObjet(objet);
        EXPECT_DEATH(*valeur = 8, "use-after-poison");
        // Made again in the same place: whole, and destroyed by the allocator's end.
        EXPECT_EQ(allocateur.AllouerObjet(), objet);
        objet->Texte = QStringLiteral("de nouveau");
    }
#endif
}

} // namespace orv
