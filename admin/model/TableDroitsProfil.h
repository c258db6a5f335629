#pragma once
// The profile screen's rights as data: every check box (its group box, caption, the record
// index it shows and sets, the right that index stands for, the handler's behaviour), which
// group boxes each category shows for each kind of profile, and the small rule tables between
// rights (what unticking clears, what a box also needs to be enabled, the work groups that must
// keep one open). The widgets build the boxes from these rows; the presenter applies the rules.

#include "userbase/Type_DroitsFonctionnels.h"
#include "userbase/Type_GenreAutorisation.h"

#include <QString>
#include <array>
#include <cstdint>
#include <span>

namespace orv {

// The seventeen group boxes, in the order they are created.
enum class TypeBoiteDroits : uint8_t {
    GBAutorisationGeneraliteModif,
    GBAutorisationMatiereModif,
    GBAutorisationProfModif,
    GBAutorisationDiplomeModif,
    GBAutorisationEleveModif,
    GBAutorisationSalleModif,
    GBAutorisationCoursModif,
    GBAutorisationCursusModif,
    GBAutorisationCalendriers,
    GBAutorisationAccesOnglets,
    GBAutorisationNotation,
    GBAutorisationPanneauLumineux,
    GBAutorisationMatiere,
    GBAutorisationProf,
    GBAutorisationDiplome,
    GBAutorisationSalle,
    GBAutorisationCours,
};
inline constexpr int NombreBoitesDroits = 17;

struct TypeDescriptionBoiteDroits
{
    TypeBoiteDroits Boite;
    const char16_t* Nom;
    const char16_t* Legende;
};
extern const std::array<TypeDescriptionBoiteDroits, NombreBoitesDroits> BoitesDroits;
const TypeDescriptionBoiteDroits& DescriptionBoite(TypeBoiteDroits ABoite);

// How a click behaves beyond setting its own index: the plain family, one of the four
// dependencies, or the work-group rule that keeps one work group open.
enum class TypeGestionnaireDroit : uint8_t {
    Famille,
    UsageExclusif,      // unticking clears the two boxes that need the exclusive mode
    ConsultationProfs,  // unticking clears the two boxes that need teachers' consultation
    DemandeReservation, // unticking clears "even when occupied"
    CoutHoraire,        // the consultation of hourly costs follows the modification
    GroupeTravail,      // one of the five work groups always stays open
};

// The inner panels of the general box: the upper one only for the kinds that modify.
enum class TypePanneauDroits : uint8_t {
    Aucun,
    PanelModif,
    PanelModifEtConsult,
    PanelAutorisationsCalendrier,
    PanelAutoriserAccesOnglets,
};

struct TypeCaseDroit
{
    TypeBoiteDroits Boite;
    TypePanneauDroits Panneau;
    const char16_t* Nom;
    const char16_t* Libelle; // with " (*)" for the rights the web space uses too
    bool Blanc;              // the caption starts with one blank
    uint8_t Index;           // in TypeDroitsProfil
    uint8_t Droit;
    TypeGestionnaireDroit Gestionnaire;
    const char16_t* Gestion; // the click handler's name, for traces

    QString Legende() const;
};

// Some rights are shown twice (in the rooms and in the courses box, for instance): one row per
// check box, so more rows than indexes, and indexes 1 and 56 have none.
inline constexpr int NombreCasesDroits = 85;
extern const std::array<TypeCaseDroit, NombreCasesDroits> CasesDroits;
// The row of a check box by name; null for an unknown name.
const TypeCaseDroit* CaseDroitParNom(const QString& ANom);

// Boxes that are enabled only while another index is set as well.
struct TypeActivationCaseDroit
{
    const char16_t* Nom;
    uint8_t IndexRequis;
};
extern const std::array<TypeActivationCaseDroit, 6> ActivationsCasesDroits;

// What unticking (or, for hourly costs, any click) does to other indexes.
struct TypeDependanceDroit
{
    TypeGestionnaireDroit Gestionnaire;
    bool SuitEtat;      // the indexes take the sender's state; otherwise only unticking clears them
    uint8_t Indexes[2]; // 0xFF: unused
};
extern const std::array<TypeDependanceDroit, 4> DependancesDroits;
// Applies the dependency of a handler after its own index was set to AEtat.
void AppliquerDependanceDroit(TypeGestionnaireDroit AGestionnaire, bool AEtat, TypeDroitsProfil& ADroits);

// The five work groups (absences, plannings, summaries, letters, internships), and the one set
// when none is left open.
inline constexpr std::array<uint8_t, 5> IndexesGroupesTravail{51, 52, 53, 55, 54};
inline constexpr uint8_t IndexGroupeTravailParDefaut = 52;
inline constexpr uint8_t IndexCoutHoraireModification = 63;

// Categories: a common index 0..11, and a row of the category list per kind of profile.
inline constexpr int NombreCategoriesModif = 12;
inline constexpr int NombreCategoriesConsult = 8;
struct TypeCategorieProfil
{
    uint8_t Index;
    const char16_t* LibelleModif;
    const char16_t* LibelleConsult; // null: no such category for consultation
    uint8_t LigneConsult;           // 0: none
    TypeBoiteDroits BoiteModif;
    TypeBoiteDroits BoiteConsult;
};
extern const std::array<TypeCategorieProfil, NombreCategoriesModif> CategoriesProfil;

// The screen shows two layouts: ADMIN and MODIF with 12 categories, every other kind as
// consultation with 8.
bool GenreAfficheModif(TypeGenreAutorisation AGenre);
// 1-based category row of an index for the kind; 0 when the kind has no such category.
int LigneCategorie(uint8_t AIndex, TypeGenreAutorisation AGenre);
// The index of a 1-based category row for the kind; -1 for a row the kind does not have.
int IndexCategorie(int ALigne, TypeGenreAutorisation AGenre);
QString LibelleCategorie(int ALigne, TypeGenreAutorisation AGenre);
// The group box a category shows for the kind.
TypeBoiteDroits BoiteCategorie(uint8_t AIndex, TypeGenreAutorisation AGenre);
// The remembered index as the next profile shows it: an index its kind has no row for becomes
// "Généralités".
uint8_t NormaliserIndexCategorie(uint8_t AIndex, TypeGenreAutorisation AGenre);

} // namespace orv
