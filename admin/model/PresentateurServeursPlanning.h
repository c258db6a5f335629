#pragma once
// The plannings list's behaviour without its window: the menus of the "+" button and of the
// list as data, the commands (create a planning, add a publication, delete, show a GUID), the
// selection kept by server numbers across rebuilds, and what the right side shows. Every
// refusal is a message and writes nothing.
//
// Main thread only.

#include "admin/model/AffichageServeursPlanning.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_LUtilisateur, u"L'utilisateur")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_NEstPasAdministrateurDuServeur,
                   u"Vous n'êtes pas administrateur de ce planning.")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_LibelleListeVide, u"Cliquez sur le «+» pour créer un planning")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_ImpossibleSupprimerProfilUtilise,
                   u"Il est impossible de supprimer un planning ouvert !")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_ConfirmezSuppressionDuServeurSelectionne,
                   u"Voulez-vous vraiment supprimer le(s) planning(s) sélectionné(s) ?")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_ConfirmezSuppressionProfilsNonUtilises,
                   u"Certains plannings ne peuvent pas être supprimés. Confirmez vous la suppression des autres "
                   u"plannings sélectionnés ?")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_PasDeSelection, u"Sélectionnez un élément pour le modifier")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_PasEncoreDePlanning,
                   u"La création et la gestion des plannings se fait directement à partir de l'application "
                   u"serveur.")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_Sans_Nom, u"Sans nom")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_LaCreationAEchoue, u"Le serveur de planning n'a pas pu être créé")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_AjouterUnServeurDePlanning, u"Ajouter un planning")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_AjouterUnServeurHTTP, u"Ajouter une publication ORVENTA.net")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_AjouterUnServiceWeb, u"Ajouter une publication Service Web")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_NetUserUtilisateurNEstPasAdministrateur,
                   u"ne peut pas administrer de planning !")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_Supprimer, u"Supprimer")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_VoirGUID, u"Voir le GUID")
ORV_RESOURCESTRING(EcrListeServeursPlanning_RS_SuppressionImpossible, u"Suppression impossible !")

enum class TypeCommandePlanning : uint8_t {
    cpAucune,
    cpCreerPlanning,
    cpAjouterPublicationHttp,
    cpAjouterPublicationServiceWeb,
    cpSupprimer,
    cpVoirGUID
};

struct TypeElementMenuPlanning
{
    QString Libelle; // "-" for a separator
    int32_t Tag = -1;
    TypeCommandePlanning Commande = TypeCommandePlanning::cpAucune;
    bool Active = true;
    bool Visible = true;

    bool operator==(const TypeElementMenuPlanning&) const = default;
};

// What the right side shows: the parameters of one server, or a centred text.
struct TypeAffichageParametresPlanning
{
    bool AvecParametres = false;
    uint32_t NumeroServeurDonnees = 0;
    uint32_t NumeroServeurSecondaire = 0;
    QString Libelle;
    // The list's own caption ("+" to create) shows when it has no row.
    bool ZoneLibreVisible = false;
};

class TPresentateurListeServeursPlanning
{
public:
    // AUtilisateur: the user logged on to the controller, read once by the frame.
    explicit TPresentateurListeServeursPlanning(uint32_t AUtilisateur);

    TAffichageListeServeurPlanning& Table() { return *FTable; }

    // Empty, after telling why, for a user who may not administer plannings.
    std::vector<TypeElementMenuPlanning> RemplirMenu(bool AMenuPlus);
    void Executer(TypeCommandePlanning ACommande);

    void CreerPlanning();
    void AjouterPublication(TypeGenreServeurSecondaire AGenre);
    void SupprimerSelection();
    // Asks the frame to show the GUID form of the one selected server.
    std::function<void(uint32_t AServeurDonnees, uint32_t AServeurSecondaire)> SurVoirGUID;
    void VoirGUID();

    // Rebuilds from the user base, the selection kept by server numbers.
    void Actualiser();
    // The selected data servers plus the selected publications.
    int32_t NombreSelectionnes() const;
    // Both selections from the list's ranks (from 1), each keeping the rows of its kind.
    void SelectionnerRangs(TOpenArray<int32_t> ARangs);
    std::vector<int32_t> RangsSelectionnes() const;
    void SelectionnerServeurs(TOpenArray<uint32_t> AServeursDonnees, TOpenArray<uint32_t> AServeursSecondaires);
    TypeAffichageParametresPlanning Parametres() const;
    // A click on a planning's expansion box; True when the rows changed.
    bool CliquerDeploiement(int32_t ARang);
    // The name of the row at the list's index (from 0).
    QString TexteFantome(int32_t AIndex) const;

private:
    bool Administre(uint32_t AServeurDonnees) const;

    uint32_t FUtilisateur;
    std::unique_ptr<TAffichageListeServeurPlanning> FTable;
};

} // namespace orv
