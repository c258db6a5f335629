#pragma once
// XML documents in memory (DOM with namespaces and XPath), over libxml2. Parsing is closed to
// the outside: no DTD is accepted (so no entity of ours is ever expanded), nothing is fetched
// from the network or the disk, and a text over the size bound is refused before parsing.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(DomXml_RS_DocumentTropGrand_DD, u"Le document XML fait %d octets, au-delà de la limite de %d octets")
ORV_RESOURCESTRING(DomXml_RS_DocumentTropGrandConverti_DD,
                   u"Le document XML fait %d octets une fois converti en UTF-8, au-delà de la limite de %d octets")
ORV_RESOURCESTRING(DomXml_RS_DTDRefusee, u"Le document XML déclare une DTD, ce qui n'est pas accepté")
ORV_RESOURCESTRING(DomXml_RS_ErreurAnalyse_DDS, u"Document XML incorrect, ligne %d colonne %d : %s")
ORV_RESOURCESTRING(DomXml_RS_XPathIncorrect_S, u"Expression XPath incorrecte : %s")
ORV_RESOURCESTRING(DomXml_RS_OperationImpossible_S, u"Opération XML impossible : %s")

ORV_RESOURCESTRING(DomXml_RS_TropDAttributsElement_D, u"Un élément du document XML porte plus de %d attributs")
ORV_RESOURCESTRING(DomXml_RS_TropDAttributs_D, u"Le document XML porte plus de %d attributs")
ORV_RESOURCESTRING(DomXml_RS_TropDElements_D, u"Le document XML contient plus de %d éléments")
ORV_RESOURCESTRING(DomXml_RS_TropProfond_D, u"Les éléments du document XML sont imbriqués sur plus de %d niveaux")
ORV_RESOURCESTRING(DomXml_RS_TropDEspacesDeNoms_D, u"Le document XML déclare plus de %d espaces de noms à la fois")
ORV_RESOURCESTRING(DomXml_RS_CodageNonPrisEnCharge_S, u"Le codage « %s » du document XML n'est pas pris en charge")
ORV_RESOURCESTRING(DomXml_RS_CodageIncorrect_S, u"Le document XML n'est pas un texte correct dans le codage « %s »")

ORV_EXCEPTION(EXmlError, Exception)

// Whether XML 1.0 can carry ATexte, even as character references: no control character but tab
// and line ends, no lone surrogate, neither U+FFFE nor U+FFFF. A document's writes refuse a text
// that it cannot carry, which no parser would read back; a store that must not keep what it
// cannot write asks first.
bool TexteRepresentableEnXml(const QString& ATexte);

// What a text may hold before the parser sees it. libxml2 checks each attribute of an element
// against every earlier one (a time that grows with the square of their number), its tree costs
// each element a node, and it looks each prefix up through the elements above and every
// namespace declared there: all are counted over the bytes first, in one pass, and a text past a
// bound is refused without being parsed. Namespace declarations count as attributes too. The
// text counted is the one the parser reads: a document in another encoding is made UTF-8 first.
struct TypeLimitesXml
{
    int64_t AttributsParElement = 256;
    int64_t Attributs = 1'000'000;
    int64_t Elements = 2'000'000;
    // Elements open at once (libxml2 stops at 256 by itself).
    int64_t Profondeur = 256;
    // Namespace declarations of the open elements together.
    int64_t EspacesDeNoms = 1'024;
    // A document read for its values alone: comments and instructions are left out of the tree
    // and CDATA sections are read as text, so that its nodes are bounded by its elements and
    // attributes whatever else it holds (a comment costs a node of a hundred bytes or more).
    bool ValeursSeules = false;
};

enum class TypeNoeudXml { Aucun, Element, Attribut, Texte, CDATA, Commentaire, Instruction, Document, Autre };

class TDocumentXml;

// A handle on a node of a document: the document owns the node. A node removed with
// Detruire, or one of a document that is gone, must not be used again.
class TNoeudXml
{
public:
    TNoeudXml() = default;
    explicit TNoeudXml(void* ANoeud) : FNoeud(ANoeud) {}

    bool EstNul() const { return FNoeud == nullptr; }
    explicit operator bool() const { return FNoeud != nullptr; }
    bool operator==(const TNoeudXml&) const = default;
    void* Brut() const { return FNoeud; }

    TypeNoeudXml Type() const;
    // The DOM node name: the qualified name of an element or an attribute, "#text",
    // "#cdata-section", "#comment", "#document".
    QString Nom() const;
    QString NomLocal() const;
    QString EspaceNoms() const;
    // The DOM node value: the text of a text, CDATA, comment or attribute node; empty for an
    // element or a document.
    QString Valeur() const;
    void DefinirValeur(const QString& AValeur);
    // All the text below the node, in document order.
    QString Contenu() const;
    // The UTF-8 bytes of the text and CDATA nodes right below the node, counted without a copy:
    // the whole of Contenu for a node with no other children.
    qsizetype OctetsTexte() const;
    // The same text without the blanks around it (those QString::trimmed drops), decoded only when
    // its UTF-8 bytes are at most AOctetsMax: false, and nothing decoded, when they are more. The
    // blanks are passed over without a copy.
    bool ContenuSansBlancs(qsizetype AOctetsMax, QString& ATexte) const;

    TNoeudXml Parent() const;
    TNoeudXml PremierEnfant() const;
    TNoeudXml DernierEnfant() const;
    TNoeudXml Suivant() const;
    TNoeudXml Precedent() const;
    int NombreEnfants() const;
    TNoeudXml Enfant(int AIndex) const;
    // The document node this node belongs to.
    TNoeudXml DocumentProprietaire() const;

