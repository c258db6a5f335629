/*
 * Shows and edits system settings on three pages: URL reservations, certificate bindings and
 * proxies. The frame keeps no copy of the data: a button, list or key handler passes the user's
 * input to the presenter, then Remplir rewrites the fields and lists from what the presenter
 * holds. Two windows host the same frame, a modal skinned dialog and a stand-alone form whose
 * closing ends the program, and both ask the frame before they close. Callers reach them through
 * an extension object that is registered at unit start and fetches the system services. A host
 * must be built first, then initialised, and shown only if that succeeds.
 */
#include "admin/widgets/FrameConfigAdminWindows.h"

#include "admin/widgets/ControlesPlaces.h"
#include "admin/widgets/DialogueArrondi.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/graphique/EditeurSddl.h"
#include "lists/model/Canvas.h"
#include "lists/widgets/KXSkinListe.h"
#include "platform/app/Application.h"
#include "skin/model/I_GestionSkin.h"
#include "skin/widgets/ImplAttenteRetourAsynchrone.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/KXbsSkinTabs.h"
#include "skin/widgets/ProprietaireFenetre.h"
#include "skin/widgets/Saisies.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orv {

// Each name is called like a function where its text is needed. In the texts with two values, %0:s
// and %1:s pick Format's arguments by position, so a translation may swap them; the argument lists
// at the calls must keep their order. In the file filter, two semicolons separate the entries.
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_Fermer, u"Fermer")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_Parcourir, u"Parcourir ...")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_Importer, u"Importer")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_GroupeImport,
                   u"Import de certificats dans le magasin de certificats de l'ordinateur local")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_GroupeCreation,
                   u"Création de liaisons depuis un certificat dans le magasin de certificats de l'ordinateur local")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_Fichier, u"Fichier contenant les certificats :")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_MotDePasse, u"Mot de passe :")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_PortTcp, u"Port TCP :")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_GroupeProxy, u"Configuration par défaut des proxies")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_AccesDirect, u"Accéder à Internet directement")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_ServeurProxy, u"Serveur proxy :")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_Exceptions,
                   u"Ne pas utiliser de proxy pour les adresses commençant par :")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_Enregistrer, u"Enregistrer la configuration")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_GroupeEnvironnement,
                   u"Configuration des proxies de l'environnement (dépend de l'utilisateur courant)")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_DetectionAuto, u"Détecter automatiquement les paramètres de connexion :")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_UrlConfigAuto, u"URL de configuration automatique :")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_Tester, u"Tester les paramètres de connexion internet")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_FiltreFichiers,
                   u"Fichier PKCS#12 (*.p12 *.pfx *.P12 *.PFX);;Certificat X.509 (*.cer *.crt *.pem *.CER *.CRT);;Tous "
                   u"les fichiers (*)")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_Indisponible,
                   u"L'outil de configuration du système n'est pas disponible dans ce programme.")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_ChoixCertificat, u"Choix d'un certificat")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_Certificat, u"Certificat")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_Sujet, u"Délivré à : %s")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_Validite_SS, u"Valide du %0:s au %1:s")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_Empreinte_S, u"Empreinte SHA-1 : %s")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_DroitEcouter, u"Écouter")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_DroitDeleguer, u"Déléguer")
ORV_RESOURCESTRING(FrameConfigAdminWindows_RS_CertificatIntrouvable_SS,
                   u"Certificat %0:s introuvable dans le magasin de certificats %1:s de l'ordinateur local")

