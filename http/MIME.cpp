/*
 * Turns a constant table of rows into main types that own their subtypes, then answers lookups by
 * scanning them in order. An extension search goes from the table to each main type and from there
 * to each subtype, stopping at the first match, so the order of rows decides between duplicates.
 * The shared table is built at the first request and can be freed and built again; a mutex covers
 * both steps.
 */
#include "http/MIME.h"

#include <mutex>

namespace orv {

namespace {

// The first row has to name a main type, because the constructor adds each subtype to the last
// main type named.
struct TypeLigneMIME
{
    const char* Type; // empty: the main type of the line before
    const char* SousType;
    const char* Extensions; // separated by blanks
};

// The usual types in lookup order: the first match wins.
constexpr TypeLigneMIME GTableMIMECourants[] = {
    {"application", "msword", "doc dot docx docm dotx dotm"},
    {"", "octet-stream", "bin class exe"},
    {"", "pdf", "pdf"},
    {"", "vnd.ms-excel", "xla xlc xlm xls xlt xlw xlsx xlsm xlsb xltx xltm xlam"},
    {"", "vnd.ms-powerpoint", "pot pps ppt"},
    {"", "x-compress", "z"},
    {"", "x-compressed", "tgz"},
    {"", "x-gtar", "gtar"},
    {"", "x-windows-gadget", "gadget"},
    {"", "x-gzip", "gz"},
    {"", "x-javascript", "js"},
    {"", "x-shockwave-flash", "swf"},
    {"", "x-tar", "tar"},
    {"", "zip", "zip"},
    {"", "json", "json"},
    {"", "vnd.wap.wmlc", "wmlc"},
    {"", "vnd.wap.wmlscriptc", "wmlscriptc"},
    {"audio", "basic", "au snd"},
    {"", "mid", "mid rmi"},
    {"", "mpeg", "mp3"},
    {"", "x-aiff", "aif aifc aiff"},
    {"", "x-mpegurl", "m3u"},
    {"", "x-pn-realaudio", "ra ram"},
    {"", "x-wav", "wav"},
    {"image", "bmp", "bmp cur"},
    {"", "gif", "gif"},
    {"", "jpeg", "jpe jpeg jpg"},
    {"", "pipeg", "jfif"},
    {"", "tiff", "tif tiff"},
    {"", "png", "png"},
    {"", "ico", "ico"},
    {"text", "css", "css"},
    {"", "html", "htm html"},
    {"", "plain", "txt"},
    {"", "vnd.wap.wml", "wml"},
    {"", "vnd.wap.wmlscript", "wmlscript"},
    {"video", "mpeg", "mpeg"},
    {"", "quicktime", "quicktime"},
    {"", "x-msvideo", "x-msvideo"},
    {"", "x-sgi-movie", "x-sgi-movie"},
};

// Guards the pointer below while the table is made or freed, not the lookups made afterwards
// through the reference.
std::mutex GMutexTypesMIME;
std::unique_ptr<TTypesMIMECourants> GTypesMIMECourants;

// Adds 32 to A to Z only ("A", 65, becomes "a", 97); accented letters stay as they are, and the
// locale plays no part.
QString MinusculesAsciiMIME(const QString& ATexte)
{
    QString r = ATexte;
    for (QChar& c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return r;
}

} // namespace

TTypesMIME::TSousTypeMIME::TSousTypeMIME(const QString& ANom, const QStringList& AExtensions) : FNom(ANom)
{
    for (const QString& extension : AExtensions)
        AjouterExtension(extension);
}

void TTypesMIME::TSousTypeMIME::AjouterExtension(const QString& AExtension)
{
    FExtensions << MinusculesAsciiMIME(AExtension);
}

bool TTypesMIME::TSousTypeMIME::ContientLExtension(const QString& AExtension) const
{
    // Compares whole entries: "htm" does not match "html", and ".pdf" with its dot matches nothing
    // in the usual table.
    return FExtensions.contains(AExtension, Qt::CaseInsensitive);
}

TTypesMIME::TTypeMIMEPrincipal::TTypeMIMEPrincipal(const QString& ANom,
                                                   std::vector<std::unique_ptr<TSousTypeMIME>> ASousTypes)
    : FNom(ANom), FSousTypes(std::move(ASousTypes))
{}

void TTypesMIME::TTypeMIMEPrincipal::AjouterSousType(std::unique_ptr<TSousTypeMIME> ASousType)
{
    FSousTypes.push_back(std::move(ASousType));
}

bool TTypesMIME::TTypeMIMEPrincipal::SousTypeDeLExtension(const QString& AExtension, TSousTypeMIME*& ASousType) const
{
    for (const auto& sousType : FSousTypes)
        if (sousType->ContientLExtension(AExtension)) {
            // A borrowed pointer, still owned by this main type. Adding subtypes later does not
            // invalidate it, since the vector holds pointers and not the objects.
            ASousType = sousType.get();
            return true;
        }
    ASousType = nullptr;
    return false;
}

bool TTypesMIME::TTypeMIMEPrincipal::SousTypeDeNom(const QString& ANom, TSousTypeMIME*& ASousType) const
{
    for (const auto& sousType : FSousTypes)
        if (sousType->Nom().compare(ANom, Qt::CaseInsensitive) == 0) {
            ASousType = sousType.get();
            return true;
        }
    ASousType = nullptr;
    return false;
}

TTypesMIME::TTypesMIME(std::vector<std::unique_ptr<TTypeMIMEPrincipal>> ATypes) : FTypesMIME(std::move(ATypes)) {}

void TTypesMIME::AjouterTypeMIME(std::unique_ptr<TTypeMIMEPrincipal> AType)
{
    FTypesMIME.push_back(std::move(AType));
}

bool TTypesMIME::GetTypeEtSousTypeMIMEPourLExtension(const QString& AExtension, TTypeMIMEPrincipal*& AType,
                                                     TSousTypeMIME*& ASousType) const
{
    // The inner search sets ASousType itself, so only the main type is left to fill in. "mpeg"
    // gives video/mpeg, because the audio/mpeg row lists only "mp3".
    for (const auto& type : FTypesMIME)
        if (type->SousTypeDeLExtension(AExtension, ASousType)) {
            AType = type.get();
            return true;
        }
    // Both results are cleared on failure, so a caller never keeps a pointer from an earlier
    // search.
    AType = nullptr;
    ASousType = nullptr;
    return false;
}

bool TTypesMIME::GetTypeMIMEDeNom(const QString& ANom, TTypeMIMEPrincipal*& AType) const
{
    for (const auto& type : FTypesMIME)
        if (type->Nom() == ANom) {
            AType = type.get();
            return true;
        }
    AType = nullptr;
    return false;
}

QString TTypesMIME::StrMIMEPourLExtension(const QString& AExtension) const
{
    TTypeMIMEPrincipal* type = nullptr;
    TSousTypeMIME* sousType = nullptr;
    // "pdf" gives "application/pdf"; "mp4", which is in no row, gives "application/binary", not
    // the octet-stream type of "bin".
    if (!GetTypeEtSousTypeMIMEPourLExtension(AExtension, type, sousType))
        return C_ApplicationBinary();
    return type->Nom() + QLatin1Char('/') + sousType->Nom();
}

TTypesMIMECourants::TTypesMIMECourants()
{
    std::unique_ptr<TTypeMIMEPrincipal> courant;
    for (const auto& ligne : GTableMIMECourants) {
        // A row with a main type closes the one being filled: at "audio", the finished
        // "application" is moved into the table and a new one begins.
        if (*ligne.Type) {
            if (courant)
                AjouterTypeMIME(std::move(courant));
            courant = std::make_unique<TTypeMIMEPrincipal>(QLatin1String(ligne.Type),
                                                           std::vector<std::unique_ptr<TSousTypeMIME>>{});
        }
        // "jpe jpeg jpg" is split into three extensions. Rows need single blanks: a double one
        // would add an empty extension, which an empty search text would then match.
        courant->AjouterSousType(std::make_unique<TSousTypeMIME>(
            QLatin1String(ligne.SousType), QString::fromLatin1(ligne.Extensions).split(QLatin1Char(' '))));
    }
    // The loop stores a main type only when the next begins, so the last one, "video", is stored
    // here.
    AjouterTypeMIME(std::move(courant));
}

TTypesMIMECourants& TTypesMIMECourants::Instance()
{
    // Held while testing and creating, so that two threads calling for the first time get the same
    // table.
    std::lock_guard verrou(GMutexTypesMIME);
    if (!GTypesMIMECourants)
        GTypesMIMECourants = std::make_unique<TTypesMIMECourants>();
    return *GTypesMIMECourants;
}

QString TTypesMIMECourants::StrMIMEPourLExtension(const QString& AExtension)
{
    // The qualified name reaches the base class's search; without it this static method, which
    // hides the base one, would call itself without end.
    return Instance().TTypesMIME::StrMIMEPourLExtension(AExtension);
}

// References and pointers obtained earlier are invalid after this; the next Instance builds a new
// table.
void TTypesMIMECourants::LibererMemoire()
{
    std::lock_guard verrou(GMutexTypesMIME);
    GTypesMIMECourants.reset();
}

} // namespace orv
