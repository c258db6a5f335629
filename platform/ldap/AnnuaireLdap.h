#pragma once
// An LDAP directory as the import reads it: one bound link (StartTLS or ldaps with the chain and
// the server's name checked, or a clear link only when the user chose it), subtree searches read
// entry by entry in pages, and the schema's classes and attribute syntaxes. Main thread only:
// every call blocks until the directory answers or the time-out ends.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(AnnuaireLdap_RS_ConnexionImpossible, u"Connexion impossible, vérifier les informations saisies.")
ORV_RESOURCESTRING(AnnuaireLdap_RS_RechercheInterrompueCause_S,
                   u"Execution de la recherche interrompue : %s (code %d).")
ORV_RESOURCESTRING(AnnuaireLdap_RS_ChiffrementImpossible_S,
                   u"Connexion chiffrée impossible, vérifier le certificat du serveur et son nom (%s).")
ORV_RESOURCESTRING(AnnuaireLdap_RS_FiltreIncorrect_S, u"Le filtre de recherche est incorrect : %s")
ORV_RESOURCESTRING(AnnuaireLdap_RS_AdresseIncorrecte_S, u"Adresse du serveur LDAP incorrecte : %s")
ORV_RESOURCESTRING(AnnuaireLdap_RS_RechercheTronquee,
                   u"Le serveur LDAP a limité le nombre d'entrées renvoyées : la recherche est incomplète.")
ORV_RESOURCESTRING(AnnuaireLdap_RS_NonConnecte, u"Le serveur LDAP n'est pas connecté.")

// A failed connection or search with its French message; Code() is the LDAP result code (0 when
// the failure was found before asking the directory).
class EErreurLdap : public Exception
{
    ORV_CLASSE(EErreurLdap, Exception)
public:
    explicit EErreurLdap(const QString& AMessage = QString(), int ACode = 0) : Exception(AMessage), FCode(ACode) {}
    int Code() const { return FCode; }

private:
    int FCode = 0;
};

// The numbers are those the format files keep. A clear link (Aucun) is only ever the user's own
// choice: with it a password crosses the network as it is.
enum class TypeChiffrementLdap : uint8_t { StartTLS = 0, Ldaps = 1, Aucun = 2 };

struct TypeParametresLdap
{
    QString Hote;
    // 0: the scheme's own (389, or 636 for ldaps).
    uint16_t Port = 0;
    TypeChiffrementLdap Chiffrement = TypeChiffrementLdap::StartTLS;
    // PEM authorities the server's chain must lead to; empty: the system's.
    QString FichierAutorites;
    // No name and no password go to the directory.
    bool Anonyme = true;
    QString Login;
    int DelaiSecondes = 60;
};

// A password in memory: wiped when dropped or moved from, never copied.
class TSecretLdap
{
public:
    TSecretLdap() = default;
    explicit TSecretLdap(const QString& ATexte);
    TSecretLdap(TSecretLdap&& AAutre) noexcept;
    TSecretLdap& operator=(TSecretLdap&& AAutre) noexcept;
    TSecretLdap(const TSecretLdap&) = delete;
    TSecretLdap& operator=(const TSecretLdap&) = delete;
    ~TSecretLdap() { Effacer(); }

    void Effacer();
    bool EstVide() const { return FOctets.empty(); }
    const std::string& Octets() const { return FOctets; }

private:
    std::string FOctets;
};

// The entries of one search, read one at a time; the directory is asked for the next page once
// the current one is read.
class ICurseurLdap
{
public:
    virtual ~ICurseurLdap() = default;
    // Moves to the next entry: false at the end (or once the limit is reached).
    virtual bool Suivante() = 0;
    virtual QString Dn() const = 0;
    // The values of the current entry's attribute, in the directory's order; none when absent.
    virtual std::vector<QByteArray> Valeurs(const QString& AAttribut) const = 0;
};

// A class of the schema with what it inherits: the mandatory attributes, then the optional ones,
// the most general class's first, each name once.
struct TypeClasseLdap
{
    QString Nom;
    QStringList Obligatoires;
    QStringList Facultatifs;
};

class ILdapAnnuaire
{
public:
    virtual ~ILdapAnnuaire() = default;
    // Opens the link and binds. The password is wiped whatever happens: a new bind needs a new
    // connection. Raises EErreurLdap.
    virtual void Connecter(const TypeParametresLdap& AParametres, TSecretLdap AMotDePasse) = 0;
    virtual bool EstConnecte() const = 0;
    // A subtree search under ABase; ALimite > 0 asks for at most that many entries. Raises
    // EErreurLdap (the filter's own message for a malformed filter).
    virtual std::unique_ptr<ICurseurLdap> Rechercher(const QString& ABase, const QString& AFiltre,
                                                     const QStringList& AAttributs, int ALimite) = 0;
    // False when the schema has no such class.
    virtual bool Classe(const QString& ANom, TypeClasseLdap& AClasse) = 0;
    // The first naming context the root DSE lists: where a search without a root starts.
    virtual QString RacineParDefaut() const = 0;
    // The syntax OID of the attribute, inherited when its own type names none; empty when unknown.
    virtual QString SyntaxeAttribut(const QString& AAttribut) = 0;
};

// The directory over libldap.
std::unique_ptr<ILdapAnnuaire> CreerAnnuaireLdap();

} // namespace orv
