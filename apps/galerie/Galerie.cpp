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

// Each control's row holds only its own states, each named above its picture: pages whose
// controls share no state would otherwise spread into a staircase of empty cells.
QImage PlancheContact(const QString& ATitre, const std::vector<TypeVignette>& AVignettes)
{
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
    auto largeurCase = [&](const TypeVignette& AVignette) {
        return std::max(AVignette.Image.width() * 2, mesures.horizontalAdvance(AVignette.Etat));
    };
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
    for (int h : hauteurs)
        hauteur += legende + std::max(h, mesures.height()) + marge;
    largeur = std::max(largeur, mesures.horizontalAdvance(ATitre) + 2 * marge);

    QImage planche(largeur, hauteur, QImage::Format_RGB32);
    planche.fill(QColor(0xFA, 0xFA, 0xFA));
    QPainter p(&planche);
    p.setFont(police);
    p.setPen(Qt::black);
    p.drawText(marge, marge + mesures.ascent(), ATitre);
    int y = entete;
    for (qsizetype c = 0; c < controles.size(); ++c) {
        const int h = std::max(hauteurs[size_t(c)], mesures.height());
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
