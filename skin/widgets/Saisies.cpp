/*
 * Edits a text, a password or an integer in place: a temporary editor is laid over a control or
 * list cell, and the call returns only when the input is over. The editors' key and focus handlers
 * return no result; the input's state, shared through GetEtatSaisie and SetEtatSaisie, tells the
 * nested loop of BoucleSaisie when to stop. Each opening function sets that state to EnCours,
 * registers the editor through TPorteeSaisie, places it, runs the loop, then gives the focus back,
 * hides the editor and reads the result. The caller's value changes only when the final state
 * counts as validated. Control and editor are held by QPointer, because messages handled in the
 * loop may destroy them.
 */
#include "skin/widgets/Saisies.h"

#include "foundation/GestionMessageSimple.h"
#include "platform/app/Application.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace orv {

namespace {

TAfficheurErreurSaisie GAfficheurErreur;

} // namespace

// An installed displayer takes the message alone; otherwise it goes to the message stack as a
// notice with an OK button. With neither, nothing shows and the call simply returns.
void AfficherInformationSaisie(const QString& ATitre, const QString& ATexte)
{
    if (GAfficheurErreur) {
        GAfficheurErreur(ATitre, ATexte);
        return;
    }
    if (Ref<IPileGestionMessageSimple> pile = GetPileGestionMessageSimple())
        pile->Afficher(true, ATexte, true, false, nullptr, TypeBoutonsMessage{TypeBoutonMessage::BMS_OK}, GMS_Notice,
                       ATitre);
}

namespace {

// A selection counts as neither the start nor the end, whatever the cursor position. In an empty
// text the caret is at both.
bool CaretAuDebut(const QLineEdit& AEdit)
{
    return !AEdit.hasSelectedText() && AEdit.cursorPosition() == 0;
}

bool CaretALaFin(const QLineEdit& AEdit)
{
    return !AEdit.hasSelectedText() && AEdit.cursorPosition() == AEdit.text().size();
}

// For the length of an input: the form's key preview off, the exceptions of the loop marked in
// the state (then shown as before), the editor registered; all put back however the input ends.
class TPorteeSaisie
{
public:
    explicit TPorteeSaisie(IControleDynamiqueSaisie* AEditeur)
    {
        EnregistrerControleSaisie(AEditeur);
        if (TApplication* application = Application()) {
            FApplication = application;
            FAncien = application->OnException;
            // The earlier handler is captured by value, so that the replacement can call it
            // without reaching back into this object. The destructor puts the same handler back.
            application->OnException = [application, ancien = FAncien](TObject* ASender,
                                                                        const std::exception& AException) {
                // The state is marked before the exception is shown, so BoucleSaisie finds the
                // input ended when it next looks at the state.
                SetEtatSaisie(EtatSaisie::Exception, false);
                if (ancien)
                    ancien(ASender, AException);
                else if (!dynamic_cast<const EAbort*>(&AException))
                    application->ShowException(AException);
            };
        }
    }
    ~TPorteeSaisie()
    {
        if (FApplication)
            FApplication->OnException = FAncien;
        // The editor is unregistered while it may still exist: the opening functions delete it
        // only after this scope has closed.
        EnregistrerControleSaisie(nullptr);
        // Posted: they run once the code that opened the input has returned to a loop.
        for (std::function<void()>& action : PrendreActionsApresSaisie())
            QTimer::singleShot(0, qApp, std::move(action));
    }
    TPorteeSaisie(const TPorteeSaisie&) = delete;
    TPorteeSaisie& operator=(const TPorteeSaisie&) = delete;

private:
    TApplication* FApplication = nullptr;
    TApplication::TypeOnException FAncien;
};

// Runs every message, one at a time, until the state is set. A control or editor destroyed
// meanwhile, or the application quitting, ends the input as cancelled from outside; whether the
// editor still lives. AApresMessage runs after each message (the integer input's bound check).
bool BoucleSaisie(const QPointer<QWidget>& AControle, const QPointer<QWidget>& AEditeur,
                  const std::function<void()>& AApresMessage = {})
{
    bool quitter = false;
    const QMetaObject::Connection c =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [&quitter] { quitter = true; });
    while (true) {
        // Tested before every wait, since the message just handled may have destroyed either
        // widget or asked the application to quit. Waiting again would then hold up a caller whose
        // input can no longer end by itself.
        if (AControle.isNull() || AEditeur.isNull() || quitter || QCoreApplication::closingDown()) {
            SetEtatSaisie(EtatSaisie::AnnuleDehors, true);
            break;
        }
        // AApresMessage is called only once the state has left EnCours, and it may put the input
        // back in progress. That is why the state is read a second time: an integer out of bounds,
        // for example, returns to EnCours here and the loop goes on waiting.
        if (GetEtatSaisie() != EtatSaisie::EnCours) {
            if (AApresMessage)
                AApresMessage();
            if (GetEtatSaisie() != EtatSaisie::EnCours)
                break;
        }
        // Sleeps until an event comes instead of spinning, while the rest of the application keeps
        // being served.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    // The connected lambda holds a reference to the local variable quitter, so the connection must
    // not outlive this call.
    QObject::disconnect(c);
    // On false the editor is gone, and callers must not touch their raw pointer to it; they skip
    // reading the result and return false.
    return !AEditeur.isNull();
}

// The editor over ARect of its control: hidden for an empty rectangle, else placed, shown and
// focused.
void PlacerEditeur(QWidget& AEditeur, const QRect& ARect)
{
    if (ARect.isEmpty()) {
        AEditeur.hide();
        return;
    }
    AEditeur.setGeometry(ARect);
    AEditeur.show();
    AEditeur.raise();
    AEditeur.setFocus(Qt::OtherFocusReason);
}

// Where the keyboard goes once an input ends: back to the control that had it when the input
// opened (the list whose cell is edited, the control clicked), else to the first control up from
// the edited one that takes it. The editor is hidden only after: hidden with the focus, it would
// hand it to the next control of the window's tab chain, which in the main window is the
// controller's start/stop button, and the list would hear no more keys. An input ended by a
// click elsewhere leaves the focus where that click put it.
class TRetourFocusSaisie
{
public:
    // Must be built before the editor is placed: the focus widget is noted here, and PlacerEditeur
    // then moves the focus to the editor.
    explicit TRetourFocusSaisie(QWidget* AControle) : FAvant(QApplication::focusWidget()), FControle(AControle) {}

