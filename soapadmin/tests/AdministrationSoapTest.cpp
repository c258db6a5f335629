// The controller's SOAP administration reached over HTTP on the loopback: python3-zeep reads
// the WSDL and calls the servers' and the publication's port types on a fixture base; curl
// plays the authentication cases; the profiles file and the super user's password are checked
// against the base and the journal afterwards.

#include "network/BlackListageClientServeur.h"
#include "platform/rtti/CadreAppel.h"
#include "platform/rtti/ValeurNative.h"
#include "soap/tests/EchoZeep.h"
#include "soapadmin/DossierImportSoapAdmin.h"
#include "soapadmin/tests/EssaiSoapAdmin.h"
#include "soapadmin/tests/ZeepAdmin.h"
#include "platform/text/Format.h"
#include "userbase/ImplServiceUTI_ServeurSecondaire.h"

#include <QFile>

namespace orv::essai {
namespace {

using AdministrationSoap = ControleurSoapAdmin;

// What the service's body raises for a caller without the administrator's right, as the invoker
// writes it.
QByteArray RefusDroitAdministration(const TRegistreSoap& ARegistre)
{
    QByteArray refus;
    TInvocateurSoap::EcrireFaute(refus, TypeVersionSoap::VS_11, TypeCodeFauteSoap::CFS_Serveur,
                                 ServicesSoapAdmin_RS_DroitAdministrationRequis(), u"REDroitAdministrationRequis"_s,
                                 ARegistre.EspaceTypes());
    return refus;
}

// The body of an answer curl printed with its headers.
std::string CorpsReponse(const TypeSortieCurl& ASortie)
{
    const std::size_t fin = ASortie.Sortie.find("\r\n\r\n");
    return fin == std::string::npos ? std::string() : ASortie.Sortie.substr(fin + 4);
}

TEST_F(AdministrationSoap, ZeepReadsEveryServerAndChangesThemAsThePortTypesSay)
{
    const std::string wsdl = Url("/ov/administration/controleur/AdminControleurOV.wsdl");
    std::vector<std::string> guids;
    for (const QString& g : {Guid(S1), Guid(S2), GuidSecondaire(Http), GuidSecondaire(Web), GuidSecondaire(Relais)})
        guids.push_back(g.toStdString());
    const auto r = PendantService(
        [&] { return ExecuterScriptZeep(Dossier.path(), "admin_zeep.py", ScriptAdminZeep, wsdl, guids); });
    EXPECT_EQ(r.Code, 0) << r.Sortie;
    EXPECT_NE(r.Sortie.find("zeep: administration answered as expected"), std::string::npos) << r.Sortie;

    // The loopback client without credentials acted as the super user; the changes are stored.
    const auto s1 = Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1);
    EXPECT_EQ(s1.NomPublie, u"Lycée Sud"_s);
    EXPECT_EQ(s1.NomSysteme, u"Lycee"_s);
    EXPECT_EQ(s1.ParametresPublication.AdressesIPLocale, std::vector<QString>{u"10.1.1.1"_s});
    EXPECT_TRUE(Lire<TypeServeurSecondaire>(Base->XiServeurSecondaire(), Http).ParametresPublication.Chiffre);
    EXPECT_EQ(Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S2).NomPublie, u"Collège"_s);
    EXPECT_FALSE(Publication->Udp);
    EXPECT_EQ(Publication->PortTcp, u"49301"_s);
    EXPECT_EQ(Publication->Ecritures, 2) << "only what differs is written";
    EXPECT_FALSE(Publication->Actif);
    const std::vector<TypeEntreeJournal> attendu{
        {u"HIST"_s, 0, u"Mise en service du contrôleur"_s},
        {u"HIST"_s, 0, u"Arrêt de la mise en service"_s},
    };
    EXPECT_EQ(Journal->Entrees, attendu);
    // Every call restored the acting user it found.
    EXPECT_FALSE(Connecte->EstSuperUtilisateur());
}

TEST_F(AdministrationSoap, AuthenticationDecidesWhoMayCallAndAsWhom)
{
    const QString lire = u"<AGUID>"_s + Guid(S1) + u"</AGUID>"_s;
    const QString ecrire = lire + u"<ANomPublie>Changé</ANomPublie>"_s;
    struct Cas
    {
        const char* Nom;
        bool Boucle;              // the peer is classed as the loopback
        std::string Identifiants; // empty: no credentials
        const char* Lecture;      // what the reader's answer holds
        const char* Ecriture;     // what the setter's answer holds
        bool Echec;               // counted as a failed identification
    };
    const Cas cas[] = {
        {"boucle sans identifiants", true, "", "HTTP/1.1 200", "HTTP/1.1 200", false},
        {"distant sans identifiants", false, "", "HTTP/1.1 401", "HTTP/1.1 401", false},
        {"mauvais mot de passe", false, "SPR:faux", "HTTP/1.1 403", "HTTP/1.1 403", true},
        {"boucle, mauvais mot de passe", true, "SPR:faux", "HTTP/1.1 403", "HTTP/1.1 403", true},
        {"login inconnu", false, "personne:Mot2Passe", "HTTP/1.1 403", "HTTP/1.1 403", true},
        {"invité", false, "INV:", "HTTP/1.1 403", "HTTP/1.1 403", true},
        {"sans droit d'administration", false, "alice:Mot2Passe", "Lycée Nord", "REDroitAdministrationRequis", false},
        {"administrateur d'un serveur", false, "admin:Gerer2Tout", "Lycée Nord", "HTTP/1.1 200", false},
        {"super utilisateur", false, "SPR:Racine-2026", "Lycée Nord", "HTTP/1.1 200", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        ModifierArticle<TypeServeurDonnees>(Base->XiServeurDonnees(), S1,
                                            [](TypeServeurDonnees& A) { A.NomPublie = u"Lycée Nord"_s; });
        Echecs.clear();
        Traitement->SetClassementPair([&c](const QString&) { return c.Boucle; });
        const auto lecture = Appeler(u"InfosServeurs"_s, u"GetInfosServeurDonnees"_s, lire, c.Identifiants);
        EXPECT_NE(lecture.Sortie.find(c.Lecture), std::string::npos) << lecture.Sortie.substr(0, 800);
        const auto ecriture = Appeler(u"InfosServeurs"_s, u"SetNomPublieServeurDonnees"_s, ecrire, c.Identifiants);
        EXPECT_NE(ecriture.Sortie.find(c.Ecriture), std::string::npos) << ecriture.Sortie.substr(0, 800);
        const bool ecrit = Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1).NomPublie == u"Changé"_s;
        EXPECT_EQ(ecrit, std::string(c.Ecriture) == "HTTP/1.1 200");
        EXPECT_EQ(Echecs.size(), c.Echec ? 2u : 0u);
        EXPECT_FALSE(Connecte->EstSuperUtilisateur());
    }
    Traitement->SetClassementPair(&TTraitementRequeteSoapAdminControleur::EstAdresseBoucleLocale);
}

