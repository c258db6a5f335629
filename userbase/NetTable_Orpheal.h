#pragma once
// The stored form of an online account, and the stored form of a ciphered value, which every
// stored record with a login or a password shares.

#include "foundation/MotDePasseChiffre.h"
#include "platform/rtti/ChampsDecrits.h"
#include "serialisation/Erreur.h"
#include "userbase/TableCP_Orpheal.h"

#include <boost/describe/enumerators.hpp>
#include <boost/mp11/algorithm.hpp>
#include <vector>

namespace orv {

// A login or a password as stored: the ciphered bytes, then the comparison mode.
struct TypeNetValeurChiffree
{
    std::vector<uint8_t> ValeurChiffree;
    uint32_t ModeComparaison = 0;

    bool operator==(const TypeNetValeurChiffree&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeNetValeurChiffree, (ValeurChiffree, ModeComparaison))

void ValeurChiffreeVersNet(const TValeurChiffreeBase& AValeur, TypeNetValeurChiffree& ANet);
// False when the stored bytes cannot be deciphered: such a value would fail every later
// comparison, so it is refused on reading. An empty value (never set) is kept.
[[nodiscard]] bool ValeurChiffreeDepuisNet(const TypeNetValeurChiffree& ANet, TValeurChiffreeBase& AValeur);
// The same copy, the check left to the caller (ValeurDechiffrable or ValeursDechiffrables).
void ValeurChiffreeDepuisNetSansVerifier(const TypeNetValeurChiffree& ANet, TValeurChiffreeBase& AValeur);

// The texts of a stored record that its item's own reader placed as it read them (their UTF-8
// straight from the file, TTexteCompact::LuUtf8), each beside the field of the stored form it
// stands for, which the reader leaves empty: the record's conversion takes them from here.
struct TTextesStockesLus
{
    static constexpr int Place = 8;
    const QString* Champs[Place] = {};
    TTexteCompact Textes[Place];
    int Nombre = 0;

    // The text read for AChamp, nil for a field the reader did not place.
    TTexteCompact* De(const QString* AChamp)
    {
        for (int i = 0; i < Nombre; ++i)
            if (Champs[i] == AChamp)
                return &Textes[i];
        return nullptr;
    }
};

// Whether an ordinal read from a file names one of E's values.
template <class E>
bool EnumerationValide(uint32_t AOrdinal)
{
    return AOrdinal < boost::mp11::mp_size<boost::describe::describe_enumerators<E>>::value;
}

struct TypeNetOrpheal
{
    uint32_t Ident = 0;
    QString Email;
    TypeNetValeurChiffree MotDePasse;
    QString Guid;
    TypeEtatOrpheal Etat = TypeEtatOrpheal::ELE_DemandeCreation;
    QString Details;

    bool operator==(const TypeNetOrpheal&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeNetOrpheal, (Ident, Email, MotDePasse, Guid, Etat, Details))

} // namespace orv
