/*
 * Keeps an application event journal as an HTML page that grows by appending, sends events to the
 * system journal as well, and fans calls out to a set of journals held in numbered slots. An event
 * goes from TJournaux to the active slots; each journal here first checks it against its own
 * categories and levels, then formats and writes it. The HTML journal reopens or recreates its
 * file before a write, and past a size limit it renames the file to a backup and starts a new one.
 * To show it, the file is copied under an .html name and handed to a replaceable opener. Failures
 * while writing or showing are traced rather than passed to the caller.
 */
#include "foundation/JournalEvenements.h"

#include "foundation/DictionnaireExtensions.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/TraceSimple.h"
#include "platform/app/HooksGraphiques.h"
#include "platform/rtl/Debogueur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace orv {

namespace {

// The trace name under which the exceptions swallowed by the journals are recorded.
const QString NomTraceJournaux = QStringLiteral("JournalEvenements");
// Used both to name a backup and to recognise one: a file in the journal's folder whose name
// starts with this counts towards the limit and can be deleted by
// SupprimerSauvegardeLaPlusAncienne.
const QString PrefixeSauvegarde = QStringLiteral("Backup");
const QString ExtensionJournal = QStringLiteral(".log");

// The page: a head that collects the events the lines below it add, and shows them once the
// whole file is read. Every value reaches the page as text (createTextNode), never as markup.
const char EntetePage[] =
    R"PAGE(<HTML><HEAD><META http-equiv="Content-Type" content="text/html; charset=utf-8"><TITLE>Journal</TITLE>
<STYLE>
body { font-family: Verdana, Arial, sans-serif; font-size: 11px; }
table { border-collapse: collapse; } th { background: #D0D8E8; text-align: left; }
td, th { border: 1px solid #C0C0C0; padding: 2px 6px; white-space: pre-wrap; vertical-align: top; }
input.Champ { width: 2em; }
</STYLE>
<SCRIPT>
var Evenements = [];
function AjouterEvenement(AProcessID, ACategorie, APriorite, AInfos, ADetail, AStringDate, AStringTime) {
  var d = String(AStringDate).split("/"), t = String(AStringTime).split(":");
  var instant = new Date(Number(d[2]), Number(d[1]) - 1, Number(d[0]), Number(t[0] || 0), Number(t[1] || 0),
                         Number(t[2] || 0), Number(t[3] || 0)).getTime();
  Evenements.push({ ProcessID: AProcessID, Categorie: ACategorie, Priorite: APriorite, Infos: AInfos,
                    Detail: ADetail, Date: AStringDate, Heure: AStringTime, Instant: instant, Ordre: Evenements.length });
}
function Element(AParent, ABalise, ATexte) {
  var e = document.createElement(ABalise);
  if (ATexte !== undefined) e.appendChild(document.createTextNode(ATexte));
  AParent.appendChild(e);
  return e;
}
function Liste(AParent, AId, AChamp) {
  var s = Element(AParent, "select"), vus = {};
  s.id = AId;
  Element(s, "option", "").value = "";
  for (var i = 0; i < Evenements.length; i++) {
    var v = String(Evenements[i][AChamp]);
    if (!Object.prototype.hasOwnProperty.call(vus, v)) { vus[v] = true; Element(s, "option", v).value = v; }
  }
  return s;
}
var ChampsDate = [];
function ChampsInstant(AParent, APrefixe) {
  var noms = ["j", "m", "a", "h", "n"], seps = ["/", "/", " ", ":", ""];
  for (var i = 0; i < noms.length; i++) {
    var c = Element(AParent, "input");
    c.id = APrefixe + noms[i]; c.className = "Champ"; c.maxLength = 2;
    ChampsDate.push(c);
    c.oninput = function () {
      if (this.value.length >= 2) { var k = ChampsDate.indexOf(this); if (k + 1 < ChampsDate.length) ChampsDate[k + 1].focus(); }
    };
    if (seps[i]) AParent.appendChild(document.createTextNode(seps[i]));
  }
}
function LireInstant(APrefixe, AHeure, AMinute) {
  var v = function (n) { return document.getElementById(APrefixe + n).value; };
  var j = v("j"), m = v("m"), a = v("a"), h = v("h"), n = v("n");
  if (j.length == 0 || m.length == 0 || a.length == 0 || isNaN(j) || isNaN(m) || isNaN(a)) return null;
  if (h.length == 0 && n.length == 0) { h = AHeure; n = AMinute; }
  var fin = APrefixe == "Fin";
  return new Date(2000 + Number(a), Number(m) - 1, Number(j), Number(h || 0), Number(n || 0), fin ? 59 : 0, fin ? 999 : 0).getTime();
}
function Afficher(AListe) {
  var corps = document.getElementById("Evenements");
  while (corps.firstChild) corps.removeChild(corps.firstChild);
  var couleur = "#F3F3F3", precedent = null;
  for (var i = 0; i < AListe.length; i++) {
    var e = AListe[i];
    if (precedent === null || e.Instant != precedent) couleur = couleur == "#FFFFFF" ? "#F3F3F3" : "#FFFFFF";
    precedent = e.Instant;
    var r = Element(corps, "tr");
    r.className = "Evenement"; r.style.backgroundColor = couleur;
    var valeurs = [e.ProcessID, e.Categorie, e.Priorite, e.Infos, e.Detail, e.Date, e.Heure];
    for (var k = 0; k < valeurs.length; k++) Element(r, "td", String(valeurs[k]));
  }
}
function Valider() {
  var p = document.getElementById("FiltreProcessID").value, c = document.getElementById("FiltreCategorie").value,
      r = document.getElementById("FiltrePriorite").value;
  var debut = LireInstant("Debut", "00", "00"), fin = LireInstant("Fin", "23", "59");
  var retenus = [];
  for (var i = 0; i < Evenements.length; i++) {
    var e = Evenements[i];
    if ((p == "" || String(e.ProcessID) == p) && (c == "" || String(e.Categorie) == c) && (r == "" || String(e.Priorite) == r) &&
        (debut === null || e.Instant >= debut) && (fin === null || e.Instant <= fin)) retenus.push(e);
  }
  Afficher(retenus);
}
function Initialisation() {
  Evenements.sort(function (a, b) { return (b.Instant - a.Instant) || (a.Ordre - b.Ordre); });
  var page = document.getElementById("Page");
  Element(page, "p", "Choisissez les filtres \u00e0 appliquer sur les \u00e9v\u00e8nements du journal :");
  var filtres = Element(page, "table"), tete = Element(filtres, "tr"), ligne = Element(filtres, "tr");
  var titres = ["ProcessID", "Cat\u00e9gorie", "Priorit\u00e9", "Date de d\u00e9but", "Date de  fin", ""];
  for (var i = 0; i < titres.length; i++) Element(tete, "th", titres[i]);
  Liste(Element(ligne, "td"), "FiltreProcessID", "ProcessID");
  Liste(Element(ligne, "td"), "FiltreCategorie", "Categorie");
  Liste(Element(ligne, "td"), "FiltrePriorite", "Priorite");
  ChampsInstant(Element(ligne, "td"), "Debut");
  ChampsInstant(Element(ligne, "td"), "Fin");
  var bouton = Element(Element(ligne, "td"), "button", "Valider");
  bouton.onclick = Valider;
  Element(page, "p", "Liste des \u00e9v\u00e8nements correspondants aux filtres appliqu\u00e9s :");
  var table = Element(page, "table"), entete = Element(table, "tr");
  var colonnes = ["ProcessID", "Cat\u00e9gorie", "Priorit\u00e9", "Description", "Detail", "Date", "Heure"];
  for (var k = 0; k < colonnes.length; k++) Element(entete, "th", colonnes[k]);
  Element(table, "tbody").id = "Evenements";
  Afficher(Evenements);
}
</SCRIPT></HEAD>
<BODY onload="Initialisation ()"><NOSCRIPT>Pour afficher le journal d'&eacute;v&egrave;nements vous devez activer le Javascript.</NOSCRIPT><DIV id="Page"></DIV>)PAGE";

// The byte order mark marks the file as UTF-8, as its META line does. BODY is deliberately left
// open at the end: each event is then appended as one more SCRIPT element, with nothing to rewrite
// behind it. The browser runs those as it reads them, filling Evenements, and onload then calls
// Initialisation, which sorts newest first and builds the table.
QByteArray Entete()
{
    return QByteArray("\xEF\xBB\xBF") + QByteArray(EntetePage) + "\r\n";
}

// Falls back to the system's temporary folder both when no application information is registered
// and when it answers that it has no such folder, so the result can be used as a base path in
// either case.
QString RepertoireParDefaut()
{
    QString repertoire;
    if (Ref<IInformationApplication> info = GetInformationApplication())
        if (info->GetRepertoire(0, 3, repertoire, QString(), 3))
            return repertoire;
    return QDir::tempPath();
}

} // namespace

// ---- TCategorie

TCategorie::TCategorie(const QString& AIdent, const QString& ANom, const QString& ADescription, int32_t AIDMessages,
                       bool AObligatoire, int32_t ANiveauActivationMax, int32_t ANiveauActivation)
    : Ident(AIdent), Nom(ANom), Description(ADescription), Obligatoire(AObligatoire), IDMessages(AIDMessages),
      NiveauActivation(ANiveauActivation), NiveauActivationMax(ANiveauActivationMax)
{}

// ---- TCustomJournalEvenements

TCustomJournalEvenements::TCustomJournalEvenements() : TObjetInterfacable(true)
{
    // The category of the journals' own entries, such as the one Rotation writes. It exists at
    // level 1 from the start, before a caller adds others. The qualified call names the version
    // run here, since a derived class's override is not reachable during this constructor.
    const QString interne = QStringLiteral("Interne");
    TCustomJournalEvenements::AjouterCategorie(interne, interne, interne, 1, true, 1, 1);
}

TCustomJournalEvenements::~TCustomJournalEvenements() = default;

// Adding a key that already exists replaces its category and destroys the old object, so a
// TCategorie pointer obtained earlier for that key must not be used afterwards. The level in force
// also becomes ANiveauActivation again.
void TCustomJournalEvenements::AjouterCategorie(const QString& ACle, const QString& ANom, const QString& ADescription,
                                                int32_t AIDMessages, bool AObligatoire, int32_t ANiveauActivationMax,
                                                int32_t ANiveauActivation)
{
    FCategories[ACle] = std::make_unique<TCategorie>(ACle, ANom, ADescription, AIDMessages, AObligatoire,
                                                     ANiveauActivationMax, ANiveauActivation);
}

// The map keeps ownership of the result; null means that the key is unknown.
TCategorie* TCustomJournalEvenements::GetCategorie(const QString& ACle) const
{
    auto it = FCategories.find(ACle);
    return it == FCategories.end() ? nullptr : it->second.get();
}

// Changes an existing category only: an unknown key adds nothing and answers null.
TCategorie* TCustomJournalEvenements::SetNiveauActivation(const QString& ACle, int32_t ANiveau)
{
    TCategorie* categorie = GetCategorie(ACle);
    if (categorie)
        categorie->NiveauActivation = ANiveau;
    return categorie;
}

// An event passes when its level does not exceed the category's. With NiveauActivation at 1,
// levels 0 and 1 pass and 2 is refused. An unknown category refuses every level, so categories
// must be added before events are written to them.
bool TCustomJournalEvenements::EstActive(const QString& ACle, int32_t ANiveau) const
{
    const TCategorie* categorie = GetCategorie(ACle);
    return categorie && categorie->NiveauActivation >= ANiveau;
}

// ---- TJournalEvenementsHTML

TJournalEvenementsHTML::TJournalEvenementsHTML(const QString& ARepertoire, const QString& ASousRepertoire,
                                               const QString& ANomFichier)
{
    // Only the folder is made here; the file itself waits for the first Ouvrir.
    const QString base = ARepertoire.isEmpty() ? RepertoireParDefaut() : ARepertoire;
    FRepertoire = QDir(base).filePath(ASousRepertoire);
    QDir().mkpath(FRepertoire);
    FNomFichier = QDir(FRepertoire).filePath(ANomFichier + ExtensionJournal);
    RepertoireTemporaire = QDir::tempPath();
    // The hook is looked up when a page is shown, not now, so one installed after the journal was
    // built still takes effect. Without a hook, nothing is opened.
    OuvrirPage = [](const QString& APage) {
        if (HooksGraphiques().OuvrirFichierLocal)
            HooksGraphiques().OuvrirFichierLocal(APage);
    };
}

TJournalEvenementsHTML::~TJournalEvenementsHTML() = default;

// Turns a value into the inside of a quoted JavaScript string that stays on one line. For example
// a"b followed by CR LF and c becomes a\"b\nc. The caller adds the surrounding quotes.
QString TJournalEvenementsHTML::EchapperValeur(const QString& AValeur)
{
    QString resultat;
    // Leaves room for a few escapes, each of which is longer than the character it replaces.
    resultat.reserve(AValeur.size() + 8);
    for (qsizetype i = 0; i < AValeur.size(); ++i) {
        const QChar c = AValeur[i];
        switch (c.unicode()) {
        case u'\\': resultat += u"\\\\"; break;
        // A CR LF pair counts as one line break and gives a single \n; the extra ++i skips its LF,
        // which would otherwise be written a second time. A CR alone stays a CR.
        case u'\r':
            if (i + 1 < AValeur.size() && AValeur[i + 1] == u'\n') {
                resultat += u"\\n";
                ++i;
            } else {
                resultat += u"\\r";
            }
            break;
        case u'\n': resultat += u"\\n"; break;
        case u'"': resultat += u"\\\""; break;
        case u'\'': resultat += u"\\'"; break;
        // A "<" could close the script ("</script>") and the others start markup or an entity:
        // written as escapes, they reach the page as the characters themselves.
        case u'<': resultat += u"\\x3C"; break;
        case u'>': resultat += u"\\x3E"; break;
        case u'&': resultat += u"\\x26"; break;
        // These two Unicode separators end a line in older JavaScript, where a raw one inside a
        // string literal is a syntax error and the event would not be added.
        case 0x2028: resultat += u"\\u2028"; break;
        case 0x2029: resultat += u"\\u2029"; break;
        default: resultat += c;
        }
    }
    return resultat;
}

// Builds the complete text of one event without writing it, so that EcrireEvenement can append it
// and Rotation can place it straight after a new head.
QByteArray TJournalEvenementsHTML::LigneEvenement(const QString& ACategorie, const QString& APriorite,
                                                  const QString& AInfos, const QString& ADetail,
                                                  const QDateTime& AInstant) const
{
    const TCategorie* categorie = GetCategorie(ACategorie);
    // The order must stay that of AjouterEvenement's parameters in the page, which receives them
    // by position. The page also cuts the date at "/" and the time at ":", so 14:05:09:7 is read
    // as 7 milliseconds past 14:05:09; changing either format means changing that script too.
    const QString valeurs[] = {
        QString::number(::getpid()),
        categorie ? categorie->Nom : ACategorie,
        APriorite,
        AInfos,
        ADetail,
        AInstant.toString(QStringLiteral("dd/MM/yyyy")),
        // The milliseconds without leading zeros, which Qt's "z" does not give.
        AInstant.toString(QStringLiteral("hh:mm:ss:")) + QString::number(AInstant.time().msec()),
    };
    QString ligne = QStringLiteral("<SCRIPT>AjouterEvenement (");
    for (size_t i = 0; i < std::size(valeurs); ++i) {
        if (i > 0)
            ligne += u", ";
        // Every value is quoted, the process number included, so the page receives strings only
        // and converts the date parts itself.
        ligne += u'"' + EchapperValeur(valeurs[i]) + u'"';
    }
    ligne += u");</SCRIPT>\r\n";
    return ligne.toUtf8();
}

// Creates the journal with its head, followed by ASuite: nothing for a fresh journal, the first
// entry after a rotation.
void TJournalEvenementsHTML::CreerFichierAvecEntete(const QByteArray& ASuite)
{
    // The previous stream is let go first, and FFlux is set only once Valider has succeeded. If a
    // step in between throws, FFlux stays null and the next Ouvrir starts again from what is on
    // disk.
    FFlux.reset();
    auto flux = std::make_unique<TFluxRemplacement>(FNomFichier, fmOpenReadWrite | fmShareDenyNone);
    const QByteArray contenu = Entete() + ASuite;
    flux->WriteBuffer(contenu.constData(), int32_t(contenu.size()));
    flux->Valider();
    FFlux = std::move(flux);
}

// Leaves FFlux open on the file that currently bears the journal's name, or throws. It is called
// before each use because the file or its folder may have been removed since the last one.
void TJournalEvenementsHTML::Ouvrir()
{
    QDir().mkpath(FRepertoire);
    // An open stream goes on writing to a deleted or renamed file, where the entries would no
    // longer be found under the journal's name. Dropping it makes the next step create a new file.
    if (FFlux && !QFileInfo::exists(FNomFichier))
        FFlux.reset();
    if (!QFileInfo::exists(FNomFichier))
        CreerFichierAvecEntete(QByteArray());
    // Reached with no stream only when the file already existed, since creating it sets FFlux. The
    // existing content is kept.
    if (!FFlux)
        FFlux = std::make_unique<TFileStream>(FNomFichier, fmOpenReadWrite | fmShareDenyNone);
}

// The stream still belongs to the journal: a later rotation or reopening destroys it, so the
// pointer should be used at once and not kept. It is null when the journal could not be opened.
TStream* TJournalEvenementsHTML::GetFlux()
{
    try {
        Ouvrir();
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceJournaux, QStringLiteral("TJournalEvenementsHTML.GetFlux"));
    }
    return FFlux.get();
}

void TJournalEvenementsHTML::EcrireEvenement(const QString& ACategorie, const QString& APriorite, const QString& AInfos,
                                             const QString& ADetail, int32_t ANiveau)
{
    // Tested before the disk is touched, so a refused event neither creates the file nor causes a
    // rotation.
    if (!EstActive(ACategorie, ANiveau))
        return;
    // A failure at any step, the rotation included, loses this event and leaves a trace; the next
    // event starts again from Ouvrir.
    try {
        Ouvrir();
        // Read once, so the backup's name, the rotation's entry and this event share one instant.
        // The page then keeps them in file order, its rule for equal instants.
        const QDateTime instant = Horloge();
        // The size is checked before the event is added, so a journal can end up larger than the
        // limit by its last entry.
        if (FFlux->GetSize() > TailleMaximale)
            Rotation(instant);
        const QByteArray ligne = LigneEvenement(ACategorie, APriorite, AInfos, ADetail, instant);
        // A stream just opened on an existing file stands at its start, and a user of GetFlux may
        // have moved it. Without this the event would overwrite the head or earlier entries.
        FFlux->Seek(0, TSeekOrigin::soEnd);
        FFlux->WriteBuffer(ligne.constData(), int32_t(ligne.size()));
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceJournaux,
                                             QStringLiteral("TJournalEvenementsHTML.EcrireEvenement"));
    }
}

