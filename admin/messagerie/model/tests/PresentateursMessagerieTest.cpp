// The messaging windows' rules that the mail library leaves to its screens: the server frame's
// record in and out and its own check, the profiles screen's pending edits and its validation
// over a real profile service, the settings dialog's check order and profiles, and the
// assistance form's telephone and refusals.

#include "admin/messagerie/model/PresentateurParametresInternet.h"
#include "admin/messagerie/model/PresentateurProfilsMessagerie.h"
#include "admin/messagerie/model/ReglesCourrierAssistance.h"
#include "skin/model/ReglesSaisie.h"
#include "admin/messagerie/model/tests/ServeurSmtpEssai.h"
#include "messaging/GestionProfilsMessagerie.h"
#include "network/Interlocuteur.h"
#include "network/ProxyServiceInvocable.h"
#include "platform/rtl/Exceptions.h"
#include "serialisation/PersistanceParametresApplicatif.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

// From the record to the frame. Each case varies only the two TLS flags and the timeout, so the
// port, the account and the password must come through the same in every row.
TEST(SaisieServeurSmtp, ARecordShowsAsTheFrameHoldsIt)
{
    using M = TypeModeTLS;
    struct Cas
    {
        const char* Nom;
        bool Implicite;
        bool Ignorer;
        uint32_t TimeOut;
        M Mode;
        int Secondes;
    };
    // The record counts in milliseconds, the frame in whole seconds, and the remainder is dropped:
    // 15500 gives 15, not 16. The two flags make three modes: IgnorerStartTls decides first, then
    // TLSImplicite, and with neither set the mode is mtExplicite.
    const Cas cas[] = {
        {"starttls by default", false, false, 10000, M::mtExplicite, 10},
        {"implicit", true, false, 60000, M::mtImplicite, 60},
        {"no encryption wins over implicit", true, true, 15500, M::mtSansChiffrement, 15},
        {"no encryption", false, true, 0, M::mtSansChiffrement, 0},
    };
    for (const Cas& c : cas) {
        TypeParametresSmtp p = ServeurSmtpEssai(QStringLiteral("smtp.exemple.org"));
        p.TLSImplicite = c.Implicite;
        p.IgnorerStartTls = c.Ignorer;
        p.TimeOut = c.TimeOut;
        const TypeSaisieServeurSmtp s = SaisieDepuisParametres(p);
        EXPECT_EQ(s.ModeTLS, c.Mode) << c.Nom;
        EXPECT_EQ(s.TimeoutSecondes, c.Secondes) << c.Nom;
        EXPECT_EQ(s.Port, QStringLiteral("587")) << c.Nom;
        EXPECT_EQ(s.NomCompte, QStringLiteral("compte")) << c.Nom;
        EXPECT_EQ(s.MotDePasse, QStringLiteral("secret")) << c.Nom;
    }

    // Without authentication, or when the ciphered account does not read, the account is empty.
    TypeParametresSmtp sans = ServeurSmtpEssai(QStringLiteral("a"));
    // The helper has filled the account and the password, and both are still in the record: it is
    // the flag alone that keeps them from the frame.
    sans.AvecAuthentification = false;
    EXPECT_TRUE(SaisieDepuisParametres(sans).NomCompte.isEmpty());
    EXPECT_TRUE(SaisieDepuisParametres(sans).MotDePasse.isEmpty());
    TypeParametresSmtp abime = ServeurSmtpEssai(QStringLiteral("a"));
    // Two bytes put straight into the ciphered value, without going through SetEnClair. Only the
    // password is damaged, yet the account name must come back empty too: the frame shows the pair
    // or nothing.
    abime.MotDePasse.FValeurChiffree = QByteArray("\x01\x02", 2);
    EXPECT_TRUE(SaisieDepuisParametres(abime).NomCompte.isEmpty());
    EXPECT_TRUE(SaisieDepuisParametres(abime).MotDePasse.isEmpty());
}

