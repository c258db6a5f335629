/*
 * Locks the controller's screens after a period without input and tracks which user has them open.
 * Application events pass through TFiltre to the watcher, which restarts a QTimer on real input;
 * when the timer runs out, DelaiEcoule raises a notification that TVerrouillageAdmin has
 * subscribed to. That handler queues a deferred item, and the item calls SetVerrouille(true) once
 * windows and edits are finished. SetVerrouille stops or starts the watcher and then announces the
 * new state. Logging on or off goes through the same SetVerrouille, so countdown and screens
 * follow one flag.
 */
#include "controller/VerrouillageAdmin.h"

#include "controller/I_EcransControleur.h"
#include "foundation/TraceSimple.h"
#include "platform/app/HooksGraphiques.h"
#include "serialisation/InvocateurMultiple.h"
#include "serialisation/XMLUtils.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace orv {

namespace {
// The most recently built watcher, not owned; null once that one is destroyed.
TControleurActiviteUtilisateur* GCourant = nullptr;

// Takes 64 bits so that a large saved number is bounded before it is narrowed: 5000000000 gives
// 86400 and -5 gives 0.
int32_t Borner(int64_t ASecondes)
{
    return int32_t(std::clamp<int64_t>(ASecondes, 0, DelaiVerrouillageMaximum));
}
} // namespace

// ---- the input filter

class TControleurActiviteUtilisateur::TFiltre : public QObject
{
public:
    // The back pointer is not counted: the watcher owns its filter and takes it off the
    // application before both go away.
    explicit TFiltre(TControleurActiviteUtilisateur* AControleur) : FControleur(AControleur) {}

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override
    {
        FControleur->TraiterEvenement(AEvenement);
        // The event always goes on.
        return QObject::eventFilter(AObjet, AEvenement);
    }

private:
    TControleurActiviteUtilisateur* FControleur;
};

// ---- TControleurActiviteUtilisateur

TControleurActiviteUtilisateur* TControleurActiviteUtilisateur::Courant()
{
    return GCourant;
}

// The delay is settled in three steps, the last one winning: ADelai, the default if that gives 0,
// then the saved value. With 60 passed and "300" saved the delay is 300; with 0 passed and nothing
// saved it is 180. A saved "0" stays 0 and keeps the countdown off. Nothing counts until Demarrer
// is called.
TControleurActiviteUtilisateur::TControleurActiviteUtilisateur(const Ref<IPersistanceParametresApplicatif>& AParametres,
                                                               int32_t ADelai, TypeHorlogeActivite AHorloge)
    : FParametres(AParametres), FHorloge(std::move(AHorloge)), FMinuterie(std::make_unique<QTimer>()),
      FFiltre(std::make_unique<TFiltre>(this))
{
    GCourant = this;
    FExpiration = Maintenant();
    // A process without the graphical layer holds no window, hence never the active one.
    FApplicationActive = [] { return HooksGraphiques().ApplicationActive && HooksGraphiques().ApplicationActive(); };
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(FFiltre.get());
    FMinuterie->setSingleShot(false);
    // The filter serves as the connection's context object, so the lambda holding this is
    // disconnected when the filter is destroyed.
    QObject::connect(FMinuterie.get(), &QTimer::timeout, FFiltre.get(), [this] { SurFinDelai(); });
    FDelai = Borner(ADelai);
    if (FDelai == 0)
        InitialiserDelai();
    Charger();
}

TControleurActiviteUtilisateur::~TControleurActiviteUtilisateur()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(FFiltre.get());
    // A watcher built later may have taken the place; its pointer must survive this one's end.
    if (GCourant == this)
        GCourant = nullptr;
    FMinuterie->stop();
}

// The clock only dates FExpiration. The timeout itself comes from QTimer, so a replaced clock
// changes the time shown, not the moment the delay ends.
QDateTime TControleurActiviteUtilisateur::Maintenant() const
{
    return FHorloge ? FHorloge() : QDateTime::currentDateTime();
}

void TControleurActiviteUtilisateur::Arreter()
{
    if (FMinuterie->isActive())
        FMinuterie->stop();
}

