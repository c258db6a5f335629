/*
 * Turns the rows, clicks and typed values of a user profiles screen into reads and writes of the
 * user base's groups. Rows become group numbers through the name index, and the number chosen by
 * Selectionner is kept in one variable shared by the process; methods about the current profile
 * read the group again from it. Selectionner also picks a category and loads the rights into
 * FDroits, which the check boxes read and Cliquer edits, saves and reloads. RequeteModification
 * has to be asked before EditerNom or Supprimer, as neither repeats its checks.
 */
#include "admin/model/PresentateurProfilsUtilisateurs.h"

#include "foundation/GestionMessageSimple.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"

#include <algorithm>

namespace orv {

namespace {

// 0 means no profile is chosen. The presenters share this number, so creating a second one clears
// the first one's choice.
uint32_t GProfilCourantEcran = 0;

void ErreurProfils(const QString& ATexte)
{
    (void)AfficherMessageSimple(true, ATexte, QString(), true, false, nullptr, {}, GMS_NoticeErreur);
}

// Both questions of the profiles lose something on Yes: a profile deleted, or its users' rights
// changed.
bool QuestionProfils(const QString& ATexte)
{
    return AfficherMessageSimple(true, ATexte, QString(), true, false, nullptr,
                                 {TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non}, GMS_QuestionPerte) == 6;
}

// The zero test comes first, so "no profile" and a row outside the list fail without a look in the
// table. AGroupe is to be used after True only.
bool LireGroupeProfils(uint32_t ANumero, TypeGroupeUtilisateurs& AGroupe)
{
    TXiGroupeUtilisateurs* groupes = GetXiGroupeUtilisateurs();
    return ANumero != 0 && groupes != nullptr && groupes->TryGetArticle(ANumero, AGroupe);
}

bool GroupeSansAffectationProfils(uint32_t ANumero)
{
    TXiAffectationUtilisateur* affectations = GetXiAffectationUtilisateur();
    return affectations == nullptr || affectations->GroupeSansAffectation(ANumero);
}

} // namespace

QString TexteGenreProfil(TypeGenreAutorisation AGenre)
{
    switch (AGenre) {
    case TypeGenreAutorisation::GA_Admin: return QStringLiteral("ADMIN");
    case TypeGenreAutorisation::GA_Modif: return QStringLiteral("MODIF");
    // With no default label, a compiler that warns about unhandled enumerators points here when a
    // kind is added; until then such a kind reads CONSULT.
    case TypeGenreAutorisation::GA_ModifRestreinte:
    case TypeGenreAutorisation::GA_Consult: break;
    }
    return QStringLiteral("CONSULT");
}

std::pair<QString, QString> LegendesDeconnexion(const QString& ATexte)
{
    const qsizetype position = ATexte.indexOf(QStringLiteral(" %d "));
    if (position < 0)
        return {ATexte, QString()};
    // The offset of 3 skips the space, the percent sign and the d but keeps the second space: "à
    // %d mn." gives "à" and " mn.".
    return {ATexte.left(position), ATexte.mid(position + 3)};
}

bool EnregistrerDroitsProfilConserves(uint32_t ANumeroGroupe, const TypeDroitsProfil& ADroits)
{
    // The screen edits 78 of the rights; the others (150, given to every new modification
    // profile, among them) belong to other programs and must survive its saves.
    TypeGroupeUtilisateurs groupe;
    if (!LireGroupeProfils(ANumeroGroupe, groupe))
        return false;
    // Starting from the set stored now keeps the other rights: the loop touches only the numbers
    // listed in DroitsDesPositionsProfil, which turns a screen position into a right's number.
    TypeEnsembleDroits droits = TableauVersDroits(groupe.Droits[TypeGenreClientMetier::GCM_ZUB]);
    for (int position = 0; position < NombreDroitsProfil; ++position) {
        const uint8_t droit = DroitsDesPositionsProfil[size_t(position)];
        if (ADroits.Droits[size_t(position)])
            droits.Inclure(droit);
        else
            droits.Exclure(droit);
    }
    return ModifierDroitsGroupe(ANumeroGroupe, TypeGenreClientMetier::GCM_ZUB, DroitsVersTableau(droits));
}

TPresentateurProfilsUtilisateurs::TPresentateurProfilsUtilisateurs()
{
    SetProfilCourant(0);
}

uint32_t TPresentateurProfilsUtilisateurs::ProfilCourant()
{
    return GProfilCourantEcran;
}

void TPresentateurProfilsUtilisateurs::SetProfilCourant(uint32_t ANumero)
{
    GProfilCourantEcran = ANumero;
}

// The answer is a snapshot, so this has to be called again when the connected user changes. The
// zero test keeps an unknown user from matching a supervisor number of 0.
void TPresentateurProfilsUtilisateurs::SetUtilisateurConnecte(uint32_t ANumeroUtilisateur)
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    FSuperviseur = utilisateurs != nullptr && ANumeroUtilisateur != 0 &&
                   ANumeroUtilisateur == utilisateurs->NumeroSuperUtilisateur();
}

