// The import windows over a real user base: what they enable, what they ask and in which order,
// what the import tells, and each window drawn in its main state.
#include "admin/import/CadreImportSelectionChamps.h"
#include "admin/import/FicheImportAsciiUtilisateur.h"
#include "admin/import/FicheImportLDAP.h"
#include "admin/import/FicheImportSelectionChamps.h"
#include "admin/import/PatienceImport.h"
#include "admin/widgets/ControlesPlaces.h"
#include "controller/tests/MessagesFactices.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/Registre.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "importexport/utilisateurs/tests/BaseImportEssai.h"
#include "lists/widgets/KXSelec.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "skin/model/ImplGestionSkin.h"
#include "skin/model/KXDialogueFichiers.h"
#include "skin/model/KXbsSkinData.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXPatience.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/tests/EcranReelEssai.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "tests/support/Rendu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

namespace orv::essai_import {
namespace {

using namespace Qt::StringLiterals;

// The file dialogs answer what the test chose; no answer: cancelled.
class TDialoguesFichiersImportEssai : public IExecuteurDialoguesFichiers
{
public:
    bool ChoisirRepertoire(QString&, const QString&, const QString&) override { return false; }
    bool ChoisirFichier(TDemandeDialogueFichier& ADemande, QString& AFichier) override
    {
        Titres << ADemande.Titre;
        if (Reponse.isEmpty())
            return false;
        AFichier = Reponse;
        return true;
    }
    bool ChoisirFichiers(TDemandeDialogueFichier&, QStringList&) override { return false; }
    bool ChoisirFichierPourSauvegarde(TDemandeDialogueFichier&, QString&) override { return false; }
    bool OuvrirRepertoire(const QString&) override { return false; }
    QString Reponse;
    QStringList Titres;
};

void CliquerFenetresImport(QWidget* AControle)
{
    ASSERT_NE(AControle, nullptr);
    // A button takes the press only with the focus, which a window never shown cannot give.
    if (auto* bouton = dynamic_cast<TKXbsSkinButton*>(AControle)) {
        bouton->Click();
        return;
    }
    const QPointF centre(AControle->width() / 2.0, AControle->height() / 2.0);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, centre, AControle->mapToGlobal(centre), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(AControle, &e);
    }
}

// Keeps the wait form an import shows, to read what the source told it once the import is over.
class TPatienceImportGardee
{
public:
    TPatienceImportGardee()
    {
        TPatienceImport::DefinirCreateur([this](const QString& AMessage, uint8_t AOptions) {
            Forme = CreerFichePatience(AMessage, AOptions, nullptr);
            return Forme;
        });
    }
    ~TPatienceImportGardee() { TPatienceImport::DefinirCreateur({}); }
    TPatienceImportGardee(const TPatienceImportGardee&) = delete;
    TPatienceImportGardee& operator=(const TPatienceImportGardee&) = delete;

    // The bar went to its end over every row, or the endless gauge ran for a source that cannot
    // count its rows beforehand (ALignes 0); either way the form is gone.
    void VerifierFin(uint32_t ALignes) const
    {
        ASSERT_TRUE(Forme);
        EXPECT_EQ((Forme->GetOptions() & OP_JaugeInfinie) != 0, ALignes == 0);
        EXPECT_EQ(Forme->GetValeurMax(), ALignes);
        if (ALignes > 0) {
            EXPECT_EQ(Forme->GetValeur(), ALignes);
        }
        auto* fenetre = dynamic_cast<QWidget*>(Forme.get());
        ASSERT_NE(fenetre, nullptr);
        EXPECT_FALSE(fenetre->isVisible());
    }

    Ref<IProgression> Forme;
};

class FenetresImport : public TBaseImportEssai
{
protected:
    static void SetUpTestSuite() { ApplicationRendu(); }
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
        TBaseImportEssai::SetUp();
        TKXDialogueFichiers::DefinirExecuteur(&Dialogues);
        Messages.Gestion->Reponse = 7;
    }
    void TearDown() override
    {
        TKXDialogueFichiers::DefinirExecuteur(nullptr);
        TBaseImportEssai::TearDown();
    }
    QString Fichier(const QByteArray& ATexte)
    {
        const QString chemin = Dossier.filePath(u"utilisateurs.txt"_s);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ATexte);
        return chemin;
    }
    static int PositionChamp(const TViewImportExportTable& ATable, const QString& AChamp)
    {
        for (int i = 0; i < ATable.GetNombreChamps(); ++i)
            if (ATable.GetNomChampParPosition(i).section(u'~', -1) == AChamp)
                return i;
        return -1;
    }
    // The text window over three users, its columns fed as a person would choose them.
    std::unique_ptr<TFicheImportAsciiUtilisateurOV> FenetreTexte(int& AActualisations)
    {
        auto fiche =
            std::make_unique<TFicheImportAsciiUtilisateurOV>(nullptr, [&AActualisations] { ++AActualisations; });
        fiche->Pilote().FDossierStockage = Dossier.path();
        Dialogues.Reponse = Fichier("bmartin;Martin;Bob\ncdurand;Durand;Chloe\ndleroy;Leroy;David\n");
        EXPECT_TRUE(fiche->ChoisirFichierAImporter());
        fiche->Preparer();
        fiche->Pilote().ChangerEntete(false);
        fiche->Pilote().ChoisirSeparateur(KTagPointVirgule, QString());
        TFrameImportSelectionChamps& cadre = fiche->Cadre();
        const TViewImportExportTable& table = *fiche->Pilote().VueBase().FViewTable;
        for (const auto& [colonne, champ] :
             {std::pair{u"1"_s, u"Login"_s}, {u"2"_s, u"Nom"_s}, {u"3"_s, u"Prenom"_s}}) {
            cadre.PreparerMenu(colonne);
            cadre.ChoisirDansMenu(PositionChamp(table, champ));
        }
        return fiche;
    }

    TMessagesEnregistres Messages;
    TDialoguesFichiersImportEssai Dialogues;
};

// Opening asks for the file first; cancelled, the window never shows.
TEST_F(FenetresImport, UnChoixDeFichierAnnuleNeMontreRien)
{
    int actualisations = 0;
    TFicheImportAsciiUtilisateurOV fiche(nullptr, [&] { ++actualisations; });
    EXPECT_FALSE(fiche.ChoisirFichierAImporter());
    ASSERT_EQ(Dialogues.Titres, QStringList{u"Choisissez le fichier à importer"_s});
    EXPECT_FALSE(fiche.Pilote().AFichierOuvert());
    EXPECT_FALSE(fiche.isVisible());
}

// The dry run writes nothing; the import creates the three users, its report counts them and the
// users list refreshes once.
TEST_F(FenetresImport, LaSimulationNEcritRienEtLImportCreeLesUtilisateurs)
{
    int actualisations = 0;
    const auto fiche = FenetreTexte(actualisations);
    const int32_t avant = NombreUtilisateurs();
    EXPECT_EQ(fiche->Cadre().Liste().Liste().NombreColonnes(), 3);
    EXPECT_EQ(fiche->Cadre().Modele().NombreLignes(), 3);
    EXPECT_EQ(fiche->Cadre().LabelMessageErreur().text(), QString());
    EXPECT_EQ(NombreUtilisateurs(), avant);
    EXPECT_EQ(actualisations, 0);

    fiche->show();
    TPatienceImportGardee patience;
    CliquerFenetresImport(fiche->findChild<QWidget*>(u"BtnImporter"_s));
    patience.VerifierFin(3);
    EXPECT_EQ(NombreUtilisateurs(), avant + 3);
    EXPECT_EQ(Lire(ParLogin(u"cdurand"_s)).Prenom, u"Chloe"_s);
    EXPECT_EQ(actualisations, 1);
    ASSERT_FALSE(Messages.Gestion->Messages.empty());
    const auto& rapport = Messages.Gestion->Messages.back();
    EXPECT_EQ(rapport.Titre, u"Rapport d'import"_s);
    EXPECT_TRUE(rapport.Texte.contains(u"3 "_s)) << rapport.Texte.toStdString();
    fiche->hide();
}

