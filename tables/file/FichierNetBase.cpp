#include "tables/file/FichierNetBase.h"

#include "foundation/I_Progression.h"
#include "foundation/KXFile.h"
#include "foundation/TraceSimple.h"
#include "platform/rtl/Chemins.h"
#include "platform/rtl/GrandsBlocs.h"
#include "platform/text/Format.h"
#include "platform/text/MessageSysteme.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/I_ContexteSerialisation.h"
#include "tables/file/CommandeModification.h"
#include "tables/file/EcrivainCommits.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/ListeNetFormatterClass.h"
#include "tables/file/NetBase.h"
#include "tables/file/NetDatabaseFormatter.h"
#include "tables/file/NetException.h"
#include "tables/file/NetFormatter.h"
#include "tables/file/NetXi.h"
#include "tables/memory/XiObj.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace orv {

namespace {

[[nodiscard]] Ref<IErreur> ErreurDe(const QString& AMessage)
{
    return Ref<IErreur>(CreerRef<TErreur>(AMessage));
}

bool LectureSeule(TypeModeOuvertureFichier AMode)
{
    return AMode != TypeModeOuvertureFichier::GOF_LectureEcriture &&
           AMode != TypeModeOuvertureFichier::GOF_LectureEcritureExclusive;
}

// The whole of ASource into ADestination at its position; a failure is a physical write error.
void CopierFlux(TStream& ASource, TStream& ADestination)
{
    try {
        ADestination.CopyFrom(ASource, 0);
    } catch (const Exception& e) {
        throw EExceptionEcritureFichierPhysique(ResultatErreur(e.Message()));
    }
}

// The room for a new image of a base whose last one took ATaille bytes: a little more, for what
// was added since.
int64_t TailleImagePrevue(int64_t ATaille)
{
    return ATaille + ATaille / 16 + 64 * 1024;
}

// Where the command section whose size field is at the stream's position ends; -1 when the
// size is cut, negative or runs past the end. The position is kept.
int64_t FinSectionCommande(TStream& AFlux)
{
    const int64_t position = AFlux.GetPosition();
    int32_t taille = -1;
    const bool lue = AFlux.Restant() >= 4 && AFlux.Read(&taille, 4) == 4;
    AFlux.SetPosition(position);
    if (!lue || taille < 0 || taille > AFlux.Restant() - 4)
        return -1;
    return position + 4 + taille;
}

// A command section that FinSectionCommande finds whole starts at APosition. The position is kept.
bool SectionCommandeComplete(TNetFormatter& AFormateur, int64_t APosition)
{
    TStream* flux = AFormateur.GetFlux();
    const int64_t position = flux->GetPosition();
    auto retour = qScopeGuard([&] { flux->SetPosition(position); });
    flux->SetPosition(APosition);
    return AFormateur.EstSectionCommande() && FinSectionCommande(*flux) >= 0;
}

} // namespace

TFichierNetBase::TFichierNetBase(TNetBase* ABase, TClass AFormateurClasse)
    : TFichierNetBase(ABase, AFormateurClasse, QString())
{}

TFichierNetBase::TFichierNetBase(TNetBase* ABase, TClass AFormateurClasse, const QString& AExtension)
    : TObjetInterfacable(true), FExtension(AExtension), FFormateurClasse(AFormateurClasse), FBase(ABase)
{}

TFichierNetBase::~TFichierNetBase()
{
    AttendreEcrivain();
    for (TCustomNetDonnee* donnee : FDonnees)
        donnee->GetInvocateurSuppression()->Enlever(
            TOnDeleteCustomNetDonnee::De<&TFichierNetBase::SurSuppressionDonnee>(this));
    TObject::Free(FFichier);
}

// --- Partial send

void TFichierNetBase::InitialiserEnvoiPartiel()
{
    for (TCustomNetDonnee* donnee : std::vector(FDonnees))
        if (Ref<INetEnvoiPartiel> envoi = Supports<INetEnvoiPartiel>(donnee))
            envoi->SetEnvoiPartiel(true);
}

void TFichierNetBase::TerminerEnvoiPartiel()
{
    for (TCustomNetDonnee* donnee : std::vector(FDonnees))
        if (Ref<INetEnvoiPartiel> envoi = Supports<INetEnvoiPartiel>(donnee))
            envoi->SetEnvoiPartiel(false);
}

void TFichierNetBase::SetEnvoiPartiel(bool AValeur)
{
    ChangerEnvoiPartiel(*this, FEnvoiPartiel, AValeur);
}

// --- Name

QString TFichierNetBase::AvecExtension(const QString& ANom) const
{
    return ChangeFileExt(ANom, FExtension);
}

void TFichierNetBase::SetExtension(const QString& AExtension)
{
    FExtension = AExtension;
    if (!FNomFichier.isEmpty())
        FNomFichier = AvecExtension(FNomFichier);
}

void TFichierNetBase::SetNomFichier(const QString& ANom, bool APrendreExtension, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    if (ANom.isEmpty())
        return;
    if (APrendreExtension) {
        const QString extension = ExtractFileExt(ANom);
        if (!extension.isEmpty())
            FExtension = extension;
    }
    FNomFichier = AvecExtension(ExpandFileName(ANom));
}

// --- The file on disk

bool TFichierNetBase::EstOuvert()
{
    return FFichier && FFichier->EstAccessible();
}

bool TFichierNetBase::Existe()
{
    return !FNomFichier.isEmpty() && TFile::Exists(FNomFichier);
}

bool TFichierNetBase::Supprimer()
{
    return !Existe() || TFile::Delete(FNomFichier);
}

void TFichierNetBase::ViderFichier(const QString& ANom, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    if (!TFile::Exists(ANom))
        return;
    try {
        TObjetPossede<TFichierReseau> vide(::orv::Creer<TFichierReseau>(
            ANom, TypeModeOuvertureFichier::GOF_LectureEcriture, FFormateurClasse, false, true, false));
        vide->ValiderReecriture();
    } catch (const Exception&) {
        AErreur = ErreurDe(Format(FichierNetBase_RS_CopieImpossible(), {FNomFichier, ANom}));
    }
}

namespace {
// Whether both names lead to one file (the same name written otherwise, a link).
bool MemeFichier(const QString& ANom1, const QString& ANom2)
{
    if (ExpandFileName(ANom1) == ExpandFileName(ANom2))
        return true;
    struct stat premier
    {};
    struct stat second
    {};
    return ::stat(CheminSysteme(ANom1).constData(), &premier) == 0 &&
           ::stat(CheminSysteme(ANom2).constData(), &second) == 0 && premier.st_dev == second.st_dev &&
           premier.st_ino == second.st_ino;
}
} // namespace

