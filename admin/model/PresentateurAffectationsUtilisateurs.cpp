#include "admin/model/PresentateurAffectationsUtilisateurs.h"

#include "foundation/GestionMessageSimple.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"

#include <QFileInfo>
#include <QStringList>

namespace orv {

namespace {

void ErreurAffectations(const QString& ATexte, const QString& ATitre)
{
    (void)AfficherMessageSimple(true, ATexte, ATitre, true, false, nullptr, {}, GMS_NoticeErreur);
}

bool LirePlanningAffectations(uint32_t ANumero, TypeServeurDonnees& AServeur)
{
    TXiServeurDonnees* serveurs = GetXiServeurDonnees();
    return ANumero != 0 && serveurs != nullptr && serveurs->TryGetArticle(ANumero, AServeur);
}

QString LoginEnClairAffectations(uint32_t AUtilisateur)
{
    TypeUtilisateur u;
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    if (utilisateurs == nullptr || !utilisateurs->TryGetArticle(AUtilisateur, u))
        return {};
    return u.LoginUtilisateur.GetEnClair();
}

bool EstBuiltinAffectations(uint32_t AUtilisateur)
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    return utilisateurs != nullptr &&
           (AUtilisateur == utilisateurs->NumeroSuperUtilisateur() || AUtilisateur == utilisateurs->NumeroInvite());
}

} // namespace

QString TexteColonnePlanning(uint32_t APlanning, int AColonne)
{
    TypeServeurDonnees s;
    if (!LirePlanningAffectations(APlanning, s))
        return {};
    switch (AColonne) {
    case 1: return s.NomSysteme;
    case 2: return s.NomPublie;
    case 3: return QFileInfo(s.FichierBase).fileName();
    case 4: return s.ParametresPublication.NomMachineLocal;
    case 5: {
        QStringList logins;
        TXiUtilisateur* utilisateurs = GetXiUtilisateur();
        TXiAffectationUtilisateur* affectations = GetXiAffectationUtilisateur();
        if (utilisateurs == nullptr || affectations == nullptr)
            return {};
        for (uint32_t u : utilisateurs->ListeNumeros())
            if (u != utilisateurs->NumeroSuperUtilisateur() && affectations->EstAdministrateurServeur(u, APlanning))
                logins << LoginEnClairAffectations(u);
        return logins.join(QStringLiteral(", "));
    }
    default: return {};
    }
}

QString HintColonnePlanning(uint32_t APlanning, int AColonne)
{
    TypeServeurDonnees s;
    if (!LirePlanningAffectations(APlanning, s))
        return {};
    if (AColonne == 0) {
        switch (s.Etat) {
        case TypeEtatServeur::ES_EnService: return SupContenuServeurDonnees_RS_EnService();
        case TypeEtatServeur::ES_Lance: return SupContenuServeurDonnees_RS_Lance();
        case TypeEtatServeur::ES_Arrete: return SupContenuServeurDonnees_RS_Arrete();
        }
    }
    if (AColonne == 3)
        return s.FichierBase;
    return TexteColonnePlanning(APlanning, AColonne);
}

QString TitreColonnePlanning(int AColonne)
{
    switch (AColonne) {
    case 1: return SupContenuServeurDonnees_RS_Nom();
    case 2: return SupContenuServeurDonnees_RS_NomPublication();
    case 3: return SupContenuServeurDonnees_RS_BaseDonnees();
    case 4: return SupContenuServeurDonnees_RS_Localisation();
    case 5: return SupContenuServeurDonnees_RS_Administrateur();
    default: return {};
    }
}

QString ImageEtatPlanning(uint32_t APlanning)
{
    TypeServeurDonnees s;
    const bool ferme = !LirePlanningAffectations(APlanning, s) || s.Etat == TypeEtatServeur::ES_Arrete;
    return ferme ? QStringLiteral("IdentificationApplicationServeurGris")
                 : QStringLiteral("IdentificationApplicationServeur");
}

bool TPresentateurAffectationsUtilisateurs::VoitPlannings() const
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    TypeUtilisateur u;
    if (utilisateurs == nullptr || FConnecte == 0 || !utilisateurs->TryGetArticle(FConnecte, u))
        return false;
    return FConnecte == utilisateurs->NumeroSuperUtilisateur() || u.AdminPotentiel;
}

std::vector<uint32_t> TPresentateurAffectationsUtilisateurs::Plannings() const
{
    std::vector<uint32_t> resultat;
    TXiServeurDonnees* serveurs = GetXiServeurDonnees();
    TXiAffectationUtilisateur* affectations = GetXiAffectationUtilisateur();
    if (serveurs == nullptr || affectations == nullptr || !VoitPlannings())
        return resultat;
    for (uint32_t s : serveurs->IndexNomSysteme()->ListeNumeros())
        if (affectations->EstAdministrateurServeur(FConnecte, s))
            resultat.push_back(s);
    return resultat;
}

void TPresentateurAffectationsUtilisateurs::Actualiser(const std::vector<uint32_t>& ASelection)
{
    FGardes = ASelection;
}

QString TPresentateurAffectationsUtilisateurs::TitreUtilisateurs() const
{
    TypeServeurDonnees s;
    if (!FGardes.empty() && LirePlanningAffectations(FGardes.front(), s))
        return QLatin1Char(' ') + s.NomSysteme + QStringLiteral(" : ") +
               EcrListesAffectationUtilisateurs_RS_Affectation();
    return QLatin1Char(' ') + EcrListesAffectationUtilisateurs_RS_Affectation();
}

QString TPresentateurAffectationsUtilisateurs::LegendePanneauDroit() const
{
    return PlanningAffiche() != 0 ? QString() : EcrListesAffectationUtilisateurs_RS_SelectionnezPlanning();
}

