/*
 * Connects the core's hooks to Qt's widgets, so that the core can create the GUI application, list
 * windows, show boxes and trigger actions through plain function objects. InstallerHooksGraphiques
 * assigns the hooks and runs none of them. The font and the translations are set later, when the
 * CreerApplication hook has built the QApplication they need.
 */
#include "platform/graphique/HooksEcran.h"

#include "platform/app/Application.h"
#include "platform/app/ApplicationQt.h"
#include "platform/app/HooksGraphiques.h"
#include "platform/graphique/BoiteMessageEcran.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolTip>
#include <QTranslator>
#include <QUrl>
#include <QVariant>
#include <QWidget>

namespace orv {

void AppliquerPoliceEcrans()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    // In pixels, as the layouts are: 9 points at 96 dots per inch, whatever the screen's setting.
    QFont police(QStringLiteral("Arial"));
    police.setPixelSize(12);
    police.setStyleHint(QFont::SansSerif);
    QApplication::setFont(police);
}

bool ChargerTraductionsQt()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return false;
    // Parented to the application, because installTranslator takes no ownership and the translator
    // must live as long as it is installed.
    auto* traducteur = new QTranslator(application);
    // Looks for qtbase_fr_FR, then for less specific names such as qtbase_fr.
    if (!traducteur->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducteur;
        return false;
    }
    QCoreApplication::installTranslator(traducteur);
    return true;
}

void InstallerHooksGraphiques()
{
    TypeHooksGraphiques& hooks = HooksGraphiques();
    hooks.CreerApplication = [](int& AArgc, char** AArgv,
                                TApplication& AProprietaire) -> std::unique_ptr<QCoreApplication> {
        auto application = std::make_unique<TApplicationQt<QApplication>>(AArgc, AArgv, AProprietaire);
        // Closing the last window must not end the event loop by itself.
        QApplication::setQuitOnLastWindowClosed(false);
        // Both calls need the application just built; if the translations are missing, the program
        // goes on with Qt's untranslated texts.
        AppliquerPoliceEcrans();
        (void)ChargerTraductionsQt();
        return application;
    };
    hooks.FenetresPrincipales = [] {
        QList<QObject*> fenetres;
        // Without a widget application there are no windows to list, and the answer is empty.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
            return fenetres;
        for (QWidget* fenetre : QApplication::topLevelWidgets())
            fenetres.append(fenetre);
        return fenetres;
    };
    hooks.CacherFenetresSurgissantes = [] {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
            return;
        QToolTip::hideText();
        // Hiding a pop-up takes it off the stack of pop-ups; the guard stops at one that stays.
        QWidget* precedente = nullptr;
        for (QWidget* surgissante = QApplication::activePopupWidget(); surgissante && surgissante != precedente;
             surgissante = QApplication::activePopupWidget()) {
            precedente = surgissante;
            surgissante->hide();
        }
    };
    hooks.MontrerBoite = MontrerBoiteEcran;
    hooks.DeclencherAction = [](QObject* AObjet, QObject* AEmetteur) {
        auto* action = qobject_cast<QAction*>(AObjet);
        if (!action)
            return;
        // A sender other than the action travels as the action's data for the time of the click.
        if (AEmetteur && AEmetteur != action) {
            // The old data is put back once trigger returns: a slot connected directly reads the
            // sender during the call, a queued one would find the old data.
            const QVariant avant = action->data();
            action->setData(QVariant::fromValue(AEmetteur));
            action->trigger();
            action->setData(avant);
        } else
            action->trigger();
    };
    hooks.ApplicationActive = [] {
        // The cast comes first, so that a console application answers false without asking for a
        // GUI state.
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
               QGuiApplication::applicationState() == Qt::ApplicationActive;
    };
    hooks.PositionGlobaleSouris = [](QEvent* AEvenement) {
        // The caller must pass a mouse event: the cast does not test the type.
        return static_cast<QMouseEvent*>(AEvenement)->globalPosition().toPoint();
    };
    hooks.AjouterAuMemo = [](QPlainTextEdit* AMemo, const QString& ATexte) {
        AMemo->appendPlainText(ATexte);
        // Brings the last line into view, even when the user had scrolled up.
        AMemo->verticalScrollBar()->setValue(AMemo->verticalScrollBar()->maximum());
    };
    hooks.OuvrirFichierLocal = [](const QString& AChemin) { QDesktopServices::openUrl(QUrl::fromLocalFile(AChemin)); };
}

} // namespace orv
