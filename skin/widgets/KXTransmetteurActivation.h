#pragma once
// Enabling or disabling a container passes the state down to the controls inside it, down to
// (not beyond) a child that passes it on itself.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace orv {

// The controls' plain event over a callable; named apart from the method-pointer TNotifyEvent
// (platform/rtti/Methode.h), which the screens see beside it.
using TNotifyEventControle = std::function<void(QObject* ASender)>;

class ITransmetteurActivable
{
public:
    virtual ~ITransmetteurActivable() = default;
    virtual TNotifyEventControle GetSurActivation() const = 0;
    virtual void SetSurActivation(TNotifyEventControle AEvent) = 0;
    virtual void MAJActivationDesDescandants(bool AActivation) = 0;
};

class TKXTransmetteurActivation
{
public:
    explicit TKXTransmetteurActivation(QWidget* AParent) : FParent(AParent) {}

    TNotifyEventControle GetSurActivationB() const { return FSurActivation; }
    void SetSurActivationB(TNotifyEventControle AEvent) { FSurActivation = std::move(AEvent); }
    // The state to the parent's children; SurActivation after an enabling; the parent repainted.
    void MAJActivationDesDescandants(bool AActivation);

    // Every child but the excluded ones takes the state; the walk goes into a child's own
    // children unless it passes the state on itself or is excluded.
    static void TransmettreActivation(QWidget* AControl, bool AActivation, const std::vector<QWidget*>& AExclus = {});

private:
    TNotifyEventControle FSurActivation;
    QPointer<QWidget> FParent;
};

} // namespace orv
