#pragma once
// The system configuration tool's rules without a display: what its three pages show (URL
// reservations, certificate bindings, the proxy), the order in which a request is applied, the
// messages it leaves for the form, the close check and the connection test.
//
// The tool itself never runs with root's rights. It reads the machine's configuration as anyone
// may, and each change is one verb of a fixed helper run with root's rights
// (IExecutionPrivilegiee): the helper checks every argument again, so a request read from a
// command line can change only what the helper allows. Without a way to run the helper (no
// pkexec, or it refused), the tool is for consultation only.

#include "controller/ConfigAdminWindows.h"
#include "foundation/I_AttenteRetourAsynchrone.h"
#include "foundation/SessionWinHttp.h"
#include "platform/com/Interface.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(ConfigAdminSysteme_RS_Reservations, u"Préfixes d'URL réservés")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_Liaisons, u"Liaisons avec les certificats")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_Proxy, u"Proxy HTTP")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ColPrefixe, u"Préfixe d'URL")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ColAutorisations, u"Autorisations")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ColVersion, u"Version du protocole")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ColMasque, u"Masque réseau")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ColCertificat, u"Certificat")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_LigneCreation, u"Cliquez ici pour réserver un nouveau préfixe d'URL")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ExplicationReservations,
                   u"Il faut réserver un préfixe d'URL pour le serveur HTTP : cela définit les droits d'utiliser "
                   u"certaines URL pour des utilisateurs, des groupes d'utilisateurs ou des services.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_FiltreVert_S,
                   u"Les préfixes d'URL sur fond vert sont ceux dont le chemin commence par \"%s\".")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_Attention,
                   u"Attention ! Les modifications effectuées ici affectent d'autres programmes sur cet ordinateur.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ExplicationLiaisons,
                   u"Il faut associer un certificat à un port TCP pour activer HTTPS sur ce port. Les certificats "
                   u"doivent être dans le magasin de certificats de l'ordinateur local et doivent avoir pour rôle de "
                   u"garantir l'identité d'un ordinateur distant.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ExplicationProxy,
                   u"Vous pouvez définir ici un serveur proxy pour l'accès à internet depuis cet ordinateur. La "
                   u"configuration des proxies de l'environnement est donnée pour comparaison.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_DeuxProtocoles, u"Créer des liaisons IP V4 et IP V6 pour ce port ...")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_IPv4Seul, u"Créer une liaison IP V4 pour ce port ...")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_IPv6Seul, u"Créer une liaison IP V6 pour ce port ...")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_AucunProtocole,
                   u"Aucun des deux protocoles IP V4 et IP V6 n'est activé sur ce poste")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_DroitsModifies_S,
                   u"Les droits sur le dossier \"%0:s\" ont été modifiés avec succès")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_EchecDroits_SS,
                   u"Échec de la modification des droits sur le dossier \"%0:s\" : %1:s")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_DejaReserve_S, u"Le préfixe d'URL %s est déjà réservé.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_MaintenantReserve_S, u"Le préfixe d'URL %s est maintenant réservé")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ConsultationSeule,
                   u"Il faut être administrateur système pour modifier ces paramètres, vous ne pourrez que les "
                   u"consulter.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ServiceCree_S,
                   u"Au prochain démarrage de l'ordinateur %s sera exécuté comme un service système.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ServiceSupprime_S,
                   u"Au prochain démarrage de l'ordinateur %s ne sera plus exécuté comme un service système.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ServiceDemarre_S, u"Le service système %s est demarré.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ServiceArrete_S, u"Le service système %s est arrêté.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_Renouveler, u"Veuillez renouveler l'opération plus tard.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ConfirmerSuppressionReservation_S,
                   u"Confirmez-vous la suppression de la réservation du préfixe d'URL %s ?")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ReservationSupprimee_S, u"La réservation du préfixe d'URL %s a été supprimée.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ConfirmerSuppressionLiaison_S,
                   u"Confirmez-vous la suppression de cette liaison avec le certificat %s ?")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_LiaisonSupprimee_S, u"La liaison avec le certificat %s a été supprimée.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_LiaisonsCreees, u"Liaisons créées avec succès")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_LiaisonCreee, u"Liaison créée avec succès")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_CertificatsImportes, u"Certificats importés avec succès")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ProxyNonSpecifie,
                   u"Échec de l'enregistrement de la configuration : le serveur proxy n'est pas spécifié.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_EchecProxy_S, u"Échec de l'enregistrement de la configuration : %s")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_PortInvalide_S, u"Le port TCP \"%s\" n'est pas un nombre de 1 à 65535.")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_FermerMalgreTout, u"Souhaitez-vous malgré tout fermer cette fenêtre ?")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_TestServeur_S, u"Test sur le serveur : %s")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_CodeRetour_S, u"Code http retour : %s")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ConnexionEtablie_S,
                   u"Serveur %s : \r\nLa connexion a pu être établie à partir de ce poste.\r\n")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_ConnexionEchouee_S,
                   u"Serveur %s : \r\nLa connexion a échoué à partir de ce poste.\r\n")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_Oui, u"Oui")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_Non, u"Non")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_Vide, u"(vide)")
