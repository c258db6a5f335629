/*
 * Checks an update service for a newer release, shows the result in a dialog model, downloads the
 * package and hands it to an installer callback. The service answers a SOAP request with an XML
 * text, whose fields drive the version comparison and the dialog labels. A first click on the main
 * button downloads and a second closes the dialog with Oui, and only that result with a completed
 * download leads to installation. Settings, the display callback and the installer callback are
 * process-wide, so the callbacks must be installed before a check starts. Each session owns its
 * temporary folder and removes it unless the package was left for manual installation.
 */
#include "messaging/MajAuto.h"

#include "foundation/FluxTexte.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/Registre.h"
#include "messaging/ReglagesSysteme.h"
#include "messaging/TransfertHttp.h"
#include "platform/text/Format.h"
#include "platform/xml/DomXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <openssl/evp.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv {

// The service's own refusal (a SOAP fault), told as it is.
ORV_EXCEPTION(EFauteServiceMaj, Exception)

namespace {

// Both the installer's parameters and the network-disk test start from this folder, so they refer
// to the same program location.
QString DossierProgramme()
{
    // Without an application object (a tool, a test) the running executable still tells.
    QString dossier = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dossier.isEmpty())
        dossier = QFileInfo(QFile::symLinkTarget(u"/proc/self/exe"_s)).path();
    return dossier;
}

// A function-local static is built on first use, so installing a callback during another file's
// static initialisation still works. Until one is installed the function is empty, and MettreAJour
// treats that as a cancelled dialog.
TypeAffichageFicheMajAuto& AffichageFiche()
{
    static TypeAffichageFicheMajAuto affichage;
    return affichage;
}

// While this stays empty, LancerLInstallation cannot hand the package over and leaves it on disk
// with a message instead.
TypeRemiseInstallation& RemiseInstallation()
{
    static TypeRemiseInstallation remise;
    return remise;
}

void MessageMaj(const QString& ATexte, uint8_t AGenre)
{
    AfficherMessageSimple(true, ATexte, QString(), true, false, nullptr, TypeBoutonsMessage{TypeBoutonMessage::BMS_OK},
                          AGenre);
}

QString EnTete(const QString& ADetail)
{
    return MajAuto_RS_ErreurMaj() + u"\r\n\r\n"_s + ADetail;
}

// Checks a detached Ed25519 signature. ACle holds the raw key bytes and ASignature the raw
// signature bytes, neither of them as text. Ed25519 works in one shot, so the caller must supply
// the entire data in one block and no digest is named. A key of the wrong length throws, while a
// signature that does not match returns false.
bool SignatureValide(const QByteArray& ACle, const uchar* ADonnees, size_t ATaille, const QByteArray& ASignature)
{
    EVP_PKEY* cle = EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(ACle.constData()), size_t(ACle.size()));
    if (!cle)
        throw EExceptionEchecTelech(MajAuto_RS_CleInvalide());
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // The context may be null, hence the first test. EVP_DigestVerify can return negative values
    // for errors as well as 0 for a mismatch, so only an exact 1 counts as valid.
    const bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, cle) == 1 &&
                    EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(ASignature.constData()),
                                     size_t(ASignature.size()), ADonnees, ATaille) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(cle);
    return ok;
}

// Performs a real, blocking name lookup and keeps only its success. Literal addresses resolve too,
// and an empty name is refused before the lookup.
bool HoteResolu(const QString& AHote)
{
    if (AHote.isEmpty())
        return false;
    addrinfo* liste = nullptr;
    const int r = ::getaddrinfo(AHote.toUtf8().constData(), nullptr, nullptr, &liste);
    if (liste)
        ::freeaddrinfo(liste);
    return r == 0;
}

// The loopback needs no network interface, so callers use this to skip InterfaceActive when the
// service runs on the same machine.
bool EstBoucleLocale(const QString& AHote)
{
    return AHote == u"localhost" || AHote.startsWith(u"127.") || AHote == u"::1" || AHote == u"[::1]";
}

// What the system can say of a connection: an interface other than the loopback is up.
bool InterfaceActive()
{
    ifaddrs* liste = nullptr;
    if (::getifaddrs(&liste) != 0)
        return false;
    bool active = false;
    // The walk stops at the first match. Entries can carry a null address, and an interface can be
    // up without running, for instance with its cable unplugged, so each condition is tested.
    for (ifaddrs* i = liste; i && !active; i = i->ifa_next)
        active =
            i->ifa_addr && (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
    ::freeifaddrs(liste);
    return active;
}

} // namespace

// Only the exact text "0" turns the alert off. Any other stored value, an empty one included,
// leaves it on.
bool LireAlerteMaj()
{
    return LireValeurSession(QString::fromUtf16(ValeurSessionMajAutomatique)) != u"0";
}