void TFichierNetBase::CopierVers(const QString& ADestination, bool ADepuisDisque, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    // A copy over the base itself would put a new file under its name while the base stays
    // open on the old one, and what it writes next would be lost.
    if (MemeFichier(FNomFichier, ADestination)) {
        AErreur = ErreurDe(Format(FichierNetBase_RS_CopieImpossible(), {FNomFichier, ADestination}));
        return;
    }
    QString raison;
    try {
        if (ADepuisDisque && Existe()) {
            TFileStream source(FNomFichier, fmOpenRead | fmShareDenyNone);
            RemplacerFichierSurement(ADestination, [&](TStream& ACible) { ACible.CopyFrom(source, 0); });
            return;
        }
        if (FFichier) {
            TObjetPossede<TFichierReseau> copie(::orv::Creer<TFichierReseau>(
                FFichier, ADestination, TypeModeOuvertureFichier::GOF_LectureEcriture, true, true, false));
            return;
        }
    } catch (const Exception& e) {
        // Reported below, as when nothing could be copied, with the reason under it.
        raison = e.Message();
    }
    AErreur = ErreurDe(Format(FichierNetBase_RS_CopieImpossible(), {FNomFichier, ADestination}));
    if (!raison.isEmpty())
        AErreur->AjouterSousResultat(ResultatErreur(raison).get());
}

void TFichierNetBase::EcrireDansFormateur(IBinaryFormatter* AFormateur)
{
    const bool dejaOuvert = FFichier != nullptr;
    if (!dejaOuvert) {
        Ref<IErreur> erreur;
        Ouvrir(TypeModeOuvertureFichier::GOF_LectureSeule, false, erreur);
        if (erreur)
            throw EExceptionLectureFichier(Ref<IResultat>(erreur));
    }
    auto fermer = qScopeGuard([&] {
        if (!dejaOuvert)
            Fermer();
    });
    AFormateur->WriteFlux(FFichier->GetFlux());
}

bool TFichierNetBase::Exporter(const std::function<void(const QString&, TStream*)>& AReceveur)
{
    if (!Existe() || !FFichier)
        return false;
    AReceveur(FNomFichier, FFichier->GetFlux());
    return true;
}

void TFichierNetBase::Creer(TypeModeOuvertureFichier AMode, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    Fermer();
    try {
        FFichier = ::orv::Creer<TFichierReseau>(FNomFichier, AMode, FFormateurClasse, true, true, false);
        FFinAjout = -1;
        FModeOuverture = AMode;
    } catch (const Exception&) {
        AErreur = ErreurDe(Format(FichierNetBase_RS_CreationImpossible(), {FNomFichier}));
    }
}

void TFichierNetBase::Ouvrir(TypeModeOuvertureFichier AMode, bool AReessayer, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    if (FFichier)
        return;
    if (!Existe()) {
        AErreur = ErreurDe(Format(FichierNetBase_RS_FichierInexistant(), {FNomFichier}));
        return;
    }
    try {
        FFichier = ::orv::Creer<TFichierReseau>(FNomFichier, AMode, FFormateurClasse, false, false, AReessayer);
        FModeOuverture = AMode;
        FFinValide = -1;
        FFinAjout = -1;
    } catch (const Exception&) {
        AErreur = ErreurDe(Format(FichierNetBase_RS_OuvertureImpossible(), {FNomFichier}));
    }
}

void TFichierNetBase::Fermer()
{
    Remplacer(nullptr);
}

void TFichierNetBase::AttendreEcrivain()
{
    // The writer's thread syncs the descriptor by its number: it is not closed, nor its file
    // replaced, under a sync asked for and not done. What failed was told to its ticket's holder.
    if (FTicketEcrivain != 0)
        (void)TEcrivainCommits::Instance().Attendre(FTicketEcrivain);
    FTicketEcrivain = 0;
}

void TFichierNetBase::Remplacer(TFichierReseau* AFichier)
{
    AttendreEcrivain();
    TObject::Free(FFichier);
    FFichier = AFichier;
    FFinValide = -1;
    FFinAjout = -1;
}

void TFichierNetBase::Flush()
{
    auto* flux = FFichier ? dynamic_cast<THandleStream*>(FFichier->GetFlux()) : nullptr;
    if (flux == nullptr) {
        FCommandesEnAttente = false;
        return;
    }
    try {
        const bool reecriture = FFichier->ReecritureEnAttente();
        FFichier->ValiderReecriture();
        // Under a scope of deferred commits, the push goes to the writer's thread and whoever
        // opened the scope holds what depends on it; an append into a rewrite just put in
        // place was pushed with it.
        if (TPorteeCommitsDifferes* portee = TPorteeCommitsDifferes::Courante(); portee && !reecriture) {
            FTicketEcrivain = TEcrivainCommits::Instance().Demander(flux->Handle());
            portee->Noter(FTicketEcrivain);
            FCommandesEnAttente = false;
            return;
        }
        // What a reader needs of an append or of a new content is its bytes and its size: a
        // data sync carries both, and spares the inode write that the times alone would cost.
        flux->FlushDonnees();
        // The writer's last ticket may be the flush of the folder a compaction just renamed
        // this file in: until it is done, a crash could bring back the old file under the name,
        // without this change.
        AttendreEcrivain();
    } catch (const Exception& e) {
        // The commands appended are not known to be on the disk: they stay pending.
        throw EExceptionEcritureFichierPhysique(
            ResultatErreur(Format(FichierNetBase_RS_FlushImpossible(), {FNomFichier, e.Message()})));
    }
    FCommandesEnAttente = false;
}

int64_t TFichierNetBase::FinApresAjout()
{
    if (FFinAjout < 0 || FFichier == nullptr || FFichier->GetFlux() != FFluxAjout ||
        FFluxAjout->NombreModifications() != FModificationsAjout)
        return -1;
    return FFinAjout;
}

int64_t TFichierNetBase::GetTaille()
{
    int64_t taille = 0;
    if (FFichier)
        taille = FFichier->GetFlux()->GetSize();
    else if (Existe())
        taille = TFile::GetSize(FNomFichier);
    return taille + TCustomFormateur::TailleEnTeteDe(FFormateurClasse) +
           TCustomFormateur::TaillePiedDe(FFormateurClasse);
}

int32_t TFichierNetBase::ValeurFichier()
{
    const Ref<IListeNetFormatterClass>& liste =
        FBase ? FBase->GetListeNetFormatterClass() : Ref<IListeNetFormatterClass>();
    TClass classe = liste ? liste->GetClasseParDefaut() : nullptr;
    if (classe == nullptr)
        return 0;
    TMemoryStream vide;
    TObjetPossede<TBinaryFormatter> support(::orv::Creer<TBinaryFormatter>(TEncoding::UTF8(), &vide, false));
    TObjetPossede<TNetFormatter> formateur(TNetFormatter::CreerSurFormateur(classe, support.get()));
    return formateur->ValeurFichier();
}

