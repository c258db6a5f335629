/*
 * Gives six groups of remote administration operations a common shape: a method list kept in a
 * macro, an invokable interface built on that list, and a class that overrides every method of the
 * interface. RecenserServicesSoapAdmin ties each interface to a port name and to a factory that
 * makes a new implementation object per call, so nothing kept in such an object reaches the next
 * call. Unless an operation is on the registry's list of readers, VerifierDroitAdministration runs
 * before its arguments are decoded. The registry refers to operations and bounded parameters by
 * strings, so a rename in a method list must be carried over there. What does persist between
 * calls here is the stop function given to SetArretProgrammeSoap.
 */
#pragma once
// The port types of the controller's SOAP administration and their implementations: the data
// and secondary servers of the user base, the controller's own publication, the client/server
// security parameters, the super user's password and the profiles file, the hosting
// information and the program's stop. Each call runs on the main thread with the acting user
// the SOAP handler set (AuthentificationSoapAdmin.h); reading needs an authenticated user,
// changing anything an administrator.

#include "soapadmin/TypesSoapAdmin.h"

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtti/InterfaceInvocable.h"

#include <functional>

namespace orv {

// Where a text takes arguments, the suffix of its name gives their kinds in order: _S takes one
// string, _SD a string and then an integer. ImplSWInfosHebergement_RS_TexteTropLong_SD, given a
// field's name and 1024, ends with "prend 1024 caractères au plus". Changing a placeholder means
// changing the suffix and the callers' arguments together.
ORV_RESOURCESTRING(ImplSWInfosServeurs_RS_LeServeurNExistePas, u"Aucun serveur n'est associé à ce GUID")
ORV_RESOURCESTRING(ImplSWInfosServeurs_RS_ModificationImpossibleServeurDoitEtreArrete,
                   u"Modification impossible : le serveur doit être arreté pour réaliser cette modification.")
ORV_RESOURCESTRING(ImplSWInfosServeurs_RS_ModificationImpossibleServeurActif,
                   u"Modification impossible : le serveur est actif.")
ORV_RESOURCESTRING(ImplSWPublicationControleur_RS_MiseEnService, u"Mise en service du contrôleur")
ORV_RESOURCESTRING(ImplSWPublicationControleur_RS_EchecMiseEnService, u"Échec lors de la mise en service du contrôleur")
ORV_RESOURCESTRING(ImplSWPublicationControleur_RS_ArretMiseEnService, u"Arrêt de la mise en service")
ORV_RESOURCESTRING(ImplSWPublicationControleur_RS_EchecArretMiseEnService,
                   u"Échec lors de l'arrêt de la mise en service")
ORV_RESOURCESTRING(ImplSWPublicationControleur_RS_ImpossibleDeModifierControleurEnService,
                   u"Modification impossible : le contrôleur est actif")
ORV_RESOURCESTRING(ImplSWPublicationControleur_RS_ServiceAbsent, u"Publication du contrôleur indisponible")
ORV_RESOURCESTRING(ImplSWParametresSecurite_RS_SuccesEffacerBlackList, u"Déblocage des IP suspendues")
ORV_RESOURCESTRING(ImplSWParametresSecurite_RS_EchecEffacerBlackList_S,
                   u"Echec lors du déblocage des IP suspendues  (%s)")
ORV_RESOURCESTRING(ImplSWParametresSecurite_RS_ParametresAbsents, u"Paramètres de sécurité indisponibles")
ORV_RESOURCESTRING(ImplSWGestionUtilisateurs_RS_SuccesModificationMdpSPR, u"Attribution du mot de passe SPR")
ORV_RESOURCESTRING(ImplSWGestionUtilisateurs_RS_EchecModificationMdpSPR,
                   u"Echec lors de l'attribution du mot de passe SPR")
ORV_RESOURCESTRING(ServicesSoapAdmin_RS_DroitAdministrationRequis, u"Cette opération est réservée à un administrateur")
ORV_RESOURCESTRING(ImplSWInfosHebergement_RS_TexteTropLong_SD,
                   u"Modification des paramètres refusée : le champ « %s » prend %d caractères au plus")

// clang-format off
#define ORV_METHODES_ISWInfosServeurs(METHODE)                                                                      \
    METHODE(ccStdCall, TArrayOfGUID, GetListeServeurDonnees)                                                          \
    METHODE(ccStdCall, TInfosServeurDonnees, GetInfosServeurDonnees, (const, QString, AGUID))                         \
    METHODE(ccStdCall, TParametresPublication, GetParametresPublicationServeurDonnees, (const, QString, AGUID))        \
    METHODE(ccStdCall, void, SetNomSystemeServeurDonnees, (const, QString, AGUID), (const, QString, ANomSysteme))     \
    METHODE(ccStdCall, void, SetNomPublieServeurDonnees, (const, QString, AGUID), (const, QString, ANomPublie))       \
    METHODE(ccStdCall, void, SetFichierBaseServeurDonnees, (const, QString, AGUID), (const, QString, AFichierBase))   \
    METHODE(ccStdCall, void, SetAdresseIPEcouteServeurDonnees, (const, QString, AGUID), (const, QString, AAdresseIPEcoute)) \
    METHODE(ccStdCall, void, SetPortTcpEcouteServeurDonnees, (const, QString, AGUID), (const, QString, APortTcpEcoute)) \
    METHODE(ccStdCall, void, SetAdresseIPEcouteAdminServeurDonnees, (const, QString, AGUID), (const, QString, AdresseIPEcouteAdmin)) \
    METHODE(ccStdCall, void, SetPortTcpAdminServeurDonnees, (const, QString, AGUID), (const, QString, APortTcpAdmin)) \
    METHODE(ccStdCall, void, SetAdressesIPLocaleServeurDonnees, (const, QString, AGUID), (const, TListeAdressesIP, AAdressesIPLocale)) \
    METHODE(ccStdCall, void, SetNomMachineLocalServeurDonnees, (const, QString, AGUID), (const, QString, ANomMachineLocal)) \
    METHODE(ccStdCall, void, SetAdressePubliqueServeurDonnees, (const, QString, AGUID), (const, QString, AAdressePublique)) \
    METHODE(ccStdCall, void, SetPortTcpPublicServeurDonnees, (const, QString, AGUID), (const, QString, APortTcpPublic)) \
    METHODE(ccStdCall, TArrayOfGUID, GetListeServeursSecondaires, (const, QString, AGUIDServeurDonnees), (valeur, TypeSWGenreServeurSecondaire, AGenre)) \
    METHODE(ccStdCall, TInfosServeurSecondaire, GetInfosServeurSecondaire, (const, QString, AGUID))                   \
    METHODE(ccStdCall, TParametresPublication, GetParametresPublicationServeurSecondaire, (const, QString, AGUID))    \
    METHODE(ccStdCall, QString, GetPrefixeURLServeurSecondaire, (const, QString, AGUID))                              \
    METHODE(ccStdCall, QString, GetURLPubliqueParDefautServeurSecondaire, (const, QString, AGUID))                    \
    METHODE(ccStdCall, void, SetNomPublieServeurSecondaire, (const, QString, AGUID), (const, QString, ANomPublie))    \
    METHODE(ccStdCall, void, SetAdresseIPEcouteServeurSecondaire, (const, QString, AGUID), (const, QString, AAdresseIPEcoute)) \
    METHODE(ccStdCall, void, SetPortTcpEcouteServeurSecondaire, (const, QString, AGUID), (const, QString, APortTcpEcoute)) \
    METHODE(ccStdCall, void, SetAdresseIPEcouteAdminServeurSecondaire, (const, QString, AGUID), (const, QString, AdresseIPEcouteAdmin)) \
    METHODE(ccStdCall, void, SetPortTcpAdminServeurSecondaire, (const, QString, AGUID), (const, QString, APortTcpAdmin)) \
    METHODE(ccStdCall, void, SetChiffreServeurSecondaire, (const, QString, AGUID), (valeur, bool, AChiffre))          \
    METHODE(ccStdCall, void, SetRacineServeurSecondaire, (const, QString, AGUID), (const, QString, ARacine))          \
    METHODE(ccStdCall, void, SetAdressesIPLocaleServeurSecondaire, (const, QString, AGUID), (const, TListeAdressesIP, AAdressesIPLocale)) \
    METHODE(ccStdCall, void, SetNomMachineLocalServeurSecondaire, (const, QString, AGUID), (const, QString, ANomMachineLocal)) \
    METHODE(ccStdCall, void, SetAdressePubliqueServeurSecondaire, (const, QString, AGUID), (const, QString, AAdressePublique)) \
    METHODE(ccStdCall, void, SetPortTcpPublicServeurSecondaire, (const, QString, AGUID), (const, QString, APortTcpPublic))

#define ORV_METHODES_ISWPublicationControleur(METHODE)                                                              \
    METHODE(ccStdCall, void, ArreterMiseEnService, (const, TContexteArretMiseEnService, AContexte))                  \
    METHODE(ccStdCall, void, MettreEnService)                                                                        \
    METHODE(ccStdCall, void, InitialiserParametres)                                                                  \
    METHODE(ccStdCall, TInfosPublication, GetParametresPublication)                                                  \
    METHODE(ccStdCall, void, SetParametresPublication, (const, TInfosPublication, AParam))

#define ORV_METHODES_ISWParametresSecurite(METHODE)                                                                 \
    METHODE(ccStdCall, QString, GetParametres)                                                                       \
    METHODE(ccStdCall, QString, GetInfosSurveillance)                                                                \
    METHODE(ccStdCall, void, Initialiser, (const, QString, ADonnees))                                                \
    METHODE(ccStdCall, void, EffacerBlackList)                                                                       \
    METHODE(ccStdCall, bool, GetModePasDeBlacklistage)                                                               \
    METHODE(ccStdCall, void, SetModePasDeBlacklistage, (valeur, bool, AValeur))                                      \
    METHODE(ccStdCall, bool, GetModeBlacklistageMachine)                                                             \
    METHODE(ccStdCall, void, SetModeBlacklistageMachine, (valeur, bool, AValeur))

#define ORV_METHODES_ISWGestionUtilisateurs(METHODE)                                                                \
    METHODE(ccStdCall, void, SetMotDePasseSPR, (const, QString, AMotDePasse))                                        \
    METHODE(ccStdCall, void, RemplacerFichierProfils, (const, QString, AFichierProfil))

#define ORV_METHODES_ISWInfosHebergement(METHODE)                                                                   \
    METHODE(ccStdCall, void, SetNumeroHeberge, (const, QString, ANumeroHeberge))                                     \
    METHODE(ccStdCall, void, SetDateEcheanceHebergement, (valeur, TDateTime, ADateEcheance))                         \
    METHODE(ccStdCall, void, SetDateEcheanceCertificat, (valeur, TDateTime, ADateEcheance))                          \
    METHODE(ccStdCall, void, NotifierMessage, (const, QString, AMessage), (valeur, TDateTime, ADateFinValidite))

#define ORV_METHODES_ISWDebogage(METHODE)                                                                           \
    METHODE(ccStdCall, void, ArreterServeur)
// clang-format on

struct ISWInfosServeurs : IInvokable
{
    // The methods come from ORV_METHODES_ISWInfosServeurs, so an operation is added in that list
    // and then overridden in TSWInfosServeurs. In the list, (const, QString, AGUID) becomes a
    // const QString& parameter and (valeur, bool, AChiffre) a bool passed by value; an override
    // that departs from this does not compile. The GUID string is the interface's identity: an
    // interface copied from this one needs a new value.
    ORV_INTERFACE_INVOCABLE(ISWInfosServeurs, IInvokable, "{6A2D4F0B-8E51-4C3A-9B7D-1F0E2C5A7B31}")
};
// Publication of the controller itself, as opposed to that of the servers it manages, which
// ISWInfosServeurs covers. There is one controller, hence no GUID parameter in its operations.
struct ISWPublicationControleur : IInvokable
{
    ORV_INTERFACE_INVOCABLE(ISWPublicationControleur, IInvokable, "{0E7C3B92-5D14-4A8F-B6E2-9C1D7A3F5E42}")
};
// Half of these operations read and half change something: the registry exempts the four Get
// methods from the administrator check, while Initialiser, EffacerBlackList and the two Set
// methods stay under it.
struct ISWParametresSecurite : IInvokable
{
    ORV_INTERFACE_INVOCABLE(ISWParametresSecurite, IInvokable, "{B3914E6A-27C8-4F5D-8A1B-6E0F9D2C4A53}")
};
// Write-only port: neither operation returns a value, so the password and the profiles file can be
// replaced through it but not read back. The registry therefore exempts no operation here from the
// administrator check.
struct ISWGestionUtilisateurs : IInvokable
{
    ORV_INTERFACE_INVOCABLE(ISWGestionUtilisateurs, IInvokable, "{7F5A1C3E-9B02-4D6E-A4C8-2B7E1F0D9C64}")
};
// Write-only as well, with no reader to exempt from the administrator check. The string
// "ANumeroHeberge" in the registry's bounds must stay equal to the parameter name in the method
// list.
struct ISWInfosHebergement : IInvokable
{
    ORV_INTERFACE_INVOCABLE(ISWInfosHebergement, IInvokable, "{C8E02D7F-4A63-4B19-9E5C-3D8A6F1B0E75}")
};
// Holds a single operation, kept under the administrator check by an empty list of exemptions in
// the registry.
struct ISWDebogage : IInvokable
{
    ORV_INTERFACE_INVOCABLE(ISWDebogage, IInvokable, "{2D6B8F14-C3A9-4E70-B5D1-8F4E2A7C1B86}")
};

// Raises REDroitAdministrationRequis unless the acting user is the super user or administers a
// data server; with no connected-user context nobody is an administrator.
void VerifierDroitAdministration();

// Works on two kinds of records, data servers and the secondary servers attached to them, both
// addressed by a GUID passed as text. The eight methods that return a value are the ones the
// registry exempts from the administrator check. A reader added here without its name in that list
// is refused to users who are not administrators, so forgetting the entry errs towards refusal.
class TSWInfosServeurs : public TObjetInterfacable, public ISWInfosServeurs
{
    ORV_CLASSE(TSWInfosServeurs, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ISWInfosServeurs)
public:
    TArrayOfGUID GetListeServeurDonnees() override;
    // An empty record stands for a server that was not found, so a caller has to look at the GUID
    // field of the result before using the rest.
    TInfosServeurDonnees GetInfosServeurDonnees(const QString& AGUID) override;
    TParametresPublication GetParametresPublicationServeurDonnees(const QString& AGUID) override;
    // The overrides shorten the second parameter to A, which C++ allows; the names that count for
    // the registry's bounds are those of the method list, such as ANomSysteme here. Each setter
    // carries one field, so changing an address and its port takes two calls, and a refusal of the
    // second does not by itself undo the first.
    void SetNomSystemeServeurDonnees(const QString& AGUID, const QString& A) override;
    void SetNomPublieServeurDonnees(const QString& AGUID, const QString& A) override;
    void SetFichierBaseServeurDonnees(const QString& AGUID, const QString& A) override;
    void SetAdresseIPEcouteServeurDonnees(const QString& AGUID, const QString& A) override;
    // Ports travel as text, as they do in TParametresPublication, so the signature alone does not
    // keep out an empty or non-numeric value.
    void SetPortTcpEcouteServeurDonnees(const QString& AGUID, const QString& A) override;
    void SetAdresseIPEcouteAdminServeurDonnees(const QString& AGUID, const QString& A) override;
    void SetPortTcpAdminServeurDonnees(const QString& AGUID, const QString& A) override;
    // The addresses come as one list and the port has no operation to add or remove a single one:
    // to add a third address to two, a client sends all three. The bounds on this list are
    // declared by DeclarerBornesInfosServeurs.
    void SetAdressesIPLocaleServeurDonnees(const QString& AGUID, const TListeAdressesIP& A) override;
    void SetNomMachineLocalServeurDonnees(const QString& AGUID, const QString& A) override;
    void SetAdressePubliqueServeurDonnees(const QString& AGUID, const QString& A) override;
    void SetPortTcpPublicServeurDonnees(const QString& AGUID, const QString& A) override;
    // Takes the GUID of the data server, not that of a secondary one. AGenre is either
    // GS_ServeurHTTP or GS_ServiceWeb and has no value for both, so covering the two kinds takes
    // two calls.
    TArrayOfGUID GetListeServeursSecondaires(const QString& AGUIDServeurDonnees,
                                             TypeSWGenreServeurSecondaire AGenre) override;
    // As for data servers, an empty record means not found. Genre is no help in telling: it
    // defaults to GS_ServeurHTTP, so an empty record looks like an HTTP server until its GUID is
    // checked.
    TInfosServeurSecondaire GetInfosServeurSecondaire(const QString& AGUID) override;
    TParametresPublication GetParametresPublicationServeurSecondaire(const QString& AGUID) override;
    QString GetPrefixeURLServeurSecondaire(const QString& AGUID) override;
    QString GetURLPubliqueParDefautServeurSecondaire(const QString& AGUID) override;
    // The secondary server's kind and the data server it belongs to appear in
    // TInfosServeurSecondaire but have no setter on this port, so they can be read here and not
    // changed.
    void SetNomPublieServeurSecondaire(const QString& AGUID, const QString& A) override;
    void SetAdresseIPEcouteServeurSecondaire(const QString& AGUID, const QString& A) override;
    void SetPortTcpEcouteServeurSecondaire(const QString& AGUID, const QString& A) override;
    void SetAdresseIPEcouteAdminServeurSecondaire(const QString& AGUID, const QString& A) override;
    void SetPortTcpAdminServeurSecondaire(const QString& AGUID, const QString& A) override;
    // Chiffre and Racine are fields of the TParametresPublication shared by both kinds of servers,
    // yet only secondary servers have setters for them.
    void SetChiffreServeurSecondaire(const QString& AGUID, bool A) override;
    void SetRacineServeurSecondaire(const QString& AGUID, const QString& A) override;
    void SetAdressesIPLocaleServeurSecondaire(const QString& AGUID, const TListeAdressesIP& A) override;
    void SetNomMachineLocalServeurSecondaire(const QString& AGUID, const QString& A) override;
    void SetAdressePubliqueServeurSecondaire(const QString& AGUID, const QString& A) override;
    void SetPortTcpPublicServeurSecondaire(const QString& AGUID, const QString& A) override;
};

// Starting, stopping and configuring are separate operations, and a dedicated message,
// ImpossibleDeModifierControleurEnService, exists for a change asked while the controller is
// active. A client that reconfigures a running controller should thus expect to stop it, set the
// parameters and start it again.
class TSWPublicationControleur : public TObjetInterfacable, public ISWPublicationControleur
{
    ORV_CLASSE(TSWPublicationControleur, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ISWPublicationControleur)
public:
    // ForcerArret is false by default, so a context left as it is asks for the cautious stop. With
    // clients connected, that stop is answered by REDesactivationImpossibleClientsConnectes, a
    // class of its own so that a client can tell this case apart and ask again with ForcerArret
    // true.
    void ArreterMiseEnService(const TContexteArretMiseEnService& AContexte) override;
    void MettreEnService() override;
    void InitialiserParametres() override;
    TInfosPublication GetParametresPublication() override;
    // The record is passed whole and cannot mark a field as unchanged: ActiverUdp false reads the
    // same whether it was chosen or left at its default. To change PortTcp alone, start from the
    // result of GetParametresPublication and send back all three fields.
    void SetParametresPublication(const TInfosPublication& AParam) override;
};

// The four methods that return a value are named one by one in the registry as open to users who
// are not administrators. Renaming one here without the registry puts it back under the
// administrator check.
class TSWParametresSecurite : public TObjetInterfacable, public ISWParametresSecurite
{
    ORV_CLASSE(TSWParametresSecurite, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ISWParametresSecurite)
public:
    QString GetParametres() override;
    QString GetInfosSurveillance() override;
    // Takes the settings as one string, like the one GetParametres returns, so the signature says
    // nothing of their layout and a malformed text is not caught by its type.
    void Initialiser(const QString& ADonnees) override;
    void EffacerBlackList() override;
    bool GetModePasDeBlacklistage() override;
    void SetModePasDeBlacklistage(bool AValeur) override;
    bool GetModeBlacklistageMachine() override;
    void SetModeBlacklistageMachine(bool AValeur) override;
};

// Both methods return nothing, so a client learns of a refusal through a fault and not through a
// result.
class TSWGestionUtilisateurs : public TObjetInterfacable, public ISWGestionUtilisateurs
{
    ORV_CLASSE(TSWGestionUtilisateurs, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ISWGestionUtilisateurs)
public:
    // The registry bounds AMotDePasse by champs_uti::MotDePasse.LongueurMax, the user base's own
    // limit for the field. Keep using that constant instead of a copy, so that the reader and the
    // user base cannot disagree on the longest password.
    void SetMotDePasseSPR(const QString& AMotDePasse) override;
    void RemplacerFichierProfils(const QString& AFichierProfil) override;
};

// LongueurMaxNumeroHeberge is public because the registry declares it as the reader's bound for
// SetNumeroHeberge. Changing it here moves both limits together.
class TSWInfosHebergement : public TObjetInterfacable, public ISWInfosHebergement
{
    ORV_CLASSE(TSWInfosHebergement, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ISWInfosHebergement)
public:
    // The longest hosted number kept: it lives in the parameter file, which every change of any
    // setting saves whole and every start reads. A longer one is refused after the rights.
    static constexpr int32_t LongueurMaxNumeroHeberge = 1024;

