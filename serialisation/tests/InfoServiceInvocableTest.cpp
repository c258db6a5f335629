/*
 * Checks the descriptions of invokable services that are built from an interface's type
 * information, and what becomes of them once written to bytes and read back. Description builds
 * one from the sample interface, Ecrire and LireInfoServiceInvocable take it through the binary
 * formatter, and VerifierNombres compares either kind with one table of expected 32-bit stack
 * offsets and sizes. A description read from bytes must hold the same numbers but no link to the
 * program's own interface. Other tests cover the choice of serialiser by type, damaged input, the
 * replacement of serialisers and the element names of a trace.
 */
#include "serialisation/AppelServiceInvocable.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/ConcentrateurDInterface.h"
#include "serialisation/SerialisateursComposes.h"
#include "serialisation/SerialisationAuto.h"
#include "serialisation/tests/InterfacesEssai.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace orv {

namespace {

using enum TypeModeParametre;

// Builds a new description at each call, so a test may change the one it holds without affecting
// what another call returns.
Ref<IInfoServiceInvocable> Description()
{
    return Ref<IInfoServiceInvocable>(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEssai>>()));
}

// Gives the class name behind a serialiser interface by casting across to TObject. An absent
// serialiser gives "nil", which lets a table expect that none exists.
QString Classe(const Ref<ISerialisateurParametre>& ASerialisateur)
{
    if (!ASerialisateur)
        return QStringLiteral("nil");
    return dynamic_cast<TObject*>(ASerialisateur.get())->ClassName();
}

// One expected parameter. Offset is its place in the 32-bit stack frame, or 0 for a result that
// comes back in a register.
struct TParametreAttendu
{
    const char* Nom;
    int32_t Offset;
    TypeModesParametre Modes;
    const char* Serialisateur;
    // Size of the value itself, not of its stack slot. A record passed by reference counts 8 or 12
    // here but takes 4 bytes of stack, and a one-byte value also takes a slot of 4.
    int32_t TailleMemoire;
};

// One expected method. Results are listed among the parameters: first when they come back in the
// register or lead the stack, last when they are an extra reference argument, as in Compter.
struct TMethodeAttendue
{
    // Position in the interface, counting the three IInterface methods first, so the sample's own
    // methods start at 3.
    int32_t Indice;
    const char* Nom;
    // Bytes of stack taken by the interface pointer and all arguments together.
    int32_t TaillePile;
    bool ResultatDansEax;
    // Where the interface pointer lies: 8, or 12 when a reference to the result comes before it.
    int32_t OffsetInterface;
    std::vector<TParametreAttendu> Parametres;
};

