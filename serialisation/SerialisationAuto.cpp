/*
 * Derives serialisers from type information and describes an interface's methods as they are laid
 * out in a 32-bit stack frame. SerialisateurPourType picks a serialiser by kind and is re-entered
 * for array elements and record fields. The TInfoServiceInvocableAuto constructor walks the
 * methods and has DecrireMethode fill each one, which places parameters one after another while
 * FTaillePile grows. Fields and parameters therefore carry two positions: a historic offset and a
 * native place. SerialisateurPourType answers an empty reference for a kind it does not handle,
 * and the helpers that need a serialiser turn that into an exception.
 */
#include "serialisation/SerialisationAuto.h"

#include "platform/rtti/DispositionHistorique.h"
#include "platform/text/Format.h"
#include "serialisation/SerialisateursComposes.h"

namespace orv {

namespace {

template <class T, class... A>
Ref<ISerialisateurParametre> Nouveau(A&&... AArgs)
{
    return Ref<ISerialisateurParametre>(CreerRef<T>(std::forward<A>(AArgs)...));
}

// Turns an empty answer into an exception naming the type, or "nil" for a null one, so callers can
// use the result unchecked.
Ref<ISerialisateurParametre> SerialisateurExistant(const TTypeInfo* AType)
{
    Ref<ISerialisateurParametre> serialisateur = SerialisateurPourType(AType);
    if (!serialisateur)
        throw Exception(SerialisationAuto_RS_TypeSansSerialisateur_S().arg(AType ? AType->Nom : QStringLiteral("nil")));
    return serialisateur;
}

template <class T>
Ref<ISerialisateurParametre> Tableau(Ref<T> ATableau, const TTypeInfo* ATypeElement)
{
    // The element's serialiser is found by the same recursion, so an array of arrays nests one
    // array serialiser in another.
    ATableau->InfoElements()->SetSerialisateur(SerialisateurExistant(ATypeElement));
    return Ref<ISerialisateurParametre>(ATableau);
}

// A record moved byte for byte: its memory must be laid out as in the 32-bit programs.
Ref<ISerialisateurParametre> RecordBrut(const TTypeInfo* AType)
{
    TDispositionEnregistrement disposition = DispositionEnregistrement(AType);
    // Total size first, then each offset until one differs. A record of 16 bytes here against 12
    // in the 32-bit layout fails at once, without its offsets being looked at.
    bool identique = disposition.TailleTotale == AType->Taille;
    for (size_t i = 0; identique && i < AType->Champs.size(); ++i)
        identique = disposition.Offsets[i] == AType->Champs[i].Offset;
    if (!identique)
        throw Exception(SerialisationAuto_RS_DispositionDifferente_S().arg(AType->Nom));
    return Nouveau<TSerialisateurParametreRaw>(disposition.TailleTotale, AType);
}

Ref<ISerialisateurParametre> Record(const TTypeInfo* AType)
{
    // Sizes and offsets in info follow the 32-bit layout, and its entries stand in the order of
    // AType->Champs, which lets one index serve both below.
    TypeInfoEnregistrement info;
    LireInfoEnregistrement(AType, info);
    auto record = CreerRef<TSerialisateurParametreRecord>(info.TailleTotale, int32_t(info.InfoChamps.size()), AType);
    for (size_t i = 0; i < info.InfoChamps.size(); ++i) {
        TInfoParametreServiceInvocable* champ = record->FInfoChamps[int32_t(i)];
        champ->FNom = info.InfoChamps[i].Nom;
        champ->FOffset = info.InfoChamps[i].Offset;
        // Asked directly rather than through SerialisateurExistant, so that the exception can name
        // the field and its record.
        champ->FSerialisateur = SerialisateurPourType(info.InfoChamps[i].PtrInfoChamp);
        if (!champ->FSerialisateur)
            throw Exception(SerialisationAuto_RS_ChampSansSerialisateur_SS().arg(champ->FNom, AType->Nom));
        // The native offset, beside the historic one in FOffset: the two may differ, as when a
        // pointer is wider here.
        champ->DefinirPlaceNative(TypePlaceNative::pnChamp, AType->Champs[i].Offset);
    }
    return Ref<ISerialisateurParametre>(record);
}

// Whether a stdcall function returns its result in the result register.
bool ResultatEnRegistre(const TTypeInfo* AType)
{
    // A 4-byte record or set comes back in the register and a 5-byte one does not. Interfaces,
    // strings and dynamic arrays are refused whatever their size; their results go by reference.
    switch (AType->Kind) {
    case TTypeKind::tkRecord:
    case TTypeKind::tkSet: return TailleHistorique(AType) <= 4;
    case TTypeKind::tkInterface:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
    case TTypeKind::tkDynArray: return false;
    default: return true;
    }
}

// Sets up one parameter description: serialiser, modes, offset; AS is the frame size so far.
void AppliquerRegleParametre(TInfoParametreServiceInvocable& AInfo, const QString& ANom, bool AEnRegistre, int32_t& AS,
                             const TTypeInfo* AType, const TParamFlags& ADrapeaux)
{
    using enum TypeModeParametre;
    AInfo.FNom = ANom;
    Ref<ISerialisateurParametre> serialisateur = SerialisateurExistant(AType);
    // For an open array AType is the element's type, so the serialiser found above is replaced by
    // an array of such elements.
    if (ADrapeaux.Contient(TParamFlag::pfArray))
        serialisateur = Tableau(CreerRef<TSerialisateurParametreTableauOuvert>(AType), AType);
    AInfo.FSerialisateur = serialisateur;

    TypeModesParametre modes;
    // The first match wins. A register result comes first because its caller passes pfOut too,
    // which would otherwise make it a by-reference parameter.
    if (AEnRegistre)
        modes = {mpSortant};
    else if (ADrapeaux.Vide())
        modes = {mpEntrant};
    else if (ADrapeaux == TParamFlags{TParamFlag::pfAddress})
        modes = {mpEntrant, mpSortant};
    else if (ADrapeaux.Contient(TParamFlag::pfVar))
        modes = {mpEntrant, mpSortant, mpParReference};
    else if (ADrapeaux.Contient(TParamFlag::pfConst)) {
        modes = {mpEntrant};
        // A const value of more than 4 bytes goes by reference, so a 16-byte record takes a 4-byte
        // slot. Floating values are excepted and stay by value, as do open arrays here.
        if (!ADrapeaux.Contient(TParamFlag::pfArray) && AType->Kind != TTypeKind::tkFloat &&
            AInfo.TailleMemoireEx() > 4)
            modes.Inclure(mpParReference);
    } else if (ADrapeaux.Contient(TParamFlag::pfOut))
        modes = {mpSortant, mpParReference};
    AInfo.FModes = modes;

    if (AEnRegistre) {
        // A register result occupies no stack: AS is left as it was for the next parameter.
        AInfo.FOffset = 0;
        return;
    }
    // The offset is taken before AS grows, so the order of calls fixes the layout. With AS at 4,
    // an 8-byte slot gets offset 12 and leaves AS at 12; a by-reference one leaves it at 8.
    AInfo.FOffset = AS + 8;
    AS += modes.Contient(mpParReference) ? 4 : AInfo.TailleSurPile();
}

void DecrireMethode(TInfoMethodeServiceInvocable& AMethode, const TInfoMethodeInterface& AInfo)
{
    AMethode.FNom = AInfo.Nom;
    // Keeps the address of AInfo, which must outlive the description.
    AMethode.FMethodeNative = &AInfo;
    const TTypeInfo* resultat = AInfo.TypeResultat;
    const bool safecall = AInfo.Convention == TCallConv::ccSafeCall;
    const bool stdcall = AInfo.Convention == TCallConv::ccStdCall;
    const int32_t nombreDeclares = int32_t(AInfo.Parametres.size());
    // A safecall function with two declared parameters gets 1 + 2 + 1 = 4 entries: HResult at 0,
    // the parameters at 1 and 2, Result at 3. As stdcall it gets 3, with Result at 0.
    AMethode.CreerInfoParametres((resultat ? 1 : 0) + nombreDeclares + (safecall ? 1 : 0));

    if (stdcall && resultat) {
        bool enRegistre = ResultatEnRegistre(resultat);
        TInfoParametreServiceInvocable& info = *AMethode.GetIEmeInfoParametre(0);
        AppliquerRegleParametre(info, QStringLiteral("Result"), enRegistre, AMethode.FTaillePile, resultat,
                                {TParamFlag::pfOut});
        info.DefinirPlaceNative(TypePlaceNative::pnResultat, 0);
        AMethode.FResultatDansEax = enRegistre;
    } else if (safecall) {
        TInfoParametreServiceInvocable& info = *AMethode.GetIEmeInfoParametre(0);
        // Filled by hand rather than by AppliquerRegleParametre: the status comes back in the
        // register and adds nothing to FTaillePile.
        info.FNom = QStringLiteral("HResult");
        info.FModes = {TypeModeParametre::mpSortant};
        info.FOffset = 0;
        info.FSerialisateur = Nouveau<TSerialisateurParametreRaw>(4, TypeInfo<HRESULT>());
        info.DefinirPlaceNative(TypePlaceNative::pnStatut, 0);
        AMethode.FResultatDansEax = true;
    }

    // Runs once a stdcall result passed by reference has taken its slot, and before the declared
    // parameters add theirs.
    AMethode.NoterParametreInterface();

    const int32_t decalage = (resultat || safecall) ? 1 : 0;
    for (int32_t i = 0; i < nombreDeclares; ++i) {
        const TInfoParametreMethode& parametre = AInfo.Parametres[size_t(i)];
        TInfoParametreServiceInvocable& info = *AMethode.GetIEmeInfoParametre(i + decalage);
        AppliquerRegleParametre(info, parametre.Nom, false, AMethode.FTaillePile, parametre.Type, parametre.Drapeaux);
        // The native place counts declared parameters from 0, without the shift applied to the
        // entry's index.
        info.DefinirPlaceNative(TypePlaceNative::pnParametre, i);
    }

    // The register already carries the status, so even a small result goes by reference, in the
    // last slot of the frame.
    if (safecall && resultat) {
        TInfoParametreServiceInvocable& info = *AMethode.GetIEmeInfoParametre(nombreDeclares + 1);
        AppliquerRegleParametre(info, QStringLiteral("Result"), false, AMethode.FTaillePile, resultat,
                                {TParamFlag::pfOut});
        info.DefinirPlaceNative(TypePlaceNative::pnResultat, 0);
    }
}

} // namespace

int32_t TailleEnsemble(const TTypeInfo* ATypeInfo)
{
    // Computed from the bounds of the element type, not from the native size of the set.
    return TailleEnsembleHistorique(ATypeInfo->TypeElement->MinValue, ATypeInfo->TypeElement->MaxValue);
}

void LireInfoEnregistrement(const TTypeInfo* ATypeInfo, TypeInfoEnregistrement& AInfo)
{
    TDispositionEnregistrement disposition = DispositionEnregistrement(ATypeInfo);
    AInfo.TailleTotale = disposition.TailleTotale;
    // Cleared first, so a structure used before does not keep its old fields.
    AInfo.InfoChamps.clear();
    for (size_t i = 0; i < ATypeInfo->Champs.size(); ++i)
        AInfo.InfoChamps.push_back({ATypeInfo->Champs[i].Type, disposition.Offsets[i], ATypeInfo->Champs[i].Nom});
}

Ref<ISerialisateurParametre> SerialisateurPourType(const TTypeInfo* ATypeInfo)
{
    if (ATypeInfo == nullptr)
        return {};
    switch (ATypeInfo->Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkWChar:
    case TTypeKind::tkFloat:
    // The historic size, not the native one: it decides how many bytes of the value travel.
    case TTypeKind::tkInt64: return Nouveau<TSerialisateurParametreRaw>(TailleHistorique(ATypeInfo), ATypeInfo);
    case TTypeKind::tkSet: return Nouveau<TSerialisateurParametreRaw>(TailleEnsemble(ATypeInfo), ATypeInfo);
    case TTypeKind::tkClass: return Nouveau<TSerialisateurParametreObject>(ATypeInfo);
    case TTypeKind::tkWString: return Nouveau<TSerialisateurParametreWideString>();
    case TTypeKind::tkUString: return Nouveau<TSerialisateurParametreString>();
    case TTypeKind::tkInterface: return Nouveau<TSerialisateurParametreInterface>(ATypeInfo->Guid, ATypeInfo);
    case TTypeKind::tkArray:
        return Tableau(CreerRef<TSerialisateurParametreTableauTailleFixe>(ATypeInfo->NombreElements, ATypeInfo),
                       ATypeInfo->TypeElement);
    case TTypeKind::tkDynArray:
        return Tableau(CreerRef<TSerialisateurParametreTableauDynamique>(ATypeInfo), ATypeInfo->TypeElement);
    case TTypeKind::tkRecord:
        // Tested ahead of the general record case, so a GUID moves as one block of 16 bytes
        // instead of field by field.
        if (ATypeInfo == TypeInfo<TGUID>())
            return Nouveau<TSerialisateurParametreRaw>(16, ATypeInfo);
        // Recognised by its name: renaming the type would send it to Record and change how it is
        // serialised.
        if (ATypeInfo->Nom == QLatin1String("TypeQuantiteViolation"))
            return RecordBrut(ATypeInfo);
        return Record(ATypeInfo);
    default: return {};
    }
}

void SerialisateurPourType(const TTypeInfo* ATypeInfo, Ref<ISerialisateurParametre>& ASerialisateur)
{
    ASerialisateur = SerialisateurPourType(ATypeInfo);
}

TInfoServiceInvocableAuto::TInfoServiceInvocableAuto(const TTypeInfo* ATypeInfo)
{
    const TInfoInterfaceInvocable* interface = nullptr;
    if (ATypeInfo && ATypeInfo->Kind == TTypeKind::tkInterface && ATypeInfo->InfoInvocable)
        interface = ATypeInfo->InfoInvocable();
    // Reached with null for no type, a kind other than interface, or an interface without
    // invocation information.
    if (interface == nullptr)
        throw Exception(Format(SerialisationAuto_RS_InterfaceSansRtti_S(), {ATypeInfo ? ATypeInfo->Nom : QString()}));
    FGuidService = ATypeInfo->Guid;
    FNomService = ATypeInfo->Nom;

    std::vector<const TInfoMethodeInterface*> methodes = interface->MethodesHeritees();
    FInfoMethodes.reserve(methodes.size() + 3);
    // These three entries receive a name and a frame size but no parameter descriptions.
    // QueryInterface takes the interface pointer and two 4-byte arguments, hence 12; the other two
    // take the pointer alone.
    const std::pair<const char*, int32_t> entreesIInterface[] = {
        {"QueryInterface", 12}, {"_AddRef", 4}, {"_Release", 4}};
    for (const auto& [nom, taillePile] : entreesIInterface) {
        auto& methode = FInfoMethodes.emplace_back(Creer<TInfoMethodeServiceInvocable>());
        methode->FNom = QString::fromLatin1(nom);
        methode->FTaillePile = taillePile;
    }
    // Described after the three entries above, so the first method of the list stands at index 3
    // of FInfoMethodes.
    for (const TInfoMethodeInterface* info : methodes)
        DecrireMethode(*FInfoMethodes.emplace_back(Creer<TInfoMethodeServiceInvocable>()), *info);
    FInterfaceNative = interface;
}

} // namespace orv
