#include "admin/model/TestsServicesBaseUtilisateurs.h"

#include "admin/model/RandomMot.h"
#include "foundation/GestionMessageSimple.h"
#include "network/UtilitairesReseau.h"
#include "platform/text/Format.h"
#include "platform/vcl/BoiteMessage.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/ServiceUTI_EtatServeurDonnees.h"

#include <algorithm>

namespace orv {

namespace {

constexpr int ModeCreationAttendue = 1;
constexpr int ModeRefusAttendu = 2;

Ref<IServiceEtatServeurDonnees> ServiceEtatTestsUTI(TBaseXiUTI* ABase)
{
    return ABase->ListeProxies() ? ABase->ListeProxies()->GetService<IServiceEtatServeurDonnees>()
                                 : Ref<IServiceEtatServeurDonnees>();
}

QString MessageExceptionTestsUTI(const std::exception& AErreur)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AErreur))
        return e->Message();
    return QString::fromUtf8(AErreur.what());
}

} // namespace

QString MessageAttenteEtat(TypeEtatServeur AVoulu, TypeEtatServeur AActuel, const QString& ANomSysteme)
{
    using E = TypeEtatServeur;
    QString modele;
    if (AVoulu == E::ES_Arrete && AActuel == E::ES_Lance)
        modele = QStringLiteral("Arrêter le Serveur %s");
    else if (AVoulu == E::ES_Arrete && AActuel == E::ES_EnService)
        modele = QStringLiteral("Désactiver et arrêter le Serveur %s");
    else if (AVoulu == E::ES_Lance && AActuel == E::ES_Arrete)
        modele = QStringLiteral("Lancer le Serveur %s");
    else if (AVoulu == E::ES_Lance && AActuel == E::ES_EnService)
        modele = QStringLiteral("Désactiver le Serveur %s");
    else if (AVoulu == E::ES_EnService && AActuel == E::ES_Arrete)
        modele = QStringLiteral("Lancer le Serveur %s");
    else if (AVoulu == E::ES_EnService && AActuel == E::ES_Lance)
        modele = QStringLiteral("Activer le Serveur %s");
    return modele.isEmpty() ? QString() : Format(modele, {ANomSysteme});
}

const std::vector<TTestServicesBaseUtilisateurs::TypeTest>& TTestServicesBaseUtilisateurs::Tests()
{
#define ORV_TEST_SERVICES(Nom)                                                                                         \
    {                                                                                                                  \
#Nom, &TTestServicesBaseUtilisateurs::Nom                                                                      \
    }
    static const std::vector<TypeTest> tests{
        ORV_TEST_SERVICES(TesterCreationServeurDonnees),
        ORV_TEST_SERVICES(TesterModificationEtatServeurDonnees),
        ORV_TEST_SERVICES(TesterModificationNomSystemeServeurDonnees),
        ORV_TEST_SERVICES(TesterModificationNomPublieServeurDonnees),
        ORV_TEST_SERVICES(TesterModificationAdresseIpEcouteServeurDonnees),
        ORV_TEST_SERVICES(TesterModificationPortTcpServeurDonnees),
        ORV_TEST_SERVICES(TesterModificationAdresseIpEcouteAdminServeurDonnees),
        ORV_TEST_SERVICES(TesterModificationPortTcpAdminServeurDonnees),
        ORV_TEST_SERVICES(TesterModificationAdressesIpLocalesServeurDonnees),
        ORV_TEST_SERVICES(TesterModificationNomMachineLocaleServeurDonnees),
        ORV_TEST_SERVICES(TesterModificationAdresseIpPubliqueServeurDonnees),
        ORV_TEST_SERVICES(TesterModificationPortTcpPublicServeurDonnees),
        ORV_TEST_SERVICES(TesterSuppressionAssociationPosteHoteServeurDonnees),
        ORV_TEST_SERVICES(TesterSuppressionServeurDonnees),
        ORV_TEST_SERVICES(TesterCreationServeurSecondaire),
        ORV_TEST_SERVICES(TesterModificationEtatServeurSecondaire),
        ORV_TEST_SERVICES(TesterModificationNomPublieServeurSecondaire),
        ORV_TEST_SERVICES(TesterModificationAdresseIpEcouteServeurSecondaire),
        ORV_TEST_SERVICES(TesterModificationPortTcpServeurSecondaire),
        ORV_TEST_SERVICES(TesterModificationAdresseIpEcouteAdminServeurSecondaire),
        ORV_TEST_SERVICES(TesterModificationPortTcpAdminServeurSecondaire),
        ORV_TEST_SERVICES(TesterModificationAdressesIpLocalesServeurSecondaire),
        ORV_TEST_SERVICES(TesterModificationNomMachineLocaleServeurSecondaire),
        ORV_TEST_SERVICES(TesterModificationAdresseIpPubliqueServeurSecondaire),
        ORV_TEST_SERVICES(TesterModificationPortTcpPublicServeurSecondaire),
        ORV_TEST_SERVICES(TesterSuppressionAssociationPosteHoteServeurSecondaire),
        ORV_TEST_SERVICES(TesterSuppressionServeurSecondaire),
        ORV_TEST_SERVICES(TesterCreationGroupeUtilisateurs),
        ORV_TEST_SERVICES(TesterModificationAutorisationGroupeUtilisateurs),
        ORV_TEST_SERVICES(TesterModificationDroitsGroupeUtilisateurs),
        ORV_TEST_SERVICES(TesterModificationConnexionAutoriseeGroupeUtilisateurs),
        ORV_TEST_SERVICES(TesterModificationNomGroupeUtilisateurs),
        ORV_TEST_SERVICES(TesterModificationOptionsDeconnexionAutomatiqueGroupeUtilisateurs),
        ORV_TEST_SERVICES(TesterSuppressionGroupeUtilisateurs),
        ORV_TEST_SERVICES(TesterCreationUtilisateur),
        ORV_TEST_SERVICES(TesterModificationLoginUtilisateur),
        ORV_TEST_SERVICES(TesterModificationMotDePasseUtilisateur),
        ORV_TEST_SERVICES(TesterModificationAdminPotentielUtilisateur),
        ORV_TEST_SERVICES(TesterModificationMDPModifiableUtilisateur),
        ORV_TEST_SERVICES(TesterModificationEmailUtilisateur),
        ORV_TEST_SERVICES(TesterModificationIdentifiantLDAPUtilisateur),
        ORV_TEST_SERVICES(TesterModificationNomUtilisateur),
        ORV_TEST_SERVICES(TesterSuppressionUtilisateur),
        ORV_TEST_SERVICES(TesterCreationAffectationUtilisateur),
        ORV_TEST_SERVICES(TesterModificationGroupeAffectationUtilisateur),
        ORV_TEST_SERVICES(TesterSuppressionAffectationUtilisateur),
    };
#undef ORV_TEST_SERVICES
    return tests;
}

