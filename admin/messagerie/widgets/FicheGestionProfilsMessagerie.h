#pragma once
// The dialog "Gestion des profils de messagerie": the profiles by name on the left, edited in
// place, the selected profile's server part on the right in the settings frame. Every edit stays
// in the dialog until "Valider" sends them to the profile service; a failure is shown and the
// dialog stays open on what is still to send.

#include "admin/messagerie/model/PresentateurProfilsMessagerie.h"

#include <QDialog>

class QLabel;

namespace orv {

class TFrameParametresMessagerie;
class TKXbsSkinButton;
class TKXSkinListe;
class TKXSkinPanel;

class TFicheGestionProfilsMessagerie : public QDialog
{
public:
    explicit TFicheGestionProfilsMessagerie(QWidget* AParent = nullptr);

    void ChargerProfils(const TArrayProfilMessagerie& AProfils);
    void SetModeEdition(bool AValeur);
    // The service "Valider" sends the changes to (nil: the dialog only closes).
    void SetService(IServiceProfilsMessagerie* AService) { FService = AService; }

    // The list's selection, as a click would make it (0: none).
    void SelectionnerLigne(int ALigne);
    int LigneSelectionnee() const;
    void BtnValiderClick();

    const TPresentateurProfilsMessagerie& Presentateur() const { return FPresentateur; }
    TFrameParametresMessagerie* Frame() const { return FFrame; }
    TKXSkinListe* ListeProfils() const { return FListeProfils; }

private:
    void Actualiser();
    // The frame's values kept for the selected profile; False (and the message shown) when the
    // frame holds a port that does not read.
    bool EnregistrerProfilCourant();
    void ListeProfilsSurSelection();
    void ListeProfilsSurSuppression();
    void Saisir(int ACol, int ARow, bool ACreation, bool& AModifie);
    int LigneDonnee(int ARow) const;

    TPresentateurProfilsMessagerie FPresentateur;
    IServiceProfilsMessagerie* FService = nullptr;
    TKXSkinPanel* FPanelListe;
    TKXSkinListe* FListeProfils;
    TKXSkinPanel* FPanelParametres;
    QLabel* FLabelParametres;
    TFrameParametresMessagerie* FFrame;
    TKXSkinPanel* FPanelBoutons;
    TKXbsSkinButton* FBtnValider;
    TKXbsSkinButton* FBtnAnnuler;
    int32_t FColonneNom = 0;
    bool FAffichage = false;
};

// The main window's command "Gérer les profils de messagerie": the dialog over the profiles the
// controller publishes to its screens; nothing shows without that service.
void GererProfilsMessagerie(QWidget* AParent, bool AModeEdition);

} // namespace orv
