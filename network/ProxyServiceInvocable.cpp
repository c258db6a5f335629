/*
 * Carries calls of a service interface as bytes between a caller and an implementation. On the
 * calling side, the generated interface catches a call and gives it to its proxy, which has it
 * serialised, sends the bytes through its invoker and puts the answer back into the call; on the
 * serving side, Invoquer decodes the bytes and runs the method on FImplementation. Both directions
 * go through the local description that SetInfoService prepares, so it must have succeeded before
 * the first call. Services register their proxies in a list once built, and the multiple-invoker
 * manager links proxies to invokers in one of two directions.
 */
#include "network/ProxyServiceInvocable.h"

#include "foundation/TraceSimple.h"
#include "platform/text/Format.h"
#include "serialisation/AppelServiceInvocable.h"
#include "serialisation/InfoServiceInvocable.h"
#include "serialisation/SerialisationAuto.h"

namespace orv {

TProxyServiceInvocable::TProxyServiceInvocable(bool AAutoLiberation) : TObjetSerialisable(AAutoLiberation) {}

TProxyServiceInvocable::TProxyServiceInvocable(const TGUID& AGuidService, int32_t ATypesClient,
                                               bool AAsynchronePossible)
    : TObjetSerialisable(true), FGuidService(AGuidService), FTypesClient(ATypesClient),
      FAsynchronePossible(AAsynchronePossible)
{}

// Has a body that raises instead of being pure virtual: a descendant that forgets to override it
// compiles, and fails when it is called.
void TProxyServiceInvocable::Invoquer(int32_t, IContexteSerialisation*, const TByteDynArray&, TByteDynArray&)
{
    throw EAbstractError();
}

bool TProxyServiceInvocable::SansParametreSortant()
{
    throw EAbstractError();
}

void TProxyServiceInvocable::TransfererChamps(TChampsPersistants& AChamps)
{
    // The order counts when reading: the service's GUID has to be in FGuidService before the
    // generic proxy reads its description, which it compares with that GUID. FTypesClient is not
    // transferred here.
    TObjetSerialisable::TransfererChamps(AChamps);
    AChamps.Trace(QStringLiteral("Classe"), ClassName());
    AChamps.Champ(QStringLiteral("Service"), FGuidService);
    AChamps.Champ(QStringLiteral("AsynchronePossible"), FAsynchronePossible);
}

void TProxyServiceInvocable::SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TChampsPersistants::Tracer(*this, AFormateur, AFormat);
}

TProxyServiceLocal::TProxyServiceLocal(const TGUID& AGuidService)
    : TProxyServiceInvocable(AGuidService, TypesClientLocal, false)
{}

void TProxyServiceLocal::Invoquer(int32_t, IContexteSerialisation*, const TByteDynArray&, TByteDynArray&)
{
    // Refused before the parameters are looked at: a local proxy does not run calls that arrive as
    // bytes.
    throw Exception(ProxyServiceInvocable_RS_InvocationDistanteInterdite());
}

namespace {

TByteDynArray VersOctets(const QByteArray& AOctets)
{
    return TByteDynArray(reinterpret_cast<const uint8_t*>(AOctets.constData()), int32_t(AOctets.size()));
}

QByteArray VersQByteArray(const TByteDynArray& AOctets)
{
    // This QByteArray constructor copies the bytes, so the answer outlives the local array it is
    // made from in AppelerADistance.
    return QByteArray(reinterpret_cast<const char*>(AOctets.data()), AOctets.Length());
}

// The description of this program's interface for AInfoService: itself when built here; for one
// read from a stream, the description of the listed interface of that GUID, which must describe
// the same calls.
Ref<IInfoServiceInvocable> DescriptionDeCeProgramme(IInfoServiceInvocable* AInfoService)
{
    // A native interface marks a description built in this program; it needs no comparison and is
    // returned as it is.
    if (AInfoService->GetInterfaceNative() != nullptr)
        return Ref<IInfoServiceInvocable>(AInfoService);
    const TTypeInfo* type = TRegistreInterfacesInvocables::Trouver(AInfoService->GetGuidService());
    if (type == nullptr)
        throw Exception(
            InterfaceInvocable_RS_InterfaceNonRecensee_S().arg(GUIDToString(AInfoService->GetGuidService())));
    Ref<IInfoServiceInvocable> locale(CreerRef<TInfoServiceInvocableAuto>(type));
    // The description that was read serves for the lookup, this comparison and the error text.
    // What is returned is the one built from this program's type, so the layout of a call does not
    // come from the stream.
    if (!DescriptionsCompatibles(AInfoService, locale.get()))
        throw Exception(ConcentrateurDInterface_RS_DescriptionDifferente_S().arg(AInfoService->GetNomService()));
    return locale;
}

} // namespace