void EcrireAlerteMaj(bool AValeur)
{
    EcrireValeurSession(QString::fromUtf16(ValeurSessionMajAutomatique), AValeur ? u"1"_s : u"0"_s);
}

// Loaded once, on the first call, and shared by reference from then on, so a change made through
// the reference is seen by later callers. The load result is ignored: if the system file is
// refused, the structure keeps its built-in defaults.
TypeParametresMajAuto& ParametresMajAuto()
{
    static TypeParametresMajAuto parametres = [] {
        TypeParametresMajAuto p;
        ChargerParametresMajAuto(QString::fromLatin1(FichierParametresMajAutoSysteme), p);
        return p;
    }();
    return parametres;
}

// Overlays the file's values on those already in AParametres: a key that is missing keeps its
// current value. When the file cannot be read, false is returned and AParametres is untouched. The
// XML namespace, the site name, the time limits and the reply size limit are not read here, so
// they keep what the structure already holds.
bool ChargerParametresMajAuto(const QString& AFichier, TypeParametresMajAuto& AParametres, uid_t AProprietaire)
{
    QHash<QString, QString> v;
    if (!LireReglagesSysteme(AFichier, AProprietaire, v))
        return false;
    // A key that is present but holds neither "1" nor "true" counts as false, even when the
    // default is true; "TRUE" is accepted, "yes" is not.
    const auto vrai = [&v](const QString& ANom, bool ADefaut) {
        if (!v.contains(ANom))
            return ADefaut;
        const QString valeur = v.value(ANom);
        return valeur == u"1" || valeur.compare(u"true", Qt::CaseInsensitive) == 0;
    };
    TypeParametresMajAuto& p = AParametres;
    p.UrlServiceWeb = v.value(u"urlserviceweb"_s, p.UrlServiceWeb);
    p.CleVerification = v.value(u"cleverification"_s, p.CleVerification);
    p.FichierAutorites = v.value(u"fichierautorites"_s, p.FichierAutorites);
    p.DossierTelechargement = v.value(u"dossiertelechargement"_s, p.DossierTelechargement);
    p.MagicKey = v.value(u"magickey"_s, p.MagicKey);
    // The presence test matters: converting the empty text of a missing key would give 0 and
    // overwrite the default.
    if (v.contains(u"taillemaxpaquet"_s))
        p.TailleMaxPaquet = v.value(u"taillemaxpaquet"_s).toLongLong();
    p.TestServeurMaj = vrai(u"majautoserviceweb.testserveurmaj"_s, p.TestServeurMaj);
    p.UrlTestActive = vrai(u"majautoserviceweb.urltestactive"_s, p.UrlTestActive);
    p.UrlTest = v.value(u"majautoserviceweb.urltest"_s, p.UrlTest);
    if (v.contains(u"majautoserviceweb.timersleep"_s))
        p.TimerSleep = v.value(u"majautoserviceweb.timersleep"_s).toUInt();
    return true;
}

// The dialog.

TModeleFicheMajAuto::TModeleFicheMajAuto()
{
    LabelVersionDisponible = FicheMAJAuto_RS_NouvelleVersion();
    LabelDateMaj = FicheMAJAuto_RS_DisponibleDepuis();
    TexteLien = FicheMAJAuto_RS_Lien();
}

void TModeleFicheMajAuto::AfficherVersionDisponible(const QString& AVersionCommerciale, const TypeVersion& AVersion)
{
    LabelVersionDisponible = FicheMAJAuto_RS_NouvelleVersion() + AVersionCommerciale + u"  "_s +
                             TypeVersion(AVersion, 4).EnChaine(u"."_s, 1);
}

void TModeleFicheMajAuto::AfficherDateMaj(const QString& ADate, const QString& ANomSite)
{
    LabelDateMaj = FicheMAJAuto_RS_DisponibleDepuis() + ADate + FicheMAJAuto_RS_SurLeSite() + ANomSite + u"."_s;
}

// The link is shown for a non-empty address whatever its scheme; LienOuvrable is the separate test
// of whether it may be opened.
void TModeleFicheMajAuto::SetUrlDetailMaj(const QString& AUrl)
{
    UrlDetail = AUrl;
    LienVisible = !AUrl.isEmpty();
}

void TModeleFicheMajAuto::AfficherVersionAJour(const QString& ATexte, const TypeVersion& AVersion)
{
    LabelVersionDisponible = FicheMAJAuto_RS_MemeVersion() + u" "_s + ATexte + u"  "_s +
                             TypeVersion(AVersion, 4).EnChaine(u"."_s, 1) + u"\r\n"_s + FicheMAJAuto_RS_PeutEtre();
}

