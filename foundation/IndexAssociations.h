#pragma once
// The storage shared by the associations and the mappings: entries {key, value} that never
// move once stored, a stack of freed entry numbers, and orders of entry numbers (by key, then
// value; and optionally by value, then key) searched by dichotomy. Removal recycles entry
// slots instead of compacting; every array grows by a fixed step APas. The number of free
// slots is NbAssocs - NbAssocsIndexees, so the stack needs no count of its own.
//
// All arrays are copy-on-write TDynArrays written only through DonneesPrivees or SetLength,
// so that a copy of the whole record (a mapping is a value type) never sees later writes.
//
// TTraitsCle and TTraitsValeur give the order (static int Comparer) and the equality (static
// bool Egal) of keys and of values, as the typed lists' traits do.

#include "foundation/ListeGenerique.h"
#include "platform/rtl/DynArray.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace orv {

ORV_RESOURCESTRING(IndexAssociations_RS_SansOrdreValeurs, u"Aucun ordre par valeur n'est tenu")

template <class K, class V>
struct TypeEntreeAssociation
{
    K Cle{};
    V Valeur{};
};

template <class K, class V, class TTraitsCle, class TTraitsValeur, int32_t APas>
struct TypeIndexAssociations
{
    using TypeEntree = TypeEntreeAssociation<K, V>;
    using TypeTableauEntrees = TDynArray<TypeEntree>;

    TypeTableauEntrees Assocs;       // the entries
    TIntegerDynArray Trous;          // free entry numbers, a stack
    TIntegerDynArray IndexParCle;    // entry numbers by key, then value
    TIntegerDynArray IndexParValeur; // entry numbers by value, then key (AvecLookupInverse only)
    int32_t NbAssocs = 0;            // entry slots in use: live entries and free slots
    int32_t NbAssocsIndexees = 0;    // live entries: the used length of both orders
    bool AvecLookupInverse = false;  // keep IndexParValeur

    const TypeEntree& EntreeParCle(int32_t APos) const { return Assocs[IndexParCle[APos]]; }
    const TypeEntree& EntreeParValeur(int32_t APos) const { return Assocs[IndexParValeur[APos]]; }

    // Searches. Each answers whether a match was found and sets APos to the match, or to the
    // insertion position when there is none. With AArreterSurEgal the search stops at the
    // first match it meets (unique keys); otherwise it goes on to the left, so that APos is
    // the first matching position.
    bool ChercherCle(const K& ACle, bool AArreterSurEgal, int32_t& APos) const
    {
        return Dichotomie(IndexParCle, AArreterSurEgal, APos,
                          [&](const TypeEntree& AEntree) { return TTraitsCle::Comparer(AEntree.Cle, ACle); });
    }
    bool ChercherCleValeur(const K& ACle, const V& AValeur, int32_t& APos) const
    {
        return Dichotomie(IndexParCle, false, APos,
                          [&](const TypeEntree& AEntree) { return ComparerCleValeur(AEntree, ACle, AValeur); });
    }
    // Needs the value order.
    bool ChercherValeur(const V& AValeur, int32_t& APos) const
    {
        return Dichotomie(IndexParValeur, false, APos,
                          [&](const TypeEntree& AEntree) { return TTraitsValeur::Comparer(AEntree.Valeur, AValeur); });
    }
    bool ChercherValeurCle(const V& AValeur, const K& ACle, int32_t& APos) const
    {
        return Dichotomie(IndexParValeur, false, APos,
                          [&](const TypeEntree& AEntree) { return ComparerValeurCle(AEntree, AValeur, ACle); });
    }

    // Stores {ACle, AValeur} in a free slot, or a new one, and inserts its number at APosCle
    // in the key order (which must be the position of (key, value) there) and, when kept, at
    // its place in the value order.
    void Ajouter(int32_t APosCle, K ACle, V AValeur)
    {
        int32_t numero;
        const int32_t libres = NbAssocs - NbAssocsIndexees;
        if (libres > 0) {
            numero = Trous[libres - 1];
        } else {
            if (NbAssocs == Assocs.Length())
                Assocs.SetLength(NbAssocs + APas);
            numero = NbAssocs++;
        }
        TypeEntree& entree = Assocs.DonneesPrivees()[numero];
        entree.Cle = std::move(ACle);
        entree.Valeur = std::move(AValeur);
        Indexer(numero, APosCle, NbAssocsIndexees);
        ++NbAssocsIndexees;
    }

    // Takes the entry at APosCle out of the orders, answers its value, stores AVide in its
    // place and pushes its number on the free-slot stack.
    V Retirer(int32_t APosCle, const V& AVide)
    {
        const int32_t numero = IndexParCle[APosCle];
        Desindexer(numero, APosCle);
        --NbAssocsIndexees;
        TypeEntree& entree = Assocs.DonneesPrivees()[numero];
        V valeur = std::exchange(entree.Valeur, AVide);
        entree.Cle = K{};
        const int32_t libres = NbAssocs - NbAssocsIndexees - 1; // before this one
        if (Trous.Length() == libres)
            Trous.SetLength(libres + APas - 1);
        Trous.DonneesPrivees()[libres] = numero;
        return valeur;
    }

