/*
 * Puts the controller's UDP and TCP ports, the machine's addresses and a defaults button on a
 * frame whose values come from one presenter. The constructor places the controls once, then
 * Actualiser copies the presenter's state into them. A click on a port field or on the button goes
 * through SaisirPort or RestaurerDefauts, which change the presenter and end by calling Actualiser
 * again, so the labels are not written directly by an edit. The two functions at the end add the
 * frame to the display registry and take it out under the same class name.
 */
#include "admin/widgets/FicheParametresControleur.h"

#include "admin/widgets/ControlesPlaces.h"
#include "controller/I_GestionPublicationControleur.h"
#include "network/I_Serveur.h"
#include "skin/widgets/KXGroupBox.h"
#include "skin/widgets/KXLabel.h"
#include "skin/widgets/KXPanelTitre.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/Saisies.h"

#include <QEvent>
#include <QListWidget>

namespace orv {

namespace {

// Handed to the in-place input as its length limit. It does not bound the port's value: 65535
// needs five digits.
constexpr int LongueurMaxPortControleur = 30;

} // namespace

TFicheParametresControleur::TFicheParametresControleur(QWidget* AParent, const Ref<IServeur>& AServeur,
                                                       const Ref<IGestionPublicationControleur>& APublication,
                                                       TPresentateurParametresControleur::TypeAdressesLocales AAdresses,
                                                       TKXbsSkinData* ASkinData)
    : TKXSkinFrame(AParent, ASkinData), FPresentateur(AServeur, APublication, std::move(AAdresses))
{
    setObjectName(QStringLiteral("TFicheParametresControleur"));
    resize(520, 420);
    FTitre = new TKXSkinPanelTitre(this);
    FTitre->setObjectName(QStringLiteral("PanelTitre"));
    FTitre->SetCaption(QLatin1Char(' ') + EslParametresControleur_RS_Titre());
    FTitre->setGeometry(0, 0, 520, 22);
    LibelleArial8(this, QStringLiteral("LabelCommentaire"), EslParametresControleur_RS_Commentaire(),
                  QRect(12, 30, 496, 16), true);

    // Both boxes are 96 high: the first, at 54, ends at 150, and the second starts at 158, eight
    // pixels lower.
    const auto groupe = [this](const QString& ANom, const QString& ATitre, int AY) {
        auto* g = new TKXSkinGroupBox(this);
        g->setObjectName(ANom);
        g->SetCaption(ATitre);
        g->setGeometry(12, AY, 496, 96);
        return g;
    };
    // AValeur is a reference to the member pointer, so one call fills both FEditUdp and
    // FValeurUdp, or their TCP pair.
    const auto edit = [](QWidget* AParent, const QString& ANom, TKXLabel*& AValeur) {
        auto* e = new TKXbsSkinPanelEdit(AParent);
        e->setObjectName(ANom);
        e->setGeometry(150, 24, 90, 20);
        AValeur = LibelleArial8(e, ANom + QStringLiteral("Valeur"), QString(), QRect(4, 2, 82, 16));
        // The label covers most of the field; without this it would take the clicks meant for the
        // panel under it, and SaisirPort would not open.
        AValeur->setAttribute(Qt::WA_TransparentForMouseEvents);
        return e;
    };
    FGroupeUdp = groupe(QStringLiteral("ZubPanelParamUdp"), EslParametresControleur_RS_AccesAutomatique(), 54);
    LibelleArial8(FGroupeUdp, QStringLiteral("LabelPortUDP"), EslParametresControleur_RS_PortUdp(),
                  QRect(12, 26, 130, 16));
    FEditUdp = edit(FGroupeUdp, QStringLiteral("PanelSaisiePortUDP"), FValeurUdp);
    LibelleArial8(FGroupeUdp, QStringLiteral("Commentaire1"), EslParametresControleur_RS_Commentaire1(),
                  QRect(12, 52, 470, 34));
    FGroupeTcp = groupe(QStringLiteral("ZubPanelParamTcp"), EslParametresControleur_RS_AccesDirect(), 158);
    LibelleArial8(FGroupeTcp, QStringLiteral("LabelPortEcouteTCP"), EslParametresControleur_RS_PortEcouteTcp(),
                  QRect(12, 26, 130, 16));
    FEditTcp = edit(FGroupeTcp, QStringLiteral("PanelSaisiePortTCP"), FValeurTcp);
    LibelleArial8(FGroupeTcp, QStringLiteral("Commentaire2"), EslParametresControleur_RS_Commentaire2(),
                  QRect(12, 52, 470, 34));
    new TClicControle(FEditUdp, [this] { SaisirPort(ProtocoleUdpControleur); });
    new TClicControle(FEditTcp, [this] { SaisirPort(ProtocoleTcpControleur); });

    LibelleArial8(this, QStringLiteral("LabelPourInformations"), EslParametresControleur_RS_AdresseControleur(),
                  QRect(12, 266, 200, 16), true);
    FLabelAdresseIp = LibelleArial8(this, QStringLiteral("LabelAdresseIp"), QString(), QRect(24, 288, 90, 16));
    FListeAdresses = new QListWidget(this);
    FListeAdresses->setObjectName(QStringLiteral("ListAdressesIp"));
    FListeAdresses->setSelectionMode(QAbstractItemView::NoSelection);
    FListeAdresses->setFocusPolicy(Qt::NoFocus);
    LibelleArial8(this, QStringLiteral("LabelPortTcp"), EslParametresControleur_RS_PortTcp(), QRect(260, 288, 70, 16));
    FValeurPortTcp = LibelleArial8(this, QStringLiteral("LabelValeurPortTcp"), QString(), QRect(330, 288, 90, 16));
    FBoutonDefaut = new TKXbsSkinButton(this);
    FBoutonDefaut->setObjectName(QStringLiteral("BtnDefaut"));
    FBoutonDefaut->SetCaption(EslParametresControleur_RS_ValeursParDefaut());
    FBoutonDefaut->setGeometry(12, 380, 130, 24);
    FBoutonDefaut->OnClick = [this](QObject*) { RestaurerDefauts(); };
    // Last, because it writes through the labels, the fields, the list and the button created
    // above.
    Actualiser();
}

void TFicheParametresControleur::Actualiser()
{
    const TypeEtatParametresControleur& e = FPresentateur.Actualiser();
    FValeurUdp->setText(e.PortUdp);
    FValeurTcp->setText(e.PortTcp);
    // The TCP port shows twice, in its field and beside the addresses, so both labels are set
    // together.
    FValeurPortTcp->setText(e.PortTcp);
    FLabelAdresseIp->setText(e.LibelleAdresses);
    // Must come before the list is placed from this label's right edge. QRect::right() is the last
    // pixel inside, hence the extra 1: a label 90 wide at x 24 ends at 113 and the list starts at
    // 122.
    FLabelAdresseIp->adjustSize();
    // addItems appends, so without the clear each refresh would repeat the addresses.
    FListeAdresses->clear();
    // The height set below counts at least one row: no address gives 17 + 4 = 21 pixels, three
    // give 55.
    FListeAdresses->addItems(e.Adresses);
    // Eight pixels right of its label, as tall as its rows.
    FListeAdresses->setGeometry(FLabelAdresseIp->geometry().right() + 1 + 8, 286, 130,
                                qMax(1, int(e.Adresses.size())) * 17 + 4);
    for (QWidget* w :
         {static_cast<QWidget*>(FEditUdp), static_cast<QWidget*>(FEditTcp), static_cast<QWidget*>(FBoutonDefaut)})
        w->setEnabled(e.Modifiable);
}

// Any value other than ProtocoleUdpControleur is handled as TCP when choosing the field and its
// text, while the value itself goes unchanged to ModifierPort.
void TFicheParametresControleur::SaisirPort(uint8_t AProtocole)
{
    TKXbsSkinPanelEdit* edit = AProtocole == ProtocoleUdpControleur ? FEditUdp : FEditTcp;
    // A disabled field returns before an input open elsewhere is touched. Otherwise that input is
    // ended first, and when the call reports true this click opens nothing.
    if (!edit->isEnabled() || TerminerSaisieEnCours(false))
        return;
    // A copy: the input edits it freely, and the presenter learns of the new text only through
    // ModifierPort.
    QString texte = AProtocole == ProtocoleUdpControleur ? FPresentateur.Etat().PortUdp : FPresentateur.Etat().PortTcp;
    TypeToucheDeValidation touche{};
    if (SaisirDansRectangle(edit, edit->GetRectEdition(), LongueurMaxPortControleur, true, false,
                            FiltreToucheRetourTabulation, false, touche, texte))
        FPresentateur.ModifierPort(AProtocole, texte, edit);
    // Runs after an abandoned input too, so the labels go back to what the presenter holds.
    Actualiser();
}

void TFicheParametresControleur::RestaurerDefauts()
{
    // An input still open over a field is validated first.
    TerminerSaisieEnCours(false);
    FPresentateur.RestaurerDefauts();
    Actualiser();
}

void InitialiserFicheParametresControleur()
{
    // The name is the registry key and must stay the same as the one given to
    // RetirerFicheAffichage below.
    EnregistrerFicheAffichage(QStringLiteral("TFicheParametresControleur"), [](const TContexteFiche& AContexte) {
        return static_cast<QWidget*>(new TFicheParametresControleur(AContexte.Parent, Ref<IServeur>(AContexte.Serveur),
                                                                    GetGestionPublicationControleur()));
    });
}

void FinaliserFicheParametresControleur()
{
    RetirerFicheAffichage(QStringLiteral("TFicheParametresControleur"));
}

} // namespace orv
