/*
 * Runs TApplicationTramontis from set-up to stop and compares the order of its steps, then checks
 * its private temporary folder and the one registered application. A sample application and its
 * services write to a single journal, while lambdas chosen by the test raise exceptions, post
 * messages or end the loop. Executer drives the steps; the journal, the messages shown and the
 * exceptions reported are compared afterwards. The GUI application, the service list and the
 * extension dictionary are shared by the whole process, so the fixture sets them up before a run
 * and clears them after it.
 */
#include "application/ApplicationTramontis.h"

#include "application/ServicesApplication.h"
#include "foundation/GestionMessageSimple.h"
#include "platform/rtl/Debogueur.h"
#include "platform/vcl/BoiteMessage.h"
#include "serialisation/InvocateurMultiple.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "tests/support/InformationApplicationEssai.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

using enum TServicesApplication::TypeGenreService;
using enum TServicesApplication::TypePriorite;

// The GUI application of the test program (one toolkit per process), its queue drained.
TApplication& ApplicationGui()
{
    // This reference leads to the one GUI object of the process, so a handler set by an earlier
    // test could still be in place. The state is reset and OnException cleared before the first
    // pass, because a message left in the queue may run during it.
    TApplication* application = &ApplicationGuiEssai();
    application->Reinitialiser();
    application->OnException = nullptr;
    // ADone at False says that idle work remains, so a pass returns even when the queue is empty.
    // Without this handler HandleMessage could wait for a message that is not coming.
    application->OnIdle = [](TObject*, bool& ADone) { ADone = false; };
    for (int i = 0; i < 3; ++i)
        application->HandleMessage();
    application->OnIdle = nullptr;
    return *application;
}

// A sample application: it writes its steps in the journal and does at each what the test asks.
class TApplicationEssai : public TApplicationTramontis
{
    ORV_CLASSE(TApplicationEssai, TApplicationTramontis)
public:
    // Information stays null unless the test sets it, so a run without any description of the
    // application is also covered.
    Ref<IInformationApplication> GetInformationApplication() override { return Information; }
    bool DoitAbandonnerExecution() override
    {
        Journal << QStringLiteral("Abandon?");
        return Abandonner;
    }
    void Initialiser() override
    {
        Journal << QStringLiteral("Initialiser");
        // The base set-up comes before AInitialisation. An exception raised by the test therefore
        // finds the set-up already done, and the stop has something real to undo.
        TApplicationTramontis::Initialiser();
        if (AInitialisation)
            AInitialisation();
    }
    void Demarrer() override
    {
        Journal << QStringLiteral("Demarrer");
        if (AuDemarrage)
            AuDemarrage();
    }
    void BoucleMessages() override
    {
        // The entry is written before the base loop is entered, so "Boucle" stands ahead of
        // everything the services and the posted messages add.
        Journal << QStringLiteral("Boucle");
        TApplicationTramontis::BoucleMessages();
    }
    void Finaliser() override
    {
        Journal << QStringLiteral("Finaliser");
        TApplicationTramontis::Finaliser();
    }

    void Demarre(TObject* ASender)
    {
        Journal << QStringLiteral("Démarrage");
        Emetteur = ASender;
    }
    void Ferme() { Journal << QStringLiteral("Fermeture"); }

    QStringList Journal;
    bool Abandonner = false;
    std::function<void()> AInitialisation;
    std::function<void()> AuDemarrage;
    Ref<IInformationApplication> Information;
    TObject* Emetteur = nullptr;
};

// A service whose work the test chooses; it may answer False to keep the loop turning.
class TServiceEssai : public TServiceTramontis
{
public:
    // The service keeps a reference to the application's journal, not a copy. Its entries fall in
    // order among the steps of the application, and the service must be freed before the
    // application that owns the list.
    TServiceEssai(const QString& ANom, QStringList& AJournal) : TServiceTramontis(ANom, nullptr), FJournal(AJournal) {}
    // The base call stands on the left of the &&, so the work is still done when Reponse is False;
    // only the answer given to the loop changes.
    bool Invoquer() override { return TServiceTramontis::Invoquer() && Reponse; }