// A caller without the administrator's right is refused before anything of his call's values is
// decoded: values that would fail to decode, or more of them than the decoder may count, get the
// fault a well-formed call of his gets, the one the service's body raises; an administrator's same
// calls still get the decoder's fault.
TEST_F(AdministrationSoap, ACallWithoutTheRightIsRefusedBeforeItsValuesAreDecoded)
{
    // Past ten values the decoder refuses the envelope: an array of fifty is already too costly.
    Invocateur.Limites().NombreValeursMax = 10;
    const auto adresses = [](int ANombre) {
        QString a = u"<AAdressesIPLocale>"_s;
        for (int i = 0; i < ANombre; ++i)
            a += u"<item>10.0.%1.%2</item>"_s.arg(i / 250).arg(i % 250 + 1);
        return a + u"</AAdressesIPLocale>"_s;
    };
    const QString guid = u"<AGUID>"_s + Guid(S1) + u"</AGUID>"_s;
    const struct
    {
        const char* Nom;
        QString Port;
        QString Operation;
        QString Malformees; // values the decoder refuses
        QString Correctes;  // the same call, well formed
    } cas[] = {
        {"a Boolean that is none", u"ParametresSecurite"_s, u"SetModePasDeBlacklistage"_s,
         u"<AValeur>peut-être</AValeur>"_s, u"<AValeur>true</AValeur>"_s},
        {"a date that is none", u"InfosHebergement"_s, u"SetDateEcheanceHebergement"_s,
         u"<ADateEcheance>demain</ADateEcheance>"_s, u"<ADateEcheance>2030-06-30T18:00:00</ADateEcheance>"_s},
        {"more values than the decoder counts", u"InfosServeurs"_s, u"SetAdressesIPLocaleServeurDonnees"_s,
         guid + adresses(50), guid + adresses(2)},
        {"a record that refers to nothing", u"PublicationControleur"_s, u"SetParametresPublication"_s,
         u"<AParam href=\"#nulle\"/>"_s,
         u"<AParam><ActiverUdp>true</ActiverUdp><PortUdp>49300</PortUdp><PortTcp>49300</PortTcp></AParam>"_s},
        {"a parameter missing", u"GestionUtilisateurs"_s, u"SetMotDePasseSPR"_s, QString(),
         u"<AMotDePasse>Assez-Long-2026</AMotDePasse>"_s},
    };
    const QByteArray refus = RefusDroitAdministration(*Registre);
    const auto publication = Publication->Ecritures;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto correcte = Appeler(c.Port, c.Operation, c.Correctes, "alice:Mot2Passe");
        EXPECT_EQ(CorpsReponse(correcte), refus.toStdString()) << correcte.Sortie.substr(0, 800);
        const auto malformee = Appeler(c.Port, c.Operation, c.Malformees, "alice:Mot2Passe");
        EXPECT_EQ(malformee.Sortie.substr(0, 12), "HTTP/1.1 500") << malformee.Sortie.substr(0, 800);
        EXPECT_EQ(CorpsReponse(malformee), refus.toStdString()) << malformee.Sortie.substr(0, 800);
        const auto administrateur = Appeler(c.Port, c.Operation, c.Malformees, "admin:Gerer2Tout");
        EXPECT_NE(administrateur.Sortie.find("<NS2:EFauteSoap/>"), std::string::npos)
            << administrateur.Sortie.substr(0, 800);
    }
    EXPECT_EQ(Publication->Ecritures, publication);
    EXPECT_EQ(Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1).ParametresPublication.AdressesIPLocale.size(), 2u);
}

// The check before decoding refuses nothing the body would have served: every operation that
// declares it refuses a caller without the right in its body too, with whatever values, and the
// others are the readers, open to every authenticated user.
TEST_F(AdministrationSoap, EveryOperationCheckedBeforeDecodingRefusesAPlainUserInItsBody)
{
    TPorteeContexteUtilisateurConnecte portee(*Connecte);
    Connecte->Reinitialiser();
    const auto alice = Lire<TypeUtilisateur>(Base->XiUtilisateur(), Standard);
    Connecte->DefinirContexte(0, 0, 0, TypeStatutConnection::AutoriseModif, uint8_t(alice.GenreUtilisateur),
                              alice.Ident, 0);
    std::size_t controlees = 0;
    for (const auto& port : Registre->Ports())
        for (const auto& operation : port->Operations) {
            const TInfoMethodeInterface& methode = *operation.Methode;
            SCOPED_TRACE(methode.Nom.toStdString());
            if (!operation.ControleAvantLecture) {
                EXPECT_TRUE(methode.Nom.startsWith(u"Get"_s));
                continue;
            }
            ++controlees;
            std::vector<std::unique_ptr<TValeurNative>> valeurs;
            std::vector<void*> places;
            for (const auto& parametre : methode.Parametres) {
                valeurs.push_back(std::make_unique<TValeurNative>(parametre.Type));
                places.push_back(valeurs.back()->Adresse());
            }
            const Ref<IInterface> objet = port->Fabrique();
            void* service = nullptr;
            ASSERT_EQ(objet->QueryInterface(port->Interface->Guid, &service), S_OK);
            TCadreAppel cadre;
            cadre.Interface = service;
            cadre.Parametres = places.data();
            cadre.NombreParametres = int32_t(places.size());
            EXPECT_THROW(port->Interface->Repartir(service, operation.Numero, cadre), REDroitAdministrationRequis);
            port->Interface->VersIInterface(service)->_Release();
        }
    EXPECT_NE(controlees, 0u);
}