// From the frame back to a record. What the entry does not carry is expected from
// ParametresSmtpParDefaut, and a port that is not a number from 1 to 65535 throws EConvertError.
TEST(SaisieServeurSmtp, TheControlsReadBackOverTheDefaults)
{
    TypeSaisieServeurSmtp s;
    // Spaces, a tab and a line end around the name, as a paste may bring: all are trimmed before
    // the name is stored.
    s.NomServeur = QStringLiteral(" \tsmtp.exemple.org \n");
    s.Port = QStringLiteral("465");
    // Seconds go back to milliseconds: 15 becomes 15000 in the record.
    s.TimeoutSecondes = 15;
    s.AvecAuthentification = false;
    s.NomCompte = QStringLiteral("Compte");
    s.MotDePasse = QStringLiteral("secret");
    s.ModeTLS = TypeModeTLS::mtImplicite;
    const TypeParametresSmtp p = ParametresDepuisSaisie(s);
    EXPECT_EQ(p.NomServeur, QStringLiteral("smtp.exemple.org"));
    EXPECT_EQ(p.PortTcpServeur, 465);
    EXPECT_EQ(p.TimeOut, 15000u);
    EXPECT_TRUE(p.TLSImplicite);
    EXPECT_FALSE(p.IgnorerStartTls);
    EXPECT_EQ(p.TousEnCopieCachee, ParametresSmtpParDefaut.TousEnCopieCachee);
    // Read even with authentication off, and compared exactly: "compte" is another account.
    EXPECT_EQ(p.Identifiant.GetEnClair(), QStringLiteral("Compte"));
    EXPECT_EQ(p.Identifiant.FModeComparaison, ModeComparaisonExact);
    EXPECT_FALSE(p.Identifiant.MemeValeurQue(QStringLiteral("compte")));
    EXPECT_EQ(p.MotDePasse.GetEnClair(), QStringLiteral("secret"));

    // A port that would be cut into another one is refused, not read.
    for (const char* port : {"abc", "0", "65536", "70000", "-25", ""}) {
        // The other fields stay as they were read without trouble above, so the exception can come
        // only from the port. Cut to 16 bits, 65536 would become 0, 70000 would become 4464 and
        // -25 would become 65511.
        s.Port = QString::fromLatin1(port);
        EXPECT_THROW(ParametresDepuisSaisie(s), EConvertError) << port;
    }
}

// The check names one field at a time, the first at fault. It also changes the entry it is given:
// an empty port is replaced by 25, even when the entry is then refused for another field.
TEST(SaisieServeurSmtp, TheFrameChecksFirstFaultFirst)
{
    using C = TypeChampParametresInternet;
    struct Cas
    {
        const char* Serveur;
        const char* Port;
        bool Authentification;
        const char* Compte;
        C Champ;
        const char* PortApres;
    };
    // The rows with two faults fix the order. An empty server with port 99999 is refused for the
    // port, so the port comes before the server name; a blank server with no account is refused
    // for the server, so the account comes last, and only with authentication on.
    const Cas cas[] = {
        {"smtp", "", false, "", C::cpiAucun, "25"},          {"", "", false, "", C::cpiNomServeur, "25"},
        {"  ", "587", true, "", C::cpiNomServeur, "587"},    {"", "99999", true, "", C::cpiPort, "99999"},
        {"smtp", "587", true, "", C::cpiNomCompte, "587"},   {"smtp", "587", false, "", C::cpiAucun, "587"},
        {"smtp", "587", true, "compte", C::cpiAucun, "587"},
    };
    for (const Cas& c : cas) {
        TypeSaisieServeurSmtp s;
        s.NomServeur = QString::fromLatin1(c.Serveur);
        s.Port = QString::fromLatin1(c.Port);
        s.AvecAuthentification = c.Authentification;
        s.NomCompte = QString::fromLatin1(c.Compte);
        const TypeValidationParametresInternet v = ValiderSaisieServeurSmtp(s);
        EXPECT_EQ(v.Champ, c.Champ) << c.Serveur << "/" << c.Port;
        // A faulty port stays as typed, 99999 here, so that the user finds it in the field to
        // correct it; only the empty one is filled in.
        EXPECT_EQ(s.Port, QString::fromLatin1(c.PortApres)) << c.Serveur << "/" << c.Port;
        // A message goes with a refused field and only with one: a caller may test either.
        EXPECT_EQ(v.Message.isEmpty(), c.Champ == C::cpiAucun);
    }
    TypeSaisieServeurSmtp vide;
    EXPECT_EQ(ValiderSaisieServeurSmtp(vide).Message,
              QString::fromUtf8("Vous devez spécifier le nom ou l'adresse IP du serveur de messagerie dans la "
                                "rubrique \"Courrier sortant (SMTP)\"."));
    EXPECT_EQ(TexteTimeoutSecondes(15), QStringLiteral("15 secondes"));
}

