/*
 * Keeps an editable copy of the messaging profiles and sends the changes to the service in one go.
 * FArticles holds the profiles with their status, and FOrdre maps the sorted rows to indexes in
 * it, so whatever adds, renames or removes a profile must end with Trier. Edits go from row to
 * article, change the copy and its status, and return the row where the profile now stands.
 * Valider hands over the pending work and, after a failure, rebuilds the copy from what the
 * service holds plus what it refused.
 */
#include "admin/messagerie/model/PresentateurProfilsMessagerie.h"

#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

#include <algorithm>

namespace orv {

void TPresentateurProfilsMessagerie::Charger(const TArrayProfilMessagerie& AProfils)
{
    FArticles.clear();
    FSuppressions.clear();
    for (const TypeProfilMessagerie& profil : AProfils)
        FArticles.push_back(TypeAffProfilMessagerie{profil, TypeStatutModificationProfil::SMP_NonModifie});
    Trier();
}

void TPresentateurProfilsMessagerie::Trier()
{
    // Lists the filled slots only, so an index found through FOrdre can be dereferenced without
    // testing the optional.
    FOrdre.clear();
    for (int i = 0; i < int(FArticles.size()); ++i)
        if (FArticles[size_t(i)])
            FOrdre.push_back(i);
    std::stable_sort(FOrdre.begin(), FOrdre.end(), [this](int AGauche, int ADroite) {
        const QString& g = FArticles[size_t(AGauche)]->Profil.Nom;
        const QString& d = FArticles[size_t(ADroite)]->Profil.Nom;
        const int c = g.compare(d, Qt::CaseInsensitive);
        // Names equal but for case fall back to the exact comparison, which gives them a fixed
        // order: "Abc" comes before "abc".
        return c != 0 ? c < 0 : g < d;
    });
}

int TPresentateurProfilsMessagerie::ArticleALaLigne(int ALigne) const
{
    // With "Zoe" then "Ana" loaded, FOrdre is {1, 0}: row 1 gives article 1, row 2 article 0, and
    // row 0 or 3 gives -1.
    return ALigne >= 1 && ALigne <= int(FOrdre.size()) ? FOrdre[size_t(ALigne - 1)] : -1;
}

int TPresentateurProfilsMessagerie::LigneDeLArticle(int AArticle) const
{
    const auto trouve = std::find(FOrdre.begin(), FOrdre.end(), AArticle);
    return trouve == FOrdre.end() ? 0 : int(trouve - FOrdre.begin()) + 1;
}

const TypeAffProfilMessagerie* TPresentateurProfilsMessagerie::ProfilALaLigne(int ALigne) const
{
    const int article = ArticleALaLigne(ALigne);
    return article < 0 ? nullptr : &*FArticles[size_t(article)];
}

QString TPresentateurProfilsMessagerie::NomALaLigne(int ALigne) const
{
    const TypeAffProfilMessagerie* profil = ProfilALaLigne(ALigne);
    return profil ? profil->Profil.Nom : QString();
}

int TPresentateurProfilsMessagerie::LigneDuNom(const QString& ANom) const
{
    // Exact match, unlike NomPris, which ignores case.
    for (int ligne = 1; ligne <= NombreLignes(); ++ligne)
        if (NomALaLigne(ligne) == ANom)
            return ligne;
    return 0;
}

bool TPresentateurProfilsMessagerie::NomPris(const QString& ANom, int AArticleExclu) const
{
    // The store refuses a name that differs only by case: refused here, it is refused before
    // the screen closes.
    for (int i = 0; i < int(FArticles.size()); ++i)
        if (i != AArticleExclu && FArticles[size_t(i)] &&
            FArticles[size_t(i)]->Profil.Nom.compare(ANom, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TPresentateurProfilsMessagerie::TypeResultatSaisie TPresentateurProfilsMessagerie::Creer(const QString& ANom)
{
    if (ANom.isEmpty())
        return {};
    // No article has index -1, so the name is compared with all those still present.
    if (NomPris(ANom, -1))
        return {false, 0, FicheGestionProfilsMessagerie_RS_NomExistant()};
    TypeAffProfilMessagerie article;
    article.Statut = TypeStatutModificationProfil::SMP_Cree;
    article.Profil.Nom = ANom.left(LongueurMaxNomProfilMessagerie);
    article.Profil.Parametres = ParametresSmtpParDefaut;
    article.Profil.Parametres.Identifiant.SetEnClair(QString());
    article.Profil.Parametres.Identifiant.FModeComparaison = ModeComparaisonExact;
    article.Profil.Parametres.MotDePasse.SetEnClair(QString());
    FArticles.push_back(std::move(article));
    Trier();
    // The new article is last in FArticles, but its row depends on its name: "Max" added to "Ana"
    // and "Zoe" is article 2 on row 2.
    return {true, LigneDeLArticle(int(FArticles.size()) - 1), {}};
}

TPresentateurProfilsMessagerie::TypeResultatSaisie TPresentateurProfilsMessagerie::Renommer(int ALigne,
                                                                                            const QString& ANom)
{
    const int article = ArticleALaLigne(ALigne);
    if (article < 0 || ANom.isEmpty())
        return {false, ALigne, {}};
    TypeAffProfilMessagerie& a = *FArticles[size_t(article)];
    if (a.Profil.Nom == ANom)
        return {false, ALigne, {}};
    // The article itself is left out of the search, so that changing only the case, "ana" to
    // "Ana", is accepted.
    if (NomPris(ANom, article))
        return {false, ALigne, FicheGestionProfilsMessagerie_RS_NomExistant()};
    a.Profil.Nom = ANom.left(LongueurMaxNomProfilMessagerie);
    // A profile created here stays marked as created, since the service does not hold it yet and
    // has nothing to modify.
    if (a.Statut != TypeStatutModificationProfil::SMP_Cree)
        a.Statut = TypeStatutModificationProfil::SMP_Modifie;
    Trier();
    return {true, LigneDeLArticle(article), {}};
}

TPresentateurProfilsMessagerie::TypeResultatSaisie
TPresentateurProfilsMessagerie::EnregistrerSaisie(int ALigne, const TypeSaisieServeurSmtp& ASaisie)
{
    const int article = ArticleALaLigne(ALigne);
    if (article < 0)
        return {};
    TypeParametresSmtp lus;
    // The input is read in full before the article is touched, so a refused port leaves the
    // profile as it was.
    try {
        lus = ParametresDepuisSaisie(ASaisie);
    } catch (const EConvertError& e) {
        return {false, ALigne, e.Message()};
    }
    TypeAffProfilMessagerie& a = *FArticles[size_t(article)];
    // Leaving a row without changing its server values must not mark the profile, or validation
    // would send it for nothing.
    if (MemePartieServeur(a.Profil.Parametres, lus))
        return {false, ALigne, {}};
    a.Profil.Parametres = lus;
    if (a.Statut != TypeStatutModificationProfil::SMP_Cree)
        a.Statut = TypeStatutModificationProfil::SMP_Modifie;
    // The name has not changed, so neither has the row, and no sort is needed.
    return {true, ALigne, {}};
}

void TPresentateurProfilsMessagerie::Supprimer(int ALigne)
{
    const int article = ArticleALaLigne(ALigne);
    if (article < 0)
        return;
    const TypeAffProfilMessagerie& a = *FArticles[size_t(article)];
    // The identifier is taken before the reset below, which destroys the profile that a refers to.
    // One created here has nothing to delete at the service.
    if (a.Statut != TypeStatutModificationProfil::SMP_Cree)
        FSuppressions << a.Profil.Identifiant;
    // The slot is emptied rather than erased, so the other articles keep their indexes and their
    // order.
    FArticles[size_t(article)].reset();
    Trier();
}

std::vector<TypeAffProfilMessagerie> TPresentateurProfilsMessagerie::Articles() const
{
    std::vector<TypeAffProfilMessagerie> articles;
    for (const auto& a : FArticles)
        if (a)
            articles.push_back(*a);
    return articles;
}

TypeBilanProfilsMessagerie TPresentateurProfilsMessagerie::Valider(IServiceProfilsMessagerie& AService)
{
    QStringList suppressionsRestantes;
    std::vector<TypeAffProfilMessagerie> refuses;
    const TypeBilanProfilsMessagerie bilan =
        AppliquerProfilsMessagerie(&AService, FSuppressions, Articles(), &suppressionsRestantes, &refuses);
    // Nothing is reset on success: statuses and deletions stay as they were until Charger runs
    // again.
    if (bilan.Echecs == 0)
        return bilan;

    // What the service now holds, less what is still to delete, with the refused changes on top.
    TArrayProfilMessagerie stockes;
    try {
        stockes = AService.RecupererListe();
    } catch (const std::exception&) {
        // Without the list the articles that went through are taken as the service's.
        for (const TypeAffProfilMessagerie& a : Articles())
            if (std::none_of(refuses.begin(), refuses.end(), [&](const TypeAffProfilMessagerie& r) {
                    // Creer sets no identifier, so new profiles share the same one and the name is
                    // needed to tell them apart.
                    return r.Profil.Identifiant == a.Profil.Identifiant && r.Profil.Nom == a.Profil.Nom;
                }))
                stockes.push_back(a.Profil);
    }
    FArticles.clear();
    // A profile whose deletion is still pending remains in the service's list; without this test
    // its row would come back.
    for (const TypeProfilMessagerie& profil : stockes)
        if (!suppressionsRestantes.contains(profil.Identifiant))
            FArticles.push_back(TypeAffProfilMessagerie{profil, TypeStatutModificationProfil::SMP_NonModifie});
    // A refused modification takes the place of the stored profile with the same identifier, so it
    // shows once. A refused creation, or a modification whose profile has left the list, is added
    // at the end.
    for (const TypeAffProfilMessagerie& refuse : refuses) {
        const auto meme = std::find_if(FArticles.begin(), FArticles.end(), [&](const auto& a) {
            return refuse.Statut == TypeStatutModificationProfil::SMP_Modifie &&
                   a->Profil.Identifiant == refuse.Profil.Identifiant;
        });
        if (meme != FArticles.end())
            **meme = refuse;
        else
            FArticles.push_back(refuse);
    }
    // Deletions already done drop out here, so the next validation does not ask for them again.
    FSuppressions = suppressionsRestantes;
    Trier();
    return bilan;
}

} // namespace orv
