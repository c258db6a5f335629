#pragma once
// How a data server is published, without its window: which field may be changed in which
// state of the server and by whom (a table of rules), and every write with the message of its
// refusal, after which the field shows what the user base holds.
//
// Showing a server writes to it only where the display and the stored listen address would
// disagree, and then only for an administrator of a stopped server: a running server or another
// user must be able to look without changing anything.
//
// Main thread only.

#include "platform/rtl/ResourceString.h"
#include "userbase/TableUTI_ServeurDonnees.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurDonnees_RS_ImpossibleDeChangerAdresseServeur,
                   u"Impossible de modifier l'adresse du serveur.")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurDonnees_RS_ImpossibleDeChangerTCPServeur,
                   u"Impossible de modifier le port d'écoute TCP du serveur.")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurDonnees_RS_ImpossibleDeChangerNomMachineLocaleServeur,
                   u"Impossible de modifier le nom du poste")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurDonnees_RS_ErreurModificationNomPublie,
                   u"Le nom de publication n'a pas pu être modifié")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurDonnees_RS_ErreurModificationNomPublieVide,
                   u"Le nom de publication doit être renseigné")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurDonnees_RS_ModificationImpossible, u"Modification impossible !")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurDonnees_RS_AdresseIPInvalide,
                   u"Cette adresse IP n'est pas valide")

// What a field's rule asks; the conditions of one rule all hold.
enum TypeConditionPublication : uint32_t {
    cpuAdministrateur = 1u << 0,
    cpuUneCarte = 1u << 1,
    cpuPlusieursCartes = 1u << 2,
    cpuPasEnService = 1u << 3,
    cpuPlusieursAdresses = 1u << 4,
    cpuUniquementAdresse = 1u << 5,
    cpuLance = 1u << 6, // launched or in service
    cpuEnService = 1u << 7,
};

struct TypeRegleControlePublication
{
    const char* Controle;
    uint32_t Active;       // every condition needed to enable the control
    uint32_t LectureSeule; // read-only (when enabled) when this condition holds; 0 never
};

// The enabling rules of the frame's controls, by control name.
const std::vector<TypeRegleControlePublication>& ReglesPublicationServeurDonnees();

struct TypeEtatControlePublication
{
    QString Controle;
    bool Active = false;
    bool LectureSeule = false;

    bool operator==(const TypeEtatControlePublication&) const = default;
};

// What a publication frame's rules are read against, for a data server or a publication alike.
struct TypeSituationPublication
{
    bool Administrateur = false;
    bool UneCarte = false;
    bool ToutesLesAdresses = false;
    size_t NombreAdressesLocales = 0;
    TypeEtatServeur Etat = TypeEtatServeur::ES_Arrete;
};

uint32_t ConditionsPublication(const TypeSituationPublication& ASituation);
// Each rule's control, enabled when every condition it needs holds, read-only as its rule says.
std::vector<TypeEtatControlePublication>
EtatsControlesPublication(uint32_t AConditions, const std::vector<TypeRegleControlePublication>& ARegles);
// One control's state among them; a control no rule names is disabled.
TypeEtatControlePublication EtatControlePublication(const std::vector<TypeEtatControlePublication>& AEtats,
                                                    const QString& AControle);
// The addresses offered to listen on (none with a single card) and the rank of the stored one.
QStringList AdressesEcoutePublication(const TypeParametresPublication& AParametres, bool AUneCarte,
                                      int32_t& ASelection);

class TPresentateurPublicationServeurDonnees
{
public:
    // AUtilisateur: the user logged on to the administration screens.
    explicit TPresentateurPublicationServeurDonnees(uint32_t AUtilisateur) : FUtilisateur(AUtilisateur) {}

    // Shows a data server in the state it had when listed. The single/several card choice is
    // the stored list's on a new server and the user's when the same server is shown again.
    void Initialiser(uint32_t AServeurDonnees, TypeEtatServeur AEtat);

    bool Administrateur() const { return FAdministrateur; }
    bool UneCarte() const { return FUneCarte; }
    bool ToutesLesAdresses() const { return FToutesLesAdresses; }
    TypeEtatControlePublication EtatControle(const QString& AControle) const;
    std::vector<TypeEtatControlePublication> EtatsControles() const;
    // The combo's items and the selected one (-1: none).
    QStringList AdressesEcoute(int32_t& ASelection) const;

    // Each answers what the field shows afterwards: the stored value.
    QString ModifierNomPublie(const QString& ATexte);
    // APortSaisi as typed; written only when the port check accepts it.
    QString ModifierPortEcoute(const QString& APortSaisi);
    QString ModifierPortPublic(const QString& APortSaisi);
    QString ModifierNomMachine(const QString& ATexte);
    QString ModifierAdressePublique(const QString& ATexte);
    // The single card's address becomes the only local address.
    QString ModifierAdresseUnique(const QString& ATexte);
    // "Toutes les adresses", or the local address at AIndex.
    void ChoisirEcoute(bool AToutes, int32_t AIndex);
    void ChoisirUneCarte();
    void ChoisirPlusieursCartes();

private:
    TypeServeurDonnees Lire() const;
    uint32_t Conditions() const;
    void Refuser(const QString& ATexte) const;

    uint32_t FUtilisateur;
    uint32_t FServeurDonnees = 0;
    TypeEtatServeur FEtat = TypeEtatServeur::ES_Arrete;
    bool FAdministrateur = false;
    bool FUneCarte = true;
    bool FToutesLesAdresses = true;
};

} // namespace orv
