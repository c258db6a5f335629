#pragma once
// Every dialog and message box: a borderless rounded modal window with a title band across the
// top, a client panel that hosts a frame, and a right-aligned row of standard buttons along the
// bottom. The button pressed becomes the modal result. Qt has no non-client area: the 8-pixel
// border is the dialog's own margin, painted with the rounded outline.

#include "skin/model/ReglesDialogues.h"
#include "skin/widgets/KXArrondi.h"
#include "skin/widgets/KXFrame.h"
#include "skin/widgets/KXHint.h"
#include "skin/widgets/KXPanelArrondi.h"
#include "skin/widgets/KXPanelTitre.h"
#include "skin/widgets/KXSkinnable.h"
#include "skin/widgets/ProprietaireFenetre.h"

#include <QDialog>
#include <QImage>
#include <array>
#include <functional>

namespace orv {

class TKXbsSkinButton;

// A frame class: makes the frame with its owner.
using TClasseCadre = std::function<TKXCustomFrame*(QWidget* AOwner)>;

template <class T>
TClasseCadre ClasseCadre()
{
    return [](QWidget* AOwner) -> TKXCustomFrame* { return new T(AOwner); };
}

class TKXCustomBoiteDeDialogue : public QDialog, public TAvecSkinInformations, public TAvecArrondi
{
public:
    using TFabriqueTitre = std::function<TKXCustomPanelTitre*(QWidget* ADialogue)>;

    explicit TKXCustomBoiteDeDialogue(QWidget* AOwner = nullptr);
    TKXCustomBoiteDeDialogue(QWidget* AOwner, TKXBDBoutons ABoutons, const QString& ACaption,
                             const TClasseCadre& AClassOfCadre, const QImage& AImage, TKXbsSkinData* ASkinData,
                             const TFabriqueTitre& AFabriqueTitre = {});
    ~TKXCustomBoiteDeDialogue() override;

    // The frame's area: what the window leaves it inside the band, the row and the panel's border.
    int ClientHeight() const;
    void SetClientHeight(int AValue);
    int ClientWidth() const;
    void SetClientWidth(int AValue);

    TKXBDBoutons Boutons() const { return FBoutons; }
    void SetBoutons(TKXBDBoutons ABoutons);
    TNotifyEventControle GetOnBoutonClick(TKXBDBouton ABouton) const;
    void SetOnBoutonClick(TKXBDBouton ABouton, TNotifyEventControle AEvent);
    bool GetBoutonActif(TKXBDBouton ABouton) const;
    void SetBoutonActif(TKXBDBouton ABouton, bool AActif);
    TKXbsSkinButton* BoutonRangee(TKXBDBouton ABouton) const { return FControlesBoutons[size_t(ABouton)]; }
    void FocaliserBouton(TKXBDBouton ABouton);
    // The button that closed the dialog, KXBAucun while none did.
    TKXBDBouton BoutonClique() const { return FBoutonClique; }
    // A button or the delay asked the dialog to close (its modal result is set).
    bool FermetureDemandee() const { return FFermetureDemandee; }
    // Closes as accepted without a button: a timed box's expiry.
    void FermerSansBouton();

    TKXFlatBoutonImage* AjouterBoutonPersoTitre(const QString& ANom, int APosition);
    void SupprimerBoutonPersoTitre(const QString& ANom);
    TKXFlatBoutonImage* GetBoutonPersoTitre(const QString& ANom) const;

    // A new frame of that class in the client panel, the window fitted to its size; none frees it.
    void SetClassOfCadre(const TClasseCadre& AClasse);
    TKXCustomFrame* Cadre() const { return FCadre; }

    bool Aide() const;
    void SetAide(bool AValue);
    bool Configuration() const;
    void SetConfiguration(bool AValue);
    bool BoutonFermerTitre() const;
    void SetBoutonFermerTitre(bool AValue);
    void SetImage(const QImage& AImage);
    QString Caption() const;
    void SetCaption(const QString& ACaption);
    QString IdentifiantAide() const { return FIdentifiantAide; }
    void SetIdentifiantAide(const QString& AValue) { FIdentifiantAide = AValue; }

    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);

    // The modal loop; the closing button's result.
    int ShowModal();
    // Shows the dialog (here plain ShowModal) and answers the closing button's result.
    virtual int Executer(bool AAttendre);

    TKXCustomPanelTitre* BarreDeTitre() const { return FBarreDeTitre; }
    TKXCustomPanelArrondi* PanneauClient() const { return FPanneauClient; }
    QWidget* PanneauBoutons() const { return FPanneauBoutons; }
    // The client panel's inner margin; counted in the frame's area when its corners are rounded.
    int BordureClient() const { return FBordureClient; }
    void SetBordureClient(int AValue);

    // The window fitted to its frame (300 x 100 of frame without one).
    void AjusterAuCadre();
    // Measures the row again, fits the window and places the buttons.
    void DisposerRangee();

    std::function<void()> OnBoutonAideTitreClick, OnBoutonFermerTitreClick, OnBoutonConfigutationTitreClick;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    bool eventFilter(QObject* AObjet, QEvent* AEvent) override;
    // The closing button recorded, the dialog closes from the event loop.
    void FermerAvec(TKXBDBouton ABouton);
    void Disposer();
    TEntreeDialogue Entree() const;

private:
    void Initialiser(TKXBDBoutons ABoutons, const QString& ACaption, const TClasseCadre& AClassOfCadre,
                     const QImage& AImage, TKXbsSkinData* ASkinData, const TFabriqueTitre& AFabriqueTitre);
    void AideTitre();

    TKXCustomPanelTitre* FBarreDeTitre = nullptr;
    bool FAvecBarreDeTitre = false;
    TKXCustomPanelArrondi* FPanneauClient = nullptr;
    TKXCustomFrame* FCadre = nullptr;
    TKXBDBoutons FBoutons;
    QWidget* FPanneauBoutons = nullptr;
    std::array<TKXbsSkinButton*, NbKXBDBoutons> FControlesBoutons{};
    std::array<int, NbKXBDBoutons> FLargeursBoutons{};
    std::array<TNotifyEventControle, NbKXBDBoutons> FOnBoutonClick;
    std::array<bool, NbKXBDBoutons> FBoutonsActifs{};
    std::array<QString, NbKXBDBoutons> FLibellesBoutons;
    TKXBDBouton FBoutonClique = TKXBDBouton::KXBAucun;
    bool FFermetureDemandee = false;
    QString FIdentifiantAide;
    TColor FColor{0xE5B8D4};
    int FBordureClient = 0;
    bool FEnDisposition = false;
};

// Answers for the person: called from the event loop with each dialog once it shows (tests,
// automated runs). An empty one restores the screen; the previous one is answered.
using TRepondeurDialogue = std::function<void(TKXCustomBoiteDeDialogue& ADialogue)>;
TRepondeurDialogue DefinirRepondeurDialogue(TRepondeurDialogue ARepondeur);

// The first parent of a control that is a dialog, the control itself included; none for none.
TKXCustomBoiteDeDialogue* ChercherBoiteDeDialogue(QWidget* AControl);

class TKXBoiteDeDialogueGenerale : public TKXCustomBoiteDeDialogue
{
public:
    using TKXCustomBoiteDeDialogue::TKXCustomBoiteDeDialogue;
};

} // namespace orv
