#include "serialisation/AppelServiceInvocable.h"

#include "platform/text/Format.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/BorneTextesLus.h"
#include "serialisation/SerialisateursComposes.h"

#include <QScopeGuard>
#include <QVarLengthArray>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace orv {

namespace {

// Room for a call's usual parameters on the stack, the heap beyond it: every call takes these
// lists, and most methods have a handful of parameters.
constexpr qsizetype ParametresSurPile = 12;

} // namespace

// Destroyed from the last to the first.
class TConteneursAppel
{
public:
    TConteneursAppel(const TInfoMethodeServiceInvocable& AMethode, bool ALibererValeurs)
        : FMethode(AMethode), FLibererValeurs(ALibererValeurs), FConteneurs(AMethode.GetNombreParametres(), nullptr)
    {
        for (qsizetype i = 0; i < FConteneurs.size(); ++i) {
            const TInfoParametreServiceInvocable* info = AMethode.GetIEmeInfoParametre(int32_t(i));
            FConteneurs[i] = info->FSerialisateur ? info->CreerConteneurEx() : nullptr;
        }
    }
    ~TConteneursAppel()
    {
        for (qsizetype i = FConteneurs.size(); i-- > 0;)
            Detruire(int32_t(i));
    }
    TConteneursAppel(const TConteneursAppel&) = delete;
    TConteneursAppel& operator=(const TConteneursAppel&) = delete;

    TConteneurParametre* operator[](int32_t AIndice) const { return FConteneurs[AIndice]; }
    // One container, and its value, freed ahead of the others.
    void Detruire(int32_t AIndice)
    {
        TConteneurParametre* conteneur = std::exchange(FConteneurs[AIndice], nullptr);
        if (conteneur == nullptr)
            return;
        try {
            FMethode.GetIEmeInfoParametre(AIndice)->DetruireConteneurEx(conteneur, FLibererValeurs);
        } catch (...) {
            // The call's own outcome matters more than a failed release.
        }
    }

private:
    const TInfoMethodeServiceInvocable& FMethode;
    bool FLibererValeurs;
    QVarLengthArray<TConteneurParametre*, ParametresSurPile> FConteneurs;
};

namespace {

// Room an encoding stream starts with: the values of most calls fit, so they are written without
// the block growing and moving several times; an answer is often about as large as its request.
// No more than a lent stream keeps: a large request's answer is mostly a few bytes, and room
// reserved at the request's size was a block of its own mapped, its first huge page made and
// zeroed for those bytes, then given back, on the loop, at each call of 199 MiB.
int64_t CapaciteEncodage(int64_t ATailleConnue)
{
    constexpr int64_t CapaciteMinimale = 256;
    constexpr int64_t Marge = 64;
    return std::clamp(ATailleConnue + Marge, CapaciteMinimale, TFluxMemoirePrete::CapaciteMaxGardee);
}

bool Contient(const TInfoParametreServiceInvocable* AInfo, TypeModeParametre AMode)
{
    return AInfo->FModes.Contient(AMode);
}

} // namespace

TInfoMethodeServiceInvocable* MethodeInvocable(IInfoServiceInvocable* AInfoService, int32_t AIndiceMethode)
{
    if (AInfoService == nullptr)
        throw EInvalidPointer();
    // The numbers come from the far side: IInterface's entries and anything past the table are
    // refused before use.
    if (AIndiceMethode < 3 || AIndiceMethode >= AInfoService->GetNombreMethodes())
        throw ERangeError(CadreAppel_RS_NumeroMethode_D().arg(AIndiceMethode));
    if (AInfoService->GetInterfaceNative() == nullptr)
        throw Exception(AppelServiceInvocable_RS_DescriptionNonLocale_S().arg(AInfoService->GetNomService()));
    TInfoMethodeServiceInvocable* methode = AInfoService->GetInfoMethodeDIndice(AIndiceMethode);
    if (methode->FMethodeNative == nullptr)
        throw Exception(
            AppelServiceInvocable_RS_MethodeNonInvocable_SD().arg(AInfoService->GetNomService()).arg(AIndiceMethode));
    return methode;
}

void DeclarerControleAvantLecture(IInfoServiceInvocable* AInfoService, const std::function<void()>& AVerifier,
                                  std::initializer_list<const char*> AReglesPropres)
{
    for (const char* nom : AReglesPropres)
        if (AInfoService->GetInfoMethodeDeNom(QString::fromLatin1(nom)) == nullptr)
            throw EArgumentException(
                Format(AppelServiceInvocable_RS_MethodeInconnue_S(), {QString::fromLatin1(nom)}));
    for (int32_t i = 0; i < AInfoService->GetNombreMethodes(); ++i) {
        TInfoMethodeServiceInvocable* methode = AInfoService->GetInfoMethodeDIndice(i);
        const bool propre = std::any_of(AReglesPropres.begin(), AReglesPropres.end(), [methode](const char* ANom) {
            return methode->FNom == QLatin1StringView(ANom);
        });
        methode->FControleAvantLecture = propre ? std::function<void()>() : AVerifier;
    }
}