// The journal is renamed to its backup, never copied and truncated: whatever happens, every
// entry is in one file or the other. The new journal comes whole with its head and its first
// entry.
void TJournalEvenementsHTML::Rotation(const QDateTime& AInstant)
{
    // The milliseconds keep two rotations within the same second apart; with equal names, the
    // rename would replace the earlier backup.
    const QString nomSauvegarde =
        PrefixeSauvegarde + u'_' + AInstant.toString(QStringLiteral("dd_MM_yy__hh_mm_ss_zzz")) + ExtensionJournal;
    const QString cheminSauvegarde = QDir(FRepertoire).filePath(nomSauvegarde);
    // The stream would follow the renamed file, so it is closed before the name changes hands.
    FFlux.reset();
    // Both paths are in the same folder, so the rename never has to cross file systems. When it
    // fails the journal keeps its name and content, and the exception ends in EcrireEvenement's
    // trace.
    if (std::rename(QFile::encodeName(FNomFichier).constData(), QFile::encodeName(cheminSauvegarde).constData()) != 0)
        throw EFCreateError(cheminSauvegarde);
    // The first entry names the backup, so a reader of the new journal knows where the earlier
    // events went.
    CreerFichierAvecEntete(LigneEvenement(QStringLiteral("Interne"), I_JournalEvenements_RS_PrioriteInfo(),
                                          QStringLiteral("Taille maximale atteinte"),
                                          QStringLiteral("Sauvegarde dans le fichier : ") + nomSauvegarde, AInstant));
    // Comes last, so no old backup is deleted unless the new journal is in place.
    SupprimerSauvegardeLaPlusAncienne();
}

