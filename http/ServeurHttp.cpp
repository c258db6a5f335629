#include "http/ServeurHttp.h"

#include "http/AiguilleurHttp.h"

#include "platform/net/BoucleSockets.h"
#include "platform/text/Format.h"
#include "platform/text/MessageSysteme.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace orv {

namespace {

// Our own texts for the listener's codes: the system's message table is not there to ask.
QString TexteCodeServeurHttp(uint32_t ACode)
{
    switch (ACode) {
    case CodesEcouteurHttp::AccesRefuse: return QStringLiteral("Accès refusé");
    case CodesEcouteurHttp::PartageViole: return QStringLiteral("L'adresse est déjà utilisée par un autre programme");
    case CodesEcouteurHttp::ParametreInvalide: return QStringLiteral("Paramètre incorrect");
    case CodesEcouteurHttp::DejaExistant: return QStringLiteral("Le préfixe d'URL est déjà enregistré");
    default: return QStringLiteral("Erreur inconnue");
    }
}

uint64_t HorlogeServeurHttpSysteme()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// While deferred answers wait nothing else wakes the main thread to run them again.
constexpr int PeriodeAppelsDifferesMs = 25;

} // namespace

EExceptionServeurHttp::EExceptionServeurHttp(uint32_t ACode, const QString& AMessageComplementaire)
    : EExceptionServeurHttp(ACode, TexteCodeServeurHttp(ACode), AMessageComplementaire)
{}

EExceptionServeurHttp::EExceptionServeurHttp(uint32_t ACode, const QString& ATexteCode,
                                             const QString& AMessageComplementaire)
    : Exception(Format(ServeurHttp_RS_EchecHttpApi_DS(), {int64_t(ACode), ATexteCode}) +
                (AMessageComplementaire.isEmpty() ? QString() : QStringLiteral("\r\n") + AMessageComplementaire)),
      FCode(ACode)
{}

EExceptionServeurHttp EExceptionServeurHttp::DepuisErreurSysteme(int AErreur)
{
    return EExceptionServeurHttp(uint32_t(AErreur), SysErrorMessage(AErreur), QString());
}

struct TServeurHttp::TFileAppels
{
    std::mutex Verrou;
    std::vector<TypeParamAppelThreadPrincServeurHttp> Appels; // under Verrou
    // Set from the first queued call until the main thread takes the queue: one queued wake-up
    // stands for every call queued meanwhile.
    std::atomic<bool> ReveilDemande{false};
    std::function<void()> Reveil; // set before the listener starts, then read only
    // The system's error number of a listening socket that failed after the start; 0 while none.
    std::atomic<int> Echec{0};

    void Ajouter(TypeParamAppelThreadPrincServeurHttp AAppel)
    {
        {
            std::lock_guard verrou(Verrou);
            Appels.push_back(std::move(AAppel));
        }
        if (!ReveilDemande.exchange(true))
            Reveil();
    }
    void SignalerEchec(int AErreur)
    {
        int aucun = 0;
        if (Echec.compare_exchange_strong(aucun, AErreur) && !ReveilDemande.exchange(true))
            Reveil();
    }
};

TServeurHttp::TServeurHttp(const QString& APrefixeUrl, bool AActiver, TypeParametresEcouteurHttp AParametres)
    : TObjetInterfacable(false), FPrefixeUrl(APrefixeUrl), FParametres(std::move(AParametres)),
      FHorloge(HorlogeServeurHttpSysteme), FContexte(std::make_unique<QObject>())
{
    const QString nom = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    FNomServeur = version.isEmpty() ? nom : nom + QStringLiteral(" - ") + version;
    FMinuterie = new QTimer(FContexte.get());
    FMinuterie->setInterval(PeriodeAppelsDifferesMs);
    QObject::connect(FMinuterie, &QTimer::timeout, FContexte.get(), [this] { Invoquer(); });
    TServicesApplication::Ajouter(this, TServicesApplication::S_OnIdle, TServicesApplication::PS_1, AActiver);
}

