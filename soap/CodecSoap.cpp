/*
 * Turns typed values into SOAP XML and back, guided by type descriptors and raw addresses rather
 * than by code for each type. The writer appends to FSortie and calls itself for array items and
 * record fields. The reader's Lire resolves references, handles nil, recurses into arrays and
 * records, and leaves single values to LireSimple. LireValeur sets the bounds of one parameter
 * around that descent, while the counts of values and references run on from one parameter to the
 * next. Both directions share the naming and classifying functions, so a change to one of these
 * alters what is written as well as what is accepted.
 */
#include "soap/CodecSoap.h"

#include "platform/com/Guid.h"
#include "platform/text/Format.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// Descriptors are compared by address: only the descriptor of bool itself matches, not another
// enumeration of two values.
bool EstBooleen(const TTypeInfo* AType)
{
    return AType == TypeInfo<bool>();
}
bool EstGuid(const TTypeInfo* AType)
{
    return AType == TypeInfo<TGUID>();
}
bool EstDateHeure(const TTypeInfo* AType)
{
    return AType == TypeInfo<TDateTime>();
}
bool EstDate(const TTypeInfo* AType)
{
    return AType == TypeInfo<TDate>();
}
// The kind tkInt64 covers signed and unsigned alike, so the name alone tells them apart.
bool EstUInt64(const TTypeInfo* AType)
{
    return AType->Kind == TTypeKind::tkInt64 && AType->Nom == u"UInt64"_s;
}

bool EstEntierSoap(const TTypeInfo* AType)
{
    return AType->Kind == TTypeKind::tkInt64 || (AType->Kind == TTypeKind::tkInteger && AType->Taille <= 4);
}

QString NomXsdEntier(const TTypeInfo* AType)
{
    if (AType->Kind == TTypeKind::tkInt64)
        return EstUInt64(AType) ? u"unsignedLong"_s : u"long"_s;
    switch (AType->OrdType) {
    case TOrdType::otSByte: return u"byte"_s;
    case TOrdType::otUByte: return u"unsignedByte"_s;
    case TOrdType::otSWord: return u"short"_s;
    case TOrdType::otUWord: return u"unsignedShort"_s;
    case TOrdType::otULong: return u"unsignedInt"_s;
    default: return u"int"_s;
    }
}

// The size picks the width to read and OrdType the sign: a byte 0xFF gives -1 as otSByte and 255
// otherwise. Eight bytes are read as signed, so the upper half of UInt64 would come out negative;
// the writer reads that type itself.
int64_t LireOrdinal(const TTypeInfo* AType, const void* AValeur)
{
    switch (AType->Taille) {
    case 1:
        return AType->OrdType == TOrdType::otSByte ? *static_cast<const int8_t*>(AValeur)
                                                   : *static_cast<const uint8_t*>(AValeur);
    case 2:
        return AType->OrdType == TOrdType::otSWord ? *static_cast<const int16_t*>(AValeur)
                                                   : *static_cast<const uint16_t*>(AValeur);
    case 4:
        return AType->OrdType == TOrdType::otULong ? int64_t(*static_cast<const uint32_t*>(AValeur))
                                                   : int64_t(*static_cast<const int32_t*>(AValeur));
    default: return *static_cast<const int64_t*>(AValeur);
    }
}

// Keeps the low bits, which serve signed and unsigned types alike: -1 stored on one byte is 0xFF,
// and LireOrdinal gives back -1 for otSByte. Nothing is checked here, so the caller must have
// tested the range.
void EcrireOrdinal(const TTypeInfo* AType, void* AValeur, int64_t AOrdinal)
{
    switch (AType->Taille) {
    case 1: *static_cast<uint8_t*>(AValeur) = uint8_t(AOrdinal); break;
    case 2: *static_cast<uint16_t*>(AValeur) = uint16_t(AOrdinal); break;
    case 4: *static_cast<uint32_t*>(AValeur) = uint32_t(AOrdinal); break;
    default: std::memcpy(AValeur, &AOrdinal, sizeof(AOrdinal));
    }
}

double LireFlottant(const TTypeInfo* AType, const void* AValeur)
{
    switch (AType->FloatType) {
    case TFloatType::ftSingle: return *static_cast<const float*>(AValeur);
    case TFloatType::ftExtended: return double(*static_cast<const Extended*>(AValeur));
    default: return *static_cast<const double*>(AValeur);
    }
}

