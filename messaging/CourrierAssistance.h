#pragma once
// A question to the support service: who asks, the problem's description and the software's
// version, checked, then sent as one HTML mail without attachment through the bulk sender with
// the stored settings. The controller's own kind (TCourrierAssistanceOV) sets the defaults, and
// its support commands run the connection test, the form and the sending.

#include "foundation/I_Progression.h"
#include "foundation/Version.h"
#include "messaging/SessionTLS.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace orv {

ORV_RESOURCESTRING(CourrierAssistance_RS_Client, u"Client")
ORV_RESOURCESTRING(CourrierAssistance_RS_SAV, u"SAV")
ORV_RESOURCESTRING(CourrierAssistance_RS_Contact, u"Contact :")
ORV_RESOURCESTRING(CourrierAssistance_RS_ReferenceClient, u"Référence client :")
ORV_RESOURCESTRING(CourrierAssistance_RS_Etablissement, u"Établissement :")
ORV_RESOURCESTRING(CourrierAssistance_RS_Expediteur, u"Expéditeur :")
ORV_RESOURCESTRING(CourrierAssistance_RS_Ligne, u"Ligne")
ORV_RESOURCESTRING(CourrierAssistance_RS_Directe, u"directe")
ORV_RESOURCESTRING(CourrierAssistance_RS_Standard, u"standard")
ORV_RESOURCESTRING(CourrierAssistance_RS_VersionLogiciel, u"Version du logiciel :")
ORV_RESOURCESTRING(CourrierAssistance_RS_DescriptionProbleme, u"Description du problème :")
ORV_RESOURCESTRING(CourrierAssistance_RS_EchecConnexion_S, u"La connexion avec le serveur SMTP a échoué (%s).")
ORV_RESOURCESTRING(CourrierAssistance_RS_CompleterParametres, u"Veuillez compléter vos paramètres de connexion.")
ORV_RESOURCESTRING(CourrierAssistance_RS_DossierTemporaire_S,
                   u"Le dossier temporaire de l'e-mail n'a pas pu être créé (%s).")
ORV_RESOURCESTRING(SupEnvoiBaseAssistance_RS_AdresseAssistance, u"assistance@tramontis.fr")
ORV_RESOURCESTRING(SupEnvoiBaseAssistance_RS_EnvoiEnCours, u"Envoi de l'e-mail en cours...")

// Where the installation keeps its customer reference and the support service's address, in
// the user's hive.
inline constexpr char16_t CleAssistance[] = u"\\Software\\Tramontis\\Assistance";

// A line of the description longer than this is cut: mail lines stop at 998 octets.
inline constexpr int LongueurMaxLigneCourrier = 998;

class TCourrierAssistance
{
public:
    struct TypeInformationClient
    {
        QString NumeroClient;
    };
    enum class TypeErreurConformiteInfos {
        TECIAucun,
        TECIBase,
        TECIDescription,
        TECINomExpediteur,
        TECITelephone,
        TECIEmail
    };

    // Makes the mail's private temporary folder (a fresh name each time, owner only): a fixed
    // name in a shared folder could be a link planted by another user.
    TCourrierAssistance();
    virtual ~TCourrierAssistance();
    TCourrierAssistance(const TCourrierAssistance&) = delete;
    TCourrierAssistance& operator=(const TCourrierAssistance&) = delete;

    virtual QString TexteVersionLogiciel();
    virtual QString TexteVersionBase();
    virtual QString TexteProduit();
    virtual void Init();
    virtual void ActualiserVersionBase() {}

    void SetTelephone(const QString& ATelephone);
    const QString& Telephone() const { return FTelephone; }
    QString TelephoneParPaires() const;
    static QString FormatageTelephonePourAffichage(const QString& AStrTelephone);
    // The contact's address counts as missing when it is not what mail would go to as typed.
    TypeErreurConformiteInfos VerificationConformiteInfos() const;
    // Why the contact's address would not be sent as typed; empty when it would (or is empty).
    QString ErreurEMailContact() const;

    // The stored settings (completed by the dialog when needed; EAbort when it is cancelled)
    // tried on the server. A failure is told to the user and answers False.
    bool TestConnectionInternet();
    // Sends the question, shows the result and answers whether it left.
    bool EnvoyerMailAssistance();

    QString Sujet() const;
    QString CorpsHtml();

    QStringList Description;
    QString NomEtablissement;
    QString NomExpediteur;
    bool TelephoneDirect = true;
    QString NomContact;
    QString EMailContact;
    TypeInformationClient InformationClient;
    TypeVersion VersionLogiciel;
    Ref<IProgression> Progession;
    // The TLS session's settings for the connection test and the sending.
    TypeOptionsTLS OptionsTLS;
    const QString& RepertoireTemp() const { return FRepertoireTemp; }

private:
    QString FTelephone;
    QString FRepertoireTemp;
};

class TCourrierAssistanceOV : public TCourrierAssistance
{
public:
    // The form: shows the mail for editing and answers whether the user asked to send it.
    using TypeFormulaire = std::function<bool(TCourrierAssistance& ACourrier)>;

    QString TexteVersionBase() override { return QString(); }
    QString TexteProduit() override;
    // The customer reference and the support address come from the installation's settings
    // (key "Assistance" of the user's hive: "ReferenceClient", "AdresseAssistance").
    void Init() override;

    // The command "Poser une question au service d'assistance": the connection test, then the
    // form, then the sending. Cancelling the settings dialog ends it quietly.
    static bool Lancer(const TypeFormulaire& AFormulaire, const TypeOptionsTLS& AOptionsTLS = {});
    // Tests the connection, and while it fails offers the settings dialog again; False once the
    // user cancels it.
    static bool VerificationConnectionInternet(const TypeOptionsTLS& AOptionsTLS = {});
};

} // namespace orv
