/*
 * Holds what the user-base services share: the test of who may write, the bounds on the texts they
 * accept, the refusal for built-in articles and the registration of their proxies. When a service
 * declares its proxy, the write check is attached to the interface's description, so a call passes
 * through DroitEcritureBaseUtilisateurs unless its method is listed as having its own rule. That
 * decision draws on two pieces of state outside the service: the registered acting-user manager
 * and a process-wide depth counter raised by TPorteeTravailSysteme. Refusals leave as exceptions,
 * so callers have no result to test.
 */
#include "userbase/ServiceBaseUtilisateurs.h"

#include "foundation/ChiffrementTramontis.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "platform/text/Format.h"
#include "serialisation/SerialisationAuto.h"
#include "tables/file/NetResultat.h"
#include "tables/file/NetXi.h"
#include "tables/file/SerialisateurNumeroArticle.h"

namespace orv {

namespace {

// A count rather than a flag, so that an inner scope ending does not close the outer one: two
// nested scopes give 2, then 1, and work is still in progress. The counter has no lock or atomic.
int32_t& ProfondeurTravailSysteme()
{
    static int32_t profondeur = 0;
    return profondeur;
}

[[noreturn]] void LeverArticleParDefaut(TCustomXi* ATable)
{
    // Stays null when the table is of another class, has no persistence, or its persistence is not
    // a TNetXi; the refusal is then raised all the same, without a table attached.
    TNetXi* item = nullptr;
    if (auto* table = dynamic_cast<TXiClientServeur_*>(ATable))
        if (Ref<IPersistanceXi> persistance = table->GetPersistance())
            item = dynamic_cast<TNetXi*>(persistance.get());
    Ref<TResultatBaseArticleParDefaut> refus =
        item ? CreerRef<TResultatBaseArticleParDefaut>(item) : CreerRef<TResultatBaseArticleParDefaut>(nullptr);
    refus->Lever();
    // Lever always raises.
    throw EResultat(Ref<IResultat>(refus));
}

// The context the manager gives the program when it acts by itself on a base that has no super
// user yet: nobody, on no connection, allowed to change.
bool EstContexteProgramme(const TypeContexteUtilisateurConnecte& AContexte)
{
    // Starts from the default context and sets the status alone, so a context that differs in any
    // compared field is not taken for the program's.
    TypeContexteUtilisateurConnecte programme;
    programme.Statut = TypeStatutConnection::AutoriseModif;
    return AContexte == programme;
}

} // namespace

TServiceBase::TServiceBase(TListeProxiesServicesInvocables* AListeProxies, TBaseXi* ABase)
    : TServiceInvocable(AListeProxies), FBase(ABase),
      FGestionnaireInvocateurs(ABase ? ABase->InvocateursMultiples() : nullptr)
{}

void TServiceBase::ControlerSuppression(TCustomXi* ATable, uint32_t ANumero)
{
    // Existence comes first, so that a missing article gets its own exception and the table is
    // asked about deletion only for an article it holds.
    ATable->VerifierArticleExiste(ANumero, false);
    if (!ATable->SuppressionAutorisee(ANumero))
        LeverArticleParDefaut(ATable);
}

void TServiceBase::ControlerModification(TCustomXi* ATable, uint32_t ANumero)
{
    ATable->VerifierArticleExiste(ANumero, false);
    if (!ATable->ModificationAutorisee(ANumero))
        LeverArticleParDefaut(ATable);
}

Ref<ITransactionBase> TServiceBaseTransactionnel::CreerTransaction(bool ASimulation)
{
    return FBase->CreerTransaction(ASimulation);
}

TServiceBaseUtilisateurs::TServiceBaseUtilisateurs(TListeProxiesServicesInvocables* AListeProxies, TBaseXiUTI* ABase)
    : TServiceBaseTransactionnel(AListeProxies, ABase), FBaseUTI(ABase)
{}

void TServiceBaseUtilisateurs::VerifierDroitEcriture()
{
    // The tables are fetched from the base at each check, so the decision follows the users and
    // assignments as they stand at the time of the call.
    VerifierDroitEcritureBaseUtilisateurs(XiUtilisateur(), XiAffectationUtilisateur());
}

void TServiceBaseUtilisateurs::DeclarerProxyService(const TTypeInfo* AInterface,
                                                    std::initializer_list<TypeParametreNumeroArticle> ANumeros,
                                                    std::initializer_list<const char*> AReglesPropres)
{
    // The description must exist before the control is declared on it and the proxy is built from
    // it. The control captures this, so it must not run once the service is destroyed.
    FInfoService = CreerDescriptionService(AInterface, ANumeros);
    DeclarerControleAvantLecture(FInfoService.get(), [this] { VerifierDroitEcriture(); }, AReglesPropres);
    // Reached from the network through this program's own description; clients of the user
    // base's kind may call it, never without waiting for its answer.
    Ref<TProxyGeneriqueServiceInvocable> proxy =
        CreerRef<TProxyGeneriqueServiceInvocable>(FInfoService.get(), TypesClientBaseUtilisateurs, false);
    RecenserProxy(proxy.get());
}

TPorteeTravailSysteme::TPorteeTravailSysteme()
{
    ++ProfondeurTravailSysteme();
}

TPorteeTravailSysteme::~TPorteeTravailSysteme()
{
    --ProfondeurTravailSysteme();
}

bool TPorteeTravailSysteme::EnCours()
{
    return ProfondeurTravailSysteme() > 0;
}

bool DroitEcritureBaseUtilisateurs(TXiUtilisateur* AUtilisateurs, TXiAffectationUtilisateur* AAffectations)
{
    // Tested before the manager is fetched, because start-up work runs when there is none yet and
    // would be refused by the next test.
    if (TPorteeTravailSysteme::EnCours())
        return true;
    const Ref<IGestionUtilisateurConnecte> gestion = GetGestionUtilisateurConnecte();
    if (!gestion)
        return false;
    if (gestion->EstSuperUtilisateur())
        return true;
    const TypeContexteUtilisateurConnecte contexte = gestion->LireContexte();
    // Ident 0 names no user, so there is no article to look up: the answer rests on the whole
    // context matching the program's.
    if (contexte.IdentUtilisateur == 0)
        return EstContexteProgramme(contexte);
    if (!AUtilisateurs || !AAffectations)
        return false;
    // The context carries an ident while the tables work by article number. A result of 0 means
    // that no user has this ident, for instance one deleted since connecting, and refuses the
    // write.
    const uint32_t numero = AUtilisateurs->NumeroParIdent(contexte.IdentUtilisateur);
    TypeUtilisateur utilisateur;
    if (numero == 0 || !AUtilisateurs->TryGetArticle(numero, utilisateur))
        return false;
    // The predicate looks at assignments only, and may answer True for the guest.
    if (utilisateur.GenreUtilisateur == TypeGenreUtilisateur::GU_Invite)
        return false;
    return AAffectations->EstAdministrateurSurUnServeur(numero);
}

void VerifierDroitEcritureBaseUtilisateurs(TXiUtilisateur* AUtilisateurs, TXiAffectationUtilisateur* AAffectations)
{
    if (!DroitEcritureBaseUtilisateurs(AUtilisateurs, AAffectations))
        throw Exception(ServiceBaseUtilisateurs_RS_DroitEcritureRefuse());
}

namespace {

[[noreturn]] void LeverTexteTropLong(const TypeChampTexte& AChamp)
{
    // The message gives the field's label and its limit, not the rejected text, which may be huge
    // or a password.
    throw Exception(Format(ServiceBaseUtilisateurs_RS_TexteTropLong_SD(),
                           {QString::fromUtf16(AChamp.Libelle), AChamp.LongueurMax}));
}

} // namespace

void VerifierLongueurTexte(const QString& ATexte, const TypeChampTexte& AChamp)
{
    // The limit itself is accepted: with 1024, a text of 1024 code units passes and one of 1025 is
    // refused. A character outside the basic plane counts as two.
    if (ATexte.size() > AChamp.LongueurMax)
        LeverTexteTropLong(AChamp);
}

void VerifierLongueurTotale(qsizetype ALongueur, const TypeChampTexte& AChamp)
{
    if (ALongueur > AChamp.LongueurMax)
        LeverTexteTropLong(AChamp);
}

void VerifierLongueurTexte(const TValeurChiffreeBase& AValeur, const TypeChampTexte& AChamp)
{
    // A ciphered value is its seed, the clear text's UTF-8 (at most 3 bytes per code unit) and at
    // most one block of padding.
    constexpr qsizetype Graine = 4;
    constexpr qsizetype Bloc = 16;
    // With a limit of 1024 the largest possible size is 4 + 3072 + 16 = 3092 bytes, so 3093 bytes
    // are refused without the cost of deciphering.
    if (AValeur.FValeurChiffree.size() > Graine + 3 * qsizetype(AChamp.LongueurMax) + Bloc)
        LeverTexteTropLong(AChamp);
    QString clair;
    if (TryDechiffrerChaine(AValeur.FValeurChiffree.Vue(), clair))
        VerifierLongueurTexte(clair, AChamp);
}

void VerifierLongueurTexte(const TTexteCompact& ATexte, const TypeChampTexte& AChamp)
{
    // UTF-8 takes at least one byte a code unit, UTF-16 two.
    const qsizetype octets = ATexte.Octets().size();
    // The byte count is never below the character count, so a text this short fits in either
    // encoding and needs no decoding.
    if (octets <= AChamp.LongueurMax)
        return;
    if (!ATexte.EstUtf8()) {
        // For UTF-16 the count is exact: 3000 bytes are 1500 code units, refused against 1024.
        if (octets / 2 > AChamp.LongueurMax)
            LeverTexteTropLong(AChamp);
        return;
    }
    // UTF-8 bytes alone cannot settle it: 1500 bytes may be 750 two-byte letters, which fit in
    // 1024, or 1500 plain ones, which do not.
    VerifierLongueurTexte(ATexte.Texte(), AChamp);
}

void VerifierTextes(const TypeUtilisateur& AUtilisateur)
{
    // The first text over its limit ends the check, so the refusal names one field even when
    // several are too long. A text field added to the record goes unchecked until it has a line
    // here.
    VerifierLongueurTexte(AUtilisateur.Civilite, champs_uti::Civilite);
    VerifierLongueurTexte(AUtilisateur.Nom, champs_uti::Nom);
    VerifierLongueurTexte(AUtilisateur.Prenom, champs_uti::Prenom);
    VerifierLongueurTexte(AUtilisateur.LoginUtilisateur, champs_uti::Login);
    VerifierLongueurTexte(AUtilisateur.MotDePasse, champs_uti::MotDePasse);
    VerifierLongueurTexte(AUtilisateur.Email, champs_uti::Email);
    VerifierLongueurTexte(AUtilisateur.NumTelephoneFixe, champs_uti::TelephoneFixe);
    VerifierLongueurTexte(AUtilisateur.NumTelephonePortable, champs_uti::TelephonePortable);
    VerifierLongueurTexte(AUtilisateur.IdentifiantLDAP, champs_uti::IdentifiantLDAP);
    VerifierLongueurTexte(AUtilisateur.IdentifiantCAS, champs_uti::IdentifiantCAS);
}

void VerifierTextes(const TypeGroupeUtilisateurs& AGroupe)
{
    VerifierLongueurTexte(AGroupe.Nom, champs_uti::NomGroupe);
}

Ref<IInfoServiceInvocable> CreerDescriptionService(const TTypeInfo* AInterface,
                                                   std::initializer_list<TypeParametreNumeroArticle> ANumeros)
{
    Ref<IInfoServiceInvocable> info(CreerRef<TInfoServiceInvocableAuto>(AInterface));
    // Methods and parameters are matched by their names as text, so renaming one in an interface's
    // method list calls for the same change in the list given here, which the compiler does not
    // check.
    for (const TypeParametreNumeroArticle& numero : ANumeros)
        DeclarerSerialisateurNumeroArticle(info.get(), QString::fromLatin1(numero.Methode),
                                           QString::fromLatin1(numero.Parametre), numero.Table);
    return info;
}

} // namespace orv
