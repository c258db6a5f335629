// The list's interaction in its window: Qt's keys and mouse reach the list's rules, the drag
// ghost and the title hint show in their colours (pixel probes, then one reference each), the
// context menu opens on a selected row, and a double click edits cells through the in-place
// input laid over the viewport.

#include "lists/widgets/ZubWidgetListe.h"
#include "skin/widgets/CurseursEcran.h"
#include "skin/widgets/KXHint.h"
#include "skin/widgets/Saisies.h"
#include "skin/widgets/VclFanto.h"
#include "tests/support/Rendu.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

using namespace orv;

namespace {

class InteractionRendu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

// Four columns of 79 + 1 (the first a number column), 8 data rows, the list shown.
std::unique_ptr<TZubWidgetListe> Liste(TZubOptions AOptions = AvecMultiSelec)
{
    auto widget = std::make_unique<TZubWidgetListe>();
    TZubStringList& l = widget->Liste();
    for (const char* nom : {"N", "Identifiant", "Nom", "Prénom"})
        l.AjouterColonne(QString::fromUtf8(nom), 79, QString(), {}, {}, {}, {});
    l.SetFixedCols(1);
    l.SetZubOptions(AOptions);
    l.SetNombreLignes(8, 0, 0);
    widget->resize(330, 200);
    widget->show();
    QCoreApplication::processEvents();
    return widget;
}

void Souris(TZubWidgetListe& AWidget, QEvent::Type AType, QPoint APoint, Qt::MouseButton ABouton,
            Qt::KeyboardModifiers AModificateurs = Qt::NoModifier)
{
    const Qt::MouseButtons boutons = AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(ABouton);
    QMouseEvent e(AType, QPointF(APoint), AWidget.viewport()->mapToGlobal(QPointF(APoint)),
                  AType == QEvent::MouseMove ? Qt::NoButton : ABouton, boutons, AModificateurs);
    QCoreApplication::sendEvent(AWidget.viewport(), &e);
}

QPoint Centre(TZubWidgetListe& AWidget, int32_t ACol, int32_t ARow)
{
    return AWidget.Liste().RectangleCellule(ACol, ARow).center();
}

TEST_F(InteractionRendu, ClavierEtSouris)
{
    auto w = Liste();
    TZubStringList& l = w->Liste();
    QKeyEvent bas(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(w.get(), &bas);
    EXPECT_EQ(l.GetLigneSelectionnee(1), 1u);
    QCoreApplication::sendEvent(w.get(), &bas);
    EXPECT_EQ(l.GetLigneSelectionnee(1), 2u);
    EXPECT_TRUE(bas.isAccepted());
    // Escape outside a creation is the form's.
    QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QCoreApplication::sendEvent(w.get(), &echap);
    EXPECT_FALSE(echap.isAccepted());

    Souris(*w, QEvent::MouseButtonPress, Centre(*w, 2, 5), Qt::LeftButton);
    Souris(*w, QEvent::MouseButtonRelease, Centre(*w, 2, 5), Qt::LeftButton);
    Souris(*w, QEvent::MouseButtonPress, Centre(*w, 2, 7), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(l.NombreLignesSelectionnees(), 3);
    EXPECT_EQ(EtatTouchesListe & (ssShift | ssLeft), ssShift | ssLeft);
    Souris(*w, QEvent::MouseButtonRelease, Centre(*w, 2, 7), Qt::LeftButton, Qt::ShiftModifier);

    // The popup menu opens on a selected row only.
    QMenu menu;
    menu.addAction(QStringLiteral("Supprimer"));
    w->SetMenuContextuel(&menu);
    QContextMenuEvent ailleurs(QContextMenuEvent::Mouse, Centre(*w, 2, 2),
                               w->viewport()->mapToGlobal(Centre(*w, 2, 2)));
    QCoreApplication::sendEvent(w->viewport(), &ailleurs);
    EXPECT_FALSE(menu.isVisible());
    QContextMenuEvent dessus(QContextMenuEvent::Mouse, Centre(*w, 2, 6), w->viewport()->mapToGlobal(Centre(*w, 2, 6)));
    QCoreApplication::sendEvent(w->viewport(), &dessus);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

// The deletion ghost: navy over the list, red outside it; released outside, the rows go.
TEST_F(InteractionRendu, FantomeDeSuppression)
{
    auto w = Liste(AvecMultiSelec | AvecSuppression);
    TZubStringList& l = w->Liste();
    int suppressions = 0;
    l.SurSuppression = [&](TZubCustomAbstractList&) { ++suppressions; };
    l.SurAccederInfoFantome = [](TZubCustomAbstractList&, int32_t, int32_t ARow) {
        return QStringLiteral("Ligne %1").arg(ARow);
    };
    const QPoint p = Centre(*w, 2, 3);
    Souris(*w, QEvent::MouseButtonPress, p, Qt::LeftButton);
    Souris(*w, QEvent::MouseMove, p + QPoint(8, 0), Qt::LeftButton);
    TFantome* f = w->FenetreFantome();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Caption(), QStringLiteral("Ligne 3"));
    // Beside the press point, as wide as its text.
    EXPECT_EQ(f->x(), w->viewport()->mapToGlobal(p).x() + 3);
    EXPECT_EQ(f->width(), f->fontMetrics().horizontalAdvance(f->Caption()) + 10);
    QImage dedans = Capturer(*f);
    EXPECT_EQ(Pixel(dedans, 1, 1), QColor(0, 0, 0x80));
    EXPECT_TRUE(ComparerReference(dedans, QStringLiteral("lists/widgets"), QStringLiteral("fantome-suppression")));

    Souris(*w, QEvent::MouseMove, QPoint(w->width() + 40, 20), Qt::LeftButton);
    const QImage dehors = Capturer(*f);
    EXPECT_EQ(Pixel(dehors, 1, 1), QColor(0xFF, 0, 0));
    // The text is white: some pixel has lost the ground's red for grey or white.
    bool texteBlanc = false;
    for (int y = 0; y < dehors.height(); ++y)
        for (int x = 0; x < dehors.width(); ++x)
            texteBlanc |= Pixel(dehors, x, y).green() > 0xC0;
    EXPECT_TRUE(texteBlanc);
    Souris(*w, QEvent::MouseButtonRelease, QPoint(w->width() + 40, 20), Qt::LeftButton);
    EXPECT_EQ(w->FenetreFantome(), nullptr);
    EXPECT_EQ(suppressions, 1);
}

// The title hint: a light yellow bubble with its tail under the pointed title, freed by the
// right button's release.
TEST_F(InteractionRendu, BulleDeTitre)
{
    auto w = Liste();
    TZubStringList& l = w->Liste();
    EnregistrerCurseursEcran();
    l.ShowZubHint = true;
    l.SetHintColParRangAffiche(2, QStringLiteral("Identifiant de connexion"));
    const QPoint titre = Centre(*w, 1, 0);
    Souris(*w, QEvent::MouseMove, titre, Qt::NoButton);
    EXPECT_EQ(w->viewport()->cursor().shape(), CurseurEcran(2).shape());
    Souris(*w, QEvent::MouseButtonPress, titre, Qt::RightButton);
    TFantome* f = w->FenetreFantome();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->FBulle && f->FAvecPointe);
    EXPECT_EQ(f->Caption(), QStringLiteral("Identifiant de connexion"));
    // The bubble's body is light yellow; its top left lies at the cell one row below.
    const QRect cellule = l.RectangleCellule(1, 0);
    EXPECT_EQ(f->x(), w->viewport()->mapToGlobal(QPoint(cellule.x() + cellule.width(), 0)).x());
    const QImage image = Capturer(*f);
    EXPECT_EQ(Pixel(image, image.width() / 2, 1), QColor(0xFF, 0xFF, 0xE1));
    EXPECT_EQ(Pixel(image, image.width() / 2, 0), QColor(0, 0, 0)); // the outline
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("lists/widgets"), QStringLiteral("bulle-titre")));
    Souris(*w, QEvent::MouseButtonRelease, titre, Qt::RightButton);
    EXPECT_EQ(w->FenetreFantome(), nullptr);
    EXPECT_FALSE(l.BulleAffichee());
}

