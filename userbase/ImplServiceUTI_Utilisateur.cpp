#include "userbase/ImplServiceUTI_Utilisateur.h"

#include "foundation/TraceSimple.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "network/SuiteAppelService.h"
#include "platform/text/Format.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplServiceUTI_AffectationUtilisateur.h"
#include "userbase/ServiceCP_Orpheal.h"

#include <chrono>
#include <memory>
#include <set>
#include <vector>

namespace orv {

namespace {

// A never-set login has no bytes to decipher; a malformed one raises "Erreur de déchiffrement.".
bool LoginVide(const TypeLoginChiffre& ALogin)
{
    return ALogin.FValeurChiffree.isEmpty() || ALogin.GetEnClair().isEmpty();
}

} // namespace

void TServiceUtilisateur::DeclarerProxies()
{
    DeclarerProxyService(TypeInfo<Ref<IServiceUtilisateur>>(),
                         {
                             {"Creer", "ANumeroCree", XiUtilisateur()},
                             {"ModifierCivilite", "ANumeroUtilisateur", XiUtilisateur()},
                             {"ModifierNom", "ANumeroUtilisateur", XiUtilisateur()},
                             {"ModifierPrenom", "ANumeroUtilisateur", XiUtilisateur()},
                             {"ModifierLogin", "ANumeroUtilisateur", XiUtilisateur()},
                             {"ModifierMotDePasse", "ANumeroUtilisateur", XiUtilisateur()},
                             {"ModifierAdminPotentiel", "ANumeroUtilisateur", XiUtilisateur()},
                             {"ModifierMDPModifiable", "ANumeroUtilisateur", XiUtilisateur()},
                             {"ModifierEmail", "ANumeroUtilisateur", XiUtilisateur()},
                             {"ModifierTelephonePortable", "ANumeroUtilisateur", XiUtilisateur()},
                             {"ModifierTelephoneFixe", "ANumeroUtilisateur", XiUtilisateur()},
                             {"ModifierIdentifiantLDAP", "ANumeroUtilisateur", XiUtilisateur()},
                             {"ModifierIdentifiantCAS", "ANumeroUtilisateur", XiUtilisateur()},
                             {"EffacerIdentifiantCASTableau", "ATableauUtilisateurs.Elements", XiUtilisateur()},
                             {"CreerOrphealUtilisateur", "ANumeroUtilisateur", XiUtilisateur()},
                             {"Supprimer", "ANumeroUtilisateur", XiUtilisateur()},
                         },
                         // A user may change his own password.
                         {"ModifierMotDePasse"});
    // Emptying a user twice changes nothing more: an array read ahead names each user once, and
    // the body walks the users named, not the millions of numbers sent.
    DeclarerElementsUneFois(InfoService().get(), {"EffacerIdentifiantCASTableau"});
    // Each body refuses these texts past their bounds right after its rights: the reading
    // stands in for a longer one rather than decode it.
    DeclarerBornesTextes(InfoService().get(),
                         {
                             {"Creer", "ACivilite", champs_uti::Civilite.LongueurMax},
                             {"Creer", "ANom", champs_uti::Nom.LongueurMax},
                             {"Creer", "APrenom", champs_uti::Prenom.LongueurMax},
                             {"ModifierCivilite", "ACivilite", champs_uti::Civilite.LongueurMax},
                             {"ModifierNom", "ANom", champs_uti::Nom.LongueurMax},
                             {"ModifierPrenom", "APrenom", champs_uti::Prenom.LongueurMax},
                             {"ModifierEmail", "AEmail", champs_uti::Email.LongueurMax},
                             {"ModifierTelephonePortable", "ATelPortable", champs_uti::TelephonePortable.LongueurMax},
                             {"ModifierTelephoneFixe", "ATelFixe", champs_uti::TelephoneFixe.LongueurMax},
                             {"ModifierIdentifiantLDAP", "AIdentifiantLDAP", champs_uti::IdentifiantLDAP.LongueurMax},
                             {"ModifierIdentifiantCAS", "AIdentifiantCAS", champs_uti::IdentifiantCAS.LongueurMax},
                             {"CreerOrphealUtilisateur", "AEmail", champs_uti::Email.LongueurMax},
                         });
}

template <class F>
void TServiceUtilisateur::Modifier(uint32_t ANumeroUtilisateur, F AChanger)
{
    TypeUtilisateur utilisateur;
    XiUtilisateur()->GetArticle(ANumeroUtilisateur, utilisateur);
    AChanger(utilisateur);
    Ecrire(ANumeroUtilisateur, utilisateur);
}

void TServiceUtilisateur::Ecrire(uint32_t ANumeroUtilisateur, const TypeUtilisateur& AUtilisateur)
{
    XiUtilisateur()->ModifierArticle(ANumeroUtilisateur, &AUtilisateur);
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, AUtilisateur.Ident, XiUtilisateur());
}

