#pragma once
// The SOAP invoker: reads a call's envelope, finds its port type by the call's namespace and its
// operation by the call's name, checks them against the SOAP action when one is given, decodes
// the parameters by their declared types, calls the implementation through the interface's
// dispatcher and writes the answer, RPC/encoded with xsi:type on every value, in the version of
// the request. Any failure on the way is written as a fault of that version, whose detail names
// the exception's class. Main thread only, as the services it calls; the reading of an envelope
// (Lire) alone may run on any thread, so that a large one holds no loop while it is parsed.

#include "soap/ConstantesSoap.h"
#include "soap/RegistreSoap.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace orv {

class TEnveloppeSoap;

// An envelope read, or why it could not be (raised again when it is invoked).
struct TLectureSoap
{
    TLectureSoap();
    ~TLectureSoap();
    std::unique_ptr<TEnveloppeSoap> Enveloppe; // never nil; its version tells even after a failure
    std::exception_ptr Echec;
    // Refused from the envelope's start (Echec is the refusal, or the start's own fault): the
    // rest was never parsed.
    bool RefuseeDesLaTete = false;
};

// What the read of an envelope needs to refuse its call from the envelope's start, before its
// values are parsed: the request's SOAP action and what the check before decoding of the
// operation a call names raises for the caller.
struct TControleAvantLectureSoap
{
    QString Action;
    // By the call's namespace and name joined by "#" (its action): the exception the check of
    // the operation they name raises, nil when that operation is unknown, has no check or lets
    // the caller through. Nil when the registry has no check.
    std::function<std::exception_ptr(const QString& AAppel)> Refus;
};

class TInvocateurSoap
{
public:
    // The registry is not owned and outlives the invoker.
    explicit TInvocateurSoap(const TRegistreSoap& ARegistre) : FRegistre(ARegistre) {}

    // AAction: the SOAP action as the request gave it (quotes and blanks allowed, empty for
    // none); AVersionParDefaut: the version of a fault when the request's own is not known.
    // Answers True when AReponse is a fault; then ACode, when given, says whose fault it is and
    // AVersion, when given, the version the answer was written in.
    bool Invoquer(const QString& AAction, const QByteArray& ARequete, QByteArray& AReponse,
                  TypeVersionSoap AVersionParDefaut = TypeVersionSoap::VS_11, TypeCodeFauteSoap* ACode = nullptr,
                  TypeVersionSoap* AVersion = nullptr);

    // The HTTP status of a fault of that code in that version: 500 for every SOAP 1.1 fault; in
    // SOAP 1.2, 400 for the sender's and 500 for the others.
    static int StatutHttpFaute(TypeVersionSoap AVersion, TypeCodeFauteSoap ACode);

    static void EcrireFaute(QByteArray& AReponse, TypeVersionSoap AVersion, TypeCodeFauteSoap ACode,
                            const QString& AMessage, const QString& AClasse, const QString& AEspaceTypes);

    // Reads ARequete into a document: on any thread, nothing shared touched. With AControle, the
    // envelope's start is read first, up to its call's start tag (TEnveloppeSoap::LireTete): when
    // it names an operation its port knows, under the SOAP action given if any, whose check
    // AControle says refuses the caller, the read ends there, that refusal its failure, and none
    // of the call's values is parsed; a fault of the start's own (a must-understand header) ends
    // it too.
    static std::unique_ptr<TLectureSoap> Lire(const QByteArray& ARequete, const TypeLimitesSoap& ALimites,
                                              const TControleAvantLectureSoap* AControle = nullptr);
    // Main thread, for a read on the main thread: each check runs when the read asks for it,
    // with the acting user of the moment.
    TControleAvantLectureSoap ControleSurLaBoucle(const QString& AAction) const;
    // Main thread, for a read elsewhere: every check of the registry runs now, with the acting
    // user of the moment, and the read takes their answers wherever it runs, and nothing of the
    // registry, which may go before the read ends.
    TControleAvantLectureSoap ControlePrealable(const QString& AAction) const;
    // As Invoquer above, with the envelope already read (main thread).
    bool Invoquer(const QString& AAction, const TLectureSoap& ALecture, QByteArray& AReponse,
                  TypeVersionSoap AVersionParDefaut = TypeVersionSoap::VS_11, TypeCodeFauteSoap* ACode = nullptr,
                  TypeVersionSoap* AVersion = nullptr);

    const TRegistreSoap& Registre() const { return FRegistre; }
    TypeLimitesSoap& Limites() { return FLimites; }

private:
    void Appeler(const QString& AAction, const TLectureSoap& ALecture, QByteArray& AReponse, TypeVersionSoap& AVersion);

    const TRegistreSoap& FRegistre;
    TypeLimitesSoap FLimites;
};

} // namespace orv
