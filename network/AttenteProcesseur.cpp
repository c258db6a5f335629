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
        // A window nobody asked about for long is measured whole: its share is what the thread
        // waited over it, a calm stretch's small one. Only between two figures read, though: after
        // a read that failed (a process at its limit of descriptors cannot open the figure), the
        // time waited since the last figure read, windows of it, would all fall on the one window
        // after, and a calm thread count as short. Nor does such a read undo a verdict.
        if (attente >= 0 && FAttenteDebut >= 0 && attente >= FAttenteDebut &&
            double(attente - FAttenteDebut) > PartCourte * double(maintenant - FDebutFenetre))
            FCourtJusqua = maintenant + MaintienNs;
        FDebutFenetre = maintenant;
        FAttenteDebut = attente;
    }
    return maintenant < FCourtJusqua;
}

} // namespace orv