namespace {

// The profile service over a manager in memory, its acting user an administrator.
class ProfilsMessagerieEcran : public ::testing::Test
{
protected:
    // The profiles are stored before Charger, because the screen works on the list it is given at
    // that moment: what is added to Gestion afterwards stays unknown to it until it takes the
    // service's list again. They go in out of alphabetical order, so that the sorting of the rows
    // shows.
    void SetUp() override
    {
        Liste.reset(Creer<TListeProxiesServicesApplicatifServeur>());
        Gestion = CreerRef<TGestionProfilsMessagerie>(nullptr);
        // The service is given plain pointers to the list and the manager; the fixture's own
        // members keep both alive. The function answers whether the acting user is an
        // administrator.
        Service = CreerRef<TServiceProfilsMessagerie>(Liste.get(), Gestion.get(), [] { return true; });
        Gestion->AjouterProfil({QString(), QStringLiteral("Rectorat"), ServeurSmtpEssai(u"smtp.rectorat"_s)});
        Gestion->AjouterProfil({QString(), QStringLiteral("Bureau"), ServeurSmtpEssai(u"smtp.bureau"_s)});
        Ecran.Charger(Service->RecupererListe());
        Ecran.SetModeEdition(true);
    }
    // Rows count from 1 up to and including NombreLignes(), in the order shown.
    QStringList Noms() const
    {
        QStringList noms;
        for (int ligne = 1; ligne <= Ecran.NombreLignes(); ++ligne)
            noms << Ecran.NomALaLigne(ligne);
        return noms;
    }
    // What the manager holds, read past the screen, as "name=server". The sort makes the
    // comparison independent of the order in which the profiles were stored.
    QStringList NomsStockes() const
    {
        QStringList noms;
        for (const TypeProfilMessagerie& p : Gestion->RecupererListe())
            noms << p.Nom + QLatin1Char('=') + p.Parametres.NomServeur;
        noms.sort(Qt::CaseInsensitive);
        return noms;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // screen and the fixture's reference to the service go before the manager and the list the
    // service was built on.
    TObjetPossede<TListeProxiesServicesApplicatifServeur> Liste;
    Ref<TGestionProfilsMessagerie> Gestion;
    Ref<TServiceProfilsMessagerie> Service;
    TPresentateurProfilsMessagerie Ecran;
};

// An entry that changes only the server: no account is set. The port is filled because
// EnregistrerSaisie refuses an entry whose port does not read.
TypeSaisieServeurSmtp SaisieServeurEssai(const char* AServeur)
{
    TypeSaisieServeurSmtp s;
    s.NomServeur = QString::fromLatin1(AServeur);
    s.Port = QStringLiteral("25");
    return s;
}

} // namespace

// A creation stays a creation through later changes. Valider must send one new profile with its
// last name and server, not a creation followed by changes to something the store does not know
// yet.
TEST_F(ProfilsMessagerieEcran, ACreatedProfileGoesOutAsOneCreationWhateverIsChangedAfter)
{
    EXPECT_EQ(Noms(), (QStringList{u"Bureau"_s, u"Rectorat"_s}));
    const auto cree = Ecran.Creer(QStringLiteral("Annexe"));
    ASSERT_TRUE(cree.Modifie);
    // The rows are kept sorted by name, so a profile's row number can change at each creation or
    // renaming: "Annexe" comes in at row 1, and as "Zone annexe" it moves to row 3. A row number
    // kept across such a call may point at another profile.
    EXPECT_EQ(cree.Ligne, 1);
    EXPECT_EQ(Ecran.ProfilALaLigne(1)->Profil.Parametres.NomServeur, QString());
    EXPECT_TRUE(Ecran.EnregistrerSaisie(1, SaisieServeurEssai("smtp.annexe")).Modifie);
    EXPECT_TRUE(Ecran.Renommer(1, QStringLiteral("Zone annexe")).Modifie);
    EXPECT_EQ(Ecran.LigneDuNom(u"Zone annexe"_s), 3);
    EXPECT_EQ(Ecran.ProfilALaLigne(3)->Statut, TypeStatutModificationProfil::SMP_Cree);

    // The same values kept again change nothing: the stored profile stays unchanged.
    EXPECT_FALSE(
        Ecran.EnregistrerSaisie(2, SaisieDepuisParametres(Ecran.ProfilALaLigne(2)->Profil.Parametres)).Modifie);
    EXPECT_EQ(Ecran.ProfilALaLigne(2)->Statut, TypeStatutModificationProfil::SMP_NonModifie);

    const TypeBilanProfilsMessagerie bilan = Ecran.Valider(*Service);
    EXPECT_EQ(bilan.Echecs, 0);
    EXPECT_EQ(NomsStockes(),
              (QStringList{u"Bureau=smtp.bureau"_s, u"Rectorat=smtp.rectorat"_s, u"Zone annexe=smtp.annexe"_s}));
}

// Names are compared without regard to case, and a profile never clashes with itself. An empty
// name is not a refusal: nothing changes and nothing is said.
TEST_F(ProfilsMessagerieEcran, NamesAreRefusedAsTheStoreWouldRefuseThem)
{
    struct Cas
    {
        const char* Nom;
        int Ligne; // 0: the creation row
        bool Modifie;
        bool Refus;
    };
    // The cases run one after the other on the same screen, starting from Bureau in row 1 and
    // Rectorat in row 2. "RECTORAT" on row 1 clashes with row 2, while "bureau" on row 1 only
    // changes the case of its own name. The creation of Annexe comes last because it takes row 1
    // and pushes the others down.
    const Cas cas[] = {
        {"", 0, false, false},       {"bureau", 0, false, true}, {"RECTORAT", 1, false, true},
        {"Bureau", 1, false, false}, {"bureau", 1, true, false}, {"Annexe", 0, true, false},
    };
    for (const Cas& c : cas) {
        const QString nom = QString::fromLatin1(c.Nom);
        const auto r = c.Ligne == 0 ? Ecran.Creer(nom) : Ecran.Renommer(c.Ligne, nom);
        EXPECT_EQ(r.Modifie, c.Modifie) << c.Nom;
        EXPECT_EQ(r.Message, c.Refus ? FicheGestionProfilsMessagerie_RS_NomExistant() : QString()) << c.Nom;
    }
    // The sort ignores case as well: by character code the lower-case "bureau" would come after
    // "Rectorat".
    EXPECT_EQ(Noms(), (QStringList{u"Annexe"_s, u"bureau"_s, u"Rectorat"_s}));
}

TEST_F(ProfilsMessagerieEcran, DeletionsSendOnlyWhatWasStoredAndAnUnreadablePortKeepsTheRow)
{
    Ecran.Creer(QStringLiteral("Annexe"));
    Ecran.Supprimer(Ecran.LigneDuNom(u"Annexe"_s));
    Ecran.Supprimer(Ecran.LigneDuNom(u"Bureau"_s));
    // Two rows were deleted but only Bureau had been stored. Annexe existed on the screen alone,
    // so its deletion cancels the creation and leaves nothing to send.
    EXPECT_EQ(Ecran.Suppressions().size(), 1);

    TypeSaisieServeurSmtp faux = SaisieServeurEssai("smtp.autre");
    faux.Port = QStringLiteral("70000");
    // With Annexe and Bureau gone, row 1 is Rectorat. The refusal comes back as a message, not as
    // an exception, and the row keeps its former server.
    const auto refus = Ecran.EnregistrerSaisie(1, faux);
    EXPECT_FALSE(refus.Modifie);
    EXPECT_EQ(refus.Message, FrameParametresMessagerie_RS_PortInvalide());
    EXPECT_EQ(Ecran.ProfilALaLigne(1)->Profil.Parametres.NomServeur, QStringLiteral("smtp.rectorat"));

    EXPECT_EQ(Ecran.Valider(*Service).Echecs, 0);
    EXPECT_EQ(NomsStockes(), QStringList{u"Rectorat=smtp.rectorat"_s});
}

// Two changes are sent and one is refused: the other must be stored all the same, and the refused
// one must survive the reload of the list.
TEST_F(ProfilsMessagerieEcran, AFailureKeepsTheRefusedChangesPendingOverTheServicesList)
{
    Ecran.Creer(QStringLiteral("Annexe"));
    Ecran.EnregistrerSaisie(Ecran.LigneDuNom(u"Rectorat"_s), SaisieServeurEssai("smtp2.rectorat"));
    // Someone else took the name meanwhile: the creation is refused by the store.
    Gestion->AjouterProfil({QString(), QStringLiteral("annexe"), ServeurSmtpEssai(u"ailleurs"_s)});

    const TypeBilanProfilsMessagerie bilan = Ecran.Valider(*Service);
    EXPECT_EQ(bilan.Echecs, 1);
    EXPECT_TRUE(bilan.Message.startsWith(QString::fromUtf8("1 échec(s)\r\n")));
    EXPECT_EQ(NomsStockes(),
              (QStringList{u"annexe=ailleurs"_s, u"Bureau=smtp.bureau"_s, u"Rectorat=smtp2.rectorat"_s}));
    // The screen now shows the service's list with the refused creation still to send.
    const auto articles = Ecran.Articles();
    // Three stored profiles, annexe, Bureau and Rectorat, and the refused creation Annexe beside
    // them. Only the creation is still pending: the change to Rectorat went through and is not
    // sent again.
    ASSERT_EQ(articles.size(), 4u);
    int pendants = 0;
    for (const TypeAffProfilMessagerie& a : articles)
        if (a.Statut != TypeStatutModificationProfil::SMP_NonModifie) {
            ++pendants;
            EXPECT_EQ(a.Profil.Nom, QStringLiteral("Annexe"));
        }
    EXPECT_EQ(pendants, 1);

    // Renamed, it goes through alone.
    int cree = 0;
    // Found by its status and not by its name, since "annexe" and "Annexe" now stand in the same
    // list.
    for (int ligne = 1; ligne <= Ecran.NombreLignes(); ++ligne)
        if (Ecran.ProfilALaLigne(ligne)->Statut == TypeStatutModificationProfil::SMP_Cree)
            cree = ligne;
    EXPECT_TRUE(Ecran.Renommer(cree, QStringLiteral("Annexe 2")).Modifie);
    EXPECT_EQ(Ecran.Valider(*Service).Echecs, 0);
    EXPECT_EQ(Gestion->RecupererListe().size(), 4u);
}

// The sender's name comes first, then the sender's address, then the address for copies when a
// copy is kept, and the server part last. Each row fills one more field than the order needs to
// reach the next refusal.
TEST(PresentateurParametresInternet, ChecksInTheDialogsOrderAndConfirmsOnlyWhenValidated)
{
    using C = TypeChampParametresInternet;
    struct Cas
    {
        const char* Nom;
        const char* Adresse;
        bool Copie;
        const char* AdresseCopies;
        const char* Serveur;
        C Champ;
    };
    const Cas cas[] = {
        {"", "", true, "", "", C::cpiNomExpediteur},
        {"Moi", "", true, "", "", C::cpiAdresseExpediteur},
        // Hidden in the short mode, the copy option still blocks.
        {"Moi", "moi@exemple.org", true, "", "", C::cpiAdresseDesCopies},
        {"Moi", "moi@exemple.org", false, "", "", C::cpiNomServeur},
        {"Moi", "moi@exemple.org", true, "copies@exemple.org", "smtp", C::cpiAucun},
    };
    for (const Cas& c : cas) {
        // A new presenter for each case: a validated one remembers it, and the first reading below
        // must find it not yet confirmed.
        TPresentateurParametresInternet p;
        p.SetModeComplet(false);
        TypeParametresSmtp ancien;
        ancien.Confirmes = false;
        TypeSaisieExpediteur expediteur;
        TypeSaisieServeurSmtp serveur;
        // Afficher fills both entries from the record, so it has to run before the fields are set:
        // called later, it would overwrite them.
        p.Afficher(ancien, expediteur, serveur);
        expediteur.NomExpediteur = QString::fromLatin1(c.Nom);
        expediteur.AdresseExpediteur = QString::fromLatin1(c.Adresse);
        expediteur.ConserverUneCopie = c.Copie;
        expediteur.AdresseDesCopies = QString::fromLatin1(c.AdresseCopies);
        serveur.NomServeur = QString::fromLatin1(c.Serveur);
        // Reading alone does not confirm. The same call after Valider gives Confirmes as true only
        // if no field was refused.
        EXPECT_FALSE(p.Lire(expediteur, serveur).Confirmes);
        EXPECT_EQ(p.Valider(expediteur, serveur).Champ, c.Champ) << c.Nom << "/" << c.Adresse;
        EXPECT_EQ(p.Lire(expediteur, serveur).Confirmes, c.Champ == C::cpiAucun);
    }
}

// A chosen profile is copied into the server entry, which Lire then joins to the sender's part.
// The button depends on the service given and on what its list holds.
TEST(PresentateurParametresInternet, AProfileReplacesTheServerPartOnlyAndAFailingServiceHidesTheButton)
{
    TObjetPossede<TListeProxiesServicesApplicatifServeur> liste(Creer<TListeProxiesServicesApplicatifServeur>());
    auto gestion = CreerRef<TGestionProfilsMessagerie>(nullptr);
    bool administrateur = true;
    auto service = CreerRef<TServiceProfilsMessagerie>(liste.get(), gestion.get(), [&] { return administrateur; });
    TypeParametresSmtp profil = ServeurSmtpEssai(u"smtp.rectorat"_s);
    // Implicit TLS and 30 seconds are set on the profile alone, so finding them in what is read
    // proves that they came from it.
    profil.TLSImplicite = true;
    profil.TimeOut = 30000;
    gestion->AjouterProfil({QString(), QStringLiteral("Rectorat"), profil});

    TPresentateurParametresInternet p;
    // No service at all is accepted, and simply means no button.
    p.SetServiceProfils(nullptr);
    EXPECT_FALSE(p.BoutonProfilsVisible());
    p.SetServiceProfils(service.get());
    ASSERT_TRUE(p.BoutonProfilsVisible());

    TypeParametresSmtp edite;
    edite.NomServeur = QStringLiteral("ancien");
    edite.NomExpediteur = QStringLiteral("Moi");
    edite.AdresseExpediteur = QStringLiteral("moi@exemple.org");
    TypeSaisieExpediteur expediteur;
    TypeSaisieServeurSmtp serveur;
    p.Afficher(edite, expediteur, serveur);
    // Profiles count from 0 here, unlike the rows of the profiles screen. With a single profile, 1
    // is out of range: the answer is false, and the entry is to be left alone.
    EXPECT_FALSE(p.ServeurDuProfil(1, serveur));
    ASSERT_TRUE(p.ServeurDuProfil(0, serveur));
    // The timeout makes the whole trip, 30000 milliseconds to 30 seconds and back, and the
    // sender's name and address still come from the record first shown.
    const TypeParametresSmtp lu = p.Lire(expediteur, serveur);
    EXPECT_EQ(lu.NomServeur, QStringLiteral("smtp.rectorat"));
    EXPECT_EQ(lu.PortTcpServeur, 587);
    EXPECT_TRUE(lu.TLSImplicite);
    EXPECT_EQ(lu.TimeOut, 30000u);
    EXPECT_EQ(lu.MotDePasse.GetEnClair(), QStringLiteral("secret"));
    EXPECT_EQ(lu.NomExpediteur, QStringLiteral("Moi"));
    EXPECT_EQ(lu.AdresseExpediteur, QStringLiteral("moi@exemple.org"));

    // A refused list is no error: the button hides.
    gestion->SupprimerProfil(gestion->RecupererListe().front().Identifiant);
    // With its only profile deleted, the service has an empty list; giving it again makes the
    // presenter decide on the button anew.
    p.SetServiceProfils(service.get());
    EXPECT_FALSE(p.BoutonProfilsVisible());
}

TEST(ReglesCourrierAssistance, TelephoneLabelAndRefusals)
{
    // Spaces and dashes are typing aids. The stored number keeps the ten digits alone, while the
    // shown one may end in spaces, two here; an input of nothing but separators shows as empty.
    const TypeTelephoneAssistance t = SaisieTelephoneAssistance(QStringLiteral("01 23 45-67 89 -- "));
    EXPECT_EQ(t.Stocke, QStringLiteral("0123456789"));
    EXPECT_EQ(t.Affiche, QStringLiteral("0123456789  "));
    EXPECT_TRUE(SaisieTelephoneAssistance(QStringLiteral("-- -- ")).Affiche.isEmpty());
    EXPECT_EQ(LibelleNomExpediteurAssistance(QStringLiteral("12345")),
              QString::fromUtf8("Nom de l'expéditeur (Réf.\u00A0client\u00A0: 12345)\u00A0:"));

    using E = TCourrierAssistance::TypeErreurConformiteInfos;
    // These are the object names that the form gives its controls, and by which it finds the one
    // to put the focus on. Renaming a control there without changing it here loses the focus.
    // TECIAucun and TECIBase point at no control, hence the empty name.
    const std::pair<E, const char*> cas[] = {
        {E::TECIAucun, ""},
        {E::TECIBase, ""},
        {E::TECIDescription, "MemoDescription"},
        {E::TECINomExpediteur, "EditNomExpediteur"},
        {E::TECITelephone, "EditTelephone"},
        {E::TECIEmail, "EditEmailDest"},
    };
    for (const auto& [erreur, champ] : cas) {
        EXPECT_EQ(ChampRefusAssistance(erreur), QString::fromLatin1(champ));
    }
}

// An in-place input of another field standing open while the telephone is left or validated.
struct TSaisieAssistanceOuverte : IControleDynamiqueSaisie
{
    // Lets a case register this control and still have it count as closed.
    bool Visible = true;
    void TerminerSaisie(bool) override {}
    bool EstVisible() const override { return Visible; }
};

// TelephoneAValider gives a number only when no other input is open: an open one is ended first,
// and the telephone stays for a later attempt. Otherwise Enter takes the text even unmodified, and
// leaving the field takes it only when modified.
TEST(ReglesCourrierAssistance, TheTelephoneWaitsWhileAnotherInputEnds)
{
    TSaisieAssistanceOuverte saisie;
    struct Cas
    {
        bool SaisieOuverte;
        bool Entree;
        bool Modifie;
        bool Valide;
    };
    const Cas cas[] = {
        {false, false, true, true},   // left modified
        {false, false, false, false}, // left as it was
        {false, true, false, true},   // Enter takes the text at once
        {true, false, true, false},   // left while another input ends: only that input ends
        {true, true, true, false},    // Enter likewise
    };
    for (const Cas& c : cas) {
        // The input state is shared by the whole process, so each case sets it again:
        // ValideFocusOuDehors left by one case would otherwise be read in the next.
        SetEtatSaisie(EtatSaisie::EnCours, true);
        saisie.Visible = c.SaisieOuverte;
        EnregistrerControleSaisie(&saisie);
        const auto t = TelephoneAValider(QStringLiteral("01 23 45 67 89"), c.Entree, c.Modifie);
        // Taken back before the checks: the registered control is a local of this test and must
        // not stay registered after it.
        EnregistrerControleSaisie(nullptr);
        EXPECT_EQ(t.has_value(), c.Valide) << c.SaisieOuverte << c.Entree << c.Modifie;
        // A failed EXPECT does not stop the test, so the empty case has to be kept from the access
        // below.
        if (t) {
            EXPECT_EQ(t->Stocke, QStringLiteral("0123456789"));
        }
        // The other input is validated, as a click elsewhere ends it.
        EXPECT_EQ(GetEtatSaisie(), c.SaisieOuverte ? EtatSaisie::ValideFocusOuDehors : EtatSaisie::EnCours);
    }
}

// Three situations are told apart: no broadcast interlocutor gives an empty reference, an
// interlocutor without the service throws, and a published service is returned.
TEST(ServiceProfilsMessagerieLocal, IsTheServicePublishedUnderTheBroadcastInterlocutor)
{
    Ref<IGestionnaireInterlocuteurs> gestionnaire = GetGestionnaireInterlocuteurs();
    ASSERT_TRUE(gestionnaire) << "registered at start-up";
    EXPECT_FALSE(ServiceProfilsMessagerieLocal());

    auto* liste = new TListeProxiesServicesApplicatifServeur();
    gestionnaire->Ajouter({IdentifiantInterlocuteurDiffusion},
                          CreerInterlocuteurDiffusionTCP(IdentifiantInterlocuteurDiffusion, nullptr, liste).get());
    // The interlocutor without the service: the screens are told, not shown an empty list.
    EXPECT_THROW(ServiceProfilsMessagerieLocal(), Exception);
    {
        auto gestion = CreerRef<TGestionProfilsMessagerie>(nullptr);
        gestion->AjouterProfil({QString(), u"Rectorat"_s, ServeurSmtpEssai(u"smtp.rectorat"_s)});
        // Building the service on the interlocutor's list is what publishes it: no other call
        // links the two before it is found. The block drops the test's references to the service
        // before the interlocutors are emptied.
        auto service = CreerRef<TServiceProfilsMessagerie>(liste, gestion.get(), [] { return true; });
        const Ref<IServiceProfilsMessagerie> trouve = ServiceProfilsMessagerieLocal();
        ASSERT_TRUE(trouve);
        EXPECT_EQ(trouve->RecupererListe().size(), 1u);
    }
    // The manager of interlocutors is shared by the process; emptied, it gives a later test the
    // same start as this one had.
    gestionnaire->Vider();
}
