/*
 * Imports users row by row into the user base: the mapped columns identify an account, which is
 * found or created and then brought up to date through the user service. ValiderTuple drives each
 * row, calling ChercherOuCreerUtilisateur and then MettreAJourUtilisateur inside a row transaction
 * nested in the current batch. InitialiserImport must come before the rows, because it clears what
 * they share: the cached base and service, the directory index and the accounts already reached. A
 * refused row leaves its explanation in FRaisonRefus, while a rejected CAS identifier is only
 * counted and does not refuse the row.
 */
#include "importexport/utilisateurs/SupImportUtilisateurs.h"

#include "foundation/AdresseEMail.h"
#include "foundation/TraceSimple.h"
#include "platform/text/Format.h"
#include "tables/memory/I_TransactionBase.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/I_GestionBaseUtilisateurs.h"
#include "userbase/ServiceUTI_Utilisateur.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <QLocale>

namespace orv {

namespace {

// These two keys tie the counts added in ValiderTuple to the texts registered in
// InitialiserImport, so both places must use the same ones.
const QString KUtilisateurs = QStringLiteral("Utilisateurs");
const QString KIdCAS = QStringLiteral("IdCAS");

QString Majuscules(const QString& ATexte)
{
    return QLocale().toUpper(ATexte);
}

// A piece of work on the base that counts only when it completes: cancelled otherwise, and the
// failure goes on.
template <class F>
auto SousTransaction(TBaseXiUTI* ABase, F ATravail)
{
    // The work's result must convert to bool: a false or zero result cancels just as an exception
    // does, but is returned to the caller instead of thrown.
    Ref<ITransactionBase> transaction = ABase->CreerTransaction(false);
    try {
        auto resultat = ATravail();
        if (resultat)
            transaction->Valider();
        else
            transaction->Annuler();
        return resultat;
    } catch (...) {
        // A failure of the cancellation itself is traced and dropped here, so that the rethrow
        // below still carries the first error, the one that explains the row.
        try {
            transaction->Annuler();
        } catch (const std::exception&) {
            TTraceSimple::TracerExceptionIgnoree(QStringLiteral("ImportUtilisateurs"), QStringLiteral("annulation"));
        }
        throw;
    }
}

} // namespace

TImportUtilisateurs::TImportUtilisateurs() = default;

TImportUtilisateurs::~TImportUtilisateurs()
{
    // A run never ends with a batch open; an object dropped in the middle of one commits it
    // rather than leave the base's transaction stack with a dangling level.
    try {
        // An exception must not leave a destructor, so a commit that fails here is traced only.
        ValiderLot();
    } catch (const std::exception&) {
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("ImportUtilisateurs"), QStringLiteral("fin de lot"));
    }
}

void TImportUtilisateurs::DeclarerChamps()
{
    // The widths of the user's record: a longer value is refused with its row, never cut.
    auto texte = [](const char16_t* ANom, bool AObligatoire, int32_t ALargeur) {
        auto* champ = new TChampImportString(QString::fromUtf16(ANom), AObligatoire, ALargeur);
        champ->FTronquerSiTropLong = false;
        return champ;
    };
    auto telephone = [](const char16_t* ANom) {
        auto* champ = new TChampImportTelephone(QString::fromUtf16(ANom), false);
        champ->FLongueurMax = KLargeurTelephone;
        champ->FTronquerSiTropLong = false;
        return champ;
    };
    FNom = texte(u"Nom", true, KLargeurTexte);
    FLogin = texte(u"Login", true, KLargeurTexte);
    // Name and login are grouped under IDetNOM, and that group stands beside the CAS identifier
    // under CASouNOM. These three fields are therefore reached through the group and are not
    // passed to AjouterChamp themselves. The group needs the field pointers, so they are created
    // first.
    auto* idEtNom = new TChampImportExport(QStringLiteral("IDetNOM"), false, {FLogin, FNom});
    FIdCAS = texte(u"CAS", false, KLargeurCAS);
    AjouterChamp(new TChampImportExport(QStringLiteral("CASouNOM"), true, {FIdCAS, idEtNom}));
    FIdentLDAP = texte(u"IDLDAP", false, KLargeurTexte);
    AjouterChamp(FIdentLDAP);
    FCiv = texte(u"Civ", false, KLargeurTexte);
    AjouterChamp(FCiv);
    FPreNom = texte(u"Prenom", false, KLargeurTexte);
    AjouterChamp(FPreNom);
    FNewCAS = texte(u"NewCAS", false, KLargeurCAS);
    AjouterChamp(FNewCAS);
    FPwd = texte(u"Pwd", false, KLargeurTexte);
    AjouterChamp(FPwd);
    FEmail = texte(u"Mail", false, KLargeurTexte);
    // An address holds no blank at its ends: a no-break space pasted there goes as a space does.
    FEmail->FTrimAutresEspaces = true;
    AjouterChamp(FEmail);
    FFixe = telephone(u"Fixe");
    AjouterChamp(FFixe);
    FPort = telephone(u"Port");
    AjouterChamp(FPort);
}

