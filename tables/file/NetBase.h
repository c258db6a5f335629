#pragma once
// The database object: binds an in-memory base to one database file, keeps the named data items
// the file stores (one per table, and the others), and reads, converts, patches and writes the
// base, telling every step to its subscribers. It carries three versions: the data's (what the
// tables hold), the file's (what the file said when read, or was created with) and the written
// one (the data's at the last full write).
//
// Its customisation, when it has one, supplies its collaborators: serialisation context, file
// object, work session, formatter classes, patches, post-read checker and verifier; without
// one, the steps that would call them are skipped. A base is made through Creer<T>(): the steps
// that call the customisation and the descendant run after its construction.

#include "foundation/AssociationStringObject.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtti/Methode.h"
#include "serialisation/Erreur.h"
#include "tables/file/I_NetBase.h"
#include "tables/file/I_OuvertureNetBase.h"
#include "tables/file/I_PersonnalisationNetBase.h"
#include "tables/memory/BaseXi.h"

#include <QStringList>
#include <boost/describe/enum.hpp>
#include <memory>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(NetBase_RS_ErreurLectureBase, u"Erreur lecture base")
ORV_RESOURCESTRING(NetBase_RS_ErreursLireBaseDepuisStream, u"Erreurs LireBaseDepuisStream")
ORV_RESOURCESTRING(NetBase_RS_ErreurEcritureBase, u"Erreur écriture base")
ORV_RESOURCESTRING(NetBase_RS_PatchsCorrectifs, u"PATCHS CORRECTIFS")
ORV_RESOURCESTRING(NetBase_RS_ConversionBase, u"Conversion de la base de %s en %s")
ORV_RESOURCESTRING(NetBase_RS_LectureBase, u"Lecture de la base %s")
ORV_RESOURCESTRING(NetBase_RS_ExceptionAccesParametresUtilisateurs_S,
                   u"Exception (%s) en accédant aux fichiers des paramètres utilisateurs.")
ORV_RESOURCESTRING(NetBase_RS_ExceptionLectureParametresUtilisateurs_S,
                   u"Exception (%s) en lisant le flux des paramètres utilisateurs.")
ORV_RESOURCESTRING(NetBase_RS_ErreursVerificationsFinLecture,
                   u"---------------------------------------\r\nERREURS VERIFICATIONS FIN LECTURE")
ORV_RESOURCESTRING(NetBase_RS_ChargementParametresUtilisateur, u"Chargement des paramètres utilisateur")
ORV_RESOURCESTRING(NetBase_RS_EnregistrementParametresUtilisateurs, u"Enregistrement des paramètres utilisateurs")
ORV_RESOURCESTRING(NetBase_RS_EcritureParametresUtilisateurs_SS,
                   u"Les paramètres utilisateurs n'ont pas pu être écrits dans %s : %s")

class TNetBase;
class TNetXi;
class TCustomNetDonnee;
class TDictionnaireConvertisseurs;
class TLectureEcritureCommandesModifications;
class TListeProxiesServicesInvocables;
class TGestionnaireInvocateursMultiples;
struct IFichierNetBase;
struct IFournisseurFluxLecture;
struct IListeNetFormatterClass;
struct IContexteSerialisation;
struct INetTranslateurNomNetDonnee;
struct ISessionDeTravail;
struct IProgression;
struct IBinaryFormatter;

enum class TypeEvenementNetBase : uint8_t {
    evt_NomBaseChange,
    evt_ChargementBaseChange,
    evt_AvantLectureDonnees,
    evt_FinLectureDonnees,
    evt_FinLectureBase,
    evt_FinLectureParametresUtilisateurs,
    evt_DebutEnregistrerSous,
    evt_FinEnregistrerSous,
    evt_DebutEnregistrer,
    evt_FinEnregistrer,
    evt_AvantEcritureBase,
    evt_AvantFermetureBase,
    evt_DestructionBase,
    evt_ReussiteEcritureBase,
    evt_EchecEcritureBase
};
BOOST_DESCRIBE_ENUM(TypeEvenementNetBase, evt_NomBaseChange, evt_ChargementBaseChange, evt_AvantLectureDonnees,
                    evt_FinLectureDonnees, evt_FinLectureBase, evt_FinLectureParametresUtilisateurs,
                    evt_DebutEnregistrerSous, evt_FinEnregistrerSous, evt_DebutEnregistrer, evt_FinEnregistrer,
                    evt_AvantEcritureBase, evt_AvantFermetureBase, evt_DestructionBase, evt_ReussiteEcritureBase,
                    evt_EchecEcritureBase)