TTestServicesBaseUtilisateurs::TTestServicesBaseUtilisateurs(TBaseXiUTI* ABase) : FBase(ABase) {}

TypeResultatTest TTestServicesBaseUtilisateurs::Executer(const TypeTest& ATest)
{
    return Executer([&] { (this->*ATest.Methode)(); });
}

TypeResultatTest TTestServicesBaseUtilisateurs::Executer(const std::function<void()>& ACorps)
{
    TypeResultatTest resultat;
    auto noter = [&](TypeIssueTest AIssue, const QString& AMessage) {
        if (resultat.Issue == TypeIssueTest::itReussi)
            resultat = {AIssue, AMessage};
    };
    try {
        SetUp();
        ACorps();
    } catch (const EEchecTestServices& e) {
        noter(TypeIssueTest::itEchec, e.Message());
    } catch (const ETestNonImplemente& e) {
        noter(TypeIssueTest::itNonImplemente, e.Message());
    } catch (const std::exception& e) {
        noter(TypeIssueTest::itErreur, MessageExceptionTestsUTI(e));
    }
    try {
        TearDown();
    } catch (const std::exception& e) {
        noter(TypeIssueTest::itEchec, MessageExceptionTestsUTI(e));
    }
    return resultat;
}

void TTestServicesBaseUtilisateurs::SetUp()
{
    FListeServeurDonneesASupprimer.clear();
    FListeServeurSecondaireASupprimer.clear();
    FListeUtilisateurASupprimer.clear();
    FListeGroupeUtilisateursASupprimer.clear();
    FListeAffectationUtilisateurASupprimer.clear();
}

void TTestServicesBaseUtilisateurs::TearDown()
{
    auto supprimer = [&](std::vector<uint32_t>& AListe, TCustomXi* ATable, auto ASupprimer) {
        const std::vector<uint32_t> liste = std::exchange(AListe, {});
        for (uint32_t numero : liste) {
            // What a deletion under test already took with it is not there to delete again.
            if (!ATable->Existe(numero))
                continue;
            try {
                ASupprimer(numero);
            } catch (const std::exception&) {
                throw EEchecTestServices(TestsServicesUTI_RS_ProblemeNettoyage());
            }
        }
    };
    supprimer(FListeAffectationUtilisateurASupprimer, FBase->XiAffectationUtilisateur(),
              [&](uint32_t n) { GetServiceAffectationUtilisateurDeBase(FBase)->Supprimer(n); });
    supprimer(FListeServeurSecondaireASupprimer, FBase->XiServeurSecondaire(),
              [&](uint32_t n) { GetServiceServeurSecondaireDeBase(FBase)->Supprimer(n); });
    supprimer(FListeServeurDonneesASupprimer, FBase->XiServeurDonnees(),
              [&](uint32_t n) { GetServiceServeurDonneesDeBase(FBase)->Supprimer(n); });
    supprimer(FListeUtilisateurASupprimer, FBase->XiUtilisateur(),
              [&](uint32_t n) { GetServiceUtilisateurDeBase(FBase)->Supprimer(n); });
    supprimer(FListeGroupeUtilisateursASupprimer, FBase->XiGroupeUtilisateurs(),
              [&](uint32_t n) { GetServiceGroupeUtilisateursDeBase(FBase)->Supprimer(n); });
}

void TTestServicesBaseUtilisateurs::Check(bool ACondition, const QString& AMessage)
{
    if (!ACondition)
        throw EEchecTestServices(AMessage);
}

void TTestServicesBaseUtilisateurs::Refuse(const std::function<void()>& AAppel, const QString& AMessage)
{
    bool refuse = false;
    try {
        AAppel();
    } catch (const std::exception&) {
        refuse = true;
    }
    Check(refuse, AMessage);
}

template <class F>
auto TTestServicesBaseUtilisateurs::Aide(F AAppel) -> decltype(AAppel())
{
    try {
        return AAppel();
    } catch (const EEchecTestServices&) {
        throw;
    } catch (const std::exception& e) {
        throw EEchecTestServices(MessageExceptionTestsUTI(e));
    }
}

TypeEtatServeur TTestServicesBaseUtilisateurs::EtatServeurDonnees(uint32_t ANumero)
{
    TypeServeurDonnees s;
    FBase->XiServeurDonnees()->GetArticle(ANumero, s);
    return s.Etat;
}

// ---- helpers -------------------------------------------------------------------------------

QString TTestServicesBaseUtilisateurs::NomSystemeAleatoire()
{
    for (;;) {
        const QString nom = TRandomMot::GetMot(10, 2);
        if (FBase->XiServeurDonnees()->NumeroParNomSysteme(nom) == 0)
            return nom;
    }
}

QString TTestServicesBaseUtilisateurs::NomPublieAleatoire()
{
    for (;;) {
        const QString nom = TRandomMot::GetMot(10, 2);
        bool pris = false;
        for (uint32_t n : FBase->XiServeurDonnees()->ListeNumeros()) {
            TypeServeurDonnees s;
            FBase->XiServeurDonnees()->GetArticle(n, s);
            pris = pris || s.NomPublie.compare(nom, Qt::CaseInsensitive) == 0;
        }
        if (!pris)
            return nom;
    }
}

