#pragma once
// A service call carried as an order. The calling side's invoker turns each forwarded call
// into a TOrdreInvocationService sent to the interlocutor and waits for its answer; the serving
// side runs it through the proxy list the order names, inside the transaction the annex data
// asks for (the list's InvoquerViaProxy), and answers the out-values.
//
// Request:  name | u8 ReponseAttendue | GUID list | GUID service | i32 method
//                | i32 n + n bytes parameters | i32 n + n bytes annex data
// Answer:   name | object Reponse ("NIL" for none) | i32 n + n bytes out-values

#include "network/OrdreReseau.h"
#include "network/SuiteAppelService.h"
#include "network/TramesReseau.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/AppelServiceInvocable.h"
#include "tables/file/I_ProxyServiceInvocable.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(OrdreInvocationService_RS_SansInterlocuteur, u"Aucun interlocuteur pour l'appel de service")

class TOrdreInvocationService : public TRequeteReseau
{
    ORV_CLASSE(TOrdreInvocationService, TRequeteReseau)
public:
    // The virtual constructor (re-creation on reception).
    explicit TOrdreInvocationService(bool AAutoLiberation = false);
    // The calling side: AIdentifiantListe is the identity of the list that serves the call on
    // the far side (the null GUID: the interlocutor's current list there).
    TOrdreInvocationService(IInterlocuteur* AInterlocuteur, const TGUID& AIdentifiantListe, const TGUID& AGuidService,
                            int32_t AIndiceMethode, const TByteDynArray& AParametres,
                            const TByteDynArray& ADonneesAnnexes);

    void TransfererModeRequete(TChampsPersistants& AChamps) override;
    void TransfererModeReponse(TChampsPersistants& AChamps) override;

    // The call through the interlocutor's list named by the order; its out-values are the
    // answer's bytes.
    void Traiter(Ref<IResultat>& AReponse) override;
    // "class [{GUID of the service} - method]".
    QString GetNomOrdre() const override;

    const TGUID& IdentifiantListe() const { return FIdentifiantListe; }
    const TGUID& GuidService() const { return FGuidService; }
    int32_t IndiceMethode() const { return FIndiceMethode; }
    const TByteDynArray& Parametres() const { return FParametres; }
    const TByteDynArray& DonneesAnnexes() const { return FDonneesAnnexes; }
    const TByteDynArray& Resultat() const { return FResultat; }
    // On the loop, before the order is run: the reading of a large call's values, to be made
    // off the loop (TLectureAnticipee::Lire) and then taken by the call (SetLectureAnticipee);
    // nil for a call of 1 MiB of parameters or less (but for one whose values hold more article
    // numbers than a turn of the loop looks up, TLectureAnticipee::IdentsDansComposes), or one
    // whose list, service or method will raise anyway, or whose values must be read on the loop.
    std::shared_ptr<TLectureAnticipee> PreparerLectureAnticipee() const;
    // On the loop, as the acting user: whether the call will raise before it reads a value: its
    // list, its service, its service's implementation or its method's number missing, or the
    // method's check before reading refusing (its rights known from its method). False when
    // those grant, or when its proxy is not the generic one (which reads the values its own way).
    bool RefuseAvantLecture() const;
    // The parameters taken out, the order left without.
    TByteDynArray CederParametres() { return std::move(FParametres); }
    // The annex data taken out, AAutres put in its place.
    TByteDynArray CederDonneesAnnexes(TByteDynArray AAutres)
    {
        return std::exchange(FDonneesAnnexes, std::move(AAutres));
    }
    void SetLectureAnticipee(std::shared_ptr<TLectureAnticipee> ALecture) { FLectureAnticipee = std::move(ALecture); }
    // Before the order runs, by a server that can run a body's rest in turns of its loop: the
    // body may do a first piece of ADuree and hand the rest (TPorteeSuiteAppel).
    void PermettreSuite(std::chrono::nanoseconds ADuree) { FDureeSuite = ADuree; }
    // After it ran: whether its body handed a rest.
    bool SuiteEnAttente() const { return bool(FSuite); }
    // After it ran, with its rest: the writing of its out-values once the rest is done, when
    // its body said they are known only then (its answer is written after the last turn, from
    // an order of its own, SetResultat); nil when its answer is known already.
    TPorteeSortiesDifferees::TEcrire CederEcritureSorties() { return std::exchange(FEcrireSorties, nullptr); }
    // The out-values' bytes, for an answer written after the order ran.
    void SetResultat(TByteDynArray AResultat) { FResultat = std::move(AResultat); }
    // The rest taken out, each turn in a transaction of its own opened from the call's annex
    // data, as the call's was, through the list and the service that served the call: a turn
    // after either is gone does nothing more and ends the rest. Nil when there is none, or when
    // the service went during the first piece.
    TTourSuiteAppel CederSuite();
    // The work its rest needs before its first turn (TPorteeSuiteAppel::Ceder), to be done off
    // the loop; taken before CederSuite, or the first turn does it.
    TTravailSuiteAppel CederTravailSuite() { return std::exchange(FTravailSuite, nullptr); }
    // The blocks taken out (parameters, annex data, result), the order left without: a large
    // call's are freed off the loop, the peer choosing the size of each.
    std::vector<TByteDynArray> CederBlocs()
    {
        std::vector<TByteDynArray> blocs;
        blocs.reserve(3);
        blocs.push_back(std::move(FParametres));
        blocs.push_back(std::move(FDonneesAnnexes));
        blocs.push_back(std::move(FResultat));
        return blocs;
    }

private:
    // The description the call is made with, through its generic proxy; nil when the list, the
    // service or its implementation is missing (the call raises). May raise what GetProxy does.
    IInfoServiceInvocable* DescriptionAppelee() const;