    // Gives the entry at APosCle a new value and answers the old one. The entry moves in the
    // key order only with AReordonnerCles (keys not unique: it is sorted by key, then value).
    V ChangerValeur(int32_t APosCle, V AValeur, bool AReordonnerCles)
    {
        const int32_t numero = IndexParCle[APosCle];
        if (!AReordonnerCles && !AvecLookupInverse)
            return std::exchange(Assocs.DonneesPrivees()[numero].Valeur, std::move(AValeur));
        const int32_t nombre = NbAssocsIndexees - 1; // used length while the entry is out
        if (AReordonnerCles)
            Retrancher(IndexParCle, APosCle, NbAssocsIndexees);
        if (AvecLookupInverse)
            Retrancher(IndexParValeur, PositionDansOrdreValeurs(numero), NbAssocsIndexees);
        V ancienne = std::exchange(Assocs.DonneesPrivees()[numero].Valeur, std::move(AValeur));
        NbAssocsIndexees = nombre;
        int32_t position = APosCle;
        if (AReordonnerCles)
            ChercherCleValeur(Assocs[numero].Cle, Assocs[numero].Valeur, position);
        Indexer(numero, AReordonnerCles ? position : -1, nombre);
        NbAssocsIndexees = nombre + 1;
        return ancienne;
    }

    // Forgets every entry; the arrays keep their capacity, except the free-slot stack. The
    // old entries stay in their slots until they are overwritten.
    void Vider()
    {
        Trous = TIntegerDynArray();
        NbAssocs = 0;
        NbAssocsIndexees = 0;
    }

    // Raises EInvalidOperation unless the value order is kept.
    void ExigerOrdreValeurs() const
    {
        if (!AvecLookupInverse)
            throw EInvalidOperation(IndexAssociations_RS_SansOrdreValeurs());
    }

    // The entry at position APos of the key order, or of the value order with AParValeur;
    // raises ERangeError outside 0..NbAssocsIndexees - 1.
    const TypeEntree& EntreeA(int32_t APos, bool AParValeur) const
    {
        VerifierPosition(APos, 0, NbAssocsIndexees - 1);
        if (!AParValeur)
            return EntreeParCle(APos);
        ExigerOrdreValeurs();
        return EntreeParValeur(APos);
    }

    // The arrays made private: nothing shared with another copy any more.
    void RendrePrive()
    {
        Assocs.RendrePrive();
        Trous.RendrePrive();
        IndexParCle.RendrePrive();
        IndexParValeur.RendrePrive();
    }

private:
    static int ComparerCleValeur(const TypeEntree& AEntree, const K& ACle, const V& AValeur)
    {
        const int c = TTraitsCle::Comparer(AEntree.Cle, ACle);
        return c != 0 ? c : TTraitsValeur::Comparer(AEntree.Valeur, AValeur);
    }
    static int ComparerValeurCle(const TypeEntree& AEntree, const V& AValeur, const K& ACle)
    {
        const int c = TTraitsValeur::Comparer(AEntree.Valeur, AValeur);
        return c != 0 ? c : TTraitsCle::Comparer(AEntree.Cle, ACle);
    }

    // AComparer(entry) compares an entry with what is sought (negative: the entry sorts before).
    template <class TComparer>
    bool Dichotomie(const TIntegerDynArray& AOrdre, bool AArreterSurEgal, int32_t& APos, TComparer&& AComparer) const
    {
        int32_t bas = 0;
        int32_t haut = NbAssocsIndexees - 1;
        bool trouve = false;
        while (bas <= haut) {
            const int32_t milieu = bas + (haut - bas) / 2;
            const int c = AComparer(Assocs[AOrdre[milieu]]);
            if (c < 0) {
                bas = milieu + 1;
            } else {
                haut = milieu - 1;
                if (c == 0) {
                    trouve = true;
                    if (AArreterSurEgal) {
                        bas = milieu;
                        break;
                    }
                }
            }
        }
        APos = bas;
        return trouve;
    }

    // The position of entry ANumero in the value order (the entry must be there).
    int32_t PositionDansOrdreValeurs(int32_t ANumero) const
    {
        const TypeEntree& entree = Assocs[ANumero];
        int32_t position = 0;
        ChercherValeurCle(entree.Valeur, entree.Cle, position);
        while (IndexParValeur[position] != ANumero) // equal (value, key) pairs sit side by side
            ++position;
        return position;
    }

    // Inserts ANumero into the key order at APosCle (none when negative) and, when kept, at
    // its place in the value order; ANombre is the used length of the orders before.
    void Indexer(int32_t ANumero, int32_t APosCle, int32_t ANombre)
    {
        if (APosCle >= 0)
            Inserer(IndexParCle, APosCle, ANumero, ANombre);
        if (AvecLookupInverse) {
            const TypeEntree& entree = Assocs[ANumero];
            int32_t position = 0;
            ChercherValeurCle(entree.Valeur, entree.Cle, position);
            Inserer(IndexParValeur, position, ANumero, ANombre);
        }
    }

    void Desindexer(int32_t ANumero, int32_t APosCle)
    {
        if (AvecLookupInverse)
            Retrancher(IndexParValeur, PositionDansOrdreValeurs(ANumero), NbAssocsIndexees);
        Retrancher(IndexParCle, APosCle, NbAssocsIndexees);
    }

    static void Inserer(TIntegerDynArray& AOrdre, int32_t APos, int32_t ANumero, int32_t ANombre)
    {
        if (ANombre == AOrdre.Length())
            AOrdre.SetLength(ANombre + APas);
        int32_t* donnees = AOrdre.DonneesPrivees();
        std::move_backward(donnees + APos, donnees + ANombre, donnees + ANombre + 1);
        donnees[APos] = ANumero;
    }

    static void Retrancher(TIntegerDynArray& AOrdre, int32_t APos, int32_t ANombre)
    {
        int32_t* donnees = AOrdre.DonneesPrivees();
        std::move(donnees + APos + 1, donnees + ANombre, donnees + APos);
    }
};

} // namespace orv
