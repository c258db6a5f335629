/*
 * Builds XML requests for an SMS gateway, posts them scrambled, and turns the answers back into
 * table entries, dates and error texts. One member document, FXMLDoc, holds first the request and
 * then, once EnvoyerRequeteHttp has succeeded, the answer that replaces it. An exchange therefore
 * has a fixed order: write the header, add the body, run the request, check the answer with
 * LaReponseEstOK, and only then read its entries. The base class holds this sequence and the error
 * reporting, while the version 2.0 and 3.0 subclasses supply the paths, the XML bodies and the
 * accepted answer version. Settings are shared by the whole process and read at first use.
 */
#include "messaging/GestionnaireSMS.h"

#include "foundation/I_InformationApplication.h"
#include "foundation/OptionsCommunProduits.h"
#include "messaging/ReglagesSysteme.h"
#include "messaging/TransfertHttp.h"
#include "platform/text/Format.h"

#include <QDir>
#include <QLocale>
#include <QUrl>
#include <algorithm>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace orv {

namespace {

// Upper bounds on the messages put in one request: 100 for a send, 50 for a state update. Longer
// lists are cut into several exchanges.
constexpr int TailleLotEnvoi = 100;
constexpr int TailleLotMaj = 50;

// XORs each byte with the high byte of a 16-bit running key, then derives the next key from the
// scrambled byte. Both directions must feed that same scrambled byte back, which is the result
// when scrambling and the input when unscrambling; ACrypter selects which. With the default
// constants a first byte 0x3C gives 0x3C ^ 0x5A = 0x66, and the next key is 0xBD81.
QByteArray Brouiller(const QByteArray& AEntree, const TypeBrouillageSMS& ABrouillage, bool ACrypter)
{
    QByteArray sortie(AEntree.size(), '\0');
    uint16_t cle = ABrouillage.Graine;
    for (qsizetype i = 0; i < AEntree.size(); ++i) {
        const uint8_t entree = uint8_t(AEntree[i]);
        const uint8_t resultat = entree ^ uint8_t(cle >> 8);
        sortie[i] = char(resultat);
        const uint8_t brouille = ACrypter ? resultat : entree;
        // The uint32_t cast keeps the arithmetic unsigned, so an overflow wraps without undefined
        // behaviour, and the outer cast keeps the low 16 bits. Both ends must truncate alike or
        // every later byte differs.
        cle = uint16_t((uint32_t(cle) + brouille) * ABrouillage.Multiplicateur + ABrouillage.Increment);
    }
    return sortie;
}

// The document as ISO-8859-1 text: what the gateway reads. Characters beyond that set travel
// as character references, which mean the same to any XML reader.
QByteArray EnLatin1(const TDocumentXml& ADocument)
{
    const TNoeudXml racine = ADocument.Racine();
    // A document without a root yields the XML declaration alone.
    const QString texte = racine ? TDocumentXml::NoeudVersTexte(racine) : QString();
    QByteArray octets = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    octets.reserve(octets.size() + texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        // A surrogate pair is joined into one code point, because a character reference has to
        // name the character and not its two halves. U+1F600 becomes "&#128512;", and the index
        // then skips the second half.
        const char32_t c = texte[i].isHighSurrogate() && i + 1 < texte.size()
                               ? QChar::surrogateToUcs4(texte[i], texte[i + 1])
                               : char32_t(texte[i].unicode());
        if (c > 0xFFFF)
            ++i;
        // ISO-8859-1 codes equal the first 256 Unicode code points, so U+00E9 goes out as the
        // single byte 0xE9, while U+20AC becomes "&#8364;".
        if (c <= 0xFF)
            octets.append(char(c));
        else
            octets.append("&#" + QByteArray::number(uint32_t(c)) + ';');
    }
    return octets;
}

QString Decimal(uint32_t AValeur)
{
    return QString::number(AValeur);
}

// Looks at direct children only and returns the first match. A null parent or no match gives a
// null node, which callers test as false.
TNoeudXml EnfantNomme(TNoeudXml AParent, const QString& ANom)
{
    for (TNoeudXml n = AParent ? AParent.PremierEnfant() : TNoeudXml(); n; n = n.Suivant())
        if (n.Type() == TypeNoeudXml::Element && n.Nom() == ANom)
            return n;
    return {};
}

// The text depends on the locale of the machine that runs the program, so the same date can be
// written differently on two machines.
QString DateCourteRegionale(const QDate& ADate)
{
    return QLocale::system().toString(ADate, QLocale::ShortFormat);
}

// Tries the system locale first, then the C locale: under a French locale "0,12" is read by the
// first attempt and "0.12" by the second. Text that neither can read, an empty one included,
// counts as 0.
double NombreRegional(const QString& ATexte)
{
    bool ok = false;
    double v = QLocale::system().toDouble(ATexte, &ok);
    if (!ok)
        v = QLocale::c().toDouble(ATexte, &ok);
    return ok ? v : 0;
}

// Reverses the four bytes, so 0x00BBGGRR becomes RRGGBB00: 0x00332211 gives "11223300". The
// padding to 8 digits keeps the leading zeros that a red below 0x10 would otherwise lose.
QString CouleurInversee(uint32_t ACouleur)
{
    const uint32_t inverse =
        ((ACouleur & 0xFF) << 24) | ((ACouleur & 0xFF00) << 8) | ((ACouleur >> 8) & 0xFF00) | (ACouleur >> 24);
    return QString::number(inverse, 16).rightJustified(8, u'0').toUpper();
}

} // namespace

