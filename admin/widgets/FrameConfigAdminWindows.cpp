#include "admin/widgets/FrameConfigAdminWindows.h"

#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "platform/app/Application.h"
#include "skin/widgets/ImplAttenteRetourAsynchrone.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/KXbsSkinTabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orv {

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

namespace {

const QColor VertReservation(192, 220, 192); // clMoneyGreen

TKXbsSkinButton* BoutonConfig(QWidget* AParent, const QString& ANom, const QString& ACaption, const QRect& ARect)
{
    auto* b = new TKXbsSkinButton(AParent);
    b->setObjectName(ANom);
    b->SetCaption(ACaption);
    b->setGeometry(ARect);
    return b;
}

TKXbsSkinEdit* EditConfig(QWidget* AParent, const QString& ANom, const QRect& ARect)
{
    auto* e = new TKXbsSkinEdit(AParent);
    e->setObjectName(ANom);
    e->setGeometry(ARect);
    return e;
}

QLabel* LibelleConfig(QWidget* AParent, const QString& ANom, const QString& ATexte, const QRect& ARect)
{
    auto* l = new QLabel(ATexte, AParent);
    l->setObjectName(ANom);
    l->setGeometry(ARect);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

QTableWidget* ListeConfig(QWidget* AParent, const QString& ANom, const QStringList& ATitres, const QRect& ARect)
{
    auto* t = new QTableWidget(0, int(ATitres.size()), AParent);
    t->setObjectName(ANom);
    t->setHorizontalHeaderLabels(ATitres);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setGeometry(ARect);
    return t;
}

QTableWidgetItem* Cellule(const QString& ATexte, const QString& AHint = QString())
{
    auto* c = new QTableWidgetItem(ATexte);
    c->setToolTip(AHint.isEmpty() ? ATexte : AHint);
    c->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    return c;
}

} // namespace

// ---- the frame

TFrameConfigAdminWindows::TFrameConfigAdminWindows(const Ref<IMagasinConfigSysteme>& AMagasin,
                                                   const Ref<IExecutionPrivilegiee>& AExecution, QWidget* AParent)
    : QWidget(AParent), FPresentateur(std::make_unique<TPresentateurConfigAdminSysteme>(AMagasin, AExecution))
{
    setObjectName(u"FrameConfigAdminWindows"_s);
    Construire();
    AppliquerDroits();
    Remplir();
}

TFrameConfigAdminWindows::~TFrameConfigAdminWindows() = default;

void TFrameConfigAdminWindows::Construire()
{
    resize(900, 560);
    FPages = new TKXbsSkinPageControl(this);
    FPages->setObjectName(u"PageControl"_s);
    FPages->setGeometry(8, 8, 884, 504);

    // Reservations.
    FOngletReservations = new QWidget;
    FOngletReservations->setObjectName(u"OngletReservations"_s);
    FExplicationReservations =
        LibelleConfig(FOngletReservations, u"LabelExplicationReservations"_s, QString(), QRect(8, 8, 860, 60));
    FListeReservations = ListeConfig(FOngletReservations, u"ListeReservations"_s,
                                     {ConfigAdminSysteme_RS_ColPrefixe(), ConfigAdminSysteme_RS_ColAutorisations()},
                                     QRect(8, 72, 860, 390));
    FListeReservations->setColumnWidth(0, 400);
    connect(FListeReservations, &QTableWidget::cellDoubleClicked, this,
            [this](int ALigne, int AColonne) { ReservationsCliquees(ALigne, AColonne); });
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
    FNomFichier = EditConfig(import, u"EdNomFichier"_s, QRect(230, 22, 480, 22));
    FParcourir =
        BoutonConfig(import, u"BtnParcourir"_s, FrameConfigAdminWindows_RS_Parcourir(), QRect(720, 21, 130, 24));
    LibelleConfig(import, u"LabelMotDePasse"_s, FrameConfigAdminWindows_RS_MotDePasse(), QRect(8, 54, 220, 20));
    FMotDePasse = new TKXbsSkinPasswordEdit(import);
    FMotDePasse->setObjectName(u"EdMotDePasse"_s);
    FMotDePasse->setGeometry(230, 52, 200, 22);
    FImporter = BoutonConfig(import, u"BtnImporterCertificats"_s, FrameConfigAdminWindows_RS_Importer(),
                             QRect(720, 51, 130, 24));
    auto* creation = new QGroupBox(FrameConfigAdminWindows_RS_GroupeCreation(), FOngletLiaisons);
    creation->setObjectName(u"GroupBoxCreation"_s);
    creation->setGeometry(8, 150, 860, 56);
    LibelleConfig(creation, u"LabelPortTcp"_s, FrameConfigAdminWindows_RS_PortTcp(), QRect(8, 24, 80, 20));
    FPortTcp = EditConfig(creation, u"EdPortTcp"_s, QRect(90, 22, 70, 22));
    FCreerLiaisons = BoutonConfig(creation, u"BtnCreerLiaisons"_s, FPresentateur->TexteBoutonCreerLiaisons(),
                                  QRect(180, 21, 330, 24));
    FListeLiaisons = ListeConfig(
        FOngletLiaisons, u"ListeLiaisons"_s,
        {ConfigAdminSysteme_RS_ColVersion(), ConfigAdminSysteme_RS_ColMasque(), ConfigAdminSysteme_RS_ColCertificat()},
        QRect(8, 212, 860, 250));
    FListeLiaisons->setColumnWidth(0, 150);
    FListeLiaisons->setColumnWidth(1, 200);
    connect(FListeLiaisons, &QTableWidget::cellDoubleClicked, this, [this](int ALigne, int) {
        if (ALigne < 0 || ALigne >= int(FPresentateur->Liaisons().size()))
            return;
        const QString sha1 = FPresentateur->Liaisons()[size_t(ALigne)].Sha1Hexa;
        for (const TypeCertificatConfig& c : GetExtensionInterface<IMagasinConfigSysteme>()
                                                 ? GetExtensionInterface<IMagasinConfigSysteme>()->ListerCertificats()
                                                 : std::vector<TypeCertificatConfig>{})
            if (c.Sha1Hexa.compare(sha1, Qt::CaseInsensitive) == 0) {
                TDialogueCertificat(c, this).exec();
                return;
            }
    });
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
    FPanelWinHttp = new QWidget(proxy);
    FPanelWinHttp->setObjectName(u"PanelWinHttpConfig"_s);
    FPanelWinHttp->setGeometry(8, 48, 844, 60);
    LibelleConfig(FPanelWinHttp, u"LabelProxy"_s, FrameConfigAdminWindows_RS_ServeurProxy(), QRect(0, 4, 400, 20));
    FProxy = EditConfig(FPanelWinHttp, u"edWinHttpProxy"_s, QRect(410, 2, 430, 22));
    LibelleConfig(FPanelWinHttp, u"LabelProxyBypass"_s, FrameConfigAdminWindows_RS_Exceptions(), QRect(0, 32, 400, 20));
    FProxyExceptions = EditConfig(FPanelWinHttp, u"edWinHttpProxyBypass"_s, QRect(410, 30, 430, 22));
    FEnregistrerProxy = BoutonConfig(proxy, u"btnModifierConfigWinHttp"_s, FrameConfigAdminWindows_RS_Enregistrer(),
                                     QRect(600, 116, 250, 24));
    connect(FAccesDirect, &QCheckBox::toggled, this, [this](bool ADirect) { FPanelWinHttp->setEnabled(!ADirect); });
    auto* environnement = new QGroupBox(FrameConfigAdminWindows_RS_GroupeEnvironnement(), FOngletProxy);
    environnement->setObjectName(u"GroupBoxProxyWinINet"_s);
    environnement->setGeometry(8, 216, 860, 136);
    const std::pair<TKXbsSkinEdit**, std::pair<const char16_t*, QString>> lecture[] = {
        {&FEnvDetection, {u"edWinINetAutoDetect", FrameConfigAdminWindows_RS_DetectionAuto()}},
        {&FEnvConfigAuto, {u"edWinINetAutoConfigUrl", FrameConfigAdminWindows_RS_UrlConfigAuto()}},
        {&FEnvProxy, {u"edWinINetProxy", FrameConfigAdminWindows_RS_ServeurProxy()}},
        {&FEnvExceptions, {u"edWinINetProxyBypass", FrameConfigAdminWindows_RS_Exceptions()}},
    };
    int y = 24;
    for (const auto& [champ, texte] : lecture) {
        LibelleConfig(environnement, QString(), texte.second, QRect(8, y + 2, 400, 20));
        *champ = EditConfig(environnement, QString::fromUtf16(texte.first), QRect(418, y, 430, 22));
        (*champ)->setReadOnly(true);
        y += 27;
    }
    FTester = BoutonConfig(FOngletProxy, u"BtnTesterConnexionInternet"_s, FrameConfigAdminWindows_RS_Tester(),
                           QRect(8, 362, 330, 26));
    FPages->addTab(FOngletProxy, ConfigAdminSysteme_RS_Proxy());

    FFermer = BoutonConfig(this, u"BtnFermer"_s, FrameConfigAdminWindows_RS_Fermer(), QRect(792, 524, 100, 26));
    FFermer->OnClick = [this](QObject*) {
        if (QWidget* fiche = window())
            QTimer::singleShot(0, fiche, [fiche] { fiche->close(); });
    };
    FParcourir->OnClick = [this](QObject*) {
        const QString fichier =
            QFileDialog::getOpenFileName(this, QString(), QString(), FrameConfigAdminWindows_RS_FiltreFichiers());
        if (!fichier.isEmpty())
            FNomFichier->setText(fichier);
    };
    FImporter->OnClick = [this](QObject*) {
        FPresentateur->ImporterCertificats(FNomFichier->text(), FMotDePasse->text());
        // The password is not kept on the screen once used.
        FMotDePasse->clear();
        Remplir();
    };
    FCreerLiaisons->OnClick = [this](QObject*) { CreerLiaisons(); };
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
    for (QWidget* w :
         std::initializer_list<QWidget*>{FNomFichier, FParcourir, FMotDePasse, FImporter, FPortTcp, FCreerLiaisons,
                                         FAccesDirect, FProxy, FProxyExceptions, FEnregistrerProxy})
        w->setEnabled(admin);
}

void TFrameConfigAdminWindows::Remplir()
{
    const TPresentateurConfigAdminSysteme& p = *FPresentateur;
    FExplicationReservations->setText(p.ExplicationReservations());
    const bool creation = p.Administrateur();
    const auto& reservations = p.Reservations();
    FListeReservations->setRowCount(int(reservations.size()) + (creation ? 1 : 0));
    for (int i = 0; i < int(reservations.size()); ++i) {
        const TypeReservationConfig& r = reservations[size_t(i)];
        FListeReservations->setItem(i, 0, Cellule(r.PrefixeUrl));
        FListeReservations->setItem(i, 1, Cellule(r.Droits, r.PrefixeUrl));
        if (p.ReservationEnVert(i))
            for (int c = 0; c < 2; ++c)
                FListeReservations->item(i, c)->setBackground(VertReservation);
        FListeReservations->setRowHeight(i, FListeReservations->verticalHeader()->defaultSectionSize() *
                                                std::max<int>(1, int(r.Droits.count(u'\n')) + 1));
    }
    if (creation) {
        const int ligne = int(reservations.size());
        auto* c = Cellule(ConfigAdminSysteme_RS_LigneCreation());
        c->setForeground(QColor(0, 0, 160));
        FListeReservations->setItem(ligne, 0, c);
        FListeReservations->setItem(ligne, 1, Cellule(QString()));
    }
    if (p.ReservationSelectionnee() >= 0)
        FListeReservations->selectRow(p.ReservationSelectionnee());
    const auto& liaisons = p.Liaisons();
    FListeLiaisons->setRowCount(int(liaisons.size()));
    for (int i = 0; i < int(liaisons.size()); ++i) {
        const TypeLiaisonConfig& l = liaisons[size_t(i)];
        const QString hint = l.MasqueReseau + u" ↔ "_s + l.ObjetCertificat;
        FListeLiaisons->setItem(i, 0, Cellule(l.StrTypeAdresse, hint));
        FListeLiaisons->setItem(i, 1, Cellule(l.MasqueReseau, hint));
        FListeLiaisons->setItem(i, 2, Cellule(l.ObjetCertificat, hint));
    }
    FPortTcp->setText(p.PortTcp());
    FAccesDirect->setChecked(p.Proxy().AccesDirect);
    FPanelWinHttp->setEnabled(!p.Proxy().AccesDirect && p.Administrateur());
    FProxy->setText(p.Proxy().Serveur);
    FProxyExceptions->setText(p.Proxy().Exceptions);
    FEnvDetection->setText(p.ProxyEnvironnement().DetectionAuto);
    FEnvConfigAuto->setText(p.ProxyEnvironnement().UrlConfigAuto);
    FEnvProxy->setText(p.ProxyEnvironnement().Proxy);
    FEnvExceptions->setText(p.ProxyEnvironnement().Exceptions);
}

bool TFrameConfigAdminWindows::Initialiser(const TypeParamConfigAdminWindows& AParam)
{
    const bool resultat = FPresentateur->Initialiser(AParam);
    // Hidden pages keep their place: their tabs only are hidden.
    FPages->setTabVisible(0, FPresentateur->PageReservationsVisible());
    FPages->setTabVisible(1, FPresentateur->PageReservationsVisible());
    FPages->setTabVisible(2, FPresentateur->PageProxyVisible());
    for (int i = 0; i < 3; ++i)
        if (FPages->isTabVisible(i)) {
            FPages->setCurrentIndex(i);
            break;
        }
    AppliquerDroits();
    Remplir();
    return resultat;
}

void TFrameConfigAdminWindows::Actualiser()
{
    FPresentateur->Actualiser();
    Remplir();
}

bool TFrameConfigAdminWindows::FermetureAutorisee()
{
    FPresentateur->SetPortTcp(FPortTcp->text());
    if (FPresentateur->FermetureAutorisee())
        return true;
    FPortTcp->setText(FPresentateur->PortTcp());
    FPages->setCurrentIndex(FPresentateur->PageCourante());
    return false;
}

void TFrameConfigAdminWindows::AfficherMessagesEnAttente()
{
    FPresentateur->AfficherMessagesEnAttente();
}

void TFrameConfigAdminWindows::showEvent(QShowEvent* AEvenement)
{
    QWidget::showEvent(AEvenement);
    // The messages wait for the form to be on screen, as a posted message would.
    if (!FMessagesPostes) {
        FMessagesPostes = true;
        QTimer::singleShot(0, this, [this] { AfficherMessagesEnAttente(); });
    }
}

void TFrameConfigAdminWindows::keyReleaseEvent(QKeyEvent* AEvenement)
{
    if (AEvenement->key() == Qt::Key_F5)
        Actualiser();
    else if (AEvenement->key() == Qt::Key_Delete && FPresentateur->Administrateur()) {
        if (FListeReservations->hasFocus())
            SupprimerSelection();
        else if (FListeLiaisons->hasFocus()) {
            FPresentateur->SupprimerLiaison(FListeLiaisons->currentRow());
            Remplir();
        }
    }
    QWidget::keyReleaseEvent(AEvenement);
}

void TFrameConfigAdminWindows::ReservationsCliquees(int ALigne, int AColonne)
{
    if (!FPresentateur->Administrateur())
        return;
    Q_UNUSED(AColonne);
    if (ALigne == int(FPresentateur->Reservations().size()))
        CreerReservation();
}

void TFrameConfigAdminWindows::CreerReservation()
{
    // The in-place input of the creation row, prefilled, validated with Enter.
    auto* saisie = new TKXbsSkinEdit(FListeReservations->viewport());
    saisie->setObjectName(u"SaisieReservation"_s);
    saisie->setMaxLength(10000);
    saisie->setText(QString::fromUtf16(PrefixeCreationParDefaut));
    saisie->setGeometry(
        FListeReservations->visualItemRect(FListeReservations->item(int(FPresentateur->Reservations().size()), 0)));
    saisie->show();
    saisie->setFocus();
    connect(saisie, &QLineEdit::returnPressed, this, [this, saisie] {
        const QString prefixe = saisie->text();
        saisie->deleteLater();
        FPresentateur->CreerReservation(prefixe);
        Remplir();
    });
}

void TFrameConfigAdminWindows::SupprimerSelection()
{
    FPresentateur->SupprimerReservation(FListeReservations->currentRow());
    Remplir();
}

void TFrameConfigAdminWindows::CreerLiaisons()
{
    const Ref<IMagasinConfigSysteme> magasin = GetExtensionInterface<IMagasinConfigSysteme>();
    const QString sha1 =
        ChoisirCertificat(magasin ? magasin->ListerCertificats() : std::vector<TypeCertificatConfig>{}, this);
    FPresentateur->SetPortTcp(FPortTcp->text());
    FPresentateur->CreerLiaisons(sha1);
    Remplir();
}

void TFrameConfigAdminWindows::TesterConnexion()
{
    const Qt::KeyboardModifiers touches = QApplication::keyboardModifiers();
    const bool avecJournal = touches == (Qt::ControlModifier | Qt::AltModifier);
    Ref<IAttenteRetourAsynchrone> attente = CreerRef<TAttenteRetourAsynchrone>();
    QString journal;
    FPresentateur->TesterConnexionInternet(attente.get(), avecJournal ? &journal : nullptr);
    if (avecJournal) {
        // A new owner-only file, opened by the desktop as a local file only.
        const QString fichier = EcrireJournalTestConnexion(journal);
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
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        disposition->addWidget(l);
    }
    auto* fermer = BoutonConfig(this, u"BtnFermer"_s, FrameConfigAdminWindows_RS_Fermer(), QRect(0, 0, 100, 26));
    fermer->setFixedSize(100, 26);
    fermer->OnClick = [this](QObject*) { accept(); };
    disposition->addWidget(fermer, 0, Qt::AlignRight);
}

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
        element->setData(Qt::UserRole, c.Sha1Hexa);
    }
    disposition->addWidget(liste);
    auto* ok = BoutonConfig(&dialogue, u"BtnOK"_s, u"OK"_s, QRect(0, 0, 100, 26));
    ok->setFixedSize(100, 26);
    ok->OnClick = [&dialogue](QObject*) { dialogue.accept(); };
    disposition->addWidget(ok, 0, Qt::AlignRight);
    QObject::connect(liste, &QListWidget::itemDoubleClicked, &dialogue, &QDialog::accept);
    if (dialogue.exec() != QDialog::Accepted || !liste->currentItem())
        return QString();
    return liste->currentItem()->data(Qt::UserRole).toString();
}

