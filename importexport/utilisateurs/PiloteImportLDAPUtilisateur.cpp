/*
 * Drives a user import from an LDAP directory: it holds the connection settings, the class and
 * filter choices, two correspondences and the source object the preview and the import read.
 * Afficher or ChargerFormat fills the views from a format file; Connecter then creates FSource,
 * lists the object classes and reads the attributes. RafraichirApercu rebuilds the working
 * correspondence from the saved one, and Importer writes users with that working copy. FSource is
 * owned here and only lent to the simulation view, so the view's pointer has to be cleared before
 * the source goes away. FListage says that the source's field list must be read again before the
 * next preview.
 */
#include "importexport/utilisateurs/PiloteImportLDAPUtilisateur.h"

#include "foundation/GestionMessageSimple.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/Registre.h"
#include "importexport/ImportParTranches.h"
#include "importexport/utilisateurs/SupImportUtilisateurs.h"
#include "platform/text/Format.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

namespace {

// This key differs from the "Format Import" of the text-file window, so each window remembers its
// own last format.
const QString KCleFormatLDAP = QStringLiteral("Format Import Utilisateur");
const QString KFormatParDefautLDAP = QStringLiteral("Defaut_ImportUser.xml");
const QString KToutesClasses = QStringLiteral("(objectclass=*)");
constexpr int32_t KLignesApercu = 10;

} // namespace

// The view comes from CreerViewImportBaseUtilisateurs with its table already active, which the
// correspondence reading in the body needs. Both correspondences exist from here on, so the other
// methods use them without a null test.
TPiloteImportLDAPUtilisateur::TPiloteImportLDAPUtilisateur(std::function<void()> AActualiserOuvreur,
                                                           TypeFabriqueAnnuaireLdap AFabrique)
    : FActualiserOuvreur(std::move(AActualiserOuvreur)), FFabrique(std::move(AFabrique)),
      FVueBase(CreerViewImportBaseUtilisateurs()), FVueSimulation(std::make_unique<TViewImportSimulationLDAP>()),
      FCorrespondanceSauvee(std::make_unique<TCorrespondanceImport>(true)),
      FCorrespondanceTravail(std::make_unique<TCorrespondanceImport>(true))
{
    FFormat.LireLaCorrespondance(FVueBase.get(), FCorrespondanceSauvee.get());
}

TPiloteImportLDAPUtilisateur::~TPiloteImportLDAPUtilisateur()
{
    // Members are destroyed in reverse order of declaration: FSource goes before FVueSimulation,
    // which would otherwise be left holding a pointer to a destroyed source.
    FVueSimulation->FViewSource->FSource = nullptr;
}

QString TPiloteImportLDAPUtilisateur::NormaliserUrl(const QString& ASaisie)
{
    if (ASaisie.isEmpty())
        return QString();
    // An "LDAPS://" typed by the user is kept: dropping its "S" would turn a TLS link into another.
    QString schema = QStringLiteral("LDAP://");
    QString reste = ASaisie;
    if (reste.toUpper().startsWith(QStringLiteral("LDAPS://"))) {
        schema = QStringLiteral("LDAPS://");
        reste = reste.mid(8);
    } else if (reste.toUpper().startsWith(schema))
        reste = reste.mid(7);
    QString url = schema + reste;
    if (!url.endsWith(u'/'))
        url += u'/';
    return url;
}

// Blank text gives "(objectclass=*)". "uid=u1" and "(uid=u1)" both give
// "(&(objectclass=*)(uid=u1))". The result must not be passed in again, as it would be wrapped a
// second time; that is why FFiltreSaisi keeps the raw text.
QString TPiloteImportLDAPUtilisateur::FiltreRecherche(const QString& ASaisi)
{
    const QString saisi = ASaisi.trimmed();
    if (saisi.isEmpty())
        return KToutesClasses;
    // A filter typed with its own parentheses, "(uid=u1)", would become "((uid=u1))", which
    // directories refuse.
    if (saisi.startsWith(u'('))
        return QStringLiteral("(&") + KToutesClasses + saisi + u')';
    return QStringLiteral("(&") + KToutesClasses + u'(' + saisi + QStringLiteral("))");
}

