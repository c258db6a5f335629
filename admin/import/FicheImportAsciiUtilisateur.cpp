/*
 * Shows the window that imports users from a delimited text file: choice of file, separator and
 * skipped lines, a preview with its column mapping, then the import itself. The driver FPilote
 * holds the state; the controls send it the user's choices, and it asks for a new preview through
 * the callback given at its creation. MontrerOptions goes the other way and copies the driver's
 * options into the controls, with FAffichageOptions raised so that they do not send them back.
 * OuvrirImportAsciiUtilisateur asks for the file first, then exec prepares and shows the window,
 * and done offers to save the format on the way out.
 */
#include "admin/import/FicheImportAsciiUtilisateur.h"

#include "admin/import/CadreImportSelectionChamps.h"
#include "admin/import/PatienceImport.h"
#include "admin/import/PlacementFenetreImport.h"
#include "admin/widgets/ControlesPlaces.h"
#include "admin/widgets/DialogueArrondi.h"
#include "foundation/GestionMessageSimple.h"
#include "importexport/utilisateurs/SupImportUtilisateurs.h"
#include "platform/stream/FileStream.h"
#include "platform/text/Format.h"
#include "skin/model/KXDialogueFichiers.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QFileInfo>
#include <QLabel>

namespace orv {

using namespace Qt::StringLiterals;

// The sentence about skipped lines comes in two halves, "Ne pas importer les " and " premières
// lignes", because the list of numbers stands between them.
ORV_RESOURCESTRING(EcrImportAscii_RS_TypeDonnees, u"Type de données à importer :")
ORV_RESOURCESTRING(EcrImportAscii_RS_FormatImport, u"Format d'import :")
ORV_RESOURCESTRING(EcrImportAscii_RS_Enregistrer, u"Enregistrer")
ORV_RESOURCESTRING(EcrImportAscii_RS_Ouvrir, u"Ouvrir")
ORV_RESOURCESTRING(EcrImportAscii_RS_FichierAImporter, u"Choix du fichier à importer :")
ORV_RESOURCESTRING(EcrImportAscii_RS_Parcourir, u"Parcourir ...")
ORV_RESOURCESTRING(EcrImportAscii_RS_Separateur, u"Séparateur de champs :")
ORV_RESOURCESTRING(EcrImportAscii_RS_Tabulation, u"Tabulation")
ORV_RESOURCESTRING(EcrImportAscii_RS_PointVirgule, u"Point virgule")
ORV_RESOURCESTRING(EcrImportAscii_RS_Espace, u"Espace")
ORV_RESOURCESTRING(EcrImportAscii_RS_Virgule, u"Virgule")
ORV_RESOURCESTRING(EcrImportAscii_RS_Autre, u"Autre")
ORV_RESOURCESTRING(EcrImportAscii_RS_Options, u"Options")
ORV_RESOURCESTRING(EcrImportAscii_RS_NePasImporter, u"Ne pas importer les ")
ORV_RESOURCESTRING(EcrImportAscii_RS_PremieresLignes, u" premières lignes")
ORV_RESOURCESTRING(EcrImportAscii_RS_Rubriques, u"Définitions des rubriques à importer :")
ORV_RESOURCESTRING(EcrImportAscii_RS_ToutVisualiser, u"Visualiser toutes les données")
ORV_RESOURCESTRING(EcrImportAscii_RS_FermerImport, u"Fermer automatiquement cette fenêtre une fois l'import terminé")
ORV_RESOURCESTRING(EcrImportAscii_RS_Importer, u"Importer")
ORV_RESOURCESTRING(EcrImportAscii_RS_Fermer, u"Fermer")

namespace {

// The facade takes "text|pattern" pairs; the view's filter ends with a separator.
QString FiltreDialogueImportAscii(QString AFiltre)
{
    // Removes as many final separators as there are: "Texte|*.txt|" becomes "Texte|*.txt". An
    // empty filter ends the loop at once.
    while (AFiltre.endsWith(u'|'))
        AFiltre.chop(1);
    return AFiltre;
}

QString FiltreFormatImportAscii()
{
    // The result has the form "label (*.xml)|*.xml": the extension fills both the visible text and
    // the pattern.
    return Format(u"%s (*.%s)|*.%s"_s, {EcrImportAscii_RS_FichiersFormat(), u"xml"_s, u"xml"_s});
}

} // namespace

// Places the controls, then creates the driver, then fills and connects what needs it. The
// handlers wired earlier use FPilote, so nothing may trigger them before it exists.
TFicheImportAsciiUtilisateurOV::TFicheImportAsciiUtilisateurOV(QWidget* AParent, std::function<void()> AActualiser)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("FicheImportAsciiUtilisateurOV"));
    setWindowTitle(EcrImportAsciiUtilisateur_RS_Titre());
    QWidget* client = HabillerDialogueArrondi(*this, {760, 560})->Client();

    LibellePlace(client, u"LabelTitreTypeDonneesImport"_s, EcrImportAscii_RS_TypeDonnees(), {10, 10, 170, 20});
    FChoixDonnees = new TKXbsSkinComboBox(client);
    FChoixDonnees->setObjectName(u"CBChoixDonnees"_s);
    FChoixDonnees->setGeometry(180, 8, 160, 22);
    LibellePlace(client, u"LabelLibelleNomFormat"_s, EcrImportAscii_RS_FormatImport(), {370, 10, 100, 20});
    FNomFormat = LibellePlace(client, u"LabelNomFormat"_s, QString(), {470, 10, 110, 20});
    auto* enregistrer = ControleTitrePlace<TKXbsSkinButton>(client, u"BtnSaveFormat"_s, EcrImportAscii_RS_Enregistrer(),
                                                            {585, 8, 80, 22});
    auto* ouvrir =
        ControleTitrePlace<TKXbsSkinButton>(client, u"BtnLoadFormat"_s, EcrImportAscii_RS_Ouvrir(), {670, 8, 80, 22});

    LibellePlace(client, u"LabelTitreFichierAImporter"_s, EcrImportAscii_RS_FichierAImporter(), {10, 42, 170, 20});
    auto* parcourir = ControleTitrePlace<TKXbsSkinButton>(client, u"BtnChangerSource"_s, EcrImportAscii_RS_Parcourir(),
                                                          {180, 40, 100, 22});
    FNomFichier = LibellePlace(client, u"LabelNomFichier"_s, QString(), {290, 42, 460, 20});

    LibellePlace(client, u"LabelSeparateurChamp"_s, EcrImportAscii_RS_Separateur(), {10, 74, 170, 20});
    // The five separator buttons share one row at y = 74 and differ in name, caption, position and
    // width.
    const auto radio = [client](const QString& ANom, const QString& ATexte, int AX, int AW) {
        auto* r = new TKXSkinRadioButton(client);
        r->setObjectName(ANom);
        r->SetCaption(ATexte);
        r->setGeometry(AX, 74, AW, 20);
        return r;
    };
    FSelTab = radio(u"SelTab"_s, EcrImportAscii_RS_Tabulation(), 180, 95);
    FSelPointVirgule = radio(u"SelPointVirgule"_s, EcrImportAscii_RS_PointVirgule(), 280, 110);
    FSelEspace = radio(u"SelEspace"_s, EcrImportAscii_RS_Espace(), 395, 75);
    FSelVirgule = radio(u"SelVirgule"_s, EcrImportAscii_RS_Virgule(), 475, 80);
    FSelAutre = radio(u"SelAutre"_s, EcrImportAscii_RS_Autre() + u" :"_s, 560, 75);
    FEditAutre = new TKXbsSkinEdit(client);
    FEditAutre->setObjectName(u"EditAutre"_s);
    // The free separator is a single character.
    FEditAutre->setMaxLength(1);
    FEditAutre->setGeometry(640, 72, 30, 22);
    const std::pair<TKXSkinRadioButton*, int> tags[] = {{FSelTab, KTagTabulation},
                                                        {FSelPointVirgule, KTagPointVirgule},
                                                        {FSelEspace, KTagEspace},
                                                        {FSelVirgule, KTagVirgule},
                                                        {FSelAutre, KTagAutre}};
    for (const auto& [bouton, tag] : tags) {
        // The tag is copied for the handler, which outlives the loop and its array.
        const int t = tag;
        bouton->OnClick = [this, t](QObject*) {
            if (!FAffichageOptions)
                ChoisirSeparateur(t);
        };
    }
    // textChanged is also emitted by setText, so MontrerOptions would come through here without
    // the guard. The driver is told whether "Autre" is selected, as the text can be edited while
    // another separator is in use.
    QObject::connect(FEditAutre, &QLineEdit::textChanged, this, [this](const QString& ATexte) {
        if (!FAffichageOptions)
            FPilote->ChangerTexteAutre(ATexte, FSelAutre->Checked());
    });

    auto* options = new QWidget(client);
    options->setObjectName(u"GroupBoxOptionsImport"_s);
    options->setGeometry(10, 100, 740, 28);
    FChampsPremiereLigne = new TKXSkinCheckBox(options);
    FChampsPremiereLigne->setObjectName(u"CBChampsPremiereLigne"_s);
    FChampsPremiereLigne->SetCaption(EcrImportAscii_RS_NePasImporter());
    FChampsPremiereLigne->setGeometry(0, 4, 160, 20);
    FLignesIgnorees = new TKXbsSkinComboBox(options);
    FLignesIgnorees->setObjectName(u"ComboLignesIgnorees"_s);
    // Entries run from "1" to "5", so the number of lines is the index plus one. The handler
    // further down adds that one.
    for (int i = 1; i <= 5; ++i)
        FLignesIgnorees->addItem(QString::number(i));
    FLignesIgnorees->setGeometry(165, 2, 45, 22);
    LibellePlace(options, u"LabelFinLignesIgnorees"_s, EcrImportAscii_RS_PremieresLignes(), {215, 4, 140, 20});
    // The number of lines can be chosen only while the box is ticked; MontrerOptions sets the same
    // state from the driver's options.
    FChampsPremiereLigne->OnClick = [this](QObject*) {
        if (FAffichageOptions)
            return;
        FLignesIgnorees->setEnabled(FChampsPremiereLigne->Checked());
        FPilote->ChangerEntete(FChampsPremiereLigne->Checked());
    };
    // QComboBox emits activated on a user's choice and not on setCurrentIndex, so no
    // FAffichageOptions test is needed. Index 0 sends one line.
    QObject::connect(FLignesIgnorees, &QComboBox::activated, this,
                     [this](int AIndex) { FPilote->ChangerLignesIgnorees(AIndex + 1); });

    LibellePlace(client, u"LabelTitreVisualisation"_s, EcrImportAscii_RS_Rubriques(), {10, 134, 300, 20});
    FToutVisualiser = new TKXSkinCheckBox(client);
    FToutVisualiser->setObjectName(u"CBToutVisualiser"_s);
    FToutVisualiser->SetCaption(EcrImportAscii_RS_ToutVisualiser());
    FToutVisualiser->setGeometry(540, 134, 210, 20);
    FToutVisualiser->OnClick = [this](QObject*) {
        if (!FAffichageOptions)
            FPilote->ChangerToutVisualiser(FToutVisualiser->Checked());
    };
    auto* fond = new QWidget(client);
    fond->setObjectName(u"PanelFondVisualisation"_s);
    fond->setGeometry(10, 158, 740, 350);
    // Qt owns the frame through its parent, yet the destructor deletes it by hand to control the
    // order.
    FCadre = new TFrameImportSelectionChamps(fond);
    FCadre->Placer(fond);

    FFermerImport = new TKXSkinCheckBox(client);
    FFermerImport->setObjectName(u"CheckBoxFermerImport"_s);
    FFermerImport->SetCaption(EcrImportAscii_RS_FermerImport());
    FFermerImport->setGeometry(10, 522, 420, 20);
    FFermerImport->OnClick = [this](QObject*) {
        if (!FAffichageOptions)
            FPilote->ChangerFermerApresImport(FFermerImport->Checked());
    };
    FImporter =
        ControleTitrePlace<TKXbsSkinButton>(client, u"BtnImporter"_s, EcrImportAscii_RS_Importer(), {580, 520, 80, 24});
    auto* fermer =
        ControleTitrePlace<TKXbsSkinButton>(client, u"BtnFermer"_s, EcrImportAscii_RS_Fermer(), {670, 520, 80, 24});
    // The button closes with Accepted, while Escape or the window's close box gives Rejected. done
    // passes that difference to the driver.
    fermer->SetModalResult(QDialog::Accepted);

    // Created after the frame, which the preview callback needs. FPilote is still null while the
    // driver is being constructed, so the driver must not call the callback from its constructor.
    FPilote = std::make_unique<TPiloteImportAsciiUtilisateur>(std::move(AActualiser), [this] { RafraichirApercu(); });
    // The list is filled in table position order, so the chosen index can be passed to
    // SelectionnerTable as it is.
    for (int i = 0; i < FPilote->VueBase().GetNombreTables(); ++i)
        FChoixDonnees->addItem(FPilote->VueBase().GetLibelleTableParPosition(i));
    FChoixDonnees->setCurrentIndex(0);
    // The preview depends on the type of data, so it is rebuilt once the driver has switched
    // tables.
    QObject::connect(FChoixDonnees, &QComboBox::activated, this, [this](int AIndex) {
        FPilote->SelectionnerTable(AIndex);
        RafraichirApercu();
    });
    // A change in the frame's mapping is reported to the driver, which is asked on closing whether
    // the format should be saved.
    FCadre->SetSurModification([this] { FPilote->AssociationModifiee(); });
    enregistrer->OnClick = [this](QObject*) { EnregistrerFormat(); };
    ouvrir->OnClick = [this](QObject*) { ChargerFormat(); };
    parcourir->OnClick = [this](QObject*) { ChoisirFichierAImporter(); };
    FImporter->OnClick = [this](QObject*) { Importer(); };
}

