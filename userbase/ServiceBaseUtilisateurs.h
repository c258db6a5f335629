#pragma once
// The frame of the user base's services. Each service works on one object base (the user base
// for all but the online accounts), makes its several writes inside one real transaction of
// that base, and refuses a change of a built-in article through the table's own answer.
//
// Writes check rights before anything else: a service changes the user base only for the
// program itself (its own start-up work, or the context the acting-user manager gives the
// program when it acts by itself), the super user, or a user who administers at least one data
// server; never for the guest. The acting user is the one the registered acting-user manager
// answers, which the server sets from the authenticated connection of each order: nothing a
// caller passes in a call decides it. A password change keeps its own rule.

#include "foundation/TexteCompact.h"
#include "network/ProxyServiceInvocable.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/AppelServiceInvocable.h"
#include "serialisation/I_InfoServiceInvocable.h"
#include "userbase/BaseXiUTI.h"

#include <cstdint>
#include <initializer_list>

namespace orv {

ORV_RESOURCESTRING(ServiceBaseUtilisateurs_RS_DroitEcritureRefuse,
                   u"Modification de la base utilisateurs refusée : droits insuffisants")
ORV_RESOURCESTRING(ServiceBaseUtilisateurs_RS_TexteTropLong_SD,
                   u"Modification de la base utilisateurs refusée : le champ « %s » prend %d caractères au plus")

// The longest texts the user base takes from its services, in UTF-16 code units. Nothing a
// person or a peer stores comes near them (the screens take 32 characters; the oldest stored
// forms held 32 for a login, 12 for a password), and a change that holds the loop grows with its
// value: a 199 MiB name held every login for most of a minute. Short texts are names, logins,
// passwords, e-mail addresses, telephone numbers, IP addresses, ports and GUIDs; long ones are
// paths, URLs, directory and single-sign-on identifiers and the online service's reports. A stored
// file holding a longer text (written before the bound) still loads and keeps it: only a new
// value given to a service is refused.
inline constexpr int32_t LongueurMaxTexteCourt = 1024;
inline constexpr int32_t LongueurMaxTexteLong = 8192;
// All the characters of a list of local IP addresses together: each address is a short text, and
// a change order carries up to 65,535 of them, each within its bound that would make 64 Mi
// characters in one change. 65,535 IPv4 addresses (15 characters at most) fit.
inline constexpr int32_t LongueurMaxListeAdressesIp = 128 * LongueurMaxTexteLong;

// A text field as the services bound it, named as the refusal names it.
struct TypeChampTexte
{
    const char16_t* Libelle;
    int32_t LongueurMax;
};

namespace champs_uti {
inline constexpr TypeChampTexte Civilite{u"civilité", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte Nom{u"nom", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte Prenom{u"prénom", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte Login{u"login", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte MotDePasse{u"mot de passe", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte Email{u"adresse e-mail", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte TelephoneFixe{u"téléphone fixe", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte TelephonePortable{u"téléphone portable", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte IdentifiantLDAP{u"identifiant LDAP", LongueurMaxTexteLong};
inline constexpr TypeChampTexte IdentifiantCAS{u"identifiant CAS", LongueurMaxTexteLong};
inline constexpr TypeChampTexte NomGroupe{u"nom du profil", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte NomSysteme{u"nom système", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte NomPublie{u"nom publié", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte FichierBase{u"base associée", LongueurMaxTexteLong};
inline constexpr TypeChampTexte AdresseIp{u"adresse IP", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte AdressesIpLocales{u"adresses IP locales", LongueurMaxListeAdressesIp};
inline constexpr TypeChampTexte Port{u"port TCP", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte NomMachine{u"nom de machine", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte AdressePublique{u"adresse publique", LongueurMaxTexteLong};
inline constexpr TypeChampTexte Racine{u"racine", LongueurMaxTexteLong};
inline constexpr TypeChampTexte GuidCompte{u"GUID du compte", LongueurMaxTexteCourt};
// A server's GUID is made here in 38 characters; the bound leaves room for one a former file
// holds in another form.
inline constexpr TypeChampTexte GuidServeur{u"GUID du serveur", LongueurMaxTexteCourt};
inline constexpr TypeChampTexte ErreurCompte{u"erreur de création du compte", LongueurMaxTexteLong};
} // namespace champs_uti

class TGestionnaireInvocateursMultiples;

// A parameter of a service method that carries an article number of a table of the base: it
// travels as the article's ident.
struct TypeParametreNumeroArticle
{
    const char* Methode;
    // A dotted name reaches the elements of an array ("ATableau.Elements").
    const char* Parametre;
    TXiClientServeur_* Table;
};

class TServiceBase : public TServiceInvocable
{
    ORV_CLASSE(TServiceBase, TServiceInvocable)
public:
    // ABase: borrowed; it outlives the proxy list that holds the service.
    TServiceBase(TListeProxiesServicesInvocables* AListeProxies, TBaseXi* ABase);

    // EExceptionArticleInexistant for a missing article (number 0 included); then, for an
    // article the table does not let go (a built-in one), the refusal "Le traitement n'est pas
    // autorisé sur un article par défaut" raised as an EResultat bound to the table.
    void ControlerSuppression(TCustomXi* ATable, uint32_t ANumero);
    // The same with the table's answer for a modification.
    void ControlerModification(TCustomXi* ATable, uint32_t ANumero);

    TBaseXi* Base() const { return FBase; }
    TGestionnaireInvocateursMultiples* GestionnaireInvocateurs() const { return FGestionnaireInvocateurs; }

protected:
    TBaseXi* FBase;
    TGestionnaireInvocateursMultiples* FGestionnaireInvocateurs;
};

// The services whose changes are made inside transactions of their base.
class TServiceBaseTransactionnel : public TServiceBase
{
    ORV_CLASSE(TServiceBaseTransactionnel, TServiceBase)
public:
    using TServiceBase::TServiceBase;

    // A new transaction of the base, current until it is validated or cancelled.
    Ref<ITransactionBase> CreerTransaction(bool ASimulation);
};

class TServiceBaseUtilisateurs : public TServiceBaseTransactionnel
{
    ORV_CLASSE(TServiceBaseUtilisateurs, TServiceBaseTransactionnel)
public:
    TServiceBaseUtilisateurs(TListeProxiesServicesInvocables* AListeProxies, TBaseXiUTI* ABase);

    TBaseXiUTI* BaseUTI() const { return FBaseUTI; }
    TXiAffectationUtilisateur* XiAffectationUtilisateur() const { return FBaseUTI->XiAffectationUtilisateur(); }
    TXiGroupeUtilisateurs* XiGroupeUtilisateurs() const { return FBaseUTI->XiGroupeUtilisateurs(); }
    TXiOrpheal* XiOrpheal() const { return FBaseUTI->XiOrpheal(); }
    TXiServeurDonnees* XiServeurDonnees() const { return FBaseUTI->XiServeurDonnees(); }
    TXiServeurSecondaire* XiServeurSecondaire() const { return FBaseUTI->XiServeurSecondaire(); }
    TXiUtilisateur* XiUtilisateur() const { return FBaseUTI->XiUtilisateur(); }

    // The description of the service's interface, its article numbers travelling as idents;
    // nil until the proxies are declared.
    Ref<IInfoServiceInvocable> InfoService() const { return FInfoService; }

protected:
    // Raises the refusal unless the acting user may write into this base.
    void VerifierDroitEcriture();
    // Describes the interface (Ref<I>'s type information) with its article-number parameters,
    // and registers its proxy, for this program's callers. Every method but those named in
    // AReglesPropres checks the write right first, and is declared so: a call of it is refused
    // before its values are read.
    void DeclarerProxyService(const TTypeInfo* AInterface, std::initializer_list<TypeParametreNumeroArticle> ANumeros,
                              std::initializer_list<const char*> AReglesPropres = {});

private:
    TBaseXiUTI* FBaseUTI;
    Ref<IInfoServiceInvocable> FInfoService;
};

// The program's own work on the user base while it lasts (the built-in articles made at
// start-up, before any acting-user manager exists): writes are allowed as for the super user.
// Main thread only; scopes nest.
class TPorteeTravailSysteme
{
public:
    TPorteeTravailSysteme();
    ~TPorteeTravailSysteme();
    TPorteeTravailSysteme(const TPorteeTravailSysteme&) = delete;
    TPorteeTravailSysteme& operator=(const TPorteeTravailSysteme&) = delete;

    static bool EnCours();
};

// Whether the acting user may change the user base whose users and assignments are given
// (borrowed; nil tables allow only the program's own work).
bool DroitEcritureBaseUtilisateurs(TXiUtilisateur* AUtilisateurs, TXiAffectationUtilisateur* AAffectations);
// Raises Exception with ServiceBaseUtilisateurs_RS_DroitEcritureRefuse when it may not.
void VerifierDroitEcritureBaseUtilisateurs(TXiUtilisateur* AUtilisateurs, TXiAffectationUtilisateur* AAffectations);

// Raise ServiceBaseUtilisateurs_RS_TexteTropLong_SD when the text is longer than its field takes:
// what a service checks of each text it is given, after the rights and before any other work.
void VerifierLongueurTexte(const QString& ATexte, const TypeChampTexte& AChamp);
// The same for the characters of several texts together (a list's), counted by the caller.
void VerifierLongueurTotale(qsizetype ALongueur, const TypeChampTexte& AChamp);
// The same for a ciphered value, by its clear text; a value too large for any text within the
// bound is refused on its size, before it is deciphered. A value that does not decipher is left
// to the caller's own rules.
void VerifierLongueurTexte(const TValeurChiffreeBase& AValeur, const TypeChampTexte& AChamp);
// The same for a text as a record keeps it, decoded only when its bytes could hold more
// characters than the bound.
void VerifierLongueurTexte(const TTexteCompact& ATexte, const TypeChampTexte& AChamp);
// Every text of a record written whole (a received user, a received group), by the bounds the
// services give each field: the same refusal as a service's.
void VerifierTextes(const TypeUtilisateur& AUtilisateur);
void VerifierTextes(const TypeGroupeUtilisateurs& AGroupe);

// The description of an invokable interface (its type information, Ref<I>) built from its
// type information, with a serialiser of article numbers on each listed parameter; a method or
// parameter the interface does not have raises EArgumentException.
Ref<IInfoServiceInvocable> CreerDescriptionService(const TTypeInfo* AInterface,
                                                   std::initializer_list<TypeParametreNumeroArticle> ANumeros);

} // namespace orv