// The numbers of the 32-bit rules for every method of the sample interface.
const std::vector<TMethodeAttendue>& MethodesAttendues()
{
    // Stack places start at 8, so the stack size is the end of the last slot minus 8. For Compter
    // the interface is at 8, AFiche at 12, the open array at 16 over 8 bytes and the result
    // reference at 24: 24 + 4 - 8 = 20. In Nommer the result reference takes place 8 and moves the
    // interface to 12. Echouer has the interface alone, hence 4.
    static const std::vector<TMethodeAttendue> methodes = {
        {3,
         "Ajouter",
         12,
         true,
         8,
         {{"Result", 0, {mpSortant}, "TSerialisateurParametreRaw", 4},
          {"AValeur", 12, {mpEntrant}, "TSerialisateurParametreRaw", 4},
          {"ATexte", 16, {mpEntrant}, "TSerialisateurParametreString", 4}}},
        {4,
         "Nommer",
         12,
         false,
         12,
         {{"Result", 8, {mpSortant, mpParReference}, "TSerialisateurParametreString", 4},
          {"ANumero", 16, {mpEntrant}, "TSerialisateurParametreRaw", 4}}},
        {5,
         "Doubler",
         12,
         false,
         8,
         {{"AValeur", 12, {mpEntrant, mpSortant, mpParReference}, "TSerialisateurParametreRaw", 4},
          {"ATrace", 16, {mpSortant, mpParReference}, "TSerialisateurParametreString", 4}}},
        {6,
         "Compter",
         20,
         true,
         8,
         {{"HResult", 0, {mpSortant}, "TSerialisateurParametreRaw", 4},
          {"AFiche", 12, {mpEntrant, mpParReference}, "TSerialisateurParametreRecord", 8},
          {"AValeurs", 16, {mpEntrant}, "TSerialisateurParametreTableauOuvert", 8},
          {"Result", 24, {mpSortant, mpParReference}, "TSerialisateurParametreRaw", 4}}},
        {7, "Echouer", 4, true, 8, {{"HResult", 0, {mpSortant}, "TSerialisateurParametreRaw", 4}}},
        {8,
         "Melanger",
         24,
         false,
         8,
         {{"ATriple", 12, {mpEntrant, mpParReference}, "TSerialisateurParametreRecord", 12},
          {"AReel", 16, {mpEntrant}, "TSerialisateurParametreRaw", 8},
          {"ALarge", 24, {mpEntrant}, "TSerialisateurParametreRaw", 4},
          {"AEtroit", 28, {mpEntrant}, "TSerialisateurParametreRaw", 1}}},
        {9,
         "Lister",
         12,
         false,
         12,
         {{"Result", 8, {mpSortant, mpParReference}, "TSerialisateurParametreTableauDynamique", 4},
          {"ANombre", 16, {mpEntrant}, "TSerialisateurParametreRaw", 4}}},
        {10,
         "Completer",
         12,
         false,
         8,
         {{"AObjet", 12, {mpEntrant, mpSortant}, "TSerialisateurParametreObject", 4},
          {"AElement", 16, {mpSortant, mpParReference}, "TSerialisateurParametreInterface", 4}}},
        {11,
         "Sommer",
         12,
         true,
         8,
         {{"Result", 0, {mpSortant}, "TSerialisateurParametreRaw", 4},
          {"ATrois", 12, {mpEntrant, mpParReference}, "TSerialisateurParametreTableauTailleFixe", 12},
          {"AFiches", 16, {mpEntrant, mpSortant, mpParReference}, "TSerialisateurParametreTableauDynamique", 4}}},
    };
    return methodes;
}

// Compares a description with the table. Special rights must be 0 on every method listed there, so
// a test that sets them has to put them back first. A failed ASSERT leaves this function but not
// the test that called it.
void VerifierNombres(IInfoServiceInvocable* ADescription)
{
    // The three IInterface methods and the nine of the sample.
    ASSERT_EQ(ADescription->GetNombreMethodes(), 12);
    for (const TMethodeAttendue& attendue : MethodesAttendues()) {
        SCOPED_TRACE(attendue.Nom);
        TInfoMethodeServiceInvocable* methode = ADescription->GetInfoMethodeDIndice(attendue.Indice);
        EXPECT_EQ(methode->FNom, QString::fromLatin1(attendue.Nom));
        EXPECT_EQ(methode->FTaillePile, attendue.TaillePile);
        EXPECT_EQ(methode->FResultatDansEax, attendue.ResultatDansEax);
        EXPECT_EQ(methode->FOffsetInterface, attendue.OffsetInterface);
        EXPECT_EQ(methode->FAutorisationsSpeciales, 0);
        // This has to stop the function on a mismatch, since the loop below uses the same index in
        // the expected list.
        ASSERT_EQ(methode->GetNombreParametres(), int32_t(attendue.Parametres.size()));
        for (int32_t i = 0; i < methode->GetNombreParametres(); ++i) {
            const TParametreAttendu& p = attendue.Parametres[size_t(i)];
            TInfoParametreServiceInvocable* info = methode->GetIEmeInfoParametre(i);
            SCOPED_TRACE(p.Nom);
            EXPECT_EQ(info->FNom, QString::fromLatin1(p.Nom));
            EXPECT_EQ(info->FOffset, p.Offset);
            EXPECT_EQ(info->FModes, p.Modes);
            EXPECT_EQ(Classe(info->FSerialisateur), QString::fromLatin1(p.Serialisateur));
            EXPECT_EQ(info->TailleMemoireEx(), p.TailleMemoire);
        }
    }
}

// Given no stream, the formatter supplies a memory stream of its own, which the cast below relies
// on. The bytes are returned by value because the formatter is gone once the function ends.
QByteArray Ecrire(IInfoServiceInvocable* ADescription)
{
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), nullptr, false));
    ADescription->Serialiser(f.get(), TFSTout::Classe());
    return static_cast<TMemoryStream*>(f->TCustomFormateur::GetFlux())->Octets();
}