namespace {

// Parameter AParametre of method AMethode, which AAccepte (when given) takes; raises
// EArgumentException naming them otherwise.
TInfoParametreServiceInvocable* ParametreDeclare(IInfoServiceInvocable* AInfoService, const char* AMethode,
                                                 const char* AParametre,
                                                 bool (*AAccepte)(const TInfoParametreServiceInvocable*) = nullptr)
{
    TInfoMethodeServiceInvocable* methode = AInfoService->GetInfoMethodeDeNom(QString::fromLatin1(AMethode));
    TInfoParametreServiceInvocable* parametre =
        methode != nullptr ? methode->GetInfoParametre(QString::fromLatin1(AParametre)) : nullptr;
    if (parametre == nullptr || (AAccepte != nullptr && !AAccepte(parametre)))
        throw EArgumentException(Format(AppelServiceInvocable_RS_MethodeInconnue_S(),
                                        {QString::fromLatin1(AMethode) + u'.' + QString::fromLatin1(AParametre)}));
    return parametre;
}

} // namespace

void DeclarerBornesTextes(IInfoServiceInvocable* AInfoService, std::initializer_list<TypeBorneTexteParametre> ABornes)
{
    for (const TypeBorneTexteParametre& borne : ABornes)
        ParametreDeclare(AInfoService, borne.Methode, borne.Parametre)->FLongueurMaxTexte = borne.LongueurMax;
}

void DeclarerControlesTableauxTextes(IInfoServiceInvocable* AInfoService,
                                     std::initializer_list<TypeControleTableauParametre> AControles)
{
    for (const TypeControleTableauParametre& controle : AControles)
        ParametreDeclare(AInfoService, controle.Methode, controle.Parametre,
                         [](const TInfoParametreServiceInvocable* AParametre) {
                             return dynamic_cast<TSerialisateurParametreTableauOuvert*>(
                                        AParametre->FSerialisateur.get()) != nullptr;
                         })
            ->FControleTableauTextes = controle.Controle;
}

void DeclarerControlesNombresElements(IInfoServiceInvocable* AInfoService,
                                      std::initializer_list<TypeControleNombreParametre> AControles)
{
    for (const TypeControleNombreParametre& controle : AControles)
        ParametreDeclare(AInfoService, controle.Methode, controle.Parametre)->FControleNombreElements =
            controle.Controle;
}

namespace {

TInfoMethodeServiceInvocable* MethodeDeclaree(IInfoServiceInvocable* AInfoService, const char* ANom)
{
    TInfoMethodeServiceInvocable* methode = AInfoService->GetInfoMethodeDeNom(QString::fromLatin1(ANom));
    if (methode == nullptr)
        throw EArgumentException(Format(AppelServiceInvocable_RS_MethodeInconnue_S(), {QString::fromLatin1(ANom)}));
    return methode;
}

} // namespace

void DeclarerElementsUneFois(IInfoServiceInvocable* AInfoService, std::initializer_list<const char*> AMethodes)
{
    for (const char* nom : AMethodes)
        MethodeDeclaree(AInfoService, nom)->FElementsUneFois = true;
}

void DeclarerSortiesALaFin(IInfoServiceInvocable* AInfoService, std::initializer_list<const char*> AMethodes)
{
    for (const char* nom : AMethodes)
        MethodeDeclaree(AInfoService, nom)->FSortiesALaFin = true;
}

void AppelerParCadre(IInfoServiceInvocable* AInfoService, int32_t AIndiceMethode, TCadreAppel& AAppel,
                     IContexteSerialisation* AContexte, const TypeTransportAppel& ATransport)
{
    TInfoMethodeServiceInvocable* methode = MethodeInvocable(AInfoService, AIndiceMethode);
    const int32_t taillePile = methode->FTaillePile + 8;
    const int32_t nombre = methode->GetNombreParametres();
    TConteneursAppel conteneurs(*methode, false);

    TFluxMemoirePrete fluxRequete;
    fluxRequete->SetCapacity(CapaciteEncodage(0));
    TFormateurBinairePrete requete(*fluxRequete, AContexte);
    for (int32_t i = 0; i < nombre; ++i) {
        const TInfoParametreServiceInvocable* info = methode->GetIEmeInfoParametre(i);
        TConteneurParametre* conteneur = conteneurs[i];
        if (conteneur == nullptr || !Contient(info, TypeModeParametre::mpEntrant))
            continue;
        info->LireAutresParametresSurPileEx(&AAppel, taillePile, conteneur);
        info->CopierMemoireEx(info->GetAdresseValeurSurPile(&AAppel, taillePile), conteneur->FAdresseValeur, false);
        info->ConteneurVersFormateurEx(conteneur, requete.get(), false);
    }

    const QByteArray octetsReponse =
        ATransport(AIndiceMethode, fluxRequete->Octets(), methode->FAutorisationsSpeciales);

    TFluxMemoirePrete fluxReponse;
    fluxReponse->WriteBuffer(octetsReponse);
    fluxReponse->SetPosition(0);
    TFormateurBinairePrete reponse(*fluxReponse, AContexte);
    for (int32_t i = nombre - 1; i >= 0; --i) {
        const TInfoParametreServiceInvocable* info = methode->GetIEmeInfoParametre(i);
        TConteneurParametre* conteneur = conteneurs[i];
        if (conteneur == nullptr || !Contient(info, TypeModeParametre::mpSortant))
            continue;
        info->FormateurVersConteneurEx(conteneur, reponse.get(), info->RetourSurPlace());
        info->CopierMemoireEx(conteneur->FAdresseValeur, info->GetAdresseValeurSurPile(&AAppel, taillePile), false);
        info->EcrireAutresParametresSurPileEx(&AAppel, taillePile, conteneur);
    }
}

