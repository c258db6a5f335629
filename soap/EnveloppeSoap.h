#pragma once
// The reader of a SOAP request: the envelope of version 1.1 or 1.2 (known by its namespace),
// the headers that must be understood (none is, so any such header is a fault), and the call,
// the first element of the body that is not an independent element (soapenc:root="0"). The
// document is parsed by the safe parser of platform/xml: no DTD, nothing fetched, its size
// bounded.

#include "soap/ConstantesSoap.h"

#include "platform/xml/DomXml.h"

#include <QByteArray>
#include <QString>

namespace orv {

class TEnveloppeSoap
{
public:
    // Raises EFauteSoap: a client fault for a text that is not a SOAP envelope or has no call, a
    // version fault for an envelope of another namespace, a must-understand fault. Version()
    // tells the version from the moment the envelope's namespace was read, even when reading
    // fails afterwards.
    void Lire(const QByteArray& AOctets, const TypeLimitesSoap& ALimites);

    // Reads the envelope's start alone, up to its call's start tag, building no document: the
    // version and the call's namespace and name, for what reading them costs whatever follows.
    // Raises, as Lire would, for what lies before the call: an element that is no envelope, an
    // envelope of another namespace, a header that must be understood. Answers False, raising
    // nothing, when the start does not show its call plainly (not well formed up to there, a
    // DTD, past a bound, an encoding not read, no body or no call before the text's end):
    // Lire then tells what is wrong. Any thread.
    bool LireTete(const QByteArray& AOctets, const TypeLimitesSoap& ALimites);

    TypeVersionSoap Version() const { return FVersion; }
    bool VersionConnue() const { return FVersionConnue; }
    // What was parsed, also when reading failed after the parse (empty when the parse did).
    const TDocumentXml& Document() const { return FDocument; }
    TNoeudXml Corps() const { return FCorps; }
    TNoeudXml Appel() const { return FAppel; }
    // The call's, once Lire or LireTete has found it.
    const QString& EspaceAppel() const { return FEspaceAppel; }
    const QString& NomAppel() const { return FNomAppel; }

private:
    TDocumentXml FDocument;
    TypeVersionSoap FVersion = TypeVersionSoap::VS_11;
    bool FVersionConnue = false;
    TNoeudXml FCorps;
    TNoeudXml FAppel;
    QString FEspaceAppel;
    QString FNomAppel;
};

} // namespace orv
