/*
 * Edits how one planning is published: its name, the internal-network cards, and the address and
 * port used from outside. Initialiser records the server's number and state, passes them to the
 * presenter and calls Afficher, which reads the record from the user base and refills the
 * controls. A clicked field goes through ChampClique, which hands the text to one presenter method
 * and displays again; the name edit is handled by the event filter instead. Reads use the number
 * kept here and writes go through the presenter, so both have to designate the same server.
 */
#include "admin/widgets/FramesPublication.h"

#include "lists/widgets/CadreListeSelec.h"
#include "network/UtilitairesReseau.h"
#include "skin/widgets/KXLabel.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/Saisies.h"
#include "userbase/BaseXiUTI.h"

#include <QFontMetrics>
#include <QKeyEvent>

namespace orv {

namespace {

// Limits on the characters typed, not on the value: a port travels to the presenter as text.
constexpr int LongueurTexteServeurDonnees = 100;
constexpr int LongueurPortServeurDonnees = 30;

} // namespace

TFrameParametresPublicationServeurDonnees::TFrameParametresPublicationServeurDonnees(QWidget* AParent,
                                                                                     TKXbsSkinData* ASkinData,
                                                                                     uint32_t AUtilisateur)
    : TFramePublicationCommune(AParent, ASkinData, QStringLiteral("TFrameParametresPublicationServeurDonnees")),
      FPresentateur(AUtilisateur)
{
    FPanelNomPublication = Panneau(this, QStringLiteral("PanelNomPublication"));
    FLabelNomPublication = Libelle(FPanelNomPublication, QStringLiteral("LabelNomPublication"),
                                   FrameOV_ParametresPublicationServeurDonnees_RS_NomPublication());
    // The one field typed into directly: it is written when left.
    FEditNomPublication = new TKXbsSkinEdit(FPanelNomPublication);
    FEditNomPublication->setObjectName(QStringLiteral("EditNomPublication"));
    FEditNomPublication->installEventFilter(this);
    FLabelReseauInterne = Libelle(FPanelReseauInterne, QStringLiteral("LabelReseauInterne"),
                                  FrameOV_ParametresPublicationServeurDonnees_RS_PublicationReseauInterne());
    FPanelAccesExterieur = Panneau(this, QStringLiteral("PanelAccesExterieur"));
    FLabelAccesExterieur = Libelle(FPanelAccesExterieur, QStringLiteral("LabelAccesExterieur"),
                                   FrameOV_ParametresPublicationServeurDonnees_RS_AccesExterieur());
    // The caption stays empty until Afficher, since it quotes the machine's name from the record.
    FLabelURLPubliqueServeur = Libelle(FPanelAccesExterieur, QStringLiteral("LabelURLPubliqueServeur"), QString());
    FEditURLServeurExterne = Champ(FPanelAccesExterieur, QStringLiteral("EditURLServeurExterne"));
    FLabelPortTCPServeur =
        Libelle(FPanelAccesExterieur, QStringLiteral("LabelPortTCPServeur"), FramePublication_RS_PortEcoute());
    FEditTCPServeurExterne = Champ(FPanelAccesExterieur, QStringLiteral("EditTCPServeurExterne"));
    for (TKXLabel* titre : {FLabelNomPublication, FLabelReseauInterne, FLabelAccesExterieur}) {
        QFont gras = titre->font();
        gras.setBold(true);
        titre->setFont(gras);
    }

    // A function is kept rather than a count, so each display counts the addresses again.
    NombreAdressesMachine = [] { return size_t(GetAdressesIpLocales().size()); };
    RelierChoixReseau(FPresentateur);
}

// Callers need no null test: without a user base they get a default-constructed record.
TypeServeurDonnees TFrameParametresPublicationServeurDonnees::Lire() const
{
    TypeServeurDonnees serveur;
    if (TXiServeurDonnees* xi = GetXiServeurDonnees())
        xi->TryGetArticle(FServeurDonnees, serveur);
    return serveur;
}

void TFrameParametresPublicationServeurDonnees::Initialiser(uint32_t AServeurDonnees, TypeEtatServeur AEtat)
{
    FServeurDonnees = AServeurDonnees;
    FEtat = AEtat;
    FPresentateur.Initialiser(AServeurDonnees, AEtat);
    Afficher();
}

void TFrameParametresPublicationServeurDonnees::Afficher()
{
    // An early return added below would leave this flag set after the display.
    FAffichage = true;
    const TypeServeurDonnees serveur = Lire();
    const TypeParametresPublication& p = serveur.ParametresPublication;
    // The controller's machine decides which card panel a running planning shows.
    const size_t machine = NombreAdressesMachine ? NombreAdressesMachine() : 0;
    // The last two arguments are the comparisons machine < 2 and machine > 1. Exactly one is true:
    // 0 or 1 address gives the single card, 3 addresses the several-cards panel.
    AfficherCartes(serveur.NomSysteme, FEtat != TypeEtatServeur::ES_Arrete, machine<2, machine> 1);
    FLabelURLPubliqueServeur->setText(FrameOV_ParametresPublicationServeurDonnees_RS_URLPubliqueServeur() +
                                      QStringLiteral(" \"") + serveur.NomSysteme + QLatin1Char('"'));
    FEditNomPublication->setText(serveur.NomPublie);
    FEditURLServeurExterne->setText(p.AdressePublique);
    FEditTCPServeurExterne->setText(p.PortTcpPublic);
    AfficherReseauInterne(FPresentateur, p, FServeurDonnees, 0);
    // Comes after the texts, because Disposer measures the captions to place the edits beside
    // them.
    Disposer();
    FAffichage = false;
}

// The comparison ignores outer spaces: with "Plan A" stored, " Plan A " writes nothing and the
// edit returns to "Plan A". Otherwise the edit takes whatever ModifierNomPublie returns.
void TFrameParametresPublicationServeurDonnees::QuitterNomPublication()
{
    if (FSortieNom || !FEditNomPublication->isEnabled() || FEditNomPublication->isReadOnly())
        return;
    // The refusal's message takes the focus away again: one exit at a time.
    FSortieNom = true;
    const QString texte = FEditNomPublication->text();
    // An unchanged name is not written again; an empty one is always refused with its message.
    if (texte.trimmed().isEmpty() || texte.trimmed() != Lire().NomPublie)
        FEditNomPublication->setText(FPresentateur.ModifierNomPublie(texte));
    else
        FEditNomPublication->setText(Lire().NomPublie);
    FSortieNom = false;
}

bool TFrameParametresPublicationServeurDonnees::eventFilter(QObject* AObjet, QEvent* AEvenement)
{
    if (AObjet == FEditNomPublication) {
        if (AEvenement->type() == QEvent::FocusOut)
            QuitterNomPublication();
        else if (AEvenement->type() == QEvent::KeyPress) {
            const int touche = static_cast<QKeyEvent*>(AEvenement)->key();
            if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
                // The other fields open on a click: Enter leaves the name to the frame.
                setFocus();
                // Covers the case where setFocus moves no focus. If a FocusOut already ran the
                // exit, this pass compares the text it left with the record.
                QuitterNomPublication();
                return true;
            }
        }
    }
    return TFramePublicationCommune::eventFilter(AObjet, AEvenement);
}

