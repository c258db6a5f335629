#pragma once
// STAND-IN for the database object, which binds an in-memory base to its file: until it is
// built, this class holds only the states, options and flags that the data items and work
// sessions read through its interfaces. The database object replaces it whole.

#include "foundation/ObjetInterfacable.h"
#include "tables/I_NetBase.h"

class TNetBase : public TObjetInterfacable, public IInfosNetBase, public IControleBase
{
    ORV_CLASSE(TNetBase, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInfosNetBase, IControleBase)
public:
    // Freed by its owner. AOptions: the option bits of the states-and-options set.
    explicit TNetBase(uint32_t AOptions = 0) : TObjetInterfacable(false), FEtats(AOptions) {}

    void EntrerEtat(int AEtat) { FEtats |= uint32_t(1) << AEtat; }
    void SortirEtat(int AEtat) { FEtats &= ~(uint32_t(1) << AEtat); }

    TypeVersion GetVersionFichier() override { return FVersionFichier; }
    TypeVersion GetVersion() override { return FVersion; }
    TypeVersion GetVersionApplication() override { return FVersion; }
    uint32_t GetEtats() override { return FEtats; }
    uint32_t GetMarqueurTemporaire() override { return 0; }
    bool EstLectureFlux() override
    {
        return ContientEtatNetBase(FEtats, EtatNetBase_LectureFlux) && !ContientEtatNetBase(FEtats, OptionNetBase_SansLectureFlux);
    }
    bool GetDrapeauEntete0() override { return (FDrapeauxEntete & 1) != 0; }
    bool GetDrapeauEntete1() override { return (FDrapeauxEntete & 2) != 0; }
    void SetDrapeauEntete0(bool AValeur) override { FDrapeauxEntete = AValeur ? (FDrapeauxEntete | 1) : (FDrapeauxEntete & ~1u); }
    void SetDrapeauEntete1(bool AValeur) override { FDrapeauxEntete = AValeur ? (FDrapeauxEntete | 2) : (FDrapeauxEntete & ~2u); }

    bool GetJournalisation() override { return FJournalisation; }
    void SetJournalisation(bool AValeur) override { FJournalisation = AValeur; }
    bool GetEcritureCommandes() override { return FEcritureCommandes; }
    void SetEcritureCommandes(bool AValeur) override { FEcritureCommandes = AValeur; }

private:
    TypeVersion FVersion;
    TypeVersion FVersionFichier;
    uint32_t FEtats;
    uint32_t FDrapeauxEntete = 0;
    bool FJournalisation = false;
    bool FEcritureCommandes = false;
};
