/*
 * Draws the small square icons in code, from a table that ties a name to a shape and a colour. A
 * request by name looks up its entry, sizes a transparent image from the end of the name, and lets
 * one switch paint the shape with a few shared helpers. Each call draws anew and nothing is kept
 * but the table, which is built at its first use. A second table describes the letter pictures;
 * their bases are names of the first table, so the two must be changed together.
 */
#include "skin/model/ImagesProduit.h"

#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace orv {

namespace imagesproduit_detail {

// A value added here needs its case in Dessiner: the switch has no default, so a shape without one
// would leave the picture fully transparent.
enum class TForme : uint8_t {
    Carre,        // a square filled with the colour
    CarreDemi,    // the upper half filled, the lower half white
    CarreHachure, // hatched: an optional unavailability
    CarreDemiHachure,
    Rond,           // a disc
    Pinceau,        // a brush with a tip of the colour
    Verrou,         // a padlock
    VerrouBarre,    // a padlock struck through
    VerrouPetit,    // a small padlock
    InfoPlus,       // a disc with "i" and "+"
    Echec,          // a disc with a white cross
    Rencontre,      // two heads side by side
    PasRencontre,   // two heads, struck through
    Cours,          // a course block
    CoursService,   // a course block with its service strip
    CoursPerso,     // a course block with a person's mark
    CoursPersoFils, // the same, indented: a child course
    Exportable,     // a sheet with a tick
    NonExportable,  // a sheet with a cross
};

struct TDessin
{
    const char16_t* Nom;
    TForme Forme;
    QRgb Couleur;
    // Read by the CoursPerso and CoursPersoFils shapes alone; setting it on another shape changes
    // nothing.
    bool MalPrecise = false; // a dashed outline: something not fully given
};

// The top byte, alpha, is zero in these values. They paint opaque because QColor::fromRgb ignores
// alpha; passed through fromRgba they would be invisible.
constexpr QRgb Blanc = 0xFFFFFF, Orange = 0xFF9900, Marron = 0x996633, BleuClair = 0x99CCFF, Rose = 0xFF99CC,
               Jaune = 0xFFEE66, Mauve = 0xCC99FF, Vert = 0x33AA33, Rouge = 0xDD2222, Bleu = 0x3366CC,
               BleuVif = 0x2255FF, Magenta = 0xDD22DD, Violet = 0x7733AA, Gris = 0x888888;

// Built at the first call and never changed afterwards, so references and pointers to its entries
// stay valid until the program ends.
const std::vector<TDessin>& Dessins()
{
    // The order matters: the 14 bases come first, and PremierDeclare is the index just after them.
    // A base added to the first block must raise that constant too; left at 14, the listing would
    // start on the last base and present it as a declared picture.
    static const std::vector<TDessin> dessins = {
        // The bases of the letter pictures.
        {u"CarreBlanc16", TForme::Carre, Blanc},
        {u"CarreOrange16", TForme::Carre, Orange},
        {u"CarreMarron16", TForme::Carre, Marron},
        {u"CarreBlanc12", TForme::Carre, Blanc},
        {u"CarreOrange12", TForme::Carre, Orange},
        {u"CarreMarron12", TForme::Carre, Marron},
        {u"DiagFicheCoursBlanc", TForme::Carre, Blanc},
        {u"DiagFicheCoursMarron", TForme::Carre, Marron},
        {u"DiagFicheCoursBleuClair", TForme::Carre, BleuClair},
        {u"DiagFicheCoursRose", TForme::Carre, Rose},
        {u"DiagFicheCoursJaune", TForme::Carre, Jaune},
        {u"DiagFicheCoursMauve", TForme::Carre, Mauve},
        {u"DiagFicheCoursMauveDemi", TForme::CarreDemi, Mauve},
        {u"AbsProfMotifVert", TForme::Rond, Vert},
        // The declared pictures.
        {u"AbsProfMotifAdministratif", TForme::Rond, Bleu},
        {u"AbsProfMotifPersonnel", TForme::Rond, Orange},
        {u"CoursExportVMCours", TForme::Cours, Bleu},
        {u"CoursExportVMCours&Service", TForme::CoursService, Bleu},
        {u"CoursExportVMCours&ServiceRouge", TForme::CoursService, Rouge},
        {u"CoursExportVMCoursRouge", TForme::Cours, Rouge},
        {u"CoursExportSTSExportable", TForme::Exportable, Vert},
        {u"CoursExportSTSNonExportable", TForme::NonExportable, Rouge},
        {u"CoursPerso", TForme::CoursPerso, Bleu},
        {u"CoursPersoFils", TForme::CoursPersoFils, Bleu},
        {u"CoursPersoFilsMalPrecise", TForme::CoursPersoFils, Bleu, true},
        {u"CoursPersoMalPrecise", TForme::CoursPerso, Bleu, true},
        {u"DiagFicheCoursDemiIndispo", TForme::CarreDemi, Rouge},
        {u"DiagFicheCoursDemiIndispoOptionnelle", TForme::CarreDemiHachure, Rouge},
        {u"DiagFicheCoursDemiVoeu", TForme::CarreDemi, Vert},
        {u"DiagFicheCoursIndispo", TForme::Carre, Rouge},
        {u"DiagFicheCoursIndispoOptionnelle", TForme::CarreHachure, Rouge},
        {u"DiagFicheCoursVoeu", TForme::Carre, Vert},
        {u"EtatEnEchec", TForme::Echec, Rouge},
        {u"i+Rouge", TForme::InfoPlus, Rouge},
        {u"i+Vert", TForme::InfoPlus, Vert},
        {u"PinceauBleu", TForme::Pinceau, BleuVif},
        {u"PinceauBleuClair", TForme::Pinceau, BleuClair},
        {u"PinceauMagenta", TForme::Pinceau, Magenta},
        {u"PinceauOrange", TForme::Pinceau, Orange},
        {u"PinceauRouge", TForme::Pinceau, Rouge},
        {u"PinceauVert", TForme::Pinceau, Vert},
        {u"PinceauViolet", TForme::Pinceau, Violet},
        {u"RencontrePasDeRencontre", TForme::PasRencontre, Gris},
        {u"RencontrePrioritaire", TForme::Rencontre, Rouge},
        {u"RencontreSouhaitee", TForme::Rencontre, Vert},
        {u"VerrouRouge", TForme::Verrou, Rouge},
        {u"VerrouRougeBarre", TForme::VerrouBarre, Rouge},
        {u"VerrouRougePetit", TForme::VerrouPetit, Rouge},
        {u"VerrouVert", TForme::Verrou, Vert},
    };
    return dessins;
}

// Where the declared pictures start in the table above.
constexpr size_t PremierDeclare = 14;

// Linear search on the exact name, case included. The first match wins, so a second entry of the
// same name would never be reached. An empty name matches no entry and gives nil.
const TDessin* Chercher(const QString& ANom)
{
    for (const TDessin& d : Dessins())
        if (ANom == QStringView(d.Nom))
            return &d;
    return nullptr;
}

const QColor Trait(0x30, 0x30, 0x30);

// Leaves its pen and brush set on the painter, so a caller that goes on drawing outlines sets its
// own.
void Cadre(QPainter& P, const QRect& R, const QColor& AFond, bool ATirets = false)
{
    P.setPen(QPen(Trait, 1, ATirets ? Qt::DashLine : Qt::SolidLine));
    P.setBrush(AFond);
    // With a pen one pixel wide, drawRect covers one pixel more than the rectangle's width and
    // height. For a side of 16 the rectangle is cut to 15, so the outline falls on pixels 0 to 15
    // instead of losing its right and bottom edges outside the image.
    P.drawRect(R.adjusted(0, 0, -1, -1));
}

void Hachures(QPainter& P, const QRect& R)
{
    // The clip would otherwise confine whatever is drawn next on this painter; save and restore
    // bring back the caller's clip and pen.
    P.save();
    // One pixel is taken off each side so that the white lines do not cut the frame.
    P.setClipRect(R.adjusted(1, 1, -1, -1));
    P.setPen(QPen(Qt::white, 1));
    // Rising diagonals, three pixels apart. Starting one height to the left of the rectangle lets
    // them reach the upper left corner: for a side of 16, x runs from -16 to 14, and the first
    // line ends at column 0 of the top row.
    for (int x = R.left() - R.height(); x < R.right(); x += 3)
        P.drawLine(x, R.bottom(), x + R.height(), R.top());
    P.restore();
}

// Expects a square: the proportions all come from the width. The body is painted last and covers
// the feet of the shackle.
void Cadenas(QPainter& P, const QRect& R, const QColor& C)
{
    // The shackle over a body of the colour: readable even when the colour alone is not seen.
    const int l = R.width();
    // Integer arithmetic: a side of 16 gives a body 12 wide and 9 high at offset (2, 7); a side of
    // 10, the small padlock, gives 8 by 6 at (1, 4).
    const QRect corps(R.left() + l / 8, R.top() + l * 7 / 16, l - l / 4, l - l * 7 / 16);
    // Two pixels thick for a side of 16, one for a side of 10.
    P.setPen(QPen(Trait, std::max(1, l / 8)));
    P.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half of the
    // ellipse. The two lines below carry its ends down to the body.
    P.drawArc(QRect(corps.left() + l / 8, R.top() + 1, corps.width() - l / 4, l * 5 / 8), 0, 180 * 16);
    P.drawLine(corps.left() + l / 8, R.top() + l * 5 / 16, corps.left() + l / 8, corps.top());
    P.drawLine(corps.right() - l / 8, R.top() + l * 5 / 16, corps.right() - l / 8, corps.top());
    P.setPen(QPen(Trait, 1));
    P.setBrush(C);
    P.drawRect(corps.adjusted(0, 0, -1, -1));
}

// Many shapes use fixed pixel offsets laid out for a side of 16. The 12-pixel entries of the table
// are all plain squares, which follow the rectangle; another shape given that size would be
// misplaced or cut off.
void Dessiner(QPainter& P, const QRect& R, const TDessin& D)
{
    const QColor c = QColor::fromRgb(D.Couleur);
    const int l = R.width();
    switch (D.Forme) {
    case TForme::Carre: Cadre(P, R, c); break;
    case TForme::CarreDemi:
        Cadre(P, R, Qt::white);
        // For a side of 16 this fills rows 1 to 7: with the outline on row 0, exactly the upper
        // half.
        P.fillRect(QRect(R.left() + 1, R.top() + 1, l - 2, l / 2 - 1), c);
        break;
    case TForme::CarreHachure:
        Cadre(P, R, c);
        Hachures(P, R);
        break;
    case TForme::CarreDemiHachure:
        Cadre(P, R, Qt::white);
        P.fillRect(QRect(R.left() + 1, R.top() + 1, l - 2, l / 2 - 1), c);
        // The height l / 2 + 1 allows for the pixel Hachures takes off each side: for a side of 16
        // it is 9, and the hatching stays on rows 1 to 7, the ones just filled.
        Hachures(P, QRect(R.left(), R.top(), l, l / 2 + 1));
        break;
    case TForme::Rond:
        P.setPen(QPen(Trait, 1));
        P.setBrush(c);
        // For a side of 16 the disc spans pixels 1 to 14, which leaves a clear pixel all round.
        P.drawEllipse(R.adjusted(1, 1, -2, -2));
        break;
    // The handle is drawn first, so that the tip covers its lower end.
    case TForme::Pinceau: {
        P.setPen(QPen(QColor(0x99, 0x66, 0x33), 2));
        P.drawLine(R.right() - 1, R.top() + 1, R.left() + 7, R.top() + 8);
        P.setPen(QPen(Trait, 1));
        P.setBrush(c);
        QPainterPath pointe;
        pointe.moveTo(R.left() + 8, R.top() + 6);
        pointe.lineTo(R.left() + 10, R.top() + 9);
        pointe.lineTo(R.left() + 2, R.bottom() - 1);
        pointe.closeSubpath();
        P.drawPath(pointe);
        break;
    }
    case TForme::Verrou: Cadenas(P, R, c); break;
    case TForme::VerrouBarre:
        Cadenas(P, R, c);
        P.setPen(QPen(Trait, 2));
        P.drawLine(R.left() + 1, R.bottom() - 1, R.right() - 1, R.top() + 1);
        break;
    // Three pixels of margin on each side: in a picture of 16 the padlock gets a square of 10.
    case TForme::VerrouPetit: Cadenas(P, QRect(R.left() + 3, R.top() + 3, l - 6, l - 6), c); break;
    case TForme::InfoPlus:
        P.setPen(QPen(Trait, 1));
        P.setBrush(c);
        P.drawEllipse(QRect(R.left(), R.top() + 3, 12, 12));
        P.fillRect(QRect(R.left() + 5, R.top() + 5, 2, 2), Qt::white);
        P.fillRect(QRect(R.left() + 5, R.top() + 8, 2, 5), Qt::white);
        // The bar of the plus, lowered to row 2 so that it crosses the middle of the upright,
        // which covers rows 0 to 4. Both use a darker shade of the disc's colour.
        P.fillRect(QRect(R.right() - 4, R.top(), 5, 1).translated(0, 2), c.darker(130));
        P.fillRect(QRect(R.right() - 2, R.top(), 1, 5), c.darker(130));
        break;
    case TForme::Echec:
        P.setPen(QPen(Trait, 1));
        P.setBrush(c);
        P.drawEllipse(R.adjusted(1, 1, -2, -2));
        P.setPen(QPen(Qt::white, 2));
        P.drawLine(R.left() + 5, R.top() + 5, R.right() - 5, R.bottom() - 5);
        P.drawLine(R.left() + 5, R.bottom() - 5, R.right() - 5, R.top() + 5);
        break;
    case TForme::Rencontre:
    case TForme::PasRencontre:
        P.setPen(QPen(Trait, 1));
        P.setBrush(c);
        // Each body is 7 wide plus its outline, so the two share column 8 and together span
        // columns 1 to 15.
        for (int x : {R.left() + 1, R.left() + 8}) {
            P.drawEllipse(QRect(x + 1, R.top() + 2, 5, 5));
            P.drawRoundedRect(QRect(x, R.top() + 8, 7, 7), 2, 2);
        }
        if (D.Forme == TForme::PasRencontre) {
            // The stroke is red whatever the entry's colour, which here fills only the figures.
            P.setPen(QPen(QColor::fromRgb(Rouge), 2));
            P.drawLine(R.left() + 1, R.bottom() - 1, R.right() - 1, R.top() + 1);
        }
        break;
    case TForme::Cours:
    case TForme::CoursService:
        Cadre(P, R.adjusted(1, 2, -1, -2), Qt::white);
        P.fillRect(QRect(R.left() + 2, R.top() + 3, l - 4, 3), c);
        if (D.Forme == TForme::CoursService)
            P.fillRect(QRect(R.left() + 2, R.bottom() - 5, l - 4, 2), c);
        break;
    case TForme::CoursPerso:
    case TForme::CoursPersoFils: {
        // The child block is pushed right and down, to start at (4, 3), which frees the left
        // margin for its branch. The mark is placed from the block's centre and top, so it follows
        // in both cases.
        const QRect bloc = D.Forme == TForme::CoursPersoFils ? R.adjusted(4, 3, 0, 0) : R.adjusted(1, 1, -1, -1);
        Cadre(P, bloc, Qt::white, D.MalPrecise);
        // Without a pen, drawRect fills exactly the given width and height, and the mark has no
        // outline.
        P.setPen(Qt::NoPen);
        P.setBrush(c);
        P.drawEllipse(QRect(bloc.center().x() - 2, bloc.top() + 2, 5, 5));
        P.drawRect(QRect(bloc.center().x() - 3, bloc.top() + 8, 7, 3));
        if (D.Forme == TForme::CoursPersoFils) {
            // The pen was switched off for the mark; without this one the branch would not appear.
            // It goes down column 1 to row 8, then right to column 3, against the block's edge at
            // column 4.
            P.setPen(QPen(Trait, 1));
            P.drawLine(R.left() + 1, R.top(), R.left() + 1, R.top() + 8);
            P.drawLine(R.left() + 1, R.top() + 8, R.left() + 3, R.top() + 8);
        }
        break;
    }
    case TForme::Exportable:
    case TForme::NonExportable:
        Cadre(P, R.adjusted(2, 0, -2, 0), Qt::white);
        P.setPen(QPen(c, 2));
        if (D.Forme == TForme::Exportable) {
            P.drawLine(R.left() + 4, R.top() + 8, R.left() + 7, R.top() + 11);
            P.drawLine(R.left() + 7, R.top() + 11, R.right() - 3, R.top() + 4);
        } else {
            P.drawLine(R.left() + 5, R.top() + 4, R.right() - 5, R.bottom() - 4);
            P.drawLine(R.left() + 5, R.bottom() - 4, R.right() - 5, R.top() + 4);
        }
        break;
    }
}

} // namespace imagesproduit_detail

