/*
 * Constructing the fixture builds six empty tables that refer to one another, and destroying it
 * frees them, so a test that declares its own instance shares no articles with another. Each
 * article helper starts from an initialised article, sets a few fields and returns what
 * CreerArticle returns, which tests then pass as the reference in later articles. Articles
 * therefore have to be created from the referenced side first, for example a data server before
 * its secondary servers.
 */
#pragma once
// The user base's tables for tests: the online accounts, groups, users, data servers,
// secondary servers and assignments, owned, their references declared, and short ways to make
// their articles.

#include "userbase/TableUTI_AffectationUtilisateur.h"
#include "userbase/TableUTI_ServeurSecondaire.h"

#include <gtest/gtest.h>

namespace orv::essai_uti {

inline TypeLoginChiffre Login(const QString& ATexte, uint32_t AMode = ModeComparaisonSansCasse)
{
    TypeLoginChiffre login;
    login.SetEnClair(ATexte);
    login.FModeComparaison = AMode;
    return login;
}

struct TTablesUTI
{
    TTablesUTI()
    {
        // The order follows the constructor arguments: a table has to exist before it is handed to
        // the tables that refer to it.
        Orpheal = Creer<TXiOrpheal>();
        Groupes = Creer<TXiGroupeUtilisateurs>(Orpheal);
        ServeursDonnees = Creer<TXiServeurDonnees>();
        ServeursSecondaires = Creer<TXiServeurSecondaire>(ServeursDonnees);
        Utilisateurs = Creer<TXiUtilisateur>(Orpheal);
        Affectations = Creer<TXiAffectationUtilisateur>(Groupes, ServeursDonnees, Utilisateurs);
        // Runs as a second pass, once all six tables exist.
        for (TXiClientServeur_* table : Tables())
            table->DeclarerReferencements();
    }
    ~TTablesUTI()
    {
        for (TXiClientServeur_* table : Tables())
            TObject::Free(table);
    }
    // A copy would hold the same raw pointers, and both destructors would free them.
    TTablesUTI(const TTablesUTI&) = delete;
    TTablesUTI& operator=(const TTablesUTI&) = delete;

    // The constructor and the destructor both walk this list, so a table left out of it would have
    // its references undeclared and would not be freed.
    std::vector<TXiClientServeur_*> Tables() const
    {
        return {Orpheal, Groupes, ServeursDonnees, ServeursSecondaires, Utilisateurs, Affectations};
    }

    uint32_t Utilisateur(const QString& ALogin, const QString& ANom, const QString& APrenom = QString())
    {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = Login(ALogin);
        u.Nom = ANom;
        u.Prenom = APrenom;
        return Utilisateurs->CreerArticle(u);
    }
    uint32_t Groupe(const QString& ANom, TypeGenreAutorisation AAutorisations = TypeGenreAutorisation::GA_Modif)
    {
        TypeGroupeUtilisateurs g;
        InitialiserArticle(g);
        g.Nom = ANom;
        g.Autorisations = AAutorisations;
        return Groupes->CreerArticle(g);
    }
    uint32_t ServeurDonnees(const QString& AGUID, const QString& ANomSysteme, const QString& ANomPublie = QString())
    {
        TypeServeurDonnees s;
        InitialiserArticle(s);
        s.GUID = AGUID;
        s.NomSysteme = ANomSysteme;
        s.NomPublie = ANomPublie;
        return ServeursDonnees->CreerArticle(s);
    }
    uint32_t ServeurSecondaire(const QString& AGUID, uint32_t AServeur, TypeGenreServeurSecondaire AGenre,
                               const QString& ANomPublie)
    {
        TypeServeurSecondaire s;
        InitialiserArticle(s);
        s.GUID = AGUID;
        s.NumeroServeurDonnees = AServeur;
        s.Genre = AGenre;
        s.NomPublie = ANomPublie;
        return ServeursSecondaires->CreerArticle(s);
    }

    // All three parameters are plain numbers, so the compiler does not catch a swap: server, user,
    // then group.
    uint32_t Affectation(uint32_t AServeur, uint32_t AUtilisateur, uint32_t AGroupe)
    {
        TypeAffectationUtilisateur a;
        InitialiserArticle(a);
        a.NumeroServeurDonnees = AServeur;
        a.NumeroUtilisateur = AUtilisateur;
        a.NumeroGroupeUtilisateurs = AGroupe;
        return Affectations->CreerArticle(a);
    }

    TXiOrpheal* Orpheal = nullptr;
    TXiGroupeUtilisateurs* Groupes = nullptr;
    TXiServeurDonnees* ServeursDonnees = nullptr;
    TXiServeurSecondaire* ServeursSecondaires = nullptr;
    TXiUtilisateur* Utilisateurs = nullptr;
    TXiAffectationUtilisateur* Affectations = nullptr;
};

} // namespace orv::essai_uti
