// The admin lock's model: the delay read from and written to the parameter file (bounded), which
// input restarts the countdown, the deferred lock that waits for the windows to close, the change
// told once per change, and the countdown panel's text.

#include "controller/VerrouillageAdmin.h"
#include "controller/I_EcransControleur.h"
#include "controller/tests/EssaiLancement.h"
#include "serialisation/InvocateurMultiple.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// The screens as the lock sees them: the number of passes that still find a window to close.
class TFabriqueEcransFactice : public TFabriqueEcransEssai
{
    ORV_CLASSE(TFabriqueEcransFactice, TFabriqueEcransEssai)
public:
    // Answers whether there was still a window to close at the time of the call, and closes one.
    // Starting from 2, successive calls answer true, true, then false.
    bool FermerFenetresEtTerminerSaisie(QWidget*) override
    {
        ++Demandes;
        if (FenetresOuvertes == 0)
            return false;
        --FenetresOuvertes;
        return true;
    }
    int FenetresOuvertes = 0;
    int Demandes = 0;
};

class VerrouillageAdmin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationGuiEssai();
        // The lock finds the deferred queue and the screens through this global dictionary, so
        // both must be registered before a test makes it expire.
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionTraitementDiffere::IID,
                                                           Ref<IGestionTraitementDiffere>(Differe));
        TSingletonDictionnaireExtensions::AjouterExtension(IFabriqueEcransControleur::IID,
                                                           Ref<IFabriqueEcransControleur>(Fabrique));
        if (Ref<IInvocateurMultiple> i = Gestionnaire.GetInvocateur(TypeInfo<TNotificationChangementVerrouillageIU>()))
            i->Ajouter(TNotificationChangementVerrouillageIU::De<&VerrouillageAdmin::SurChangement>(this));
    }
    // The dictionary outlives the fixture; left in place, these entries would hand this test's
    // queue and screens to the next one.
    void TearDown() override
    {
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionTraitementDiffere::IID);
        TSingletonDictionnaireExtensions::SupprimerExtension(IFabriqueEcransControleur::IID);
    }
    void SurChangement(TObject*, bool AVerrouille) { Changements.push_back(AVerrouille); }

    // Loads the file afresh at each call, so two controllers share a delay only through what was
    // saved on disk.
    Ref<TPersistanceParametresApplicatif> Persistance()
    {
        auto p = CreerRef<TPersistanceParametresApplicatif>(Dossier.filePath(u"p.xcfg"_s),
                                                            Ref<IRecuperateurConfiguration>());
        p->Charger();
        return p;
    }
    // Replaces the whole file with a single section. A failed ASSERT here leaves only this helper,
    // not the test that called it.
    void EcrireDelai(const QString& ADelai)
    {
        QFile f(Dossier.filePath(u"p.xcfg"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT><ControleurActiviteUtilisateur VERSION=\"1\">"
                 "<Delai>"_s +
                 ADelai + u"</Delai></ControleurActiviteUtilisateur></ROOT>"_s)
                    .toUtf8());
    }
    QString Fichier()
    {
        QFile f(Dossier.filePath(u"p.xcfg"_s));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The clock is a lambda reading Heure, so a test moves time by assigning that field instead of
    // waiting.
    Ref<TControleurActiviteUtilisateur> Controleur()
    {
        return CreerRef<TControleurActiviteUtilisateurVerrouillageIU>(&Gestionnaire, Persistance(), 0,
                                                                      [this] { return Heure; });
    }

    QTemporaryDir Dossier;
    QDateTime Heure = QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0));
    TGestionnaireInvocateursMultiples Gestionnaire;
    Ref<TGestionTraitementDiffere> Differe = CreerRef<TGestionTraitementDiffere>();
    Ref<TFabriqueEcransFactice> Fabrique = CreerRef<TFabriqueEcransFactice>();
    std::vector<bool> Changements;
};

