#pragma once
// The HTTP request handlers of a SOAP service: the envelope posted to the service handed to the
// SOAP invoker with its answer or fault sent back, the administration variant that can demand
// HTTP Basic credentials, the preloaded answer, and the WSDL document served with the host of
// the request. Every answer closes its connection. Main thread only.

#include "soap/InvocateurSoap.h"

#include "http/AiguilleurHttp.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace orv {

ORV_RESOURCESTRING(TraitementRequeteSoap_RS_RealmBasic, u"Basic realm=\"VmSrvAdmin\"")

class TTraitementRequeteSoap : public TTraitementRequeteHttp
{
public:
    // The invoker is not owned.
    explicit TTraitementRequeteSoap(TInvocateurSoap* AInvocateur) : FInvocateurSoap(AInvocateur) {}

    void ComposerReponse(IConnexionHttp& AConnexion) override;
    void VerifierEtComposerReponse(IConnexionHttp& AConnexion) override;
    // Called just before the invoker runs.
    virtual void AvantInvocationSoap(IConnexionHttp&, const QString&) {}

    // The fault sent when the handler itself fails, outside the invoker: a SOAP 1.1 envelope of
    // nine lines with the message escaped for XML.
    static QString TexteFaute(const QString& AMessage);

    // An envelope larger than this is parsed on a worker thread while the answer is deferred, so
    // that whatever its shape the loop that serves the protocol is not held by its parse (nor by
    // the freeing of its document); a smaller one costs the loop less than a wake-up would.
    static constexpr qsizetype TailleLectureHorsBoucle = 32 * 1024;
    // The envelopes being read off the loop now, and how many may be at once (the others wait,
    // deferred, for their turn).
    std::size_t NombreLecturesEnCours() const { return FLectures->Table.size(); }
    static std::size_t LecturesHorsBoucleMax();
    // The envelopes whose reads off the loop hold their documents, in bytes, from the start of
    // their parse to the end of their freeing (all handlers together); past the bound a read
    // waits, unless it would be the only one.
    static std::size_t OctetsLecturesHorsBoucle();
    std::size_t OctetsLecturesHorsBoucleMax() const { return std::size_t(FInvocateurSoap->Limites().TailleMax); }
    // How long a finished read waits for its exchange: a living one comes back at its next tick,
    // so a read still unclaimed after this was left by an exchange that was dropped or refused,
    // and its document (many times the envelope's size) goes, at the next call or, with an
    // application's loop, once that time has passed after the read's end.
    void SetDelaiLectureOrpheline(std::chrono::milliseconds ADelai) { FLectures->DelaiOrpheline = ADelai; }
    // A read's part of their bound, held from the start of its parse to the end of its freeing.
    struct TJetonLecture;

protected:
    TInvocateurSoap* FInvocateurSoap;

private:
    struct TLectureEnCours
    {
        explicit TLectureEnCours(std::size_t AOctets);
        ~TLectureEnCours();
        std::unique_ptr<TJetonLecture> Jeton;  // its envelope's part of the bound
        std::unique_ptr<TLectureSoap> Lecture; // set by the worker before Finie
        std::atomic<bool> Finie{false};
        std::optional<std::chrono::steady_clock::time_point> VueFinie; // on the loop only
    };
    struct TLectures
    {
        // By the exchange's number: the exchange comes back at each tick while its answer waits.
        std::unordered_map<uint32_t, std::shared_ptr<TLectureEnCours>> Table;
        std::chrono::milliseconds DelaiOrpheline{5000};
        // Frees the reads finished and unclaimed for the delay, but AGardee's.
        void LibererOrphelines(std::optional<uint32_t> AGardee);
    };
    // On the loop, once a read has ended: frees the orphans now and once more after the delay.
    static void AttendreOrphelines(const std::weak_ptr<TLectures>& ALectures);
    // Shared with the timers that look for orphans once a read has ended.
    std::shared_ptr<TLectures> FLectures = std::make_shared<TLectures>();
};

// Tells whether a login and password may administer the service; it compares as it must
// (in constant time, counting failures).
using TypeVerificateurIdentifiantsSoap = std::function<bool(const QString& ALogin, const QString& AMotDePasse)>;

class TTraitementRequeteSoapAdmin : public TTraitementRequeteSoap
{
public:
    explicit TTraitementRequeteSoapAdmin(TInvocateurSoap* AInvocateur) : TTraitementRequeteSoap(AInvocateur) {}

    // With authentication required, a request without credentials is answered 401 with the
    // challenge, one whose credentials the verifier refuses 403; without a verifier every
    // credential is refused.
    bool Verifier(IConnexionHttp& AClient) override;
    // The credentials are in the headers: a refused client is answered before its body is read.
    bool VerifierPost(IConnexionHttp& AClient) override { return Verifier(AClient); }

    bool GetAuthentificationRequise() const { return FAuthentificationRequise; }
    void SetAuthentificationRequise(bool AValeur) { FAuthentificationRequise = AValeur; }
    void SetVerificateurIdentifiants(TypeVerificateurIdentifiantsSoap AVerificateur)
    {
        FVerificateur = std::move(AVerificateur);
    }

private:
    bool FAuthentificationRequise = false;
    TypeVerificateurIdentifiantsSoap FVerificateur;
};

class TTraitementRequeteHttpAvecReponsePrechargee : public TTraitementRequeteHttp
{
public:
    TTraitementRequeteHttpAvecReponsePrechargee() = default;
    explicit TTraitementRequeteHttpAvecReponsePrechargee(const QString& AReponse) : FReponse(AReponse) {}
    void ComposerReponse(IConnexionHttp& AConnexion) override;

protected:
    QString FReponse;
};

class TTraitementRequeteWsdl : public TTraitementRequeteHttpAvecReponsePrechargee
{
public:
    // AWsdl: the document with "{RequestHost}" where the host goes (GenererWsdl).
    explicit TTraitementRequeteWsdl(const QString& AWsdl) : TTraitementRequeteHttpAvecReponsePrechargee(AWsdl) {}
    void ComposerReponse(IConnexionHttp& AConnexion) override;

    // The Host header when it is a host name or address with an optional port; otherwise
    // (missing, or anything that could break out of the attribute) the local address and port.
    static QString HoteRequete(IConnexionHttp& AConnexion);
};

} // namespace orv