    void Rendre(QWidget& AEditeur) const
    {
        const QWidget* focus = QApplication::focusWidget();
        // Only a focus still on the editor or inside it is moved. With no focus widget at all, or
        // one elsewhere, nothing is changed.
        if (focus == nullptr || (focus != &AEditeur && !AEditeur.isAncestorOf(focus)))
            return;
        if (QWidget* cible = Cible(AEditeur))
            cible->setFocus(Qt::OtherFocusReason);
        else
            AEditeur.clearFocus();
    }

private:
    // A target must be visible, enabled, in the editor's own window and neither the editor nor one
    // of its children. The pointer may be null, as when the widget noted at the opening has since
    // been destroyed.
    static bool PeutPrendre(const QWidget* AWidget, const QWidget& AEditeur)
    {
        return AWidget && AWidget != &AEditeur && !AEditeur.isAncestorOf(AWidget) && AWidget->isVisible() &&
               AWidget->isEnabled() && AWidget->window() == AEditeur.window();
    }

    QWidget* Cible(const QWidget& AEditeur) const
    {
        if (PeutPrendre(FAvant, AEditeur))
            return FAvant;
        // The climb stops before the window itself, which is never chosen. If nothing on the way
        // accepts the focus, the caller just clears it from the editor.
        for (QWidget* w = FControle; w && !w->isWindow(); w = w->parentWidget())
            if (w->focusPolicy() != Qt::NoFocus && PeutPrendre(w, AEditeur))
                return w;
        return nullptr;
    }

    QPointer<QWidget> FAvant;
    QPointer<QWidget> FControle;
};

// Keeps the form's key preview off: here the form's filter of dialog keys would take Enter and
// Escape from the editor.
class TSansApercuClavier
{
public:
    explicit TSansApercuClavier(QWidget* AControle) : FFenetre(AControle ? AControle->window() : nullptr)
    {
        if (FFenetre) {
            // The earlier value is kept rather than assumed false: when one input opens inside
            // another, the end of the inner one leaves the property true for the outer one.
            FAncien = FFenetre->property("orvTouchesDialogueSuspendues").toBool();
            FFenetre->setProperty("orvTouchesDialogueSuspendues", true);
        }
    }
    ~TSansApercuClavier()
    {
        if (FFenetre)
            FFenetre->setProperty("orvTouchesDialogueSuspendues", FAncien);
    }

private:
    QPointer<QWidget> FFenetre;
    bool FAncien = false;
};

} // namespace

