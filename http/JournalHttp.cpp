/*
 * Writes HTTP events to journal files cut by day or by month and, past a size limit, into numbered
 * files. Ecrire picks the file, keeps any closing text last and remembers the size reached, so
 * that the disk need not be asked before each line. The Enregistrer methods turn events into text
 * for Tracer: an XML element per answer, a readable trace of requests and answers, or the messages
 * of ICS events. They apply filters and masks themselves, value by value, so a value added there
 * needs its own.
 */
#include "http/JournalHttp.h"

#include "foundation/KXFile.h"
#include "http/FiltreFailleXSS.h"
#include "http/SuiviConnexionHttp.h"
#include "platform/rtl/Chemins.h"
#include "platform/stream/Stream.h"
#include "platform/text/Format.h"

#include <QFile>

#include <QStringDecoder>

#include <algorithm>

namespace orv {

namespace {

// Bytes as text for a trace: UTF-8 read as such ("trouvé" stays "trouvé"); what is not UTF-8,
// controls other than line breaks and tabs, and the invisible format characters (which could
// reorder what a reader sees) as ".".
QString TextePourTraceHttp(QString r)
{
    // 0xFFFD is what the UTF-8 decoder puts in place of bytes it cannot read. Replacement is one
    // for one, so the length does not change.
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        const bool controle = (u < 32 && u != u'\r' && u != u'\n' && u != u'\t') || (u >= 127 && u < 160);
        if (controle || u == 0xFFFD || c.category() == QChar::Other_Format)
            c = QChar(u'.');
    }
    return r;
}

QString OctetsPourTraceHttp(const QByteArray& AOctets)
{
    // Stateless, because each call is a complete text: a sequence cut at the end, as when an
    // answer is shortened in mid-character, comes out as U+FFFD and then as "." instead of being
    // held back for a next call.
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return TextePourTraceHttp(decodeur(AOctets));
}

QString MarqueTraceHttp(const QString& AHeure, uint32_t ANumero, QChar ASens)
{
    // Both markers of exchange 7 carry "(#7)", so they can be paired when others come between; 49
    // "<" open a request and 49 ">" an answer.
    return QStringLiteral("%1 (#%2), ").arg(AHeure).arg(ANumero) + QString(49, ASens);
}

} // namespace

TJournalHttpCommun::TJournalHttpCommun(const QString& ANom, const QString& ACheminFichier, bool AParJour,
                                       int32_t ATailleMaxMo, bool AAdministrable, const QString& APrefixe)
    : TCustomJournal(ANom, ACheminFichier, false, ATailleMaxMo, AAdministrable), FPrefixe(APrefixe), FParJour(AParJour)
{}

QString TJournalHttpCommun::CheminPeriode(TDateTime ADate, int32_t ARang) const
{
    // For a daily file, rank 0 gives the prefix, "yyyy-mm-dd" and the extension; rank 7 inserts
    // "_007" before the extension.
    QString nom = FPrefixe + FormatDateTime(FParJour ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("yyyy-mm"), ADate);
    if (ARang > 0)
        nom += u'_' + QString::number(ARang).rightJustified(3, u'0');
    return IncludeTrailingPathDelimiter(GetRepertoire()) + nom + GetExtension();
}

// FPeriode holds the rank 0 path of the period in use, so a new day, month or folder shows as a
// different path and restarts the ranks. FTailleCourante at -1 means unknown: with a limit set,
// the size is then read from the disk. The limit is checked before a line is written: at a limit
// of 100, a file of 99 still takes a line of 30, and the next call moves on from 129.
QString TJournalHttpCommun::GetNomFichierCourant()
{
    const TDateTime maintenant = Maintenant();
    const QString premier = CheminPeriode(maintenant, 0);
    if (premier != FPeriode) {
        FPeriode = premier;
        FRang = 0;
        FTailleCourante = -1;
    }
    const uint64_t taille = TailleMaxFichierOctets();
    if (taille == 0)
        return premier;
    QString chemin = FRang == 0 ? premier : CheminPeriode(maintenant, FRang);
    if (FTailleCourante < 0)
        FTailleCourante = std::max<int64_t>(TFile::GetSize(chemin), 0);
    // Ranks already full (a restart within the period) are passed over too.
    while (FRang < RangMaximal && uint64_t(FTailleCourante) >= taille) {
        // With a limit of 100 and files of 120, 100 and 40 for ranks 0, 1 and 2, the loop stops at
        // rank 2. At RangMaximal it stops whatever the size, and Ecrire drops the line if that
        // file is full.
        ++FRang;
        chemin = CheminPeriode(maintenant, FRang);
        FTailleCourante = std::max<int64_t>(TFile::GetSize(chemin), 0);
    }
    return chemin;
}