bool TTestServicesBaseUtilisateurs::AttendreEtatServeurDonnees(uint32_t ANumero, TypeEtatServeur AEtat)
{
    for (;;) {
        TypeServeurDonnees s;
        FBase->XiServeurDonnees()->GetArticle(ANumero, s);
        if (s.Etat == AEtat)
            return true;
        TypeBoutonsMessage boutons;
        boutons.Inclure(TypeBoutonMessage::BMS_OK);
        boutons.Inclure(TypeBoutonMessage::BMS_Annuler);
        if (AfficherMessageSimple(true, MessageAttenteEtat(AEtat, s.Etat, s.NomSysteme),
                                  TestsServicesUTI_RS_AttenteEtat(), false, false, nullptr, boutons, 1) == mrCancel)
            return false;
    }
}

uint32_t TTestServicesBaseUtilisateurs::CreerServeurDonneesTest(const QString& ANom, int AMode, bool AEnregistrer,
                                                                const QString& AMessage)
{
    const QString nom = ANom == QStringLiteral("ALEATOIRE") ? NomSystemeAleatoire() : ANom;
    uint32_t numero = 0;
    if (AMode == ModeRefusAttendu) {
        try {
            GetServiceServeurDonneesDeBase(FBase)->Creer(nom, numero);
        } catch (const std::exception&) {
            return 0;
        }
    } else {
        Aide([&] { GetServiceServeurDonneesDeBase(FBase)->Creer(nom, numero); });
        Check(numero != 0 && FBase->XiServeurDonnees()->Existe(numero), AMessage);
    }
    // A creation the services accepted is deleted at tear-down all the same, so that an
    // accepted duplicate does not stay behind.
    if (numero != 0 && (AEnregistrer || AMode == ModeRefusAttendu))
        FListeServeurDonneesASupprimer.push_back(numero);
    return numero;
}

bool TTestServicesBaseUtilisateurs::MonoServeur() const
{
    return FBase->XiServeurDonnees()->EstMonoServeur();
}

uint32_t TTestServicesBaseUtilisateurs::ServeurProtege() const
{
    return FBase->XiServeurDonnees()->GetNumeroServeurProtege();
}

uint32_t TTestServicesBaseUtilisateurs::ServeurDonneesAffectation()
{
    if (MonoServeur())
        return ServeurProtege();
    return CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, true,
                                   QStringLiteral("Impossible de créer un Serveur Données"));
}

uint32_t TTestServicesBaseUtilisateurs::ServeurDonneesAuHasard()
{
    const TCardinalDynArray numeros = FBase->XiServeurDonnees()->ListeNumeros();
    if (numeros.Length() == 0) {
        Check(!MonoServeur(), QStringLiteral("On est en monoServeur mais aucun ServeurDonnées n'est créé !!!"));
        return CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, true,
                                       QStringLiteral("Impossible de créer un Serveur Données"));
    }
    return numeros[std::uniform_int_distribution<int32_t>(0, int32_t(numeros.Length()) - 1)(TRandomMot::Generateur())];
}

QString TTestServicesBaseUtilisateurs::NomPublieSecondaireAleatoire(uint32_t AServeurDonnees,
                                                                    TypeGenreServeurSecondaire AGenre)
{
    for (;;) {
        const QString nom = TRandomMot::GetMot(10, 2);
        bool pris = false;
        for (uint32_t n : FBase->XiServeurSecondaire()->ListeNumeros()) {
            TypeServeurSecondaire s;
            FBase->XiServeurSecondaire()->GetArticle(n, s);
            pris = pris || (s.NumeroServeurDonnees == AServeurDonnees && s.Genre == AGenre &&
                            s.NomPublie.compare(nom, Qt::CaseInsensitive) == 0);
        }
        if (!pris)
            return nom;
    }
}

uint32_t TTestServicesBaseUtilisateurs::CreerServeurSecondaireTest(uint32_t AServeurDonnees,
                                                                   TypeGenreServeurSecondaire AGenre, bool AEnregistrer,
                                                                   int AAttendu, const QString& ANom)
{
    uint32_t numero = 0;
    try {
        GetServiceServeurSecondaireDeBase(FBase)->Creer(AServeurDonnees, AGenre, ANom, QString(), numero);
    } catch (const std::exception& e) {
        if (AAttendu == ModeCreationAttendue)
            throw EEchecTestServices(MessageExceptionTestsUTI(e));
    }
    const bool existe = numero != 0 && FBase->XiServeurSecondaire()->Existe(numero);
    Check(AAttendu == ModeCreationAttendue ? existe : !existe);
    if (existe && AEnregistrer)
        FListeServeurSecondaireASupprimer.push_back(numero);
    return numero;
}

uint32_t TTestServicesBaseUtilisateurs::CreerGroupeUtilisateursTest(bool AEnregistrer)
{
    TypeConnexionAutoriseeGenreClientMetier connexion;
    connexion[TypeGenreClientMetier::GCM_ZUB] = true;
    connexion[TypeGenreClientMetier::GCM_VIESCOLAIRE] = false;
    TypeDroitsGenreClientMetier droits;
    droits[TypeGenreClientMetier::GCM_ZUB] = std::vector<uint8_t>(10, 0);
    droits[TypeGenreClientMetier::GCM_VIESCOLAIRE] = std::vector<uint8_t>(10, 0);
    uint32_t numero = 0;
    Aide([&] {
        GetServiceGroupeUtilisateursDeBase(FBase)->Creer(TypeGenreAutorisation::GA_Modif, TRandomMot::GetMot(10, 2),
                                                         connexion, droits, numero);
    });
    Check(numero != 0 && FBase->XiGroupeUtilisateurs()->Existe(numero));
    if (AEnregistrer)
        FListeGroupeUtilisateursASupprimer.push_back(numero);
    return numero;
}

namespace {
TypeLoginChiffre LoginTestsUTI(const QString& ATexte)
{
    TypeLoginChiffre login;
    login.SetEnClair(ATexte);
    login.FModeComparaison = ModeComparaisonSansCasse;
    return login;
}
} // namespace

