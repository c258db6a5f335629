#pragma once
// The title band across the top of a dialog, a message box or a rounded form: an optional
// picture, a caption that wraps or ends with an ellipsis, and a row of flat picture buttons from
// the right edge, with balloon hints over them. The skinned bands take colours, fonts and button
// pictures from the skin data.

#include "platform/rtl/Couleur.h"
#include "skin/model/ReglesFenetres.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXHint.h"
#include "skin/widgets/KXSkinnable.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace orv {

// The caption: drawn with a transparent brush, word breaks, and an ellipsis on the last line
// that does not fit.
class TEllipsisLabel : public QWidget
{
public:
    explicit TEllipsisLabel(QWidget* AParent = nullptr);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption);
    void SetRetourALaLigne(bool AValue);
    int LargeurNaturelle() const;
    // The height of the caption wrapped at that width.
    int HauteurEnveloppee(int ALargeur) const;

    std::function<void()> OnClick, OnDblClick;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

private:
    QString FCaption;
    bool FRetour = true;
};

enum class TBoutonTitre : uint8_t {
    PleinEcran,
    Maximiser,
    Restaurer,
    Configuration,
    Aide,
    Contact,
    Photo,
    Punaise,
    Assistant,
    Fermer,
    BasculeCours
};

using TChangementHauteurTitreEvent = std::function<void(QWidget* ASender, int AAncienneHauteur, int ANouvelleHauteur)>;

class TKXCustomPanelTitre : public QWidget
{
public:
    explicit TKXCustomPanelTitre(QWidget* AParent = nullptr);
    ~TKXCustomPanelTitre() override;

    // The button switches: True creates the button with its picture, False frees it.
    void SetBouton(TBoutonTitre ABouton, bool AValue);
    bool Bouton(TBoutonTitre ABouton) const;
    TKXFlatBoutonImage* BoutonTitre(TBoutonTitre ABouton) const;
    // The maximise button shows, or the restore one in its place.
    void AfficherMaximiser(bool AMaximiser);
    void SetAfficherCoursSelection(bool AValue);
    bool AfficherCoursSelection() const { return FAfficherCoursSelection; }

    QString Caption() const { return FLibelle->Caption(); }
    void SetCaption(const QString& ACaption);
    void SetImage(const QImage& AImage);
    bool AvecImage() const { return FImage != nullptr; }
    void SetVertAutoSize(bool AValue);
    void SetVerticalAlignment(TAlignementVertical AValue);
    bool Degrade() const { return FDegrade; }
    void SetDegrade(bool AValue);
    void SetCouleursDegrade(TColor ADebut, TColor AFin);
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    TColor CouleurPolice() const { return FCouleurPolice; }
    void SetCouleurPolice(TColor AValue);
    void SetHintBoutonAide(const QString& AHint);
    QString HintBoutonAide() const { return FHintBoutonAide; }

    TKXFlatBoutonImage* AjouterBoutonPerso(int APosition, const QString& ANom);
    void SupprimerBoutonPerso(const QString& ANom);
    TKXFlatBoutonImage* GetBoutonPerso(const QString& ANom) const;

    // Lays out buttons, picture and caption; the band's height follows the caption.
    void Reorganiser();
    const TEllipsisLabel& Libelle() const { return *FLibelle; }
    // Hover tracking for an owner that sees the mouse over the band: True when the hover moved
    // onto or off a flat picture button.
    bool SuivreSurvol(int AX, int AY);
    TKXHintBulle* Bulle() const { return FBulle; }
    // What the show timer does, callable without waiting for it.
    void AfficherBulle();

    std::function<void()> OnPleinEcranClick, OnMaximiserClick, OnAssistantClick, OnFermerClick, OnConfigurationClick,
        OnAideClick, OnPhotoClick, OnPunaiseClick, OnContactClick, OnBasculeCoursClick, OnDblClick;
    TChangementHauteurTitreEvent SurHauteurChange;

protected:
    virtual QImage ImageBouton(const QString& ANom) const;
    void RechargerImages();
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

private:
    void Clic(TBoutonTitre ABouton);
    void CacherBulle();
    std::vector<TKXFlatBoutonImage*> BoutonsDansLOrdre() const;

    TEllipsisLabel* FLibelle;
    QWidget* FImage = nullptr;
    QImage FImageSource;
    std::map<TBoutonTitre, TKXFlatBoutonImage*> FBoutons;
    std::vector<std::pair<QString, TKXFlatBoutonImage*>> FBoutonsPerso;
    bool FAfficherCoursSelection = true;
    bool FVertAutoSize = true;
    TAlignementVertical FAlignement = TAlignementVertical::taAlignTop;
    bool FDegrade = true;
    TColor FCouleurDebut{255};
    TColor FCouleurFin{32768};
    TColor FColor{0x737373};
    TColor FCouleurPolice{0xFFFFFF};
    QString FHintBoutonAide;
    bool FDansReorganiser = false;
    QPointer<QWidget> FSurvole;
    QTimer FTimerAffichage;
    QTimer FTimerMasquage;
    QPointer<TKXHintBulle> FBulle;
};

class TKXPanelTitre : public TKXCustomPanelTitre
{
public:
    explicit TKXPanelTitre(QWidget* AParent = nullptr) : TKXCustomPanelTitre(AParent) {}
};

enum class EnumTypeTitre : uint8_t { TT_Principal, TT_Secondaire };

class TKXSkinCustomPanelTitre : public TKXCustomPanelTitre, public TAvecSkinInformations
{
public:
    explicit TKXSkinCustomPanelTitre(QWidget* AParent = nullptr);
    virtual void AppliquerSkin(TKXbsSkinData* ASkinData);

protected:
    QImage ImageBouton(const QString& ANom) const override;
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void AppliquerPolice(const TPoliceSkin& APolice);
};

class TKXSkinPanelTitre : public TKXSkinCustomPanelTitre
{
public:
    explicit TKXSkinPanelTitre(QWidget* AParent = nullptr) : TKXSkinCustomPanelTitre(AParent) {}
    EnumTypeTitre TypeTitre() const { return FTypeTitre; }
    void SetTypeTitre(EnumTypeTitre AValue);
    void AppliquerSkin(TKXbsSkinData* ASkinData) override;

private:
    EnumTypeTitre FTypeTitre = EnumTypeTitre::TT_Principal;
};

class TKXSkinPanelTitreDlg : public TKXSkinCustomPanelTitre
{
public:
    explicit TKXSkinPanelTitreDlg(QWidget* AParent = nullptr);
    bool Active() const { return FActive; }
    void SetActive(bool AValue);
    void AppliquerSkin(TKXbsSkinData* ASkinData) override;

private:
    bool FActive = true;
};

} // namespace orv
