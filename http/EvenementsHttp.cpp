#include "http/EvenementsHttp.h"

namespace orv {

void TGestionnaireJournauxHttp::EnregistrerPuisLibererEvenement(std::unique_ptr<TEvenementHttp> AEvenement)
{
    if (!AEvenement)
        return;
    // A journal may be removed while it writes: walk a copy.
    const std::vector<Ref<IJournalHttp>> journaux = FJournaux;
    for (const auto& journal : journaux) {
        try {
            if (journal->GetActif() && journal->EstConcernePar(*AEvenement))
                journal->Enregistrer(*AEvenement);
        } catch (...) {
            // A journal that cannot write must not stop the answer nor the other journals.
        }
    }
}

} // namespace orv
