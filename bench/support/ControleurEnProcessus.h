#pragma once
// A controller run in the benchmark's own process over a temporary root (bench/support/
// RacineControleur.h): the base the benchmark makes, the application on the main thread pinned
// to cores 0 and 3 (numbered within the cores the benchmark is started on: bench/support/
// BancWrk.h), the echo service on its applicative interlocutor once it serves, then the
// benchmark's measure on a thread of its own, after which the controller stops. The benchmarks
// over the controller in a child process use the base's part alone. Header only, for the
// programs that link the controller and the load generator's peers.

#include "bench/support/BancWrk.h"
#include "bench/support/RacineControleur.h"
#include "bench/support/ServiceEchoBanc.h"
#include "controller/ApplicationControleur.h"
#include "controller/CreationApplication.h"
#include "controller/InformationApplicationOV.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/HooksTraduction.h"
#include "network/I_Interlocuteur.h"
#include "network/I_Serveur.h"
#include "platform/Unites.h"
#include "platform/app/Application.h"
#include "platform/rtl/ArenesAllocateur.h"
#include "platform/rtl/Exceptions.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "tests/load/ChargePair.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orv::banc {

inline QString FichierBaseControleur()
{
    Ref<IInformationApplication> information = CreerInformationApplicationControleur(false);
    return QDir(information->GetRepertoireDonnees()).filePath(TApplicationControleur::NomFichierProfils());
}

// The controller's own base file made anew, its built-in users with the supervisor's password,
// loaded for the benchmark to fill, write and free.
inline Ref<TGestionBaseUtilisateurs> OuvrirBaseControleur(const char* AMotDePasseSuperviseur)
{
    Ref<TInstanciateurBaseUTIOVControleur> instanciateur =
        CreerRef<TInstanciateurBaseUTIOVControleur>(nullptr, QString::fromLatin1(AMotDePasseSuperviseur));
    Ref<TGestionBaseUtilisateurs> gestion =
        CreerRef<TGestionBaseUtilisateurs>(instanciateur.get(), nullptr, nullptr, FichierBaseControleur());
    gestion->CreerBases();
    if (!gestion->Charger(false))
        throw Exception(QStringLiteral("the base %1 does not load").arg(FichierBaseControleur()));
    return gestion;
}

inline void EnregistrerBaseControleur(TGestionBaseUtilisateurs& AGestion)
{
    if (!AGestion.Enregistrer())
        throw Exception(QStringLiteral("the base is not written"));
    AGestion.LibererBases();
}

// The supervisor logged on one connection of the load generator's peer, pinned to cores 4 and
// 5, calling the echo service with 64 bytes: a protocol order's round trip. A failed call ends
// the benchmark.
class TAppelEchoBanc
{
public:
    TAppelEchoBanc(const char* AProgramme, uint16_t APortTcp, const char* AMotDePasseSuperviseur,
                   const pair::GuidPair& AListeEcho)
        : FProgramme(AProgramme), FListeEcho(AListeEcho)
    {
        banc_wrk::Epingler(0, {4, 5});
        charge::ParametresCharge parametres;
        parametres.Port = APortTcp;
        parametres.Threads = 1;
        parametres.DelaiMs = 30000;
        parametres.Utilisateurs = {pair::DonneesLogin::Client("SPR", AMotDePasseSuperviseur)};
        charge::ResultatCharge resultat;
        FPairs = charge::OuvrirSessions(parametres, 1, resultat);
        if (FPairs.empty())
            banc_wrk::Echec(AProgramme, "the supervisor does not log in: " +
                                            (resultat.Erreurs.empty() ? std::string() : resultat.Erreurs[0]));
        pair::AjouterTexte(FOctets, std::string(64, 'e'));
    }

    void Appeler()
    {
        std::string erreur;
        auto r =
            charge::Appeler(*FPairs[0], pair::InterlocuteurApplicatif, FListeEcho, FService, 3, FOctets, 30000, erreur);
        if (!r || r->Exception)
            banc_wrk::Echec(FProgramme, "the echo call: " + erreur);
    }

private:
    const char* FProgramme;
    pair::GuidPair FListeEcho;
    pair::GuidPair FService = pair::GuidDepuisTexte("{7A3E5C1B-9D2F-4E60-8B71-C4D5E6F70819}");
    pair::Octets FOctets;
    std::vector<std::unique_ptr<pair::PairProtocole>> FPairs;
};

