/*
 * Carries out the remote administration of data servers, their secondary servers and the
 * controller's publication, on top of the user base and the publication service. Readers that take
 * a GUID look up its record and give back an empty or default result when there is none. The
 * server setters go through ModifierDonnees or ModifierSecondaire, which check the caller's right,
 * the GUID and the server's state before the user base's service writes the change.
 * DeclarerBornesInfosServeurs hands the registry the limits on the text parameters those
 * operations receive. The publication methods drive the controller's own service, and starting or
 * stopping it writes to the event journal.
 */
#include "soapadmin/ServicesSoapAdmin.h"

#include "soapadmin/RegistreSoapAdmin.h"

#include "controller/ActivationDesactivationServeur.h"
#include "controller/I_GestionPublicationControleur.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/I_AdminJournalEvenement.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "network/I_Serveur.h"
#include "network/UtilitairesReseau.h"
#include "serialisation/Resultat.h"
#include "tables/file/NetException.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/I_GestionBaseUtilisateurs.h"
#include "userbase/ImplServiceUTI_ServeurSecondaire.h"

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// Null when no user base manager is registered or when it has no base to give. Callers either test
// the result or rely on a lookup that has just succeeded.
TBaseXiUTI* BaseCourante()
{
    const auto gestion = GetExtensionInterface<IGestionBaseUtilisateurs>();
    return gestion ? gestion->GetBaseXiUTI() : nullptr;
}

// Without a registered journal the event is dropped and the operation goes on. In the calls below,
// status 0 accompanies a success and 2 a failure.
void Journaliser(const QString& ACategorie, int32_t AStatut, const QString& ATexte)
{
    if (const auto journal = GetExtensionInterface<IAdminJournalEvenement>())
        journal->EcrireEvenement(ACategorie, AStatut, ATexte);
}

TParametresPublication VersSoap(const TypeParametresPublication& P)
{
    // The values are matched by position with the fields of TParametresPublication. Two fields of
    // the same type swapped here would still compile and would reach the client under each other's
    // name.
    return {P.AdresseIPEcoute, P.PortTcpEcoute, P.AdresseIPEcouteAdmin,   P.PortTcpAdmin,
            P.Chiffre,         P.Racine,        P.AdressesIPLocale,       P.NomMachineLocal,
            P.AdressePublique, P.PortTcpPublic, P.DateDerniereUtilisation};
}

// The reading hands a GUID past its bound as a text one character longer
// (DeclarerBornesInfosServeurs): that one names no server, whatever a base holds.
bool GuidRecherchable(const QString& AGUID)
{
    // The empty text is refused too, so a record stored without a GUID cannot be reached by a
    // request that leaves it out.
    return !AGUID.isEmpty() && AGUID.size() <= champs_uti::GuidServeur.LongueurMax;
}

// Returns true only when the GUID leads to a number and that number to a readable record. AServeur
// is to be used only after a true result.
bool LireServeurDonnees(const QString& AGUID, uint32_t& ANumero, TypeServeurDonnees& AServeur)
{
    TBaseXiUTI* base = BaseCourante();
    // A missing base also gives number 0, so the test on the next line protects the use of base as
    // well as reporting an unknown GUID.
    ANumero = base && GuidRecherchable(AGUID) ? base->XiServeurDonnees()->NumeroParGUID(AGUID) : 0;
    return ANumero != 0 && base->XiServeurDonnees()->TryGetArticleSansInit(ANumero, AServeur);
}

// Same contract as LireServeurDonnees, over the secondary servers' own table: the caller must know
// which kind of server a GUID names, as neither function tries the other's table.
bool LireServeurSecondaire(const QString& AGUID, uint32_t& ANumero, TypeServeurSecondaire& AServeur)
{
    TBaseXiUTI* base = BaseCourante();
    ANumero = base && GuidRecherchable(AGUID) ? base->XiServeurSecondaire()->NumeroParGUID(AGUID) : 0;
    return ANumero != 0 && base->XiServeurSecondaire()->TryGetArticleSansInit(ANumero, AServeur);
}