void TJournalHttpCommun::SupprimerFichier(const QString& ANom)
{
    // The remembered size and closing text may describe the file being removed; resetting both
    // makes the next line look at the disk again.
    TCustomJournal::SupprimerFichier(ANom);
    FTailleCourante = -1;
    FFichierAvecPied.clear();
}

void TJournalHttpCommun::Ecrire(const QString& ALigne)
{
    try {
        // Comes first, because it brings FRang and FTailleCourante up to date for the test below.
        // Without a limit the size can still be -1, and the zero test then keeps it from being
        // compared.
        const QString nom = GetNomFichierCourant();
        const uint64_t tailleMax = TailleMaxFichierOctets();
        // The last rank of the period is full: the line is lost rather than the disk.
        if (tailleMax != 0 && FRang >= RangMaximal && uint64_t(FTailleCourante) >= tailleMax)
            return;
        const QString pied = GetPied();
        if (pied.isEmpty()) {
            IFormatter* formateur = GetFormateur();
            EcrireLigne(ALigne);
            FTailleCourante = formateur->GetFlux()->GetPosition();
            return;
        }
        // Positions in the file are bytes, so the closing text is measured in UTF-8, not in
        // characters.
        const QByteArray octetsPied = pied.toUtf8();
        if (FFichierAvecPied != nom) {
            // A file from an earlier run is continued in front of its closing text only when it
            // ends with ours; anything else is left as it is and the line goes after it.
            FFichierAvecPied.clear();
            // For "</J>" the last 6 bytes are compared: 4 of text and 2 of line end. Later lines
            // to the same file rely on FFichierAvecPied and skip this reading. The file is closed
            // at the end of this block, before the formatter is fetched.
            QFile fichier(nom);
            const qint64 fin = octetsPied.size() + 2;
            if (fichier.open(QIODevice::ReadOnly) && fichier.size() >= fin && fichier.seek(fichier.size() - fin) &&
                fichier.read(fin) == octetsPied + QByteArrayLiteral("\r\n"))
                FFichierAvecPied = nom;
        }
        IFormatter* formateur = GetFormateur();
        if (FFichierAvecPied == nom) {
            TStream* flux = formateur->GetFlux();
            // The guard keeps the seek from going before the start of the stream.
            if (flux->GetPosition() >= octetsPied.size())
                flux->Seek(-int64_t(octetsPied.size()), TSeekOrigin::soCurrent);
        }
        // Line and closing text go in one call, so the document is closed again after each line
        // that succeeds.
        EcrireLigne(ALigne + pied);
        FFichierAvecPied = nom;
        // Written at the end (the closing text only moved on): the position is the file's size.
        FTailleCourante = formateur->GetFlux()->GetPosition();
    } catch (...) {
        // A journal never stops the server: the line is lost, and what reached the file is
        // looked at again for the next one.
        FFichierAvecPied.clear();
        FTailleCourante = -1;
    }
}

// ANom becomes the root element, opened in FEntete and closed in FPied, and the name of the
// stylesheet file. It is inserted without escaping, so it must be a valid XML name.
TJournalHttp::TJournalHttp(const QString& ANom, const QString& ACheminFichier, bool AParJour, int32_t ATailleMaxMo,
                           bool AAdministrable, const QString& APrefixe)
    : TJournalHttpCommun(ANom, ACheminFichier, AParJour, ATailleMaxMo, AAdministrable, APrefixe),
      FEntete(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><?xml-stylesheet href=\"Journaux/") + ANom +
              QStringLiteral(".xsl\" type=\"text/xsl\"?><") + ANom + QLatin1Char('>')),
      FPied(QStringLiteral("</") + ANom + QLatin1Char('>'))
{}

bool TJournalHttpEvenements::EstConcernePar(const TEvenementHttp& AEvenement)
{
    // Accepting a kind does not promise a line: Enregistrer keeps only TEnvoiReponseHttp events
    // that have a connection.
    switch (AEvenement.GetGenre()) {
    case TypeGenreEvenementHttp::GEH_Activation:
    case TypeGenreEvenementHttp::GEH_ErreurActivation:
    case TypeGenreEvenementHttp::GEH_Desativation:
    case TypeGenreEvenementHttp::GEH_Reponse: return true;
    default: return false;
    }
}

