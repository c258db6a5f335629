/*
 * Hands out byte arrays that share the bytes of large mapped blocks, and recycles each block once
 * its last share is gone. Prendre picks a kept block or maps one and lists it as lent; when its
 * count shows no share left, it moves to the kept list, from which it is lent again, released as
 * surplus or dropped by the memory trim. Both lists and the counters change only under one lock,
 * while blocks are mapped and freed outside it. Lent blocks are found again by their header's
 * address, so a caller needs nothing but the array itself.
 */
#include "network/ReserveBlocsTrames.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace orv {

namespace {

using TDonneesOctets = QTypedArrayData<char>;

// Where Qt places an array's first byte after its header.
char* DebutDonnees(QArrayData* AEntete)
{
    return TDonneesOctets::dataStart(AEntete, alignof(TDonneesOctets::AlignmentDummy));
}

} // namespace

TBlocTrame::TBlocTrame(size_t ACapacite)
{
    // The header's room before the first byte, aligned as Qt's own allocations are.
    constexpr size_t alignement = alignof(TDonneesOctets::AlignmentDummy);
    // Rounds the header's size up to the alignment: 20 bytes aligned on 8 would give (20 + 7) & ~7
    // = 24.
    constexpr size_t tete = (sizeof(QArrayData) + alignement - 1) & ~(alignement - 1);
    static_assert(tete <= TaillePageEntete);
    // The capacity goes into the header's alloc, a signed qsizetype, which a larger value would
    // turn negative.
    if (ACapacite > size_t(PTRDIFF_MAX))
        throw std::bad_alloc();
    // The bytes from a huge page, the header at the end of the small page before them: made
    // as the loop reads a large frame's head, the block costs the loop that small page alone.
    FDebut = AllouerGrandBlocApresEntete(ACapacite);
    FEntete = ::new (FDebut - tete) QArrayData;
    FEntete->ref_.storeRelaxed(1);
    FEntete->flags = QArrayData::ArrayOptionDefault;
    FEntete->alloc = qsizetype(ACapacite);
    Q_ASSERT(reinterpret_cast<uint8_t*>(DebutDonnees(FEntete)) == FDebut);
    FCapacite = ACapacite;
}

TBlocTrame::~TBlocTrame()
{
    // Nothing here looks at the count: whoever destroys the block must first know that Partages()
    // is 0, since a living share would point into unmapped memory. The header goes with the
    // mapping.
    LibererGrandBlocApresEntete(FDebut, FCapacite);
}

const void* TBlocTrame::Mappage() const
{
    return FDebut - TaillePageEntete;
}

size_t TBlocTrame::TailleMappee() const
{
    // The capacity is rounded up to whole pages and the header's page added: with pages of 4096,
    // 5000 bytes give 4096 + 8192 = 12288.
    return TaillePageEntete + (FCapacite + TaillePageEntete - 1) / TaillePageEntete * TaillePageEntete;
}

QByteArray TBlocTrame::Partage(size_t ADecalage, size_t ATaille) const
{
    // Compared by subtraction, as ADecalage + ATaille could wrap round. With a capacity of 100,
    // offset 90 and size 20 are refused (20 > 10), while offset 100 and size 0 pass.
    if (ADecalage > FCapacite || ATaille > FCapacite - ADecalage)
        throw std::out_of_range("TBlocTrame::Partage");
    // The pointer built below adopts a count without adding one, and the array's destructor takes
    // one off; without this line the owner's own count would be consumed.
    FEntete->ref();
    return QByteArray(QByteArray::DataPointer(static_cast<TDonneesOctets*>(FEntete),
                                              reinterpret_cast<char*>(FDebut + ADecalage), qsizetype(ATaille)));
}

int TBlocTrame::Partages() const
{
    // The owner's count is taken off: a counter of 3 means two shares. The acquire load makes what
    // other threads did before dropping their shares visible before the block is reused.
    return FEntete->ref_.loadAcquire() - 1;
}

bool TBlocTrame::Partage(const QByteArray& AOctets) const
{
    // Compares headers, not byte addresses, so a share matches wherever it starts, and reading
    // data_ptr() detaches nothing.
    return const_cast<QByteArray&>(AOctets).data_ptr().d_ptr() == FEntete;
}