// The local machine name is part of the server's identity on the network: it changes only on
// a stopped server; anything else only on a server that is not in service.
enum class TypeControleEtat : uint8_t { CE_PasEnService, CE_Arrete };

// CE_Arrete is the stricter rule. A state that is neither ES_Arrete nor ES_EnService passes
// CE_PasEnService but is refused under CE_Arrete.
void ControlerEtat(TypeEtatServeur AEtat, TypeControleEtat AControle)
{
    if (AControle == TypeControleEtat::CE_Arrete && AEtat != TypeEtatServeur::ES_Arrete)
        throw EResultat(ImplSWInfosServeurs_RS_ModificationImpossibleServeurDoitEtreArrete());
    if (AControle == TypeControleEtat::CE_PasEnService && AEtat == TypeEtatServeur::ES_EnService)
        throw EResultat(ImplSWInfosServeurs_RS_ModificationImpossibleServeurActif());
}

// The user base's refusal (a name taken, a value out of rule) reaches the client with the user
// base's own message, the text the screens show, as its report rather than a Boolean.
template <class Appel>
void AppelerBaseUtilisateurs(Appel AAppel)
{
    try {
        AAppel();
    } catch (const EResultat&) {
        // Handled ahead of the general case so that a report already built goes out unchanged,
        // without being wrapped in a second one.
        throw;
    } catch (const Exception& e) {
        throw EResultat(ResultatDeException(e));
    }
}

// Common path of the data server setters. The right is checked first, so a caller without it does
// not learn whether the GUID exists; the lookup and the state check follow, and the write comes
// last. Each refusal is an exception, so AEcrire runs only when all the checks have passed. It
// receives the record's number, because the user base's service identifies servers by number and
// not by GUID.
template <class Ecrire>
void ModifierDonnees(const QString& AGUID, TypeControleEtat AControle, Ecrire AEcrire)
{
    VerifierDroitAdministration();
    uint32_t numero = 0;
    TypeServeurDonnees serveur;
    if (!LireServeurDonnees(AGUID, numero, serveur))
        throw EResultat(ImplSWInfosServeurs_RS_LeServeurNExistePas());
    ControlerEtat(serveur.Etat, AControle);
    // The lookup above succeeded, so a base was present. AEcrire should use the service reference
    // only during its call, because the handle it comes from may be a temporary of this statement.
    AppelerBaseUtilisateurs([&] { AEcrire(*GetServiceServeurDonneesDeBase(BaseCourante()), numero); });
}

// Same sequence for a secondary server. The state tested is the one in the secondary server's own
// record; its data server's state is not consulted.
template <class Ecrire>
void ModifierSecondaire(const QString& AGUID, TypeControleEtat AControle, Ecrire AEcrire)
{
    VerifierDroitAdministration();
    uint32_t numero = 0;
    TypeServeurSecondaire serveur;
    if (!LireServeurSecondaire(AGUID, numero, serveur))
        throw EResultat(ImplSWInfosServeurs_RS_LeServeurNExistePas());
    ControlerEtat(serveur.Etat, AControle);
    AppelerBaseUtilisateurs([&] { AEcrire(*GetServiceServeurSecondaireDeBase(BaseCourante()), numero); });
}

// The rule passed by the setters below, except the two that change the local machine name, which
// pass CE_Arrete.
constexpr auto PasEnService = TypeControleEtat::CE_PasEnService;

TOpenArray<QString> Ouvert(const TListeAdressesIP& A)
{
    return TOpenArray<QString>(A.data(), int32_t(A.size()));
}

} // namespace