// The database events, told to the handlers registered with the base's event invoker manager.
using TEvenementNetBase = TMethode<void(TNetBase*, TypeEvenementNetBase)>;
ORV_NOM_TYPE(TEvenementNetBase, "TEvenementNetBase")

enum class TypeOperationOuverture : uint8_t {
    cNotifAvantOuverture,
    cNotifApresOuverture,
    cNotifAvantFermeture,
    cNotifApresFermeture
};
BOOST_DESCRIBE_ENUM(TypeOperationOuverture, cNotifAvantOuverture, cNotifApresOuverture, cNotifAvantFermeture,
                    cNotifApresFermeture)

// The in-memory base around its reads and closings, told through the application's invoker
// manager.
using TNotifOpenCloseBaseXi = TMethode<void(TBaseXi*, TypeOperationOuverture)>;
ORV_NOM_TYPE(TNotifOpenCloseBaseXi, "TNotifOpenCloseBaseXi")

// Told the error result (nil for none) of each read and each write.
struct IObservateurResultatNetBase : IInterface
{
    static constexpr TGUID IID = "{3EC1DD9B-02FA-4032-9102-8460E826E2E4}"_guid;
    virtual void SignalerResultat(TNetBase* ABase, IResultat* AResultat) = 0;

protected:
    ~IObservateurResultatNetBase() = default;
};

// Told after each full write while commands are written to the file, and when their writing is
// switched on.
struct IControleurEcritureNetBase : IInterface
{
    static constexpr TGUID IID = "{D1BBC6B1-45F0-4897-AFBE-BE33DCBF8FD3}"_guid;
    virtual void SignalerEcriture(TNetBase* ABase) = 0;

protected:
    ~IControleurEcritureNetBase() = default;
};

class TNetBase : public TObjetInterfacable, public IInfosNetBase, public IControleBase, public IBaseDeDonnees
{
    ORV_CLASSE(TNetBase, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInfosNetBase, IControleBase, IBaseDeDonnees)
public:
    // Instantiators make their base through the class.
    using ConstructeurVirtuel = TNetBase*(uint32_t, TGestionnaireInvocateursMultiples*, IPersonnalisationNetBase*,
                                          uint32_t, TBaseXi*);

    // Freed by its owner. ATemporaire: nonzero for a temporary base; AGestionnaireApplication
    // (not owned) carries the open/close notifications of the in-memory base; AOptions: the
    // option bits of the states-and-options set; ABaseXi: the tables, not owned.
    explicit TNetBase(uint32_t ATemporaire = 0, TGestionnaireInvocateursMultiples* AGestionnaireApplication = nullptr,
                      IPersonnalisationNetBase* APersonnalisation = nullptr, uint32_t AOptions = 0,
                      TBaseXi* ABaseXi = nullptr);
    ~TNetBase() override;
    // Attaches the in-memory base, then builds the collaborators of the customisation.
    void AfterConstruction() override;
    // Frees the items and tells evt_DestructionBase.
    void BeforeDestruction() override;

