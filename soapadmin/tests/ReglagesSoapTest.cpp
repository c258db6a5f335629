// Every setter of the administration one by one with each of its refusals, the controller's
// publication while it is active, the monitoring report, the program's stop, and the entry
// point through which the controller program serves the administration.

#include "controller/tests/ServeurFactice.h"
#include "network/BlackListageClientServeur.h"
#include "network/ParametreSecuriteClientServeur.h"
#include "serialisation/PersistanceParametresApplicatif.h"
#include "soap/tests/EchoZeep.h"
#include "soapadmin/AdministrationSoapControleur.h"
#include "soapadmin/DossierImportSoapAdmin.h"
#include "soapadmin/tests/EssaiSoapAdmin.h"
#include "soapadmin/tests/ZeepReglages.h"

#include <QFile>

namespace orv::essai {
namespace {

using ReglagesSoap = ControleurSoapAdmin;

// The protocol server as the administration sees it; its black list may fail to be cleared.
class TServeurEssaiSoap : public TServeurFactice
{
public:
    // Throws before counting, so Effacements holds the successful clearings only.
    void EffacerBlackList() override
    {
        if (!EchecEffacement.isEmpty())
            throw Exception(EchecEffacement);
        ++Effacements;
    }
    QString EchecEffacement;
    int Effacements = 0;
};

// Registers a server for the test's length.
struct TServeurEnregistre
{
    // Serveur is declared below but already built when this body runs, since members are
    // initialised before the constructor's body. The destructor removes the entry even when a
    // failed ASSERT leaves the test early.
    TServeurEnregistre() { TSingletonDictionnaireExtensions::AjouterExtension(IServeur::IID, Ref<IServeur>(Serveur)); }
    ~TServeurEnregistre() { TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID); }
    Ref<TServeurEssaiSoap> Serveur = CreerRef<TServeurEssaiSoap>();
};

bool Contient(const TypeSortieCurl& ASortie, const char* ATexte)
{
    // Searches headers and body alike, as curl prints both into one text.
    return ASortie.Sortie.find(ATexte) != std::string::npos;
}

// Answered, and without a fault: a refused request (401, 403) is no success either.
bool Reussi(const TypeSortieCurl& ASortie)
{
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix: the status line must open the output.
    return ASortie.Sortie.rfind("HTTP/1.1 200", 0) == 0 && !Contient(ASortie, "faultcode");
}

// The calls and the answers they expect are in a Python script run with zeep against the published
// WSDL; the C++ side prepares the servers' states and afterwards checks what reached the base.
TEST_F(ReglagesSoap, EverySetterOfTheServersWritesItsFieldOrAnswersItsRefusal)
{
    uint32_t s3 = 0, http2 = 0;
    // SetUp ended by dropping the super user context, so it is taken again for these direct writes
    // and dropped once more before the script runs.
    Connecte->DefinirSuperUtilisateur();
    ASSERT_TRUE(CreerServeurDonnees(u"Annexe"_s, s3));
    ModifierArticle<TypeServeurDonnees>(Base->XiServeurDonnees(), s3,
                                        [](TypeServeurDonnees& A) { A.Etat = TypeEtatServeur::ES_Lance; });
    ModifierArticle<TypeServeurSecondaire>(Base->XiServeurSecondaire(), Relais,
                                           [](TypeServeurSecondaire& A) { A.Etat = TypeEtatServeur::ES_EnService; });
    // A second HTTP server of S1 whose GUID is not handed to the script: its record must come out
    // unchanged even though its neighbour Http is written to.
    GetServiceServeurSecondaireDeBase(Base)->Creer(S1, TypeGenreServeurSecondaire::GSS_ServeurHttp, u"Web 2"_s,
                                                   u"ov2"_s, http2);
    ASSERT_NE(http2, 0u);
    Connecte->Reinitialiser();
    // These copies are taken after the preparation and before the script, so a later difference
    // can only come from the requests.
    const auto s2 = Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S2);
    const auto relais = Lire<TypeServeurSecondaire>(Base->XiServeurSecondaire(), Relais);
    const auto autreHttp = Lire<TypeServeurSecondaire>(Base->XiServeurSecondaire(), http2);
    Journal->Entrees.clear();

