/*
 * Checks the decisions behind the main menu's service commands and access checks, using free
 * functions that take plain values, callbacks or a parameters object. For services,
 * CommandesServicesMenu decides what is enabled, then CommandeServiceMenu turns a chosen command
 * into a request for the tool or a refusal, whose text for removals matches
 * RefusSuppressionService. For access, AccesCommandeMenu maps a command name to a kind, and
 * AccesCommandeAccorde combines that kind with the lock state and, where needed, a login callback.
 * The tests share no fixture, so each one builds its own inputs.
 */
#include "admin/model/CommandesMenuPrincipal.h"
#include "controller/tests/ParametresServiceEssai.h"

#include "foundation/ObjetInterfacable.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace orv {
namespace {

// The enabling follows the service manager's answer at each opening, whoever runs the program.
TEST(CommandesMenuPrincipalTest, ServiceCommandsFollowTheInstalledState)
{
    // Service, Etat, Autres and TousVisible are inputs, the last three fields the expected result.
    // Creer holds exactly when Etat is 0 and Supprimer is its opposite. SupprimerTous needs both
    // Autres and TousVisible: the last row has other services but a hidden command, so it expects
    // false.
    struct Cas
    {
        const char* Nom;
        // Running as the service leaves the removals enabled; the refusal comes later, when the
        // command is carried out.
        bool Service;
        uint32_t Etat;
        bool Autres;
        bool TousVisible;
        bool Creer, Supprimer, SupprimerTous;
    } const cas[] = {
        {"not installed", false, 0, false, true, true, false, false},
        {"installed, stopped", false, 1, true, true, false, true, true},
        {"installed, running", false, 4, true, true, false, true, true},
        {"running as the service", true, 4, true, true, false, true, true},
        {"others, command hidden", false, 0, true, false, true, false, false},
    };
    for (const Cas& c : cas) {
        int lectures = 0;
        // Both callbacks capture locals of this iteration by reference, so services must not
        // outlive it.
        TypeServicesSystemeMenu services{[&] {
                                             ++lectures;
                                             return c.Etat;
                                         },
                                         [&] { return c.Autres; }};
        const TypeCommandesServicesMenu commandes = CommandesServicesMenu(c.Service, c.TousVisible, services);
        EXPECT_EQ(commandes.Creer, c.Creer) << c.Nom;
        EXPECT_EQ(commandes.Supprimer, c.Supprimer) << c.Nom;
        EXPECT_EQ(commandes.SupprimerTous, c.SupprimerTous) << c.Nom;
        // The label depends on Service alone: the third row has a running service, yet this
        // process was started by hand.
        EXPECT_EQ(commandes.LibelleEtat, c.Service ? u"Lancé par un service système"_s : u"Lancé manuellement"_s)
            << c.Nom;
        // A single read keeps Creer and Supprimer consistent; with two, the state could change in
        // between.
        EXPECT_EQ(lectures, 1) << c.Nom;
    }
    // No manager to ask: creation is offered, nothing is removed.
    const TypeCommandesServicesMenu sans = CommandesServicesMenu(false, true, {});
    EXPECT_TRUE(sans.Creer);
    EXPECT_FALSE(sans.Supprimer);
    // TousVisible is true here, so the refusal comes from the absent callbacks and not from a
    // hidden command.
    EXPECT_FALSE(sans.SupprimerTous);
}

// An empty optional means the removal may go ahead; otherwise it holds the text to show.
TEST(CommandesMenuPrincipalTest, RemovalsAreRefusedOnlyWhileRunningAsTheService)
{
    EXPECT_FALSE(RefusSuppressionService(false, u"Contrôleur ORVENTA"_s));
    const std::optional<QString> refus = RefusSuppressionService(true, u"Contrôleur ORVENTA"_s);
    ASSERT_TRUE(refus);
    // The product name occurs twice in the message, so comparing the whole text catches a missed
    // substitution.
    EXPECT_EQ(*refus, u"Cette commande nécessite que Contrôleur ORVENTA ne soit pas démarré en tant que service "
                      u"système. Lancez Contrôleur ORVENTA à partir du menu Démarrer > Programmes > ... et réactivez "
                      u"la commande."_s);
}

// The tools that reach the whole base and the password dialog are no longer open to a locked
// screen; a command nobody listed asks the most rather than nothing.
TEST(CommandesMenuPrincipalTest, AccessChecksOfTheCommands)
{
    using A = TypeAccesCommande;
    // Names match exactly: "cmdquitter" differs from "CmdQuitter" only by case and gets the
    // strictest level, like an unknown command.
    const std::pair<QString, A> cas[] = {
        {u"CmdQuitter"_s, A::AC_Aucun},
        {u"CmdApropos"_s, A::AC_Aucun},
        {u"CmdModifierMotDePasse"_s, A::AC_SessionOuverte},
        {u"CmdGererProfilsMessagerie"_s, A::AC_Administrateur},
        {u"CmdMAJOV"_s, A::AC_Administrateur},
        {u"CmdActiverDesactiverMAJAuto"_s, A::AC_Administrateur},
        {u"CmdTestServiceBaseUTI"_s, A::AC_SuperUtilisateur},
        {u"CmdParcourirBaseProfils"_s, A::AC_SuperUtilisateur},
        {u"CmdInconnue"_s, A::AC_SuperUtilisateur},
        {u"cmdquitter"_s, A::AC_SuperUtilisateur},
    };
    for (const auto& [commande, acces] : cas) {
        EXPECT_EQ(AccesCommandeMenu(commande), acces) << commande.toStdString();
    }
}

// Which login a command of each kind asks for, locked or not, and whether a refused or
// cancelled login leaves the command undone.
TEST(CommandesMenuPrincipalTest, TheAccessCheckAskedForEachKind)
{
    using A = TypeAccesCommande;
    struct Cas
    {
        A Acces;
        bool Verrouille;
        bool Reponse;
        bool Accorde;
        // The expected callback arguments, AAdmin then AReafficher, one pair per call. Empty means
        // no login is asked: the first two rows answer false and are still granted.
        std::vector<std::pair<bool, bool>> Questions;
    } const cas[] = {
        {A::AC_Aucun, true, false, true, {}},
        {A::AC_SessionOuverte, false, false, true, {}},
        {A::AC_SessionOuverte, true, true, true, {{false, false}}},
        {A::AC_SessionOuverte, true, false, false, {{false, false}}},
        {A::AC_Administrateur, false, true, true, {{true, true}}},
        {A::AC_Administrateur, true, false, false, {{true, true}}},
        {A::AC_SuperUtilisateur, false, false, false, {{true, true}}},
        {A::AC_SuperUtilisateur, true, true, true, {{true, true}}},
    };
    for (const Cas& c : cas) {
        std::vector<std::pair<bool, bool>> questions;
        // Each call is recorded before it answers, so a repeated prompt would lengthen the list
        // and fail the comparison.
        const bool accorde = AccesCommandeAccorde(c.Acces, c.Verrouille, [&](bool AAdmin, bool AReafficher) {
            questions.emplace_back(AAdmin, AReafficher);
            return c.Reponse;
        });
        EXPECT_EQ(accorde, c.Accorde) << int(c.Acces) << ' ' << c.Verrouille;
        EXPECT_EQ(questions, c.Questions) << int(c.Acces) << ' ' << c.Verrouille;
    }
    EXPECT_FALSE(AccesCommandeAccorde(A::AC_Administrateur, false, {})) << "no check to ask: refused";
    EXPECT_TRUE(AccesCommandeAccorde(A::AC_Aucun, false, {}));
}

// Three outcomes are told apart: no value for a command that is not about services, a refusal with
// a default request, or a filled request without refusal.
TEST(CommandesMenuPrincipalTest, ServiceCommandsHandTheToolTheirRequestOrRefuse)
{
    using G = TypeGenreActionServiceWindows;
    auto parametres =
        CreerRef<TParametresServiceEssai>(u"-rep /srv/ov"_s, u"groupe"_s, QStringList{u"network.target"_s});
    // The two names differ so that a swap shows: NomApplication takes the longer one, the refusal
    // text the shorter.
    const QString produit = u"Contrôleur ORVENTA"_s, application = u"Contrôleur ORVENTA 2013"_s;

    EXPECT_FALSE(CommandeServiceMenu(u"CmdQuitter"_s, false, parametres.get(), application, produit));

    // Creation and removal fill the same fields; only Action differs.
    for (const auto& [commande, action] : {std::pair{u"CmdEnregistrerLeService"_s, G::GASW_Creation},
                                           std::pair{u"CmdDesEnregistrerLeService"_s, G::GASW_Suppression}}) {
        const auto issue = CommandeServiceMenu(commande, false, parametres.get(), application, produit);
        ASSERT_TRUE(issue) << commande.toStdString();
        EXPECT_FALSE(issue->Refus) << commande.toStdString();
        const TypeParamConfigAdminWindows& r = issue->Requete;
        EXPECT_EQ(r.Titre, u"Gestion des services système"_s);
        EXPECT_EQ(r.Affichages, 0);
        EXPECT_FALSE(r.ModeSilencieux);
        EXPECT_EQ(r.ServiceWindows.Action, action);
        EXPECT_EQ(r.ServiceWindows.NomApplication, application);
        EXPECT_EQ(r.ServiceWindows.Identifiant, u"orventa-controleur"_s);
        EXPECT_EQ(r.ServiceWindows.Titre, u"Contrôleur ORVENTA"_s);
        EXPECT_EQ(r.ServiceWindows.LigneDeCommande, u"-rep /srv/ov"_s);
        EXPECT_EQ(r.ServiceWindows.Dependances, QStringList{u"network.target"_s});
    }
    // Null parameters are accepted here because the services are picked by a title criterion, so
    // Identifiant stays empty.
    const auto tous = CommandeServiceMenu(u"CmdDesEnregistrerLesServices"_s, false, nullptr, application, produit);
    ASSERT_TRUE(tous);
    EXPECT_FALSE(tous->Refus);
    EXPECT_EQ(tous->Requete.ServiceWindows.Action, G::GASW_SuppressionServicesWindowsTramontis);
    EXPECT_EQ(tous->Requete.ServiceWindows.CritereTitre, u"OV"_s);
    EXPECT_TRUE(tous->Requete.ServiceWindows.Identifiant.isEmpty());

    // Run as the service, both removals refuse and the tool is not asked; creating still may.
    for (const QString& commande : {u"CmdDesEnregistrerLeService"_s, u"CmdDesEnregistrerLesServices"_s}) {
        const auto issue = CommandeServiceMenu(commande, true, parametres.get(), application, produit);
        ASSERT_TRUE(issue && issue->Refus) << commande.toStdString();
        EXPECT_EQ(*issue->Refus, *RefusSuppressionService(true, produit));
        // A refusal carries a default request, so no half-filled action can reach the tool.
        EXPECT_EQ(issue->Requete, TypeParamConfigAdminWindows{});
    }
    EXPECT_FALSE(
        CommandeServiceMenu(u"CmdEnregistrerLeService"_s, true, parametres.get(), application, produit)->Refus);

    // Without the service's parameters the tool would get a nameless service.
    const auto sans = CommandeServiceMenu(u"CmdEnregistrerLeService"_s, false, nullptr, application, produit);
    ASSERT_TRUE(sans && sans->Refus);
    EXPECT_EQ(sans->Requete, TypeParamConfigAdminWindows{});
}

} // namespace
} // namespace orv
