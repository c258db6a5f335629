#include "foundation/TexteCompact.h"

#include <QHashFunctions>

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace orv {

namespace {

// The head of an arena block: the count of the texts that point into it, plus one while the
// arena still fills it.
struct TEnTeteBlocTexteCompact
{
    std::atomic<int64_t> Compte;
};

// A text of its own: its count, its byte count (the top bit when the bytes are UTF-16), then
// the bytes.
struct TTexteCompactIsole
{
    std::atomic<int32_t> Compte;
    uint32_t Taille;
};
constexpr uint32_t DrapeauTexteCompactUtf16 = 0x80000000u;
static_assert(alignof(TTexteCompactIsole) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

// The top bit of a handle, which no address of the process has, tells a text placed in a block,
// so that such texts follow one another at any address (each started at an even one, half a
// byte lost per field on average), behind their length: one byte below 128, the usual case of a
// record's field, otherwise two, the first with its top bit set (a byte less per field than a
// 2-byte length always took: 900 KB over 100,000 users). A text of its own keeps its plain
// address, the one pointer to its heap block, which the leak checker must be able to follow.
constexpr uint64_t MarqueBloc = uint64_t(1) << 63;
constexpr uint64_t DebutTextesBloc = sizeof(TEnTeteBlocTexteCompact);
constexpr qsizetype LongueurCourteMax = 0x7F;
static_assert(TTexteCompact::TailleMaximaleDansBloc <= 0x7FFF);

constexpr uint64_t TailleLongueur(qsizetype ATaille)
{
    return ATaille <= LongueurCourteMax ? 1 : 2;
}
static_assert((TTexteCompact::TailleBloc & (TTexteCompact::TailleBloc - 1)) == 0);

std::atomic<int64_t> GBlocsTextesCompactsVivants{0};
thread_local TRemplissageTextesCompacts* GRemplissageLectureTextes = nullptr;

// Of a handle that is not 0.
bool EstTexteIsole(uint64_t AValeur)
{
    return (AValeur & MarqueBloc) == 0;
}

TEnTeteBlocTexteCompact* BlocDuTexte(uint64_t AValeur)
{
    return reinterpret_cast<TEnTeteBlocTexteCompact*>(AValeur & ~MarqueBloc & ~(TTexteCompact::TailleBloc - 1));
}

TTexteCompactIsole* TexteIsole(uint64_t AValeur)
{
    return reinterpret_cast<TTexteCompactIsole*>(AValeur);
}

// Blocks are cut from mappings of many blocks, aligned on the block's size, and a block freed
// waits there for the next one asked. Taken from the heap aligned, each block left a gap of up
// to its size before it, which the load's temporaries then filled and freed among the blocks
// kept: giving those pages back after a load cost one system call, and a flush of every
// processor's page tables, per gap; a mapping per block cost the same per block.
struct TReserveBlocsTextes
{
    std::mutex Verrou;
    std::vector<void*> Libres;
    // How many of the free blocks still hold their pages (the last ones freed).
    size_t LibresAvecPages = 0;
};

TReserveBlocsTextes& ReserveBlocsTextes()
{
    // Never destroyed: a block may be freed by another static's destructor.
    static auto* const reserve = new TReserveBlocsTextes;
    return *reserve;
}

constexpr size_t BlocsTextesParCarte = 32;

void* PrendreBlocTextes()
{
    constexpr size_t taille = TTexteCompact::TailleBloc;
    TReserveBlocsTextes& reserve = ReserveBlocsTextes();
    const std::lock_guard verrou(reserve.Verrou);
    if (reserve.Libres.empty()) {
        const size_t longueur = (BlocsTextesParCarte + 1) * taille;
        void* carte = ::mmap(nullptr, longueur, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (carte == MAP_FAILED)
            throw std::bad_alloc();
        const auto debutCarte = reinterpret_cast<uintptr_t>(carte);
        const uintptr_t debut = (debutCarte + taille - 1) & ~uintptr_t(taille - 1);
        const uintptr_t fin = debut + BlocsTextesParCarte * taille;
        // Never touched, the parts around the blocks go back at no cost.
        if (debut > debutCarte)
            ::munmap(carte, debut - debutCarte);
        if (debutCarte + longueur > fin)
            ::munmap(reinterpret_cast<void*>(fin), debutCarte + longueur - fin);
        reserve.Libres.reserve(reserve.Libres.size() + BlocsTextesParCarte);
        // Taken from the end: the lowest address first.
        for (size_t i = BlocsTextesParCarte; i-- > 0;)
            reserve.Libres.push_back(reinterpret_cast<void*>(debut + i * taille));
    }
    void* bloc = reserve.Libres.back();
    reserve.Libres.pop_back();
    // The free blocks that hold their pages are the last ones.
    if (reserve.LibresAvecPages > 0)
        --reserve.LibresAvecPages;
    return bloc;
}

void RendreBlocTextes(void* ABloc) noexcept
{
    TReserveBlocsTextes& reserve = ReserveBlocsTextes();
    const std::lock_guard verrou(reserve.Verrou);
    try {
        reserve.Libres.push_back(ABloc);
        ++reserve.LibresAvecPages;
    } catch (const std::bad_alloc&) {
        // Without room to keep it, its pages go back now and its addresses stay unused.
        ::madvise(ABloc, TTexteCompact::TailleBloc, MADV_DONTNEED);
    }
}

TEnTeteBlocTexteCompact* NouveauBlocTextes()
{
    void* memoire = PrendreBlocTextes();
    GBlocsTextesCompactsVivants.fetch_add(1, std::memory_order_relaxed);
    return ::new (memoire) TEnTeteBlocTexteCompact{1};
}

void RelacherBlocTextes(TEnTeteBlocTexteCompact* ABloc) noexcept
{
    if (ABloc->Compte.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    ABloc->~TEnTeteBlocTexteCompact();
    RendreBlocTextes(static_cast<void*>(ABloc));
    GBlocsTextesCompactsVivants.fetch_sub(1, std::memory_order_relaxed);
}

bool TexteAscii(QStringView ATexte)
{
    char16_t bits = 0;
    for (const QChar c : ATexte)
        bits |= c.unicode();
    return bits < 0x80;
}

// Whether bytes read as UTF-8 decode to characters that encode back to the very same bytes, so
// that they may be kept as read: well-formed sequences only (no overlong form, no surrogate,
// nothing past U+10FFFF, nothing cut), no noncharacter and no leading byte-order mark, on
// which decoders differ. Anything else takes the decoder's way, which settles what it becomes.
bool Utf8Canonique(QByteArrayView AOctets)
{
    const auto* p = reinterpret_cast<const unsigned char*>(AOctets.data());
    const auto* const fin = p + AOctets.size();
    if (fin - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return false;
    while (p < fin) {
        // Eight ASCII bytes at a time: a record's texts are mostly ASCII.
        while (fin - p >= 8) {
            uint64_t huit;
            std::memcpy(&huit, p, 8);
            if ((huit & 0x8080808080808080ull) != 0)
                break;
            p += 8;
        }
        if (p == fin)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int suite = 0;
        uint32_t point = 0;
        uint32_t minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            suite = 1;
            point = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            suite = 2;
            point = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            suite = 3;
            point = c & 0x07;
            minimum = 0x10000;
        } else {
            return false;
        }
        if (fin - p <= suite)
            return false;
        for (int i = 1; i <= suite; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (p[i] & 0x3F);
        }
        if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF) ||
            (point >= 0xFDD0 && point <= 0xFDEF) || (point & 0xFFFE) == 0xFFFE)
            return false;
        p += suite + 1;
    }
    return true;
}

} // namespace

TTexteCompact TTexteCompact::Isole(const char* AOctets, qsizetype ATaille, bool AUtf8)
{
    if (ATaille <= 0)
        return {};
    if (ATaille > qsizetype(std::numeric_limits<int32_t>::max()))
        throw std::length_error("TTexteCompact");
    void* memoire = ::operator new(sizeof(TTexteCompactIsole) + size_t(ATaille));
    auto* texte = ::new (memoire) TTexteCompactIsole{{1}, uint32_t(ATaille) | (AUtf8 ? 0 : DrapeauTexteCompactUtf16)};
    std::memcpy(reinterpret_cast<char*>(texte + 1), AOctets, size_t(ATaille));
    return TTexteCompact(reinterpret_cast<uint64_t>(texte), 0);
}

TTexteCompact::TTexteCompact(QStringView ATexte)
{
    if (ATexte.isEmpty())
        return;
    if (TexteAscii(ATexte)) {
        if (ATexte.size() > qsizetype(std::numeric_limits<int32_t>::max()))
            throw std::length_error("TTexteCompact");
        void* memoire = ::operator new(sizeof(TTexteCompactIsole) + size_t(ATexte.size()));
        auto* texte = ::new (memoire) TTexteCompactIsole{{1}, uint32_t(ATexte.size())};
        auto* octets = reinterpret_cast<char*>(texte + 1);
        for (qsizetype i = 0; i < ATexte.size(); ++i)
            octets[i] = char(ATexte[i].unicode());
        FValeur = reinterpret_cast<uint64_t>(texte);
        return;
    }
    if (!ATexte.isValidUtf16()) {
        *this =
            Isole(reinterpret_cast<const char*>(ATexte.utf16()), ATexte.size() * qsizetype(sizeof(char16_t)), false);
        return;
    }
    const QByteArray octets = ATexte.toUtf8();
    *this = Isole(octets.constData(), octets.size(), true);
}

TTexteCompact TTexteCompact::Lu(QStringView ATexte)
{
    if (GRemplissageLectureTextes != nullptr)
        return GRemplissageLectureTextes->Placer(ATexte);
    return TTexteCompact(ATexte);
}

TTexteCompact TTexteCompact::LuUtf8(QByteArrayView AOctets)
{
    if (!Utf8Canonique(AOctets))
        return Lu(QString::fromUtf8(AOctets));
    if (GRemplissageLectureTextes != nullptr)
        return GRemplissageLectureTextes->PlacerUtf8(AOctets);
    if (AOctets.isEmpty())
        return {};
    return Isole(AOctets.data(), AOctets.size(), true);
}

QByteArrayView TTexteCompact::Octets() const noexcept
{
    if (FValeur == 0)
        return {};
    if (EstTexteIsole(FValeur)) {
        const TTexteCompactIsole* texte = TexteIsole(FValeur);
        return QByteArrayView(reinterpret_cast<const char*>(texte + 1),
                              qsizetype(texte->Taille & ~DrapeauTexteCompactUtf16));
    }
    const auto* debut = reinterpret_cast<const unsigned char*>(FValeur & ~MarqueBloc);
    if (debut[0] <= LongueurCourteMax)
        return QByteArrayView(reinterpret_cast<const char*>(debut + 1), qsizetype(debut[0]));
    return QByteArrayView(reinterpret_cast<const char*>(debut + 2),
                          (qsizetype(debut[0] & 0x7F) << 8) | qsizetype(debut[1]));
}

bool TTexteCompact::EstUtf8() const noexcept
{
    return FValeur == 0 || !EstTexteIsole(FValeur) || (TexteIsole(FValeur)->Taille & DrapeauTexteCompactUtf16) == 0;
}

QString TTexteCompact::Texte() const
{
    if (FValeur == 0)
        return {};
    const QByteArrayView octets = Octets();
    if (EstUtf8())
        return QString::fromUtf8(octets);
    return QString(reinterpret_cast<const QChar*>(octets.data()), octets.size() / qsizetype(sizeof(char16_t)));
}

void TTexteCompact::CopierDans(QString& ACible) const
{
    const QByteArrayView octets = Octets();
    if (EstUtf8()) {
        uint8_t bits = 0;
        for (const char c : octets)
            bits |= uint8_t(c);
        if (bits < 0x80) {
            ACible.resize(octets.size());
            QChar* cible = ACible.data();
            for (qsizetype i = 0; i < octets.size(); ++i)
                cible[i] = QChar(char16_t(uint8_t(octets[i])));
            return;
        }
    }
    ACible = Texte();
}

void TTexteCompact::Retenir(uint64_t AValeur) noexcept
{
    if (EstTexteIsole(AValeur))
        TexteIsole(AValeur)->Compte.fetch_add(1, std::memory_order_relaxed);
    else
        BlocDuTexte(AValeur)->Compte.fetch_add(1, std::memory_order_relaxed);
}

void TTexteCompact::Relacher(uint64_t AValeur) noexcept
{
    if (!EstTexteIsole(AValeur)) {
        RelacherBlocTextes(BlocDuTexte(AValeur));
        return;
    }
    TTexteCompactIsole* texte = TexteIsole(AValeur);
    if (texte->Compte.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    texte->~TTexteCompactIsole();
    ::operator delete(static_cast<void*>(texte));
}

TOctetsCompacts TOctetsCompacts::Lu(QByteArrayView AOctets)
{
    if (GRemplissageLectureTextes != nullptr)
        return GRemplissageLectureTextes->PlacerOctets(AOctets);
    return TOctetsCompacts(AOctets);
}

char* TOctetsCompacts::Redimensionner(qsizetype ATaille)
{
    if (ATaille <= 0) {
        FStockage = TTexteCompact();
        return nullptr;
    }
    const uint64_t valeur = FStockage.FValeur;
    if (valeur != 0 && EstTexteIsole(valeur)) {
        TTexteCompactIsole* texte = TexteIsole(valeur);
        // Held by this value alone: no copy sees the bytes change.
        if (texte->Compte.load(std::memory_order_acquire) == 1 && qsizetype(texte->Taille) == ATaille)
            return reinterpret_cast<char*>(texte + 1);
    }
    if (ATaille > qsizetype(std::numeric_limits<int32_t>::max()))
        throw std::length_error("TOctetsCompacts");
    void* memoire = ::operator new(sizeof(TTexteCompactIsole) + size_t(ATaille));
    auto* texte = ::new (memoire) TTexteCompactIsole{{1}, uint32_t(ATaille)};
    char* octets = reinterpret_cast<char*>(texte + 1);
    const QByteArrayView avant = Octets();
    const qsizetype gardes = std::min(avant.size(), ATaille);
    if (gardes > 0)
        std::memcpy(octets, avant.data(), size_t(gardes));
    std::memset(octets + gardes, 0, size_t(ATaille - gardes));
    FStockage = TTexteCompact(reinterpret_cast<uint64_t>(texte), 0);
    return octets;
}

void TTexteCompact::RendrePagesBlocsLibres() noexcept
{
    TReserveBlocsTextes& reserve = ReserveBlocsTextes();
    const std::lock_guard verrou(reserve.Verrou);
    // The blocks freed last hold their pages; the others gave them back before.
    for (size_t i = reserve.Libres.size() - reserve.LibresAvecPages; i < reserve.Libres.size(); ++i)
        ::madvise(reserve.Libres[i], TTexteCompact::TailleBloc, MADV_DONTNEED);
    reserve.LibresAvecPages = 0;
}

int64_t TTexteCompact::NombreBlocsVivants()
{
    return GBlocsTextesCompactsVivants.load(std::memory_order_relaxed);
}

TRemplissageTextesCompacts* TRemplissageTextesCompacts::EchangerCourant(TRemplissageTextesCompacts* ARemplissage)
{
    return std::exchange(GRemplissageLectureTextes, ARemplissage);
}

// ---- the filling of an arena's blocks ---------------------------------------------------------------

struct TRemplissageTextesCompacts::TEtat
{
    // Short texts recur from record to record (civilities, common first names, a town): the
    // last one met in each slot is given again rather than placed twice. Direct-mapped, so the
    // cost per text stays bounded.
    static constexpr qsizetype LongueurRecente = 24;
    static constexpr size_t NombreRecents = 1024;

    TEtat() = default;
    TEtat(const TEtat&) = delete;
    TEtat& operator=(const TEtat&) = delete;
    ~TEtat()
    {
        if (Bloc != nullptr)
            RelacherBlocTextes(Bloc);
    }

    // The block being filled, counted once for the arena's hold.
    TEnTeteBlocTexteCompact* Bloc = nullptr;
    uint64_t Utilises = 0;
    std::array<TTexteCompact, NombreRecents> Recents{};
};

TRemplissageTextesCompacts::TRemplissageTextesCompacts() = default;
TRemplissageTextesCompacts::~TRemplissageTextesCompacts() = default;

TTexteCompact TRemplissageTextesCompacts::Placer(QStringView ATexte)
{
    if (ATexte.isEmpty())
        return {};
    if (ATexte.size() > TTexteCompact::TailleMaximaleDansBloc)
        return TTexteCompact(ATexte);
    char ascii[TTexteCompact::TailleMaximaleDansBloc];
    QByteArray utf8;
    QByteArrayView octets;
    if (TexteAscii(ATexte)) {
        for (qsizetype i = 0; i < ATexte.size(); ++i)
            ascii[i] = char(ATexte[i].unicode());
        octets = QByteArrayView(ascii, ATexte.size());
    } else {
        if (!ATexte.isValidUtf16())
            return TTexteCompact(ATexte);
        utf8 = ATexte.toUtf8();
        if (utf8.size() > TTexteCompact::TailleMaximaleDansBloc)
            return TTexteCompact::Isole(utf8.constData(), utf8.size(), true);
        octets = utf8;
    }
    return PlacerUtf8(octets);
}

TTexteCompact TRemplissageTextesCompacts::PlacerUtf8(QByteArrayView AOctets)
{
    if (AOctets.isEmpty())
        return {};
    if (AOctets.size() > TTexteCompact::TailleMaximaleDansBloc)
        return TTexteCompact::Isole(AOctets.data(), AOctets.size(), true);
    const QByteArrayView octets = AOctets;
    if (!FEtat)
        FEtat = std::make_unique<TEtat>();
    TTexteCompact* recent = nullptr;
    if (octets.size() <= TEtat::LongueurRecente) {
        recent = &FEtat->Recents[qHash(octets) & (TEtat::NombreRecents - 1)];
        if (!recent->isEmpty() && recent->Octets() == octets)
            return *recent;
    }
    TTexteCompact texte = PlacerDansBloc(octets);
    if (recent != nullptr)
        *recent = texte;
    return texte;
}

TOctetsCompacts TRemplissageTextesCompacts::PlacerOctets(QByteArrayView AOctets)
{
    if (AOctets.isEmpty())
        return {};
    if (AOctets.size() > TTexteCompact::TailleMaximaleDansBloc)
        return TOctetsCompacts(AOctets);
    if (!FEtat)
        FEtat = std::make_unique<TEtat>();
    return TOctetsCompacts(PlacerDansBloc(AOctets));
}

TTexteCompact TRemplissageTextesCompacts::PlacerDansBloc(QByteArrayView AOctets)
{
    TEtat& blocs = *FEtat;
    const QByteArrayView octets = AOctets;
    uint64_t debut = blocs.Utilises;
    const uint64_t longueur = TailleLongueur(octets.size());
    const uint64_t place = longueur + uint64_t(octets.size());
    if (blocs.Bloc == nullptr || debut + place > TTexteCompact::TailleBloc) {
        TEnTeteBlocTexteCompact* nouveau = NouveauBlocTextes();
#ifdef MADV_POPULATE_WRITE
        // Filled whole from here on: its pages made in one call rather than at the first touch
        // of each, which traps to the hypervisor on the machines the controller runs on (a
        // load of 100,000 users fills some 350 blocks). Advice only: an older kernel refuses it
        // and the pages come at their first touch.
        (void)::madvise(static_cast<void*>(nouveau), TTexteCompact::TailleBloc, MADV_POPULATE_WRITE);
#endif
        if (blocs.Bloc != nullptr)
            RelacherBlocTextes(blocs.Bloc);
        blocs.Bloc = nouveau;
        debut = DebutTextesBloc;
        ++FNombreBlocs;
    }
    char* cible = reinterpret_cast<char*>(blocs.Bloc) + debut;
    if (longueur == 1) {
        cible[0] = char(octets.size());
    } else {
        cible[0] = char(0x80 | (octets.size() >> 8));
        cible[1] = char(octets.size() & 0xFF);
    }
    if (!octets.isEmpty())
        std::memcpy(cible + longueur, octets.data(), size_t(octets.size()));
    blocs.Utilises = debut + place;
    blocs.Bloc->Compte.fetch_add(1, std::memory_order_relaxed);
    return TTexteCompact(reinterpret_cast<uint64_t>(cible) | MarqueBloc, 0);
}

} // namespace orv
