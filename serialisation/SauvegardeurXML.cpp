/*
 * Writes a property tree as XML elements, reads it back, and converts a set of 256 members to and
 * from bracketed text. EcrireNiveau and LireNiveau each handle one level of the tree and call
 * themselves for a nested list. They share the Tags table, which links an element's name to the
 * kind of its value. The static methods wrap a node in a temporary object and run the matching
 * method on it.
 */
#include "serialisation/SauvegardeurXML.h"

#include "foundation/FluxTexte.h"
#include "platform/text/Format.h"

#include <QStringList>
#include <cstring>
#include <optional>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// The position of a tag is the numeric value of its kind: writing indexes the table with the kind,
// reading casts the position found back to a kind. The order must therefore follow the
// enumeration, and the search in LireNiveau counts on ten entries.
const QString Tags[] = {u"Integer"_s, u"Cardinal"_s,   u"Int64"_s, u"Extended"_s, u"String"_s,
                        u"Boolean"_s, u"Proprietes"_s, u"Set"_s,   u"Blob"_s,     u"TDateTime"_s};

// Two upper-case digits a byte, high half first: the bytes 0 and 171 give "00AB".
QString Hexa(const uint8_t* AOctets, int ATaille)
{
    QString texte;
    texte.reserve(ATaille * 2);
    for (int i = 0; i < ATaille; ++i)
        texte += QString::asprintf("%02X", AOctets[i]);
    return texte;
}

// Two digits a byte into ABuffer, up to ATaille bytes; stops at the first character that is
// not a hexadecimal digit.
void DepuisHexa(const QString& ATexte, uint8_t* ABuffer, int ATaille)
{
    auto chiffre = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        return -1;
    };
    // A lone last digit is left out: "0AF" fills one byte with 10, and the rest of the buffer
    // keeps what the caller put there.
    for (int i = 0; i < ATaille && 2 * i + 1 < ATexte.size(); ++i) {
        const int h = chiffre(ATexte[2 * i]);
        const int l = chiffre(ATexte[2 * i + 1]);
        if (h < 0 || l < 0)
            return;
        ABuffer[i] = uint8_t(h * 16 + l);
    }
}

[[noreturn]] void ErreurConversion(const QString& ATexte)
{
    throw EConvertError(Format(u"'%s' n'est pas une valeur correcte"_s, {ATexte}));
}

// Blanks around the number are accepted; an empty text or a value beyond 64 bits raises the
// conversion error.
int64_t LireEntier64(const QString& ATexte)
{
    bool ok = false;
    const qlonglong v = ATexte.trimmed().toLongLong(&ok, 10);
    if (!ok)
        ErreurConversion(ATexte);
    return v;
}

double LireReel(const QString& ATexte)
{
    bool ok = false;
    const double v = ATexte.trimmed().toDouble(&ok);
    if (!ok)
        ErreurConversion(ATexte);
    return v;
}

// Takes the two words in any case, then falls back on a whole number where anything but 0 is true.
// That is how the "-1" and "0" written by EcrireNiveau read back.
bool LireBooleen(const QString& ATexte)
{
    const QString t = ATexte.trimmed();
    if (t.compare(u"true"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"false"_s, Qt::CaseInsensitive) == 0)
        return false;
    return LireEntier64(t) != 0;
}

QString Reel(double AValeur)
{
    return QString::number(AValeur, 'g', 15);
}

