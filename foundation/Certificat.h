#pragma once
// Certificates and certificate stores over OpenSSL. A store is a folder per scope (the machine's
// or the current user's) and name: each certificate is "<thumbprint>.der", its private key, when
// it has one, "<thumbprint>.key" in PEM, readable by its owner only. Stores made from a PKCS #12
// blob live in memory.

#include "foundation/Hachage.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace orv {

ORV_RESOURCESTRING(Certificat_RS_EchecChargementCertificat_DS, u"Impossible de charger le certificat [0x%0:.8x] : %1:s")
ORV_RESOURCESTRING(Certificat_RS_ClePriveeInaccessible_DS,
                   u"Impossible d'accéder à la clé privée du certificat (0x%0:.8x) : %1:s")
ORV_RESOURCESTRING(Certificat_RS_ErreurSerialisationCertificat_DS,
                   u"Erreur de sérialisation d'un certificat [0x%0:.8x] : %1:s")
ORV_RESOURCESTRING(Certificat_RS_ErreurDeserialisationCertificat_DS,
                   u"Erreur de désérialisation d'un certificat [0x%0:.8x] : %1:s")
ORV_RESOURCESTRING(Certificat_RS_ErreurEmpreinteSha1_DS,
                   u"Erreur d'évaluation de l'empreinte numérique d'un certificat [0x%0:.8x] : %1:s")
ORV_RESOURCESTRING(
    Certificat_RS_EchecSetDroits_DS,
    u"Impossible de modifier les droits du conteneur de la clé privée du certificat importé [0x%0:.8x] : %1:s")
ORV_RESOURCESTRING(Certificat_RS_EchecAjoutCertificat_DS,
                   u"Échec de l'ajout d'un certificat dans un magasin de certificats [0x%0:.8x] : %1:s")
ORV_RESOURCESTRING(Certificat_RS_EchecAccesMagasinSysteme_SDS,
                   u"Impossible d'ouvrir le magasin de certificats \"%0:s\" [0x%1:.8x] : %2:s")
ORV_RESOURCESTRING(Certificat_RS_EchecOuverturePfx_DS,
                   u"Impossible d'ouvrir le magasin de certificats [0x%0:.8x] : %1:s")

// Roles read from the enhanced key usage.
inline constexpr uint8_t RoleCertificatClient = 1;  // 1.3.6.1.5.5.7.3.2
inline constexpr uint8_t RoleCertificatServeur = 2; // 1.3.6.1.5.5.7.3.1
using TypeRolesCertificat = uint8_t;

enum class TypeChaineNom {
    tcnSimple, // the common name (or the first name part when there is none)
    tcnRdn,    // the name parts in the order of the certificate, "C=...,O=...,CN=..."
    tcnX500    // the X.500 form, most specific part first, "CN=...,O=...,C=..."
};

// One certificate and, when known, its private key.
struct TContexteCertificat
{
    X509* Certificat = nullptr;
    EVP_PKEY* ClePrivee = nullptr; // nil: none held in memory
    QString FichierCle;            // the key's file in its store, empty when none

    TContexteCertificat() = default;
    TContexteCertificat(const TContexteCertificat&) = delete;
    TContexteCertificat& operator=(const TContexteCertificat&) = delete;
    ~TContexteCertificat();
    // A copy that holds its own references.
    std::unique_ptr<TContexteCertificat> Dupliquer() const;
};

struct ICertificat : IInterface
{
    static constexpr TGUID IID = "{4B874E05-3674-4486-A202-ED29CC1A5BA1}"_guid;

    virtual TContexteCertificat* GetContexte() = 0;
    // Frees the current context and takes AContexte.
    virtual void SetContexte(std::unique_ptr<TContexteCertificat> AContexte) = 0;
    // The certificate in DER.
    virtual QByteArray Serialiser() = 0;
    // A new context from DER bytes, in no store.
    virtual void Deserialiser(const QByteArray& AOctets) = 0;
    virtual QString GetNomSujet(TypeChaineNom ATypeChaine) = 0;
    // Never raises: a certificate whose usages cannot be read has no role.
    virtual TypeRolesCertificat GetRoles() = 0;
    // Local dates, the time of day dropped.
    virtual TDateTime GetDateDebut() = 0;
    virtual TDateTime GetDateFin() = 0;
    virtual TypeEmpreinteSha1 GetEmpreinteSha1() = 0;
    // True with AClePresente set when the key is found; never raises.
    virtual bool PossedeClePrivee(bool& AClePresente) = 0;
    // The key file stays readable by its owner only, whatever the text asks; see the source.
    virtual void ModifierDroitsClePrivee(const QString& ASddl) = 0;
    // The RSA signature of the SHA-1 digest, most significant byte first.
    virtual QByteArray Signer(const QByteArray& AOctets) = 0;
    // The private key in PEM (empty when there is none); the HTTP client hands it to TLS.
    virtual QByteArray ClePriveePem() = 0;
    virtual QByteArray CertificatPem() = 0;

protected:
    ~ICertificat() = default;
};

struct TMagasinInterne;

struct IMagasinCertificats : IInterface
{
    static constexpr TGUID IID = "{EFB255D9-8E5D-4655-94E5-687C46936CA1}"_guid;

    virtual std::shared_ptr<TMagasinInterne> GetHandle() = 0;
    virtual void SetHandle(std::shared_ptr<TMagasinInterne> AHandle) = 0;
    virtual std::vector<Ref<ICertificat>> ListerCertificats() = 0;
    virtual void AjouterCertificat(ICertificat* ACertificat, const QString& ASddlClePrivee,
                                   Ref<ICertificat>& ACertificatAjoute) = 0;
    virtual void ChercherParEmpreinte(const TypeEmpreinteSha1& AEmpreinte, Ref<ICertificat>& ACertificat) = 0;
    // The first certificate whose subject (X.500 form) contains the text, ignoring case.
    virtual void ChercherParSujet(const QString& ASujet, Ref<ICertificat>& ACertificat) = 0;

protected:
    ~IMagasinCertificats() = default;
};

Ref<ICertificat> CreerCertificat();
Ref<IMagasinCertificats> CreerMagasinCertificats();
// An existing store of the machine or of the current user; a missing store is not created.
// The name is letters, digits, "_" and "-" only.
Ref<IMagasinCertificats> OuvrirMagasinCertificatsSysteme(const QString& ANom, bool AMachine);
bool EstFichierPfx(const QByteArray& AOctets);
Ref<IMagasinCertificats> OuvrirMagasinPfx(const QByteArray& AOctets, const QString& AMotDePasse);
// A certificate from DER (PEM also accepted).
Ref<ICertificat> ChargerCertificat(const QByteArray& AOctets);

// The folders holding the stores of each scope (a setting: the machine's defaults to
// /var/lib/orventa/certificats, the user's to the user's data folder).
void DefinirRacinesMagasins(const QString& AMachine, const QString& AUtilisateur);
QString RacineMagasins(bool AMachine);

} // namespace orv
