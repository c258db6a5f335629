/*
 * Shows and edits the users list over the user table, and replaces the whole user base by a file
 * from an earlier version. Actualiser copies the Ident and login rank of the listed users into a
 * display table; painting and editing turn a row number back into a user through it and read the
 * record afresh. An edit goes through DebuterSaisie, then ValiderSaisie or AnnulerSaisie, and an
 * accepted change ends in a rebuild and a callback. SetUtilisateurConnecte must run first, as the
 * rights checks rest on the flag it sets. The recovery is a separate deferred task whose outside
 * actions are handed in as functions.
 */
#include "admin/model/PresentateurListeUtilisateurs.h"

#include "controller/ActivationDesactivationServeur.h"
#include "controller/I_GestionPublicationControleur.h"
#include "controller/InformationApplicationOV.h"
#include "foundation/AdresseEMail.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/I_InformationApplication.h"
#include "network/I_Serveur.h"
#include "platform/text/Format.h"
#include "tables/file/NetBase.h"
#include "tables/memory/IndexXi.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/TableUTI_AffectationUtilisateur.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

namespace {

// The column table holds a pointer to this function rather than a text, so the resource string is
// read when the hint is asked for and not while the static table is initialised.
QString HintAdmListeUtilisateurs()
{
    return EcrListeUtilisateurs_RS_HintAdm();
}
QString HintVerrouListeUtilisateurs()
{
    return EcrListeUtilisateurs_RS_HintVerrou();
}

void ErreurListeUtilisateurs(const QString& ATexte, const QString& ATitre = QString())
{
    (void)AfficherMessageSimple(true, ATexte, ATitre, true, false, nullptr, {}, GMS_NoticeErreur);
}

// Both questions of the list lose something on Yes: a user deleted, the base replaced.
bool QuestionListeUtilisateurs(const QString& ATexte)
{
    // Only 6 counts as Yes. On another answer both callers return before they touch the base or
    // the server.
    return AfficherMessageSimple(true, ATexte, QString(), true, false, nullptr,
                                 {TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non}, GMS_QuestionPerte) == 6;
}

// "<message> '<name>' !", as every refusal on the supervisor's row reads.
QString RefusNommeListeUtilisateurs(const QString& AMessage, const QString& ANom)
{
    return AMessage + QStringLiteral(" '") + ANom + QStringLiteral("' !");
}

// One test shared by the cell text, SansMotDePasse and LigneSuivante, so that the three agree on
// which accounts have no password.
bool MotDePasseVideListeUtilisateurs(const TypeUtilisateur& A)
{
    return A.MotDePasse.MemeValeurQue(QString());
}

// The blanks and control characters at both ends go, as the e-mail input was always cleaned.
QString NettoyerListeUtilisateurs(const QString& A)
{
    // For " a b " debut stops at 1 and fin at 4, so mid(1, 3) gives "a b": inner blanks stay. A
    // text of blanks only brings debut up to fin, the second loop does not run and the result is
    // empty.
    qsizetype debut = 0, fin = A.size();
    while (debut < fin && A.at(debut) <= u' ')
        ++debut;
    while (fin > debut && A.at(fin - 1) <= u' ')
        --fin;
    return A.mid(debut, fin - debut);
}

} // namespace

// Entries follow the order of TypeColonneUtilisateur: entry 4 is "Adm." and Admin has the value 4.
// Moving a column means moving it in both places, and checking the comparisons that rely on the
// order, "<= Admin" in FondNonEditable and "> Prenom" in DebuterSaisie.
const TypeColonneListeUtilisateurs ColonnesListeUtilisateurs[NombreColonnesUtilisateurs] = {
    {u"00", u"Id. de connexion", 100, nullptr},
    {u"01", u"Nom", 100, nullptr},
    {u"07", u"Prénom", 80, nullptr},
    {u"10", u"Civ.", 30, nullptr},
    {u"02", u"Adm.", 32, &HintAdmListeUtilisateurs},
    {u"03", u"Mot de passe", 80, nullptr},
    {u"04", u"V", 20, &HintVerrouListeUtilisateurs},
    {u"05", u"Email", 100, nullptr},
    {u"08", u"Tél. Fixe", 80, nullptr},
    {u"09", u"Tél. portable", 80, nullptr},
    {u"06", u"Ident. LDAP", 100, nullptr},
};

TXiAffUtilisateur::TXiAffUtilisateur()
{
    // Rows are found through this index on the login rank, so Actualiser may create the records in
    // whatever order the base lists its numbers.
    FIndexRang = CreerIndex(false, {QStringLiteral("Rang")});
}