// Scalars go into the "val" attribute. Texts, sets, blobs and nested lists become the content of
// the element, and avecVal is cleared for them so that no attribute is written.
void EcrireNiveau(const TProprietes& AProps, TNoeudXml ANode)
{
    TDocumentXml* doc = TDocumentXml::DocumentDuNoeud(ANode);
    if (!doc)
        throw EExceptionSauvegardeurXML(Format(DomXml_RS_OperationImpossible_S(), {u"nœud hors de tout document"_s}));
    for (int i = 0; i < AProps.NbProprietes(); ++i) {
        QString nom;
        TypeValeurProp v;
        AProps.GetPropNumero(i, nom, v);
        TNoeudXml e = ANode.AjouterEnfant(doc->CreerElement(Tags[v.TypeProp]));
        QString val;
        bool avecVal = true;
        switch (v.TypeProp) {
        case tvInteger:
        case tvInt64: val = QString::number(v.VInt64); break;
        case tvCardinal: val = QString::number(uint32_t(v.VInt64)); break;
        case tvExtended: val = Reel(double(v.VExtended)); break;
        case tvTDateTime: val = Reel(v.VTDateTime); break;
        case tvBoolean: val = v.VBoolean ? u"-1"_s : u"0"_s; break;
        case tvString:
            avecVal = false;
            if (!v.VString.isEmpty())
                e.AjouterEnfant(doc->CreerTexte(QString::fromUtf8(v.VString)));
            break;
        case tvSet:
            avecVal = false;
            e.AjouterEnfant(doc->CreerTexte(Hexa(v.VSet.data(), 32)));
            break;
        case tvBlob:
            avecVal = false;
            if (v.VTaille > 0)
                e.AjouterEnfant(doc->CreerTexte(Hexa(v.VBuffer, v.VTaille)));
            break;
        case tvProprietes:
            avecVal = false;
            // A null list leaves an empty element, which LireNiveau reads back as an empty list.
            if (v.VProprietes)
                EcrireNiveau(*v.VProprietes, e);
            break;
        }
        e.DefinirAttribut(u"nom"_s, nom);
        if (avecVal)
            e.DefinirAttribut(u"val"_s, val);
    }
}

// Adds what it finds to AProps without emptying it first; Lire does that once for the whole tree.
void LireNiveau(TProprietes& AProps, TNoeudXml ANode)
{
    for (TNoeudXml e = ANode.PremierEnfant(); e; e = e.Suivant()) {
        const TypeNoeudXml type = e.Type();
        // Text that is not blank is not skipped: it fails below as an unknown tag.
        if (type == TypeNoeudXml::Commentaire || (type == TypeNoeudXml::Texte && e.Valeur().trimmed().isEmpty()))
            continue;
        const QString tag = e.NomLocal();
        int genre = -1;
        for (int i = 0; i < 10; ++i)
            if (Tags[i] == tag)
                genre = i;
        if (type != TypeNoeudXml::Element || genre < 0)
            throw EExceptionSauvegardeurXML(Format(SauvegardeurXML_RS_TagInconnu_S(), {tag}));
        const QString nom = e.Attribut(u"nom"_s);
        const QString val = e.Attribut(u"val"_s);
        switch (TypeTypeProp(genre)) {
        case tvInteger: {
            const int64_t v = LireEntier64(val);
            // Tested before the cast, which would otherwise cut 4294967296 down to 0.
            if (v < INT32_MIN || v > INT32_MAX)
                ErreurConversion(val);
            AProps.Ajouter(nom, TypeValeurProp::De(int32_t(v)));
            break;
        }
        // Keeps the low 32 bits, so "-1" reads as 4294967295.
        case tvCardinal: AProps.Ajouter(nom, TypeValeurProp::DeCardinal(uint32_t(uint64_t(LireEntier64(val))))); break;
        case tvInt64: AProps.Ajouter(nom, TypeValeurProp::De(LireEntier64(val))); break;
        case tvExtended: AProps.Ajouter(nom, TypeValeurProp::De((long double)LireReel(val))); break;
        case tvTDateTime: AProps.Ajouter(nom, TypeValeurProp::DeDateTime(LireReel(val))); break;
        case tvBoolean: AProps.Ajouter(nom, TypeValeurProp::De(LireBooleen(val))); break;
        case tvString: AProps.Ajouter(nom, TypeValeurProp::De(NormaliserRetoursLigne(e.Contenu()))); break;
        case tvProprietes: {
            auto* liste = Creer<TProprietes>();
            AProps.Ajouter(nom, TypeValeurProp::De(liste));
            // Stored first, so that a failure below leaves what was read in the tree.
            LireNiveau(*liste, e);
            break;
        }
        case tvSet: {
            // Zeroed because DepuisHexa may stop early: fewer than 64 digits leave the last
            // members absent.
            uint8_t octets[32] = {};
            DepuisHexa(e.Contenu(), octets, 32);
            AProps.AjouterSet(nom, octets, 32);
            break;
        }
        case tvBlob: {
            const QString texte = e.Contenu();
            QByteArray octets(texte.size() / 2, '\0');
            DepuisHexa(texte, reinterpret_cast<uint8_t*>(octets.data()), int(octets.size()));
            AProps.AjouterBlob(nom, octets.constData(), int32_t(octets.size()));
            break;
        }
        }
    }
}

} // namespace