// Reads into a plain TInfoServiceInvocable rather than the automatic one, so whatever the result
// holds came from the bytes. The stream is created inside the call and handed over to the
// formatter, since nothing here keeps a pointer to it.
Ref<IInfoServiceInvocable> LireInfoServiceInvocable(const QByteArray& AOctets)
{
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), Creer<TMemoryStream>(AOctets), true));
    Ref<IInfoServiceInvocable> lue(CreerRef<TInfoServiceInvocable>());
    lue->Deserialiser(f.get(), TFSTout::Classe());
    return lue;
}

} // namespace

TEST(SerialisationAuto, DescriptionFollowsThe32BitRulesForEveryKindOfMethod)
{
    Ref<IInfoServiceInvocable> description = Description();
    EXPECT_EQ(description->GetGuidService(), IServiceEssai::IID);
    EXPECT_EQ(description->GetNomService(), QStringLiteral("IServiceEssai"));
    EXPECT_NE(description->GetInterfaceNative(), nullptr);
    const char* iinterface[] = {"QueryInterface", "_AddRef", "_Release"};
    const int32_t tailles[] = {12, 4, 4};
    // The IInterface methods are described by name and stack size but without parameters.
    // QueryInterface takes 12 bytes, for the interface pointer and two arguments; the other two
    // take 4 for the pointer alone.
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(description->GetInfoMethodeDIndice(i)->FNom, QString::fromLatin1(iinterface[i]));
        EXPECT_EQ(description->GetInfoMethodeDIndice(i)->FTaillePile, tailles[i]);
        EXPECT_EQ(description->GetInfoMethodeDIndice(i)->GetNombreParametres(), 0);
    }
    VerifierNombres(description.get());

    // Nested descriptions: record fields with their 32-bit offsets, array elements.
    TInfoMethodeServiceInvocable* compter = description->GetInfoMethodeDeNom(QStringLiteral("compter"));
    // The cast checks the serialiser's class and gives access to the record's field list, where
    // each field is itself described like a parameter.
    auto* fiche = dynamic_cast<TSerialisateurParametreRecord*>(
        compter->GetSerialisateurParametre(QStringLiteral("AFiche")).get());
    ASSERT_NE(fiche, nullptr);
    ASSERT_EQ(fiche->FInfoChamps.Nombre(), 2);
    EXPECT_EQ(fiche->FInfoChamps[1]->FNom, QStringLiteral("Nom"));
    EXPECT_EQ(fiche->FInfoChamps[1]->FOffset, 4);
    EXPECT_EQ(Classe(fiche->FInfoChamps[0]->FSerialisateur), QStringLiteral("TSerialisateurParametreRaw"));
    EXPECT_EQ(Classe(fiche->FInfoChamps[1]->FSerialisateur), QStringLiteral("TSerialisateurParametreString"));
    // A dotted path goes down into a parameter: to the element of an array under the name
    // Elements, or to a field of a record. The list form returns one entry for each step, so
    // "afiche.nom" gives two. Names are matched without regard to case, and an unknown step gives
    // null.
    TInfoParametreServiceInvocable* elements = compter->GetInfoParametre(QStringLiteral("AValeurs.Elements"));
    ASSERT_NE(elements, nullptr);
    EXPECT_TRUE(elements->FPlusieursParametres);
    EXPECT_EQ(compter->GetListeInfoParametreDeNom(QStringLiteral("afiche.nom")).Nombre(), 2);
    EXPECT_EQ(compter->GetInfoParametre(QStringLiteral("AFiche.Inconnu")), nullptr);

    EXPECT_EQ(description->GetInfoMethodeDeNom(QStringLiteral("queryinterface")),
              description->GetInfoMethodeDIndice(0));
    EXPECT_EQ(description->GetInfoMethodeDeNom(QStringLiteral("Absente")), nullptr);
    EXPECT_FALSE(description->AucunRetour(false));

    // An interface with no methods of its own still has the three inherited ones and counts as
    // returning nothing.
    Ref<IInfoServiceInvocable> vide(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceVide>>()));
    EXPECT_EQ(vide->GetNombreMethodes(), 3);
    EXPECT_TRUE(vide->AucunRetour(true));
    // Not every interface can be described: this one makes the constructor throw.
    EXPECT_THROW(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IEssaiElement>>()), Exception);
}