// What a benchmark adds to the controller it runs in its process.
struct TControleurEnProcessus
{
    const char* Nom = nullptr; // the program's name, in its messages and the application's arguments
    std::function<void()> CreerBase;
    // What the benchmark waits for besides the protocol server and the applicative interlocutor.
    std::function<bool()> Pret = [] { return true; };
    // On the main thread once the controller serves: starts what the benchmark adds and answers
    // the measure, which runs on a thread of its own.
    std::function<std::function<void()>(uint16_t APortTcp, const pair::GuidPair& AListeEcho)> Demarrer;
    // On the main thread, before the controller stops, and again once it has stopped.
    std::function<void()> Liberer = [] {};
    // The allocator set up as the program's main sets it up; false: as the system sets it, for
    // rows that show what the program's setting costs.
    bool AllocateurDuProgramme = true;
};

namespace detail {

inline std::thread GMesure;
inline std::atomic<bool> GMesureFaite{false};
// Lives as long as the process: the applicative interlocutor keeps a plain pointer to it.
inline TListeProxiesServicesInvocables* GListeEcho = nullptr;

inline void DemarrerQuandPret(const TControleurEnProcessus& AControleur, uint16_t APortTcp)
{
    Ref<IServeur> serveur = GetExtensionInterface<IServeur>();
    Ref<IInterlocuteur> applicatif = GetInterlocuteurRecense(pair::InterlocuteurApplicatif);
    if (!serveur || !serveur->GetActifTcp() || !applicatif || !AControleur.Pret()) {
        QTimer::singleShot(20, [&AControleur, APortTcp] { DemarrerQuandPret(AControleur, APortTcp); });
        return;
    }
    GListeEcho = Creer<TListeProxiesServicesInvocables>();
    CreerRef<TServiceEchoBanc>(GListeEcho);
    applicatif->AjouterListeProxies(GListeEcho);
    const pair::GuidPair listeEcho =
        pair::GuidDepuisTexte(GUIDToString(GListeEcho->GetIdentifiantReseau()).toStdString());
    std::function<void()> mesure = AControleur.Demarrer(APortTcp, listeEcho);
    GMesure = std::thread([&AControleur, mesure] {
        mesure();
        GMesureFaite = true;
        // What the benchmark started lives on the main thread and goes before the controller's stop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&AControleur] {
                AControleur.Liberer();
                if (TApplication* application = Application())
                    application->Terminate();
            },
            Qt::QueuedConnection);
    });
}

} // namespace detail

// Answers the process's exit code; a controller that stops before the measure is done ends the
// benchmark as a failure.
inline int ExecuterControleurEnProcessus(const TControleurEnProcessus& AControleur)
{
    ::signal(SIGPIPE, SIG_IGN);
    // The allocator as the program sets it up, and nothing more: the rows measure what users
    // run, its memory given back as the program gives it back.
    if (AControleur.AllocateurDuProgramme)
        BornerArenesAllocateur();
    QTemporaryDir racine;
    if (!racine.isValid())
        banc_wrk::Echec(AControleur.Nom, "no temporary folder");
    const uint16_t portTcp = PreparerRacineControleur(racine.path());
    // The main thread, and the listeners it starts, on cores 0 and 3.
    banc_wrk::Epingler(0, {0, 3});
    int code = 0;
    try {
        TPorteeUnites unites;
        AppliquerHooksTraduction(nullptr);
        AControleur.CreerBase();
        std::string nom = AControleur.Nom;
        char* argvApplication[] = {nom.data(), nullptr};
        TApplication::CreerApplication(1, argvApplication);
        QTimer::singleShot(0, [&AControleur, portTcp] { detail::DemarrerQuandPret(AControleur, portTcp); });
        CreerApplication(QStringList())->Executer();
        code = CodeSortieProcessus();
        // A controller that stopped on its own leaves the measure to fail on its own.
        if (detail::GMesure.joinable())
            detail::GMesure.join();
        AControleur.Liberer();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", AControleur.Nom, MessageException(e).toUtf8().constData());
        code = 1;
    }
    if (detail::GMesure.joinable())
        detail::GMesure.join();
    if (!detail::GMesureFaite)
        banc_wrk::Echec(AControleur.Nom, "the controller stopped before the measure was done");
    return code;
}

} // namespace orv::banc