TPresentateurListeUtilisateurs::TPresentateurListeUtilisateurs() : FTable(std::make_unique<TXiAffUtilisateur>())
{
    // A login set from the empty text, not a default one, which has no clear text to give.
    FLoginEnAttente.SetEnClair(QString());
}

TPresentateurListeUtilisateurs::~TPresentateurListeUtilisateurs() = default;

// The supervisor flag is worked out here once and kept. Actualiser does not update it, nor does a
// later change of the connected user's number, so another login needs a new call. Number 0 stands
// for nobody and never matches; with no connected user or no user table the flag is false.
void TPresentateurListeUtilisateurs::SetUtilisateurConnecte(IUtilisateurConnecte* AConnecte)
{
    FConnecte = Ref<IUtilisateurConnecte>(AConnecte);
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    FSuperviseurConnecte = FConnecte && utilisateurs && FConnecte->GetNumeroUtilisateur() != 0 &&
                           FConnecte->GetNumeroUtilisateur() == utilisateurs->NumeroSuperUtilisateur();
}

void TPresentateurListeUtilisateurs::Actualiser()
{
    // A fresh table rather than an emptied one: the index then never holds a rank twice.
    FTable = std::make_unique<TXiAffUtilisateur>();
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    // The old table is already gone at this point, so without a user base the list is empty rather
    // than showing stale rows.
    if (!utilisateurs)
        return;
    TIndexComparaison<TypeUtilisateur>* index = utilisateurs->IndexLogin();
    for (uint32_t numero : utilisateurs->ListeNumeros()) {
        // The guest account gets no row. If it holds login rank 3 among four users, the records
        // carry ranks 1, 2 and 4, yet the rows are still 1, 2 and 3, because a row is a position
        // in the display table's own index and not the stored rank.
        if (numero == utilisateurs->NumeroInvite())
            continue;
        TypeUtilisateur u;
        if (!utilisateurs->TryGetArticle(numero, u))
            continue;
        TypeAffUtilisateur aff;
        aff.IdentUtil = u.Ident;
        // The rank is a copy taken now. A login changed, added or removed can shift the ranks of
        // other users too, which is why a change rebuilds the whole table instead of correcting
        // one record.
        aff.Rang = uint32_t(index->RangDuNumero(numero));
        FTable->Creer(aff);
    }
}

int32_t TPresentateurListeUtilisateurs::NombreLignes() const
{
    return FTable->NombreArticles();
}

// Goes from row to display record, from record to Ident, and from Ident to the user's current
// number in the base. The display table keeps no number, so callers get one looked up at the time
// of the call.
uint32_t TPresentateurListeUtilisateurs::UtilisateurDeLigne(int32_t ALigne) const
{
    if (ALigne < 1)
        return 0;
    const uint32_t article = FTable->IndexRang()->NumeroParRang(ALigne);
    TypeAffUtilisateur aff;
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    if (article == 0 || !utilisateurs || !FTable->TryGetArticle(article, aff))
        return 0;
    return utilisateurs->NumeroParIdent(aff.IdentUtil);
}

bool TPresentateurListeUtilisateurs::EstSuperviseur(uint32_t AUtilisateur) const
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    return AUtilisateur != 0 && utilisateurs && AUtilisateur == utilisateurs->NumeroSuperUtilisateur();
}

bool TPresentateurListeUtilisateurs::Lire(uint32_t ANumero, TypeUtilisateur& AUtilisateur) const
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    return ANumero != 0 && utilisateurs && utilisateurs->TryGetArticle(ANumero, AUtilisateur);
}

// ANumero is written even when the answer is false, and AUtilisateur may then hold nothing useful.
// Callers use both only after true.
bool TPresentateurListeUtilisateurs::LireLigne(int32_t ALigne, uint32_t& ANumero, TypeUtilisateur& AUtilisateur) const
{
    ANumero = UtilisateurDeLigne(ALigne);
    return Lire(ANumero, AUtilisateur);
}