std::vector<TypeLigneAffectation> TPresentateurAffectationsUtilisateurs::Lignes()
{
    std::vector<TypeLigneAffectation> lignes;
    const uint32_t planning = PlanningAffiche();
    TXiGroupeUtilisateurs* groupes = GetXiGroupeUtilisateurs();
    TXiAffectationUtilisateur* affectations = GetXiAffectationUtilisateur();
    FAdministre = false;
    if (planning == 0 || groupes == nullptr || affectations == nullptr)
        return lignes;
    FAdministre = affectations->EstAdministrateurServeur(FConnecte, planning);
    for (uint32_t g : groupes->ListeNumeros()) {
        TypeGroupeUtilisateurs groupe;
        groupes->GetArticle(g, groupe);
        lignes.push_back({GenreLigneProfil, g, 0, groupe.Nom, 0});
        TCardinalDynArray utilisateurs;
        affectations->ListeUtilisateursGroupeServeur(g, planning, utilisateurs);
        for (uint32_t u : utilisateurs)
            if (!EstBuiltinAffectations(u))
                lignes.push_back({GenreLigneUtilisateur, u, g, LoginEnClairAffectations(u), 1});
    }
    return lignes;
}

QString TPresentateurAffectationsUtilisateurs::TexteCellule(const TypeLigneAffectation& ALigne, int AColonne) const
{
    if (ALigne.GenreLigne == GenreLigneProfil)
        return AColonne == 0 ? ALigne.Tri : QString();
    if (AColonne == 0)
        return ALigne.Tri;
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    return utilisateurs ? utilisateurs->LibelleUtilisateur(ALigne.Reference) : QString();
}

uint32_t TPresentateurAffectationsUtilisateurs::GroupePourSelecteur(const TypeLigneAffectation& ALigne) const
{
    return ALigne.GenreLigne == GenreLigneProfil && FAdministre ? ALigne.Reference : 0;
}

QString
TPresentateurAffectationsUtilisateurs::MessageSuppression(const std::vector<TypeLigneAffectation>& ASelection) const
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    if (!FAdministre || utilisateurs == nullptr)
        return {};
    QStringList libelles;
    for (const TypeLigneAffectation& l : ASelection)
        if (l.GenreLigne == GenreLigneUtilisateur)
            libelles << utilisateurs->LibelleUtilisateur(l.Reference);
    return libelles.join(QStringLiteral("\r\n"));
}

bool TPresentateurAffectationsUtilisateurs::SupprimerLignes(const std::vector<TypeLigneAffectation>& ASelection)
{
    TXiAffectationUtilisateur* affectations = GetXiAffectationUtilisateur();
    const uint32_t planning = PlanningAffiche();
    if (!FAdministre || affectations == nullptr || planning == 0)
        return false;
    // Every assignment is found before the first goes, so that the deletions cannot shift what
    // the later rows name.
    std::vector<uint32_t> aSupprimer;
    int selectionnes = 0;
    for (const TypeLigneAffectation& l : ASelection) {
        if (l.GenreLigne != GenreLigneUtilisateur)
            continue;
        ++selectionnes;
        aSupprimer.push_back(affectations->NumeroParServeurEtUtilisateur(planning, l.Reference));
    }
    int echecs = 0;
    for (uint32_t a : aSupprimer)
        if (a == 0 || !SupprimerAffectation(a))
            ++echecs;
    if (echecs > 0)
        ErreurAffectations(QStringLiteral("%1/%2 ").arg(echecs).arg(selectionnes) +
                               EcrListesAffectationUtilisateurs_RS_NonSupprimees(),
                           EcrListesAffectationUtilisateurs_RS_SuppressionImpossible());
    return true;
}

bool TPresentateurAffectationsUtilisateurs::DeplacerLignes(const std::vector<TypeLigneAffectation>& ASelection,
                                                           const TypeLigneAffectation* ACible)
{
    if (!FAdministre)
        return false;
    if (ACible == nullptr)
        return !MessageSuppression(ASelection).isEmpty() && SupprimerLignes(ASelection);
    const uint32_t planning = PlanningAffiche();
    const uint32_t groupe = ACible->GenreLigne == GenreLigneUtilisateur ? ACible->Complement : ACible->Reference;
    TXiGroupeUtilisateurs* groupes = GetXiGroupeUtilisateurs();
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    if (groupes == nullptr || utilisateurs == nullptr || planning == 0)
        return false;
    TypeGroupeUtilisateurs cible;
    const bool versAdministration =
        groupes->TryGetArticle(groupe, cible) && cible.Autorisations == TypeGenreAutorisation::GA_Admin;
    bool refus = false;
    for (const TypeLigneAffectation& l : ASelection) {
        if (l.GenreLigne != GenreLigneUtilisateur)
            continue;
        if (versAdministration && !utilisateurs->EstAdminPotentiel(l.Reference)) {
            refus = true;
            continue;
        }
        (void)AffecterUtilisateurGroupe(l.Reference, groupe, planning);
    }
    if (refus)
        ErreurAffectations(EcrListesAffectationUtilisateurs_RS_AdministrateurRequis() +
                               QStringLiteral("\"Administration\""),
                           EcrListesAffectationUtilisateurs_RS_AffectationImpossible());
    return true;
}

uint32_t TPresentateurAffectationsUtilisateurs::CouleurFantome(bool ADansListe, bool ASurLigne)
{
    if (!ADansListe)
        return CouleurFantomeDehors;
    return ASurLigne ? CouleurFantomeSurLigne : CouleurFantomeApres;
}

} // namespace orv
