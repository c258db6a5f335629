// The skinned edits and combo: the context menu's enabling, the numeric edit's keys and bounds,
// the combo's list width, and their look.

#include "platform/graphique/CouleursSysteme.h"
#include "platform/text/Format.h"
#include "skin/model/KXConstantes.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>

using namespace orv;

namespace {

// Fixture for the skinned edits and the combo. The tests send key and focus events straight to the
// controls and read back text, values or pixels, so they don't depend on which window is active.
// Nothing is kept in the fixture: each test builds its own controls and skin data.
class Champs : public ::testing::Test
{
protected:
    // The application must exist before a QWidget is built. A failed ASSERT in SetUp makes
    // GoogleTest skip the test body, so nothing is drawn or measured without the fonts.
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

// Takes a snapshot of the enabled state by label, leaving separators out. Reading a label the menu
// doesn't hold through operator[] gives false, so only an EXPECT_TRUE proves that the entry
// exists.
std::map<QString, bool> Activations(TKXPopupMenu& AMenu)
{
    std::map<QString, bool> m;
    for (QAction* a : AMenu.actions())
        if (!a->isSeparator())
            m[a->text()] = a->isEnabled();
    return m;
}

// sendEvent delivers at once, so whatever the control does on losing focus is finished when this
// returns. The event can live on the stack because sendEvent doesn't take ownership.
void Quitter(QWidget& AWidget)
{
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&AWidget, &e);
}

TEST_F(Champs, MenuContextuelDeLEdition)
{
    // With text ready to paste, a disabled Coller below comes from the read-only state and not
    // from an empty clipboard.
    QApplication::clipboard()->setText(QStringLiteral("presse-papiers"));
    TKXbsSkinEdit edit;
    edit.setText(QStringLiteral("Bonjour tout le monde"));
    edit.setSelection(0, 7);
    edit.setReadOnly(true);
    TKXPopupMenu* menu = edit.ConstruireMenuContextuel();
    // Six entries and two separators. The ASSERT protects the indexing of the next two lines.
    ASSERT_EQ(menu->actions().size(), 8);
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    EXPECT_TRUE(menu->actions()[6]->isSeparator());
    auto m = Activations(*menu);
    EXPECT_FALSE(m[KXbsUtils_RS_Couper()]);
    EXPECT_FALSE(m[KXbsUtils_RS_Coller()]);
    EXPECT_FALSE(m[KXbsUtils_RS_Supprimer()]);
    EXPECT_TRUE(m[KXbsUtils_RS_Copier()]);
    EXPECT_TRUE(m[KXbsUtils_RS_SelectionnerTout()]);

    edit.setReadOnly(false);
    // With everything selected there is nothing more to select, so that entry goes off while
    // Couper and Coller come back.
    edit.selectAll();
    // The menu is built again after each change of state, since the map holds only what was true
    // when it was read.
    m = Activations(*edit.ConstruireMenuContextuel());
    EXPECT_FALSE(m[KXbsUtils_RS_SelectionnerTout()]);
    EXPECT_TRUE(m[KXbsUtils_RS_Coller()]);
    EXPECT_TRUE(m[KXbsUtils_RS_Couper()]);
    edit.deselect();
    edit.setCursorPosition(3);
    m = Activations(*edit.ConstruireMenuContextuel());
    EXPECT_TRUE(m[KXbsUtils_RS_SelectionnerTout()]);
    EXPECT_FALSE(m[KXbsUtils_RS_Copier()]);

    // "Supprimer" of a selection through the menu removes it.
    edit.setSelection(0, 8);
    // The selection of 8 characters covers "Bonjour" and the space after it, which is why the
    // remaining text starts directly with "tout".
    TKXPopupMenu* dernier = edit.ConstruireMenuContextuel();
    for (QAction* a : dernier->actions())
        if (a->text() == KXbsUtils_RS_Supprimer())
            a->trigger();
    EXPECT_EQ(edit.text(), QStringLiteral("tout le monde"));

    // Leaving the field shows the start of its text.
    edit.setCursorPosition(10);
    // The cursor stood at 10 in a text of 13 characters, so the 0 can only come from leaving the
    // field.
    Quitter(edit);
    EXPECT_EQ(edit.cursorPosition(), 0);
}

TEST_F(Champs, EditionNumerique)
{
    // The texts expected below contain a comma, so the test stops here if the settings use another
    // separator.
    ASSERT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(','));
    TKXbsSkinNumericEdit edit;
    edit.Flottant = true;
    edit.clear();
    // All the digits carry the key code Key_1 and differ only in their text, so "12,5" shows that
    // the edit inserts the event's text. The typed point comes out as the decimal separator.
    for (const char* t : {"1", "2", ".", "5"}) {
        QKeyEvent e(QEvent::KeyPress, t[0] == '.' ? Qt::Key_Period : Qt::Key_1, Qt::NoModifier, QString::fromLatin1(t));
        QCoreApplication::sendEvent(&edit, &e);
    }
    EXPECT_EQ(edit.text(), QStringLiteral("12,5"));

    edit.MinValue = 0;
    edit.MaxValue = 10;
    int signalements = 0;
    // Outside the bounds, so a handler that was never called can't be mistaken for a reported
    // value.
    double valeurSignalee = -1;
    edit.OnAutoCorrectionMinMax = [&](QObject*) {
        ++signalements;
        valeurSignalee = edit.text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    };
    Quitter(edit);
    EXPECT_EQ(signalements, 1);
    EXPECT_DOUBLE_EQ(valeurSignalee, 12.5); // told before the correction
    EXPECT_DOUBLE_EQ(edit.Value(), 10);
    Quitter(edit); // now within its bounds
    // The value 10 equals MaxValue and isn't reported again: the bounds are inclusive.
    EXPECT_EQ(signalements, 1);
    // A text that is no number keeps the current value.
    edit.setText(QStringLiteral("abc"));
    Quitter(edit);
    EXPECT_DOUBLE_EQ(edit.Value(), 10);
    // Going back to the earlier value isn't counted as a correction to the bounds.
    EXPECT_EQ(signalements, 1);
}

