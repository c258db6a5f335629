/*
 * Provides the null test, comparison, reading, writing and meta information of nine value types.
 * The methods of TMethodes<T> hand their work to TraitsValeur<T>, chosen at compile time; Comparer
 * alone adds something, the descending order. Each specialisation takes its behaviour from a
 * scalar, real or array base, replaces what differs and adds its own Meta. Values go through the
 * formatter received, and nothing is kept between calls. Reading must mirror writing: an array is
 * its length, then its elements.
 */
#include "serialisation/Methodes.h"

#include "foundation/MetaInfo.h"
#include "platform/text/Collation.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// Needs only operator<, so it serves numbers, booleans and array lengths alike: 3 against 5 gives
// -1, 5 against 3 gives 1, and false comes before true.
template <class T>
TValueRelationship OrdreNaturel(const T& A, const T& B)
{
    return A < B ? -1 : (B < A ? 1 : 0);
}

// Equal within max(min(|a|, |b|) x 1E-12, 1E-12); otherwise the smaller first.
TValueRelationship OrdreTolerant(double A, double B)
{
    // The tolerance grows with the smaller magnitude: around 1000000 it is 1E-6, so 1000000 and
    // 1000000.0000005 are equal. The floor of 1E-12 matters near zero: for 0 and 1E-13 the product
    // is 0, and without the floor only an exact 0 would equal 0.
    double ecart = std::max(std::min(std::fabs(A), std::fabs(B)) * 1E-12, 1E-12);
    if (std::fabs(A - B) <= ecart)
        return 0;
    return A < B ? -1 : 1;
}

// Element by element; when one array is a prefix of the other, the shorter first.
template <class E>
TValueRelationship OrdreTableaux(const TDynArray<E>& A, const TDynArray<E>& B)
{
    // {1, 2} against {1, 2, 0}: the two common elements are equal, so the lengths decide, 2
    // against 3, giving -1. {2} against {1, 5} gives 1 at the first element, whatever the lengths.
    const int32_t commun = std::min(A.Length(), B.Length());
    for (int32_t i = 0; i < commun; ++i)
        if (TValueRelationship r = OrdreNaturel(A[i], B[i]))
            return r;
    return OrdreNaturel(A.Length(), B.Length());
}

// These overloads let the array templates pick the formatter operation from the element type.
// Another element type needs its own pair.
int32_t EcrireElement(IFormatter* AFormateur, uint8_t AValeur)
{
    return AFormateur->WriteByte(AValeur);
}
int32_t EcrireElement(IFormatter* AFormateur, int32_t AValeur)
{
    return AFormateur->WriteLongInt(AValeur);
}
int32_t LireElement(IFormatter* AFormateur, uint8_t& AValeur)
{
    return AFormateur->ReadByte(AValeur);
}
int32_t LireElement(IFormatter* AFormateur, int32_t& AValeur)
{
    return AFormateur->ReadLongInt(AValeur);
}

template <class E>
void EcrireTableau(const TDynArray<E>& ATableau, IFormatter* AFormateur)
{
    // The length must come first, as a LongInt: LireTableau reads it to know how many elements
    // follow.
    AFormateur->WriteLongInt(ATableau.Length());
    for (const E& element : ATableau)
        EcrireElement(AFormateur, element);
}

// Every element takes at least one byte in any format: a length beyond the bytes left is a
// damaged stream, refused before the array is allocated.
template <class E>
TDynArray<E> LireTableau(IFormatter* AFormateur)
{
    int32_t longueur = 0;
    // A negative result means the read failed; the caller then gets an empty array.
    if (AFormateur->ReadLongInt(longueur) < 0)
        return {};
    TStream* flux = AFormateur->GetFlux();
    // With 10 bytes left, a length of 11 is refused and 10 passes, even for integers, since a
    // format may write them in one byte. Without a stream the limit is 0, so only an empty array
    // is accepted.
    if (longueur < 0 || longueur > (flux ? flux->Restant() : 0)) {
        // The formatter decides how damage is reported: an exception, or an empty array, which
        // EstValeurNulle cannot tell from one stored empty.
        if (AFormateur->GetAvecException())
            throw EReadError();
        return {};
    }
    TDynArray<E> tableau(longueur);
    E* elements = tableau.DonneesPrivees();
    // One failed element discards those already read: the result is the whole array or an empty
    // one, never a part.
    for (int32_t i = 0; i < longueur; ++i)
        if (LireElement(AFormateur, elements[i]) < 0)
            return {};
    return tableau;
}

