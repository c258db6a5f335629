// The write side of the database object: full writes with their events, copies under another
// name with their associated files, closing and unloading, the busy flag, the base file into a
// stream.

#include "tables/file/NetBase.h"

#include "foundation/DisqueVolumeInformations.h"
#include "foundation/I_Progression.h"
#include "foundation/JournalEvenements.h"
#include "foundation/KXDirectory.h"
#include "foundation/TraceSimple.h"
#include "platform/rtl/Chemins.h"
#include "platform/stream/FileStream.h"
#include "platform/text/Format.h"
#include "platform/text/MessageSysteme.h"
#include "serialisation/InvocateurMultiple.h"
#include "tables/file/FichierNetBase.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/I_FichierNetBase.h"
#include "tables/file/ListeNetFormatterClass.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "tables/file/NetDatabaseFormatter.h"
#include "tables/file/NetException.h"
#include "tables/file/NetXi.h"
#include "tables/memory/XiCS.h"
#include "tables/memory/XiCourant.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <exception>
#include <sys/stat.h>

namespace orv {

// Writes a base to its own file, to a copy under another name or into a formatter's stream, and
// closes it. Enregistrer writes through EcrireEtNotifier, which turns the outcome into events,
// then deals with the user's settings file. EnregistrerSous builds a second TNetBase that takes
// this one as its source, has it write the new file, then copies the chosen associated files.
// Closing runs from Fermer through FermerBase to Decharger, which clears the file name, so work
// that needs the name comes before it. FinAcces ends a period of access by rolling back open
// transactions, then flushing waiting commands.
ORV_RESOURCESTRING(NetBase_RS_EnregistrementBaseEnCours, u"Enregistrement base en cours")
ORV_RESOURCESTRING(NetBase_RS_CopieSousNomOrigine_S,
                   u"Il est impossible de créer une copie de la base courante sous le nom de la base d'origine (%s)")
ORV_RESOURCESTRING(NetBase_RS_SuppressionMemeNomImpossible,
                   u"Impossible de supprimer les fichiers de même nom avant écriture")
ORV_RESOURCESTRING(NetBase_RS_ErreurCopieFichier_SS, u"Erreur de copie du fichier %s en %s")
ORV_RESOURCESTRING(NetBase_RS_CategorieBase, u"Base")
ORV_RESOURCESTRING(NetBase_RS_ErreurEcritureFermetureBase, u"Erreur écriture fichier : fermeture base")
ORV_RESOURCESTRING(NetBase_RS_FlushEnErreur, u"Flush en erreur")
ORV_RESOURCESTRING(NetBase_RS_ErreurEcritureFlush, u"Erreur écriture fichier : Flush")

namespace {

// Whether both names lead to one file: the same name in another letter case or spelling, or a
// link to it.
bool MemeBase(const QString& ANom1, const QString& ANom2)
{
    // An empty name matches nothing, not even another empty name, so a base that has no name yet
    // is not refused a copy.
    if (ANom1.isEmpty() || ANom2.isEmpty())
        return false;
    // The text is compared first because it also settles names whose file does not exist yet, on
    // which stat fails. Case is ignored on every platform, so Base.x and base.x count as one even
    // where the disk keeps them apart.
    if (ExpandFileName(ANom1).compare(ExpandFileName(ANom2), Qt::CaseInsensitive) == 0)
        return true;
    struct stat premier
    {};
    struct stat second
    {};
    // Device and inode must both match, since an inode number is unique only within one device. If
    // either stat fails, the names count as different.
    return ::stat(CheminSysteme(ANom1).constData(), &premier) == 0 &&
           ::stat(CheminSysteme(ANom2).constData(), &second) == 0 && premier.st_dev == second.st_dev &&
           premier.st_ino == second.st_ino;
}

[[nodiscard]] Ref<IErreur> ErreurEcritureDe(const QString& AMessage)
{
    return Ref<IErreur>(CreerRef<TErreur>(AMessage));
}

// The base's folder followed by its name without extension: what its associated files begin with.
QString RacineBase(const QString& ANom)
{
    // Only the last suffix is dropped: /d/Base.v1.x gives /d/Base.v1, while /d/Base.x gives
    // /d/Base.
    return ExtractFilePath(ANom) + QFileInfo(ANom).completeBaseName();
}

} // namespace

// --- Full writes

void TNetBase::Enregistrer(uint8_t AK1, int32_t AK2, uint8_t AK3, Ref<IErreur>& AErreur, uint8_t AGenreEcriture,
                           IProgression* AProgression)
{
    // If the write throws, control leaves at EcrireEtNotifier: the user's file is not attempted
    // and evt_FinEnregistrer is not sent. An error merely returned in AErreur lets the remaining
    // steps run.
    Signaler(TypeEvenementNetBase::evt_DebutEnregistrer);
    if (AProgression)
        AProgression->SetMessage(NetBase_RS_EnregistrementBaseEnCours());
    EcrireEtNotifier(nullptr, AProgression, AErreur);
    // A value of 2 writes the user's file unconditionally, 1 writes it only if
    // AvecParametresUtilisateurs(false) agrees, and any other value leaves it alone.
    if (AGenreEcriture == 2 || (AGenreEcriture == 1 && AvecParametresUtilisateurs(false))) {
        // The base is written: a failure of the user's file is told, never the write's.
        try {
            EcrireParametresUtilisateurFichier(AK1, AK2, AProgression, AK3);
        } catch (const Exception& e) {
            TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("EcrireParametresUtilisateurFichier"));
            AjouterAErreur(ResultatDeException(e).get(), AErreur, NetBase_RS_EnregistrementParametresUtilisateurs());
        }
    }
    Signaler(TypeEvenementNetBase::evt_FinEnregistrer);
}