void TImportUtilisateurs::InitialiserImport(TCorrespondanceImport& ACorresp)
{
    TImportAvecRapport::InitialiserImport(ACorresp);
    // Each key takes four texts: creation of one, creation of several, modification of one,
    // modification of several. The CAS key uses its four for errors, which is why ValiderTuple
    // counts under it with false.
    InitialiserTexteRapport({
        {KUtilisateurs, &SupImportUtilisateurs_RS_ImportCreationUnUtilisateur,
         &SupImportUtilisateurs_RS_ImportCreationPlusieursUtilisateurs,
         &SupImportUtilisateurs_RS_ImportModificationUnUtilisateur,
         &SupImportUtilisateurs_RS_ImportModificationPlusieursUtilisateurs},
        {KIdCAS, &SupImportUtilisateurs_RS_ErreurCreationUnUtilisateur,
         &SupImportUtilisateurs_RS_ErreurCreationPlusieursUtilisateurs,
         &SupImportUtilisateurs_RS_ErreurModificationUnUtilisateur,
         &SupImportUtilisateurs_RS_ErreurModificationPlusieursUtilisateurs},
    });
    // The same object may run several imports. Accounts reached by an earlier run would make this
    // one refuse valid rows, and an index kept from it could miss what has changed in the base
    // since.
    FLignesHomonymes.clear();
    FLieuxHomonymes.clear();
    FUtilisateursImportes.clear();
    FParIdentLDAP.reset();
    // Remembered here because AvancerPreparation receives no correspondence and must know whether
    // an index is worth building.
    FIdentLDAPLie = ACorresp.ConcerneChamp(FIdentLDAP);
    FBaseCourante = nullptr;
    FService = nullptr;
    FLignesDuLot = 0;
}

TBaseXiUTI* TImportUtilisateurs::BaseOuNil()
{
    // Resolved once per run: every row then works on the same base, even if the manager's current
    // base were to change meanwhile. An explicit FBase wins over the manager's.
    if (FBaseCourante)
        return FBaseCourante;
    if (FBase)
        FBaseCourante = FBase;
    else if (const Ref<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs())
        FBaseCourante = gestion->GetBaseXiUTI();
    return FBaseCourante;
}

TBaseXiUTI* TImportUtilisateurs::Base()
{
    if (TBaseXiUTI* base = BaseOuNil())
        return base;
    throw Exception(EnveloppesServicesUTI_RS_BaseNonChargee());
}

IServiceUtilisateur* TImportUtilisateurs::Service()
{
    // Obtained from the run's base on first use and kept with it; InitialiserImport drops both
    // together, so the service cannot outlive a change of base between two runs.
    if (!FService)
        FService = GetServiceUtilisateurDeBase(Base());
    return FService.get();
}

void TImportUtilisateurs::ValiderLot()
{
    // The batch leaves the field before it is committed, so a commit that throws is not tried
    // again by the next call, and the next row opens a fresh batch. With no batch open, this only
    // resets the counter, so calling it repeatedly does no harm.
    FLignesDuLot = 0;
    if (Ref<ITransactionBase> lot = std::move(FLot))
        lot->Valider();
}

void TImportUtilisateurs::LivrerEcritures()
{
    ValiderLot();
}