TFicheImportAsciiUtilisateurOV::~TFicheImportAsciiUtilisateurOV()
{
    // The frame's preview source reads the driver's views: it goes first.
    delete FCadre;
    // The driver lives on until the members are destroyed. RafraichirApercu tests this pointer, so
    // a late callback returns at once.
    FCadre = nullptr;
}

// Returns false when the user cancels, and the current file is then kept. The dialog starts from
// the driver's current file name and folder, and writes the choice back into nom.
bool TFicheImportAsciiUtilisateurOV::ChoisirFichierAImporter()
{
    QString nom = FPilote->NomFichier();
    FNomFichier->setText(nom);
    const TViewImportSimulation& vue = FPilote->VueSimulation();
    if (!TKXDialogueFichiers::ChoisirFichier(nom, FiltreDialogueImportAscii(vue.GetFiltreSource()),
                                             vue.GetExtensionSource(), QFileInfo(nom).absolutePath(),
                                             EcrImportAsciiUtilisateur_RS_ChoisirFichier(), QString()))
        return false;
    OuvrirFichier(nom);
    return true;
}

// Separate from the dialog, so that a file whose path is already known can be opened directly.
void TFicheImportAsciiUtilisateurOV::OuvrirFichier(const QString& ANomFichier)
{
    FPilote->ChoisirFichierAImporter(ANomFichier);
    FNomFichier->setText(ANomFichier);
}

