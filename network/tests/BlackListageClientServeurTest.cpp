// The black list on a clock the tests move by hand, with a journal hub that keeps what it is
// given.

#include "network/BlackListageClientServeur.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/I_JournalEvenements.h"
#include "foundation/ObjetInterfacable.h"
#include "network/tests/HorlogeReseauFactice.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace orv {

namespace {

using Genre = TypeGenreEntiteABlacklister;
using Categorie = TypeParametreSecuriteClientServeur;

constexpr int64_t Seconde = 1000;
constexpr int64_t Minute = 60 * Seconde;

struct TEntreeJournal
{
    QString Categorie;
    QString Priorite;
    QString Titre;
    QString Texte;
    int32_t Niveau;
};

class TJournauxEssai : public TObjetInterfacable, public IJournauxEvenements
{
    ORV_CLASSE(TJournauxEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IJournauxEvenements)
public:
    std::vector<TEntreeJournal> Entrees;

    void CreerJournaux() override {}
    void EcrireEvenement(const QString& ACategorie, const QString& APriorite, const QString& AInfos,
                         const QString& ADetail, int32_t ANiveau) override
    {
        Entrees.push_back({ACategorie, APriorite, AInfos, ADetail, ANiveau});
    }
    void AjouterCategorie(const QString&, const QString&, const QString&, int32_t, bool, int32_t, int32_t) override {}
    void SetNiveauActivation(const QString&, int32_t) override {}
    void SetJournalActif(int32_t, bool) override {}
    Ref<IJournalEvenements> GetJournal(int32_t) override { return nullptr; }
    QString GetNomFichier(int32_t) override { return QString(); }
    TStream* GetFlux(int32_t) override { return nullptr; }
    void Afficher(int32_t) override {}
};

class BlackListage : public ::testing::Test
{
protected:
    BlackListage() : FJournaux(CreerRef<TJournauxEssai>()), FListe(Creer<TClassBlackListageClientServeur>())
    {
        TSingletonDictionnaireExtensions::AjouterExtension(IJournauxEvenements::IID, FJournaux);
        // The settings of a strict level: points per machine, an address limit well above the
        // machine's.
        FListe->SetLimiteBlackListage(Genre::EntiteIP, 3000);
        FListe->SetLimiteBlackListage(Genre::EntiteMachine, 300);
        FListe->SetValeurSortieBlacklistage(Genre::EntiteIP, 200);
        FListe->SetValeurSortieBlacklistage(Genre::EntiteMachine, 200);
        FListe->DeclarerEvenement(QStringLiteral("Connexion"), false, true, 20, 0);
        FListe->DeclarerEvenement(QStringLiteral("Identification"), true, true, 100, 0);
        FListe->DeclarerEvenement(QStringLiteral("Authentification"), true, true, 100, 20);
    }
    ~BlackListage() override { TSingletonDictionnaireExtensions::SupprimerExtension(IJournauxEvenements::IID); }

    void Echec(const char* AEvenement, const char* AIp, const char* AMachine = "", const char* ARaison = "Refus")
    {
        FListe->EnregistrerResultatEvenement(QString::fromLatin1(AEvenement), QString::fromLatin1(AIp),
                                             QString::fromLatin1(AMachine), true, QString::fromUtf8(ARaison));
    }
    void Succes(const char* AEvenement, const char* AIp, const char* AMachine = "")
    {
        FListe->EnregistrerResultatEvenement(QString::fromLatin1(AEvenement), QString::fromLatin1(AIp),
                                             QString::fromLatin1(AMachine), false, QStringLiteral("Succès"));
    }
    // Asked in both forms, the text and the socket's address in network order: they agree.
    bool Autorise(const char* AIp, const char* AMachine = "")
    {
        TDateTime delai;
        const bool parTexte =
            FListe->AutoriserEvenement(QString::fromLatin1(AIp), QString::fromLatin1(AMachine), delai);
        in_addr adresse{};
        EXPECT_EQ(inet_pton(AF_INET, AIp, &adresse), 1) << AIp;
        TDateTime delaiAdresse;
        EXPECT_EQ(FListe->AutoriserEvenementAdresse(adresse.s_addr, QString::fromLatin1(AMachine), delaiAdresse),
                  parTexte)
            << AIp;
        EXPECT_EQ(double(delaiAdresse), double(delai)) << AIp;
        return parTexte;
    }
    uint32_t PointsDe(const char* AIp, const char* AMachine = "")
    {
        const TypeBlackListageCSIP* a = FListe->Enregistrement(QString::fromLatin1(AIp), QString::fromLatin1(AMachine));
        return a ? a->PointBlackList : uint32_t(-1);
    }
    std::vector<TEntreeJournal>& Journal() { return FJournaux->Entrees; }

