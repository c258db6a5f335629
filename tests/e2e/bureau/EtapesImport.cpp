// The users' imports on the desktop, a run of their own: from the users tab, a text file of three
// users (the file dialog answering it) previewed (the dry run writes nothing), imported, and counted by the report;
// then three people of a slapd the run starts on the loopback, read anonymously over a clear link, imported the same
// way. The directory is stopped by its own process number when the run ends. The screens never
// lock on their own here: the lock's countdown is the main path's step 11 alone.

#include "EtapesBureau.h"

#include "admin/import/CadreImportSelectionChamps.h"
#include "admin/import/FicheImportAsciiUtilisateur.h"
#include "admin/import/FicheImportLDAP.h"
#include "admin/widgets/FicheListeUtilisateurs.h"
#include "controller/VerrouillageAdmin.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "skin/model/KXDialogueFichiers.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXControleOngletsEtAffichages.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScreen>

#include <algorithm>
#include <csignal>
#include <memory>

namespace orv::bureau {

namespace {

const QString NomFenetreTexte = QStringLiteral("FicheImportAsciiUtilisateurOV");
const QString NomFenetreLDAP = QStringLiteral("FicheImportLDAP");
const QString NomFicheChamps = QStringLiteral("FicheImportSelectionChamps");

// The directory of the run: tests/peers/ldap_peer.sh in a folder of the run's root, stopped by its
// process number (SIGTERM stops slapd with it).
struct TAnnuaireImportBureau
{
    std::unique_ptr<QProcess> Processus;
    uint16_t Port = 0;
    ~TAnnuaireImportBureau() { Arreter(); }
    void Arreter()
    {
        if (Processus && Processus->state() != QProcess::NotRunning) {
            ::kill(pid_t(Processus->processId()), SIGTERM);
            if (!Processus->waitForFinished(5000))
                Processus->kill();
        }
    }
};

// The file dialog answers the run's file: Qt's own dialog fills its name field from a directory
// model loaded in the background, which a driven run cannot wait for reliably.
class TDialoguesFichiersImportBureau : public IExecuteurDialoguesFichiers
{
public:
    bool ChoisirRepertoire(QString&, const QString&, const QString&) override { return false; }
    bool ChoisirFichier(TDemandeDialogueFichier& ADemande, QString& AFichier) override
    {
        Titres << ADemande.Titre;
        AFichier = Reponse;
        return !Reponse.isEmpty();
    }
    bool ChoisirFichiers(TDemandeDialogueFichier&, QStringList&) override { return false; }
    bool ChoisirFichierPourSauvegarde(TDemandeDialogueFichier&, QString&) override { return false; }
    bool OuvrirRepertoire(const QString&) override { return false; }
    QString Reponse;
    QStringList Titres;
};

struct TEtatImportBureau
{
    TDialoguesFichiersImportBureau Dialogues;
    int UtilisateursAvant = 0;
    // The imports whose list check has ended. A check waits for the main window to be active,
    // which lets the scenario's poll run: the step after it waits for this count, or it would run
    // inside the check (on a loaded machine, "Quitter" closed the window the check was reading).
    int ListesVerifiees = 0;
    QString Dossier;
    TAnnuaireImportBureau Annuaire;
};

TEtatImportBureau& EtatImportBureau()
{
    static TEtatImportBureau etat;
    return etat;
}

void VerifierImportBureau(TContexteBureau& AContexte, const QString& AEtape, bool ATenu, const QString& AAttendu,
                          const QString& AVu = QString())
{
    if (!ATenu)
        AContexte.Scenario->Signaler(
            AEtape + QStringLiteral(" : ") + AAttendu +
            (AVu.isNull() ? QString() : QStringLiteral(" (vu : « ") + AVu + QStringLiteral(" »)")));
}

QWidget* FenetrePrincipaleImportBureau()
{
    return FenetreVisible(QStringLiteral("FormServeurLicences"));
}

TFicheListeUtilisateurs* ListeImportBureau()
{
    QWidget* fenetre = FenetrePrincipaleImportBureau();
    // Found by name: the screens' classes carry no meta-object of their own.
    auto* liste =
        fenetre ? fenetre->findChild<TFicheListeUtilisateurs*>(QStringLiteral("TFicheListeUtilisateurs")) : nullptr;
    return liste && liste->isVisible() ? liste : nullptr;
}

QStringList LoginsImportBureau()
{
    QStringList logins;
    TFicheListeUtilisateurs* liste = ListeImportBureau();
    if (!liste)
        return logins;
    liste->Actualiser();
    TPresentateurListeUtilisateurs& p = liste->Presentateur();
    for (int32_t ligne = 1; ligne <= p.NombreLignes(); ++ligne)
        logins << p.TexteCellule(TypeColonneUtilisateur::Login, ligne);
    return logins;
}

// Why the list is not there, to tell in a failed check: the lock hides every screen; else the
// widget that hides it.
QString AbsenceListeImportBureau()
{
    const Ref<IVerrouillageAdministrationAuthentification> verrou =
        GetExtensionInterface<IVerrouillageAdministrationAuthentification>();
    if (verrou && verrou->EstVerrouille())
        return QStringLiteral("écrans verrouillés");
    QWidget* fenetre = FenetrePrincipaleImportBureau();
    if (!fenetre)
        return QStringLiteral("pas de fenêtre principale");
    const QList<QWidget*> listes = fenetre->findChildren<QWidget*>(QStringLiteral("TFicheListeUtilisateurs"));
    if (listes.isEmpty())
        return QStringLiteral("pas de liste");
    QStringList caches;
    for (QWidget* w = listes.first(); w; w = w->parentWidget())
        if (w->isHidden())
            caches << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return QStringLiteral("%1 liste(s), cachée par : %2").arg(listes.size()).arg(caches.join(u'/'));
}

// A skinned button takes a press only with the focus, which no window manager may give here: the
// window is made active first.
void PresserImportBureau(QWidget* AFenetre, const QString& ABouton)
{
    auto* bouton = AFenetre ? AFenetre->findChild<TKXbsSkinButton*>(ABouton) : nullptr;
    if (!bouton)
        return;
    (void)Activer(AFenetre->window());
    // Its own click when the focus did not come all the same.
    bouton->setFocus(Qt::MouseFocusReason);
    if (bouton->hasFocus())
        Cliquer(bouton);
    else
        bouton->Click();
}

void CocherImportBureau(QWidget* AFenetre, const QString& ACase, bool ACoche)
{
    auto* c = AFenetre ? AFenetre->findChild<TKXSkinCheckBox*>(ACase) : nullptr;
    if (c && c->Checked() != ACoche)
        Cliquer(c);
}

// The columns fed as a person chooses them in the titles' menu.
void LierColonnesImportBureau(QWidget* AFenetre, const std::vector<std::pair<QString, QString>>& ALiens)
{
    auto* cadre = AFenetre
                      ? AFenetre->findChild<TFrameImportSelectionChamps*>(QStringLiteral("FrameImportSelectionChamps"))
                      : nullptr;
    if (!cadre || !cadre->Modele().Table())
        return;
    const TViewImportExportTable& table = *cadre->Modele().Table();
    for (const auto& [colonne, champ] : ALiens)
        for (int i = 0; i < table.GetNombreChamps(); ++i)
            if (table.GetNomChampParPosition(i).section(u'~', -1) == champ) {
                cadre->PreparerMenu(colonne);
                cadre->ChoisirDansMenu(i);
            }
}

// The box on top of an import window (the report, the question before leaving).
QWidget* BoiteImportBureau(const QString& AFenetre)
{
    QWidget* modal = ModalActif(QString());
    return modal && modal->objectName() != AFenetre ? modal : nullptr;
}

QString TexteBoiteImportBureau(QWidget* ABoite)
{
    QStringList textes;
    for (const QLabel* l : ABoite->findChildren<QLabel*>())
        textes << l->text();
    return textes.join(u'\n');
}

bool DemarrerAnnuaireImportBureau(QString& AErreur)
{
    TEtatImportBureau& etat = EtatImportBureau();
    const QString dossier = QDir(etat.Dossier).filePath(QStringLiteral("annuaire"));
    QDir().mkpath(dossier);
    QByteArray ldif = "dn: dc=essai\nobjectClass: dcObject\nobjectClass: organization\ndc: essai\no: essai\n\n"
                      "dn: ou=people,dc=essai\nobjectClass: organizationalUnit\nou: people\n\n";
    for (const auto& [uid, sn, prenom] :
         {std::tuple{"emoreau", "Moreau", "Emma"}, {"fpetit", "Petit", "Felix"}, {"gblanc", "Blanc", "Gabrielle"}})
        ldif += QByteArray("dn: uid=") + uid + ",ou=people,dc=essai\nobjectClass: inetOrgPerson\nuid: " + uid +
                "\ncn: " + prenom + ' ' + sn + "\nsn: " + sn + "\ngivenName: " + prenom + "\n\n";
    QFile f(QDir(dossier).filePath(QStringLiteral("donnees.ldif")));
    if (!f.open(QIODevice::WriteOnly) || f.write(ldif) < 0) {
        AErreur = QStringLiteral("donnees.ldif non écrit");
        return false;
    }
    f.close();
    auto p = std::make_unique<QProcess>();
    p->setWorkingDirectory(dossier);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QStringLiteral("/bin/bash"),
             {qEnvironmentVariable("ORV_E2E_PAIRS") + QStringLiteral("/ldap_peer.sh"), QStringLiteral("donnees.ldif")});
    QByteArray sortie;
    for (int i = 0; i < 300 && !sortie.contains('\n'); ++i) {
        p->waitForReadyRead(100);
        sortie += p->readAllStandardOutput();
        if (p->state() == QProcess::NotRunning)
            break;
    }
    if (!sortie.startsWith("READY ")) {
        AErreur = QString::fromUtf8(sortie + p->readAllStandardError());
        return false;
    }
    etat.Annuaire.Port = uint16_t(sortie.mid(6).trimmed().toUInt());
    etat.Annuaire.Processus = std::move(p);
    return true;
}

// The steps of one import's end: its report counted, its window left with "Fermer", the
// question about the format answered no, and the three logins in the list. The question comes
// only when the associations count as changed since the format was read; on a loaded machine the
// directory's scripted links were seen not to count every time (its columns may already match by
// name), so that path passes with or without the question: what it checks is the import itself.
void EtapesFinImportBureau(TContexteBureau* c, std::vector<TEtapeBureau>& AEtapes, int ANumero, const QString& APrefixe,
                           const QString& AFenetre, const QStringList& ALogins, bool AQuestionSure)
{
    AEtapes.push_back(
        {ANumero, APrefixe + QStringLiteral("-rapport"), [AFenetre] { return BoiteImportBureau(AFenetre); },
         [c, ANumero, APrefixe, AFenetre] {
             QWidget* boite = BoiteImportBureau(AFenetre);
             const QString texte = TexteBoiteImportBureau(boite);
             VerifierImportBureau(*c, QString::number(ANumero) + u' ' + APrefixe, texte.contains(QStringLiteral("3 ")),
                                  QStringLiteral("le rapport compte trois utilisateurs"), texte);
             // Enter from the keyboard, through the X server.
             (void)Activer(boite);
             const QString erreur = TaperAuClavier({QStringLiteral("Return")});
             VerifierImportBureau(*c, QString::number(ANumero) + u' ' + APrefixe, erreur.isEmpty(),
                                  QStringLiteral("Entrée tapée"), erreur);
         },
         30000, true});
    AEtapes.push_back({ANumero, APrefixe + QStringLiteral("-fermer"), [AFenetre] { return ModalActif(AFenetre); },
                       [AFenetre] { PresserImportBureau(ModalActif(AFenetre), QStringLiteral("BtnFermer")); }});
    AEtapes.push_back({ANumero, APrefixe + QStringLiteral("-question"),
                       [AFenetre, AQuestionSure] {
                           return BoiteImportBureau(AFenetre) || (!AQuestionSure && ModalActif(QString()) == nullptr);
                       },
                       [c, ANumero, APrefixe, AFenetre] {
                           QWidget* boite = BoiteImportBureau(AFenetre);
                           if (!boite)
                               return;
                           (void)Activer(boite);
                           const QString erreur = TaperAuClavier({QStringLiteral("Escape")});
                           VerifierImportBureau(*c, QString::number(ANumero) + u' ' + APrefixe, erreur.isEmpty(),
                                                QStringLiteral("Échap tapé"), erreur);
                       }});
    AEtapes.push_back({ANumero, APrefixe + QStringLiteral("-liste"),
                       [] { return ModalActif(QString()) == nullptr && FenetrePrincipaleImportBureau(); },
                       [c, ANumero, APrefixe, ALogins] {
                           (void)Activer(FenetrePrincipaleImportBureau());
                           const QStringList logins = LoginsImportBureau();
                           bool tous = true;
                           for (const QString& l : ALogins)
                               tous = tous && logins.contains(l);
                           const QString vu = ListeImportBureau() ? logins.join(u' ') : AbsenceListeImportBureau();
                           VerifierImportBureau(*c, QString::number(ANumero) + u' ' + APrefixe, tous,
                                                ALogins.join(u' ') + QStringLiteral(" dans la liste"), vu);
                           // The strip still shows the users' tab as the current one, with its
                           // display buttons, without a click on it.
                           auto* controle = FenetrePrincipaleImportBureau()->findChild<TKXControleOngletsEtAffichages*>(
                               QStringLiteral("ControleOnglets"));
                           std::vector<TGraphicTab*> onglets =
                               controle ? controle->Onglets() : std::vector<TGraphicTab*>();
                           std::sort(onglets.begin(), onglets.end(),
                                     [](TGraphicTab* A, TGraphicTab* B) { return A->x() < B->x(); });
                           const bool courant = onglets.size() > 1 && controle->OngletCourant() == onglets[1];
                           int boutons = 0;
                           if (controle)
                               for (const auto* b : controle->BoutonsAffichages())
                                   boutons += b->isVisible() ? 1 : 0;
                           VerifierImportBureau(*c, QString::number(ANumero) + u' ' + APrefixe, courant && boutons == 3,
                                                QStringLiteral("l'onglet des utilisateurs courant et ses trois images"),
                                                QStringLiteral("courant : %1, images : %2")
                                                    .arg(courant ? QStringLiteral("oui") : QStringLiteral("non"))
                                                    .arg(boutons));
                           // The keys in the list the import filled, not on the button that
                           // opened its window.
                           QWidget* focus = QApplication::focusWidget();
                           VerifierImportBureau(*c, QString::number(ANumero) + u' ' + APrefixe,
                                                ListeImportBureau() && focus == &ListeImportBureau()->Liste().Grille(),
                                                QStringLiteral("les touches à la liste après la fenêtre d'import"),
                                                NomFocusBureau(focus));
                           ++EtatImportBureau().ListesVerifiees;
                       },
                       30000, true});
}

} // namespace

