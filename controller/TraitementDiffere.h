#pragma once
// Deferred processing: work that must not run inside the event asking for it (a screen that must
// first close, a lock that must wait until an edit ends) is queued and run later, one item per
// idle pass of the main loop, in the order it was queued. An item that may not run yet stays
// first and holds the ones behind it. Menu commands are recorded by their object name so that a
// screen can click one later.
//
// Main thread only.

#include "application/ServicesApplication.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/ObjetInterfacable.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>

namespace orv {

struct ITraitementDiffere : IInterface
{
    static constexpr TGUID IID = "{0F6B2E21-6D7C-4B1D-9B3E-5C0A8E4F7D12}"_guid;
    // Runs the work; True when it succeeded.
    virtual bool Executer() = 0;
    // Whether the item may run now.
    virtual bool PeutEtreExecute() = 0;

protected:
    ~ITraitementDiffere() = default;
};

class TTraitementDiffere : public TObjetInterfacable, public ITraitementDiffere
{
    ORV_CLASSE(TTraitementDiffere, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ITraitementDiffere)
public:
    bool PeutEtreExecute() override { return true; }
};

// A handler called later with its sender: a menu's click, or any notification.
using TypeGestionnaireDiffere = std::function<void(QObject* AEmetteur)>;

// Triggers a recorded menu command later; False when the command raised.
class TTraitementDiffereMenu : public TTraitementDiffere
{
    ORV_CLASSE(TTraitementDiffereMenu, TTraitementDiffere)
public:
    TTraitementDiffereMenu(QObject* AAction, QObject* AEmetteur) : FAction(AAction), FEmetteur(AEmetteur) {}
    bool Executer() override;

private:
    QPointer<QObject> FAction;
    QPointer<QObject> FEmetteur;
};

// Calls a handler later with its sender, and frees the sender afterwards when asked, even when
// the handler raised.
class TTraitementDiffereNotifyEvent : public TTraitementDiffere
{
    ORV_CLASSE(TTraitementDiffereNotifyEvent, TTraitementDiffere)
public:
    TTraitementDiffereNotifyEvent(TypeGestionnaireDiffere AGestionnaire, QObject* AEmetteur, bool ALibererEmetteur)
        : FGestionnaire(std::move(AGestionnaire)), FEmetteur(AEmetteur), FLibererEmetteur(ALibererEmetteur)
    {}
    bool Executer() override;

private:
    TypeGestionnaireDiffere FGestionnaire;
    QPointer<QObject> FEmetteur;
    bool FLibererEmetteur;
};

struct IGestionTraitementDiffere : IInterface
{
    static constexpr TGUID IID = "{7A4C9E03-2B5F-4F86-8D1A-3E6B0C9D2F47}"_guid;
    // Records every action under AFiche (its menus at any depth) by object name; actions without
    // a name are skipped.
    virtual void RecenserMenusFiche(QObject* AFiche) = 0;
    // An action (a QAction: kept as an object, its class being the graphical layer's).
    virtual void RecenserMenu(QObject* AAction) = 0;
    virtual bool AjouterNotifyEvent(QObject* AEmetteur, bool ALibererEmetteur,
                                    TypeGestionnaireDiffere AGestionnaire) = 0;
    // False, and nothing queued, for a name never recorded or an action disabled or gone. The
    // sender defaults to the action; AImmediat triggers it at once (False when it raised).
    virtual bool ExecuterMenu(const QString& ANom, QObject* AEmetteur, bool AImmediat) = 0;
    virtual bool Ajouter(ITraitementDiffere* ATraitement) = 0;
    virtual bool EnAttente() = 0;
    // One idle pass: runs the first item when it may run; True when the queue is then empty.
    virtual bool TraiterUnElement() = 0;

protected:
    ~IGestionTraitementDiffere() = default;
};

class TGestionTraitementDiffere : public TObjetInterfacable, public IGestionTraitementDiffere
{
    ORV_CLASSE(TGestionTraitementDiffere, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionTraitementDiffere)
public:
    // Registers its idle service (S_OnIdle, PS_2).
    TGestionTraitementDiffere();
    ~TGestionTraitementDiffere() override;

    void RecenserMenusFiche(QObject* AFiche) override;
    void RecenserMenu(QObject* AAction) override;
    bool AjouterNotifyEvent(QObject* AEmetteur, bool ALibererEmetteur, TypeGestionnaireDiffere AGestionnaire) override;
    bool ExecuterMenu(const QString& ANom, QObject* AEmetteur, bool AImmediat) override;
    bool Ajouter(ITraitementDiffere* ATraitement) override;
    bool EnAttente() override { return !FFile.empty(); }
    bool TraiterUnElement() override;

    IServiceTramontis* Service() const { return FService.get(); }

private:
    QHash<QString, QPointer<QObject>> FMenus;
    std::deque<Ref<ITraitementDiffere>> FFile;
    Ref<IServiceTramontis> FService;
};

inline Ref<IGestionTraitementDiffere> GetGestionTraitementDiffere()
{
    return GetExtensionInterface<IGestionTraitementDiffere>();
}

} // namespace orv