void TConcentrateurServiceInvocable::TraiterAppelIInterface(int32_t ANumeroMethode, TCadreAppel* AAppel)
{
    // Methods 0 to 2 are IInterface's own (query, add reference, release) and are answered here.
    // Number 3, the first a service adds, goes out through the proxy.
    if (ANumeroMethode <= 2)
        TConcentrateurDInterface::TraiterAppelIInterface(ANumeroMethode, AAppel);
    else
        FProxy->AppelerADistance(ANumeroMethode, *AAppel);
}

TProxyGeneriqueServiceInvocable::TProxyGeneriqueServiceInvocable(bool AAutoLiberation)
    : TProxyServiceInvocable(AAutoLiberation)
{
    // Made before a description is known, so that a proxy about to be read from a stream has it
    // too; SetInfoService prepares it later. It is held by a plain pointer and freed in the
    // destructor.
    FConcentrateur = Creer<TConcentrateurServiceInvocable>(this);
    FConcentrateur->SetConteneur(AsIInterface(), false);
}

TProxyGeneriqueServiceInvocable::TProxyGeneriqueServiceInvocable(IInfoServiceInvocable* AInfoService,
                                                                 int32_t ATypesClient, bool AAsynchronePossible)
    : TProxyGeneriqueServiceInvocable(true)
{
    FGuidService = AInfoService->GetGuidService();
    FTypesClient = ATypesClient;
    FAsynchronePossible = AAsynchronePossible;
    // The delegated constructor has completed by now, so if this raises, the destructor still runs
    // and frees the generated interface.
    SetInfoService(AInfoService);
}

TProxyGeneriqueServiceInvocable::~TProxyGeneriqueServiceInvocable()
{
    // Freed first, while the description it was initialised with is still held by
    // FInfoServiceLocale.
    TObject::Free(FConcentrateur);
    FInfoServiceLocale = nullptr;
    FInfoService = nullptr;
}

void TProxyGeneriqueServiceInvocable::SetInfoService(IInfoServiceInvocable* AInfoService)
{
    if (AInfoService == nullptr)
        throw EInvalidPointer(ProxyGeneriqueServiceInvocable_RS_SansDescription());
    // Holds the description through the whole change, even if the caller's pointer has no other
    // reference than the field replaced below.
    Ref<IInfoServiceInvocable> garde(AInfoService);
    Ref<IInfoServiceInvocable> locale = DescriptionDeCeProgramme(AInfoService);
    FConcentrateur->Initialiser(locale.get());
    // Both fields change last: the steps above may raise, and the proxy then keeps its previous
    // pair, which must stay matched.
    FInfoServiceLocale = locale;
    FInfoService = garde;
}

IInfoServiceInvocable* TProxyGeneriqueServiceInvocable::DescriptionLocale() const
{
    // Raises rather than returning null, so callers use the result without a test of their own.
    if (!FInfoServiceLocale)
        throw EInvalidOperation(ProxyGeneriqueServiceInvocable_RS_SansDescription());
    return FInfoServiceLocale.get();
}