// With "group" and "person" listed, choosing "person" gives index 1, so item 2; choosing both
// gives 0. A single chosen class that is not listed also gives 0, and no choice at all gives 1,
// the first listed class.
int TPiloteImportLDAPUtilisateur::ElementClasse(const QStringList& AClassesListees, const QStringList& AChoisies)
{
    if (AClassesListees.isEmpty())
        return -1;
    if (AChoisies.size() >= 2)
        return 0;
    if (AChoisies.size() == 1) {
        const qsizetype i = AClassesListees.indexOf(AChoisies.front());
        return i < 0 ? 0 : int(i) + 1;
    }
    return 1;
}

QStringList TPiloteImportLDAPUtilisateur::ElementsClasses() const
{
    if (FClassesListees.isEmpty())
        return {};
    // The multiple-choice line takes item 0 and shifts the classes by one, which is the + 1 of
    // ElementClasse. The two must change together.
    return QStringList{FicheImportLDAP_RS_SelectionMultiple()} + FClassesListees;
}

// Null when the active table is missing or is of another type; RafraichirApercu and Importer test
// for it.
TImportUtilisateurs* TPiloteImportLDAPUtilisateur::Import() const
{
    return dynamic_cast<TImportUtilisateurs*>(FVueBase->GetTable());
}

QString TPiloteImportLDAPUtilisateur::NomFormat() const
{
    // Only the last extension is removed: "a.b.xml" gives "a.b". EnregistrerFormat passes this
    // name on to decide whether the replacement must be confirmed.
    return QFileInfo(FCheminFormat).completeBaseName();
}

// FDossierStockage wins when set; next comes the folder given by the application information, and
// the home folder serves when that service is absent or answers false.
QString TPiloteImportLDAPUtilisateur::DossierStockage() const
{
    if (!FDossierStockage.isEmpty())
        return FDossierStockage;
    QString dossier;
    if (const Ref<IInformationApplication> information = GetInformationApplication())
        if (information->GetRepertoire(1, 3, dossier, QString(), 1))
            return dossier;
    return QDir::homePath();
}

void TPiloteImportLDAPUtilisateur::MontrerErreur(const QString& AMessage) const
{
    AfficherMessageSimple(true, AMessage, QString(), true, false, nullptr,
                          TypeBoutonsMessage{TypeBoutonMessage::BMS_OK}, GMS_NoticeErreur);
}

void TPiloteImportLDAPUtilisateur::DesactiverApercu()
{
    // The view lets go of the source before reset destroys it; the other order would leave it a
    // dangling pointer for a moment. FClassesListees is left as it is, so the class combo keeps
    // its items.
    FVueSimulation->FViewSource->FSource = nullptr;
    FVueSimulation->InitSimulation(nullptr);
    FSource.reset();
    FImportActif = false;
}

void TPiloteImportLDAPUtilisateur::Afficher()
{
    FCheminFormat = LireValeurSession(KCleFormatLDAP);
    if (FCheminFormat.isEmpty())
        FCheminFormat = QDir(DossierStockage()).filePath(KFormatParDefautLDAP);
    // The path is taken from the session or the default, and the session value is not written
    // here: only a save or a load by the user changes it.
    FFormat.LireLesParametresDImport(FCheminFormat, FVueBase.get(), true, FCorrespondanceSauvee.get(),
                                     FVueSimulation.get());
    DesactiverApercu();
    FModifie = false;
}