void TControleurActiviteUtilisateur::Demarrer()
{
    if (FDelai == 0) {
        Arreter();
        return;
    }
    // Called again with an unchanged delay, this leaves the count alone: 100 s into a delay of 300
    // s, 200 s still remain.
    const std::chrono::milliseconds intervalle(int64_t(FDelai) * 1000);
    // A running countdown given another interval starts again from zero: the expiry the panel
    // shows moves with it.
    if (!FMinuterie->isActive() || FMinuterie->intervalAsDuration() != intervalle) {
        FMinuterie->setInterval(intervalle);
        Redemarrer();
    }
}

// Timer and FExpiration are renewed together, so that the time shown matches the time counted.
void TControleurActiviteUtilisateur::Redemarrer()
{
    FMinuterie->stop();
    FMinuterie->start();
    FExpiration = Maintenant().addSecs(FDelai);
}

// A running timer keeps its old interval until Demarrer is called, which is why
// TVerrouillageAdmin::SetDelai calls it straight afterwards.
void TControleurActiviteUtilisateur::SetDelai(int32_t ASecondes)
{
    FDelai = Borner(ASecondes);
    Sauver();
}

bool TControleurActiviteUtilisateur::EstActif()
{
    return FMinuterie->isActive();
}

// The timer repeats, so it has to be stopped here. The stop comes after the handlers: EstActif can
// still answer True while they run, and a countdown they start is stopped too.
void TControleurActiviteUtilisateur::SurFinDelai()
{
    DelaiEcoule();
    FMinuterie->stop();
}

bool TControleurActiviteUtilisateur::TraiterEvenement(QEvent* AEvenement)
{
    // Input only prolongs a running countdown. Once the delay has run out or the screens are
    // locked, a key press neither starts a new one nor cancels a lock already queued.
    if (!FMinuterie->isActive())
        return false;
    switch (AEvenement->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: Redemarrer(); return true;
    case QEvent::MouseMove: {
        // A window moved or shown under a still mouse sends moves too: only a real move of an
        // active application is the user's.
        if (!FApplicationActive || !FApplicationActive())
            return false;
        if (!HooksGraphiques().PositionGlobaleSouris)
            return false;
        const QPoint position = HooksGraphiques().PositionGlobaleSouris(AEvenement);
        // The filter can see one move several times as it is offered to successive receivers; the
        // repeats carry the same position and stop here.
        if (position == FDernierePosition)
            return false;
        FDernierePosition = position;
        Redemarrer();
        return true;
    }
    default: return false;
    }
}

// A missing section or a text that is not a whole number leaves the delay as the constructor set
// it. Otherwise the value is bounded: "100000" becomes 86400, and "-5" becomes 0, which turns the
// countdown off.
void TControleurActiviteUtilisateur::Charger()
{
    if (!FParametres)
        return;
    const TNoeudXml section = NoeudParametres(*FParametres, QString::fromUtf16(SectionControleurActiviteUtilisateur));
    if (!section)
        return;
    bool nombre = false;
    const qlonglong delai = GetValeurNoeud(section, QString::fromUtf16(NoeudDelaiControleurActivite), QString())
                                .trimmed()
                                .toLongLong(&nombre);
    if (nombre)
        FDelai = Borner(delai);
}

// Writes the delay already bounded by SetDelai. Without a parameter file the delay lasts only as
// long as the watcher.
void TControleurActiviteUtilisateur::Sauver()
{
    if (!FParametres)
        return;
    TNoeudXml section;
    FParametres->PreparerSection(QString::fromUtf16(SectionControleurActiviteUtilisateur), 1, section, true);
    TNoeudXml noeud;
    AjouterNoeudValeur(section, QString::fromUtf16(NoeudDelaiControleurActivite), QString::number(FDelai), noeud);
    // The parameter file traces its own failure; the delay stays in force for this run.
    (void)FParametres->Sauver();
}

void TControleurActiviteUtilisateurVerrouillageIU::DelaiEcoule()
{
    if (!FGestionnaire)
        return;
    if (Ref<IInvocateurMultiple> invocateur = FGestionnaire->GetInvocateur(TypeInfo<TNotificationVerrouillageIU>()))
        invocateur->GetInvocation<TNotificationVerrouillageIU>()(this, GetDelai());
}

