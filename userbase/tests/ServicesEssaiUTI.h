/*
 * Wires five user-base services to one shared set of in-memory tables and gives each test a known
 * starting state with a super user and a guest. The fixture's constructor builds the services;
 * SetUp then prepares the global notifications and the extension registry, creates the two
 * built-in users, makes the super user act, and connects the listener last. Tests add rows through
 * the helpers, change the acting user with Agir and read what was announced in Ecoute.Journal.
 * TearDown takes the global registrations down while the objects they point to still exist.
 */
#pragma once
// A user base as its services see it: the base in memory with its transactional database, the
// proxy list its services are registered in, the user service, an acting-user manager of test
// registered in the extension registry, and a listener of the change notifications.

#include "foundation/DictionnaireExtensions.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "network/I_Serveur.h"
#include "network/Tables_CommIP.h"
#include "tables/file/NetBaseTrans.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplServiceUTI_AffectationUtilisateur.h"
#include "userbase/ImplServiceUTI_GroupeUtilisateurs.h"
#include "userbase/ImplServiceUTI_ServeurDonnees.h"
#include "userbase/ImplServiceUTI_ServeurSecondaire.h"
#include "userbase/ImplServiceUTI_Utilisateur.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace orv::essai_uti {

// The acting user is the one whose ident the context holds; the super user is found in the
// users table as the controller's manager finds him.
class TGestionUtilisateurConnecteEssai : public TObjetInterfacable, public IGestionUtilisateurConnecte
{
    ORV_INTERFACES(TObjetInterfacable, IGestionUtilisateurConnecte)
public:
    // The table is kept as a raw pointer, so it must outlive this object. In the fixture BaseXi is
    // declared before Gestion and is therefore destroyed after it.
    explicit TGestionUtilisateurConnecteEssai(TXiUtilisateur* AUtilisateurs) : FUtilisateurs(AUtilisateurs) {}

    int32_t GetIdentConnexion() override { return Contexte.IdentConnexion; }
    int32_t GetIdentConnexionServeur() override { return Contexte.IdentConnexionServeur; }
    int32_t GetIdentComplementaire() override { return Contexte.IdentComplementaire; }
    uint8_t GetGenreUtilisateur() override { return Contexte.GenreUtilisateur; }
    TypeLoginChiffre GetLogin() override { return TypeLoginChiffre(); }
    uint32_t GetIdentUtilisateur() override { return Contexte.IdentUtilisateur; }
    // Looked up in the table on each call; the context stores only the ident, so there is no
    // cached number to keep in step.
    uint32_t GetNumeroUtilisateur() override { return FUtilisateurs->NumeroParIdent(Contexte.IdentUtilisateur); }
    uint32_t GetIdentEtendu() override { return Contexte.IdentEtendu; }
    uint32_t GetIdentUtilisateurEffectif() override { return Contexte.IdentUtilisateur; }
    TypeStatutConnection GetStatut() override { return Contexte.Statut; }
    TypeContexteUtilisateurConnecte LireContexte() override { return Contexte; }
    using IGestionUtilisateurConnecte::DefinirContexte;
    // Declaring this override would hide the base's other DefinirContexte overloads; the using
    // line above keeps them callable on this class.
    void DefinirContexte(int32_t AIdentConnexion, int32_t AIdentConnexionServeur, int32_t AIdentComplementaire,
                         TypeStatutConnection AStatut, uint8_t AGenreUtilisateur, uint32_t AIdentUtilisateur,
                         uint32_t AIdentEtendu) override
    {
        // The braces fill the context by position, so the order here must follow the order of the
        // struct's members. Several of them are integers of the same type, and swapping two would
        // still compile.
        Contexte = {AIdentConnexion,   AIdentConnexionServeur, AIdentComplementaire, AStatut,
                    AGenreUtilisateur, AIdentUtilisateur,      AIdentEtendu};
    }
    void DefinirSuperUtilisateur() override
    {
        // Starting from a blank context drops the connection idents left by an earlier Agir. The
        // super user's number must already be recorded in the table, since the ident is derived
        // from it.
        Contexte = TypeContexteUtilisateurConnecte();
        Contexte.Statut = TypeStatutConnection::AutoriseModif;
        Contexte.IdentUtilisateur = FUtilisateurs->IdentParNumero(FUtilisateurs->NumeroSuperUtilisateur());
    }
    void Reinitialiser() override { Contexte = TypeContexteUtilisateurConnecte(); }
    bool EstSuperUtilisateur() override
    {
        TypeUtilisateur utilisateur;
        // The answer comes from the user's row, not from the GenreUtilisateur of the context. The
        // order of the tests matters: number 0 means no such user and stops before the read, and
        // the row is examined only once TryGetArticle has filled it.
        const uint32_t numero = FUtilisateurs->NumeroParIdent(Contexte.IdentUtilisateur);
        return numero != 0 && FUtilisateurs->TryGetArticle(numero, utilisateur) &&
               TXiUtilisateur::EstSuperUtilisateur(utilisateur);
    }
    // Stays true whatever the context holds, even after Reinitialiser.
    bool EstAutorise() override { return true; }
    bool VerifierLoginMotDePasse(const TypeLoginChiffre&, const TypeMotDePasseChiffre&,
                                 TypeResultatReponseLogin& AResultat, uint32_t& ANumeroUtilisateur) override
    {
        // Both outputs are set although the login is refused, so a caller never reads stale
        // values.
        AResultat = TypeResultatReponseLogin::LoginInconnu;
        ANumeroUtilisateur = 0;
        return false;
    }

