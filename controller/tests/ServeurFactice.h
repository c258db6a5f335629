/*
 * Keeps a server's state in memory and does no network work, so that managers can be tested
 * against it. Activation and deactivation follow the same path: count the call, run the test's
 * hook, run the subscribed handler, then set the active flag. An exception on that path leaves the
 * flag as it was. The port writers remember the first port given, which RestaurerPorts puts back,
 * and client lookups read the table that AjouterClient fills.
 */
#pragma once
// A server as the controller's managers see it, through IServeur alone: its settings are
// fields, activation and deactivation are counted and may raise what a test gives them, and
// its connected-client table is one the test fills.

#include "endpoint/EvenementsClientServeur.h"
#include "foundation/ObjetInterfacable.h"
#include "network/I_Serveur.h"
#include "network/Tables_CommIP.h"
#include "serialisation/InvocateurMultiple.h"

#include <functional>
#include <memory>

namespace orv {

class TServeurFactice : public TObjetInterfacable, public IServeur
{
    ORV_CLASSE(TServeurFactice, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IServeur)
public:
    // The table and the invoker manager exist from the start and belong to this object, so the raw
    // pointers handed out by their getters are valid only while the server lives.
    TServeurFactice()
        : FTable(Creer<TXiClientConnecte>()), FInvocateurs(std::make_unique<TGestionnaireInvocateursMultiples>())
    {}

    // One flag answers both questions: there is no separate TCP state here.
    bool GetActif() override { return Actif; }
    bool GetActifTcp() override { return Actif; }
    void SetNomApplication(const QString& ANom) override { NomApplication = ANom; }
    TGestionnaireInvocateursMultiples* GetGestionnaireInvocateurs() override { return FInvocateurs.get(); }
    uint32_t GetIdentifiant() override { return Identifiant; }
    void SetIdentifiant(uint32_t AIdentifiant) override { Identifiant = AIdentifiant; }
    bool GetDeconnecterClientsMorts() override { return DeconnecterClientsMorts; }
    void SetDeconnecterClientsMorts(bool AValeur) override { DeconnecterClientsMorts = AValeur; }
    bool GetUdpActive() override { return UdpActive; }
    void SetUdpActive(bool AValeur) override { UdpActive = AValeur; }
    bool GetTcpActive() override { return TcpActive; }
    void SetTcpActive(bool AValeur) override { TcpActive = AValeur; }
    QString GetPortUdp() override { return PortUdp; }
    // Replaces the current port only. A port set this way, or directly in the field, is not
    // recorded as the first one.
    void SetPortUdp(const QString& APort) override { PortUdp = APort; }
    QString GetPortTcp() override { return PortTcp; }
    void SetPortTcp(const QString& APort) override { PortTcp = APort; }
    QString LirePortUdp() override { return PortUdp; }
    // Records the first non-empty port as well as the current one: after 49300 then 50001,
    // PremierPortUdp is 49300 and PortUdp is 50001. An empty text leaves the record open for the
    // next call.
    void EcrirePortUdp(const QString& APort) override
    {
        if (PremierPortUdp.isEmpty())
            PremierPortUdp = APort;
        PortUdp = APort;
    }
    QString LirePortTcp() override { return PortTcp; }
    void EcrirePortTcp(const QString& APort) override
    {
        if (PremierPortTcp.isEmpty())
            PremierPortTcp = APort;
        PortTcp = APort;
    }
    QString GetAdresseLocale() override { return AdresseLocale; }
    void SetAdresseLocale(const QString& AAdresse) override { AdresseLocale = AAdresse; }
    TXiClientConnecte* GetTableClientConnecte() override { return FTable.get(); }
    // There is no table of present clients, so code that asks for one gets null.
    TXiClientPresent* GetTableClientPresent() override { return nullptr; }
    void EffacerBlackList() override {}
    // As the endpoint does: the listeners are asked first, and one that raises refuses.
    bool Activer(TContexteActivation* AContexte) override
    {
        // Counted before anything can raise, so refused attempts are included.
        ++Activations;
        // The hook runs before the subscribed handler; if it raises, the handler is not called.
        if (SurActivation)
            SurActivation(AContexte);
        // Without a subscriber the invoker or its handler may be empty, so both are tested before
        // the call.
        if (Ref<IInvocateurMultiple> i = FInvocateurs->GetInvocateur(TypeInfo<TEvenementQueryActivation>()))
            if (auto evenement = i->GetInvocation<TEvenementQueryActivation>())
                evenement(AContexte);
        // Reached only when nothing raised. With ResultatActivation false, a server that was
        // already active becomes inactive.
        Actif = ResultatActivation;
        return ResultatActivation;
    }
    bool Desactiver(TContexteDesactivation* AContexte) override
    {
        ++Desactivations;
        if (SurDesactivation)
            SurDesactivation(AContexte);
        if (Ref<IInvocateurMultiple> i = FInvocateurs->GetInvocateur(TypeInfo<TEvenementQueryDesactivation>()))
            if (auto evenement = i->GetInvocation<TEvenementQueryDesactivation>())
                evenement(AContexte);
        // Deactivation has no configurable answer: it succeeds unless the hook or the handler
        // raises, and then Actif keeps its value.
        Actif = false;
        return true;
    }
    // The handlers of an event type subscribed to this server.
    template <class TEvenement>
    TEvenement Invocation()
    {
        Ref<IInvocateurMultiple> i = FInvocateurs->GetInvocateur(TypeInfo<TEvenement>());
        // Without an invoker for this type the result is a default-built handler, which a test
        // must not take for a subscribed one.
        return i ? i->template GetInvocation<TEvenement>() : TEvenement();
    }
    void RestaurerPorts() override
    {
        // An empty record means that no port was ever given through EcrirePortUdp; the current
        // port then stays. The TCP port is handled separately in the same way.
        if (!PremierPortUdp.isEmpty())
            PortUdp = PremierPortUdp;
        if (!PremierPortTcp.isEmpty())
            PortTcp = PremierPortTcp;
    }
    // Does nothing, so a client disconnected by a manager stays in the table.
    void DeconnecterClient(int32_t, TypeModeDeconnexionApplicatif) override {}
    void SetIdentServeurDonnees(int32_t, uint32_t) override {}
    void SetIdentServeurSecondaire(int32_t, uint32_t) override {}
    // Copies the entry into AClient; for an unknown number AClient is left untouched.
    bool GetClientConnecte(int32_t ANumero, TypeClientIP& AClient) override
    {
        if (const TypeClientIP* client = FTable->ParIdent(ANumero)) {
            AClient = *client;
            return true;
        }
        return false;
    }
    bool TrouverClientConnecteDUtilisateur(int32_t) override { return false; }
    void GestionGenreBaseDemandee(int32_t, TypeGenreBaseDemandee, const QString&) override {}

