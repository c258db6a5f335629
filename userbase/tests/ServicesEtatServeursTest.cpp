/*
 * Exercises the services that record whether a data server or a secondary server is stopped,
 * launched or in service, against real tables and a fake controller's server. The fixture
 * registers that fake in the extension dictionary, creates one server of each kind and clears the
 * journal; a test then sets the acting connection, sends a report through the service list and
 * reads the row back. Besides the stored state, tests look at the message raised, the journal and
 * the connections recorded on the fake. Two table-driven tests walk through the transitions, and
 * the others cover machine binding, relays, rights and single-server mode.
 */
#include "network/I_Serveur.h"
#include "network/Tables_CommIP.h"
#include "userbase/ImplServiceUTI_EtatServeurDonnees.h"
#include "userbase/ImplServiceUTI_EtatServeurSecondaire.h"
#include "userbase/ImplServiceUTI_ServeurDonnees.h"
#include "userbase/tests/ServicesEssaiUTI.h"

#include <QMap>
#include <functional>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// The controller's server as the state services see it: the connected clients it knows, and
// the servers recorded on their connections.
class TServeurEssaiServicesEtatServeurs : public TServeurNulEssai
{
public:
    void SetIdentServeurDonnees(int32_t AIdent, uint32_t AValeur) override
    {
        // Kept as text so a test can compare the whole list at once; the prefix tells a data
        // server's record from a secondary server's.
        Associations << u"D %1 %2"_s.arg(AIdent).arg(AValeur);
    }
    void SetIdentServeurSecondaire(int32_t AIdent, uint32_t AValeur) override
    {
        Associations << u"EnService %1 %2"_s.arg(AIdent).arg(AValeur);
    }
    bool GetClientConnecte(int32_t ANumero, TypeClientIP& AClient) override
    {
        // An unknown number returns false and leaves AClient as the caller passed it.
        const auto client = Clients.constFind(ANumero);
        if (client == Clients.constEnd())
            return false;
        AClient.IdentConnexion = ANumero;
        // A client without a parent is reported as its own parent: connection 11 gives 11, while
        // 21, declared under relay 20, gives 20.
        AClient.IdentConnexionParent = client->Parent ? client->Parent : ANumero;
        AClient.GenreClient = client->Genre;
        AClient.AdressesIpLocales = client->Adresses;
        return true;
    }

    struct TypeClient
    {
        QStringList Adresses;
        TypeGenreProcess Genre = TypeGenreProcess::GP_Serveur;
        // Zero means no parent; GetClientConnecte replaces it with the client's own number.
        int32_t Parent = 0;
    };
    // Keyed by connection number. Tests change it during a run to move a client to another machine
    // or to add children.
    QMap<int32_t, TypeClient> Clients;
    // Records in call order since the last clear, so an empty list proves that no connection was
    // associated.
    QStringList Associations;
};

// The connections of the tests: the server's own, another known one, one the server does not
// know, a relay and its child.
constexpr int32_t Propre = 11;
constexpr int32_t Autre = 12;
// Has no entry in Clients, so GetClientConnecte answers false for it.
constexpr int32_t Inconnue = 13;
constexpr int32_t Relais = 20;
constexpr int32_t Enfant = 21;

// Common ground of the tests. Both servers start out unlaunched, and no acting connection is
// chosen here: a test calls Connexion or Controleur before it reports, since the services judge
// the caller by that context.
class EtatsServeurs : public TBaseServicesEssai
{
protected:
    EtatsServeurs()
    {
        // The tests do not call through these two members; ED() and ES() ask Liste for the
        // services by interface.
        ServiceEtatDonnees = CreerRef<TServiceEtatServeurDonnees>(Liste, BaseXi.get());
        ServiceEtatSecondaire = CreerRef<TServiceEtatServeurSecondaire>(Liste, BaseXi.get());
        Serveur = CreerRef<TServeurEssaiServicesEtatServeurs>();
        // Only the addresses are given, so kind and parent keep their defaults, GP_Serveur and 0:
        // a plain server program with no relay.
        Serveur->Clients[Propre] = {{u"10.0.0.1"_s, u"192.168.1.5"_s}};
        Serveur->Clients[Autre] = {{u"10.0.0.2"_s}};
        Serveur->Clients[Relais] = {{u"10.0.0.3"_s}, TypeGenreProcess::GP_Relais};
        // The one fixture client with a parent: relay 20 may report for it, which the relay test
        // relies on.
        Serveur->Clients[Enfant] = {{u"10.0.0.4"_s}, TypeGenreProcess::GP_ServeurHttp, Relais};
    }

