// Opening an existing base file and creating a new one: identification before the file is
// touched, the open modes tried in order through the lock-result handler, the read from the
// locked file, the conversion and the steps after a read.

#include "tables/file/NetBase.h"

#include "foundation/I_Progression.h"
#include "foundation/TraceSimple.h"
#include "platform/text/Format.h"
#include "tables/file/FournisseurFluxLecture.h"
#include "tables/file/I_FichierNetBase.h"
#include "tables/file/ListeNetFormatterClass.h"
#include "tables/file/NetException.h"
#include "tables/file/NetFormatter.h"

#include <QScopeGuard>
#include <exception>

namespace orv {

// Opens or creates a base and loads it. Ouvrir identifies the file before giving the base its
// name, picks the open modes, then lets LireOuverture open, read and check it; a read stopped by
// commands on a conversion may start again from identification. CreerBase opens a file in the
// creation state, writes it, reads it back through LireFichierCree and writes it again. Both paths
// share OuvrirFichiers, and both use TSurEchec to close the base when an exception leaves them.
// Errors that do not stop the work gather in AErreur.
ORV_RESOURCESTRING(NetBase_RS_FichierInexistant, u"Le fichier n'existe pas !")
ORV_RESOURCESTRING(NetBase_RS_FichierUtilise, u"Le fichier est utilisé par un autre processus")
ORV_RESOURCESTRING(NetBase_RS_FichierInvalide, u"Fichier invalide")
ORV_RESOURCESTRING(NetBase_RS_LectureBaseUlterieure, u"Lecture de base ultérieure impossible")
ORV_RESOURCESTRING(NetBase_RS_CreationBase_S, u"Création de la base %s")

namespace {

// One function for the whole process, set through SetEtatToucheMajuscule. While it is null,
// LireOuverture cannot enter forced conversion.
bool (*GEtatToucheMajuscule)() = nullptr;

// Either read-only mode, shared or exclusive, rules out the backup recovery in OuvrirFichiers.
bool ModeLectureSeule(TypeModeOuvertureFichier AMode)
{
    return AMode == TypeModeOuvertureFichier::GOF_LectureSeule ||
           AMode == TypeModeOuvertureFichier::GOF_LectureSeuleExclusive;
}

// Runs its step when it is left because of an exception: what it undoes (a file not validated,
// a base left closed) must be done while the failure is still on its way.
template <class F>
class TSurEchec
{
public:
    explicit TSurEchec(F AEtape) : FEtape(std::move(AEtape)) {}
    // Compares the exceptions in flight now with the count at construction. Built at 0, it runs
    // its step if left by a throw (1 > 0) and does nothing on a normal exit (0 <= 0). Built during
    // another unwinding, it starts at 1 and still stays quiet on a normal exit. The step's own
    // exceptions are caught, since one leaving a destructor would end the program.
    ~TSurEchec()
    {
        if (std::uncaught_exceptions() <= FExceptions)
            return;
        try {
            FEtape();
        } catch (...) {
            // The failure on its way is the one to report.
            TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("TNetBase.SurEchec"));
        }
    }
    // A copy would run the same step a second time.
    TSurEchec(const TSurEchec&) = delete;
    TSurEchec& operator=(const TSurEchec&) = delete;

private:
    F FEtape;
    int FExceptions = std::uncaught_exceptions();
};

} // namespace

void TNetBase::SetEtatToucheMajuscule(bool (*AFonction)())
{
    GEtatToucheMajuscule = AFonction;
}

// --- Identification

int32_t TNetBase::IdentifierFichier(const QString& ANom, uint8_t& AGenre, TypeVersion& AVersion, TClass& AClasse)
{
    // The outputs are reset first, so they hold defined values even when there is no format list
    // and the answer is -1.
    AGenre = 0;
    AVersion = TypeVersion();
    AClasse = nullptr;
    if (!FListeNetFormatterClass)
        return -1;
    return FListeNetFormatterClass->IdentifierFichier(ANom, AClasse, AVersion, AGenre);
}

int32_t TNetBase::VerifierVersionFichier(IListeNetFormatterClass*, int32_t ACode, Ref<IErreur>& AErreur, uint8_t,
                                         const TypeVersion& AVersion, TClass)
{
    // AErreur is filled only for code 1 with a file version above the application's. Any other
    // case leaves it null, and the caller words the refusal from the code.
    AErreur = nullptr;
    if (ACode != 1)
        return 0;
    if (TypeVersion(GetVersionApplication(), 3) < TypeVersion(AVersion, 3)) {
        AErreur = Ref<IErreur>(CreerRef<TErreur>(NetBase_RS_LectureBaseUlterieure()));
        return -1;
    }
    return 0;
}