    const std::string wsdl = Url("/ov/administration/controleur/AdminControleurOV.wsdl");
    std::vector<std::string> guids;
    // The script receives the GUIDs by position: S1, S2, s3, Http, Web, Relais. A change of order
    // here needs the same change in the script.
    for (const QString& g :
         {Guid(S1), Guid(S2), Guid(s3), GuidSecondaire(Http), GuidSecondaire(Web), GuidSecondaire(Relais)})
        guids.push_back(g.toStdString());
    const auto r = PendantService(
        [&] { return ExecuterScriptZeep(Dossier.path(), "reglages_zeep.py", ScriptReglagesZeep, wsdl, guids); });
    EXPECT_EQ(r.Code, 0) << r.Sortie;
    // Checked as well as the exit code, so that a script ending early with code 0 does not pass
    // for a complete run.
    EXPECT_NE(r.Sortie.find("zeep: every setter answered as expected"), std::string::npos) << r.Sortie;

    // What was refused is untouched, down to the last field.
    EXPECT_EQ(Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S2), s2);
    EXPECT_EQ(Lire<TypeServeurSecondaire>(Base->XiServeurSecondaire(), Relais), relais);
    EXPECT_EQ(Lire<TypeServeurSecondaire>(Base->XiServeurSecondaire(), http2), autreHttp);
    // The last write of each field is the one stored.
    const auto s1 = Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1);
    EXPECT_EQ(s1.NomSysteme, u"Annexe-1"_s);
    EXPECT_EQ(s1.ParametresPublication.PortTcpPublic, u"441"_s);
    EXPECT_EQ(Lire<TypeServeurSecondaire>(Base->XiServeurSecondaire(), Web).ParametresPublication.Racine, u"racine3"_s);
    // These setters journal nothing, success or refusal: only the controller's own publication,
    // the black list and the super user's password have history entries.
    EXPECT_TRUE(Journal->Entrees.empty());
    // The context was reset before the script, so super user rights found here would have been
    // left behind by a request.
    EXPECT_FALSE(Connecte->EstSuperUtilisateur());
    EXPECT_TRUE(Echecs.empty()) << "a missing right is no failed authentication";
}