    // --- The steps descendants refine.
    virtual bool EstChargee();
    virtual void SetBaseXi(TBaseXi* ABase);
    virtual void AvantLectureDonnees(Ref<IErreur>& AErreur);
    virtual void ApresLectureDonnees(IProgression* AProgression, Ref<IErreur>& AErreur);
    virtual void FinChargement() {}
    // Creates the data items of the data version; here only ApresCreationNetDonnees.
    virtual void CreerNetDonnees();
    virtual void ApresCreationNetDonnees() {}
    // Takes the source's base kind and, when the extensions differ, its file's extension.
    virtual void CopierParametresDe(TNetBase* ASource);
    virtual void TraiterEvenement(TypeEvenementNetBase AEvenement, Ref<IErreur>& AErreur);
    virtual bool AvecParametresUtilisateurs(bool ALecture);
    virtual bool AvecInitialisationParametresUtilisateurs() { return true; }
    virtual bool AvantChargement(int32_t) { return true; }
    virtual bool ControlerApresChargement(const TypeVersion&, int32_t, IProgression*) { return true; }
    // Whether the commands that follow the image of a file to convert are replayed, through the
    // items of the file's version, before the conversion: False here, where such a file is
    // refused (EExceptionLectureCommandesSurConversion). A base whose older items read the
    // commands of their own version answers True.
    virtual bool RejoueCommandesAvantConversion() const { return false; }
    // The version new and converted bases get: the application's here.
    TypeVersion GetVersionApplication() override;
    // Whether a file written under that product name is this base's: the application version's
    // name, ignoring case, here.
    virtual bool EstNomProduitAccepte(const QString& ANomProduit);
    // The item of AClasseNetTable (a TNetXi class, nil for none) over the table of ATableClass,
    // created and registered when the data version reaches ANumeros; otherwise the table, when
    // there is one, gets a delegate that only gives identifiers, and nil is answered.
    virtual TNetXi* InstancierNetTable(TClass AClasseNetTable, TClassXiCS ATableClass, TOpenArray<uint8_t> ANumeros,
                                       const QString& ANom);
    // The in-memory base emptied for a new or re-read base.
    virtual void PreparerBaseVide();
    // The whole read from ASource (see IFournisseurFluxLecture); raises EExceptionAbandonLecture.
    virtual void Lire(IFournisseurFluxLecture* ASource, IProgression* AProgression, Ref<IErreur>& AErreur);
    // A full write to the base's own file (ADestination nil) or into a formatter. Raises
    // EExceptionEcritureFichier.
    virtual void Ecrire(IFormatter* ADestination, IProgression* AProgression, Ref<IErreur>& AErreur);
    virtual void LireParametresUtilisateurs(IFormatter*, IProgression*) {}
    virtual void InitialiserParametresUtilisateurs(Ref<IErreur>& AErreur) { AErreur = nullptr; }
    virtual void EcrireParametresUtilisateurs(IFormatter*, Ref<IErreur>& AErreur) { AErreur = nullptr; }
    virtual void ApresLectureParametresUtilisateurs(Ref<IErreur>& AErreur) { AErreur = nullptr; }
    // The user's parameter and print files, beside the base in <folder>/<name>/UTILISATEURS/, named
    // from the three user-key numbers in upper-case hexadecimal (0A_0000001F_03.util). A file
    // of the older form without AK3 is moved to the new name on the way, never over a file
    // already there.
    virtual void GetNomFichierParametresUtilisateur(uint8_t AK1, int32_t AK2, QString& ANom, uint8_t AK3);
    virtual void GetNomFichierImpression(uint8_t AK1, int32_t AK2, QString& ANom, uint8_t AK3);
    // False on an error of the file object, which keeps its name.
    virtual bool SetNomFichier(const QString& AChemin, bool ASansFichier);
    bool EstTemporaire() override { return FTemporaire != 0; }

    // --- Reading.
    // Lire, then the result observer told the error result.
    void LireEtSignaler(IFournisseurFluxLecture* ASource, IProgression* AProgression, Ref<IErreur>& AErreur);
    // The base from one stream field of AFormateur; the user parameters from
    // AFormateurParametres when given.
    void LireBaseDepuisStream(IBinaryFormatter* AFormateur, IFormatter* AFormateurParametres, Ref<IErreur>& AErreur,
                              IProgression* AProgression);
    void MessageProgressionLecture(IProgression* AProgression);
    // A new empty base of the application's version, shaped by AParametrage when given; with
    // AComplete it is loaded. A failure closes the base.
    void NouvelleBase(IParametrageCreationBase* AParametrage, bool AComplete, Ref<IErreur>& AErreur);
    void NouvelleBase(bool AComplete, Ref<IErreur>& AErreur) { NouvelleBase(nullptr, AComplete, AErreur); }

    // --- Per-user files.
    // <folder>/<name, trimmed>/UTILISATEURS/ for the base's file.
    QString GetDossierUtilisateurs() const;
    // Reads the user's parameter file, then TraiterParametresUtilisateurs; answers its errors.
    [[nodiscard]] Ref<IErreur> LireParametresUtilisateurFichier(uint8_t AK1, int32_t AK2, IProgression* AProgression,
                                                                uint8_t AK3);
    void TraiterParametresUtilisateurs(IFormatter* AFormateur, IProgression* AProgression, Ref<IErreur>& AErreur,
                                       IResultat* AErreurPrealable);
    // Writes the parameters to the user's file through a safe rewrite. Raises
    // EExceptionEcritureFichier with the reason when they cannot be written: the callers that
    // go on after it report it.
    void EcrireParametresUtilisateurFichier(uint8_t AK1, int32_t AK2, IProgression* AProgression, uint8_t AK3);
    void EcrireFichierParametresUtilisateur(const QString& ANom, IProgression* AProgression);