void TServiceUtilisateur::Creer(const QString& ACivilite, const QString& ANom, const QString& APrenom,
                                const TypeLoginChiffre& ALogin, TypeGenreUtilisateur AGenre, uint32_t& ANumeroCree)
{
    ANumeroCree = 0;
    VerifierDroitEcriture();
    VerifierLongueurTexte(ACivilite, champs_uti::Civilite);
    VerifierLongueurTexte(ANom, champs_uti::Nom);
    VerifierLongueurTexte(APrenom, champs_uti::Prenom);
    VerifierLongueurTexte(ALogin, champs_uti::Login);
    if (AGenre != TypeGenreUtilisateur::GU_Standard) {
        TypeUtilisateur cle;
        cle.GenreUtilisateur = AGenre;
        if (XiUtilisateur()->IndexGenreUtilisateur()->Chercher(cle) != 0)
            throw Exception(ImplServiceUTI_Utilisateur_RS_GenreUniqueExistant());
    }
    if (ANom.isEmpty())
        throw Exception(ImplServiceUTI_Utilisateur_RS_NomVide());
    if (LoginVide(ALogin))
        throw Exception(ImplServiceUTI_Utilisateur_RS_LoginVide());
    TypeUtilisateur utilisateur;
    XiUtilisateur()->InitialiserEnregistrement(utilisateur);
    utilisateur.Civilite = ACivilite;
    utilisateur.Nom = ANom;
    utilisateur.Prenom = APrenom;
    utilisateur.LoginUtilisateur = ALogin;
    utilisateur.GenreUtilisateur = AGenre;
    if (AGenre == TypeGenreUtilisateur::GU_SuperUtilisateur)
        utilisateur.MDPModifiable = true;
    const uint32_t numero = XiUtilisateur()->CreerArticle(&utilisateur);
    ANumeroCree = numero;
    TypeUtilisateur cree;
    if (XiUtilisateur()->TryGetArticle(numero, cree))
        NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, cree.Ident, XiUtilisateur());
}

void TServiceUtilisateur::ModifierCivilite(uint32_t ANumeroUtilisateur, const QString& ACivilite)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ACivilite, champs_uti::Civilite);
    Modifier(ANumeroUtilisateur, [&](TypeUtilisateur& U) { U.Civilite = ACivilite; });
}

void TServiceUtilisateur::ModifierNom(uint32_t ANumeroUtilisateur, const QString& ANom)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ANom, champs_uti::Nom);
    if (ANom.isEmpty())
        throw Exception(ImplServiceUTI_Utilisateur_RS_NomVide());
    Modifier(ANumeroUtilisateur, [&](TypeUtilisateur& U) { U.Nom = ANom; });
}

void TServiceUtilisateur::ModifierPrenom(uint32_t ANumeroUtilisateur, const QString& APrenom)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(APrenom, champs_uti::Prenom);
    Modifier(ANumeroUtilisateur, [&](TypeUtilisateur& U) { U.Prenom = APrenom; });
}

void TServiceUtilisateur::ModifierLogin(uint32_t ANumeroUtilisateur, const TypeLoginChiffre& ALogin)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ALogin, champs_uti::Login);
    if (LoginVide(ALogin))
        throw Exception(ImplServiceUTI_Utilisateur_RS_LoginVide());
    Modifier(ANumeroUtilisateur, [&](TypeUtilisateur& U) { U.LoginUtilisateur = ALogin; });
}

void TServiceUtilisateur::ModifierMotDePasse(uint32_t ANumeroUtilisateur, const TypeMotDePasseChiffre& AMotDePasse)
{
    TypeUtilisateur utilisateur;
    XiUtilisateur()->GetArticle(ANumeroUtilisateur, utilisateur);
    const Ref<IGestionUtilisateurConnecte> gestion = GetGestionUtilisateurConnecte();
    const bool autorise =
        gestion && (gestion->EstSuperUtilisateur() ||
                    (gestion->GetIdentUtilisateur() == utilisateur.Ident && utilisateur.MDPModifiable));
    if (!autorise)
        throw Exception(ImplServiceUTI_Utilisateur_RS_ModificationMotDePasseRefusee());
    VerifierLongueurTexte(AMotDePasse, champs_uti::MotDePasse);
    utilisateur.MotDePasse = AMotDePasse;
    Ecrire(ANumeroUtilisateur, utilisateur);
}

