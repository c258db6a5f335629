#include "tables/file/FournisseurFluxLecture.h"

#include "platform/text/Format.h"
#include "serialisation/BinaryFormatter.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/I_FichierNetBase.h"
#include "tables/file/NetException.h"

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
    while (copie < taille) {
        const int32_t morceau = int32_t(std::min<int64_t>(taille - copie, 1 << 20));
        const int32_t lu = source->Read(AFlux.Memory() + copie, morceau);
        if (lu <= 0)
            break;
        copie += lu;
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