int TSauvegardeurXML::Lire(TProprietes& AProps)
{
    // The old entries go first, so after a failed read AProps holds only what was read before the
    // failure.
    AProps.Vider();
    LireNiveau(AProps, FNode);
    return 0;
}

void TSauvegardeurXML::Ecrire(const TProprietes& AProps)
{
    EcrireNiveau(AProps, FNode);
}

void TSauvegardeurXML::EcrireXML(const TProprietes& AProps, TNoeudXml ANode)
{
    TSauvegardeurXML sauvegardeur(ANode);
    sauvegardeur.Ecrire(AProps);
}

int TSauvegardeurXML::LireXML(TProprietes& AProps, TNoeudXml ANode)
{
    TSauvegardeurXML sauvegardeur(ANode);
    return sauvegardeur.Lire(AProps);
}

int TSauvegardeurXML::MettreAJourXML(TProprietes& APropsRef, TNoeudXml ANode, TProprietes* APropsInconnue)
{
    TSauvegardeurXML sauvegardeur(ANode);
    return sauvegardeur.MettreAJour(APropsRef, APropsInconnue);
}

// Member n is bit n % 8 of byte n / 8. Runs of neighbours become ranges: 1, 3, 4 and 5 give
// "[1,3..5]", two neighbours give "4..5", and an empty set gives "[]".
bool TEncodageSetOf::EncoderSetOfEnCHaine(QString& AChaine, const TypeSetOfByte& ASetOf)
{
    QStringList plages;
    int n = 0;
    while (n < 256) {
        if (!(ASetOf[size_t(n / 8)] & (1u << (n % 8)))) {
            ++n;
            continue;
        }
        int fin = n;
        // The bound is tested before the bit, so a run that reaches 255 stops without touching a
        // byte past the array.
        while (fin + 1 < 256 && (ASetOf[size_t((fin + 1) / 8)] & (1u << ((fin + 1) % 8))))
            ++fin;
        plages << (fin == n ? QString::number(n) : QString::number(n) + u".."_s + QString::number(fin));
        n = fin + 1;
    }
    AChaine = u'[' + plages.join(u',') + u']';
    return true;
}

// Clears the set before looking at the text, so its former members are lost even when the text is
// refused.
bool TEncodageSetOf::DecoderChaineEnSetOf(const QString& AChaine, TypeSetOfByte& ASetOf)
{
    ASetOf.fill(0);
    auto blancs = [](const QString& t) {
        qsizetype debut = 0;
        qsizetype fin = t.size();
        while (debut < fin && t[debut].unicode() <= 32)
            ++debut;
        while (fin > debut && t[fin - 1].unicode() <= 32)
            --fin;
        return t.mid(debut, fin - debut);
    };
    const QString texte = blancs(AChaine);
    if (texte.size() < 2 || !texte.startsWith(u'[') || !texte.endsWith(u']'))
        return false;
    const QString dedans = texte.mid(1, texte.size() - 2);
    // An empty set is settled before the split, which would yield one blank item that does not
    // read as a number.
    if (blancs(dedans).isEmpty())
        return true;
    QStringList morceaux = dedans.split(u',');
    // A comma at the end of the list adds nothing.
    if (morceaux.size() > 1 && blancs(morceaux.last()).isEmpty())
        morceaux.removeLast();
    auto ajouter = [&](int m) { ASetOf[size_t(m / 8)] = uint8_t(ASetOf[size_t(m / 8)] | (1u << (m % 8))); };
    auto lire = [&](const QString& t) -> std::optional<int> {
        bool ok = false;
        const qlonglong v = blancs(t).toLongLong(&ok, 10);
        if (!ok)
            return std::nullopt;
        // Brings any number into 0..255: 300 becomes 44 and -1 becomes 255. The second modulo is
        // needed because % keeps the sign of a negative number.
        return int(((v % 256) + 256) % 256);
    };
    for (const QString& morceau : morceaux) {
        const QStringList parties = blancs(morceau).split(u".."_s);
        if (parties.size() == 1) {
            auto m = lire(parties[0]);
            if (!m)
                return false;
            ajouter(*m);
        } else if (parties.size() == 2) {
            auto a = lire(parties[0]);
            auto b = lire(parties[1]);
            if (!a || !b)
                return false;
            // A range whose start is above its end adds nothing and is no error. Both ends are
            // already reduced, so "250..260" runs from 250 to 4 and is empty.
            for (int m = *a; m <= *b; ++m)
                ajouter(m);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace orv