QString TPresentateurListeUtilisateurs::TexteCellule(TypeColonneUtilisateur ACol, int32_t ALigne) const
{
    uint32_t numero = 0;
    TypeUtilisateur u;
    if (!LireLigne(ALigne, numero, u))
        return QString();
    switch (ACol) {
    case TypeColonneUtilisateur::Login: return u.LoginUtilisateur.GetEnClair();
    case TypeColonneUtilisateur::Nom: return u.Nom;
    case TypeColonneUtilisateur::Prenom: return u.Prenom;
    case TypeColonneUtilisateur::Civilite: return u.Civilite;
    case TypeColonneUtilisateur::MotDePasse:
        // Never one star per character: the length of a password is nobody's business.
        return MotDePasseVideListeUtilisateurs(u) ? EcrListeUtilisateurs_RS_SansMotDePasse()
                                                  : EcrListeUtilisateurs_RS_MasqueMotDePasse();
    case TypeColonneUtilisateur::Email: return u.Email;
    case TypeColonneUtilisateur::TelFixe: return u.NumTelephoneFixe;
    case TypeColonneUtilisateur::TelPortable: return u.NumTelephonePortable;
    case TypeColonneUtilisateur::Ldap: return u.IdentifiantLDAP;
    // These two columns have no text: their state comes from AfficheCoche and AfficheVerrou. The
    // switch has no default, so a compiler's switch warning can point out a column added to the
    // enum and forgotten here.
    case TypeColonneUtilisateur::Admin:
    case TypeColonneUtilisateur::Verrou: break;
    }
    return QString();
}

// Tells which cells get the read-only ground. The LDAP column has it on every user's row, and a
// row that shows nobody has it nowhere. This is for painting only: DebuterSaisie makes its own
// checks before an input opens.
bool TPresentateurListeUtilisateurs::FondNonEditable(TypeColonneUtilisateur ACol, int32_t ALigne) const
{
    const uint32_t numero = UtilisateurDeLigne(ALigne);
    if (numero == 0)
        return false;
    if (ACol == TypeColonneUtilisateur::Ldap)
        return true;
    if (EstSuperviseur(numero)) {
        if (!FSuperviseurConnecte)
            return true;
        // With the supervisor connected, the supervisor's own row keeps the password, e-mail and
        // two phone cells on the normal ground. Login to Admin (values 0 to 4) and the lock are
        // greyed.
        return ACol <= TypeColonneUtilisateur::Admin || ACol == TypeColonneUtilisateur::Verrou;
    }
    return !FSuperviseurConnecte &&
           (ACol == TypeColonneUtilisateur::Admin || ACol == TypeColonneUtilisateur::MotDePasse);
}

bool TPresentateurListeUtilisateurs::AfficheCoche(int32_t ALigne) const
{
    uint32_t numero = 0;
    TypeUtilisateur u;
    return LireLigne(ALigne, numero, u) && u.AdminPotentiel;
}

bool TPresentateurListeUtilisateurs::AfficheVerrou(int32_t ALigne) const
{
    uint32_t numero = 0;
    TypeUtilisateur u;
    // The lock is the inverse of the stored field: it shows when the user may not change the
    // password.
    return LireLigne(ALigne, numero, u) && !u.MDPModifiable;
}

bool TPresentateurListeUtilisateurs::SansMotDePasse(int32_t ALigne) const
{
    uint32_t numero = 0;
    TypeUtilisateur u;
    return LireLigne(ALigne, numero, u) && MotDePasseVideListeUtilisateurs(u);
}

QString TPresentateurListeUtilisateurs::TexteCreation(TypeColonneUtilisateur ACol) const
{
    // The text under validation comes before the pending values, since a refused login has not
    // been copied to FLoginEnAttente and would otherwise show the previous one.
    if (FCreationEnValidation && FCreationEnValidation->first == ACol)
        return FCreationEnValidation->second;
    if (ACol == TypeColonneUtilisateur::Login)
        return FLoginEnAttente.GetEnClair();
    if (ACol == TypeColonneUtilisateur::Nom)
        return FNomEnAttente;
    return QString();
}

QString TPresentateurListeUtilisateurs::TexteFantome(int32_t ALigne) const
{
    uint32_t numero = 0;
    TypeUtilisateur u;
    if (!LireLigne(ALigne, numero, u))
        return QString();
    // A user without a name is labelled by the login. The table needs no null check here, because
    // LireLigne has just read from it.
    if (!u.Nom.isEmpty())
        return GetXiUtilisateur()->LibelleUtilisateur(numero);
    return u.LoginUtilisateur.GetEnClair();
}

