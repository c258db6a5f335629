#include "admin/model/CommandesMenuPrincipal.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orv {
namespace {

// The enabling follows the service manager's answer at each opening, whoever runs the program.
TEST(CommandesMenuPrincipalTest, ServiceCommandsFollowTheInstalledState)
{
    struct Cas
    {
        const char* Nom;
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
        TypeServicesSystemeMenu services{[&] {
                                             ++lectures;
                                             return c.Etat;
                                         },
                                         [&] { return c.Autres; }};
        const TypeCommandesServicesMenu commandes = CommandesServicesMenu(c.Service, c.TousVisible, services);
        EXPECT_EQ(commandes.Creer, c.Creer) << c.Nom;
        EXPECT_EQ(commandes.Supprimer, c.Supprimer) << c.Nom;
        EXPECT_EQ(commandes.SupprimerTous, c.SupprimerTous) << c.Nom;
        EXPECT_EQ(commandes.LibelleEtat, c.Service ? u"Lancé par un service système"_s : u"Lancé manuellement"_s)
            << c.Nom;
        EXPECT_EQ(lectures, 1) << c.Nom;
    }
    // No manager to ask: creation is offered, nothing is removed.
    const TypeCommandesServicesMenu sans = CommandesServicesMenu(false, true, {});
    EXPECT_TRUE(sans.Creer);
    EXPECT_FALSE(sans.Supprimer);
    EXPECT_FALSE(sans.SupprimerTous);
}

TEST(CommandesMenuPrincipalTest, RemovalsAreRefusedOnlyWhileRunningAsTheService)
{
    EXPECT_FALSE(RefusSuppressionService(false, u"Contrôleur ORVENTA"_s));
    const std::optional<QString> refus = RefusSuppressionService(true, u"Contrôleur ORVENTA"_s);
    ASSERT_TRUE(refus);
    EXPECT_EQ(*refus, u"Cette commande nécessite que Contrôleur ORVENTA ne soit pas démarré en tant que service "
                      u"système. Lancez Contrôleur ORVENTA à partir du menu Démarrer > Programmes > ... et réactivez "
                      u"la commande."_s);
}

// The tools that reach the whole base and the password dialog are no longer open to a locked
// screen; a command nobody listed asks the most rather than nothing.
TEST(CommandesMenuPrincipalTest, AccessChecksOfTheCommands)
{
    using A = TypeAccesCommande;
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
    for (const auto& [commande, acces] : cas)
        EXPECT_EQ(AccesCommandeMenu(commande), acces) << commande.toStdString();
}

} // namespace
} // namespace orv
