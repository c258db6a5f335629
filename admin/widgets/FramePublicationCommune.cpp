/*
 * Builds and runs the internal network part shared by the planning's and the publication's frames:
 * one network card with its fields, or several cards with a list of addresses and a choice of the
 * one to listen on. The controls hold no settings of their own. A choice by the user goes to the
 * presenter through the actions set by RelierChoixReseau, then Afficher brings the presenter's
 * state back to the screen, with AfficherReseauInterne filling the fields, the combo, the control
 * states and the list. Positions are computed by hand in DisposerCartes, which takes into account
 * the panels visible at that moment.
 */
#include "admin/widgets/FramesPublication.h"

#include "admin/widgets/ControlesPlaces.h"
#include "lists/widgets/CadreListeSelec.h"
#include "skin/widgets/KXLabel.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/Saisies.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

namespace orv {

namespace {

constexpr int HauteurLignePublication = 22;
// Also sizes the panel around the list, which is 20 pixels wider than this column: 220 in all.
constexpr int LargeurListeAdressesPublication = 200;

// Measured in the control's own font, so the computed positions follow a change of font or of
// text.
int LargeurTextePublication(const QWidget* AControle, const QString& ATexte)
{
    return QFontMetrics(AControle->font()).horizontalAdvance(ATexte);
}

} // namespace

// The object names are more than labels for tests: AppliquerEtats finds the controls by them, so a
// name changed here must change in the presenters' states too.
TFramePublicationCommune::TFramePublicationCommune(QWidget* AParent, TKXbsSkinData* ASkinData, const QString& ANom)
    : TKXSkinFrame(AParent, ASkinData)
{
    setObjectName(ANom);
    FPanelReseauInterne = Panneau(this, QStringLiteral("PanelReseauInterne"));
    FPanelUneCarteReseau = Panneau(FPanelReseauInterne, QStringLiteral("PanelUneCarteReseau"));
    // The label and the radio button below start empty and share one place in the panel;
    // AfficherCartes gives both the same text and shows one of them.
    FLabelUneCarteReseau = Libelle(FPanelUneCarteReseau, QStringLiteral("LabelUneCarteReseau"), QString());
    FRBUneCarteReseau = Radio(FPanelUneCarteReseau, QStringLiteral("RBUneCarteReseau"), QString());
    FLabel1CRAdresseIP =
        Libelle(FPanelUneCarteReseau, QStringLiteral("Label1CRAdresseIP"), FramePublication_RS_AdresseIP());
    FEdit1CRAdresseIP = Champ(FPanelUneCarteReseau, QStringLiteral("Edit1CRAdresseIP"));
    FLabel1CRNom = Libelle(FPanelUneCarteReseau, QStringLiteral("Label1CRNom"), FramePublication_RS_Nom());
    FEdit1CRNom = Champ(FPanelUneCarteReseau, QStringLiteral("Edit1CRNom"));
    FLabel1CRPort = Libelle(FPanelUneCarteReseau, QStringLiteral("Label1CRPort"), FramePublication_RS_PortEcoute());
    FEdit1CRPort = Champ(FPanelUneCarteReseau, QStringLiteral("Edit1CRPort"));

    FPanelPlusieursCartesReseau = Panneau(FPanelReseauInterne, QStringLiteral("PanelPlusieursCartesReseau"));
    FLabelPlusieursCartesReseau =
        Libelle(FPanelPlusieursCartesReseau, QStringLiteral("LabelPlusieursCartesReseau"), QString());
    FRBPlusieursCartesReseau = Radio(FPanelPlusieursCartesReseau, QStringLiteral("RBPlusieursCartesReseau"), QString());
    FPanelPCRListe = Panneau(FPanelPlusieursCartesReseau, QStringLiteral("PanelPCRListe"));
    FPanelPCRParametres = Panneau(FPanelPlusieursCartesReseau, QStringLiteral("PanelPCRParametres"));
    FLabelPCREcouterSur =
        Libelle(FPanelPCRParametres, QStringLiteral("LabelPCREcouterSur"), FramePublication_RS_EcouterSur());
    FRBPCRToutesLesAdresses =
        Radio(FPanelPCRParametres, QStringLiteral("RBPCRToutesLesAdresses"), FramePublication_RS_ToutesLesAdresses());
    FRBPCRUniquementAdresse =
        Radio(FPanelPCRParametres, QStringLiteral("RBPCRUniquementAdresse"), FramePublication_RS_UniquementAdresse());
    FCBPCRUniquementAdresse = new TKXbsSkinComboBox(FPanelPCRParametres);
    FCBPCRUniquementAdresse->setObjectName(QStringLiteral("CBPCRUniquementAdresse"));
    FLabelPCRNom = Libelle(FPanelPCRParametres, QStringLiteral("LabelPCRNom"), FramePublication_RS_Nom());
    FEditPCRNom = Champ(FPanelPCRParametres, QStringLiteral("EditPCRNom"));
    FLabelPCRPortEcoute =
        Libelle(FPanelPCRParametres, QStringLiteral("LabelPCRPortEcoute"), FramePublication_RS_PortEcoute());
    FEditPCRPortEcoute = Champ(FPanelPCRParametres, QStringLiteral("EditPCRPortEcoute"));

    FListeAdressesIP = new TCadreListeSelec(FPanelPCRListe, this);
    FListeAdressesIP->setObjectName(QStringLiteral("ListeAdressesIP"));
    TListeSelec& l = FListeAdressesIP->Modele();
    l.DefinirLignesTitre({1.0});
    l.DefinirColonnes({0}, {LargeurListeAdressesPublication});
    l.SetColonnesEdition({0}, {0});
    FListeAdressesIP->ConstruireColonnes();
    // The input opens over the cell's rectangle in the list. ATouche goes back to the caller,
    // whereas SaisirTexte drops the key that it receives.
    FContenuAdressesIP.Saisie = [this](const QRect& ARect, int AMax, QString& ATexte, TypeToucheDeValidation& ATouche) {
        return SaisirDansRectangle(FListeAdressesIP, ARect, AMax, true, false, FiltreToucheRetourTabulation, true,
                                   ATouche, ATexte);
    };
}

TFramePublicationCommune::~TFramePublicationCommune()
{
    // The list is freed by Qt after this destructor: it must not reach the content any more.
    FListeAdressesIP->Modele().DetacherContenu();
}

TKXLabel* TFramePublicationCommune::Libelle(QWidget* AParent, const QString& ANom, const QString& ATexte)
{
    TKXLabel* l = ControleNomme<TKXLabel>(AParent, ANom);
    l->setText(ATexte);
    return l;
}

TKXbsSkinEdit* TFramePublicationCommune::Champ(QWidget* AParent, const QString& ANom)
{
    TKXbsSkinEdit* e = ControleNomme<TKXbsSkinEdit>(AParent, ANom);
    // Its value changes through the input over it only.
    e->setFocusPolicy(Qt::NoFocus);
    // As the edit refuses the focus, a click is what leads to its input, by way of CliquerChamp
    // and its checks.
    new TClicControle(
        e, [this, e] { CliquerChamp(*e); }, true);
    return e;
}

TKXSkinRadioButton* TFramePublicationCommune::Radio(QWidget* AParent, const QString& ANom, const QString& ATexte)
{
    TKXSkinRadioButton* r = ControleNomme<TKXSkinRadioButton>(AParent, ANom);
    r->SetCaption(ATexte);
    return r;
}

TKXSkinPanel* TFramePublicationCommune::Panneau(QWidget* AParent, const QString& ANom)
{
    return ControleNomme<TKXSkinPanel>(AParent, ANom);
}

// Sets both buttons of a pair explicitly. The two card choices sit in different panels, so neither
// can count on a common parent to uncheck the other.
void TFramePublicationCommune::CocherSansClic(TKXSkinRadioButton* AOui, TKXSkinRadioButton* ANon)
{
    AOui->SetCheckedSansClic(true);
    ANon->SetCheckedSansClic(false);
}

// Ends the input under way before testing the field, so that the test sees the state which that
// input leaves behind. A disabled or read-only field stops here and ChampClique is not called.
void TFramePublicationCommune::CliquerChamp(TKXbsSkinEdit& AEdit)
{
    (void)TerminerSaisieEnCours(true);
    if (!AEdit.isEnabled() || AEdit.isReadOnly())
        return;
    ChampClique(AEdit);
}

// Saisir, when set, replaces the on-screen input entirely and its result is returned as is.
// Otherwise the input covers the edit, whose geometry is relative to its parent, which is why the
// parent is passed and not the edit.
bool TFramePublicationCommune::SaisirTexte(TKXbsSkinEdit& AEdit, int ALongueur, QString& ATexte)
{
    if (Saisir)
        return Saisir(AEdit, ALongueur, ATexte);
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
    return SaisirDansRectangle(AEdit.parentWidget(), AEdit.geometry(), ALongueur, true, false,
                               FiltreToucheRetourTabulation, false, touche, ATexte);
}

void TFramePublicationCommune::AppliquerEtats(const std::vector<TypeEtatControlePublication>& AEtats)
{
    for (const TypeEtatControlePublication& e : AEtats) {
        // The list is left to AttacherListe, which turns its state into list options as well as
        // enabling it.
        if (e.Controle == QLatin1String("ListeAdressesIP"))
            continue;
        // A name with no matching control is skipped, so a state may be given for a control that
        // this frame does not have.
        auto* controle = findChild<QWidget*>(e.Controle);
        if (controle == nullptr)
            continue;
        controle->setEnabled(e.Active);
        // Read-only applies to edits alone; for other controls just the enabled state counts.
        if (auto* edit = dynamic_cast<TKXbsSkinEdit*>(controle))
            edit->setReadOnly(e.LectureSeule);
    }
}

// With ALance false, both panels show with their radio buttons, whatever the last two arguments.
// With ALance true, labels replace the buttons and each panel follows its own argument: true then
// false leaves the one card panel alone.
void TFramePublicationCommune::AfficherCartes(const QString& ANomPoste, bool ALance, bool AUneCarteVisible,
                                              bool APlusieursVisibles)
{
    const QString une = FramePublication_RS_UneCarteReseau().replace(QLatin1String("%s"), ANomPoste);
    const QString plusieurs = FramePublication_RS_PlusieursCartesReseau().replace(QLatin1String("%s"), ANomPoste);
    FLabelUneCarteReseau->setText(une);
    FRBUneCarteReseau->SetCaption(une);
    FLabelPlusieursCartesReseau->setText(plusieurs);
    FRBPlusieursCartesReseau->SetCaption(plusieurs);
    // A running server is not moved from one card to several: the machine's cards are stated.
    FLabelUneCarteReseau->setVisible(ALance);
    FLabelPlusieursCartesReseau->setVisible(ALance);
    FRBUneCarteReseau->setVisible(!ALance);
    FRBPlusieursCartesReseau->setVisible(!ALance);
    FPanelUneCarteReseau->setVisible(!ALance || AUneCarteVisible);
    FPanelPlusieursCartesReseau->setVisible(!ALance || APlusieursVisibles);
}

void TFramePublicationCommune::RelierRadio(TKXSkinRadioButton* ABouton, std::function<void()> AAction)
{
    ABouton->OnClick = [this, ABouton, AAction](QObject*) {
        // Two cases are ignored: a click arriving while FAffichage is set, which comes from the
        // display and not from the user, and a button that ends up unchecked.
        if (FAffichage || !ABouton->Checked())
            return;
        (void)TerminerSaisieEnCours(true);
        // The order matters: the input under way is settled before the presenter's choice changes,
        // and the display is refreshed after it. The focus test that follows then sees the combo's
        // new enabled state.
        AAction();
        Afficher();
        // After "Uniquement l'adresse" the address is chosen next.
        if (ABouton == FRBPCRUniquementAdresse && FCBPCRUniquementAdresse->isEnabled())
            FCBPCRUniquementAdresse->setFocus();
    };
}

template <class TPresentateur>
void TFramePublicationCommune::RelierChoixReseau(TPresentateur& APresentateur)
{
    // The actions and the connection keep this pointer, not a copy, so the presenter must live as
    // long as the controls can be clicked.
    TPresentateur* presentateur = &APresentateur;
    RelierRadio(FRBUneCarteReseau, [presentateur] { presentateur->ChoisirUneCarte(); });
    RelierRadio(FRBPlusieursCartesReseau, [presentateur] { presentateur->ChoisirPlusieursCartes(); });
    RelierRadio(FRBPCRToutesLesAdresses, [presentateur] { presentateur->ChoisirEcoute(true, -1); });
    RelierRadio(FRBPCRUniquementAdresse, [this, presentateur] {
        // The current index is -1 when nothing is selected; it becomes 0, the first address. An
        // empty combo sends 0 too.
        presentateur->ChoisirEcoute(false, std::max(FCBPCRUniquementAdresse->currentIndex(), 0));
    });
    // The activated signal comes from the user's choice and not from setCurrentIndex, and it is
    // sent even when the same address is chosen again.
    QObject::connect(FCBPCRUniquementAdresse, &QComboBox::activated, this, [this, presentateur](int AIndex) {
        presentateur->ChoisirEcoute(false, AIndex);
        Afficher();
    });
}

// Copies the presenter's state to the controls. The states are applied after the fields and the
// combo are filled, and the list is attached last with its own state.
template <class TPresentateur>
void TFramePublicationCommune::AfficherReseauInterne(const TPresentateur& APresentateur,
                                                     const TypeParametresPublication& AParametres,
                                                     uint32_t AServeurDonnees, uint32_t AServeurSecondaire)
{
    const TypeParametresPublication& p = AParametres;
    const bool une = APresentateur.UneCarte();
    if (une)
        CocherSansClic(FRBUneCarteReseau, FRBPlusieursCartesReseau);
    else
        CocherSansClic(FRBPlusieursCartesReseau, FRBUneCarteReseau);
    // The side not chosen is blanked, so a value is never shown under both choices. The one card
    // field takes the first local address, and an empty list of addresses leaves it empty.
    FEdit1CRAdresseIP->setText(une && !p.AdressesIPLocale.empty() ? p.AdressesIPLocale.front() : QString());
    FEdit1CRPort->setText(une ? p.PortTcpEcoute : QString());
    FEdit1CRNom->setText(une ? p.NomMachineLocal : QString());
    FEditPCRNom->setText(une ? QString() : p.NomMachineLocal);
    FEditPCRPortEcoute->setText(une ? QString() : p.PortTcpEcoute);
    if (APresentateur.ToutesLesAdresses())
        CocherSansClic(FRBPCRToutesLesAdresses, FRBPCRUniquementAdresse);
    else
        CocherSansClic(FRBPCRUniquementAdresse, FRBPCRToutesLesAdresses);
    // Passed by reference to AdressesEcoute, which may set it; a value left at -1 shows the combo
    // with no address selected.
    int32_t selection = -1;
    const QStringList adresses = APresentateur.AdressesEcoute(selection);
    RemplirCombo(adresses, selection);
    AppliquerEtats(APresentateur.EtatsControles());
    const TypeEtatControlePublication liste = APresentateur.EtatControle(QStringLiteral("ListeAdressesIP"));
    // Editing needs a list that is both active and not read-only: an active, read-only list is
    // enabled but offers no creation, change or deletion.
    AttacherListe(AServeurDonnees, AServeurSecondaire, liste.Active, liste.Active && !liste.LectureSeule);
}

// The template bodies are in this source file, so other units can link just to the instances named
// here. A further presenter type needs its own two lines.
template void TFramePublicationCommune::RelierChoixReseau(TPresentateurPublicationServeurDonnees&);
template void TFramePublicationCommune::RelierChoixReseau(TPresentateurPublicationServeurSecondaire&);
template void TFramePublicationCommune::AfficherReseauInterne(const TPresentateurPublicationServeurDonnees&,
                                                              const TypeParametresPublication&, uint32_t, uint32_t);
template void TFramePublicationCommune::AfficherReseauInterne(const TPresentateurPublicationServeurSecondaire&,
                                                              const TypeParametresPublication&, uint32_t, uint32_t);

void TFramePublicationCommune::RemplirCombo(const QStringList& AAdresses, int32_t ASelection)
{
    // Filled without telling: only the user's choice writes.
    const QSignalBlocker bloqueur(FCBPCRUniquementAdresse);
    FCBPCRUniquementAdresse->clear();
    FCBPCRUniquementAdresse->addItems(AAdresses);
    // Set after the items, because Qt selects the first item when an empty combo is filled; -1
    // then removes that selection.
    FCBPCRUniquementAdresse->setCurrentIndex(ASelection);
}

void TFramePublicationCommune::AttacherListe(uint32_t AServeurDonnees, uint32_t AServeurSecondaire, bool AActive,
                                             bool AEditable)
{
    // The same content object serves for every display, so its numbers and active flag are updated
    // before it is attached again.
    FContenuAdressesIP.FNumeroServeurDonnees = AServeurDonnees;
    FContenuAdressesIP.FNumeroServeurSecondaire = AServeurSecondaire;
    FContenuAdressesIP.ListeActive = AActive;
    TypeOptionsListeSelec options = olsAvecHints | olsTitresGras;
    if (AEditable)
        options |= olsLigneCreation | olsModification | olsSuppression;
    FListeAdressesIP->Modele().AffecterContenu(&FContenuAdressesIP, options);
    FListeAdressesIP->setEnabled(AActive);
}

// Queued with this frame as context, so Qt drops the call if the frame is destroyed first.
void TFramePublicationCommune::SurModificationLigne(TListeSelec&, int32_t, int32_t)
{
    // A change of the addresses changes what the combo offers and the card rules; the list is
    // attached again once it has finished with its own change.
    QMetaObject::invokeMethod(
        this, [this] { Afficher(); }, Qt::QueuedConnection);
}

// Stacks the visible panels from ATop and returns the first free height below them. With both
// visible and ATop at 0, that is FHauteurUneCarte + 166; with neither, ATop comes back unchanged.
int TFramePublicationCommune::DisposerCartes(int ATop, int ALargeur)
{
    const int h = HauteurLignePublication;
    // Puts an edit just after its label: at AX 0, a text 40 wide gives a label of 42 and an edit
    // starting at 47. The label sits 3 lower to line up with the edit's text.
    const auto place = [](TKXLabel* ALabel, TKXbsSkinEdit* AEdit, int AX, int AY, int ALargeurEdit) {
        ALabel->setGeometry(AX, AY + 3, LargeurTextePublication(ALabel, ALabel->text()) + 2, 18);
        AEdit->setGeometry(ALabel->x() + ALabel->width() + 5, AY, ALargeurEdit, HauteurLignePublication);
    };
    const int largeur = std::max(ALargeur - 10, 0);
    int y = ATop;
    // Asks whether the panel would show with this frame, so the layout is also right before the
    // frame itself is on screen.
    if (FPanelUneCarteReseau->isVisibleTo(this)) {
        FRBUneCarteReseau->setGeometry(10, 2, largeur - 10, 20);
        FLabelUneCarteReseau->setGeometry(10, 2, largeur - 10, 20);
        // The address and the port share the larger of their labels' places.
        const int libelle = std::max(LargeurTextePublication(FLabel1CRAdresseIP, FLabel1CRAdresseIP->text()),
                                     LargeurTextePublication(FLabel1CRPort, FLabel1CRPort->text()));
        // With a widest label of 60, both labels are 62 wide and both edits start at 97, so the
        // two edits line up.
        FLabel1CRAdresseIP->setGeometry(30, 28, libelle + 2, 18);
        FEdit1CRAdresseIP->setGeometry(30 + libelle + 7, 25, 130, h);
        FLabel1CRPort->setGeometry(30, 54, libelle + 2, 18);
        FEdit1CRPort->setGeometry(30 + libelle + 7, 51, 70, h);
        // The name takes the rest of the row, between 60 and 350. With the address edit's right
        // edge at 226, a width of 500 gives 204, and one of 250 gives the minimum of 60.
        place(FLabel1CRNom, FEdit1CRNom, FEdit1CRAdresseIP->geometry().right() + 15, 25,
              std::min(350, std::max(largeur - FEdit1CRAdresseIP->geometry().right() - 70, 60)));
        FPanelUneCarteReseau->setGeometry(0, y, largeur, FHauteurUneCarte);
        y += FHauteurUneCarte;
    }
    if (FPanelPlusieursCartesReseau->isVisibleTo(this)) {
        FRBPlusieursCartesReseau->setGeometry(10, 2, largeur - 10, 20);
        FLabelPlusieursCartesReseau->setGeometry(10, 2, largeur - 10, 20);
        FPanelPCRListe->setGeometry(30, 26, LargeurListeAdressesPublication + 20, 110);
        FListeAdressesIP->setGeometry(0, 0, FPanelPCRListe->width(), FPanelPCRListe->height());
        // QRect's right edge is x + width - 1, here 249, so the settings start at 259. A width of
        // 500 leaves them 236; narrow frames keep 120 and may cut them off on the right.
        const int gauche = FPanelPCRListe->geometry().right() + 10;
        const int reste = std::max(largeur - gauche - 5, 120);
        FPanelPCRParametres->setGeometry(gauche, 26, reste, 136);
        FLabelPCREcouterSur->setGeometry(
            0, 3, LargeurTextePublication(FLabelPCREcouterSur, FLabelPCREcouterSur->text()) + 2, 18);
        FRBPCRToutesLesAdresses->setGeometry(FLabelPCREcouterSur->width() + 8, 2, 150, 20);
        FRBPCRUniquementAdresse->setGeometry(FLabelPCREcouterSur->width() + 8, 26, 150, 20);
        const int gaucheCombo = FRBPCRUniquementAdresse->geometry().right() + 5;
        // Bounded at both ends: from 224 in a panel of 400, the combo gets 171, while a panel of
        // 236 would leave 7 and gets 40 instead.
        FCBPCRUniquementAdresse->setGeometry(gaucheCombo, 25, std::clamp(reste - gaucheCombo - 5, 40, 350), h);
        place(FLabelPCRNom, FEditPCRNom, 0, 54, std::clamp(reste - 60, 40, 350));
        place(FLabelPCRPortEcoute, FEditPCRPortEcoute, 0, 80, 70);
        // The height covers the taller inner panel, which ends at 26 + 136 = 162, plus 4. It must
        // grow with that panel, here and in the line below.
        FPanelPlusieursCartesReseau->setGeometry(0, y, largeur, 166);
        y += 166;
    }
    return y;
}

// The controls have fixed positions and no Qt layout, so they are placed again at each change of
// size, once the base class has handled the event.
void TFramePublicationCommune::resizeEvent(QResizeEvent* AEvent)
{
    TKXSkinFrame::resizeEvent(AEvent);
    Disposer();
}

} // namespace orv
