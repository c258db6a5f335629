#pragma once
// The users list's rules without a display: which users are rows and in what order, what each
// cell shows and on which ground, who may edit which cell and what an edit writes, the creation
// walk (login, name, first name) with its pending values, where an input goes next, deletion,
// and the deferred recovery of a previous version's user base. The frame (admin/widgets) runs the
// in-place inputs and paints; it asks the presenter before and after each input.
//
// Every write goes through the user base's services, so their own rights apply too.
// Main thread only.

#include "controller/TraitementDiffere.h"
#include "controller/VerrouillageAdmin.h"
#include "foundation/MotDePasseChiffre.h"
#include "platform/rtl/ResourceString.h"
#include "tables/memory/Xi.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orv {

class TIndexComparaison_;

ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_Titre, u"Utilisateurs ORVENTA")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_Creation, u"Cliquez ici pour créer un utilisateur")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_RecupererUtilisateurs,
                   u"Récupérer les utilisateurs d'une version précédente")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_ImportLDAP, u"Import LDAP")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_ImportTexte, u"Import texte")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_ModifLoginImpossible, u"Impossible de modifier l'identifiant de connexion")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_ModifNomImpossible, u"Impossible de modifier le nom de l'utilisateur")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_ModifPrenomImpossible, u"Impossible de modifier le prénom de l'utilisateur")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_ModifCiviliteImpossible,
                   u"Impossible de modifier la civilité de l'utilisateur")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_ModifVerrouImpossible,
                   u"Impossible de modifier le verrouillage du mot de passe pour l'utilisateur")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_ModifMotDePasseImpossible,
                   u"Impossible de modifier le mot de passe de l'utilisateur")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_SeulSPRMotsDePasse, u"Seul le SPR peut modifier les mots de passe.")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_IdentifiantExistant, u"Identifiant déjà existant")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_UtilisateurExistant, u"Cet utilisateur existe déjà")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_SuperviseurAdministrateur, u"Le superviseur est toujours administrateur !")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_SeulSPRAdministrateur,
                   u"Seul le SPR peut permettre à un utilisateur de devenir administrateur.")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_DejaAdministrateur,
                   u"Cet utilisateur est déjà administrateur d'un planning.")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_ModificationImpossible, u"Modification impossible !")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_SuppressionSPR, u"Il est impossible de supprimer l'utilisateur SPR.")
ORV_RESOURCESTRING(
    EcrListeUtilisateurs_RS_SuppressionAffecte,
    u"Impossible de supprimer un utilisateur affecté à un profil d'utilisation pour au moins un planning !")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_ConfirmerSuppression, u"Voulez-vous vraiment supprimer l'utilisateur")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_HintAdm,
                   u"Administrateurs : Désigner dans cette colonne les utilisateurs qui pourront devenir "
                   u"administrateurs de planning")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_HintVerrou,
                   u"Verrou : pour interdire la modification du mot de passe par l'utilisateur")
// The password column never tells a password's length; an account without one says so.
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_MasqueMotDePasse, u"••••••")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_SansMotDePasse, u"(aucun)")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_FiltreRecuperation, u"Fichier utilisateurs |*.Prs;*.Profils")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_TitreRecuperation, u"Récupération des utilisateurs ...")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_AvertissementRecuperation_S,
                   u"Tous les utilisateurs, profils et plannings déjà existants vont être remplacés par ceux définis "
                   u"dans le fichier %s.")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_DesactivationRecuperation, u"Pour cela le contrôleur va être désactivé.")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_ConfirmerRecuperation, u"Confirmez-vous cette récupération ?")

// The display table: one record per listed user, ordered by its rank in the login index.
struct TypeAffUtilisateur
{
    uint32_t IdentUtil = 0;
    uint32_t Rang = 0;
};
BOOST_DESCRIBE_STRUCT(TypeAffUtilisateur, (), (IdentUtil, Rang))

class TXiAffUtilisateur : public TXi<TypeAffUtilisateur>
{
public:
    TXiAffUtilisateur();
    TIndexComparaison_* IndexRang() const { return FIndexRang; }

private:
    TIndexComparaison_* FIndexRang;
};

// The columns in the order the list adds them.
enum class TypeColonneUtilisateur : int32_t {
    Login,
    Nom,
    Prenom,
    Civilite,
    Admin,
    MotDePasse,
    Verrou,
    Email,
    TelFixe,
    TelPortable,
    Ldap
};
inline constexpr int32_t NombreColonnesUtilisateurs = 11;

struct TypeColonneListeUtilisateurs
{
    const char16_t* Nom;
    const char16_t* Titre;
    int32_t Largeur;
    // Empty: no title hint.
    QString (*Hint)();
};
extern const TypeColonneListeUtilisateurs ColonnesListeUtilisateurs[NombreColonnesUtilisateurs];

// What the frame opens over a cell once the presenter allowed it.
struct TypeSaisieUtilisateur
{
    // False: refused (the message was shown), a toggle already written, or nothing to edit.
    bool Ouvrir = false;
    // A toggle or a refusal changed the base (the list is to be refreshed).
    bool Modifie = false;
    QString Valeur;
    int32_t LongueurMax = 0;
    bool Requise = false;
    bool SelectionAuto = false;
    bool Masquee = false;
    // The go-on flag as the input starts; the frame keeps it only while the list can chain.
    bool Continuer = false;
};

class TPresentateurListeUtilisateurs
{
public:
    TPresentateurListeUtilisateurs();
    ~TPresentateurListeUtilisateurs();
    TPresentateurListeUtilisateurs(const TPresentateurListeUtilisateurs&) = delete;
    TPresentateurListeUtilisateurs& operator=(const TPresentateurListeUtilisateurs&) = delete;

