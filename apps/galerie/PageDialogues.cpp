// Page "dialogues": the dialog frame in its "Violette" colours and in a skin's, the confirmation,
// information and help boxes, a box with choices and its bottom check box, and one whose text
// is long enough for its scroll bar.

#include "Galerie.h"

#include "skin/model/KXConstantes.h"
#include "skin/widgets/KXMessagesNCheckBox.h"
#include "skin/widgets/KXSkinCadreEditeur.h"

using namespace orv;

namespace galerie {

namespace {

using enum TKXBDBouton;

// Fills dialog boxes with sample texts and pictures them without running them, so no answer is
// awaited. Each helper creates its box on the stack with no parent, sets the texts through
// NCheckBox() or CadreEditeur(), and captures last, once the content is complete.
// RendrePageDialogues calls the helpers in turn and names the results; they share no state.
QImage Dialogue(bool ASkin)
{
    // Declared before the box, so it is destroyed after it. It is filled in both cases but passed
    // on only when ASkin is true; a null pointer gives the "Violette" picture.
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    TKXSkinBoiteDeDialogueNCheckBox d(nullptr, {KXBOK, KXBCancel}, QStringLiteral("Paramètres de connexion"),
                                      ASkin ? &olive : nullptr);
    d.NCheckBox().SetTitreMessage(QStringLiteral("Port du contrôleur"));
    d.NCheckBox().SetTexteMessage(QStringLiteral("Le port 49300 sera utilisé au prochain démarrage."));
    return Capture(d);
}

QImage Confirmation()
{
    // No button list is given, so the box brings its own default ones, unlike Choix, which names
    // three.
    TKXConfirmationNCheckBox d(nullptr);
    d.NCheckBox().SetTitreMessage(QStringLiteral("Suppression"));
    d.NCheckBox().SetTexteMessage(QStringLiteral("Supprimer le profil « Secrétariat » ?"));
    return Capture(d);
}

QImage Information()
{
    TKXInformationNCheckBox d(nullptr);
    d.NCheckBox().SetTitreMessage(QStringLiteral("Sauvegarde"));
    d.NCheckBox().SetTexteMessage(QStringLiteral("La base des utilisateurs a été sauvegardée."));
    return Capture(d);
}

QImage Aide()
{
    TKXMrFicheEditeur d(nullptr, QStringLiteral("Aide : profils"), nullptr);
    // The adjacent literals join into one string before it is passed. It is HTML, so a literal <
    // or & in the text would have to be escaped.
    d.CadreEditeur()->SetTexteHtml(QStringLiteral(
        "<p><b>Profils</b></p><p>Un profil regroupe des droits. Chaque utilisateur reçoit le profil de son "
        "groupe.</p><p>Voir aussi <a href=\"https://exemple.org/aide\">l'aide en ligne</a>.</p>"));
    return Capture(d);
}

QImage Choix(bool ALong)
{
    TKXConfirmationNCheckBox d(nullptr, {KXBYes, KXBNo, KXBCancel});
    // A reference into the box, valid only as long as d lives.
    TKXCustomNCheckBox& n = d.NCheckBox();
    n.SetTitreMessage(QStringLiteral("Import des utilisateurs"));
    QStringList lignes;
    // Two lines, or thirty when ALong is true, to outgrow the text area. The count starts at 0 and
    // the label adds 1, so the texts run from "Ligne 1" to "Ligne 30".
    for (int i = 0; i < (ALong ? 30 : 2); ++i)
        lignes << QStringLiteral("Ligne %1 : utilisateur importé.").arg(i + 1);
    n.SetTexteMessage(lignes.join(u'\n'));
    n.SetTitreQuestion(QStringLiteral("Que faire des utilisateurs existants ?"));
    // Of the two radio buttons, only this one is passed the closing true; the other keeps the
    // default arguments.
    n.AjouterUnRadioButton(QStringLiteral("Les remplacer"), 0, QStringLiteral("remplacer"), -1, true);
    n.AjouterUnRadioButton(QStringLiteral("Les garder"), 0, QStringLiteral("garder"));
    n.AjouterUneCheckBox(QStringLiteral("Garder leurs mots de passe"), 1, QStringLiteral("mdp"));
    n.SetTexteCheckBoxBas(QStringLiteral("Ne plus poser la question"));
    return Capture(d);
}

} // namespace

std::vector<TypeVignette> RendrePageDialogues()
{
    std::vector<TypeVignette> v;
    v.push_back({QStringLiteral("dialogue"), QStringLiteral("Violette"), Dialogue(false)});
    v.push_back({QStringLiteral("dialogue"), QStringLiteral("Olive"), Dialogue(true)});
    v.push_back({QStringLiteral("confirmation"), QStringLiteral("Oui Non"), Confirmation()});
    v.push_back({QStringLiteral("information"), QStringLiteral("Fermer"), Information()});
    v.push_back({QStringLiteral("aide"), QStringLiteral("texte"), Aide()});
    // The two "choix" pictures differ only in the number of message lines; buttons, question and
    // choices are the same.
    v.push_back({QStringLiteral("choix"), QStringLiteral("court"), Choix(false)});
    v.push_back({QStringLiteral("choix"), QStringLiteral("barre"), Choix(true)});
    return v;
}

} // namespace galerie
