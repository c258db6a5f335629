/*
 * Drives the running program through a list of steps polled from a timer, and provides the input
 * and X server helpers such steps use. Demarrer starts the poll; Sonder waits for the current
 * step's condition, moves the index on, then queues the action, so the next step can be polled
 * while that action sits in a modal loop. The first problem kept in FEchec decides the result and
 * ends the run through SIGTERM. Captures gather in FImages until EcrirePlanche lays them out.
 * Cliquer, Touche and Taper send Qt events inside the process, whereas the xdotool helpers go
 * through the X server.
 */
#include "ScenarioBureau.h"

#include "skin/widgets/KXMessagesNCheckBox.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <optional>

namespace orv::bureau {

namespace {
// A step whose condition becomes true is noticed at the next poll, so about 10 ms later at most
// while the event loop is free.
constexpr int PasSondeMs = 10;
// Time for pending painting to reach the screen before it is grabbed.
constexpr int AttenteAvantCaptureMs = 100;
constexpr int LargeurVignette = 640;
constexpr int HauteurLegende = 22;

// Flushed line by line, so the trace already shows the last step reached if the process ends
// abruptly.
void TracerScenario(const QString& ATexte)
{
    const QByteArray octets = (QStringLiteral("orv-e2e-bureau: ") + ATexte + u'\n').toUtf8();
    std::fwrite(octets.constData(), 1, size_t(octets.size()), stderr);
    std::fflush(stderr);
}
} // namespace

// Wires the timer without starting it: no step is looked at before Demarrer.
TScenarioBureau::TScenarioBureau(std::vector<TEtapeBureau> AEtapes, QString ADossierEcrans)
    : FEtapes(std::move(AEtapes)), FDossier(std::move(ADossierEcrans))
{
    FSonde.setInterval(PasSondeMs);
    QObject::connect(&FSonde, &QTimer::timeout, this, [this] { Sonder(); });
}

void TScenarioBureau::Demarrer()
{
    (void)QDir().mkpath(FDossier);
    // The keys typed through the server follow its layout: a French keyboard, as the program's
    // users have.
    if (const QString erreur = DisposerClavierFrancais(); !erreur.isEmpty())
        Signaler(erreur);
    // Started after the keyboard tool has finished, so that its run time is not charged to the
    // first step's bound.
    FDebutEtape.start();
    FSonde.start();
}

// Empty means success. The first recorded problem wins; without one, stopping before the last step
// is itself a failure, so a program that quits early does not pass. While the run is still going,
// this gives that same unfinished text.
QString TScenarioBureau::Echec() const
{
    if (!FEchec.isEmpty())
        return FEchec;
    if (!Termine())
        return QStringLiteral("le programme a pris fin à l'étape %1 %2")
            .arg(FEtapes[FIndice].Numero)
            .arg(FEtapes[FIndice].Nom);
    return QString();
}

// Later problems are traced but do not replace the first, which is usually the cause of the
// others. The run is not stopped here: the next Sonder sees FEchec and does it.
void TScenarioBureau::Signaler(const QString& AProbleme)
{
    TracerScenario(AProbleme);
    if (FEchec.isEmpty())
        FEchec = AProbleme;
}

void TScenarioBureau::Sonder()
{
    if (!FEchec.isEmpty()) {
        // A failed check ends the run as a missed bound does, rather than leaving the program
        // waiting for a step that will never be driven.
        FSonde.stop();
        std::raise(SIGTERM);
        return;
    }
    // Termine is tested before FEtapes is indexed, since FIndice moves past the last step once
    // that one has been started.
    if (FOccupe || Termine())
        return;
    const TEtapeBureau& etape = FEtapes[FIndice];
    // A step without a condition goes ahead at the first poll that reaches it.
    if (etape.Condition && !etape.Condition()) {
        // The time counts from the moment the previous step was passed, so it includes that step's
        // action. With a bound of 30000, a poll at 30000 ms still waits and one at 30001 fails.
        if (FDebutEtape.elapsed() > etape.BorneMs) {
            // A box the step did not wait for says why, even when another window covers it.
            QString boite;
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // A message box that implements INCheckBoxable gives its own text; another modal
                // window is named by its title.
                auto* texte = dynamic_cast<INCheckBoxable*>(modal);
                boite = QStringLiteral(" ; à l'écran : « %1 »")
                            .arg(texte ? texte->NCheckBox().TexteMessage() : modal->windowTitle());
            }
            Echouer(QStringLiteral("étape %1 %2 : rien après %3 ms%4")
                        .arg(etape.Numero)
                        .arg(etape.Nom)
                        .arg(etape.BorneMs)
                        .arg(boite));
        }
        return;
    }
    // The wait before a capture runs a nested event loop. A poll that came in during it would find
    // the same step still current and start it twice.
    FOccupe = true;
    if (etape.Capture) {
        LaisserTourner(AttenteAvantCaptureMs);
        // The number is padded to two digits so that files sorted by name follow the steps: step 3
        // begins with "03-", and step 10 named securite gives "10-securite.png".
        Capturer(QStringLiteral("%1-%2.png").arg(etape.Numero, 2, 10, QLatin1Char('0')).arg(etape.Nom));
    }
    TracerScenario(QStringLiteral("étape %1 %2").arg(etape.Numero).arg(etape.Nom));
    // On before the action: an action that opens a modal loop is driven by the next step. The
    // action runs from a call of its own, since the toolkit never fires a timer again from a
    // loop nested in that timer's own handler: the poll would stop for as long as the modal.
    ++FIndice;
    // The next step's bound starts now, before the action has run. etape still refers to the step
    // just passed, as the reference was taken before the index moved.
    FDebutEtape.restart();
    FOccupe = false;
    if (etape.Action)
        QTimer::singleShot(0, this, etape.Action);
}

