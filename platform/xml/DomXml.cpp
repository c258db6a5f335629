#include "platform/xml/DomXml.h"

#include "platform/xml/BalisesXml.h"

#include "platform/stream/FileStream.h"
#include "platform/text/Format.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

using namespace Qt::StringLiterals;

ORV_RESOURCESTRING(DomXml_RS_DocumentVide, u"Le document XML est vide")

bool TexteRepresentableEnXml(const QString& ATexte)
{
    for (qsizetype i = 0; i < ATexte.size(); ++i) {
        const char16_t c = ATexte[i].unicode();
        if ((c < 0x20 && c != 9 && c != 10 && c != 13) || c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= ATexte.size() || !ATexte[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

namespace {

xmlNodePtr N(void* ANoeud)
{
    return static_cast<xmlNodePtr>(ANoeud);
}
const xmlChar* X(const QByteArray& AOctets)
{
    return reinterpret_cast<const xmlChar*>(AOctets.constData());
}
QString Q(const xmlChar* ATexte)
{
    return ATexte ? QString::fromUtf8(reinterpret_cast<const char*>(ATexte)) : QString();
}

QString QLibere(xmlChar* ATexte)
{
    QString texte = Q(ATexte);
    if (ATexte)
        xmlFree(ATexte);
    return texte;
}

void Initialiser()
{
    static std::once_flag fait;
    std::call_once(fait, [] { xmlInitParser(); });
}

// libxml2 would print its messages on the standard error: the failures reach the caller as
// exceptions instead.
void Taire(void*, xmlErrorPtr) {}

[[noreturn]] void Lever(const QString& AQuoi)
{
    throw EXmlError(Format(DomXml_RS_OperationImpossible_S(), {AQuoi}));
}

QByteArray Utf8Representable(const QString& ATexte)
{
    if (!TexteRepresentableEnXml(ATexte))
        Lever(u"caractère interdit en XML dans « %1 »"_s.arg(ATexte.left(40)));
    return ATexte.toUtf8();
}

QByteArray NomXmlValide(const QString& ANom)
{
    const QByteArray nom = ANom.toUtf8();
    if (ANom.isEmpty() || xmlValidateQName(X(nom), 0) != 0)
        Lever(u"nom XML incorrect « %1 »"_s.arg(ANom.left(40)));
    return nom;
}

bool PeutContenir(xmlNodePtr ANoeud)
{
    return ANoeud && (ANoeud->type == XML_ELEMENT_NODE || ANoeud->type == XML_DOCUMENT_NODE);
}

// Linked by hand: libxml2's own insertions merge adjacent text nodes and free the one added,
// which would leave the caller's handle dangling, and the indentation relies on separate
// text nodes.
void Lier(xmlNodePtr AParent, xmlNodePtr ANoeud, xmlNodePtr AAvant)
{
    ANoeud->parent = AParent;
    if (AAvant) {
        ANoeud->next = AAvant;
        ANoeud->prev = AAvant->prev;
        if (AAvant->prev)
            AAvant->prev->next = ANoeud;
        else
            AParent->children = ANoeud;
        AAvant->prev = ANoeud;
    } else {
        ANoeud->next = nullptr;
        ANoeud->prev = AParent->last;
        if (AParent->last)
            AParent->last->next = ANoeud;
        else
            AParent->children = ANoeud;
        AParent->last = ANoeud;
    }
}

struct EtatAnalyse
{
    bool DTD = false;
};

void RefuserDTD(void* AContexte, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(AContexte);
    static_cast<EtatAnalyse*>(ctxt->_private)->DTD = true;
    xmlStopParser(ctxt);
}

// The encoding the declaration at the text's start names ("<?xml ... encoding='X' ...?>"),
// empty when none.
QByteArray EncodageDeclare(std::string_view ATexte)
{
    if (ATexte.substr(0, 3) == "\xEF\xBB\xBF")
        ATexte.remove_prefix(3);
    if (ATexte.substr(0, 5) != "<?xml")
        return {};
    const std::string_view declaration = ATexte.substr(0, std::min<std::size_t>(ATexte.find("?>"), 1024));
    std::size_t p = declaration.find("encoding");
    if (p == std::string_view::npos)
        return {};
    p += 8;
    const auto blancs = [&] {
        while (p < declaration.size() &&
               (declaration[p] == ' ' || declaration[p] == '\t' || declaration[p] == '\r' || declaration[p] == '\n'))
            ++p;
    };
    blancs();
    if (p >= declaration.size() || declaration[p] != '=')
        return {};
    ++p;
    blancs();
    if (p >= declaration.size() || (declaration[p] != '"' && declaration[p] != '\''))
        return {};
    const std::size_t fin = declaration.find(declaration[p], p + 1);
    if (fin == std::string_view::npos)
        return {};
    return QByteArray(declaration.data() + p + 1, qsizetype(fin - p - 1));
}

bool EstUtf8OuAscii(const QByteArray& AEncodage)
{
    const QByteArray e = AEncodage.toUpper();
    return e.isEmpty() || e == "UTF-8" || e == "UTF8" || e == "US-ASCII" || e == "ASCII";
}

xmlDocPtr Analyser(const QByteArray& AOctets, int64_t ATailleMax, bool AIgnorerEncodage, const TypeLimitesXml& ALimites)
{
    Initialiser();
    if (int64_t(AOctets.size()) > ATailleMax)
        throw EXmlError(Format(DomXml_RS_DocumentTropGrand_DD(), {int64_t(AOctets.size()), ATailleMax}));
    // The bounds are counted on the bytes the parser reads, and it reads them as UTF-8 whatever
    // the document declares: a text in another encoding is converted first.
    std::optional<QByteArray> converti;
    if (!AIgnorerEncodage)
        converti = TDocumentXml::TexteAAnalyser(AOctets, ATailleMax);
    const QByteArray& texte = converti ? *converti : AOctets;
    TDocumentXml::VerifierLimites(texte, ALimites);
    // The parser makes no context for no bytes at all: that is an empty file, not a parser fault;
    // nor is a file of blanks anything but empty.
    if (texte.trimmed().isEmpty())
        throw EXmlError(DomXml_RS_DocumentVide());
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(texte.constData(), int(texte.size()));
    if (!ctxt)
        Lever(u"analyseur indisponible"_s);
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC |
                        (ALimites.ValeursSeules ? XML_PARSE_NOCDATA : 0);
    xmlCtxtUseOptions(ctxt, options);
    // Still checked for their syntax, never kept: the text around them joins into one node.
    if (ALimites.ValeursSeules) {
        ctxt->sax->comment = nullptr;
        ctxt->sax->processingInstruction = nullptr;
    }
    EtatAnalyse etat;
    ctxt->_private = &etat;
    // Stopping at the DOCTYPE means no entity declaration is ever read, so none can expand
    // and no external subset or entity can be fetched.
    ctxt->sax->internalSubset = &RefuserDTD;
    ctxt->sax->externalSubset = &RefuserDTD;
    ctxt->sax->serror = &Taire;
    xmlParseDocument(ctxt);
    xmlDocPtr doc = ctxt->myDoc;
    const bool correct = ctxt->wellFormed && !etat.DTD && doc && doc->intSubset == nullptr && doc->extSubset == nullptr;
    int ligne = 0;
    int colonne = 0;
    QString message;
    if (!correct) {
        const xmlError* erreur = xmlCtxtGetLastError(ctxt);
        if (erreur) {
            ligne = erreur->line;
            colonne = erreur->int2;
            message = QString::fromUtf8(erreur->message ? erreur->message : "").trimmed();
        }
        if (doc)
            xmlFreeDoc(doc);
        doc = nullptr;
    }
    ctxt->myDoc = nullptr;
    xmlFreeParserCtxt(ctxt);
    if (etat.DTD)
        throw EXmlError(DomXml_RS_DTDRefusee());
    if (!correct)
        throw EXmlError(Format(DomXml_RS_ErreurAnalyse_DDS(), {ligne, colonne, message}));
    return doc;
}

} // namespace

// --- TNoeudXml

TypeNoeudXml TNoeudXml::Type() const
{
    if (!FNoeud)
        return TypeNoeudXml::Aucun;
    switch (N(FNoeud)->type) {
    case XML_ELEMENT_NODE: return TypeNoeudXml::Element;
    case XML_ATTRIBUTE_NODE: return TypeNoeudXml::Attribut;
    case XML_TEXT_NODE: return TypeNoeudXml::Texte;
    case XML_CDATA_SECTION_NODE: return TypeNoeudXml::CDATA;
    case XML_COMMENT_NODE: return TypeNoeudXml::Commentaire;
    case XML_PI_NODE: return TypeNoeudXml::Instruction;
    case XML_DOCUMENT_NODE: return TypeNoeudXml::Document;
    default: return TypeNoeudXml::Autre;
    }
}

QString TNoeudXml::Nom() const
{
    switch (Type()) {
    case TypeNoeudXml::Element:
    case TypeNoeudXml::Attribut: {
        const xmlNs* ns = N(FNoeud)->ns;
        if (ns && ns->prefix)
            return Q(ns->prefix) + u':' + Q(N(FNoeud)->name);
        return Q(N(FNoeud)->name);
    }
    case TypeNoeudXml::Texte: return u"#text"_s;
    case TypeNoeudXml::CDATA: return u"#cdata-section"_s;
    case TypeNoeudXml::Commentaire: return u"#comment"_s;
    case TypeNoeudXml::Document: return u"#document"_s;
    case TypeNoeudXml::Instruction: return Q(N(FNoeud)->name);
    default: return QString();
    }
}

QString TNoeudXml::NomLocal() const
{
    const TypeNoeudXml t = Type();
    return t == TypeNoeudXml::Element || t == TypeNoeudXml::Attribut ? Q(N(FNoeud)->name) : Nom();
}

QString TNoeudXml::EspaceNoms() const
{
    const TypeNoeudXml t = Type();
    if ((t == TypeNoeudXml::Element || t == TypeNoeudXml::Attribut) && N(FNoeud)->ns)
        return Q(N(FNoeud)->ns->href);
    return QString();
}

QString TNoeudXml::Valeur() const
{
    switch (Type()) {
    case TypeNoeudXml::Texte:
    case TypeNoeudXml::CDATA:
    case TypeNoeudXml::Commentaire:
    case TypeNoeudXml::Instruction: return Q(N(FNoeud)->content);
    case TypeNoeudXml::Attribut: return QLibere(xmlNodeGetContent(N(FNoeud)));
    default: return QString();
    }
}

void TNoeudXml::DefinirValeur(const QString& AValeur)
{
    const QByteArray valeur = Utf8Representable(AValeur);
    switch (Type()) {
    case TypeNoeudXml::Texte:
    case TypeNoeudXml::CDATA:
    case TypeNoeudXml::Commentaire:
        if (Type() == TypeNoeudXml::CDATA && valeur.contains("]]>"))
            Lever(u"« ]]> » dans une section CDATA"_s);
        if (Type() == TypeNoeudXml::Commentaire && (valeur.contains("--") || valeur.endsWith('-')))
            Lever(u"« -- » dans un commentaire"_s);
        // Text nodes take the value as it is: no entity of it is interpreted.
        xmlNodeSetContent(N(FNoeud), X(valeur));
        return;
    case TypeNoeudXml::Attribut:
        if (!N(FNoeud)->parent)
            Lever(u"attribut sans élément"_s);
        xmlSetNsProp(N(FNoeud)->parent, N(FNoeud)->ns, N(FNoeud)->name, X(valeur));
        return;
    default: Lever(u"valeur d'un nœud « %1 »"_s.arg(Nom()));
    }
}

QString TNoeudXml::Contenu() const
{
    return FNoeud ? QLibere(xmlNodeGetContent(N(FNoeud))) : QString();
}

qsizetype TNoeudXml::OctetsTexte() const
{
    qsizetype octets = 0;
    for (xmlNodePtr n = PeutContenir(N(FNoeud)) ? N(FNoeud)->children : nullptr; n; n = n->next)
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content)
            octets += qsizetype(std::strlen(reinterpret_cast<const char*>(n->content)));
    return octets;
}

namespace {
// Whether AOctets (well-formed UTF-8, as the parser leaves it) starts with a blank
// QString::trimmed drops (QChar::isSpace); ALongueur: its character's bytes. Told from the bytes
// without decoding, as the blanks around a text may fill an envelope: beyond ASCII, U+0085,
// U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool BlancEn(std::string_view AOctets, size_t& ALongueur)
{
    const auto o = [&](size_t i) { return static_cast<unsigned char>(AOctets[i]); };
    const unsigned char b = o(0);
    if (b < 0xC0) {
        ALongueur = 1;
        return b == ' ' || (b >= '\t' && b <= '\r');
    }
    if (b < 0xE0) {
        ALongueur = 2;
        return b == 0xC2 && (o(1) == 0x85 || o(1) == 0xA0);
    }
    if (b >= 0xF0) {
        ALongueur = 4;
        return false;
    }
    ALongueur = 3;
    switch (b) {
    case 0xE1: return o(1) == 0x9A && o(2) == 0x80;
    case 0xE2:
        return (o(1) == 0x80 && (o(2) <= 0x8A || o(2) == 0xA8 || o(2) == 0xA9 || o(2) == 0xAF)) ||
               (o(1) == 0x81 && o(2) == 0x9F);
    case 0xE3: return o(1) == 0x80 && o(2) == 0x80;
    default: return false;
    }
}
} // namespace

bool TNoeudXml::ContenuSansBlancs(qsizetype AOctetsMax, QString& ATexte) const
{
    std::vector<std::string_view> morceaux;
    for (xmlNodePtr n = PeutContenir(N(FNoeud)) ? N(FNoeud)->children : nullptr; n; n = n->next)
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && n->content && *n->content)
            morceaux.emplace_back(reinterpret_cast<const char*>(n->content));
    // Each node holds whole characters: the blanks are looked for node by node, from each end,
    // past the byte-order mark Contenu drops at the very start.
    size_t debut = 0;
    size_t posDebut = !morceaux.empty() && morceaux.front().starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (; debut < morceaux.size(); ++debut, posDebut = 0) {
        const std::string_view m = morceaux[debut];
        size_t longueur = 0;
        while (posDebut < m.size() && BlancEn(m.substr(posDebut), longueur))
            posDebut += longueur;
        if (posDebut < m.size())
            break;
    }
    if (debut == morceaux.size()) {
        ATexte = QString();
        return true;
    }
    size_t fin = morceaux.size() - 1;
    size_t posFin = morceaux[fin].size();
    for (;; --fin, posFin = morceaux[fin].size()) {
        const std::string_view m = morceaux[fin];
        const size_t limite = fin == debut ? posDebut : 0;
        while (posFin > limite) {
            size_t k = posFin - 1;
            while (k > limite && (static_cast<unsigned char>(m[k]) & 0xC0) == 0x80)
                --k;
            size_t longueur = 0;
            if (!BlancEn(m.substr(k), longueur))
                break;
            posFin = k;
        }
        if (posFin > limite || fin == debut)
            break;
    }
    qsizetype octets = 0;
    for (size_t i = debut; i <= fin; ++i)
        octets += qsizetype((i == fin ? posFin : morceaux[i].size()) - (i == debut ? posDebut : 0));
    if (octets > AOctetsMax)
        return false;
    QByteArray utf8;
    utf8.reserve(octets);
    for (size_t i = debut; i <= fin; ++i) {
        const size_t de = i == debut ? posDebut : 0;
        const size_t a = i == fin ? posFin : morceaux[i].size();
        utf8.append(morceaux[i].data() + de, qsizetype(a - de));
    }
    // One that follows blanks is the text's own: kept, as Contenu keeps it.
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    ATexte = decodeur.decode(utf8);
    return true;
}

TNoeudXml TNoeudXml::Parent() const
{
    return TNoeudXml(FNoeud ? N(FNoeud)->parent : nullptr);
}
TNoeudXml TNoeudXml::PremierEnfant() const
{
    return TNoeudXml(PeutContenir(N(FNoeud)) ? N(FNoeud)->children : nullptr);
}
TNoeudXml TNoeudXml::DernierEnfant() const
{
    return TNoeudXml(PeutContenir(N(FNoeud)) ? N(FNoeud)->last : nullptr);
}
TNoeudXml TNoeudXml::Suivant() const
{
    return TNoeudXml(FNoeud && N(FNoeud)->type != XML_DOCUMENT_NODE ? N(FNoeud)->next : nullptr);
}
TNoeudXml TNoeudXml::Precedent() const
{
    return TNoeudXml(FNoeud && N(FNoeud)->type != XML_DOCUMENT_NODE ? N(FNoeud)->prev : nullptr);
}

TNoeudXml TNoeudXml::PremierAttribut() const
{
    return TNoeudXml(Type() == TypeNoeudXml::Element ? static_cast<void*>(N(FNoeud)->properties) : nullptr);
}

std::vector<std::pair<QString, QString>> TNoeudXml::EspacesDeclares() const
{
    std::vector<std::pair<QString, QString>> r;
    if (Type() == TypeNoeudXml::Element)
        for (const xmlNs* ns = N(FNoeud)->nsDef; ns; ns = ns->next)
            r.emplace_back(Q(ns->prefix), Q(ns->href));
    return r;
}

int TNoeudXml::NombreEnfants() const
{
    int n = 0;
    for (TNoeudXml e = PremierEnfant(); e; e = e.Suivant())
        ++n;
    return n;
}

TNoeudXml TNoeudXml::Enfant(int AIndex) const
{
    if (AIndex < 0)
        return TNoeudXml();
    TNoeudXml e = PremierEnfant();
    for (int i = 0; e && i < AIndex; ++i)
        e = e.Suivant();
    return e;
}

TNoeudXml TNoeudXml::DocumentProprietaire() const
{
    return TNoeudXml(FNoeud ? reinterpret_cast<xmlNodePtr>(N(FNoeud)->doc) : nullptr);
}

bool TNoeudXml::AAttribut(const QString& ANom) const
{
    return Type() == TypeNoeudXml::Element && xmlHasProp(N(FNoeud), X(ANom.toUtf8())) != nullptr;
}

QString TNoeudXml::Attribut(const QString& ANom) const
{
    if (Type() != TypeNoeudXml::Element)
        return QString();
    return QLibere(xmlGetProp(N(FNoeud), X(ANom.toUtf8())));
}

QString TNoeudXml::AttributNS(const QString& ANomLocal, const QString& AEspaceNoms, bool* AExiste) const
{
    if (AExiste)
        *AExiste = false;
    if (Type() != TypeNoeudXml::Element)
        return QString();
    const QByteArray nom = ANomLocal.toUtf8();
    const QByteArray espace = AEspaceNoms.toUtf8();
    // xmlHasNsProp would also answer the defaults of a DTD; there is never one, but the walk
    // over the element's own attributes says plainly what is looked at.
    for (xmlAttrPtr a = N(FNoeud)->properties; a; a = a->next) {
        if (xmlStrEqual(a->name, X(nom)) == 0)
            continue;
        const bool sansEspace = a->ns == nullptr || a->ns->href == nullptr;
        if (espace.isEmpty() ? !sansEspace : (sansEspace || xmlStrEqual(a->ns->href, X(espace)) == 0))
            continue;
        if (AExiste)
            *AExiste = true;
        return QLibere(xmlNodeListGetString(N(FNoeud)->doc, a->children, 1));
    }
    return QString();
}

void TNoeudXml::DefinirAttribut(const QString& ANom, const QString& AValeur)
{
    if (Type() != TypeNoeudXml::Element)
        Lever(u"attribut « %1 » hors d'un élément"_s.arg(ANom));
    const QByteArray nom = NomXmlValide(ANom);
    if (!xmlSetProp(N(FNoeud), X(nom), X(Utf8Representable(AValeur))))
        Lever(u"attribut « %1 »"_s.arg(ANom));
}

void TNoeudXml::SupprimerAttribut(const QString& ANom)
{
    if (Type() != TypeNoeudXml::Element)
        return;
    if (xmlAttrPtr attribut = xmlHasProp(N(FNoeud), X(ANom.toUtf8())))
        xmlRemoveProp(attribut);
}

TNoeudXml TNoeudXml::AjouterEnfant(TNoeudXml ANoeud)
{
    return InsererAvant(ANoeud, TNoeudXml());
}

TNoeudXml TNoeudXml::InsererAvant(TNoeudXml ANoeud, TNoeudXml ARef)
{
    xmlNodePtr parent = N(FNoeud);
    xmlNodePtr noeud = N(ANoeud.FNoeud);
    xmlNodePtr avant = N(ARef.FNoeud);
    if (!PeutContenir(parent) || !noeud)
        Lever(u"enfant ajouté à un nœud qui n'en a pas"_s);
    const auto t = noeud->type;
    if (t == XML_ATTRIBUTE_NODE || t == XML_DOCUMENT_NODE || t == XML_NAMESPACE_DECL)
        Lever(u"nœud « %1 » placé comme enfant"_s.arg(ANoeud.Nom()));
    if (noeud->doc != parent->doc)
        Lever(u"nœud d'un autre document"_s);
    if (avant && (avant->parent != parent || avant == noeud))
        Lever(u"nœud de référence hors du parent"_s);
    for (xmlNodePtr p = parent; p; p = p->parent)
        if (p == noeud)
            Lever(u"nœud placé en lui-même"_s);
    if (parent->type == XML_DOCUMENT_NODE && t == XML_ELEMENT_NODE) {
        for (xmlNodePtr e = parent->children; e; e = e->next)
            if (e->type == XML_ELEMENT_NODE && e != noeud)
                Lever(u"second élément de document"_s);
    }
    if (parent->type == XML_DOCUMENT_NODE && (t == XML_TEXT_NODE || t == XML_CDATA_SECTION_NODE))
        Lever(u"texte hors de l'élément de document"_s);
    xmlUnlinkNode(noeud);
    Lier(parent, noeud, avant);
    return ANoeud;
}

void TNoeudXml::Detacher()
{
    if (!FNoeud)
        return;
    if (N(FNoeud)->type == XML_DOCUMENT_NODE)
        Lever(u"document détaché"_s);
    if (N(FNoeud)->type == XML_ATTRIBUTE_NODE)
        Lever(u"attribut détaché"_s);
    xmlUnlinkNode(N(FNoeud));
    if (TDocumentXml* doc = TDocumentXml::DocumentDe(FNoeud))
        doc->Adopter(FNoeud);
}

void TNoeudXml::Detruire()
{
    if (!FNoeud)
        return;
    if (N(FNoeud)->type == XML_DOCUMENT_NODE)
        Lever(u"document détruit par un de ses nœuds"_s);
    if (N(FNoeud)->type == XML_ATTRIBUTE_NODE) {
        xmlRemoveProp(reinterpret_cast<xmlAttrPtr>(FNoeud));
    } else {
        if (TDocumentXml* doc = TDocumentXml::DocumentDe(FNoeud))
            doc->OublierSousArbre(FNoeud);
        xmlUnlinkNode(N(FNoeud));
        xmlFreeNode(N(FNoeud));
    }
    FNoeud = nullptr;
}

TNoeudXml TNoeudXml::Copier(TDocumentXml* ADocument) const
{
    if (!FNoeud)
        return TNoeudXml();
    if (N(FNoeud)->type == XML_DOCUMENT_NODE)
        Lever(u"copie d'un document"_s);
    xmlDocPtr cible =
        ADocument ? static_cast<xmlDocPtr>(static_cast<void*>(ADocument->Noeud().Brut())) : N(FNoeud)->doc;
    xmlNodePtr copie = xmlDocCopyNode(N(FNoeud), cible, 1);
    if (!copie)
        Lever(u"copie de « %1 »"_s.arg(Nom()));
    if (TDocumentXml* doc = TDocumentXml::DocumentDe(copie))
        doc->Adopter(copie);
    return TNoeudXml(copie);
}

// --- TDocumentXml

TDocumentXml::TDocumentXml()
{
    Initialiser();
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!doc)
        throw std::bad_alloc();
    Remplacer(doc);
}

TDocumentXml::~TDocumentXml()
{
    Remplacer(nullptr);
}

TDocumentXml* TDocumentXml::DocumentDe(void* ANoeud)
{
    xmlDocPtr doc = ANoeud ? N(ANoeud)->doc : nullptr;
    return doc ? static_cast<TDocumentXml*>(doc->_private) : nullptr;
}

void TDocumentXml::Adopter(void* ANoeud)
{
    FOrphelins.insert(ANoeud);
}

TNoeudXml TDocumentXml::Adopte(void* ANoeud)
{
    if (!ANoeud)
        throw std::bad_alloc();
    Adopter(ANoeud);
    return TNoeudXml(ANoeud);
}

void TDocumentXml::OublierSousArbre(void* ANoeud)
{
    if (FOrphelins.empty())
        return;
    FOrphelins.erase(ANoeud);
    for (xmlNodePtr e = N(ANoeud)->type == XML_ATTRIBUTE_NODE ? nullptr : N(ANoeud)->children; e; e = e->next)
        OublierSousArbre(e);
}

void TDocumentXml::Remplacer(void* ANouveauDoc)
{
    // The roots first, all of them, before any is freed: an orphan may hold others.
    std::vector<xmlNodePtr> racines;
    for (void* n : FOrphelins)
        if (N(n)->parent == nullptr)
            racines.push_back(N(n));
    FOrphelins.clear();
    for (xmlNodePtr n : racines)
        xmlFreeNode(n);
    if (FDoc)
        xmlFreeDoc(static_cast<xmlDocPtr>(FDoc));
    FDoc = ANouveauDoc;
    if (FDoc)
        static_cast<xmlDocPtr>(FDoc)->_private = this;
}

std::optional<QByteArray> TDocumentXml::TexteAAnalyser(const QByteArray& AOctets, int64_t ATailleMax)
{
    // What libxml2 makes of the first bytes (a byte-order mark, or "<?" in a wider encoding)
    // decides, as it would have decided.
    unsigned char debut[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < std::min<qsizetype>(4, AOctets.size()); ++i)
        debut[i] = static_cast<unsigned char>(AOctets[i]);
    QByteArray nom;
    std::optional<QStringDecoder> decodeur;
    const auto large = [&](const char* ANom, QStringDecoder::Encoding ACodage) {
        nom = ANom;
        decodeur.emplace(ACodage, QStringDecoder::Flag::Stateless);
    };
    switch (AOctets.size() >= 4 ? xmlDetectCharEncoding(debut, 4) : XML_CHAR_ENCODING_NONE) {
    case XML_CHAR_ENCODING_NONE:
    case XML_CHAR_ENCODING_UTF8:
        // A UTF-8 byte-order mark decides over the declaration.
        if (AOctets.startsWith("\xEF\xBB\xBF"))
            return std::nullopt;
        nom = EncodageDeclare(std::string_view(AOctets.constData(), std::size_t(AOctets.size())));
        if (EstUtf8OuAscii(nom))
            return std::nullopt;
        decodeur.emplace(nom.constData(), QStringDecoder::Flag::Stateless);
        break;
    case XML_CHAR_ENCODING_UTF16LE: large("UTF-16LE", QStringDecoder::Utf16LE); break;
    case XML_CHAR_ENCODING_UTF16BE: large("UTF-16BE", QStringDecoder::Utf16BE); break;
    case XML_CHAR_ENCODING_UCS4LE: large("UTF-32LE", QStringDecoder::Utf32LE); break;
    case XML_CHAR_ENCODING_UCS4BE: large("UTF-32BE", QStringDecoder::Utf32BE); break;
    default: nom = "EBCDIC/UCS-4"; break;
    }
    if (!decodeur || !decodeur->isValid())
        throw EXmlError(Format(DomXml_RS_CodageNonPrisEnCharge_S(), {QString::fromLatin1(nom.left(64))}));
    // UTF-32 carries code points, and Qt writes two surrogates' code points in a row as the pair
    // they would make in UTF-16, and a unit past the last code point as two code units of its
    // bits, which may be a pair too: one character the client never sent, where none was.
    if (nom.startsWith("UTF-32")) {
        const bool petitBoutiste = nom.endsWith("LE");
        for (qsizetype i = 0; i + 4 <= AOctets.size(); i += 4) {
            const auto octet = [&](qsizetype AIndice) {
                return uint32_t(static_cast<unsigned char>(AOctets[AIndice]));
            };
            const uint32_t code = petitBoutiste
                                      ? octet(i) | octet(i + 1) << 8 | octet(i + 2) << 16 | octet(i + 3) << 24
                                      : octet(i) << 24 | octet(i + 1) << 16 | octet(i + 2) << 8 | octet(i + 3);
            if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
                throw EXmlError(Format(DomXml_RS_CodageIncorrect_S(), {QString::fromLatin1(nom)}));
        }
    }
    const QString texte = (*decodeur)(AOctets);
    // A NUL would make the parser take the converted text for UTF-16 or UCS-4 again; XML has
    // none anyway.
    if (decodeur->hasError() || texte.contains(QChar(0)))
        throw EXmlError(Format(DomXml_RS_CodageIncorrect_S(), {QString::fromLatin1(nom.left(64))}));
    // The bound is on what the parser reads, measured before it is made (a single-byte code page
    // triples once in UTF-8). A surrogate without its pair is no character: made UTF-8 it would
    // become "?", a value the client never sent.
    int64_t tailleUtf8 = 0;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const char16_t u = texte[i].unicode();
        if (u < 0x80) {
            tailleUtf8 += 1;
        } else if (u < 0x800) {
            tailleUtf8 += 2;
        } else if (!QChar::isSurrogate(u)) {
            tailleUtf8 += 3;
        } else if (QChar::isHighSurrogate(u) && i + 1 < texte.size() && texte[i + 1].isLowSurrogate()) {
            tailleUtf8 += 4;
            ++i;
        } else {
            throw EXmlError(Format(DomXml_RS_CodageIncorrect_S(), {QString::fromLatin1(nom.left(64))}));
        }
    }
    if (tailleUtf8 > ATailleMax)
        throw EXmlError(Format(DomXml_RS_DocumentTropGrandConverti_DD(), {tailleUtf8, ATailleMax}));
    return texte.toUtf8();
}