TIndexIdentifiantsLDAP& TImportUtilisateurs::IndexLDAP(TBaseXiUTI* ABase)
{
    if (!FParIdentLDAP) {
        // Creating the index reads nothing by itself as far as this class relies on it: the
        // reading is driven by Avancer, and the step size is therefore set before the first call
        // to it.
        FParIdentLDAP = std::make_unique<TIndexIdentifiantsLDAP>(ABase->XiUtilisateur());
        if (FIndexLDAPParPas > 0)
            FParIdentLDAP->FParPas = FIndexLDAPParPas;
    }
    return *FParIdentLDAP;
}

bool TImportUtilisateurs::AvancerPreparation(const std::function<bool()>& ATourFini)
{
    // Without a base the rows fail as they always did.
    TBaseXiUTI* base = FEnSimulation || !FIdentLDAPLie ? nullptr : BaseOuNil();
    // True tells the caller that nothing remains to prepare. That is the immediate answer in a dry
    // run, when the directory identifier is not mapped, or when no base is loaded; otherwise the
    // index advances, with ATourFini telling it when to give the turn back.
    return base == nullptr || IndexLDAP(base).Avancer(ATourFini);
}

bool TImportUtilisateurs::ValiderTuple(int32_t ANumeroLigne, TCorrespondanceImport& ACorresp,
                                       const TypeHandlerImportExport&)
{
    // Mail goes to the addresses of the field as stored: what would not be sent so is refused
    // with why, in the dry run too.
    if (ACorresp.ConcerneChamp(FEmail) && FEmail->ValeurEstRenseignee()) {
        const QString erreur = ErreurChampAdressesEMail(FEmail->StrValeur(), false);
        if (!erreur.isEmpty()) {
            FRaisonRefus = Format(SupImportUtilisateurs_RS_RefusEMail_S(), {erreur});
            return false;
        }
    }
    // A dry run ends here, before any base is looked up, so it checks the row's own values and
    // opens no transaction.
    if (FEnSimulation)
        return true;
    // Either the CAS identifier or the name and login together is enough. A row with only a CAS
    // identifier goes on, while one with a name and a directory identifier but no login or CAS is
    // refused.
    const bool nomEtLogin = ACorresp.ConcerneChamp(FNom) && FNom->ValeurEstRenseignee() &&
                            ACorresp.ConcerneChamp(FLogin) && FLogin->ValeurEstRenseignee();
    const bool cas = ACorresp.ConcerneChamp(FIdCAS) && FIdCAS->ValeurEstRenseignee();
    if (!nomEtLogin && !cas) {
        FRaisonRefus = SupImportUtilisateurs_RS_RefusNonIdentifiee();
        return false;
    }
    const QString nom = ACorresp.ConcerneChamp(FNom) ? FNom->StrValeur() : QString();
    const QString login = ACorresp.ConcerneChamp(FLogin) ? FLogin->StrValeur() : QString();

    TBaseXiUTI* base = Base();
    // The batch must be open before the row's transaction starts, so that the row nests inside it
    // and cancelling the row leaves the earlier ones in place.
    if (!FLot)
        FLot = base->CreerTransaction(false);
    FLigneCourante = ANumeroLigne;
    bool cree = false, modifie = false, erreurCAS = false;
    uint32_t numero = 0;
    const bool resultat = SousTransaction(base, [&] {
        numero = ChercherOuCreerUtilisateur(nom, login, cree);
        // A zero number skips the update and makes the result false, which cancels whatever the
        // search had begun to create.
        return numero != 0 && MettreAJourUtilisateur(numero, modifie, erreurCAS);
    });
    // Counted once the row's work is kept.
    if (resultat) {
        // Only a kept row claims its account: if the row was refused, a later one may still reach
        // the same user.
        FUtilisateursImportes.insert(numero, LieuLigne(ANumeroLigne));
        // The index was read before this row wrote, so it is told of the new identifier; a later
        // row carrying the same one then finds this account and is refused as a duplicate.
        if (FParIdentLDAP && FParIdentLDAP->Complet() && FIdentLDAP->ValeurEstRenseignee())
            FParIdentLDAP->NoterIdentifiant(FIdentLDAP->StrValeur(), numero);
        // A created user usually has values changed in the same row as well, but counts as one
        // creation, not also as a modification.
        if (cree)
            AjouterCreationEntite(KUtilisateurs, true, 1);
        else if (modifie)
            AjouterModificationEntite(KUtilisateurs, true, 1);
        // Added on top of the count above: a new user whose CAS identifier was already taken gives
        // one creation and one CAS error.
        if (erreurCAS) {
            if (cree)
                AjouterCreationEntite(KIdCAS, false, 1);
            else
                AjouterModificationEntite(KIdCAS, false, 1);
        }
    }
    // Rows cancelled by their own transaction count too. With a batch size of 1000, the commit
    // comes right after the thousandth row to get this far, and the counter starts again from 0.
    if (++FLignesDuLot >= FTailleLot)
        ValiderLot();
    return resultat;
}

