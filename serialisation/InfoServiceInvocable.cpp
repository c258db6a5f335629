#include "serialisation/InfoServiceInvocable.h"

#include "platform/text/Collation.h"

namespace orv {

namespace {

bool MemeNom(const QString& AGauche, const QString& ADroite)
{
    return CompareStringLocale(AGauche, ADroite, NORM_IGNORECASE) == 0;
}

// The fewest bytes a description takes in the binary formats, every string (names, the class
// name of a serialiser) being empty: a parameter is a name, an offset, the modes, a serialiser
// and two Booleans; a method a name, three 32-bit values, a Boolean and its parameter count.
constexpr int32_t TailleMinimaleParametre = 4 + 4 + 1 + 4 + 1 + 1;
constexpr int32_t TailleMinimaleMethode = 4 + 4 + 1 + 4 + 4 + 4;

TypeModesParametre ModesDepuisOctet(uint8_t AOctet)
{
    TypeModesParametre modes;
    for (TypeModeParametre mode : {TypeModeParametre::mpEntrant, TypeModeParametre::mpSortant, TypeModeParametre::mpParReference})
        if (AOctet & (1u << unsigned(mode)))
            modes.Inclure(mode);
    return modes;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

void TInfoParametreServiceInvocable::DefinirPlaceNative(TypePlaceNative APlace, int32_t AIndice)
{
    FPlace = APlace;
    FIndice = AIndice;
}

void* TInfoParametreServiceInvocable::GetAdresseValeurSurPile(TCadreAppel* APtrPile, int32_t) const
{
    void* adresse = nullptr;
    switch (FPlace) {
    case TypePlaceNative::pnResultat: adresse = APtrPile->Resultat; break;
    case TypePlaceNative::pnStatut: adresse = APtrPile->Statut; break;
    case TypePlaceNative::pnParametre:
        if (APtrPile->Parametres == nullptr || FIndice < 0 || FIndice >= APtrPile->NombreParametres)
            throw EInvalidPointer(CadreAppel_RS_CadreIncomplet());
        adresse = APtrPile->Parametres[FIndice];
        break;
    default: throw Exception(InfoServiceInvocable_RS_PlaceNonNative_S().arg(FNom));
    }
    if (adresse == nullptr)
        throw EInvalidPointer(CadreAppel_RS_CadreIncomplet());
    return adresse;
}

void TInfoParametreServiceInvocable::SetAdresseValeurSurPile(TCadreAppel* APtrPile, int32_t, void* AAdresse) const
{
    switch (FPlace) {
    case TypePlaceNative::pnResultat: APtrPile->Resultat = AAdresse; break;
    case TypePlaceNative::pnStatut: APtrPile->Statut = static_cast<HRESULT*>(AAdresse); break;
    case TypePlaceNative::pnParametre:
        if (APtrPile->Parametres == nullptr || FIndice < 0 || FIndice >= APtrPile->NombreParametres)
            throw EInvalidPointer(CadreAppel_RS_CadreIncomplet());
        APtrPile->Parametres[FIndice] = AAdresse;
        break;
    default: throw Exception(InfoServiceInvocable_RS_PlaceNonNative_S().arg(FNom));
    }
}

bool TInfoParametreServiceInvocable::RetourSurPlace() const
{
    return FModes == TypeModesParametre{TypeModeParametre::mpEntrant, TypeModeParametre::mpSortant};
}

ISerialisateurParametre* TInfoParametreServiceInvocable::Serialisateur() const
{
    if (!FSerialisateur)
        throw Exception(InfoServiceInvocable_RS_SansSerialisateur_S().arg(FNom));
    return FSerialisateur.get();
}

TConteneurParametre* TInfoParametreServiceInvocable::CreerConteneurEx() const
{
    return Serialisateur()->CreerConteneur(FNom);
}

void TInfoParametreServiceInvocable::DetruireConteneurEx(TConteneurParametre* AConteneur, bool ALibererValeur) const
{
    Serialisateur()->DetruireConteneur(AConteneur, ALibererValeur && !FNePasLibererLaValeur);
}

void TInfoParametreServiceInvocable::LireAutresParametresSurPileEx(TCadreAppel* APtrPile, int32_t ATaillePile,
                                                                   TConteneurParametre* AConteneur) const
{
    Serialisateur()->LireAutresParametresSurPile(APtrPile, ATaillePile, AConteneur);
}

void TInfoParametreServiceInvocable::EcrireAutresParametresSurPileEx(TCadreAppel* APtrPile, int32_t ATaillePile,
                                                                     TConteneurParametre* AConteneur) const
{
    Serialisateur()->EcrireAutresParametresSurPile(APtrPile, ATaillePile, AConteneur);
}

void TInfoParametreServiceInvocable::CopierMemoireEx(const void* APtrSrc, void* APtrDst, bool ALibererDst) const
{
    Serialisateur()->CopierMemoire(APtrSrc, APtrDst, ALibererDst && !FNePasLibererLaValeur);
}

void TInfoParametreServiceInvocable::ReinitialiserMemoireEx(void* APtrValeur, bool ALibererValeur) const
{
    Serialisateur()->ReinitialiserMemoire(APtrValeur, ALibererValeur && !FNePasLibererLaValeur);
}

void TInfoParametreServiceInvocable::ConteneurVersFormateurEx(TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                                              bool ASurPlace) const
{
    Serialisateur()->ConteneurVersFormateur(AConteneur, AFormateur, ASurPlace);
}

void TInfoParametreServiceInvocable::FormateurVersConteneurEx(TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                                              bool ASurPlace) const
{
    Serialisateur()->FormateurVersConteneur(AConteneur, AFormateur, ASurPlace);
}

void TInfoParametreServiceInvocable::ValeurVersFormateurEx(const void* AValeur, TConteneurParametre* AConteneur,
                                                           IFormatter* AFormateur, bool ASurPlace) const
{
    // The value is copied, when it is, without release: the description's flag does not apply.
    Serialisateur()->ValeurVersFormateur(AValeur, AConteneur, AFormateur, ASurPlace);
}

void TInfoParametreServiceInvocable::FormateurVersValeurEx(void* AValeur, TConteneurParametre* AConteneur, IFormatter* AFormateur,
                                                           bool ASurPlace) const
{
    Serialisateur()->FormateurVersValeur(AValeur, AConteneur, AFormateur, ASurPlace);
}

int32_t TInfoParametreServiceInvocable::TailleMemoireEx() const
{
    return Serialisateur()->TailleMemoire();
}

int32_t TInfoParametreServiceInvocable::TailleSurPile() const
{
    return (TailleMemoireEx() + 3) / 4 * 4;
}

void TInfoParametreServiceInvocable::SetSerialisateur(const Ref<ISerialisateurParametre>& ASerialisateur)
{
    // A serialiser that moves values here must move values of the type the frames hold.
    if (FSerialisateur && FSerialisateur->GetTypeNatif() != nullptr &&
        (!ASerialisateur || ASerialisateur->GetTypeNatif() != FSerialisateur->GetTypeNatif()))
        throw EArgumentException(InfoServiceInvocable_RS_SerialisateurIncompatible_S().arg(FNom));
    FSerialisateur = ASerialisateur;
}

void TInfoParametreServiceInvocable::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) const
{
    AFormateur->WriteString(FNom);
    AFormateur->WriteLongInt(FOffset);
    AFormateur->WriteByte(FModes.Octets()[0]);
    AFormateur->EcrireInterface(FSerialisateur.get(), AFormat);
    AFormateur->WriteBoolean(FNePasLibererLaValeur);
    AFormateur->WriteBoolean(FPlusieursParametres);
}

void TInfoParametreServiceInvocable::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    QString nom;
    int32_t offset = 0;
    uint8_t modes = 0;
    AFormateur->ReadString(nom);
    AFormateur->ReadLongInt(offset);
    AFormateur->ReadByte(modes);
    Ref<IInterface> lu = AFormateur->LireInterface(AFormat);
    Ref<ISerialisateurParametre> serialisateur = As<ISerialisateurParametre>(lu);
    bool nePasLiberer = false;
    bool plusieurs = false;
    AFormateur->ReadBoolean(nePasLiberer);
    AFormateur->ReadBoolean(plusieurs);
    FNom = nom;
    FOffset = offset;
    FModes = ModesDepuisOctet(modes);
    FSerialisateur = serialisateur;
    FNePasLibererLaValeur = nePasLiberer;
    FPlusieursParametres = plusieurs;
    DefinirPlaceNative(TypePlaceNative::pnAucune, 0);
}

void TInfoParametreServiceInvocable::SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation) const
{
    IFormatter* f = AFormateur;
    EcrireElementTrace(f, QStringLiteral("Classe"), [&] { f->WriteString(ClassName()); });
    EcrireElementTrace(f, QStringLiteral("Nom"), [&] { f->WriteString(FNom); });
    EcrireElementTrace(f, QStringLiteral("Offset"), [&] { f->WriteLongInt(FOffset); });
    EcrireElementTrace(f, QStringLiteral("Modes"), [&] { f->WriteValeur(FModes); });
    EcrireElementTrace(f, QStringLiteral("Serialisateur"), [&] {
        if (FSerialisateur)
            TFSPourTrace::Classe()->Serialiser(FSerialisateur.get(), f);
    });
    EcrireElementTrace(f, QStringLiteral("NePasLibererLaValeur"), [&] { f->WriteBoolean(FNePasLibererLaValeur); });
    EcrireElementTrace(f, QStringLiteral("PlusieursParametres"), [&] { f->WriteBoolean(FPlusieursParametres); });
}