void TJournalHttpEvenements::Enregistrer(const TEvenementHttp& AEvenement)
{
    const auto* evenement = dynamic_cast<const TEnvoiReponseHttp*>(&AEvenement);
    if (!evenement || !evenement->GetConnexion())
        return;
    IConnexionHttp& connexion = *evenement->GetConnexion();
    TSuiviConnexionHttp& suivi = connexion.GetSuivi();
    const QString remplacement = QStringLiteral("?");
    QString ligne = QStringLiteral("<E");
    // Every value is escaped for its attribute, the server's own texts too: a quote in a
    // message must not break the document nor open an element.
    const auto attribut = [&](const char* ANom, const QString& AValeur) {
        ligne += QLatin1Char(' ') + QLatin1String(ANom) + QStringLiteral("=\"") +
                 TFiltreFailleXSS::AttributXml(AValeur, remplacement) + QLatin1Char('"');
    };
    // The attribute names are shared with FeuilleStyle: one added here stays out of the displayed
    // table until it has a column there.
    attribut("H", HeureDuJour());
    attribut("IP", connexion.GetAdresseIPClient());
    attribut("M", TFiltreFailleXSS::AutoriserAlphabetique(connexion.GetNomVerbe(), remplacement));
    // A line carries either URI or A, depending on whether the call has a name.
    if (suivi.NomAppel.isEmpty())
        attribut("URI", TFiltreFailleXSS::FiltrerURIPourLog(connexion.GetCheminTraite(), remplacement));
    // Usual values are left out: no S means 200, no NS or NO means 0.
    if (connexion.GetStatut() != 200)
        attribut("S", QString::number(connexion.GetStatut()));
    if (const QString x = connexion.GetXForwardedFor(); !x.isEmpty())
        attribut("X", TFiltreFailleXSS::FiltrerXForwardedForPourLog(x, remplacement));
    if (suivi.NumeroSession != 0)
        attribut("NS", QString::number(suivi.NumeroSession));
    if (suivi.NumeroOrdre != 0)
        attribut("NO", QString::number(suivi.NumeroOrdre));
    if (!suivi.NomAppel.isEmpty())
        attribut("A", suivi.NomAppel);
    if (!suivi.Erreur.isEmpty())
        attribut("ERR", TFiltreFailleXSS::MasquerSecrets(suivi.Erreur));
    if (!suivi.MessageException.isEmpty())
        attribut("E", TFiltreFailleXSS::MasquerSecrets(suivi.MessageException));
    ligne += QStringLiteral(" />");
    Tracer(ligne);
    // Must follow the line, which reads the fields of suivi; the early return above leaves the
    // record untouched.
    suivi.Init();
}

QString TJournalHttpEvenements::FeuilleStyle()
{
    static constexpr const char* colonnes[][2] = {{"H", "Heure"},    {"IP", "Adresse"}, {"M", "Méthode"},
                                                  {"URI", "URI"},    {"S", "Statut"},   {"X", "Relayé pour"},
                                                  {"NS", "Session"}, {"NO", "Ordre"},   {"A", "Appel"},
                                                  {"ERR", "Erreur"}, {"E", "Exception"}};
    QString entetes;
    QString cellules;
    for (const auto& [attribut, titre] : colonnes) {
        entetes += QStringLiteral("<th>") + QString::fromUtf8(titre) + QStringLiteral("</th>");
        cellules +=
            QStringLiteral("<td><xsl:value-of select=\"@") + QLatin1String(attribut) + QStringLiteral("\"/></td>");
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                          "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                          "<xsl:output method=\"html\" encoding=\"UTF-8\"/>"
                          "<xsl:template match=\"/\"><html><head><meta charset=\"utf-8\"/>"
                          "<title><xsl:value-of select=\"name(*)\"/></title></head><body>"
                          "<h1><xsl:value-of select=\"name(*)\"/></h1><table border=\"1\"><tr>") +
           entetes + QStringLiteral("</tr><xsl:for-each select=\"*/E\"><tr>") + cellules +
           QStringLiteral("</tr></xsl:for-each></table></body></html></xsl:template></xsl:stylesheet>\r\n");
}

bool TTraceHttpCommun::EstConcernePar(const TEvenementHttp& AEvenement)
{
    const auto genre = AEvenement.GetGenre();
    return genre == TypeGenreEvenementHttp::GEH_EnteteRequete || genre == TypeGenreEvenementHttp::GEH_DonneesRequete ||
           genre == TypeGenreEvenementHttp::GEH_Reponse;
}