void TFichierNetBase::Reouvrir(bool AReouvrir)
{
    if (EstOuvert())
        return;
    if (!AReouvrir)
        throw EExceptionEcritureFichier(ResultatErreur(FichierNetBase_RS_FichierOuvertInvalide()));
    const TypeModeOuvertureFichier mode = FModeOuverture;
    // Torn bytes of a failed append that could not be cut are still in the file: the next
    // append must cut them first, whatever opening the file again forgets.
    const int64_t finValide = FFinValide;
    Fermer();
    Ref<IErreur> erreur;
    Ouvrir(mode, false, erreur);
    FFinValide = finValide;
    if (erreur) {
        Ref<IErreur> rassemblee;
        AjouterAErreur(erreur.get(), rassemblee, FichierNetBase_RS_ReouvertureImpossible());
        throw EExceptionEcritureFichier(Ref<IResultat>(rassemblee));
    }
}

// --- Items

void TFichierNetBase::AjouterNetDonnee(TCustomNetDonnee* ADonnee)
{
    if (ADonnee == nullptr || std::find(FDonnees.begin(), FDonnees.end(), ADonnee) != FDonnees.end())
        return;
    FDonnees.push_back(ADonnee);
    ADonnee->GetInvocateurSuppression()->Ajouter(
        TOnDeleteCustomNetDonnee::De<&TFichierNetBase::SurSuppressionDonnee>(this));
}

void TFichierNetBase::SurSuppressionDonnee(TCustomNetDonnee* ADonnee)
{
    std::erase(FDonnees, ADonnee);
}

// --- Reading

void TFichierNetBase::Lire(QStringList* AClassesLues, IProgression* AProgression, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    const QString titre = Format(FichierNetBase_RS_ErreurLecture(), {FNomFichier});
    Ref<IErreur> erreur;
    try {
        const Ref<IListeNetFormatterClass>& liste = FBase->GetListeNetFormatterClass();
        TClass classe = liste ? liste->ChercherClassePourFichier(this) : nullptr;
        if (classe == nullptr)
            throw EExceptionFormatFichierInconnu(ResultatErreur(FichierNetBase_RS_FormatInconnu()));
        if (FBase->ContientEtat(EtatNetBase_LectureFlux))
            FBase->SetGenreBase(TNetFormatter::GenreBaseDe(classe));
        FFormateurLecture = TNetFormatter::CreerSurFichier(classe, this).release();
        auto liberer = qScopeGuard([&] {
            FBase->SetTraducteurNom(nullptr);
            TObject::Free(FFormateurLecture);
            FFormateurLecture = nullptr;
        });
        FFormateurLecture->SetContexte(FBase->GetContexteSerialisation().get());
        if (!FBase->EstLectureFlux())
            FBase->SetTraducteurNom(FFormateurLecture);

        Ref<IErreur> erreurEtape;
        LireEntete(erreurEtape);
        AjouterAErreur(erreurEtape.get(), erreur, titre);
        if (FBase->ContientEtat(EtatNetBase_LectureFlux) && AProgression)
            AProgression->SetValeurMax(uint32_t(FBase->NombreNetTables() + 1));
        erreurEtape = nullptr;
        LireDonnees(AClassesLues, AProgression, erreurEtape);
        AjouterAErreur(erreurEtape.get(), erreur, titre);
        erreurEtape = nullptr;
        LireCommandes(erreurEtape);
        AjouterAErreur(erreurEtape.get(), erreur, titre);
    } catch (const EExceptionLectureCommandesSurConversion&) {
        throw;
    } catch (const EExceptionAbandonLecture&) {
        throw;
    } catch (const EExceptionFichierManquant&) {
        throw;
    } catch (const EExceptionFormatFichierInconnu& e) {
        AjouterAErreur(e.Resultat().get(), erreur, titre);
        throw EExceptionFormatFichierInconnu(Ref<IResultat>(erreur));
    } catch (...) {
        LeverRassemblee<EExceptionLectureFichier>(erreur, titre);
    }
    AErreur = erreur;
}

void TFichierNetBase::LireEntete(Ref<IErreur>& AErreur)
{
    FFormateurLecture->LireEnteteFichier(AErreur);
}

void TFichierNetBase::LireDonnees(QStringList* AClassesLues, IProgression* AProgression, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    const QString titre = FichierNetBase_RS_ErreurLectureDonnees();
    try {
        while (FFormateurLecture->EstSectionDonnee()) {
            TCustomNetDonnee* donnee = nullptr;
            Ref<IErreur> erreur;
            FFormateurLecture->LireNetDonnee(donnee, erreur);
            if (donnee && AClassesLues) {
                const QString classe = donnee->NomClasseContenu();
                if (!classe.isEmpty())
                    AClassesLues->append(classe);
            }
            AjouterAErreur(erreur.get(), AErreur, titre);
            if (AProgression)
                AProgression->Avancer(1);
        }
    } catch (...) {
        LeverRassemblee<EExceptionLectureFichier>(AErreur, titre);
    }
}

void TFichierNetBase::LireCommandes(Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    const QString titre = Format(FichierNetBase_RS_ErreurLectureCommandes(), {FNomFichier});
    TStream* flux = FFormateurLecture->GetFlux();
    bool premiere = true;
    try {
        for (;;) {
            const int64_t debut = flux->GetPosition();
            if (!FFormateurLecture->EstSectionCommande()) {
                if (flux->GetSize() > debut)
                    IgnorerFinTronquee(debut, flux->GetSize(), AErreur, titre);
                break;
            }
            if (premiere) {
                premiere = false;
                // Commands are never replayed on data that a conversion changes, unless the base
                // replays them with the items of the file's version, before the conversion.
                if (FBase->GetVersion() < TypeVersion(FBase->GetVersionApplication(), 3) &&
                    !FBase->RejoueCommandesAvantConversion())
                    throw EExceptionLectureCommandesSurConversion(
                        ResultatErreur(Format(FichierNetBase_RS_CommandesSurConversion(), {FNomFichier})));
            }
            // A crash during an append can leave the last section cut: its size runs past the end,
            // or is no size at all.
            const int64_t finSection = FinSectionCommande(*flux);
            if (finSection < 0) {
                IgnorerFinTronquee(debut, flux->GetSize(), AErreur, titre);
                break;
            }
            TCommandeModification* lue = nullptr;
            Ref<IErreur> erreur;
            try {
                FFormateurLecture->LireCommande(lue, erreur);
            } catch (const EExceptionLectureStream&) {
                // Or whole in size but not in content (the power gone before the bytes reached the
                // disk): such an append was never acknowledged, but only the last section can be one.
                if (SectionCommandeComplete(*FFormateurLecture, finSection))
                    throw;
                IgnorerFinTronquee(debut, flux->GetSize(), AErreur, titre);
                break;
            }
            TObjetPossede<TCommandeModification> commande(lue);
            AjouterAErreur(erreur.get(), AErreur, titre);
            // A change the table refuses is told, not lost without a word: the rest still applies.
            if (commande && commande->GetDonnee()) {
                Ref<IErreur> refus;
                commande->GetDonnee()->ExecuterCommande(commande.get(), refus);
                AjouterAErreur(refus.get(), AErreur, titre);
            }
        }
    } catch (const EExceptionLectureCommandesSurConversion&) {
        throw;
    } catch (...) {
        LeverRassemblee<EExceptionLectureFichier>(AErreur, titre);
    }
}

