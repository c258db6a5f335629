#pragma once
// The wait forms that long operations drive through IProgression: the logo on the left, a
// message, an optional second line, a progress bar or the endless gauge, "Veuillez patienter."
// and, when the work may be interrupted, an "Interrompre" button. While a form shows, the
// program's other windows are disabled; with OP_Interruption it answers
// IRequeteFenetreDesactivable so that a synchronous send keeps it usable. The form lives while
// its interfaces are held: the last release frees it.
//
// A C++ constructor does not dispatch to a descendant, so the creators run from the skinnable
// form's constructor, which is where the first design's virtual creators were given bodies.

#include "foundation/I_Progression.h"
#include "foundation/I_RequeteFenetreDesactivable.h"
#include "skin/model/ReglesPatience.h"
#include "skin/widgets/KXArrondi.h"
#include "skin/widgets/KXSkinnable.h"

#include <QLabel>
#include <QWidget>
#include <atomic>

namespace orv {

class TKXbsSkinButton;
class TKXbsSkinGauge;
class TKXGaugeInfinie;

class TKXMerePatience : public QWidget, public IProgression, public IRequeteFenetreDesactivable
{
public:
    ~TKXMerePatience() override;

    // IInterface, with a count of the form's own.
    HRESULT QueryInterface(const TGUID& AIID, void** AObjet) override;
    int32_t _AddRef() override;
    int32_t _Release() override;

    // IProgression
    bool GetInterrompu() override { return FInterrompu; }
    void SetMessage(const QString& AMessage) override;
    void SetTexteInfoProgression(const QString& ATexte) override;
    uint32_t GetValeur() override { return FValeurs.Valeur(); }
    void SetValeur(uint32_t AValeur) override { FValeurs.SetValeur(AValeur); }
    uint32_t GetValeurMin() override { return FValeurs.ValeurMin(); }
    void SetValeurMin(uint32_t AValeur) override { FValeurs.SetValeurMin(AValeur); }
    uint32_t GetValeurMax() override { return FValeurs.ValeurMax(); }
    void SetValeurMax(uint32_t AValeur) override { FValeurs.SetValeurMax(AValeur); }
    void Avancer(int32_t APas) override { FValeurs.Avancer(APas); }
    void SetOptions(uint8_t AOptions) override;
    uint8_t GetOptions() override { return FValeurs.Options(); }
    void Afficher() override;
    void Masquer() override;

    // IRequeteFenetreDesactivable: stays usable while a send waits, with OP_Interruption.
    bool RestePendantAttente() override { return (GetOptions() & OP_Interruption) != 0; }

    // The interrupt button's click.
    void Interrompre() { FInterrompu = true; }
    void CalculerTaille();
    TValeursProgression& Valeurs() { return FValeurs; }
    // The clock of the throttled refresh (tests).
    void SetHorloge(TValeursProgression::THorloge AHorloge);

    QLabel* LabelMessage() const { return FLabelMessage; }
    QLabel* LabelInfoProgression() const { return FLabelInfoProgression; }
    QLabel* LabelPatientez() const { return FLabelPatientez; }
    QLabel* Logo() const { return FLogo; }
    TKXbsSkinGauge* BarreProgression() const { return FBarreProgression; }
    TKXGaugeInfinie* Jauge() const { return FJauge; }
    TKXbsSkinButton* BoutonInterruption() const { return FBoutonInterruption; }
    int NbReferences() const { return FNbReferences.load(); }
    // The form's parts as the size and layout rules see them.
    TypeMesuresPatience Mesures() const;

protected:
    explicit TKXMerePatience(QWidget* AOwner);

    virtual TKXbsSkinGauge* CreerBarreProgression(uint8_t AOptions) = 0;
    virtual TKXGaugeInfinie* CreerJauge() = 0;
    virtual TKXbsSkinButton* CreerBoutonInterruption() = 0;
    virtual void InitialiserApparence() = 0;
    void Initialiser(const QString& AMessage, uint8_t AOptions);
    virtual void AppliquerOptions();
    virtual void Rafraichir() {}
    virtual void Disposer() = 0;

    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

    TKXbsSkinGauge* FBarreProgression = nullptr;
    TKXGaugeInfinie* FJauge = nullptr;
    TKXbsSkinButton* FBoutonInterruption = nullptr;
    QLabel* FLabelMessage = nullptr;
    QLabel* FLabelInfoProgression = nullptr;
    QLabel* FLabelPatientez = nullptr;
    QLabel* FLogo = nullptr;

private:
    std::atomic<int32_t> FNbReferences{0};
    TListeFenetresDesactivees FFenetresDesactivees;
    bool FInterrompu = false;
    TValeursProgression FValeurs;
};

// The form behind a progress interface, for whoever must place, parent or look at it.
struct IFichePatienceVcl : IInterface
{
    static constexpr TGUID IID = "{226A31AD-C1CD-4271-9A20-A67088FF99DE}"_guid;
    virtual QWidget* Fiche() = 0;

protected:
    ~IFichePatienceVcl() = default;
};

class TKXCustomPatienceSkinnable : public TKXMerePatience,
                                   public IFichePatienceVcl,
                                   public TAvecSkinInformations,
                                   public TAvecArrondi
{
public:
    // ASkinData may be none: the grey set's colours.
    TKXCustomPatienceSkinnable(QWidget* AOwner, const QString& AMessage, uint8_t AOptions, TKXbsSkinData* ASkinData);
    explicit TKXCustomPatienceSkinnable(QWidget* AOwner = nullptr);

    // The form's own count, whichever interface is asked.
    HRESULT QueryInterface(const TGUID& AIID, void** AObjet) override;
    int32_t _AddRef() override { return TKXMerePatience::_AddRef(); }
    int32_t _Release() override { return TKXMerePatience::_Release(); }
    QWidget* Fiche() override { return this; }

    TColor Couleur() const { return FCouleur; }
    void SetCouleur(TColor ACouleur);
    void AppliquerSkin(TKXbsSkinData* ASkinData);
    int RayonInitial() const { return FRayonInitial; }

protected:
    TKXbsSkinGauge* CreerBarreProgression(uint8_t AOptions) override;
    TKXGaugeInfinie* CreerJauge() override;
    TKXbsSkinButton* CreerBoutonInterruption() override;
    void InitialiserApparence() override;
    void AppliquerOptions() override;
    void Rafraichir() override;
    void Disposer() override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TColor FCouleur;
    int FRayonInitial = 0;
    QPainterPath FRegion;
};

class TKXSkinPatience : public TKXCustomPatienceSkinnable
{
public:
    TKXSkinPatience(QWidget* AOwner, const QString& AMessage, uint8_t AOptions, TKXbsSkinData* ASkinData);
};

// A skinned form for the application, and its IProgression.
Ref<IProgression> CreerFichePatience(const QString& AMessage, uint8_t AOptions, TKXbsSkinData* ASkinData);
// The same in the skin manager's second skin, shown at once when asked.
Ref<IProgression> CreerPatience(const QString& AMessage, uint8_t AOptions, bool AAfficher);
// The program's wait hook: the endless gauge while the processing runs; the form goes also when
// the processing raises.
void ExecuterAvecPatienceSkin(const QString& AMessage, const std::function<void()>& ATraitement);
// For the graphical set-up: ExecuterAvecPatience runs through ExecuterAvecPatienceSkin.
void InstallerExecuterAvecPatienceSkin();

} // namespace orv
