#pragma once
// The users list screen: the skinned list with its creation line and eleven columns edited in
// place, the recovery of a previous version's users and the two import buttons. The rules are
// the presenter's (admin/model/PresentateurListeUtilisateurs.h); this frame runs the inputs,
// paints and lays out. Filed as "TFicheListeUtilisateurs" for the main window's display.
//
// Main thread only.

#include "admin/model/PresentateurListeUtilisateurs.h"
#include "admin/widgets/FichesAffichage.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXSkinFrame.h"

#include <QImage>
#include <functional>

class QLabel;

namespace orv {

class TKXSkinListe;
class TKXSkinPanelTitre;
class TKXbsSkinButton;
class TKXbsSkinComboBox;
class TKXFlatBoutonImage;
class TKXbsSkinData;

// The user imports stay behind this seam until their windows exist: the list calls it with
// itself to refresh once users were written.
class IImportsUtilisateurs
{
public:
    virtual ~IImportsUtilisateurs() = default;
    virtual void ImporterLDAP(QWidget* AParent, std::function<void()> AActualiser) = 0;
    virtual void ImporterTexte(QWidget* AParent, std::function<void()> AActualiser) = 0;
};
// The main window's display "TFicheListeUtilisateurs", filed from the unit table.
void InitialiserFicheListeUtilisateurs();
void FinaliserFicheListeUtilisateurs();

// The imports the program registered; without any, the buttons say the import is unavailable.
void DefinirImportsUtilisateurs(IImportsUtilisateurs* AImports);

class TFicheListeUtilisateurs : public TKXSkinFrame, public IActualisable
{
public:
    explicit TFicheListeUtilisateurs(QWidget* AParent = nullptr, TKXbsSkinData* ASkinData = nullptr);
    ~TFicheListeUtilisateurs() override;

    void SetUtilisateurConnecte(IUtilisateurConnecte* AConnecte);
    // The main window calls it on the server's changes; the connected user is read again.
    void Actualiser() override;

    TPresentateurListeUtilisateurs& Presentateur() { return FPresentateur; }
    TKXSkinListe& Liste() const { return *FListe; }
    // The recovery's program services; the file dialog's is this frame's.
    std::function<TypeServicesRecuperationProfils()> ServicesRecuperation;

    // The tick and the lock of the list: the program's pictures, or our own drawing when it
    // has none under those names.
    static QImage ImageCocheVerte();
    static QImage ImageVerrouRouge();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void DefinirColonnes();
    void EditerCellule(TypeColonneUtilisateur ACol, int32_t ARow, TypeToucheDeValidation& AToucheFinale,
                       bool& AContinuer);
    void Disposer();
    void PeindreBoutonValider();
    void Recuperer();

    TPresentateurListeUtilisateurs FPresentateur;
    TKXSkinPanelTitre* FPanelTitre;
    TKXSkinListe* FListe;
    QWidget* FPanelRecuperer;
    QLabel* FLabelRecuperer;
    TKXbsSkinComboBox* FVersions;
    TKXFlatBoutonImage* FBtnValider = nullptr;
    TKXbsSkinButton* FBtnImporter;
    TKXbsSkinButton* FBtnImportAscii;
    QImage FCoche, FVerrou;
};

} // namespace orv