// ---- the deferred lock

TTraitementDiffereApresSortieSaisieEtFermetureFiches::TTraitementDiffereApresSortieSaisieEtFermetureFiches(
    QWidget* AFiche)
    : FFiche(AFiche)
{
    // Asked at once, so that the windows are closing while the item waits its turn.
    FermerEtTerminer();
}

// Without a screens' factory the answer is False, so the item may run at once. Otherwise
// PeutEtreExecute repeats the request on each idle pass that finds the item first, and the items
// behind it wait until nothing is left to close or end.
bool TTraitementDiffereApresSortieSaisieEtFermetureFiches::FermerEtTerminer()
{
    const Ref<IFabriqueEcransControleur> fabrique = GetFabriqueEcransControleur();
    return fabrique && fabrique->FermerFenetresEtTerminerSaisie(FFiche);
}

bool TTraitementVerrouillageDiffere::Executer()
{
    if (FVerrou)
        FVerrou->SetVerrouille(true);
    return true;
}

// ---- TVerrouillageAdmin

TVerrouillageAdmin::TVerrouillageAdmin(TGestionnaireInvocateursMultiples* AGestionnaire,
                                       const Ref<IControleurActiviteUtilisateur>& AControleur,
                                       const Ref<IPersistanceParametresApplicatif>& AParametres)
    : FControleur(AControleur), FGestionnaire(AGestionnaire)
{
    // The other methods use FControleur without a null check, so one must exist from here on. The
    // 0 lets the watcher choose the default or saved delay.
    if (!FControleur)
        FControleur = CreerRef<TControleurActiviteUtilisateurVerrouillageIU>(AGestionnaire, AParametres, 0);
    if (FGestionnaire)
        if (Ref<IInvocateurMultiple> invocateur = FGestionnaire->GetInvocateur(TypeInfo<TNotificationVerrouillageIU>()))
            invocateur->Ajouter(TNotificationVerrouillageIU::De<&TVerrouillageAdmin::SurVerrouillageIU>(this));
}

TVerrouillageAdmin::~TVerrouillageAdmin()
{
    // The queue may still hold the item after the lock is gone, and a watcher passed in by the
    // caller may outlive it as well. Both links to this object are therefore cut here.
    if (FVerrouillageEnAttente)
        FVerrouillageEnAttente->Oublier();
    if (FGestionnaire)
        if (Ref<IInvocateurMultiple> invocateur = FGestionnaire->GetInvocateur(TypeInfo<TNotificationVerrouillageIU>()))
            invocateur->Enlever(TNotificationVerrouillageIU::De<&TVerrouillageAdmin::SurVerrouillageIU>(this));
}

void TVerrouillageAdmin::SetVerrouille(bool AVerrouille)
{
    // A call that changes nothing neither touches the countdown nor notifies. This also ends the
    // recursion when a handler sets the same state again.
    if (AVerrouille == FVerrouille)
        return;
    // Set before anything is called, so that a handler asking EstVerrouille reads the new state.
    FVerrouille = AVerrouille;
    try {
        if (AVerrouille)
            FControleur->Arreter();
        else
            FControleur->Demarrer();
    } catch (...) {
        // The change is told whatever the watcher said: the screens must show the state held.
        TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Verrouillage"),
                                             QStringLiteral("TVerrouillageAdmin::SetVerrouille"));
    }
    if (FGestionnaire)
        if (Ref<IInvocateurMultiple> invocateur =
                FGestionnaire->GetInvocateur(TypeInfo<TNotificationChangementVerrouillageIU>()))
            invocateur->GetInvocation<TNotificationChangementVerrouillageIU>()(this, AVerrouille);
}

void TVerrouillageAdmin::SetDelai(int32_t ASecondes)
{
    // The order matters: Demarrer reads the delay just stored, and with 0 it stops the countdown.
    FControleur->SetDelai(ASecondes);
    FControleur->Demarrer();
}

