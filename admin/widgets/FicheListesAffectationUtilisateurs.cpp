#include "admin/widgets/FicheListesAffectationUtilisateurs.h"

#include "admin/model/PresentateurFenetrePrincipale.h"
#include "admin/widgets/FichesAffichage.h"
#include "controller/VerrouillageAdmin.h"
#include "lists/model/Canvas.h"
#include "lists/widgets/KXSkinListe.h"
#include "skin/model/I_GestionCacheImages.h"
#include "skin/model/ImagesRessources.h"
#include "skin/widgets/KXLabel.h"
#include "skin/widgets/KXPanelTitre.h"
#include "skin/widgets/KXSkinPanel.h"

#include <QResizeEvent>

namespace orv {

namespace {

TypeSelecteurUtilisateursAAffecter& SelecteurAffectations()
{
    static TypeSelecteurUtilisateursAAffecter selecteur;
    return selecteur;
}

constexpr int HauteurTitreAffectations = 22;

QImage ImageAffectations(const QString& ANom)
{
    // The cache when the program has one, the drawn picture otherwise (tests, gallery).
    const QImage image = ObtenirImageCache(ANom);
    return image.isNull() ? DessinerImageRessource(ANom) : image;
}

} // namespace

void DefinirSelecteurUtilisateursAAffecter(TypeSelecteurUtilisateursAAffecter ASelecteur)
{
    SelecteurAffectations() = std::move(ASelecteur);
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
    CreerListes();
    Actualiser();
}

void TFicheListesAffectationUtilisateurs::CreerListes()
{
    FListePlannings = new TKXSkinListe(FPanelGauche);
    FListePlannings->setObjectName(QStringLiteral("ListePlannings"));
    TZubStringList& p = FListePlannings->Liste();
    p.SetZubOptions(AvecMultiSelec);
    p.SetFixedCols(0);
    // The state column shows no title, but the list files its columns by name.
    p.AjouterColonne(
        QStringLiteral("Etat"), 24, QString(), {},
        [this](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            const int ligne = L.LigneDonnee(ARow);
            if (ligne < 1 || ligne > int(FPlannings.size()))
                return;
            const QImage image = ImageAffectations(ImageEtatPlanning(FPlannings[size_t(ligne - 1)]));
            L.GetCanvasDessin()->Draw(ARect.left() + (ARect.width() - image.width()) / 2, ARect.top() + 2, image);
        },
        {}, [](TZubStringList&, int32_t, int32_t, QRect&, TListZubDrawState) {});
    p.AjouterColonne(
        TitreColonnePlanning(1), 200, QString(), {},
        [this](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            const int ligne = L.LigneDonnee(ARow);
            if (ligne >= 1 && ligne <= int(FPlannings.size()))
                DessinerTexteMarge(*L.GetCanvasDessin(), ARect, 3, 3,
                                   TexteColonnePlanning(FPlannings[size_t(ligne - 1)], 1), DT_LEFT);
        },
        {},
        [](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
            DessinerTexte(*L.GetCanvasDessin(), ARect, TitreColonnePlanning(1), DT_CENTER | DT_VCENTER);
        });
    p.OnZubHint = [this](TZubStringList& L, int32_t ACol, int32_t ARow) {
        const int ligne = L.LigneDonnee(ARow);
        return ligne >= 1 && ligne <= int(FPlannings.size())
                   ? HintColonnePlanning(FPlannings[size_t(ligne - 1)], ACol == 0 ? 0 : 1)
                   : QString();
    };
    // A new selection on the left shows its planning on the right.
    p.SurSelection = [this](TZubCustomAbstractList&) {
        if (!FRemplissage)
            Actualiser();
    };
    FListePlannings->SetAvecBoutonExportCSV(false);

    FListeUtilisateurs = new TKXSkinListe(FPanelDroit);
    FListeUtilisateurs->setObjectName(QStringLiteral("ListeUtilisateursAffectes"));
    TZubStringList& u = FListeUtilisateurs->Liste();
    u.SetZubOptions(AvecMultiSelec | AvecSuppression | AvecDeplacement);
    u.SetFixedCols(0);
    const auto cellule = [this](int AColonne) {
        return [this, AColonne](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            const int ligne = L.LigneDonnee(ARow);
            if (ligne < 1 || ligne > int(FLignes.size()))
                return;
            const TypeLigneAffectation& l = FLignes[size_t(ligne - 1)];
            TCanvas& c = *L.GetCanvasDessin();
            if (l.GenreLigne == GenreLigneProfil) {
                // The profile's line reads as one band over both columns: the text and the
                // picture come with the first, the second only continues the ground.
                c.CouleurPinceau = L.CouleurLignesFixes();
                c.FillRect(ARect);
                if (AColonne != 0)
                    return;
                c.Draw(ARect.left() + 4, ARect.top() + 4, ImageAffectations(QStringLiteral("+AjoutItem")));
                c.Font.setBold(true);
                QRect texte = ARect;
                texte.setRight(texte.left() + L.Width());
                DessinerTexteMarge(c, texte.adjusted(17, 0, 0, 0), 3, 3, FPresentateur.TexteCellule(l, 0), DT_LEFT);
                c.Font.setBold(false);
                return;
            }
            DessinerTexteMarge(c, ARect.adjusted(2, 0, 0, 0), 3, 3, FPresentateur.TexteCellule(l, AColonne), DT_LEFT);
        };
    };
    const auto titre = [](const QString& ATitre) {
        return [ATitre](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
            DessinerTexte(*L.GetCanvasDessin(), ARect, ATitre, DT_CENTER | DT_VCENTER);
        };
    };
    u.AjouterColonne(SupContenuUtilisateurs_RS_Code(), 150, QString(), {}, cellule(0), {},
                     titre(SupContenuUtilisateurs_RS_Code()));
    u.AjouterColonne(SupContenuUtilisateurs_RS_Nom(), 150, QString(), {}, cellule(1), {},
                     titre(SupContenuUtilisateurs_RS_Nom()));
    u.SurRequeteSelection = [this](TZubCustomAbstractList& L, const TListCoord& ACellule) {
        const int ligne = L.LigneDonnee(ACellule.Y);
        if (ligne < 1 || ligne > int(FLignes.size()))
            return false;
        const TypeLigneAffectation l = FLignes[size_t(ligne - 1)];
        if (const uint32_t groupe = FPresentateur.GroupePourSelecteur(l); groupe != 0 && SelecteurAffectations()) {
            SelecteurAffectations()(FListeUtilisateurs, groupe, FPresentateur.PlanningAffiche());
            RemplirUtilisateurs();
        }
        return FPresentateur.LigneSelectionnable(l);
    };
    u.SurRequeteSuppression = [this](TZubCustomAbstractList&, const TListCoord&) {
        return !FPresentateur.MessageSuppression(LignesSelectionnees()).isEmpty();
    };
    u.SurSuppression = [this](TZubCustomAbstractList&) {
        if (FPresentateur.SupprimerLignes(LignesSelectionnees()))
            RemplirUtilisateurs();
    };
    u.SurRequeteDeplacement = [this](TZubCustomAbstractList&, const TListCoord&) { return FPresentateur.Administre(); };
    u.SurDeplacement = [this](TZubCustomAbstractList& L, TMouseButton, TShiftState, int32_t AX, int32_t AY) {
        const bool dedans = QRect(0, 0, L.Width(), L.Height()).contains(AX, AY);
        const int ligne = dedans ? L.LigneDonnee(L.CelluleSousSouris(AX, AY).Y) : 0;
        if (dedans && (ligne < 1 || ligne > int(FLignes.size())))
            return;
        const TypeLigneAffectation cible = dedans ? FLignes[size_t(ligne - 1)] : TypeLigneAffectation{};
        if (FPresentateur.DeplacerLignes(LignesSelectionnees(), dedans ? &cible : nullptr))
            RemplirUtilisateurs();
    };
    u.SurAccederCouleursFantome = [this](TZubCustomAbstractList&, TColor& AFond, TColor&) {
        const QPoint p = FListeUtilisateurs->Grille().viewport()->mapFromGlobal(QCursor::pos());
        TZubStringList& L = FListeUtilisateurs->Liste();
        const bool dedans = QRect(0, 0, L.Width(), L.Height()).contains(p);
        const int ligne = dedans ? L.LigneDonnee(L.CelluleSousSouris(p.x(), p.y()).Y) : 0;
        AFond = TColor(
            TPresentateurAffectationsUtilisateurs::CouleurFantome(dedans, ligne >= 1 && ligne <= int(FLignes.size())));
    };
    FListeUtilisateurs->SetAvecBoutonExportCSV(false);
}

std::vector<TypeLigneAffectation> TFicheListesAffectationUtilisateurs::LignesSelectionnees() const
{
    std::vector<TypeLigneAffectation> resultat;
    const TZubStringList& u = FListeUtilisateurs->Liste();
    for (int32_t i = 1; i <= u.NombreLignesSelectionnees(); ++i) {
        const uint32_t ligne = u.GetLigneSelectionnee(i);
        if (ligne >= 1 && ligne <= FLignes.size())
            resultat.push_back(FLignes[ligne - 1]);
    }
    return resultat;
}

void TFicheListesAffectationUtilisateurs::SetUtilisateurConnecte(uint32_t ANumeroUtilisateur)
{
    FPresentateur.SetUtilisateurConnecte(ANumeroUtilisateur);
    Actualiser();
}

void TFicheListesAffectationUtilisateurs::SelectionnerPlannings(const std::vector<uint32_t>& APlannings)
{
    TZubStringList& p = FListePlannings->Liste();
    p.ViderSelection();
    for (uint32_t planning : APlannings)
        for (size_t i = 0; i < FPlannings.size(); ++i)
            if (FPlannings[i] == planning)
                p.SelectionnerLigne(uint32_t(i + 1));
    Actualiser();
}

void TFicheListesAffectationUtilisateurs::Actualiser()
{
    FRemplissage = true;
    // The selection survives the refresh through the planning numbers, not the rows.
    std::vector<uint32_t> gardes;
    TZubStringList& p = FListePlannings->Liste();
    for (int32_t i = 1; i <= p.NombreLignesSelectionnees(); ++i) {
        const uint32_t ligne = p.GetLigneSelectionnee(i);
        if (ligne >= 1 && ligne <= FPlannings.size())
            gardes.push_back(FPlannings[ligne - 1]);
    }
    FPlannings = FPresentateur.VoitPlannings() ? FPresentateur.Plannings() : std::vector<uint32_t>{};
    std::erase_if(gardes, [this](uint32_t APlanning) {
        return std::find(FPlannings.begin(), FPlannings.end(), APlanning) == FPlannings.end();
    });
    p.SetNombreLignes(int32_t(FPlannings.size()), 1, 0);
    p.ViderSelection();
    for (uint32_t planning : gardes)
        p.SelectionnerLigne(
            uint32_t(std::find(FPlannings.begin(), FPlannings.end(), planning) - FPlannings.begin() + 1));
    FListePlannings->setVisible(FPresentateur.VoitPlannings());
    FPresentateur.Actualiser(gardes);
    FTitreUtilisateurs->SetCaption(FPresentateur.TitreUtilisateurs());
    FLegendeDroite->setText(FPresentateur.LegendePanneauDroit());
    FLegendeDroite->setVisible(FPresentateur.PlanningAffiche() == 0);
    FListeUtilisateurs->setVisible(FPresentateur.PlanningAffiche() != 0);
    RemplirUtilisateurs();
    FRemplissage = false;
    FListePlannings->update();
}

void TFicheListesAffectationUtilisateurs::RemplirUtilisateurs()
{
    FLignes = FPresentateur.Lignes();
    TZubStringList& u = FListeUtilisateurs->Liste();
    u.ViderSelection();
    u.SetNombreLignes(int32_t(FLignes.size()), 1, 0);
    FListeUtilisateurs->update();
}

void TFicheListesAffectationUtilisateurs::Disposer()
{
    const int h = height();
    FPanelGauche->setGeometry(0, 0, 250, h);
    const int gauche = FPanelGauche->isHidden() ? 0 : 260;
    FPanelDroit->setGeometry(gauche, 0, std::max(0, width() - 250 - 10), h);
    FTitrePlannings->setGeometry(0, 0, 250, HauteurTitreAffectations);
    const int haut = HauteurTitreAffectations + 5;
    FListePlannings->setGeometry(0, haut, 250, std::max(0, h - haut - 6));
    FTitreUtilisateurs->setGeometry(0, 0, FPanelDroit->width(), HauteurTitreAffectations);
    FListeUtilisateurs->setGeometry(0, haut, FPanelDroit->width(), std::max(0, h - haut - 6));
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

void EnregistrerFicheListesAffectationUtilisateurs()
{
    EnregistrerFicheAffichage(
        QStringLiteral("TFicheListesAffectationUtilisateurs"), [](const TContexteFiche& AContexte) {
            auto* fiche = new TFicheListesAffectationUtilisateurs(AContexte.Parent);
            if (AContexte.Services != nullptr && AContexte.Services->Connecte != nullptr)
                fiche->SetUtilisateurConnecte(AContexte.Services->Connecte->GetNumeroUtilisateur());
            return static_cast<QWidget*>(fiche);
        });
}

} // namespace orv
