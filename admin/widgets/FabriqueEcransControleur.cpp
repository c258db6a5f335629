/*
 * Installs and removes the application's graphical services, and gives the controller its message
 * window, lock button attachment and closing of windows. InitialiserGraphique registers the
 * handlers and sets the flag without which FinaliserGraphique undoes little; DemarrerGraphique
 * comes after it, since it fills the image cache registered there. Waiting messages go either to
 * the shared display function or, when no one can see a box, to a replaceable writer.
 */
#include "admin/widgets/FabriqueEcransControleur.h"

#include "admin/widgets/BoutonVerrou.h"
#include "controller/ApplicationOV.h"
#include "foundation/I_InformationApplication.h"
#include "skin/model/I_GestionSkin.h"
#include "skin/model/ImagesLettres.h"
#include "skin/model/ImagesProduit.h"
#include "skin/model/ImplGestionCacheImages.h"
#include "skin/model/ImplGestionSkin.h"
#include "skin/model/ImplGestionSkinOV.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/ImplGestionMessageSimpleSkin.h"
#include "skin/widgets/KXEcranPatience.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXHint.h"
#include "skin/widgets/KXMessages.h"
#include "skin/widgets/KXPatience.h"
#include "skin/widgets/MonsieurFiche.h"
#include "skin/widgets/Patience.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>

namespace orv {

namespace {
// Holds a skin manager registered for a while; the registration goes with the holder, unless
// another manager took its place meanwhile.
class TGestionSkinTemporaire : public TObjetInterfacable
{
    ORV_CLASSE(TGestionSkinTemporaire, TObjetInterfacable)
public:
    TGestionSkinTemporaire() : FGestion(Ref<IGestionSkin>(static_cast<IGestionSkin*>(Creer<TGestionSkinOutils>())))
    {
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionSkin::IID, FGestion);
    }
    ~TGestionSkinTemporaire() override
    {
        // FGestion still holds the manager, so its address cannot have passed to a newer one and
        // comparing pointers is enough.
        if (GestionSkin().get() == FGestion.get())
            TSingletonDictionnaireExtensions::SupprimerExtension(IGestionSkin::IID);
    }

private:
    Ref<IGestionSkin> FGestion;
};
} // namespace

TFabriqueEcransControleur::TFabriqueEcransControleur()
    : EcranVisible([] {
          // Read at each call, not when the factory is built, so the factory may exist before the
          // Qt application does.
          const QString plateforme = QGuiApplication::platformName();
          return plateforme != QLatin1String("offscreen") && plateforme != QLatin1String("minimal");
      }),
      EcrireMessageNonAffiche(&TGestionMessageSimpleConsole::Ecrire)
{}
// Defined here because the header only declares THintManager, and unique_ptr needs the complete
// type to delete it.
TFabriqueEcransControleur::~TFabriqueEcransControleur() = default;

void TFabriqueEcransControleur::InitialiserGraphique()
{
    RecenserGestionMessageSimpleSkin();
    RecenserMonsieurFiche();
    InstallerExecuterAvecPatienceSkin();
    RecenserGestionCacheImages();
    // Tells FinaliserGraphique that there are registrations to undo.
    FGraphique = true;
}

void TFabriqueEcransControleur::RecenserGestionSkin()
{
    RecenserGestionSkinOV();
}

Ref<IInterface> TFabriqueEcransControleur::GestionSkinTemporaire()
{
    // With a manager already registered the answer is an empty reference and nothing changes.
    // Otherwise the temporary manager lasts as long as the caller keeps the reference, so dropping
    // it at once would undo the registration.
    if (GestionSkin())
        return {};
    Ref<TGestionSkinTemporaire> temporaire = CreerRef<TGestionSkinTemporaire>();
    return Ref<IInterface>(static_cast<IAvecConteneur*>(temporaire.get()));
}

void TFabriqueEcransControleur::DemarrerGraphique()
{
    // Without a cache the product images are skipped, but the hints are still set up.
    if (const Ref<IGestionCacheImages> cache = GetGestionCacheImages())
        EnregistrerImagesProduit(*cache);
    // The hints: the balloon by default, the white rounded one over the lists.
    FHints = std::make_unique<THintManager>();
    FHints->SetDefautTypeHint(TClasseHint::TKXHintBulle);
    FHints->AjouterAssociationClasseHint("TZubStringList", TClasseHint::TKXHintArrondiBlanc);
}

void TFabriqueEcransControleur::AfficherMessagesEnAttente()
{
    // Writing also empties the queue, so the display call that follows has none of these boxes
    // left to show. An unset EcranVisible counts as not visible. That call is qualified because
    // the bare name would find this method and recurse.
    if (!EcranVisible || !EcranVisible())
        EcrireMessagesEnAttente();
    ::orv::AfficherMessagesEnAttente();
}