    void SetUp() override
    {
        // The base goes first, and the server's extension is added on top; TearDown undoes the two
        // in the opposite order.
        TBaseServicesEssai::SetUp();
        TSingletonDictionnaireExtensions::AjouterExtension(IServeur::IID, Ref<IServeur>(Serveur));
        {
            // Creation runs as system work, so it does not depend on an acting user. The scope
            // ends with the block, and the tests' reports are then judged on the context they set.
            TPorteeTravailSysteme systeme;
            // Creer hands the new number back through D1, which the next call needs to attach the
            // secondary server, so the order matters.
            Liste->GetService<IServiceServeurDonnees>()->Creer(u"S1"_s, D1);
            Liste->GetService<IServiceServeurSecondaire>()->Creer(D1, TypeGenreServeurSecondaire::GSS_ServeurHttp,
                                                                  u"web"_s, QString(), X1);
        }
        // Drops what the creations may have logged, so that a test counts only its own
        // notifications.
        Ecoute.Journal.clear();
    }

    void TearDown() override
    {
        // The dictionary is shared by the whole process, so an extension left there would outlive
        // this fixture.
        TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID);
        TBaseServicesEssai::TearDown();
    }

    Ref<IServiceEtatServeurDonnees> ED() const { return Liste->GetService<IServiceEtatServeurDonnees>(); }
    Ref<IServiceEtatServeurSecondaire> ES() const { return Liste->GetService<IServiceEtatServeurSecondaire>(); }

    // A server-kind program on its connection: the server gives it the super user's right.
    void Connexion(int32_t AIdentConnexion)
    {
        // Only the connection number varies between callers; the user is the same, so a difference
        // in outcome comes from the connection and not from rights.
        Gestion->DefinirContexte(AIdentConnexion, 0, 0, TypeStatutConnection::AutoriseModif, 0, Ident(Spr), 0);
    }
    // The controller itself, acting through no connection.
    void Controleur() { Gestion->DefinirSuperUtilisateur(); }

    // Reads the row again at each call and returns a copy, so a test compares what was stored, and
    // a copy kept aside does not follow later changes.
    TypeServeurDonnees Donnees()
    {
        TypeServeurDonnees s;
        BaseXi->XiServeurDonnees()->GetArticle(D1, s);
        return s;
    }
    TypeServeurSecondaire Secondaire()
    {
        TypeServeurSecondaire s;
        BaseXi->XiServeurSecondaire()->GetArticle(X1, s);
        return s;
    }
    // Writes the state straight into both tables, past the services and their rules, so a test can
    // start from any state, even one the services would refuse to reach.
    void DonnerEtats(TypeEtatServeur AEtat)
    {
        TypeServeurDonnees d = Donnees();
        d.Etat = AEtat;
        BaseXi->XiServeurDonnees()->ModifierArticle(D1, &d);
        TypeServeurSecondaire x = Secondaire();
        x.Etat = AEtat;
        BaseXi->XiServeurSecondaire()->ModifierArticle(X1, &x);
    }

    Ref<TServiceEtatServeurDonnees> ServiceEtatDonnees;
    Ref<TServiceEtatServeurSecondaire> ServiceEtatSecondaire;
    Ref<TServeurEssaiServicesEtatServeurs> Serveur;
    // Row numbers filled in by SetUp; zero until then.
    uint32_t D1 = 0;
    uint32_t X1 = 0;
};

// The expected messages are compared in full with what MessageLeve returns, so a change of wording
// or punctuation in the services breaks the tests.
const QString Arret = u"Impossible d'arrêter ce Serveur depuis ce poste !?!?!?"_s;
const QString Inconnu = u"Émetteur inconnu"_s;
const QString DejaLanceD = u"Serveur données déjà lancé"_s;
const QString DejaLanceS = u"Serveur secondaire déjà lancé"_s;
const QString Poste = u"Impossible de charger ce planning depuis ce poste !"_s;
const QString ArreteMES = u"Impossible de mettre en service un Serveur arrêté"_s;
const QString MESRefusee = u"Impossible de mettre en service ce Serveur depuis ce poste !?!?!?"_s;