TEST_F(Champs, LargeurDeLaListeDuCombo)
{
    TKXbsSkinComboBox combo;
    combo.resize(200, 17);
    combo.addItem(QStringLiteral("court"));
    // The one short item fits in 200 pixels, and no special list width is asked for.
    EXPECT_EQ(combo.LargeurListe(), 0);
    combo.resize(50, 17);
    combo.addItem(QString(60, QLatin1Char('W')));
    // Sixty W need far more than 150 pixels, so this is a ceiling and not the text's width. Here
    // it is three times the combo's 50.
    EXPECT_EQ(combo.LargeurListe(), 150);
    combo.Vider();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(Champs, ListeDuComboEtTabulation)
{
    // Declared before the panel so that it is destroyed after the controls that point to it.
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel fiche;
    fiche.resize(200, 60);
    fiche.SetKXSkinData(&olive);
    // Qt's tab order follows creation under the same parent, so the combo must be made before the
    // edit for Tab to go from one to the other.
    auto* combo = new TKXbsSkinComboBox(&fiche);
    auto* suivant = new TKXbsSkinEdit(&fiche);
    suivant->move(0, 30);
    for (int i = 0; i < 30; ++i)
        combo->addItem(QStringLiteral("Élément %1").arg(i));
    // The drop-down list is ours, with the skinned bar in the combo's colours.
    ASSERT_EQ(combo->view(), combo->Liste());
    EXPECT_EQ(combo->Liste()->verticalScrollBar(), combo->Liste()->BarreVerticale());

    fiche.show();
    combo->showPopup();
    // Lets the pending show, layout and paint events run before the list is captured.
    QApplication::processEvents();
    EXPECT_EQ(combo->Liste()->BarreVerticale()->GetKXSkinData(), &olive);
    QListView* liste = combo->Liste();
    const QImage image = liste->viewport()->grab().toImage();
    // Past the items the list is white.
    EXPECT_EQ(Pixel(image, image.width() / 2, image.height() - 2), QColor(Qt::white));
    combo->hidePopup();

    // Tab leaves the combo for the next control.
    combo->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(combo, &tab);
    // focusWidget() of the panel holds even when the window isn't the active one, which hasFocus()
    // would require.
    EXPECT_EQ(fiche.focusWidget(), suivant);
}

TEST_F(Champs, MasqueEtBoiteDeDefilement)
{
    TKXbsSkinMaskEdit masque;
    // The mask is set before the text, so the eight digits fall into its places and the slashes
    // are added: 14122026 reads 14/12/2026.
    masque.setInputMask(QStringLiteral("99/99/9999"));
    masque.setText(QStringLiteral("14122026"));
    EXPECT_EQ(masque.text(), QStringLiteral("14/12/2026"));
    EXPECT_EQ(masque.height(), 17);

    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXbsSkinScrollBox boite;
    boite.resize(80, 60);
    auto* contenu = new QWidget;
    contenu->resize(60, 200);
    boite.setWidget(contenu);
    boite.SetKXSkinData(&olive);
    const QImage image = Capturer(boite);
    // The point lies over the contents, a plain QWidget that fills no background, so the box's
    // colour shows through.
    EXPECT_EQ(Pixel(image, 5, 5), VersQColor(JeuCouleursOlive().CouleurLight));
}

TEST_F(Champs, Rendu)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    const TJeuxCouleurs jeu = JeuCouleursOlive();
    // Nom serves both as the reference image's name and as the label of a failure.
    struct Cas
    {
        const char* Nom;
        bool Actif;
        bool Combo;
    };
    for (const Cas& c :
         {Cas{"edition-active", true, false}, Cas{"edition-inactive", false, false}, Cas{"combo-active", true, true}}) {
        TKXSkinPanel sol;
        sol.resize(130, 21);
        // Only the panel receives the skin. The dark outline checked below therefore shows that
        // the field took it from its parent.
        sol.SetKXSkinData(&olive);
        QWidget* champ = nullptr;
        if (c.Combo) {
            auto* combo = new TKXbsSkinComboBox(&sol);
            combo->addItem(QStringLiteral("Lundi"));
            champ = combo;
        } else {
            auto* edit = new TKXbsSkinEdit(&sol);
            edit->setText(QStringLiteral("Texte saisi"));
            champ = edit;
        }
        // The field covers columns 2 to 122 and rows 2 to 18. The probes below are written as this
        // offset of 2 plus a position in the field, so 2 + 120 is its last column.
        champ->setGeometry(2, 2, 121, 17);
        champ->setEnabled(c.Actif);
        const QImage image = Capturer(sol);
        // Cut corners show the panel's light colour; the outline the dark one; the field white.
        EXPECT_EQ(Pixel(image, 2, 2), VersQColor(jeu.CouleurLight)) << c.Nom;
        EXPECT_EQ(Pixel(image, 2 + 60, 2), VersQColor(jeu.CouleurFoncee)) << c.Nom;
        EXPECT_EQ(Pixel(image, 2 + 120, 2 + 8), VersQColor(jeu.CouleurFoncee)) << c.Nom;
        EXPECT_EQ(Pixel(image, 2 + 4, 2 + 1), VersQColor(c.Actif ? clWindow : clBtnFace)) << c.Nom;
        EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QString::fromUtf8(c.Nom))) << c.Nom;
    }
}

} // namespace
