#include "platform/http/EcouteurHttp.h"

#include "platform/http/MagasinConfigHttp.h"
#include "platform/rtl/ArenesAllocateur.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <ctime>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace orv {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

bool EgauxSansCasseHttp(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string MinusculesHttp(std::string_view A)
{
    std::string r(A);
    for (char& c : r)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// A prefix as registered: the path lower-cased, ending with "/", matched from the path's start.
struct TypePrefixeEcoute
{
    std::string Texte;
    bool Https = false;
    std::string Hote;
    uint16_t Port = 0;
    std::string Chemin;
    std::string Cle; // what makes two registrations the same, process-wide
};

bool LirePrefixeEcoute(const std::string& ATexte, TypePrefixeEcoute& APrefixe)
{
    APrefixe.Https = ATexte.size() > 8 && EgauxSansCasseHttp(ATexte.substr(0, 8), "https://");
    const std::string schema = APrefixe.Https ? "https://" : "http://";
    if (ATexte.size() <= schema.size() || !EgauxSansCasseHttp(ATexte.substr(0, schema.size()), schema))
        return false;
    const std::size_t debutHote = schema.size();
    std::size_t finHote;
    if (ATexte[debutHote] == '[') {
        finHote = ATexte.find(']', debutHote);
        if (finHote == std::string::npos)
            return false;
        APrefixe.Hote = ATexte.substr(debutHote + 1, finHote - debutHote - 1);
        ++finHote;
    } else {
        finHote = ATexte.find(':', debutHote);
        if (finHote == std::string::npos)
            return false;
        APrefixe.Hote = ATexte.substr(debutHote, finHote - debutHote);
    }
    if (APrefixe.Hote.empty() || finHote >= ATexte.size() || ATexte[finHote] != ':')
        return false;
    const std::size_t debutChemin = ATexte.find('/', finHote);
    if (debutChemin == std::string::npos || ATexte.back() != '/')
        return false;
    const std::string port = ATexte.substr(finHote + 1, debutChemin - finHote - 1);
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const unsigned long valeur = std::stoul(port);
    if (valeur > 65535)
        return false;
    APrefixe.Port = uint16_t(valeur);
    APrefixe.Chemin = MinusculesHttp(ATexte.substr(debutChemin));
    if (APrefixe.Chemin.find_first_of("?#%\\ ") != std::string::npos)
        return false;
    APrefixe.Texte = ATexte;
    return true;
}

// The registrations of the whole process: a second one of the same prefix answers 183, as the
// system's service did across programs.
std::mutex GMutexPrefixes;
std::set<std::string> GPrefixesEnregistres;

TypeExtremiteHttp ExtremiteDe(const tcp::endpoint& AExtremite)
{
    TypeExtremiteHttp r;
    asio::ip::address adresse = AExtremite.address();
    // A dual-stack socket sees IPv4 clients as ::ffff:a.b.c.d; the filters compare IPv4 texts.
    if (adresse.is_v6() && adresse.to_v6().is_v4_mapped())
        adresse = asio::ip::make_address_v4(asio::ip::v4_mapped, adresse.to_v6());
    r.IP = adresse.to_string();
    r.Port = AExtremite.port();
    r.IPV4 = adresse.is_v4();
    return r;
}

bool JetonHttp(std::string_view A)
{
    static constexpr std::string_view autorises = "!#$%&'*+-.^_`|~";
    return !A.empty() && std::all_of(A.begin(), A.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || autorises.find(c) != std::string_view::npos;
    });
}

bool ValeurEnteteSaine(std::string_view A)
{
    return std::none_of(A.begin(), A.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

bool HoteSain(std::string_view A)
{
    return !A.empty() && A.size() <= 255 && std::all_of(A.begin(), A.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
               c == ']' || c == '_';
    });
}

std::string TexteHoteExtremite(const TypeExtremiteHttp& AExtremite)
{
    const std::string ip = AExtremite.IPV4 ? AExtremite.IP : "[" + AExtremite.IP + "]";
    return ip + ":" + std::to_string(AExtremite.Port);
}

bool AdresseBoucleLocale(const std::string& AIP)
{
    boost::system::error_code ec;
    const auto adresse = asio::ip::make_address(AIP, ec);
    return !ec && adresse.is_loopback();
}

std::chrono::steady_clock::time_point MaintenantEcouteur(IHorlogeEcouteurHttp* AHorloge)
{
    return AHorloge ? AHorloge->Maintenant() : std::chrono::steady_clock::now();
}

std::shared_ptr<asio::ssl::context> ContexteTls(const TypeCertificatEcoute& ACertificat, std::string& AMotif)
{
    try {
        auto contexte = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
        contexte->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                              asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                              asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use);
        contexte->use_certificate_chain(asio::buffer(ACertificat.Pem));
        contexte->use_private_key(asio::buffer(ACertificat.PemCle), asio::ssl::context::pem);
        return contexte;
    } catch (const boost::system::system_error& e) {
        AMotif = "Le certificat ne peut pas servir : " + std::string(e.what());
        return nullptr;
    }
}

} // namespace

