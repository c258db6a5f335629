#pragma once
// The small rounded window a screen opens next to one of its controls to let the user pick rows
// of a list of strings: "Annuler" and "Valider" under the list, the window sized around the list,
// kept inside the work area of its monitor, answering the chosen rows with its result. Without
// the modal bit it behaves like a drop-down: it goes as soon as the user clicks elsewhere.

#include "lists/model/FenetreSelec.h"
#include "lists/widgets/CadreListeSelec.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXHint.h"

#include <QPointer>
#include <QRect>

class QEventLoop;
class QLabel;

namespace orv {

class TKXbsSkinButton;
class TKXSkinPanel;
class TKXbsSkinData;

// Bits of the window's options.
inline constexpr uint8_t cFenetreSelecModale = 0x01;
inline constexpr uint8_t cFenetreSelecLibereContenu = 0x08;
inline constexpr uint8_t cFenetreSelecRedimensionnable = 0x10;

class TKXSelec : public TKXSkinFormArrondie
{
public:
    // With the skin service's first skin, no owner.
    TKXSelec(const QString& ACaption, const QRect& ARect);
    // ARect: the screen rectangle of the control the window opens from, empty for none.
    TKXSelec(QWidget* AOwner, const QString& ACaption, TKXbsSkinData* ASkin, const QRect& ARect);
    ~TKXSelec() override;

    // Shows the list of AContenu's strings with ACoches checked and answers the window's result;
    // ASelection gets the rows checked, none when the user cancelled.
    void Executer(TContenuSelecStrings* AContenu, int32_t ANbLignes, const TypeLignesSelec& ACoches, int32_t& AResultat,
                  uint8_t AOptionsFenetre, TypeOptionsListeSelec AOptionsListe, TypeLignesSelec& ASelection);
    void Executer(TContenuSelecStrings* AContenu, int32_t ANbLignes, const TypeLignesSelec& ACoches,
                  uint8_t AOptionsFenetre, TypeOptionsListeSelec AOptionsListe, TypeLignesSelec& ASelection);
    // Shows the window and waits for its result (3 when the application ends meanwhile).
    int32_t Afficher();
    // Sets the result; a window that is not modal also goes.
    void Fermer(int32_t AResultat);

    TCadreListeSelec& Liste() const { return *FCadre; }
    TModeleFenetreSelec& Modele() { return FModele; }
    TKXbsSkinButton* BoutonFermer() const { return FBoutonFermer; }
    TKXbsSkinButton* BoutonValider() const { return FBoutonValider; }
    TKXbsSkinButton* BoutonCustom() const { return FBoutonCustom; }
    TKXSkinPanel* PanelPrincipal() const { return FPanelPrincipal; }
    QWidget* PanelBoutons() const { return FPanelBoutons; }
    QRect RectAncrage() const { return FRectAncrage; }
    // The main panel's caption, shown when the list is empty and hides itself.
    void SetTitrePanneau(const QString& ATitre);
    // The work area the window is kept in: that of the anchor's monitor, else the window's own.
    QRect ZoneTravail() const;
    // The window next to its anchor, inside the work area; the anchor is used once.
    void Placer();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void Creer(TKXbsSkinData* ASkin);
    // The window's size less its client area's: border and title band.
    QSize MargesClient() const;
    int LargeurMinimaleSelec() const;
    void DisposerPanneaux();
    void AjusterAutourListe(int32_t AHauteurPrecedente);
    void VerifierHauteurEcran(int32_t AHauteurMinimaleListe);
    void AppliquerEtat();
    bool Modale() const { return (FModele.OptionsFenetre() & cFenetreSelecModale) != 0; }

    TModeleFenetreSelec FModele;
    TKXSkinPanel* FPanelPrincipal = nullptr;
    QWidget* FPanelBoutons = nullptr;
    TKXbsSkinButton* FBoutonFermer = nullptr;
    TKXbsSkinButton* FBoutonValider = nullptr;
    TKXbsSkinButton* FBoutonCustom = nullptr;
    TCadreListeSelec* FCadre = nullptr;
    QLabel* FTitrePanneau = nullptr;
    QRect FRectAncrage;
    bool FEnvoiTouche = false;
    bool FHauteurAjustee = false;
    bool FVerificationHauteur = false;
    bool FAjustement = false;
    bool FAEteActive = false;
    bool FPlacementInitial = false;
    QPointer<QEventLoop> FBoucle;
};

} // namespace orv
