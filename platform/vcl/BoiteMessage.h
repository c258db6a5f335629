#pragma once
// The standard message box: a modal box with a title, a text, an icon and buttons, answering the
// modal result of the button pressed. It is shown only on the GUI thread of a running GUI
// application with a screen; elsewhere (a worker thread, the service on the offscreen platform)
// nobody can answer, and the box answers at once what closing it without a choice answers.
//
// A responder may be installed in place of the screen: it receives the description of every box
// and answers for the person (tests, automated runs).

#include "platform/rtl/ResourceString.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace orv {

// Modal results, as the standard boxes number them. The dialog item identifiers of the
// standard buttons (IDOK = 1 ... IDCONTINUE = 11) are the same numbers.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrClose = 8;
inline constexpr int mrHelp = 9;
inline constexpr int mrTryAgain = 10;
inline constexpr int mrContinue = 11;
inline constexpr int mrAll = 12;
inline constexpr int mrNoToAll = 13;
inline constexpr int mrYesToAll = 14;

// Styles of the standard box: the buttons (low four bits), the icon (next four), the modality.
inline constexpr int MB_OK = 0x0;
inline constexpr int MB_OKCANCEL = 0x1;
inline constexpr int MB_ABORTRETRYIGNORE = 0x2;
inline constexpr int MB_YESNOCANCEL = 0x3;
inline constexpr int MB_YESNO = 0x4;
inline constexpr int MB_RETRYCANCEL = 0x5;
inline constexpr int MB_CANCELTRYCONTINUE = 0x6;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int MB_TASKMODAL = 0x2000;

ORV_RESOURCESTRING(BoiteMessage_RS_OK, u"OK")
ORV_RESOURCESTRING(BoiteMessage_RS_Annuler, u"Annuler")
ORV_RESOURCESTRING(BoiteMessage_RS_Abandonner, u"&Abandonner")
ORV_RESOURCESTRING(BoiteMessage_RS_Reessayer, u"&Réessayer")
ORV_RESOURCESTRING(BoiteMessage_RS_Ignorer, u"&Ignorer")
ORV_RESOURCESTRING(BoiteMessage_RS_Oui, u"&Oui")
ORV_RESOURCESTRING(BoiteMessage_RS_Non, u"&Non")
ORV_RESOURCESTRING(BoiteMessage_RS_Fermer, u"&Fermer")
ORV_RESOURCESTRING(BoiteMessage_RS_Aide, u"&Aide")
ORV_RESOURCESTRING(BoiteMessage_RS_Recommencer, u"Re&commencer")
ORV_RESOURCESTRING(BoiteMessage_RS_Continuer, u"&Continuer")
ORV_RESOURCESTRING(BoiteMessage_RS_Tous, u"&Tous")
ORV_RESOURCESTRING(BoiteMessage_RS_NonPourTous, u"N&on pour tout")
ORV_RESOURCESTRING(BoiteMessage_RS_OuiPourTous, u"Oui pour &tout")

enum class TypeIconeBoite : uint8_t { Aucune, Erreur, Question, Avertissement, Information };

struct TypeBoutonBoite
{
    int Resultat = mrOk;
    // Empty: the standard caption of that result.
    QString Libelle;
};

struct TypeBoiteMessage
{
    QString Titre;
    QString Texte;
    TypeIconeBoite Icone = TypeIconeBoite::Aucune;
    // In the order shown; none gives a box without buttons, which closes only by its delay or
    // the Escape key.
    std::vector<TypeBoutonBoite> Boutons;
    // Milliseconds after which the box closes by itself; 0: never.
    int Delai = 0;
    // Shown inside the box, under the text; handed back to its owner afterwards.
    QWidget* Controle = nullptr;
    // Widens the box to the widest line of the text.
    bool AjusterLargeur = false;
    // The result of the button that has the keys when the box opens; 0: the box's own choice.
    int Defaut = 0;
};

// The standard caption of a result's button (empty for an unknown result).
QString LibelleStandard(int AResultat);

// What a box closed without a choice answers: No when it offers No, otherwise Cancel.
int ReponseSansChoix(const TypeBoiteMessage& ABoite);

// Lets boxes be shown on the offscreen platform, for tests that press their buttons themselves.
void AutoriserBoitesHorsEcran(bool AAutoriser);

// Shows the box and answers the modal result of the button pressed; a box closed without a
// choice (Escape, delay, or no screen to show it on) answers ReponseSansChoix.
int AfficherBoiteMessage(const TypeBoiteMessage& ABoite);

// The box that a standard style (buttons and icon) describes; ALibelles[i] is the caption of the
// button of dialog item i + 1, an empty one leaving the standard caption.
TypeBoiteMessage BoiteDeStyle(const QString& ATitre, const QString& ATexte, int AStyle, const QString (&ALibelles)[11]);

using TypeRepondeurBoite = std::function<int(const TypeBoiteMessage& ABoite)>;
// Installs the responder (an empty one restores the screen) and answers the previous one.
TypeRepondeurBoite DefinirRepondeurBoite(TypeRepondeurBoite ARepondeur);

} // namespace orv