uint32_t TTestServicesBaseUtilisateurs::CreerUtilisateurTest(bool AEnregistrer)
{
    uint32_t numero = 0;
    Aide([&] {
        GetServiceUtilisateurDeBase(FBase)->Creer(QString(), TRandomMot::GetMot(10, 2), TRandomMot::GetMot(10, 2),
                                                  LoginTestsUTI(TRandomMot::GetMot(5, 2)),
                                                  TypeGenreUtilisateur::GU_Standard, numero);
    });
    Check(numero != 0 && FBase->XiUtilisateur()->Existe(numero));
    if (AEnregistrer)
        FListeUtilisateurASupprimer.push_back(numero);
    return numero;
}

uint32_t TTestServicesBaseUtilisateurs::CreerAffectationUtilisateurTest(bool AEnregistrer, uint32_t AServeurDonnees,
                                                                        uint32_t AGroupe, uint32_t AUtilisateur)
{
    if (AServeurDonnees == 0)
        AServeurDonnees = ServeurDonneesAffectation();
    if (AGroupe == 0)
        AGroupe = CreerGroupeUtilisateursTest(true);
    if (AUtilisateur == 0)
        AUtilisateur = CreerUtilisateurTest(true);
    uint32_t numero = 0;
    Aide([&] { GetServiceAffectationUtilisateurDeBase(FBase)->Creer(AServeurDonnees, AUtilisateur, AGroupe, numero); });
    Check(numero != 0 && FBase->XiAffectationUtilisateur()->Existe(numero));
    if (AEnregistrer)
        FListeAffectationUtilisateurASupprimer.push_back(numero);
    return numero;
}

// ---- data servers --------------------------------------------------------------------------

namespace {
TypeServeurDonnees LireServeurTestsUTI(TBaseXiUTI* ABase, uint32_t ANumero)
{
    TypeServeurDonnees s;
    ABase->XiServeurDonnees()->GetArticle(ANumero, s);
    return s;
}
} // namespace

void TTestServicesBaseUtilisateurs::TesterCreationServeurDonnees()
{
    if (MonoServeur()) {
        CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeRefusAttendu, false,
                                QStringLiteral("Création de profil serveur en mono profil impossible"));
        return;
    }
    CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, true,
                            QStringLiteral("Création de profil serveur en mono profil impossible"));
    const uint32_t existant = ServeurDonneesAuHasard();
    CreerServeurDonneesTest(LireServeurTestsUTI(FBase, existant).NomSysteme, ModeRefusAttendu, false,
                            QStringLiteral("Doublon non autorisé sur le nom"));
}

void TTestServicesBaseUtilisateurs::TesterModificationEtatServeurDonnees()
{
    const Ref<IServiceEtatServeurDonnees> etat = ServiceEtatTestsUTI(FBase);
    Check(bool(etat), QStringLiteral("Service non recensé"));
    if (MonoServeur()) {
        const uint32_t protege = ServeurProtege();
        const QString message = QStringLiteral("On ne doit pas pouvoir modifier l'état du ServeurDonnées \"MonoServeur\" !!!");
        Refuse([&] { etat->ServeurDonneesLance(protege, IdentConnexionControleur, QStringLiteral("NomPoste")); },
               message);
        Refuse([&] { etat->ServeurDonneesEnService(protege, IdentConnexionControleur); }, message);
        Refuse([&] { etat->ServeurDonneesArrete(protege, IdentConnexionControleur); }, message);
        return;
    }
    const uint32_t serveur = CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, true,
                                                     QStringLiteral("Impossible de créer un Serveur Données"));
    try {
        etat->ServeurDonneesEnService(serveur, IdentConnexionControleur);
    } catch (const std::exception&) {
    }
    Check(EtatServeurDonnees(serveur) == TypeEtatServeur::ES_Arrete,
          QStringLiteral("Il est interdit de mettre en Service un ServeurDonnées arrêté !!!"));
    Refuse([&] { etat->ServeurDonneesLance(serveur, IdentConnexionControleur, QStringLiteral("NomPoste")); });
    Check(AttendreEtatServeurDonnees(serveur, TypeEtatServeur::ES_Lance), TestsServicesUTI_RS_TestAnnule());
    const QString nomLance = LireServeurTestsUTI(FBase, serveur).ParametresPublication.NomMachineLocal;
    try {
        etat->ServeurDonneesEnService(serveur, IdentConnexionControleur);
    } catch (const std::exception&) {
    }
    Check(AttendreEtatServeurDonnees(serveur, TypeEtatServeur::ES_EnService), TestsServicesUTI_RS_TestAnnule());
    Check(LireServeurTestsUTI(FBase, serveur).ParametresPublication.NomMachineLocal == nomLance,
          QStringLiteral("Le nom de machine local n'est pas correct après avoir mis en service le Serveur Données"));
    Aide([&] { etat->ServeurDonneesArrete(serveur, IdentConnexionControleur); });
    const TypeServeurDonnees arrete = LireServeurTestsUTI(FBase, serveur);
    Check(arrete.Etat == TypeEtatServeur::ES_Arrete && arrete.ParametresPublication.NomMachineLocal == nomLance);
}

void TTestServicesBaseUtilisateurs::TesterModificationNomSystemeServeurDonnees()
{
    if (MonoServeur())
        return;
    const auto service = GetServiceServeurDonneesDeBase(FBase);
    const uint32_t premier = CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, true,
                                                     QStringLiteral("Impossible de créer un Serveur Données"));
    const QString nom = NomSystemeAleatoire();
    Aide([&] { service->ModifierNomSysteme(premier, nom); });
    Check(LireServeurTestsUTI(FBase, premier).NomSysteme == nom);
    const uint32_t second = CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, true,
                                                    QStringLiteral("Impossible de créer un Serveur Données"));
    uint32_t autre = ServeurDonneesAuHasard();
    while (autre == second)
        autre = ServeurDonneesAuHasard();
    const QString pris = LireServeurTestsUTI(FBase, autre).NomSysteme;
    Refuse([&] { service->ModifierNomSysteme(second, pris); },
           QStringLiteral("doublon non autorisé sur le nom système"));
}