// Resets the dialog to its opening state. The mode must be set beforehand, because the up-to-date
// mode hides the button, date, link and hint here. It must also come after SetUrlDetailMaj, which
// would otherwise make the link visible again.
void TModeleFicheMajAuto::Afficher()
{
    Jauge = 0;
    ProgressionVisible = false;
    JaugeVisible = false;
    Titre = FicheMAJAuto_RS_Caption();
    TexteAlerteMaj = FicheMAJAuto_RS_AlerteMaj();
    TexteBoutonPrincipal = FicheMAJAuto_RS_Telecharger();
    TexteBoutonFermer = FicheMAJAuto_RS_Fermer();
    LabelIndication = FicheMAJAuto_RS_Indication();
    if (FMode == ModeAJour) {
        BoutonPrincipalActif = false;
        BoutonPrincipalVisible = false;
        DateVisible = false;
        LienVisible = false;
        IndicationVisible = false;
        HauteurRetiree = 70;
    }
}

// Switches to the progress view. From here on FFermerAvecOui lets a click with no handler attached
// close with Oui, which is how the button changes from downloading to installing.
void TModeleFicheMajAuto::AfficherTelechargement()
{
    TexteProgression = FicheMAJAuto_RS_Telechargement();
    ProgressionVisible = true;
    JaugeVisible = true;
    AlerteVisible = false;
    IndicationVisible = false;
    FFermerAvecOui = true;
    Notifier();
}

// Turning both buttons off keeps the user from starting a second download or closing the dialog
// while the first one runs. SurFinTelechargement turns them on again.
void TModeleFicheMajAuto::SurDebutTelechargement()
{
    BoutonPrincipalActif = false;
    BoutonFermerActif = false;
    Notifier();
}

void TModeleFicheMajAuto::SurFinTelechargement()
{
    BoutonPrincipalActif = true;
    BoutonFermerActif = true;
    TexteBoutonPrincipal = FicheMAJAuto_RS_Installer();
    ProgressionEnVert = true;
    TexteProgression = FicheMAJAuto_RS_TelechargementTermine();
    Notifier();
}

// The buttons remain off after a failure, so the result is set here to Annuler without waiting for
// a click.
void TModeleFicheMajAuto::SurEchecTelechargement()
{
    TexteProgression = FicheMAJAuto_RS_AccesImpossible();
    Resultat = TypeResultat::Annuler;
    Notifier();
}

void TModeleFicheMajAuto::SurProgression(int64_t ARecu, int64_t ATotal)
{
    // Rounds to the nearest percent by adding half the total first: 2 of 3 bytes gives (200 + 1) /
    // 3 = 67. An unknown or zero total shows 0 and avoids a division by zero.
    Jauge = ATotal <= 0 ? 0 : int((ARecu * 100 + ATotal / 2) / ATotal);
    Notifier();
}

// An attached handler takes precedence over closing. The session clears its handler after a
// successful download, so the next click reaches the second branch and yields Oui. Clicks on a
// disabled or hidden button do nothing.
void TModeleFicheMajAuto::CliquerBoutonPrincipal()
{
    if (!BoutonPrincipalActif || !BoutonPrincipalVisible)
        return;
    if (SurClicBoutonPrincipal)
        SurClicBoutonPrincipal();
    else if (FFermerAvecOui)
        Resultat = TypeResultat::Oui;
}

// The value is stored before the handler runs, because the session's handler reads it back from
// the model to save it.
void TModeleFicheMajAuto::ChangerAlerteMaj(bool AValeur)
{
    AlerteMaj = AValeur;
    if (SurAlerteMaj)
        SurAlerteMaj();
}

bool TModeleFicheMajAuto::LienOuvrable(const QString& AUrl)
{
    return AUrl.startsWith(u"http://", Qt::CaseInsensitive) || AUrl.startsWith(u"https://", Qt::CaseInsensitive);
}

// Returns the previous callback, so a caller can put it back when done. The installer callback
// below follows the same pattern.
TypeAffichageFicheMajAuto InstallerAffichageFicheMajAuto(TypeAffichageFicheMajAuto AAffichage)
{
    return std::exchange(AffichageFiche(), std::move(AAffichage));
}

TypeRemiseInstallation InstallerRemiseInstallation(TypeRemiseInstallation ARemise)
{
    return std::exchange(RemiseInstallation(), std::move(ARemise));
}

// The session.

TMAJAuto::TMAJAuto(bool ALancement, const TypeVersion& AVersion, TypeMajOptionsRecherche AOptions,
                   const TypeParametresMajAuto& AParametres)
    : FParametres(AParametres), FVersion(AVersion), FOptionsRecherche(AOptions), FLancement(ALancement)
{
    if (FParametres.UrlTestActive)
        MessageMaj(MajAuto_RS_ConfigTest(), GMS_Notice);
    // The chosen address is kept for the whole session: the request and the connection diagnosis
    // both use this copy.
    FUrlServiceWeb = FParametres.UrlTestActive ? FParametres.UrlTest : FParametres.UrlServiceWeb;
    // These handlers capture this, so the session must stay at the same address for as long as
    // they can be called.
    FFiche.SurClicBoutonPrincipal = [this] { OnClickLancerTelech(); };
    FFiche.SurAlerteMaj = [this] { OnMouseUpAlerteMaj(); };
    // Assigned directly and not through ChangerAlerteMaj, which would write the value just read
    // back to the settings.
    FFiche.AlerteMaj = LireAlerteMaj();
    DebutTelechargement.Connecter([this] { FFiche.SurDebutTelechargement(); });
    FinTelechargement.Connecter([this] { FFiche.SurFinTelechargement(); });
    EchecTelechargement.Connecter([this] { FFiche.SurEchecTelechargement(); });
    Progression.Connecter([this](int64_t ARecu, int64_t ATotal) { FFiche.SurProgression(ARecu, ATotal); });
}

