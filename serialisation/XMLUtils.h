#pragma once
// Reading and writing values of an XML document through XPath, and the editing of a tree that
// keeps it indented with tabs, one child per line, with its comment banners.

#include "platform/xml/DomXml.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv {

using TypeListeNoeudsXml = std::vector<TNoeudXml>;

void SelectionnerNoeuds(TNoeudXml ANoeud, const QString& AChemin, TypeListeNoeudsXml& AListe);
bool ExisteNoeud(TNoeudXml ANoeud, const QString& AChemin);
void SelectionnerNoeud(TNoeudXml ANoeud, const QString& AChemin, TNoeudXml& AResultat);
QString GetValeurSelection(TNoeudXml ANoeud, const QString& AChemin);
QString GetTexteNoeud(TNoeudXml ANoeud);
QString GetValeurNoeud(TNoeudXml ANoeud, const QString& AChemin, const QString& ADefaut);
int32_t GetValeurNoeudInteger(TNoeudXml ANoeud, const QString& AChemin, int32_t ADefaut);
bool GetValeurNoeudBoolean(TNoeudXml ANoeud, const QString& AChemin, bool ADefaut);
// No value removes the attribute.
void AffecterAttribut(TNoeudXml ANoeud, const QString& ANom, const std::optional<QString>& AValeur);
void AjouterNoeudValeur(TNoeudXml AParent, const QString& ANom, const QString& AValeur, TNoeudXml& ANoeud);
void AjouterNoeudBoolean(TNoeudXml AParent, const QString& ANom, bool AValeur, TNoeudXml& ANoeud);
void AjouterNoeudInteger(TNoeudXml AParent, const QString& ANom, int32_t AValeur, TNoeudXml& ANoeud);

class TXMLFormateur
{
public:
    // The document element 0, its children 1; the document node -1.
    static int Indentation(TNoeudXml ADOMNode);

    static TNoeudXml AjouterElement(TNoeudXml ANodePere, TNoeudXml ANodeSource, TNoeudXml ANodeBefore);
    // APosition counts every child, texts included; -1 or past the end appends.
    static TNoeudXml AjouterElement(TNoeudXml ANodePere, TNoeudXml ANodeSource, int APosition);
    static TNoeudXml AjouterElement(TNoeudXml ANodePere, const QString& ATag, int APosition);
    static TNoeudXml AjouterElement(TNoeudXml ANodePere, const QString& ATag, TNoeudXml ANodeBefore);
    static TNoeudXml AjouterElement(TNoeudXml ANodePere, const QString& ATag, const QString& AValeur, int APosition);

    // "*" is a line of stars as wide as the banners at that depth.
    static TNoeudXml AjouterCommentaire(TNoeudXml ANodePere, const QString& ACommentaire, TNoeudXml ANodeBefore);
    static void AjouterCommentaireTitre(TNoeudXml ANodePere, const QString& ACommentaire, TNoeudXml ANodeBefore);
    // AContenu is a sequence of elements; EXmlError when it does not parse.
    static void AjouterXML(TNoeudXml ANodePere, const QString& AContenu);
    // Takes the node out with its comment and the line it stood on.
    static void SupprimerElement(TNoeudXml ANode);
    static void MonterElement(TNoeudXml ANode, TNoeudXml ADest);
    static void DescendreElement(TNoeudXml ANode, TNoeudXml ADest);
    // Orders the element children by the attribute, ignoring case; True when one moved.
    static bool TrierNoeudsFils(TNoeudXml ANodePere, const QString& AAttribut);
};

} // namespace orv