void TVerrouillageAdmin::ActiverControleActivite(bool AActif)
{
    if (AActif)
        FControleur->Demarrer();
    else
        FControleur->Arreter();
}

void TVerrouillageAdmin::AttacherBouton(QWidget* ABouton, bool AAvecPanneau, bool AAjusterParent)
{
    if (const Ref<IFabriqueEcransControleur> fabrique = GetFabriqueEcransControleur())
        fabrique->AttacherBoutonVerrou(this, ABouton, AAvecPanneau, AAjusterParent);
}

void TVerrouillageAdmin::MettreAJourBouton(QWidget* ABouton)
{
    if (const Ref<IFabriqueEcransControleur> fabrique = GetFabriqueEcransControleur())
        fabrique->MettreAJourBoutonVerrou(this, ABouton);
}

// The own-reference count tells whether the item still waits: 2 while this field and the queue
// both hold it, 1 once the queue has run and dropped it. An item already run thus does not prevent
// the next lock.
void TVerrouillageAdmin::SurVerrouillageIU(TObject*, int32_t)
{
    // A second expiry while the first lock still waits for the windows to close adds nothing.
    if (FVerrouille || (FVerrouillageEnAttente && FVerrouillageEnAttente->CompteurPropre() > 1))
        return;
    // Without a deferred queue the lock is immediate, and no window is asked to close first.
    const Ref<IGestionTraitementDiffere> differe = GetGestionTraitementDiffere();
    if (!differe) {
        SetVerrouille(true);
        return;
    }
    FVerrouillageEnAttente = CreerRef<TTraitementVerrouillageDiffere>(this, nullptr);
    differe->Ajouter(FVerrouillageEnAttente.get());
}

// ---- TVerrouillageApplicationOV

uint32_t TVerrouillageApplicationOV::GetNumeroUtilisateur()
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    return utilisateurs && FIdentUtilisateur ? utilisateurs->NumeroParIdent(FIdentUtilisateur) : 0;
}

void TVerrouillageApplicationOV::SetNumeroUtilisateur(uint32_t ANumero)
{
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    // Cleared first, so that a missing table, a 0 or an unknown number all end as logged off and
    // locked.
    FIdentUtilisateur = 0;
    if (utilisateurs && ANumero != 0 && utilisateurs->Existe(ANumero))
        FIdentUtilisateur = utilisateurs->IdentParNumero(ANumero);
    // Replacing one user by another while unlocked changes no lock state, so the countdown goes on
    // and no change is announced.
    SetVerrouille(FIdentUtilisateur == 0);
}

// With nobody logged on, or no users table, the login returned is a default-constructed one.
TypeLoginChiffre TVerrouillageApplicationOV::GetLogin()
{
    TypeLoginChiffre login;
    const uint32_t numero = GetNumeroUtilisateur();
    if (TXiUtilisateur* utilisateurs = GetXiUtilisateur(); utilisateurs && numero != 0) {
        TypeUtilisateur utilisateur;
        utilisateurs->GetArticle(numero, utilisateur);
        login = utilisateur.LoginUtilisateur;
    }
    return login;
}

// ---- the panel's text

QString TexteDelaiAvantVerrouillage(bool AVerrouille, bool AActif, const QDateTime& AExpiration,
                                    const QDateTime& AMaintenant)
{
    if (AVerrouille || !AActif)
        return QStringLiteral("off");
    // An expiry already passed counts as 0 and reads 00'00''.
    const int64_t reste = std::max<int64_t>(0, AMaintenant.secsTo(AExpiration));
    const auto deux = [](int64_t A) { return QStringLiteral("%1").arg(A, 2, 10, QLatin1Char('0')); };
    if (reste < 3600)
        return deux(reste / 60) + QLatin1Char('\'') + deux(reste % 60) + QStringLiteral("''");
    // Leftover seconds are dropped: 5430 s reads 01:30, while 3599 s still takes the branch above
    // and reads 59'59''. The longest delay, 86400 s, reads 24:00.
    return deux(reste / 3600) + QLatin1Char(':') + deux(reste % 3600 / 60);
}

} // namespace orv
