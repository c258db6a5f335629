/*
 * Creates online accounts and changes their state, e-mail or password, with one transaction for
 * each call. An operation checks the right to write, then the length of its texts, and only then
 * opens the transaction and writes. The four changes share Modifier, which receives the text check
 * and the field change as functions, while Creer follows the same order by itself. An exception
 * raised while the account is being written cancels the transaction and goes on to the caller.
 */
#include "userbase/ImplServiceCP_Orpheal.h"

namespace orv {

namespace {

// Any kind of client may reach the online accounts; its right to write is checked here.
constexpr int32_t TypesClientOrpheal = -1;

} // namespace

// The base goes to the parent class and is also kept under its own type, because the rights check
// needs its user and assignment tables.
TServiceOrpheal::TServiceOrpheal(TListeProxiesServicesInvocables* AListeProxies, TBaseXiUTI* ABase,
                                 TXiOrpheal* AXiOrpheal)
    : TServiceBaseTransactionnel(AListeProxies, ABase), FBaseUTI(ABase), FXiOrpheal(AXiOrpheal)
{}

void TServiceOrpheal::DeclarerProxies()
{
    // Ties each number parameter to the table it refers to. Methods and parameters are named by
    // text here, so renaming one in the interface has to be repeated in this list and in the
    // bounds below.
    FInfoService = CreerDescriptionService(TypeInfo<Ref<IServiceOrpheal>>(),
                                           {
                                               {"Creer", "ANumeroCree", FXiOrpheal},
                                               {"ModifierSurSuccesCreation", "ANumeroOrpheal", FXiOrpheal},
                                               {"ModifierSurEchecCreation", "ANumeroOrpheal", FXiOrpheal},
                                               {"ModifierEmail", "ANumeroOrpheal", FXiOrpheal},
                                               {"ModifierMotDePasse", "ANumeroOrpheal", FXiOrpheal},
                                           });
    // This check comes on top of the one in each body. The lambda holds a bare this, so it must
    // not run once the service is destroyed.
    DeclarerControleAvantLecture(FInfoService.get(), [this] { VerifierDroitEcriture(); }, {});
    // Each body refuses these texts past their bounds right after its rights: the reading stands
    // in for a longer one rather than decode it.
    DeclarerBornesTextes(FInfoService.get(),
                         {
                             {"Creer", "AEmail", champs_uti::Email.LongueurMax},
                             {"ModifierSurSuccesCreation", "AGuid", champs_uti::GuidCompte.LongueurMax},
                             {"ModifierSurEchecCreation", "AErreur", champs_uti::ErreurCompte.LongueurMax},
                             {"ModifierEmail", "AEmail", champs_uti::Email.LongueurMax},
                         });
    Ref<TProxyGeneriqueServiceInvocable> proxy =
        CreerRef<TProxyGeneriqueServiceInvocable>(FInfoService.get(), TypesClientOrpheal, false);
    RecenserProxy(proxy.get());
}

void TServiceOrpheal::VerifierDroitEcriture()
{
    // Without a base, both tables are passed as null instead of being read through a null pointer.
    VerifierDroitEcritureBaseUtilisateurs(FBaseUTI ? FBaseUTI->XiUtilisateur() : nullptr,
                                          FBaseUTI ? FBaseUTI->XiAffectationUtilisateur() : nullptr);
}

template <class V, class F>
void TServiceOrpheal::Modifier(uint32_t ANumeroOrpheal, V AVerifierTextes, F AChanger)
{
    VerifierDroitEcriture();
    AVerifierTextes();
    ControlerModification(FXiOrpheal, ANumeroOrpheal);
    const Ref<ITransactionBase> transaction = CreerTransaction(false);
    try {
        // The whole record is read, changed and written back, so the fields that AChanger leaves
        // alone keep their stored values. ModifierEmail, for example, sets Email and the account
        // keeps its Etat, Guid and password.
        TypeOrpheal compte;
        FXiOrpheal->GetArticle(ANumeroOrpheal, compte);
        AChanger(compte);
        FXiOrpheal->ModifierArticle(ANumeroOrpheal, &compte);
    } catch (...) {
        transaction->Annuler();
        throw;
    }
    // Kept outside the try, so that Annuler is not called on a transaction whose validation was
    // already attempted.
    transaction->Valider();
}

void TServiceOrpheal::Creer(const QString& AEmail, const TypeMotDePasseChiffre& AMotDePasse, uint32_t& ANumeroCree)
{
    // Set before any check, so that every refusal leaves the caller with 0.
    ANumeroCree = 0;
    VerifierDroitEcriture();
    VerifierLongueurTexte(AEmail, champs_uti::Email);
    VerifierLongueurTexte(AMotDePasse, champs_uti::MotDePasse);
    const Ref<ITransactionBase> transaction = CreerTransaction(false);
    uint32_t numero = 0;
    try {
        TypeOrpheal compte;
        // The defaults come first, then the three values of a new account are laid over them.
        FXiOrpheal->InitialiserEnregistrement(compte);
        compte.Email = AEmail;
        compte.MotDePasse = AMotDePasse;
        compte.Etat = TypeEtatOrpheal::ELE_DemandeCreation;
        numero = FXiOrpheal->CreerArticle(&compte);
    } catch (...) {
        transaction->Annuler();
        throw;
    }
    transaction->Valider();
    // Only once the account is kept: a caller never holds the number of a cancelled one.
    ANumeroCree = numero;
}

Ref<IResultat> TServiceOrpheal::ModifierSurSuccesCreation(uint32_t ANumeroOrpheal, const QString& AGuid)
{
    // The Guid and the state go into the same record write, so neither is stored without the
    // other.
    Modifier(ANumeroOrpheal, [&] { VerifierLongueurTexte(AGuid, champs_uti::GuidCompte); }, [&](TypeOrpheal& C) {
        C.Guid = AGuid;
        C.Etat = TypeEtatOrpheal::ELE_Normal;
    });
    return nullptr;
}

Ref<IResultat> TServiceOrpheal::ModifierSurEchecCreation(uint32_t ANumeroOrpheal, const QString& AErreur)
{
    Modifier(ANumeroOrpheal, [&] { VerifierLongueurTexte(AErreur, champs_uti::ErreurCompte); }, [&](TypeOrpheal& C) {
        C.Details = AErreur;
        C.Etat = TypeEtatOrpheal::ELE_EchecCreation;
    });
    return nullptr;
}

Ref<IResultat> TServiceOrpheal::ModifierEmail(uint32_t ANumeroOrpheal, const QString& AEmail)
{
    Modifier(
        ANumeroOrpheal, [&] { VerifierLongueurTexte(AEmail, champs_uti::Email); },
        [&](TypeOrpheal& C) { C.Email = AEmail; });
    return nullptr;
}

Ref<IResultat> TServiceOrpheal::ModifierMotDePasse(uint32_t ANumeroOrpheal, const TypeMotDePasseChiffre& AMotDePasse)
{
    // The password has no entry among the bounds declared for the reading, so its length is
    // checked here, after the right and before the transaction.
    Modifier(
        ANumeroOrpheal, [&] { VerifierLongueurTexte(AMotDePasse, champs_uti::MotDePasse); },
        [&](TypeOrpheal& C) { C.MotDePasse = AMotDePasse; });
    return nullptr;
}

} // namespace orv