bool TProxyGeneriqueServiceInvocable::ObtenirInterface(const TGUID& AIID, void*& AInterface)
{
    AInterface = nullptr;
    if (orv_detail::TrouverInterface<TProxyGeneriqueServiceInvocable, IAvecInfoServiceInvocable>(this, AIID,
                                                                                                 AInterface))
        return true;
    if (TProxyServiceInvocable::ObtenirInterface(AIID, AInterface))
        return true;
    // Until a description is set, the service's GUID is not answered and the request fails with
    // AInterface null.
    if (FInfoServiceLocale && AIID == FInfoServiceLocale->GetGuidService())
        return FConcentrateur->ObtenirInterface(AIID, AInterface);
    return false;
}

bool TProxyGeneriqueServiceInvocable::SansParametreSortant()
{
    return DescriptionLocale()->AucunRetour(true);
}

void TProxyGeneriqueServiceInvocable::Invoquer(int32_t AIndiceMethode, IContexteSerialisation* AContexte,
                                               const TByteDynArray& AParametres, TByteDynArray& AResultat)
{
    IInfoServiceInvocable* description = DescriptionLocale();
    if (!FImplementation)
        throw Exception(
            Format(ProxyGeneriqueServiceInvocable_RS_SansImplementation_S(), {description->GetNomService()}));
    // The answer is built apart: AResultat is assigned on success, while after a failed method the
    // bytes travel inside the exception. The sign of the status decides: S_FALSE (1) counts as
    // success, E_FAIL (0x80004005, negative as a signed 32-bit value) raises.
    TByteDynArray reponse;
    HRESULT statut = S_OK;
    // The parameters are read where they lie: they outlive the call.
    const QByteArray parametres =
        QByteArray::fromRawData(reinterpret_cast<const char*>(AParametres.data()), AParametres.Length());
    // The namespace must be written out, as the member of the same name would otherwise hide this
    // function.
    orv::Invoquer(description, FImplementation.get(), AIndiceMethode, AContexte, reponse, parametres, &statut);
    // A safecall method that failed has made its changes in part: its transaction must not be
    // validated, though its answer (the failure code) still goes back.
    if (statut < 0)
        throw EAppelEchoueAvecReponse(reponse);
    AResultat = reponse;
}

void TProxyGeneriqueServiceInvocable::AppelerADistance(int32_t ANumeroMethode, TCadreAppel& AAppel)
{
    IInfoServiceInvocable* description = DescriptionLocale();
    // A reference of its own keeps the invoker alive until the call ends, even if the proxy's
    // field is changed meanwhile.
    Ref<IInvocateurService> invocateur = FInvocateur;
    if (!invocateur)
        throw Exception(Format(ProxyGeneriqueServiceInvocable_RS_SansInvocateur_S(), {description->GetNomService()}));
    // The proxy may lose its last other reference during the call.
    Ref<IInterface> garde(AsIInterface());
    Ref<IContexteSerialisation> contexte;
    invocateur->GetContexteSerialisation(contexte);
    const TGUID guid = FGuidService;
    const bool asynchronePossible = FAsynchronePossible;
    // The function passed here receives the serialised request and returns the answer's bytes,
    // from which the out-values are put back. It captures local variables by reference, so it must
    // not be kept beyond this call.
    AppelerParCadre(description, ANumeroMethode, AAppel, contexte.get(),
                    [&](int32_t AIndice, const QByteArray& ARequete, int32_t AAutorisationsSpeciales) {
                        TByteDynArray resultat;
                        invocateur->Invoquer(guid, AIndice, VersOctets(ARequete), AAutorisationsSpeciales,
                                             asynchronePossible, resultat);
                        return VersQByteArray(resultat);
                    });
}

