#pragma once
// The HTTP server of one URL prefix. The listener parses requests on its own thread; the two
// steps that need the program's data, the check of a request's headers and its processing, run
// on the main thread: the listener queues them and wakes the main thread with a queued call,
// and the server runs them at its tick (an idle service of the application as well), then hands
// the exchange back to the listener to read its body or send its answer.
//
// A step may defer its answer: the step is run again at every later tick (a short timer keeps
// ticking while deferred calls exist) until it clears the deferral or its time-out passes (500).
//
// Main thread only, apart from what the listener queues under the queue's lock.

#include "application/ServicesApplication.h"
#include "http/EchangeServeurHttp.h"
#include "platform/http/EcouteurHttp.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QObject;
class QTimer;

namespace orv {

ORV_RESOURCESTRING(ServeurHttp_RS_EchecHttpApi_DS, u"Arrêt du serveur HTTP (0x%0:.8x) : %1:s.")
ORV_RESOURCESTRING(ServeurHttp_RS_EchecEcoute_S,
                   u"Les raisons possibles sont :\r\n- Le préfixe d'URL %s n'est pas réservé ou vous n'avez pas les "
                   u"droits nécessaires\r\n- Une autre application écoute actuellement sur la même adresse")

class EExceptionServeurHttp : public Exception
{
public:
    // The message names the code with our own text for it; AMessageComplementaire, when given,
    // follows on a new line.
    EExceptionServeurHttp(uint32_t ACode, const QString& AMessageComplementaire);
    // A listening socket that failed after the start: the system's error number and its text.
    static EExceptionServeurHttp DepuisErreurSysteme(int AErreur);
    uint32_t Code() const { return FCode; }

private:
    EExceptionServeurHttp(uint32_t ACode, const QString& ATexteCode, const QString& AMessageComplementaire);
    uint32_t FCode;
};

enum class TypeGenreAppelThreadPrincServeurHttp : uint8_t { atpVerifierEntetes, atpTraiterRequete };

class TServeurHttp : public TObjetInterfacable, public virtual IServiceTramontis
{
    ORV_CLASSE(TServeurHttp, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IServiceTramontis)
public:
    using TypeProcSurExceptionServeurHttp = std::function<void(const QString& AMessageException)>;
    using TypeProcSurActivationServeurHttp = std::function<void()>;
    // Milliseconds of a monotonic clock; tests inject theirs.
    using TypeHorlogeServeurHttp = std::function<uint64_t()>;

    // Registers the server as an idle service of the application, activated at once with
    // AActiver. APrefixeUrl: "http://+:port/root/".
    TServeurHttp(const QString& APrefixeUrl, bool AActiver, TypeParametresEcouteurHttp AParametres = {});
    ~TServeurHttp() override;

    QString GetNom() override { return ClassName(); }
    bool GetServiceActif() override { return FEcouteur != nullptr; }
    void SetServiceActif(bool AValeur) override;
    bool GetInvoquerUneSeuleFois() override { return false; }
    void SetInvoquerUneSeuleFois(bool) override {}
    // The tick: reports a listener's failure (at its start or later) or its start, then runs the
    // queued and deferred steps. False only when a tick is already running (a step that pumps
    // messages).
    bool Invoquer() override;

    void AjouterSurException(TypeProcSurExceptionServeurHttp AProc) { FSurException.push_back(std::move(AProc)); }
    void AjouterSurActivation(TypeProcSurActivationServeurHttp AProc) { FSurActivation.push_back(std::move(AProc)); }