namespace {

// What VerifierLimites counts; ABalise, when given, receives the start of the tag that went past
// a bound before it raises.
void CompterLimites(const QByteArray& AOctets, const TypeLimitesXml& ALimites, std::size_t* ABalise)
{
    // Markup is found by its "<": XML allows none within an attribute value or as text, so
    // only comments, CDATA sections and instructions (skipped whole) and the quoted values of a
    // tag (skipped whole, since they may hold ">") need reading past. The text is UTF-8 (the
    // parser is made to read it so), where no byte of a character beyond ASCII is one of these.
    // What is not well-formed is counted anyhow and left to the parser to refuse. The namespace
    // declarations of each open element are kept on a stack, popped by its end tag.
    const std::string_view texte(AOctets.constData(), std::size_t(AOctets.size()));
    int64_t elements = 0;
    int64_t attributs = 0;
    int64_t espacesOuverts = 0;
    std::vector<int64_t> ouverts; // the namespaces each open element declares
    const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // The name of the attribute whose value starts at AGuillemet: back over "=" and the blanks.
    const auto nomAvant = [&](std::size_t AGuillemet) {
        std::size_t i = AGuillemet;
        while (i > 0 && blanc(texte[i - 1]))
            --i;
        if (i > 0 && texte[i - 1] == '=')
            --i;
        while (i > 0 && blanc(texte[i - 1]))
            --i;
        const std::size_t fin = i;
        while (i > 0 && !blanc(texte[i - 1]) && texte[i - 1] != '<' && texte[i - 1] != '"' && texte[i - 1] != '\'')
            --i;
        return texte.substr(i, fin - i);
    };
    std::size_t p = 0;
    const auto sauterJusqua = [&](std::string_view AFin) {
        const std::size_t f = texte.find(AFin, p);
        p = f == std::string_view::npos ? texte.size() : f + AFin.size();
    };
    while ((p = texte.find('<', p)) != std::string_view::npos) {
        ++p;
        if (texte.substr(p, 3) == "!--") {
            p += 3;
            sauterJusqua("-->");
        } else if (texte.substr(p, 8) == "![CDATA[") {
            p += 8;
            sauterJusqua("]]>");
        } else if (p < texte.size() && texte[p] == '?') {
            sauterJusqua("?>");
        } else if (p < texte.size() && texte[p] == '/') {
            sauterJusqua(">");
            if (!ouverts.empty()) {
                espacesOuverts -= ouverts.back();
                ouverts.pop_back();
            }
        } else if (p < texte.size() && texte[p] == '!') {
            sauterJusqua(">");
        } else {
            if (ABalise)
                *ABalise = p - 1;
            if (++elements > ALimites.Elements)
                throw EXmlError(Format(DomXml_RS_TropDElements_D(), {ALimites.Elements}));
            if (int64_t(ouverts.size()) + 1 > ALimites.Profondeur)
                throw EXmlError(Format(DomXml_RS_TropProfond_D(), {ALimites.Profondeur}));
            int64_t ici = 0;
            int64_t espaces = 0;
            while (p < texte.size() && texte[p] != '>' && texte[p] != '<') {
                const char c = texte[p];
                if (c != '"' && c != '\'') {
                    ++p;
                    continue;
                }
                // Every attribute has exactly one quoted value.
                if (++ici > ALimites.AttributsParElement)
                    throw EXmlError(Format(DomXml_RS_TropDAttributsElement_D(), {ALimites.AttributsParElement}));
                if (++attributs > ALimites.Attributs)
                    throw EXmlError(Format(DomXml_RS_TropDAttributs_D(), {ALimites.Attributs}));
                const std::string_view nom = nomAvant(p);
                if (nom == "xmlns" || nom.substr(0, 6) == "xmlns:") {
                    if (espacesOuverts + ++espaces > ALimites.EspacesDeNoms)
                        throw EXmlError(Format(DomXml_RS_TropDEspacesDeNoms_D(), {ALimites.EspacesDeNoms}));
                }
                const std::size_t f = texte.find(c, p + 1);
                p = f == std::string_view::npos ? texte.size() : f + 1;
            }
            // An element that does not close itself stays open until its end tag.
            const bool vide = p < texte.size() && texte[p] == '>' && p > 0 && texte[p - 1] == '/';
            if (!vide) {
                ouverts.push_back(espaces);
                espacesOuverts += espaces;
            }
        }
    }
}

} // namespace

