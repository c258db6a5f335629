/*
 * Defines the vocabulary for starting and stopping server protocols: which protocols are
 * concerned, why clients are cut off, and the context objects that carry these choices. A common
 * base holds the protocol set; one derived class adds the checks of a start, the other the reason
 * and the client check of a stop. The contexts are filled by their constructors and then read
 * through accessors.
 */
#pragma once
// What the controller tells its server protocols when it activates or deactivates them, and the
// reasons for a disconnection sent to the connected programs.

#include "platform/rtl/Object.h"
#include "platform/rtti/Ensemble.h"

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

// Unnumbered, so UDP is 0 and TCP is 1; reordering the two would change the stored byte.
enum class TypeDefinitionProtocole : uint8_t { UDP, TCP };
BOOST_DESCRIBE_ENUM(TypeDefinitionProtocole, UDP, TCP)

using TypeEnsembleProtocoles = TSet<TypeDefinitionProtocole>;

// The value 3 is reserved and never sent.
enum class TypeModeDeconnexionApplicatif : uint8_t {
    // With this value TCommunicationIp::DesactiverCommunication sends no notice to the connected
    // programs; with another, MDA_Silencieux included, it does.
    MDA_Aucun = 0,
    MDA_Silencieux = 1,
    // The numbers are written out because TypeDonneesDeconnexion sends the cause as one byte: an
    // existing value must not be renumbered.
    MDA_DeconnexionParAdministrateur = 2,
    MDA_Reserve = 3,
    MDA_ArretFonctionServeur = 4,
    MDA_VersionsIncompatibles = 5,
    MDA_AdresseIpInterdite = 6,
    MDA_AdresseIpInterditeACeTypeDeClient = 7,
    MDA_AdresseIpBlacklistee = 8,
    MDA_DeconnexionParAdministrateurAvantRedemarrage = 9,
    MDA_DeconnexionSurMiseEnVeille = 10,
    MDA_DeconnexionSurChangementSessionWindows = 11
};
// A new enumerator has to be added here too, otherwise code that walks the described values does
// not see it.
BOOST_DESCRIBE_ENUM(TypeModeDeconnexionApplicatif, MDA_Aucun, MDA_Silencieux, MDA_DeconnexionParAdministrateur,
                    MDA_Reserve, MDA_ArretFonctionServeur, MDA_VersionsIncompatibles, MDA_AdresseIpInterdite,
                    MDA_AdresseIpInterditeACeTypeDeClient, MDA_AdresseIpBlacklistee,
                    MDA_DeconnexionParAdministrateurAvantRedemarrage, MDA_DeconnexionSurMiseEnVeille,
                    MDA_DeconnexionSurChangementSessionWindows)

class TContexteActivationDesactivation : public TObject
{
    ORV_CLASSE(TContexteActivationDesactivation, TObject)
public:
    explicit TContexteActivationDesactivation(TypeEnsembleProtocoles AProtocoles) : FProtocoles(AProtocoles) {}

    TypeEnsembleProtocoles Protocoles() const { return FProtocoles; }

private:
    TypeEnsembleProtocoles FProtocoles;
};

// Both flags are fixed at construction; a start with other checks needs a new context.
class TContexteActivation : public TContexteActivationDesactivation
{
    ORV_CLASSE(TContexteActivation, TContexteActivationDesactivation)
public:
    TContexteActivation(TypeEnsembleProtocoles AProtocoles, bool AVerifierEmplacementBase,
                        bool AVerifierArchiveSauvegarde)
        : TContexteActivationDesactivation(AProtocoles), FVerifierEmplacementBase(AVerifierEmplacementBase),
          FVerifierArchiveSauvegarde(AVerifierArchiveSauvegarde)
    {}

    bool VerifierEmplacementBase() const { return FVerifierEmplacementBase; }
    bool VerifierArchiveSauvegarde() const { return FVerifierArchiveSauvegarde; }

private:
    bool FVerifierEmplacementBase;
    bool FVerifierArchiveSauvegarde;
};

// Unlike the start context, this one can change after construction: the same object can serve a
// second attempt with the client check removed, its reason and protocols unchanged.
class TContexteDesactivation : public TContexteActivationDesactivation
{
    ORV_CLASSE(TContexteDesactivation, TContexteActivationDesactivation)
public:
    TContexteDesactivation(TypeEnsembleProtocoles AProtocoles, TypeModeDeconnexionApplicatif AMotif,
                           bool AVerifierClients)
        : TContexteActivationDesactivation(AProtocoles), FMotif(AMotif), FVerifierClients(AVerifierClients)
    {}

    TypeModeDeconnexionApplicatif Motif() const { return FMotif; }
    bool VerifierClients() const { return FVerifierClients; }
    // An administrator who confirmed the stop takes the check away for the next attempt.
    void SetVerifierClients(bool AValeur) { FVerifierClients = AValeur; }

private:
    TypeModeDeconnexionApplicatif FMotif;
    bool FVerifierClients;
};

} // namespace orv