ORV_RESOURCESTRING(ConfigAdminSysteme_RS_EchecAssistant_DS,
                   u"L'outil de configuration du système a échoué (code %0:d) : %1:s")

// The rights a reservation made by the tool gives: the built-in users may listen.
inline constexpr char16_t SddlReservationParDefaut[] = u"D:(A;;GX;;;BU)";
inline constexpr char16_t PrefixeCreationParDefaut[] = u"http://+:80/";
// The application identifier of the bindings the tool makes.
inline constexpr char16_t AppIdLiaisonsOutil[] = u"{23CB6E9A-ECD5-4ED5-A6BC-65F378452B07}";

// The helper's exit codes: pkexec's own when it could not or would not run the helper.
inline constexpr int CodeAssistantRefuse = 126;
inline constexpr int CodeAssistantIntrouvable = 127;

// A reservation as the list shows it.
struct TypeReservationConfig
{
    QString PrefixeUrl;
    QString Sddl;
    QString Droits; // the rights in words, one line each
    QString Chemin; // the path of the prefix, for the green filter
    bool Https = false;
    uint16_t Port = 0;
};

struct TypeLiaisonConfig
{
    QString MasqueReseau;
    QString StrTypeAdresse;
    QString ObjetCertificat;
    QString Sha1Hexa;
    QString NomMagasin;
};

// A certificate of the store as its dialogs show it: never its key.
struct TypeCertificatConfig
{
    QString Sha1Hexa;
    QString Sujet;
    QString Emetteur;
    QString Debut;
    QString Fin;
};

// The machine's configuration as anyone may read it.
struct IMagasinConfigSysteme : IInterface
{
    static constexpr TGUID IID = "{C84A1E27-5D3B-4F09-A2E6-91B07D4C3F58}"_guid;
    // Raise their message when the store cannot be read. The reservations come in the order the
    // list shows them.
    virtual std::vector<TypeReservationConfig> ListerReservations(bool AAvecSddl) = 0;
    virtual std::vector<TypeLiaisonConfig> ListerLiaisons() = 0;
    // Raises when the bindings of APort cannot serve HTTPS.
    virtual void VerifierLiaisonsPort(uint16_t APort) = 0;
    // The certificates of the machine's store "MY".
    virtual std::vector<TypeCertificatConfig> ListerCertificats() = 0;
    // Whether sockets of the family (2 IPv4, 23 IPv6) open on this machine.
    virtual bool ProtocoleDisponible(int AFamille) = 0;

protected:
    ~IMagasinConfigSysteme() = default;
};

struct TypeResultatAssistant
{
    int Code = 0;
    QString Message; // what the helper said on its error output
};

// Runs one verb of the helper with root's rights. AEntree is written to its standard input (a
// password never travels on a command line, where every user would see it).
struct IExecutionPrivilegiee : IInterface
{
    static constexpr TGUID IID = "{0F6E9B38-2A71-4C5D-8E43-B6D15A7C2E90}"_guid;
    // Whether changes can be made at all (root, or pkexec present).
    virtual bool Disponible() = 0;
    virtual TypeResultatAssistant Executer(const QStringList& AArguments, const QByteArray& AEntree) = 0;

protected:
    ~IExecutionPrivilegiee() = default;
};

// One message left for the form.
struct TypeMessageConfig
{
    QString Texte;
    uint8_t Genre = 0; // GMS_*
    bool operator==(const TypeMessageConfig&) const = default;
};

// One server of the connection test.
struct TypeServeurTest
{
    QString Serveur;
    uint16_t Port = 0; // 0: the scheme's own
    QString Chemin;
};

struct TypeProxyEnvironnement
{
    QString DetectionAuto; // "Oui" / "Non"
    QString UrlConfigAuto;
    QString Proxy;
    QString Exceptions;
};

// Writes the connection test's detailed log to a new file of the temporary folder, readable by its
// owner only, and answers its path (empty when it could not be written whole). A fixed name there
// could be a link another user planted.
QString EcrireJournalTestConnexion(const QString& AJournal);

// The environment's proxy variables as the comparison group shows them, "(vide)" when unset.
TypeProxyEnvironnement LireProxyEnvironnement();

class TPresentateurConfigAdminSysteme
{
public:
    // Raises "Aucun des deux protocoles…" when neither IPv4 nor IPv6 opens; AProxy stands for the
    // machine's proxy setting (the foundation's by default).
    TPresentateurConfigAdminSysteme(const Ref<IMagasinConfigSysteme>& AMagasin,
                                    const Ref<IExecutionPrivilegiee>& AExecution,
                                    std::function<TypeProxySysteme()> ALireProxy = {});

