/*
 * Builds the list of users who can still be given a group on a planning, then assigns the chosen
 * ones. RemplirSelection must run first: it fills FTable, and the row methods and
 * AffecterSelection read from it. All of them turn a row into a user through UtilisateurDeLigne.
 * PlacerEcranSelec is independent of that table and only computes a rectangle.
 */
#include "admin/model/OffreSelectionUtilisateurs.h"

#include "foundation/GestionMessageSimple.h"
#include "tables/memory/IndexXi.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/TableUTI_AffectationUtilisateur.h"
#include "userbase/TableUTI_GroupeUtilisateurs.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <algorithm>

namespace orv {

TXiSelec::TXiSelec()
{
    FIndexElement = CreerIndex(false, {QStringLiteral("NoElement")});
    FIndexTri = CreerIndex(false, {QStringLiteral("NoTri")});
}

TOffreSelectionUtilisateurs::TOffreSelectionUtilisateurs(uint32_t AGroupe, uint32_t AServeur)
    : FGroupe(AGroupe), FServeur(AServeur)
{}

// Call this once per object: rows are added to what FTable already holds, and nothing here empties
// it. If the user or assignment table is absent, the offer stays empty and the refusal is shown.
bool TOffreSelectionUtilisateurs::RemplirSelection()
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    TXiAffectationUtilisateur* affectations = GetXiAffectationUtilisateur();
    TXiGroupeUtilisateurs* groupes = GetXiGroupeUtilisateurs();
    bool administrateurs = false;
    if (groupes) {
        TypeGroupeUtilisateurs g;
        // The AdminPotentiel filter applies only when the group's article can be read and is an
        // administrators' group.
        administrateurs = groupes->TryGetArticle(FGroupe, g) && groupes->EstGroupeAdministrateurs(FGroupe);
    }
    if (utilisateurs && affectations) {
        for (uint32_t numero : utilisateurs->ListeNumeros()) {
            TypeUtilisateur u;
            if (!utilisateurs->TryGetArticle(numero, u))
                continue;
            if (administrateurs && !u.AdminPotentiel)
                continue;
            if (numero == utilisateurs->NumeroSuperUtilisateur() || numero == utilisateurs->NumeroInvite())
                continue;
            TypeAffectationUtilisateur affectation;
            // The lookup takes no group, so an assignment to any group on this planning leaves the
            // user out.
            if (affectations->NumeroAffectation(numero, FServeur, affectation) != 0)
                continue;
            TypeSelec s;
            s.NoElement = u.Ident;
            // The login rank is copied at filling time. Filtering leaves gaps, which do no harm:
            // users of ranks 2, 5 and 9 become rows 1, 2 and 3 through IndexTri.
            s.NoTri = uint32_t(utilisateurs->IndexLogin()->RangDuNumero(numero));
            FTable.Creer(s);
        }
    }
    if (FTable.NombreArticles() > 0)
        return true;
    (void)AfficherMessageSimple(
        true, administrateurs ? EcranSelection_RS_PasAdministrateur() : EcranSelection_RS_PasUtilisateur(),
        EcranSelection_RS_AffectationImpossible(), true, false, nullptr, {}, GMS_NoticeErreur);
    return false;
}

uint32_t TOffreSelectionUtilisateurs::UtilisateurDeLigne(int32_t ALigne) const
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    if (ALigne < 1 || !utilisateurs)
        return 0;
    TypeSelec s;
    const uint32_t article = FTable.IndexTri()->NumeroParRang(ALigne);
    if (article == 0 || !FTable.TryGetArticle(article, s))
        return 0;
    // The row holds the user's Ident, so the article number is looked up again at each call.
    return utilisateurs->NumeroParIdent(s.NoElement);
}

QString TOffreSelectionUtilisateurs::Login(int32_t ALigne) const
{
    TypeLoginChiffre login;
    const uint32_t numero = UtilisateurDeLigne(ALigne);
    if (numero == 0)
        return QString();
    // The table pointer needs no test here: a non-zero number is only returned when the table
    // exists.
    GetXiUtilisateur()->GetLogin(numero, login);
    return login.GetEnClair();
}

QString TOffreSelectionUtilisateurs::Libelle(int32_t ALigne) const
{
    const uint32_t numero = UtilisateurDeLigne(ALigne);
    return numero == 0 ? QString() : GetXiUtilisateur()->LibelleUtilisateur(numero);
}

bool TOffreSelectionUtilisateurs::AffecterSelection(const std::vector<int32_t>& ALignes) const
{
    std::vector<int32_t> lignes = ALignes;
    // Sorting a copy makes assignments follow row order whatever the order of selection: {3, 1} is
    // handled as 1, then 3.
    std::sort(lignes.begin(), lignes.end());
    for (int32_t ligne : lignes) {
        const uint32_t numero = UtilisateurDeLigne(ligne);
        if (numero != 0)
            (void)AffecterUtilisateurGroupe(numero, FGroupe, FServeur);
    }
    return true;
}

QRect PlacerEcranSelec(const QRect& AControle, const QRect& AFenetre, const QRect& AEcran,
                       const std::optional<QRect>& AProprietaire)
{
    // Beside the control but over the window it belongs to, where the picker fits inside it;
    // beside the control inside the screen otherwise.
    QRect zone = AEcran;
    if (AProprietaire) {
        // Only the visible part of the owner counts. An owner wholly off the screen gives an empty
        // rectangle, too small for the picker, so the screen is kept.
        const QRect dedans = AProprietaire->intersected(AEcran);
        if (AFenetre.width() <= dedans.width() && AFenetre.height() <= dedans.height())
            zone = dedans;
    }
    QRect r = AFenetre;
    const QPoint centre(zone.left() + (zone.width() - r.width()) / 2, zone.top() + (zone.height() - r.height()) / 2);
    if (AControle.top() > 0) {
        r.moveTop(AControle.top() - 12);
        // Edges are computed as top plus height because QRect's bottom() is one pixel less. In a
        // 1920x1080 zone at 0,0, a 300x400 window for a control at top 900 would span 888 to 1288,
        // so it goes to the centre, 810,340. The block below then sets the left again unless the
        // control's left is 0.
        if (r.top() < zone.top() || r.top() + r.height() > zone.top() + zone.height())
            r.moveTopLeft(centre);
    }
    if (AControle.left() != 0) {
        const int droite = AControle.left() + AControle.width();
        if (droite + r.width() <= zone.left() + zone.width())
            r.moveLeft(droite);
        else if (AControle.left() - r.width() >= std::max(zone.left(), 1))
            r.moveLeft(AControle.left() - r.width());
        else
            r.moveLeft(centre.x());
    }
    return r;
}

} // namespace orv
