/*
 * Joins the controls of the LDAP import window to a driver that holds the connection, the classes,
 * the filter and the column mapping. Connecting hands the typed values to the driver, then fills
 * the class combo and the mapping frame; a new class, a new filter or the box that shows all the
 * data goes to the driver too and ends in the same redraw. That redraw decides, from what the
 * driver then holds, whether the preview and the import button can be used. Preparing the window
 * or loading a format writes the driver's values back into the controls and closes the preview, so
 * the user connects again.
 */
#include "admin/import/FicheImportLDAP.h"

#include "admin/import/CadreImportSelectionChamps.h"
#include "admin/import/PlacementFenetreImport.h"
#include "admin/widgets/ControlesPlaces.h"
#include "admin/widgets/DialogueArrondi.h"
#include "importexport/utilisateurs/SupImportUtilisateurs.h"
#include "lists/model/FenetreSelec.h"
#include "lists/model/ListeSelec.h"
#include "lists/widgets/KXSelec.h"
#include "platform/text/Format.h"
#include "skin/model/KXDialogueFichiers.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXLabelVerrMaj.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>

namespace orv {

using namespace Qt::StringLiterals;

ORV_RESOURCESTRING(FicheImportLDAP_RS_TypeDonnees, u"Type de données à importer :")
ORV_RESOURCESTRING(FicheImportLDAP_RS_FormatImport, u"Format d'import :")
ORV_RESOURCESTRING(FicheImportLDAP_RS_Enregistrer, u"Enregistrer")
ORV_RESOURCESTRING(FicheImportLDAP_RS_Ouvrir, u"Ouvrir")
ORV_RESOURCESTRING(FicheImportLDAP_RS_Connexion, u"Connexion au serveur LDAP :")
ORV_RESOURCESTRING(FicheImportLDAP_RS_URL, u"URL du serveur LDAP :")
ORV_RESOURCESTRING(FicheImportLDAP_RS_Racine, u"Racine :")
ORV_RESOURCESTRING(FicheImportLDAP_RS_Login, u"Login :")
ORV_RESOURCESTRING(FicheImportLDAP_RS_MotDePasse, u"Mot de passe :")
ORV_RESOURCESTRING(FicheImportLDAP_RS_Anonyme, u"Connexion anonyme")
ORV_RESOURCESTRING(FicheImportLDAP_RS_MemoriserMdp, u"Mémoriser le mot de passe")
// A clear link sends the password as it is: the user says so, it is never the default.
ORV_RESOURCESTRING(FicheImportLDAP_RS_NonChiffre, u"Connexion non chiffrée")
ORV_RESOURCESTRING(FicheImportLDAP_RS_SeConnecter, u"Se connecter")
ORV_RESOURCESTRING(FicheImportLDAP_RS_Rubriques, u"Définition des rubriques à importer")
ORV_RESOURCESTRING(FicheImportLDAP_RS_Objet, u"Objet :")
ORV_RESOURCESTRING(FicheImportLDAP_RS_Filtre, u"Filtre (facultatif) :")
ORV_RESOURCESTRING(FicheImportLDAP_RS_Appliquer, u"Appliquer")
ORV_RESOURCESTRING(FicheImportLDAP_RS_ToutVisualiser, u"Visualiser toutes les données")
ORV_RESOURCESTRING(FicheImportLDAP_RS_FermerImport, u"Fermer automatiquement cette fenêtre une fois l'import terminé")
ORV_RESOURCESTRING(FicheImportLDAP_RS_Importer, u"Importer")
ORV_RESOURCESTRING(FicheImportLDAP_RS_Fermer, u"Fermer")
ORV_RESOURCESTRING(FicheImportLDAP_RS_FichiersFormat, u"Fichiers de format d'import")

namespace {

QString FiltreFormatImportLDAP()
{
    // The extension goes in twice, once for the reader and once as the pattern: with the French
    // text the result is "Fichiers de format d'import (*.xml)|*.xml".
    return Format(u"%s (*.%s)|*.%s"_s, {FicheImportLDAP_RS_FichiersFormat(), u"xml"_s, u"xml"_s});
}

// The wait message of a step that blocks the window.
class TCurseurAttenteImportLDAP
{
public:
    // Qt stacks override cursors, so this push needs exactly one pop; the destructor gives it on
    // every way out of the scope, an early return or an exception included.
    TCurseurAttenteImportLDAP() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCurseurAttenteImportLDAP() { QApplication::restoreOverrideCursor(); }
    // A copy would pop the cursor stack a second time for a single push.
    TCurseurAttenteImportLDAP(const TCurseurAttenteImportLDAP&) = delete;
    TCurseurAttenteImportLDAP& operator=(const TCurseurAttenteImportLDAP&) = delete;
};

} // namespace

// The controls are made first, then the driver, which supplies the entries of the data type combo,
// then the handlers that use both. The connection's values are not written here but in Preparer,
// just before the window shows.
TFicheImportUtilisateurOV::TFicheImportUtilisateurOV(QWidget* AParent, std::function<void()> AActualiser,
                                                     TypeFabriqueAnnuaireLdap AFabrique)
    : QDialog(AParent)
{
    setObjectName(u"FicheImportLDAP"_s);
    setWindowTitle(FicheImportLDAP_RS_Titre());
    QWidget* client = HabillerDialogueArrondi(*this, {780, 600})->Client();

    LibellePlace(client, u"LabelTypeDonnees"_s, FicheImportLDAP_RS_TypeDonnees(), {10, 10, 170, 20});
    FChoixDonnees = new TKXbsSkinComboBox(client);
    FChoixDonnees->setObjectName(u"CBChoixDonnees"_s);
    FChoixDonnees->setGeometry(180, 8, 160, 22);
    LibellePlace(client, u"LabelLibelleNomFormat"_s, FicheImportLDAP_RS_FormatImport(), {390, 10, 100, 20});
    FNomFormat = LibellePlace(client, u"LabelNomFormat"_s, QString(), {490, 10, 110, 20});
    auto* enregistrer = ControleTitrePlace<TKXbsSkinButton>(client, u"BtnSaveFormat"_s,
                                                            FicheImportLDAP_RS_Enregistrer(), {605, 8, 80, 22});
    auto* ouvrir =
        ControleTitrePlace<TKXbsSkinButton>(client, u"BtnLoadFormat"_s, FicheImportLDAP_RS_Ouvrir(), {690, 8, 80, 22});

    LibellePlace(client, u"LabelTitreConnexion"_s, FicheImportLDAP_RS_Connexion(), {10, 40, 300, 20});
    LibellePlace(client, u"LabelURL"_s, FicheImportLDAP_RS_URL(), {20, 66, 150, 20});
    FURL = ControlePlace(new TKXbsSkinEdit(client), u"EditURL"_s, {170, 64, 220, 22});
    // Against their fields, a few pixels before them, however long their text.
    LibellePlace(client, u"LabelRacine"_s, FicheImportLDAP_RS_Racine(), {394, 66, 90, 20})
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FRacine = ControlePlace(new TKXbsSkinEdit(client), u"EditRacine"_s, {490, 64, 280, 22});
    LibellePlace(client, u"LabelLogin"_s, FicheImportLDAP_RS_Login(), {20, 94, 150, 20});
    FLogin = ControlePlace(new TKXbsSkinEdit(client), u"EditLogin"_s, {170, 92, 220, 22});
    LibellePlace(client, u"LabelPwd"_s, FicheImportLDAP_RS_MotDePasse(), {394, 94, 90, 20})
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FMotDePasse = new TKXbsSkinPasswordEdit(client);
    ControlePlace(FMotDePasse, u"EditPwd"_s, {490, 92, 180, 22});
    auto* verrMaj = new TKXLabelVerrMaj(client);
    verrMaj->setObjectName(u"KXLabelVerrMaj1"_s);
    verrMaj->setGeometry(675, 94, 95, 18);
    FAnonyme =
        ControleTitrePlace<TKXSkinCheckBox>(client, u"CBAnonyme"_s, FicheImportLDAP_RS_Anonyme(), {170, 120, 160, 20});
    FMemoriserMdp = ControleTitrePlace<TKXSkinCheckBox>(client, u"CBMemoriserMdp"_s, FicheImportLDAP_RS_MemoriserMdp(),
                                                        {340, 120, 190, 20});
    FNonChiffre = ControleTitrePlace<TKXSkinCheckBox>(client, u"CBNonChiffre"_s, FicheImportLDAP_RS_NonChiffre(),
                                                      {540, 120, 170, 20});
    auto* connexion = ControleTitrePlace<TKXbsSkinButton>(client, u"BtnConnexion"_s, FicheImportLDAP_RS_SeConnecter(),
                                                          {670, 146, 100, 24});

    LibellePlace(client, u"LabelTitreVisualisation"_s, FicheImportLDAP_RS_Rubriques(), {10, 176, 300, 20});
    FPanelVisualisation = new QWidget(client);
    FPanelVisualisation->setObjectName(u"PanelVisualisation"_s);
    FPanelVisualisation->setGeometry(10, 198, 760, 350);
    auto* labelObjet = LibellePlace(FPanelVisualisation, u"LabelObjet"_s, FicheImportLDAP_RS_Objet(), {0, 4, 50, 20});
    FObjectClass = new TKXbsSkinComboBox(FPanelVisualisation);
    FObjectClass->setObjectName(u"CBObjectClass"_s);
    // This row is laid out from left to right, each control starting from the right edge of the
    // one before. QRect::right() is x + width - 1: a label at 0 that is 50 wide ends at 49, so the
    // combo starts at 54.
    FObjectClass->setGeometry(labelObjet->geometry().right() + 5, 2, 170, 22);
    auto* labelFiltre = LibellePlace(FPanelVisualisation, u"LabelFiltre"_s, FicheImportLDAP_RS_Filtre(),
                                     {FObjectClass->geometry().right() + 6, 4, 110, 20});
    // Narrower than the object's combo, so that "Visualiser toutes les données" fits after
    // "Appliquer".
    FFiltre = ControlePlace(new TKXbsSkinEdit(FPanelVisualisation), u"EditFiltre"_s,
                            {labelFiltre->geometry().right() + 6, 2, 130, 22});
    auto* appliquer =
        ControleTitrePlace<TKXbsSkinButton>(FPanelVisualisation, u"BtnApply"_s, FicheImportLDAP_RS_Appliquer(),
                                            {FFiltre->geometry().right() + 6, 2, 80, 22});
    // Takes what is left of the panel's 760 pixels. With the widths given above, the button ends
    // at 558, so the box starts at 564 and is 760 - 558 - 6 = 196 wide, which brings it to the
    // panel's edge.
    FToutVisualiser = ControleTitrePlace<TKXSkinCheckBox>(
        FPanelVisualisation, u"CBToutVisualiser"_s, FicheImportLDAP_RS_ToutVisualiser(),
        {appliquer->geometry().right() + 6, 4, 760 - appliquer->geometry().right() - 6, 20});
    auto* fond = new QWidget(FPanelVisualisation);
    fond->setObjectName(u"PanelFondVisualisation"_s);
    fond->setGeometry(0, 30, 760, 320);
    FCadre = new TFrameImportSelectionChamps(fond);
    FCadre->Placer(fond);
    FCadre->ActiverEditionColonnes();

    FFermerImport = ControleTitrePlace<TKXSkinCheckBox>(client, u"CheckBoxFermerImport"_s,
                                                        FicheImportLDAP_RS_FermerImport(), {10, 562, 420, 20});
    FImporter = ControleTitrePlace<TKXbsSkinButton>(client, u"BtnImporter"_s, FicheImportLDAP_RS_Importer(),
                                                    {600, 560, 80, 24});
    auto* fermer =
        ControleTitrePlace<TKXbsSkinButton>(client, u"BtnFermer"_s, FicheImportLDAP_RS_Fermer(), {690, 560, 80, 24});
    // The Close button ends the window as Accepted, whereas Escape rejects it; done tells the
    // driver which of the two it was when it asks about saving the format.
    fermer->SetModalResult(QDialog::Accepted);

    FPilote = std::make_unique<TPiloteImportLDAPUtilisateur>(std::move(AActualiser), std::move(AFabrique));
    for (int i = 0; i < FPilote->VueBase().GetNombreTables(); ++i)
        FChoixDonnees->addItem(FPilote->VueBase().GetLibelleTableParPosition(i));
    FChoixDonnees->setCurrentIndex(0);
    // The driver takes in the changed mapping before it is asked whether the import is possible;
    // the other way round, the button would follow the mapping as it was before the change.
    FCadre->SetSurModification([this] {
        FPilote->AssociationModifiee();
        FImporter->setEnabled(FPilote->ImportActif());
    });
    // The default choice, a list shown by this window. It may be replaced at run time;
    // ChangerClasse treats an empty function like a cancelled choice.
    ChoisirClassesMultiples = [this](QStringList& AClasses) { return ChoisirClassesParSelection(AClasses); };

    enregistrer->OnClick = [this](QObject*) { EnregistrerFormat(); };
    ouvrir->OnClick = [this](QObject*) { ChargerFormat(); };
    connexion->OnClick = [this](QObject*) { Connecter(); };
    appliquer->OnClick = [this](QObject*) { AppliquerFiltre(); };
    FImporter->OnClick = [this](QObject*) { Importer(); };
    // An anonymous connection greys the login, the password and its box but empties none of them.
    // Saisie still reads their contents and sends them along with the anonymous mark.
    FAnonyme->OnClick = [this](QObject*) {
        if (FAffichage)
            return;
        const bool anonyme = FAnonyme->Checked();
        FLogin->setEnabled(!anonyme);
        FMotDePasse->setEnabled(!anonyme);
        FMemoriserMdp->setEnabled(!anonyme);
        FPilote->ChangerAnonyme(anonyme);
    };
    FMemoriserMdp->OnClick = [this](QObject*) {
        if (!FAffichage)
            FPilote->ChangerMemoriserMdp(FMemoriserMdp->Checked());
    };
    FToutVisualiser->OnClick = [this](QObject*) {
        if (FAffichage)
            return;
        // Lives to the end of the handler, so the wait cursor covers the redraw as well as the
        // driver's work.
        TCurseurAttenteImportLDAP attente;
        FPilote->ChangerToutVisualiser(FToutVisualiser->Checked());
        MontrerApercu();
    };
    FFermerImport->OnClick = [this](QObject*) {
        if (!FAffichage)
            FPilote->ChangerFermerApresImport(FFermerImport->Checked());
    };
    // Only the user's choice runs the handler: the window's own selections go through
    // setCurrentIndex, which "activated" does not report.
    QObject::connect(FObjectClass, &QComboBox::activated, this, [this](int AIndex) { ChangerClasse(AIndex); });
    // There is nothing to map before a connection. This call touches the frame, the panel and the
    // import button, so it has to come after they are made.
    DesactiverApercu();
}

TFicheImportUtilisateurOV::~TFicheImportUtilisateurOV()
{
    // Deleted by hand because of the order of destruction: FPilote goes as soon as this body ends,
    // while Qt deletes child widgets later, in the base class. Left to Qt, the frame would outlive
    // the driver whose pointers MontrerApercu gave it.
    delete FCadre;
    FCadre = nullptr;
}

TypeSaisieConnexionLDAP TFicheImportUtilisateurOV::Saisie() const
{
    // Starts from the driver's own entry, so that whatever has no control here keeps its value,
    // then overwrites the rest with what the controls hold.
    TypeSaisieConnexionLDAP s = FPilote->SaisieAffichee();
    s.URL = TPiloteImportLDAPUtilisateur::NormaliserUrl(FURL->text());
    s.Racine = FRacine->text();
    s.Login = FLogin->text();
    s.MotDePasse = FMotDePasse->text();
    s.Anonyme = FAnonyme->Checked();
    s.MemoriserMdp = FMemoriserMdp->Checked();
    if (FNonChiffre->Checked())
        s.Chiffrement = TypeChiffrementLdap::Aucun;
    else if (s.URL.startsWith(u"LDAPS://"_s, Qt::CaseInsensitive))
        s.Chiffrement = TypeChiffrementLdap::Ldaps;
    else
        s.Chiffrement = TypeChiffrementLdap::StartTLS;
    return s;
}

void TFicheImportUtilisateurOV::DesactiverApercu()
{
    FCadre->Effacer();
    FCadre->hide();
    // The class combo, the filter and the box that shows all the data are children of this panel
    // and go grey with it. MontrerApercu turns it on again, which for the user means connecting.
    FPanelVisualisation->setEnabled(false);
    FImporter->setEnabled(false);
}

void TFicheImportUtilisateurOV::MontrerConnexion()
{
    // Raised while the driver's values are written, so that the handlers of the four option boxes
    // do not send them back to the driver as the user's choices.
    FAffichage = true;
    const TypeSaisieConnexionLDAP s = FPilote->SaisieAffichee();
    // A line count of -1 stands for no limit, and the box is ticked for that value alone.
    FToutVisualiser->SetCheckedSansClic(FPilote->VueSource().FNombreLignesASimuler == -1);
    // The options may be absent; the box is then unticked.
    FFermerImport->SetCheckedSansClic(FPilote->VueSimulation().FOptionsFormat &&
                                      FPilote->VueSimulation().FOptionsFormat->FFermerApresAction);
    FURL->setText(s.URL);
    FRacine->setText(s.Racine);
    FLogin->setText(s.Login);
    FMotDePasse->setText(s.MotDePasse);
    FAnonyme->SetCheckedSansClic(s.Anonyme);
    // Repeats what the anonymous box's handler does, because that handler does not act while the
    // window writes its own values.
    FLogin->setEnabled(!s.Anonyme);
    FMotDePasse->setEnabled(!s.Anonyme);
    FMemoriserMdp->setEnabled(!s.Anonyme);
    FMemoriserMdp->SetCheckedSansClic(s.MemoriserMdp);
    // Ldaps and StartTLS both leave the box unticked; Saisie tells them apart again by the URL's
    // scheme.
    FNonChiffre->SetCheckedSansClic(s.Chiffrement == TypeChiffrementLdap::Aucun);
    FAffichage = false;
    DesactiverApercu();
}

void TFicheImportUtilisateurOV::Preparer()
{
    // Comes first, since the format name and the connection shown below are both asked of the
    // driver afterwards.
    FPilote->Afficher();
    // The name is the key of the stored placement: done saves under the same one, and changing it
    // in one place alone would lose the user's placement.
    RestaurerPlacementFenetreImport(this, QStringLiteral("TFicheImportUtilisateurOV"));
    FChoixDonnees->setCurrentIndex(0);
    TexteElide(*FNomFormat, FPilote->NomFormat());
    MontrerConnexion();
}

int TFicheImportUtilisateurOV::exec()
{
    // Code that shows the window without exec has to call Preparer itself, or the controls stay as
    // the constructor left them.
    Preparer();
    return QDialog::exec();
}

void TFicheImportUtilisateurOV::MontrerClasses()
{
    // Emptying and refilling the combo moves its current index, but that is no activation by the
    // user, so ChangerClasse does not run. The index is set after the items because it is a
    // position among them.
    FObjectClass->clear();
    FObjectClass->addItems(FPilote->ElementsClasses());
    FObjectClass->setCurrentIndex(FPilote->ElementClasseCourant());
    FFiltre->setText(FPilote->VueSource().FFiltre);
}

// Three cases: without a source everything is off; with a source that has no field the panel stays
// usable but nothing can be imported; with fields the frame is filled and the driver decides about
// the button.
void TFicheImportUtilisateurOV::MontrerApercu()
{
    if (!FPilote->Source()) {
        DesactiverApercu();
        return;
    }
    // Turned on before the fields are counted: with none to show, the user must still reach the
    // class combo and the filter to make another choice.
    FPanelVisualisation->setEnabled(true);
    if (FPilote->Source()->GetNbChampsSources() == 0) {
        FCadre->Effacer();
        FImporter->setEnabled(false);
        return;
    }
    FCadre->show();
    // The functions given to the frame keep this bare pointer, which holds because the destructor
    // deletes the frame before the driver. The working mapping is passed as a function, so the
    // frame asks for the current one at each call.
    TPiloteImportLDAPUtilisateur* pilote = FPilote.get();
    FCadre->InitialiserLDAP(
        &pilote->VueSimulation(), pilote->VueBase().FViewTable.get(), pilote->CorrespondanceSauvee(),
        [pilote] { return pilote->CorrespondanceTravail(); }, pilote->Import(), pilote->Source(),
        [pilote] { pilote->RafraichirApercu(); });
    FImporter->setEnabled(FPilote->ImportActif());
}

void TFicheImportUtilisateurOV::Connecter()
{
    bool connecte = false;
    {
        TCurseurAttenteImportLDAP attente;
        // Saisie is read here, before the edits are touched below: clearing the password first
        // would connect with an empty one.
        connecte = FPilote->Connecter(Saisie());
    }
    // Shows the address in the form that was used for the connection, whether or not it succeeded.
    FURL->setText(TPiloteImportLDAPUtilisateur::NormaliserUrl(FURL->text()));
    // The password has done its work at the bind: the edit keeps it only when it is remembered.
    if (!FMemoriserMdp->Checked())
        FMotDePasse->clear();
    // Tested after the password is cleared, so a failed attempt also empties a password that is
    // not remembered, and it has to be typed again.
    if (!connecte) {
        DesactiverApercu();
        return;
    }
    MontrerClasses();
    MontrerApercu();
}

// Entry 0 opens the multiple choice, while a later entry with a text is a class by itself:
// activating entry 3 gives a list of one class. A refused multiple choice, an empty entry or a
// negative index leaves the list empty.
void TFicheImportUtilisateurOV::ChangerClasse(int AIndex)
{
    QStringList classes;
    if (AIndex > 0 && !FObjectClass->itemText(AIndex).isEmpty())
        classes << FObjectClass->itemText(AIndex);
    else if (AIndex == 0 && !(ChoisirClassesMultiples && ChoisirClassesMultiples(classes)))
        classes.clear();
    // The combo already shows the entry the user activated, so it is put back on the one that
    // matches the driver's classes, which have not changed.
    if (classes.isEmpty()) {
        FObjectClass->setCurrentIndex(FPilote->ElementClasseCourant());
        return;
    }
    {
        // Set only now, so that the list of the multiple choice above runs with the normal cursor.
        TCurseurAttenteImportLDAP attente;
        FPilote->ChoisirClasses(classes);
    }
    // Asked of the driver again, because after a multiple choice the entry to show need not be the
    // one that was activated.
    FObjectClass->setCurrentIndex(FPilote->ElementClasseCourant());
    MontrerApercu();
}

bool TFicheImportUtilisateurOV::ChoisirClassesParSelection(QStringList& AClasses)
{
    const QStringList& listees = FPilote->ClassesListees();
    QStringList chaines = listees;
    TContenuSelecStrings contenu(&chaines);
    TypeLignesSelec coches;
    // Turns the chosen classes into positions for the boxes ticked at the start. With A, B and C
    // listed and C and A chosen, the positions are 2 and 0; a chosen class that is no longer
    // listed is left out.
    for (const QString& c : FPilote->ClassesChoisies())
        if (const int i = int(listees.indexOf(c)); i >= 0)
            coches.push_back(i);
    // One pixel in screen coordinates, at the lower right corner of the class combo, from which
    // the list is placed.
    const QRect ancre(FObjectClass->mapToGlobal(QPoint(FObjectClass->width(), FObjectClass->height())), QSize(1, 1));
    TKXSelec fenetre(this, FicheImportLDAP_RS_SelectionPromotions(), nullptr, ancre);
    TypeLignesSelec selection;
    int32_t resultat = 0;
    fenetre.Executer(&contenu, int32_t(chaines.size()), coches, resultat, cFenetreSelecModale,
                     olsColonneCoche | olsMultiSelection, selection);
    // Puts the classes in the order of the list rather than that of the selection: positions 4 and
    // 1 give class 1, then class 4.
    std::sort(selection.begin(), selection.end());
    for (const int32_t i : selection)
        if (i >= 0 && i < listees.size())
            AClasses << listees.at(i);
    return !AClasses.isEmpty();
}

void TFicheImportUtilisateurOV::AppliquerFiltre()
{
    {
        TCurseurAttenteImportLDAP attente;
        // An empty text is passed on too. The redraw that follows counts the fields again, as
        // another filter may change what the source offers.
        FPilote->AppliquerFiltre(FFiltre->text());
    }
    MontrerApercu();
}

void TFicheImportUtilisateurOV::Importer()
{
    // When the window is to close by itself, the format question comes before the import, since
    // that close skips the one in done. The tests run from left to right: the user is asked only
    // if the box is ticked and the driver finds something to ask about.
    if (FFermerImport->Checked() && FPilote->DemanderEnregistrementAvantFermeture(false) &&
        EnregistrerFormatAvantQuitterImport())
        EnregistrerFormat();
    TypeResultatImportTexte r;
    {
        // Kept in its own block so that the waiting window is gone before the preview is redrawn.
        TPatienceImport patience;
        r = FPilote->Importer(&patience);
    }
    MontrerApercu();
    // Calls the base class directly: this class's done would put the question about the format a
    // second time.
    if (FFermerImport->Checked())
        QDialog::done(QDialog::Accepted);
}

void TFicheImportUtilisateurOV::EnregistrerFormat()
{
    const QString dossier = QFileInfo(FPilote->CheminFormat()).absolutePath();
    // Carries the proposal into the dialog, the current format's name in its folder, and the
    // user's choice out of it. A cancelled dialog leaves the driver and the label as they were.
    QString fichier = dossier + u'/' + FPilote->NomFormat();
    if (!TKXDialogueFichiers::ChoisirFichierPourSauvegarde(fichier, FiltreFormatImportLDAP(), u"xml"_s, dossier,
                                                           QString(), QString()))
        return;
    TypeSaisieConnexionLDAP s = Saisie();
    // The label changes only once the driver reports the format as written.
    if (FPilote->EnregistrerFormat(fichier, s))
        TexteElide(*FNomFormat, FPilote->NomFormat());
}

void TFicheImportUtilisateurOV::ChargerFormat()
{
    QString fichier;
    if (!TKXDialogueFichiers::ChoisirFichier(fichier, FiltreFormatImportLDAP(), u"xml"_s,
                                             QFileInfo(FPilote->CheminFormat()).absolutePath(), QString(), QString()))
        return;
    FPilote->ChargerFormat(fichier);
    TexteElide(*FNomFormat, FPilote->NomFormat());
    // Writes the loaded connection into the controls and closes the preview, which belonged to the
    // former values.
    MontrerConnexion();
}

void TFicheImportUtilisateurOV::done(int AResultat)
{
    // Closing by the button, by Escape or by the title bar passes here, as Qt sends them all
    // through done. A window that is not on screen asks nothing and stores no placement.
    if (isVisible() && FPilote->DemanderEnregistrementAvantFermeture(AResultat == QDialog::Rejected) &&
        EnregistrerFormatAvantQuitterImport())
        EnregistrerFormat();
    // Stored before the base class hides the window, while its geometry is still the one the user
    // sees.
    if (isVisible())
        SauverPlacementFenetreImport(this, QStringLiteral("TFicheImportUtilisateurOV"));
    QDialog::done(AResultat);
}

void OuvrirImportLDAPUtilisateur(QWidget* AParent, std::function<void()> AActualiser)
{
    // Lives on the stack: exec returns once the window is closed, and the window goes with its
    // driver at the end of this function.
    TFicheImportUtilisateurOV fiche(AParent, std::move(AActualiser));
    fiche.exec();
}

} // namespace orv