    void SetUtilisateurConnecte(IUtilisateurConnecte* AConnecte);
    IUtilisateurConnecte* UtilisateurConnecte() const { return FConnecte.get(); }
    bool SuperviseurConnecte() const { return FSuperviseurConnecte; }

    // Rebuilds the display table; the row count follows.
    void Actualiser();
    int32_t NombreLignes() const;
    // Data rows count from 1; 0 when the row shows nobody.
    uint32_t UtilisateurDeLigne(int32_t ALigne) const;
    bool EstSuperviseur(uint32_t AUtilisateur) const;

    // Painting.
    QString TexteCellule(TypeColonneUtilisateur ACol, int32_t ALigne) const;
    bool FondNonEditable(TypeColonneUtilisateur ACol, int32_t ALigne) const;
    bool AfficheCoche(int32_t ALigne) const;
    bool AfficheVerrou(int32_t ALigne) const;
    // The password cell holds no password: shown plainly rather than as an empty cell.
    bool SansMotDePasse(int32_t ALigne) const;
    // The creation row's cells: the pending login and name, and, while a refusal of what was just
    // typed in one of its cells shows, that text rather than an empty cell behind the box.
    QString TexteCreation(TypeColonneUtilisateur ACol) const;
    QString TexteFantome(int32_t ALigne) const;

    // In-place editing; ACreation for the creation line (ALigne is then ignored).
    TypeSaisieUtilisateur DebuterSaisie(TypeColonneUtilisateur ACol, int32_t ALigne, bool ACreation);
    // The input was validated with ATexte and the go-on flag as it ended; answers whether the
    // base or a pending value changed.
    bool ValiderSaisie(TypeColonneUtilisateur ACol, int32_t ALigne, bool ACreation, const QString& ATexte,
                       bool AContinuer);
    void AnnulerSaisie(TypeColonneUtilisateur ACol, bool ACreation);
    // Whether the last ValiderSaisie refused a login already taken, or a name and first name
    // another user has ("Cet utilisateur existe déjà"): the input opens again with what was typed.
    bool RefuseCommeExistant() const { return FRefuseCommeExistant; }
    const TypeLoginChiffre& LoginEnAttente() const { return FLoginEnAttente; }
    const QString& NomEnAttente() const { return FNomEnAttente; }
    // The row an input goes to after a validated cell of an existing row; 0 when it ends.
    int32_t LigneSuivante(TypeColonneUtilisateur ACol, int32_t ALigne) const;

    // The list's delete command on the first selected row; True when the user was deleted.
    bool Supprimer(int32_t ALigne);

    // The versions offered for a recovery, and the one selected at first.
    static QStringList VersionsPrecedentes();
    static int32_t VersionParDefaut() { return 1; }

    // After every accepted change.
    std::function<void()> SurActualisation;

private:
    bool Lire(uint32_t ANumero, TypeUtilisateur& AUtilisateur) const;
    bool LireLigne(int32_t ALigne, uint32_t& ANumero, TypeUtilisateur& AUtilisateur) const;
    void Rafraichir();
    bool Creer(const QString& APrenom);

    std::unique_ptr<TXiAffUtilisateur> FTable;
    Ref<IUtilisateurConnecte> FConnecte;
    bool FSuperviseurConnecte = false;
    TypeLoginChiffre FLoginEnAttente;
    bool FRefuseCommeExistant = false;
    QString FNomEnAttente;
    // The creation cell being validated and its text, while ValiderSaisie runs.
    std::optional<std::pair<TypeColonneUtilisateur, QString>> FCreationEnValidation;
};

// What the recovery needs of the program; the frame fills it, tests script it.
struct TypeServicesRecuperationProfils
{
    std::function<bool()> ServeurActif;
    // The publication manager's deactivation with its resumption; False when it did not stop.
    std::function<bool()> Desactiver;
    // The server's activation with no protocol and no check.
    std::function<void()> Activer;
    // The file dialog: the proposed file, filter and title; False on cancel.
    std::function<bool(const QString& AProposition, const QString& AFiltre, const QString& ATitre, QString& AChoix)>
        ChoisirFichier;
    // Empty when the file reads as a user base; otherwise why not.
    std::function<QString(const QString& AFichier)> Verifier;
    // The running base replaced by the file.
    std::function<bool(const QString& AFichier)> Remplacer;
};

// The services over the registered publication manager, server and user base; the file dialog
// is the caller's.
TypeServicesRecuperationProfils ServicesRecuperationProfilsParDefaut();
// Empty when the file opens read-only as a user base; otherwise the reason, as the replacement
// would give it.
QString VerifierFichierProfils(const QString& AFichier);
// Where a previous version's base is looked for: a folder per version in the home folder.
QString FichierProfilsPropose(const QString& AVersion);

class TTraitementImportProfilsDiffere : public TTraitementDiffere
{
    ORV_CLASSE(TTraitementImportProfilsDiffere, TTraitementDiffere)
public:
    TTraitementImportProfilsDiffere(const QString& AVersion, IUtilisateurConnecte* AConnecte, IInterface* AAutre,
                                    TypeServicesRecuperationProfils AServices);
    bool Executer() override;
    // False when the dialog was cancelled, the question declined or the file refused.
    bool RecupererFichierProfils(const QString& AProposition);

private:
    QString FVersion;
    Ref<IUtilisateurConnecte> FConnecte;
    TypeServicesRecuperationProfils FServices;
};

} // namespace orv
