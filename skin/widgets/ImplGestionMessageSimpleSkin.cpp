/*
 * Turns a message request into a skinned dialog box, runs it and answers the result of the button
 * that closed it. Without a control, Afficher and AfficherAvecDelai share one path:
 * CreerBoiteSansControle picks the class, AfficherTexte fills the box, and ExecuterEtLiberer runs
 * and frees it. With a control, Afficher builds a box around it, lends it the control for the time
 * of the display and then puts the control back where it was. The last two functions place this
 * handler in the extension registry and take it out.
 */
#include "skin/widgets/ImplGestionMessageSimpleSkin.h"

#include "foundation/DictionnaireExtensions.h"
#include "platform/rtl/Exceptions.h"
#include "skin/model/I_GestionSkin.h"
#include "skin/widgets/KXMessages.h"
#include "skin/widgets/KXMessagesAvecDelai.h"
#include "skin/widgets/KXUtilitairesAffichage.h"
#include "skin/widgets/ProprietaireFenetre.h"

#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <memory>

namespace orv {

namespace {

// Answers null both without a skin manager and when the manager has no skin 1 (EListError), so the
// callers hand the box a null skin instead of failing.
TKXbsSkinData* SkinMessages()
{
    if (Ref<IGestionSkin> gestion = GestionSkin()) {
        try {
            return gestion->GetSkinData(1);
        } catch (const EListError&) {
            return nullptr;
        }
    }
    return nullptr;
}

// The box of a message without a control, or its timed variant.
TKXCustomBoiteDeDialogue* CreerBoiteSansControle(TGenreBoite AGenre, TKXBDBoutons ARangee, const QString& ATitre,
                                                 TKXbsSkinData* ASkin, bool AAvecDelai)
{
    switch (AGenre) {
    case TGenreBoite::Information:
        return AAvecDelai ? new TKXInformationNCheckBoxAvecDelai(nullptr, ASkin)
                          : new TKXInformationNCheckBox(nullptr, ASkin);
    case TGenreBoite::Erreur:
        return AAvecDelai ? new TKXErreurNCheckBoxAvecDelai(nullptr, ASkin) : new TKXErreurNCheckBox(nullptr, ASkin);
    case TGenreBoite::Confirmation:
        return AAvecDelai ? new TKXConfirmationNCheckBoxAvecDelai(nullptr, ARangee, ASkin)
                          : new TKXConfirmationNCheckBox(nullptr, ARangee, ASkin);
    case TGenreBoite::Aide:
        return AAvecDelai ? new TKXMrFicheNCheckBoxAvecDelai(nullptr, ATitre, ASkin)
                          : new TKXMrFicheNCheckBox(nullptr, ATitre, ASkin);
    // Kinds without a class of their own get the general box, which takes both the button row and
    // the title.
    default:
        return AAvecDelai ? new TKXSkinBoiteDeDialogueNCheckBoxAvecDelai(nullptr, ARangee, ATitre, ASkin)
                          : new TKXSkinBoiteDeDialogueNCheckBox(nullptr, ARangee, ATitre, ASkin);
    }
}

// Shows the box and answers its closing button's result; frees it unless the queue kept it.
int ExecuterEtLiberer(TKXCustomBoiteDeDialogue* ABoite, bool AAttendre)
{
    // The box runs an event loop, during which it may be destroyed; the guarded pointer then reads
    // null and nothing is deleted twice.
    QPointer<TKXCustomBoiteDeDialogue> garde(ABoite);
    const int resultat = ABoite->Executer(AAttendre);
    // A box left in the queue is still to be shown, so it must survive this call. When the box is
    // already gone the cast gets null and gives null.
    auto* message = dynamic_cast<TKXCustomMessage*>(garde.data());
    if (garde && !(message != nullptr && message->LaisseeEnFile()))
        delete garde.data();
    return resultat;
}

// The kind's own default button, where it is not the box's rule.
void DonnerBoutonDefaut(TKXCustomBoiteDeDialogue* ABoite, uint8_t AGenre, TypeBoutonsMessage ABoutons)
{
    // No value means that the box's own default button stands. Otherwise Non and NonPourTous map
    // to their own buttons and every other value to Cancel; boxes that are not confirmations are
    // left alone.
    const std::optional<TypeBoutonMessage> garde = BoutonQuiGarde(AGenre, ABoutons);
    if (!garde)
        return;
    if (auto* confirmation = dynamic_cast<TKXcustomConfirmation*>(ABoite))
        confirmation->SetBoutonDefaut(*garde == TypeBoutonMessage::BMS_Non         ? TKXBDBouton::KXBNo
                                      : *garde == TypeBoutonMessage::BMS_NonPourTous ? TKXBDBouton::KXBNoToAll
                                                                                     : TKXBDBouton::KXBCancel);
}

// Completes a box without a control and runs it. The order matters: default button, width, title
// and text are all set before ExecuterEtLiberer, after which ABoite may no longer exist.
int AfficherTexte(TKXCustomBoiteDeDialogue* ABoite, uint8_t AGenre, TypeBoutonsMessage ABoutons, const QString& ATexte,
                  const QString& ATitre, bool AAjusterLargeur, bool AAttendre)
{
    DonnerBoutonDefaut(ABoite, AGenre, ABoutons);
    auto* boite = dynamic_cast<INCheckBoxable*>(ABoite);
    if (boite != nullptr) {
        TKXCustomNCheckBox& n = boite->NCheckBox();
        if (AAjusterLargeur) {
            QFont police(QStringLiteral("Arial"));
            police.setPointSize(9);
            QFont gras = police;
            gras.setBold(true);
            n.SetLargeur(LargeurAjusteeMessage(ATexte, ATitre, MesureurPolice(police), MesureurPolice(gras)));
            // Never wider than the work area of the screen it opens on: fitted into it afterwards, the
            // box would cut its lines at its right edge instead of wrapping them.
            const QWidget* proprietaire = FenetreProprietaire(ABoite);
            // The owner's screen is asked first, and the box's own only when there is no owner.
            // For example, a box 1400 wide on a work area of 1280 has an excess of 120, which is
            // taken off the message width, down to 0 at the least.
            if (const QScreen* ecran = proprietaire ? proprietaire->screen() : ABoite->screen())
                if (const int exces = ABoite->width() - ecran->availableGeometry().width(); exces > 0)
                    n.SetLargeur(std::max(n.Largeur() - exces, 0));
        }
        // Kinds whose title already stands in the caption do not repeat it above the text.
        if (!TitreEnLegende(GenreBoiteMessage(AGenre)))
            n.SetTitreMessage(ATitre);
        n.SetTexteMessage(ATexte);
    }
    // The properties follow the same rule: the title is left empty when the caption carries it,
    // while the text is given even for a box that is not INCheckBoxable.
    ABoite->setProperty(ProprieteTitreMessage, TitreEnLegende(GenreBoiteMessage(AGenre)) ? QString() : ATitre);
    ABoite->setProperty(ProprieteTexteMessage, ATexte);
    return ExecuterEtLiberer(ABoite, AAttendre);
}

} // namespace

// ALiberer reaches AfficherTexte as AAttendre: without a control it decides whether the call waits
// for the box. With a control it is not read, since that path waits in both of its branches.
int32_t TGestionMessageSimpleSkin::Afficher(bool AAfficher, const QString& ATexte, bool ALiberer, bool AAjusterLargeur,
                                            QWidget* AControle, TypeBoutonsMessage ABoutons, uint8_t AGenre,
                                            const QString& ATitre)
{
    TKXbsSkinData* skin = SkinMessages();
    if (!AAfficher)
        return ResultatNonAffiche(AGenre);
    const TKXBDBoutons rangee = RangeeMessage(ABoutons);
    const TGenreBoite genre = GenreBoiteMessage(AGenre);
    if (AControle == nullptr)
        return AfficherTexte(CreerBoiteSansControle(genre, rangee, ATitre, skin, false), AGenre, ABoutons, ATexte,
                             ATitre, AAjusterLargeur, ALiberer);

    TKXCustomBoiteDeDialogue* boite = nullptr;
    const TClasseCadre cadre = ClasseCadre<TKXFrame>();
    switch (genre) {
    case TGenreBoite::Information: boite = new TKXInformation(nullptr, cadre, skin); break;
    case TGenreBoite::Erreur: boite = new TKXErreur(nullptr, cadre, skin); break;
    case TGenreBoite::Confirmation: boite = new TKXConfirmation(nullptr, rangee, cadre, skin); break;
    case TGenreBoite::Aide: boite = new TKXMrFiche(nullptr, ATitre, cadre, skin); break;
    default: boite = new TKXSkinBoiteDeDialogue(nullptr, rangee, ATitre, cadre, skin); break;
    }
    // Owns the box until the function returns, which is after the control has left it; a control
    // still inside would be destroyed with its frame.
    std::unique_ptr<TKXCustomBoiteDeDialogue> possession(boite);
    DonnerBoutonDefaut(boite, AGenre, ABoutons);
    // The control's owner may destroy it while the box is up, hence the guarded pointer, tested
    // before anything is given back.
    QPointer<QWidget> controle(AControle);
    QWidget* parent = AControle->parentWidget();
    const QRect geometrie = AControle->geometry();
    // isHidden rather than isVisible: a control whose window is not shown yet is not visible,
    // though nobody hid it, and must not come back hidden.
    const bool visible = !AControle->isHidden();
    // The client area takes the control's size while the control still has it; the control then
    // fills the frame that results.
    boite->SetClientHeight(AControle->height());
    boite->SetClientWidth(AControle->width());
    TKXCustomFrame* hote = boite->Cadre();
    AControle->setParent(hote);
    AControle->setGeometry(0, 0, hote->width(), hote->height());
    // Changing a widget's parent hides it, so it has to be shown again here, and its visibility
    // restored on the way back.
    AControle->show();
    int resultat = 0;
    {
        // A box holding the caller's control is always waited for, and shown at once rather than
        // queued while the screens are not shown yet: the control must come back afterwards.
        auto* message = dynamic_cast<TKXCustomMessage*>(boite);
        if (message != nullptr && message->EnFile() && FileMessagesProcessus().Suspendue())
            resultat = boite->ShowModal();
        else
            resultat = boite->Executer(true);
    }
    // Parent first, then geometry, which is relative to that parent, then visibility, which
    // setParent has just cleared.
    if (controle) {
        controle->setParent(parent);
        controle->setGeometry(geometrie);
        controle->setVisible(visible);
    }
    return resultat;
}

int32_t TGestionMessageSimpleSkin::AfficherAvecDelai(const QString& ATexte, const QString& ATitre, bool ALiberer,
                                                     TypeBoutonsMessage ABoutons, uint8_t AGenre, int32_t ADelai)
{
    TKXbsSkinData* skin = SkinMessages();
    TKXCustomBoiteDeDialogue* boite =
        CreerBoiteSansControle(GenreBoiteMessage(AGenre), RangeeMessage(ABoutons), ATitre, skin, true);
    // A delay of 0 leaves the one the box was built with.
    if (ADelai != 0)
        if (auto* delai = dynamic_cast<IDelai*>(boite))
            delai->SetDelai(ADelai);
    return AfficherTexte(boite, AGenre, ABoutons, ATexte, ATitre, false, ALiberer);
}

Ref<IPileGestionMessageSimple> RecenserGestionMessageSimpleSkin()
{
    Ref<IGestionMessageSimple> gestion = CreerRef<TGestionMessageSimpleSkin>(true);
    Ref<IPileGestionMessageSimple> pile = CreerRef<TPileGestionMessageSimple>(gestion.get());
    // Whatever handler stack was registered before is removed first, so that the identifier
    // designates the new one alone.
    if (TSingletonDictionnaireExtensions::GetExtension(IPileGestionMessageSimple::IID))
        TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID);
    TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID, pile.get());
    SuspendreMessagesEnFile();
    return pile;
}

void RetirerGestionMessageSimpleSkin()
{
    // Calling this with nothing registered, or twice, does nothing.
    if (TSingletonDictionnaireExtensions::GetExtension(IPileGestionMessageSimple::IID))
        TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID);
}

} // namespace orv