void EcrireFlottant(const TTypeInfo* AType, void* AValeur, double ANombre)
{
    switch (AType->FloatType) {
    case TFloatType::ftSingle: *static_cast<float*>(AValeur) = float(ANombre); break;
    case TFloatType::ftExtended: *static_cast<Extended*>(AValeur) = Extended(ANombre); break;
    default: *static_cast<double*>(AValeur) = ANombre;
    }
}

// The special values are spelled as LireSimple expects them, case included.
QString TexteFlottant(double AValeur)
{
    if (std::isnan(AValeur))
        return u"NaN"_s;
    if (std::isinf(AValeur))
        return AValeur > 0 ? u"INF"_s : u"-INF"_s;
    // The shortest digits that read back as the same double. A single arrives here already
    // widened, so 0.1 held as a single shows the digits of its double, 0.10000000149011612.
    return QString::number(AValeur, 'g', QLocale::FloatingPointShortest);
}

// No zone is written: the text gives the value's own fields, and AnalyserDateHeure takes a text
// without a zone as local time.
QString TexteDateHeure(double AValeur, bool AAvecHeure)
{
    const TypeDateHeureDecodee d = DecodeDateTime(TDateTime(AValeur));
    QString texte = QString::asprintf("%04d-%02d-%02d", d.Annee, d.Mois, d.Jour);
    if (AAvecHeure)
        texte += QString::asprintf("T%02d:%02d:%02d.%03d", d.Heure, d.Minute, d.Seconde, d.Milliseconde);
    return texte;
}

// A date and time with a zone is brought to the machine's local time, the only time a
// TDateTime knows; one without is taken as local.
bool AnalyserDateHeure(const QString& ATexte, bool AAvecHeure, double& AValeur)
{
    QDateTime dh;
    if (AAvecHeure) {
        dh = QDateTime::fromString(ATexte, Qt::ISODateWithMs);
        // Qt also takes shorter forms, such as a date alone, which a dateTime may not be. The 19
        // characters are those up to the seconds, as in 2024-03-05T07:08:09; testing the size
        // first also keeps index 10 within the text.
        if (!dh.isValid() || ATexte.size() < 19 || ATexte[10] != u'T')
            return false;
        if (dh.timeSpec() != Qt::LocalTime)
            dh = dh.toLocalTime();
    } else {
        QString jour = ATexte;
        // A date may carry a zone, which says nothing of the day once taken as local.
        if (jour.size() > 10 && (jour[10] == u'Z' || jour[10] == u'+' || jour[10] == u'-'))
            jour.truncate(10);
        // After the cut exactly ten characters must remain: 2024-03-05+02:00 is read as
        // 2024-03-05, while 2024-03-05T00:00:00 is not cut and is refused.
        const QDate date = QDate::fromString(jour, Qt::ISODate);
        if (!date.isValid() || jour.size() != 10)
            return false;
        dh = QDateTime(date, QTime(0, 0));
    }
    // The two Try calls serve only as range checks: their results are dropped, and AValeur is
    // written by EncodeDateTime once both have passed. On a false return AValeur is untouched.
    TDateTime resultat;
    const QDate date = dh.date();
    const QTime heure = dh.time();
    if (!TryEncodeDate(date.year(), date.month(), date.day(), resultat))
        return false;
    TDateTime h;
    if (!TryEncodeTime(heure.hour(), heure.minute(), heure.second(), heure.msec(), h))
        return false;
    AValeur = EncodeDateTime(date.year(), date.month(), date.day(), heure.hour(), heure.minute(), heure.second(),
                             heure.msec());
    return true;
}

// Quotes at most 64 characters of the value, so that a huge text does not come back in the fault.
// As it does not return, callers need no return or break after it.
[[noreturn]] void ValeurIncorrecte(const QString& ATexte, const TTypeInfo* AType)
{
    QString extrait = ATexte.left(64);
    throw EFauteSoap(Format(ConstantesSoap_RS_ValeurIncorrecte_SS(), {extrait, NomTypeSoap(AType).Nom}));
}

bool ADesElements(TNoeudXml AElement)
{
    for (TNoeudXml n = AElement.PremierEnfant(); n; n = n.Suivant())
        if (n.Type() == TypeNoeudXml::Element)
            return true;
    return false;
}

