// Page "saisie": check boxes and radio buttons in their three states, enabled, disabled and
// focused; group boxes plain, skinned, disabled and with a check box caption; an in-place editor
// over a cell; the integer edit; the memo with both bars; the Caps Lock label (the lock read as
// on).

#include "Galerie.h"

#include "skin/model/KXConstantes.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXEditEntier.h"
#include "skin/widgets/KXGroupBox.h"
#include "skin/widgets/KXLabelVerrMaj.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXSkinMemoScrollBars.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/Saisies.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

using namespace orv;

namespace galerie {

namespace {

enum class Condition { Normal, Inactif, Focus };

// Qt gives a widget the focus only in the active window, so the window is activated first. The tab
// reason makes the focus arrive as it would from the keyboard.
void DonnerFocus(QWidget& AWidget)
{
    QApplication::setActiveWindow(AWidget.window());
    AWidget.setFocus(Qt::TabFocusReason);
}

QImage Case(bool ARadio, TCheckBoxState AEtat, Condition ACondition)
{
    // The skin data is handed to the panel by address, so it is declared before it and destroyed
    // after it. The box or button is a child of the panel and is deleted with it.
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel sol;
    sol.resize(120, 24);
    sol.SetKXSkinData(&olive);
    TKXCustomCBRB* c = nullptr;
    if (ARadio)
        c = new TKXSkinRadioButton(&sol);
    else {
        auto* cc = new TKXSkinCheckBox(&sol);
        // Allows the third state, cbGrayed. The radio branch has no such setting, and the page
        // doesn't ask for a grayed radio button.
        cc->SetAllowGrayed(true);
        c = cc;
    }
    c->move(3, 3);
    // The ampersand marks the letter that follows as the keyboard shortcut, drawn underlined
    // rather than as a character.
    c->SetCaption(ARadio ? QStringLiteral("Chaque &jour") : QStringLiteral("Avec les &photos"));
    c->SetState(AEtat);
    sol.show();
    if (ACondition == Condition::Inactif)
        c->setEnabled(false);
    // Comes after show(), because a hidden widget doesn't take the focus at once.
    if (ACondition == Condition::Focus) {
        DonnerFocus(*c);
        // A radio button taking the focus checks itself, as the keyboard's walk does: the picture
        // of an unchecked one with the focus puts its state back.
        c->SetState(AEtat);
    }
    QImage image = Capture(sol);
    sol.hide();
    return image;
}

// 0 is the plain box, 1 the skinned one, 2 the skinned one disabled, 3 the one with a check box as
// its caption. Values 1 and 2 share the default branch and part only at setEnabled near the end.
QImage Groupe(int AGenre)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel sol;
    sol.resize(200, 110);
    sol.SetKXSkinData(&olive);
    TKXCustomGroupBox* g = nullptr;
    switch (AGenre) {
    case 0: g = new TKXCustomGroupBox(&sol); break;
    case 3: {
        auto* cg = new TKXSkinCheckBoxGroupBox(&sol);
        cg->SetCBChecked(true);
        g = cg;
        break;
    }
    default: g = new TKXSkinGroupBox(&sol); break;
    }
    g->setGeometry(5, 5, 190, 100);
    g->SetCaption(QStringLiteral("Paramètres"));
    auto* c = new TKXSkinCheckBox(g);
    c->SetCaption(QStringLiteral("Avec les photos"));
    // contentsRect is read after the geometry and the caption are set, so the children are placed
    // inside the frame as it finally stands. The radio button sits 22 pixels below the check box.
    c->move(g->contentsRect().topLeft());
    auto* r = new TKXSkinRadioButton(g);
    r->SetCaption(QStringLiteral("Chaque jour"));
    r->SetChecked(true);
    r->move(g->contentsRect().topLeft() + QPoint(0, 22));
    // Disabling the box also disables the check box and the radio button inside it, as Qt does for
    // children.
    if (AGenre == 2)
        g->setEnabled(false);
    sol.show();
    QImage image = Capture(sol);
    sol.hide();
    return image;
}

// The editor laid over the second cell of a drawn grid, its text selected.
QImage EditionEnPlace()
{
    auto sol = SolBlanc(160, 40);
    auto* grille = new QWidget(sol.get());
    grille->setGeometry(0, 0, 160, 40);
    sol->show();
    QImage image;
    // Queued before the input starts, because SaisirDansRectangle returns only once the input
    // ends. The timer fires while it waits, takes the picture with the editor in place, then ends
    // the input so the call can return. Capturing locals by reference works because they are all
    // still alive during that wait.
    QTimer::singleShot(0, grille, [&] {
        QApplication::processEvents();
        image = Capture(*sol);
        TerminerSaisieEnCours(true);
    });
    QString texte = QStringLiteral("Dupont");
    TypeToucheDeValidation touche;
    SaisirDansRectangle(grille, QRect(60, 11, 80, 18), 30, true, false, nullptr, true, touche, texte);
    // The grid's lines under the editor's rectangle.
    QPainter p(&image);
    p.setPen(QColor(0xB3, 0xB3, 0xB3));
    // The editor's rectangle covers x 60 to 139 and y 11 to 28. The horizontals at 10 and 29 run
    // just above and below it, the vertical at 140 just right of it, and the one at 60 along its
    // first column of pixels. They are drawn on the captured image, not on the widget.
    for (int x : {0, 60, 140, 159})
        p.drawLine(x, 10, x, 29);
    p.drawLine(0, 10, 159, 10);
    p.drawLine(0, 29, 159, 29);
    p.setPen(Qt::black);
    p.drawText(QRect(2, 11, 56, 18), Qt::AlignVCenter, QStringLiteral("Nom"));
    sol->hide();
    return image;
}

QImage EditEntier(bool AIndefini)
{
    auto sol = SolBlanc(90, 26);
    auto* e = new TKXEditEntier(sol.get());
    e->setGeometry(5, 4, 80, 18);
    // The bounds are set before the value: -42 lies within -50 to 10, and the negative lower bound
    // makes room for the sign.
    e->SetBornes(true, -50, 10);
    if (AIndefini)
        e->AfficherIndefini(QString());
    else
        e->SetValeur(-42);
    return Capture(*sol);
}

QImage Memo(bool ALong)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinPanel sol;
    sol.resize(200, 100);
    sol.SetKXSkinData(&olive);
    auto* m = new TKXSkinMemoScrollBars(&sol);
    m->setGeometry(5, 5, 190, 90);
    // Without wrapping, a long line runs past the right edge and gives the horizontal bar
    // something to scroll.
    m->SetWordWrap(false);
    m->SetScrollBars(TKXSkinMemoScrollBars::TScrollStyle::ssBoth);
    // Keeps both bars in view even for the short text, whose two lines fit without scrolling.
    m->SetScrollBarsTjsVisible(true);
    QStringList lignes;
    // Twelve long lines overflow the 190 by 90 memo in both directions; two short ones overflow in
    // neither.
    const int n = ALong ? 12 : 2;
    for (int i = 1; i <= n; ++i)
        lignes << (ALong ? QStringLiteral("Ligne %1 d'un texte assez long pour passer le bord").arg(i)
                         : QStringLiteral("Ligne %1").arg(i));
    m->SetText(lignes.join(u'\n'));
    sol.show();
    QApplication::processEvents();
    QImage image = Capture(sol);
    sol.hide();
    return image;
}

