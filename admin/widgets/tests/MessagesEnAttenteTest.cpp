// A box asked for before the screens show (a second instance's refusal, a start that failed)
// waits in the queue: once the screens may show it is shown to a person who can see it, or told
// on the console when nobody can; never lost, and never a box on a screen nobody looks at.

#include "admin/widgets/FabriqueEcransControleur.h"
#include "skin/widgets/ImplGestionMessageSimpleSkin.h"
#include "skin/widgets/KXMessages.h"
#include "skin/widgets/KXMessagesNCheckBox.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

const QString TexteInstanceUnique = u"Cette application ne peut être lancée qu'une seule fois sur ce poste."_s;

// The factory's two seams put back whatever a case set.
class MessagesEnAttente : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        Fabrique = FabriqueEcransControleur();
        ASSERT_NE(Fabrique, nullptr);
        EcranVisibleAvant = Fabrique->EcranVisible;
        EcrireAvant = Fabrique->EcrireMessageNonAffiche;
        Fabrique->EcrireMessageNonAffiche = [this](const QString& ATitre, const QString& ATexte) {
            Ecrits << (ATitre.isEmpty() ? ATexte : ATitre + u" : "_s + ATexte);
        };
        // Every modal box that shows is read and closed from the loop it runs.
        Surveillance.setInterval(10);
        QObject::connect(&Surveillance, &QTimer::timeout, [this] {
            if (auto* boite = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                if (auto* n = dynamic_cast<INCheckBoxable*>(boite))
                    Montres << n->NCheckBox().TexteMessage();
                boite->reject();
            }
        });
        Surveillance.start();
    }
    void TearDown() override
    {
        Surveillance.stop();
        // Nothing a case queued is left for the next test.
        (void)RetirerMessagesEnAttente();
        AfficherMessagesEnAttente();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Fabrique->EcranVisible = EcranVisibleAvant;
        Fabrique->EcrireMessageNonAffiche = EcrireAvant;
    }

    // A notice asked for through the skinned handler while the queue is held: its caller gets
    // its answer at once.
    static void MettreEnFile(const QString& ATexte)
    {
        Ref<TGestionMessageSimpleSkin> gestion = CreerRef<TGestionMessageSimpleSkin>(true);
        const size_t avant = FileMessagesProcessus().NombreEnFile();
        EXPECT_EQ(
            gestion->Afficher(true, ATexte, true, false, nullptr, {TypeBoutonMessage::BMS_OK}, GMS_Notice, QString()),
            0);
        EXPECT_EQ(FileMessagesProcessus().NombreEnFile(), avant + 1);
    }

    TFabriqueEcransControleur* Fabrique = nullptr;
    std::function<bool()> EcranVisibleAvant;
    std::function<void(const QString&, const QString&)> EcrireAvant;
    QTimer Surveillance;
    QStringList Montres;
    QStringList Ecrits;
};

TEST_F(MessagesEnAttente, AreShownOrToldOnceTheScreensMayShowThemAndTheHoldEnds)
{
    struct Cas
    {
        const char* Nom;
        bool Visible;
        QStringList Montres, Ecrits;
    };
    const Cas cas[] = {
        {"a person sees the screen: the boxes show, in order", true, {TexteInstanceUnique, u"deux"_s}, {}},
        {"nobody can see: each box is one line, in order", false, {}, {TexteInstanceUnique, u"deux"_s}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Montres.clear();
        Ecrits.clear();
        Fabrique->EcranVisible = [&c] { return c.Visible; };
        SuspendreMessagesEnFile();
        MettreEnFile(TexteInstanceUnique);
        MettreEnFile(u"deux"_s);
        QCoreApplication::processEvents();
        EXPECT_TRUE(Montres.isEmpty());
        EXPECT_EQ(FileMessagesProcessus().NombreEnFile(), 2u);

        Fabrique->AfficherMessagesEnAttente();
        EXPECT_EQ(Montres, c.Montres);
        EXPECT_EQ(Ecrits, c.Ecrits);
        EXPECT_EQ(FileMessagesProcessus().NombreEnFile(), 0u);
        // The hold is over either way: a later box shows as it is asked.
        EXPECT_FALSE(FileMessagesProcessus().Suspendue());
    }
}

// Told on the console, a box leaves nothing behind it: no window, nothing to free later.
TEST_F(MessagesEnAttente, ToldBoxesAreFreed)
{
    Fabrique->EcranVisible = [] { return false; };
    SuspendreMessagesEnFile();
    const qsizetype avant = QApplication::topLevelWidgets().size();
    MettreEnFile(TexteInstanceUnique);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), avant + 1);
    Fabrique->AfficherMessagesEnAttente();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), avant);
    EXPECT_EQ(Ecrits, QStringList{TexteInstanceUnique});
}

} // namespace
