/*
 * Moves typed values and whole objects between memory and a formatter's stream, leaving the
 * elementary operations to descendants. Write and Read turn type information into a C++ type, and
 * overload resolution then picks the operation. An object travels as an "Objet" element holding
 * the name of its meta-information, then the data its format class writes; reading finds the
 * meta-information by that name, creates an instance from it and lets the format fill it. Object
 * transfers run in strict mode, so a short one raises, whereas simple values may answer -1.
 * Reinitialiser readies the same formatter for another transfer.
 */
#include "serialisation/CustomFormateur.h"

#include "serialisation/Serialisation.h"

#include <QScopeGuard>

#include <algorithm>

namespace orv {

namespace {

// A capacity in characters: LireMetaInfo gives back the block of its kept text once it is larger
// than this.
constexpr qsizetype TailleMaxNomMetaInfoGardee = 256;
// Longer names are a class's only in hostile bytes, which find nothing anyway.
constexpr qsizetype TailleMaxNomMetaInfoRetenu = 128;

// A null format means the whole object: both directions go through here, so that writer and reader
// settle on the same default.
TypeClasseFormatSerialisation FormatOuTout(TypeClasseFormatSerialisation AFormat)
{
    return AFormat ? AFormat : TFSTout::Classe();
}

// Counts one level of object nesting for as long as it lives.
class TNiveauObjet
{
public:
    explicit TNiveauObjet(int32_t& AProfondeur) : FProfondeur(AProfondeur)
    {
        // The test precedes the increment: with a limit of 64, the object met at depth 63 is read
        // at depth 64 and one nested in it is refused. A constructor that raises gets no
        // destructor call, so a refusal leaves the count as it was.
        if (FProfondeur >= TCustomFormateur::ProfondeurObjetsMaximale)
            throw EReadError(CustomFormateur_RS_ImbricationExcessive());
        ++FProfondeur;
    }
    ~TNiveauObjet() { --FProfondeur; }
    TNiveauObjet(const TNiveauObjet&) = delete;
    TNiveauObjet& operator=(const TNiveauObjet&) = delete;

private:
    int32_t& FProfondeur;
};

// Reads into a local, copied to the variable only when the read did not fall short.
template <class T, class F>
int32_t LireParLocale(T& AValeur, F ALire)
{
    T valeur{};
    int32_t resultat = ALire(valeur);
    // A raise from ALire skips this too, so the caller's variable keeps its value in both modes of
    // failure.
    if (resultat >= 0)
        AValeur = valeur;
    return resultat;
}

// An instance whose reading failed: dropped whether or not the last reference frees it.
void AbandonnerInstance(TObject* AInstance, Ref<IInterface>& AInterface)
{
    auto* interfacable = dynamic_cast<TObjetInterfacable*>(AInstance);
    // Worked out before the reference is dropped, because that release may destroy the instance
    // and leave nothing to ask. An instance that frees itself at zero must not be freed again
    // below; any other survives the release and has to be freed by hand.
    bool libereParSaReference = interfacable && interfacable->LibereAZero() && AInterface;
    AInterface = nullptr;
    if (!libereParSaReference)
        TObject::Free(AInstance);
}

} // namespace

TCustomFormateur::TCustomFormateur(const TEncoding* AEncodage, TStream* AFlux, bool ALibererFlux)
    : TObjetInterfacable(false), FLibererFlux(ALibererFlux), FFlux(AFlux), FEncodage(AEncodage)
{
    if (FFlux == nullptr) {
        FFlux = Creer<TMemoryStream>();
        FLibererFlux = true;
    }
}

TCustomFormateur::~TCustomFormateur()
{
    if (FLibererFlux)
        TObject::Free(FFlux);
    FFlux = nullptr;
    FContexte = nullptr;
}

// The previous stream is freed first when it is owned, so AFlux must not be that stream. The names
// kept by LireMetaInfo survive the reset: they belong to the registry's generation and not to a
// stream.
void TCustomFormateur::Reinitialiser(TStream* AFlux)
{
    if (FLibererFlux)
        TObject::Free(FFlux);
    FLibererFlux = false;
    FFlux = AFlux;
    FEncodage = nullptr;
    FContexte = nullptr;
    FAvecException = true;
    FSansElementsAutomatiques = false;
    FProfondeurObjets = 0;
}

int32_t TCustomFormateur::TailleEnTeteDe(TClass AClasse)
{
    const TableClasse* table = AClasse ? AClasse->TableDe<TableClasse>() : nullptr;
    return table ? table->GetTailleEnTete() : 0;
}

int32_t TCustomFormateur::TaillePiedDe(TClass AClasse)
{
    const TableClasse* table = AClasse ? AClasse->TableDe<TableClasse>() : nullptr;
    return table ? table->GetTaillePied() : 0;
}

int32_t TCustomFormateur::EchecLecture()
{
    if (FAvecException)
        throw EReadError();
    return -1;
}

int32_t TCustomFormateur::EchecEcriture()
{
    // The stream knows why a write fell short (a full disk) and which file it was.
    if (FAvecException)
        throw EWriteError(FFlux ? FFlux->MessageEchecEcriture() : SysUtils_RS_ErreurEcritureFlux());
    return -1;
}

int32_t TCustomFormateur::WriteLongInt(int32_t AValeur)
{
    // LongInt, LongWord and Real share the operations of Integer, Cardinal and Double, so a value
    // written under one name can be read under the other.
    return WriteInteger(AValeur);
}

int32_t TCustomFormateur::ReadLongInt(int32_t& AValeur)
{
    return LireParLocale(AValeur, [this](int32_t& AValeurLue) { return ReadInteger(AValeurLue); });
}

int32_t TCustomFormateur::WriteLongWord(uint32_t AValeur)
{
    return WriteCardinal(AValeur);
}

int32_t TCustomFormateur::ReadLongWord(uint32_t& AValeur)
{
    return LireParLocale(AValeur, [this](uint32_t& AValeurLue) { return ReadCardinal(AValeurLue); });
}

int32_t TCustomFormateur::WriteReal(double AValeur)
{
    return WriteDouble(AValeur);
}

int32_t TCustomFormateur::ReadReal(double& AValeur)
{
    return LireParLocale(AValeur, [this](double& AValeurLue) { return ReadDouble(AValeurLue); });
}

int32_t TCustomFormateur::WriteBuffer(const void* ABuffer, int32_t ACount)
{
    const auto* octets = static_cast<const uint8_t*>(ABuffer);
    int32_t total = 0;
    // A byte that falls short makes the total -1 for good, yet the loop goes on to the remaining
    // bytes: answers of 1, -1 and 1 give totals of 1, -1 and -1. In raise mode the exception ends
    // the loop instead. A count of zero or less moves nothing and answers 0.
    for (int32_t i = 0; i < ACount; ++i)
        total = Cumuler(total, WriteByte(octets[i]));
    return total;
}

int32_t TCustomFormateur::ReadBuffer(void* ABuffer, int32_t ACount)
{
    auto* octets = static_cast<uint8_t*>(ABuffer);
    int32_t total = 0;
    for (int32_t i = 0; i < ACount; ++i)
        total = Cumuler(total, ReadByte(octets[i]));
    return total;
}

namespace {

// The C++ type under which the base moves a value of this type, handed to AAction as a null
// pointer of that type; Comp and Currency move nothing (AAction is not called). False for the
// kinds the base does not move.
template <class F>
bool SelonType(const TTypeInfo* ATypeInfo, F&& AAction)
{
    // The pointer given to AAction carries only a type and must not be dereferenced. An ordinal or
    // float type outside the inner lists falls to the false after its switch, which the callers
    // turn into an exception naming the kind.
    switch (ATypeInfo->Kind) {
    case TTypeKind::tkInteger:
        switch (ATypeInfo->OrdType) {
        case TOrdType::otSByte: AAction(static_cast<int8_t*>(nullptr)); return true;
        case TOrdType::otUByte: AAction(static_cast<uint8_t*>(nullptr)); return true;
        case TOrdType::otSWord: AAction(static_cast<int16_t*>(nullptr)); return true;
        case TOrdType::otUWord: AAction(static_cast<uint16_t*>(nullptr)); return true;
        case TOrdType::otSLong: AAction(static_cast<int32_t*>(nullptr)); return true;
        case TOrdType::otULong: AAction(static_cast<uint32_t*>(nullptr)); return true;
        }
        return false;
    case TTypeKind::tkFloat:
        switch (ATypeInfo->FloatType) {
        case TFloatType::ftSingle: AAction(static_cast<float*>(nullptr)); return true;
        case TFloatType::ftDouble: AAction(static_cast<double*>(nullptr)); return true;
        case TFloatType::ftExtended: AAction(static_cast<Extended*>(nullptr)); return true;
        case TFloatType::ftComp:
        case TFloatType::ftCurr: return true;
        }
        return false;
    case TTypeKind::tkInt64: AAction(static_cast<int64_t*>(nullptr)); return true;
    case TTypeKind::tkUString: AAction(static_cast<QString*>(nullptr)); return true;
    // A class reference; an object is written with EcrireObjet, never through Write.
    case TTypeKind::tkClassRef: AAction(static_cast<TClass*>(nullptr)); return true;
    default: return false;
    }
}

// The formatter operation of each of those types.
int32_t EcrireTypee(IFormatterTypesSimples& F, int8_t V)
{
    // The overload follows the exact C++ type, so signedness matters: an int8_t goes to
    // WriteShortInt and a uint8_t to WriteByte.
    return F.WriteShortInt(V);
}
int32_t EcrireTypee(IFormatterTypesSimples& F, uint8_t V)
{
    return F.WriteByte(V);
}
int32_t EcrireTypee(IFormatterTypesSimples& F, int16_t V)
{
    return F.WriteSmallInt(V);
}
int32_t EcrireTypee(IFormatterTypesSimples& F, uint16_t V)
{
    return F.WriteWord(V);
}
int32_t EcrireTypee(IFormatterTypesSimples& F, int32_t V)
{
    return F.WriteInteger(V);
}
int32_t EcrireTypee(IFormatterTypesSimples& F, uint32_t V)
{
    return F.WriteCardinal(V);
}
int32_t EcrireTypee(IFormatterTypesSimples& F, float V)
{
    return F.WriteSingle(V);
}
int32_t EcrireTypee(IFormatterTypesSimples& F, double V)
{
    return F.WriteDouble(V);
}
int32_t EcrireTypee(IFormatterTypesSimples& F, Extended V)
{
    return F.WriteExtended(V);
}
int32_t EcrireTypee(IFormatterTypesSimples& F, int64_t V)
{
    return F.WriteInt64(V);
}
int32_t EcrireTypee(IFormatterTypesSimples& F, const QString& V)
{
    return F.WriteString(V);
}
int32_t EcrireTypee(IFormatterTypesSimples& F, TClass V)
{
    return F.WriteClass(V);
}

int32_t LireTypee(IFormatterTypesSimples& F, int8_t& V)
{
    return F.ReadShortInt(V);
}
int32_t LireTypee(IFormatterTypesSimples& F, uint8_t& V)
{
    return F.ReadByte(V);
}
int32_t LireTypee(IFormatterTypesSimples& F, int16_t& V)
{
    return F.ReadSmallInt(V);
}
int32_t LireTypee(IFormatterTypesSimples& F, uint16_t& V)
{
    return F.ReadWord(V);
}
int32_t LireTypee(IFormatterTypesSimples& F, int32_t& V)
{
    return F.ReadInteger(V);
}
int32_t LireTypee(IFormatterTypesSimples& F, uint32_t& V)
{
    return F.ReadCardinal(V);
}
int32_t LireTypee(IFormatterTypesSimples& F, float& V)
{
    return F.ReadSingle(V);
}
int32_t LireTypee(IFormatterTypesSimples& F, double& V)
{
    return F.ReadDouble(V);
}
int32_t LireTypee(IFormatterTypesSimples& F, Extended& V)
{
    return F.ReadExtended(V);
}
int32_t LireTypee(IFormatterTypesSimples& F, int64_t& V)
{
    return F.ReadInt64(V);
}
int32_t LireTypee(IFormatterTypesSimples& F, QString& V)
{
    // Emptied first, so that a read falling short before it assigns anything leaves an empty text
    // and not the caller's old one.
    V.clear();
    return F.ReadString(V);
}
int32_t LireTypee(IFormatterTypesSimples& F, TClass& V)
{
    return F.ReadClass(V);
}

} // namespace

int32_t TCustomFormateur::Write(const void* AValeur, const TTypeInfo* ATypeInfo)
{
    // Stays 0 for Comp and Currency, which SelonType accepts without calling the action.
    int32_t resultat = 0;
    bool pris = SelonType(ATypeInfo, [&](auto* AType) {
        using T = std::remove_pointer_t<decltype(AType)>;
        // AValeur must point to a variable of exactly the type described. For tkInteger with
        // otSWord, T is int16_t, two bytes are taken from AValeur and WriteSmallInt is called.
        resultat = EcrireTypee(*this, *static_cast<const T*>(AValeur));
    });
    if (!pris)
        throw Exception(
            CustomFormateur_RS_EcritureTypeNonPrisEnCharge_SS().arg(ClassName(), NomTypeKind(ATypeInfo->Kind)));
    return resultat;
}

int32_t TCustomFormateur::Read(void* AValeur, const TTypeInfo* ATypeInfo)
{
    int32_t resultat = 0;
    bool pris = SelonType(ATypeInfo, [&](auto* AType) {
        using T = std::remove_pointer_t<decltype(AType)>;
        // Reads straight into the caller's variable, without the local copy that ReadLongInt uses.
        // That variable must already be constructed: a QString is cleared before it is filled.
        resultat = LireTypee(*this, *static_cast<T*>(AValeur));
    });
    if (!pris)
        throw Exception(
            CustomFormateur_RS_LectureTypeNonPrisEnCharge_SS().arg(ClassName(), NomTypeKind(ATypeInfo->Kind)));
    return resultat;
}

template <class F>
int32_t TCustomFormateur::EcrireDansElement(const QString& ANom, F AEcrire)
{
    if (!AvecElementsAutomatiques())
        return AEcrire();
    // The answers of the element's opening and closing are not added to the result, which counts
    // only what AEcrire moved.
    EcrireDebutElement(ANom);
    int32_t resultat;
    try {
        resultat = AEcrire();
    } catch (...) {
        EcrireFinElement();
        throw;
    }
    // Placed outside the try, so that a closing that raises is not attempted a second time by the
    // handler.
    EcrireFinElement();
    return resultat;
}

int32_t TCustomFormateur::EcrireMetaInfo(IMetaInfo* AMetaInfo)
{
    // "NIL" stands for the absence of a class and LireMetaInfo takes it that way, so no
    // meta-information can bear this name and be read back.
    QString texte = AMetaInfo ? AMetaInfo->GetNom() : QStringLiteral("NIL");
    return EcrireDansElement(QStringLiteral("NomMetaInfo"), [&] { return WriteString(texte); });
}

int32_t TCustomFormateur::LireMetaInfo(Ref<IMetaInfo>& AMetaInfo)
{
    // Takes no lock itself: ReadClass and Instancier hold TVerrouMetaInfo around the call and for
    // as long as they use the result.
    AMetaInfo = nullptr;
    if (AvecElementsAutomatiques())
        LireDebutElement(QStringLiteral("NomMetaInfo"));
    // Read into a text the formatter keeps: a lent formatter reads one order's class name after
    // another without taking the heap for each.
    QString& texte = FNomMetaInfoLu;
    // A name far beyond any class's, which only hostile bytes hold, keeps no block.
    const auto oublier = qScopeGuard([&texte] {
        // Runs on each way out, exceptions included: a block of 300 characters is given back, one
        // of 40 stays for the next name.
        if (texte.capacity() > TailleMaxNomMetaInfoGardee)
            texte = QString();
    });
    int32_t resultat = ReadString(texte);
    if (AvecElementsAutomatiques())
        LireFinElement();
    if (texte == QLatin1String("NIL"))
        return resultat;
    // The entries hold bare pointers, so one is trusted only while the registry's generation is
    // still the one it was stored under. After a change the name is looked up again.
    const uint64_t generation = TSingletonMetaInfo::Generation();
    for (const TypeMetaInfoLue& lue : FMetaInfosLues)
        if (lue.Meta != nullptr && lue.Generation == generation && lue.Nom == texte) {
            AMetaInfo = Ref<IMetaInfo>(lue.Meta);
            return resultat;
        }
    AMetaInfo = TSingletonMetaInfo::GetMetaInfoParNom(texte);
    if (!AMetaInfo)
        throw Exception(MetaInfo_RS_MetaInfoIncomplete_S().arg(texte));
    if (texte.size() <= TailleMaxNomMetaInfoRetenu) {
        // Entries are replaced in turn, the oldest first: with four of them, the counter at 5
        // selects entry 1. The uint8_t counter wraps from 255 to 0, and since 256 is a multiple of
        // 4 the turn goes from entry 3 to entry 0 without a jump.
        TypeMetaInfoLue& lue = FMetaInfosLues[FProchaineMetaInfoLue++ % FMetaInfosLues.size()];
        // Copied into the entry's own block: sharing the read text's would make the next read
        // take a new one.
        lue.Nom.resize(texte.size());
        std::copy(texte.cbegin(), texte.cend(), lue.Nom.begin());
        lue.Meta = AMetaInfo.get();
        lue.Generation = generation;
    }
    return resultat;
}

int32_t TCustomFormateur::WriteClass(TClass AClasse)
{
    // Held from the lookup until the name is written, as the meta-information is in use all that
    // time.
    TVerrouMetaInfo verrou;
    Ref<IMetaInfoClasse> meta = TSingletonMetaInfo::GetMetaInfoClasse(AClasse);
    return EcrireMetaInfo(meta.get());
}

int32_t TCustomFormateur::ReadClass(TClass& AClasse)
{
    TVerrouMetaInfo verrou;
    Ref<IMetaInfo> meta;
    int32_t resultat = LireMetaInfo(meta);
    // "NIL" reads back as a null class and is not an error.
    if (!meta) {
        AClasse = nullptr;
        return resultat;
    }
    // The registry also names types that are not classes; such a name raises and leaves AClasse
    // untouched.
    Ref<IMetaInfoClasse> metaClasse = Supports<IMetaInfoClasse>(meta);
    if (!metaClasse)
        throw Exception(CustomFormateur_RS_PasUneClasse_S().arg(meta->GetNom()));
    AClasse = metaClasse->GetClasse();
    return resultat;
}

void TCustomFormateur::EcrireInterface(IInterface* AObjet, TypeClasseFormatSerialisation AFormat)
{
    // An object's writing answers no count: a short write anywhere in it must raise.
    TTransfertStrict strict(this);
    EcrireDansElement(QStringLiteral("Objet"), [&] {
        if (AObjet == nullptr)
            return EcrireMetaInfo(nullptr);
        Ref<IAvecMetaInfoClasse> avecMetaInfo = Supports<IAvecMetaInfoClasse>(AObjet);
        if (!avecMetaInfo)
            throw Exception(CustomFormateur_RS_SansMetaInfoClasse());
        {
            // The lock covers only the class name. It is released before Serialiser, so the
            // object's data, however long, is written without it.
            TVerrouMetaInfo verrou;
            Ref<IMetaInfoClasse> meta;
            avecMetaInfo->GetMetaInfoClasse(meta);
            EcrireMetaInfo(meta.get());
        }
        FormatOuTout(AFormat)->Serialiser(AObjet, this);
        return 0;
    });
}

void TCustomFormateur::EcrireObjet(TObject* AObjet, TypeClasseFormatSerialisation AFormat)
{
    // A null object takes the same route as a null interface, so the stream still holds an "Objet"
    // element with "NIL" in it and the reader stays in step.
    if (AObjet == nullptr) {
        EcrireInterface(nullptr, AFormat);
        return;
    }
    IInterface* interfaceObjet = AObjet->GetIInterface();
    if (interfaceObjet == nullptr)
        throw Exception(CustomFormateur_RS_ClasseSansIInterface_S().arg(AObjet->ClassName()));
    EcrireInterface(interfaceObjet, AFormat);
}

TObject* TCustomFormateur::Instancier(TClass AClasseAttendue)
{
    TVerrouMetaInfo verrou;
    Ref<IMetaInfo> meta;
    LireMetaInfo(meta);
    // Comes before the class check: "NIL" is accepted whatever class is expected.
    if (!meta)
        return nullptr;
    if (AClasseAttendue) {
        Ref<IMetaInfoClasse> metaClasse = Supports<IMetaInfoClasse>(meta);
        // Checked on the meta-information, before an instance exists, so a refusal has nothing to
        // free. A named type that is not a class is refused here as well.
        if (!metaClasse || !metaClasse->GetClasse()->InheritsFrom(AClasseAttendue))
            throw EReadError(CustomFormateur_RS_ClasseInattendue_SS().arg(meta->GetNom(), AClasseAttendue->Nom));
    }
    Ref<IInstanciateur> instanciateur = Supports<IInstanciateur>(meta);
    if (!instanciateur)
        throw Exception(CustomFormateur_RS_PasDInstanciateur_S().arg(meta->GetNom()));
    return instanciateur->Instancier();
}

TObject* TCustomFormateur::LireObjetInterne(TypeClasseFormatSerialisation AFormat, TClass AClasseAttendue,
                                            bool APourInterface, Ref<IInterface>& AInterface)
{
    AInterface = nullptr;
    // Formats may read nested objects through this same formatter, which comes back here; the
    // level is given up on each way out, so siblings do not add up and only real nesting counts.
    TNiveauObjet niveau(FProfondeurObjets);
    // An object's reading answers no count: a short read anywhere in it must raise rather than
    // hand out an object read in part.
    TTransfertStrict strict(this);
    if (AvecElementsAutomatiques())
        LireDebutElement(QStringLiteral("Objet"));
    TObject* instance = Instancier(AClasseAttendue);
    // A caller that receives only an interface needs an object whose life can follow its
    // references, which TObjetInterfacable provides. Any other instance is freed at once, its
    // class name being copied beforehand for the message.
    if (instance && APourInterface && dynamic_cast<TObjetInterfacable*>(instance) == nullptr) {
        QString classe = instance->ClassName();
        TObject::Free(instance);
        throw EReadError(CustomFormateur_RS_ObjetNonCompte_S().arg(classe));
    }
    if (instance) {
        // Held throughout the reading, so that references taken and dropped by the format do not
        // bring a free-at-zero instance to its end too early.
        AInterface = Ref<IInterface>(instance->GetIInterface());
        if (!AInterface) {
            TObject::Free(instance);
            throw Exception(CustomFormateur_RS_ObjetNonInterfacable());
        }
        try {
            FormatOuTout(AFormat)->Deserialiser(AInterface.get(), this);
        } catch (...) {
            // A half-read object is not handed out.
            AbandonnerInstance(instance, AInterface);
            throw;
        }
    }
    if (AvecElementsAutomatiques()) {
        try {
            // The closing can fail after the object has been read in full; the instance is then
            // dropped just as if its own reading had failed.
            LireFinElement();
        } catch (...) {
            if (instance)
                AbandonnerInstance(instance, AInterface);
            throw;
        }
    }
    return instance;
}

Ref<IInterface> TCustomFormateur::LireInterface(TypeClasseFormatSerialisation AFormat)
{
    Ref<IInterface> resultat;
    // With "NIL" the instance is null, the cast below gives null as well and the answer is an
    // empty reference.
    TObject* instance = LireObjetInterne(AFormat, nullptr, true, resultat);
    // The reference answered owns the object: one made without free-at-zero would otherwise
    // outlive its last reference.
    if (auto* interfacable = dynamic_cast<TObjetInterfacable*>(instance))
        interfacable->LibererQuandInutilise();
    return resultat;
}

TObject* TCustomFormateur::LireObjet(TypeClasseFormatSerialisation AFormat)
{
    // Ownership leaves the guard here: the caller must free the object, or gets null for "NIL".
    return LireObjetDeClasse(AFormat, nullptr).release();
}

TObjetPossede<TObject> TCustomFormateur::LireObjetDeClasse(TypeClasseFormatSerialisation AFormat,
                                                           TClass AClasseAttendue)
{
    Ref<IInterface> interfaceLue;
    TObject* instance = LireObjetInterne(AFormat, AClasseAttendue, false, interfaceLue);
    // An object that lives by its references (a parameter) would die with this release: it can
    // only be read as an interface.
    if (auto* interfacable = dynamic_cast<TObjetInterfacable*>(instance); interfacable && interfacable->LibereAZero()) {
        QString classe = instance->ClassName();
        // This release destroys the object, which is why its class name was copied first.
        interfaceLue = nullptr;
        throw EReadError(CustomFormateur_RS_ObjetSeulementInterface_S().arg(classe));
    }
    // The instance, made without free-at-zero, survives this release; its new owner frees it.
    interfaceLue = nullptr;
    return TObjetPossede<TObject>(instance);
}

} // namespace orv
