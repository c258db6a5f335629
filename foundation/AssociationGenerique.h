#pragma once
// The one design behind the association classes: keys linked to values, used either as a map
// (SetValeur/GetValeur: one value per key) or as a relation (SetAssocies/GetAssocies: several
// values per key when keys are not unique). A default value stands for "no value": storing it
// removes. An optional order by value lets values be shared between keys and iterated in
// order; an owning association hands every value it lets go to LibererValeur.
//
// Associations are freed explicitly by their owner (Free), not by reference count.

#include "foundation/IndexAssociations.h"
#include "foundation/ObjetInterfacable.h"

#include <cstdint>
#include <vector>

namespace orv {

// A class reference.
using TypeReferenceClasse = TClass;
using TraitsReferenceClasse = TraitsListeReference<TypeReferenceClasse, false>;

template <class K, class V, class TTraitsCle, class TTraitsValeur>
class TAssociationGenerique : public TObjetInterfacable
{
public:
    using TypeCle = K;
    using TypeValeur = V;

    TAssociationGenerique(V ADefaut, bool AClesUniques, bool AValeursPossedees, bool AOrdreValeurs)
        : TObjetInterfacable(false), FClesUniques(AClesUniques), FValeursPossedees(AValeursPossedees),
          FDefaut(std::move(ADefaut))
    {
        FIndex.AvecLookupInverse = AOrdreValeurs;
    }
    // Releases the owned values. A class that overrides LibererValeur must call Vider in its
    // own destructor: once there, the override is no longer reached.
    ~TAssociationGenerique() override { Vider(); }

    // Removes every association, releasing owned values; the arrays keep their capacity.
    void Vider()
    {
        std::vector<V> aLiberer;
        if (FValeursPossedees) {
            if (FIndex.AvecLookupInverse) {
                for (int32_t p = 0; p < FIndex.NbAssocsIndexees; ++p) {
                    const V& valeur = FIndex.EntreeParValeur(p).Valeur;
                    if (aLiberer.empty() || !TTraitsValeur::Egal(aLiberer.back(), valeur))
                        aLiberer.push_back(valeur);
                }
            } else {
                for (int32_t n = 0; n < FIndex.NbAssocs; ++n)
                    if (!EstDefaut(FIndex.Assocs[n].Valeur))
                        aLiberer.push_back(FIndex.Assocs[n].Valeur);
            }
        }
        // Emptied first, so that a released value that reaches back into the association
        // finds it consistent.
        FIndex.Vider();
        FCurseurCle = -1;
        FCurseurValeur = -1;
        for (V& valeur : aLiberer)
            if (!EstDefaut(valeur))
                LibererValeur(valeur);
    }

    // Single-valued use. The default value removes the key's first entry; otherwise the key's
    // first entry gets the value, or the entry is added. An owned value that is replaced is
    // released, unless the value order shows another key still holding it.
    void SetValeur(const K& ACle, const V& AValeur)
    {
        int32_t position = 0;
        const bool present = FIndex.ChercherCle(ACle, FClesUniques, position);
        if (EstDefaut(AValeur)) {
            if (present)
                Retirer(position);
            return;
        }
        if (!present) {
            FIndex.Ajouter(position, ACle, AValeur);
            return;
        }
        if (TTraitsValeur::Egal(FIndex.EntreeParCle(position).Valeur, AValeur))
            return;
        V ancienne = FIndex.ChangerValeur(position, AValeur, !FClesUniques);
        LibererSiPlusTenue(ancienne);
    }
    // The value of the key's first entry (the smallest when keys are not unique), or the
    // default value.
    V GetValeur(const K& ACle) const
    {
        int32_t position = 0;
        return FIndex.ChercherCle(ACle, FClesUniques, position) ? FIndex.EntreeParCle(position).Valeur : FDefaut;
    }

    // Relation use. The default value removes every entry of the key; otherwise the pair is
    // added (AAssocier) or removed (not AAssocier) when that changes something.
    void SetAssocies(const K& ACle, const V& AValeur, bool AAssocier)
    {
        int32_t position = 0;
        if (EstDefaut(AValeur)) {
            while (FIndex.ChercherCle(ACle, FClesUniques, position))
                Retirer(position);
            return;
        }
        const bool present = FIndex.ChercherCleValeur(ACle, AValeur, position);
        if (AAssocier && !present)
            FIndex.Ajouter(position, ACle, AValeur);
        else if (!AAssocier && present)
            Retirer(position);
    }
    bool GetAssocies(const K& ACle, const V& AValeur) const
    {
        int32_t position = 0;
        return FIndex.ChercherCleValeur(ACle, AValeur, position);
    }