// Rebuilds the preview from the driver's state. Without a frame it does nothing; without an open
// file or an import object it empties the frame, so no old preview stays on screen.
void TFicheImportAsciiUtilisateurOV::RafraichirApercu()
{
    if (!FCadre)
        return;
    TImportUtilisateurs* import = FPilote->Import();
    if (!FPilote->AFichierOuvert() || !import) {
        FCadre->Effacer();
        return;
    }
    try {
        // The order matters: the simulation receives the stream, the import is prepared with the
        // format options, and only then does the frame run its preview with both.
        FPilote->VueSimulation().SetFichier(FPilote->Flux(), QString());
        import->PreparerImport(FPilote->VueSimulation().FOptionsFormat.get());
        FCadre->Initialiser(&FPilote->VueSimulation(), FPilote->VueBase().FViewTable.get(), true,
                            &FPilote->CorrespondanceSauvee(), import);
    } catch (const std::exception& AException) {
        // A failure in any of the three steps ends here. The frame is emptied before the message
        // is shown, so no partial preview stands behind it. Exceptions not derived from
        // std::exception go on to the caller.
        FCadre->Effacer();
        AfficherMessageSimple(true, MessageException(AException), QString(), true, false, nullptr,
                              TypeBoutonsMessage{TypeBoutonMessage::BMS_OK}, GMS_NoticeErreur);
    }
}

