#include "foundation/ClasseFinalisable.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace orv {

namespace {

std::vector<std::string> GOrdre;

template <int N>
struct TSingletonEssai : TClasseFinalisable
{
    static constexpr const char* NomClasse = "TSingletonEssai";
    static inline bool Cree = false;
    static void Utiliser()
    {
        if (!Cree) {
            Cree = true;
            InscrireFinalisation<TSingletonEssai<N>>();
        }
    }
    static void Finaliser()
    {
        Cree = false;
        GOrdre.push_back(std::to_string(N));
        if (N == 2)
            throw std::runtime_error("le finaliseur échoue");
    }
};

int GReentrees = 0;
struct TSingletonQuiSeReinscrit : TClasseFinalisable
{
    static constexpr const char* NomClasse = "TSingletonQuiSeReinscrit";
    static void Finaliser()
    {
        ++GReentrees;
        InscrireFinalisation<TSingletonQuiSeReinscrit>();
    }
};

} // namespace

TEST(FinalisationSingletons, ReverseOrderOfFirstUseAndFailuresSwallowed)
{
    // The list is process-wide: what the test program registered so far goes first.
    TClasseFinalisable::FinaliserClasses();
    GOrdre.clear();
    TSingletonEssai<1>::Utiliser();
    TSingletonEssai<2>::Utiliser();
    TSingletonEssai<3>::Utiliser();
    TSingletonEssai<1>::Utiliser(); // second use registers nothing more
    TClasseFinalisable::FinaliserClasses();
    EXPECT_EQ(GOrdre, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_TRUE(TClasseFinalisable::ClassesInscrites().empty());
}

TEST(FinalisationSingletons, StopsAfterTooManyReentries)
{
    TClasseFinalisable::FinaliserClasses();
    GReentrees = 0;
    TClasseFinalisable::InscrireFinalisation<TSingletonQuiSeReinscrit>();
    TClasseFinalisable::FinaliserClasses();
    // The first call is no re-entry; the 101st re-entry stops the run.
    EXPECT_EQ(GReentrees, TClasseFinalisable::ReentreesMaximum + 1);
    EXPECT_TRUE(TClasseFinalisable::ClassesInscrites().empty());
}

TEST(SectionCritiqueDifferee, ManyThreadsEnterFirstOneInitialises)
{
    TypeSectionCritiqueDifferee section;
    EXPECT_EQ(section.Etat(), 0u);
    long compteur = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                section.Entrer();
                ++compteur;
                section.Sortir();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(compteur, 8 * 2000);
    EXPECT_EQ(section.Etat(), TypeSectionCritiqueDifferee::Initialisee);

    // Re-entrant for its owner, and deleted by the last Sortir after the request.
    section.Entrer();
    section.Entrer();
    section.DemanderFinalisation();
    section.Sortir();
    EXPECT_EQ(section.Etat(),
              TypeSectionCritiqueDifferee::FinalisationDemandee | TypeSectionCritiqueDifferee::Initialisee | 1u);
    section.Sortir();
    EXPECT_EQ(section.Etat(), TypeSectionCritiqueDifferee::FinalisationDemandee);
}

} // namespace orv
