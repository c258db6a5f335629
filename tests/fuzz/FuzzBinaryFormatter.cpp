// Runs the binary readers over arbitrary bytes.
//
// Input: one mode byte (bit 0: with sizes, bit 1: raise mode off), one byte giving the number of
// operations (modulo 33), the operation codes, then the bytes the formatter reads. Every failure
// must be one of the system's exceptions; anything else (a crash, a leak, a sanitizer report)
// is a finding.

#include "platform/Unites.h"
#include "platform/rtti/Ensemble.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/FluxSerialisable.h"
#include "serialisation/Resultat.h"
#include "serialisation/RoutinesChaineCourte.h"
#include "serialisation/RoutinesDomaine.h"
#include "serialisation/Serialisation.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>
#include <vector>

using namespace orv;

// Ten plain values that operations 20 and 23 and the tree node's two fields read from the stream.
// It stays outside the unnamed namespace, beside its description below.
enum class TypeGenreFuzz : uint8_t {
    GF_Un,
    GF_Deux,
    GF_Trois,
    GF_Quatre,
    GF_Cinq,
    GF_Six,
    GF_Sept,
    GF_Huit,
    GF_Neuf,
    GF_Dix
};
// Boost.Describe knows only the enumerators listed here, so a value added to the enumeration must
// be added to this list too.
BOOST_DESCRIBE_ENUM(TypeGenreFuzz, GF_Un, GF_Deux, GF_Trois, GF_Quatre, GF_Cinq, GF_Six, GF_Sept, GF_Huit, GF_Neuf,
                    GF_Dix)

namespace {

// A serialisable tree: scalars, an enumeration, a set and children in the caller's scope.
class TNoeudFuzz : public TObjetSerialisable
{
    ORV_CLASSE(TNoeudFuzz, TObjetSerialisable)
public:
    using TObjetSerialisable::TObjetSerialisable;

