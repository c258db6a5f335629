#include "skin/widgets/KXEcranPatience.h"

#include "skin/model/ReglesDialogues.h"
#include "skin/widgets/ImplAttenteRetourAsynchrone.h"
#include "skin/widgets/KXSkinMemoScrollBars.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

TFichePatience::TFichePatience(QWidget* AParent) : TKXSkinFormArrondie(AParent)
{
    using namespace MesuresEcranPatience;
    SetCaption(Patience_RS_Patientez());
    setWindowTitle(Patience_RS_Patientez());
    FPanelPere = new QWidget(Client());
    auto* racine = new QVBoxLayout(Client());
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(FPanelPere);
    auto* pile = new QVBoxLayout(FPanelPere);
    pile->setContentsMargins(0, 0, 0, 0);
    pile->setSpacing(0);

    FPanelTexte = new QLabel(KXEcranPatience_RS_Chargement(), FPanelPere);
    FPanelTexte->setAlignment(Qt::AlignCenter);
    FPanelTexte->setFixedHeight(HauteurBase);
    pile->addWidget(FPanelTexte);

    FPanelGauge = new QWidget(FPanelPere);
    FPanelGauge->setFixedHeight(HauteurGauge);
    auto* lg = new QHBoxLayout(FPanelGauge);
    lg->setContentsMargins(10, 8, 10, 8);
    FProgressBar = new TKXbsSkinGauge(FPanelGauge);
    FProgressBar->setFixedHeight(17);
    FProgressBar->SetValue(0);
    lg->addWidget(FProgressBar, 1);
    FPanelPourcent = new QLabel(QStringLiteral("0%"), FPanelGauge);
    lg->addWidget(FPanelPourcent);
    pile->addWidget(FPanelGauge);

    // The trace takes what the other parts leave: 300 pixels when the button counts in the
    // height, less when a disabled button's panel shows all the same.
    FPanelTrace = new QWidget(FPanelPere);
    auto* lt = new QHBoxLayout(FPanelTrace);
    lt->setContentsMargins(10, 4, 10, 4);
    lt->setSpacing(2);
    FMemo1 = new TKXSkinMemo(FPanelTrace);
    FMemo1->setReadOnly(true);
    FScrollBar = new TKXbsSkinScrollBar(Qt::Vertical, FPanelTrace);
    FMemo1->SetVScrollBar(FScrollBar);
    lt->addWidget(FMemo1, 1);
    lt->addWidget(FScrollBar);
    pile->addWidget(FPanelTrace, 1);

    FPanelBouton = new QWidget(FPanelPere);
    FPanelBouton->setFixedHeight(HauteurBouton);
    auto* lb = new QHBoxLayout(FPanelBouton);
    lb->setContentsMargins(10, 8, 10, 8);
    FBtnInterrompre = new TKXbsSkinButton(FPanelBouton);
    FBtnInterrompre->SetCaption(ChainesStd_RS_Interrompre());
    FBtnInterrompre->OnClick = [this](QObject*) { InterrompreClick(); };
    // The button has no size hint of its own: the layout keeps the one it is given.
    FBtnInterrompre->setFixedSize(100, 25);
    lb->addStretch(1);
    lb->addWidget(FBtnInterrompre);
    lb->addStretch(1);
    pile->addWidget(FPanelBouton);
    // The band's cross hides the form, which interrupts the work as the button does.
    OnCloseQuery = [] { return true; };
}

TFichePatience::~TFichePatience()
{
    FinAttente();
    FFenetresDesactivees.Debloquer();
}

QSize TFichePatience::TailleVoulue() const
{
    const int texte = FPanelTexte->fontMetrics().horizontalAdvance(FPanelTexte->text());
    return TailleEcranPatience(FBtnInterrompre->isEnabled(), !FPanelGauge->isHidden(), !FPanelTrace->isHidden(), texte,
                               FPanelPere->contentsMargins().left());
}

void TFichePatience::Redimensionner()
{
    // From the form's own rule: a hidden form lays its client out only once shown.
    const QSize client = TailleClienteForme(size(), BorderWidth(), AvecTitre(), BarreDeTitre()->height());
    resize(size() - client + TailleVoulue());
}

void TFichePatience::showEvent(QShowEvent* AEvent)
{
    FFenetresDesactivees.Bloquer(FenetresTache(this));
    Redimensionner();
    TKXSkinFormArrondie::showEvent(AEvent);
}

void TFichePatience::hideEvent(QHideEvent* AEvent)
{
    TKXSkinFormArrondie::hideEvent(AEvent);
    FFenetresDesactivees.Debloquer();
    FInterrompu = true;
    FinAttente();
}

void TFichePatience::FinAttente()
{
    if (FBoucle)
        FBoucle->quit();
}

void TFichePatience::InterrompreClick()
{
    FInterrompu = true;
    FinAttente();
}

void TFichePatience::AjouterTrace(const QString& ATexte)
{
    FMemo1->setPlainText(AjouterTexteTrace(FMemo1->toPlainText(), ATexte, FPrefixerTrace));
    FMemo1->MAJScrollBar();
    FMemo1->repaint();
}

void TFichePatience::Terminer()
{
    FTermine = true;
    FInterrompu = false;
    FBtnInterrompre->setEnabled(true);
    FBtnInterrompre->SetCaption(ChainesStd_RS_Fermer());
    AjouterTrace(KXEcranPatience_RS_FinTraitement() + QStringLiteral("\r\n"));
    if (!isVisible()) {
        FInterrompu = true;
        return;
    }
    // Blocks on the event loop rather than spinning: the loop ends on the click, the hiding, the
    // form's destruction or the application's exit (which ends every loop).
    QEventLoop boucle;
    FBoucle = &boucle;
    QPointer<TFichePatience> garde(this);
    boucle.exec();
    if (garde)
        FBoucle = nullptr;
}

TFichePatience* CreerEcranPatience(TKXbsSkinData* ASkinData, const QString& ATitre, const QString& ATexte, bool AGauge,
                                   bool AInterruptible, bool ATrace, bool APrefixerTrace)
{
    auto* f = new TFichePatience();
    if (ASkinData != nullptr)
        f->SetKXSkinData(ASkinData);
    f->SetCaption(ATitre);
    f->setWindowTitle(ATitre);
    f->PanelTexte()->setText(ATexte);
    f->PanelGauge()->setVisible(AGauge);
    f->BtnInterrompre()->setEnabled(AInterruptible);
    f->PanelBouton()->setVisible(ATrace || AInterruptible);
    f->PanelTrace()->setVisible(ATrace);
    f->SetPrefixerTrace(APrefixerTrace);
    f->SetTermine(!AInterruptible);
    if (!AInterruptible)
        f->BtnInterrompre()->SetCaption(ChainesStd_RS_Fermer());
    f->Redimensionner();
    return f;
}

} // namespace orv
