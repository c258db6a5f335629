#pragma once
// The layers between the application object and the controller's own: the display of the
// database verifications' errors, the set-up check of the XML library, the default commit mode,
// and the limit of instances of the program per machine.

#include "application/ApplicationTramontis.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/Resultat.h"

#include <QString>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(ApplicationCommune_RS_UneSeuleInstance,
                   u"Cette application ne peut être lancée qu'une seule fois sur ce poste.")
ORV_RESOURCESTRING(ApplicationCommune_RS_NombreInstances_D,
                   u"Cette application ne peut être lancée que %d fois sur ce poste.")
ORV_RESOURCESTRING(ApplicationCommune_RS_ErreurBase, u"Erreur Base de données")
ORV_RESOURCESTRING(ApplicationCommune_RS_XmlIntrouvable_S,
                   u"Microsoft XML Core Services (MSXML) est introuvable ou trop ancien.\r\n"
                   u"Veuillez effectuer les mises à jour Windows, y compris les mises à jour facultatives, "
                   u"ou téléchargez une version plus récente de MSXML depuis %s.")
// The operating system's vendor, where the message sends the reader: the distribution the program
// is built for.
ORV_RESOURCESTRING(ApplicationCommune_RS_AdresseEditeurXml, u"https://www.debian.org/")
ORV_RESOURCESTRING(ApplicationCommune_RS_ErreurSelectionXml, u"Erreur IDOMNodeSelect")

// The environment variable that moves the folder of the instance locks: "/run/lock/orventa"
// when it can be made, else "lock" under the common data root.
inline constexpr char VarEnvDossierVerrous[] = "ORVENTA_LOCK_DIR";

class TApplicationDBTramontis : public TApplicationTramontis
{
    ORV_CLASSE(TApplicationDBTramontis, TApplicationTramontis)
public:
    // Shows the errors of the database verifications; nothing here.
    virtual void AfficherErreurBase(IResultat* AResultat);
};

class TApplicationCommuneTramontis : public TApplicationDBTramontis
{
    ORV_CLASSE(TApplicationCommuneTramontis, TApplicationDBTramontis)
public:
    static constexpr TGUID IID_IConsultationEtatModeExclusif = "{19A0488E-871A-4A51-95C1-8135CB9E4BCD}"_guid;

    virtual QString GetNomProduit() { return {}; }
    // Raises Exception, which stops the start, when the XML library cannot select by a
    // namespace prefix what it wrote and read back.
    virtual void VerifierCapacitesMsXml();
    // The base set-up, then the XML check.
    void Initialiser() override;
    // Registers the default commit mode when none is.
    void Demarrer() override;
    // Removes the commit mode's registration, whoever made it, then the base stop.
    void Finaliser() override;
    void AfficherErreurBase(IResultat* AResultat) override;
    // 0: whether a consultation of the exclusive mode is registered; nothing in this system
    // registers one, so the other kinds answer False.
    virtual bool ConsulterModeExclusif(int AGenre);

    // Takes the first free slot of ANombreMax for this process, for its whole life; raises
    // Exception (with an empty message when AAfficherMessage is False) when all are taken.
    static void VerifierNombreInstances(bool AAfficherMessage, const QString& ANom, int32_t ANombreMax,
                                        const QString& AClasseFenetre = QString());
    // Whether another process holds the named slot; when not, this process takes it and keeps
    // it until it ends. A slot held under another account counts as taken.
    static bool IlExisteUneAutreInstance(const QString& ANom, const QString& AClasseFenetre = QString());
    // The lock file of a slot name: characters other than letters, digits, ".", "_" and "-"
    // become "_", and the name is cut to 126 characters, so that a name never reaches another
    // folder.
    static QString FichierVerrou(const QString& ANom);
    // Gives back every slot this process took. Meant for tests.
    static void LibererInstances();

protected:
    // The round trip VerifierCapacitesMsXml checks: raises whatever goes wrong.
    virtual void EssayerXmlEspacesNoms();
};

} // namespace orv
