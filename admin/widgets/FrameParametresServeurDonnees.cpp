/*
 * Lays out what is shown beside one selected server. The constructor builds both tabs and both
 * publication frames once, and each Initialiser call then decides from its two numbers what is
 * visible. A secondary number of 0 leads to the planning's frame and a new users content, while
 * another value leads to the secondary frame with the users tab hidden. The users list works on a
 * content that this frame owns through unique pointers, so the content is detached from the list
 * before it is replaced or destroyed.
 */
#include "admin/widgets/FrameParametresServeurDonnees.h"

#include "admin/model/ContenusAffectationUtilisateurs.h"
#include "admin/model/PresentateurAffectationsUtilisateurs.h"
#include "admin/widgets/EcranSelection.h"
#include "admin/widgets/FramesPublication.h"
#include "admin/widgets/ListeUtilisateursAffectes.h"
#include "lists/widgets/CadreListeSelec.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinTabs.h"
#include "userbase/BaseXiUTI.h"

#include <QCursor>

namespace orv {

TFrameParametresServeurDonnees::TFrameParametresServeurDonnees(QWidget* AParent, TKXbsSkinData* ASkinData,
                                                               uint32_t AUtilisateur)
    : TKXSkinFrame(AParent, ASkinData), FUtilisateur(AUtilisateur)
{
    setObjectName(QStringLiteral("TFrameParametresServeurDonnees"));
    FOngletsParametres = new TKXbsSkinPageControl(this);
    FOngletsParametres->setObjectName(QStringLiteral("OngletsParametres"));
    // The sheets are made without a parent and handed over by addTab below; the panels inside them
    // can be created before that.
    FTabSheetPublication = new TKXbsSkinTabSheet;
    FTabSheetPublication->setObjectName(QStringLiteral("TabSheetPublication"));
    FPanelParametresPublication = new TKXSkinPanel(FTabSheetPublication);
    FPanelParametresPublication->setObjectName(QStringLiteral("PanelParametresPublication"));
    FTabSheetUtilisateurs = new TKXbsSkinTabSheet;
    FTabSheetUtilisateurs->setObjectName(QStringLiteral("TabSheetUtilisateurs"));
    FPanelUtilisateurs = new TKXSkinPanel(FTabSheetUtilisateurs);
    FPanelUtilisateurs->setObjectName(QStringLiteral("PanelUtilisateurs"));
    FOngletsParametres->addTab(FTabSheetPublication, FrameParametresServeurDonnees_RS_ParametresPublication());
    FOngletsParametres->addTab(FTabSheetUtilisateurs, FrameParametresServeurDonnees_RS_ParametresUtilisateur());

    FListeUtilisateurs =
        CreerListeUtilisateursAffectes(FPanelUtilisateurs, this, QStringLiteral("ListeUtilisateurs"), font());

    FFrameDonnees = new TFrameParametresPublicationServeurDonnees(FPanelParametresPublication, ASkinData, AUtilisateur);
    FFrameSecondaire =
        new TFrameParametresPublicationServeurSecondaire(FPanelParametresPublication, ASkinData, AUtilisateur);
    // Both publication frames fill the same panel from its top left corner, so just one may be
    // visible at a time.
    FFrameSecondaire->hide();
    FOngletsParametres->setCurrentWidget(FTabSheetPublication);
}

TFrameParametresServeurDonnees::~TFrameParametresServeurDonnees()
{
    // The content is destroyed with the members after this body, before the base widget frees its
    // child controls, so the list must let go of it here.
    FListeUtilisateurs->Modele().DetacherContenu();
}

bool TFrameParametresServeurDonnees::OngletUtilisateursVisible() const
{
    return FOngletsParametres->isTabVisible(FOngletsParametres->indexOf(FTabSheetUtilisateurs));
}

void TFrameParametresServeurDonnees::Initialiser(uint32_t AServeurDonnees, uint32_t AServeurSecondaire, int AHauteur,
                                                 int ALargeur)
{
    // Hidden until the last line, so that the intermediate sizes and tabs are not displayed.
    FOngletsParametres->hide();
    FNumeroServeurDonnees = AServeurDonnees;
    FNumeroServeurSecondaire = AServeurSecondaire;
    resize(ALargeur, AHauteur);
    FOngletsParametres->setGeometry(0, 0, std::max(ALargeur - 5, 0), std::max(AHauteur - 3, 0));
    // Read after the resize, so that the panels follow the new page: a width of 400 gives them
    // 385, and one under 15 gives 0.
    const QRect page = FOngletsParametres->ZonePage();
    for (TKXSkinPanel* p : {FPanelParametresPublication, FPanelUtilisateurs})
        p->setGeometry(5, 5, std::max(page.width() - 15, 0), std::max(page.height() - 10, 0));
    FOngletsParametres->setTabText(FOngletsParametres->indexOf(FTabSheetPublication),
                                   FrameParametresServeurDonnees_RS_ParametresPublication());
    FOngletsParametres->setTabText(FOngletsParametres->indexOf(FTabSheetUtilisateurs),
                                   FrameParametresServeurDonnees_RS_ParametresUtilisateur());
    // Delays the destruction by one call: with plannings shown in turn, the second call keeps the
    // first content here, and the third destroys it while keeping the second. The content
    // destroyed was already detached by an earlier call.
    FContenuUtilisateursRemplace = std::move(FContenuUtilisateurs);
    TListeSelec& u = FListeUtilisateurs->Modele();
    u.DetacherContenu();
    FFrameDonnees->setVisible(AServeurSecondaire == 0);
    FFrameSecondaire->setVisible(AServeurSecondaire != 0);
    const QSize taille = FPanelParametresPublication->size();
    if (AServeurSecondaire != 0) {
        FOngletsParametres->setTabVisible(FOngletsParametres->indexOf(FTabSheetUtilisateurs), false);
        // The current tab may be the one just hidden, so the remaining one is selected. The
        // planning branch leaves the current tab as it is.
        FOngletsParametres->setCurrentWidget(FTabSheetPublication);
        TypeServeurSecondaire s;
        (void)GetXiServeurSecondaire()->TryGetArticle(AServeurSecondaire, s);
        FFrameSecondaire->setGeometry(0, 0, taille.width(), taille.height());
        FFrameSecondaire->Initialiser(AServeurSecondaire, s.Etat);
    } else {
        TypeServeurDonnees d;
        (void)GetXiServeurDonnees()->TryGetArticle(AServeurDonnees, d);
        FContenuUtilisateurs = std::make_unique<TContenuSelecOV_Utilisateurs>(
            GetXiGroupeUtilisateurs(), AServeurDonnees, GetXiUtilisateur(), GetXiAffectationUtilisateur());
        FContenuUtilisateurs->SetUtilisateurConnecte(FUtilisateur);
        FContenuUtilisateurs->CouleurCategorie = FListeUtilisateurs->GetCouleurNiveau(0);
        // The callback lives in the content, which this frame owns, so the captured pointer stays
        // valid as long as the callback does.
        FContenuUtilisateurs->SelectionnerUtilisateurs = [this](uint32_t AGroupe, uint32_t AServeur) {
            return SelectionnerUtilisateursAAffecter(FListeUtilisateurs, AGroupe, AServeur);
        };
        // Attached once the user, colour and callback are set, so the list never works on a half
        // prepared content.
        u.AffecterContenu(FContenuUtilisateurs.get(), OptionsListeUtilisateursAffectes);
        FListeUtilisateurs->setGeometry(0, 0, FPanelUtilisateurs->width(), FPanelUtilisateurs->height());
        FOngletsParametres->setTabVisible(FOngletsParametres->indexOf(FTabSheetUtilisateurs), true);
        FFrameDonnees->setGeometry(0, 0, taille.width(), taille.height());
        FFrameDonnees->Initialiser(AServeurDonnees, d.Etat);
    }
    FOngletsParametres->show();
}

} // namespace orv
