/*
 * Builds the mail profile dialog and the command that opens it. The presenter holds the profiles
 * and their pending edits, and the list paints its names straight from it, so after a change the
 * list only needs its row count and a repaint. One settings frame serves all profiles: its values
 * are written back to the presenter before another row is selected, then it is loaded again for
 * the new row. Nothing reaches the service before "Valider". The command loads the profiles first,
 * then sets the mode and the service.
 */
#include "admin/messagerie/widgets/FicheGestionProfilsMessagerie.h"

#include "admin/messagerie/model/PresentateurParametresInternet.h"
#include "admin/messagerie/widgets/DialogueMessagerie.h"
#include "admin/messagerie/widgets/FrameParametresMessagerie.h"
#include "admin/widgets/ControlesPlaces.h"
#include "admin/widgets/DialogueArrondi.h"
#include "foundation/GestionMessageSimple.h"
#include "lists/model/Canvas.h"
#include "lists/widgets/KXSkinListe.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/ProprietaireFenetre.h"
#include "skin/widgets/Saisies.h"

#include <QApplication>
#include <QLabel>

namespace orv {

namespace {

// Taken off twice for the name column: 200 less two margins of 6 gives a list of 188, and 22 less
// for the bar leaves 166.
constexpr int LargeurPanelListeProfilsMessagerie = 200;
constexpr int HauteurPanelBoutonsProfilsMessagerie = 42;

void ErreurProfilsMessagerie(const QString& ATexte)
{
    (void)AfficherMessageSimple(true, ATexte, QString(), true, false, nullptr, {}, GMS_NoticeErreur);
}

} // namespace

// Builds the controls and wires the list's callbacks. The order counts at the end: SetModeEdition
// touches both the list and the settings panel, so it runs once they exist, and the dialog starts
// read-only.
TFicheGestionProfilsMessagerie::TFicheGestionProfilsMessagerie(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("FicheGestionProfilsMessagerie"));
    setWindowTitle(FicheGestionProfilsMessagerie_RS_Titre());
    const int largeur = TFrameParametresMessagerie::Largeur + LargeurPanelListeProfilsMessagerie;
    const int hauteur = TFrameParametresMessagerie::Hauteur + HauteurPanelBoutonsProfilsMessagerie;
    QWidget* client = HabillerDialogueArrondi(*this, {largeur, hauteur})->Client();