    THorlogeReseauFactice FHorloge;
    Ref<TJournauxEssai> FJournaux;
    TObjetPossede<TClassBlackListageClientServeur> FListe;
};

} // namespace

TEST_F(BlackListage, TheThirdFailedIdentificationOfAMachineBlackListsItWithOneJournalEntry)
{
    for (int i = 0; i < 2; ++i)
        Echec("Identification", "10.0.0.5", "PC-01", "Identification refusée");
    EXPECT_TRUE(Autorise("10.0.0.5", "PC-01"));
    EXPECT_TRUE(Journal().empty());
    Echec("Identification", "10.0.0.5", "PC-01", "Identification refusée");

    const TypeBlackListageCSIP* machine = FListe->Enregistrement(QStringLiteral("10.0.0.5"), QStringLiteral("PC-01"));
    ASSERT_NE(machine, nullptr);
    EXPECT_TRUE(machine->EnBlacklist);
    EXPECT_EQ(machine->NombreEntreeEnBlackList, 1u);
    EXPECT_EQ(machine->PointBlackList, 300u);
    EXPECT_EQ(PointsDe("10.0.0.5"), 300u);
    EXPECT_FALSE(FListe->Enregistrement(QStringLiteral("10.0.0.5"))->EnBlacklist);

    ASSERT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0].Categorie, QStringLiteral("Sécurité"));
    EXPECT_EQ(Journal()[0].Priorite, QStringLiteral("Informations"));
    EXPECT_EQ(Journal()[0].Titre, QStringLiteral("Blacklistage"));
    EXPECT_EQ(Journal()[0].Texte,
              QStringLiteral("Identification refusée (ceci concerne le poste PC-01 d'adresse IP 10.0.0.5"));
    EXPECT_EQ(Journal()[0].Niveau, 1);

    TDateTime delai;
    EXPECT_FALSE(FListe->AutoriserEvenement(QStringLiteral("10.0.0.5"), QStringLiteral("PC-01"), delai));
    EXPECT_EQ(delai, FListe->GetDelaiSortieBlackList(Genre::EntiteMachine));
    // Another machine behind the same address goes on; so does the address alone.
    EXPECT_TRUE(FListe->AutoriserEvenement(QStringLiteral("10.0.0.5"), QStringLiteral("PC-02"), delai));
    EXPECT_TRUE(FListe->AutoriserEvenement(QStringLiteral("10.0.0.5"), QString(), delai));
    EXPECT_EQ(delai, FListe->GetDelaiSortieBlackList(Genre::EntiteIP));
    // A black-listed record does not change while listed.
    Echec("Identification", "10.0.0.5", "PC-01");
    EXPECT_EQ(machine->PointBlackList, 300u);
}