int TPresentateurProfilsUtilisateurs::NombreProfils() const
{
    TXiGroupeUtilisateurs* groupes = GetXiGroupeUtilisateurs();
    return groupes ? groupes->IndexNom()->NombreArticles() : 0;
}

// The list is fetched at each call, so a row's number holds only until a profile is created,
// renamed or deleted. With three profiles, row 3 reads index 2, while rows 0 and 4 give 0.
uint32_t TPresentateurProfilsUtilisateurs::ProfilDeLigne(int ALigne) const
{
    TXiGroupeUtilisateurs* groupes = GetXiGroupeUtilisateurs();
    if (groupes == nullptr || ALigne < 1)
        return 0;
    const TCardinalDynArray numeros = groupes->IndexNom()->ListeNumeros();
    return ALigne <= numeros.Length() ? numeros[ALigne - 1] : 0;
}

int TPresentateurProfilsUtilisateurs::LigneDuProfil(uint32_t ANumero) const
{
    TXiGroupeUtilisateurs* groupes = GetXiGroupeUtilisateurs();
    if (groupes == nullptr || ANumero == 0)
        return 0;
    const TCardinalDynArray numeros = groupes->IndexNom()->ListeNumeros();
    const auto trouve = std::find(numeros.begin(), numeros.end(), ANumero);
    return trouve == numeros.end() ? 0 : int(trouve - numeros.begin()) + 1;
}

QString TPresentateurProfilsUtilisateurs::TexteCellule(int ALigne, int AColonne) const
{
    TypeGroupeUtilisateurs groupe;
    if (!LireGroupeProfils(ProfilDeLigne(ALigne), groupe))
        return {};
    return AColonne == 0 ? groupe.Nom : TexteGenreProfil(groupe.Autorisations);
}

bool TPresentateurProfilsUtilisateurs::GroupeAdministrateurs(uint32_t ANumero) const
{
    TypeGroupeUtilisateurs groupe;
    return LireGroupeProfils(ANumero, groupe) && groupe.Autorisations == TypeGenreAutorisation::GA_Admin;
}

bool TPresentateurProfilsUtilisateurs::LigneNonEditable(int ALigne) const
{
    return GroupeAdministrateurs(ProfilDeLigne(ALigne));
}

// Reads into a local record first, so the caller's stays untouched when the profile is gone. A
// null AGroupe asks for the test alone.
bool TPresentateurProfilsUtilisateurs::ProfilLisible(TypeGroupeUtilisateurs* AGroupe) const
{
    TypeGroupeUtilisateurs groupe;
    const bool lisible = LireGroupeProfils(ProfilCourant(), groupe);
    if (lisible && AGroupe != nullptr)
        *AGroupe = groupe;
    return lisible;
}

// Consultation is also the answer when no profile is readable, so a caller that must tell the two
// apart tests ProfilLisible first, as NombreCategories does.
TypeGenreAutorisation TPresentateurProfilsUtilisateurs::GenreCourant() const
{
    TypeGroupeUtilisateurs groupe;
    return ProfilLisible(&groupe) ? groupe.Autorisations : TypeGenreAutorisation::GA_Consult;
}

QString TPresentateurProfilsUtilisateurs::TitreAutorisations() const
{
    TypeGroupeUtilisateurs groupe;
    if (!ProfilLisible(&groupe))
        return QLatin1Char(' ') + EcrListeProfilsUtilisateurs_RS_AutorisationsModification();
    // One call of arg replaces the four values in a single pass, so a profile whose name contains
    // "%3" keeps it; chained calls would substitute inside the name.
    return QStringLiteral(" %1 \"%2\" - %3 %4")
        .arg(EcrListeProfilsUtilisateurs_RS_AutorisationsDuProfil(), groupe.Nom, EcrListeProfilsUtilisateurs_RS_Type(),
             TexteGenreProfil(groupe.Autorisations));
}

