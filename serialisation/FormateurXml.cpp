/*
 * Writes serialised elements as nested XML tags and reads them back with a cursor over a flat list
 * of nodes. Writing sends escaped values and tags through the inherited EcrireTexte, with a stack
 * of open names to close them in order. The first read at stream position 0 parses the whole
 * stream; the list and the cursor then serve the later reads. The inherited readers of numbers,
 * dates and enumerations work on it through LireTexte, so reads must follow the order of the
 * writes.
 */
#include "serialisation/FormateurXml.h"

#include "foundation/FluxTexte.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Encoding.h"

#include <algorithm>
#include <limits>

namespace orv {

namespace {

// The byte-order mark, which UTF-8 writes as EF BB BF, then the declaration.
const QString EnteteXml = QStringLiteral("\uFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// Characters that may open a name. Digits, "-" and "." are missing because SuiteNomXml allows them
// from the second place on; the gaps at D7 and F7 are the multiplication and division signs.
bool DebutNomXml(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// ":" is left out on purpose: it would make the name a prefixed one.
bool SuiteNomXml(char32_t c)
{
    // Must stay a superset of DebutNomXml: NomElementXml tests the characters it keeps with this
    // function alone.
    return DebutNomXml(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The gap from D800 to DFFF excludes the surrogates, so a lone one handed on by
// PourChaqueCaractere is replaced by TexteXml.
bool CaractereXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Code points with lone surrogates kept as such, so that they are seen and replaced.
template <class F>
void PourChaqueCaractere(const QString& ATexte, F AFaire)
{
    for (qsizetype i = 0; i < ATexte.size(); ++i) {
        const QChar c = ATexte.at(i);
        if (c.isHighSurrogate() && i + 1 < ATexte.size() && ATexte.at(i + 1).isLowSurrogate()) {
            AFaire(QChar::surrogateToUcs4(c, ATexte.at(i + 1)));
            // The low half was consumed with the high one.
            ++i;
        } else {
            AFaire(char32_t(c.unicode()));
        }
    }
}

// Reverse of the walk above: U+1F600 is appended as the pair D83D DE00.
void AjouterCaractere(QString& AResultat, char32_t c)
{
    if (c >= 0x10000) {
        AResultat += QChar(QChar::highSurrogate(c));
        AResultat += QChar(QChar::lowSurrogate(c));
    } else {
        AResultat += QChar(char16_t(c));
    }
}

} // namespace

QString NomElementXml(const QString& ANom)
{
    QString nom;
    nom.reserve(ANom.size() + 1);
    bool premier = true;
    PourChaqueCaractere(ANom, [&](char32_t c) {
        // A first character that is valid further on is kept behind "_", so "2e prix" becomes
        // _2e_prix. One that is valid nowhere is itself replaced by "_", which can start a name,
        // so no second one is added.
        if (premier && !DebutNomXml(c) && SuiteNomXml(c))
            nom += u'_';
        AjouterCaractere(nom, SuiteNomXml(c) ? c : char32_t(U'_'));
        premier = false;
    });
    return nom.isEmpty() ? QStringLiteral("_") : nom;
}

QString TexteXml(const QString& ATexte)
{
    QString propre;
    propre.reserve(ATexte.size());
    PourChaqueCaractere(ATexte, [&](char32_t c) { AjouterCaractere(propre, CaractereXml(c) ? c : char32_t(0xFFFD)); });
    // The carriage return is replaced last; done earlier, the "&" of its reference would be
    // escaped in turn.
    return EchapperCaracteresXml(propre, false).replace(u'\r', QStringLiteral("&#13;"));
}

TFormateurXml::TFormateurXml(TStream* AFlux, bool ALibererFlux, const QString& ATexte)
    : TCustomFormateurTexte(TEncoding::UTF8(), AFlux, ALibererFlux, EnteteXml), FTexte(ATexte)
{}

TFormateurXml::~TFormateurXml() = default;

// EcrireTexte also carries the tags and escapes nothing, so free text has to be escaped before it
// gets there.
int32_t TFormateurXml::WriteString(const QString& AValeur)
{
    return EcrireTexte(TexteXml(AValeur));
}

int32_t TFormateurXml::ReadString(QString& AValeur)
{
    AValeur.clear();
    return LireTexte(AValeur);
}

int32_t TFormateurXml::WriteChar(char16_t AValeur)
{
    return EcrireTexte(TexteXml(QString(QChar(AValeur))));
}

int32_t TFormateurXml::EcrireDebutElement(const QString& ANom)
{
    const int32_t resultat = EcrireTexte(u'<' + NomElementXml(ANom) + u'>');
    // The name is kept as given and converted again when closing, so both tags come from the same
    // conversion.
    FPileElements.append(ANom);
    return resultat;
}

int32_t TFormateurXml::EcrireFinElement()
{
    // An end without an open element is an error, not an empty tag.
    if (FPileElements.isEmpty())
        throw Exception(FormateurXml_RS_ErreurBalancementXml());
    const QString nom = FPileElements.takeLast();
    return EcrireTexte(QStringLiteral("</") + NomElementXml(nom) + u'>');
}

// Called before reads. Reading the bytes moves the stream off 0, so later calls return at once;
// putting a stream that has content back to 0 causes a new parse and restarts the cursor.
void TFormateurXml::AnalyserSiDebut()
{
    TStream* flux = GetFlux();
    if (flux->GetPosition() != 0)
        return;
    // The size is checked before the bytes are taken in; the document applies the same bound.
    const int64_t taille = flux->GetSize();
    if (taille > TDocumentXml::TailleMaxDefaut)
        throw Exception(FormateurXml_RS_XmlMalForme());
    QByteArray octets(qsizetype(taille), Qt::Uninitialized);
    if (taille > 0)
        flux->ReadBuffer(octets.data(), taille);
    auto document = std::make_unique<TDocumentXml>();
    try {
        document->ChargerOctets(octets);
    } catch (const EXmlError&) {
        throw Exception(FormateurXml_RS_XmlMalForme());
    }
    // Elements and texts share one list: <a><b>1</b><c>2</c></a> gives a, b, "1", c, "2". The
    // members change after a successful parse, and the list is replaced before the former document
    // is freed.
    FNoeuds = document->Selectionner(TNoeudXml(), QStringLiteral("//*|//text()"));
    FDocument = std::move(document);
    FPositionLecture = 0;
}

int32_t TFormateurXml::LireDebutElement(const QString& ANom)
{
    AnalyserSiDebut();
    // Past the last node, or with no document parsed, there is no element to find either.
    if (size_t(FPositionLecture) >= FNoeuds.size())
        throw Exception(FormateurXml_RS_TypeNoeudInattendu());
    const TNoeudXml& noeud = FNoeuds[size_t(FPositionLecture)];
    // The expected name goes through the same conversion as when written. A mismatch does not move
    // the cursor, and a text left unread in front of the element is a mismatch too.
    if (noeud.Type() != TypeNoeudXml::Element || noeud.Nom() != NomElementXml(ANom))
        throw Exception(FormateurXml_RS_TypeNoeudInattendu());
    ++FPositionLecture;
    return 0;
}

int32_t TFormateurXml::LireTexte(QString& ATexte)
{
    AnalyserSiDebut();
    ATexte.clear();
    // An element without text leaves the cursor where it is and yields an empty text with 0, which
    // is how an empty string reads back.
    if (size_t(FPositionLecture) < FNoeuds.size() && FNoeuds[size_t(FPositionLecture)].Type() == TypeNoeudXml::Texte) {
        ATexte = FNoeuds[size_t(FPositionLecture)].Valeur();
        ++FPositionLecture;
    }
    return int32_t(std::min<qsizetype>(ATexte.size(), std::numeric_limits<int32_t>::max()));
}

// The flat list holds no end of element, so there is nothing to consume and the nesting is not
// verified.
int32_t TFormateurXml::LireFinElement()
{
    return 0;
}

} // namespace orv