// Ends each write with exactly one of two events, success or failure. Failure means that Ecrire
// threw; the exception always goes on to the caller after the event.
void TNetBase::EcrireEtNotifier(IFormatter* ADestination, IProgression* AProgression, Ref<IErreur>& AErreur)
{
    try {
        Ecrire(ADestination, AProgression, AErreur);
    } catch (const EExceptionEcritureFichier& e) {
        // This exception type carries a result, which is signalled before the failure event. The
        // handler must stay ahead of the catch-all, which has no result to pass on.
        SignalerResultat(e.Resultat().get());
        Signaler(TypeEvenementNetBase::evt_EchecEcritureBase);
        // A bare throw keeps the exception's real type, so callers can still catch a more derived
        // one.
        throw;
    } catch (...) {
        Signaler(TypeEvenementNetBase::evt_EchecEcritureBase);
        throw;
    }
    // Errors returned in AErreur are signalled here, yet the write still counts as a success
    // because nothing was thrown.
    SignalerResultat(AErreur.get());
    Signaler(TypeEvenementNetBase::evt_ReussiteEcritureBase);
}

// --- Copies

void TNetBase::CopierSous(const QString& ANouveauNom, bool ASupprimerMemeNom, Ref<IErreur>& AErreur)
{
    // With no extensions, no user files and AInclure false, ListerFichiersAssocies returns an
    // empty list, so only the base file itself is copied.
    EnregistrerSous(ANouveauNom, QStringList(), AErreur, ASupprimerMemeNom, false, false, -1);
}