// An absent or unreadable number, including one too long for the type, gives the default of 180
// seconds. A readable one is brought within 0 to 86400: -5 becomes 0 and 999999 becomes 86400.
// Surrounding spaces are ignored.
TEST_F(VerrouillageAdmin, TheSavedDelayIsReadWithinItsBounds)
{
    struct Cas
    {
        QString Texte; // null: no section at all
        int32_t Delai;
    };
    const Cas cas[] = {
        {QString(), 180}, {u"abc"_s, 180}, {u""_s, 180},         {u"600"_s, 600},
        {u" 4 "_s, 4},    {u"-5"_s, 0},    {u"999999"_s, 86400}, {u"99999999999999999999"_s, 180},
    };
    for (const Cas& c : cas) {
        // A default-constructed QString is null, which marks the case where there is no file to
        // read.
        if (c.Texte.isNull())
            QFile::remove(Dossier.filePath(u"p.xcfg"_s));
        else
            EcrireDelai(c.Texte);
        // A new controller for each case, since the delay comes from the file it is created with.
        EXPECT_EQ(Controleur()->GetDelai(), c.Delai) << c.Texte.toStdString();
    }
}

TEST_F(VerrouillageAdmin, TheDelayIsWrittenInItsSectionAndReadBack)
{
    Controleur()->SetDelai(1200);
    EXPECT_TRUE(Fichier().contains(u"<ControleurActiviteUtilisateur VERSION=\"1\">"_s)) << Fichier().toStdString();
    EXPECT_TRUE(Fichier().contains(u"<Delai>1200</Delai>"_s)) << Fichier().toStdString();
    Controleur()->SetDelai(100000);
    // The name appears once in the opening tag and once in the closing tag; a second section would
    // make it 4.
    EXPECT_EQ(Fichier().count(u"ControleurActiviteUtilisateur"_s), 2) << "one section, written again in place";
    // 100000 exceeds the upper bound, so a later controller sees 86400, one day in seconds.
    EXPECT_EQ(Controleur()->GetDelai(), 86400);
}