// An envelope past the size read off the loop is answered at a later tick, with the caller its
// credentials name then: the check before decoding sees the one the body sees, on the loopback
// without credentials and through Basic, and refuses the user without the right alone.
TEST_F(AdministrationSoap, TheCheckBeforeDecodingSeesTheCallerOfAnEnvelopeReadOffTheLoop)
{
    const QString bourrage =
        u"<Bourrage>"_s + QString(int(TTraitementRequeteSoap::TailleLectureHorsBoucle), u'x') + u"</Bourrage>"_s;
    const QString ecrire = u"<AGUID>"_s + Guid(S1) + u"</AGUID><ANomPublie>Changé</ANomPublie>"_s + bourrage;
    const struct
    {
        const char* Nom;
        bool Boucle;
        std::string Identifiants;
        const char* Reponse;
    } cas[] = {
        {"boucle sans identifiants", true, "", "HTTP/1.1 200"},
        {"sans droit d'administration", false, "alice:Mot2Passe", "REDroitAdministrationRequis"},
        {"administrateur d'un serveur", false, "admin:Gerer2Tout", "HTTP/1.1 200"},
        {"super utilisateur", false, "SPR:Racine-2026", "HTTP/1.1 200"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        ModifierArticle<TypeServeurDonnees>(Base->XiServeurDonnees(), S1,
                                            [](TypeServeurDonnees& A) { A.NomPublie = u"Lycée Nord"_s; });
        Traitement->SetClassementPair([&c](const QString&) { return c.Boucle; });
        const auto ecriture = Appeler(u"InfosServeurs"_s, u"SetNomPublieServeurDonnees"_s, ecrire, c.Identifiants);
        EXPECT_NE(ecriture.Sortie.find(c.Reponse), std::string::npos) << ecriture.Sortie.substr(0, 800);
        const bool ecrit = Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1).NomPublie == u"Changé"_s;
        EXPECT_EQ(ecrit, std::string(c.Reponse) == "HTTP/1.1 200");
        EXPECT_FALSE(Connecte->EstSuperUtilisateur());
    }
    Traitement->SetClassementPair(&TTraitementRequeteSoapAdminControleur::EstAdresseBoucleLocale);
}

// The call is known from the envelope's start: a caller without the right is refused from there,
// on the loop and off it alike, before the rest is parsed. His envelope's values stop being XML
// only at their end: he hears the right's fault, where an administrator's same envelope, parsed
// whole, gets the parser's.
TEST_F(AdministrationSoap, ACallerWithoutTheRightIsRefusedBeforeHisEnvelopesValuesAreParsed)
{
    const QString guid = Guid(S1);
    const auto valeurs = [&guid](int ANombre) {
        QString v = u"<AGUID>"_s + guid + u"</AGUID><AAdressesIPLocale>"_s;
        for (int i = 0; i < ANombre; ++i)
            v += u"<item>10.0.0.1</item>"_s;
        return v + u"</AAdressesIPLocale><x></y>"_s;
    };
    const QByteArray refus = RefusDroitAdministration(*Registre);
    // On the loop, and off it (past the size read there).
    for (const int nombre : {10, int(TTraitementRequeteSoap::TailleLectureHorsBoucle) / 8}) {
        SCOPED_TRACE(nombre);
        const auto alice =
            Appeler(u"InfosServeurs"_s, u"SetAdressesIPLocaleServeurDonnees"_s, valeurs(nombre), "alice:Mot2Passe");
        EXPECT_EQ(alice.Sortie.substr(0, 12), "HTTP/1.1 500") << alice.Sortie.substr(0, 800);
        EXPECT_EQ(CorpsReponse(alice), refus.toStdString()) << alice.Sortie.substr(0, 800);
        const auto administrateur =
            Appeler(u"InfosServeurs"_s, u"SetAdressesIPLocaleServeurDonnees"_s, valeurs(nombre), "admin:Gerer2Tout");
        EXPECT_NE(administrateur.Sortie.find("Enveloppe SOAP incorrecte"), std::string::npos)
            << administrateur.Sortie.substr(0, 800);
    }
}

TEST_F(AdministrationSoap, PeersAreClassedByTheirAddress)
{
    for (const char* a : {"127.0.0.1", "127.8.9.10", "::1", "::ffff:127.0.0.1"}) {
        EXPECT_TRUE(TTraitementRequeteSoapAdminControleur::EstAdresseBoucleLocale(QString::fromLatin1(a))) << a;
    }
    for (const char* a : {"10.0.0.1", "::ffff:10.0.0.1", "fe80::1", "", "localhost", "127.0.0.1 x"}) {
        EXPECT_FALSE(TTraitementRequeteSoapAdminControleur::EstAdresseBoucleLocale(QString::fromLatin1(a))) << a;
    }
}

// Every operation names its server by a GUID, the readers too, open to any authenticated user
// but the guest: each of these texts is bounded, so that the reading decodes none of the
// envelope's size before the lookup refuses it.
TEST_F(AdministrationSoap, EveryServersGuidIsBoundedBeforeItIsDecoded)
{
    std::vector<std::string> sansBorne;
    std::size_t bornes = 0;
    for (const auto& port : Registre->Ports())
        for (const auto& operation : port->Operations)
            for (size_t i = 0; i < operation.Methode->Parametres.size(); ++i) {
                const QString& nom = operation.Methode->Parametres[i].Nom;
                if (!nom.startsWith(u"AGUID"_s))
                    continue;
                const TypeBornesParametreSoap* b = operation.BornesParametre(i);
                if (!b || b->LongueurMaxTexte != champs_uti::GuidServeur.LongueurMax) {
                    sansBorne.push_back((operation.Methode->Nom + u'.' + nom).toStdString());
                } else {
                    ++bornes;
                }
            }
    EXPECT_EQ(sansBorne, std::vector<std::string>{});
    EXPECT_GT(bornes, 0u);
}

// A GUID past its bound is answered as a malformed one, by a reader and a setter alike; the text
// the reading stands in for it names no server, even one whose stored GUID it is.
TEST_F(AdministrationSoap, AGuidPastItsBoundIsAnsweredAsAMalformedOne)
{
    const QString remplacant(champs_uti::GuidServeur.LongueurMax + 1, u'x');
    ModifierArticle<TypeServeurDonnees>(Base->XiServeurDonnees(), S2,
                                        [&remplacant](TypeServeurDonnees& A) { A.GUID = remplacant; });
    const auto element = [](const QString& AGuid) { return u"<AGUID>"_s + AGuid + u"</AGUID>"_s; };
    const QString malforme = element(u"pas-un-guid"_s);
    const struct
    {
        const char* Nom;
        QString Guid;
    } cas[] = {
        {"one past the bound", element(remplacant)},
        {"four mebibytes", element(QString(4 * 1024 * 1024, u'x'))},
        {"four mebibytes of hexadecimal digits", element(QString(4 * 1024 * 1024, u'A'))},
    };
    const auto lecture = Appeler(u"InfosServeurs"_s, u"GetInfosServeurDonnees"_s, malforme, "alice:Mot2Passe");
    ASSERT_EQ(lecture.Sortie.substr(0, 12), "HTTP/1.1 200") << lecture.Sortie.substr(0, 800);
    const QString nom = u"<ANomPublie>Changé</ANomPublie>"_s;
    const auto ecriture = Appeler(u"InfosServeurs"_s, u"SetNomPublieServeurDonnees"_s, malforme + nom, "admin:Gerer2Tout");
    ASSERT_NE(ecriture.Sortie.find("Aucun serveur n'est associé à ce GUID"), std::string::npos)
        << ecriture.Sortie.substr(0, 800);
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto l = Appeler(u"InfosServeurs"_s, u"GetInfosServeurDonnees"_s, c.Guid, "alice:Mot2Passe");
        EXPECT_EQ(CorpsReponse(l), CorpsReponse(lecture)) << l.Sortie.substr(0, 800);
        const auto e = Appeler(u"InfosServeurs"_s, u"SetNomPublieServeurDonnees"_s, c.Guid + nom, "admin:Gerer2Tout");
        EXPECT_EQ(CorpsReponse(e), CorpsReponse(ecriture)) << e.Sortie.substr(0, 800);
    }
    EXPECT_NE(Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S2).NomPublie, u"Changé"_s);
}

