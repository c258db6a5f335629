#pragma once
// The recovery of the users of a previous version, run from the main loop after the click that
// asked for it: the administrator picks the profiles file, confirms, and the running base is
// replaced by the file's (the server stopped around the replacement when it was active, the
// screens locked by logging the administrator off). The file is opened read-only as a profiles
// file before anything is stopped, so that a wrong file stops nothing.
//
// Main thread only.

#include "controller/TraitementDiffere.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <functional>

namespace orv {

struct IServeur;
struct IGestionPublicationControleur;
struct IGestionNetBaseUtilisateurs;
struct IUtilisateurConnecte;

ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_FiltreFichierUtilisateurs, u"Fichier utilisateurs |*.Prs;*.Profils")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_TitreRecuperation, u"Récupération des utilisateurs ...")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_RemplacementTotal,
                   u"Tous les utilisateurs, profils et plannings déjà existants vont être remplacés par ceux définis "
                   u"dans le fichier %s.")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_DesactivationControleur, u"Pour cela le contrôleur va être désactivé.")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_FichierIntrouvable, u"Le fichier %s est introuvable.")
ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_ConfirmerRecuperation, u"Confirmez-vous cette récupération ?")

// What the run needs; each is looked up in the extension registry when left empty, except the
// file dialog, which the screens give (without it the run is cancelled).
struct TypeServicesImportProfils
{
    // The proposed file in, the chosen one out; empty for a cancel.
    std::function<QString(const QString& AFichierPropose)> ChoisirFichier;
    IServeur* Serveur = nullptr;
    IGestionPublicationControleur* Publication = nullptr;
    IUtilisateurConnecte* Connecte = nullptr;
    IGestionNetBaseUtilisateurs* Gestion = nullptr;
};

// The file proposed for a version: "SrvLicOV<v>.Profils" in the folder "ORVENTA <v>" of the
// home folder (the earlier versions' place has no equivalent here). A version that could name
// another folder is not used as a path.
QString FichierProfilsPropose(const QString& AVersion);

// Empty when the file opens read-only as a profiles file, else the reason.
QString VerifierFichierProfils(IGestionNetBaseUtilisateurs* AGestion, const QString& AFichier);

class TTraitementImportProfilsDiffere : public TTraitementDiffere
{
    ORV_CLASSE(TTraitementImportProfilsDiffere, TTraitementDiffere)
public:
    TTraitementImportProfilsDiffere(const QString& AVersion, uint32_t AUtilisateurConnecte,
                                    TypeServicesImportProfils AServices);
    // True once the replacement was confirmed.
    bool Executer() override;

private:
    QString FVersion;
    uint32_t FUtilisateurConnecte;
    TypeServicesImportProfils FServices;
};

} // namespace orv
