// Page "base": the drawing base and the containers, each in its states, over a white ground so
// that what a control leaves unpainted (the cut corners) shows.

#include "Galerie.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "skin/widgets/KXLabel.h"
#include "skin/widgets/KXPanelArrondi.h"
#include "skin/widgets/KXSkinFrame.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXSkinPanelArrondi.h"
#include "skin/widgets/KXUtilitairesAffichage.h"
#include "skin/widgets/KXbsUtils.h"
#include "skin/widgets/ZubPanel.h"

#include <QPainter>
#include <memory>

using namespace orv;

namespace galerie {

namespace {

// Draws the basic panels, labels and frames, and the raw drawing routines, one picture per state.
// RendrePageBase fills a grey and an olive skin data object, then calls one helper per entry;
// those two objects are the only state the helpers share. A helper builds its control afresh, sets
// it up and calls Capture last, since the picture holds only what was set before it. Controls made
// with new have a parent and go with it when the helper returns, so only the image comes out.
QImage PanneauArrondi(bool ABordure, bool AActif)
{
    // The ground leaves 2 pixels of white on each side of the panel: 2 + 100 + 2 = 104 across and
    // 2 + 50 + 2 = 54 down.
    auto sol = SolBlanc(104, 54);
    auto* panneau = new TKXPanelArrondi(sol.get());
    panneau->setGeometry(2, 2, 100, 50);
    panneau->SetColor(TColor(0x00F5F5F5));
    panneau->SetBordure(ABordure);
    panneau->SetLargeurBordure(2);
    panneau->GetCouleurBordure().SetCouleurActive(TColor(0x00737373));
    panneau->SetCaption(QStringLiteral("Panneau"));
    panneau->setEnabled(AActif);
    return Capture(*sol);
}

QImage PanneauArrondiSkin(TKXbsSkinData& ASkin, bool AActif)
{
    auto sol = SolBlanc(104, 54);
    // Only the frame is handed ASkin. The panel gets no skin data here, so it has to be a child of
    // the frame and not of the ground.
    auto* cadre = new TKXSkinFrame(sol.get(), &ASkin);
    cadre->setGeometry(0, 0, 104, 54);
    auto* panneau = new TKXSkinPanelArrondi(cadre);
    panneau->setGeometry(2, 2, 100, 50);
    panneau->SetBordure(true);
    panneau->SetLargeurBordure(2);
    // The caption is the colour set's own name, so the picture tells which set it was painted
    // with, even when the state reads "inactif".
    panneau->SetCaption(ASkin.SkinJeuxCouleurs().Nom);
    panneau->setEnabled(AActif);
    return Capture(*sol);
}

QImage PanneauBiseaute(TPanelBevel AExterieur, TPanelBevel AInterieur, bool AActif)
{
    // No ground here: the panel is its own top-level widget, and the picture is exactly its 100 by
    // 50 pixels.
    TZubPanel panneau;
    panneau.resize(100, 50);
    panneau.SetBevelOuter(AExterieur);
    panneau.SetBevelInner(AInterieur);
    panneau.SetBevelWidth(2);
    panneau.SetBorderWidth(3);
    panneau.SetDisabledColor(TColor(0x00D8D8D8));
    panneau.SetCaption(QStringLiteral("&Biseaux"));
    panneau.setEnabled(AActif);
    return Capture(panneau);
}

QImage PanneauSkin(TKXbsSkinData& ASkin)
{
    TKXSkinPanel panneau;
    panneau.resize(100, 50);
    panneau.SetKXSkinData(&ASkin);
    // Deleted by the panel, its parent. The panel is on the stack, so it must not be given a
    // parent that would delete it too.
    auto* etiquette = new TKXLabel(&panneau);
    etiquette->setGeometry(0, 0, 100, 50);
    etiquette->Marges().SetLeft(8);
    etiquette->Marges().SetTop(6);
    // The text is longer than the label is wide, so without wrapping it would run on in one line
    // and be cut off.
    etiquette->setWordWrap(true);
    etiquette->setText(QStringLiteral("Panneau du skin, texte dans ses marges"));
    return Capture(panneau);
}

QImage Etiquette(int AMarge)
{
    auto sol = SolBlanc(120, 24);
    auto* etiquette = new TKXLabel(sol.get());
    etiquette->setGeometry(0, 0, 120, 24);
    etiquette->Marges().SetLeft(AMarge);
    // Integer division: a margin of 10 gives 10 on the left and 5 on top, 0 gives none, and an odd
    // value would round down.
    etiquette->Marges().SetTop(AMarge / 2);
    etiquette->setText(QStringLiteral("Marge de %1").arg(AMarge));
    return Capture(*sol);
}

QImage CadreSkin(TKXbsSkinData& ASkin)
{
    TKXSkinFrame cadre(nullptr, &ASkin);
    cadre.resize(140, 60);
    auto* etiquette = new TKXLabel(&cadre);
    // The 140 by 60 frame keeps 8 pixels left and right (8 + 124 + 8). The label ends at 22, the
    // panel starts at 26 and ends at 52, 8 above the bottom.
    etiquette->setGeometry(8, 6, 124, 16);
    etiquette->setText(QStringLiteral("Cadre ") + ASkin.SkinJeuxCouleurs().Nom);
    auto* panneau = new TKXSkinPanelArrondi(&cadre);
    panneau->setGeometry(8, 26, 124, 26);
    panneau->SetBordure(true);
    return Capture(cadre);
}

QImage Dessin(int ACas)
{
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // 0 to 2 each have their own drawing; 3 and 4 share the default branch, where any other number
    // would land too.
    switch (ACas) {
    case 0:
        TKXDessinerObjet::DrawGradient(p, image.rect(), true,
                                       {TColor(0x00F5F5F5), TColor(0x00B3B3B3), TColor(0x00737373)});
        break;
    case 1:
        // The hatching takes the image and not the painter, so this one is closed first: Qt allows
        // a single active painter on a device.
        p.end();
        TKXDessinerObjet::DessinerHachures(image, QRect(4, 4, 112, 32), 3, 2, TColor(0x00737373));
        break;
    case 2: DessinerCadrePointille(p, QRect(4, 4, 111, 31), clBlack, true); break;
    default: {
        // A glyph of our own: a two-state strip, the second drawn here.
        QImage bande(32, 16, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so the strip is cleared before drawing; what the
        // squares leave uncovered stays transparent.
        bande.fill(Qt::transparent);
        QPainter g(&bande);
        // Each 12 pixel square sits 2 pixels inside its 16 pixel cell: the first covers x 2 to 13,
        // the second 18 to 29.
        g.fillRect(QRect(2, 2, 12, 12), QColor(0x73, 0x73, 0x73));
        g.fillRect(QRect(18, 2, 12, 12), QColor(0x3C, 0x8C, 0x3C));
        // Ends the drawing on the strip before the strip is read as a source.
        g.end();
        p.setFont(QFont(QStringLiteral("Arial"), 8));
        p.setPen(Qt::black);
        // Cases 3 and 4 differ by the last argument alone, true only for 4, the "enfonce" picture.
        DessinerGlypheEtTexte(p, image.rect(), 6, 4, 0, QStringLiteral("Glyphe et texte"), bande, 2, 2, ACas == 4);
        break;
    }
    }
    return image;
}

} // namespace

std::vector<TypeVignette> RendrePageBase()
{
    // Declared here so that both outlive the helpers' controls, which are given their addresses.
    TKXbsSkinData gris, olive;
    gris.SetSkinJeuxCouleurs(JeuCouleursGris());
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());