void TImportUtilisateurs::ValiderEtTransfererImport(const TypeHandlerImportExport&, TCorrespondanceImport&)
{
    ValiderLot();
}

void TImportUtilisateurs::FinaliserImport()
{
    // Does nothing if ValiderEtTransfererImport has already committed the batch; after a failed
    // run, this is what keeps the accepted rows.
    ValiderLot();
}

uint32_t TImportUtilisateurs::ParIdentifiantLDAP(const QString& AIdentifiant)
{
    // A run that did not build it between its turns builds the rest here, in one go.
    TIndexIdentifiantsLDAP& index = IndexLDAP(Base());
    // The callback never asks for a pause, so Avancer goes on to the end, and has nothing left to
    // read once the index is complete.
    index.Avancer([] { return false; });
    return index.Numero(AIdentifiant);
}

// Tries the identifiers from the strongest to the weakest and creates only when none matches.
// Returning 0 makes the caller cancel the row. It reads the current row's values from the fields
// and the row number from FLigneCourante, so ValiderTuple sets that number first.
uint32_t TImportUtilisateurs::ChercherOuCreerUtilisateur(const QString& ANom, const QString& ALogin, bool& ACree)
{
    ACree = false;
    TXiUtilisateur* utilisateurs = Base()->XiUtilisateur();
    uint32_t numero = 0;
    if (FIdCAS->ValeurEstRenseignee()) {
        TypeUtilisateur trouve;
        trouve.IdentifiantCAS = FIdCAS->StrValeur();
        numero = utilisateurs->IndexIdentifiantCAS()->ChercherEtLire(trouve);
        // A CAS match is dropped when the row's name, or its first name if given, disagrees with
        // the record, ignoring case. If the identifier belongs to Dupont, a row naming DUPONT
        // keeps the match, while one naming Durand goes on to the login as if nothing had been
        // found.
        if (numero != 0 && !ANom.isEmpty()) {
            if (Majuscules(trouve.Nom) != Majuscules(ANom))
                numero = 0;
            else if (FPreNom->ValeurEstRenseignee() && Majuscules(trouve.Prenom) != Majuscules(FPreNom->StrValeur()))
                numero = 0;
        }
    }
    // The login, then the directory's own identifier once stored, name an account; names do
    // not (two people may share theirs), so they are tried only for a row without a login.
    if (numero == 0 && !ALogin.isEmpty()) {
        TypeLoginChiffre login;
        login.SetEnClair(ALogin);
        numero = utilisateurs->NumeroParLogin(login);
    }
    // Looked up even when an account is already known, in order to catch a contradiction: login
    // giving 12 and directory giving 15 refuses the row, whereas 12 and 0 keeps 12, and 0 and 15
    // takes 15.
    if (FIdentLDAP->ValeurEstRenseignee()) {
        const uint32_t parLdap = ParIdentifiantLDAP(FIdentLDAP->StrValeur());
        if (numero == 0)
            numero = parLdap;
        else if (parLdap != 0 && parLdap != numero) {
            FRaisonRefus = SupImportUtilisateurs_RS_RefusDeuxComptes();
            return 0;
        }
    }
    bool homonymes = false;
    if (numero == 0 && ALogin.isEmpty() && !ANom.isEmpty()) {
        TypeUtilisateur cle;
        cle.Nom = ANom;
        if (FPreNom->ValeurEstRenseignee()) {
            cle.Prenom = FPreNom->StrValeur();
            numero = utilisateurs->IndexNom()->Chercher(cle);
        } else {
            // By the name alone several users may answer: taking one of them would write this
            // row's password and addresses into someone else's record.
            const TCardinalDynArray numeros = utilisateurs->IndexNom()->ChercherNumeros(cle, 1);
            // Exactly one answer is accepted. With none, the row goes on to the final refusal,
            // since without a login it cannot create anyone.
            if (numeros.Length() == 1)
                numero = numeros[0];
            else
                homonymes = numeros.Length() > 1;
        }
    }
    if (numero == 0 && homonymes) {
        // Recorded at once, outside the transaction: cancelling the row does not remove it from
        // the lists, and the final report still names its place.
        FLignesHomonymes.push_back(FLigneCourante);
        FLieuxHomonymes << LieuLigne(FLigneCourante);
        FRaisonRefus = SupImportUtilisateurs_RS_RefusHomonymes();
        return 0;
    }
    if (numero != 0) {
        // Checked whichever way the account was found, so two rows reaching user 12, one by CAS
        // and the other by login, are still caught; the reason quotes the place of the first.
        if (const auto it = FUtilisateursImportes.constFind(numero); it != FUtilisateursImportes.cend()) {
            FRaisonRefus = Format(SupImportUtilisateurs_RS_RefusCompteDejaImporte(), {*it});
            return 0;
        }
        return numero;
    }
    if (!ANom.isEmpty() && !ALogin.isEmpty()) {
        // Names are unique in the base: another person of the same name keeps their account,
        // and this row is told apart instead of failing inside the creation.
        TypeUtilisateur cle;
        cle.Nom = ANom;
        // A row without a first name is checked with an empty one, the same value that is passed
        // to the creation below.
        cle.Prenom = FPreNom->ValeurEstRenseignee() ? FPreNom->StrValeur() : QString();
        if (utilisateurs->IndexNom()->Chercher(cle) != 0) {
            FRaisonRefus = SupImportUtilisateurs_RS_RefusNomPris();
            return 0;
        }
    }
    if (numero == 0 && !ANom.isEmpty() && !ALogin.isEmpty()) {
        TypeLoginChiffre login;
        login.SetEnClair(ALogin);
        // The new number comes back through numero; if it stays 0, the refusal at the end of the
        // method applies.
        Service()->Creer(QString(), ANom, FPreNom->ValeurEstRenseignee() ? FPreNom->StrValeur() : QString(), login,
                         TypeGenreUtilisateur::GU_Standard, numero);
        if (numero != 0) {
            ACree = true;
            // A new user is made a potential administrator by default: one that cannot be
            // told otherwise is not created at all (the row's transaction is cancelled).
            try {
                Service()->ModifierAdminPotentiel(numero, false);
            } catch (const std::exception& AException) {
                TTraceSimple::TracerExceptionIgnoree(QStringLiteral("ImportUtilisateurs"),
                                                     MessageException(AException));
                FRaisonRefus = Format(SupImportUtilisateurs_RS_RefusCreation_S(), {MessageException(AException)});
                ACree = false;
                // The exception stops here, and the 0 takes its place: it makes SousTransaction
                // cancel the account just created, while the row keeps a readable reason.
                return 0;
            }
        }
    }
    // Nobody matched and the row cannot make anyone: it says so rather than go without a word.
    if (numero == 0 && FRaisonRefus.isEmpty())
        FRaisonRefus = SupImportUtilisateurs_RS_RefusAucunUtilisateur();
    return numero;
}

