// The check boxes, radio buttons, group boxes, in-place input, memo and Caps Lock label: their
// rules driven by synthetic events, and their look.

#include "platform/graphique/CouleursSysteme.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/BoiteMessage.h"
#include "skin/model/KXConstantes.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXDialogueFichiersQt.h"
#include "skin/widgets/KXGroupBox.h"
#include "skin/widgets/KXLabelVerrMaj.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXSkinMemoScrollBars.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/Saisies.h"
#include "skin/widgets/tests/EcranReelEssai.h"
#include "tests/support/Rendu.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>
#include <dlfcn.h>
#include <map>

using namespace orv;

// Named: the unity build joins the test files, whose anonymous helpers would clash.
namespace essai_saisie {

class Saisie : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
        SetEtatSaisie(0, true);
    }
    void TearDown() override { DefinirAfficheurErreurSaisie({}); }
};

void Souris(QWidget& AWidget, QEvent::Type AType, QPoint APoint = QPoint(5, 5))
{
    QMouseEvent e(AType, QPointF(APoint), AWidget.mapToGlobal(QPointF(APoint)), Qt::LeftButton,
                  AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&AWidget, &e);
}

void Cliquer(QWidget& AWidget)
{
    Souris(AWidget, QEvent::MouseButtonPress);
    Souris(AWidget, QEvent::MouseButtonRelease);
}

void Touche(QWidget& AWidget, QEvent::Type AType, int AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier,
            const QString& ATexte = QString())
{
    QKeyEvent e(AType, AKey, AMods, ATexte.isEmpty() && AKey == Qt::Key_Space ? QStringLiteral(" ") : ATexte);
    QCoreApplication::sendEvent(&AWidget, &e);
}

void Frapper(QWidget& AWidget, int AKey, const QString& ATexte = QString(),
             Qt::KeyboardModifiers AMods = Qt::NoModifier)
{
    Touche(AWidget, QEvent::KeyPress, AKey, AMods, ATexte);
    Touche(AWidget, QEvent::KeyRelease, AKey, AMods, ATexte);
}

TEST_F(Saisie, CaseACocherCycleEvenementsEtTaille)
{
    QWidget fiche;
    auto* c = new TKXCustomCheckBox(&fiche);
    int clics = 0;
    c->OnClick = [&](QObject*) { ++clics; };
    // Checked twice: the second does nothing; a grayed box set checked fires.
    c->SetChecked(true);
    c->SetChecked(true);
    EXPECT_EQ(clics, 1);
    c->SetState(TCheckBoxState::cbGrayed);
    EXPECT_FALSE(c->Checked());
    c->SetChecked(true);
    EXPECT_EQ(c->State(), TCheckBoxState::cbChecked);
    EXPECT_EQ(clics, 3);
    c->SetCheckedSansClic(false);
    EXPECT_EQ(clics, 3);

    // Three clicks with AllowGrayed: grayed, checked, unchecked, each told.
    c->SetAllowGrayed(true);
    clics = 0;
    const TCheckBoxState attendus[] = {TCheckBoxState::cbGrayed, TCheckBoxState::cbChecked,
                                       TCheckBoxState::cbUnchecked};
    for (TCheckBoxState e : attendus) {
        Cliquer(*c);
        EXPECT_EQ(c->State(), e);
    }
    EXPECT_EQ(clics, 3);
    // Space or Enter released with the focus click it; disabled, a click changes nothing.
    fiche.show();
    QApplication::setActiveWindow(&fiche);
    c->setFocus();
    ASSERT_TRUE(c->hasFocus());
    c->SetAllowGrayed(false);
    Frapper(*c, Qt::Key_Space);
    EXPECT_TRUE(c->Checked());
    Frapper(*c, Qt::Key_Return);
    EXPECT_FALSE(c->Checked());
    c->setEnabled(false);
    c->Click();
    EXPECT_FALSE(c->Checked());
    EXPECT_FALSE(c->ToucheAccelerateur());
    c->setEnabled(true);
    // The accelerator of "&Actif" is Alt+A; it clicks.
    c->SetCaption(QStringLiteral("&Actif"));
    ASSERT_NE(c->Raccourci(), nullptr);
    EXPECT_EQ(c->Raccourci()->key(), QKeySequence(Qt::ALT | Qt::Key_A));
    EXPECT_TRUE(c->ToucheAccelerateur());
    EXPECT_TRUE(c->Checked());

    // Sized to its caption: caption + 25 wide, max(11, h + 2) + 4 high; empty, 13 wide.
    const QFontMetrics fm(c->font());
    c->SetCaption(QStringLiteral("Avec les photos"));
    EXPECT_EQ(c->width(), fm.horizontalAdvance(QStringLiteral("Avec les photos")) + 25);
    EXPECT_EQ(c->height(), std::max(11, fm.height() + 2) + 4);
    c->SetCaption(QString());
    EXPECT_EQ(c->width(), 13);
}