TEST_F(ReglagesSoap, TheSecurityAndHostingSettersNeedTheRightAndStoreTheirValue)
{
    // Built with an empty persistence reference; the values are then read back from this object
    // itself.
    TObjetPossede<TParametreSecuriteClientServeur> securite(
        Creer<TParametreSecuriteClientServeur>(Ref<IPersistanceParametresApplicatif>(), false));
    const int32_t niveau = securite->GetNiveauSecurite();
    // Picks a level that differs from the current one: 3 gives 2, and any other level gives 3.
    // Without a difference, the Initialiser case could not show that anything was stored.
    const int32_t autreNiveau = niveau == 3 ? 2 : 3;
    QString texte = securite->GetTousParametres();
    texte.replace(u"NiveauSecurite:"_s + QString::number(niveau), u"NiveauSecurite:"_s + QString::number(autreNiveau));
    // QString::replace leaves the text as it is when the pattern is not found, so this proves that
    // the level really was replaced before the text is sent.
    ASSERT_NE(texte, securite->GetTousParametres());
    TSingletonDictionnaireExtensions::AjouterExtension(
        IAdminParametresSecuriteClientServeur::IID,
        Ref<IAdminParametresSecuriteClientServeur>(
            static_cast<IAdminParametresSecuriteClientServeur*>(securite.get())));
    const QString fichierParametres = Dossier.filePath(u"controleur.xcfg"_s);
    auto parametres = CreerRef<TPersistanceParametresApplicatif>(fichierParametres, Ref<IRecuperateurConfiguration>());
    TSingletonDictionnaireExtensions::AjouterExtension(IPersistanceParametresApplicatif::IID,
                                                       Ref<IPersistanceParametresApplicatif>(parametres));
    // Reads the file on disk rather than the object, so the hosting number counts as stored only
    // once it has been written out. A file that cannot be opened, or has no such element, gives an
    // empty text.
    const auto numeroHeberge = [&fichierParametres] {
        QFile f(fichierParametres);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("<NUMEROHEBERGE>H-7</NUMEROHEBERGE>") ? u"H-7"_s
                                                                                                         : QString();
    };

    // One row per operation. Lire is called three times: before the calls, after the refused one
    // and after the accepted one.
    struct Cas
    {
        QString Port;
        QString Operation;
        QString Parametres;
        std::function<QString()> Lire; // the stored value, as text
        QString Attendu;               // once an administrator wrote it
    };
    const auto booleen = [](bool A) { return A ? u"1"_s : u"0"_s; };
    // The rows run in order against the same objects, so a value written by one stays for those
    // after it. Rows whose Lire gives an empty text check the answers only.
    const Cas cas[] = {
        {u"ParametresSecurite"_s, u"SetModePasDeBlacklistage"_s, u"<AValeur>true</AValeur>"_s,
         [&] { return booleen(securite->GetModePasDeBlacklistage()); }, u"1"_s},
        {u"ParametresSecurite"_s, u"SetModeBlacklistageMachine"_s, u"<AValeur>true</AValeur>"_s,
         [&] { return booleen(securite->GetModeBlacklistageMachine()); }, u"1"_s},
        {u"ParametresSecurite"_s, u"Initialiser"_s, u"<ADonnees>"_s + texte + u"</ADonnees>"_s,
         [&] { return QString::number(securite->GetNiveauSecurite()); }, QString::number(autreNiveau)},
        {u"InfosHebergement"_s, u"SetNumeroHeberge"_s, u"<ANumeroHeberge>H-7</ANumeroHeberge>"_s, numeroHeberge,
         u"H-7"_s},
        // The controller keeps no hosting store: accepted from an administrator, nothing kept.
        {u"InfosHebergement"_s, u"SetDateEcheanceHebergement"_s,
         u"<ADateEcheance>2030-06-30T18:00:00</ADateEcheance>"_s, [] { return QString(); }, QString()},
        {u"InfosHebergement"_s, u"SetDateEcheanceCertificat"_s, u"<ADateEcheance>2030-06-30T18:00:00</ADateEcheance>"_s,
         [] { return QString(); }, QString()},
        {u"InfosHebergement"_s, u"NotifierMessage"_s,
         u"<AMessage>Maintenance</AMessage><ADateFinValidite>2030-07-01T08:00:00</ADateFinValidite>"_s,
         [] { return QString(); }, QString()},
    };
    // The loopback without credentials normally counts as the super user. With this classification
    // it no longer does, and the login sent decides the rights.
    Traitement->SetClassementPair([](const QString&) { return false; });
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Operation.toStdString());
        const QString avant = c.Lire();
        // The refused call comes first with the very values the administrator sends next. In the
        // other order the value would already be in place, and a write by alice would go
        // unnoticed.
        const auto refuse = Appeler(c.Port, c.Operation, c.Parametres, "alice:Mot2Passe");
        EXPECT_TRUE(Contient(refuse, "REDroitAdministrationRequis")) << refuse.Sortie;
        EXPECT_EQ(c.Lire(), avant);
        const auto ecrit = Appeler(c.Port, c.Operation, c.Parametres, "admin:Gerer2Tout");
        EXPECT_TRUE(Reussi(ecrit)) << ecrit.Sortie;
        EXPECT_EQ(c.Lire(), c.Attendu);
    }
    // The port's own readers give the switches back.
    for (const char16_t* lecteur : {u"GetModePasDeBlacklistage", u"GetModeBlacklistageMachine"}) {
        // Read as alice, which also shows that these readers do not need the administration right.
        // The pattern catches the value before any closing tag, whatever the element's name.
        const auto lu = Appeler(u"ParametresSecurite"_s, QString::fromUtf16(lecteur), {}, "alice:Mot2Passe");
        EXPECT_TRUE(Reussi(lu) && Contient(lu, ">true</")) << lu.Sortie;
    }
    EXPECT_TRUE(Journal->Entrees.empty());
    // The registered object is a local of this test, so its entry has to go before the test ends.
    // Only EXPECT checks stand between the registration and this point, so a failed check does not
    // skip the removal.
    TSingletonDictionnaireExtensions::SupprimerExtension(IPersistanceParametresApplicatif::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IAdminParametresSecuriteClientServeur::IID);
}

