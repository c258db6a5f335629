#pragma once
// The call contract of invokable services. The caller's side turns a call frame into request
// bytes (the in-values in declaration order), has them carried to the far side and puts the
// answer (the out-values from the last parameter to the first, the result or status code
// last) back into the frame; the receiving side rebuilds the values from the request, calls
// the implementation and answers. Both sides need a description built from type information in
// this program: a description read from a stream never drives a call.

#include "platform/rtl/DynArray.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/I_ContexteSerialisation.h"
#include "serialisation/InfoServiceInvocable.h"

#include <QByteArray>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(AppelServiceInvocable_RS_DescriptionNonLocale_S,
                   u"La description du service %1 ne vient pas de ce programme : elle ne peut pas servir à un appel")
ORV_RESOURCESTRING(AppelServiceInvocable_RS_ParametresEnTrop_SD,
                   u"Les paramètres reçus pour la méthode %2 du service %1 ne sont pas ceux qu'elle prend")
ORV_RESOURCESTRING(AppelServiceInvocable_RS_MethodeNonInvocable_SD,
                   u"La méthode %2 du service %1 ne peut pas être invoquée")
ORV_RESOURCESTRING(AppelServiceInvocable_RS_MethodeInconnue_S, u"Méthode inconnue : %s")

// Carries a request to the far side and answers its answer bytes.
using TypeTransportAppel =
    std::function<QByteArray(int32_t AIndiceMethode, const QByteArray& ARequete, int32_t AAutorisationsSpeciales)>;

// The description of method AIndiceMethode, checked: a method of the table after IInterface's,
// of a description built in this program. Raises otherwise.
TInfoMethodeServiceInvocable* MethodeInvocable(IInfoServiceInvocable* AInfoService, int32_t AIndiceMethode);

// Caller's side: AAppel is the frame of a call of method AIndiceMethode.
void AppelerParCadre(IInfoServiceInvocable* AInfoService, int32_t AIndiceMethode, TCadreAppel& AAppel,
                     IContexteSerialisation* AContexte, const TypeTransportAppel& ATransport);

// Receiving side: calls method AIndiceMethode of ACible (an object implementing the described
// interface) with the values of ARequete, and answers the out-values in AReponse. The values
// made for the call are released afterwards, also when the call raises. A request that holds
// less, or more, than the method's in-values raises EReadError before ACible is called; the
// method's check before reading (FControleAvantLecture) comes before any value is read.
// AStatut, when given, receives a safecall method's status code (S_OK for other methods).
void Invoquer(IInfoServiceInvocable* AInfoService, IInterface* ACible, int32_t AIndiceMethode,
              IContexteSerialisation* AContexte, QByteArray& AReponse, const QByteArray& ARequete,
              HRESULT* AStatut = nullptr);
// The same, the out-values answered as the byte array an answer order carries.
void Invoquer(IInfoServiceInvocable* AInfoService, IInterface* ACible, int32_t AIndiceMethode,
              IContexteSerialisation* AContexte, TByteDynArray& AReponse, const QByteArray& ARequete,
              HRESULT* AStatut = nullptr);

// Declares that every method of AInfoService but those named in AReglesPropres runs AVerifier
// before anything else (its body checks it first): the receiving side then runs it before it
// reads the call's values (FControleAvantLecture). AVerifier is called only while the service
// that gives it lives. A name the description does not have raises EArgumentException.
void DeclarerControleAvantLecture(IInfoServiceInvocable* AInfoService, const std::function<void()>& AVerifier,
                                  std::initializer_list<const char*> AReglesPropres);

// The longest text a method's in-value takes, in UTF-16 code units.
struct TypeBorneTexteParametre
{
    const char* Methode;
    const char* Parametre;
    int32_t LongueurMax;
};

// Declares the longest text of each in-value named (FLongueurMaxTexte): its method's body refuses
// a longer one first thing after its rights, and the receiving side then reads no text of it
// much longer than that (TPorteeBorneTextesLus). A name the description does not have raises
// EArgumentException.
void DeclarerBornesTextes(IInfoServiceInvocable* AInfoService, std::initializer_list<TypeBorneTexteParametre> ABornes);

