/*
 * Holds a database's data items for one version of its format, and drives their creation, reading,
 * writing and checking. Setting a version empties and rebuilds the items. A read then passes from
 * the flow supplier through the file object into the tables, followed by conversion, correction
 * and control; a write goes out through the same file object. State bits kept in FEtats steer the
 * steps and are passed on to the tables, while events tell listeners about each stage. The
 * in-memory base, when there is one, has its own events inhibited while its content is replaced.
 * Collaborators come from a customisation object, and Nettoyer lets them go in a fixed order.
 */
#include "tables/file/NetBase.h"

#include "foundation/I_InformationApplication.h"
#include "foundation/I_Progression.h"
#include "foundation/KXDirectory.h"
#include "foundation/KXFactoryGUID.h"
#include "platform/rtl/Chemins.h"
#include "platform/stream/FileStream.h"
#include "platform/text/Format.h"
#include "platform/text/MessageSysteme.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/I_ContexteSerialisation.h"
#include "serialisation/InvocateurMultiple.h"
#include "serialisation/OptionsVerification.h"
#include "tables/file/FournisseurFluxLecture.h"
#include "tables/file/I_FichierNetBase.h"
#include "tables/file/I_NetTranslateurNomNetDonnee.h"
#include "tables/file/LectureEcritureCommandesModifications.h"
#include "tables/file/ListeNetFormatterClass.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "tables/file/NetException.h"
#include "tables/file/NetFormatter.h"
#include "tables/file/NetXi.h"
#include "tables/file/SessionDeTravail.h"
#include "tables/memory/DictionnaireConvertisseurs.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>

