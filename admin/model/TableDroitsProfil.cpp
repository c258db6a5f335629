/*
 * Holds the rights of a profile, as the user sees them, in constant tables with a few functions
 * that read them. A case of CasesDroits belongs to a box of BoitesDroits, and CategoriesProfil
 * ties each category to one box for modification and one for consultation. A row of the category
 * list goes through IndexCategorie to a category, then through BoiteCategorie to its box. When a
 * right with linked rights changes, AppliquerDependanceDroit brings the others into line in the
 * profile passed to it. Nothing here keeps state: the kind of profile is an argument and decides
 * which of the two lists is meant.
 */
#include "admin/model/TableDroitsProfil.h"

#include <algorithm>

namespace orv {

namespace {
using B = TypeBoiteDroits;
using P = TypePanneauDroits;
using G = TypeGestionnaireDroit;
} // namespace

// Rows must stay in the order of TypeBoiteDroits, because DescriptionBoite uses the enum value as
// the position and never looks at the first column. A misplaced row would give a box the name and
// title of another. Titles do not identify a box: "Autorisations concernant les cours " stands for
// both GBAutorisationCoursModif and GBAutorisationCours. The space that ends some titles is part
// of the text, so an exact comparison must include it.
const std::array<TypeDescriptionBoiteDroits, NombreBoitesDroits> BoitesDroits{{
    {B::GBAutorisationGeneraliteModif, u"GBAutorisationGeneraliteModif", u"Autorisations concernant les généralités "},
    {B::GBAutorisationMatiereModif, u"GBAutorisationMatiereModif", u"Autorisations concernant les matières "},
    {B::GBAutorisationProfModif, u"GBAutorisationProfModif", u"Autorisations concernant les enseignants "},
    {B::GBAutorisationDiplomeModif, u"GBAutorisationDiplomeModif", u"Autorisations concernant les promotions "},
    {B::GBAutorisationEleveModif, u"GBAutorisationEleveModif", u"Autorisations concernant les étudiants"},
    {B::GBAutorisationSalleModif, u"GBAutorisationSalleModif", u"Autorisations concernant les salles "},
    {B::GBAutorisationCoursModif, u"GBAutorisationCoursModif", u"Autorisations concernant les cours "},
    {B::GBAutorisationCursusModif, u"GBAutorisationCursusModif", u"Autorisations concernant les cursus "},
    {B::GBAutorisationCalendriers, u"GBAutorisationCalendriers", u"Autorisations concernant les calendriers "},
    {B::GBAutorisationAccesOnglets, u"GBAutorisationAccesOnglets", u"Groupes de travail "},
    {B::GBAutorisationNotation, u"GBAutorisationNotation", u"Notation "},
    {B::GBAutorisationPanneauLumineux, u"GBAutorisationPanneauLumineux", u"Panneau lumineux"},
    {B::GBAutorisationMatiere, u"GBAutorisationMatiere", u"Autorisations concernant les matières "},
    {B::GBAutorisationProf, u"GBAutorisationProf", u"Autorisations concernant les enseignants "},
    {B::GBAutorisationDiplome, u"GBAutorisationDiplome", u"Autorisations concernant les promotions "},
    {B::GBAutorisationSalle, u"GBAutorisationSalle", u"Autorisations concernant les salles "},
    {B::GBAutorisationCours, u"GBAutorisationCours", u"Autorisations concernant les cours "},
}};

// ABoite must be one of the values listed in BoitesDroits, since the access by position is not
// checked. The result refers to the table itself and is not a copy.
const TypeDescriptionBoiteDroits& DescriptionBoite(TypeBoiteDroits ABoite)
{
    return BoitesDroits[size_t(ABoite)];
}

// clang-format off
const std::array<TypeCaseDroit, NombreCasesDroits> CasesDroits{{
    {B::GBAutorisationGeneraliteModif, P::PanelModif, u"SBActiverUsageExclusif1", u"Activer le mode Usage Exclusif", true, 0, 1, G::UsageExclusif, u"SBActivationUsageExclusifClick"},
    {B::GBAutorisationGeneraliteModif, P::PanelModif, u"SBPlacementAutomatique1", u"Lancer le placement automatique", true, 33, 27, G::Famille, u"SBPlacementAutomatiqueClick"},
    {B::GBAutorisationGeneraliteModif, P::PanelModif, u"SBRepartirSalles1", u"Répartir les cours dans les salles", true, 34, 33, G::Famille, u"SBRepartirSallesClick"},
    {B::GBAutorisationGeneraliteModif, P::PanelModif, u"SBActiverServiceWeb1", u"Utiliser le Service web", true, 35, 28, G::Famille, u"SBActivationServiceWebClick"},
    {B::GBAutorisationGeneraliteModif, P::PanelModif, u"SBActiverEnvoiSMS1", u"Autoriser l'envoi de SMS", true, 45, 34, G::Famille, u"SBActivationEmissionSMSClick"},
    {B::GBAutorisationGeneraliteModif, P::PanelModif, u"SBActiverGenerationPagesHTML1", u"Autoriser la génération de pages HTML", true, 46, 35, G::Famille, u"SBActiverGenerationPagesHTML1Click"},
    {B::GBAutorisationGeneraliteModif, P::PanelModif, u"SBActiverCopierBase", u"Autoriser la copie de base", true, 47, 42, G::Famille, u"SBActiverCopierBaseClick"},
    {B::GBAutorisationGeneraliteModif, P::PanelModif, u"SBActiverLesImports", u"Autoriser les imports", true, 77, 152, G::Famille, u"SBActiverLesImportsClick"},
    {B::GBAutorisationGeneraliteModif, P::PanelModifEtConsult, u"SBActiverImpressions1", u"Autoriser les impressions", true, 41, 56, G::Famille, u"SBActivationImpressionsClick"},
    {B::GBAutorisationGeneraliteModif, P::PanelModifEtConsult, u"SBActiverGenerationPDF1", u"Autoriser la génération de fichier PDF", true, 42, 57, G::Famille, u"SBActivationGenerationPDFClick"},
    {B::GBAutorisationGeneraliteModif, P::PanelModifEtConsult, u"SBActiverEnvoiMails1", u"Autoriser l'envoi d'e-mail", true, 37, 55, G::Famille, u"SBActivationEnvoiMailsClick"},
    {B::GBAutorisationGeneraliteModif, P::PanelModifEtConsult, u"SBActiverExportZubEnICal1", u"Autoriser l'export des emplois du temps au format iCal", true, 43, 58, G::Famille, u"SBActivationExportZubEnICalClick"},
    {B::GBAutorisationGeneraliteModif, P::PanelModifEtConsult, u"SBActiverLettresEtSMSTypes1", u"Autoriser l'édition des lettres et SMS types", true, 44, 59, G::Famille, u"SBActivationLettresEtSMSTypesClick"},
    {B::GBAutorisationGeneraliteModif, P::PanelModifEtConsult, u"SBAutoriserLettreMDP", u"Autoriser l'envoi des courriers et SMS de la catégorie Mot de passe", false, 74, 72, G::GroupeTravail, u"SBAutoriserLettreMDPClick"},
    {B::GBAutorisationGeneraliteModif, P::PanelModifEtConsult, u"SBActiverLesExports", u"Autoriser les exports", true, 76, 73, G::Famille, u"SBActiverLesExportsClick"},
    {B::GBAutorisationMatiereModif, P::Aucun, u"SBServiceMatiere1", u"Consulter les décomptes horaires des matières", true, 8, 50, G::Famille, u"SBServicesMatieresClick"},
    {B::GBAutorisationMatiereModif, P::Aucun, u"SBSupprimerMatiere1", u"Supprimer des matières", true, 13, 7, G::Famille, u"SBSupprimerMatiereClick"},
    {B::GBAutorisationMatiereModif, P::Aucun, u"SBModifierMatiere1", u"Modifier des matières", true, 14, 8, G::Famille, u"SBModifierMatiereClick"},
    {B::GBAutorisationMatiereModif, P::Aucun, u"SBCreerMatiere1", u"Créer des matières", true, 12, 6, G::Famille, u"SBCreerMatiereClick"},
    {B::GBAutorisationProfModif, P::Aucun, u"SBServiceProf1", u"Consulter les décomptes horaires des enseignants", true, 9, 51, G::Famille, u"SBServicesEnseignantsClick"},
    {B::GBAutorisationProfModif, P::Aucun, u"SBSupprimerProf1", u"Supprimer des enseignants", true, 16, 10, G::Famille, u"SBSupprimerProfClick"},
    {B::GBAutorisationProfModif, P::Aucun, u"SBModifierProf1", u"Modifier des enseignants (*)", true, 17, 11, G::Famille, u"SBModifierProfClick"},
    {B::GBAutorisationProfModif, P::Aucun, u"SBCreerProf1", u"Créer des enseignants", true, 15, 9, G::Famille, u"SBCreerProfClick"},
    {B::GBAutorisationProfModif, P::Aucun, u"SBModifierCoutHoraire", u"Consulter/Modifier les coûts horaires", true, 63, 41, G::CoutHoraire, u"SBModifierCoutHoraireClick"},
    {B::GBAutorisationDiplomeModif, P::Aucun, u"SBCreerDiplome1", u"Créer des promotions", true, 18, 12, G::Famille, u"SBCreerDiplomeClick"},
    {B::GBAutorisationDiplomeModif, P::Aucun, u"SBSupprimerDiplome1", u"Supprimer des promotions", true, 19, 13, G::Famille, u"SBSupprimerDiplomeClick"},
    {B::GBAutorisationDiplomeModif, P::Aucun, u"SBModifierDiplome1", u"Modifier des promotions (*)", true, 20, 14, G::Famille, u"SBModifierDiplomeClick"},
    {B::GBAutorisationDiplomeModif, P::Aucun, u"SBServiceDiplome1", u"Consulter les décomptes horaires des promotions", true, 10, 52, G::Famille, u"SBServicesDiplomesClick"},
    {B::GBAutorisationDiplomeModif, P::Aucun, u"SBCreerTD1", u"Créer des TD et options", true, 21, 15, G::Famille, u"SBCreerTDClick"},
    {B::GBAutorisationDiplomeModif, P::Aucun, u"SBSupprimerTD1", u"Supprimer des TD et options", true, 22, 16, G::Famille, u"SBSupprimerTDClick"},
    {B::GBAutorisationDiplomeModif, P::Aucun, u"SBModifierTD1", u"Modifier des TD et options", true, 23, 17, G::Famille, u"SBModifierTDClick"},
    {B::GBAutorisationEleveModif, P::Aucun, u"SBCreerEleve", u"Créer des étudiants", true, 24, 18, G::Famille, u"SBCreerEleveClick"},
    {B::GBAutorisationEleveModif, P::Aucun, u"SBSupprimerEleve", u"Supprimer des étudiants", true, 25, 19, G::Famille, u"SBSupprimerEleveClick"},
    {B::GBAutorisationEleveModif, P::Aucun, u"SBModifierEleve", u"Modifier des étudiants", true, 26, 20, G::Famille, u"SBModifierEleveClick"},
    {B::GBAutorisationEleveModif, P::Aucun, u"SBCreerParent", u"Créer des parents", true, 59, 38, G::Famille, u"SBCreerParentClick"},
    {B::GBAutorisationEleveModif, P::Aucun, u"SBSupprimerParent", u"Supprimer des parents", true, 60, 39, G::Famille, u"SBSupprimerParentClick"},
    {B::GBAutorisationEleveModif, P::Aucun, u"SBModifierParent", u"Modifier des parents", true, 61, 40, G::Famille, u"SBModifierParentClick"},
    {B::GBAutorisationSalleModif, P::Aucun, u"SBAutorisationSalleModif1", u"Consulter les décomptes horaires des salles", true, 11, 53, G::Famille, u"SBServicesSallesClick"},
    {B::GBAutorisationSalleModif, P::Aucun, u"SBReserversalleModif1", u"Réserver des salles en créant des cours", true, 2, 3, G::Famille, u"SBReservationDeSallesClick"},
    {B::GBAutorisationSalleModif, P::Aucun, u"SBGestionSalleModif1", u"Gérer les salles pour les cours dont l'accès est limité (*)", true, 4, 5, G::Famille, u"SBAccesSallesDesCoursProtegesClick"},
    {B::GBAutorisationSalleModif, P::Aucun, u"SBCreerSalle1", u"Créer des salles", true, 27, 21, G::Famille, u"SBCreerSalleClick"},
    {B::GBAutorisationSalleModif, P::Aucun, u"SBSupprimerSalle1", u"Supprimer des salles", true, 28, 22, G::Famille, u"SBSupprimerSalleClick"},
    {B::GBAutorisationSalleModif, P::Aucun, u"SBModifierSalle1", u"Modifier des salles (*)", true, 29, 23, G::Famille, u"SBModifierSalleClick"},
    {B::GBAutorisationSalleModif, P::Aucun, u"SBRechercheSalleCoursModif1", u"Rechercher des salles pour les cours existants", true, 3, 4, G::Famille, u"SBRechercheDeSallesClick"},
    {B::GBAutorisationSalleModif, P::Aucun, u"SBCreationDemandeReservation2", u"Permettre les demandes de réservation pour les salles dont l'accès est limité (*)", false, 57, 36, G::DemandeReservation, u"SBCreationDemandeReservation2Click"},
    {B::GBAutorisationSalleModif, P::Aucun, u"SBCreationDEmandeReservationSiSalleOccupe2", u"Même si les salles sont occupées", false, 58, 37, G::Famille, u"SBCreationDemandeReservationSiSalleOccupeClick"},
    {B::GBAutorisationCoursModif, P::Aucun, u"SBCreerCours1", u"Créer des cours (*)", true, 30, 24, G::Famille, u"SBCreerCoursClick"},
    {B::GBAutorisationCoursModif, P::Aucun, u"SBSupprimerCours1", u"Supprimer des cours (*)", true, 31, 25, G::Famille, u"SBSupprimerCoursClick"},
    {B::GBAutorisationCoursModif, P::Aucun, u"SBModifierCours1", u"Modifier des cours (sauf les salles) (*)", true, 32, 26, G::Famille, u"SBModifierCoursClick"},
    {B::GBAutorisationCoursModif, P::Aucun, u"SBRechercheSalleModif1", u"Rechercher des salles pour les cours existants", true, 3, 4, G::Famille, u"SBRechercheDeSallesClick"},
    {B::GBAutorisationCoursModif, P::Aucun, u"SBReserverSalleCoursModif1", u"Réserver des salles en créant des cours", true, 2, 3, G::Famille, u"SBReservationDeSallesClick"},
    {B::GBAutorisationCoursModif, P::Aucun, u"SBGestionSalleCoursModif1", u"Gérer les salles pour les cours dont l'accès est limité (*)", true, 4, 5, G::Famille, u"SBAccesSallesDesCoursProtegesClick"},
    {B::GBAutorisationCoursModif, P::Aucun, u"SBCreationDemandeReservation", u"Permettre les demandes de réservation pour les salles dont l'accès est limité (*)", false, 57, 36, G::DemandeReservation, u"SBCreationDemandeReservation2Click"},
    {B::GBAutorisationCoursModif, P::Aucun, u"SBCreationDemandeReservationSiSalleOccupe", u"Même si les salles sont occupées", false, 58, 37, G::Famille, u"SBCreationDemandeReservationSiSalleOccupeClick"},
    {B::GBAutorisationCursusModif, P::Aucun, u"SBCreerCursus1", u"Créer des cursus/modules", true, 38, 30, G::Famille, u"SBCreerCursusClick"},
    {B::GBAutorisationCursusModif, P::Aucun, u"SBSupprimerCursus1", u"Supprimer des cursus/modules", true, 39, 31, G::Famille, u"SBSupprimerCursusClick"},
    {B::GBAutorisationCursusModif, P::Aucun, u"SBModifierCursus1", u"Modifier des cursus/modules", true, 40, 32, G::Famille, u"SBModifierCursusClick"},
    {B::GBAutorisationCalendriers, P::PanelAutorisationsCalendrier, u"SBModifierCalendriers", u"Modifier des calendriers", false, 49, 60, G::Famille, u"SBModifierCalendriersClick"},
    {B::GBAutorisationCalendriers, P::PanelAutorisationsCalendrier, u"SBCreerCalendriers", u"Créer des calendriers", false, 48, 67, G::Famille, u"SBCreerCalendriersClick"},
    {B::GBAutorisationCalendriers, P::PanelAutorisationsCalendrier, u"SBSupprimerCalendriers", u"Supprimer des calendriers", false, 50, 68, G::Famille, u"SBSupprimerCalendriersClick"},
    {B::GBAutorisationAccesOnglets, P::PanelAutoriserAccesOnglets, u"SBAutoriserAccesAbsences", u"Accéder aux absences (*)", false, 51, 61, G::GroupeTravail, u"SBAutoriserAccesAbsencesClick"},
    {B::GBAutorisationAccesOnglets, P::PanelAutoriserAccesOnglets, u"SBAutoriserAccesEtatsRecap", u"Accéder aux états récapitulatifs", false, 53, 63, G::GroupeTravail, u"SBAutoriserAccesEtatsRecapClick"},
    {B::GBAutorisationAccesOnglets, P::PanelAutoriserAccesOnglets, u"SBAutoriserAccesPlanning", u"Accéder aux plannings (*)", false, 52, 62, G::GroupeTravail, u"SBAutoriserAccesPlanningClick"},
    {B::GBAutorisationAccesOnglets, P::PanelAutoriserAccesOnglets, u"SBAutoriserAccesStage", u"Accéder aux stages", false, 55, 65, G::GroupeTravail, u"SBAutoriserAccesStageClick"},
    {B::GBAutorisationAccesOnglets, P::PanelAutoriserAccesOnglets, u"SBAutoriserAccesCourriersSMS", u"Accéder aux courriers et SMS", false, 54, 64, G::GroupeTravail, u"SBAutoriserAccesCourriersSMSClick"},
    {B::GBAutorisationAccesOnglets, P::PanelAutoriserAccesOnglets, u"SBAccesNotation", u"Accéder à la notation (*)", false, 64, 69, G::Famille, u"SBAccesNotationClick"},
    {B::GBAutorisationNotation, P::Aucun, u"SBGererCalendrierNotation", u"Gérer les calendriers et périodes de notation", false, 65, 43, G::Famille, u"SBGererCalendrierNotationClick"},
    {B::GBAutorisationNotation, P::Aucun, u"SBGererServiceNotation", u"Gérer les modules et services de notation (*)", false, 66, 44, G::Famille, u"SBGererServiceNotationClick"},
    {B::GBAutorisationNotation, P::Aucun, u"SBGererSousServiceNotation", u"Gérer les sous-services (*)", false, 67, 45, G::Famille, u"SBGererSousServiceNotationClick"},
    {B::GBAutorisationNotation, P::Aucun, u"SBGererDevoirNotation", u"Gérer les devoirs et les notes (*)", false, 68, 46, G::Famille, u"SBGererDevoirNotationClick"},
    {B::GBAutorisationNotation, P::Aucun, u"SBCreerMaquette", u"Gérer les maquettes de relevés et de bulletin de notes", false, 71, 48, G::Famille, u"SBCreerMaquetteClick"},
    {B::GBAutorisationNotation, P::Aucun, u"SBModifierCalculMoyenne", u"Modifier les paramètres de calcul des moyennes (*)", false, 69, 47, G::Famille, u"SBModifierCalculMoyenneClick"},
    {B::GBAutorisationNotation, P::Aucun, u"SBAccesReleveBulletin", u"Consulter les relevés et bulletins de notes (*)", false, 70, 70, G::Famille, u"SBAccesReleveBulletinClick"},
    {B::GBAutorisationNotation, P::Aucun, u"SBCreerAppreciation", u"Saisir les appréciations des enseignants (*)", false, 72, 49, G::Famille, u"SBCreerAppreciationClick"},
    {B::GBAutorisationNotation, P::Aucun, u"SBAccesResultat", u"Consulter les résultats (*)", false, 73, 71, G::Famille, u"SBAccesResultatClick"},
    {B::GBAutorisationPanneauLumineux, P::Aucun, u"SBGererPanneauLumineux", u"Gérer les affichages pour panneaux lumineux", false, 75, 151, G::Famille, u"SBGererPanneauLumineuxClick"},
    {B::GBAutorisationMatiere, P::Aucun, u"SBAutorisationMatiere1", u"Consulter les décomptes horaires des matières", true, 8, 50, G::Famille, u"SBServicesMatieresClick"},
    {B::GBAutorisationProf, P::Aucun, u"SBAutorisationProf1", u"Consulter les décomptes horaires des enseignants", true, 9, 51, G::Famille, u"SBServicesEnseignantsClick"},
    {B::GBAutorisationProf, P::Aucun, u"SBConsulterEnseignant1", u"Consulter les enseignants (liste, emplois du temps...)", true, 5, 100, G::ConsultationProfs, u"SBConsultationProfsClick"},
    {B::GBAutorisationProf, P::Aucun, u"SBConsulterOccEnseignant1", u"Accéder à leur occupation", true, 6, 102, G::Famille, u"SBConsultationOccProfsClick"},
    {B::GBAutorisationProf, P::Aucun, u"SBConsulterCoutHoraire", u"Consulter les coûts horaires", true, 62, 66, G::Famille, u"SBConsulterCoutHoraireClick"},
    {B::GBAutorisationDiplome, P::Aucun, u"SBAutorisationDiplome1", u"Consulter les décomptes horaires des promotions", true, 10, 52, G::Famille, u"SBServicesDiplomesClick"},
    {B::GBAutorisationSalle, P::Aucun, u"SBAutorisationSalle1", u"Consulter les décomptes horaires des salles", true, 11, 53, G::Famille, u"SBServicesSallesClick"},
    {B::GBAutorisationSalle, P::Aucun, u"SBVisualisationReservationSalle", u"Simuler une recherche et une réservation de salles", true, 36, 103, G::Famille, u"SBVisualisationReservationSalleClick"},
    {B::GBAutorisationCours, P::Aucun, u"SBConsulterCours1", u"Consulter les cours", true, 7, 101, G::Famille, u"SBConsultationCoursClick"},
}};
// clang-format on

QString TypeCaseDroit::Legende() const
{
    const QString libelle = QString::fromUtf16(Libelle);
    // Blanc puts one space before the text, so SBCreerSalle1 shows " Créer des salles" while
    // SBAutoriserAccesStage shows "Accéder aux stages". Code that looks for a case by its shown
    // text has to compare with this result, not with Libelle.
    return Blanc ? QLatin1Char(' ') + libelle : libelle;
}

// Finds a case by its name, because the right does not tell cases apart:
// SBRechercheSalleCoursModif1 and SBRechercheSalleModif1 stand in two boxes with the same right,
// label and handler. The match is exact, capitals included. The pointer leads into CasesDroits, so
// the caller must not free it and must test it for null.
const TypeCaseDroit* CaseDroitParNom(const QString& ANom)
{
    for (const TypeCaseDroit& c : CasesDroits)
        if (ANom == QStringView(c.Nom))
            return &c;
    return nullptr;
}

// Pairs a case with the number of the right it hangs on. The pairs mirror the first three rows of
// DependancesDroits: right 5 governs cases of rights 6 and 9, right 0 those of 33 and 34, right 57
// those of 58, so the two tables have to change together. SBServiceProf1 carries right 9 as well
// but is not listed; its box, GBAutorisationProfModif, has no case for right 5. Names must be
// spelt exactly as in CasesDroits for CaseDroitParNom to find them.
const std::array<TypeActivationCaseDroit, 6> ActivationsCasesDroits{{
    {u"SBAutorisationProf1", 5},
    {u"SBConsulterOccEnseignant1", 5},
    {u"SBPlacementAutomatique1", 0},
    {u"SBRepartirSalles1", 0},
    {u"SBCreationDemandeReservationSiSalleOccupe", 57},
    {u"SBCreationDEmandeReservationSiSalleOccupe2", 57},
}};

// Each row gives the rights that change along with the one handled by Gestionnaire. With the flag
// false they are only ever taken away: losing right 0, the exclusive mode, also removes 33 and 34,
// and getting it back does not restore them. With the flag true they follow both ways: right 62,
// consulting hourly costs, is given and removed with right 63, modifying them. An index of 0xFF
// fills an unused place.
const std::array<TypeDependanceDroit, 4> DependancesDroits{{
    {G::UsageExclusif, false, {33, 34}},
    {G::ConsultationProfs, false, {6, 9}},
    {G::DemandeReservation, false, {58, 0xFF}},
    {G::CoutHoraire, true, {62, 0xFF}},
}};

// Adjusts the linked rights after a right has been switched to AEtat. It does not write that right
// itself, so the caller has to. It does not follow links from the rights it changes either, which
// is enough because none of them is the source of another row. A handler without a row, such as
// Famille or GroupeTravail, leaves ADroits as it was.
void AppliquerDependanceDroit(TypeGestionnaireDroit AGestionnaire, bool AEtat, TypeDroitsProfil& ADroits)
{
    for (const TypeDependanceDroit& d : DependancesDroits) {
        // Switching on is skipped where the flag is false. DemandeReservation off clears right 58;
        // on again, it stops here and 58 stays cleared until it is set by itself.
        if (d.Gestionnaire != AGestionnaire || (!d.SuitEtat && AEtat))
            continue;
        // The range test drops the 0xFF filler, which works as long as NombreDroitsProfil is at
        // most 255. Past the guard above, the value written equals AEtat: a row with the flag
        // false gets here only when AEtat is false.
        for (uint8_t index : d.Indexes)
            if (index < NombreDroitsProfil)
                ADroits.Droits[index] = d.SuitEtat && AEtat;
    }
}

// Index must equal the row's position: LigneCategorie and BoiteCategorie use it as a subscript,
// while IndexCategorie returns the stored value. The number after the two labels is the row in the
// consultation list, from 1; 0 keeps the category out of it, and its consultation label is then
// null. Categories 4, 7, 8 and 11 are kept out, which leaves rows 1 to 8. These must stay unique
// and without gaps, or a row would lead to the wrong category or to none.
const std::array<TypeCategorieProfil, NombreCategoriesModif> CategoriesProfil{{
    {0, u"Généralités", u"Généralités", 1, B::GBAutorisationGeneraliteModif, B::GBAutorisationGeneraliteModif},
    {1, u"Matières", u"Matières", 2, B::GBAutorisationMatiereModif, B::GBAutorisationMatiere},
    {2, u"Enseignants", u"Enseignants", 3, B::GBAutorisationProfModif, B::GBAutorisationProf},
    {3, u"Promotions/TD/Options", u"Promotions", 4, B::GBAutorisationDiplomeModif, B::GBAutorisationDiplome},
    {4, u"Etudiants/Parents", nullptr, 0, B::GBAutorisationEleveModif, B::GBAutorisationEleveModif},
    {5, u"Salles", u"Salles", 5, B::GBAutorisationSalleModif, B::GBAutorisationSalle},
    {6, u"Cours", u"Cours", 6, B::GBAutorisationCoursModif, B::GBAutorisationCours},
    {7, u"Cursus/modules", nullptr, 0, B::GBAutorisationCursusModif, B::GBAutorisationCursusModif},
    {8, u"Calendriers", nullptr, 0, B::GBAutorisationCalendriers, B::GBAutorisationCalendriers},
    {9, u"Groupes de travail", u"Groupes de travail", 7, B::GBAutorisationAccesOnglets, B::GBAutorisationAccesOnglets},
    {10, u"Notation", u"Notation", 8, B::GBAutorisationNotation, B::GBAutorisationNotation},
    {11, u"Panneau lumineux", nullptr, 0, B::GBAutorisationPanneauLumineux, B::GBAutorisationPanneauLumineux},
}};

// Splits the kinds of profile in two: these two use the 12-row modification list, and every other
// kind, including one added later to the enum, falls into the consultation list. The row, label
// and box functions all ask here, so a kind cannot get the rows of one list with the boxes of the
// other.
bool GenreAfficheModif(TypeGenreAutorisation AGenre)
{
    return AGenre == TypeGenreAutorisation::GA_Admin || AGenre == TypeGenreAutorisation::GA_Modif;
}

// Gives the row of a category in the list for that kind, counted from 1, or 0 when it has none.
// Salles (index 5) is on row 6 for modification but row 5 for consultation, because
// Etudiants/Parents before it is left out there; that category itself gives 5 and 0.
int LigneCategorie(uint8_t AIndex, TypeGenreAutorisation AGenre)
{
    // Must come before the table access below: an index of 12 or more has no entry, and answers 0
    // like a hidden category.
    if (AIndex >= NombreCategoriesModif)
        return 0;
    return GenreAfficheModif(AGenre) ? AIndex + 1 : CategoriesProfil[AIndex].LigneConsult;
}

// Inverse of LigneCategorie, found by asking it for the categories in turn, so the numbering rule
// is written only once. Row 5 gives Etudiants/Parents (4) for modification and Salles (5) for
// consultation; row 9 gives -1 in consultation, where the list ends at 8.
int IndexCategorie(int ALigne, TypeGenreAutorisation AGenre)
{
    // The test that ALigne is above 0 matters in consultation: hidden categories answer 0, so
    // without it row 0 would return the first of them, index 4.
    for (const TypeCategorieProfil& c : CategoriesProfil)
        if (LigneCategorie(c.Index, AGenre) == ALigne && ALigne > 0)
            return c.Index;
    return -1;
}

QString LibelleCategorie(int ALigne, TypeGenreAutorisation AGenre)
{
    const int index = IndexCategorie(ALigne, AGenre);
    if (index < 0)
        return {};
    const TypeCategorieProfil& c = CategoriesProfil[size_t(index)];
    // In consultation the index found has a row there, so a null LibelleConsult is never picked.
    // Row 4 reads "Promotions/TD/Options" in one list and "Promotions" in the other.
    return QString::fromUtf16(GenreAfficheModif(AGenre) ? c.LibelleModif : c.LibelleConsult);
}

// Gives a box for any index, where LigneCategorie may answer 0. A category hidden in consultation
// still gets one, GBAutorisationEleveModif for index 4, so a box returned here does not prove that
// the list shows the category; pass the index through NormaliserIndexCategorie first when that
// matters.
TypeBoiteDroits BoiteCategorie(uint8_t AIndex, TypeGenreAutorisation AGenre)
{
    // An index past the end is brought back to the last row: 40 becomes 11, Panneau lumineux. The
    // explicit size_t gives std::min two arguments of one type.
    const TypeCategorieProfil& c = CategoriesProfil[std::min<size_t>(AIndex, NombreCategoriesModif - 1)];
    return GenreAfficheModif(AGenre) ? c.BoiteModif : c.BoiteConsult;
}

// Keeps AIndex if the list for this kind shows it, and otherwise falls back to 0, Généralités,
// which is in both lists. In consultation 9 stays 9 while 8 becomes 0; in modification 8 stays 8.
// An index of 12 or more becomes 0 for every kind.
uint8_t NormaliserIndexCategorie(uint8_t AIndex, TypeGenreAutorisation AGenre)
{
    // Every kind shown as consultation gets the consultation rule, the restricted modification
    // too: the 12-row rule would select a row its 8-row list does not have.
    return LigneCategorie(AIndex, AGenre) == 0 ? 0 : AIndex;
}

} // namespace orv
