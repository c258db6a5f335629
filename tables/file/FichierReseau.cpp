#include "tables/file/FichierReseau.h"

#include "foundation/KXDirectory.h"
#include "foundation/KXFile.h"
#include "foundation/TraceSimple.h"
#include "platform/rtl/Chemins.h"
#include "platform/stream/EssaisBornes.h"
#include "platform/text/Format.h"
#include "tables/memory/BaseXi.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orv {

namespace {
[[noreturn]] void LeverCreation(const QString& ACheminComplet)
{
    throw EFCreateError(Format(Classes_RS_FCreateError(), {ACheminComplet}));
}

// An empty file under the name; one that appeared meanwhile is kept as it is.
bool CreerFichierVide(const QString& ACheminComplet)
{
    // O_EXCL makes the test and the creation one step, so a file made by another program since the
    // caller's check is not touched.
    int handle = ::open(CheminSysteme(ACheminComplet).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // When two programs create the file at once, the later one gets EEXIST and goes on with the
    // other's file.
    if (handle < 0)
        return errno == EEXIST && TFile::Exists(ACheminComplet);
    ::close(handle);
    return true;
}

// The name of the disk file that AFichier holds.
QString NomTenu(TFichierReseau& AFichier)
{
    // A file object in memory has no name to give, so it is refused here, before the delegated
    // constructor opens anything.
    auto* flux = dynamic_cast<TFileStream*>(AFichier.GetFlux());
    if (flux == nullptr)
        throw EInvalidCast(SysUtils_RS_IntfCastError());
    return flux->FileName();
}
} // namespace

// FRemplacement stays null for a memory stream, so the validation methods and the destructor have
// nothing to put in place.
TFichierReseau::TFichierReseau(TMemoryStream* AFlux, TClass AClasseFormateur, bool ALibererFlux)
    : TObjetInterfacable(false)
{
    AttacherFormateur(AClasseFormateur, AFlux, ALibererFlux);
}

TFichierReseau::TFichierReseau(const QString& AFileName, TypeModeOuvertureFichier AMode, TClass AClasseFormateur,
                               bool ACreerSiAbsent, bool AReecritureSure, bool AReessayer)
    : TFichierReseau(AFileName, AMode, AClasseFormateur, ACreerSiAbsent, AReecritureSure, AReessayer, false)
{}

// The exception state is recorded before the file is opened, as the reference DetruitParException
// compares with when the object is freed.
TFichierReseau::TFichierReseau(const QString& AFileName, TypeModeOuvertureFichier AMode, TClass AClasseFormateur,
                               bool ACreerSiAbsent, bool AReecritureSure, bool AReessayer, bool AAncienTenu)
    : TObjetInterfacable(false), FExceptionsALaConstruction(std::uncaught_exceptions()),
      FExceptionALaConstruction(std::current_exception())
{
    // A throw from here comes before any constructor of this object has completed, so the
    // destructor does not run and cannot validate a half-opened rewrite.
    Ouvrir(AFileName, AMode, AClasseFormateur, ACreerSiAbsent, AReecritureSure, AReessayer, AAncienTenu);
}

// The condition reads as (AClasseFormateur or no model): a given class wins, and the model's
// formatter is consulted only when there is a model. With neither, the null class makes
// AttacherFormateur raise EInvalidCast.
TFichierReseau::TFichierReseau(TFichierReseau* AModele, const QString& AFileName, TypeModeOuvertureFichier AMode,
                               bool ACreerSiAbsent, bool AReecritureSure, bool AReessayer, TClass AClasseFormateur)
    : TFichierReseau(AFileName, AMode,
                     AClasseFormateur || !AModele ? AClasseFormateur : AModele->FFormateur->ClassType(), ACreerSiAbsent,
                     AReecritureSure, AReessayer)
{
    CopierModele(AModele);
}

// The flags ask for creation if absent, a safe rewrite, no retries, and an old file already held.
// The last one keeps Ouvrir from opening the old file a second time, which ATenu's own hold could
// refuse.
TFichierReseau::TFichierReseau(TFichierReseau* AModele, TFichierReseau& ATenu, TypeModeOuvertureFichier AMode)
    : TFichierReseau(NomTenu(ATenu), AMode, ATenu.FFormateur->ClassType(), true, true, false, true)
{
    CopierModele(AModele);
}

// Without CopierModele the rewrite is still pending on return: if the caller neither validates nor
// abandons it, the destructor will try to validate it.
TFichierReseau::TFichierReseau(TFichierReseau& ATenu, TypeModeOuvertureFichier AMode)
    : TFichierReseau(NomTenu(ATenu), AMode, ATenu.FFormateur->ClassType(), true, true, false, true)
{}

void TFichierReseau::CopierModele(TFichierReseau* AModele)
{
    // Past the delegated constructor, a failure here runs the destructor, which drops the new
    // content of a safe rewrite: the old file stays.
    TStream* source = AModele ? AModele->GetFlux() : nullptr;
    // A count of 0 makes CopyFrom rewind the source and copy all of it, so the model's current
    // position does not matter. With a null or empty model nothing is copied, and a safe rewrite
    // is then validated with empty content.
    if (source && source->GetSize() >= 1)
        GetFlux()->CopyFrom(*source, 0);
    ValiderReecriture();
}

TFichierReseau::~TFichierReseau()
{
    if (ReecritureEnAttente() && !FReecritureAbandonnee && !DetruitParException()) {
        try {
            ValiderReecriture();
        } catch (...) {
            // A destructor cannot report: the old file stays, and callers that must know
            // validate first.
            TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("ValiderReecriture"));
        }
    }
    // Closes the stream; the new content of a rewrite not validated goes with it.
    TObject::Free(FFormateur);
    FFormateur = nullptr;
    FRemplacement = nullptr;
    // Released after the new stream is closed, so a dropped rewrite ends while the old file is
    // still held.
    FAncien.reset();
}

