#pragma once
// The automatic update: the update service is asked whether a newer build exists, the dialog
// offers it, the package (a Debian package) is downloaded with its progress and checked, then
// handed over. Downloaded code is never run from here: the package must come over HTTPS, the
// server's certificate and name checked, and, when a verification key is set (in the file root
// owns), with a detached Ed25519 signature that the key accepts; it is then only handed to the
// privileged helper, which installs it through the package manager, never started by this
// process. The service's settings and test switches are read only from a file that root owns
// and alone may write.

#include "foundation/Version.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(MajAuto_RS_ErreurMaj, u"Une erreur est survenue pendant la mise à jour du logiciel.")
ORV_RESOURCESTRING(MajAuto_RS_DemandeNonCreee, u"La demande xml au service web n' pas été créée. ")
ORV_RESOURCESTRING(MajAuto_RS_MessageServeur, u"Message du serveur : ")
ORV_RESOURCESTRING(MajAuto_RS_ReponseInvalide, u"La réponse xml n'est pas valide. ")
ORV_RESOURCESTRING(MajAuto_RS_PasConnecte, u"Vous n'êtes pas connecté à Internet.")
ORV_RESOURCESTRING(MajAuto_RS_ServiceIndisponible,
                   u"Ce service est momentanément indisponible.\r\nRéessayez ultérieurement ou contactez notre "
                   u"service après-vente par e-mail (vous recevrez une réponse sous 24h00).\r\nMerci de votre "
                   u"compréhension.")
ORV_RESOURCESTRING(MajAuto_RS_DnsInconnu_S,
                   u"Votre serveur DNS ne connaît pas l'adresse %s.\r\nVeuillez contacter votre administrateur réseau.")
ORV_RESOURCESTRING(MajAuto_RS_Details, u"Détails : ")
ORV_RESOURCESTRING(MajAuto_RS_ControleVersion, u"Probleme de contrôle de version avant Mise à Jour du logiciel")
ORV_RESOURCESTRING(MajAuto_RS_VersionNonProduite, u"Vous executez une version qui n'a pas été produite !")
ORV_RESOURCESTRING(MajAuto_RS_FichierGuid, u"Impossible de créer le fichier GUID d'installation")
ORV_RESOURCESTRING(MajAuto_RS_EchecTelechargement,
                   u"Une erreur est survenue lors du téléchargement de la nouvelle version du logiciel.")
ORV_RESOURCESTRING(MajAuto_RS_EchecInstallation,
                   u"Une erreur est survenue lors de l'installation de la nouvelle version du logiciel.")
ORV_RESOURCESTRING(MajAuto_RS_PaquetNonHttps, u"Le paquet de mise à jour n'est pas proposé en HTTPS : %s")
ORV_RESOURCESTRING(MajAuto_RS_SignatureInvalide, u"La signature du paquet de mise à jour n'est pas valide.")
ORV_RESOURCESTRING(MajAuto_RS_CleInvalide, u"La clé de vérification des mises à jour n'est pas valide.")
ORV_RESOURCESTRING(MajAuto_RS_VersionInconnue, u"Version inconnue")
ORV_RESOURCESTRING(MajAuto_RS_ConfigTest, u"CONFIG TEST DE LA MISE A JOUR AUTO : Voir Options Dynamiques")
ORV_RESOURCESTRING(MajAuto_RS_PaquetPret_S,
                   u"La nouvelle version a été téléchargée et vérifiée. Son installation se fait par "
                   u"l'administrateur du serveur à partir du paquet :\r\n%s")