void TDocumentXml::VerifierLimites(const QByteArray& AOctets, const TypeLimitesXml& ALimites)
{
    CompterLimites(AOctets, ALimites, nullptr);
}

namespace {

// A read of the tags alone: the parser calls these with the state as its user data.
struct TEtatBalises
{
    xmlParserCtxtPtr Contexte = nullptr;
    const std::function<bool(const TBaliseXml&)>* Visiteur = nullptr;
    int Profondeur = 0;
    bool Arrete = false;
    bool DTD = false;
    TBaliseXml Balise; // reused from tag to tag
};

void Visiter(TEtatBalises& AEtat)
{
    if (!(*AEtat.Visiteur)(AEtat.Balise)) {
        AEtat.Arrete = true;
        xmlStopParser(AEtat.Contexte);
    }
}

void DebutBalise(void* AEtat, const xmlChar* ANomLocal, const xmlChar*, const xmlChar* AEspace, int, const xmlChar**,
                 int ANombreAttributs, int, const xmlChar** AAttributs)
{
    auto& etat = *static_cast<TEtatBalises*>(AEtat);
    if (etat.Arrete)
        return;
    TBaliseXml& balise = etat.Balise;
    balise.Profondeur = etat.Profondeur++;
    balise.Fin = false;
    balise.NomLocal = Q(ANomLocal);
    balise.EspaceNoms = Q(AEspace);
    balise.Attributs.clear();
    // Five pointers an attribute: local name, prefix, namespace, value and the value's end.
    for (int i = 0; i < ANombreAttributs; ++i) {
        const xmlChar** a = AAttributs + std::ptrdiff_t(5) * i;
        balise.Attributs.push_back(
            {Q(a[0]), Q(a[2]), QString::fromUtf8(reinterpret_cast<const char*>(a[3]), qsizetype(a[4] - a[3]))});
    }
    Visiter(etat);
}

void FinBalise(void* AEtat, const xmlChar* ANomLocal, const xmlChar*, const xmlChar* AEspace)
{
    auto& etat = *static_cast<TEtatBalises*>(AEtat);
    if (etat.Arrete)
        return;
    TBaliseXml& balise = etat.Balise;
    balise.Profondeur = --etat.Profondeur;
    balise.Fin = true;
    balise.NomLocal = Q(ANomLocal);
    balise.EspaceNoms = Q(AEspace);
    balise.Attributs.clear();
    Visiter(etat);
}

void RefuserDTDBalises(void* AEtat, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto& etat = *static_cast<TEtatBalises*>(AEtat);
    etat.DTD = true;
    xmlStopParser(etat.Contexte);
}

} // namespace