    void Serialiser(IFormatter* F, TypeClasseFormatSerialisation AFormat) override
    {
        // The order of these writes is the format: Deserialiser reads the same fields in the same
        // order, and a change on one side alone shifts everything after it.
        F->WriteInteger(FValeur);
        F->WriteString(FTexte);
        F->WriteValeur(FGenre);
        F->WriteValeur(FGenres);
        F->WriteLongInt(int32_t(FEnfants.size()));
        for (const auto& enfant : FEnfants)
            F->EcrireInterface(enfant.get(), AFormat);
    }
    void Deserialiser(IFormatter* F, TypeClasseFormatSerialisation AFormat) override
    {
        F->ReadInteger(FValeur);
        F->ReadString(FTexte);
        F->ReadValeur(FGenre);
        F->ReadValeur(FGenres);
        int32_t nombre = 0;
        F->ReadLongInt(nombre);
        // The count comes from the input. A negative one reads no child, and 1000 reads 64 and
        // leaves the other bytes in the stream for whatever is read next. The limit holds for one
        // node; a child that is itself a node reads its own count.
        for (int32_t i = 0; i < nombre && i < 64; ++i)
            FEnfants.push_back(F->LireInterface(AFormat));
    }

private:
    int32_t FValeur = 0;
    QString FTexte;
    TypeGenreFuzz FGenre = TypeGenreFuzz::GF_Un;
    TSet<TypeGenreFuzz> FGenres;
    std::vector<Ref<IInterface>> FEnfants;
};

// A value read through the serialiser its type information gives.
template <class T>
void LireParSerialiseur(IFormatter* F)
{
    T v;
    // The type information and size select a function, which is called at once to fill v from the
    // formatter. The conversion to QString after it then goes through the characters just read.
    TInfosGlobalesSerialiseurs::GetInfo(TypeInfo<T>(), int32_t(sizeof(T)))(TypeModeSerialisation::mDeserialise, &v, F);
    (void)QString(v);
}

// Runs one read and drops its value. What passes from one operation to the next is the formatter
// and its position in the stream, so a byte's effect depends on those before it.
void Executer(IFormatter* F, uint8_t AOperation)
{
    // The 32 cases cover every remainder, so any byte is a valid operation: 40 gives 8, a
    // ReadCardinal.
    switch (AOperation % 32) {
    case 0: {
        bool v;
        F->ReadBoolean(v);
        break;
    }
    case 1: {
        char16_t v;
        F->ReadChar(v);
        break;
    }
    case 2: {
        int8_t v;
        F->ReadShortInt(v);
        break;
    }
    case 3: {
        int16_t v;
        F->ReadSmallInt(v);
        break;
    }
    case 4: {
        int32_t v;
        F->ReadInteger(v);
        break;
    }
    case 5: {
        int64_t v;
        F->ReadInt64(v);
        break;
    }
    case 6: {
        uint8_t v;
        F->ReadByte(v);
        break;
    }
    case 7: {
        uint16_t v;
        F->ReadWord(v);
        break;
    }
    case 8: {
        uint32_t v;
        F->ReadCardinal(v);
        break;
    }
    case 9: {
        float v;
        F->ReadSingle(v);
        break;
    }
    case 10: {
        double v;
        F->ReadDouble(v);
        break;
    }
    case 11: {
        Extended v;
        F->ReadExtended(v);
        break;
    }
    case 12: {
        TDateTime v;
        F->ReadDateTime(v);
        break;
    }
    case 13: {
        QString v;
        F->ReadString(v);
        break;
    }
    case 14: {
        TClass v;
        F->ReadClass(v);
        break;
    }
    case 15: {
        TGUID v;
        F->ReadGUID(v);
        break;
    }
    case 16: {
        uint8_t v[7];
        F->ReadBuffer(v, 7);
        break;
    }
    case 17: {
        TMemoryStream v;
        As<IBinaryFormatter>(F)->ReadFlux(&v);
        break;
    }
    // Opening and closing an element are separate operations, so the input can close one it never
    // opened or leave one open.
    case 18: F->LireDebutElement(QStringLiteral("Element")); break;
    case 19: F->LireFinElement(); break;
    case 20: {
        TypeGenreFuzz v;
        F->ReadValeur(v);
        break;
    }
    case 21: {
        TSet<uint8_t, 3, 50> v;
        F->ReadValeur(v);
        break;
    }
    case 22: {
        std::vector<std::vector<QString>> v;
        F->ReadValeur(v);
        break;
    }
    case 23: {
        std::vector<TypeGenreFuzz> v;
        F->ReadValeur(v);
        break;
    }
    case 24: F->LireInterface(TFSTout::Classe()); break;
    case 25: {
        TObjetPossede<TFluxSerialisable> v = LireObjetDe<TFluxSerialisable>(F, TFSTout::Classe());
        break;
    }
    // The same read as operation 24, under another format class, which is passed on to the objects
    // read.
    case 26: F->LireInterface(TFSModeRequete::Classe()); break;
    case 27: {
        TObjetPossede<TNoeudFuzz> v = LireObjetDe<TNoeudFuzz>(F, TFSTout::Classe());
        break;
    }
    case 28: LireParSerialiseur<TypeChaineCourte31>(F); break;
    case 29: LireParSerialiseur<TypeChaineCourte40Ansi>(F); break;
    case 30: {
        // The text goes through the stream reader first, then the domain parser; only a domain
        // that parses is turned back into text.
        QString texte;
        F->ReadString(texte);
        TypeDomaine domaine;
        if (domaine.FromString(texte))
            (void)domaine.ToString();
        break;
    }
    case 31: {
        TObjetPossede<EExceptionSerialisable> v = LireObjetDe<EExceptionSerialisable>(F, TFSTout::Classe());
        break;
    }
    }
}

} // namespace

static int InitialiserFuzzBinaryFormatter()
{
    // The tree is known by name, as a unit initialisation would declare it.
    TObjetSerialisable::GetMetaInfoClasse(TNoeudFuzz::Classe());
    return 0;
}

static int EssayerFuzzBinaryFormatter(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 2)
        return 0;
    const uint8_t mode = AData[0];
    // The subtraction needs the size test above. The count is also held to the bytes present: with
    // 5 bytes and a second byte of 32, 3 operations run and the formatter gets an empty content.
    const size_t nombre = std::min<size_t>(AData[1] % 33, ATaille - 2);
    const uint8_t* operations = AData + 2;
    const uint8_t* contenu = operations + nombre;
    const size_t tailleContenu = ATaille - 2 - nombre;

    // Declared before the formatter, which keeps its address, so that it is destroyed after it.
    TMemoryStream flux(QByteArray(reinterpret_cast<const char*>(contenu), qsizetype(tailleContenu)));
    TObjetPossede<TBinaryFormatter> formateur((mode & 1)
                                                  ? Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), &flux, false)
                                                  : Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    // Independent of bit 0: mode 1 reads with sizes and raises, mode 3 reads with sizes and does
    // not.
    formateur->SetAvecException((mode & 2) == 0);
    // The try is around the whole loop, so the first exception ends the input and the remaining
    // operations are not run.
    try {
        for (size_t i = 0; i < nombre; ++i)
            Executer(formateur.get(), operations[i]);
    } catch (const Exception&) {
        // The readers' own errors: what bad input must give.
    }
    return 0;
}

// The first argument becomes the name that ORV_FUZZ_CIBLE must match. The two functions can stay
// static, since the list reaches them through their addresses.
ORV_CIBLE_FUZZ(binary_formatter, InitialiserFuzzBinaryFormatter, EssayerFuzzBinaryFormatter)