ORV_RESOURCESTRING(FicheMAJAuto_RS_Caption, u"Mise à jour automatique")
ORV_RESOURCESTRING(FicheMAJAuto_RS_NouvelleVersion, u"Nouvelle mise à jour disponible : ")
ORV_RESOURCESTRING(FicheMAJAuto_RS_DisponibleDepuis, u"Une nouvelle mise à jour est disponible depuis le ")
ORV_RESOURCESTRING(FicheMAJAuto_RS_SurLeSite, u" sur le site ")
ORV_RESOURCESTRING(FicheMAJAuto_RS_Lien, u"Voir les améliorations apportées par cette mise à jour")
ORV_RESOURCESTRING(FicheMAJAuto_RS_MemeVersion,
                   u"Cette application est bien dans la même version que les autres applications : ")
ORV_RESOURCESTRING(FicheMAJAuto_RS_PeutEtre, u"Une mise à jour plus récente est peut-être disponible sur le site "
                                             u"TRAMONTIS.")
ORV_RESOURCESTRING(FicheMAJAuto_RS_AlerteMaj, u"Me prévenir des mises à jour disponibles lors du lancement du logiciel")
ORV_RESOURCESTRING(FicheMAJAuto_RS_Telecharger, u"Télécharger la mise à jour")
ORV_RESOURCESTRING(FicheMAJAuto_RS_Installer, u"Installer la mise à jour")
ORV_RESOURCESTRING(FicheMAJAuto_RS_Fermer, u"Fermer")
ORV_RESOURCESTRING(FicheMAJAuto_RS_Indication,
                   u" La mise à jour est toujours possible à partir de la commande \"Assistance > Mettre à jour\".")
ORV_RESOURCESTRING(FicheMAJAuto_RS_Telechargement, u"Téléchargement de la mise à jour")
ORV_RESOURCESTRING(FicheMAJAuto_RS_TelechargementTermine, u"Téléchargement terminé.")
ORV_RESOURCESTRING(FicheMAJAuto_RS_AccesImpossible, u"Accès au serveur de mise à jour impossible!")

ORV_EXCEPTION(EExceptionControleVersionNonProduite, Exception)
ORV_EXCEPTION(EExceptionMauvaiseConnection, Exception)
ORV_EXCEPTION(EExceptionCreationXmlDemande, Exception)
ORV_EXCEPTION(EExceptionReceptionXml, Exception)
ORV_EXCEPTION(EExceptionEchecTelech, Exception)

// The user value of the session key: checking at launch is on unless it holds "0".
inline constexpr char16_t ValeurSessionMajAutomatique[] = u"MAJ Automatique";
bool LireAlerteMaj();
void EcrireAlerteMaj(bool AValeur);

enum TypeMajOptionRecherche : uint8_t {
    MajOR_VersionSuperieure = 1, // no update when the published build equals the running one
    MajOR_VersionExacte = 2      // the same, for the client-side components
};
using TypeMajOptionsRecherche = uint8_t;

inline constexpr char FichierParametresMajAutoSysteme[] = "/etc/orventa/majauto.conf";

struct TypeParametresMajAuto
{
    QString UrlServiceWeb = QStringLiteral("https://www.tramontis.fr/soapInfos.php");
    QString EspaceNoms = QStringLiteral("urn:InfosDynamiques");
    // What the update service expects in every request.
    QString MagicKey = QStringLiteral("K7QW2M9XR4TB8NVZ3HC6JD5PLF1GYSE0");
    // The raw Ed25519 public key, base64, that the packages' signatures must verify against;
    // empty: the package is authenticated by its HTTPS server alone, and no signature is asked.
    QString CleVerification;
    // A PEM file of the authorities trusted for the service and the packages; empty: the system's.
    QString FichierAutorites;
    int64_t TailleMaxPaquet = int64_t(1) << 30;
    int64_t TailleMaxReponse = int64_t(1) << 20;
    // Where the private download folders are made; empty: the temporary folder.
    QString DossierTelechargement;
    QString NomSiteWeb = QStringLiteral("www.tramontis.fr");
    int DelaiConnexionMs = 30000;
    int DelaiTransfertMs = 3600000;
    // The test switches: only ever from the root-owned file.
    bool TestServeurMaj = false;
    bool UrlTestActive = false;
    QString UrlTest;
    uint32_t TimerSleep = 0;
};
TypeParametresMajAuto& ParametresMajAuto();