TEST(SerialisationAuto, SerialiserChosenByTypeKind)
{
    struct TCas
    {
        const TTypeInfo* Type;
        const char* Classe;
        int32_t Taille;
    };
    // Sizes follow the 32-bit layout whatever the host: strings, objects, interfaces and dynamic
    // arrays count 4, a pointer's size there. Fixed arrays and records count their full content,
    // so three 32-bit integers give 12.
    const TCas cas[] = {
        {TypeInfo<bool>(), "TSerialisateurParametreRaw", 1},
        {TypeInfo<char16_t>(), "TSerialisateurParametreRaw", 2},
        {TypeInfo<int64_t>(), "TSerialisateurParametreRaw", 8},
        {TypeInfo<Extended>(), "TSerialisateurParametreRaw", 10},
        {TypeInfo<TDateTime>(), "TSerialisateurParametreRaw", 8},
        {TypeInfo<TGUID>(), "TSerialisateurParametreRaw", 16},
        {TypeInfo<TypeEnsembleLarge>(), "TSerialisateurParametreRaw", 4},
        {TypeInfo<TypeEnsembleEtroit>(), "TSerialisateurParametreRaw", 1},
        {TypeInfo<QString>(), "TSerialisateurParametreString", 4},
        {TypeInfo<TObjetEssai*>(), "TSerialisateurParametreObject", 4},
        {TypeInfo<Ref<IEssaiElement>>(), "TSerialisateurParametreInterface", 4},
        {TypeInfo<TypeTroisEntiers>(), "TSerialisateurParametreTableauTailleFixe", 12},
        {TypeInfo<TypeListeFiches>(), "TSerialisateurParametreTableauDynamique", 4},
        {TypeInfo<TypeFicheEssai>(), "TSerialisateurParametreRecord", 8},
        {TypeInfo<TClass>(), "nil", 0},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Type->Nom.toStdString());
        Ref<ISerialisateurParametre> serialisateur;
        SerialisateurPourType(c.Type, serialisateur);
        EXPECT_EQ(Classe(serialisateur), QString::fromLatin1(c.Classe));
        // A class reference has no serialiser, so there is no size to ask for and the 0 in its row
        // is not compared.
        if (serialisateur) {
            EXPECT_EQ(serialisateur->TailleMemoire(), c.Taille);
        }
    }
    EXPECT_EQ(TailleEnsemble(TypeInfo<TypeEnsembleEtroit>()), 1);
    TypeInfoEnregistrement info;
    // The record's layout is computed for 32 bits too: the string field starts at 4 and the record
    // ends at 8, although a QString is larger in this program.
    LireInfoEnregistrement(TypeInfo<TypeFicheEssai>(), info);
    EXPECT_EQ(info.TailleTotale, 8);
    ASSERT_EQ(info.InfoChamps.size(), 2u);
    EXPECT_EQ(info.InfoChamps[1].Offset, 4);
    EXPECT_EQ(info.InfoChamps[1].PtrInfoChamp, TypeInfo<QString>());
}

TEST(InfoServiceInvocable, DescriptionRoundTripsThroughTheBinaryFormatter)
{
    Ref<IInfoServiceInvocable> description = Description();
    // A value other than the default, to show that the rights travel with the description.
    description->GetInfoMethodeDIndice(4)->FAutorisationsSpeciales = 7;
    const QByteArray octets = Ecrire(description.get());
    Ref<IInfoServiceInvocable> lue = LireInfoServiceInvocable(octets);

    EXPECT_EQ(lue->GetGuidService(), IServiceEssai::IID);
    EXPECT_EQ(lue->GetNomService(), QStringLiteral("IServiceEssai"));
    EXPECT_EQ(lue->GetInfoMethodeDIndice(4)->FAutorisationsSpeciales, 7);
    // Put back to 0 because VerifierNombres expects no special rights.
    lue->GetInfoMethodeDIndice(4)->FAutorisationsSpeciales = 0;
    VerifierNombres(lue.get());
    EXPECT_TRUE(DescriptionsCompatibles(lue.get(), Description().get()));
    // Written again, it gives the same bytes.
    lue->GetInfoMethodeDIndice(4)->FAutorisationsSpeciales = 7;
    EXPECT_EQ(Ecrire(lue.get()), octets);

    // What was read describes calls but never drives one.
    EXPECT_EQ(lue->GetInterfaceNative(), nullptr);
    // Method 6 is Compter, and its parameter 1 is AFiche, as HResult comes first.
    TInfoParametreServiceInvocable* fiche = lue->GetInfoMethodeDIndice(6)->GetIEmeInfoParametre(1);
    EXPECT_EQ(fiche->FSerialisateur->GetTypeNatif(), nullptr);
    EXPECT_THROW(fiche->CreerConteneurEx(), Exception);
    QByteArray reponse;
    // Refused although the method index is valid, because a description that was read has no
    // native interface to call through.
    EXPECT_THROW(Invoquer(lue.get(), nullptr, 5, nullptr, reponse, QByteArray()), Exception);
}

