/*
 * Tests the common application object: the limit on running instances, kept by lock files, the
 * default commit mode set at launch, and the XML check that can stop the set-up. The instance
 * tests work in a temporary lock folder, and the XML failures are injected by a derived class that
 * replaces the round trip.
 */
#include "application/ApplicationCommuneTramontis.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/I_ModeCommit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/xml/DomXml.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <new>

using namespace orv;

namespace {

class InstancesTest : public ::testing::Test
{
protected:
    void SetUp() override { qputenv(VarEnvDossierVerrous, FDossier.path().toUtf8()); }
    void TearDown() override
    {
        // The locks belong to the class and not to the fixture, so they would stay held into the
        // next test, which uses the same names. They are released while the folder still exists.
        TApplicationCommuneTramontis::LibererInstances();
        qunsetenv(VarEnvDossierVerrous);
    }
    QTemporaryDir FDossier;
};

// Locks on separate open files exclude each other within one process too, so one process can
// stand for several instances.
TEST_F(InstancesTest, EachInstanceTakesTheFirstFreeSlotUntilAllAreTaken)
{
    using T = TApplicationCommuneTramontis;
    // Asking also takes the slot: the first call answers False and keeps the lock, so the same
    // name answers True two lines below.
    EXPECT_FALSE(T::IlExisteUneAutreInstance(QStringLiteral("Ctrl")));
    EXPECT_FALSE(T::IlExisteUneAutreInstance(QStringLiteral("Ctrl2")));
    EXPECT_TRUE(T::IlExisteUneAutreInstance(QStringLiteral("Ctrl")));
    // The third takes slot 3.
    T::VerifierNombreInstances(true, QStringLiteral("Ctrl"), 3);
    // True because the call above took this slot, the first two being held already.
    EXPECT_TRUE(T::IlExisteUneAutreInstance(QStringLiteral("Ctrl3")));
    struct Cas
    {
        bool afficher;
        int32_t max;
        const char* message;
    };
    // All three slots are held, so each case must raise. A limit of 1 has its own wording, and the
    // exception comes even when display is off.
    for (Cas c :
         {Cas{true, 3, "Cette application ne peut être lancée que 3 fois sur ce poste."},
          Cas{true, 1, "Cette application ne peut être lancée qu'une seule fois sur ce poste."}, Cas{false, 3, ""}}) {
        try {
            T::VerifierNombreInstances(c.afficher, QStringLiteral("Ctrl"), c.max);
            ADD_FAILURE() << "no exception for " << c.max;
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), QString::fromUtf8(c.message));
        }
    }
    // Slots given back are free again.
    T::LibererInstances();
    EXPECT_FALSE(T::IlExisteUneAutreInstance(QStringLiteral("Ctrl")));
}

TEST_F(InstancesTest, SlotNamesNeverLeaveTheLockFolder)
{
    struct Cas
    {
        QString nom;
        QString fichier;
    };
    // Slashes, backslashes and spaces become underscores, and a name of dots alone gets one in
    // front. The dots of the first name stay, harmless without a separator. A name of 200
    // characters is cut to 126 before the extension is added.
    const Cas cas[] = {
        {QStringLiteral("../../etc/x"), QStringLiteral(".._.._etc_x.lock")},
        {QStringLiteral(".."), QStringLiteral("_...lock")},
        {QStringLiteral("Global\\Ctrl 5"), QStringLiteral("Global_Ctrl_5.lock")},
        {QString(200, QLatin1Char('a')), QString(126, QLatin1Char('a')) + QStringLiteral(".lock")},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(TApplicationCommuneTramontis::FichierVerrou(c.nom), FDossier.path() + QLatin1Char('/') + c.fichier);
    }
    EXPECT_FALSE(TApplicationCommuneTramontis::IlExisteUneAutreInstance(QStringLiteral("../x")));
    // Hidden files are listed because this name starts with a dot. A single entry also shows that
    // computing the names above created no file.
    EXPECT_EQ(QDir(FDossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".._x.lock")});
}

TEST(ApplicationCommune, LaunchRegistersTheDefaultCommitModeOnlyWhenNoneIs)
{
    auto* application = Creer<TApplicationCommuneTramontis>();
    // The dictionary is shared by the whole process, so the test means something only if no mode
    // is registered yet.
    ASSERT_FALSE(TSingletonDictionnaireExtensions::GetExtension(IModeCommit::IID));
    application->Demarrer();
    Ref<IInterface> mode = TSingletonDictionnaireExtensions::GetExtension(IModeCommit::IID);
    ASSERT_TRUE(mode);
    // A second launch must keep the very same object, not put a new default in its place.
    application->Demarrer();
    EXPECT_EQ(TSingletonDictionnaireExtensions::GetExtension(IModeCommit::IID), mode);
    EXPECT_FALSE(application->ConsulterModeExclusif(0));
    EXPECT_FALSE(application->ConsulterModeExclusif(1));
    mode = nullptr;
    // Taken out again so that other tests find the dictionary as this one did.
    TSingletonDictionnaireExtensions::SupprimerExtension(IModeCommit::IID);
    TObject::Free(application);
}

// An application whose XML round trip fails the way the test says.
class TApplicationXmlEnPanne : public TApplicationCommuneTramontis
{
    ORV_CLASSE(TApplicationXmlEnPanne, TApplicationCommuneTramontis)
public:
    // Must be set before Initialiser, since calling an empty std::function throws an exception of
    // its own.
    std::function<void()> Panne;

protected:
    void EssayerXmlEspacesNoms() override { Panne(); }
};

// Compared in full, line break included, so this text and the application's must change together.
const char* const MessageXmlIntrouvable =
    "Microsoft XML Core Services (MSXML) est introuvable ou trop ancien.\r\n"
    "Veuillez effectuer les mises à jour Windows, y compris les mises à jour facultatives, ou téléchargez une "
    "version plus récente de MSXML depuis https://www.debian.org/.";

TEST(ApplicationCommune, TheXmlLibrarySelectsByNamespacePrefixWhatItWroteAndReadBack)
{
    TObjetPossede<TApplicationCommuneTramontis> application(Creer<TApplicationCommuneTramontis>());
    EXPECT_NO_THROW(application->VerifierCapacitesMsXml());
}

// Whatever the round trip raises, the start stops with the one message that tells what to do.
TEST(ApplicationCommune, AFailingXmlCheckStopsTheSetUpWithItsMessage)
{
    struct TCas
    {
        const char* Nom;
        std::function<void()> Panne;
    };
    // The last case is a standard exception; the handler below catches Exception only, so the test
    // also requires the set-up to convert it.
    const TCas cas[] = {
        {"sélection", [] { throw Exception(QStringLiteral("Erreur IDOMNodeSelect")); }},
        {"analyse", [] { throw EXmlError(QStringLiteral("Document XML incorrect")); }},
        {"mémoire", [] { throw std::bad_alloc(); }},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TObjetPossede<TApplicationXmlEnPanne> application(Creer<TApplicationXmlEnPanne>());
        application->Panne = c.Panne;
        try {
            application->Initialiser();
            ADD_FAILURE() << "the set-up went on";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), QString::fromUtf8(MessageXmlIntrouvable));
        }
        // Called although Initialiser stopped partway, so Finaliser has to cope with an incomplete
        // set-up.
        application->Finaliser();
    }
}

} // namespace