// ---- the forms

TFicheConfigAdminWindowsSkinnee::TFicheConfigAdminWindowsSkinnee(const Ref<IMagasinConfigSysteme>& AMagasin,
                                                                 const Ref<IExecutionPrivilegiee>& AExecution,
                                                                 QWidget* AParent)
    : QDialog(AParent), FFrame(new TFrameConfigAdminWindows(AMagasin, AExecution, this))
{
    setObjectName(u"FicheConfigAdminWindowsSkinnee"_s);
    setModal(true);
    resize(FFrame->size());
}

bool TFicheConfigAdminWindowsSkinnee::Initialiser(const TypeParamConfigAdminWindows& AParam)
{
    setWindowTitle(AParam.Titre);
    return FFrame->Initialiser(AParam);
}

void TFicheConfigAdminWindowsSkinnee::closeEvent(QCloseEvent* AEvenement)
{
    if (FFrame->FermetureAutorisee())
        QDialog::closeEvent(AEvenement);
    else
        AEvenement->ignore();
}

void TFicheConfigAdminWindowsSkinnee::reject()
{
    if (FFrame->FermetureAutorisee())
        QDialog::reject();
}

TFicheConfigAdminWindows::TFicheConfigAdminWindows(const Ref<IMagasinConfigSysteme>& AMagasin,
                                                   const Ref<IExecutionPrivilegiee>& AExecution)
    : FFrame(new TFrameConfigAdminWindows(AMagasin, AExecution, this))
{
    setObjectName(u"FicheConfigAdminWindows"_s);
    resize(FFrame->size());
}

