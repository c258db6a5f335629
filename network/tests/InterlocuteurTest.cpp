/*
 * Checks how services are registered as proxies and handed out by kind of client, and how orders
 * leave through an interlocutor. Proxy lists are queried by a mask of client types; an
 * interlocutor holds such lists under a network identity and turns broadcast flags into a
 * destination. Commands executed on an interlocutor end in TCommuniquantEssai, which transmits
 * nothing but keeps the serialised order, its mode and its destination for the test to inspect.
 * The last test works on the manager shared by the whole process and has to empty it before
 * leaving.
 */
#include "network/Interlocuteur.h"
#include "network/ProxyServiceInvocable.h"

#include "serialisation/ContexteSerialisation.h"
#include "serialisation/tests/BancBinaire.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

const TGUID GuidA = "{11111111-2222-3333-4444-555555555555}"_guid;
// The messages expected below repeat this text, braces and upper case included, so the two must
// change together.
const TGUID GuidB = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"_guid;
const TGUID GuidC = "{01234567-89AB-CDEF-0123-456789ABCDEF}"_guid;

// An endpoint that records what it is asked to send.
class TCommuniquantEssai : public TObjetInterfacable, public ICommuniquantReseau
{
    ORV_CLASSE(TCommuniquantEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ICommuniquantReseau)
public:
    // What one send received. The order is kept as bytes rather than as a pointer, so an entry
    // stays readable after the caller has freed the order.
    struct TypeEnvoi
    {
        bool Synchrone;
        uint8_t Transport;
        TypeInfosEchange Destination;
        int32_t Autorisations;
        QByteArray Requete;
    };

    TCommuniquantEssai() : TObjetInterfacable(true) {}

    void EnvoyerOrdreSynchrone(uint8_t ATransport, const TypeInfosEchange& AInfosEchange, TOrdreReseau* AOrdre,
                               int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) override
    {
        Noter(true, ATransport, AInfosEchange, AOrdre, AAutorisationsSpeciales);
        // No answer is made up: even a synchronous send gets nil, so a test can only look at
        // Envois.
        AReponse = nullptr;
    }
    void EnvoyerOrdreAsynchrone(uint8_t ATransport, const TypeInfosEchange& AInfosEchange, TOrdreReseau* AOrdre,
                                int32_t AAutorisationsSpeciales, Ref<IResultat>& AReponse) override
    {
        Noter(false, ATransport, AInfosEchange, AOrdre, AAutorisationsSpeciales);
        AReponse = nullptr;
    }
    TGestionnaireInvocateursMultiples* GetGestionnaireInvocateurs() override { return nullptr; }
    bool GetActifUdp() override { return ActifUdp; }
    bool GetActif() override { return ActifTcp; }

    // Both are read at the moment GetActifUdp or GetActif is called, so a test may switch a side
    // on or off between two commands.
    bool ActifUdp = true;
    bool ActifTcp = true;
    std::vector<TypeEnvoi> Envois;

private:
    // Serialises through a bench of its own each time, so that Requete begins with the order's
    // first byte and ends with its last. The tests rely on this when they read the final byte of a
    // request.
    void Noter(bool ASynchrone, uint8_t ATransport, const TypeInfosEchange& AInfos, TOrdreReseau* AOrdre,
               int32_t AAutorisations)
    {
        TBanc banc;
        banc.F()->EcrireObjet(AOrdre, TFSModeRequete::Classe());
        Envois.push_back({ASynchrone, ATransport, AInfos, AAutorisations, banc.Flux.Octets()});
    }
};

class TCommandeEssaiInterlocuteur : public TCommandeReseau
{
    ORV_CLASSE(TCommandeEssaiInterlocuteur, TCommandeReseau)
public:
    using TCommandeReseau::TCommandeReseau;
    // The tests look at how the command is sent, not at what it does; run, it would answer nil.
    void Traiter(Ref<IResultat>& AReponse) override { AReponse = nullptr; }
};

struct IServiceEssai : IInterface
{
    static constexpr TGUID IID = "{5D3C2B1A-0F9E-4D8C-B7A6-958473625140}"_guid;
    virtual int32_t Valeur() = 0;

protected:
    // Protected, so code holding an IServiceEssai pointer cannot delete the object through it;
    // releasing the references ends its life.
    ~IServiceEssai() = default;
};

