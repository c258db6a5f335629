#pragma once
// The base of every formatter: it holds the stream, the encoding and the settings, turns typed
// writes driven by type information into the per-type operations, and frames objects with the
// name of their meta-information so that the reader can re-create them.

#include "foundation/MetaInfo.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/I_Formatter.h"

#include <array>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(CustomFormateur_RS_EcritureTypeNonPrisEnCharge_SS,
                   u"%1.Write () ne sait pas écrire une donnée de type %2")
ORV_RESOURCESTRING(CustomFormateur_RS_LectureTypeNonPrisEnCharge_SS,
                   u"%1.Read () ne sait pas lire une donnée de type %2")
ORV_RESOURCESTRING(CustomFormateur_RS_PasUneClasse_S, u"Le type %1 n'est pas une classe")
ORV_RESOURCESTRING(CustomFormateur_RS_SansMetaInfoClasse, u"L'interface ne supporte pas IAvecMetaInfoClasse")
ORV_RESOURCESTRING(CustomFormateur_RS_ClasseSansIInterface_S, u"La classe %1 n'implémente pas IInterface")
ORV_RESOURCESTRING(CustomFormateur_RS_PasDInstanciateur_S, u"Pas d'instanciateur pour les méta-informations de nom %1")
ORV_RESOURCESTRING(CustomFormateur_RS_ObjetNonInterfacable, u"On ne sait desérialiser que des objets interfaçables")
ORV_RESOURCESTRING(CustomFormateur_RS_ClasseInattendue_SS,
                   u"Le flux contient un objet de classe %1 là où un objet %2 est attendu")
ORV_RESOURCESTRING(CustomFormateur_RS_ObjetNonCompte_S, u"Un objet de classe %1 ne peut pas être lu comme interface")
ORV_RESOURCESTRING(CustomFormateur_RS_ObjetSeulementInterface_S,
                   u"Un objet de classe %1 ne peut être lu que comme interface")
ORV_RESOURCESTRING(CustomFormateur_RS_ImbricationExcessive,
                   u"Le flux imbrique les objets au-delà de la profondeur admise")

class TCustomFormateur : public TObjetInterfacable, public virtual IFormatter
{
    ORV_CLASSE(TCustomFormateur, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IFormatter, IFormatterTypesSimples)
public:
    // Formatter classes are created through their class reference.
    using ConstructeurVirtuel = TCustomFormateur*(const TEncoding*, TStream*, bool);

    // Class functions: the bytes a formatter of the class adds in front of and behind the data
    // of each element it frames.
    struct TableClasse : TTableClasse
    {
        int32_t (*GetTailleEnTete)() = nullptr;
        int32_t (*GetTaillePied)() = nullptr;
    };
    template <class C>
    static const TTableClasse* TableDe()
    {
        return TableRemplie<TableClasse, C>(&RemplirTable<C>);
    }
    // The entries of class C in a table of this hierarchy; tables of descendants add theirs.
    template <class C>
    static void RemplirTable(TableClasse& ATable)
    {
        ATable.GetTailleEnTete = &C::GetTailleEnTete;
        ATable.GetTaillePied = &C::GetTaillePied;
    }
    static int32_t GetTailleEnTete() { return 0; }
    static int32_t GetTaillePied() { return 0; }
    // The class functions of a formatter class (0 for a class that is not a formatter).
    static int32_t TailleEnTeteDe(TClass AClasse);
    static int32_t TaillePiedDe(TClass AClasse);

    // Objects nested deeper than this in a stream are refused: a reader recurses once per level.
    static constexpr int32_t ProfondeurObjetsMaximale = 64;

    // Created without free-at-zero: the creator frees the formatter. Without a stream, the
    // formatter writes into its own memory stream, which it frees.
    TCustomFormateur(const TEncoding* AEncodage, TStream* AFlux, bool ALibererFlux);
    ~TCustomFormateur() override;

    int32_t WriteLongInt(int32_t AValeur) final;
    int32_t ReadLongInt(int32_t& AValeur) final;
    int32_t WriteLongWord(uint32_t AValeur) final;
    int32_t ReadLongWord(uint32_t& AValeur) final;
    int32_t WriteReal(double AValeur) final;
    int32_t ReadReal(double& AValeur) final;

    int32_t WriteClass(TClass AClasse) override;
    int32_t ReadClass(TClass& AClasse) override;
    int32_t Write(const void* AValeur, const TTypeInfo* ATypeInfo) override;
    int32_t Read(void* AValeur, const TTypeInfo* ATypeInfo) override;
    // Byte by byte through WriteByte/ReadByte; the binary formatters replace them.
    int32_t WriteBuffer(const void* ABuffer, int32_t ACount) override;
    int32_t ReadBuffer(void* ABuffer, int32_t ACount) override;

