#pragma once
// The storage of the server's connection settings: the section "ParametresConnexionServeur" of
// the application parameter file, and for the controller, first, the registry values that
// older versions kept, moved into the file on the start that finds them.

#include "controller/I_GestionPublicationControleur.h"
#include "foundation/ObjetInterfacable.h"
#include "serialisation/PersistanceParametresApplicatif.h"

namespace orv {

class TStockageParametresConnexionServeur : public TObjetInterfacable, public IStockageParametresConnexionServeur
{
    ORV_CLASSE(TStockageParametresConnexionServeur, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IStockageParametresConnexionServeur)
public:
    static constexpr const char16_t* NomSection = u"ParametresConnexionServeur";
    static constexpr const char16_t* NomDeconnexionClientsTcpMorts = u"DeconnexionClientsTcpMorts";
    static constexpr const char16_t* NomActivationUDP = u"ActivationUDP";
    static constexpr const char16_t* NomPortUDP = u"PortUDP";
    static constexpr const char16_t* NomPortTCP = u"PortTCP";

    explicit TStockageParametresConnexionServeur(const Ref<IPersistanceParametresApplicatif>& APersistance);

    // Only the exact texts count: "true" sets the dead-client option, "false" clears the UDP
    // flag; an element without text, or an empty port, leaves the server's value.
    void Charger(IServeur* AServeur) override;
    // Leaves exactly one section in the file.
    void Enregistrer(IServeur* AServeur) override;

protected:
    Ref<IPersistanceParametresApplicatif> FPersistance;
};

class TStockageParametresConnexionControleur : public TStockageParametresConnexionServeur
{
    ORV_CLASSE(TStockageParametresConnexionControleur, TStockageParametresConnexionServeur)
public:
    // The key older versions wrote under, in either hive.
    static constexpr const char16_t* CleRegistre = u"Software\\Tramontis\\Orventa\\Controleur\\Connexion\\";
    // Beside the ports under that key: the address the presence request is broadcast to
    // ("255.255.255.255" when absent or empty). Read from the hives only, never moved into the
    // file: it is the machine's business (a test points it at the loopback).
    static constexpr const char16_t* NomAdresseDiffusion = u"Adresse Diffusion UDP";

    using TStockageParametresConnexionServeur::TStockageParametresConnexionServeur;

    // The registry first (the hive saved last wins, value by value), the parameter file over it;
    // a port found in the registry is then written into the file.
    void Charger(IServeur* AServeur) override;
};

} // namespace orv