class TServiceEssai : public TServiceInvocable, public IServiceEssai
{
    ORV_CLASSE(TServiceEssai, TServiceInvocable)
    ORV_INTERFACES(TServiceInvocable, IServiceEssai)
public:
    using TServiceInvocable::TServiceInvocable;
    int32_t Valeur() override { return 42; }

protected:
    // Creating the service with a list is enough for the list to know it; the tests never call
    // this themselves. Given only the IID, the proxy takes the default mask, local callers only,
    // and the default of having to be waited for.
    void DeclarerProxies() override { RecenserProxy(CreerRef<TProxyServiceLocal>(IServiceEssai::IID).get()); }
};

// Makes a proxy with no implementation behind it, marked as callable without waiting. That is
// enough for the list tests, which compare proxies by address.
Ref<IProxyServiceInvocable> Proxy(const TGUID& AGuid, int32_t AMasque)
{
    return Ref<IProxyServiceInvocable>(CreerRef<TProxyServiceLocal>(AGuid, AMasque, true));
}

// Reduces the references to addresses, so that one comparison checks identity and order together.
// The result holds nothing alive: the caller must keep its references while it uses it.
std::vector<IProxyServiceInvocable*> Pointeurs(const TypeTableauProxies& ATableau)
{
    std::vector<IProxyServiceInvocable*> resultat;
    for (const Ref<IProxyServiceInvocable>& proxy : ATableau)
        resultat.push_back(proxy.get());
    return resultat;
}

} // namespace

// --- proxy lists --------------------------------------------------------------------------

TEST(ListeProxiesServicesInvocables, ClientTypeMasksChooseTheProxiesInListOrder)
{
    TListeProxiesServicesInvocables liste;
    Ref<IProxyServiceInvocable> tous = Proxy(GuidA, TypesClientTous);
    Ref<IProxyServiceInvocable> base = Proxy(GuidB, TypesClientBaseUtilisateurs);
    Ref<IProxyServiceInvocable> local = Proxy(GuidC, TypesClientLocal);
    liste.AjouterProxy(tous.get());
    liste.AjouterProxy(base.get());
    liste.AjouterProxy(local.get());
    struct Cas
    {
        uint32_t Type;
        std::vector<IProxyServiceInvocable*> Attendus;
    };
    // The rows fit a test for a common bit between the type asked for and the proxy's mask. 16
    // meets the mask for everybody and the one for the user database, 0x80000000 the one for
    // everybody and the local one, 1 only the one for everybody, and 0 shares no bit with
    // anything, which gives an empty table and not an error.
    const Cas cas[] = {
        {16, {tous.get(), base.get()}},
        {0x80000000u, {tous.get(), local.get()}},
        {0, {}},
        {0xFFFFFFFFu, {tous.get(), base.get(), local.get()}},
        {1, {tous.get()}},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(Pointeurs(liste.TableauProxies(c.Type)), c.Attendus) << c.Type;
    }
}

TEST(ListeProxiesServicesInvocables, RegisteringReplacesInPlaceAndNilRemoves)
{
    TListeProxiesServicesInvocables liste;
    Ref<IProxyServiceInvocable> premier = Proxy(GuidA, TypesClientTous);
    Ref<IProxyServiceInvocable> second = Proxy(GuidA, TypesClientTous);
    Ref<IProxyServiceInvocable> autre = Proxy(GuidB, TypesClientTous);
    liste.AjouterProxy(premier.get());
    liste.AjouterProxy(autre.get());
    // Carries the same GUID as premier, so it takes over index 0 instead of going to the end, and
    // the count stays at 2.
    liste.AjouterProxy(second.get());
    EXPECT_EQ(liste.Count(), 2);
    EXPECT_EQ(Pointeurs(liste.TableauProxies(0xFFFFFFFFu)),
              (std::vector<IProxyServiceInvocable*>{second.get(), autre.get()}));

    liste.SetProxy(GuidC, nullptr); // never registered: nothing happens
    EXPECT_EQ(liste.Count(), 2);
    liste.SetProxy(GuidA, nullptr);
    EXPECT_FALSE(liste.ProxyRecense(GuidA));
    EXPECT_TRUE(liste.ProxyRecense(GuidB));
    // Once removed, a service loses its place: registered again it comes after autre, whereas a
    // replacement above kept the position.
    liste.AjouterProxy(premier.get());
    EXPECT_EQ(Pointeurs(liste.TableauProxies(0xFFFFFFFFu)),
              (std::vector<IProxyServiceInvocable*>{autre.get(), premier.get()}));
    Ref<IProxyServiceInvocable> lu;
    liste.GetProxy(GuidA, lu);
    EXPECT_EQ(lu.get(), premier.get());
    liste.Vider();
    EXPECT_EQ(liste.Count(), 0);
}