QImage DessinerImageProduit(const QString& ANom)
{
    using namespace imagesproduit_detail;
    const TDessin* dessin = Chercher(ANom);
    if (dessin == nullptr)
        return QImage();
    // The size is read from the name: CarreBlanc12 gives 12, while CarreBlanc16 and
    // DiagFicheCoursBlanc give 16. A new name that happens to end in 12 would therefore shrink its
    // picture.
    const int taille = ANom.endsWith(QLatin1String("12")) ? 12 : 16;
    QImage image(taille, taille, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; the shapes do not cover the whole square, so it must be
    // cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Hard edges: the letter pictures are written on these through a bitmap whose fuchsia stands
    // for transparency, and smoothed edges would leave a pink fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    Dessiner(p, QRect(0, 0, taille, taille), *dessin);
    return image;
}

// True for the bases as well as the declared pictures, but False for a letter picture such as
// CoursFixe, which is in the other table.
bool ExisteImageProduit(const QString& ANom)
{
    return imagesproduit_detail::Chercher(ANom) != nullptr;
}

QStringList NomsImagesProduitDeclarees()
{
    using namespace imagesproduit_detail;
    QStringList noms;
    // Keeps the table's order, starting with AbsProfMotifAdministratif. AbsProfMotifPersonnel is
    // listed although it also serves as the base of a letter picture.
    for (size_t i = PremierDeclare; i < Dessins().size(); ++i)
        noms << QString::fromUtf16(Dessins()[i].Nom);
    return noms;
}

// The fields are name, letter, colour, size and base. The base must be a name of the drawing
// table, and its own ending sets its side: CoursFixe12Encadrer does not end in 12, but its base
// CarreOrange12 does. The size 24 must follow the number of entries: an excess entry does not
// compile, while a missing one leaves a zero-filled element that loops over the table would still
// visit.
const TypeImageLettre ImagesLettres[24] = {
    {u"CoursCumulable", u"C", CouleurLettreNoire, 9, u"CarreBlanc16"},
    {u"CoursFixe", u"F", CouleurLettreBlanche, 9, u"CarreOrange16"},
    {u"CoursMobile", u"M", CouleurLettreNoire, 9, u"CarreBlanc16"},
    {u"CoursVariable", u"V", CouleurLettreBlanche, 9, u"CarreMarron16"},
    {u"JoursFeries", u"F", CouleurLettreRouge, 7, u"DiagFicheCoursBlanc"},
    {u"PauseDejeuner", u"D", CouleurLettreBlanche, 7, u"DiagFicheCoursMarron"},
    {u"Pauses", u"P", CouleurLettreBlanche, 7, u"DiagFicheCoursMarron"},
    {u"IncompatibiliteMatiere", u"M", CouleurLettreNoire, 7, u"DiagFicheCoursBleuClair"},
    {u"Intercours", u"I", CouleurLettreBlanche, 7, u"DiagFicheCoursMarron"},
    {u"IncompatibiliteSite", u"S", CouleurLettreBlanche, 7, u"DiagFicheCoursRose"},
    {u"MaximumHoraireRessourceJour", u"J", CouleurLettreNoire, 7, u"DiagFicheCoursJaune"},
    {u"MaximumHoraireMatiereJour", u"J", CouleurLettreNoire, 7, u"DiagFicheCoursBleuClair"},
    {u"MaximumHoraireRessourceHebdo", u"H", CouleurLettreNoire, 7, u"DiagFicheCoursJaune"},
    {u"MaximumHoraireMatiereHebdo", u"H", CouleurLettreNoire, 7, u"DiagFicheCoursBleuClair"},
    {u"MaximumJoursParAn", u"A", CouleurLettreNoire, 7, u"DiagFicheCoursMauve"},
    {u"MaximumJoursParSemaine", u"H", CouleurLettreNoire, 7, u"DiagFicheCoursMauve"},
    {u"MaximumDemiJourParSemaine", u"H", CouleurLettreNoire, 7, u"DiagFicheCoursMauveDemi"},
    {u"GroupeSalle", u"G", CouleurLettreNoire, 9, u"DiagFicheCoursBlanc"},
    {u"CoursCumulable12Encadrer", u"C", CouleurLettreNoire, 8, u"CarreBlanc12"},
    {u"CoursFixe12Encadrer", u"F", CouleurLettreBlanche, 8, u"CarreOrange12"},
    {u"CoursMobile12Encadrer", u"M", CouleurLettreNoire, 8, u"CarreBlanc12"},
    {u"CoursVariable12Encadrer", u"V", CouleurLettreBlanche, 8, u"CarreMarron12"},
    {u"MotifAbsenceJustifie", u"J", CouleurLettreBlanche, 7, u"AbsProfMotifVert"},
    {u"MotifAbsenceInjustifie", u"I", CouleurLettreBlanche, 7, u"AbsProfMotifPersonnel"},
};

} // namespace orv