// What each value type does differently.
template <class T>
struct TraitsValeur;

// A value moved by one pair of formatter operations; never null, in its natural order.
template <class T, auto AEcrire, auto ALire>
struct TraitsScalaire
{
    static bool Nulle(const T&) { return false; }
    static TValueRelationship Ordre(const T& A, const T& B) { return OrdreNaturel(A, B); }
    static void Ecrire(const T& V, IFormatter* F) { (F->*AEcrire)(V); }
    static T Lire(IFormatter* F)
    {
        // The result of the read is not looked at. The value starts at its default, so a read that
        // stores nothing gives 0, false or an empty string.
        T v{};
        (F->*ALire)(v);
        return v;
    }
};

// A real or a date: null when not a number, compared with tolerance.
template <class T, auto AEcrire, auto ALire>
struct TraitsReel : TraitsScalaire<T, AEcrire, ALire>
{
    // Hides the base's version; nothing is virtual, the choice is made because TMethodes names the
    // derived traits. 0.0 is an ordinary value here, not a null one.
    static bool Nulle(const T& V) { return std::isnan(double(V)); }
    static TValueRelationship Ordre(const T& A, const T& B) { return OrdreTolerant(A, B); }
};

template <class E>
struct TraitsTableau
{
    // An array has no null state apart from being empty.
    static bool Nulle(const TDynArray<E>& V) { return V.IsEmpty(); }
    static TValueRelationship Ordre(const TDynArray<E>& A, const TDynArray<E>& B) { return OrdreTableaux(A, B); }
    static void Ecrire(const TDynArray<E>& V, IFormatter* F) { EcrireTableau(V, F); }
    static TDynArray<E> Lire(IFormatter* F) { return LireTableau<E>(F); }
};

using F = IFormatterTypesSimples;

template <>
struct TraitsValeur<bool> : TraitsScalaire<bool, &F::WriteBoolean, &F::ReadBoolean>
{
    static Ref<IMetaInfo> Meta()
    {
        return TSingletonMetaInfo::GetMetaInfo("{D5381AE6-CC50-4DE4-A078-91796D74706F}"_guid,
                                               QStringLiteral("BOOLEAN"));
    }
};

template <>
struct TraitsValeur<TByteDynArray> : TraitsTableau<uint8_t>
{
    static Ref<IMetaInfo> Meta()
    {
        return TSingletonMetaInfo::GetMetaInfo("{CF6E2D22-3BF4-4CC6-8AF9-BBE5E0682370}"_guid,
                                               QStringLiteral("TBYTEDYNARRAY"), {QStringLiteral("TBYTES")});
    }
};

// Compared as unsigned: 4294967295 comes after 1, whereas the same 32 bits as int32_t are -1 and
// would come before it.
template <>
struct TraitsValeur<uint32_t> : TraitsScalaire<uint32_t, &F::WriteLongWord, &F::ReadLongWord>
{
    static Ref<IMetaInfo> Meta()
    {
        return TSingletonMetaInfo::GetMetaInfo(
            "{D4B4E294-DF27-413D-9616-D75D69765B60}"_guid, QStringLiteral("CARDINAL"),
            {QStringLiteral("LONGWORD"), QStringLiteral("LONGCARD"), QStringLiteral("UINT32")});
    }
};

template <>
struct TraitsValeur<TDateTime> : TraitsReel<TDateTime, &F::WriteDateTime, &F::ReadDateTime>
{
    static Ref<IMetaInfo> Meta()
    {
        return TSingletonMetaInfo::GetMetaInfo("{C975B4F3-007D-4FC7-BC86-0EF14028FD5D}"_guid,
                                               QStringLiteral("TDateTime"));
    }
};