TEST_F(AdministrationSoap, TheSuperUsersPasswordNeedsEightCharactersOnceTrimmed)
{
    struct Cas
    {
        const char* MotDePasse;
        bool Accepte;
    };
    const Cas cas[] = {{"1234567", false}, {"        ", false}, {"  1234567  ", false}, {" Nouveau-8 ", true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.MotDePasse);
        Journal->Entrees.clear();
        const auto r = Appeler(u"GestionUtilisateurs"_s, u"SetMotDePasseSPR"_s,
                               u"<AMotDePasse>"_s + QString::fromLatin1(c.MotDePasse) + u"</AMotDePasse>"_s);
        if (c.Accepte) {
            EXPECT_EQ(r.Sortie.find("faultcode"), std::string::npos) << r.Sortie;
            const std::vector<TypeEntreeJournal> attendu{{u"HIST"_s, 0, u"Attribution du mot de passe SPR"_s}};
            EXPECT_EQ(Journal->Entrees, attendu);
        } else {
            EXPECT_NE(r.Sortie.find("REMotDePasseNonValide"), std::string::npos) << r.Sortie;
            // One rule, one text: the screens' own.
            EXPECT_NE(r.Sortie.find("Le nouveau mot de passe doit compter au moins 8 caractères."), std::string::npos)
                << r.Sortie;
            EXPECT_TRUE(Journal->Entrees.empty());
        }
    }
    // The trimmed password is the one stored.
    const auto ancien = Appeler(u"InfosServeurs"_s, u"GetListeServeurDonnees"_s, {}, "SPR:Racine-2026");
    EXPECT_NE(ancien.Sortie.find("HTTP/1.1 403"), std::string::npos);
    Traitement->SetClassementPair([](const QString&) { return false; });
    const auto nouveau = Appeler(u"InfosServeurs"_s, u"GetListeServeurDonnees"_s, {}, "SPR:Nouveau-8");
    EXPECT_NE(nouveau.Sortie.find("HTTP/1.1 200"), std::string::npos) << nouveau.Sortie;
    // A standard user may not set it.
    const auto refuse = Appeler(u"GestionUtilisateurs"_s, u"SetMotDePasseSPR"_s,
                                u"<AMotDePasse>Autre-Mot-9</AMotDePasse>"_s, "alice:Mot2Passe");
    EXPECT_NE(refuse.Sortie.find("REDroitAdministrationRequis"), std::string::npos) << refuse.Sortie;
}

// The super user's password is refused past the bound of the user base's field with the base's
// own message, under the setter's failure, whatever its size: one just past it, and one far past
// it that the reading does not decode; one at the bound is taken.
TEST_F(AdministrationSoap, TheSuperUsersPasswordPastItsBoundIsRefusedWithTheUserBasesMessage)
{
    const std::string refus =
        "Modification de la base utilisateurs refusée : le champ « mot de passe » prend 1024 caractères au plus";
    for (const qsizetype taille : {qsizetype(LongueurMaxTexteCourt) + 1, qsizetype(4) * 1024 * 1024}) {
        SCOPED_TRACE(taille);
        Journal->Entrees.clear();
        const auto r = Appeler(u"GestionUtilisateurs"_s, u"SetMotDePasseSPR"_s,
                               u"<AMotDePasse>"_s + QString(taille, u'p') + u"</AMotDePasse>"_s);
        EXPECT_NE(r.Sortie.find(refus), std::string::npos) << r.Sortie.substr(0, 800);
        ASSERT_FALSE(Journal->Entrees.empty());
        EXPECT_EQ(Journal->Entrees.back().Statut, 2);
    }
    const auto borne = Appeler(u"GestionUtilisateurs"_s, u"SetMotDePasseSPR"_s,
                               u"<AMotDePasse>"_s + QString(LongueurMaxTexteCourt, u'p') + u"</AMotDePasse>"_s);
    EXPECT_EQ(borne.Sortie.find("faultcode"), std::string::npos) << borne.Sortie.substr(0, 800);
}