void TFichierNetBase::IgnorerFinTronquee(int64_t ADebut, int64_t AFin, Ref<IErreur>& AErreur, const QString& ATitre)
{
    const QString message = Format(FichierNetBase_RS_FinCommandesTronquee(), {FNomFichier, AFin - ADebut, ADebut});
    TTraceSimple::Tracer(NomTraceBaseXi, message);
    AjouterAErreur(ResultatErreur(message).get(), AErreur, ATitre);
    // The next append goes where the valid content ends, not after the torn bytes.
    if (!FBase->EstLectureFlux())
        FFinValide = ADebut;
}

void TFichierNetBase::EcrireCommandes(TOpenArray<TypeCommandeSerialisee> ACommandes, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    if (FFichier == nullptr)
        throw EExceptionEcritureFichier(
            ResultatErreur(Format(FichierNetBase_RS_ErreurEcritureCommandes(), {FNomFichier})));
    FCommandesEnAttente = true;
    TMemoryStream lot;
    int sections = 0;
    for (const TypeCommandeSerialisee& commande : ACommandes)
        if (commande.Actions.Contient(TypeActionCommandeSerialisee::ACS_EcritureDansFichier)) {
            lot.WriteBuffer(commande.Flux.data(), commande.Flux.Length());
            ++sections;
        }
    if (lot.GetSize() == 0)
        return;
    // A process killed during a write can leave it cut at any page, so a commit of several
    // sections could end with its first ones whole: a reader would replay half a transaction.
    // The commit goes out with its first byte spoiled, which makes a reader take everything from
    // there as a torn end, and that byte is put right only once the rest is on the disk.
    uint8_t* octets = lot.Memory();
    const uint8_t premierOctet = octets[0];
    if (sections > 1)
        octets[0] = uint8_t(~premierOctet);
    TStream* flux = FFichier->GetFlux();
    // A file the system no longer reaches answers no size: an end taken from it would be 0, and
    // a cut back to it would empty the file once it is reached again. One look at the disk file
    // says both whether it is reached and where it ends. That look is spared while the end the
    // last append left is known to be the file's: nothing else writes the file while it is held
    // in its sharing mode, and the stream counts every write and size change of its own. A
    // file no longer reached then fails the write itself, and the cut goes back to that end.
    auto* disque = dynamic_cast<TFileStream*>(flux);
    const int64_t finConnue = disque && FFinValide < 0 ? FinApresAjout() : -1;
    const int64_t tailleDisque = finConnue >= 0 ? finConnue : disque ? disque->TailleSiAccessible() : -1;
    if (disque && tailleDisque < 0)
        throw EExceptionEcritureFichier(
            ResultatErreur(Format(FichierNetBase_RS_ErreurEcritureCommandes(), {FNomFichier})));
    FFinAjout = -1;
    int64_t fin = -1;
    try {
        if (FFinValide >= 0 && FFinValide < (disque ? tailleDisque : flux->GetSize()))
            flux->SetSize(FFinValide);
        fin = disque && FFinValide < 0 ? flux->Seek(tailleDisque, TSeekOrigin::soBeginning)
                                       : flux->Seek(0, TSeekOrigin::soEnd);
        FFinValide = -1;
        bool complet = flux->Write(lot.Memory(), int32_t(lot.GetSize())) == int32_t(lot.GetSize());
        if (complet && sections > 1) {
            // The system may put the one-byte repair on the disk before the rest of the commit:
            // a power loss between the two would leave the first sections whole and readable.
            // The spoiled commit reaches the disk first; a commit of one section needs no repair.
            if (auto* disque = dynamic_cast<THandleStream*>(flux)) {
                try {
                    disque->FlushDonnees();
                } catch (const Exception&) {
                    // Told below with the system's reason, which the stream keeps.
                    complet = false;
                }
            }
        }
        if (complet && sections > 1) {
            const int64_t finLot = flux->GetPosition();
            flux->Seek(fin, TSeekOrigin::soBeginning);
            complet = flux->Write(&premierOctet, 1) == 1;
            flux->Seek(finLot, TSeekOrigin::soBeginning);
        }
        if (!complet) {
            // Why the append fell short (a full disk, a size limit, a refused push to the disk)
            // goes with the error.
            Ref<IErreur> erreur;
            AjouterAErreur(ResultatErreur(flux->MessageEchecEcriture()).get(), erreur,
                           Format(FichierNetBase_RS_ErreurEcritureCommandes(), {FNomFichier}));
            throw EExceptionEcritureFichier(Ref<IResultat>(erreur));
        }
        if (disque) {
            FFinAjout = fin + lot.GetSize();
            FFluxAjout = disque;
            FModificationsAjout = disque->NombreModifications();
        }
    } catch (const std::exception& e) {
        // No part of the append is left for a reader to stumble on. When even that fails, the
        // next append cuts the torn bytes first, so that they never end up before a whole section.
        if (fin >= 0) {
            try {
                flux->SetSize(fin);
            } catch (const std::exception&) {
                // The append's own failure, raised below, is the one to report; the next append
                // cuts the torn bytes first.
                TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("EcrireCommandes ") + FNomFichier);
                FFinValide = fin;
            }
        }
        if (dynamic_cast<const EExceptionEcritureFichier*>(&e))
            throw;
        throw EExceptionEcritureFichier(ResultatDeException(e));
    }
}

// --- Writing

