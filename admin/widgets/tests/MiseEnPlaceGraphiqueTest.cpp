// A full set-up, launch and stop of the product's application layers with the screens present:
// what each step finds registered, so that a step moved before what it needs, or a registration
// left behind at stop, shows.

#include "admin/widgets/FabriqueEcransControleur.h"
#include "controller/ApplicationOV.h"
#include "controller/InformationApplicationOV.h"
#include "controller/tests/MessagesFactices.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/JournalEvenements.h"
#include "skin/model/I_GestionCacheImages.h"
#include "skin/model/I_GestionSkin.h"
#include "skin/model/I_MonsieurFiche.h"
#include "skin/model/ImplGestionSkin.h"
#include "tests/support/Rendu.h"

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

QString Presents()
{
    QStringList noms;
    const std::pair<const char*, TGUID> suivis[] = {
        {"pile", IPileGestionMessageSimple::IID},   {"journaux", IJournauxEvenements::IID},
        {"cache", IGestionCacheImages::IID},        {"fiche", IMonsieurFiche::IID},
        {"ecrans", IFabriqueEcransControleur::IID},
    };
    for (const auto& [nom, iid] : suivis)
        if (TSingletonDictionnaireExtensions::GetExtension(iid))
            noms << QString::fromLatin1(nom);
    return noms.join(u' ');
}

// The real screens, each step noted with what was registered when it began and when it ended.
class TFabriqueTracee : public TFabriqueEcransControleur
{
public:
    void InitialiserGraphique() override
    {
        Trace << u"init< "_s + Presents();
        TFabriqueEcransControleur::InitialiserGraphique();
        Trace << u"init> "_s + Presents();
    }
    void DemarrerGraphique() override
    {
        Trace << u"demarrer< "_s + Presents();
        TFabriqueEcransControleur::DemarrerGraphique();
        Trace << u"demarrer> "_s + Presents();
    }
    void FinaliserGraphique() override
    {
        Trace << u"fin< "_s + Presents();
        TFabriqueEcransControleur::FinaliserGraphique();
        Trace << u"fin> "_s + Presents();
    }
    QStringList Trace;
};

TEST(MiseEnPlaceGraphique, RegistrationsComeInOrderAndAllGoAtStop)
{
    ApplicationRendu();
    // The journals are there when the shared folder is tested, so that a refusal is journalled.
    // The folder is the controller's, which its description names.
    const Ref<IInformationApplication> information =
        CreerRef<TInformationApplicationOV>(u"CONTROLEUR"_s, false, GenreApplicationControleur);
    TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, information);
    std::vector<bool> journauxAuxTests;
    const auto test = DefinirTestEcritureDossier([&](const QString&) {
        journauxAuxTests.push_back(GetJournauxEvenements() != nullptr);
        return true;
    });
    // The screens' own factory, registered by their unit table, stands aside for the traced one.
    const Ref<IInterface> enregistree = TSingletonDictionnaireExtensions::GetExtension(IFabriqueEcransControleur::IID);
    if (enregistree)
        TSingletonDictionnaireExtensions::SupprimerExtension(IFabriqueEcransControleur::IID);
    Ref<TFabriqueTracee> fabrique = CreerRef<TFabriqueTracee>();
    TSingletonDictionnaireExtensions::AjouterExtension(IFabriqueEcransControleur::IID,
                                                       Ref<IFabriqueEcransControleur>(fabrique.get()));
    const QString avant = Presents();
    {
        Ref<TApplicationOV> application = CreerRef<TApplicationOV>();
        application->Initialiser();
        const QString apresInitialiser = Presents();
        application->Demarrer();
        // The letter pictures are there once the launch has run, made from their bases.
        const QImage lettre = ObtenirImageCache(u"CoursFixe"_s);
        EXPECT_EQ(lettre.size(), QSize(16, 16));
        application->Finaliser();
        EXPECT_EQ(apresInitialiser, u"pile journaux cache fiche ecrans"_s);
    }
    const QStringList attendu = {
        // The journals, then the skinned stack: everything after may have to tell the user
        // something.
        u"init< journaux ecrans"_s,
        u"init> pile journaux cache fiche ecrans"_s,
        u"demarrer< pile journaux cache fiche ecrans"_s,
        u"demarrer> pile journaux cache fiche ecrans"_s,
        // The journals go before the screens, the screens' stack last.
        u"fin< pile cache fiche ecrans"_s,
        u"fin> ecrans"_s,
    };
    EXPECT_EQ(fabrique->Trace, attendu);
    EXPECT_EQ(journauxAuxTests, std::vector<bool>{true});
    EXPECT_EQ(Presents(), avant) << "set-up and stop leave the registry as they found it";
    TSingletonDictionnaireExtensions::SupprimerExtension(IFabriqueEcransControleur::IID);
    if (enregistree)
        TSingletonDictionnaireExtensions::AjouterExtension(IFabriqueEcransControleur::IID, enregistree.get());
    DefinirTestEcritureDossier(test);
    TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
}

