// The small services over the skinned controls: values set without events, the check box read as
// a Boolean, a control placed to the right of another.

#include "skin/widgets/ServicesControles.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXSkinMemoScrollBars.h"
#include "tests/support/Rendu.h"

#include <QPlainTextEdit>
#include <stdexcept>

using namespace orv;

// Calls each service on live controls and checks both the value it leaves and the silence it
// keeps. The event tests share one pattern: a counting lambda is attached, the service is called,
// the count must not move, and the notification must still be wired afterwards. One test makes the
// change of state throw, to show that the handler also returns on that path. The placement test
// compares plain coordinates. Each test calls ApplicationRendu before it creates a widget, since
// Qt needs its application object first.
TEST(ServicesControles, CocherSansEvenement)
{
    ApplicationRendu();
    struct Cas
    {
        TCheckBoxState Avant;
        bool Valeur;
        TCheckBoxState Apres;
    };
    const Cas cas[] = {{TCheckBoxState::cbUnchecked, true, TCheckBoxState::cbChecked},
                       {TCheckBoxState::cbChecked, false, TCheckBoxState::cbUnchecked},
                       {TCheckBoxState::cbGrayed, true, TCheckBoxState::cbChecked},
                       {TCheckBoxState::cbGrayed, false, TCheckBoxState::cbUnchecked}};
    for (const Cas& c : cas) {
        TKXCustomCheckBox caseACocher;
        caseACocher.SetAllowGrayed(true);
        caseACocher.SetState(c.Avant);
        int clics = 0;
        // Attached once the starting state is set, so that the count covers the service's call
        // alone.
        caseACocher.OnClick = [&](auto*) { ++clics; };
        CocherCaseSansEvenement(caseACocher, c.Valeur);
        EXPECT_EQ(caseACocher.State(), c.Apres);
        EXPECT_EQ(EstCochee(caseACocher), c.Apres == TCheckBoxState::cbChecked);
        EXPECT_EQ(clics, 0);
        // The handler is back afterwards.
        caseACocher.SetState(TCheckBoxState::cbUnchecked);
        // Two of the four cases already stand at cbUnchecked here, so OnClick is expected even
        // from a SetState that repeats the current state.
        EXPECT_EQ(clics, 1);
    }

    TKXCustomRadioButton radio;
    int clics = 0;
    radio.OnClick = [&](auto*) { ++clics; };
    CocherRadioSansEvenement(radio, true);
    EXPECT_TRUE(radio.Checked());
    EXPECT_EQ(clics, 0);
    ASSERT_TRUE(radio.OnClick);
}

namespace {
// A check box whose change of state fails.
class TCaseQuiEchoue : public TKXCustomCheckBox
{
protected:
    void Changement() override { throw std::runtime_error("changement impossible"); }
};
} // namespace

TEST(ServicesControles, HandlerRenduMemeSurEchec)
{
    ApplicationRendu();
    TCaseQuiEchoue caseACocher;
    int appels = 0;
    caseACocher.OnClick = [&](auto*) { ++appels; };
    // The exception must come out of the service, not be swallowed while the handler is put back.
    EXPECT_THROW(CocherCaseSansEvenement(caseACocher, true), std::runtime_error);
    ASSERT_TRUE(caseACocher.OnClick);
    // Called directly, as another change of state would throw again from Changement; the lambda
    // ignores its argument.
    caseACocher.OnClick(nullptr);
    EXPECT_EQ(appels, 1);
}

TEST(ServicesControles, MemoSansEvenement)
{
    ApplicationRendu();
    TKXSkinMemoScrollBars memo;
    int changements = 0;
    QObject::connect(memo.Memo(), &QPlainTextEdit::textChanged, [&] { ++changements; });
    memo.SetText(QStringLiteral("ancien"));
    // The first SetText may itself notify, so later counts are compared with this one and not with
    // zero.
    const int avant = changements;
    AffecterLignesMemoSansEvenement(memo, {QStringLiteral("un"), QStringLiteral("deux")});
    EXPECT_EQ(memo.Text(), QStringLiteral("un\ndeux"));
    AffecterTexteMemoSansEvenement(memo, QStringLiteral("seul"));
    EXPECT_EQ(memo.Text(), QStringLiteral("seul"));
    AffecterLignesMemoSansEvenement(memo, {});
    EXPECT_EQ(memo.Text(), QString());
    // One check covers the three calls above: a notification from any of them would have raised
    // the count.
    EXPECT_EQ(changements, avant);
    // Notifications come back afterwards.
    memo.SetText(QStringLiteral("nouveau"));
    EXPECT_GT(changements, avant);
}

TEST(ServicesControles, PositionnerADroite)
{
    ApplicationRendu();
    QWidget parent;
    // Declared after their parent, the children are destroyed before it and leave its list; in the
    // other order the parent would delete objects that live on the stack.
    QWidget reference(&parent);
    QWidget controle(&parent);
    reference.setGeometry(10, 5, 100, 20);
    controle.setGeometry(0, 7, 30, 20);
    struct Cas
    {
        const QWidget* Reference;
        int Ecart;
        int Left;
    };
    // Left is the reference's x plus its width plus the gap: 10 + 100 + 8 = 118. Without a
    // reference the gap itself is the position, and a negative gap overlaps: 110 - 4 = 106.
    const Cas cas[] = {{&reference, 8, 118}, {&reference, 0, 110}, {nullptr, 8, 8}, {&reference, -4, 106}};
    for (const Cas& c : cas) {
        PositionnerADroite(controle, c.Reference, c.Ecart);
        EXPECT_EQ(controle.x(), c.Left);
        EXPECT_EQ(controle.y(), 7); // the top stays
    }
}
