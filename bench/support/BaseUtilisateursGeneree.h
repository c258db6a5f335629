#pragma once
// The user base the benchmarks measure: the same generated users, mails and passwords every
// run, 10 data servers, 25 groups and one assignment per user. Header only: the programs that
// include it link the user base, the others need not.

#include "userbase/BaseXiUTI.h"

#include <QString>

#include <vector>

namespace orv::banc {

inline constexpr int NombreServeursGeneres = 10;
inline constexpr int NombreGroupesGeneres = 25;

inline QString TexteNumerote(const char* AModele, int ANumero)
{
    return QString::fromLatin1(AModele).arg(ANumero, 6, 10, QLatin1Char('0'));
}

// User ANumero (from 0) with every text field filled.
inline TypeUtilisateur UtilisateurGenere(int ANumero)
{
    TypeUtilisateur utilisateur;
    InitialiserArticle(utilisateur);
    utilisateur.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
    utilisateur.Civilite = QStringLiteral("Mme");
    utilisateur.Nom = TexteNumerote("Nom%1", ANumero);
    utilisateur.Prenom = TexteNumerote("Pre%1", ANumero);
    utilisateur.LoginUtilisateur.SetEnClair(TexteNumerote("user.%1", ANumero));
    utilisateur.MotDePasse.SetEnClair(TexteNumerote("pw-%1", ANumero));
    utilisateur.Email = TexteNumerote("user.%1@example.org", ANumero);
    utilisateur.NumTelephoneFixe = TexteNumerote("01%1", ANumero);
    utilisateur.NumTelephonePortable = TexteNumerote("06%1", ANumero);
    utilisateur.IdentifiantLDAP = TexteNumerote("uid=user.%1,ou=people,dc=example", ANumero);
    utilisateur.IdentifiantCAS = TexteNumerote("cas%1", ANumero);
    return utilisateur;
}

// The servers and groups, then users ADebut .. ADebut + ANombre - 1 each with its assignment
// (server and group in turn). The servers and groups are made only when the base has none.
inline void RemplirBaseUtilisateurs(TBaseXiUTI& ABase, int ADebut, int ANombre)
{
    if (ABase.XiServeurDonnees()->NombreArticles() == 0) {
        for (int i = 0; i < NombreServeursGeneres; ++i) {
            TypeServeurDonnees serveur;
            InitialiserArticle(serveur);
            serveur.GUID = TexteNumerote("{serveur-%1}", i);
            serveur.NomSysteme = TexteNumerote("Serveur %1", i);
            ABase.XiServeurDonnees()->CreerArticle(serveur);
        }
        for (int i = 0; i < NombreGroupesGeneres; ++i) {
            TypeGroupeUtilisateurs groupe;
            InitialiserArticle(groupe);
            groupe.Nom = TexteNumerote("Groupe %1", i);
            ABase.XiGroupeUtilisateurs()->CreerArticle(groupe);
        }
    }
    const auto listeServeurs = ABase.XiServeurDonnees()->ListeNumeros();
    const std::vector<uint32_t> serveurs(listeServeurs.begin(), listeServeurs.end());
    const auto listeGroupes = ABase.XiGroupeUtilisateurs()->ListeNumeros();
    const std::vector<uint32_t> groupes(listeGroupes.begin(), listeGroupes.end());
    for (int i = ADebut; i < ADebut + ANombre; ++i) {
        TypeUtilisateur utilisateur = UtilisateurGenere(i);
        TypeAffectationUtilisateur affectation;
        InitialiserArticle(affectation);
        affectation.NumeroUtilisateur = ABase.XiUtilisateur()->CreerArticle(utilisateur);
        affectation.NumeroServeurDonnees = serveurs[size_t(i) % serveurs.size()];
        affectation.NumeroGroupeUtilisateurs = groupes[size_t(i) % groupes.size()];
        ABase.XiAffectationUtilisateur()->CreerArticle(affectation);
    }
}

} // namespace orv::banc