TServeurHttp::~TServeurHttp()
{
    *FVivant = false;
    Desactiver();
    TServicesApplication::Enlever(this);
}

void TServeurHttp::SetServiceActif(bool AValeur)
{
    if (AValeur && !FEcouteur)
        Activer();
    else if (!AValeur && FEcouteur)
        Desactiver();
}

uint16_t TServeurHttp::GetPortEcoute() const
{
    return FEcouteur ? FEcouteur->DernierPortLie() : 0;
}

bool TServeurHttp::EstClientLocal(const QString& AIP) const
{
    if (FParametres.EstLocale)
        return FParametres.EstLocale(AIP.toStdString());
    if (AIP == QLatin1String("::1"))
        return true;
    const auto adresse = AdresseIPv4DeTexte(AIP);
    return adresse && (*adresse >> 24) == 127;
}

std::size_t TServeurHttp::NombreAppelsEnFile() const
{
    if (!FFile)
        return 0;
    std::lock_guard verrou(FFile->Verrou);
    return FFile->Appels.size();
}

void TServeurHttp::ReveillerThreadPrincipal()
{
    // A queued call rather than the idle event alone: under a steady flow of other events the
    // loop may not go idle for a long while.
    QObject* contexte = FContexte.get();
    QMetaObject::invokeMethod(
        contexte, [this] { Invoquer(); }, Qt::QueuedConnection);
}

void TServeurHttp::Activer()
{
    FFile = std::make_shared<TFileAppels>();
    // The listener calls this from its thread; the context object lives until the listener has
    // been joined (Desactiver comes first in the destructor).
    FFile->Reveil = [this] { ReveillerThreadPrincipal(); };
    std::weak_ptr<TFileAppels> file = FFile;
    FEcouteur = std::make_unique<TEcouteurHttp>(FParametres, [file](const TypeRequeteHttpEcouteur& ARequete) {
        if (auto f = file.lock()) {
            TypeParamAppelThreadPrincServeurHttp appel{
                TypeGenreAppelThreadPrincServeurHttp::atpVerifierEntetes, ARequete->Identifiant, ARequete, {}, {}};
            f->Ajouter(std::move(appel));
        }
    });
    // A listening socket that fails later ends the server as a failed start does, at the next tick.
    FEcouteur->SetSurEchec([file](int AErreur) {
        if (auto f = file.lock())
            f->SignalerEchec(AErreur);
    });
    const uint32_t code = FEcouteur->AjouterUrl(FPrefixeUrl.toStdString());
    if (code != CodesEcouteurHttp::Succes) {
        const bool raisons = code == CodesEcouteurHttp::AccesRefuse || code == CodesEcouteurHttp::PartageViole ||
                             code == CodesEcouteurHttp::DejaExistant;
        // The configuration store's own reason names what the administrator has to change.
        const QString motif = QString::fromStdString(FEcouteur->MotifRefus());
        // Reported at the next tick, as a listener that failed to start.
        FExceptionARedeclencher = std::make_unique<EExceptionServeurHttp>(
            code, !motif.isEmpty() ? motif
                  : raisons        ? Format(ServeurHttp_RS_EchecEcoute_S(), {FPrefixeUrl})
                                   : QString());
        ReveillerThreadPrincipal();
        return;
    }
    FEcouteur->Demarrer();
    FNotifierEcoute = true;
    ReveillerThreadPrincipal();
}

void TServeurHttp::Desactiver()
{
    // Deferred answers are dropped: their clients see the connection close.
    FAppelsDifferes.clear();
    if (FEcouteur)
        FEcouteur->Arreter();
    FEcouteur.reset();
    FFile.reset();
    FEchanges.clear();
    FNotifierEcoute = false;
    AjusterMinuterie();
}