// AIdent is the connection named in the report, not the one that makes it: 11 reporting for 12
// must read 12.
QString Usurpee(int32_t AIdent)
{
    return u"Rapport d'état refusé : la connexion %1 n'est pas celle de l'appelant"_s.arg(AIdent);
}

// The order must match the appelants array in Verifier, which is indexed by the enumerator's
// value.
enum class TypeAppelant {
    Controleur,
    Propre,
    Autre,
    Inconnue,
    ControleurUsurpe,
};

// The order must match the demandes array in Verifier, indexed the same way.
enum class TypeDemande {
    Arret,
    Lancement,
    MiseEnService,
};

// Short names keep the transition tables readable. Verifier also uses these values as indexes into
// its state names, so they must stay 0, 1 and 2 in this order.
constexpr TypeEtatServeur A = TypeEtatServeur::ES_Arrete;
constexpr TypeEtatServeur L = TypeEtatServeur::ES_Lance;
constexpr TypeEtatServeur EnService = TypeEtatServeur::ES_EnService;

// One row of a transition table: from state De, this request by this caller gives either the state
// Vers or the refusal Message. On a refusal Vers is ignored and the state must remain De.
struct TypeTransition
{
    TypeEtatServeur De;
    TypeDemande Demande;
    TypeAppelant Appelant;
    TypeEtatServeur Vers; // when accepted
    QString Message;      // empty: accepted
};

} // namespace

// ---- the state machines --------------------------------------------------------------------

class EtatsServeursTransitions : public EtatsServeurs
{
protected:
    // Puts the caller in place and gives the connection number it names.
    int32_t Appelant(TypeAppelant AAppelant)
    {
        switch (AAppelant) {
        case TypeAppelant::Controleur: Controleur(); return IdentConnexionControleur;
        case TypeAppelant::Propre: Connexion(Propre); return Propre;
        // The caller acts on connection 11 but names 12, which the server does know, so only the
        // mismatch can cause the refusal.
        case TypeAppelant::Autre: Connexion(Propre); return Autre;
        // The caller names its own number honestly; a refusal here comes from the server not
        // knowing 13, or from the request itself, and not from a mismatch.
        case TypeAppelant::Inconnue: Connexion(Inconnue); return Inconnue;
        case TypeAppelant::ControleurUsurpe: Connexion(Propre); return IdentConnexionControleur;
        }
        // The switch covers each enumerator, so this only gives the function a value on its
        // remaining path.
        return 0;
    }

    // Runs each row on the same server, resetting its state but not its machine binding. AAppel
    // sends the request with the connection number, and AEtat reads the resulting state from the
    // table.
    template <class F, class G>
    void Verifier(const std::vector<TypeTransition>& ATable, F AAppel, G AEtat, const char* ATableNom)
    {
        static const char* const etats[] = {"stopped", "launched", "in service"};
        static const char* const demandes[] = {"stop", "launch", "in service"};
        static const char* const appelants[] = {"controller", "own connection", "other connection",
                                                "unknown connection", "controller's number from a connection"};
        for (const TypeTransition& t : ATable) {
            // Appended piece by piece: gcc 12 at -O2 takes a chain of + on a temporary string for
            // an overflow and stops the build.
            std::string trace(ATableNom);
            for (const char* morceau :
                 {": ", etats[int(t.De)], " / ", demandes[int(t.Demande)], " / ", appelants[int(t.Appelant)]})
                trace += morceau;
            // Holds until the end of the iteration, so a failed expectation names its row, such as
            // "data server: stopped / launch / own connection".
            SCOPED_TRACE(trace);
            Controleur();
            // The state is forced before the two lists are cleared, so this write is not counted
            // as a notification, and the caller is put in place last, just before the request.
            DonnerEtats(t.De);
            Serveur->Associations.clear();
            Ecoute.Journal.clear();
            const int32_t connexion = Appelant(t.Appelant);
            // An accepted request is expected to give an empty message, which is why an empty
            // Message in the row means accepted.
            EXPECT_EQ(MessageLeve([&] { AAppel(t.Demande, connexion); }), t.Message);
            EXPECT_EQ(AEtat(), t.Message.isEmpty() ? t.Vers : t.De);
            // Told only when the state changed; a refusal records no connection either.
            EXPECT_EQ(Ecoute.Journal.size(), t.Message.isEmpty() && t.Vers != t.De ? 1 : 0);
            // Accepted rows are not checked for a record here; the binding tests compare the exact
            // entries.
            if (!t.Message.isEmpty()) {
                EXPECT_TRUE(Serveur->Associations.isEmpty());
            }
        }
    }
};

