#pragma once
// The user picker: a small rounded window beside the assignments' list offering the users who
// may still join a profile on a planning; "Valider" (or an edit of a row) assigns the selected
// ones, "Fermer" nothing. It runs modally in an event loop of its own, which the validation,
// the closing, the window's destruction or the program's end stops.
//
// Main thread only.

#include "admin/model/OffreSelectionUtilisateurs.h"
#include "lists/model/ListeSelec.h"
#include "skin/widgets/KXFormArrondie.h"

#include <QPointer>
#include <functional>

class QEventLoop;

namespace orv {

class TCadreListeSelec;
class TKXbsSkinButton;
class TKXbsSkinData;

// The offer as a selection list's content: login and label, in login order.
class TContenuOffreSelection : public TContenuSelec
{
public:
    explicit TContenuOffreSelection(const TOffreSelectionUtilisateurs& AOffre) : FOffre(AOffre) {}
    bool Actualiser(TListeSelec&, const TypeLignesSelec&, const TypeLignesSelec&) override { return true; }
    bool Remplir(TListeSelec&, TypeLignesSelec& ACoches, TypeLignesSelec& ADecoches, int32_t& ANbLignes, bool) override;
    void GetTexteCellule(TListeSelec&, int32_t ACol, int32_t ARow, TypeFondCellule&, QString& ATexte) override;
    uint32_t EditerCellule(TListeSelec& AListe, TypeModeEditionSelec AModeEdit, int32_t ARow, int32_t ACol,
                           const QRect& ARect) override;
    // An edit of a row validates the pick.
    std::function<void()> SurEdition;

private:
    const TOffreSelectionUtilisateurs& FOffre;
};

class TEcranSelec : public TKXSkinFormArrondie
{
public:
    TEcranSelec(QWidget* AParent, const TOffreSelectionUtilisateurs& AOffre, TKXbsSkinData* ASkinData = nullptr);
    ~TEcranSelec() override;

    TCadreListeSelec& ListeSelection() const { return *FListe; }
    // The rows of the offer selected (from 1).
    std::vector<int32_t> LignesSelectionnees() const;

    // Placed beside AControle (screen rectangle) and run until validated or closed; answers the
    // modal result (1 validated, 2 closed).
    int AfficherPres(const QRect& AControle, std::function<bool()> AValidation);
    // Shown beside the control without waiting: the placement alone.
    void Placer(const QRect& AControle);
    void Valider();
    void Fermer();
    int ResultatModal() const { return FResultat; }

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void Terminer(int AResultat);

    const TOffreSelectionUtilisateurs& FOffre;
    TContenuOffreSelection FContenu;
    TCadreListeSelec* FListe;
    QWidget* FPanelBoutons;
    TKXbsSkinButton* FBoutonAnnuler;
    TKXbsSkinButton* FBoutonValider;
    std::function<bool()> FValidation;
    int FResultat = 0;
    QPointer<QEventLoop> FBoucle;
};

// Opens the picker beside AControle for the group and the planning; True when it was closed by
// validation. Nobody to offer: the refusal, no window, False.
bool SelectionnerUtilisateursAAffecter(QWidget* AControle, uint32_t AGroupe, uint32_t AServeur);

} // namespace orv