void TTraceHttpCommun::Enregistrer(const TEvenementHttp& AEvenement)
{
    const auto* evenement = dynamic_cast<const TEvenementConnexion*>(&AEvenement);
    if (!evenement || !evenement->GetConnexion())
        return;
    IConnexionHttp& connexion = *evenement->GetConnexion();
    // Neither the request nor the answer of such an exchange is traced.
    if (connexion.GetCheminTraite().compare(QLatin1String("Trace"), Qt::CaseInsensitive) == 0)
        return;
    const QString remplacement = QStringLiteral("?");
    switch (AEvenement.GetGenre()) {
    case TypeGenreEvenementHttp::GEH_EnteteRequete:
        Tracer(MarqueTraceHttp(HeureDuJour(), connexion.GetNumero(), u'<'));
        Tracer(TFiltreFailleXSS::AutoriserAlphabetique(connexion.GetNomVerbe(), remplacement) + QLatin1Char(' ') +
               TFiltreFailleXSS::MasquerSecrets(TFiltreFailleXSS::FiltrerURL(
                   connexion.GetCheminTraite() + connexion.GetParametresUrl(), remplacement)) +
               QLatin1Char(' ') + connexion.GetVersionHttp());
        Tracer(TFiltreFailleXSS::MasquerSecrets(OctetsPourTraceHttp(connexion.GetEntetesBruts().toUtf8())));
        break;
    case TypeGenreEvenementHttp::GEH_DonneesRequete:
        if (const auto* donnees = dynamic_cast<const TReceptionDonneesRequeteHttp*>(&AEvenement)) {
            if (const auto& corps = connexion.GetSuivi().CorpsPourTrace)
                Tracer(TextePourTraceHttp(corps()));
            else
                Tracer(TFiltreFailleXSS::MasquerSecrets(OctetsPourTraceHttp(donnees->GetPostedDataBuffer())));
        }
        break;
    case TypeGenreEvenementHttp::GEH_Reponse: {
        Tracer(MarqueTraceHttp(HeureDuJour(), connexion.GetNumero(), u'>'));
        const auto* reponse = dynamic_cast<const TEnvoiReponseHttp*>(&AEvenement);
        Tracer(reponse ? reponse->GetEntete() : QString());
        // The trace is written on the loop that serves every request: a large answer (the WSDL
        // of each call) is known by its head and its size rather than copied whole each time.
        QByteArray octets;
        int64_t taille = 0;
        if (TStream* flux = connexion.GetFluxReponse()) {
            // The position is saved here and put back after the read, so the trace does not
            // disturb whoever reads the stream next.
            const int64_t position = flux->GetPosition();
            taille = flux->GetSize();
            octets.resize(qsizetype(std::min(taille, TeteReponseTracee)));
            flux->SetPosition(0);
            // A short read shrinks the buffer to the bytes really obtained, and a negative result
            // empties it.
            octets.resize(qsizetype(std::max<int32_t>(0, flux->Read(octets.data(), int32_t(octets.size())))));
            flux->SetPosition(position);
        } else {
            octets = connexion.GetTexteReponse().toUtf8();
            // Taken before the cut, since the full size decides below whether the answer was
            // shortened and is printed in the closing message.
            taille = octets.size();
            octets.truncate(qsizetype(std::min(taille, TeteReponseTracee)));
        }
        QString corps = OctetsPourTraceHttp(octets);
        if (taille <= TeteReponseTracee) {
            Tracer(TFiltreFailleXSS::MasquerSecrets(corps));
            break;
        }
        // A secret element the cut leaves open is closed for the mask, which needs its end.
        corps = TFiltreFailleXSS::MasquerSecrets(corps + QStringLiteral("</"));
        // The added "</" is removed only if it is still there, since masking may have changed the
        // end of the text.
        if (corps.endsWith(QStringLiteral("</")))
            corps.chop(2);
        Tracer(corps);
        Tracer(Format(JournalHttp_RS_ReponseTronquee_D(), {taille}));
        break;
    }
    default: break;
    }
}

void TTraceHttpICS::Enregistrer(const TEvenementHttp& AEvenement)
{
    // The cast does the selection: an event of another type writes nothing.
    if (const auto* evenement = dynamic_cast<const TEvenementICS*>(&AEvenement))
        Tracer(HeureDuJour() + QStringLiteral(" : ") + TFiltreFailleXSS::MasquerSecrets(evenement->GetMessage()));
}

} // namespace orv
