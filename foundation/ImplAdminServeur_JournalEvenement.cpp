/*
 * Keeps an XML journal of events in one file, moves its oldest events to numbered archive files
 * beside it, and hands back either kind filtered by category. Ouvrir loads or creates the document
 * and holds it with its events node and counter node; EcrireEvenement adds to that copy and saves
 * it whole, going through Archiver when the counter reaches its threshold. LireJournal finds the
 * archives through the list of names stored in the journal. Writing and reading trace a standard
 * exception instead of passing it on, and a failed write drops the copy in memory.
 */
#include "foundation/ImplAdminServeur_JournalEvenement.h"

#include "foundation/TraceSimple.h"
#include "platform/stream/FileStream.h"
#include "platform/text/Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

const QString NomTrace = QStringLiteral("JournalAdmin");
const QString SousRepertoire = QStringLiteral("JournauxAdmin");
const QString NomJournal = QStringLiteral("JournalAdmin.xml");

// ROOT, EVENTS and NBEVENTS are what Ouvrir looks for: renaming one makes it put existing journals
// aside and start an empty one.
const QString ROOT = QStringLiteral("ROOT");
const QString NBEVENTS = QStringLiteral("NBEVENTS");
const QString JOURNAUXPRECEDENTS = QStringLiteral("JOURNAUXPRECEDENTS");
const QString JOURNAL = QStringLiteral("JOURNAL");
const QString EVENTS = QStringLiteral("EVENTS");
const QString EVENT = QStringLiteral("EVENT");
const QString CATEGORIE = QStringLiteral("CATEGORIE");
const QString STATUT = QStringLiteral("STATUT");
const QString MESSAGE = QStringLiteral("MESSAGE");
const QString DATE = QStringLiteral("DATE");
const QString JOURNALPRECEDENT = QStringLiteral("JOURNALPRECEDENT");
const QString JOURNALSUIVANT = QStringLiteral("JOURNALSUIVANT");

// Only names of this form are archives: a name read back from the journal never leads out of
// its folder.
const QRegularExpression& FormeArchive()
{
    // Numbers run from 1 to 99999 without leading zeros: JournalAdmin_7.xml matches, while
    // JournalAdmin_07.xml and the files named by MettreDeCote do not.
    static const QRegularExpression forme(QStringLiteral("^JournalAdmin_([1-9][0-9]{0,4})\\.xml$"));
    return forme;
}

// A character XML cannot carry would make the whole event unwritable: it becomes U+FFFD and
// the rest of the message is kept.
QString TexteXml(const QString& ATexte)
{
    QString texte = ATexte;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const char16_t c = texte[i].unicode();
        // A complete surrogate pair is one valid character and is skipped whole; a lone half falls
        // through to the test below and is replaced.
        if (QChar::isHighSurrogate(c) && i + 1 < texte.size() && texte[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != 9 && c != 10 && c != 13) || c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c))
            texte[i] = QChar(QChar::ReplacementCharacter);
    }
    return texte;
}

TNoeudXml AjouterElement(TDocumentXml& ADocument, TNoeudXml AParent, const QString& ANom,
                         const QString& ATexte = QString(), bool AAvecTexte = false)
{
    TNoeudXml element = AParent.AjouterEnfant(ADocument.CreerElement(ANom));
    if (AAvecTexte)
        element.AjouterEnfant(ADocument.CreerTexte(TexteXml(ATexte)));
    return element;
}

// Collects the matching direct children first, so a caller can destroy them while walking the
// vector without losing the chain of siblings.
std::vector<TNoeudXml> ElementsEnfants(TNoeudXml AParent, const QString& ANom)
{
    std::vector<TNoeudXml> elements;
    for (TNoeudXml n = AParent.PremierEnfant(); n; n = n.Suivant())
        if (n.Type() == TypeNoeudXml::Element && n.Nom() == ANom)
            elements.push_back(n);
    return elements;
}

TNoeudXml Premier(const std::vector<TNoeudXml>& ANoeuds)
{
    return ANoeuds.empty() ? TNoeudXml() : ANoeuds.front();
}

// Frees a node made for one answer only, which its document would otherwise keep until it goes.
struct TNoeudTemporaire
{
    TNoeudXml Noeud;
    ~TNoeudTemporaire() { Noeud.Detruire(); }
};

} // namespace