QByteArray CrypterFluxSMS(const QByteArray& AClair, const TypeBrouillageSMS& ABrouillage)
{
    // The length is given explicitly because the marker array has no terminating zero. The marker
    // itself stays unscrambled, and the running key starts at the byte after it.
    QByteArray sortie(reinterpret_cast<const char*>(ABrouillage.Marqueur.data()), 4);
    return sortie + Brouiller(AClair, ABrouillage, true);
}

QByteArray DecrypterFluxSMS(const QByteArray& ABrouille, const TypeBrouillageSMS& ABrouillage)
{
    // The size test must come first, since the comparison reads 4 bytes. A body made of the marker
    // alone passes and gives an empty result, which EnvoyerRequeteHttp handles as an answer
    // without a document.
    if (ABrouille.size() < 4 || !std::equal(ABrouillage.Marqueur.begin(), ABrouillage.Marqueur.end(),
                                            reinterpret_cast<const uint8_t*>(ABrouille.constData())))
        throw EMauvaisFormat();
    return Brouiller(ABrouille.mid(4), ABrouillage, false);
}

TypeParametresPasserelleSMS& ParametresPasserelleSMS()
{
    // Initialised once, on the first call; later changes to the file are not seen by the running
    // program. The load result is ignored on purpose of the defaults: a refused file leaves p as
    // constructed. The reference returned is to the shared object, so a change made through it
    // affects every manager's next request.
    static TypeParametresPasserelleSMS parametres = [] {
        TypeParametresPasserelleSMS p;
        ChargerParametresPasserelleSMS(QString::fromLatin1(FichierParametresPasserelleSMS), p);
        return p;
    }();
    return parametres;
}

bool ChargerParametresPasserelleSMS(const QString& AFichier, TypeParametresPasserelleSMS& AParametres,
                                    uid_t AProprietaire)
{
    QHash<QString, QString> v;
    if (!LireReglagesSysteme(AFichier, AProprietaire, v))
        return false;
    // Values are gathered in a copy that replaces AParametres only when all of them passed, so a
    // bad value late in the file cannot leave a half-applied configuration. Names absent from the
    // file keep the value AParametres already had.
    TypeParametresPasserelleSMS p = AParametres;
    bool ok = true;
    // Reads one optional unsigned setting and clears ok when it is unreadable or above the
    // maximum. The bound must fit the target field, because the cast to that field's type would
    // otherwise truncate.
    const auto nombre = [&](const QString& ANom, uint32_t AMaximum, auto& AValeur) {
        if (!v.contains(ANom))
            return;
        bool lu = false;
        // Base 0 lets the prefix choose the base: "0x10" is 16, and a leading zero means octal, so
        // "010" is 8.
        const uint32_t n = v.value(ANom).toUInt(&lu, 0);
        ok = ok && lu && n <= AMaximum;
        if (lu && n <= AMaximum)
            AValeur = static_cast<std::remove_reference_t<decltype(AValeur)>>(n);
    };
    p.NomServeur = v.value(u"nomserveur"_s, p.NomServeur);
    nombre(u"port"_s, 65535, p.Port);
    // "1" and "true" in any letter case turn HTTPS on; another value turns it off without refusing
    // the file.
    if (v.contains(u"https"_s))
        p.Https = v.value(u"https"_s) == u"1" || v.value(u"https"_s).compare(u"true"_s, Qt::CaseInsensitive) == 0;
    p.FichierAutorites = v.value(u"fichierautorites"_s, p.FichierAutorites);
    if (v.contains(u"marqueur"_s)) {
        const QByteArray marqueur = v.value(u"marqueur"_s).toLatin1();
        ok = ok && marqueur.size() == 4;
        if (marqueur.size() == 4)
            std::copy(marqueur.begin(), marqueur.end(), p.Brouillage.Marqueur.begin());
    }
    nombre(u"graine"_s, 0xFFFF, p.Brouillage.Graine);
    nombre(u"multiplicateur"_s, 0xFFFF, p.Brouillage.Multiplicateur);
    nombre(u"increment"_s, 0xFFFF, p.Brouillage.Increment);
    if (v.contains(u"taillemaxreponse"_s)) {
        bool lu = false;
        const qlonglong taille = v.value(u"taillemaxreponse"_s).toLongLong(&lu);
        ok = ok && lu && taille > 0;
        // An unreadable or non-positive size may be stored here, but ok is then false and the copy
        // is dropped below.
        p.TailleMaxReponse = taille;
    }
    p.TelephoneAssistance = v.value(u"telephoneassistance"_s, p.TelephoneAssistance);
    p.AdresseAssistance = v.value(u"adresseassistance"_s, p.AdresseAssistance);
    if (!ok)
        return false;
    AParametres = p;
    return true;
}

// The test mode is read from the options once, at construction; changing the option later does not
// affect an existing manager.
TGestionnaireSMS::TGestionnaireSMS() : TGestionnaireSMS(OptionsCommunProduits.SMS.ModeTest) {}

