// A full set-up, launch and stop of the product's application layer with the screens present:
// what each step finds registered, so that a step moved before what it needs, or a registration
// left behind at stop, shows.

#include "admin/widgets/FabriqueEcransControleur.h"
#include "controller/ApplicationOV.h"
#include "controller/tests/MessagesFactices.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/JournalEvenements.h"
#include "skin/model/I_GestionCacheImages.h"
#include "skin/model/I_MonsieurFiche.h"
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
    const auto test = DefinirTestEcritureDossier([](const QString&) { return true; });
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
        // The skinned stack first: everything after may have to tell the user something.
        u"init< ecrans"_s,
        u"init> pile cache fiche ecrans"_s,
        u"demarrer< pile journaux cache fiche ecrans"_s,
        u"demarrer> pile journaux cache fiche ecrans"_s,
        // The journals go before the screens, the screens' stack last.
        u"fin< pile cache fiche ecrans"_s,
        u"fin> ecrans"_s,
    };
    EXPECT_EQ(fabrique->Trace, attendu);
    EXPECT_EQ(Presents(), avant) << "set-up and stop leave the registry as they found it";
    TSingletonDictionnaireExtensions::SupprimerExtension(IFabriqueEcransControleur::IID);
    if (enregistree)
        TSingletonDictionnaireExtensions::AjouterExtension(IFabriqueEcransControleur::IID, enregistree.get());
    DefinirTestEcritureDossier(test);
}

} // namespace
