/*
 * Builds ready-filled lists for demonstration: a plain grid of sample users, the same columns
 * inside the skinned panel, and a sheet with one column per cell painter. Nothing is stored in the
 * grid's cells: the columns carry drawing callbacks that work out their text while painting, the
 * user fields coming from a fixed table through the data line number. The column builder serves
 * both the bare grid and the skinned list, so a change there shows in the two. The skinned lists
 * share one olive skin object, created on first use; the bare grid can take similar colours
 * directly from the same set.
 */
#include "lists/widgets/ListeUtilisateursExemple.h"

#include "lists/model/Canvas.h"
#include "lists/model/KXInfoColonneClientGraphique.h"
#include "lists/widgets/KXSkinListe.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXbsSkinData.h"

#include <algorithm>
#include <array>

namespace orv {

namespace {

// The fields stand in the order of the column titles in AjouterColonnesUtilisateursExemple, which
// uses one index for both. The text is UTF-8, so it has to be read with fromUtf8 for the accents
// to survive.
const std::array<std::array<const char*, 4>, 8> GUtilisateursExemple = {{
    {"adurand", "Durand", "Alice", "Administrateur"},
    {"bmartin", "Martin", "Bruno", "Consultation"},
    {"cpetit", "Petit", "Chloé", "Modification"},
    {"dleroy", "Leroy", "David", "Consultation"},
    {"emoreau", "Moreau", "Emma", "Invité"},
    {"fsimon", "Simon", "François", "Modification"},
    {"glaurent", "Laurent", "Gabriel", "Consultation"},
    {"hmichel", "Michel", "Hélène", "Administrateur"},
}};

} // namespace

QString ChampUtilisateurExemple(int32_t ALigneDonnee, int AChamp, size_t ANombreUtilisateurs)
{
    // Held between 1 and the table's size: a zero would make the modulo below divide by zero, and
    // a larger count would index past the last record.
    const size_t nombre = std::min(std::max<size_t>(ANombreUtilisateurs, 1), GUtilisateursExemple.size());
    return QString::fromUtf8(GUtilisateursExemple[size_t(ALigneDonnee - 1) % nombre][size_t(AChamp)]);
}

std::unique_ptr<TZubWidgetListe> CreerListeUtilisateursExemple(const TOptionsListeUtilisateursExemple& AOptions)
{
    auto widget = std::make_unique<TZubWidgetListe>();
    AjouterColonnesUtilisateursExemple(widget->Liste(), AOptions);
    return widget;
}

// The callbacks run long after this function has returned, so they capture their title, field
// index and user count by value and never AOptions, which is only a reference.
void AjouterColonnesUtilisateursExemple(TZubStringList& l, const TOptionsListeUtilisateursExemple& AOptions)
{
    const auto titre = [](const QString& ATitre) {
        return [ATitre](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
            DessinerTexte(*L.GetCanvasDessin(), ARect, ATitre, DT_CENTER | DT_VCENTER);
        };
    };
    l.AjouterColonne(
        QStringLiteral("N"), AOptions.LargeurNumero, QString(), {},
        [](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            // Shows the data line, not the grid row, so the number agrees with the record the
            // other columns look up through the same LigneDonnee call.
            DessinerTexteMarge(*L.GetCanvasDessin(), ARect, 3, 3, QString::number(L.LigneDonnee(ARow)), DT_RIGHT);
        },
        {}, titre(QStringLiteral("N°")));
    const char* titres[] = {"Identifiant", "Nom", "Prénom", "Profil"};
    const char* bulles[] = {"Identifiant de connexion", "Nom de famille", "", ""};
    // Stays an empty function unless creation is asked for; the number column gets an empty one in
    // either case.
    TZubDrawCellProc creation;
    if (AOptions.AvecCreation)
        creation = [](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
            DessinerTexteMarge(*L.GetCanvasDessin(), ARect, 3, 3, QStringLiteral("…"), DT_LEFT);
        };
    const size_t nombre = AOptions.NombreUtilisateurs;
    // c picks the title, the hint and the field together. The profile comes last, so leaving it
    // out only shortens the loop: the text columns total 240 wide without it, 340 with it.
    for (int c = 0; c < (AOptions.AvecProfil ? 4 : 3); ++c)
        l.AjouterColonne(
            QString::fromUtf8(titres[c]), c == 3 ? 100 : 80,
            AOptions.AvecBulles ? QString::fromUtf8(bulles[c]) : QString(), {},
            [c, nombre](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
                DessinerTexteMarge(*L.GetCanvasDessin(), ARect, 3, 3,
                                   ChampUtilisateurExemple(L.LigneDonnee(ARow), c, nombre), DT_LEFT);
            },
            creation, titre(QString::fromUtf8(titres[c])));
    l.SetFixedCols(1);
}

void AppliquerSkinExemple(TZubStringList& AListe)
{
    const TJeuxCouleurs jeu = JeuCouleursOlive();
    AListe.SetModeSkin(true);
    AListe.SetCouleurSelection(jeu.CouleurMoyen2);
    AListe.SetCouleurFond(TColor(0xFFFFFF));
    AListe.SetCouleurLignes(jeu.CouleurClaire);
    AListe.SetCouleurLignesFixes(jeu.CouleurFoncee);
    AListe.SetCouleurTexteFixe(jeu.CouleurSombre);
    AListe.SetCouleurTexteCreation(jeu.CouleurSombre);
    AListe.SetFixedColor(jeu.CouleurLight);
}

TKXbsSkinData& SkinOliveExemple()
{
    // Built once and deliberately never deleted: the lists are given its address, which stays
    // valid whatever the order in which they are destroyed. A change made through the returned
    // reference reaches each user of this skin.
    static TKXbsSkinData* const skin = [] {
        auto* s = new TKXbsSkinData();
        // The detail rows' pictures, filed as the common skin files them.
        for (const char* nom : {"DeployerDetailLigneFerme", "DeployerDetailLigneOuvert"})
            s->AjouterImage(DessinerImageRessource(QString::fromLatin1(nom)), QString::fromLatin1(nom), false, nullptr);
        s->SetSkinJeuxCouleurs(JeuCouleursOlive());
        return s;
    }();
    return *skin;
}

std::unique_ptr<TKXSkinListe> CreerSkinListeUtilisateursExemple(int ALargeur, int AHauteur, int32_t ANombreLignes,
                                                                const TOptionsListeUtilisateursExemple& AOptions)
{
    auto liste = std::make_unique<TKXSkinListe>();
    TZubStringList& l = liste->Liste();
    AjouterColonnesUtilisateursExemple(l, AOptions);
    l.SetNombreLignes(ANombreLignes, 0, 0);
    liste->SetKXSkinData(&SkinOliveExemple());
    liste->resize(ALargeur, AHauteur);
    return liste;
}

namespace {

// A column whose cells are drawn by one painter of the screens' vocabulary.
class TColonnePeintre : public TInfoColonneOVCommun
{
public:
    using TPeintre = std::function<void(TColonnePeintre&, TypeInfosCellule&)>;
    TColonnePeintre(const QString& ANom, int32_t ALargeur, TPeintre APeintre)
        : TInfoColonneOVCommun(ANom, ALargeur, QString()), FPeintre(std::move(APeintre))
    {}
    // One TypeInfosCellule lives for the length of a cell: it is filled from the cell's
    // parameters, passed to the painter, then used to give ARect back. A painter may therefore
    // chain several drawing calls on it. FPeintre is called untested and must not be empty.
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

} // namespace

std::unique_ptr<TKXSkinListe> CreerSkinListePeintresExemple()
{
    auto liste = std::make_unique<TKXSkinListe>();
    TZubStringList& l = liste->Liste();
    // Drawn once, then captured by value in the two picture columns; QImage shares its pixels, so
    // the copies cost little.
    const QImage image = DessinerImageRessource(QStringLiteral("crayon"));
    // Columns appear in the order of these calls, and the name given is also the title drawn.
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
        // TColor keeps red in its low byte, so 0x0000C0 is a dark red; likewise 0x80FFFF below is
        // a light yellow and 0x800000 a dark blue.
        C.AfficherChaineEnCouleur(I, false, TColor(0x0000C0), true, QStringLiteral("Rouge"), DT_LEFT);
    });
    ajouter("Fond", 60, [](TColonnePeintre& C, TypeInfosCellule& I) {
        C.AfficherChaineSurFondDeCouleur(I, false, TColor(0x80FFFF), true, QStringLiteral("Jaune"), DT_LEFT, {});
    });
    ajouter("Deux textes", 90, [](TColonnePeintre& C, TypeInfosCellule& I) {
        C.AfficherChainesEnCouleur(I, false, TColor(0x800000), true, QStringLiteral("Lun."), QStringLiteral("8 h"));
    });
    ajouter("Lignes", 70, [](TColonnePeintre& C, TypeInfosCellule& I) {
        C.AfficherChaineMultiLigne(I, false, QStringLiteral("sur deux lignes"), DT_LEFT);
    });
    ajouter("Image", 44, [image](TColonnePeintre& C, TypeInfosCellule& I) { C.AfficherImage(I, false, image); });
    ajouter("Image et texte", 100, [image](TColonnePeintre& C, TypeInfosCellule& I) {
        C.AfficherImageGauche(I, false, image);
        C.AfficherChaineMarge(I, false, QStringLiteral("Modifier"), DT_LEFT);
    });
    ajouter("Détail", 80, [](TColonnePeintre& C, TypeInfosCellule& I) {
        // The flag is true on row 2 alone, so the two data rows show the icon in both of its
        // states.
        C.AfficherIconeDeploiement(I, true, I.Row == 2, &SkinOliveExemple());
        C.AfficherChaineMarge(I, false, QStringLiteral("Cours"), DT_LEFT);
    });
    ajouter("Case", 50, [](TColonnePeintre& C, TypeInfosCellule& I) { C.AfficherCouleur(I, TColor(0x00A000)); });
    l.SetFixedCols(0);
    // Lines of a multi-line cell fall a default row height apart: the data rows take two.
    l.SetDefaultRowHeight(20);
    l.SetNombreLignes(2, 0, 0);
    // Row 0 holds the titles; the data rows 1 and 2 get 40, twice the default height of 20.
    l.SetRowHeights(0, 24);
    l.SetRowHeights(1, 40);
    l.SetRowHeights(2, 40);
    l.SelectionnerLigne(2);
    liste->SetKXSkinData(&SkinOliveExemple());
    liste->SetScrollBars(TScrollStyle::ssNone);
    liste->SetAvecBoutonExportCSV(false);
    // The width is asked for last, once the columns, bars and copy button are settled. The height
    // repeats the row heights set above (24 + 2 * 40 = 104) plus 22, 126 in all, so it has to
    // follow any change to them.
    liste->resize(liste->GetLargeurIdeale(), 24 + 2 * 40 + 3 + 2 + 17);
    return liste;
}

} // namespace orv