    FPanelListe = new TKXSkinPanel(client);
    FPanelListe->setObjectName(QStringLiteral("PanelListe"));
    FPanelListe->setGeometry(0, 0, LargeurPanelListeProfilsMessagerie, TFrameParametresMessagerie::Hauteur);
    FListeProfils = new TKXSkinListe(FPanelListe);
    FListeProfils->setObjectName(QStringLiteral("ListeProfils"));
    FListeProfils->setGeometry(6, 6, LargeurPanelListeProfilsMessagerie - 12, TFrameParametresMessagerie::Hauteur - 12);
    FListeProfils->SetAvecBoutonExportCSV(false);
    TZubStringList& l = FListeProfils->Liste();
    l.SetFixedCols(0);
    l.LibelleCreationCourt = FicheGestionProfilsMessagerie_RS_NouveauProfil();
    l.LibelleCreationLong = FicheGestionProfilsMessagerie_RS_NouveauProfil();
    FColonneNom = l.AjouterColonne(
        QStringLiteral("Nom"), 150, QString(),
        [this](TZubStringList& L, int32_t ACol, int32_t ARow, TypeToucheDeValidation&, bool& AModifie) {
            Saisir(ACol, ARow, L.EstLigneCreation(ARow), AModifie);
        },
        [this](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            // The name is read from the presenter at each paint and no copy is kept in the grid,
            // so the row must be turned from a grid row into a data row first.
            DessinerTexteMarge(*L.GetCanvasDessin(), ARect, 3, 3, FPresentateur.NomALaLigne(LigneDonnee(ARow)),
                               DT_LEFT);
        },
        {},
        [](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
            // Drawn in every state: the title once went blank while the creation row was typed in.
            L.GetCanvasDessin()->Font.setBold(true);
            DessinerTexte(*L.GetCanvasDessin(), ARect, FicheGestionProfilsMessagerie_RS_Nom(), DT_CENTER | DT_VCENTER);
            // The same canvas serves for other cells, so the bold is taken off again once the
            // title is drawn.
            L.GetCanvasDessin()->Font.setBold(false);
        });
    l.SetOrdreEdition(FColonneNom, 1);
    // The list's width less its vertical bar: the names fill it without a horizontal scroll.
    l.SetLargeurColParNum(FColonneNom, LargeurPanelListeProfilsMessagerie - 12 - 22);
    // Leaving a profile keeps what the frame holds for it, or refuses to leave.
    l.SurRequeteSelection = [this](TZubCustomAbstractList&, const TListCoord&) { return EnregistrerProfilCourant(); };
    // Starting a new profile also leaves the current one, so it goes through the same save and can
    // be refused in the same way.
    l.SurRequeteCreation = l.SurRequeteSelection;
    // Actualiser raises FAffichage while it changes the row count. A selection event coming from
    // that change is ignored, else the frame would be reloaded over what is being typed.
    l.SurSelection = [this](TZubCustomAbstractList&) {
        if (!FAffichage)
            ListeProfilsSurSelection();
    };
    l.SurSuppression = [this](TZubCustomAbstractList&) { ListeProfilsSurSuppression(); };
    l.SurAccederInfoFantome = [this](TZubCustomAbstractList& L, int32_t, int32_t) {
        return L.NombreLignesSelectionnees() > 0 ? FPresentateur.NomALaLigne(int(L.GetLigneSelectionnee(1)))
                                                 : QString();
    };

    FPanelParametres = new TKXSkinPanel(client);
    FPanelParametres->setObjectName(QStringLiteral("PanelParametres"));
    FPanelParametres->setGeometry(LargeurPanelListeProfilsMessagerie, 0, TFrameParametresMessagerie::Largeur,
                                  TFrameParametresMessagerie::Hauteur);
    // The label and the frame fill the same rectangle. One of them is shown at a time, the frame
    // when a profile is selected and the label otherwise.
    FLabelParametres = new QLabel(FicheGestionProfilsMessagerie_RS_SelectionnerProfil(), FPanelParametres);
    FLabelParametres->setObjectName(QStringLiteral("LabelParametres"));
    FLabelParametres->setAlignment(Qt::AlignCenter);
    FLabelParametres->setGeometry(FPanelParametres->rect());
    FFrame = new TFrameParametresMessagerie(FPanelParametres);
    FFrame->setGeometry(FPanelParametres->rect());
    FFrame->hide();

    FPanelBoutons = new TKXSkinPanel(client);
    FPanelBoutons->setObjectName(QStringLiteral("PanelBoutons"));
    FPanelBoutons->setGeometry(0, TFrameParametresMessagerie::Hauteur, largeur, HauteurPanelBoutonsProfilsMessagerie);
    // Places run back from the right edge: 98 is the width of 90 plus a margin of 8, and 196 is
    // twice that, which leaves 8 between the two buttons.
    FBtnValider =
        ControleTitrePlace<TKXbsSkinButton>(FPanelBoutons, QStringLiteral("BtnValider"),
                                            FicheGestionProfilsMessagerie_RS_Valider(), {largeur - 98, 8, 90, 26});
    FBtnValider->OnClick = [this](QObject*) { BtnValiderClick(); };
    FBtnAnnuler =
        ControleTitrePlace<TKXbsSkinButton>(FPanelBoutons, QStringLiteral("BtnAnnuler"),
                                            FicheGestionProfilsMessagerie_RS_Annuler(), {largeur - 196, 8, 90, 26});
    FBtnAnnuler->SetCancel(true);
    FBtnAnnuler->OnClick = [this](QObject*) { reject(); };
    InstallerTouchesDialogue(client);
    SetModeEdition(false);
}

int TFicheGestionProfilsMessagerie::LigneDonnee(int ARow) const
{
    return FListeProfils->Liste().LigneDonnee(ARow);
}

