/*
 * Builds the message boxes and runs them through one queue for the whole process. Executer wraps
 * the dialog in a guarded adapter and hands it to FileMessagesProcessus(); if the box is not left
 * waiting there, the answer is taken from the clicked button. The queue gets two callbacks here:
 * one turns the Qt event loop while a caller waits, the other asks for the queue to be emptied
 * later. The derived constructors supply band colour, icon and queue flag, and showEvent picks the
 * focused button through a virtual call.
 */
#include "skin/widgets/KXMessages.h"

#include "foundation/I_InformationApplication.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXPNGImage.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace orv {

namespace {

using enum TKXBDBouton;

// The queue's view of a dialog: safe once the dialog is gone.
class TBoiteFileDialogue : public IBoiteFile
{
public:
    explicit TBoiteFileDialogue(TKXCustomBoiteDeDialogue* ABoite) : FBoite(ABoite) {}
    bool Existe() const override { return !FBoite.isNull(); }
    bool Visible() const override { return FBoite && FBoite->isVisible(); }
    // Tells the queue only that closing was asked for, as 1 or 0; Executer reads which button it
    // was from BoutonClique().
    int ResultatModal() const override { return FBoite && FBoite->FermetureDemandee() ? 1 : 0; }
    void Cacher() override
    {
        if (FBoite)
            FBoite->hide();
    }
    void AfficherModal() override
    {
        if (FBoite)
            FBoite->ShowModal();
    }
    void Liberer() override
    {
        // Deferred deletion, because the box may still be inside one of its own event handlers.
        if (FBoite)
            FBoite->deleteLater();
    }
    std::pair<QString, QString> Textes() const override
    {
        if (!FBoite)
            return {};
        // A property that was never set reads as an empty string.
        return {FBoite->property(ProprieteTitreMessage).toString(), FBoite->property(ProprieteTexteMessage).toString()};
    }

private:
    // Qt clears this when the dialog is destroyed, so the queue may keep the adapter longer than
    // the dialog lives.
    QPointer<TKXCustomBoiteDeDialogue> FBoite;
};

// Set when the application is about to quit and never cleared, so every later wait ends at once.
bool GQuitter = false;

} // namespace

TFileMessages& FileMessagesProcessus()
{
    static TFileMessages file = [] {
        TFileMessages f;
        // False tells the waiting caller to give up; true means events were handled and its
        // condition can be tested again.
        f.AttendreEvenements = [] {
            if (QCoreApplication::instance() == nullptr)
                return false;
            // The callback runs many times but the static initialiser connects once. It is done
            // here, not when the queue is built, because qApp must exist.
            static const bool connecte = [] {
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { GQuitter = true; });
                return true;
            }();
            (void)connecte;
            // Tested before blocking: after the quit signal there may be no further event to wake
            // WaitForMoreEvents.
            if (GQuitter || QCoreApplication::closingDown())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
            return !GQuitter;
        };
        // The zero timer runs Vider from the event loop, after the current handler has returned.
        // The lambda asks for the queue again by its function, since f is still a local under
        // construction.
        f.DemanderVidage = [] {
            if (QCoreApplication::instance() != nullptr)
                QTimer::singleShot(0, qApp, [] { FileMessagesProcessus().Vider(); });
        };
        return f;
    }();
    return file;
}

void SuspendreMessagesEnFile()
{
    FileMessagesProcessus().Suspendre();
}

void AfficherMessagesEnAttente()
{
    FileMessagesProcessus().Reprendre();
}

std::vector<std::pair<QString, QString>> RetirerMessagesEnAttente()
{
    std::vector<std::pair<QString, QString>> textes;
    for (const TFileMessages::TBoite& boite : FileMessagesProcessus().Retirer()) {
        // A dialog destroyed while it waited has no text left to report and nothing to free.
        if (!boite->Existe())
            continue;
        textes.push_back(boite->Textes());
        boite->Liberer();
    }
    // Freed now: at the program's end no loop may turn again to free them later.
    if (!textes.empty() && QCoreApplication::instance() != nullptr)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return textes;
}