// Reports through AErreur, which stays null when nothing went wrong. Each early return leaves a
// single error there, and exceptions derived from Exception are turned into one at the end; other
// exceptions pass through.
void TNetBase::EnregistrerSous(const QString& ANouveauNom, const QStringList& AExtensions, Ref<IErreur>& AErreur,
                               bool ASupprimerMemeNom, bool AAvecFichiersUtilisateurs, bool AInclure,
                               int32_t AHautExtensions)
{
    AErreur = nullptr;
    // Associated files are named after the new name carrying this base's own extension. With an
    // extension of .x, copie.tmp becomes copie.x; with no file object or an empty new name, the
    // name stays as given. Both forms are checked below, since either could lead back to the open
    // base.
    const QString extension = FFichier ? FFichier->GetExtension() : QString();
    const QString nomAvecExtension =
        extension.isEmpty() || ANouveauNom.isEmpty() ? ANouveauNom : ChangeFileExt(ANouveauNom, extension);
    // A copy under the base's own name would put a new file under it while the base stays open
    // on the old one, and what it writes next would be lost.
    if (MemeBase(ANouveauNom, FNomFichier) || MemeBase(nomAvecExtension, FNomFichier)) {
        AErreur = ErreurEcritureDe(Format(NetBase_RS_CopieSousNomOrigine_S(), {ANouveauNom}));
        return;
    }
    try {
        QString message;
        // The disk check and the pre-write controls come before the copy is built, so a refusal
        // from either leaves the files under the new name untouched.
        if (!TDisqueInfos(ANouveauNom).LeDisqueEstPret(&message)) {
            AErreur = ErreurEcritureDe(message);
            return;
        }
        try {
            ExecuterControleursPreEcriture();
        } catch (const EExceptionControlePreEcriture& e) {
            AErreur = ErreurEcritureDe(e.Resultat() ? e.Resultat()->GetMessage() : e.Message());
            return;
        }
        Ref<IErreur> erreurEcriture;
        {
            // Freed while a failure leaves this block, the copy's file never takes the place of
            // the file under the new name: only a whole copy does.
            TObjetPossede<TNetBase> copie = CreerCopie();
            if (!copie->SetNomFichier(ANouveauNom, false)) {
                AErreur = ErreurEcritureDe(Format(FichierNetBase_RS_CreationImpossible(), {ANouveauNom}));
                return;
            }
            // The deletion acts on the copy's own file object, so it must follow SetNomFichier,
            // and it must precede Creer, which starts the new file.
            if (ASupprimerMemeNom && !copie->SupprimerFichiersMemeNom()) {
                AErreur = ErreurEcritureDe(NetBase_RS_SuppressionMemeNomImpossible());
                return;
            }
            const Ref<IFichierNetBase>& fichierCopie = copie->GetFichier();
            if (!fichierCopie) {
                AErreur = ErreurEcritureDe(Format(FichierNetBase_RS_CreationImpossible(), {ANouveauNom}));
                return;
            }
            Ref<IErreur> erreur;
            fichierCopie->Creer(TypeModeOuvertureFichier::GOF_LectureEcriture, erreur);
            if (erreur) {
                AErreur = erreur;
                return;
            }
            // An error from this event does not stop the write; it is gathered in erreurEcriture
            // and reported with the rest at the end.
            copie->TraiterEvenement(TypeEvenementNetBase::evt_AvantEcritureBase, erreur);
            AjouterAErreur(erreur.get(), erreurEcriture, NetBase_RS_ErreurEcritureBase());
            // Reset so that the event's error is not added a second time along with the write's.
            erreur = nullptr;
            fichierCopie->Ecrire(nullptr, nullptr, erreur);
            AjouterAErreur(erreur.get(), erreurEcriture, NetBase_RS_ErreurEcritureBase());
            // Reached only if Ecrire did not throw. The copy is thus closed before associated
            // files are placed beside it.
            fichierCopie->Fermer();
        }
        Ref<IErreur> erreurAssocies;
        // Associated files are looked up only while this base's file is open, and not when the new
        // name now leads to this very file.
        if (FichierOuvert() && !MemeBase(FNomFichier, nomAvecExtension)) {
            const QStringList liste = ListerFichiersAssocies(FNomFichier, AExtensions, FFichier.get(),
                                                             AAvecFichiersUtilisateurs, AInclure, AHautExtensions);
            CopierFichiersAssocies(FNomFichier, nomAvecExtension, liste, erreurAssocies);
        }
        // What the copy's write and the copy of the associated files found is the outcome too.
        AjouterAErreur(erreurEcriture.get(), AErreur, QString());
        AjouterAErreur(erreurAssocies.get(), AErreur, QString());
    } catch (const Exception& e) {
        // The exception's error replaces whatever AErreur held.
        AErreur = ErreurEcritureDe(e.Message());
        // The underlying result is attached only when its text differs, so the same message is not
        // shown twice.
        if (Ref<IResultat> cause = ResultatDeException(e); cause && cause->GetMessage() != e.Message())
            AErreur->AjouterSousResultat(cause.get());
    }
}

// Builds the copy through the factory of the object's real class, so a derived base is copied as
// its own type. A class without a registered factory ends in EInvalidCast.
TObjetPossede<TNetBase> TNetBase::CreerCopie()
{
    auto* fabrique = ClassType()->Fabrique<ConstructeurVirtuel>();
    if (fabrique == nullptr)
        throw EInvalidCast(SysUtils_RS_IntfCastError());
    // The options argument is a bit mask: OptionNetBase_Copie is a bit position, hence the shift.
    TObjetPossede<TNetBase> copie(fabrique(FTemporaire, FGestionnaireApplication, FPersonnalisation.get(),
                                           uint32_t(1) << OptionNetBase_Copie, FBaseXi));
    copie->FIdentifiant = GetIdentifiant();
    copie->FDrapeauxEntete = FDrapeauxEntete;
    copie->FGestionVerrouillage = FGestionVerrouillage;
    copie->PrendreSource(this);
    return copie;
}