    // --- Versions.
    // ADuFichier: the version is the file's (a read follows); see the versions above.
    void SetVersion(const TypeVersion& AVersion, bool ADuFichier);
    TypeVersion GetVersion() override { return FVersion; }
    TypeVersion GetVersionFichier() override { return FVersionFichier; }
    const TypeVersion& GetVersionEcrite() const { return FVersionEcrite; }

    // --- After a read.
    void CorrigerBase(Ref<IErreur>& AErreur);
    void ControlerBase(Ref<IErreur>& AErreur);
    // The customisation's verifier, in place of the previous one, joined to the verification
    // service.
    void AttacherVerificateur();
    void DetacherVerificateur();
    TObject* GetVerificateur() const { return FVerificateur.get(); }
    // The verifier asked to check the base just read (mode 0x0C, plus 1 while the Control key
    // is down); answers its errors under the end-of-read heading, nil without a verifier that
    // supports IVerifiable.
    [[nodiscard]] Ref<IErreur> VerifierFinLecture();
    // Whether the Control key is held down; none in service mode and in tests. Set by the
    // application that has a keyboard.
    static void SetEtatToucheControle(bool (*AFonction)());
    void AjouterControleurPostLecture(IControleurPostLecture* AControleur);
    void AjouterControleurPreEcriture(IControleurPreEcriture* AControleur);
    // Each post-read controller in order; the first failure goes on. Answers what each one
    // found, in order (nil where it found nothing).
    [[nodiscard]] std::vector<Ref<IErreur>> ExecuterControleursPostLecture();
    void ExecuterControleursPreEcriture();

    // --- Identity.
    void NouvelIdentifiant();
    // Empty with option 13.
    QString GetIdentifiant() const;
    void SetIdentifiant(const QString& AIdentifiant) { FIdentifiant = AIdentifiant; }
    uint32_t GetDrapeauxEntete() const { return FDrapeauxEntete; }
    void SetDrapeauxEntete(uint32_t ADrapeaux) { FDrapeauxEntete = ADrapeaux; }
    uint8_t GetGenreBase() const { return FGenreBase; }
    void SetGenreBase(uint8_t AGenre) { FGenreBase = AGenre; }
    const QString& GetNomFichier() const { return FNomFichier; }

    // --- Data items.
    // Registers the item under its name (owning it), among the tables when it is a table item,
    // and with the file object. An item already under that name is freed.
    void AjouterNetDonnee(TCustomNetDonnee* ADonnee);
    void ViderNetDonnees();
    // Through the name translator while a file is read; nil when none.
    TCustomNetDonnee* GetNetDonneeParNom(const QString& ANomDonnee);
    TNetXi* GetNetTableParNum(int32_t AIndice) const;
    TNetXi* GetNetTableParNom(const QString& ANomTable);
    int32_t NombreNetTables() const { return int32_t(FTables.size()); }
    int32_t NombreNetDonnees() const;

    // --- States and options.
    void EntrerEtat(int AEtat);
    void SortirEtat(int AEtat);
    uint32_t GetEtats() override { return FEtats; }
    bool ContientEtat(int AEtat) const { return ContientEtatNetBase(FEtats, AEtat); }

    // --- Events.
    void Signaler(TypeEvenementNetBase AEvenement);
    // Where TEvenementNetBase handlers register; owned.
    TGestionnaireInvocateursMultiples* GetGestionnaireEvenements() const { return FGestionnaireEvenements.get(); }

    // --- Proxies.
    void ChoisirProxies();
    // Takes the list, freeing the previous one.
    void SetProxiesLocaux(TListeProxiesServicesInvocables* AListe);
    TListeProxiesServicesInvocables* GetProxiesLocaux() const { return FProxiesLocaux.get(); }
    TListeProxiesServicesInvocables* GetProxiesCourants() const { return FProxiesCourants; }