std::string DateHttpImf(int64_t ASecondesUnix)
{
    static constexpr const char* jours[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* mois[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = std::time_t(ASecondesUnix);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char texte[40];
    std::snprintf(texte, sizeof(texte), "%s, %02d %s %04d %02d:%02d:%02d GMT", jours[tm.tm_wday], tm.tm_mday,
                  mois[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return texte;
}

// The way back to the listener thread, cut when the listener stops: a request that outlives it
// must not post to a destroyed context.
class TLienEcouteurHttp
{
public:
    explicit TLienEcouteurHttp(asio::io_context& AContexte) : FContexte(&AContexte) {}

    template <class F>
    void Poster(F&& AFonction)
    {
        std::lock_guard verrou(FMutex);
        if (FContexte)
            asio::post(*FContexte, std::forward<F>(AFonction));
    }
    void Couper()
    {
        std::lock_guard verrou(FMutex);
        FContexte = nullptr;
    }

private:
    std::mutex FMutex;
    asio::io_context* FContexte;
};

struct TAcceptationHttp
{
    explicit TAcceptationHttp(asio::io_context& AContexte) : Accepteur(AContexte), Reprise(AContexte) {}
    tcp::acceptor Accepteur;
    asio::steady_timer Reprise; // the pause before accepting again, listener thread only
    std::string Adresse;
    uint16_t Port = 0;
    // Set at the first registration on the port, never changed after: the port speaks TLS with
    // the certificate the store bound to it.
    std::shared_ptr<asio::ssl::context> Tls;
    std::vector<TypePrefixeEcoute> Prefixes; // under the listener's mutex
};

// A request body kept as it arrives. The library's string body reserves the declared length at
// the body's start: a client that declares ten megabytes and sends nothing would make us hold
// them (in address space at least) while the budget counts what came.
struct TCorpsRecuHttp
{
    using value_type = std::string;

    static std::uint64_t size(const value_type& ACorps) { return ACorps.size(); }

    class reader
    {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type& ACorps) : FCorps(ACorps)
        {}
        void init(const boost::optional<std::uint64_t>&, boost::system::error_code& AErreur) { AErreur = {}; }
        template <class Tampons>
        std::size_t put(const Tampons& ATampons, boost::system::error_code& AErreur)
        {
            AErreur = {};
            std::size_t n = 0;
            for (const auto tampon : beast::buffers_range_ref(ATampons)) {
                FCorps.append(static_cast<const char*>(tampon.data()), tampon.size());
                n += tampon.size();
            }
            return n;
        }
        void finish(boost::system::error_code& AErreur) { AErreur = {}; }

    private:
        value_type& FCorps;
    };
};

// The connection's byte stream, TLS or not: one session code for both kinds of port.
class TFluxHttp
{
public:
    using executor_type = tcp::socket::executor_type;

    TFluxHttp(tcp::socket ASocket, asio::ssl::context* ATls)
    {
        if (ATls)
            FTls.emplace(std::move(ASocket), *ATls);
        else
            FSocket.emplace(std::move(ASocket));
    }

    executor_type get_executor() { return Socket().get_executor(); }
    tcp::socket& Socket() { return FTls ? FTls->next_layer() : *FSocket; }
    asio::ssl::stream<tcp::socket>* Tls() { return FTls ? &*FTls : nullptr; }

    template <class Tampons, class Suite>
    void async_read_some(const Tampons& ATampons, Suite&& ASuite)
    {
        if (FTls)
            FTls->async_read_some(ATampons, std::forward<Suite>(ASuite));
        else
            FSocket->async_read_some(ATampons, std::forward<Suite>(ASuite));
    }
    template <class Tampons, class Suite>
    void async_write_some(const Tampons& ATampons, Suite&& ASuite)
    {
        if (FTls)
            FTls->async_write_some(ATampons, std::forward<Suite>(ASuite));
        else
            FSocket->async_write_some(ATampons, std::forward<Suite>(ASuite));
    }

private:
    std::optional<tcp::socket> FSocket;
    std::optional<asio::ssl::stream<tcp::socket>> FTls;
};

namespace {

// What one read of the socket asks for at most.
constexpr std::size_t TailleLectureHttp = 16 * 1024;

// A mapped block takes whole pages: the buffer is given their room, which is what it is charged.
std::size_t EnPagesEntieres(std::size_t AOctets)
{
    static const std::size_t page = std::size_t(std::max(::sysconf(_SC_PAGESIZE), 4096L));
    return (AOctets + page - 1) / page * page;
}

// The listener's read buffers' blocks, on its thread only. Each buffer's block is mapped on its
// own from its first read on, grows into the next with its pages (mremap) and leaves nothing
// behind: a first read's block taken from the allocator stayed there once its buffer had grown
// past it, free, resident and charged to no one, and many long headers trickled at once left
// megabytes so until the allocator was asked for them (copied into fresh pages at each step
// instead, each page was faulted in and zeroed again and the listener fell behind its reads).
// A few blocks given back are kept at a first read's size for the next buffers: a kept-alive
// connection takes one and gives it back at every request.
class TBlocsTamponsHttp
{
public:
    static constexpr std::size_t MaxGardes = 64; // 1 MiB with pages of 4 KiB

    TBlocsTamponsHttp() { FGardes.reserve(MaxGardes); }
    ~TBlocsTamponsHttp()
    {
        for (char* bloc : FGardes)
            ::munmap(bloc, Premier());
    }
    TBlocsTamponsHttp(const TBlocsTamponsHttp&) = delete;
    TBlocsTamponsHttp& operator=(const TBlocsTamponsHttp&) = delete;

    // A first read's block: one read in whole pages.
    static std::size_t Premier()
    {
        static const std::size_t taille = EnPagesEntieres(TailleLectureHttp);
        return taille;
    }
    // A block of ATaille bytes, whole pages; std::bad_alloc when none can be mapped.
    char* Prendre(std::size_t ATaille)
    {
        if (ATaille == Premier() && !FGardes.empty()) {
            char* bloc = FGardes.back();
            FGardes.pop_back();
            return bloc;
        }
        void* bloc = ::mmap(nullptr, ATaille, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (bloc == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<char*>(bloc);
    }
    // Kept, cut to a first read's size in place (its other pages go back to the system), or
    // unmapped when enough are kept.
    void Rendre(char* ABloc, std::size_t ATaille)
    {
        if (FGardes.size() < MaxGardes &&
            (ATaille == Premier() || (ATaille > Premier() && ::mremap(ABloc, ATaille, Premier(), 0) == ABloc))) {
            FGardes.push_back(ABloc);
            return;
        }
        ::munmap(ABloc, ATaille);
    }

private:
    std::vector<char*> FGardes;
};

// A connection's read buffer, in one block of the listener's (the library's flat buffer's calls,
// as the session makes them). Its capacity is its block's room, whole pages: what it is charged,
// and what it can hold resident.
class TTamponLectureHttp
{
public:
    TTamponLectureHttp(std::size_t AMax, TBlocsTamponsHttp& ABlocs) : FMax(AMax), FBlocs(ABlocs) {}
    ~TTamponLectureHttp() { Liberer(); }
    TTamponLectureHttp(const TTamponLectureHttp&) = delete;
    TTamponLectureHttp& operator=(const TTamponLectureHttp&) = delete;

    std::size_t size() const { return FFin - FDebut; }
    std::size_t capacity() const { return FTaille; }
    std::size_t max_size() const { return FMax; }
    asio::const_buffer data() const { return {FBloc + FDebut, size()}; }
    // The block grown to ATaille bytes at least (whole pages, within max_size). When it cannot
    // be, std::bad_alloc, and the buffer still holds what it held where it held it.
    void reserve(std::size_t ATaille)
    {
        if (ATaille <= FTaille)
            return;
        if (ATaille > FMax)
            throw std::length_error("read buffer past its bound");
        const std::size_t taille = std::min(FMax, std::max(TBlocsTamponsHttp::Premier(), EnPagesEntieres(ATaille)));
        if (!FBloc) {
            FBloc = FBlocs.Prendre(taille);
        } else {
            void* bloc = ::mremap(FBloc, FTaille, taille, MREMAP_MAYMOVE);
            if (bloc == MAP_FAILED)
                throw std::bad_alloc();
            FBloc = static_cast<char*>(bloc);
        }
        FTaille = taille;
    }
    asio::mutable_buffer prepare(std::size_t AOctets)
    {
        if (FTaille - FFin < AOctets && FDebut > 0)
            Tasser();
        if (FTaille - FFin < AOctets)
            reserve(FFin + AOctets);
        return {FBloc + FFin, AOctets};
    }
    void commit(std::size_t AOctets) { FFin += std::min(AOctets, FTaille - FFin); }
    void consume(std::size_t AOctets)
    {
        FDebut += std::min(AOctets, size());
        if (FDebut == FFin)
            clear();
    }
    void clear() { FDebut = FFin = 0; }
    // Empty, the block goes back; otherwise what the buffer holds goes to its start and the block
    // keeps its pages only (a first read's at least).
    void shrink_to_fit()
    {
        if (size() == 0) {
            Liberer();
            return;
        }
        Tasser();
        const std::size_t taille = std::max(TBlocsTamponsHttp::Premier(), EnPagesEntieres(FFin));
        if (taille < FTaille && ::mremap(FBloc, FTaille, taille, 0) == FBloc)
            FTaille = taille;
    }

private:
    void Tasser()
    {
        std::memmove(FBloc, FBloc + FDebut, size());
        FFin -= FDebut;
        FDebut = 0;
    }
    void Liberer()
    {
        if (FBloc)
            FBlocs.Rendre(FBloc, FTaille);
        FBloc = nullptr;
        FTaille = 0;
        clear();
    }

    std::size_t FMax;
    TBlocsTamponsHttp& FBlocs;
    char* FBloc = nullptr;
    std::size_t FTaille = 0;
    std::size_t FDebut = 0; // what the buffer holds: [FDebut, FFin) of its block
    std::size_t FFin = 0;
};

} // namespace

struct TEcouteurHttp::TImpl
{
    TImpl(TypeParametresEcouteurHttp AParametres, TypeSurRequete ASurRequete)
        : Parametres(std::move(AParametres)), SurRequete(std::move(ASurRequete))
    {
        Contexte.emplace(1);
        Garde.emplace(asio::make_work_guard(*Contexte));
        Lien = std::make_shared<TLienEcouteurHttp>(*Contexte);
        Minuterie.emplace(*Contexte);
    }
    ~TImpl()
    {
        LibererPrefixes();
        Lien->Couper();
        Acceptations.clear();
        Minuterie.reset();
        Garde.reset();
        // Handlers never run hold the sessions: they go before anything they point at.
        Contexte.reset();
    }

    // Declared first, gone last: the sessions' buffers give their blocks back to it.
    TBlocsTamponsHttp BlocsTampons;
    // What connections closing send is read here and dropped, by one at a time on this thread:
    // a buffer each made every connection 4 KiB larger for the drain of a few.
    std::array<char, 4096> Poubelle{};
    std::chrono::steady_clock::time_point Maintenant() { return MaintenantEcouteur(Parametres.Horloge); }
    void Accepter(const std::shared_ptr<TAcceptationHttp>& AAcceptation);
    void SurErreurAcceptation(const std::shared_ptr<TAcceptationHttp>& AAcceptation,
                              const boost::system::error_code& AErreur);
    void RefuserConnexion(tcp::socket ASocket);
    bool EstLocale(const std::string& AIP) const
    {
        return Parametres.EstLocale ? Parametres.EstLocale(AIP) : AdresseBoucleLocale(AIP);
    }
    // Takes AOctets of the bodies' budget for a connection of AIP (of the machine's own when
    // ALocale) held by ACompte; False (nothing taken) when it would go past the budget, or for
    // another machine past the part it shares, its address's or its account's share.
    bool PrendreBudget(const std::string& AIP, bool ALocale, const std::string& ACompte, std::size_t AOctets,
                       bool AEntete = false)
    {
        const auto& p = Parametres;
        const auto depasse = [AOctets](std::size_t ATenu, std::size_t APlafond) {
            return AOctets > APlafond || ATenu > APlafond - AOctets;
        };
        const auto part = [&p](unsigned APourcent) { return p.BudgetCorps / 100 * std::min(APourcent, 100u); };
        const auto tenu = [](const std::unordered_map<std::string, std::size_t>& ATable, const std::string& ACle) {
            const auto it = ATable.find(ACle);
            return it == ATable.end() ? std::size_t(0) : it->second;
        };
        if (depasse(OctetsRetenus, p.BudgetCorps))
            return false;
        if (!ALocale) {
            if (depasse(OctetsCorpsDistants, p.BudgetCorps - part(p.PourcentCorpsBoucleLocale)) ||
                depasse(tenu(OctetsCorpsParAdresse, AIP), part(p.PourcentCorpsParAdresse)) ||
                (!ACompte.empty() && depasse(tenu(OctetsCorpsParCompte, ACompte), part(p.PourcentCorpsParCompte))))
                return false;
            OctetsCorpsDistants += AOctets;
            OctetsCorpsParAdresse[AIP] += AOctets;
            if (!ACompte.empty())
                OctetsCorpsParCompte[ACompte] += AOctets;
        }
        OctetsRetenus += AOctets;
        auto& compte = AEntete ? OctetsEntetes : OctetsCorps;
        auto& max = AEntete ? OctetsEntetesMax : OctetsCorpsMax;
        compte += AOctets;
        if (compte > max)
            max = compte.load();
        MemoireTenueMax = std::max(MemoireTenueMax, MemoireTenue());
        return true;
    }
    void RendreBudget(const std::string& AIP, bool ALocale, const std::string& ACompte, std::size_t AOctets,
                      bool AEntete = false)
    {
        if (AOctets == 0)
            return;
        OctetsRetenus -= AOctets;
        (AEntete ? OctetsEntetes : OctetsCorps) -= AOctets;
        if (ALocale)
            return;
        OctetsCorpsDistants -= AOctets;
        const auto rendre = [AOctets](std::unordered_map<std::string, std::size_t>& ATable, const std::string& ACle) {
            const auto it = ATable.find(ACle);
            if (it != ATable.end() && (it->second -= std::min(AOctets, it->second)) == 0)
                ATable.erase(it);
        };
        rendre(OctetsCorpsParAdresse, AIP);
        if (!ACompte.empty())
            rendre(OctetsCorpsParCompte, ACompte);
    }
    void ArmerBalayage();
    void BalayerMaintenant();
    void ArreterSurFil();
    void LibererPrefixes();
    bool TrouverPrefixe(const TAcceptationHttp& AAcceptation, const std::string& AChemin, std::string& APrefixe);

    TypeParametresEcouteurHttp Parametres;
    TypeSurRequete SurRequete;
    TEcouteurHttp::TypeSurEchec SurEchec; // set before the thread starts, then read on it only
    bool EchecSignale = false;            // listener thread only
    std::optional<asio::io_context> Contexte;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> Garde;
    std::optional<asio::steady_timer> Minuterie;
    std::shared_ptr<TLienEcouteurHttp> Lien;
    std::mutex Mutex; // the acceptations' prefixes
    std::vector<std::shared_ptr<TAcceptationHttp>> Acceptations;
    std::vector<std::string> ClesEnregistrees;
    // Listener thread only.
    std::unordered_map<TSessionHttp*, std::shared_ptr<TSessionHttp>> Sessions;
    uint64_t DernierIdentifiant = 0;
    std::atomic<bool> Arrete{false}; // set on the listener thread, read by registrations too
    std::atomic<std::size_t> NombreConnexions{0};
    // Listener thread only: the connections of each address.
    std::unordered_map<std::string, std::size_t> ConnexionsParAdresse;
    // Listener thread only: the bodies other machines hold, in all, per address and per account.
    std::size_t OctetsCorpsDistants = 0;
    std::unordered_map<std::string, std::size_t> OctetsCorpsParAdresse;
    std::unordered_map<std::string, std::size_t> OctetsCorpsParCompte;
    // Listener thread only: what requests hold against the budget, their headers and bodies.
    std::size_t OctetsRetenus = 0;
    // Changed on the listener thread only; read by tests.
    std::atomic<std::size_t> OctetsCorps{0};
    std::atomic<std::size_t> OctetsCorpsMax{0};
    std::atomic<std::size_t> OctetsEntetes{0};
    std::atomic<std::size_t> OctetsEntetesMax{0};
    // Listener thread only: what the requests and read buffers hold, and its most since the
    // allocator was last asked to give back its free memory.
    std::size_t MemoireTenue() const { return OctetsRetenus + OctetsTampons; }
    std::size_t MemoireTenueMax = 0;
    std::optional<std::chrono::steady_clock::time_point> RendreAPres; // the allocator asked again then
    std::atomic<std::size_t> MemoireRendue{0};                        // times the allocator was asked; read by tests
    // Changed on the listener thread only; read by tests.
    std::atomic<std::size_t> OctetsTampons{0};
    std::atomic<std::size_t> OctetsTamponMax{0};
};

namespace {

// A read goes into the room the buffer has left while it is at least this; the buffer grows by
// one read only below it. Grown by doubling, as the library's buffer grows, a header trickled in
// small pieces held twice its bytes.
constexpr std::size_t TailleLectureMinHttp = 4 * 1024;
// What a header kept for its request costs besides its bytes, per field: its two strings and
// their blocks.
constexpr std::size_t CoutChampEntete = 96;
// Once the requests and buffers freed have given back this much since the last time, the
// allocator is asked to give its free memory back to the system: freed on this thread, it stays
// in the thread's own arena otherwise.
constexpr std::size_t SeuilMemoireARendre = 4 * 1024 * 1024;
constexpr std::chrono::seconds DelaiMemoireARendreEncore{3};

} // namespace

// One connection, on the listener thread only.
class TSessionHttp : public std::enable_shared_from_this<TSessionHttp>
{
public:
    enum class TypeEtat { Inactif, Entetes, Traitement, Corps, Ecriture, Fermeture, Ferme };

    TSessionHttp(TEcouteurHttp::TImpl& AEcouteur, tcp::socket ASocket, std::shared_ptr<TAcceptationHttp> AAcceptation,
                 TypeExtremiteHttp AClient, bool ALocale)
        : FEcouteur(AEcouteur), FSocket(std::move(ASocket), AAcceptation->Tls.get()),
          FAcceptation(std::move(AAcceptation)),
          FTampon(AEcouteur.Parametres.TailleMaxEntetes + TailleLectureHttp, AEcouteur.BlocsTampons),
          FClient(std::move(AClient)), FClientLocal(ALocale)
    {}
    // The last handler under way has run: nothing reads into the buffer any more.
    ~TSessionHttp() { FEcouteur.OctetsTampons -= FTamponCompte; }
    const std::string& IPClient() const { return FClient.IP; }

    void Demarrer();
    void DemarrerCorps(const TRequeteHttpEcouteur* ARequete, std::size_t ALimite,
                       TRequeteHttpEcouteur::TypeSuiteCorps ASuite, std::string ACompte);
    void EnvoyerReponse(const TRequeteHttpEcouteur* ARequete, TReponseHttpEcouteur AReponse);
    void Fermer();
    // The time-out of the current state, if any has passed.
    void Balayer(std::chrono::steady_clock::time_point AMaintenant);

private:
    void LireEntetes(bool APremiere = false);
    void RendreBudget();
    // Charges the header's bytes received so far (False: over the budget, answered 503).
    bool ChargerEntete(std::size_t AOctets);
    // The same while the header comes: its bytes, or the room its read buffer took when more.
    bool ChargerEnteteEnCours();
    void LireMorceauEntetes();
    void LireEntetesDisponibles();
    void TraiterEntetes();
    void LireMorceauCorps();
    bool AvancerCorps();
    bool ChargerCorps();
    void FinirCorps(TypeResultatLectureCorps AResultat, std::string ACorps);
    void RepondreSeul(uint16_t AStatut, const char* ARaison);
    void Ecrire(TReponseHttpEcouteur AReponse, bool AGarderOuverte);
    void FermerAvecDrainage();
    void Drainer();
    // The read buffer's room for one more read, once AgrandirTampon has made it.
    asio::mutable_buffer PreparerTampon();
    // Grows the read buffer by one read when the room left is below TailleLectureMinHttp. False
    // when the system has no block for it: the buffer is as it was.
    bool AgrandirTampon();
    // An empty read buffer gives its block back: an idle connection holds none.
    void RendreTampon();
    void CompterTampon();
    void Etat(TypeEtat AEtat)
    {
        FEtat = AEtat;
        FDebut = FEcouteur.Maintenant();
    }

    TEcouteurHttp::TImpl& FEcouteur;
    TFluxHttp FSocket;
    std::shared_ptr<TAcceptationHttp> FAcceptation;
    TTamponLectureHttp FTampon;
    std::optional<http::request_parser<http::empty_body>> FEntete;
    std::optional<http::request_parser<TCorpsRecuHttp>> FCorps;
    TypeExtremiteHttp FLocale;
    TypeExtremiteHttp FClient;
    bool FClientLocal = false; // the machine's own, as the listener classes it
    TypeEtat FEtat = TypeEtat::Inactif;
    std::chrono::steady_clock::time_point FDebut;
    TypeRequeteHttpEcouteur FRequete;
    bool FCorpsLu = false;
    bool FHead = false;
    bool FGarderOuverteRequete = false;
    unsigned FVersion = 11;
    TRequeteHttpEcouteur::TypeSuiteCorps FSuite;
    std::shared_ptr<http::response<http::string_body>> FReponse;
    std::string FBrut;
    std::size_t FDraine = 0;
    std::size_t FBudget = 0;           // the bytes of the bodies' budget this connection holds
    std::size_t FBudgetEntete = 0;     // of the same budget, for the header of its request
    std::size_t FLuEntete = 0;         // the header's bytes the parser has read
    bool FContinuer = false;           // the request waits for "100 Continue"
    std::string FCompte;               // who holds them, as the owner named it
    std::size_t FRecuDebutPeriode = 0; // the body's bytes at the start of its current stretch
    std::size_t FRecuCorps = 0;        // the bytes received since the body's read began
    std::size_t FChampsEntete = 0;     // the header's fields, before the trailer's join them
    std::size_t FTamponCompte = 0;     // the read buffer's size in the listener's count
};

void TSessionHttp::CompterTampon()
{
    const std::size_t taille = FTampon.capacity();
    FEcouteur.OctetsTampons += taille;
    FEcouteur.OctetsTampons -= FTamponCompte;
    FTamponCompte = taille;
    if (taille > FEcouteur.OctetsTamponMax)
        FEcouteur.OctetsTamponMax = taille;
    FEcouteur.MemoireTenueMax = std::max(FEcouteur.MemoireTenueMax, FEcouteur.MemoireTenue());
}

asio::mutable_buffer TSessionHttp::PreparerTampon()
{
    const auto tampon = FTampon.prepare(std::min(TailleLectureHttp, FTampon.capacity() - FTampon.size()));
    CompterTampon();
    return tampon;
}

bool TSessionHttp::AgrandirTampon()
{
    const std::size_t taille = FTampon.size();
    const std::size_t lecture = std::min(TailleLectureHttp, FTampon.max_size() - taille);
    if (FTampon.capacity() - taille >= std::min(lecture, TailleLectureMinHttp))
        return true;
    // By a read at a time: the library's own growth doubled what the buffer held.
    try {
        FTampon.reserve(taille + lecture);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void TSessionHttp::RendreTampon()
{
    if (FTampon.size() > 0)
        return;
    FTampon.shrink_to_fit();
    CompterTampon();
}

void TSessionHttp::Demarrer()
{
    boost::system::error_code ec;
    const auto locale = FSocket.Socket().local_endpoint(ec);
    if (!ec)
        FLocale = ExtremiteDe(locale);
    FSocket.Socket().set_option(tcp::no_delay(true), ec);
    auto* tls = FSocket.Tls();
    if (!tls) {
        LireEntetes(true);
        return;
    }
    // The handshake is bounded as the headers are: a client that opens and stays silent is
    // closed by the same sweep.
    Etat(TypeEtat::Entetes);
    tls->async_handshake(asio::ssl::stream_base::server, [soi = shared_from_this()](boost::system::error_code AErreur) {
        if (soi->FEtat == TypeEtat::Ferme)
            return;
        if (AErreur) {
            soi->Fermer();
            return;
        }
        soi->LireEntetes(true);
    });
}

void TSessionHttp::RendreBudget()
{
    FEcouteur.RendreBudget(FClient.IP, FClientLocal, FCompte, FBudget);
    FEcouteur.RendreBudget(FClient.IP, FClientLocal, FCompte, FBudgetEntete, true);
    FBudget = 0;
    FBudgetEntete = 0;
    FCompte.clear();
}

bool TSessionHttp::ChargerEntete(std::size_t AOctets)
{
    if (AOctets > FBudgetEntete) {
        if (!FEcouteur.PrendreBudget(FClient.IP, FClientLocal, FCompte, AOctets - FBudgetEntete, true)) {
            RendreBudget();
            RepondreSeul(503, "Service Unavailable");
            return false;
        }
    } else {
        FEcouteur.RendreBudget(FClient.IP, FClientLocal, FCompte, FBudgetEntete - AOctets, true);
    }
    FBudgetEntete = AOctets;
    return true;
}

bool TSessionHttp::ChargerEnteteEnCours()
{
    // The room counts from the header's first byte: a connection that has sent nothing is
    // charged nothing, as an idle one.
    const std::size_t octets = FLuEntete + FTampon.size();
    return ChargerEntete(octets == 0 ? 0 : std::max(octets, FTampon.capacity()));
}

void TSessionHttp::LireEntetes(bool APremiere)
{
    RendreBudget();
    // A connection's first request has its header's time from the accept (the handshake's
    // included): a client that connects and stays silent holds its place no longer than one
    // that trickles.
    const auto debut = FDebut;
    Etat(TypeEtat::Inactif);
    if (APremiere) {
        FEtat = TypeEtat::Entetes;
        if (FSocket.Tls())
            FDebut = debut;
    }
    FRequete.reset();
    FCorps.reset();
    FSuite = nullptr;
    FCorpsLu = false;
    FHead = false;
    FContinuer = false;
    FLuEntete = 0;
    FVersion = 11;
    FEntete.emplace();
    FEntete->header_limit(uint32_t(FEcouteur.Parametres.TailleMaxEntetes));
    // The body's cap is the reader's, checked when the body is asked for.
    FEntete->body_limit(boost::none);
    if (FTampon.size() > 0 && !APremiere)
        Etat(TypeEtat::Entetes);
    // The next request's bytes that came with this one's are its header's already.
    if (!ChargerEnteteEnCours())
        return;
    LireMorceauEntetes();
}

void TSessionHttp::LireMorceauEntetes()
{
    // Read by hand rather than through the parser's own read, which returns only once the whole
    // header is in: the header's time-out starts at the request's first byte.
    if (FTampon.size() > 0) {
        boost::system::error_code ec;
        const std::size_t lus = FEntete->put(FTampon.data(), ec);
        FTampon.consume(lus);
        FLuEntete += lus;
        if (ec && ec != http::error::need_more) {
            RepondreSeul(400, "Bad Request");
            return;
        }
        if (FEntete->is_header_done()) {
            // The owner may take its time over the headers: the buffer keeps only what followed
            // them, and no room a long header made.
            FTampon.shrink_to_fit();
            CompterTampon();
            TraiterEntetes();
            return;
        }
        // Held whole before the parser can read it, the header is charged as its bytes come,
        // with the room they took.
        if (!ChargerEnteteEnCours())
            return;
    }
    if (FTampon.size() == 0 && !FSocket.Tls()) {
        // Nothing is taken for the next request until its first byte is there: a connection kept
        // alive, or one that stays silent, holds no buffer meanwhile.
        RendreTampon();
        FSocket.Socket().async_wait(tcp::socket::wait_read, [soi = shared_from_this()](boost::system::error_code) {
            if (soi->FEtat == TypeEtat::Ferme)
                return;
            // An error, or the client's close, is the read's to report.
            soi->LireEntetesDisponibles();
        });
        return;
    }
    LireEntetesDisponibles();
}

void TSessionHttp::LireEntetesDisponibles()
{
    if (FTampon.size() >= FTampon.max_size()) {
        RepondreSeul(400, "Bad Request");
        return;
    }
    // Without room for the read, the request is refused as one over the budget is: left without
    // a read, its connection had no answer until its header's time-out.
    if (!AgrandirTampon()) {
        RendreBudget();
        RepondreSeul(503, "Service Unavailable");
        return;
    }
    // Charged before the read the room is for.
    if (!ChargerEnteteEnCours())
        return;
    FSocket.async_read_some(PreparerTampon(),
                            [soi = shared_from_this()](boost::system::error_code AErreur, std::size_t AOctets) {
                                if (soi->FEtat == TypeEtat::Ferme)
                                    return;
                                soi->FTampon.commit(AOctets);
                                // A cut connection, or a cut request, has no one to answer.
                                if (AErreur) {
                                    soi->Fermer();
                                    return;
                                }
                                if (soi->FEtat == TypeEtat::Inactif)
                                    soi->Etat(TypeEtat::Entetes);
                                soi->LireMorceauEntetes();
                            });
}

void TSessionHttp::TraiterEntetes()
{
    const auto& entete = FEntete->get();
    FVersion = entete.version();
    FHead = entete.method() == http::verb::head;
    FGarderOuverteRequete = FEntete->keep_alive();
    if (FVersion != 10 && FVersion != 11) {
        RepondreSeul(505, "HTTP Version not supported");
        return;
    }
    // Each field costs the parser a node, and the request and its owner a copy each: a header
    // within its bound in bytes, made of empty fields, would hold tens of times its size for as
    // long as its body takes.
    if (std::size_t(std::distance(entete.begin(), entete.end())) > FEcouteur.Parametres.NombreMaxChampsEntetes) {
        FEntete.reset();
        RepondreSeul(400, "Bad Request");
        return;
    }
    // Two credentials: which one the owner would read is a guess, and a guess about who calls
    // is refused.
    if (entete.count(http::field::authorization) > 1) {
        RepondreSeul(400, "Bad Request");
        return;
    }
    // Only "chunked" is decoded; a body under another coding would reach the owner as if plain.
    if (entete.count(http::field::transfer_encoding) > 1 ||
        (entete.count(http::field::transfer_encoding) == 1 &&
         !EgauxSansCasseHttp(std::string_view(entete[http::field::transfer_encoding]), "chunked"))) {
        RepondreSeul(501, "Not Implemented");
        return;
    }
    std::string cible(entete.target());
    // The absolute form names the host itself; only its path and query are routed.
    const std::size_t schema = cible.size() > 7 && EgauxSansCasseHttp(cible.substr(0, 7), "http://")    ? 7
                               : cible.size() > 8 && EgauxSansCasseHttp(cible.substr(0, 8), "https://") ? 8
                                                                                                        : 0;
    if (schema > 0) {
        const auto barre = cible.find('/', schema);
        cible = barre == std::string::npos ? "/" : cible.substr(barre);
    }
    if (cible.empty() || cible.front() != '/') {
        RepondreSeul(400, "Bad Request");
        return;
    }
    std::string hote(entete[http::field::host]);
    if (hote.empty()) {
        if (FVersion == 11) {
            RepondreSeul(400, "Bad Request");
            return;
        }
        hote = TexteHoteExtremite(FLocale);
    } else if (!HoteSain(hote)) {
        RepondreSeul(400, "Bad Request");
        return;
    }
    const std::string chemin = cible.substr(0, cible.find('?'));
    std::string prefixe;
    if (!FEcouteur.TrouverPrefixe(*FAcceptation, chemin, prefixe)) {
        RepondreSeul(404, "Not Found");
        return;
    }

    auto requete = std::make_shared<TRequeteHttpEcouteur>(FEcouteur.Lien, weak_from_this());
    requete->Verbe = std::string(entete.method_string());
    requete->Cible = cible;
    requete->Chemin = chemin;
    requete->UrlComplete = (FSocket.Tls() ? "https://" : "http://") + hote + cible;
    requete->PrefixeUrl = prefixe;
    requete->VersionMajeure = FVersion / 10;
    requete->VersionMineure = FVersion % 10;
    // The header's bytes stand for its fields and the target as sent; the request keeps the
    // target's path and its full URL besides, copies as long as the target.
    std::size_t tenu = FLuEntete + requete->Chemin.size() + requete->UrlComplete.size();
    for (const auto& champ : entete) {
        requete->Entetes.push_back({std::string(champ.name_string()), std::string(champ.value())});
        tenu += CoutChampEntete;
    }
    // The request's copy is the header the exchange keeps until its answer: charged as the body
    // that follows is, the parser's own fields and target freed (it needs only what it has read
    // of them).
    FContinuer = FVersion == 11 && EgauxSansCasseHttp(entete[http::field::expect], "100-continue");
    FEntete->get().clear();
    FEntete->get().target({});
    FChampsEntete = 0;
    if (!ChargerEntete(tenu))
        return;
    requete->AdresseLocale = FLocale;
    requete->AdresseClient = FClient;
    requete->Identifiant = ++FEcouteur.DernierIdentifiant;
    requete->AvecCorps = FEntete->chunked() || (FEntete->content_length() && *FEntete->content_length() > 0);
    FRequete = requete;
    Etat(TypeEtat::Traitement);
    try {
        FEcouteur.SurRequete(requete);
    } catch (...) {
        // The owner's failure belongs to this request alone; the listener goes on.
        if (FEtat == TypeEtat::Traitement && FRequete == requete)
            RepondreSeul(500, "Internal Server Error");
    }
}

void TSessionHttp::DemarrerCorps(const TRequeteHttpEcouteur* ARequete, std::size_t ALimite,
                                 TRequeteHttpEcouteur::TypeSuiteCorps ASuite, std::string ACompte)
{
    if (FEtat != TypeEtat::Traitement || FRequete.get() != ARequete || FSuite || FCorpsLu) {
        ASuite(TypeResultatLectureCorps::Echec, {});
        return;
    }
    if (!FRequete->AvecCorps) {
        FCorpsLu = true;
        ASuite(TypeResultatLectureCorps::Complet, {});
        return;
    }
    FSuite = std::move(ASuite);
    const auto longueur = FEntete->content_length();
    if (longueur && *longueur > ALimite) {
        // Refused before a byte of it is read: a client that waits for 100 never sends it.
        FinirCorps(TypeResultatLectureCorps::TropGrand, {});
        return;
    }
    // Charged as it arrives, never as declared: a length costs nothing to declare.
    FCompte = std::move(ACompte);
    FRecuDebutPeriode = 0;
    const bool continuer = FContinuer;
    // The header's charge joins its account's share as the body's does.
    if (!FCompte.empty() && !FClientLocal && FBudgetEntete > 0) {
        FEcouteur.RendreBudget(FClient.IP, FClientLocal, {}, FBudgetEntete, true);
        if (!FEcouteur.PrendreBudget(FClient.IP, FClientLocal, FCompte, FBudgetEntete, true)) {
            FBudgetEntete = 0;
            FinirCorps(TypeResultatLectureCorps::Indisponible, {});
            return;
        }
    }
    FCorps.emplace(std::move(*FEntete));
    FEntete.reset();
    FCorps->body_limit(uint64_t(ALimite));
    FCorps->eager(true);
    Etat(TypeEtat::Corps);
    // What came after the header is the body's already.
    FRecuCorps = FTampon.size();
    if (!ChargerCorps())
        return;
    if (!continuer) {
        LireMorceauCorps();
        return;
    }
    FBrut = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(FSocket, asio::buffer(FBrut),
                      [soi = shared_from_this()](boost::system::error_code AErreur, std::size_t) {
                          if (soi->FEtat == TypeEtat::Ferme)
                              return;
                          if (AErreur)
                              soi->FinirCorps(TypeResultatLectureCorps::Echec, {});
                          else
                              soi->LireMorceauCorps();
                      });
}

void TSessionHttp::LireMorceauCorps()
{
    if (!AvancerCorps())
        return;
    if (!AgrandirTampon()) {
        FinirCorps(TypeResultatLectureCorps::Indisponible, {});
        return;
    }
    FSocket.async_read_some(PreparerTampon(),
                            [soi = shared_from_this()](boost::system::error_code AErreur, std::size_t AOctets) {
                                if (soi->FEtat == TypeEtat::Ferme) {
                                    soi->FinirCorps(TypeResultatLectureCorps::Echec, {});
                                    return;
                                }
                                soi->FTampon.commit(AOctets);
                                // A cut connection leaves a body that is not whole.
                                if (AErreur) {
                                    soi->FinirCorps(TypeResultatLectureCorps::Echec, {});
                                    return;
                                }
                                // Every byte received is charged before the parser sees it, whatever it turns out to
                                // be: the body's own, or the lines and trailer around its chunks.
                                soi->FRecuCorps += AOctets;
                                if (!soi->ChargerCorps())
                                    return;
                                // The body's time is its rate over stretches (the sweep), not a wait between pieces.
                                soi->LireMorceauCorps();
                            });
}

bool TSessionHttp::ChargerCorps()
{
    if (FRecuCorps <= FBudget)
        return true;
    if (!FEcouteur.PrendreBudget(FClient.IP, FClientLocal, FCompte, FRecuCorps - FBudget)) {
        FinirCorps(TypeResultatLectureCorps::Indisponible, {});
        return false;
    }
    FBudget = FRecuCorps;
    return true;
}

// Hands the parser what the buffer holds; False once the body's read has ended, whole or not.
bool TSessionHttp::AvancerCorps()
{
    // The parser is handed a line's bound at a time: a chunk's line, or the last one with its
    // trailer, that does not end within it is past its bound however the bytes came (a trailer in
    // the same read as its last chunk would otherwise be read whole, as long as the read).
    const std::size_t tranche = std::max<std::size_t>(FEcouteur.Parametres.TailleMaxLigneMorceau, 8);
    while (FTampon.size() > 0 && !FCorps->is_done()) {
        boost::system::error_code ec;
        const auto donnees = FTampon.data();
        const std::size_t lus = FCorps->put(asio::buffer(donnees.data(), std::min(donnees.size(), tranche)), ec);
        FTampon.consume(lus);
        // What the slice left begins a line: the next slice starts with it.
        if (ec == http::error::need_more && lus > 0)
            continue;
        if (ec == http::error::need_more)
            break;
        if (ec == http::error::body_limit) {
            FinirCorps(TypeResultatLectureCorps::TropGrand, {});
            return false;
        }
        // The client's syntax (a chunk size that is no number, or too big, a bad extension or
        // trailer): told so, rather than left with a closed connection.
        if (ec) {
            FinirCorps(TypeResultatLectureCorps::Incorrect, {});
            return false;
        }
        if (lus == 0)
            break;
    }
    if (FCorps->is_done()) {
        // The trailer's fields join the header's, each a node as theirs: bounded alike.
        const auto& champs = FCorps->get();
        if (std::size_t(std::distance(champs.begin(), champs.end())) - FChampsEntete >
            FEcouteur.Parametres.NombreMaxChampsEntetes) {
            FinirCorps(TypeResultatLectureCorps::Incorrect, {});
            return false;
        }
        RendreTampon();
        FCorpsLu = true;
        Etat(TypeEtat::Traitement);
        FinirCorps(TypeResultatLectureCorps::Complet, std::move(FCorps->get().body()));
        return false;
    }
    // The body's bytes go to the body as they come: what the parser leaves is a chunk's line, or
    // the trailer, still cut. Past its bound it is no request we serve.
    if (FTampon.size() > FEcouteur.Parametres.TailleMaxLigneMorceau) {
        FinirCorps(TypeResultatLectureCorps::Incorrect, {});
        return false;
    }
    return true;
}

void TSessionHttp::FinirCorps(TypeResultatLectureCorps AResultat, std::string ACorps)
{
    auto suite = std::move(FSuite);
    FSuite = nullptr;
    // A body that will not be answered gives its room back now, not once the refusal is sent.
    if (AResultat != TypeResultatLectureCorps::Complet) {
        FCorps.reset();
        RendreBudget();
    }
    if (AResultat == TypeResultatLectureCorps::TropGrand)
        RepondreSeul(413, "Request Entity Too Large");
    else if (AResultat == TypeResultatLectureCorps::Incorrect)
        RepondreSeul(400, "Bad Request");
    else if (AResultat == TypeResultatLectureCorps::Indisponible)
        RepondreSeul(503, "Service Unavailable");
    else if (AResultat == TypeResultatLectureCorps::Echec && FEtat != TypeEtat::Ferme)
        Fermer();
    if (suite) {
        try {
            suite(AResultat, std::move(ACorps));
        } catch (...) {
            // As for the request callback: the owner's failure ends this exchange alone.
            if (FEtat == TypeEtat::Traitement)
                RepondreSeul(500, "Internal Server Error");
        }
    }
}

void TSessionHttp::EnvoyerReponse(const TRequeteHttpEcouteur* ARequete, TReponseHttpEcouteur AReponse)
{
    if (FEtat != TypeEtat::Traitement || FRequete.get() != ARequete)
        return;
    bool garder = FGarderOuverteRequete && (FCorpsLu || !FRequete->AvecCorps) && !FEcouteur.Arrete;
    for (const auto& entete : AReponse.Entetes)
        if (EgauxSansCasseHttp(entete.Nom, "Connection") &&
            MinusculesHttp(entete.Valeur).find("close") != std::string::npos)
            garder = false;
    Ecrire(std::move(AReponse), garder);
}

void TSessionHttp::RepondreSeul(uint16_t AStatut, const char* ARaison)
{
    TReponseHttpEcouteur reponse;
    reponse.Statut = AStatut;
    reponse.Raison = ARaison;
    reponse.Entetes.push_back({"Content-Type", "text/html; charset=us-ascii"});
    reponse.Corps =
        "<HTML><HEAD><TITLE>" + reponse.Raison + "</TITLE></HEAD><BODY><H1>" + reponse.Raison + "</H1></BODY></HTML>";
    // After an answer of the listener's own, what follows on the connection cannot be trusted.
    Ecrire(std::move(reponse), false);
}

void TSessionHttp::Ecrire(TReponseHttpEcouteur AReponse, bool AGarderOuverte)
{
    auto reponse = std::make_shared<http::response<http::string_body>>();
    reponse->version(FVersion == 10 ? 10 : 11);
    const unsigned statut = AReponse.Statut >= 100 && AReponse.Statut <= 999 ? AReponse.Statut : 500;
    reponse->result(statut);
    reponse->reason(ValeurEnteteSaine(AReponse.Raison) ? AReponse.Raison : std::string());
    std::string longueurDonnee;
    bool avecDate = false;
    for (const auto& entete : AReponse.Entetes) {
        if (!JetonHttp(entete.Nom) || !ValeurEnteteSaine(entete.Valeur))
            continue;
        if (EgauxSansCasseHttp(entete.Nom, "Content-Length")) {
            longueurDonnee = entete.Valeur;
            continue;
        }
        if (EgauxSansCasseHttp(entete.Nom, "Connection") || EgauxSansCasseHttp(entete.Nom, "Transfer-Encoding"))
            continue;
        if (EgauxSansCasseHttp(entete.Nom, "Date"))
            avecDate = true;
        reponse->insert(entete.Nom, entete.Valeur);
    }
    if (!avecDate)
        reponse->set(http::field::date, DateHttpImf(std::chrono::duration_cast<std::chrono::seconds>(
                                                        std::chrono::system_clock::now().time_since_epoch())
                                                        .count()));
    const bool sansCorps = statut < 200 || statut == 204 || statut == 304;
    if (sansCorps) {
        if (statut == 304 && !longueurDonnee.empty())
            reponse->set(http::field::content_length, longueurDonnee);
    } else if (FHead) {
        const bool longueurValide =
            !longueurDonnee.empty() && longueurDonnee.size() <= 19 &&
            std::all_of(longueurDonnee.begin(), longueurDonnee.end(), [](char c) { return c >= '0' && c <= '9'; });
        reponse->set(http::field::content_length,
                     longueurValide ? longueurDonnee : std::to_string(AReponse.Corps.size()));
    } else {
        reponse->body() = std::move(AReponse.Corps);
        reponse->set(http::field::content_length, std::to_string(reponse->body().size()));
    }
    reponse->keep_alive(AGarderOuverte);
    FReponse = reponse;
    Etat(TypeEtat::Ecriture);
    http::async_write(FSocket, *FReponse,
                      [soi = shared_from_this(), AGarderOuverte](boost::system::error_code AErreur, std::size_t) {
                          if (soi->FEtat == TypeEtat::Ferme)
                              return;
                          soi->FReponse.reset();
                          if (AErreur) {
                              soi->Fermer();
                              return;
                          }
                          if (AGarderOuverte && !soi->FEcouteur.Arrete)
                              soi->LireEntetes();
                          else
                              soi->FermerAvecDrainage();
                      });
}

void TSessionHttp::FermerAvecDrainage()
{
    // Closing on unread bytes would reset the connection and could destroy the answer in the
    // client's buffers: the sending side closes first, and what the client still sends is read
    // and dropped for a while.
    boost::system::error_code ec;
    FSocket.Socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec) {
        Fermer();
        return;
    }
    Etat(TypeEtat::Fermeture);
    // The request is over: what it held goes back to the budget now.
    FRequete.reset();
    RendreBudget();
    // What is still sent is dropped unread.
    FTampon.clear();
    RendreTampon();
    FDraine = 0;
    Drainer();
}

void TSessionHttp::Drainer()
{
    FSocket.async_read_some(asio::buffer(FEcouteur.Poubelle),
                            [soi = shared_from_this()](boost::system::error_code AErreur, std::size_t AOctets) {
                                if (soi->FEtat == TypeEtat::Ferme)
                                    return;
                                soi->FDraine += AOctets;
                                if (AErreur || soi->FDraine > 1024 * 1024)
                                    soi->Fermer();
                                else
                                    soi->Drainer();
                            });
}

void TSessionHttp::Fermer()
{
    if (FEtat == TypeEtat::Ferme)
        return;
    FEtat = TypeEtat::Ferme;
    boost::system::error_code ec;
    FSocket.Socket().shutdown(tcp::socket::shutdown_both, ec);
    FSocket.Socket().close(ec);
    FRequete.reset();
    FCorps.reset();
    RendreBudget();
    // The handlers under way hold the session until they have run.
    auto soi = shared_from_this();
    if (FEcouteur.Sessions.erase(this) > 0) {
        --FEcouteur.NombreConnexions;
        const auto it = FEcouteur.ConnexionsParAdresse.find(FClient.IP);
        if (it != FEcouteur.ConnexionsParAdresse.end() && --it->second == 0)
            FEcouteur.ConnexionsParAdresse.erase(it);
    }
}

void TSessionHttp::Balayer(std::chrono::steady_clock::time_point AMaintenant)
{
    const auto& p = FEcouteur.Parametres;
    std::chrono::milliseconds delai{0};
    switch (FEtat) {
    // Another machine's connection between two requests holds its place as one that has not sent
    // its first: a request answered, then silence, must not buy a longer stay.
    // So does one that asked and reads nothing of its answer.
    case TypeEtat::Inactif:
    case TypeEtat::Ecriture: delai = FClientLocal ? p.DelaiInactivite : p.DelaiEntetes; break;
    case TypeEtat::Fermeture: delai = p.DelaiFermeture; break;
    case TypeEtat::Entetes: delai = p.DelaiEntetes; break;
    case TypeEtat::Corps: {
        if (AMaintenant - FDebut < p.DelaiCorps)
            return;
        // A stretch over: what came in it must reach the minimum rate, or the body is dropped.
        const std::size_t recu = FCorps ? std::size_t(FCorps->get().body().size()) : 0;
        const auto secondes = std::chrono::duration_cast<std::chrono::milliseconds>(p.DelaiCorps).count() / 1000.0;
        if (double(recu - std::min(recu, FRecuDebutPeriode)) >= double(p.DebitMinCorps) * secondes) {
            FRecuDebutPeriode = recu;
            FDebut = AMaintenant;
            return;
        }
        delai = p.DelaiCorps;
        break;
    }
    case TypeEtat::Traitement:
    case TypeEtat::Ferme: return; // the owner's time, which its own deferral bounds
    }
    if (AMaintenant - FDebut >= delai) {
        const bool corps = FEtat == TypeEtat::Corps;
        Fermer();
        if (corps)
            FinirCorps(TypeResultatLectureCorps::Echec, {});
    }
}

bool TEcouteurHttp::TImpl::TrouverPrefixe(const TAcceptationHttp& AAcceptation, const std::string& AChemin,
                                          std::string& APrefixe)
{
    const std::string chemin = MinusculesHttp(AChemin);
    std::lock_guard verrou(Mutex);
    std::size_t meilleur = 0;
    bool trouve = false;
    for (const auto& prefixe : AAcceptation.Prefixes) {
        const auto& p = prefixe.Chemin;
        // The prefix's own path without its last "/" is within it too (a request for the root).
        const bool dedans = chemin.compare(0, p.size(), p) == 0 || chemin + "/" == p;
        if (dedans && (!trouve || p.size() > meilleur)) {
            trouve = true;
            meilleur = p.size();
            APrefixe = prefixe.Texte;
        }
    }
    return trouve;
}

void TEcouteurHttp::TImpl::Accepter(const std::shared_ptr<TAcceptationHttp>& AAcceptation)
{
    AAcceptation->Accepteur.async_accept([this, AAcceptation](boost::system::error_code AErreur, tcp::socket ASocket) {
        if (Arrete || AErreur == asio::error::operation_aborted || !AAcceptation->Accepteur.is_open())
            return;
        if (AErreur) {
            SurErreurAcceptation(AAcceptation, AErreur);
            return;
        }
        boost::system::error_code ec;
        TypeExtremiteHttp client;
        if (const auto distante = ASocket.remote_endpoint(ec); !ec)
            client = ExtremiteDe(distante);
        // Other machines share what the loopback's room leaves, each address its own part of
        // it: no one address, nor all of them together, can take the machine's own client's place.
        const bool locale = EstLocale(client.IP);
        const std::size_t reserve = std::min(Parametres.PlacesBoucleLocale, Parametres.MaxConnexions);
        const bool refus = locale ? Sessions.size() >= Parametres.MaxConnexions
                                  : Sessions.size() >= Parametres.MaxConnexions - reserve ||
                                        ConnexionsParAdresse[client.IP] >= Parametres.MaxConnexionsParAdresse;
        if (refus) {
            if (const auto it = ConnexionsParAdresse.find(client.IP);
                it != ConnexionsParAdresse.end() && it->second == 0)
                ConnexionsParAdresse.erase(it);
            RefuserConnexion(std::move(ASocket));
        } else {
            auto session = std::make_shared<TSessionHttp>(*this, std::move(ASocket), AAcceptation, client, locale);
            Sessions.emplace(session.get(), session);
            ++ConnexionsParAdresse[client.IP];
            ++NombreConnexions;
            session->Demarrer();
        }
        Accepter(AAcceptation);
    });
}

void TEcouteurHttp::TImpl::SurErreurAcceptation(const std::shared_ptr<TAcceptationHttp>& AAcceptation,
                                                const boost::system::error_code& AErreur)
{
    const int code = AErreur.category() == boost::system::system_category() ? AErreur.value() : 0;
    switch (code) {
    case EBADF:
    case EINVAL:
    case ENOTSOCK:
    case EFAULT: {
        // The socket no longer listens: accepting again would fail at once, forever.
        boost::system::error_code ec;
        AAcceptation->Accepteur.close(ec);
        if (!EchecSignale && SurEchec) {
            EchecSignale = true;
            SurEchec(code);
        }
        return;
    }
    // What accept(2) passes on from one connection: the next one may be fine.
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case EINTR:
    case EAGAIN:
    case ETIMEDOUT:
    case ENETDOWN:
    case ENETUNREACH:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP: Accepter(AAcceptation); return;
    default:
        // Out of descriptors or memory, or what we do not know: the waiting connection stays
        // in the queue and would fail the accept again at once, so accepting waits a little.
        AAcceptation->Reprise.expires_after(std::chrono::milliseconds(100));
        AAcceptation->Reprise.async_wait([this, AAcceptation](boost::system::error_code AAttente) {
            if (AAttente || Arrete || !AAcceptation->Accepteur.is_open())
                return;
            Accepter(AAcceptation);
        });
        return;
    }
}

void TEcouteurHttp::TImpl::RefuserConnexion(tcp::socket ASocket)
{
    struct TRefus
    {
        tcp::socket Socket;
        std::string Texte;
    };
    auto refus = std::make_shared<TRefus>(TRefus{std::move(ASocket), "HTTP/1.1 503 Service Unavailable\r\n"
                                                                     "Content-Length: 0\r\nConnection: close\r\n\r\n"});
    asio::async_write(refus->Socket, asio::buffer(refus->Texte), [refus](boost::system::error_code, std::size_t) {
        boost::system::error_code ec;
        refus->Socket.shutdown(tcp::socket::shutdown_both, ec);
        refus->Socket.close(ec);
    });
}

void TEcouteurHttp::TImpl::ArmerBalayage()
{
    Minuterie->expires_after(Parametres.PeriodeBalayage);
    Minuterie->async_wait([this](boost::system::error_code AErreur) {
        if (AErreur || Arrete)
            return;
        BalayerMaintenant();
        ArmerBalayage();
    });
}

void TEcouteurHttp::TImpl::BalayerMaintenant()
{
    if (Arrete)
        return;
    const auto maintenant = Maintenant();
    std::vector<std::shared_ptr<TSessionHttp>> sessions;
    for (auto& [cle, session] : Sessions)
        sessions.push_back(session);
    for (auto& session : sessions)
        session->Balayer(maintenant);
    // Headers, bodies and buffers of many connections are allocated and freed on this thread,
    // and what its arena frees stays with it, however long the listener then stays quiet. The
    // owners free the bodies and what they made of them a moment after the answers: asked again
    // a little later, the allocator gives that back too.
    MemoireTenueMax = std::max(MemoireTenueMax, MemoireTenue());
    const bool baisse = MemoireTenueMax - MemoireTenue() >= SeuilMemoireARendre;
    if (baisse || (RendreAPres && maintenant >= *RendreAPres)) {
        RendreMemoireArenes();
        MemoireTenueMax = MemoireTenue();
        ++MemoireRendue;
        RendreAPres.reset();
        if (baisse)
            RendreAPres = maintenant + DelaiMemoireARendreEncore;
    }
}

void TEcouteurHttp::TImpl::ArreterSurFil()
{
    Arrete = true;
    boost::system::error_code ec;
    {
        std::lock_guard verrou(Mutex);
        for (auto& acceptation : Acceptations) {
            acceptation->Accepteur.close(ec);
            acceptation->Reprise.cancel();
        }
    }
    Minuterie->cancel();
    std::vector<std::shared_ptr<TSessionHttp>> sessions;
    for (auto& [cle, session] : Sessions)
        sessions.push_back(session);
    for (auto& session : sessions)
        session->Fermer();
    Garde.reset();
}

void TEcouteurHttp::TImpl::LibererPrefixes()
{
    std::lock_guard verrou(GMutexPrefixes);
    for (const auto& cle : ClesEnregistrees)
        GPrefixesEnregistres.erase(cle);
    ClesEnregistrees.clear();
}

TRequeteHttpEcouteur::TRequeteHttpEcouteur(std::shared_ptr<TLienEcouteurHttp> ALien,
                                           std::weak_ptr<TSessionHttp> ASession)
    : FLien(std::move(ALien)), FSession(std::move(ASession))
{}

std::string TRequeteHttpEcouteur::Entete(std::string_view ANom) const
{
    for (const auto& entete : Entetes)
        if (EgauxSansCasseHttp(entete.Nom, ANom))
            return entete.Valeur;
    return {};
}

void TRequeteHttpEcouteur::LireCorps(std::size_t ALimite, TypeSuiteCorps ASuite, std::string ACompte)
{
    FLien->Poster([session = FSession, requete = this, ALimite, suite = std::move(ASuite),
                   compte = std::move(ACompte)]() mutable {
        if (auto s = session.lock())
            s->DemarrerCorps(requete, ALimite, std::move(suite), std::move(compte));
        else
            suite(TypeResultatLectureCorps::Echec, {});
    });
}

void TRequeteHttpEcouteur::Repondre(TReponseHttpEcouteur AReponse)
{
    if (FRepondue.exchange(true))
        return;
    FLien->Poster([session = FSession, requete = this, reponse = std::move(AReponse)]() mutable {
        if (auto s = session.lock())
            s->EnvoyerReponse(requete, std::move(reponse));
    });
}

TEcouteurHttp::TEcouteurHttp(TypeParametresEcouteurHttp AParametres, TypeSurRequete ASurRequete)
    : FImpl(std::make_unique<TImpl>(std::move(AParametres), std::move(ASurRequete)))
{}

TEcouteurHttp::~TEcouteurHttp()
{
    Arreter();
}

uint32_t TEcouteurHttp::AjouterUrl(const std::string& APrefixe)
{
    FMotifRefus.clear();
    TypePrefixeEcoute prefixe;
    if (!LirePrefixeEcoute(APrefixe, prefixe) || FImpl->Arrete)
        return CodesEcouteurHttp::ParametreInvalide;
    const auto& parametres = FImpl->Parametres;
    std::optional<TMagasinConfigHttp> magasin;
    if (!parametres.DossierConfig.empty())
        magasin.emplace(parametres.DossierConfig, parametres.ProprietaireConfig);
    if (magasin && magasin->Present()) {
        FMotifRefus = magasin->MotifRefusReservation(APrefixe);
        if (!FMotifRefus.empty())
            return CodesEcouteurHttp::AccesRefuse;
    }
    // Without a store there is no certificate to serve: refused as before it existed.
    if (prefixe.Https && !(magasin && magasin->Present())) {
        FMotifRefus =
            "Aucune liaison avec un certificat n'a été définie pour le port " + std::to_string(prefixe.Port) + ".";
        return CodesEcouteurHttp::CertificatIntrouvable;
    }
    const bool joker = prefixe.Hote == "+" || prefixe.Hote == "*";
    std::string adresseTexte = joker ? FImpl->Parametres.AdresseEcoute : prefixe.Hote;
    if (adresseTexte == "localhost")
        adresseTexte = "127.0.0.1";
    boost::system::error_code ec;
    const auto adresse = asio::ip::make_address(adresseTexte, ec);
    if (ec)
        return CodesEcouteurHttp::ParametreInvalide;

    std::lock_guard verrouGlobal(GMutexPrefixes);
    std::lock_guard verrou(FImpl->Mutex);
    const auto cleDe = [&prefixe] {
        return MinusculesHttp(prefixe.Hote) + ":" + std::to_string(prefixe.Port) + prefixe.Chemin;
    };
    if (prefixe.Port != 0 && GPrefixesEnregistres.count(cleDe()))
        return CodesEcouteurHttp::DejaExistant;
    std::shared_ptr<TAcceptationHttp> acceptation;
    for (auto& a : FImpl->Acceptations)
        if (a->Port == prefixe.Port && prefixe.Port != 0 && a->Adresse == adresse.to_string())
            acceptation = a;
    const bool nouvelle = !acceptation;
    if (!nouvelle && bool(acceptation->Tls) != prefixe.Https)
        return CodesEcouteurHttp::ParametreInvalide;
    if (nouvelle) {
        acceptation = std::make_shared<TAcceptationHttp>(*FImpl->Contexte);
        const tcp::endpoint extremite(adresse, prefixe.Port);
        auto& accepteur = acceptation->Accepteur;
        accepteur.open(extremite.protocol(), ec);
        if (!ec && adresse.is_v6())
            accepteur.set_option(asio::ip::v6_only(false), ec);
        if (!ec)
            accepteur.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec)
            accepteur.bind(extremite, ec);
        if (!ec)
            accepteur.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
            if (ec == asio::error::access_denied || ec.value() == EPERM)
                return CodesEcouteurHttp::AccesRefuse;
            if (ec == asio::error::address_in_use)
                return CodesEcouteurHttp::PartageViole;
            return CodesEcouteurHttp::ParametreInvalide;
        }
        acceptation->Adresse = adresse.to_string();
        acceptation->Port = accepteur.local_endpoint(ec).port();
        if (prefixe.Https) {
            // The port is known only now when the system chose it.
            auto certificat = magasin->CertificatPour(acceptation->Adresse, acceptation->Port, FMotifRefus);
            if (certificat)
                acceptation->Tls = ContexteTls(*certificat, FMotifRefus);
            if (!acceptation->Tls) {
                accepteur.close(ec);
                return CodesEcouteurHttp::CertificatIntrouvable;
            }
        }
    }
    if (prefixe.Port == 0) {
        // A port the system chose: the prefix names it from now on.
        const auto finHote = prefixe.Texte.find(":0/", 7);
        prefixe.Texte.replace(finHote, 3, ":" + std::to_string(acceptation->Port) + "/");
    }
    prefixe.Port = acceptation->Port;
    prefixe.Cle = cleDe();
    if (GPrefixesEnregistres.count(prefixe.Cle))
        return CodesEcouteurHttp::DejaExistant;
    GPrefixesEnregistres.insert(prefixe.Cle);
    FImpl->ClesEnregistrees.push_back(prefixe.Cle);
    acceptation->Prefixes.push_back(prefixe);
    FDernierPort = acceptation->Port;
    if (nouvelle) {
        FImpl->Acceptations.push_back(acceptation);
        asio::post(*FImpl->Contexte, [impl = FImpl.get(), acceptation] { impl->Accepter(acceptation); });
    }
    return CodesEcouteurHttp::Succes;
}

void TEcouteurHttp::SetSurEchec(TypeSurEchec ASurEchec)
{
    if (!FThread.joinable())
        FImpl->SurEchec = std::move(ASurEchec);
}

void TEcouteurHttp::Demarrer()
{
    if (FThread.joinable() || FImpl->Arrete)
        return;
    asio::post(*FImpl->Contexte, [impl = FImpl.get()] { impl->ArmerBalayage(); });
    FThread = std::thread([impl = FImpl.get()] {
        // The bodies grow here, by copies up to the size the allocator maps on its own: this
        // thread's arena keeps their end after heavy requests unless it is marked as the readers'.
        MarquerAreneDuThread();
        for (;;) {
            try {
                impl->Contexte->run();
                return;
            } catch (...) {
                // Every handler catches what the owner raises; whatever else escapes ends only
                // the handler that raised it, and the loop goes on.
                continue;
            }
        }
    });
}

void TEcouteurHttp::Arreter()
{
    FImpl->Lien->Couper();
    FImpl->LibererPrefixes();
    if (FThread.joinable()) {
        asio::post(*FImpl->Contexte, [impl = FImpl.get()] { impl->ArreterSurFil(); });
        FThread.join();
    } else {
        FImpl->Arrete = true;
    }
}

std::size_t TEcouteurHttp::NombreConnexions() const
{
    return FImpl->NombreConnexions.load();
}

std::size_t TEcouteurHttp::OctetsCorpsRetenus() const
{
    return FImpl->OctetsCorps.load();
}

std::size_t TEcouteurHttp::OctetsCorpsRetenusMax() const
{
    return FImpl->OctetsCorpsMax.load();
}

std::size_t TEcouteurHttp::OctetsEntetesRetenus() const
{
    return FImpl->OctetsEntetes.load();
}

std::size_t TEcouteurHttp::OctetsEntetesRetenusMax() const
{
    return FImpl->OctetsEntetesMax.load();
}

std::size_t TEcouteurHttp::MemoireRendue() const
{
    return FImpl->MemoireRendue.load();
}

std::size_t TEcouteurHttp::OctetsTamponsLecture() const
{
    return FImpl->OctetsTampons.load();
}

std::size_t TEcouteurHttp::OctetsTamponLectureMax() const
{
    return FImpl->OctetsTamponMax.load();
}

void TEcouteurHttp::Balayer()
{
    FImpl->Lien->Poster([impl = FImpl.get()] { impl->BalayerMaintenant(); });
}

} // namespace orv