// Without a primary screen nothing is captured and no problem is reported. An image that cannot be
// written is reported but still kept for the sheet.
void TScenarioBureau::Capturer(const QString& ANomFichier)
{
    QScreen* ecran = QGuiApplication::primaryScreen();
    if (ecran == nullptr)
        return;
    // Window 0 stands for the whole screen, so boxes and other windows lying over the program
    // appear in the image too.
    const QImage image = ecran->grabWindow(0).toImage();
    if (!image.save(QDir(FDossier).filePath(ANomFichier), "PNG"))
        Signaler(QStringLiteral("échec de l'écriture de ") + ANomFichier);
    FImages.emplace_back(ANomFichier, image);
}

void TScenarioBureau::Echouer(const QString& AMessage)
{
    // Reported before the capture, so that this message stays the recorded failure even if the
    // image cannot be written.
    Signaler(AMessage);
    Capturer(QStringLiteral("echec-") + FEtapes[FIndice].Nom + QStringLiteral(".png"));
    // Stopped before the signal, or the next poll would see FEchec and raise SIGTERM a second
    // time.
    FSonde.stop();
    // The program's own stop: a dialog still open is cancelled and the stop sequence runs.
    std::raise(SIGTERM);
}

// Having no image counts as success, and no file is written then; otherwise the result tells
// whether the sheet was saved.
bool TScenarioBureau::EcrirePlanche() const
{
    if (FImages.empty())
        return true;
    constexpr int colonnes = 2;
    int hauteurVignette = 0;
    // The tallest thumbnail sets one height for all rows, so images of different proportions do
    // not overlap. A 1920 by 1080 capture becomes 640 by 360.
    for (const auto& image : FImages)
        hauteurVignette = std::max(hauteurVignette, image.second.scaledToWidth(LargeurVignette).height());
    // Rounds up so that an odd last image gets a row: 5 images in 2 columns give (5 + 1) / 2 = 3
    // rows.
    const int lignes = int((FImages.size() + colonnes - 1) / colonnes);
    QImage planche(colonnes * LargeurVignette, lignes * (hauteurVignette + HauteurLegende), QImage::Format_RGB32);
    planche.fill(Qt::white);
    QPainter peintre(&planche);
    for (size_t i = 0; i < FImages.size(); ++i) {
        // Fills row by row: with thumbnails 360 high, image 3 lands in column 1 of row 1, at x =
        // 640 and y = 360 + 22 = 382.
        const int x = int(i % colonnes) * LargeurVignette;
        const int y = int(i / colonnes) * (hauteurVignette + HauteurLegende);
        peintre.drawText(QRect(x + 4, y, LargeurVignette - 8, HauteurLegende), Qt::AlignVCenter, FImages[i].first);
        peintre.drawImage(QPoint(x, y + HauteurLegende),
                          FImages[i].second.scaledToWidth(LargeurVignette, Qt::SmoothTransformation));
    }
    // The painter is closed before saving, so that the drawing on the sheet is complete.
    peintre.end();
    return planche.save(QDir(FDossier).filePath(QStringLiteral("planche.png")), "PNG");
}

// ---- what a step does

QWidget* FenetreVisible(const QString& ANom)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == ANom)
            return w;
    return nullptr;
}

// An empty ANom accepts whichever modal window is active; otherwise the object name must match
// exactly.
QWidget* ModalActif(const QString& ANom)
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->isVisible() && (ANom.isEmpty() || modal->objectName() == ANom) ? modal : nullptr;
}