QByteArray TronconPartage(QByteArray&& AOctets, qsizetype ADebut, qsizetype ATaille)
{
    // Checked before the move, so AOctets is left intact when this throws.
    if (ADebut < 0 || ATaille < 0 || ADebut > AOctets.size() || ATaille > AOctets.size() - ADebut)
        throw std::out_of_range("TronconPartage");
    // The same header and the same count: the share moves, pointing further in.
    QByteArray::DataPointer troncon(std::move(AOctets.data_ptr()));
    troncon.setBegin(troncon.data() + ADebut);
    troncon.size = ATaille;
    // Ended as QByteArray ends its own, where the bytes are its alone (a share's next byte may
    // be another share's).
    if (!troncon.isShared() && troncon.freeSpaceAtEnd() > 0)
        troncon.data()[ATaille] = '\0';
    return QByteArray(std::move(troncon));
}

TReserveBlocsTrames::TReserveBlocsTrames()
{
    // The trim ignores DelaiGardeMs and BlocsGardes: every kept block goes, including those just
    // found without shares.
    FInscription = TRestitutionMemoire::Instance().Inscrire([this] {
        // Only the blocks no share holds: the others are their holders' until they go. They are
        // freed here, on the trim's thread, out of the lock the loop takes.
        std::vector<TypeLibre> libres;
        {
            const std::lock_guard verrou(FVerrou);
            RecupererPretes(Horloge::now());
            libres.swap(FLibres);
        }
    });
}

TReserveBlocsTrames::~TReserveBlocsTrames()
{
    // Unregistered first, since the registered function uses the lists and the lock destroyed
    // after it.
    TRestitutionMemoire::Instance().Desinscrire(FInscription);
    for (std::unique_ptr<TBlocTrame>& pret : FPretes)
        // A share that outlives the reserve keeps its block: unmapped under it, its bytes would go.
        if (pret->Partages() > 0)
            (void)pret.release();
}

QByteArray TReserveBlocsTrames::Prendre(size_t ATaille, size_t AAvant)
{
    if (AAvant > SIZE_MAX - ATaille)
        throw std::bad_alloc();
    const size_t besoin = AAvant + ATaille;
    // The offset counts towards the kind: 1048576 bytes alone fit a small block, but with AAvant
    // at 16 the need is 1048592 and a large one is used.
    const bool petit = besoin <= CapacitePetitBloc;
    std::unique_ptr<TBlocTrame> bloc;
    {
        const std::lock_guard verrou(FVerrou);
        auto choisi = FLibres.end();
        // The best fit within the kind: for 3 MiB, with 4 and 8 MiB kept, the 4 MiB block is taken
        // and the 8 MiB one stays for a larger frame.
        for (auto libre = FLibres.begin(); libre != FLibres.end(); ++libre)
            if (Petit(*libre->Bloc) == petit && libre->Bloc->Capacite() >= besoin &&
                (choisi == FLibres.end() || libre->Bloc->Capacite() < choisi->Bloc->Capacite()))
                choisi = libre;
        if (choisi != FLibres.end()) {
            bloc = std::move(choisi->Bloc);
            FLibres.erase(choisi);
            ++(petit ? FPetitsReutilises : FReutilises);
        } else {
            ++(petit ? FPetitsCrees : FCrees);
        }
    }
    // Made out of the lock: mapping and advising take system calls.
    if (!bloc)
        bloc = std::make_unique<TBlocTrame>(petit ? CapacitePetitBloc : besoin);
    // The share is taken before the block joins the lent list; listed without one, it could be
    // reclaimed by a sweep and lent twice.
    QByteArray partage = bloc->Partage(AAvant, ATaille);
    const std::lock_guard verrou(FVerrou);
    FPretes.push_back(std::move(bloc));
    return partage;
}

QByteArray TReserveBlocsTrames::PartageDuBloc(const QByteArray& AOctets, size_t ADecalage, size_t ATaille) const
{
    const std::lock_guard verrou(FVerrou);
    const auto pret = Pret(AOctets);
    // Offset and size are relative to the block, not to AOctets, and a range outside it throws.
    return pret != FPretes.end() ? (*pret)->Partage(ADecalage, ATaille) : QByteArray();
}

bool TReserveBlocsTrames::PlaceDansBloc(const QByteArray& AOctets, size_t& ADecalage, size_t& ACapacite) const
{
    const std::lock_guard verrou(FVerrou);
    const auto pret = Pret(AOctets);
    if (pret == FPretes.end())
        return false;
    // Both results are written only on success; on false the caller's values are unchanged.
    ADecalage = size_t(reinterpret_cast<const uint8_t*>(AOctets.constData()) - (*pret)->Debut());
    ACapacite = (*pret)->Capacite();
    return true;
}

