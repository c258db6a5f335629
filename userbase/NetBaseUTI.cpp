#include "userbase/NetBaseUTI.h"

#include "application/ServicesApplication.h"
#include "platform/journal/JournalSysteme.h"
#include "platform/stream/FileStream.h"
#include "platform/text/Format.h"
#include "platform/text/MessageSysteme.h"
#include "tables/file/CommandeNotification.h"
#include "tables/file/FichierNetBase.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/I_FichierNetBase.h"
#include "tables/file/NetDonneeNotification.h"
#include "tables/file/NetException.h"
#include "tables/memory/DictionnaireConvertisseurs.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/I_InterventionsBaseUtilisateurs.h"
#include "userbase/NetTablesUTI.h"
#include "userbase/NetTablesUTIAnciennes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace orv {

namespace {

[[noreturn]] void LeverEchecDroits(const QString& AChemin, int ACode)
{
    throw EExceptionEcritureFichier(Format(NetBaseUTI_RS_EchecDroits(), {AChemin, SysErrorMessage(ACode)}));
}

int64_t HorlogeSysteme()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t PlaceLibreSysteme(const QString& ADossier)
{
    struct statvfs etat
    {};
    if (::statvfs(QFile::encodeName(ADossier).constData(), &etat) != 0)
        return -1;
    return int64_t(etat.f_bavail) * int64_t(etat.f_frsize);
}

} // namespace

void PreparerDossierProfils(const QString& ADossier)
{
    const QByteArray chemin = QFile::encodeName(ADossier);
    if (::mkdir(chemin.constData(), 0700) != 0 && errno != EEXIST)
        LeverEchecDroits(ADossier, errno);
    // Through a descriptor of the folder itself, never of what a link would point to.
    const int dossier = ::open(chemin.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dossier < 0)
        LeverEchecDroits(ADossier, errno);
    auto fermer = qScopeGuard([&] { ::close(dossier); });
    if (::fchown(dossier, uid_t(-1), ::getegid()) != 0 || ::fchmod(dossier, ModeDossierProfils) != 0)
        LeverEchecDroits(ADossier, errno);
}

void ProtegerFichierProfils(const QString& AFichier)
{
    const int fichier = ::open(QFile::encodeName(AFichier).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fichier < 0)
        LeverEchecDroits(AFichier, errno);
    auto fermer = qScopeGuard([&] { ::close(fichier); });
    if (::fchmod(fichier, ModeFichierProfils) != 0)
        LeverEchecDroits(AFichier, errno);
}

void TPolitiqueEcritureComplete::Ecrire(TNetBaseUTI& ABase)
{
    Ref<IErreur> erreur;
    ABase.EcrireEtNotifier(nullptr, nullptr, erreur);
    ProtegerFichierProfils(ABase.GetNomFichier());
}

void TPolitiqueEcritureJournal::Ecrire(TNetBaseUTI& ABase)
{
    // The change is on the disk already: a compaction that fails or waits for room is no
    // failure of the change.
    ABase.ProtegerUneFois();
    ABase.EntretenirApresAjout();
}

// The image of a compaction written and pushed to the disk by a thread of its own; the thread
// touches the image's new file alone, and is joined before anything else reads it.
struct TNetBaseUTI::TCompactageEnFond
{
    std::unique_ptr<TFichierNetBase::TImageDifferee> Image;
    dev_t Peripherique = 0;
    ino_t Inode = 0;
    std::atomic<bool> Fini{false};
    std::exception_ptr Echec;
    std::thread Thread;

    ~TCompactageEnFond()
    {
        if (Thread.joinable())
            Thread.join();
    }
    void Attendre()
    {
        if (Thread.joinable())
            Thread.join();
    }
};

namespace {

// How long a slice of an image made on the loop may write records before the loop goes on: the
// clock counts whole milliseconds, so a slice lasts under 3 ms.
constexpr int64_t DureeTrancheImageMs = 2;

// The identity of the open file, so that a new file is put only in the place of the one its
// image was made from.
bool IdentiteFichier(TNetBase& ABase, dev_t& APeripherique, ino_t& AInode)
{
    const Ref<IFichierNetBase>& fichier = ABase.GetFichier();
    TFichierReseau* reseau = fichier ? fichier->GetFichierReseau() : nullptr;
    auto* flux = dynamic_cast<THandleStream*>(reseau ? reseau->GetFlux() : nullptr);
    struct stat infos
    {};
    if (flux == nullptr || ::fstat(flux->Handle(), &infos) != 0)
        return false;
    APeripherique = infos.st_dev;
    AInode = infos.st_ino;
    return true;
}

// Whether the open file is still the one of that identity.
bool EstLeFichier(TNetBase& ABase, dev_t APeripherique, ino_t AInode)
{
    dev_t peripherique = 0;
    ino_t inode = 0;
    return IdentiteFichier(ABase, peripherique, inode) && peripherique == APeripherique && inode == AInode;
}

} // namespace