// Decides whether an input may open and with what. Text columns only fill the answer and write
// nothing until ValiderSaisie; Admin and Verrou are toggles, written here at once and answered
// with Ouvrir false and Modifie true. On the creation line numero stays 0 and u stays blank, so no
// supervisor rule applies.
TypeSaisieUtilisateur TPresentateurListeUtilisateurs::DebuterSaisie(TypeColonneUtilisateur ACol, int32_t ALigne,
                                                                    bool ACreation)
{
    TypeSaisieUtilisateur s;
    uint32_t numero = 0;
    TypeUtilisateur u;
    if (ACreation) {
        // The creation line walks login, name and first name only.
        if (ACol > TypeColonneUtilisateur::Prenom)
            return s;
    } else if (!LireLigne(ALigne, numero, u)) {
        return s;
    }
    const bool superviseur = !ACreation && EstSuperviseur(numero);
    // Shows the message with the user's name and returns s as it stands, with Ouvrir still false.
    auto refuser = [&](const QString& AMessage) {
        ErreurListeUtilisateurs(RefusNommeListeUtilisateurs(AMessage, u.Nom));
        return s;
    };
    // s is captured by reference, so a case can still adjust it after the call. Automatic
    // selection is off only for name and first name on the creation line. Continuer starts true on
    // the creation line and on an empty cell: filling a missing login on row 2 can lead on to the
    // next missing one, while correcting an existing login stops there.
    auto ouvrir = [&](const QString& AValeur, int32_t ALongueur, bool ARequise, bool ASelectionAuto) {
        s.Ouvrir = true;
        s.Valeur = AValeur;
        s.LongueurMax = ALongueur;
        s.Requise = ARequise;
        s.SelectionAuto = ASelectionAuto || !ACreation;
        s.Continuer = ACreation || AValeur.isEmpty();
        return s;
    };
    switch (ACol) {
    case TypeColonneUtilisateur::Login:
        if (superviseur)
            return refuser(EcrListeUtilisateurs_RS_ModifLoginImpossible());
        return ouvrir(ACreation ? FLoginEnAttente.GetEnClair() : u.LoginUtilisateur.GetEnClair(), 32, true, true);
    case TypeColonneUtilisateur::Nom:
        if (superviseur)
            return refuser(EcrListeUtilisateurs_RS_ModifNomImpossible());
        return ouvrir(ACreation ? FNomEnAttente : u.Nom.Texte(), 32, true, false);
    case TypeColonneUtilisateur::Prenom:
        if (superviseur)
            return refuser(EcrListeUtilisateurs_RS_ModifPrenomImpossible());
        return ouvrir(ACreation ? QString() : u.Prenom.Texte(), 32, false, false);
    case TypeColonneUtilisateur::Civilite:
        if (superviseur)
            return refuser(EcrListeUtilisateurs_RS_ModifCiviliteImpossible());
        return ouvrir(u.Civilite, 30, false, true);
    case TypeColonneUtilisateur::Admin:
        if (superviseur) {
            ErreurListeUtilisateurs(EcrListeUtilisateurs_RS_SuperviseurAdministrateur());
        } else if (!FSuperviseurConnecte) {
            // The order of the tests sets which message shows: the supervisor's row first, then
            // the missing right, then the user's existing role. A user who administers a server
            // cannot lose the mark, but one without the mark can still be given it.
            ErreurListeUtilisateurs(EcrListeUtilisateurs_RS_SeulSPRAdministrateur());
        } else if (u.AdminPotentiel && GetXiAffectationUtilisateur()->EstAdministrateurSurUnServeur(numero)) {
            ErreurListeUtilisateurs(EcrListeUtilisateurs_RS_DejaAdministrateur(),
                                    EcrListeUtilisateurs_RS_ModificationImpossible());
        } else if (ModifierAdminPotentielUtilisateur(numero, !u.AdminPotentiel)) {
            s.Modifie = true;
            Rafraichir();
        }
        return s;
    case TypeColonneUtilisateur::MotDePasse:
        if (!FSuperviseurConnecte) {
            if (superviseur)
                return refuser(EcrListeUtilisateurs_RS_ModifMotDePasseImpossible());
            ErreurListeUtilisateurs(EcrListeUtilisateurs_RS_SeulSPRMotsDePasse());
            return s;
        }
        // The returned copy is dropped on purpose: the lambda filled s itself, and Masquee is
        // added before s is returned.
        ouvrir(u.MotDePasse.GetEnClair(), 32, false, true);
        s.Masquee = true;
        return s;
    case TypeColonneUtilisateur::Verrou:
        if (superviseur)
            return refuser(EcrListeUtilisateurs_RS_ModifVerrouImpossible());
        if (ModifierMDPModifiableUtilisateur(numero, !u.MDPModifiable)) {
            s.Modifie = true;
            Rafraichir();
        }
        return s;
    case TypeColonneUtilisateur::Email: return ouvrir(u.Email, 80, false, true);
    case TypeColonneUtilisateur::TelFixe: return ouvrir(u.NumTelephoneFixe, 20, false, true);
    case TypeColonneUtilisateur::TelPortable: return ouvrir(u.NumTelephonePortable, 20, false, true);
    case TypeColonneUtilisateur::Ldap: break;
    }
    return s;
}