// Builds 15 rows for each of the 3 starting states, 45 in all: three callers for each of three
// requests, plus two mismatched callers for each request.
TEST_F(EtatsServeursTransitions, DataServer)
{
    using D = TypeDemande;
    using P = TypeAppelant;
    std::vector<TypeTransition> table;
    for (const TypeEtatServeur de : {A, L, EnService}) {
        // Only the controller stops, from any state.
        table.push_back({de, D::Arret, P::Controleur, A, QString()});
        // Refused even when the server is already stopped, whereas the controller's stop of a
        // stopped server is accepted without a notification.
        table.push_back({de, D::Arret, P::Propre, de, Arret});
        table.push_back({de, D::Arret, P::Inconnue, de, Arret});
        // A launch needs a known connection, and not a launched server.
        table.push_back({de, D::Lancement, P::Controleur, de, Inconnu});
        // From stopped and from in service alike the server becomes launched, so a server in
        // service can go back to launched; only a launched one is refused.
        table.push_back({de, D::Lancement, P::Propre, L, de == L ? DejaLanceD : QString()});
        table.push_back({de, D::Lancement, P::Inconnue, de, Inconnu});
        // In service only from launched, then from a known connection.
        table.push_back({de, D::MiseEnService, P::Controleur, EnService, de == L ? Inconnu : ArreteMES});
        // A server already in service gets the same refusal as a stopped one, because launched is
        // the only state accepted.
        table.push_back({de, D::MiseEnService, P::Propre, EnService, de == L ? QString() : ArreteMES});
        table.push_back({de, D::MiseEnService, P::Inconnue, EnService, de == L ? Inconnu : ArreteMES});
        // Naming a connection that is not the caller's is refused before anything else.
        for (const D demande : {D::Arret, D::Lancement, D::MiseEnService}) {
            // The mismatch wins over the state: from launched, a launch naming 12 gives the
            // message about connection 12, not the one for a server already launched.
            table.push_back({de, demande, P::Autre, de, Usurpee(Autre)});
            table.push_back({de, demande, P::ControleurUsurpe, de, Usurpee(IdentConnexionControleur)});
        }
    }
    Verifier(
        table,
        [&](TypeDemande ADemande, int32_t AConnexion) {
            switch (ADemande) {
            case TypeDemande::Arret: ED()->ServeurDonneesArrete(D1, AConnexion); break;
            // The accepted launches come from connection 11 with unchanged addresses, so the
            // binding left by the first one does not stand in the way of later rows.
            case TypeDemande::Lancement: ED()->ServeurDonneesLance(D1, AConnexion, u"M1"_s); break;
            case TypeDemande::MiseEnService: ED()->ServeurDonneesEnService(D1, AConnexion); break;
            }
        },
        [&] { return Donnees().Etat; }, "data server");
}

