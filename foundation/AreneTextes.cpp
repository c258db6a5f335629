/*
 * Copies short values one after another into a shared block and returns Qt values pointing into
 * it. Both overloads go through PlacerDans, each with its own block and fill position. Nothing
 * here locks, so one arena must be filled by one thread at a time.
 */
#include "foundation/AreneTextes.h"

#include <QArrayData>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace orv {

template <class TValeur>
TValeur TAreneTextes::PlacerDans(TBlocs<TValeur>& ABlocs, const TValeur& AValeur)
{
    using TDonnees = typename TValeur::DataPointer;
    using TElement = std::remove_pointer_t<decltype(std::declval<TDonnees&>().data())>;
    using TEntete = QTypedArrayData<TElement>;
    const qsizetype taille = AValeur.size();
    if (taille == 0 || taille > TailleMaximaleValeur)
        return AValeur;
    // Each value ends with its terminating zero, as Qt's own blocks keep it.
    const qsizetype place = taille + 1;
    // data_ptr reaches the block without detaching; the value's own non-const data() would detach
    // from the block shared with placed values.
    TDonnees& bloc = ABlocs.Bloc.data_ptr();
    // A text of 5 takes 6 elements: with 5 left, a new block starts and those 5 stay unused.
    if (bloc.d_ptr() == nullptr || bloc->constAllocatedCapacity() - ABlocs.Utilises < place) {
        const qsizetype capacite = std::max(ABlocs.TailleProchainBloc, place);
        auto [entete, debut] = TEntete::allocate(capacite);
        if (entete == nullptr)
            return AValeur;
        // Counted once: the arena's hold; the previous block is given up to its values.
        ABlocs.Bloc = TValeur(TDonnees(entete, debut, 0));
        ABlocs.Utilises = 0;
        ABlocs.TailleProchainBloc = std::min(ABlocs.TailleProchainBloc * 2, TailleMaximaleBloc);
        FOctetsReserves += int64_t(entete->constAllocatedCapacity()) * int64_t(sizeof(TElement));
        ++FNombreBlocs;
    }
    TDonnees& courant = ABlocs.Bloc.data_ptr();
    TEntete* entete = courant.d_ptr();
    TElement* cible = courant.data() + ABlocs.Utilises;
    std::memcpy(cible, AValeur.constData(), size_t(taille) * sizeof(TElement));
    cible[taille] = TElement(0);
    ABlocs.Utilises += place;
    // Building TDonnees from a header adopts a reference without counting it, so it is counted
    // here; otherwise the block would be freed too early.
    entete->ref();
    return TValeur(TDonnees(entete, cible, taille));
}

QString TAreneTextes::Placer(const QString& ATexte)
{
    return PlacerDans(FTextes, ATexte);
}

QByteArray TAreneTextes::Placer(const QByteArray& AOctets)
{
    return PlacerDans(FOctets, AOctets);
}

} // namespace orv