    // --- Collaborators.
    const Ref<IFichierNetBase>& GetFichier() const { return FFichier; }
    TBaseXi* GetBaseXi() const { return FBaseXi; }
    const Ref<IPersonnalisationNetBase>& GetPersonnalisation() const { return FPersonnalisation; }
    const Ref<IContexteSerialisation>& GetContexteSerialisation() const { return FContexteSerialisation; }
    const Ref<IListeNetFormatterClass>& GetListeNetFormatterClass() const { return FListeNetFormatterClass; }
    const Ref<ISessionDeTravail>& GetSessionDeTravail() const { return FSessionDeTravail; }
    // Serialises the base's commands and replays those received; nil without formatter classes.
    TLectureEcritureCommandesModifications* GetLectureEcritureCommandes() const
    {
        return FLectureEcritureCommandes.get();
    }
    // Set while a file is read.
    void SetTraducteurNom(INetTranslateurNomNetDonnee* ATraducteur);
    TDictionnaireConvertisseurs* GetConvertisseurs() const { return FConvertisseurs.get(); }
    void SetObservateurResultat(IObservateurResultatNetBase* AObservateur);
    void SetControleurEcriture(IControleurEcritureNetBase* AControleur);

    // --- IInfosNetBase and IControleBase.
    uint32_t GetMarqueurTemporaire() override { return FTemporaire; }
    bool EstLectureFlux() override;
    bool GetDrapeauEntete0() override { return (FDrapeauxEntete & 1) != 0; }
    bool GetDrapeauEntete1() override { return (FDrapeauxEntete & 2) != 0; }
    void SetDrapeauEntete0(bool AValeur) override;
    void SetDrapeauEntete1(bool AValeur) override;
    bool GetJournalisation() override { return FJournalisation; }
    void SetJournalisation(bool AValeur) override { FJournalisation = AValeur; }
    bool GetEcritureCommandes() override { return FEcritureCommandes; }
    void SetEcritureCommandes(bool AValeur) override;

    // --- The file set: writing, copies, closing.
    // A full write to the base's own file between evt_DebutEnregistrer and evt_FinEnregistrer;
    // with AGenreEcriture 2 (or 1 when the base keeps them) the user's parameter file too,
    // whose failure is added to AErreur without failing the write.
    void Enregistrer(uint8_t AK1, int32_t AK2, uint8_t AK3, Ref<IErreur>& AErreur, uint8_t AGenreEcriture,
                     IProgression* AProgression);
    // Ecrire, then the result observer and evt_ReussiteEcritureBase, or evt_EchecEcritureBase
    // and the failure raised.
    void EcrireEtNotifier(IFormatter* ADestination, IProgression* AProgression, Ref<IErreur>& AErreur);
    // A copy of the base under ANouveauNom, with the associated files chosen by extension
    // (AExtensions[0..AHautExtensions], listed with AInclure clear, left out with it set) and
    // the per-user folder; the base itself stays as it is. The file under ANouveauNom is
    // replaced only by a whole copy. AErreur is empty on success.
    void EnregistrerSous(const QString& ANouveauNom, const QStringList& AExtensions, Ref<IErreur>& AErreur,
                         bool ASupprimerMemeNom, bool AAvecFichiersUtilisateurs, bool AInclure,
                         int32_t AHautExtensions);
    // The same with no associated file.
    void CopierSous(const QString& ANouveauNom, bool ASupprimerMemeNom, Ref<IErreur>& AErreur);
    // A base of the same class over the same tables, which writes them without touching them.
    [[nodiscard]] TObjetPossede<TNetBase> CreerCopie();
    void PrendreSource(TNetBase* ASource);
    TNetBase* GetSource() const { return FSource; }
    // The full names of the files that go with base ANom (see EnregistrerSous), AFichier's own
    // left out.
    [[nodiscard]] QStringList ListerFichiersAssocies(const QString& ANom, const QStringList& AExtensions,
                                                     IFichierNetBase* AFichier, bool AAvecFichiersUtilisateurs,
                                                     bool AInclure, int32_t AHautExtensions);
    // Each listed file of base ASource copied beside base ADestination, at the same place.
    void CopierFichiersAssocies(const QString& ASource, const QString& ADestination, const QStringList& AListe,
                                Ref<IErreur>& AErreur);
    // The base file, then (when it is gone) the per-user files; True when no base file remains.
    virtual bool SupprimerFichiersMemeNom();
    bool SupprimerFichier();
    // Writes the user's parameters when asked and the base keeps them (a failure is traced),
    // then FermerBase.
    virtual void Fermer(bool AEcrireParametres, uint8_t AK1, int32_t AK2, uint8_t AK3, IProgression* AProgression);
    // The base unloaded and its tables emptied, told around to the in-memory base's subscribers.
    void FermerBase();
    virtual void Decharger();
    void FermerFichier();
    bool FichierOuvert();
    // The file open and reachable, opened again in its mode when it was lost.
    bool Reouvrir();
    // The whole base file as one stream field of AFormateur. Raises EExceptionEcritureFichier.
    void EcrireDansFlux(IBinaryFormatter* AFormateur, bool AReouvrir);
    // The base file without the data items named in ANomsExclus, as one stream field of
    // ADestination: a copy of its sections, the base header counting what is left. A file whose
    // sections cannot be mapped goes whole instead. Raises EExceptionFormatFichierInconnu when no
    // formatter class knows the file, EExceptionEcritureFichier when it cannot be reached.
    void EcrireDansFluxSansTables(const QStringList& ANomsExclus, IBinaryFormatter* ADestination);
    void SauverCourants();
    virtual void RestaurerCourants();
    bool EstClient() override { return false; }
    bool DebutAcces() override;
    // Raises EExceptionArretServeurNecessaire, the base closed, when the flush fails.
    void FinAcces() override;
    bool EstOccupee() const { return FOccupee; }

