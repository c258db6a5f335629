/*
 * Drives the import of users from a text file behind its screen: the chosen file, the reading
 * options, the saved format and the run itself. The options live in the two views, not here; the
 * setters write them there, set FModifie and mostly ask for a new preview, while OptionsAffichees
 * reads them back for the screen. Loading or saving a format clears FModifie and remembers its
 * path in the session. Importer joins the open stream, the views' options and the screen's
 * correspondence into one run, so a file must have been chosen first.
 */
#include "importexport/utilisateurs/PiloteImportAsciiUtilisateur.h"

#include "foundation/GestionMessageSimple.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/Registre.h"
#include "importexport/ImportParTranches.h"
#include "importexport/utilisateurs/SupImportUtilisateurs.h"
#include "platform/stream/FileStream.h"
#include "platform/text/Format.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

namespace {

const QString KCleFormat = QStringLiteral("Format Import");
const QString KFormatParDefaut = QStringLiteral("DefautImport.xml");

void MontrerErreur(const QString& AMessage, const QString& ATitre = QString())
{
    AfficherMessageSimple(true, AMessage, ATitre, true, false, nullptr, TypeBoutonsMessage{TypeBoutonMessage::BMS_OK},
                          GMS_NoticeErreur);
}

} // namespace

TPiloteImportAsciiUtilisateur::TPiloteImportAsciiUtilisateur(std::function<void()> AActualiserOuvreur,
                                                             std::function<void()> ARafraichirApercu)
    : FActualiserOuvreur(std::move(AActualiserOuvreur)), FRafraichirApercu(std::move(ARafraichirApercu)),
      FVueBase(CreerViewImportBaseUtilisateurs()), FVueSimulation(std::make_unique<TViewImportSimulationUtilisateurs>())
{
    SelectionnerTable(0);
}

TPiloteImportAsciiUtilisateur::~TPiloteImportAsciiUtilisateur()
{
    // The views hold the stream by address.
    FVueSimulation->SetFichier(nullptr, QString());
}

// Null when the active table is not a user import; Importer then gives up before it touches the
// file.
TImportUtilisateurs* TPiloteImportAsciiUtilisateur::Import() const
{
    return dynamic_cast<TImportUtilisateurs*>(FVueBase->GetTable());
}

void TPiloteImportAsciiUtilisateur::SelectionnerTable(int APosition)
{
    // With -1 the active table stays as it is and only the saved correspondence is read again.
    if (APosition != -1)
        FVueBase->SetTableActive(APosition);
    FFormat.LireLaCorrespondance(FVueBase.get(), &FCorrespondanceSauvee);
}

void TPiloteImportAsciiUtilisateur::Rafraichir()
{
    if (FRafraichirApercu)
        FRafraichirApercu();
}

void TPiloteImportAsciiUtilisateur::ChoisirFichierAImporter(const QString& ANomFichier)
{
    try {
        auto flux = std::make_unique<TFileStream>(ANomFichier, fmOpenRead | fmShareDenyWrite);
        // The view must let go of the old stream before the assignment below destroys it. The new
        // one is opened beforehand, so the view is detached only once there is a stream to take
        // over.
        FVueSimulation->SetFichier(nullptr, QString());
        FFlux = std::move(flux);
    } catch (const std::exception& AException) {
        MontrerErreur(MessageException(AException));
    }
    // Compared before FNomFichier is overwritten: choosing the same file again does not count as a
    // change to the format.
    if (ANomFichier != FNomFichier)
        FModifie = true;
    FNomFichier = ANomFichier;
    if (FVueBase->FViewTable)
        FVueBase->FViewTable->FNomFichier = ANomFichier;
    Rafraichir();
}

// Tries the folder set on this object, then the application's, then the user's home, so there is
// an answer even without application information.
QString TPiloteImportAsciiUtilisateur::DossierStockage() const
{
    if (!FDossierStockage.isEmpty())
        return FDossierStockage;
    QString dossier;
    if (const Ref<IInformationApplication> information = GetInformationApplication())
        if (information->GetRepertoire(1, 3, dossier, QString(), 1))
            return dossier;
    return QDir::homePath();
}

bool RemplacementFormatAccepte(const QString& AFichier, const QString& ANomFormat,
                               const std::function<bool()>& AConfirmerRemplacement)
{
    const QFileInfo fichier(AFichier);
    // The question is put only when the file exists and bears the current format's name, whatever
    // its case: with format "Clients", an existing "CLIENTS.xml" asks, while "Autres.xml" is
    // accepted at once.
    if (fichier.completeBaseName().toUpper() != ANomFormat.toUpper() || !fichier.exists())
        return true;
    if (AConfirmerRemplacement)
        return AConfirmerRemplacement();
    return AfficherMessageSimple(true, EcrImportAsciiUtilisateur_RS_RemplacerFormat(), QString(), true, false, nullptr,
                                 TypeBoutonsMessage{TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non},
                                 GMS_QuestionPerte) == 6;
}