// The reverse of the copy EnregistrerFormat makes into the same view fields; a setting added to
// one belongs in the other.
TypeSaisieConnexionLDAP TPiloteImportLDAPUtilisateur::SaisieAffichee() const
{
    const TViewSourceImportLDAP& vue = VueSource();
    TypeSaisieConnexionLDAP s;
    s.URL = vue.FURLServeur;
    s.Racine = vue.FRacine;
    s.Login = vue.LoginEnClair();
    s.MotDePasse = vue.MotDePasseEnClair();
    s.Anonyme = vue.FAnonyme;
    s.MemoriserMdp = vue.FMemoPwd;
    s.Chiffrement = vue.FChiffrement;
    s.FichierAutorites = vue.FFichierAutorites;
    return s;
}

// The former source is dropped first, so a failed attempt cannot leave the window working on the
// previous connection. The three settings put on FSource after its construction must be there
// before ListerObjectClasses, its first use.
bool TPiloteImportLDAPUtilisateur::Connecter(const TypeSaisieConnexionLDAP& ASaisie)
{
    DesactiverApercu();
    try {
        FSource = std::make_unique<TSourceImportLDAP>(ASaisie.Login, TSecretLdap(ASaisie.MotDePasse),
                                                      NormaliserUrl(ASaisie.URL), ASaisie.Racine,
                                                      FiltreRecherche(FFiltreSaisi), FFabrique);
        FSource->FConnexionAnonyme = ASaisie.Anonyme;
        FSource->FChiffrement = ASaisie.Chiffrement;
        FSource->FFichierAutorites = ASaisie.FichierAutorites;
        QStringList classes;
        // Every entry of the subtree is read: off the thread that serves the protocol.
        ExecuterHorsFilPrincipal([&] { FSource->ListerObjectClasses(classes); });
        // The lambda fills this local list by reference, so the call must have finished by now.
        // The sorted order is the one ElementClasse numbers.
        classes.sort();
        FClassesListees = classes;
        FListage = true;
        FImportActif = true;
        FVueSimulation->FViewSource->FSource = FSource.get();
        LireDonnees();
    } catch (const std::exception& AException) {
        MontrerErreur(MessageException(AException));
        DesactiverApercu();
        return false;
    }
    return RafraichirApercu();
}

// Takes the classes and the filter from the view, replacing those held here, then works in a fixed
// order: filter, field list, columns of the saved correspondence, and last the format's links,
// which need those columns to attach to. FListage is cleared at the end so that the refresh which
// follows does not read the fields a second time.
void TPiloteImportLDAPUtilisateur::LireDonnees()
{
    if (!FSource)
        return;
    FClassesChoisies = VueSource().FObjet;
    FFiltreSaisi = VueSource().FFiltre;
    FSource->SetFiltre(FiltreRecherche(FFiltreSaisi));
    FSource->InitialiserListeChamps(FClassesChoisies);
    FSource->InitialiserCorrespondance(FCorrespondanceSauvee);
    FFormat.LireLaCorrespondance(FVueBase.get(), FVueSimulation.get(), FCorrespondanceSauvee.get());
    FListage = false;
}

bool TPiloteImportLDAPUtilisateur::RafraichirApercu()
{
    if (!FSource)
        return false;
    TImportUtilisateurs* import = Import();
    try {
        // In the view -1 means everything, while the source takes 0 for no limit; another value in
        // the view gives 10 entries.
        FSource->FNombreLignes = VueSource().FNombreLignesASimuler == -1 ? 0 : KLignesApercu;
        if (FListage) {
            FSource->InitialiserListeChamps(FClassesChoisies);
            FListage = false;
        }
        // Built aside and moved into the member only once complete: if the source throws while
        // giving its columns, the former working correspondence is still whole.
        auto travail = std::make_unique<TCorrespondanceImport>(true);
        FSource->InitialiserCorrespondance(travail);
        // The frame's columns take the links the format gave, column by column name.
        for (int i = 0; i < travail->NbChampsSources(); ++i) {
            const QString colonne = travail->GetChampSource(i);
            if (TChampImport* champ = FCorrespondanceSauvee->GetAssocie(colonne))
                travail->Associer(colonne, champ);
        }
        FCorrespondanceTravail = std::move(travail);
        // Nothing to show is not a failure: the preview is emptied, the import disabled, and the
        // answer is still true.
        if (FSource->GetNbChampsSources() == 0 || !import) {
            FVueSimulation->InitSimulation(nullptr);
            FImportActif = false;
            return true;
        }
        LancerApercu(*import, *FCorrespondanceTravail, *FSource, *FVueSimulation);
        // One linked column is enough to allow the import.
        FImportActif = FCorrespondanceTravail->NbChampsAssocies() > 0;
    } catch (const std::exception& AException) {
        FSource->FinaliserSource();
        MontrerErreur(MessageException(AException));
        return false;
    }
    FSource->FinaliserSource();
    return true;
}