namespace {

// The innermost scope open for a call whose out-values may be written at its end; taken by the
// first call of a method declared so, which the nested calls then do not see.
thread_local TPorteeSortiesDifferees* GPorteeSorties = nullptr;
// The body being run, when its out-values have places of their own: whether it asked for them
// to be written at its end. Nil while a nested call's body runs.
struct TAppelSortiesDifferees
{
    bool Demandees = false;
};
thread_local TAppelSortiesDifferees* GAppelSorties = nullptr;

// The places of out-values written at the end of a rest, with the description they were made
// from: its containers free their values through it, after the call and its service may be
// gone (the service taken from its list between two turns), so it goes last.
struct TSortiesGardees
{
    TSortiesGardees(IInfoServiceInvocable* AInfoService, const TInfoMethodeServiceInvocable& AMethode)
        : Description(AInfoService), Conteneurs(AMethode, true)
    {}
    TConteneurParametre* operator[](int32_t AIndice) const { return Conteneurs[AIndice]; }

    const Ref<IInfoServiceInvocable> Description;
    TConteneursAppel Conteneurs;
};

bool SortieSeule(const TInfoParametreServiceInvocable* AInfo)
{
    return Contient(AInfo, TypeModeParametre::mpSortant) && !Contient(AInfo, TypeModeParametre::mpEntrant);
}

// The receiving side's call, its out-values written into AFluxReponse.
void InvoquerVersFlux(IInfoServiceInvocable* AInfoService, IInterface* ACible, int32_t AIndiceMethode,
                      IContexteSerialisation* AContexte, TMemoryStream& AFluxReponse, const QByteArray& ARequete,
                      HRESULT* AStatut)
{
    if (AStatut)
        *AStatut = S_OK;
    TInfoMethodeServiceInvocable* methode = MethodeInvocable(AInfoService, AIndiceMethode);
    const TInfoInterfaceInvocable* interface = AInfoService->GetInterfaceNative();
    const TInfoMethodeInterface& methodeNative = *methode->FMethodeNative;
    const int32_t taillePile = methode->FTaillePile + 8;
    const int32_t nombre = methode->GetNombreParametres();

    void* cible = nullptr;
    if (ACible == nullptr || ACible->QueryInterface(interface->Guid, &cible) != S_OK || cible == nullptr)
        throw EIntfCastError(SysUtils_RS_IntfCastError());
    Ref<IInterface> referenceCible = Ref<IInterface>::Attach(interface->VersIInterface(cible));

    QVarLengthArray<void*, ParametresSurPile> places(qsizetype(methodeNative.Parametres.size()) + 1, nullptr);
    TCadreAppel cadre;
    cadre.Interface = cible;
    cadre.Parametres = places.data();
    cadre.NombreParametres = int32_t(methodeNative.Parametres.size());

    // Values read ahead of the call are its own; it frees them where it likes, but for what the
    // call itself makes, which goes with the call.
    TLectureAnticipee* anticipee = TPorteeLectureAnticipee::Pour(AInfoService, AIndiceMethode, ARequete);
    const auto sorties = qScopeGuard([anticipee] {
        if (anticipee != nullptr)
            anticipee->LibererSurBoucle();
    });
    // A call its caller may not make is refused before its values are read, however large.
    if (methode->FControleAvantLecture)
        methode->FControleAvantLecture();
    std::optional<TConteneursAppel> propres;
    if (anticipee != nullptr) {
        anticipee->Terminer(cadre, taillePile);
    } else {
        propres.emplace(*methode, true);
        // The request read where it lies: a large one is not copied first.
        TFluxMemoirePrete fluxRequete;
        fluxRequete->Adopter(ARequete);
        TFormateurBinairePrete requete(*fluxRequete, AContexte);
        for (int32_t i = 0; i < nombre; ++i) {
            const TInfoParametreServiceInvocable* info = methode->GetIEmeInfoParametre(i);
            TConteneurParametre* conteneur = (*propres)[i];
            if (conteneur == nullptr)
                continue;
            if (Contient(info, TypeModeParametre::mpEntrant)) {
                const TPorteeBorneTextesLus borne(info->FLongueurMaxTexte);
                const TPorteeControleTableauTextes controle(info->FControleTableauTextes);
                const TPorteeControleNombreElements nombres(info->FControleNombreElements);
                info->FormateurVersConteneurEx(conteneur, requete.get(), false);
            }
            info->SetAdresseValeurSurPile(&cadre, taillePile, conteneur->FAdresseValeur);
        }
        // Bytes left over mean the request was made for another method or another version of
        // it: nothing is called on values read that way.
        if (fluxRequete->GetPosition() != fluxRequete->GetSize())
            throw EReadError(
                AppelServiceInvocable_RS_ParametresEnTrop_SD().arg(AInfoService->GetNomService()).arg(AIndiceMethode));
    }
    // Out-values the body may write at the end of its rest: places that outlive the call, given
    // to the scope's writing once the body asked for it.
    TPorteeSortiesDifferees* porteeSorties =
        methode->FSortiesALaFin ? std::exchange(GPorteeSorties, nullptr) : nullptr;
    const auto rendrePortee = qScopeGuard([porteeSorties] {
        if (porteeSorties != nullptr)
            GPorteeSorties = porteeSorties;
    });
    std::shared_ptr<TSortiesGardees> gardees;
    if (porteeSorties != nullptr) {
        gardees = std::make_shared<TSortiesGardees>(AInfoService, *methode);
        for (int32_t i = 0; i < nombre; ++i) {
            const TInfoParametreServiceInvocable* info = methode->GetIEmeInfoParametre(i);
            if ((*gardees)[i] != nullptr && SortieSeule(info))
                info->SetAdresseValeurSurPile(&cadre, taillePile, (*gardees)[i]->FAdresseValeur);
        }
    }
    const auto conteneurs = [&](int32_t AIndice) {
        if (gardees && (*gardees)[AIndice] != nullptr && SortieSeule(methode->GetIEmeInfoParametre(AIndice)))
            return (*gardees)[AIndice];
        return anticipee != nullptr ? anticipee->Conteneur(AIndice) : (*propres)[AIndice];
    };
    // A result or status that no description carries (conventions described without their
    // result) still needs a place.
    std::optional<TValeurNative> resultatSansDescription;
    if (methodeNative.TypeResultat && cadre.Resultat == nullptr) {
        resultatSansDescription.emplace(methodeNative.TypeResultat);
        cadre.Resultat = resultatSansDescription->Adresse();
    }
    HRESULT statutSansDescription = S_OK;
    if (methodeNative.Convention == TCallConv::ccSafeCall && cadre.Statut == nullptr)
        cadre.Statut = &statutSansDescription;

    TAppelSortiesDifferees appelSorties;
    {
        const auto precedent = std::exchange(GAppelSorties, porteeSorties != nullptr ? &appelSorties : nullptr);
        const auto retablir = qScopeGuard([precedent] { GAppelSorties = precedent; });
        interface->Repartir(cible, AIndiceMethode, cadre);
    }
    if (AStatut && cadre.Statut)
        *AStatut = *cadre.Statut;

    AFluxReponse.SetCapacity(CapaciteEncodage(ARequete.size()));
    TFormateurBinairePrete reponse(AFluxReponse, AContexte);
    // The values both read and written back (an object, answered in place) as the answer carries
    // them now: an answer written again at the rest's end carries the same.
    std::map<int32_t, std::pair<int64_t, int64_t>> renvoyees;
    for (int32_t i = nombre - 1; i >= 0; --i) {
        const TInfoParametreServiceInvocable* info = methode->GetIEmeInfoParametre(i);
        TConteneurParametre* conteneur = conteneurs(i);
        if (conteneur == nullptr || !Contient(info, TypeModeParametre::mpSortant))
            continue;
        const int64_t debut = AFluxReponse.GetPosition();
        info->ConteneurVersFormateurEx(conteneur, reponse.get(), info->RetourSurPlace());
        if (gardees && !SortieSeule(info))
            renvoyees[i] = {debut, AFluxReponse.GetPosition()};
    }
    if (!appelSorties.Demandees)
        return;
    auto octets = std::make_shared<std::map<int32_t, QByteArray>>();
    for (const auto& [indice, place] : renvoyees)
        (*octets)[indice] = QByteArray(reinterpret_cast<const char*>(std::as_const(AFluxReponse).Memory()) + place.first,
                                       qsizetype(place.second - place.first));
    porteeSorties->Donner([gardees, octets, methode, contexte = Ref<IContexteSerialisation>(AContexte)] {
        TFluxMemoirePrete flux;
        TFormateurBinairePrete formateur(*flux, contexte.get());
        for (int32_t i = methode->GetNombreParametres() - 1; i >= 0; --i) {
            const TInfoParametreServiceInvocable* info = methode->GetIEmeInfoParametre(i);
            if (const auto renvoyee = octets->find(i); renvoyee != octets->end())
                formateur->WriteBuffer(renvoyee->second.constData(), int32_t(renvoyee->second.size()));
            else if ((*gardees)[i] != nullptr && SortieSeule(info))
                info->ConteneurVersFormateurEx((*gardees)[i], formateur.get(), info->RetourSurPlace());
        }
        return TByteDynArray(reinterpret_cast<const uint8_t*>(flux->Memory()), int32_t(flux->GetSize()));
    });
}

} // namespace

