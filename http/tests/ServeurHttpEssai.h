#pragma once
// What the tests of the HTTP server on the main thread share: the server answers only while the
// main thread runs its events, so a client runs on another thread while this one pumps them.

#include "http/ServeurConnexionHttp.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace orv::essai {

// Runs the main thread's events until the condition holds or ADelai has passed. The loop waits
// for its next event (a socket, a timer) instead of spinning over an empty queue; a short timer of
// its own wakes it to look at a condition that another thread changes without an event.
inline void PomperEvenements(const std::function<bool()>& ACondition, std::chrono::seconds ADelai)
{
    const auto fin = std::chrono::steady_clock::now() + ADelai;
    QTimer reveil;
    reveil.start(2);
    while (!ACondition() && std::chrono::steady_clock::now() < fin)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Runs AExecuter on another thread while this one serves (ADelai at most, then waits for it).
template <class F>
auto PendantService(F AExecuter, std::chrono::seconds ADelai) -> decltype(AExecuter())
{
    auto resultat = std::async(std::launch::async, std::move(AExecuter));
    PomperEvenements([&] { return resultat.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, ADelai);
    return resultat.get();
}

// Activates AServeur and serves until its listener is up (ADelai at most): the port the system
// chose, 0 when it did not start. The server keeps its activation callbacks and calls them again
// at the next start, so the flag outlives this call.
inline uint16_t ActiverServeurEssai(TServeurHttp& AServeur, std::chrono::seconds ADelai)
{
    auto actif = std::make_shared<bool>(false);
    AServeur.AjouterSurActivation([actif] { *actif = true; });
    AServeur.SetServiceActif(true);
    PomperEvenements([&] { return *actif; }, ADelai);
    return AServeur.GetPortEcoute();
}

inline std::string UrlLocale(uint16_t APort, const std::string& AChemin)
{
    return "http://127.0.0.1:" + std::to_string(APort) + AChemin;
}

} // namespace orv::essai