    // A user of the base by article number, on a connection as the server sets it.
    void Agir(uint32_t ANumeroUtilisateur, int32_t AIdentConnexion = 7)
    {
        // Takes an article number and stores the matching ident: Agir(12) puts the ident of
        // article 12 on connection 7, with 0 as server connection. The kind is passed as 0 for any
        // user, which does not disturb EstSuperUtilisateur because that reads the table.
        DefinirContexte(AIdentConnexion, 0, 0, TypeStatutConnection::AutoriseModif, 0,
                        FUtilisateurs->IdentParNumero(ANumeroUtilisateur), 0);
    }

    TypeContexteUtilisateurConnecte Contexte;

private:
    TXiUtilisateur* FUtilisateurs;
};

// What the handlers hear, as "table change ident" (A: assignments, G: groups, D: data servers,
// S: secondary servers, U: users).
struct TEcouteChangements
{
    // Entries are added in the order the handlers are called and stay until the test clears them.
    QStringList Journal;

    void Noter(const char* ATable, TypeGenreModifBU ACommande, uint32_t AIdent)
    {
        // The numeric value of the change indexes this array, so it must lie between 0 and 2. A
        // users change of value 1 on ident 42 is noted as "U M 42".
        static const char* const commandes[] = {"C", "M", "S"};
        Journal << QStringLiteral("%1 %2 %3")
                       .arg(QLatin1StringView(ATable), QLatin1StringView(commandes[int(ACommande)]))
                       .arg(AIdent);
    }
    void Affectations(TypeGenreModifBU C, uint32_t I, TXiAffectationUtilisateur*) { Noter("A", C, I); }
    void Utilisateurs(TypeGenreModifBU C, uint32_t I, TXiUtilisateur*) { Noter("U", C, I); }
    void Groupes(TypeGenreModifBU C, uint32_t I, TXiGroupeUtilisateurs*) { Noter("G", C, I); }
    void ServeursDonnees(TypeGenreModifBU C, uint32_t I, TXiServeurDonnees*) { Noter("D", C, I); }
    void ServeursSecondaires(TypeGenreModifBU C, uint32_t I, TXiServeurSecondaire*) { Noter("S", C, I); }

    // The handlers keep the address of this object, so it must neither move nor die while they are
    // registered.
    void Ecouter()
    {
        AjouterNotifierChangementAffectationsUtilisateurs(
            TypeNotifierChangementAffectationsUtilisateurs::De<&TEcouteChangements::Affectations>(this));
        AjouterNotifierChangementUtilisateurs(
            TypeNotifierChangementUtilisateurs::De<&TEcouteChangements::Utilisateurs>(this));
        AjouterNotifierChangementGroupesUtilisateurs(
            TypeNotifierChangementGroupesUtilisateurs::De<&TEcouteChangements::Groupes>(this));
        AjouterNotifierChangementServeursDonnees(
            TypeNotifierChangementServeursDonnees::De<&TEcouteChangements::ServeursDonnees>(this));
        AjouterNotifierChangementServeursSecondaires(
            TypeNotifierChangementServeursSecondaires::De<&TEcouteChangements::ServeursSecondaires>(this));
    }
};