// A null AFenetre means the application's focused widget. A window given without a focused widget
// receives nothing; there is no fallback to the application's.
void Taper(QWidget* AFenetre, const QString& ATexte)
{
    QWidget* cible = AFenetre ? AFenetre->focusWidget() : QApplication::focusWidget();
    if (cible == nullptr)
        return;
    // The text rides on the events: a key code is not needed for a field to take it, and
    // characters outside ASCII go through as they are.
    for (const QChar c : ATexte) {
        // Qt's letter key codes are those of the capitals, so 'a' gives 0x41, Qt::Key_A. A
        // character such as 'é' gets 0 and is carried by its text alone.
        const int touche = c.unicode() < 0x80 ? c.toUpper().unicode() : 0;
        QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(cible, &appui);
        QKeyEvent relache(QEvent::KeyRelease, touche, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(cible, &relache);
    }
}

namespace {

// Runs a tool to its end and returns an empty string on success, otherwise the text of the
// problem; the X helpers below pass this convention on. The call blocks the calling thread for up
// to 30 seconds, so no poll runs meanwhile. ASortie is written on success alone.
QString LancerOutilX(const QString& AOutil, const QStringList& AArguments, QString* ASortie = nullptr)
{
    const QString chemin = QStandardPaths::findExecutable(AOutil);
    if (chemin.isEmpty())
        return AOutil + QStringLiteral(" est absent (scripts/install-deps)");
    QProcess outil;
    outil.start(chemin, AArguments);
    if (!outil.waitForFinished(30000) || outil.exitStatus() != QProcess::NormalExit || outil.exitCode() != 0)
        return AOutil + QStringLiteral(" a échoué : ") + QString::fromUtf8(outil.readAllStandardError());
    if (ASortie != nullptr)
        *ASortie = QString::fromUtf8(outil.readAllStandardOutput());
    return QString();
}

// The whole number after "<ALibelle>:" on a line of xwininfo's answer.
std::optional<int> ValeurXwininfo(const QString& ASortie, const QString& ALibelle)
{
    // The label is escaped so that it is matched literally, and the sign is accepted because a
    // window partly off the screen has negative coordinates.
    const QRegularExpression motif(QRegularExpression::escape(ALibelle) + QStringLiteral(":\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = motif.match(ASortie);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

} // namespace

QString LirePlaceAuServeurX(QWidget* AFenetre, TPlaceX& APlace)
{
    if (AFenetre == nullptr)
        return QStringLiteral("aucune fenêtre");
    const QString id = QString::number(AFenetre->winId());
    QString sortie;
    if (const QString erreur = LancerOutilX(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, &sortie);
        !erreur.isEmpty())
        return erreur;
    const std::optional<int> x = ValeurXwininfo(sortie, QStringLiteral("Absolute upper-left X"));
    const std::optional<int> y = ValeurXwininfo(sortie, QStringLiteral("Absolute upper-left Y"));
    const std::optional<int> l = ValeurXwininfo(sortie, QStringLiteral("Width"));
    const std::optional<int> h = ValeurXwininfo(sortie, QStringLiteral("Height"));
    if (!x || !y || !l || !h)
        return QStringLiteral("xwininfo sans la place de la fenêtre : ") + sortie;
    // Set before the frame is asked for: if xprop then fails, Client already holds the new place
    // while Cadre keeps its former value.
    APlace.Client = QRect(*x, *y, *l, *h);
    if (const QString erreur = LancerOutilX(QStringLiteral("xprop"),
                                            {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}, &sortie);
        !erreur.isEmpty())
        return erreur;
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom", or "not found" without a manager.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(sortie);
    // xprop lists left, right, top, bottom, but QMargins takes left, top, right, bottom, hence
    // captures 1, 3, 2, 4. An answer of 1, 2, 24, 3 becomes left 1, top 24, right 2, bottom 3. No
    // match gives zero margins, not an error.
    APlace.Cadre = m.hasMatch() ? QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(),
                                           m.captured(4).toInt())
                                : QMargins();
    return QString();
}

QString LireZoneDeTravailAuServeurX(QRect& AZone)
{
    QString sortie;
    if (const QString erreur =
            LancerOutilX(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}, &sortie);
        !erreur.isEmpty())
        return erreur;
    // "_NET_WORKAREA(CARDINAL) = x, y, width, height[, …]"
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(sortie);
    if (!m.hasMatch())
        return QStringLiteral("pas de zone de travail sur la fenêtre racine : ") + sortie;
    // The first four numbers are used, so with several desktops this is the first one's area.
    // AZone is left untouched on the error paths above.
    AZone = QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    return QString();
}

// AFenetre is the window's identifier as text, not a widget. The values are sent as 32-bit
// cardinals joined by commas: 1 and 2 become "1,2".
QString PoserProprieteX(const QString& AFenetre, const QString& APropriete, const QList<int>& AValeurs)
{
    QStringList valeurs;
    for (const int v : AValeurs)
        valeurs << QString::number(v);
    return LancerOutilX(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), AFenetre, QStringLiteral("-f"), APropriete, QStringLiteral("32c"),
                         QStringLiteral("-set"), APropriete, valeurs.join(u',')});
}

