// Page "liste": the skinned list of the screens with its furniture: both bar panels with the
// command buttons and counters, the bottom panel alone, the sort band with two cursors, the
// level buttons, the free caption over an empty list, and one row of each column painter.

#include "Galerie.h"

#include "lists/model/KXInfoColonneClientGraphique.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXbsSkinData.h"

#include <QCoreApplication>

using namespace orv;

namespace galerie {

namespace {

QImage Montrer(TKXSkinListe& AListe)
{
    AListe.show();
    QCoreApplication::processEvents();
    return Capture(AListe);
}

QImage DeuxPanneaux()
{
    auto l = CreerSkinListeUtilisateursExemple(424, 184, 12);
    l->SetAvecBouton(blCle, true);
    l->SetAvecBouton(blCrayon, true);
    l->SetAvecBouton(blPlus, true);
    l->SetAvecBouton(blPoubelle, true);
    l->Liste().SelectionnerLigne(2);
    l->Liste().SelectionnerLigne(3);
    l->Liste().NotifierSelection();
    return Montrer(*l);
}

QImage PanneauDuBas()
{
    auto l = CreerSkinListeUtilisateursExemple(424, 184, 5);
    l->SetAvecBoutonExportCSV(false);
    l->SetScrollBars(TScrollStyle::ssHorizontal);
    return Montrer(*l);
}

QImage Tri(bool ADefilee)
{
    auto l = CreerSkinListeUtilisateursExemple(304, 164, 6);
    l->SetNombreTris(2);
    l->SetNomColParNumTri(1, QStringLiteral("Nom"));
    l->SetNomColParNumTri(2, QStringLiteral("Prénom"));
    l->SetLibelleParNumTri(1, QStringLiteral("1"));
    l->SetLibelleParNumTri(2, QStringLiteral("2"));
    l->show();
    QCoreApplication::processEvents();
    if (ADefilee)
        l->Liste().SetColGauche(2);
    return Montrer(*l);
}

QImage Niveaux()
{
    auto l = CreerSkinListeUtilisateursExemple(304, 220, 6);
    l->SetAvecBouton(blDeploiement, true);
    l->SetAvecBouton(blStat, true);
    l->SetEstStatistique(true);
    l->SetNombreNiveaux(3);
    l->SetAvecBoutonSansCumul(true);
    return Montrer(*l);
}

QImage ZoneLibre()
{
    auto l = CreerSkinListeUtilisateursExemple(424, 164, 0);
    l->LibelleZoneLibre().SetCaption(QStringLiteral("Aucun utilisateur ne correspond à la recherche"));
    l->LibelleZoneLibre().SetVisible(true);
    return Montrer(*l);
}

// A column whose cells are drawn by one painter of the screens' vocabulary.
class TColonnePeintre : public TInfoColonneOVCommun
{
public:
    using TPeintre = std::function<void(TColonnePeintre&, TypeInfosCellule&)>;
    TColonnePeintre(const QString& ANom, int32_t ALargeur, TPeintre APeintre)
        : TInfoColonneOVCommun(ANom, ALargeur, QString()), FPeintre(std::move(APeintre))
    {}
    void DessinerCellule(int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AState) override
    {
        TypeInfosCellule infos;
        InitialiserParametresCellule(infos, ACol, ARow, ARect, AState);
        FPeintre(*this, infos);
        RestituerParametresCellule(ARect, infos);
    }
    void DessinerCelluleTitre(int32_t, int32_t, QRect& ARect, TListZubDrawState) override { AfficherTitre(ARect, Nom); }

private:
    TPeintre FPeintre;
};

QImage Peintres()
{
    auto liste = std::make_unique<TKXSkinListe>();
    TZubStringList& l = liste->Liste();
    const QImage image = DessinerImageRessource(QStringLiteral("crayon"));
    const auto ajouter = [&l](const char* ANom, int32_t ALargeur, TColonnePeintre::TPeintre APeintre) {
        l.AjouterInfoColonne(std::make_unique<TColonnePeintre>(QString::fromUtf8(ANom), ALargeur, std::move(APeintre)));
    };
    ajouter("Chaîne", 70, [](TColonnePeintre& C, TypeInfosCellule& I) {
        C.AfficherChaine(I, true, QStringLiteral("Durand"), DT_LEFT);
    });
    ajouter("Gras", 60, [](TColonnePeintre& C, TypeInfosCellule& I) {
        C.AfficherChaineEnGras(I, false, true, QStringLiteral("Alice"), DT_LEFT);
    });
    ajouter("Couleur", 60, [](TColonnePeintre& C, TypeInfosCellule& I) {
        C.AfficherChaineEnCouleur(I, false, TColor(0x0000C0), true, QStringLiteral("Rouge"), DT_LEFT);
    });
    ajouter("Fond", 60, [](TColonnePeintre& C, TypeInfosCellule& I) {
        C.AfficherChaineSurFondDeCouleur(I, false, TColor(0x80FFFF), true, QStringLiteral("Jaune"), DT_LEFT, {});
    });
    ajouter("Deux textes", 90, [](TColonnePeintre& C, TypeInfosCellule& I) {
        C.AfficherChainesEnCouleur(I, false, TColor(0x800000), true, QStringLiteral("Lun."), QStringLiteral("8 h"));
    });
    ajouter("Lignes", 70, [](TColonnePeintre& C, TypeInfosCellule& I) {
        C.AfficherChaineMultiLigne(I, false, QStringLiteral("deux lignes"), DT_LEFT);
    });
    ajouter("Image", 44, [image](TColonnePeintre& C, TypeInfosCellule& I) { C.AfficherImage(I, false, image); });
    ajouter("Image et texte", 100, [image](TColonnePeintre& C, TypeInfosCellule& I) {
        C.AfficherImageGauche(I, false, image);
        C.AfficherChaineMarge(I, false, QStringLiteral("Modifier"), DT_LEFT);
    });
    ajouter("Détail", 80, [](TColonnePeintre& C, TypeInfosCellule& I) {
        C.AfficherIconeDeploiement(I, true, I.Row == 2, &SkinOliveExemple());
        C.AfficherChaineMarge(I, false, QStringLiteral("Cours"), DT_LEFT);
    });
    ajouter("Case", 50, [](TColonnePeintre& C, TypeInfosCellule& I) { C.AfficherCouleur(I, TColor(0x00A000)); });
    l.SetFixedCols(0);
    l.SetDefaultRowHeight(30);
    l.SetNombreLignes(2, 0, 0);
    l.SelectionnerLigne(2);
    liste->SetKXSkinData(&SkinOliveExemple());
    liste->SetScrollBars(TScrollStyle::ssNone);
    liste->SetAvecBoutonExportCSV(false);
    liste->resize(liste->GetLargeurIdeale(), 3 * 30 + 10);
    return Montrer(*liste);
}

} // namespace

std::vector<TypeVignette> RendrePageListe()
{
    std::vector<TypeVignette> v;
    v.push_back({QStringLiteral("liste"), QStringLiteral("deux panneaux"), DeuxPanneaux()});
    v.push_back({QStringLiteral("liste"), QStringLiteral("panneau du bas seul"), PanneauDuBas()});
    v.push_back({QStringLiteral("tri"), QStringLiteral("deux curseurs"), Tri(false)});
    v.push_back({QStringLiteral("tri"), QStringLiteral("defilee"), Tri(true)});
    v.push_back({QStringLiteral("niveaux"), QStringLiteral("trois et sans cumul"), Niveaux()});
    v.push_back({QStringLiteral("zone libre"), QStringLiteral("liste vide"), ZoneLibre()});
    v.push_back({QStringLiteral("peintres"), QStringLiteral("une ligne de chaque"), Peintres()});
    return v;
}

} // namespace galerie
