#include "Galerie.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace galerie {

const std::vector<TypePageGalerie>& PagesGalerie()
{
    static const std::vector<TypePageGalerie> pages = {
        {QStringLiteral("couleurs"), QStringLiteral("Jeux de couleurs et images nommées"), RendrePageCouleurs},
        {QStringLiteral("base"), QStringLiteral("Base du dessin et conteneurs"), RendrePageBase},
        {QStringLiteral("boutons"), QStringLiteral("Boutons et boutons plats"), RendrePageBoutons},
        {QStringLiteral("grille"), QStringLiteral("Grille des listes"), RendrePageGrille},
        {QStringLiteral("navigation"), QStringLiteral("Bandes d'onglets et d'affichages"), RendrePageNavigation},
        {QStringLiteral("saisie"), QStringLiteral("Cases, boutons radio, groupes, saisie et mémos"), RendrePageSaisie},
        {QStringLiteral("fenetres"), QStringLiteral("Bandes de titre, bulles, formes arrondies et titres à puce"),
         RendrePageFenetres},
        {QStringLiteral("dialogues"), QStringLiteral("Dialogues, boîtes de message et aide"), RendrePageDialogues},
    };
    return pages;
}

QString NomFichierVignette(const QString& APage, const TypeVignette& AVignette)
{
    auto propre = [](QString ATexte) {
        for (QChar& c : ATexte)
            if (!(c.isLetterOrNumber() || c == u'+' || c == u'_' || c == u'-') || c.unicode() > 0x7F)
                c = u'_';
        return ATexte;
    };
    return propre(APage) + u'-' + propre(AVignette.Controle) + u'-' + propre(AVignette.Etat) + QStringLiteral(".png");
}

QImage PlancheContact(const QString& ATitre, const std::vector<TypeVignette>& AVignettes)
{
    QStringList controles, etats;
    for (const TypeVignette& v : AVignettes) {
        if (!controles.contains(v.Controle))
            controles << v.Controle;
        if (!etats.contains(v.Etat))
            etats << v.Etat;
    }
    const QFont police(QStringLiteral("Arial"), 9);
    const QFontMetrics mesures(police);
    int largeurNom = 0;
    for (const QString& c : controles)
        largeurNom = std::max(largeurNom, mesures.horizontalAdvance(c));
    std::vector<int> largeurs(size_t(etats.size()), 0);
    std::vector<int> hauteurs(size_t(controles.size()), 0);
    for (const TypeVignette& v : AVignettes) {
        const size_t e = size_t(etats.indexOf(v.Etat));
        const size_t c = size_t(controles.indexOf(v.Controle));
        largeurs[e] = std::max({largeurs[e], v.Image.width() * 2, mesures.horizontalAdvance(v.Etat)});
        hauteurs[c] = std::max(hauteurs[c], v.Image.height() * 2);
    }
    const int marge = 8;
    const int entete = 2 * (mesures.height() + marge);
    int largeur = largeurNom + 2 * marge;
    for (int l : largeurs)
        largeur += l + marge;
    int hauteur = entete;
    for (int h : hauteurs)
        hauteur += std::max(h, mesures.height()) + marge;

    QImage planche(largeur, hauteur, QImage::Format_RGB32);
    planche.fill(QColor(0xFA, 0xFA, 0xFA));
    QPainter p(&planche);
    p.setFont(police);
    p.setPen(Qt::black);
    p.drawText(marge, marge + mesures.ascent(), ATitre);
    int x = largeurNom + 2 * marge;
    for (qsizetype e = 0; e < etats.size(); ++e) {
        p.drawText(x, entete - marge, etats[e]);
        x += largeurs[size_t(e)] + marge;
    }
    int y = entete;
    for (qsizetype c = 0; c < controles.size(); ++c) {
        const int h = std::max(hauteurs[size_t(c)], mesures.height());
        p.setPen(Qt::black);
        p.drawText(marge, y + h / 2 + mesures.ascent() / 2, controles[c]);
        x = largeurNom + 2 * marge;
        for (qsizetype e = 0; e < etats.size(); ++e) {
            for (const TypeVignette& v : AVignettes)
                if (v.Controle == controles[c] && v.Etat == etats[e])
                    p.drawImage(QRect(x, y, v.Image.width() * 2, v.Image.height() * 2), v.Image);
            x += largeurs[size_t(e)] + marge;
        }
        y += h + marge;
    }
    return planche;
}

bool ImageNonVide(const QImage& AImage)
{
    if (AImage.isNull())
        return false;
    const QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
    const QRgb premier = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* ligne = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (ligne[x] != premier)
                return true;
    }
    return false;
}

std::unique_ptr<QWidget> SolBlanc(int AW, int AH)
{
    auto sol = std::make_unique<QWidget>();
    QPalette p = sol->palette();
    p.setColor(QPalette::Window, Qt::white);
    sol->setPalette(p);
    sol->setAutoFillBackground(true);
    sol->resize(AW, AH);
    return sol;
}

QImage Capture(QWidget& AWidget)
{
    AWidget.ensurePolished();
    return AWidget.grab().toImage();
}

} // namespace galerie
