#pragma once
// The rules of the LDAP user import window, without the window: the server's URL, the search
// filter, the object classes offered and chosen, the connection, the reading of the attributes,
// the preview, the format file (the session value "Format Import Utilisateur",
// "Defaut_ImportUser.xml" by default) and the import with its report. The window hands over what
// its edits hold and shows what the driver says; messages go through the simple-message handlers.
#include "importexport/ImportExportSauvegardeFormat.h"
#include "importexport/utilisateurs/ImportLDAP.h"
#include "importexport/utilisateurs/PiloteImportAsciiUtilisateur.h"

namespace orv {

ORV_RESOURCESTRING(FicheImportLDAP_RS_SelectionMultiple, u"-- Sélection multiple --")
ORV_RESOURCESTRING(FicheImportLDAP_RS_ConnexionEnCours, u"Connexion au LDAP...")
ORV_RESOURCESTRING(FicheImportLDAP_RS_LectureEnCours, u"Lecture des données du LDAP...")

// What the connection edits hold.
struct TypeSaisieConnexionLDAP
{
    QString URL;
    QString Racine;
    QString Login;
    QString MotDePasse;
    bool Anonyme = true;
    bool MemoriserMdp = false;
    TypeChiffrementLdap Chiffrement = TypeChiffrementLdap::StartTLS;
    QString FichierAutorites;
};

class TPiloteImportLDAPUtilisateur
{
public:
    explicit TPiloteImportLDAPUtilisateur(std::function<void()> AActualiserOuvreur = {},
                                          TypeFabriqueAnnuaireLdap AFabrique = CreerAnnuaireLdap);
    ~TPiloteImportLDAPUtilisateur();
    TPiloteImportLDAPUtilisateur(const TPiloteImportLDAPUtilisateur&) = delete;
    TPiloteImportLDAPUtilisateur& operator=(const TPiloteImportLDAPUtilisateur&) = delete;

    // The edit's text as the URL the window shows: the scheme in capitals ("LDAP://", or
    // "LDAPS://" kept), a final "/"; empty stays empty.
    static QString NormaliserUrl(const QString& ASaisie);
    // "(objectclass=*)" alone, or joined with the typed filter: a bare one is put in
    // parentheses, one already in parentheses is taken as it is.
    static QString FiltreRecherche(const QString& ASaisi);
    // The class combo's item for the chosen classes: 0 "-- Sélection multiple --", k + 1 the
    // class k of the listed ones; -1 when the combo is empty (no class listed).
    static int ElementClasse(const QStringList& AClassesListees, const QStringList& AChoisies);

    // Where the default format lives; empty: the user's application folder.
    QString FDossierStockage;

    TViewImportBaseUtilisateurs& VueBase() const { return *FVueBase; }
    TViewImportSimulationLDAP& VueSimulation() const { return *FVueSimulation; }
    TViewSourceImportLDAP& VueSource() const { return FVueSimulation->VueLDAP(); }
    TImportUtilisateurs* Import() const;
    TSourceImportLDAP* Source() const { return FSource.get(); }
    // The associations the mapping frame edits and the import uses.
    TCorrespondanceImport* CorrespondanceTravail() const { return FCorrespondanceTravail.get(); }
    TCorrespondanceImport* CorrespondanceSauvee() const { return FCorrespondanceSauvee.get(); }
    const QStringList& ClassesListees() const { return FClassesListees; }
    const QStringList& ClassesChoisies() const { return FClassesChoisies; }
    int ElementClasseCourant() const { return ElementClasse(FClassesListees, FClassesChoisies); }
    QStringList ElementsClasses() const;
    bool ApercuActif() const { return bool(FSource); }
    bool ImportActif() const { return FImportActif; }
    bool EstModifie() const { return FModifie; }
    const QString& CheminFormat() const { return FCheminFormat; }
    QString NomFormat() const;

    // The window is shown: the last format (or the default one) read silently, the settings
    // shown, no source, the format clean.
    void Afficher();
    // What the connection edits show (the login and the password in clear).
    TypeSaisieConnexionLDAP SaisieAffichee() const;

    // "Se connecter": the classes listed, the attributes of the saved classes read, the preview
    // refreshed. A failure shows its message and leaves no source; whether it connected.
    bool Connecter(const TypeSaisieConnexionLDAP& ASaisie);
    // A class picked in the combo (or several through the multiple choice).
    void ChoisirClasses(const QStringList& AClasses);
    void AppliquerFiltre(const QString& ASaisi);
    void ChangerAnonyme(bool AAnonyme);
    void ChangerMemoriserMdp(bool AMemoriser);
    void ChangerToutVisualiser(bool ATout);
    void ChangerFermerApresImport(bool AFermer);
    // An association changed in the mapping frame.
    void AssociationModifiee();
    // The preview again (at most 10 entries unless everything is to be seen); false when the
    // directory failed (the message is shown).
    bool RafraichirApercu();

    bool EnregistrerFormat(const QString& AFichier, const TypeSaisieConnexionLDAP& ASaisie,
                           const std::function<bool()>& AConfirmerRemplacement = {});
    bool ChargerFormat(const QString& AFichier);
    bool DemanderEnregistrementAvantFermeture(bool AFermeParAnnulation) const
    {
        return FModifie && !AFermeParAnnulation;
    }

    // Every entry imported with the working associations, correction off; the report box, the
    // partial report with the error on a failure, the opener refreshed.
    TypeResultatImportTexte Importer(IProgressionImport* AProgression = nullptr);

private:
    QString DossierStockage() const;
    void DesactiverApercu();
    void LireDonnees();
    void MontrerErreur(const QString& AMessage) const;

    std::function<void()> FActualiserOuvreur;
    TypeFabriqueAnnuaireLdap FFabrique;
    std::unique_ptr<TViewImportBaseUtilisateurs> FVueBase;
    std::unique_ptr<TViewImportSimulationLDAP> FVueSimulation;
    TImportExportSauvegardeFormat FFormat;
    std::unique_ptr<TCorrespondanceImport> FCorrespondanceSauvee;
    std::unique_ptr<TCorrespondanceImport> FCorrespondanceTravail;
    std::unique_ptr<TSourceImportLDAP> FSource;
    QStringList FClassesListees;
    QStringList FClassesChoisies;
    QString FFiltreSaisi;
    QString FCheminFormat;
    bool FListage = false;
    bool FImportActif = false;
    bool FModifie = false;
};

} // namespace orv
