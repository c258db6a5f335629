#include "tables/file/FournisseurFluxLecture.h"

#include "platform/stream/FileStream.h"
#include "platform/text/Format.h"
#include "serialisation/BinaryFormatter.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/I_FichierNetBase.h"
#include "tables/file/NetException.h"

#include <algorithm>
#include <cerrno>
#include <thread>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace orv {

TFournisseurFluxLecture::~TFournisseurFluxLecture()
{
    TObject::Free(FCopie);
}

void TFournisseurFluxLecture::Preparer(IFichierNetBase* AFichier)
{
    auto* flux = new TMemoryStream();
    TObjetPossede<TFichierReseau> copie(Creer<TFichierReseau>(flux, TBinaryFormatter::Classe(), true));
    Remplir(AFichier, *flux);
    flux->SetPosition(0);
    TObject::Free(FCopie);
    FCopie = copie.release();
    FGarde = AFichier->GetFichierReseau();
    AFichier->SetFichierReseau(FCopie);
}

void TFournisseurFluxLecture::Restaurer(IFichierNetBase* AFichier)
{
    AFichier->SetFichierReseau(FGarde);
    FGarde = nullptr;
    TObject::Free(FCopie);
    FCopie = nullptr;
}

namespace {

// A large file on disk is read in a few parts at once, each on a thread of its own: the copy
// and the pages of the memory it goes to are made side by side. ACopie: the bytes read from the
// first, as a read from the start would count them (all of them, or where the first part that
// came short stopped). False when the source is not a plain disk file or too small to gain.
bool LireEnParties(TStream* ASource, uint8_t* ADestination, int64_t ATaille, int64_t ATailleMinimale, int64_t& ACopie)
{
    constexpr int PartiesMax = 4;
    if (ATaille < std::max<int64_t>(1, ATailleMinimale) || ASource == nullptr ||
        (typeid(*ASource) != typeid(TFileStream) && typeid(*ASource) != typeid(THandleStream)))
        return false;
    const int descripteur = static_cast<THandleStream*>(ASource)->Handle();
    const int parties = int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, PartiesMax));
    const int64_t pas = (ATaille + parties - 1) / parties;
    std::vector<int64_t> lus(size_t(parties), 0);
    const auto lire = [&](int APartie) {
        const int64_t debut = std::min(ATaille, APartie * pas);
        const int64_t fin = std::min(ATaille, debut + pas);
        int64_t position = debut;
        while (position < fin) {
            const ssize_t n = ::pread(descripteur, ADestination + position,
                                      size_t(std::min<int64_t>(fin - position, 1 << 20)), off_t(position));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            position += n;
        }
        lus[size_t(APartie)] = position - debut;
    };
    std::vector<std::thread> fils;
    for (int partie = 1; partie < parties; ++partie)
        fils.emplace_back(lire, partie);
    lire(0);
    for (std::thread& fil : fils)
        fil.join();
    ACopie = 0;
    for (int partie = 0; partie < parties; ++partie) {
        ACopie += lus[size_t(partie)];
        if (ACopie < std::min(ATaille, (partie + 1) * pas))
            break;
    }
    ASource->SetPosition(ACopie);
    return true;
}

} // namespace

void TFournisseurFluxLectureFichiersVerrouilles::Remplir(IFichierNetBase* AFichier, TMemoryStream& AFlux)
{
    TFichierReseau* ouvert = AFichier->GetFichierReseau();
    if (ouvert == nullptr)
        throw EExceptionLectureFichier(Ref<IResultat>(
            CreerRef<TErreur>(Format(FournisseurFluxLecture_RS_FichierNonVerrouille(), {AFichier->GetNomFichier()}))));
    TStream* source = ouvert->GetFlux();
    const int64_t taille = source->GetSize();
    source->SetPosition(0);
    // Every byte is read over below, or the copy is refused.
    AFlux.SetSizeSansZeros(taille);
    AFlux.SetPosition(0);
    int64_t copie = 0;
    if (!LireEnParties(source, AFlux.Memory(), taille, FTailleLectureEnParties, copie)) {
        while (copie < taille) {
            const int32_t morceau = int32_t(std::min<int64_t>(taille - copie, 1 << 20));
            const int32_t lu = source->Read(AFlux.Memory() + copie, morceau);
            if (lu <= 0)
                break;
            copie += lu;
        }
    }
    if (copie < taille)
        throw EExceptionLectureFichier(Ref<IResultat>(
            CreerRef<TErreur>(Format(FournisseurFluxLecture_RS_CopieIncomplete(), {AFichier->GetNomFichier()}))));
}

void TFournisseurFluxLectureFluxAgglomere::Remplir(IFichierNetBase*, TMemoryStream& AFlux)
{
    FFormateur->ReadFlux(&AFlux);
}

} // namespace orv
