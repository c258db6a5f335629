#pragma once
// Property trees as XML elements under a node (one element per entry, tagged by its kind),
// and the "[1,3..5]" text of sets of 0 to 255.

#include "platform/xml/DomXml.h"
#include "serialisation/Proprietes.h"

#include <QString>
#include <array>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(SauvegardeurXML_RS_TagInconnu_S, u"Tag de type inconnu : %s")

ORV_EXCEPTION(EExceptionSauvegardeurXML, EExceptionSauvegardeur)

class TSauvegardeurXML : public TSauvegardeur
{
    ORV_CLASSE(TSauvegardeurXML, TSauvegardeur)
public:
    explicit TSauvegardeurXML(TNoeudXml ANode) : FNode(ANode) {}

    // Reading skips the blanks and comments an indented file puts between the elements.
    int Lire(TProprietes& AProps) override;
    void Ecrire(const TProprietes& AProps) override;
    void Rewind() override {}

    static void EcrireXML(const TProprietes& AProps, TNoeudXml ANode);
    static int LireXML(TProprietes& AProps, TNoeudXml ANode);
    static int MettreAJourXML(TProprietes& APropsRef, TNoeudXml ANode, TProprietes* APropsInconnue);

private:
    TNoeudXml FNode;
};

using TypeSetOfByte = std::array<uint8_t, 32>;

class TEncodageSetOf
{
public:
    static bool EncoderSetOfEnCHaine(QString& AChaine, const TypeSetOfByte& ASetOf);
    // False for a text without its brackets or with an item that does not read; the members
    // read before it stay.
    static bool DecoderChaineEnSetOf(const QString& AChaine, TypeSetOfByte& ASetOf);
};

} // namespace orv
