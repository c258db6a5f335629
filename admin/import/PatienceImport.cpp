/*
 * Forwards an import's progress to a wait window, created and shown in the constructor and hidden
 * by Terminer or the destructor. The window may be null, so each call tests it first.
 */
#include "admin/import/PatienceImport.h"

#include "skin/widgets/KXPatience.h"

#include <algorithm>
#include <limits>

namespace orv {

namespace {

// A local static is built on first use, so the creator can be set at any moment of start-up.
TPatienceImport::TypeCreateurPatience& CreateurPatienceImport()
{
    static TPatienceImport::TypeCreateurPatience createur;
    return createur;
}

// -5 becomes 0, and 5,000,000,000 becomes 4,294,967,295.
uint32_t BornerPatienceImport(int64_t AValeur)
{
    return uint32_t(std::clamp<int64_t>(AValeur, 0, std::numeric_limits<uint32_t>::max()));
}

} // namespace

TPatienceImport::TPatienceImport(const QString& AMessage)
{
    const TypeCreateurPatience& createur = CreateurPatienceImport();
    // An empty creator means the skin's own window.
    FProgression = createur ? createur(AMessage, OP_Pourcentage) : CreerPatience(AMessage, OP_Pourcentage, false);
    if (FProgression)
        FProgression->Afficher();
}

TPatienceImport::~TPatienceImport()
{
    // Masquer may run a second time here after Terminer; this call covers an import that raised
    // before reaching it.
    if (FProgression)
        FProgression->Masquer();
}

void TPatienceImport::SetMax(int64_t AMax)
{
    if (!FProgression)
        return;
    // A source that cannot count its rows beforehand (a paged directory search) gives no maximum:
    // the endless gauge says that work goes on without claiming how much is left.
    const uint8_t options = FProgression->GetOptions();
    // Only the endless-gauge bit changes; the other options are kept.
    const uint8_t voulues = AMax > 0 ? uint8_t(options & ~OP_JaugeInfinie) : uint8_t(options | OP_JaugeInfinie);
    if (voulues != options)
        FProgression->SetOptions(voulues);
    FProgression->SetValeurMin(0);
    FProgression->SetValeurMax(BornerPatienceImport(AMax));
}

void TPatienceImport::SetValeur(int64_t AValeur)
{
    if (FProgression)
        FProgression->SetValeur(BornerPatienceImport(AValeur));
}

void TPatienceImport::Terminer()
{
    if (FProgression)
        FProgression->Masquer();
}

void TPatienceImport::DefinirCreateur(TypeCreateurPatience ACreateur)
{
    CreateurPatienceImport() = std::move(ACreateur);
}

} // namespace orv
