#pragma once
// Values of described types (platform/rtti/TypeInfo.h) as SOAP-encoded XML: the XSD name of
// each type, the writer of answers and the reader of calls. The forms a port type may use:
// strings, Booleans, integers, floats, TDateTime (xsd:dateTime) and TDate (xsd:date), TGUID
// (its braced text as xsd:string), enumerations (their value names), records described with
// BOOST_DESCRIBE_STRUCT (one element per field) and dynamic arrays of any of these, nested
// ones included (SOAP-encoded arrays).
//
// The reader goes by the declared type: xsi:type may be left out, an array's item count need
// not be declared, and a value may be a reference (href="#id" in SOAP 1.1, enc:ref="id" in
// SOAP 1.2) to an element of the body; references are bounded in number and depth and a loop
// is refused.

#include "soap/BornesParametreSoap.h"
#include "soap/ConstantesSoap.h"

#include "platform/rtti/TypeInfo.h"
#include "platform/xml/DomXml.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace orv {

// The prefixes every answer declares on its envelope.
namespace PrefixesSoap {
inline constexpr char Xsd[] = "xsd";
inline constexpr char Xsi[] = "xsi";
inline constexpr char Encodage[] = "SOAP-ENC";
inline constexpr char Types[] = "NS2";
} // namespace PrefixesSoap

// How a type is named in the WSDL and in xsi:type: an XSD built-in, or a type of ours in the
// types namespace (records, enumerations, arrays).
struct TypeNomSoap
{
    bool Xsd = true;
    QString Nom;
};

// Empty when the type can travel; otherwise the reason.
QString TypeSoapRefuse(const TTypeInfo* AType);
// The type's name; arrays are "ArrayOf" and their item type's name ("ArrayOfArrayOfstring").
TypeNomSoap NomTypeSoap(const TTypeInfo* AType);
bool EstTableauSoap(const TTypeInfo* AType);
bool EstStructureSoap(const TTypeInfo* AType);
bool EstEnumerationSoap(const TTypeInfo* AType);

// Text for XML character data (AAttribut: for a double-quoted attribute value as well). XML 1.0
// cannot carry most control characters at all: they are written "?".
void AjouterTexteXml(QByteArray& ASortie, const QString& ATexte, bool AAttribut = false);

class TEcrivainSoap
{
public:
    TEcrivainSoap(QByteArray& ASortie, TypeVersionSoap AVersion) : FSortie(ASortie), FVersion(AVersion) {}
    // <ANom xsi:type="...">the value</ANom>; ANom is an XML name of ours (a parameter, a field).
    void EcrireValeur(const QString& ANom, const TTypeInfo* AType, const void* AValeur);

private:
    void Ecrire(const QByteArray& ANom, const TTypeInfo* AType, const void* AValeur);
    void EcrireNomType(const TTypeInfo* AType);
    QByteArray& FSortie;
    TypeVersionSoap FVersion;
};

class TLecteurSoap
{
public:
    // ACorps: the body of the envelope, where referenced elements are looked for.
    TLecteurSoap(TNoeudXml ACorps, TypeVersionSoap AVersion, const TypeLimitesSoap& ALimites);
    // Decodes AElement (or what it refers to) into AValeur, a value of AType; raises EFauteSoap,
    // or what the checks of ABornes raise (nil: no bound).
    void LireValeur(TNoeudXml AElement, const TTypeInfo* AType, void* AValeur,
                    const TypeBornesParametreSoap* ABornes = nullptr);
    // The element whose content LireValeur reads for AElement (the end of its references); nil
    // when a reference cannot be followed.
    TNoeudXml ElementLu(TNoeudXml AElement);

private:
    void Lire(TNoeudXml AElement, const TTypeInfo* AType, void* AValeur, int32_t AProfondeur);
    void LireSimple(TNoeudXml AElement, const TTypeInfo* AType, void* AValeur);
    TNoeudXml Resoudre(TNoeudXml AElement, QString& AIdentifiant);
    void IndexerIdentifiants();
    void CompterValeur();
    // The items of an array whose parameter declared checks: counted, then each read and checked.
    void LireTableauControle(const std::vector<TNoeudXml>& AItems, const TTypeInfo* AType, void* AValeur,
                             int32_t AProfondeur);

    TNoeudXml FCorps;
    TypeVersionSoap FVersion;
    TypeLimitesSoap FLimites;
    QHash<QString, TNoeudXml> FIdentifiants;
    bool FIndexe = false;
    int64_t FValeurs = 0;
    int32_t FReferences = 0;
    // The bound of the texts of the value being read (0: none), and the checks of its array.
    int32_t FLongueurMaxTexte = 0;
    const TypeControleTableauTextes* FControleTableau = nullptr;
    bool FSansBlancs = false;
    // The references being decoded, outermost first: one met again is a loop.
    std::vector<QString> FChaine;
};

} // namespace orv