namespace orv {

namespace {

bool EgauxSurTrois(const TypeVersion& A, const TypeVersion& B)
{
    return TypeVersion(A, 3) == TypeVersion(B, 3);
}

// The version as the application writes it: its name and a blank, then four numbers.
QString TexteVersion(const TypeVersion& AVersion)
{
    if (Ref<IInformationApplication> info = GetInformationApplication())
        return info->FormaterVersion(AVersion, 4, 0);
    const QString numeros = TypeVersion(AVersion, 4).EnChaine(QStringLiteral("."));
    // The blank goes in only with a name, so a nameless version does not start with one.
    return AVersion.NomApplication.isEmpty() ? numeros : AVersion.NomApplication + u' ' + numeros;
}

// The display options of a progress indicator switched to 2, put back when it goes.
class TOptionsProgression
{
public:
    // A null indicator is accepted and makes the whole object inert.
    explicit TOptionsProgression(IProgression* AProgression)
        : FProgression(AProgression), FOptions(AProgression ? AProgression->GetOptions() : 0)
    {
        if (FProgression)
            FProgression->SetOptions(2);
    }
    ~TOptionsProgression()
    {
        if (FProgression)
            FProgression->SetOptions(FOptions);
    }
    // A copy would put the options back twice, the second time perhaps over a newer setting.
    TOptionsProgression(const TOptionsProgression&) = delete;
    TOptionsProgression& operator=(const TOptionsProgression&) = delete;

private:
    // Borrowed, so the indicator must outlive this object.
    IProgression* FProgression;
    uint8_t FOptions;
};

} // namespace

Ref<IInfosNetBase> InfosNetBase(TNetBase* ABase)
{
    return Supports<IInfosNetBase>(ABase);
}

// The customisation and the in-memory base are only stored here; AfterConstruction puts them to
// use. AOptions becomes the initial state bits, which is why the body can already test for a copy.
TNetBase::TNetBase(uint32_t ATemporaire, TGestionnaireInvocateursMultiples* AGestionnaireApplication,
                   IPersonnalisationNetBase* APersonnalisation, uint32_t AOptions, TBaseXi* ABaseXi)
    : TObjetInterfacable(false), FGestionnaireApplication(AGestionnaireApplication),
      FGestionnaireEvenements(std::make_unique<TGestionnaireInvocateursMultiples>()), FEtats(AOptions),
      FPersonnalisationConstruction(APersonnalisation), FBaseXiConstruction(ABaseXi), FTemporaire(ATemporaire),
      FDonneesParNom(std::make_unique<TAssociationStringObject>(true, false))
{
    // A copy never keeps the customisation in FPersonnalisation, so CorrigerBase, ControlerBase
    // and AttacherVerificateur do nothing for it. It still receives the formatter classes below,
    // and its collaborators in AfterConstruction.
    if (APersonnalisation && !ContientEtat(OptionNetBase_Copie))
        FPersonnalisation = APersonnalisation;
    if (APersonnalisation)
        APersonnalisation->GetListeFormatterClass(FListeNetFormatterClass);
}

TNetBase::~TNetBase()
{
    // Does nothing when BeforeDestruction has already cleaned up, thanks to FNettoyee.
    Nettoyer();
}

void TNetBase::AfterConstruction()
{
    TObjetInterfacable::AfterConstruction();
    // Comes before the early return, so a base without customisation still gets its in-memory base
    // and its choice of proxies.
    SetBaseXi(FBaseXiConstruction);
    // Moved into a local, so the reference held for construction ends with this function;
    // FPersonnalisation is the one that lasts.
    const Ref<IPersonnalisationNetBase> personnalisation = std::move(FPersonnalisationConstruction);
    if (!personnalisation)
        return;
    personnalisation->CreerContexteSerialisation(this, FContexteSerialisation);
    personnalisation->CreerFichier(this, FFichier);
    if (FFichier) {
        FFichier->SetGestionnaireInvocateurs(FGestionnaireApplication);
        // An empty name changes nothing and reports nothing.
        Ref<IErreur> sansErreur;
        FFichier->SetNomFichier(QString(), false, sansErreur);
    }
    // Must follow CreerContexteSerialisation, because the command reader and writer takes the
    // context as a plain pointer.
    if (FListeNetFormatterClass)
        FLectureEcritureCommandes.reset(
            new TLectureEcritureCommandesModifications(FListeNetFormatterClass.get(), FContexteSerialisation.get()));
    personnalisation->CreerSessionDeTravail(FGestionnaireEvenements.get(), this, FSessionDeTravail,
                                            static_cast<IControleBase*>(this));
}

void TNetBase::BeforeDestruction()
{
    Nettoyer();
    TObjetInterfacable::BeforeDestruction();
}

// Lets everything go in dependency order. Anything added here must sit before the objects it uses
// are released, and must accept that the base is already partly empty.
void TNetBase::Nettoyer()
{
    if (FNettoyee)
        return;
    // Set before the releases, so a call that comes back here through one of them returns at once.
    FNettoyee = true;
    FSessionDeTravail = nullptr;
    FConvertisseurs.reset();
    FControleursPostLecture.clear();
    FControleursPreEcriture.clear();
    // Points into one of the two lists freed just below, so it is cleared first.
    FProxiesCourants = nullptr;
    FProxiesLocaux.reset();
    FProxiesDistants.reset();
    FLectureEcritureCommandes.reset();
    ViderNetDonnees();
    DetacherVerificateur();
    // Both proxy lists are gone by now, so ChoisirProxies merely leaves the current list null.
    SetBaseXi(nullptr);
    // The last event, sent while the manager still exists: after the next line Signaler returns
    // without telling anyone. Listeners find a base with no data items, session or in-memory base.
    Signaler(TypeEvenementNetBase::evt_DestructionBase);
    FGestionnaireEvenements.reset();
}

// --- Hooks

bool TNetBase::EstChargee()
{
    return ContientEtat(EtatNetBase_Chargee);
}

// The proxy list is handed to the in-memory base itself, so each change of base has to choose
// again.
void TNetBase::SetBaseXi(TBaseXi* ABase)
{
    FBaseXi = ABase;
    ChoisirProxies();
}

void TNetBase::AvantLectureDonnees(Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
}

void TNetBase::ApresLectureDonnees(IProgression*, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
}

void TNetBase::CreerNetDonnees()
{
    ApresCreationNetDonnees();
}

void TNetBase::CopierParametresDe(TNetBase* ASource)
{
    FGenreBase = ASource->FGenreBase;
    // The extension is copied only when both bases have a file object and the two extensions
    // differ.
    if (FFichier && ASource->FFichier && FFichier->GetExtension() != ASource->FFichier->GetExtension())
        FFichier->SetExtension(ASource->FFichier->GetExtension());
}

void TNetBase::TraiterEvenement(TypeEvenementNetBase, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
}

bool TNetBase::AvecParametresUtilisateurs(bool)
{
    return false;
}

namespace {

const QString DossierUtilisateurs = QStringLiteral("UTILISATEURS");

QString NomFichierUtilisateur(const QString& ADossier, uint8_t AK1, int32_t AK2, const QString& AExtension)
{
    // Both keys are in hexadecimal with leading zeros: 3 and 255 with "util" give
    // 03_000000FF.util. The cast makes a negative key readable as well, -1 giving FFFFFFFF.
    return ADossier + QString::asprintf("%.2X_%.8X.", unsigned(AK1), uint32_t(AK2)) + AExtension;
}

QString NomFichierUtilisateur(const QString& ADossier, uint8_t AK1, int32_t AK2, uint8_t AK3, const QString& AExtension)
{
    // The third key follows as two more digits: 3, 255 and 1 give 03_000000FF_01.util.
    return ADossier + QString::asprintf("%.2X_%.8X_%.2X.", unsigned(AK1), uint32_t(AK2), unsigned(AK3)) + AExtension;
}

// The new-form name; an old-form file is moved to it first when nothing has that name yet.
QString NomFichierUtilisateurMigre(const QString& ADossier, uint8_t AK1, int32_t AK2, uint8_t AK3,
                                   const QString& AExtension)
{
    const QString nom = NomFichierUtilisateur(ADossier, AK1, AK2, AK3, AExtension);
    const QString ancien = NomFichierUtilisateur(ADossier, AK1, AK2, AExtension);
    // QFile::rename never replaces an existing file; a failed move leaves the old file where it is.
    if (QFile::exists(ancien) && !QFile::exists(nom))
        QFile::rename(ancien, nom);
    // Returned whether or not the file exists or the move succeeded, so a reader has to test for
    // the file itself.
    return nom;
}

} // namespace

QString TNetBase::GetDossierUtilisateurs() const
{
    // Only the last extension is removed: /data/Essai.v2.abc gives /data/Essai.v2/UTILISATEURS/.
    // The folder follows FNomFichier, so it changes whenever the base is renamed.
    const QString racine = ExtractFilePath(FNomFichier) + QFileInfo(FNomFichier).completeBaseName().trimmed();
    return IncludeTrailingPathDelimiter(racine) + DossierUtilisateurs + PathDelim;
}

// Asking for the name can change the disk, since an old-form file is renamed on the way.
void TNetBase::GetNomFichierParametresUtilisateur(uint8_t AK1, int32_t AK2, QString& ANom, uint8_t AK3)
{
    ANom = NomFichierUtilisateurMigre(GetDossierUtilisateurs(), AK1, AK2, AK3, QStringLiteral("util"));
}

void TNetBase::GetNomFichierImpression(uint8_t AK1, int32_t AK2, QString& ANom, uint8_t AK3)
{
    ANom = NomFichierUtilisateurMigre(GetDossierUtilisateurs(), AK1, AK2, AK3, QStringLiteral("imp"));
}

// Copies the file into memory and leaves the rest to TraiterParametresUtilisateurs. Trouble with
// access is returned in the error rather than thrown.
Ref<IErreur> TNetBase::LireParametresUtilisateurFichier(uint8_t AK1, int32_t AK2, IProgression* AProgression,
                                                        uint8_t AK3)
{
    auto* memoire = ::orv::Creer<TMemoryStream>();
    TObjetPossede<TBinaryFormatter> formateur(::orv::Creer<TBinaryFormatter>(TEncoding::UTF8(), memoire, true));
    Ref<IResultat> erreurAcces;
    try {
        QString nom;
        GetNomFichierParametresUtilisateur(AK1, AK2, nom, AK3);
        // A missing file is no error: the stream stays empty, and empty means that initial values
        // are wanted.
        if (QFile::exists(nom)) {
            TFileStream fichier(nom, fmOpenRead | fmShareDenyWrite);
            memoire->CopyFrom(fichier, 0);
            // The copy leaves the position at the end, where the formatter would find nothing to
            // read.
            memoire->SetPosition(0);
        }
    } catch (const Exception& e) {
        // Drops whatever was copied before the failure, so that no half-read content reaches the
        // formatter.
        memoire->SetSize(0);
        erreurAcces = ResultatErreur(Format(NetBase_RS_ExceptionAccesParametresUtilisateurs_S(), {e.Message()}));
    }
    Ref<IErreur> erreur;
    TraiterParametresUtilisateurs(formateur.get(), AProgression, erreur, erreurAcces.get());
    return erreur;
}

// Ends with usable parameters in each case: an empty stream gives initial values silently, while
// an earlier access error or a failed read gives them along with the error. The closing event and
// the hook after reading run on all these paths.
void TNetBase::TraiterParametresUtilisateurs(IFormatter* AFormateur, IProgression* AProgression, Ref<IErreur>& AErreur,
                                             IResultat* AErreurPrealable)
{
    AErreur = nullptr;
    // Measured before anything is read, because the answer is needed again after the read.
    const bool vide = AFormateur->GetFlux()->GetSize() == 0;
    if (AErreurPrealable) {
        AjouterAErreur(AErreurPrealable, AErreur, QString());
    } else if (!vide) {
        if (AProgression)
            AProgression->SetMessage(NetBase_RS_ChargementParametresUtilisateur());
        try {
            LireParametresUtilisateurs(AFormateur, AProgression);
        } catch (const Exception& e) {
            // The exception is turned into an error so that the code goes on to the initial
            // values, which replace parameters read only in part.
            AjouterAErreur(
                ResultatErreur(Format(NetBase_RS_ExceptionLectureParametresUtilisateurs_S(), {e.Message()})).get(),
                AErreur, QString());
        }
    }
    if (AErreur || vide) {
        Ref<IErreur> erreurInitialisation;
        InitialiserParametresUtilisateurs(erreurInitialisation);
        AjouterAErreur(erreurInitialisation.get(), AErreur, QString());
    }
    Signaler(TypeEvenementNetBase::evt_FinLectureParametresUtilisateurs);
    Ref<IErreur> erreurApres;
    ApresLectureParametresUtilisateurs(erreurApres);
    AjouterAErreur(erreurApres.get(), AErreur, QString());
}

void TNetBase::EcrireParametresUtilisateurFichier(uint8_t AK1, int32_t AK2, IProgression* AProgression, uint8_t AK3)
{
    QString nom;
    GetNomFichierParametresUtilisateur(AK1, AK2, nom, AK3);
    EcrireFichierParametresUtilisateur(nom, AProgression);
}

// Serialises into memory first and touches the disk only once that has succeeded. Each failure
// reported through lever comes out as EExceptionEcritureFichier with the file name and the reason.
void TNetBase::EcrireFichierParametresUtilisateur(const QString& ANom, IProgression* AProgression)
{
    if (AProgression)
        AProgression->SetMessage(NetBase_RS_EnregistrementParametresUtilisateurs());
    auto lever = [&](const QString& ARaison) {
        throw EExceptionEcritureFichier(Format(NetBase_RS_EcritureParametresUtilisateurs_SS(), {ANom, ARaison}));
    };
    auto* memoire = ::orv::Creer<TMemoryStream>();
    TObjetPossede<TBinaryFormatter> formateur(::orv::Creer<TBinaryFormatter>(TEncoding::UTF8(), memoire, true));
    Ref<IErreur> erreur;
    EcrireParametresUtilisateurs(formateur.get(), erreur);
    // Parameters written in part never replace the file.
    if (erreur)
        lever(erreur->GetMessage());
    if (!TDirectory::CreateDirectory(ExtractFilePath(ANom)))
        lever(SysErrorMessage(errno));
    try {
        // A count of 0 copies the whole stream from its start, so the position left by the
        // serialisation does not matter.
        RemplacerFichierSurement(ANom, [&](TStream& AFichier) { AFichier.CopyFrom(*memoire, 0); });
    } catch (const Exception& e) {
        lever(e.Message());
    }
}

TypeVersion TNetBase::GetVersionApplication()
{
    Ref<IInformationApplication> info = GetInformationApplication();
    // Without an information object the version is empty: it has neither name nor numbers.
    return info ? info->GetVersion() : TypeVersion();
}

bool TNetBase::EstNomProduitAccepte(const QString& ANomProduit)
{
    // Case is ignored. When the application has no name, only an empty product name is accepted.
    return ANomProduit.compare(GetVersionApplication().NomApplication, Qt::CaseInsensitive) == 0;
}

// Creates the data item of a table if the base's version has reached ANumeros. With {5, 2}, a base
// in 5.1 gets null and a base in 5.2 gets the item, so callers must expect null.
TNetXi* TNetBase::InstancierNetTable(TClass AClasseNetTable, TClassXiCS ATableClass, TOpenArray<uint8_t> ANumeros,
                                     const QString& ANom)
{
    TXiClientServeur_* table = FBaseXi ? FBaseXi->GetTableFromType(ATableClass) : nullptr;
    TypeVersion minimum;
    for (uint8_t numero : ANumeros)
        minimum.Numeros.push_back(numero);
    if (AClasseNetTable && FVersion >= minimum) {
        auto* fabrique = AClasseNetTable->Fabrique<TNetXi::ConstructeurVirtuel>();
        // The class offers no constructor of the expected signature; this is reported as a failed
        // cast instead of calling a null pointer.
        if (fabrique == nullptr)
            throw EInvalidCast(SysUtils_RS_IntfCastError());
        TNetXi* donnee = fabrique(this, ANumeros, FSessionDeTravail.get(), ANom, table, FBaseXi);
        // Null unless a conversion is under way. The item only borrows the converters, and Lire
        // takes them back when the read ends.
        donnee->SetConvertisseurs(FConvertisseurs.get());
        AjouterNetDonnee(donnee);
        return donnee;
    }
    if (table)
        table->SetPersistance(Ref<IPersistanceXi>(CreerRef<TPersistanceBidonPourIdentsAuto>(table)));
    return nullptr;
}

void TNetBase::PreparerBaseVide()
{
    if (FBaseXi) {
        FBaseXi->ViderTables();
        FBaseXi->Publisher()->InhiberEvenementsBase();
        // Released by a guard, so the inhibition also ends if the initialisation throws.
        auto desinhiber = qScopeGuard([&] { FBaseXi->Publisher()->DesinhiberEvenementsBase(); });
        FBaseXi->InitialiserNouvelleBase();
    }
    if (!EstLectureFlux() && FPersonnalisation)
        FPersonnalisation->ApresCreationBase(this);
}

// Returns false when the file object refuses the name, and FNomFichier then keeps its old value.
// With ASansFichier, or with no file object, the name is simply recorded.
bool TNetBase::SetNomFichier(const QString& AChemin, bool ASansFichier)
{
    const QString chemin = AChemin.isEmpty() ? QString() : ExpandFileName(AChemin);
    const QString ancien = FNomFichier;
    if (ASansFichier || !FFichier) {
        FNomFichier = chemin;
    } else {
        // Taken from the file object and not from FNomFichier, since the two differ after a call
        // with ASansFichier.
        const QString ancienFichier = FFichier->GetNomFichier();
        Ref<IErreur> erreur;
        try {
            FFichier->SetNomFichier(chemin, true, erreur);
        } catch (const Exception& e) {
            // An exception and a reported error follow the same way out, through the restoration
            // below.
            erreur = Supports<IErreur>(ResultatErreur(e.Message()).get());
        }
        if (erreur) {
            // The name in use a moment ago goes back: the failure to tell is the new name's.
            Ref<IErreur> ignoree;
            FFichier->SetNomFichier(ancienFichier, true, ignoree);
            return false;
        }
        // Read back from the file object, whose own form of the name is the one that counts.
        FNomFichier = FFichier->GetNomFichier();
    }
    // Compared after the change, so setting the same name again sends no event.
    if (FNomFichier != ancien)
        Signaler(TypeEvenementNetBase::evt_NomBaseChange);
    return true;
}

// --- Reading

void TNetBase::Lire(IFournisseurFluxLecture* ASource, IProgression* AProgression, Ref<IErreur>& AErreur)
{
    // The converters serve this read only.
    auto oublierConvertisseurs = qScopeGuard([&] {
        // The tables hold plain pointers to the converters, so these are cleared before the
        // dictionary is freed. The guard does this after a failed read too.
        for (TNetXi* table : FTables)
            table->SetConvertisseurs(nullptr);
        FConvertisseurs.reset();
    });
    AErreur = LireSequence(ASource, AProgression);
}

// Runs the stages of a read in order. Errors that a stage reports are gathered and returned, and
// the read goes on. An exception stops it and leaves as EExceptionAbandonLecture carrying the
// gathered errors, except the one about commands during a conversion, which passes through
// unchanged.
Ref<IErreur> TNetBase::LireSequence(IFournisseurFluxLecture* ASource, IProgression* AProgression)
{
    const QString titre = NetBase_RS_ErreurLectureBase();
    Ref<IErreur> erreur;
    auto rassembler = [&](const auto& AEtape) {
        // Each step gets a fresh reference: the hooks begin by setting theirs to null, which would
        // wipe out the errors gathered so far.
        Ref<IErreur> erreurEtape;
        AEtape(erreurEtape);
        AjouterAErreur(erreurEtape.get(), erreur, titre);
    };
    const uint8_t optionsProgression = AProgression ? AProgression->GetOptions() : 0;
    bool commencee = false;
    bool inhibee = false;
    // A failed read leaves no read under way and base events as they were.
    auto abandonner = [&] {
        // A failure before the states were touched leaves them alone, so a base that was loaded
        // still counts as loaded.
        if (!commencee)
            return;
        SortirEtat(EtatNetBase_Lecture);
        if (AProgression)
            AProgression->SetOptions(optionsProgression);
        if (inhibee)
            FBaseXi->Publisher()->DesinhiberEvenementsBase();
    };
    try {
        NotifierBaseXi(TypeOperationOuverture::cNotifAvantOuverture);
        Signaler(TypeEvenementNetBase::evt_AvantLectureDonnees);
        if (AProgression)
            AProgression->SetValeur(0);
        rassembler([&](Ref<IErreur>& E) { AvantLectureDonnees(E); });

        commencee = true;
        SortirEtat(EtatNetBase_Chargee);
        if (FBaseXi) {
            FBaseXi->Publisher()->InhiberEvenementsBase();
            // Set only after the call has succeeded, so that abandonner releases only an
            // inhibition that was really taken.
            inhibee = true;
        }
        EntrerEtat(EtatNetBase_Lecture);

        QStringList classesLues;
        if (FFichier) {
            try {
                ASource->Preparer(FFichier.get());
                // Declared after Preparer, so the file object is restored when its read throws,
                // but not when the preparation itself fails.
                auto restaurer = qScopeGuard([&] { ASource->Restaurer(FFichier.get()); });
                rassembler([&](Ref<IErreur>& E) { FFichier->Lire(&classesLues, AProgression, E); });
            } catch (const EExceptionFormatFichierInconnu& e) {
                // Thrown inside the outer try, so the handler for abandoned reads below still adds
                // the errors already gathered.
                throw EExceptionAbandonLecture(TypeCauseAbandonLecture::ErreurInconnue, e.Resultat());
            } catch (const EExceptionLectureFichier& e) {
                throw EExceptionAbandonLecture(TypeCauseAbandonLecture::ErreurInconnue, e.Resultat());
            }
            if (AProgression)
                AProgression->Avancer(1);
        }

        if (FBaseXi) {
            for (int32_t i = 0; i < FBaseXi->NombreTables(); ++i) {
                const TXiClientServeur_& table = *FBaseXi->GetTableFromIndex(i);
                // Tables that the file did not contain get their initial records. If the file held
                // A and B and the base has A, B and C, only C is treated. typeid on the reference
                // gives the table's actual class.
                if (!classesLues.contains(table.ClassName()))
                    FBaseXi->TraiterArticlesInitiaux(TClassXiCS(typeid(table)), EstLectureFlux());
            }
            FBaseXi->ApresLectureTables();
        }
        // Converters exist here only when SetVersion met a different version outside a flow read.
        // They work on the whole base, hence after the last table.
        if (FConvertisseurs) {
            TOptionsProgression options(AProgression);
            rassembler([&](Ref<IErreur>& E) { FConvertisseurs->TraiterPostLecture(E); });
        }

        SortirEtat(EtatNetBase_Lecture);
        if (EstLectureFlux() && FPersonnalisation)
            FPersonnalisation->PublierSiPermanente(this);
        Signaler(TypeEvenementNetBase::evt_FinLectureDonnees);

        if (!ContientEtat(OptionNetBase_SansInitialisation))
            AttacherVerificateur();
        {
            // The block limits how long the indicator's options stay switched.
            TOptionsProgression options(AProgression);
            rassembler([&](Ref<IErreur>& E) { TraiterEvenement(TypeEvenementNetBase::evt_FinLectureBase, E); });
            rassembler([&](Ref<IErreur>& E) { CorrigerBase(E); });
            // Control comes after correction, so that it judges the corrected data and does not
            // report what a patch has just repaired.
            rassembler([&](Ref<IErreur>& E) { ControlerBase(E); });
            if (FBaseXi)
                FBaseXi->ApresLectureBase();
            rassembler([&](Ref<IErreur>& E) { ApresLectureDonnees(AProgression, E); });
        }

        // Entered before base events resume, so listeners woken by them already see a loaded base.
        EntrerEtat(EtatNetBase_Chargee);
        if (inhibee) {
            // Cleared before the call: if a listener throws, abandonner must not release the
            // inhibition a second time.
            inhibee = false;
            FBaseXi->Publisher()->DesinhiberEvenementsBase();
        }
        Signaler(TypeEvenementNetBase::evt_ChargementBaseChange);
        NotifierBaseXi(TypeOperationOuverture::cNotifApresOuverture);
    } catch (const EExceptionLectureCommandesSurConversion&) {
        // Leaves with its own type, so the caller can tell it from an abandoned read. The errors
        // gathered are not added to it.
        abandonner();
        throw;
    } catch (const EExceptionAbandonLecture& e) {
        abandonner();
        AjouterAErreur(e.Resultat().get(), erreur, titre);
        // A new exception is built so that it carries all the errors, while the cause, message and
        // title of the first are kept.
        EExceptionAbandonLecture abandon(e.Cause(), Ref<IResultat>(erreur));
        abandon.AffecterMessageEtTitre(e.MessageAbandon(), e.Titre());
        abandon.DeterminerMessageEtTitreSelonCause();
        throw abandon;
    } catch (const EExceptionNet& e) {
        abandonner();
        // Handled apart from plain exceptions because this kind already carries a result, which
        // would otherwise shrink to its message text.
        AjouterAErreur(e.Resultat().get(), erreur, titre);
        throw EExceptionAbandonLecture(TypeCauseAbandonLecture::ErreurInconnue, Ref<IResultat>(erreur));
    } catch (const Exception& e) {
        abandonner();
        AjouterAErreur(ResultatErreur(e.Message()).get(), erreur, titre);
        throw EExceptionAbandonLecture(TypeCauseAbandonLecture::ErreurInconnue, Ref<IResultat>(erreur));
    }
    return erreur;
}

// The observer receives the result of a read that ended and of one that was abandoned. The
// exception about commands during a conversion passes by without being signalled.
void TNetBase::LireEtSignaler(IFournisseurFluxLecture* ASource, IProgression* AProgression, Ref<IErreur>& AErreur)
{
    try {
        Lire(ASource, AProgression, AErreur);
    } catch (const EExceptionAbandonLecture& e) {
        SignalerResultat(e.Resultat().get());
        throw;
    }
    SignalerResultat(AErreur.get());
}

// Reads a whole base from a formatter, then the user parameters if they have one of their own.
// Controllers, end of loading and verification follow in that order, and their errors join those
// of the read in AErreur.
void TNetBase::LireBaseDepuisStream(IBinaryFormatter* AFormateur, IFormatter* AFormateurParametres,
                                    Ref<IErreur>& AErreur, IProgression* AProgression)
{
    AErreur = nullptr;
    const QString titre = NetBase_RS_ErreursLireBaseDepuisStream();
    // While this state holds, and unless an option cancels it, SetVersion prepares no converters
    // and PreparerBaseVide skips the customisation's creation hook.
    EntrerEtat(EtatNetBase_LectureFlux);
    auto sortir = qScopeGuard([&] { SortirEtat(EtatNetBase_LectureFlux); });
    Ref<IErreur> erreur;
    Ref<TFournisseurFluxLectureFluxAgglomere> source = CreerRef<TFournisseurFluxLectureFluxAgglomere>(AFormateur);
    LireEtSignaler(source.get(), AProgression, erreur);
    AjouterAErreur(erreur.get(), AErreur, titre);
    if (AFormateurParametres)
        LireParametresUtilisateurs(AFormateurParametres, AProgression);
    for (const Ref<IErreur>& erreurControle : ExecuterControleursPostLecture())
        AjouterAErreur(erreurControle.get(), AErreur, titre);
    FinChargement();
    Signaler(TypeEvenementNetBase::evt_FinLectureBase);
    AjouterAErreur(VerifierFinLecture().get(), AErreur, NetBase_RS_ErreurLectureBase());
}

void TNetBase::MessageProgressionLecture(IProgression* AProgression)
{
    if (AProgression == nullptr)
        return;
    const TypeVersion application = GetVersionApplication();
    if (FVersionFichier < TypeVersion(application, 3) || ContientEtat(EtatNetBase_ConversionForcee))
        AProgression->SetMessage(
            Format(NetBase_RS_ConversionBase(), {TexteVersion(FVersionFichier), TexteVersion(application)}));
    else
        AProgression->SetMessage(Format(NetBase_RS_LectureBase(), {FNomFichier}));
    AProgression->SetValeur(0);
    // One step per table, plus the one that LireSequence adds once the file has been read.
    AProgression->SetValeurMax(uint32_t(NombreNetTables() + 1));
    AProgression->Afficher();
}

// Builds an empty base in the application's version. Without AComplete it is not marked as loaded,
// gets no verifier and sends no end-of-loading events. Any exception closes the base before going
// on to the caller.
void TNetBase::NouvelleBase(IParametrageCreationBase* AParametrage, bool AComplete, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    if (FListeNetFormatterClass && FListeNetFormatterClass->GetClasseParDefaut())
        FGenreBase = TNetFormatter::GenreBaseDe(FListeNetFormatterClass->GetClasseParDefaut());
    // Passing true also sets the file versions, so the new base does not look older than the
    // application.
    SetVersion(GetVersionApplication(), true);
    bool inhibee = false;
    try {
        if (FBaseXi) {
            FBaseXi->Publisher()->InhiberEvenementsBase();
            inhibee = true;
        }
        PreparerBaseVide();
        if (AParametrage)
            AParametrage->Parametrer(this);
        // Comes after the parametrisation, so the identifier does not depend on what that step
        // did.
        NouvelIdentifiant();
        for (TNetXi* table : FTables)
            table->NotifierTables();
        if (FBaseXi) {
            if (!ContientEtat(OptionNetBase_SansInitialisation))
                FBaseXi->TraiterArticlesInitiaux(false);
            FBaseXi->ApresLectureTables();
        }
        InitialiserParametresUtilisateurs(AErreur);
        if (AComplete)
            EntrerEtat(EtatNetBase_Chargee);
        // Cleared first, as in LireSequence, so that the handler below does not release twice.
        inhibee = false;
        if (FBaseXi)
            FBaseXi->Publisher()->DesinhiberEvenementsBase();
        if (AComplete) {
            AttacherVerificateur();
            Signaler(TypeEvenementNetBase::evt_ChargementBaseChange);
            FinChargement();
            Signaler(TypeEvenementNetBase::evt_FinLectureBase);
            Signaler(TypeEvenementNetBase::evt_FinLectureParametresUtilisateurs);
        }
    } catch (...) {
        if (inhibee)
            FBaseXi->Publisher()->DesinhiberEvenementsBase();
        FermerBase();
        throw;
    }
}

// --- Writing

void TNetBase::Ecrire(IFormatter* ADestination, IProgression* AProgression, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    const QString titre = NetBase_RS_ErreurEcritureBase();
    Ref<IErreur> erreur;
    // Runs before the state changes and outside the try, so a controller that throws stops the
    // write with its own exception and nothing to undo.
    ExecuterControleursPreEcriture();
    const bool fichierPropre = ADestination == nullptr;
    if (fichierPropre) {
        EntrerEtat(EtatNetBase_Ecriture);
        FVersionEcrite = FVersion;
    }
    auto sortir = qScopeGuard([&] {
        if (fichierPropre)
            SortirEtat(EtatNetBase_Ecriture);
    });
    try {
        if (AProgression) {
            AProgression->SetValeur(0);
            AProgression->SetValeurMax(uint32_t(NombreNetTables() + 1));
        }
        Ref<IErreur> erreurEtape;
        TraiterEvenement(TypeEvenementNetBase::evt_AvantEcritureBase, erreurEtape);
        AjouterAErreur(erreurEtape.get(), erreur, titre);
        if (FFichier) {
            erreurEtape = nullptr;
            FFichier->Ecrire(ADestination, AProgression, erreurEtape);
            AjouterAErreur(erreurEtape.get(), erreur, titre);
        }
        if (AProgression)
            AProgression->Avancer(1);
        // Reached only if no exception was thrown, so a write that fails this way leaves the
        // session open.
        if (!ContientEtat(OptionNetBase_SansSessionApresEcriture) && FSessionDeTravail)
            FSessionDeTravail->Terminer();
        if (fichierPropre && FControleurEcriture && FEcritureCommandes)
            FControleurEcriture->SignalerEcriture(this);
    } catch (...) {
        // Passes on the errors gathered before the exception, which would otherwise be lost with
        // the local variable.
        LeverRassemblee<EExceptionEcritureFichier>(erreur, titre);
    }
    AErreur = erreur;
}

// --- Versions

void TNetBase::SetVersion(const TypeVersion& AVersion, bool ADuFichier)
{
    // Must come before FVersion changes, which would hide the difference, and before the items are
    // rebuilt, since InstancierNetTable hands them these converters.
    if (!EstLectureFlux() && ADuFichier && !AVersion.Numeros.empty() && !EgauxSurTrois(AVersion, FVersion))
        FConvertisseurs.reset(new TDictionnaireConvertisseurs());
    // The existing items still fit, so only the version fields change and the loaded data stays.
    if (EgauxSurTrois(AVersion, FVersion)) {
        FVersion = AVersion;
        if (ADuFichier)
            FVersionFichier = FVersionEcrite = AVersion;
        return;
    }
    // A new identifier is drawn when the first two numbers go up: from 5.1.3 to 5.2.0, but not
    // from 5.2.0 to 5.2.4, since 5.2.0 is not below 5.2. A first version and a step back draw
    // none.
    if (!FVersion.Numeros.empty() && FVersion < TypeVersion(AVersion, 2))
        NouvelIdentifiant();
    FVersion = AVersion;
    if (ADuFichier)
        FVersionFichier = FVersionEcrite = AVersion;
    // Comes last, because creating the items reads FVersion.
    RecreerNetDonnees();
}

void TNetBase::RecreerNetDonnees()
{
    ViderNetDonnees();
    // An empty version means a base without items, so the file versions are emptied as well.
    if (FVersion.Numeros.empty())
        FVersionFichier = FVersionEcrite = TypeVersion();
    else
        CreerNetDonnees();
}

// --- After a read

void TNetBase::CorrigerBase(Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    if (!FPersonnalisation)
        return;
    TListePatcheursNetBaseDynArray patcheurs;
    FPersonnalisation->GetPatcheurs(this, patcheurs);
    // True for a forced conversion or a base older than the application in its first three
    // numbers, such as 5.2.0 under 5.2.1. The patchers run in either case and are merely told
    // which it is.
    const bool correctif = ContientEtat(EtatNetBase_ConversionForcee) ||
                           TypeVersion(FVersion, 3) < TypeVersion(GetVersionApplication(), 3);
    for (const Ref<IListePatcheursNetBase>& patcheur : patcheurs) {
        Ref<IErreur> erreur;
        patcheur->Corriger(FVersionFichier, correctif, erreur);
        AjouterAErreur(erreur.get(), AErreur, NetBase_RS_PatchsCorrectifs());
    }
}

void TNetBase::ControlerBase(Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    if (!FPersonnalisation)
        return;
    Ref<IControleurPostLecture> controleur;
    FPersonnalisation->GetControleurPostLecture(this, controleur);
    if (controleur)
        controleur->Controler(this, AErreur);
}

namespace {
// Shared by all bases of the process; while it is null the key counts as not pressed.
bool (*GEtatToucheControle)() = nullptr;
}

void TNetBase::SetEtatToucheControle(bool (*AFonction)())
{
    GEtatToucheControle = AFonction;
}

// Returns null when there is no verifier or when it cannot verify. Otherwise its findings are
// wrapped under a title of their own.
Ref<IErreur> TNetBase::VerifierFinLecture()
{
    Ref<IVerifiable> verifiable;
    if (auto* objet = dynamic_cast<TObjetInterfacable*>(FVerificateur.get()))
        verifiable = Supports<IVerifiable>(objet);
    if (!verifiable)
        return nullptr;
    uint8_t mode = 0x0C;
    if (GEtatToucheControle && GEtatToucheControle())
        mode |= 0x01;
    Ref<IOptionsVerification> options;
    CreerOptionsVerification(mode, TypeTableauRapportsVerification(), options);
    Ref<IResultat> resultat;
    verifiable->Verifier(options.get(), resultat);
    Ref<IErreur> erreur;
    AjouterAErreur(resultat.get(), erreur, NetBase_RS_ErreursVerificationsFinLecture());
    return erreur;
}

void TNetBase::AttacherVerificateur()
{
    if (!FPersonnalisation)
        return;
    // The object is owned here from now on. When none is given, the verifier already attached
    // stays in place.
    TObject* verificateur = FPersonnalisation->GetVerificateur(FBaseXi);
    if (!verificateur)
        return;
    DetacherVerificateur();
    FVerificateur.reset(verificateur);
    if (auto* objet = dynamic_cast<TObjetInterfacable*>(verificateur))
        InscrireVerifiable(Supports<IVerifiable>(objet).get());
}

void TNetBase::DetacherVerificateur()
{
    // Withdrawn from the registered verifiables before it is freed, so that no entry is left for a
    // dead object.
    if (auto* objet = dynamic_cast<TObjetInterfacable*>(FVerificateur.get()))
        DesinscrireVerifiable(Supports<IVerifiable>(objet).get());
    FVerificateur.reset();
}

void TNetBase::AjouterControleurPostLecture(IControleurPostLecture* AControleur)
{
    if (AControleur)
        FControleursPostLecture.emplace_back(AControleur);
}

void TNetBase::AjouterControleurPreEcriture(IControleurPreEcriture* AControleur)
{
    if (AControleur)
        FControleursPreEcriture.emplace_back(AControleur);
}

std::vector<Ref<IErreur>> TNetBase::ExecuterControleursPostLecture()
{
    std::vector<Ref<IErreur>> erreurs;
    // Walks a copy of the list, so a controller may add others while it runs; those wait for the
    // next run.
    for (const Ref<IControleurPostLecture>& controleur : std::vector(FControleursPostLecture)) {
        Ref<IErreur> erreur;
        controleur->Controler(this, erreur);
        // Null results are kept too, giving one entry per controller in the order they were added.
        erreurs.push_back(erreur);
    }
    return erreurs;
}

void TNetBase::ExecuterControleursPreEcriture()
{
    for (const Ref<IControleurPreEcriture>& controleur : std::vector(FControleursPreEcriture))
        controleur->Controler(this);
}

// --- Identity

void TNetBase::NouvelIdentifiant()
{
    FIdentifiant = TKXFactoryGUID::CreateGUID();
}

QString TNetBase::GetIdentifiant() const
{
    // The identifier is still generated and stored under this option; it is just not shown.
    return ContientEtat(OptionNetBase_SansIdentifiant) ? QString() : FIdentifiant;
}

// --- Data items

void TNetBase::AjouterNetDonnee(TCustomNetDonnee* ADonnee)
{
    if (ADonnee == nullptr)
        return;
    // An item of the same name is about to be replaced. It leaves FTables first, while it can
    // still be examined, so that the list keeps no pointer to an item the base no longer has.
    if (auto* ancienne = static_cast<TCustomNetDonnee*>(FDonneesParNom->GetValeur(ADonnee->GetNom()));
        ancienne && ancienne != ADonnee)
        std::erase(FTables, dynamic_cast<TNetXi*>(ancienne));
    FDonneesParNom->SetValeur(ADonnee->GetNom(), ADonnee);
    // Adding the same table again does not list it twice, so counts and state changes stay right.
    if (auto* table = dynamic_cast<TNetXi*>(ADonnee);
        table && std::find(FTables.begin(), FTables.end(), table) == FTables.end())
        FTables.push_back(table);
    if (FFichier)
        FFichier->AjouterNetDonnee(ADonnee);
}

void TNetBase::ViderNetDonnees()
{
    // FTables only borrows the items held by name, so it is emptied before they go.
    FTables.clear();
    FDonneesParNom->Vider();
}

TCustomNetDonnee* TNetBase::GetNetDonneeParNom(const QString& ANomDonnee)
{
    // Starts as the name asked for, which is used as it is when there is no translator.
    QString nom = ANomDonnee;
    if (FTraducteurNom)
        FTraducteurNom->TraduireNomNetDonnee(ANomDonnee, nom);
    return static_cast<TCustomNetDonnee*>(FDonneesParNom->GetValeur(nom));
}

TNetXi* TNetBase::GetNetTableParNum(int32_t AIndice) const
{
    // Valid indexes run from 0 to the count minus 1; any other gives null instead of reading
    // outside the list.
    return AIndice >= 0 && AIndice < NombreNetTables() ? FTables[size_t(AIndice)] : nullptr;
}

TNetXi* TNetBase::GetNetTableParNom(const QString& ANomTable)
{
    // Null also when the name belongs to a data item that is not a table.
    return dynamic_cast<TNetXi*>(GetNetDonneeParNom(ANomTable));
}

int32_t TNetBase::NombreNetDonnees() const
{
    return FDonneesParNom->NombreCles();
}

// --- States

void TNetBase::EntrerEtat(int AEtat)
{
    if (ContientEtat(AEtat))
        return;
    // The tables hear of the state before the base has it; SortirEtat mirrors this by clearing the
    // bit first and telling them last.
    for (TNetXi* table : FTables)
        table->EntrerEtatBase(uint8_t(AEtat));
    FEtats |= uint32_t(1) << AEtat;
    if (AEtat == EtatNetBase_EnvoiPartiel)
        if (Ref<INetEnvoiPartiel> envoi = Supports<INetEnvoiPartiel>(FFichier.get()))
            envoi->SetEnvoiPartiel(true);
}

void TNetBase::SortirEtat(int AEtat)
{
    if (!ContientEtat(AEtat))
        return;
    FEtats &= ~(uint32_t(1) << AEtat);
    if (AEtat == EtatNetBase_EnvoiPartiel)
        if (Ref<INetEnvoiPartiel> envoi = Supports<INetEnvoiPartiel>(FFichier.get()))
            envoi->SetEnvoiPartiel(false);
    for (TNetXi* table : FTables)
        table->SortirEtatBase(uint8_t(AEtat));
}

bool TNetBase::EstLectureFlux()
{
    // The option wins over the state, so a base that has it is treated as an ordinary read even
    // from a flow.
    return ContientEtat(EtatNetBase_LectureFlux) && !ContientEtat(OptionNetBase_SansLectureFlux);
}

void TNetBase::SetDrapeauEntete0(bool AValeur)
{
    // Changes bit 0 alone; the other header flags keep their value.
    FDrapeauxEntete = AValeur ? (FDrapeauxEntete | 1u) : (FDrapeauxEntete & ~1u);
}

void TNetBase::SetDrapeauEntete1(bool AValeur)
{
    FDrapeauxEntete = AValeur ? (FDrapeauxEntete | 2u) : (FDrapeauxEntete & ~2u);
}

void TNetBase::SetEcritureCommandes(bool AValeur)
{
    if (AValeur == FEcritureCommandes)
        return;
    FEcritureCommandes = AValeur;
    // Only switching on is signalled. Ecrire signals again after each write to the base's own file
    // while the setting lasts.
    if (AValeur && FControleurEcriture)
        FControleurEcriture->SignalerEcriture(this);
}

// --- Events

void TNetBase::Signaler(TypeEvenementNetBase AEvenement)
{
    // Nettoyer frees the manager, so later events are dropped quietly.
    if (!FGestionnaireEvenements)
        return;
    if (Ref<IInvocateurMultiple> invocateur = FGestionnaireEvenements->GetInvocateur(TypeInfo<TEvenementNetBase>()))
        invocateur->GetInvocation<TEvenementNetBase>()(this, AEvenement);
}

void TNetBase::NotifierBaseXi(TypeOperationOuverture AOperation)
{
    // A temporary base is never published: nobody of the application has to know of its
    // reading, and its reading may then be done off the thread that owns the application's
    // invokers (a received user base read by a worker).
    if (!FGestionnaireApplication || !FBaseXi || EstTemporaire())
        return;
    if (Ref<IInvocateurMultiple> invocateur =
            FGestionnaireApplication->GetInvocateur(TypeInfo<TNotifOpenCloseBaseXi>()))
        invocateur->GetInvocation<TNotifOpenCloseBaseXi>()(FBaseXi, AOperation);
}

void TNetBase::SignalerResultat(IResultat* AResultat)
{
    if (FObservateurResultat)
        FObservateurResultat->SignalerResultat(this, AResultat);
}

// --- Proxies

void TNetBase::ChoisirProxies()
{
    // Distant proxies take precedence over local ones whenever a distant list exists.
    FProxiesCourants = FProxiesDistants ? FProxiesDistants.get() : FProxiesLocaux.get();
    // A copy leaves the in-memory base's list alone. A positive local counter gives that base the
    // local list, even while FProxiesCourants stays on the distant one.
    if (!ContientEtat(OptionNetBase_Copie) && FBaseXi)
        TSetupBaseXi::AffecterListeProxies(FBaseXi,
                                           FCompteurProxiesLocaux > 0 ? FProxiesLocaux.get() : FProxiesCourants);
}

void TNetBase::SetProxiesLocaux(TListeProxiesServicesInvocables* AListe)
{
    // Not just a shortcut: without it the old owner would free the very list being installed when
    // the function ends.
    if (AListe == FProxiesLocaux.get())
        return;
    // The in-memory base lets the old list go before it is freed.
    TObjetPossede<TListeProxiesServicesInvocables> ancienne = std::move(FProxiesLocaux);
    FProxiesLocaux.reset(AListe);
    ChoisirProxies();
}

// --- Collaborators

void TNetBase::SetTraducteurNom(INetTranslateurNomNetDonnee* ATraducteur)
{
    FTraducteurNom = ATraducteur;
}

void TNetBase::SetObservateurResultat(IObservateurResultatNetBase* AObservateur)
{
    FObservateurResultat = AObservateur;
}

void TNetBase::SetControleurEcriture(IControleurEcritureNetBase* AControleur)
{
    FControleurEcriture = AControleur;
}

} // namespace orv