// Ownership of AFlux passes to the formatter when ALibererFlux is set. On both failure paths below
// the stream is freed here instead, so a caller that hands it over must not free it again.
void TFichierReseau::AttacherFormateur(TClass AClasseFormateur, TStream* AFlux, bool ALibererFlux)
{
    auto* fabrique = AClasseFormateur ? AClasseFormateur->Fabrique<TCustomFormateur::ConstructeurVirtuel>() : nullptr;
    if (fabrique == nullptr) {
        if (ALibererFlux)
            TObject::Free(AFlux);
        throw EInvalidCast(
            Format(FichierReseau_RS_ClasseFormateurInvalide(), {AClasseFormateur ? AClasseFormateur->Nom : QString()}));
    }
    try {
        FFormateur = fabrique(TEncoding::UTF8(), AFlux, ALibererFlux);
    } catch (...) {
        if (ALibererFlux)
            TObject::Free(AFlux);
        throw;
    }
    FFormateur->SetConteneur(AsIInterface(), false);
}

void TFichierReseau::Ouvrir(const QString& AFileName, TypeModeOuvertureFichier AMode, TClass AClasseFormateur,
                            bool ACreerSiAbsent, bool AReecritureSure, bool AReessayer, bool AAncienTenu)
{
    const QString chemin = ExpandFileName(AFileName);
    const uint16_t modeFlux = ModeFichier(AMode);
    if (TFile::Exists(chemin)) {
        if (AReecritureSure && !AAncienTenu) {
            // The old file is held as the new one will be, so that what the mode shuts out stays
            // out until the new file, held the same way, has the name. Readers the mode lets in
            // keep the old content they opened.
            try {
                FAncien.reset(new TFileStream(chemin, modeFlux));
            } catch (const EFileStreamError&) {
                // This hold is tried once: AReessayer covers the opens in the loop below, not this
                // one.
                LeverCreation(chemin);
            }
        }
    } else {
        // The order matters: without ACreerSiAbsent the error comes before any folder is created.
        if (!ACreerSiAbsent || !TDirectory::CreateDirectory(ExtractFilePath(chemin)))
            LeverCreation(chemin);
        // A plain open needs an existing file, since the modes of ModeFichier open without
        // creating. A safe rewrite skips this and leaves the name free until its content is
        // validated.
        if (!AReecritureSure && !CreerFichierVide(chemin))
            LeverCreation(chemin);
    }
    // Opens run on the main thread: a file held elsewhere for longer than the bounded retries is
    // reported rather than waited for.
    TEssaisBornes essais;
    for (;;) {
        try {
            TFileStream* flux = nullptr;
            // Kept as a second, non-owning pointer: the formatter frees the stream, while
            // FRemplacement gives access to its validation.
            if (AReecritureSure)
                flux = FRemplacement = new TFluxRemplacement(chemin, modeFlux);
            else
                flux = new TFileStream(chemin, modeFlux);
            AttacherFormateur(AClasseFormateur, flux, true);
            // A full write cut by a crash leaves its temporary file beside the base; whoever
            // next holds the base for writing is the one who could have left it.
            if (AMode == TypeModeOuvertureFichier::GOF_LectureEcriture ||
                AMode == TypeModeOuvertureFichier::GOF_LectureEcritureExclusive)
                SupprimerTemporairesOrphelins(chemin);
            return;
        } catch (...) {
            // AttacherFormateur frees the stream when it fails, so the pointer must be cleared
            // before another attempt or an exit.
            FRemplacement = nullptr;
            if (!AReessayer || !essais.AttendreEssaiSuivant()) {
                // Between attempts the old file stays held; it is let go when the last error
                // leaves.
                FAncien.reset();
                throw;
            }
        }
    }
}