    std::function<void()> Travail;
    bool Reponse = true;
    int Invocations = 0;

protected:
    void ExecuterService(Ref<IErreur>&) override
    {
        // The count goes up before the entry is written and before Travail is called. The first
        // run of service "D" is thus "D1", and its work reads Invocations as 1.
        ++Invocations;
        FJournal << GetNom() + QString::number(Invocations);
        if (Travail)
            Travail();
    }

private:
    QStringList& FJournal;
};

// A message handler that records what it is asked to show.
class TGestionEssai : public TObjetInterfacable, public IGestionMessageSimple
{
    ORV_INTERFACES(TObjetInterfacable, IGestionMessageSimple)
public:
    // Records the text, title, buttons and kind, then answers mrOk without opening a box, so that
    // a run is never held up by a message. Genre leaves its starting value of 255 only through
    // this method.
    int32_t Afficher(bool, const QString& ATexte, bool, bool, QWidget*, TypeBoutonsMessage ABoutons, uint8_t AGenre,
                     const QString& ATitre) override
    {
        Textes << ATexte;
        Titres << ATitre;
        Boutons = ABoutons;
        Genre = AGenre;
        return mrOk;
    }
    int32_t AfficherAvecDelai(const QString& ATexte, const QString&, bool, TypeBoutonsMessage, uint8_t,
                              int32_t) override
    {
        Textes << ATexte;
        return mrOk;
    }
    bool GetOptionGestion() override { return false; }

    QStringList Textes;
    QStringList Titres;
    TypeBoutonsMessage Boutons;
    uint8_t Genre = 255;
};

class ApplicationTramontis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Gui = &ApplicationGui();
        // The service list is emptied first, so that services registered by an earlier test are
        // not run by the loop of this one.
        TServicesApplication::Finaliser();
        Gestion = CreerRef<TGestionEssai>();
        // Messages reach the test through this extension: the stack registered here is built on
        // Gestion. It is process-wide, so TearDown has to withdraw it again.
        TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID,
                                                           CreerRef<TPileGestionMessageSimple>(Gestion.get()));
        Application.reset(Creer<TApplicationEssai>());
        Application->GetNotificationDemarrage()->Ajouter(
            TNotifyEvent::De<&TApplicationEssai::Demarre>(Application.get()));
        Application->GetNotificationFermeture()->Ajouter(
            TNotifFermetureApplication::De<&TApplicationEssai::Ferme>(Application.get()));
        // The handler captures the fixture, which is destroyed after the test while the GUI object
        // lives on. TearDown must therefore clear it.
        Gui->OnException = [this](TObject*, const std::exception& AException) {
            Exceptions << MessageException(AException);
        };
    }
    void TearDown() override
    {
        // The order matters here. The services leave the process-wide list while they still exist,
        // then they are freed, and only then the application, whose journal they refer to.
        for (auto& service : FServices)
            TServicesApplication::Enlever(service.get());
        FServices.clear();
        Application.reset();
        TServicesApplication::Finaliser();
        TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID);
        Gui->OnException = nullptr;
        Gui->OnIdle = nullptr;
        Gui->Reinitialiser();
    }

    TServiceEssai* Service(const QString& ANom, TServicesApplication::TypeGenreService AGenre)
    {
        // FServices owns the service and the list receives the plain pointer. Every service gets
        // priority PS_2, so a test varies only the kind of service.
        FServices.emplace_back(Creer<TServiceEssai>(ANom, Application->Journal));
        TServicesApplication::Ajouter(FServices.back().get(), AGenre, PS_2, true);
        return FServices.back().get();
    }
    // Counts whole entries, not parts of them: asking for "I3" does not count "I30".
    int Nombre(const QString& AEntree) const { return int(Application->Journal.count(AEntree)); }

    TApplication* Gui = nullptr;
    Ref<TGestionEssai> Gestion;
    TObjetPossede<TApplicationEssai> Application;
    QStringList Exceptions;

private:
    std::vector<TObjetPossede<TServiceEssai>> FServices;
};

} // namespace