// The idle work of a journaling base: compactions that are due.
class TServiceInactiviteBaseUTI : public TServiceTramontis
{
    ORV_CLASSE(TServiceInactiviteBaseUTI, TServiceTramontis)
public:
    explicit TServiceInactiviteBaseUTI(TNetBaseUTI* ABase)
        : TServiceTramontis(QStringLiteral("InactiviteBaseUTI"), nullptr), FBase(ABase)
    {}

    // While an image is made in slices the loop comes back at once rather than wait for an event.
    bool Invoquer() override { return TServiceTramontis::Invoquer() && !FBase->ImageEnTranches(); }

protected:
    void ExecuterService(Ref<IErreur>& AErreur) override
    {
        AErreur = nullptr;
        FBase->TraiterInactivite();
    }

private:
    TNetBaseUTI* FBase;
};

// The retry of a failed write when the application is next idle.
class TServiceReessaiEcritureBaseUTI : public TServiceTramontis
{
    ORV_CLASSE(TServiceReessaiEcritureBaseUTI, TServiceTramontis)
public:
    explicit TServiceReessaiEcritureBaseUTI(TNetBaseUTI* ABase)
        : TServiceTramontis(QStringLiteral("ReessaiEcritureBaseUTI"), nullptr), FBase(ABase)
    {
        SetInvoquerUneSeuleFois(true);
    }

protected:
    void ExecuterService(Ref<IErreur>& AErreur) override
    {
        AErreur = nullptr;
        try {
            FBase->EcrireSiModifiee();
        } catch (const Exception& e) {
            AErreur = Ref<IErreur>(CreerRef<TErreur>(e.Message()));
        }
    }

private:
    TNetBaseUTI* FBase;
};

TNetBaseUTI::TNetBaseUTI(uint32_t ATemporaire, TGestionnaireInvocateursMultiples* AGestionnaireApplication,
                         IPersonnalisationNetBase* APersonnalisation, uint32_t AOptions, TBaseXi* ABaseXi)
    : TNetBaseTrans(ATemporaire, AGestionnaireApplication, APersonnalisation, AOptions, ABaseXi),
      FHorloge(HorlogeSysteme), FPlaceLibre(PlaceLibreSysteme)
{
    SetPolitiqueEcriture(nullptr);
}

TNetBaseUTI::~TNetBaseUTI() = default;

void TNetBaseUTI::BeforeDestruction()
{
    AbandonnerCompactageEnFond();
    if (FReessai) {
        TServicesApplication::Enlever(FReessai.get());
        FReessai.reset();
    }
    if (FInactivite) {
        TServicesApplication::Enlever(FInactivite.get());
        FInactivite.reset();
    }
    TNetBaseTrans::BeforeDestruction();
}

void TNetBaseUTI::SetBaseXi(TBaseXi* ABase)
{
    TNetBaseTrans::SetBaseXi(ABase);
    FBaseXiUTI = dynamic_cast<TBaseXiUTI*>(ABase);
}

void TNetBaseUTI::ApresLectureDonnees(IProgression* AProgression, Ref<IErreur>& AErreur)
{
    TNetBaseTrans::ApresLectureDonnees(AProgression, AErreur);
    // What was just read is what the file holds.
    FModifiee = false;
    // Where the image ends in a file whose tail was replayed is not known here: the whole file
    // counts as tail, rewritten into the image at the first idle time (the file is still being
    // opened here) or by the first change.
    FTailleImage = FRejeu ? 0 : TailleFichierOuvert();
    FQueueMesuree = -1;
    FDerniereModification = FHorloge();
    FModeProtege = false;
    FCompactageDu = FRejeu && AjouteCommandes();
    FRejeu = false;
    // The data version is still the file's here: the conversion follows the read.
    FImageAConvertir = !EstLectureFlux() && !FVersionApplication.Numeros.empty() &&
                       TypeVersion(GetVersion(), 3) < TypeVersion(FVersionApplication, 3);
    AppliquerJournalisation();
    ConvertirProfilsServeurs();
    if (FInterventions)
        FInterventions->ApresLectureBase(GetVersion());
}