TMAJAuto::~TMAJAuto()
{
    // The helper installs from a copy of its own: the download stays only when nobody could
    // install it and the administrator was told where it is.
    if (!FPaquetLaisse)
        Nettoyer();
}

// Can be called repeatedly: the names are cleared at the end, so a second call does nothing. It
// runs before a download, after a failed one and on destruction.
void TMAJAuto::Nettoyer()
{
    if (!FNomExecutable.isEmpty())
        QFile::remove(FNomExecutable);
    // The file has to go first, since rmdir removes only an empty folder.
    if (!FDossierTelechargement.isEmpty())
        QDir().rmdir(FDossierTelechargement);
    FNomExecutable.clear();
    FDossierTelechargement.clear();
}

QString TMAJAuto::HoteServiceWeb() const
{
    return QUrl(FUrlServiceWeb).host();
}

QString TMAJAuto::DemandeXml() const
{
    const Ref<IInformationApplication> info = GetInformationApplication();
    TDocumentXml d;
    TNoeudXml racine = d.CreerElement(u"DemandeUrlMaj"_s);
    d.DefinirRacine(racine);
    const auto ajouter = [&](const QString& ANom, const QString& ATexte) {
        racine.AjouterEnfant(d.CreerElement(ANom)).AjouterEnfant(d.CreerTexte(ATexte));
    };
    // The four indexes used below rely on this copy holding at least four numbers, whatever the
    // length of FVersion.
    const TypeVersion v(FVersion, 4);
    ajouter(u"Produit"_s, info ? info->GetNomLogiciel() : QString());
    ajouter(u"Composant"_s, u"CONTROLEUR"_s);
    ajouter(u"Langue"_s, info ? info->GetCodeLangue().toLower() : QString());
    ajouter(u"Version"_s, QString::number(v.Numeros[0]));
    ajouter(u"SousVersion"_s, QString::number(v.Numeros[1]));
    ajouter(u"Release"_s, QString::number(v.Numeros[2]));
    ajouter(u"SousRelease"_s, QString::number(v.Numeros[3]));
    ajouter(u"MagicKey"_s, FParametres.MagicKey);
    // The Test element is sent only when the setting is on; otherwise it is absent, not "false".
    if (FParametres.TestServeurMaj)
        ajouter(u"Test"_s, u"true"_s);
    return d.VersTexte();
}

// Builds the request, posts it and reads the reply, giving each stage its own exception. MAJAuto
// depends on these types: it stays silent about a connection failure at launch but reports the
// other errors.
void TMAJAuto::DemanderUrlMaj()
{
    QString demande;
    try {
        demande = DemandeXml();
    } catch (const std::exception& e) {
        throw EExceptionCreationXmlDemande(EnTete(MajAuto_RS_DemandeNonCreee() + u"\r\n"_s + MessageException(e)));
    }
    // The request document travels as plain text inside the envelope, so its markup is escaped.
    // Both values go through a single call to arg, which fills them in one pass; chained calls
    // would also replace a "%2" occurring inside the first value.
    const QString enveloppe =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        u"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        u"xmlns:ns1=\"%1\"><SOAP-ENV:Body><ns1:DemanderURLMiseAJour><Demande xsi:type=\"ns1:TDemandeInfos\">"
        u"<Demande xsi:type=\"xsd:string\">%2</Demande></Demande></ns1:DemanderURLMiseAJour></SOAP-ENV:Body>"
        u"</SOAP-ENV:Envelope>"_s.arg(EchapperCaracteresXml(FParametres.EspaceNoms, true),
                                      EchapperCaracteresXml(demande, false));
    QString reponse;
    try {
        TypeTransfertHttp t;
        t.Url = FUrlServiceWeb;
        t.Post = true;
        t.Corps = enveloppe.toUtf8();
        t.Entetes = {u"Content-Type: text/xml; charset=utf-8"_s,
                     u"SOAPAction: \"urn:InfosDynamiques-InfosDynamiquesPort#DemanderURLMiseAJour\""_s};
        t.TailleMaximale = FParametres.TailleMaxReponse;
        t.FichierAutorites = FParametres.FichierAutorites;
        t.DelaiConnexionMs = FParametres.DelaiConnexionMs;
        t.DelaiTransfertMs = FParametres.DelaiConnexionMs;
        const TypeResultatTransfert r = ExecuterTransfertHttp(t);
        // This handler must precede the general one, which would otherwise turn the service's
        // refusal into a connection diagnosis. The HTTP status is not tested above, because SOAP
        // faults usually arrive with status 500 and are recognised from the body.
        reponse = ReponseEnveloppeMaj(r.Corps);
    } catch (const EFauteServiceMaj& e) {
        // A fault of the service: its own words, no diagnosis of the connection.
        throw Exception(e.Message());
    } catch (const std::exception& e) {
        // Also reached when the reply is not readable XML or has no Reponse element, not just when
        // the transfer fails.
        throw EExceptionMauvaiseConnection(DiagnostiquerConnexion(MessageException(e)));
    }
    // Outside the try block on purpose of error type: a malformed update document keeps its
    // EExceptionReceptionXml and is not reported as a connection failure.
    LireReponseMaj(reponse);
}