namespace {

// Background of the rows for which the presenter's ReservationEnVert answers true; a selected row
// keeps its selection colour instead.
const TColor CouleurVertReservation{0xC0DCC0}; // clMoneyGreen

// Explanations may hold several lines joined by a line break, so labels wrap and start at the top
// of their rectangle. The height given by the caller must leave room for the wrapped text.
QLabel* LibelleConfig(QWidget* AParent, const QString& ANom, const QString& ATexte, const QRect& ARect)
{
    QLabel* l = LibellePlace(AParent, ANom, ATexte, ARect);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// The tool's lists: the program's skinned list, its columns painted from the presenter's rows.
TKXSkinListe* ListeConfig(QWidget* AParent, const QString& ANom, const QRect& ARect)
{
    auto* l = new TKXSkinListe(AParent);
    l->setObjectName(ANom);
    // Without a skin manager or a current skin the list is still built and simply gets no skin
    // data.
    if (const Ref<IGestionSkin> skin = GestionSkin())
        if (TKXbsSkinData* donnees = skin->GetSkinDataCourant())
            l->SetKXSkinData(donnees);
    l->SetAvecBoutonExportCSV(false);
    l->setGeometry(ARect);
    TZubStringList& z = l->Liste();
    // With no fixed column, grid column 0 is already content. The column tests elsewhere count
    // from 1, which is why CelluleSousPointConfig adds 1.
    z.SetFixedCols(0);
    z.ShowHint = true;
    return l;
}

// Header painter shared by both lists. It runs at paint time on the list's drawing canvas, so the
// bold font is set on each call and not once at construction.
void TitreListeConfig(TZubStringList& L, const QString& ATitre, QRect& ARect)
{
    TCanvas& c = *L.GetCanvasDessin();
    QFont gras = c.Font;
    gras.setBold(true);
    c.Font = gras;
    DessinerTexteCentre(c, ARect, ATitre, true);
}

// The data row under a grid point (0 outside the data rows) and its content column (from 1).
TListCoord CelluleSousPointConfig(TZubStringList& L, int32_t AX, int32_t AY)
{
    // Fixed rows are the header and, for an administrator, the creation line. With two fixed rows
    // a point in grid row 1 gives {0, 0}, and one in grid row 2 is the first that can give a data
    // row. Callers therefore test Y > 0 before they use the result, and subtract 1 to get the
    // presenter's index.
    const TListCoord cellule = L.CelluleSousSouris(AX, AY);
    if (cellule.Y < L.FixedRows() || cellule.X < 0)
        return {0, 0};
    return {L.GetNumColParRangAffiche(cellule.X + 1), L.LigneDonnee(cellule.Y)};
}

// The last column takes its ideal width: what the others leave of the list's.
void AjusterDerniereColonneConfig(TKXSkinListe& AListe)
{
    // Column numbers start at 1, so the column count is also the number of the last column. With
    // fewer than two columns there is nothing to share out and the width is left alone.
    TZubStringList& l = AListe.Liste();
    const int32_t n = l.ColCount();
    if (n < 2)
        return;
    // An ideal width of 40 or less means the other columns leave too little room; the column then
    // keeps the width it had, so it can't shrink to nothing in a narrow list.
    const int32_t ideale = AListe.GetLargeurColIdealeParNum(n);
    if (ideale > 40)
        l.SetLargeurColParNum(n, ideale);
}

} // namespace

// ---- the frame

TFrameConfigAdminWindows::TFrameConfigAdminWindows(const Ref<IMagasinConfigSysteme>& AMagasin,
                                                   const Ref<IExecutionPrivilegiee>& AExecution, QWidget* AParent)
    : QWidget(AParent), FPresentateur(std::make_unique<TPresentateurConfigAdminSysteme>(AMagasin, AExecution))
{
    // The order matters: Construire creates the controls that the two other calls use without a
    // null test. Rights and contents are applied again in Initialiser, once the presenter has
    // received its parameters.
    setObjectName(u"FrameConfigAdminWindows"_s);
    Construire();
    AppliquerDroits();
    Remplir();
}

TFrameConfigAdminWindows::~TFrameConfigAdminWindows() = default;

// Builds the controls once, at fixed positions, and wires their handlers. The pages are added as
// reservations 0, bindings 1 and proxy 2; Initialiser hides and selects them by these indexes, so
// a page added in between must be reflected there. Controls get a Qt parent, which destroys them.
void TFrameConfigAdminWindows::Construire()
{
    resize(900, 560);
    FPages = new TKXbsSkinPageControl(this);
    FPages->setObjectName(u"PageControl"_s);
    FPages->setGeometry(8, 8, 884, 504);

    // Reservations.
    FOngletReservations = new QWidget;
    FOngletReservations->setObjectName(u"OngletReservations"_s);
    // Created empty: its text depends on the presenter and is set by Remplir, unlike the fixed
    // explanations of the two other pages.
    FExplicationReservations =
        LibelleConfig(FOngletReservations, u"LabelExplicationReservations"_s, QString(), QRect(8, 8, 860, 60));
    FListeReservations = ListeConfig(FOngletReservations, u"ListeReservations"_s, QRect(8, 72, 860, 390));
    ConstruireListeReservations();
    FPages->addTab(FOngletReservations, ConfigAdminSysteme_RS_Reservations());

    // Bindings.
    FOngletLiaisons = new QWidget;
    FOngletLiaisons->setObjectName(u"OngletLiaisons"_s);
    LibelleConfig(FOngletLiaisons, u"LabelExplicationLiaisons"_s,
                  ConfigAdminSysteme_RS_ExplicationLiaisons() + u"\r\n"_s + ConfigAdminSysteme_RS_Attention(),
                  QRect(8, 8, 860, 48));
    auto* import = new QGroupBox(FrameConfigAdminWindows_RS_GroupeImport(), FOngletLiaisons);
    import->setObjectName(u"GroupBoxImport"_s);
    import->setGeometry(8, 60, 860, 84);
    LibelleConfig(import, u"LabelNomFichier"_s, FrameConfigAdminWindows_RS_Fichier(), QRect(8, 24, 220, 20));
    FNomFichier = EditPlace(import, u"EdNomFichier"_s, QRect(230, 22, 480, 22));
    FParcourir = ControleTitrePlace<TKXbsSkinButton>(import, u"BtnParcourir"_s, FrameConfigAdminWindows_RS_Parcourir(),
                                                     QRect(720, 21, 130, 24));
    LibelleConfig(import, u"LabelMotDePasse"_s, FrameConfigAdminWindows_RS_MotDePasse(), QRect(8, 54, 220, 20));
    FMotDePasse = new TKXbsSkinPasswordEdit(import);
    FMotDePasse->setObjectName(u"EdMotDePasse"_s);
    FMotDePasse->setGeometry(230, 52, 200, 22);
    FImporter = ControleTitrePlace<TKXbsSkinButton>(import, u"BtnImporterCertificats"_s,
                                                    FrameConfigAdminWindows_RS_Importer(), QRect(720, 51, 130, 24));
    auto* creation = new QGroupBox(FrameConfigAdminWindows_RS_GroupeCreation(), FOngletLiaisons);
    creation->setObjectName(u"GroupBoxCreation"_s);
    creation->setGeometry(8, 150, 860, 56);
    LibelleConfig(creation, u"LabelPortTcp"_s, FrameConfigAdminWindows_RS_PortTcp(), QRect(8, 24, 80, 20));
    FPortTcp = EditPlace(creation, u"EdPortTcp"_s, QRect(90, 22, 70, 22));
    // The caption comes from the presenter and is read here only; Remplir does not refresh it.
    FCreerLiaisons = ControleTitrePlace<TKXbsSkinButton>(
        creation, u"BtnCreerLiaisons"_s, FPresentateur->TexteBoutonCreerLiaisons(), QRect(180, 21, 330, 24));
    FListeLiaisons = ListeConfig(FOngletLiaisons, u"ListeLiaisons"_s, QRect(8, 212, 860, 250));
    ConstruireListeLiaisons();
    FPages->addTab(FOngletLiaisons, ConfigAdminSysteme_RS_Liaisons());

    // Proxy.
    FOngletProxy = new QWidget;
    FOngletProxy->setObjectName(u"OngletProxy"_s);
    LibelleConfig(FOngletProxy, u"LabelExplicationProxy"_s,
                  ConfigAdminSysteme_RS_ExplicationProxy() + u"\r\n"_s + ConfigAdminSysteme_RS_Attention(),
                  QRect(8, 8, 860, 48));
    auto* proxy = new QGroupBox(FrameConfigAdminWindows_RS_GroupeProxy(), FOngletProxy);
    proxy->setObjectName(u"GroupBoxProxyWinHttp"_s);
    proxy->setGeometry(8, 60, 860, 150);
    FAccesDirect = new QCheckBox(FrameConfigAdminWindows_RS_AccesDirect(), proxy);
    FAccesDirect->setObjectName(u"cbWinHttpAccesDirect"_s);
    FAccesDirect->setGeometry(8, 24, 400, 20);
    // Both proxy fields and their labels sit in one panel, so the direct access box can turn them
    // on or off with a single call.
    FPanelWinHttp = new QWidget(proxy);
    FPanelWinHttp->setObjectName(u"PanelWinHttpConfig"_s);
    FPanelWinHttp->setGeometry(8, 48, 844, 60);
    LibelleConfig(FPanelWinHttp, u"LabelProxy"_s, FrameConfigAdminWindows_RS_ServeurProxy(), QRect(0, 4, 400, 20));
    FProxy = EditPlace(FPanelWinHttp, u"edWinHttpProxy"_s, QRect(410, 2, 430, 22));
    LibelleConfig(FPanelWinHttp, u"LabelProxyBypass"_s, FrameConfigAdminWindows_RS_Exceptions(), QRect(0, 32, 400, 20));
    FProxyExceptions = EditPlace(FPanelWinHttp, u"edWinHttpProxyBypass"_s, QRect(410, 30, 430, 22));
    FEnregistrerProxy = ControleTitrePlace<TKXbsSkinButton>(
        proxy, u"btnModifierConfigWinHttp"_s, FrameConfigAdminWindows_RS_Enregistrer(), QRect(600, 116, 250, 24));
    // Follows the check state alone and knows nothing of the user's rights. It also fires when
    // Remplir changes the box, which is why Remplir sets the panel's state again afterwards.
    connect(FAccesDirect, &QCheckBox::toggled, this, [this](bool ADirect) { FPanelWinHttp->setEnabled(!ADirect); });
    auto* environnement = new QGroupBox(FrameConfigAdminWindows_RS_GroupeEnvironnement(), FOngletProxy);
    environnement->setObjectName(u"GroupBoxProxyWinINet"_s);
    environnement->setGeometry(8, 216, 860, 136);
    // Each row pairs the address of a member pointer with the object name and caption of its
    // field, so the loop can both create the control and store it in the member.
    const std::pair<TKXbsSkinEdit**, std::pair<const char16_t*, QString>> lecture[] = {
        {&FEnvDetection, {u"edWinINetAutoDetect", FrameConfigAdminWindows_RS_DetectionAuto()}},
        {&FEnvConfigAuto, {u"edWinINetAutoConfigUrl", FrameConfigAdminWindows_RS_UrlConfigAuto()}},
        {&FEnvProxy, {u"edWinINetProxy", FrameConfigAdminWindows_RS_ServeurProxy()}},
        {&FEnvExceptions, {u"edWinINetProxyBypass", FrameConfigAdminWindows_RS_Exceptions()}},
    };
    // The fields start at 24 and step by 27, giving tops at 24, 51, 78 and 105. The last one, 22
    // high, ends at 127, inside the group's height of 136; a fifth row would need a taller group.
    int y = 24;
    for (const auto& [champ, texte] : lecture) {
        // These fields show the current user's environment and are read-only for everyone, so
        // AppliquerDroits does not list them.
        LibelleConfig(environnement, QString(), texte.second, QRect(8, y + 2, 400, 20));
        *champ = EditPlace(environnement, QString::fromUtf16(texte.first), QRect(418, y, 430, 22));
        (*champ)->setReadOnly(true);
        y += 27;
    }
    FTester = ControleTitrePlace<TKXbsSkinButton>(FOngletProxy, u"BtnTesterConnexionInternet"_s,
                                                  FrameConfigAdminWindows_RS_Tester(), QRect(8, 362, 330, 26));
    FPages->addTab(FOngletProxy, ConfigAdminSysteme_RS_Proxy());

    FFermer = ControleTitrePlace<TKXbsSkinButton>(this, u"BtnFermer"_s, FrameConfigAdminWindows_RS_Fermer(),
                                                  QRect(792, 524, 100, 26));
    // The close is posted, not run inside the button's own click handler, since it may end the
    // program or the dialog's loop. The window is the timer's context, so nothing is called if it
    // is destroyed first. It goes through close(), hence through the host's closing check.
    FFermer->OnClick = [this](QObject*) {
        if (QWidget* fiche = window())
            QTimer::singleShot(0, fiche, [fiche] { fiche->close(); });
    };
    FParcourir->OnClick = [this](QObject*) {
        const QString fichier =
            QFileDialog::getOpenFileName(this, QString(), QString(), FrameConfigAdminWindows_RS_FiltreFichiers());
        // A cancelled file dialog returns an empty name; the name already in the field is then
        // kept.
        if (!fichier.isEmpty())
            FNomFichier->setText(fichier);
    };
    // The file name and password are read and passed on before the field is cleared. Remplir then
    // shows the lists and fields as the presenter holds them after the import.
    FImporter->OnClick = [this](QObject*) {
        FPresentateur->ImporterCertificats(FNomFichier->text(), FMotDePasse->text());
        // The password is not kept on the screen once used.
        FMotDePasse->clear();
        Remplir();
    };
    FCreerLiaisons->OnClick = [this](QObject*) { CreerLiaisons(); };
    // The three values are passed together, even when direct access is checked and the proxy
    // fields are disabled. Remplir then replaces the typed values with those the presenter holds.
    FEnregistrerProxy->OnClick = [this](QObject*) {
        FPresentateur->EnregistrerProxy(FAccesDirect->isChecked(), FProxy->text(), FProxyExceptions->text());
        Remplir();
    };
    FTester->OnClick = [this](QObject*) { TesterConnexion(); };
}

void TFrameConfigAdminWindows::AppliquerDroits()
{
    // Without the rights everything may be looked at and nothing changed.
    const bool admin = FPresentateur->Administrateur();
    // Covers the controls that change something. The lists are not here, because RemplirListes
    // takes away their creation and deletion options instead. The proxy panel is left to Remplir,
    // as its state also depends on the direct access box.
    for (QWidget* w :
         std::initializer_list<QWidget*>{FNomFichier, FParcourir, FMotDePasse, FImporter, FPortTcp, FCreerLiaisons,
                                         FAccesDirect, FProxy, FProxyExceptions, FEnregistrerProxy})
        w->setEnabled(admin);
}

// Copies the presenter's state to the screen. Typed text that was not handed to the presenter
// beforehand is overwritten, so a handler must pass on what it wants kept before it calls this.
// The import file name and the password are not touched.
void TFrameConfigAdminWindows::Remplir()
{
    const TPresentateurConfigAdminSysteme& p = *FPresentateur;
    FExplicationReservations->setText(p.ExplicationReservations());
    RemplirListes();
    FPortTcp->setText(p.PortTcp());
    FAccesDirect->setChecked(p.Proxy().AccesDirect);
    // Must come after setChecked, whose toggled signal enables the panel from the check state
    // alone. For a user without rights and a configured proxy, the signal may leave the panel
    // enabled, and this line disables it again.
    FPanelWinHttp->setEnabled(!p.Proxy().AccesDirect && p.Administrateur());
    FProxy->setText(p.Proxy().Serveur);
    FProxyExceptions->setText(p.Proxy().Exceptions);
    FEnvDetection->setText(p.ProxyEnvironnement().DetectionAuto);
    FEnvConfigAuto->setText(p.ProxyEnvironnement().UrlConfigAuto);
    FEnvProxy->setText(p.ProxyEnvironnement().Proxy);
    FEnvExceptions->setText(p.ProxyEnvironnement().Exceptions);
}

// The host passes its parameters through here before showing the frame. The screen is brought up
// to date even when the presenter reports failure, and the result is returned as it is: the caller
// then shows the waiting messages instead of the window.
bool TFrameConfigAdminWindows::Initialiser(const TypeParamConfigAdminWindows& AParam)
{
    const bool resultat = FPresentateur->Initialiser(AParam);
    // Hidden pages keep their place: their tabs only are hidden.
    FPages->setTabVisible(0, FPresentateur->PageReservationsVisible());
    FPages->setTabVisible(1, FPresentateur->PageReservationsVisible());
    FPages->setTabVisible(2, FPresentateur->PageProxyVisible());
    for (int i = 0; i < 3; ++i)
        if (FPages->isTabVisible(i)) {
            // Selects the first visible page. If the first two are hidden and the proxy page is
            // shown, the loop stops at index 2; if none is visible, the current index is left
            // unchanged.
            FPages->setCurrentIndex(i);
            break;
        }
    AppliquerDroits();
    Remplir();
    return resultat;
}

// Makes the presenter read its data again, then shows it. Reached with F5, it drops values typed
// but not yet handed over, as Remplir rewrites the fields.
void TFrameConfigAdminWindows::Actualiser()
{
    FPresentateur->Actualiser();
    Remplir();
}

bool TFrameConfigAdminWindows::FermetureAutorisee()
{
    // The port is an ordinary text field that the presenter doesn't follow as it is typed, so it
    // is handed over before the question is asked. Otherwise the answer would rest on an older
    // value.
    FPresentateur->SetPortTcp(FPortTcp->text());
    if (FPresentateur->FermetureAutorisee())
        return true;
    // On refusal the field returns to the port the presenter holds, and the page the presenter
    // names comes to the front. Both hosts then stay open.
    FPortTcp->setText(FPresentateur->PortTcp());
    FPages->setCurrentIndex(FPresentateur->PageCourante());
    return false;
}

// Two paths lead here: the timer set by the first showing, and the entry class when initialisation
// fails and no window will be shown.
void TFrameConfigAdminWindows::AfficherMessagesEnAttente()
{
    FPresentateur->AfficherMessagesEnAttente();
}

void TFrameConfigAdminWindows::showEvent(QShowEvent* AEvenement)
{
    QWidget::showEvent(AEvenement);
    // The messages wait for the form to be on screen, as a posted message would.
    if (!FMessagesPostes) {
        // A widget gets a show event each time it is shown; the flag keeps the posting to the
        // first one. It is set before the timer runs, so a second showing in the meantime posts
        // nothing more.
        FMessagesPostes = true;
        QTimer::singleShot(0, this, [this] { AfficherMessagesEnAttente(); });
    }
}

void TFrameConfigAdminWindows::keyReleaseEvent(QKeyEvent* AEvenement)
{
    if (AEvenement->key() == Qt::Key_F5)
        Actualiser();
    // The event is still passed on after a refresh, so the parent may see F5 as well.
    QWidget::keyReleaseEvent(AEvenement);
}

// Sets up the columns and callbacks once. The list stores no text: its cells are painted from the
// presenter's vector, and RemplirListes gives only the row count and heights. A change in the
// presenter must therefore be followed by Remplir, or the count and the rows no longer match.
void TFrameConfigAdminWindows::ConstruireListeReservations()
{
    TZubStringList& l = FListeReservations->Liste();
    // Makes the painter of one column: the flag is captured by value and chooses between the
    // prefix and the rights text, so both columns share the same range check and colouring.
    const auto texte = [this](bool ADroits) {
        return [this, ADroits](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState AEtat) {
            // Data rows count from 1 and the vector from 0, so row 1 reads element 0. The range
            // check also covers a repaint that happens after the presenter's rows changed but
            // before the posted Remplir has corrected the list's row count.
            const int32_t ligne = L.LigneDonnee(ARow) - 1;
            if (ligne < 0 || ligne >= int32_t(FPresentateur->Reservations().size()))
                return;
            const TypeReservationConfig& r = FPresentateur->Reservations()[size_t(ligne)];
            TCanvas& c = *L.GetCanvasDessin();
            // Only the brush changes, and only for an unselected row, so that the selection stays
            // visible on a green row.
            if ((AEtat & gdSelected) == 0 && FPresentateur->ReservationEnVert(ligne))
                c.CouleurPinceau = CouleurVertReservation;
            RemplirEtDessinerTexte(c, ARect, 3, 2, ADroits ? r.Droits : r.PrefixeUrl, DT_LEFT | DT_WORDBREAK);
        };
    };
    // Editor of the prefix column, used to create a reservation. It opens the input on the default
    // prefix, and a validated text is trimmed and passed to the presenter. An existing prefix
    // can't be edited: any row other than the creation line leaves at once.
    const TZubEditCellProc creation = [this](TZubStringList& L, int32_t ACol, int32_t ARow,
                                             TypeToucheDeValidation& ATouche, bool& AContinuer) {
        // Set before the first test, so every way out of this function leaves it false.
        AContinuer = false;
        if (!L.EstLigneCreation(ARow) || !FPresentateur->Administrateur())
            return;
        QString prefixe = QString::fromUtf16(PrefixeCreationParDefaut);
        if (!SaisirDansCelluleListe(FListeReservations->Grille(), ACol, ARow, 10000, false, true, {}, ATouche, prefixe))
            return;
        FPresentateur->CreerReservation(prefixe.trimmed());
        // The rows change under the list's own edit: they are read again once it has ended.
        QTimer::singleShot(0, this, [this] { Remplir(); });
    };
    l.AjouterColonne(u"PrefixeUrl"_s, 400, QString(), creation, texte(false), {},
                     [](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
                         TitreListeConfig(L, ConfigAdminSysteme_RS_ColPrefixe(), ARect);
                     });
    // The number returned is kept so that in-cell editing can be turned off: rights are changed in
    // the modal editor, opened by a click in this column.
    const int32_t sddl = l.AjouterColonne(u"Sddl"_s, 450, QString(), {}, texte(true), {},
                                          [](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
                                              TitreListeConfig(L, ConfigAdminSysteme_RS_ColAutorisations(), ARect);
                                          });
    l.SetColEditableParNum(sddl, false);
    // A creation is the prefix alone.
    l.SetOrdreEdition(1, 1);
    l.SetOrdreEdition(0, 2);
    l.LibelleCreationCourt = ConfigAdminSysteme_RS_LigneCreation();
    l.LibelleCreationLong = ConfigAdminSysteme_RS_LigneCreation();
    // Both columns give the same hint, the full prefix of the row, whichever cell is under the
    // mouse. Rows without data give an empty text.
    l.SurAccederInfoFantome = [this](TZubCustomAbstractList& L, int32_t, int32_t ARow) {
        const int32_t ligne = L.LigneDonnee(ARow) - 1;
        return ligne >= 0 && ligne < int32_t(FPresentateur->Reservations().size())
                   ? FPresentateur->Reservations()[size_t(ligne)].PrefixeUrl
                   : QString();
    };
    // The rights are tested again here, besides the list options set by RemplirListes. The
    // selected row counts from 1 and the presenter from 0: row 3 removes element 2.
    l.SurSuppression = [this](TZubCustomAbstractList& L) {
        if (L.NombreLignesSelectionnees() == 0 || !FPresentateur->Administrateur())
            return;
        FPresentateur->SupprimerReservation(int(L.GetLigneSelectionnee(1)) - 1);
        Remplir();
    };
    // The hand shows where a click opens the rights editor, so this condition must stay the same
    // as the one in OnMouseUp: a data row, column 2, an administrator.
    l.OnMouseMove = [this](TZubCustomAbstractList& L, TShiftState, int32_t AX, int32_t AY) {
        const TListCoord cellule = CelluleSousPointConfig(static_cast<TZubStringList&>(L), AX, AY);
        FListeReservations->Grille().viewport()->setCursor(
            cellule.Y > 0 && cellule.X == 2 && FPresentateur->Administrateur() ? Qt::PointingHandCursor
                                                                               : Qt::ArrowCursor);
    };
    l.OnMouseUp = [this](TZubCustomAbstractList& L, TMouseButton ABouton, TShiftState AShift, int32_t AX, int32_t AY) {
        if (ABouton != TMouseButton::mbLeft || (AShift & ssDouble) || !FPresentateur->Administrateur())
            return;
        const TListCoord cellule = CelluleSousPointConfig(static_cast<TZubStringList&>(L), AX, AY);
        if (cellule.Y > 0 && cellule.X == 2) {
            // The index is captured by value, as the row under the mouse may differ when the timer
            // fires. EditerDroitsReservation checks it against the vector again.
            const int ligne = cellule.Y - 1;
            // Never inside the list's mouse handling: the dialog is modal.
            QTimer::singleShot(0, this, [this, ligne] { EditerDroitsReservation(ligne); });
        }
    };
}

// Same scheme as the reservations list, with cells painted from the presenter's bindings. No
// column can be edited and there is no creation line: bindings are made with the button above the
// list and removed by the list's deletion.
void TFrameConfigAdminWindows::ConstruireListeLiaisons()
{
    TZubStringList& l = FListeLiaisons->Liste();
    const struct
    {
        const char16_t* Nom;
        int32_t Largeur;
        QString (*Titre)();
    } colonnes[] = {{u"StrTypeAdresse", 150, &ConfigAdminSysteme_RS_ColVersion},
                    {u"MasqueReseau", 200, &ConfigAdminSysteme_RS_ColMasque},
                    {u"Certificat", 500, &ConfigAdminSysteme_RS_ColCertificat}};
    for (int colonne = 0; colonne < 3; ++colonne) {
        // Copied out of the local table because the header painter outlives this function;
        // capturing the table by reference would leave it dangling. The loop index is captured by
        // value for the same reason.
        const auto titre = colonnes[colonne].Titre;
        // The loop counts from 0 and the list's numbers from 1: the certificate is colonne 2 in
        // the painter but column 3 in the mouse handlers. Moving it means changing both.
        const int32_t numero = l.AjouterColonne(
            QString::fromUtf16(colonnes[colonne].Nom), colonnes[colonne].Largeur, QString(), {},
            [this, colonne](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
                const int32_t ligne = L.LigneDonnee(ARow) - 1;
                if (ligne < 0 || ligne >= int32_t(FPresentateur->Liaisons().size()))
                    return;
                const TypeLiaisonConfig& li = FPresentateur->Liaisons()[size_t(ligne)];
                RemplirEtDessinerTexte(*L.GetCanvasDessin(), ARect, 3, 2,
                                       colonne == 0   ? li.StrTypeAdresse
                                       : colonne == 1 ? li.MasqueReseau
                                                      : li.ObjetCertificat,
                                       DT_LEFT);
            },
            {},
            [titre](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
                TitreListeConfig(L, titre(), ARect);
            });
        l.SetColEditableParNum(numero, false);
    }
    l.SurAccederInfoFantome = [this](TZubCustomAbstractList& L, int32_t, int32_t ARow) {
        const int32_t ligne = L.LigneDonnee(ARow) - 1;
        if (ligne < 0 || ligne >= int32_t(FPresentateur->Liaisons().size()))
            return QString();
        const TypeLiaisonConfig& li = FPresentateur->Liaisons()[size_t(ligne)];
        // The hint joins the address mask and the certificate, so both can be read in full when a
        // column is too narrow.
        return li.MasqueReseau + u" ↔ "_s + li.ObjetCertificat;
    };
    // Works like the reservations' deletion: an empty selection or missing rights stop it, and the
    // selected row, counted from 1, becomes an index counted from 0.
    l.SurSuppression = [this](TZubCustomAbstractList& L) {
        if (L.NombreLignesSelectionnees() == 0 || !FPresentateur->Administrateur())
            return;
        FPresentateur->SupprimerLiaison(int(L.GetLigneSelectionnee(1)) - 1);
        Remplir();
    };
    l.OnMouseMove = [this](TZubCustomAbstractList& L, TShiftState, int32_t AX, int32_t AY) {
        const TListCoord cellule = CelluleSousPointConfig(static_cast<TZubStringList&>(L), AX, AY);
        FListeLiaisons->Grille().viewport()->setCursor(cellule.Y > 0 && cellule.X == 3 ? Qt::PointingHandCursor
                                                                                       : Qt::ArrowCursor);
    };
    // Unlike the reservations list, no rights are asked for: the click only displays a certificate
    // and changes nothing. The dialog is posted for the same reason, to stay out of the list's
    // mouse handling.
    l.OnMouseUp = [this](TZubCustomAbstractList& L, TMouseButton ABouton, TShiftState AShift, int32_t AX, int32_t AY) {
        if (ABouton != TMouseButton::mbLeft || (AShift & ssDouble))
            return;
        const TListCoord cellule = CelluleSousPointConfig(static_cast<TZubStringList&>(L), AX, AY);
        if (cellule.Y > 0 && cellule.X == 3) {
            const int ligne = cellule.Y - 1;
            QTimer::singleShot(0, this, [this, ligne] { AfficherCertificatLiaison(ligne); });
        }
    };
}

// Fits both lists to the presenter's rows and to the user's rights. It runs on each Remplir, so
// the row counts, the options and the last column's width follow any change. The reservations also
// get their heights and selection back.
void TFrameConfigAdminWindows::RemplirListes()
{
    const TPresentateurConfigAdminSysteme& p = *FPresentateur;
    const bool admin = p.Administrateur();
    {
        TZubStringList& l = FListeReservations->Liste();
        // Without the rights the list only shows: no creation line, no deletion.
        l.SetZubOptions(admin ? TZubOptions(AvecCreation | AvecSuppression) : TZubOptions(0));
        // The second fixed row is the creation line, present for an administrator only. It must be
        // set before the heights below, which use FixedRows as their offset: element 0 is grid row
        // 2 with the rights and grid row 1 without.
        l.SetFixedRows(admin ? 2 : 1);
        const auto& reservations = p.Reservations();
        l.SetNombreLignes(int32_t(reservations.size()), 1, 0);
        // A row is as tall as its rights text has lines.
        for (size_t i = 0; i < reservations.size(); ++i)
            l.SetRowHeights(int32_t(i) + l.FixedRows(),
                            l.DefaultRowHeight() *
                                std::max<int32_t>(1, int32_t(reservations[i].Droits.count(u'\n')) + 1));
        l.ToutDeselectionner();
        // The old selection is cleared first, since its row may now show another reservation. The
        // presenter's index counts from 0 and is negative for none, the list from 1: index 0
        // selects row 1.
        if (p.ReservationSelectionnee() >= 0)
            l.SelectionnerLigne(uint32_t(p.ReservationSelectionnee() + 1));
        AjusterDerniereColonneConfig(*FListeReservations);
        // Needed even when the count has not changed: the cells are painted from the presenter,
        // and the list cannot know that their contents differ.
        l.InvaliderListe();
    }
    {
        TZubStringList& l = FListeLiaisons->Liste();
        l.SetZubOptions(admin ? AvecSuppression : TZubOptions(0));
        l.SetFixedRows(1);
        l.SetNombreLignes(int32_t(p.Liaisons().size()), 1, 0);
        AjusterDerniereColonneConfig(*FListeLiaisons);
        l.InvaliderListe();
    }
}

// Opens the rights editor on one reservation and passes the new text to the presenter if it was
// changed. The tests are repeated here because the call arrives through a timer, after the click
// that chose the row.
void TFrameConfigAdminWindows::EditerDroitsReservation(int ALigne)
{
    if (!FPresentateur->Administrateur() || ALigne < 0 || ALigne >= int(FPresentateur->Reservations().size()))
        return;
    // A copy, not a reference into the vector: it stays valid whatever happens to the presenter's
    // rows while the modal editor is open.
    const QString prefixe = FPresentateur->Reservations()[size_t(ALigne)].PrefixeUrl;
    QString sddl = FPresentateur->SddlAEditer(ALigne);
    // Starts false, so an exception from the editor is shown and then treated like a cancelled
    // edit: nothing is saved.
    bool modifie = false;
    try {
        TEditeurSddl editeur;
        modifie = editeur.Editer(this, prefixe,
                                 {{0x20000000u, FrameConfigAdminWindows_RS_DroitEcouter()},
                                  {0x40000000u, FrameConfigAdminWindows_RS_DroitDeleguer()}},
                                 sddl);
    } catch (const Exception& e) {
        AfficherMessageSimple(true, e.Message(), QString(), true, false, nullptr, {}, GMS_NoticeErreur);
    }
    // Without a change the presenter reads its data again instead of saving. In both cases Remplir
    // then shows the result.
    if (modifie)
        FPresentateur->ModifierDroitsReservation(ALigne, sddl);
    else
        FPresentateur->Actualiser();
    Remplir();
}

// Shows the certificate of one binding, or an error naming its thumbprint and store when the
// presenter finds none. The index comes from a posted click and is checked again.
void TFrameConfigAdminWindows::AfficherCertificatLiaison(int ALigne)
{
    if (ALigne < 0 || ALigne >= int(FPresentateur->Liaisons().size()))
        return;
    // Copied before the presenter is called, so the error message can still use the thumbprint and
    // the store name afterwards.
    const TypeLiaisonConfig liaison = FPresentateur->Liaisons()[size_t(ALigne)];
    if (const std::optional<TypeCertificatConfig> c = FPresentateur->CertificatLiaison(ALigne))
        TDialogueCertificat(*c, this).exec();
    else
        AfficherMessageSimple(
            true, Format(FrameConfigAdminWindows_RS_CertificatIntrouvable_SS(), {liaison.Sha1Hexa, liaison.NomMagasin}),
            QString(), true, false, nullptr, {}, GMS_NoticeErreur);
}

void TFrameConfigAdminWindows::CreerLiaisons()
{
    const QString sha1 = ChoisirCertificat(FPresentateur->Certificats(), this);
    // The port must be handed over before the creation, which receives only the thumbprint; it
    // must also come before Remplir, which would replace the typed port with the one the presenter
    // holds.
    FPresentateur->SetPortTcp(FPortTcp->text());
    FPresentateur->CreerLiaisons(sha1);
    Remplir();
}

void TFrameConfigAdminWindows::TesterConnexion()
{
    // Read before the test starts, as the keys may be released while it runs.
    const Qt::KeyboardModifiers touches = QApplication::keyboardModifiers();
    // An exact comparison: Ctrl+Alt asks for the log, but Ctrl alone or Ctrl+Alt+Shift does not.
    // Without it the presenter gets a null pointer instead of a text to fill, and no file is
    // written.
    const bool avecJournal = touches == (Qt::ControlModifier | Qt::AltModifier);
    // The reference is held here for the whole test, while the presenter receives only a plain
    // pointer.
    Ref<IAttenteRetourAsynchrone> attente = CreerRef<TAttenteRetourAsynchrone>();
    QString journal;
    FPresentateur->TesterConnexionInternet(attente.get(), avecJournal ? &journal : nullptr);
    if (avecJournal) {
        // A new owner-only file, opened by the desktop as a local file only.
        const QString fichier = EcrireJournalTestConnexion(journal);
        // An empty name means no file to show, so nothing is opened.
        if (!fichier.isEmpty())
            (void)QDesktopServices::openUrl(QUrl::fromLocalFile(fichier));
    }
}

// ---- certificate dialogs

TDialogueCertificat::TDialogueCertificat(const TypeCertificatConfig& ACertificat, QWidget* AParent) : QDialog(AParent)
{
    setObjectName(u"DialogueCertificat"_s);
    setWindowTitle(FrameConfigAdminWindows_RS_Certificat());
    auto* disposition = new QVBoxLayout(this);
    for (const QString& ligne : {Format(FrameConfigAdminWindows_RS_Sujet(), {ACertificat.Sujet}),
                                 Format(FrameConfigAdminWindows_RS_Validite_SS(), {ACertificat.Debut, ACertificat.Fin}),
                                 Format(FrameConfigAdminWindows_RS_Empreinte_S(), {ACertificat.Sha1Hexa})}) {
        auto* l = new QLabel(ligne, this);
        // Lets the user select and copy a line, which is useful for the thumbprint.
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        disposition->addWidget(l);
    }
    auto* fermer = ControleTitrePlace<TKXbsSkinButton>(this, u"BtnFermer"_s, FrameConfigAdminWindows_RS_Fermer(),
                                                       QRect(0, 0, 100, 26));
    // The position in the rectangle above has no effect, as the layout places the button; the
    // fixed size keeps the layout from stretching it.
    fermer->setFixedSize(100, 26);
    fermer->OnClick = [this](QObject*) { accept(); };
    disposition->addWidget(fermer, 0, Qt::AlignRight);
}

// Runs a modal choice and returns the thumbprint of the chosen certificate. An empty text means no
// choice, which the caller must be ready for.
QString ChoisirCertificat(const std::vector<TypeCertificatConfig>& ACertificats, QWidget* AParent)
{
    QDialog dialogue(AParent);
    dialogue.setObjectName(u"ChoixCertificat"_s);
    dialogue.setWindowTitle(FrameConfigAdminWindows_RS_ChoixCertificat());
    auto* disposition = new QVBoxLayout(&dialogue);
    auto* liste = new QListWidget(&dialogue);
    liste->setObjectName(u"ListeCertificats"_s);
    for (const TypeCertificatConfig& c : ACertificats) {
        auto* element = new QListWidgetItem(c.Sujet + u"  ("_s + c.Fin + u')', liste);
        // The visible text, subject and end date, may be the same for two certificates. The
        // thumbprint stored with the row is what identifies the choice.
        element->setData(Qt::UserRole, c.Sha1Hexa);
    }
    disposition->addWidget(liste);
    auto* ok = ControleTitrePlace<TKXbsSkinButton>(&dialogue, u"BtnOK"_s, u"OK"_s, QRect(0, 0, 100, 26));
    ok->setFixedSize(100, 26);
    ok->OnClick = [&dialogue](QObject*) { dialogue.accept(); };
    disposition->addWidget(ok, 0, Qt::AlignRight);
    // A double click accepts the dialog like the OK button, and the result is read in the same way
    // below.
    QObject::connect(liste, &QListWidget::itemDoubleClicked, &dialogue, &QDialog::accept);
    // Accepting with no current row, as with an empty list, gives the same empty result as
    // cancelling.
    if (dialogue.exec() != QDialog::Accepted || !liste->currentItem())
        return QString();
    return liste->currentItem()->data(Qt::UserRole).toString();
}

// ---- the forms

TFicheConfigAdminWindowsSkinnee::TFicheConfigAdminWindowsSkinnee(const Ref<IMagasinConfigSysteme>& AMagasin,
                                                                 const Ref<IExecutionPrivilegiee>& AExecution,
                                                                 QWidget* AParent)
    : QDialog(AParent), FFrame(nullptr)
{
    setObjectName(u"FicheConfigAdminWindowsSkinnee"_s);
    setModal(true);
    // The rounded skinned frame of the screens' dialogs; the tool fills its client area.
    HabillerDialogueArrondi(*this, QSize(900, 560));
    // The frame is placed in the client area that HabillerDialogueArrondi prepares, so the
    // dressing must come first. The size given there equals the one the frame gives itself in
    // Construire, 900 by 560; change them together.
    FFrame = new TFrameConfigAdminWindows(AMagasin, AExecution, ClientDialogue(*this));
    FFrame->move(0, 0);
    FFrame->show();
}

// The title is set even if the frame reports failure. The result tells the caller whether to run
// the dialog.
bool TFicheConfigAdminWindowsSkinnee::Initialiser(const TypeParamConfigAdminWindows& AParam)
{
    setWindowTitle(AParam.Titre);
    return FFrame->Initialiser(AParam);
}

void TFicheConfigAdminWindowsSkinnee::closeEvent(QCloseEvent* AEvenement)
{
    if (!FFrame->FermetureAutorisee()) {
        AEvenement->ignore();
        return;
    }
    // The dialog's own close rejects it: the check is not asked twice.
    FFermetureAccordee = true;
    // For a visible dialog, QDialog's close handling calls reject(), which would ask the frame
    // again without the flag. It is cleared afterwards, so a later closing attempt is checked
    // anew.
    QDialog::closeEvent(AEvenement);
    FFermetureAccordee = false;
}

// The Escape key reaches this method without a close event, so the check is needed here too. A
// refusal leaves the dialog open.
void TFicheConfigAdminWindowsSkinnee::reject()
{
    if (FFermetureAccordee || FFrame->FermetureAutorisee())
        QDialog::reject();
}

TFicheConfigAdminWindows::TFicheConfigAdminWindows(const Ref<IMagasinConfigSysteme>& AMagasin,
                                                   const Ref<IExecutionPrivilegiee>& AExecution)
    : FFrame(new TFrameConfigAdminWindows(AMagasin, AExecution, this))
{
    setObjectName(u"FicheConfigAdminWindows"_s);
    // The frame sized itself while it was being built, so the form simply takes that size.
    resize(FFrame->size());
}

bool TFicheConfigAdminWindows::Initialiser(const TypeParamConfigAdminWindows& AParam)
{
    setWindowTitle(AParam.Titre);
    return FFrame->Initialiser(AParam);
}

// A refused closing is ignored and the program goes on. An accepted one also ends the application
// when there is one; destroying the form through FermerFicheConfigAdminWindows doesn't pass
// through here and so does not end it.
void TFicheConfigAdminWindows::closeEvent(QCloseEvent* AEvenement)
{
    if (!FFrame->FermetureAutorisee()) {
        AEvenement->ignore();
        return;
    }
    QWidget::closeEvent(AEvenement);
    // In the configuration mode the form is the whole program.
    if (TApplication* application = TApplication::Instance())
        application->Terminate();
}

// ---- the controller's entry

namespace {

// Implements the entry that the rest of the program finds in the extension registry. One method
// runs the skinned dialog to its end; another opens the stand-alone form and returns while it is
// still open, so that form is kept as a member.
class TConfigAdminWindowsEcrans : public TObjetInterfacable, public IConfigAdminWindowsEcrans
{
    ORV_CLASSE(TConfigAdminWindowsEcrans, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IConfigAdminWindowsEcrans)
public:
    void AfficherConfigAdminWindowsSkinnee(QWidget* AParent, const TypeParamConfigAdminWindows& AParam) override
    {
        try {
            // Declared before the dialog, so these references are released only after it has been
            // destroyed.
            Ref<IMagasinConfigSysteme> magasin;
            Ref<IExecutionPrivilegiee> execution;
            if (!Services(magasin, execution))
                return;
            TFicheConfigAdminWindowsSkinnee fiche(magasin, execution, AParent ? AParent : FenetreProprietaire());
            // If initialisation fails the dialog isn't run, so its show event never posts the
            // messages; they are displayed directly instead.
            if (fiche.Initialiser(AParam))
                fiche.exec();
            else
                fiche.Frame()->AfficherMessagesEnAttente();
        } catch (const Exception& e) {
            AfficherMessageSimple(true, e.Message(), QString(), true, false, nullptr, {}, GMS_NoticeErreur);
        }
        // A changed proxy applies to the next requests.
        TSingletonSessionWinHttp::Reinitialiser();
    }
    // Returns true with the form shown and still open. A false result means that no form remains:
    // either the store is missing and a message said so, or the initialisation failed.
    bool OuvrirFicheConfigAdminWindows(const TypeParamConfigAdminWindows& AParam) override
    {
        Ref<IMagasinConfigSysteme> magasin;
        Ref<IExecutionPrivilegiee> execution;
        if (!Services(magasin, execution))
            return false;
        FFiche = std::make_unique<TFicheConfigAdminWindows>(magasin, execution);
        if (!FFiche->Initialiser(AParam)) {
            // Must precede the reset: the frame owns the presenter that holds the messages, and
            // both go with the form.
            FFiche->Frame()->AfficherMessagesEnAttente();
            FFiche.reset();
            return false;
        }
        FFiche->show();
        return true;
    }
    // Destroys the form without asking its closing check. With no form open this does nothing.
    void FermerFicheConfigAdminWindows() override { FFiche.reset(); }

private:
    // Fetches both services from the registry. Only the store is required: a missing one is
    // reported to the user and gives false, while the execution service may be null and is passed
    // on as it is.
    static bool Services(Ref<IMagasinConfigSysteme>& AMagasin, Ref<IExecutionPrivilegiee>& AExecution)
    {
        AMagasin = GetExtensionInterface<IMagasinConfigSysteme>();
        AExecution = GetExtensionInterface<IExecutionPrivilegiee>();
        if (AMagasin)
            return true;
        AfficherMessageSimple(true, FrameConfigAdminWindows_RS_Indisponible(), QString(), true, false, nullptr, {},
                              GMS_NoticeErreur);
        return false;
    }

    // Owns the stand-alone form from its opening until it is closed through this class, replaced
    // by another opening, or destroyed with this object.
    std::unique_ptr<TFicheConfigAdminWindows> FFiche;
};

} // namespace

// Registers the entry unless one is already filed under the same identifier, so a repeated call
// adds nothing and an earlier registration stays in place.
void InitialiserUniteConfigAdminWindowsEcrans()
{
    if (!TSingletonDictionnaireExtensions::GetExtension(IConfigAdminWindowsEcrans::IID))
        TSingletonDictionnaireExtensions::AjouterExtension(
            IConfigAdminWindowsEcrans::IID, Ref<IConfigAdminWindowsEcrans>(CreerRef<TConfigAdminWindowsEcrans>()));
}

// Counterpart of the registration: the entry is removed if present, so a call without a previous
// registration does nothing.
void FinaliserUniteConfigAdminWindowsEcrans()
{
    if (TSingletonDictionnaireExtensions::GetExtension(IConfigAdminWindowsEcrans::IID))
        TSingletonDictionnaireExtensions::SupprimerExtension(IConfigAdminWindowsEcrans::IID);
}

} // namespace orv