// Members are initialised in declaration order, so FRepertoire must stay declared before
// FNomFichier, which is built from it. A data folder D gives D/JournauxAdmin/JournalAdmin.xml. The
// restart event written here also opens or creates the journal.
TAdminServeurJournalEvenement::TAdminServeurJournalEvenement(const QString& ARepertoire)
    : TObjetInterfacable(true), FRepertoire(QDir(ARepertoire).filePath(SousRepertoire)),
      FNomFichier(QDir(FRepertoire).filePath(NomJournal))
{
    EcrireEvenement(QStringLiteral("HIST"), 0, ImplAdminServeur_JournalEvenement_RS_Redemarrage());
}

TAdminServeurJournalEvenement::TAdminServeurJournalEvenement(IInformationApplication& AInformationApplication)
    : TAdminServeurJournalEvenement(AInformationApplication.GetRepertoireDonnees())
{}

TAdminServeurJournalEvenement::~TAdminServeurJournalEvenement() = default;

// The result has to match FormeArchive, or LireJournal would refuse the archive and
// NumeroArchiveLibre would not see its number as taken. 3 gives JournalAdmin_3.xml.
QString TAdminServeurJournalEvenement::NomArchive(int32_t ANumero)
{
    return Format(u"JournalAdmin_%d.xml"_s, {ANumero});
}

QString TAdminServeurJournalEvenement::Marquer(const QString& ATexte)
{
    return QStringLiteral("<*") + ATexte + QStringLiteral("*>");
}

void TAdminServeurJournalEvenement::Sauver(const TDocumentXml& ADocument) const
{
    if (!QDir().mkpath(FRepertoire))
        throw EFCreateError(FRepertoire);
    ADocument.Enregistrer(FNomFichier);
}

// A journal that cannot be read is kept under another name before a new one takes its place:
// whatever it still holds stays on the disk.
void TAdminServeurJournalEvenement::MettreDeCote() const
{
    const QString base =
        QStringLiteral("JournalAdmin_endommage_") + Horloge().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString nom = QDir(FRepertoire).filePath(base + QStringLiteral(".xml"));
    // The time in the name stops at the second, so another file within the same second gets _2,
    // then _3. A link counts as taken even when its target is gone, which exists alone would miss.
    for (int k = 2; QFileInfo::exists(nom) || QFileInfo(nom).isSymLink(); ++k)
        nom = QDir(FRepertoire).filePath(base + u'_' + QString::number(k) + QStringLiteral(".xml"));
    // Throwing here makes Ouvrir leave before it saves a new journal over the file that could not
    // be moved.
    if (std::rename(QFile::encodeName(FNomFichier).constData(), QFile::encodeName(nom).constData()) != 0)
        throw EFCreateError(nom);
}

// FDocument is set only at the end, so a failure on the way leaves the journal closed and the next
// call starts over.
void TAdminServeurJournalEvenement::Ouvrir()
{
    if (FDocument)
        return;
    auto document = std::make_unique<TDocumentXml>();
    TNoeudXml evenements;
    TNoeudXml compteur;
    if (QFileInfo::exists(FNomFichier) || QFileInfo(FNomFichier).isSymLink()) {
        try {
            document->ChargerFichier(FNomFichier);
            if (document->Racine() && document->Racine().Nom() == ROOT) {
                evenements = Premier(document->Selectionner(TNoeudXml(), Format(u"/%s/%s"_s, {ROOT, EVENTS})));
                // The counter is the text node inside NBEVENTS, not the element, so an NBEVENTS
                // without text makes the journal count as unreadable.
                compteur = Premier(document->Selectionner(TNoeudXml(), Format(u"/%s/%s/text ()"_s, {ROOT, NBEVENTS})));
            }
        } catch (const EXmlError&) {
            TTraceSimple::TracerExceptionIgnoree(NomTrace, QStringLiteral("TAdminServeurJournalEvenement.Ouvrir"));
        }
        // Reached after an XML error, a foreign root or a missing node. An exception of another
        // kind during loading leaves Ouvrir directly, with the file still in place.
        if (!evenements || !compteur)
            MettreDeCote();
    }
    if (!evenements || !compteur) {
        document->Vider();
        document->DefinirEncodage(QStringLiteral("UTF-8"));
        TNoeudXml racine = document->CreerElement(ROOT);
        document->DefinirRacine(racine);
        compteur = AjouterElement(*document, racine, NBEVENTS, QStringLiteral("0"), true).PremierEnfant();
        AjouterElement(*document, racine, JOURNAUXPRECEDENTS);
        evenements = AjouterElement(*document, racine, EVENTS);
        Sauver(*document);
    }
    FDocument = std::move(document);
    FEvenements = evenements;
    FCompteur = compteur;
}

// The next call opens the journal again from its file, which holds the last state saved.
void TAdminServeurJournalEvenement::Fermer()
{
    FEvenements = TNoeudXml();
    FCompteur = TNoeudXml();
    FDocument.reset();
}

