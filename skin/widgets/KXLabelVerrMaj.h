#pragma once
// A label that warns that Caps Lock is on: a small warning picture and a red text, shown exactly
// while the lock is on, looked at every half second. The toolkit gives no Caps Lock state: a
// reader tells it, one for the platform in use (none known here but offscreen, where it is off),
// or the one the program or a test installs.

#include "platform/rtl/ResourceString.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace orv {

ORV_RESOURCESTRING(KXLabelVerrMaj_RS_TexteAvertissement, u"La touche Verr. Maj. est active")

using TLecteurVerrMaj = std::function<bool()>;
// The reader every label asks (none: the lock reads off).
void DefinirLecteurVerrMaj(TLecteurVerrMaj ALecteur);
bool VerrMajActive();

class TKXLabelVerrMaj : public QWidget
{
public:
    explicit TKXLabelVerrMaj(QWidget* AParent = nullptr);
    // Shown or hidden as the lock is now.
    void MAJVisibilite();

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QTimer FTimer;
    QImage FImage;
};

} // namespace orv