void TServiceUtilisateur::ModifierAdminPotentiel(uint32_t ANumeroUtilisateur, bool AAdminPotentiel)
{
    VerifierDroitEcriture();
    Modifier(ANumeroUtilisateur, [&](TypeUtilisateur& U) { U.AdminPotentiel = AAdminPotentiel; });
}

void TServiceUtilisateur::ModifierMDPModifiable(uint32_t ANumeroUtilisateur, bool AMDPModifiable)
{
    VerifierDroitEcriture();
    Modifier(ANumeroUtilisateur, [&](TypeUtilisateur& U) { U.MDPModifiable = AMDPModifiable; });
}

void TServiceUtilisateur::ModifierEmail(uint32_t ANumeroUtilisateur, const QString& AEmail)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(AEmail, champs_uti::Email);
    Modifier(ANumeroUtilisateur, [&](TypeUtilisateur& U) { U.Email = AEmail; });
}

void TServiceUtilisateur::ModifierTelephonePortable(uint32_t ANumeroUtilisateur, const QString& ATelPortable)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ATelPortable, champs_uti::TelephonePortable);
    Modifier(ANumeroUtilisateur, [&](TypeUtilisateur& U) { U.NumTelephonePortable = ATelPortable; });
}

void TServiceUtilisateur::ModifierTelephoneFixe(uint32_t ANumeroUtilisateur, const QString& ATelFixe)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(ATelFixe, champs_uti::TelephoneFixe);
    Modifier(ANumeroUtilisateur, [&](TypeUtilisateur& U) { U.NumTelephoneFixe = ATelFixe; });
}

void TServiceUtilisateur::ModifierIdentifiantLDAP(uint32_t ANumeroUtilisateur, const QString& AIdentifiantLDAP)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(AIdentifiantLDAP, champs_uti::IdentifiantLDAP);
    Modifier(ANumeroUtilisateur, [&](TypeUtilisateur& U) { U.IdentifiantLDAP = AIdentifiantLDAP; });
}

void TServiceUtilisateur::ModifierIdentifiantCAS(uint32_t ANumeroUtilisateur, const QString& AIdentifiantCAS)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(AIdentifiantCAS, champs_uti::IdentifiantCAS);
    if (!AIdentifiantCAS.isEmpty()) {
        TypeUtilisateur cle;
        cle.IdentifiantCAS = AIdentifiantCAS;
        for (const uint32_t numero : XiUtilisateur()->IndexIdentifiantCAS()->ChercherNumeros(&cle, 0))
            if (numero != ANumeroUtilisateur)
                throw Exception(ImplServiceUTI_Utilisateur_RS_CASDejaAffecte());
    }
    TypeUtilisateur utilisateur;
    XiUtilisateur()->GetArticle(ANumeroUtilisateur, utilisateur);
    if (!utilisateur.IdentifiantCAS.isEmpty() && !AIdentifiantCAS.isEmpty() &&
        utilisateur.IdentifiantCAS != AIdentifiantCAS)
        throw Exception(ImplServiceUTI_Utilisateur_RS_CASDejaRenseigne());
    utilisateur.IdentifiantCAS = AIdentifiantCAS;
    Ecrire(ANumeroUtilisateur, utilisateur);
}

size_t TServiceUtilisateur::EffacerIdentifiantsCAS(const uint32_t* ANumeros, size_t ANombre, size_t ADebut,
                                                   std::set<uint32_t>& AVus,
                                                   std::optional<std::chrono::nanoseconds> ADuree)
{
    // Each user once, in the order first named: emptying twice changes nothing more, and an
    // array of millions names at most the table's users (and the unknown numbers, traced once).
    // The users met are kept in a tree, not a hash: a hash grown to a base's hundred thousand
    // users rehashed whole on one insert, 6 to 10 ms inside a turn bounded to 1.
    const auto debut = std::chrono::steady_clock::now();
    // A turn also stops for the others waiting for the loop (TPorteeArretTour): the rest is
    // there at the next.
    const auto ecoule = [&] {
        return ADuree && (std::chrono::steady_clock::now() - debut >= *ADuree || TPorteeArretTour::Demande());
    };
    size_t position = ADebut;
    size_t passes = 0;
    while (position < ANombre) {
        const uint32_t numero = ANumeros[position];
        // A run of one user is skipped without the set.
        const bool suite = position > 0 && ANumeros[position - 1] == numero;
        ++position;
        if (suite || !AVus.insert(numero).second) {
            // Millions of numbers already met cost the turn too.
            if (++passes % 4096 == 0 && ecoule())
                break;
            continue;
        }
        try {
            ModifierIdentifiantCAS(numero, QString());
        } catch (const std::exception& AException) {
            // The others are still emptied; the caller hears nothing of one that could not be.
            TTraceSimple::TracerExceptionIgnoree(
                NomTraceBaseXi,
                QStringLiteral("EffacerIdentifiantCASTableau %1 : %2").arg(numero).arg(MessageException(AException)));
        }
        if (ecoule())
            break;
    }
    return position;
}