void TProxyGeneriqueServiceInvocable::TransfererChamps(TChampsPersistants& AChamps)
{
    TProxyServiceInvocable::TransfererChamps(AChamps);
    IFormatter* formateur = AChamps.Formateur();
    switch (AChamps.Sens()) {
    case TypeSensChamps::scEcriture:
        // Called for its check alone: it raises when there is no description, before FInfoService
        // is used.
        DescriptionLocale();
        // Writes the description the proxy was given, not the local one: a proxy that came from a
        // stream is passed on with the description it arrived with.
        FInfoService->Serialiser(formateur, AChamps.Format());
        break;
    case TypeSensChamps::scLecture: {
        Ref<IInfoServiceInvocable> lue(CreerRef<TInfoServiceInvocable>());
        lue->Deserialiser(formateur, AChamps.Format());
        // The proxy is registered under its own GUID: a description of another service would
        // put calls of one interface under the key of another.
        if (!(lue->GetGuidService() == FGuidService))
            throw EReadError();
        // Also matches what was read against this program's interface; a mismatch raises and the
        // reading fails.
        SetInfoService(lue.get());
        break;
    }
    // Unlike writing, a trace accepts a proxy that has no description yet and leaves the group
    // out.
    case TypeSensChamps::scTrace:
        if (FInfoService)
            AChamps.Groupe(QStringLiteral("InfoService"),
                           [&] { FInfoService->SerialiserPourTrace(formateur, AChamps.Format()); });
        break;
    }
}

TServiceInvocable::TServiceInvocable(TListeProxiesServicesInvocables* AListeProxies)
    : TObjetInterfacable(true), FListeProxies(AListeProxies)
{}

void TServiceInvocable::AfterConstruction()
{
    TObjetInterfacable::AfterConstruction();
    // Called here and not in the constructor, where C++ would not reach the descendant's override.
    DeclarerProxies();
}

void TServiceInvocable::RecenserProxy(IProxyServiceInvocable* AProxy)
{
    // The implementation is set before the proxy enters the list, so that one found there can
    // already serve calls.
    AProxy->SetImplementation(AsIInterface());
    FListeProxies->AjouterProxy(AProxy);
}

TServiceGestionProxies::TServiceGestionProxies(TListeProxiesServicesInvocables* AListeProxies,
                                               TListeProxiesServicesInvocables* AListeNotifications)
    : TServiceInvocable(AListeProxies), FListeNotifications(AListeNotifications)
{}

void TServiceGestionProxies::DeclarerProxies()
{
    Ref<IInfoServiceInvocable> description(
        CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceGestionProxies>>()));
    RecenserProxy(CreerRef<TProxyGeneriqueServiceInvocable>(description.get(), TypesClientLocal, false).get());
}

void TServiceGestionProxies::RecupererProxies(uint32_t ATypeDeClient, TypeTableauProxies& ATableauProxies,
                                              Ref<IGestionDonneesAnnexes>& AGestion,
                                              TypeTableauProxies& ATableauProxiesNotif)
{
    // The results are emptied first, so variables reused by the caller keep nothing from an
    // earlier call. The notification table stays empty when the service was given no notification
    // list.
    ATableauProxies.clear();
    AGestion = nullptr;
    ATableauProxiesNotif.clear();
    ATableauProxies = FListeProxies->TableauProxies(ATypeDeClient);
    AGestion = FListeProxies->GetGestionDonneesAnnexes();
    if (FListeNotifications)
        ATableauProxiesNotif = FListeNotifications->TableauProxies(ATypeDeClient);
}

TListeProxiesServicesApplicatifServeur::TListeProxiesServicesApplicatifServeur()
{
    // The service lives by the reference its proxy, registered in this list, holds on it.
    CreerRef<TServiceGestionProxies>(this, nullptr);
}