// Anything but true or 1 counts as false and raises no fault, unlike a Boolean value read by
// LireSimple.
bool EstVrai(const QString& ATexte)
{
    const QString t = ATexte.trimmed();
    return t == u"true"_s || t == u"1"_s;
}

} // namespace

bool EstTableauSoap(const TTypeInfo* AType)
{
    return AType->Kind == TTypeKind::tkDynArray;
}
// A GUID is a record in memory but travels as text, so it is kept out of the structures; the
// writer and reader rely on this to treat it as a single value.
bool EstStructureSoap(const TTypeInfo* AType)
{
    return AType->Kind == TTypeKind::tkRecord && !EstGuid(AType);
}
bool EstEnumerationSoap(const TTypeInfo* AType)
{
    return AType->Kind == TTypeKind::tkEnumeration && !EstBooleen(AType);
}

// Gives an empty text for a type that can travel, otherwise the name of the type that cannot.
// Records and arrays are searched through, so a record holding an array of TTime answers TTime,
// not its own name.
QString TypeSoapRefuse(const TTypeInfo* AType)
{
    if (AType == nullptr)
        return u"(sans description)"_s;
    switch (AType->Kind) {
    case TTypeKind::tkUString: return QString();
    case TTypeKind::tkEnumeration: return AType->MinValue == 0 ? QString() : AType->Nom;
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: return EstEntierSoap(AType) ? QString() : AType->Nom;
    case TTypeKind::tkFloat: return AType->Nom == u"TTime"_s ? AType->Nom : QString();
    case TTypeKind::tkRecord:
        if (EstGuid(AType))
            return QString();
        for (const auto& champ : AType->Champs) {
            if (QString refus = TypeSoapRefuse(champ.Type); !refus.isEmpty())
                return refus;
        }
        // A record whose descriptor lists no field is refused under its own name, as there would
        // be nothing to write of it.
        return AType->Champs.empty() ? AType->Nom : QString();
    case TTypeKind::tkDynArray: return TypeSoapRefuse(AType->TypeElement);
    default: return AType->Nom;
    }
}

// The flag tells whether the name belongs to the XSD namespace or to the service's own types;
// FormeEcrite picks the prefix from it.
TypeNomSoap NomTypeSoap(const TTypeInfo* AType)
{
    switch (AType->Kind) {
    case TTypeKind::tkUString: return {true, u"string"_s};
    case TTypeKind::tkEnumeration:
        if (EstBooleen(AType))
            return {true, u"boolean"_s};
        return {false, AType->Nom};
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: return {true, NomXsdEntier(AType)};
    case TTypeKind::tkFloat:
        if (EstDateHeure(AType))
            return {true, u"dateTime"_s};
        if (EstDate(AType))
            return {true, u"date"_s};
        return {true, AType->FloatType == TFloatType::ftSingle ? u"float"_s : u"double"_s};
    case TTypeKind::tkRecord:
        if (EstGuid(AType))
            return {true, u"string"_s};
        return {false, AType->Nom};
    case TTypeKind::tkDynArray: {
        // Built from the inside out: an array of arrays of strings is named ArrayOfArrayOfstring.
        // The element's name keeps its case, and its namespace flag is dropped.
        const TypeNomSoap element = NomTypeSoap(AType->TypeElement);
        return {false, u"ArrayOf"_s + element.Nom};
    }
    default: return {true, AType->Nom};
    }
}

// Ordinary characters are gathered in runs and converted together. For a&b, the ampersand at index
// 1 flushes a, its entity is added, debut moves to 2, and the last flush adds b.
void AjouterTexteXml(QByteArray& ASortie, const QString& ATexte, bool AAttribut)
{
    qsizetype debut = 0;
    // Surrogates are not among the replaced characters, so a run does not end between the two
    // halves of a pair, which toUtf8 needs together.
    auto vider = [&](qsizetype AFin) {
        if (AFin > debut)
            ASortie += QStringView(ATexte).mid(debut, AFin - debut).toUtf8();
    };
    for (qsizetype i = 0; i < ATexte.size(); ++i) {
        const char16_t c = ATexte[i].unicode();
        const char* remplacement = nullptr;
        switch (c) {
        case u'&': remplacement = "&amp;"; break;
        case u'<': remplacement = "&lt;"; break;
        case u'>': remplacement = "&gt;"; break;
        case u'"': remplacement = AAttribut ? "&quot;" : nullptr; break;
        // Written as a reference in text too, since an XML parser turns a bare carriage return
        // into a line feed.
        case u'\r': remplacement = "&#13;"; break;
        // In an attribute, a parser would turn a bare line feed or tab into a space; the reference
        // preserves it.
        case u'\n': remplacement = AAttribut ? "&#10;" : nullptr; break;
        case u'\t': remplacement = AAttribut ? "&#9;" : nullptr; break;
        default:
            // XML 1.0 admits these characters neither bare nor as references, so they are replaced
            // and do not survive the trip.
            if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
                remplacement = "?";
        }
        if (remplacement) {
            vider(i);
            ASortie += remplacement;
            debut = i + 1;
        }
    }
    vider(ATexte.size());
}