TEST_F(BlackListage, AMachineIsReleasedOnceItsDelayHasPassedSinceItsLastEvent)
{
    for (int i = 0; i < 3; ++i)
        Echec("Identification", "10.0.0.5", "PC-01");
    Journal().clear();
    FHorloge.Avancer(59 * Seconde);
    EXPECT_FALSE(Autorise("10.0.0.5", "PC-01"));
    FHorloge.Avancer(2 * Seconde);
    EXPECT_TRUE(Autorise("10.0.0.5", "PC-01"));

    const TypeBlackListageCSIP* machine = FListe->Enregistrement(QStringLiteral("10.0.0.5"), QStringLiteral("PC-01"));
    EXPECT_FALSE(machine->EnBlacklist);
    EXPECT_EQ(machine->PointBlackList, 200u);
    EXPECT_EQ(machine->DateDeDernierEvenement, FHorloge.Maintenant());
    // The address gives back what the machine had above its exit value.
    EXPECT_EQ(PointsDe("10.0.0.5"), 200u);
    ASSERT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0].Titre, QStringLiteral("Déblacklistage"));
    EXPECT_EQ(Journal()[0].Texte,
              QStringLiteral("Délai de blacklistage dépassé (ceci concerne le poste PC-01 d'adresse IP 10.0.0.5"));

    // One more failure now black-lists it again, counted as its second entry.
    Echec("Identification", "10.0.0.5", "PC-01");
    EXPECT_TRUE(machine->EnBlacklist);
    EXPECT_EQ(machine->NombreEntreeEnBlackList, 2u);
}

TEST_F(BlackListage, AnExitValueAbovethePointsLeftGivesNothingBack)
{
    FListe->SetValeurSortieBlacklistage(Genre::EntiteMachine, 5000);
    for (int i = 0; i < 3; ++i)
        Echec("Identification", "10.0.0.5", "PC-01");
    FHorloge.Avancer(2 * Minute);
    EXPECT_TRUE(Autorise("10.0.0.5", "PC-01"));
    EXPECT_EQ(PointsDe("10.0.0.5", "PC-01"), 5000u);
    EXPECT_EQ(PointsDe("10.0.0.5"), 300u);
}

TEST_F(BlackListage, CountsBelongToTheAddressWhateverConnectionOrMachineTheEventsComeFrom)
{
    // Each failed connection comes from a new connection of the same peer.
    for (int i = 0; i < 4; ++i)
        Echec("Connexion", "10.0.0.7");
    EXPECT_EQ(PointsDe("10.0.0.7"), 80u);
    Echec("Identification", "10.0.0.7", "PC-A");
    Echec("Identification", "10.0.0.7", "PC-B");
    EXPECT_EQ(PointsDe("10.0.0.7"), 280u);
    EXPECT_EQ(PointsDe("10.0.0.7", "PC-A"), 100u);

    // Counting per address only: identifiers are dropped and no machine record is made.
    FListe->SetBLackListageUniquementParIP(true);
    Echec("Identification", "10.0.0.8", "PC-C");
    EXPECT_EQ(PointsDe("10.0.0.8"), 100u);
    EXPECT_EQ(FListe->Enregistrement(QStringLiteral("10.0.0.8"), QStringLiteral("PC-C")), nullptr);

    // A success takes its bonus off both records; an event of no declared kind changes nothing,
    // and kinds are found ignoring case.
    FListe->SetBLackListageUniquementParIP(false);
    Succes("AUTHENTIFICATION", "10.0.0.7", "PC-A");
    EXPECT_EQ(PointsDe("10.0.0.7"), 260u);
    EXPECT_EQ(PointsDe("10.0.0.7", "PC-A"), 80u);
    Echec("Inconnu", "10.0.0.7", "PC-A");
    EXPECT_EQ(PointsDe("10.0.0.7"), 260u);
}

TEST_F(BlackListage, APrivilegedAddressGathersNoPoints)
{
    FListe->AutorisationIP(QStringLiteral("10.0.0.9"), Categorie::ParametreSecuriteClientServeur_AdressePrivilegiee);
    for (int i = 0; i < 50; ++i)
        Echec("Identification", "10.0.0.9", "PC-01");
    EXPECT_EQ(PointsDe("10.0.0.9"), 0u);
    EXPECT_EQ(PointsDe("10.0.0.9", "PC-01"), 0u);
    EXPECT_TRUE(Autorise("10.0.0.9", "PC-01"));
    EXPECT_TRUE(Journal().empty());
}

