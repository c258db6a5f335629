/*
 * Finds pictures by name, prepares their transparency, writes text on them and cuts button strips
 * into states. A load first settles the name, with the colour-blind prefix when it applies, then
 * tries the drawn artwork, then the Qt resources, then a placeholder. Text treatments build on
 * that loader and pass non-bitmaps through a fuchsia background; the two strip handlers share the
 * text drawing but copy slices differently. The colour-blind registry is the one shared state
 * here, and a mutex guards it.
 */
#include "skin/model/KXPNGImage.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ImagesRessources.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QSet>
#include <mutex>

namespace orv {

namespace kxpngimage_detail {

struct TRegistreDaltonien
{
    // Guards both the keys and the option; it is not recursive, so code holding it must not call
    // the functions below that lock it again.
    std::mutex Section;
    QSet<QString> Cles;
    bool Option = false;
};

TRegistreDaltonien& RegistreDaltonien()
{
    // Built at first use, so registrations made during static initialisation find it ready.
    static TRegistreDaltonien registre;
    return registre;
}

QImage ChargerDepuisRessourcesQt(const QString& ANom)
{
    // Only a plain name reaches the resource folder: a name is never a path.
    if (ANom.isEmpty() || ANom.contains(u'/') || ANom.contains(u'\\') || ANom.startsWith(u'.'))
        return QImage();
    const QString chemin = QStringLiteral(":/images/") + ANom;
    return QFile::exists(chemin) ? QImage(chemin) : QImage();
}

} // namespace kxpngimage_detail

QString NomClasseGraphique(TypeClasseGraphique AClasse)
{
    switch (AClasse) {
    case TypeClasseGraphique::Bitmap: return QStringLiteral("TBitmap");
    case TypeClasseGraphique::Icone: return QStringLiteral("TIcon");
    case TypeClasseGraphique::Png: return QStringLiteral("TKXPngImage");
    case TypeClasseGraphique::Jpeg: return QStringLiteral("TJPEGImage");
    }
    return QString();
}

QString CleGraphique(TypeClasseGraphique AClasse, const QString& ANomRessource)
{
    // Png with "fond" gives "TKXPngImage-#fond", so one name can be registered for one class and
    // not another.
    return NomClasseGraphique(AClasse) + QStringLiteral("-#") + ANomRessource;
}

QImage ChargerGraphiqueRessource(TypeClasseGraphique AClasse, const QString& ANomRessource)
{
    QString nom = ANomRessource;
    // The two tests take and release the lock in turn. When the prefixed picture is not found, the
    // placeholder comes back, not the plain picture.
    if (OptionDaltonien() && EstVarianteDaltonien(AClasse, ANomRessource))
        nom = QStringLiteral("Daltonien") + ANomRessource;
    QImage image = DessinerImageRessource(nom);
    if (image.isNull())
        image = kxpngimage_detail::ChargerDepuisRessourcesQt(nom);
    if (!image.isNull())
        return image;
    // The callers draw what they get: a missing picture must not leave them nothing.
    QImage vide(2, 2, AClasse == TypeClasseGraphique::Png ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    vide.fill(AClasse == TypeClasseGraphique::Png ? QColor(Qt::transparent) : QColor(Qt::white));
    return vide;
}

void EnregistrerVarianteDaltonien(TypeClasseGraphique AClasse, const QString& ANomRessource)
{
    auto& r = kxpngimage_detail::RegistreDaltonien();
    std::lock_guard verrou(r.Section);
    r.Cles.insert(CleGraphique(AClasse, ANomRessource));
}

bool EstVarianteDaltonien(TypeClasseGraphique AClasse, const QString& ANomRessource)
{
    return EstCleVarianteDaltonien(CleGraphique(AClasse, ANomRessource));
}

bool EstCleVarianteDaltonien(const QString& ACle)
{
    auto& r = kxpngimage_detail::RegistreDaltonien();
    std::lock_guard verrou(r.Section);
    return r.Cles.contains(ACle);
}

void DefinirOptionDaltonien(bool AActive)
{
    auto& r = kxpngimage_detail::RegistreDaltonien();
    std::lock_guard verrou(r.Section);
    r.Option = AActive;
}

bool OptionDaltonien()
{
    auto& r = kxpngimage_detail::RegistreDaltonien();
    std::lock_guard verrou(r.Section);
    return r.Option;
}

void ViderRegistreDaltonien()
{
    auto& r = kxpngimage_detail::RegistreDaltonien();
    std::lock_guard verrou(r.Section);
    // Keys and option are reset under one lock, so no other thread sees half of the change.
    r.Cles.clear();
    r.Option = false;
}

QImage InitTransparentBitmap(const QImage& APng, TColor ATransparentColor)
{
    QImage bitmap(APng.size(), QImage::Format_RGB32);
    // RGB32 holds no alpha, so the fill shows wherever the PNG is transparent; half-transparent
    // pixels end up mixed with it.
    bitmap.fill(VersQColor(ATransparentColor));
    QPainter p(&bitmap);
    p.drawImage(0, 0, APng);
    return bitmap;
}

QImage AvecTransparence(const QImage& ABitmap, TColor ATransparentColor)
{
    QImage image = ABitmap.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off on both sides, so fuchsia stored as 0xFFFF00FF is compared as
    // 0x00FF00FF; the match is exact, with no tolerance.
    const QRgb cle = VersQColor(ATransparentColor).rgb() & 0x00FFFFFFu;
    for (int y = 0; y < image.height(); ++y) {
        // scanLine detaches shared pixel data, so ABitmap stays unchanged even when it was already
        // ARGB32.
        auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((ligne[x] & 0x00FFFFFFu) == cle)
                ligne[x] = 0;
    }
    return image;
}

QFont PoliceDepuisStyle(const QString& ANom, int ATaille, TFontStyles AStyle)
{
    QFont police(ANom, ATaille);
    police.setBold(AStyle.Contient(TFontStyle::fsBold));
    police.setItalic(AStyle.Contient(TFontStyle::fsItalic));
    police.setUnderline(AStyle.Contient(TFontStyle::fsUnderline));
    police.setStrikeOut(AStyle.Contient(TFontStyle::fsStrikeOut));
    return police;
}

TTraitementImageEcriture::TTraitementImageEcriture(TypeClasseGraphique AClassGraphic, const QString& ANomRessource,
                                                   const QString& ATexte, const QString& AFontName, uint32_t AFontSize,
                                                   TColor AFontColor, TFontStyles AFontStyle)
    : FClassGraphic(AClassGraphic), FTexte(ATexte), FNomRessource(ANomRessource), FFontName(AFontName),
      FFontSize(AFontSize), FFontColor(AFontColor), FFontStyle(AFontStyle)
{}

QImage TTraitementImageEcriture::Traitement()
{
    QImage image = ChargerGraphiqueRessource(FClassGraphic, FNomRessource);
    // A picture that is not a bitmap is written on through a bitmap on fuchsia, which stays its
    // transparent colour.
    if (FClassGraphic != TypeClasseGraphique::Bitmap)
        image = InitTransparentBitmap(image, clFuchsia);
    QPainter p(&image);
    p.setFont(PoliceDepuisStyle(FFontName, int(FFontSize), FFontStyle));
    p.setPen(VersQColor(FFontColor));
    const QFontMetrics mesures(p.font());
    const int largeur = mesures.horizontalAdvance(FTexte);
    const int hauteur = mesures.height();
    // drawText at a point expects the baseline, hence the ascent. In a 100 x 40 picture, a text 30
    // wide and 16 high with ascent 13 starts at x = 50 - 15 = 35, with its baseline at y = 20 - 8
    // + 13 = 25.
    p.drawText(image.width() / 2 - largeur / 2, image.height() / 2 - hauteur / 2 + mesures.ascent(), FTexte);
    // The painter must let go of the picture before its pixels are converted or returned.
    p.end();
    // Only a PNG gets its alpha back; icons and JPEGs are returned on the fuchsia.
    if (FClassGraphic == TypeClasseGraphique::Png)
        return AvecTransparence(image, clFuchsia);
    return image;
}

void TGestionGraphic::EcrireTexte(QImage& AGraphicEtat, const QFont& AFont, TColor ACouleur, const QRect& ARect,
                                  const QString& ATexte)
{
    QPainter p(&AGraphicEtat);
    p.setFont(AFont);
    p.setPen(VersQColor(ACouleur));
    p.drawText(ARect, Qt::AlignHCenter | Qt::AlignVCenter, ATexte);
}

QImage TGestionBitmap::Instancier()
{
    return QImage();
}

QImage TGestionBitmap::InstancierGraphicEtat(int AWidth, int AHeight, bool ATransparent, TColor ATransparentColor)
{
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(ATransparent ? VersQColor(ATransparentColor) : QColor(Qt::white));
    return image;
}

void TGestionBitmap::CopierGraphicEtatDepuisGraphicComplet(QImage& AGraphicEtat, const QImage& AGraphicComplet,
                                                           int AWidth, int AHeight, int AIndexImage)
{
    QPainter p(&AGraphicEtat);
    // Source mode overwrites the pixels instead of blending the slice over the fill.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // With AWidth 20, slice 3 covers x from 60 to 79.
    p.drawImage(QPoint(0, 0), AGraphicComplet, QRect(AIndexImage * AWidth, 0, AWidth, AHeight));
}

QImage TGestionPngImage::Instancier()
{
    return QImage();
}

QImage TGestionPngImage::InstancierGraphicEtat(int AWidth, int AHeight, bool, TColor)
{
    // Size and transparency come from the copy.
    QImage image(AWidth, AHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void TGestionPngImage::CopierGraphicEtatDepuisGraphicComplet(QImage& AGraphicEtat, const QImage& AGraphicComplet,
                                                             int AWidth, int AHeight, int AIndexImage)
{
    // The assignment replaces the picture prepared by InstancierGraphicEtat, its size and format
    // included.
    AGraphicEtat = AGraphicComplet.copy(AIndexImage * AWidth, 0, AWidth, AHeight);
    // A strip without alpha gives an opaque 32-bit slice, whatever its own pixel format.
    if (!AGraphicComplet.hasAlphaChannel())
        AGraphicEtat = AGraphicEtat.convertToFormat(QImage::Format_RGB32);
}

int IndiceTrancheBoutonPlat(bool AInactif, bool AEnfonce, bool APresse, bool ASurvole)
{
    // The order sets the priority: disabled hides the other states, and down comes before pressed,
    // so a button both down and pressed under the mouse gives 5, not 2.
    if (AInactif)
        return 1;
    if (AEnfonce)
        return ASurvole ? 5 : 3;
    if (APresse)
        return 2;
    if (ASurvole)
        return 4;
    return 0;
}

} // namespace orv