// Returns the text of the Reponse element, itself an XML document that LireReponseMaj parses in a
// second step. Matching on local names ignores the namespace prefixes the server chooses. Faults
// are looked for first, since such a reply has no Reponse and would end in the less useful
// EXmlError.
QString TMAJAuto::ReponseEnveloppeMaj(const QByteArray& ACorps) const
{
    TDocumentXml d;
    d.ChargerOctets(ACorps, FParametres.TailleMaxReponse);
    const auto faute = d.Selectionner({}, u"//*[local-name()='Fault']/*[local-name()='faultstring']"_s);
    if (!faute.empty())
        throw EFauteServiceMaj(EnTete(MajAuto_RS_MessageServeur() + faute.front().Contenu()));
    const auto valeur = d.Selectionner({}, u"//*[local-name()='Body']//*[local-name()='Reponse']"_s);
    if (valeur.empty())
        throw EXmlError(u"Reponse"_s);
    return valeur.front().Contenu();
}

// An empty reply or a root other than MiseAJour is not an error: the published version stays empty
// and MiseAJourDisponible then answers false.
void TMAJAuto::LireReponseMaj(const QString& AReponse)
{
    const QString& reponse = AReponse;
    if (reponse.trimmed().isEmpty())
        return;
    TDocumentXml d;
    try {
        d.ChargerTexte(reponse, FParametres.TailleMaxReponse);
    } catch (const std::exception&) {
        throw EExceptionReceptionXml(MajAuto_RS_ErreurMaj() + u"\r\n"_s + MajAuto_RS_ReponseInvalide());
    }
    const TNoeudXml racine = d.Racine();
    if (!racine || racine.Nom() != u"MiseAJour")
        return;
    // Looks only at direct children of the root and takes the first match; a missing element gives
    // an empty text.
    const auto texte = [&racine](const QString& ANom) {
        for (TNoeudXml n = racine.PremierEnfant(); n; n = n.Suivant())
            if (n.Type() == TypeNoeudXml::Element && n.Nom() == ANom)
                return n.Contenu();
        return QString();
    };
    TypeVersion publiee;
    // The order of the names sets the order of the numbers compared later. A missing or empty
    // number counts as 0, so Version 5 and SousVersion 2 alone give 5.2.0.0. "256" and "-1" are
    // both refused.
    for (const QString& nom : {u"Version"_s, u"SousVersion"_s, u"Release"_s, u"SousRelease"_s}) {
        const QString valeur = texte(nom).trimmed();
        bool ok = true;
        const uint32_t n = valeur.isEmpty() ? 0 : valeur.toUInt(&ok);
        // The wire keeps one byte per number: a larger one would compare as another version.
        if (!ok || n > 255)
            throw EExceptionReceptionXml(MajAuto_RS_ErreurMaj() + u"\r\n"_s + MajAuto_RS_ReponseInvalide() + nom +
                                         u" = "_s + valeur);
        publiee.Numeros.push_back(n);
    }
    FSWUrlDetailMAJ = texte(u"URLDetailMAJ"_s);
    FSWUrlMAJ = texte(u"URL"_s);
    FSWVersionCommerciale = texte(u"VersionCommerciale"_s);
    FSWDateMAJ = texte(u"DateMAJ"_s);
    // The members are assigned only after every number has passed, so a refused reply leaves no
    // partial version behind.
    FSWVersion = publiee;
}