    std::vector<TypeVignette> v;
    v.push_back({QStringLiteral("panneau arrondi"), QStringLiteral("bordure"), PanneauArrondi(true, true)});
    v.push_back({QStringLiteral("panneau arrondi"), QStringLiteral("inactif"), PanneauArrondi(true, false)});
    v.push_back({QStringLiteral("panneau arrondi"), QStringLiteral("sans bordure"), PanneauArrondi(false, true)});
    v.push_back({QStringLiteral("panneau arrondi skin"), QStringLiteral("Souris"), PanneauArrondiSkin(gris, true)});
    v.push_back({QStringLiteral("panneau arrondi skin"), QStringLiteral("Olive"), PanneauArrondiSkin(olive, true)});
    v.push_back({QStringLiteral("panneau arrondi skin"), QStringLiteral("inactif"), PanneauArrondiSkin(olive, false)});
    v.push_back({QStringLiteral("panneau biseaute"), QStringLiteral("releve creuse"),
                 PanneauBiseaute(TPanelBevel::bvRaised, TPanelBevel::bvLowered, true)});
    v.push_back({QStringLiteral("panneau biseaute"), QStringLiteral("creuse"),
                 PanneauBiseaute(TPanelBevel::bvLowered, TPanelBevel::bvNone, true)});
    // Same bevels as "releve creuse", so the two pictures differ only by the disabled state.
    v.push_back({QStringLiteral("panneau biseaute"), QStringLiteral("inactif"),
                 PanneauBiseaute(TPanelBevel::bvRaised, TPanelBevel::bvLowered, false)});
    v.push_back({QStringLiteral("panneau skin"), QStringLiteral("Souris"), PanneauSkin(gris)});
    v.push_back({QStringLiteral("panneau skin"), QStringLiteral("Olive"), PanneauSkin(olive)});
    v.push_back({QStringLiteral("etiquette"), QStringLiteral("marge 0"), Etiquette(0)});
    v.push_back({QStringLiteral("etiquette"), QStringLiteral("marge 10"), Etiquette(10)});
    v.push_back({QStringLiteral("cadre skin"), QStringLiteral("Souris"), CadreSkin(gris)});
    v.push_back({QStringLiteral("cadre skin"), QStringLiteral("Olive"), CadreSkin(olive)});
    // The argument is the case number in Dessin, so these names and its switch have to change
    // together.
    v.push_back({QStringLiteral("dessin"), QStringLiteral("degrade"), Dessin(0)});
    v.push_back({QStringLiteral("dessin"), QStringLiteral("hachures"), Dessin(1)});
    v.push_back({QStringLiteral("dessin"), QStringLiteral("cadre pointille"), Dessin(2)});
    v.push_back({QStringLiteral("dessin"), QStringLiteral("glyphe et texte"), Dessin(3)});
    v.push_back({QStringLiteral("dessin"), QStringLiteral("enfonce"), Dessin(4)});
    return v;
}

} // namespace galerie