TEST(ListeProxiesServicesInvocables, UnregisteredServiceIsReportedWithItsGuid)
{
    TListeProxiesServicesInvocables liste;
    Ref<IProxyServiceInvocable> proxy;
    try {
        liste.GetProxy(GuidB, proxy);
        // Reached only if nothing was raised; without it the test would pass in silence.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Service non recensé {AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"));
    }
    // An unregistered service raises here too. Nil is reserved for a service that is registered
    // but lacks the interface, as the next test shows.
    EXPECT_THROW(liste.GetService<IServiceEssai>(), Exception);
}

TEST(ListeProxiesServicesInvocables, LocalCallersReachTheServiceItself)
{
    TListeProxiesServicesInvocables liste;
    // The reference returned here is dropped at the end of the statement. The service can still be
    // reached on the next line because its registration in the list keeps it alive.
    CreerRef<TServiceEssai>(&liste);
    Ref<IServiceEssai> service = liste.GetService<IServiceEssai>();
    ASSERT_TRUE(service);
    EXPECT_EQ(service->Valeur(), 42);
    // A proxy without implementation stands for the service itself: one that lacks the
    // service's interface gives nil, and no error.
    Ref<IProxyServiceInvocable> seul = Proxy(IServiceEssai::IID, TypesClientTous);
    // Uses the IID of the service registered above, so it replaces that service's proxy rather
    // than standing beside it.
    liste.AjouterProxy(seul.get());
    EXPECT_FALSE(liste.GetService<IServiceEssai>());
}

TEST(ProxyServiceInvocable, TravelsAsItsGuidAndWhetherItMayBeCalledWithoutWaiting)
{
    Ref<TProxyServiceInvocable> proxy = CreerRef<TProxyServiceLocal>(GuidC, TypesClientBaseUtilisateurs, true);
    TBanc banc;
    banc.F()->EcrireInterface(static_cast<IProxyServiceInvocable*>(proxy.get()), TFSTout::Classe());
    const auto guid = GUIDVersOctets(GuidC);
    // The class name's length, 18, on four bytes, then its 18 letters in upper case: 22 bytes. The
    // 16 bytes of the GUID and one byte for the call without waiting make 39. The size 22 has to
    // be written out, because a QByteArray built from the bare literal would stop at the first
    // zero byte, right after the 18.
    const QByteArray attendu = QByteArray("\x12\x00\x00\x00TPROXYSERVICELOCAL", 22) +
                               QByteArray(reinterpret_cast<const char*>(guid.data()), 16) + QByteArray(1, 1);
    EXPECT_EQ(banc.Flux.Octets(), attendu);

    TBanc lecture(attendu);
    Ref<IProxyServiceInvocable> lu = Supports<IProxyServiceInvocable>(lecture.F()->LireInterface(TFSTout::Classe()));
    ASSERT_TRUE(lu);
    TGUID guidLu;
    lu->GetGuidService(guidLu);
    EXPECT_EQ(guidLu, GuidC);
    EXPECT_TRUE(lu->GetAsynchronePossible());
    EXPECT_EQ(lu->GetTypesClient(), TypesClientTous) << "the mask does not travel";
}

TEST(ProxyServiceInvocable, ALocalProxyRefusesRemoteCalls)
{
    Ref<TProxyServiceLocal> proxy = CreerRef<TProxyServiceLocal>(GuidA);
    // These are the defaults of a proxy built from a GUID alone: for local callers only, and to be
    // waited for. A service that registers without saying more is therefore not offered to remote
    // clients.
    EXPECT_EQ(proxy->GetTypesClient(), TypesClientLocal);
    EXPECT_FALSE(proxy->GetAsynchronePossible());
    EXPECT_FALSE(proxy->SansParametreSortant());
    TByteDynArray resultat;
    try {
        proxy->Invoquer(3, nullptr, TByteDynArray(), resultat);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("L'invocation à distance n'est pas autorisée pour ce type de service"));
    }
}

