#include "serialisation/CustomFormateur.h"

#include "serialisation/Serialisation.h"

namespace {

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

// An instance whose reading failed: dropped whether or not the last reference frees it.
void AbandonnerInstance(TObject* AInstance, Ref<IInterface>& AInterface)
{
    auto* interfacable = dynamic_cast<TObjetInterfacable*>(AInstance);
    bool libereParSaReference = interfacable && interfacable->LibereAZero() && AInterface;
    AInterface = nullptr;
    if (!libereParSaReference)
        TObject::Free(AInstance);
}

} // namespace

TCustomFormateur::TCustomFormateur(TEncoding* AEncodage, TStream* AFlux, bool ALibererFlux)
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
    if (FAvecException)
        throw EWriteError();
    return -1;
}

int32_t TCustomFormateur::WriteLongInt(int32_t AValeur)
{
    return WriteInteger(AValeur);
}

int32_t TCustomFormateur::ReadLongInt(int32_t& AValeur)
{
    int32_t valeur = 0;
    int32_t resultat = ReadInteger(valeur);
    if (resultat >= 0)
        AValeur = valeur;
    return resultat;
}

int32_t TCustomFormateur::WriteLongWord(uint32_t AValeur)
{
    return WriteCardinal(AValeur);
}

int32_t TCustomFormateur::ReadLongWord(uint32_t& AValeur)
{
    uint32_t valeur = 0;
    int32_t resultat = ReadCardinal(valeur);
    if (resultat >= 0)
        AValeur = valeur;
    return resultat;
}

int32_t TCustomFormateur::WriteReal(double AValeur)
{
    return WriteDouble(AValeur);
}

int32_t TCustomFormateur::ReadReal(double& AValeur)
{
    double valeur = 0;
    int32_t resultat = ReadDouble(valeur);
    if (resultat >= 0)
        AValeur = valeur;
    return resultat;
}

