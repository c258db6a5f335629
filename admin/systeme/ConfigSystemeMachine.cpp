/*
 * Gives the configuration tool its view of the machine and its way to change it.
 * TMagasinConfigSystemeMachine reads the HTTP store directly, while TExecutionPrivilegieeMachine
 * passes a verb to the helper, in this process for root and through pkexec otherwise.
 * InitialiserUniteConfigSystemeMachine registers both as extensions and installs the handler for
 * update packages, which finds the execution object again through the same dictionary.
 * FinaliserUniteConfigSystemeMachine undoes this.
 */
#include "admin/systeme/ConfigSystemeMachine.h"

#include "foundation/Certificat.h"
#include "foundation/DictionnaireExtensions.h"
#include "messaging/AdminConfigHttp.h"
#include "messaging/MajAuto.h"
#include "platform/text/Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace orv {

TMagasinConfigSystemeMachine::TMagasinConfigSystemeMachine(const QString& ADossier, uid_t AProprietaire)
    : FDossier(ADossier), FProprietaire(AProprietaire)
{}

std::vector<TypeReservationConfig> TMagasinConfigSystemeMachine::ListerReservations(bool AAvecSddl)
{
    std::vector<TypeReservationUrl> liste = TAdminConfigHttp(FDossier, FProprietaire).ListerReservationsUrl();
    // The sort must come before the rights are worked out, because the two lists are then joined
    // by index: droits[i] has to speak of liste[i].
    TAdminConfigHttp::TrierListeReservationsUrl(liste);
    const QStringList droits = TAdminConfigHttp::DroitsEnClair(liste, AAvecSddl);
    std::vector<TypeReservationConfig> resultat;
    for (size_t i = 0; i < liste.size(); ++i) {
        const TypeReservationUrl& r = liste[i];
        resultat.push_back({r.PrefixeUrl, r.Sddl, droits.value(qsizetype(i)), r.PrefixeUrlDecompose.ParamUrl,
                            r.PrefixeUrlDecompose.Https, r.PrefixeUrlDecompose.PortTcp});
    }
    return resultat;
}

std::vector<TypeLiaisonConfig> TMagasinConfigSystemeMachine::ListerLiaisons()
{
    std::vector<TypeLiaisonConfig> resultat;
    for (const TypeLiaisonCertificat& l : TAdminConfigHttp(FDossier, FProprietaire).ListerLiaisonsCertificats())
        resultat.push_back({l.MasqueReseau, l.StrTypeAdresse, l.ObjetCertificat,
                            QString::fromLatin1(l.Sha1Certificat.toHex().toUpper()), l.NomMagasin});
    return resultat;
}

void TMagasinConfigSystemeMachine::VerifierLiaisonsPort(uint16_t APort)
{
    TAdminConfigHttp(FDossier, FProprietaire).VerifierLiaisonsCertificatsAveclePort(APort);
}

std::vector<TypeCertificatConfig> TMagasinConfigSystemeMachine::ListerCertificats()
{
    // Only the certificates' public files: the keys beside them are root's alone.
    std::vector<TypeCertificatConfig> resultat;
    const QDir dossier(FDossier + u"/certificats/MY"_s);
    // Sorted by file name; a missing folder gives an empty list. A file that is over 1 MiB, cannot
    // be opened or does not decode is skipped, so it cannot hide the others.
    for (const QFileInfo& f : dossier.entryInfoList({u"*.pem"_s}, QDir::Files, QDir::Name)) {
        QFile fichier(f.filePath());
        if (f.size() > (1 << 20) || !fichier.open(QIODevice::ReadOnly))
            continue;
        const Ref<ICertificat> c = ChargerCertificat(fichier.readAll());
        if (!c)
            continue;
        resultat.push_back({f.completeBaseName(), c->GetNomSujet(TypeChaineNom::tcnX500), QString(),
                            FormatDateTime(u"dd/mm/yyyy"_s, c->GetDateDebut()),
                            FormatDateTime(u"dd/mm/yyyy"_s, c->GetDateFin())});
    }
    return resultat;
}

