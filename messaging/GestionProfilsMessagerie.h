#pragma once
// The messaging profiles: named SMTP server settings that the product's programs read and edit
// through the network and the profiles screen edits here. They live in the application
// parameter file, section "PROFILSMESSAGERIE", written again after every change.

#include "foundation/ObjetInterfacable.h"
#include "messaging/ParametresInternet.h"
#include "platform/com/Interface.h"
#include "platform/rtl/ResourceString.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace orv {

struct IPersistanceParametresApplicatif;

ORV_RESOURCESTRING(GestionProfilsMessagerie_RS_NomExistant_S, u"Un profil de messagerie existe déjà avec ce nom (%s)")
ORV_RESOURCESTRING(GestionProfilsMessagerie_RS_TexteTropLong_SD,
                   u"Modification des profils de messagerie refusée : le champ « %s » prend %d caractères au plus")
ORV_RESOURCESTRING(GestionProfilsMessagerie_RS_CaractereInterdit_S,
                   u"Modification des profils de messagerie refusée : le champ « %s » tient un caractère que le "
                   u"fichier des paramètres ne peut garder")
ORV_RESOURCESTRING(GestionProfilsMessagerie_RS_TropDeProfils_D,
                   u"Ajout refusé : les profils de messagerie sont %d au plus")
ORV_RESOURCESTRING(GestionProfilsMessagerie_RS_ProfilIllisible_SS,
                   u"Le profil de messagerie %s est illisible et reste tel quel dans le fichier : %s")

struct TypeProfilMessagerie
{
    QString Identifiant;
    QString Nom;
    // Only the server part is kept: server, port, authentication with its account, TLS mode and
    // time-out.
    TypeParametresSmtp Parametres;
};
BOOST_DESCRIBE_STRUCT(TypeProfilMessagerie, (), (Identifiant, Nom, Parametres))

using TArrayProfilMessagerie = std::vector<TypeProfilMessagerie>;

struct IGestionProfilsMessagerie : IInterface
{
    static constexpr TGUID IID = "{D09363FC-8294-4D66-A265-3EEFB0E4EA25}"_guid;
    virtual void Charger() = 0;
    virtual TArrayProfilMessagerie RecupererListe() = 0;
    virtual void AjouterProfil(const TypeProfilMessagerie& AProfil) = 0;
    virtual void ModifierProfil(const QString& AIdentifiant, const TypeProfilMessagerie& AProfil) = 0;
    virtual void SupprimerProfil(const QString& AIdentifiant) = 0;

protected:
    ~IGestionProfilsMessagerie() = default;
};

class TGestionProfilsMessagerie : public TObjetInterfacable, public IGestionProfilsMessagerie
{
    ORV_CLASSE(TGestionProfilsMessagerie, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionProfilsMessagerie)
public:
    static constexpr int32_t VersionSection = 2;
    // The longest text a profile keeps (its identifier, name, server, account and password), in
    // UTF-16 code units: the profiles are written whole in the parameter file, which a start
    // reads within its own bound (TDocumentXml::TailleMaxDefaut), and a file past it is set
    // aside with every setting it holds. No server or account name comes near it.
    static constexpr int32_t LongueurMaxTexte = 1024;
    // The most bytes a ciphered account or password whose clear text is within LongueurMaxTexte
    // takes: its seed, at most 3 bytes of UTF-8 a code unit, and one block of padding. They are
    // measured so, never deciphered.
    static constexpr int64_t OctetsMaxValeurChiffree = 4 + 3 * int64_t(LongueurMaxTexte) + 16;
    // The most profiles kept, those set aside at loading among them: bounded texts alone do not
    // bound the file, a profile at its worst taking some 23 KB there; so many at their worst stay
    // within half of what a start reads. No site names that many servers.
    static constexpr int32_t NombreMaxProfils = 256;

    // Refuses a ciphered account or password of ANombre bytes past OctetsMaxValeurChiffree with
    // the store's own message (GestionProfilsMessagerie_RS_TexteTropLong_SD): the protocol makes
    // the same check at the bytes' count, before it reads them.
    static void VerifierOctetsValeurChiffree(int64_t ANombre);

    // APersistance may be nil: the profiles then live in memory only. Loads at once.
    explicit TGestionProfilsMessagerie(const Ref<IPersistanceParametresApplicatif>& APersistance);

    // A profile whose ciphered account or password does not read, or whose port is beyond
    // 65535, is set aside: it is neither listed nor lost, and the next save writes it back as
    // it was read, so one damaged entry never costs the others.
    void Charger() override;
    TArrayProfilMessagerie RecupererListe() override;
    // A text past LongueurMaxTexte is refused first (GestionProfilsMessagerie_RS_TexteTropLong_SD),
    // then one holding a character the parameter file cannot carry
    // (GestionProfilsMessagerie_RS_CaractereInterdit_S), then one profile more than
    // NombreMaxProfils, added or given under a new identifier: nothing compared, kept or written.
    void AjouterProfil(const TypeProfilMessagerie& AProfil) override;
    void ModifierProfil(const QString& AIdentifiant, const TypeProfilMessagerie& AProfil) override;
    void SupprimerProfil(const QString& AIdentifiant) override;

    // The reasons the last loading set profiles aside, one line each.
    const QStringList& ProfilsEcartes() const { return FProfilsEcartes; }

private:
    struct TypeProfilEcarte
    {
        QString Identifiant;
        std::vector<std::pair<QString, QString>> Elements;
    };

    void VerifierNomUnique(const QString& ANom, const QString& AIdentifiant) const;
    // Refuses one more profile past NombreMaxProfils (GestionProfilsMessagerie_RS_TropDeProfils_D).
    void VerifierPlacePourUnProfil() const;
    void Sauvegarder();

    Ref<IPersistanceParametresApplicatif> FPersistance;
    QHash<QString, TypeProfilMessagerie> FProfils;
    std::vector<TypeProfilEcarte> FEcartes;
    QStringList FProfilsEcartes;
};

// The server part of a profile as it is stored: the sender part is never kept.
TypeParametresSmtp PartieServeurProfil(const TypeParametresSmtp& AParametres);

} // namespace orv