// With no service and a program file demo.exe, "Erreur" gives "Erreur - demo", or just "Erreur"
// when ASecondNom is true.
QString LegendeMessage(const QString& AMot, bool ASecondNom)
{
    Ref<IInformationApplication> info = GetInformationApplication();
    if (info)
        return AMot + QStringLiteral(" - ") + (ASecondNom ? info->GetNomEdition() : info->GetNomLogiciel());
    if (ASecondNom)
        return AMot;
    return AMot + QStringLiteral(" - ") + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QImage ImageTitreMessage(const QString& ANom)
{
    // ARGB32 makes each pixel one QRgb with an alpha byte. A picture that failed to load has
    // height 0, skips the loop and comes back null, which the TKXCustomMessage constructor tests
    // before SetImage.
    QImage image = ChargerGraphiqueRessource(TypeClasseGraphique::Png, ANom).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The alpha byte is masked off, so 0xFFFF00FF matches; 0xFFFE00FF does not, as only the
        // exact colour counts. Writing 0 clears alpha along with the colour.
        for (int x = 0; x < image.width(); ++x)
            if ((ligne[x] & 0xFFFFFF) == 0xFF00FF)
                ligne[x] = 0;
    }
    return image;
}

// ---- TKXCustomMessage ----------------------------------------------------------------------

TKXCustomMessage::TKXCustomMessage(QWidget* AOwner, TKXBDBoutons ABoutons, const QString& ACaption,
                                   const TClasseCadre& AClassOfCadre, TKXbsSkinData* ASkinData,
                                   const TApparenceMessage& AApparence)
    : TKXCustomBoiteDeDialogue(AOwner, ABoutons, ACaption, {}, QImage(), ASkinData)
{
    // The base received an empty frame class and picture; both are set at the end, after fonts,
    // colours and borders.
    TKXCustomPanelTitre* titre = BarreDeTitre();
    // Off for every kind at first; TKXMessagesInformations then applies its own choice.
    titre->SetBouton(TBoutonTitre::Fermer, false);
    QFont f = titre->font();
    f.setPointSize(9);
    f.setBold(true);
    titre->setFont(f);
    titre->SetCouleurPolice(TColor(0));
    PanneauClient()->SetColor(TColor(0xFFFFFF));
    PanneauClient()->SetParentRayonCourbure(true);
    PanneauClient()->SetParentCoinsArrondis(true);
    SetBordureClient(6);
    SetBordure(true);
    SetLargeurBordure(3);
    // Leaves the band's colour alone, so this handler does not overwrite the one that marks the
    // kind of box.
    KXSkinInformations().SetOnInitialiseSkinData([this](TKXbsSkinData* ASkin) {
        if (ASkin != nullptr)
            SetColor(ASkin->SkinJeuxCouleurs().CouleurLight);
        GetCouleurBordure().SetCouleurActive(JeuCouleursGris().CouleurFoncee);
        GetCouleurBordure().SetCouleurInactive(JeuCouleursGris().CouleurFoncee);
        DisposerRangee();
    });
    const TJeuxCouleurs j = GetKXSkinData() ? GetKXSkinData()->SkinJeuxCouleurs() : JeuCouleursGris();
    SetColor(j.CouleurLight);
    GetCouleurBordure().SetCouleurActive(j.CouleurFoncee);
    GetCouleurBordure().SetCouleurInactive(j.CouleurFoncee);
    // The kind's own colour over the set's.
    titre->SetColor(AApparence.CouleurTitre);
    FEnFile = AApparence.EnFile;
    if (!AApparence.Icone.isNull())
        SetImage(AApparence.Icone);
    if (AClassOfCadre)
        SetClassOfCadre(AClassOfCadre);
    else
        AjusterAuCadre();
}

// Runs at each show, so a box that was hidden and shown again gets its default focus back.
void TKXCustomMessage::showEvent(QShowEvent* AEvent)
{
    TKXCustomBoiteDeDialogue::showEvent(AEvent);
    FocaliserBoutonDefaut();
}