    // A connected client of that number and kind, logged in with that state and user kind.
    void AjouterClient(int32_t AIdent, TypeGenreProcess AGenre,
                       TypeStatutConnection AStatut = TypeStatutConnection::NonAutorise, uint8_t AGenreUtilisateur = 4,
                       const QString& AIdentite = QString())
    {
        TypeClientIP client;
        client.IdentConnexion = AIdent;
        // The client is its own parent, as for a connection that was not opened from another.
        client.IdentConnexionParent = AIdent;
        // Derived from the number so that clients with different numbers get different sockets:
        // client 7 gets 1007.
        client.SocketClient = uint64_t(AIdent) + 1000;
        client.GenreClient = AGenre;
        client.Statut = AStatut;
        client.GenreUtilisateur = AGenreUtilisateur;
        client.StrIdentiteClient = AIdentite;
        FTable->Ajouter(client);
    }

    bool Actif = false;
    QString NomApplication;
    uint32_t Identifiant = 0;
    bool DeconnecterClientsMorts = false;
    bool UdpActive = true;
    bool TcpActive = true;
    QString PortUdp;
    QString PortTcp;
    // Filled once by the first non-empty port written, and not changed by RestaurerPorts.
    QString PremierPortUdp;
    QString PremierPortTcp;
    QString AdresseLocale;
    // What activation answers: a server that could not start says no.
    bool ResultatActivation = true;
    int Activations = 0;
    int Desactivations = 0;
    // Both hooks are optional; a test can make one raise to play a refusal, or use it to look at
    // the context passed in.
    std::function<void(TContexteActivation*)> SurActivation;
    std::function<void(TContexteDesactivation*)> SurDesactivation;

private:
    TObjetPossede<TXiClientConnecte> FTable;
    std::unique_ptr<TGestionnaireInvocateursMultiples> FInvocateurs;
};

} // namespace orv