// Links this base to the one it copies and takes over its parameters and version. ASource is kept
// in FSource, so it must outlive the use made of the copy; in EnregistrerSous the copy dies first.
void TNetBase::PrendreSource(TNetBase* ASource)
{
    FSource = ASource;
    CopierParametresDe(ASource);
    SetVersion(ASource->FVersion, false);
}

// Lists absolute paths of files in the base's folder that share its name without the last suffix,
// then, on request, the files of the user folder. The first part is skipped when AInclure is false
// and no extension is given.
QStringList TNetBase::ListerFichiersAssocies(const QString& ANom, const QStringList& AExtensions,
                                             IFichierNetBase* AFichier, bool AAvecFichiersUtilisateurs, bool AInclure,
                                             int32_t AHautExtensions)
{
    QStringList liste;
    const QString propre = AFichier ? AFichier->GetNomFichier() : QString();
    if (AInclure || !AExtensions.isEmpty()) {
        const QFileInfo base(ANom);
        // The upper index is clamped to the list. With three extensions, a limit of 1 uses the
        // first two, 10 uses all three, and -1 uses none.
        const int32_t haut = std::min<int32_t>(AHautExtensions, int32_t(AExtensions.size()) - 1);
        const QFileInfoList fichiers = base.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& fichier : fichiers) {
            if (fichier.completeBaseName() != base.completeBaseName())
                continue;
            const QString suffixe = fichier.suffix().isEmpty() ? QString() : u'.' + fichier.suffix();
            bool listee = false;
            for (int32_t i = 0; i <= haut && !listee; ++i) {
                // Extensions may be given with or without their dot: txt and .txt both match a
                // file ending in .TXT.
                const QString voulue = AExtensions[i].startsWith(u'.') ? AExtensions[i] : u'.' + AExtensions[i];
                listee = suffixe.compare(voulue, Qt::CaseInsensitive) == 0;
            }
            // With AInclure false only the listed extensions are kept; with true the listed ones
            // are left out and the others kept. For .a in the list and files Base.a and Base.b,
            // false yields Base.a and true yields Base.b.
            if (listee == AInclure)
                continue;
            // The base's own file is written by the copy itself and must not be listed as an
            // associated one.
            if (fichier.absoluteFilePath().compare(propre, Qt::CaseInsensitive) == 0)
                continue;
            liste.push_back(fichier.absoluteFilePath());
        }
    }
    if (AAvecFichiersUtilisateurs) {
        const QDir dossier(GetDossierUtilisateurs());
        for (const QFileInfo& fichier : dossier.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
            liste.push_back(fichier.absoluteFilePath());
    }
    return liste;
}

// Copies each file by swapping the source root for the destination root at the start of its path:
// /d/Base.txt copied for /e/Copie.x becomes /e/Copie.txt. The first failure ends the loop; files
// already copied stay.
void TNetBase::CopierFichiersAssocies(const QString& ASource, const QString& ADestination, const QStringList& AListe,
                                      Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    const QString racineSource = RacineBase(ExpandFileName(ASource));
    const QString racineDestination = RacineBase(ExpandFileName(ADestination));
    try {
        for (const QString& fichier : AListe) {
            // A file that has vanished since the listing, or whose path does not begin with the
            // source root, is skipped without an error. The second test also keeps mid() below
            // from cutting an unrelated path.
            if (!QFileInfo::exists(fichier) || !fichier.startsWith(racineSource))
                continue;
            const QString cible = racineDestination + fichier.mid(racineSource.size());
            // Neither the freshly written base copy nor the source file itself may be overwritten.
            if (MemeBase(cible, ADestination) || MemeBase(cible, fichier))
                continue;
            QString raison;
            if (!TDirectory::CreateDirectory(ExtractFilePath(cible))) {
                // errno is read at once, before another call can change it.
                raison = SysErrorMessage(errno);
            } else {
                try {
                    TFileStream source(fichier, fmOpenRead | fmShareDenyNone);
                    RemplacerFichierSurement(cible, [&](TStream& ACible) { ACible.CopyFrom(source, 0); });
                    // Only a finished copy moves on to the next file; every other way out of this
                    // branch leaves its cause in raison for the error below.
                    continue;
                } catch (const Exception& e) {
                    raison = e.Message();
                }
            }
            AErreur = ErreurEcritureDe(Format(NetBase_RS_ErreurCopieFichier_SS(), {fichier, cible}));
            AErreur->AjouterSousResultat(ResultatErreur(raison).get());
            return;
        }
    } catch (const Exception& e) {
        AErreur = ErreurEcritureDe(e.Message());
    }
}