    const QString& GetNomServeur() const { return FNomServeur; }
    void SetNomServeur(const QString& ANom) { FNomServeur = ANom; }
    const QString& GetPrefixeUrl() const { return FPrefixeUrl; }
    // The port the listener bound (port 0 in a prefix binds any free one); 0 while inactive.
    uint16_t GetPortEcoute() const;
    void SetHorloge(TypeHorlogeServeurHttp AHorloge) { FHorloge = std::move(AHorloge); }
    uint64_t Maintenant() const { return FHorloge(); }
    std::size_t NombreAppelsDifferes() const { return FAppelsDifferes.size(); }
    // What the deferred calls hold of request bodies (the exchange keeps the body itself).
    std::size_t OctetsAppelsDifferes() const
    {
        std::size_t n = 0;
        for (const auto& appel : FAppelsDifferes)
            if (appel.Corps.capacity() > std::string().capacity())
                n += appel.Corps.capacity();
        return n;
    }
    // The calls the listener queued that no tick has taken yet.
    std::size_t NombreAppelsEnFile() const;
    // The exchanges between the arrival of their headers and the hand-over of their answer.
    std::size_t NombreEchangesEnCours() const { return FEchanges.size(); }
    // The listener's accounting of the request bodies it holds (now, and the most at once);
    // 0 while inactive.
    std::size_t OctetsCorpsRetenus() const { return FEcouteur ? FEcouteur->OctetsCorpsRetenus() : 0; }
    std::size_t OctetsCorpsRetenusMax() const { return FEcouteur ? FEcouteur->OctetsCorpsRetenusMax() : 0; }
    std::size_t OctetsEntetesRetenus() const { return FEcouteur ? FEcouteur->OctetsEntetesRetenus() : 0; }
    std::size_t OctetsEntetesRetenusMax() const { return FEcouteur ? FEcouteur->OctetsEntetesRetenusMax() : 0; }
    std::size_t MemoireRendue() const { return FEcouteur ? FEcouteur->MemoireRendue() : 0; }
    std::size_t OctetsTamponsLecture() const { return FEcouteur ? FEcouteur->OctetsTamponsLecture() : 0; }
    std::size_t OctetsTamponLectureMax() const { return FEcouteur ? FEcouteur->OctetsTamponLectureMax() : 0; }
    // Whether a client's address is the machine's own, as the listener classes it.
    bool EstClientLocal(const QString& AIP) const;

    virtual Ref<TEchangeServeurHttp> CreerEchange();
    // Main-thread check of a request whose headers are in; a status set here answers at once,
    // without the body being read.
    virtual void VerifierEntetes(TEchangeServeurHttp& AEchange);
    // Main-thread processing of a request whose body is in.
    virtual void TraiterRequete(TEchangeServeurHttp& AEchange) = 0;
    // The largest body the listener reads for a request that passed the check; past it the
    // listener answers 413 (chunked bodies included).
    virtual std::size_t TailleMaxCorps(TEchangeServeurHttp& AEchange);
    // What ended the listener; raised again here, the connection server only drops it.
    virtual void SurException(const EExceptionServeurHttp& AException);
    virtual void SurActivation() {}

private:
    struct TypeParamAppelThreadPrincServeurHttp
    {
        TypeGenreAppelThreadPrincServeurHttp Genre;
        uint64_t IdEchange = 0;
        TypeRequeteHttpEcouteur Requete;          // a request whose headers just came in
        TypeResultatLectureCorps ResultatCorps{}; // a body read
        std::string Corps;
    };
    // What the listener thread shares with the main thread; it outlives the server while a
    // queued call is under way.
    struct TFileAppels;

    void Activer();
    void Desactiver();
    void ReveillerThreadPrincipal();
    void TraiterAppelsThreadPrinc();
    // Runs the handlers of the protocol's sockets that are ready now, before the next HTTP call.
    void ServirSocketsPrets();
    void ExecuterAppel(const TypeParamAppelThreadPrincServeurHttp& AAppel);
    void SignalerAppelThreadPrincTermine(const TypeParamAppelThreadPrincServeurHttp& AAppel,
                                         TEchangeServeurHttp& AEchange);
    void EnvoyerReponse(uint64_t AIdEchange, TEchangeServeurHttp& AEchange);
    void AjusterMinuterie();

    QString FPrefixeUrl;
    QString FNomServeur;
    TypeParametresEcouteurHttp FParametres;
    TypeHorlogeServeurHttp FHorloge;
    std::shared_ptr<TFileAppels> FFile;
    std::unique_ptr<TEcouteurHttp> FEcouteur;
    std::map<uint64_t, Ref<TEchangeServeurHttp>> FEchanges;
    std::vector<TypeParamAppelThreadPrincServeurHttp> FAppelsDifferes;
    std::vector<TypeProcSurExceptionServeurHttp> FSurException;
    std::vector<TypeProcSurActivationServeurHttp> FSurActivation;
    std::unique_ptr<EExceptionServeurHttp> FExceptionARedeclencher;
    bool FNotifierEcoute = false;
    bool FInvocationEnCours = false;
    // False from the destructor's start: a tick under way learns that a handler it ran deleted
    // the server.
    std::shared_ptr<bool> FVivant = std::make_shared<bool>(true);
    std::unique_ptr<QObject> FContexte; // receives the queued calls; gone with the server
    QTimer* FMinuterie = nullptr;       // owned by FContexte
};

} // namespace orv