QString TPiloteImportAsciiUtilisateur::NomFormat() const
{
    // Only the last extension goes: "Clients.v2.xml" gives "Clients.v2".
    return QFileInfo(FCheminFormat).completeBaseName();
}

void TPiloteImportAsciiUtilisateur::Afficher()
{
    FCheminFormat = LireValeurSession(KCleFormat);
    if (FCheminFormat.isEmpty())
        FCheminFormat = QDir(DossierStockage()).filePath(KFormatParDefaut);
    FFormat.LireLesParametresDImport(FCheminFormat, FVueBase.get(), true, &FCorrespondanceSauvee, FVueSimulation.get());
    // Set after the load, since what the views hold now comes from the format and not from the
    // user.
    FModifie = false;
    Rafraichir();
}

TypeOptionsAffichees TPiloteImportAsciiUtilisateur::OptionsAffichees() const
{
    TypeOptionsAffichees o;
    const TViewSourceImportTxt& source = VueSource();
    const char16_t separateur = source.FSeparateurChamps.unicode();
    o.Tabulation = separateur == KTagTabulation;
    o.Virgule = separateur == KTagVirgule;
    o.PointVirgule = separateur == KTagPointVirgule;
    o.Espace = separateur == KTagEspace;
    // A zero separator means that none is set, so it must not pass for another character: Autre
    // stays unticked and TexteAutre empty.
    o.Autre = separateur != 0 && !o.Tabulation && !o.Virgule && !o.PointVirgule && !o.Espace;
    if (o.Autre)
        o.TexteAutre = QString(QChar(separateur));
    o.Entete = source.FAvecEntete;
    const int lignes = source.FNePasImporterXPremieresLignes;
    // The list's entries start at one line, hence the shift: 3 ignored lines give index 2. A count
    // outside 1 to 5, such as 0 or 7, falls back to index 1, that is two lines; the view's own
    // value is not changed.
    o.IndexLignesIgnorees = lignes >= 1 && lignes <= 5 ? lignes - 1 : 1;
    o.LignesIgnoreesActif = source.FAvecEntete;
    o.ToutVisualiser = source.FNombreLignesASimuler == -1;
    o.FermerApresImport = FVueSimulation->Options()->FFermerApresAction;
    return o;
}

void TPiloteImportAsciiUtilisateur::ChoisirSeparateur(int ATag, const QString& ATexteAutre)
{
    // A button's tag is the code of its character, so it serves as the separator directly. For
    // KTagAutre the first character of the text replaces it: "|;" gives "|".
    QChar separateur{char16_t(ATag)};
    if (ATag == KTagAutre && !ATexteAutre.isEmpty())
        separateur = ATexteAutre[0];
    VueSource().FSeparateurChamps = separateur;
    FModifie = true;
    Rafraichir();
}

void TPiloteImportAsciiUtilisateur::ChangerTexteAutre(const QString& ATexte, bool AAutreCoche)
{
    // Text typed while another separator is ticked must not replace that one; ChoisirSeparateur
    // takes the text when Autre gets ticked.
    if (!AAutreCoche)
        return;
    // Clearing the text stores zero, which OptionsAffichees shows as no separator ticked.
    VueSource().FSeparateurChamps = ATexte.isEmpty() ? QChar(char16_t(0)) : ATexte[0];
    FModifie = true;
    Rafraichir();
}

void TPiloteImportAsciiUtilisateur::ChangerEntete(bool AAvecEntete)
{
    VueSource().FAvecEntete = AAvecEntete;
    FModifie = true;
    Rafraichir();
}

void TPiloteImportAsciiUtilisateur::ChangerLignesIgnorees(int ANombre)
{
    // ANombre is the number of lines, not the list's index: OptionsAffichees takes one off to find
    // the entry.
    VueSource().FNePasImporterXPremieresLignes = ANombre;
    FModifie = true;
    Rafraichir();
}

void TPiloteImportAsciiUtilisateur::ChangerToutVisualiser(bool ATout)
{
    // -1 stands for every line and is what OptionsAffichees tests; otherwise the preview is
    // limited to 10.
    VueSource().FNombreLignesASimuler = ATout ? -1 : 10;
    FModifie = true;
    Rafraichir();
}

void TPiloteImportAsciiUtilisateur::ChangerFermerApresImport(bool AFermer)
{
    // No new preview here: the option matters only at the end of Importer.
    FVueSimulation->Options()->FFermerApresAction = AFermer;
    FModifie = true;
}