// ---------------------------------------------------------------------------------------------
// Parameter lists

TypeListeInfoParametresServiceInvocable&
TypeListeInfoParametresServiceInvocable::operator=(const TypeListeInfoParametresServiceInvocable& AAutre)
{
    if (this != &AAutre) {
        Vider();
        FInfoParametres = AAutre.FInfoParametres;
        FProprietaireInfoParametres = false;
    }
    return *this;
}

int32_t TypeListeInfoParametresServiceInvocable::CreerInfoParametres(int32_t ANombre)
{
    int32_t premier = Nombre();
    FProprietaireInfoParametres = true;
    FInfoParametres.reserve(FInfoParametres.size() + size_t(std::max(ANombre, 0)));
    for (int32_t i = 0; i < ANombre; ++i)
        FInfoParametres.push_back(Creer<TInfoParametreServiceInvocable>());
    return premier;
}

void TypeListeInfoParametresServiceInvocable::AjouterInfoParametre(TInfoParametreServiceInvocable* AInfoParametre)
{
    FInfoParametres.push_back(AInfoParametre);
}

void TypeListeInfoParametresServiceInvocable::Vider()
{
    if (FProprietaireInfoParametres)
        for (TInfoParametreServiceInvocable* info : FInfoParametres)
            TObject::Free(info);
    FInfoParametres.clear();
}