TEST_F(VerrouillageAdmin, KeysAndRealMouseMovesRestartTheCountdown)
{
    auto controleur = Controleur();
    bool active = true;
    // Captured by reference, so each case below can switch the application between active and
    // inactive.
    controleur->SetApplicationActive([&active] { return active; });
    controleur->Demarrer();
    ASSERT_TRUE(controleur->EstActif());
    EXPECT_EQ(controleur->GetHeureExpiration(), Heure.addSecs(180));

    const auto souris = [](QPoint A) {
        return QMouseEvent(QEvent::MouseMove, QPointF(A), QPointF(A), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    };
    QKeyEvent touche(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    struct Cas
    {
        const char* Nom;
        bool Active;
        std::function<bool()> Envoyer;
        bool Redemarre;
    };
    // The order matters, because a move is judged against the last position taken into account.
    // The second (10,10) is refused as no movement. (20,20) is refused while inactive and must not
    // be remembered, since the same point has to count once the application is active again.
    const Cas cas[] = {
        {"a key", true, [&] { return controleur->TraiterEvenement(&touche); }, true},
        {"a move", true,
         [&] {
             auto e = souris({10, 10});
             return controleur->TraiterEvenement(&e);
         },
         true},
        {"the same place", true,
         [&] {
             auto e = souris({10, 10});
             return controleur->TraiterEvenement(&e);
         },
         false},
        {"inactive", false,
         [&] {
             auto e = souris({20, 20});
             return controleur->TraiterEvenement(&e);
         },
         false},
        {"active again", true,
         [&] {
             auto e = souris({20, 20});
             return controleur->TraiterEvenement(&e);
         },
         true},
    };
    for (const Cas& c : cas) {
        // Moving the clock ten seconds makes a restart visible: after the first case the expiry
        // goes from 10:03:00 to 10:03:10, while a refused event leaves it where it was.
        Heure = Heure.addSecs(10);
        active = c.Active;
        const QDateTime avant = controleur->GetHeureExpiration();
        EXPECT_EQ(c.Envoyer(), c.Redemarre) << c.Nom;
        EXPECT_EQ(controleur->GetHeureExpiration(), c.Redemarre ? Heure.addSecs(180) : avant) << c.Nom;
    }
    controleur->Arreter();
    EXPECT_FALSE(controleur->TraiterEvenement(&touche)) << "nothing counts while stopped";
}

TEST_F(VerrouillageAdmin, ADelayOfZeroStopsTheCountdownAndThePanelReadsOff)
{
    auto verrou = CreerRef<TVerrouillageApplicationOV>(&Gestionnaire, Controleur(), Persistance());
    verrou->ActiverControleActivite(true);
    EXPECT_TRUE(verrou->ControleActiviteActif());
    // Zero means no automatic locking, so setting it stops a countdown that is already running.
    verrou->SetDelai(0);
    EXPECT_FALSE(verrou->ControleActiviteActif());
    EXPECT_EQ(TexteDelaiAvantVerrouillage(verrou->EstVerrouille(), verrou->ControleActiviteActif(),
                                          verrou->GetHeureExpiration(), Heure),
              u"off"_s);
}

// Follows an expiry through the deferred queue: the lock asks for the windows to be closed, and
// takes effect only on a pass where nothing was left to close.
TEST_F(VerrouillageAdmin, AtExpiryTheLockWaitsUntilNothingIsLeftToClose)
{
    auto controleur = Controleur();
    auto verrou = CreerRef<TVerrouillageAdmin>(&Gestionnaire, controleur, Persistance());
    verrou->ActiverControleActivite(true);
    ASSERT_TRUE(controleur->EstActif());

    // A modal dialog is open: the first request cancels it, the next finds it still closing.
    Fabrique->FenetresOuvertes = 2;
    // Called directly in place of the timer. This first request takes the window count from 2 to
    // 1, so the lock is queued instead of applied.
    controleur->SurFinDelai();
    EXPECT_FALSE(controleur->EstActif());
    EXPECT_TRUE(Differe->EnAttente());
    EXPECT_FALSE(verrou->EstVerrouille());
    controleur->SurFinDelai();
    EXPECT_EQ(Fabrique->Demandes, 1) << "a second expiry does not queue a second lock";

    // The count goes from 1 to 0, but a window was still found, so the item stays queued for
    // another pass.
    EXPECT_FALSE(Differe->TraiterUnElement());
    EXPECT_FALSE(verrou->EstVerrouille()) << "still something closing on this pass";
    // Nothing is left to close this time: the lock takes effect and the queue is empty.
    EXPECT_TRUE(Differe->TraiterUnElement());
    EXPECT_TRUE(verrou->EstVerrouille());
    EXPECT_EQ(Changements, std::vector<bool>{true});
}

// Four calls give three notifications, because setting the state it already has tells nobody. The
// watcher runs only while unlocked.
TEST_F(VerrouillageAdmin, EachChangeIsToldOnceAndMovesTheWatcher)
{
    auto controleur = Controleur();
    auto verrou = CreerRef<TVerrouillageAdmin>(&Gestionnaire, controleur, Persistance());
    verrou->SetVerrouille(true);
    verrou->SetVerrouille(false);
    EXPECT_TRUE(controleur->EstActif()) << "unlocking starts the watcher";
    verrou->SetVerrouille(true);
    verrou->SetVerrouille(true);
    EXPECT_FALSE(controleur->EstActif()) << "locking stops it";
    EXPECT_EQ(Changements, (std::vector<bool>{true, false, true}));
}

TEST(TexteDelaiAvantVerrouillage, OffMinutesSecondsOrHoursMinutes)
{
    const QDateTime t0(QDate(2026, 12, 14), QTime(10, 0, 0));
    struct Cas
    {
        bool Verrouille;
        bool Actif;
        int Reste;
        QString Texte;
    };
    // A locked state or a stopped countdown wins over the time left. Below an hour the text gives
    // minutes and seconds, 299 being 4 x 60 + 59; from 3600 on it gives hours and minutes. A
    // moment already past reads as zero.
    const Cas cas[] = {
        {true, true, 299, u"off"_s},     {false, false, 299, u"off"_s},    {false, true, 299, u"04'59''"_s},
        {false, true, 0, u"00'00''"_s},  {false, true, -5, u"00'00''"_s},  {false, true, 3599, u"59'59''"_s},
        {false, true, 3600, u"01:00"_s}, {false, true, 86400, u"24:00"_s},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(TexteDelaiAvantVerrouillage(c.Verrouille, c.Actif, t0.addSecs(c.Reste), t0), c.Texte) << c.Reste;
    }
}

} // namespace