    // A number of 1024 characters is kept and one of 1025 is refused. The administrator check
    // comes first, so a caller without the right gets that refusal whatever the length.
    void SetNumeroHeberge(const QString& ANumeroHeberge) override;
    void SetDateEcheanceHebergement(TDateTime ADateEcheance) override;
    void SetDateEcheanceCertificat(TDateTime ADateEcheance) override;
    void NotifierMessage(const QString& AMessage, TDateTime ADateFinValidite) override;
};

// What ArreterServeur calls once an administrator asked, on the main thread and before the
// answer leaves: it should only ask for the stop (post it), never stop there and then. Empty (the
// default, and what an empty function puts back): the application's Terminate, which posts the
// loop's quit message.
using TypeArretProgrammeSoap = std::function<void()>;
// The function is kept outside TSWDebogage because that object is made anew for each call and
// could not hold it. Whatever the function captures must stay alive until another one, or an empty
// one, replaces it.
void SetArretProgrammeSoap(TypeArretProgrammeSoap AArret);

// Has no field of its own: the stop it triggers is found through what SetArretProgrammeSoap last
// stored, or the default if that is empty.
class TSWDebogage : public TObjetInterfacable, public ISWDebogage
{
    ORV_CLASSE(TSWDebogage, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ISWDebogage)
public:
    // Returning from here does not mean the program has stopped. The stop is only posted, so that
    // this call can finish and its answer leave before the main loop handles the request; stopping
    // directly would cut off the client waiting for that answer.
    void ArreterServeur() override;
};

} // namespace orv