void TypeListeInfoParametresServiceInvocable::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) const
{
    AFormateur->WriteLongInt(Nombre());
    for (const TInfoParametreServiceInvocable* info : FInfoParametres)
        info->Serialiser(AFormateur, AFormat);
}

void TypeListeInfoParametresServiceInvocable::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    Vider();
    FProprietaireInfoParametres = true;
    int32_t nombre = 0;
    AFormateur->ReadLongInt(nombre);
    VerifierNombreLu(AFormateur, nombre, TailleMinimaleParametre);
    // Each description is made when its turn comes to be read: a count with nothing behind it
    // costs nothing but the list.
    FInfoParametres.reserve(size_t(nombre));
    for (int32_t i = 0; i < nombre; ++i)
        FInfoParametres[size_t(CreerInfoParametres(1))]->Deserialiser(AFormateur, AFormat);
}

void TypeListeInfoParametresServiceInvocable::SerialiserPourTrace(IFormatter* AFormateur,
                                                                   TypeClasseFormatSerialisation AFormat) const
{
    for (const TInfoParametreServiceInvocable* info : FInfoParametres)
        EcrireElementTrace(AFormateur, QStringLiteral("Parametre"), [&] { info->SerialiserPourTrace(AFormateur, AFormat); });
}

TypeListeInfoParametresServiceInvocable TypeListeInfoParametresServiceInvocable::GetListeInfoParametreDeNom(const QString& ANom) const
{
    TypeListeInfoParametresServiceInvocable resultat;
    qsizetype point = ANom.indexOf(u'.');
    QString premier = point < 0 ? ANom : ANom.left(point);
    for (TInfoParametreServiceInvocable* info : FInfoParametres) {
        if (!MemeNom(info->FNom, premier))
            continue;
        if (point >= 0) {
            Ref<ISerialisateurAvecSousParametres> avecSousParametres = Supports<ISerialisateurAvecSousParametres>(info->FSerialisateur);
            if (!avecSousParametres)
                return resultat;
            avecSousParametres->GetListeInfoParametreDeNom(ANom.mid(point + 1), resultat);
            if (resultat.Nombre() == 0)
                return resultat;
        }
        resultat.AjouterInfoParametre(info);
        return resultat;
    }
    return resultat;
}