// Replaces the presenter's profiles. The old selection is dropped before the rows are counted
// again, as its row numbers belong to the former list, and the last call then brings the label
// back in place of the frame.
void TFicheGestionProfilsMessagerie::ChargerProfils(const TArrayProfilMessagerie& AProfils)
{
    FPresentateur.Charger(AProfils);
    FListeProfils->Liste().ViderSelection();
    Actualiser();
    ListeProfilsSurSelection();
}

void TFicheGestionProfilsMessagerie::SetModeEdition(bool AValeur)
{
    FPresentateur.SetModeEdition(AValeur);
    TZubStringList& l = FListeProfils->Liste();
    l.SetZubOptions(AValeur ? AvecCreation | AvecSuppression | AvecModification : 0);
    // When editing, the title row is followed by the creation row, so two rows are fixed;
    // otherwise the title stands alone.
    const int32_t fixes = AValeur ? 2 : 1;
    // Without a profile the grid holds its title row alone, and the grid takes no more fixed rows
    // than it has: the creation row is made a row first.
    if (l.RowCount() < fixes)
        l.SetRowCount(fixes);
    l.SetFixedRows(fixes);
    // Disabling the panel disables the frame inside it as well, so a read-only dialog still shows
    // the values but takes no typing.
    FPanelParametres->setEnabled(AValeur);
    Actualiser();
}

// Brings the list's row count in line with the presenter and repaints. It leaves the frame alone:
// a caller that changed the selection must call ListeProfilsSurSelection afterwards.
void TFicheGestionProfilsMessagerie::Actualiser()
{
    FAffichage = true;
    FListeProfils->Liste().SetNombreLignes(FPresentateur.NombreLignes(), 1, 0);
    FAffichage = false;
    FListeProfils->update();
}

// Data rows count from 1 and 0 means no single profile. Several selected rows also give 0: with
// rows 2 and 3 selected, the frame is hidden and there is nothing to save.
int TFicheGestionProfilsMessagerie::LigneSelectionnee() const
{
    const TZubStringList& l = FListeProfils->Liste();
    return l.NombreLignesSelectionnees() == 1 ? int(l.GetLigneSelectionnee(1)) : 0;
}

void TFicheGestionProfilsMessagerie::SelectionnerLigne(int ALigne)
{
    // The frame still belongs to the old row here, so it is saved before the selection moves. If
    // the save is refused, the selection stays where it was.
    if (!EnregistrerProfilCourant())
        return;
    TZubStringList& l = FListeProfils->Liste();
    l.ViderSelection();
    if (ALigne > 0)
        l.SelectionnerLigne(uint32_t(ALigne));
    ListeProfilsSurSelection();
    FListeProfils->update();
}

bool TFicheGestionProfilsMessagerie::EnregistrerProfilCourant()
{
    const int ligne = LigneSelectionnee();
    // A hidden frame may still hold the values of an earlier profile, so it is not saved.
    // isVisibleTo asks about the panel alone, which gives the right answer even before the dialog
    // itself is on screen.
    if (ligne == 0 || !FPresentateur.ProfilALaLigne(ligne) || !FFrame->isVisibleTo(FPanelParametres))
        return true;
    const auto resultat = FPresentateur.EnregistrerSaisie(ligne, FFrame->Saisie());
    if (resultat.Message.isEmpty())
        return true;
    FFrame->FocaliserChamp(TypeChampParametresInternet::cpiPort);
    ErreurProfilsMessagerie(resultat.Message);
    return false;
}

// Loads the frame from the selected profile or shows the label. It overwrites the frame without
// saving it, so EnregistrerProfilCourant must have run before if the typed values matter.
void TFicheGestionProfilsMessagerie::ListeProfilsSurSelection()
{
    const int ligne = LigneSelectionnee();
    const TypeAffProfilMessagerie* profil = FPresentateur.ProfilALaLigne(ligne);
    FFrame->setVisible(profil != nullptr);
    FLabelParametres->setVisible(profil == nullptr);
    if (profil)
        FFrame->AfficherParametres(profil->Profil.Parametres);
}

