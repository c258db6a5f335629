#include "foundation/ObjetInterfacable.h"

#include "platform/rtl/Threads.h"

#include <cstdio>
#include <cstdlib>

namespace orv {

namespace {

// The scopes of TPorteeComptageHorsThreadPrincipal open on the calling thread.
thread_local int GPorteesComptage = 0;

// Counts are plain increments: a count changed from two threads loses updates and frees an
// object under its holder, long after the fault, far from it. Debug builds stop at the first
// count changed off the main thread outside a declared scope. Before the main thread is
// recorded only static initialisation runs, on that thread.
inline void VerifierThreadCompteur([[maybe_unused]] const char* AOperation)
{
#ifndef NDEBUG
    if (GPorteesComptage == 0 && MainThreadID() != std::thread::id() && !EstThreadPrincipal()) {
        std::fprintf(stderr, "%s of a counted object off the main thread\n", AOperation);
        std::abort();
    }
#endif
}

} // namespace

void TPorteeComptageHorsThreadPrincipal::Ouvrir()
{
    ++GPorteesComptage;
}

void TPorteeComptageHorsThreadPrincipal::Fermer()
{
    --GPorteesComptage;
}

TObjetInterfacable::TObjetInterfacable(bool ALibererAZero) : FLibererAZero(ALibererAZero) {}

TObjetInterfacable::~TObjetInterfacable()
{
    FConteneur = nullptr;
}

void TObjetInterfacable::AfterConstruction()
{
    FConstructionTerminee = true;
}

void TObjetInterfacable::BeforeDestruction()
{
    // References taken and dropped while destroying must not free the object a second time.
    FDestructionEnCours = true;
    FLibererAZero = false;
}

HRESULT TObjetInterfacable::QueryInterface(const TGUID& AIID, void** AObjet)
{
    if (FDeleguerQueryInterface && FConteneur)
        return FConteneur->QueryInterface(AIID, AObjet);
    void* sortie = nullptr;
    bool trouve = ObtenirInterface(AIID, sortie);
    *AObjet = trouve ? sortie : nullptr;
    return trouve ? S_OK : E_NOINTERFACE;
}

bool TObjetInterfacable::ObtenirInterface(const TGUID& AIID, void*& AInterface)
{
    AInterface = nullptr;
    return orv_detail::TrouverInterface<TObjetInterfacable, IInterface, IAvecConteneur>(this, AIID, AInterface);
}

int32_t TObjetInterfacable::_AddRef()
{
    VerifierThreadCompteur("_AddRef");
    if (FConteneur)
        return FConteneur->_AddRef();
    return ++FRefCount;
}

int32_t TObjetInterfacable::_Release()
{
    VerifierThreadCompteur("_Release");
    if (FConteneur)
        return ReleaseParConteneur();
    int32_t resultat = --FRefCount;
    if (resultat == 0) {
        if (FDestructionDifferee) {
            FDestructionDifferee = false;
            try {
                Detruire();
            } catch (...) {
                // A failing destruction must not escape a release.
            }
        } else if (FLibererAZero && FConstructionTerminee) {
            DetruireSansExceptions();
        }
    }
    return resultat;
}

int32_t TObjetInterfacable::ReleaseParConteneur()
{
    TReleaseTransmise release{FReleasesEnCours};
    FReleasesEnCours = &release;
    int32_t resultat = -1;
    bool echec = false;
    try {
        resultat = FConteneur->_Release();
    } catch (...) {
        echec = true;
    }
    if (release.MemoireARendre) {
        // The container's release destroyed this object (a container frees its parts): none of
        // its fields may be read any more, and the outermost forward gives the memory back.
        if (release.Precedente == nullptr)
            ::operator delete(release.MemoireARendre);
        return resultat;
    }
    FReleasesEnCours = release.Precedente;
    // Also with a container: a free-at-zero part dies with the container's last reference
    // when that reference is dropped through the part.
    if (!echec && resultat == 0 && FLibererAZero && FConstructionTerminee)
        DetruireSansExceptions();
    return resultat;
}

void TObjetInterfacable::DetruireSansExceptions()
{
    try {
        TObject::Free(this);
    } catch (...) {
        // A failing destruction must not escape a release.
    }
}

void TObjetInterfacable::Detruire()
{
    if (FRefCount > 0) {
        // References still held on the object would point into a destroyed object: it stays
        // whole until the last of them goes (Free has run BeforeDestruction already, so that
        // release finishes the destruction rather than the free-at-zero rule).
        FDestructionDifferee = true;
        return;
    }
    void* bloc = dynamic_cast<void*>(this);
    TReleaseTransmise* enCours = FReleasesEnCours;
    for (TReleaseTransmise* release = enCours; release; release = release->Precedente)
        release->MemoireARendre = bloc;
    this->~TObjetInterfacable();
    if (enCours == nullptr)
        ::operator delete(bloc);
}

Ref<IInterface> TObjetInterfacable::GetConteneur()
{
    return Ref<IInterface>(FConteneur);
}

bool TObjetInterfacable::SetConteneur(IInterface* AConteneur, bool ADeleguerQueryInterface)
{
    if (FConteneur)
        return false;
    FConteneur = AConteneur;
    if (FConteneur) {
        // The references held on the part now count on the container.
        for (int32_t i = 0; i < FRefCount; ++i)
            FConteneur->_AddRef();
        FRefCount = 0;
    }
    FDeleguerQueryInterface = ADeleguerQueryInterface;
    return true;
}

void TObjetInterfacable::RetirerReferenceSansLiberer()
{
    if (FConteneur)
        FConteneur->_Release();
    else
        --FRefCount;
}

void TObjetInterfacable::LibererQuandInutilise()
{
    if (FConstructionTerminee && !FConteneur && FRefCount == 0)
        TObject::Free(this);
    else
        FLibererAZero = true;
}

Ref<IInterface> GetConteneurRacine(IInterface* AInterface)
{
    Ref<IInterface> courant(AInterface);
    while (courant) {
        Ref<IAvecConteneur> avecConteneur = Supports<IAvecConteneur>(courant);
        if (!avecConteneur)
            return courant;
        Ref<IInterface> conteneur = avecConteneur->GetConteneur();
        if (!conteneur)
            return Ref<IInterface>(avecConteneur);
        courant = conteneur;
    }
    return {};
}

TObjetInterfacableExtensible::~TObjetInterfacableExtensible()
{
    if (FExtensions) {
        for (auto& [guid, extension] : *FExtensions) {
            // The extension's release goes to us; we answer 0 and the free-at-zero part
            // destroys itself.
            _AddRef();
            extension->_Release();
        }
        delete FExtensions;
        FExtensions = nullptr;
    }
}

bool TObjetInterfacableExtensible::AjouterExtension(const TGUID& AGuid, IAvecConteneur* AExtension)
{
    if (!FExtensions)
        FExtensions = new std::vector<std::pair<TGUID, IInterface*>>();
    if (AExtension == nullptr)
        return false;
    void* pointeur = nullptr;
    if (AExtension->QueryInterface(AGuid, &pointeur) != S_OK || pointeur == nullptr)
        return false;
    // QueryInterface counted a reference on the extension; it is not kept.
    IInterface* interfaceExtension = static_cast<IInterface*>(pointeur);
    auto dejaPresent = [&] {
        for (auto& [guid, extension] : *FExtensions)
            if (guid == AGuid)
                return true;
        return false;
    }();
    if (dejaPresent || !AExtension->SetConteneur(AsIInterface(), true)) {
        interfaceExtension->_Release();
        return false;
    }
    FExtensions->emplace_back(AGuid, interfaceExtension);
    // The reference taken by the query moved to us with the attachment. Dropping it through
    // the part could free this object when nobody holds it yet (a container being built), so
    // it is taken off without the free-at-zero check.
    RetirerReferenceSansLiberer();
    return true;
}

bool TObjetInterfacableExtensible::ObtenirInterface(const TGUID& AIID, void*& AInterface)
{
    if (TObjetInterfacable::ObtenirInterface(AIID, AInterface))
        return true;
    if (AIID == IInterfaceExtensible::IID) {
        AInterface = static_cast<IInterfaceExtensible*>(this);
        _AddRef();
        return true;
    }
    if (FExtensions) {
        for (auto& [guid, extension] : *FExtensions) {
            if (guid == AIID) {
                AInterface = extension;
                extension->_AddRef(); // counts on this object
                return true;
            }
        }
    }
    return false;
}

void TracerModule(const QString&) {}

} // namespace orv
