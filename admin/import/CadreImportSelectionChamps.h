#pragma once
// The import preview and column mapping frame: the dry run in a painted grid, a title per column
// naming the field it feeds, the field menu of a title's click, the count of missing mandatory
// fields under the grid, and for an LDAP source the removal of columns and the choice of the
// offered attributes. The rules are the model's (ModeleCadreImport.h); this frame paints them and
// maps the mouse and keys onto them.
//
// Main thread only.

#include "admin/import/ModeleCadreImport.h"
#include "lists/model/ZubCustomAbstractList.h"
#include "skin/widgets/KXSkinFrame.h"

#include <QImage>
#include <QPointer>
#include <functional>
#include <map>

class QLabel;
class QAction;

namespace orv {

class TKXSkinListe;
class TKXPopupMenu;

// The screens' handle on the frame.
class IImportSelectionChamps
{
public:
    virtual ~IImportSelectionChamps() = default;
    virtual void Initialiser(TViewImportSimulation* AViewSimulation, TViewImportExportTable* AViewTable,
                             bool ARecreerSource, TCorrespondanceImport* ACorrespReference, TImport* AImport) = 0;
    virtual void Placer(QWidget* AParent) = 0;
    virtual void Liberer() = 0;
    virtual void Effacer() = 0;
    virtual void SetSurModification(std::function<void()> ACallback) = 0;
    virtual TCorrespondanceImport* GetCorrespondance() const = 0;
};

class TFrameImportSelectionChamps : public TKXSkinFrame, public IImportSelectionChamps
{
public:
    explicit TFrameImportSelectionChamps(QWidget* AParent = nullptr);
    ~TFrameImportSelectionChamps() override;

    void Initialiser(TViewImportSimulation* AViewSimulation, TViewImportExportTable* AViewTable, bool ARecreerSource,
                     TCorrespondanceImport* ACorrespReference, TImport* AImport) override;
    void Placer(QWidget* AParent) override;
    void Liberer() override;
    void Effacer() override;
    void SetSurModification(std::function<void()> ACallback) override { FSurModification = std::move(ACallback); }
    TCorrespondanceImport* GetCorrespondance() const override { return FModele.Correspondance(); }

    // The LDAP screen's grid: columns removed by Delete, two title rows, the key button.
    void ActiverEditionColonnes();
    void InitialiserLDAP(TViewImportSimulation* AVue, TViewImportExportTable* ATable, TCorrespondanceImport* AReference,
                         std::function<TCorrespondanceImport*()> ACorrespondance, TImport* AImport,
                         TSourceImportAvecSelection* ASource, std::function<void()> AApercu);

    TModeleCadreImport& Modele() { return FModele; }
    TKXSkinListe& Liste() const { return *FListe; }
    TKXPopupMenu& Menu() const { return *FMenu; }
    QLabel& LabelMessageErreur() const { return *FLabelErreur; }
    int ColonneCourante() const { return FColonneCourante; }
    // The menu as it opens for a column, without showing it (tests, and the click below).
    void PreparerMenu(const QString& AColonne);
    // What the menu's entry at that display position does.
    void ChoisirDansMenu(int APosition);
    // The field-selection form; a test may replace it (true: the user validated).
    std::function<bool(TSourceImportAvecSelection&, const TCorrespondanceImport*, const QRect&)> ChoisirChampsSource;

private:
    // ANouvelApercu: a new dry run, shown from its first column.
    void ReconstruireColonnes(bool ARecopier, bool ANouvelApercu = false);
    void Rafraichir();
    void AjusterLargeurs();
    void ConstruireMenuChamps();
    void AjouterEntreesMenu(TKXPopupMenu& AMenu, const std::vector<TypeEntreeMenuChamps>& AEntrees);
    void Modifie();
    void SourisEnfoncee(TMouseButton AButton, TShiftState AShift, int32_t AX, int32_t AY);
    void ToucheEnfoncee(int& AKey, TShiftState AShift);
    void SupprimerColonneCourante();
    void ChoisirColonnesSource();
    QString NomColonneGrille(int32_t ACol) const;

    TModeleCadreImport FModele;
    TKXSkinListe* FListe;
    QWidget* FPanelMessage;
    QLabel* FLabelObligatoires;
    QLabel* FLabelErreur;
    TKXPopupMenu* FMenu;
    std::map<QAction*, TypeEntreeMenuChamps> FEntreesMenu;
    std::function<void()> FSurModification;
    QString FColonneMenu;
    int FColonneCourante = 0;
    int FLignesTitre = 1;
    // A press handed on below the titles must not come back to be handed on again.
    bool FClicTitreRelaye = false;
    bool FEditionColonnes = false;
    QImage FTriCurseur;
};

} // namespace orv
