#include "foundation/AllocateurObjets.h"

#include "platform/rtl/Empoisonnement.h"
#include "platform/rtl/GrandsBlocs.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orv {

// Under AddressSanitizer an element not in use (given back, or not yet handed out) is
// poisoned: a pointer kept to a released element is reported at its first use, instead of
// reading or overwriting whatever the element's next user put there. The allocator itself
// looks at such an element only after unpoisoning it, or asks whether it is poisoned.

namespace {

constexpr size_t AlignementElements = alignof(std::max_align_t);

constexpr size_t Arrondir(size_t ATaille, size_t AAlignement)
{
    return (ATaille + AAlignement - 1) / AAlignement * AAlignement;
}

constexpr size_t TailleEnteteBloc = Arrondir(sizeof(TypeBlocMemoire), AlignementElements);

// Debug builds keep a state word after each element's bytes, so that a second return of the
// same element is caught instead of corrupting the list of released elements.
#ifndef NDEBUG
constexpr bool EtatElements = true;
#else
constexpr bool EtatElements = false;
#endif
constexpr uint64_t EtatEnService = 0x5345525649434531ull;
constexpr uint64_t EtatRestitue = 0x5245535449545545ull;

void* LireLien(const void* AElement)
{
    void* lien;
    std::memcpy(&lien, AElement, sizeof(lien));
    return lien;
}

void EcrireLien(void* AElement, void* ALien)
{
    std::memcpy(AElement, &ALien, sizeof(ALien));
}

} // namespace

TAllocateurParBloc::TAllocateurParBloc(int32_t ATailleElement, int32_t ANbElementsPremierBloc, size_t AAlignement)
    : FTailleBloc(std::max(ATailleElement, 0)), FNbElementsProchaineAlloc(std::max(ANbElementsPremierBloc, 1)),
      FAlignement(std::clamp(AAlignement, sizeof(void*), AlignementElements))
{}

TAllocateurParBloc::~TAllocateurParBloc()
{
    TAllocateurParBloc::Clear();
}

size_t TAllocateurParBloc::TailleUtile() const
{
    size_t utile = Arrondir(std::max(size_t(FTailleBloc), sizeof(void*)), sizeof(void*));
    if (EtatElements)
        utile += sizeof(uint64_t);
    return utile;
}

size_t TAllocateurParBloc::Pas() const
{
    // A power of two: a mask, where a division at every allocation cost the load of a large table.
    return (TailleUtile() + FAlignement - 1) & ~(FAlignement - 1);
}

namespace {
uint64_t* EtatElement(void* AElement, int32_t ATailleElement)
{
    const size_t position = Arrondir(std::max(size_t(ATailleElement), sizeof(void*)), sizeof(void*));
    return reinterpret_cast<uint64_t*>(static_cast<std::byte*>(AElement) + position);
}
} // namespace

int32_t TAllocateurParBloc::AjouterChamp(int32_t ANombreOctets)
{
    // The step between elements is fixed by the first block.
    if (FDernierBloc != nullptr)
        throw EInvalidOperation(AllocateurObjets_RS_ChampApresAllocation());
    const int32_t precedente = FTailleBloc;
    FTailleBloc += ANombreOctets;
    return precedente;
}

void TAllocateurParBloc::NouveauBloc()
{
    const int32_t n = FNbElementsProchaineAlloc;
    // The blocks of a large table are mapped in huge pages (platform/rtl/GrandsBlocs.h).
    void* memoire = AllouerGrandBloc(TailleEnteteBloc + Pas() * size_t(n));
    auto* bloc = new (memoire) TypeBlocMemoire{static_cast<std::byte*>(memoire) + TailleEnteteBloc, n, FDernierBloc};
    EmpoisonnerMemoire(bloc->Adresse, Pas() * size_t(n));
    FDernierBloc = bloc;
    FAddrElementLibre = bloc->Adresse;
    FNbElemsAvantNouvelleAlloc = n;
    FNbElementsProchaineAlloc = n + n / 2 + 1;
}

void TAllocateurParBloc::PrevoirElements(int32_t ANombre)
{
    // Past a block's worth the growth would make several blocks, each a little short of the
    // last: the batch's count makes one.
    const int32_t manquants = ANombre - FNbElemsAvantNouvelleAlloc;
    if (manquants > FNbElementsProchaineAlloc)
        FNbElementsProchaineAlloc = manquants;
}

void* TAllocateurParBloc::Allouer()
{
    void* element;
    if (FAddrRecyclage != nullptr) {
        element = FAddrRecyclage;
        DesempoisonnerMemoire(element, TailleUtile());
        FAddrRecyclage = LireLien(element);
    } else {
        if (FNbElemsAvantNouvelleAlloc == 0)
            NouveauBloc();
        element = FAddrElementLibre;
        DesempoisonnerMemoire(element, TailleUtile());
        FAddrElementLibre = static_cast<std::byte*>(FAddrElementLibre) + Pas();
        --FNbElemsAvantNouvelleAlloc;
    }
    ++FNbElemsAlloues;
    if (FOffsetOwner > 0)
        EcrireLien(static_cast<std::byte*>(element) + FOffsetOwner, this);
    if (EtatElements)
        *EtatElement(element, FTailleBloc) = EtatEnService;
    return element;
}

