#pragma once
// The data servers: the programs of the product that each publish one schedule database. A
// data server is known across programs by its GUID and by its system name, each unique in the
// table with letter case ignored; its published name is unique among the servers that have one.

#include "tables/memory/Xi.h"
#include "userbase/Types_BaseUtilisateurs.h"

namespace orv {

struct TypeServeurDonnees
{
    uint32_t Ident = 0;
    QString GUID;
    QString NomSysteme;
    QString NomPublie;
    QString FichierBase;
    TypeParametresPublication ParametresPublication;
    TypeEtatServeur Etat = TypeEtatServeur::ES_Arrete;
    bool Synchronise = false;

    bool operator==(const TypeServeurDonnees&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeServeurDonnees,
                           (Ident, GUID, NomSysteme, NomPublie, FichierBase, ParametresPublication, Etat, Synchronise))

// The record of a new article: every field zeroed, then marked synchronised.
void InitialiserArticle(TypeServeurDonnees& AArticle);

class TXiServeurDonnees_Base : public TXiClientServeur<TypeServeurDonnees>
{
public:
    TXiServeurDonnees_Base();

    // How the published-name index files an article.
    virtual TypeModeIndexation ModeIndexationNomPublie(const TypeServeurDonnees& AArticle) = 0;

    // 0 when none; letter case ignored.
    uint32_t NumeroParGUID(const QString& AGUID);
    uint32_t NumeroParNomSysteme(const QString& ANomSysteme);

    TIndexComparaison<TypeServeurDonnees>* IndexGUID() const { return FIndexGUID; }
    TIndexComparaison<TypeServeurDonnees>* IndexNomSysteme() const { return FIndexNomSysteme; }
    TIndexComparaison<TypeServeurDonnees>* IndexNomPublie() const { return FIndexNomPublie; }

protected:
    TIndexComparaison<TypeServeurDonnees>* FIndexGUID = nullptr;
    TIndexComparaison<TypeServeurDonnees>* FIndexNomSysteme = nullptr;
    TIndexComparaison<TypeServeurDonnees>* FIndexNomPublie = nullptr;
};

// Single-server mode: a controller that serves one data server only (a hosted one) names it by
// its GUID; the table then holds it as protected. In that mode no data server is created, and
// the protected one is neither deleted nor has its state changed. The mode is a setting of the
// table, not of its articles: the table's emptying, reloading and transactions leave it as it is.
class TXiServeurDonnees : public TXiServeurDonnees_Base
{
public:
    void InitialiserEnregistrement(TypeServeurDonnees& AArticle) override { InitialiserArticle(AArticle); }
    // Unique when the published name is given; a server without one is left out.
    TypeModeIndexation ModeIndexationNomPublie(const TypeServeurDonnees& AArticle) override;
    // The protected data server is never deleted in single-server mode.
    bool SuppressionAutorisee(uint32_t ANumero) override;

    // An empty GUID leaves single-server mode.
    void DefinirServeurProtege(const QString& AGUID) { FGUIDServeurProtege = AGUID.trimmed(); }
    bool EstMonoServeur() const { return !FGUIDServeurProtege.isEmpty(); }
    // The protected data server's number; 0 outside single-server mode or while the base holds
    // no data server of that GUID.
    uint32_t GetNumeroServeurProtege();
    bool CreationAutorisee() const { return !EstMonoServeur(); }
    // Whether ANumero is the protected data server of single-server mode.
    bool EstServeurProtege(uint32_t ANumero);

private:
    QString FGUIDServeurProtege;
};

} // namespace orv