// --- writer

namespace {

// What the writer prints of a type, made once per type and thread: its qualified name and its
// fields' names in UTF-8 (an answer would otherwise convert them again for every value).
struct TFormeEcrite
{
    QByteArray NomType;
    std::vector<QByteArray> Champs;
};

const TFormeEcrite& FormeEcrite(const TTypeInfo* AType)
{
    // A map whose elements stay in place: the writer holds one while it writes the fields, which
    // may add others.
    thread_local std::unordered_map<const TTypeInfo*, TFormeEcrite> formes;
    // Keyed by the descriptor's address, so a descriptor must stay in place as long as the thread
    // uses it. Being per thread, the map needs no lock.
    auto trouve = formes.find(AType);
    if (trouve == formes.end()) {
        TFormeEcrite forme;
        const TypeNomSoap nom = NomTypeSoap(AType);
        forme.NomType = QByteArray(nom.Xsd ? PrefixesSoap::Xsd : PrefixesSoap::Types) + ':' + nom.Nom.toUtf8();
        if (EstStructureSoap(AType))
            for (const auto& champ : AType->Champs)
                forme.Champs.push_back(champ.Nom.toUtf8());
        trouve = formes.emplace(AType, std::move(forme)).first;
    }
    return trouve->second;
}

} // namespace

void TEcrivainSoap::EcrireNomType(const TTypeInfo* AType)
{
    FSortie += FormeEcrite(AType).NomType;
}

// Converts the name once, then hands over to the recursive form, which works in UTF-8. Names go
// out unescaped and must therefore be valid XML names.
void TEcrivainSoap::EcrireValeur(const QString& ANom, const TTypeInfo* AType, const void* AValeur)
{
    Ecrire(ANom.toUtf8(), AType, AValeur);
}

void TEcrivainSoap::Ecrire(const QByteArray& ANom, const TTypeInfo* AType, const void* AValeur)
{
    const QByteArray& nom = ANom;
    FSortie += '<';
    FSortie += nom;
    FSortie += " xsi:type=\"";
    EcrireNomType(AType);
    FSortie += '"';
    if (EstTableauSoap(AType)) {
        // The count goes into the opening tag, so it is taken before any item is written. SOAP 1.2
        // splits type and size over two attributes; otherwise they are joined, an array of three
        // ending in [3].
        const int64_t n = AType->OperationsTableau->Longueur(AValeur);
        if (FVersion == TypeVersionSoap::VS_12) {
            FSortie += " SOAP-ENC:itemType=\"";
            EcrireNomType(AType->TypeElement);
            FSortie += "\" SOAP-ENC:arraySize=\"" + QByteArray::number(n) + '"';
        } else {
            FSortie += " SOAP-ENC:arrayType=\"";
            EcrireNomType(AType->TypeElement);
            FSortie += '[' + QByteArray::number(n) + "]\"";
        }
        FSortie += '>';
        for (int64_t i = 0; i < n; ++i)
            Ecrire(QByteArrayLiteral("item"), AType->TypeElement, AType->OperationsTableau->ElementConst(AValeur, i));
    } else if (EstStructureSoap(AType)) {
        FSortie += '>';
        const auto* base = static_cast<const unsigned char*>(AValeur);
        const TFormeEcrite& forme = FormeEcrite(AType);
        // The form's names were filled in the order of Champs, so one index serves for the name,
        // the type and the offset.
        for (size_t i = 0; i < AType->Champs.size(); ++i)
            Ecrire(forme.Champs[i], AType->Champs[i].Type, base + AType->Champs[i].Offset);
    } else {
        FSortie += '>';
        switch (AType->Kind) {
        case TTypeKind::tkUString: AjouterTexteXml(FSortie, *static_cast<const QString*>(AValeur)); break;
        case TTypeKind::tkEnumeration:
            if (EstBooleen(AType))
                FSortie += *static_cast<const bool*>(AValeur) ? "true" : "false";
            else
                AjouterTexteXml(FSortie, AType->NomValeur(LireOrdinal(AType, AValeur)));
            break;
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64:
            // Read as unsigned on its own: through LireOrdinal, 18446744073709551615 would be
            // written as -1.
            if (EstUInt64(AType))
                FSortie += QByteArray::number(*static_cast<const uint64_t*>(AValeur));
            else
                FSortie += QByteArray::number(LireOrdinal(AType, AValeur));
            break;
        case TTypeKind::tkFloat:
            if (EstDateHeure(AType) || EstDate(AType))
                FSortie += TexteDateHeure(LireFlottant(AType, AValeur), EstDateHeure(AType)).toLatin1();
            else
                FSortie += TexteFlottant(LireFlottant(AType, AValeur)).toLatin1();
            break;
        // Only a GUID gets here, as other records went through the structure branch.
        case TTypeKind::tkRecord: FSortie += GUIDToString(*static_cast<const TGUID*>(AValeur)).toLatin1(); break;
        // A kind with no text form leaves an empty element; TypeSoapRefuse is what names such
        // types beforehand.
        default: break;
        }
    }
    FSortie += "</";
    FSortie += nom;
    FSortie += '>';
}