void TAllocateurParBloc::Restituer(void* AElement)
{
    // A poisoned element is not in use: this is a second return.
    if (EstMemoireEmpoisonnee(AElement))
        throw EInvalidPointer(AllocateurObjets_RS_RestitutionDouble());
    if (EtatElements) {
        uint64_t* etat = EtatElement(AElement, FTailleBloc);
        if (*etat == EtatRestitue)
            throw EInvalidPointer(AllocateurObjets_RS_RestitutionDouble());
        *etat = EtatRestitue;
    }
    if (FOffsetOwner > 0)
        EcrireLien(static_cast<std::byte*>(AElement) + FOffsetOwner, nullptr);
    EcrireLien(AElement, FAddrRecyclage);
    FAddrRecyclage = AElement;
    --FNbElemsAlloues;
    EmpoisonnerMemoire(AElement, TailleUtile());
}

TAllocateurParBloc* TAllocateurParBloc::Proprietaire(const void* AElement) const
{
    if (FOffsetOwner <= 0)
        return nullptr;
    const std::byte* emplacement = static_cast<const std::byte*>(AElement) + FOffsetOwner;
    if (EstMemoireEmpoisonnee(emplacement))
        return nullptr;
    return static_cast<TAllocateurParBloc*>(LireLien(emplacement));
}

void TAllocateurParBloc::Clear()
{
    while (FDernierBloc != nullptr) {
        TypePtrBlocMemoire bloc = FDernierBloc;
        FDernierBloc = bloc->BlocPrecedent;
        FNbElementsProchaineAlloc = bloc->NbElems;
        DesempoisonnerMemoire(bloc->Adresse, Pas() * size_t(bloc->NbElems));
        const int32_t n = bloc->NbElems;
        bloc->~TypeBlocMemoire();
        LibererGrandBloc(bloc, TailleEnteteBloc + Pas() * size_t(n));
    }
    FAddrRecyclage = nullptr;
    FAddrElementLibre = nullptr;
    FNbElemsAvantNouvelleAlloc = 0;
}

TAllocateurRawObjects::TAllocateurRawObjects(const TypeClasseObjets& AClasse, int32_t ATailleBlocInitial,
                                             bool ADestructeurNecessaire)
    : TAllocateurParBloc(AClasse.TailleInstance, ATailleBlocInitial, size_t(AClasse.Alignement)), FClass(AClasse),
      FDestructeurNecessaire(ADestructeurNecessaire), FCleanupNecessaire(AClasse.ChampsAFinaliser)
{
    // The owner slot tells, after an object's destruction steps, whether it gave its memory back
    // itself. Objects whose fields are merely finalised need none: those in use at a Clear are
    // told from the released ones by the list of released elements (a table's articles, where
    // the slot cost 8 bytes a user).
    if (FDestructeurNecessaire)
        FOffsetOwner = AjouterChamp(int32_t(sizeof(void*)));
}

TAllocateurRawObjects::~TAllocateurRawObjects()
{
    TAllocateurRawObjects::Clear();
}

TObject* TAllocateurRawObjects::AllouerObjet()
{
    void* element = Allouer();
    std::memset(element, 0, size_t(FClass.TailleInstance));
    try {
        return FClass.Initialiser(element);
    } catch (...) {
        Restituer(element);
        throw;
    }
}

void TAllocateurRawObjects::DetruireObjet(TObject* AObjet)
{
    if (AObjet == nullptr)
        return;
    if (FDestructeurNecessaire) {
        AObjet->BeforeDestruction();
        FClass.Finaliser(AObjet);
        // The class may have given its memory back itself.
        if (FOffsetOwner > 0 && Proprietaire(AObjet) == nullptr)
            return;
    } else if (FCleanupNecessaire) {
        FClass.Finaliser(AObjet);
    }
    Restituer(AObjet);
}

void TAllocateurRawObjects::DetruireTousLesObjets()
{
    if (FOffsetOwner > 0) {
        ParcourirElements([this](void* AElement) {
            if (Proprietaire(AElement) != nullptr)
                DetruireObjet(static_cast<TObject*>(AElement));
        });
        return;
    }
    if (!FCleanupNecessaire)
        return;
    // The released elements, taken before any object goes back onto their list.
    std::vector<const void*> liberes;
    for (void* element = FAddrRecyclage; element != nullptr;) {
        DesempoisonnerMemoire(element, sizeof(void*));
        void* suivant = LireLien(element);
        EmpoisonnerMemoire(element, sizeof(void*));
        liberes.push_back(element);
        element = suivant;
    }
    std::sort(liberes.begin(), liberes.end());
    ParcourirElements([this, &liberes](void* AElement) {
        if (!std::binary_search(liberes.begin(), liberes.end(), static_cast<const void*>(AElement)))
            DetruireObjet(static_cast<TObject*>(AElement));
    });
}

void TAllocateurRawObjects::Clear()
{
    if (FNbElemsAlloues > 0 && (FDestructeurNecessaire || FCleanupNecessaire))
        DetruireTousLesObjets();
    TAllocateurParBloc::Clear();
}

} // namespace orv
