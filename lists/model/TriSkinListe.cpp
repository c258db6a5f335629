/*
 * Turns clicks, menu choices, drops and double clicks on the sort band into column changes for up
 * to two sort keys, then into sort events. User gestures raise FChoixUtilisateurTri and go through
 * SetNomColonne, SetColonne and SignalerChangementTri, which decides between a sort, an inversion
 * and an exchange of columns. FTrisChanges gathers the keys to report together, and
 * FEchangeEnCours keeps the nested SetColonne of an exchange from signalling again.
 */
#include "lists/model/TriSkinListe.h"

#include <algorithm>

namespace orv {

TModeleTriListe::TModeleTriListe(TZubStringList& AListe) : FListe(AListe) {}

bool TModeleTriListe::CurseurExiste(int32_t ANumero) const
{
    return NumeroValide(ANumero) && Curseur(ANumero).Existe;
}

int32_t TModeleTriListe::Colonne(int32_t ANumero) const
{
    return CurseurExiste(ANumero) ? Curseur(ANumero).Colonne : 0;
}

void TModeleTriListe::CreerCurseur(int32_t ANumero)
{
    Curseur(ANumero).Existe = true;
}

void TModeleTriListe::SetNombreTris(int32_t AValeur)
{
    AValeur = std::clamp(AValeur, 0, 2);
    // Lowering the count leaves the higher cursor in place with its column, so raising it again
    // finds the key where it stood.
    if (AValeur != FNombreTris) {
        FNombreTris = AValeur;
        for (int32_t k = 1; k <= FNombreTris; ++k)
            CreerCurseur(k);
        if (SurDisposer)
            SurDisposer();
    }
    ActualiserMenuTri();
}

QString TModeleTriListe::GetNomColParNumTri(int32_t ANumero) const
{
    const int32_t colonne = Colonne(ANumero);
    return colonne > 0 ? FListe.GetNomColParNum(colonne) : QString();
}

void TModeleTriListe::SetNomColParNumTri(int32_t ANumero, const QString& AValeur)
{
    if (!NumeroValide(ANumero))
        return;
    CreerCurseur(ANumero);
    SetNomColonne(ANumero, AValeur);
}

QString TModeleTriListe::GetLibelleParNumTri(int32_t ANumero) const
{
    return CurseurExiste(ANumero) ? Curseur(ANumero).Libelle : QString();
}

void TModeleTriListe::SetLibelleParNumTri(int32_t ANumero, const QString& AValeur)
{
    if (!NumeroValide(ANumero))
        return;
    CreerCurseur(ANumero);
    Curseur(ANumero).Libelle = AValeur;
    ActualiserMenuTri();
}

void TModeleTriListe::ActualiserMenuTri()
{
    if (FNombreTris < 2 && !FMenuExiste)
        return;
    FMenuExiste = true;
    FItemsMenu.clear();
    for (int32_t k = 1; k <= FNombreTris; ++k) {
        const QString& libelle = Curseur(k).Libelle;
        FItemsMenu.push_back({libelle.isEmpty() ? QStringLiteral("Trier") : libelle, k});
    }
}

bool TModeleTriListe::ClicBandeau(const QString& ANomColonne)
{
    FNomColonneClic = ANomColonne;
    // One key needs no menu: tag 0 stands for key 1, so the click moves that key at once.
    if (FNombreTris == 1) {
        ChoixMenuTri(0);
        return false;
    }
    return FNombreTris == 2;
}

void TModeleTriListe::ChoixMenuTri(int32_t ATag)
{
    const int32_t k = ATag == 0 ? 1 : ATag;
    if (!NumeroValide(k) || !CurseurExiste(k))
        return;
    FChoixUtilisateurTri = true;
    SetNomColonne(k, FNomColonneClic);
    FChoixUtilisateurTri = false;
}

void TModeleTriListe::LacherCurseur(int32_t ANumero, const QString& ANomColonne)
{
    if (!CurseurExiste(ANumero))
        return;
    FChoixUtilisateurTri = true;
    SetNomColonne(ANumero, ANomColonne);
    FChoixUtilisateurTri = false;
}

void TModeleTriListe::DoubleClicCurseur(int32_t ANumero)
{
    if (!CurseurExiste(ANumero))
        return;
    FTrisChanges = TriCle(ANumero);
    const int32_t colonne = Curseur(ANumero).Colonne;
    SignalerChangementTri(ANumero, true, colonne, colonne);
}

void TModeleTriListe::SetNomColonne(int32_t ANumero, const QString& ANom)
{
    if (!CurseurExiste(ANumero))
        return;
    // The bits are cleared only if the key already had a column, so first placements add up:
    // placing key 1 and then key 2 gives 1, then 3, and the first complete signal sorts by both.
    if (Curseur(ANumero).Colonne > 0)
        FTrisChanges = 0;
    SetColonne(ANumero, FListe.GetNumColParNom(ANom));
}

int32_t TModeleTriListe::ColonneAccessible(const TypeCurseur& ACurseur, int32_t AColonne) const
{
    const auto accessible = [&](int32_t ANum) {
        return ANum > 0 && ANum != ACurseur.ColonneExclue && FListe.GetColVisibleParNum(ANum);
    };
    if (accessible(AColonne))
        return AColonne;
    // The nearest by rank, leftwards first. The search runs over every column, hidden ones
    // included: bounded by the visible count it missed visible columns of high rank.
    const int32_t rang = FListe.GetRangColParNum(AColonne);
    for (int32_t r = rang; r >= 1; --r)
        if (const int32_t c = FListe.GetNumColParRang(r); accessible(c))
            return c;
    for (int32_t r = rang; r <= FListe.NombreColonnes(); ++r)
        if (const int32_t c = FListe.GetNumColParRang(r); accessible(c))
            return c;
    // No column can take the cursor, so it stays where it is and SetColonne sees no change.
    return ACurseur.Colonne;
}

void TModeleTriListe::SetColonne(int32_t ANumero, int32_t AColonne)
{
    if (!CurseurExiste(ANumero) || AColonne <= 0 || AColonne > FListe.NombreColonnes())
        return;
    TypeCurseur& curseur = Curseur(ANumero);
    const int32_t ancienne = curseur.Colonne;
    curseur.Colonne = ColonneAccessible(curseur, AColonne);
    // A user who picks the column the key already stands on must get past this test, since that
    // asks for the order to be inverted; a call from code that changes nothing stops here.
    if (!FChoixUtilisateurTri && curseur.Colonne == ancienne)
        return;
    if (FEchangeEnCours)
        return;
    FTrisChanges |= TriCle(ANumero);
    SignalerChangementTri(ANumero, false, curseur.Colonne, ancienne);
}

void TModeleTriListe::SignalerChangementTri(int32_t ANumero, bool AForce, int32_t ANouvelle, int32_t AAncienne)
{
    if (FNombreTris == 0 || (ANumero == 2 && FNombreTris == 1))
        return;
    const bool meme = !AForce && ANouvelle == AAncienne;
    bool complet;
    if (FNombreTris == 2) {
        complet = Curseur(1).Colonne > 0 && Curseur(2).Colonne > 0;
        const int32_t autre = ANumero == 1 ? 2 : 1;
        // Example: key 1 moves from column 3 to 5, where key 2 stands, so key 2 goes to 3.
        // ColonneExclue stops key 2 from settling on 5 again if 3 is not accessible.
        if (!meme && Curseur(autre).Colonne == ANouvelle) {
            // The other key takes the column this one left; the swap itself asks for no sort.
            Curseur(autre).ColonneExclue = ANouvelle;
            FEchangeEnCours = true;
            SetColonne(autre, AAncienne);
            FEchangeEnCours = false;
            Curseur(autre).ColonneExclue = 0;
            complet = false;
        }
    } else {
        complet = Curseur(1).Colonne > 0;
    }
    // With two keys a sort waits until both have a column; an inversion on an unchanged column
    // does not wait.
    if (!complet && !meme)
        return;
    if (meme && FChoixUtilisateurTri) {
        if (SurInverserTri)
            SurInverserTri(FTrisChanges);
    } else if (SurTrierColonnes) {
        SurTrierColonnes(FTrisChanges);
    }
    FChoixUtilisateurTri = false;
    if (SurApresTri)
        SurApresTri();
}

void TModeleTriListe::RepositionnerCurseursTri()
{
    if (FNombreTris == 2) {
        // Each key is barred from the column the other held on entry, so a cursor leaving a hidden
        // column cannot land there.
        Curseur(1).ColonneExclue = Curseur(2).Colonne;
        Curseur(2).ColonneExclue = Curseur(1).Colonne;
    }
    for (int32_t k = 1; k <= 2; ++k)
        if (Curseur(k).Existe && Curseur(k).Colonne > 0)
            SetColonne(k, Curseur(k).Colonne);
    Curseur(1).ColonneExclue = 0;
    Curseur(2).ColonneExclue = 0;
}

TypeGlisserCurseur BornerCurseur(int32_t ACentre, int32_t ALargeurImage, int32_t ALargeurBandeau,
                                 int32_t ALargeurCurseur)
{
    // With a picture 16 wide, a band of 200 and a cursor width of 16, a centre of 5 becomes 9
    // (left 1, scroll -1), and a centre of 195 becomes 192 (left 184, scroll 1).
    const int32_t demi = ALargeurImage / 2;
    TypeGlisserCurseur g;
    g.Centre = ACentre;
    if (ACentre <= demi) {
        g.Centre = demi + 1;
        g.Defilement = -1;
    } else if (ACentre - demi > ALargeurBandeau - ALargeurCurseur) {
        g.Centre = demi + ALargeurBandeau - ALargeurCurseur;
        g.Defilement = 1;
    }
    g.Gauche = g.Centre - demi;
    return g;
}

} // namespace orv