QString TBaliseXml::AttributNS(const QString& ANomLocal, const QString& AEspaceNoms, bool* AExiste) const
{
    for (const TAttribut& a : Attributs)
        if (a.NomLocal == ANomLocal && a.EspaceNoms == AEspaceNoms) {
            if (AExiste)
                *AExiste = true;
            return a.Valeur;
        }
    if (AExiste)
        *AExiste = false;
    return QString();
}

bool ParcourirBalisesXml(const QByteArray& AOctets, int64_t ATailleMax, const TypeLimitesXml& ALimites,
                         const std::function<bool(const TBaliseXml&)>& AVisiteur)
{
    Initialiser();
    if (int64_t(AOctets.size()) > ATailleMax)
        return false;
    std::optional<QByteArray> converti;
    try {
        converti = TDocumentXml::TexteAAnalyser(AOctets, ATailleMax);
    } catch (const EXmlError&) {
        return false;
    }
    const QByteArray& texte = converti ? *converti : AOctets;
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof(sax));
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &DebutBalise;
    sax.endElementNs = &FinBalise;
    sax.internalSubset = &RefuserDTDBalises;
    sax.externalSubset = &RefuserDTDBalises;
    sax.serror = &Taire;
    TEtatBalises etat;
    etat.Visiteur = &AVisiteur;
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, &etat, nullptr, 0, nullptr);
    if (!ctxt)
        return false;
    etat.Contexte = ctxt;
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC);
    // Fed in pieces that double, each counted against the bounds before the parser sees it (the
    // counts are made again over the whole prefix, which doubles too): what is read costs at
    // most a few times the part of the text before the last tag visited. The parser never sees
    // the tag that goes past a bound, nor what follows it: the tags before it are still visited.
    const qsizetype taille = texte.size();
    qsizetype lus = 0;
    qsizetype comptes = 0;
    qsizetype permis = taille;
    bool refuse = false;
    while (!etat.Arrete && !etat.DTD && lus < taille) {
        qsizetype fin = std::min(taille, lus + std::max<qsizetype>(4096, lus));
        if (fin > comptes && permis == taille) {
            comptes = std::min(taille, std::max(fin, 2 * comptes));
            std::size_t balise = 0;
            try {
                CompterLimites(QByteArray::fromRawData(texte.constData(), comptes), ALimites, &balise);
            } catch (const EXmlError&) {
                permis = qsizetype(balise);
            }
        }
        fin = std::min(fin, permis);
        if (fin <= lus) {
            refuse = true;
            break;
        }
        xmlParseChunk(ctxt, texte.constData() + lus, int(fin - lus), 0);
        if (!ctxt->wellFormed && !etat.Arrete) {
            refuse = true;
            break;
        }
        lus = fin;
    }
    if (!refuse && !etat.Arrete && !etat.DTD && permis == taille)
        xmlParseChunk(ctxt, nullptr, 0, 1);
    const bool arrete = etat.Arrete && !etat.DTD;
    if (ctxt->myDoc)
        xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    xmlFreeParserCtxt(ctxt);
    return arrete;
}