// Removes one file at most, which balances the one backup each rotation adds: with a limit of 5,
// the sixth backup makes the oldest go and 5 remain.
void TJournalEvenementsHTML::SupprimerSauvegardeLaPlusAncienne()
{
    QFileInfoList sauvegardes;
    for (const QFileInfo& f : QDir(FRepertoire).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (f.fileName().startsWith(PrefixeSauvegarde, Qt::CaseSensitive))
            sauvegardes.append(f);
    if (sauvegardes.size() <= FNbMaxSauvegardes)
        return;
    // Age comes from the file's times, not its name, because names starting with the day do not
    // sort by date. Not every file system records a creation time, hence the fallback to the last
    // modification.
    const auto creation = [](const QFileInfo& f) {
        const QDateTime naissance = f.birthTime();
        return naissance.isValid() ? naissance : f.lastModified();
    };
    // Points into sauvegardes, which must not change until the removal below. Among equal times
    // the first one listed is chosen.
    const QFileInfo* ancienne = &sauvegardes.front();
    for (const QFileInfo& f : sauvegardes)
        if (creation(f) < creation(*ancienne))
            ancienne = &f;
    QFile::remove(ancienne->absoluteFilePath());
}

// Only the last suffix is replaced, so a journal named a.b.log gives a.b.html. The name does not
// vary between calls: each display replaces the previous page.
QString TJournalEvenementsHTML::NomPage() const
{
    return QDir(RepertoireTemporaire).filePath(QFileInfo(FNomFichier).completeBaseName() + QStringLiteral(".html"));
}

QString TJournalEvenementsHTML::CreerPage()
{
    // Makes sure there is a file with its head to copy, even when no event has been written yet.
    Ouvrir();
    QFile source(FNomFichier);
    if (!source.open(QIODevice::ReadOnly))
        throw EFOpenError(FNomFichier);
    const QByteArray contenu = source.readAll();
    TFluxRemplacement page(NomPage(), fmOpenReadWrite | fmShareDenyWrite);
    page.WriteBuffer(contenu.constData(), int32_t(contenu.size()));
    page.Valider();
    return NomPage();
}

// The page is made even when OuvrirPage is empty; only the opening is then skipped.
void TJournalEvenementsHTML::Afficher()
{
    try {
        const QString page = CreerPage();
        if (OuvrirPage)
            OuvrirPage(page);
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceJournaux, QStringLiteral("TJournalEvenementsHTML.Afficher"));
    }
}