// An open array of texts a method takes, and the checks its body makes on it.
struct TypeControleTableauParametre
{
    const char* Methode;
    const char* Parametre;
    const TypeControleTableauTextes* Controle;
};

// Declares the checks of each open array of texts named (FControleTableauTextes): its method's
// body makes them first thing after its rights, and the receiving side then makes them as it
// reads the array, reading no further than the element that makes it refused
// (TPorteeControleTableauTextes). A name the description does not have, or a parameter that is
// not an open array, raises EArgumentException.
void DeclarerControlesTableauxTextes(IInfoServiceInvocable* AInfoService,
                                     std::initializer_list<TypeControleTableauParametre> AControles);

// A method's in-value holding dynamic arrays, and the check its body makes on their counts.
struct TypeControleNombreParametre
{
    const char* Methode;
    const char* Parametre;
    TypeControleNombreElements Controle;
};

// Declares the count check of the dynamic arrays of each in-value named (FControleNombreElements):
// its method's body makes it first thing after its rights, and the receiving side then makes it
// as it reads each array's count, reading none of the elements of an array it refuses
// (TPorteeControleNombreElements). A name the description does not have raises EArgumentException.
void DeclarerControlesNombresElements(IInfoServiceInvocable* AInfoService,
                                      std::initializer_list<TypeControleNombreParametre> AControles);

// Declares that the bodies of the methods named in AMethodes do for an element of their open
// arrays what they do for it once (FElementsUneFois). A name the description does not have
// raises EArgumentException.
void DeclarerElementsUneFois(IInfoServiceInvocable* AInfoService, std::initializer_list<const char*> AMethodes);

// Declares that the bodies of the methods named in AMethodes may write their out-values only at
// the end of their rest (FSortiesALaFin). A name the description does not have raises
// EArgumentException.
void DeclarerSortiesALaFin(IInfoServiceInvocable* AInfoService, std::initializer_list<const char*> AMethodes);

// The containers of one call's values, one per parameter description that moves a value.
class TConteneursAppel;

// The in-values of one call read ahead of it by another thread than the loop's: a large
// request's values (a text of hundreds of megabytes) are read on a worker while the loop serves
// others, and the call, made on the loop with the same description, method and request bytes,
// takes them instead of reading them (TPorteeLectureAnticipee). The kinds read in two steps are
// resolved by the call, in their order; what the reading raised is raised by the call where its
// own reading would have, so that the call answers as the same call read on the loop.
// The idents left inside composite values (an array of millions of article numbers) are resolved
// before the call in steps (Etape): the distinct ones only, in the order they first come, at most
// ResolutionsParLot found by a worker at a time, looked up by the loop in turns of at most
// ResolutionsParTour (a table holds so many articles: the first unknown one ends the lookups),
// and put in place by a worker, or by the loop's last turn when they are few.
class TLectureAnticipee final : private IIdentsAResoudre
{
public:
    // On the loop: nil unless method AIndiceMethode of AInfoService may be called (anything
    // else is for the call to raise, its check before reading included) and every in-value of
    // it may be read ahead. ARequete is not read yet; its bytes must stay where they are until
    // the call.
    static std::shared_ptr<TLectureAnticipee> Preparer(IInfoServiceInvocable* AInfoService, int32_t AIndiceMethode,
                                                       const QByteArray& ARequete);
    // Whether an in-value of that method leaves idents inside a composite value (an open array
    // of article numbers): read on the loop, its every element is looked up there, at a cost a
    // byte far above a text's decoding, so that a call below the size read ahead for its bytes
    // alone is read ahead for its idents (SeuilIdentsHorsBoucle). False for a method the
    // description does not have.
    static bool IdentsDansComposes(IInfoServiceInvocable* AInfoService, int32_t AIndiceMethode);
    // On the loop, which holds the description's reference.
    ~TLectureAnticipee();
    TLectureAnticipee(const TLectureAnticipee&) = delete;
    TLectureAnticipee& operator=(const TLectureAnticipee&) = delete;

