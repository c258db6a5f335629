// Page "couleurs": the 21 colour sets as swatches, and every named picture in the reference set
// and three others, recoloured as a skin does it.

#include "Galerie.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/ImplGestionSkin.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXPNGImage.h"
#include "skin/model/KXbsSkinData.h"

#include <QPainter>

using namespace orv;

namespace galerie {

namespace {

QImage Nuancier(const TJeuxCouleurs& AJeu)
{
    const TColor couleurs[] = {AJeu.CouleurLight,  AJeu.CouleurLegere, AJeu.CouleurLegere2, AJeu.CouleurClaire,
                               AJeu.CouleurMoyen1, AJeu.CouleurMoyen2, AJeu.CouleurFoncee,  AJeu.CouleurSombre};
    const int cote = 20;
    QImage image(8 * (cote + 2), cote + 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int i = 0; i < 8; ++i) {
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(VersQColor(couleurs[i]));
        p.drawRect(i * (cote + 2), 0, cote, cote);
    }
    return image;
}

// A picture as a control shows it: its fuchsia made transparent, over a ground of the set (a
// title band's dark colour for the strips of the bands' buttons, the light one otherwise).
QImage SurFond(const QImage& AImage, const TJeuxCouleurs& AJeu)
{
    const bool bandeau = AImage.width() == 6 * TailleImageRessource;
    QImage image(AImage.size() + QSize(4, 4), QImage::Format_RGB32);
    image.fill(VersQColor(bandeau ? AJeu.CouleurFoncee : AJeu.CouleurLight));
    QPainter p(&image);
    p.drawImage(2, 2, AvecTransparence(AImage, clFuchsia));
    return image;
}

} // namespace

std::vector<TypeVignette> RendrePageCouleurs()
{
    std::vector<TypeVignette> vignettes;
    for (const TJeuxCouleurs& jeu : JeuxCouleursIntegres())
        vignettes.push_back({QStringLiteral("jeu ") + jeu.Nom, QStringLiteral("nuancier"), Nuancier(jeu)});

    const QStringList noms = NomsImagesRessources();
    const TJeuxCouleurs olive = JeuCouleursOlive();
    TJeuxCouleurs banquise, fraise;
    const auto integres = JeuxCouleursIntegres();
    for (const TJeuxCouleurs& jeu : integres) {
        if (jeu.Nom == KXConstantes_RS_KXConstantesCouleurBanquise())
            banquise = jeu;
        if (jeu.Nom == KXConstantes_RS_KXConstantesCouleurFraise())
            fraise = jeu;
    }
    for (const TJeuxCouleurs& jeu : {olive, JeuCouleursGris(), banquise, fraise}) {
        TKXbsSkinData skin;
        for (const QString& nom : noms)
            AjouterImageRessource(skin, nom, false);
        skin.SetSkinJeuxCouleurs(olive);
        skin.SetSkinJeuxCouleurs(jeu);
        for (const QString& nom : noms)
            vignettes.push_back({nom, jeu.Nom, SurFond(skin.GetPngParNom(nom), jeu)});
    }
    return vignettes;
}

} // namespace galerie