// The test framework builds a new fixture for each test, so the members start fresh, but the
// notifications and the extension registry are global to the process. SetUp and TearDown therefore
// have to stay paired.
class TBaseServicesEssai : public ::testing::Test
{
protected:
    TBaseServicesEssai()
    {
        // The base's own list is preferred when it has one, so the services join the list the base
        // already uses; otherwise ListePropre serves.
        Liste = Base->GetProxiesLocaux() ? Base->GetProxiesLocaux() : ListePropre.get();
        // In the order the base's own list makes them.
        ServiceAffectation = CreerRef<TServiceAffectationUtilisateur>(Liste, BaseXi.get());
        ServiceGroupe = CreerRef<TServiceGroupeUtilisateurs>(Liste, BaseXi.get());
        Service = CreerRef<TServiceUtilisateur>(Liste, BaseXi.get());
        ServiceServeurDonnees = CreerRef<TServiceServeurDonnees>(Liste, BaseXi.get());
        ServiceServeurSecondaire = CreerRef<TServiceServeurSecondaire>(Liste, BaseXi.get());
        Gestion = CreerRef<TGestionUtilisateurConnecteEssai>(U());
    }

    void SetUp() override
    {
        // Clears what an earlier test may have left in the globals, and so has to come before the
        // transactions and handlers of this test are set.
        FinaliserNotificationsBaseUtilisateurs();
        // The cast goes through INetBaseTrans to pick one definite IInterface of the object, from
        // which Supports then asks for IBaseTrans.
        DefinirTransactionsNotificationsBaseUtilisateurs(
            Supports<IBaseTrans>(static_cast<IInterface*>(static_cast<INetBaseTrans*>(Base.get()))));
        // The registry receives the same object as Gestion, so a context set through Agir is the
        // one seen by code that finds the manager there.
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                           Ref<IGestionUtilisateurConnecte>(Gestion));
        // The built-in users and group, as the base's creation makes them.
        {
            // No acting user has been set yet, so the two creations run within this scope object,
            // which ends with the block.
            TPorteeTravailSysteme systeme;
            Spr = NouvelUtilisateur(u"SPR", u"Superviseur", TypeGenreUtilisateur::GU_SuperUtilisateur);
            Inv = NouvelUtilisateur(u"INV", u"Invité", TypeGenreUtilisateur::GU_Invite);
        }
        // Must precede DefinirSuperUtilisateur below, which finds the super user through this
        // number.
        U()->SetNumeroSuperUtilisateur(Spr);
        U()->SetNumeroInvite(Inv);
        U()->AjouterArticleParDefaut(Spr);
        U()->AjouterArticleParDefaut(Inv);
        Gestion->DefinirSuperUtilisateur();
        // Connected last, so the creation of the built-in users is not heard and the test begins
        // with an empty journal.
        Ecoute.Ecouter();
    }

    void TearDown() override
    {
        // A manager left in the registry would hold a pointer to a users table that goes away with
        // BaseXi.
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
        FinaliserNotificationsBaseUtilisateurs();
    }

    uint32_t NouvelUtilisateur(const char16_t* ALogin, const char16_t* ANom,
                               TypeGenreUtilisateur AGenre = TypeGenreUtilisateur::GU_Standard)
    {
        // Creation goes through the user service, unlike the helpers below, which write straight
        // to their tables. The 0 is what the caller gets if the service assigns no number.
        uint32_t numero = 0;
        Service->Creer(QString(), QString::fromUtf16(ANom), QString(), Login(QString::fromUtf16(ALogin)), AGenre,
                       numero);
        return numero;
    }
    // Returns the number to pass to Affecter as AGroupe.
    uint32_t Groupe(const QString& ANom, TypeGenreAutorisation ANiveau)
    {
        TypeGroupeUtilisateurs g;
        InitialiserArticle(g);
        g.Nom = ANom;
        g.Autorisations = ANiveau;
        return BaseXi->XiGroupeUtilisateurs()->CreerArticle(g);
    }
    uint32_t Serveur(const QString& ANom)
    {
        TypeServeurDonnees s;
        InitialiserArticle(s);
        // The GUID is derived from the name, so Serveur("ALPHA") gets "{ALPHA}": distinct names
        // give distinct GUIDs, and reusing a name repeats one.
        s.GUID = QStringLiteral("{%1}").arg(ANom);
        s.NomSysteme = ANom;
        return BaseXi->XiServeurDonnees()->CreerArticle(s);
    }
    // Expects article numbers, not idents, as returned by Serveur, NouvelUtilisateur and Groupe;
    // nothing is checked here.
    uint32_t Affecter(uint32_t AServeur, uint32_t AUtilisateur, uint32_t AGroupe)
    {
        TypeAffectationUtilisateur a;
        InitialiserArticle(a);
        a.NumeroServeurDonnees = AServeur;
        a.NumeroUtilisateur = AUtilisateur;
        a.NumeroGroupeUtilisateurs = AGroupe;
        return BaseXi->XiAffectationUtilisateur()->CreerArticle(a);
    }
    // Gives a copy of the row as it is now; read again after a change to see its effect.
    TypeUtilisateur Lire(uint32_t ANumero)
    {
        TypeUtilisateur u;
        U()->GetArticle(ANumero, u);
        return u;
    }
    // Converts an article number to the ident form that the acting-user context holds.
    uint32_t Ident(uint32_t ANumero) { return U()->IdentParNumero(ANumero); }
    TXiUtilisateur* U() const { return BaseXi->XiUtilisateur(); }

    // Freed in reverse order: the services with their list, then the database, then the base.
    TObjetPossede<TBaseXiUTI> BaseXi{Creer<TBaseXiUTI>(0)};
    TObjetPossede<TNetBaseTrans> Base{Creer<TNetBaseTrans>(0u, nullptr, nullptr, 0u, BaseXi.get())};
    TObjetPossede<TListeProxiesServicesInvocables> ListePropre{Creer<TListeProxiesServicesInvocables>()};
    // Not owned: points either to the base's list or to ListePropre.
    TListeProxiesServicesInvocables* Liste = nullptr;
    Ref<TServiceAffectationUtilisateur> ServiceAffectation;
    Ref<TServiceGroupeUtilisateurs> ServiceGroupe;
    Ref<TServiceUtilisateur> Service;
    Ref<TServiceServeurDonnees> ServiceServeurDonnees;
    Ref<TServiceServeurSecondaire> ServiceServeurSecondaire;
    Ref<TGestionUtilisateurConnecteEssai> Gestion;
    TEcouteChangements Ecoute;
    // Article numbers, not idents; both are 0 until SetUp has created the users.
    uint32_t Spr = 0;
    uint32_t Inv = 0;
};

