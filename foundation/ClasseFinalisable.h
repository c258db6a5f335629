#pragma once
// Class-level services: classes used only through class operations, singletons released at
// program end in the reverse order of their first use, and the critical section that
// process-wide registries create on first entry.

#include "platform/rtl/Object.h"

#include <QString>
#include <atomic>
#include <mutex>
#include <vector>

namespace orv {

// Base of classes used only through class operations (paths, files, singletons). Nothing
// forbids an instance; nothing in the system makes one.
class TClasseNonInstanciable : public TObject
{
    ORV_CLASSE(TClasseNonInstanciable, TObject)
};

// A class reference to a finalisable class: its name and its class-level Finaliser.
struct TypeClasseFinalisable
{
    const char* Nom = nullptr;
    void (*Finaliser)() = nullptr;
    bool operator==(const TypeClasseFinalisable&) const = default;
};

// Base of every singleton class (TSingleton<name>). A singleton registers itself when it
// creates its hidden instance; Finaliser frees the instance and forgets it.
class TClasseFinalisable : public TClasseNonInstanciable
{
public:
    static void InscrireFinalisation(TypeClasseFinalisable AClasse);

    template <class T>
    static void InscrireFinalisation()
    {
        InscrireFinalisation(TypeClasseFinalisable{T::NomClasse, &T::Finaliser});
    }

    // Finalises the registered classes, last first (run by the unit holding the list).
    static void FinaliserClasses();
    // The registered classes, first registered first (for tests and diagnostics).
    static std::vector<TypeClasseFinalisable> ClassesInscrites();

    // A Finaliser that keeps registering classes is given up after this many re-entries.
    static constexpr int ReentreesMaximum = 100;
};

// A critical section created on first entry and deleted after a finalisation request, once
// nobody is inside. The state word: bits 0-19 threads inside or entering, 20-29 threads
// initialising, bit 30 initialised, bit 31 finalisation requested.
class TypeSectionCritiqueDifferee
{
public:
    TypeSectionCritiqueDifferee() = default;
    ~TypeSectionCritiqueDifferee();
    TypeSectionCritiqueDifferee(const TypeSectionCritiqueDifferee&) = delete;
    TypeSectionCritiqueDifferee& operator=(const TypeSectionCritiqueDifferee&) = delete;

    void Entrer();
    void Sortir();
    void DemanderFinalisation();

    static constexpr uint32_t MasqueDedans = 0x000FFFFFu;
    static constexpr uint32_t UnInitialisant = 0x00100000u;
    static constexpr uint32_t MasqueInitialisants = 0x3FF00000u;
    static constexpr uint32_t Initialisee = 0x40000000u;
    static constexpr uint32_t FinalisationDemandee = 0x80000000u;

    uint32_t Etat() const { return FEtat.load(); }

private:
    // A Windows critical section is re-entrant for its owner.
    alignas(std::recursive_mutex) unsigned char FSection[sizeof(std::recursive_mutex)];
    std::recursive_mutex& Section() { return *reinterpret_cast<std::recursive_mutex*>(FSection); }
    std::atomic<uint32_t> FEtat{0};
    std::atomic<bool> FFinalisationDemandee{false};
};

} // namespace orv