bool TPresentateurListeUtilisateurs::ValiderSaisie(TypeColonneUtilisateur ACol, int32_t ALigne, bool ACreation,
                                                   const QString& ATexte, bool AContinuer)
{
    // Cleared before the first possible return, so RefuseCommeExistant speaks of this call and not
    // of an earlier refusal.
    FRefuseCommeExistant = false;
    uint32_t numero = 0;
    TypeUtilisateur u;
    if (!ACreation && !LireLigne(ALigne, numero, u))
        return false;
    // The input is closed while a refusal's box shows: the creation row, which holds nothing of
    // the base, shows what was typed behind it rather than an empty cell. A password is never
    // typed on that row.
    struct TFinValidation
    {
        // Holds a reference to the member, so the destructor clears the text on every way out,
        // early returns and exceptions included. It is declared before the emplace below for that
        // reason.
        std::optional<std::pair<TypeColonneUtilisateur, QString>>& E;
        ~TFinValidation() { E.reset(); }
    } finValidation{FCreationEnValidation};
    if (ACreation && ACol != TypeColonneUtilisateur::MotDePasse)
        FCreationEnValidation.emplace(ACol, ATexte);
    bool modifie = false;
    switch (ACol) {
    case TypeColonneUtilisateur::Login: {
        TypeLoginChiffre login;
        login.SetEnClair(ATexte);
        const uint32_t existant = GetXiUtilisateur()->NumeroParLogin(login);
        // Typing a user's own login again is allowed: if the login belongs to number 5 and row 5's
        // user is being edited, existant equals numero and the test passes. On the creation line a
        // match with anybody is a refusal.
        if (existant != 0 && (ACreation || existant != numero)) {
            ErreurListeUtilisateurs(EcrListeUtilisateurs_RS_IdentifiantExistant());
            FRefuseCommeExistant = true;
            return false;
        }
        if (ACreation) {
            // Nothing goes to the base yet. The login waits here until the first name is
            // validated, when Creer writes the three values together.
            FLoginEnAttente = login;
            return true;
        }
        modifie = ModifierLoginUtilisateur(numero, login);
        break;
    }
    case TypeColonneUtilisateur::Nom:
        if (ACreation) {
            // Ending the input without going on abandons the walk: the name is forgotten and the
            // answer is false, while the pending login stays for the next attempt.
            FNomEnAttente = AContinuer ? ATexte : QString();
            return AContinuer;
        }
        modifie = ModifierNomUtilisateur(numero, ATexte);
        if (!modifie) {
            ErreurListeUtilisateurs(EcrListeUtilisateurs_RS_UtilisateurExistant());
            FRefuseCommeExistant = true;
        }
        break;
    case TypeColonneUtilisateur::Prenom:
        if (ACreation) {
            modifie = Creer(ATexte);
            // Refused, the login and the name wait for the first name typed again.
            if (modifie)
                FNomEnAttente.clear();
            else
                FRefuseCommeExistant = true;
            // The list is rebuilt after a refusal too. The return that follows skips the common
            // refresh at the end, so a creation rebuilds it once.
            Rafraichir();
            return modifie;
        }
        modifie = ModifierPrenomUtilisateur(numero, ATexte);
        if (!modifie) {
            ErreurListeUtilisateurs(EcrListeUtilisateurs_RS_UtilisateurExistant());
            FRefuseCommeExistant = true;
        }
        break;
    case TypeColonneUtilisateur::Civilite:
        if (ACreation)
            return false;
        modifie = ModifierCiviliteUtilisateur(numero, ATexte);
        break;
    case TypeColonneUtilisateur::MotDePasse: {
        // Checked again here: the input is only ever opened for the supervisor.
        if (ACreation || !FSuperviseurConnecte)
            return false;
        TypeMotDePasseChiffre motDePasse;
        motDePasse.SetEnClair(ATexte);
        modifie = ModifierMotDePasseUtilisateur(numero, motDePasse, true);
        break;
    }
    case TypeColonneUtilisateur::Email: {
        if (ACreation)
            return false;
        // Mail goes to the addresses as typed: what would not be sent so is refused with why.
        const QString erreur = ErreurChampAdressesEMail(NettoyerListeUtilisateurs(ATexte), false);
        if (!erreur.isEmpty()) {
            ErreurListeUtilisateurs(erreur, EcrListeUtilisateurs_RS_ModificationImpossible());
            return false;
        }
        try {
            Ref<IServiceUtilisateur> service =
                GetServiceUtilisateurDeBase(GetGestionBaseUtilisateurs()->GetBaseXiUTI());
            service->ModifierEmail(numero, NettoyerListeUtilisateurs(ATexte));
            // Reached only if ModifierEmail did not throw; otherwise modifie stays false and the
            // caller learns that nothing changed.
            modifie = true;
        } catch (...) {
            // The e-mail's refusal is not reported: the list shows again what the base holds.
        }
        break;
    }
    case TypeColonneUtilisateur::TelFixe:
        if (ACreation)
            return false;
        modifie = ModifierTelephoneFixeUtilisateur(numero, ATexte);
        break;
    case TypeColonneUtilisateur::TelPortable:
        if (ACreation)
            return false;
        modifie = ModifierTelephonePortableUtilisateur(numero, ATexte);
        break;
    case TypeColonneUtilisateur::Admin:
    case TypeColonneUtilisateur::Verrou:
    case TypeColonneUtilisateur::Ldap: return false;
    }
    if (modifie)
        Rafraichir();
    return modifie;
}