// ---- TEventLogger, TJournalEvenementsSysteme

void TEventLogger::LogMessage(const QString& AMessage, TypeEvenementSysteme AType, int32_t AMessageID,
                              const QString& ACategorie, const QString& APriorite)
{
    TEvenementSysteme evenement;
    evenement.Identifiant = FNomSource;
    evenement.Message = AMessage;
    evenement.Categorie = ACategorie;
    evenement.Priorite = APriorite;
    evenement.IDMessage = AMessageID;
    evenement.Type = AType;
    // A journal that refuses the event loses it; the caller goes on, as with every journal.
    (void)EcrireJournalSysteme(evenement);
}

// An empty ANomSource is replaced by the program's file name without its last suffix, so events
// always carry a source derived from one or the other.
TJournalEvenementsSysteme::TJournalEvenementsSysteme(const QString& ANomSource)
    // The journals are made before the toolkit's application object, which alone knows its file:
    // the system gives the program's file at any time.
    : FLogger(ANomSource.isEmpty() ? QFileInfo(NomFichierProgramme()).completeBaseName() : ANomSource)
{}

// Priorities are compared as whole texts, so a caller must pass exactly what the
// I_JournalEvenements_RS functions return. Any other text, an empty one included, is recorded as
// an error.
TypeEvenementSysteme TJournalEvenementsSysteme::TypePour(const QString& APriorite)
{
    if (APriorite == I_JournalEvenements_RS_PrioriteInfo())
        return TypeEvenementSysteme::Information;
    if (APriorite == I_JournalEvenements_RS_PrioriteWarning())
        return TypeEvenementSysteme::Avertissement;
    if (APriorite == I_JournalEvenements_RS_PrioriteSuccesSecurite())
        return TypeEvenementSysteme::SuccesAudit;
    if (APriorite == I_JournalEvenements_RS_PrioriteEchecSecurite())
        return TypeEvenementSysteme::EchecAudit;
    return TypeEvenementSysteme::Erreur;
}

