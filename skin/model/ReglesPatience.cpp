/*
 * Computes the layout, progress arithmetic, refresh timing and animation state of the wait screens
 * without touching a widget. The size and the placement of the progress form take the same
 * measures and add the same gaps, so a change in one has to be made in the other. Progress values
 * are kept here and reach the display only through callbacks, either at once or through a time
 * limit. The gauge and the window list each guard their start and stop with a flag, which callers
 * can read from the return value or the accessor.
 */
#include "skin/model/ReglesPatience.h"

#include "foundation/I_Progression.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <chrono>
#include <limits>

namespace orv {

QSize TailleEcranPatience(bool ABoutonActif, bool AGaugeVisible, bool ATraceVisible, int ALargeurTexte,
                          int ABordurePanel)
{
    using namespace MesuresEcranPatience;
    const int h = (ABoutonActif ? HauteurBouton : 0) + (AGaugeVisible ? HauteurGauge : 0) +
                  (ATraceVisible ? HauteurTrace : 0) + HauteurBase;
    // The text sets the width only past the minimum: 300 pixels with a border of 2 gives 314
    // without the trace, but 590 with it.
    const int w = std::max(ALargeurTexte + 2 * ABordurePanel + 10, ATraceVisible ? LargeurAvecTrace : LargeurSansTrace);
    return {w, h};
}

QString AjouterTexteTrace(const QString& AExistant, const QString& ATexte, bool APrefixer)
{
    return APrefixer ? ATexte + AExistant : AExistant + ATexte;
}

QSize TaillePatience(const TypeMesuresPatience& M)
{
    using namespace MesuresPatience;
    int h = M.Message.height();
    if (M.InfoVisible)
        h += M.Info.height() + Ecart;
    if (M.JaugeVisible)
        h += M.HauteurJauge + Ecart;
    if (M.BarreVisible)
        h += M.HauteurBarre + Ecart;
    // The waiting text and the button share the last line, which is as high as the taller of them.
    int b = M.Patientez.height();
    if (M.BoutonVisible)
        b = std::max(b, M.Bouton.height());
    const int bas = (M.BoutonVisible ? M.Bouton.width() + Ecart : 0) + M.Patientez.width();
    const int w = std::max({M.Message.width(), M.InfoVisible ? M.Info.width() : 0, bas});
    // The height has to be final before the width, since the logo is as wide as the form is high.
    // A message of 200 x 20 over a waiting text of 60 x 20 needs 44, raised to 80; the width is
    // then 200 + 80 + 4 = 284, raised to 400.
    const int hauteur = std::max(b + h + Ecart, HauteurMin);
    // The square logo takes the height on the left.
    const int largeur = std::max(w + hauteur + Ecart, LargeurMin);
    return {largeur, hauteur};
}

TypeDispositionPatience DisposerPatience(const TypeMesuresPatience& M, QSize AClient)
{
    using namespace MesuresPatience;
    TypeDispositionPatience d;
    d.Logo = QRect(0, 0, AClient.height(), AClient.height());
    const int x0 = d.Logo.width() + Ecart;
    // A client narrower than the logo and its gap would otherwise give the gauge and the bar a
    // negative width.
    const int reste = std::max(AClient.width() - x0, 0);
    d.Message = QRect(QPoint(x0, 0), M.Message);
    // QRect::bottom() is the last row inside the rectangle, hence the 1: a message 20 high ends at
    // 19 and the next part starts at 24.
    int y = d.Message.bottom() + 1 + Ecart;
    if (M.InfoVisible) {
        d.Info = QRect(QPoint(x0, y), M.Info);
        y += M.Info.height() + Ecart;
    }
    if (M.JaugeVisible) {
        d.Jauge = QRect(x0, y, reste, M.HauteurJauge);
        y += M.HauteurJauge + Ecart;
    } else
        d.Jauge = QRect(x0, -100, reste, M.HauteurJauge);
    if (M.BarreVisible) {
        d.Barre = QRect(x0, y, reste, M.HauteurBarre);
        y += M.HauteurBarre + Ecart;
    } else
        d.Barre = QRect(x0, -100, reste, M.HauteurBarre);
    d.Patientez = QRect(QPoint(x0, y), M.Patientez);
    // Without a button its rectangle stays null, as does that of a hidden Info.
    if (M.BoutonVisible)
        d.Bouton = QRect(QPoint(d.Patientez.right() + 1 + Ecart, y), M.Bouton);
    return d;
}

QString TexteProgression(uint8_t AOptions, uint32_t AValeur, uint32_t AValeurMax)
{
    // When counting down the value is already what remains, so OP_Decompte wins over OP_Restant. A
    // value past the maximum shows 0 instead of wrapping: with a maximum of 100, 30 gives 70 and
    // 120 gives 0.
    if ((AOptions & OP_Restant) != 0 && (AOptions & OP_Decompte) == 0)
        return QString::number(AValeurMax >= AValeur ? AValeurMax - AValeur : 0);
    return QString::number(AValeur);
}

int PourcentageProgression(uint32_t AValeurMin, uint32_t AValeurMax, uint32_t AValeur)
{
    if (AValeurMax <= AValeurMin)
        return 0;
    // The test above also guarantees the ordered bounds that std::clamp requires. The product
    // needs 64 bits, as 50,000,000 x 100 no longer fits in 32. The division truncates, so 2 out of
    // 3 gives 66 and 100 appears only at the maximum.
    const uint64_t v = std::clamp(AValeur, AValeurMin, AValeurMax) - AValeurMin;
    return int(v * 100 / (uint64_t(AValeurMax) - AValeurMin));
}

TypeValeursBarre ValeursBarre(uint32_t AValeurMin, uint32_t AValeurMax, uint32_t AValeur)
{
    const uint32_t plafond = uint32_t(std::numeric_limits<int>::max());
    const uint32_t plus = std::max({AValeurMin, AValeurMax, AValeur});
    // The added 1 makes up for the truncated quotient, so the largest value fits after division:
    // 3,000,000,000 gives a divisor of 2 and becomes 1,500,000,000.
    const uint32_t diviseur = plus <= plafond ? 1 : plus / plafond + 1;
    return {int(AValeurMin / diviseur), int(AValeurMax / diviseur), int(AValeur / diviseur)};
}

uint32_t TValeursProgression::HorlogeSysteme()
{
    // A tick count: milliseconds of the monotonic clock, wrapping at 32 bits.
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The clock is later called without a test, so it must not be empty.
TValeursProgression::TValeursProgression(uint8_t AOptions, THorloge AHorloge)
    : FHorloge(std::move(AHorloge)), FOptions(AOptions)
{}

// Leaves the time of the last refresh as it was, so a limited refresh may follow directly. The
// callback may be empty, which lets values be set before a display is attached.
void TValeursProgression::RafraichirMaintenant()
{
    if (Rafraichir)
        Rafraichir();
}

void TValeursProgression::RafraichissementLimite()
{
    const uint32_t maintenant = FHorloge();
    // The unsigned subtraction stays right when the clock wraps: from 4,294,967,200 to 200 is 296
    // ms, enough to refresh.
    if (uint32_t(maintenant - FDernierRafraichissement) <= uint32_t(MesuresPatience::DelaiRafraichissementMs))
        return;
    // Stamped before the callbacks, which may set values again: a nested call then finds the delay
    // just restarted and does not refresh in turn.
    FDernierRafraichissement = maintenant;
    RafraichirMaintenant();
    if ((FOptions & OP_Interruption) != 0 && TraiterMessages)
        TraiterMessages();
}

void TValeursProgression::SetValeur(uint32_t AValeur)
{
    if (AValeur == FValeur)
        return;
    FValeur = AValeur;
    // Reaching the maximum skips the time limit, otherwise the last step could stay undrawn.
    if (FValeur == FValeurMax)
        RafraichirMaintenant();
    else
        RafraichissementLimite();
}

void TValeursProgression::SetValeurMin(uint32_t AValeur)
{
    FValeurMin = AValeur;
    // Counting up starts from the minimum, so even setting the same minimum again rewinds the
    // value. The options must be set before the bounds, as they decide which bound resets it.
    if ((FOptions & OP_Decompte) == 0)
        FValeur = AValeur;
    RafraichirMaintenant();
}

void TValeursProgression::SetValeurMax(uint32_t AValeur)
{
    if (AValeur == FValeurMax)
        return;
    FValeurMax = AValeur;
    // Counting down starts from the maximum; an unchanged maximum has already returned and does
    // not restart the count.
    if ((FOptions & OP_Decompte) != 0)
        FValeur = AValeur;
    RafraichirMaintenant();
}

void TValeursProgression::Avancer(int32_t APas)
{
    // Signed 64 bits hold any sum of the value and the step: a step of -10 from 5 gives -5, then
    // brought up to the minimum, with no wrap.
    int64_t v = FValeur;
    if ((FOptions & OP_Decompte) != 0)
        v = std::max<int64_t>(v - APas, 0);
    else
        v += APas;
    // Kept between the bounds; bounds given the wrong way round hold the value at the minimum.
    v = std::max<int64_t>(std::min<int64_t>(v, FValeurMax), FValeurMin);
    FValeur = uint32_t(v);
    if (FValeur == FValeurMax)
        RafraichirMaintenant();
    else
        RafraichissementLimite();
}

void TAnimationJauge::SetNbImage(int AValue)
{
    FNbImage = std::max(AValue, 1);
}

int TAnimationJauge::PositionDepart() const
{
    // Three squares of 13 give 2 - 3 x 15 = -43.
    return MesuresJaugeInfinie::Marge - FNbImage * (LargeurUn() + MesuresJaugeInfinie::Ecart);
}

bool TAnimationJauge::Demarrer(int AHauteurJauge)
{
    if (FEnMarche)
        return false;
    FHauteurCarre = FLargeurCarre = std::max(AHauteurJauge - 4, 1);
    // Only the first start enters from the left; a later one goes on from the margin where Arreter
    // left the train.
    if (!FDejaParti)
        FPosition = PositionDepart();
    FDejaParti = true;
    FEnMarche = true;
    return true;
}

bool TAnimationJauge::Arreter()
{
    if (!FEnMarche)
        return false;
    FEnMarche = false;
    FPosition = MesuresJaugeInfinie::Marge;
    return true;
}

void TAnimationJauge::Pas(int ALargeurJauge)
{
    if (!FEnMarche)
        return;
    ++FPosition;
    // In a gauge 100 wide the position runs from -43 to 97, and the step that makes it 98 sends it
    // back.
    if (FPosition >= ALargeurJauge - MesuresJaugeInfinie::Marge)
        FPosition = PositionDepart();
}

QRect TAnimationJauge::RectCarre(int AIndex) const
{
    const int x = AIndex * FLargeurCarre + MesuresJaugeInfinie::Ecart * AIndex + FPosition;
    return QRect(x, 0, FLargeurCarre + 1, FHauteurCarre + 1);
}

QSize TailleBande(QSize AMotif, int ANbImage)
{
    if (AMotif.isEmpty())
        return {};
    const int n = std::max(ANbImage, 1);
    // There is one gap fewer than there are motifs: three of width 12 take 3 x 14 - 2 = 40.
    return {n * (AMotif.width() + MesuresJaugeInfinie::Ecart) - MesuresJaugeInfinie::Ecart, AMotif.height()};
}

void TListeFenetresDesactivees::Bloquer(const std::vector<TypeFenetreTache>& AFenetres)
{
    if (FBloquee)
        return;
    FBloquee = true;
    // Existence is tested first, so Active is asked only of a window still there. The callbacks
    // are copied into the list and must stay callable until Debloquer.
    for (const TypeFenetreTache& f : AFenetres)
        if (f.Existe() && f.Active()) {
            f.Activer(false);
            FFenetres.push_back(f);
        }
}

void TListeFenetresDesactivees::Debloquer()
{
    if (!FBloquee)
        return;
    FBloquee = false;
    std::vector<TypeFenetreTache> fenetres;
    // The list is emptied before any callback runs, so one that calls Bloquer again fills a new
    // list without disturbing this loop.
    fenetres.swap(FFenetres);
    for (const TypeFenetreTache& f : fenetres)
        if (f.Existe())
            f.Activer(true);
}

} // namespace orv

namespace orv {

QImage ImageProgrammePatience(const QString& ANom)
{
    const TJeuxCouleurs o = JeuCouleursOlive();
    const QColor fuchsia(255, 0, 255);
    if (ANom == QLatin1String("ImageJaugeInfinie")) {
        // A rounded square in the set's middle colour with a light spot: its dominant colour is
        // the one the gauge recolours.
        QImage image(12, 12, QImage::Format_RGB32);
        image.fill(fuchsia);
        QPainter p(&image);
        // Smoothed edges would mix the drawing colours with the fuchsia and leave pixels that are
        // neither.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(VersQColor(o.CouleurMoyen2));
        // The two crossed rectangles cover all but the four corner pixels, which stay fuchsia.
        p.drawRect(1, 0, 10, 12);
        p.drawRect(0, 1, 12, 10);
        p.setBrush(VersQColor(o.CouleurLegere));
        p.drawRect(3, 2, 3, 2);
        return image;
    }
    if (ANom == QLatin1String("LogoTramontisFairePatienter")) {
        // An hourglass in a disc.
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(fuchsia);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(VersQColor(o.CouleurFoncee), 3));
        p.setBrush(VersQColor(o.CouleurLight));
        p.drawEllipse(3, 3, 57, 57);
        p.setPen(QPen(VersQColor(o.CouleurSombre), 2));
        p.drawLine(20, 15, 44, 15);
        p.drawLine(20, 49, 44, 49);
        p.setBrush(VersQColor(o.CouleurMoyen1));
        p.drawPolygon(QPolygon({QPoint(22, 17), QPoint(42, 17), QPoint(32, 32)}));
        p.setBrush(VersQColor(o.CouleurMoyen2));
        p.drawPolygon(QPolygon({QPoint(32, 32), QPoint(42, 47), QPoint(22, 47)}));
        return image;
    }
    return QImage();
}

} // namespace orv