namespace {

// The innermost scope's values, on each thread (the loop's alone uses them).
thread_local TLectureAnticipee* GLectureAnticipee = nullptr;

} // namespace

std::shared_ptr<TLectureAnticipee> TLectureAnticipee::Preparer(IInfoServiceInvocable* AInfoService,
                                                              int32_t AIndiceMethode, const QByteArray& ARequete)
{
    TInfoMethodeServiceInvocable* methode = nullptr;
    try {
        methode = MethodeInvocable(AInfoService, AIndiceMethode);
        // Refused before its values are read, by the call itself: nothing to read ahead.
        if (methode->FControleAvantLecture)
            methode->FControleAvantLecture();
    } catch (const std::exception&) {
        return {};
    }
    const int32_t nombre = methode->GetNombreParametres();
    std::vector<bool> deuxTemps(size_t(nombre), false);
    std::vector<bool> surBoucle(size_t(nombre), false);
    for (int32_t i = 0; i < nombre; ++i) {
        const TInfoParametreServiceInvocable* info = methode->GetIEmeInfoParametre(i);
        if (!info->FSerialisateur)
            continue;
        const bool entrant = Contient(info, TypeModeParametre::mpEntrant);
        switch (LectureAnticipeeDe(info->FSerialisateur.get())) {
        case TSerialisateurParametre::TypeLectureAnticipee::Aucune:
            // An out-value of such a kind is the call's to make, and is freed on the loop with it.
            if (entrant)
                return {};
            surBoucle[size_t(i)] = true;
            break;
        case TSerialisateurParametre::TypeLectureAnticipee::Entiere: break;
        case TSerialisateurParametre::TypeLectureAnticipee::EnDeuxTemps: deuxTemps[size_t(i)] = entrant; break;
        }
    }
    std::shared_ptr<TLectureAnticipee> lecture(new TLectureAnticipee());
    lecture->FDescription = Ref<IInfoServiceInvocable>(AInfoService);
    lecture->FMethode = methode;
    lecture->FIndiceMethode = AIndiceMethode;
    lecture->FOctets = ARequete.constData();
    lecture->FTaille = ARequete.size();
    lecture->FDeuxTemps = std::move(deuxTemps);
    lecture->FSurBoucle = std::move(surBoucle);
    // Made here: a container is an object of the loop's until the reading takes it.
    lecture->FConteneurs = std::make_unique<TConteneursAppel>(*methode, true);
    return lecture;
}