void TPiloteImportLDAPUtilisateur::ChoisirClasses(const QStringList& AClasses)
{
    // Set before the early return, so even a choice that changes nothing makes the next refresh
    // read the fields again. The comparison below takes order into account: the same classes in
    // another order count as a new choice.
    FListage = true;
    if (AClasses.isEmpty() || AClasses == FClassesChoisies)
        return;
    FClassesChoisies = AClasses;
    if (FSource)
        FSource->SetFiltre(FiltreRecherche(FFiltreSaisi));
    RafraichirApercu();
    FModifie = true;
}

void TPiloteImportLDAPUtilisateur::AppliquerFiltre(const QString& ASaisi)
{
    FFiltreSaisi = ASaisi;
    if (FSource)
        FSource->SetFiltre(FiltreRecherche(FFiltreSaisi));
    RafraichirApercu();
    FModifie = true;
}

void TPiloteImportLDAPUtilisateur::ChangerAnonyme(bool AAnonyme)
{
    VueSource().FAnonyme = AAnonyme;
    FModifie = true;
}

void TPiloteImportLDAPUtilisateur::ChangerMemoriserMdp(bool AMemoriser)
{
    VueSource().FMemoPwd = AMemoriser;
    FModifie = true;
}

void TPiloteImportLDAPUtilisateur::ChangerToutVisualiser(bool ATout)
{
    VueSource().FNombreLignesASimuler = ATout ? -1 : KLignesApercu;
    FModifie = true;
    RafraichirApercu();
}

void TPiloteImportLDAPUtilisateur::ChangerFermerApresImport(bool AFermer)
{
    FVueSimulation->FOptionsFormat->FFermerApresAction = AFermer;
    FModifie = true;
}

void TPiloteImportLDAPUtilisateur::AssociationModifiee()
{
    // The mapping frame edits the working correspondence directly through its pointer, so the
    // count is taken again here; removing the last link disables the import.
    FImportActif = FSource && FCorrespondanceTravail->NbChampsAssocies() > 0;
    FModifie = true;
}

// The settings are copied into the view first because the writing takes them from there. The path,
// the session value and the dirty flag change only after a successful write. The saved
// correspondence is then read back, so that later previews start from the links just saved.
bool TPiloteImportLDAPUtilisateur::EnregistrerFormat(const QString& AFichier, const TypeSaisieConnexionLDAP& ASaisie,
                                                     const std::function<bool()>& AConfirmerRemplacement)
{
    if (!RemplacementFormatAccepte(AFichier, NomFormat(), AConfirmerRemplacement))
        return false;
    TViewSourceImportLDAP& vue = VueSource();
    vue.FURLServeur = NormaliserUrl(ASaisie.URL);
    vue.FRacine = ASaisie.Racine;
    vue.FLogin.SetEnClair(ASaisie.Login);
    vue.FLogin.FModeComparaison = ModeComparaisonExact;
    vue.FPwd.SetEnClair(ASaisie.MotDePasse);
    vue.FAnonyme = ASaisie.Anonyme;
    vue.FMemoPwd = ASaisie.MemoriserMdp;
    vue.FChiffrement = ASaisie.Chiffrement;
    vue.FFichierAutorites = ASaisie.FichierAutorites;
    vue.FObjet = FClassesChoisies;
    vue.FFiltre = FFiltreSaisi;
    if (!FFormat.EcrireLesParametresDImport(AFichier, FVueBase.get(), FCorrespondanceTravail.get(),
                                            FVueSimulation.get()))
        return false;
    FFormat.LireLaCorrespondance(FVueBase.get(), FVueSimulation.get(), FCorrespondanceSauvee.get());
    FCheminFormat = AFichier;
    EcrireValeurSession(KCleFormatLDAP, FCheminFormat);
    FModifie = false;
    return true;
}