// The user folder is emptied only once the base file is gone, so a base file that cannot be
// deleted keeps its user files.
bool TNetBase::SupprimerFichiersMemeNom()
{
    const bool supprime = SupprimerFichier();
    if (supprime) {
        QDir dossier(GetDossierUtilisateurs());
        for (const QString& nom : dossier.entryList(QDir::Files | QDir::Hidden))
            dossier.remove(nom);
    }
    return supprime;
}

bool TNetBase::SupprimerFichier()
{
    // Having no file object counts as success: there is nothing to delete.
    return !FFichier || FFichier->Supprimer();
}

// --- Closing

void TNetBase::Fermer(bool AEcrireParametres, uint8_t AK1, int32_t AK2, uint8_t AK3, IProgression* AProgression)
{
    if (AEcrireParametres && AvecParametresUtilisateurs(false)) {
        // A close never fails on the user's file; its failure is kept in the trace.
        try {
            EcrireParametresUtilisateurFichier(AK1, AK2, AProgression, AK3);
        } catch (const Exception&) {
            TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("EcrireParametresUtilisateurFichier"));
        }
    }
    // Comes after the user's settings are written, because unloading clears the base's name.
    FermerBase();
}

void TNetBase::FermerBase()
{
    // Listeners hear of the closing while the base is still loaded and named. The tables are
    // emptied after the unloading, and the closing notification comes last.
    NotifierBaseXi(TypeOperationOuverture::cNotifAvantFermeture);
    Signaler(TypeEvenementNetBase::evt_AvantFermetureBase);
    Decharger();
    if (FBaseXi) {
        FBaseXi->ViderTables();
        NotifierBaseXi(TypeOperationOuverture::cNotifApresFermeture);
    }
}

void TNetBase::Decharger()
{
    if (FPersonnalisation) {
        // The customisation is warned, then unpublished, before the loaded state and the name go
        // away.
        FPersonnalisation->AvantDechargement(this);
        FPersonnalisation->DePublier(this);
    }
    SortirEtat(EtatNetBase_Chargee);
    Signaler(TypeEvenementNetBase::evt_ChargementBaseChange);
    // The empty name detaches the base from its file; the local and remote proxies are emptied
    // after it.
    SetNomFichier(QString(), true);
    if (FProxiesLocaux)
        FProxiesLocaux->Vider();
    if (FProxiesDistants)
        FProxiesDistants->Vider();
}

void TNetBase::FermerFichier()
{
    if (FFichier)
        FFichier->Fermer();
}

bool TNetBase::FichierOuvert()
{
    return FFichier && FFichier->EstOuvert();
}

bool TNetBase::Reouvrir()
{
    if (!FFichier)
        return false;
    try {
        // Only a file-write exception becomes a false answer; other exceptions reach the caller.
        FFichier->Reouvrir(true);
    } catch (const EExceptionEcritureFichier&) {
        return false;
    }
    return true;
}

void TNetBase::EcrireDansFlux(IBinaryFormatter* AFormateur, bool AReouvrir)
{
    // With AReouvrir false the file is written out as it stands; with true a failed reopening is
    // an error before anything reaches the formatter.
    if (!FFichier || (AReouvrir && !Reouvrir()))
        throw EExceptionEcritureFichier(ResultatErreur(FichierNetBase_RS_ReouvertureImpossible()));
    FFichier->EcrireDansFormateur(AFormateur);
}