// --- reader

TLecteurSoap::TLecteurSoap(TNoeudXml ACorps, TypeVersionSoap AVersion, const TypeLimitesSoap& ALimites)
    : FCorps(ACorps), FVersion(AVersion), FLimites(ALimites)
{}

// The bounds are members because Lire needs them at any depth. All three are set on entry, so
// nothing carries over from the parameter before. FValeurs and FReferences are not reset: their
// limits cover all the values read with this reader.
void TLecteurSoap::LireValeur(TNoeudXml AElement, const TTypeInfo* AType, void* AValeur,
                              const TypeBornesParametreSoap* ABornes)
{
    FLongueurMaxTexte = ABornes ? ABornes->LongueurMaxTexte : 0;
    FControleTableau = ABornes ? ABornes->ControleTableau : nullptr;
    FSansBlancs = ABornes && ABornes->SansBlancs;
    Lire(AElement, AType, AValeur, 0);
    FLongueurMaxTexte = 0;
    FControleTableau = nullptr;
    FSansBlancs = false;
}

// Expects an array of texts: the elements are cast to QString without a check. Lire has already
// passed their number to ControleNombre, so the resize follows that check.
void TLecteurSoap::LireTableauControle(const std::vector<TNoeudXml>& AItems, const TTypeInfo* AType, void* AValeur,
                                       int32_t AProfondeur)
{
    const TypeControleTableauTextes& controle = *FControleTableau;
    // Cleared before the descent, as Lire would otherwise apply the same checks to an array met
    // further down; the reference taken above remains usable.
    FControleTableau = nullptr;
    const auto* operations = AType->OperationsTableau;
    operations->Redimensionner(AValeur, int64_t(AItems.size()));
    // While the items are read, the bound of one element replaces that of the parameter, and
    // LireSimple applies it to each text. The former bound is put back after the loop.
    const int32_t borne = std::exchange(FLongueurMaxTexte, controle.LongueurMaxElement);
    int64_t total = 0;
    for (size_t i = 0; i < AItems.size(); ++i) {
        auto* element = static_cast<QString*>(operations->Element(AValeur, int64_t(i)));
        Lire(AItems[i], AType->TypeElement, element, AProfondeur + 1);
        // Checked straight after its reading, with the same total passed for each element, so that
        // a refusal stops the loop before the next text is decoded.
        controle.ControleElement(*element, total);
    }
    FLongueurMaxTexte = borne;
}

// Follows references without reading a value; a broken, circular or overlong chain gives a null
// node instead of a fault. The steps still count towards FReferences.
TNoeudXml TLecteurSoap::ElementLu(TNoeudXml AElement)
{
    try {
        QString identifiant;
        return Resoudre(AElement, identifiant);
    } catch (const EFauteSoap&) {
        return {};
    }
}