bool TServeurHttp::Invoquer()
{
    if (FInvocationEnCours)
        return false;
    FInvocationEnCours = true;
    struct TFin
    {
        std::shared_ptr<bool> Vivant;
        bool& Drapeau;
        ~TFin()
        {
            if (*Vivant)
                Drapeau = false;
        }
    } fin{FVivant, FInvocationEnCours};
    if (!FExceptionARedeclencher && FFile) {
        if (const int erreur = FFile->Echec.load(); erreur != 0)
            FExceptionARedeclencher =
                std::make_unique<EExceptionServeurHttp>(EExceptionServeurHttp::DepuisErreurSysteme(erreur));
    }
    if (FExceptionARedeclencher) {
        auto exception = std::move(FExceptionARedeclencher);
        Desactiver();
        const QString message = exception->Message();
        for (const auto& proc : std::vector(FSurException))
            proc(message);
        SurException(*exception);
        return true;
    }
    if (FNotifierEcoute) {
        FNotifierEcoute = false;
        for (const auto& proc : std::vector(FSurActivation))
            proc();
        SurActivation();
    }
    TraiterAppelsThreadPrinc();
    return true;
}

void TServeurHttp::TraiterAppelsThreadPrinc()
{
    std::vector<TypeParamAppelThreadPrincServeurHttp> appels;
    if (FFile) {
        FFile->ReveilDemande.store(false);
        std::lock_guard verrou(FFile->Verrou);
        appels.swap(FFile->Appels);
    }
    const std::size_t nouveaux = appels.size();
    // The new calls first, in their order, then those deferred at earlier ticks.
    appels.insert(appels.end(), FAppelsDifferes.begin(), FAppelsDifferes.end());
    // The listener these calls came from: a protocol order run below may restart the server,
    // and a call of the old listener means nothing to the new one.
    const std::shared_ptr<TFileAppels> file = FFile;
    const std::shared_ptr<bool> vivant = FVivant;
    for (std::size_t i = 0; i < appels.size(); ++i) {
        try {
            ServirSocketsPrets();
        } catch (...) {
            // A protocol order failed: its exception goes to the event loop's boundary as it
            // would from the loop itself, and the new calls not run yet wait for the next tick
            // rather than leave their clients without an answer. The deferred ones are still
            // in their list.
            if (*vivant && FEcouteur && FFile == file && i < nouveaux) {
                {
                    std::lock_guard verrou(file->Verrou);
                    file->Appels.insert(file->Appels.begin(), std::make_move_iterator(appels.begin() + i),
                                        std::make_move_iterator(appels.begin() + nouveaux));
                }
                if (!file->ReveilDemande.exchange(true))
                    file->Reveil();
            }
            throw;
        }
        // A protocol order, or the step before, may have deleted or stopped the server: what is
        // left has gone with the listener.
        if (!*vivant)
            return;
        if (!FEcouteur || FFile != file)
            break;
        ExecuterAppel(appels[i]);
    }
    if (*vivant)
        AjusterMinuterie();
}

void TServeurHttp::ServirSocketsPrets()
{
    // The protocol's sockets share the main thread with HTTP: the loop serves them only between
    // two ticks, and a tick under a steady HTTP load runs a call per connection, so an order that
    // came in meanwhile would wait for all of them. A look without waiting costs one system call
    // against a call's processing of tens of microseconds.
    TBoucleSockets::Instance().Traiter(0);
}