// The wait form is transient for the import window, so that a window manager keeps it above
// that window, and it is gone before the report shows, not once the report is closed.
TEST_F(FenetresImport, LaPatienceEstAuDessusDeLaFenetreEtPartAvantLeRapport)
{
    int actualisations = 0;
    const auto fiche = FenetreTexte(actualisations);
    fiche->show();
    TPatienceImportGardee patience;
    std::vector<bool> patienceVisible;
    Messages.Gestion->AuMessage = [&](const TGestionMessagesFactice::TypeMessage&) {
        auto* fenetre = patience.Forme ? dynamic_cast<QWidget*>(patience.Forme.get()) : nullptr;
        patienceVisible.push_back(fenetre != nullptr && fenetre->isVisible());
    };
    CliquerFenetresImport(fiche->findChild<QWidget*>(u"BtnImporter"_s));
    Messages.Gestion->AuMessage = nullptr;
    patience.VerifierFin(3);
    EXPECT_EQ(patienceVisible, std::vector<bool>{false});
    auto* fenetre = dynamic_cast<QWidget*>(patience.Forme.get());
    ASSERT_NE(fenetre, nullptr);
    ASSERT_NE(fenetre->windowHandle(), nullptr);
    EXPECT_EQ(fenetre->windowHandle()->transientParent(), fiche->windowHandle());
    fiche->hide();
}

// The window comes back where it was left, at the size it is laid out for, whatever size was stored.
TEST_F(FenetresImport, LaFenetreTexteRevientOuElleAEteLaissee)
{
    const TRuchesTemporaires ruches(QDir(Dossier.path()));
    InitialiserRegistre(TypeVersion({5, 2}, u"Controleur"_s));
    struct TFinRegistreImport
    {
        ~TFinRegistreImport() { FinaliserRegistre(); }
    } fin;
    int actualisations = 0;
    const QPoint coin(20, 30);
    QSize taille;
    {
        const auto fiche = FenetreTexte(actualisations);
        taille = fiche->size();
        fiche->show();
        fiche->setGeometry(QRect(coin, taille - QSize(100, 100)));
        fiche->done(QDialog::Rejected);
    }
    const auto fiche = FenetreTexte(actualisations);
    EXPECT_EQ(fiche->pos(), coin);
    EXPECT_EQ(fiche->size(), taille);
}

// Leaving with "Fermer" after a change asks to save the format; the close box never asks, nor
// does leaving an unchanged format.
TEST_F(FenetresImport, SeulFermerApresUnChangementProposeDEnregistrer)
{
    const struct
    {
        const char* Nom;
        bool Changer;
        int Resultat;
        bool Question;
    } cas[] = {
        {"Fermer après un lien", true, QDialog::Accepted, true},
        {"case de fermeture après un lien", true, QDialog::Rejected, false},
        {"Fermer sans changement", false, QDialog::Accepted, false},
    };
    for (const auto& c : cas) {
        int actualisations = 0;
        TFicheImportAsciiUtilisateurOV fiche(nullptr, [&] { ++actualisations; });
        fiche.Pilote().FDossierStockage = Dossier.path();
        Dialogues.Reponse = Fichier("bmartin;Martin;Bob\n");
        ASSERT_TRUE(fiche.ChoisirFichierAImporter());
        fiche.Preparer();
        if (c.Changer) {
            fiche.Cadre().PreparerMenu(u"1"_s);
            fiche.Cadre().ChoisirDansMenu(PositionChamp(*fiche.Pilote().VueBase().FViewTable, u"Login"_s));
        }
        fiche.show();
        Messages.Gestion->Messages.clear();
        fiche.done(c.Resultat);
        const bool question = !Messages.Gestion->Messages.empty() &&
                              Messages.Gestion->Messages.front().Texte ==
                                  u"Avant de quitter, voulez-vous enregistrer ce format d'import ?"_s;
        EXPECT_EQ(question, c.Question) << c.Nom;
    }
}

TEST_F(FenetresImport, LaFenetreTexteSeDessine)
{
    int actualisations = 0;
    const auto fiche = FenetreTexte(actualisations);
    // The temporary folder changes from run to run.
    fiche->findChild<QLabel*>(u"LabelNomFichier"_s)->setText(u"/tmp/essai/utilisateurs.txt"_s);
    EXPECT_TRUE(ComparerReference(Capturer(*fiche), u"admin/import"_s, u"fenetre-import-texte"_s, {8, 400}));
}

// ---- The LDAP window, over a directory of the test's ----

struct TAnnuaireImportFenetre
{
    std::vector<std::pair<QString, std::map<QString, QByteArray>>> Entrees;
    std::map<QString, TypeClasseLdap> Classes;
    QStringList Filtres;
};

class TCurseurImportFenetre : public ICurseurLdap
{
public:
    TCurseurImportFenetre(const TAnnuaireImportFenetre& AAnnuaire, int ALimite) : FA(AAnnuaire), FLimite(ALimite) {}
    bool Suivante() override
    {
        if ((FLimite > 0 && FIndex + 1 >= FLimite) || FIndex + 1 >= int(FA.Entrees.size()))
            return false;
        ++FIndex;
        return true;
    }
    QString Dn() const override { return FA.Entrees[size_t(FIndex)].first; }
    std::vector<QByteArray> Valeurs(const QString& AAttribut) const override
    {
        for (const auto& [nom, valeur] : FA.Entrees[size_t(FIndex)].second)
            if (nom.compare(AAttribut, Qt::CaseInsensitive) == 0)
                return {valeur};
        return {};
    }

private:
    const TAnnuaireImportFenetre& FA;
    int FLimite;
    int FIndex = -1;
};

class TAnnuaireLdapImportFenetre : public ILdapAnnuaire
{
public:
    explicit TAnnuaireLdapImportFenetre(TAnnuaireImportFenetre& AAnnuaire) : FA(AAnnuaire) {}
    void Connecter(const TypeParametresLdap&, TSecretLdap) override { FConnecte = true; }
    bool EstConnecte() const override { return FConnecte; }
    QString RacineParDefaut() const override { return u"dc=essai"_s; }
    std::unique_ptr<ICurseurLdap> Rechercher(const QString&, const QString& AFiltre, const QStringList&,
                                             int ALimite) override
    {
        FA.Filtres << AFiltre;
        return std::make_unique<TCurseurImportFenetre>(FA, ALimite);
    }
    bool Classe(const QString& ANom, TypeClasseLdap& AClasse) override
    {
        const auto it = FA.Classes.find(ANom);
        if (it == FA.Classes.end())
            return false;
        AClasse = it->second;
        return true;
    }
    // Every attribute a directory string.
    QString SyntaxeAttribut(const QString&) override { return u"1.3.6.1.4.1.1466.115.121.1.15"_s; }

private:
    TAnnuaireImportFenetre& FA;
    bool FConnecte = false;
};