TEST_F(Saisie, BoutonsRadioGroupesEtFocus)
{
    QWidget fiche;
    auto* edit = new QLineEdit(&fiche);
    TKXCustomRadioButton* r[3];
    for (auto*& b : r)
        b = new TKXCustomRadioButton(&fiche);
    auto* autre = new TKXCustomRadioButton(&fiche);
    autre->SetGroupeIndex(1);
    autre->SetChecked(true);
    int clics = 0;
    r[1]->OnClick = [&](QObject*) { ++clics; };
    r[0]->SetChecked(true);
    Cliquer(*r[1]);
    EXPECT_TRUE(r[1]->Checked());
    EXPECT_FALSE(r[0]->Checked());
    EXPECT_FALSE(r[2]->Checked());
    EXPECT_TRUE(autre->Checked()); // another group
    EXPECT_EQ(clics, 1);
    // Only the checked one of the group stays a tab stop.
    EXPECT_EQ(r[1]->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(r[0]->focusPolicy(), Qt::NoFocus);
    // Clicking a checked one: still checked, nothing told; Space does nothing.
    Cliquer(*r[1]);
    EXPECT_EQ(clics, 1);
    Frapper(*r[2], Qt::Key_Space);
    EXPECT_FALSE(r[2]->Checked());

    // The focus moving onto a radio button from an edit checks it.
    fiche.show();
    QApplication::setActiveWindow(&fiche);
    edit->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    r[2]->setFocusPolicy(Qt::StrongFocus);
    r[2]->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), r[2]);
    EXPECT_TRUE(r[2]->Checked());
    EXPECT_FALSE(r[1]->Checked());

    // Sized: caption + 23 wide.
    const QFontMetrics fm(r[0]->font());
    r[0]->SetCaption(QStringLiteral("Chaque jour"));
    EXPECT_EQ(r[0]->width(), fm.horizontalAdvance(QStringLiteral("Chaque jour")) + 23);
    EXPECT_EQ(r[0]->height(), std::max(11, fm.height() + 2) + 4);
}

TEST_F(Saisie, GroupesActivationBordureEtCase)
{
    TKXCustomGroupBox groupe;
    EXPECT_EQ(groupe.BorderWidth(), 10);
    groupe.SetBorderWidth(2);
    EXPECT_EQ(groupe.BorderWidth(), 3); // 1 + 0.3 x 8 rounded
    auto* panneau = new TKXSkinPanel(&groupe);
    panneau->SetGestionActivation(true);
    auto* interieur = new QLineEdit(panneau);
    auto* edit = new QLineEdit(&groupe);
    int activations = 0;
    groupe.SetSurActivation([&](QObject*) { ++activations; });
    groupe.setEnabled(false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(interieur->isEnabled());
    groupe.setEnabled(true);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(interieur->isEnabled());
    EXPECT_EQ(activations, 1);
    // The children keep clear of the caption band and the border.
    const QFontMetrics fm(groupe.font());
    EXPECT_EQ(groupe.contentsMargins().top(), 3 + fm.height());

    TKXCustomCheckBoxGroupBox cgb;
    cgb.SetCaption(QStringLiteral("Options"));
    int clics = 0;
    cgb.SetOnCBClick([&](QObject*) { ++clics; });
    cgb.SetCBChecked(true);
    EXPECT_EQ(clics, 1);
    EXPECT_TRUE(cgb.CaseACocher()->Checked());
    // A click on the caption's box toggles it once; a double click too.
    Cliquer(*cgb.CaseACocher());
    EXPECT_FALSE(cgb.CBChecked());
    EXPECT_EQ(clics, 2);
    Souris(*cgb.CaseACocher(), QEvent::MouseButtonPress);
    Souris(*cgb.CaseACocher(), QEvent::MouseButtonRelease);
    Souris(*cgb.CaseACocher(), QEvent::MouseButtonDblClick);
    Souris(*cgb.CaseACocher(), QEvent::MouseButtonRelease);
    EXPECT_TRUE(cgb.CBChecked());
    EXPECT_EQ(clics, 3);
    // A font lower than the box: the band is the box's 11.
    QFont petite = cgb.font();
    petite.setPixelSize(6);
    cgb.setFont(petite);
    EXPECT_EQ(cgb.HauteurBande(), 11);
}

// A list of 3 x 3 cells 40 x 18, for the in-place input.
class ListeFausse : public IListeCellules
{
public:
    explicit ListeFausse(QWidget* AControle) : FControle(AControle) {}
    QWidget* ControleListe() override { return FControle; }
    QRect RectangleCellule(int ACol, int ARow) const override { return QRect(ACol * 40, ARow * 18, 40, 18); }
    int GetRowHeights(int) const override { return 18; }
    QFont GetCanvasDessin() const override { return QFont(QStringLiteral("Arial"), 9); }
    uint8_t EtatInteraction() const override { return Etat; }
    uint8_t Etat = 0;

private:
    QWidget* FControle;
};

QLineEdit* Editeur(QWidget& AControle)
{
    const auto editeurs = AControle.findChildren<QLineEdit*>();
    return editeurs.isEmpty() ? nullptr : editeurs.last();
}

// Runs AAction on the editor once the input's loop runs.
void PendantSaisie(QWidget& AControle, std::function<void(QLineEdit&)> AAction)
{
    QTimer::singleShot(0, &AControle, [&AControle, AAction] {
        if (QLineEdit* e = Editeur(AControle))
            AAction(*e);
    });
}

TEST_F(Saisie, SaisieEnPlaceTermineeParToucheFocusEtProgramme)
{
    QWidget controle;
    controle.resize(200, 100);
    controle.show();
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;

    // Validated by Enter: the text typed comes back.
    QString texte = QStringLiteral("abc");
    PendantSaisie(controle, [](QLineEdit& e) {
        Frapper(e, Qt::Key_X, QStringLiteral("x"));
        Frapper(e, Qt::Key_Return);
    });
    EXPECT_TRUE(SaisirDansRectangle(&controle, QRect(10, 10, 80, 18), 0, false, false, nullptr, false, touche, texte));
    EXPECT_EQ(texte, QStringLiteral("xabc"));
    EXPECT_EQ(touche, TypeToucheDeValidation::tvRetour);
    EXPECT_EQ(ControleSaisieCourant(), nullptr);
    EXPECT_EQ(Editeur(controle), nullptr); // freed

    // Escape: not validated, the text left as it was.
    PendantSaisie(controle, [](QLineEdit& e) {
        Frapper(e, Qt::Key_Y, QStringLiteral("y"));
        Frapper(e, Qt::Key_Escape);
    });
    EXPECT_FALSE(SaisirDansRectangle(&controle, QRect(10, 10, 80, 18), 0, false, false, nullptr, false, touche, texte));
    EXPECT_EQ(texte, QStringLiteral("xabc"));

    // A focus loss validates; a required empty input it cancels.
    PendantSaisie(controle, [](QLineEdit& e) {
        QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&e, &sortie);
    });
    EXPECT_TRUE(SaisirDansRectangle(&controle, QRect(10, 10, 80, 18), 0, false, false, nullptr, false, touche, texte));
    EXPECT_EQ(GetEtatSaisie(), 25);
    QString vide;
    std::vector<QString> messages;
    DefinirAfficheurErreurSaisie([&](const QString&, const QString& ATexte) { messages.push_back(ATexte); });
    PendantSaisie(controle, [](QLineEdit& e) {
        Frapper(e, Qt::Key_Return); // ignored: required and empty
        QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&e, &sortie);
    });
    EXPECT_FALSE(SaisirDansRectangle(&controle, QRect(10, 10, 80, 18), 0, false, true, nullptr, true, touche, vide));
    // Enter on it says why it does not end, and the input goes on.
    EXPECT_EQ(messages, (std::vector<QString>{Saisies_RS_SaisieObligatoire()}));
    PendantSaisie(controle, [](QLineEdit& e) {
        Frapper(e, Qt::Key_Return);
        EXPECT_EQ(GetEtatSaisie(), 0);
        Frapper(e, Qt::Key_D, QStringLiteral("D"));
        Frapper(e, Qt::Key_Return);
    });
    EXPECT_TRUE(SaisirDansRectangle(&controle, QRect(10, 10, 80, 18), 0, false, true, nullptr, true, touche, vide));
    EXPECT_EQ(vide, QStringLiteral("D"));
    EXPECT_EQ(messages.size(), 2u);
    DefinirAfficheurErreurSaisie({});

    // Ended by the program: validated or cancelled.
    PendantSaisie(controle, [](QLineEdit&) { EXPECT_TRUE(TerminerSaisieEnCours(false)); });
    EXPECT_TRUE(SaisirDansRectangle(&controle, QRect(10, 10, 80, 18), 0, false, false, nullptr, false, touche, texte));
    PendantSaisie(controle, [](QLineEdit&) { EXPECT_TRUE(TerminerSaisieEnCours(true)); });
    EXPECT_FALSE(SaisirDansRectangle(&controle, QRect(10, 10, 80, 18), 0, false, false, nullptr, false, touche, texte));
    EXPECT_EQ(GetEtatSaisie(), 3);
    EXPECT_FALSE(TerminerSaisieEnCours(false)); // none runs any more
}