bool TNetBaseUTI::ImageAJour()
{
    const TypeVersion version = GetVersion();
    return EstChargee() && !FImageAConvertir && !FModifiee && !FCompactageDu && !FRejeu && FTailleImage > 0 &&
           TailleQueue() == 0 && !FVersionApplication.Numeros.empty() && !version.Numeros.empty() &&
           TypeVersion(version, 3) == TypeVersion(FVersionApplication, 3);
}

void TNetBaseUTI::CreerNetDonnees()
{
    FNetServeursDonnees = nullptr;
    FNetServeursSecondaires = nullptr;
    FNetProfils = nullptr;
    const TypeVersion version = GetVersion();
    // Versions compare number by number, a common prefix making the shorter one smaller.
    auto avant = [&](std::initializer_list<uint32_t> ANumeros) { return version < TypeVersion(ANumeros); };
    InstancierNetTable(TNetOrphealUTI::Classe(), typeid(TXiOrpheal), {}, QStringLiteral("Orpheal"));
    if (avant({4})) {
        FNetProfils = static_cast<TNetProfilServeurAvant_4_0_0*>(InstancierNetTable(
            TNetProfilServeurAvant_4_0_0::Classe(), typeid(void), {}, QStringLiteral("ProfilServeur")));
        if (TDictionnaireConvertisseurs* convertisseurs = GetConvertisseurs())
            convertisseurs->AjouterTranslateurCardinal(NomTranslateurProfilServeur);
    }
    FNetServeursDonnees = static_cast<TNetServeurDonnees*>(InstancierNetTable(
        TNetServeurDonnees::Classe(), typeid(TXiServeurDonnees), {}, QStringLiteral("ServeurDonnees")));
    FNetServeursSecondaires = static_cast<TNetServeurSecondaire*>(InstancierNetTable(
        TNetServeurSecondaire::Classe(), typeid(TXiServeurSecondaire), {}, QStringLiteral("ServeurSecondaire")));
    const TClass utilisateurs = avant({3, 0, 1})   ? TNetUtilisateurAvant_3_0_1::Classe()
                                : avant({3, 0, 2}) ? TNetUtilisateurAvant_3_0_2::Classe()
                                : avant({3, 0, 3}) ? TNetUtilisateurAvant_3_0_3::Classe()
                                                   : TNetUtilisateur::Classe();
    InstancierNetTable(utilisateurs, typeid(TXiUtilisateur), {}, QStringLiteral("Utilisateur"));
    const TClass groupes = avant({3, 0, 1})   ? TNetGroupeUtilisateursAvant_3_0_1::Classe()
                           : avant({3, 0, 2}) ? TNetGroupeUtilisateursAvant_3_0_2::Classe()
                           : avant({4, 0, 0}) ? TNetGroupeUtilisateursAvant_4_0_0::Classe()
                                              : TNetGroupeUtilisateurs::Classe();
    InstancierNetTable(groupes, typeid(TXiGroupeUtilisateurs), {}, QStringLiteral("GroupeUtilisateurs"));
    InstancierNetTable(avant({4}) ? TNetAffectationUtilisateurAvant_4_0_0::Classe()
                                  : TNetAffectationUtilisateur::Classe(),
                       typeid(TXiAffectationUtilisateur), {}, QStringLiteral("AffectationUtilisateur"));
    // No replayed notification reaches a service until a manager is given; none is journaled.
    AjouterNetDonnee(::orv::Creer<TNetDonneeNotification>(this, Ref<IInvocationViaProxy>()));
    if (TBaseXi* base = GetBaseXi()) {
        if (FInitiauxUtilisateurs)
            base->AjouterGestionnaireArticlesInitiaux(typeid(TXiUtilisateur), FInitiauxUtilisateurs);
        if (FInitiauxGroupes)
            base->AjouterGestionnaireArticlesInitiaux(typeid(TXiGroupeUtilisateurs), FInitiauxGroupes);
    }
    TNetBaseTrans::CreerNetDonnees();
}