TAnnuaireImportFenetre AnnuaireTroisPersonnes()
{
    TAnnuaireImportFenetre a;
    a.Classes[u"inetOrgPerson"_s] = {u"inetOrgPerson"_s, {u"sn"_s, u"cn"_s}, {u"uid"_s, u"givenName"_s, u"mail"_s}};
    for (const auto& [uid, sn, prenom] :
         {std::tuple{"emoreau", "Moreau", "Emma"}, {"fpetit", "Petit", "Felix"}, {"gblanc", "Blanc", "Gabrielle"}})
        a.Entrees.push_back({u"uid=%1,dc=essai"_s.arg(QLatin1StringView(uid)),
                             {{u"objectClass"_s, "inetOrgPerson"},
                              {u"uid"_s, uid},
                              {u"sn"_s, sn},
                              {u"cn"_s, QByteArray(prenom) + ' ' + sn},
                              {u"givenName"_s, prenom}}});
    return a;
}

class FenetreImportLDAP : public FenetresImport
{
protected:
    std::unique_ptr<TFicheImportUtilisateurOV> Fenetre(int& AActualisations,
                                                       const QStringList& AClasses = {u"inetOrgPerson"_s})
    {
        auto fiche = std::make_unique<TFicheImportUtilisateurOV>(
            nullptr, [&AActualisations] { ++AActualisations; },
            [this] { return std::make_unique<TAnnuaireLdapImportFenetre>(Annuaire); });
        fiche->Pilote().FDossierStockage = Dossier.path();
        fiche->Preparer();
        // The class a saved format would name.
        fiche->Pilote().VueSource().FObjet = AClasses;
        fiche->findChild<QLineEdit*>(u"EditURL"_s)->setText(u"ldap://127.0.0.1"_s);
        return fiche;
    }
    TAnnuaireImportFenetre Annuaire = AnnuaireTroisPersonnes();
};

// What the window enables, from the opening to an association.
TEST_F(FenetreImportLDAP, LesCommandesSuiventLaConnexionEtLesLiens)
{
    int actualisations = 0;
    const auto fiche = Fenetre(actualisations, {});
    const auto actif = [&](const char* ANom) {
        return fiche->findChild<QWidget*>(QString::fromLatin1(ANom))->isEnabled();
    };
    EXPECT_FALSE(actif("PanelVisualisation"));
    EXPECT_FALSE(actif("BtnImporter"));
    // The anonymous box governs the three credentials at once.
    auto* anonyme = fiche->findChild<TKXSkinCheckBox*>(u"CBAnonyme"_s);
    for (const bool coche : {false, true}) {
        if (anonyme->Checked() != coche)
            CliquerFenetresImport(anonyme);
        ASSERT_EQ(anonyme->Checked(), coche);
        for (const char* nom : {"EditLogin", "EditPwd", "CBMemoriserMdp"}) {
            EXPECT_EQ(actif(nom), !coche) << nom;
        }
    }
    CliquerFenetresImport(fiche->findChild<QWidget*>(u"BtnConnexion"_s));
    EXPECT_EQ(fiche->findChild<QLineEdit*>(u"EditURL"_s)->text(), u"LDAP://127.0.0.1/"_s);
    EXPECT_TRUE(actif("PanelVisualisation"));
    // No class chosen: the combo shows the first one, and no attribute is offered until it is picked.
    auto* classes = fiche->findChild<QComboBox*>(u"CBObjectClass"_s);
    EXPECT_EQ(classes->currentText(), u"inetOrgPerson"_s);
    EXPECT_EQ(fiche->Cadre().Modele().NombreLignes(), 0);
    EXPECT_FALSE(actif("BtnImporter"));
    emit classes->activated(1);
    EXPECT_EQ(fiche->Cadre().Modele().Colonnes().size(), 5);
    EXPECT_EQ(fiche->Cadre().Modele().NombreLignes(), 3);
    // Nothing fed yet: nothing to import.
    EXPECT_FALSE(actif("BtnImporter"));
    fiche->Cadre().PreparerMenu(u"uid"_s);
    fiche->Cadre().ChoisirDansMenu(PositionChamp(*fiche->Pilote().VueBase().FViewTable, u"Login"_s));
    EXPECT_TRUE(actif("BtnImporter"));
    EXPECT_TRUE(fiche->Pilote().EstModifie());
}

// The three people of the directory become users; the report counts them.
TEST_F(FenetreImportLDAP, LImportCreeLesPersonnesDeLAnnuaire)
{
    int actualisations = 0;
    const auto fiche = Fenetre(actualisations);
    CliquerFenetresImport(fiche->findChild<QWidget*>(u"BtnConnexion"_s));
    const TViewImportExportTable& table = *fiche->Pilote().VueBase().FViewTable;
    for (const auto& [attribut, champ] :
         {std::pair{u"uid"_s, u"Login"_s}, {u"sn"_s, u"Nom"_s}, {u"givenName"_s, u"Prenom"_s}}) {
        fiche->Cadre().PreparerMenu(attribut);
        fiche->Cadre().ChoisirDansMenu(PositionChamp(table, champ));
    }
    const int32_t avant = NombreUtilisateurs();
    fiche->show();
    TPatienceImportGardee patience;
    CliquerFenetresImport(fiche->findChild<QWidget*>(u"BtnImporter"_s));
    patience.VerifierFin(0);
    EXPECT_EQ(NombreUtilisateurs(), avant + 3);
    EXPECT_EQ(Lire(ParLogin(u"gblanc"_s)).Prenom, u"Gabrielle"_s);
    EXPECT_EQ(actualisations, 1);
    ASSERT_FALSE(Messages.Gestion->Messages.empty());
    EXPECT_EQ(Messages.Gestion->Messages.back().Titre, u"Rapport d'import"_s);
    fiche->hide();
}

// Delete removes the current column's attribute from the source; the arrows move the current
// column within the grid.
TEST_F(FenetreImportLDAP, SupprimerRetireLAttributDeLaSource)
{
    int actualisations = 0;
    const auto fiche = Fenetre(actualisations);
    CliquerFenetresImport(fiche->findChild<QWidget*>(u"BtnConnexion"_s));
    TFrameImportSelectionChamps& cadre = fiche->Cadre();
    ASSERT_EQ(cadre.Modele().Colonnes(), (QStringList{u"sn"_s, u"cn"_s, u"uid"_s, u"givenName"_s, u"mail"_s}));
    TZubStringList& grille = cadre.Liste().Liste();
    for (const auto& [touche, attendue] :
         {std::pair{int(Qt::Key_Left), 0}, {int(Qt::Key_Right), 1}, {int(Qt::Key_Tab), 2}, {int(Qt::Key_Backtab), 1}}) {
        int t = touche;
        grille.KeyDown(t, touche == Qt::Key_Backtab ? ssShift : TShiftState(0));
        EXPECT_EQ(cadre.ColonneCourante(), attendue) << touche;
    }
    int suppr = Qt::Key_Delete;
    grille.KeyDown(suppr, 0);
    EXPECT_EQ(cadre.Modele().Colonnes(), (QStringList{u"sn"_s, u"uid"_s, u"givenName"_s, u"mail"_s}));
    EXPECT_FALSE(fiche->Pilote().Source()->GetListeChamps().contains(u"cn"_s));
    EXPECT_EQ(grille.NombreColonnes(), 4);
    EXPECT_EQ(cadre.Modele().NombreLignes(), 3);
    EXPECT_TRUE(fiche->Pilote().EstModifie());
}