bool TLectureAnticipee::IdentsDansComposes(IInfoServiceInvocable* AInfoService, int32_t AIndiceMethode)
{
    TInfoMethodeServiceInvocable* methode = nullptr;
    try {
        methode = MethodeInvocable(AInfoService, AIndiceMethode);
    } catch (const std::exception&) {
        return false;
    }
    for (int32_t i = 0; i < methode->GetNombreParametres(); ++i) {
        const TInfoParametreServiceInvocable* info = methode->GetIEmeInfoParametre(i);
        if (!info->FSerialisateur || !Contient(info, TypeModeParametre::mpEntrant))
            continue;
        // A single number is one lookup; an array or a record may hold any number of them.
        if (dynamic_cast<ISerialisateurAvecSousParametres*>(info->FSerialisateur.get()) != nullptr &&
            LectureAnticipeeDe(info->FSerialisateur.get()) == TSerialisateurParametre::TypeLectureAnticipee::EnDeuxTemps)
            return true;
    }
    return false;
}

TLectureAnticipee::~TLectureAnticipee()
{
    // Values never handed to a worker are freed here, before the description that made them.
    FConteneurs.reset();
}

void TLectureAnticipee::Lire()
{
    // The stream, the formatter and the values are this thread's own until the call takes them;
    // the description is only read, and the loop keeps it.
    const TPorteeComptageHorsThreadPrincipal comptage;
    FLue = true;
    const int32_t nombre = FMethode->GetNombreParametres();
    try {
        const TPorteeIdentsAResoudre idents(this);
        TFluxMemoirePrete flux;
        flux->Adopter(QByteArray::fromRawData(FOctets, FTaille));
        TFormateurBinairePrete formateur(*flux, nullptr);
        for (int32_t i = 0; i < nombre; ++i) {
            const TInfoParametreServiceInvocable* info = FMethode->GetIEmeInfoParametre(i);
            TConteneurParametre* conteneur = (*FConteneurs)[i];
            if (conteneur == nullptr || !Contient(info, TypeModeParametre::mpEntrant))
                continue;
            const TPorteeBorneTextesLus borne(info->FLongueurMaxTexte);
            const TPorteeControleTableauTextes controle(info->FControleTableauTextes);
            const TPorteeControleNombreElements nombres(info->FControleNombreElements);
            FIndiceEchec = i;
            FParametreLu = i;
            if (FDeuxTemps[size_t(i)])
                dynamic_cast<TSerialisateurParametre*>(info->FSerialisateur.get())
                    ->LireSansResoudre(conteneur, formateur.get());
            else
                info->FormateurVersConteneurEx(conteneur, formateur.get(), false);
        }
        FIndiceEchec = -1;
        FOctetsEnTrop = flux->GetPosition() != flux->GetSize();
    } catch (...) {
        FEchec = std::current_exception();
        // The failed value's places went with it: its idents are not looked up, the failure
        // is raised in their stead.
        while (!FPlages.empty() && FPlages.back().Parametre == FIndiceEchec)
            FPlages.pop_back();
    }
    FEtape = TEtape::HorsBoucle;
    AvancerHorsBoucle();
}