void TTestServicesBaseUtilisateurs::TesterModificationNomPublieServeurDonnees()
{
    if (MonoServeur())
        return;
    const auto service = GetServiceServeurDonneesDeBase(FBase);
    const uint32_t premier = CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, true,
                                                     QStringLiteral("Impossible de créer un Serveur Données"));
    const uint32_t second = CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, true,
                                                    QStringLiteral("Impossible de créer un Serveur Données"));
    const QString nom = NomPublieAleatoire();
    Aide([&] { service->ModifierNomPublie(premier, nom); });
    Check(LireServeurTestsUTI(FBase, premier).NomPublie == nom);
    Refuse([&] { service->ModifierNomPublie(second, nom); }, QStringLiteral("doublon non autorisé sur le nom publié"));
    Aide([&] {
        service->ModifierNomPublie(premier, QString());
        service->ModifierNomPublie(second, QString());
    });
}

namespace {
// One modification of a new data server through the service, and the record's field it shows in.
struct TypeModificationServeurTestsUTI
{
    void (IServiceServeurDonnees::*Modifier)(uint32_t, const QString&);
    QString Valeur;
    QString TypeParametresPublication::*Champ;
};
} // namespace

#define ORV_MODIF_SERVEUR_TEST(Methode, Valeur, Champ)                                                                 \
    {                                                                                                                  \
        if (MonoServeur())                                                                                             \
            return;                                                                                                    \
        const auto service = GetServiceServeurDonneesDeBase(FBase);                                                    \
        const uint32_t serveur = CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, true,      \
                                                         QStringLiteral("Impossible de créer un Serveur Données"));    \
        Aide([&] { service->Methode(serveur, Valeur); });                                                              \
        Check(LireServeurTestsUTI(FBase, serveur).ParametresPublication.Champ == Valeur);                              \
    }

void TTestServicesBaseUtilisateurs::TesterModificationAdresseIpEcouteServeurDonnees()
    ORV_MODIF_SERVEUR_TEST(ModifierAdresseIpEcoute, QStringLiteral("127.0.0.1"), AdresseIPEcoute)

        void TTestServicesBaseUtilisateurs::TesterModificationPortTcpServeurDonnees()
{
    if (MonoServeur())
        return;
    const auto service = GetServiceServeurDonneesDeBase(FBase);
    for (int i = 0; i < 2; ++i) {
        const uint32_t serveur = CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, true,
                                                         QStringLiteral("Impossible de créer un Serveur Données"));
        Aide([&] { service->ModifierPortTcpEcoute(serveur, QStringLiteral("32536")); });
        Check(LireServeurTestsUTI(FBase, serveur).ParametresPublication.PortTcpEcoute == QStringLiteral("32536"));
    }
}

void TTestServicesBaseUtilisateurs::TesterModificationAdresseIpEcouteAdminServeurDonnees()
    ORV_MODIF_SERVEUR_TEST(ModifierAdresseIpEcouteAdmin, QStringLiteral("127.0.0.1"), AdresseIPEcouteAdmin)

        void TTestServicesBaseUtilisateurs::TesterModificationPortTcpAdminServeurDonnees()
            ORV_MODIF_SERVEUR_TEST(ModifierPortTcpEcouteAdmin, QStringLiteral("32536"), PortTcpAdmin)

                void TTestServicesBaseUtilisateurs::TesterModificationAdressesIpLocalesServeurDonnees()
{
    if (MonoServeur())
        return;
    const auto service = GetServiceServeurDonneesDeBase(FBase);
    const uint32_t serveur = CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, true,
                                                     QStringLiteral("Impossible de créer un Serveur Données"));
    const QStringList adresses = GetAdressesIpLocales();
    const std::vector<QString> attendues(adresses.begin(), adresses.end());
    Aide([&] { service->ModifierAdressesIpLocales(serveur, TOpenArray<QString>(attendues)); });
    Check(LireServeurTestsUTI(FBase, serveur).ParametresPublication.AdressesIPLocale == attendues);
}

void TTestServicesBaseUtilisateurs::TesterModificationNomMachineLocaleServeurDonnees()
    ORV_MODIF_SERVEUR_TEST(ModifierNomMachineLocale, QStringLiteral("Test"), NomMachineLocal)

        void TTestServicesBaseUtilisateurs::TesterModificationAdresseIpPubliqueServeurDonnees()
            ORV_MODIF_SERVEUR_TEST(ModifierAdressePublique, QStringLiteral("TestAdresseIpPublique"), AdressePublique)

                void TTestServicesBaseUtilisateurs::TesterModificationPortTcpPublicServeurDonnees()
                    ORV_MODIF_SERVEUR_TEST(ModifierPortTcpPublic, QStringLiteral("TestPortPublic"), PortTcpPublic)

#undef ORV_MODIF_SERVEUR_TEST

                        void TTestServicesBaseUtilisateurs::TesterSuppressionAssociationPosteHoteServeurDonnees()
{
    if (MonoServeur())
        return;
    const auto service = GetServiceServeurDonneesDeBase(FBase);
    const uint32_t serveur = CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, true,
                                                     QStringLiteral("Impossible de créer un Serveur Données"));
    try {
        ServiceEtatTestsUTI(FBase)->ServeurDonneesLance(serveur, IdentConnexionControleur, QStringLiteral("NomPoste"));
    } catch (const std::exception&) {
    }
    auto associe = [&] {
        const TypeServeurDonnees s = LireServeurTestsUTI(FBase, serveur);
        Check(!s.ParametresPublication.NomMachineLocal.isEmpty() && !s.ParametresPublication.AdressesIPLocale.empty());
    };
    if (!AttendreEtatServeurDonnees(serveur, TypeEtatServeur::ES_EnService))
        return;
    associe();
    Refuse([&] { service->SupprimerAssociationPosteHote(serveur); },
           QStringLiteral("La suppression du poste hôte est interdite quand le Serveur est en service"));
    if (!AttendreEtatServeurDonnees(serveur, TypeEtatServeur::ES_Lance))
        return;
    associe();
    Refuse([&] { service->SupprimerAssociationPosteHote(serveur); },
           QStringLiteral("La suppression du poste hôte est interdite quand le Serveur est lancé"));
    if (!AttendreEtatServeurDonnees(serveur, TypeEtatServeur::ES_Arrete))
        return;
    associe();
    const QString echec = QStringLiteral("Impossible de supprimer le poste hôte");
    try {
        service->SupprimerAssociationPosteHote(serveur);
    } catch (const std::exception&) {
        Check(false, echec);
    }
    const TypeServeurDonnees s = LireServeurTestsUTI(FBase, serveur);
    Check(s.ParametresPublication.NomMachineLocal.isEmpty() && s.ParametresPublication.AdressesIPLocale.empty(), echec);
}