// The same 45 combinations as for the data server, with two differences: the controller can launch
// under its own number, and it alone can put the server in service.
TEST_F(EtatsServeursTransitions, SecondaryServer)
{
    using D = TypeDemande;
    using P = TypeAppelant;
    std::vector<TypeTransition> table;
    for (const TypeEtatServeur de : {A, L, EnService}) {
        table.push_back({de, D::Arret, P::Controleur, A, QString()});
        table.push_back({de, D::Arret, P::Propre, de, Arret});
        table.push_back({de, D::Arret, P::Inconnue, de, Arret});
        // The controller may launch a secondary server on its behalf.
        table.push_back({de, D::Lancement, P::Controleur, L, de == L ? DejaLanceS : QString()});
        table.push_back({de, D::Lancement, P::Propre, L, de == L ? DejaLanceS : QString()});
        table.push_back({de, D::Lancement, P::Inconnue, de, Inconnu});
        // Only the controller puts one in service.
        table.push_back({de, D::MiseEnService, P::Controleur, EnService, de == L ? QString() : ArreteMES});
        // The caller is judged before the state here: a stopped server gives this message too, not
        // the one about a stopped server.
        table.push_back({de, D::MiseEnService, P::Propre, de, MESRefusee});
        table.push_back({de, D::MiseEnService, P::Inconnue, de, MESRefusee});
        for (const D demande : {D::Arret, D::Lancement, D::MiseEnService}) {
            table.push_back({de, demande, P::Autre, de, Usurpee(Autre)});
            table.push_back({de, demande, P::ControleurUsurpe, de, Usurpee(IdentConnexionControleur)});
        }
    }
    Verifier(
        table,
        [&](TypeDemande ADemande, int32_t AConnexion) {
            switch (ADemande) {
            case TypeDemande::Arret: ES()->ServeurSecondaireArrete(X1, AConnexion); break;
            // No host name is passed, so the controller's launches, which have no client addresses
            // behind them, are not checked against a machine.
            case TypeDemande::Lancement: ES()->ServeurSecondaireLance(X1, AConnexion, QString()); break;
            case TypeDemande::MiseEnService: ES()->ServeurSecondaireEnService(X1, AConnexion); break;
            }
        },
        [&] { return Secondaire().Etat; }, "secondary server");
}

// ---- binding to the machine ----------------------------------------------------------------