void TLectureAnticipee::Differer(TSerialisateurParametre* AResolveur, uint32_t* APlace)
{
    auto resolveur = uint32_t(std::find(FResolveurs.begin(), FResolveurs.end(), AResolveur) - FResolveurs.begin());
    if (resolveur == FResolveurs.size())
        FResolveurs.push_back(AResolveur);
    // An array's elements lie one after the other, a field of an array of records at the
    // record's stride: one range each.
    if (!FPlages.empty()) {
        TPlageIdents& derniere = FPlages.back();
        if (derniere.Resolveur == resolveur && derniere.Parametre == FParametreLu) {
            if (derniere.Nombre == 1 && APlace != derniere.Debut) {
                derniere.Pas = APlace - derniere.Debut;
                derniere.Nombre = 2;
                return;
            }
            if (APlace == derniere.Debut + derniere.Pas * ptrdiff_t(derniere.Nombre)) {
                ++derniere.Nombre;
                return;
            }
        }
    }
    FPlages.push_back({APlace, 1, 1, resolveur, FParametreLu});
}

void TLectureAnticipee::AvancerHorsBoucle()
{
    if (FEtape != TEtape::HorsBoucle)
        return;
    if (!FEchecResolution)
        TrouverLot();
    if (!FLot.empty()) {
        FEtape = TEtape::SurBoucle;
        return;
    }
    // Every ident met is looked up (or one no article holds ends it all): the values take what
    // they stand for, and what the lookups kept goes at once, on this worker.
    if (!FEchecResolution) {
        Placer();
        std::unordered_map<uint64_t, uint32_t>().swap(FResolus);
    }
    FEtape = TEtape::Appel;
}

void TLectureAnticipee::TrouverLot()
{
    FLot.clear();
    FLotResolus = 0;
    for (; FPlageSuivante < FPlages.size(); ++FPlageSuivante, FElementSuivant = 0) {
        TPlageIdents& plage = FPlages[FPlageSuivante];
        if (FElementSuivant == 0) {
            FTableauUneFois = FMethode->FElementsUneFois ? TableauEntier(plage) : nullptr;
            FGardes = 0;
        }
        // A run of one ident is met once.
        uint64_t precedente = ~uint64_t(0);
        for (; FElementSuivant < plage.Nombre; ++FElementSuivant) {
            if (FLot.size() == ResolutionsParLot)
                return;
            const uint32_t ident = plage.Debut[plage.Pas * ptrdiff_t(FElementSuivant)];
            const uint64_t cle = (uint64_t(plage.Resolveur) << 32) | ident;
            if (cle == precedente)
                continue;
            precedente = cle;
            // Kept once as the lookups come to it, not as read: an array's every distinct number
            // kept before the first unknown one ended them held gigabytes for a call of 52
            // million, where the lookups hold a batch's worth. One kept already was met here.
            if (FTableauUneFois != nullptr) {
                if (!FGardesVus.insert(ident).second)
                    continue;
                plage.Debut[FGardes++] = ident;
            }
            if (FResolus.try_emplace(cle, 0).second)
                FLot.push_back({cle, plage.Parametre});
        }
        if (FTableauUneFois != nullptr) {
            plage.Nombre = FGardes;
            FTableauUneFois->TailleMoinsUn = int32_t(FGardes) - 1;
            FTableauUneFois = nullptr;
            std::unordered_set<uint32_t>().swap(FGardesVus);
        }
    }
}