// With the source names over the field titles, a press on a source name takes its column as a
// press on its data does, and opens no menu; a press on the field title still opens the menu.
TEST_F(FenetreImportLDAP, UnClicSurLeNomDeLaSourcePrendLaColonne)
{
    int actualisations = 0;
    const auto fiche = Fenetre(actualisations);
    CliquerFenetresImport(fiche->findChild<QWidget*>(u"BtnConnexion"_s));
    TFrameImportSelectionChamps& cadre = fiche->Cadre();
    TZubStringList& grille = cadre.Liste().Liste();
    ASSERT_EQ(grille.FixedRows(), 2);
    ASSERT_EQ(cadre.ColonneCourante(), 0);
    const QRect nomSource = grille.RectangleCellule(2, 0);
    grille.MouseDown(TMouseButton::mbLeft, 0, nomSource.center().x(), nomSource.center().y());
    EXPECT_EQ(cadre.ColonneCourante(), 2);
    // The field menu opens in the frame's skin colours.
    cadre.SetKXSkinData(&SkinOliveExemple());
    auto* menu = cadre.findChild<TKXPopupMenu*>(u"PopupChoixColonne"_s);
    ASSERT_NE(menu, nullptr);
    const TCouleursMenu attendues = CouleursMenuSkin(SkinOliveExemple().SkinJeuxCouleurs(), menu->Degrade);
    ASSERT_NE(menu->Color, attendues.Color);
    const QRect titreChamp = grille.RectangleCellule(3, 1);
    grille.MouseDown(TMouseButton::mbLeft, 0, titreChamp.center().x(), titreChamp.center().y());
    EXPECT_EQ(cadre.ColonneCourante(), 2);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->Color, attendues.Color);
    EXPECT_EQ(menu->SelectedColor, attendues.SelectedColor);
    menu->hide();
}

// With the program's skin manager, the dialog's rounded form holds skin 1: the field menu finds it
// among the frame's parents, nobody handing the frame a skin.
TEST_F(FenetreImportLDAP, LeMenuDesChampsPrendLeSkinDeLaFenetre)
{
    const Ref<IGestionSkin> skin(static_cast<IGestionSkin*>(Creer<TGestionSkinOutils>()));
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionSkin::IID, skin);
    struct TRetraitSkinImport
    {
        ~TRetraitSkinImport() { TSingletonDictionnaireExtensions::SupprimerExtension(IGestionSkin::IID); }
    } retrait;
    int actualisations = 0;
    const auto fiche = Fenetre(actualisations);
    fiche->show();
    CliquerFenetresImport(fiche->findChild<QWidget*>(u"BtnConnexion"_s));
    TFrameImportSelectionChamps& cadre = fiche->Cadre();
    auto* menu = cadre.findChild<TKXPopupMenu*>(u"PopupChoixColonne"_s);
    ASSERT_NE(menu, nullptr);
    TZubStringList& grille = cadre.Liste().Liste();
    const QRect titreChamp = grille.RectangleCellule(3, 1);
    grille.MouseDown(TMouseButton::mbLeft, 0, titreChamp.center().x(), titreChamp.center().y());
    ASSERT_TRUE(menu->isVisible());
    const TCouleursMenu attendues = CouleursMenuSkin(skin->GetSkinData(1)->SkinJeuxCouleurs(), menu->Degrade);
    EXPECT_EQ(menu->Color, attendues.Color);
    EXPECT_EQ(menu->EndGradientColor, attendues.EndGradientColor);
    EXPECT_EQ(menu->SelectedColor, attendues.SelectedColor);
    menu->hide();
    fiche->hide();
}

// The first item of the class combo opens the selection window over every class found, the chosen
// ones ticked; what is ticked on validation, in list order, becomes the chosen classes, and closing
// the window without validating changes nothing.
TEST_F(FenetreImportLDAP, LaSelectionMultipleDesClassesSuitLesCoches)
{
    int actualisations = 0;
    Annuaire.Classes[u"organizationalPerson"_s] = {u"organizationalPerson"_s, {u"sn"_s, u"cn"_s}, {u"mail"_s}};
    Annuaire.Entrees.push_back(
        {u"cn=accueil,dc=essai"_s, {{u"objectClass"_s, "organizationalPerson"}, {u"sn"_s, "Accueil"}}});
    const auto fiche = Fenetre(actualisations);
    CliquerFenetresImport(fiche->findChild<QWidget*>(u"BtnConnexion"_s));
    const QStringList listees = fiche->Pilote().ClassesListees();
    ASSERT_GE(listees.size(), 2);
    auto* classes = fiche->findChild<QComboBox*>(u"CBObjectClass"_s);
    const auto choisir = [&](const std::function<void(TKXSelec&)>& AAction) {
        QString titre;
        QTimer::singleShot(0, fiche.get(), [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* selec = dynamic_cast<TKXSelec*>(w); selec && selec->isVisible()) {
                    titre = selec->windowTitle();
                    AAction(*selec);
                    return;
                }
        });
        emit classes->activated(0);
        return titre;
    };
    const QStringList avant = fiche->Pilote().ClassesChoisies();
    const int derniere = int(listees.size()) - 1;
    EXPECT_EQ(choisir([&](TKXSelec& F) {
                  F.Liste().Modele().InverserCoche(0, 0);
                  F.Liste().Modele().InverserCoche(derniere, 0);
                  F.BoutonValider()->Click();
              }),
              u"Sélection des promotions"_s);
    QStringList attendues;
    for (int i = 0; i <= derniere; ++i)
        if (avant.contains(listees.at(i)) != (i == 0 || i == derniere))
            attendues << listees.at(i);
    EXPECT_EQ(fiche->Pilote().ClassesChoisies(), attendues);

    choisir([](TKXSelec& F) {
        F.Liste().Modele().InverserCoche(1, 0);
        F.BoutonFermer()->Click();
    });
    EXPECT_EQ(fiche->Pilote().ClassesChoisies(), attendues);
}

// Texts stay inside their places: the format's name is cut with "…" (the whole name in its
// hint) rather than running under "Enregistrer", and "Visualiser toutes les données" has the room
// for its caption after "Appliquer".
TEST_F(FenetreImportLDAP, LesLibellesTiennentDansLeurPlace)
{
    int actualisations = 0;
    const auto fiche = Fenetre(actualisations);
    auto* nom = fiche->findChild<QLabel*>(u"LabelNomFormat"_s);
    ASSERT_NE(nom, nullptr);
    auto* enregistrer = fiche->findChild<QWidget*>(u"BtnSaveFormat"_s);
    ASSERT_NE(enregistrer, nullptr);
    EXPECT_LT(nom->geometry().right(), enregistrer->x());
    for (const QString& texte : {u"Defaut_ImportUser"_s, u"Format_des_personnes_de_l_annuaire_academique"_s}) {
        SCOPED_TRACE(texte.toStdString());
        TexteElide(*nom, texte);
        EXPECT_LE(nom->fontMetrics().horizontalAdvance(nom->text()), nom->width());
        const bool coupe = nom->text() != texte;
        EXPECT_EQ(nom->toolTip(), coupe ? texte : QString());
        if (coupe) {
            EXPECT_TRUE(nom->text().endsWith(QChar(0x2026)));
        }
    }
    auto* tout = fiche->findChild<QWidget*>(u"CBToutVisualiser"_s);
    ASSERT_NE(tout, nullptr);
    // The box's square and its gap before the caption take 20 pixels.
    EXPECT_LE(tout->fontMetrics().horizontalAdvance(u"Visualiser toutes les données"_s) + 20, tout->width());
    EXPECT_LE(tout->geometry().right(), tout->parentWidget()->width());
    // Each label of the connection ends a few pixels before its field ("Mot de passe :" touched it).
    for (const auto& [libelle, champ] : {std::pair{u"LabelTypeDonnees"_s, u"CBChoixDonnees"_s},
                                         {u"LabelURL"_s, u"EditURL"_s},
                                         {u"LabelRacine"_s, u"EditRacine"_s},
                                         {u"LabelLogin"_s, u"EditLogin"_s},
                                         {u"LabelPwd"_s, u"EditPwd"_s}}) {
        auto* l = fiche->findChild<QLabel*>(libelle);
        auto* c = fiche->findChild<QWidget*>(champ);
        ASSERT_TRUE(l && c) << libelle.toStdString();
        const int texte = l->fontMetrics().horizontalAdvance(l->text());
        const int fin = (l->alignment() & Qt::AlignRight) ? l->geometry().right() + 1 : l->x() + texte;
        EXPECT_LE(texte, l->width()) << libelle.toStdString();
        EXPECT_LE(fin + 4, c->x()) << libelle.toStdString() << " ends at " << fin;
    }
}