// Gate called before a change is made. It judges the current acting user, so the caller's identity
// must already be in place, as the SOAP handler does before running the call. Returning normally
// means the right is granted; everything else, including a missing connected-user manager, ends in
// the exception.
void VerifierDroitAdministration()
{
    const auto connecte = GetGestionUtilisateurConnecte();
    // Tested before the user base is fetched, so the super user can still administer when no base
    // is loaded. Other users need the base, since their right is read from its assignments.
    if (connecte && connecte->EstSuperUtilisateur())
        return;
    TBaseXiUTI* base = BaseCourante();
    if (connecte && base) {
        const uint32_t numero = connecte->GetNumeroUtilisateur();
        // The guest may sit in an administrators' group by an assignment; it never administers.
        if (numero != 0 && numero != base->XiUtilisateur()->NumeroInvite() &&
            base->XiAffectationUtilisateur()->EstAdministrateurSurUnServeur(numero))
            return;
    }
    throw REDroitAdministrationRequis(ServicesSoapAdmin_RS_DroitAdministrationRequis());
}

TArrayOfGUID TSWInfosServeurs::GetListeServeurDonnees()
{
    TArrayOfGUID r;
    if (TBaseXiUTI* base = BaseCourante()) {
        TypeServeurDonnees s;
        // A number whose record cannot be read is skipped, so the result may be shorter than
        // ListeNumeros. Without a base it is empty.
        for (uint32_t n : base->XiServeurDonnees()->ListeNumeros())
            if (base->XiServeurDonnees()->TryGetArticleSansInit(n, s))
                r.push_back(s.GUID);
    }
    return r;
}

TInfosServeurDonnees TSWInfosServeurs::GetInfosServeurDonnees(const QString& AGUID)
{
    TInfosServeurDonnees r;
    uint32_t n = 0;
    TypeServeurDonnees s;
    // The GUID sent back is the text the caller gave. When the lookup fails, r keeps its default
    // values, and the client sees an empty description, not a fault.
    if (LireServeurDonnees(AGUID, n, s))
        r = {AGUID, s.NomSysteme, s.NomPublie, s.FichierBase, VersSoap(s.ParametresPublication)};
    return r;
}

TParametresPublication TSWInfosServeurs::GetParametresPublicationServeurDonnees(const QString& AGUID)
{
    uint32_t n = 0;
    TypeServeurDonnees s;
    return LireServeurDonnees(AGUID, n, s) ? VersSoap(s.ParametresPublication) : TParametresPublication{};
}

namespace {

// The local addresses' checks as the setters' call of the service raises them.
const TypeControleTableauTextes& ControleAdressesIpLocalesSoap()
{
    // Static so that the address handed to the registry stays valid after this function returns.
    // The lambdas wrap the user base's own checks in AppelerBaseUtilisateurs, so a refusal while
    // the list is being read takes the same form as one raised by the setter.
    static const TypeControleTableauTextes controle{
        [](int64_t ANombre) { AppelerBaseUtilisateurs([&] { ControleAdressesIpLocales().ControleNombre(ANombre); }); },
        [](const QString& AAdresse, int64_t& ALongueurTotale) {
            // The total is passed on by reference, so what the inner check does to it carries over
            // from one address to the next.
            AppelerBaseUtilisateurs([&] { ControleAdressesIpLocales().ControleElement(AAdresse, ALongueurTotale); });
        },
        ControleAdressesIpLocales().LongueurMaxElement,
    };
    return controle;
}

} // namespace

