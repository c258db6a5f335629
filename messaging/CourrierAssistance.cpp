/*
 * Gathers a support question, renders it as an HTML mail and sends it through the bulk sender.
 * Lancer drives the whole path: it tries the stored SMTP settings on the server, fills a new mail
 * with the installation's defaults, hands it to the form, then sends it. The object's public
 * fields are the shared state: Init resets them, the form edits them, and Sujet and CorpsHtml read
 * them when the mail is built. Cancelling is signalled by EAbort, which the connection loop and
 * the sending both turn into a plain False.
 */
#include "messaging/CourrierAssistance.h"

#include "foundation/AdresseEMail.h"

#include "foundation/DictionnaireExtensions.h"
#include "foundation/EntitesHtml.h"
#include "foundation/FluxTexte.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/KXPath.h"
#include "messaging/ClientSmtp.h"
#include "messaging/CourrierHtml.h"
#include "messaging/DemandeParametresInternet.h"
#include "messaging/EnvoiCourriersHtml.h"
#include "platform/registry/RucheRegistre.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Encoding.h"
#include "platform/text/Format.h"
#include "serialisation/FormatageResultat.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace orv {

namespace {

const QString FinLigneAssistance = QStringLiteral("\r\n");

// The value is escaped here, so callers pass it raw; the label goes in as it stands and must
// already be valid HTML.
QString LigneTableau(const QString& ALibelle, const QString& AValeur)
{
    return QStringLiteral("   <TR>") + FinLigneAssistance + QStringLiteral("      <TD>") + ALibelle +
           QStringLiteral("</TD>") + FinLigneAssistance + QStringLiteral("      <TD><B>") +
           EchapperCaracteresXml(AValeur, false) + QStringLiteral("</B></TD>") + FinLigneAssistance +
           QStringLiteral("   </TR>") + FinLigneAssistance;
}

// Null when no such extension is registered, so each caller tests the result and has a fallback
// built from the version itself.
Ref<IInformationApplication> Information()
{
    return GetExtensionInterface<IInformationApplication>();
}

QString VersionSansNom(const TypeVersion& AVersion)
{
    if (const Ref<IInformationApplication> information = Information())
        return information->FormaterVersion(AVersion, 4, 1);
    return TypeVersion(AVersion, 4).EnChaine(QStringLiteral("."));
}

QString VersionAvecNom(const TypeVersion& AVersion)
{
    if (const Ref<IInformationApplication> information = Information())
        return information->FormaterVersion(AVersion, 4, 0);
    // Without the extension, the name and the dotted numbers are joined by a blank, or the numbers
    // stand alone when the version carries no application name.
    const QString numeros = TypeVersion(AVersion, 4).EnChaine(QStringLiteral("."));
    return AVersion.NomApplication.isEmpty() ? numeros : AVersion.NomApplication + QLatin1Char(' ') + numeros;
}

void AfficherErreur(const QString& ATexte, const QString& ATitre = QString())
{
    AfficherMessageSimple(true, ATexte, ATitre, true, false, nullptr, TypeBoutonsMessage{TypeBoutonMessage::BMS_OK},
                          GMS_NoticeErreur);
}

} // namespace

TCourrierAssistance::TCourrierAssistance()
{
    // mkdtemp writes the name it picked over the six X, so the template has to be a modifiable
    // byte buffer in the file system's encoding; it is decoded back once the folder exists.
    QByteArray modele =
        QFile::encodeName(QDir(TPath::GetRepertoireTemporaire()).filePath(QStringLiteral("SAV-XXXXXX")));
    if (!::mkdtemp(modele.data()))
        throw EFCreateError(
            Format(CourrierAssistance_RS_DossierTemporaire_S(), {QString::fromLocal8Bit(std::strerror(errno))}));
    FRepertoireTemp = QFile::decodeName(modele);
    // During construction a virtual call reaches this class's own Init, not the override of a
    // derived class. A TCourrierAssistanceOV therefore gets its defaults only when Init is called
    // again on the finished object, as Lancer does.
    Init();
}

TCourrierAssistance::~TCourrierAssistance()
{
    if (!FRepertoireTemp.isEmpty())
        QDir(FRepertoireTemp).removeRecursively();
}

// Resets only what describes the question. OptionsTLS, Progession and the temporary folder
// survive, so they may be set before Init is called.
void TCourrierAssistance::Init()
{
    InformationClient = {};
    VersionLogiciel = TypeVersion();
    NomEtablissement.clear();
    NomExpediteur.clear();
    FTelephone.clear();
    TelephoneDirect = true;
    NomContact.clear();
    EMailContact.clear();
    Description.clear();
}

QString TCourrierAssistance::TexteVersionLogiciel()
{
    return VersionSansNom(VersionLogiciel);
}

QString TCourrierAssistance::TexteVersionBase()
{
    return QString();
}

QString TCourrierAssistance::TexteProduit()
{
    if (const Ref<IInformationApplication> information = Information())
        return information->GetNomLogiciel();
    return VersionLogiciel.NomApplication;
}