    bool Existe(const K& ACle) const
    {
        int32_t position = 0;
        return FIndex.ChercherCle(ACle, FClesUniques, position);
    }

    // Iteration over the keys in key order, each key once. One iteration at a time.
    bool ChercherPremier(K& ACle)
    {
        FCurseurCle = 0;
        return CleCourante(ACle);
    }
    // ACle: the key the previous call gave.
    bool ChercherSuivant(K& ACle)
    {
        if (FCurseurCle < 0)
            return false;
        ++FCurseurCle;
        if (!FClesUniques)
            while (FCurseurCle < FIndex.NbAssocsIndexees &&
                   TTraitsCle::Egal(FIndex.EntreeParCle(FCurseurCle).Cle, ACle))
                ++FCurseurCle;
        return CleCourante(ACle);
    }

    // Iteration over the distinct values in value order; needs the value order.
    bool ChercherPremiereValeur(V& AValeur)
    {
        FIndex.ExigerOrdreValeurs();
        FCurseurValeur = 0;
        return ValeurCourante(AValeur);
    }
    // AValeur: the value the previous call gave.
    bool ChercherValeurSuivante(V& AValeur)
    {
        FIndex.ExigerOrdreValeurs();
        if (FCurseurValeur < 0)
            return false;
        ++FCurseurValeur;
        while (FCurseurValeur < FIndex.NbAssocsIndexees &&
               TTraitsValeur::Egal(FIndex.EntreeParValeur(FCurseurValeur).Valeur, AValeur))
            ++FCurseurValeur;
        return ValeurCourante(AValeur);
    }

    // Iteration over every entry in key order, the entries of one key included.
    bool ChercherPremiereAssociation(K& ACle, V& AValeur)
    {
        FCurseurCle = 0;
        return AssociationCourante(ACle, AValeur);
    }
    bool ChercherAssociationSuivante(K& ACle, V& AValeur)
    {
        if (FCurseurCle < 0)
            return false;
        ++FCurseurCle;
        return AssociationCourante(ACle, AValeur);
    }

    // The number of distinct keys.
    int32_t NombreCles() const
    {
        if (FClesUniques)
            return FIndex.NbAssocsIndexees;
        int32_t nombre = 0;
        for (int32_t p = 0; p < FIndex.NbAssocsIndexees; ++p)
            if (p == 0 || !TTraitsCle::Egal(FIndex.EntreeParCle(p - 1).Cle, FIndex.EntreeParCle(p).Cle))
                ++nombre;
        return nombre;
    }

    // Called for each value an owning association lets go.
    virtual void LibererValeur(V& /*AValeur*/) {}

private:
    bool EstDefaut(const V& AValeur) const { return TTraitsValeur::Egal(AValeur, FDefaut); }

    // The entry under a cursor, or the end of the iteration (the cursor back to -1).
    bool CleCourante(K& ACle)
    {
        if (!CurseurDansOrdre(FCurseurCle))
            return false;
        ACle = FIndex.EntreeParCle(FCurseurCle).Cle;
        return true;
    }
    bool AssociationCourante(K& ACle, V& AValeur)
    {
        if (!CleCourante(ACle))
            return false;
        AValeur = FIndex.EntreeParCle(FCurseurCle).Valeur;
        return true;
    }
    bool ValeurCourante(V& AValeur)
    {
        if (!CurseurDansOrdre(FCurseurValeur))
            return false;
        AValeur = FIndex.EntreeParValeur(FCurseurValeur).Valeur;
        return true;
    }
    bool CurseurDansOrdre(int32_t& ACurseur) const
    {
        if (ACurseur < FIndex.NbAssocsIndexees)
            return true;
        ACurseur = -1;
        return false;
    }

    void Retirer(int32_t APosCle)
    {
        V valeur = FIndex.Retirer(APosCle, FDefaut);
        LibererSiPlusTenue(valeur);
    }

    // Releases an owned value that left an entry, unless another key still holds it (which
    // only the value order can tell).
    void LibererSiPlusTenue(V& AValeur)
    {
        if (!FValeursPossedees || EstDefaut(AValeur))
            return;
        int32_t position = 0;
        if (FIndex.AvecLookupInverse && FIndex.ChercherValeur(AValeur, position))
            return;
        LibererValeur(AValeur);
    }

    // Entries grow by 20, as do both orders.
    TypeIndexAssociations<K, V, TTraitsCle, TTraitsValeur, 20> FIndex;
    int32_t FCurseurCle = -1;
    int32_t FCurseurValeur = -1;
    bool FClesUniques;
    bool FValeursPossedees;
    V FDefaut;
};

} // namespace orv