// The password is measured once trimmed, as it is stored: blanks around one at the bound, enough
// to take its bytes past three a character (one line feed after three-byte characters, ideographic
// spaces, thousands of spaces), neither get it refused as too long nor change what is stored;
// blanks alone are still too short, one past the bound among blanks still too long.
TEST_F(AdministrationSoap, TheSuperUsersPasswordAtItsBoundIsMeasuredWithoutTheBlanksAroundIt)
{
    const QString borne(LongueurMaxTexteCourt, u'p');
    const QString euros(LongueurMaxTexteCourt, u'€');
    const QString ideographiques(800, QChar(0x3000));
    const QString espaces(4000, u' ');
    struct Cas
    {
        const char* Nom;
        QString MotDePasse;
        const char* Refus; // nullptr: taken
    };
    const Cas cas[] = {
        {"three-byte characters and a line feed", euros + u"\n"_s, nullptr},
        {"ideographic spaces before", ideographiques + borne, nullptr},
        {"spaces and a CDATA section around", espaces + u"<![CDATA[  "_s + borne + u" ]]>"_s + espaces, nullptr},
        {"spaces around", espaces + borne + espaces, nullptr},
        {"spaces only", espaces + espaces, "Le nouveau mot de passe doit compter au moins 8 caractères."},
        {"one past the bound among spaces", espaces + borne + u"p"_s + espaces,
         "le champ « mot de passe » prend 1024 caractères au plus"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Journal->Entrees.clear();
        const auto r = Appeler(u"GestionUtilisateurs"_s, u"SetMotDePasseSPR"_s,
                               u"<AMotDePasse>"_s + c.MotDePasse + u"</AMotDePasse>"_s);
        if (c.Refus) {
            EXPECT_NE(r.Sortie.find(c.Refus), std::string::npos) << r.Sortie.substr(0, 800);
        } else {
            EXPECT_EQ(r.Sortie.find("faultcode"), std::string::npos) << r.Sortie.substr(0, 800);
            const std::vector<TypeEntreeJournal> attendu{{u"HIST"_s, 0, u"Attribution du mot de passe SPR"_s}};
            EXPECT_EQ(Journal->Entrees, attendu);
        }
    }
    // The last one taken, trimmed, is the password the super user now gives.
    Traitement->SetClassementPair([](const QString&) { return false; });
    const auto connexion = Appeler(u"InfosServeurs"_s, u"GetListeServeurDonnees"_s, {}, "SPR:" + borne.toStdString());
    EXPECT_NE(connexion.Sortie.find("HTTP/1.1 200"), std::string::npos) << connexion.Sortie.substr(0, 800);
}

TEST_F(AdministrationSoap, AProfilesFileComesOnlyFromTheImportFolderAndAFailureKeepsTheBase)
{
    QTemporaryDir import;
    SetDossierImportSoapAdmin(import.path());
    const QString fichierBase = Dossier.filePath(u"controleur.profils"_s);
    QFile courant(fichierBase);
    ASSERT_TRUE(courant.open(QIODevice::ReadOnly));
    const QByteArray avant = courant.readAll();
    courant.close();

    auto ecrire = [](const QString& AChemin, const QByteArray& AContenu) {
        QFile f(AChemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AContenu);
    };
    ecrire(import.filePath(u"abime.profils"_s), QByteArray("ORVENTA?").repeated(100));
    QByteArray autreVersion = avant;
    autreVersion[4] = char(autreVersion[4] ^ 0x7F);
    ecrire(import.filePath(u"version.profils"_s), autreVersion);
    ecrire(Dossier.filePath(u"dehors.profils"_s), avant);
    ASSERT_TRUE(QFile::link(Dossier.filePath(u"dehors.profils"_s), import.filePath(u"lien.profils"_s)));

    const char* cas[] = {"abime.profils", "version.profils", "lien.profils", "../dehors.profils", "absent.profils", ""};
    for (const char* nom : cas) {
        SCOPED_TRACE(nom);
        const QString chemin = *nom == '.' ? import.filePath(QString::fromLatin1(nom)) : QString::fromLatin1(nom);
        const auto r = Appeler(u"GestionUtilisateurs"_s, u"RemplacerFichierProfils"_s,
                               u"<AFichierProfil>"_s + chemin + u"</AFichierProfil>"_s);
        EXPECT_NE(r.Sortie.find("faultcode"), std::string::npos) << r.Sortie.substr(0, 600);
        EXPECT_EQ(Gestion->GetBaseXiUTI()->XiServeurDonnees()->NombreArticles(), 2);
        QFile apres(fichierBase);
        ASSERT_TRUE(apres.open(QIODevice::ReadOnly));
        EXPECT_EQ(apres.readAll(), avant);
    }
    // A standard user is refused before the file is looked at.
    const auto refuse = Appeler(u"GestionUtilisateurs"_s, u"RemplacerFichierProfils"_s,
                                u"<AFichierProfil>abime.profils</AFichierProfil>"_s, "alice:Mot2Passe");
    EXPECT_NE(refuse.Sortie.find("REDroitAdministrationRequis"), std::string::npos) << refuse.Sortie;
    SetDossierImportSoapAdmin(QString());
}

TEST_F(AdministrationSoap, SecurityAndStopNeedAnAdministrator)
{
    int arrets = 0;
    SetArretProgrammeSoap([&arrets] { ++arrets; });
    Traitement->SetClassementPair([](const QString&) { return false; });
    const auto refuse = Appeler(u"Debogage"_s, u"ArreterServeur"_s, {}, "alice:Mot2Passe");
    EXPECT_NE(refuse.Sortie.find("REDroitAdministrationRequis"), std::string::npos) << refuse.Sortie;
    const auto liste = Appeler(u"ParametresSecurite"_s, u"EffacerBlackList"_s, {}, "alice:Mot2Passe");
    EXPECT_NE(liste.Sortie.find("REDroitAdministrationRequis"), std::string::npos) << liste.Sortie;
    EXPECT_EQ(arrets, 0);
    EXPECT_TRUE(Journal->Entrees.empty());
    const auto arret = Appeler(u"Debogage"_s, u"ArreterServeur"_s, {}, "admin:Gerer2Tout");
    EXPECT_EQ(arret.Sortie.find("faultcode"), std::string::npos) << arret.Sortie;
    EXPECT_EQ(arrets, 1);
    const auto efface = Appeler(u"ParametresSecurite"_s, u"EffacerBlackList"_s, {}, "SPR:Racine-2026");
    EXPECT_EQ(efface.Sortie.find("faultcode"), std::string::npos) << efface.Sortie;
    const std::vector<TypeEntreeJournal> attendu{{u"HIST"_s, 0, u"Déblocage des IP suspendues"_s}};
    EXPECT_EQ(Journal->Entrees, attendu);
    SetArretProgrammeSoap({});
}

} // namespace
} // namespace orv::essai

namespace orv::essai {
namespace {

TEST_F(AdministrationSoap, RefusedCredentialsCountOnTheBlackListUntilTheAddressIsHeldBack)
{
    TClassBlackListageClientServeur liste;
    liste.DeclarerEvenement(u"Authentification"_s, false, true, 100, 0);
    RelierBlackListSoapAdmin(*Traitement, &liste);
    Traitement->SetClassementPair([](const QString&) { return false; });
    int refus = 0;
    while (refus < 20) {
        const auto bon = Appeler(u"InfosServeurs"_s, u"GetListeServeurDonnees"_s, {}, "SPR:Racine-2026");
        if (bon.Sortie.rfind("HTTP/1.1 403", 0) == 0)
            break;
        ASSERT_EQ(bon.Sortie.rfind("HTTP/1.1 200", 0), 0u) << bon.Sortie;
        Appeler(u"InfosServeurs"_s, u"GetListeServeurDonnees"_s, {}, "SPR:faux");
        ++refus;
    }
    EXPECT_LT(refus, 20) << "the address was never held back";
    EXPECT_GT(refus, 0);
    ASSERT_NE(liste.Enregistrement(u"127.0.0.1"_s), nullptr);
    // Forgetting the black list lets the right credentials in again.
    liste.EffacerBlacklist();
    const auto apres = Appeler(u"InfosServeurs"_s, u"GetListeServeurDonnees"_s, {}, "SPR:Racine-2026");
    EXPECT_EQ(apres.Sortie.rfind("HTTP/1.1 200", 0), 0u) << apres.Sortie;
}

} // namespace
} // namespace orv::essai

#include "network/ParametreSecuriteClientServeur.h"

