/*
 * Lays out the server part of the mail settings and moves it between the controls and a record. A
 * record passes through SaisieDepuisParametres to AfficherSaisie, and comes back through Saisie
 * and ParametresDepuisSaisie; the raw input in between keeps the port as text, so an unreadable
 * one can still be checked. The controls are the only place where the input lives.
 * ParametresValides should run before ObtenirParametres, which needs a port that reads.
 */
#include "admin/messagerie/widgets/FrameParametresMessagerie.h"

#include "admin/widgets/ControlesPlaces.h"
#include "foundation/GestionMessageSimple.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXGroupBox.h"
#include "skin/widgets/KXLabelVerrMaj.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXSkinPanel.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QLabel>

namespace orv {

namespace {

// The three choices share x, width and height; AY is counted inside the group box.
TKXSkinRadioButton* RadioFrameSmtp(QWidget* AParent, const QString& ANom, const QString& ACaption, int AY)
{
    auto* r = ControlePlace(new TKXSkinRadioButton(AParent), ANom, {12, AY, 390, 18});
    r->SetAutoSize(false);
    r->SetCaption(ACaption);
    return r;
}

} // namespace

TFrameParametresMessagerie::TFrameParametresMessagerie(QWidget* AParent, TKXbsSkinData* ASkinData)
    : TKXSkinFrame(AParent, ASkinData)
{
    setObjectName(QStringLiteral("TFrameParametresMessagerie"));
    resize(Largeur, Hauteur);
    LibellePlace(this, QStringLiteral("LabelServeurSMTP"), FrameParametresMessagerie_RS_CourrierSortant(),
                 {10, 8, 400, 18});
    FEditSmtp = ControlePlace(new TKXbsSkinEdit(this), QStringLiteral("EditSmtp"), {10, 28, 300, 22});
    LibellePlace(this, QStringLiteral("LabelPortSMTP"), FrameParametresMessagerie_RS_PortCourrierSortant(),
                 {10, 59, 300, 18});
    FEditPortSmtp = ControlePlace(new TKXbsSkinEdit(this), QStringLiteral("EditPortSmtp"), {320, 57, 70, 22});
    // Five digits are enough for 65535, the highest TCP port, but 99999 still fits, so the length
    // does not replace the check.
    FEditPortSmtp->setMaxLength(5);
    LibellePlace(this, QStringLiteral("LabelTimeout"), FrameParametresMessagerie_RS_DelaiAttente(), {10, 89, 175, 18});
    FRegletteTimeout =
        ControlePlace(new TKXbsSkinSlider(Qt::Horizontal, this), QStringLiteral("RegletteTimeout"), {185, 88, 150, 20});
    // The range comes before the value, since a slider forces its value into the range it has at
    // that moment.
    FRegletteTimeout->setRange(TimeoutMinSecondes, TimeoutMaxSecondes);
    FRegletteTimeout->setValue(TimeoutMinSecondes);
    FLabelValeurTimeout = LibellePlace(this, QStringLiteral("LabelValeurTimeout"), QString(), {342, 89, 85, 18});
    // Connected after the first setValue, so the label stays empty until the constructor fills it
    // at its end.
    QObject::connect(FRegletteTimeout, &QSlider::valueChanged, this, [this] { MettreAJourLabelValeurTimeout(); });

    FCheckBoxAuthentification = ControlePlace(new TKXSkinCheckBox(this),
                                              QStringLiteral("CheckBoxRequiertAuthentification"), {10, 120, 400, 18});
    FCheckBoxAuthentification->SetAutoSize(false);
    FCheckBoxAuthentification->SetCaption(FrameParametresMessagerie_RS_RequiertAuthentification());
    FCheckBoxAuthentification->OnClick = [this](QObject*) { CheckBoxRequiertAuthentificationClick(); };
    // The account's labels and edits are children of this panel, so disabling it disables them
    // together.
    FPanelAuthentification =
        ControlePlace(new TKXSkinPanel(this), QStringLiteral("PanelAuthentificationSMTP"), {24, 142, 400, 56});
    FPanelAuthentification->SetGestionActivation(true);
    LibellePlace(FPanelAuthentification, QStringLiteral("LabelNomCompteSMTP"), FrameParametresMessagerie_RS_NomCompte(),
                 {0, 3, 120, 18});
    FEditNomCompte = ControlePlace(new TKXbsSkinEdit(FPanelAuthentification), QStringLiteral("EditNomCompteSMTP"),
                                   {125, 1, 180, 22});
    LibellePlace(FPanelAuthentification, QStringLiteral("LabelMotDePasseSMTP"),
                 FrameParametresMessagerie_RS_MotDePasse(), {0, 31, 120, 18});
    FEditMotDePasse = ControlePlace(new TKXbsSkinPasswordEdit(FPanelAuthentification),
                                    QStringLiteral("EditMotDePasseSMTP"), {125, 29, 180, 22});
    FVerrMaj = ControlePlace(new TKXLabelVerrMaj(FPanelAuthentification), QStringLiteral("KXLabelVerrMaj1"),
                             {310, 31, 90, 18});

    // Ends at 204 + 86 = 290, within the frame's 296; the last choice, at 62 and 18 high, ends at
    // 80 of the box's 86.
    FGroupBoxTLS = ControlePlace(new TKXSkinGroupBox(this), QStringLiteral("GroupBoxTLS"), {10, 204, 410, 86});
    FGroupBoxTLS->SetCaption(FrameParametresMessagerie_RS_ChiffrementTLS());
    FTLSImplicite =
        RadioFrameSmtp(FGroupBoxTLS, QStringLiteral("rbTLSImplicite"), FrameParametresMessagerie_RS_TLSImplicite(), 20);
    FTLSExplicite =
        RadioFrameSmtp(FGroupBoxTLS, QStringLiteral("rbTLSExplicite"), FrameParametresMessagerie_RS_TLSExplicite(), 41);
    FIgnorerStartTls = RadioFrameSmtp(FGroupBoxTLS, QStringLiteral("rbIgnorerStartTls"),
                                      FrameParametresMessagerie_RS_SansChiffrement(), 62);
    // A mode is chosen even before a record is shown; it is the same one Saisie falls back on.
    FTLSExplicite->SetChecked(true);

    MettreAJourLabelValeurTimeout();
    // No click has happened yet, so the panel is matched to the box's starting state here.
    CheckBoxRequiertAuthentificationClick();
}

void TFrameParametresMessagerie::MettreAJourLabelValeurTimeout()
{
    FLabelValeurTimeout->setText(TexteTimeoutSecondes(FRegletteTimeout->value()));
}

void TFrameParametresMessagerie::CheckBoxRequiertAuthentificationClick()
{
    // Disabling leaves the typed account in its fields: Saisie still reads it, and ticking the box
    // again finds it unchanged.
    FPanelAuthentification->setEnabled(FCheckBoxAuthentification->Checked());
}

// Replaces the content of the fields, including the account when authentication is off.
void TFrameParametresMessagerie::AfficherSaisie(const TypeSaisieServeurSmtp& ASaisie)
{
    FEditSmtp->setText(ASaisie.NomServeur);
    FEditPortSmtp->setText(ASaisie.Port);
    // Set without a click, so OnClick cannot be relied on to update the panel; the handler is
    // called directly further down.
    FCheckBoxAuthentification->SetCheckedSansClic(ASaisie.AvecAuthentification);
    FEditNomCompte->setText(ASaisie.NomCompte);
    FEditMotDePasse->setText(ASaisie.MotDePasse);
    switch (ASaisie.ModeTLS) {
    case TypeModeTLS::mtImplicite: FTLSImplicite->SetChecked(true); break;
    case TypeModeTLS::mtExplicite: FTLSExplicite->SetChecked(true); break;
    case TypeModeTLS::mtSansChiffrement: FIgnorerStartTls->SetChecked(true); break;
    }
    CheckBoxRequiertAuthentificationClick();
    // The slider brings a time-out outside its limits back to the nearest one, so reading the
    // frame again gives that limit and not the record's value.
    FRegletteTimeout->setValue(ASaisie.TimeoutSecondes);
    // valueChanged is not emitted when the value stays the same, hence the direct call.
    MettreAJourLabelValeurTimeout();
}

// Reads the controls as they stand, without checking; the port stays text and the account is
// included even when authentication is off.
TypeSaisieServeurSmtp TFrameParametresMessagerie::Saisie() const
{
    TypeSaisieServeurSmtp saisie;
    saisie.NomServeur = FEditSmtp->text();
    saisie.Port = FEditPortSmtp->text();
    saisie.TimeoutSecondes = FRegletteTimeout->value();
    saisie.AvecAuthentification = FCheckBoxAuthentification->Checked();
    saisie.NomCompte = FEditNomCompte->text();
    saisie.MotDePasse = FEditMotDePasse->text();
    // Explicit TLS is the answer when neither of the other two is checked, in line with the
    // constructor's default.
    saisie.ModeTLS = FTLSImplicite->Checked()      ? TypeModeTLS::mtImplicite
                     : FIgnorerStartTls->Checked() ? TypeModeTLS::mtSansChiffrement
                                                   : TypeModeTLS::mtExplicite;
    return saisie;
}

void TFrameParametresMessagerie::AfficherParametres(const TypeParametresSmtp& AParametres)
{
    // The record's time-out is in milliseconds and the slider's in seconds: 30000 shows as 30.
    AfficherSaisie(SaisieDepuisParametres(AParametres));
}

TypeParametresSmtp TFrameParametresMessagerie::ObtenirParametres() const
{
    return ParametresDepuisSaisie(Saisie());
}

// False tells a caller with fields of its own that it has to place the focus itself.
bool TFrameParametresMessagerie::FocaliserChamp(TypeChampParametresInternet AChamp)
{
    switch (AChamp) {
    case TypeChampParametresInternet::cpiPort: FEditPortSmtp->setFocus(); return true;
    case TypeChampParametresInternet::cpiNomServeur: FEditSmtp->setFocus(); return true;
    case TypeChampParametresInternet::cpiNomCompte: FEditNomCompte->setFocus(); return true;
    default: return false;
    }
}

// Checks a copy of the input, which the validation may complete: an empty port comes back as 25.
bool TFrameParametresMessagerie::ParametresValides()
{
    TypeSaisieServeurSmtp saisie = Saisie();
    const TypeValidationParametresInternet validation = ValiderSaisieServeurSmtp(saisie);
    // Written back before the verdict is looked at, so the default port shows even when another
    // field is at fault.
    FEditPortSmtp->setText(saisie.Port);
    if (validation.Valide())
        return true;
    // The focus is placed before the message is shown, so the faulty field already has it when the
    // user returns to the frame.
    FocaliserChamp(validation.Champ);
    (void)AfficherMessageSimple(true, validation.Message, QString(), true, false, nullptr, {}, GMS_NoticeErreur);
    return false;
}

} // namespace orv