TEST_F(FenetreImportLDAP, LaFenetreLDAPSeDessine)
{
    int actualisations = 0;
    const auto fiche = Fenetre(actualisations);
    CliquerFenetresImport(fiche->findChild<QWidget*>(u"BtnConnexion"_s));
    fiche->Cadre().PreparerMenu(u"uid"_s);
    fiche->Cadre().ChoisirDansMenu(PositionChamp(*fiche->Pilote().VueBase().FViewTable, u"Login"_s));
    EXPECT_TRUE(ComparerReference(Capturer(*fiche), u"admin/import"_s, u"fenetre-import-ldap"_s, {8, 400}));
}

// ---- The LDAP window on a small real screen ----

// On the Xvfb display of the test "admin_import_ecran" (800 x 600): offscreen neither maps nor
// clips a window, so elsewhere this is skipped.
class FenetreImportLDAPEcranReel : public FenetreImportLDAP
{
protected:
    static void SetUpTestSuite() {}
    void SetUp() override
    {
        if (!SurEcranReelXvfb() || QGuiApplication::platformName() != "xcb"_L1) {
            GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R admin_import_ecran)";
        }
        TBaseImportEssai::SetUp();
        TKXDialogueFichiers::DefinirExecuteur(&Dialogues);
        Messages.Gestion->Reponse = 7;
    }
    void TearDown() override
    {
        if (SurEcranReelXvfb() && QGuiApplication::platformName() == "xcb"_L1)
            FenetreImportLDAP::TearDown();
    }
};

// Laid out for 780 x 600 inside its border, the LDAP window is taller than an 800 x 600 screen:
// it opens inside the screen, its client scrolls, and every button can be reached and clicked
// through the X server ("Fermer" closes it).
TEST_F(FenetreImportLDAPEcranReel, APetitEcranLaFenetreTientDansLEcranEtSesBoutonsSeCliquent)
{
    int actualisations = 0;
    const auto fiche = Fenetre(actualisations);
    ASSERT_GT(fiche->height(), 600);
    bool vue = false;
    QString clic;
    QTimer::singleShot(0, fiche.get(), [&] {
        ASSERT_TRUE(
            AttendreEvenements([&] { return fiche->isVisible() && QApplication::activeModalWidget() == fiche.get(); }));
        // Connected and a column fed once the window shows, as a person does.
        fiche->Pilote().VueSource().FObjet = QStringList{u"inetOrgPerson"_s};
        fiche->findChild<QLineEdit*>(u"EditURL"_s)->setText(u"ldap://127.0.0.1"_s);
        CliquerFenetresImport(fiche->findChild<QWidget*>(u"BtnConnexion"_s));
        fiche->Cadre().PreparerMenu(u"uid"_s);
        fiche->Cadre().ChoisirDansMenu(PositionChamp(*fiche->Pilote().VueBase().FViewTable, u"Login"_s));
        AttendreEvenements([] { return false; }, 300);
        vue = true;
        EXPECT_TRUE(fiche->findChild<QWidget*>(u"BtnImporter"_s)->isEnabled());
        const QRect zone = fiche->screen()->availableGeometry();
        EXPECT_EQ(zone.size(), QSize(800, 600));
        EXPECT_TRUE(zone.contains(fiche->frameGeometry()))
            << fiche->frameGeometry().x() << "," << fiche->frameGeometry().y() << " " << fiche->frameGeometry().width()
            << "x" << fiche->frameGeometry().height();
        TKXSkinListe& liste = fiche->Cadre().Liste();
        QWidget* champs = liste.AscenseurV().Bouton(blCle);
        ASSERT_NE(champs, nullptr);
        champs->setObjectName(u"BoutonChampsSource"_s);
        for (const QString& nom : {u"BtnSaveFormat"_s, u"BtnLoadFormat"_s, u"BtnConnexion"_s, u"BtnApply"_s,
                                   u"BtnImporter"_s, u"BoutonChampsSource"_s, u"BtnFermer"_s}) {
            auto* bouton = fiche->findChild<QWidget*>(nom);
            ASSERT_NE(bouton, nullptr) << nom.toStdString();
            EXPECT_TRUE(AtteignableSurEcranReel(*bouton));
        }
        // The client scrolls down only: the vertical bar's width is found in its right margin.
        auto* defilement = fiche->findChild<QScrollArea*>(u"DefilementClient"_s);
        ASSERT_NE(defilement, nullptr);
        EXPECT_TRUE(defilement->verticalScrollBar()->isVisible());
        EXPECT_FALSE(defilement->horizontalScrollBar()->isVisible());
        // The whole screen as the X server shows it, for a person to look at.
        const QString capture = CheminImageObtenue(u"ecran-import-ldap-800x600"_s);
        QDir().mkpath(QFileInfo(capture).path());
        fiche->screen()->grabWindow(0).save(capture);
        clic = CliquerParServeurX(*fiche->findChild<QWidget*>(u"BtnFermer"_s));
        if (!AttendreEvenements([&] { return !fiche->isVisible(); }))
            fiche->reject();
    });
    fiche->exec();
    EXPECT_TRUE(vue);
    EXPECT_EQ(clic, QString());
    EXPECT_FALSE(fiche->isVisible());
}

// ---- The text window on a real screen, with or without a window manager ----

// On the Xvfb displays of the tests "admin_import_texte_ecran" (640 x 480, no window manager) and
// "admin_import_texte_openbox" (640 x 480 under openbox); skipped elsewhere.
class FenetreImportTexteEcranReel : public FenetresImport
{
protected:
    static void SetUpTestSuite() {}
    void SetUp() override
    {
        if (!SurEcranReelXvfb() || QGuiApplication::platformName() != "xcb"_L1) {
            GTEST_SKIP() << "vérifié sous Xvfb seulement (ctest -R admin_import_texte)";
        }
        TBaseImportEssai::SetUp();
        TKXDialogueFichiers::DefinirExecuteur(&Dialogues);
        Messages.Gestion->Reponse = 7;
    }
    void TearDown() override
    {
        if (SurEcranReelXvfb() && QGuiApplication::platformName() == "xcb"_L1)
            FenetresImport::TearDown();
    }
    static bool SousGestionnaire() { return qEnvironmentVariable("ORV_ESSAI_GESTIONNAIRE") == "1"_L1; }
    // What xprop says of a window (or of the root, AFenetre 0).
    static QString Xprop(WId AFenetre, const QString& APropriete)
    {
        QProcess outil;
        QStringList arguments;
        if (AFenetre != 0)
            arguments << u"-id"_s << QString::number(AFenetre);
        else
            arguments << u"-root"_s;
        outil.start(u"xprop"_s, arguments << APropriete);
        outil.waitForFinished(10000);
        return QString::fromUtf8(outil.readAllStandardOutput()).trimmed();
    }
    // The client windows from bottom to top, as the window manager stacks them.
    static std::vector<WId> Pile()
    {
        std::vector<WId> pile;
        const QString texte = Xprop(0, u"_NET_CLIENT_LIST_STACKING"_s);
        for (const QString& mot : texte.section(u'#', 1).split(u',', Qt::SkipEmptyParts))
            pile.push_back(WId(mot.trimmed().toULongLong(nullptr, 16)));
        return pile;
    }
};

