// The users' imports on the desktop, a run of their own: from the users tab, a text file of three
// users previewed (the dry run writes nothing), imported, and counted by the report; then three
// people of a slapd the run starts on the loopback, read anonymously over a clear link, imported
// the same way. The directory is stopped by its own process number when the run ends.

#include "EtapesBureau.h"

#include "admin/import/CadreImportSelectionChamps.h"
#include "admin/import/FicheImportAsciiUtilisateur.h"
#include "admin/import/FicheImportLDAP.h"
#include "admin/widgets/FicheListeUtilisateurs.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXControleOngletsEtAffichages.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <memory>

namespace orv::bureau {

namespace {

const QString NomFenetreTexte = QStringLiteral("FicheImportAsciiUtilisateurOV");
const QString NomFenetreLDAP = QStringLiteral("FicheImportLDAP");

// The directory of the run: tests/peers/ldap_peer.sh in a folder of the run's root, stopped by its
// process number (SIGTERM stops slapd with it).
struct TAnnuaireImportBureau
{
    std::unique_ptr<QProcess> Processus;
    uint16_t Port = 0;
    ~TAnnuaireImportBureau()
    {
        if (Processus && Processus->state() != QProcess::NotRunning) {
            ::kill(pid_t(Processus->processId()), SIGTERM);
            if (!Processus->waitForFinished(5000))
                Processus->kill();
        }
    }
};

struct TEtatImportBureau
{
    int UtilisateursAvant = 0;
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
        AContexte.Scenario->Signaler(AEtape + QStringLiteral(" : ") + AAttendu +
                                     (AVu.isNull() ? QString() : QStringLiteral(" (vu : « ") + AVu + QStringLiteral(" »)")));
}

QWidget* FenetrePrincipaleImportBureau()
{
    return FenetreVisible(QStringLiteral("FormServeurLicences"));
}

TFicheListeUtilisateurs* ListeImportBureau()
{
    QWidget* fenetre = FenetrePrincipaleImportBureau();
    return fenetre ? fenetre->findChild<TFicheListeUtilisateurs*>() : nullptr;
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

// A skinned button takes a press only with the focus, which no window manager gives here: the
// window is made active first.
void PresserImportBureau(QWidget* AFenetre, const QString& ABouton)
{
    auto* bouton = AFenetre ? AFenetre->findChild<TKXbsSkinButton*>(ABouton) : nullptr;
    if (!bouton)
        return;
    (void)Activer(AFenetre);
    QPointer<TKXbsSkinButton> garde(bouton);
    Cliquer(bouton);
    (void)garde;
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
    auto* cadre = AFenetre ? AFenetre->findChild<TFrameImportSelectionChamps*>() : nullptr;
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
    return modal && modal->objectName() != AFenetre && !qobject_cast<QFileDialog*>(modal) ? modal : nullptr;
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
// question about the format answered no, and the three logins in the list.
void EtapesFinImportBureau(TContexteBureau* c, std::vector<TEtapeBureau>& AEtapes, int ANumero, const QString& APrefixe,
                           const QString& AFenetre, const QStringList& ALogins)
{
    AEtapes.push_back(
        {ANumero, APrefixe + QStringLiteral("-rapport"), [AFenetre] { return BoiteImportBureau(AFenetre); },
         [c, ANumero, APrefixe, AFenetre] {
             QWidget* boite = BoiteImportBureau(AFenetre);
             const QString texte = TexteBoiteImportBureau(boite);
             VerifierImportBureau(*c, QString::number(ANumero) + u' ' + APrefixe, texte.contains(QStringLiteral("3 ")),
                                  QStringLiteral("le rapport compte trois utilisateurs"), texte);
             (void)Activer(boite);
             Touche(boite->focusWidget() ? boite->focusWidget() : boite, Qt::Key_Return);
         },
         30000, true});
    AEtapes.push_back({ANumero, APrefixe + QStringLiteral("-fermer"), [AFenetre] { return ModalActif(AFenetre); },
                       [AFenetre] { PresserImportBureau(ModalActif(AFenetre), QStringLiteral("BtnFermer")); }});
    AEtapes.push_back({ANumero, APrefixe + QStringLiteral("-question"),
                       [AFenetre] { return BoiteImportBureau(AFenetre); },
                       [] {
                           QWidget* boite = BoiteImportBureau(QString());
                           (void)Activer(boite);
                           Touche(boite->focusWidget() ? boite->focusWidget() : boite, Qt::Key_Escape);
                       }});
    AEtapes.push_back({ANumero, APrefixe + QStringLiteral("-liste"),
                       [] { return ModalActif(QString()) == nullptr && FenetrePrincipaleImportBureau(); },
                       [c, ANumero, APrefixe, ALogins] {
                           (void)Activer(FenetrePrincipaleImportBureau());
                           const QStringList logins = LoginsImportBureau();
                           bool tous = true;
                           for (const QString& l : ALogins)
                               tous = tous && logins.contains(l);
                           VerifierImportBureau(*c, QString::number(ANumero) + u' ' + APrefixe, tous,
                                                ALogins.join(u' ') + QStringLiteral(" dans la liste"),
                                                logins.join(u' '));
                       },
                       30000, true});
}

} // namespace

void EtapesImport(TContexteBureau& AContexte, std::vector<TEtapeBureau>& AEtapes)
{
    TContexteBureau* c = &AContexte;
    EtatImportBureau().Dossier = qEnvironmentVariable("TEMP", QDir::tempPath());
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
                       [] {
                           TEtatImportBureau& etat = EtatImportBureau();
                           etat.UtilisateursAvant = int(LoginsImportBureau().size());
                           QFile f(QDir(etat.Dossier).filePath(QStringLiteral("utilisateurs.txt")));
                           if (f.open(QIODevice::WriteOnly))
                               f.write("bmartin;Martin;Bob\ncdurand;Durand;Chloe\ndleroy;Leroy;David\n");
                           f.close();
                           QWidget* bouton = ListeImportBureau()->findChild<QWidget*>(QStringLiteral("BtnImportAscii"));
                           PresserImportBureau(FenetrePrincipaleImportBureau(), QStringLiteral("BtnImportAscii"));
                           (void)bouton;
                       }});
    AEtapes.push_back({13, QStringLiteral("import-texte-fichier"),
                       [] { return qobject_cast<QFileDialog*>(ModalActif(QString())) != nullptr; },
                       [] {
                           auto* dialogue = qobject_cast<QFileDialog*>(ModalActif(QString()));
                           dialogue->selectFile(
                               QDir(EtatImportBureau().Dossier).filePath(QStringLiteral("utilisateurs.txt")));
                           QMetaObject::invokeMethod(dialogue, "accept", Qt::DirectConnection);
                       }});
    AEtapes.push_back({13, QStringLiteral("import-texte-apercu"), [] { return ModalActif(NomFenetreTexte); },
                       [c] {
                           QWidget* fenetre = ModalActif(NomFenetreTexte);
                           (void)Activer(fenetre);
                           Cliquer(fenetre->findChild<QWidget*>(QStringLiteral("SelPointVirgule")));
                           CocherImportBureau(fenetre, QStringLiteral("CBChampsPremiereLigne"), false);
                           LierColonnesImportBureau(fenetre, {{QStringLiteral("1"), QStringLiteral("Login")},
                                                              {QStringLiteral("2"), QStringLiteral("Nom")},
                                                              {QStringLiteral("3"), QStringLiteral("Prenom")}});
                           auto* cadre = fenetre->findChild<TFrameImportSelectionChamps*>();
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
                       [] { PresserImportBureau(ModalActif(NomFenetreTexte), QStringLiteral("BtnImporter")); }});
    EtapesFinImportBureau(c, AEtapes, 13, QStringLiteral("import-texte"), NomFenetreTexte,
                          {QStringLiteral("bmartin"), QStringLiteral("cdurand"), QStringLiteral("dleroy")});

    // 14: the directory.
    AEtapes.push_back({14, QStringLiteral("import-ldap-ouvrir"), [] { return ModalActif(QString()) == nullptr; },
                       [c] {
                           QString erreur;
                           if (!DemarrerAnnuaireImportBureau(erreur)) {
                               VerifierImportBureau(*c, QStringLiteral("14 import-ldap-ouvrir"), false,
                                                    QStringLiteral("slapd démarré"), erreur);
                               return;
                           }
                           PresserImportBureau(FenetrePrincipaleImportBureau(), QStringLiteral("BtnImporter"));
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
    AEtapes.push_back({14, QStringLiteral("import-ldap-apercu"),
                       [] {
                           QWidget* fenetre = ModalActif(NomFenetreLDAP);
                           auto* classes =
                               fenetre ? fenetre->findChild<QComboBox*>(QStringLiteral("CBObjectClass")) : nullptr;
                           return classes && classes->findText(QStringLiteral("inetOrgPerson")) > 0;
                       },
                       [c] {
                           QWidget* fenetre = ModalActif(NomFenetreLDAP);
                           auto* classes = fenetre->findChild<QComboBox*>(QStringLiteral("CBObjectClass"));
                           const int i = classes->findText(QStringLiteral("inetOrgPerson"));
                           classes->setCurrentIndex(i);
                           emit classes->activated(i);
                           LierColonnesImportBureau(fenetre, {{QStringLiteral("uid"), QStringLiteral("Login")},
                                                              {QStringLiteral("sn"), QStringLiteral("Nom")},
                                                              {QStringLiteral("givenName"), QStringLiteral("Prenom")}});
                           auto* cadre = fenetre->findChild<TFrameImportSelectionChamps*>();
                           const int lignes = cadre ? cadre->Modele().NombreLignes() : -1;
                           VerifierImportBureau(*c, QStringLiteral("14 import-ldap-apercu"), lignes == 3,
                                                QStringLiteral("trois entrées simulées"), QString::number(lignes));
                       },
                       30000, true});
    AEtapes.push_back({14, QStringLiteral("import-ldap-importer"), [] { return ModalActif(NomFenetreLDAP); },
                       [] { PresserImportBureau(ModalActif(NomFenetreLDAP), QStringLiteral("BtnImporter")); }});
    EtapesFinImportBureau(c, AEtapes, 14, QStringLiteral("import-ldap"), NomFenetreLDAP,
                          {QStringLiteral("emoreau"), QStringLiteral("fpetit"), QStringLiteral("gblanc")});
}

std::vector<TEtapeBureau> TableEtapesImportBureau(TContexteBureau& AContexte)
{
    std::vector<TEtapeBureau> etapes;
    EtapesConnexion(AContexte, etapes);
    EtapesImport(AContexte, etapes);
    EtapesFin(AContexte, etapes);
    return etapes;
}

} // namespace orv::bureau