void TNetBase::ControlerIdentification(int32_t ACode, uint8_t AGenre, const TypeVersion& AVersion, TClass AClasse)
{
    Ref<IErreur> erreur;
    const int32_t reponse =
        VerifierVersionFichier(FListeNetFormatterClass.get(), ACode, erreur, AGenre, AVersion, AClasse);
    // Opening goes on only with an answer of 1 and no error; an error refuses the file whatever
    // the answer.
    if (reponse == 1 && !erreur)
        return;
    if (!erreur) {
        QString message;
        // Used when the version check gave no error of its own. Code -2, for instance, reports a
        // file in use, while -1, returned when there is no format list, falls to the invalid-file
        // message.
        switch (ACode) {
        case -3: message = NetBase_RS_FichierInexistant(); break;
        case -2: message = NetBase_RS_FichierUtilise(); break;
        default: message = NetBase_RS_FichierInvalide(); break;
        }
        erreur = Ref<IErreur>(CreerRef<TErreur>(message));
    }
    throw EExceptionNet(Ref<IResultat>(erreur));
}

// --- Open modes

void TNetBase::OuvrirFichiers(const TypeModesOuvertureFichier& AModes,
                              IGestionResultatVerrouillageFichier* AGestionVerrouillage,
                              IDemandeRecuperationBackup* ARecuperation)
{
    if (!FFichier)
        return;
    // The handler passed by the caller takes precedence over the base's own.
    IGestionResultatVerrouillageFichier* gestion =
        AGestionVerrouillage ? AGestionVerrouillage : FGestionVerrouillage.get();
    const bool creation = ContientEtat(EtatNetBase_Creation) || ContientEtat(OptionNetBase_Creation);
    for (size_t i = 0; i < AModes.size(); ++i) {
        const TypeModeOuvertureFichier mode = AModes[i];
        // Each attempt starts from a closed file, so nothing from an earlier mode or opening stays
        // held.
        FFichier->Fermer();
        bool obtenu = false;
        try {
            Ref<IErreur> erreur;
            if (FFichier->Existe())
                FFichier->Ouvrir(mode, false, erreur);
            else if (creation || ContientEtat(EtatNetBase_Ecriture))
                FFichier->Creer(mode, erreur);
            obtenu = !erreur;
        } catch (const Exception&) {
            // An exception counts as a failed attempt like a returned error: obtenu stays false
            // and the next mode gets its turn.
            TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("TNetBase.OuvrirFichiers"));
        }
        if (obtenu) {
            FModeObtenu = mode;
            if (gestion)
                gestion->OuvertureObtenue(this, mode);
            QString texte;
            // Recovery is offered only in a mode that can write. If RecupererBackup accepts, the
            // opening is abandoned by exception and the guard in LireOuverture closes the file.
            // CreerBase passes no recovery object, so this never happens during a creation.
            if (ARecuperation && !ModeLectureSeule(mode) && ARecuperation->RecupererBackup(FNomFichier, texte))
                throw EExceptionAbandonPourRecuperationBackup(texte, ResultatErreur(texte));
            return;
        }
        FFichier->Fermer();
        // The handler learns what comes next. With read-write then read-only, the first failure
        // announces read-only and the second announces GOF_Aucun.
        const TypeModeOuvertureFichier suivant =
            i + 1 < AModes.size() ? AModes[i + 1] : TypeModeOuvertureFichier::GOF_Aucun;
        if (gestion)
            gestion->EchecOuverture(this, mode, FFichier.get(), suivant);
    }
}

// --- Opening