// Brings the window up to date before it appears. Separate from exec, so it can run without
// starting the modal loop. The driver's Afficher comes first, as the format name and options are
// read from it afterwards.
void TFicheImportAsciiUtilisateurOV::Preparer()
{
    FPilote->Afficher();
    RestaurerPlacementFenetreImport(this, QStringLiteral("TFicheImportAsciiUtilisateurOV"));
    TexteElide(*FNomFormat, FPilote->NomFormat());
    MontrerOptions();
}

int TFicheImportAsciiUtilisateurOV::exec()
{
    Preparer();
    return QDialog::exec();
}

// Copies the driver's options into the controls without sending them back. The flag matters above
// all for the free separator's text, whose setText emits textChanged.
void TFicheImportAsciiUtilisateurOV::MontrerOptions()
{
    FAffichageOptions = true;
    // The options are taken as one set before the first control changes, so the controls all show
    // the same state.
    const TypeOptionsAffichees o = FPilote->OptionsAffichees();
    FSelTab->SetCheckedSansClic(o.Tabulation);
    FSelPointVirgule->SetCheckedSansClic(o.PointVirgule);
    FSelEspace->SetCheckedSansClic(o.Espace);
    FSelVirgule->SetCheckedSansClic(o.Virgule);
    FSelAutre->SetCheckedSansClic(o.Autre);
    FEditAutre->setText(o.TexteAutre);
    FChampsPremiereLigne->SetCheckedSansClic(o.Entete);
    // The driver gives an index, not a number of lines: 2 selects the entry "3".
    FLignesIgnorees->setCurrentIndex(o.IndexLignesIgnorees);
    FLignesIgnorees->setEnabled(o.LignesIgnoreesActif);
    FToutVisualiser->SetCheckedSansClic(o.ToutVisualiser);
    FFermerImport->SetCheckedSansClic(o.FermerApresImport);
    FAffichageOptions = false;
}