// The limit itself is allowed: with a maximum of 3, the fourth value raises the fault.
void TLecteurSoap::CompterValeur()
{
    if (++FValeurs > FLimites.NombreValeursMax)
        throw EFauteSoap(ConstantesSoap_RS_TropDeValeurs());
}

// Runs at the first reference met, so a body without references is not walked for its identifiers.
void TLecteurSoap::IndexerIdentifiants()
{
    FIndexe = true;
    // Iterative: the document's depth is libxml2's to bound, not this stack's.
    TNoeudXml n = FCorps.PremierEnfant();
    while (n && n != FCorps) {
        if (n.Type() == TypeNoeudXml::Element) {
            bool existe = false;
            QString id = n.AttributNS(u"id"_s, QString(), &existe);
            // The encoding's own id attribute is looked for only in SOAP 1.2, and only when the
            // element has no plain id.
            if (!existe && FVersion == TypeVersionSoap::VS_12)
                id = n.AttributNS(u"id"_s, QString::fromLatin1(EspacesSoap::Encodage12), &existe);
            if (existe) {
                // With two elements under one id, a reference would have no single target.
                if (FIdentifiants.contains(id))
                    throw EFauteSoap(Format(ConstantesSoap_RS_IdentifiantDouble_S(), {id.left(64)}));
                FIdentifiants.insert(id, n);
            }
            if (TNoeudXml e = n.PremierEnfant()) {
                n = e;
                continue;
            }
        }
        // Climbs to the nearest ancestor that has a next sibling, or to the body, which ends the
        // walk. For a body holding A, with a child B, then C, the order is A, B, back up to A, C,
        // then the body.
        while (n && n != FCorps && !n.Suivant())
            n = n.Parent();
        if (n && n != FCorps)
            n = n.Suivant();
    }
}

// The element a value is read from: AElement itself, or the end of its chain of references
// (AIdentifiant: the id of that end). A reference met again, along this chain or among the
// values being read around it, is a loop.
TNoeudXml TLecteurSoap::Resoudre(TNoeudXml AElement, QString& AIdentifiant)
{
    AIdentifiant.clear();
    std::vector<QString> suivies;
    for (;;) {
        bool existe = false;
        QString cible = AElement.AttributNS(u"href"_s, QString(), &existe);
        if (existe) {
            // Only a reference within the document is followed: a hash sign and the id. The ref
            // attribute below gives the id bare, so the sign is removed here to search both alike.
            if (!cible.startsWith(u'#'))
                throw EFauteSoap(Format(ConstantesSoap_RS_ReferenceInconnue_S(), {cible.left(64)}));
            cible.remove(0, 1);
        } else {
            cible = AElement.AttributNS(u"ref"_s, QString::fromLatin1(EspacesSoap::Encodage12), &existe);
            if (!existe)
                return AElement;
        }
        // Counted at each step and not per value, so long chains use up the limit as well.
        if (++FReferences > FLimites.NombreReferencesMax)
            throw EFauteSoap(ConstantesSoap_RS_TropDeReferences());
        if (!FIndexe)
            IndexerIdentifiants();
        const auto trouve = FIdentifiants.constFind(cible);
        if (trouve == FIdentifiants.constEnd())
            throw EFauteSoap(Format(ConstantesSoap_RS_ReferenceInconnue_S(), {cible.left(64)}));
        // FChaine holds the references whose content is being read, suivies those of this chain.
        // If the element with id a holds a child pointing to #a and is itself read without a
        // reference, it is read a second time through that child, and only then is a found in
        // FChaine.
        for (const auto* liste : {&FChaine, &suivies})
            for (const QString& vue : *liste)
                if (vue == cible)
                    throw EFauteSoap(Format(ConstantesSoap_RS_ReferenceCirculaire_S(), {cible.left(64)}));
        // Steps along a chain do not deepen Lire's recursion, so their number is bounded here.
        if (int32_t(suivies.size()) >= FLimites.ProfondeurMax)
            throw EFauteSoap(ConstantesSoap_RS_TropProfond());
        suivies.push_back(cible);
        // The last id is enough for the caller: going again through an earlier one leads to the
        // same end, where the loop is seen.
        AIdentifiant = cible;
        AElement = *trouve;
    }
}