    TStream* GetFlux() override { return FFlux; }
    const TEncoding* GetEncodage() final { return FEncodage; }
    void SetEncodage(const TEncoding* AEncodage) final { FEncodage = AEncodage; }
    bool GetAvecException() final { return FAvecException; }
    void SetAvecException(bool AAvecException) final { FAvecException = AAvecException; }

    Ref<IContexteSerialisation> GetContexte() final { return FContexte; }
    void SetContexte(IContexteSerialisation* AContexte) final { FContexte = Ref<IContexteSerialisation>(AContexte); }
    void EcrireInterface(IInterface* AObjet, TypeClasseFormatSerialisation AFormat) final;
    Ref<IInterface> LireInterface(TypeClasseFormatSerialisation AFormat) final;
    void EcrireObjet(TObject* AObjet, TypeClasseFormatSerialisation AFormat) final;
    TObject* LireObjet(TypeClasseFormatSerialisation AFormat) final;
    // LireObjet that refuses, before creating anything, a class other than AClasseAttendue or
    // its descendants (EReadError).
    TObjetPossede<TObject> LireObjetDeClasse(TypeClasseFormatSerialisation AFormat, TClass AClasseAttendue);

    // The name of the meta-information, or "NIL".
    virtual int32_t EcrireMetaInfo(IMetaInfo* AMetaInfo);
    virtual int32_t LireMetaInfo(Ref<IMetaInfo>& AMetaInfo);

    // The "Objet" and "NomMetaInfo" elements are then neither written nor read.
    void DesactiverElementsAutomatiques() { FSansElementsAutomatiques = true; }
    // Back to the state of a formatter just made over AFlux (nil: none), which it does not
    // free, without an encoding or a context: a formatter kept to serve one transfer after
    // another starts each one as a new one would.
    void Reinitialiser(TStream* AFlux);

protected:
    // The running total of a composite operation: a part that fell short (-1) makes it -1.
    static int32_t Cumuler(int32_t ATotal, int32_t AResultat)
    {
        return (ATotal < 0 || AResultat < 0) ? -1 : ATotal + AResultat;
    }
    // The encoding, UTF-8 when none was given.
    const TEncoding* Encodage() const { return FEncodage ? FEncodage : TEncoding::UTF8(); }
    // A short transfer: raises in raise mode, answers -1 otherwise.
    int32_t EchecLecture();
    int32_t EchecEcriture();
    bool AvecElementsAutomatiques() const { return !FSansElementsAutomatiques; }

private:
    // Runs AEcrire inside the automatic element ANom (when they are on), closed also when
    // AEcrire raises; answers what AEcrire answers.
    template <class F>
    int32_t EcrireDansElement(const QString& ANom, F AEcrire);
    // Reads one object: the instance made (nil for "NIL") and, with it, its counted IInterface.
    TObject* LireObjetInterne(TypeClasseFormatSerialisation AFormat, TClass AClasseAttendue, bool APourInterface,
                              Ref<IInterface>& AInterface);
    TObject* Instancier(TClass AClasseAttendue);

    bool FLibererFlux;
    bool FAvecException = true;
    TStream* FFlux;
    const TEncoding* FEncodage;
    Ref<IContexteSerialisation> FContexte;
    // The last class name LireMetaInfo read, kept for its block.
    QString FNomMetaInfoLu;
    // The last names LireMetaInfo found, with the registry's generation they were found in: an
    // order read after another of its class finds its meta-information without the registry's
    // tables. The registry owns them.
    struct TypeMetaInfoLue
    {
        QString Nom;
        IMetaInfo* Meta = nullptr;
        uint64_t Generation = 0;
    };
    std::array<TypeMetaInfoLue, 4> FMetaInfosLues;
    uint8_t FProchaineMetaInfoLue = 0;
    bool FSansElementsAutomatiques = false;
    int32_t FProfondeurObjets = 0;
};

// Reads an object of class T (or a descendant): another class named by the stream is refused
// with EReadError before anything is created.
template <class T>
TObjetPossede<T> LireObjetDe(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    TObjetPossede<TObject> objet;
    if (auto* formateur = dynamic_cast<TCustomFormateur*>(AFormateur))
        objet = formateur->LireObjetDeClasse(AFormat, T::Classe());
    else
        objet.reset(AFormateur->LireObjet(AFormat));
    if (!objet)
        return {};
    T* typee = dynamic_cast<T*>(objet.get());
    if (typee == nullptr)
        throw EReadError(CustomFormateur_RS_ClasseInattendue_SS().arg(objet->ClassName(), T::Classe()->Nom));
    objet.release();
    return TObjetPossede<T>(typee);
}

} // namespace orv
