/*
 * Edits how one secondary server is published: listening address and port, root, protocol and
 * public URL. Initialiser stores the number and state, gives them to the presenter and calls
 * Afficher, which reads the record and fills both card panels. Text fields reach the presenter
 * through ChampClique and the protocol buttons through callbacks connected in the constructor.
 * Root and protocol controls exist once per card panel, and either copy writes the same setting.
 * Layout runs at the end of a display because positions depend on the captions' widths.
 */
#include "admin/widgets/FramesPublication.h"

#include "lists/widgets/CadreListeSelec.h"
#include "skin/widgets/KXLabel.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/Saisies.h"
#include "userbase/BaseXiUTI.h"

#include <QFontMetrics>
#include <algorithm>

namespace orv {

namespace {

constexpr int LongueurTexteServeurSecondaire = 100;
constexpr int LongueurPortServeurSecondaire = 30;

// Measures in the label's current font, so a label has to be made bold before it is measured. The
// 2 extra pixels are a margin.
int LargeurLibelleSecondaire(const TKXLabel* ALabel)
{
    return QFontMetrics(ALabel->font()).horizontalAdvance(ALabel->text()) + 2;
}

} // namespace

TFrameParametresPublicationServeurSecondaire::TFrameParametresPublicationServeurSecondaire(QWidget* AParent,
                                                                                           TKXbsSkinData* ASkinData,
                                                                                           uint32_t AUtilisateur)
    : TFramePublicationCommune(AParent, ASkinData, QStringLiteral("TFrameParametresPublicationServeurSecondaire")),
      FPresentateur(AUtilisateur)
{
    // Makes room for the protocol row, which Disposer places at 78 with a height of 24: it ends at
    // 102, beyond the common height of 80.
    FHauteurUneCarte = 106;
    FLabelTitreConfiguration = Libelle(FPanelReseauInterne, QStringLiteral("LabelTitreConfiguration"), QString());
    // This bold copy also serves FLabelURLPublique further down.
    QFont gras = FLabelTitreConfiguration->font();
    gras.setBold(true);
    FLabelTitreConfiguration->setFont(gras);
    FLabel1CRPrefixe = Libelle(FPanelUneCarteReseau, QStringLiteral("Label1CRPrefixe"),
                               FrameOV_ParametresPublicationServeurSecondaire_RS_Racine());
    FEdit1CRPrefixe = Champ(FPanelUneCarteReseau, QStringLiteral("Edit1CRPrefixe"));
    FPanel1CRChoixProtocole = Panneau(FPanelUneCarteReseau, QStringLiteral("Panel1CRChoixProtocole"));
    FLabel1CRChoixProtocole = Libelle(FPanel1CRChoixProtocole, QStringLiteral("Label1CRChoixProtocole"),
                                      FrameOV_ParametresPublicationServeurSecondaire_RS_ChoixProtocole());
    FRB1CRHTTP = Radio(FPanel1CRChoixProtocole, QStringLiteral("RB1CRHTTP"),
                       FrameOV_ParametresPublicationServeurSecondaire_RS_HTTP());
    FRB1CRHTTPS = Radio(FPanel1CRChoixProtocole, QStringLiteral("RB1CRHTTPS"),
                        FrameOV_ParametresPublicationServeurSecondaire_RS_HTTPS());
    FLabelPCRPrefixe = Libelle(FPanelPCRParametres, QStringLiteral("LabelPCRPrefixe"),
                               FrameOV_ParametresPublicationServeurSecondaire_RS_Racine());
    FEditPCRPrefixe = Champ(FPanelPCRParametres, QStringLiteral("EditPCRPrefixe"));
    FPanelPCRChoixProtocole = Panneau(FPanelPCRParametres, QStringLiteral("PanelPCRChoixProtocole"));
    FLabelPCRChoixProtocole = Libelle(FPanelPCRChoixProtocole, QStringLiteral("LabelPCRChoixProtocole"),
                                      FrameOV_ParametresPublicationServeurSecondaire_RS_ChoixProtocole());
    FRBPCRHTTP = Radio(FPanelPCRChoixProtocole, QStringLiteral("RBPCRHTTP"),
                       FrameOV_ParametresPublicationServeurSecondaire_RS_HTTP());
    FRBPCRHTTPS = Radio(FPanelPCRChoixProtocole, QStringLiteral("RBPCRHTTPS"),
                        FrameOV_ParametresPublicationServeurSecondaire_RS_HTTPS());
    FPanelAccesExterieur = Panneau(this, QStringLiteral("PanelAccesExterieur"));
    FLabelURLPublique = Libelle(FPanelAccesExterieur, QStringLiteral("LabelURLPublique"), QString());
    FLabelURLPublique->setFont(gras);
    FLabelAdressePublique = Libelle(FPanelAccesExterieur, QStringLiteral("LabelAdressePublique"),
                                    FrameOV_ParametresPublicationServeurSecondaire_RS_TitreAdressePublique());
    FEditURLServeurExterne = Champ(FPanelAccesExterieur, QStringLiteral("EditURLServeurExterne"));

    RelierChoixReseau(FPresentateur);
    // Both card panels write the same setting, false for HTTP and true for HTTPS, so the choice
    // does not depend on which panel is showing.
    RelierRadio(FRB1CRHTTP, [this] { FPresentateur.ChoisirChiffre(false); });
    RelierRadio(FRBPCRHTTP, [this] { FPresentateur.ChoisirChiffre(false); });
    RelierRadio(FRB1CRHTTPS, [this] { FPresentateur.ChoisirChiffre(true); });
    RelierRadio(FRBPCRHTTPS, [this] { FPresentateur.ChoisirChiffre(true); });
}

// Reads the record afresh at each call; without a user base the result is a default-constructed
// one.
TypeServeurSecondaire TFrameParametresPublicationServeurSecondaire::Lire() const
{
    TypeServeurSecondaire serveur;
    if (TXiServeurSecondaire* xi = GetXiServeurSecondaire())
        xi->TryGetArticle(FServeurSecondaire, serveur);
    return serveur;
}

void TFrameParametresPublicationServeurSecondaire::Initialiser(uint32_t AServeurSecondaire, TypeEtatServeur AEtat)
{
    FServeurSecondaire = AServeurSecondaire;
    FEtat = AEtat;
    // The presenter has to know the server before Afficher, which asks it for the title, the URL
    // and the card choice.
    FPresentateur.Initialiser(AServeurSecondaire, AEtat);
    Afficher();
}

void TFrameParametresPublicationServeurSecondaire::Afficher()
{
    FAffichage = true;
    const TypeServeurSecondaire serveur = Lire();
    const TypeParametresPublication& p = serveur.ParametresPublication;
    // Here the publication's own addresses decide which card panel a running one shows.
    const auto nombre = p.AdressesIPLocale.size();
    // The two last arguments are nombre < 2 and nombre > 1. An empty address list therefore counts
    // as a single card, and two addresses select the several-cards panel.
    AfficherCartes(serveur.NomPublie, FEtat != TypeEtatServeur::ES_Arrete, nombre<2, nombre> 1);
    FLabelTitreConfiguration->setText(FPresentateur.TitreConfiguration());
    // A plain replacement, not a format call: a percent sign in the published name is kept as it
    // is. The name Web gives URL publique de "Web".
    FLabelURLPublique->setText(FrameOV_ParametresPublicationServeurSecondaire_RS_LabelURLPublique().replace(
        QLatin1String("%s"), serveur.NomPublie));
    // Both pairs are set, including the one in the panel that is not in use, so they agree if the
    // card choice changes.
    if (p.Chiffre) {
        CocherSansClic(FRB1CRHTTPS, FRB1CRHTTP);
        CocherSansClic(FRBPCRHTTPS, FRBPCRHTTP);
    } else {
        CocherSansClic(FRB1CRHTTP, FRB1CRHTTPS);
        CocherSansClic(FRBPCRHTTP, FRBPCRHTTPS);
    }
    // The URL is asked of the presenter instead of being taken from the record read above.
    FEditURLServeurExterne->setText(FPresentateur.ActualiserUrl());
    const bool une = FPresentateur.UneCarte();
    // The root appears only in the card that applies; the other edit is emptied so that it cannot
    // show a stale value.
    FEdit1CRPrefixe->setText(une ? p.Racine : QString());
    FEditPCRPrefixe->setText(une ? QString() : p.Racine);
    // The planning's number is 0 here: the address list is attached to the secondary server.
    AfficherReseauInterne(FPresentateur, p, 0, FServeurSecondaire);
    Disposer();
    FAffichage = false;
}

void TFrameParametresPublicationServeurSecondaire::ChampClique(TKXbsSkinEdit& AEdit)
{
    QString texte = AEdit.text();
    const bool port = &AEdit == FEdit1CRPort || &AEdit == FEditPCRPortEcoute;
    // A cancelled input leaves before any write or new display.
    if (!SaisirTexte(AEdit, port ? LongueurPortServeurSecondaire : LongueurTexteServeurSecondaire, texte))
        return;
    if (port)
        (void)FPresentateur.ModifierPortEcoute(texte);
    else if (&AEdit == FEdit1CRPrefixe || &AEdit == FEditPCRPrefixe)
        (void)FPresentateur.ModifierRacine(texte);
    else if (&AEdit == FEdit1CRNom || &AEdit == FEditPCRNom)
        (void)FPresentateur.ModifierNomMachine(texte);
    else if (&AEdit == FEdit1CRAdresseIP)
        (void)FPresentateur.ModifierAdresseUnique(texte);
    else if (&AEdit == FEditURLServeurExterne)
        (void)FPresentateur.ModifierUrlPublique(texte);
    // Runs after a refusal as well, putting the stored values back in the fields.
    Afficher();
}

void TFrameParametresPublicationServeurSecondaire::Disposer()
{
    const int largeur = width();
    FLabelTitreConfiguration->setGeometry(10, 4, std::max(largeur - 20, 0), 18);
    // Has to precede the root's placement, which reads the geometry of the port edits.
    const int basCartes = DisposerCartes(26, largeur);
    FPanelReseauInterne->setGeometry(0, 4, largeur, basCartes);
    // The root stands 10 pixels after its card's port, its edit 5 pixels after the label's text.
    const auto racine = [](TKXLabel* ALabel, TKXbsSkinEdit* AEdit, const TKXbsSkinEdit* APort) {
        const QRect port = APort->geometry();
        ALabel->setGeometry(port.right() + 11, port.top() + 3, LargeurLibelleSecondaire(ALabel), 18);
        const int gauche = ALabel->geometry().left() + LargeurLibelleSecondaire(ALabel) + 5;
        // As wide as its panel leaves it, at most 120 pixels.
        const int reste = AEdit->parentWidget() ? AEdit->parentWidget()->width() - gauche - 5 : 120;
        // With the edit starting at 330, a panel 500 wide leaves 165, cut to 120; one 400 wide
        // leaves 65, used as it is; one 360 wide leaves 25, raised to 40.
        AEdit->setGeometry(gauche, port.top(), std::clamp(reste, 40, 120), port.height());
    };
    racine(FLabel1CRPrefixe, FEdit1CRPrefixe, FEdit1CRPort);
    racine(FLabelPCRPrefixe, FEditPCRPrefixe, FEditPCRPortEcoute);
    // Lays the row out from left to right and sizes the panel from its last button. A label 120
    // wide puts HTTP at 128 and HTTPS at 195, whose right edge at 264 gives a panel 268 wide.
    const auto protocole = [](TKXSkinPanel* APanel, TKXLabel* ALabel, TKXSkinRadioButton* AHttp,
                              TKXSkinRadioButton* AHttps, int AX, int AY) {
        ALabel->setGeometry(0, 3, LargeurLibelleSecondaire(ALabel), 18);
        AHttp->setGeometry(ALabel->width() + 8, 2, 60, 20);
        AHttps->setGeometry(AHttp->geometry().right() + 8, 2, 70, 20);
        APanel->setGeometry(AX, AY, AHttps->geometry().right() + 4, 24);
    };
    // The two positions are relative to different parents, the single card's panel and the
    // several-cards parameters, hence the different offsets. Moving the first one down calls for a
    // larger FHauteurUneCarte.
    protocole(FPanel1CRChoixProtocole, FLabel1CRChoixProtocole, FRB1CRHTTP, FRB1CRHTTPS, 30, 78);
    protocole(FPanelPCRChoixProtocole, FLabelPCRChoixProtocole, FRBPCRHTTP, FRBPCRHTTPS, 0, 106);

    // Starts from the bottom of the panel above, so it moves with the height of the cards.
    FPanelAccesExterieur->setGeometry(0, FPanelReseauInterne->geometry().bottom() + 6, largeur, 60);
    FLabelURLPublique->setGeometry(10, 4, LargeurLibelleSecondaire(FLabelURLPublique) + 5, 18);
    FLabelAdressePublique->setGeometry(30, 31, LargeurLibelleSecondaire(FLabelAdressePublique), 18);
    const int gauche = FLabelAdressePublique->geometry().right() + 6;
    // Fills the remaining width between 80 and 500 pixels: a frame 600 wide with gauche at 150
    // gives 440.
    FEditURLServeurExterne->setGeometry(gauche, 28, std::min(500, std::max(largeur - gauche - 10, 80)), 22);
}

} // namespace orv