void TDocumentXml::ChargerOctets(const QByteArray& AOctets, int64_t ATailleMax, const TypeLimitesXml& ALimites)
{
    Remplacer(Analyser(AOctets, ATailleMax, false, ALimites));
}

void TDocumentXml::ChargerTexte(const QString& ATexte, int64_t ATailleMax, const TypeLimitesXml& ALimites)
{
    // The text is already decoded: the encoding its declaration names no longer applies.
    Remplacer(Analyser(ATexte.toUtf8(), ATailleMax, true, ALimites));
}

void TDocumentXml::ChargerFichier(const QString& ANomFichier, int64_t ATailleMax, const TypeLimitesXml& ALimites)
{
    QFile fichier(ANomFichier);
    if (!fichier.open(QIODevice::ReadOnly))
        throw EXmlError(Format(u"Impossible d'ouvrir le fichier %s : %s"_s, {ANomFichier, fichier.errorString()}));
    if (fichier.size() > ATailleMax)
        throw EXmlError(Format(DomXml_RS_DocumentTropGrand_DD(), {int64_t(fichier.size()), ATailleMax}));
    // Read by pieces up to one byte past the bound: a single read of the bound would allocate it
    // whole for every file, however small, and a file may grow after its size was taken.
    constexpr int64_t morceau = 64 * 1024;
    QByteArray octets;
    octets.reserve(qsizetype(std::min<int64_t>(fichier.size(), ATailleMax) + 1));
    while (int64_t(octets.size()) <= ATailleMax) {
        const QByteArray lus = fichier.read(std::min<int64_t>(morceau, ATailleMax + 1 - int64_t(octets.size())));
        if (lus.isEmpty())
            break;
        octets += lus;
    }
    if (fichier.error() != QFileDevice::NoError)
        throw EXmlError(Format(u"Impossible de lire le fichier %s : %s"_s, {ANomFichier, fichier.errorString()}));
    ChargerOctets(octets, ATailleMax, ALimites);
}