namespace {

// Finds the invoker from the proxy's description. A proxy that cannot supply one raises with its
// GUID in the message, and an invoker of another class raises EInvalidCast.
TObjInvocateurMultipleInterface* InvocateurDuProxy(TGestionnaireInvocateursMultiples& AGestionnaire,
                                                   IProxyServiceInvocable* AProxy)
{
    Ref<IAvecInfoServiceInvocable> avecInfo = Supports<IAvecInfoServiceInvocable>(AProxy);
    Ref<IInfoServiceInvocable> description = avecInfo ? avecInfo->GetInfoService() : Ref<IInfoServiceInvocable>();
    if (!description) {
        TGUID guid;
        AProxy->GetGuidService(guid);
        throw Exception(Format(ProxyServiceInvocable_RS_ProxySansDescription(), {GUIDToString(guid)}));
    }
    Ref<IInvocateurMultiple> invocateur = AGestionnaire.GetInvocateurService(description.get());
    auto* invocateurInterface = dynamic_cast<TObjInvocateurMultipleInterface*>(invocateur.get());
    if (invocateurInterface == nullptr)
        throw EInvalidCast();
    // The manager's cache holds the invoker.
    return invocateurInterface;
}

} // namespace

TGestionnaireInvocateursMultiplesCS::TGestionnaireInvocateursMultiplesCS()
    : FListeProxies(Creer<TListeProxiesServicesInvocables>())
{}

TGestionnaireInvocateursMultiplesCS::~TGestionnaireInvocateursMultiplesCS()
{
    // An exception leaving a destructor would end the program, so a failure to detach the proxies
    // is traced and goes no further.
    try {
        ViderListeProxies();
    } catch (...) {
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("ViderListeProxies"));
    }
}

void TGestionnaireInvocateursMultiplesCS::AjouterProxy(IProxyServiceInvocable* AProxy,
                                                       TypeAssocProxyInvocateurMultiple AAssoc)
{
    if (AProxy == nullptr)
        throw EInvalidPointer();
    // Looked up before the list is touched: a proxy without a description is refused and the list
    // stays unchanged.
    TObjInvocateurMultipleInterface* invocateur = InvocateurDuProxy(*this, AProxy);
    FListeProxies->AjouterProxy(AProxy);
    // Two directions: either a call received by the proxy goes to the invoker's multicast
    // interface, or the proxy becomes one of the targets the invoker calls.
    if (AAssoc == TypeAssocProxyInvocateurMultiple::apiProxyDelencheInvocateur)
        AProxy->SetImplementation(invocateur->GetInterfaceMulticast().get());
    else
        invocateur->AjouterCible(AProxy);
}

void TGestionnaireInvocateursMultiplesCS::ViderListeProxies()
{
    for (const Ref<IProxyServiceInvocable>& proxy : FListeProxies->TableauProxies(0xFFFFFFFFu)) {
        Ref<IInterface> implementation;
        proxy->GetImplementation(implementation);
        // Whether an implementation is set tells which link AjouterProxy made: if so it is
        // cleared, otherwise the proxy is withdrawn from its invoker's targets. Code that sets or
        // clears an implementation in between would mislead this test.
        if (implementation)
            proxy->SetImplementation(nullptr);
        else
            InvocateurDuProxy(*this, proxy.get())->EnleverCible(proxy.get());
    }
    // Emptied after the links are cut; if a detachment raises, this line is not reached.
    FListeProxies->Vider();
}

// Must run before a proxy is read from a stream, as reading relies on both the class names and the
// interface registered here.
void InitialiserUniteProxyServiceInvocable()
{
    // Proxies travel by class name.
    for (TClass classe :
         {TProxyServiceInvocable::Classe(), TProxyServiceLocal::Classe(), TProxyGeneriqueServiceInvocable::Classe()})
        TObjetSerialisable::GetMetaInfoClasse(classe);
    // Its proxy may be read from a stream, so the interface is known by its GUID.
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceGestionProxies>>());
}

void FinaliserUniteProxyServiceInvocable()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceGestionProxies>>());
}

} // namespace orv