TEST(ServiceGestionProxies, HandsOutTheProxiesOfTheClientsKind)
{
    // This kind of list already contains its proxy-management service; with a plain
    // TListeProxiesServicesInvocables the next test has to create one.
    TListeProxiesServicesApplicatifServeur liste;
    Ref<IServiceGestionProxies> gestion = liste.GetService<IServiceGestionProxies>();
    ASSERT_TRUE(gestion);
    Ref<IProxyServiceInvocable> base = Proxy(GuidB, TypesClientBaseUtilisateurs);
    liste.AjouterProxy(base.get());

    TypeTableauProxies proxies, notifications;
    Ref<IGestionDonneesAnnexes> annexes;
    gestion->RecupererProxies(16, proxies, annexes, notifications);
    EXPECT_EQ(Pointeurs(proxies), std::vector<IProxyServiceInvocable*>{base.get()});
    EXPECT_EQ(notifications.size(), 0u) << "no multiple-invoker manager";
    EXPECT_FALSE(annexes);

    // The management service has a local mask, so it was absent from the answer for type 16 and is
    // alone in this one. The table is replaced at each call: base, returned just before, is gone.
    gestion->RecupererProxies(0x80000000u, proxies, annexes, notifications);
    ASSERT_EQ(proxies.size(), 1u);
    TGUID guid;
    proxies[0]->GetGuidService(guid);
    EXPECT_EQ(guid, IServiceGestionProxies::IID);
}

TEST(ServiceGestionProxies, NotificationProxiesComeFromTheirOwnList)
{
    TListeProxiesServicesInvocables liste;
    TListeProxiesServicesInvocables notifications;
    Ref<IProxyServiceInvocable> notification = Proxy(GuidA, TypesClientBaseUtilisateurs);
    notifications.AjouterProxy(notification.get());
    // The service registers itself in the first list and takes notification proxies from the
    // second. Being local, it does not show up for type 16, hence the empty table of proxies
    // below.
    CreerRef<TServiceGestionProxies>(&liste, &notifications);
    TypeTableauProxies proxies, notif;
    Ref<IGestionDonneesAnnexes> annexes;
    liste.GetService<IServiceGestionProxies>()->RecupererProxies(16, proxies, annexes, notif);
    EXPECT_EQ(proxies.size(), 0u);
    EXPECT_EQ(Pointeurs(notif), std::vector<IProxyServiceInvocable*>{notification.get()});
    // Bit 4 is not in the mask of the notification proxy, and the table must be emptied even
    // though it still held that proxy from the previous call.
    liste.GetService<IServiceGestionProxies>()->RecupererProxies(4, proxies, annexes, notif);
    EXPECT_EQ(notif.size(), 0u);
}

// --- interlocutors --------------------------------------------------------------------------

