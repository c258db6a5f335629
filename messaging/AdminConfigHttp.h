#pragma once
// The machine's configuration of the HTTP service: which accounts may listen on a URL prefix
// (a reservation, its rights in SDDL) and which certificate serves HTTPS on an address and a
// port (a binding). The system keeps no such configuration here: it lives in a store of our own,
// a folder that root owns and alone may write, read by the HTTP server and changed only by the
// configuration tool running with root's rights. Certificates sit in the store by thumbprint,
// their keys readable by their owner only.

#include "foundation/Type_UrlDecomposee.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(AdminConfigHttp_RS_EchecConnexion_DS,
                   u"La connexion au service de configuration du serveur HTTP a échoué (0x%0:.8x) : %1:s")
ORV_RESOURCESTRING(AdminConfigHttp_RS_EchecInterrogation_DS,
                   u"L'interrogation du service de configuration du serveur HTTP a échoué (0x%0:.8x) : %1:s")
ORV_RESOURCESTRING(AdminConfigHttp_RS_DejaReserve_S, u"Le préfixe d'URL %s est déjà réservé.")
ORV_RESOURCESTRING(AdminConfigHttp_RS_Jumeau_SS,
                   u"Le prefixe d'URL %0:s ne peut pas être réservé car le préfixe %1:s est déjà réservé.")
ORV_RESOURCESTRING(AdminConfigHttp_RS_EchecReservation_SDS,
                   u"La réservation du préfixe d'URL %0:s a échoué (0x%1:.8x) : %2:s")
ORV_RESOURCESTRING(AdminConfigHttp_RS_EchecSuppressionReservation_SDS,
                   u"La suppression de la réservation du préfixe d'URL %0:s a échoué (0x%1:.8x) : %2:s")
ORV_RESOURCESTRING(AdminConfigHttp_RS_MasqueInvalide_DS, u"Masque réseau invalide (0x%0:.8x) : %1:s")
ORV_RESOURCESTRING(AdminConfigHttp_RS_EchecCreationLiaison_SDS,
                   u"La création de la liaison avec le certificat %0:s a échoué (0x%1:.8x) : %2:s")
ORV_RESOURCESTRING(AdminConfigHttp_RS_EchecSuppressionLiaison_SDS,
                   u"La suppression de la liaison avec le certificat %0:s a échoué (0x%1:.8x) : %2:s")
ORV_RESOURCESTRING(AdminConfigHttp_RS_CertificatIntrouvable_S, u"Certificat introuvable %s")
ORV_RESOURCESTRING(AdminConfigHttp_RS_CertificatAbsent, u"Le certificat est introuvable.")
ORV_RESOURCESTRING(AdminConfigHttp_RS_PasServeur, u"Le certificat ne convient pas car il n'a pas pour rôle de garantir "
                                                  u"l'identité d'un serveur distant.")
ORV_RESOURCESTRING(AdminConfigHttp_RS_PasDeCle,
                   u"Le certificat ne convient pas car il n'y a pas de clé privée associée.")
ORV_RESOURCESTRING(AdminConfigHttp_RS_Validite_SS, u"Le certificat n'est valide que du %0:s au %1:s.")
ORV_RESOURCESTRING(AdminConfigHttp_RS_LiaisonInvalide_SS,
                   u"La liaison avec un certificat pour le masque réseau %0:s est invalide : %1:s")
ORV_RESOURCESTRING(AdminConfigHttp_RS_AucuneLiaison_D,
                   u"Aucune liaison avec un certificat n'a été définie pour le port %d.")
ORV_RESOURCESTRING(AdminConfigHttp_RS_AucunDroit, u"Aucun droit")
ORV_RESOURCESTRING(AdminConfigHttp_RS_DroitsIllimites, u"Droits illimités")

inline constexpr char DossierConfigHttpSysteme[] = "/etc/orventa/http";