void DefinirAfficheurErreurSaisie(TAfficheurErreurSaisie AAfficheur)
{
    GAfficheurErreur = std::move(AAfficheur);
}

TChampsSaisieSimple::TChampsSaisieSimple(QWidget* AParent) : QLineEdit(AParent)
{
    setFrame(false);
}

void TChampsSaisieSimple::TerminerSaisie(bool AValider)
{
    TerminerEditeurSaisie(AValider, Obligatoire, text().isEmpty());
}

// Answers true when the key was used up by refusing an empty mandatory text. This needs an input
// in progress, an empty text, one of the Enter or Tab keys, and a filter that takes the key as
// validating; otherwise the key goes on its normal way in keyPressEvent.
bool TChampsSaisieSimple::RefuserVide(QKeyEvent* AEvent)
{
    const int touche = AEvent->key();
    if (!Obligatoire || !text().isEmpty() || GetEtatSaisie() != EtatSaisie::EnCours ||
        (touche != Qt::Key_Return && touche != Qt::Key_Enter && touche != Qt::Key_Tab && touche != Qt::Key_Backtab))
        return false;
    const TFiltreToucheValidation& filtre = FiltreTouche ? FiltreTouche : TFiltreToucheValidation(FiltreToucheRetour);
    TypeToucheDeValidation sortie = TypeToucheDeValidation::tvAucune;
    // The keypad's Enter is handed to the filter as Return, so a filter has only one of the two to
    // know.
    const int cle = touche == Qt::Key_Enter ? int(Qt::Key_Return) : touche;
    if (!filtre(cle, AEvent->modifiers(), true, true, sortie))
        return false;
    // The box takes the focus for a while: that is no end of the input.
    QPointer<TChampsSaisieSimple> garde(this);
    FMessageVide = true;
    AfficherInformationSaisie(Saisies_RS_TitreSaisieIncorrecte(), Saisies_RS_SaisieObligatoire());
    if (!garde)
        return true;
    FMessageVide = false;
    // The input may have ended while the message was up; the focus is taken back only if it is
    // still in progress.
    if (GetEtatSaisie() == EtatSaisie::EnCours) {
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    }
    return true;
}