// The layout is set on the X server itself, so it also applies to the server's other clients.
QString DisposerClavierFrancais()
{
    return LancerOutilX(QStringLiteral("setxkbmap"), {QStringLiteral("fr")});
}

// Turns a text into the key names xdotool expects, one per character and in order: "a-é" gives a,
// minus, eacute.
QStringList TouchesDuTexte(const QString& ATexte)
{
    static const std::pair<char16_t, const char*> speciales[] = {
        {u'é', "eacute"}, {u'è', "egrave"}, {u'ê', "ecircumflex"}, {u'à', "agrave"}, {u'ç', "ccedilla"},
        {u'ù', "ugrave"}, {u' ', "space"},  {u'-', "minus"},       {u'_', "underscore"}, {u'.', "period"},
        {u'@', "at"},     {u'\'', "apostrophe"},
    };
    QStringList touches;
    for (const QChar c : ATexte) {
        // The ASCII bound is needed because isLetterOrNumber is also true for 'é', which must go
        // through the table to get its name.
        if (c.unicode() < 0x80 && c.isLetterOrNumber()) {
            touches << QString(c);
            continue;
        }
        const char* nom = nullptr;
        for (const auto& [caractere, n] : speciales)
            if (c.unicode() == caractere)
                nom = n;
        // A capital accented letter is Shift with its small letter's key on no French key: kept
        // out of the runs' texts.
        touches << (nom ? QString::fromLatin1(nom) : QString(c));
    }
    return touches;
}

// The keys go to whichever window has the X input focus, so that focus must be in place first, for
// instance through FocaliserAuServeurX.
QString TaperAuClavier(const QStringList& ATouches)
{
    return LancerOutilX(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                              QStringLiteral("20")} +
                                                       ATouches);
}

QString CliquerAuServeurX(QWidget* ACible, QPoint APoint)
{
    if (ACible == nullptr)
        return QStringLiteral("rien à cliquer");
    // A negative x asks for the centre of the widget. Other points are in the widget's own
    // coordinates and are converted to the screen's for xdotool.
    const QPoint point = ACible->mapToGlobal(APoint.x() < 0 ? ACible->rect().center() : APoint);
    // With --sync the click waits until the pointer has moved; otherwise it could land at the
    // former position.
    return LancerOutilX(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                    QString::number(point.x()), QString::number(point.y()),
                                                    QStringLiteral("click"), QStringLiteral("1")});
}

QString FocaliserAuServeurX(QWidget* AFenetre)
{
    if (AFenetre == nullptr)
        return QStringLiteral("aucune fenêtre");
    // Sets the X input focus directly, whereas Activer asks through Qt and waits for the window to
    // become active.
    return LancerOutilX(QStringLiteral("xdotool"),
                        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(AFenetre->winId())});
}

void Touche(QWidget* ACible, int ATouche)
{
    if (ACible == nullptr)
        return;
    // A real Return press carries a carriage return as its text, so the event does too. Other keys
    // get no text, which makes this helper unfit for typing characters; Taper does that.
    const QString texte = ATouche == Qt::Key_Return ? QStringLiteral("\r") : QString();
    QKeyEvent appui(QEvent::KeyPress, ATouche, Qt::NoModifier, texte);
    QCoreApplication::sendEvent(ACible, &appui);
    QKeyEvent relache(QEvent::KeyRelease, ATouche, Qt::NoModifier, texte);
    QCoreApplication::sendEvent(ACible, &relache);
}

void Cliquer(QWidget* ACible, QPoint APoint)
{
    if (ACible == nullptr)
        return;
    // Same convention as CliquerAuServeurX: a negative x means the centre. The events are sent
    // straight to ACible, so a window covering it does not intercept them.
    const QPointF local = APoint.x() < 0 ? QPointF(ACible->rect().center()) : QPointF(APoint);
    const QPointF global = ACible->mapToGlobal(local);
    QMouseEvent appui(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ACible, &appui);
    // The press may have run a modal loop and freed the widget meanwhile.
    QPointer<QWidget> cible(ACible);
    if (!cible)
        return;
    QMouseEvent relache(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cible, &relache);
}

// False for a null window, or when it has not become active within 5 seconds.
bool Activer(QWidget* AFenetre)
{
    if (AFenetre == nullptr)
        return false;
    AFenetre->raise();
    AFenetre->activateWindow();
    return QTest::qWaitForWindowActive(AFenetre, 5000);
}

// Waits while still handling events, so timers and queued actions, including the scenario's, can
// run before it returns. Callers must expect the state of the program to have changed.
void LaisserTourner(int AMs)
{
    QEventLoop boucle;
    QTimer::singleShot(AMs, &boucle, &QEventLoop::quit);
    boucle.exec();
}

} // namespace orv::bureau