TEST_F(BlackListage, DenyAndAllowListModes)
{
    FListe->AutorisationPlageIP(QStringLiteral("192.168.1.10"), QStringLiteral("192.168.1.20"),
                                Categorie::ParametreSecuriteClientServeur_AdresseInderdite);
    FListe->AutorisationIP(QStringLiteral("10.0.0.1"), Categorie::ParametreSecuriteClientServeur_AdresseControlee);
    FListe->AutorisationIP(QStringLiteral("10.0.0.2"), Categorie::ParametreSecuriteClientServeur_AdressePrivilegiee);

    // Deny list: everything goes but the banned.
    EXPECT_FALSE(Autorise("192.168.1.15"));
    EXPECT_TRUE(Autorise("192.168.1.21"));
    EXPECT_TRUE(Autorise("10.0.0.3"));

    // Allow list: only privileged and controlled addresses, and nobody else gets a record.
    FListe->SetGererParInterdiction(false);
    EXPECT_TRUE(Autorise("10.0.0.1"));
    EXPECT_TRUE(Autorise("10.0.0.2"));
    EXPECT_FALSE(Autorise("10.0.0.3"));
    EXPECT_FALSE(Autorise("192.168.1.21"));
    EXPECT_EQ(FListe->NombreEnregistrements(), 0);
    EXPECT_TRUE(FListe->EstDansCategorie(QStringLiteral("1.2.3.4"),
                                         Categorie::ParametreSecuriteClientServeur_AdresseInderdite));

    // A controlled address is still black-listed by its points.
    for (int i = 0; i < 30; ++i)
        Echec("Identification", "10.0.0.1");
    EXPECT_FALSE(Autorise("10.0.0.1"));

    FListe->EffacerIP();
    EXPECT_FALSE(Autorise("10.0.0.2"));
}

TEST_F(BlackListage, RangesHoldTheirBoundsInEitherOrderAcrossOctets)
{
    const Categorie http = Categorie::ParametreSecuriteClientServeur_AdresseServeurHttp;
    FListe->AutorisationPlageIP(QStringLiteral("10.0.0.20"), QStringLiteral("10.0.0.5"), http);
    // A range across an octet boundary holds every address between its bounds, 10.0.0.252
    // included, although no bound has 252 in its last octet.
    FListe->AutorisationPlageIP(QStringLiteral("10.0.0.250"), QStringLiteral("10.0.1.5"), http);
    const std::pair<const char*, bool> cas[] = {
        {"10.0.0.4", false},  {"10.0.0.5", true},         {"10.0.0.12", true},  {"10.0.0.20", true},
        {"10.0.0.21", false}, {"10.0.0.249", false},      {"10.0.0.252", true}, {"10.0.1.3", true},
        {"10.0.1.6", false},  {"pas une adresse", false},
    };
    for (const auto& [ip, dedans] : cas) {
        SCOPED_TRACE(ip);
        EXPECT_EQ(FListe->EstDansCategorie(QString::fromLatin1(ip), http), dedans);
    }
}

TEST_F(BlackListage, CategoryQuestionsAnswerTrueUntilApplicationsAreFiltered)
{
    const QString ip = QStringLiteral("10.0.0.30");
    FListe->InterdictionApplication(Categorie::ParametreSecuriteClientServeur_AdresseServeurHttp,
                                    Categorie::ParametreSecuriteClientServeur_AdresseClient);
    FListe->AutorisationIP(ip, Categorie::ParametreSecuriteClientServeur_AdresseServeurHttp);
    EXPECT_TRUE(FListe->EstUneIPServeurAutorise(ip));
    EXPECT_TRUE(FListe->EstUneIPServeurHttpAutorise(QStringLiteral("1.1.1.1")));
    EXPECT_TRUE(FListe->EstUneIPRelaisAutorise(ip));
    EXPECT_TRUE(FListe->EstUneIPServiceWebAutorise(ip));
    EXPECT_TRUE(FListe->EstUneIPClientAutorise(ip));

    FListe->SetFiltrageDesApplications(true);
    EXPECT_TRUE(FListe->EstUneIPServeurHttpAutorise(ip));
    EXPECT_FALSE(FListe->EstUneIPServeurHttpAutorise(QStringLiteral("1.1.1.1")));
    EXPECT_FALSE(FListe->EstUneIPRelaisAutorise(ip));
    // An HTTP server's address may not act as a client; other addresses may.
    EXPECT_FALSE(FListe->EstUneIPClientAutorise(ip));
    EXPECT_TRUE(FListe->EstUneIPClientAutorise(QStringLiteral("1.1.1.1")));
    EXPECT_TRUE(FListe->EstUneIPServeurAutorise(ip));
    EXPECT_TRUE(FListe->EstUneIPServiceWebAutorise(ip));
}