TEST_F(ReglagesSoap, ThePublicationChangesOnlyWhileTheControllerIsStopped)
{
    TServeurEnregistre enregistre;
    // The protocol server's own flag stands for the running controller here; Publication->Actif is
    // a separate field, which this test leaves alone.
    enregistre.Serveur->Actif = true;
    // Differs from the default 49300 so that the later reset can be seen.
    Publication->PortTcp = u"49310"_s;
    // Each of the three values differs from what Publication holds, both now and after the reset,
    // so an accepted call has three settings to write.
    const QString nouvelle = u"<AParam><ActiverUdp>false</ActiverUdp><PortUdp>49400</PortUdp>"
                             "<PortTcp>49401</PortTcp></AParam>"_s;

    // Sent without credentials and before the classification changes, so it runs as the super
    // user: the refusal comes from the active server and not from a right.
    const auto actif = Appeler(u"PublicationControleur"_s, u"SetParametresPublication"_s, nouvelle);
    EXPECT_TRUE(Contient(actif, "Modification impossible : le contrôleur est actif")) << actif.Sortie;
    EXPECT_EQ(Publication->Ecritures, 0);

    Traitement->SetClassementPair([](const QString&) { return false; });
    const auto sansDroit =
        Appeler(u"PublicationControleur"_s, u"SetParametresPublication"_s, nouvelle, "alice:Mot2Passe");
    EXPECT_TRUE(Contient(sansDroit, "REDroitAdministrationRequis")) << sansDroit.Sortie;
    const auto initialiserSansDroit =
        Appeler(u"PublicationControleur"_s, u"InitialiserParametres"_s, {}, "alice:Mot2Passe");
    EXPECT_TRUE(Contient(initialiserSansDroit, "REDroitAdministrationRequis")) << initialiserSansDroit.Sortie;
    // Still the prepared port: the reset alice asked for did not reach RestaurerPorts.
    EXPECT_EQ(Publication->PortTcp, u"49310"_s);

    // The first ports come back whatever the server's state.
    const auto initialiser = Appeler(u"PublicationControleur"_s, u"InitialiserParametres"_s, {}, "admin:Gerer2Tout");
    EXPECT_TRUE(Reussi(initialiser)) << initialiser.Sortie;
    // The reset does not go through the counted setters, so Ecritures is still 0 when the next
    // step relies on it.
    EXPECT_EQ(Publication->PortTcp, u"49300"_s);

    enregistre.Serveur->Actif = false;
    // Exactly what Publication holds after the reset: UDP on and both ports at 49300.
    const QString memes = u"<AParam><ActiverUdp>true</ActiverUdp><PortUdp>49300</PortUdp>"
                          "<PortTcp>49300</PortTcp></AParam>"_s;
    const auto inchange = Appeler(u"PublicationControleur"_s, u"SetParametresPublication"_s, memes, "SPR:Racine-2026");
    EXPECT_TRUE(Reussi(inchange)) << inchange.Sortie;
    EXPECT_EQ(Publication->Ecritures, 0) << "nothing differs, nothing is written";
    const auto arrete = Appeler(u"PublicationControleur"_s, u"SetParametresPublication"_s, nouvelle, "SPR:Racine-2026");
    EXPECT_TRUE(Reussi(arrete)) << arrete.Sortie;
    // One write each for the UDP switch (true to false), the UDP port (49300 to 49400) and the TCP
    // port (49300 to 49401).
    EXPECT_EQ(Publication->Ecritures, 3);
    EXPECT_FALSE(Publication->Udp);
    EXPECT_EQ(Publication->PortUdp, u"49400"_s);
    EXPECT_EQ(Publication->PortTcp, u"49401"_s);
    EXPECT_TRUE(Journal->Entrees.empty());
}

