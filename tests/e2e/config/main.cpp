// The configuration mode from outside, as a person meets it: the real controller started as a child
// with "CONFIG_ADMIN_WINDOWS" and a "CAW1" request for the reservations page, on the X server
// xvfb-run gave. The form titled from the request shows the starting store's reservations (those
// of the request's filter on green rows, counted on the window's pixels); a click on the creation
// line and a typed prefix make a reservation through the fake pkexec first on PATH, which records
// its argument list and runs the helper's verbs in the run's root; "Fermer" ends the program with
// exit code 0. Each step leaves a picture of the window in ORV_E2E_ECRANS.
//
//   orv-e2e-config <orventa-controleur> <helper in a test root> <xdotool> <root folder>
//
// Root's own: the store the tool reads must be root's. Every wait is bounded, and the child is
// stopped by its own id whatever happens.

#include "controller/ConfigAdminWindows.h"
#include "messaging/AdminConfigHttp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace orv;

namespace {

constexpr int CodeSansObjet = 77;
constexpr int BorneMs = 60000;
const QString TitreEssai = QStringLiteral("Reservations ORVENTA essai");
const QString FiltreEssai = QStringLiteral("/orventa/");
const QString PrefixeNouveau = QStringLiteral("http://+:80/orventa/e2e/");
// The starting store: the first two on green rows, the HTTPS one first (the service's order); the new
// prefix comes right after the second.
const QStringList PrefixesDepart = {QStringLiteral("https://+:8443/orventa/admin/"),
                                    QStringLiteral("http://+:80/orventa/"), QStringLiteral("http://+:8080/autre/")};

struct TEssaiConfig
{
    QString Controleur, Assistant, ProgrammeXdotool, Racine, Ecrans;
    QProcess Enfant;
    int Images = 0;
    QStringList Echecs;

    void Echec(const QString& ATexte)
    {
        Echecs << ATexte;
        std::fprintf(stderr, "e2e_config: %s\n", ATexte.toUtf8().constData());
    }

    // xdotool with its arguments; its standard output.
    QString Xdotool(const QStringList& AArguments, int ABorneMs = 10000)
    {
        QProcess p;
        p.start(ProgrammeXdotool, AArguments);
        if (!p.waitForFinished(ABorneMs)) {
            p.kill();
            p.waitForFinished();
            return QString();
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The visible windows of the child (first the form), polled until ABorneMs.
    QStringList Fenetres(const QString& ANom, int ABorneMs)
    {
        QElapsedTimer t;
        t.start();
        do {
            QStringList arguments = {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                     QString::number(Enfant.processId())};
            // Without a name, every window of the child (a box may have none).
            if (!ANom.isEmpty())
                arguments << QStringLiteral("--name") << ANom;
            const QString s = Xdotool(arguments);
            if (!s.isEmpty())
                return s.split(u'\n');
            QThread::msleep(100);
        } while (t.elapsed() < ABorneMs && Enfant.state() == QProcess::Running);
        return {};
    }

    // The child maps its form before it has painted every row: on a loaded machine the first
    // picture can come too early, so a check waits for the look it expects, within its bound.
    void AttendreImage(const QString& AFenetre, const std::function<bool(const QImage&)>& AAttendu, int ABorneMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ABorneMs && !AAttendu(QGuiApplication::primaryScreen()
                                                       ->grabWindow(WId(AFenetre.toULongLong()))
                                                       .toImage()
                                                       .convertToFormat(QImage::Format_RGB32)))
            QThread::msleep(100);
    }

    QImage Capturer(const QString& AFenetre, const QString& ANom)
    {
        // Let the child paint what the last input changed.
        QThread::msleep(400);
        const QImage image = QGuiApplication::primaryScreen()
                                 ->grabWindow(WId(AFenetre.toULongLong()))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        if (!Ecrans.isEmpty()) {
            // The pictures of this run only.
            if (Images == 0)
                QDir(Ecrans).removeRecursively();
            QDir().mkpath(Ecrans);
            image.save(Ecrans + QStringLiteral("/%1-%2.png").arg(++Images, 2, 10, QLatin1Char('0')).arg(ANom));
        }
        return image;
    }

    bool Cliquer(const QString& AFenetre, int AX, int AY)
    {
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), AFenetre, QString::number(AX),
                 QString::number(AY)});
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        return true;
    }

    QStringList Reservations() const
    {
        QStringList r;
        try {
            for (const TypeReservationUrl& u :
                 TAdminConfigHttp(Racine + QStringLiteral("/http")).ListerReservationsUrl())
                r << u.PrefixeUrl;
        } catch (const Exception&) {
        }
        return r;
    }
};