bool TFicheConfigAdminWindows::Initialiser(const TypeParamConfigAdminWindows& AParam)
{
    setWindowTitle(AParam.Titre);
    return FFrame->Initialiser(AParam);
}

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

class TConfigAdminWindowsEcrans : public TObjetInterfacable, public IConfigAdminWindowsEcrans
{
    ORV_CLASSE(TConfigAdminWindowsEcrans, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IConfigAdminWindowsEcrans)
public:
    void AfficherConfigAdminWindowsSkinnee(QWidget* AParent, const TypeParamConfigAdminWindows& AParam) override
    {
        try {
            Ref<IMagasinConfigSysteme> magasin;
            Ref<IExecutionPrivilegiee> execution;
            if (!Services(magasin, execution))
                return;
            TFicheConfigAdminWindowsSkinnee fiche(magasin, execution, AParent ? AParent : QApplication::activeWindow());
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
    bool OuvrirFicheConfigAdminWindows(const TypeParamConfigAdminWindows& AParam) override
    {
        Ref<IMagasinConfigSysteme> magasin;
        Ref<IExecutionPrivilegiee> execution;
        if (!Services(magasin, execution))
            return false;
        FFiche = std::make_unique<TFicheConfigAdminWindows>(magasin, execution);
        if (!FFiche->Initialiser(AParam)) {
            FFiche->Frame()->AfficherMessagesEnAttente();
            FFiche.reset();
            return false;
        }
        FFiche->show();
        return true;
    }
    void FermerFicheConfigAdminWindows() override { FFiche.reset(); }

private:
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

    std::unique_ptr<TFicheConfigAdminWindows> FFiche;
};

} // namespace

void InitialiserUniteConfigAdminWindowsEcrans()
{
    if (!TSingletonDictionnaireExtensions::GetExtension(IConfigAdminWindowsEcrans::IID))
        TSingletonDictionnaireExtensions::AjouterExtension(
            IConfigAdminWindowsEcrans::IID, Ref<IConfigAdminWindowsEcrans>(CreerRef<TConfigAdminWindowsEcrans>()));
}

void FinaliserUniteConfigAdminWindowsEcrans()
{
    if (TSingletonDictionnaireExtensions::GetExtension(IConfigAdminWindowsEcrans::IID))
        TSingletonDictionnaireExtensions::SupprimerExtension(IConfigAdminWindowsEcrans::IID);
}

} // namespace orv