namespace orv::essai {
namespace {

TEST_F(AdministrationSoap, AProfilesFileOfTheImportFolderReplacesTheBase)
{
    QTemporaryDir import;
    SetDossierImportSoapAdmin(import.path());
    ASSERT_TRUE(QFile::copy(Dossier.filePath(u"controleur.profils"_s), import.filePath(u"copie.profils"_s)));
    const auto r = Appeler(u"GestionUtilisateurs"_s, u"RemplacerFichierProfils"_s,
                           u"<AFichierProfil>copie.profils</AFichierProfil>"_s);
    EXPECT_EQ(r.Sortie.find("faultcode"), std::string::npos) << r.Sortie.substr(0, 800);
    ASSERT_NE(Gestion->GetBaseXiUTI(), nullptr);
    EXPECT_EQ(Gestion->GetBaseXiUTI()->XiServeurDonnees()->NombreArticles(), 2);
    SetDossierImportSoapAdmin(QString());
}

// After a replacement the protocol server takes as its own identifier the one of the data
// server the new base holds as protected: 0 while every data server is alike.
TEST_F(AdministrationSoap, AReplacedBaseGivesTheServerItsProtectedDataServersIdentifier)
{
    class TServeurIdentifiant : public essai_uti::TServeurNulEssai
    {
    public:
        void SetIdentifiant(uint32_t AIdentifiant) override { Identifiants.push_back(AIdentifiant); }
        std::vector<uint32_t> Identifiants;
    };
    const auto serveur = CreerRef<TServeurIdentifiant>();
    TSingletonDictionnaireExtensions::AjouterExtension(IServeur::IID, Ref<IServeur>(serveur));
    QTemporaryDir import;
    SetDossierImportSoapAdmin(import.path());
    for (const QString& nom : {u"a.profils"_s, u"b.profils"_s}) {
        ASSERT_TRUE(QFile::copy(Dossier.filePath(u"controleur.profils"_s), import.filePath(nom)));
    }

    const auto r = Appeler(u"GestionUtilisateurs"_s, u"RemplacerFichierProfils"_s,
                           u"<AFichierProfil>a.profils</AFichierProfil>"_s);
    EXPECT_EQ(r.Sortie.find("faultcode"), std::string::npos) << r.Sortie.substr(0, 800);
    EXPECT_EQ(serveur->Identifiants, std::vector<uint32_t>{0});
    EXPECT_FALSE(Gestion->GetBaseXiUTI()->XiServeurDonnees()->EstMonoServeur());

    TXiServeurDonnees* avant = Gestion->GetBaseXiUTI()->XiServeurDonnees();
    TypeServeurDonnees protege;
    const TCardinalDynArray numeros = avant->ListeNumeros();
    ASSERT_GT(numeros.Length(), 0);
    avant->GetArticle(numeros[numeros.Length() - 1], protege);
    ASSERT_NE(protege.Ident, 0u);
    TInstanciateurBaseUTIOVControleur::GUIDServeurProtege() = protege.GUID;
    const auto mono = Appeler(u"GestionUtilisateurs"_s, u"RemplacerFichierProfils"_s,
                              u"<AFichierProfil>b.profils</AFichierProfil>"_s);
    TInstanciateurBaseUTIOVControleur::GUIDServeurProtege().clear();
    EXPECT_EQ(mono.Sortie.find("faultcode"), std::string::npos) << mono.Sortie.substr(0, 800);
    EXPECT_EQ(serveur->Identifiants, (std::vector<uint32_t>{0, protege.Ident}));
    TXiServeurDonnees* apres = Gestion->GetBaseXiUTI()->XiServeurDonnees();
    EXPECT_TRUE(apres->EstMonoServeur());
    EXPECT_NE(apres->GetNumeroServeurProtege(), 0u);
    TSingletonDictionnaireExtensions::SupprimerExtension(IServeur::IID);
    SetDossierImportSoapAdmin(QString());
}

TEST_F(AdministrationSoap, SecurityParametersAreReadAndAppliedWithoutMarkup)
{
    TObjetPossede<TParametreSecuriteClientServeur> securite(
        Creer<TParametreSecuriteClientServeur>(Ref<IPersistanceParametresApplicatif>(), false));
    TSingletonDictionnaireExtensions::AjouterExtension(
        IAdminParametresSecuriteClientServeur::IID,
        Ref<IAdminParametresSecuriteClientServeur>(
            static_cast<IAdminParametresSecuriteClientServeur*>(securite.get())));
    const QString texte = securite->GetTousParametres();
    const auto lu = Appeler(u"ParametresSecurite"_s, u"GetParametres"_s, {});
    EXPECT_NE(lu.Sortie.find(texte.toStdString()), std::string::npos) << lu.Sortie;
    const QString balise = u"&lt;&gt;"_s + texte + u"&lt;/&gt;"_s;
    const auto applique =
        Appeler(u"ParametresSecurite"_s, u"Initialiser"_s, u"<ADonnees>"_s + balise + u"</ADonnees>"_s);
    EXPECT_EQ(applique.Sortie.find("faultcode"), std::string::npos) << applique.Sortie;
    EXPECT_EQ(securite->GetTousParametres(), texte);
    const auto invalide = Appeler(u"ParametresSecurite"_s, u"Initialiser"_s, u"<ADonnees>version 9.0;</ADonnees>"_s);
    EXPECT_NE(invalide.Sortie.find("EParametreSecuriteInvalide"), std::string::npos) << invalide.Sortie;
    EXPECT_EQ(securite->GetTousParametres(), texte);
    const auto mode = Appeler(u"ParametresSecurite"_s, u"SetModePasDeBlacklistage"_s, u"<AValeur>true</AValeur>"_s);
    EXPECT_EQ(mode.Sortie.find("faultcode"), std::string::npos) << mode.Sortie;
    EXPECT_TRUE(securite->GetModePasDeBlacklistage());
    Traitement->SetClassementPair([](const QString&) { return false; });
    const auto refuse = Appeler(u"ParametresSecurite"_s, u"SetModePasDeBlacklistage"_s, u"<AValeur>false</AValeur>"_s,
                                "alice:Mot2Passe");
    EXPECT_NE(refuse.Sortie.find("REDroitAdministrationRequis"), std::string::npos) << refuse.Sortie;
    EXPECT_TRUE(securite->GetModePasDeBlacklistage());
    TSingletonDictionnaireExtensions::SupprimerExtension(IAdminParametresSecuriteClientServeur::IID);
}

} // namespace
} // namespace orv::essai

#include "serialisation/PersistanceParametresApplicatif.h"