// The depth and the count are checked before anything is resolved or stored. Fields and items are
// written straight to their place in AValeur, so a fault midway leaves the value partly filled.
void TLecteurSoap::Lire(TNoeudXml AElement, const TTypeInfo* AType, void* AValeur, int32_t AProfondeur)
{
    if (AProfondeur > FLimites.ProfondeurMax)
        throw EFauteSoap(ConstantesSoap_RS_TropProfond());
    CompterValeur();
    const size_t chaineAvant = FChaine.size();
    QString identifiant;
    TNoeudXml element = Resoudre(AElement, identifiant);
    if (!identifiant.isEmpty())
        FChaine.push_back(identifiant);
    // Looked for on the element the references lead to. A nil value writes nothing: AValeur keeps
    // what it held before.
    if (!EstVrai(element.AttributNS(u"nil"_s, QString::fromLatin1(EspacesSoap::Xsi)))) {
        if (EstTableauSoap(AType)) {
            // The checks of the parameter's own array count it before anything of it is read.
            if (FControleTableau) {
                int64_t nombre = 0;
                for (TNoeudXml n = element.PremierEnfant(); n; n = n.Suivant())
                    nombre += n.Type() == TypeNoeudXml::Element ? 1 : 0;
                FControleTableau->ControleNombre(nombre);
            }
            std::vector<TNoeudXml> items;
            for (TNoeudXml n = element.PremierEnfant(); n; n = n.Suivant()) {
                if (n.Type() == TypeNoeudXml::Element) {
                    items.push_back(n);
                    // Counted while being listed, so that an array over the limit fails before
                    // Redimensionner makes room for its values.
                    CompterValeur();
                } else if ((n.Type() == TypeNoeudXml::Texte || n.Type() == TypeNoeudXml::CDATA) &&
                           !n.Valeur().trimmed().isEmpty()) {
                    throw EFauteSoap(Format(ConstantesSoap_RS_StructureAttendue_S(), {NomTypeSoap(AType).Nom}));
                }
            }
            // Lire will count each item itself, so the provisional count is given back: three
            // items add 3, remove 3, then add 1 each as they are read.
            FValeurs -= int64_t(items.size());
            if (FControleTableau) {
                LireTableauControle(items, AType, AValeur, AProfondeur);
            } else {
                const auto* operations = AType->OperationsTableau;
                operations->Redimensionner(AValeur, int64_t(items.size()));
                for (size_t i = 0; i < items.size(); ++i)
                    Lire(items[i], AType->TypeElement, operations->Element(AValeur, int64_t(i)), AProfondeur + 1);
            }
        } else if (EstStructureSoap(AType)) {
            // One pass over the children, each counted: an element of a million unknown children
            // costs a fault, not a million name comparisons per field.
            auto* base = static_cast<unsigned char*>(AValeur);
            // A field is filled by the first element of its name; a later one finds it marked and
            // is passed over. A field with no element keeps its former value.
            std::vector<bool> lus(AType->Champs.size(), false);
            for (TNoeudXml n = element.PremierEnfant(); n; n = n.Suivant()) {
                if (n.Type() == TypeNoeudXml::Texte || n.Type() == TypeNoeudXml::CDATA) {
                    if (!n.Valeur().trimmed().isEmpty())
                        throw EFauteSoap(Format(ConstantesSoap_RS_StructureAttendue_S(), {NomTypeSoap(AType).Nom}));
                    continue;
                }
                if (n.Type() != TypeNoeudXml::Element)
                    continue;
                CompterValeur();
                const QString nom = n.NomLocal();
                for (size_t i = 0; i < AType->Champs.size(); ++i) {
                    const auto& champ = AType->Champs[i];
                    if (!lus[i] && champ.Nom == nom) {
                        lus[i] = true;
                        // Taken back because the call to Lire counts this child again; an unknown
                        // child stays counted.
                        --FValeurs;
                        Lire(n, champ.Type, base + champ.Offset, AProfondeur + 1);
                        break;
                    }
                }
            }
        } else {
            LireSimple(element, AType, AValeur);
        }
    }
    // Back to the length found on entry, so that two sibling fields may point to the same id
    // without being taken for a loop.
    FChaine.resize(chaineAvant);
}

