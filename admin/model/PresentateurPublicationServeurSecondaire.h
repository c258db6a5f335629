#pragma once
// How a publication (HTTP or web-service secondary server) is published, without its window:
// the enabling rules as a table, every write with its refusal, the protocol switch that moves
// only the usual ports (80 and 443), and the public URL shown after each change.
//
// As for a data server, showing a publication writes to it only for an administrator of a
// stopped one.
//
// Main thread only.

#include "admin/model/PresentateurPublicationServeurDonnees.h"
#include "userbase/TableUTI_ServeurSecondaire.h"

namespace orv {

ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurSecondaire_RS_ImpossibleDeChangerNomMachineLocale,
                   u"Impossible de modifier le nom du poste")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurSecondaire_RS_ConfigurationServeurHTTP,
                   u"Configuration du serveur HTTP")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurSecondaire_RS_ConfigurationServiceWeb,
                   u"Configuration du Service Web")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurSecondaire_RS_ImpossibleDeChangerAdresse,
                   u"L'adresse saisie ne respecte pas la syntaxe d'une URL publique : elle doit impérativement "
                   u"commencer par «http://» ou «https://».")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurSecondaire_RS_ImpossibleDeChangerTCPServeur,
                   u"Impossible de modifier le port d'écoute TCP.")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurSecondaire_RS_ImpossibleDeChangerPrefixe,
                   u"Impossible de modifier la racine.")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurSecondaire_RS_ImpossibleDeChangerAdresseLocale,
                   u"Impossible de modifier l'adresse du serveur.")

const std::vector<TypeRegleControlePublication>& ReglesPublicationServeurSecondaire();

class TPresentateurPublicationServeurSecondaire
{
public:
    explicit TPresentateurPublicationServeurSecondaire(uint32_t AUtilisateur) : FUtilisateur(AUtilisateur) {}

    void Initialiser(uint32_t AServeurSecondaire, TypeEtatServeur AEtat);

    bool Administrateur() const { return FAdministrateur; }
    bool UneCarte() const { return FUneCarte; }
    bool ToutesLesAdresses() const { return FToutesLesAdresses; }
    QString TitreConfiguration() const;
    std::vector<TypeEtatControlePublication> EtatsControles() const;
    TypeEtatControlePublication EtatControle(const QString& AControle) const;
    // The combo's items and the selected one (-1: none); none with one card.
    QStringList AdressesEcoute(int32_t& ASelection) const;
    // The public URL of the stored parameters.
    QString ActualiserUrl() const;

    QString ModifierPortEcoute(const QString& APortSaisi);
    QString ModifierRacine(const QString& ATexte);
    QString ModifierNomMachine(const QString& ATexte);
    QString ModifierAdresseUnique(const QString& ATexte);
    QString ModifierUrlPublique(const QString& ATexte);
    void ChoisirChiffre(bool AChiffre);
    void ChoisirEcoute(bool AToutes, int32_t AIndex);
    void ChoisirUneCarte();
    void ChoisirPlusieursCartes();

private:
    TypeServeurSecondaire Lire() const;
    uint32_t Conditions() const;
    void Refuser(const QString& ATexte) const;

    uint32_t FUtilisateur;
    uint32_t FServeurSecondaire = 0;
    TypeEtatServeur FEtat = TypeEtatServeur::ES_Arrete;
    bool FAdministrateur = false;
    bool FUneCarte = true;
    bool FToutesLesAdresses = true;
};

} // namespace orv