void TNetBaseUTI::Ecrire(IFormatter* ADestination, IProgression* AProgression, Ref<IErreur>& AErreur)
{
    // A full write makes the image under way on another thread pointless.
    if (ADestination == nullptr)
        AbandonnerCompactageEnFond();
    TNetBaseTrans::Ecrire(ADestination, AProgression, AErreur);
    if (ADestination == nullptr && !AErreur) {
        FTailleImage = TailleFichierOuvert();
        FQueueMesuree = -1;
        if (FImageAConvertir) {
            // The file now holds the current version's image: changes may follow it.
            FImageAConvertir = false;
            AppliquerJournalisation();
        }
    }
}

void TNetBaseUTI::CopierParametresDe(TNetBase* ASource)
{
    TNetBaseTrans::CopierParametresDe(ASource);
    if (auto* source = dynamic_cast<TNetBaseUTI*>(ASource))
        FVersionApplication = source->FVersionApplication;
}

int32_t TNetBaseUTI::VerifierVersionFichier(IListeNetFormatterClass* AListe, int32_t ACode, Ref<IErreur>& AErreur,
                                            uint8_t AGenre, const TypeVersion& AVersion, TClass AClasse)
{
    const int32_t reponse = TNetBaseTrans::VerifierVersionFichier(AListe, ACode, AErreur, AGenre, AVersion, AClasse);
    // A file that could not be identified keeps the standard refusal: accepting it would only
    // turn a clear message into a failed read.
    return reponse == 0 && ACode == 1 ? 1 : reponse;
}

void TNetBaseUTI::CreerTransaction(bool ASimulation, Ref<ITransactionBase>& ATransaction)
{
    TBaseXi* baseXi = GetBaseXi();
    if (!ASimulation && baseXi && baseXi->ListeProxies() != GetProxiesLocaux()) {
        // A client's transaction is always a simulation (the inherited rule, its message box
        // included).
        TNetBaseTrans::CreerTransaction(ASimulation, ATransaction);
        return;
    }
    TTransactionBaseMemoire* transaction = ::orv::Creer<TNetTransactionBaseUTI>(this, ASimulation, baseXi);
    ATransaction = Ref<ITransactionBase>(static_cast<ITransactionBase*>(transaction));
}

void TNetBaseUTI::DefinirVersionApplication(const QString& ANomProduit, uint8_t ANumero,
                                            const QStringList& AProduitsAcceptes)
{
    FVersionApplication = TypeVersion({4, 0, 0, ANumero}, ANomProduit);
    for (const QString& produit : AProduitsAcceptes)
        FProduitsAcceptes.insert(produit);
}

bool TNetBaseUTI::EstNomProduitAccepte(const QString& ANomProduit)
{
    return ANomProduit.compare(FVersionApplication.NomApplication, Qt::CaseInsensitive) == 0 ||
           FProduitsAcceptes.contains(ANomProduit);
}

void TNetBaseUTI::EcrireEtatsServeurs(IFormatter* AFormateur)
{
    if (FNetServeursDonnees)
        FNetServeursDonnees->EcrireEtats(AFormateur);
    if (FNetServeursSecondaires)
        FNetServeursSecondaires->EcrireEtats(AFormateur);
}

void TNetBaseUTI::LireEtatsServeurs(IFormatter* AFormateur)
{
    if (FNetServeursDonnees)
        FNetServeursDonnees->LireEtats(AFormateur);
    if (FNetServeursSecondaires)
        FNetServeursSecondaires->LireEtats(AFormateur);
}

void TNetBaseUTI::ConvertirProfilsServeurs()
{
    if (FNetProfils)
        FNetProfils->ConvertirProfils();
}

void TNetBaseUTI::SetInterventions(IInterventionsBaseUtilisateurs* AInterventions)
{
    FInterventions = AInterventions;
}

IInterventionsBaseUtilisateurs* TNetBaseUTI::GetInterventions()
{
    return FInterventions.get();
}

void TNetBaseUTI::SetGestionnairesArticlesInitiaux(const Ref<IGestionnaireArticlesInitiaux>& AUtilisateurs,
                                                   const Ref<IGestionnaireArticlesInitiaux>& AGroupes)
{
    FInitiauxUtilisateurs = AUtilisateurs;
    FInitiauxGroupes = AGroupes;
}