TNoeudXml TDocumentXml::Noeud() const
{
    return TNoeudXml(FDoc);
}

TNoeudXml TDocumentXml::Racine() const
{
    return TNoeudXml(xmlDocGetRootElement(static_cast<xmlDocPtr>(FDoc)));
}

void TDocumentXml::DefinirRacine(TNoeudXml AElement)
{
    xmlNodePtr e = N(AElement.Brut());
    if (!e || e->type != XML_ELEMENT_NODE || e->doc != FDoc)
        Lever(u"élément de document"_s);
    if (e == N(Racine().Brut()))
        return;
    xmlUnlinkNode(e);
    xmlNodePtr ancien = xmlDocSetRootElement(static_cast<xmlDocPtr>(FDoc), e);
    if (ancien) {
        OublierSousArbre(ancien);
        xmlFreeNode(ancien);
    }
}

void TDocumentXml::Vider()
{
    xmlDocPtr nouveau = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!nouveau)
        throw std::bad_alloc();
    Remplacer(nouveau);
}

TNoeudXml TDocumentXml::CreerElement(const QString& ANom, const QString& AEspaceNoms)
{
    const QByteArray nom = NomXmlValide(ANom);
    xmlChar* prefixe = nullptr;
    xmlChar* local = xmlSplitQName2(X(nom), &prefixe);
    xmlNodePtr e = xmlNewDocNode(static_cast<xmlDocPtr>(FDoc), nullptr, local ? local : X(nom), nullptr);
    if (e && !AEspaceNoms.isEmpty()) {
        const QByteArray uri = AEspaceNoms.toUtf8();
        xmlSetNs(e, xmlNewNs(e, X(uri), prefixe));
    }
    if (local)
        xmlFree(local);
    if (prefixe)
        xmlFree(prefixe);
    if (!e)
        Lever(u"élément « %1 »"_s.arg(ANom));
    Adopter(e);
    return TNoeudXml(e);
}

