#pragma once
// The base of the TCP and UDP communication objects: what both protocols share on top of the
// frame layers. The local and remote address and port texts, the identity of the application
// (kind of process, product, name and compatible names), activation and deactivation with their
// request and notification events, the host descriptions a program sends of itself
// (CM_DEMANDER_HOST / CM_ENVOYER_HOST), the disconnection notice (CM_DECONNEXION), the
// reporting of malformed exchanges to the black list and to the owner, and the network trace.
//
// Host records (little-endian, ANSI short strings as a length byte and their capacity):
//   client  346 B  u8 GenreProcess | u8 GenreProduit | Host (32) | 10 x u32 addresses | Version (272)
//   server  402 B  NomFichier (51) | Host (32) | u16 PortTCP | VersionBase (272) | u32 IdentServeurDonnees
//                  | IdentifiantBase (41)
//   older clients' records of 306, 305 and 53 bytes are still read (LireHostClient).

#include "foundation/ChaineCourte.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/Type_NetVersion.h"
#include "network/TramesReseau.h"
#include "network/Types_ClientServeur.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <QStringList>
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace orv {

class TClassBlackListageClientServeur;
class TTraceSimple;

ORV_RESOURCESTRING(VclCommIp_RS_TraceActiverDebut_XS, u"TCommunicationIp(%x %s).Activer () --->")
ORV_RESOURCESTRING(VclCommIp_RS_TraceActiverFin_XS, u"TCommunicationIp(%x %s).Activer () <---")
ORV_RESOURCESTRING(VclCommIp_RS_TraceAdressesLocales_S, u"Adresse(s) IP locale(s) : %s")
ORV_RESOURCESTRING(VclCommIp_RS_TraceDesactiverDebut_XS, u"TCommunicationIp(%x %s).Desactiver () --->")
ORV_RESOURCESTRING(VclCommIp_RS_TraceDesactiverFin_XS, u"TCommunicationIp(%x %s).Desactiver () <---")
ORV_RESOURCESTRING(VclCommIp_RS_TraceActiverCommunication_XS, u"TCommunicationIp(%x %s).ActiverCommunication () !")
ORV_RESOURCESTRING(VclCommIp_RS_TraceDesactiverCommunication_XS,
                   u"TCommunicationIp(%x %s).DesactiverCommunication () !")

// The kind of program at either end of a connection.
enum class TypeGenreProcess : uint8_t {
    GP_Inconnu = 0,
    GP_Controleur = 1,
    GP_Serveur = 2,
    GP_Client = 3,
    GP_ServeurHttp = 4,
    GP_Relais = 5,
    GP_ServiceWeb = 6,
};

inline constexpr int NombreAdressesIpLocales = 10;
using TypeTableauAdressesIpLocales = std::array<uint32_t, NombreAdressesIpLocales>;

// The description a client sends of itself.
struct TypeEnvoiHostClient
{
    static constexpr int Taille = 346;

    TypeGenreProcess GenreProcess = TypeGenreProcess::GP_Inconnu;
    TypeProduitTramontis GenreProduit = TypeProduitTramontis::PTM_Aucun;
    TypeChaineCourte31Ansi Host;
    // Stored addresses (first octet lowest in memory); unused ones 0.
    TypeTableauAdressesIpLocales AdressesIpLocales{};
    TypeNetVersion Version;

    void Ecrire(uint8_t* AOctets) const;
    static TypeEnvoiHostClient Lire(const uint8_t* AOctets);
};

// The description a server sends of itself.
struct TypeEnvoiHostServeur
{
    static constexpr int Taille = 402;
    // The answer to the oldest clients (those that describe themselves in 53 bytes).
    static constexpr int TailleAncienne = 109;

    TypeChaineCourte50Ansi NomFichier;
    TypeChaineCourte31Ansi Host;
    uint16_t PortTCP = 0;
    TypeNetVersion VersionBase;
    uint32_t IdentServeurDonnees = 0;
    TypeChaineCourte40Ansi IdentifiantBase;

    void Ecrire(uint8_t* AOctets) const;
    static TypeEnvoiHostServeur Lire(const uint8_t* AOctets);
    void EcrireAncien(uint8_t* AOctets) const;
};

// The data of CM_DECONNEXION: the cause, 7 reserved bytes, the parameter.
struct TypeDonneesDeconnexion
{
    static constexpr int Taille = 16;

    TypeModeDeconnexionApplicatif Cause = TypeModeDeconnexionApplicatif::MDA_Aucun;
    TDateTime Parametre;

    void Ecrire(uint8_t* AOctets) const;
    static TypeDonneesDeconnexion Lire(const uint8_t* AOctets);
};

class TCommunicationIp : public TCommunicationTrames
{
    ORV_CLASSE(TCommunicationIp, TCommunicationTrames)
public:
    using TSurMauvaisFormatEchangeDonnees =
        std::function<void(const sockaddr_in& AAdresseIp, const QString& AIdentMachine, const QString& ARaison)>;
    using TSurRequeteActivation = std::function<bool(TObject* ASender)>;
    using TSurActivation = std::function<void(TObject* ASender)>;
    using TDemandeCreationInfosDistant = std::function<bool(const sockaddr_in& AAdresse)>;
    using TSurSuppressionInfosDistant = std::function<void(int32_t AIdentConnexion, int32_t AIdentConnexionServeur)>;
    using TRemplirHostClient =
        std::function<void(TObject* ASender, int32_t AIdentConnexion, TypeEnvoiHostClient& AHostClient)>;
    using TRemplirHostServeur =
        std::function<void(TObject* ASender, int32_t AIdentConnexion, TypeEnvoiHostServeur& AHostServeur)>;
    using TSurReceptionHostClient =
        std::function<void(TObject* ASender, int32_t AIdentConnexion, const TypeEnvoiHostClient& AHostClient)>;
    using TSurReceptionHostServeur = std::function<bool(
        TObject* ASender, int32_t AIdentConnexion, const sockaddr_in& AAdresse, const TypeEnvoiHostServeur& AHost)>;
    using TOnExecutionOrdreReseau =
        std::function<void(TObject* ASender, const sockaddr_in& AAdresseEmetteur, const TypeInfosEchange& AInfosEchange,
                           const TypeChaineCourte128& ANomOrdre, int32_t AAutorisationsSpeciales,
                           int32_t AIdentifiantInterlocuteur, QByteArray& AParametre)>;
    using TOnReceptionReponseOrdre =
        std::function<void(const TypeInfosEchange& AInfosEchange, const TypeChaineCourte128& ANomOrdre,
                           const void* AParametre, uint32_t ATailleParametre)>;

    // ABlackList is not owned and may be nil.
    explicit TCommunicationIp(TClassBlackListageClientServeur* ABlackList);
    ~TCommunicationIp() override;

    bool Activer(bool AForcer);
    bool Desactiver(TypeModeDeconnexionApplicatif AMode, bool AForcer);

    void SetNomsApplicationsCompatibles(const QStringList& ANoms) { FNomsApplicationsCompatibles = ANoms; }
    const QStringList& NomsApplicationsCompatibles() const { return FNomsApplicationsCompatibles; }

    // Sends CM_DECONNEXION. The wait that used to follow is the receivers' business: a
    // connection that is closed after the notice is closed once its output drains (TCP).
    void SignalerArretImminent(const TypeInfosEchange& AInfosEchange, TypeModeDeconnexionApplicatif AMode,
                               TDateTime AParam);
    void DemanderHost(const TypeInfosEchange& AInfosEchange);
    void EnvoyerHostClient(const TypeInfosEchange& AInfosEchange, const TypeEnvoiHostClient& AHost);
    void EnvoyerHostClient(const TypeInfosEchange& AInfosEchange);
    void EnvoyerHostServeur(const TypeInfosEchange& AInfosEchange, const TypeEnvoiHostServeur& AHost);
    void EnvoyerHostServeur(const TypeInfosEchange& AInfosEchange);

    TypeDefinitionProtocole Protocole() const { return FProtocole; }
    QString NomProtocole() const { return GetNomProtocole(); }
    bool Actif() const { return FActif; }
    const QString& AdresseLocal() const { return FAdresseLocal; }
    void SetAdresseLocal(const QString& A) { FAdresseLocal = A; }
    const QString& AdresseDistant() const { return FAdresseDistant; }
    void SetAdresseDistant(const QString& A) { FAdresseDistant = A; }
    const QString& PortLocal() const { return FPortLocal; }
    void SetPortLocal(const QString& A) { FPortLocal = A; }
    const QString& PortDistant() const { return FPortDistant; }
    void SetPortDistant(const QString& A) { FPortDistant = A; }
    QString PortServeur() const { return GetPortServeur(); }
    TypeGenreProcess GenreApplication() const { return FGenreApplication; }
    void SetGenreApplication(TypeGenreProcess A) { FGenreApplication = A; }
    TypeProduitTramontis GenreProduit() const { return FGenreProduit; }
    void SetGenreProduit(TypeProduitTramontis A) { FGenreProduit = A; }
    const QString& NomApplication() const { return FNomApplication; }
    void SetNomApplication(const QString& A) { FNomApplication = A; }
    TClassBlackListageClientServeur* BlackListageClientServeur() const { return FBlackListageClientServeur; }
    void SetBlackListageClientServeur(TClassBlackListageClientServeur* A) { FBlackListageClientServeur = A; }

    TSurMauvaisFormatEchangeDonnees SurMauvaisFormatEchangeDonnees;
    TSurRequeteActivation SurRequeteActivation;
    TSurRequeteActivation SurRequeteDesactivation;
    TSurActivation SurActivation;
    TSurActivation SurDesactivation;
    TDemandeCreationInfosDistant SurDemandeCreationInfosDistant;
    TSurSuppressionInfosDistant SurSuppressionInfosDistant;
    TRemplirHostClient OnRemplirInfosHostClient;
    TRemplirHostServeur OnRemplirInfosHostServeur;
    TSurReceptionHostClient OnReceptionHostClient;
    TSurReceptionHostServeur OnReceptionHostServeur;
    TOnExecutionOrdreReseau ExecuterOrdreReseau;
    TOnReceptionReponseOrdre OnReceptionReponseOrdre;

    virtual TypeInfosEchange AToutLeMondeConnecte() const
    {
        return TypeInfosEchange{0, TypeGenreEchange::GE_TousConnectes};
    }

    // The process-wide network trace, nil before the first communication object.
    static TTraceSimple* TraceReseau();
    // Frees it (unit finalisation).
    static void LibererTraceReseau();

protected:
    virtual QString GetPortServeur() const = 0;
    void SignalerMauvaisFormat(const sockaddr_in& AAdresse, const QString& AIdentMachine,
                               const QString& ARaison) override;
    void EnvoyerTrame(const TypeInfosEchange& /*AInfosEchange*/, const QByteArray& /*AEnveloppe*/) override {}
    virtual bool TraiterEnvoyerHost(const sockaddr_in& /*AAdresse*/, const TypeInfosEchange& /*AInfosEchange*/,
                                    const void* /*AParametre*/, uint32_t /*ATaille*/)
    {
        return true;
    }
    virtual bool TraiterDeconnexion(const sockaddr_in& /*AAdresse*/, const TypeInfosEchange& /*AInfosEchange*/,
                                    const void* /*AParametre*/, uint32_t /*ATaille*/)
    {
        return false;
    }
    virtual bool TraiterDemanderHost(const sockaddr_in& /*AAdresse*/, const TypeInfosEchange& /*AInfosEchange*/,
                                     const void* /*AParametre*/, uint32_t /*ATaille*/)
    {
        return true;
    }
    virtual bool ActiverCommunication();
    virtual bool DesactiverCommunication(TypeModeDeconnexionApplicatif AMode);

    bool LectureActive() const override { return FActif; }
    bool TraceActive() const override;
    void Tracer(const QString& ALigne) override;
    QString GetNomProtocole() const override;
    // A line of the network trace at that level (1 activation, 2 connection events).
    void TracerReseau(const QString& ALigne, int ANiveau) const;
    // The same, the line built (its text loaded, its fields formatted) only when its level is
    // traced: every connection of a crowd has its opening and its close traced, and building
    // lines nobody writes cost the loop thread a share of each.
    template <typename TypeLigne, typename = std::enable_if_t<std::is_invocable_r_v<QString, TypeLigne>>>
    void TracerReseau(TypeLigne&& ALigne, int ANiveau) const
    {
        if (TraceReseauActive(ANiveau))
            TracerReseau(QString(ALigne()), ANiveau);
    }
    bool TraceReseauActive(int ANiveau) const;
    void IndenterTrace() const;
    void DesindenterTrace() const;
    QString TexteObjet(const QString& AFormat) const;

    bool EstApplicationCompatible(const QString& ANom) const;
    // An older record is brought to the current layout; False for a size no layout has.
    bool LireHostClient(const void* ADonnees, uint32_t ATaille, TypeEnvoiHostClient& AHost) const;
    bool DemanderCreationInfosDistant(const sockaddr_in& AAdresse);
    void SignalerSuppressionInfosDistant(int32_t AIdentConnexion, int32_t AIdentConnexionServeur);
    void SignalerReceptionHostClient(int32_t AIdentConnexion, const TypeEnvoiHostClient& AHost);

    bool FActif = false;
    QString FAdresseLocal;
    QString FAdresseDistant;
    QString FPortLocal = QStringLiteral("0");
    QString FPortDistant = QStringLiteral("0");
    TypeGenreProcess FGenreApplication = TypeGenreProcess::GP_Client;
    TypeProduitTramontis FGenreProduit = TypeProduitTramontis::PTM_Aucun;
    QString FNomApplication;
    // Set by the descendant; neither value until then.
    TypeDefinitionProtocole FProtocole = TypeDefinitionProtocole(0xFF);
    QStringList FNomsApplicationsCompatibles;
    TClassBlackListageClientServeur* FBlackListageClientServeur;
};

// The name the network trace and the black list give a malformed exchange.
inline constexpr char16_t NomEvenementEchangeDonnees[] = u"EchangeDonnées";

} // namespace orv
