#pragma once
// What the main thread waits with while a client's request runs: the program's other windows
// disabled, one step of the event loop at a time, a wake-up and an interruption that may come
// from any thread. An interrupted wait raises EAbort "Le traitement a été interrompu." at its
// next step, without handling any event.

#include "foundation/I_AttenteRetourAsynchrone.h"
#include "foundation/ObjetInterfacable.h"
#include "skin/model/ReglesPatience.h"

#include <QPointer>
#include <QTimer>
#include <atomic>

class QAbstractEventDispatcher;

namespace orv {

class TAttenteRetourAsynchrone : public TObjetInterfacable, public IAttenteRetourAsynchrone
{
    ORV_INTERFACES(TObjetInterfacable, IAttenteRetourAsynchrone)
public:
    // A step waits for an event, but never longer than this: the clients poll their sockets
    // between steps and do not always wake the loop.
    static constexpr int PasMaxMs = 20;

    // On the main thread.
    TAttenteRetourAsynchrone();
    ~TAttenteRetourAsynchrone() override;

    // True disables every top-level window of the program and keeps the list; False gives back
    // those it disabled.
    void BloquerFenetres(bool ABloquer);
    // EAbort once interrupted; otherwise one turn of the event loop, waiting for an event.
    void AttendreUnPas();
    void Attendre() override { AttendreUnPas(); }
    // Any thread.
    void Reveiller() override;
    // Any thread: the next step raises EAbort.
    void Interrompre();
    bool Interrompu() const { return FInterrompu.load() != 0; }

private:
    std::atomic<int> FInterrompu{0};
    TListeFenetresDesactivees FFenetresDesactivees;
    // The main thread's dispatcher, which lives as long as the application; its wake-up is the
    // one call of it that another thread may make.
    QAbstractEventDispatcher* FDispatcher;
    QTimer FPlafond;
};

Ref<TAttenteRetourAsynchrone> CreerAttenteRetourAsynchrone();

// The application's top-level windows (but the one given) as the disabling list sees them.
std::vector<TypeFenetreTache> FenetresTache(const QWidget* AExclue = nullptr);

} // namespace orv
