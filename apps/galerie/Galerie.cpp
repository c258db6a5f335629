/*
 * Lists the gallery's pages, names and assembles their pictures, and checks that what is drawn can
 * be read. A page's pictures go to a contact sheet or to the contrast check, which works in two
 * stages: the pixels of a picture give its ground, its trace and the ratio between them, then
 * these measures are judged against a table of rules, a short table of exceptions and the enabled
 * counterpart of a disabled state. Pages, controls and states are tied together by their texts
 * alone, so a text changed in one table must be changed wherever it is matched.
 */
#include "Galerie.h"

#include "skin/model/UtilitairesCouleur.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <algorithm>

namespace galerie {

// The table is built at the first call and lives until the process ends, so the reference may be
// kept. The contrast rules below name pages by the same keys, "boutons" for instance.
const std::vector<TypePageGalerie>& PagesGalerie()
{
    static const std::vector<TypePageGalerie> pages = {
        {QStringLiteral("couleurs"), QStringLiteral("Jeux de couleurs et images nommées"), RendrePageCouleurs},
        {QStringLiteral("base"), QStringLiteral("Base du dessin et conteneurs"), RendrePageBase},
        {QStringLiteral("boutons"), QStringLiteral("Boutons et boutons plats"), RendrePageBoutons},
        {QStringLiteral("grille"), QStringLiteral("Grille des listes"), RendrePageGrille},
        {QStringLiteral("grille-interaction"),
         QStringLiteral("Sélection, fantôme, bulles de titre et édition des listes"), RendrePageGrilleInteraction},
        {QStringLiteral("liste"), QStringLiteral("Liste skinnée : panneaux, tri, niveaux et peintres"),
         RendrePageListe},
        {QStringLiteral("selection"),
         QStringLiteral("Listes de sélection : coches, titres, catégories et fenêtre de choix"), RendrePageSelection},
        {QStringLiteral("navigation"), QStringLiteral("Bandes d'onglets et d'affichages"), RendrePageNavigation},
        {QStringLiteral("saisie"), QStringLiteral("Cases, boutons radio, groupes, saisie et mémos"), RendrePageSaisie},
        {QStringLiteral("fenetres"), QStringLiteral("Bandes de titre, bulles, formes arrondies et titres à puce"),
         RendrePageFenetres},
        {QStringLiteral("dialogues"), QStringLiteral("Dialogues, boîtes de message et aide"), RendrePageDialogues},
        {QStringLiteral("attente"), QStringLiteral("Écrans d'attente, jauge infinie et formulaires d'attente"),
         RendrePageAttente},
        {QStringLiteral("ecrans-verrou"), QStringLiteral("Bouton de verrouillage des écrans, son délai et son menu"),
         RendrePageEcransVerrou},
        {QStringLiteral("ecrans-fenetre"),
         QStringLiteral("Fenêtre principale, identification, mot de passe et à propos"), RendrePageEcransFenetre},
        {QStringLiteral("ecrans-profils"),
         QStringLiteral("Profils d'utilisation, leurs autorisations et les affectations"), RendrePageEcransProfils},
        {QStringLiteral("ecrans-utilisateurs"), QStringLiteral("Liste des utilisateurs et choix des utilisateurs"),
         RendrePageEcransUtilisateurs},
        {QStringLiteral("ecrans-developpement"),
         QStringLiteral("Outils de développement : aperçu des tables et tests des services"),
         RendrePageEcransDeveloppement},
        {QStringLiteral("ecrans-configuration"),
         QStringLiteral("Outil de configuration du système : réservations, liaisons, proxy"),
         RendrePageEcransConfiguration},
        {QStringLiteral("ecrans-plannings"), QStringLiteral("Liste des plannings et de leurs publications"),
         RendrePageEcransPlannings},
        {QStringLiteral("ecrans-messagerie"),
         QStringLiteral("Profils de messagerie, paramètres d'envoi des e-mails et question à l'assistance"),
         RendrePageEcransMessagerie},
        {QStringLiteral("ecrans-securite"),
         QStringLiteral("Paramètres de connexion, paramètres de sécurité et panneau de contrôle"),
         RendrePageEcransSecurite},
        {QStringLiteral("ecrans-majauto"), QStringLiteral("Mise à jour automatique : offre, téléchargement, à jour"),
         RendrePageEcransMajAuto},
        {QStringLiteral("ecrans-apercu"), QStringLiteral("Aperçu avant impression et pages à imprimer"),
         RendrePageEcransApercu},
        {QStringLiteral("ecrans-import"),
         QStringLiteral("Import des utilisateurs : fichier texte, annuaire LDAP, choix des champs"),
         RendrePageEcransImport},
        {QStringLiteral("ecrans-menus"),
         QStringLiteral("Menus de la fenêtre principale : Fichier, Internet, Assistance et menu interne"),
         RendrePageEcransMenus},
    };
    return pages;
}

// Cleans the three parts separately and joins them with hyphens: page "boutons", control "bouton
// plat" and state "inactif" give "boutons-bouton_plat-inactif.png".
QString NomFichierVignette(const QString& APage, const TypeVignette& AVignette)
{
    auto propre = [](QString ATexte) {
        // The text is taken by value, so the caller's is not altered. Accented letters count as
        // letters for Qt, hence the further test on 0x7F: "é" becomes "_".
        for (QChar& c : ATexte)
            if (!(c.isLetterOrNumber() || c == u'+' || c == u'_' || c == u'-') || c.unicode() > 0x7F)
                c = u'_';
        return ATexte;
    };
    return propre(APage) + u'-' + propre(AVignette.Controle) + u'-' + propre(AVignette.Etat) + QStringLiteral(".png");
}

// Each control's row holds only its own states, each named above its picture: pages whose
// controls share no state would otherwise spread into a staircase of empty cells.
QImage PlancheContact(const QString& ATitre, const std::vector<TypeVignette>& AVignettes)
{
    // Rows follow the order in which the controls first appear, whether or not a control's
    // pictures are next to one another in the list.
    QStringList controles;
    for (const TypeVignette& v : AVignettes)
        if (!controles.contains(v.Controle))
            controles << v.Controle;
    const QFont police(QStringLiteral("Arial"), 9);
    const QFontMetrics mesures(police);
    const int marge = 8;
    int largeurNom = 0;
    for (const QString& c : controles)
        largeurNom = std::max(largeurNom, mesures.horizontalAdvance(c));
    const int debutLigne = largeurNom + 2 * marge;
    // Pictures are drawn at twice their size, and a caption may be wider still: a picture 40
    // pixels wide under a caption of 95 takes a cell of 95, not 80.
    auto largeurCase = [&](const TypeVignette& AVignette) {
        return std::max(AVignette.Image.width() * 2, mesures.horizontalAdvance(AVignette.Etat));
    };
    // A first pass finds the sheet's size, since the image must exist before anything is painted
    // on it. With rows starting at 100, cells of 80 and 95 bring x to 100 + 88 + 103 = 291.
    std::vector<int> hauteurs(size_t(controles.size()), 0);
    int largeur = debutLigne;
    for (qsizetype c = 0; c < controles.size(); ++c) {
        int x = debutLigne;
        for (const TypeVignette& v : AVignettes)
            if (v.Controle == controles[c]) {
                x += largeurCase(v) + marge;
                hauteurs[size_t(c)] = std::max(hauteurs[size_t(c)], v.Image.height() * 2);
            }
        largeur = std::max(largeur, x);
    }
    const int entete = mesures.height() + 2 * marge;
    const int legende = mesures.height() + marge / 2;
    int hauteur = entete;
    // A row is at least one line of text high, so that the control's name fits beside very low
    // pictures. The painting pass must advance by the same sum.
    for (int h : hauteurs)
        hauteur += legende + std::max(h, mesures.height()) + marge;
    largeur = std::max(largeur, mesures.horizontalAdvance(ATitre) + 2 * marge);

    // Without pictures the height is the heading's alone, and the sheet shows just its title.
    QImage planche(largeur, hauteur, QImage::Format_RGB32);
    planche.fill(QColor(0xFA, 0xFA, 0xFA));
    QPainter p(&planche);
    p.setFont(police);
    p.setPen(Qt::black);
    p.drawText(marge, marge + mesures.ascent(), ATitre);
    // This pass repeats the steps of the measuring one; a change of spacing in one and not the
    // other would cut off or overlap the pictures.
    int y = entete;
    for (qsizetype c = 0; c < controles.size(); ++c) {
        const int h = std::max(hauteurs[size_t(c)], mesures.height());
        // drawText takes the baseline, so half the ascent is added to centre the name on the
        // middle of the pictures' band.
        p.drawText(marge, y + legende + h / 2 + mesures.ascent() / 2, controles[c]);
        int x = debutLigne;
        for (const TypeVignette& v : AVignettes)
            if (v.Controle == controles[c]) {
                p.drawText(x, y + mesures.ascent(), v.Etat);
                p.drawImage(QRect(x, y + legende, v.Image.width() * 2, v.Image.height() * 2), v.Image);
                x += largeurCase(v) + marge;
            }
        y += legende + h + marge;
    }
    return planche;
}

// Answers true at the first pixel that differs from the top left one; a picture of one uniform
// colour, whatever that colour, counts as empty.
bool ImageNonVide(const QImage& AImage)
{
    // A null image has no pixel (0, 0) to compare with, so it is answered before the read.
    if (AImage.isNull())
        return false;
    // The conversion guarantees 32 bits per pixel, which the reading of scan lines as QRgb relies
    // on.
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

namespace {

// QRgb keeps red in the high colour byte and TColor in the low one, so the bytes are swapped:
// #102030 becomes 0x302010. The alpha is dropped.
orv::TColor VersTColor(QRgb ACouleur)
{
    return orv::TColor(int32_t(qRed(ACouleur) | qGreen(ACouleur) << 8 | qBlue(ACouleur) << 16));
}

// Goes by the start of the state's text, so "inactif coche" counts too. "inactive" needs its own
// test, as it does not begin with "inactif".
bool EtatInactif(const QString& AEtat)
{
    return AEtat.startsWith(u"inactif") || AEtat.startsWith(u"inactive") || AEtat.startsWith(u"desactiv");
}

// The alpha is masked off and the rest padded to six digits: 0xFF000A0B gives "#000a0b".
QString Hex(QRgb ACouleur)
{
    return QStringLiteral("#%1").arg(ACouleur & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

} // namespace

// Takes the most frequent colour as the ground, then walks the colours from the strongest contrast
// down until enough pixels are covered; the colour reached there is the trace, and its contrast is
// the ratio.
TypeMesureContraste MesurerContraste(const QImage& AImage, int AMarge)
{
    TypeMesureContraste mesure;
    const QImage image = AImage.convertToFormat(QImage::Format_RGB32);
    // The margin is taken off all four sides: 100 by 30 pixels with a margin of 7 leave 86 by 16.
    // A margin of 15 would leave nothing, and the measure is then returned with its default
    // values.
    const QRect zone = image.rect().adjusted(AMarge, AMarge, -AMarge, -AMarge);
    if (zone.isEmpty())
        return mesure;
    QHash<QRgb, int> nombres;
    for (int y = zone.top(); y <= zone.bottom(); ++y) {
        const auto* ligne = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // The top byte of an RGB32 pixel carries no colour; forcing it to 0xFF keeps one colour
        // from being counted under two keys.
        for (int x = zone.left(); x <= zone.right(); ++x)
            ++nombres[ligne[x] | 0xFF000000u];
    }
    int plus = 0;
    // A hash has no fixed order, so between colours of equal count the smaller value wins: the
    // same picture then gives the same ground at each run.
    for (auto it = nombres.cbegin(); it != nombres.cend(); ++it)
        if (it.value() > plus || (it.value() == plus && it.key() < mesure.Fond)) {
            plus = it.value();
            mesure.Fond = it.key();
        }
    // The trace is the colour at which the pixels that stand out most against the ground reach a
    // glyph's stroke: a few stray pixels (a corner) are no trace, and an antialiased text spreads
    // its ink over many shades, none of which alone covers much.
    const int minimum = std::clamp(int(zone.width()) * zone.height() / 400, 4, 12);
    // The ground is in this list as well. When the other colours cover too few pixels, the walk
    // goes on to it and the trace falls back on the ground.
    std::vector<std::pair<double, QRgb>> couleurs;
    for (auto it = nombres.cbegin(); it != nombres.cend(); ++it)
        couleurs.emplace_back(orv::RapportContraste(VersTColor(mesure.Fond), VersTColor(it.key())), it.key());
    // Strongest contrast first; equal ratios are ordered by colour value, again so that the hash's
    // order does not show in the result.
    std::sort(couleurs.begin(), couleurs.end(), [](const auto& A, const auto& B) {
        return A.first != B.first ? A.first > B.first : A.second < B.second;
    });
    // In a zone of 100 by 40 the minimum is 4000 / 400 = 10 pixels. If the two strongest colours
    // cover 3 and 8, the sum reaches 11 at the second, which becomes the trace.
    int cumul = 0;
    // Holds for a zone of fewer than 4 pixels, where the sum never reaches the minimum and the
    // ratio keeps its default.
    mesure.Trace = mesure.Fond;
    for (const auto& [rapport, couleur] : couleurs) {
        cumul += nombres.value(couleur);
        if (cumul >= minimum) {
            mesure.Rapport = rapport;
            mesure.Trace = couleur;
            break;
        }
    }
    return mesure;
}

// A row holds the page, the control, the least ratio and the margin to leave out. Names are
// compared whole, so "case a cocher inactif" needs a row besides "case a cocher"; a control
// without a row is not measured.
const std::vector<TypeRegleContraste>& ReglesContraste()
{
    // The margin leaves out the white ground a control is shown on (5 pixels) and its border.
    static const std::vector<TypeRegleContraste> regles = {
        {QStringLiteral("boutons"), QStringLiteral("bouton"), 4.5, 7},
        {QStringLiteral("boutons"), QStringLiteral("bouton glyphe"), 4.5, 7},
        {QStringLiteral("boutons"), QStringLiteral("bouton plat"), 3.0, 5},
        {QStringLiteral("boutons"), QStringLiteral("edition"), 4.5, 4},
        {QStringLiteral("boutons"), QStringLiteral("combo"), 4.5, 4},
        {QStringLiteral("saisie"), QStringLiteral("case a cocher"), 4.5, 0},
        {QStringLiteral("saisie"), QStringLiteral("case a cocher inactif"), 4.5, 0},
        {QStringLiteral("saisie"), QStringLiteral("bouton radio"), 4.5, 0},
        {QStringLiteral("saisie"), QStringLiteral("bouton radio inactif"), 4.5, 0},
        {QStringLiteral("saisie"), QStringLiteral("groupe"), 4.5, 0},
        {QStringLiteral("navigation"), QStringLiteral("bande collection"), 4.5, 0},
        {QStringLiteral("fenetres"), QStringLiteral("bande de titre"), 4.5, 0},
        {QStringLiteral("dialogues"), QStringLiteral("aide"), 4.5, 0},
        {QStringLiteral("dialogues"), QStringLiteral("choix"), 4.5, 0},
        {QStringLiteral("dialogues"), QStringLiteral("confirmation"), 4.5, 0},
        {QStringLiteral("dialogues"), QStringLiteral("dialogue"), 4.5, 0},
        {QStringLiteral("dialogues"), QStringLiteral("information"), 4.5, 0},
        {QStringLiteral("grille"), QStringLiteral("grille"), 4.5, 0},
        {QStringLiteral("grille"), QStringLiteral("creation"), 4.5, 0},
        {QStringLiteral("liste"), QStringLiteral("liste"), 4.5, 0},
        {QStringLiteral("liste"), QStringLiteral("tri"), 4.5, 0},
        {QStringLiteral("selection"), QStringLiteral("coches"), 4.5, 0},
        {QStringLiteral("selection"), QStringLiteral("titres"), 4.5, 0},
        {QStringLiteral("selection"), QStringLiteral("categories"), 4.5, 0},
    };
    return regles;
}

namespace {

// Where the colours are the screens' own rule, a state is held to 3:1 only, with its reason.
struct TypeExceptionContraste
{
    // Page, control and state must all match for the lower bound to apply; the control's other
    // states stay under their rule.
    QString Page;
    QString Controle;
    QString Etat;
    QString Raison;
};

const std::vector<TypeExceptionContraste>& ExceptionsContraste()
{
    static const std::vector<TypeExceptionContraste> exceptions = {
        {QStringLiteral("fenetres"), QStringLiteral("bande de titre"), QStringLiteral("dialogue actif"),
         QStringLiteral("the active dialog's title is white on the colour set's dark colour, in bold")},
    };
    return exceptions;
}

} // namespace

// Answers the faults found and appends one line per measure to AMesures, keeping what the caller
// already had there. An empty answer also results when no rule names the page's controls.
QStringList ControlerContraste(const QString& APage, const std::vector<TypeVignette>& AVignettes,
                               QStringList& AMesures)
{
    QStringList fautes;
    struct TypeMesure
    {
        // Points into the caller's list, which outlives this local structure.
        const TypeVignette* Vignette;
        TypeMesureContraste Mesure;
        double Seuil;
    };
    // Everything is measured before anything is judged, because a disabled state may come in the
    // list before the enabled one it is compared with.
    std::vector<TypeMesure> mesures;
    for (const TypeVignette& v : AVignettes)
        for (const TypeRegleContraste& regle : ReglesContraste())
            if (regle.Page == APage && regle.Controle == v.Controle) {
                const TypeMesureContraste m = MesurerContraste(v.Image, regle.Marge);
                mesures.push_back({&v, m, regle.Seuil});
                // The five texts are replaced in one go and the number afterwards, with two
                // decimals: black on white ends in "fond #ffffff, trace #000000, 21.00:1".
                AMesures << QStringLiteral("%1 %2 %3 : fond %4, trace %5, %6:1")
                                .arg(APage, v.Controle, v.Etat, Hex(m.Fond), Hex(m.Trace))
                                .arg(m.Rapport, 0, 'f', 2);
            }
    // The enabled picture a disabled one is set against: the same state of the enabled twin
    // ("case a cocher" for "case a cocher inactif"), else the control's first enabled state.
    const auto actif = [&](const TypeVignette& AInactif) -> const TypeMesure* {
        const QString suffixe = QStringLiteral(" inactif");
        const bool jumeau = AInactif.Controle.endsWith(suffixe);
        const QString controle = jumeau ? AInactif.Controle.chopped(suffixe.size()) : AInactif.Controle;
        const TypeMesure* premier = nullptr;
        for (const TypeMesure& m : mesures) {
            // Disabled states are passed over, so a picture is never compared with itself or with
            // another disabled one.
            if (m.Vignette->Controle != controle || EtatInactif(m.Vignette->Etat))
                continue;
            // For "case a cocher inactif" in state "cochee", the "case a cocher" in state "cochee"
            // is taken at once, even when another enabled state came before it.
            if (jumeau && m.Vignette->Etat == AInactif.Etat)
                return &m;
            if (premier == nullptr)
                premier = &m;
        }
        // Null when no enabled state was measured; the disabled picture is then not judged.
        return premier;
    };
    for (const TypeMesure& m : mesures) {
        const TypeVignette& v = *m.Vignette;
        const QString nom = APage + u' ' + v.Controle + u' ' + v.Etat;
        // Disabled is told either by the state's text or by the control's name, since some
        // controls have a separate disabled twin whose states are named like the enabled ones.
        if (EtatInactif(v.Etat) || v.Controle.endsWith(u" inactif")) {
            // Disabled reads fainter than enabled: on a light ground, never darker.
            const TypeMesure* reference = actif(v);
            // The 0.05 absorbs small differences in measure: against an enabled 4.50, a disabled
            // 4.54 passes and 4.60 is a fault.
            if (reference != nullptr && m.Mesure.Rapport > reference->Mesure.Rapport + 0.05)
                fautes << QStringLiteral("%1 : inactif plus marqué (%2:1) que l'état actif (%3:1)")
                              .arg(nom)
                              .arg(m.Mesure.Rapport, 0, 'f', 2)
                              .arg(reference->Mesure.Rapport, 0, 'f', 2);
            // A disabled state is not held to the rule's least ratio, however faint it is.
            continue;
        }
        double seuil = m.Seuil;
        // The minimum lets an exception lower a bound and never raise it: 4.5 becomes 3.0, and a
        // rule already at 3.0 keeps it.
        for (const TypeExceptionContraste& e : ExceptionsContraste())
            if (e.Page == APage && e.Controle == v.Controle && e.Etat == v.Etat)
                seuil = std::min(seuil, 3.0);
        // A ratio equal to the bound passes.
        if (m.Mesure.Rapport < seuil)
            fautes << QStringLiteral("%1 : %2:1, moins que %3:1").arg(nom).arg(m.Mesure.Rapport, 0, 'f', 2).arg(seuil);
    }
    return fautes;
}

// Makes a plain white widget of the given size to set controls on. The caller owns it, and Qt
// deletes with it the children placed on it.
std::unique_ptr<QWidget> SolBlanc(int AW, int AH)
{
    auto sol = std::make_unique<QWidget>();
    QPalette p = sol->palette();
    p.setColor(QPalette::Window, Qt::white);
    sol->setPalette(p);
    // Without this the widget need not paint its palette's window colour when it is a child of
    // another.
    sol->setAutoFillBackground(true);
    sol->resize(AW, AH);
    return sol;
}

// Renders the widget without its having to be shown, and answers an image whose pixels can be
// read.
QImage Capture(QWidget& AWidget)
{
    // A widget that was never shown may not have received its style and fonts yet; they must be in
    // place before the picture is taken.
    AWidget.ensurePolished();
    return AWidget.grab().toImage();
}

} // namespace galerie
