#pragma once
// Where a database is read from. A read source puts a memory copy of the bytes to read in the
// place of the file object's open file for the time of the read, then puts the open file back:
// the file itself stays open and locked in its mode throughout.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"

namespace orv {

ORV_RESOURCESTRING(FournisseurFluxLecture_RS_FichierNonVerrouille, u"Fichier %s non verrouillé")
ORV_RESOURCESTRING(FournisseurFluxLecture_RS_CopieIncomplete, u"Copie incomplète du fichier %s")

class TMemoryStream;
class TFichierReseau;
struct IFichierNetBase;
struct IBinaryFormatter;

struct IFournisseurFluxLecture : IInterface
{
    static constexpr TGUID IID = "{65CE33E2-2C09-4983-8113-D756C8B108D7}"_guid;
    virtual void Preparer(IFichierNetBase* AFichier) = 0;
    virtual void Restaurer(IFichierNetBase* AFichier) = 0;

protected:
    ~IFournisseurFluxLecture() = default;
};

// The memory copy, filled by the descendant, rewound, and put in the open file's place.
class TFournisseurFluxLecture : public TObjetInterfacable, public IFournisseurFluxLecture
{
    ORV_CLASSE(TFournisseurFluxLecture, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IFournisseurFluxLecture)
public:
    TFournisseurFluxLecture() : TObjetInterfacable(true) {}
    ~TFournisseurFluxLecture() override;

    void Preparer(IFichierNetBase* AFichier) override;
    void Restaurer(IFichierNetBase* AFichier) override;

protected:
    // AFichier's open file is still in place.
    virtual void Remplir(IFichierNetBase* AFichier, TMemoryStream& AFlux) = 0;

private:
    TFichierReseau* FGarde = nullptr;
    TFichierReseau* FCopie = nullptr;
};

// A copy of the whole open file (a file of a base being opened, held in its mode).
class TFournisseurFluxLectureFichiersVerrouilles : public TFournisseurFluxLecture
{
    ORV_CLASSE(TFournisseurFluxLectureFichiersVerrouilles, TFournisseurFluxLecture)
public:
    // From how many bytes a disk file is copied in a few parts at once, each on a thread of its
    // own; set before any read, main thread (a test copies small files so).
    static void SetTailleLectureEnParties(int64_t ATaille) { FTailleLectureEnParties = ATaille; }
    static int64_t TailleLectureEnParties() { return FTailleLectureEnParties; }

protected:
    // No open file, or a copy shorter than the file: EExceptionLectureFichier.
    void Remplir(IFichierNetBase* AFichier, TMemoryStream& AFlux) override;

private:
    static inline int64_t FTailleLectureEnParties = int64_t(32) << 20;
};

// One stream field of a binary formatter (a base sent whole in a stream).
class TFournisseurFluxLectureFluxAgglomere : public TFournisseurFluxLecture
{
    ORV_CLASSE(TFournisseurFluxLectureFluxAgglomere, TFournisseurFluxLecture)
public:
    explicit TFournisseurFluxLectureFluxAgglomere(IBinaryFormatter* AFormateur) : FFormateur(AFormateur) {}

protected:
    // A field longer than what remains: EReadError, nothing allocated.
    void Remplir(IFichierNetBase* AFichier, TMemoryStream& AFlux) override;

private:
    IBinaryFormatter* FFormateur;
};

} // namespace orv
