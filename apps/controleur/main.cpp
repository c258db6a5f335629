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
#include "platform/rtl/ArgumentsSysteme.h"
#include "platform/rtl/Exceptions.h"

#include <cstdio>

using namespace orv;

// Caches that the font library keeps for the life of the process are not leaks of ours (the
// offscreen platform loads fonts).
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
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