void TFichierNetBase::Ecrire(IFormatter* ADestination, IProgression* AProgression, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    if (ADestination == nullptr && FFichier == nullptr)
        Reouvrir(true);
    // The base is written into memory first; the open file is set aside meanwhile.
    TFichierReseau* garde = FFichier;
    auto* memoire = new TMemoryStream();
    // The new image is about as large as the content it replaces: its memory is taken once.
    if (garde != nullptr)
        memoire->SetCapacity(TailleImagePrevue(garde->GetFlux()->GetSize()));
    TObjetPossede<TFichierReseau> contenu(::orv::Creer<TFichierReseau>(memoire, FFormateurClasse, true));
    const QString titre = Format(FichierNetBase_RS_ErreurEcriture(), {FNomFichier});
    Ref<IErreur> erreur;
    bool remplace = false;
    {
        FFichier = contenu.get();
        auto remettre = qScopeGuard([&] {
            TObject::Free(FFormateurEcriture);
            FFormateurEcriture = nullptr;
            FFichier = garde;
        });
        const Ref<IListeNetFormatterClass>& liste = FBase->GetListeNetFormatterClass();
        TClass classe = liste ? liste->GetClasseParDefaut() : nullptr;
        if (classe == nullptr) {
            erreur = ErreurDe(FichierNetBase_RS_AucuneClasseEcriture());
        } else {
            FFormateurEcriture = TNetFormatter::CreerSurFichier(classe, this).release();
            FFormateurEcriture->SetContexte(FBase->GetContexteSerialisation().get());
            memoire->SetPosition(0);
            Ref<IErreur> erreurEtape;
            EcrireEntete(erreurEtape);
            AjouterAErreur(erreurEtape.get(), erreur, titre);
            erreurEtape = nullptr;
            EcrireDonnees(AProgression, erreurEtape);
            AjouterAErreur(erreurEtape.get(), erreur, titre);

            if (ADestination == nullptr) {
                RemplacerContenu(garde, contenu.get());
                remplace = true;
            } else if (FBase->ContientEtat(OptionNetBase_CopieBrute)) {
                CopierFlux(*memoire, *ADestination->GetFlux());
            } else {
                Ref<IBinaryFormatter> destination = Supports<IBinaryFormatter>(ADestination);
                if (!destination)
                    throw EIntfCastError(SysUtils_RS_IntfCastError());
                destination->WriteFlux(memoire);
            }
        }
    }
    // A content put in the file's place was pushed to the disk with its name already; pushing
    // it once more would only wait for the disk again.
    if (remplace)
        FCommandesEnAttente = false;
    else if (ADestination == nullptr)
        Flush();
    AErreur = erreur;
}

void TFichierNetBase::RemplacerContenu(TFichierReseau*& AGarde, TFichierReseau* AContenu)
{
    TStream& nouveau = *AContenu->GetFlux();
    auto* disque = dynamic_cast<TFileStream*>(AGarde->GetFlux());
    if (disque == nullptr || AGarde->ReecritureEnAttente()) {
        // In memory, or the new content of a safe rewrite that has not yet taken the file's
        // place: nothing live is cut.
        TStream& cible = *AGarde->GetFlux();
        try {
            cible.SetSize(0);
            cible.SetPosition(0);
        } catch (const Exception& e) {
            throw EExceptionEcritureFichierPhysique(ResultatErreur(e.Message()));
        }
        CopierFlux(nouveau, cible);
        try {
            AGarde->ValiderReecriture();
        } catch (const Exception& e) {
            throw EExceptionEcritureFichierPhysique(ResultatErreur(e.Message()));
        }
        FFinValide = -1;
        FFinAjout = -1;
        return;
    }
    if (LectureSeule(FModeOuverture))
        throw EExceptionEcritureFichierPhysique(
            ResultatErreur(Format(FichierNetBase_RS_EcritureLectureSeule(), {disque->FileName()})));
    AttendreEcrivain();
    // The live file is never cut: the new content goes beside it, held in the same mode, and
    // replaces it whole; our open of the old file is let go only then, so that no other program
    // ever finds the base free. On failure the old file stays, still ours.
    TFichierReseau* remplacant = nullptr;
    try {
        remplacant = ::orv::Creer<TFichierReseau>(AContenu, *AGarde, FModeOuverture);
    } catch (const Exception& e) {
        throw EExceptionEcritureFichierPhysique(ResultatErreur(e.Message()));
    }
    TObject::Free(AGarde);
    AGarde = remplacant;
    FFinValide = -1;
    FFinAjout = -1;
}

// --- Images written beside the file by another thread

namespace {

class TImageTableXi;

// Told by the table before it changes, deletes or clears records, with the records as they
// still stand; the table frees it when it goes first.
class THookImageTable : public THookXi
{
public:
    THookImageTable(TCustomXi* AXi, TImageTableXi* AImage) : THookXi(AXi), FImage(AImage) {}
    ~THookImageTable() override;
    bool AccepterModification(uint32_t ANumero, const void*, const void*) override;
    bool AccepterSuppression(uint32_t ANumero, const void*) override;
    void SurVidage() override;
    // Nothing kept per level: a rolled back change finds its record's stored form already kept
    // as it was when the image began, which is what the image holds.
    TObject* InitTransaction() override { return nullptr; }
    void Rollback(TObject*) override {}
    void Commit(TObject*) override {}

    TImageTableXi* FImage;
};

// The records of a table's image as they stood when the image began, written one at a time in
// the order of their idents. A record still to write keeps its stored form, made just before
// the table first changes or deletes it; records made since are not the image's.
class TImageTableXi
{
public:
    TImageTableXi(TNetXi* ANetXi, TCardinalDynArray ANumeros, IFormatter* APreImages, TMemoryStream* AFluxPreImages)
        : FNetXi(ANetXi), FNumeros(std::move(ANumeros)), FPreImages(APreImages), FFluxPreImages(AFluxPreImages)
    {
        uint32_t maximum = 0;
        for (const uint32_t numero : FNumeros)
            maximum = std::max(maximum, numero);
        FEtats.assign(size_t(maximum) + 1, Hors);
        for (const uint32_t numero : FNumeros)
            FEtats[numero] = EnAttente;
        FConteneur = FNetXi->CreerConteneurNet();
        FHook = new THookImageTable(FNetXi->Table(), this);
        FNetXi->Table()->AjouterHook(FHook);
    }
    ~TImageTableXi()
    {
        if (FHook) {
            FHook->FImage = nullptr;
            if (TCustomXi* xi = FHook->Xi())
                xi->RetirerHook(FHook);
            TObject::Free(FHook);
        }
        if (FConteneur)
            FNetXi->DetruireConteneurNet(FConteneur);
    }
    TImageTableXi(const TImageTableXi&) = delete;
    TImageTableXi& operator=(const TImageTableXi&) = delete;

    bool Finie() const { return FSuivant >= FNumeros.Length(); }

