#include "foundation/LigneCommande.h"

#include "foundation/DisqueVolumeInformations.h"
#include "foundation/ObjRegistre.h"
#include "foundation/OptionsCommunProduits.h"
#include "platform/app/HooksGraphiques.h"
#include "platform/rtl/ArgumentsSysteme.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orv {

// --- TCmdLine ---

int32_t TCmdLine::ParamCount()
{
    const QStringList arguments = ArgumentsSysteme();
    int32_t n = 0;
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != QLatin1String("--"); ++i)
        ++n;
    return n;
}

QString TCmdLine::ParamStr(int32_t AIndex)
{
    if (AIndex < 0 || AIndex > ParamCount())
        return {};
    return ArgumentsSysteme().value(AIndex);
}

bool TCmdLine::IemeParametreEst(int32_t AIndex, const QString& aCommutateur)
{
    const QString p = ParamStr(AIndex);
    return p == QLatin1Char('-') + aCommutateur || p == QLatin1Char('/') + aCommutateur;
}

bool TCmdLine::ValeurParam(const QString& aCommutateur, QString& aValeur)
{
    const int32_t n = ParamCount();
    for (int32_t i = 0; i <= n; ++i) {
        if (IemeParametreEst(i, aCommutateur)) {
            aValeur = ParamStr(i + 1);
            return true;
        }
    }
    return false;
}

QStringList TCmdLine::ParamsDbg()
{
    const QStringList arguments = ArgumentsSysteme();
    const qsizetype p = ParamCount();
    // The system's parameters P + 2 to N.
    return arguments.size() > p + 2 ? arguments.mid(p + 2) : QStringList();
}

// --- processes ---

namespace {

// A descriptor that becomes readable when the process ends; it works for a process that is not
// our child, as a detached one is not.
class TProcessusSurveille
{
public:
    explicit TProcessusSurveille(qint64 APid)
        : FFd(int(::syscall(SYS_pidfd_open, pid_t(APid), 0))), FDejaTermine(FFd < 0 && errno == ESRCH)
    {}
    ~TProcessusSurveille()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TProcessusSurveille(const TProcessusSurveille&) = delete;
    TProcessusSurveille& operator=(const TProcessusSurveille&) = delete;

    // A program so short that it ended before it could be watched counts as watched.
    bool Valide() const { return FFd >= 0 || FDejaTermine; }
    // Whether it ended within ADelaiMs (-1: no limit).
    bool AttendreFin(int ADelaiMs)
    {
        if (FFd < 0)
            return FDejaTermine;
        pollfd p{FFd, POLLIN, 0};
        int r;
        do {
            r = ::poll(&p, 1, ADelaiMs);
        } while (r < 0 && errno == EINTR);
        return r > 0;
    }
    void Tuer()
    {
        if (FFd >= 0)
            ::syscall(SYS_pidfd_send_signal, FFd, SIGKILL, nullptr, 0);
    }

private:
    int FFd;
    bool FDejaTermine;
};

// Each turn of a wait under a wait display waits this long for the end before the next step.
constexpr int PasAttenteProgrammeMs = 20;

} // namespace

bool ExecuterProgramme(const QString& AFichier, const QStringList& AParametres, const QString& ARepertoire,
                       uint32_t ADelai, IAttenteProgramme* AAttente, const QString& AVerbe)
{
    struct TPortee
    {
        IAttenteProgramme* Attente;
        explicit TPortee(IAttenteProgramme* A) : Attente(A)
        {
            if (Attente)
                Attente->SetActif(true);
        }
        ~TPortee()
        {
            if (Attente)
                Attente->SetActif(false);
        }
    } portee(AAttente);

    if (AVerbe.compare(QLatin1String("runas"), Qt::CaseInsensitive) == 0 || AFichier.isEmpty())
        return false;
    qint64 pid = 0;
    // Detached, so that a program left running never stays behind as our zombie.
    if (!QProcess::startDetached(AFichier, AParametres, ARepertoire, &pid) || pid <= 0)
        return false;
    QElapsedTimer depart;
    depart.start();
    TProcessusSurveille processus(pid);
    if (!processus.Valide())
        return false;

    if (!AAttente)
        return processus.AttendreFin(int(std::min<uint32_t>(ADelai, uint32_t(INT32_MAX))));
    for (;;) {
        AAttente->Patienter();
        if (processus.AttendreFin(PasAttenteProgrammeMs))
            return true;
        if (ADelai != 0 && uint64_t(depart.elapsed()) > ADelai) {
            processus.Tuer();
            return false;
        }
    }
}

void OuvrirDansExplorateur(const QString& AChemin)
{
    // A service has no desktop to open it on.
    if (HooksGraphiques().OuvrirFichierLocal)
        HooksGraphiques().OuvrirFichierLocal(AChemin);
}

// --- volumes ---

uint32_t TKXPartition::GetVolumeInformation(const QString& APartionName)
{
    if (APartionName.isEmpty() || TDisqueInfos::GetTypeDisque(APartionName, false) != DRIVE_FIXED)
        return 0;
    struct statvfs s = {};
    if (::statvfs(QFile::encodeName(TDisqueInfos::PartieLecteur(APartionName)).constData(), &s) != 0)
        return 0;
    return uint32_t(s.f_fsid ^ (uint64_t(s.f_fsid) >> 32));
}

bool TKXPartition::EstDisqueDistant(const QString& APartionName)
{
    if (APartionName.isEmpty())
        return false;
    return TDisqueInfos::GetTypeDisque(APartionName, false) != DRIVE_FIXED;
}

// --- the internal-use menu ---

bool TMenuTramontis::EstVisible()
{
    if (!OptionsCommunProduits.VerifRegistreMenuTramontis)
        return true;
    ObjRegistre::TRegistre registre;
    const QString valeur =
        registre.LireClef(QStringLiteral("Software\\Tramontis\\UsageInterne\\"), QStringLiteral("MenuTramontis"));
    return !registre.WasError() && valeur == QLatin1String("1");
}

} // namespace orv
