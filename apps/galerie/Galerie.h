#pragma once
// The gallery's pages: each renders its controls in their named states. A screen issue adds
// its page to PagesGalerie().

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace galerie {

struct TypeVignette
{
    QString Controle;
    QString Etat;
    QImage Image;
};

struct TypePageGalerie
{
    QString Nom;
    QString Titre;
    std::function<std::vector<TypeVignette>()> Rendre;
};

const std::vector<TypePageGalerie>& PagesGalerie();

// "<page>-<control>-<state>.png"; characters a file name should not hold become "_".
QString NomFichierVignette(const QString& APage, const TypeVignette& AVignette);
// Rows by control, one column per state, each picture doubled, names on the left.
QImage PlancheContact(const QString& ATitre, const std::vector<TypeVignette>& AVignettes);
// At least two colours: a picture of one colour is a blank.
bool ImageNonVide(const QImage& AImage);

// A control's picture read as a ground and what is drawn on it: the ground is the colour most of
// the control's own pixels have (the picture less AMarge pixels on each side, which leaves out
// the white it stands on and its border), the trace the colour, among those that cover at least
// a few pixels, that stands out most against it.
struct TypeMesureContraste
{
    QRgb Fond = 0;
    QRgb Trace = 0;
    double Rapport = 1.0;
};
TypeMesureContraste MesurerContraste(const QImage& AImage, int AMarge);

// The controls whose states are held to a contrast: every state but the disabled one reaches
// Seuil (4.5 for a text, 3 for a glyph), and the disabled one stands out no more than the
// enabled one. Exceptions carry their reason. Returns the faults, one line each; AMesures gets a
// line per measured picture.
struct TypeRegleContraste
{
    QString Page;
    QString Controle;
    double Seuil;
    int Marge;
};
const std::vector<TypeRegleContraste>& ReglesContraste();
QStringList ControlerContraste(const QString& APage, const std::vector<TypeVignette>& AVignettes,
                               QStringList& AMesures);

// A white ground of the given size for controls to be shown on, and a control's picture as it
// paints itself.
std::unique_ptr<QWidget> SolBlanc(int AW, int AH);
QImage Capture(QWidget& AWidget);

// The pages.
std::vector<TypeVignette> RendrePageCouleurs();
std::vector<TypeVignette> RendrePageBase();
std::vector<TypeVignette> RendrePageBoutons();
std::vector<TypeVignette> RendrePageGrille();
std::vector<TypeVignette> RendrePageGrilleInteraction();
std::vector<TypeVignette> RendrePageListe();
std::vector<TypeVignette> RendrePageSelection();
std::vector<TypeVignette> RendrePageNavigation();
std::vector<TypeVignette> RendrePageSaisie();
std::vector<TypeVignette> RendrePageFenetres();
std::vector<TypeVignette> RendrePageDialogues();
std::vector<TypeVignette> RendrePageAttente();
std::vector<TypeVignette> RendrePageEcransVerrou();
std::vector<TypeVignette> RendrePageEcransFenetre();
std::vector<TypeVignette> RendrePageEcransProfils();
std::vector<TypeVignette> RendrePageEcransUtilisateurs();
std::vector<TypeVignette> RendrePageEcransDeveloppement();
std::vector<TypeVignette> RendrePageEcransConfiguration();
std::vector<TypeVignette> RendrePageEcransPlannings();
std::vector<TypeVignette> RendrePageEcransMessagerie();
std::vector<TypeVignette> RendrePageEcransSecurite();
std::vector<TypeVignette> RendrePageEcransMajAuto();
std::vector<TypeVignette> RendrePageEcransApercu();
std::vector<TypeVignette> RendrePageEcransImport();
std::vector<TypeVignette> RendrePageEcransMenus();

} // namespace galerie