void TServeurHttp::ExecuterAppel(const TypeParamAppelThreadPrincServeurHttp& AAppel)
{
    Ref<TEchangeServeurHttp> echange;
    if (AAppel.Genre == TypeGenreAppelThreadPrincServeurHttp::atpVerifierEntetes && AAppel.Requete) {
        echange = CreerEchange();
        echange->SetRequete(AAppel.Requete);
        FEchanges[AAppel.IdEchange] = echange;
    } else {
        const auto it = FEchanges.find(AAppel.IdEchange);
        if (it == FEchanges.end())
            return;
        echange = it->second;
        if (AAppel.Genre == TypeGenreAppelThreadPrincServeurHttp::atpTraiterRequete && !AAppel.Corps.empty() &&
            echange->CorpsRequete().isEmpty()) {
            echange->AjouterCorpsRecu(QByteArray::fromStdString(AAppel.Corps));
        }
        if (AAppel.Genre == TypeGenreAppelThreadPrincServeurHttp::atpTraiterRequete &&
            AAppel.ResultatCorps != TypeResultatLectureCorps::Complet) {
            // The listener answered (413) or closed the connection itself.
            FEchanges.erase(it);
            return;
        }
    }
    TEchangeServeurHttp& e = *echange;
    const auto differe = [&] {
        return std::find_if(FAppelsDifferes.begin(), FAppelsDifferes.end(),
                            [&](const auto& a) { return a.IdEchange == AAppel.IdEchange && a.Genre == AAppel.Genre; });
    };
    // Unsigned difference: a clock that wraps still measures the wait.
    if (e.ReponseDifferee() && e.DelaiMaxAttente() != 0 && FHorloge() - e.DebutAttente() > e.DelaiMaxAttente()) {
        e.DefinirReponseDifferee(false);
        e.RepondreErreurInterne(QString());
    } else {
        try {
            if (AAppel.Genre == TypeGenreAppelThreadPrincServeurHttp::atpVerifierEntetes)
                VerifierEntetes(e);
            else
                TraiterRequete(e);
        } catch (const Exception& x) {
            e.DefinirReponseDifferee(false);
            e.RepondreErreurInterne(x.Message());
        }
    }
    if (!FEcouteur)
        return;
    if (!e.ReponseDifferee()) {
        if (const auto it = differe(); it != FAppelsDifferes.end())
            FAppelsDifferes.erase(it);
        SignalerAppelThreadPrincTermine(AAppel, e);
    } else if (differe() == FAppelsDifferes.end()) {
        e.SetDebutAttente(FHorloge());
        // Without the body, which the exchange holds already: a copy cleared would keep its room.
        FAppelsDifferes.push_back({AAppel.Genre, AAppel.IdEchange, nullptr, TypeResultatLectureCorps::Complet, {}});
    }
}

void TServeurHttp::SignalerAppelThreadPrincTermine(const TypeParamAppelThreadPrincServeurHttp& AAppel,
                                                   TEchangeServeurHttp& AEchange)
{
    if (AAppel.Genre == TypeGenreAppelThreadPrincServeurHttp::atpTraiterRequete || AEchange.Statut() != 0) {
        EnvoyerReponse(AAppel.IdEchange, AEchange);
        return;
    }
    const TypeRequeteHttpEcouteur& requete = AEchange.GetRequete();
    std::weak_ptr<TFileAppels> file = FFile;
    const uint64_t id = AAppel.IdEchange;
    requete->LireCorps(
        TailleMaxCorps(AEchange),
        [file, id](TypeResultatLectureCorps AResultat, std::string ACorps) {
            if (auto f = file.lock())
                f->Ajouter({TypeGenreAppelThreadPrincServeurHttp::atpTraiterRequete, id, nullptr, AResultat,
                            std::move(ACorps)});
        },
        AEchange.CompteCorps());
}

void TServeurHttp::EnvoyerReponse(uint64_t AIdEchange, TEchangeServeurHttp& AEchange)
{
    const Ref<TEchangeServeurHttp> garde(&AEchange);
    AEchange.GetRequete()->Repondre(AEchange.PreparerReponse());
    FEchanges.erase(AIdEchange);
}

void TServeurHttp::AjusterMinuterie()
{
    if (!FMinuterie)
        return;
    if (FAppelsDifferes.empty())
        FMinuterie->stop();
    else if (!FMinuterie->isActive())
        FMinuterie->start();
}

Ref<TEchangeServeurHttp> TServeurHttp::CreerEchange()
{
    auto echange = CreerRef<TEchangeServeurHttp>();
    echange->SetEnteteReponse(EntetesReponseHttp::Server, FNomServeur);
    return echange;
}

void TServeurHttp::VerifierEntetes(TEchangeServeurHttp&) {}

std::size_t TServeurHttp::TailleMaxCorps(TEchangeServeurHttp&)
{
    return 10 * 1024 * 1024;
}

void TServeurHttp::SurException(const EExceptionServeurHttp& AException)
{
    throw EExceptionServeurHttp(AException);
}

} // namespace orv