void TServiceUtilisateur::EffacerIdentifiantCASTableau(TOpenArray<uint32_t> ATableauUtilisateurs)
{
    VerifierDroitEcriture();
    // Served on the loop, a piece at a time: each user costs a write and its notice, and
    // thousands of them in one piece held every other connection's frames and logins seconds.
    const std::optional<std::chrono::nanoseconds> duree = TPorteeSuiteAppel::DureeTour();
    // Freed off the loop with the rest: a tree of a million users took tens of milliseconds.
    auto vus = FaireLibereHorsBoucle<std::set<uint32_t>>();
    const size_t nombre = ATableauUtilisateurs.size();
    const size_t fait = EffacerIdentifiantsCAS(ATableauUtilisateurs.data(), nombre, 0, *vus, duree);
    if (fait == nombre)
        return;
    // The numbers left, from the last one done, which tells a run of one user going on; the call's
    // own are gone by the next turn. Each turn walks them as the first piece did, so that a user
    // another call changed meanwhile is emptied as he then is, when his turn comes.
    auto reste = FaireLibereHorsBoucle<std::vector<uint32_t>>(ATableauUtilisateurs.data() + fait - 1,
                                                               ATableauUtilisateurs.data() + nombre);
    TPorteeSuiteAppel::Ceder([this, reste, vus, position = size_t(1)](std::chrono::nanoseconds ADuree) mutable {
        // Each turn is the caller's as his next frame would be: one whose right went meanwhile
        // has the rest refused as a whole, rather than each user left refused one by one and the
        // call answered as done.
        VerifierDroitEcriture();
        position = EffacerIdentifiantsCAS(reste->data(), reste->size(), position, *vus, ADuree);
        return position == reste->size();
    });
}

void TServiceUtilisateur::CreerOrphealUtilisateur(uint32_t ANumeroUtilisateur, const QString& AEmail,
                                                  const TypeMotDePasseChiffre& AMotDePasse)
{
    VerifierDroitEcriture();
    VerifierLongueurTexte(AEmail, champs_uti::Email);
    VerifierLongueurTexte(AMotDePasse, champs_uti::MotDePasse);
    TypeUtilisateur utilisateur;
    XiUtilisateur()->GetArticle(ANumeroUtilisateur, utilisateur);
    // Found before anything is written: a base without the service keeps the user as he was.
    const Ref<IServiceOrpheal> service = ListeProxies()->GetService<IServiceOrpheal>();
    if (!service)
        throw Exception(
            Format(ListeProxiesServicesInvocables_RS_ServiceNonRecense_S(), {GUIDToString(IServiceOrpheal::IID)}));
    // The account and the link to it are kept together or not at all.
    const Ref<ITransactionBase> transaction = CreerTransaction(false);
    try {
        service->Creer(AEmail, AMotDePasse, utilisateur.NumeroOrpheal);
        Ecrire(ANumeroUtilisateur, utilisateur);
    } catch (...) {
        transaction->Annuler();
        throw;
    }
    transaction->Valider();
}

void TServiceUtilisateur::Supprimer(uint32_t ANumeroUtilisateur)
{
    VerifierDroitEcriture();
    ControlerSuppression(XiUtilisateur(), ANumeroUtilisateur);
    const Ref<ITransactionBase> transaction = CreerTransaction(false);
    try {
        TCardinalDynArray affectations;
        XiAffectationUtilisateur()->ListeParUtilisateur(ANumeroUtilisateur, affectations);
        SupprimerAffectationsEnCascade(ListeProxies(), affectations);
        TypeUtilisateur utilisateur;
        XiUtilisateur()->GetArticle(ANumeroUtilisateur, utilisateur);
        XiUtilisateur()->SupprimerArticle(ANumeroUtilisateur);
        NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Suppression, utilisateur.Ident, XiUtilisateur());
    } catch (...) {
        transaction->Annuler();
        throw;
    }
    transaction->Valider();
}

} // namespace orv
