/*
 * Drives the administration handler with real HTTP requests and lets a test check the answer on
 * one side and the stored state on the other. SetUp creates the user base, registers it and the
 * test doubles in TSingletonDictionnaireExtensions, fills the base with super user rights, then
 * drops those rights and starts the server. A test posts with Appeler, reads the curl output, and
 * looks directly into Base, Journal or Publication to see what the request changed. TearDown stops
 * the server before it removes the registrations, because requests are answered through them.
 */
#pragma once
// The administration tests' controller: a user base made by the controller's instantiator in a
// temporary folder (two data servers, an HTTP, a web-service and a relay secondary server, a
// standard user and an administrator), the controller's connected-user context over it, a
// journal that keeps its entries, a publication manager that keeps its settings, and the HTTP
// server with the administration handler on the loopback.

#include "soapadmin/AuthentificationSoapAdmin.h"
#include "soapadmin/RegistreSoapAdmin.h"
#include "soapadmin/ServicesSoapAdmin.h"

#include "controller/ActivationDesactivationServeur.h"
#include "controller/GestionUtilisateurConnecte.h"
#include "controller/I_GestionPublicationControleur.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/I_AdminJournalEvenement.h"
#include "platform/http/tests/ClientsHttpEssai.h"
#include "soap/tests/ServeurSoapEssai.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/tests/ServicesEssaiUTI.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace orv::essai {

using namespace Qt::StringLiterals;

// The defaulted comparison lets a test compare the whole list of entries at once, so a surplus
// entry or a different order fails as surely as a wrong text.
struct TypeEntreeJournal
{
    QString Categorie;
    int32_t Statut = 0;
    QString Texte;
    bool operator==(const TypeEntreeJournal&) const = default;
};

// Entries are kept in the order of writing. Marquer returns its text unchanged, so expected
// messages can be written literally in the tests, and LireJournal answers an empty text whatever
// was written.
class TJournalEssai : public TObjetInterfacable, public IAdminJournalEvenement
{
    ORV_CLASSE(TJournalEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAdminJournalEvenement)
public:
    void EcrireEvenement(const QString& C, int32_t S, const QString& T) override { Entrees.push_back({C, S, T}); }
    QString LireJournal(const QStringList&, int32_t) override { return {}; }
    QString Marquer(const QString& T) override { return T; }
    std::vector<TypeEntreeJournal> Entrees;
};

// Holds the settings in plain public fields, so a test can prepare them directly without touching
// the write counter, then see through that counter whether a request really wrote something.
class TPublicationEssai : public TObjetInterfacable, public IGestionPublicationControleur
{
    ORV_CLASSE(TPublicationEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionPublicationControleur)
public:
    bool Desactiver(TContexteDesactivation* AContexte) override
    {
        // Tested before anything else, so a simulated failure leaves Actif as it was.
        if (!Echec.isEmpty())
            throw Exception(Echec);
        // A context that asks for the client check is refused here as if clients were connected;
        // Actif becomes false only for a context whose VerifierClients() is false.
        if (AContexte->VerifierClients())
            throw EErreurArretMiseEnServiceClientsConnectes(u"Contrôleur"_s, TypeNbConnectesParGenre{1});
        Actif = false;
        return true;
    }
    bool Activer(TContexteActivation*) override
    {
        if (!Echec.isEmpty())
            throw Exception(Echec);
        Actif = true;
        return true;
    }
    // Puts both ports back to 49300 but leaves Udp alone and does not count as a write: after a
    // reset, Ecritures still holds only the calls of the three setters.
    void RestaurerPorts() override { PortTcp = PortUdp = u"49300"_s; }
    bool GetUdpActive() override { return Udp; }
    // The comma runs the assignment, then the count. The counter moves even when the value is the
    // same, so a count of 0 proves that the caller skipped the setter.
    void SetUdpActive(bool A) override { Udp = A, ++Ecritures; }
    QString LirePortUdp() override { return PortUdp; }
    void EcrirePortUdp(const QString& A) override { PortUdp = A, ++Ecritures; }
    QString LirePortTcp() override { return PortTcp; }
    void EcrirePortTcp(const QString& A) override { PortTcp = A, ++Ecritures; }

    bool Actif = false;
    bool Udp = true;
    QString PortUdp = u"49300"_s;
    QString PortTcp = u"49300"_s;
    int Ecritures = 0;
    // Not empty: activation and deactivation fail with this message.
    QString Echec;
};

class TAccesTableEssai : public TObjetInterfacable, public IAccesTableUtilisateurs
{
    ORV_CLASSE(TAccesTableEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAccesTableUtilisateurs)
public:
    // The full qualification is needed: inside the class, the bare name would find this member and
    // call itself without end.
    TXiUtilisateur* GetXiUtilisateur() override { return ::orv::GetXiUtilisateur(); }
};