// Combines the access with what other opens may do. For example, GOF_LectureEcriture reads and
// writes while others may still read, and GOF_LectureSeule leaves others free to write.
uint16_t TFichierReseau::ModeFichier(TypeModeOuvertureFichier AMode)
{
    switch (AMode) {
    case TypeModeOuvertureFichier::GOF_LectureSeule: return fmOpenRead | fmShareDenyNone;
    case TypeModeOuvertureFichier::GOF_LectureEcriture: return fmOpenReadWrite | fmShareDenyWrite;
    case TypeModeOuvertureFichier::GOF_LectureEcritureExclusive: return fmOpenReadWrite | fmShareExclusive;
    case TypeModeOuvertureFichier::GOF_Aucun:
    case TypeModeOuvertureFichier::GOF_LectureSeuleExclusive: break;
    }
    // GOF_Aucun and GOF_LectureSeuleExclusive end here: read access, with other writers shut out
    // but other readers admitted.
    return fmOpenRead | fmShareDenyWrite;
}

// A memory stream answers False, and so does a check that raises.
bool TFichierReseau::EstAccessible()
{
    try {
        auto* flux = dynamic_cast<TFileStream*>(GetFlux());
        return flux && flux->EstAccessible();
    } catch (...) {
        return false;
    }
}

bool TFichierReseau::ReecritureEnAttente() const
{
    // An abandoned rewrite still counts as pending here; the destructor is what looks at
    // FReecritureAbandonnee.
    return FRemplacement && !FRemplacement->EstValide();
}

void TFichierReseau::ValiderReecriture()
{
    if (!ReecritureEnAttente())
        return;
    // Valider's error names the file and says why (a full disk, a refused rename).
    FRemplacement->Valider();
    // Reached only when Valider did not raise, so after a failure the old file is still held.
    FAncien.reset();
}

void TFichierReseau::ValiderReecriturePoussee()
{
    if (!ReecritureEnAttente())
        return;
    FRemplacement->Renommer();
    FAncien.reset();
}

// An object built with no exception in flight records 0; freed during unwinding it sees 1, and 1 >
// 0 answers True.
bool TFichierReseau::DetruitParException() const
{
    if (std::uncaught_exceptions() > FExceptionsALaConstruction)
        return true;
    // Freed from a handler: the exception it handles came after the construction.
    std::exception_ptr courante = std::current_exception();
    // Inside a handler the count is back to 0, so the exceptions themselves are compared. An
    // object built and freed in the same handler sees the same exception twice and may still
    // validate.
    return courante && courante != FExceptionALaConstruction;
}

bool TFichierReseau::ObtenirInterface(const TGUID& AIID, void*& AInterface)
{
    AInterface = nullptr;
    // This class does not implement IBinaryFormatter, so the inner formatter answers for it.
    if (AIID == IBinaryFormatter::IID)
        return FFormateur && FFormateur->ObtenirInterface(AIID, AInterface);
    if (orv_detail::TrouverInterface<TFichierReseau, IFormatter, IFormatterTypesSimples>(this, AIID, AInterface))
        return true;
    return TObjetInterfacable::ObtenirInterface(AIID, AInterface);
}

// Every formatter operation is the aggregated formatter's.
#define ORV_TRANSMETTRE_PAIRE(Nom, TypeEcrit, TypeLu)                                                                  \
    int32_t TFichierReseau::Write##Nom(TypeEcrit AValeur)                                                              \
    {                                                                                                                  \
        return FFormateur->Write##Nom(AValeur);                                                                        \
    }                                                                                                                  \
    int32_t TFichierReseau::Read##Nom(TypeLu AValeur)                                                                  \
    {                                                                                                                  \
        return FFormateur->Read##Nom(AValeur);                                                                         \
    }