// Tests the system's support by making a socket and closing it, with nothing bound. Family 23
// means IPv6 and any other value IPv4; every failure of socket counts as not available.
bool TMagasinConfigSystemeMachine::ProtocoleDisponible(int AFamille)
{
    const int s = ::socket(AFamille == 23 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    ::close(s);
    return true;
}

// ARoot, when given, overrides the look at the effective user: false sends even root through
// pkexec.
TExecutionPrivilegieeMachine::TExecutionPrivilegieeMachine(const QString& AAssistant, const QString& APkexec,
                                                           std::optional<bool> ARoot)
    : FAssistant(AAssistant), FPkexec(APkexec), FRoot(ARoot.value_or(::geteuid() == 0))
{}

// Only looks at whether the files can be executed and runs nothing, so the user may still refuse
// consent later.
bool TExecutionPrivilegieeMachine::Disponible()
{
    return FRoot || (!FPkexec.isEmpty() && QFileInfo(FPkexec).isExecutable() && QFileInfo(FAssistant).isExecutable());
}

// Both ways answer the same codes: in this process they come from the verb itself, through pkexec
// from the helper's exit status. CodeAssistantIntrouvable means that nothing was started.
TypeResultatAssistant TExecutionPrivilegieeMachine::Executer(const QStringList& AArguments, const QByteArray& AEntree)
{
    // Root needs nobody's consent: the helper's own code runs here.
    if (FRoot)
        return ExecuterVerbeConfigSysteme(AArguments, AEntree, TypeRacinesConfigSysteme::Systeme());
    if (FPkexec.isEmpty())
        return {CodeAssistantIntrouvable, QString()};
    QProcess processus;
    processus.setProgram(FPkexec);
    // The arguments go as a list, without a shell, so blanks and quotes in them need no escaping.
    processus.setArguments(QStringList{FAssistant} + AArguments);
    processus.start();
    if (!processus.waitForStarted())
        return {CodeAssistantIntrouvable, QString()};
    processus.write(AEntree);
    // Closing the channel gives the helper its end of file; without it, a read of the password
    // could wait for more while this side waits for the helper.
    processus.closeWriteChannel();
    // The agent's question may take the user's time: no time bound.
    processus.waitForFinished(-1);
    // The helper prints a failure's message on its standard error, which is where it is picked up.
    const QString message = QString::fromUtf8(processus.readAllStandardError()).trimmed();
    if (processus.exitStatus() != QProcess::NormalExit)
        return {CodeAssistantEchec, message};
    // pkexec's own codes, 126 or 127 when consent is not obtained, pass through here as they are.
    return {processus.exitCode(), message};
}

// Prefers the installed helper, then one beside the program. When neither can be executed it still
// answers the installed path, and Disponible then says no.
QString CheminAssistantParDefaut(const QString& AInstalle, const QString& ADossierProgramme)
{
    if (QFileInfo(AInstalle).isExecutable() || ADossierProgramme.isEmpty())
        return AInstalle;
    const QString voisin = QDir(ADossierProgramme).absoluteFilePath(QString::fromLatin1(NomAssistantConfigSysteme));
    return QFileInfo(voisin).isExecutable() ? voisin : AInstalle;
}

QString CheminPkexec()
{
    // Empty when pkexec is not found, which Disponible and Executer both test for.
    return QStandardPaths::findExecutable(u"pkexec"_s);
}

// False means there was no way to try, and the caller may do otherwise; an installation that was
// tried and failed throws instead.
bool RemettrePaquetAssistant(const QString& APaquet)
{
    const Ref<IExecutionPrivilegiee> execution = GetExtensionInterface<IExecutionPrivilegiee>();
    if (!execution || !execution->Disponible())
        return false;
    const TypeResultatAssistant r = execution->Executer({u"installer-paquet"_s, APaquet}, QByteArray());
    if (r.Code != 0)
        throw Exception(Format(ConfigAdminSysteme_RS_EchecAssistant_DS(), {r.Code, r.Message}));
    return true;
}

void InitialiserUniteConfigSystemeMachine()
{
    // The update's package is installed by the helper, as the tool's changes are.
    InstallerRemiseInstallation([](const QString& APaquet, const QString&) { return RemettrePaquetAssistant(APaquet); });
    // A variable set to an empty text counts as not set.
    const auto reglage = [](const char* AVariable, const QString& ADefaut) {
        const QString valeur = qEnvironmentVariable(AVariable);
        return valeur.isEmpty() ? ADefaut : valeur;
    };
    // The program's folder from the system: the toolkit may not run yet.
    const QFileInfo programme(QFile::symLinkTarget(u"/proc/self/exe"_s));
    const QString assistant = CheminAssistantParDefaut(QString::fromLatin1(CheminAssistantConfigSysteme),
                                                       programme.fileName().isEmpty() ? QString() : programme.absolutePath());
    // Left empty, it lets the constructor decide from the effective user; only the value "1"
    // forces pkexec.
    std::optional<bool> root;
    if (qEnvironmentVariable(VarEnvConfigParPkexec) == u"1"_s)
        root = false;
    TSingletonDictionnaireExtensions::AjouterExtension(
        IMagasinConfigSysteme::IID,
        Ref<IMagasinConfigSysteme>(
            CreerRef<TMagasinConfigSystemeMachine>(
                reglage(VarEnvDossierConfigHttp, QString::fromLatin1(DossierConfigHttpSysteme)))
                .get()));
    TSingletonDictionnaireExtensions::AjouterExtension(
        IExecutionPrivilegiee::IID,
        Ref<IExecutionPrivilegiee>(
            CreerRef<TExecutionPrivilegieeMachine>(reglage(VarEnvAssistantConfig, assistant),
                                                   CheminPkexec(), root)
                .get()));
}

void FinaliserUniteConfigSystemeMachine()
{
    // The handler goes first, since it looks up the extension removed just below.
    InstallerRemiseInstallation(nullptr);
    // Each extension is looked up before its removal, so this also works when one was never
    // registered.
    for (const TGUID& iid : {IMagasinConfigSysteme::IID, IExecutionPrivilegiee::IID})
        if (TSingletonDictionnaireExtensions::GetExtension(iid))
            TSingletonDictionnaireExtensions::SupprimerExtension(iid);
}

} // namespace orv