void EtapesImport(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes)
{
    TContexteBureau* c = &AContexte;
    // Beside the run's temporary folder, which the program may empty on its own.
    EtatImportBureau().Dossier =
        QDir(qEnvironmentVariable("TEMP", QDir::tempPath())).absoluteFilePath(QStringLiteral("../import"));
    QDir().mkpath(EtatImportBureau().Dossier);
    EtatImportBureau().Dialogues.Reponse =
        QDir(EtatImportBureau().Dossier).filePath(QStringLiteral("utilisateurs.txt"));
    TKXDialogueFichiers::DefinirExecuteur(&EtatImportBureau().Dialogues);
    AEtapes.push_back(
        {3, QStringLiteral("import-onglet"), nullptr, [c] {
             auto* controle = FenetrePrincipaleImportBureau()
                                  ? FenetrePrincipaleImportBureau()->findChild<TKXControleOngletsEtAffichages*>(
                                        QStringLiteral("ControleOnglets"))
                                  : nullptr;
             std::vector<TGraphicTab*> onglets = controle ? controle->Onglets() : std::vector<TGraphicTab*>();
             std::sort(onglets.begin(), onglets.end(), [](TGraphicTab* A, TGraphicTab* B) { return A->x() < B->x(); });
             // The users' tab is the second from the left.
             if (onglets.size() > 1) {
                 Cliquer(onglets[1], onglets[1]->rect().center());
                 return;
             }
             VerifierImportBureau(*c, QStringLiteral("3 import-onglet"), false,
                                  QStringLiteral("l'onglet des utilisateurs"));
         }});
    // 13: the text file, chosen in the file dialog, previewed, imported.
    AEtapes.push_back({13, QStringLiteral("import-texte-ouvrir"),
                       [] { return ListeImportBureau() && ListeImportBureau()->Presentateur().NombreLignes() > 0; },
                       [c] {
                           TEtatImportBureau& etat = EtatImportBureau();
                           etat.UtilisateursAvant = int(LoginsImportBureau().size());
                           QFile f(QDir(etat.Dossier).filePath(QStringLiteral("utilisateurs.txt")));
                           const bool ecrit =
                               f.open(QIODevice::WriteOnly) &&
                               f.write("bmartin;Martin;Bob\ncdurand;Durand;Chloe\ndleroy;Leroy;David\n") > 0;
                           f.close();
                           VerifierImportBureau(*c, QStringLiteral("13 import-texte-ouvrir"), ecrit,
                                                QStringLiteral("le fichier à importer écrit"), f.fileName());
                           PresserImportBureau(ListeImportBureau(), QStringLiteral("BtnImportAscii"));
                       }});
    AEtapes.push_back({13, QStringLiteral("import-texte-apercu"), [] { return ModalActif(NomFenetreTexte); },
                       [c] {
                           QWidget* fenetre = ModalActif(NomFenetreTexte);
                           VerifierImportBureau(*c, QStringLiteral("13 import-texte-apercu"),
                                                EtatImportBureau().Dialogues.Titres ==
                                                    QStringList{QStringLiteral("Choisissez le fichier à importer")},
                                                QStringLiteral("le fichier demandé d'abord"),
                                                EtatImportBureau().Dialogues.Titres.join(u'|'));
                           (void)Activer(fenetre);
                           Cliquer(fenetre->findChild<QWidget*>(QStringLiteral("SelPointVirgule")));
                           CocherImportBureau(fenetre, QStringLiteral("CBChampsPremiereLigne"), false);
                           LierColonnesImportBureau(fenetre, {{QStringLiteral("1"), QStringLiteral("Login")},
                                                              {QStringLiteral("2"), QStringLiteral("Nom")},
                                                              {QStringLiteral("3"), QStringLiteral("Prenom")}});
                           auto* cadre = fenetre->findChild<TFrameImportSelectionChamps*>(
                               QStringLiteral("FrameImportSelectionChamps"));
                           const int lignes = cadre ? cadre->Modele().NombreLignes() : -1;
                           VerifierImportBureau(*c, QStringLiteral("13 import-texte-apercu"), lignes == 3,
                                                QStringLiteral("trois lignes simulées"), QString::number(lignes));
                           const int apres = int(LoginsImportBureau().size());
                           VerifierImportBureau(*c, QStringLiteral("13 import-texte-apercu"),
                                                apres == EtatImportBureau().UtilisateursAvant,
                                                QStringLiteral("la simulation n'écrit rien"), QString::number(apres));
                       },
                       30000, true});
    AEtapes.push_back({13, QStringLiteral("import-texte-importer"), [] { return ModalActif(NomFenetreTexte); },
                       [] { PresserImportBureau(ModalActif(NomFenetreTexte), QStringLiteral("BtnImporter")); }, 30000,
                       true});
    EtapesFinImportBureau(c, AEtapes, 13, QStringLiteral("import-texte"), NomFenetreTexte,
                          {QStringLiteral("bmartin"), QStringLiteral("cdurand"), QStringLiteral("dleroy")}, true);

    // 14: the directory.
    AEtapes.push_back({14, QStringLiteral("import-ldap-ouvrir"),
                       [] { return EtatImportBureau().ListesVerifiees == 1 && ModalActif(QString()) == nullptr; },
                       [c] {
                           QString erreur;
                           if (!DemarrerAnnuaireImportBureau(erreur)) {
                               VerifierImportBureau(*c, QStringLiteral("14 import-ldap-ouvrir"), false,
                                                    QStringLiteral("slapd démarré"), erreur);
                               return;
                           }
                           PresserImportBureau(ListeImportBureau(), QStringLiteral("BtnImporter"));
                       }});
    AEtapes.push_back({14, QStringLiteral("import-ldap-connexion"), [] { return ModalActif(NomFenetreLDAP); },
                       [] {
                           QWidget* fenetre = ModalActif(NomFenetreLDAP);
                           (void)Activer(fenetre);
                           fenetre->findChild<QLineEdit*>(QStringLiteral("EditURL"))
                               ->setText(QStringLiteral("127.0.0.1:%1").arg(EtatImportBureau().Annuaire.Port));
                           fenetre->findChild<QLineEdit*>(QStringLiteral("EditRacine"))
                               ->setText(QStringLiteral("ou=people,dc=essai"));
                           CocherImportBureau(fenetre, QStringLiteral("CBAnonyme"), true);
                           CocherImportBureau(fenetre, QStringLiteral("CBNonChiffre"), true);
                           PresserImportBureau(fenetre, QStringLiteral("BtnConnexion"));
                       }});
    AEtapes.push_back(
        {14, QStringLiteral("import-ldap-apercu"),
         [] {
             QWidget* fenetre = ModalActif(NomFenetreLDAP);
             auto* classes = fenetre ? fenetre->findChild<QComboBox*>(QStringLiteral("CBObjectClass")) : nullptr;
             return classes && classes->findText(QStringLiteral("inetOrgPerson")) > 0;
         },
         [] {
             QWidget* fenetre = ModalActif(NomFenetreLDAP);
             // The people alone, not the branch that holds them.
             fenetre->findChild<QLineEdit*>(QStringLiteral("EditFiltre"))->setText(QStringLiteral("uid=*"));
             PresserImportBureau(fenetre, QStringLiteral("BtnApply"));
             auto* classes = fenetre->findChild<QComboBox*>(QStringLiteral("CBObjectClass"));
             const int i = classes->findText(QStringLiteral("inetOrgPerson"));
             classes->setCurrentIndex(i);
             emit classes->activated(i);
             // The fields of the class chosen, by the key button over the columns.
             auto* cadre =
                 fenetre->findChild<TFrameImportSelectionChamps*>(QStringLiteral("FrameImportSelectionChamps"));
             Cliquer(cadre ? cadre->Liste().AscenseurV().Bouton(blCle) : nullptr);
         },
         30000, true});
    // The form of the fields to import, with the fifty-odd attributes of a real class: its list
    // scrolls inside it, its buttons show, and "Valider" is clicked through the X server where the
    // person sees it.
    AEtapes.push_back(
        {14, QStringLiteral("import-ldap-champs"), [] { return ModalActif(NomFicheChamps); },
         [c] {
             const QString etape = QStringLiteral("14 import-ldap-champs");
             QWidget* fiche = ModalActif(NomFicheChamps);
             auto* liste = dynamic_cast<TKXSkinListe*>(fiche->findChild<QWidget*>(QStringLiteral("ListeSelection")));
             const int lignes = liste ? liste->Liste().RowCount() - liste->Liste().FixedRows() : -1;
             VerifierImportBureau(*c, etape, lignes >= 40, QStringLiteral("les attributs d'inetOrgPerson"),
                                  QString::number(lignes));
             const QRect ecran = fiche->screen() ? fiche->screen()->availableGeometry() : QRect();
             VerifierImportBureau(*c, etape, ecran.contains(fiche->frameGeometry()),
                                  QStringLiteral("la fiche dans l'écran"));
             for (const QString& nom : {QStringLiteral("ButtonAnnuler"), QStringLiteral("ButtonOK")}) {
                 QWidget* bouton = fiche->findChild<QWidget*>(nom);
                 const QRect dansFiche = bouton ? QRect(bouton->mapTo(fiche, QPoint(0, 0)), bouton->size()) : QRect();
                 VerifierImportBureau(*c, etape, bouton && bouton->isVisible() && fiche->rect().contains(dansFiche),
                                      nom + QStringLiteral(" dans la fiche"),
                                      QStringLiteral("%1,%2 %3x%4 dans %5x%6")
                                          .arg(dansFiche.x())
                                          .arg(dansFiche.y())
                                          .arg(dansFiche.width())
                                          .arg(dansFiche.height())
                                          .arg(fiche->width())
                                          .arg(fiche->height()));
             }
             const QString erreur = CliquerAuServeurX(fiche->findChild<QWidget*>(QStringLiteral("ButtonOK")));
             VerifierImportBureau(*c, etape, erreur.isEmpty(), QStringLiteral("« Valider » cliqué"), erreur);
         },
         30000, true});
    AEtapes.push_back(
        {14, QStringLiteral("import-ldap-liens"),
         [] { return ModalActif(NomFicheChamps) == nullptr && ModalActif(NomFenetreLDAP); },
         [c] {
             QWidget* fenetre = ModalActif(NomFenetreLDAP);
             LierColonnesImportBureau(fenetre, {{QStringLiteral("uid"), QStringLiteral("Login")},
                                                {QStringLiteral("sn"), QStringLiteral("Nom")},
                                                {QStringLiteral("givenName"), QStringLiteral("Prenom")}});
             auto* cadre =
                 fenetre->findChild<TFrameImportSelectionChamps*>(QStringLiteral("FrameImportSelectionChamps"));
             const int lignes = cadre ? cadre->Modele().NombreLignes() : -1;
             VerifierImportBureau(*c, QStringLiteral("14 import-ldap-liens"), lignes == 3,
                                  QStringLiteral("trois entrées simulées"), QString::number(lignes));
         },
         30000, true});
    AEtapes.push_back({14, QStringLiteral("import-ldap-importer"), [] { return ModalActif(NomFenetreLDAP); },
                       [] { PresserImportBureau(ModalActif(NomFenetreLDAP), QStringLiteral("BtnImporter")); }, 30000,
                       true});
    EtapesFinImportBureau(c, AEtapes, 14, QStringLiteral("import-ldap"), NomFenetreLDAP,
                          {QStringLiteral("emoreau"), QStringLiteral("fpetit"), QStringLiteral("gblanc")}, false);
}

std::vector<TEtapeBureau> TableEtapesImportBureau(TContexteBureau& AContexte)
{
    std::vector<TEtapeBureau> etapes;
    EtapesConnexion(AContexte, etapes);
    EtapesImport(AContexte, etapes);
    // Unlocked, "Quitter" asks for no login: the window closes at once.
    TContexteBureau* c = &AContexte;
    etapes.push_back({15, QStringLiteral("import-quitter"), [] { return EtatImportBureau().ListesVerifiees == 2; },
                      [c] {
                          QWidget* fenetre = FenetrePrincipaleImportBureau();
                          auto* quitter =
                              fenetre ? fenetre->findChild<QAction*>(QStringLiteral("CmdQuitter")) : nullptr;
                          VerifierImportBureau(*c, QStringLiteral("15 import-quitter"), quitter && quitter->isEnabled(),
                                               QStringLiteral("« Quitter » dans « Fichier »"));
                          EtatImportBureau().Annuaire.Arreter();
                          if (quitter)
                              quitter->trigger();
                      }});
    return etapes;
}

} // namespace orv::bureau