TGestionnaireSMS::TGestionnaireSMS(bool AModeTest) : FModeTest(AModeTest) {}

// Test mode replaces the host and the port only; the scheme still follows the Https setting of the
// normal gateway.
QString TGestionnaireSMS::UrlDeBase() const
{
    const TypeParametresPasserelleSMS& p = ParametresPasserelleSMS();
    const QString hote = FModeTest ? OptionsCommunProduits.SMS.NomServeurTest : p.NomServeur;
    const int port = FModeTest ? OptionsCommunProduits.SMS.PortServeurTest : p.Port;
    return Format(u"%s://%s:%d"_s, {p.Https ? u"https"_s : u"http"_s, hote, port});
}

// Starts a new request: it wipes whatever the document held, including the previous answer, and
// leaves a root to which the body writers add their elements. It must run before each request, and
// an answer must be read before the next call.
void TGestionnaireSMS::EcrireEnteteCommun(const TypeEnteteSMS& AEntete, bool AVersion30)
{
    FXMLDoc.Vider();
    FXMLDoc.DefinirVersion(u"1.0"_s);
    FXMLDoc.DefinirEncodage(u"ISO-8859-1"_s);
    TNoeudXml racine = FXMLDoc.CreerElement(u"ISMS"_s);
    FXMLDoc.DefinirRacine(racine);
    racine.DefinirAttribut(u"VERSION"_s, FVersionISMS);
    racine.DefinirAttribut(u"CLIENT"_s, AEntete.NoClient);
    racine.DefinirAttribut(u"ETABLISSEMENT"_s, AEntete.NoEtablissement);
    racine.DefinirAttribut(u"PRODUIT"_s, AEntete.Produit);
    racine.DefinirAttribut(u"VERSIONPRODUIT"_s, Decimal(AEntete.Version));
    racine.DefinirAttribut(u"SOUSVERSION"_s, Decimal(AEntete.SousVersion));
    racine.DefinirAttribut(u"RELEASE"_s, Decimal(AEntete.Release));
    racine.DefinirAttribut(u"SOUSRELEASE"_s, Decimal(AEntete.SousRelease));
    // Only version 3.0 describes the user and the message type on the root; EcrireRequeteEnvoi
    // relies on these values to leave out repeated ones.
    if (AVersion30) {
        racine.DefinirAttribut(u"IDENTUTILISATEUR"_s, Decimal(AEntete.IdentUtilConnecte));
        racine.DefinirAttribut(u"NOMUTILISATEUR"_s, AEntete.NomUtilConnecte);
        racine.DefinirAttribut(u"CATEGORIESMSTYPE"_s, AEntete.NomCategorieSMSType);
        racine.DefinirAttribut(u"IPLOCALE"_s, AEntete.IpLocale);
        racine.DefinirAttribut(u"NOMSMSTYPE"_s, AEntete.LibelleSMSType);
    }
    FDocumentActif = true;
}

void TGestionnaireSMS::Tracer(const QString& ANomFichier) const
{
    QString dossier = ParametresPasserelleSMS().DossierTraces;
    // The data folder is joined without a separator, so it is expected to end with one. With no
    // application object the path becomes relative to the current directory.
    if (dossier.isEmpty()) {
        const Ref<IInformationApplication> info = GetInformationApplication();
        dossier = (info ? info->GetRepertoireDonnees() : QString()) + u"Debug/SMS"_s;
    }
    // Phone numbers and texts: the trace is its owner's alone.
    FXMLDoc.Enregistrer(QDir(dossier).filePath(ANomFichier), true);
}

// Sends the document and replaces it with the answer. When the transfer, the status or the format
// fails, an exception leaves before the replacement, so the document then still holds the request.
void TGestionnaireSMS::EnvoyerRequeteHttp(const QString& AChemin)
{
    const TypeParametresPasserelleSMS& p = ParametresPasserelleSMS();
    TypeTransfertHttp t;
    t.Url = UrlDeBase() + AChemin;
    t.Post = true;
    t.Corps = CrypterFluxSMS(EnLatin1(FXMLDoc), p.Brouillage);
    t.TailleMaximale = p.TailleMaxReponse;
    t.FichierAutorites = p.FichierAutorites;
    t.Http10 = true;
    t.DelaiConnexionMs = p.DelaiMs;
    t.DelaiTransfertMs = p.DelaiMs;
    // A status is only this request's: one left from an earlier answer would hide a network fault.
    FDernierStatut = 0;
    const TypeResultatTransfert r = ExecuterTransfertHttp(t);
    // Stored before the range test, so that after a 404, for instance, TexteEchec knows that the
    // server was reached.
    FDernierStatut = r.Statut;
    // An error page is no answer of the gateway: its status is what the user can report.
    if (r.Statut < 200 || r.Statut >= 300)
        throw EEchecTransfert(Format(GestionnaireSMS_RS_StatutHttp_D(), {int(r.Statut)}), 0);
    const QByteArray clair = DecrypterFluxSMS(r.Corps, p.Brouillage);
    // An empty answer also clears the request from the document; otherwise LaReponseEstOK would
    // examine the request as if it were the answer.
    if (clair.isEmpty()) {
        FXMLDoc.Vider();
        FDocumentActif = false;
        return;
    }
    FXMLDoc.ChargerOctets(clair, p.TailleMaxReponse);
    FDocumentActif = true;
}