TEST_F(Saisie, SaisieEnPlaceControleDetruit)
{
    // The edited control freed while the loop runs: cancelled from outside, nothing touched.
    auto* controle = new QWidget;
    controle->resize(200, 100);
    controle->show();
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
    QString texte = QStringLiteral("abc");
    QTimer::singleShot(0, controle, [controle] { controle->deleteLater(); });
    EXPECT_FALSE(SaisirDansRectangle(controle, QRect(0, 0, 80, 18), 0, false, false, nullptr, false, touche, texte));
    EXPECT_EQ(GetEtatSaisie(), 3);
    EXPECT_EQ(texte, QStringLiteral("abc"));
    EXPECT_EQ(ControleSaisieCourant(), nullptr);
}

// Where the keys go once an input ends: back to the control that had them (the list whose cell
// was edited), not to the next control of the window's tab chain (in the main window, a button
// that the next Return presses). An input ended by a click on another control leaves the focus
// there; one opened while nothing had the focus gives it to the first control up from the cells.
TEST_F(Saisie, SaisieEnPlaceRendLeFocusALaListe)
{
    QWidget fenetre;
    fenetre.resize(300, 200);
    // First of the tab chain, as the start/stop button is in the main window.
    auto* bouton = new TKXbsSkinButton(&fenetre);
    bouton->setGeometry(0, 0, 80, 24);
    // A list takes the focus; its cells, edited in place, are a child that takes none.
    auto* liste = new QWidget(&fenetre);
    liste->setFocusPolicy(Qt::StrongFocus);
    liste->setGeometry(0, 30, 200, 100);
    auto* cellules = new QWidget(liste);
    cellules->setGeometry(0, 0, 200, 100);
    auto* autre = new QLineEdit(&fenetre);
    autre->setGeometry(0, 150, 100, 20);
    fenetre.show();
    QApplication::setActiveWindow(&fenetre);
    ListeFausse fausse(cellules);
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;

    enum class Genre { Texte, MotDePasse, Entier };
    struct Cas
    {
        const char* Nom;
        Genre Saisie;
        bool FocusAvant;
        std::function<void(QLineEdit&)> Fin;
        QWidget* Attendu;
    };
    const auto echap = [](QLineEdit& e) { Frapper(e, Qt::Key_Escape); };
    const auto entree = [](QLineEdit& e) {
        Frapper(e, Qt::Key_1, QStringLiteral("1"));
        Frapper(e, Qt::Key_Return);
    };
    const Cas cas[] = {
        {"text, Escape", Genre::Texte, true, echap, liste},
        {"text, Enter", Genre::Texte, true, entree, liste},
        {"text, ended by the program", Genre::Texte, true, [](QLineEdit&) { (void)TerminerSaisieEnCours(true); },
         liste},
        {"text, nothing focused before", Genre::Texte, false, echap, liste},
        {"text, a click on another control", Genre::Texte, true,
         [autre](QLineEdit&) { autre->setFocus(Qt::MouseFocusReason); }, autre},
        {"password, Enter", Genre::MotDePasse, true, entree, liste},
        {"integer, Escape", Genre::Entier, true, echap, liste},
        {"integer, Enter", Genre::Entier, true, entree, liste},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        if (c.FocusAvant)
            liste->setFocus(Qt::MouseFocusReason);
        else if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        PendantSaisie(*cellules, c.Fin);
        QString texte = QStringLiteral("abc");
        int valeur = 5;
        switch (c.Saisie) {
        case Genre::Texte:
            (void)SaisirDansCelluleListe(fausse, 1, 1, 10, false, false, nullptr, touche, texte);
            break;
        case Genre::MotDePasse:
            (void)SaisirMotDePasseDansCelluleListe(fausse, 1, 1, 10, false, nullptr, touche, texte);
            break;
        case Genre::Entier:
            (void)SaisirEntierDansRectangle(cellules, QRect(0, 0, 60, 18), false, 1, 100, true, false, nullptr,
                                            touche, valeur, nullptr, false, false);
            break;
        }
        EXPECT_EQ(Editeur(*cellules), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), c.Attendu)
            << (QApplication::focusWidget() == bouton ? "the button" : "elsewhere");
    }
}

