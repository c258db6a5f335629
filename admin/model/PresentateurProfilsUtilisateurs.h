#pragma once
// The profiles screen's rules without a display: the profiles in name order with their kind,
// who may change which profile, the name and kind edits, creation and deletion, the category
// remembered across profiles, the rights record of the current profile with the click rules of
// its check boxes, and the automatic disconnection. Every change goes through the user base's
// write functions; a refusal shows one error and writes nothing; a write that fails is ignored,
// the next read showing what the base holds.
//
// Main thread only.

#include "admin/model/TableDroitsProfil.h"
#include "platform/rtl/ResourceString.h"
#include "userbase/TableUTI_GroupeUtilisateurs.h"

#include <QString>
#include <optional>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_Nouveau, u"Nouveau")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_CliquezPourCreer, u"Cliquez ici pour créer un profil")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_ProfilsUtilisation, u"Profils d'utilisation")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_AutorisationsModification, u"Autorisations de profil de modification")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_AutorisationsDuProfil, u"Autorisations du profil")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_Type, u"Type")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_Nom, u"Nom")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_Categorie, u"Catégorie")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_ProfilAdministrationIntouchable,
                   u"Il est impossible de modifier ou de supprimer le profil d'utilisation ")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_ProfilAffecte,
                   u"Impossible de modifier ou de supprimer un profil d'utilisation dans lequel sont affectés des "
                   u"utilisateurs pour au moins un planning !")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_GroupeExistant, u"Groupe déjà existant")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_ConfirmerModification, u"Confirmez-vous cette modification ?")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_VraimentSupprimer,
                   u"Voulez-vous vraiment supprimer le profil d'utilisation")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_UtilisateursAffectes,
                   u"Des utilisateurs sont affectés dans le profil d'utilisation")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_ConfirmerSuppression, u"Confirmez-vous cette suppression ?")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_DeconnexionAutomatique, u"Déconnexion automatique")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_TexteDeconnexion,
                   u"Déconnecter les utilisateurs de ce profil en cas d'inactivité supérieure à %d mn.")
ORV_RESOURCESTRING(EcrListeProfilsUtilisateurs_RS_OVNET,
                   u"(*) Autorisations utilisées aussi lors de la connexion à l'Espace Secrétariat")

// The control names the end-to-end program finds.
inline constexpr char16_t NomListeProfilsUtilisateurs[] = u"ListeProfilsUtilisateurs";
inline constexpr char16_t NomListeCategorie[] = u"ListeCategorie";
inline constexpr char16_t NomCBDeconnexionAutomatique[] = u"CBDeconnexionAutomatique";
inline constexpr char16_t NomEditDelaiDeconnexion[] = u"EditDelaiDeconnexion";
inline constexpr int LongueurMaxNomProfil = 32;
inline constexpr int DelaiDeconnexionMaxMinutes = 9999;

// "ADMIN", "MODIF", "CONSULT" for every other kind.
QString TexteGenreProfil(TypeGenreAutorisation AGenre);
// The disconnection text split at its first " %d ": the check box's caption and the label's.
std::pair<QString, QString> LegendesDeconnexion(const QString& ATexte);
// The group's rights with the 78 shown ones replaced and every other stored right kept, written
// through the user base; False when the group is missing, an administrators group or unchanged.
bool EnregistrerDroitsProfilConserves(uint32_t ANumeroGroupe, const TypeDroitsProfil& ADroits);

struct TypeEtatDeconnexion
{
    bool Active = false; // the check box may be clicked
    bool Coche = false;
    bool EditActif = false;
    uint32_t Minutes = 0;
    bool operator==(const TypeEtatDeconnexion&) const = default;
};

struct TypeEtatCaseDroit
{
    bool Coche = false;
    bool Active = false;
    bool operator==(const TypeEtatCaseDroit&) const = default;
};

class TPresentateurProfilsUtilisateurs
{
public:
    TPresentateurProfilsUtilisateurs();

    // The profile whose rights are shown is the process's, so that it survives the screen.
    static uint32_t ProfilCourant();
    static void SetProfilCourant(uint32_t ANumero);

    // Whether the connected user is the supervisor; the number is not kept.
    void SetUtilisateurConnecte(uint32_t ANumeroUtilisateur);
    bool Superviseur() const { return FSuperviseur; }

    // Profiles list: data rows counted from 1, in the name index's order.
    int NombreProfils() const;
    uint32_t ProfilDeLigne(int ALigne) const;
    int LigneDuProfil(uint32_t ANumero) const;
    QString TexteCellule(int ALigne, int AColonne) const;
    // The administrators group's cells are painted as not editable.
    bool LigneNonEditable(int ALigne) const;
    QString TexteFantome(int ALigne) const { return TexteCellule(ALigne, 0); }

    // The refresh's texts and counts for the current profile.
    bool ProfilLisible(TypeGroupeUtilisateurs* AGroupe = nullptr) const;
    QString TitreAutorisations() const;
    int NombreCategories() const;
    QString LibelleCategorieLigne(int ALigne) const;
    uint8_t IndexCategorie() const { return FIndexCategorie; }
    TypeGenreAutorisation GenreCourant() const;

    // A selection of ANombre rows, ALigne the one selected: the current profile changes and the
    // category row to select is answered (0 when nothing is shown).
    int Selectionner(int ANombre, int ALigne);
    // A category row chosen: the index is remembered and the group box to show answered.
    std::optional<TypeBoiteDroits> SelectionnerCategorie(int ALigne);
    std::optional<TypeBoiteDroits> BoiteAffichee() const;

    // Asked before an edit or a deletion of an existing row; an error shown when refused.
    bool RequeteModification(int ALigne);
    // The name typed on a row (0: the creation line). True when it counts as a modification.
    bool EditerNom(int ALigne, const QString& ANom);
    // Whether the last EditerNom refused a name another profile has: the input opens again with
    // what was typed.
    bool NomRefuseCommeExistant() const { return FNomRefuse; }
    // A click on the kind of a row; True when the screen is to show "Généralités" again.
    bool BasculerType(int ALigne);
    // The current profile's deletion after its question; True when it was deleted.
    bool Supprimer();

    // Rights of the current profile.
    void AfficherDroits();
    const TypeDroitsProfil& Droits() const { return FDroits; }
    // The enabling rule, before the pairs that also need another right.
    bool ModificationDroitsPermise() const;
    TypeEtatCaseDroit EtatCase(const TypeCaseDroit& ACase) const;
    // A click leaving the box in the state AEtat; True when something was written.
    bool Cliquer(const TypeCaseDroit& ACase, bool AEtat);
    // The consultation layout of the notation box: the modification rights hidden, the two
    // consultation ones moved up.
    bool NotationConsultation() const { return GenreCourant() == TypeGenreAutorisation::GA_Consult; }

    TypeEtatDeconnexion EtatDeconnexion() const;
    void CocherDeconnexion(bool ACoche);
    // The minutes typed, bounded to 0..9999.
    void SaisirDelaiDeconnexion(int64_t AMinutes);

private:
    bool CaseActive(const TypeCaseDroit& ACase) const;
    void GarantirDroitOnglet();
    bool GroupeAdministrateurs(uint32_t ANumero) const;

    uint8_t FIndexCategorie = 0;
    int FLigneCategorie = 0;
    bool FSuperviseur = false;
    bool FNomRefuse = false;
    TypeDroitsProfil FDroits;
};

} // namespace orv