// Writes the base without the named tables when its format can be read as a skeleton, and
// otherwise falls back to the whole file, excluded tables included.
void TNetBase::EcrireDansFluxSansTables(const QStringList& ANomsExclus, IBinaryFormatter* ADestination)
{
    if (!FFichier || !Reouvrir())
        throw EExceptionEcritureFichier(ResultatErreur(FichierNetBase_RS_ReouvertureImpossible()));
    const Ref<IListeNetFormatterClass>& liste = GetListeNetFormatterClass();
    TClass classe = liste ? liste->ChercherClassePourFichier(FFichier.get()) : nullptr;
    if (classe == nullptr)
        throw EExceptionFormatFichierInconnu(ResultatErreur(FichierNetBase_RS_FormatInconnu()));

    // The copy is made whole in memory first: the destination is written once, so a failure
    // before it can still fall back to the whole file without leaving half a copy in front of it.
    TObjetPossede<TFichierReseau> copie;
    try {
        TObjetPossede<TNetFormatter> lecteur = TNetFormatter::CreerSurFichier(classe, FFichier.get());
        // Another kind of formatter leaves copie null, which selects the whole-file path below.
        if (auto* monoFichier = dynamic_cast<TNetDatabaseFormatter*>(lecteur.get())) {
            std::unique_ptr<TSqueletteNetFichier> squelette = monoFichier->ConstruireSquelette();
            copie.reset(::orv::Creer<TFichierReseau>(new TMemoryStream(), TBinaryFormatter::Classe(), true));
            // The memory copy takes the destination's encoding because its stream is handed over
            // as it is.
            copie->SetEncodage(ADestination->GetEncodage());
            monoFichier->EcrireSquelette(*squelette, copie.get(), TypeGenresElementSquelette(), ANomsExclus);
        }
    } catch (const Exception&) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("EcrireDansFluxSansTables"));
        copie.reset();
    }
    if (!copie) {
        EcrireDansFlux(ADestination, true);
        return;
    }
    ADestination->WriteFlux(copie->GetFlux());
}

// Asks each table that has both a memory table and a GestionCourant to save; RestaurerCourants
// walks the same path to restore.
void TNetBase::SauverCourants()
{
    for (TNetXi* table : FTables)
        if (TXiClientServeur_* xi = table->Table())
            if (TGestionCourant_* courant = xi->GestionCourant())
                courant->Sauver();
}

void TNetBase::RestaurerCourants()
{
    for (TNetXi* table : FTables)
        if (TXiClientServeur_* xi = table->Table())
            if (TGestionCourant_* courant = xi->GestionCourant())
                courant->Restaurer();
}

// --- The busy flag

bool TNetBase::DebutAcces()
{
    // A false answer means the flag is already held. Such a caller must not call FinAcces, which
    // clears the flag without checking who set it.
    if (FOccupee)
        return false;
    FOccupee = true;
    return true;
}

void TNetBase::FinAcces()
{
    // Cleared first, so the flag is released whichever way the rest of the method ends.
    FOccupee = false;
    // A rollback that fails must not keep the commands already committed from their disk.
    std::exception_ptr echecAnnulation;
    try {
        AnnulerTransactionsOuvertes();
    } catch (...) {
        echecAnnulation = std::current_exception();
    }
    // With no command waiting there is nothing to flush, and a rollback failure kept above is
    // rethrown now.
    if (!FFichier || !FFichier->GetCommandesEnAttente()) {
        if (echecAnnulation)
            std::rethrow_exception(echecAnnulation);
        return;
    }
    try {
        FFichier->Flush();
    } catch (const EExceptionEcritureFichierPhysique& e) {
        // Changes already answered to their callers may not be on the disk: the base stops
        // here rather than go on ahead of its file.
        if (Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
            journaux->EcrireEvenement(NetBase_RS_CategorieBase(), I_JournalEvenements_RS_PrioriteErreur(),
                                      NetBase_RS_ErreurEcritureFermetureBase(), NetBase_RS_FlushEnErreur(), 1);
        Ref<IErreur> erreur = ErreurEcritureDe(NetBase_RS_ErreurEcritureFlush());
        if (e.Resultat())
            erreur->AjouterSousResultat(e.Resultat().get());
        FermerBase();
        // This exception takes precedence over a failed rollback, which is not rethrown on this
        // path.
        throw EExceptionArretServeurNecessaire(Ref<IResultat>(erreur));
    }
    // The flush succeeded, so the rollback failure can now go to the caller.
    if (echecAnnulation)
        std::rethrow_exception(echecAnnulation);
}

} // namespace orv