// Ties text parameters to the length limits of the user base fields they fill. The port must
// already be in the registry when this runs: the GUID bounds come from walking its operations, and
// without the port the loop would declare none. Method and parameter names are plain texts that
// the compiler cannot compare with the service, so a renamed setter or parameter needs the same
// change here. Note that "AdresseIPEcouteAdmin" lacks the leading A its neighbours have.
void DeclarerBornesInfosServeurs(TRegistreSoap& ARegistre)
{
    using namespace champs_uti;
    const QString port = QStringLiteral("InfosServeurs");
    ARegistre.DeclarerBornesTextes(
        port, {
                  {"SetNomSystemeServeurDonnees", "ANomSysteme", NomSysteme.LongueurMax},
                  {"SetNomPublieServeurDonnees", "ANomPublie", NomPublie.LongueurMax},
                  {"SetFichierBaseServeurDonnees", "AFichierBase", FichierBase.LongueurMax},
                  {"SetAdresseIPEcouteServeurDonnees", "AAdresseIPEcoute", AdresseIp.LongueurMax},
                  {"SetPortTcpEcouteServeurDonnees", "APortTcpEcoute", Port.LongueurMax},
                  {"SetAdresseIPEcouteAdminServeurDonnees", "AdresseIPEcouteAdmin", AdresseIp.LongueurMax},
                  {"SetPortTcpAdminServeurDonnees", "APortTcpAdmin", Port.LongueurMax},
                  {"SetNomMachineLocalServeurDonnees", "ANomMachineLocal", NomMachine.LongueurMax},
                  {"SetAdressePubliqueServeurDonnees", "AAdressePublique", AdressePublique.LongueurMax},
                  {"SetPortTcpPublicServeurDonnees", "APortTcpPublic", Port.LongueurMax},
                  {"SetNomPublieServeurSecondaire", "ANomPublie", NomPublie.LongueurMax},
                  {"SetAdresseIPEcouteServeurSecondaire", "AAdresseIPEcoute", AdresseIp.LongueurMax},
                  {"SetPortTcpEcouteServeurSecondaire", "APortTcpEcoute", Port.LongueurMax},
                  {"SetAdresseIPEcouteAdminServeurSecondaire", "AdresseIPEcouteAdmin", AdresseIp.LongueurMax},
                  {"SetPortTcpAdminServeurSecondaire", "APortTcpAdmin", Port.LongueurMax},
                  {"SetRacineServeurSecondaire", "ARacine", Racine.LongueurMax},
                  {"SetNomMachineLocalServeurSecondaire", "ANomMachineLocal", NomMachine.LongueurMax},
                  {"SetAdressePubliqueServeurSecondaire", "AAdressePublique", AdressePublique.LongueurMax},
                  {"SetPortTcpPublicServeurSecondaire", "APortTcpPublic", Port.LongueurMax},
              });
    // Every operation names its server by GUID, the readers too, open to any user but the guest:
    // one far past the bound is refused as unknown without being decoded.
    for (const auto& p : ARegistre.Ports()) {
        if (p->Nom != port)
            continue;
        // The GUID parameters are found by name in the declared operations, so a new operation
        // using AGUID or AGUIDServeurDonnees is bounded without an entry of its own. One that
        // spells the parameter otherwise is not picked up.
        for (const TOperationSoap& operation : p->Operations)
            for (const auto& parametre : operation.Methode->Parametres)
                if (parametre.Nom == u"AGUID"_s || parametre.Nom == u"AGUIDServeurDonnees"_s) {
                    const QByteArray methode = operation.Methode->Nom.toLatin1();
                    const QByteArray nom = parametre.Nom.toLatin1();
                    ARegistre.DeclarerBornesTextes(port, {{methode.constData(), nom.constData(), GuidServeur.LongueurMax}});
                }
    }
    // A list has no single length to bound, so it gets a set of checks instead: on the number of
    // addresses, on each address and on the running total.
    ARegistre.DeclarerControlesTableauxTextes(
        port, {
                  {"SetAdressesIPLocaleServeurDonnees", "AAdressesIPLocale", &ControleAdressesIpLocalesSoap()},
                  {"SetAdressesIPLocaleServeurSecondaire", "AAdressesIPLocale", &ControleAdressesIpLocalesSoap()},
              });
}

