/*
 * Keeps an application's settings in one XML document and falls back, for missing sections, on a
 * configuration saved by an earlier version. TPersistanceParametresApplicatif chooses its file and
 * loads it on construction, or starts an empty document. ChercherSection looks there first, then
 * in the document supplied by the recuperator; PreparerSection readies a section for writing.
 * Changes stay in memory until Sauver writes the file and hands the same document to the
 * recuperator, which files it under the application's version.
 */
#include "serialisation/PersistanceParametresApplicatif.h"

#include "foundation/DictionnaireExtensions.h"
#include "foundation/TraceSimple.h"
#include "platform/rtl/Chemins.h"
#include "platform/rtl/Debogueur.h"
#include "serialisation/XMLUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

const QString NomTraceParametres = u"ParametresApplicatif"_s;

QString VersionTexte(const TypeVersion& AVersion)
{
    QStringList numeros;
    for (uint32_t n : AVersion.Numeros)
        numeros << QString::number(n);
    return numeros.join(u'.');
}

// The saved configuration's version "a-b" (each number on 8 bits), or none.
std::optional<std::pair<uint8_t, uint8_t>> VersionModele(const QString& ABase)
{
    // "4- 7" splits into "4" and " 7", and trimming drops the padding that GetFichierModele
    // writes, giving (4, 7). A name without a hyphen, or with a half that is not a number, gives
    // none, so ChercherModele passes over that file.
    const qsizetype tiret = ABase.indexOf(u'-');
    if (tiret < 0)
        return std::nullopt;
    bool okA = false;
    bool okB = false;
    const int a = ABase.left(tiret).trimmed().toInt(&okA);
    const int b = ABase.mid(tiret + 1).trimmed().toInt(&okB);
    if (!okA || !okB)
        return std::nullopt;
    return std::pair<uint8_t, uint8_t>(uint8_t(a), uint8_t(b));
}

// Reads a parameter document: EXmlError with the system's words when it does not read or its
// root is not ROOT (compared as the caller says).
std::unique_ptr<TDocumentXml> LireDocument(const QString& AFichier, bool ARacineSansCasse)
{
    auto doc = std::make_unique<TDocumentXml>();
    try {
        doc->ChargerFichier(AFichier);
    } catch (const EXmlError& e) {
        throw EXmlError(ParametresApplicatif_RS_ErreurLecture() + u" : "_s + e.Message());
    }
    const QString nom = doc->Racine().Nom();
    // The settings file may have its root as "root" or "Root"; a saved configuration must have
    // exactly "ROOT".
    const bool ok = ARacineSansCasse ? nom.compare(u"ROOT"_s, Qt::CaseInsensitive) == 0 : nom == u"ROOT"_s;
    if (!ok)
        throw EXmlError(ParametresApplicatif_RS_RootInvalide());
    return doc;
}

} // namespace

Ref<IPersistanceParametresApplicatif> GetPersistanceParametresApplicatif()
{
    return GetExtensionInterface<IPersistanceParametresApplicatif>();
}

TNoeudXml NoeudParametres(IPersistanceParametresApplicatif& APersistance, const QString& AChemin)
{
    TNoeudXml racine;
    APersistance.GetRacine(racine);
    TNoeudXml noeud;
    // Without a root the node stays empty, so the caller must test it before use.
    if (racine)
        SelectionnerNoeud(racine, AChemin, noeud);
    return noeud;
}

// --- TRecuperateurConfiguration

TRecuperateurConfiguration::TRecuperateurConfiguration(const Ref<IInformationApplication>& AInformation)
    : TObjetInterfacable(true), FInfoApplication(AInformation)
{
    // Without application information the object stays usable: searches find nothing and
    // Enregistrer writes nothing.
    if (!FInfoApplication)
        return;
    // Moves saved configurations from the older directory to the current one. A failure is traced
    // instead of leaving the constructor, as the application can run without them.
    try {
        QString ancien;
        const QString modeles = GetDossierModeles();
        if (modeles.isEmpty() || !FInfoApplication->GetRepertoire(0, 2, ancien, QString(), 0))
            return;
        const QDir dossierAncien(ancien);
        const QStringList fichiers = dossierAncien.entryList({u"*.mxcfg"_s}, QDir::Files);
        // The target folder is created only once there is a file to move.
        if (fichiers.isEmpty() || !QDir().mkpath(modeles))
            return;
        for (const QString& f : fichiers) {
            const QString source = dossierAncien.filePath(f);
            const QString cible = QDir(modeles).filePath(f);
            if (QFileInfo(source).absoluteFilePath() == QFileInfo(cible).absoluteFilePath())
                continue;
            // A rename is one step on one volume; across volumes the copy is made whole
            // before the old file goes.
            if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(cible).constData()) == 0)
                continue;
            const QString temporaire = cible + u".tmp"_s;
            // QFile::copy refuses to overwrite, so a leftover temporary file would block each
            // later attempt. The added suffix also keeps a partial copy out of the "*.mxcfg"
            // searches.
            QFile::remove(temporaire);
            if (QFile::copy(source, temporaire) &&
                ::rename(QFile::encodeName(temporaire).constData(), QFile::encodeName(cible).constData()) == 0)
                QFile::remove(source);
            else
                QFile::remove(temporaire);
        }
    } catch (...) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceParametres, u"déplacement des configurations sauvegardées"_s);
    }
}

