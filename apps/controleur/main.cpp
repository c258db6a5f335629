#include "application/ServiceNTTramontis.h"
#include "controller/ApplicationControleur.h"
#include "controller/ApplicationOV.h"
#include "controller/CreationApplication.h"
#include "foundation/HooksTraduction.h"
#include "foundation/Traduction.h"
#include "messaging/MajAuto.h"
#include "messaging/ProfilsMessagerieControleur.h"
#include "platform/Unites.h"
#include "platform/app/Application.h"
#include "platform/rtl/ArenesAllocateur.h"
#include "platform/rtl/ArgumentsSysteme.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

using namespace orv;

namespace {

// The screens, and the libraries only they use (Qt's widgets among them), are the module
// "orventa-ecrans.so" beside the program: a start with windows opens it and runs its units after
// the program's, and undoes them first; the service and the hosted installation never map it.
// It is never closed: the toolkit keeps its classes until the process ends.
class TPorteeModuleEcrans
{
public:
    TPorteeModuleEcrans()
    {
        std::error_code erreur;
        const std::filesystem::path programme = std::filesystem::read_symlink("/proc/self/exe", erreur);
        const std::string chemin = (programme.parent_path() / "orventa-ecrans.so").string();
        void* module = ::dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        void* entree = module != nullptr ? ::dlsym(module, "orv_module_ecrans_initialiser") : nullptr;
        if (entree == nullptr) {
            const char* raison = ::dlerror();
            throw Exception(
                Format(CreationApplication_RS_ModuleEcrans_S(),
                       {raison != nullptr ? QString::fromLocal8Bit(raison) : QString::fromStdString(chemin)}));
        }
        reinterpret_cast<void (*)()>(entree)();
        FInitialise = true;
    }
    ~TPorteeModuleEcrans()
    {
        if (FInitialise)
            FinaliserUnites();
    }
    TPorteeModuleEcrans(const TPorteeModuleEcrans&) = delete;
    TPorteeModuleEcrans& operator=(const TPorteeModuleEcrans&) = delete;

private:
    bool FInitialise = false;
};

} // namespace

// Caches that the font library keeps for the life of the process are not leaks of ours (the
// offscreen platform loads fonts), nor is what the session bus's thread, which the X11 platform
// starts and never joins, holds when the process ends.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libQt6DBus.so\n";
}

int main(int argc, char** argv)
{
    // Before any thread takes an arena of its own.
    BornerArenesAllocateur();
    // A word the program does not know starts nothing: it is told, with the usage, before any
    // folder, port or service is touched.
    const TypeAnalyseLigneCommande analyse = AnalyserLigneCommande(ArgumentsSysteme());
    if (analyse.Demande == TypeDemandeLigneCommande::DLC_Aide) {
        std::fputs(CreationApplication_RS_Usage().toUtf8().constData(), stdout);
        return 0;
    }
    if (analyse.Demande == TypeDemandeLigneCommande::DLC_Erreur) {
        std::fprintf(stderr, "orventa-controleur: %s\n%s", analyse.Erreur.toUtf8().constData(),
                     CreationApplication_RS_Usage().toUtf8().constData());
        return 2;
    }
    // A service never shows a window, nor does the hosted installation, which has no screens: they
    // start the toolkit without its graphical layer, so that no display platform is looked for or
    // loaded and no font is read.
    const bool service = LigneCommandeAvecSwitchService(ArgumentsSysteme());
    const bool sansFenetre = service || ArgumentsSysteme().value(1) == QString::fromUtf16(MotCleInstallationHebergee);
    try {
        TPorteeUnites unites;
        // No screen or service runs without its language module.
        AppliquerHooksTraduction(nullptr);
        VerifierInstallationTraductions();
        std::optional<TPorteeModuleEcrans> ecrans;
        if (!sansFenetre)
            ecrans.emplace();
        RecenserExtensionControleur(
            {MettreEnPlaceProfilsMessagerie, PublierServiceProfilsMessagerie, RetirerProfilsMessagerie});
        // The update's own check knows a service too: it must never replace the running one.
        TMajLogicielSW::ModeService() = service;
        DefinirMiseAJourAuLancement([] {
            return TMajLogicielSW::MAJAuto(true, true, TypeVersion({11, 0, 5, 6}), MajOR_VersionSuperieure);
        });
        TApplication::CreerApplication(argc, argv,
                                       sansFenetre ? TApplication::TypeGenreApplication::GA_SansFenetre
                                                   : TApplication::TypeGenreApplication::GA_Graphique);
        CreerApplication(ArgumentsSysteme())->Executer();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orventa-controleur: %s\n", MessageException(e).toUtf8().constData());
        return 1;
    }
    return CodeSortieProcessus();
}