void TCourrierAssistance::SetTelephone(const QString& ATelephone)
{
    FTelephone = ATelephone;
    // Stored without blanks, so that TelephoneParPaires can count digits by position and put in
    // its own spacing.
    FTelephone.remove(QLatin1Char(' '));
}

QString TCourrierAssistance::TelephoneParPaires() const
{
    const QString telephone = FTelephone.trimmed();
    QString paires;
    for (qsizetype i = 0; i < telephone.size(); ++i) {
        paires += telephone.at(i);
        // A blank follows each second character: "0123456789" becomes "01 23 45 67 89 ", with a
        // blank at the end, while an odd last digit stands alone without one.
        if (i % 2 == 1)
            paires += QLatin1Char(' ');
    }
    return paires;
}

QString TCourrierAssistance::FormatageTelephonePourAffichage(const QString& AStrTelephone)
{
    // Pads to 12 characters and never shortens: a ten-digit number gains two blanks. An empty text
    // becomes 12 blanks, which the next test turns back into an empty one.
    const QString texte = AStrTelephone.leftJustified(12, QLatin1Char(' '));
    return texte == QString(12, QLatin1Char(' ')) ? QString() : texte;
}

// Answers the first fault in a fixed order: description, sender, telephone, address. Later faults
// show only once the earlier ones are mended.
TCourrierAssistance::TypeErreurConformiteInfos TCourrierAssistance::VerificationConformiteInfos() const
{
    // Joining the lines without a separator makes a description of empty lines count as missing.
    if (Description.join(QString()).isEmpty())
        return TypeErreurConformiteInfos::TECIDescription;
    if (NomExpediteur.isEmpty())
        return TypeErreurConformiteInfos::TECINomExpediteur;
    if (FTelephone.isEmpty())
        return TypeErreurConformiteInfos::TECITelephone;
    // Separators and blanks alone hold no address.
    if (DecouperListeAdressesEMail(EMailContact).isEmpty() || !ErreurEMailContact().isEmpty())
        return TypeErreurConformiteInfos::TECIEmail;
    return TypeErreurConformiteInfos::TECIAucun;
}

QString TCourrierAssistance::ErreurEMailContact() const
{
    return ErreurChampAdressesEMail(EMailContact, false);
}

bool TCourrierAssistance::TestConnectionInternet()
{
    TypeParametresSmtp parametres;
    // Outside the try block, so a failure or a cancelled dialog here goes to the caller and is not
    // reported as a failed connection.
    ChargerParametresSmtpComplets(parametres);
    try {
        TClientSmtp client(parametres, nullptr, nullptr, OptionsTLS);
        client.Tester();
        return true;
    } catch (const EAbort&) {
        // Caught ahead of Exception so that a cancellation shows no error box and ends the
        // caller's retry loop.
        throw;
    } catch (const Exception& e) {
        AfficherErreur(Format(CourrierAssistance_RS_EchecConnexion_S(), {e.Message()}) + QLatin1Char(' ') +
                       FinLigneAssistance + CourrierAssistance_RS_CompleterParametres());
        return false;
    }
}

QString TCourrierAssistance::Sujet() const
{
    return VersionLogiciel.NomApplication + QStringLiteral(" - ") + CourrierAssistance_RS_Client() +
           QStringLiteral(" : ") + InformationClient.NumeroClient + QStringLiteral(" - ") + CourrierAssistance_RS_SAV();
}

QString TCourrierAssistance::CorpsHtml()
{
    QString corps = TCourrierHtml::DebutHTML(Sujet());
    // The contact has a table of its own, left out when there is no name.
    if (!NomContact.isEmpty()) {
        corps += QStringLiteral("<Table>") + FinLigneAssistance +
                 LigneTableau(CourrierAssistance_RS_Contact(), NomContact) + QStringLiteral("</Table>") +
                 FinLigneAssistance + QStringLiteral("<br>") + FinLigneAssistance;
    }
    corps += QStringLiteral("<Table>") + FinLigneAssistance +
             LigneTableau(CourrierAssistance_RS_ReferenceClient(), InformationClient.NumeroClient);
    if (!NomEtablissement.trimmed().isEmpty())
        corps += LigneTableau(CourrierAssistance_RS_Etablissement(), NomEtablissement);
    corps += LigneTableau(CourrierAssistance_RS_Expediteur(), NomExpediteur);
    corps += LigneTableau(CourrierAssistance_RS_Ligne() + QLatin1Char(' ') +
                              (TelephoneDirect ? CourrierAssistance_RS_Directe() : CourrierAssistance_RS_Standard()) +
                              QStringLiteral(" :"),
                          TelephoneParPaires());
    corps += QStringLiteral("</Table>") + FinLigneAssistance + QStringLiteral("<br><br>") + FinLigneAssistance;
    corps += QStringLiteral("<B>") + EchapperCaracteresXml(TexteProduit(), false) + QStringLiteral("</B>") +
             FinLigneAssistance;
    corps += QStringLiteral("<Table>") + FinLigneAssistance +
             LigneTableau(CourrierAssistance_RS_VersionLogiciel(), TexteVersionLogiciel()) +
             QStringLiteral("</Table>") + FinLigneAssistance + QStringLiteral("<br><br>") + FinLigneAssistance;
    corps += CourrierAssistance_RS_DescriptionProbleme() + FinLigneAssistance + QStringLiteral("<br>");
    QString description;
    for (const QString& ligne : Description)
        description += ligne + FinLigneAssistance;
    // The order matters: escaping comes first, since it would otherwise turn the ampersands of the
    // added entities into text, and the line breaks become tags last, since escaping would make
    // those tags visible.
    description = RemplacerCaracteresNonEncodables(EchapperCaracteresXml(description, false), TEncoding::ASCII(),
                                                   EntitesHtmlParDefaut());
    description = QStringLiteral("<B>") + RetoursLigneEnBr(description) + QStringLiteral("</B>") + FinLigneAssistance;
    // Cut only now, because entities and tags have made the lines longer than what was typed.
    corps += LimiterLongueurLignes(description, LongueurMaxLigneCourrier) + FinLigneAssistance;
    corps += TCourrierHtml::FinHTML();
    return corps;
}

