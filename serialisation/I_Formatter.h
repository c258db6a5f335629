#pragma once
// Formatters write typed values to a stream and read them back in the same order. Every Write
// and Read answers the number of bytes moved, 0 when the format moves nothing, or -1 when the
// raise mode is off and the transfer fell short; with the raise mode on (the default) a short
// transfer raises EReadError "Erreur de lecture du flux" or EWriteError "Erreur d'écriture
// dans le flux".

#include "platform/com/Interface.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtti/TypeInfo.h"
#include "platform/stream/Stream.h"
#include "platform/text/Encoding.h"
#include "serialisation/AttributsRTTI.h"
#include "serialisation/I_ContexteSerialisation.h"

#include <QString>
#include <cstdint>

namespace orv {

// The scope of an object's writing or reading (what part of it is written): a reference to one
// of the scope classes (TFSTout, TFSModeRequete...).
class TCustomFormatSerialisation;
using TypeClasseFormatSerialisation = const TCustomFormatSerialisation*;

struct IFormatterTypesSimples : IInterface
{
    static constexpr TGUID IID = "{19CEF9EA-8FAD-4D17-AABF-FB3AC0893777}"_guid;

    virtual int32_t WriteBoolean(bool AValeur) = 0;
    virtual int32_t ReadBoolean(bool& AValeur) = 0;
    // One UTF-16 code unit.
    virtual int32_t WriteChar(char16_t AValeur) = 0;
    virtual int32_t ReadChar(char16_t& AValeur) = 0;
    virtual int32_t WriteShortInt(int8_t AValeur) = 0;
    virtual int32_t ReadShortInt(int8_t& AValeur) = 0;
    virtual int32_t WriteSmallInt(int16_t AValeur) = 0;
    virtual int32_t ReadSmallInt(int16_t& AValeur) = 0;
    virtual int32_t WriteInteger(int32_t AValeur) = 0;
    virtual int32_t ReadInteger(int32_t& AValeur) = 0;
    virtual int32_t WriteInt64(int64_t AValeur) = 0;
    virtual int32_t ReadInt64(int64_t& AValeur) = 0;
    virtual int32_t WriteLongInt(int32_t AValeur) = 0;
    virtual int32_t ReadLongInt(int32_t& AValeur) = 0;
    virtual int32_t WriteByte(uint8_t AValeur) = 0;
    virtual int32_t ReadByte(uint8_t& AValeur) = 0;
    virtual int32_t WriteWord(uint16_t AValeur) = 0;
    virtual int32_t ReadWord(uint16_t& AValeur) = 0;
    virtual int32_t WriteCardinal(uint32_t AValeur) = 0;
    virtual int32_t ReadCardinal(uint32_t& AValeur) = 0;
    virtual int32_t WriteLongWord(uint32_t AValeur) = 0;
    virtual int32_t ReadLongWord(uint32_t& AValeur) = 0;
    virtual int32_t WriteSingle(float AValeur) = 0;
    virtual int32_t ReadSingle(float& AValeur) = 0;
    virtual int32_t WriteDouble(double AValeur) = 0;
    virtual int32_t ReadDouble(double& AValeur) = 0;
    virtual int32_t WriteExtended(Extended AValeur) = 0;
    virtual int32_t ReadExtended(Extended& AValeur) = 0;
    virtual int32_t WriteReal(double AValeur) = 0;
    virtual int32_t ReadReal(double& AValeur) = 0;
    virtual int32_t WriteDateTime(TDateTime AValeur) = 0;
    virtual int32_t ReadDateTime(TDateTime& AValeur) = 0;
    virtual int32_t WriteString(const QString& AValeur) = 0;
    virtual int32_t ReadString(QString& AValeur) = 0;
    virtual int32_t WriteClass(TClass AClasse) = 0;
    virtual int32_t ReadClass(TClass& AClasse) = 0;
    virtual int32_t WriteGUID(const TGUID& AValeur) = 0;
    virtual int32_t ReadGUID(TGUID& AValeur) = 0;
    virtual int32_t WriteBuffer(const void* ABuffer, int32_t ACount) = 0;
    virtual int32_t ReadBuffer(void* ABuffer, int32_t ACount) = 0;
    // Any value described by type information.
    virtual int32_t Write(const void* AValeur, const TTypeInfo* ATypeInfo) = 0;
    virtual int32_t Read(void* AValeur, const TTypeInfo* ATypeInfo) = 0;
    virtual int32_t EcrireDebutElement(const QString& ANom) = 0;
    virtual int32_t LireDebutElement(const QString& ANom) = 0;
    virtual int32_t EcrireFinElement() = 0;
    virtual int32_t LireFinElement() = 0;