QString TRecuperateurConfiguration::GetDossierModeles()
{
    QString dossier;
    if (!FInfoApplication || !FInfoApplication->GetRepertoire(0, 3, dossier, u"Modeles"_s, 0))
        return QString();
    // The trailing delimiter lets GetFichierModele append a file name directly; an empty result
    // means no folder is available.
    return IncludeTrailingPathDelimiter(dossier);
}

QString TRecuperateurConfiguration::GetFichierModele()
{
    const QString dossier = GetDossierModeles();
    if (dossier.isEmpty() || !FInfoApplication)
        return QString();
    const TypeVersion version(FInfoApplication->GetVersion(), 2);
    // The second number is padded with a space to two characters: version 4.7 gives "4- 7.mxcfg"
    // and 4.12 gives "4-12.mxcfg". VersionModele accepts both forms.
    return dossier + QString::asprintf("%d-%2d%s", int(version.Numeros[0]), int(version.Numeros[1]), ".mxcfg");
}

bool TRecuperateurConfiguration::ChercherModele(QString& AFichier)
{
    AFichier.clear();
    const QString dossier = GetDossierModeles();
    if (dossier.isEmpty())
        return false;
    std::pair<uint8_t, uint8_t> courante(0, 0);
    if (FInfoApplication) {
        const TypeVersion version(FInfoApplication->GetVersion(), 2);
        courante = {uint8_t(version.Numeros[0]), uint8_t(version.Numeros[1])};
    }
    std::optional<std::pair<uint8_t, uint8_t>> meilleure;
    for (const QFileInfo& info : QDir(dossier).entryInfoList({u"*.mxcfg"_s}, QDir::Files)) {
        auto version = VersionModele(info.completeBaseName());
        // Keeps the highest version strictly below the current one, comparing the first number and
        // then the second. With 4.2 running and files for 3-9, 4-1, 4-2 and 5-0, the choice is
        // 4-1: the current version's own file is never a candidate.
        if (!version || !(*version < courante) || (meilleure && !(*meilleure < *version)))
            continue;
        meilleure = version;
        AFichier = info.absoluteFilePath();
    }
    return meilleure.has_value();
}

void TRecuperateurConfiguration::Enregistrer(const TDocumentXml& ADocument)
{
    const QString fichier = GetFichierModele();
    if (fichier.isEmpty())
        return;
    if (!QDir().mkpath(QFileInfo(fichier).absolutePath()))
        throw EXmlError(Format(u"Impossible de créer le dossier de %s"_s, {fichier}));
    ADocument.Enregistrer(fichier, true);
}

void TRecuperateurConfiguration::Charger(TypeDocumentXmlPartage& ADocument)
{
    // Reset first, so the caller gets a null document both when no file qualifies and when the
    // chosen one cannot be read.
    ADocument.reset();
    QString fichier;
    if (!ChercherModele(fichier))
        return;
    try {
        ADocument = LireDocument(fichier, false);
    } catch (const EXmlError&) {
        // An unreadable saved configuration only means its sections are not found.
        TTraceSimple::TracerExceptionIgnoree(NomTraceParametres, fichier);
    }
}

// --- TPersistanceParametresApplicatif

TPersistanceParametresApplicatif::TPersistanceParametresApplicatif(
    const QString& ADirectory, const Ref<IRecuperateurConfiguration>& AConfiguration)
    : TObjetInterfacable(true), FRecuperateur(AConfiguration)
{
    // An empty argument gives the program's own path with the extension ".xcfg"; "/data/" gives
    // that file name inside /data/; "/data/reglages.xml" is used as the file itself. A directory
    // must therefore end with its delimiter.
    const QString nomProgramme = ChangeFileExt(NomFichierProgramme(), u".xcfg"_s);
    if (ADirectory.isEmpty())
        FNomFichier = nomProgramme;
    else if (ExtractFileName(ADirectory).isEmpty())
        FNomFichier = ADirectory + ExtractFileName(nomProgramme);
    else
        FNomFichier = ADirectory;
    // Comes last because it needs FNomFichier.
    Charger();
}

TPersistanceParametresApplicatif::TPersistanceParametresApplicatif(
    const Ref<IInformationApplication>& AInformation, const Ref<IRecuperateurConfiguration>& AConfiguration)
    : TPersistanceParametresApplicatif(AInformation ? AInformation->GetRepertoireDonnees() : QString(), AConfiguration)
{}