bool TReserveBlocsTrames::Contient(const QByteArray& AOctets) const
{
    const std::lock_guard verrou(FVerrou);
    return Pret(AOctets) != FPretes.end();
}

TReserveBlocsTrames::TypePretes::const_iterator TReserveBlocsTrames::Pret(const QByteArray& AOctets) const
{
    return std::find_if(FPretes.begin(), FPretes.end(), [&](const auto& APret) { return APret->Partage(AOctets); });
}

TReserveBlocsTrames::TypePretes::iterator TReserveBlocsTrames::Pret(const QByteArray& AOctets)
{
    return std::find_if(FPretes.begin(), FPretes.end(), [&](const auto& APret) { return APret->Partage(AOctets); });
}

void TReserveBlocsTrames::RecupererPretes(Horloge::time_point AMaintenant)
{
    // A count of 0 cannot rise again here: new shares come from a living share or from the reserve
    // under this same lock. Idle time starts at AMaintenant, when the block is found, not when its
    // last share went.
    for (auto pret = FPretes.begin(); pret != FPretes.end();)
        if ((*pret)->Partages() == 0) {
            FLibres.push_back({std::move(*pret), AMaintenant});
            pret = FPretes.erase(pret);
        } else {
            ++pret;
        }
}

std::unique_ptr<TBlocTrame> TReserveBlocsTrames::Excedent()
{
    // Large blocks first, then small, one block a call, so a caller that may have several surplus
    // blocks repeats until null. With 2, 4 and 8 MiB kept and BlocsGardes at 2, the 2 MiB block is
    // taken out.
    for (const bool petit : {false, true}) {
        const auto genre = [petit](const TypeLibre& ALibre) { return Petit(*ALibre.Bloc) == petit; };
        if (size_t(std::count_if(FLibres.begin(), FLibres.end(), genre)) <= BlocsGardes)
            continue;
        auto plusPetit = FLibres.end();
        for (auto libre = FLibres.begin(); libre != FLibres.end(); ++libre)
            if (genre(*libre) &&
                (plusPetit == FLibres.end() || libre->Bloc->Capacite() < plusPetit->Bloc->Capacite()))
                plusPetit = libre;
        std::unique_ptr<TBlocTrame> bloc = std::move(plusPetit->Bloc);
        FLibres.erase(plusPetit);
        return bloc;
    }
    return nullptr;
}

uint64_t TReserveBlocsTrames::OctetsGardes() const
{
    const std::lock_guard verrou(FVerrou);
    uint64_t octets = 0;
    // Sums capacities only: the header pages and the rounding to whole pages are not counted.
    for (const auto& libre : FLibres)
        octets += uint64_t(libre.Bloc->Capacite());
    return octets;
}

size_t TReserveBlocsTrames::NombreGardes() const
{
    const std::lock_guard verrou(FVerrou);
    return size_t(std::count_if(FLibres.begin(), FLibres.end(), [](const TypeLibre& A) { return !Petit(*A.Bloc); }));
}

size_t TReserveBlocsTrames::NombrePetitsGardes() const
{
    const std::lock_guard verrou(FVerrou);
    return size_t(std::count_if(FLibres.begin(), FLibres.end(), [](const TypeLibre& A) { return Petit(*A.Bloc); }));
}

size_t TReserveBlocsTrames::NombrePretes() const
{
    const std::lock_guard verrou(FVerrou);
    return FPretes.size();
}

uint64_t TReserveBlocsTrames::BlocsCrees() const
{
    // Prendre counts under the lock before mapping, so made plus reused gives the large requests
    // that reached its search.
    const std::lock_guard verrou(FVerrou);
    return FCrees;
}

uint64_t TReserveBlocsTrames::BlocsReutilises() const
{
    const std::lock_guard verrou(FVerrou);
    return FReutilises;
}

uint64_t TReserveBlocsTrames::PetitsBlocsCrees() const
{
    const std::lock_guard verrou(FVerrou);
    return FPetitsCrees;
}

uint64_t TReserveBlocsTrames::PetitsBlocsReutilises() const
{
    const std::lock_guard verrou(FVerrou);
    return FPetitsReutilises;
}

} // namespace orv