void TFabriqueEcransControleur::EcrireMessagesEnAttente()
{
    // The messages leave the queue even when no writer is set; they are then dropped.
    for (const auto& [titre, texte] : RetirerMessagesEnAttente())
        if (EcrireMessageNonAffiche)
            EcrireMessageNonAffiche(titre, texte);
}

void TFabriqueEcransControleur::FinaliserGraphique()
{
    // The hints go first and in every case; the rest is done once, as the flag is cleared before
    // the work and a second call returns early.
    FHints.reset();
    if (!FGraphique)
        return;
    FGraphique = false;
    // Whatever still waits (a stop before the screens showed, a signal) is told rather than lost
    // with the queue's handler.
    EcrireMessagesEnAttente();
    DefinirExecuterAvecPatience({});
    // Each extension is looked up before removal because some may be absent: the skin manager, for
    // one, is registered by a separate call.
    for (const TGUID& iid : {IGestionSkin::IID, IGestionCacheImages::IID, IMonsieurFiche::IID})
        if (TSingletonDictionnaireExtensions::GetExtension(iid))
            TSingletonDictionnaireExtensions::SupprimerExtension(iid);
    RetirerGestionMessageSimpleSkin();
}

TFichePatience* CreerFenetreAfficherMessage(const QString& ATitre, const QString& AMessage)
{
    // Both services are optional: without them the window gets no skin data and an empty edition
    // name. The caller owns the window returned.
    const Ref<IInformationApplication> information = GetExtensionInterface<IInformationApplication>();
    const Ref<IGestionSkin> skin = GestionSkin();
    TFichePatience* fiche =
        CreerEcranPatience(skin ? skin->GetSkinDataCourant() : nullptr,
                           information ? information->GetNomEdition() : QString(), ATitre, false, false, true, false);
    fiche->AjouterTrace(AMessage + QStringLiteral("\r\n"));
    fiche->show();
    return fiche;
}

void TFabriqueEcransControleur::AfficherMessage(const QString& ATitre, const QString& AMessage)
{
    // Takes ownership, so the window is deleted on the way out, even if Terminer throws.
    std::unique_ptr<TFichePatience> fiche(CreerFenetreAfficherMessage(ATitre, AMessage));
    fiche->Terminer();
    fiche->hide();
}

void TFabriqueEcransControleur::AttacherBoutonVerrou(IVerrouillageAdministrationAuthentification* AVerrou,
                                                     QWidget* ABouton, bool AAvecPanneau, bool AAjusterParent)
{
    auto* bouton = dynamic_cast<TKXFlatBoutonImage*>(ABouton);
    if (!AVerrou || !bouton)
        return;
    // The earlier attachment goes before the new one is made, so that a button attached twice is
    // not served by two. When there is none, deleting null does nothing.
    delete TAttacheBoutonVerrou::De(bouton);
    new TAttacheBoutonVerrou(AVerrou, bouton, AAvecPanneau, AAjusterParent);
}

void TFabriqueEcransControleur::MettreAJourBoutonVerrou(IVerrouillageAdministrationAuthentification*, QWidget* ABouton)
{
    if (TAttacheBoutonVerrou* attache = TAttacheBoutonVerrou::De(ABouton))
        attache->MettreAJourBouton();
}

bool TFabriqueEcransControleur::FermerFenetresEtTerminerSaisie(QWidget* AFicheAGarder)
{
    // The window named by the caller wins over the main one. If neither exists, no window is
    // spared.
    QWidget* garder = AFicheAGarder ? AFicheAGarder : FFenetrePrincipale.data();
    bool reste = false;
    for (QWidget* fenetre : QApplication::topLevelWidgets()) {
        if (!fenetre->isVisible() || fenetre == garder || fenetre->windowType() == Qt::ToolTip)
            continue;
        // True means that something had to be closed, not that it is still open: a dialog is
        // rejected at once, while another window closes only when its posted events are handled.
        // The caller can therefore run its own work later, once the loop has turned.
        reste = true;
        if (auto* dialogue = qobject_cast<QDialog*>(fenetre)) {
            // "Cancel" ends a modal loop too; hidden, it is closed.
            dialogue->reject();
            continue;
        }
        // Posted, not sent: the window closes from the loop, after what runs now.
        QCoreApplication::postEvent(fenetre, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(fenetre, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        // Comes after the Escape key in the queue, for a window that does not react to that key.
        QCoreApplication::postEvent(fenetre, new QCloseEvent);
    }
    // Called even when windows were found, so the current input is ended in the same pass.
    if (TerminerSaisieEnCours(true))
        reste = true;
    return reste;
}

TFabriqueEcransControleur* FabriqueEcransControleur()
{
    // The raw pointer adds no reference: it is good only while the factory is kept alive
    // elsewhere.
    return dynamic_cast<TFabriqueEcransControleur*>(GetFabriqueEcransControleur().get());
}

} // namespace orv