// The message of what AAppel raises; empty when it returns.
template <class F>
QString MessageLeve(F AAppel)
{
    // Only exceptions derived from std::exception become a message; anything else passes through
    // to the test framework.
    try {
        AAppel();
    } catch (const std::exception& AException) {
        return MessageException(AException);
    }
    return QString();
}

// A controller's server that does nothing and knows no client: tests override what the code
// under test asks of it.
class TServeurNulEssai : public TObjetInterfacable, public IServeur
{
    ORV_INTERFACES(TObjetInterfacable, IServeur)
public:
    bool GetActif() override { return true; }
    bool GetActifTcp() override { return true; }
    void SetNomApplication(const QString&) override {}
    // Null here and for the two client tables below, so a test whose code uses one of them must
    // override its getter.
    TGestionnaireInvocateursMultiples* GetGestionnaireInvocateurs() override { return nullptr; }
    uint32_t GetIdentifiant() override { return 0; }
    void SetIdentifiant(uint32_t) override {}
    bool GetDeconnecterClientsMorts() override { return false; }
    void SetDeconnecterClientsMorts(bool) override {}
    bool GetUdpActive() override { return false; }
    void SetUdpActive(bool) override {}
    bool GetTcpActive() override { return true; }
    void SetTcpActive(bool) override {}
    // Port and address setters discard their value, so reading back after a set still gives an
    // empty string.
    QString GetPortUdp() override { return QString(); }
    void SetPortUdp(const QString&) override {}
    QString GetPortTcp() override { return QString(); }
    void SetPortTcp(const QString&) override {}
    QString LirePortUdp() override { return QString(); }
    void EcrirePortUdp(const QString&) override {}
    QString LirePortTcp() override { return QString(); }
    void EcrirePortTcp(const QString&) override {}
    QString GetAdresseLocale() override { return QString(); }
    void SetAdresseLocale(const QString&) override {}
    TXiClientConnecte* GetTableClientConnecte() override { return nullptr; }
    TXiClientPresent* GetTableClientPresent() override { return nullptr; }
    void EffacerBlackList() override {}
    // Reports success without keeping any state: GetActif remains true even after Desactiver.
    bool Activer(TContexteActivation*) override { return true; }
    bool Desactiver(TContexteDesactivation*) override { return true; }
    void RestaurerPorts() override {}
    void DeconnecterClient(int32_t, TypeModeDeconnexionApplicatif) override {}
    void SetIdentServeurDonnees(int32_t, uint32_t) override {}
    void SetIdentServeurSecondaire(int32_t, uint32_t) override {}
    // Returns false and leaves the client argument as the caller passed it.
    bool GetClientConnecte(int32_t, TypeClientIP&) override { return false; }
    bool TrouverClientConnecteDUtilisateur(int32_t) override { return false; }
    void GestionGenreBaseDemandee(int32_t, TypeGenreBaseDemandee, const QString&) override {}
};

} // namespace orv::essai_uti
