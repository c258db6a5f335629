/*
 * Implements what parameters of every value type share: copying and serialising the name, release
 * flag and value, and linking each parameter class's meta-information with its value type's.
 * Serialiser, EcrireElements and SerialiserPourTrace differ only in what they put around the
 * value, which the derived class writes through SerialiserValeur. The links are made in the static
 * GetMetaInfoClasse, which InitialiserUniteParametres runs for the standard classes. The forward
 * link is counted and the link back is a bare pointer, so the destructor of the first clears the
 * second.
 */
#include "serialisation/Parametres.h"

#include "foundation/MetaInfo.h"

namespace orv {

namespace {

// The identity under which the links name a meta-information.
IInterface* IdentiteParametre(IMetaInfoClasse* AMetaInfo)
{
    // Both link objects receive the address through this one conversion, so the comparison in
    // OublierSi compares like with like.
    return static_cast<IInterface*>(AMetaInfo);
}

template <class C, class I>
void DeclarerParametre(const char* ANomInterface)
{
    TCustomParametre::GetMetaInfoClasse(C::Classe());
    TSingletonMetaInfo::GetMetaInfo(I::IID, QString::fromLatin1(ANomInterface));
}

} // namespace

TAvecMetaInfoTypeDonnee::TAvecMetaInfoTypeDonnee(IInterface* AMetaInfoTypeDonnee, IInterface* AMetaInfoClasseParametre)
    : FMetaInfoTypeDonnee(AMetaInfoTypeDonnee), FMetaInfoClasseParametre(AMetaInfoClasseParametre)
{}

// The cast to the concrete class is needed because OublierSi is not part of the interface; another
// implementation of IAvecClasseParametre is left alone. If two parameter classes share a value
// type, the end of the second leaves the link to the first in place.
TAvecMetaInfoTypeDonnee::~TAvecMetaInfoTypeDonnee()
{
    // The value type's meta-information is still held here; the parameter class's is being
    // destroyed and is only compared.
    if (Ref<IAvecClasseParametre> lien = Supports<IAvecClasseParametre>(FMetaInfoTypeDonnee))
        if (auto* avecClasse = dynamic_cast<TAvecClasseParametre*>(lien.get()))
            avecClasse->OublierSi(FMetaInfoClasseParametre);
}

void TAvecClasseParametre::OublierSi(IInterface* AMetaInfo)
{
    // Compared as bare addresses: a Ref taken here would count a reference on an object already
    // being destroyed.
    if (FMetaInfoClasseParametre == AMetaInfo)
        FMetaInfoClasseParametre = nullptr;
}

TCustomParametre::TCustomParametre(bool) : TObjetSerialisable(true) {}

void TCustomParametre::Copier(ICustomParametre* AParametre)
{
    FNom = AParametre->GetNom();
    FLibererValeur = AParametre->GetLibererValeur();
}

void TCustomParametre::Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    // No element names are written, so this order is the format itself and Deserialiser must read
    // in the same order.
    AFormateur->WriteString(FNom);
    AFormateur->WriteBoolean(FLibererValeur);
    SerialiserValeur(AFormateur, AFormat);
}

void TCustomParametre::Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    FNom.clear();
    AFormateur->ReadString(FNom);
    AFormateur->ReadBoolean(FLibererValeur);
    DeserialiserValeur(AFormateur, AFormat);
}

void TCustomParametre::EcrireElements(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    SerialiserValeur(AFormateur, AFormat);
}

void TCustomParametre::LireElements(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    // Neither name nor flag is read here: both keep what they held before the call.
    DeserialiserValeur(AFormateur, AFormat);
}

void TCustomParametre::SerialiserPourTrace(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat)
{
    AFormateur->EcrireDebutElement(QStringLiteral("Nom"));
    AFormateur->WriteString(FNom);
    AFormateur->EcrireFinElement();
    AFormateur->EcrireDebutElement(QStringLiteral("LibererValeur"));
    AFormateur->WriteBoolean(FLibererValeur);
    AFormateur->EcrireFinElement();
    AFormateur->EcrireDebutElement(QStringLiteral("Valeur"));
    SerialiserValeur(AFormateur, AFormat);
    AFormateur->EcrireFinElement();
}

Ref<IMetaInfoClasse> TCustomParametre::GetMetaInfoClasse(TClass AClasse)
{
    Ref<IMetaInfoClasse> meta = MetaInfoClasseDeclaree(AClasse);
    // The extension doubles as the mark that the class is already linked, so later requests stop
    // here.
    if (!meta || Supports<IAvecMetaInfoTypeDonnee>(meta))
        return meta;
    const TableClasse* table = AClasse->TableDe<TableClasse>();
    if (table == nullptr || table->DeclarerMetaInfoTypeDonnee == nullptr)
        return meta;
    Ref<IMetaInfo> typeDonnee = table->DeclarerMetaInfoTypeDonnee();
    meta->AjouterExtension(
        IAvecMetaInfoTypeDonnee::IID,
        CreerRef<TAvecMetaInfoTypeDonnee>(VersIInterface(typeDonnee.get()), IdentiteParametre(meta.get())).get());
    // The first parameter class declared for a value type stays its parameter class.
    if (typeDonnee && !Supports<IAvecClasseParametre>(typeDonnee))
        typeDonnee->AjouterExtension(IAvecClasseParametre::IID,
                                     CreerRef<TAvecClasseParametre>(IdentiteParametre(meta.get())).get());
    return meta;
}

void TCustomParametre::GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo)
{
    MetaInfoClasseDeclaree(*this);
    AMetaInfo = GetMetaInfoClasse(ClassType());
}

// Declares and links the standard classes without waiting for a first request. Order would matter
// if two classes shared a value type, since the first one declared becomes its link back.
void InitialiserUniteParametres()
{
    TSingletonMetaInfo::GetMetaInfo(IAvecMetaInfoTypeDonnee::IID, QStringLiteral("IAvecMetaInfoTypeDonnee"));
    TSingletonMetaInfo::GetMetaInfo(IAvecClasseParametre::IID, QStringLiteral("IAvecClasseParametre"));
    DeclarerParametre<TParametreBooleen, IParametreBooleen>("IParametreBooleen");
    DeclarerParametre<TParametreByteArray, IParametreByteArray>("IParametreByteArray");
    DeclarerParametre<TParametreCardinal, IParametreCardinal>("IParametreCardinal");
    DeclarerParametre<TParametreDateTime, IParametreDateTime>("IParametreDateTime");
    DeclarerParametre<TParametreInt64, IParametreInt64>("IParametreInt64");
    DeclarerParametre<TParametreInteger, IParametreInteger>("IParametreInteger");
    DeclarerParametre<TParametreIntegerArray, IParametreIntegerArray>("IParametreIntegerArray");
    DeclarerParametre<TParametreReal, IParametreReal>("IParametreReal");
    DeclarerParametre<TParametreString, IParametreString>("IParametreString");
}

} // namespace orv
