/*
 * Lets a user create, rename, switch, delete and set the rights of usage profiles: profiles on the
 * left, and on the right a category list, one box of check boxes per category and the automatic
 * disconnection delay. The handlers pass each action to the presenter, then redraw from its
 * answers. Selecting a profile selects a category, which in turn shows its box and lays out the
 * details. The current profile is held by the presenter class, while FAffichage keeps the row
 * counts set by a refresh from being taken for a user's selection. The boxes and check boxes are
 * built from the tables BoitesDroits and CasesDroits.
 */
#include "admin/widgets/FicheProfilsUtilisateurs.h"

#include "admin/model/PresentateurFenetrePrincipale.h"
#include "admin/widgets/ControlesPlaces.h"
#include "admin/widgets/FichesAffichage.h"
#include "controller/VerrouillageAdmin.h"
#include "lists/model/Canvas.h"
#include "lists/model/KXInfoColonneClientGraphique.h"
#include "lists/widgets/KXSkinListe.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXGroupBox.h"
#include "skin/widgets/KXLabel.h"
#include "skin/widgets/KXPanelTitre.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/Saisies.h"

#include <QEvent>
#include <QResizeEvent>

namespace orv {

namespace {

constexpr int HautEnteteBoiteProfils = 18;
constexpr int PasCaseProfils = 20;
// Three pixels less than PasCaseProfils, which leaves the gap between two lines.
constexpr int HauteurCaseProfils = 17;
constexpr int LargeurCategoriesProfils = 160;
constexpr int HauteurMaxBoiteProfils = 320;
constexpr int HauteurTitreProfils = 22;
// Also subtracted from the grid's width in AjusterColonneNom, so the name column gives way when
// this one grows.
constexpr int LargeurColonneTypeProfils = 60;

// The explanations between the check boxes of a group box: before the box named, or at the end
// when none is.
struct TypeLibelleBoiteProfils
{
    TypeBoiteDroits Boite;
    // Object name of the check box to precede. It is compared together with Boite, so a name that
    // belongs to another box produces no label.
    const char16_t* Avant;
    const char16_t* Nom;
    // Null stands for the shared text EcrListeProfilsUtilisateurs_RS_OVNET, which CreerBoites puts
    // in its place. Only entries without Avant get that replacement.
    const char16_t* Texte;
};
// Order counts among the entries without Avant: they are appended to their box as listed, so
// LabelSalleModif stands above lblSalleOvNet. A label whose object name contains "Modif" gets a
// double-height line in DisposerDetails, so renaming one changes the layout.
const TypeLibelleBoiteProfils GLibellesBoitesProfils[] = {
    {TypeBoiteDroits::GBAutorisationDiplomeModif, u"SBCreerDiplome1", u"LabelDiplomes", u"Promotions"},
    {TypeBoiteDroits::GBAutorisationDiplomeModif, u"SBCreerTD1", u"LabelTDEtOptions", u"TD et options"},
    {TypeBoiteDroits::GBAutorisationEleveModif, u"SBCreerEleve", u"LabelEtudiants", u"Étudiants"},
    {TypeBoiteDroits::GBAutorisationEleveModif, u"SBCreerParent", u"LabelParents", u"Parents"},
    {TypeBoiteDroits::GBAutorisationSalleModif, u"SBReserversalleModif1", u"LabelGestionSalles",
     u"Gestion des salles dans les cours"},
    {TypeBoiteDroits::GBAutorisationCoursModif, u"SBRechercheSalleModif1", u"LabelGestionSalles2",
     u"Gestion des salles dans les cours"},
    {TypeBoiteDroits::GBAutorisationSalleModif, nullptr, u"LabelSalleModif",
     u"Un utilisateur ayant accès à une salle pourra toujours l'affecter à un cours dont l'accès n'est pas limité"},
    {TypeBoiteDroits::GBAutorisationCoursModif, nullptr, u"LabelCoursModif",
     u"Un utilisateur ayant accès à une salle pourra toujours l'affecter à un cours dont l'accès n'est pas limité"},
    {TypeBoiteDroits::GBAutorisationProfModif, nullptr, u"lblProfOVNET", nullptr},
    {TypeBoiteDroits::GBAutorisationDiplomeModif, nullptr, u"lblDiplomeOVNET", nullptr},
    {TypeBoiteDroits::GBAutorisationSalleModif, nullptr, u"lblSalleOvNet", nullptr},
    {TypeBoiteDroits::GBAutorisationCoursModif, nullptr, u"lblCoursOvNet", nullptr},
    {TypeBoiteDroits::GBAutorisationAccesOnglets, nullptr, u"lblAccesOVNET", nullptr},
    {TypeBoiteDroits::GBAutorisationNotation, nullptr, u"lblNotationOVNET", nullptr},
};

// The grid learns its width only when laid out, which a frame not shown yet is not: the name
// column follows the grid's own resizes so that the kind column stays in view beside it.
class TLargeurGrilleProfils : public QObject
{
public:
    // The grid is the QObject parent, so the filter is destroyed with the grid it watches and
    // needs no other owner.
    TLargeurGrilleProfils(QWidget* AGrille, std::function<void(int)> AAjuster)
        : QObject(AGrille), FAjuster(std::move(AAjuster))
    {
        AGrille->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override
    {
        // Before the grid's own handler: its width is the event's, not yet the list's.
        if (AEvenement->type() == QEvent::Resize)
            FAjuster(static_cast<QResizeEvent*>(AEvenement)->size().width());
        // The base returns false, so the grid still receives the resize after the column has been
        // adjusted.
        return QObject::eventFilter(AObjet, AEvenement);
    }

private:
    std::function<void(int)> FAjuster;
};

} // namespace

TFicheProfilsUtilisateurs::TFicheProfilsUtilisateurs(QWidget* AParent, TKXbsSkinData* ASkinData)
    : TKXSkinFrame(AParent, ASkinData)
{
    setObjectName(QStringLiteral("TFicheProfilsUtilisateurs"));
    auto* principal = this;
    FPanelGauche = new TKXSkinPanel(principal);
    FPanelGauche->setObjectName(QStringLiteral("PanelGauche"));
    FTitreListeProfils = new TKXSkinPanelTitre(FPanelGauche);
    FTitreListeProfils->setObjectName(QStringLiteral("TitreListeProfils"));
    FTitreListeProfils->SetCaption(QLatin1Char(' ') + EcrListeProfilsUtilisateurs_RS_ProfilsUtilisation());
    FPanelDroit = new TKXSkinPanel(principal);
    FPanelDroit->setObjectName(QStringLiteral("PanelDroit"));
    FTitreAutorisations = new TKXSkinPanelTitre(FPanelDroit);
    FTitreAutorisations->setObjectName(QStringLiteral("PanelTitreAutorisations"));
    FTitreAutorisations->SetCaption(QLatin1Char(' ') + EcrListeProfilsUtilisateurs_RS_AutorisationsModification());
    FPanelDetails = new TKXSkinPanel(FPanelDroit);
    FPanelDetails->setObjectName(QStringLiteral("PanelDetailsAutorisations"));
    // The panels must exist by now, since they are the parents of the lists and boxes; Actualiser
    // in turn writes to both, so it comes after the two calls.
    CreerListes();
    CreerBoites();
    // The current profile belongs to the presenter class, not to this frame's instance. Without
    // the reset, a new frame would start on the profile chosen in an earlier one.
    TPresentateurProfilsUtilisateurs::SetProfilCourant(0);
    Actualiser();
}

void TFicheProfilsUtilisateurs::CreerListes()
{
    FListeProfils = new TKXSkinListe(FPanelGauche);
    FListeProfils->setObjectName(QString::fromUtf16(NomListeProfilsUtilisateurs));
    TZubStringList& l = FListeProfils->Liste();
    l.SetZubOptions(AvecCreation | AvecSuppression | AvecModification);
    l.SetFixedRows(2);
    l.SetFixedCols(0);
    l.LibelleCreationCourt = EcrListeProfilsUtilisateurs_RS_Nouveau();
    l.LibelleCreationLong = EcrListeProfilsUtilisateurs_RS_CliquezPourCreer();
    // Builds the painter of one column. AColonne is captured by value because the painter runs
    // long after this call, and LigneDonnee turns the grid's row into the presenter's.
    const auto cellule = [this](int AColonne) {
        return [this, AColonne](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState AEtat) {
            TCanvas& c = *L.GetCanvasDessin();
            const int ligne = L.LigneDonnee(ARow);
            // The selected row keeps its own background, so a profile that cannot be edited still
            // shows as selected.
            if (FPresentateur.LigneNonEditable(ligne) && !(AEtat & gdSelected)) {
                c.CouleurPinceau = CouleurNonEditableListe(&L);
                c.FillRect(ARect);
            }
            // The kind's column is 60 pixels: "CONSULT" fills it, centred without side margins.
            DessinerTexteMarge(c, ARect, AColonne == 0 ? 3 : 0, 3, FPresentateur.TexteCellule(ligne, AColonne),
                               AColonne == 0 ? DT_LEFT : DT_CENTER);
        };
    };
    // ATitre is captured by copy: the reference would dangle once the column is added.
    const auto titre = [](const QString& ATitre) {
        // Drawn in every state: the titles once went blank while the creation row was typed in.
        return [ATitre](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
            DessinerTitreGrasListe(L, ARect, ATitre);
        };
    };
    const int32_t colonneNom = l.AjouterColonne(
        QStringLiteral("00"), 150, QString(),
        [this](TZubStringList& L, int32_t ACol, int32_t ARow, TypeToucheDeValidation& ATouche, bool& AModifie) {
            // Row 0 means "new profile" to the presenter: the creation row starts from an empty
            // name and EditerNom receives the same 0.
            const int ligne = L.EstLigneCreation(ARow) ? 0 : L.LigneDonnee(ARow);
            QString texte = ligne == 0 ? QString() : FPresentateur.TexteCellule(ligne, 0);
            AModifie = false;
            // A name refused as already taken opens again with what was typed, to be corrected.
            do {
                // Leaving the input unvalidated ends the handler with AModifie false, even on a
                // reopened round, since the loop repeats only while it is false.
                if (!SaisirDansCelluleListe(FListeProfils->Grille(), ACol, ARow, LongueurMaxNomProfil, true, true,
                                            nullptr, ATouche, texte))
                    return;
                // texte is not reset between rounds, which is how the refused name comes back into
                // the input. A refusal for another reason leaves the loop at once.
                AModifie = FPresentateur.EditerNom(ligne, texte);
            } while (!AModifie && FPresentateur.NomRefuseCommeExistant());
            if (AModifie)
                Actualiser();
        },
        cellule(0), {}, titre(EcrListeProfilsUtilisateurs_RS_Nom()));
    // This column opens no input: its edit handler switches the kind directly. AModifie stays
    // false even after a successful switch, as the handler does its own refresh.
    const int32_t colonneType = l.AjouterColonne(
        QStringLiteral("01"), LargeurColonneTypeProfils, QString(),
        [this](TZubStringList& L, int32_t, int32_t ARow, TypeToucheDeValidation&, bool& AModifie) {
            AModifie = false;
            // The creation row has no profile behind it, hence no kind to switch.
            if (L.EstLigneCreation(ARow))
                return;
            if (FPresentateur.BasculerType(L.LigneDonnee(ARow))) {
                // Needed besides the hiding done by ListeCategorieSurSelection, which returns
                // early when the profile is not readable and would leave the old kind's box on
                // screen.
                MasquerPanneauxDroits();
                ListeCategorieSurSelection();
            }
            Actualiser();
        },
        cellule(1), {}, titre(EcrListeProfilsUtilisateurs_RS_Type()));
    // Its edit switches the profile's rights: only a click aimed at it may, never Return, F2 or
    // the Tab that ends the name's input.
    l.SetColCocheParNum(colonneType, true);
    l.SetOrdreEdition(colonneNom, 1);
    // Kept because AjusterColonneNom addresses the column by this number at each resize.
    FColonneNom = colonneNom;
    l.SurRequeteModification = [this](TZubCustomAbstractList& L, const TListCoord& ACellule) {
        return FPresentateur.RequeteModification(L.LigneDonnee(ACellule.Y));
    };
    // Takes the handler assigned just above, so it must stay after it: a row that refuses
    // modification refuses deletion by the same rule.
    l.SurRequeteSuppression = l.SurRequeteModification;
    // Row counts set by the refresh notify a selection the user did not make.
    l.SurSelection = [this](TZubCustomAbstractList&) {
        if (!FAffichage)
            ListeProfilsSurSelection();
    };
    // A refused deletion keeps the selection; the list is refreshed in both cases.
    l.SurSuppression = [this](TZubCustomAbstractList& L) {
        if (FPresentateur.Supprimer())
            L.ViderSelection();
        Actualiser();
    };
    // GetLigneSelectionnee counts from 1, so 1 is the first selected row; the count is tested
    // before it is asked for.
    l.SurAccederInfoFantome = [this](TZubCustomAbstractList& L, int32_t, int32_t) {
        return L.NombreLignesSelectionnees() > 0 ? FPresentateur.TexteFantome(int(L.GetLigneSelectionnee(1)))
                                                 : QString();
    };
    FListeProfils->SetAvecBoutonExportCSV(false);
    new TLargeurGrilleProfils(&FListeProfils->Grille(), [this](int ALargeur) { AjusterColonneNom(ALargeur); });

    FListeCategorie = new TKXSkinListe(FPanelDetails);
    FListeCategorie->setObjectName(QString::fromUtf16(NomListeCategorie));
    TZubStringList& c = FListeCategorie->Liste();
    c.SetZubOptions(0);
    c.SetFixedCols(0);
    FColonneCategorie = c.AjouterColonne(
        QStringLiteral("0"), 132, QString(), {},
        [this](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            // Actualiser leaves this list's row count alone when the profile is not readable, so
            // rows of an earlier profile may still be painted; they are drawn blank.
            if (FPresentateur.ProfilLisible())
                DessinerTexteMarge(*L.GetCanvasDessin(), ARect, 3, 3,
                                   FPresentateur.LibelleCategorieLigne(L.LigneDonnee(ARow)), DT_LEFT);
        },
        {},
        [](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
            DessinerTitreGrasListe(L, ARect, EcrListeProfilsUtilisateurs_RS_Categorie());
        });
    // The guard also prevents a loop: Actualiser sets this list's row count, and the handler it
    // could set off calls Actualiser again.
    c.SurSelection = [this](TZubCustomAbstractList&) {
        if (!FAffichage)
            ListeCategorieSurSelection();
    };
    FListeCategorie->SetAvecBoutonExportCSV(false);
}

void TFicheProfilsUtilisateurs::CreerBoites()
{
    // FBoites is indexed by the enum's value. MasquerPanneauxDroits and DisposerDetails
    // dereference each slot without a test, so a new box kind needs its entry in BoitesDroits.
    for (const TypeDescriptionBoiteDroits& d : BoitesDroits) {
        auto* boite = new TKXSkinGroupBox(FPanelDetails);
        boite->setObjectName(QString::fromUtf16(d.Nom));
        boite->SetCaption(QString::fromUtf16(d.Legende));
        boite->hide();
        FBoites[size_t(d.Boite)] = boite;
    }
    // The general box alone holds two sub-panels, so that AfficherDroits can hide the PanelModif
    // check boxes as a block.
    QWidget* general = FBoites[size_t(TypeBoiteDroits::GBAutorisationGeneraliteModif)];
    FPanelModif = new QWidget(general);
    FPanelModif->setObjectName(QStringLiteral("PanelModif"));
    FPanelModifEtConsult = new QWidget(general);
    FPanelModifEtConsult->setObjectName(QStringLiteral("PanelModifEtConsult"));
    std::map<int, QWidget*> parents;
    // Creation order is screen order: DisposerDetails walks the children in the order they were
    // added, so moving an entry of CasesDroits moves its check box.
    for (const TypeCaseDroit& d : CasesDroits) {
        QWidget* parent = d.Panneau == TypePanneauDroits::PanelModif            ? FPanelModif
                          : d.Panneau == TypePanneauDroits::PanelModifEtConsult ? FPanelModifEtConsult
                                                                                : FBoites[size_t(d.Boite)];
        // The label is created just before its check box so that it lands on the line above: for
        // SBCreerParent, LabelParents is added first.
        for (const TypeLibelleBoiteProfils& l : GLibellesBoitesProfils)
            if (l.Boite == d.Boite && l.Avant != nullptr && QStringView(l.Avant) == QStringView(d.Nom))
                LibelleArial8(parent, QString::fromUtf16(l.Nom), QString::fromUtf16(l.Texte));
        auto* c = new TKXSkinCheckBox(parent);
        c->setObjectName(QString::fromUtf16(d.Nom));
        c->SetCaption(d.Legende());
        const QString nom = c->objectName();
        // The name is captured rather than the pointer; CliquerCase finds both the table entry and
        // the check box from it.
        c->OnClick = [this, nom](QObject*) { CliquerCase(nom); };
        FCases[nom] = c;
    }
    // Runs after the check boxes are made, which puts these explanations at the bottom of their
    // box.
    for (const TypeLibelleBoiteProfils& l : GLibellesBoitesProfils)
        if (l.Avant == nullptr)
            LibelleArial8(FBoites[size_t(l.Boite)], QString::fromUtf16(l.Nom),
                          l.Texte ? QString::fromUtf16(l.Texte) : EcrListeProfilsUtilisateurs_RS_OVNET());

    FGBDeconnexion = new TKXSkinGroupBox(FPanelDetails);
    FGBDeconnexion->setObjectName(QStringLiteral("GBDeconnexionAutomatique"));
    FGBDeconnexion->SetCaption(EcrListeProfilsUtilisateurs_RS_DeconnexionAutomatique());
    // The sentence comes in two pieces, with the minutes field between them: the first is the
    // check box's caption, the second the label after the field.
    const auto [avant, apres] = LegendesDeconnexion(EcrListeProfilsUtilisateurs_RS_TexteDeconnexion());
    FCBDeconnexion = new TKXSkinCheckBox(FGBDeconnexion);
    FCBDeconnexion->setObjectName(QString::fromUtf16(NomCBDeconnexionAutomatique));
    FCBDeconnexion->SetCaption(avant);
    // Redrawn from the presenter after the click, since the tick also decides whether the delay
    // can be edited.
    FCBDeconnexion->OnClick = [this](QObject*) {
        FPresentateur.CocherDeconnexion(FCBDeconnexion->Checked());
        AfficherDeconnexionAutomatique();
    };
    FEditDelai = new TKXbsSkinPanelEdit(FGBDeconnexion);
    FEditDelai->setObjectName(QString::fromUtf16(NomEditDelaiDeconnexion));
    FLabelDelai = LibelleArial8(FEditDelai, QStringLiteral("LabelValeurDelai"), QString());
    FLabelDelai->setAlignment(Qt::AlignCenter);
    FLabelFinDeconnexion = LibelleArial8(FGBDeconnexion, QStringLiteral("LabelFinDeconnexionAutomatique"), apres);
    FLabelFinDeconnexion->setWordWrap(false);
    FLabelDelai->setAttribute(Qt::WA_TransparentForMouseEvents);
    new TClicControle(FEditDelai, [this] { SaisirDelai(); });
    // Makes the end of the sentence act like the check box's own caption. The label is not
    // disabled along with the box, hence the test.
    new TClicControle(FLabelFinDeconnexion, [this] {
        if (FCBDeconnexion->isEnabled())
            FCBDeconnexion->SetChecked(!FCBDeconnexion->Checked());
    });
}

// Uses find, not operator[], so an unknown name gives null without adding an empty entry to the
// map.
TKXSkinCheckBox* TFicheProfilsUtilisateurs::Case(const QString& ANom) const
{
    const auto trouve = FCases.find(ANom);
    return trouve == FCases.end() ? nullptr : trouve->second;
}

// The constructor has already refreshed once without a user, so the lists must be read again here.
void TFicheProfilsUtilisateurs::SetUtilisateurConnecte(uint32_t ANumeroUtilisateur)
{
    FPresentateur.SetUtilisateurConnecte(ANumeroUtilisateur);
    Actualiser();
}

// Redraws the lists, the title and the rights from the presenter, without choosing which box is
// visible; ListeCategorieSurSelection does that. The flag is set and cleared rather than saved and
// restored, so nothing called between the two lines may call Actualiser itself.
void TFicheProfilsUtilisateurs::Actualiser()
{
    FAffichage = true;
    FListeProfils->Liste().SetNombreLignes(FPresentateur.NombreProfils(), 1, 0);
    FPanelDetails->setVisible(TPresentateurProfilsUtilisateurs::ProfilCourant() != 0);
    FTitreAutorisations->SetCaption(FPresentateur.TitreAutorisations());
    // Distinct from the test above: the details panel can be visible for a current profile that is
    // not readable, and then the categories and check boxes are left as they were.
    if (FPresentateur.ProfilLisible()) {
        FListeCategorie->Liste().SetNombreLignes(FPresentateur.NombreCategories(), 1, 0);
        FListeCategorie->show();
        AfficherDroits();
        AfficherDeconnexionAutomatique();
    }
    FAffichage = false;
    FListeProfils->update();
    FListeCategorie->update();
}

// Does in code what a click would do. An unknown number leaves nothing selected, and the handler,
// called directly, then takes the path for an empty selection.
void TFicheProfilsUtilisateurs::SelectionnerProfil(uint32_t ANumero)
{
    TZubStringList& l = FListeProfils->Liste();
    l.ViderSelection();
    if (const int ligne = FPresentateur.LigneDuProfil(ANumero); ligne > 0)
        l.SelectionnerLigne(uint32_t(ligne));
    ListeProfilsSurSelection();
}

void TFicheProfilsUtilisateurs::SelectionnerCategorie(int ALigne)
{
    TZubStringList& c = FListeCategorie->Liste();
    c.ViderSelection();
    c.SelectionnerLigne(uint32_t(ALigne));
    ListeCategorieSurSelection();
}

void TFicheProfilsUtilisateurs::ListeProfilsSurSelection()
{
    TZubStringList& l = FListeProfils->Liste();
    const int nombre = l.NombreLignesSelectionnees();
    // Rights are shown for a single profile. With three rows selected the presenter receives the
    // count 3 and row 0, the same row as for none.
    const int ligneProfil = nombre == 1 ? int(l.GetLigneSelectionnee(1)) : 0;
    FListeCategorie->Liste().ViderSelection();
    const int ligne = FPresentateur.Selectionner(nombre, ligneProfil);
    // The presenter answers with the category row to open; 0 means there is none, so the boxes are
    // hidden and only the lists and title are refreshed.
    if (ligne == 0) {
        MasquerPanneauxDroits();
        Actualiser();
        return;
    }
    FListeCategorie->Liste().SelectionnerLigne(uint32_t(ligne));
    ListeCategorieSurSelection();
}

void TFicheProfilsUtilisateurs::ListeCategorieSurSelection()
{
    if (!FPresentateur.ProfilLisible())
        return;
    // Hiding them all before showing one keeps at most one box visible.
    MasquerPanneauxDroits();
    TZubStringList& c = FListeCategorie->Liste();
    // Without a selected category the first one is used, and it is selected in the list too so
    // that the highlight matches the box shown.
    const int ligne = c.NombreLignesSelectionnees() > 0 ? int(c.GetLigneSelectionnee(1)) : 1;
    if (c.NombreLignesSelectionnees() == 0)
        c.SelectionnerLigne(1);
    const std::optional<TypeBoiteDroits> boite = FPresentateur.SelectionnerCategorie(ligne);
    // Before the box is shown, so that its check boxes already carry the state of this profile and
    // category.
    Actualiser();
    if (boite)
        FBoites[size_t(*boite)]->show();
    // Must follow show(): DisposerDetails asks FPanelModif->isVisible(), which Qt answers with
    // false while an ancestor is hidden, and the panel below would then be placed over it.
    DisposerDetails();
}

void TFicheProfilsUtilisateurs::MasquerPanneauxDroits()
{
    for (TKXSkinGroupBox* b : FBoites)
        b->hide();
}

void TFicheProfilsUtilisateurs::CliquerCase(const QString& ANom)
{
    const TypeCaseDroit* d = CaseDroitParNom(ANom);
    TKXSkinCheckBox* c = Case(ANom);
    if (d == nullptr || c == nullptr)
        return;
    (void)FPresentateur.Cliquer(*d, c->Checked());
    // The result of the click is ignored because the whole set is read back: a refused tick
    // returns to its former state, and check boxes that depend on this one follow.
    AfficherDroits();
}

void TFicheProfilsUtilisateurs::AfficherDroits()
{
    for (const TypeCaseDroit& d : CasesDroits) {
        TKXSkinCheckBox* c = FCases[QString::fromUtf16(d.Nom)];
        const TypeEtatCaseDroit etat = FPresentateur.EtatCase(d);
        // Set without a click, so that showing the state does not come back through CliquerCase as
        // a user's change.
        c->SetCheckedSansClic(etat.Coche);
        c->setEnabled(etat.Active);
    }
    FPanelModif->setVisible(GenreAfficheModif(FPresentateur.GenreCourant()));
    // The kind of profile decides which grading check boxes show, so they are placed again at each
    // display.
    DisposerNotation();
}

void TFicheProfilsUtilisateurs::AfficherDeconnexionAutomatique()
{
    const TypeEtatDeconnexion etat = FPresentateur.EtatDeconnexion();
    FCBDeconnexion->setEnabled(etat.Active);
    FCBDeconnexion->SetCheckedSansClic(etat.Coche);
    FEditDelai->setEnabled(etat.EditActif);
    FLabelDelai->setText(QString::number(etat.Minutes));
}

void TFicheProfilsUtilisateurs::SaisirDelai()
{
    if (!FPresentateur.ProfilLisible())
        return;
    int valeur = int(FPresentateur.EtatDeconnexion().Minutes);
    TypeToucheDeValidation touche{};
    // The field accepts 0 to DelaiDeconnexionMaxMinutes. An abandoned input writes nothing, and
    // the line below puts the stored delay back.
    if (SaisirEntierDansFacade(FEditDelai, false, 0, DelaiDeconnexionMaxMinutes, true, true, nullptr, touche, valeur,
                               false))
        FPresentateur.SaisirDelaiDeconnexion(valeur);
    AfficherDeconnexionAutomatique();
}

// Lays out the grading box in one of two ways. Normally its check boxes follow each other at 18,
// 38, 58 and so on; in consultation only two remain, SBAccesReleveBulletin at 18 and
// SBAccesResultat at 38, closing the gaps left by the hidden ones.
void TFicheProfilsUtilisateurs::DisposerNotation()
{
    const bool consultation = FPresentateur.NotationConsultation();
    int y = HautEnteteBoiteProfils;
    for (const TypeCaseDroit& d : CasesDroits) {
        if (d.Boite != TypeBoiteDroits::GBAutorisationNotation)
            continue;
        TKXSkinCheckBox* c = FCases[QString::fromUtf16(d.Nom)];
        const bool consultee =
            QStringView(d.Nom) == u"SBAccesReleveBulletin" || QStringView(d.Nom) == u"SBAccesResultat";
        // Set in both modes, so a check box hidden for one profile comes back for the next.
        c->setVisible(!consultation || consultee);
        if (consultation && consultee) {
            c->move(c->x(), HautEnteteBoiteProfils + (QStringView(d.Nom) == u"SBAccesResultat" ? 20 : 0));
        } else if (!consultation) {
            c->move(c->x(), y);
        }
        y += PasCaseProfils;
    }
}

void TFicheProfilsUtilisateurs::DisposerDetails()
{
    const int largeur = FPanelDetails->width();
    const int hauteurDeconnexion = 48;
    // Keeps room at the bottom for the disconnection box and a ten-pixel gap. In a panel 400 high
    // the list gets 342, the rights boxes are capped at 320, and the disconnection box runs from
    // 352 to 400.
    const int hauteurListe = std::max(0, FPanelDetails->height() - hauteurDeconnexion - 10);
    FListeCategorie->setGeometry(0, 0, LargeurCategoriesProfils, hauteurListe);
    FListeCategorie->Liste().SetLargeurColParNum(FColonneCategorie, std::max(40, FListeCategorie->Liste().Width() - 1));
    const int gauche = LargeurCategoriesProfils + 10;
    const QRect zone(gauche, 0, std::max(0, largeur - gauche), std::min(hauteurListe, HauteurMaxBoiteProfils));
    for (TKXSkinGroupBox* b : FBoites) {
        b->setGeometry(zone);
        // The boxes' children in table order, one per line.
        int y = HautEnteteBoiteProfils;
        // Stacks a parent's widgets and moves AY past the last one, so a caller starting from 0
        // gets the height used.
        const auto placer = [&](QWidget* AParent, int& AY) {
            for (QObject* o : AParent->children()) {
                auto* w = qobject_cast<QWidget*>(o);
                // Skips children that are not widgets, and the two sub-panels, which are placed
                // separately below.
                if (w == nullptr || w == FPanelModif || w == FPanelModifEtConsult)
                    continue;
                // An explanation whose name contains "Modif" is taken as two lines: 36 pixels high
                // with a step of 40, against 17 and 20 for the rest.
                const bool long_ = dynamic_cast<TKXLabel*>(w) != nullptr && w->objectName().contains(u"Modif");
                const int h = long_ ? 2 * PasCaseProfils - 4 : HauteurCaseProfils;
                w->setGeometry(8, AY, zone.width() - 16, h);
                AY += long_ ? 2 * PasCaseProfils : PasCaseProfils;
            }
        };
        // The sub-panels are filled from their own top, then stacked. If PanelModif holds three
        // plain lines it is 60 high and the second panel starts at 18 + 60 = 78, or at 18 when
        // PanelModif is hidden.
        if (b == FBoites[size_t(TypeBoiteDroits::GBAutorisationGeneraliteModif)]) {
            int yModif = 0, yConsult = 0;
            placer(FPanelModif, yModif);
            placer(FPanelModifEtConsult, yConsult);
            FPanelModif->setGeometry(0, y, zone.width(), yModif);
            FPanelModifEtConsult->setGeometry(0, y + (FPanelModif->isVisible() ? yModif : 0), zone.width(), yConsult);
        } else {
            placer(b, y);
        }
    }
    // After the loop, which gave the grading check boxes one line each, hidden ones included; this
    // call changes their height on the page but keeps the left edge set there.
    DisposerNotation();
    FGBDeconnexion->setGeometry(0, hauteurListe + 10, largeur, hauteurDeconnexion);
    FGBDeconnexion->setVisible(true);
    // The sentence is laid out from left to right, each piece from the previous one's edge. A
    // caption 200 pixels wide gives a check box of 224 from x 8, a field at 229 and the closing
    // label at 271.
    const int largeurCase = FCBDeconnexion->fontMetrics().horizontalAdvance(FCBDeconnexion->Caption()) + 24;
    FCBDeconnexion->setGeometry(8, 20, largeurCase, HauteurCaseProfils);
    FEditDelai->setGeometry(FCBDeconnexion->geometry().right() + 1 - 3, 19, 40, 19);
    FLabelDelai->setGeometry(FEditDelai->rect());
    FLabelFinDeconnexion->setGeometry(FEditDelai->geometry().right() + 1 + 2, 20, 40, HauteurCaseProfils);
}

// The left panel is fixed at 240 with a gap of 10, so a frame 800 wide leaves 550 to the right
// one; the max calls keep a very small frame from giving negative sizes.
void TFicheProfilsUtilisateurs::resizeEvent(QResizeEvent* AEvent)
{
    TKXSkinFrame::resizeEvent(AEvent);
    const int h = height();
    FPanelGauche->setGeometry(0, 0, 240, h);
    FPanelDroit->setGeometry(250, 0, std::max(0, width() - 250), h);
    FTitreListeProfils->setGeometry(0, 0, 240, HauteurTitreProfils);
    FListeProfils->setGeometry(0, HauteurTitreProfils + 5, 240, std::max(0, h - HauteurTitreProfils - 5));
    // Read after the list has been given its new geometry.
    AjusterColonneNom(FListeProfils->Liste().Width());
    FTitreAutorisations->setGeometry(0, 0, FPanelDroit->width(), HauteurTitreProfils);
    FPanelDetails->setGeometry(0, HauteurTitreProfils + 5, FPanelDroit->width(),
                               std::max(0, h - HauteurTitreProfils - 5));
    // Last, because it computes from the size FPanelDetails has just received.
    DisposerDetails();
}

// Gives the name what the kind column leaves, less one pixel, but at least 60: a grid of 238 gives
// 177, while one of 100 would give 39 and gets 60, overflowing the view.
void TFicheProfilsUtilisateurs::AjusterColonneNom(int ALargeurGrille)
{
    FListeProfils->Liste().SetLargeurColParNum(FColonneNom,
                                               std::max(60, ALargeurGrille - LargeurColonneTypeProfils - 1));
}

void RetirerFicheProfilsUtilisateurs()
{
    RetirerFicheAffichage(QStringLiteral("TFicheProfilsUtilisateurs"));
}

void EnregistrerFicheProfilsUtilisateurs()
{
    EnregistrerFicheAffichage(QStringLiteral("TFicheProfilsUtilisateurs"), [](const TContexteFiche& AContexte) {
        auto* fiche = new TFicheProfilsUtilisateurs(AContexte.Parent);
        // Services or its user may be null; the frame then opens without a connected user. The
        // number is read once here, so a later change of user does not reach an open frame by this
        // route.
        if (AContexte.Services != nullptr && AContexte.Services->Connecte != nullptr)
            fiche->SetUtilisateurConnecte(AContexte.Services->Connecte->GetNumeroUtilisateur());
        return static_cast<QWidget*>(fiche);
    });
}

} // namespace orv
