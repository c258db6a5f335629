#pragma once
// The secondary servers: HTTP publication servers, web-service servers and relays, each
// attached to a data server. A data server cannot have two secondary servers of one kind with
// the same published name (letter case ignored); the GUID is unique in the table.

#include "userbase/TableUTI_ServeurDonnees.h"

namespace orv {

struct TypeServeurSecondaire
{
    uint32_t Ident = 0;
    QString GUID;
    QString NomPublie;
    TypeGenreServeurSecondaire Genre = TypeGenreServeurSecondaire::GSS_ServeurHttp;
    uint32_t NumeroServeurDonnees = 0; // required
    TypeParametresPublication ParametresPublication;
    TypeEtatServeur Etat = TypeEtatServeur::ES_Arrete;
    bool Synchronise = false;

    bool operator==(const TypeServeurSecondaire&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeServeurSecondaire, (Ident, GUID, NomPublie, Genre, NumeroServeurDonnees,
                                                   ParametresPublication, Etat, Synchronise))

// The record of a new article: every field zeroed, then marked synchronised.
void InitialiserArticle(TypeServeurSecondaire& AArticle);

class TXiServeurSecondaire_Base : public TXiClientServeur<TypeServeurSecondaire>
{
public:
    // The data servers the table's articles belong to; borrowed.
    explicit TXiServeurSecondaire_Base(TXiServeurDonnees* AServeursDonnees);

    // Every secondary server names an existing data server.
    void DeclarerReferencements() override;

    // 0 when none; letter case ignored.
    uint32_t NumeroParGUID(const QString& AGUID);
    // The one secondary server with exactly that key (the published name may be empty); 0 when
    // none.
    uint32_t NumeroParServeurGenreNom(uint32_t ANumeroServeurDonnees, TypeGenreServeurSecondaire AGenre,
                                      const QString& ANomPublie);
    // The data server's secondary servers by kind, then published name, then number; empty when
    // none.
    void ListeParServeur(uint32_t ANumeroServeurDonnees, TCardinalDynArray& ANumeros);
    // The same for one kind, by published name, then number.
    void ListeParServeurEtGenre(uint32_t ANumeroServeurDonnees, TypeGenreServeurSecondaire AGenre,
                                TCardinalDynArray& ANumeros);

    TXiServeurDonnees* ServeursDonnees() const { return FServeursDonnees; }
    TIndexComparaison<TypeServeurSecondaire>* IndexGUID() const { return FIndexGUID; }
    TIndexComparaison<TypeServeurSecondaire>* IndexServeurGenreNom() const { return FIndexServeurGenreNom; }

protected:
    TXiServeurDonnees* FServeursDonnees;
    TIndexComparaison<TypeServeurSecondaire>* FIndexGUID = nullptr;
    TIndexComparaison<TypeServeurSecondaire>* FIndexServeurGenreNom = nullptr;
};

class TXiServeurSecondaire : public TXiServeurSecondaire_Base
{
public:
    using TXiServeurSecondaire_Base::TXiServeurSecondaire_Base;
    void InitialiserEnregistrement(TypeServeurSecondaire& AArticle) override { InitialiserArticle(AArticle); }
};

} // namespace orv