QImage VerrMaj()
{
    // The lock's state comes from a replaceable reader. It is replaced before the label is
    // created, so the picture doesn't depend on the keyboard of the machine.
    DefinirLecteurVerrMaj([] { return true; });
    auto sol = SolBlanc(200, 22);
    auto* label = new TKXLabelVerrMaj(sol.get());
    label->move(4, 4);
    sol->show();
    QApplication::processEvents();
    QImage image = Capture(*sol);
    // Removes the reader once the image is taken; left in place, it would report the lock as on to
    // later users of it.
    DefinirLecteurVerrMaj({});
    return image;
}

} // namespace

std::vector<TypeVignette> RendrePageSaisie()
{
    std::vector<TypeVignette> v;
    const std::pair<TCheckBoxState, const char*> etats[] = {{TCheckBoxState::cbUnchecked, "non coche"},
                                                            {TCheckBoxState::cbChecked, "coche"},
                                                            {TCheckBoxState::cbGrayed, "grise"}};
    // The suffix is appended to the group's name, hence its leading space: "case a cocher" becomes
    // "case a cocher focus".
    const std::pair<Condition, const char*> conditions[] = {
        {Condition::Normal, ""}, {Condition::Inactif, " inactif"}, {Condition::Focus, " focus"}};
    // Three conditions by three states give nine check boxes, and the radio buttons skip the
    // grayed state, which leaves six: fifteen pictures, followed by the ten below.
    for (const auto& [condition, suffixe] : conditions)
        for (const auto& [etat, nom] : etats) {
            v.push_back({QStringLiteral("case a cocher") + QString::fromUtf8(suffixe), QString::fromUtf8(nom),
                         Case(false, etat, condition)});
            if (etat != TCheckBoxState::cbGrayed)
                v.push_back({QStringLiteral("bouton radio") + QString::fromUtf8(suffixe), QString::fromUtf8(nom),
                             Case(true, etat, condition)});
        }
    v.push_back({QStringLiteral("groupe"), QStringLiteral("simple"), Groupe(0)});
    v.push_back({QStringLiteral("groupe"), QStringLiteral("Olive"), Groupe(1)});
    v.push_back({QStringLiteral("groupe"), QStringLiteral("inactif"), Groupe(2)});
    v.push_back({QStringLiteral("groupe"), QStringLiteral("case a cocher"), Groupe(3)});
    v.push_back({QStringLiteral("edition en place"), QStringLiteral("cellule"), EditionEnPlace()});
    v.push_back({QStringLiteral("entier"), QStringLiteral("-42"), EditEntier(false)});
    v.push_back({QStringLiteral("entier"), QStringLiteral("indefini"), EditEntier(true)});
    v.push_back({QStringLiteral("memo"), QStringLiteral("court"), Memo(false)});
    v.push_back({QStringLiteral("memo"), QStringLiteral("long"), Memo(true)});
    v.push_back({QStringLiteral("verr maj"), QStringLiteral("active"), VerrMaj()});
    return v;
}

} // namespace galerie