int TPresentateurProfilsUtilisateurs::NombreCategories() const
{
    if (!ProfilLisible())
        return 0;
    return GenreAfficheModif(GenreCourant()) ? NombreCategoriesModif : NombreCategoriesConsult;
}

QString TPresentateurProfilsUtilisateurs::LibelleCategorieLigne(int ALigne) const
{
    return ProfilLisible() ? LibelleCategorie(ALigne, GenreCourant()) : QString();
}

int TPresentateurProfilsUtilisateurs::Selectionner(int ANombre, int ALigne)
{
    // Zero or several selected rows show no profile. FIndexCategorie is left alone, so the next
    // single selection can return to the same category.
    if (ANombre != 1) {
        SetProfilCourant(0);
        FLigneCategorie = 0;
        return 0;
    }
    SetProfilCourant(ProfilDeLigne(ALigne));
    TypeGroupeUtilisateurs groupe;
    if (!ProfilLisible(&groupe)) {
        FLigneCategorie = 0;
        return 0;
    }
    // The categories depend on the kind, so an index remembered from another profile is normalised
    // before it becomes a row.
    FIndexCategorie = NormaliserIndexCategorie(FIndexCategorie, groupe.Autorisations);
    const int ligne = LigneCategorie(FIndexCategorie, groupe.Autorisations);
    (void)SelectionnerCategorie(ligne);
    return ligne;
}

std::optional<TypeBoiteDroits> TPresentateurProfilsUtilisateurs::SelectionnerCategorie(int ALigne)
{
    TypeGroupeUtilisateurs groupe;
    if (!ProfilLisible(&groupe))
        return std::nullopt;
    // The qualifier is needed: inside the class, IndexCategorie names the member without
    // arguments. A negative index must be rejected before the cast below, which would turn -1 into
    // 255.
    const int index = orv::IndexCategorie(ALigne, groupe.Autorisations);
    if (index < 0)
        return std::nullopt;
    FIndexCategorie = uint8_t(index);
    FLigneCategorie = ALigne;
    AfficherDroits();
    return BoiteAffichee();
}

std::optional<TypeBoiteDroits> TPresentateurProfilsUtilisateurs::BoiteAffichee() const
{
    TypeGroupeUtilisateurs groupe;
    if (FLigneCategorie == 0 || !ProfilLisible(&groupe))
        return std::nullopt;
    return BoiteCategorie(FIndexCategorie, groupe.Autorisations);
}

// The administrators test comes before the supervisor's exemption, so even the supervisor is
// refused there; the exemption covers only profiles with assigned users.
bool TPresentateurProfilsUtilisateurs::RequeteModification(int ALigne)
{
    const uint32_t numero = ProfilDeLigne(ALigne);
    if (GroupeAdministrateurs(numero)) {
        ErreurProfils(EcrListeProfilsUtilisateurs_RS_ProfilAdministrationIntouchable() +
                      QStringLiteral("\"Administration\"."));
        return false;
    }
    if (FSuperviseur || GroupeSansAffectationProfils(numero))
        return true;
    ErreurProfils(EcrListeProfilsUtilisateurs_RS_ProfilAffecte());
    return false;
}

bool TPresentateurProfilsUtilisateurs::EditerNom(int ALigne, const QString& ANom)
{
    // Cleared first, so that the flag speaks of this call alone.
    FNomRefuse = false;
    TXiGroupeUtilisateurs* groupes = GetXiGroupeUtilisateurs();
    if (groupes == nullptr)
        return false;
    const uint32_t edite = ALigne == 0 ? 0 : ProfilDeLigne(ALigne);
    const uint32_t homonyme = groupes->NumeroParNom(ANom);
    // A name found on the edited profile itself is no duplicate. If row 2 holds profile 7, a name
    // belonging to 7 passes and one belonging to 9 is refused; on the creation line edite is 0, so
    // any name found is refused.
    if (homonyme != 0 && homonyme != edite) {
        ErreurProfils(EcrListeProfilsUtilisateurs_RS_GroupeExistant());
        FNomRefuse = true;
        return false;
    }
    if (ALigne == 0) {
        TypeConnexionAutoriseeGenreClientMetier connexion;
        connexion[TypeGenreClientMetier::GCM_ZUB] = true;
        TypeDroitsGenreClientMetier droits;
        droits[TypeGenreClientMetier::GCM_ZUB] =
            DroitsVersTableau(MasqueDroitsAutorisation(TypeGenreAutorisation::GA_Modif));
        // The new number is not read afterwards: creating a profile does not make it the current
        // one.
        uint32_t cree = 0;
        (void)CreerGroupe(ANom, TypeGenreAutorisation::GA_Modif, connexion, droits, cree);
    } else {
        (void)ModifierNomGroupe(edite, ANom);
    }
    return true;
}

