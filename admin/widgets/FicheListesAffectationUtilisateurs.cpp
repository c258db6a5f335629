/*
 * Shows the plannings on the left and, for the planning the presenter retains, its assigned users
 * on the right, or a legend in their place. A selection change in the left list leads to
 * Actualiser, which rebuilds the content of both lists from the user base and hands the kept
 * selection to the presenter. This frame owns the contents while the lists merely point to them,
 * so a content must be detached or replaced in its list before it is freed. A flag stops the
 * refresh from entering itself.
 */
#include "admin/widgets/FicheListesAffectationUtilisateurs.h"

#include "admin/model/PresentateurFenetrePrincipale.h"
#include "admin/widgets/EcranSelection.h"
#include "admin/widgets/FicheListeServeursPlanning.h"
#include "admin/widgets/ListeUtilisateursAffectes.h"
#include "controller/VerrouillageAdmin.h"
#include "lists/widgets/KXFrameSelec.h"
#include "skin/widgets/KXLabel.h"
#include "skin/widgets/KXPanelTitre.h"
#include "skin/widgets/KXSkinPanel.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"

#include <QCursor>
#include <QResizeEvent>

namespace orv {

namespace {

// Built at its first use and empty until a selector is registered; an empty one makes the users
// list fall back on the standard selection screen.
TypeSelecteurUtilisateursAAffecter& SelecteurFicheAffectations()
{
    static TypeSelecteurUtilisateursAAffecter selecteur;
    return selecteur;
}

constexpr int HauteurTitreFicheAffectations = 22;

} // namespace

// Replaces the selector for screens already open too, since it is read each time users are to be
// chosen. An empty function restores the standard screen.
void DefinirSelecteurUtilisateursAAffecter(TypeSelecteurUtilisateursAAffecter ASelecteur)
{
    SelecteurFicheAffectations() = std::move(ASelecteur);
}

TFicheListesAffectationUtilisateurs::TFicheListesAffectationUtilisateurs(QWidget* AParent, TKXbsSkinData* ASkinData)
    : TKXSkinFrame(AParent, ASkinData)
{
    setObjectName(QStringLiteral("TFicheListesAffectationUtilisateurs"));
    FPanelGauche = new TKXSkinPanel(this);
    FPanelGauche->setObjectName(QStringLiteral("PanelGauche"));
    FTitrePlannings = new TKXSkinPanelTitre(FPanelGauche);
    FTitrePlannings->setObjectName(QStringLiteral("TitreListeProfils"));
    FTitrePlannings->SetCaption(QLatin1Char(' ') + EcrListesAffectationUtilisateurs_RS_Plannings());
    FPanelDroit = new TKXSkinPanel(this);
    FPanelDroit->setObjectName(QStringLiteral("PanelDroit"));
    FTitreUtilisateurs = new TKXSkinPanelTitre(FPanelDroit);
    FTitreUtilisateurs->setObjectName(QStringLiteral("PanelTitreUtilisateurs"));
    FTitreUtilisateurs->SetCaption(QLatin1Char(' ') + EcrListesAffectationUtilisateurs_RS_Affectation());
    FLegendeDroite = new TKXLabel(FPanelDroit);
    FLegendeDroite->setObjectName(QStringLiteral("LegendePanelDroit"));
    FLegendeDroite->setAlignment(Qt::AlignCenter);
    // The lists must exist before the first refresh, which works on both their models.
    CreerListes();
    Actualiser();
}

TFicheListesAffectationUtilisateurs::~TFicheListesAffectationUtilisateurs()
{
    // The lists outlive this destructor (Qt frees them with their panels): they must not reach
    // a content that is gone, nor this frame as their host.
    FListeUtilisateurs->Modele().DetacherContenu();
    FListePlannings->Modele().DetacherContenu();
    FContenuUtilisateurs.reset();
    FContenuPlannings.reset();
    // Deleting a list here also takes it out of its panel's children, so Qt does not free it a
    // second time.
    delete FListeUtilisateurs;
    delete FListePlannings;
}

void TFicheListesAffectationUtilisateurs::CreerListes()
{
    // This frame is passed as the host: the list reports its selection changes and size requests
    // to it.
    FListePlannings = new TFrameSelec(FPanelGauche, this, false);
    FListePlannings->setObjectName(QStringLiteral("ListePlannings"));
    FListePlannings->SetLibelleExtraction([] { return TFrameSelec::LibelleParDefaut(); });
    TListeSelec& p = FListePlannings->Modele();
    p.DefinirLignesTitre({1.0});
    p.DefinirColonnes({0, 1}, {24, 200});
    FListePlannings->ConstruireColonnes();

    FListeUtilisateurs = CreerListeUtilisateursAffectes(FPanelDroit, this, QStringLiteral("ListeUtilisateursAffectes"),
                                                        FPanelDroit->font());
}

// The object is kept without being owned and is asked for its number at each refresh, so it must
// stay valid until replaced. A null one falls back on the last number given to the other overload.
void TFicheListesAffectationUtilisateurs::SetUtilisateurConnecte(IUtilisateurConnecte* AConnecte)
{
    FConnecte = AConnecte;
    Actualiser();
}

void TFicheListesAffectationUtilisateurs::SetUtilisateurConnecte(uint32_t ANumeroUtilisateur)
{
    // Cleared because the object would otherwise take precedence over the number.
    FConnecte = nullptr;
    FNumeroConnecte = ANumeroUtilisateur;
    Actualiser();
}

// Turns planning numbers into row indices, which start at 0. With rows holding 12, 15 and 20,
// asking for 20 and 99 selects row 2, and 99 is ignored. Nothing happens while the plannings list
// has no content.
void TFicheListesAffectationUtilisateurs::SelectionnerPlannings(const std::vector<uint32_t>& APlannings)
{
    if (!FContenuPlannings)
        return;
    TypeLignesSelec lignes;
    for (uint32_t planning : APlannings)
        for (int32_t l = 0; l < FListePlannings->Modele().NombreLignes(); ++l)
            if (FContenuPlannings->ArticleDeLigne(l) == planning)
                lignes.push_back(l);
    FListePlannings->Modele().SetSelection(lignes);
    Actualiser();
}

void TFicheListesAffectationUtilisateurs::SurChangementSelection(TListeSelec& AListe)
{
    // A selection among the users changes nothing else on the screen, so it needs no refresh.
    if (&AListe == &FListePlannings->Modele())
        Actualiser();
}

// The requested size is ignored: a list takes the height left under it, less a margin of 6. In a
// panel 500 high, a list at y 27 gets 467. The right panel's height serves for both, as the layout
// gives the two panels the same one.
void TFicheListesAffectationUtilisateurs::AjusterTailleListe(TListeSelec& AListe, int32_t, int32_t)
{
    if (&AListe == &FListePlannings->Modele())
        FListePlannings->setGeometry(FListePlannings->x(), FListePlannings->y(), FPanelGauche->width(),
                                     std::max(0, FPanelDroit->height() - FListePlannings->y() - 6));
    else if (&AListe == &FListeUtilisateurs->Modele())
        FListeUtilisateurs->resize(FListeUtilisateurs->width(),
                                   std::max(0, FPanelDroit->height() - FListeUtilisateurs->y() - 6));
}

void TFicheListesAffectationUtilisateurs::Actualiser()
{
    // Replacing a list's content tells this frame of its selection again.
    if (FActualisation)
        return;
    FActualisation = true;
    const uint32_t connecte = FConnecte != nullptr ? FConnecte->GetNumeroUtilisateur() : FNumeroConnecte;
    FPresentateur.SetUtilisateurConnecte(connecte);
    std::vector<uint32_t> gardes;
    // Read before the old content is moved away, because it alone can translate the selected rows
    // into planning numbers.
    if (FContenuPlannings)
        gardes = FContenuPlannings->ServeursSelectionnes(FListePlannings->Modele());

    TListeSelec& p = FListePlannings->Modele();
    // The content being replaced may be the caller (a selection change reaches this frame from
    // inside it): it goes at the next refresh, not under its own feet.
    FContenuPlanningsRemplace = std::move(FContenuPlannings);
    if (FPresentateur.VoitPlannings()) {
        FContenuPlannings = std::make_unique<TContenuServeurDonnees>(GetXiServeurDonnees(), 0, gardes, connecte,
                                                                     GetXiGroupeUtilisateurs(), GetXiUtilisateur(),
                                                                     GetXiAffectationUtilisateur());
        // A planning looks here as in the plannings list, grey when it is stopped.
        FContenuPlannings->ImageEtat = [](TypeEtatServeur AEtat) {
            return ImageApplicationPlanning(TypeImageApplication::iaServeur, AEtat == TypeEtatServeur::ES_Arrete);
        };
        p.AffecterContenu(FContenuPlannings.get(), OptionsListePlannings);
        // The grid shows the kept selection too; only what the new content still lists stays.
        p.SetSelection(p.GetSelection());
        FListePlannings->setVisible(true);
        // Read again from the new content: if 3 and 8 were selected and 8 is no longer listed, the
        // presenter receives 3 alone.
        gardes = FContenuPlannings->ServeursSelectionnes(p);
    } else {
        p.DetacherContenu();
        FListePlannings->setVisible(false);
        gardes.clear();
    }

    FPresentateur.Actualiser(gardes);
    FTitreUtilisateurs->SetCaption(FPresentateur.TitreUtilisateurs());
    TListeSelec& u = FListeUtilisateurs->Modele();
    // The list still points to the old content until it is given another or detached below, so the
    // old one is set aside here and not freed.
    FContenuUtilisateursRemplace = std::move(FContenuUtilisateurs);
    // Number 0 means that there is no planning to show: the legend then takes the list's place.
    if (const uint32_t planning = FPresentateur.PlanningAffiche(); planning != 0) {
        FContenuUtilisateurs = std::make_unique<TContenuSelecOV_Utilisateurs>(
            GetXiGroupeUtilisateurs(), planning, GetXiUtilisateur(), GetXiAffectationUtilisateur());
        FContenuUtilisateurs->SetUtilisateurConnecte(connecte);
        FContenuUtilisateurs->CouleurCategorie = FListeUtilisateurs->GetCouleurNiveau(0);
        // Set before the list receives the content, like the user and the colour, so that the list
        // never works with a half-prepared one.
        FContenuUtilisateurs->SelectionnerUtilisateurs = [this](uint32_t AGroupe, uint32_t AServeur) {
            const TypeSelecteurUtilisateursAAffecter& selecteur = SelecteurFicheAffectations();
            return selecteur ? selecteur(FListeUtilisateurs, AGroupe, AServeur)
                             : SelectionnerUtilisateursAAffecter(FListeUtilisateurs, AGroupe, AServeur);
        };
        u.AffecterContenu(FContenuUtilisateurs.get(), OptionsListeUtilisateursAffectes);
        FListeUtilisateurs->setVisible(true);
        FLegendeDroite->setVisible(false);
    } else {
        u.DetacherContenu();
        FListeUtilisateurs->setVisible(false);
        FLegendeDroite->setVisible(true);
    }
    FLegendeDroite->setText(FPresentateur.LegendePanneauDroit());
    // Any return added above must also reset this flag, or later refreshes would do nothing.
    FActualisation = false;
}

void TFicheListesAffectationUtilisateurs::Disposer()
{
    const int h = height();
    FPanelGauche->setGeometry(0, 0, 250, h);
    const int gauche = FPanelGauche->isHidden() ? 0 : 260;
    // The left column takes 250 and the gap 10: a frame 900 wide leaves 640 for the right panel.
    FPanelDroit->setGeometry(gauche, 0, std::max(0, width() - 250 - 10), h);
    FTitrePlannings->setGeometry(0, 0, 250, HauteurTitreFicheAffectations);
    const int haut = HauteurTitreFicheAffectations + 5;
    FListePlannings->setGeometry(0, haut, 250, std::max(0, h - haut - 6));
    FTitreUtilisateurs->setGeometry(0, 0, FPanelDroit->width(), HauteurTitreFicheAffectations);
    FListeUtilisateurs->setGeometry(0, haut, FPanelDroit->width(), std::max(0, h - haut - 6));
    // The legend shares the users list's place, which works because a refresh shows one and hides
    // the other.
    FLegendeDroite->setGeometry(0, haut, FPanelDroit->width(), 30);
}

void TFicheListesAffectationUtilisateurs::resizeEvent(QResizeEvent* AEvent)
{
    TKXSkinFrame::resizeEvent(AEvent);
    Disposer();
}

void RetirerFicheListesAffectationUtilisateurs()
{
    RetirerFicheAffichage(QStringLiteral("TFicheListesAffectationUtilisateurs"));
}

// The factory creates the screen under the parent given by the context, and sets the connected
// user only when the context brings services. The name must match the one used for removal.
void EnregistrerFicheListesAffectationUtilisateurs()
{
    EnregistrerFicheAffichage(QStringLiteral("TFicheListesAffectationUtilisateurs"),
                              [](const TContexteFiche& AContexte) {
                                  auto* fiche = new TFicheListesAffectationUtilisateurs(AContexte.Parent);
                                  if (AContexte.Services != nullptr)
                                      fiche->SetUtilisateurConnecte(AContexte.Services->Connecte);
                                  return static_cast<QWidget*>(fiche);
                              });
}

} // namespace orv
