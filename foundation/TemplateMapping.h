#pragma once
// The mapping: a value type linking unique keys to values, with an optional order by value
// (AvecLookupInverse) and iterators over keys or values in either order. Assignment shares the
// arrays; every write makes the array it writes private first, so copies and iterators never
// see later writes. A default-constructed mapping is empty, without the value order.

#include "foundation/IndexAssociations.h"
#include "foundation/ListeGenerique.h"
#include "platform/rtl/DynArray.h"

#include <cstdint>
#include <utility>

namespace orv {

template <class K, class V, class TTraitsCle, class TTraitsValeur>
struct _TEMPLATE_MAPPING : private TypeIndexAssociations<K, V, TTraitsCle, TTraitsValeur, 10>
{
private:
    // Entries, both orders and the hole stack grow by 10.
    using TypeIndex = TypeIndexAssociations<K, V, TTraitsCle, TTraitsValeur, 10>;

public:
    using _TAB_ASSOCS = typename TypeIndex::TypeTableauEntrees;

    using TypeIndex::Assocs;
    using TypeIndex::AvecLookupInverse;
    using TypeIndex::IndexParCle;
    using TypeIndex::IndexParValeur;
    using TypeIndex::NbAssocs;
    using TypeIndex::NbAssocsIndexees;
    using TypeIndex::Trous;

    // Iterates over one order of the entries as they were when it was made.
    class TIterateurMapping
    {
    public:
        TIterateurMapping(const _TAB_ASSOCS& AAssocs, const TIntegerDynArray& AOrdre, int32_t ACount, bool AReverse)
            : FAssocs(AAssocs), FOrdre(AOrdre), FReverse(AReverse), FPosition(AReverse ? ACount : -1),
              FLimite(AReverse ? 0 : ACount - 1)
        {}
        bool MoveNext()
        {
            if (FReverse ? FPosition <= FLimite : FPosition >= FLimite)
                return false;
            FPosition += FReverse ? -1 : 1;
            return true;
        }

    protected:
        const typename TypeIndex::TypeEntree& EntreeCourante() const { return FAssocs[FOrdre[FPosition]]; }

    private:
        _TAB_ASSOCS FAssocs;
        TIntegerDynArray FOrdre;
        bool FReverse;
        int32_t FPosition;
        int32_t FLimite;
    };

    class TIterateurMappingClef : public TIterateurMapping
    {
    public:
        using TIterateurMapping::TIterateurMapping;
        const K& GetCurrent() const { return this->EntreeCourante().Cle; }
        TIterateurMappingClef GetEnumerator() const { return *this; }
        TBoucle<TIterateurMappingClef> begin() const { return TBoucle<TIterateurMappingClef>(GetEnumerator()); }
        TFinBoucle end() const { return {}; }
    };

    class TITerateurMappingValeur : public TIterateurMapping
    {
    public:
        using TIterateurMapping::TIterateurMapping;
        const V& GetCurrent() const { return this->EntreeCourante().Valeur; }
        TITerateurMappingValeur GetEnumerator() const { return *this; }
        TBoucle<TITerateurMappingValeur> begin() const { return TBoucle<TITerateurMappingValeur>(GetEnumerator()); }
        TFinBoucle end() const { return {}; }
    };

    void Init(bool AAvecLookupInverse)
    {
        AvecLookupInverse = AAvecLookupInverse;
        Clear();
    }
    // Empties the mapping; the entries and orders keep their capacity.
    void Clear() { TypeIndex::Vider(); }
    // Becomes a copy of ASource that shares nothing with it.
    void Assign(const _TEMPLATE_MAPPING& ASource)
    {
        *this = ASource;
        TypeIndex::RendrePrive();
    }

    void SetValue(const K& ACle, const V& AValeur)
    {
        int32_t position = 0;
        if (!TypeIndex::ChercherCle(ACle, true, position))
            TypeIndex::Ajouter(position, ACle, AValeur);
        else if (!TTraitsValeur::Egal(TypeIndex::EntreeParCle(position).Valeur, AValeur))
            TypeIndex::ChangerValeur(position, AValeur, false);
    }
    // The key's value, or an empty value when the key is absent.
    V GetValue(const K& ACle) const
    {
        V valeur{};
        TryGetValue(ACle, valeur);
        return valeur;
    }
    // AValeur: the key's value, or an empty value when the key is absent.
    bool TryGetValue(const K& ACle, V& AValeur) const
    {
        int32_t position = 0;
        const bool trouve = TypeIndex::ChercherCle(ACle, true, position);
        AValeur = trouve ? TypeIndex::EntreeParCle(position).Valeur : V{};
        return trouve;
    }
    void DelKey(const K& ACle)
    {
        int32_t position = 0;
        if (TypeIndex::ChercherCle(ACle, true, position))
            TypeIndex::Retirer(position, V{});
    }
    bool HasKey(const K& ACle) const { return IndexOf(ACle) >= 0; }
    // The key's position in IndexParCle, or -1.
    int32_t IndexOf(const K& ACle) const
    {
        int32_t position = 0;
        return TypeIndex::ChercherCle(ACle, true, position) ? position : -1;
    }
    // Needs AvecLookupInverse (EInvalidOperation otherwise). ACle: the smallest key holding
    // AValeur.
    bool HasValue(const V& AValeur, K& ACle) const
    {
        TypeIndex::ExigerOrdreValeurs();
        int32_t position = 0;
        if (!TypeIndex::ChercherValeur(AValeur, position))
            return false;
        ACle = TypeIndex::EntreeParValeur(position).Cle;
        return true;
    }
    bool HasValue(const V& AValeur) const
    {
        K cle{};
        return HasValue(AValeur, cle);
    }

    int32_t Count() const { return NbAssocsIndexees; }
    // The entry at position AIndice of IndexParCle, or of IndexParValeur with AParValeur.
    // Raises ERangeError outside 0..Count - 1, EInvalidOperation by value without
    // AvecLookupInverse.
    const K& KeyOfIndex(int32_t AIndice, bool AParValeur) const { return TypeIndex::EntreeA(AIndice, AParValeur).Cle; }
    const V& ValueOfIndex(int32_t AIndice, bool AParValeur) const
    {
        return TypeIndex::EntreeA(AIndice, AParValeur).Valeur;
    }

    // By value only when AvecLookupInverse is kept, otherwise by key; AReverse: from the last.
    TIterateurMappingClef Keys(bool ATriParValeur, bool AReverse) const
    {
        return TIterateurMappingClef(Assocs, Ordre(ATriParValeur), NbAssocsIndexees, AReverse);
    }
    TITerateurMappingValeur Values(bool ATriParValeur, bool AReverse) const
    {
        return TITerateurMappingValeur(Assocs, Ordre(ATriParValeur), NbAssocsIndexees, AReverse);
    }

private:
    const TIntegerDynArray& Ordre(bool ATriParValeur) const
    {
        return ATriParValeur && AvecLookupInverse ? IndexParValeur : IndexParCle;
    }
};

} // namespace orv
