// Page "ecrans-fenetre": the controller's main window locked under the product picture, the
// login in super-user mode, the password change as it opens, and the about box. Without a user
// base the window stays locked and the password dialog proposes nobody.

#include "Galerie.h"

#include "admin/widgets/DialoguesAdmin.h"
#include "admin/widgets/FormServeurLicences.h"

using namespace orv;

namespace galerie {

std::vector<TypeVignette> RendrePageEcransFenetre()
{
    std::vector<TypeVignette> vignettes;
    {
        TypeServicesFenetrePrincipale services;
        services.ServeurActif = [] { return false; };
        services.TitreApplication = [] { return QStringLiteral("ORVENTA Contrôleur"); };
        TFormServeurLicences fenetre(services);
        fenetre.resize(800, 520);
        fenetre.Presentateur().MettreAJourEtatServeur();
        vignettes.push_back({QStringLiteral("FormServeurLicences"), QStringLiteral("verrouillee"), Capture(fenetre)});
    }
    {
        TPasswordDlgSkinee dialogue;
        dialogue.Preparer(QString::fromUtf16(LoginSuperUtilisateur), true, QString());
        vignettes.push_back(
            {QStringLiteral("PasswordDlgSkinee"), QStringLiteral("super-utilisateur"), Capture(dialogue)});
    }
    {
        TEcranMotDePasse ecran;
        ecran.Ouvrir();
        vignettes.push_back({QStringLiteral("EcranMotDePasse"), QStringLiteral("ouverture"), Capture(ecran)});
    }
    {
        TAboutBox boite;
        vignettes.push_back({QStringLiteral("AboutBox"), QStringLiteral("normal"), Capture(boite)});
    }
    return vignettes;
}

} // namespace galerie