// The order matters: the refusal of an empty text comes first, then the keys that end the input,
// then the character filter, and last the line edit's own handling. A key taken at one stage does
// not reach the next.
void TChampsSaisieSimple::keyPressEvent(QKeyEvent* AEvent)
{
    if (RefuserVide(AEvent)) {
        AEvent->accept();
        return;
    }
    if (ToucheEditeurSaisie(AEvent->key(), AEvent->modifiers(), CaretAuDebut(*this), CaretALaFin(*this), Obligatoire,
                            text().isEmpty(), FiltreTouche, ToucheValidation)) {
        AEvent->accept();
        return;
    }
    const QString t = AEvent->text();
    // Only a single printable character is filtered; the control character of Backspace, for one,
    // goes straight to the line edit. The filter changes the character in place: null drops the
    // key, and another character replaces it. If it turns "a" into "A", a new event with the same
    // key and modifiers but the text "A" is handed on.
    if (FiltreCaractere && t.size() == 1 && t[0].isPrint()) {
        QChar c = t[0];
        FiltreCaractere->FiltrerCaractere(c);
        if (c.isNull()) {
            AEvent->accept();
            return;
        }
        if (c != t[0]) {
            QKeyEvent remplace(AEvent->type(), AEvent->key(), AEvent->modifiers(), QString(c));
            QLineEdit::keyPressEvent(&remplace);
            AEvent->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(AEvent);
    // A key the input has no use for (Shift, Caps Lock, an arrow, a function key) stops here:
    // passed on, it would reach the control under the input, whose own keys end it.
    AEvent->accept();
}

bool TChampsSaisieSimple::event(QEvent* AEvent)
{
    // Tab is the editor's own: the form does not move on with it.
    if (AEvent->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(AEvent);
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            keyPressEvent(e);
            return true;
        }
    }
    return QLineEdit::event(AEvent);
}

void TChampsSaisieSimple::focusOutEvent(QFocusEvent* AEvent)
{
    QLineEdit::focusOutEvent(AEvent);
    // A popup taking the keyboard for a moment is no end of the input, nor the box saying why
    // an empty text does not validate.
    if (AEvent->reason() != Qt::PopupFocusReason && !FMessageVide)
        PerteFocusEditeurSaisie(Obligatoire, text().isEmpty());
}

TChampsSaisieEntier::TChampsSaisieEntier(QWidget* AParent) : TKXEditEntier(AParent)
{
    setFrame(false);
}

void TChampsSaisieEntier::TerminerSaisie(bool AValider)
{
    TerminerEditeurSaisie(AValider, Obligatoire, text().isEmpty());
}

void TChampsSaisieEntier::keyPressEvent(QKeyEvent* AEvent)
{
    if (ToucheEditeurSaisie(AEvent->key(), AEvent->modifiers(), CaretAuDebut(*this), CaretALaFin(*this), Obligatoire,
                            text().isEmpty(), FiltreTouche, ToucheValidation)) {
        AEvent->accept();
        return;
    }
    TKXEditEntier::keyPressEvent(AEvent);
    // Accepted even when the editor made no use of the key, so that it does not travel up to the
    // control underneath.
    AEvent->accept();
}

void TChampsSaisieEntier::focusOutEvent(QFocusEvent* AEvent)
{
    TKXEditEntier::focusOutEvent(AEvent);
    if (AEvent->reason() != Qt::PopupFocusReason)
        PerteFocusEditeurSaisie(Obligatoire, text().isEmpty());
}

// Returns true only for a validated input, and ATexte is written only then. AToucheValidation is
// also written for a cancelled input, as long as the editor survived. A null control returns false
// at once and leaves both untouched.
bool SaisirDansRectangle(QWidget* AControle, const QRect& ARect, int AMaxLength, bool AAutoSelect, bool AObligatoire,
                         const TFiltreToucheValidation& AFiltre, bool ACelluleListe,
                         TypeToucheDeValidation& AToucheValidation, QString& ATexte, IFiltreCaractere* AFiltreCaractere)
{
    if (!AControle)
        return false;
    const TSansApercuClavier sansApercu(AControle);
    const TRetourFocusSaisie retourFocus(AControle);
    QPointer<QWidget> controle(AControle);
    auto* editeur = new TChampsSaisieSimple(AControle);
    QPointer<QWidget> garde(editeur);
    editeur->hide();
    // Set before the loop starts: with the final state of an earlier input still in place,
    // BoucleSaisie would stop on its first pass.
    SetEtatSaisie(EtatSaisie::EnCours, true);
    bool valide = false;
    {
        const TPorteeSaisie portee(editeur);
        // The limit comes before the text, which the line edit cuts to fit: with a limit of 3,
        // "abcde" opens as "abc". Zero or a negative limit leaves the line edit's own default.
        if (AMaxLength > 0)
            editeur->setMaxLength(AMaxLength);
        editeur->setText(ATexte);
        if (AAutoSelect)
            editeur->selectAll();
        else
            editeur->setCursorPosition(0);
        editeur->Obligatoire = AObligatoire;
        editeur->FiltreTouche = AFiltre ? AFiltre : TFiltreToucheValidation(FiltreToucheRetour);
        editeur->FiltreCaractere = AFiltreCaractere;
        PlacerEditeur(*editeur, ARect);
        if (BoucleSaisie(controle, garde)) {
            retourFocus.Rendre(*editeur);
            editeur->hide();
            AToucheValidation = editeur->ToucheValidation;
            // Applied for list cells only, and before the state is read, so that the result below
            // takes account of whatever this rule sets.
            if (ACelluleListe)
                RegleFinSaisieObligatoire(AObligatoire, editeur->text().isEmpty());
            valide = SaisieValidee(GetEtatSaisie());
            if (valide)
                ATexte = editeur->text();
        }
    }
    // Deleted through the guard, which is null if the editor already went with its control;
    // deleting null does nothing. The scope above has closed by now, so the editor is no longer
    // registered.
    delete garde.data();
    return valide;
}

bool SaisirDansCelluleListe(IListeCellules& AListe, int ACol, int ARow, int AMaxLength, bool AAutoSelect,
                            bool AObligatoire, const TFiltreToucheValidation& AFiltre,
                            TypeToucheDeValidation& AToucheValidation, QString& ATexte,
                            IFiltreCaractere* AFiltreCaractere)
{
    TFiltreToucheValidation filtre = AFiltre;
    // While the list is in its edit state, the caller's filter is set aside for the one that also
    // handles Tab and the right arrow.
    if ((AListe.EtatInteraction() & EtatListeEditionEnCours) != 0)
        filtre = FiltreToucheRetourTabulationDroite;
    return SaisirDansRectangle(AListe.ControleListe(), AListe.RectangleCellule(ACol, ARow), AMaxLength, AAutoSelect,
                               AObligatoire, filtre, true, AToucheValidation, ATexte, AFiltreCaractere);
}

bool SaisirDansFacade(QWidget* AControle, int AMaxLength, bool AAutoSelect, bool AObligatoire,
                      const TFiltreToucheValidation& AFiltre, TypeToucheDeValidation& AToucheValidation,
                      QString& ATexte, IFiltreCaractere* AFiltreCaractere)
{
    auto* facade = dynamic_cast<IControleFacadeEdition*>(AControle);
    // An input already open is asked to end first, and nothing opens when that call answers true.
    // A null control fails the cast and returns false as well.
    if (!facade || TerminerSaisieEnCours(false))
        return false;
    return SaisirDansRectangle(AControle, facade->GetRectEdition(), AMaxLength, AAutoSelect, AObligatoire, AFiltre,
                               false, AToucheValidation, ATexte, AFiltreCaractere);
}

// Runs like SaisirDansRectangle, with a masked echo, the list's drawing font and black text. The
// present text is always selected whole, so the first character typed replaces it.
bool SaisirMotDePasseDansCelluleListe(IListeCellules& AListe, int ACol, int ARow, int AMaxLength, bool AObligatoire,
                                      const TFiltreToucheValidation& AFiltre, TypeToucheDeValidation& AToucheValidation,
                                      QString& ATexte)
{
    QWidget* controle = AListe.ControleListe();
    if (!controle)
        return false;
    QPointer<QWidget> garde0(controle);
    const TRetourFocusSaisie retourFocus(controle);
    auto* editeur = new TChampsSaisieSimple(controle);
    QPointer<QWidget> garde(editeur);
    editeur->hide();
    SetEtatSaisie(EtatSaisie::EnCours, true);
    bool valide = false;
    {
        const TPorteeSaisie portee(editeur);
        editeur->setFont(AListe.GetCanvasDessin());
        QPalette p = editeur->palette();
        p.setColor(QPalette::Text, Qt::black);
        editeur->setPalette(p);
        editeur->setEchoMode(QLineEdit::Password);
        if (AMaxLength > 0)
            editeur->setMaxLength(AMaxLength);
        editeur->setText(ATexte);
        editeur->selectAll();
        editeur->Obligatoire = AObligatoire;
        editeur->FiltreTouche = AFiltre ? AFiltre : TFiltreToucheValidation(FiltreToucheRetour);
        QRect r = AListe.RectangleCellule(ACol, ARow);
        // The height comes from the row, but only for a rectangle that is not empty. A cell 80
        // wide and 0 high would otherwise become 80 by the row height, and PlacerEditeur would
        // show an editor it should keep hidden.
        if (!r.isEmpty())
            r.setHeight(AListe.GetRowHeights(ARow));
        PlacerEditeur(*editeur, r);
        if (BoucleSaisie(garde0, garde)) {
            retourFocus.Rendre(*editeur);
            editeur->hide();
            AToucheValidation = editeur->ToucheValidation;
            valide = SaisieValidee(GetEtatSaisie());
            if (valide)
                ATexte = editeur->text();
        }
    }
    delete garde.data();
    return valide;
}

// The integer counterpart of SaisirDansRectangle: the same sequence, with a bound check passed to
// the loop. AValeur and ASaisieVide are written only on a validated input; ASaisieVide may be
// null.
bool SaisirEntierDansRectangle(QWidget* AControle, const QRect& ARect, bool ASigneAutorise, int AMin, int AMax,
                               bool AAutoSelect, bool AObligatoire, const TFiltreToucheValidation& AFiltre,
                               TypeToucheDeValidation& AToucheValidation, int& AValeur, bool* ASaisieVide,
                               bool AVideAutorise, bool ADebutIndefini, const QString& ATexteErreur)
{
    if (!AControle)
        return false;
    const TSansApercuClavier sansApercu(AControle);
    const TRetourFocusSaisie retourFocus(AControle);
    QPointer<QWidget> controle(AControle);
    auto* editeur = new TChampsSaisieEntier(AControle);
    QPointer<QWidget> garde(editeur);
    editeur->hide();
    SetEtatSaisie(EtatSaisie::EnCours, true);
    bool valide = false;
    {
        const TPorteeSaisie portee(editeur);
        editeur->SetVideAutorise(AVideAutorise);
        editeur->SetBornes(ASigneAutorise, AMin, AMax);
        // With an undefined start AValeur is not shown, and it stays as it was unless a number is
        // validated.
        if (ADebutIndefini)
            editeur->AfficherIndefini(QString());
        else
            editeur->SetValeur(AValeur);
        if (AAutoSelect)
            editeur->selectAll();
        editeur->Obligatoire = AObligatoire;
        editeur->FiltreTouche = AFiltre ? AFiltre : TFiltreToucheValidation(FiltreToucheRetour);
        PlacerEditeur(*editeur, ARect);
        // Runs inside the loop each time the state has left EnCours, and lets cancelled inputs
        // through. With bounds 1 to 10, validating 25 shows the message; if the editor then has
        // the focus, the state returns to EnCours with the text selected for retyping, otherwise
        // the input ends cancelled.
        const auto verifier = [&] {
            if (!SaisieValidee(GetEtatSaisie()))
                return;
            // Validating while the editor is still undefined means no number was given, so it
            // counts as a cancellation and the caller's value is kept.
            if (editeur->EstIndefini()) {
                SetEtatSaisie(EtatSaisie::Annule, true);
                return;
            }
            if (!editeur->DansBornes()) {
                const QString texte =
                    ATexteErreur.isEmpty() ? Format(Saisies_RS_NombreHorsBornes(), {AMin, AMax}) : ATexteErreur;
                AfficherInformationSaisie(Saisies_RS_TitreSaisieIncorrecte(), texte);
                // The guard comes first, because the editor may have been destroyed while the
                // message was shown. The state then becomes Annule and the loop reports the editor
                // as gone.
                if (garde && editeur->hasFocus()) {
                    SetEtatSaisie(EtatSaisie::EnCours, true);
                    editeur->selectAll();
                } else
                    SetEtatSaisie(EtatSaisie::Annule, true);
            }
        };
        if (BoucleSaisie(controle, garde, verifier)) {
            retourFocus.Rendre(*editeur);
            editeur->hide();
            AToucheValidation = editeur->ToucheValidation;
            // Applied here to every integer input, unlike the text input, where it is kept for
            // list cells.
            RegleFinSaisieObligatoire(AObligatoire, editeur->text().isEmpty());
            valide = SaisieValidee(GetEtatSaisie());
            if (valide) {
                AValeur = editeur->Valeur();
                if (ASaisieVide)
                    *ASaisieVide = editeur->EstVide();
            }
        }
    }
    delete garde.data();
    return valide;
}

bool SaisirEntierDansFacade(QWidget* AControle, bool ASigneAutorise, int AMin, int AMax, bool AAutoSelect,
                            bool AObligatoire, const TFiltreToucheValidation& AFiltre,
                            TypeToucheDeValidation& AToucheValidation, int& AValeur, bool ADebutIndefini,
                            const QString& ATexteErreur)
{
    auto* facade = dynamic_cast<IControleFacadeEdition*>(AControle);
    if (!facade || TerminerSaisieEnCours(false))
        return false;
    // The null pointer and the false after it mean that an empty input is neither reported to the
    // caller nor allowed by the editor.
    return SaisirEntierDansRectangle(AControle, facade->GetRectEdition(), ASigneAutorise, AMin, AMax, AAutoSelect,
                                     AObligatoire, AFiltre, AToucheValidation, AValeur, nullptr, false, ADebutIndefini,
                                     ATexteErreur);
}

} // namespace orv