namespace orv::essai {
namespace {

TEST_F(AdministrationSoap, TheHostedNumberIsStoredOnceWhateverTheCalls)
{
    const QString fichier = Dossier.filePath(u"controleur.xcfg"_s);
    auto parametres = CreerRef<TPersistanceParametresApplicatif>(fichier, Ref<IRecuperateurConfiguration>());
    TSingletonDictionnaireExtensions::AjouterExtension(IPersistanceParametresApplicatif::IID,
                                                       Ref<IPersistanceParametresApplicatif>(parametres));
    for (const char* numero : {"H-1", "H-2"}) {
        const auto r = Appeler(u"InfosHebergement"_s, u"SetNumeroHeberge"_s,
                               u"<ANumeroHeberge>"_s + QString::fromLatin1(numero) + u"</ANumeroHeberge>"_s);
        EXPECT_EQ(r.Sortie.find("faultcode"), std::string::npos) << r.Sortie;
    }
    TSingletonDictionnaireExtensions::SupprimerExtension(IPersistanceParametresApplicatif::IID);
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray contenu = f.readAll();
    EXPECT_EQ(contenu.count("<NUMEROHEBERGE>"), 1) << contenu.constData();
    EXPECT_TRUE(contenu.contains("<NUMEROHEBERGE>H-2</NUMEROHEBERGE>")) << contenu.constData();
}

// The hosted number is written in the parameter file, saved whole at every change of any
// setting and read by every start: one past 1,024 characters is refused, the file left as it was;
// one at the bound is taken.
TEST_F(AdministrationSoap, AHostedNumberPastItsBoundIsRefusedAndNothingIsWritten)
{
    const QString fichier = Dossier.filePath(u"controleur.xcfg"_s);
    auto parametres = CreerRef<TPersistanceParametresApplicatif>(fichier, Ref<IRecuperateurConfiguration>());
    TSingletonDictionnaireExtensions::AjouterExtension(IPersistanceParametresApplicatif::IID,
                                                       Ref<IPersistanceParametresApplicatif>(parametres));
    const auto lire = [&] {
        QFile f(fichier);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto appeler = [&](const QString& ANumero) {
        return Appeler(u"InfosHebergement"_s, u"SetNumeroHeberge"_s,
                       u"<ANumeroHeberge>"_s + ANumero + u"</ANumeroHeberge>"_s);
    };
    EXPECT_EQ(appeler(u"H-1"_s).Sortie.find("faultcode"), std::string::npos);
    const QByteArray avant = lire();
    const auto r = appeler(QString(1025, u'h'));
    EXPECT_NE(r.Sortie.find("Modification des paramètres refusée : le champ « numéro hébergé » prend 1024 caractères "
                            "au plus"),
              std::string::npos)
        << r.Sortie.substr(0, 800);
    EXPECT_TRUE(lire() == avant) << "the parameter file changed";
    EXPECT_EQ(appeler(QString(1024, u'h')).Sortie.find("faultcode"), std::string::npos);
    TSingletonDictionnaireExtensions::SupprimerExtension(IPersistanceParametresApplicatif::IID);
    EXPECT_TRUE(lire().contains("<NUMEROHEBERGE>" + QByteArray(1024, 'h') + "</NUMEROHEBERGE>"));
}

// A text past its bound is refused through the administration with the user base's own message,
// which names the field and its bound, and nothing is written; a text at its bound is taken.
TEST_F(AdministrationSoap, ATextPastItsBoundIsRefusedWithTheUserBasesMessage)
{
    const auto refus = [](const char* AChamp, int32_t ABorne) {
        return (u"Modification de la base utilisateurs refusée : le champ « "_s + QString::fromUtf8(AChamp) +
                u" » prend %1 caractères au plus"_s.arg(ABorne))
            .toStdString();
    };
    const QString court = QString(LongueurMaxTexteCourt + 1, u'n');
    const QString bout = QString(LongueurMaxTexteCourt, u'n');
    const struct
    {
        const char* Nom;
        QString Operation;
        QString Parametres;
        // Empty: taken.
        std::string Refus;
    } cas[] = {
        {"published name", u"SetNomPublieServeurDonnees"_s,
         u"<AGUID>"_s + Guid(S1) + u"</AGUID><ANomPublie>"_s + court + u"</ANomPublie>"_s, refus("nom publié", 1024)},
        {"system name", u"SetNomSystemeServeurDonnees"_s,
         u"<AGUID>"_s + Guid(S1) + u"</AGUID><ANomSysteme>"_s + court + u"</ANomSysteme>"_s, refus("nom système", 1024)},
        {"a secondary server's root", u"SetRacineServeurSecondaire"_s,
         u"<AGUID>"_s + GuidSecondaire(Http) + u"</AGUID><ARacine>"_s + QString(LongueurMaxTexteLong + 1, u'r') +
             u"</ARacine>"_s,
         refus("racine", 8192)},
        {"published name at its bound", u"SetNomPublieServeurDonnees"_s,
         u"<AGUID>"_s + Guid(S1) + u"</AGUID><ANomPublie>"_s + bout + u"</ANomPublie>"_s, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto s1 = Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1);
        const auto http = Lire<TypeServeurSecondaire>(Base->XiServeurSecondaire(), Http);
        const auto r = Appeler(u"InfosServeurs"_s, c.Operation, c.Parametres);
        if (c.Refus.empty()) {
            EXPECT_EQ(r.Sortie.find("faultcode"), std::string::npos) << r.Sortie.substr(0, 800);
            EXPECT_EQ(Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1).NomPublie, bout);
            continue;
        }
        EXPECT_NE(r.Sortie.find(c.Refus), std::string::npos) << r.Sortie.substr(0, 800);
        EXPECT_EQ(Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1), s1);
        EXPECT_EQ(Lire<TypeServeurSecondaire>(Base->XiServeurSecondaire(), Http), http);
    }
}

// A text is measured in UTF-16 code units through the administration as through the protocol,
// whatever the envelope makes of it: characters of three UTF-8 bytes or of two code units at the
// bound are taken and one more is refused; a text made of a CDATA section, a comment and text is
// measured whole; a text or a list reached through a reference keeps to the same bounds.
TEST_F(AdministrationSoap, TextsAndListsKeepToTheirBoundsWhateverTheEnvelopeMakesOfThem)
{
    constexpr int32_t L = LongueurMaxTexteCourt;
    const std::string refus = (u"Modification de la base utilisateurs refusée : le champ « nom publié » prend %1 "
                               u"caractères au plus"_s.arg(L))
                                  .toStdString();
    const QString euro = QString(QChar(0x20AC));
    const QString deuxUnites = QString::fromUcs4(U"\U0001F600");
    const auto repete = [](const QString& ATexte, int32_t AFois) { return ATexte.repeated(AFois); };
    const struct
    {
        const char* Nom;
        QString Valeur; // the parameter's element and what follows it in the call
        QString Pris;   // empty: refused
    } cas[] = {
        {"three-byte characters at the bound", u"<ANomPublie>"_s + repete(euro, L) + u"</ANomPublie>"_s,
         repete(euro, L)},
        {"three-byte characters past it", u"<ANomPublie>"_s + repete(euro, L + 1) + u"</ANomPublie>"_s, {}},
        {"two code units a character at the bound", u"<ANomPublie>"_s + repete(deuxUnites, L / 2) + u"</ANomPublie>"_s,
         repete(deuxUnites, L / 2)},
        {"two code units a character past it",
         u"<ANomPublie>"_s + repete(deuxUnites, L / 2) + u"n</ANomPublie>"_s, {}},
        {"a CDATA section, a comment and text at the bound",
         u"<ANomPublie><![CDATA["_s + QString(L - 1, u'c') + u"]]><!-- x -->n</ANomPublie>"_s,
         QString(L - 1, u'c') + u'n'},
        {"a CDATA section, a comment and text past it",
         u"<ANomPublie><![CDATA["_s + QString(L, u'c') + u"]]><!-- x -->n</ANomPublie>"_s, {}},
        {"a text far past it through a reference",
         u"<ANomPublie href=\"#t\"/><t id=\"t\">"_s + QString(4 * L, u'n') + u"</t>"_s, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto s1 = Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1);
        const auto r =
            Appeler(u"InfosServeurs"_s, u"SetNomPublieServeurDonnees"_s, u"<AGUID>"_s + Guid(S1) + u"</AGUID>"_s + c.Valeur);
        if (!c.Pris.isEmpty()) {
            EXPECT_EQ(r.Sortie.find("faultcode"), std::string::npos) << r.Sortie.substr(0, 800);
            EXPECT_EQ(Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1).NomPublie, c.Pris);
            continue;
        }
        EXPECT_NE(r.Sortie.find(refus), std::string::npos) << r.Sortie.substr(0, 800);
        EXPECT_EQ(Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1), s1);
    }
    QString liste;
    for (int32_t i = 0; i <= NombreMaxAdressesIpLocales; ++i)
        liste += u"<i>1</i>"_s;
    const auto s1 = Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1);
    const auto r = Appeler(u"InfosServeurs"_s, u"SetAdressesIPLocaleServeurDonnees"_s,
                           u"<AGUID>"_s + Guid(S1) + u"</AGUID><AAdressesIPLocale href=\"#l\"/><l id=\"l\">"_s + liste +
                               u"</l>"_s);
    EXPECT_NE(r.Sortie.find(Format(ImplServiceUTI_ServeurSecondaire_RS_TropDAdressesIp_D(),
                                   {NombreMaxAdressesIpLocales + 1, NombreMaxAdressesIpLocales})
                                .toStdString()),
              std::string::npos)
        << r.Sortie.substr(0, 800);
    EXPECT_EQ(Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1), s1);
}