// Read over a description built in this program, the methods kept and the parameters made anew
// all lose what tied them to this program's interface.
TEST(InfoServiceInvocable, ADescriptionReadOverANativeOneKeepsNothingNative)
{
    // Starts from a native description on purpose: reading must clear the links already present,
    // not merely leave new ones unset.
    Ref<IInfoServiceInvocable> lue = Description();
    TObjetPossede<TBinaryFormatter> f(
        Creer<TBinaryFormatter>(TEncoding::UTF8(), Creer<TMemoryStream>(Ecrire(Description().get())), true));
    lue->Deserialiser(f.get(), TFSTout::Classe());
    EXPECT_EQ(lue->GetInterfaceNative(), nullptr);
    // Still 12: what is read takes the place of the old methods and is not added after them.
    ASSERT_EQ(lue->GetNombreMethodes(), 12);
    for (int32_t m = 0; m < lue->GetNombreMethodes(); ++m) {
        TInfoMethodeServiceInvocable* methode = lue->GetInfoMethodeDIndice(m);
        SCOPED_TRACE(methode->FNom.toStdString());
        EXPECT_EQ(methode->FMethodeNative, nullptr);
        for (int32_t p = 0; p < methode->GetNombreParametres(); ++p) {
            EXPECT_EQ(methode->GetIEmeInfoParametre(p)->GetPlaceNative(), TypePlaceNative::pnAucune);
        }
    }
    // Losing the native links must not disturb the names, offsets, sizes and serialisers.
    VerifierNombres(lue.get());
}

TEST(InfoServiceInvocable, SerialisedFormOfAParameterAndOfItsSerialiser)
{
    Ref<IInfoServiceInvocable> description = Description();
    TInfoParametreServiceInvocable* doubler = description->GetInfoMethodeDIndice(5)->GetIEmeInfoParametre(0);
    TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), nullptr, false));
    doubler->Serialiser(f.get(), TFSTout::Classe());
    // A string is a 4-byte little-endian length and its characters: 7 for AValeur, 0x1a = 26 for
    // the class name, which is written in capitals. Between them come the offset, 12, and the
    // modes as one byte, where 07 is the three lowest bits for this parameter's three modes. The
    // serialiser's size, 4, follows, then one byte for each of the two flags.
    QByteArray attendu = QByteArray::fromHex("07000000") + "AValeur" +
                         QByteArray::fromHex("0c000000"
                                             "07") +
                         QByteArray::fromHex("1a000000") + "TSERIALISATEURPARAMETRERAW" +
                         QByteArray::fromHex("04000000"
                                             "00"
                                             "00");
    EXPECT_EQ(static_cast<TMemoryStream*>(f->TCustomFormateur::GetFlux())->Octets(), attendu);
}