TEST_F(ReglagesSoap, AFailedStartOrStopOfThePublicationIsJournalledAndTold)
{
    Traitement->SetClassementPair([](const QString&) { return false; });
    // Both operations are tried without the right first, while Publication would still accept
    // them; the empty journal then shows that a refusal for lack of right leaves no entry, unlike
    // the failures below.
    for (const char16_t* operation : {u"MettreEnService", u"ArreterMiseEnService"}) {
        const auto refuse = Appeler(u"PublicationControleur"_s, QString::fromUtf16(operation),
                                    u"<AContexte><ForcerArret>true</ForcerArret></AContexte>"_s, "alice:Mot2Passe");
        EXPECT_TRUE(Contient(refuse, "REDroitAdministrationRequis")) << refuse.Sortie;
    }
    EXPECT_TRUE(Journal->Entrees.empty());

    // From here Activer and Desactiver throw this text, which must come back in the answer to the
    // caller.
    Publication->Echec = u"port 49300 occupé"_s;
    const auto demarrage = Appeler(u"PublicationControleur"_s, u"MettreEnService"_s, {}, "SPR:Racine-2026");
    EXPECT_TRUE(Contient(demarrage, "port 49300 occupé")) << demarrage.Sortie;
    const auto arret = Appeler(u"PublicationControleur"_s, u"ArreterMiseEnService"_s,
                               u"<AContexte><ForcerArret>true</ForcerArret></AContexte>"_s, "SPR:Racine-2026");
    EXPECT_TRUE(Contient(arret, "port 49300 occupé")) << arret.Sortie;
    // The two failures are not journalled alike: the start leaves one HIST entry, the stop a HIST
    // entry followed by a TRACE entry with the exception's text. All carry status 2, where a
    // success such as the black list's clearing carries 0.
    const std::vector<TypeEntreeJournal> attendu{
        {u"HIST"_s, 2, u"Échec lors de la mise en service du contrôleur"_s},
        {u"HIST"_s, 2, u"Échec lors de l'arrêt de la mise en service"_s},
        {u"TRACE"_s, 2, u"port 49300 occupé"_s},
    };
    EXPECT_EQ(Journal->Entrees, attendu);
    EXPECT_FALSE(Publication->Actif);
}

TEST_F(ReglagesSoap, TheMonitoringReportListsThePeersOfTheBlackList)
{
    // Asked before any security settings are registered: the service has to answer with a message
    // of its own.
    const auto absent = Appeler(u"ParametresSecurite"_s, u"GetInfosSurveillance"_s, {});
    EXPECT_TRUE(Contient(absent, "Paramètres de sécurité indisponibles")) << absent.Sortie;

    // Declared before securite, which receives its address, and therefore destroyed after it.
    TClassBlackListageClientServeur liste;
    TObjetPossede<TParametreSecuriteClientServeur> securite(
        Creer<TParametreSecuriteClientServeur>(Ref<IPersistanceParametresApplicatif>(), false));
    securite->SetBlackListageEtLimitation(&liste, nullptr);
    // The event is declared before a result is recorded under the same name.
    liste.DeclarerEvenement(u"Authentification"_s, false, true, 100, 0);
    // The address belongs to no client of this test, whose calls come from the loopback, so
    // finding it in the report shows that it was read from the list.
    liste.EnregistrerResultatEvenement(u"Authentification"_s, u"10.9.8.7"_s, QString(), true, u"essai"_s);
    TSingletonDictionnaireExtensions::AjouterExtension(
        IAdminParametresSecuriteClientServeur::IID,
        Ref<IAdminParametresSecuriteClientServeur>(
            static_cast<IAdminParametresSecuriteClientServeur*>(securite.get())));

    const auto rapport = Appeler(u"ParametresSecurite"_s, u"GetInfosSurveillance"_s, {});
    EXPECT_TRUE(Contient(rapport, "IPPosteConnecte?")) << rapport.Sortie;
    EXPECT_TRUE(Contient(rapport, "10.9.8.7")) << rapport.Sortie;
    // Reading needs an authenticated user, not the administration right.
    Traitement->SetClassementPair([](const QString&) { return false; });
    // Without credentials the same call that succeeded above is now answered 401, which shows what
    // the changed classification takes away from the loopback.
    EXPECT_TRUE(Contient(Appeler(u"ParametresSecurite"_s, u"GetInfosSurveillance"_s, {}), "HTTP/1.1 401"));
    const auto lecteur = Appeler(u"ParametresSecurite"_s, u"GetInfosSurveillance"_s, {}, "alice:Mot2Passe");
    EXPECT_TRUE(Contient(lecteur, "10.9.8.7")) << lecteur.Sortie;

    // Undone in reverse: the entry goes first, so that no request can reach securite any more,
    // then the list is detached before both locals end.
    TSingletonDictionnaireExtensions::SupprimerExtension(IAdminParametresSecuriteClientServeur::IID);
    securite->SetBlackListageEtLimitation(nullptr, nullptr);
}

