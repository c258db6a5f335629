#pragma once
// The message boxes: an information box (green band, one "&Fermer"), an error box (red band,
// one "&Fermer"), a confirmation box (pink band, by default "&Oui" and "&Non"), each with the
// look of its kind. Information and error boxes go through the process's queue: one asked for
// while other message boxes are open waits until they are closed.

#include "skin/widgets/KXBoiteDeDialogue.h"

namespace orv {

ORV_RESOURCESTRING(KXMessages_KXMessageInformation, u"Information")
ORV_RESOURCESTRING(KXMessages_KXMessageConfiramtion, u"Confirmation")
ORV_RESOURCESTRING(KXMessages_KXMessageErreur, u"Erreur")

// The look of a kind of message box.
struct TApparenceMessage
{
    TColor CouleurTitre{0x737373};
    QImage Icone;
    bool EnFile = false;
};

class TKXCustomMessage : public TKXCustomBoiteDeDialogue
{
public:
    TKXCustomMessage(QWidget* AOwner, TKXBDBoutons ABoutons, const QString& ACaption, const TClasseCadre& AClassOfCadre,
                     TKXbsSkinData* ASkinData, const TApparenceMessage& AApparence);

    bool EnFile() const { return FEnFile; }
    // Shows the box, through the queue when it is queued; the closing button's result. Without
    // AAttendre a queued box is left in the queue, frees itself once closed, and the answer is 0.
    int Executer(bool AAttendre) override;
    // The last Executer left the box in the queue: it is no longer its caller's to free.
    bool LaisseeEnFile() const { return FLaisseeEnFile; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    virtual void FocaliserBoutonDefaut();

private:
    bool FEnFile = false;
    bool FLaisseeEnFile = false;
};

class TKXMessagesInformations : public TKXCustomMessage
{
public:
    // The row [Fermer], and the band's close button unless told otherwise.
    TKXMessagesInformations(QWidget* AOwner, const QString& ACaption, const TClasseCadre& AClassOfCadre,
                            TKXbsSkinData* ASkinData, const TApparenceMessage& AApparence,
                            bool ABoutonFermerTitre = true);

protected:
    void FocaliserBoutonDefaut() override;
};

class TKXCustomInformation : public TKXMessagesInformations
{
public:
    explicit TKXCustomInformation(QWidget* AOwner, const TClasseCadre& AClassOfCadre = {},
                                  TKXbsSkinData* ASkinData = nullptr, const QString& ACaption = {},
                                  bool ABoutonFermerTitre = true);
};

class TKXInformation : public TKXCustomInformation
{
public:
    using TKXCustomInformation::TKXCustomInformation;
};

// A refusal or a failure: the information box's behaviour under a look of its own, so that an
// error never reads as "Information".
class TKXCustomErreur : public TKXMessagesInformations
{
public:
    explicit TKXCustomErreur(QWidget* AOwner, const TClasseCadre& AClassOfCadre = {},
                             TKXbsSkinData* ASkinData = nullptr, const QString& ACaption = {},
                             bool ABoutonFermerTitre = true);
};

class TKXErreur : public TKXCustomErreur
{
public:
    using TKXCustomErreur::TKXCustomErreur;
};

class TKXcustomConfirmation : public TKXCustomMessage
{
public:
    explicit TKXcustomConfirmation(QWidget* AOwner, TKXBDBoutons ABoutons = {TKXBDBouton::KXBYes, TKXBDBouton::KXBNo},
                                   const TClasseCadre& AClassOfCadre = {}, TKXbsSkinData* ASkinData = nullptr,
                                   const QString& ACaption = {});

    // The button that has the keys when the box opens, when the rule (Yes, else Close) is not
    // the one: a question that stops a service gives them to No.
    void SetBoutonDefaut(TKXBDBouton ABouton) { FBoutonDefaut = ABouton; }

protected:
    void FocaliserBoutonDefaut() override;

private:
    TKXBDBouton FBoutonDefaut = TKXBDBouton::KXBAucun;
};

class TKXConfirmation : public TKXcustomConfirmation
{
public:
    using TKXcustomConfirmation::TKXcustomConfirmation;
};

// "Information", "Erreur" or "Confirmation", " - " and the application's name: the one the
// application-information service gives, else the program's file name. ASecondNom: its second
// name (the edition's), and the bare word without the service.
QString LegendeMessage(const QString& AMot, bool ASecondNom);
// The named picture with its fuchsia made transparent.
QImage ImageTitreMessage(const QString& ANom);

// The process's queue of message boxes (FileMessages and MessagesAffiches), over the event loop.
TFileMessages& FileMessagesProcessus();
// Holds the queued boxes until AfficherMessagesEnAttente, for the time the screens are not
// shown yet.
void SuspendreMessagesEnFile();
void AfficherMessagesEnAttente();
// The message a box was given, kept on it for whoever must tell it without showing it.
inline constexpr char ProprieteTitreMessage[] = "orvTitreMessage";
inline constexpr char ProprieteTexteMessage[] = "orvTexteMessage";
// Takes the waiting boxes out of the queue unshown and frees them: their titles and texts, oldest
// first, for a program that has nobody to show them to.
std::vector<std::pair<QString, QString>> RetirerMessagesEnAttente();

} // namespace orv