int32_t TCustomFormateur::WriteBuffer(const void* ABuffer, int32_t ACount)
{
    const auto* octets = static_cast<const uint8_t*>(ABuffer);
    int32_t total = 0;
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

int32_t TCustomFormateur::Write(const void* AValeur, const TTypeInfo* ATypeInfo)
{
    switch (ATypeInfo->Kind) {
    case TTypeKind::tkInteger:
        switch (ATypeInfo->OrdType) {
        case TOrdType::otSByte:
            return WriteShortInt(*static_cast<const int8_t*>(AValeur));
        case TOrdType::otUByte:
            return WriteByte(*static_cast<const uint8_t*>(AValeur));
        case TOrdType::otSWord:
            return WriteSmallInt(*static_cast<const int16_t*>(AValeur));
        case TOrdType::otUWord:
            return WriteWord(*static_cast<const uint16_t*>(AValeur));
        case TOrdType::otSLong:
            return WriteInteger(*static_cast<const int32_t*>(AValeur));
        case TOrdType::otULong:
            return WriteCardinal(*static_cast<const uint32_t*>(AValeur));
        }
        break;
    case TTypeKind::tkFloat:
        switch (ATypeInfo->FloatType) {
        case TFloatType::ftSingle:
            return WriteSingle(*static_cast<const float*>(AValeur));
        case TFloatType::ftDouble:
            return WriteDouble(*static_cast<const double*>(AValeur));
        case TFloatType::ftExtended:
            return WriteExtended(*static_cast<const Extended*>(AValeur));
        case TFloatType::ftComp:
        case TFloatType::ftCurr:
            return 0;
        }
        break;
    case TTypeKind::tkInt64:
        return WriteInt64(*static_cast<const int64_t*>(AValeur));
    case TTypeKind::tkUString:
        return WriteString(*static_cast<const QString*>(AValeur));
    case TTypeKind::tkClassRef:
        // A class reference; an object is written with EcrireObjet, never here.
        return WriteClass(*static_cast<const TClass*>(AValeur));
    default:
        break;
    }
    throw Exception(CustomFormateur_RS_EcritureTypeNonPrisEnCharge_SS().arg(ClassName(), NomTypeKind(ATypeInfo->Kind)));
}

int32_t TCustomFormateur::Read(void* AValeur, const TTypeInfo* ATypeInfo)
{
    switch (ATypeInfo->Kind) {
    case TTypeKind::tkInteger:
        switch (ATypeInfo->OrdType) {
        case TOrdType::otSByte:
            return ReadShortInt(*static_cast<int8_t*>(AValeur));
        case TOrdType::otUByte:
            return ReadByte(*static_cast<uint8_t*>(AValeur));
        case TOrdType::otSWord:
            return ReadSmallInt(*static_cast<int16_t*>(AValeur));
        case TOrdType::otUWord:
            return ReadWord(*static_cast<uint16_t*>(AValeur));
        case TOrdType::otSLong:
            return ReadInteger(*static_cast<int32_t*>(AValeur));
        case TOrdType::otULong:
            return ReadCardinal(*static_cast<uint32_t*>(AValeur));
        }
        break;
    case TTypeKind::tkFloat:
        switch (ATypeInfo->FloatType) {
        case TFloatType::ftSingle:
            return ReadSingle(*static_cast<float*>(AValeur));
        case TFloatType::ftDouble:
            return ReadDouble(*static_cast<double*>(AValeur));
        case TFloatType::ftExtended:
            return ReadExtended(*static_cast<Extended*>(AValeur));
        case TFloatType::ftComp:
        case TFloatType::ftCurr:
            return 0;
        }
        break;
    case TTypeKind::tkInt64:
        return ReadInt64(*static_cast<int64_t*>(AValeur));
    case TTypeKind::tkUString: {
        auto& texte = *static_cast<QString*>(AValeur);
        texte.clear();
        return ReadString(texte);
    }
    case TTypeKind::tkClassRef:
        return ReadClass(*static_cast<TClass*>(AValeur));
    default:
        break;
    }
    throw Exception(CustomFormateur_RS_LectureTypeNonPrisEnCharge_SS().arg(ClassName(), NomTypeKind(ATypeInfo->Kind)));
}

int32_t TCustomFormateur::EcrireMetaInfo(IMetaInfo* AMetaInfo)
{
    QString texte = AMetaInfo ? AMetaInfo->GetNom() : QStringLiteral("NIL");
    if (AvecElementsAutomatiques())
        EcrireDebutElement(QStringLiteral("NomMetaInfo"));
    int32_t resultat;
    try {
        resultat = WriteString(texte);
    } catch (...) {
        if (AvecElementsAutomatiques())
            EcrireFinElement();
        throw;
    }
    if (AvecElementsAutomatiques())
        EcrireFinElement();
    return resultat;
}

int32_t TCustomFormateur::LireMetaInfo(Ref<IMetaInfo>& AMetaInfo)
{
    AMetaInfo = nullptr;
    if (AvecElementsAutomatiques())
        LireDebutElement(QStringLiteral("NomMetaInfo"));
    QString texte;
    int32_t resultat = ReadString(texte);
    if (AvecElementsAutomatiques())
        LireFinElement();
    if (texte == QLatin1String("NIL"))
        return resultat;
    AMetaInfo = TSingletonMetaInfo::GetMetaInfoParNom(texte);
    if (!AMetaInfo)
        throw Exception(MetaInfo_RS_MetaInfoIncomplete_S().arg(texte));
    return resultat;
}

int32_t TCustomFormateur::WriteClass(TClass AClasse)
{
    TVerrouMetaInfo verrou;
    Ref<IMetaInfoClasse> meta = TSingletonMetaInfo::GetMetaInfoClasse(AClasse);
    return EcrireMetaInfo(meta.get());
}

int32_t TCustomFormateur::ReadClass(TClass& AClasse)
{
    TVerrouMetaInfo verrou;
    Ref<IMetaInfo> meta;
    int32_t resultat = LireMetaInfo(meta);
    if (!meta) {
        AClasse = nullptr;
        return resultat;
    }
    Ref<IMetaInfoClasse> metaClasse = Supports<IMetaInfoClasse>(meta);
    if (!metaClasse)
        throw Exception(CustomFormateur_RS_PasUneClasse_S().arg(meta->GetNom()));
    AClasse = metaClasse->GetClasse();
    return resultat;
}

void TCustomFormateur::EcrireInterface(IInterface* AObjet, TypeClasseFormatSerialisation AFormat)
{
    if (AvecElementsAutomatiques())
        EcrireDebutElement(QStringLiteral("Objet"));
    try {
        if (AObjet == nullptr) {
            EcrireMetaInfo(nullptr);
        } else {
            Ref<IAvecMetaInfoClasse> avecMetaInfo = Supports<IAvecMetaInfoClasse>(AObjet);
            if (!avecMetaInfo)
                throw Exception(CustomFormateur_RS_SansMetaInfoClasse());
            {
                TVerrouMetaInfo verrou;
                Ref<IMetaInfoClasse> meta;
                avecMetaInfo->GetMetaInfoClasse(meta);
                EcrireMetaInfo(meta.get());
            }
            FormatOuTout(AFormat)->Serialiser(AObjet, this);
        }
    } catch (...) {
        if (AvecElementsAutomatiques())
            EcrireFinElement();
        throw;
    }
    if (AvecElementsAutomatiques())
        EcrireFinElement();
}

void TCustomFormateur::EcrireObjet(TObject* AObjet, TypeClasseFormatSerialisation AFormat)
{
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
    if (!meta)
        return nullptr;
    if (AClasseAttendue) {
        Ref<IMetaInfoClasse> metaClasse = Supports<IMetaInfoClasse>(meta);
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
    TNiveauObjet niveau(FProfondeurObjets);
    if (AvecElementsAutomatiques())
        LireDebutElement(QStringLiteral("Objet"));
    TObject* instance = Instancier(AClasseAttendue);
    if (instance && APourInterface && dynamic_cast<TObjetInterfacable*>(instance) == nullptr) {
        QString classe = instance->ClassName();
        TObject::Free(instance);
        throw EReadError(CustomFormateur_RS_ObjetNonCompte_S().arg(classe));
    }
    if (instance) {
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
    TObject* instance = LireObjetInterne(AFormat, nullptr, true, resultat);
    // The reference answered owns the object: one made without free-at-zero would otherwise
    // outlive its last reference.
    if (auto* interfacable = dynamic_cast<TObjetInterfacable*>(instance))
        interfacable->LibererQuandInutilise();
    return resultat;
}

TObject* TCustomFormateur::LireObjet(TypeClasseFormatSerialisation AFormat)
{
    return LireObjetDeClasse(AFormat, nullptr);
}

TObject* TCustomFormateur::LireObjetDeClasse(TypeClasseFormatSerialisation AFormat, TClass AClasseAttendue)
{
    Ref<IInterface> interfaceLue;
    TObject* instance = LireObjetInterne(AFormat, AClasseAttendue, false, interfaceLue);
    // The instance, made without free-at-zero, survives this release; its new owner frees it.
    interfaceLue = nullptr;
    return instance;
}