// In this setter and those that follow, G is the server's GUID and A the new value. The lambda may
// capture A by reference because ModifierDonnees runs it before returning.
void TSWInfosServeurs::SetNomSystemeServeurDonnees(const QString& G, const QString& A)
{
    ModifierDonnees(G, PasEnService, [&](IServiceServeurDonnees& S, uint32_t N) { S.ModifierNomSysteme(N, A); });
}
void TSWInfosServeurs::SetNomPublieServeurDonnees(const QString& G, const QString& A)
{
    ModifierDonnees(G, PasEnService, [&](IServiceServeurDonnees& S, uint32_t N) { S.ModifierNomPublie(N, A); });
}
void TSWInfosServeurs::SetFichierBaseServeurDonnees(const QString& G, const QString& A)
{
    ModifierDonnees(G, PasEnService, [&](IServiceServeurDonnees& S, uint32_t N) { S.ModifierNomBaseAssociee(N, A); });
}
void TSWInfosServeurs::SetAdresseIPEcouteServeurDonnees(const QString& G, const QString& A)
{
    ModifierDonnees(G, PasEnService, [&](IServiceServeurDonnees& S, uint32_t N) { S.ModifierAdresseIpEcoute(N, A); });
}
void TSWInfosServeurs::SetPortTcpEcouteServeurDonnees(const QString& G, const QString& A)
{
    ModifierDonnees(G, PasEnService, [&](IServiceServeurDonnees& S, uint32_t N) { S.ModifierPortTcpEcoute(N, A); });
}
void TSWInfosServeurs::SetAdresseIPEcouteAdminServeurDonnees(const QString& G, const QString& A)
{
    ModifierDonnees(G, PasEnService,
                    [&](IServiceServeurDonnees& S, uint32_t N) { S.ModifierAdresseIpEcouteAdmin(N, A); });
}
void TSWInfosServeurs::SetPortTcpAdminServeurDonnees(const QString& G, const QString& A)
{
    ModifierDonnees(G, PasEnService,
                    [&](IServiceServeurDonnees& S, uint32_t N) { S.ModifierPortTcpEcouteAdmin(N, A); });
}
void TSWInfosServeurs::SetAdressesIPLocaleServeurDonnees(const QString& G, const TListeAdressesIP& A)
{
    // The whole list goes to the service in one call, as a pointer and a count. A belongs to the
    // caller and stays alive throughout.
    ModifierDonnees(G, PasEnService,
                    [&](IServiceServeurDonnees& S, uint32_t N) { S.ModifierAdressesIpLocales(N, Ouvert(A)); });
}
void TSWInfosServeurs::SetNomMachineLocalServeurDonnees(const QString& G, const QString& A)
{
    // The strict rule applies here: a server that is merely out of service, without being in the
    // state ES_Arrete, is refused although the other setters would accept it.
    ModifierDonnees(G, TypeControleEtat::CE_Arrete,
                    [&](IServiceServeurDonnees& S, uint32_t N) { S.ModifierNomMachineLocale(N, A); });
}
void TSWInfosServeurs::SetAdressePubliqueServeurDonnees(const QString& G, const QString& A)
{
    ModifierDonnees(G, PasEnService, [&](IServiceServeurDonnees& S, uint32_t N) { S.ModifierAdressePublique(N, A); });
}
void TSWInfosServeurs::SetPortTcpPublicServeurDonnees(const QString& G, const QString& A)
{
    ModifierDonnees(G, PasEnService, [&](IServiceServeurDonnees& S, uint32_t N) { S.ModifierPortTcpPublic(N, A); });
}

