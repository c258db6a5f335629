/*
 * Checks the XML library at set-up, supplies a default commit mode between launch and stop, and
 * limits how many copies of the program run on a machine. The XML check follows the base set-up,
 * and its failure raises before launch. The instance limit stands apart from that cycle: static
 * functions turn a slot name into a file, lock it and keep the descriptor in GVerrous, shared by
 * the whole process. A lock lasts as long as its descriptor, so the system frees the slots of a
 * process that dies.
 */
#include "application/ApplicationCommuneTramontis.h"

#include "foundation/DictionnaireExtensions.h"
#include "foundation/I_ModeCommit.h"
#include "platform/rtl/ArgumentsSysteme.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "platform/text/Format.h"
#include "platform/xml/DomXml.h"
#include "serialisation/FormatageResultat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace orv {

void TApplicationDBTramontis::AfficherErreurBase(IResultat*) {}

void TApplicationCommuneTramontis::Initialiser()
{
    TApplicationDBTramontis::Initialiser();
    VerifierCapacitesMsXml();
}

// --- XML check ---

namespace {

// A namespace of our own: the check never fetches it.
const QString UriEssaiXml = QStringLiteral("urn:orventa:essai-xml");

} // namespace

void TApplicationCommuneTramontis::EssayerXmlEspacesNoms()
{
    TDocumentXml document;
    document.DefinirVersion(QStringLiteral("1.0"));
    document.DefinirEncodage(QStringLiteral("UTF-8"));
    TNoeudXml texte = document.CreerTexte(QStringLiteral("valeur"));
    TNoeudXml element = document.CreerElement(QStringLiteral("element"), UriEssaiXml);
    element.AjouterEnfant(texte);
    TNoeudXml racine = document.CreerElement(QStringLiteral("racine"));
    racine.AjouterEnfant(element);
    document.DefinirRacine(racine);

    // Read back from its text, so that the namespace must survive the writer and the parser.
    TDocumentXml relu;
    relu.ChargerOctets(document.VersOctets());
    // The prefix serves the queries only and is not in the document: the first path matches by
    // URI, the second by the name as written, which must carry no prefix.
    relu.DeclarerEspaceNoms(QStringLiteral("truc"), UriEssaiXml);
    auto valeurUnique = [&relu](const QString& AChemin) {
        const std::vector<TNoeudXml> noeuds = relu.Selectionner(TNoeudXml(), AChemin);
        return noeuds.empty() ? std::nullopt : std::optional<QString>(noeuds.front().Valeur());
    };
    const QString attendu = QStringLiteral("valeur");
    // An empty selection gives nullopt, which differs from attendu, so finding nothing raises just
    // as a wrong value does.
    if (valeurUnique(QStringLiteral("//truc:element/text()")) != attendu ||
        valeurUnique(QStringLiteral("//*[name()='element']/text()")) != attendu)
        throw Exception(ApplicationCommune_RS_ErreurSelectionXml());
}

void TApplicationCommuneTramontis::VerifierCapacitesMsXml()
{
    try {
        EssayerXmlEspacesNoms();
    } catch (const std::exception&) {
        // Replaces the first cause: Executer shows this message and ends the program.
        throw Exception(Format(ApplicationCommune_RS_XmlIntrouvable_S(), {ApplicationCommune_RS_AdresseEditeurXml()}));
    }
}

// --- launch and stop ---

void TApplicationCommuneTramontis::Demarrer()
{
    TApplicationDBTramontis::Demarrer();
    if (!TSingletonDictionnaireExtensions::GetExtension(IModeCommit::IID)) {
        Ref<IModeCommit> mode = CreerRef<TModeCommitApplication>();
        TSingletonDictionnaireExtensions::AjouterExtension(IModeCommit::IID, mode);
    }
}

void TApplicationCommuneTramontis::Finaliser()
{
    // Executer also comes here when set-up failed before Demarrer, possibly with no mode
    // registered.
    if (TSingletonDictionnaireExtensions::GetExtension(IModeCommit::IID))
        TSingletonDictionnaireExtensions::SupprimerExtension(IModeCommit::IID);
    TApplicationDBTramontis::Finaliser();
}

void TApplicationCommuneTramontis::AfficherErreurBase(IResultat* AResultat)
{
    AfficherMessage(ApplicationCommune_RS_ErreurBase(), FormaterResultat(AResultat));
}