void TFrameParametresPublicationServeurDonnees::ChampClique(TKXbsSkinEdit& AEdit)
{
    QString texte = AEdit.text();
    const bool port = &AEdit == FEdit1CRPort || &AEdit == FEditPCRPortEcoute || &AEdit == FEditTCPServeurExterne;
    if (!SaisirTexte(AEdit, port ? LongueurPortServeurDonnees : LongueurTexteServeurDonnees, texte))
        return;
    // Tested before port, which is also true for this edit; the other order would send the public
    // port to ModifierPortEcoute.
    if (&AEdit == FEditTCPServeurExterne)
        (void)FPresentateur.ModifierPortPublic(texte);
    else if (port)
        (void)FPresentateur.ModifierPortEcoute(texte);
    else if (&AEdit == FEdit1CRNom || &AEdit == FEditPCRNom)
        (void)FPresentateur.ModifierNomMachine(texte);
    else if (&AEdit == FEditURLServeurExterne)
        (void)FPresentateur.ModifierAdressePublique(texte);
    else if (&AEdit == FEdit1CRAdresseIP)
        (void)FPresentateur.ModifierAdresseUnique(texte);
    // The presenter's answers are ignored above because the fields are refilled from the record,
    // whatever became of the input.
    Afficher();
}

void TFrameParametresPublicationServeurDonnees::Disposer()
{
    const int largeur = width();
    const int hauteur = 22;
    const auto texte = [](const QWidget* AControle) {
        // The cast is unchecked, so only labels may be passed.
        return QFontMetrics(AControle->font()).horizontalAdvance(static_cast<const QLabel*>(AControle)->text()) + 2;
    };
    FPanelNomPublication->setGeometry(0, 0, largeur, 34);
    FLabelNomPublication->setGeometry(10, 9, texte(FLabelNomPublication), 18);
    const int gaucheNom = FLabelNomPublication->geometry().right() + 6;
    // Takes the room left, between 80 and 500 pixels. With gaucheNom at 200, a frame 600 wide
    // gives 390, one 900 wide gives 500 and one 250 wide gives 80.
    FEditNomPublication->setGeometry(gaucheNom, 6, std::min(500, std::max(largeur - gaucheNom - 10, 80)), hauteur);

    FLabelReseauInterne->setGeometry(10, 4, std::max(largeur - 20, 0), 18);
    // The cards start under the title at 26. The bottom returned is relative to the panel, so it
    // serves directly as its height.
    const int basCartes = DisposerCartes(26, largeur);
    FPanelReseauInterne->setGeometry(0, 40, largeur, basCartes);

    // Follows the height of the cards: a panel 200 high starting at 40 has its bottom at 239, so
    // this one starts at 245.
    FPanelAccesExterieur->setGeometry(0, FPanelReseauInterne->geometry().bottom() + 6, largeur, 84);
    FLabelAccesExterieur->setGeometry(10, 4, std::max(largeur - 20, 0), 18);
    FLabelURLPubliqueServeur->setGeometry(30, 31, texte(FLabelURLPubliqueServeur), 18);
    const int gaucheUrl = FLabelURLPubliqueServeur->geometry().right() + 6;
    FEditURLServeurExterne->setGeometry(gaucheUrl, 28, std::min(500, std::max(largeur - gaucheUrl - 10, 80)), hauteur);
    FLabelPortTCPServeur->setGeometry(30, 57, texte(FLabelPortTCPServeur), 18);
    FEditTCPServeurExterne->setGeometry(FLabelPortTCPServeur->geometry().right() + 6, 54, 70, hauteur);
}

} // namespace orv