TEST_F(ReglagesSoap, AFailureToClearTheBlackListIsToldAndNotJournalled)
{
    TServeurEnregistre enregistre;
    enregistre.Serveur->EchecEffacement = u"liste verrouillée"_s;
    const auto echec = Appeler(u"ParametresSecurite"_s, u"EffacerBlackList"_s, {});
    // The two spaces before the parenthesis belong to the expected text, which ends with the
    // message of the exception raised by the server.
    EXPECT_TRUE(Contient(echec, "Echec lors du déblocage des IP suspendues  (liste verrouillée)")) << echec.Sortie;
    EXPECT_TRUE(Journal->Entrees.empty());

    enregistre.Serveur->EchecEffacement.clear();
    const auto efface = Appeler(u"ParametresSecurite"_s, u"EffacerBlackList"_s, {});
    EXPECT_TRUE(Reussi(efface)) << efface.Sortie;
    // One and not two: the failed attempt threw before the counter moved.
    EXPECT_EQ(enregistre.Serveur->Effacements, 1);
    const std::vector<TypeEntreeJournal> attendu{{u"HIST"_s, 0, u"Déblocage des IP suspendues"_s}};
    EXPECT_EQ(Journal->Entrees, attendu);
}

TEST_F(ReglagesSoap, ASuperUsersPasswordTheUserBaseRefusesIsJournalledAndTold)
{
    // An administrator of a data server passes the right check, but only the super user may
    // change another user's password in the user base.
    Traitement->SetClassementPair([](const QString&) { return false; });
    const auto refuse = Appeler(u"GestionUtilisateurs"_s, u"SetMotDePasseSPR"_s,
                                u"<AMotDePasse>Autre-Mot-9</AMotDePasse>"_s, "admin:Gerer2Tout");
    EXPECT_TRUE(Contient(refuse, "Echec lors de l'attribution du mot de passe SPR")) << refuse.Sortie;
    // A single HIST entry with status 2, without the TRACE entry that a failed stop of the
    // publication adds.
    const std::vector<TypeEntreeJournal> attendu{{u"HIST"_s, 2, u"Echec lors de l'attribution du mot de passe SPR"_s}};
    EXPECT_EQ(Journal->Entrees, attendu);
    // The former password still opens a session, so the refused change left the super user's
    // record as it was.
    const auto ancien = Appeler(u"InfosServeurs"_s, u"GetListeServeurDonnees"_s, {}, "SPR:Racine-2026");
    EXPECT_TRUE(Reussi(ancien)) << ancien.Sortie;
}

TEST_F(ReglagesSoap, ArreterServeurEndsTheApplicationForAnAdministratorOnly)
{
    // An empty function drops any stop action set earlier, which leaves the default: ending the
    // application itself.
    SetArretProgrammeSoap({});
    TApplication* application = Application();
    ASSERT_NE(application, nullptr);
    // Terminated() belongs to the application object shared by the process, so it is cleared
    // before the test and again at the end, or later tests would find it set.
    application->Reinitialiser();
    Traitement->SetClassementPair([](const QString&) { return false; });

    const auto refuse = Appeler(u"Debogage"_s, u"ArreterServeur"_s, {}, "alice:Mot2Passe");
    EXPECT_TRUE(Contient(refuse, "REDroitAdministrationRequis")) << refuse.Sortie;
    // The condition is never met, so events are pumped for the whole second: a stop that had been
    // queued despite the refusal would have time to show.
    PomperEvenements([] { return false; }, std::chrono::seconds(1));
    EXPECT_FALSE(application->Terminated());

    const auto arret = Appeler(u"Debogage"_s, u"ArreterServeur"_s, {}, "admin:Gerer2Tout");
    EXPECT_TRUE(Reussi(arret)) << arret.Sortie;
    // The answer may arrive before the application ends, so the wait pumps events until the flag
    // is set, for ten seconds at most.
    PomperEvenements([application] { return application->Terminated(); }, std::chrono::seconds(10));
    EXPECT_TRUE(application->Terminated());
    application->Reinitialiser();
}