// Narrows down a failure from the outside in: no active interface, then a host name that does not
// resolve, then a server that does not answer. The original message is appended when there is one.
// It performs network calls itself, so it can add further waiting after a timeout.
QString TMAJAuto::DiagnostiquerConnexion(const QString& AMessage) const
{
    const QString hote = HoteServiceWeb();
    QString texte;
    if (!EstBoucleLocale(hote) && !InterfaceActive()) {
        texte = MajAuto_RS_PasConnecte();
    } else if (HoteResolu(hote)) {
        bool accueil = false;
        try {
            TypeTransfertHttp t;
            const QUrl url(FUrlServiceWeb);
            // Asks for the root of the same server, port included. Any HTTP status, even an error
            // page, proves that the server answers, so the fault lies with the service call.
            t.Url = url.scheme() + u"://"_s + url.authority() + u"/"_s;
            t.FichierAutorites = FParametres.FichierAutorites;
            t.DelaiConnexionMs = t.DelaiTransfertMs = FParametres.DelaiConnexionMs;
            t.TailleMaximale = 1 << 20;
            accueil = ExecuterTransfertHttp(t).Statut > 0;
        } catch (const std::exception&) {
        }
        texte = accueil ? MajAuto_RS_ErreurMaj() : MajAuto_RS_ServiceIndisponible();
    } else {
        texte = Format(MajAuto_RS_DnsInconnu_S(), {hote});
    }
    if (!AMessage.isEmpty())
        texte += u"\r\n\r\n"_s + MajAuto_RS_Details() + u"\r\n"_s + AMessage;
    return texte;
}

bool TMAJAuto::MiseAJourDisponible()
{
    if (FSWVersion.Numeros.empty())
        return false;
    const Ref<IInformationApplication> info = GetInformationApplication();
    const TypeVersion courante = info ? info->GetVersion() : FVersion;
    const int comparaison = TypeVersion::Comparer(courante, FSWVersion);
    if (comparaison == 0 && (FOptionsRecherche & MajOR_VersionSuperieure))
        return false;
    // The controller's component is not one of those the exact option concerns.
    if (comparaison < 0)
        return true;
    throw EExceptionControleVersionNonProduite(EnTete(MajAuto_RS_ControleVersion() + u"\r\n"_s +
                                                      MajAuto_RS_VersionNonProduite() + u" ( "_s +
                                                      courante.EnChaine(u"."_s) + u" ) "_s));
}

