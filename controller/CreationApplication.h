#pragma once
// The program's choice of mode from its command line.

#include "application/ApplicationTramontis.h"
#include "platform/rtl/ResourceString.h"

#include <QStringList>

namespace orv {

ORV_RESOURCESTRING(CreationApplication_RS_ArgumentInconnu_S, u"argument inconnu : \"%s\"")
ORV_RESOURCESTRING(CreationApplication_RS_ValeurManquante_S, u"le commutateur \"%s\" attend une valeur")
ORV_RESOURCESTRING(CreationApplication_RS_ModuleEcrans_S,
                   u"Installation incorrecte : impossible de charger le module des écrans (%s).")
ORV_RESOURCESTRING(CreationApplication_RS_Usage,
                   u"Usage : orventa-controleur [MODE] [COMMUTATEURS] [-- PARAMÈTRES DE DÉBOGAGE]\n"
                   u"Sans mode, le contrôleur démarre.\n"
                   u"Modes (premier argument, suivi de son texte de paramètres, qui peut être vide) :\n"
                   u"  INSTALLATION_HB \"CIHB1;action;GUID;adresse;port;\"  installe (GAIH_Installation) ou retire\n"
                   u"                                                   (GAIH_Desinstallation) le service\n"
                   u"  CONFIG_ADMIN_WINDOWS \"CAW1;...\"                   configuration du système\n"
                   u"Commutateurs (précédés de \"-\" ou de \"/\") :\n"
                   u"  -svc            démarrage par le gestionnaire de services\n"
                   u"  -Port N         port de l'administration à distance\n"
                   u"  -autologin V    connexion sans afficher la fenêtre de connexion\n"
                   u"  --help          affiche ce texte\n")

// The keywords of the first argument that choose another mode than the controller.
inline constexpr char16_t MotCleConfigAdminWindows[] = u"CONFIG_ADMIN_WINDOWS";
inline constexpr char16_t MotCleInstallationHebergee[] = u"INSTALLATION_HB";

// What a command line asks for, read before anything starts: a word the program does not know
// must not start a controller on the default ports and folders.
enum class TypeDemandeLigneCommande { DLC_Executer, DLC_Aide, DLC_Erreur };

struct TypeAnalyseLigneCommande
{
    TypeDemandeLigneCommande Demande = TypeDemandeLigneCommande::DLC_Executer;
    // With DLC_Erreur: the fault, for the line above the usage text.
    QString Erreur;
};

// Reads AArguments (the program first): an optional mode keyword with its parameter text (the
// argument after it, whatever it holds), then the switches "svc", "Port" and "autologin" after
// "-" or "/" (the last two with a value), "--help", and after a "--" the debugging parameters,
// which are not read here.
TypeAnalyseLigneCommande AnalyserLigneCommande(const QStringList& AArguments);

// The application object the command line asks for, stored as the application singleton: the
// first argument "INSTALLATION_HB" (case-sensitive) chooses the hosted installation with the
// second argument as its parameters (empty when missing), "CONFIG_ADMIN_WINDOWS" the system
// configuration tool with the second argument as its "CAW1" request (read at set-up); anything
// else, no argument included, the controller.
TApplicationTramontis* CreerApplication(const QStringList& AArguments);

} // namespace orv
