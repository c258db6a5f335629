// What the graphical layer gives the program as it starts: the screens' font whatever the
// desktop's default, and Qt's own texts in French.

#include "platform/graphique/HooksEcran.h"

#include "tests/support/Rendu.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace orv {
namespace {

class HooksEcranTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

// A desktop whose default is another family and size: a plain label still draws in Arial's
// metrics (Liberation Sans) at 12 pixels once the program's font is applied.
TEST_F(HooksEcranTest, TheScreensFontWinsOverTheDesktopsDefault)
{
    const QFont avant = QApplication::font();
    for (const char* famille : {"Liberation Serif", "Liberation Mono", "DejaVu Sans"}) {
        SCOPED_TRACE(famille);
        QApplication::setFont(QFont(QString::fromLatin1(famille), 13));
        AppliquerPoliceEcrans();
        QLabel libelle(QStringLiteral("Identifiant de connexion :"));
        const QFontInfo info(libelle.font());
        EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
        EXPECT_EQ(info.pixelSize(), 12);
    }
    QApplication::setFont(avant);
}

// Qt's standard buttons and dialogs speak French.
TEST_F(HooksEcranTest, QtsOwnTextsAreFrench)
{
    ASSERT_TRUE(ChargerTraductionsQt()) << "les traductions de Qt sont absentes : installer le paquet "
                                           "qt6-translations-l10n (scripts/install-deps)";
    QDialogButtonBox boutons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(boutons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(boutons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Ouvrir"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Voir dans :"));
    // Nothing left for the next tests of the program.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

} // namespace
} // namespace orv