// What raises while an input runs is shown in the application's error box (the input marks it
// in its state), not only written on the standard error.
TEST_F(Saisie, SaisieEnPlaceUneExceptionSAfficheDansUneBoite)
{
    QWidget controle;
    controle.resize(200, 100);
    controle.show();
    std::vector<QString> textes;
    const TypeRepondeurBoite avant = DefinirRepondeurBoite([&](const TypeBoiteMessage& ABoite) {
        textes.push_back(ABoite.Texte);
        return mrOk;
    });
    PendantSaisie(controle, [](QLineEdit& e) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { throw EConvertError(QStringLiteral("pendant la saisie")); },
            Qt::QueuedConnection);
        QTimer::singleShot(0, &e, [&e] { Frapper(e, Qt::Key_Escape); });
    });
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
    QString texte = QStringLiteral("abc");
    EXPECT_FALSE(SaisirDansRectangle(&controle, QRect(10, 10, 80, 18), 0, false, false, nullptr, false, touche, texte));
    DefinirRepondeurBoite(avant);
    EXPECT_EQ(textes, std::vector<QString>{QStringLiteral("pendant la saisie")});
}

TEST_F(Saisie, CelluleDeListeFacadeEtEntier)
{
    QWidget controle;
    controle.resize(200, 100);
    controle.show();
    ListeFausse liste(&controle);
    TypeToucheDeValidation touche = TypeToucheDeValidation::tvAucune;
    QString texte = QStringLiteral("ab");
    // While the list runs its own editing loop, Right at the end validates, as Enter.
    liste.Etat = EtatListeEditionEnCours;
    PendantSaisie(controle, [](QLineEdit& e) {
        EXPECT_EQ(e.geometry(), QRect(40, 18, 40, 18));
        e.setCursorPosition(0);
        Frapper(e, Qt::Key_Right); // moves the caret
        e.end(false);
        Frapper(e, Qt::Key_Right);
    });
    EXPECT_TRUE(SaisirDansCelluleListe(liste, 1, 1, 10, false, false, nullptr, touche, texte));
    EXPECT_EQ(touche, TypeToucheDeValidation::tvRetour);

    // A password: masked.
    PendantSaisie(controle, [](QLineEdit& e) {
        EXPECT_EQ(e.echoMode(), QLineEdit::Password);
        Frapper(e, Qt::Key_Return);
    });
    EXPECT_TRUE(SaisirMotDePasseDansCelluleListe(liste, 0, 0, 20, false, nullptr, touche, texte));

    // Through a facade: its edit zone; refused while another input runs.
    TKXbsSkinPanelEdit panneau(&controle);
    panneau.setGeometry(0, 50, 100, 20);
    panneau.show();
    PendantSaisie(panneau, [&](QLineEdit& e) {
        EXPECT_EQ(e.geometry(), panneau.GetRectEdition());
        QString autre;
        TypeToucheDeValidation t2;
        EXPECT_FALSE(SaisirDansFacade(&panneau, 0, false, false, nullptr, t2, autre));
        // The running one was validated by that.
        EXPECT_EQ(GetEtatSaisie(), 25);
    });
    EXPECT_TRUE(SaisirDansFacade(&panneau, 0, false, false, nullptr, touche, texte));

    // An integer bounded 1 to 100: a fourth digit refused; 0 taken while typing, refused on
    // Enter with the range message, the input going on; then 42.
    QStringList messages;
    DefinirAfficheurErreurSaisie(
        [&](const QString& ATitre, const QString& ATexte) { messages << ATitre + u'|' + ATexte; });
    int valeur = 5;
    PendantSaisie(controle, [](QLineEdit& e) {
        e.selectAll();
        Frapper(e, Qt::Key_1, QStringLiteral("1"));
        Frapper(e, Qt::Key_0, QStringLiteral("0"));
        Frapper(e, Qt::Key_0, QStringLiteral("0"));
        Frapper(e, Qt::Key_0, QStringLiteral("0"));
        EXPECT_EQ(e.text(), QStringLiteral("100"));
        e.setFocus();
        e.selectAll();
        Frapper(e, Qt::Key_0, QStringLiteral("0"));
        EXPECT_EQ(e.text(), QStringLiteral("0"));
        Frapper(e, Qt::Key_Return);
        QTimer::singleShot(0, &e, [&e] {
            e.selectAll();
            Frapper(e, Qt::Key_4, QStringLiteral("4"));
            Frapper(e, Qt::Key_2, QStringLiteral("2"));
            Frapper(e, Qt::Key_Return);
        });
    });
    EXPECT_TRUE(SaisirEntierDansRectangle(&controle, QRect(0, 0, 60, 18), false, 1, 100, true, false, nullptr, touche,
                                          valeur, nullptr, false, false));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Saisie incorrecte|Le nombre saisi doit être compris entre 1 et 100."));
    EXPECT_EQ(valeur, 42);
}