// The preview opens on its first column (the login's) at every size: on a 640 x 480 screen the
// window scrolls, and its grid showed the second column first, the login hidden on its left.
TEST_F(FenetreImportTexteEcranReel, LApercuSOuvreSurSaPremiereColonne)
{
    // A format that links the login, the name, the first name and the mail of six columns, left
    // as the window's default by a first opening.
    const QByteArray lignes = "bmartin;Martin;Bob;bob.martin@exemple.org;M.;0102030405\n"
                              "cdurand;Durand;Chloe;chloe.durand@exemple.org;Mme;0102030406\n";
    int actualisations = 0;
    {
        auto premiere = std::make_unique<TFicheImportAsciiUtilisateurOV>(nullptr, [] {});
        premiere->Pilote().FDossierStockage = Dossier.path();
        Dialogues.Reponse = Fichier(lignes);
        ASSERT_TRUE(premiere->ChoisirFichierAImporter());
        premiere->Preparer();
        premiere->Pilote().ChangerEntete(false);
        premiere->Pilote().ChoisirSeparateur(KTagPointVirgule, QString());
        const TViewImportExportTable& table = *premiere->Pilote().VueBase().FViewTable;
        for (const auto& [colonne, champ] :
             {std::pair{u"1"_s, u"Login"_s}, {u"2"_s, u"Nom"_s}, {u"3"_s, u"Prenom"_s}, {u"4"_s, u"Email"_s}}) {
            premiere->Cadre().PreparerMenu(colonne);
            premiere->Cadre().ChoisirDansMenu(PositionChamp(table, champ));
        }
        ASSERT_TRUE(premiere->Pilote().EnregistrerFormat(premiere->Pilote().CheminFormat(),
                                                         premiere->Cadre().GetCorrespondance()));
    }
    TFicheImportAsciiUtilisateurOV fiche(nullptr, [&actualisations] { ++actualisations; });
    fiche.Pilote().FDossierStockage = Dossier.path();
    ASSERT_TRUE(fiche.ChoisirFichierAImporter());
    bool vue = false;
    QTimer::singleShot(0, &fiche, [&] {
        ASSERT_TRUE(
            AttendreEvenements([&] { return fiche.isVisible() && QApplication::activeModalWidget() == &fiche; }));
        AttendreEvenements([] { return false; }, 500);
        vue = true;
        const TZubStringList& l = fiche.Cadre().Liste().Liste();
        EXPECT_EQ(l.NombreColonnes(), 6);
        EXPECT_EQ(l.LeftCol(), 0);
        const QString capture = CheminImageObtenue(SousGestionnaire() ? u"ecran-import-texte-640x480-openbox"_s
                                                                      : u"ecran-import-texte-640x480"_s);
        QDir().mkpath(QFileInfo(capture).path());
        fiche.screen()->grabWindow(0).save(capture);
        fiche.reject();
    });
    fiche.exec();
    EXPECT_TRUE(vue);
}

// Under a window manager the import's wait window is transient for the import window and stacked
// above it as soon as it shows (openbox put it beneath every window, the import window included).
TEST_F(FenetreImportTexteEcranReel, LaPatienceEstAuDessusDeLaFenetreDImportSousUnGestionnaire)
{
    if (!SousGestionnaire()) {
        GTEST_SKIP() << "sous openbox seulement (ctest -R admin_import_texte_openbox)";
    }
    int actualisations = 0;
    const auto fiche = FenetreTexte(actualisations);
    bool vue = false;
    QTimer::singleShot(0, fiche.get(), [&] {
        ASSERT_TRUE(
            AttendreEvenements([&] { return fiche->isVisible() && QApplication::activeModalWidget() == fiche.get(); }));
        AttendreEvenements([] { return false; }, 300);
        {
            TPatienceImport patience;
            QWidget* forme = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (dynamic_cast<IProgression*>(w) != nullptr && w->isVisible())
                    forme = w;
            ASSERT_NE(forme, nullptr);
            const WId attente = forme->winId();
            const WId import = fiche->winId();
            const auto dessus = [&] {
                const std::vector<WId> pile = Pile();
                const auto a = std::find(pile.begin(), pile.end(), attente);
                const auto i = std::find(pile.begin(), pile.end(), import);
                return a != pile.end() && i != pile.end() && a > i;
            };
            AttendreEvenements(dessus, 3000);
            vue = true;
            EXPECT_TRUE(dessus()) << Xprop(0, u"_NET_CLIENT_LIST_STACKING"_s).toStdString() << " ; attente 0x"
                                  << QString::number(attente, 16).toStdString() << ", import 0x"
                                  << QString::number(import, 16).toStdString();
            EXPECT_TRUE(Xprop(attente, u"WM_TRANSIENT_FOR"_s).contains(u"0x"_s + QString::number(import, 16)))
                << Xprop(attente, u"WM_TRANSIENT_FOR"_s).toStdString();
            // Painted before it is looked at.
            AttendreEvenements([] { return false; }, 300);
            const QString capture = CheminImageObtenue(u"ecran-import-patience-openbox"_s);
            QDir().mkpath(QFileInfo(capture).path());
            fiche->screen()->grabWindow(0).save(capture);
        }
        fiche->reject();
    });
    fiche->exec();
    EXPECT_TRUE(vue);
}

