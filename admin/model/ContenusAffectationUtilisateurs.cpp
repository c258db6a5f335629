/*
 * Fills two lists, one of plannings and one of a planning's profiles with their users, and turns
 * clicks, deletions and drags in the second into changes of assignments. The plannings content
 * filters its table by administrator rights and computes its cells from the article it is given.
 * The users content builds its lines in CreerContenusLignes, which also sets FAdministre, the flag
 * that the picker, deletion and move depend on. The connected user must therefore be set before
 * the lines are built. After an assignment changes, the list is reloaded so that the lines are
 * built afresh.
 */
#include "admin/model/ContenusAffectationUtilisateurs.h"

#include "foundation/GestionMessageSimple.h"
#include "platform/text/Format.h"
#include "skin/model/I_GestionCacheImages.h"
#include "skin/model/ImagesRessources.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/TableUTI_AffectationUtilisateur.h"
#include "userbase/TableUTI_GroupeUtilisateurs.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <QFileInfo>
#include <algorithm>

namespace orv {

namespace {

QImage ImageContenusAffectation(const QString& ANom)
{
    // The cache when the program has one, the drawn picture otherwise (tests, gallery).
    const QImage image = ObtenirImageCache(ANom);
    return image.isNull() ? DessinerImageRessource(ANom) : image;
}

} // namespace

// AServeurs is dereferenced at once for its name index, so it must not be null. The users and
// assignments tables may be null.
TContenuServeurDonnees::TContenuServeurDonnees(TXiServeurDonnees* AServeurs, int32_t,
                                               const std::vector<uint32_t>& ASelection, uint32_t AUtilisateurConnecte,
                                               TXiGroupeUtilisateurs*, TXiUtilisateur* AUtilisateurs,
                                               TXiAffectationUtilisateur* AAffectations)
    : TContenuSelecXiEditable<TypeServeurDonnees>(AServeurs->IndexNomSysteme(), TTousLesArticles{}, ASelection),
      FUtilisateurs(AUtilisateurs), FAffectations(AAffectations)
{
    // Without an assignments table the filter rejects every planning. The table pointer and the
    // user number are captured by value: the table must outlive the filter, and another connected
    // user needs a new content.
    FFiltre = [AAffectations, AUtilisateurConnecte](uint32_t AArticle) {
        return AAffectations && AAffectations->EstAdministrateurServeur(AUtilisateurConnecte, AArticle);
    };
}

void TContenuServeurDonnees::GetTexteTitre(TListeSelec&, int32_t ACol, QString& ATexte)
{
    switch (ACol) {
    case 1: ATexte = SupContenuServeurDonnees_RS_Nom(); break;
    case 2: ATexte = SupContenuServeurDonnees_RS_NomPublication(); break;
    case 3: ATexte = SupContenuServeurDonnees_RS_BaseDonnees(); break;
    case 4: ATexte = SupContenuServeurDonnees_RS_Localisation(); break;
    case 5: ATexte = SupContenuServeurDonnees_RS_Administrateur(); break;
    default: ATexte.clear();
    }
}

// Gives columns 4 and 5 a longer description than their titles and the other named columns the
// same text as GetTexteTitre. The picture column 0 has no name.
QString TContenuServeurDonnees::GetNomColonne(int32_t ACol)
{
    if (ACol == 4)
        return SupContenuServeurDonnees_RS_NomLocalisation();
    if (ACol == 5)
        return SupContenuServeurDonnees_RS_NomAdministrateur();
    switch (ACol) {
    case 1: return SupContenuServeurDonnees_RS_Nom();
    case 2: return SupContenuServeurDonnees_RS_NomPublication();
    case 3: return SupContenuServeurDonnees_RS_BaseDonnees();
    default: return QString();
    }
}

void TContenuServeurDonnees::GetHint(TListeSelec& AListe, int32_t ACol, int32_t ARow, bool& AAfficher, QString& AHint)
{
    const uint32_t article = ArticleDeLigne(ARow);
    TypeServeurDonnees s;
    // Row without an article, or an article that can no longer be read: the hint is emptied so
    // that no earlier text remains.
    if (article == 0 || !FTable->LireArticle(article, &s)) {
        AHint.clear();
        return;
    }
    if (ACol == 0) {
        // Column 0 holds just a picture, so its hint puts the state into words. It also separates
        // ES_Lance from ES_EnService, which share one picture.
        switch (s.Etat) {
        case TypeEtatServeur::ES_EnService: AHint = SupContenuServeurDonnees_RS_EnService(); break;
        case TypeEtatServeur::ES_Lance: AHint = SupContenuServeurDonnees_RS_Lance(); break;
        default: AHint = SupContenuServeurDonnees_RS_Arrete();
        }
        return;
    }
    // GetTexteCellule requires a background argument; this one is discarded, as a hint has no use
    // for it.
    TypeFondCellule fond = cFondInchangeCellule;
    GetTexteCellule(AListe, ACol, ARow, fond, AHint);
    // The database's whole path is shown even when the cell shows all of the file's name.
    if (ACol == 3) {
        AHint = s.FichierBase;
        AAfficher = true;
    }
}

void TContenuServeurDonnees::GetTexteContenu(uint32_t AArticle, const TypeServeurDonnees& AContenu, int32_t ACol,
                                             TypeFondCellule&, QString& ATexte)
{
    switch (ACol) {
    case 1: ATexte = AContenu.NomSysteme; break;
    case 2: ATexte = AContenu.NomPublie; break;
    // File name without its folder: "C:/Bases/Planning.db" shows as "Planning.db". GetHint gives
    // the whole path.
    case 3: ATexte = QFileInfo(AContenu.FichierBase).fileName(); break;
    case 4: ATexte = AContenu.ParametresPublication.NomMachineLocal; break;
    case 5: {
        QStringList logins;
        // Goes through all the users for each cell drawn in this column and keeps those who
        // administer this planning. If either table is null, the cell is empty.
        if (FUtilisateurs && FAffectations)
            for (uint32_t numero : FUtilisateurs->ListeNumeros()) {
                // The super user is left out of the names even where the rights test would accept
                // it.
                if (numero == FUtilisateurs->NumeroSuperUtilisateur() ||
                    !FAffectations->EstAdministrateurServeur(numero, AArticle))
                    continue;
                TypeLoginChiffre login;
                FUtilisateurs->GetLogin(numero, login);
                logins << login.GetEnClair();
            }
        ATexte = logins.join(QStringLiteral(", "));
        break;
    }
    default: ATexte.clear();
    }
}

QString TContenuServeurDonnees::NomImageEtat(TypeEtatServeur AEtat)
{
    // Grey is for ES_Arrete alone; every other state gets the normal picture.
    return AEtat == TypeEtatServeur::ES_Arrete ? QStringLiteral("IdentificationApplicationServeurGris")
                                               : QStringLiteral("IdentificationApplicationServeur");
}

void TContenuServeurDonnees::DessinerContenu(TListeSelec&, uint32_t, const TypeServeurDonnees& AContenu, int32_t ACol,
                                             int32_t, bool, TCanvas& ACanvas, const QRect& ARect)
{
    if (ACol != 0)
        return;
    const QImage image = ImageEtat ? ImageEtat(AContenu.Etat) : ImageContenusAffectation(NomImageEtat(AContenu.Etat));
    // Centred across the cell and 2 pixels from its top: in a cell 40 wide, a picture 16 wide
    // starts 12 pixels in. The null test covers an ImageEtat that returns no picture.
    if (!image.isNull())
        ACanvas.Draw(ARect.left() + (ARect.width() - image.width()) / 2, ARect.top() + 2, image);
}

std::vector<uint32_t> TContenuServeurDonnees::ServeursSelectionnes(TListeSelec& AListe) const
{
    std::vector<uint32_t> serveurs;
    for (int32_t ligne : AListe.GetSelection()) {
        // Article 0 means that the row has no planning, so such rows are left out and the result
        // can be shorter than the selection.
        const uint32_t article = ArticleDeLigne(ligne);
        if (article != 0)
            serveurs.push_back(article);
    }
    return serveurs;
}

TContenuSelecOV_Utilisateurs::TContenuSelecOV_Utilisateurs(TXiGroupeUtilisateurs* AGroupes, uint32_t AServeur,
                                                           TXiUtilisateur* AUtilisateurs,
                                                           TXiAffectationUtilisateur* AAffectations)
    : FGroupes(AGroupes), FServeur(AServeur), FUtilisateurs(AUtilisateurs), FAffectations(AAffectations)
{}

namespace {
// Names and logins hold no control character.
constexpr QChar SeparateurCleTri(1);

// The lines sort by code points: their texts without case or accents, so that profiles and
// logins read in the order the users list shows them ("alice" before "Bob" before "Émile").
QString CleTriAffectation(const QString& ATexte)
{
    // Form D splits an accented letter into its base letter and a combining mark, and the loop
    // drops the mark: "É" becomes "E".
    QString cle;
    for (const QChar c : ATexte.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            cle += c;
    // "Émile" gives "emile", the separator, then "Émile". The separator sorts below any printable
    // character, so "anna" stays before "annabelle". The original text at the end orders names
    // that differ just by case or accents, and lets TexteLigneAffectation recover what to display.
    return cle.toCaseFolded() + SeparateurCleTri + ATexte;
}

// The text a line shows: its sort key's own part.
QString TexteLigneAffectation(const QString& AStringTri)
{
    // With no end given, section() returns everything after the first separator, which is the
    // original text unchanged.
    return AStringTri.section(SeparateurCleTri, 1);
}
} // namespace

std::unique_ptr<TContenuSelecBalaise::TContenusLignes> TContenuSelecOV_Utilisateurs::CreerContenusLignes()
{
    // Worked out again at each build, so a change of rights takes effect at the next reload. It is
    // set before the early return below, so a missing assignments table leaves it False.
    FAdministre = FAffectations && FAffectations->EstAdministrateurServeur(FUtilisateurConnecte, FServeur);
    auto lignes = std::make_unique<TContenusLignes>();
    if (!FGroupes || !FUtilisateurs || !FAffectations)
        return lignes;
    std::vector<uint32_t> groupes = FGroupes->ListeNumeros().VersVector();
    std::sort(groupes.begin(), groupes.end());
    for (uint32_t groupe : groupes) {
        TypeGroupeUtilisateurs g;
        // A group that cannot be read is skipped together with its users.
        if (!FGroupes->TryGetArticle(groupe, g))
            continue;
        // Added even when the group has no user, so that an empty profile can still be clicked or
        // receive a drop. The line refuses selection; AutoriserSelection handles its click.
        lignes->push_back(
            TContenuLigne::CreateAvecTri(GenreLigneGroupe, groupe, QVariant(0u), 0, cNonSelectionnable,
                                         CleTriAffectation(g.Nom)));
        TCardinalDynArray utilisateurs;
        FAffectations->ListeUtilisateursGroupeServeur(groupe, FServeur, utilisateurs);
        for (uint32_t utilisateur : utilisateurs) {
            // Neither the super user nor the guest appears here, so neither can be removed or
            // moved from this list.
            if (utilisateur == FUtilisateurs->NumeroSuperUtilisateur() || utilisateur == FUtilisateurs->NumeroInvite())
                continue;
            TypeLoginChiffre login;
            FUtilisateurs->GetLogin(utilisateur, login);
            // The group number travels with the user's line: DeplacerLignes reads it back from
            // ComplementRef when a drop lands on a user.
            lignes->push_back(TContenuLigne::CreateAvecTri(GenreLigneUtilisateur, utilisateur, QVariant(groupe), 1, 0,
                                                           CleTriAffectation(login.GetEnClair())));
        }
    }
    return lignes;
}

bool TContenuSelecOV_Utilisateurs::AutoriserSelection(TListeSelec& AListe, int32_t ALigne, int32_t ACol, bool AEtendre)
{
    const TContenuLigne* ligne = GetContenuLigne(ALigne);
    // A click on a group acts as a button: it opens the picker for that group, then reports that
    // nothing may be selected. The list is reloaded whatever the picker answers, and the line
    // pointer is not used after that.
    if (ligne && ligne->GenreLigne == GenreLigneGroupe) {
        if (FAdministre && SelectionnerUtilisateurs) {
            (void)SelectionnerUtilisateurs(ligne->NumeroRef, FServeur);
            AListe.Recharger(true);
        }
        return false;
    }
    return TContenuSelecBalaise::AutoriserSelection(AListe, ALigne, ACol, AEtendre);
}

std::vector<const TContenuSelecBalaise::TContenuLigne*>
TContenuSelecOV_Utilisateurs::LignesUtilisateurs(const TypeLignesSelec& ALignes) const
{
    // Sorted on a copy, because the selection can arrive in any order. Rows without a line and
    // group rows are dropped. The pointers returned belong to the content's current lines, so they
    // must not be kept across a reload.
    TypeLignesSelec triees = ALignes;
    std::sort(triees.begin(), triees.end());
    std::vector<const TContenuLigne*> lignes;
    for (int32_t l : triees) {
        const TContenuLigne* ligne = GetContenuLigne(l);
        if (ligne && ligne->GenreLigne == GenreLigneUtilisateur)
            lignes.push_back(ligne);
    }
    return lignes;
}

QString TContenuSelecOV_Utilisateurs::Libelles(const TypeLignesSelec& ALignes) const
{
    // An empty text also serves as a refusal: DeplacerLignes deletes nothing when the message is
    // empty, whether for lack of rights or because no user row is concerned.
    if (!FAdministre)
        return QString();
    QStringList libelles;
    for (const TContenuLigne* ligne : LignesUtilisateurs(ALignes))
        libelles << FUtilisateurs->LibelleUtilisateur(ligne->NumeroRef);
    return libelles.join(QStringLiteral("\r\n"));
}

void TContenuSelecOV_Utilisateurs::GetMessageSuppression(TListeSelec&, const TypeLignesSelec& ALignes,
                                                         QString& AMessage)
{
    AMessage = Libelles(ALignes);
}

void TContenuSelecOV_Utilisateurs::GetMessageDeplacement(TListeSelec&, const TypeLignesSelec& ALignes,
                                                         QString& AMessage)
{
    AMessage = Libelles(ALignes);
}

bool TContenuSelecOV_Utilisateurs::SupprimerLignes(TListeSelec&, const TypeLignesSelec& ALignes)
{
    if (!FAdministre)
        return false;
    const std::vector<const TContenuLigne*> lignes = LignesUtilisateurs(ALignes);
    // Collected first: each deletion changes the assignments the lines came from.
    std::vector<uint32_t> affectations;
    // A line knows its user but not the assignment, so the number is looked up from the planning
    // and the user.
    for (const TContenuLigne* ligne : lignes)
        affectations.push_back(FAffectations->NumeroParServeurEtUtilisateur(FServeur, ligne->NumeroRef));
    int32_t echecs = 0;
    // Number 0 means that no assignment was found and counts as a failure without a deletion being
    // tried. One failure does not stop the others: with three users and one failure, two are
    // removed and the message starts with "1/3".
    for (uint32_t affectation : affectations)
        if (affectation == 0 || !SupprimerAffectation(affectation))
            ++echecs;
    if (echecs > 0)
        (void)AfficherMessageSimple(
            true, Format(SupContenuUtilisateurs_RS_EchecsSuppression_DD(), {echecs, int32_t(lignes.size())}),
            SupContenuUtilisateurs_RS_SuppressionImpossible(), true, false, nullptr, {}, GMS_NoticeErreur);
    // True even after failures, so that the caller reloads and shows what was really removed.
    // False is kept for a user without the right to administer.
    return true;
}

void TContenuSelecOV_Utilisateurs::DeplacerLignes(TListeSelec& AListe, const TypeLignesSelec& ALignes, const void*,
                                                  QPoint APoint, bool ADansLaListe)
{
    if (!FAdministre)
        return;
    if (!ADansLaListe) {
        // Dragged out of the list: the users leave the planning.
        QString message;
        GetMessageSuppression(AListe, ALignes, message);
        if (!message.isEmpty() && SupprimerLignes(AListe, ALignes))
            AListe.Recharger(true);
        return;
    }
    // A drop past the last row has no line and changes nothing.
    const TContenuLigne* cible = GetContenuLigne(APoint.y());
    if (!cible)
        return;
    // A drop on a user means that user's group: landing on a user listed under group 3 has the
    // same effect as landing on the line of group 3.
    const uint32_t groupe = cible->GenreLigne == GenreLigneGroupe ? cible->NumeroRef : cible->ComplementRef.toUInt();
    TypeGroupeUtilisateurs g;
    const bool administrateurs = FGroupes->TryGetArticle(groupe, g) && FGroupes->EstGroupeAdministrateurs(groupe);
    bool refus = false;
    for (const TContenuLigne* ligne : LignesUtilisateurs(ALignes)) {
        // Each user is judged separately: one who may not be an administrator is skipped, and the
        // others still join the administrators' group.
        if (administrateurs && !FUtilisateurs->EstAdminPotentiel(ligne->NumeroRef)) {
            refus = true;
            continue;
        }
        (void)AffecterUtilisateurGroupe(ligne->NumeroRef, groupe, FServeur);
    }
    // One message after the loop, however many users were refused.
    if (refus)
        (void)AfficherMessageSimple(
            true,
            SupContenuUtilisateurs_RS_AdministrateurRequis() + u'"' + SupContenuUtilisateurs_RS_Administration() + u'"',
            SupContenuUtilisateurs_RS_AffectationImpossible(), true, false, nullptr, {}, GMS_NoticeErreur);
    // Reloaded once the loop is over, since its line pointers refer to the lines that a reload
    // builds again.
    AListe.Recharger(true);
}

void TContenuSelecOV_Utilisateurs::GetCouleursFantome(TListeSelec&, const void*, QPoint APoint, bool ADansLaListe,
                                                      TColor& ACouleurFond, TColor&)
{
    // The colours follow the outcomes of DeplacerLignes: outside the list the drop removes, over a
    // line it assigns, and past the last row it does nothing.
    if (!ADansLaListe)
        ACouleurFond = TColor{0x0000FF};
    else if (GetContenuLigne(APoint.y()))
        ACouleurFond = TColor{0x008000};
    else
        ACouleurFond = TColor{0x800000};
}

void TContenuSelecOV_Utilisateurs::GetTexteCellule(TListeSelec&, int32_t ACol, int32_t ARow, TypeFondCellule& AFond,
                                                   QString& ATexte)
{
    // Emptied first, so a row without a line, or a user's column beyond 1, shows nothing.
    ATexte.clear();
    const TContenuLigne* ligne = GetContenuLigne(ARow);
    if (!ligne)
        return;
    if (ligne->GenreLigne == GenreLigneGroupe) {
        // The group's name runs over the whole row.
        if (ACol == 0) {
            AFond = cFondNonEditableLigne;
            ATexte = TexteLigneAffectation(ligne->StringTri);
        } else {
            // Marks the group's other cells as covered, which lets the name in column 0 extend
            // across them.
            AFond = cFondRecouvertCellule;
        }
        return;
    }
    if (ACol == 0)
        ATexte = TexteLigneAffectation(ligne->StringTri);
    else if (ACol == 1)
        ATexte = FUtilisateurs->LibelleUtilisateur(ligne->NumeroRef);
}

void TContenuSelecOV_Utilisateurs::PreparerDessinCellule(TListeSelec&, int32_t, int32_t ARow, bool, TCanvas& ACanvas,
                                                         QString&, QRect& ARect, uint32_t&)
{
    const TContenuLigne* ligne = GetContenuLigne(ARow);
    if (!ligne)
        return;
    if (ligne->GenreLigne == GenreLigneGroupe) {
        // The font is copied, changed and assigned back, so the canvas keeps its other font
        // settings.
        QFont gras = ACanvas.Font;
        gras.setBold(true);
        ACanvas.Font = gras;
        ACanvas.CouleurPinceau = CouleurCategorie;
        // Filled before the left edge moves, so that the colour also lies under the margin. The 20
        // pixels then keep the name clear of the picture that DessinerCellule draws at 4 pixels
        // from the edge.
        ACanvas.FillRect(ARect);
        ARect.setLeft(ARect.left() + 20);
    } else {
        ARect.setLeft(ARect.left() + 5);
    }
}

void TContenuSelecOV_Utilisateurs::GetTexteTitre(TListeSelec&, int32_t ACol, QString& ATexte)
{
    ATexte = ACol == 0 ? SupContenuUtilisateurs_RS_Code() : ACol == 1 ? SupContenuUtilisateurs_RS_Nom() : QString();
}

void TContenuSelecOV_Utilisateurs::DessinerCellule(TListeSelec&, int32_t ACol, int32_t ARow, bool, TCanvas& ACanvas,
                                                   const QRect& ARect)
{
    const TContenuLigne* ligne = GetContenuLigne(ARow);
    if (!ligne || ligne->GenreLigne != GenreLigneGroupe || ACol != 0)
        return;
    // Marks the group rows, where a click opens the picker. The vertical offset is the centring
    // one held between 0 and 4: for a picture 16 high, a row of 20 gives 2, a row of 30 gives 7
    // reduced to 4, and a row of 12 gives -2 raised to 0.
    const QImage image = ImageContenusAffectation(QStringLiteral("+AjoutItem"));
    // 4 pixels from the top, or less where the picture would pass the row's bottom.
    if (!image.isNull())
        ACanvas.Draw(ARect.left() + 4, ARect.top() + std::clamp((ARect.height() - image.height()) / 2, 0, 4), image);
}

} // namespace orv