// Integer and LongInt, Cardinal and LongWord, Double and Real share a C++ type but remain separate
// formatter operations. A new pair also needs its declarations in the class.
ORV_TRANSMETTRE_PAIRE(Boolean, bool, bool&)
ORV_TRANSMETTRE_PAIRE(Char, char16_t, char16_t&)
ORV_TRANSMETTRE_PAIRE(ShortInt, int8_t, int8_t&)
ORV_TRANSMETTRE_PAIRE(SmallInt, int16_t, int16_t&)
ORV_TRANSMETTRE_PAIRE(Integer, int32_t, int32_t&)
ORV_TRANSMETTRE_PAIRE(Int64, int64_t, int64_t&)
ORV_TRANSMETTRE_PAIRE(LongInt, int32_t, int32_t&)
ORV_TRANSMETTRE_PAIRE(Byte, uint8_t, uint8_t&)
ORV_TRANSMETTRE_PAIRE(Word, uint16_t, uint16_t&)
ORV_TRANSMETTRE_PAIRE(Cardinal, uint32_t, uint32_t&)
ORV_TRANSMETTRE_PAIRE(LongWord, uint32_t, uint32_t&)
ORV_TRANSMETTRE_PAIRE(Single, float, float&)
ORV_TRANSMETTRE_PAIRE(Double, double, double&)
ORV_TRANSMETTRE_PAIRE(Extended, Extended, Extended&)
ORV_TRANSMETTRE_PAIRE(Real, double, double&)
ORV_TRANSMETTRE_PAIRE(DateTime, TDateTime, TDateTime&)
ORV_TRANSMETTRE_PAIRE(String, const QString&, QString&)
ORV_TRANSMETTRE_PAIRE(Class, TClass, TClass&)
ORV_TRANSMETTRE_PAIRE(GUID, const TGUID&, TGUID&)

#undef ORV_TRANSMETTRE_PAIRE

int32_t TFichierReseau::WriteBuffer(const void* ABuffer, int32_t ACount)
{
    return FFormateur->WriteBuffer(ABuffer, ACount);
}

int32_t TFichierReseau::ReadBuffer(void* ABuffer, int32_t ACount)
{
    return FFormateur->ReadBuffer(ABuffer, ACount);
}

int32_t TFichierReseau::Write(const void* AValeur, const TTypeInfo* ATypeInfo)
{
    return FFormateur->Write(AValeur, ATypeInfo);
}

int32_t TFichierReseau::Read(void* AValeur, const TTypeInfo* ATypeInfo)
{
    return FFormateur->Read(AValeur, ATypeInfo);
}

int32_t TFichierReseau::EcrireDebutElement(const QString& ANom)
{
    return FFormateur->EcrireDebutElement(ANom);
}

int32_t TFichierReseau::LireDebutElement(const QString& ANom)
{
    return FFormateur->LireDebutElement(ANom);
}

int32_t TFichierReseau::EcrireFinElement()
{
    return FFormateur->EcrireFinElement();
}

int32_t TFichierReseau::LireFinElement()
{
    return FFormateur->LireFinElement();
}

TStream* TFichierReseau::GetFlux()
{
    // During a safe rewrite this is the stream of the new content, not the old file.
    return FFormateur->GetFlux();
}

const TEncoding* TFichierReseau::GetEncodage()
{
    return FFormateur->GetEncodage();
}

void TFichierReseau::SetEncodage(const TEncoding* AEncodage)
{
    // Replaces the UTF-8 that AttacherFormateur gave the formatter.
    FFormateur->SetEncodage(AEncodage);
}

bool TFichierReseau::GetAvecException()
{
    return FFormateur->GetAvecException();
}

void TFichierReseau::SetAvecException(bool AAvecException)
{
    FFormateur->SetAvecException(AAvecException);
}

Ref<IContexteSerialisation> TFichierReseau::GetContexte()
{
    // The formatter alone keeps the context, so a caller using Formateur() directly sees the same
    // one.
    return FFormateur->GetContexte();
}

void TFichierReseau::SetContexte(IContexteSerialisation* AContexte)
{
    FFormateur->SetContexte(AContexte);
}

void TFichierReseau::EcrireInterface(IInterface* AObjet, TypeClasseFormatSerialisation AFormat)
{
    FFormateur->EcrireInterface(AObjet, AFormat);
}

Ref<IInterface> TFichierReseau::LireInterface(TypeClasseFormatSerialisation AFormat)
{
    return FFormateur->LireInterface(AFormat);
}

void TFichierReseau::EcrireObjet(TObject* AObjet, TypeClasseFormatSerialisation AFormat)
{
    FFormateur->EcrireObjet(AObjet, AFormat);
}

TObject* TFichierReseau::LireObjet(TypeClasseFormatSerialisation AFormat)
{
    return FFormateur->LireObjet(AFormat);
}

} // namespace orv