// Downloads into a fresh private folder, then checks the status and, when a key is configured, the
// signature. Success leaves FNomExecutable pointing at the package; a failure removes everything
// and throws. Folder problems are raised before DebutTelechargement, so the dialog has not yet
// disabled its buttons in that case.
bool TMAJAuto::TelechargeLaVersion()
{
    Nettoyer();
    try {
        QString base =
            FParametres.DossierTelechargement.isEmpty() ? QDir::tempPath() : FParametres.DossierTelechargement;
        if (!QDir(base).exists())
            throw Exception(base);
        QByteArray modele = QFile::encodeName(QDir(base).filePath(u"orventa-maj-XXXXXX"_s));
        // mkdtemp replaces the X characters in place and creates the folder with access for the
        // owner only, so the final name must be read back from the same buffer.
        if (!::mkdtemp(modele.data()))
            throw Exception(base);
        FDossierTelechargement = QFile::decodeName(modele);
        FNomExecutable =
            QDir(FDossierTelechargement)
                .filePath(u"Setup_"_s + QUuid::createUuid().toString(QUuid::WithBraces).toUpper() + u".deb"_s);
    } catch (const std::exception&) {
        Nettoyer();
        throw Exception(EnTete(MajAuto_RS_FichierGuid()));
    }
    DebutTelechargement.Emettre();
    // O_EXCL and O_NOFOLLOW insist on a new file and refuse an existing one or a link. The result
    // is checked inside the try block so that a failure here gets the same cleanup and signal as a
    // failed transfer.
    int fd = ::open(QFile::encodeName(FNomExecutable).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
    try {
        if (fd < 0)
            throw Exception(QString::fromLocal8Bit(std::strerror(errno)));
        if (!FSWUrlMAJ.startsWith(u"https://", Qt::CaseInsensitive))
            throw Exception(Format(MajAuto_RS_PaquetNonHttps(), {FSWUrlMAJ}));
        TypeTransfertHttp t;
        t.Url = FSWUrlMAJ;
        t.HttpsSeul = true;
        t.FichierAutorites = FParametres.FichierAutorites;
        t.TailleMaximale = FParametres.TailleMaxPaquet;
        t.DelaiConnexionMs = FParametres.DelaiConnexionMs;
        t.DelaiTransfertMs = FParametres.DelaiTransfertMs;
        t.Progression = [this](int64_t ARecu, int64_t ATotal) {
            Progression.Emettre(ARecu, ATotal);
            return true;
        };
        const TypeResultatTransfert paquet = ExecuterTransfertHttp(t, fd);
        // Closed once only: a number closed twice may by then be another thread's socket.
        const bool ecrit = ::fsync(fd) == 0;
        const bool ferme = ::close(fd) == 0;
        fd = -1;
        if (!ecrit || !ferme)
            throw Exception(QString::fromLocal8Bit(std::strerror(errno)));
        // The body of an error page has already been written to the file by now; the exception
        // leads to its removal.
        if (paquet.Statut != 200)
            throw Exception(Format(u"HTTP %d"_s, {int(paquet.Statut)}));
        // Without a key the verified HTTPS server is the package's only warrant.
        if (!FParametres.CleVerification.trimmed().isEmpty()) {
            // The copy keeps the HTTPS restriction, the authorities and the time limits. Progress
            // is detached so that this small second transfer does not move the gauge, and 4096
            // bytes is ample for a 64-byte Ed25519 signature.
            TypeTransfertHttp s = t;
            s.Url = FSWUrlMAJ + u".sig"_s;
            s.TailleMaximale = 4096;
            s.Progression = nullptr;
            const TypeResultatTransfert signature = ExecuterTransfertHttp(s);
            const QByteArray cle = QByteArray::fromBase64(FParametres.CleVerification.toLatin1());
            QFile f(FNomExecutable);
            bool valide = false;
            if (signature.Statut == 200 && f.open(QIODevice::ReadOnly)) {
                // An empty file cannot be mapped, so it is checked as a zero-length message
                // through a valid pointer.
                if (f.size() == 0)
                    valide = SignatureValide(cle, reinterpret_cast<const uchar*>(""), 0, signature.Corps);
                else if (const uchar* donnees = f.map(0, f.size()))
                    valide = SignatureValide(cle, donnees, size_t(f.size()), signature.Corps);
            }
            if (!valide)
                throw Exception(MajAuto_RS_SignatureInvalide());
        }
    } catch (const std::exception& e) {
        if (fd >= 0)
            ::close(fd);
        // Cleanup comes before the signal, so listeners are told of the failure once the files are
        // gone.
        Nettoyer();
        EchecTelechargement.Emettre();
        throw EExceptionEchecTelech(MajAuto_RS_EchecTelechargement() + u"\r\n"_s + MessageException(e));
    }
    FinTelechargement.Emettre();
    return true;
}

// Fields are separated and ended by semicolons, and the folder always ends with a slash: folder
// /opt/app and process 1234 give "silencieux;/opt/app/;1234;".
QString TMAJAuto::ParametresInstallation()
{
    QString dossier = DossierProgramme();
    if (!dossier.endsWith(u'/'))
        dossier += u'/';
    return u"silencieux;"_s + dossier + u";"_s + QString::number(QCoreApplication::applicationPid()) + u";"_s;
}

// Returns true only when the installer callback accepted the package. If there is none or it
// declines, the package is kept and its path shown. If it throws, FPaquetLaisse stays false and
// the destructor deletes the download.
bool TMAJAuto::LancerLInstallation()
{
    if (FNomExecutable.isEmpty())
        throw EExceptionEchecTelech(MajAuto_RS_EchecInstallation());
    const TypeRemiseInstallation& remise = RemiseInstallation();
    bool remis = false;
    try {
        remis = remise && remise(FNomExecutable, ParametresInstallation());
    } catch (const std::exception& e) {
        throw EExceptionEchecTelech(MajAuto_RS_EchecInstallation() + u"\r\n"_s + MessageException(e));
    }
    if (!remis) {
        FPaquetLaisse = true;
        MessageMaj(Format(MajAuto_RS_PaquetPret_S(), {FNomExecutable}), GMS_Notice);
        return false;
    }
    // The pause, in milliseconds, blocks the calling thread after the hand-over and before true is
    // returned; 0 skips it.
    if (FParametres.TimerSleep > 0)
        QThread::msleep(FParametres.TimerSleep);
    return true;
}

// A failed download leaves by exception, so the handler stays attached and FTelechargementOK stays
// false.
void TMAJAuto::OnClickLancerTelech()
{
    FFiche.AfficherTelechargement();
    if (TelechargeLaVersion()) {
        FFiche.SurClicBoutonPrincipal = nullptr;
        FTelechargementOK = true;
    }
}

void TMAJAuto::OnMouseUpAlerteMaj()
{
    EcrireAlerteMaj(FFiche.AlerteMaj);
}

// Returns true only after a successful hand-over to the installer. The labels are filled before
// Afficher, and the display callback runs last, since the whole download takes place inside it
// through the button handler.
bool TMAJAuto::MettreAJour()
{
    DemanderUrlMaj();
    const TypeAffichageFicheMajAuto& afficher = AffichageFiche();
    if (MiseAJourDisponible()) {
        FFiche.AfficherVersionDisponible(FSWVersionCommerciale, FSWVersion);
        FFiche.AfficherDateMaj(FSWDateMAJ, FParametres.NomSiteWeb);
        FFiche.SetUrlDetailMaj(FSWUrlDetailMAJ);
        FFiche.Afficher();
        const auto resultat = afficher ? afficher(FFiche) : TModeleFicheMajAuto::TypeResultat::Annuler;
        // Oui alone is not enough: the flag guarantees that a complete package is there to
        // install.
        if (resultat == TModeleFicheMajAuto::TypeResultat::Oui && FTelechargementOK) {
            EcrireAlerteMaj(FFiche.AlerteMaj);
            return LancerLInstallation();
        }
        return false;
    }
    FFiche.SetModeAffichage(TModeleFicheMajAuto::ModeAJour);
    if (FSWVersionCommerciale.isEmpty())
        FSWVersionCommerciale = MajAuto_RS_VersionInconnue();
    const Ref<IInformationApplication> info = GetInformationApplication();
    FFiche.AfficherVersionAJour(info ? info->GetNomLogiciel() + u" "_s + info->GetNomEdition() : QString(), FVersion);
    FFiche.Afficher();
    // At launch an up-to-date program shows nothing; the dialog appears only for a check the user
    // asked for.
    if (!FLancement && afficher && afficher(FFiche) == TModeleFicheMajAuto::TypeResultat::Oui)
        EcrireAlerteMaj(FFiche.AlerteMaj);
    return false;
}

// The entry point.

bool& TMajLogicielSW::ModeService()
{
    static bool service = [] {
        if (!QCoreApplication::instance())
            return false;
        const QStringList arguments = QCoreApplication::arguments();
        for (const QString& a : arguments)
            if (a.size() == 4 && (a[0] == u'-' || a[0] == u'/') && a.mid(1).compare(u"svc", Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }();
    return service;
}

bool TMajLogicielSW::EnTest()
{
    return ParametresMajAuto().UrlTestActive;
}

// The loopback test and the interface test come first, so that no name lookup is attempted on a
// machine without a network.
bool TMajLogicielSW::InternetConnected()
{
    const TypeParametresMajAuto& p = ParametresMajAuto();
    const QString hote = QUrl(p.UrlTestActive ? p.UrlTest : p.UrlServiceWeb).host();
    return (EstBoucleLocale(hote) || InterfaceActive()) && HoteResolu(hote);
}

// Returns false when the file system cannot be queried, which makes MAJAuto give up. A type absent
// from the list counts as a local disk.
bool ProgrammeSurDisqueFixe()
{
    struct statfs s
    {};
    if (::statfs(QFile::encodeName(DossierProgramme()).constData(), &s) != 0)
        return false;
    // Network file systems: NFS, SMB, CIFS, SMB2, Coda, AFS, 9P, Ceph.
    switch (static_cast<unsigned long>(s.f_type)) {
    case 0x6969UL:
    case 0x517BUL:
    case 0xFF534D42UL:
    case 0xFE534D42UL:
    case 0x73757245UL:
    case 0x5346414FUL:
    case 0x01021997UL:
    case 0x00C36400UL: return false;
    default: return true;
    }
}

// True means the package was handed to the installer; refusals, errors and an up-to-date program
// all give false.
bool TMajLogicielSW::MAJAuto(bool AAutorisation, bool ALancement, const TypeVersion& AVersion,
                             TypeMajOptionsRecherche AOptionsRecherche)
{
    // A service has nobody to ask and must not replace itself.
    if (!AAutorisation || ModeService() || !ProgrammeSurDisqueFixe())
        return false;
    // The saved choice is read first, so a user who turned the alert off does not wait for a name
    // lookup at startup.
    if (ALancement && (!LireAlerteMaj() || !InternetConnected()))
        return false;
    try {
        TMAJAuto session(ALancement, AVersion, AOptionsRecherche);
        return session.MettreAJour();
    } catch (const EExceptionMauvaiseConnection& e) {
        if (!ALancement)
            MessageMaj(e.Message(), GMS_NoticeErreur);
    } catch (const EExceptionControleVersionNonProduite&) {
    } catch (const Exception& e) {
        MessageMaj(e.Message(), GMS_NoticeErreur);
    } catch (const std::exception& e) {
        MessageMaj(MessageException(e), GMS_NoticeErreur);
    }
    return false;
}

// The check on request: ALancement is false, so the up-to-date dialog and connection errors are
// shown. Without application information the kind defaults to 5. AVersion is used only for kinds
// 1, 2, 4 and 6, and a kind not listed, such as 3, does nothing.
bool VerifierMiseAJour(const TypeVersion& AVersion)
{
    const Ref<IInformationApplication> info = GetInformationApplication();
    const uint8_t genre = info ? info->GetGenreApplication() : 5;
    switch (genre) {
    case 0:
    case 5: return TMajLogicielSW::MAJAuto(true, false, TypeVersion({11, 0, 5, 6}), MajOR_VersionSuperieure);
    case 1:
    case 2:
    case 4:
    case 6: return TMajLogicielSW::MAJAuto(true, false, AVersion, MajOR_VersionExacte);
    default: return false;
    }
}

void BasculerMiseAJourAutomatique()
{
    EcrireAlerteMaj(!LireAlerteMaj());
}

} // namespace orv