class ControleurSoapAdmin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationGuiEssai();
        FinaliserNotificationsBaseUtilisateurs();
        // A fatal failure in SetUp, or in a helper it calls, makes GoogleTest skip the test body.
        // In a helper the assertion returns from that helper only, so the rest of SetUp still
        // runs, and TearDown runs too.
        ASSERT_TRUE(Dossier.isValid());
        Gestion = CreerRef<TGestionBaseUtilisateurs>(Instanciateur.get(), nullptr, nullptr,
                                                     Dossier.filePath(u"controleur.profils"_s));
        Gestion->CreerBases();
        ASSERT_TRUE(Gestion->Charger(true));
        // A plain pointer obtained from Gestion, used by the helpers below for direct reads and
        // writes of the tables.
        Base = Gestion->GetBaseXiUTI();
        // The first cast chooses the INetBaseTrans side of the object, the second its IInterface;
        // Supports then asks that interface for IBaseTrans.
        DefinirTransactionsNotificationsBaseUtilisateurs(
            Supports<IBaseTrans>(static_cast<IInterface*>(static_cast<INetBaseTrans*>(Gestion->GetNetBase()))));
        // The same Gestion is registered under two interface identifiers. Each identifier
        // registered in SetUp must also stand in the list of TearDown, or the entry would outlast
        // the test.
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionBaseUtilisateurs::IID,
                                                           Ref<IGestionBaseUtilisateurs>(Gestion));
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionNetBaseUtilisateurs::IID,
                                                           Ref<IGestionNetBaseUtilisateurs>(Gestion));
        Connecte = CreerRef<TGestionUtilisateurConnecte>(Ref<IAccesTableUtilisateurs>(CreerRef<TAccesTableEssai>()));
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                           Ref<IGestionUtilisateurConnecte>(Connecte));
        TSingletonDictionnaireExtensions::AjouterExtension(IAdminJournalEvenement::IID,
                                                           Ref<IAdminJournalEvenement>(Journal));
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionPublicationControleur::IID,
                                                           Ref<IGestionPublicationControleur>(Publication));
        // The order matters from here: super user rights for the filling, then the reset so that
        // requests do not inherit them, then the journal emptied so that a test compares only its
        // own entries, and the server last, once the base is complete.
        Connecte->DefinirSuperUtilisateur();
        RemplirBase();
        Connecte->Reinitialiser();
        Journal->Entrees.clear();
        DemarrerServeur();
    }

    void TearDown() override
    {
        // Destroying the server also destroys the handler it owns, so Traitement must not be used
        // after this. It goes first because the handler works with the extensions removed just
        // below.
        Serveur.reset();
        for (const TGUID& iid :
             {IGestionBaseUtilisateurs::IID, IGestionNetBaseUtilisateurs::IID, IGestionUtilisateurConnecte::IID,
              IAdminJournalEvenement::IID, IGestionPublicationControleur::IID})
            TSingletonDictionnaireExtensions::SupprimerExtension(iid);
        FinaliserNotificationsBaseUtilisateurs();
    }

    static TypeMotDePasseChiffre MotDePasse(const QString& A)
    {
        TypeMotDePasseChiffre m;
        m.SetEnClair(A);
        return m;
    }

    // Runs under the super user context set by SetUp. The numbers written into S1, S2, Http, Web
    // and Relais are what the tests use to find the records again.
    void RemplirBase()
    {
        ASSERT_TRUE(CreerServeurDonnees(u"Lycee"_s, S1));
        ASSERT_TRUE(CreerServeurDonnees(u"College"_s, S2));
        ASSERT_TRUE(ModifierNomPublieServeurDonnees(S1, u"Lycée Nord"_s));
        ASSERT_TRUE(ModifierNomPublieServeurDonnees(S2, u"Collège"_s));
        ASSERT_TRUE(ModifierNomBaseAssocieeServeurDonnees(S1, u"/srv/edt/nord.base"_s));
        ASSERT_TRUE(ModifierPortTcpEcouteServeurDonnees(S1, u"8001"_s));
        // The count passed to TOpenArray is written by hand and has to follow the size of this
        // array.
        const QString adresses[] = {u"10.0.0.1"_s, u"10.0.0.2"_s};
        ASSERT_TRUE(ModifierAdressesIpLocalesServeurDonnees(S1, TOpenArray<QString>(adresses, 2)));
        const auto secondaire = GetServiceServeurSecondaireDeBase(Base);
        secondaire->Creer(S1, TypeGenreServeurSecondaire::GSS_ServeurHttp, u"Web"_s, u"ov"_s, Http);
        secondaire->Creer(S1, TypeGenreServeurSecondaire::GSS_ServeurServiceWeb, u"Service"_s, u"ws"_s, Web);
        secondaire->Creer(S1, TypeGenreServeurSecondaire::GSS_Relais, u"Relais"_s, u"rl"_s, Relais);
        // The product is zero as soon as one of the three numbers is zero, so one assertion covers
        // the three creations.
        ASSERT_NE(Http * Web * Relais, 0u);
        ASSERT_TRUE(ModifierPortTcpEcouteDonneesServeurSecondaire(Http, u"8080"_s));
        ASSERT_TRUE(ModifierNomMachineLocaleDonneesServeurSecondaire(Http, u"poste-web"_s));
        // States and the date of last use are the servers' own reports: written as they would be.
        ModifierArticle<TypeServeurDonnees>(Base->XiServeurDonnees(), S1, [](TypeServeurDonnees& A) {
            A.ParametresPublication.DateDerniereUtilisation = EncodeDateTime(2026, 3, 1, 8, 30, 15, 0);
        });
        // S2 is put in service and Web is marked as started, while S1 and Http keep the state
        // given at their creation: the tests thus have servers in different states to write to.
        ModifierArticle<TypeServeurDonnees>(Base->XiServeurDonnees(), S2,
                                            [](TypeServeurDonnees& A) { A.Etat = TypeEtatServeur::ES_EnService; });
        ModifierArticle<TypeServeurSecondaire>(Base->XiServeurSecondaire(), Web,
                                               [](TypeServeurSecondaire& A) { A.Etat = TypeEtatServeur::ES_Lance; });

        // The super user already exists in the base, so only the number is looked up and a
        // password given; the tests then log in as "SPR:Racine-2026".
        Spr = Base->XiUtilisateur()->NumeroSuperUtilisateur();
        ASSERT_TRUE(ModifierMotDePasseUtilisateur(Spr, MotDePasse(u"Racine-2026"_s), true));
        Standard = Utilisateur(u"alice"_s, u"Mot2Passe"_s);
        Administrateur = Utilisateur(u"admin"_s, u"Gerer2Tout"_s);
        // Membership of the administrators' group is given on S1 only. This user passes the
        // administration right check but is not the super user, a difference the password test
        // relies on.
        ASSERT_TRUE(
            AffecterUtilisateurGroupe(Administrateur, Base->XiGroupeUtilisateurs()->NumeroGroupeAdministrateurs(), S1));
    }

    // Uses EXPECT and not ASSERT because the fatal form returns without a value and cannot compile
    // in a function that returns a number. A failed creation is therefore reported and the method
    // goes on.
    uint32_t Utilisateur(const QString& ALogin, const QString& AMotDePasse)
    {
        uint32_t numero = 0;
        GetServiceUtilisateurDeBase(Base)->Creer(QString(), ALogin, QString(), essai_uti::Login(ALogin),
                                                 TypeGenreUtilisateur::GU_Standard, numero);
        EXPECT_NE(numero, 0u);
        EXPECT_TRUE(ModifierMotDePasseUtilisateur(numero, MotDePasse(AMotDePasse), true));
        return numero;
    }

    // Reads the whole record, lets the caller change it and writes it back, going straight to the
    // table instead of through the service functions. T has to be named at the call, since it
    // cannot be deduced from a lambda; X comes from the first argument.
    template <class T, class X>
    static void ModifierArticle(X* AXi, uint32_t ANumero, const std::function<void(T&)>& AChanger)
    {
        T article;
        AXi->GetArticle(ANumero, article);
        AChanger(article);
        ASSERT_TRUE(AXi->Modifier(ANumero, article));
    }
    // Returns a copy, so a record read before a request can be compared with the one read after
    // it.
    template <class T, class X>
    static T Lire(X* AXi, uint32_t ANumero)
    {
        T article;
        AXi->GetArticle(ANumero, article);
        return article;
    }
    QString Guid(uint32_t AServeur) { return Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), AServeur).GUID; }
    QString GuidSecondaire(uint32_t A) { return Lire<TypeServeurSecondaire>(Base->XiServeurSecondaire(), A).GUID; }

    void DemarrerServeur()
    {
        auto traitement = std::make_unique<TTraitementRequeteSoapAdminControleur>(&Invocateur);
        // The plain pointer is taken before the handler moves into the server, so that tests can
        // still change its settings while the server runs.
        Traitement = traitement.get();
        Traitement->SetSignalementEchec([this](const QString& A) { Echecs.push_back(A); });
        TypeParametresEcouteurHttp parametres;
        ReglerEcouteur(parametres);
        Serveur = ServeurAdministrationEssai(*Registre, Aiguilleur, Compresseurs, std::move(traitement),
                                             std::move(parametres), &JournauxHttp);
        // The port is known only once the server is active, and Url needs it; 0 means that it did
        // not start.
        Port = ActiverServeurEssai(*Serveur, DelaiServiceSoap);
        ASSERT_NE(Port, 0);
    }

    // What a test changes of the listener's settings before the server starts.
    virtual void ReglerEcouteur(TypeParametresEcouteurHttp&) {}

    static TypeSortieCurl PendantService(std::function<TypeSortieCurl()> AExecuter)
    {
        // Qualified because this member hides the namespace's function of the same name; the
        // wrapper only adds the SOAP delay.
        return essai::PendantService(std::move(AExecuter), DelaiServiceSoap);
    }

    std::string Url(const std::string& AChemin) const { return UrlLocale(Port, AChemin); }

    // Posts one call to a port; AIdentifiants "login:password", empty for none.
    TypeSortieCurl Appeler(const QString& APort, const QString& AOperation, const QString& AParametres,
                           const std::string& AIdentifiants = {})
    {
        // The port name enters the namespace, the SOAPAction and the path. For "Debogage" and
        // "ArreterServeur" these are urn:OVSvcAdminControleur-PortDebogage, the same followed by
        // #ArreterServeur, and /ov/administration/controleur/PortDebogage. AParametres is inserted
        // as it stands, so the caller supplies well-formed XML.
        const QString espace = u"urn:OVSvcAdminControleur-Port"_s + APort;
        const QByteArray enveloppe =
            (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope"
             " xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
             " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
             " xmlns:p=\""_s +
             espace + u"\"><soap:Body><p:"_s + AOperation + u">"_s + AParametres + u"</p:"_s + AOperation +
             u"></soap:Body></soap:Envelope>"_s)
                .toUtf8();
        // Every call rewrites the same file, so two calls must not overlap.
        const std::string fichier = Dossier.filePath(u"enveloppe.xml"_s).toStdString();
        {
            // The inner block closes the stream, which flushes it, before curl opens the file.
            std::ofstream f(fichier, std::ios::binary);
            f.write(enveloppe.constData(), enveloppe.size());
        }
        // With -i the status line and headers come ahead of the body in the output, where the
        // tests look for them. The empty Expect header keeps curl from asking for a 100 Continue,
        // whose status line would otherwise come first; --data-binary sends the bytes unchanged.
        std::vector<std::string> arguments{"-s",
                                           "-i",
                                           "-H",
                                           "Expect:",
                                           "-H",
                                           "Content-Type: text/xml",
                                           "-H",
                                           ("SOAPAction: \"" + espace + u'#' + AOperation + u'"').toStdString(),
                                           "--data-binary",
                                           "@" + fichier};
        if (!AIdentifiants.empty())
            arguments.insert(arguments.end(), {"-u", AIdentifiants});
        arguments.push_back(Url("/ov/administration/controleur/Port" + APort.toStdString()));
        return PendantService([arguments] { return ExecuterCurl(arguments); });
    }

    // Members are destroyed in reverse order of declaration, so the folder is removed after the
    // objects declared below it, which include the user base stored in it.
    QTemporaryDir Dossier;
    Ref<TInstanciateurBaseUTIOVControleur> Instanciateur = CreerRef<TInstanciateurBaseUTIOVControleur>();
    Ref<TGestionBaseUtilisateurs> Gestion;
    Ref<TGestionUtilisateurConnecte> Connecte;
    Ref<TJournalEssai> Journal = CreerRef<TJournalEssai>();
    Ref<TPublicationEssai> Publication = CreerRef<TPublicationEssai>();
    TBaseXiUTI* Base = nullptr;
    uint32_t S1 = 0, S2 = 0, Http = 0, Web = 0, Relais = 0;
    uint32_t Spr = 0, Standard = 0, Administrateur = 0;

    // Must stay above Invocateur, which is built from *Registre.
    std::unique_ptr<TRegistreSoap> Registre = CreerRegistreSoapAdmin();
    TInvocateurSoap Invocateur{*Registre};
    TAiguilleurHttp Aiguilleur;
    TGestionnaireCompresseursHttp Compresseurs;
    // Empty unless a test adds a journal to it.
    TGestionnaireJournauxHttp JournauxHttp;
    // Not owned: valid from DemarrerServeur until Serveur is destroyed.
    TTraitementRequeteSoapAdminControleur* Traitement = nullptr;
    std::unique_ptr<TServeurConnexionHttp> Serveur;
    std::vector<QString> Echecs;
    // Appeler reads the port at each call, so a test can aim it at another server by changing this
    // field and restoring it afterwards.
    uint16_t Port = 0;
};

} // namespace orv::essai
