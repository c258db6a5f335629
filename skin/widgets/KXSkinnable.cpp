/*
 * Spreads a skin data pointer through a tree of widgets in both directions. Setting it on a
 * control pushes it down to the children, where a skinnable child repeats the step for its own; a
 * control without any climbs its parents through Init until one has some, then sets it on itself,
 * which feeds its children and runs its callback. One kind of holder keeps the pointer, the other
 * reads and writes it through callables.
 */
#include "skin/widgets/KXSkinnable.h"

namespace orv {

TKXCustomSkinnable::TKXCustomSkinnable(QWidget* AControl) : FControl(AControl) {}

void TKXCustomSkinnable::SetKXSkinData(TKXbsSkinData* ASkinData)
{
    if (ASkinData == FKXSkinData)
        return;
    // Stored before the children are told, so a child that searches its parents meanwhile already
    // finds it here.
    FKXSkinData = ASkinData;
    TOutilSkinnable::TransmettreSkinDataEnfants(FControl, ASkinData);
    if (ASkinData != nullptr && FOnInitialiseSkinData)
        FOnInitialiseSkinData(ASkinData);
}

void TKXCustomSkinnable::ResetSkinData(bool ATraiteControleFils)
{
    // Merely forgetting leaves the children's pointers alone, and the next InitSiNecessaire
    // searches the parents again.
    if (ATraiteControleFils)
        SetKXSkinData(nullptr);
    else
        FKXSkinData = nullptr;
}

bool TKXCustomSkinnable::Init()
{
    TKXbsSkinData* skin = nullptr;
    if (!TOutilSkinnable::ChercherSkinDataParents(FControl, skin))
        return false;
    SetKXSkinData(skin);
    return true;
}

void TKXCustomSkinnable::InitSiNecessaire()
{
    if (!IsInitialized())
        Init();
}

TKXBSCustomSkinnable::TKXBSCustomSkinnable(QWidget* AControl, TLecture ALire, TEcriture AEcrire)
    : FControl(AControl), FLire(std::move(ALire)), FEcrire(std::move(AEcrire))
{}

void TKXBSCustomSkinnable::SetKXSkinData(TKXbsSkinData* ASkinData)
{
    if (FLire() != ASkinData) {
        FEcrire(ASkinData);
        if (ASkinData != nullptr)
            TOutilSkinnable::TransmettreSkinDataEnfants(FControl, ASkinData);
    }
    if (ASkinData != nullptr && FOnInitialiseSkinData)
        FOnInitialiseSkinData(ASkinData);
}

void TKXBSCustomSkinnable::ResetSkinData(bool ATraiteControleFils)
{
    if (ATraiteControleFils)
        SetKXSkinData(nullptr);
    else
        FEcrire(nullptr);
}

bool TKXBSCustomSkinnable::Init()
{
    TKXbsSkinData* skin = nullptr;
    if (!TOutilSkinnable::ChercherSkinDataParents(FControl, skin))
        return false;
    SetKXSkinData(skin);
    return true;
}

void TKXBSCustomSkinnable::InitSiNecessaire()
{
    if (!IsInitialized())
        Init();
}

bool TOutilSkinnable::ChercherSkinData(QWidget* AControl, TKXbsSkinData*& AObjetSkinData)
{
    if (ISkinnable* s = CommeSkinnable(AControl); s != nullptr && s->IsInitialized()) {
        AObjetSkinData = s->GetKXSkinData();
        return true;
    }
    return ChercherSkinDataParents(AControl, AObjetSkinData);
}

bool TOutilSkinnable::ChercherSkinDataParents(QWidget* AControl, TKXbsSkinData*& AObjetSkinData)
{
    // Cleared first, so the caller reads null whenever the result is false.
    AObjetSkinData = nullptr;
    for (QWidget* parent = AControl != nullptr ? AControl->parentWidget() : nullptr; parent != nullptr;
         parent = parent->parentWidget())
        if (ISkinnable* s = CommeSkinnable(parent); s != nullptr && s->IsInitialized()) {
            AObjetSkinData = s->GetKXSkinData();
            return true;
        }
    return false;
}

void TOutilSkinnable::TransmettreSkinDataEnfants(QWidget* AControl, TKXbsSkinData* ASkinData)
{
    if (AControl == nullptr)
        return;
    // A copy: a child that receives skin data may add or remove children of its own.
    const QObjectList enfants = AControl->children();
    for (QObject* objet : enfants) {
        auto* enfant = qobject_cast<QWidget*>(objet);
        if (enfant == nullptr)
            continue;
        ISkinnable* s = CommeSkinnable(enfant);
        // A plain widget is only crossed: with a skinned panel holding a plain box that holds a
        // skinned button, the button still receives the data. A skinnable child is not searched
        // from here, since its own SetKXSkinData deals with its children.
        if (s == nullptr)
            TransmettreSkinDataEnfants(enfant, ASkinData);
        else if (!s->IsInitialized() || ASkinData == nullptr)
            s->SetKXSkinData(ASkinData);
    }
}

} // namespace orv