bool TPiloteImportLDAPUtilisateur::ChargerFormat(const QString& AFichier)
{
    const bool lu = FFormat.LireLesParametresDImport(AFichier, FVueBase.get(), false, FCorrespondanceSauvee.get(),
                                                     FVueSimulation.get());
    FCheminFormat = AFichier;
    EcrireValeurSession(KCleFormatLDAP, FCheminFormat);
    FModifie = false;
    // The loaded format may name another server or other classes, so the old source no longer
    // matches it and the user has to connect again.
    DesactiverApercu();
    return lu;
}

// Needs a table, a source and at least one association; otherwise it returns at once with an error
// text, without a report box or a refresh of the opener. Past that point, success and failure both
// go through the clean-up at the end.
TypeResultatImportTexte TPiloteImportLDAPUtilisateur::Importer(IProgressionImport* AProgression)
{
    TypeResultatImportTexte resultat;
    TImportUtilisateurs* import = Import();
    if (!import || !FSource || !FImportActif) {
        resultat.Erreur = Format(EcrImportAsciiUtilisateur_RS_ImportInterrompu_S(), {QString()});
        return resultat;
    }
    try {
        import->PreparerImport(FVueSimulation->FOptionsFormat.get());
        // Lifts the limit of 10 the preview may have left; RafraichirApercu sets its own again at
        // each call.
        FSource->FNombreLignes = 0;
        // Directory values are taken as they are: a correction would change what was read.
        FCorrespondanceTravail->FAutoCorrection = false;
        // The directory is read on a worker; the rows are written here, in slices.
        LancerImportParTranches(*import, *FSource, *FCorrespondanceTravail, import->HandlerComptage(), AProgression);
        resultat.Reussi = true;
        resultat.Rapport = import->RecupererRapportFinal();
        AfficherMessageSimple(true, resultat.Rapport, EcrImportAsciiUtilisateur_RS_TitreRapport(), true, false, nullptr,
                              TypeBoutonsMessage{TypeBoutonMessage::BMS_OK}, GMS_Notice);
        resultat.Fermer = FVueSimulation->FOptionsFormat->FFermerApresAction;
    } catch (const std::exception& AException) {
        // The entries before the failure are written: the report says which.
        resultat.Erreur = MessageException(AException);
        resultat.Rapport = import->RecupererRapportFinal();
        AfficherMessageSimple(true,
                              resultat.Rapport + QStringLiteral("\r\n\r\n") +
                                  Format(EcrImportAsciiUtilisateur_RS_ImportInterrompu_S(), {resultat.Erreur}),
                              EcrImportAsciiUtilisateur_RS_TitreRapport(), true, false, nullptr,
                              TypeBoutonsMessage{TypeBoutonMessage::BMS_OK}, GMS_NoticeErreur);
    }
    // Reached after a success as after a reported failure. The progress object belongs to the
    // caller, so the source must not keep it after this call, and the correction switched off for
    // the import is restored on the correspondence the preview shares.
    FSource->FinaliserSource();
    FSource->FProgression = nullptr;
    FCorrespondanceTravail->FAutoCorrection = true;
    if (FActualiserOuvreur)
        FActualiserOuvreur();
    return resultat;
}

} // namespace orv
