#pragma once
// Rows from an LDAP directory: each entry a subtree search finds is a row, each attribute in use
// a column named after it (its first value, turned into text by its syntax). The source binds
// once and keeps the link: the password is wiped right after the bind. Its connection settings
// and the chosen classes live in the format files ("GENERAL" and "REQUETES").
#include "foundation/MotDePasseChiffre.h"
#include "importexport/utilisateurs/ImportSourceAvecSelection.h"
#include "platform/ldap/AnnuaireLdap.h"

#include <QHash>

#include <functional>
#include <memory>

namespace orv {

ORV_RESOURCESTRING(ImportLDAP_RS_ChaineOctets, u"Chaine d'octets.")
ORV_RESOURCESTRING(ImportLDAP_RS_SecurityDescriptor, u"Security Descriptor")
ORV_RESOURCESTRING(ImportLDAP_RS_VRAI, u"VRAI")
ORV_RESOURCESTRING(ImportLDAP_RS_FAUX, u"FAUX")
ORV_RESOURCESTRING(ImportLDAP_RS_ClasseInconnue_S, u"La classe d'objets %s est inconnue du schéma de l'annuaire.")

using EErreurRechercheLDAP = EErreurLdap;
using TypeFabriqueAnnuaireLdap = std::function<std::unique_ptr<ILdapAnnuaire>()>;

// Syntaxes that have no counterpart in slapd's schemas but do in other directories.
inline const QString KSyntaxeGrandEntier = QStringLiteral("1.2.840.113556.1.4.906");
inline const QString KSyntaxeDescripteurSecurite = QStringLiteral("1.2.840.113556.1.4.907");

// The text of one value of an attribute of syntax ASyntaxe (an OID): Booleans "VRAI"/"FAUX",
// integers as unsigned decimals of their low 32 bits, times as their date in the user's format,
// binary values as "Chaine d'octets.", text as it is; empty for a syntax with no text.
QString ValeurLdapEnTexte(const QByteArray& AValeur, const QString& ASyntaxe);

// "LDAP://host[:port]/" or "LDAPS://…" as the screen builds it, into the link's address;
// false when it is none.
bool AnalyserUrlLdap(const QString& AURL, TypeParametresLdap& AParametres);

class TSourceImportLDAP : public TSourceImportAvecSelection
{
public:
    TSourceImportLDAP(const QString& ALogin, TSecretLdap AMotDePasse, const QString& AURL, const QString& ARacine,
                      const QString& AFiltreRequete, TypeFabriqueAnnuaireLdap AFabrique = CreerAnnuaireLdap);
    ~TSourceImportLDAP() override;

    QString FURL;
    QString FRacine;
    QString FLogin;
    bool FConnexionAnonyme = false;
    TypeChiffrementLdap FChiffrement = TypeChiffrementLdap::StartTLS;
    QString FFichierAutorites;
    QString FFiltreRequete;
    // At most this many entries; 0 or less: all.
    int32_t FNombreLignes = 0;
    int32_t FNoLigne = 0;
    bool FDonneesEnCours = false;
    // The class listing reads at most this many entries and keeps at most this many classes.
    int32_t FMaxEntreesListeClasses = 2'000'000;
    int32_t FMaxClasses = 10'000;

    void SetFiltre(const QString& AFiltreRequete) { FFiltreRequete = AFiltreRequete; }
    // Binds when not bound yet. Raises EErreurRechercheLDAP.
    void Connecter();
    bool EstConnecte() const { return FAnnuaire && FAnnuaire->EstConnecte(); }
    ILdapAnnuaire* Annuaire() const { return FAnnuaire.get(); }

    void InitialiserSource() override;
    bool ProchainTupleImport() override;
    void ImporterTuple(TCorrespondanceImport& ACorresp) override;
    void FinaliserSource() override;
    QStringList GetEntreeCourante() override;
    int32_t GetNumeroEntreeCourante() const override { return FNoLigne + 1; }
    // The entry's DN, by which the directory's administrator finds it.
    QString LieuEntreeCourante() const override;

    // Adds to AListe every object class found under the root, once each.
    void ListerObjectClasses(QStringList& AListe);
    // Every attribute of the given classes becomes an offered and chosen column, once, in class
    // order, mandatory ones first.
    void InitialiserListeChamps(const QStringList& AObjectClass);

private:
    QString Valeur(const QString& AAttribut);
    QString Racine() const;

    TypeFabriqueAnnuaireLdap FFabrique;
    std::unique_ptr<ILdapAnnuaire> FAnnuaire;
    TSecretLdap FMotDePasse;
    std::unique_ptr<ICurseurLdap> FCurseur;
    std::unique_ptr<TOptionsFormatImportExport> FOptionsPropres;
    QHash<QString, QString> FSyntaxes;
};

class TViewSourceImportLDAP : public TViewImportSource
{
public:
    QString FURLServeur;
    QString FRacine;
    TypeLoginChiffre FLogin;
    TypeMotDePasseChiffre FPwd;
    bool FAnonyme = true;
    bool FMemoPwd = false;
    TypeChiffrementLdap FChiffrement = TypeChiffrementLdap::StartTLS;
    QString FFichierAutorites;
    QStringList FObjet;
    QString FFiltre;

    TSourceImportLDAP* SourceLDAP() const { return dynamic_cast<TSourceImportLDAP*>(FSource); }
    QString LoginEnClair() const;
    QString MotDePasseEnClair() const;
};

class TViewImportSimulationLDAP : public TViewImportSimulation
{
public:
    TViewImportSimulationLDAP();
    TViewSourceImportLDAP& VueLDAP() const { return static_cast<TViewSourceImportLDAP&>(*FViewSource); }

    std::unique_ptr<TSourceImport> InitSourceImport(bool) override { return nullptr; }
    void LireOptions(TProprietes& AProprietes) override;
    void EcrireOptions(TProprietes& AProprietes) override;
    void LireOptionsTable(TProprietes& AProprietes, const QString& ANomTable) override;
    void EcrireOptionsTable(TProprietes& AProprietes, const QString& ANomTable) override;
};

} // namespace orv