    // The next record into AImage: its kept form, or the record as it stands (unchanged since
    // the image began). Raises EExceptionEcritureFichier when the record cannot be written, a
    // kept form could not be made, or the table went away.
    void EcrireSuivant(IFormatter* AImage)
    {
        if (FEchec || !FHook)
            throw EExceptionEcritureFichier(Ref<IResultat>(FErreur));
        const uint32_t numero = FNumeros[FSuivant++];
        if (FEtats[numero] == Gardee) {
            const std::pair<int64_t, int64_t> place = FGardees.at(numero);
            const uint8_t* octets = FFluxPreImages->Memory() + place.first;
            const int64_t taille = place.second;
            if (!TransfertComplet([&] { return AImage->WriteBuffer(octets, int32_t(taille)); }))
                throw EExceptionEcritureFichier(Ref<IResultat>());
        } else {
            Ref<IErreur> erreur;
            FNetXi->EcrireArticle(AImage, numero, erreur);
            if (erreur)
                throw EExceptionEcritureFichier(Ref<IResultat>(erreur));
        }
        FEtats[numero] = Hors;
    }

    // Called on a change to come: never raises, a failure being told by the next record written.
    void Garder(uint32_t ANumero) noexcept
    {
        if (FEchec || ANumero >= FEtats.size() || FEtats[ANumero] != EnAttente)
            return;
        try {
            const int64_t debut = FFluxPreImages->GetSize();
            FFluxPreImages->SetPosition(debut);
            Ref<IErreur> erreur;
            // The table's own container may hold the change under way.
            FNetXi->EcrireArticle(FPreImages, ANumero, erreur, FConteneur);
            if (erreur) {
                FErreur = erreur;
                FEchec = true;
                return;
            }
            FGardees[ANumero] = {debut, FFluxPreImages->GetPosition() - debut};
            FEtats[ANumero] = Gardee;
        } catch (const std::exception& e) {
            FErreur = Supports<IErreur>(ResultatDeException(e).get());
            FEchec = true;
        }
    }
    void GarderTout() noexcept
    {
        for (int32_t i = FSuivant; i < FNumeros.Length(); ++i)
            Garder(FNumeros[i]);
    }
    void TableDisparue() noexcept
    {
        FHook = nullptr;
        FConteneur = nullptr;
        FEchec = true;
    }

private:
    enum : uint8_t { Hors, EnAttente, Gardee };
    TNetXi* FNetXi;
    TCardinalDynArray FNumeros;
    int32_t FSuivant = 0;
    // Per article number: whether it is still to write, and whether its stored form was kept.
    std::vector<uint8_t> FEtats;
    // Where each kept form lies in FPreImages' stream.
    std::unordered_map<uint32_t, std::pair<int64_t, int64_t>> FGardees;
    IFormatter* FPreImages;
    TMemoryStream* FFluxPreImages;
    // The table's item may go with its table: then it is let go with it (TableDisparue).
    TConteneurParametre* FConteneur = nullptr;
    THookImageTable* FHook = nullptr;
    Ref<IErreur> FErreur;
    bool FEchec = false;
};

THookImageTable::~THookImageTable()
{
    if (FImage)
        FImage->TableDisparue();
}

bool THookImageTable::AccepterModification(uint32_t ANumero, const void*, const void*)
{
    if (FImage)
        FImage->Garder(ANumero);
    return true;
}

bool THookImageTable::AccepterSuppression(uint32_t ANumero, const void*)
{
    if (FImage)
        FImage->Garder(ANumero);
    return true;
}

void THookImageTable::SurVidage()
{
    if (FImage)
        FImage->GarderTout();
}

} // namespace

// An image made in slices: every item but the tables' records is made at its start, each
// item's bytes (for a table, its section's opening and header) set aside in its order; the
// slices then add them to the image one after the other, a table's records in between.
struct TFichierNetBase::TImageDifferee::TTranches
{
    struct TPiece
    {
        QByteArray Octets;
        // For a table: where its section's size goes, from the start of Octets.
        int64_t PositionTaille = -1;
        std::unique_ptr<TImageTableXi> Table;
    };
    TObjetPossede<TNetFormatter> Formateur;
    TNetDatabaseFormatter* ParSections = nullptr;
    TMemoryStream* Memoire = nullptr;
    TObjetPossede<TMemoryStream> FluxPreImages;
    TObjetPossede<TNetFormatter> FormateurPreImages;
    size_t Suivante = 0;
    // Where the size of the table section being written goes; -1 between sections.
    int64_t PositionTaille = -1;
    // Last: the tables' hooks go before the formatters they write through.
    std::vector<TPiece> Pieces;
};

TFichierNetBase::TImageDifferee::TImageDifferee() = default;

TFichierNetBase::TImageDifferee::~TImageDifferee()
{
    // The tables are told no more.
    FTranches.reset();
    // Never put in place: the temporary file goes with its stream, once the writer's thread no
    // longer syncs its descriptor.
    if (FTicketNouveau != 0)
        (void)TEcrivainCommits::Instance().Attendre(FTicketNouveau);
    if (FNouveau)
        FNouveau->AbandonnerReecriture();
}

void TFichierNetBase::TImageDifferee::Ecrire()
{
    FFlux->WriteBuffer(FOctets, FTailleImage);
    auto* disque = dynamic_cast<THandleStream*>(FFlux);
    if (disque == nullptr)
        throw EWriteError();
    disque->Flush();
    FEcrite = true;
    // The image is no longer needed (what follows it is copied from the old file): its memory,
    // thousands of small pages, is given back here rather than on the loop when the switch ends.
    FOctets = nullptr;
    static_cast<TMemoryStream*>(FContenu->GetFlux())->Clear();
}