// Reads "name=value" lines of AFichier into AParametres when the file is a plain file owned by
// AProprietaire that no one else may write; otherwise leaves AParametres alone and answers
// false. Unknown names are skipped.
bool ChargerParametresMajAuto(const QString& AFichier, TypeParametresMajAuto& AParametres, uid_t AProprietaire = 0);

// A signal the way the dialog's window messages were: receivers called in order.
template <typename... A>
class TSignalMaj
{
public:
    void Connecter(std::function<void(A...)> ARecepteur) { FRecepteurs.push_back(std::move(ARecepteur)); }
    void Emettre(A... AArguments) const
    {
        for (const auto& r : FRecepteurs)
            r(AArguments...);
    }

private:
    std::vector<std::function<void(A...)>> FRecepteurs;
};

// The update dialog without a display: what it shows and how the download moves it on. The
// screens draw it and route the clicks here.
class TModeleFicheMajAuto
{
public:
    enum class TypeResultat { Aucun, Oui, Annuler };
    static constexpr int ModeAJour = 3;

    TModeleFicheMajAuto();

    void AfficherVersionDisponible(const QString& AVersionCommerciale, const TypeVersion& AVersion);
    void AfficherDateMaj(const QString& ADate, const QString& ANomSite);
    void SetUrlDetailMaj(const QString& AUrl);
    void AfficherVersionAJour(const QString& ATexte, const TypeVersion& AVersion);
    void SetModeAffichage(int AMode) { FMode = AMode; }
    int ModeAffichage() const { return FMode; }
    // The form's showing: captions, and the up-to-date layout in mode 3.
    void Afficher();
    void AfficherTelechargement();

    // The four window messages, in that order: 1034, 1035, 1036, 1037.
    void SurDebutTelechargement();
    void SurFinTelechargement();
    void SurEchecTelechargement();
    void SurProgression(int64_t ARecu, int64_t ATotal);

    // The main button: its handler while one is bound, else closes with "yes" once the
    // download display set it to.
    void CliquerBoutonPrincipal();
    void CliquerFermer() { Resultat = TypeResultat::Annuler; }
    std::function<void()> SurClicBoutonPrincipal;
    // The check box, stored at once by the session.
    void ChangerAlerteMaj(bool AValeur);
    std::function<void()> SurAlerteMaj;
    // Told after every change the download makes, so that a window repaints while it runs.
    std::function<void()> SurChangement;

    // The notes page opens only at a web address (http:// or https://, any case).
    static bool LienOuvrable(const QString& AUrl);

    QString Titre, LabelVersionDisponible, LabelDateMaj, TexteLien, LabelIndication, TexteProgression, TexteAlerteMaj,
        TexteBoutonPrincipal, TexteBoutonFermer, UrlDetail;
    bool LienVisible = false, DateVisible = true, IndicationVisible = true, ProgressionVisible = false,
         JaugeVisible = false, AlerteVisible = true, BoutonPrincipalVisible = true, BoutonPrincipalActif = true,
         BoutonFermerActif = true, ProgressionEnVert = false, AlerteMaj = true;
    int Jauge = 0;
    int HauteurRetiree = 0;
    TypeResultat Resultat = TypeResultat::Aucun;

private:
    void Notifier()
    {
        if (SurChangement)
            SurChangement();
    }
    int FMode = 0;
    bool FFermerAvecOui = false;
};

// How the screens show the dialog modally (empty: no screens, the dialog answers cancel).
using TypeAffichageFicheMajAuto = std::function<TModeleFicheMajAuto::TypeResultat(TModeleFicheMajAuto&)>;
TypeAffichageFicheMajAuto InstallerAffichageFicheMajAuto(TypeAffichageFicheMajAuto AAffichage);

