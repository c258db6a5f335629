/*
 * Builds the update dialog over a model owned by the caller, which holds the texts, the visibility
 * flags and the result. The constructor places the controls and hooks the model's SurChangement;
 * from then on a click or a model change runs Rafraichir, which copies the model into the
 * controls, then Conclure, which closes the dialog once the model has a result. Refused and
 * cancelled closes go through done, which consults the model first. The unit's initialisation
 * installs AfficherFicheSkinMAJAuto as the function that shows the dialog, and its finalisation
 * removes it.
 */
#include "admin/messagerie/widgets/FicheSkinMAJAuto.h"

#include "admin/messagerie/widgets/DialogueMessagerie.h"
#include "admin/widgets/ControlesPlaces.h"
#include "admin/widgets/DialogueArrondi.h"
#include "controller/ActivationDesactivationServeur.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/ProprietaireFenetre.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QUrl>

namespace orv {

namespace {

constexpr int LargeurClientMajAuto = 460;
constexpr int HauteurClientMajAuto = 230;
constexpr int BordMajAuto = 16;
// 460 less a 16 pixel margin on both sides leaves 428 for the texts.
constexpr int LargeurTexteMajAuto = LargeurClientMajAuto - 2 * BordMajAuto;

// Returned by reference so that InstallerOuvertureLienMajAuto can swap the function in place; the
// browser default is built on the first call.
TypeOuvertureLienMajAuto& OuvertureLienMajAuto()
{
    static TypeOuvertureLienMajAuto ouverture = [](const QUrl& AUrl) { return QDesktopServices::openUrl(AUrl); };
    return ouverture;
}

QLabel* LibelleMajAuto(QWidget* AParent, const QString& ANom, const QRect& ARect, bool AReplie)
{
    auto* l = new QLabel(AParent);
    l->setObjectName(ANom);
    l->setGeometry(ARect);
    l->setWordWrap(AReplie);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

void SoulignerLienMajAuto(QLabel& ALien, bool ASouligne)
{
    QFont police = ALien.font();
    police.setUnderline(ASouligne);
    ALien.setFont(police);
}

} // namespace

// AModele is kept by reference and must outlive the dialog, whose destructor still writes to it.
TFicheSkinMAJAuto::TFicheSkinMAJAuto(TModeleFicheMajAuto& AModele, QWidget* AParent)
    : QDialog(AParent), FModele(AModele)
{
    setObjectName(QStringLiteral("FicheSkinMAJAuto"));
    setWindowTitle(FicheMAJAuto_RS_Caption());
    // Read once: the layout keeps this mode for the dialog's whole life, and Rafraichir moves
    // nothing.
    const bool aJour = FModele.ModeAffichage() == TModeleFicheMajAuto::ModeAJour;
    // The up-to-date mode has no date, link nor hint: the dialog is that much lower.
    const int retrait = aJour ? 70 : 0;
    QWidget* client = HabillerDialogueArrondi(*this, {LargeurClientMajAuto, HauteurClientMajAuto - retrait})->Client();

    FLabelVersionDisponible = LibelleMajAuto(client, QStringLiteral("LabelVersionDisponible"),
                                             {BordMajAuto, 12, LargeurTexteMajAuto, aJour ? 84 : 36}, true);
    FLabelDateMaj =
        LibelleMajAuto(client, QStringLiteral("LabelDateMaj"), {BordMajAuto, 52, LargeurTexteMajAuto, 36}, true);
    FLienHypertexte =
        LibelleMajAuto(client, QStringLiteral("LienHypertexte"), {BordMajAuto, 92, LargeurTexteMajAuto, 18}, false);
    FLienHypertexte->setStyleSheet(QStringLiteral("color: #0645ad;"));
    FLienHypertexte->setCursor(Qt::PointingHandCursor);
    // A QLabel with plain text has no click signal, so the hover and the click are caught in
    // eventFilter.
    FLienHypertexte->installEventFilter(this);
    // This row and the gauge below take the same place as the alert box and the hint, at 118 and
    // about 140; the model's visibility flags decide which of them show.
    FLbProgression =
        LibelleMajAuto(client, QStringLiteral("lbProgression"), {BordMajAuto, 118, LargeurTexteMajAuto, 18}, false);
    FJauge = new TKXbsSkinGauge(client);
    FJauge->setObjectName(QStringLiteral("KXbsSkinGauge"));
    FJauge->setGeometry(BordMajAuto, 140, LargeurTexteMajAuto, 16);
    FJauge->Min = 0;
    FJauge->Max = 100;
    FCBAlerteMaj = new TKXSkinCheckBox(client);
    FCBAlerteMaj->setObjectName(QStringLiteral("CBAlerteMaj"));
    FCBAlerteMaj->SetAutoSize(false);
    FCBAlerteMaj->setGeometry(BordMajAuto, aJour ? 100 : 118, LargeurTexteMajAuto, 20);
    FCBAlerteMaj->OnClick = [this](QObject*) { FModele.ChangerAlerteMaj(FCBAlerteMaj->Checked()); };
    FLabelIndication = LibelleMajAuto(client, QStringLiteral("LabelIndicationMenuAssistance"),
                                      {BordMajAuto, 142, LargeurTexteMajAuto, 34}, true);

    // The buttons are 26 high and leave 10 pixels below them: y is 194 in the offer mode and 230 -
    // 70 - 36 = 124 in the up-to-date one, just under the alert box that ends at 120.
    const int yBoutons = HauteurClientMajAuto - retrait - 36;
    // Counted from the right edge: 460 - 16 - 84 - 8 - 190 = 162, so it ends at 352, 8 pixels
    // before the other button at 360.
    FBtnFermer =
        ControleTitrePlace<TKXbsSkinButton>(client, QStringLiteral("BtnFermer"), QString(),
                                            {LargeurClientMajAuto - BordMajAuto - 84 - 8 - 190, yBoutons, 190, 26});
    FBtnFermer->SetDefault(true);
    // The model decides what the click means; while its result stays Aucun, Conclure leaves the
    // dialog open.
    FBtnFermer->OnClick = [this](QObject*) {
        FModele.CliquerBoutonPrincipal();
        Rafraichir();
        Conclure();
    };
    FBtnAnnuler = ControleTitrePlace<TKXbsSkinButton>(client, QStringLiteral("btnAnnuler"), QString(),
                                                      {LargeurClientMajAuto - BordMajAuto - 84, yBoutons, 84, 26});
    FBtnAnnuler->SetCancel(true);
    // reject leads to done, so this button follows the same path as Escape.
    FBtnAnnuler->OnClick = [this](QObject*) { reject(); };
    // Alone, the closing button stands where the main one ended.
    if (aJour)
        FBtnAnnuler->move(FBtnFermer->geometry().right() + 1 - FBtnAnnuler->width(), yBoutons);

    // repaint draws at once instead of waiting for the event loop, so a step shows even if the
    // code that reported it goes on working. Conclure comes last because it may close the dialog.
    FModele.SurChangement = [this] {
        Rafraichir();
        repaint();
        Conclure();
    };
    Rafraichir();
}

TFicheSkinMAJAuto::~TFicheSkinMAJAuto()
{
    // The callback captures this; left in place, the model's next change would call into a
    // destroyed dialog.
    FModele.SurChangement = nullptr;
}

void TFicheSkinMAJAuto::Rafraichir()
{
    const TModeleFicheMajAuto& m = FModele;
    // An empty title keeps the caption set by the constructor.
    if (!m.Titre.isEmpty())
        setWindowTitle(m.Titre);
    FLabelVersionDisponible->setText(m.LabelVersionDisponible);
    FLabelDateMaj->setText(m.LabelDateMaj);
    FLabelDateMaj->setVisible(m.DateVisible);
    FLienHypertexte->setText(m.TexteLien);
    FLienHypertexte->setVisible(m.LienVisible);
    FLabelIndication->setText(m.LabelIndication);
    FLabelIndication->setVisible(m.IndicationVisible);
    FLbProgression->setText(m.TexteProgression);
    FLbProgression->setVisible(m.ProgressionVisible);
    FLbProgression->setStyleSheet(m.ProgressionEnVert ? QStringLiteral("color: #008000; font-weight: bold;")
                                                      : QString());
    FJauge->SetValue(m.Jauge);
    FJauge->setVisible(m.JaugeVisible);
    FCBAlerteMaj->SetCaption(m.TexteAlerteMaj);
    // Set without a click, because OnClick would send the value back to the model as the user's
    // choice.
    FCBAlerteMaj->SetCheckedSansClic(m.AlerteMaj);
    FCBAlerteMaj->setVisible(m.AlerteVisible);
    // FBtnFermer shows the model's main button, and FBtnAnnuler below shows its closing one.
    FBtnFermer->SetCaption(m.TexteBoutonPrincipal);
    FBtnFermer->setVisible(m.BoutonPrincipalVisible);
    FBtnFermer->setEnabled(m.BoutonPrincipalActif);
    FBtnAnnuler->SetCaption(m.TexteBoutonFermer);
    FBtnAnnuler->setEnabled(m.BoutonFermerActif);
}

void TFicheSkinMAJAuto::OuvrirLien()
{
    if (!TModeleFicheMajAuto::LienOuvrable(FModele.UrlDetail))
        return;
    // Strict parsing leaves a malformed address invalid instead of repairing it, and the next test
    // then drops it.
    const QUrl url(FModele.UrlDetail, QUrl::StrictMode);
    // The opener may have been replaced by an empty function, and calling that would throw.
    if (url.isValid() && OuvertureLienMajAuto())
        OuvertureLienMajAuto()(url);
}

// accept and reject both end here. A result already set, as when Conclure closes the dialog, skips
// the block, so the model is not asked to close a second time.
void TFicheSkinMAJAuto::done(int AResultat)
{
    // A close by Escape or the title band's cross is the closing button's, refused like it while
    // the download runs: the session would go on filling a package nobody waits for.
    if (AResultat != QDialog::Accepted && FModele.Resultat == TModeleFicheMajAuto::TypeResultat::Aucun) {
        // Returning without the base call keeps the dialog open.
        if (!FModele.BoutonFermerActif)
            return;
        FModele.CliquerFermer();
    }
    QDialog::done(AResultat);
}

bool TFicheSkinMAJAuto::eventFilter(QObject* AObjet, QEvent* AEvenement)
{
    if (AObjet == FLienHypertexte) {
        switch (AEvenement->type()) {
        case QEvent::Enter: SoulignerLienMajAuto(*FLienHypertexte, true); break;
        case QEvent::Leave: SoulignerLienMajAuto(*FLienHypertexte, false); break;
        case QEvent::MouseButtonRelease: OuvrirLien(); return true;
        default: break;
        }
    }
    return QDialog::eventFilter(AObjet, AEvenement);
}

// The main button may reach this twice, through SurChangement and then by its own handler; the
// visibility test makes the second call harmless once the first has closed the dialog. It also
// ignores changes that come before the dialog is shown.
void TFicheSkinMAJAuto::Conclure()
{
    if (!isVisible())
        return;
    if (FModele.Resultat == TModeleFicheMajAuto::TypeResultat::Oui)
        accept();
    else if (FModele.Resultat == TModeleFicheMajAuto::TypeResultat::Annuler)
        reject();
}

TypeOuvertureLienMajAuto InstallerOuvertureLienMajAuto(TypeOuvertureLienMajAuto AOuverture)
{
    // Gives back the replaced function so that the caller can restore it.
    return std::exchange(OuvertureLienMajAuto(), std::move(AOuverture));
}

TModeleFicheMajAuto::TypeResultat AfficherFicheSkinMAJAuto(TModeleFicheMajAuto& AModele)
{
    // The cast also fails when no application exists or when it is not a widget one, and is tested
    // before the platform name is asked for.
    if (EstEnModeService() || !qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QStringLiteral("offscreen"))
        return TModeleFicheMajAuto::TypeResultat::Annuler;
    TFicheSkinMAJAuto fiche(AModele, FenetreProprietaire());
    fiche.exec();
    // A dialog that ended without a result counts as a cancel, so callers never receive Aucun.
    return AModele.Resultat == TModeleFicheMajAuto::TypeResultat::Aucun ? TModeleFicheMajAuto::TypeResultat::Annuler
                                                                        : AModele.Resultat;
}

void InitialiserUniteFicheSkinMAJAuto()
{
    (void)InstallerAffichageFicheMajAuto(&AfficherFicheSkinMAJAuto);
}

void FinaliserUniteFicheSkinMAJAuto()
{
    (void)InstallerAffichageFicheMajAuto({});
}

} // namespace orv
