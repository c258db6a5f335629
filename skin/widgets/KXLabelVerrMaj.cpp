#include "skin/widgets/KXLabelVerrMaj.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/KXPNGImage.h"

#include <QGuiApplication>
#include <QPainter>
#include <dlfcn.h>

namespace orv {

namespace {

TLecteurVerrMaj GLecteur;

// The XKB state as the X library hands it (its layout is part of the library's interface).
struct TEtatXkb
{
    unsigned char group;
    unsigned char locked_group;
    unsigned short base_group;
    unsigned short latched_group;
    unsigned char mods;
    unsigned char base_mods;
    unsigned char latched_mods;
    unsigned char locked_mods;
    unsigned char compat_state;
    unsigned char grab_mods;
    unsigned char compat_grab_mods;
    unsigned char lookup_mods;
    unsigned char compat_lookup_mods;
    unsigned short ptr_buttons;
};
constexpr unsigned XkbUseCoreKbdValeur = 0x0100;
constexpr unsigned char LockMaskValeur = 1 << 1;

// On X11: the lock modifier locked on the core keyboard. The X library is already in the process
// (the toolkit's X11 platform loads it), so it is asked through its symbol, without linking it:
// other platforms need nothing of it.
bool LecteurVerrMajPlateforme()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return false;
    using TXkbGetState = int (*)(Display*, unsigned, TEtatXkb*);
    static const auto xkbGetState = reinterpret_cast<TXkbGetState>(dlsym(RTLD_DEFAULT, "XkbGetState"));
    if (!xkbGetState)
        return false;
    TEtatXkb etat{};
    if (xkbGetState(x11->display(), XkbUseCoreKbdValeur, &etat) != 0)
        return false;
    return (etat.locked_mods & LockMaskValeur) != 0;
}

// The small warning sign: "AttentionPetit" when the pictures hold it, else a yellow triangle
// with its mark drawn here.
QImage ImageAttention()
{
    const QImage ressource = DessinerImageRessource(QStringLiteral("AttentionPetit"));
    if (!ressource.isNull())
        return AvecTransparence(ressource, clFuchsia);
    QImage image(13, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(0x99, 0x66, 0x00));
    p.setBrush(QColor(0xFF, 0xCC, 0x00));
    p.drawPolygon(QPolygon({QPoint(6, 0), QPoint(12, 11), QPoint(0, 11)}));
    p.setPen(Qt::black);
    p.drawLine(6, 4, 6, 7);
    p.drawPoint(6, 9);
    return image;
}

} // namespace

void DefinirLecteurVerrMaj(TLecteurVerrMaj ALecteur)
{
    GLecteur = std::move(ALecteur);
}

bool VerrMajActive()
{
    return GLecteur ? GLecteur() : LecteurVerrMajPlateforme();
}

TKXLabelVerrMaj::TKXLabelVerrMaj(QWidget* AParent) : QWidget(AParent)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);
    FImage = ImageAttention();
    FTimer.setInterval(500);
    connect(&FTimer, &QTimer::timeout, this, [this] { MAJVisibilite(); });
    FTimer.start();
    MAJVisibilite();
}

void TKXLabelVerrMaj::MAJVisibilite()
{
    setVisible(VerrMajActive());
}

void TKXLabelVerrMaj::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    const QString texte = KXLabelVerrMaj_RS_TexteAvertissement();
    const QFontMetrics fm(font());
    const int h = fm.height();
    const int w = fm.horizontalAdvance(texte);
    // Sized to its picture and text.
    const QSize taille(FImage.width() + w + 2, std::max(FImage.height(), h));
    if (size() != taille) {
        resize(taille);
        return;
    }
    const int m = height() - h / 2;
    QImage hors(size(), QImage::Format_ARGB32_Premultiplied);
    hors.fill(Qt::transparent);
    {
        QPainter p(&hors);
        const bool droiteAGauche = layoutDirection() == Qt::RightToLeft;
        const int xImage = droiteAGauche ? width() - FImage.width() - 2 : 0;
        p.drawImage(xImage, m - FImage.height() / 2, FImage);
        p.setFont(font());
        p.setPen(Qt::red);
        const QRect zone = droiteAGauche ? QRect(0, height() - h, w, h) : QRect(FImage.width() + 2, height() - h, w, h);
        p.drawText(zone, Qt::AlignVCenter | (droiteAGauche ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
                   texte);
    }
    QPainter(this).drawImage(0, 0, hors);
}

} // namespace orv
