#pragma once
// The run-time library's exception classes that the system raises and catches by name.
// Each carries a QString message; what() gives it in UTF-8 for code that only knows
// std::exception.

#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>
#include <exception>

namespace orv {

ORV_RESOURCESTRING(SysUtils_RS_IntfCastError, u"Interface non supportée")
ORV_RESOURCESTRING(SysUtils_RS_DoublonsNonAutorises, u"Doublons non autorisés")
ORV_RESOURCESTRING(SysUtils_RS_GUIDInvalide, u"'%s' n'est pas un GUID valide")
ORV_RESOURCESTRING(SysUtils_RS_OperationAbandonnee, u"Opération abandonnée")
ORV_RESOURCESTRING(SysUtils_RS_ErreurEtendue, u"Erreur d'étendue")
ORV_RESOURCESTRING(SysUtils_RS_IndexListeHorsLimites, u"Index de liste hors limites (%d)")
ORV_RESOURCESTRING(SysUtils_RS_ErreurLectureFlux, u"Erreur de lecture du flux")
ORV_RESOURCESTRING(SysUtils_RS_ErreurEcritureFlux, u"Erreur d'écriture dans le flux")
ORV_RESOURCESTRING(SysUtils_RS_ElementIntrouvable, u"Elément introuvable")
ORV_RESOURCESTRING(SysUtils_RS_OperationDesequilibree, u"Opération en file d'attente ou pile déséquilibrée")
ORV_RESOURCESTRING(SysUtils_RS_ErreurAbstraite, u"Erreur abstraite")
ORV_RESOURCESTRING(SysUtils_RS_TranstypageIncorrect, u"Transtypage de classe incorrect")

class Exception : public TObject, public std::exception
{
    ORV_CLASSE(Exception, TObject)
public:
    explicit Exception(const QString& AMessage = QString());
    // The language raises exceptions by value and may copy them (a rethrown copy, an
    // exception_ptr): an exception is copied as its message, a new object each time.
    Exception(const Exception& AAutre) : TObject(), std::exception(AAutre) { SetMessage(AAutre.FMessage); }
    Exception& operator=(const Exception& AAutre)
    {
        SetMessage(AAutre.FMessage);
        return *this;
    }
    ~Exception() override = default;

    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& AMessage);
    const char* what() const noexcept override { return FMessageUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FMessageUtf8;
};

#define ORV_EXCEPTION(Nom, Base)                                                                                       \
    class Nom : public Base                                                                                            \
    {                                                                                                                  \
        ORV_CLASSE(Nom, Base)                                                                                          \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
    };

// Silent exception: ends an operation without any message being shown.
class EAbort : public Exception
{
    ORV_CLASSE(EAbort, Exception)
public:
    explicit EAbort(const QString& AMessage = SysUtils_RS_OperationAbandonnee()) : Exception(AMessage) {}
};

// An operation that a class declares without a body, called on a class that gives it none.
class EAbstractError : public Exception
{
    ORV_CLASSE(EAbstractError, Exception)
public:
    explicit EAbstractError(const QString& AMessage = SysUtils_RS_ErreurAbstraite()) : Exception(AMessage) {}
};

ORV_EXCEPTION(EConvertError, Exception)
ORV_EXCEPTION(EIntfCastError, Exception)
ORV_EXCEPTION(EInvalidCast, Exception)
ORV_EXCEPTION(EListError, Exception)
ORV_EXCEPTION(EInvalidOperation, Exception)
ORV_EXCEPTION(EArgumentException, Exception)
ORV_EXCEPTION(EInvalidPointer, Exception)

// The class cast of an object: nil stays nil; an object of another class raises EInvalidCast.
template <class T, class S>
T* AsObjet(S* AObjet)
{
    if (AObjet == nullptr)
        return nullptr;
    T* resultat = dynamic_cast<T*>(AObjet);
    if (resultat == nullptr)
        throw EInvalidCast(SysUtils_RS_TranstypageIncorrect());
    return resultat;
}

ORV_EXCEPTION(EAssertionFailed, Exception)
ORV_EXCEPTION(EResNotFound, Exception)
ORV_EXCEPTION(EStreamError, Exception)
ORV_EXCEPTION(EFilerError, EStreamError)
ORV_EXCEPTION(EFileStreamError, EStreamError)
ORV_EXCEPTION(EFCreateError, EFileStreamError)
ORV_EXCEPTION(EFOpenError, EFileStreamError)

class EReadError : public EFilerError
{
    ORV_CLASSE(EReadError, EFilerError)
public:
    explicit EReadError(const QString& AMessage = SysUtils_RS_ErreurLectureFlux()) : EFilerError(AMessage) {}
};

class EWriteError : public EFilerError
{
    ORV_CLASSE(EWriteError, EFilerError)
public:
    explicit EWriteError(const QString& AMessage = SysUtils_RS_ErreurEcritureFlux()) : EFilerError(AMessage) {}
};

class ERangeError : public Exception
{
    ORV_CLASSE(ERangeError, Exception)
public:
    explicit ERangeError(const QString& AMessage = SysUtils_RS_ErreurEtendue()) : Exception(AMessage) {}
};

ORV_EXCEPTION(EIntError, Exception)
ORV_EXCEPTION(EDivByZero, EIntError)
ORV_EXCEPTION(EIntOverflow, EIntError)
ORV_EXCEPTION(EMathError, Exception)
ORV_EXCEPTION(EZeroDivide, EMathError)
ORV_EXCEPTION(EOverflow, EMathError)
ORV_EXCEPTION(EUnderflow, EMathError)

// A failed system call: the error code (errno on this platform) travels with the message.
class EOSError : public Exception
{
    ORV_CLASSE(EOSError, Exception)
public:
    EOSError(const QString& AMessage, int ACodeErreur) : Exception(AMessage), ErrorCode(ACodeErreur) {}
    int ErrorCode;
};

// The message of any exception, whatever its class.
QString MessageException(const std::exception& AException);
// What an exception caught anyhow says, for a trace: "class : message" for the system's own,
// the text of any other standard exception, "?" otherwise.
QString TexteException(std::exception_ptr AException);

} // namespace orv
