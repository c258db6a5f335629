// The table viewer's window over the viewer's rules: the keys it takes wherever the focus is, the
// search, join and column panels, the widths, the grid's note, colour and date drawing, and the
// CSV export through its dialog. Driven as a person would (keys, buttons, menu actions) and
// checked on the viewer's state.

#include "admin/widgets/FicheBaseXiOverview.h"
#include "admin/model/ApercuBaseXiExemple.h"
#include "controller/tests/MessagesFactices.h"
#include "platform/rtl/Couleur.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/BoiteMessage.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <deque>
#include <functional>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// A table of the values a grid draws besides text: colours, dates and times.
struct TypeNuancierFiche
{
    // Each field type meets a different drawing path in the grid: the number and name as plain
    // text, Couleur as a swatch, and the last three as a date, a time and both together. Left at
    // their defaults, the three dates stand for "unset", which the second row of the drawing test
    // relies on.
    uint32_t Ident = 0;
    QString Nom;
    TColor Couleur;
    TDate Jour;
    TTime Heure;
    TDateTime Moment;
    bool operator==(const TypeNuancierFiche&) const = default;
};
// The names listed here come back as the column titles that the drawing test looks up, so renaming
// a field means changing the strings in that test too.
ORV_DECRIRE_ENREGISTREMENT(TypeNuancierFiche, (Ident, Nom, Couleur, Jour, Heure, Moment))

class TXiNuanciersFiche : public TXiClientServeur<TypeNuancierFiche>
{};

// The smallest base the viewer can be given: one table, created and registered in CreerTables. The
// drawing test uses Nuanciers straight after Creer returns, so it counts on CreerTables having run
// by then; before that the pointer is null.
class TBaseNuanciersFiche : public TBaseXi
{
public:
    TBaseNuanciersFiche() : TBaseXi(0) {}
    void CreerTables() override
    {
        Nuanciers = Creer<TXiNuanciersFiche>();
        AjouterTable(Nuanciers);
    }
    TXiNuanciersFiche* Nuanciers = nullptr;
};

class FicheApercuTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ApplicationRendu(); }
    void SetUp() override
    {
        ApplicationRendu();
        // SetUp also runs again inside the key test's loop. The window holds a pointer to the
        // base, so the old window has to go before the next line replaces the base under it. On
        // the first run there is no window and this does nothing.
        Fiche.reset();
        Base = CreerBaseApercuExemple();
        Fiche = std::make_unique<TFicheBaseXiOverview>(Base.get());
        // The unique_ptr owns the window. If closing it deleted it as well, the object would be
        // destroyed twice.
        Fiche->setAttribute(Qt::WA_DeleteOnClose, false);
        TDialoguesApercuBaseXi dialogues;
        // Records the question as title|prompt|default, then hands out the next prepared answer.
        // With no answer left it returns nullopt, as a person cancelling would, so a test that
        // prepares nothing cannot hang on a modal dialog.
        dialogues.DemanderTexte = [this](const QString& ATitre, const QString& AInvite,
                                         const QString& ADefaut) -> std::optional<QString> {
            Questions.push_back(ATitre + u'|' + AInvite + u'|' + ADefaut);
            if (Reponses.empty())
                return std::nullopt;
            const QString r = Reponses.front();
            Reponses.pop_front();
            return r;
        };
        // Keeps the file name the window proposed and returns whatever path the test has set. A
        // FichierChoisi left unset plays the cancelled dialog.
        dialogues.ChoisirFichierCSV = [this](const QString& ANom) {
            NomsProposes << ANom;
            return FichierChoisi;
        };
        // Notes the file without launching a program for it.
        dialogues.OuvrirFichier = [this](const QString& AFichier) { Ouverts << AFichier; };
        Fiche->SetDialogues(std::move(dialogues));
        // The size and the show matter to the tests: isVisible() is false for a child of a hidden
        // window, click points come from visualRect, and the note's limits are compared with the
        // grid's own size.
        Fiche->resize(900, 400);
        Fiche->show();
        // Five trainees are loaded, displayed in this order: 0 Durand, 1 Martin, 2 Bernard, 3
        // Petit, 4 Robert. Column 0 is the row number and column 2 the name. The literal positions
        // used throughout the tests rest on this.
        Fiche->ChargerTable(Base->Stagiaires);
    }

    // Finds a child by its Qt object name and type. The check is an EXPECT because gtest's ASSERT
    // macros need a function returning void, so after a miss the test goes on with a null pointer
    // and the name in the log.
    template <class T>
    T* Controle(const QString& ANom)
    {
        T* c = Fiche->findChild<T*>(ANom);
        EXPECT_NE(c, nullptr) << ANom.toStdString();
        return c;
    }
    QTableView* Grille() { return Controle<QTableView>(u"StringGridContenu"_s); }

    // Looks the title up on each call, because a join inserts columns and shifts the indexes after
    // it. Returns -1 for an absent title, which the join test uses to show that a column is gone.
    int Colonne(const QString& ATitre)
    {
        const auto& c = Fiche->Apercu().Colonnes();
        for (size_t i = 0; i < c.size(); ++i)
            if (c[i].Titre == ATitre)
                return int(i);
        return -1;
    }

    // The names in display order after filtering, not those of all the loaded rows.
    QStringList Noms()
    {
        QStringList noms;
        const int nom = Colonne(u"Nom"_s);
        for (int i = 0; i < Fiche->Apercu().NombreAffichees(); ++i)
            noms << Fiche->Apercu().LigneAffichee(i).GetStrChamp(nom);
        return noms;
    }

    // Sends a press and then a release straight to the given widget, whichever one has the focus.
    // sendEvent is synchronous, so the effects can be checked as soon as this returns, and it does
    // not take ownership, so the events can live on the stack.
    static void Touche(QWidget* ACible, int ATouche, Qt::KeyboardModifiers AModificateurs = Qt::NoModifier,
                       const QString& ATexte = {})
    {
        QKeyEvent appui(QEvent::KeyPress, ATouche, AModificateurs, ATexte);
        QCoreApplication::sendEvent(ACible, &appui);
        QKeyEvent relache(QEvent::KeyRelease, ATouche, AModificateurs, ATexte);
        QCoreApplication::sendEvent(ACible, &relache);
    }

    // Matches the start of the text and returns the first hit, so the prefix must be long enough
    // to tell two entries apart. It does not go down into sub-menus, and gives null when nothing
    // matches.
    static QAction* Action(QMenu* AMenu, const QString& ADebut)
    {
        for (QAction* a : AMenu->actions())
            if (a->text().startsWith(ADebut))
                return a;
        return nullptr;
    }
    // Tries each menu of the bar in turn, skipping bar entries that have no menu.
    QAction* ActionMenus(const QString& ADebut)
    {
        for (QAction* m : Fiche->BarreMenus()->actions())
            if (QAction* a = m->menu() ? Action(m->menu(), ADebut) : nullptr)
                return a;
        return nullptr;
    }

    // Collects the message boxes the window raises and answers them with Gestion->Reponse, so none
    // waits for a click.
    TMessagesEnregistres Messages;
    // Declared before Fiche on purpose: members are destroyed in reverse order, so the window goes
    // before the base it points to.
    TObjetPossede<TBaseApercuExemple> Base;
    std::unique_ptr<TFicheBaseXiOverview> Fiche;
    // Answers for the text dialog, taken from the front, one for each question.
    std::deque<QString> Reponses;
    QStringList Questions;
    QStringList NomsProposes;
    QString FichierChoisi;
    QStringList Ouverts;
};