TEST(Interlocuteur, ProxyListsByNetworkIdentity)
{
    Ref<TInterlocuteur> interlocuteur = CreerRef<TInterlocuteur>(2, TComportementLocal::Classe());
    EXPECT_EQ(interlocuteur->GetListeProxies(TGUID{}), nullptr) << "no current list, no error";

    TListeProxiesServicesInvocables a(GuidA);
    TListeProxiesServicesInvocables b(GuidB);
    TListeProxiesServicesInvocables doublon(GuidA);
    interlocuteur->AjouterListeProxies(&a);
    // Nil must be accepted without an error here, as in the removal further down.
    interlocuteur->AjouterListeProxies(nullptr);
    // Through the interface a publishing base uses.
    Ref<IInterlocuteurPublication> publication = Supports<IInterlocuteurPublication>(interlocuteur);
    ASSERT_TRUE(publication);
    publication->AjouterListeProxies(&b);
    EXPECT_EQ(interlocuteur->GetListeProxies(GuidA), &a);
    EXPECT_EQ(interlocuteur->GetListeProxies(GuidB), &b);
    // doublon carries GuidA, which a already holds. The addition is refused and a remains the list
    // found under that identity, unlike a proxy, where the newcomer replaces the old one.
    EXPECT_THROW(interlocuteur->AjouterListeProxies(&doublon), EListError);
    EXPECT_EQ(interlocuteur->GetListeProxies(GuidA), &a);

    publication->SupprimerListeProxies(&b);
    // b has just been removed through the other interface; removing a list that is no longer there
    // must not raise. Looking it up by GUID, on the other hand, does.
    interlocuteur->SupprimerListeProxies(&b);
    interlocuteur->SupprimerListeProxies(nullptr);
    try {
        interlocuteur->GetListeProxies(GuidB);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Liste proxies non recensée {AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"));
    }
}

TEST(Interlocuteur, BroadcastFlagsChooseTheRecipients)
{
    Ref<TCommuniquantEssai> communiquant = CreerRef<TCommuniquantEssai>();
    Ref<TInterlocuteurDiffusionTCP> diffusion = CreerRef<TInterlocuteurDiffusionTCP>(8, communiquant.get(), nullptr);
    // Three bits count, tested in the order 0x20, 0x40, 0x80, and the first one set decides. 0x60
    // holds 0x20 and 0x40 and goes to all connected; 0xC0 holds 0x40 and 0x80 and goes to all
    // logged in; 0x80 wins only when alone. With none of them, as in 0 or 0x1F, the order goes to
    // all connected, and so it does with -1, where every bit is set.
    const std::pair<int32_t, TypeGenreEchange> cas[] = {
        {0x60, TypeGenreEchange::GE_TousConnectes},
        {0xC0, TypeGenreEchange::GE_TousLogues},
        {0x80, TypeGenreEchange::GE_TousLoguesAvecBasePublieeDemandee},
        {0, TypeGenreEchange::GE_TousConnectes},
        {0x20, TypeGenreEchange::GE_TousConnectes},
        {0x40, TypeGenreEchange::GE_TousLogues},
        {0xE0, TypeGenreEchange::GE_TousConnectes},
        {0x1F, TypeGenreEchange::GE_TousConnectes},
        {-1, TypeGenreEchange::GE_TousConnectes},
    };
    for (auto [drapeaux, genre] : cas) {
        TypeInfosEchange destination = diffusion->GetDestination(drapeaux);
        EXPECT_EQ(destination.Genre, genre) << drapeaux;
        EXPECT_EQ(destination.IdentConnexion, 0);
    }
    EXPECT_EQ(diffusion->Transport(), TransportTcp);

    Ref<TInterlocuteurClientUnique> unique =
        CreerRef<TInterlocuteurClientUnique>(4, communiquant.get(), TransportTcp, 12);
    // An interlocutor for a single client disregards the flags: the destination is connection 12
    // whatever they are.
    for (int32_t drapeaux : {0, 0x20, 0x40, 0x80, -1}) {
        TypeInfosEchange destination = unique->GetDestination(drapeaux);
        EXPECT_EQ(destination.IdentConnexion, 12);
        EXPECT_EQ(destination.Genre, TypeGenreEchange::GE_Unique);
    }
}

TEST(Interlocuteur, OrdersGoThroughTheEndpointToTheDestination)
{
    Ref<TCommuniquantEssai> communiquant = CreerRef<TCommuniquantEssai>();
    Ref<IInterlocuteur> diffusion = CreerInterlocuteurDiffusionTCP(8, communiquant.get(), nullptr);
    EXPECT_EQ(diffusion->GetComportementParDefaut(), TComportementAsynchrone::Classe());

    TObjetPossede<TCommandeEssaiInterlocuteur> commande(Creer<TCommandeEssaiInterlocuteur>(diffusion.get()));
    Ref<IResultat> reponse;
    // No behaviour is given, so the interlocutor's default applies, here the asynchronous one. The
    // flags 0x40 serve twice: they choose the destination and are passed on unchanged as
    // authorisations.
    commande->Executer(nullptr, 0x40, reponse);
    // The same command object is sent a second time in the other mode. Its last byte goes from 0
    // to 1, so whether an answer is awaited has to be settled at each send, not when the command
    // is created.
    commande->Executer(TComportementSynchrone::Classe(), 0x20, reponse);
    ASSERT_EQ(communiquant->Envois.size(), 2u);
    const auto& asynchrone = communiquant->Envois[0];
    EXPECT_FALSE(asynchrone.Synchrone);
    EXPECT_EQ(asynchrone.Transport, TransportTcp);
    EXPECT_EQ(asynchrone.Destination.Genre, TypeGenreEchange::GE_TousLogues);
    EXPECT_EQ(asynchrone.Autorisations, 0x40);
    EXPECT_EQ(asynchrone.Requete.back(), char(0)) << "a command sent asynchronously awaits no answer";
    const auto& synchrone = communiquant->Envois[1];
    EXPECT_TRUE(synchrone.Synchrone);
    EXPECT_EQ(synchrone.Destination.Genre, TypeGenreEchange::GE_TousConnectes);
    EXPECT_EQ(synchrone.Requete.back(), char(1));
}

TEST(Interlocuteur, NothingIsSentWithoutAnActiveTcpSide)
{
    Ref<TCommuniquantEssai> communiquant = CreerRef<TCommuniquantEssai>();
    communiquant->ActifTcp = false;
    communiquant->ActifUdp = true;
    struct Cas
    {
        ICommuniquantReseau* Communiquant;
        uint8_t Transport;
        TClass Comportement;
    };
    // The first row asks for UDP while the UDP side is active, and is still refused: sending
    // requires the TCP side whatever the transport. A nil endpoint leads to the same error instead
    // of a crash.
    const Cas cas[] = {
        {communiquant.get(), TransportUdp, TComportementAsynchrone::Classe()},
        {communiquant.get(), TransportTcp, TComportementSynchrone::Classe()},
        {nullptr, TransportTcp, TComportementAsynchrone::Classe()},
        {nullptr, TransportTcp, TComportementSynchrone::Classe()},
    };
    for (const Cas& c : cas) {
        Ref<IInterlocuteur> unique = CreerInterlocuteurClientUnique(3, c.Communiquant, c.Transport, 5);
        TObjetPossede<TCommandeEssaiInterlocuteur> commande(Creer<TCommandeEssaiInterlocuteur>(unique.get()));
        Ref<IResultat> reponse;
        commande->Executer(c.Comportement, 0, reponse);
        // The failure comes back as a result, not as an exception, and does so in asynchronous
        // mode as well, where a caller might expect no result at all.
        ASSERT_TRUE(reponse);
        EXPECT_TRUE(reponse->EstErreur());
        EXPECT_EQ(reponse->GetMessage(), QStringLiteral("Tentative d'envoi sur connexion close"));
    }
    EXPECT_TRUE(communiquant->Envois.empty());
}

TEST(Interlocuteur, ConnectedFollowsTheTransportsSide)
{
    Ref<TCommuniquantEssai> communiquant = CreerRef<TCommuniquantEssai>();
    struct Cas
    {
        bool AvecCommuniquant;
        uint8_t Transport;
        bool Udp;
        bool Tcp;
        bool Connecte;
    };
    // Unlike sending, EstConnecte looks at the side of its own transport, so UDP alone is enough
    // for a UDP interlocutor. Transport 2 belongs to neither side and is never connected, even
    // with both active.
    const Cas cas[] = {
        {false, TransportTcp, true, true, false}, {true, TransportUdp, true, false, true},
        {true, TransportUdp, false, true, false}, {true, TransportTcp, false, true, true},
        {true, TransportTcp, true, false, false}, {true, 2, true, true, false},
    };
    for (const Cas& c : cas) {
        communiquant->ActifUdp = c.Udp;
        communiquant->ActifTcp = c.Tcp;
        Ref<TInterlocuteurClientUnique> unique =
            CreerRef<TInterlocuteurClientUnique>(1, c.AvecCommuniquant ? communiquant.get() : nullptr, c.Transport, 1);
        EXPECT_EQ(unique->EstConnecte(), c.Connecte) << int(c.Transport) << c.Udp << c.Tcp;
    }
}

TEST(GestionnaireInterlocuteurs, OneInterlocutorUnderSeveralIdentifiers)
{
    Ref<TGestionnaireInterlocuteurs> gestionnaire = CreerRef<TGestionnaireInterlocuteurs>();
    // The temporary reference made by CreerRef lives until the end of this statement, so
    // interlocuteur has taken its own before the first one lets go.
    Ref<IInterlocuteur> interlocuteur(static_cast<TInterlocuteur*>(CreerRef<TInterlocuteur>(3, nullptr).get()));
    gestionnaire->Ajouter({3, 5}, interlocuteur.get());
    Ref<IInterlocuteur> lu;
    gestionnaire->GetInterlocuteur(3, lu);
    EXPECT_EQ(lu.get(), interlocuteur.get());
    gestionnaire->GetInterlocuteur(5, lu);
    EXPECT_EQ(lu.get(), interlocuteur.get());
    // 3 and 5 are two separate identifiers, not the ends of a range. lu still held the
    // interlocutor from the previous lookup, so the search must also set it to nil when it finds
    // nothing.
    gestionnaire->GetInterlocuteur(4, lu);
    EXPECT_FALSE(lu);

    // A duplicate raises; the identifiers before it stay added.
    Ref<IInterlocuteur> autre(static_cast<TInterlocuteur*>(CreerRef<TInterlocuteur>(6, nullptr).get()));
    EXPECT_THROW(gestionnaire->Ajouter({6, 5, 7}, autre.get()), EListError);
    gestionnaire->GetInterlocuteur(6, lu);
    EXPECT_EQ(lu.get(), autre.get());
    gestionnaire->GetInterlocuteur(5, lu);
    EXPECT_EQ(lu.get(), interlocuteur.get());
    // 7 stood after the duplicate 5 and was never reached, so an addition that raises leaves its
    // work half done.
    gestionnaire->GetInterlocuteur(7, lu);
    EXPECT_FALSE(lu);

    gestionnaire->Vider();
    gestionnaire->GetInterlocuteur(3, lu);
    EXPECT_FALSE(lu);
}

// The process's manager: the broadcast interlocutor 8 and its list, and the diffusion of a
// database's commands to interlocutor 1.
TEST(GestionnaireInterlocuteurs, TheRegisteredManagerServesTheProcess)
{
    Ref<IGestionnaireInterlocuteurs> gestionnaire = GetGestionnaireInterlocuteurs();
    ASSERT_TRUE(gestionnaire) << "registered at start-up";
    Ref<TCommuniquantEssai> communiquant = CreerRef<TCommuniquantEssai>();
    auto* applicatif = new TListeProxiesServicesApplicatifServeur();
    gestionnaire->Ajouter(
        {IdentifiantInterlocuteurDiffusion},
        CreerInterlocuteurDiffusionTCP(IdentifiantInterlocuteurDiffusion, communiquant.get(), applicatif).get());
    gestionnaire->Ajouter(
        {IdentifiantInterlocuteurNotifications},
        CreerInterlocuteurClientUnique(IdentifiantInterlocuteurNotifications, communiquant.get(), TransportTcp, 9)
            .get());
    EXPECT_EQ(ListeProxiesInterlocuteur(IdentifiantInterlocuteurDiffusion), applicatif);
    // An interlocutor registered without a list and an unknown number such as 99 both give nil; a
    // caller cannot tell the two apart from this answer.
    EXPECT_EQ(ListeProxiesInterlocuteur(IdentifiantInterlocuteurNotifications), nullptr);
    EXPECT_EQ(ListeProxiesInterlocuteur(99), nullptr);

    const uint8_t octets[] = {7, 8, 9};
    DiffuserCommandesModification(0x20, {{TByteDynArray(octets, 3), ActionsFichierEtClients}});
    ASSERT_EQ(communiquant->Envois.size(), 1u);
    const auto& envoi = communiquant->Envois[0];
    EXPECT_FALSE(envoi.Synchrone);
    EXPECT_EQ(envoi.Autorisations, 0x20);
    EXPECT_EQ(envoi.Destination.IdentConnexion, 9);
    // The request closes with the length 3 on four bytes and the three octets unchanged. The size
    // 8 is explicit because the literal begins with a zero byte.
    EXPECT_TRUE(envoi.Requete.endsWith(QByteArray("\x00\x03\x00\x00\x00\x07\x08\x09", 8)));
    // The manager belongs to the process: whatever stayed in it would keep communiquant referenced
    // and be found by the tests that run afterwards.
    gestionnaire->Vider();
}

} // namespace orv