TEST_F(Saisie, MemoLimitesCollageEtMenu)
{
    QStringList messages;
    DefinirAfficheurErreurSaisie([&](const QString&, const QString& ATexte) { messages << ATexte; });
    TKXSkinMemoScrollBars memo;
    memo.resize(200, 80);
    memo.SetNombreMaxLignes(3);
    memo.SetText(QStringLiteral("un\ndeux\ntrois"));
    TMemoArrondi& m = *memo.Memo();
    QTextCursor c = m.textCursor();
    c.setPosition(1); // line 1
    m.setTextCursor(c);
    Frapper(m, Qt::Key_Return);
    EXPECT_EQ(m.textCursor().blockNumber(), 1);
    EXPECT_EQ(m.textCursor().positionInBlock(), 0);
    c.movePosition(QTextCursor::End);
    m.setTextCursor(c);
    c.movePosition(QTextCursor::StartOfBlock);
    m.setTextCursor(c);
    Frapper(m, Qt::Key_Return);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("3 lignes maximum."));
    EXPECT_TRUE(m.textCursor().atBlockEnd());
    EXPECT_EQ(memo.Text(), QStringLiteral("un\ndeux\ntrois"));

    // Ten characters a line: an eleventh refused; 4 pasted into 7 refused with the message,
    // 3 pasted; a paste at the start keeps what follows.
    memo.SetNombreMaxLignes(0);
    memo.SetNombreMaxCaracteresParLigne(10);
    memo.SetText(QStringLiteral("abcdefg"));
    c = m.textCursor();
    c.movePosition(QTextCursor::End);
    m.setTextCursor(c);
    QApplication::clipboard()->setText(QStringLiteral("1234"));
    m.paste();
    EXPECT_EQ(memo.Text(), QStringLiteral("abcdefg"));
    EXPECT_EQ(messages.last(), KXSkinMemoScrollBars_RS_MsgCollageImpossible());
    QApplication::clipboard()->setText(QStringLiteral("123"));
    m.paste();
    EXPECT_EQ(memo.Text(), QStringLiteral("abcdefg123"));
    Frapper(m, Qt::Key_Z, QStringLiteral("z"));
    EXPECT_EQ(memo.Text(), QStringLiteral("abcdefg123"));
    memo.SetText(QStringLiteral("a"));
    c = m.textCursor();
    c.setPosition(0);
    m.setTextCursor(c);
    QApplication::clipboard()->setText(QStringLiteral("xy"));
    m.paste();
    EXPECT_EQ(memo.Text(), QStringLiteral("xya"));
    memo.SetInterdireEvenementColler(true);
    m.paste();
    EXPECT_EQ(memo.Text(), QStringLiteral("xya"));

    // Delete joining 6 and 5 characters past 10: refused with the per-line message.
    memo.SetText(QStringLiteral("abcdef\nghijk"));
    c = m.textCursor();
    c.setPosition(6);
    m.setTextCursor(c);
    Frapper(m, Qt::Key_Delete);
    EXPECT_EQ(memo.Text(), QStringLiteral("abcdef\nghijk"));
    EXPECT_EQ(messages.last(), QStringLiteral("10 caractères maximum par ligne."));

    // Read-only: cut, paste and delete disabled in the context menu.
    memo.SetReadOnly(true);
    TKXPopupMenu* menu = m.ConstruireMenuContextuel();
    std::map<QString, bool> actifs;
    for (QAction* a : menu->actions())
        actifs[a->text()] = a->isEnabled();
    EXPECT_FALSE(actifs[KXbsUtils_RS_Couper()]);
    EXPECT_FALSE(actifs[KXbsUtils_RS_Coller()]);
    EXPECT_FALSE(actifs[KXbsUtils_RS_Supprimer()]);
    EXPECT_TRUE(actifs[KXbsUtils_RS_SelectionnerTout()]);

    // A vertical bar kept shown: disabled for a short text, enabled for a long one.
    memo.SetScrollBars(TKXSkinMemoScrollBars::TScrollStyle::ssVertical);
    memo.SetScrollBarsTjsVisible(true);
    memo.SetNombreMaxCaracteresParLigne(0);
    memo.SetText(QStringLiteral("court"));
    memo.show();
    QApplication::processEvents();
    EXPECT_TRUE(memo.VScroll()->isVisible());
    EXPECT_FALSE(memo.VScroll()->isEnabled());
    QStringList lignes;
    for (int i = 0; i < 30; ++i)
        lignes << QStringLiteral("ligne %1").arg(i);
    memo.SetText(lignes.join(u'\n'));
    QApplication::processEvents();
    EXPECT_TRUE(memo.VScroll()->isEnabled());
}