TEST_F(BlackListage, TheRecordPastTheBoundEvictsTheOldestAndBlackListedPeersOutlastAFlood)
{
    FListe->SetLimiteBlackListage(Genre::EntiteIP, 100);
    // 172.16.0.1 is black-listed first, so it is the oldest of all.
    for (int i = 0; i < 5; ++i)
        Echec("Connexion", "172.16.0.1");
    ASSERT_TRUE(FListe->Enregistrement(QStringLiteral("172.16.0.1"))->EnBlacklist);
    for (int i = 0; i < 499; ++i) {
        FHorloge.Avancer(10);
        Echec("Connexion", QStringLiteral("10.1.%1.%2").arg(i / 256).arg(i % 256).toLatin1().constData());
    }
    EXPECT_EQ(FListe->NombreEnregistrements(), 500);

    // The 501st evicts the oldest record that is not black-listed.
    FHorloge.Avancer(10);
    Echec("Connexion", "10.2.0.0");
    EXPECT_EQ(FListe->NombreEnregistrements(), 500);
    EXPECT_EQ(FListe->Enregistrement(QStringLiteral("10.1.0.0")), nullptr);
    EXPECT_NE(FListe->Enregistrement(QStringLiteral("10.1.0.1")), nullptr);
    EXPECT_NE(FListe->Enregistrement(QStringLiteral("172.16.0.1")), nullptr);

    // A flood of new sources stays within the bound and never frees the black-listed peer.
    for (int i = 0; i < 2000; ++i)
        Echec("Connexion", QStringLiteral("10.3.%1.%2").arg(i / 256).arg(i % 256).toLatin1().constData());
    EXPECT_EQ(FListe->NombreEnregistrements(), 500);
    EXPECT_FALSE(Autorise("172.16.0.1"));
}

TEST_F(BlackListage, WhenEveryRecordIsBlackListedTheOldestGoes)
{
    FListe->SetLimiteNombreEnregistrementBlackList(3);
    FListe->SetLimiteBlackListage(Genre::EntiteIP, 20);
    for (const char* ip : {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}) {
        FHorloge.Avancer(Seconde);
        Echec("Connexion", ip);
    }
    EXPECT_EQ(FListe->NombreEnregistrements(), 3);
    EXPECT_EQ(FListe->Enregistrement(QStringLiteral("10.0.0.1")), nullptr);
    EXPECT_TRUE(FListe->Enregistrement(QStringLiteral("10.0.0.4"))->EnBlacklist);
}

TEST_F(BlackListage, PurgeDropsRecordsPastTheirPermanenceAndReleasesThosePastTheirDelay)
{
    Echec("Identification", "10.0.0.40", "PC-VIEUX");
    FHorloge.Avancer(9 * Minute);
    for (int i = 0; i < 3; ++i)
        Echec("Identification", "10.0.0.41", "PC-01");
    Journal().clear();
    FHorloge.Avancer(2 * Minute);
    FListe->PurgerBlackList();

    // 10.0.0.40 and its machine are past the 10 minutes of permanence.
    EXPECT_EQ(FListe->Enregistrement(QStringLiteral("10.0.0.40"), QStringLiteral("PC-VIEUX")), nullptr);
    EXPECT_EQ(FListe->Enregistrement(QStringLiteral("10.0.0.40")), nullptr);
    // PC-01 is past its minute: released, its date kept.
    const TypeBlackListageCSIP* machine = FListe->Enregistrement(QStringLiteral("10.0.0.41"), QStringLiteral("PC-01"));
    ASSERT_NE(machine, nullptr);
    EXPECT_FALSE(machine->EnBlacklist);
    EXPECT_EQ(machine->PointBlackList, 200u);
    EXPECT_LT(double(machine->DateDeDernierEvenement), double(FHorloge.Maintenant()));
    EXPECT_EQ(PointsDe("10.0.0.41"), 200u);
    ASSERT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0].Texte,
              QStringLiteral("Purge de la blacklist (ceci concerne le poste PC-01 d'adresse IP 10.0.0.41"));
}