TEST_F(ApplicationTramontis, RunSetsUpLoopsWithTheIdleServicesAndStops)
{
    auto information = CreerRef<TInformationApplicationEssai>(TypeVersion{7, 2, 1, 5});
    Application->Information = information;
    TServiceEssai* defaut = Service(QStringLiteral("D"), S_Defaut);
    TServiceEssai* inactivite = Service(QStringLiteral("I"), S_OnIdle);
    // The loop turns without waiting: the idle service answers False.
    inactivite->Reponse = false;
    bool informationPubliee = false;
    // AuDemarrage runs inside Demarrer, after Initialiser, so this records whether the description
    // is already published when the start step begins.
    Application->AuDemarrage = [&] {
        informationPubliee = GetInformationApplication() == Ref<IInformationApplication>(information);
    };
    // The first two runs of D post a message, handled at once by the same pass: the next pass
    // finds the queue was not empty and leaves D out; the third idle ends the loop.
    defaut->Travail = [&] {
        // The call is queued, not made directly, so "M" can enter the journal only when the loop
        // delivers it. D1 and D2 each post one, which gives the two "M" entries expected below.
        if (defaut->Invocations <= 2)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&] { Application->Journal << QStringLiteral("M"); },
                Qt::QueuedConnection);
    };
    bool fermeEnBoucle = false;
    inactivite->Travail = [&] {
        EXPECT_TRUE(Gui->Running);
        // The third idle run asks for the end of the loop. Running is still expected to be true on
        // entry to that run, since Terminate has not been called yet.
        if (inactivite->Invocations == 3) {
            Gui->Terminate();
            fermeEnBoucle = true;
        }
    };

    Application->Executer();

    EXPECT_TRUE(informationPubliee);
    EXPECT_TRUE(fermeEnBoucle);
    // The whole order is fixed here. "Démarrage" follows "D1" and "M", so the start notification
    // is sent from within the first pass and not before the loop. "D4" and "D5" follow "I3": the
    // default service still runs after Terminate has been called, and before "Finaliser".
    EXPECT_EQ(Application->Journal,
              QStringList({"Abandon?", "Initialiser", "Demarrer", "Boucle", "D1", "M", "Démarrage", "I1", "D2", "M",
                           "I2", "D3", "I3", "D4", "D5", "Finaliser", "Fermeture"}));
    // The notification must name the application as its sender, not the GUI object or null.
    EXPECT_EQ(Application->Emetteur, Application.get());
    // Stopped, unhooked, the description withdrawn; nothing was shown.
    EXPECT_FALSE(defaut->GetServiceActif());
    EXPECT_FALSE(inactivite->GetServiceActif());
    EXPECT_FALSE(Gui->Running);
    EXPECT_FALSE(Gui->OnIdle);
    EXPECT_EQ(Application->GetNiveauInitialisation(), 0);
    EXPECT_FALSE(GetInformationApplication());
    EXPECT_TRUE(Gestion->Textes.isEmpty());
    EXPECT_TRUE(Exceptions.isEmpty());
}

TEST_F(ApplicationTramontis, LaunchFailuresEndTheRunAndTheStopStillRuns)
{
    // This is the journal of a run whose start step failed. The loop is still entered and
    // "Démarrage" still sent, yet the run ends although no service calls Terminate.
    const QStringList avecBoucle{"Abandon?",  "Initialiser", "Demarrer", "Boucle",
                                 "Démarrage", "Finaliser",   "Fermeture"};
    struct TCas
    {
        const char* Nom;
        std::function<void(TApplicationEssai&)> Preparer;
        QStringList Journal;
        QStringList Messages;
    };
    // The cases differ in what is shown and how far the run goes. EAbort and an exception without
    // a text show nothing, while an exception with a text shows that text once. A refusal to run
    // leaves only "Abandon?", with no set-up and no stop. An object that is not an Exception, here
    // std::runtime_error, skips "Boucle" but still passes through the stop.
    const TCas cas[] = {
        {"abandon", [](TApplicationEssai& A) { A.Abandonner = true; }, {"Abandon?"}, {}},
        {"EAbort", [](TApplicationEssai& A) { A.AuDemarrage = [] { throw EAbort(); }; }, avecBoucle, {}},
        {"Exception",
         [](TApplicationEssai& A) {
             A.AuDemarrage = [] { throw EConvertError(QStringLiteral("Lancement impossible")); };
         },
         avecBoucle,
         {"Lancement impossible"}},
        {"Exception sans message",
         [](TApplicationEssai& A) { A.AuDemarrage = [] { throw Exception(); }; },
         avecBoucle,
         {}},
        {"Exception à l'initialisation",
         [](TApplicationEssai& A) {
             // The base set-up has succeeded by the time this is raised. "Demarrer" is then
             // missing from the expected journal while "Finaliser" is present, and the
             // initialisation level must still come back to 0.
             A.AInitialisation = [] { throw Exception(QStringLiteral("Initialisation impossible")); };
         },
         {"Abandon?", "Initialiser", "Boucle", "Démarrage", "Finaliser", "Fermeture"},
         {"Initialisation impossible"}},
        {"autre objet levé",
         [](TApplicationEssai& A) { A.AuDemarrage = [] { throw std::runtime_error("autre"); }; },
         {"Abandon?", "Initialiser", "Demarrer", "Finaliser", "Fermeture"},
         {}},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The framework has already called SetUp once, so each turn first clears that state and
        // then builds a new application. The state of the last case is cleared by the framework's
        // own TearDown.
        TearDown();
        SetUp();
        c.Preparer(*Application);
        Application->Executer();
        EXPECT_EQ(Application->Journal, c.Journal);
        EXPECT_EQ(Gestion->Textes, c.Messages);
        // Kind, buttons and titles are recorded only when a message is shown, so in the silent
        // cases there is nothing to compare.
        if (!c.Messages.isEmpty()) {
            EXPECT_EQ(Gestion->Genre, GMS_Notice);
            EXPECT_EQ(Gestion->Boutons, TypeBoutonsMessage{TypeBoutonMessage::BMS_OK});
            EXPECT_EQ(Gestion->Titres, QStringList({QString()}));
        }
        EXPECT_EQ(Application->GetNiveauInitialisation(), 0);
        EXPECT_FALSE(Gui->OnIdle);
    }
}

