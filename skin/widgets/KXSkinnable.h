#pragma once
// How a control receives its skin data: a form or frame is given it and passes it down to every
// child that takes skin data; a control that has none looks it up among its parents the first
// time it paints or when it is parented. A control owns one skin information object and answers
// ISkinnable through it (TAvecSkinInformations does the forwarding).
//
// The skin data belongs to the skin manager, which outlives the controls; controls only point to
// it.

#include "skin/model/KXbsSkinData.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace orv {

using TEventInitSkinData = std::function<void(TKXbsSkinData*)>;

class ISkinnable
{
public:
    virtual ~ISkinnable() = default;
    virtual TKXbsSkinData* GetKXSkinData() const = 0;
    virtual void SetKXSkinData(TKXbsSkinData* ASkinData) = 0;
    virtual bool IsInitialized() const = 0;
    virtual TEventInitSkinData GetOnInitialiseSkinData() const = 0;
    virtual void SetOnInitialiseSkinData(TEventInitSkinData AEvent) = 0;
    virtual bool GetUseSkinFont() const = 0;
    virtual void SetUseSkinFont(bool AUseSkinFont) = 0;
    // True: set to none through SetKXSkinData (the children follow); False: only forgotten.
    virtual void ResetSkinData(bool ATraiteControleFils) = 0;
};

// The skin information object of the controls built on plain widgets: it keeps the skin data.
class TKXCustomSkinnable : public ISkinnable
{
public:
    explicit TKXCustomSkinnable(QWidget* AControl);

    TKXbsSkinData* GetKXSkinData() const override { return FKXSkinData; }
    // Nothing when it is the same; otherwise kept, passed to the children, and announced when
    // it is not none.
    void SetKXSkinData(TKXbsSkinData* ASkinData) override;
    bool IsInitialized() const override { return FKXSkinData != nullptr; }
    TEventInitSkinData GetOnInitialiseSkinData() const override { return FOnInitialiseSkinData; }
    void SetOnInitialiseSkinData(TEventInitSkinData AEvent) override { FOnInitialiseSkinData = std::move(AEvent); }
    bool GetUseSkinFont() const override { return FUseSkinFont; }
    void SetUseSkinFont(bool AUseSkinFont) override { FUseSkinFont = AUseSkinFont; }
    void ResetSkinData(bool ATraiteControleFils) override;

    // Looks the skin data up among the control's parents; whether found.
    bool Init();
    void InitSiNecessaire();
    QWidget* Control() const { return FControl; }

private:
    QPointer<QWidget> FControl;
    TKXbsSkinData* FKXSkinData = nullptr;
    TEventInitSkinData FOnInitialiseSkinData;
    bool FUseSkinFont = true;
};

// The skin information object of the controls whose skin data lives in the control itself (a
// base class of their own keeps it): it reads and writes it through the control's accessors.
class TKXBSCustomSkinnable : public ISkinnable
{
public:
    using TLecture = std::function<TKXbsSkinData*()>;
    using TEcriture = std::function<void(TKXbsSkinData*)>;
    TKXBSCustomSkinnable(QWidget* AControl, TLecture ALire, TEcriture AEcrire);

    TKXbsSkinData* GetKXSkinData() const override { return FLire(); }
    // Written into the control; passed to the children only when that changed it and it is not
    // none; announced whenever it is not none, changed or not.
    void SetKXSkinData(TKXbsSkinData* ASkinData) override;
    bool IsInitialized() const override { return FLire() != nullptr; }
    TEventInitSkinData GetOnInitialiseSkinData() const override { return FOnInitialiseSkinData; }
    void SetOnInitialiseSkinData(TEventInitSkinData AEvent) override { FOnInitialiseSkinData = std::move(AEvent); }
    bool GetUseSkinFont() const override { return FUseSkinFont; }
    void SetUseSkinFont(bool AUseSkinFont) override { FUseSkinFont = AUseSkinFont; }
    void ResetSkinData(bool ATraiteControleFils) override;

    bool Init();
    void InitSiNecessaire();

private:
    QPointer<QWidget> FControl;
    TLecture FLire;
    TEcriture FEcrire;
    TEventInitSkinData FOnInitialiseSkinData;
    bool FUseSkinFont = true;
};

class TOutilSkinnable
{
public:
    // The control's own skin data when it takes skin data and has some, else that of the nearest
    // parent that has some (parents without skin data yet are passed over).
    static bool ChercherSkinData(QWidget* AControl, TKXbsSkinData*& AObjetSkinData);
    static bool ChercherSkinDataParents(QWidget* AControl, TKXbsSkinData*& AObjetSkinData);
    // Each child in turn: one that takes skin data receives it when it has none yet or when it
    // is none (a child with skin data keeps it); the children of one that does not are searched.
    static void TransmettreSkinDataEnfants(QWidget* AControl, TKXbsSkinData* ASkinData);
};

// The control as one that takes skin data, or none.
inline ISkinnable* CommeSkinnable(QObject* AObjet)
{
    return dynamic_cast<ISkinnable*>(AObjet);
}

// A control that answers ISkinnable through its own TKXCustomSkinnable. Listed after the widget
// base, and built with the control itself.
class TAvecSkinInformations : public ISkinnable
{
public:
    explicit TAvecSkinInformations(QWidget* AControl) : FKXSkinInformations(AControl) {}

    TKXCustomSkinnable& KXSkinInformations() { return FKXSkinInformations; }
    TKXbsSkinData* GetKXSkinData() const final { return FKXSkinInformations.GetKXSkinData(); }
    void SetKXSkinData(TKXbsSkinData* ASkinData) final { FKXSkinInformations.SetKXSkinData(ASkinData); }
    bool IsInitialized() const final { return FKXSkinInformations.IsInitialized(); }
    TEventInitSkinData GetOnInitialiseSkinData() const final { return FKXSkinInformations.GetOnInitialiseSkinData(); }
    void SetOnInitialiseSkinData(TEventInitSkinData AEvent) final
    {
        FKXSkinInformations.SetOnInitialiseSkinData(std::move(AEvent));
    }
    bool GetUseSkinFont() const final { return FKXSkinInformations.GetUseSkinFont(); }
    void SetUseSkinFont(bool AUseSkinFont) final { FKXSkinInformations.SetUseSkinFont(AUseSkinFont); }
    void ResetSkinData(bool ATraiteControleFils) final { FKXSkinInformations.ResetSkinData(ATraiteControleFils); }

private:
    TKXCustomSkinnable FKXSkinInformations;
};

} // namespace orv