TEST_F(Saisie, MemoABarreExterieure)
{
    QWidget fiche;
    fiche.resize(220, 80);
    auto* memo = new TKXSkinMemo(&fiche);
    memo->setGeometry(0, 0, 190, 60);
    auto* barre = new TKXbsSkinScrollBar(Qt::Vertical, &fiche);
    barre->setGeometry(195, 0, 17, 60);
    memo->SetVScrollBar(barre);
    memo->setPlainText(QStringLiteral("court"));
    fiche.show();
    QApplication::processEvents();
    EXPECT_FALSE(barre->isVisible());
    QStringList lignes;
    for (int i = 0; i < 30; ++i)
        lignes << QStringLiteral("ligne %1").arg(i);
    memo->setPlainText(lignes.join(u'\n'));
    QApplication::processEvents();
    EXPECT_TRUE(barre->isVisible());
    EXPECT_GT(barre->maximum(), 0);
    EXPECT_LT(memo->NombreLignesVisibles(), 30);
    // The bar scrolls the memo; a wheel step moves it one line, and the bar follows.
    barre->setValue(5);
    EXPECT_EQ(memo->PremiereLigneVisible(), 5);
    QWheelEvent roue(QPointF(10, 10), memo->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(memo->viewport(), &roue);
    EXPECT_EQ(memo->PremiereLigneVisible(), 6);
    EXPECT_EQ(barre->value(), 6);
}

TEST_F(Saisie, VerrMajEtFiltreDesDialogues)
{
    bool verrouillee = false;
    DefinirLecteurVerrMaj([&] { return verrouillee; });
    QWidget fiche;
    auto* label = new TKXLabelVerrMaj(&fiche);
    fiche.show();
    EXPECT_FALSE(label->isVisible());
    verrouillee = true;
    label->MAJVisibilite();
    EXPECT_TRUE(label->isVisible());
    DefinirLecteurVerrMaj({});
    EXPECT_FALSE(VerrMajActive());

    EXPECT_EQ(TExecuteurDialoguesQt::FiltreQt(QStringLiteral("Fichiers PDF|*pdf")),
              QStringLiteral("Fichiers PDF (*pdf)"));
    EXPECT_EQ(TExecuteurDialoguesQt::FiltreQt(QStringLiteral("Textes|*.txt;*.csv|Tous|*")),
              QStringLiteral("Textes (*.txt *.csv);;Tous (*)"));
    // A caption that names its patterns already keeps them once.
    EXPECT_EQ(TExecuteurDialoguesQt::FiltreQt(
                  QStringLiteral("Fichier texte (*.txt) |*.txt|Fichier CSV (*.csv) |*.csv|Autre format texte |*.*|")),
              QStringLiteral("Fichier texte (*.txt);;Fichier CSV (*.csv);;Autre format texte (*.*)"));
}

// The file dialog's list speaks French whatever the desktop's language: kinds, sizes and dates.
TEST_F(Saisie, DialogueFichiersEnFrancais)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(QDir(dossier.path()).mkdir(QStringLiteral("Cours")));
    QFile notes(dossier.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("douze octets");
    notes.close();
    // "128 octets" is wider than the English sample Qt sizes the column by.
    QFile cours(dossier.filePath(QStringLiteral("emploi-du-temps.xml")));
    ASSERT_TRUE(cours.open(QIODevice::WriteOnly));
    cours.write(QByteArray(128, 'x'));
    cours.close();
    QFile sansSuffixe(dossier.filePath(QStringLiteral("LISEZMOI")));
    ASSERT_TRUE(sansSuffixe.open(QIODevice::WriteOnly));
    sansSuffixe.close();

    std::map<QString, QStringList> lignes;
    QTimer::singleShot(0, qApp, [&] {
        QFileDialog* d = nullptr;
        ASSERT_TRUE(AttendreEvenements([&d] {
            d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return d != nullptr;
        }));
        // Closed whatever the checks find, so that a failing check cannot leave the dialog waiting.
        struct TFermeture
        {
            QFileDialog* Dialogue;
            ~TFermeture() { Dialogue->reject(); }
        } fermeture{d};
        QAbstractProxyModel* modele = d->proxyModel();
        ASSERT_NE(modele, nullptr);
        auto* fichiers = dynamic_cast<QFileSystemModel*>(modele->sourceModel());
        ASSERT_NE(fichiers, nullptr);
        const QModelIndex racine = fichiers->index(dossier.path());
        ASSERT_TRUE(AttendreEvenements([&] { return fichiers->rowCount(racine) == 4; }));
        const QModelIndex parent = modele->mapFromSource(racine);
        // The detail view shows the sizes, kinds, dates and their titles whole ("Dernière
        // modifica", "128…ets" and "16/12/… 09:21" were cut), the names keeping their room.
        d->setViewMode(QFileDialog::Detail);
        d->resize(520, 400);
        auto* vue = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(vue, nullptr);
        AttendreEvenements([] { return false; }, 200);
        QHeaderView* entete = vue->header();
        const QAbstractItemModel* affiche = vue->model();
        for (int c = 1; c < 4; ++c) {
            EXPECT_LE(entete->sectionSizeHint(c), entete->sectionSize(c)) << c;
            for (int r = 0; r < affiche->rowCount(vue->rootIndex()); ++r) {
                EXPECT_LE(vue->sizeHintForIndex(affiche->index(r, c, vue->rootIndex())).width(), entete->sectionSize(c))
                    << c << " " << affiche->index(r, c, vue->rootIndex()).data().toString().toStdString();
            }
        }
        EXPECT_GE(entete->sectionSize(0), 120);
        for (int r = 0; r < modele->rowCount(parent); ++r) {
            QStringList colonnes;
            for (int c = 1; c < 4; ++c)
                colonnes << modele->index(r, c, parent).data().toString();
            lignes[modele->index(r, 0, parent).data().toString()] = colonnes;
        }
    });
    TDemandeDialogueFichier demande;
    demande.RepertoireInitial = dossier.path();
    QString choisi;
    TExecuteurDialoguesQt executeur;
    EXPECT_FALSE(executeur.ChoisirFichier(demande, choisi));

    ASSERT_EQ(lignes.size(), 4u);
    EXPECT_EQ(lignes[QStringLiteral("emploi-du-temps.xml")].value(0), QStringLiteral("128 octets"));
    EXPECT_EQ(lignes[QStringLiteral("Cours")].value(0), QString());
    EXPECT_EQ(lignes[QStringLiteral("Cours")].value(1), QStringLiteral("Dossier"));
    EXPECT_EQ(lignes[QStringLiteral("notes.txt")].value(0), QStringLiteral("12 octets"));
    EXPECT_EQ(lignes[QStringLiteral("notes.txt")].value(1), QStringLiteral("Fichier txt"));
    EXPECT_EQ(lignes[QStringLiteral("LISEZMOI")].value(1), QStringLiteral("Fichier"));
    // The day before the month, in digits: no English month's name.
    const QString date = lignes[QStringLiteral("notes.txt")].value(2);
    EXPECT_EQ(date, QLocale(QLocale::French, QLocale::France)
                        .toString(QFileInfo(notes.fileName()).lastModified(), QLocale::ShortFormat));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}$")).match(date).hasMatch())
        << date.toStdString();
}