TArrayOfGUID TSWInfosServeurs::GetListeServeursSecondaires(const QString& AGUIDServeurDonnees,
                                                           TypeSWGenreServeurSecondaire AGenre)
{
    TArrayOfGUID r;
    uint32_t donnees = 0;
    TypeServeurDonnees d;
    // An unknown data server gives the same empty list as one that has no secondary server of this
    // kind.
    if (!LireServeurDonnees(AGUIDServeurDonnees, donnees, d))
        return r;
    // Relays are reached through their data server only: no kind of this interface names them.
    const auto genre = AGenre == TypeSWGenreServeurSecondaire::GS_ServeurHTTP
                           ? TypeGenreServeurSecondaire::GSS_ServeurHttp
                           : TypeGenreServeurSecondaire::GSS_ServeurServiceWeb;
    // No null test is needed: LireServeurDonnees could not have succeeded without a base.
    TXiServeurSecondaire* xi = BaseCourante()->XiServeurSecondaire();
    TCardinalDynArray numeros;
    xi->ListeParServeurEtGenre(donnees, genre, numeros);
    TypeServeurSecondaire s;
    for (uint32_t n : numeros)
        if (xi->TryGetArticleSansInit(n, s))
            r.push_back(s.GUID);
    return r;
}

TInfosServeurSecondaire TSWInfosServeurs::GetInfosServeurSecondaire(const QString& AGUID)
{
    TInfosServeurSecondaire r;
    uint32_t n = 0;
    TypeServeurSecondaire s;
    if (!LireServeurSecondaire(AGUID, n, s))
        return r;
    r.GUID = AGUID;
    r.NomPublie = s.NomPublie;
    // The interface has two kinds to answer with, so every kind other than GSS_ServeurHttp is
    // reported as GS_ServiceWeb.
    r.Genre = s.Genre == TypeGenreServeurSecondaire::GSS_ServeurHttp ? TypeSWGenreServeurSecondaire::GS_ServeurHTTP
                                                                     : TypeSWGenreServeurSecondaire::GS_ServiceWeb;
    TypeServeurDonnees d;
    // The secondary record holds its data server's number, which is turned into a GUID for the
    // client. If that record cannot be read, GUIDServeurDonnees stays at its default and the rest
    // is still returned.
    if (BaseCourante()->XiServeurDonnees()->TryGetArticleSansInit(s.NumeroServeurDonnees, d))
        r.GUIDServeurDonnees = d.GUID;
    r.ParametresPublication = VersSoap(s.ParametresPublication);
    return r;
}

TParametresPublication TSWInfosServeurs::GetParametresPublicationServeurSecondaire(const QString& AGUID)
{
    uint32_t n = 0;
    TypeServeurSecondaire s;
    return LireServeurSecondaire(AGUID, n, s) ? VersSoap(s.ParametresPublication) : TParametresPublication{};
}

// The prefix is derived from the record's publication parameters at each call, so it follows a
// change of address, port or root without a separate update. An unknown GUID gives an empty text.
QString TSWInfosServeurs::GetPrefixeURLServeurSecondaire(const QString& AGUID)
{
    uint32_t n = 0;
    TypeServeurSecondaire s;
    return LireServeurSecondaire(AGUID, n, s) ? GetPrefixeUrlEcoute(s.ParametresPublication) : QString();
}

// This is a computed default. The AdressePublique stored in the record is returned with the other
// parameters by GetParametresPublicationServeurSecondaire.
QString TSWInfosServeurs::GetURLPubliqueParDefautServeurSecondaire(const QString& AGUID)
{
    uint32_t n = 0;
    TypeServeurSecondaire s;
    return LireServeurSecondaire(AGUID, n, s) ? GetUrlMachineLocale(s.ParametresPublication) : QString();
}

