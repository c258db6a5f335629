/*
 * Builds the table of this directory's units, each a name with one function to initialise it and
 * one to finalise it, and hands it out through a single accessor. The first row is implemented
 * here: it registers the screens' factory in the extension dictionary and takes it out again. The
 * other rows point to functions declared by the included headers.
 */
#include "admin/widgets/FabriqueEcransControleur.h"
#include "admin/widgets/FicheListeServeursPlanning.h"
#include "admin/widgets/FicheListeUtilisateurs.h"
#include "admin/widgets/FicheListesAffectationUtilisateurs.h"
#include "admin/widgets/FicheParametresControleur.h"
#include "admin/widgets/FicheProfilsUtilisateurs.h"
#include "admin/widgets/FichesSecuriteClientServeur.h"
#include "admin/widgets/FrameConfigAdminWindows.h"
#include "foundation/DictionnaireExtensions.h"
#include "platform/Unites.h"

namespace orv {

namespace {

// The screens' factory: a program that links the screens finds them; one that does not runs
// headless.
void InitialiserFabriqueEcrans()
{
    // Checked first, so a second call adds nothing and a factory already registered under this IID
    // stays in place.
    if (!TSingletonDictionnaireExtensions::GetExtension(IFabriqueEcransControleur::IID))
        TSingletonDictionnaireExtensions::AjouterExtension(
            IFabriqueEcransControleur::IID, Ref<IFabriqueEcransControleur>(CreerRef<TFabriqueEcransControleur>()));
}

void FinaliserFabriqueEcrans()
{
    // Finalising when no factory is registered does nothing.
    if (TSingletonDictionnaireExtensions::GetExtension(IFabriqueEcransControleur::IID))
        TSingletonDictionnaireExtensions::SupprimerExtension(IFabriqueEcransControleur::IID);
}

// Units append their rows here in the order their initialisations depend on each other.
TypeUnite GUnites[] = {
    {"FabriqueEcransControleur", &InitialiserFabriqueEcrans, &FinaliserFabriqueEcrans},
    {"EcrListeProfilsUtilisateurs", &EnregistrerFicheProfilsUtilisateurs, &RetirerFicheProfilsUtilisateurs},
    {"EcrListesAffectationUtilisateurs", &EnregistrerFicheListesAffectationUtilisateurs,
     &RetirerFicheListesAffectationUtilisateurs},
    {"FicheListeUtilisateurs", &InitialiserFicheListeUtilisateurs, &FinaliserFicheListeUtilisateurs},
    {"EcrListeServeursPlanning", &InitialiserFicheListeServeursPlanning, &FinaliserFicheListeServeursPlanning},
    {"ConfigAdminWindowsEcrans", &InitialiserUniteConfigAdminWindowsEcrans, &FinaliserUniteConfigAdminWindowsEcrans},
    {"EslParametresControleur", &InitialiserFicheParametresControleur, &FinaliserFicheParametresControleur},
    {"FichesSecuriteClientServeur", &InitialiserFichesSecuriteClientServeur, &FinaliserFichesSecuriteClientServeur},
};
} // namespace

const TableUnites& TableUnites_admin_widgets()
{
    // The row count is computed from the array, so a row added above needs no change here. The
    // static is built on the first call, and the returned reference stays valid afterwards.
    static const TableUnites table{"admin_widgets", GUnites, int(sizeof(GUnites) / sizeof(GUnites[0]))};
    return table;
}

} // namespace orv