TEST_F(EtatsServeurs, ALaunchBindsTheServerToItsMachine)
{
    Connexion(Propre);
    // First launch: the stored list was empty and becomes the client's.
    ED()->ServeurDonneesLance(D1, Propre, u"M1"_s);
    // The client's addresses are stored in the order the client gives them.
    EXPECT_EQ(Donnees().ParametresPublication.AdressesIPLocale,
              (std::vector<QString>{u"10.0.0.1"_s, u"192.168.1.5"_s}));
    EXPECT_EQ(Donnees().ParametresPublication.NomMachineLocal, u"M1"_s);
    EXPECT_EQ(Serveur->Associations, QStringList{u"D %1 %2"_s.arg(Propre).arg(Donnees().Ident)});

    // The cases run in sequence on one server, so each starts from the binding the previous one
    // left. The third stores its addresses with their stray blanks, and the fourth must still
    // match them: blanks and order do not count in the comparison, and the client's list is stored
    // as given.
    const struct
    {
        const char* Nom;
        QStringList Adresses;
        QString Hote;
        QString Message;
        std::vector<QString> Stockees;
        // The machine name expected afterwards: a refusal keeps the old one, and so does an
        // accepted launch without a host name.
        QString Machine;
    } cas[] = {
        {"a machine lacking one stored address",
         {u"10.0.0.1"_s},
         u"M2"_s,
         Poste,
         {u"10.0.0.1"_s, u"192.168.1.5"_s},
         u"M1"_s},
        {"another machine altogether", {u"10.9.9.9"_s}, u"M2"_s, Poste, {u"10.0.0.1"_s, u"192.168.1.5"_s}, u"M1"_s},
        {"the same addresses written otherwise, no host name",
         {u" 192.168.1.5"_s, u"10.0.0.1 "_s},
         QString(),
         QString(),
         {u" 192.168.1.5"_s, u"10.0.0.1 "_s},
         u"M1"_s},
        {"all stored addresses and more",
         {u"10.0.0.1"_s, u"192.168.1.5"_s, u"172.16.0.1"_s},
         u"M3"_s,
         QString(),
         {u"10.0.0.1"_s, u"192.168.1.5"_s, u"172.16.0.1"_s},
         u"M3"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Controleur();
        // Without this stop, a case following an accepted launch would be refused as already
        // launched before showing anything about addresses.
        ED()->ServeurDonneesArrete(D1, IdentConnexionControleur);
        // The same connection 11 seems to move to another machine, so the address list is what
        // decides the case.
        Serveur->Clients[Propre].Adresses = c.Adresses;
        Connexion(Propre);
        Ecoute.Journal.clear();
        EXPECT_EQ(MessageLeve([&] { ED()->ServeurDonneesLance(D1, Propre, c.Hote); }), c.Message);
        EXPECT_EQ(Donnees().ParametresPublication.AdressesIPLocale, c.Stockees);
        EXPECT_EQ(Donnees().ParametresPublication.NomMachineLocal, c.Machine);
        EXPECT_EQ(Donnees().Etat, c.Message.isEmpty() ? TypeEtatServeur::ES_Lance : TypeEtatServeur::ES_Arrete);
        // The stop was logged before the journal was cleared, so the single entry is the launch's.
        EXPECT_EQ(Ecoute.Journal.size(), c.Message.isEmpty() ? 1 : 0);
    }
}

TEST_F(EtatsServeurs, TheControllersLaunchOfASecondaryServerWithoutHostNameLeavesTheBinding)
{
    {
        // Binds the secondary server to a machine that no client of the fixture is on, without
        // going through a launch.
        TPorteeTravailSysteme systeme;
        Liste->GetService<IServiceServeurSecondaire>()->ModifierAdressesIpLocalesDonnees(X1, {u"10.7.7.7"_s});
        Liste->GetService<IServiceServeurSecondaire>()->ModifierNomMachineLocaleDonnees(X1, u"LOIN"_s);
    }
    Controleur();
    ES()->ServeurSecondaireLance(X1, IdentConnexionControleur, QString());
    EXPECT_EQ(Secondaire().Etat, TypeEtatServeur::ES_Lance);
    EXPECT_EQ(Secondaire().ParametresPublication.AdressesIPLocale, std::vector<QString>{u"10.7.7.7"_s});
    EXPECT_EQ(Secondaire().ParametresPublication.NomMachineLocal, u"LOIN"_s);
    // No connection has the controller's number: none is recorded.
    EXPECT_TRUE(Serveur->Associations.isEmpty());
    // With a host name the binding applies, and the controller's own address list is empty.
    ES()->ServeurSecondaireArrete(X1, IdentConnexionControleur);
    EXPECT_EQ(MessageLeve([&] { ES()->ServeurSecondaireLance(X1, IdentConnexionControleur, u"ICI"_s); }), Poste);
    // Its own connection on the bound machine launches it and is recorded.
    Serveur->Clients[Propre].Adresses = {u"10.7.7.7"_s};
    Connexion(Propre);
    ES()->ServeurSecondaireLance(X1, Propre, u"LOIN"_s);
    // A single entry also shows that the earlier controller launch, the stop and the refused
    // launch recorded nothing.
    EXPECT_EQ(Serveur->Associations, QStringList{u"EnService %1 %2"_s.arg(Propre).arg(Secondaire().Ident)});
}

TEST_F(EtatsServeurs, WithoutTheControllersServerNoConnectionIsKnown)
{
    // Takes away only the registration; the fixture's own reference keeps the fake alive so it can
    // be registered again.
    TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID);
    Connexion(Propre);
    // The message is the one given for an unknown number, although 11 is still in the fake's
    // Clients.
    EXPECT_EQ(MessageLeve([&] { ED()->ServeurDonneesLance(D1, Propre, u"M1"_s); }), Inconnu);
    // The controller's own report of a secondary server needs no connection.
    Controleur();
    ES()->ServeurSecondaireLance(X1, IdentConnexionControleur, QString());
    EXPECT_EQ(Secondaire().Etat, TypeEtatServeur::ES_Lance);
    // Restores what SetUp registered, for TearDown to remove.
    TSingletonDictionnaireExtensions::AjouterExtension(IServeur::IID, Ref<IServeur>(Serveur));
}

// ---- whose connection a report names -------------------------------------------------------