void TGestionnaireSMS::ExecuterRequete(const QString& AChemin, const QString& AFichierRequete,
                                       const QString& AFichierReponse)
{
    const auto& options = OptionsCommunProduits.SMS;
    // The request has to be traced before sending, because a successful exchange overwrites the
    // document.
    if (options.TracerEnvoi)
        Tracer(AFichierRequete);
    if (options.Envoyer)
        EnvoyerRequeteHttp(AChemin);
    // With sending off, the document is still the request, and that is what this trace contains.
    if (options.TracerReponse && FDocumentActif)
        Tracer(AFichierReponse);
}

QString TGestionnaireSMS::TexteContact() const
{
    return Format(GestionnaireSMS_RS_Contact_S(), {ParametresPasserelleSMS().TelephoneAssistance});
}

QString TGestionnaireSMS::TexteEchec(const QString& ADebut, const QString& AMessage) const
{
    // A server that answered with a status was reached: the network, the proxy and the firewall
    // are not what the user has to look at.
    const QString conseils = FDernierStatut != 0 ? QString() : GestionnaireSMS_RS_Verifiez() + u"\r\n"_s;
    return ADebut + u"\r\n"_s + conseils + u"\r\n"_s + GestionnaireSMS_RS_DetailErreur() + u"\r\n"_s + AMessage;
}

// Slides over the text and returns the first run shaped like four digits, two digits, two digits.
// In "Fin le 2024-06-30." the match is at i = 11: year from 7, month from 12, second dash at 14,
// day from 15.
QDate TGestionnaireSMS::ExtraireDateContrat(const QString& ATexte)
{
    const auto chiffres = [&ATexte](qsizetype ADebut, int ANombre) {
        // isDigit also accepts the digits of other scripts; the limit of 127 keeps the ASCII ones
        // only.
        for (int i = 0; i < ANombre; ++i)
            if (!ATexte[ADebut + i].isDigit() || ATexte[ADebut + i].unicode() > 127)
                return false;
        return true;
    };
    // i is the 0-based index of the "-" between the year and the month; the day ends at i + 5.
    for (qsizetype i = 4; i + 5 < ATexte.size(); ++i) {
        if (ATexte[i] != u'-' || !chiffres(i - 4, 4) || !chiffres(i + 1, 2) || ATexte[i + 3] != u'-' ||
            !chiffres(i + 4, 2))
            continue;
        // The first match ends the search even when it is no real date: "2024-13-45" gives an
        // invalid QDate, so callers must test isValid.
        const QDate date(ATexte.mid(i - 4, 4).toInt(), ATexte.mid(i + 1, 2).toInt(), ATexte.mid(i + 4, 2).toInt());
        return date;
    }
    return {};
}

// Checks in order that there is a document, that its version is accepted and that it has a
// REPONSE, then translates the code. ADateFinContrat is written only for an expired contract whose
// message holds a valid date; otherwise the caller's value stays.
bool TGestionnaireSMS::LaReponseEstOK(CodeRetourServeurSMS& ACodeErreur, QString& ATexteErreur,
                                      QDateTime& ADateFinContrat)
{
    const TNoeudXml racine = FXMLDoc.Racine();
    if (!FDocumentActif || !racine) {
        ATexteErreur = GestionnaireSMS_RS_PasDeReponse() + u"\r\n"_s + TexteContact();
        ACodeErreur = CodeRetourServeurSMS::CRSS_Erreur;
        return false;
    }
    if (!VersionReponseAcceptee(racine.Attribut(u"VERSION"_s))) {
        ATexteErreur = GestionnaireSMS_RS_Incident() + u"\r\n"_s + ParametresPasserelleSMS().AdresseAssistance;
        ACodeErreur = CodeRetourServeurSMS::CRSS_Erreur;
        return false;
    }
    const TNoeudXml message = EnfantNomme(racine, u"MESSAGE"_s);
    const QString texteMessage = message ? message.Contenu() : QString();
    const TNoeudXml reponse = EnfantNomme(racine, u"REPONSE"_s);
    if (!reponse) {
        ATexteErreur = TexteContact();
        ACodeErreur = CodeRetourServeurSMS::CRSS_Erreur;
        return false;
    }
    const QString texteReponse = reponse.Contenu();
    bool ok = false;
    // Blanks around the number are tolerated. Text that is no number becomes -1 and so ends in the
    // default branch, as an unknown error quoting the answer.
    int code = texteReponse.trimmed().toInt(&ok);
    if (!ok)
        code = -1;
    const QString inconnue = Format(GestionnaireSMS_RS_ErreurInconnue_SS(), {texteReponse, texteMessage});
    // The gateway's numbers are not those of CodeRetourServeurSMS: its 3 is a cancelled contract,
    // which the enumeration numbers 4, and its 4 is an expired one, numbered 3. A plain cast would
    // swap them.
    switch (code) {
    case 0:
        ACodeErreur = CodeRetourServeurSMS::CRSS_OK;
        ATexteErreur.clear();
        return true;
    case 1:
        ACodeErreur = CodeRetourServeurSMS::CRSS_ClientNonAutorise;
        ATexteErreur = GestionnaireSMS_RS_NonAutorise();
        return false;
    case 2:
        ACodeErreur = CodeRetourServeurSMS::CRSS_ClientNonReference;
        ATexteErreur = GestionnaireSMS_RS_NonReference();
        return false;
    case 3:
        ACodeErreur = CodeRetourServeurSMS::CRSS_ContratResilie;
        ATexteErreur = GestionnaireSMS_RS_ContratResilie();
        return false;
    case 4: {
        const QDate date = ExtraireDateContrat(texteMessage);
        // An expired contract is reported through the code and the date, with an empty text.
        // Without a readable date the case falls back to the unknown error, which shows the
        // message received.
        if (date.isValid()) {
            ACodeErreur = CodeRetourServeurSMS::CRSS_ContratExpire;
            ATexteErreur.clear();
            ADateFinContrat = QDateTime(date, QTime(0, 0));
        } else {
            ACodeErreur = CodeRetourServeurSMS::CRSS_Erreur;
            ATexteErreur = inconnue;
        }
        return false;
    }
    default:
        ACodeErreur = CodeRetourServeurSMS::CRSS_Erreur;
        ATexteErreur = inconnue;
        return false;
    }
}