TEST(InfoServiceInvocable, CountsAndSizesReadFromAStreamAreCheckedBeforeUse)
{
    const QByteArray octets = Ecrire(Description().get());
    // The method count sits after the GUID and the name.
    const int positionNombre = 16 + 4 + int(QByteArrayLiteral("IServiceEssai").size());
    struct TCas
    {
        const char* Nom;
        int Position;
        QByteArray Valeur;
    };
    // The first method's parameter count lies past the method count (4), the length and letters of
    // QueryInterface (4 + 14), and three 4-byte numbers with a one-byte flag (13). With the method
    // count at 16 + 4 + 13 = 33, that makes position 68. The little-endian values put in are -1,
    // 2147483647 and 268435456.
    const TCas cas[] = {
        {"negative method count", positionNombre, QByteArray::fromHex("ffffffff")},
        {"method count past the bytes left", positionNombre, QByteArray::fromHex("ffffff7f")},
        {"parameter count past the bytes left", positionNombre + 4 + 4 + 14 + 4 + 1 + 4 + 4,
         QByteArray::fromHex("00000010")},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        QByteArray abime = octets;
        // Four bytes replace four, so nothing else moves and the changed count is the sole cause
        // of the error.
        abime.replace(c.Position, 4, c.Valeur);
        EXPECT_THROW(LireInfoServiceInvocable(abime), EReadError);
    }
    // The cuts fall before the GUID, inside it, and at 40 inside the length of the first method's
    // name, which takes bytes 37 to 40. The last one lacks a single byte at the very end.
    for (int longueur : {0, 10, 40, int(octets.size()) - 1}) {
        EXPECT_THROW(LireInfoServiceInvocable(octets.left(longueur)), EReadError) << longueur;
    }
}

TEST(InfoServiceInvocable, ReplacedSerialisersKeepTheValueTypeOfTheFrames)
{
    Ref<IInfoServiceInvocable> description = Description();
    TInfoMethodeServiceInvocable* sommer = description->GetInfoMethodeDIndice(11);
    Ref<ISerialisateurParametre> texte(CreerRef<TSerialisateurParametreString>());
    // The elements of AFiches are records, so a string serialiser is refused: the frame would no
    // longer hold the type the method expects. An unknown parameter name raises the same
    // exception.
    EXPECT_THROW(sommer->SetSerialisateurParametre(QStringLiteral("AFiches.Elements"), texte), EArgumentException);
    EXPECT_THROW(sommer->SetSerialisateurParametre(QStringLiteral("Inconnu"), texte), EArgumentException);
    Ref<ISerialisateurParametre> fiches = SerialisateurPourType(TypeInfo<TypeFicheEssai>());
    // A new serialiser for the same record type is accepted, and the lookup then returns that very
    // object.
    sommer->SetSerialisateurParametre(QStringLiteral("afiches.elements"), fiches);
    EXPECT_EQ(sommer->GetSerialisateurParametre(QStringLiteral("AFiches.Elements")), fiches);
}

namespace {

// Records the elements a trace opens.
class TFormateurElements : public TBinaryFormatter
{
    ORV_CLASSE(TFormateurElements, TBinaryFormatter)
public:
    TFormateurElements() : TBinaryFormatter(TEncoding::UTF8(), nullptr, false) {}
    // Notes the name without calling the base method, so the list keeps the order in which
    // elements open, nested ones after the one that holds them.
    int32_t EcrireDebutElement(const QString& ANom) override
    {
        Elements << ANom;
        return 0;
    }
    // Grows over successive traces until it is cleared.
    QStringList Elements;
};

} // namespace

TEST(InfoServiceInvocable, TraceNamesEveryPart)
{
    Ref<IInfoServiceInvocable> description = Description();
    TObjetPossede<TFormateurElements> f(Creer<TFormateurElements>());
    description->GetInfoMethodeDIndice(6)->GetIEmeInfoParametre(1)->SerialiserPourTrace(f.get(),
                                                                                        TFSPourTrace::Classe());
    // The record's two fields appear as nested Parametre elements between its InfoChamps and its
    // own two closing flags. The integer field's serialiser writes Taille, while the string
    // field's does not.
    EXPECT_EQ(
        f->Elements.join(u' '),
        QStringLiteral(
            "Classe Nom Offset Modes Serialisateur Classe Taille InfoChamps "
            "Parametre Classe Nom Offset Modes Serialisateur Classe Taille NePasLibererLaValeur PlusieursParametres "
            "Parametre Classe Nom Offset Modes Serialisateur Classe NePasLibererLaValeur PlusieursParametres "
            "NePasLibererLaValeur PlusieursParametres"));
    // Without this the first four names checked below would still be those of the earlier trace.
    f->Elements.clear();
    Ref<IInfoServiceInvocable> vide(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceVide>>()));
    vide->SerialiserPourTrace(f.get(), TFSPourTrace::Classe());
    EXPECT_EQ(f->Elements.mid(0, 4).join(u' '), QStringLiteral("GuidService NomService Methodes Methode"));
    EXPECT_TRUE(f->Elements.contains(QStringLiteral("OffsetInterface")));
}

} // namespace orv
