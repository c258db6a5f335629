#pragma once
// A record and its stored forms, copied field by field through their descriptions: a field of
// the stored form and a field of the record that bear one name are one datum, of one type, or
// a ciphered value that the stored form keeps as its bytes and mode, or a compact text the
// stored form keeps as a string. What else differs (an
// ident stored for an article number, a wider or older encoding, a field not stored) is named
// in the item's exceptions and converted by hand; the build fails on a field left out of both.

#include "foundation/ChiffrementTramontis.h"
#include "foundation/TexteCompact.h"
#include "platform/rtti/ChampsDecrits.h"
#include "platform/text/Format.h"
#include "userbase/NetTable_Orpheal.h"
#include "userbase/NetXiBaseUtilisateurs.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <cstring>
#include <type_traits>

namespace orv {

// Record to current stored form; the exceptions are the caller's to write.
template <class TParticuliers, class T, class TNet>
void ChampsVersNet(const T& AArticle, TNet& ANet)
{
    static_assert(ChampsRetrouves<TNet, T, TParticuliers>(),
                  "a stored field that no record field names is converted by hand: list it among the exceptions");
    (void)CopierChampsHomonymes<TParticuliers>(AArticle, ANet, [](const char*, const auto& AValeur, auto& AStockee) {
        using V = std::remove_cvref_t<decltype(AValeur)>;
        using S = std::remove_cvref_t<decltype(AStockee)>;
        if constexpr (std::is_same_v<V, S>) {
            AStockee = AValeur;
        } else if constexpr (std::is_same_v<V, TTexteCompact> && std::is_same_v<S, QString>) {
            AValeur.CopierDans(AStockee);
        } else {
            static_assert(std::is_base_of_v<TValeurChiffreeBase, V> && std::is_same_v<S, TypeNetValeurChiffree>,
                          "fields of one name and two types are converted by hand: list them among the exceptions");
            ValeurChiffreeVersNet(AValeur, AStockee);
        }
        return true;
    });
}

// Stored form to record: an enumeration must name one of its values, a ciphered value must
// decipher. False, with the conversion error of the first field refused in AErreur (the item
// abandons the article), when one does not. A current form (ACourante) must also account for
// every field of the record; an older form lacks some by nature, and they keep what the
// record had. ATextesLus: the texts the item's own reader placed for fields of ANet, taken
// (moved) instead of those fields.
template <class TParticuliers, bool ACourante, class TNet, class T>
bool ChampsDepuisNet(TNetXiBaseUtilisateurs& AItem, const TNet& ANet, T& AArticle, Ref<IErreur>& AErreur,
                     TTextesStockesLus* ATextesLus = nullptr)
{
    static_assert(ChampsRetrouves<TNet, T, TParticuliers>(),
                  "a stored field that no record field names is read by hand: list it among the exceptions");
    if constexpr (ACourante)
        static_assert(
            ChampsRetrouves<T, TNet, TParticuliers>(),
            "a record field the stored form lacks is converted by hand or not stored: list it among the exceptions");
    QString detail;
    // A loaded base checks a login and a password per user: they are checked after the walk,
    // two side by side, and the first refused in the fields' order is still the one named (the
    // walk stops at a refused field, so every value put aside comes before it).
    struct TValeurAVerifier
    {
        const char* Nom;
        const TOctetsCompacts* Valeur;
    };
    constexpr int PlaceAVerifier = 4;
    TValeurAVerifier aVerifier[PlaceAVerifier];
    int nombreAVerifier = 0;
    (void)CopierChampsHomonymes<TParticuliers>(
        ANet, AArticle, [&](const char* ANom, const auto& AStockee, auto& AValeur) {
            using S = std::remove_cvref_t<decltype(AStockee)>;
            using V = std::remove_cvref_t<decltype(AValeur)>;
            if constexpr (std::is_same_v<V, S>) {
                if constexpr (std::is_enum_v<V>) {
                    if (!EnumerationValide<V>(uint32_t(AStockee))) {
                        detail = Format(NetXiBaseUtilisateurs_RS_ValeurInvalide(),
                                        {QString::fromUtf8(ANom), int32_t(AStockee)});
                        return false;
                    }
                }
                AValeur = AStockee;
                return true;
            } else if constexpr (std::is_same_v<V, TTexteCompact> && std::is_same_v<S, QString>) {
                TTexteCompact* lu = ATextesLus != nullptr ? ATextesLus->De(&AStockee) : nullptr;
                AValeur = lu != nullptr ? std::move(*lu) : TTexteCompact::Lu(AStockee);
                return true;
            } else {
                static_assert(std::is_base_of_v<TValeurChiffreeBase, V> && std::is_same_v<S, TypeNetValeurChiffree>,
                              "fields of one name and two types are converted by hand: list them among the exceptions");
                if (nombreAVerifier < PlaceAVerifier) {
                    ValeurChiffreeDepuisNetSansVerifier(AStockee, AValeur);
                    if (!AValeur.FValeurChiffree.isEmpty())
                        aVerifier[nombreAVerifier++] = {ANom, &AValeur.FValeurChiffree};
                    return true;
                }
                if (ValeurChiffreeDepuisNet(AStockee, AValeur))
                    return true;
                detail = Format(NetXiBaseUtilisateurs_RS_ValeurChiffreeInvalide(), {QString::fromUtf8(ANom)});
                return false;
            }
        });
    for (int i = 0; i < nombreAVerifier; i += 2) {
        bool premiere = true;
        bool seconde = true;
        if (i + 1 < nombreAVerifier)
            (void)ValeursDechiffrables(aVerifier[i].Valeur->Vue(), aVerifier[i + 1].Valeur->Vue(), premiere, seconde,
                                       [&](int AQuelle, const char* AOctets, qsizetype ATaille) {
                                           // The login index files this article next, unless
                                           // it makes its keys at the batch's end.
                                           if (std::strcmp(aVerifier[i + AQuelle].Nom, "LoginUtilisateur") == 0 &&
                                               AItem.CleTriLoginAttendue())
                                               RetenirCleTriLoginLu(*aVerifier[i + AQuelle].Valeur, AOctets, ATaille);
                                       });
        else
            premiere = ValeurDechiffrable(aVerifier[i].Valeur->Vue());
        if (!premiere || !seconde) {
            const char* nom = premiere ? aVerifier[i + 1].Nom : aVerifier[i].Nom;
            detail = Format(NetXiBaseUtilisateurs_RS_ValeurChiffreeInvalide(), {QString::fromUtf8(nom)});
            break;
        }
    }
    if (detail.isEmpty())
        return true;
    AItem.ErreurDeserialisation(detail, ANet.Ident, AErreur);
    return false;
}

} // namespace orv