TEST_F(BlackListage, ReportsListRecordsOldestFirst)
{
    FHorloge.Fixer(EncodeDateTime(2026, 3, 2, 9, 5, 0, 0));
    Echec("Connexion", "10.0.0.5");
    FHorloge.Fixer(EncodeDateTime(2026, 3, 2, 9, 6, 30, 0));
    for (int i = 0; i < 3; ++i)
        Echec("Identification", "10.0.0.6", "<PC&1>");
    // The address record of 10.0.0.6 was made with the first failure, before the machine's third.
    EXPECT_EQ(FListe->ProduireChainePourAffichageBlackListIP(),
              QStringLiteral("No Black-Liste;10.0.0.5;;09:05;0;20;"
                             "En Black-Liste;10.0.0.6;<PC&1>;09:06;1;300;"
                             "No Black-Liste;10.0.0.6;;09:06;0;300;"));
    EXPECT_EQ(
        FListe->ProduireChainePourAffichageHTMLBlackListIP(),
        QStringLiteral("<TABLE cellspacing=\"0\" cellpadding=\"0\"><TR align=center>"
                       "<TD class=titre width=74px>Heure</TD><TD class=titre width=240px>IP</TD>"
                       "<TD class=titre width=34px>Etat</TD><TD class=titre width=48px>Nb. sus.</TD>"
                       "<TD class=titreborddroit width=48px>Points</TD></TR>"
                       "<TR><TD class=contenubordgauche>09:05</TD><TD class=contenu>10.0.0.5</TD>"
                       "<TD class=contenu>&nbsp;</TD><TD align=\"center\" class=contenu>0</TD>"
                       "<TD align=\"center\" class=contenuborddroit>20</TD></TR>"
                       "<TR><TD class=contenubordgauche>09:06</TD><TD class=contenu>10.0.0.6 - &lt;PC&amp;1&gt;</TD>"
                       "<TD align=\"center\" bgcolor=\"#FF0000\" class=contenu>S</TD>"
                       "<TD align=\"center\" class=contenu>1</TD>"
                       "<TD align=\"center\" class=contenuborddroit>300</TD></TR>"
                       "<TR><TD class=contenubordgauche>09:06</TD><TD class=contenu>10.0.0.6</TD>"
                       "<TD class=contenu>&nbsp;</TD><TD align=\"center\" class=contenu>0</TD>"
                       "<TD align=\"center\" class=contenuborddroit>300</TD></TR>"
                       "</TABLE>"));
    FListe->EffacerBlacklist();
    EXPECT_EQ(FListe->ProduireChainePourAffichageBlackListIP(), QString());
}

TEST_F(BlackListage, ADisabledListRefusesNobodyAndWithoutJournalNothingIsWritten)
{
    FListe->SetDesactiverLaBlackListe(true);
    for (int i = 0; i < 10; ++i)
        Echec("Identification", "10.0.0.5", "PC-01");
    EXPECT_TRUE(Autorise("10.0.0.5", "PC-01"));
    EXPECT_EQ(PointsDe("10.0.0.5", "PC-01"), 0u);

    FListe->SetDesactiverLaBlackListe(false);
    TSingletonDictionnaireExtensions::SupprimerExtension(IJournauxEvenements::IID);
    for (int i = 0; i < 3; ++i)
        Echec("Identification", "10.0.0.5", "PC-01");
    EXPECT_FALSE(Autorise("10.0.0.5", "PC-01"));
    EXPECT_TRUE(Journal().empty());
    TSingletonDictionnaireExtensions::AjouterExtension(IJournauxEvenements::IID, FJournaux);
}

} // namespace orv