    TGUID FIdentifiantListe;
    TGUID FGuidService;
    int32_t FIndiceMethode = 0;
    TByteDynArray FParametres;
    TByteDynArray FDonneesAnnexes;
    TByteDynArray FResultat;
    std::shared_ptr<TLectureAnticipee> FLectureAnticipee;
    std::optional<std::chrono::nanoseconds> FDureeSuite;
    TTourSuiteAppel FSuite;
    TTravailSuiteAppel FTravailSuite;
    TPorteeSortiesDifferees::TEcrire FEcrireSorties;
};

// The calling side's invoker over a network interlocutor: each call goes as a
// TOrdreInvocationService to the far list of identity AIdentifiantListe, executed with the
// synchronous behaviour (the answer carries the out-values), with the annex data of the given
// manager (none without one). An error answer raises it as an EResultat.
class TInvocateurServiceReseau : public TObjetInterfacable, public IInvocateurService
{
    ORV_CLASSE(TInvocateurServiceReseau, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInvocateurService)
public:
    TInvocateurServiceReseau(IInterlocuteur* AInterlocuteur, const TGUID& AIdentifiantListe,
                             IGestionDonneesAnnexes* AGestionDonneesAnnexes);

    void Invoquer(const TGUID& AGuidService, int32_t AIndiceMethode, const TByteDynArray& AParametres,
                  int32_t AAutorisationsSpeciales, bool AAsynchronePossible, TByteDynArray& AResultat) override;
    // The interlocutor's.
    void GetContexteSerialisation(Ref<IContexteSerialisation>& AContexte) override;

private:
    Ref<IInterlocuteur> FInterlocuteur;
    TGUID FIdentifiantListe;
    Ref<IGestionDonneesAnnexes> FGestionDonneesAnnexes;
};