bool TGestionnaireSMS::EnvoyerSMS(const TypeEnteteSMS& AEntete, int ANombreSMS, TypeTabSMS ATabSMS,
                                  CodeRetourServeurSMS& ACodeErreur, QString& ATexteErreur, QString& ATitreErreur,
                                  QDateTime& ADateFinContrat)
{
    ATexteErreur.clear();
    ATitreErreur.clear();
    // The count is limited to the table's size, and a negative one becomes 0, so the batches below
    // stay inside the table.
    ANombreSMS = std::clamp(ANombreSMS, 0, int(ATabSMS.size()));
    if (ANombreSMS == 0) {
        ATexteErreur = GestionnaireSMS_RS_AucunSMSEnvoye();
        ACodeErreur = CodeRetourServeurSMS::CRSS_Erreur;
        return false;
    }
    // The title is set in advance for a refusal and stays set on success, so the returned value is
    // what tells success from failure.
    ATitreErreur = GestionnaireSMS_RS_EnvoiImpossible();
    ACodeErreur = CodeRetourServeurSMS::CRSS_OK;
    bool resultat = true;
    try {
        // 250 messages go out as batches starting at 1, 101 and 201, of 100, 100 and 50. The first
        // refusal stops the loop, but the batches before it have already been sent.
        for (int premier = 1; premier <= ANombreSMS && resultat; premier += TailleLotEnvoi) {
            const int nombre = std::min(TailleLotEnvoi, ANombreSMS - premier + 1);
            EcrireEntete(AEntete);
            // A batch with no complete message is not sent. Its entries carry their own error, and
            // the loop goes on with the next batch.
            if (!EcrireRequeteEnvoi(AEntete, premier, ATabSMS, nombre))
                continue;
            ExecuterRequete(FRequeteEnvoiSMS, u"RequeteSms.xml"_s, u"ReponseSms.xml"_s);
            // With sending off the document still holds the request, which has no REPONSE and
            // would fail the check, so the batch counts as accepted.
            resultat =
                OptionsCommunProduits.SMS.Envoyer ? LaReponseEstOK(ACodeErreur, ATexteErreur, ADateFinContrat) : true;
        }
    } catch (const std::exception& e) {
        ACodeErreur = CodeRetourServeurSMS::CRSS_Erreur;
        ATitreErreur = GestionnaireSMS_RS_ErreurCommunication();
        ATexteErreur = TexteEchec(GestionnaireSMS_RS_EchecEnvoi(), MessageException(e));
        return false;
    }
    return resultat;
}