bool TPresentateurProfilsUtilisateurs::BasculerType(int ALigne)
{
    TypeGroupeUtilisateurs groupe;
    const uint32_t numero = ProfilDeLigne(ALigne);
    // A profile that can no longer be read is not an error: no question is asked, and the screen
    // goes back to the first category.
    if (LireGroupeProfils(numero, groupe)) {
        if (groupe.Autorisations == TypeGenreAutorisation::GA_Admin)
            return false;
        if (!QuestionProfils(EcrListeProfilsUtilisateurs_RS_ConfirmerModification()))
            return false;
        if (groupe.Autorisations == TypeGenreAutorisation::GA_ModifRestreinte)
            return false;
        (void)ModifierAutorisationGroupe(numero, groupe.Autorisations == TypeGenreAutorisation::GA_Modif
                                                     ? TypeGenreAutorisation::GA_Consult
                                                     : TypeGenreAutorisation::GA_Modif);
    }
    // Cleared first, so that no category counts as shown if the current profile is unreadable;
    // when SelectionnerCategorie succeeds, it sets the row to 1 and reloads the rights.
    FLigneCategorie = 0;
    (void)SelectionnerCategorie(1);
    return true;
}

bool TPresentateurProfilsUtilisateurs::Supprimer()
{
    TypeGroupeUtilisateurs groupe;
    const uint32_t numero = ProfilCourant();
    if (!LireGroupeProfils(numero, groupe))
        return false;
    // Assigned users change the wording but do not block the deletion here; RequeteModification is
    // where that is refused.
    const QString question = GroupeSansAffectationProfils(numero)
                                 ? EcrListeProfilsUtilisateurs_RS_VraimentSupprimer() + QStringLiteral(" '") +
                                       groupe.Nom + QStringLiteral("'?")
                                 : EcrListeProfilsUtilisateurs_RS_UtilisateursAffectes() + QStringLiteral(" '") +
                                       groupe.Nom + QStringLiteral("'.") + QStringLiteral("\r\n") +
                                       EcrListeProfilsUtilisateurs_RS_ConfirmerSuppression();
    if (!QuestionProfils(question))
        return false;
    const bool supprime = SupprimerGroupe(numero, false);
    // Cleared even when the deletion fails, so no profile is current until the next selection.
    SetProfilCourant(0);
    FLigneCategorie = 0;
    return supprime;
}

void TPresentateurProfilsUtilisateurs::AfficherDroits()
{
    const uint32_t numero = ProfilCourant();
    // Emptied before reading, so a vanished profile or an exception in LireDroitsProfil does not
    // leave the previous profile's rights on display.
    FDroits = TypeDroitsProfil{};
    if (!ProfilLisible())
        return;
    try {
        FDroits = LireDroitsProfil(numero);
    } catch (const std::exception&) {
        FDroits = TypeDroitsProfil{};
    }
}

// The same rule as RequeteModification, but for the current profile and without a message, as
// EtatCase asks it for each box.
bool TPresentateurProfilsUtilisateurs::ModificationDroitsPermise() const
{
    TypeGroupeUtilisateurs groupe;
    return ProfilLisible(&groupe) && groupe.Autorisations != TypeGenreAutorisation::GA_Admin &&
           (FSuperviseur || GroupeSansAffectationProfils(ProfilCourant()));
}

bool TPresentateurProfilsUtilisateurs::CaseActive(const TypeCaseDroit& ACase) const
{
    if (!ModificationDroitsPermise())
        return false;
    // Each pair naming this box must have its required right ticked. The test reads FDroits, not
    // the base, so the rights have to be loaded first.
    for (const TypeActivationCaseDroit& a : ActivationsCasesDroits)
        if (QStringView(a.Nom) == QStringView(ACase.Nom) && !FDroits.Droits[a.IndexRequis])
            return false;
    return true;
}