void TJournalEvenementsSysteme::EcrireEvenement(const QString& ACategorie, const QString& APriorite,
                                                const QString& AInfos, const QString& ADetail, int32_t ANiveau)
{
    if (!EstActive(ACategorie, ANiveau))
        return;
    try {
        const TCategorie* categorie = GetCategorie(ACategorie);
        const QString fin = QStringLiteral("\r\n");
        // Unlike the HTML journal, which shows the category's Nom, the message starts with its
        // key. Each of the three parts ends its own line, so an empty detail leaves an empty line.
        const QString message = ACategorie + fin + AInfos + fin + ADetail + fin;
        // EstActive has already refused unknown categories, so the number normally comes from the
        // category; the fallback 1 is the one Interne uses.
        FLogger.LogMessage(message, TypePour(APriorite), categorie ? categorie->IDMessages : 1, ACategorie, APriorite);
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceJournaux,
                                             QStringLiteral("TJournalEvenementsSysteme.EcrireEvenement"));
    }
}

// ---- TJournaux

void TJournaux::CreerJournaux()
{
    // Fills the two standard slots, replacing what they held. The categories known to a replaced
    // journal go with it, as TJournaux keeps no list of its own.
    FJournaux[JournalHTML] = Ref<IJournalEvenements>(static_cast<IJournalEvenements*>(Creer<TJournalEvenementsHTML>()));
    FJournaux[JournalSysteme] =
        Ref<IJournalEvenements>(static_cast<IJournalEvenements*>(Creer<TJournalEvenementsSysteme>()));
}