bool TApplicationCommuneTramontis::ConsulterModeExclusif(int AGenre)
{
    if (AGenre == 0)
        return bool(TSingletonDictionnaireExtensions::GetExtension(IID_IConsultationEtatModeExclusif));
    return false;
}

// --- instances ---

namespace {

// The descriptors of the slots this process holds: open for its life, each with a lock.
std::vector<int> GVerrous;

QString NomProgramme()
{
    return QFileInfo(ArgumentsSysteme().value(0)).fileName();
}

// Copies count each other only when they resolve to the same folder; one started with another
// value of the variable locks other files.
QString DossierVerrous()
{
    const QString valeur = qEnvironmentVariable(VarEnvDossierVerrous);
    if (!valeur.isEmpty())
        return valeur;
    const QString systeme = QStringLiteral("/run/lock/orventa");
    if (QDir().mkpath(systeme) && QFileInfo(systeme).isWritable())
        return systeme;
    QString racine = qEnvironmentVariable(VarEnvDonneesCommunes);
    if (racine.isEmpty())
        racine = QString::fromLatin1(DossierDonneesCommunesParDefaut);
    return racine + QStringLiteral("/lock");
}

} // namespace

QString TApplicationCommuneTramontis::FichierVerrou(const QString& ANom)
{
    QString nom = ANom.left(126);
    // "../a b" becomes ".._a_b", which stays in the lock folder; ".." passes this loop unchanged
    // and becomes "_.." below.
    for (QChar& c : nom) {
        const char16_t u = c.unicode();
        const bool permis = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
                            u == '_' || u == '-';
        if (!permis)
            c = QLatin1Char('_');
    }
    // A name of dots alone would name a folder.
    if (nom.isEmpty() || nom.count(QLatin1Char('.')) == nom.size())
        nom.prepend(QLatin1Char('_'));
    return DossierVerrous() + QLatin1Char('/') + nom + QStringLiteral(".lock");
}

bool TApplicationCommuneTramontis::IlExisteUneAutreInstance(const QString& ANom, const QString&)
{
    const QString fichier = FichierVerrou(ANom.isEmpty() ? NomProgramme() : ANom);
    QDir().mkpath(QFileInfo(fichier).absolutePath());
    // Closed on exec, or a program launched from here would inherit the descriptor and keep the
    // slot taken after this process ends.
    const int fd = ::open(QFile::encodeName(fichier).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EACCES || errno == EPERM; // another account's slot
    // This kind of lock belongs to the open file, not to the process: a second request for the
    // same name finds it taken even from here. The zero start and length cover the whole file, and
    // the call below does not wait.
    struct flock verrou = {};
    verrou.l_type = F_WRLCK;
    verrou.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &verrou) != 0) {
        ::close(fd);
        return true;
    }
    GVerrous.push_back(fd);
    return false;
}

// With "Poste" and a maximum of 3, tries "Poste", "Poste2", then "Poste3", and keeps the first one
// free, so the slot of a copy that ended is used again. A maximum of 0 tries none and raises.
void TApplicationCommuneTramontis::VerifierNombreInstances(bool AAfficherMessage, const QString& ANom,
                                                           int32_t ANombreMax, const QString& AClasseFenetre)
{
    const QString base = ANom.isEmpty() ? NomProgramme() : ANom;
    for (int32_t i = 1; i <= ANombreMax; ++i) {
        QString nom;
        if (i == 1 && !ANom.isEmpty())
            nom = ANom;
        else
            nom = i == 1 ? base : base + QString::number(i);
        if (!IlExisteUneAutreInstance(nom, AClasseFenetre))
            return;
    }
    QString message;
    if (AAfficherMessage)
        message = ANombreMax == 1 ? ApplicationCommune_RS_UneSeuleInstance()
                                  : Format(ApplicationCommune_RS_NombreInstances_D(), {ANombreMax});
    // Executer ends the program without a box when this message is empty.
    throw Exception(message);
}

void TApplicationCommuneTramontis::LibererInstances()
{
    // Closing drops the lock but leaves the file, so a lock file on disk does not mean that its
    // slot is taken.
    for (int fd : GVerrous)
        ::close(fd);
    GVerrous.clear();
}

} // namespace orv