int32_t TAdminServeurJournalEvenement::NombreEvenements() const
{
    return int32_t(ElementsEnfants(FEvenements, EVENT).size());
}

// A counter that is not a number would stop every later event: the events are counted instead.
int32_t TAdminServeurJournalEvenement::Compteur() const
{
    bool ok = false;
    const int32_t valeur = FCompteur.Valeur().trimmed().toInt(&ok);
    return ok ? valeur : NombreEvenements();
}

void TAdminServeurJournalEvenement::EcrireEvenement(const QString& ACategorie, int32_t AStatut, const QString& AMessage)
{
    try {
        Ouvrir();
        TNoeudXml evenement = FDocument->CreerElement(EVENT);
        AjouterElement(*FDocument, evenement, CATEGORIE, ACategorie, true);
        AjouterElement(*FDocument, evenement, STATUT, QString::number(AStatut), true);
        AjouterElement(*FDocument, evenement, MESSAGE, AMessage, true);
        AjouterElement(*FDocument, evenement, DATE, Horloge().toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss")), true);
        // Read before the event joins the tree: should Compteur fall back to counting, the new
        // event would otherwise be counted twice. The sum is made in 64 bits so that the largest
        // int32_t does not overflow.
        const int64_t n = int64_t(Compteur()) + 1;
        FEvenements.AjouterEnfant(evenement);
        if (n < NbEvenementsArchivage)
            FCompteur.DefinirValeur(QString::number(n));
        else
            Archiver();
        Sauver(*FDocument);
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(NomTrace, QStringLiteral("TAdminServeurJournalEvenement.EcrireEvenement"));
        // Memory may now hold an added event, or a removal, that never reached the disk, so it is
        // dropped.
        Fermer();
    }
}

// The smallest free number; when every number is taken, the oldest archive is written over
// rather than the journal growing without end.
int32_t TAdminServeurJournalEvenement::NumeroArchiveLibre() const
{
    std::vector<bool> pris(size_t(NumeroArchiveMax) + 1, false);
    int32_t plusAncien = 0;
    QDateTime datePlusAncien;
    const QFileInfoList entrees =
        QDir(FRepertoire)
            .entryInfoList({QStringLiteral("JournalAdmin_*.xml")},
                           QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entree : entrees) {
        const QRegularExpressionMatch m = FormeArchive().match(entree.fileName());
        if (!m.hasMatch())
            continue;
        const int32_t numero = m.captured(1).toInt();
        // The pattern lets through numbers up to 99999, so one above the maximum must be dropped
        // before it indexes pris.
        if (numero > NumeroArchiveMax)
            continue;
        pris[size_t(numero)] = true;
        // A folder or a link holds its number but is never chosen to be written over.
        if (!entree.isFile() || entree.isSymLink())
            continue;
        const QDateTime date = entree.lastModified();
        if (plusAncien == 0 || date < datePlusAncien || (date == datePlusAncien && numero < plusAncien)) {
            plusAncien = numero;
            datePlusAncien = date;
        }
    }
    for (int32_t numero = 1; numero <= NumeroArchiveMax; ++numero)
        if (!pris[size_t(numero)])
            return numero;
    if (plusAncien == 0)
        throw EFCreateError(QDir(FRepertoire).filePath(NomArchive(1)));
    return plusAncien;
}

// The archive is saved before the journal lets its events go: a failure between the two leaves
// them in both files, never in neither.
void TAdminServeurJournalEvenement::Archiver()
{
    const QString nomArchive = NomArchive(NumeroArchiveLibre());
    const std::vector<TNoeudXml> evenements = ElementsEnfants(FEvenements, EVENT);
    // New events are added after the others, so the first nbArchives are the oldest; the minimum
    // covers a journal holding fewer events than that.
    const size_t nbArchives = std::min(evenements.size(), size_t(NbEvenementsArchives));

    TDocumentXml archive;
    archive.DefinirEncodage(QStringLiteral("UTF-8"));
    TNoeudXml racine = archive.CreerElement(ROOT);
    archive.DefinirRacine(racine);
    TNoeudXml evenementsArchive = AjouterElement(archive, racine, EVENTS);
    for (size_t i = 0; i < nbArchives; ++i)
        evenementsArchive.AjouterEnfant(evenements[i].Copier(&archive));
    if (!QDir().mkpath(FRepertoire))
        throw EFCreateError(FRepertoire);
    archive.Enregistrer(QDir(FRepertoire).filePath(nomArchive));

    for (size_t i = 0; i < nbArchives; ++i) {
        TNoeudXml e = evenements[i];
        e.Detruire();
    }
    // Counted afresh from what remains, which also corrects a counter that had drifted: 10 events
    // less 6 archived gives 4.
    FCompteur.DefinirValeur(QString::number(NombreEvenements()));

    TNoeudXml racineJournal = FDocument->Racine();
    TNoeudXml precedents = Premier(ElementsEnfants(racineJournal, JOURNAUXPRECEDENTS));
    if (!precedents)
        precedents = racineJournal.InsererAvant(FDocument->CreerElement(JOURNAUXPRECEDENTS), FEvenements);
    // A number written over names the newest archive now, no longer an old one.
    for (TNoeudXml ancien : ElementsEnfants(precedents, JOURNAL))
        if (ancien.Contenu() == nomArchive)
            ancien.Detruire();
    TNoeudXml entree = FDocument->CreerElement(JOURNAL);
    entree.AjouterEnfant(FDocument->CreerTexte(nomArchive));
    // LireJournal relies on the newest name coming first: with JournalAdmin_3.xml ahead of
    // JournalAdmin_2.xml, number 1 is JournalAdmin_3.xml and number 2 is JournalAdmin_2.xml.
    precedents.InsererAvant(entree, precedents.PremierEnfant());
}

QString TAdminServeurJournalEvenement::LireJournal(const QStringList& ACategories, int32_t ANumero)
{
    // With no category the filter would hold an empty pair of brackets, which is not valid XPath.
    if (ACategories.isEmpty())
        return QString();
    try {
        Ouvrir();
        TNoeudXml precedents = Premier(ElementsEnfants(FDocument->Racine(), JOURNAUXPRECEDENTS));
        if (!precedents)
            return QString();
        QStringList archives;
        for (TNoeudXml entree : ElementsEnfants(precedents, JOURNAL))
            archives << entree.Contenu();
        const auto chemin = [&](int32_t k) { return QDir(FRepertoire).filePath(archives[k - 1]); };
        const auto existe = [&](int32_t k) {
            if (k == 0)
                return true;
            // The bounds are tested first because archives[k - 1] is read right after, and the
            // name is matched before chemin joins it to the folder.
            if (k < 0 || k > archives.size() || !FormeArchive().match(archives[k - 1]).hasMatch())
                return false;
            return QFileInfo(chemin(k)).isFile();
        };
        if (!existe(ANumero))
            return QString();

        std::unique_ptr<TDocumentXml> archive;
        TDocumentXml* document = FDocument.get();
        if (ANumero > 0) {
            archive = std::make_unique<TDocumentXml>();
            archive->ChargerFichier(chemin(ANumero));
            document = archive.get();
        }

        // Declared after archive so that it is destroyed first, while its document still exists.
        // The node is never joined to the document's tree, so a later save of the journal does not
        // carry it.
        TNoeudTemporaire resultat{document->CreerElement(ROOT)};
        // Previous means newer here and next means older: with two archives on disk, number 1
        // answers true to both, and number 2 only to the previous one.
        AjouterElement(*document, resultat.Noeud, JOURNALPRECEDENT,
                       ANumero > 0 && existe(ANumero - 1) ? QStringLiteral("true") : QStringLiteral("false"), true);
        AjouterElement(*document, resultat.Noeud, JOURNALSUIVANT,
                       existe(ANumero + 1) ? QStringLiteral("true") : QStringLiteral("false"), true);
        TNoeudXml evenements = AjouterElement(*document, resultat.Noeud, EVENTS);

        // Without its double quotes a category cannot leave the XPath literal it is put in.
        QStringList termes;
        for (QString categorie : ACategories) {
            categorie.remove(u'/').remove(u'.').remove(u'"');
            termes << QStringLiteral(".=\"") + categorie + u'"';
        }
        // For HIST and CONF this gives /ROOT/EVENTS/EVENT/CATEGORIE[.="HIST" or .="CONF"]/.. where
        // the last step climbs from the category back to its event.
        const QString filtre =
            Format(u"/%s/%s/%s/%s[%s]/.."_s, {ROOT, EVENTS, EVENT, CATEGORIE, termes.join(QStringLiteral(" or "))});
        for (TNoeudXml evenement : document->Selectionner(TNoeudXml(), filtre))
            evenements.AjouterEnfant(evenement.Copier(document));
        return TDocumentXml::NoeudVersTexte(resultat.Noeud);
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(NomTrace, QStringLiteral("TAdminServeurJournalEvenement.LireJournal"));
        return QString();
    }
}

} // namespace orv
