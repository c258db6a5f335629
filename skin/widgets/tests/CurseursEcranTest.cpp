// The screen's cursor list as the program registers it.

#include "skin/widgets/CurseursEcran.h"
#include "skin/model/Curseurs.h"
#include "tests/support/Rendu.h"

#include <QPixmap>

using namespace orv;

TEST(CurseursEcran, ListeParNumero)
{
    ApplicationRendu();
    EnregistrerCurseursEcran();
    EnregistrerCurseursEcran(); // once per run: the second call changes nothing
    struct Cas
    {
        int Numero;
        Qt::CursorShape Forme;
    };
    const Cas cas[] = {{2, Qt::PointingHandCursor}, {5, Qt::SplitVCursor},     {17, Qt::BitmapCursor},
                       {24, Qt::BusyCursor},        {30, Qt::WhatsThisCursor}, {0, Qt::ArrowCursor},
                       {38, Qt::ArrowCursor},       {-5, Qt::ArrowCursor}};
    for (const Cas& c : cas) {
        EXPECT_EQ(CurseurEcran(c.Numero).shape(), c.Forme) << c.Numero;
    }

    // A brush shows its colour in its head, its hot spot at the tip.
    for (int n : {16, 17, 22, 32}) {
        const QCursor curseur = CurseurEcran(n);
        EXPECT_EQ(curseur.hotSpot(), QPoint(1, 1));
        const QImage image = curseur.pixmap().toImage();
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(image.pixel(20, 20), *DefinitionCurseur(n)->CouleurPinceau) << n;
        EXPECT_EQ(qAlpha(image.pixel(30, 2)), 0) << n; // transparent away from the drawing
    }
}