// Who installs a verified package (the privileged helper of the configuration tool, set by
// its library's unit). Empty, or false when no helper can run: the package is left for the
// administrator, who is told where, and the program goes on. A failure raises the helper's
// words. The package is the caller's again once the call returns: the helper took its copy.
using TypeRemiseInstallation = std::function<bool(const QString& APaquet, const QString& AParametres)>;
TypeRemiseInstallation InstallerRemiseInstallation(TypeRemiseInstallation ARemise);

class TMAJAuto
{
public:
    TMAJAuto(bool ALancement, const TypeVersion& AVersion, TypeMajOptionsRecherche AOptions,
             const TypeParametresMajAuto& AParametres = ParametresMajAuto());
    ~TMAJAuto();
    TMAJAuto(const TMAJAuto&) = delete;
    TMAJAuto& operator=(const TMAJAuto&) = delete;

    // The request document (DemandeUrlMaj) as the service receives it.
    QString DemandeXml() const;
    void DemanderUrlMaj();
    // The service's answer: the text of the envelope's "Reponse" (raises on a fault or a
    // malformed envelope), then what that text says of the published version.
    QString ReponseEnveloppeMaj(const QByteArray& ACorps) const;
    void LireReponseMaj(const QString& AReponse);
    bool MiseAJourDisponible();
    bool TelechargeLaVersion();
    bool LancerLInstallation();
    bool MettreAJour();
    void OnClickLancerTelech();
    void OnMouseUpAlerteMaj();
    QString DiagnostiquerConnexion(const QString& AMessage) const;

    // The window messages 1034-1037, which the dialog receives.
    TSignalMaj<> DebutTelechargement;
    TSignalMaj<> FinTelechargement;
    TSignalMaj<> EchecTelechargement;
    TSignalMaj<int64_t, int64_t> Progression;

    TModeleFicheMajAuto& Fiche() { return FFiche; }
    const TypeVersion& SWVersion() const { return FSWVersion; }
    const QString& SWUrlMAJ() const { return FSWUrlMAJ; }
    const QString& SWUrlDetailMAJ() const { return FSWUrlDetailMAJ; }
    const QString& SWVersionCommerciale() const { return FSWVersionCommerciale; }
    const QString& SWDateMAJ() const { return FSWDateMAJ; }
    const QString& UrlServiceWeb() const { return FUrlServiceWeb; }
    // The downloaded and verified package; empty before.
    const QString& NomPaquet() const { return FNomExecutable; }
    static QString ParametresInstallation();

private:
    void Nettoyer();
    QString HoteServiceWeb() const;

    TypeParametresMajAuto FParametres;
    QString FUrlServiceWeb;
    TypeVersion FVersion;
    QString FSWUrlDetailMAJ, FSWUrlMAJ, FSWVersionCommerciale, FSWDateMAJ;
    TypeVersion FSWVersion;
    QString FNomExecutable;
    QString FDossierTelechargement;
    TypeMajOptionsRecherche FOptionsRecherche;
    bool FLancement;
    bool FTelechargementOK = false;
    bool FPaquetLaisse = false;
    TModeleFicheMajAuto FFiche;
};

class TMajLogicielSW
{
public:
    // True when an installation was handed over (the caller then ends the application).
    static bool MAJAuto(bool AAutorisation, bool ALancement, const TypeVersion& AVersion,
                        TypeMajOptionsRecherche AOptionsRecherche);
    static bool InternetConnected();
    static bool EnTest();
    // A service never asks anyone: it is set by the program when it runs as one.
    static bool& ModeService();
};

// The program's folder is on a local disk (not a network share).
bool ProgrammeSurDisqueFixe();

// The main window's commands: the update by the application's kind (the controller's own
// version for kinds 0 and 5), and the switch of the check at launch.
bool VerifierMiseAJour(const TypeVersion& AVersion);
void BasculerMiseAJourAutomatique();

} // namespace orv