void TPresentateurListeUtilisateurs::AnnulerSaisie(TypeColonneUtilisateur ACol, bool ACreation)
{
    // The pending login stays until another replaces it; a name is forgotten with its walk.
    if (ACreation && (ACol == TypeColonneUtilisateur::Nom || ACol == TypeColonneUtilisateur::Prenom))
        FNomEnAttente.clear();
}

// Creates a standard user from the pending login and name and the given first name, then withdraws
// the right to become an administrator. On failure both pending values are kept. On success the
// login is cleared here and the name by ValiderSaisie.
bool TPresentateurListeUtilisateurs::Creer(const QString& APrenom)
{
    uint32_t numero = 0;
    try {
        Ref<IServiceUtilisateur> service = GetServiceUtilisateurDeBase(GetGestionBaseUtilisateurs()->GetBaseXiUTI());
        service->Creer(QString(), FNomEnAttente, APrenom, FLoginEnAttente, TypeGenreUtilisateur::GU_Standard, numero);
    } catch (...) {
        // The service may have set the number before it threw. Putting it back to 0 leaves one
        // failure test for both ways of failing.
        numero = 0;
    }
    if (numero == 0) {
        ErreurListeUtilisateurs(EcrListeUtilisateurs_RS_UtilisateurExistant());
        return false;
    }
    (void)ModifierAdminPotentielUtilisateur(numero, false);
    // The login now belongs to the new user: the next walk starts from an empty line.
    FLoginEnAttente.SetEnClair(QString());
    return true;
}

// Looks downwards only for the next row whose cell in this column is empty, so that missing values
// can be filled in one go. With four rows and passwords missing on 2 and 4, validating row 2 gives
// 4 and validating row 4 gives 0; the search does not return to the top. Other columns do not
// chain.
int32_t TPresentateurListeUtilisateurs::LigneSuivante(TypeColonneUtilisateur ACol, int32_t ALigne) const
{
    if (ACol != TypeColonneUtilisateur::Login && ACol != TypeColonneUtilisateur::Nom &&
        ACol != TypeColonneUtilisateur::MotDePasse)
        return 0;
    for (int32_t ligne = ALigne + 1; ligne <= NombreLignes(); ++ligne) {
        uint32_t numero = 0;
        TypeUtilisateur u;
        if (!LireLigne(ligne, numero, u))
            continue;
        const bool vide = ACol == TypeColonneUtilisateur::Login ? u.LoginUtilisateur.GetEnClair().isEmpty()
                          : ACol == TypeColonneUtilisateur::Nom ? u.Nom.isEmpty()
                                                                : MotDePasseVideListeUtilisateurs(u);
        if (vide)
            return ligne;
    }
    return 0;
}