void TLectureAnticipee::ResoudreTour(size_t AMaximum)
{
    if (FEtape != TEtape::SurBoucle)
        return;
    const size_t fin = std::min(FLot.size(), FLotResolus + AMaximum);
    for (; FLotResolus < fin; ++FLotResolus) {
        const TIdentALire& lu = FLot[FLotResolus];
        try {
            FResolus[lu.Cle] = FResolveurs[size_t(lu.Cle >> 32)]->ResoudreIdent(uint32_t(lu.Cle));
        } catch (...) {
            // The first in reading order that no article holds: the call's own reading would
            // have raised there.
            FEchecResolution = std::current_exception();
            FParametreEchecResolution = lu.Parametre;
            FLot.clear();
            FEtape = TEtape::HorsBoucle;
            return;
        }
    }
    if (FLotResolus == FLot.size()) {
        FLot.clear();
        FEtape = TEtape::HorsBoucle;
        // The last idents looked up and few places to fill: filled now, the call follows in this
        // same turn, where a worker's step would wake the loop once more for it.
        if (FPlageSuivante == FPlages.size() && PlacesAuPlus(PlacesSurBoucle)) {
            Placer();
            FEtape = TEtape::Appel;
        }
    }
}

bool TLectureAnticipee::PlacesAuPlus(size_t AMaximum) const
{
    // Each range holds a place at least: no more of them are looked at than AMaximum.
    size_t nombre = 0;
    for (const TPlageIdents& plage : FPlages) {
        nombre += plage.Nombre;
        if (nombre > AMaximum)
            return false;
    }
    return true;
}

void TLectureAnticipee::Placer()
{
    for (const TPlageIdents& plage : FPlages) {
        // Runs of one ident are common (a list of the same user): the last one is kept.
        uint64_t derniereCle = ~uint64_t(0);
        uint32_t derniere = 0;
        for (size_t i = 0; i < plage.Nombre; ++i) {
            uint32_t& place = plage.Debut[plage.Pas * ptrdiff_t(i)];
            const uint64_t cle = (uint64_t(plage.Resolveur) << 32) | place;
            if (cle != derniereCle) {
                derniereCle = cle;
                derniere = FResolus.at(cle);
            }
            place = derniere;
        }
    }
    FPlages.clear();
}

TypeTableauOuvert* TLectureAnticipee::TableauEntier(const TPlageIdents& APlage) const
{
    auto* tableau = dynamic_cast<TConteneurParametreTableauOuvert*>((*FConteneurs)[APlage.Parametre]);
    if (tableau == nullptr || APlage.Pas != 1)
        return nullptr;
    TypeTableauOuvert& valeur = tableau->Valeur();
    return valeur.PtrValeurs == APlage.Debut && int64_t(valeur.TailleMoinsUn) + 1 == int64_t(APlage.Nombre) ? &valeur
                                                                                                          : nullptr;
}

void TLectureAnticipee::Liberer()
{
    const TPorteeComptageHorsThreadPrincipal comptage;
    // What the lookups kept when they ended early (every distinct ident met, a batch of them at
    // least) or when the loop filled the places goes with the values: the loop lets go of the
    // reading alone.
    std::vector<TPlageIdents>().swap(FPlages);
    std::unordered_map<uint64_t, uint32_t>().swap(FResolus);
    std::unordered_set<uint32_t>().swap(FGardesVus);
    std::vector<TIdentALire>().swap(FLot);
    if (!FConteneurs)
        return;
    for (int32_t i = FMethode->GetNombreParametres(); i-- > 0;)
        if (!FSurBoucle[size_t(i)])
            FConteneurs->Detruire(i);
}

std::vector<std::pair<const void*, size_t>> TLectureAnticipee::GrandsBlocs() const
{
    std::vector<std::pair<const void*, size_t>> blocs;
    if (!FConteneurs)
        return blocs;
    for (int32_t i = 0; i < FMethode->GetNombreParametres(); ++i) {
        if (FSurBoucle[size_t(i)])
            continue;
        TConteneurParametre* conteneur = (*FConteneurs)[i];
        // An open array of plain values (numbers): its elements have nothing to destroy.
        if (auto* tableau = dynamic_cast<TConteneurParametreTableauOuvert*>(conteneur)) {
            const TTypeInfo* type = tableau->FTypeElement;
            const auto simple = [](TTypeKind AGenre) {
                switch (AGenre) {
                case TTypeKind::tkInteger:
                case TTypeKind::tkChar:
                case TTypeKind::tkEnumeration:
                case TTypeKind::tkFloat:
                case TTypeKind::tkSet:
                case TTypeKind::tkWChar:
                case TTypeKind::tkInt64: return true;
                default: return false;
                }
            };
            const size_t taille = type != nullptr && tableau->FStockage.Nombre() > 0
                                      ? size_t(tableau->FStockage.Nombre()) * size_t(type->Taille)
                                      : 0;
            if (simple(type != nullptr ? type->Kind : TTypeKind::tkUnknown) && taille >= SeuilGrandBloc)
                blocs.emplace_back(tableau->FStockage.Debut(), taille);
            continue;
        }
        const QString* texte = nullptr;
        if (auto* chaine = dynamic_cast<TConteneurParametreString*>(conteneur))
            texte = &chaine->FValeur;
        else if (auto* large = dynamic_cast<TConteneurParametreWideString*>(conteneur))
            texte = &large->FValeur;
        if (texte == nullptr || !texte->isDetached())
            continue;
        const size_t taille = size_t(texte->capacity()) * sizeof(QChar);
        if (taille >= SeuilGrandBloc)
            blocs.emplace_back(texte->constData(), taille);
    }
    return blocs;
}

