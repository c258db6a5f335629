#include "messaging/CourrierHtml.h"

#include "foundation/AdresseEMail.h"
#include "foundation/Chaine.h"
#include "foundation/EntitesHtml.h"
#include "foundation/FluxTexte.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Encoding.h"

#include <QHash>
#include <QLocale>
#include <QTimeZone>
#include <QUrl>

namespace orv {

namespace {

const QString CRLF_Courrier = QStringLiteral("\r\n");

QString Guillemets(const QString& ATexte)
{
    return u'"' + ATexte + u'"';
}

// The entries whose address the client takes: one it refuses is sent to no one, and neither the
// headers nor the backup copy's list of recipients show it.
QList<TCourrierHtml::TypeAdresseEMail> Envoyables(const QList<TCourrierHtml::TypeAdresseEMail>& AListe)
{
    QList<TCourrierHtml::TypeAdresseEMail> entrees;
    for (const TCourrierHtml::TypeAdresseEMail& e : AListe)
        if (ErreurAdresseEnveloppe(e.Adresse).isEmpty())
            entrees.append(e);
    return entrees;
}

// The To and Cc headers: one entry per line, the lines after the first begun by a tab.
void AjouterListe(QStringList& AEntetes, const QString& ANom, const QList<TCourrierHtml::TypeAdresseEMail>& AListe)
{
    const QList<TCourrierHtml::TypeAdresseEMail> entrees = Envoyables(AListe);
    if (entrees.isEmpty())
        return;
    if (entrees.size() == 1) {
        AEntetes.append(ANom + QStringLiteral(": ") + entrees.front().Texte);
        return;
    }
    AEntetes.append(ANom + QStringLiteral(": ") + entrees.front().Texte + u',');
    for (qsizetype i = 1; i + 1 < entrees.size(); ++i)
        AEntetes.append(u'\t' + entrees[i].Texte + u',');
    AEntetes.append(u'\t' + entrees.back().Texte);
}

// RFC 2231's extended value: UTF-8, percent-encoded but for the attribute characters.
QString ParametreRfc2231(const QString& AValeur)
{
    return QStringLiteral("UTF-8''") + QString::fromLatin1(QUrl::toPercentEncoding(AValeur, "!#$&+^`|"));
}

} // namespace

const TEntitesHtml& EntitesHtmlParDefaut()
{
    static const TObjetPossede<TEntitesHtml> entites(Creer<TEntitesHtml>());
    return *entites;
}

TCourrierHtml::TCourrierHtml(const QString& ASeparateur)
    : TObjetMime(QStringLiteral("multipart/mixed; boundary=") + Guillemets(ASeparateur), QString())
{
    FSeparateur = ASeparateur;
    FReduireSiUneSeuleSection = true;
    const QString separateurCorps = ASeparateur + QStringLiteral("_Corps");
    FCorps = AjouterSection(QStringLiteral("multipart/related; type=") + Guillemets(QStringLiteral("text/html")) +
                                QStringLiteral("; boundary=") + Guillemets(separateurCorps),
                            QString());
    FCorps->SetSeparateur(separateurCorps);
    FCorps->SetReduireSiUneSeuleSection(true);
    FSectionHtml = FCorps->AjouterSection(
        QStringLiteral("text/html; charset=") + Guillemets(QStringLiteral("us-ascii")), QStringLiteral("7bit"));
}

void TCourrierHtml::AjouterDestinataire(const QString& ADestinataire, TypeDestinataire AType)
{
    // The header shows the entry as read, as the other address headers do: its name quoted (an
    // unquoted encoded word would be decoded by the reader into what it hides), its comments
    // left out. A bare address stays as given; one that does not read goes to no header.
    const TypeAdresseEMailLue lue = LireAdresseEMail(ADestinataire);
    if (!lue.Valide() || (lue.Nom.isEmpty() && lue.Adresse == ADestinataire.trimmed()))
        FDestinataires[size_t(AType)].append({ADestinataire, AdresseDeLEntree(ADestinataire)});
    else
        FDestinataires[size_t(AType)].append({TexteAdresse(lue.Nom, lue.Adresse), lue.Adresse});
}

void TCourrierHtml::AjouterDestinataire(const QStringList& ADestinataires, TypeDestinataire AType)
{
    for (const QString& d : ADestinataires)
        AjouterDestinataire(d, AType);
}

void TCourrierHtml::AjouterAdresse(const TypeAdresseEMail& ADestinataire, TypeDestinataire AType)
{
    FDestinataires[size_t(AType)].append(ADestinataire);
}

void TCourrierHtml::AjouterAdresses(const QList<TypeAdresseEMail>& ADestinataires, TypeDestinataire AType)
{
    FDestinataires[size_t(AType)].append(ADestinataires);
}

QStringList TCourrierHtml::GetDestinataires(TypeDestinataire AType) const
{
    QStringList textes;
    for (const TypeAdresseEMail& d : FDestinataires[size_t(AType)])
        textes.append(d.Texte);
    return textes;
}

void TCourrierHtml::AjouterEntetePersonnalise(const QString& AEntete)
{
    VerifierEntete(AEntete);
    FEntetesSup.append(AEntete);
}

void TCourrierHtml::SetContenuHtml(const QString& AContenu)
{
    FSectionHtml->SetContenu(RemplacerCaracteresNonEncodables(AContenu, TEncoding::ASCII(), EntitesHtmlParDefaut()));
}

QString TCourrierHtml::GetContenuHtml() const
{
    return DecoderEntites(FSectionHtml->Contenu(), EntitesHtmlParDefaut(), true);
}

TObjetMime* TCourrierHtml::AjouterPieceJointe(TStream* APieceJointe, const QString& ANomPieceJointe)
{
    const QString type = TypeMimeExtension(ExtraireExtension(ANomPieceJointe));
    const QString nom = ChaineVersNomFichierAscii(ANomPieceJointe);
    TObjetMime* section = AjouterSection(type + QStringLiteral("; name=") + Guillemets(nom), QStringLiteral("base64"));
    section->AjouterEntete(QStringLiteral("Content-Description: ") + nom);
    // The true name as RFC 2231 gives it, then the ASCII form for readers that do not know it
    // (some readers keep the last of the two they know).
    QString disposition = QStringLiteral("Content-Disposition: attachment; ");
    if (nom != ANomPieceJointe)
        disposition += QStringLiteral("filename*=") + ParametreRfc2231(ANomPieceJointe) + QStringLiteral("; ");
    section->AjouterEntete(disposition + QStringLiteral("filename=") + Guillemets(nom));
    if (APieceJointe)
        section->SetContenu(EncoderEnBase64(*APieceJointe));
    return section;
}

QString TCourrierHtml::EntetesEtContenu(const TypeParametresSmtp& AParametres) const
{
    QStringList entetes;
    // The address the envelope gives as the sender's, so that the two never differ.
    entetes.append(
        QStringLiteral("From: ") +
        AdressesEMail(QString(), AParametres.NomExpediteur, AParametres.AdresseEnveloppeExpediteur()).value(0).Texte);
    // The reply addresses are read and written as the recipients' are; one that does not read
    // as an address fails the message with its reason rather than go out changed.
    QStringList reponses;
    for (const QString& entree : DecouperListeAdressesEMail(AParametres.AdresseReponse)) {
        const TypeAdresseEMailLue lue = LireAdresseEMail(entree);
        if (!lue.Valide())
            throw Exception(lue.Erreur);
        reponses.append(TexteAdresse(lue.Nom, lue.Adresse));
    }
    if (!reponses.isEmpty())
        entetes.append(QStringLiteral("Reply-To: ") + reponses.join(QStringLiteral(", ")));
    if (!DeLaPartDe.isEmpty())
        entetes.append(QStringLiteral("Sender: ") + DeLaPartDe);
    const auto& directs = FDestinataires[size_t(TypeDestinataire::Direct)];
    const auto& copies = FDestinataires[size_t(TypeDestinataire::EnCopie)];
    // With the recipients hidden, each sees none of the others: they go in the envelope only.
    if (AParametres.TousEnCopieCachee &&
        directs.size() + copies.size() + FDestinataires[size_t(TypeDestinataire::EnCopieCachee)].size() > 1) {
        entetes.append(QStringLiteral("To: undisclosed-recipients:;"));
    } else {
        AjouterListe(entetes, QStringLiteral("TO"), directs);
        AjouterListe(entetes, QStringLiteral("CC"), copies);
    }
    entetes.append(QStringLiteral("Subject: ") + Titre);
    entetes.append(QStringLiteral("Date: ") + FDateRfc822);
    entetes.append(QStringLiteral("X-Mailer: ") + NomMailer);
    entetes.append(QStringLiteral("Message-ID: <") + Identifiant + u'>');
    entetes.append(FEntetesSup);
    return EnChaine(entetes, true);
}

QStringList TCourrierHtml::AdressesDestinataires() const
{
    QStringList adresses;
    for (const auto& liste : FDestinataires)
        for (const TypeAdresseEMail& d : liste)
            adresses.append(d.Adresse);
    return adresses;
}

QString TCourrierHtml::AdresseDeLEntree(const QString& AEntree)
{
    const TypeAdresseEMailLue lue = LireAdresseEMail(AEntree);
    return lue.Valide() ? lue.Adresse : AEntree.trimmed();
}

QStringList TCourrierHtml::DecouperListeAdresses(const QString& AListe)
{
    return DecouperListeAdressesEMail(AListe);
}

QString TCourrierHtml::TexteAdresse(const QString& ANom, const QString& AAdresse)
{
    // The name as a quoted string (RFC 5322 §3.2.4): its quotes and backslashes escaped, so that
    // it arrives as written; a name with other than ASCII becomes encoded words when the
    // headers are written.
    QString nom = ANom;
    nom.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    nom.replace(QStringLiteral("\""), QStringLiteral("\\\""));
    const QString crochets = u'<' + AAdresse + u'>';
    return nom.isEmpty() ? crochets : Guillemets(nom) + u' ' + crochets;
}

QStringList TCourrierHtml::FormerAdresseEMail(const QString& APrenom, const QString& ANom, const QString& AEmail)
{
    QStringList textes;
    for (const TypeAdresseEMail& a : AdressesEMail(APrenom, ANom, AEmail))
        textes.append(a.Texte);
    return textes;
}

QList<TCourrierHtml::TypeAdresseEMail> TCourrierHtml::AdressesEMail(const QString& APrenom, const QString& ANom,
                                                                    const QString& AEmail)
{
    const QString nom =
        (!APrenom.isEmpty() && !ANom.isEmpty()) ? APrenom + u' ' + ANom : (APrenom.isEmpty() ? ANom : APrenom);
    // Each address of the field is read by the mailbox grammar and sent as read; one that does not
    // read as one address goes whole, for the client to refuse with its reason: nothing is
    // mended into another address. A blank between two ";" (or after the last) is no address;
    // a field with none gives one empty, refused with its reason.
    QStringList entrees = DecouperListeAdressesEMail(AEmail);
    if (entrees.isEmpty())
        entrees.append(QString());
    QList<TypeAdresseEMail> resultat;
    for (const QString& entree : entrees) {
        const TypeAdresseEMailLue lue = LireAdresseEMail(entree);
        const QString adresse = lue.Valide() ? lue.Adresse : entree;
        resultat.append({TexteAdresse(nom.isEmpty() ? lue.Nom : nom, adresse), adresse});
    }
    return resultat;
}

QString TCourrierHtml::FormaterDateRfc822(const QDateTime& ALocale, int ABiaisMinutes)
{
    static const char* const jours[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const mois[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = ALocale.date();
    const QTime t = ALocale.time();
    const int biais = ABiaisMinutes <= 0 ? -ABiaisMinutes : ABiaisMinutes;
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(jours[d.dayOfWeek() - 1]))
        .arg(d.day(), 2, 10, QChar(u'0'))
        .arg(QLatin1String(mois[d.month() - 1]))
        .arg(d.year(), 4, 10, QChar(u'0'))
        .arg(t.hour(), 2, 10, QChar(u'0'))
        .arg(t.minute(), 2, 10, QChar(u'0'))
        .arg(t.second(), 2, 10, QChar(u'0'))
        .arg(ABiaisMinutes <= 0 ? QStringLiteral("+") : QStringLiteral("-"))
        .arg(biais / 60, 2, 10, QChar(u'0'))
        .arg(biais % 60, 2, 10, QChar(u'0'));
}

QString TCourrierHtml::GetDateRfc822()
{
    const QDateTime maintenant = QDateTime::currentDateTime();
    return FormaterDateRfc822(maintenant, -maintenant.offsetFromUtc() / 60);
}

QString TCourrierHtml::ExtraireExtension(const QString& ANomCompletFichier)
{
    const qsizetype point = ANomCompletFichier.indexOf(u'.');
    return point < 0 ? QString() : ANomCompletFichier.mid(point + 1);
}

QString TCourrierHtml::DebutHTML(const QString& ATitre)
{
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
                          "<html>\r\n"
                          "  <head>\r\n"
                          "    <meta http-equiv=\"Content-Type\"\r\n"
                          "          content=\"text/html; charset=us-ascii\">\r\n") +
           QStringLiteral("    <title>") + EchapperCaracteresXml(ATitre, false) + QStringLiteral("</title>\r\n") +
           QStringLiteral("  </head>\r\n  <body>\r\n");
}

QString TCourrierHtml::FinHTML()
{
    return QStringLiteral("  </body>\r\n</html>");
}

QString TCourrierHtml::TypeMimeExtension(const QString& AExtension)
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        const std::pair<const char*, const char*> lignes[] = {
            {"txt", "text/plain"},
            {"htm", "text/html"},
            {"html", "text/html"},
            {"css", "text/css"},
            {"png", "image/png"},
            {"gif", "image/gif"},
            {"jpg", "image/jpeg"},
            {"jpeg", "image/jpeg"},
            {"bmp", "image/bmp"},
            {"tif", "image/tiff"},
            {"bz2", "application/x-bzip"},
            {"gz", "application/x-gzip"},
            {"tar", "application/x-tar"},
            {"zip", "application/zip"},
            {"aif", "audio/aiff"},
            {"aiff", "audio/aiff"},
            {"mid", "audio/mid"},
            {"midi", "audio/mid"},
            {"mp3", "audio/mpeg"},
            {"ogg", "audio/ogg"},
            {"wav", "audio/wav"},
            {"wma", "audio/x-ms-wma"},
            {"asf", "video/x-ms-asf"},
            {"asx", "video/x-ms-asf"},
            {"avi", "video/avi"},
            {"mpg", "video/mpeg"},
            {"mpeg", "video/mpeg"},
            {"wmv", "video/x-ms-wmv"},
            {"wmx", "video/x-ms-wmx"},
            {"xml", "text/xml"},
            {"xsl", "text/xsl"},
            {"doc", "application/msword"},
            {"rtf", "application/msword"},
            {"xls", "application/excel"},
            {"pps", "application/vnd.ms-powerpoint"},
            {"ppt", "application/vnd.ms-powerpoint"},
            {"pdf", "application/pdf"},
            {"ai", "application/postscript"},
            {"eps", "application/postscript"},
            {"psd", "image/psd"},
            {"swf", "application/x-shockwave-flash"},
            {"ra", "audio/vnd.rn-realaudio"},
            {"ram", "audio/x-pn-realaudio"},
            {"rm", "application/vnd.rn-realmedia"},
            {"rv", "video/vnd.rn-realvideo"},
            {"exe", "application/x-msdownload"},
        };
        for (const auto& [e, m] : lignes)
            t.insert(QString::fromLatin1(e), QString::fromLatin1(m));
        return t;
    }();
    return table.value(AExtension, QStringLiteral("application/octet-stream"));
}