TNoeudXml TDocumentXml::CreerTexte(const QString& ATexte)
{
    const QByteArray texte = Utf8Representable(ATexte);
    return Adopte(xmlNewDocTextLen(static_cast<xmlDocPtr>(FDoc), X(texte), int(texte.size())));
}

TNoeudXml TDocumentXml::CreerCDATA(const QString& ATexte)
{
    const QByteArray texte = Utf8Representable(ATexte);
    if (texte.contains("]]>"))
        Lever(u"« ]]> » dans une section CDATA"_s);
    return Adopte(xmlNewCDataBlock(static_cast<xmlDocPtr>(FDoc), X(texte), int(texte.size())));
}

TNoeudXml TDocumentXml::CreerCommentaire(const QString& ATexte)
{
    const QByteArray texte = Utf8Representable(ATexte);
    if (texte.contains("--") || texte.endsWith('-'))
        Lever(u"« -- » dans un commentaire"_s);
    return Adopte(xmlNewDocComment(static_cast<xmlDocPtr>(FDoc), X(texte)));
}

void TDocumentXml::DefinirVersion(const QString& AVersion)
{
    auto* doc = static_cast<xmlDocPtr>(FDoc);
    if (doc->version)
        xmlFree(const_cast<xmlChar*>(doc->version));
    doc->version = xmlStrdup(X(AVersion.toUtf8()));
}

