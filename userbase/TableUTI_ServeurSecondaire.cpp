/*
 * Files the secondary servers under their data server and finds them by GUID or by a three-field
 * key. One index on data server, kind and published name serves both the exact look-up and the two
 * lists, so the order of its fields matters.
 */
#include "userbase/TableUTI_ServeurSecondaire.h"

namespace orv {

void InitialiserArticle(TypeServeurSecondaire& AArticle)
{
    AArticle = TypeServeurSecondaire{};
    AArticle.Synchronise = true;
}

TXiServeurSecondaire_Base::TXiServeurSecondaire_Base(TXiServeurDonnees* AServeursDonnees)
    : FServeursDonnees(AServeursDonnees)
{
    FIndexGUID = CreerIndex(true, {QStringLiteral("GUID")});
    // The list look-ups search the leading one or two fields of this key.
    FIndexServeurGenreNom = CreerIndex(
        true, {QStringLiteral("NumeroServeurDonnees"), QStringLiteral("Genre"), QStringLiteral("NomPublie")});
}

void TXiServeurSecondaire_Base::DeclarerReferencements()
{
    TXiClientServeur<TypeServeurSecondaire>::DeclarerReferencements();
    DeclarerReferencement(QStringLiteral("NumeroServeurDonnees"), FServeursDonnees, false);
}

uint32_t TXiServeurSecondaire_Base::NumeroParGUID(const QString& AGUID)
{
    TypeServeurSecondaire cle;
    cle.GUID = AGUID;
    return FIndexGUID->Chercher(cle);
}

uint32_t TXiServeurSecondaire_Base::NumeroParServeurGenreNom(uint32_t ANumeroServeurDonnees,
                                                             TypeGenreServeurSecondaire AGenre,
                                                             const QString& ANomPublie)
{
    TypeServeurSecondaire cle;
    cle.NumeroServeurDonnees = ANumeroServeurDonnees;
    cle.Genre = AGenre;
    cle.NomPublie = ANomPublie;
    // All three fields count here, so an empty published name matches only a server stored without
    // one.
    return FIndexServeurGenreNom->Chercher(cle);
}

void TXiServeurSecondaire_Base::ListeParServeur(uint32_t ANumeroServeurDonnees, TCardinalDynArray& ANumeros)
{
    TypeServeurSecondaire cle;
    cle.NumeroServeurDonnees = ANumeroServeurDonnees;
    // With 1, only the data server counts: the kind left at its default in the key does not narrow
    // the list to HTTP servers.
    ANumeros = FIndexServeurGenreNom->ChercherNumeros(cle, 1);
}

void TXiServeurSecondaire_Base::ListeParServeurEtGenre(uint32_t ANumeroServeurDonnees,
                                                       TypeGenreServeurSecondaire AGenre, TCardinalDynArray& ANumeros)
{
    TypeServeurSecondaire cle;
    cle.NumeroServeurDonnees = ANumeroServeurDonnees;
    cle.Genre = AGenre;
    // With 2, the kind counts too and the blank published name is ignored: data server 3 with
    // relays gives all of its relays.
    ANumeros = FIndexServeurGenreNom->ChercherNumeros(cle, 2);
}

} // namespace orv