TEST_F(EtatsServeurs, ARelayNamesOnlyItsOwnChildren)
{
    // Two more children: 30 belongs to 12 and 31 to 21. Neither parent is of the relay kind, so
    // the cases can separate being a parent from being a relay.
    Serveur->Clients[30] = {{u"10.0.0.9"_s}, TypeGenreProcess::GP_ServeurHttp, Autre};
    Serveur->Clients[31] = {{u"10.0.0.8"_s}, TypeGenreProcess::GP_ServeurHttp, Enfant};
    // The right runs one way and needs both conditions: 20 may name 21, but 21 may not name 20,
    // and 21 may not name its own child 31 because it is no relay. Number 99 gives the mismatch
    // message rather than the unknown one, since no parent links it to the caller.
    const struct
    {
        const char* Nom;
        int32_t Appelant;
        int32_t Nomme;
        QString Message;
    } cas[] = {
        {"a relay, for its child", Relais, Enfant, QString()},
        {"a relay, for itself", Relais, Relais, QString()},
        {"a relay, for another's child", Relais, 30, Usurpee(30)},
        {"a relay, for a connection the server does not know", Relais, 99, Usurpee(99)},
        {"a child, for its relay", Enfant, Relais, Usurpee(Relais)},
        {"a program that is no relay, for its child", Enfant, 31, Usurpee(31)},
        {"a program that is no relay, for another", Autre, 30, Usurpee(30)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Controleur();
        // Brings the server back to stopped as the controller, since a launch accepted in the
        // previous case would make the next one fail for its state.
        ES()->ServeurSecondaireArrete(X1, IdentConnexionControleur);
        Connexion(c.Appelant);
        EXPECT_EQ(MessageLeve([&] { ES()->ServeurSecondaireLance(X1, c.Nomme, QString()); }), c.Message);
        EXPECT_EQ(Secondaire().Etat, c.Message.isEmpty() ? TypeEtatServeur::ES_Lance : TypeEtatServeur::ES_Arrete);
    }
}

TEST_F(EtatsServeurs, ReportsNeedTheWriteRightAndAnExistingServer)
{
    // The guest on a known connection.
    Gestion->DefinirContexte(Propre, 0, 0, TypeStatutConnection::AutoriseModif, 0, Ident(Inv), 0);
    // Connection 11 is known and names itself, so the user's missing right is the only reason left
    // for the refusal.
    EXPECT_EQ(MessageLeve([&] { ED()->ServeurDonneesLance(D1, Propre, u"M1"_s); }),
              ServiceBaseUtilisateurs_RS_DroitEcritureRefuse());
    EXPECT_EQ(MessageLeve([&] { ES()->ServeurSecondaireLance(X1, Propre, QString()); }),
              ServiceBaseUtilisateurs_RS_DroitEcritureRefuse());
    EXPECT_EQ(Donnees().Etat, TypeEtatServeur::ES_Arrete);
    // Without an acting-user manager nobody reports, not even the controller's number.
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);
    EXPECT_EQ(MessageLeve([&] { ED()->ServeurDonneesArrete(D1, IdentConnexionControleur); }),
              ServiceBaseUtilisateurs_RS_DroitEcritureRefuse());
    {
        // The call just refused goes through inside this scope, which shows that system work does
        // not need an acting-user manager.
        TPorteeTravailSysteme systeme;
        EXPECT_NO_THROW(ED()->ServeurDonneesArrete(D1, IdentConnexionControleur));
    }
    // Must come back before the next reports; otherwise they would be refused for lack of rights
    // and never reach the check on the server's number.
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                       Ref<IGestionUtilisateurConnecte>(Gestion));
    Connexion(Propre);
    // Zero and a number with no row are treated alike, with an exception of their own type rather
    // than a refusal message.
    for (const uint32_t numero : {0u, 999u}) {
        EXPECT_THROW(ED()->ServeurDonneesLance(numero, Propre, u"M1"_s), EExceptionArticleInexistant);
        EXPECT_THROW(ES()->ServeurSecondaireLance(numero, Propre, QString()), EExceptionArticleInexistant);
    }
    // Covers the whole test: none of the refused reports, nor the accepted stop, recorded a
    // connection.
    EXPECT_TRUE(Serveur->Associations.isEmpty());
}

