#pragma once
// The owner of the running user base: it builds the pair (base, database) through its
// instantiator, loads the ".profils" file or creates it on a first run, writes it, replaces it
// by another profiles file and hands the base around as streams. The lock-result handler
// turns a refused opening of the file into the message the user reads.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "tables/file/I_OuvertureNetBase.h"
#include "tables/file/I_PersonnalisationNetBase.h"
#include "userbase/I_GestionNetBaseUtilisateurs.h"

#include <QStringList>

namespace orv {

ORV_RESOURCESTRING(ImplGestionBaseUtilisateurs_RS_LectureBaseProfilImpossible,
                   u"Lecture de la base utilisateurs %s impossible (%s)")
ORV_RESOURCESTRING(ImplGestionBaseUtilisateurs_RS_FichierLectureSeule, u"Le fichier %s est en lecture seule.")
ORV_RESOURCESTRING(ImplGestionBaseUtilisateurs_RS_FichierVerrouille, u"Le fichier %s est en cours d'utilisation.")
ORV_RESOURCESTRING(ImplGestionBaseUtilisateurs_RS_DroitEcritureInsuffisant,
                   u"Vous ne possédez pas les droits permettant d'écrire le fichier %s")
ORV_RESOURCESTRING(ImplGestionBaseUtilisateurs_RS_ErreurRelecture,
                   u"Erreur relecture fichier profils suite à remplacement")
ORV_RESOURCESTRING(ImplGestionBaseUtilisateurs_RS_NouvelleBase,
                   u"Le fichier %s n'existe pas : une nouvelle base des utilisateurs est créée")

ORV_RESOURCESTRING(ImplGestionBaseUtilisateurs_RS_ProblemeFichierProfils, u"problème fichier profils")
ORV_RESOURCESTRING(ImplGestionBaseUtilisateurs_RS_ServeursDifferents,
                   u"Les serveurs de la base reçue ne sont pas ceux de cette base (serveur %d inconnu)")
ORV_RESOURCESTRING(ImplGestionBaseUtilisateurs_RS_UtilisateurIntegreSansMotDePasse,
                   u"L'utilisateur intégré %s n'a pas de mot de passe : donnez-lui en un")

struct IInstanciateurBase;
struct IInformationApplication;
class TGestionnaireInvocateursMultiples;
class TBaseXiUTI;
class TMemoryStream;

// The names of the built-in users (super user, guest) whose password is empty: anyone who knows
// their login could use them.
QStringList UtilisateursIntegresSansMotDePasse(TBaseXiUTI& ABase);

// Whether APath exists without being writable by anyone: the mode's write bits, not access(),
// which answers yes to root.
bool EstFichierLectureSeule(const QString& AChemin);

class TGestionBaseUtilisateurs : public TObjetInterfacable, public IGestionNetBaseUtilisateurs
{
    ORV_CLASSE(TGestionBaseUtilisateurs, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionBaseUtilisateurs, IGestionNetBaseUtilisateurs)
public:
    // ANomFichier is joined to the application's data folder when AInformationApplication is given.
    TGestionBaseUtilisateurs(IInstanciateurBase* AInstanciateur, TGestionnaireInvocateursMultiples* AInvocateurs,
                             IInformationApplication* AInformationApplication, const QString& ANomFichier);
    ~TGestionBaseUtilisateurs() override;

    TBaseXiUTI* GetBaseXiUTI() override { return FBase; }
    TNetBaseUTI* GetNetBase() override { return FNetBase; }
    QString GetNomFichier() override { return FNomFichier; }
    void SetNomFichier(const QString& ANom) override { FNomFichier = ANom; }
    void CreerBases() override;
    void LibererBases() override;
    void CreerBasesTemporaires(TBaseXi*& ABase, TNetBase*& ANetBase) override;
    bool Charger(bool AEnregistrer) override;
    void EcrireDansFlux(TStream* AFlux, bool APartiel) override;
    // The users part (APartiel) leaves the servers out: the reader's own servers, which it
    // must hold already, are put back into the part before it is read, so that assignments
    // find them. Either form is read into temporary bases first, the servers' states
    // included, and merged into the running base only once all of it has been read: a stream
    // for other servers (another count, or a state for a server this base lacks) raises and
    // changes nothing.
    void LireDepuisFlux(TStream* AFlux, bool APartiel) override;
    // The other file is read first into bases of its own: a file that cannot be read leaves the
    // running base and its file untouched. A readable one replaces the running file as a whole
    // (temporary file, fsync, rename), then the running base is read again from it.
    bool RemplacerFichier(const QString& ANomFichier) override;
    bool Enregistrer() override;
    void ChargerDepuisFormateur(IFormatter* AFormateur) override;
    TStream* GetFluxFichier() override;

private:
    // Each start tells again, until the built-in users have passwords.
    void SignalerMotsDePasseVides();
    bool Lire(const QString& ANomFichier, const TypeModesOuvertureFichier& AModes, QString& AMessage);
    // The merge of ChargerDepuisFormateur, from bases already read.
    void Fusionner(TBaseXi* ASource);
    // AImage (a base image) completed with the running base's server items when it has none.
    void CompleterAvecServeurs(TMemoryStream& AImage);
    void SignalerEchec(const QString& AMessage);

    Ref<IInstanciateurBase> FInstanciateur;
    QString FNomFichier;
    TBaseXiUTI* FBase = nullptr;
    TNetBaseUTI* FNetBase = nullptr;
    TGestionnaireInvocateursMultiples* FInvocateurs;
};

// ---- the controller's launch and stop --------------------------------------------------------

// The controller's profiles file, a bare name that the data folder is joined to: the name of its
// licence file "SrvLicOV2013.Aut" with the extension ".profils".
QString NomFichierProfilsControleur();

// Launch, first step: the manager over NomFichierProfilsControleur() in the data folder of
// AInformationApplication, with the controller's instantiator (AMotDePasseInitial: the built-in
// users' first password, a setting empty by default), registered under IGestionBaseUtilisateurs
// and IGestionNetBaseUtilisateurs. No base exists yet.
Ref<IGestionNetBaseUtilisateurs>
CreerGestionBaseUtilisateursControleur(IInformationApplication* AInformationApplication,
                                       TGestionnaireInvocateursMultiples* AInvocateurs,
                                       const QString& AMotDePasseInitial = QString());

// Launch, once the applicative interlocutor the base publishes to exists: the registered
// manager creates its bases and loads its file (creating it on a first run; a file of an older
// version is written back at once). A refused load, already told to the user, raises Exception
// "problème fichier profils", which stops the launch; so does a missing manager.
void ChargerBaseUtilisateursControleur();

// Stop: the registered manager frees its bases, then leaves the registry; nothing when none is
// registered. The launch's own order may split the two with GetGestionNetBaseUtilisateurs.
void LibererGestionBaseUtilisateursControleur();

class TGestionnaireResultatVerrouillageFichierUTI : public TObjetInterfacable,
                                                    public IGestionResultatVerrouillageFichier
{
    ORV_CLASSE(TGestionnaireResultatVerrouillageFichierUTI, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionResultatVerrouillageFichier)
public:
    TGestionnaireResultatVerrouillageFichierUTI() : TObjetInterfacable(true) {}
    // After the last mode: EExceptionVerrouillageFichier with the reason the user can act on.
    void EchecOuverture(TNetBase* ABase, TypeModeOuvertureFichier AMode, IFichierNetBase* AFichier,
                        TypeModeOuvertureFichier AModeSuivant) override;
    void OuvertureObtenue(TNetBase*, TypeModeOuvertureFichier) override {}
};

} // namespace orv