// The bands of rows of one colour in a picture, top to bottom (first line and height): a row counts
// when most of a list's width has it.
std::vector<QRect> Bandes(const QImage& AImage, QRgb ACouleur)
{
    std::vector<QRect> bandes;
    int debut = -1;
    for (int y = 0; y <= AImage.height(); ++y) {
        int n = 0;
        if (y < AImage.height())
            for (int x = 0; x < AImage.width(); ++x)
                n += (AImage.pixel(x, y) & 0xFFFFFF) == (ACouleur & 0xFFFFFF);
        const bool ligne = n > 300;
        if (ligne && debut < 0)
            debut = y;
        else if (!ligne && debut >= 0) {
            if (y - debut >= 5)
                bandes.push_back(QRect(0, debut, AImage.width(), y - debut));
            debut = -1;
        }
    }
    return bandes;
}

const QRgb VertFiltre = qRgb(192, 220, 192);

bool EcrireFichier(const QString& AChemin, const QByteArray& ATexte, QFile::Permissions ADroits)
{
    QFile f(AChemin);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(ATexte) == ATexte.size() &&
           f.setPermissions(ADroits);
}

int Executer(TEssaiConfig& E)
{
    QDir(E.Racine).removeRecursively();
    for (const char* d : {"bin", "donnees", "verrous", "tmp", "xdg/donnees", "xdg/config", "unites", "http"})
        QDir().mkpath(E.Racine + u'/' + QString::fromLatin1(d));
    // The store as the machine has it: root's, written by nobody else.
    QFile(E.Racine + QStringLiteral("/http"))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                        QFile::ReadOther | QFile::ExeOther);
    const QString journal = E.Racine + QStringLiteral("/pkexec.txt");
    // pkexec as the test has it: the argument list recorded, one per line, then run as given.
    if (!EcrireFichier(E.Racine + QStringLiteral("/bin/pkexec"),
                       "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$ORV_E2E_JOURNAL_PKEXEC\"; done\n"
                       "exec \"$@\"\n",
                       QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup)) {
        E.Echec(QStringLiteral("pas de pkexec factice"));
        return 1;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString r = E.Racine;
    env.insert(QStringLiteral("ORV_E2E_RACINE_CONFIG"), r);
    env.insert(QStringLiteral("ORV_E2E_JOURNAL_PKEXEC"), journal);
    env.insert(QStringLiteral("PATH"), r + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("ORVENTA_CONFIG_HTTP_DIR"), r + QStringLiteral("/http"));
    env.insert(QStringLiteral("ORVENTA_CONFIG_ADMIN_HELPER"), E.Assistant);
    env.insert(QStringLiteral("ORVENTA_CONFIG_ADMIN_VIA_PKEXEC"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORVENTA_COMMON_APPDATA"), r + QStringLiteral("/donnees"));
    env.insert(QStringLiteral("ORVENTA_LOCK_DIR"), r + QStringLiteral("/verrous"));
    env.insert(QStringLiteral("ORVENTA_REGISTRY_MACHINE"), r + QStringLiteral("/machine.ini"));
    env.insert(QStringLiteral("ORVENTA_REGISTRY_USER"), r + QStringLiteral("/utilisateur.ini"));
    env.insert(QStringLiteral("ORVENTA_SYSTEMD_UNIT_DIR"), r + QStringLiteral("/unites"));
    env.insert(QStringLiteral("TEMP"), r + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), r + QStringLiteral("/xdg/donnees"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), r + QStringLiteral("/xdg/config"));
    for (const char* nom : {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY"})
        env.remove(QString::fromLatin1(nom));

    // The starting store, made by the helper's own verbs.
    for (const QString& prefixe : PrefixesDepart) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(E.Assistant, {QStringLiteral("reserver-url"), prefixe, QStringLiteral("D:(A;;GX;;;BU)")});
        if (!p.waitForFinished(BorneMs) || p.exitCode() != 0) {
            E.Echec(QStringLiteral("réservation de départ refusée : ") + prefixe + u' ' +
                    QString::fromUtf8(p.readAllStandardError()));
            return 1;
        }
    }

    TypeParamConfigAdminWindows param;
    param.Affichages = cawServeurHttp;
    param.Titre = TitreEssai;
    param.FiltreReservations = FiltreEssai;
    E.Enfant.setProcessEnvironment(env);
    E.Enfant.setProcessChannelMode(QProcess::ForwardedChannels);
    E.Enfant.start(E.Controleur, {QStringLiteral("CONFIG_ADMIN_WINDOWS"), QString(param)});
    if (!E.Enfant.waitForStarted(BorneMs)) {
        E.Echec(QStringLiteral("le contrôleur ne démarre pas"));
        return 1;
    }

    // 1: the form titled from the request, the starting reservations on it.
    const QStringList fenetres = E.Fenetres(QStringLiteral("^") + TitreEssai + QStringLiteral("$"), BorneMs);
    if (fenetres.isEmpty()) {
        E.Echec(QStringLiteral("pas de fenêtre « ") + TitreEssai + QStringLiteral(" »"));
        return 1;
    }
    const QString fiche = fenetres.first();
    E.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), fiche});
    E.AttendreImage(
        fiche, [](const QImage& AImage) { return Bandes(AImage, VertFiltre).size() == 2; }, BorneMs);
    QImage image = E.Capturer(fiche, QStringLiteral("reservations"));
    std::vector<QRect> vertes = Bandes(image, VertFiltre);
    if (vertes.size() != 2)
        E.Echec(QStringLiteral("%1 lignes vertes au départ au lieu de 2").arg(vertes.size()));
    if (vertes.empty())
        return 1;

    // 2: the creation line, just above the first reservation; the prefilled text completed.
    E.Cliquer(fiche, 200, vertes.front().top() - 9);
    QThread::msleep(500);
    E.Capturer(fiche, QStringLiteral("saisie"));
    E.Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("End")});
    E.Xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("orventa/e2e/")});
    E.Xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    // The success is told in a box over the form: seen, then dismissed.
    QElapsedTimer t;
    t.start();
    QString boite;
    while (boite.isEmpty() && t.elapsed() < BorneMs && E.Enfant.state() == QProcess::Running) {
        for (const QString& f : E.Fenetres(QString(), 2000))
            if (f != fiche)
                boite = f;
        if (boite.isEmpty())
            QThread::msleep(100);
    }
    if (boite.isEmpty())
        E.Echec(QStringLiteral("pas de message après la réservation"));
    else {
        E.Capturer(boite, QStringLiteral("message"));
        E.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), boite});
        E.Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    }

    const QStringList attendu = {E.Assistant, QStringLiteral("reserver-url"), PrefixeNouveau,
                                 QStringLiteral("D:(A;;GX;;;BU)")};
    QFile fj(journal);
    const QStringList arguments =
        fj.open(QIODevice::ReadOnly) ? QString::fromUtf8(fj.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    if (arguments != attendu)
        E.Echec(QStringLiteral("pkexec a reçu « ") + arguments.join(u' ') + QStringLiteral(" »"));
    if (!E.Reservations().contains(PrefixeNouveau))
        E.Echec(QStringLiteral("la réservation n'est pas dans le magasin"));

    E.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), fiche});
    E.AttendreImage(
        fiche, [](const QImage& AImage) { return Bandes(AImage, VertFiltre).size() == 2; }, BorneMs);
    image = E.Capturer(fiche, QStringLiteral("reservee"));
    // The new prefix comes right after its neighbour of the same port, selected; the others keep
    // their green.
    vertes = Bandes(image, VertFiltre);
    if (vertes.size() != 2)
        E.Echec(QStringLiteral("%1 lignes vertes après la réservation au lieu de 2").arg(vertes.size()));
    else {
        const QRgb selection = image.pixel(200, vertes.back().bottom() + 5);
        if ((selection & 0xFFFFFF) == (VertFiltre & 0xFFFFFF) || (selection & 0xFFFFFF) == 0xFFFFFF ||
            Bandes(image, selection).size() != 1)
            E.Echec(QStringLiteral("la nouvelle réservation n'est pas la ligne choisie après sa voisine"));
    }

    // 3: "Fermer", at the bottom right of the form, ends the program.
    const int largeur = image.width(), hauteur = image.height();
    E.Cliquer(fiche, largeur - 58, hauteur - 23);
    if (!E.Enfant.waitForFinished(BorneMs)) {
        E.Echec(QStringLiteral("le programme ne finit pas après « Fermer »"));
        return 1;
    }
    if (E.Enfant.exitStatus() != QProcess::NormalExit || E.Enfant.exitCode() != 0)
        E.Echec(QStringLiteral("code de sortie %1").arg(E.Enfant.exitCode()));
    return E.Echecs.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fputs("orv-e2e-config <orventa-controleur> <assistant> <xdotool> <racine>\n", stderr);
        return 2;
    }
    if (::geteuid() != 0) {
        std::fputs("e2e_config: le magasin lu par l'outil doit être à root ; sans objet ici\n", stderr);
        return CodeSansObjet;
    }
    QGuiApplication application(argc, argv);
    TEssaiConfig essai;
    essai.Controleur = QString::fromLocal8Bit(argv[1]);
    essai.Assistant = QString::fromLocal8Bit(argv[2]);
    essai.ProgrammeXdotool = QString::fromLocal8Bit(argv[3]);
    essai.Racine = QString::fromLocal8Bit(argv[4]);
    essai.Ecrans = qEnvironmentVariable("ORV_E2E_ECRANS");
    const int code = Executer(essai);
    if (essai.Enfant.state() != QProcess::NotRunning) {
        essai.Enfant.kill();
        essai.Enfant.waitForFinished();
    }
    if (code == 0)
        std::fputs("e2e_config: fin, code 0\n", stdout);
    return code;
}
