#pragma once
// What a database object tells its data items and work sessions about itself.

#include "foundation/Version.h"
#include "platform/com/Interface.h"

#include <cstdint>

namespace orv {

// Bit numbers of the database's states-and-options set. Options are given at construction;
// states come and go.
inline constexpr int EtatNetBase_Lecture = 0;                     // a read is under way
inline constexpr int EtatNetBase_Creation = 2;                    // a creation: a missing file is created while opening
inline constexpr int EtatNetBase_ConversionForcee = 3;            // patches applied as corrective
inline constexpr int OptionNetBase_SansInitialisation = 7;        // no initial articles for a new base, no verifier
inline constexpr int EtatNetBase_EnvoiPartiel = 8;                // the file's items write only what changed
inline constexpr int OptionNetBase_Copie = 9;                     // a copy of a base: its items leave the tables alone
inline constexpr int OptionNetBase_Creation = 10;                 // like state 2 for opening
inline constexpr int EtatNetBase_LectureFlux = 11;                // reading from a stream
inline constexpr int OptionNetBase_SansLectureFlux = 12;          // state 11 no longer counts as stream reading
inline constexpr int OptionNetBase_SansIdentifiant = 13;          // the base identifier is not written
inline constexpr int EtatNetBase_Ecriture = 14;                   // a full write is under way
inline constexpr int EtatNetBase_Chargee = 15;                    // the base is loaded
inline constexpr int OptionNetBase_SansSessionApresEcriture = 17; // the work context is not told after a write
inline constexpr int OptionNetBase_CopieBrute = 18;               // a write to a destination copies the raw bytes

inline bool ContientEtatNetBase(uint32_t AEtats, int ABit)
{
    return (AEtats & (uint32_t(1) << ABit)) != 0;
}

class TNetBase;

struct IInfosNetBase : IInterface
{
    static constexpr TGUID IID = "{21D37BB4-E6E1-4725-A068-48BD8F5B9CF1}"_guid;
    virtual TypeVersion GetVersionFichier() = 0;
    virtual TypeVersion GetVersion() = 0;
    // The version new and converted bases get.
    virtual TypeVersion GetVersionApplication() = 0;
    virtual uint32_t GetEtats() = 0;
    // The raw marker given at construction; nonzero for a temporary base.
    virtual uint32_t GetMarqueurTemporaire() = 0;
    // True while the base is read from a stream (state 11 without option 12).
    virtual bool EstLectureFlux() = 0;
    // Bits 0 and 1 of the base header's flags.
    virtual bool GetDrapeauEntete0() = 0;
    virtual bool GetDrapeauEntete1() = 0;
    virtual void SetDrapeauEntete0(bool AValeur) = 0;
    virtual void SetDrapeauEntete1(bool AValeur) = 0;

protected:
    ~IInfosNetBase() = default;
};

struct IControleBase : IInterface
{
    static constexpr TGUID IID = "{1CD102C6-5150-4AA3-910F-4811F606704D}"_guid;
    // While set (with the commands-writing flag), changes are recorded as commands.
    virtual bool GetJournalisation() = 0;
    virtual void SetJournalisation(bool AValeur) = 0;
    virtual bool GetEcritureCommandes() = 0;
    virtual void SetEcritureCommandes(bool AValeur) = 0;

protected:
    ~IControleBase() = default;
};

// How other components see a database: whether it is temporary or a client's, and the busy flag
// that brackets each use of it by a service.
struct IBaseDeDonnees : IInterface
{
    static constexpr TGUID IID = "{1BACC77D-01BF-4F8F-9AB9-72C21E996D57}"_guid;
    virtual bool EstTemporaire() = 0;
    virtual bool EstClient() = 0;
    // False when the base is already in use; otherwise it is marked so and True is answered.
    virtual bool DebutAcces() = 0;
    // Ends the use and pushes to the disk the commands appended meanwhile.
    virtual void FinAcces() = 0;

protected:
    ~IBaseDeDonnees() = default;
};

// The information of ABase (nil for nil), for the units its class builds on: its data items
// are made with the base but do not see its class.
Ref<IInfosNetBase> InfosNetBase(TNetBase* ABase);

} // namespace orv
