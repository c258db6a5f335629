// orv-e2e-bureau: the desktop controller as a person uses it, under an X server of its own. It is
// the product's main with the step table of EtapesBureau.h started once the toolkit exists; the
// fixture (CMakeLists.txt) makes the root, its base and its loopback ports before, and reads the
// base after.
//   ORV_E2E_MOT_DE_PASSE_SPR   the super user's password the fixture gave the base
//   ORV_E2E_ECRANS             the folder of the pictures (NN-<step>.png, planche.png)
//   ORV_E2E_PARCOURS           "import": the imports' run (EtapesImport.cpp) instead of the path;
//                              "cadre": the users tab checked whole on a small screen (EtapesCadre.cpp)
//                              "petit": the file dialog and a click with an input open on a small
//                              screen without a window manager (EtapesPetitEcran.cpp)

#include "EtapesBureau.h"

#include "controller/ApplicationControleur.h"
#include "controller/ApplicationOV.h"
#include "controller/CreationApplication.h"
#include "controller/VerrouillageAdmin.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/HooksTraduction.h"
#include "foundation/Traduction.h"
#include "messaging/ProfilsMessagerieControleur.h"
#include "platform/Unites.h"
#include "platform/app/Application.h"
#include "platform/rtl/ArgumentsSysteme.h"
#include "platform/rtl/Exceptions.h"

#include <QTimer>

#include <cstdio>

using namespace orv;
using namespace orv::bureau;

extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libQt6DBus.so\n";
}

namespace {

int ErreurBureau(const QString& AMessage)
{
    std::fprintf(stderr, "orv-e2e-bureau: %s\n", AMessage.toUtf8().constData());
    return 1;
}

TContexteBureau GContexte;
std::unique_ptr<TScenarioBureau> GScenario;

// Once the lock exists (set-up) and before the launch: no automatic lock until the step that
// waits for it arms the path's short delay (on a loaded machine a capture alone may take longer
// than that delay without input, and the lock then hides the screens a step was about to check),
// and the scenario started from the first loop that turns.
void MettreEnPlaceScenario()
{
    if (const Ref<IVerrouillageAdministrationAuthentification> verrou =
            GetExtensionInterface<IVerrouillageAdministrationAuthentification>())
        verrou->SetDelai(0);
    QTimer::singleShot(0, [] { GScenario->Demarrer(); });
}

} // namespace

int main(int argc, char** argv)
{
    GContexte.MotDePasseSpr = qEnvironmentVariable("ORV_E2E_MOT_DE_PASSE_SPR");
    const QString ecrans = qEnvironmentVariable("ORV_E2E_ECRANS", QStringLiteral("ecrans"));
    if (GContexte.MotDePasseSpr.isEmpty())
        return ErreurBureau(QStringLiteral("ORV_E2E_MOT_DE_PASSE_SPR manque"));
    int code = 0;
    try {
        TPorteeUnites unites;
        AppliquerHooksTraduction(nullptr);
        VerifierInstallationTraductions();
        RecenserExtensionControleur(
            {MettreEnPlaceProfilsMessagerie, PublierServiceProfilsMessagerie, RetirerProfilsMessagerie});
        RecenserExtensionControleur({MettreEnPlaceScenario, nullptr, nullptr});
        const QString parcours = qEnvironmentVariable("ORV_E2E_PARCOURS");
        GScenario = std::make_unique<TScenarioBureau>(parcours == u"import"  ? TableEtapesImportBureau(GContexte)
                                                      : parcours == u"cadre" ? TableEtapesCadreBureau(GContexte)
                                                      : parcours == u"petit" ? TableEtapesPetitEcranBureau(GContexte)
                                                                             : TableEtapesBureau(GContexte),
                                                      ecrans);
        GContexte.Scenario = GScenario.get();
        TApplication::CreerApplication(argc, argv);
        CreerApplication(ArgumentsSysteme())->Executer();
        VerifierApresBoucle(GContexte);
        if (!GScenario->EcrirePlanche())
            GScenario->Signaler(QStringLiteral("échec de l'écriture de planche.png"));
        code = CodeSortieProcessus();
        const QString echec = GScenario->Echec();
        GScenario.reset();
        if (!echec.isEmpty())
            return ErreurBureau(echec);
    } catch (const std::exception& e) {
        GScenario.reset();
        return ErreurBureau(MessageException(e));
    }
    if (code != 0)
        return ErreurBureau(QStringLiteral("le contrôleur a fini avec le code %1").arg(code));
    std::fprintf(stderr, "orv-e2e-bureau: toutes les étapes ont passé\n");
    return 0;
}