TEST_F(ApplicationTramontis, AnExceptionInAPassGoesToTheHandlerAndTheLoopGoesOn)
{
    TServiceEssai* defaut = Service(QStringLiteral("D"), S_Defaut);
    TServiceEssai* inactivite = Service(QStringLiteral("I"), S_OnIdle);
    inactivite->Reponse = false;
    // Two failures are placed at opposite ends of the run: one in the very first pass, one after
    // Terminate. The second is a plain std::runtime_error, so the handler must also receive
    // exceptions that are not of the program's own classes.
    defaut->Travail = [&] {
        if (defaut->Invocations == 1)
            throw EConvertError(QStringLiteral("panne du service"));
        // The last run raising too: the services are stopped all the same.
        if (Gui->Terminated())
            throw std::runtime_error("fin");
    };
    inactivite->Travail = [&] {
        if (inactivite->Invocations == 3)
            Gui->Terminate();
    };
    Application->Executer();
    // The list is compared whole, so each failure has to be reported exactly once and in this
    // order.
    EXPECT_EQ(Exceptions, QStringList({QStringLiteral("panne du service"), QStringLiteral("fin")}));
    // Reaching the third idle run shows that the loop survived the failure of D1. The start
    // notification must also be sent once, though the first pass raised.
    EXPECT_EQ(Nombre(QStringLiteral("I3")), 1);
    EXPECT_EQ(Nombre(QStringLiteral("Démarrage")), 1);
    EXPECT_FALSE(defaut->GetServiceActif());
    EXPECT_FALSE(inactivite->GetServiceActif());
}