// The mail is fully built before the progress display appears.
bool TCourrierAssistance::EnvoyerMailAssistance()
{
    const QString sujet = Sujet();
    const QString corps = CorpsHtml();
    TEnvoiCourriersHtml envoi(VersionLogiciel.NomApplication, VersionAvecNom(VersionLogiciel));
    envoi.OptionsTLS = OptionsTLS;
    TCourrierHtml* courrier = envoi.NouveauCourrier();
    courrier->AjouterEntetePersonnalise(QStringLiteral("X-NClient: %1").arg(InformationClient.NumeroClient));
    // The envelope takes the address itself, never the text the header shows.
    courrier->AjouterAdresses(TCourrierHtml::AdressesEMail(QString(), QString(), EMailContact),
                              TCourrierHtml::TypeDestinataire::Direct);
    courrier->Titre = sujet;
    courrier->SetContenuHtml(corps);
    if (Progession)
        Progession->Afficher();
    Ref<IResultat> resultat;
    try {
        TypeParametresSmtp parametres;
        ChargerParametresSmtpComplets(parametres);
        resultat = envoi.EnvoyerTout(parametres, nullptr, nullptr);
    } catch (const EAbort&) {
        // Cancelled before any result exists: the display is hidden and no result is shown.
        if (Progession)
            Progession->Masquer();
        return false;
    }
    // Hidden before the result is shown.
    if (Progession)
        Progession->Masquer();
    AfficherResultat(resultat.get(), QString(), true);
    return !resultat->EstErreur();
}

// ---- TCourrierAssistanceOV

QString TCourrierAssistanceOV::TexteProduit()
{
    if (const Ref<IInformationApplication> information = Information())
        return information->FormaterVersion(VersionLogiciel, 0, 0).trimmed();
    return VersionLogiciel.NomApplication.trimmed();
}

void TCourrierAssistanceOV::Init()
{
    // Must come first: it clears the very fields filled below.
    TCourrierAssistance::Init();
    const QString cle = QString::fromUtf16(CleAssistance);
    InformationClient.NumeroClient =
        TRucheRegistre::Lire(TypeRuche::rUtilisateur, cle, QStringLiteral("ReferenceClient")).value_or(QString());
    NomEtablissement.clear();
    if (const Ref<IInformationApplication> information = Information())
        VersionLogiciel = information->GetVersion();
    // The built-in address stands in only when the registry read yields no value.
    EMailContact = TRucheRegistre::Lire(TypeRuche::rUtilisateur, cle, QStringLiteral("AdresseAssistance"))
                       .value_or(SupEnvoiBaseAssistance_RS_AdresseAssistance());
}

bool TCourrierAssistanceOV::VerificationConnectionInternet(const TypeOptionsTLS& AOptionsTLS)
{
    // A throwaway object: the test uses only its TLS options and the stored settings, so Init is
    // not needed.
    TCourrierAssistanceOV essai;
    essai.OptionsTLS = AOptionsTLS;
    try {
        // Each failure has already been shown by the test; the settings dialog then opens, and the
        // loop ends on success or when that dialog answers False.
        while (!essai.TestConnectionInternet()) {
            if (!EditerParametresMessagerie())
                return false;
        }
    } catch (const EAbort&) {
        return false;
    }
    return true;
}

bool TCourrierAssistanceOV::Lancer(const TypeFormulaire& AFormulaire, const TypeOptionsTLS& AOptionsTLS)
{
    if (!VerificationConnectionInternet(AOptionsTLS))
        return false;
    // A new object, so nothing from the connection test reaches the mail.
    TCourrierAssistanceOV courrier;
    courrier.OptionsTLS = AOptionsTLS;
    courrier.Init();
    // An empty form function counts as a refusal: nothing is sent.
    if (!AFormulaire || !AFormulaire(courrier))
        return false;
    return courrier.EnvoyerMailAssistance();
}

} // namespace orv
