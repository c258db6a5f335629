/*
 * Finds which formatter class can read a file, then reads the version through that class. A file
 * name is turned into a stream and a formatter, and the search goes by the leading word and the
 * extension. Each probe of a stream puts its position back, even on an exception, so the caller
 * can go on reading from where it was.
 */
#include "tables/file/ListeNetFormatterClass.h"

#include "foundation/KXFile.h"
#include "platform/rtl/Chemins.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/NetFormatter.h"

#include <QScopeGuard>

namespace orv {

void TListeNetFormatterClass::AfterConstruction()
{
    TObjetInterfacable::AfterConstruction();
    // Called here and not in the constructor, where a virtual call would not reach the
    // descendant's override.
    DeclarerClasses();
}

TClass TListeNetFormatterClass::ChercherClassePourFichier(IFichierNetBase* AFichier)
{
    TFichierReseau* fichier = AFichier->GetFichierReseau();
    // Without a network file the signature stays 0 and the extension is still passed on.
    return ChercherClasse(fichier ? static_cast<IFormatter*>(fichier) : nullptr, AFichier->GetExtension());
}

TClass TListeNetFormatterClass::ChercherClasse(IFormatter* AFormateur, const QString& AExtension)
{
    uint16_t signature = 0;
    TStream* flux = AFormateur ? AFormateur->GetFlux() : nullptr;
    if (flux && flux->GetSize() > 1) {
        const int64_t position = flux->GetPosition();
        auto retour = qScopeGuard([&] { flux->SetPosition(position); });
        flux->SetPosition(0);
        AFormateur->ReadWord(signature);
    }
    // The order of declaration decides when several classes would accept the same file.
    for (TClass classe : FClassesLecture)
        if (TNetFormatter::AccepteFichierDe(classe, signature, AExtension, AFormateur))
            return classe;
    return nullptr;
}

int32_t TListeNetFormatterClass::IdentifierFichier(const QString& AFileName, TClass& AClasse, TypeVersion& AVersion,
                                                   uint8_t& AGenre)
{
    // AGenre is not reset: it keeps the caller's value when the file is missing or no class is
    // found.
    AClasse = nullptr;
    AVersion = {};
    if (!TFile::Exists(AFileName))
        return -3;
    try {
        TObjetPossede<TFileStream> flux(new TFileStream(AFileName, fmOpenRead | fmShareDenyNone));
        TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), flux.get(), true));
        // The formatter was built with true and now owns the stream; keeping it here as well would
        // free it twice.
        flux.release();
        return IdentifierFlux(formateur.get(), ExtractFileExt(AFileName), AClasse, AVersion, AGenre);
    } catch (...) {
        return -2;
    }
}

int32_t TListeNetFormatterClass::IdentifierFlux(IFormatter* AFormateur, const QString& AExtension, TClass& AClasse,
                                                TypeVersion& AVersion, uint8_t& AGenre)
{
    AVersion = {};
    AClasse = ChercherClasse(AFormateur, AExtension);
    // Tested before the version is read, since that needs a formatter of the class found.
    if (AClasse == nullptr)
        return -1;
    TStream* flux = AFormateur->GetFlux();
    const int64_t position = flux->GetPosition();
    auto retour = qScopeGuard([&] { flux->SetPosition(position); });
    TObjetPossede<TNetFormatter> formateur(TNetFormatter::CreerSurFormateur(AClasse, AFormateur));
    return formateur->LireVersionFichier(AVersion, AGenre);
}

} // namespace orv