// A long import started by a click through the X server, as an administrator starts it: its wait
// window shows above the import window (under a window manager too) while the gauge goes from
// the first rows to the last, and it is gone before the report. The bar is read as painted.
TEST_F(FenetreImportTexteEcranReel, LaJaugeSuitUnLongImportAuDessusDeLaFenetre)
{
    constexpr int KLignes = 4000;
    QByteArray lignes;
    for (int i = 0; i < KLignes; ++i)
        lignes += QStringLiteral("long%1;Nom%1;Prenom%1\n").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
    auto fiche = std::make_unique<TFicheImportAsciiUtilisateurOV>(nullptr, [] {});
    fiche->Pilote().FDossierStockage = Dossier.path();
    Dialogues.Reponse = Fichier(lignes);
    ASSERT_TRUE(fiche->ChoisirFichierAImporter());
    const int32_t avant = NombreUtilisateurs();
    struct TReleve
    {
        qint64 Ms;
        int Valeur, Max;
    };
    std::vector<TReleve> releves;
    std::vector<bool> patienceAuRapport;
    bool dessus = false, pileLue = false, capture = false, transitoireJuste = false;
    QString transitoire, pileLueTexte;
    QElapsedTimer horloge;
    TKXMerePatience* vue = nullptr;
    const auto patienceVisible = []() -> TKXMerePatience* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<TKXMerePatience*>(w); p != nullptr && p->isVisible())
                return p;
        return nullptr;
    };
    QTimer releve;
    releve.setInterval(50);
    QObject::connect(&releve, &QTimer::timeout, fiche.get(), [&] {
        TKXMerePatience* p = patienceVisible();
        if (p == nullptr)
            return;
        vue = p;
        const TKXbsSkinGauge* barre = p->BarreProgression();
        releves.push_back({horloge.elapsed(), barre->Value(), barre->Max});
        // Read once the window manager has had the time to stack it, a third of the way in.
        if (!pileLue && SousGestionnaire() && barre->Max > 0 && barre->Value() * 3 > barre->Max) {
            pileLue = true;
            transitoire = Xprop(p->winId(), u"WM_TRANSIENT_FOR"_s);
            transitoireJuste = transitoire.contains(u"0x"_s + QString::number(fiche->winId(), 16));
            pileLueTexte = Xprop(0, u"_NET_CLIENT_LIST_STACKING"_s) + u" ; attente 0x"_s +
                           QString::number(p->winId(), 16) + u", import 0x"_s + QString::number(fiche->winId(), 16);
            const std::vector<WId> pile = Pile();
            const auto a = std::find(pile.begin(), pile.end(), p->winId());
            const auto i = std::find(pile.begin(), pile.end(), fiche->winId());
            dessus = a != pile.end() && i != pile.end() && a > i;
        }
        if (!capture && barre->Max > 0 && barre->Value() * 3 > barre->Max) {
            capture = true;
            const QString chemin = CheminImageObtenue(SousGestionnaire() ? u"ecran-import-jauge-openbox"_s
                                                                        : u"ecran-import-jauge"_s);
            QDir().mkpath(QFileInfo(chemin).path());
            fiche->screen()->grabWindow(0).save(chemin);
        }
    });
    Messages.Gestion->AuMessage = [&](const TGestionMessagesFactice::TypeMessage&) {
        patienceAuRapport.push_back(patienceVisible() != nullptr);
    };
    bool vu = false;
    QString clic;
    QTimer::singleShot(0, fiche.get(), [&] {
        ASSERT_TRUE(
            AttendreEvenements([&] { return fiche->isVisible() && QApplication::activeModalWidget() == fiche.get(); }));
        // The separator and the columns chosen once the window shows, as a person does.
        fiche->Pilote().ChangerEntete(false);
        fiche->Pilote().ChoisirSeparateur(KTagPointVirgule, QString());
        const TViewImportExportTable& table = *fiche->Pilote().VueBase().FViewTable;
        for (const auto& [colonne, champ] :
             {std::pair{u"1"_s, u"Login"_s}, {u"2"_s, u"Nom"_s}, {u"3"_s, u"Prenom"_s}}) {
            fiche->Cadre().PreparerMenu(colonne);
            fiche->Cadre().ChoisirDansMenu(PositionChamp(table, champ));
        }
        auto* importer = fiche->findChild<QWidget*>(u"BtnImporter"_s);
        ASSERT_TRUE(importer->isEnabled());
        ASSERT_TRUE(AtteignableSurEcranReel(*importer));
        AttendreEvenements([] { return false; }, 300);
        vu = true;
        horloge.start();
        releve.start();
        clic = CliquerParServeurX(*importer);
        AttendreEvenements([&] { return !patienceAuRapport.empty(); }, 120000);
        releve.stop();
        fiche->reject();
    });
    fiche->exec();
    Messages.Gestion->AuMessage = nullptr;
    ASSERT_TRUE(vu);
    EXPECT_EQ(clic, QString());
    EXPECT_EQ(NombreUtilisateurs(), avant + KLignes);
    EXPECT_EQ(patienceAuRapport, std::vector<bool>{false});
    ASSERT_NE(vue, nullptr);
    // The gauge went through the import: values between its ends, growing, the last one the end.
    std::vector<int> valeurs;
    ASSERT_FALSE(releves.empty());
    EXPECT_EQ(releves.back().Max, KLignes);
    qint64 ecartMax = 0, dernierChangement = releves.front().Ms, finEcart = 0;
    int valeurEcart = 0;
    for (const TReleve& r : releves) {
        // The bar's own bounds until the source has counted its rows.
        if (r.Max != KLignes)
            continue;
        if (valeurs.empty() || valeurs.back() != r.Valeur) {
            if (!valeurs.empty()) {
                EXPECT_GE(r.Valeur, valeurs.back());
            }
            if (r.Ms - dernierChangement > ecartMax) {
                ecartMax = r.Ms - dernierChangement;
                finEcart = r.Ms;
                valeurEcart = valeurs.empty() ? -1 : valeurs.back();
            }
            dernierChangement = r.Ms;
            valeurs.push_back(r.Valeur);
        }
    }
    const auto entre = std::count_if(valeurs.begin(), valeurs.end(), [](int V) { return V > 0 && V < KLignes; });
    // A gauge repainted every half second shows a value between its ends at least every second of
    // the import: the release program imports these rows in a tenth of a second, when there is
    // no time for one.
    const qint64 duree = releves.back().Ms - releves.front().Ms;
    EXPECT_GE(entre, std::min<qint64>(5, duree / 1000)) << releves.size() << " relevés";
    std::cout << "[ jauge ] " << releves.size() << " relevés, " << valeurs.size() << " valeurs peintes, écart max "
              << ecartMax << " ms (jusqu'à " << finEcart << " ms, depuis la valeur " << valeurEcart << "), durée " << duree << " ms"
              << std::endl;
    if (SousGestionnaire()) {
        EXPECT_TRUE(pileLue);
        EXPECT_TRUE(dessus) << pileLueTexte.toStdString();
        EXPECT_TRUE(transitoireJuste) << transitoire.toStdString();
    }
}

// A preview rebuilt for another separator, chosen by clicks through the X server while the grid is
// scrolled right, is a new preview: it opens on its first column, the login's, at 640 x 480 too.
TEST_F(FenetreImportTexteEcranReel, UnApercuRefaitPourUnAutreSeparateurSOuvreSurSaPremiereColonne)
{
    const QByteArray lignes = "bmartin;Martin;Bob;bob.martin@exemple.org;M.;0102030405\n"
                              "cdurand;Durand;Chloe;chloe.durand@exemple.org;Mme;0102030406\n";
    auto fiche = std::make_unique<TFicheImportAsciiUtilisateurOV>(nullptr, [] {});
    fiche->Pilote().FDossierStockage = Dossier.path();
    Dialogues.Reponse = Fichier(lignes);
    ASSERT_TRUE(fiche->ChoisirFichierAImporter());
    bool vu = false;
    std::vector<QString> clics;
    QTimer::singleShot(0, fiche.get(), [&] {
        ASSERT_TRUE(
            AttendreEvenements([&] { return fiche->isVisible() && QApplication::activeModalWidget() == fiche.get(); }));
        AttendreEvenements([] { return false; }, 300);
        vu = true;
        TZubStringList& l = fiche->Cadre().Liste().Liste();
        for (const auto& [nom, colonnes] :
             {std::pair{u"SelPointVirgule"_s, 6}, {u"SelTab"_s, 1}, {u"SelPointVirgule"_s, 6}}) {
            SCOPED_TRACE(nom.toStdString());
            l.DeplacerHautGauche(std::min(2, l.ColCount() - 1), l.TopRow());
            auto* bouton = fiche->findChild<QWidget*>(nom);
            ASSERT_NE(bouton, nullptr);
            ASSERT_TRUE(AtteignableSurEcranReel(*bouton));
            clics.push_back(CliquerParServeurX(*bouton));
            AttendreEvenements([&, attendues = colonnes] { return l.NombreColonnes() == attendues; }, 3000);
            AttendreEvenements([] { return false; }, 300);
            EXPECT_EQ(l.NombreColonnes(), colonnes);
            EXPECT_EQ(l.LeftCol(), 0);
        }
        EXPECT_EQ(l.NombreColonnes(), 6);
        const QString capture = CheminImageObtenue(SousGestionnaire() ? u"ecran-import-texte-separateur-openbox"_s
                                                                      : u"ecran-import-texte-separateur"_s);
        QDir().mkpath(QFileInfo(capture).path());
        fiche->screen()->grabWindow(0).save(capture);
        fiche->reject();
    });
    fiche->exec();
    EXPECT_TRUE(vu);
    EXPECT_EQ(clics, (std::vector<QString>(3, QString())));
}

