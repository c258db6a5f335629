// The letter pictures as the screens get them once their graphical launch has run: three of
// them against their references (a letter of each colour, on a square, a cell and a disc).

#include "admin/widgets/FabriqueEcransControleur.h"
#include "skin/model/I_GestionCacheImages.h"
#include "tests/support/Rendu.h"

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

TEST(ImagesLettres, GeneratedPicturesMatchTheirReferences)
{
    ApplicationRendu();
    ASSERT_TRUE(PolicesRenduPresentes());
    TFabriqueEcransControleur fabrique;
    fabrique.InitialiserGraphique();
    fabrique.DemarrerGraphique();
    for (const QString& nom : {u"CoursFixe"_s, u"JoursFeries"_s, u"MotifAbsenceJustifie"_s}) {
        SCOPED_TRACE(nom.toStdString());
        const QImage image = ObtenirImageCache(nom).convertToFormat(QImage::Format_ARGB32);
        // Enlarged, so that a reference can be looked at and a letter moved by a pixel is seen.
        EXPECT_TRUE(ComparerReference(image.scaled(image.size() * 8), u"admin/widgets"_s, u"lettre-"_s + nom));
    }
    fabrique.FinaliserGraphique();
    EXPECT_FALSE(GetGestionCacheImages()) << "the cache and its treatments go at stop";
}

} // namespace