    // On any one thread, once: reads the in-values, and finds the first idents to resolve.
    // Never raises: what raised waits for the call.
    void Lire();

    // What the values wait for after Lire: a worker's step (AvancerHorsBoucle), the loop's turn
    // (ResoudreTour), or nothing but the call. A call made before the steps are over goes
    // through them itself, on the loop.
    enum class TEtape { HorsBoucle, SurBoucle, Appel };
    TEtape Etape() const { return FEtape; }
    // On any one thread: the next idents to look up, or, all looked up, the values put in place.
    void AvancerHorsBoucle();
    // On the loop: at most AMaximum lookups of the idents found. The method's check before
    // reading is the call's (run where the acting user is known): a right taken away meanwhile
    // costs at most the lookups of the idents the table holds, and the call refuses.
    // Its last turn fills the values' places itself when they are PlacesSurBoucle at most (the
    // elements of an array its method takes once each are kept once as they are found), and the
    // call comes next; more are a worker's to fill.
    void ResoudreTour(size_t AMaximum = ResolutionsParTour);
    static constexpr size_t ResolutionsParTour = 2048;
    static constexpr size_t PlacesSurBoucle = ResolutionsParTour;
    static constexpr size_t ResolutionsParLot = 65536;
    // A request of more bytes than this may hold more idents than the loop looks up in one turn.
    static constexpr size_t SeuilIdentsHorsBoucle = ResolutionsParTour * sizeof(uint32_t);
    // On any one thread, once the call is made or given up: the values freed there rather than
    // on the loop (a large text's pages cost it milliseconds), but for the out-values of kinds
    // the loop alone may touch (objects, interfaces), which the call made: LibererSurBoucle, by
    // the call as it ends, or the destructor.
    void Liberer();
    void LibererSurBoucle();
    // The large blocks Liberer frees (texts and open arrays of numbers of SeuilGrandBloc bytes or
    // more that nobody else holds), start and size: their pages may be given back to the system a slice at a time
    // before it runs (freed at once, 190 MiB held a worker 14-46 ms). On the thread that runs
    // Liberer, before it.
    std::vector<std::pair<const void*, size_t>> GrandsBlocs() const;
    static constexpr size_t SeuilGrandBloc = 1024 * 1024;

    // Whether these are the values of that call: the same description, method and bytes.
    bool Correspond(IInfoServiceInvocable* AInfoService, int32_t AIndiceMethode, const QByteArray& ARequete) const;
    // On the loop, for the call: the second steps in parameter order, each value's place in
    // ACadre, and what the reading raised where the call's own reading would have raised it.
    void Terminer(TCadreAppel& ACadre, int32_t ATaillePile);
    TConteneurParametre* Conteneur(int32_t AIndice) const;

private:
    TLectureAnticipee() = default;

    Ref<IInfoServiceInvocable> FDescription;
    TInfoMethodeServiceInvocable* FMethode = nullptr;
    int32_t FIndiceMethode = 0;
    const char* FOctets = nullptr;
    qsizetype FTaille = 0;
    std::vector<bool> FDeuxTemps;
    std::vector<bool> FSurBoucle;
    std::unique_ptr<TConteneursAppel> FConteneurs;
    bool FLue = false;
    // The parameter whose reading raised, FEchec what it raised; bytes left over after the
    // last in-value raise after them all.
    int32_t FIndiceEchec = -1;
    std::exception_ptr FEchec;
    bool FOctetsEnTrop = false;