// A list of local addresses is refused through the administration as the protocol refuses it:
// by its count before any address is decoded, then address by address no further than the one
// that makes it refused, with the service's own message; what follows it (here an item that is no
// text, which the reader would refuse) is never read, and nothing is written. A list within every
// bound is taken.
TEST_F(AdministrationSoap, ALocalAddressListIsRefusedAsTheProtocolRefusesItNoFurtherThanItsBound)
{
    const auto items = [](int32_t ANombre, const QString& AAdresse) {
        QString r;
        r.reserve(qsizetype(ANombre) * (AAdresse.size() + 13));
        for (int32_t i = 0; i < ANombre; ++i)
            r += u"<item>"_s + AAdresse + u"</item>"_s;
        return r;
    };
    const QString illisible = u"<item><pas/></item>"_s;
    const auto champ = [](const char* AChamp, int32_t ABorne) {
        return (u"Modification de la base utilisateurs refusée : le champ « "_s + QString::fromUtf8(AChamp) +
                u" » prend %1 caractères au plus"_s.arg(ABorne))
            .toStdString();
    };
    const auto nombre = [](int32_t ANombre) {
        return Format(ImplServiceUTI_ServeurSecondaire_RS_TropDAdressesIp_D(), {ANombre, NombreMaxAdressesIpLocales})
            .toStdString();
    };
    const QString longue = QString(LongueurMaxTexteCourt, u'a');
    const int32_t pleines = LongueurMaxListeAdressesIp / LongueurMaxTexteCourt;
    const struct
    {
        const char* Nom;
        QString Items;
        // Empty: taken.
        std::string Refus;
    } cas[] = {
        {"one address more than a list holds", items(NombreMaxAdressesIpLocales, u"1"_s) + illisible,
         nombre(NombreMaxAdressesIpLocales + 1)},
        {"more addresses than an envelope's values", items(100'000, u"1"_s), nombre(100'000)},
        {"an address too long", items(2, u"10.0.0.1"_s) + u"<item>"_s + longue + u"a</item>"_s + illisible,
         champ("adresse IP", LongueurMaxTexteCourt)},
        {"an address far too long is not decoded",
         u"<item>"_s + QString(4 * LongueurMaxTexteCourt, u'a') + u"</item>"_s + illisible,
         champ("adresse IP", LongueurMaxTexteCourt)},
        {"addresses too long together", items(pleines, longue) + u"<item>1</item>"_s + illisible,
         champ("adresses IP locales", LongueurMaxListeAdressesIp)},
        {"addresses at every bound", items(pleines, longue), {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        for (const bool secondaire : {false, true}) {
            SCOPED_TRACE(secondaire ? "secondary server" : "data server");
            const auto s1 = Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1);
            const auto http = Lire<TypeServeurSecondaire>(Base->XiServeurSecondaire(), Http);
            const QString operation =
                secondaire ? u"SetAdressesIPLocaleServeurSecondaire"_s : u"SetAdressesIPLocaleServeurDonnees"_s;
            const auto r = Appeler(u"InfosServeurs"_s, operation,
                                   u"<AGUID>"_s + (secondaire ? GuidSecondaire(Http) : Guid(S1)) +
                                       u"</AGUID><AAdressesIPLocale>"_s + c.Items + u"</AAdressesIPLocale>"_s);
            if (c.Refus.empty()) {
                EXPECT_EQ(r.Sortie.find("faultcode"), std::string::npos) << r.Sortie.substr(0, 800);
                const std::vector<QString> adresses =
                    secondaire ? Lire<TypeServeurSecondaire>(Base->XiServeurSecondaire(), Http)
                                     .ParametresPublication.AdressesIPLocale
                               : Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1).ParametresPublication.AdressesIPLocale;
                EXPECT_EQ(adresses, std::vector<QString>(size_t(pleines), longue));
                continue;
            }
            EXPECT_NE(r.Sortie.find(c.Refus), std::string::npos) << r.Sortie.substr(0, 800);
            // The fault the service's refusal gives through the setter.
            EXPECT_NE(r.Sortie.find("EResultat"), std::string::npos) << r.Sortie.substr(0, 800);
            EXPECT_EQ(Lire<TypeServeurDonnees>(Base->XiServeurDonnees(), S1), s1);
            EXPECT_EQ(Lire<TypeServeurSecondaire>(Base->XiServeurSecondaire(), Http), http);
        }
    }
}

} // namespace
} // namespace orv::essai
