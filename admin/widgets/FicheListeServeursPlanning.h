#pragma once
// The plannings screen: on the left the plannings, each followed by its publications, painted by
// one column that also renames a server in place; on the right the selected server's parameters
// or a centred text. The rules are the presenter's (admin/model/PresentateurServeursPlanning.h);
// this frame runs the menus, the clicks and the layout. Filed as "TFrameListeServeursPlanning"
// for the main window's display.
//
// Main thread only.

#include "admin/model/PresentateurServeursPlanning.h"
#include "admin/widgets/FichesAffichage.h"
#include "lists/model/KXInfoColonneClientGraphique.h"
#include "skin/widgets/KXSkinFrame.h"

#include <QImage>
#include <QPoint>
#include <functional>

class QLabel;

namespace orv {

class TKXSkinListe;
class TKXPopupMenu;
class TZubCustomAbstractList;
class TKXbsSkinData;
class TFrameParametresServeurDonnees;

ORV_RESOURCESTRING(InfoColonneOV_ServeurPlanning_RS_Ce_nom_est_deja_dans_la_liste10, u"Cette donnée existe déjà !")

// The main window's display "TFrameListeServeursPlanning", filed from the unit table.
void InitialiserFicheListeServeursPlanning();
void FinaliserFicheListeServeursPlanning();

// The pictures of a planning and of its two kinds of publication, grey for a stopped server:
// the program's own under the names "IdentificationApplication…", or our drawing when it has none.
enum class TypeImageApplication : uint8_t { iaServeur, iaNet, iaServiceWeb };
QImage ImageApplicationPlanning(TypeImageApplication AQuelle, bool AGris);

class TInfoColonneServeurPlanning : public TInfoColonneOVCommun
{
public:
    // ASkinData is asked at each painting: the frame knows its skin only once it is parented.
    TInfoColonneServeurPlanning(TAffichageListeServeurPlanning* ATable, bool AEditable,
                                std::function<const TKXbsSkinData*()> ASkinData, const QString& AHint, int32_t ALargeur,
                                const QString& ANom);

    void DessinerCellule(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState) override;
    void AppliquerProcedureEdition(int32_t ACol, int32_t ARow, TypeToucheDeValidation& AToucheFinale,
                                   bool& AContinuerEdition) override;

    // The in-place input over the list; tests put their own answer in.
    std::function<bool(QWidget* AControle, const QRect& ARect, TypeToucheDeValidation& ATouche, QString& ATexte)>
        Saisir;
    bool EnEdition() const { return FEnEdition; }

private:
    TAffichageListeServeurPlanning* FTableAffichage;
    std::function<const TKXbsSkinData*()> FSkinData;
    QImage FImageApplicationNet, FImageApplicationServiceWeb, FImageApplicationServeur;
    QImage FImageApplicationNetGris, FImageApplicationServiceWebGris, FImageApplicationServeurGris;
    bool FEnEdition = false;
};

// Whether the screen point lies on the expansion box of the cell: its first 15 pixels per level,
// its full height.
bool EstSurBoutonDeploiement(TZubCustomAbstractList& AListe, int32_t ACol, int32_t ARow, int32_t ANiveau,
                             const QPoint& APositionEcran);

class TFrameListeServeursPlanning : public TKXSkinFrame, public IActualisable
{
public:
    // AUtilisateur: the user logged on to the controller.
    TFrameListeServeursPlanning(QWidget* AParent, TKXbsSkinData* ASkinData, uint32_t AUtilisateur);
    ~TFrameListeServeursPlanning() override;

    void Actualiser() override;

    TPresentateurListeServeursPlanning& Presentateur() { return FPresentateur; }
    TKXSkinListe& Liste() const { return *FListe; }
    TInfoColonneServeurPlanning& Colonne() const { return *FColonne; }
    QLabel& LabelSelectionVide() const { return *FLabelSelectionVide; }
    // The parameters of the one selected server; hidden otherwise.
    TFrameParametresServeurDonnees& FrameParametres() const { return *FFrameParametres; }
    // How the GUID of the one selected server is shown; tests put their own in.
    std::function<void(QWidget* AParent, uint32_t AServeurDonnees, uint32_t AServeurSecondaire)> AfficherGUID;
    TKXPopupMenu& MenuPlus() const { return *FMenuPlus; }
    TKXPopupMenu& MenuContextuel() const { return *FMenuContextuel; }

    // Empties the menu and puts in the presenter's items with their commands.
    void RemplirMenu(TKXPopupMenu& AMenu);
    // The list's mouse release at a grid point (client coordinates) seen at a screen point.
    void RelacherSouris(int32_t AX, int32_t AY, const QPoint& APositionEcran);
    void SelectionListeChangee();
    // Folds or unfolds the planning at the rank (from 1); nothing for a publication's row.
    void BasculerDeploiement(int32_t ARang);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void CreerColonnes();
    void RafraichirListe();
    void AfficherParametres();
    void Disposer();

    TPresentateurListeServeursPlanning FPresentateur;
    TKXSkinListe* FListe;
    TInfoColonneServeurPlanning* FColonne = nullptr;
    QWidget* FPanelParametres;
    QLabel* FLabelSelectionVide;
    TFrameParametresServeurDonnees* FFrameParametres;
    TKXPopupMenu* FMenuPlus;
    TKXPopupMenu* FMenuContextuel;
    bool FRafraichissement = false;
};

} // namespace orv