// A number outside the slots is ignored and an empty reference clears the slot. The new journal is
// not given the categories and levels sent earlier, so it should be set before they are added, or
// receive them itself. The slot's active flag is unchanged.
void TJournaux::SetJournal(int32_t ANumero, const Ref<IJournalEvenements>& AJournal)
{
    if (NumeroValide(ANumero))
        FJournaux[size_t(ANumero)] = AJournal;
}

// Journals are served in slot order; each one then applies its own category filter, so the same
// event may be kept by one and refused by another.
void TJournaux::EcrireEvenement(const QString& ACategorie, const QString& APriorite, const QString& AInfos,
                                const QString& ADetail, int32_t ANiveau)
{
    for (size_t i = 0; i < FJournaux.size(); ++i)
        if (FJournaux[i] && FActifs[i])
            FJournaux[i]->EcrireEvenement(ACategorie, APriorite, AInfos, ADetail, ANiveau);
}

// Inactive journals receive the category too, so that one switched on later by SetJournalActif
// already knows it. SetNiveauActivation does the same for levels.
void TJournaux::AjouterCategorie(const QString& ACle, const QString& ANom, const QString& ADescription,
                                 int32_t AIDMessages, bool AObligatoire, int32_t ANiveauActivationMax,
                                 int32_t ANiveauActivation)
{
    for (auto& journal : FJournaux)
        if (journal)
            journal->AjouterCategorie(ACle, ANom, ADescription, AIDMessages, AObligatoire, ANiveauActivationMax,
                                      ANiveauActivation);
}

