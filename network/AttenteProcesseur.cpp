#include "network/AttenteProcesseur.h"

#include "platform/rtl/Threads.h"

#include <chrono>
#include <utility>

namespace orv {

TAttenteProcesseur::TAttenteProcesseur()
    : TAttenteProcesseur(AttenteProcesseurFilCourantNs, [] {
          return int64_t(
              std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count());
      })
{}

TAttenteProcesseur::TAttenteProcesseur(std::function<int64_t()> AAttenteNs, std::function<int64_t()> AHorlogeNs)
    : FAttenteNs(std::move(AAttenteNs)), FHorlogeNs(std::move(AHorlogeNs))
{}

bool TAttenteProcesseur::Court()
{
    const int64_t maintenant = FHorlogeNs();
    if (FDebutFenetre < 0 || maintenant - FDebutFenetre >= FenetreNs) {
        const int64_t attente = FAttenteNs();
        if (attente < 0) {
            FDebutFenetre = maintenant;
            return false;
        }
        // A window nobody asked about for long is measured whole: its share is what the thread
        // waited over it, a calm stretch's small one.
        if (FDebutFenetre >= 0 && attente >= FAttenteDebut &&
            double(attente - FAttenteDebut) > PartCourte * double(maintenant - FDebutFenetre))
            FCourtJusqua = maintenant + MaintienNs;
        FDebutFenetre = maintenant;
        FAttenteDebut = attente;
    }
    return maintenant < FCourtJusqua;
}

} // namespace orv