void TKXCustomMessage::FocaliserBoutonDefaut() {}

int TKXCustomMessage::Executer(bool AAttendre)
{
    // Cleared first, so the flag speaks of this call only.
    FLaisseeEnFile = false;
    const TIssueExecution issue =
        FileMessagesProcessus().Executer(std::make_shared<TBoiteFileDialogue>(this), FEnFile, AAttendre);
    if (issue == TIssueExecution::EnFile) {
        FLaisseeEnFile = true;
        return 0;
    }
    return ResultatModalBouton(BoutonClique());
}

// ---- Information ---------------------------------------------------------------------------

TKXMessagesInformations::TKXMessagesInformations(QWidget* AOwner, const QString& ACaption,
                                                 const TClasseCadre& AClassOfCadre, TKXbsSkinData* ASkinData,
                                                 const TApparenceMessage& AApparence, bool ABoutonFermerTitre)
    : TKXCustomMessage(AOwner, {KXBFermer}, ACaption, AClassOfCadre, ASkinData, AApparence)
{
    SetBoutonFermerTitre(ABoutonFermerTitre);
}

void TKXMessagesInformations::FocaliserBoutonDefaut()
{
    FocaliserBouton(KXBFermer);
}

// The test is isNull, not isEmpty: an empty but non-null caption is kept as given. The true in the
// look sends the box through the queue; confirmations pass false.
TKXCustomInformation::TKXCustomInformation(QWidget* AOwner, const TClasseCadre& AClassOfCadre, TKXbsSkinData* ASkinData,
                                           const QString& ACaption, bool ABoutonFermerTitre)
    : TKXMessagesInformations(
          AOwner, ACaption.isNull() ? LegendeMessage(KXMessages_KXMessageInformation(), false) : ACaption,
          AClassOfCadre, ASkinData,
          {TColor(0x99CC99), ImageTitreMessage(QStringLiteral("MessageInformationIcone")), true}, ABoutonFermerTitre)
{}

// ---- Error ---------------------------------------------------------------------------------

TKXCustomErreur::TKXCustomErreur(QWidget* AOwner, const TClasseCadre& AClassOfCadre, TKXbsSkinData* ASkinData,
                                 const QString& ACaption, bool ABoutonFermerTitre)
    : TKXMessagesInformations(
          AOwner, ACaption.isNull() ? LegendeMessage(KXMessages_KXMessageErreur(), false) : ACaption, AClassOfCadre,
          ASkinData, {TColor(0x8080FF), ImageTitreMessage(QStringLiteral("MessageErreurIcone")), true},
          ABoutonFermerTitre)
{}

// ---- Confirmation --------------------------------------------------------------------------

TKXcustomConfirmation::TKXcustomConfirmation(QWidget* AOwner, TKXBDBoutons ABoutons, const TClasseCadre& AClassOfCadre,
                                             TKXbsSkinData* ASkinData, const QString& ACaption)
    : TKXCustomMessage(AOwner, ABoutons,
                       ACaption.isNull() ? LegendeMessage(KXMessages_KXMessageConfiramtion(), false) : ACaption,
                       AClassOfCadre, ASkinData,
                       {TColor(0x9999CC), ImageTitreMessage(QStringLiteral("MessageConfirmationIcone")), false})
{}

// A chosen button counts only if the row has it: KXBNo takes the focus in {Yes, No}, but in
// {Fermer} the rule falls through to KXBFermer. A row of Yes and Fermer focuses Yes, and one with
// neither is left as it is.
void TKXcustomConfirmation::FocaliserBoutonDefaut()
{
    if (FBoutonDefaut != KXBAucun && Boutons().Contient(FBoutonDefaut))
        FocaliserBouton(FBoutonDefaut);
    else if (Boutons() == TKXBDBoutons{KXBFermer})
        FocaliserBouton(KXBFermer);
    else if (Boutons().Contient(KXBYes))
        FocaliserBouton(KXBYes);
}

} // namespace orv
