/*
 * Checks who owns what in the object and interface lists, by counting destructions and references
 * as items are added, removed, extracted or left to the list's end. A last test checks that a
 * thread's identity is stable, tells when the thread has ended and is not given to a later one.
 */
#include "platform/rtl/ListesObjets.h"
#include "platform/rtl/Threads.h"

#include <gtest/gtest.h>

#include <thread>

namespace orv {

namespace {

// Counts its destructions in the caller's variable, held by reference, which has to outlive the
// object.
struct TCompte : TObject
{
    explicit TCompte(int& ADetruits) : FDetruits(ADetruits) {}
    ~TCompte() override { ++FDetruits; }
    int& FDetruits;
};

struct TInterfaceCompte : IInterface
{
    HRESULT QueryInterface(const TGUID&, void** AObjet) override
    {
        *AObjet = nullptr;
        return E_NOINTERFACE;
    }
    int32_t _AddRef() override { return ++FCompteur; }
    // Only counts and never destroys, since the test keeps these objects on the stack.
    int32_t _Release() override { return --FCompteur; }
    int32_t FCompteur = 0;
};

} // namespace

TEST(TObjectList, OwningListFreesWhatItRemovesExtractHandsBack)
{
    int detruits = 0;
    TCompte* extrait = nullptr;
    {
        TObjectList liste(true);
        auto* a = Creer<TCompte>(detruits);
        auto* b = Creer<TCompte>(detruits);
        extrait = Creer<TCompte>(detruits);
        liste.Add(a);
        liste.Add(b);
        liste.Add(extrait);
        EXPECT_EQ(liste.IndexOf(b), 1);
        // Extract takes the object out without freeing it, so the caller has to. The list then
        // holds a and b; Remove frees a, which leaves b alone at index 0 and makes index 1 out of
        // range.
        EXPECT_EQ(liste.Extract(extrait), extrait);
        EXPECT_EQ(liste.Remove(a), 0);
        EXPECT_EQ(detruits, 1);
        EXPECT_EQ(liste.Remove(a), -1);
        EXPECT_THROW(liste.Delete(1), EListError);
        EXPECT_THROW(liste.Items(-1), EListError);
        EXPECT_EQ(liste.Count(), 1);
    }
    // The end of the list freed b; the extracted object is still alive.
    EXPECT_EQ(detruits, 2);
    TObject::Free(extrait);
    EXPECT_EQ(detruits, 3);

    TCompte* garde = Creer<TCompte>(detruits);
    {
        TObjectList nonProprietaire(false);
        nonProprietaire.Add(garde);
    }
    // Still 3: a list that does not own its objects leaves them alive when it ends.
    EXPECT_EQ(detruits, 3);
    TObject::Free(garde);
}

TEST(TInterfaceList, HoldsCountedReferences)
{
    TInterfaceCompte i1, i2;
    {
        TInterfaceList liste;
        liste.Add(Ref<IInterface>(&i1));
        liste.Add(Ref<IInterface>(&i2));
        // The temporary reference has gone, so the one left is the list's.
        EXPECT_EQ(i1.FCompteur, 1);
        EXPECT_EQ(liste.IndexOf(&i2), 1);
        EXPECT_EQ(liste.Remove(&i1), 0);
        EXPECT_EQ(i1.FCompteur, 0);
        EXPECT_EQ(liste.Items(0).get(), &i2);
        EXPECT_THROW(liste.Delete(3), EListError);
    }
    EXPECT_EQ(i2.FCompteur, 0);
}

TEST(TIdentiteThread, UniquePerThreadAndEndsWithTheThread)
{
    TIdentiteThread ici = TIdentiteThread::Courante();
    EXPECT_EQ(ici, TIdentiteThread::Courante());
    EXPECT_FALSE(ici.Terminee());
    TIdentiteThread ailleurs;
    // Starts out true so that the false expected below can only come from the thread itself.
    bool termineeDansLeThread = true;
    std::thread t([&] {
        ailleurs = TIdentiteThread::Courante();
        termineeDansLeThread = ailleurs.Terminee();
    });
    // The join comes before the checks: it makes the thread's writes visible here and ensures that
    // it has ended.
    t.join();
    EXPECT_FALSE(termineeDansLeThread);
    EXPECT_TRUE(ailleurs.Terminee());
    EXPECT_FALSE(ailleurs == ici);
    // A later thread never takes the identity of an ended one, even when the system reuses
    // its identifier.
    TIdentiteThread suivante;
    std::thread([&] { suivante = TIdentiteThread::Courante(); }).join();
    EXPECT_FALSE(suivante == ailleurs);
}

} // namespace orv