bool TPiloteImportAsciiUtilisateur::EnregistrerFormat(const QString& AFichier,
                                                      const TCorrespondanceImport* ACorrespondanceCadre,
                                                      const std::function<bool()>& AConfirmerRemplacement)
{
    // A refusal or a failed write returns before the path, the session value and FModifie are
    // touched, so the former format stays current and the changes still count as unsaved.
    if (!RemplacementFormatAccepte(AFichier, NomFormat(), AConfirmerRemplacement))
        return false;
    if (!FFormat.EcrireLesParametresDImport(AFichier, FVueBase.get(), ACorrespondanceCadre, FVueSimulation.get()))
        return false;
    FFormat.LireLaCorrespondance(FVueBase.get(), &FCorrespondanceSauvee);
    FCheminFormat = AFichier;
    EcrireValeurSession(KCleFormat, FCheminFormat);
    FModifie = false;
    return true;
}

bool TPiloteImportAsciiUtilisateur::ChargerFormat(const QString& AFichier)
{
    const bool lu =
        FFormat.LireLesParametresDImport(AFichier, FVueBase.get(), false, &FCorrespondanceSauvee, FVueSimulation.get());
    FCheminFormat = AFichier;
    EcrireValeurSession(KCleFormat, FCheminFormat);
    // Changes not saved before the call are no longer reported after it, so a caller that wants to
    // offer saving them must do so first.
    FModifie = false;
    Rafraichir();
    return lu;
}

TypeResultatImportTexte TPiloteImportAsciiUtilisateur::Importer(const TCorrespondanceImport& ACorrespondanceCadre,
                                                                IProgressionImport* AProgression)
{
    TypeResultatImportTexte resultat;
    TImportUtilisateurs* import = Import();
    if (!import || !FFlux) {
        resultat.Erreur = Format(EcrImportAsciiUtilisateur_RS_ImportInterrompu_S(), {QString()});
        return resultat;
    }
    // Declared outside the try so that it outlives the handler: the view may still point to it
    // until FSource is cleared below.
    std::unique_ptr<TSourceImport> source;
    try {
        FVueSimulation->SetFichier(FFlux.get(), QFileInfo(FNomFichier).fileName());
        import->PreparerImport(FVueSimulation->FOptionsFormat.get());
        source = FVueSimulation->InitSourceImport(false);
        if (!source)
            throw Exception(Format(EcrImportAsciiUtilisateur_RS_ImportInterrompu_S(), {FNomFichier}));
        std::unique_ptr<TCorrespondanceImport> correspondance;
        source->InitialiserCorrespondance(correspondance);
        // A file without a row leaves no correspondence to fill.
        if (!correspondance)
            correspondance = std::make_unique<TCorrespondanceImport>(true);
        // Columns are matched by name, not by position. If the file has A, B, C and the screen
        // associates A and C, those two get their field and B is left as InitialiserCorrespondance
        // made it.
        for (int i = 0; i < correspondance->NbChampsSources(); ++i) {
            const QString colonne = correspondance->GetChampSource(i);
            if (TChampImport* champ = ACorrespondanceCadre.GetAssocie(colonne))
                correspondance->Associer(colonne, champ);
        }
        // The file is read on a worker; the rows are written here, in slices.
        LancerImportParTranches(*import, *source, *correspondance, import->HandlerComptage(), AProgression);
        resultat.Reussi = true;
        resultat.Rapport = import->RecupererRapportFinal();
        AfficherMessageSimple(true, resultat.Rapport, EcrImportAsciiUtilisateur_RS_TitreRapport(), true, false, nullptr,
                              TypeBoutonsMessage{TypeBoutonMessage::BMS_OK}, GMS_Notice);
        // Set on success only: after a failure Fermer keeps its initial value, whatever the option
        // says.
        resultat.Fermer = FVueSimulation->Options()->FFermerApresAction;
    } catch (const std::exception& AException) {
        // The rows before the failure are written: the report says which.
        resultat.Erreur = MessageException(AException);
        resultat.Rapport = import->RecupererRapportFinal();
        MontrerErreur(resultat.Rapport + QStringLiteral("\r\n\r\n") +
                          Format(EcrImportAsciiUtilisateur_RS_ImportInterrompu_S(), {resultat.Erreur}),
                      EcrImportAsciiUtilisateur_RS_TitreRapport());
    }
    // The view holds the source by bare pointer, so it is cleared before the reset, after a
    // success as after a failure; otherwise it would point to a destroyed object.
    if (FVueSimulation->FViewSource)
        FVueSimulation->FViewSource->FSource = nullptr;
    source.reset();
    // Called after a failure too, because rows written before it are already in the table the
    // opener shows.
    if (FActualiserOuvreur)
        FActualiserOuvreur();
    return resultat;
}

} // namespace orv