// The check boxes (three states, enabled, disabled, focused) and radio buttons on an Olive
// panel, one picture each family.
TEST_F(Saisie, RenduCasesEtRadios)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    const TJeuxCouleurs jeu = JeuCouleursOlive();
    for (const bool radio : {false, true}) {
        TKXSkinPanel sol;
        sol.resize(360, 80);
        sol.SetKXSkinData(&olive);
        std::vector<TKXCustomCBRB*> controles;
        const TCheckBoxState etats[] = {TCheckBoxState::cbUnchecked, TCheckBoxState::cbChecked,
                                        TCheckBoxState::cbGrayed};
        for (int ligne = 0; ligne < 3; ++ligne)
            for (int colonne = 0; colonne < (radio ? 2 : 3); ++colonne) {
                TKXCustomCBRB* c = radio ? static_cast<TKXCustomCBRB*>(new TKXSkinRadioButton(&sol))
                                         : static_cast<TKXCustomCBRB*>(new TKXSkinCheckBox(&sol));
                // One group per radio button, so that each keeps its state.
                if (auto* r = dynamic_cast<TKXCustomRadioButton*>(c))
                    r->SetGroupeIndex(ligne * 3 + colonne);
                c->move(4 + 118 * colonne, 4 + 25 * ligne);
                c->SetCaption(QStringLiteral("Option %1").arg(ligne * 3 + colonne));
                c->SetState(etats[colonne]);
                if (ligne == 1)
                    c->setEnabled(false);
                controles.push_back(c);
            }
        // The focus given before the window is activated: activation alone would give it to the
        // first radio button, which the focus checks.
        controles[size_t(radio ? 5 : 7)]->setFocus(Qt::TabFocusReason);
        sol.show();
        QApplication::setActiveWindow(&sol);
        QApplication::processEvents();
        const QImage image = Capturer(sol);
        const int a = HautCase(QFontMetrics(controles[0]->font()).height(), 11);
        const auto centre = [&](int AIndex) { return controles[size_t(AIndex)]->pos() + QPoint(6, a + 5); };
        // Enabled: white inside the grey frame, the mark in the set's dark colour; disabled:
        // the panel's colour inside, the mark grey.
        const QPoint vide = centre(0), plein = centre(1);
        EXPECT_EQ(Pixel(image, vide.x(), vide.y()), QColor(Qt::white)) << radio;
        EXPECT_EQ(Pixel(image, plein.x(), plein.y()), VersQColor(jeu.CouleurFoncee)) << radio;
        const int colonnes = radio ? 2 : 3;
        const QPoint videInactif = centre(colonnes), pleinInactif = centre(colonnes + 1);
        EXPECT_EQ(Pixel(image, videInactif.x(), videInactif.y()), VersQColor(jeu.CouleurLight)) << radio;
        EXPECT_EQ(Pixel(image, pleinInactif.x(), pleinInactif.y()), QColor(0xB3, 0xB3, 0xB3)) << radio;
        if (!radio) {
            // The frame, and the grayed box hatched: dark and white both inside its mark.
            EXPECT_EQ(Pixel(image, controles[0]->x() + 1, controles[0]->y() + a), QColor(0xB3, 0xB3, 0xB3));
            const QPoint g = controles[2]->pos() + QPoint(3, a + 2);
            int sombres = 0, blancs = 0;
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 7; ++x) {
                    const QColor p = Pixel(image, g.x() + x, g.y() + y);
                    sombres += p == VersQColor(jeu.CouleurFoncee);
                    blancs += p == QColor(Qt::white);
                }
            EXPECT_GT(sombres, 5);
            EXPECT_GT(blancs, 5);
        }
        EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"),
                                      radio ? QStringLiteral("boutons-radio") : QStringLiteral("cases-a-cocher")));
        sol.hide();
    }
}