    // Applies the request in its order; every failure becomes a message. True when a page is asked.
    bool Initialiser(const TypeParamConfigAdminWindows& AParam);
    // Reads everything shown again.
    void Actualiser();

    bool Administrateur() const { return FAdministrateur; }
    bool PageReservationsVisible() const { return FParam.Affichages & cawServeurHttp; }
    bool PageProxyVisible() const { return FParam.Affichages & cawProxyWinhttp; }
    const TypeParamConfigAdminWindows& Parametres() const { return FParam; }
    QString ExplicationReservations() const;
    QString TexteBoutonCreerLiaisons() const;
    bool IPv4() const { return FIPv4; }
    bool IPv6() const { return FIPv6; }

    const std::vector<TypeReservationConfig>& Reservations() const { return FReservations; }
    const std::vector<TypeLiaisonConfig>& Liaisons() const { return FLiaisons; }
    // Whether the row's path begins with the filter (case-sensitive).
    bool ReservationEnVert(int ALigne) const;
    // The row to select (-1: none), the port field and the page to show (0 reservations, 1
    // bindings, 2 proxy).
    int ReservationSelectionnee() const { return FReservationSelectionnee; }
    const QString& PortTcp() const { return FPortTcp; }
    void SetPortTcp(const QString& APort) { FPortTcp = APort; }
    int PageCourante() const { return FPageCourante; }
    const TypeProxySysteme& Proxy() const { return FProxy; }
    const TypeProxyEnvironnement& ProxyEnvironnement() const { return FProxyEnvironnement; }
    // Whether the last reading of the store failed (the page then shows nothing).
    bool LectureEchouee() const { return FLectureEchouee; }

    // The messages in the order they were left; the form shows them once it is on screen.
    const std::deque<TypeMessageConfig>& MessagesEnAttente() const { return FMessages; }
    // Shows every queued message through the simple messages, oldest first.
    void AfficherMessagesEnAttente();

    // The actions of the pages: each shows its outcome and reads everything again.
    void CreerReservation(const QString& APrefixe);
    void SupprimerReservation(int ALigne);
    // The rights as the rights dialog edits them: "GA" offered as its two parts, listen and delegate.
    QString SddlAEditer(int ALigne) const;
    // The dialog's text written back ("GXGW" as "GA", without the auto-inherit mark); when the
    // new rights are refused, the former ones are put back.
    void ModifierDroitsReservation(int ALigne, const QString& ASddl);
    // The certificates of the store, and the one a binding names (none when the store lacks it).
    std::vector<TypeCertificatConfig> Certificats();
    std::optional<TypeCertificatConfig> CertificatLiaison(int ALigne);
    void SupprimerLiaison(int ALigne);
    void CreerLiaisons(const QString& ASha1Hexa);
    void ImporterCertificats(const QString& AFichier, const QString& AMotDePasse);
    void EnregistrerProxy(bool AAccesDirect, const QString& AServeur, const QString& AExceptions);

    // The forms' close query: False keeps the form open on the bindings page with the port set.
    bool FermetureAutorisee();

    // HTTP then HTTPS, each to the first server that answers of its list; the summary is shown
    // and answered. AJournal receives the detailed log when given.
    QString TesterConnexionInternet(IAttenteRetourAsynchrone* AAttente, QString* AJournal = nullptr);
    std::vector<TypeServeurTest> ServeursTestHttp;
    std::vector<TypeServeurTest> ServeursTestHttps;

private:
    void Mettre(const QString& ATexte, uint8_t AGenre);
    // Runs a verb; raises its message when the helper refused or failed.
    void ExecuterVerbe(const QStringList& AArguments, const QByteArray& AEntree = QByteArray());
    void ActionServiceWindows();
    int ChercherReservation(const QString& APrefixe) const;
    void SelectionnerReservation(const QString& APrefixe);
    template <class F>
    void ActionAvecActualisation(F AAction);

    Ref<IMagasinConfigSysteme> FMagasin;
    Ref<IExecutionPrivilegiee> FExecution;
    std::function<TypeProxySysteme()> FLireProxy;
    TypeParamConfigAdminWindows FParam;
    bool FAdministrateur = false;
    bool FIPv4 = false;
    bool FIPv6 = false;
    std::vector<TypeReservationConfig> FReservations;
    std::vector<TypeLiaisonConfig> FLiaisons;
    TypeProxySysteme FProxy;
    TypeProxyEnvironnement FProxyEnvironnement;
    bool FLectureEchouee = false;
    int FReservationSelectionnee = -1;
    QString FPortTcp = QStringLiteral("443");
    int FPageCourante = 0;
    std::deque<TypeMessageConfig> FMessages;
};

} // namespace orv
