/*
 * Drives the administration list of plannings and their publications: it builds the menu, runs the
 * chosen command and keeps the selection in step with the rows. FTable holds the rows and two
 * selections, one for data servers and one for secondary servers, and most commands take their
 * target from these. A creation writes to the user base, updates the table and then selects the
 * new number. Servers are identified by number, with 0 for none, while rows are identified by rank
 * counted from 1.
 */
#include "admin/model/PresentateurServeursPlanning.h"

#include "foundation/GestionMessageSimple.h"
#include "foundation/LigneCommande.h"
#include "skin/model/ReglesSaisie.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/TableUTI_AffectationUtilisateur.h"
#include "userbase/TableUTI_GroupeUtilisateurs.h"
#include "userbase/TableUTI_ServeurDonnees.h"
#include "userbase/TableUTI_ServeurSecondaire.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <algorithm>

namespace orv {

namespace {

void InformerPlanning(const QString& ATexte, const QString& ATitre)
{
    (void)AfficherMessageSimple(true, ATexte, ATitre, true, false, nullptr, {}, GMS_Notice);
}

// The list's questions are its deletions.
bool ConfirmerPlanning(const QString& ATexte)
{
    // Any answer other than 6 counts as a refusal, so the deletion goes ahead only on that one
    // value.
    return AfficherMessageSimple(true, ATexte, QString(), true, false, nullptr,
                                 {TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non}, GMS_QuestionPerte) == 6;
}

// Launched and in service both count as open; SupprimerSelection refuses to delete a server in
// either state.
bool EstOuvert(TypeEtatServeur AEtat)
{
    return AEtat == TypeEtatServeur::ES_Lance || AEtat == TypeEtatServeur::ES_EnService;
}

// Returns a vector of its own, so the numbers remain usable after the table is refilled or the
// selection changes.
std::vector<uint32_t> NumerosPlanning(IGestionSelectionAvecNumeroArticleExterne* ASelection)
{
    TCardinalDynArray numeros;
    ASelection->GetNumerosExternes(numeros);
    return numeros.VersVector();
}

} // namespace

// The table receives the two user base tables once, here, whereas the methods below fetch them
// again on each use.
TPresentateurListeServeursPlanning::TPresentateurListeServeursPlanning(uint32_t AUtilisateur)
    : FUtilisateur(AUtilisateur),
      FTable(std::make_unique<TAffichageListeServeurPlanning>(GetXiServeurDonnees(), GetXiServeurSecondaire()))
{}

// The user's article must still exist as well as the right on that server, so a user deleted
// during the session administers nothing.
bool TPresentateurListeServeursPlanning::Administre(uint32_t AServeurDonnees) const
{
    TXiAffectationUtilisateur* affectations = GetXiAffectationUtilisateur();
    TypeUtilisateur utilisateur;
    return affectations && GetXiUtilisateur() && GetXiUtilisateur()->TryGetArticle(FUtilisateur, utilisateur) &&
           affectations->EstAdministrateurServeur(FUtilisateur, AServeurDonnees);
}

// Only a superuser or a potential administrator gets a menu. Anyone else gets a message and an
// empty list, which the caller must be ready to receive.
std::vector<TypeElementMenuPlanning> TPresentateurListeServeursPlanning::RemplirMenu(bool AMenuPlus)
{
    std::vector<TypeElementMenuPlanning> menu;
    TypeUtilisateur utilisateur;
    const bool existe = GetXiUtilisateur() && GetXiUtilisateur()->TryGetArticle(FUtilisateur, utilisateur);
    if (!existe ||
        !(utilisateur.GenreUtilisateur == TypeGenreUtilisateur::GU_SuperUtilisateur || utilisateur.AdminPotentiel)) {
        InformerPlanning(EcrListeServeursPlanning_RS_LUtilisateur() + QLatin1Char(' ') +
                             utilisateur.LoginUtilisateur.GetEnClair() + QLatin1Char(' ') +
                             EcrListeServeursPlanning_RS_NetUserUtilisateurNEstPasAdministrateur(),
                         QString());
        return menu;
    }
    // Adding a publication depends on exactly one selected row, because AjouterPublication derives
    // the parent planning from it; VoirGUID needs a single row too. Creating a planning needs no
    // selection.
    const bool un = NombreSelectionnes() == 1;
    using C = TypeCommandePlanning;
    menu.push_back({EcrListeServeursPlanning_RS_AjouterUnServeurDePlanning(), 0, C::cpCreerPlanning, true, true});
    menu.push_back({EcrListeServeursPlanning_RS_AjouterUnServeurHTTP(), 1, C::cpAjouterPublicationHttp, un, true});
    menu.push_back({EcrListeServeursPlanning_RS_AjouterUnServiceWeb(), 2, C::cpAjouterPublicationServiceWeb, un, true});
    menu.push_back({EcrListeServeursPlanning_RS_Supprimer(), 3, C::cpSupprimer, true, !AMenuPlus});
    // The separator and the GUID command are added together, so the menu never ends with a lone
    // separator.
    if (TMenuTramontis::EstVisible()) {
        menu.push_back({QStringLiteral("-"), -1, C::cpAucune, true, un});
        menu.push_back({EcrListeServeursPlanning_RS_VoirGUID(), -1, C::cpVoirGUID, true, un});
    }
    return menu;
}

// The switch has no default and names cpAucune, the separator's command, explicitly, which lets a
// compiler warn when a new command is left out.
void TPresentateurListeServeursPlanning::Executer(TypeCommandePlanning ACommande)
{
    switch (ACommande) {
    case TypeCommandePlanning::cpCreerPlanning: CreerPlanning(); break;
    case TypeCommandePlanning::cpAjouterPublicationHttp:
        AjouterPublication(TypeGenreServeurSecondaire::GSS_ServeurHttp);
        break;
    case TypeCommandePlanning::cpAjouterPublicationServiceWeb:
        AjouterPublication(TypeGenreServeurSecondaire::GSS_ServeurServiceWeb);
        break;
    case TypeCommandePlanning::cpSupprimer: SupprimerSelection(); break;
    case TypeCommandePlanning::cpVoirGUID: VoirGUID(); break;
    case TypeCommandePlanning::cpAucune: break;
    }
}

void TPresentateurListeServeursPlanning::CreerPlanning()
{
    TXiServeurDonnees* serveurs = GetXiServeurDonnees();
    QString nom = EcrListeServeursPlanning_RS_Sans_Nom();
    // Tries the plain name, then adds a rising number until the user base knows no such name. If
    // the plain name and the one ending in (1) are taken, the third test is made on (2) and stops
    // there. Without a server table the plain name is used untested.
    for (int k = 1; serveurs && serveurs->NumeroParNomSysteme(nom) != 0; ++k)
        nom = EcrListeServeursPlanning_RS_Sans_Nom() + QStringLiteral(" (") + QString::number(k) + QLatin1Char(')');
    uint32_t numero = 0;
    if (CreerServeurDonnees(nom, numero)) {
        TypeUtilisateur utilisateur;
        // A creator who is not a superuser joins the administrators' group for this new server
        // only. The result is ignored, so the planning counts as created even if this step fails.
        if (GetXiUtilisateur() && GetXiUtilisateur()->TryGetArticle(FUtilisateur, utilisateur) &&
            utilisateur.GenreUtilisateur != TypeGenreUtilisateur::GU_SuperUtilisateur && GetXiGroupeUtilisateurs())
            (void)AffecterUtilisateurGroupe(FUtilisateur, GetXiGroupeUtilisateurs()->NumeroGroupeAdministrateurs(),
                                            numero);
    } else {
        numero = 0;
        InformerPlanning(EcrListeServeursPlanning_RS_LaCreationAEchoue(), SupServeurs_RS_CreationImpossible());
    }
    FTable->MettreAJour({numero}, {});
    // On failure both selections are emptied, so a later command cannot act on the row that was
    // selected before.
    SelectionnerServeurs(numero != 0 ? std::vector<uint32_t>{numero} : std::vector<uint32_t>{}, {});
}

void TPresentateurListeServeursPlanning::AjouterPublication(TypeGenreServeurSecondaire AGenre)
{
    // A selected planning is the parent itself. Failing that, the first selected publication lends
    // its own parent: with publication 12 of planning 3 selected, the new one is added to planning
    // 3 beside it.
    uint32_t d = FTable->SelectionServeursDonnees()->GetPremierNumeroExterne();
    if (d == 0) {
        TypeServeurSecondaire publication;
        if (GetXiServeurSecondaire() &&
            GetXiServeurSecondaire()->TryGetArticle(FTable->SelectionServeursSecondaires()->GetPremierNumeroExterne(),
                                                    publication))
            d = publication.NumeroServeurDonnees;
    }
    // Zero covers both an empty selection and a publication whose article has gone. The right is
    // checked on the parent, since a publication has no administrators of its own here.
    if (d == 0 || !Administre(d)) {
        InformerPlanning(EcrListeServeursPlanning_RS_NEstPasAdministrateurDuServeur(),
                         SupServeurs_RS_CreationImpossible());
        return;
    }
    const uint32_t s = AjouterServeurSecondaire(d, AGenre);
    FTable->MettreAJour({}, {s});
    SelectionnerServeurs({}, s != 0 ? std::vector<uint32_t>{s} : std::vector<uint32_t>{});
}

void TPresentateurListeServeursPlanning::SupprimerSelection()
{
    // Both selections are copied before any question is shown, so the deletion covers what was
    // selected when the command began.
    const std::vector<uint32_t> d = NumerosPlanning(FTable->SelectionServeursDonnees());
    const std::vector<uint32_t> p = NumerosPlanning(FTable->SelectionServeursSecondaires());
    if (d.empty() && p.empty())
        return;
    bool ouvert = false, nonAdministrateur = false;
    std::vector<uint32_t> dPrime, pPrime;
    // Sorts the selected plannings into those that can go and the reasons for keeping the others.
    // The open state is tested before the rights, so a running server the user does not administer
    // is reported only as in use.
    for (uint32_t n : d) {
        TypeServeurDonnees serveur;
        if (!GetXiServeurDonnees()->TryGetArticle(n, serveur))
            continue;
        if (EstOuvert(serveur.Etat))
            ouvert = true;
        else if (Administre(n))
            dPrime.push_back(n);
        else
            nonAdministrateur = true;
    }
    // Same sorting for publications, each judged on its own state but on the rights held over its
    // parent planning.
    for (uint32_t n : p) {
        TypeServeurSecondaire serveur;
        if (!GetXiServeurSecondaire()->TryGetArticle(n, serveur))
            continue;
        if (EstOuvert(serveur.Etat))
            ouvert = true;
        else if (Administre(serveur.NumeroServeurDonnees))
            pPrime.push_back(n);
        else
            nonAdministrateur = true;
    }
    // Equal sizes mean that nothing selected was held back. With three plannings selected and one
    // running, dPrime holds two, so the other branch asks about deleting only those that can go. A
    // server that vanished meanwhile also makes the sizes differ.
    if (dPrime.size() == d.size() && pPrime.size() == p.size()) {
        if (!ConfirmerPlanning(EcrListeServeursPlanning_RS_ConfirmezSuppressionDuServeurSelectionne()))
            return;
    } else {
        // Both reasons can apply and are then joined on two lines. The text is shown only when
        // nothing is left to delete; otherwise the question below replaces it.
        QString raison;
        if (ouvert)
            raison = EcrListeServeursPlanning_RS_ImpossibleSupprimerProfilUtilise();
        if (nonAdministrateur) {
            if (!raison.isEmpty())
                raison += QStringLiteral("\r\n");
            raison += EcrListeServeursPlanning_RS_NEstPasAdministrateurDuServeur();
        }
        if (dPrime.empty() && pPrime.empty()) {
            InformerPlanning(raison, EcrListeServeursPlanning_RS_SuppressionImpossible());
            return;
        }
        if (!ConfirmerPlanning(EcrListeServeursPlanning_RS_ConfirmezSuppressionProfilsNonUtilises()))
            return;
    }
    // Plannings go first. A refusal here does not stop the others, nor the publications that
    // follow.
    for (uint32_t n : dPrime)
        (void)SupprimerServeurDonnees(n);
    // Each publication is tried even when one before it fails (one may have gone with its
    // planning above): stopping at the first would leave the others for no reason. What the
    // user base then holds is what the list shows.
    const Ref<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs();
    // A bare pointer obtained from gestion, which is kept in scope so that its reference is held
    // until the loop has finished.
    TBaseXiUTI* base = gestion ? gestion->GetBaseXiUTI() : nullptr;
    for (uint32_t n : pPrime) {
        try {
            GetServiceServeurSecondaireDeBase(base)->Supprimer(n);
        } catch (const std::exception&) {
        }
    }
    FTable->MettreAJour(dPrime, pPrime);
}

// Passes the planning's number with 0 for the publication, or the reverse, so the handler can tell
// the kind from which one is not zero. Nothing happens when no handler is attached.
void TPresentateurListeServeursPlanning::VoirGUID()
{
    if (NombreSelectionnes() != 1 || !SurVoirGUID)
        return;
    const uint32_t d = FTable->SelectionServeursDonnees()->GetPremierNumeroExterne();
    SurVoirGUID(d, d != 0 ? 0 : FTable->SelectionServeursSecondaires()->GetPremierNumeroExterne());
}

void TPresentateurListeServeursPlanning::Actualiser()
{
    // Read before the table is refilled, and as numbers rather than ranks: rows may move when
    // servers appear or go, so an old rank could point to another server.
    const std::vector<uint32_t> d = NumerosPlanning(FTable->SelectionServeursDonnees());
    const std::vector<uint32_t> p = NumerosPlanning(FTable->SelectionServeursSecondaires());
    // Checked only for a single selected row. One of the two lists is then empty, and d being
    // empty means the row is a publication, which decides the table to search.
    if (d.size() + p.size() == 1) {
        TypeServeurDonnees donnees;
        TypeServeurSecondaire secondaire;
        const bool existe = d.empty() ? GetXiServeurSecondaire()->TryGetArticle(p.front(), secondaire)
                                      : GetXiServeurDonnees()->TryGetArticle(d.front(), donnees);
        // A rename typed over a server that is gone would write to nothing.
        if (!existe)
            TerminerSaisieEnCours(true);
    }
    FTable->Remplir();
    SelectionnerServeurs(d, p);
}

int32_t TPresentateurListeServeursPlanning::NombreSelectionnes() const
{
    return FTable->SelectionServeursDonnees()->GetNombreNumerosExternes() +
           FTable->SelectionServeursSecondaires()->GetNombreNumerosExternes();
}

// Both managers receive the same ranks, whatever the kind of each row; RangsSelectionnes does the
// sorting by kind when it reads them back.
void TPresentateurListeServeursPlanning::SelectionnerRangs(TOpenArray<int32_t> ARangs)
{
    FTable->SelectionServeursDonnees()->SetRangs(ARangs);
    FTable->SelectionServeursSecondaires()->SetRangs(ARangs);
}

std::vector<int32_t> TPresentateurListeServeursPlanning::RangsSelectionnes() const
{
    std::vector<int32_t> rangs;
    for (auto* selection : {FTable->SelectionServeursDonnees(), FTable->SelectionServeursSecondaires()}) {
        TCardinalDynArray r;
        selection->GetRangs(r);
        for (uint32_t rang : r.VersVector()) {
            TypeAffichageServeurPlanning ligne;
            // The row itself tells its kind: a secondary number of 0 marks a planning, any other a
            // publication. A rank is kept only from the manager of that kind, so one held by both
            // is not returned twice.
            FTable->LireLigne(int32_t(rang), ligne);
            // Each manager answers for the rows of its kind only.
            const bool donnees = selection == FTable->SelectionServeursDonnees();
            if (donnees ? ligne.NumeroServeurSecondaire == 0 : ligne.NumeroServeurSecondaire != 0)
                rangs.push_back(int32_t(rang));
        }
    }
    // The ranks arrive in two runs, plannings then publications. Plannings at 1 and 4 with a
    // publication at 2 come out as 1, 4, 2 and are returned as 1, 2, 4.
    std::sort(rangs.begin(), rangs.end());
    return rangs;
}

// Replaces both selections, so passing an empty list for one kind clears it. This is how selecting
// a new publication deselects its planning.
void TPresentateurListeServeursPlanning::SelectionnerServeurs(TOpenArray<uint32_t> AServeursDonnees,
                                                              TOpenArray<uint32_t> AServeursSecondaires)
{
    FTable->SelectionServeursDonnees()->SetNumerosExternes(AServeursDonnees);
    FTable->SelectionServeursSecondaires()->SetNumerosExternes(AServeursSecondaires);
}

TypeAffichageParametresPlanning TPresentateurListeServeursPlanning::Parametres() const
{
    TypeAffichageParametresPlanning parametres;
    parametres.ZoneLibreVisible = FTable->NombreLignes() == 0;
    if (NombreSelectionnes() == 1) {
        parametres.AvecParametres = true;
        // Rank 0 means this manager has no selected row; since exactly one row is selected in all,
        // the other manager must then hold it.
        int32_t rang = FTable->SelectionServeursDonnees()->GetPremierRang();
        if (rang == 0)
            rang = FTable->SelectionServeursSecondaires()->GetPremierRang();
        TypeAffichageServeurPlanning ligne;
        FTable->LireLigne(rang, ligne);
        parametres.NumeroServeurDonnees = ligne.NumeroServeurDonnees;
        parametres.NumeroServeurSecondaire = ligne.NumeroServeurSecondaire;
    } else {
        // Reached with no row selected or with several. An empty list gets the text for having no
        // planning yet, any other the one for having no single selection.
        parametres.Libelle = parametres.ZoneLibreVisible ? EcrListeServeursPlanning_RS_PasEncoreDePlanning()
                                                         : EcrListeServeursPlanning_RS_PasDeSelection();
    }
    return parametres;
}

bool TPresentateurListeServeursPlanning::CliquerDeploiement(int32_t ARang)
{
    TypeAffichageServeurPlanning ligne;
    // Set to a non-zero value beforehand, so that a row LireLigne does not fill in is taken for a
    // publication and refused below. Only a planning row can be unfolded.
    ligne.NumeroServeurSecondaire = 1;
    FTable->LireLigne(ARang, ligne);
    if (ARang < 1 || ligne.NumeroServeurSecondaire != 0)
        return false;
    FTable->BasculerDeploiement(ARang);
    // True tells the caller that the click was used to fold or unfold a row; false means nothing
    // changed.
    return true;
}

QString TPresentateurListeServeursPlanning::TexteFantome(int32_t AIndex) const
{
    TypeAffichageServeurPlanning ligne;
    // AIndex counts from 0 and the table's ranks from 1, so index 0 reads row 1.
    FTable->LireLigne(AIndex + 1, ligne);
    return ligne.Nom;
}

} // namespace orv