void TNetBaseUTI::SetPolitiqueEcriture(IPolitiqueEcritureBaseUTI* APolitique)
{
    if (APolitique)
        FPolitique = APolitique;
    else if (FReglages.EcritureLitterale)
        FPolitique = Ref<IPolitiqueEcritureBaseUTI>(CreerRef<TPolitiqueEcritureComplete>().get());
    else
        FPolitique = Ref<IPolitiqueEcritureBaseUTI>(CreerRef<TPolitiqueEcritureJournal>().get());
    AppliquerJournalisation();
}

void TNetBaseUTI::SetReglagesEcriture(const TypeReglagesEcritureBaseUTI& AReglages)
{
    FReglages = AReglages;
    if (FReglages.DiviseurImage < 1)
        FReglages.DiviseurImage = 1;
    SetPolitiqueEcriture(nullptr);
}

bool TNetBaseUTI::AjouteCommandes() const
{
    return FPolitique && FPolitique->AjouteCommandes();
}

void TNetBaseUTI::AppliquerJournalisation()
{
    const bool journal = AjouteCommandes();
    SetJournalisation(journal);
    SetEcritureCommandes(journal && !FImageAConvertir);
    if (journal && !FInactivite) {
        FInactivite.reset(::orv::Creer<TServiceInactiviteBaseUTI>(this));
        TServicesApplication::Ajouter(FInactivite.get(), TServicesApplication::TypeGenreService::S_OnIdle,
                                      TServicesApplication::TypePriorite::PS_3, true);
    } else if (!journal && FInactivite) {
        TServicesApplication::Enlever(FInactivite.get());
        FInactivite.reset();
    }
}

void TNetBaseUTI::SetHorloge(std::function<int64_t()> AHorloge)
{
    FHorloge = AHorloge ? std::move(AHorloge) : std::function<int64_t()>(HorlogeSysteme);
}

void TNetBaseUTI::SetPlaceLibre(std::function<int64_t(const QString&)> APlaceLibre)
{
    FPlaceLibre = APlaceLibre ? std::move(APlaceLibre) : std::function<int64_t(const QString&)>(PlaceLibreSysteme);
}

int64_t TNetBaseUTI::TailleFichierOuvert() const
{
    const Ref<IFichierNetBase>& fichier = const_cast<TNetBaseUTI*>(this)->GetFichier();
    // After a change, its own append knows where the file ends: the checks that follow every
    // change need not ask the disk.
    if (auto* netFichier = dynamic_cast<TFichierNetBase*>(fichier.get()))
        if (const int64_t fin = netFichier->FinApresAjout(); fin >= 0)
            return fin;
    TFichierReseau* reseau = fichier ? fichier->GetFichierReseau() : nullptr;
    TStream* flux = reseau ? reseau->GetFlux() : nullptr;
    return flux ? flux->GetSize() : 0;
}

int64_t TNetBaseUTI::TailleQueue() const
{
    const int64_t taille = TailleFichierOuvert();
    return taille > FTailleImage ? taille - FTailleImage : 0;
}

bool TNetBaseUTI::QueueTropLongue() const
{
    return QueueTropLongue(TailleQueue());
}

bool TNetBaseUTI::QueueTropLongue(int64_t AQueue) const
{
    return AQueue > 0 && (AQueue > FReglages.SeuilQueueOctets ||
                          (AQueue > FReglages.PlancherQueueOctets && AQueue > FTailleImage / FReglages.DiviseurImage));
}

void TNetBaseUTI::EntretenirApresAjout()
{
    // The idle time comes once the event that made the change is done, its answer sent: a
    // compaction (its image, a rewrite, the putting in place of one written on another thread)
    // then costs no client the wait for its change. It is left for then, unless no idle time
    // will come (a base without its idle service) or the tail ran past twice its thresholds,
    // which only a long run of changes in one event (an import) does.
    if (FInactivite && !QueueTropLongue(TailleQueue() / 2))
        return;
    TerminerCompactageEnFond(false);
    if (QueueTropLongue())
        CompacterSansBloquer();
}

void TNetBaseUTI::ProtegerUneFois()
{
    // The file may have been opened wider than its mode by another hand: appends narrow it
    // once, full writes each time.
    if (FModeProtege)
        return;
    ProtegerFichierProfils(GetNomFichier());
    FModeProtege = true;
}

void TNetBaseUTI::EcrireImage()
{
    FQueueMesuree = -1;
    TPolitiqueEcritureComplete().Ecrire(*this);
    FModeProtege = true;
    FModifiee = false;
}