bool TPresentateurListeUtilisateurs::Supprimer(int32_t ALigne)
{
    uint32_t numero = 0;
    TypeUtilisateur u;
    if (!LireLigne(ALigne, numero, u))
        return false;
    if (EstSuperviseur(numero)) {
        ErreurListeUtilisateurs(EcrListeUtilisateurs_RS_SuppressionSPR());
        return false;
    }
    // Being assigned to a profile blocks the deletion only when someone other than the supervisor
    // is connected. The refusals come before the question, so nobody confirms a deletion that is
    // then denied.
    if (!FSuperviseurConnecte && GetXiAffectationUtilisateur()->EstAffecte(numero)) {
        ErreurListeUtilisateurs(EcrListeUtilisateurs_RS_SuppressionAffecte());
        return false;
    }
    if (!QuestionListeUtilisateurs(EcrListeUtilisateurs_RS_ConfirmerSuppression() + QStringLiteral(" '") +
                                   u.LoginUtilisateur.GetEnClair() + QStringLiteral("'?")))
        return false;
    const bool supprime = SupprimerUtilisateur(numero);
    // Rebuilt whatever the answer, so the rows match the base even if the deletion did not go
    // through.
    Rafraichir();
    return supprime;
}

// The display table is rebuilt before the callback, so a listener that asks for the row count or
// cell texts gets the new ones.
void TPresentateurListeUtilisateurs::Rafraichir()
{
    Actualiser();
    if (SurActualisation)
        SurActualisation();
}

// Newest first. Without application information the texts are " 2013", " 2012", " 2011" and "
// 2010", since 11 + 2002 = 2013, and VersionParDefaut picks " 2012". The leading blank matters, as
// FichierProfilsPropose puts the text into the path unchanged.
QStringList TPresentateurListeUtilisateurs::VersionsPrecedentes()
{
    QStringList versions;
    Ref<IInformationApplication> information = GetInformationApplication();
    for (uint32_t n : {11u, 10u, 9u, 8u}) {
        if (information)
            versions << information->FormaterVersion(TypeVersion({n, 0, 0, 0}), 1, OptionVersionSansNom);
        else
            versions << u' ' + QString::number(n + 2002);
    }
    return versions;
}

QString FichierProfilsPropose(const QString& AVersion)
{
    // The version text goes in as the list shows it, leading blank included, as the folders of
    // the previous versions were named; one that could name another folder is left out.
    const bool sure = !AVersion.contains(QLatin1Char('/')) && !AVersion.contains(QLatin1Char('\\')) &&
                      !AVersion.contains(QChar(0)) && AVersion.trimmed() != QStringLiteral("..") &&
                      AVersion.trimmed() != QStringLiteral(".");
    // For " 2012" the path under the home folder is "ORVENTA  2012/SrvLicOV 2012.Profils", with
    // two blanks in the folder name: one from the fixed text and one from the version. A version
    // left out still gives a path, only without a number.
    const QString version = sure ? AVersion : QString();
    return QDir::home().filePath(QStringLiteral("ORVENTA ") + version + QStringLiteral("/SrvLicOV") + version +
                                 QStringLiteral(".Profils"));
}

// Opens the file into a temporary pair of bases, so the running base is not involved. The answer
// is a message ready to show, and an empty text means that the file was loaded.
QString VerifierFichierProfils(const QString& AFichier)
{
    Ref<IGestionNetBaseUtilisateurs> gestion = GetGestionNetBaseUtilisateurs();
    if (!gestion)
        return EnveloppesServicesUTI_RS_BaseNonChargee();
    const QFileInfo info(AFichier);
    // A missing file or a folder is turned away before the temporary bases are created. The reason
    // part of the message is left empty.
    if (!info.isFile())
        return Format(ImplGestionBaseUtilisateurs_RS_LectureBaseProfilImpossible(), {info.fileName(), QString()});
    TBaseXi* autreXi = nullptr;
    TNetBase* autre = nullptr;
    gestion->CreerBasesTemporaires(autreXi, autre);
    // The database first, as the pair's owner frees it.
    TObjetPossede<TBaseXi> autreXiPossede(autreXi);
    // Locals are destroyed in reverse order, so being declared after the other owner is what frees
    // the database first. Swapping the two declarations would reverse that.
    TObjetPossede<TNetBase> autrePossede(autre);
    Ref<TGestionnaireResultatVerrouillageFichierUTI> verrouillage =
        CreerRef<TGestionnaireResultatVerrouillageFichierUTI>();
    try {
        Ref<IErreur> erreur;
        autre->Ouvrir(AFichier, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, verrouillage.get(), 0, 0,
                      0, nullptr);
        // An opening can fail without throwing, with the reason left in erreur, or by an exception
        // caught below. Both end in the same message, and erreur may be null.
        if (!autre->EstChargee())
            return Format(ImplGestionBaseUtilisateurs_RS_LectureBaseProfilImpossible(),
                          {info.fileName(), erreur ? erreur->GetMessage() : QString()});
    } catch (const Exception& e) {
        return Format(ImplGestionBaseUtilisateurs_RS_LectureBaseProfilImpossible(), {info.fileName(), e.Message()});
    }
    return QString();
}