void TFicheImportAsciiUtilisateurOV::ChoisirSeparateur(int ATag)
{
    // The free text goes along whatever the button chosen, so the driver has it when "Autre" is
    // picked.
    FPilote->ChoisirSeparateur(ATag, FEditAutre->text());
}

// Runs the import with the mapping shown in the frame, or with a blank one when the frame has
// none.
void TFicheImportAsciiUtilisateurOV::Importer()
{
    TCorrespondanceImport vide(true);
    const TCorrespondanceImport* c = FCadre->GetCorrespondance();
    TypeResultatImportTexte r;
    {
        // The block limits the life of the wait object to the import itself: it is destroyed
        // before the preview is rebuilt and before the window may close.
        TPatienceImport patience;
        r = FPilote->Importer(c ? *c : vide, &patience);
    }
    // The preview read the file to its end: it reads it again from the start.
    RafraichirApercu();
    // The window closes only after a successful import whose result asks for it. After a failure
    // it stays open, with the preview available for another try.
    if (r.Reussi && r.Fermer)
        done(QDialog::Accepted);
}

void TFicheImportAsciiUtilisateurOV::EnregistrerFormat()
{
    // Proposes the current format's folder and name: folder /f and name n give /f/n. The same
    // string then receives the user's choice.
    QString fichier = QFileInfo(FPilote->CheminFormat()).absolutePath() + u'/' + FPilote->NomFormat();
    if (!TKXDialogueFichiers::ChoisirFichierPourSauvegarde(fichier, FiltreFormatImportAscii(), u"xml"_s,
                                                           QFileInfo(FPilote->CheminFormat()).absolutePath(), QString(),
                                                           QString()))
        return;
    // The name on screen changes only when the driver reports that the file was saved, so after a
    // failure it still shows the previous format.
    if (FPilote->EnregistrerFormat(fichier, FCadre->GetCorrespondance()))
        TexteElide(*FNomFormat, FPilote->NomFormat());
}

// Loads a saved format. Cancelling the dialog changes nothing.
void TFicheImportAsciiUtilisateurOV::ChargerFormat()
{
    QString fichier;
    if (!TKXDialogueFichiers::ChoisirFichier(fichier, FiltreFormatImportAscii(), u"xml"_s,
                                             QFileInfo(FPilote->CheminFormat()).absolutePath(), QString(), QString()))
        return;
    FPilote->ChargerFormat(fichier);
    TexteElide(*FNomFormat, FPilote->NomFormat());
    // A format can bring other separators and skipped lines, so the controls are read again from
    // the driver; otherwise they would still show the earlier choices.
    MontrerOptions();
}

// Accepting, rejecting and closing the window lead here, which makes it the place for last
// questions. Cancelling the save dialog does not stop the closing.
void TFicheImportAsciiUtilisateurOV::done(int AResultat)
{
    // The tests run from left to right: the user is asked only if the window is visible and the
    // driver wants the question. The driver learns whether the window was rejected, as opposed to
    // closed by the button or after an import.
    if (isVisible() && FPilote->DemanderEnregistrementAvantFermeture(AResultat == QDialog::Rejected) &&
        EnregistrerFormatAvantQuitterImport())
        EnregistrerFormat();
    // Must precede QDialog::done, which hides the window and would make this test fail. The name
    // has to match the one given in Preparer, or the placement would not be found again.
    if (isVisible())
        SauverPlacementFenetreImport(this, QStringLiteral("TFicheImportAsciiUtilisateurOV"));
    QDialog::done(AResultat);
}

// The file is asked for before the window appears, and cancelling ends here without showing it.
// The window lives on the stack, so it and its driver are destroyed on return.
void OuvrirImportAsciiUtilisateur(QWidget* AParent, std::function<void()> AActualiser)
{
    TFicheImportAsciiUtilisateurOV fiche(AParent, std::move(AActualiser));
    if (!fiche.ChoisirFichierAImporter())
        return;
    fiche.exec();
}

} // namespace orv