void TJournaux::SetNiveauActivation(const QString& ACle, int32_t ANiveau)
{
    for (auto& journal : FJournaux)
        if (journal)
            journal->SetNiveauActivation(ACle, ANiveau);
}

// Affects only EcrireEvenement: an inactive journal can still be shown and asked for its file name
// or stream.
void TJournaux::SetJournalActif(int32_t ANumero, bool AActif)
{
    if (NumeroValide(ANumero))
        FActifs[size_t(ANumero)] = AActif;
}

// An invalid number and an empty slot give the same empty reference, so callers need only one
// test.
Ref<IJournalEvenements> TJournaux::GetJournal(int32_t ANumero)
{
    return NumeroValide(ANumero) ? FJournaux[size_t(ANumero)] : Ref<IJournalEvenements>();
}

// Empty when the slot has no journal or its journal does not offer IJournalEvenementsFichier.
QString TJournaux::GetNomFichier(int32_t ANumero)
{
    Ref<IJournalEvenementsFichier> fichier;
    if (Ref<IJournalEvenements> journal = GetJournal(ANumero);
        journal && Supports<IJournalEvenementsFichier>(journal, fichier))
        return fichier->GetNomFichier();
    return QString();
}

// The references taken here end on return, and the one in FJournaux keeps the journal alive. The
// stream must therefore not be used after the slot is replaced.
TStream* TJournaux::GetFlux(int32_t ANumero)
{
    Ref<IJournalEvenementsFichier> fichier;
    if (Ref<IJournalEvenements> journal = GetJournal(ANumero);
        journal && Supports<IJournalEvenementsFichier>(journal, fichier))
        return fichier->GetFlux();
    return nullptr;
}

void TJournaux::Afficher(int32_t ANumero)
{
    if (Ref<IJournalEvenements> journal = GetJournal(ANumero))
        journal->Afficher();
}

// Creates nothing: the result is whatever the extension lookup finds for this interface.
Ref<IJournauxEvenements> GetJournauxEvenements()
{
    return GetExtensionInterface<IJournauxEvenements>();
}

} // namespace orv
