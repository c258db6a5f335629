#include "userbase/NetTable_Orpheal.h"

namespace orv {

void ValeurChiffreeVersNet(const TValeurChiffreeBase& AValeur, TypeNetValeurChiffree& ANet)
{
    ANet.ValeurChiffree.assign(AValeur.FValeurChiffree.begin(), AValeur.FValeurChiffree.end());
    ANet.ModeComparaison = AValeur.FModeComparaison;
}

bool ValeurChiffreeDepuisNet(const TypeNetValeurChiffree& ANet, TValeurChiffreeBase& AValeur)
{
    AValeur.FValeurChiffree =
        QByteArray(reinterpret_cast<const char*>(ANet.ValeurChiffree.data()), qsizetype(ANet.ValeurChiffree.size()));
    AValeur.FModeComparaison = ANet.ModeComparaison;
    // A value never set (a new record's) is empty, and stays so.
    if (AValeur.FValeurChiffree.isEmpty())
        return true;
    try {
        (void)AValeur.GetEnClair();
    } catch (const Exception&) {
        // The caller reports the field; the reason is always the same malformed value.
        return false;
    }
    return true;
}

bool TGestionNetTableOrpheal::DeserialiserArticle(const TypeNetOrpheal& ANet, TypeOrpheal& AArticle, QString& AChamp)
{
    AArticle.Ident = ANet.Ident;
    AArticle.Email = ANet.Email;
    AArticle.Guid = ANet.Guid;
    AArticle.Details = ANet.Details;
    if (!EnumerationValide<TypeEtatOrpheal>(uint32_t(ANet.Etat))) {
        AChamp = QStringLiteral("Etat");
        return false;
    }
    AArticle.Etat = ANet.Etat;
    if (!ValeurChiffreeDepuisNet(ANet.MotDePasse, AArticle.MotDePasse)) {
        AChamp = QStringLiteral("MotDePasse");
        return false;
    }
    return true;
}

void TGestionNetTableOrpheal::SerialiserArticle(const TypeOrpheal& AArticle, TypeNetOrpheal& ANet)
{
    ANet.Ident = AArticle.Ident;
    ANet.Email = AArticle.Email;
    ValeurChiffreeVersNet(AArticle.MotDePasse, ANet.MotDePasse);
    ANet.Guid = AArticle.Guid;
    ANet.Etat = AArticle.Etat;
    ANet.Details = AArticle.Details;
}

} // namespace orv