void TSWInfosServeurs::SetNomPublieServeurSecondaire(const QString& G, const QString& A)
{
    ModifierSecondaire(G, PasEnService, [&](IServiceServeurSecondaire& S, uint32_t N) { S.ModifierNomPublie(N, A); });
}
void TSWInfosServeurs::SetAdresseIPEcouteServeurSecondaire(const QString& G, const QString& A)
{
    // Many methods of IServiceServeurSecondaire carry the suffix Donnees where
    // IServiceServeurDonnees has none, so a lambda cannot simply be copied from one group of
    // setters to the other.
    ModifierSecondaire(G, PasEnService,
                       [&](IServiceServeurSecondaire& S, uint32_t N) { S.ModifierAdresseIpEcouteDonnees(N, A); });
}
void TSWInfosServeurs::SetPortTcpEcouteServeurSecondaire(const QString& G, const QString& A)
{
    ModifierSecondaire(G, PasEnService,
                       [&](IServiceServeurSecondaire& S, uint32_t N) { S.ModifierPortTcpEcouteDonnees(N, A); });
}
void TSWInfosServeurs::SetAdresseIPEcouteAdminServeurSecondaire(const QString& G, const QString& A)
{
    ModifierSecondaire(G, PasEnService,
                       [&](IServiceServeurSecondaire& S, uint32_t N) { S.ModifierAdresseIpEcouteAdminDonnees(N, A); });
}
void TSWInfosServeurs::SetPortTcpAdminServeurSecondaire(const QString& G, const QString& A)
{
    ModifierSecondaire(G, PasEnService,
                       [&](IServiceServeurSecondaire& S, uint32_t N) { S.ModifierPortTcpEcouteAdminDonnees(N, A); });
}
// This setter and SetRacineServeurSecondaire have no counterpart among the data server setters
// above, although VersSoap returns Chiffre and Racine for both kinds. Being a Boolean, the value
// needs no entry among the length bounds.
void TSWInfosServeurs::SetChiffreServeurSecondaire(const QString& G, bool A)
{
    ModifierSecondaire(G, PasEnService, [&](IServiceServeurSecondaire& S, uint32_t N) { S.ModifierChiffre(N, A); });
}
void TSWInfosServeurs::SetRacineServeurSecondaire(const QString& G, const QString& A)
{
    ModifierSecondaire(G, PasEnService, [&](IServiceServeurSecondaire& S, uint32_t N) { S.ModifierRacine(N, A); });
}
void TSWInfosServeurs::SetAdressesIPLocaleServeurSecondaire(const QString& G, const TListeAdressesIP& A)
{
    ModifierSecondaire(G, PasEnService, [&](IServiceServeurSecondaire& S, uint32_t N) {
        S.ModifierAdressesIpLocalesDonnees(N, Ouvert(A));
    });
}
void TSWInfosServeurs::SetNomMachineLocalServeurSecondaire(const QString& G, const QString& A)
{
    // Same strict rule as for a data server's machine name, judged on the secondary server's own
    // state.
    ModifierSecondaire(G, TypeControleEtat::CE_Arrete,
                       [&](IServiceServeurSecondaire& S, uint32_t N) { S.ModifierNomMachineLocaleDonnees(N, A); });
}
void TSWInfosServeurs::SetAdressePubliqueServeurSecondaire(const QString& G, const QString& A)
{
    // The service calls this value a public URL while the SOAP parameter is called an address; its
    // length is bounded by champs_uti::AdressePublique.
    ModifierSecondaire(G, PasEnService,
                       [&](IServiceServeurSecondaire& S, uint32_t N) { S.ModifierUrlPubliqueDonnees(N, A); });
}
void TSWInfosServeurs::SetPortTcpPublicServeurSecondaire(const QString& G, const QString& A)
{
    ModifierSecondaire(G, PasEnService,
                       [&](IServiceServeurSecondaire& S, uint32_t N) { S.ModifierPortTcpPublicDonnees(N, A); });
}

namespace {

// Raises an exception when the publication service is absent, so callers can use the result
// without testing it.
Ref<IGestionPublicationControleur> Publication()
{
    const auto publication = GetGestionPublicationControleur();
    if (!publication)
        throw Exception(ImplSWPublicationControleur_RS_ServiceAbsent());
    return publication;
}

// Shared by activation and deactivation, so that stopping names the same protocols as starting
// did. The set does not depend on GetUdpActive.
TypeEnsembleProtocoles ProtocolesParDefaut()
{
    return {TypeDefinitionProtocole::UDP, TypeDefinitionProtocole::TCP};
}

} // namespace

