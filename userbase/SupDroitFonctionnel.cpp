/*
 * Upgrades a group's GCM_ZUB rights by decoding the stored bytes into a set, applying each step
 * that the file's version calls for, and encoding the set again. The steps add up: a 1.x file goes
 * through its own branch and then both later ones. Their order matters, because later steps test
 * or reuse right numbers that earlier ones changed.
 */
#include "userbase/SupDroitFonctionnel.h"

#include "tables/file/I_NetBase.h"
#include "userbase/TableUTI_GroupeUtilisateurs.h"
#include "userbase/Type_DroitsFonctionnels.h"

namespace orv {

namespace {

void AdapterDroitsGroupeVersion(const TypeVersion& AVersionFichier, TypeGroupeUtilisateurs& AGroupe)
{
    using GA = TypeGenreAutorisation;
    const TypeVersion v(AVersionFichier, 4);
    const GA niveau = AGroupe.Autorisations;
    const bool niveauBas = niveau == GA::GA_ModifRestreinte || niveau == GA::GA_Consult;
    std::vector<uint8_t>& stockes = AGroupe.Droits[TypeGenreClientMetier::GCM_ZUB];
    TypeEnsembleDroits s = TableauVersDroits(stockes);

    if (v.Numeros[0] == 1) {
        const uint32_t quatrieme = v.Numeros[3];
        if (quatrieme == 1)
            s.Inclure(5);
        else if (quatrieme >= 5 && quatrieme <= 7) {
            if (niveau == GA::GA_Modif) {
                // Right 29 of those files became right 55.
                if (s.Contient(29))
                    s.Inclure(55);
                s.Inclure({35, 56, 57, 58, 59});
                s.Exclure(34);
            } else if (niveauBas) {
                s.Inclure(55);
                s.Exclure({56, 57, 58, 59});
            }
        } else if (quatrieme == 8) {
            if (niveau == GA::GA_Modif)
                s.Inclure(60);
            else if (niveauBas)
                s.Exclure(60);
        }
        s.Inclure(61);
    } else if (v == TypeVersion{3, 0, 0, 0} && niveau == GA::GA_Modif) {
        if (s.Contient(62)) {
            s.Inclure(36);
            s.Exclure(62);
        }
        if (s.Contient(63)) {
            s.Inclure(37);
            s.Exclure(63);
        }
        // That version stored right 37 with the opposite meaning.
        if (s.Contient(37))
            s.Exclure(37);
        else
            s.Inclure(37);
    }
    if (v < TypeVersion{3, 0, 2, 0}) {
        s.Inclure({42, 62, 63, 64, 65});
        if (s.Contient(20))
            s.Inclure(40);
        if (s.Contient(18))
            s.Inclure(38);
        if (s.Contient(19))
            s.Inclure(39);
        if (s.Contient(60))
            s.Inclure({67, 68});
    }
    if (v < TypeVersion{3, 0, 2, 1}) {
        s.InclureIntervalle(42, 49);
        s.Inclure({69, 70, 71});
    }
    // stockes refers into AGroupe, so this assignment is what changes the group. It runs for each
    // version, even when no step applied.
    stockes = DroitsVersTableau(s);
}

} // namespace

void TInterventionsBaseUtilisateursOV::AdapterDroitsGroupe(IInfosNetBase& AContexte, TypeGroupeUtilisateurs& AGroupe)
{
    AdapterDroitsGroupeVersion(AContexte.GetVersionFichier(), AGroupe);
}

} // namespace orv