void TTestServicesBaseUtilisateurs::TesterSuppressionServeurDonnees()
{
    const auto service = GetServiceServeurDonneesDeBase(FBase);
    if (MonoServeur()) {
        Refuse([&] { service->Supprimer(ServeurProtege()); },
               QStringLiteral("Interdit de supprimer LE serveur données en mono Serveur"));
        return;
    }
    const QString echec = QStringLiteral("Impossible de créer un Serveur Données");
    const uint32_t seul = CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, false, echec);
    Aide([&] { service->Supprimer(seul); });
    Check(!FBase->XiServeurDonnees()->Existe(seul));

    const uint32_t serveur = CreerServeurDonneesTest(QStringLiteral("ALEATOIRE"), ModeCreationAttendue, false, echec);
    const uint32_t a1 = CreerAffectationUtilisateurTest(false, serveur, 0, 0);
    const uint32_t a2 = CreerAffectationUtilisateurTest(false, serveur, 0, 0);
    Aide([&] { service->Supprimer(serveur); });
    Check(!FBase->XiServeurDonnees()->Existe(serveur) && !FBase->XiAffectationUtilisateur()->Existe(a1) &&
          !FBase->XiAffectationUtilisateur()->Existe(a2));
}

// ---- secondary servers ---------------------------------------------------------------------

void TTestServicesBaseUtilisateurs::TesterCreationServeurSecondaire()
{
    const uint32_t serveur = ServeurDonneesAuHasard();
    for (TypeGenreServeurSecondaire genre :
         {TypeGenreServeurSecondaire::GSS_ServeurHttp, TypeGenreServeurSecondaire::GSS_ServeurServiceWeb,
          TypeGenreServeurSecondaire::GSS_Relais})
        CreerServeurSecondaireTest(serveur, genre, true, ModeCreationAttendue,
                                   NomPublieSecondaireAleatoire(serveur, genre));
}

void TTestServicesBaseUtilisateurs::TesterSuppressionServeurSecondaire()
{
    const uint32_t serveur = ServeurDonneesAuHasard();
    const auto genre = TypeGenreServeurSecondaire::GSS_ServeurHttp;
    const uint32_t secondaire = CreerServeurSecondaireTest(serveur, genre, false, ModeCreationAttendue,
                                                           NomPublieSecondaireAleatoire(serveur, genre));
    Aide([&] { GetServiceServeurSecondaireDeBase(FBase)->Supprimer(secondaire); });
    Check(!FBase->XiServeurSecondaire()->Existe(secondaire));
}

// ---- groups --------------------------------------------------------------------------------

namespace {
TypeGroupeUtilisateurs LireGroupeTestsUTI(TBaseXiUTI* ABase, uint32_t ANumero)
{
    TypeGroupeUtilisateurs g;
    ABase->XiGroupeUtilisateurs()->GetArticle(ANumero, g);
    return g;
}
} // namespace

void TTestServicesBaseUtilisateurs::TesterCreationGroupeUtilisateurs()
{
    const auto service = GetServiceGroupeUtilisateursDeBase(FBase);
    TypeConnexionAutoriseeGenreClientMetier connexion;
    connexion[TypeGenreClientMetier::GCM_ZUB] = true;
    TypeDroitsGenreClientMetier droits;
    uint32_t numero = 0;
    Aide([&] { service->Creer(TypeGenreAutorisation::GA_Modif, QStringLiteral("GrTest"), connexion, droits, numero); });
    Check(numero != 0 && FBase->XiGroupeUtilisateurs()->Existe(numero));
    FListeGroupeUtilisateursASupprimer.push_back(numero);
    uint32_t doublon = 0;
    Refuse(
        [&] { service->Creer(TypeGenreAutorisation::GA_Modif, QStringLiteral("GrTest"), connexion, droits, doublon); },
        QStringLiteral("doublon non autorisé sur le nom"));
    if (doublon)
        FListeGroupeUtilisateursASupprimer.push_back(doublon);
    uint32_t admin = 0;
    Refuse(
        [&] {
            service->Creer(TypeGenreAutorisation::GA_Admin, QStringLiteral("Autres administrateurs"), connexion, droits,
                           admin);
        },
        QStringLiteral("doublon non autorisé sur le genre Admin"));
    if (admin)
        FListeGroupeUtilisateursASupprimer.push_back(admin);
}

void TTestServicesBaseUtilisateurs::TesterModificationAutorisationGroupeUtilisateurs()
{
    const uint32_t groupe = CreerGroupeUtilisateursTest(true);
    for (TypeGenreAutorisation a : {TypeGenreAutorisation::GA_Consult, TypeGenreAutorisation::GA_Modif}) {
        Aide([&] { GetServiceGroupeUtilisateursDeBase(FBase)->ModifierAutorisation(groupe, a); });
        Check(LireGroupeTestsUTI(FBase, groupe).Autorisations == a);
    }
}

void TTestServicesBaseUtilisateurs::TesterModificationDroitsGroupeUtilisateurs()
{
    const uint32_t groupe = CreerGroupeUtilisateursTest(true);
    for (TypeGenreClientMetier genre : {TypeGenreClientMetier::GCM_ZUB, TypeGenreClientMetier::GCM_VIESCOLAIRE})
        for (uint8_t octet : {uint8_t(1), uint8_t(0)}) {
            const std::vector<uint8_t> droits(10, octet);
            Aide([&] { GetServiceGroupeUtilisateursDeBase(FBase)->ModifierDroits(groupe, genre, droits); });
            Check(LireGroupeTestsUTI(FBase, groupe).Droits[genre] == droits);
        }
}