void TLecteurSoap::LireSimple(TNoeudXml AElement, const TTypeInfo* AType, void* AValeur)
{
    if (ADesElements(AElement))
        throw EFauteSoap(Format(ConstantesSoap_RS_ValeurSimpleAttendue_S(), {NomTypeSoap(AType).Nom}));
    // Longer than the bound whatever its characters (UTF-8 takes at most 3 bytes a UTF-16 code
    // unit): not decoded, a text just past the bound in its stead, which its body refuses.
    if (AType->Kind == TTypeKind::tkUString && FLongueurMaxTexte > 0 &&
        AElement.OctetsTexte() > 3 * qsizetype(FLongueurMaxTexte)) {
        // A body that trims it measures only what lies between its blanks: those many bytes of
        // blanks around a text within the bound must not make it refused, nor cost their copy.
        auto* texte = static_cast<QString*>(AValeur);
        // With a bound of 10, more than 30 bytes means at least 11 characters, and 11 letters
        // stand in for them. ContenuSansBlancs fills the text itself when it succeeds. A text of
        // 30 bytes or fewer is decoded below even if over the bound, and is left to the body to
        // measure.
        if (!FSansBlancs || !AElement.ContenuSansBlancs(3 * qsizetype(FLongueurMaxTexte), *texte))
            *texte = QString(qsizetype(FLongueurMaxTexte) + 1, u'x');
        return;
    }
    const QString texte = AElement.Contenu();
    switch (AType->Kind) {
    // A text keeps its blanks; the other kinds are trimmed before they are analysed.
    case TTypeKind::tkUString: *static_cast<QString*>(AValeur) = texte; return;
    case TTypeKind::tkEnumeration: {
        const QString t = texte.trimmed();
        if (EstBooleen(AType)) {
            if (t == u"true"_s || t == u"1"_s)
                *static_cast<bool*>(AValeur) = true;
            else if (t == u"false"_s || t == u"0"_s)
                *static_cast<bool*>(AValeur) = false;
            else
                ValeurIncorrecte(texte, AType);
            return;
        }
        for (size_t i = 0; i < AType->NomsEnum.size(); ++i) {
            if (AType->NomsEnum[i] == t) {
                // Names are matched with their case, and their rank is added to MinValue: with a
                // minimum of 0, the third name gives 2.
                EcrireOrdinal(AType, AValeur, AType->MinValue + int64_t(i));
                return;
            }
        }
        ValeurIncorrecte(texte, AType);
    }
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: {
        const QString t = texte.trimmed();
        bool ok = false;
        if (EstUInt64(AType)) {
            // A leading minus leaves ok false, so the value is refused without any conversion.
            const uint64_t v = t.startsWith(u'-') ? 0 : t.toULongLong(&ok, 10);
            if (!ok)
                ValeurIncorrecte(texte, AType);
            *static_cast<uint64_t*>(AValeur) = v;
            return;
        }
        const int64_t v = t.toLongLong(&ok, 10);
        // The range must be tested before EcrireOrdinal, which only keeps the low bits: 300 in an
        // unsigned byte would be stored as 44.
        if (!ok || v < AType->MinValue || v > AType->MaxValue)
            ValeurIncorrecte(texte, AType);
        EcrireOrdinal(AType, AValeur, v);
        return;
    }
    case TTypeKind::tkFloat: {
        const QString t = texte.trimmed();
        double v = 0;
        bool ok = false;
        if (EstDateHeure(AType) || EstDate(AType)) {
            ok = AnalyserDateHeure(t, EstDateHeure(AType), v);
        } else if (t == u"INF"_s || t == u"-INF"_s || t == u"NaN"_s) {
            ok = true;
            v = t == u"NaN"_s ? std::nan("") : (t == u"INF"_s ? HUGE_VAL : -HUGE_VAL);
        } else {
            v = t.toDouble(&ok);
            ok = ok && std::isfinite(v);
        }
        if (!ok)
            ValeurIncorrecte(texte, AType);
        EcrireFlottant(AType, AValeur, v);
        return;
    }
    case TTypeKind::tkRecord: {
        QString t = texte.trimmed();
        // The braces are optional on reading: 36 characters without them become the 38 the parser
        // is given.
        if (t.size() == 36)
            t = u'{' + t + u'}';
        TGUID guid;
        const QByteArray latin = t.toLatin1();
        // Parsed into a local, so a refused text leaves AValeur untouched.
        if (t.size() != 38 || !TGUID::Analyser(latin.constData(), guid))
            ValeurIncorrecte(texte, AType);
        *static_cast<TGUID*>(AValeur) = guid;
        return;
    }
    default: ValeurIncorrecte(texte, AType);
    }
}

} // namespace orv