void TNetBaseUTI::JournaliserCompactage(const QString& AMessage, bool AAvertissement)
{
    TEvenementSysteme evenement;
    evenement.Identifiant = QCoreApplication::applicationName();
    evenement.Message = AMessage;
    evenement.Type = AAvertissement ? TypeEvenementSysteme::Avertissement : TypeEvenementSysteme::Erreur;
    // A journal that refuses the entry loses it; the next attempt tells again.
    (void)EcrireJournalSysteme(evenement);
}

bool TNetBaseUTI::PeutCompacter()
{
    // A file opened for reading only is never rewritten: its tail is left for its writer.
    const TypeModeOuvertureFichier mode = GetModeObtenu();
    return PeutEcrireAutomatiquement() && mode != TypeModeOuvertureFichier::GOF_LectureSeule &&
           mode != TypeModeOuvertureFichier::GOF_LectureSeuleExclusive;
}

bool TNetBaseUTI::PlacePourImage()
{
    // The new image goes beside the old file until it replaces it: it needs the room of a
    // second copy, which the image and its tail bound from above.
    const QString dossier = QFileInfo(GetNomFichier()).absolutePath();
    const int64_t requis = TailleFichierOuvert();
    const int64_t libre = FPlaceLibre(dossier);
    if (libre >= 0 && libre < requis) {
        FCompactageDu = true;
        if (!FPlaceManquanteSignalee) {
            FPlaceManquanteSignalee = true;
            JournaliserCompactage(Format(NetBaseUTI_RS_PlaceInsuffisante(), {dossier, requis, libre}), true);
        }
        return false;
    }
    return true;
}

bool TNetBaseUTI::Compacter()
{
    // One asked for by name waits for the one under way, then writes what came since.
    TerminerCompactageEnFond(true);
    if (!PeutCompacter())
        return false;
    if (TailleQueue() == 0 && !FModifiee) {
        FCompactageDu = false;
        return true;
    }
    if (!PlacePourImage())
        return false;
    try {
        EcrireImage();
    } catch (const Exception& e) {
        FCompactageDu = true;
        JournaliserCompactage(Format(NetBaseUTI_RS_EchecCompactage(), {GetNomFichier(), e.Message()}), false);
        throw;
    }
    FCompactageDu = false;
    FPlaceManquanteSignalee = false;
    return true;
}

void TNetBaseUTI::CompacterSansBloquer()
{
    if (FEnFond) {
        // One at a time; the tail left by one just put in place is weighed at the next turn.
        TerminerCompactageEnFond(false);
        return;
    }
    // A start that failed is journaled and answers True as well: the next idle time tries again.
    if (FReglages.SeuilCompactageEnFond >= 0 && !FImageAConvertir &&
        TailleFichierOuvert() >= FReglages.SeuilCompactageEnFond && DemarrerCompactageEnFond())
        return;
    try {
        Compacter();
    } catch (const Exception&) {
        // Journaled by the compaction; the idle time tries again.
    }
}

bool TNetBaseUTI::DemarrerCompactageEnFond()
{
    if (FEnFond || !PeutCompacter() || TailleQueue() == 0 || !PlacePourImage())
        return false;
    auto* fichier = dynamic_cast<TFichierNetBase*>(GetFichier().get());
    if (fichier == nullptr)
        return false;
    auto enFond = std::make_unique<TCompactageEnFond>();
    if (!IdentiteFichier(*this, enFond->Peripherique, enFond->Inode))
        return false;
    try {
        ExecuterControleursPreEcriture();
        Ref<IErreur> erreur;
        {
            EntrerEtat(EtatNetBase_Ecriture);
            auto sortir = qScopeGuard([&] { SortirEtat(EtatNetBase_Ecriture); });
            // The records follow in slices, at the next turns of the loop; without the idle
            // service no turn would come for them but the next change's.
            enFond->Image = fichier->PreparerImageDifferee(erreur, FInactivite != nullptr);
        }
        if (erreur)
            throw EExceptionEcritureFichier(Ref<IResultat>(erreur));
    } catch (const Exception& e) {
        FCompactageDu = true;
        JournaliserCompactage(Format(NetBaseUTI_RS_EchecCompactage(), {GetNomFichier(), e.Message()}), false);
        return true;
    }
    if (!enFond->Image)
        return false;
    FEnFond = std::move(enFond);
    if (FEnFond->Image->Complete())
        LancerEcritureImage();
    return true;
}