// Compares each given value with the record as read at the start and calls the service only for
// differences. An empty field leaves the stored value alone, so an import cannot erase one. The
// result is true whenever the method returns; a service failure outside the CAS step leaves as an
// exception and cancels the whole row.
bool TImportUtilisateurs::MettreAJourUtilisateur(uint32_t ANumeroUtilisateur, bool& AModifie, bool& AErreurCAS)
{
    AModifie = false;
    AErreurCAS = false;
    TBaseXiUTI* base = Base();
    TXiUtilisateur* utilisateurs = base->XiUtilisateur();
    TypeUtilisateur actuel;
    utilisateurs->GetArticle(ANumeroUtilisateur, actuel);
    IServiceUtilisateur* service = Service();
    auto change = [](TChampImportString* AChamp, const QString& AActuelle) {
        return AChamp->ValeurEstRenseignee() && AChamp->StrValeur() != AActuelle;
    };

    if (change(FCiv, actuel.Civilite)) {
        service->ModifierCivilite(ANumeroUtilisateur, FCiv->StrValeur());
        AModifie = true;
    }
    if (change(FPreNom, actuel.Prenom)) {
        service->ModifierPrenom(ANumeroUtilisateur, FPreNom->StrValeur());
        AModifie = true;
    }

    // The identifier is emptied before the new one is set: both or neither are kept.
    auto casPris = [&](const QString& AIdentifiant) {
        TypeUtilisateur cle;
        cle.IdentifiantCAS = AIdentifiant;
        return utilisateurs->IndexIdentifiantCAS()->Chercher(cle) != 0;
    };
    try {
        // The CAS change has a transaction of its own inside the row's. If it fails, only that
        // change is undone, and the civility and first name already written stay, as do the values
        // still to come.
        const bool casModifie = SousTransaction(base, [&] {
            // The new identifier is considered first. For a record holding a1, a NewCAS of b2
            // replaces it if b2 is free; if b2 is taken, a1 stays and the error is flagged. The
            // plain CAS column never replaces a value: it only fills a record that has none.
            if (change(FNewCAS, actuel.IdentifiantCAS)) {
                if (casPris(FNewCAS->StrValeur())) {
                    AErreurCAS = true;
                    // False cancels the inner transaction only; the row itself goes on and is
                    // reported through AErreurCAS.
                    return false;
                }
                if (!actuel.IdentifiantCAS.isEmpty())
                    service->ModifierIdentifiantCAS(ANumeroUtilisateur, QString());
                service->ModifierIdentifiantCAS(ANumeroUtilisateur, FNewCAS->StrValeur());
                return true;
            }
            if (FIdCAS->ValeurEstRenseignee() && actuel.IdentifiantCAS.isEmpty()) {
                if (casPris(FIdCAS->StrValeur())) {
                    AErreurCAS = true;
                    return false;
                }
                service->ModifierIdentifiantCAS(ANumeroUtilisateur, FIdCAS->StrValeur());
                return true;
            }
            return false;
        });
        AModifie = AModifie || casModifie;
    } catch (const std::exception&) {
        // Swallowed on purpose at this level: the inner transaction is already cancelled, and
        // letting the exception out would cancel the row's other changes too.
        AErreurCAS = true;
    }

    if (change(FIdentLDAP, actuel.IdentifiantLDAP)) {
        service->ModifierIdentifiantLDAP(ANumeroUtilisateur, FIdentLDAP->StrValeur());
        AModifie = true;
    }
    // Compared in its plain form, because the field holds typed text while the record holds a
    // TypeMotDePasseChiffre; an unchanged password causes no write and no modification count.
    if (FPwd->ValeurEstRenseignee() && FPwd->StrValeur() != actuel.MotDePasse.GetEnClair()) {
        TypeMotDePasseChiffre motDePasse;
        motDePasse.SetEnClair(FPwd->StrValeur());
        service->ModifierMotDePasse(ANumeroUtilisateur, motDePasse);
        AModifie = true;
    }
    if (change(FEmail, actuel.Email)) {
        service->ModifierEmail(ANumeroUtilisateur, FEmail->StrValeur());
        AModifie = true;
    }
    if (change(FFixe, actuel.NumTelephoneFixe)) {
        service->ModifierTelephoneFixe(ANumeroUtilisateur, FFixe->StrValeur());
        AModifie = true;
    }
    if (change(FPort, actuel.NumTelephonePortable)) {
        service->ModifierTelephonePortable(ANumeroUtilisateur, FPort->StrValeur());
        AModifie = true;
    }
    return true;
}

// Extends the inherited report with a line giving the places of the rows refused for an ambiguous
// name, and leaves it unchanged when there were none.
QString TImportUtilisateurs::RecupererRapportFinal() const
{
    QString rapport = TImportAvecRapport::RecupererRapportFinal();
    if (!FLieuxHomonymes.empty())
        rapport += QStringLiteral("\r\n") +
                   Format(SupImportUtilisateurs_RS_LignesHomonymes(), {PremiersLieux(FLieuxHomonymes)});
    return rapport;
}

} // namespace orv