// ANombreSMS is the number of entries to ask about on entry and the number of answers stored on
// return, after a failure during the exchanges too.
bool TGestionnaireSMS::RecupererListeDeSMS(const TypeEnteteSMS& AEntete, int& ANombreSMS, TypeTabSMS ATabSMS,
                                           CodeRetourServeurSMS& ACodeErreur, QString& ATexteErreur,
                                           QString& ATitreErreur, QDateTime& ADateFinContrat)
{
    ATexteErreur.clear();
    ATitreErreur.clear();
    ACodeErreur = CodeRetourServeurSMS::CRSS_OK;
    // Runs on across the batches, so the answers are packed from the table's start in the order
    // received, not put back at the position of the message asked about.
    int lus = 0;
    const int nombre = std::clamp(ANombreSMS, 0, int(ATabSMS.size()));
    // Here the result is false while the code stays CRSS_OK and ANombreSMS is unchanged.
    if (nombre == 0) {
        ATexteErreur = GestionnaireSMS_RS_AucunSMSAMettreAJour();
        return false;
    }
    bool resultat = true;
    try {
        for (int premier = 1; premier <= nombre && resultat; premier += TailleLotMaj) {
            EcrireEntete(AEntete);
            EcrireRequeteMaj(premier, ATabSMS, std::min(TailleLotMaj, nombre - premier + 1));
            ExecuterRequete(FRequeteMajSMS, u"RequeteMajSms.xml"_s, u"ReponseMajSms.xml"_s);
            resultat = LaReponseEstOK(ACodeErreur, ATexteErreur, ADateFinContrat);
            if (resultat && !LireReponseSMS(lus, ATabSMS)) {
                ACodeErreur = CodeRetourServeurSMS::CRSS_Erreur;
                ATexteErreur = Format(GestionnaireSMS_RS_TableauPlein_D(), {int(ATabSMS.size())});
                resultat = false;
            }
        }
    } catch (const EMauvaisFormat&) {
        // An answer without the expected marker is reported as a passing unavailability, not as a
        // communication error. This handler has to precede the general one to receive it.
        ACodeErreur = CodeRetourServeurSMS::CRSS_Erreur;
        ATexteErreur = GestionnaireSMS_RS_Indisponible();
        ATitreErreur = GestionnaireSMS_RS_MiseAJourImpossible();
        resultat = false;
    } catch (const std::exception& e) {
        ACodeErreur = CodeRetourServeurSMS::CRSS_Erreur;
        ATexteErreur = TexteEchec(GestionnaireSMS_RS_EchecMiseAJour(), MessageException(e));
        ATitreErreur = GestionnaireSMS_RS_ErreurCommunication();
        resultat = false;
    }
    ANombreSMS = lus;
    return resultat;
}

