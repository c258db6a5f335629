/*
 * Closes a dialog when a restartable countdown ends. The timer is the dialog's child, but its
 * callback captures this, so the destructor deletes it without waiting for the dialog to do so.
 */
#include "skin/widgets/KXMessagesAvecDelai.h"

namespace orv {

TKXCustomDelai::~TKXCustomDelai()
{
    delete FTimer.data();
}

int TKXCustomDelai::Delai() const
{
    return FTimer ? FTimer->interval() : 0;
}

void TKXCustomDelai::SetDelai(int AValue)
{
    if (!FParent)
        return;
    if (AValue <= 0) {
        delete FTimer.data();
        return;
    }
    if (!FTimer) {
        FTimer = new QTimer(FParent);
        QObject::connect(FTimer, &QTimer::timeout, FParent, [this] { Expirer(); });
    }
    FTimer->stop();
    FTimer->setInterval(AValue);
    FTimer->start();
}

void TKXCustomDelai::Expirer()
{
    if (FParent)
        FParent->FermerSansBouton();
}

} // namespace orv
