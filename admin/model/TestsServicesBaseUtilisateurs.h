#pragma once
// The built-in tests of the user base's services: each test creates what it needs with random
// names through the services, reads the records back from the tables and checks the services'
// rules (no duplicate names or logins, states of a data server, cascades on deletion). The
// bodies know only {check, the test's own bookkeeping, the services}: the program's runner
// window and the CI's GoogleTest adapter both run them by name, in declaration order.
//
// They run on whatever base they are given. The program gives them a muted copy of its user base
// (TCopieBaseUtilisateursMuette): a test that creates and deletes servers and users must
// not notify the live clients or leave traces in the real base when it fails half-way.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"
#include "userbase/Types_BaseUtilisateurs.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

class TBaseXiUTI;

ORV_RESOURCESTRING(TestsServicesUTI_RS_ProblemeNettoyage, u"Problème nettoyage au TearDown")
ORV_RESOURCESTRING(TestsServicesUTI_RS_TestAnnule, u"Test annulé")
ORV_RESOURCESTRING(TestsServicesUTI_RS_AttenteEtat, u"Attente de l'état du Serveur")

// Raised by a test not written yet: the runner shows it apart from the errors.
class ETestNonImplemente : public EAbort
{
    ORV_CLASSE(ETestNonImplemente, EAbort)
public:
    explicit ETestNonImplemente(const QString& AMsg) : EAbort(AMsg) {}
};

// A check that failed: the test's failure, told apart from any other exception.
class EEchecTestServices : public Exception
{
    ORV_CLASSE(EEchecTestServices, Exception)
public:
    explicit EEchecTestServices(const QString& AMsg) : Exception(AMsg) {}
};

enum class TypeIssueTest : uint8_t { itReussi, itEchec, itErreur, itNonImplemente };

struct TypeResultatTest
{
    TypeIssueTest Issue = TypeIssueTest::itReussi;
    QString Message;
};

// The message of a wait for a data server's state (wanted, current), empty when they are equal.
QString MessageAttenteEtat(TypeEtatServeur AVoulu, TypeEtatServeur AActuel, const QString& ANomSysteme);

class TTestServicesBaseUtilisateurs
{
public:
    using TMethodeTest = void (TTestServicesBaseUtilisateurs::*)();
    struct TypeTest
    {
        const char* Nom;
        TMethodeTest Methode;
    };
    // Every test, in declaration order.
    static const std::vector<TypeTest>& Tests();

    // The base is not owned. Waits for a data server's state ask through the simple-message
    // service (OK once the state is set, Cancel to give up).
    explicit TTestServicesBaseUtilisateurs(TBaseXiUTI* ABase);

    // Set-up, the test, tear-down; a failed tear-down fails a test that had passed.
    TypeResultatTest Executer(const TypeTest& ATest);
    TypeResultatTest Executer(const std::function<void()>& ACorps);

    void SetUp();
    // Deletes what the test recorded; raises EEchecTestServices("Problème nettoyage au
    // TearDown") at the first deletion that fails.
    void TearDown();
    void Check(bool ACondition, const QString& AMessage = QString());