void TPersistanceParametresApplicatif::Initialiser()
{
    // Charger ends either with a document read or with this one, so FDocument is set once
    // construction is over; Sauver, ChercherSection and PreparerSection dereference it without a
    // test.
    FDocument = std::make_unique<TDocumentXml>();
    FDocument->DefinirVersion(u"1.0"_s);
    FDocument->DefinirEncodage(u"UTF-8"_s);
    FDocument->DefinirRacine(FDocument->CreerElement(u"ROOT"_s));
}

void TPersistanceParametresApplicatif::Charger()
{
    // A missing file is an ordinary start, not an error, and nothing is traced.
    if (!QFileInfo::exists(FNomFichier)) {
        Initialiser();
        return;
    }
    try {
        FDocument = LireDocument(FNomFichier, true);
        return;
    } catch (const EXmlError&) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceParametres, FNomFichier);
    }
    // Kept aside for whoever wants to see what went wrong; a settings file is never lost
    // without a trace.
    const QString date = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    // The name gets the date and time, then "-1", "-2" and so on while it is already taken, so an
    // earlier file set aside is not replaced.
    QString ecarte = FNomFichier + u'.' + date;
    for (int n = 1; QFileInfo::exists(ecarte); ++n)
        ecarte = FNomFichier + u'.' + date + u'-' + QString::number(n);
    if (::rename(QFile::encodeName(FNomFichier).constData(), QFile::encodeName(ecarte).constData()) == 0)
        FFichierEcarte = ecarte;
    else
        TTraceSimple::TracerExceptionIgnoree(NomTraceParametres, u"impossible d'écarter "_s + FNomFichier);
    Initialiser();
}

bool TPersistanceParametresApplicatif::Sauver()
{
    try {
        TNoeudXml racine = FDocument->Racine();
        // Stamped before writing, so the settings file and the recuperator's copy both carry the
        // version. This dotted text on the root is distinct from the whole number that each
        // section holds under the same attribute name.
        if (Ref<IInformationApplication> information = GetInformationApplication(); information && racine)
            racine.DefinirAttribut(u"VERSION"_s, VersionTexte(information->GetVersion()));
        const QString dossier = QFileInfo(FNomFichier).absolutePath();
        if (!QDir().mkpath(dossier))
            return false;
        FDocument->Enregistrer(FNomFichier, true);
    } catch (const Exception&) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceParametres, u"Sauver "_s + FNomFichier);
        return false;
    }
    // The settings are already on disk here, so a failure of the extra copy is traced and the
    // result stays true.
    if (FRecuperateur) {
        try {
            FRecuperateur->Enregistrer(*FDocument);
        } catch (const Exception&) {
            TTraceSimple::TracerExceptionIgnoree(NomTraceParametres, u"configuration sauvegardée"_s);
        }
    }
    return true;
}

void TPersistanceParametresApplicatif::GetRacine(TNoeudXml& ARacine)
{
    ARacine = FDocument ? FDocument->Racine() : TNoeudXml();
}

bool TPersistanceParametresApplicatif::ChercherSection(const QString& ATag, TNoeudXml& ANoeud, int32_t& AVersion,
                                                       bool& AModele)
{
    // Fills the outputs only when the section is found. A VERSION that is absent or not a number
    // counts as 1.
    auto chercher = [&](TNoeudXml ARacine) {
        TNoeudXml n;
        if (ARacine)
            SelectionnerNoeud(ARacine, ATag, n);
        if (!n)
            return false;
        ANoeud = n;
        bool ok = false;
        const int version = n.Attribut(u"VERSION"_s).toInt(&ok);
        AVersion = ok ? version : 1;
        return true;
    };
    ANoeud = TNoeudXml();
    AVersion = 1;
    AModele = false;
    if (chercher(FDocument->Racine()))
        return true;
    if (!FModeleCharge && FRecuperateur) {
        // Set before the attempt, so a search that found no file or an unreadable one is not
        // repeated for every missing section.
        FModeleCharge = true;
        FRecuperateur->Charger(FDocumentModele);
    }
    if (FDocumentModele && chercher(FDocumentModele->Racine())) {
        // Tells the caller that the section comes from an earlier version's file and is not in the
        // current document.
        AModele = true;
        return true;
    }
    return false;
}

void TPersistanceParametresApplicatif::PreparerSection(const QString& ATag, int32_t AVersion, TNoeudXml& ANoeud,
                                                       bool AReinitialiser)
{
    TNoeudXml racine = FDocument->Racine();
    SelectionnerNoeud(racine, ATag, ANoeud);
    // Resetting removes the whole element and adds a new one, so no old attribute or child
    // remains; otherwise an existing section keeps its content.
    if (ANoeud && AReinitialiser) {
        TXMLFormateur::SupprimerElement(ANoeud);
        ANoeud = TNoeudXml();
    }
    if (!ANoeud)
        ANoeud = TXMLFormateur::AjouterElement(racine, ATag, -1);
    // Zero means leave the attribute alone: a new section then has no VERSION, and ChercherSection
    // reports it as 1.
    if (AVersion != 0)
        ANoeud.DefinirAttribut(u"VERSION"_s, QString::number(AVersion));
}

} // namespace orv
