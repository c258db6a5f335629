// The program's cursors by number: names, stand-ins, and numbers without a cursor.

#include "skin/model/Curseurs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace orv;

// Checks the lookup from cursor number to definition in two ways: chosen numbers compared field by
// field, then a sweep from PremierCurseur to DernierCurseur that counts distinct names and brush
// colours. DefinitionCurseur answers with an optional, so both loops assert that it holds a value
// before reading through it. The sweep gathers its names and colours in sets, where a duplicate
// would make the final size too small.
TEST(Curseurs, NumeroVersForme)
{
    struct Cas
    {
        int Numero;
        const char* Ressource;
        Qt::CursorShape Forme;
    };
    const Cas cas[] = {{1, "CurseurDoubleClic", Qt::PointingHandCursor},
                       {3, "CurseurFlecheAvecPoigneeVersLeBas", Qt::SizeVerCursor},
                       {8, "CurseurFlecheAvecPoigneeDoubleHorizontale", Qt::SplitHCursor},
                       {9, "CurDeplacerFichier", Qt::DragMoveCursor},
                       {15, "CurseurSensInterdit", Qt::ForbiddenCursor},
                       {16, "CurseurPinceau", Qt::BitmapCursor},
                       {22, "CurseurPinceauRouge", Qt::BitmapCursor},
                       {25, "CurseurMainOuverte", Qt::OpenHandCursor},
                       {29, "CurseurPinceauGris", Qt::BitmapCursor},
                       {32, "CurseurPinceauBlanc", Qt::BitmapCursor},
                       {33, "CurseurCtrl+Clic", Qt::PointingHandCursor},
                       {37, "CurseurDevoirCloture", Qt::ForbiddenCursor}};
    for (const Cas& c : cas) {
        const std::optional<TDefinitionCurseur> d = DefinitionCurseur(c.Numero);
        ASSERT_TRUE(d) << c.Numero;
        EXPECT_EQ(d->Numero, c.Numero);
        EXPECT_STREQ(d->Ressource, c.Ressource);
        EXPECT_EQ(d->Forme, c.Forme) << c.Numero;
        // A brush colour goes with the bitmap shape and with no other: 16 must have one, 15 must
        // not.
        EXPECT_EQ(d->CouleurPinceau.has_value(), c.Forme == Qt::BitmapCursor) << c.Numero;
    }
    // Reading through the optional unchecked works here because 22 and 32 are in the table above,
    // where a missing one would have ended the test.
    EXPECT_EQ(DefinitionCurseur(22)->CouleurPinceau, qRgb(0xFF, 0x00, 0x00));
    EXPECT_EQ(DefinitionCurseur(32)->CouleurPinceau, qRgb(0xFF, 0xFF, 0xFF));
}

TEST(Curseurs, TousLesNumerosEtRienAutour)
{
    std::set<std::string> noms;
    std::set<QRgb> couleurs;
    int pinceaux = 0;
    for (int n = PremierCurseur; n <= DernierCurseur; ++n) {
        const std::optional<TDefinitionCurseur> d = DefinitionCurseur(n);
        ASSERT_TRUE(d) << n;
        EXPECT_EQ(d->Numero, n);
        noms.insert(d->Ressource);
        if (d->CouleurPinceau) {
            ++pinceaux;
            couleurs.insert(*d->CouleurPinceau);
        }
    }
    EXPECT_EQ(noms.size(), 37u); // one name per number
    EXPECT_EQ(pinceaux, 10);
    EXPECT_EQ(couleurs.size(), 10u); // every brush tells itself apart
    // 0 and 38 are the nearest neighbours of the range.
    for (int n : {0, -1, 38, 1000}) {
        EXPECT_FALSE(DefinitionCurseur(n)) << n;
    }
}