void TDocumentXml::DefinirEncodage(const QString& AEncodage)
{
    auto* doc = static_cast<xmlDocPtr>(FDoc);
    if (doc->encoding)
        xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = xmlStrdup(X(AEncodage.toUtf8()));
}

void TDocumentXml::DeclarerEspaceNoms(const QString& APrefixe, const QString& AUri)
{
    FEspacesNoms.emplace_back(APrefixe.toUtf8(), AUri.toUtf8());
}

std::vector<TNoeudXml> TDocumentXml::Selectionner(TNoeudXml AContexte, const QString& AChemin) const
{
    auto* doc = static_cast<xmlDocPtr>(FDoc);
    if (AContexte && N(AContexte.Brut())->doc != doc)
        Lever(u"XPath sur le nœud d'un autre document"_s);
    std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> ctx(xmlXPathNewContext(doc), &xmlXPathFreeContext);
    if (!ctx)
        throw std::bad_alloc();
    ctx->node = AContexte ? N(AContexte.Brut()) : reinterpret_cast<xmlNodePtr>(doc);
    ctx->error = &Taire;
    for (const auto& [prefixe, uri] : FEspacesNoms)
        xmlXPathRegisterNs(ctx.get(), X(prefixe), X(uri));
    const QByteArray chemin = AChemin.toUtf8();
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)> resultat(xmlXPathEvalExpression(X(chemin), ctx.get()),
                                                                          &xmlXPathFreeObject);
    if (!resultat)
        throw EXmlError(Format(DomXml_RS_XPathIncorrect_S(), {AChemin}));
    std::vector<TNoeudXml> noeuds;
    if (resultat->type == XPATH_NODESET && resultat->nodesetval) {
        const xmlNodeSet* ensemble = resultat->nodesetval;
        for (int i = 0; i < ensemble->nodeNr; ++i)
            if (ensemble->nodeTab[i]->type != XML_NAMESPACE_DECL)
                noeuds.emplace_back(ensemble->nodeTab[i]);
    }
    return noeuds;
}

QByteArray TDocumentXml::VersOctets() const
{
    xmlChar* memoire = nullptr;
    int taille = 0;
    xmlDocDumpMemoryEnc(static_cast<xmlDocPtr>(FDoc), &memoire, &taille, "UTF-8");
    if (!memoire)
        Lever(u"écriture du document"_s);
    QByteArray octets(reinterpret_cast<const char*>(memoire), taille);
    xmlFree(memoire);
    return octets;
}

QString TDocumentXml::VersTexte() const
{
    return QString::fromUtf8(VersOctets());
}

QString TDocumentXml::NoeudVersTexte(TNoeudXml ANoeud)
{
    if (!ANoeud)
        return QString();
    std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> tampon(xmlBufferCreate(), &xmlBufferFree);
    if (!tampon)
        throw std::bad_alloc();
    if (xmlNodeDump(tampon.get(), N(ANoeud.Brut())->doc, N(ANoeud.Brut()), 0, 0) < 0)
        Lever(u"écriture du nœud « %1 »"_s.arg(ANoeud.Nom()));
    return Q(xmlBufferContent(tampon.get()));
}

namespace {

// Whether the file already holds exactly these bytes, as a regular file of its own (and its
// owner's alone when asked): a settings file saved again unchanged at every start cost a
// replacement and two pushes to the disk each time.
bool FichierXmlDejaIdentique(const QString& ANomFichier, const QByteArray& AOctets, bool AProprietaireSeul)
{
    const int descripteur = ::open(QFile::encodeName(ANomFichier).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descripteur < 0)
        return false;
    struct stat etat
    {};
    bool identique =
        ::fstat(descripteur, &etat) == 0 && S_ISREG(etat.st_mode) && etat.st_nlink == 1 &&
        etat.st_size == off_t(AOctets.size()) &&
        (!AProprietaireSeul || ((etat.st_mode & 07777) == (S_IRUSR | S_IWUSR) && etat.st_uid == ::geteuid()));
    if (identique) {
        QByteArray lus(AOctets.size(), Qt::Uninitialized);
        qsizetype total = 0;
        while (total < lus.size()) {
            const ssize_t n = ::read(descripteur, lus.data() + total, size_t(lus.size() - total));
            if (n <= 0)
                break;
            total += n;
        }
        char octetEnTrop = 0;
        identique = total == lus.size() && ::read(descripteur, &octetEnTrop, 1) == 0 && lus == AOctets;
    }
    ::close(descripteur);
    return identique;
}

} // namespace

void TDocumentXml::Enregistrer(const QString& ANomFichier, bool AProprietaireSeul) const
{
    const QByteArray octets = VersOctets();
    if (FichierXmlDejaIdentique(ANomFichier, octets, AProprietaireSeul))
        return;
    RemplacerFichierSurement(ANomFichier, [&](TStream& AFlux) {
        if (AProprietaireSeul) {
            auto* fichier = dynamic_cast<THandleStream*>(&AFlux);
            if (!fichier || ::fchmod(fichier->Handle(), S_IRUSR | S_IWUSR) != 0)
                throw EXmlError(Format(u"Impossible de réserver le fichier %s à son propriétaire"_s, {ANomFichier}));
        }
        AFlux.WriteBuffer(octets);
    });
}

} // namespace orv