TEST_F(ApplicationTramontis, WhatAPostedCallOrATimerRaisesGoesToTheHandlerAndTheLoopGoesOn)
{
    TServiceEssai* inactivite = Service(QStringLiteral("I"), S_OnIdle);
    inactivite->Reponse = false;
    int codeBoite = -1;
    bool relance = false;
    // The work goes through three stages told apart by Invocations, the number of exceptions and
    // relance: raise three exceptions, post one more call once all three are reported, then stop
    // when that call has been delivered.
    inactivite->Travail = [&] {
        if (inactivite->Invocations == 1) {
            // A modal box in front: its own loop delivers what fails, and stays open until the
            // user closes it.
            QEventLoop boite;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { throw EConvertError(QStringLiteral("appel posté")); },
                Qt::QueuedConnection);
            QTimer::singleShot(0, [] { throw std::runtime_error("minuterie"); });
            QTimer utilisateur;
            // A timer at 0 fires again on each turn of the box's loop and watches for the two
            // expected reports. Only this exit gives 7, so another value in codeBoite would mean
            // that the box was closed by something else.
            QObject::connect(&utilisateur, &QTimer::timeout, [&] {
                if (Exceptions.size() == 2)
                    boite.exit(7);
            });
            utilisateur.start(0);
            codeBoite = boite.exec();
            // Then in the main loop itself.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { throw 42; }, Qt::QueuedConnection);
        } else if (Exceptions.size() == 3 && !relance) {
            // All reported: the loop still delivers what is posted after them.
            relance = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&] { Application->Journal << QStringLiteral("après"); },
                Qt::QueuedConnection);
        } else if (Nombre(QStringLiteral("après")) == 1 || inactivite->Invocations == 10000) {
            // (or a loop that no longer delivers anything)
            Gui->Terminate();
        }
    };
    Application->Executer();
    EXPECT_EQ(codeBoite, 7);
    // The order of a timer and a posted call is the toolkit's.
    ASSERT_EQ(Exceptions.size(), 3);
    // Only the first two entries are sorted, since their order is not fixed. The third was posted
    // after the box had closed and must be last; it is an int, which has no message of its own,
    // hence the general text.
    QStringList dansLaBoite = Exceptions.mid(0, 2);
    dansLaBoite.sort();
    EXPECT_EQ(dansLaBoite, QStringList({QStringLiteral("appel posté"), QStringLiteral("minuterie")}));
    EXPECT_EQ(Exceptions[2], QStringLiteral("Exception inconnue"));
    EXPECT_EQ(Nombre(QStringLiteral("après")), 1);
    EXPECT_EQ(Nombre(QStringLiteral("Finaliser")), 1);
}

TEST_F(ApplicationTramontis, StartNotificationFiresOnceHoweverLongTheLoopTurns)
{
    TServiceEssai* inactivite = Service(QStringLiteral("I"), S_OnIdle);
    inactivite->Reponse = false;
    inactivite->Travail = [&] {
        // The service answers False throughout, so the 200 runs follow each other without waiting.
        // The single "Démarrage" then shows that the notification is not repeated at each pass.
        if (inactivite->Invocations == 200)
            Gui->Terminate();
    };
    Application->Executer();
    EXPECT_EQ(Nombre(QStringLiteral("I200")), 1);
    EXPECT_EQ(Nombre(QStringLiteral("Démarrage")), 1);
}

TEST_F(ApplicationTramontis, IdleHandlerChainsAndOnlyTheOutermostSetUpHooks)
{
    auto information = CreerRef<TInformationApplicationEssai>();
    Application->Information = information;
    QStringList appels;
    bool donePrecedent = true;
    // This handler must be in place before Initialiser, which installs the application's own hook
    // in the same property and is expected to keep calling this one.
    Gui->OnIdle = [&](TObject*, bool& ADone) {
        appels << QStringLiteral("précédent");
        ADone = ADone && donePrecedent;
    };
    Application->SetOnIdleSupplementaire([&](TObject*, bool&) { appels << QStringLiteral("supplémentaire"); });
    TServiceEssai* inactivite = Service(QStringLiteral("I"), S_OnIdle);

    // The two calls stand for nested set-ups. The level goes from 0 to 2, and only the stop that
    // brings it back to 0 may remove the hooks.
    Application->Initialiser();
    Application->Initialiser();
    EXPECT_EQ(Application->GetNiveauInitialisation(), 2);
    EXPECT_TRUE(GetInformationApplication());
    struct TCas
    {
        bool DonePrecedent;
        bool ReponseService;
        bool Actif;
        bool Done;
    };
    // Done must be true only when both the earlier handler and the service agree: true with true
    // gives true, and a False from either gives False. In the last case both answer False, but the
    // application is inactive, so nothing is called and Done keeps the true it came in with.
    for (const TCas c : {TCas{true, true, true, true}, TCas{true, false, true, false}, TCas{false, true, true, false},
                         TCas{false, false, false, true}}) {
        appels.clear();
        Application->Journal.clear();
        donePrecedent = c.DonePrecedent;
        inactivite->Reponse = c.ReponseService;
        Application->SetActif(c.Actif);
        bool done = true;
        // The hook is called directly, without a loop, so that a single pass can be observed with
        // a known ADone.
        Gui->OnIdle(nullptr, done);
        EXPECT_EQ(done, c.Done);
        EXPECT_EQ(appels, c.Actif ? QStringList({"précédent", "supplémentaire"}) : QStringList());
        // The expected entry is built from the current count because the service keeps counting
        // from one case to the next. An inactive pass must leave the journal empty.
        EXPECT_EQ(Application->Journal,
                  c.Actif ? QStringList({"I" + QString::number(inactivite->Invocations)}) : QStringList());
    }
    // The last case left the application inactive; it is made active again before the stop is
    // checked.
    Application->SetActif(true);

    // The inner stop leaves the hooks and the description in place.
    Application->Finaliser();
    EXPECT_TRUE(Gui->OnIdle);
    EXPECT_TRUE(GetInformationApplication());
    EXPECT_EQ(Nombre(QStringLiteral("Fermeture")), 0);
    Application->Finaliser();
    // After the outermost stop OnIdle is expected to be empty, so the handler set at the top of
    // the test is not put back.
    EXPECT_FALSE(Gui->OnIdle);
    EXPECT_FALSE(GetInformationApplication());
    EXPECT_EQ(Nombre(QStringLiteral("Fermeture")), 1);
    EXPECT_EQ(Application->GetNiveauInitialisation(), 0);
}