// ---- The field selection form ----

class TSourceSelectionEssai : public TSourceImportAvecSelection
{
public:
    void InitialiserSource() override {}
    bool ProchainTupleImport() override { return false; }
    void ImporterTuple(TCorrespondanceImport&) override {}
    QStringList GetEntreeCourante() override { return {}; }
    int32_t GetNumeroEntreeCourante() const override { return 0; }
};

// ANombre attributes of one class, all offered and selected, as a real class's; their names.
QStringList OffrirAttributsClasseReelle(TSourceSelectionEssai& ASource, int ANombre)
{
    QStringList champs;
    for (int i = 1; i <= ANombre; ++i) {
        champs << u"attribut%1"_s.arg(i, 2, 10, QLatin1Char('0'));
        ASource.AjouterChampDisponible(u"inetOrgPerson"_s, champs.last());
    }
    ASource.SetListeChamps(champs);
    return champs;
}

class FicheSelectionChamps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
        for (const auto& [table, champ] :
             {std::pair{"person", "sn"}, {"person", "cn"}, {"orvEleve", "orvNumero"}, {"orvEleve", "orvActif"}})
            Source.AjouterChampDisponible(QString::fromLatin1(table), QString::fromLatin1(champ));
        Source.SetListeChamps({u"sn"_s, u"cn"_s, u"orvNumero"_s, u"orvActif"_s});
    }
    TSourceSelectionEssai Source;
};

// Unticking one field greys its group's heading and the title; "Valider" keeps the ticked
// fields in order, "Annuler" keeps the former choice.
TEST_F(FicheSelectionChamps, LesCochesVontDansLaSourceSeulementSurValider)
{
    for (const bool valider : {false, true}) {
        Source.SetListeChamps({u"sn"_s, u"cn"_s, u"orvNumero"_s, u"orvActif"_s});
        TFicheImportSelectionChamps fiche;
        fiche.InitialiserSelection(tsiLDAP, &Source, nullptr);
        fiche.Preparer();
        ASSERT_EQ(fiche.Modele().Lignes().size(), 6u);
        EXPECT_EQ(fiche.Modele().CocheTitre(), TModeleSelectionChamps::TypeCocheTitre::Toutes);
        fiche.CliquerCoche(2);
        EXPECT_FALSE(fiche.Modele().Lignes()[0].Selectionne);
        EXPECT_EQ(fiche.Modele().CocheTitre(), TModeleSelectionChamps::TypeCocheTitre::Certaines);
        if (valider) {
            CliquerFenetresImport(fiche.findChild<QWidget*>(u"ButtonOK"_s));
            EXPECT_EQ(fiche.result(), QDialog::Accepted);
            EXPECT_EQ(Source.GetListeChamps(), (QStringList{u"sn"_s, u"orvNumero"_s, u"orvActif"_s}));
        } else {
            fiche.reject();
            EXPECT_EQ(Source.GetListeChamps(), (QStringList{u"sn"_s, u"cn"_s, u"orvNumero"_s, u"orvActif"_s}));
        }
    }
}

TEST_F(FicheSelectionChamps, LaFicheSeDessine)
{
    TFicheImportSelectionChamps fiche;
    fiche.InitialiserSelection(tsiLDAP, &Source, nullptr);
    fiche.Preparer();
    fiche.CliquerCoche(2);
    EXPECT_TRUE(ComparerReference(Capturer(fiche), u"admin/import"_s, u"fiche-selection-champs"_s, {8, 200}));
}

// Opened from a window that can hold it, the form stays inside that window however long its list
// (52 fields of a real class once hung 218 pixels below the LDAP window): the list scrolls in
// the room the window leaves.
TEST_F(FicheSelectionChamps, LaFicheResteDansLaFenetreDOuElleSOuvre)
{
    TSourceSelectionEssai source;
    OffrirAttributsClasseReelle(source, 52);
    QWidget fenetre;
    fenetre.setGeometry(60, 40, 600, 440);
    auto* cadre = new QWidget(&fenetre);
    cadre->setGeometry(20, 180, 560, 240);
    fenetre.show();
    for (const QPoint coin : {QPoint(540, 200), QPoint(20, 30), QPoint(560, 420)}) {
        SCOPED_TRACE(coin.x());
        QRect forme;
        QTimer::singleShot(0, [&] {
            auto* fiche = dynamic_cast<TFicheImportSelectionChamps*>(QApplication::activeModalWidget());
            ASSERT_NE(fiche, nullptr);
            forme = fiche->frameGeometry();
            fiche->reject();
        });
        EXPECT_FALSE(
            ChoisirChampsImport(cadre, tsiLDAP, source, nullptr, QRect(fenetre.mapToGlobal(coin), QSize(10, 20))));
        EXPECT_TRUE(fenetre.frameGeometry().contains(forme))
            << forme.x() << "," << forme.y() << " " << forme.width() << "x" << forme.height() << " in "
            << fenetre.frameGeometry().y() << "+" << fenetre.frameGeometry().height();
    }
}

// A real class offers fifty-odd attributes (inetOrgPerson): the list scrolls inside the form,
// which keeps its list and both buttons within itself at the size it opens at, on the screen,
// and "Valider" takes the click ("Annuler" and "Valider" once fell below a form of fixed size).
TEST_F(FicheSelectionChamps, UneClasseReelleDefileDansUneFicheQuiGardeSesBoutons)
{
    TSourceSelectionEssai source;
    const QStringList champs = OffrirAttributsClasseReelle(source, 50);
    bool vue = false;
    QTimer::singleShot(0, [&] {
        auto* fiche = dynamic_cast<TFicheImportSelectionChamps*>(QApplication::activeModalWidget());
        ASSERT_NE(fiche, nullptr);
        vue = true;
        const QScreen* ecran = fiche->screen();
        ASSERT_NE(ecran, nullptr);
        EXPECT_TRUE(ecran->availableGeometry().contains(fiche->frameGeometry()));
        const QRegion masque = fiche->mask();
        for (const QString& nom : {u"ListeSelection"_s, u"ButtonAnnuler"_s, u"ButtonOK"_s}) {
            QWidget* w = fiche->findChild<QWidget*>(nom);
            ASSERT_NE(w, nullptr) << nom.toStdString();
            const QRect r(w->mapTo(fiche, QPoint(0, 0)), w->size());
            EXPECT_TRUE(fiche->rect().contains(r))
                << nom.toStdString() << " " << r.y() << "+" << r.height() << " in " << fiche->height();
            EXPECT_TRUE(masque.isEmpty() || masque.contains(r.center())) << nom.toStdString();
        }
        // Fewer rows shown than the list holds: it scrolls.
        TZubStringList& l = fiche->Liste().Liste();
        EXPECT_EQ(l.RowCount() - l.FixedRows(), 51);
        EXPECT_LT(fiche->Liste().height(), 51 * l.DefaultRowHeight());
        EXPECT_TRUE(
            ComparerReference(Capturer(*fiche), u"admin/import"_s, u"fiche-selection-champs-classe"_s, {8, 200}));
        fiche->CliquerCoche(1);
        CliquerFenetresImport(fiche->findChild<QWidget*>(u"ButtonOK"_s));
    });
    EXPECT_TRUE(ChoisirChampsImport(nullptr, tsiLDAP, source, nullptr, QRect(QPoint(100, 100), QSize(10, 20))));
    EXPECT_TRUE(vue);
    EXPECT_EQ(source.GetListeChamps(), champs.mid(1));
}

} // namespace
} // namespace orv::essai_import