    // --- The file set: opening and creation.
    // Opens the existing base ANomFichier in the first of AModes that can be obtained (the
    // customisation's modes when empty). Raises EExceptionNet for a file it cannot identify
    // or of a later version, and what the read raises; a failure leaves the base closed.
    void Ouvrir(const QString& ANomFichier, const TypeModesOuvertureFichier& AModes, Ref<IErreur>& AErreur,
                IDemandeRecuperationBackup* ARecuperation, IGestionResultatVerrouillageFichier* AGestionVerrouillage,
                uint8_t AK1, int32_t AK2, uint8_t AK3, IProgression* AProgression);
    // A new base written to ANomFichier, read back and written again. An existing file keeps
    // its content until the new one is complete; a failure leaves the base closed.
    void Creer(const QString& ANomFichier, const TypeModesOuvertureFichier& AModes, Ref<IErreur>& AErreur,
               IGestionResultatVerrouillageFichier* AGestionVerrouillage, uint8_t AK1, int32_t AK2, uint8_t AK3,
               IProgression* AProgression, IParametrageCreationBase* AParametrageCreation);
    // The identification code of ANom (see IListeNetFormatterClass::IdentifierFichier), its
    // kind, version and class.
    int32_t IdentifierFichier(const QString& ANom, uint8_t& AGenre, TypeVersion& AVersion, TClass& AClasse);
    // Raises EExceptionNet unless VerifierVersionFichier accepts the identified file.
    void ControlerIdentification(int32_t ACode, uint8_t AGenre, const TypeVersion& AVersion, TClass AClasse);
    // 1 accepts the file, -1 refuses it with AErreur, 0 leaves the code to decide (which
    // accepts no file): a later version than the application's is refused here.
    virtual int32_t VerifierVersionFichier(IListeNetFormatterClass* AListe, int32_t ACode, Ref<IErreur>& AErreur,
                                           uint8_t AGenre, const TypeVersion& AVersion, TClass AClasse);
    virtual void OuvrirFichiers(const TypeModesOuvertureFichier& AModes,
                                IGestionResultatVerrouillageFichier* AGestionVerrouillage,
                                IDemandeRecuperationBackup* ARecuperation);
    virtual void CreerBase(const QString& ANom, const TypeModesOuvertureFichier& AModes, Ref<IErreur>& AErreur,
                           IGestionResultatVerrouillageFichier* AGestionVerrouillage, uint8_t AK1, int32_t AK2,
                           uint8_t AK3, IProgression* AProgression);
    virtual void ApresEchecOuverture() {}
    TypeModeOuvertureFichier GetModeObtenu() const { return FModeObtenu; }
    void SetGestionVerrouillage(IGestionResultatVerrouillageFichier* AGestion) { FGestionVerrouillage = AGestion; }
    const Ref<IGestionResultatVerrouillageFichier>& GetGestionVerrouillage() const { return FGestionVerrouillage; }
    void SetGestionRelectureConversion(IGestionRelectureConversion* AGestion) { FGestionRelecture = AGestion; }
    void SetConversionForceeAutorisee(bool AValeur) { FConversionForceeAutorisee = AValeur; }
    // Whether the Shift key is held down (a forced conversion when the base allows it); none in
    // service mode and in tests. Set by the application that has a keyboard.
    static void SetEtatToucheMajuscule(bool (*AFonction)());

protected:
    // Called by FinAcces before the pending commands are flushed: a base with transactions
    // gives up those still open there.
    virtual void AnnulerTransactionsOuvertes() {}
    // While above 0 the in-memory base works with the local proxies.
    int32_t FCompteurProxiesLocaux = 0;

private:
    // Every item freed, then the data items created again for the data version.
    void RecreerNetDonnees();
    void NotifierBaseXi(TypeOperationOuverture AOperation);
    // The read sequence, its failures turned into EExceptionAbandonLecture; answers the errors
    // gathered by the steps that went on.
    [[nodiscard]] Ref<IErreur> LireSequence(IFournisseurFluxLecture* ASource, IProgression* AProgression);
    void SignalerResultat(IResultat* AResultat);
    void Nettoyer();

