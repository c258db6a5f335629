/*
 * Shows a small wait window around a blocking call, by way of a replaceable function kept in one
 * static variable. ExecuterAvecPatience calls that function, falling back on the plain TPatienter
 * window, which blocks the task's other windows from its show event until its hide event.
 */
#include "skin/widgets/Patience.h"

#include "skin/widgets/ImplAttenteRetourAsynchrone.h"

#include <QHBoxLayout>
#include <QPixmap>

namespace orv {

namespace patience_detail {

TExecuterAvecPatience& Hook()
{
    static TExecuterAvecPatience hook;
    return hook;
}

} // namespace patience_detail

TPatienter::TPatienter(const QString& ATexte, QWidget* AParent) : QWidget(AParent, Qt::Dialog)
{
    setWindowTitle(Patience_RS_Patientez());
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(8, 8, 8, 8);
    FImage1 = new QLabel(this);
    FImage1->setPixmap(
        QPixmap::fromImage(ImageProgrammePatience(QStringLiteral("LogoTramontisFairePatienter")).scaled(32, 32)));
    l->addWidget(FImage1);
    FTexte = new QLabel(this);
    QFont f(QStringLiteral("Arial"), 10);
    f.setBold(true);
    FTexte->setFont(f);
    FTexte->setText(ATexte);
    l->addWidget(FTexte, 1);
    resize(250, 60);
    const int largeur = QFontMetrics(f).horizontalAdvance(ATexte);
    // 72 pixels go on top of the text: 16 of margins, 32 of image and 24 to spare, so a text 300
    // wide gives a window 372 wide.
    if (FTexte->width() < largeur + 4)
        resize(largeur + 16 + 32 + 24, height());
}

TPatienter::~TPatienter()
{
    // A window destroyed while still shown gets no hideEvent of this class, since the base
    // destructor no longer reaches the override; the others are released here.
    FFenetresDesactivees.Debloquer();
}

void TPatienter::showEvent(QShowEvent* AEvent)
{
    FFenetresDesactivees.Bloquer(FenetresTache(this));
    QWidget::showEvent(AEvent);
}

void TPatienter::hideEvent(QHideEvent* AEvent)
{
    QWidget::hideEvent(AEvent);
    FFenetresDesactivees.Debloquer();
}

void ExecuterAvecPatienceDefaut(const QString& AMessage, const std::function<void()>& ATraitement)
{
    TPatienter fiche(AMessage);
    fiche.show();
    // Painted at once: the processing holds the thread, so a posted paint would wait until it is
    // over.
    fiche.repaint();
    struct Fin
    {
        TPatienter& F;
        ~Fin()
        {
            F.hide();
            F.Image1()->clear();
        }
    } fin{fiche};
    if (ATraitement)
        ATraitement();
}

TExecuterAvecPatience DefinirExecuterAvecPatience(TExecuterAvecPatience AHook)
{
    TExecuterAvecPatience ancien = std::move(patience_detail::Hook());
    patience_detail::Hook() = std::move(AHook);
    return ancien ? ancien : TExecuterAvecPatience(ExecuterAvecPatienceDefaut);
}

void ExecuterAvecPatience(const QString& AMessage, const std::function<void()>& ATraitement)
{
    TExecuterAvecPatience& hook = patience_detail::Hook();
    if (!hook)
        hook = ExecuterAvecPatienceDefaut;
    // A copy: the processing may install another hook meanwhile.
    const TExecuterAvecPatience h = hook;
    h(AMessage, ATraitement);
}

} // namespace orv