void TTestServicesBaseUtilisateurs::TesterModificationConnexionAutoriseeGroupeUtilisateurs()
{
    const uint32_t groupe = CreerGroupeUtilisateursTest(true);
    for (TypeGenreClientMetier genre : {TypeGenreClientMetier::GCM_ZUB, TypeGenreClientMetier::GCM_VIESCOLAIRE})
        for (bool autorise : {true, false}) {
            Aide([&] {
                GetServiceGroupeUtilisateursDeBase(FBase)->ModifierConnexionAutorisee(groupe, genre, autorise);
            });
            Check(LireGroupeTestsUTI(FBase, groupe).ConnexionAutorisee[genre] == autorise);
        }
}

void TTestServicesBaseUtilisateurs::TesterModificationNomGroupeUtilisateurs()
{
    const auto service = GetServiceGroupeUtilisateursDeBase(FBase);
    const uint32_t groupe = CreerGroupeUtilisateursTest(true);
    for (const QString& nom : {QStringLiteral("GrTest00"), QStringLiteral("GrTest01")}) {
        Aide([&] { service->ModifierNom(groupe, nom); });
        Check(LireGroupeTestsUTI(FBase, groupe).Nom == nom);
    }
    const uint32_t second = CreerGroupeUtilisateursTest(true);
    Refuse([&] { service->ModifierNom(second, QStringLiteral("GrTest01")); },
           QStringLiteral("doublon non autorisé sur le nom"));
}

void TTestServicesBaseUtilisateurs::TesterModificationOptionsDeconnexionAutomatiqueGroupeUtilisateurs()
{
    const uint32_t groupe = CreerGroupeUtilisateursTest(true);
    for (const auto& [active, delai] : {std::pair{false, 12}, std::pair{true, 20}}) {
        const bool a = active;
        const int32_t d = delai;
        Aide([&] { GetServiceGroupeUtilisateursDeBase(FBase)->ModifierOptionsDeconnexionAutomatique(groupe, a, d); });
        const TypeGroupeUtilisateurs g = LireGroupeTestsUTI(FBase, groupe);
        Check(g.DeconnexionAuto == a && g.DelaiDeconnexion == uint32_t(d));
    }
}

void TTestServicesBaseUtilisateurs::TesterSuppressionGroupeUtilisateurs()
{
    const auto service = GetServiceGroupeUtilisateursDeBase(FBase);
    const uint32_t seul = CreerGroupeUtilisateursTest(false);
    Aide([&] { service->Supprimer(seul); });
    Check(!FBase->XiGroupeUtilisateurs()->Existe(seul));

    const uint32_t groupe = CreerGroupeUtilisateursTest(false);
    const uint32_t serveur = ServeurDonneesAffectation();
    const uint32_t a1 = CreerAffectationUtilisateurTest(false, serveur, groupe, 0);
    const uint32_t a2 = CreerAffectationUtilisateurTest(false, serveur, groupe, 0);
    Aide([&] { service->Supprimer(groupe); });
    Check(!FBase->XiGroupeUtilisateurs()->Existe(groupe) && !FBase->XiAffectationUtilisateur()->Existe(a1) &&
          !FBase->XiAffectationUtilisateur()->Existe(a2));
}

// ---- users ---------------------------------------------------------------------------------

namespace {
TypeUtilisateur LireUtilisateurTestsUTI(TBaseXiUTI* ABase, uint32_t ANumero)
{
    TypeUtilisateur u;
    ABase->XiUtilisateur()->GetArticle(ANumero, u);
    return u;
}

QString LoginHuitChiffresTestsUTI()
{
    return QString::number(std::uniform_int_distribution<int32_t>(10000000, 99999999)(TRandomMot::Generateur()));
}
} // namespace

void TTestServicesBaseUtilisateurs::TesterCreationUtilisateur()
{
    const auto service = GetServiceUtilisateurDeBase(FBase);
    const QString prenom = TRandomMot::GetMot(10, 2);
    const QString login = LoginHuitChiffresTestsUTI();
    uint32_t numero = 0;
    Aide([&] {
        service->Creer(QStringLiteral("M."), QStringLiteral("UtTest"), prenom, LoginTestsUTI(login),
                       TypeGenreUtilisateur::GU_Standard, numero);
    });
    Check(numero != 0);
    FListeUtilisateurASupprimer.push_back(numero);
    const TypeUtilisateur u = LireUtilisateurTestsUTI(FBase, numero);
    Check(u.Civilite == QStringLiteral("M.") && u.Nom == QStringLiteral("UtTest") && u.Prenom == prenom &&
          u.GenreUtilisateur == TypeGenreUtilisateur::GU_Standard && u.LoginUtilisateur.MemeValeurQue(login));

    auto refuse = [&](const QString& ACivilite, const QString& ANom, const QString& APrenom, const QString& ALogin,
                      TypeGenreUtilisateur AGenre, const QString& AMessage) {
        uint32_t cree = 0;
        Refuse([&] { service->Creer(ACivilite, ANom, APrenom, LoginTestsUTI(ALogin), AGenre, cree); }, AMessage);
    };
    QString autreLogin = LoginHuitChiffresTestsUTI();
    while (autreLogin == login)
        autreLogin = LoginHuitChiffresTestsUTI();
    refuse(QStringLiteral("M."), QStringLiteral("UtTest"), prenom, autreLogin, TypeGenreUtilisateur::GU_Standard,
           QStringLiteral("doublon non autorisé sur le nom"));
    refuse(QStringLiteral("Mme"), QStringLiteral("UtTest12"), TRandomMot::GetMot(10, 2), login,
           TypeGenreUtilisateur::GU_Standard, QStringLiteral("doublon non autorisé sur le login"));
    refuse(QStringLiteral("Mlle"), QStringLiteral("UTSPR2"), TRandomMot::GetMot(10, 2), LoginHuitChiffresTestsUTI(),
           TypeGenreUtilisateur::GU_SuperUtilisateur, QStringLiteral("doublon non autorisé sur certains genres"));
}

