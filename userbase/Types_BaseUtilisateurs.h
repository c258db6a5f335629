#pragma once
// What the user base's records share: the publication parameters of data and secondary servers,
// and the enumerations through which the rest of the system speaks of the base's tables, their
// changes and the servers' states and kinds. Ordinals follow declaration order: files and
// frames carry them.

#include "foundation/MotDePasseChiffre.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtti/ChampsDecrits.h"
#include "platform/rtti/TypeInfo.h"

#include <QString>
#include <boost/describe/enum.hpp>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace orv {

// How a data server or a secondary server is published. Ports are kept as the text given.
struct TypeParametresPublication
{
    QString AdresseIPEcoute;
    QString PortTcpEcoute;
    QString AdresseIPEcouteAdmin;
    QString PortTcpAdmin;
    bool Chiffre = false;
    QString Racine;
    std::vector<QString> AdressesIPLocale;
    QString NomMachineLocal;
    QString AdressePublique;
    QString PortTcpPublic;
    TDateTime DateDerniereUtilisation;

    bool operator==(const TypeParametresPublication&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeParametresPublication,
                           (AdresseIPEcoute, PortTcpEcoute, AdresseIPEcouteAdmin, PortTcpAdmin, Chiffre, Racine,
                            AdressesIPLocale, NomMachineLocal, AdressePublique, PortTcpPublic, DateDerniereUtilisation))

// A table of the user base, in change notifications.
enum class TypeGenreTableBU : uint8_t {
    GT_ServeurDonnees,
    GT_ServeurSecondaire,
    GT_Utilisateur,
    GT_GroupeUtilisateurs,
    GT_AffectationUtilisateur,
};
BOOST_DESCRIBE_ENUM(TypeGenreTableBU, GT_ServeurDonnees, GT_ServeurSecondaire, GT_Utilisateur, GT_GroupeUtilisateurs,
                    GT_AffectationUtilisateur)

enum class TypeGenreModifBU : uint8_t {
    GM_Creation,
    GM_Modification,
    GM_Suppression,
};
BOOST_DESCRIBE_ENUM(TypeGenreModifBU, GM_Creation, GM_Modification, GM_Suppression)

enum class TypeEtatServeur : uint8_t {
    ES_Arrete,
    ES_Lance,
    ES_EnService,
};
BOOST_DESCRIBE_ENUM(TypeEtatServeur, ES_Arrete, ES_Lance, ES_EnService)

enum class TypeGenreServeurSecondaire : uint8_t {
    GSS_ServeurHttp,
    GSS_ServeurServiceWeb,
    GSS_Relais,
};
BOOST_DESCRIBE_ENUM(TypeGenreServeurSecondaire, GSS_ServeurHttp, GSS_ServeurServiceWeb, GSS_Relais)

// Whether two ciphered values are stored alike (same bytes, same mode): what tells an edited
// record from its stored article. Two cipherings of one text differ by their seeds.
inline bool MemeValeurStockee(const TValeurChiffreeBase& A, const TValeurChiffreeBase& B)
{
    return A.FModeComparaison == B.FModeComparaison && A.FValeurChiffree == B.FValeurChiffree;
}

// How the fields of two records compare, for the records whose == walks their description
// (MemesChamps): a ciphered value as stored, any other value by its own ==.
struct TComparaisonStockee
{
    template <class V>
    bool operator()(const V& A, const V& B) const
    {
        if constexpr (std::is_base_of_v<TValeurChiffreeBase, V>)
            return MemeValeurStockee(A, B);
        else
            return A == B;
    }
};

} // namespace orv
