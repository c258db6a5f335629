#include "network/OrdreInvocationService.h"

#include "network/FabriqueOrdresReseau.h"
#include "network/Interlocuteur.h"
#include "network/ProxyServiceInvocable.h"
#include "platform/stream/Stream.h"
#include "platform/text/Format.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/BorneTextesLus.h"
#include "tables/file/GestionDonneesAnnexesBaseXi.h"
#include "tables/file/ListeProxiesServicesInvocables.h"

#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <cstring>

namespace orv {

namespace {

// A large call read by a worker (PreparerOrdreInvocationService): its blocks are taken without
// filling them from the stream in memory it is read from, their copies left to the
// preparation's sequel, which gives its worker back between pieces. Zero-filled and copied at
// once, 190 MiB of parameters held a worker 1-5 s in one piece.
struct TypeLectureDifferee
{
    const TMemoryStream* Flux = nullptr;
    std::vector<TPreparationOrdreInvocation::TypeCopie>* Copies = nullptr;
};
thread_local TypeLectureDifferee* LectureDifferee = nullptr;

// A byte block: its length, then its bytes; read, the length is bounded by the bytes left. The
// trace shows the length only.
void Bloc(TChampsPersistants& AChamps, const QString& ANom, TByteDynArray& ABloc)
{
    if (AChamps.EnTrace()) {
        int32_t taille = ABloc.Length();
        AChamps.Champ(ANom, taille);
        return;
    }
    int32_t taille = ABloc.Length();
    AChamps.Nombre(taille, 1);
    IFormatter* formateur = AChamps.Formateur();
    if (!AChamps.EnLecture()) {
        if (taille > 0)
            formateur->WriteBuffer(ABloc.data(), taille);
        return;
    }
    TStream* flux = formateur->GetFlux();
    if (LectureDifferee != nullptr && taille > 0 && flux == LectureDifferee->Flux && flux->Restant() >= taille) {
        TByteDynArray lu = TByteDynArray::NonInitialise(taille);
        uint8_t* destination = lu.DonneesPrivees();
        const int64_t position = flux->GetPosition();
        flux->Seek(taille, TSeekOrigin::soCurrent);
        LectureDifferee->Copies->push_back(
            {lu, destination, LectureDifferee->Flux->Memory() + position, size_t(taille)});
        ABloc = std::move(lu);
        return;
    }
    TByteDynArray lu(taille);
    if (taille > 0)
        formateur->ReadBuffer(lu.DonneesPrivees(), taille);
    ABloc = lu;
}

} // namespace

TOrdreInvocationService::TOrdreInvocationService(bool AAutoLiberation) : TRequeteReseau(AAutoLiberation) {}

TOrdreInvocationService::TOrdreInvocationService(IInterlocuteur* AInterlocuteur, const TGUID& AIdentifiantListe,
                                                 const TGUID& AGuidService, int32_t AIndiceMethode,
                                                 const TByteDynArray& AParametres, const TByteDynArray& ADonneesAnnexes)
    : TRequeteReseau(AInterlocuteur), FIdentifiantListe(AIdentifiantListe), FGuidService(AGuidService),
      FIndiceMethode(AIndiceMethode), FParametres(AParametres), FDonneesAnnexes(ADonneesAnnexes)
{}

void TOrdreInvocationService::TransfererModeRequete(TChampsPersistants& AChamps)
{
    TRequeteReseau::TransfererModeRequete(AChamps);
    AChamps.Champ(QStringLiteral("IdentifiantListe"), FIdentifiantListe);
    AChamps.Champ(QStringLiteral("GuidService"), FGuidService);
    AChamps.Champ(QStringLiteral("IndiceMethode"), FIndiceMethode);
    Bloc(AChamps, QStringLiteral("Parametres"), FParametres);
    Bloc(AChamps, QStringLiteral("DonneesAnnexes"), FDonneesAnnexes);
}

void TOrdreInvocationService::TransfererModeReponse(TChampsPersistants& AChamps)
{
    TRequeteReseau::TransfererModeReponse(AChamps);
    Bloc(AChamps, QStringLiteral("Resultat"), FResultat);
}

void TOrdreInvocationService::Traiter(Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    FResultat = TByteDynArray();
    if (!FInterlocuteur)
        throw Exception(OrdreInvocationService_RS_SansInterlocuteur());
    TListeProxiesServicesInvocables* liste = FInterlocuteur->GetListeProxies(FIdentifiantListe);
    // The null identity names the current list, which an interlocutor may not have.
    if (liste == nullptr)
        throw Exception(Format(Interlocuteur_RS_ListeProxiesNonRecensee_S(), {GUIDToString(FIdentifiantListe)}));
    Ref<IContexteSerialisation> contexte;
    FInterlocuteur->GetContexteSerialisation(contexte);
    const TPorteeLectureAnticipee lecture(FLectureAnticipee.get());
    FSuite = nullptr;
    FTravailSuite = nullptr;
    FEcrireSorties = nullptr;
    if (!FDureeSuite) {
        liste->InvoquerViaProxy(FGuidService, FIndiceMethode, contexte.get(), FParametres, FDonneesAnnexes, FResultat);
        return;
    }
    TPorteeSuiteAppel suite(*FDureeSuite);
    TPorteeSortiesDifferees sorties;
    liste->InvoquerViaProxy(FGuidService, FIndiceMethode, contexte.get(), FParametres, FDonneesAnnexes, FResultat);
    // Kept only once the first piece is validated; a call that failed has no rest.
    FTravailSuite = suite.PrendreAvant();
    FSuite = suite.Prendre();
    FEcrireSorties = sorties.Prendre();
}

TTourSuiteAppel TOrdreInvocationService::CederSuite()
{
    TTourSuiteAppel suite = std::exchange(FSuite, nullptr);
    if (!suite)
        return {};
    // Not taken for a worker: the first turn does it.
    if (TTravailSuiteAppel avant = std::exchange(FTravailSuite, nullptr))
        suite = [suite = std::move(suite), avant = std::move(avant)](std::chrono::nanoseconds ADuree) mutable {
            if (avant)
                std::exchange(avant, nullptr)();
            return suite(ADuree);
        };
    // The service that served the first piece: a turn after its base or its list went (the
    // server stopping) ends the rest rather than write through what is gone.
    Ref<IInterface> implementation;
    if (FInterlocuteur)
        if (TListeProxiesServicesInvocables* liste = FInterlocuteur->GetListeProxies(FIdentifiantListe)) {
            Ref<IProxyServiceInvocable> proxy;
            liste->GetProxy(FGuidService, proxy);
            proxy->GetImplementation(implementation);
        }
    if (!implementation)
        return {};
    return [suite = std::move(suite), interlocuteur = FInterlocuteur, identifiantListe = FIdentifiantListe,
            guidService = FGuidService, implementation, annexes = FDonneesAnnexes](std::chrono::nanoseconds ADuree) {
        TListeProxiesServicesInvocables* liste = interlocuteur->GetListeProxies(identifiantListe);
        if (liste == nullptr || !liste->ProxyRecense(guidService))
            return true;
        Ref<IProxyServiceInvocable> proxy;
        liste->GetProxy(guidService, proxy);
        Ref<IInterface> courante;
        proxy->GetImplementation(courante);
        if (courante.get() != implementation.get())
            return true;
        bool fini = true;
        ExecuterSousTransaction(liste->GetGestionDonneesAnnexes().get(), TOpenArray<uint8_t>(annexes),
                                [&] { fini = suite(ADuree); });
        return fini;
    };
}

IInfoServiceInvocable* TOrdreInvocationService::DescriptionAppelee() const
{
    if (!FInterlocuteur)
        return nullptr;
    TListeProxiesServicesInvocables* liste = FInterlocuteur->GetListeProxies(FIdentifiantListe);
    if (liste == nullptr)
        return nullptr;
    Ref<IProxyServiceInvocable> proxy;
    liste->GetProxy(FGuidService, proxy);
    auto* generique = dynamic_cast<TProxyGeneriqueServiceInvocable*>(proxy.get());
    Ref<IInterface> implementation;
    if (generique != nullptr)
        generique->GetImplementation(implementation);
    // The list holds the proxy, and the proxy its description.
    return implementation ? generique->DescriptionLocale() : nullptr;
}

std::shared_ptr<TLectureAnticipee> TOrdreInvocationService::PreparerLectureAnticipee() const
{
    const auto taille = uint32_t(FParametres.Length());
    if (taille <= TLectureAnticipee::SeuilIdentsHorsBoucle)
        return {};
    try {
        IInfoServiceInvocable* description = DescriptionAppelee();
        if (description == nullptr)
            return {};
        // Smaller, only a call whose values hold more idents than a turn's lookups: read on the
        // loop, each one is looked up there in one piece (262,143 numbers in 1 MiB).
        if (taille <= TCommunicationTrames::SeuilDonneesHorsBoucle &&
            !TLectureAnticipee::IdentsDansComposes(description, FIndiceMethode))
            return {};
        // The description the call will be made with, the bytes it will read.
        return TLectureAnticipee::Preparer(
            description, FIndiceMethode,
            QByteArray::fromRawData(reinterpret_cast<const char*>(FParametres.data()), FParametres.Length()));
    } catch (const std::exception&) {
        // Raised again by the call, in its place.
        return {};
    }
}

bool TOrdreInvocationService::RefuseAvantLecture() const
{
    // What the call checks before it reads a value, in its order (Traiter, InvoquerViaProxy, the
    // generic proxy, InvoquerVersFlux): what fails here raises again where the call runs, still
    // before any value is read.
    try {
        TListeProxiesServicesInvocables* liste =
            FInterlocuteur ? FInterlocuteur->GetListeProxies(FIdentifiantListe) : nullptr;
        if (liste == nullptr)
            return true;
        Ref<IProxyServiceInvocable> proxy;
        liste->GetProxy(FGuidService, proxy);
        // Another kind of proxy reads the values its own way.
        auto* generique = dynamic_cast<TProxyGeneriqueServiceInvocable*>(proxy.get());
        if (generique == nullptr)
            return false;
        IInfoServiceInvocable* description = generique->DescriptionLocale();
        Ref<IInterface> implementation;
        generique->GetImplementation(implementation);
        if (!implementation)
            return true;
        TInfoMethodeServiceInvocable* methode = MethodeInvocable(description, FIndiceMethode);
        if (methode->FControleAvantLecture)
            methode->FControleAvantLecture();
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

QString TOrdreInvocationService::GetNomOrdre() const
{
    return Format(QStringLiteral("%s [%s - %d]"), {ClassName(), GUIDToString(FGuidService), FIndiceMethode});
}

TInvocateurServiceReseau::TInvocateurServiceReseau(IInterlocuteur* AInterlocuteur, const TGUID& AIdentifiantListe,
                                                   IGestionDonneesAnnexes* AGestionDonneesAnnexes)
    : TObjetInterfacable(true), FInterlocuteur(AInterlocuteur), FIdentifiantListe(AIdentifiantListe),
      FGestionDonneesAnnexes(AGestionDonneesAnnexes)
{}

void TInvocateurServiceReseau::Invoquer(const TGUID& AGuidService, int32_t AIndiceMethode,
                                        const TByteDynArray& AParametres, int32_t AAutorisationsSpeciales, bool,
                                        TByteDynArray& AResultat)
{
    // The out-values come back only in an answer: the call always waits for it.
    TByteDynArray annexes;
    if (FGestionDonneesAnnexes)
        FGestionDonneesAnnexes->GetDonneesAnnexes(annexes);
    TObjetPossede<TOrdreInvocationService> ordre(Creer<TOrdreInvocationService>(
        FInterlocuteur.get(), FIdentifiantListe, AGuidService, AIndiceMethode, AParametres, annexes));
    Ref<IResultat> reponse;
    ordre->Executer(TComportementSynchrone::Classe(), AAutorisationsSpeciales, reponse);
    if (reponse && reponse->EstErreur())
        throw EResultat(reponse);
    AResultat = ordre->Resultat();
}

void TInvocateurServiceReseau::GetContexteSerialisation(Ref<IContexteSerialisation>& AContexte)
{
    AContexte = nullptr;
    if (FInterlocuteur)
        FInterlocuteur->GetContexteSerialisation(AContexte);
}

TPreparationOrdreInvocation::~TPreparationOrdreInvocation()
{
    // Freed on a worker: the order, read there, was never counted by the loop.
    const TPorteeComptageHorsThreadPrincipal comptage;
    Ordre.reset();
}

std::shared_ptr<TPreparationOrdre> PreparerOrdreInvocationService(const TypeChaineCourte128& /*ANomOrdre*/,
                                                                  const QByteArray& AOrdre)
{
    // The stream, the formatter and the order are this thread's own until handed over.
    const TPorteeComptageHorsThreadPrincipal comptage;
    TObjetPossede<TMemoryStream> flux(Creer<TMemoryStream>());
    flux->Adopter(AOrdre);
    TBinaryFormatter* formateur = Creer<TBinaryFormatter>(TEncoding::UTF8(), flux.get(), false);
    const auto liberer = qScopeGuard([formateur] { TObject::Free(formateur); });
    // Read as TFabriqueOrdresReseau::LireOrdre reads: the name first, then the object from the
    // same place.
    QString nom;
    {
        TTransfertStrict strict(formateur);
        formateur->LireDebutElement(QStringLiteral("Objet"));
        formateur->LireDebutElement(QStringLiteral("NomMetaInfo"));
        // Bounded as the loop's reading bounds it: a name of hundreds of megabytes decoded here
        // held the worker in one piece, past any slice.
        const TPorteeBorneTextesLus borne(TFabriqueOrdresReseau::LongueurMaxNomLu);
        formateur->ReadString(nom);
    }
    if (nom.compare(TOrdreInvocationService::Classe()->Nom, Qt::CaseInsensitive) != 0)
        return {};
    flux->SetPosition(0);
    auto preparation = std::make_shared<TPreparationOrdreInvocation>();
    preparation->NomLu = nom;
    preparation->Taille = AOrdre.size();
    preparation->Octets = AOrdre.constData();
    TypeLectureDifferee differee{flux.get(), &preparation->Copies};
    LectureDifferee = &differee;
    const auto finLecture = qScopeGuard([] { LectureDifferee = nullptr; });
    try {
        TObjetPossede<TObject> objet =
            formateur->LireObjetDeClasse(TFSModeRequete::Classe(), TOrdreInvocationService::Classe());
        preparation->Ordre.reset(dynamic_cast<TOrdreReseau*>(objet.release()));
    } catch (...) {
        preparation->Echec = std::current_exception();
    }
    // An order not read has nothing to fill.
    if (!preparation->Ordre)
        preparation->Copies.clear();
    return preparation;
}

namespace {

std::atomic<uint64_t> GOctetsCopies{0};

} // namespace

void TPreparationOrdreInvocation::Deplacer(const QByteArray& AOctets)
{
    const char* octets = AOctets.constData();
    if (octets == Octets)
        return;
    for (TypeCopie& copie : Copies)
        copie.Source =
            reinterpret_cast<const uint8_t*>(octets) + (reinterpret_cast<const char*>(copie.Source) - Octets);
    Octets = octets;
}

bool TPreparationOrdreInvocation::Copier(size_t AMorceau)
{
    if (Copies.empty())
        return true;
    TypeCopie& copie = Copies.front();
    const size_t morceau = std::min(copie.Taille, std::max<size_t>(AMorceau, 1));
    std::memcpy(copie.Destination, copie.Source, morceau);
    GOctetsCopies.fetch_add(morceau, std::memory_order_relaxed);
    copie.Destination += morceau;
    copie.Source += morceau;
    copie.Taille -= morceau;
    if (copie.Taille == 0)
        // The order's block is its own again (a shared one is copied before it is written).
        Copies.erase(Copies.begin());
    return Copies.empty();
}

TTravauxHorsBoucle::TypeFinTranche TPreparationOrdreInvocation::CopierTranche(std::chrono::nanoseconds ADuree)
{
    const auto debut = std::chrono::steady_clock::now();
    while (!Copier(MorceauCopie))
        if (std::chrono::steady_clock::now() - debut >= ADuree)
            return TTravauxHorsBoucle::TypeFinTranche::Suite;
    return TTravauxHorsBoucle::TypeFinTranche::Fini;
}

bool TPreparationOrdreInvocation::RenoncerParametres(TOrdreInvocationService& AOrdre, size_t AMaximum)
{
    const TByteDynArray& parametres = AOrdre.Parametres();
    const TByteDynArray& annexes = AOrdre.DonneesAnnexes();
    // Its length alone has the call refused, wherever it runs, before anything reads its bytes.
    const bool annexesRefusees = !TListeProxiesServicesInvocables::LongueurDonneesAnnexesAdmise(annexes.Length());
    const auto renoncee = [&](const TypeCopie& ACopie) {
        return ACopie.Bloc.PartageAvec(parametres) || (annexesRefusees && ACopie.Bloc.PartageAvec(annexes));
    };
    size_t autres = 0;
    for (const TypeCopie& copie : Copies)
        if (!renoncee(copie))
            autres += copie.Taille;
    if (autres > AMaximum)
        return false;
    std::erase_if(Copies, renoncee);
    while (!Copier(MorceauCopie)) {
    }
    FParametresRenonces = AOrdre.CederParametres();
    // Never left unfilled in the order: a block one byte longer than the marker is refused the same.
    if (annexesRefusees)
        FAnnexesRenoncees = AOrdre.CederDonneesAnnexes(TByteDynArray(int32_t(sizeof(DonneesAnnexesSimulation))));
    return true;
}

uint64_t TPreparationOrdreInvocation::OctetsCopies()
{
    return GOctetsCopies.load(std::memory_order_relaxed);
}

std::vector<TPagesARendre> TPreparationOrdreInvocation::PagesARendre() const
{
    auto* appel = dynamic_cast<TOrdreInvocationService*>(Ordre.get());
    if (appel == nullptr)
        return {};
    std::vector<TPagesARendre> pages;
    for (const TByteDynArray* bloc : {&appel->Parametres(), &appel->DonneesAnnexes(), &appel->Resultat()}) {
        // A block whose bytes are still to copy is held by its copy too.
        const auto copies = std::count_if(Copies.begin(), Copies.end(),
                                          [bloc](const TypeCopie& ACopie) { return ACopie.Bloc.PartageAvec(*bloc); });
        if (bloc->Length() > 0 && bloc->NombreReferences() == 1 + copies)
            pages.push_back({bloc->data(), size_t(bloc->Length())});
    }
    return pages;
}

std::vector<TPagesARendre> PagesARendre(const std::vector<TByteDynArray>& ABlocs)
{
    std::vector<TPagesARendre> pages;
    for (const TByteDynArray& bloc : ABlocs)
        if (bloc.Length() > 0 && bloc.NombreReferences() == 1)
            pages.push_back({bloc.data(), size_t(bloc.Length())});
    return pages;
}

TTravauxHorsBoucle::TTranche TranchesLiberationValeurs(std::weak_ptr<TLectureAnticipee> AValeurs,
                                                       std::chrono::nanoseconds ADuree)
{
    // Its blocks are known on the worker, where the values are freed, at its first slice.
    auto tranches = std::make_shared<TTravauxHorsBoucle::TTranche>();
    return [AValeurs = std::move(AValeurs), tranches, ADuree] {
        if (!*tranches) {
            const std::shared_ptr<TLectureAnticipee> valeurs = AValeurs.lock();
            if (!valeurs)
                return TTravauxHorsBoucle::TypeFinTranche::Fini;
            std::vector<TPagesARendre> pages;
            for (const auto& [debut, taille] : valeurs->GrandsBlocs())
                pages.push_back({debut, taille});
            // Freeing the values, not the reading: its holder outlives the slices.
            *tranches = TranchesLiberation(std::shared_ptr<void>(valeurs.get(),
                                                                 [AValeurs](void*) {
                                                                     if (const auto v = AValeurs.lock())
                                                                         v->Liberer();
                                                                 }),
                                           std::move(pages), ADuree);
        }
        return (*tranches)();
    };
}

void InitialiserUniteOrdreInvocationService()
{
    // Orders are re-created by class name.
    TObjetSerialisable::GetMetaInfoClasse(TOrdreInvocationService::Classe());
}

} // namespace orv