void TTestServicesBaseUtilisateurs::TesterModificationLoginUtilisateur()
{
    const auto service = GetServiceUtilisateurDeBase(FBase);
    const uint32_t premier = CreerUtilisateurTest(true);
    const QString login = QStringLiteral("éàç");
    Aide([&] { service->ModifierLogin(premier, LoginTestsUTI(login)); });
    Check(LireUtilisateurTestsUTI(FBase, premier).LoginUtilisateur.MemeValeurQue(login));
    const uint32_t second = CreerUtilisateurTest(true);
    Refuse([&] { service->ModifierLogin(second, LoginTestsUTI(login)); },
           QStringLiteral("doublon non autorisé sur le login"));
}

void TTestServicesBaseUtilisateurs::TesterModificationMotDePasseUtilisateur()
{
    const uint32_t utilisateur = CreerUtilisateurTest(true);
    TypeMotDePasseChiffre mdp;
    mdp.SetEnClair(QStringLiteral("a!b;é?Zq"));
    Aide([&] { GetServiceUtilisateurDeBase(FBase)->ModifierMotDePasse(utilisateur, mdp); });
    Check(LireUtilisateurTestsUTI(FBase, utilisateur).MotDePasse.MemeValeurQue(mdp));
}

void TTestServicesBaseUtilisateurs::TesterModificationAdminPotentielUtilisateur()
{
    const uint32_t utilisateur = CreerUtilisateurTest(true);
    for (bool valeur : {false, true}) {
        Aide([&] { GetServiceUtilisateurDeBase(FBase)->ModifierAdminPotentiel(utilisateur, valeur); });
        Check(LireUtilisateurTestsUTI(FBase, utilisateur).AdminPotentiel == valeur);
    }
}

void TTestServicesBaseUtilisateurs::TesterModificationMDPModifiableUtilisateur()
{
    const uint32_t utilisateur = CreerUtilisateurTest(true);
    for (bool valeur : {false, true}) {
        Aide([&] { GetServiceUtilisateurDeBase(FBase)->ModifierMDPModifiable(utilisateur, valeur); });
        Check(LireUtilisateurTestsUTI(FBase, utilisateur).MDPModifiable == valeur);
    }
}

void TTestServicesBaseUtilisateurs::TesterModificationEmailUtilisateur()
{
    const uint32_t utilisateur = CreerUtilisateurTest(true);
    const QString email = QStringLiteral("essai@exemple.invalid");
    Aide([&] { GetServiceUtilisateurDeBase(FBase)->ModifierEmail(utilisateur, email); });
    Check(LireUtilisateurTestsUTI(FBase, utilisateur).Email == email);
}

void TTestServicesBaseUtilisateurs::TesterModificationIdentifiantLDAPUtilisateur()
{
    const uint32_t utilisateur = CreerUtilisateurTest(true);
    Aide([&] { GetServiceUtilisateurDeBase(FBase)->ModifierIdentifiantLDAP(utilisateur, QStringLiteral("ID_LDAP")); });
    Check(LireUtilisateurTestsUTI(FBase, utilisateur).IdentifiantLDAP == QStringLiteral("ID_LDAP"));
}

void TTestServicesBaseUtilisateurs::TesterModificationNomUtilisateur()
{
    const auto service = GetServiceUtilisateurDeBase(FBase);
    const uint32_t premier = CreerUtilisateurTest(true);
    const QString prenom = TRandomMot::GetMot(10, 2);
    const QString nom = TRandomMot::GetMot(10, 2);
    Aide([&] {
        service->ModifierPrenom(premier, prenom);
        service->ModifierNom(premier, nom);
    });
    const TypeUtilisateur u = LireUtilisateurTestsUTI(FBase, premier);
    Check(u.Prenom == prenom && u.Nom == nom);
    const uint32_t second = CreerUtilisateurTest(true);
    Refuse(
        [&] {
            service->ModifierPrenom(second, prenom);
            service->ModifierNom(second, nom);
        },
        QStringLiteral("doublon non autorisé sur le nom/prénom"));
}

void TTestServicesBaseUtilisateurs::TesterSuppressionUtilisateur()
{
    const auto service = GetServiceUtilisateurDeBase(FBase);
    const uint32_t seul = CreerUtilisateurTest(false);
    Aide([&] { service->Supprimer(seul); });
    Check(!FBase->XiUtilisateur()->Existe(seul));

    const uint32_t utilisateur = CreerUtilisateurTest(false);
    const uint32_t s1 = ServeurDonneesAffectation();
    const uint32_t s2 = ServeurDonneesAffectation();
    const uint32_t a1 = CreerAffectationUtilisateurTest(false, s1, 0, utilisateur);
    // In single-server mode the same server in a second group: an assignment is one per user and
    // server.
    const uint32_t a2 = s2 == s1 ? 0 : CreerAffectationUtilisateurTest(false, s2, 0, utilisateur);
    Aide([&] { service->Supprimer(utilisateur); });
    Check(!FBase->XiUtilisateur()->Existe(utilisateur) && !FBase->XiAffectationUtilisateur()->Existe(a1) &&
          !FBase->XiAffectationUtilisateur()->Existe(a2));
}

// ---- assignments ---------------------------------------------------------------------------

void TTestServicesBaseUtilisateurs::TesterCreationAffectationUtilisateur()
{
    CreerAffectationUtilisateurTest(true, 0, 0, 0);
}

void TTestServicesBaseUtilisateurs::TesterModificationGroupeAffectationUtilisateur()
{
    const uint32_t affectation = CreerAffectationUtilisateurTest(true, 0, 0, 0);
    const uint32_t groupe = CreerGroupeUtilisateursTest(true);
    Aide([&] { GetServiceAffectationUtilisateurDeBase(FBase)->ModifierGroupe(affectation, groupe); });
    TypeAffectationUtilisateur a;
    FBase->XiAffectationUtilisateur()->GetArticle(affectation, a);
    Check(a.NumeroGroupeUtilisateurs == groupe);
}

void TTestServicesBaseUtilisateurs::TesterSuppressionAffectationUtilisateur()
{
    const uint32_t affectation = CreerAffectationUtilisateurTest(false, 0, 0, 0);
    Aide([&] { GetServiceAffectationUtilisateurDeBase(FBase)->Supprimer(affectation); });
    Check(!FBase->XiAffectationUtilisateur()->Existe(affectation));
}

} // namespace orv