// Single-server mode: the table names its protected data server by GUID; no data server is
// created, the protected one is neither deleted nor has its state changed, the others are
// served as ever. The mode is the table's setting: a rolled-back transaction leaves it.
TEST_F(EtatsServeurs, SingleServerModeProtectsItsOneDataServer)
{
    Connexion(Propre);
    TXiServeurDonnees* table = BaseXi->XiServeurDonnees();
    uint32_t autre = 0;
    {
        TPorteeTravailSysteme systeme;
        Liste->GetService<IServiceServeurDonnees>()->Creer(u"S2"_s, autre);
    }
    EXPECT_FALSE(table->EstMonoServeur());
    EXPECT_EQ(table->GetNumeroServeurProtege(), 0u);
    // The stored GUID is lowered on purpose, so the lookup has to find the row whatever the letter
    // case.
    table->DefinirServeurProtege(Donnees().GUID.toLower());
    EXPECT_TRUE(table->EstMonoServeur());
    EXPECT_EQ(table->GetNumeroServeurProtege(), D1) << "the GUID's letter case is not the point";
    EXPECT_FALSE(table->SuppressionAutorisee(D1));
    EXPECT_TRUE(table->SuppressionAutorisee(autre));

    const TypeServeurDonnees avant = Donnees();
    const auto donnees = Liste->GetService<IServiceServeurDonnees>();
    {
        // Run as system work, so the refusals below come from the mode and not from a missing
        // right.
        TPorteeTravailSysteme systeme;
        uint32_t cree = 0;
        EXPECT_EQ(MessageLeve([&] { donnees->Creer(u"S3"_s, cree); }),
                  ImplServiceUTI_ServeurDonnees_RS_CreationMonoServeur());
        // A refused creation leaves the caller's number untouched.
        EXPECT_EQ(cree, 0u);
        EXPECT_EQ(MessageLeve([&] { donnees->Supprimer(D1); }),
                  ImplServiceUTI_ServeurDonnees_RS_SuppressionServeurProtege());
    }
    EXPECT_EQ(MessageLeve([&] { ED()->ServeurDonneesLance(D1, Propre, u"M1"_s); }),
              ImplServiceUTI_EtatServeurDonnees_RS_ServeurProtege());
    // The service would refuse this change, so the table is written directly; the put-in-service
    // report then starts from launched, where only the mode can refuse it.
    DonnerEtats(TypeEtatServeur::ES_Lance);
    // Snapshot of the full row, compared below to show that the two refused reports that follow
    // changed no field, not just the state.
    const TypeServeurDonnees lance = Donnees();
    EXPECT_EQ(MessageLeve([&] { ED()->ServeurDonneesEnService(D1, Propre); }),
              ImplServiceUTI_EtatServeurDonnees_RS_ServeurProtege());
    Controleur();
    EXPECT_EQ(MessageLeve([&] { ED()->ServeurDonneesArrete(D1, IdentConnexionControleur); }),
              ImplServiceUTI_EtatServeurDonnees_RS_ServeurProtege());
    EXPECT_EQ(Donnees(), lance);
    // The protected server and the second one: S3 was not added, and D1 was not removed.
    EXPECT_EQ(table->NombreArticles(), 2);
    EXPECT_EQ(avant.GUID, lance.GUID);

    // The other server is served as ever.
    Connexion(Propre);
    EXPECT_NO_THROW(ED()->ServeurDonneesLance(autre, Propre, u"M1"_s));
    {
        TPorteeTravailSysteme systeme;
        // The other server is deleted while still launched; the mode restricts only the protected
        // one.
        EXPECT_NO_THROW(donnees->Supprimer(autre));
    }
    EXPECT_FALSE(table->Existe(autre));

    // A transaction that ends in a rollback puts the table's state back, the mode with it.
    table->InitTransaction();
    TypeServeurDonnees renomme = Donnees();
    renomme.NomPublie = u"Publie"_s;
    // An assertion rather than an expectation: if the change did not take, the empty name after
    // the rollback would prove nothing.
    ASSERT_TRUE(table->Modifier(D1, &renomme));
    table->Rollback();
    EXPECT_TRUE(Donnees().NomPublie.isEmpty());
    // The mode was set before the transaction began, so the rollback must bring back the same
    // protected number.
    EXPECT_EQ(table->GetNumeroServeurProtege(), D1);

    // Out of the mode, the server is an ordinary one again.
    table->DefinirServeurProtege(QString());
    EXPECT_FALSE(table->EstMonoServeur());
    EXPECT_TRUE(table->SuppressionAutorisee(D1));
    Controleur();
    // The same call was refused under the mode. The server is still launched from the forced
    // state, so this is a real change to stopped.
    EXPECT_NO_THROW(ED()->ServeurDonneesArrete(D1, IdentConnexionControleur));
    EXPECT_EQ(Donnees().Etat, TypeEtatServeur::ES_Arrete);
}

} // namespace orv