void TFicheGestionProfilsMessagerie::ListeProfilsSurSuppression()
{
    const int ligne = LigneSelectionnee();
    if (ligne != 0) {
        FPresentateur.Supprimer(ligne);
        // The rows after the deleted one move up, so keeping the selection would point at another
        // profile.
        FListeProfils->Liste().ViderSelection();
        Actualiser();
    }
    FFrame->hide();
    FLabelParametres->show();
}

void TFicheGestionProfilsMessagerie::Saisir(int ACol, int ARow, bool ACreation, bool& AModifie)
{
    AModifie = false;
    // Row 0 stands for the creation row, which has no profile behind it yet; any other row must
    // have one, or nothing is opened.
    const int ligne = ACreation ? 0 : LigneDonnee(ARow);
    if (!ACreation && !FPresentateur.ProfilALaLigne(ligne))
        return;
    QString texte = ACreation ? QString() : FPresentateur.NomALaLigne(ligne);
    TypeToucheDeValidation touche{};
    TPresentateurProfilsMessagerie::TypeResultatSaisie resultat{};
    // A name refused as another profile's opens again with what was typed, to be corrected.
    do {
        // texte goes in as the starting text and comes back as typed. Giving up or leaving it
        // empty ends here, with AModifie still false and the presenter unchanged.
        if (!SaisirDansCelluleListe(FListeProfils->Grille(), ACol, ARow, LongueurMaxNomProfilMessagerie, true, false,
                                    nullptr, touche, texte) ||
            texte.isEmpty())
            return;
        resultat = ACreation ? FPresentateur.Creer(texte) : FPresentateur.Renommer(ligne, texte);
        if (!resultat.Message.isEmpty())
            ErreurProfilsMessagerie(resultat.Message);
    } while (!resultat.Modifie && resultat.Message == FicheGestionProfilsMessagerie_RS_NomExistant());
    AModifie = resultat.Modifie;
    Actualiser();
    // The presenter tells which row now holds the name. That row is selected and the frame loaded
    // from it, so a new profile can be filled in at once.
    if (resultat.Modifie) {
        TZubStringList& l = FListeProfils->Liste();
        l.ViderSelection();
        l.SelectionnerLigne(uint32_t(resultat.Ligne));
        ListeProfilsSurSelection();
    }
}

// Saves the frame first, since the selected profile's last edits may still be only there. Without
// a service the dialog just closes.
void TFicheGestionProfilsMessagerie::BtnValiderClick()
{
    if (!EnregistrerProfilCourant())
        return;
    if (FService) {
        const TypeBilanProfilsMessagerie bilan = FPresentateur.Valider(*FService);
        if (bilan.Echecs > 0) {
            ErreurProfilsMessagerie(bilan.Message);
            // After a partial failure the presenter's rows may have changed, so the selection is
            // dropped and the list and frame are rebuilt from it before the user tries again.
            FListeProfils->Liste().ViderSelection();
            Actualiser();
            ListeProfilsSurSelection();
            return;
        }
    }
    accept();
}

void GererProfilsMessagerie(QWidget* AParent, bool AModeEdition)
{
    // The form keeps a bare pointer to the service. This reference is declared before the form, so
    // it is released after it and covers the whole time the dialog is open.
    Ref<IServiceProfilsMessagerie> service;
    TArrayProfilMessagerie profils;
    try {
        service = ServiceProfilsMessagerieLocal();
        if (!service)
            return;
        profils = service->RecupererListe();
    } catch (const std::exception& e) {
        ErreurProfilsMessagerie(MessageException(e));
        return;
    }
    TFicheGestionProfilsMessagerie fiche(AParent ? AParent : FenetreProprietaire());
    fiche.ChargerProfils(profils);
    fiche.SetModeEdition(AModeEdition);
    // In read-only mode no service is given, so "Valider" closes without sending anything.
    fiche.SetService(AModeEdition ? service.get() : nullptr);
    (void)fiche.exec();
}

} // namespace orv
