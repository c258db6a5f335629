#include "skin/widgets/KXTransmetteurActivation.h"

#include "skin/model/ParcoursActivation.h"

#include <QCoreApplication>
#include <QEvent>

namespace orv {

namespace {

struct TArbreWidgetsActivation
{
    bool EstConteneur(QWidget*) const { return true; }
    std::vector<QWidget*> Enfants(QWidget* AWidget) const
    {
        std::vector<QWidget*> enfants;
        for (QObject* o : AWidget->children())
            if (auto* w = qobject_cast<QWidget*>(o); w != nullptr && !w->isWindow())
                enfants.push_back(w);
        return enfants;
    }
    void SetEnabled(QWidget* AWidget, bool AActivation) const
    {
        AWidget->setEnabled(AActivation);
        // A child already disabled through its parent gets no change event from Qt when it is
        // disabled itself: one that passes its state on is told, and sees its own state changed.
        if (TransmetActivation(AWidget)) {
            QEvent changement(QEvent::EnabledChange);
            QCoreApplication::sendEvent(AWidget, &changement);
        }
    }
    bool TransmetActivation(QWidget* AWidget) const
    {
        return dynamic_cast<ITransmetteurActivable*>(AWidget) != nullptr;
    }
};

} // namespace

void TKXTransmetteurActivation::MAJActivationDesDescandants(bool AActivation)
{
    if (FParent == nullptr)
        return;
    TransmettreActivation(FParent, AActivation);
    if (AActivation && FSurActivation)
        FSurActivation(FParent);
    FParent->update();
}

void TKXTransmetteurActivation::TransmettreActivation(QWidget* AControl, bool AActivation,
                                                      const std::vector<QWidget*>& AExclus)
{
    TArbreWidgetsActivation arbre;
    orv::TransmettreActivation(arbre, AControl, AActivation, AExclus);
}

} // namespace orv