    // The first attribute of an element (Suivant gives the next one), nil for other nodes.
    // Namespace declarations are no attributes here: EspacesDeclares gives them, prefix (empty
    // for the default namespace) and URI.
    TNoeudXml PremierAttribut() const;
    std::vector<std::pair<QString, QString>> EspacesDeclares() const;

    bool AAttribut(const QString& ANom) const;
    QString Attribut(const QString& ANom) const;
    // The attribute of that local name in that namespace (no namespace when AEspaceNoms is
    // empty), whatever prefix the document gave it; AExiste tells an empty value from none.
    QString AttributNS(const QString& ANomLocal, const QString& AEspaceNoms, bool* AExiste = nullptr) const;
    // On an element only; raises EXmlError otherwise.
    void DefinirAttribut(const QString& ANom, const QString& AValeur);
    void SupprimerAttribut(const QString& ANom);

    // ANoeud is taken out of wherever it is first. Raise EXmlError for a node of another
    // document, a node put inside itself, or a parent that cannot hold children.
    TNoeudXml AjouterEnfant(TNoeudXml ANoeud);
    // ARef nil appends.
    TNoeudXml InsererAvant(TNoeudXml ANoeud, TNoeudXml ARef);
    // Takes the node out of its parent; it stays in the document, unattached.
    void Detacher();
    // Takes the node out and frees it with all below it.
    void Detruire();
    // A deep copy made in ADocument (this node's document when nil), unattached.
    TNoeudXml Copier(TDocumentXml* ADocument = nullptr) const;

private:
    void* FNoeud = nullptr;
};

// Owns its nodes, also those created and never attached or taken out of the tree.
class TDocumentXml
{
public:
    // The default bound of a text to parse.
    static constexpr int64_t TailleMaxDefaut = 16 * 1024 * 1024;

    TDocumentXml();
    ~TDocumentXml();
    TDocumentXml(const TDocumentXml&) = delete;
    TDocumentXml& operator=(const TDocumentXml&) = delete;

    // Replace the content by the parsed text; on any error (EXmlError) the document keeps what
    // it had.
    void ChargerTexte(const QString& ATexte, int64_t ATailleMax = TailleMaxDefaut, const TypeLimitesXml& ALimites = {});
    void ChargerOctets(const QByteArray& AOctets, int64_t ATailleMax = TailleMaxDefaut,
                       const TypeLimitesXml& ALimites = {});
    void ChargerFichier(const QString& ANomFichier, int64_t ATailleMax = TailleMaxDefaut,
                        const TypeLimitesXml& ALimites = {});

    // Raises EXmlError when the text goes past one of the limits; never parses it. AOctets is
    // read as the parser reads UTF-8 (see TexteAAnalyser).
    static void VerifierLimites(const QByteArray& AOctets, const TypeLimitesXml& ALimites);
    // The text as the parser will read it, UTF-8: AOctets itself (nil) when it is already, else
    // made so from the encoding its byte-order mark, its first bytes or its declaration give, as
    // libxml2 would have found it. EXmlError for an encoding we cannot read or a text that is not
    // one in it, or one that is over ATailleMax bytes once made UTF-8.
    static std::optional<QByteArray> TexteAAnalyser(const QByteArray& AOctets, int64_t ATailleMax = TailleMaxDefaut);

    TNoeudXml Noeud() const;
    TNoeudXml Racine() const;
    // The former document element, when there was one, is freed.
    void DefinirRacine(TNoeudXml AElement);
    void Vider();

    TNoeudXml CreerElement(const QString& ANom, const QString& AEspaceNoms = QString());
    TNoeudXml CreerTexte(const QString& ATexte);
    TNoeudXml CreerCDATA(const QString& ATexte);
    TNoeudXml CreerCommentaire(const QString& ATexte);

    void DefinirVersion(const QString& AVersion);
    void DefinirEncodage(const QString& AEncodage);

    // The document a node belongs to (nil for a nil node).
    static TDocumentXml* DocumentDuNoeud(TNoeudXml ANoeud) { return DocumentDe(ANoeud.Brut()); }

    // Prefixes the XPath expressions of this document may use.
    void DeclarerEspaceNoms(const QString& APrefixe, const QString& AUri);
    // The nodes AChemin selects from AContexte (the document when nil); EXmlError for an
    // expression that does not compile. A result that is not a node set gives none.
    std::vector<TNoeudXml> Selectionner(TNoeudXml AContexte, const QString& AChemin) const;

    // The whole document as UTF-8 text with its declaration, the blanks as they are.
    QByteArray VersOctets() const;
    QString VersTexte() const;
    // The XML of one node alone.
    static QString NoeudVersTexte(TNoeudXml ANoeud);
    // Written through a temporary file renamed over the old one; with AProprietaireSeul the
    // file is readable by its owner only from its first byte on.
    void Enregistrer(const QString& ANomFichier, bool AProprietaireSeul = false) const;

private:
    friend class TNoeudXml;
    static TDocumentXml* DocumentDe(void* ANoeud);
    void Adopter(void* ANoeud);
    TNoeudXml Adopte(void* ANoeud);
    void OublierSousArbre(void* ANoeud);
    void Remplacer(void* ANouveauDoc);

    void* FDoc = nullptr;
    std::vector<std::pair<QByteArray, QByteArray>> FEspacesNoms;
    // Nodes made or taken out here that may sit outside the tree: libxml2 frees a document's
    // tree only, so these are freed with the document when they are still unattached.
    std::unordered_set<void*> FOrphelins;
};

} // namespace orv