void TNetBase::Ouvrir(const QString& ANomFichier, const TypeModesOuvertureFichier& AModes, Ref<IErreur>& AErreur,
                      IDemandeRecuperationBackup* ARecuperation,
                      IGestionResultatVerrouillageFichier* AGestionVerrouillage, uint8_t AK1, int32_t AK2, uint8_t AK3,
                      IProgression* AProgression)
{
    AErreur = nullptr;
    FIdentifiant.clear();
    FDrapeauxEntete = 0;
    FModeObtenu = TypeModeOuvertureFichier::GOF_Aucun;
    uint8_t genre = 0;
    TypeVersion version;
    TClass classe = nullptr;
    // Identification precedes SetNomFichier, so a refused file leaves the base under its current
    // name, although the identifier, header flags and obtained mode are already reset.
    const int32_t code = IdentifierFichier(ANomFichier, genre, version, classe);
    ControlerIdentification(code, genre, version, classe);
    FGenreBase = genre;
    SetVersion(version, true);
    SetNomFichier(ANomFichier, false);

    TypeModesOuvertureFichier modes = AModes;
    // The caller's modes win; an empty list asks the customisation, and if that gives none,
    // read-write alone is tried.
    if (modes.empty() && FPersonnalisation)
        FPersonnalisation->GetModesOuverture(this, modes);
    if (modes.empty())
        modes.push_back(TypeModeOuvertureFichier::GOF_LectureEcriture);
    try {
        LireOuverture(modes, AErreur, ARecuperation, AGestionVerrouillage, AK1, AK2, AK3, AProgression);
    } catch (const EExceptionLectureCommandesSurConversion& e) {
        // By now the guard in LireOuverture has closed the base. If Relire accepts, everything
        // starts again from identification with the caller's original modes.
        if (FGestionRelecture && FGestionRelecture->Relire(ANomFichier, genre, AProgression, version)) {
            Ouvrir(ANomFichier, AModes, AErreur, ARecuperation, AGestionVerrouillage, AK1, AK2, AK3, AProgression);
            return;
        }
        // Without a new read, the errors gathered so far and the exception's own result leave
        // together in an abandon exception.
        Ref<IErreur> erreur = AErreur;
        AjouterAErreur(e.Resultat().get(), erreur, NetBase_RS_ErreurLectureBase());
        throw EExceptionAbandonLecture(TypeCauseAbandonLecture::ErreurInconnue, Ref<IResultat>(erreur));
    }
}

void TNetBase::LireOuverture(const TypeModesOuvertureFichier& AModes, Ref<IErreur>& AErreur,
                             IDemandeRecuperationBackup* ARecuperation,
                             IGestionResultatVerrouillageFichier* AGestionVerrouillage, uint8_t AK1, int32_t AK2,
                             uint8_t AK3, IProgression* AProgression)
{
    const QString titre = NetBase_RS_ErreurLectureBase();
    // A failed opening leaves the base closed: no file open, nothing loaded, no name.
    TSurEchec fermer([this] {
        FermerFichier();
        FermerBase();
        ApresEchecOuverture();
    });
    // Declared after fermer, hence destroyed before it: the forced-conversion state is left and
    // the progress hidden before a failed opening closes the base. It also runs on success.
    auto finir = qScopeGuard([&] {
        SortirEtat(EtatNetBase_ConversionForcee);
        if (AProgression)
            AProgression->Masquer();
    });
    OuvrirFichiers(AModes, AGestionVerrouillage, ARecuperation);
    PreparerBaseVide();
    // Needs the permission, a registered function and its true answer, all three. The state is
    // entered before the read and left by finir.
    if (FConversionForceeAutorisee && GEtatToucheMajuscule && GEtatToucheMajuscule())
        EntrerEtat(EtatNetBase_ConversionForcee);
    AvantChargement(0);
    MessageProgressionLecture(AProgression);
    Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
    Ref<IErreur> erreurLecture;
    LireEtSignaler(source.get(), AProgression, erreurLecture);
    AjouterAErreur(erreurLecture.get(), AErreur, titre);
    // User settings are either read or initialised, never both; if neither test agrees they are
    // left as they are.
    if (AvecParametresUtilisateurs(true)) {
        AjouterAErreur(LireParametresUtilisateurFichier(AK1, AK2, AProgression, AK3).get(), AErreur, titre);
    } else if (AvecInitialisationParametresUtilisateurs()) {
        Ref<IErreur> erreur;
        InitialiserParametresUtilisateurs(erreur);
        AjouterAErreur(erreur.get(), AErreur, titre);
    }
    // Once read, the base takes the application's version; the check after loading still receives
    // the file's through FVersionFichier.
    SetVersion(GetVersionApplication(), false);
    try {
        for (const Ref<IErreur>& erreur : ExecuterControleursPostLecture())
            AjouterAErreur(erreur.get(), AErreur, titre);
    } catch (const EExceptionAbandonLecture& e) {
        Ref<IErreur> erreur = AErreur;
        AjouterAErreur(e.Resultat().get(), erreur, titre);
        // The abandon is rebuilt to carry the errors gathered before it as well as its own,
        // keeping its cause, message and title. Throwing it sets off the closing guard.
        EExceptionAbandonLecture abandon(e.Cause(), Ref<IResultat>(erreur));
        abandon.AffecterMessageEtTitre(e.MessageAbandon(), e.Titre());
        abandon.DeterminerMessageEtTitreSelonCause();
        throw abandon;
    }
    ControlerApresChargement(FVersionFichier, 0, AProgression);
    FinChargement();
    Signaler(TypeEvenementNetBase::evt_FinLectureBase);
    // Runs after the end-of-read event, so what it finds reaches the caller through AErreur only.
    AjouterAErreur(VerifierFinLecture().get(), AErreur, titre);
}