bool TGestionnaireSMS::RecupererTousLesSMS(const TypeEnteteSMS& AEntete, int& ANombreSMS, TypeTabSMS ATabSMS,
                                           const QDate& ADebut, const QDate& AFin, CodeRetourServeurSMS& ACodeErreur,
                                           QString& ATexteErreur, QString& ATitreErreur, QDateTime& ADateFinContrat)
{
    try {
        EcrireEntete(AEntete);
        EcrireRequeteMajGlobale(ADebut, AFin);
        ExecuterRequete(FRequeteMajGlobaleSMS, u"RequeteMajGlobaleSms.xml"_s, u"ReponseMajGlobaleSms.xml"_s);
        ATitreErreur.clear();
        ATexteErreur.clear();
        if (!LaReponseEstOK(ACodeErreur, ATexteErreur, ADateFinContrat))
            return false;
        // ANombreSMS is the number of entries already in the table, and the answers are added
        // after them: 120 on entry and 30 answers give 150. If the gateway refuses the request,
        // the count is left as it was.
        int position = std::clamp(ANombreSMS, 0, int(ATabSMS.size()));
        const bool complet = LireReponseSMS(position, ATabSMS);
        ANombreSMS = position;
        if (!complet) {
            ACodeErreur = CodeRetourServeurSMS::CRSS_Erreur;
            ATexteErreur = Format(GestionnaireSMS_RS_TableauPlein_D(), {int(ATabSMS.size())});
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        ACodeErreur = CodeRetourServeurSMS::CRSS_Erreur;
        ATexteErreur = TexteEchec(GestionnaireSMS_RS_EchecMiseAJourGlobale(), MessageException(e));
        ATitreErreur = GestionnaireSMS_RS_ErreurCommunication();
        return false;
    }
}

bool TGestionnaireSMS::GetDateEcheance(const TypeEnteteSMS& AEntete, QDateTime& ADateFinContrat,
                                       CodeRetourServeurSMS& ACodeErreur, QString& ATexteErreur, QString& ATitreErreur)
{
    ATexteErreur.clear();
    ATitreErreur.clear();
    EcrireEntete(AEntete);
    ExecuterRequete(FRequeteDateEcheanceSMS, u"RequeteDateEcheance.xml"_s, u"ReponseDateEcheance.xml"_s);
    // With sending off there is no answer to read, so a date 30 days ahead stands in for the
    // contract's end.
    if (!OptionsCommunProduits.SMS.Envoyer) {
        ADateFinContrat = QDateTime::currentDateTime().addDays(30);
        ACodeErreur = CodeRetourServeurSMS::CRSS_OK;
        return true;
    }
    const TNoeudXml message = FDocumentActif ? EnfantNomme(FXMLDoc.Racine(), u"MESSAGE"_s) : TNoeudXml();
    if (!message) {
        ACodeErreur = CodeRetourServeurSMS::CRSS_Erreur;
        return false;
    }
    if (!LaReponseEstOK(ACodeErreur, ATexteErreur, ADateFinContrat))
        return false;
    // Unlike ExtraireDateContrat, this requires the whole message to be the date: "2024-06-30"
    // splits into 2024, 6 and 30, while any other text around it is refused.
    const QStringList parties = message.Contenu().split(u'-');
    bool ok = parties.size() == 3;
    int n[3] = {0, 0, 0};
    for (int i = 0; ok && i < 3; ++i) {
        // toInt alone would accept signs and surrounding blanks; the digit test excludes them, and
        // toInt then refuses a number too large for an int.
        bool chiffre = !parties[i].isEmpty();
        for (QChar c : parties[i])
            chiffre = chiffre && c >= u'0' && c <= u'9';
        n[i] = chiffre ? parties[i].toInt(&ok) : 0;
        ok = ok && chiffre;
    }
    // An unreadable date returns false although LaReponseEstOK has already set CRSS_OK, and
    // ADateFinContrat keeps the caller's value.
    const QDate date = ok ? QDate(n[0], n[1], n[2]) : QDate();
    if (!date.isValid())
        return false;
    ADateFinContrat = QDateTime(date, QTime(0, 0));
    return true;
}

// The value is percent-encoded so that a space or "&" in it cannot end or split the parameter. The
// encoded form is pure ASCII, which makes the Latin-1 conversion lossless.
QString TGestionnaireSMS::URLPourFacture(const QString& ARNE) const
{
    return UrlDeBase() + Format(FRequeteFacturesSMS, {QString::fromLatin1(QUrl::toPercentEncoding(ARNE))});
}

QString TGestionnaireSMS::URLPourEtats(const QString& AProduit, const QString& ANoRef, const QDate& ADebut,
                                       const QDate& AFin, int AGenre, int AHauteur,
                                       const TypeCouleursEtatsSMS& ACouleurs) const
{
    // FRequeteEtatsSMS serves here only as a flag that the version has a statistics page; the path
    // sent is the one built below, so a change to the page's parameters belongs there.
    if (FRequeteEtatsSMS.isEmpty())
        return UrlDeBase();
    const auto code = [](const QString& ATexte) { return QString::fromLatin1(QUrl::toPercentEncoding(ATexte)); };
    // All the values go into one arg call, which replaces the markers in a single pass. Chained
    // calls would take the "%20" of an encoded value for another marker.
    QString chemin = u"/index?produit=%1&noref=%2&datedebut=%3&datefin=%4&genre=%5&hauteur=%6"_s.arg(
        code(AProduit), code(ANoRef), ADebut.toString(u"yyyy-MM-dd"_s), AFin.toString(u"yyyy-MM-dd"_s),
        QString::number(AGenre), QString::number(AHauteur));
    const std::pair<const char*, uint32_t> couleurs[] = {
        {"cLight", ACouleurs.CouleurLight},   {"cLegere", ACouleurs.CouleurLegere},
        {"cClaire", ACouleurs.CouleurClaire}, {"cMoyen1", ACouleurs.CouleurMoyen1},
        {"cMoyen2", ACouleurs.CouleurMoyen2}, {"cFoncee", ACouleurs.CouleurFoncee},
        {"cSombre", ACouleurs.CouleurSombre}};
    for (const auto& [nom, valeur] : couleurs)
        chemin += u'&' + QString::fromLatin1(nom) + u"=0x"_s + CouleurInversee(valeur);
    return UrlDeBase() + chemin;
}

// Called from each subclass's constructor and not from the base's, where a virtual call would
// reach only the empty base version.
void TGestionnaireSMSV20::Initialiser()
{
    FVersionISMS = u"2.0"_s;
    FRequeteEnvoiSMS = u"/requetes_entrantes/req_sms.php"_s;
    FRequeteMajSMS = u"/requetes_entrantes/req_maj.php"_s;
    FRequeteMajGlobaleSMS = u"/4DACTION/ISMS_REQUETE_MAJGLOBALE"_s;
    FRequeteDateEcheanceSMS = u"/requetes_entrantes/req_echeance_contrat.php"_s;
    FRequeteFacturesSMS = u"/requetes_entrantes/req_factures.php?rne=%s"_s;
    FRequeteEtatsSMS.clear();
    FVersion30 = false;
}

void TGestionnaireSMSV30::Initialiser()
{
    // Takes over the 2.0 paths first, then overrides what differs. The order matters, because the
    // 2.0 version clears FRequeteEtatsSMS and FVersion30.
    TGestionnaireSMSV20::Initialiser();
    FVersionISMS = u"3.0"_s;
    FRequeteEtatsSMS = u"/index?produit=%s&noref=%s&datedebut=%s&datefin=%s&genre=%d&hauteur=%d&cLight=0x%.8x&"
                       u"cLegere=0x%.8x&cClaire=0x%.8x&cMoyen1=0x%.8x&cMoyen2=0x%.8x&cFoncee=0x%.8x&cSombre=0x%.8x"_s;
    FVersion30 = true;
}

bool TGestionnaireSMSV20::EcrireRequeteEnvoi(const TypeEnteteSMS& AEntete, int APremier, TypeTabSMS ATabSMS,
                                             int ANombre)
{
    TNoeudXml racine = FXMLDoc.Racine();
    bool ecrit = false;
    // Positions count from 1, hence the i - 1: APremier 101 with ANombre 50 covers elements 100 to
    // 149. The second condition stops at the table's end.
    for (int i = APremier; i < APremier + ANombre && i <= int(ATabSMS.size()); ++i) {
        TypeSMS& sms = ATabSMS[size_t(i - 1)];
        // An incomplete message is left out of the request and marked with code 100 and the first
        // thing missing, in the order ID, telephone, text. The other messages of the batch still
        // go.
        if (sms.ID.isEmpty() || sms.Telephone.isEmpty() || sms.MessageSMS.isEmpty()) {
            sms.CodeStatut = 100;
            sms.Erreur = sms.ID.isEmpty()          ? GestionnaireSMS_RS_ManqueID()
                         : sms.Telephone.isEmpty() ? GestionnaireSMS_RS_ManqueTelephone()
                                                   : GestionnaireSMS_RS_MessageVide();
            continue;
        }
        TNoeudXml e = racine.AjouterEnfant(FXMLDoc.CreerElement(u"SMS"_s));
        e.DefinirAttribut(u"VMSMID"_s, sms.ID);
        e.DefinirAttribut(u"TEL"_s, sms.Telephone);
        if (FVersion30) {
            e.DefinirAttribut(u"CODEGENREDESTINATAIRE"_s, QString::number(sms.GenreRessourceInt));
            e.DefinirAttribut(u"GENREDESTINATAIRE"_s, sms.GenreRessourceStr);
            // The recipient's name and the targets go out empty: NomRessource, ClasseCible and
            // NomCible of the entry are not sent.
            e.DefinirAttribut(u"NOMDESTINATAIRE"_s, QString());
            e.DefinirAttribut(u"CLASSECIBLE"_s, QString());
            e.DefinirAttribut(u"NOMCIBLE"_s, QString());
            // The root already carries the common type and category, so a message repeats them
            // only where its own differ.
            if (sms.LibelleSMSType != AEntete.LibelleSMSType)
                e.DefinirAttribut(u"NOMMODELESMS"_s, sms.LibelleSMSType);
            if (sms.NomCategorieSMSType != AEntete.NomCategorieSMSType)
                e.DefinirAttribut(u"CATEGORIEMODELESMS"_s, sms.NomCategorieSMSType);
        }
        e.AjouterEnfant(FXMLDoc.CreerTexte(sms.MessageSMS.left(LongueurMaxSMS)));
        // Marks the entry as written into a request, before anything is sent; the code stays -1 if
        // the exchange then fails. A real state arrives only through LireReponseSMS.
        sms.CodeStatut = -1;
        sms.Erreur.clear();
        ecrit = true;
    }
    return ecrit;
}

void TGestionnaireSMSV20::EcrireRequeteMaj(int APremier, TypeTabSMS ATabSMS, int ANombre)
{
    TNoeudXml maj = FXMLDoc.Racine().AjouterEnfant(FXMLDoc.CreerElement(u"MAJ"_s));
    for (int i = APremier; i < APremier + ANombre && i <= int(ATabSMS.size()); ++i) {
        const TypeSMS& sms = ATabSMS[size_t(i - 1)];
        // An entry without an ID is skipped, so fewer messages than ANombre may be asked about,
        // and MAJ can even stay empty.
        if (sms.ID.isEmpty())
            continue;
        TNoeudXml e = maj.AjouterEnfant(FXMLDoc.CreerElement(u"SMS"_s));
        e.DefinirAttribut(u"VMSMID"_s, sms.ID);
        e.DefinirAttribut(u"TEL"_s, sms.Telephone);
    }
}

void TGestionnaireSMSV20::EcrireRequeteMajGlobale(const QDate& ADebut, const QDate& AFin)
{
    TNoeudXml e = FXMLDoc.Racine().AjouterEnfant(FXMLDoc.CreerElement(u"MAJ_GLOBALE"_s));
    e.DefinirAttribut(u"DATE_DEBUT"_s, DateCourteRegionale(ADebut));
    e.DefinirAttribut(u"DATE_FIN"_s, DateCourteRegionale(AFin));
}

// APosition is the 0-based next free entry and moves with each answer stored, which lets
// successive batches continue one another. An answer that exactly fills the table still returns
// true; false needs one more SMS element.
bool TGestionnaireSMSV20::LireReponseSMS(int& APosition, TypeTabSMS ATabSMS)
{
    for (TNoeudXml n = FXMLDoc.Racine().PremierEnfant(); n; n = n.Suivant()) {
        if (n.Type() != TypeNoeudXml::Element || n.Nom() != u"SMS")
            continue;
        // The table's end stops the reading: the gateway decides how many answers come.
        if (APosition >= int(ATabSMS.size()))
            return false;
        TypeSMS& sms = ATabSMS[size_t(APosition)];
        ++APosition;
        // Overwrites only the fields the answer carries; the others, such as the category, keep
        // what the entry held before. A missing or non-numeric STATUT reads as 0.
        sms.ID = n.Attribut(u"VMSMID"_s);
        sms.Telephone = n.Attribut(u"TEL"_s);
        sms.CodeStatut = n.Attribut(u"STATUT"_s).toInt();
        sms.Erreur = n.Attribut(u"ERREUR"_s);
        sms.Cout = NombreRegional(n.Attribut(u"COUT"_s));
        sms.MessageSMS = n.Contenu();
    }
    return true;
}

std::unique_ptr<TGestionnaireSMS> CreerGestionnaireSMS()
{
    // Read at each creation, so a changed option applies to the next manager and not to existing
    // ones.
    const int32_t version = OptionsCommunProduits.SMS.VersionGestionnaireSMS;
    if (version == 20)
        return std::make_unique<TGestionnaireSMSV20>();
    if (version == 30)
        return std::make_unique<TGestionnaireSMSV30>();
    throw Exception(Format(GestionnaireSMS_RS_VersionInexistante_D(), {version}));
}

} // namespace orv
