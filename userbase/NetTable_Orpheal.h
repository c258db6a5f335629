#pragma once
// The stored form of an online account and its two conversions, and the stored form of a
// ciphered value, which every stored record with a login or a password shares.

#include "foundation/MotDePasseChiffre.h"
#include "serialisation/Erreur.h"
#include "userbase/TableCP_Orpheal.h"

#include <boost/describe/class.hpp>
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
BOOST_DESCRIBE_STRUCT(TypeNetValeurChiffree, (), (ValeurChiffree, ModeComparaison))

void ValeurChiffreeVersNet(const TValeurChiffreeBase& AValeur, TypeNetValeurChiffree& ANet);
// False when the stored bytes cannot be deciphered: such a value would fail every later
// comparison, so it is refused on reading. An empty value (never set) is kept.
[[nodiscard]] bool ValeurChiffreeDepuisNet(const TypeNetValeurChiffree& ANet, TValeurChiffreeBase& AValeur);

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
BOOST_DESCRIBE_STRUCT(TypeNetOrpheal, (), (Ident, Email, MotDePasse, Guid, Etat, Details))

class TGestionNetTableOrpheal
{
public:
    // False, with the name of the faulty field in AChamp, for a value the table cannot hold.
    [[nodiscard]] static bool DeserialiserArticle(const TypeNetOrpheal& ANet, TypeOrpheal& AArticle, QString& AChamp);
    static void SerialiserArticle(const TypeOrpheal& AArticle, TypeNetOrpheal& ANet);
};

} // namespace orv