// A large service call read by a decoding's worker (TypePreparationOrdre): its reading needs
// nothing of the loop's, neither the interlocutor's serialisation context nor the registry's
// objects beyond its lock. Whether the connection may send it at all stays the dispatch's
// decision, which takes the order read, or raises the reading's error where its own reading
// would have, only for the class it allows under that name.
// The worker reads the order's head and takes its blocks unfilled: their bytes are copied only
// once the loop knows the call may be read (Copier, a slice at a time on the caller's share of
// the workers). A call its method's check refuses is answered without them: 190 MiB of values
// copied for a user without rights held a worker seconds.
class TPreparationOrdreInvocation final : public TPreparationOrdre
{
public:
    ~TPreparationOrdreInvocation() override;
    // The name the order's bytes give, the bytes' size (which the dispatch checks against the
    // order it is given), and the order read or what its reading raised.
    QString NomLu;
    qsizetype Taille = 0;
    TObjetPossede<TOrdreReseau> Ordre;
    std::exception_ptr Echec;

    // A block's bytes still to copy (the block shared until then, which keeps it alive).
    struct TypeCopie
    {
        TByteDynArray Bloc;
        uint8_t* Destination = nullptr;
        const uint8_t* Source = nullptr;
        size_t Taille = 0;
    };
    std::vector<TypeCopie> Copies;
    // Where the order's bytes lay when they were read: the sources of the copies.
    const char* Octets = nullptr;

    bool CopiesEnAttente() const { return !Copies.empty(); }
    // The order's bytes now at AOctets (the same bytes, kept alive by the caller until the copies
    // are done): the copies read them there.
    void Deplacer(const QByteArray& AOctets);
    // Copies AMorceau bytes at most: true once nothing is left (the order is then whole).
    bool Copier(size_t AMorceau);
    // Copies until done or ADuree has passed, looking at the clock every MorceauCopie bytes.
    TTravauxHorsBoucle::TypeFinTranche
    CopierTranche(std::chrono::nanoseconds ADuree = TTravauxHorsBoucle::DureeTranche);
    static constexpr size_t MorceauCopie = 32 * 1024;
    // For a call refused before its values are read (ordre, the order taken from this): copies
    // the other blocks now, when they hold AMaximum bytes at most, and keeps the parameters,
    // never copied, out of the order (freed with this). Annex data of a length refused by itself
    // (TListeProxiesServicesInvocables::LongueurDonneesAnnexesAdmise) is not copied either: a
    // few bytes of a length refused as well stand in its place. False, nothing done, otherwise.
    bool RenoncerParametres(TOrdreInvocationService& AOrdre, size_t AMaximum);
    // Bytes copied by every preparation so far (the tests).
    static uint64_t OctetsCopies();

    // The blocks of the order it still holds, but those another holds too.
    std::vector<TPagesARendre> PagesARendre() const override;

private:
    TByteDynArray FParametresRenonces;
    TByteDynArray FAnnexesRenoncees;
};
// The pages of the blocks ABlocs alone hold (a large call's, given up by CederBlocs).
std::vector<TPagesARendre> PagesARendre(const std::vector<TByteDynArray>& ABlocs);
// The preparation of an order whose bytes name TOrdreInvocationService; nil for any other. Its
// blocks' bytes are copied by Copier, which reads them in AOrdre: alive until it is done (or
// wherever Deplacer says they are then).
std::shared_ptr<TPreparationOrdre> PreparerOrdreInvocationService(const TypeChaineCourte128& ANomOrdre,
                                                                  const QByteArray& AOrdre);

// The slices of a call's values read ahead given back on a worker (TLectureAnticipee::Liberer):
// their large blocks' pages 256 KiB at a time first (TranchesLiberation), then the values freed.
// The reading itself stays with whoever holds it (its last reference goes on the loop): values
// already gone meanwhile are left as they are.
TTravauxHorsBoucle::TTranche
TranchesLiberationValeurs(std::weak_ptr<TLectureAnticipee> AValeurs,
                          std::chrono::nanoseconds ADuree = TTravauxHorsBoucle::DureeTranche);

void InitialiserUniteOrdreInvocationService();

} // namespace orv