TypeEtatCaseDroit TPresentateurProfilsUtilisateurs::EtatCase(const TypeCaseDroit& ACase) const
{
    return {FDroits.Droits[ACase.Index], CaseActive(ACase)};
}

bool TPresentateurProfilsUtilisateurs::Cliquer(const TypeCaseDroit& ACase, bool AEtat)
{
    const uint32_t numero = ProfilCourant();
    if (GroupeAdministrateurs(numero) || !CaseActive(ACase))
        return false;
    bool ecrit = false;
    if (ACase.Gestionnaire == TypeGestionnaireDroit::GroupeTravail) {
        // The last open working group cannot be closed. With A and B open, unticking A is saved
        // because B remains; unticking B then finds no other, so nothing is written and B stays
        // ticked.
        const bool autreOuvert =
            std::any_of(IndexesGroupesTravail.begin(), IndexesGroupesTravail.end(),
                        [&](uint8_t AIndex) { return AIndex != ACase.Index && FDroits.Droits[AIndex]; });
        if (autreOuvert) {
            FDroits.Droits[ACase.Index] = AEtat;
            ecrit = EnregistrerDroitsProfilConserves(numero, FDroits);
            AfficherDroits();
        }
        GarantirDroitOnglet();
        return ecrit;
    }
    FDroits.Droits[ACase.Index] = AEtat;
    // Dependent rights are adjusted before the save, so the click and its consequences go out in
    // one write.
    AppliquerDependanceDroit(ACase.Gestionnaire, AEtat, FDroits);
    ecrit = EnregistrerDroitsProfilConserves(numero, FDroits);
    // Reading back what is stored undoes the change on display when the save failed.
    AfficherDroits();
    return ecrit;
}

void TPresentateurProfilsUtilisateurs::GarantirDroitOnglet()
{
    const bool unOuvert = std::any_of(IndexesGroupesTravail.begin(), IndexesGroupesTravail.end(),
                                      [&](uint8_t AIndex) { return FDroits.Droits[AIndex]; });
    // The name has to match an entry of the box table, because the result is dereferenced below.
    // No working group is forced open while that box is inactive.
    const TypeCaseDroit* planning = CaseDroitParNom(QStringLiteral("SBAutoriserAccesPlanning"));
    if (unOuvert || GroupeAdministrateurs(ProfilCourant()) || !CaseActive(*planning))
        return;
    FDroits.Droits[IndexGroupeTravailParDefaut] = true;
    (void)EnregistrerDroitsProfilConserves(ProfilCourant(), FDroits);
    AfficherDroits();
}

TypeEtatDeconnexion TPresentateurProfilsUtilisateurs::EtatDeconnexion() const
{
    TypeGroupeUtilisateurs groupe;
    if (!ProfilLisible(&groupe))
        return {};
    TypeEtatDeconnexion etat;
    etat.Active = ModificationDroitsPermise();
    etat.Coche = groupe.DeconnexionAuto;
    etat.EditActif = etat.Active && etat.Coche;
    // The delay is stored in seconds and shown in whole minutes: 600 gives 10, and 90 gives 1.
    etat.Minutes = groupe.DelaiDeconnexion / 60;
    return etat;
}

// The flag and the delay are written together, so the stored delay is sent back unchanged.
void TPresentateurProfilsUtilisateurs::CocherDeconnexion(bool ACoche)
{
    TypeGroupeUtilisateurs groupe;
    if (ProfilLisible(&groupe))
        (void)ModifierDeconnexionAutomatiqueGroupe(ProfilCourant(), ACoche, int32_t(groupe.DelaiDeconnexion));
}

void TPresentateurProfilsUtilisateurs::SaisirDelaiDeconnexion(int64_t AMinutes)
{
    TypeGroupeUtilisateurs groupe;
    if (!ProfilLisible(&groupe))
        return;
    // Bounding before the multiplication keeps the result within 32 bits: 12000 becomes 9999, then
    // 599940, and -5 becomes 0.
    const int64_t minutes = std::clamp<int64_t>(AMinutes, 0, DelaiDeconnexionMaxMinutes);
    (void)ModifierDeconnexionAutomatiqueGroupe(ProfilCourant(), groupe.DeconnexionAuto, int32_t(minutes * 60));
}

} // namespace orv