TEST_F(ReglagesSoap, TheControllersEntryPointServesWithItsBlackListImportFolderAndStop)
{
    QTemporaryDir import;
    // Copied under another name into a folder distinct from the fixture's, so that "copie.profils"
    // can be found only through the import folder.
    ASSERT_TRUE(QFile::copy(Dossier.filePath(u"controleur.profils"_s), import.filePath(u"copie.profils"_s)));
    TClassBlackListageClientServeur liste;
    liste.DeclarerEvenement(u"Authentification"_s, false, true, 10, 0);
    // One refusal is counted, not enough to hold the address back.
    liste.SetLimiteBlackListage(TClassBlackListageClientServeur::Genre::EntiteIP, 1000);
    // Lives outside the block because it is read again after the administration has gone, to check
    // that its stop function is no longer called.
    int arrets = 0;
    {
        TAdministrationSoapControleur administration(&liste, import.path(), [&arrets] { ++arrets; });
        TAiguilleurHttp aiguilleur;
        TGestionnaireCompresseursHttp compresseurs;
        // The registry and the handler come from the entry point object and not from the fixture,
        // whose own server keeps running meanwhile.
        auto serveur = ServeurAdministrationEssai(administration.Registre(), aiguilleur, compresseurs,
                                                  administration.CreerTraitement());
        // Appeler goes to the port held in this field, so changing it sends the following calls to
        // the second server until the value is put back.
        const uint16_t portFixture = Port;
        Port = ActiverServeurEssai(*serveur, DelaiServiceSoap);
        ASSERT_NE(Port, 0);

        // A wrong password is answered 403, unlike the 401 given to a call that brings no
        // credentials where they are required.
        const auto faux = Appeler(u"InfosServeurs"_s, u"GetListeServeurDonnees"_s, {}, "SPR:faux");
        EXPECT_TRUE(Contient(faux, "HTTP/1.1 403")) << faux.Sortie;
        // Looked up by the address the request came from; a null result means that the list holds
        // no record for it.
        const TypeBlackListageCSIP* compte = liste.Enregistrement(u"127.0.0.1"_s);
        ASSERT_NE(compte, nullptr) << "the refused credential was not counted";
        EXPECT_GT(compte->PointBlackList, 0u);
        // The loopback without credentials is the super user here too.
        const auto remplace = Appeler(u"GestionUtilisateurs"_s, u"RemplacerFichierProfils"_s,
                                      u"<AFichierProfil>copie.profils</AFichierProfil>"_s);
        EXPECT_TRUE(Reussi(remplace)) << remplace.Sortie;
        const auto arret = Appeler(u"Debogage"_s, u"ArreterServeur"_s, {});
        EXPECT_TRUE(Reussi(arret)) << arret.Sortie;
        // Checked without pumping events: the supplied function must already have run, once, by
        // the time the answer is back.
        EXPECT_EQ(arrets, 1);

        // The server goes before the administration, whose registry and handler it uses; the calls
        // after the block then reach the fixture's server again.
        serveur.reset();
        Port = portFixture;
    }
    // Gone, it leaves the defaults: no import folder, and the application's own end.
    EXPECT_TRUE(GetDossierImportSoapAdmin().isEmpty());
    // The same request as in the block, now to the fixture's server: with the import folder gone,
    // the bare file name is refused.
    const auto refuse = Appeler(u"GestionUtilisateurs"_s, u"RemplacerFichierProfils"_s,
                                u"<AFichierProfil>copie.profils</AFichierProfil>"_s);
    EXPECT_TRUE(Contient(refuse, "faultcode")) << refuse.Sortie;
    TApplication* application = Application();
    // Cleared first, so that the flag seen below can come only from the call that follows.
    application->Reinitialiser();
    const auto arret = Appeler(u"Debogage"_s, u"ArreterServeur"_s, {});
    EXPECT_TRUE(Reussi(arret)) << arret.Sortie;
    PomperEvenements([application] { return application->Terminated(); }, std::chrono::seconds(10));
    EXPECT_TRUE(application->Terminated());
    // Still the single call made inside the block: this second stop went to the application and
    // not to the former function.
    EXPECT_EQ(arrets, 1);
    application->Reinitialiser();
}

} // namespace
} // namespace orv::essai
