#pragma once
// The formatter classes a database accepts: the one that writes new files, and those that may
// read a file, tried in order until one recognises it. Through the recognising class, a file's
// version is read before the file is opened for good.

#include "foundation/ObjetInterfacable.h"
#include "foundation/Version.h"
#include "serialisation/I_Formatter.h"
#include "tables/file/I_FichierNetBase.h"

#include <vector>

namespace orv {

// Classes are TNetFormatter or its descendants.
struct IListeNetFormatterClass : IInterface
{
    static constexpr TGUID IID = "{2010B855-F1C3-4C45-8AEF-4FFC27F847D0}"_guid;

    // The class that writes new files.
    virtual TClass GetClasseParDefaut() = 0;
    // The class that recognises the open file of AFichier, by its content and its extension.
    virtual TClass ChercherClassePourFichier(IFichierNetBase* AFichier) = 0;
    // The first class that accepts the stream's first 16-bit word (0 under 2 bytes) and the
    // extension; nil when none does. The stream's position is kept.
    virtual TClass ChercherClasse(IFormatter* AFormateur, const QString& AExtension) = 0;
    // -3 missing file, -2 file that cannot be opened or read, -1 not recognised or version
    // unreadable, 1 recognised with its version and kind of base. Never raises.
    virtual int32_t IdentifierFichier(const QString& AFileName, TClass& AClasse, TypeVersion& AVersion,
                                      uint8_t& AGenre) = 0;
    // -1 not recognised or version unreadable, 1 recognised. The stream's position is kept.
    virtual int32_t IdentifierFlux(IFormatter* AFormateur, const QString& AExtension, TClass& AClasse,
                                   TypeVersion& AVersion, uint8_t& AGenre) = 0;

protected:
    ~IListeNetFormatterClass() = default;
};

class TListeNetFormatterClass : public TObjetInterfacable, public IListeNetFormatterClass
{
    ORV_CLASSE(TListeNetFormatterClass, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IListeNetFormatterClass)
public:
    // Free-at-zero; the classes are declared once the object is made.
    TListeNetFormatterClass() : TObjetInterfacable(true) {}
    void AfterConstruction() override;

    TClass GetClasseParDefaut() override { return FClasseParDefaut; }
    TClass ChercherClassePourFichier(IFichierNetBase* AFichier) override;
    TClass ChercherClasse(IFormatter* AFormateur, const QString& AExtension) override;
    int32_t IdentifierFichier(const QString& AFileName, TClass& AClasse, TypeVersion& AVersion,
                              uint8_t& AGenre) override;
    int32_t IdentifierFlux(IFormatter* AFormateur, const QString& AExtension, TClass& AClasse, TypeVersion& AVersion,
                           uint8_t& AGenre) override;

protected:
    // Fills both fields.
    virtual void DeclarerClasses() = 0;

    TClass FClasseParDefaut = nullptr;
    std::vector<TClass> FClassesLecture;
};

} // namespace orv