// ---------------------------------------------------------------------------------------------
// Methods

void TInfoMethodeServiceInvocable::NoterParametreInterface()
{
    FOffsetInterface = FTaillePile + 8;
    FTaillePile += 4;
}

TInfoParametreServiceInvocable* TInfoMethodeServiceInvocable::GetInfoParametre(const QString& ANom) const
{
    TypeListeInfoParametresServiceInvocable liste = GetListeInfoParametreDeNom(ANom);
    return liste.Nombre() > 0 ? liste[0] : nullptr;
}

TInfoParametreServiceInvocable* TInfoMethodeServiceInvocable::InfoParametreExistant(const QString& ANom) const
{
    TInfoParametreServiceInvocable* info = GetInfoParametre(ANom);
    if (info == nullptr)
        throw EArgumentException(InfoServiceInvocable_RS_ParametreInconnu_SS().arg(FNom, ANom));
    return info;
}

Ref<ISerialisateurParametre> TInfoMethodeServiceInvocable::GetSerialisateurParametre(const QString& ANom) const
{
    return InfoParametreExistant(ANom)->FSerialisateur;
}

void TInfoMethodeServiceInvocable::SetSerialisateurParametre(const QString& ANom, const Ref<ISerialisateurParametre>& ASerialisateur)
{
    InfoParametreExistant(ANom)->SetSerialisateur(ASerialisateur);
}

void TInfoMethodeServiceInvocable::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) const
{
    AFormateur->WriteString(FNom);
    AFormateur->WriteLongInt(FTaillePile);
    AFormateur->WriteBoolean(FResultatDansEax);
    AFormateur->WriteLongInt(FAutorisationsSpeciales);
    AFormateur->WriteLongInt(FOffsetInterface);
    FInfoParametres.Serialiser(AFormateur, AFormat);
}

void TInfoMethodeServiceInvocable::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    FMethodeNative = nullptr;
    AFormateur->ReadString(FNom);
    AFormateur->ReadLongInt(FTaillePile);
    AFormateur->ReadBoolean(FResultatDansEax);
    AFormateur->ReadLongInt(FAutorisationsSpeciales);
    AFormateur->ReadLongInt(FOffsetInterface);
    FInfoParametres.Deserialiser(AFormateur, AFormat);
}