namespace {

// The class adds nothing, but its name matters: it is the last part of the folder name that the
// tests below write out in full. Renaming it means changing those texts too.
class TAppX : public TApplicationTramontis
{
    ORV_CLASSE(TAppX, TApplicationTramontis)
};

// Points TEMP (and the system's temporary folder) at a folder of the test, restored after.
class TTemporaireEssai
{
public:
    // The constructor only saves the two variables; the tests themselves point them at Chemin().
    // The destructor restores them before the members are destroyed, so the folder is deleted once
    // the variables no longer lead to it.
    TTemporaireEssai() : FTemp(qgetenv("TEMP")), FTmpDir(qgetenv("TMPDIR")) {}
    ~TTemporaireEssai()
    {
        Restaurer("TEMP", FTemp);
        Restaurer("TMPDIR", FTmpDir);
    }
    QString Chemin() const { return FDossier.path(); }

private:
    static void Restaurer(const char* ANom, const QByteArray& AValeur)
    {
        // A null array is what qgetenv returns for a variable that was not set. Such a variable is
        // removed again, not left behind with an empty value.
        if (AValeur.isNull())
            qunsetenv(ANom);
        else
            qputenv(ANom, AValeur);
    }
    QTemporaryDir FDossier;
    QByteArray FTemp;
    QByteArray FTmpDir;
};

mode_t Mode(const QString& AChemin)
{
    // The structure starts at zero, so when lstat fails the function answers 0. The tests expect
    // 0700, and a missing folder is then seen as a wrong mode.
    struct stat etat
    {};
    ::lstat(QFile::encodeName(AChemin).constData(), &etat);
    // The mask drops the file type and keeps the permission bits with the set-id and sticky bits,
    // so 0700 means that none of those is set either.
    return etat.st_mode & 07777;
}

} // namespace

TEST(RepertoireTemporaire, ProgramFolderIsPrivateAndNamedAfterProgramVersionAndClass)
{
    TTemporaireEssai temporaire;
    auto application = TObjetPossede<TAppX>(Creer<TAppX>());
    EXPECT_EQ(application->GetNomExecutable(), QFileInfo(NomFichierProgramme()).fileName());
    // Without a description of the application there is no version to name the folder after.
    qputenv("TEMP", QFile::encodeName(temporaire.Chemin()));
    // TEMP is already valid at this point, so the exception can only come from the missing
    // description.
    EXPECT_THROW(application->GetRepertoireTemporaire(), Exception);

    auto information = CreerRef<TInformationApplicationEssai>(TypeVersion{7, 2, 1, 5});
    TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, information);
    const QString attendu = temporaire.Chemin() + QStringLiteral("/Tramontis/") + application->GetNomExecutable() +
                            QStringLiteral("-7-TAppX/");
    EXPECT_EQ(application->GetRepertoireTemporaire(), attendu);
    EXPECT_TRUE(QFileInfo(attendu).isDir());
    EXPECT_EQ(Mode(attendu), 0700u);
    // Left wider by an earlier run: narrowed again.
    ::chmod(QFile::encodeName(attendu).constData(), 0755);
    EXPECT_EQ(application->GetRepertoireTemporaire(), attendu);
    EXPECT_EQ(Mode(attendu), 0700u);

    // Without TEMP, the system's temporary folder; never the root.
    qunsetenv("TEMP");
    // The "systeme" folder differs from the one TEMP named before, so the start of the path tells
    // which of the two variables was used.
    qputenv("TMPDIR", QFile::encodeName(temporaire.Chemin() + QStringLiteral("/systeme")));
    QDir().mkpath(temporaire.Chemin() + QStringLiteral("/systeme"));
    EXPECT_TRUE(
        application->GetRepertoireTemporaire().startsWith(temporaire.Chemin() + QStringLiteral("/systeme/Tramontis/")));
    // TEMP set but empty must count as not set. Taken literally, it would put "/Tramontis/"
    // directly under the root.
    qputenv("TEMP", "");
    EXPECT_TRUE(
        application->GetRepertoireTemporaire().startsWith(temporaire.Chemin() + QStringLiteral("/systeme/Tramontis/")));
    TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
}