    // Every Tester… method below is one test.
    void TesterCreationServeurDonnees();
    void TesterModificationEtatServeurDonnees();
    void TesterModificationNomSystemeServeurDonnees();
    void TesterModificationNomPublieServeurDonnees();
    void TesterModificationAdresseIpEcouteServeurDonnees();
    void TesterModificationPortTcpServeurDonnees();
    void TesterModificationAdresseIpEcouteAdminServeurDonnees();
    void TesterModificationPortTcpAdminServeurDonnees();
    void TesterModificationAdressesIpLocalesServeurDonnees();
    void TesterModificationNomMachineLocaleServeurDonnees();
    void TesterModificationAdresseIpPubliqueServeurDonnees();
    void TesterModificationPortTcpPublicServeurDonnees();
    void TesterSuppressionAssociationPosteHoteServeurDonnees();
    void TesterSuppressionServeurDonnees();
    void TesterCreationServeurSecondaire();
    void TesterModificationEtatServeurSecondaire() {}
    void TesterModificationNomPublieServeurSecondaire() {}
    void TesterModificationAdresseIpEcouteServeurSecondaire() {}
    void TesterModificationPortTcpServeurSecondaire() {}
    void TesterModificationAdresseIpEcouteAdminServeurSecondaire() {}
    void TesterModificationPortTcpAdminServeurSecondaire() {}
    void TesterModificationAdressesIpLocalesServeurSecondaire() {}
    void TesterModificationNomMachineLocaleServeurSecondaire() {}
    void TesterModificationAdresseIpPubliqueServeurSecondaire() {}
    void TesterModificationPortTcpPublicServeurSecondaire() {}
    void TesterSuppressionAssociationPosteHoteServeurSecondaire() {}
    void TesterSuppressionServeurSecondaire();
    void TesterCreationGroupeUtilisateurs();
    void TesterModificationAutorisationGroupeUtilisateurs();
    void TesterModificationDroitsGroupeUtilisateurs();
    void TesterModificationConnexionAutoriseeGroupeUtilisateurs();
    void TesterModificationNomGroupeUtilisateurs();
    void TesterModificationOptionsDeconnexionAutomatiqueGroupeUtilisateurs();
    void TesterSuppressionGroupeUtilisateurs();
    void TesterCreationUtilisateur();
    void TesterModificationLoginUtilisateur();
    void TesterModificationMotDePasseUtilisateur();
    void TesterModificationAdminPotentielUtilisateur();
    void TesterModificationMDPModifiableUtilisateur();
    void TesterModificationEmailUtilisateur();
    void TesterModificationIdentifiantLDAPUtilisateur();
    void TesterModificationNomUtilisateur();
    void TesterSuppressionUtilisateur();
    void TesterCreationAffectationUtilisateur();
    void TesterModificationGroupeAffectationUtilisateur();
    void TesterSuppressionAffectationUtilisateur();

    // What a test recorded for its tear-down.
    std::vector<uint32_t> FListeServeurDonneesASupprimer;
    std::vector<uint32_t> FListeServeurSecondaireASupprimer;
    std::vector<uint32_t> FListeUtilisateurASupprimer;
    std::vector<uint32_t> FListeGroupeUtilisateursASupprimer;
    std::vector<uint32_t> FListeAffectationUtilisateurASupprimer;

private:
    // The data-server table's single-server mode and its protected data server.
    bool MonoServeur() const;
    uint32_t ServeurProtege() const;
    // The protected data server in single-server mode, else a new one (recorded).
    uint32_t ServeurDonneesAffectation();

    QString NomSystemeAleatoire();
    QString NomPublieAleatoire();
    bool AttendreEtatServeurDonnees(uint32_t ANumero, TypeEtatServeur AEtat);
    uint32_t CreerServeurDonneesTest(const QString& ANom, int AMode, bool AEnregistrer, const QString& AMessage);
    uint32_t ServeurDonneesAuHasard();
    QString NomPublieSecondaireAleatoire(uint32_t AServeurDonnees, TypeGenreServeurSecondaire AGenre);
    uint32_t CreerServeurSecondaireTest(uint32_t AServeurDonnees, TypeGenreServeurSecondaire AGenre, bool AEnregistrer,
                                        int AAttendu, const QString& ANom);
    uint32_t CreerGroupeUtilisateursTest(bool AEnregistrer);
    uint32_t CreerUtilisateurTest(bool AEnregistrer);
    uint32_t CreerAffectationUtilisateurTest(bool AEnregistrer, uint32_t AServeurDonnees, uint32_t AGroupe,
                                             uint32_t AUtilisateur);
    // The call must raise; when it does not, the test fails with the message.
    void Refuse(const std::function<void()>& AAppel, const QString& AMessage = QString());
    // A helper's exception becomes a failed check with its message.
    template <class F>
    auto Aide(F AAppel) -> decltype(AAppel());
    // The article's service state.
    TypeEtatServeur EtatServeurDonnees(uint32_t ANumero);

    TBaseXiUTI* FBase;
};

} // namespace orv