void TLectureAnticipee::LibererSurBoucle()
{
    if (!FConteneurs)
        return;
    for (int32_t i = FMethode->GetNombreParametres(); i-- > 0;)
        if (FSurBoucle[size_t(i)])
            FConteneurs->Detruire(i);
}

bool TLectureAnticipee::Correspond(IInfoServiceInvocable* AInfoService, int32_t AIndiceMethode,
                                   const QByteArray& ARequete) const
{
    return FLue && FConteneurs && FDescription.get() == AInfoService && FIndiceMethode == AIndiceMethode &&
           FOctets == ARequete.constData() && FTaille == ARequete.size();
}

void TLectureAnticipee::Terminer(TCadreAppel& ACadre, int32_t ATaillePile)
{
    // Steps its caller did not take are taken here, at once.
    while (FEtape != TEtape::Appel) {
        if (FEtape == TEtape::SurBoucle)
            ResoudreTour(FLot.size());
        else
            AvancerHorsBoucle();
    }
    const int32_t nombre = FMethode->GetNombreParametres();
    for (int32_t i = 0; i < nombre; ++i) {
        const TInfoParametreServiceInvocable* info = FMethode->GetIEmeInfoParametre(i);
        TConteneurParametre* conteneur = (*FConteneurs)[i];
        if (conteneur == nullptr)
            continue;
        if (Contient(info, TypeModeParametre::mpEntrant)) {
            if (FEchecResolution && i == FParametreEchecResolution)
                std::rethrow_exception(FEchecResolution);
            if (FEchec && i == FIndiceEchec)
                std::rethrow_exception(FEchec);
            if (FDeuxTemps[size_t(i)])
                dynamic_cast<TSerialisateurParametre*>(info->FSerialisateur.get())->Resoudre(conteneur);
        }
        info->SetAdresseValeurSurPile(&ACadre, ATaillePile, conteneur->FAdresseValeur);
    }
    // Raised outside any parameter (the stream itself): after those read before it.
    if (FEchec)
        std::rethrow_exception(FEchec);
    if (FOctetsEnTrop)
        throw EReadError(AppelServiceInvocable_RS_ParametresEnTrop_SD()
                             .arg(FDescription->GetNomService())
                             .arg(FIndiceMethode));
}

TConteneurParametre* TLectureAnticipee::Conteneur(int32_t AIndice) const
{
    return (*FConteneurs)[AIndice];
}

TPorteeSortiesDifferees::TPorteeSortiesDifferees() : FPrecedente(std::exchange(GPorteeSorties, this)) {}

TPorteeSortiesDifferees::~TPorteeSortiesDifferees()
{
    GPorteeSorties = FPrecedente;
}

bool TPorteeSortiesDifferees::Possible()
{
    return GAppelSorties != nullptr && !GAppelSorties->Demandees;
}

void TPorteeSortiesDifferees::Demander()
{
    if (!Possible())
        throw std::logic_error("TPorteeSortiesDifferees::Demander hors d'un appel qui le permet");
    GAppelSorties->Demandees = true;
}

TPorteeLectureAnticipee::TPorteeLectureAnticipee(TLectureAnticipee* ALecture)
    : FPrecedente(std::exchange(GLectureAnticipee, ALecture))
{}

TPorteeLectureAnticipee::~TPorteeLectureAnticipee()
{
    GLectureAnticipee = FPrecedente;
}

TLectureAnticipee* TPorteeLectureAnticipee::Pour(IInfoServiceInvocable* AInfoService, int32_t AIndiceMethode,
                                                 const QByteArray& ARequete)
{
    TLectureAnticipee* lecture = GLectureAnticipee;
    if (lecture == nullptr || !lecture->Correspond(AInfoService, AIndiceMethode, ARequete))
        return nullptr;
    // Once: a call its handler makes with the same bytes reads them itself.
    GLectureAnticipee = nullptr;
    return lecture;
}

void Invoquer(IInfoServiceInvocable* AInfoService, IInterface* ACible, int32_t AIndiceMethode,
              IContexteSerialisation* AContexte, QByteArray& AReponse, const QByteArray& ARequete, HRESULT* AStatut)
{
    TFluxMemoirePrete flux;
    InvoquerVersFlux(AInfoService, ACible, AIndiceMethode, AContexte, *flux, ARequete, AStatut);
    AReponse = flux->Octets();
}

void Invoquer(IInfoServiceInvocable* AInfoService, IInterface* ACible, int32_t AIndiceMethode,
              IContexteSerialisation* AContexte, TByteDynArray& AReponse, const QByteArray& ARequete, HRESULT* AStatut)
{
    TFluxMemoirePrete flux;
    InvoquerVersFlux(AInfoService, ACible, AIndiceMethode, AContexte, *flux, ARequete, AStatut);
    AReponse = TByteDynArray(flux->Memory(), int32_t(flux->GetSize()));
}

} // namespace orv