    // IIdentsAResoudre, while Lire reads.
    void Differer(TSerialisateurParametre* AResolveur, uint32_t* APlace) override;
    // The next batch of idents to look up, in reading order. The elements of an open array the
    // method takes once each (FElementsUneFois) are kept once as they are met, in the order first
    // met, at the array's start: a range ends holding them alone, before they are looked up.
    void TrouverLot();
    void Placer();
    // Whether the places left to fill are AMaximum at most.
    bool PlacesAuPlus(size_t AMaximum) const;
    // Places of idents in reading order: Nombre of them from Debut, Pas apart.
    struct TPlageIdents
    {
        uint32_t* Debut;
        ptrdiff_t Pas;
        size_t Nombre;
        uint32_t Resolveur;
        int32_t Parametre;
    };
    std::vector<TPlageIdents> FPlages;
    // The open array APlage fills whole, ident after ident; nil for any other place.
    TypeTableauOuvert* TableauEntier(const TPlageIdents& APlage) const;
    std::vector<TSerialisateurParametre*> FResolveurs;
    int32_t FParametreLu = -1;
    // Every ident met so far (its resolver's place in the high bits) and what it stands for.
    std::unordered_map<uint64_t, uint32_t> FResolus;
    struct TIdentALire
    {
        uint64_t Cle;
        int32_t Parametre;
    };
    std::vector<TIdentALire> FLot;
    size_t FLotResolus = 0;
    size_t FPlageSuivante = 0;
    size_t FElementSuivant = 0;
    // The array of the range being gone through when its method takes each element once: how
    // many it keeps so far, and which (no more than the idents met, which the lookups hold too).
    TypeTableauOuvert* FTableauUneFois = nullptr;
    size_t FGardes = 0;
    std::unordered_set<uint32_t> FGardesVus;
    TEtape FEtape = TEtape::Appel;
    // The first ident no article holds, raised where its parameter is taken.
    int32_t FParametreEchecResolution = -1;
    std::exception_ptr FEchecResolution;
};

// While this lives, a call of this thread whose values ALecture holds takes them (nil: none).
// The out-values of a call whose body knows them only once its rest, run in turns after it
// returned, is done (a merge that counts what each turn created). Opened by whoever can run such
// a rest and write the call's answer after it; the generic receiving side then gives a method
// declared with DeclarerSortiesALaFin places of their own to its out-values, which outlive the
// body's return, and the body that asks for it (Demander) has them written at the end (Prendre);
// a value both read and written back (an object answered in place) is answered as it was at the
// body's return.
// Without the scope, or for another method, a call's out-values are written at its return.
class TPorteeSortiesDifferees
{
public:
    TPorteeSortiesDifferees();
    ~TPorteeSortiesDifferees();
    TPorteeSortiesDifferees(const TPorteeSortiesDifferees&) = delete;
    TPorteeSortiesDifferees& operator=(const TPorteeSortiesDifferees&) = delete;

    // For the body being run: whether its out-values may be written at the end of its rest,
    // the references it was given staying valid until then.
    static bool Possible();
    // For the body, after Possible: its out-values written at the end. Raises std::logic_error
    // when not Possible.
    static void Demander();

    // The out-values' bytes as the call's answer carries them, written when called: as the
    // body's rest left them. The places stay alive while the function does.
    using TEcrire = std::function<TByteDynArray()>;
    // After the call: the writing of its out-values, when its body asked for it; nil otherwise.
    TEcrire Prendre() { return std::exchange(FEcrire, nullptr); }
    // For the receiving side, once the body asked and returned.
    void Donner(TEcrire AEcrire) { FEcrire = std::move(AEcrire); }

private:
    TPorteeSortiesDifferees* FPrecedente;
    TEcrire FEcrire;
};

class TPorteeLectureAnticipee
{
public:
    explicit TPorteeLectureAnticipee(TLectureAnticipee* ALecture);
    ~TPorteeLectureAnticipee();
    TPorteeLectureAnticipee(const TPorteeLectureAnticipee&) = delete;
    TPorteeLectureAnticipee& operator=(const TPorteeLectureAnticipee&) = delete;

    // The values read ahead for that call, if the innermost scope holds them: once.
    static TLectureAnticipee* Pour(IInfoServiceInvocable* AInfoService, int32_t AIndiceMethode,
                                   const QByteArray& ARequete);

private:
    TLectureAnticipee* FPrecedente;
};

} // namespace orv
