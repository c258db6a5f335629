#pragma once
// A label that warns that Caps Lock is on: a small warning picture and a red text, shown exactly
// while the lock is on, looked at every half second. The toolkit gives no Caps Lock state: the
// platform's reader tells it (XKB on X11; off elsewhere, offscreen included), unless the program
// or a test installs its own.

#include "platform/rtl/ResourceString.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace orv {

ORV_RESOURCESTRING(KXLabelVerrMaj_RS_TexteAvertissement, u"La touche Verr. Maj. est active")

using TLecteurVerrMaj = std::function<bool()>;
// The reader every label asks (none: the platform's).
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