void TInfoMethodeServiceInvocable::SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) const
{
    IFormatter* f = AFormateur;
    EcrireElementTrace(f, QStringLiteral("Classe"), [&] { f->WriteString(ClassName()); });
    EcrireElementTrace(f, QStringLiteral("Nom"), [&] { f->WriteString(FNom); });
    EcrireElementTrace(f, QStringLiteral("TaillePile"), [&] { f->WriteLongInt(FTaillePile); });
    EcrireElementTrace(f, QStringLiteral("ResultatDansEax"), [&] { f->WriteBoolean(FResultatDansEax); });
    EcrireElementTrace(f, QStringLiteral("AutorisationsSpeciales"), [&] { f->WriteLongInt(FAutorisationsSpeciales); });
    EcrireElementTrace(f, QStringLiteral("OffsetInterface"), [&] { f->WriteLongInt(FOffsetInterface); });
    EcrireElementTrace(f, QStringLiteral("Parametres"), [&] { FInfoParametres.SerialiserPourTrace(f, AFormat); });
}

// ---------------------------------------------------------------------------------------------
// Services

TInfoMethodeServiceInvocable* TInfoServiceInvocable::GetInfoMethodeDIndice(int32_t AIndice)
{
    if (AIndice < 0 || AIndice >= GetNombreMethodes())
        throw ERangeError(CadreAppel_RS_NumeroMethode_D().arg(AIndice));
    return FInfoMethodes[size_t(AIndice)].get();
}

TInfoMethodeServiceInvocable* TInfoServiceInvocable::GetInfoMethodeDeNom(const QString& ANom)
{
    for (const auto& methode : FInfoMethodes)
        if (MemeNom(methode->FNom, ANom))
            return methode.get();
    return nullptr;
}

bool TInfoServiceInvocable::AucunRetour(bool AStrict)
{
    for (const auto& methode : FInfoMethodes)
        for (const TInfoParametreServiceInvocable* info : methode->FInfoParametres.FInfoParametres) {
            if (!info->FModes.Contient(TypeModeParametre::mpSortant))
                continue;
            if (AStrict || !info->FModes.Contient(TypeModeParametre::mpEntrant))
                return false;
        }
    return true;
}

void TInfoServiceInvocable::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    AFormateur->WriteGUID(FGuidService);
    AFormateur->WriteString(FNomService);
    AFormateur->WriteLongInt(GetNombreMethodes());
    for (const auto& methode : FInfoMethodes)
        methode->Serialiser(AFormateur, AFormat);
}

void TInfoServiceInvocable::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    // Whatever is read, this description no longer stands for an interface of this program.
    FInterfaceNative = nullptr;
    AFormateur->ReadGUID(FGuidService);
    AFormateur->ReadString(FNomService);
    int32_t nombre = 0;
    AFormateur->ReadLongInt(nombre);
    VerifierNombreLu(AFormateur, nombre, TailleMinimaleMethode);
    // Surplus methods are freed; missing ones are made when their turn comes to be read.
    if (size_t(nombre) < FInfoMethodes.size())
        FInfoMethodes.resize(size_t(nombre));
    FInfoMethodes.reserve(size_t(nombre));
    for (size_t i = 0; i < size_t(nombre); ++i) {
        if (i == FInfoMethodes.size())
            FInfoMethodes.emplace_back(Creer<TInfoMethodeServiceInvocable>());
        FInfoMethodes[i]->Deserialiser(AFormateur, AFormat);
    }
}

void TInfoServiceInvocable::SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    IFormatter* f = AFormateur;
    EcrireElementTrace(f, QStringLiteral("GuidService"), [&] { f->WriteGUID(FGuidService); });
    EcrireElementTrace(f, QStringLiteral("NomService"), [&] { f->WriteString(FNomService); });
    EcrireElementTrace(f, QStringLiteral("Methodes"), [&] {
        for (const auto& methode : FInfoMethodes)
            EcrireElementTrace(f, QStringLiteral("Methode"), [&] { methode->SerialiserPourTrace(f, AFormat); });
    });
}

} // namespace orv