template <>
struct TraitsValeur<int64_t> : TraitsScalaire<int64_t, &F::WriteInt64, &F::ReadInt64>
{
    static Ref<IMetaInfo> Meta()
    {
        return TSingletonMetaInfo::GetMetaInfo("{D15B85B0-D6DE-4430-BC7C-300B6B69116C}"_guid, QStringLiteral("INT64"));
    }
};

template <>
struct TraitsValeur<int32_t> : TraitsScalaire<int32_t, &F::WriteLongInt, &F::ReadLongInt>
{
    static Ref<IMetaInfo> Meta()
    {
        return TSingletonMetaInfo::GetMetaInfo("{E1964C5D-A1DE-4C43-B074-B4E5071FCDA2}"_guid, QStringLiteral("INTEGER"),
                                               {QStringLiteral("LONGINT")});
    }
};

template <>
struct TraitsValeur<TIntegerDynArray> : TraitsTableau<int32_t>
{
    static Ref<IMetaInfo> Meta()
    {
        return TSingletonMetaInfo::GetMetaInfo("{E60715E5-D9CB-49C8-804A-4D3EEBEE38BE}"_guid,
                                               QStringLiteral("TINTEGERDYNARRAY"));
    }
};

template <>
struct TraitsValeur<double> : TraitsReel<double, &F::WriteDouble, &F::ReadDouble>
{
    static Ref<IMetaInfo> Meta()
    {
        return TSingletonMetaInfo::GetMetaInfo("{D7216D02-09B3-4B38-9C83-F7435A77B025}"_guid, QStringLiteral("REAL"),
                                               {QStringLiteral("DOUBLE")});
    }
};

// Ignoring letter case, in the locale's order.
template <>
struct TraitsValeur<QString> : TraitsScalaire<QString, &F::WriteString, &F::ReadString>
{
    // Replaces the scalar rule that no value is null: an empty string counts as null, while 0 and
    // false do not.
    static bool Nulle(const QString& V) { return V.isEmpty(); }
    static TValueRelationship Ordre(const QString& A, const QString& B)
    {
        // The natural order of QString goes by character code and would put "B" (66) before "a"
        // (97); here "a" comes first, and "abc" equals "ABC".
        return CompareStringLocale(A, B, NORM_IGNORECASE);
    }
    static Ref<IMetaInfo> Meta()
    {
        return TSingletonMetaInfo::GetMetaInfo("{D1A6AC12-502B-45F7-ACB9-66CBE41680B7}"_guid, QStringLiteral("STRING"));
    }
};

} // namespace

template <class T>
bool TMethodes<T>::EstValeurNulle(const T& AValeur)
{
    return TraitsValeur<T>::Nulle(AValeur);
}

template <class T>
TValueRelationship TMethodes<T>::Comparer(const T& AValeur1, const T& AValeur2, int32_t AMode, IInterface*)
{
    TValueRelationship ordre = TraitsValeur<T>::Ordre(AValeur1, AValeur2);
    // Mode 1 is descending, any other value ascending: 3 against 5 gives -1, or 1 in mode 1. Equal
    // values stay 0 either way. The interface argument is ignored.
    return AMode == 1 ? -ordre : ordre;
}

template <class T>
void TMethodes<T>::Serialiser(const T& AValeur, IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    // The format class is ignored here and in Deserialiser: the formatter alone determines how the
    // value is laid out.
    TraitsValeur<T>::Ecrire(AValeur, AFormateur);
}

template <class T>
T TMethodes<T>::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    return TraitsValeur<T>::Lire(AFormateur);
}

template <class T>
Ref<IMetaInfo> TMethodes<T>::DeclarerMetaInfo()
{
    return TraitsValeur<T>::Meta();
}

// The template bodies are visible only in this file, so other files can link only against the
// types instantiated here. A new type needs a TraitsValeur specialisation above, since the general
// template is declared without a body, and a line in this list.
template class TMethodes<bool>;
template class TMethodes<TByteDynArray>;
template class TMethodes<uint32_t>;
template class TMethodes<TDateTime>;
template class TMethodes<int64_t>;
template class TMethodes<int32_t>;
template class TMethodes<TIntegerDynArray>;
template class TMethodes<double>;
template class TMethodes<QString>;

} // namespace orv