void TCourrierHtml::CreerCopieDeSauvegarde(const QString& AAdresseCopie)
{
    const QString ligne(80, u'=');
    QString banniere = ligne + CRLF_Courrier + QStringLiteral("Mail envoyé le ") +
                       QLocale().toString(QDateTime::currentDateTime(), QStringLiteral("ddd. dd/MM/yyyy hh:mm")) +
                       QStringLiteral(" aux destinataires suivants :");
    const char* const etiquettes[] = {"A:", "Cc:", "Cci:"};
    for (size_t i = 0; i < 3; ++i) {
        QStringList textes;
        for (const TypeAdresseEMail& d : Envoyables(FDestinataires[i]))
            textes.append(d.Texte);
        banniere += CRLF_Courrier + QLatin1String(etiquettes[i]) + u' ' + textes.join(QStringLiteral("; "));
    }
    banniere += CRLF_Courrier + ligne + CRLF_Courrier + CRLF_Courrier;
    banniere = RetoursLigneEnBr(EchapperCaracteresXml(banniere, false));
    QString contenu = GetContenuHtml();
    const qsizetype corps = contenu.indexOf(QStringLiteral("<body>"), 0, Qt::CaseInsensitive);
    if (corps >= 0)
        contenu.replace(corps, 6, QStringLiteral("<body>") + banniere);
    SetContenuHtml(contenu);
    Identifiant = QStringLiteral("Copy") + Identifiant;
    for (auto& liste : FDestinataires)
        liste.clear();
    AjouterDestinataire(DecouperListeAdresses(AAdresseCopie), TypeDestinataire::Direct);
}

} // namespace orv