// The shared folder's rights question comes before the screens' skin manager: a plain one is
// registered while it is asked (the box would be grey without one) and goes after, refused or
// not; a manager already there is used and left in place.
TEST(MiseEnPlaceGraphique, TheRightsQuestionHasASkinManagerForItsOwnTimeOnly)
{
    ApplicationRendu();
    ASSERT_NE(FabriqueEcransControleur(), nullptr);
    const Ref<IInterface> avant = TSingletonDictionnaireExtensions::GetExtension(IGestionSkin::IID);
    if (avant)
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionSkin::IID);
    struct Cas
    {
        const char* Nom;
        bool DejaLa; // a skin manager registered before
        bool ModeService;
        int32_t Reponse; // 6 yes, 7 no
        bool Questions;
        bool Refus;
    };
    const Cas cas[] = {
        {"answered no", false, false, 7, true, true},
        {"mended", false, false, 6, true, false},
        {"service", false, true, 6, false, true},
        {"a manager already there", true, false, 6, true, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ref<IGestionSkin> deja;
        if (c.DejaLa) {
            deja = Ref<IGestionSkin>(static_cast<IGestionSkin*>(Creer<TGestionSkinOutils>()));
            TSingletonDictionnaireExtensions::AjouterExtension(IGestionSkin::IID, deja);
        }
        TMessagesEnregistres messages;
        messages.Gestion->Reponse = c.Reponse;
        bool inscriptible = false;
        std::vector<bool> skinsPendantTests;
        const auto test = DefinirTestEcritureDossier([&](const QString&) {
            skinsPendantTests.push_back(GestionSkin() != nullptr);
            return inscriptible;
        });
        IGestionSkin* pendantCorrection = nullptr;
        const auto correction = DefinirCorrectionDroitsDossier([&](const QString&, const QString&) {
            pendantCorrection = GestionSkin().get();
            inscriptible = true;
        });
        bool refus = false;
        try {
            TApplicationOV::VerifierDossierPartage(c.ModeService);
        } catch (const Exception&) {
            refus = true;
        }
        DefinirTestEcritureDossier(test);
        DefinirCorrectionDroitsDossier(correction);

        EXPECT_EQ(refus, c.Refus);
        EXPECT_EQ(messages.Gestion->Messages.size(), c.Questions ? 1u : 0u);
        // The first test comes before the question, the second after it, inside its time.
        ASSERT_FALSE(skinsPendantTests.empty());
        EXPECT_EQ(skinsPendantTests.front(), c.DejaLa);
        if (c.Questions) {
            EXPECT_EQ(skinsPendantTests.back(), true);
        }
        if (c.Reponse == 6 && c.Questions) {
            EXPECT_NE(pendantCorrection, nullptr);
            if (c.DejaLa) {
                EXPECT_EQ(pendantCorrection, deja.get());
            }
        }
        EXPECT_EQ(GestionSkin().get(), deja.get()) << "what was there before, and nothing else";
        if (c.DejaLa)
            TSingletonDictionnaireExtensions::SupprimerExtension(IGestionSkin::IID);
    }
    if (avant)
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionSkin::IID, avant.get());
}

} // namespace