// Each function looks up its server, manager or user base when it is called, so the set can be
// built early and holds no reference to them. ChoisirFichier is left empty: until the caller fills
// it, RecupererFichierProfils returns false at once.
TypeServicesRecuperationProfils ServicesRecuperationProfilsParDefaut()
{
    TypeServicesRecuperationProfils s;
    s.ServeurActif = [] {
        Ref<IServeur> serveur = GetServeur();
        return serveur && serveur->GetActif();
    };
    s.Desactiver = [] { return DesactiverServeurAvecReprise(GetGestionPublicationControleur().get(), false); };
    s.Activer = [] {
        Ref<IServeur> serveur = GetServeur();
        if (!serveur)
            return;
        TContexteActivation contexte({}, false, false);
        (void)serveur->Activer(&contexte);
    };
    s.Verifier = &VerifierFichierProfils;
    s.Remplacer = [](const QString& AFichier) {
        Ref<IGestionNetBaseUtilisateurs> gestion = GetGestionNetBaseUtilisateurs();
        return gestion && gestion->RemplacerFichier(AFichier);
    };
    return s;
}

TTraitementImportProfilsDiffere::TTraitementImportProfilsDiffere(const QString& AVersion,
                                                                 IUtilisateurConnecte* AConnecte, IInterface*,
                                                                 TypeServicesRecuperationProfils AServices)
    : FVersion(AVersion), FConnecte(AConnecte), FServices(std::move(AServices))
{}

// Answers true whatever the outcome, so a cancelled dialog or a refused file also counts as
// handled. The version serves only to propose a path; the user may choose another file.
bool TTraitementImportProfilsDiffere::Executer()
{
    (void)RecupererFichierProfils(FichierProfilsPropose(FVersion));
    return true;
}

// Runs in a fixed order: choose, check, confirm, stop the server, disconnect the user, replace the
// base, restart. Up to the confirmation nothing has changed and each way out is harmless to the
// running base. A service left empty is skipped, except the file dialog, without which there is
// nothing to recover.
bool TTraitementImportProfilsDiffere::RecupererFichierProfils(const QString& AProposition)
{
    QString fichier;
    if (!FServices.ChoisirFichier ||
        !FServices.ChoisirFichier(AProposition, EcrListeUtilisateurs_RS_FiltreRecuperation(),
                                  EcrListeUtilisateurs_RS_TitreRecuperation(), fichier))
        return false;
    // Checked before anything stops: a file that is no user base must not leave the controller
    // deactivated and the screens locked.
    const QString refus = FServices.Verifier ? FServices.Verifier(fichier) : QString();
    if (!refus.isEmpty()) {
        ErreurListeUtilisateurs(refus);
        return false;
    }
    // Read once, before the stop. The warning, the deactivation and the restart all depend on this
    // value; asking again after the stop would say inactive and the server would not be started
    // again.
    const bool actif = FServices.ServeurActif && FServices.ServeurActif();
    QString question = Format(EcrListeUtilisateurs_RS_AvertissementRecuperation_S(), {QFileInfo(fichier).fileName()});
    if (actif)
        question += QStringLiteral("\r\n") + EcrListeUtilisateurs_RS_DesactivationRecuperation();
    question += QStringLiteral("\r\n") + EcrListeUtilisateurs_RS_ConfirmerRecuperation();
    if (!QuestionListeUtilisateurs(question))
        return false;
    if (actif && FServices.Desactiver)
        (void)FServices.Desactiver();
    // The connected user's number belongs to the base about to be replaced, where the same number
    // could mean somebody else or nobody. 0 is the value for no user.
    if (FConnecte)
        FConnecte->SetNumeroUtilisateur(0);
    try {
        if (FServices.Remplacer)
            (void)FServices.Remplacer(fichier);
    } catch (const Exception& e) {
        // The error is shown and the method goes on, so that a server stopped for the recovery is
        // started again even when the replacement failed.
        ErreurListeUtilisateurs(e.Message());
    }
    if (actif && FServices.Activer) {
        try {
            FServices.Activer();
        } catch (...) {
            // The main window shows the server's state; a failed reactivation leaves it stopped.
        }
    }
    // True says that the user confirmed and the steps were run, not that the replacement
    // succeeded.
    return true;
}

} // namespace orv
