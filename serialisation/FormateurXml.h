#pragma once
// The serialising calls written as an XML document, one pair of tags per named element and the
// values as the text between them; used for the XML account of objects and orders in debugging
// traces, and able to read such a document back in document order.

#include "platform/rtl/ResourceString.h"
#include "platform/xml/DomXml.h"
#include "serialisation/FormateurTexte.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(FormateurXml_RS_ErreurBalancementXml, u"Des balises XML ouvrantes et fermantes ne concordent pas.")
ORV_RESOURCESTRING(FormateurXml_RS_TypeNoeudInattendu, u"Type de noeud inattendu")
ORV_RESOURCESTRING(FormateurXml_RS_XmlMalForme, u"XML mal formé")

// A name the serialising code gives an element, made a valid XML name: every character a name
// may not hold becomes "_" (so "Element 0" is written as the tag Element_0), and a name that may
// not start as it does gets "_" in front. Writing and reading both go through it.
QString NomElementXml(const QString& ANom);
// A value as XML character data: "&", "<", ">" escaped, a carriage return as a character
// reference so that it reads back (a parser turns a bare one into a line feed), and each
// character XML cannot carry at all replaced by U+FFFD.
QString TexteXml(const QString& ATexte);

class TFormateurXml : public TCustomFormateurTexte
{
    ORV_CLASSE(TFormateurXml, TCustomFormateurTexte)
public:
    TFormateurXml(TStream* AFlux, bool ALibererFlux, const QString& ATexte = QString());
    ~TFormateurXml() override;

    int32_t WriteString(const QString& AValeur) override;
    int32_t ReadString(QString& AValeur) override;
    int32_t WriteChar(char16_t AValeur) override;
    // The text node at the read position, if there is one; answers its number of characters.
    int32_t LireTexte(QString& ATexte) override;

    int32_t EcrireDebutElement(const QString& ANom) override;
    int32_t LireDebutElement(const QString& ANom) override;
    int32_t EcrireFinElement() override;
    int32_t LireFinElement() override;

private:
    void AnalyserSiDebut();

    QString FTexte;
    QStringList FPileElements;
    int32_t FPositionLecture = 0;
    std::unique_ptr<TDocumentXml> FDocument;
    std::vector<TNoeudXml> FNoeuds;
};

} // namespace orv