// --- Creation

void TNetBase::Creer(const QString& ANomFichier, const TypeModesOuvertureFichier& AModes, Ref<IErreur>& AErreur,
                     IGestionResultatVerrouillageFichier* AGestionVerrouillage, uint8_t AK1, int32_t AK2, uint8_t AK3,
                     IProgression* AProgression, IParametrageCreationBase* AParametrageCreation)
{
    AErreur = nullptr;
    SetNomFichier(ANomFichier, false);
    NouvelleBase(AParametrageCreation, false, AErreur);
    // CreerBase clears the error it is given, so a separate one is used; passing AErreur directly
    // would lose what NouvelleBase reported.
    Ref<IErreur> erreur;
    CreerBase(ANomFichier, AModes, erreur, AGestionVerrouillage, AK1, AK2, AK3, AProgression);
    AjouterAErreur(erreur.get(), AErreur, QString());
}

void TNetBase::CreerBase(const QString& ANom, const TypeModesOuvertureFichier& AModes, Ref<IErreur>& AErreur,
                         IGestionResultatVerrouillageFichier* AGestionVerrouillage, uint8_t AK1, int32_t AK2,
                         uint8_t AK3, IProgression* AProgression)
{
    AErreur = nullptr;
    // A failed creation leaves the base closed. The file under that name keeps its content: a
    // new file not written whole never takes its place.
    TSurEchec fermer([&] {
        // The user's settings are not written for a base that could not be created. This guard is
        // declared first and so runs last, once the creation state has been left.
        Fermer(false, AK1, AK2, AK3, AProgression);
        FermerFichier();
        ApresEchecOuverture();
    });
    SetNomFichier(ANom, false);
    // This state lets OuvrirFichiers create a file that does not exist.
    EntrerEtat(EtatNetBase_Creation);
    auto sortir = qScopeGuard([&] { SortirEtat(EtatNetBase_Creation); });
    TypeModesOuvertureFichier modes = AModes;
    if (modes.empty() && FPersonnalisation)
        FPersonnalisation->GetModesOuverture(this, modes);
    if (modes.empty())
        modes.push_back(TypeModeOuvertureFichier::GOF_LectureEcriture);
    OuvrirFichiers(modes, AGestionVerrouillage, nullptr);
    if (AProgression) {
        AProgression->SetMessage(Format(NetBase_RS_CreationBase_S(), {FNomFichier}));
        AProgression->Afficher();
    }
    Ref<IErreur> erreur;
    // The value 1 leaves the writing of the user's settings to AvecParametresUtilisateurs. An
    // exception here goes to the guard; returned errors are added to AErreur and the creation goes
    // on.
    Enregistrer(AK1, AK2, AK3, erreur, 1, AProgression);
    AjouterAErreur(erreur.get(), AErreur, QString());
    MessageProgressionLecture(AProgression);
    // The customisation is unpublished before the base is emptied and loaded again from the file
    // just written.
    if (FPersonnalisation)
        FPersonnalisation->DePublier(this);
    LireFichierCree(AK1, AK2, AK3, AProgression, AErreur);
    // Cleared so that the first write's errors are not added again with the second's.
    erreur = nullptr;
    Enregistrer(AK1, AK2, AK3, erreur, 1, AProgression);
    AjouterAErreur(erreur.get(), AErreur, QString());
}

// The reading half of LireOuverture without forced conversion, initialisation of user settings or
// rewording of an abandon, which passes to CreerBase as thrown. It adds to AErreur without
// resetting it, since the first write's errors are already there.
void TNetBase::LireFichierCree(uint8_t AK1, int32_t AK2, uint8_t AK3, IProgression* AProgression, Ref<IErreur>& AErreur)
{
    const QString titre = NetBase_RS_ErreurLectureBase();
    PreparerBaseVide();
    AvantChargement(0);
    Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
    Ref<IErreur> erreur;
    LireEtSignaler(source.get(), AProgression, erreur);
    AjouterAErreur(erreur.get(), AErreur, titre);
    if (AvecParametresUtilisateurs(true))
        AjouterAErreur(LireParametresUtilisateurFichier(AK1, AK2, AProgression, AK3).get(), AErreur, titre);
    for (const Ref<IErreur>& erreurControle : ExecuterControleursPostLecture())
        AjouterAErreur(erreurControle.get(), AErreur, titre);
    ControlerApresChargement(FVersionFichier, 0, AProgression);
    FinChargement();
    Signaler(TypeEvenementNetBase::evt_FinLectureBase);
    // Sent whether or not user settings were read above.
    Signaler(TypeEvenementNetBase::evt_FinLectureParametresUtilisateurs);
}

} // namespace orv
