/*
 * Loads the default language module, then points the resource string loader at the translation
 * dictionary, recording the outcome in GNature. That state also guards the start:
 * AppliquerHooksTraduction acts only from neDeveloppement, which RemettreAZeroHooksTraduction
 * restores.
 */
#include "foundation/HooksTraduction.h"

#include "foundation/ChangementDeLangue.h"
#include "foundation/Trace.h"
#include "foundation/Traduction.h"

namespace orv {

namespace {

TypeNatureExecutable GNature = TypeNatureExecutable::neDeveloppement;

void TracerHook(TCustomTraceur* ATraceur, const QString& ATexte)
{
    if (ATraceur)
        TracerChaine(ATraceur, ATexte);
}

} // namespace

TypeNatureExecutable UNatureExecutable()
{
    return GNature;
}

void AppliquerHooksTraduction(TCustomTraceur* ATraceur)
{
    // A failed load changes GNature too, so it is not tried again before a reset.
    if (GNature != TypeNatureExecutable::neDeveloppement)
        return;
    bool charge = false;
    try {
        charge = ChargerModulePourLaLocale(QString(), ATraceur);
    } catch (const std::exception& e) {
        // A "Config.lng" without a default line: told here, refused by the start check.
        TracerHook(ATraceur, QString::fromUtf8(e.what()));
    }
    if (!charge) {
        GNature = TypeNatureExecutable::neEchecModuleDefaut;
        return;
    }
    // Installed only once the module is loaded; a failed load returns above without touching the
    // loader.
    DefinirChargeurRessource(&ChargerChaineRessource);
    TracerHook(ATraceur, QStringLiteral("[Hook] ChargerRessource --> ChargerChaineRessource OK"));
    GNature = TypeNatureExecutable::neDeveloppementRedirige;
}

void RemettreAZeroHooksTraduction()
{
    DefinirChargeurRessource(nullptr);
    GNature = TypeNatureExecutable::neDeveloppement;
}

} // namespace orv
