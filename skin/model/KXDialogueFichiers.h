#pragma once
// The one way the program asks for files and folders: a folder, a file, several files, a file to
// save (with an OK label, or with up to five of ten check boxes), saving one file as or files in
// a folder made on demand and removed again when it served nothing, deleting a file, showing a
// folder. The dialogs themselves are run by an executor the widgets install (QFileDialog); the
// rules here are the facade's: what is asked, and what is written back.

#include "platform/rtl/ResourceString.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(KXDialogueFichiers_RS_Fichiers, u"Fichiers")
ORV_RESOURCESTRING(KXDialogueFichiers_RS_EnregistrerLesFichiers, u"Enregistrer les fichiers")
ORV_RESOURCESTRING(KXDialogueFichiers_RS_Sous, u"sous")
ORV_RESOURCESTRING(KXDialogueFichiers_RS_EnregistrerDans, u"Enregistrer dans")
ORV_RESOURCESTRING(KXDialogueFichiers_RS_Valider, u"Valider")

// One request to the dialog: its filter ("Texte|*.ext", several pairs joined by "|"), default
// extension (no dot), initial folder and file, title and OK label.
struct TDemandeDialogueFichier
{
    QString Filtre;
    QString Extension;
    QString RepertoireInitial;
    QString Fichier;
    QString Titre;
    QString LabelBouton;
    bool ConfirmerEcrasement = false;
    // Check boxes of a save with choices: their labels and states, in and out.
    QStringList LibellesCases;
    std::vector<bool> Coches;
    QString TitreGroupe;
};

class IExecuteurDialoguesFichiers
{
public:
    virtual ~IExecuteurDialoguesFichiers() = default;
    // Each answers whether the user confirmed, and what was chosen.
    virtual bool ChoisirRepertoire(QString& ARepertoire, const QString& ATitre, const QString& ALabelBouton) = 0;
    virtual bool ChoisirFichier(TDemandeDialogueFichier& ADemande, QString& AFichier) = 0;
    virtual bool ChoisirFichiers(TDemandeDialogueFichier& ADemande, QStringList& AFichiers) = 0;
    virtual bool ChoisirFichierPourSauvegarde(TDemandeDialogueFichier& ADemande, QString& AFichier) = 0;
    virtual bool OuvrirRepertoire(const QString& ARepertoire) = 0;
};

class TKXDialogueFichiers
{
public:
    // The executor the facade runs its dialogs with (none: every dialog answers cancelled).
    static void DefinirExecuteur(IExecuteurDialoguesFichiers* AExecuteur);
    static IExecuteurDialoguesFichiers* Executeur();
    // The folder default folders are made under: a setting, the user's documents by default.
    static void DefinirRacineFichiersLocaux(const QString& ARacine);
    static QString RacineFichiersLocaux();

    // ARepertoire gets the folder chosen with a trailing "/".
    static bool ChoisirRepertoire(QString& ARepertoire, const QString& ATitre, const QString& ALabelBouton,
                                  bool AActualiseCurrentDir);
    // The initial folder is ANomFichier's, else AInitialRep; on confirmation ANomFichier is the
    // file chosen.
    static bool ChoisirFichier(QString& ANomFichier, const QString& AFiltre, const QString& AExtension,
                               const QString& AInitialRep, const QString& ATitre, const QString& ALabelBouton);
    static bool ChoisirFichiers(QStringList& AFichiers, const QString& AFiltre, const QString& AExtension,
                                const QString& AInitialRep, const QString& ATitre, const QString& ALabelBouton);
    // The default extension loses its ".".
    static bool ChoisirFichierPourSauvegarde(QString& ANomFichier, const QString& AFiltre, const QString& AExtension,
                                             const QString& AInitialRep, const QString& ATitre,
                                             const QString& ALabelBouton, bool AConfirmationEcrasement = false);
    // At most ten boxes, of which the first five take ALibelles and ACoches (in and out).
    static bool ChoisirFichierPourSauvegardeAvecBoitesACocher(QString& ANomFichier, const QString& AFiltre,
                                                              const QString& AExtension, const QString& ATitreGroupe,
                                                              const QStringList& ALibelles, std::vector<bool>& ACoches,
                                                              const QString& AInitialRep, const QString& ATitre);

    // <local root>/<TYPE>.
    static QString RepertoireFichierLocalParDefaut(const QString& ATypeFichier);
    // True when this call made the folder; a folder that cannot be made falls back to the
    // default one, made then; empty when none can be.
    static bool PreparerRepertoire(QString& ANomRepertoire, const QString& ATypeFichier);
    static bool EnregistrerLeFichierSous(QString& ANomRepertoire, QString& ANomFichier, bool AConfirmationEcrasement,
                                         const QString& ATypeFichier, const QString& AExtension);
    static bool EnregistrerLesFichiersDans(QString& ANomRepertoire, const QString& ATypeFichier,
                                           bool AActualiseCurrentDir);
    // True only when the file existed and was deleted.
    static bool SupprimerFichierExistant(const QString& ANomFichier);
    static bool OuvertureExplorateur(const QString& ARepertoire);

    // The compaction dialog's zip name for a base file: the path without its suffix, the suffix in
    // parentheses, ".zip" ("/b/base.ovb" gives "/b/base(ovb).zip").
    static QString NomZipPourBase(const QString& ACheminBase);
    // A count of check boxes kept at ten at most.
    static int NombreDeParametre(int ANombre) { return ANombre < 0 ? 0 : (ANombre > 10 ? 10 : ANombre); }
};

} // namespace orv