void TSWPublicationControleur::ArreterMiseEnService(const TContexteArretMiseEnService& AContexte)
{
    VerifierDroitAdministration();
    const auto publication = Publication();
    try {
        // The last argument is the opposite of the client's flag: ForcerArret = true passes false.
        TContexteDesactivation contexte(ProtocolesParDefaut(), TypeModeDeconnexionApplicatif::MDA_ArretFonctionServeur,
                                        !AContexte.ForcerArret);
        publication->Desactiver(&contexte);
    } catch (const EErreurArretMiseEnServiceClientsConnectes& e) {
        // Clients still connected are a foreseen refusal: it is converted to the exception type
        // meant for the caller and leaves no failure in the journal. This handler has to stay
        // ahead of the general one, which would record it as a failed stop.
        throw REDesactivationImpossibleClientsConnectes(e.Message());
    } catch (const Exception& e) {
        Journaliser(u"HIST"_s, 2, ImplSWPublicationControleur_RS_EchecArretMiseEnService());
        // The journal gets a fixed text under HIST and the actual cause under TRACE, then the
        // original exception continues to the client.
        Journaliser(u"TRACE"_s, 2, e.Message());
        throw;
    }
    Journaliser(u"HIST"_s, 0, ImplSWPublicationControleur_RS_ArretMiseEnService());
}

void TSWPublicationControleur::MettreEnService()
{
    VerifierDroitAdministration();
    const auto publication = Publication();
    try {
        TContexteActivation contexte(ProtocolesParDefaut(), false, false);
        publication->Activer(&contexte);
    } catch (const Exception&) {
        // Only the fixed text is recorded here; the cause reaches the caller through the rethrow.
        // The success line after the block is written only when Activer returns normally.
        Journaliser(u"HIST"_s, 2, ImplSWPublicationControleur_RS_EchecMiseEnService());
        throw;
    }
    Journaliser(u"HIST"_s, 0, ImplSWPublicationControleur_RS_MiseEnService());
}

void TSWPublicationControleur::InitialiserParametres()
{
    VerifierDroitAdministration();
    Publication()->RestaurerPorts();
}

TInfosPublication TSWPublicationControleur::GetParametresPublication()
{
    const auto publication = Publication();
    // Matched by position with ActiverUdp, PortUdp and PortTcp. Take care with the order of the
    // two ports, as a swap could pass the compiler unnoticed.
    return {publication->GetUdpActive(), publication->LirePortUdp(), publication->LirePortTcp()};
}

void TSWPublicationControleur::SetParametresPublication(const TInfosPublication& AParam)
{
    VerifierDroitAdministration();
    const auto publication = Publication();
    const auto serveur = GetExtensionInterface<IServeur>();
    // The settings may change only while the controller's server is inactive. The test precedes
    // the writes, so a refusal leaves all of them as they were; with no IServeur registered, the
    // controller counts as inactive.
    if (serveur && serveur->GetActif())
        throw EResultat(ImplSWPublicationControleur_RS_ImpossibleDeModifierControleurEnService());
    // Each value is written only when it differs, so sending back what GetParametresPublication
    // returned writes nothing, and moving PortTcp from 5000 to 5001 alone calls only
    // EcrirePortTcp. The writes are separate calls in this order: an exception in one prevents
    // those after it.
    if (publication->GetUdpActive() != AParam.ActiverUdp)
        publication->SetUdpActive(AParam.ActiverUdp);
    if (publication->LirePortUdp() != AParam.PortUdp)
        publication->EcrirePortUdp(AParam.PortUdp);
    if (publication->LirePortTcp() != AParam.PortTcp)
        publication->EcrirePortTcp(AParam.PortTcp);
}

} // namespace orv