TEST(RepertoireTemporaire, AFolderOfAnotherUserOrALinkIsRefused)
{
    TTemporaireEssai temporaire;
    qputenv("TEMP", QFile::encodeName(temporaire.Chemin()));
    auto application = TObjetPossede<TAppX>(Creer<TAppX>());
    auto information = CreerRef<TInformationApplicationEssai>(TypeVersion{3});
    TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, information);
    const QString commun = temporaire.Chemin() + QStringLiteral("/Tramontis");
    const QString dossier = commun + QStringLiteral("/") + application->GetNomExecutable() + QStringLiteral("-3-TAppX");
    ASSERT_TRUE(QDir().mkpath(temporaire.Chemin() + QStringLiteral("/ailleurs")));
    ASSERT_TRUE(QDir().mkpath(commun));
    // The target of the link is an ordinary folder owned by the current user, so the refusal below
    // comes from the link itself and not from the owner.
    ASSERT_TRUE(QFile::link(temporaire.Chemin() + QStringLiteral("/ailleurs"), dossier));
    EXPECT_THROW(application->GetRepertoireTemporaire(), Exception);
    // This removes the link and not the folder it points to, which frees the name for the next
    // part.
    QFile::remove(dossier);

    if (::geteuid() == 0) {
        // Only root can give a folder away.
        ASSERT_TRUE(QDir().mkpath(dossier));
        ASSERT_EQ(::chown(QFile::encodeName(dossier).constData(), 65534, 65534), 0);
        // The text is checked as well as the exception, because the folder could also be refused
        // for another reason.
        try {
            application->GetRepertoireTemporaire();
            ADD_FAILURE() << "a folder of another user was taken";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("appartient à un autre utilisateur"))) << e.what();
        }
    }
    TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
}

TEST(InstanceApplicationTramontis, TheFirstApplicationDefinedStays)
{
    // The current application is kept for the whole process, so whatever an earlier test defined
    // is dropped before the undefined state is checked.
    FinaliserUniteApplicationTramontis();
    try {
        TInstanceApplicationTramontis::ApplicationCourante();
        ADD_FAILURE() << "no application was defined";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Tramontis : Application non initialisée"));
    }
    auto* premiere = Creer<TAppX>();
    auto seconde = TObjetPossede<TAppX>(Creer<TAppX>());
    TInstanceApplicationTramontis::DefinirApplication(premiere);
    // The second definition is ignored without an error. The test therefore keeps seconde in its
    // own TObjetPossede, and both ways of asking must still give premiere.
    TInstanceApplicationTramontis::DefinirApplication(seconde.get());
    EXPECT_EQ(TInstanceApplicationTramontis::ApplicationCourante(), premiere);
    EXPECT_EQ(GetApplicationTramontis(), premiere);
    FinaliserUniteApplicationTramontis();
    EXPECT_THROW(GetApplicationTramontis(), Exception);

    // The default commit mode never switches commits off.
    Ref<IModeCommit> mode = Supports<IModeCommit>(CreerRef<TModeCommitApplication>());
    ASSERT_TRUE(mode);
    EXPECT_FALSE(mode->CommitDesactive());
}

} // namespace orv
