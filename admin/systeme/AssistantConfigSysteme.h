#pragma once
// The privileged helper of the system configuration tool: the only code that changes the machine
// for it, run by root (through pkexec, or directly when the tool itself runs as root). It knows a
// fixed list of verbs, checks every argument against the places it is allowed to touch, and
// writes each change and each refusal to the system journal.
//
// Verbs (one argument list each, nothing read from the environment):
//   reserver-url <prefix> <sddl>          supprimer-reservation <prefix>
//   importer-certificats <file>           (the password on the standard input)
//   lier-certificat <sha1 hex> <mask>     supprimer-liaison <mask>
//   proxy direct | proxy nomme <server> <exceptions>
//   droits-dossier-donnees <folder>       (the data root or a folder inside it)
//   service creer|supprimer|demarrer|arreter <name>   (the controller's own unit only)
//   installer-paquet <file.deb>           (the product's own package, by the package manager)

#include "admin/model/ConfigAdminSysteme.h"
#include "platform/rtl/ResourceString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace orv {

ORV_RESOURCESTRING(AssistantConfigSysteme_RS_VerbeInconnu_S, u"Action inconnue : \"%s\"")
ORV_RESOURCESTRING(AssistantConfigSysteme_RS_ArgumentRefuse_S, u"Argument refusé : \"%s\"")
ORV_RESOURCESTRING(AssistantConfigSysteme_RS_DossierHorsRacine_S,
                   u"Le dossier \"%s\" n'est pas dans le dossier des données du programme.")
ORV_RESOURCESTRING(AssistantConfigSysteme_RS_ServiceEtranger_S, u"Le service \"%s\" n'est pas celui du contrôleur.")
ORV_RESOURCESTRING(AssistantConfigSysteme_RS_GroupeInconnu_S, u"Le groupe système \"%s\" n'existe pas.")
ORV_RESOURCESTRING(AssistantConfigSysteme_RS_FichierIllisible_S, u"Le fichier \"%s\" ne peut pas être lu.")
ORV_RESOURCESTRING(AssistantConfigSysteme_RS_AucunCertificat, u"Le fichier ne contient aucun certificat lisible.")
ORV_RESOURCESTRING(AssistantConfigSysteme_RS_EchecService_S, u"L'opération sur le service \"%s\" a échoué.")
ORV_RESOURCESTRING(AssistantConfigSysteme_RS_PaquetInvalide_S, u"Le fichier \"%s\" n'est pas un paquet Debian lisible.")
ORV_RESOURCESTRING(AssistantConfigSysteme_RS_PaquetEtranger_S,
                   u"Le paquet \"%s\" n'est pas celui du programme : il n'est pas installé.")
ORV_RESOURCESTRING(AssistantConfigSysteme_RS_EchecInstallationPaquet_S,
                   u"L'installation du paquet par le gestionnaire de paquets a échoué : %s")

// The exit codes: 0 done, 1 the change failed, 2 refused arguments or verb.
inline constexpr int CodeAssistantEchec = 1;
inline constexpr int CodeAssistantArguments = 2;
// The largest certificate file read.
inline constexpr qint64 TailleMaxFichierCertificats = 1 << 20;
// The largest package installed.
inline constexpr qint64 TailleMaxPaquet = qint64(1) << 30;

// Where the helper may act; the system's places unless a test gives others.
struct TypeRacinesConfigSysteme
{
    QString DossierConfigHttp; // the HTTP service's store
    uid_t ProprietaireConfigHttp = 0;
    QString RacineDonnees;     // the data root
    QString GroupeDonnees;     // the group that gets the data root
    QString ServiceControleur; // the one unit it may create, remove, start or stop
    QString TitreService;
    QString ProgrammeControleur; // what the unit runs
    QString DossierPaquets;      // where a package is copied before it is checked and installed
    QStringList PaquetsInstallables; // the names of the packages it may install
    QString ProgrammeApt = QStringLiteral("/usr/bin/apt-get");
    QString ProgrammeDpkgDeb = QStringLiteral("/usr/bin/dpkg-deb");

    static TypeRacinesConfigSysteme Systeme();
};

TypeResultatAssistant ExecuterVerbeConfigSysteme(const QStringList& AArguments, const QByteArray& AEntree,
                                                 const TypeRacinesConfigSysteme& ARacines);

// A helper program's run over ARacines: the verb and its arguments from the command line (the
// application object made), the input of the verb that takes one from the standard input (4 KiB
// at most), a failure's message on the standard error. Answers the exit status.
int ExecuterCommandeConfigSysteme(const TypeRacinesConfigSysteme& ARacines);

} // namespace orv