// ---- keys ------------------------------------------------------------------------------------

TEST_F(FicheApercuTest, TheWindowTakesItsKeysWhereverTheFocusIsButLeavesTextFieldsTheirEditing)
{
    // One key press and its expected effect. Avant prepares the viewer and may be null; Verifier
    // is called for each case and must be set.
    struct Cas
    {
        const char* Nom;
        const char* Cible; // object name of the widget the key goes to
        int Touche;
        Qt::KeyboardModifiers Modificateurs;
        std::function<void(TFicheBaseXiOverview&)> Avant;
        std::function<void(TFicheBaseXiOverview&)> Verifier;
    };
    const std::vector<Cas> cas{
        {"Ctrl+A selects every displayed row", "StringGridContenu", Qt::Key_A, Qt::ControlModifier, nullptr,
         [](TFicheBaseXiOverview& F) { EXPECT_EQ(F.Apercu().LignesSelectionnees().size(), 5u); }},
        {"Ctrl+A in the table search field stays the field's", "EdSearchTable", Qt::Key_A, Qt::ControlModifier, nullptr,
         [](TFicheBaseXiOverview& F) { EXPECT_TRUE(F.Apercu().LignesSelectionnees().empty()); }},
        {"Ctrl+Z shows every row again", "StringGridContenu", Qt::Key_Z, Qt::ControlModifier,
         [](TFicheBaseXiOverview& F) { F.Apercu().FiltrerParValeurs(2, u"Martin"_s, true); },
         [](TFicheBaseXiOverview& F) { EXPECT_EQ(F.Apercu().NombreAffichees(), 5); }},
        {"Ctrl+keypad plus keeps the selection", "StringGridContenu", Qt::Key_Plus,
         Qt::ControlModifier | Qt::KeypadModifier,
         [](TFicheBaseXiOverview& F) {
             // Rows 0 and 3 are selected, so keeping the selection leaves 2 of the 5 rows.
             TApercuBaseXi& A = F.Apercu();
             A.SelectionnerSeule(0);
             A.BasculerSelection(3);
         },
         [](TFicheBaseXiOverview& F) { EXPECT_EQ(F.Apercu().NombreAffichees(), 2); }},
        {"Ctrl+keypad minus removes the selection", "LVTables", Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier,
         [](TFicheBaseXiOverview& F) { F.Apercu().SelectionnerSeule(0); },
         [](TFicheBaseXiOverview& F) { EXPECT_EQ(F.Apercu().NombreAffichees(), 4); }},
        {"Ctrl+C copies the selected rows whole", "StringGridContenu", Qt::Key_C, Qt::ControlModifier,
         [](TFicheBaseXiOverview& F) {
             // Row 1 alone, then the range extended to row 2: Martin and Bernard.
             TApercuBaseXi& A = F.Apercu();
             A.SelectionnerSeule(1);
             A.SelectionnerPlage(2);
         },
         [](TFicheBaseXiOverview&) {
             // Exactly two pieces also shows that no line break follows the last row, since split
             // would then give a third, empty piece.
             const QStringList lignes = QGuiApplication::clipboard()->text().split(u"\r\n"_s);
             ASSERT_EQ(lignes.size(), 2);
             EXPECT_TRUE(lignes[0].contains(u"Martin"_s));
             EXPECT_TRUE(lignes[1].contains(u"Bernard"_s));
         }},
        {"Ctrl+C copies the current column's shown text once whole rows are off", "StringGridContenu", Qt::Key_C,
         Qt::ControlModifier,
         [](TFicheBaseXiOverview& F) {
             // The option is looked for in all the menus by its exact text. setChecked emits
             // toggled but not triggered, unlike a click, so the window must follow the state
             // itself.
             for (QAction* m : F.BarreMenus()->actions())
                 for (QAction* a : m->menu()->actions())
                     if (a->text() == u"Copier lignes entières"_s)
                         a->setChecked(false);
             // Rows 1 and 3, Martin and Petit, with a gap between them: the copy has to follow the
             // selection, not a range.
             F.Apercu().SelectionnerSeule(1);
             F.Apercu().BasculerSelection(3);
             F.Actualiser();
             auto* grille = F.findChild<QTableView*>(u"StringGridContenu"_s);
             // The current cell sits on row 0, which is not selected. It decides the column to
             // copy, here the name, and must add no row: Durand is absent from the expected text.
             grille->setCurrentIndex(F.Modele().index(0, 2));
         },
         [](TFicheBaseXiOverview&) { EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Martin\r\nPetit"_s); }},
        {"F8 turns the grid's note on", "StringGridContenu", Qt::Key_F8, Qt::NoModifier, nullptr,
         [](TFicheBaseXiOverview& F) { EXPECT_TRUE(F.BulleActive()); }},
        {"F12 keeps the window above the others, still shown", "LVTables", Qt::Key_F12, Qt::NoModifier, nullptr,
         [](TFicheBaseXiOverview& F) {
             // Qt hides a window when its flags are changed, so the visibility is checked as well
             // as the flag: the window has to show itself again.
             EXPECT_TRUE(F.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
             EXPECT_TRUE(F.isVisible());
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A new base and window for each case, so that a selection, a filter or an option set by
        // one does not reach the next. gtest has already called SetUp once, so the first case
        // replaces an unused window.
        SetUp();
        if (c.Avant) {
            c.Avant(*Fiche);
        }
        // The target is looked up after SetUp, since the widgets of the previous case no longer
        // exist.
        Touche(Controle<QWidget>(QString::fromUtf8(c.Cible)), c.Touche, c.Modificateurs);
        c.Verifier(*Fiche);
    }
}

TEST_F(FicheApercuTest, BackspaceGoesBackExceptInATextField)
{
    // A jump along the workshop reference: the history now leads back to the trainees.
    ASSERT_TRUE(Fiche->Apercu().Sauter(0, Colonne(u"Atelier"_s)).isEmpty());
    // The jump was made on the viewer directly, so the window has to be told to redraw from it.
    Fiche->Actualiser();
    ASSERT_EQ(Fiche->Apercu().Table(), Base->Ateliers);

    QLineEdit* recherche = Controle<QLineEdit>(u"EdSearchTable"_s);
    // setText leaves the cursor at the end, so one Backspace must turn "Ate" into "At". The table
    // staying the same shows that the key was not also taken as "go back".
    recherche->setText(u"Ate"_s);
    recherche->setFocus();
    Touche(recherche, Qt::Key_Backspace);
    EXPECT_EQ(recherche->text(), u"At"_s);
    EXPECT_EQ(Fiche->Apercu().Table(), Base->Ateliers);

    Touche(Grille(), Qt::Key_Backspace);
    EXPECT_EQ(Fiche->Apercu().Table(), Base->Stagiaires);
    // The trainee the jump left from is the found row again.
    EXPECT_EQ(Fiche->Apercu().LigneTrouvee(), 0);
    // Nothing is left to go back to: the key is not the window's any more.
    Touche(Grille(), Qt::Key_Backspace);
    EXPECT_EQ(Fiche->Apercu().Table(), Base->Stagiaires);
}

TEST_F(FicheApercuTest, F3FindsATableByPartOfItsNameAndEnterLoadsIt)
{
    Fiche->ChargerTable(nullptr);
    QLineEdit* recherche = Controle<QLineEdit>(u"EdSearchTable"_s);
    recherche->setText(u"ateli"_s);
    Touche(recherche, Qt::Key_F3);
    QTreeWidget* tables = Controle<QTreeWidget>(u"LVTables"_s);
    ASSERT_NE(tables->currentItem(), nullptr);
    EXPECT_EQ(tables->currentItem()->text(0), Base->Ateliers->ClassName());
    // No second match: the search starts again and nothing is chosen.
    Touche(tables, Qt::Key_F3);
    EXPECT_EQ(tables->currentItem(), nullptr);
    // From no choice, the search finds the same table again. Enter in the search field then loads
    // the chosen item.
    Touche(recherche, Qt::Key_F3);
    Touche(recherche, Qt::Key_Return);
    EXPECT_EQ(Fiche->Apercu().Table(), Base->Ateliers);

    // Ctrl+F5 reads the counts again and keeps the table shown.
    TypeAtelierExemple a;
    // Added to the table behind the window's back: the count and the rows on screen stay at two
    // until Ctrl+F5 reads them again.
    a.Nom = u"Vitrail"_s;
    Base->Ateliers->CreerArticle(&a);
    Touche(Grille(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(Fiche->Apercu().Table(), Base->Ateliers);
    EXPECT_EQ(Fiche->Apercu().NombreAffichees(), 3);
    // Without this flag the loop would pass even if the table had vanished from the list.
    bool trouve = false;
    for (int i = 0; i < tables->topLevelItemCount(); ++i)
        if (tables->topLevelItem(i)->text(0) == Base->Ateliers->ClassName()) {
            EXPECT_EQ(tables->topLevelItem(i)->text(1), u"3"_s);
            trouve = true;
        }
    EXPECT_TRUE(trouve);
}

TEST_F(FicheApercuTest, EscapeHidesTheNoteAndEveryPanel)
{
    // All three panels and the note are opened together, so that a single Escape has to close the
    // four of them.
    Fiche->OuvrirRecherche(Colonne(u"Nom"_s));
    Fiche->OuvrirJointure(Colonne(u"Atelier"_s));
    Fiche->AfficherChoixColonnes(true);
    Touche(Grille(), Qt::Key_F8);
    // Asks for the note directly at a point of the viewport, without the wait that follows a
    // resting mouse.
    Fiche->MontrerBulle(Grille()->viewport(), Grille()->visualRect(Fiche->Modele().index(0, 2)).center());
    for (const char* nom : {"PanelSearch", "PanelJoin", "PanelColumns", "HintGrille"}) {
        ASSERT_TRUE(Controle<QWidget>(QString::fromUtf8(nom))->isVisible()) << nom;
    }
    // Sent to the combo box, which handles keys of its own, to check that the window still gets
    // Escape from there.
    Touche(Controle<QWidget>(u"CBSearch"_s), Qt::Key_Escape);
    for (const char* nom : {"PanelSearch", "PanelJoin", "PanelColumns", "HintGrille"}) {
        EXPECT_FALSE(Controle<QWidget>(QString::fromUtf8(nom))->isVisible()) << nom;
    }
    // The button's text follows the panel: "<<" when closed, ">>" when open. Hiding the panel by
    // key must put it back too.
    EXPECT_EQ(Controle<QPushButton>(u"BtnColumns"_s)->text(), u"<<"_s);
}

TEST_F(FicheApercuTest, ClicksSelectOneRowCtrlTogglesShiftExtends)
{
    QTableView* grille = Grille();
    // Clicks the centre of a cell. The events go to the viewport, which is where a Qt item view
    // receives the mouse, and the release reports no button held, as a real one does.
    auto clic = [&](int APosition, int AColonne, Qt::KeyboardModifiers AModificateurs = Qt::NoModifier) {
        const QPoint point = grille->visualRect(Fiche->Modele().index(APosition, AColonne)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, point, grille->viewport()->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, AModificateurs);
            QCoreApplication::sendEvent(grille->viewport(), &e);
        }
    };
    // Read from the rows' own flags in ascending position, so the comparisons do not depend on the
    // order of the clicks.
    auto selection = [&] {
        std::vector<int32_t> s;
        for (int p = 0; p < Fiche->Apercu().NombreAffichees(); ++p)
            if (Fiche->Apercu().LigneAffichee(p).Selectionnee)
                s.push_back(p);
        return s;
    };
    clic(1, 2);
    EXPECT_EQ(selection(), (std::vector<int32_t>{1}));
    // Ctrl adds row 3 to row 1; the same key on row 1 then takes it out again and leaves 3.
    clic(3, 2, Qt::ControlModifier);
    EXPECT_EQ(selection(), (std::vector<int32_t>{1, 3}));
    clic(1, 2, Qt::ControlModifier);
    EXPECT_EQ(selection(), (std::vector<int32_t>{3}));
    // Shift on row 1 fills the range up to the remaining row 3, bringing in row 2, which was never
    // clicked.
    clic(1, 2, Qt::ShiftModifier);
    EXPECT_EQ(selection(), (std::vector<int32_t>{1, 2, 3}));
    // A click on the number cell of a selected row keeps the selection, for its row menu.
    clic(2, 0);
    EXPECT_EQ(selection(), (std::vector<int32_t>{1, 2, 3}));
    // Off the number column, a plain click drops the three rows and leaves its own.
    clic(4, 2);
    EXPECT_EQ(selection(), (std::vector<int32_t>{4}));
    // Selected rows are drawn grey with white text.
    EXPECT_EQ(Fiche->Modele().data(Fiche->Modele().index(4, 2), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(Qt::gray));
    EXPECT_EQ(Fiche->Modele().data(Fiche->Modele().index(4, 2), Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::white));
}

// ---- the search panel --------------------------------------------------------------------------

TEST_F(FicheApercuTest, TheSearchPanelStepsThroughMatchesAndIsolatesOrRemovesAValue)
{
    QMenu* menu = Fiche->MenuColonne(Colonne(u"Nom"_s));
    Action(menu, u"Rechercher"_s)->trigger();
    ASSERT_TRUE(Controle<QWidget>(u"PanelSearch"_s)->isVisible());
    QComboBox* valeurs = Controle<QComboBox>(u"CBSearch"_s);
    QStringList items;
    // The list is sorted by name, while the grid keeps the rows' own order (Durand, Martin,
    // Bernard...). The search below must follow the grid, not this list.
    for (int i = 0; i < valeurs->count(); ++i)
        items << valeurs->itemText(i);
    EXPECT_EQ(items, (QStringList{u"Bernard"_s, u"Durand"_s, u"Martin"_s, u"Petit"_s, u"Robert"_s}));
    QPushButton* chercher = Controle<QPushButton>(u"BtnSearch"_s);
    // With nothing typed there is no value to look for, remove or isolate, so the three buttons
    // are off.
    for (const char* b : {"BtnSearch", "BtnRemove", "BtnExtract"}) {
        EXPECT_FALSE(Controle<QPushButton>(QString::fromUtf8(b))->isEnabled()) << b;
    }

    // "ar" in Bernard and Martin: Enter steps to each, then to none, then starts again.
    valeurs->setEditText(u"ar"_s);
    EXPECT_TRUE(chercher->isEnabled());
    const int nom = Colonne(u"Nom"_s);
    QStringList trouvees;
    // Four steps for two matches. Martin comes before Bernard because he is higher in the grid;
    // the third step finds nothing and gives a negative row, and the fourth starts again at
    // Martin.
    for (int i = 0; i < 4; ++i) {
        Touche(valeurs->lineEdit(), Qt::Key_Return);
        // An index into all the loaded rows, not a displayed position, hence the lookup in
        // Lignes().
        const int32_t l = Fiche->Apercu().LigneTrouvee();
        trouvees << (l < 0 ? u"-"_s : Fiche->Apercu().Lignes()[size_t(l)].GetStrChamp(nom));
    }
    EXPECT_EQ(trouvees, (QStringList{u"Martin"_s, u"Bernard"_s, u"-"_s, u"Martin"_s}));
    // The found row is drawn highlighted.
    const auto& affichees = Fiche->Apercu().Affichees();
    // The model's rows are displayed positions, so the found row has to be turned into one through
    // Affichees(). The two numbers agree while nothing is filtered but part once rows are hidden.
    const int position =
        int(std::find(affichees.begin(), affichees.end(), Fiche->Apercu().LigneTrouvee()) - affichees.begin());
    EXPECT_EQ(Fiche->Modele().data(Fiche->Modele().index(position, 0), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(Qt::yellow));

    // Isolating and removing compare the whole value.
    valeurs->setEditText(u"Martin"_s);
    // Removes the rows whose name is exactly Martin; the four others keep their order.
    Controle<QPushButton>(u"BtnRemove"_s)->click();
    EXPECT_EQ(Noms(), (QStringList{u"Durand"_s, u"Bernard"_s, u"Petit"_s, u"Robert"_s}));
    valeurs->setEditText(u"Petit"_s);
    // Works on what the removal left and keeps Petit alone.
    Controle<QPushButton>(u"BtnExtract"_s)->click();
    EXPECT_EQ(Noms(), QStringList{u"Petit"_s});

    Controle<QPushButton>(u"BtnCloseSearch"_s)->click();
    EXPECT_FALSE(Controle<QWidget>(u"PanelSearch"_s)->isVisible());
    // Over no displayed row there is nothing to look for: the panel stays hidden.
    Fiche->Apercu().FiltrerParValeurs(nom, u"personne"_s, true);
    Fiche->Actualiser();
    // The filter kept the rows named "personne", and there are none, so this call has no value to
    // list.
    Fiche->OuvrirRecherche(nom);
    EXPECT_FALSE(Controle<QWidget>(u"PanelSearch"_s)->isVisible());
}

// ---- the column chooser and widths ---------------------------------------------------------

TEST_F(FicheApercuTest, TheColumnChooserHidesColumnsAndGivesThemTheirWidthBack)
{
    QPushButton* bascule = Controle<QPushButton>(u"BtnColumns"_s);
    EXPECT_FALSE(Controle<QWidget>(u"PanelColumns"_s)->isVisible());
    bascule->click();
    EXPECT_TRUE(Controle<QWidget>(u"PanelColumns"_s)->isVisible());
    EXPECT_EQ(bascule->text(), u">>"_s);

    QListWidget* choix = Controle<QListWidget>(u"CLBColumns"_s);
    // One entry for each column, in the same order, which is why a grid column number can index
    // the list below.
    ASSERT_EQ(choix->count(), int(Fiche->Apercu().Colonnes().size()));
    EXPECT_EQ(choix->item(0)->text(), u"Numero"_s);
    EXPECT_EQ(choix->item(0)->checkState(), Qt::Checked);
    // The number column is checked and its entry disabled, so it cannot be unticked by hand.
    EXPECT_FALSE(choix->item(0)->flags().testFlag(Qt::ItemIsEnabled));

    const int nom = Colonne(u"Nom"_s);
    // A width unlike the default of 100, so that getting it back cannot be mistaken for a reset.
    Grille()->setColumnWidth(nom, 150);
    // Changing the state in code raises the same itemChanged signal as a click, so the window
    // reacts as it would to a person.
    choix->item(nom)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(Grille()->isColumnHidden(nom));
    EXPECT_FALSE(Fiche->Apercu().Colonnes()[size_t(nom)].Cochee);
    // Any redraw in between must not lose the width.
    Fiche->Actualiser();
    // The list and its item are fetched again after the redraw instead of keeping earlier
    // pointers.
    Controle<QListWidget>(u"CLBColumns"_s)->item(nom)->setCheckState(Qt::Checked);
    EXPECT_FALSE(Grille()->isColumnHidden(nom));
    EXPECT_EQ(Grille()->columnWidth(nom), 150);

    Controle<QPushButton>(u"BtnUnCheckAll"_s)->click();
    for (int c = 0; c < Fiche->Modele().columnCount(); ++c) {
        // Column 0 is the exception: unchecking everything still leaves the row numbers on screen.
        EXPECT_EQ(Grille()->isColumnHidden(c), c != 0) << c;
    }
    Controle<QPushButton>(u"BtnCheckAll"_s)->click();
    for (int c = 0; c < Fiche->Modele().columnCount(); ++c) {
        EXPECT_FALSE(Grille()->isColumnHidden(c)) << c;
    }
    bascule->click();
    EXPECT_FALSE(Controle<QWidget>(u"PanelColumns"_s)->isVisible());
}

TEST_F(FicheApercuTest, WidthsFollowTheTextsWithinALimitOrAreForced)
{
    TypeStagiaireExemple s;
    // Far wider than the 400-pixel limit in any ordinary font, so the limit is what decides the
    // column's width.
    s.Nom = QString(300, u'W');
    s.Atelier = 1;
    Base->Stagiaires->CreerArticle(&s);
    // Loaded again so that the viewer takes in the row just created.
    Fiche->ChargerTable(Base->Stagiaires);
    const int numero = 0;
    const int nom = Colonne(u"Nom"_s);
    // Titles are measured with the header's font, which may differ from that of the cells.
    const QFontMetrics titres(Grille()->horizontalHeader()->font());

    // F6 fits the columns to the cell texts alone; F7, further down, takes the titles into account
    // as well. The number column shows the difference, its digits being shorter than "Numero".
    Touche(Grille(), Qt::Key_F6);
    const int minimaleNumero = Grille()->columnWidth(numero);
    // The number column's texts are narrower than its title; the long name stops at the limit.
    EXPECT_LT(minimaleNumero, titres.horizontalAdvance(u"Numero"_s));
    // The limit bears on the text, and up to 20 pixels of margin may come on top: the width must
    // lie between 400 and 420.
    EXPECT_LE(Grille()->columnWidth(nom), 400 + 20);
    EXPECT_GE(Grille()->columnWidth(nom), 400);
    Touche(Grille(), Qt::Key_F7);
    EXPECT_GE(Grille()->columnWidth(numero), titres.horizontalAdvance(u"Numero"_s));
    EXPECT_GT(Grille()->columnWidth(numero), minimaleNumero);

    // "Forcer largeurs": a text that is not an integer changes nothing.
    const int avant = Grille()->columnWidth(nom);
    // One answer is queued for one question. The recorded question then also checks the default
    // offered, 100.
    Reponses = {u"large"_s};
    ActionMenus(u"Forcer largeurs"_s)->trigger();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions.front(), u"Nouvelle largeur colonnes|Largeur|100"_s);
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages.front().Texte, u"Une valeur entière est attendue"_s);
    // The refusal must come before any column is touched, so the width is the one noted above.
    EXPECT_EQ(Grille()->columnWidth(nom), avant);
    Reponses = {u"60"_s};
    ActionMenus(u"Forcer largeurs"_s)->trigger();
    for (int c = 0; c < Fiche->Modele().columnCount(); ++c) {
        EXPECT_EQ(Grille()->columnWidth(c), 60) << c;
    }
    // The default changes with the columns, so a column added later also starts at 60. The join
    // test shows new columns taking that default.
    EXPECT_EQ(Grille()->horizontalHeader()->defaultSectionSize(), 60);
}

// ---- the join panel ------------------------------------------------------------------------

TEST_F(FicheApercuTest, TheJoinPanelJoinsTheCheckedFieldsAndRemovesAnUncheckedOneOnceConfirmed)
{
    const int atelier = Colonne(u"Atelier"_s);
    const int moyenne = Colonne(u"Moyenne"_s);
    // Set before the join to show that inserting columns does not disturb the widths of those
    // already there.
    Grille()->setColumnWidth(moyenne, 140);
    Action(Fiche->MenuColonne(atelier), u"Faire une jointure"_s)->trigger();
    ASSERT_TRUE(Controle<QWidget>(u"PanelJoin"_s)->isVisible());
    QComboBox* tables = Controle<QComboBox>(u"CBJoinTable"_s);
    // The reference column already decides which table is joined, so the table is shown but cannot
    // be changed.
    EXPECT_FALSE(tables->isEnabled());
    EXPECT_EQ(tables->currentText(), Base->Ateliers->ClassName());
    EXPECT_EQ(Controle<QLabel>(u"LblJoin"_s)->text(), u"Sélectionner les champs à afficher    >>"_s);
    QPushButton* joindre = Controle<QPushButton>(u"BtnJoin"_s);
    EXPECT_EQ(joindre->text(), u"Joindre les champs à droite de Atelier"_s);
    QTreeWidget* champs = Controle<QTreeWidget>(u"LVJoinFields"_s);
    // Searches the list on each call, so the items stay right when the panel is opened again and
    // filled anew. Gives null for an unknown field.
    auto champ = [&](const QString& ANom) -> QTreeWidgetItem* {
        for (int i = 0; i < champs->topLevelItemCount(); ++i)
            if (champs->topLevelItem(i)->text(0) == ANom)
                return champs->topLevelItem(i);
        return nullptr;
    };
    ASSERT_NE(champ(u"Nom"_s), nullptr);
    ASSERT_NE(champ(u"Ville"_s), nullptr);
    EXPECT_EQ(champ(u"Ville"_s)->text(1), TypeInfo<QString>()->Nom);

    champ(u"Nom"_s)->setCheckState(0, Qt::Checked);
    champ(u"Ville"_s)->setCheckState(0, Qt::Checked);
    // Enter goes to the grid, not the panel: while the panel is open, the key joins the checked
    // fields.
    Touche(Grille(), Qt::Key_Return);
    EXPECT_FALSE(Controle<QWidget>(u"PanelJoin"_s)->isVisible());
    // Joined columns are titled "#JOIN# field [table class]", which keeps the workshop's Nom apart
    // from the trainee's.
    const QString suffixe = u" [%1]"_s.arg(Base->Ateliers->ClassName());
    // The new columns stand directly to the right of the reference, in field order: Nom at +1,
    // Ville at +2.
    ASSERT_EQ(Colonne(u"#JOIN# Nom"_s + suffixe), atelier + 1);
    ASSERT_EQ(Colonne(u"#JOIN# Ville"_s + suffixe), atelier + 2);
    // Read on the first trainee: the value comes from the workshop that row refers to.
    EXPECT_EQ(Fiche->Apercu().LigneAffichee(0).GetStrChamp(atelier + 2), u"Lyon"_s);
    // The columns already there keep their width; the new ones get the default.
    EXPECT_EQ(Grille()->columnWidth(Colonne(u"Moyenne"_s)), 140);
    EXPECT_EQ(Grille()->columnWidth(atelier + 1), 100);

    // Opened again, the panel shows what is joined; unchecking asks first.
    Fiche->OuvrirJointure(atelier);
    EXPECT_EQ(champ(u"Nom"_s)->checkState(0), Qt::Checked);
    EXPECT_EQ(champ(u"Ville"_s)->checkState(0), Qt::Checked);
    // The answer is set before the box is ticked off, because the question is raised and settled
    // within setCheckState.
    Messages.Gestion->Reponse = mrCancel;
    champ(u"Ville"_s)->setCheckState(0, Qt::Unchecked);
    // A count of one also shows that putting the tick back after the refusal does not ask a second
    // time.
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages.back().Texte, u"Retirer la colonne de la visualisation ?"_s);
    EXPECT_EQ(Messages.Gestion->Messages.back().Titre, u"Suppression"_s);
    EXPECT_EQ(champ(u"Ville"_s)->checkState(0), Qt::Checked);
    EXPECT_EQ(Colonne(u"#JOIN# Ville"_s + suffixe), atelier + 2);
    // The same gesture, now accepted: Ville goes and Nom stays where it was.
    Messages.Gestion->Reponse = mrOk;
    champ(u"Ville"_s)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Colonne(u"#JOIN# Ville"_s + suffixe), -1);
    EXPECT_EQ(Colonne(u"#JOIN# Nom"_s + suffixe), atelier + 1);

    // Nothing newly checked: the button only closes the panel.
    const size_t colonnes = Fiche->Apercu().Colonnes().size();
    joindre->click();
    EXPECT_FALSE(Controle<QWidget>(u"PanelJoin"_s)->isVisible());
    EXPECT_EQ(Fiche->Apercu().Colonnes().size(), colonnes);
}

// ---- the grid's note -----------------------------------------------------------------------

// Records the texts a label paints: a load holds the thread, so only what is painted at once shows.
class TTextesPeints : public QObject
{
public:
    // The filter sees the label's events before the label does. Qt drops it when either object is
    // destroyed, so there is nothing to remove by hand.
    explicit TTextesPeints(QLabel* ALabel) : FLabel(ALabel) { ALabel->installEventFilter(this); }
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override
    {
        // Several paints of the same text count once. On an empty list value(-1) gives an empty
        // string instead of failing, so a first paint of an empty label is not recorded.
        if (AObjet == FLabel && AEvenement->type() == QEvent::Paint && Textes.value(Textes.size() - 1) != FLabel->text())
            Textes << FLabel->text();
        // False lets the event go on, so the label still paints itself.
        return false;
    }
    QStringList Textes;

private:
    QLabel* FLabel;
};

TEST_F(FicheApercuTest, ALoadPaintsItsStepsAndItsBarAsItGoes)
{
    auto* statut = Controle<QLabel>(u"EdStatus"_s);
    auto* barre = Controle<QProgressBar>(u"ProgressBar"_s);
    TTextesPeints peints(statut);
    QList<int> valeurs;
    int maximum = 0;
    // The bar is back at rest once the load returns, so its values and its range have to be caught
    // as they pass. The largest maximum seen is kept.
    QObject::connect(barre, &QProgressBar::valueChanged, [&](int AValeur) {
        valeurs << AValeur;
        maximum = std::max(maximum, barre->maximum());
    });
    // On the screen, as a person's window is by the time a table is chosen.
    QCoreApplication::processEvents();
    // The load runs to its end within this call: every text and value checked below was recorded
    // before it returned.
    Fiche->ChargerTable(Base->Ateliers);
    EXPECT_TRUE(peints.Textes.contains(u"Sérialisation table..."_s)) << peints.Textes.join(u'|').toStdString();
    EXPECT_TRUE(peints.Textes.contains(u"Découpage des données..."_s)) << peints.Textes.join(u'|').toStdString();
    // The bar went up to the table's rows and is back at rest, the status empty.
    EXPECT_EQ(maximum, Base->Ateliers->NombreArticles());
    EXPECT_TRUE(valeurs.contains(Base->Ateliers->NombreArticles()));
    EXPECT_EQ(barre->value(), 0);
    EXPECT_TRUE(statut->text().isEmpty());
}

TEST_F(FicheApercuTest, AVisualizerOfTheTestsOwnIsOfferedInTheColumnMenuAndShowsItsTexts)
{
    const int nom = Colonne(u"Nom"_s);
    // Asks for the column's menu again on each call, so that the entry reflects the viewer's
    // present state.
    auto sousMenu = [&](int AColonne) {
        QAction* a = Action(Fiche->MenuColonne(AColonne), u"Visualiseurs"_s);
        EXPECT_NE(a, nullptr);
        return a;
    };
    // The program adds none: the sub-menu is there, disabled.
    EXPECT_FALSE(sousMenu(nom)->isEnabled());

    // Wraps the text in angle brackets, so that a drawn value can be told from the raw one: Durand
    // becomes <Durand>.
    Fiche->Apercu().AjouterVisualiseur(
        {[](const QVariant& AValeur) { return u"<%1>"_s.arg(AValeur.toString()); }, 0, u"Chevrons"_s});
    QAction* visualiseurs = sousMenu(nom);
    ASSERT_TRUE(visualiseurs->isEnabled());
    ASSERT_NE(visualiseurs->menu(), nullptr);
    QAction* chevrons = Action(visualiseurs->menu(), u"Chevrons"_s);
    ASSERT_NE(chevrons, nullptr);
    EXPECT_FALSE(Action(Fiche->MenuColonne(nom), u"Annuler visualiseur"_s)->isEnabled());
    chevrons->trigger();
    // The row keeps its raw text while the visualizer is on. What changes is the text the model
    // shows.
    const QString premier = Fiche->Apercu().LigneAffichee(0).GetStrChamp(nom);
    EXPECT_EQ(Fiche->Modele().TexteAffiche(0, nom), u'<' + premier + u'>');
    // A reference column is not offered one; the shown texts go back through the menu.
    EXPECT_FALSE(sousMenu(Colonne(u"Atelier"_s))->isEnabled());
    QAction* annuler = Action(Fiche->MenuColonne(nom), u"Annuler visualiseur"_s);
    ASSERT_TRUE(annuler->isEnabled());
    annuler->trigger();
    EXPECT_EQ(Fiche->Modele().TexteAffiche(0, nom), premier);
}

TEST_F(FicheApercuTest, TheNoteShowsTheRawTextOrTheTitleOnlyWhileTurnedOn)
{
    QTableView* grille = Grille();
    QWidget* bulle = Controle<QScrollArea>(u"HintGrille"_s);
    const QPoint cellule = grille->visualRect(Fiche->Modele().index(1, Colonne(u"Nom"_s))).center();
    // The note is off by default, so asking for it must show nothing.
    Fiche->MontrerBulle(grille->viewport(), cellule);
    EXPECT_FALSE(bulle->isVisible());

    // The menu entry does the same as F8.
    ActionMenus(u"Activer le hint de grille"_s)->trigger();
    Fiche->MontrerBulle(grille->viewport(), cellule);
    ASSERT_TRUE(bulle->isVisible());
    // The scroll area is the frame, and the text is in the label inside it. The cast holds because
    // the widget was looked up as a QScrollArea.
    QLabel* texte = qobject_cast<QLabel*>(static_cast<QScrollArea*>(bulle)->widget());
    EXPECT_EQ(texte->text(), u"Martin"_s);
    EXPECT_LE(bulle->width(), grille->width());

    QHeaderView* titres = grille->horizontalHeader();
    // Five pixels in from the section's left edge, in the header viewport's own coordinates, to
    // land inside the Moyenne title.
    Fiche->MontrerBulle(titres->viewport(), QPoint(titres->sectionViewportPosition(Colonne(u"Moyenne"_s)) + 5, 5));
    EXPECT_EQ(texte->text(), u"Moyenne"_s);

    // A text taller than the grid scrolls within the grid's height; markup shows as typed.
    TypeStagiaireExemple s;
    // Each run of ten x becomes nine and a space, giving 400 words: the text can wrap into many
    // lines instead of being one endless word.
    s.Nom = u"<b>"_s + QString(4000, u'x').replace(u"xxxxxxxxxx"_s, u"xxxxxxxxx "_s);
    s.Atelier = 1;
    Base->Stagiaires->CreerArticle(&s);
    Fiche->ChargerTable(Base->Stagiaires);
    // The note was on, so the first press turns it off and the second on again.
    Touche(grille, Qt::Key_F8);
    Touche(grille, Qt::Key_F8);
    ASSERT_TRUE(Fiche->BulleActive());
    // Position 5 is the sixth row, the trainee just added after the five of the example.
    Fiche->MontrerBulle(grille->viewport(), grille->visualRect(Fiche->Modele().index(5, Colonne(u"Nom"_s))).center());
    ASSERT_TRUE(bulle->isVisible());
    EXPECT_TRUE(texte->text().startsWith(u"<b>"_s));
    // With plain text, "<b>" is shown as three characters and not read as bold.
    EXPECT_EQ(texte->textFormat(), Qt::PlainText);
    EXPECT_LE(bulle->height(), std::max(40, grille->height()));
    EXPECT_TRUE(static_cast<QScrollArea*>(bulle)->verticalScrollBar()->isVisible());

    // Turned off, the note goes.
    Touche(grille, Qt::Key_F8);
    EXPECT_FALSE(bulle->isVisible());

    // Resting the mouse on a cell brings the note without anything else.
    Touche(grille, Qt::Key_F8);
    const QPoint repos = grille->visualRect(Fiche->Modele().index(2, Colonne(u"Nom"_s))).center();
    QMouseEvent mouvement(QEvent::MouseMove, repos, grille->viewport()->mapToGlobal(repos), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(grille->viewport(), &mouvement);
    // The note must not come at once: it waits for the mouse to rest.
    EXPECT_FALSE(bulle->isVisible());
    // The wait ends as soon as the note shows. Five seconds is the point where the test gives up,
    // not the expected delay, and processEvents is what lets the window's timer fire meanwhile.
    QDeadlineTimer limite(5000);
    while (!bulle->isVisible() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(bulle->isVisible());
    EXPECT_EQ(texte->text(), u"Bernard"_s);
}

// ---- colours and dates ---------------------------------------------------------------------

TEST(FicheApercuDessin, ColoursAndDatesAreDrawnWhileDetectedAndTheirTextsReadBack)
{
    // This test stands outside the fixture, so it prepares the application itself before building
    // a window.
    ApplicationRendu();
    // The texts a date or colour cell may hold, as read back.
    struct CasTexte
    {
        // Texte is the cell's text and Jours the day count expected from it, with the time as a
        // fraction; nullopt means the text must not be taken for a date.
        QString Texte;
        std::optional<double> Jours;
    };
    // 14/12/2025 is day 46005, noon adds 0.5, and 18:00 alone is 18/24 = 0.75. The decimal sign is
    // a comma, and 31/02/2025 is refused instead of rolling over into March.
    for (const CasTexte& c : std::vector<CasTexte>{{u"0"_s, 0.0},
                                                   {u"46005,5"_s, 46005.5},
                                                   {u"14/12/2025"_s, 46005.0},
                                                   {u"14/12/2025 12:00:00"_s, 46005.5},
                                                   {u"18:00"_s, 0.75},
                                                   {u"31/02/2025"_s, std::nullopt},
                                                   {u"hier"_s, std::nullopt},
                                                   {u""_s, std::nullopt}}) {
        SCOPED_TRACE(c.Texte.toStdString());
        const std::optional<double> jours = JoursDepuisTexte(c.Texte);
        // Stops here if one side has a value and the other does not, so the comparison below has
        // both to read.
        ASSERT_EQ(jours.has_value(), c.Jours.has_value());
        if (jours) {
            EXPECT_DOUBLE_EQ(*jours, *c.Jours);
        }
    }
    // Red is in the lowest byte and blue in the third: 255 is 0x0000FF, pure red, and 16711680 is
    // 0xFF0000, pure blue. That is the reverse of the usual RGB order.
    EXPECT_EQ(CouleurDepuisTexte(u"255"_s), QColor(255, 0, 0));
    EXPECT_EQ(CouleurDepuisTexte(u"16711680"_s), QColor(0, 0, 255));
    EXPECT_FALSE(CouleurDepuisTexte(u"-16777201"_s)); // a system colour has no value of its own
    EXPECT_FALSE(CouleurDepuisTexte(u"rouge"_s));

    // Declared before the window, and so destroyed after it.
    TObjetPossede<TBaseNuanciersFiche> base(Creer<TBaseNuanciersFiche>());
    TypeNuancierFiche n;
    n.Nom = u"Rouge"_s;
    n.Couleur = TColor(0x0000FF);
    n.Jour = TDate(EncodeDate(2025, 12, 14));
    n.Heure = TTime(EncodeTime(18, 0, 0, 0));
    n.Moment = EncodeDateTime(2025, 12, 14, 8, 30, 0, 0);
    base->Nuanciers->CreerArticle(&n);
    // A row with its dates left unset and a system colour: what must be drawn as plain numbers,
    // without a swatch.
    TypeNuancierFiche vide;
    vide.Nom = u"Vide"_s;
    vide.Couleur = TColor(-16777201);
    base->Nuanciers->CreerArticle(&vide);

    TFicheBaseXiOverview fiche(base.get());
    // The window lives on the stack, so closing it must not delete it.
    fiche.setAttribute(Qt::WA_DeleteOnClose, false);
    fiche.ChargerTable(base->Nuanciers);
    auto colonne = [&](const QString& ATitre) {
        for (size_t i = 0; i < fiche.Apercu().Colonnes().size(); ++i)
            if (fiche.Apercu().Colonnes()[i].Titre == ATitre)
                return int(i);
        return -1;
    };
    // Reads what the model would give the grid for a cell and a role. The window does not need to
    // be shown for this.
    auto cellule = [&](int ALigne, const QString& ATitre, int ARole = Qt::DisplayRole) {
        return fiche.Modele().data(fiche.Modele().index(ALigne, colonne(ATitre)), ARole);
    };
    // The swatch is the decoration; the cell's text remains the number, 255, as checked below.
    EXPECT_EQ(cellule(0, u"Couleur"_s, Qt::DecorationRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(cellule(1, u"Couleur"_s, Qt::DecorationRole).isValid());
    EXPECT_EQ(cellule(0, u"Couleur"_s).toString(), u"255"_s);
    EXPECT_EQ(cellule(0, u"Jour"_s).toString(), u"14/12/2025"_s);
    EXPECT_EQ(cellule(0, u"Heure"_s).toString(), u"18:00:00"_s);
    EXPECT_EQ(cellule(0, u"Moment"_s).toString(), u"14/12/2025 08:30:00"_s);
    // An unset date is no date.
    EXPECT_EQ(cellule(1, u"Jour"_s).toString(), u"0"_s);
    EXPECT_EQ(cellule(1, u"Moment"_s).toString(), u"0"_s);
    // Detection goes by column: a text column gets no swatch.
    EXPECT_FALSE(cellule(0, u"Nom"_s, Qt::DecorationRole).isValid());

    // The two entries are found by their exact text in the "Visualiseurs" menu, and both must be
    // there before they are used.
    QAction* couleurs = nullptr;
    QAction* dates = nullptr;
    for (QAction* m : fiche.BarreMenus()->actions())
        if (m->text() == u"Visualiseurs"_s)
            for (QAction* a : m->menu()->actions()) {
                if (a->text() == u"Détecter les TColor"_s)
                    couleurs = a;
                if (a->text() == u"Détecter les TDatetime"_s)
                    dates = a;
            }
    ASSERT_TRUE(couleurs && dates);
    // Both detections start on, so triggering them once turns them off, and the cells fall back to
    // their raw numbers.
    couleurs->trigger();
    dates->trigger();
    EXPECT_FALSE(cellule(0, u"Couleur"_s, Qt::DecorationRole).isValid());
    EXPECT_EQ(cellule(0, u"Jour"_s).toString(), u"46005"_s);
    // The same 18:00 as above, now shown as its fraction of a day with a decimal comma.
    EXPECT_EQ(cellule(0, u"Heure"_s).toString(), u"0,75"_s);

    // A date column is wide enough for today's date and time whatever its cells hold.
    QTableView* grille = fiche.findChild<QTableView*>(u"StringGridContenu"_s);
    // Date detection is still off here, so the cells hold bare numbers; the width must
    // nevertheless leave room for a full date and time.
    fiche.CalculerLargeurs(false);
    EXPECT_GE(grille->columnWidth(colonne(u"Moment"_s)),
              grille->fontMetrics().horizontalAdvance(FormatDateTime(u"ddddd tt"_s, Now())));
}

// ---- CSV export ----------------------------------------------------------------------------

TEST_F(FicheApercuTest, TheExportAsksForTheFileWritesUtf8AndOpensItWhenAsked)
{
    TypeStagiaireExemple s;
    // The accented letter takes two bytes in UTF-8 and one in Latin-1, so finding its UTF-8 form
    // in the file settles the encoding.
    s.Nom = u"Lefèvre"_s;
    s.Atelier = 1;
    Base->Stagiaires->CreerArticle(&s);
    Fiche->ChargerTable(Base->Stagiaires);
    QAction* exporter = ActionMenus(u"Exporter CSV"_s);
    ASSERT_NE(exporter, nullptr);
    // The folder and what was exported into it are deleted when the test ends.
    QTemporaryDir dossier;

    // Cancelled: nothing written, nothing opened.
    exporter->trigger();
    // The dialog was reached, with the table's class name as the proposed file name; the
    // cancellation came after it.
    EXPECT_EQ(NomsProposes, QStringList{Base->Stagiaires->ClassName() + u".csv"_s});
    EXPECT_TRUE(Ouverts.isEmpty());

    FichierChoisi = dossier.filePath(u"stagiaires.csv"_s);
    exporter->trigger();
    QFile f(FichierChoisi);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();
    // The file begins with the UTF-8 byte order mark, by which a spreadsheet can recognise the
    // encoding.
    EXPECT_TRUE(octets.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(octets.contains(u"Lefèvre"_s.toUtf8()));
    // Byte for byte what the viewer produces with default options: the window adds and changes
    // nothing when writing.
    EXPECT_EQ(octets, Fiche->Apercu().ExporterCSV({}));
    EXPECT_EQ(Ouverts, QStringList{FichierChoisi});

    // The menu's options reach the file; with opening off nothing is opened.
    ActionMenus(u"Ouvrir à la fin de l'export"_s)->trigger();
    // Both options are flipped from their starting state: opening was on, exporting the filtered
    // rows was off.
    ActionMenus(u"Exporter aussi les lignes filtrées"_s)->trigger();
    Fiche->Apercu().FiltrerParValeurs(Colonne(u"Nom"_s), u"Martin"_s, true);
    Fiche->Actualiser();
    exporter->trigger();
    // A QFile that is already open cannot be opened again, and reopening starts the reading at the
    // top of the newly written content.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TypeOptionsExportCSV filtrees;
    // The same option as the one ticked in the menu, so the expected bytes include the rows the
    // Martin filter hides.
    filtrees.LignesFiltrees = true;
    EXPECT_EQ(f.readAll(), Fiche->Apercu().ExporterCSV(filtrees));
    // The one opening dates from the first export; this one added none.
    EXPECT_EQ(Ouverts.size(), 1);

    // A file that cannot be written is said so.
    FichierChoisi = dossier.filePath(u"absent/x.csv"_s);
    // The "absent" folder does not exist and the export does not create it, so the file cannot be
    // opened for writing.
    exporter->trigger();
    // One message in all: the exports before this one raised none.
    ASSERT_EQ(Messages.Gestion->Messages.size(), 1u);
    EXPECT_EQ(Messages.Gestion->Messages.front().Texte, u"Impossible d'écrire le fichier %1"_s.arg(FichierChoisi));

    // An empty grid asks nothing.
    Fiche->Apercu().FiltrerParValeurs(Colonne(u"Nom"_s), u"personne"_s, true);
    Fiche->Actualiser();
    // Emptied so that a name found afterwards could only come from the export below. A path is
    // still set, so it is the empty grid that stops the export, not a cancelled dialog.
    NomsProposes.clear();
    exporter->trigger();
    EXPECT_TRUE(NomsProposes.isEmpty());
}

} // namespace
