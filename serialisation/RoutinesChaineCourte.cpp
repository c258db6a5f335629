/*
 * Supplies the comparer, serialiser and text representation attributes of each fixed-capacity
 * string type, wide or ANSI, from one shared template.
 */
#include "serialisation/RoutinesChaineCourte.h"

namespace orv {

namespace {
template <class TChaine>
std::vector<const TCustomAttribute*> AttributsChaineCourte()
{
    // Each TChaine has its own three statics, built on the first call. The list returned holds
    // bare pointers to them, which stay valid after the call because the objects are not local to
    // it.
    static const DefaultComparer comparateur(ClasseDecl<TComparerChaineCourte<TChaine>>());
    static const DefaultSerializer serialiseur(ClasseDecl<TAuxSerializerChaineCourte<TChaine>>());
    static const DefaultStringRepr representation(ClasseDecl<TAuxStringReprChaineCourte<TChaine>>());
    return {&comparateur, &serialiseur, &representation};
}
} // namespace

template <int N>
std::vector<const TCustomAttribute*> AttributsType<TypeChaineCourte<N>>::Liste()
{
    return AttributsChaineCourte<TypeChaineCourte<N>>();
}

template <int N>
std::vector<const TCustomAttribute*> AttributsType<TypeChaineCourteAnsi<N>>::Liste()
{
    return AttributsChaineCourte<TypeChaineCourteAnsi<N>>();
}

// The bodies of Liste are visible only in this source file, so a capacity used elsewhere needs its
// instantiation here to link.
template struct AttributsType<TypeChaineCourte31>;
template struct AttributsType<TypeChaineCourte40>;
template struct AttributsType<TypeChaineCourte50>;
template struct AttributsType<TypeChaineCourte60>;
template struct AttributsType<TypeChaineCourte128>;
template struct AttributsType<TypeChaineCourte200>;
template struct AttributsType<TypeChaineCourte255>;
template struct AttributsType<TypeChaineCourte31Ansi>;
template struct AttributsType<TypeChaineCourte40Ansi>;
template struct AttributsType<TypeChaineCourte50Ansi>;
template struct AttributsType<TypeChaineCourte255Ansi>;

} // namespace orv