// The system's codes the messages quote.
inline constexpr uint32_t CodeConfigHttpAccesRefuse = 5;
inline constexpr uint32_t CodeConfigHttpIntrouvable = 2;
inline constexpr uint32_t CodeConfigHttpParametreIncorrect = 87;
inline constexpr uint32_t CodeConfigHttpDejaExistant = 183;
inline constexpr uint32_t CodeConfigHttpArgumentInvalide = 10022;

struct TypeReservationUrl
{
    QString PrefixeUrl;
    QString Sddl;
    // Empty when the prefix cannot be split.
    TypeUrlDecomposee PrefixeUrlDecompose;

    TypeReservationUrl() = default;
    TypeReservationUrl(const QString& APrefixe, const QString& ASddl);
};

struct TypeLiaisonCertificat
{
    QString MasqueReseau; // "0.0.0.0:443", "[::]:443", "127.0.0.1:8443"
    int TypeAdresse = 2;  // 2 IPv4, 23 IPv6
    QByteArray Sha1Certificat;
    QUuid AppId;
    QString NomMagasin = QStringLiteral("MY");
    QString StrTypeAdresse;
    QString ObjetCertificat;
};

// A certificate of the store: its PEM text and, when the store holds one, its key's.
struct TypeCertificatHttp
{
    QByteArray Pem;
    QByteArray PemCle;
};

class TComparateurReservationsUrl
{
public:
    static int Compare(const TypeReservationUrl& AGauche, const TypeReservationUrl& ADroite);
};

class TAdminConfigHttp
{
public:
    // The store of ADossier, which AProprietaire (root unless a test says otherwise) must own with
    // its files, and no one else may write: raises the connection message otherwise.
    explicit TAdminConfigHttp(const QString& ADossier = QString::fromLatin1(DossierConfigHttpSysteme),
                              uid_t AProprietaire = 0);

    void CreerReservation(const TypeReservationUrl& AReservation);
    void SupprimerReservation(const TypeReservationUrl& AReservation);
    std::vector<TypeReservationUrl> ListerReservationsUrl() const;
    static void TrierListeReservationsUrl(std::vector<TypeReservationUrl>& AReservations);
    bool ChercherReservationParPrefixe(TypeReservationUrl& AReservation) const;
    bool PrefixeUrlDejaReserve(const QString& APrefixe) const;

    static QString SddlEnClair(const QString& ASddl, bool AInclureSddl);
    static QStringList DroitsEnClair(const std::vector<TypeReservationUrl>& AReservations, bool AInclureSddl);

    // Raises when the certificate (nil: none) cannot serve HTTPS today.
    static void VerifierCertificat(const TypeCertificatHttp* ACertificat, const QDateTime& AMaintenant = {});

    void CreerLiaisonCertificat(TypeLiaisonCertificat ALiaison);
    void SupprimerLiaisonCertificat(const TypeLiaisonCertificat& ALiaison);
    std::vector<TypeLiaisonCertificat> ListerLiaisonsCertificats() const;
    bool ChercherLiaisonParMasqueReseauEtTypeAdresse(TypeLiaisonCertificat& ALiaison) const;
    void VerifierLiaisonsCertificatsAveclePort(uint16_t APortTcp, const QDateTime& AMaintenant = {}) const;

    // Puts a certificate (and its key) into a store by its thumbprint, which it answers.
    QByteArray AjouterCertificat(const TypeCertificatHttp& ACertificat, const QString& AMagasin = QStringLiteral("MY"));
    // Nil-like (empty Pem) when the store lacks it.
    TypeCertificatHttp ChercherCertificat(const QByteArray& ASha1, const QString& AMagasin) const;

private:
    void Completer(TypeLiaisonCertificat& ALiaison) const;
    QString Fichier(const QString& ANom) const;
    void Ecrire(const QString& ANom, const QByteArray& AContenu, mode_t AMode) const;
    QByteArray Lire(const QString& ANom) const;
    void EcrireReservations(const std::vector<TypeReservationUrl>& AReservations) const;
    void EcrireLiaisons(const std::vector<TypeLiaisonCertificat>& ALiaisons) const;

    QString FDossier;
    uid_t FProprietaire;
};

} // namespace orv