std::unique_ptr<TFichierNetBase::TImageDifferee> TFichierNetBase::PreparerImageDifferee(Ref<IErreur>& AErreur,
                                                                                       bool AParTranches)
{
    AErreur = nullptr;
    auto* disque = FFichier != nullptr ? dynamic_cast<TFileStream*>(FFichier->GetFlux()) : nullptr;
    if (disque == nullptr || FFichier->ReecritureEnAttente() || LectureSeule(FModeOuverture) ||
        !disque->EstAccessible())
        return nullptr;
    std::unique_ptr<TImageDifferee> image(new TImageDifferee());
    TFichierReseau* garde = FFichier;
    auto* memoire = new TMemoryStream();
    memoire->SetCapacity(TailleImagePrevue(disque->GetSize()));
    if (AParTranches && EstGrandBloc(size_t(memoire->GetCapacity()))) {
        // A large image's memory would lie in huge pages, each made (zeroed, and room found for
        // it) at its first touch, a few milliseconds for some: a slice that came upon one would
        // hold the loop that long. Small pages cost a fraction of a microsecond each, spread
        // over the slices.
        (void)::madvise(memoire->Memory(), size_t(memoire->GetCapacity()), MADV_NOHUGEPAGE);
    }
    image->FContenu.reset(::orv::Creer<TFichierReseau>(memoire, FFormateurClasse, true));
    const QString titre = Format(FichierNetBase_RS_ErreurEcriture(), {FNomFichier});
    Ref<IErreur> erreur;
    {
        FFichier = image->FContenu.get();
        auto remettre = qScopeGuard([&] {
            TObject::Free(FFormateurEcriture);
            FFormateurEcriture = nullptr;
            FFichier = garde;
        });
        const Ref<IListeNetFormatterClass>& liste = FBase->GetListeNetFormatterClass();
        TClass classe = liste ? liste->GetClasseParDefaut() : nullptr;
        if (classe == nullptr) {
            AErreur = ErreurDe(FichierNetBase_RS_AucuneClasseEcriture());
            return nullptr;
        }
        FFormateurEcriture = TNetFormatter::CreerSurFichier(classe, this).release();
        FFormateurEcriture->SetContexte(FBase->GetContexteSerialisation().get());
        memoire->SetPosition(0);
        Ref<IErreur> erreurEtape;
        EcrireEntete(erreurEtape);
        AjouterAErreur(erreurEtape.get(), erreur, titre);
        erreurEtape = nullptr;
        auto* parSections = AParTranches ? dynamic_cast<TNetDatabaseFormatter*>(FFormateurEcriture) : nullptr;
        if (parSections != nullptr) {
            image->FTranches = std::make_unique<TImageDifferee::TTranches>();
            PreparerTranches(*image->FTranches, *parSections, *memoire, classe, erreurEtape);
            image->FTranches->Formateur.reset(std::exchange(FFormateurEcriture, nullptr));
            image->FTranches->ParSections = parSections;
            image->FTranches->Memoire = memoire;
        } else {
            EcrireDonnees(nullptr, erreurEtape);
        }
        AjouterAErreur(erreurEtape.get(), erreur, titre);
    }
    AErreur = erreur;
    // Everything up to here is in the image; what the file gains from now on is added after it.
    image->FFinCopiee = FFinValide >= 0 ? FFinValide : disque->GetSize();
    image->FAncien = garde;
    if (image->FTranches == nullptr)
        TenirReecriture(*image);
    return image;
}

void TFichierNetBase::PreparerTranches(TImageDifferee::TTranches& ATranches, TNetDatabaseFormatter& AFormateur,
                                       TMemoryStream& AMemoire, TClass AClasse, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    // The kept forms of records are written as the image's records are, in a stream of their own.
    ATranches.FluxPreImages.reset(::orv::Creer<TMemoryStream>());
    {
        TObjetPossede<TBinaryFormatter> brut(
            ::orv::Creer<TBinaryFormatter>(AFormateur.GetEncodage(), ATranches.FluxPreImages.get(), false));
        ATranches.FormateurPreImages = TNetFormatter::CreerSurFormateur(AClasse, brut.get());
    }
    ATranches.FormateurPreImages->SetContexte(FBase->GetContexteSerialisation().get());
    const QString titre = Format(FichierNetBase_RS_ErreurEcritureDonnees(), {FNomFichier});
    try {
        for (TCustomNetDonnee* donnee : std::vector(FDonnees)) {
            const int64_t debut = AMemoire.GetPosition();
            TImageDifferee::TTranches::TPiece piece;
            Ref<IErreur> erreur;
            auto* xi = dynamic_cast<TNetXi*>(donnee);
            if (xi != nullptr && xi->Table() != nullptr && !xi->GetEnvoiPartiel()) {
                TTransfertStrict strict(&AFormateur);
                piece.PositionTaille = AFormateur.OuvrirNetDonnee(donnee) - debut;
                TCardinalDynArray numeros = xi->EcrireEnteteImage(&AFormateur, erreur);
                piece.Table =
                    std::make_unique<TImageTableXi>(xi, std::move(numeros), ATranches.FormateurPreImages.get(),
                                                 ATranches.FluxPreImages.get());
            } else {
                AFormateur.EcrireNetDonnee(donnee, erreur);
            }
            AjouterAErreur(erreur.get(), AErreur, titre);
            const int64_t fin = AMemoire.GetPosition();
            piece.Octets = QByteArray(reinterpret_cast<const char*>(AMemoire.Memory()) + debut, qsizetype(fin - debut));
            AMemoire.SetSize(debut);
            AMemoire.SetPosition(debut);
            ATranches.Pieces.push_back(std::move(piece));
        }
    } catch (...) {
        LeverRassemblee<EExceptionEcritureFichier>(AErreur, titre);
    }
}

bool TFichierNetBase::AvancerImageDifferee(TImageDifferee& AImage, const std::function<bool()>& AContinuer)
{
    TImageDifferee::TTranches* tranches = AImage.FTranches.get();
    if (tranches == nullptr)
        return true;
    if (FFichier != AImage.FAncien)
        throw EExceptionEcritureFichierPhysique(
            ResultatErreur(Format(FichierNetBase_RS_ErreurEcriture(), {FNomFichier})));
    TNetDatabaseFormatter& formateur = *tranches->ParSections;
    TMemoryStream& memoire = *tranches->Memoire;
    try {
        TTransfertStrict strict(&formateur);
        while (tranches->Suivante < tranches->Pieces.size()) {
            TImageDifferee::TTranches::TPiece& piece = tranches->Pieces[tranches->Suivante];
            if (tranches->PositionTaille < 0) {
                const int64_t debut = memoire.GetSize();
                memoire.SetPosition(debut);
                memoire.WriteBuffer(piece.Octets.constData(), piece.Octets.size());
                if (!piece.Table) {
                    ++tranches->Suivante;
                    continue;
                }
                tranches->PositionTaille = debut + piece.PositionTaille;
            }
            TImageTableXi& table = *piece.Table;
            while (!table.Finie()) {
                table.EcrireSuivant(&formateur);
                if (!table.Finie() && !AContinuer())
                    return false;
            }
            formateur.FermerNetDonnee(tranches->PositionTaille);
            tranches->PositionTaille = -1;
            piece.Table.reset();
            ++tranches->Suivante;
        }
    } catch (const std::exception& e) {
        if (dynamic_cast<const EExceptionEcritureFichier*>(&e))
            throw;
        throw EExceptionEcritureFichier(ResultatDeException(e));
    }
    AImage.FTranches.reset();
    TenirReecriture(AImage);
    return true;
}

void TFichierNetBase::TenirReecriture(TImageDifferee& AImage)
{
    try {
        AImage.FNouveau.reset(::orv::Creer<TFichierReseau>(*AImage.FAncien, FModeOuverture));
    } catch (const Exception& e) {
        throw EExceptionEcritureFichierPhysique(ResultatErreur(e.Message()));
    }
    AImage.FFlux = AImage.FNouveau->GetFlux();
    auto* memoire = static_cast<TMemoryStream*>(AImage.FContenu->GetFlux());
    AImage.FOctets = static_cast<const uint8_t*>(memoire->Memory());
    AImage.FTailleImage = memoire->GetSize();
}