    TGestionnaireInvocateursMultiples* FGestionnaireApplication;
    std::unique_ptr<TGestionnaireInvocateursMultiples> FGestionnaireEvenements;
    TObjetPossede<TObject> FVerificateur;
    Ref<ISessionDeTravail> FSessionDeTravail;
    Ref<IFichierNetBase> FFichier;
    bool FJournalisation = false;
    bool FEcritureCommandes = false;
    Ref<IControleurEcritureNetBase> FControleurEcriture;
    Ref<IContexteSerialisation> FContexteSerialisation;
    Ref<IObservateurResultatNetBase> FObservateurResultat;
    TObjetPossede<TLectureEcritureCommandesModifications> FLectureEcritureCommandes;
    uint32_t FEtats;
    QString FIdentifiant;
    uint32_t FDrapeauxEntete = 0;
    Ref<INetTranslateurNomNetDonnee> FTraducteurNom;
    TObjetPossede<TDictionnaireConvertisseurs> FConvertisseurs;
    std::vector<Ref<IControleurPostLecture>> FControleursPostLecture;
    std::vector<Ref<IControleurPreEcriture>> FControleursPreEcriture;
    TBaseXi* FBaseXi = nullptr;
    Ref<IPersonnalisationNetBase> FPersonnalisation;
    // The customisation given, kept until the collaborators are built (a copy keeps none).
    Ref<IPersonnalisationNetBase> FPersonnalisationConstruction;
    TBaseXi* FBaseXiConstruction;
    Ref<IListeNetFormatterClass> FListeNetFormatterClass;
    uint32_t FTemporaire;
    TObjetPossede<TListeProxiesServicesInvocables> FProxiesLocaux;
    TObjetPossede<TListeProxiesServicesInvocables> FProxiesDistants;
    TListeProxiesServicesInvocables* FProxiesCourants = nullptr;
    TypeVersion FVersion;
    TypeVersion FVersionFichier;
    TypeVersion FVersionEcrite;
    uint8_t FGenreBase = 0;
    QString FNomFichier;
    std::unique_ptr<TAssociationStringObject> FDonneesParNom;
    std::vector<TNetXi*> FTables;
    bool FNettoyee = false;

    // The file set.
    void LireOuverture(const TypeModesOuvertureFichier& AModes, Ref<IErreur>& AErreur,
                       IDemandeRecuperationBackup* ARecuperation,
                       IGestionResultatVerrouillageFichier* AGestionVerrouillage, uint8_t AK1, int32_t AK2, uint8_t AK3,
                       IProgression* AProgression);
    void LireFichierCree(uint8_t AK1, int32_t AK2, uint8_t AK3, IProgression* AProgression, Ref<IErreur>& AErreur);
    bool FOccupee = false;
    Ref<IGestionResultatVerrouillageFichier> FGestionVerrouillage;
    Ref<IGestionRelectureConversion> FGestionRelecture;
    TNetBase* FSource = nullptr;
    TypeModeOuvertureFichier FModeObtenu = TypeModeOuvertureFichier::GOF_Aucun;
    bool FConversionForceeAutorisee = false;
};

} // namespace orv