void TNetBaseUTI::LancerEcritureImage()
{
    TCompactageEnFond* p = FEnFond.get();
    p->Thread = std::thread([p] {
        try {
            p->Image->Ecrire();
        } catch (...) {
            // Told on the main thread when the new file would be put in place.
            p->Echec = std::current_exception();
        }
        p->Fini.store(true, std::memory_order_release);
    });
}

bool TNetBaseUTI::ImageEnTranches() const
{
    return FEnFond && !FEnFond->Image->Complete();
}

bool TNetBaseUTI::AvancerImageEnTranches(bool AJusquAuBout)
{
    try {
        auto* fichier = dynamic_cast<TFichierNetBase*>(GetFichier().get());
        // Another file took the place of the one the image was begun from: it is no image of it.
        if (fichier == nullptr || !EstLeFichier(*this, FEnFond->Peripherique, FEnFond->Inode)) {
            AbandonnerCompactageEnFond();
            return false;
        }
        bool complete = false;
        {
            EntrerEtat(EtatNetBase_Ecriture);
            auto sortir = qScopeGuard([&] { SortirEtat(EtatNetBase_Ecriture); });
            const int64_t debut = FHorloge();
            complete = fichier->AvancerImageDifferee(
                *FEnFond->Image, [&] { return AJusquAuBout || FHorloge() - debut < DureeTrancheImageMs; });
        }
        if (!complete)
            return false;
        LancerEcritureImage();
        return true;
    } catch (const Exception& e) {
        AbandonnerCompactageEnFond();
        FCompactageDu = true;
        JournaliserCompactage(Format(NetBaseUTI_RS_EchecCompactage(), {GetNomFichier(), e.Message()}), false);
        return false;
    }
}

bool TNetBaseUTI::TerminerCompactageEnFond(bool AAttendre)
{
    if (ImageEnTranches() && !AvancerImageEnTranches(AAttendre))
        return false;
    if (!FEnFond || (!AAttendre && !FEnFond->Fini.load(std::memory_order_acquire)))
        return false;
    FEnFond->Attendre();
    FQueueMesuree = -1;
    try {
        if (FEnFond->Echec)
            std::rethrow_exception(FEnFond->Echec);
        auto* fichier = dynamic_cast<TFichierNetBase*>(GetFichier().get());
        if (fichier == nullptr || !EstLeFichier(*this, FEnFond->Peripherique, FEnFond->Inode)) {
            FEnFond.reset();
            return false;
        }
        // Without the wait, one step of the switch per turn: none waits on the disk.
        if (AAttendre)
            fichier->RemplacerParImageDifferee(*FEnFond->Image);
        else if (!fichier->BasculerVersImageDifferee(*FEnFond->Image))
            return false;
    } catch (const Exception& e) {
        FEnFond.reset();
        FCompactageDu = true;
        JournaliserCompactage(Format(NetBaseUTI_RS_EchecCompactage(), {GetNomFichier(), e.Message()}), false);
        return false;
    }
    std::unique_ptr<TCompactageEnFond> enFond = std::move(FEnFond);
    FTailleImage = enFond->Image->TailleImage();
    FCompactageDu = false;
    FPlaceManquanteSignalee = false;
    FModeProtege = false;
    try {
        ProtegerUneFois();
    } catch (const Exception& e) {
        JournaliserCompactage(e.Message(), false);
    }
    return true;
}

void TNetBaseUTI::AbandonnerCompactageEnFond()
{
    if (!FEnFond)
        return;
    std::unique_ptr<TCompactageEnFond> enFond = std::move(FEnFond);
    enFond->Attendre();
    FQueueMesuree = -1;
}

int64_t TNetBaseUTI::QueueAuRepos()
{
    const Ref<IFichierNetBase>& fichier = GetFichier();
    TFichierReseau* reseau = fichier ? fichier->GetFichierReseau() : nullptr;
    const auto* flux = dynamic_cast<const THandleStream*>(reseau ? reseau->GetFlux() : nullptr);
    if (flux != nullptr && FQueueMesuree >= 0 && flux == FFluxMesure &&
        flux->NombreModifications() == FModificationsMesurees)
        return FQueueMesuree;
    FQueueMesuree = TailleQueue();
    FFluxMesure = flux;
    FModificationsMesurees = flux != nullptr ? flux->NombreModifications() : 0;
    return FQueueMesuree;
}