    virtual TStream* GetFlux() = 0;
    virtual const TEncoding* GetEncodage() = 0;
    virtual void SetEncodage(const TEncoding* AEncodage) = 0;
    virtual bool GetAvecException() = 0;
    virtual void SetAvecException(bool AAvecException) = 0;

    // Write and Read with the type information of T.
    template <class T>
    int32_t WriteValeur(const T& AValeur)
    {
        return Write(&AValeur, TypeInfo<T>());
    }
    template <class T>
    int32_t ReadValeur(T& AValeur)
    {
        return Read(&AValeur, TypeInfo<T>());
    }

protected:
    ~IFormatterTypesSimples() = default;
};

// Objects are written with the name of their meta-information, so that the reader re-creates
// one of the same class.
struct IFormatter : IFormatterTypesSimples
{
    static constexpr TGUID IID = "{C69B3581-A8CD-40B4-A22A-2E1B4DFB30B3}"_guid;

    virtual Ref<IContexteSerialisation> GetContexte() = 0;
    virtual void SetContexte(IContexteSerialisation* AContexte) = 0;
    virtual void EcrireInterface(IInterface* AObjet, TypeClasseFormatSerialisation AFormat) = 0;
    // The object read, handed over to the reference answered (nil for "NIL").
    virtual Ref<IInterface> LireInterface(TypeClasseFormatSerialisation AFormat) = 0;
    virtual void EcrireObjet(TObject* AObjet, TypeClasseFormatSerialisation AFormat) = 0;
    // The object read, owned by the caller, who frees it (nil for "NIL").
    virtual TObject* LireObjet(TypeClasseFormatSerialisation AFormat) = 0;

protected:
    ~IFormatter() = default;
};

// Whether a transfer moved everything, in either raise mode (a short one answers -1, or raises
// the stream error): for a caller that reports the failure as an exception of its own layer.
template <class F>
bool TransfertComplet(F&& ATransfert)
{
    try {
        return ATransfert() >= 0;
    } catch (const EReadError&) {
        return false;
    } catch (const EWriteError&) {
        return false;
    }
}

// The raise mode for a scope, put back as it was at its end (nothing for a nil formatter). Our
// code never sets the mode otherwise: it uses one of the two forms below.
class TModeExceptionFormateur
{
public:
    TModeExceptionFormateur(const TModeExceptionFormateur&) = delete;
    TModeExceptionFormateur& operator=(const TModeExceptionFormateur&) = delete;

protected:
    TModeExceptionFormateur(IFormatterTypesSimples* AFormateur, bool AAvecException)
        : FFormateur(AFormateur), FAvant(AFormateur && AFormateur->GetAvecException())
    {
        if (FFormateur)
            FFormateur->SetAvecException(AAvecException);
    }
    ~TModeExceptionFormateur()
    {
        if (FFormateur)
            FFormateur->SetAvecException(FAvant);
    }

private:
    IFormatterTypesSimples* FFormateur;
    bool FAvant;
};

// A probe: for its scope, a short read answers -1 instead of raising. Only for a read that may
// fall short by design (looking for a section name where the stream may end); every other
// read runs with the raise mode on, so that a count nobody looks at cannot leave a value or
// an object read in part.
class TSondeFormateur : public TModeExceptionFormateur
{
public:
    explicit TSondeFormateur(IFormatterTypesSimples* AFormateur) : TModeExceptionFormateur(AFormateur, false) {}
};

// For its scope, a short transfer raises whatever mode the caller chose: what is moved is a
// whole (an object, a record) that answers no count, and must not be left half read or half
// written.
class TTransfertStrict : public TModeExceptionFormateur
{
public:
    explicit TTransfertStrict(IFormatterTypesSimples* AFormateur) : TModeExceptionFormateur(AFormateur, true) {}
};

// A serialiser for a value that travels as a string: written from its text, read back by
// making the value from the text read (AFaire), left as it was when the read fails.
template <class T, T (*AFaire)(QStringView)>
int32_t SerialiserParTexte(TypeModeSerialisation AMode, void* AContenu, IFormatterTypesSimples* AFormateur)
{
    auto& valeur = *static_cast<T*>(AContenu);
    switch (AMode) {
    case TypeModeSerialisation::mSerialise: return AFormateur->WriteString(valeur.Texte());
    case TypeModeSerialisation::mDeserialise: {
        QString texte;
        const int32_t resultat = AFormateur->ReadString(texte);
        if (resultat >= 0)
            valeur = AFaire(texte);
        return resultat;
    }
    }
    return 0;
}

} // namespace orv