TEST_F(Saisie, RenduGroupesMemoEditeurEtVerrMaj)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    const TJeuxCouleurs jeu = JeuCouleursOlive();
    {
        // A skinned group box and a disabled one with a check box caption.
        TKXSkinPanel sol;
        sol.resize(330, 90);
        sol.SetKXSkinData(&olive);
        auto* g = new TKXSkinGroupBox(&sol);
        g->setGeometry(5, 5, 150, 80);
        g->SetCaption(QStringLiteral("Paramètres"));
        auto* cg = new TKXSkinCheckBoxGroupBox(&sol);
        cg->setGeometry(170, 5, 150, 80);
        cg->SetCaption(QStringLiteral("Options"));
        cg->SetCBChecked(true);
        auto* dedans = new TKXSkinCheckBox(cg);
        dedans->SetCaption(QStringLiteral("Photos"));
        dedans->move(cg->contentsRect().topLeft());
        sol.show();
        const QImage image = Capturer(sol);
        const int h = QFontMetrics(g->font()).height();
        // The border in the set's middle colour starts half a line down; the caption hides it.
        EXPECT_EQ(Pixel(image, 5, 5 + 40), VersQColor(jeu.CouleurMoyen1));
        EXPECT_EQ(Pixel(image, 5 + 100, 5 + h / 2 + 3), VersQColor(jeu.CouleurMoyen1));
        EXPECT_NE(Pixel(image, 5 + 2, 5 + h / 2 + 3), VersQColor(jeu.CouleurMoyen1));
        // The caption's check box, checked, in the band.
        const QPoint marque = QPoint(170, 5) + cg->CaseACocher()->pos() +
                              QPoint(6, HautCase(QFontMetrics(cg->CaseACocher()->font()).height(), 11) + 5);
        EXPECT_EQ(Pixel(image, marque.x(), marque.y()), VersQColor(jeu.CouleurFoncee));
        EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("groupes")));
    }
    {
        // The memo with both bars, the vertical one enabled by a long text.
        TKXSkinPanel sol;
        sol.resize(200, 100);
        sol.SetKXSkinData(&olive);
        auto* m = new TKXSkinMemoScrollBars(&sol);
        m->setGeometry(5, 5, 190, 90);
        m->SetWordWrap(false);
        m->SetScrollBars(TKXSkinMemoScrollBars::TScrollStyle::ssBoth);
        m->SetScrollBarsTjsVisible(true);
        QStringList lignes;
        for (int i = 1; i <= 12; ++i)
            lignes << QStringLiteral("Ligne %1 d'un texte assez long pour passer le bord").arg(i);
        m->SetText(lignes.join(u'\n'));
        sol.show();
        QApplication::processEvents();
        const QImage image = Capturer(sol);
        EXPECT_TRUE(m->VScroll()->isVisible() && m->VScroll()->isEnabled());
        EXPECT_TRUE(m->HScroll()->isVisible() && m->HScroll()->isEnabled());
        // The one-pixel grey border around the memo.
        EXPECT_EQ(Pixel(image, 5 + 95, 5), QColor(0xB3, 0xB3, 0xB3));
        EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("memo-barres")));
    }
    {
        // The editor over a fake cell, its text selected.
        QWidget grille;
        grille.resize(160, 40);
        QPalette p = grille.palette();
        p.setColor(QPalette::Window, Qt::white);
        grille.setPalette(p);
        grille.setAutoFillBackground(true);
        grille.show();
        ListeFausse liste(&grille);
        QImage image;
        PendantSaisie(grille, [&](QLineEdit& e) {
            EXPECT_EQ(e.geometry(), QRect(40, 18, 40, 18));
            image = Capturer(grille);
            TerminerSaisieEnCours(true);
        });
        QString texte = QStringLiteral("Dupont");
        TypeToucheDeValidation touche;
        EXPECT_FALSE(SaisirDansCelluleListe(liste, 1, 1, 20, true, false, nullptr, touche, texte));
        ASSERT_FALSE(image.isNull());
        // Outside the cell the grid's white; inside, the selection's colour behind the text.
        EXPECT_EQ(Pixel(image, 20, 10), QColor(Qt::white));
        EXPECT_EQ(Pixel(image, 42, 26), grille.palette().color(QPalette::Highlight));
        EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("edition-en-place")));
    }
    {
        // The Caps Lock label with the lock read as on: its red text.
        DefinirLecteurVerrMaj([] { return true; });
        QWidget sol;
        sol.resize(200, 22);
        auto* label = new TKXLabelVerrMaj(&sol);
        label->move(4, 4);
        sol.show();
        QApplication::processEvents();
        const QImage image = Capturer(sol);
        DefinirLecteurVerrMaj({});
        int rouges = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = Pixel(image, x, y);
                rouges += c.red() > 180 && c.green() < 90 && c.blue() < 90;
            }
        EXPECT_GT(rouges, 20);
        EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("verr-maj")));
    }
}

// On a real X server (the Xvfb display of "skin_menu_contour_xvfb"): the platform's reader
// follows the lock, switched on and off here through XKB.
TEST(VerrMajEcranReel, LecteurX11)
{
    if (!SurEcranReelXvfb()) {
        GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R skin_menu_contour_xvfb)";
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    using TLock = int (*)(Display*, unsigned, unsigned, unsigned);
    using TSync = int (*)(Display*, int);
    const auto verrouiller = reinterpret_cast<TLock>(dlsym(RTLD_DEFAULT, "XkbLockModifiers"));
    const auto synchroniser = reinterpret_cast<TSync>(dlsym(RTLD_DEFAULT, "XSync"));
    ASSERT_TRUE(verrouiller && synchroniser);
    DefinirLecteurVerrMaj({});
    const unsigned clavier = 0x0100, verrou = 1 << 1;
    verrouiller(x11->display(), clavier, verrou, verrou);
    synchroniser(x11->display(), 0);
    EXPECT_TRUE(VerrMajActive());
    verrouiller(x11->display(), clavier, verrou, 0);
    synchroniser(x11->display(), 0);
    EXPECT_FALSE(VerrMajActive());
}

} // namespace essai_saisie