// A double click edits through the in-place input over the cell: Enter validates and goes down,
// Escape ends the sequence.
TEST_F(InteractionRendu, EditionEnPlace)
{
    auto w = Liste(AvecModification);
    TZubStringList& l = w->Liste();
    std::vector<QString> saisis;
    std::vector<QRect> rectangles;
    auto* colonne = l.GetColParNum(3);
    ASSERT_NE(colonne, nullptr);
    static_cast<TInfoColonneCallbacks*>(colonne)->ProcedureEdition =
        [&](TZubStringList&, int32_t ACol, int32_t ARow, TypeToucheDeValidation& ATouche, bool& AContinuer) {
            QString texte = QStringLiteral("Nom %1").arg(ARow);
            QTimer::singleShot(0, w.get(), [&] {
                auto* editeur = w->viewport()->findChild<QLineEdit*>();
                ASSERT_NE(editeur, nullptr);
                rectangles.push_back(editeur->geometry());
                editeur->setText(editeur->text() + QStringLiteral("!"));
                QKeyEvent e(QEvent::KeyPress, saisis.empty() ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(editeur, &e);
            });
            const bool valide = SaisirDansCelluleListe(*w, ACol, ARow, 30, false, false, nullptr, ATouche, texte);
            AContinuer = valide;
            if (valide)
                saisis.push_back(texte);
        };
    Souris(*w, QEvent::MouseButtonPress, Centre(*w, 2, 2), Qt::LeftButton);
    Souris(*w, QEvent::MouseButtonRelease, Centre(*w, 2, 2), Qt::LeftButton);
    Souris(*w, QEvent::MouseButtonDblClick, Centre(*w, 2, 2), Qt::LeftButton);
    EXPECT_EQ(saisis, (std::vector<QString>{QStringLiteral("Nom 2!")}));
    ASSERT_EQ(rectangles.size(), 2u);
    EXPECT_EQ(rectangles[0], l.RectangleCellule(2, 2));
    EXPECT_EQ(rectangles[1], l.RectangleCellule(2, 3));
    EXPECT_EQ(l.GetLigneSelectionnee(1), 3u);
    EXPECT_EQ(l.OperationEnCours, 0);
    EXPECT_FALSE(l.EditionEnCours);
}

void ToucheVers(QWidget* ACible, int ATouche, Qt::KeyboardModifiers AModificateurs = Qt::NoModifier,
                const QString& ATexte = QString())
{
    QKeyEvent e(QEvent::KeyPress, ATouche, AModificateurs, ATexte);
    QCoreApplication::sendEvent(ACible, &e);
    QKeyEvent r(QEvent::KeyRelease, ATouche, AModificateurs, ATexte);
    QCoreApplication::sendEvent(ACible, &r);
}

// The keys a person types a name with stay in the cell's input: Shift, Caps Lock, a capital, an
// accent, a function key and the arrows the input does not use neither end it nor move the
// list; Enter then validates the whole name. The keyboard opens the input too: Enter and F2 on
// the selected row, or a character, which replaces the cell's text.
TEST_F(InteractionRendu, SaisieEnPlaceAuClavier)
{
    auto w = Liste(AvecModification);
    TZubStringList& l = w->Liste();
    std::vector<QString> saisis;
    std::vector<TListCoord> cellules;
    std::function<void(QLineEdit*)> frappe;
    auto* colonne = l.GetColParNum(3);
    ASSERT_NE(colonne, nullptr);
    static_cast<TInfoColonneCallbacks*>(colonne)->ProcedureEdition =
        [&](TZubStringList&, int32_t ACol, int32_t ARow, TypeToucheDeValidation& ATouche, bool& AContinuer) {
            cellules.push_back({ACol, ARow});
            QString texte = QStringLiteral("Durand");
            QTimer::singleShot(0, w.get(), [&] {
                auto* editeur = w->viewport()->findChild<QLineEdit*>();
                ASSERT_NE(editeur, nullptr);
                frappe(editeur);
            });
            const bool valide = SaisirDansCelluleListe(*w, ACol, ARow, 30, false, false, nullptr, ATouche, texte);
            AContinuer = false;
            if (valide)
                saisis.push_back(texte);
        };
    frappe = [&](QLineEdit* AEditeur) {
        AEditeur->setCursorPosition(int(AEditeur->text().size()));
        ToucheVers(AEditeur, Qt::Key_Shift, Qt::ShiftModifier);
        ToucheVers(AEditeur, Qt::Key_M, Qt::ShiftModifier, QStringLiteral("M"));
        ToucheVers(AEditeur, Qt::Key_CapsLock);
        ToucheVers(AEditeur, Qt::Key_A, Qt::NoModifier, QStringLiteral("A"));
        ToucheVers(AEditeur, Qt::Key_CapsLock);
        ToucheVers(AEditeur, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
        for (int t : {Qt::Key_F5, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Control, Qt::Key_Alt})
            ToucheVers(AEditeur, t);
        EXPECT_TRUE(SaisieEnCours());
        ToucheVers(AEditeur, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    };
    Souris(*w, QEvent::MouseButtonPress, Centre(*w, 2, 2), Qt::LeftButton);
    Souris(*w, QEvent::MouseButtonRelease, Centre(*w, 2, 2), Qt::LeftButton);
    Souris(*w, QEvent::MouseButtonDblClick, Centre(*w, 2, 2), Qt::LeftButton);
    EXPECT_EQ(saisis, (std::vector<QString>{QStringLiteral("DurandMAé")}));
    EXPECT_EQ(l.GetLigneSelectionnee(1), 2u);

    // From the keyboard, on the row selected by a click: Enter, F2, then a character.
    frappe = [&](QLineEdit* AEditeur) { ToucheVers(AEditeur, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); };
    Souris(*w, QEvent::MouseButtonPress, Centre(*w, 2, 4), Qt::LeftButton);
    Souris(*w, QEvent::MouseButtonRelease, Centre(*w, 2, 4), Qt::LeftButton);
    cellules.clear();
    saisis.clear();
    ToucheVers(w.get(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ToucheVers(w.get(), Qt::Key_F2);
    ToucheVers(w.get(), Qt::Key_L, Qt::ShiftModifier, QStringLiteral("L"));
    EXPECT_EQ(cellules, (std::vector<TListCoord>{{2, 4}, {2, 4}, {2, 4}}));
    EXPECT_EQ(saisis, (std::vector<QString>{QStringLiteral("Durand"), QStringLiteral("Durand"), QStringLiteral("L")}));
    EXPECT_EQ(l.OperationEnCours, 0);
    EXPECT_FALSE(l.EditionEnCours);
}

// The list's own hint goes to the hint manager, whose rules give grids the white rounded hint:
// the grid says it is one, its Qt class being no grid class of the rules.
TEST_F(InteractionRendu, TheListsHintShowsInTheWhiteRoundedHint)
{
    auto widget = Liste();
    widget->Liste().Hint = QStringLiteral("Un conseil");
    widget->Liste().ShowHint = true;
    THintManager hints;
    hints.SetDefautTypeHint(TClasseHint::TKXHintBulle);
    QWidget* vue = widget->viewport();
    EXPECT_EQ(hints.ClassePour(vue), TClasseHint::TKXHintArrondiBlanc);
    QHelpEvent aide(QEvent::ToolTip, QPoint(20, 20), vue->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(vue, &aide);
    ASSERT_NE(hints.HintAffiche(), nullptr);
    EXPECT_NE(dynamic_cast<TKXHintArrondiBlanc*>(hints.HintAffiche()), nullptr);
    EXPECT_EQ(static_cast<TKXHintArrondi*>(hints.HintAffiche())->Hint(), QStringLiteral("Un conseil"));
    hints.Masquer();
}

} // namespace
