// The table of the usual MIME types: lookups by extension (case ignored, first match) and by
// name (main types case-sensitive, subtypes not).

#include "http/MIME.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

TEST(TypesMIMECourants, GiveTheTypeOfAnExtension)
{
    struct Cas
    {
        // Passed without its dot: ".pdf" matches nothing and, like "" and "xyz", gets the fallback
        // "application/binary".
        const char* Extension;
        const char* Type;
    } cas[] = {
        {"pdf", "application/pdf"},
        {"JPG", "image/jpeg"},
        {"xyz", "application/binary"},
        {"snd", "audio/basic"},
        {"aifc", "audio/x-aiff"},
        {"mpeg", "video/mpeg"},
        {"mp3", "audio/mpeg"},
        {".pdf", "application/binary"},
        {"", "application/binary"},
        {"ico", "image/ico"},
        {"quicktime", "video/quicktime"},
        {"Html", "text/html"},
        {"js", "application/x-javascript"},
        {"xlsx", "application/vnd.ms-excel"},
        {"cur", "image/bmp"},
    };
    for (const auto& c : cas) {
        // One expectation serves every row, so the extension is streamed to tell which row failed.
        EXPECT_EQ(TTypesMIMECourants::StrMIMEPourLExtension(QString::fromLatin1(c.Extension)),
                  QString::fromLatin1(c.Type))
            << c.Extension;
    }
}

TEST(TypesMIMECourants, MainTypesAreNamedExactlyAndSubtypesIgnoringCase)
{
    auto& table = TTypesMIMECourants::Instance();
    TTypesMIME::TTypeMIMEPrincipal* type = nullptr;
    EXPECT_FALSE(table.GetTypeMIMEDeNom(QStringLiteral("Image"), type));
    EXPECT_EQ(type, nullptr);
    // ASSERT rather than EXPECT, because type is dereferenced just below and a failed lookup
    // leaves it null.
    ASSERT_TRUE(table.GetTypeMIMEDeNom(QStringLiteral("image"), type));
    TTypesMIME::TSousTypeMIME* sousType = nullptr;
    ASSERT_TRUE(type->SousTypeDeNom(QStringLiteral("PNG"), sousType));
    EXPECT_EQ(sousType->Nom(), QStringLiteral("png"));
    // sousType still points to the "png" entry here, so the null check that follows proves that a
    // failed lookup clears its output argument.
    EXPECT_FALSE(type->SousTypeDeNom(QStringLiteral("pdf"), sousType));
    EXPECT_EQ(sousType, nullptr);

    // A table of one's own: extensions are kept lower-cased, the first subtype wins.
    TTypesMIME propre;
    // Filled by push_back because a braced initializer list would have to copy the unique_ptr
    // elements, which cannot be copied.
    std::vector<std::unique_ptr<TTypesMIME::TSousTypeMIME>> sousTypes;
    sousTypes.push_back(
        std::make_unique<TTypesMIME::TSousTypeMIME>(QStringLiteral("un"), QStringList{QStringLiteral("ABC")}));
    sousTypes.push_back(
        std::make_unique<TTypesMIME::TSousTypeMIME>(QStringLiteral("deux"), QStringList{QStringLiteral("abc")}));
    // Ownership of both subtypes passes through the main type into propre, so sousTypes must not
    // be read afterwards.
    propre.AjouterTypeMIME(std::make_unique<TTypesMIME::TTypeMIMEPrincipal>(QStringLiteral("x"), std::move(sousTypes)));
    // "aBc" matches the "ABC" of "un" and the "abc" of "deux" once case is ignored; "un" was
    // pushed first, hence "x/un".
    EXPECT_EQ(propre.StrMIMEPourLExtension(QStringLiteral("aBc")), QStringLiteral("x/un"));
    EXPECT_EQ(TTypesMIME::C_ImageXIcon(), QStringLiteral("image/ico"));

    // table and type came from the instance released here, so nothing below uses them; the next
    // lookup goes through the static function instead.
    TTypesMIMECourants::LibererMemoire();
    EXPECT_EQ(TTypesMIMECourants::StrMIMEPourLExtension(QStringLiteral("css")), QStringLiteral("text/css"))
        << "made again after being freed";
}

} // namespace