namespace {
// Steps of a switch that each found new appends before one pushes on the loop.
constexpr int RecopiesAvantPousseeDirecte = 8;
} // namespace

bool TFichierNetBase::CopierSuiteAncien(TImageDifferee& AImage)
{
    TStream& ancien = *FFichier->GetFlux();
    const int64_t fin = FFinValide >= 0 ? FFinValide : ancien.GetSize();
    if (fin < AImage.FFinCopiee)
        throw EWriteError();
    if (fin == AImage.FFinCopiee)
        return false;
    TStream& nouveau = *AImage.FFlux;
    ancien.SetPosition(AImage.FFinCopiee);
    nouveau.Seek(0, TSeekOrigin::soEnd);
    nouveau.CopyFrom(ancien, fin - AImage.FFinCopiee);
    AImage.FFinCopiee = fin;
    return true;
}

void TFichierNetBase::RemplacerParImageDifferee(TImageDifferee& AImage)
{
    if (!AImage.FEcrite || !AImage.FNouveau || FFichier != AImage.FAncien)
        throw EExceptionEcritureFichierPhysique(
            ResultatErreur(Format(FichierNetBase_RS_ErreurEcriture(), {FNomFichier})));
    AttendreEcrivain();
    try {
        // A push of the new file a step of the switch asked for is done before it is renamed.
        if (AImage.FTicketNouveau != 0)
            (void)TEcrivainCommits::Instance().Attendre(std::exchange(AImage.FTicketNouveau, 0));
        CopierSuiteAncien(AImage);
        // Pushes the added commands and the image, renames, flushes the folder.
        AImage.FNouveau->ValiderReecriture();
    } catch (const Exception& e) {
        throw EExceptionEcritureFichierPhysique(ResultatErreur(e.Message()));
    }
    PrendreImageDifferee(AImage, false);
}

bool TFichierNetBase::BasculerVersImageDifferee(TImageDifferee& AImage)
{
    if (!AImage.FEcrite || !AImage.FNouveau || FFichier != AImage.FAncien)
        throw EExceptionEcritureFichierPhysique(
            ResultatErreur(Format(FichierNetBase_RS_ErreurEcriture(), {FNomFichier})));
    TEcrivainCommits& ecrivain = TEcrivainCommits::Instance();
    auto* nouveau = dynamic_cast<THandleStream*>(AImage.FFlux);
    if (nouveau == nullptr)
        throw EExceptionEcritureFichierPhysique(
            ResultatErreur(Format(FichierNetBase_RS_ErreurEcriture(), {FNomFichier})));
    try {
        const bool suite = CopierSuiteAncien(AImage);
        if (suite && AImage.FTicketNouveau != 0)
            ++AImage.FRecopies;
        if (suite && AImage.FRecopies >= RecopiesAvantPousseeDirecte) {
            // Everything the old file holds is in the new one: pushed here, it can take the name.
            nouveau->FlushDonnees();
        } else if (suite || AImage.FTicketNouveau == 0) {
            AImage.FTicketNouveau = ecrivain.Demander(nouveau->Handle());
            return false;
        } else if (!ecrivain.EstFait(AImage.FTicketNouveau)) {
            return false;
        } else if (const int code = ecrivain.Echec(AImage.FTicketNouveau)) {
            AImage.FTicketNouveau = 0;
            throw EWriteError(SysErrorMessage(code));
        }
        // The new file holds, on the disk, the image and every byte appended to the old one:
        // what a crash finds under the name from here on has every change acknowledged.
        AImage.FTicketNouveau = 0;
        AImage.FNouveau->ValiderReecriturePoussee();
    } catch (const Exception& e) {
        throw EExceptionEcritureFichierPhysique(ResultatErreur(e.Message()));
    }
    PrendreImageDifferee(AImage, true);
    return true;
}

void TFichierNetBase::PrendreImageDifferee(TImageDifferee& AImage, bool APousserDossier)
{
    TEcrivainCommits& ecrivain = TEcrivainCommits::Instance();
    // The old descriptor's number is not given up under a sync asked for it; a step of the
    // switch finds them done (its own push was asked after them).
    AttendreEcrivain();
    // The rename is durable once the folder is flushed: a ticket asked before any change made
    // to the new file, which is acknowledged only after it (see Flush). A folder that cannot be
    // opened is not flushed, as SynchroniserDossier leaves it.
    if (APousserDossier) {
        const QByteArray dossier = QFile::encodeName(QFileInfo(FNomFichier).absolutePath());
        const int handle = ::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (handle >= 0)
            FTicketEcrivain = ecrivain.DemanderDossier(handle);
    }
    // The old file, renamed over, frees its blocks when its last descriptor closes, which
    // takes milliseconds for a large file: a copy of its descriptor goes to the writer's thread
    // and is closed there. Its sharing locks, on a file no name leads to, go with that close.
    auto* ancien = dynamic_cast<THandleStream*>(FFichier->GetFlux());
    if (const int copie = ancien != nullptr ? ::fcntl(ancien->Handle(), F_DUPFD_CLOEXEC, 0) : -1; copie >= 0)
        FTicketEcrivain = ecrivain.Fermer(copie);
    // The new file has the name and is held: the old one is let go only now.
    TFichierReseau* remplacant = AImage.FNouveau.release();
    TObject::Free(FFichier);
    FFichier = remplacant;
    FFinValide = -1;
    FFinAjout = -1;
    FCommandesEnAttente = false;
}

void TFichierNetBase::EcrireEntete(Ref<IErreur>& AErreur)
{
    FFormateurEcriture->EcrireEnteteFichier(AErreur);
}

void TFichierNetBase::EcrireDonnees(IProgression* AProgression, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    const QString titre = Format(FichierNetBase_RS_ErreurEcritureDonnees(), {FNomFichier});
    try {
        for (TCustomNetDonnee* donnee : std::vector(FDonnees)) {
            Ref<IErreur> erreur;
            FFormateurEcriture->EcrireNetDonnee(donnee, erreur);
            AjouterAErreur(erreur.get(), AErreur, titre);
            if (AProgression)
                AProgression->Avancer(1);
        }
    } catch (...) {
        LeverRassemblee<EExceptionEcritureFichier>(AErreur, titre);
    }
}

void TFichierNetBase::LireParametresBase(IFormatter*, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
}

void TFichierNetBase::EcrireParametresBase(IFormatter*, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
}

} // namespace orv