void TNetBaseUTI::TraiterInactivite()
{
    if (FEnFond) {
        TerminerCompactageEnFond(false);
        return;
    }
    if (!AjouteCommandes() || !PeutCompacter())
        return;
    const int64_t queue = QueueAuRepos();
    if (queue == 0)
        return;
    const bool inactive = FHorloge() - FDerniereModification >= FReglages.DelaiInactiviteMs;
    if (!(FCompactageDu || inactive || QueueTropLongue(queue)))
        return;
    CompacterSansBloquer();
}

void TNetBaseUTI::EnregistrerSous(const QString& ANouveauNom, const QStringList& AExtensions, Ref<IErreur>& AErreur,
                                  bool ASupprimerMemeNom, bool AAvecFichiersUtilisateurs, bool AInclure,
                                  int32_t AHautExtensions)
{
    if (AjouteCommandes() && PeutCompacter()) {
        try {
            Compacter();
        } catch (const Exception&) {
            // The copy is a whole image from memory whatever the base's own file holds.
        }
    }
    TNetBaseTrans::EnregistrerSous(ANouveauNom, AExtensions, AErreur, ASupprimerMemeNom, AAvecFichiersUtilisateurs,
                                   AInclure, AHautExtensions);
}

void TNetBaseUTI::CopierSous(const QString& ANouveauNom, bool ASupprimerMemeNom, Ref<IErreur>& AErreur)
{
    EnregistrerSous(ANouveauNom, QStringList(), AErreur, ASupprimerMemeNom, false, false, -1);
}

void TNetBaseUTI::Fermer(bool AEcrireParametres, uint8_t AK1, int32_t AK2, uint8_t AK3, IProgression* AProgression)
{
    if (AjouteCommandes() && PeutCompacter()) {
        try {
            Compacter();
        } catch (const Exception&) {
            // The appended changes stay in the file and are replayed at the next opening.
        }
    }
    AbandonnerCompactageEnFond();
    TNetBaseTrans::Fermer(AEcrireParametres, AK1, AK2, AK3, AProgression);
}

bool TNetBaseUTI::PeutEcrireAutomatiquement()
{
    return GetModeObtenu() != TypeModeOuvertureFichier::GOF_Aucun && !GetTransactionCourante() &&
           !ContientEtat(EtatNetBase_Lecture);
}

void TNetBaseUTI::EcrireApresOperation()
{
    if (PeutEcrireAutomatiquement())
        EcrireSiModifiee();
}

void TNetBaseUTI::EcrireSiModifiee()
{
    if (!FModifiee || !PeutEcrireAutomatiquement())
        return;
    FDerniereModification = FHorloge();
    try {
        if (FImageAConvertir)
            EcrireImage();
        else
            FPolitique->Ecrire(*this);
    } catch (const Exception& e) {
        // The base stays marked as changed: the next change or the idle retry writes it.
        TEvenementSysteme evenement;
        evenement.Identifiant = QCoreApplication::applicationName();
        evenement.Message = Format(NetBaseUTI_RS_EchecEcriture(), {GetNomFichier(), e.Message()});
        evenement.Type = TypeEvenementSysteme::Erreur;
        // A journal that refuses the entry loses it; the caller still hears of the failure.
        (void)EcrireJournalSysteme(evenement);
        if (!FReessai)
            FReessai.reset(::orv::Creer<TServiceReessaiEcritureBaseUTI>(this));
        TServicesApplication::Ajouter(FReessai.get(), TServicesApplication::TypeGenreService::S_OnIdle,
                                      TServicesApplication::TypePriorite::PS_3, true);
        throw;
    }
    FModifiee = false;
}

TNetTransactionBaseUTI::TNetTransactionBaseUTI(TNetBaseUTI* ABase, bool ASimulation, TBaseXi* ABaseXi)
    : TNetTransaction(static_cast<INetBaseTrans*>(ABase), ASimulation, ABaseXi), FBaseUTI(ABase)
{}

void TNetTransactionBaseUTI::Valider()
{
    const bool externe = !GetTransactionParente();
    const bool simulation = EstSimulation();
    TNetTransaction::Valider();
    if (externe && !simulation)
        FBaseUTI->EcrireSiModifiee();
}

} // namespace orv
