#pragma once
// The two application layers under the controller's application object: the maker's common
// graphical layer (the screens' set-up through their factory, controller/I_EcransControleur.h,
// and the write check of the maker's shared folder), and the product's layer over it (the event
// journals with their categories and the settings root of the running version). A program linked without the screens
// runs headless: its simple messages are written to the standard error and every question takes its default answer,
// since a program with no screen must never wait on a box nobody sees.

#include "application/ApplicationCommuneTramontis.h"
#include "controller/FonctionnaliteOV.h"
#include "foundation/I_GestionMessageSimple.h"
#include "foundation/JournalEvenements.h"
#include "platform/rtl/ResourceString.h"

#include <functional>

#include <QString>

namespace orv {

ORV_RESOURCESTRING(ApplicationOV_RS_CategorieApplication, u"Application")
ORV_RESOURCESTRING(ApplicationOV_RS_CategorieBase, u"Base de données")
ORV_RESOURCESTRING(ApplicationOV_RS_CategorieArchivage, u"Archivage")
ORV_RESOURCESTRING(ApplicationOV_RS_CategorieSauvegarde, u"Sauvegarde")
ORV_RESOURCESTRING(ApplicationOV_RS_CategorieImport, u"Import")
ORV_RESOURCESTRING(ApplicationOV_RS_CategorieExport, u"Export")
ORV_RESOURCESTRING(ApplicationOV_RS_CategorieSecurite, u"Sécurité")
ORV_RESOURCESTRING(ApplicationCommuneGraphique_RS_ElevationNecessaire_S,
                   u"Vous devez avoir les droits en écriture sur le dossier \"%s\" pour continuer.\r\nVoulez-vous "
                   u"corriger les droits sur ce dossier en tant qu'administrateur système ?")
ORV_RESOURCESTRING(ApplicationCommuneGraphique_RS_DroitsInsuffisants, u"Droits insuffisants")
ORV_RESOURCESTRING(ApplicationCommuneGraphique_RS_AttributionDesDroits, u"Attribution des droits")

// Whether the process can really write into a folder (a file made and removed there); tests
// replace it, since a test run as root writes everywhere. Answers the test it replaces.
using TypeTestEcritureDossier = std::function<bool(const QString& ADossier)>;
TypeTestEcritureDossier DefinirTestEcritureDossier(TypeTestEcritureDossier ATest);
// How the rights of a folder are mended: the system configuration tool with the request
// "Attribution des droits" for the folder, put in place by the controller's unit table (none before
// it, and then the folder stays as it is).
using TypeCorrectionDroitsDossier = std::function<void(const QString& ATitre, const QString& ADossier)>;
TypeCorrectionDroitsDossier DefinirCorrectionDroitsDossier(TypeCorrectionDroitsDossier ACorrection);

// The simple messages of a program without screens: "title : text" on the standard error, the
// default answer of the kind.
class TGestionMessageSimpleConsole : public TObjetInterfacable, public IGestionMessageSimple
{
    ORV_CLASSE(TGestionMessageSimpleConsole, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionMessageSimple)
public:
    int32_t Afficher(bool AAfficher, const QString& ATexte, bool ALiberer, bool AAjusterLargeur, QWidget* AControle,
                     TypeBoutonsMessage ABoutons, uint8_t AGenre, const QString& ATitre) override;
    int32_t AfficherAvecDelai(const QString& ATexte, const QString& ATitre, bool ALiberer, TypeBoutonsMessage ABoutons,
                              uint8_t AGenre, int32_t ADelai) override;
    bool GetOptionGestion() override { return false; }

    // One line on the standard error (the title first when there is one), written whole.
    static void Ecrire(const QString& ATitre, const QString& ATexte);
};

// The system-log slot of the event journals: the system journal, or the standard error when no
// journal daemon takes the event (a run outside the service manager, or a container), so that
// the launch and stop events are never lost.
class TJournalEvenementsSystemeOuConsole : public TCustomJournalEvenements
{
    ORV_CLASSE(TJournalEvenementsSystemeOuConsole, TCustomJournalEvenements)
public:
    void EcrireEvenement(const QString& ACategorie, const QString& APriorite, const QString& AInfos,
                         const QString& ADetail, int32_t ANiveau) override;
    void Afficher() override {}
};

// The process's exit code, which the program returns once the application has run: 0, or what
// the mode set; a failed set-up or launch sets CodeSortieEchecDemarrage unless the mode set a
// code of its own.
inline constexpr int32_t CodeSortieEchecDemarrage = 1;
int32_t CodeSortieProcessus();
void DefinirCodeSortieProcessus(int32_t ACode);

// The product's title with its version, the edition name first: the main window's caption.
QString TitreApplicationOV();

// The maker's common graphical layer: the simple-message stack (the screens' skinned handler
// from their factory, the console one without screens), and the write check of the maker's
// shared folder once the base set-up has run.
class TApplicationCommuneGraphique : public TApplicationCommuneTramontis
{
    ORV_CLASSE(TApplicationCommuneGraphique, TApplicationCommuneTramontis)
public:
    // In the screens' wait window, until the user closes it; on the console without screens.
    void AfficherMessage(const QString& ATitre, const QString& ATexte) override;
    // The message stack first, since every later step may have to tell the user something; then
    // the base set-up and the write check.
    void Initialiser() override;
    // Removes the message stack (and what the screens' set-up registered), then the base stop.
    void Finaliser() override;

    // The maker's shared folder must be writable: in service mode nobody can answer, so a folder
    // that is not fails at once ("Droits insuffisants", journalled); on the desktop the user is
    // offered to mend its rights first.
    static void VerifierDossierPartage(bool AModeService);

protected:
    // Whether the screens' factory took the graphical set-up.
    bool EstGraphique() const { return FGraphique; }

private:
    bool FPileEnregistree = false;
    bool FGraphique = false;
};

class TApplicationOV : public TApplicationCommuneGraphique
{
    ORV_CLASSE(TApplicationOV, TApplicationCommuneGraphique)
public:
    // The event journals (registered as IJournauxEvenements) before anything that may refuse, so
    // that a refusal of the graphical layer is journalled; then the graphical layer's set-up and
    // the settings root of the version.
    void Initialiser() override;
    // The base launch, then the journals' categories, and the screens' pictures and hints.
    void Demarrer() override;
    // Removes what set-up and the controller's launch registered, then the graphical layer's stop.
    void Finaliser() override;

    // The journals' categories: key, label and message identifier.
    struct TypeCategorieJournal
    {
        const char16_t* Cle;
        QString (*Libelle)();
        int32_t Identifiant;
    };
    static const TypeCategorieJournal CategoriesJournal[7];

    // The main window's caption: the edition's name and the version's four numbers.
    virtual QString GetTitreApplication();

    TFonctionnaliteOV& GetFonctionnalites() { return FFonctionnalites; }

private:
    TFonctionnaliteOV FFonctionnalites;
};

} // namespace orv
