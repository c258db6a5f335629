// Format files of the users' text import: what a save keeps and a load gives back, the file's
// layout, what a cut or failed file leaves, and the rules of the import window's driver.

#include "foundation/AdresseEMail.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/GestionMessageSimpleStandard.h"
#include "foundation/Registre.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "importexport/ImportExportSauvegardeFormat.h"
#include "importexport/ImportExportView.h"
#include "importexport/utilisateurs/PiloteImportAsciiUtilisateur.h"
#include "importexport/utilisateurs/tests/BaseImportEssai.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "platform/stream/FileStream.h"
#include "platform/vcl/BoiteMessage.h"
#include "serialisation/Proprietes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <functional>

namespace orv::essai_import {

using namespace Qt::StringLiterals;

namespace {

QByteArray Octets(const QString& AFichier)
{
    QFile f(AFichier);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Ecrire(const QString& AFichier, const QByteArray& AOctets)
{
    QFile f(AFichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(AOctets), AOctets.size());
}

// A correspondence of the driver's import: column name -> field name (empty: none).
std::unique_ptr<TCorrespondanceImport> Cadre(TPiloteImportAsciiUtilisateur& APilote,
                                             const QList<QPair<QString, QString>>& ALiens)
{
    auto c = std::make_unique<TCorrespondanceImport>(true);
    for (const auto& [colonne, champ] : ALiens)
        c->Associer(colonne, champ.isEmpty()
                                 ? nullptr
                                 : dynamic_cast<TChampImport*>(APilote.Import()->ChercherChampParNom(champ)));
    return c;
}

QMap<QString, QString> Liens(const TCorrespondanceImport& C)
{
    QMap<QString, QString> liens;
    for (int i = 0; i < C.NbChampsSources(); ++i)
        liens[C.GetChampSource(i)] = C.GetAssocie(i) ? C.GetAssocie(i)->FNom : QString();
    return liens;
}

class FormatImport : public ::testing::Test
{
protected:
    QString Chemin(const QString& ANom) const { return Dossier.filePath(ANom); }
    QTemporaryDir Dossier;
};

// Every setting of the window, saved then loaded by another driver, comes back.
TEST_F(FormatImport, EnregistrerPuisChargerRendTout)
{
    TPiloteImportAsciiUtilisateur pilote;
    pilote.ChoisirSeparateur(KTagAutre, u"|x"_s);
    pilote.ChangerEntete(false);
    pilote.ChangerLignesIgnorees(3);
    pilote.ChangerToutVisualiser(true);
    pilote.ChangerFermerApresImport(true);
    pilote.VueSource().FMasquerChampsIgnores = true;
    TOptionsFormatImportOV* options = pilote.VueSimulation().Options();
    options->FTypeFormat = ieFormatXML;
    options->FDureeEnDecimal = true;
    options->FOptionListe = tfelEnListe;
    options->FSeparateurListe = u'/';
    options->FModeCreationImport = mciRemplacementTotal;
    options->FDetruireAffectationEtudiant = true;
    const auto cadre = Cadre(pilote, {{u"1"_s, u"Nom"_s}, {u"2"_s, u"Login"_s}, {u"3"_s, u""_s}});
    ASSERT_TRUE(pilote.EnregistrerFormat(Chemin(u"format.xml"_s), cadre.get()));
    EXPECT_FALSE(pilote.EstModifie());

    TPiloteImportAsciiUtilisateur relu;
    ASSERT_TRUE(relu.ChargerFormat(Chemin(u"format.xml"_s)));
    const TypeOptionsAffichees o = relu.OptionsAffichees();
    EXPECT_TRUE(o.Autre);
    EXPECT_EQ(o.TexteAutre, u"|"_s);
    EXPECT_FALSE(o.Entete);
    EXPECT_FALSE(o.LignesIgnoreesActif);
    EXPECT_EQ(o.IndexLignesIgnorees, 2);
    EXPECT_TRUE(o.ToutVisualiser);
    EXPECT_TRUE(o.FermerApresImport);
    EXPECT_TRUE(relu.VueSource().FMasquerChampsIgnores);
    const TOptionsFormatImportOV* lues = relu.VueSimulation().Options();
    EXPECT_EQ(lues->FTypeFormat, ieFormatXML);
    EXPECT_TRUE(lues->FDureeEnDecimal);
    EXPECT_EQ(lues->FOptionListe, tfelEnListe);
    EXPECT_EQ(lues->FSeparateurListe, u'/');
    EXPECT_EQ(lues->FModeCreationImport, mciRemplacementTotal);
    EXPECT_TRUE(lues->FDetruireAffectationEtudiant);
    // The column that fed nothing comes back unassociated.
    EXPECT_EQ(Liens(relu.CorrespondanceSauvee()),
              (QMap<QString, QString>{{u"1"_s, u"Nom"_s}, {u"2"_s, u"Login"_s}, {u"3"_s, QString()}}));
}

TEST_F(FormatImport, LeFichierSuitSaDisposition)
{
    TPiloteImportAsciiUtilisateur pilote;
    pilote.ChangerEntete(true);
    pilote.ChangerToutVisualiser(false);
    const auto cadre = Cadre(pilote, {{u"1"_s, u"Nom"_s}, {u"2"_s, u""_s}});
    ASSERT_TRUE(pilote.EnregistrerFormat(Chemin(u"f.xml"_s), cadre.get()));
    const QString texte = QString::fromUtf8(Octets(Chemin(u"f.xml"_s)));
    EXPECT_TRUE(texte.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"_s))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"<IMPORT>"_s));
    EXPECT_TRUE(texte.contains(u"<Boolean nom=\"AVECENTETE\" val=\"-1\"/>"_s)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"<Boolean nom=\"TOUTVOIR\" val=\"0\"/>"_s));
    EXPECT_TRUE(texte.contains(u"<Proprietes nom=\"Users\"><String nom=\"1\">Nom</String><String nom=\"2\"/>"_s));
    EXPECT_FALSE(texte.contains(u"DernierFichier"_s));
    // A format may hold a directory password: its owner only reads it.
    EXPECT_EQ(QFileInfo(Chemin(u"f.xml"_s)).permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFileDevice::Permissions());
}

TEST_F(FormatImport, LesProprietesInconnuesSontReecrites)
{
    Ecrire(Chemin(u"f.xml"_s),
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><IMPORT><Proprietes nom=\"GENERAL\">"
           "<Integer nom=\"SEPARATEUR\" val=\"44\"/></Proprietes><Proprietes nom=\"REQUETES\">"
           "<String nom=\"FILTRE_Users\">(uid=*)</String></Proprietes><Int64 nom=\"AUTRE\" val=\"7\"/></IMPORT>");
    TPiloteImportAsciiUtilisateur pilote;
    ASSERT_TRUE(pilote.ChargerFormat(Chemin(u"f.xml"_s)));
    EXPECT_TRUE(pilote.OptionsAffichees().Virgule);
    ASSERT_TRUE(pilote.EnregistrerFormat(Chemin(u"g.xml"_s), nullptr));
    const QString texte = QString::fromUtf8(Octets(Chemin(u"g.xml"_s)));
    EXPECT_TRUE(texte.contains(u"<String nom=\"FILTRE_Users\">(uid=*)</String>"_s)) << texte.toStdString();
    EXPECT_TRUE(texte.contains(u"<Int64 nom=\"AUTRE\" val=\"7\"/>"_s));
}

// An enumeration stored out of its range reads as its default; the others keep what they read.
TEST_F(FormatImport, UneEnumerationHorsBornesPrendSaValeurParDefaut)
{
    Ecrire(Chemin(u"f.xml"_s),
           "<?xml version=\"1.0\"?><IMPORT><Proprietes nom=\"GENERAL\"><Integer nom=\"FORMATCIBLE\" val=\"3\"/>"
           "<Integer nom=\"MODEDEPLOIEMENTLISTE\" val=\"-1\"/><Integer nom=\"MODECREATIONIMPORT\" val=\"2\"/>"
           "<Integer nom=\"SEPARATEURLISTE\" val=\"59\"/></Proprietes></IMPORT>");
    TPiloteImportAsciiUtilisateur pilote;
    pilote.VueSimulation().Options()->FTypeFormat = ieFormatXML;
    pilote.VueSimulation().Options()->FOptionListe = tfelEnListe;
    ASSERT_TRUE(pilote.ChargerFormat(Chemin(u"f.xml"_s)));
    const TOptionsFormatImportOV* o = pilote.VueSimulation().Options();
    EXPECT_EQ(o->FTypeFormat, ieFormatString);
    EXPECT_EQ(o->FOptionListe, tfelValeurUnique);
    EXPECT_EQ(o->FModeCreationImport, mciRemplacementTotal);
    EXPECT_EQ(o->FSeparateurListe, u';');
}

TEST_F(FormatImport, UnFormatDExportNeChangeRien)
{
    TPiloteImportAsciiUtilisateur pilote;
    pilote.ChoisirSeparateur(KTagTabulation, QString());
    const auto cadre = Cadre(pilote, {{u"1"_s, u"Nom"_s}});
    ASSERT_TRUE(pilote.EnregistrerFormat(Chemin(u"a.xml"_s), cadre.get()));
    Ecrire(Chemin(u"e.xml"_s), "<?xml version=\"1.0\"?><EXPORT><Proprietes nom=\"GENERAL\"><Integer nom=\"SEPARATEUR\" "
                               "val=\"44\"/></Proprietes></EXPORT>");
    EXPECT_FALSE(pilote.ChargerFormat(Chemin(u"e.xml"_s)));
    EXPECT_TRUE(pilote.OptionsAffichees().Tabulation);
    EXPECT_EQ(Liens(pilote.CorrespondanceSauvee()), (QMap<QString, QString>{{u"1"_s, u"Nom"_s}}));
}

// A file cut anywhere before its end is refused and the settings in hand stay.
TEST_F(FormatImport, UnFichierCoupeEstRefuse)
{
    TPiloteImportAsciiUtilisateur pilote;
    pilote.ChoisirSeparateur(KTagEspace, QString());
    const auto cadre = Cadre(pilote, {{u"1"_s, u"Login"_s}});
    ASSERT_TRUE(pilote.EnregistrerFormat(Chemin(u"a.xml"_s), cadre.get()));
    const QByteArray entier = Octets(Chemin(u"a.xml"_s));
    const qsizetype fin = entier.lastIndexOf("</IMPORT>") + qsizetype(strlen("</IMPORT>"));

    TPiloteImportAsciiUtilisateur autre;
    autre.ChoisirSeparateur(KTagVirgule, QString());
    const auto sien = Cadre(autre, {{u"9"_s, u"Nom"_s}});
    ASSERT_TRUE(autre.EnregistrerFormat(Chemin(u"b.xml"_s), sien.get()));
    for (qsizetype n = 0; n < fin; ++n) {
        Ecrire(Chemin(u"coupe.xml"_s), entier.left(n));
        ASSERT_FALSE(autre.ChargerFormat(Chemin(u"coupe.xml"_s))) << n;
        ASSERT_TRUE(autre.OptionsAffichees().Virgule) << n;
        ASSERT_EQ(Liens(autre.CorrespondanceSauvee()), (QMap<QString, QString>{{u"9"_s, u"Nom"_s}})) << n;
    }
    EXPECT_TRUE(autre.ChargerFormat(Chemin(u"a.xml"_s)));
    EXPECT_TRUE(autre.OptionsAffichees().Espace);
}

// A disk that fails at any byte of the save leaves the former file whole and no other file.
// A file cut short is told by the parser's own line and column, and by nothing else.
TEST_F(FormatImport, UnFichierCoupeDitOuSansLigneZero)
{
    TPiloteImportAsciiUtilisateur pilote;
    const auto cadre = Cadre(pilote, {{u"1"_s, u"Login"_s}});
    ASSERT_TRUE(pilote.EnregistrerFormat(Chemin(u"a.xml"_s), cadre.get()));
    const QByteArray entier = Octets(Chemin(u"a.xml"_s));
    Ecrire(Chemin(u"coupe.xml"_s), entier.left(entier.size() / 2));
    TImportExportSauvegardeFormat format;
    ASSERT_GT(entier.size(), 100);
    ASSERT_FALSE(format.Lire(Chemin(u"coupe.xml"_s), u"IMPORT"_s, true)) << entier.left(entier.size() / 2).toStdString();
    const QString erreur = format.DerniereErreur();
    EXPECT_TRUE(erreur.startsWith(u"Erreur lors du chargement du fichier : Document XML incorrect, ligne "_s))
        << erreur.toStdString();
    EXPECT_FALSE(erreur.contains(u"ligne 0"_s)) << erreur.toStdString();
    EXPECT_FALSE(erreur.contains(u"à la ligne"_s)) << erreur.toStdString();
}

// An empty format file (or one of blanks only) chosen with "Ouvrir" is said to be empty, and
// changes nothing.
TEST_F(FormatImport, UnFichierVideEstDitVide)
{
    TPiloteImportAsciiUtilisateur pilote;
    pilote.ChoisirSeparateur(KTagVirgule, QString());
    ASSERT_TRUE(pilote.EnregistrerFormat(Chemin(u"b.xml"_s), Cadre(pilote, {{u"1"_s, u"Login"_s}}).get()));
    for (const QByteArray& contenu : {QByteArray(), QByteArray(" \r\n\t\n")}) {
        Ecrire(Chemin(u"vide.xml"_s), contenu);
        TImportExportSauvegardeFormat format;
        EXPECT_FALSE(format.Lire(Chemin(u"vide.xml"_s), u"IMPORT"_s, true));
        EXPECT_EQ(format.DerniereErreur(), u"Erreur lors du chargement du fichier : Le document XML est vide"_s);
        EXPECT_FALSE(pilote.ChargerFormat(Chemin(u"vide.xml"_s)));
        EXPECT_TRUE(pilote.OptionsAffichees().Virgule);
    }
}

TEST_F(FormatImport, UneEcritureEnEchecGardeLAncienFichier)
{
    TPiloteImportAsciiUtilisateur pilote;
    const auto cadre = Cadre(pilote, {{u"1"_s, u"Nom"_s}});
    ASSERT_TRUE(pilote.EnregistrerFormat(Chemin(u"f.xml"_s), cadre.get()));
    const QByteArray ancien = Octets(Chemin(u"f.xml"_s));
    pilote.ChoisirSeparateur(KTagVirgule, QString());
    const auto nouveau = Cadre(pilote, {{u"1"_s, u"Nom"_s}, {u"2"_s, u"Login"_s}});
    // The new content is longer than the former: every cut below the former's size falls inside it.
    for (int64_t octets = 0; octets < ancien.size(); octets += 7) {
        TypePanneDisque panne;
        panne.OctetsAvantEchec = octets;
        {
            TPanneDisque faute(panne);
            ASSERT_FALSE(pilote.EnregistrerFormat(Chemin(u"f.xml"_s), nouveau.get(), [] { return true; })) << octets;
        }
        ASSERT_EQ(Octets(Chemin(u"f.xml"_s)), ancien) << octets;
        ASSERT_TRUE(pilote.EstModifie());
        ASSERT_EQ(QDir(Dossier.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"f.xml"_s});
    }
    TPanneDisque synchronisation(TypePanneDisque{.EchecSynchronisation = true});
    EXPECT_FALSE(pilote.EnregistrerFormat(Chemin(u"f.xml"_s), nouveau.get(), [] { return true; }));
    EXPECT_EQ(Octets(Chemin(u"f.xml"_s)), ancien);
}

TEST_F(FormatImport, RemplacerLeFormatCourantDemandeConfirmation)
{
    TPiloteImportAsciiUtilisateur pilote;
    ASSERT_TRUE(pilote.EnregistrerFormat(Chemin(u"f.xml"_s), nullptr));
    const QByteArray ancien = Octets(Chemin(u"f.xml"_s));
    pilote.ChoisirSeparateur(KTagVirgule, QString());
    int questions = 0;
    EXPECT_FALSE(pilote.EnregistrerFormat(Chemin(u"F.XML"_s).replace(u"F.XML"_s, u"f.xml"_s), nullptr, [&] {
        ++questions;
        return false;
    }));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Octets(Chemin(u"f.xml"_s)), ancien);
    EXPECT_TRUE(pilote.EnregistrerFormat(Chemin(u"f.xml"_s), nullptr, [&] { return ++questions > 0; }));
    EXPECT_NE(Octets(Chemin(u"f.xml"_s)), ancien);
}

// The question itself, as the screens show it: it opens on No, which keeps the file.
TEST_F(FormatImport, LaQuestionDeRemplacementOuvreSurNon)
{
    ASSERT_TRUE(TPiloteImportAsciiUtilisateur().EnregistrerFormat(Chemin(u"f.xml"_s), nullptr));
    Ref<IGestionMessageSimple> standard = CreerRef<TGestionMessageSimpleStandard>(true);
    Ref<IPileGestionMessageSimple> pile = CreerRef<TPileGestionMessageSimple>(standard.get());
    TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID, pile.get());
    std::vector<TypeBoiteMessage> boites;
    TypeRepondeurBoite precedent = DefinirRepondeurBoite([&](const TypeBoiteMessage& ABoite) {
        boites.push_back(ABoite);
        return ABoite.Defaut;
    });
    const auto remettre = qScopeGuard([&] {
        DefinirRepondeurBoite(precedent);
        TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID);
    });
    EXPECT_FALSE(RemplacementFormatAccepte(Chemin(u"f.xml"_s), u"F"_s, {}));
    ASSERT_EQ(boites.size(), 1u);
    EXPECT_EQ(boites[0].Texte, u"Voulez-vous vraiment remplacer ce fichier par le nouveau format ?"_s);
    EXPECT_EQ(boites[0].Defaut, mrNo);
}

// The separator buttons, the other separator's edit, the header lines and the dirty flag.
TEST_F(FormatImport, LesOptionsDeLaFenetre)
{
    TPiloteImportAsciiUtilisateur pilote;
    pilote.FDossierStockage = Dossier.path();
    pilote.Afficher();
    EXPECT_EQ(pilote.CheminFormat(), Chemin(u"DefautImport.xml"_s));
    EXPECT_EQ(pilote.NomFormat(), u"DefautImport"_s);
    EXPECT_FALSE(pilote.EstModifie());

    struct TypeCas
    {
        int Tag;
        QString Autre;
        char16_t Separateur;
    };
    for (const TypeCas& c : {TypeCas{KTagEspace, u""_s, u' '}, TypeCas{KTagAutre, u"#!"_s, u'#'},
                             TypeCas{KTagAutre, u""_s, u'\0'}, TypeCas{KTagPointVirgule, u"#"_s, u';'}}) {
        pilote.ChoisirSeparateur(c.Tag, c.Autre);
        EXPECT_EQ(pilote.VueSource().FSeparateurChamps, QChar(c.Separateur)) << c.Tag;
        const TypeOptionsAffichees o = pilote.OptionsAffichees();
        EXPECT_EQ(o.Espace, c.Separateur == u' ');
        EXPECT_EQ(o.PointVirgule, c.Separateur == u';');
        EXPECT_EQ(o.Autre, c.Separateur == u'#');
        EXPECT_EQ(o.TexteAutre, c.Separateur == u'#' ? u"#"_s : QString());
    }
    EXPECT_TRUE(pilote.EstModifie());

    pilote.ChangerTexteAutre(u"@"_s, false);
    EXPECT_EQ(pilote.VueSource().FSeparateurChamps, QChar(u';'));
    pilote.ChangerTexteAutre(u"@@"_s, true);
    EXPECT_EQ(pilote.VueSource().FSeparateurChamps, QChar(u'@'));
    pilote.ChangerTexteAutre(QString(), true);
    EXPECT_EQ(pilote.VueSource().FSeparateurChamps, QChar(char16_t(0)));

    for (const auto& [lignes, index] : {std::pair{1, 0}, std::pair{5, 4}, std::pair{0, 1}, std::pair{9, 1}}) {
        pilote.ChangerLignesIgnorees(lignes);
        EXPECT_EQ(pilote.OptionsAffichees().IndexLignesIgnorees, index) << lignes;
        EXPECT_EQ(pilote.VueSource().FNePasImporterXPremieresLignes, lignes);
    }
    pilote.ChangerEntete(false);
    EXPECT_FALSE(pilote.OptionsAffichees().LignesIgnoreesActif);
    pilote.ChangerToutVisualiser(true);
    EXPECT_EQ(pilote.VueSource().FNombreLignesASimuler, -1);
    pilote.ChangerToutVisualiser(false);
    EXPECT_EQ(pilote.VueSource().FNombreLignesASimuler, 10);

    EXPECT_TRUE(pilote.DemanderEnregistrementAvantFermeture(false));
    EXPECT_FALSE(pilote.DemanderEnregistrementAvantFermeture(true));
}

// The format saved or loaded last is the one the window reads when it shows again.
TEST_F(FormatImport, LeDernierFormatEstRetenuDansLaSession)
{
    const TRuchesTemporaires ruches(QDir(Dossier.path()));
    InitialiserRegistre(TypeVersion({5, 2}, u"Controleur"_s));
    const auto fin = qScopeGuard([] { FinaliserRegistre(); });
    {
        TPiloteImportAsciiUtilisateur pilote;
        pilote.FDossierStockage = Dossier.path();
        pilote.Afficher();
        EXPECT_EQ(pilote.CheminFormat(), Chemin(u"DefautImport.xml"_s));
        pilote.ChoisirSeparateur(KTagEspace, QString());
        ASSERT_TRUE(pilote.EnregistrerFormat(Chemin(u"autre.xml"_s), nullptr));
        EXPECT_EQ(LireValeurSession(u"Format Import"_s), Chemin(u"autre.xml"_s));
    }
    TPiloteImportAsciiUtilisateur rouvert;
    rouvert.FDossierStockage = Dossier.path();
    rouvert.Afficher();
    EXPECT_EQ(rouvert.CheminFormat(), Chemin(u"autre.xml"_s));
    EXPECT_EQ(rouvert.NomFormat(), u"autre"_s);
    EXPECT_TRUE(rouvert.OptionsAffichees().Espace);
    EXPECT_FALSE(rouvert.EstModifie());
}

class PiloteImport : public TBaseImportEssai
{};

// The window's import: a 3-row file with a header, the frame's associations by column name, the
// report, the opener refreshed; the format read silently when the window shows.
TEST_F(PiloteImport, ImporteUnFichierEtRafraichitLOuvreur)
{
    const QString fichier = Dossier.filePath(u"eleves.csv"_s);
    Ecrire(fichier, "Nom;Prenom;Login;Mail\nDurand;Paul;pdurand;p@x.fr\nPetit;Zo\xc3\xa9;zpetit;z@x.fr\n"
                    "Martin;L\xc3\xa9\x61;lmartin;l@x.fr\n");
    int actualisations = 0;
    TPiloteImportAsciiUtilisateur pilote([&] { ++actualisations; });
    pilote.FDossierStockage = Dossier.path();
    pilote.Afficher();
    pilote.ChoisirFichierAImporter(fichier);
    EXPECT_TRUE(pilote.AFichierOuvert());
    EXPECT_TRUE(pilote.EstModifie());
    pilote.ChoisirSeparateur(KTagPointVirgule, QString());
    pilote.ChangerEntete(true);
    pilote.ChangerLignesIgnorees(1);
    pilote.ChangerFermerApresImport(true);
    const auto cadre =
        Cadre(pilote, {{u"1"_s, u"Nom"_s}, {u"2"_s, u"Prenom"_s}, {u"3"_s, u"Login"_s}, {u"4"_s, u"Mail"_s}});
    const int32_t avant = NombreUtilisateurs();

    const TypeResultatImportTexte r = pilote.Importer(*cadre);
    EXPECT_TRUE(r.Reussi) << r.Erreur.toStdString();
    EXPECT_EQ(r.Rapport, u"\r\n- 3 utilisateurs ont été ajoutés"_s);
    EXPECT_TRUE(r.Fermer);
    EXPECT_EQ(actualisations, 1);
    EXPECT_EQ(NombreUtilisateurs(), avant + 3);
    EXPECT_EQ(Lire(ParLogin(u"zpetit"_s)).Prenom, u"Zoé"_s);

    // Again: every user found, nothing changed.
    const TypeResultatImportTexte encore = pilote.Importer(*cadre);
    EXPECT_EQ(encore.Rapport, u"Aucune nouvelle donnée n'a été importée"_s);
    EXPECT_EQ(actualisations, 2);
}

// A failed import shows what the rows before it wrote, and still refreshes the opener.
TEST_F(PiloteImport, UnEchecRendLeRapportPartiel)
{
    const QString fichier = Dossier.filePath(u"eleves.txt"_s);
    Ecrire(fichier, "Durand\tpdurand\tp@x.fr\nPetit\tzpetit\tpanne@x.fr\nMartin\tlmartin\tl@x.fr\n");
    Refuser([](const TypeUtilisateur& U) { return U.Email == u"panne@x.fr"_s; });
    int actualisations = 0;
    TPiloteImportAsciiUtilisateur pilote([&] { ++actualisations; });
    pilote.ChoisirFichierAImporter(fichier);
    pilote.ChoisirSeparateur(KTagTabulation, QString());
    pilote.ChangerEntete(false);
    const auto cadre = Cadre(pilote, {{u"1"_s, u"Nom"_s}, {u"2"_s, u"Login"_s}, {u"3"_s, u"Mail"_s}});
    const TypeResultatImportTexte r = pilote.Importer(*cadre);
    EXPECT_FALSE(r.Reussi);
    EXPECT_FALSE(r.Erreur.isEmpty());
    EXPECT_EQ(r.Rapport, u"\r\n- Un utilisateur a été ajouté"_s);
    EXPECT_EQ(actualisations, 1);
    EXPECT_NE(ParLogin(u"pdurand"_s), 0u);
    EXPECT_EQ(ParLogin(u"zpetit"_s), 0u);
}

// A mail field is stored only when mail would go to its addresses as they stand, each read by the
// mailbox grammar (the address between angle brackets, a comment left out, several separated by
// ";"); any other row is refused with why and writes nothing.
TEST_F(PiloteImport, UnChampMailQuiNeSeraitPasEnvoyeTelQuelEstRefuseAvecSaRaison)
{
    const QString fichier = Dossier.filePath(u"mails.csv"_s);
    Ecrire(fichier, "Nom;Login;Mail\n"
                    "Alpha;m0;<m0@exemple.org>\n"
                    "Beta;m1;m1@exemple.org BODY=8BITMIME\n"
                    "Gamma;m2;undisclosed-recipients:;\n"
                    "Delta;m3;pirate@x.org (m3@exemple.org\n"
                    "Epsilon;m4;\"m4@exemple.org;m4b@exemple.org\"\n"
                    "Zeta;m5;Ana Smith <m5@exemple.org>\n"
                    "Eta;m6;G: g1@exemple.org, g2@exemple.org;\n"
                    "Theta;m7;x\"m7@exemple.org\n"
                    "Iota;m8;=?utf-8?q?m8?=\n");
    const QString refus[] = {
        u"\r\n- ligne 3 : Mail : "_s +
            QString(AdresseEMail_RS_Blanc_SD()).replace(u"%s"_s, u"m1@exemple.org BODY=8BITMIME"_s).replace(u"%d"_s, u"15"_s),
        u"\r\n- ligne 4 : Mail : "_s +
            QString(AdresseEMail_RS_Groupe_S()).replace(u"%s"_s, u"undisclosed-recipients:"_s),
        u"\r\n- ligne 5 : Mail : "_s +
            QString(AdresseEMail_RS_NonFerme_S()).replace(u"%s"_s, u"pirate@x.org (m3@exemple.org"_s),
        u"\r\n- ligne 8 : Mail : "_s +
            QString(AdresseEMail_RS_Groupe_S()).replace(u"%s"_s, u"G: g1@exemple.org, g2@exemple.org"_s),
        u"\r\n- ligne 9 : Mail : "_s + QString(AdresseEMail_RS_NonFerme_S()).replace(u"%s"_s, u"x\"m7@exemple.org"_s),
        u"\r\n- ligne 10 : Mail : "_s + QString(AdresseEMail_RS_SansArobase_S()).replace(u"%s"_s, u"=?utf-8?q?m8?="_s),
    };
    TPiloteImportAsciiUtilisateur pilote;
    pilote.ChoisirFichierAImporter(fichier);
    pilote.ChoisirSeparateur(KTagPointVirgule, QString());
    pilote.ChangerEntete(true);
    pilote.ChangerLignesIgnorees(1);
    const auto cadre = Cadre(pilote, {{u"1"_s, u"Nom"_s}, {u"2"_s, u"Login"_s}, {u"3"_s, u"Mail"_s}});
    const TypeResultatImportTexte r = pilote.Importer(*cadre);
    ASSERT_TRUE(r.Reussi) << r.Erreur.toStdString();
    for (const QString& attendu : refus) {
        EXPECT_TRUE(r.Rapport.contains(attendu)) << attendu.toStdString() << "\n" << r.Rapport.toStdString();
    }
    for (const char* login : {"m1", "m2", "m3", "m6", "m7", "m8"}) {
        EXPECT_EQ(ParLogin(QString::fromLatin1(login)), 0u) << login;
    }
    const QPair<const char*, QString> stockes[] = {{"m0", u"<m0@exemple.org>"_s},
                                                   {"m4", u"m4@exemple.org;m4b@exemple.org"_s},
                                                   {"m5", u"Ana Smith <m5@exemple.org>"_s}};
    for (const auto& [login, mail] : stockes) {
        const uint32_t numero = ParLogin(QString::fromLatin1(login));
        ASSERT_NE(numero, 0u) << login;
        EXPECT_EQ(QString(Lire(numero).Email), mail) << login;
    }
}

// The window's import, read on a worker and written in turns: a refused row is named by its own
// line of the file (its first and last when a quoted cell holds a line break), always with why;
// a file holding UTF-8 stays UTF-8, its stray bytes told line by line.
TEST_F(PiloteImport, ChaqueLigneRefuseeEstNommeeParSaLigneAvecSaRaison)
{
    const QStringList nomLoginPrenom{u"Nom"_s, u"Login"_s, u"Prenom"_s};
    struct TypeCas
    {
        const char* Nom;
        QByteArray Fichier;
        bool Entete;
        QStringList Champs;                     // the field of column 1, 2, ...
        QStringList Rapport;                    // what the report holds
        QString Jamais;                         // what it never holds
        QList<QPair<QString, QString>> Prenoms; // login: the first name stored, empty: no such user
        QString Tete = {};                      // what the report begins with, once
        int Refus = -1;                         // the refused rows listed, -1: not counted
        QList<QPair<QString, QString>> Mails = {}; // login: the mail stored
    };
    // Rows of ANombre users whose first names hold an accent as AAccent writes it, but those
    // that AFautive picks, which hold AFautiveTexte; without a prefix, without a name either.
    const auto lignes = [](int ANombre, const QByteArray& APrefixe, const QByteArray& AAccent,
                           const std::function<bool(int)>& AFautive, const QByteArray& AFautiveTexte) {
        QByteArray t = "Nom;Login;Prenom\n";
        for (int i = 1; i <= ANombre; ++i)
            t += AFautive(i) ? AFautiveTexte
                             : (APrefixe.isEmpty() ? QByteArray() : APrefixe + QByteArray::number(i)) + ";" + APrefixe +
                                   QByteArray::number(i) + ";Zo" + AAccent + "\n";
        return t;
    };
    const QString ambigu = u"L'encodage du fichier est ambigu : il mêle des séquences UTF-8 et des octets qui n'en "
                           u"sont pas (Windows-1252)."_s;
    const QString ligneAmbigue = u" : l'encodage du fichier est ambigu, cette ligne non ASCII ne peut être lue "
                                 u"sûrement : enregistrez le fichier en UTF-8"_s;
    const TypeCas cas[] = {
        {"valeur manquante après l'en-tête",
         "Nom;Login;Prenom\n;vide1;Vic\nDurand;pdurand;Paul\n",
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 2 : "_s},
         u"ligne 3"_s,
         {{u"pdurand"_s, u"Paul"_s}, {u"vide1"_s, {}}}},
        {"valeur manquante sans en-tête",
         ";vide2;Val\n",
         false,
         nomLoginPrenom,
         {u"\r\n- ligne 1 : "_s},
         u"ligne 2"_s,
         {{u"vide2"_s, {}}}},
        // Well-formed UTF-8 beside bytes that are not: neither reading is safe, no line beyond
        // ASCII is stored, the report says why once at its head and each such line by its own.
        {"octet isolé dans un fichier UTF-8",
         "Nom;Login;Prenom\nPetit;zpetit;Zo\xc3\xa9\nBad;bad1;B\xe9\n",
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 2"_s + ligneAmbigue, u"\r\n- ligne 3"_s + ligneAmbigue},
         u"pas de l'UTF-8"_s,
         {{u"zpetit"_s, {}}, {u"bad1"_s, {}}},
         ambigu,
         2},
        {"octet isolé dans l'en-tête seulement",
         "Nom;Login;Pr\xe9nom\nLeroy;eleroy;\xc3\x89lise\n",
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 2"_s + ligneAmbigue},
         u"ligne 3"_s,
         {{u"eleroy"_s, {}}},
         ambigu,
         1},
        // "ANDRÉ" and a no-break space in the code page are the pair C9 A0, which UTF-8 reads as
        // another letter.
        {"paire UTF-8 de rencontre dans un fichier Windows-1252",
         "Nom;Login;Prenom\nDurand;andre;ANDR\xc9\xa0\nHelo;hhelo;Zo\xe9\nSimple;ssimple;Sam\n",
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 2"_s + ligneAmbigue, u"\r\n- ligne 3"_s + ligneAmbigue},
         u"pas de l'UTF-8"_s,
         {{u"andre"_s, {}}, {u"hhelo"_s, {}}, {u"ssimple"_s, u"Sam"_s}},
         ambigu,
         2},
        // One stray byte in a file of UTF-8: the file stays UTF-8, the one line is refused with
        // what it holds, and the report's head names it.
        {"octet isolé dans un fichier surtout UTF-8",
         lignes(60, "u8m", "\xc3\xa9", [](int i) { return i == 30; }, "Bad;u8bad;B\xe9r\xe9nice\n"),
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 31 : la ligne contient des octets qui ne sont pas de l'UTF-8 comme le reste du fichier : E9 "
          u"colonne 12 (« é » en Windows-1252), 2 en tout sur la ligne"_s},
         u"ambigu"_s,
         {{u"u8m1"_s, u"Zoé"_s}, {u"u8m60"_s, u"Zoé"_s}, {u"u8bad"_s, {}}},
         u"Le fichier est en UTF-8, mais des octets n'en sont pas : corrigez la ligne 31, puis importez-la de "
         u"nouveau.\r\n"_s,
         1},
        // A chance pair in a file of the code page: the file stays the code page, only the line
        // that holds the pair is refused.
        {"paire UTF-8 de rencontre dans un fichier surtout Windows-1252",
         lignes(40, "cpm", "\xe9", [](int i) { return i == 12; }, "Andre;cpbad;ANDR\xc9\xa0\n"),
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 13 : la ligne contient une suite d'octets UTF-8 dans un fichier en Windows-1252 : C9 A0 "
          u"colonne 17 (« É\u00A0 », en UTF-8 « ɠ »)"_s},
         u"ambigu"_s,
         {{u"cpm1"_s, u"Zoé"_s}, {u"cpm40"_s, u"Zoé"_s}, {u"cpbad"_s, {}}},
         u"Le fichier est en Windows-1252, mais des suites d'octets s'y lisent en UTF-8 : vérifiez et corrigez la "
         u"ligne 13, puis importez-la de nouveau.\r\n"_s,
         1},
        // More lines to fix than the report lists: its head names the first ones and their count.
        {"octets isolés sur 25 lignes d'un fichier surtout UTF-8",
         lignes(1000, "", "\xc3\xa9", [](int i) { return i % 40 == 0; }, ";bad;B\xe9\n"),
         true,
         nomLoginPrenom,
         {u"801, … (25 lignes en tout), puis importez-les de nouveau.\r\n"_s},
         u"ambigu"_s,
         {},
         u"Le fichier est en UTF-8, mais des octets n'en sont pas : corrigez les lignes 41, 81, 121, "_s},
        // A line of cells by the thousand is refused as it is read; a row at the most cells a
        // row may hold is read.
        {"ligne de séparateurs",
         "Nom;Login;Prenom\nAl;sep1;Al\n" + QByteArray("a;").repeated(2500) + "a\nBo;sep2;Bo\nCy;sep3;Cy" +
             QByteArray(1021, ';') + "\n",
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 3 : la ligne compte 2501 cellules, le format en admet au plus 1024"_s},
         u"ligne 5"_s,
         {{u"sep1"_s, u"Al"_s}, {u"sep2"_s, u"Bo"_s}, {u"sep3"_s, u"Cy"_s}, {u"a"_s, {}}},
         {},
         1},
        // A cell far beyond any field's width is refused before it is copied (one at the most a
        // cell may hold is read, and refused by its field: TBaseImportEssai's widths).
        {"cellule démesurée",
         "Nom;Login;Prenom\nDi;cel1;" + QByteArray((1 << 20) + 1, 'd') + "\nDu;cel3;Dan\n",
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 2 : la ligne a une cellule de 1048577 caractères, le format en admet au plus 1048576 par "
          u"cellule"_s},
         u"ligne 3"_s,
         {{u"cel1"_s, {}}, {u"cel3"_s, u"Dan"_s}},
         {},
         1},
        // Blanks of any kind above the header make no header.
        {"espaces insécables avant l'en-tête",
         "\xc2\xa0\n\xe2\x80\x83\t\xe3\x80\x80\nNom;Login;Prenom\nBlanc;nb1;Nina\n",
         true,
         nomLoginPrenom,
         {u"\r\n- Un utilisateur a été ajouté"_s},
         u"- ligne"_s,
         {{u"nb1"_s, u"Nina"_s}, {u"Login"_s, {}}},
         u"L'en-tête occupe les lignes 1 à 3 : les lignes blanches n'y comptent pas.\r\n"_s,
         0},
        // Nor do characters drawn as nothing: a line of a zero-width space alone is no header.
        {"espace sans chasse avant l'en-tête",
         "\xe2\x80\x8b\n\xe2\x81\xa0;\xc2\xad\xf3\xa0\x80\xa0\nNom;Login;Prenom\nVide;zw1;Zoe\n",
         true,
         nomLoginPrenom,
         {u"\r\n- Un utilisateur a été ajouté"_s},
         u"- ligne"_s,
         {{u"zw1"_s, u"Zoe"_s}, {u"Login"_s, {}}},
         u"L'en-tête occupe les lignes 1 à 3 : les lignes blanches n'y comptent pas.\r\n"_s,
         0},
        // A no-break space around a mail goes at either end.
        {"espace insécable autour d'une adresse",
         "Nom;Login;Prenom;Mail\nMa;ml1;Mia;\xc2\xa0m1@x.fr\nMb;ml2;Max;m2@x.fr\xc2\xa0\n",
         true,
         {u"Nom"_s, u"Login"_s, u"Prenom"_s, u"Mail"_s},
         {u"\r\n- 2 utilisateurs ont été ajoutés"_s},
         u"- ligne"_s,
         {{u"ml1"_s, u"Mia"_s}, {u"ml2"_s, u"Max"_s}},
         {},
         0,
         {{u"ml1"_s, u"m1@x.fr"_s}, {u"ml2"_s, u"m2@x.fr"_s}}},
        {"ambiguïté dans l'en-tête seulement, lignes ASCII",
         "Nom;Login;Pr\xe9nom \xc9\xa0\nAscii;asc1;Abel\n",
         true,
         nomLoginPrenom,
         {u"\r\n- Un utilisateur a été ajouté"_s},
         u"ambigu"_s,
         {{u"asc1"_s, u"Abel"_s}},
         {},
         0},
        {"Windows-1252 sans séquence UTF-8",
         "Nom;Login;Prenom\nPetit;cp1;Zo\xe9 \xc9\xe8\n",
         true,
         nomLoginPrenom,
         {u"\r\n- Un utilisateur a été ajouté"_s},
         u"ambigu"_s,
         {{u"cp1"_s, u"Zoé Éè"_s}},
         {},
         0},
        {"marque UTF-8 et octet isolé",
         "\xef\xbb\xbfNom;Login;Prenom\nRoux;croux;Chlo\xe9\nRoy;mroy;M\xc3\xa9lo\n",
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 2 : la ligne contient des octets"_s},
         u"ligne 3"_s,
         {{u"croux"_s, {}}, {u"mroy"_s, u"Mélo"_s}}},
        {"renvoi à la ligne qui a importé le compte",
         "Nom;Login;Prenom\nDubois;adubois;Anne\nDubois;adubois;Anne\n",
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 3 : le compte a déjà été importé par une autre ligne (ligne 2)"_s},
         u"ligne 4"_s,
         {{u"adubois"_s, u"Anne"_s}}},
        {"sans identifiant de connexion, personne ne correspond",
         "Inconnu;Ines;cas-inconnu;i@x.fr\n",
         false,
         {u"Nom"_s, u"Prenom"_s, u"CAS"_s, u"Mail"_s},
         {u"\r\n- ligne 1 : aucun utilisateur ne correspond à la ligne"_s},
         u"ligne 2"_s,
         {}},
        {"saut de ligne dans une cellule entre guillemets",
         "Nom;Login;Prenom\n\"Petit\nLigne\";lpetit;Luc\nMartin;lmartin;L\xc3\xa9"
         "a\n",
         true,
         nomLoginPrenom,
         {u"\r\n- lignes 2 à 3 : une cellule entre guillemets contient un saut de ligne"_s},
         u"Ligne\""_s,
         {{u"lpetit"_s, {}}, {u"lmartin"_s, u"Léa"_s}}},
        // A quote left open in a column that feeds nothing swallows no row without a word.
        {"guillemet ouvert par erreur dans une colonne ignorée",
         "Nom;Login;Prenom;Note\nPetit;opetit;Olga;\"ouvert\nRoux;oroux;Omer;\"\nMartin;omartin;Oscar;vu\n",
         true,
         {u"Nom"_s, u"Login"_s, u"Prenom"_s, QString()},
         {u"\r\n- lignes 2 à 3 : une cellule entre guillemets contient un saut de ligne"_s},
         u"ligne 4"_s,
         {{u"opetit"_s, {}}, {u"oroux"_s, {}}, {u"omartin"_s, u"Oscar"_s}}},
        // A stray quote closed by a later lone one: one row refused, saying where it opened and
        // how many lines it took.
        {"guillemet égaré fermé plus loin",
         "Nom;Login;Prenom\nA;ga1;Al\nB;gb1;\"Bo\nC;gc1;Cy\nD;gd1;Di\nE;ge1;Ed\"\nF;gf1;Fa\n",
         true,
         nomLoginPrenom,
         {u"\r\n- lignes 3 à 6 : une cellule entre guillemets contient un saut de ligne : guillemet ouvert ligne 3, "
          u"colonne 3 ; les 3 lignes qui suivent y sont prises"_s},
         u"ligne 7"_s,
         {{u"ga1"_s, u"Al"_s}, {u"gb1"_s, {}}, {u"gc1"_s, {}}, {u"ge1"_s, {}}, {u"gf1"_s, u"Fa"_s}},
         {},
         1},
        {"guillemet égaré sur une ligne",
         "Nom;Login;Prenom\n\"Petit;gp1\nPetit\";gp2;Gil\n",
         true,
         nomLoginPrenom,
         {u"\r\n- lignes 2 à 3 : une cellule entre guillemets contient un saut de ligne : guillemet ouvert ligne 2, "
          u"colonne 1 ; la ligne qui suit y est prise"_s},
         u"ligne 4"_s,
         {{u"gp1"_s, {}}, {u"gp2"_s, {}}},
         {},
         1},
        // A stray quote opened on the second line of a row, after a cell rightly wrapped: the
        // quote named is the one that ran on, where it opened.
        {"guillemet égaré après une cellule sur deux lignes",
         "Nom;Login;Prenom;Note\nQa;qa1;Quentin;\"long\nbis\";\"ouvert\nQb;qb1;Quitterie;x\nQc;qc1;Quirin;y\"\n"
         "Qd;qd1;Quiterie;z\n",
         true,
         {u"Nom"_s, u"Login"_s, u"Prenom"_s, QString()},
         {u"\r\n- lignes 2 à 5 : une cellule entre guillemets contient un saut de ligne : guillemet ouvert ligne 3, "
          u"colonne 5 ; les 2 lignes qui suivent y sont prises"_s},
         u"colonne 4"_s,
         {{u"qa1"_s, {}}, {u"qb1"_s, {}}, {u"qc1"_s, {}}, {u"qd1"_s, u"Quiterie"_s}},
         {},
         1},
        // A wrapped header cell, as a spreadsheet writes it: the header is one row over two lines.
        {"en-tête sur deux lignes",
         "Nom;\"Pre\nnom\";Login;Mail;Fixe\nVernet;Hugo;hvernet;h@x.fr;0102030405\n",
         true,
         {u"Nom"_s, u"Prenom"_s, u"Login"_s, u"Mail"_s, QString()},
         {u"\r\n- Un utilisateur a été ajouté"_s},
         u"- ligne"_s,
         {{u"hvernet"_s, u"Hugo"_s}, {u"Mail"_s, {}}},
         u"L'en-tête occupe les lignes 1 à 2 : une cellule entre guillemets y contient un saut de ligne.\r\n"_s,
         0},
        // Blank lines are no rows above the header either: one there leaves no header to be read
        // as a row, and the report says where the header ended.
        {"lignes blanches avant l'en-tête",
         "\n;;\nNom;Login;Prenom\n\nBlanc;bh1;Blaise\n",
         true,
         nomLoginPrenom,
         {u"\r\n- Un utilisateur a été ajouté"_s},
         u"- ligne"_s,
         {{u"bh1"_s, u"Blaise"_s}, {u"Login"_s, {}}},
         u"L'en-tête occupe les lignes 1 à 3 : les lignes blanches n'y comptent pas.\r\n"_s,
         0},
        // A stray quote in the header takes the rows up to its closing quote: the report says so.
        {"guillemet égaré dans l'en-tête",
         "Nom;\"Prenom;Login\nA;sa1;Al\nB;sb1;Bo\"\nC;sc1;Cy\n",
         true,
         nomLoginPrenom,
         {u"\r\n- Un utilisateur a été ajouté"_s},
         u"- ligne"_s,
         {{u"sa1"_s, {}}, {u"sb1"_s, {}}, {u"sc1"_s, u"Cy"_s}},
         u"L'en-tête occupe les lignes 1 à 3 : une cellule entre guillemets y contient un saut de ligne.\r\n"_s,
         0},
        // Blank lines hold no row: none is listed, and the rows after them keep their lines.
        {"lignes blanches",
         "Nom;Login;Prenom\n\nDurand;bl1;Bea\n   \n;;\n\t;\t\n;vide;X\n\"\";\" \";\"\"\n\"\"\"\";;\n",
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 7 : "_s, u"\r\n- ligne 9 : "_s},
         u"ligne 8"_s,
         {{u"bl1"_s, u"Bea"_s}, {u"vide"_s, {}}},
         {},
         2},
        // A stray NUL in an 8-bit text is its row's fault, not a sign of UTF-16.
        {"octet NUL isolé",
         "Nom;Login;Prenom\nPe\0tit;nul1;Ned\nDurand;nul2;Noa\n"_ba,
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 2 : Nom : La valeur contient un caractère de contrôle (code 0)"_s},
         u"UTF-16"_s,
         {{u"nul1"_s, {}}, {u"nul2"_s, u"Noa"_s}},
         {},
         1},
        {"caractère de contrôle C1",
         "Nom;Login;Prenom\nPe\xc2\x85tit;cpetit;Cl\xc3\xa9o\n",
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 2 : Nom : La valeur contient un caractère de contrôle (code 133)"_s},
         u"ligne 3"_s,
         {{u"cpetit"_s, {}}}},
        {"valeur trop longue",
         "Nom;Login;Prenom\n" + QByteArray(300, 'n') + ";nlong;Noe\n",
         true,
         nomLoginPrenom,
         {u"\r\n- ligne 2 : Nom : La valeur \"nnn"_s, u"est trop longue (255 caractères maximum)"_s},
         u"ligne 3"_s,
         {{u"nlong"_s, {}}}},
    };
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString fichier = Dossier.filePath(u"lignes.csv"_s);
        Ecrire(fichier, c.Fichier);
        TPiloteImportAsciiUtilisateur pilote;
        pilote.ChoisirFichierAImporter(fichier);
        pilote.ChoisirSeparateur(KTagPointVirgule, QString());
        pilote.ChangerEntete(c.Entete);
        pilote.ChangerLignesIgnorees(1);
        QList<QPair<QString, QString>> liens;
        for (qsizetype k = 0; k < c.Champs.size(); ++k)
            liens.append({QString::number(k + 1), c.Champs[k]});
        const TypeResultatImportTexte r = pilote.Importer(*Cadre(pilote, liens));
        ASSERT_TRUE(r.Reussi) << r.Erreur.toStdString();
        for (const QString& attendu : c.Rapport) {
            EXPECT_TRUE(r.Rapport.contains(attendu)) << attendu.toStdString() << "\n" << r.Rapport.toStdString();
        }
        EXPECT_FALSE(r.Rapport.contains(c.Jamais)) << r.Rapport.toStdString();
        // Every refused row says why: none is listed by its place alone.
        int refus = 0;
        for (const QString& ligne : r.Rapport.split(u"\r\n"_s))
            if (ligne.startsWith(u"- ligne"_s)) {
                ++refus;
                EXPECT_TRUE(ligne.contains(u" : "_s)) << ligne.toStdString();
            }
        if (c.Refus >= 0) {
            EXPECT_EQ(refus, c.Refus) << r.Rapport.toStdString();
        }
        if (!c.Tete.isEmpty()) {
            EXPECT_TRUE(r.Rapport.startsWith(c.Tete)) << r.Rapport.toStdString();
            EXPECT_EQ(r.Rapport.count(c.Tete), 1) << r.Rapport.toStdString();
        }
        for (const auto& [login, mail] : c.Mails) {
            EXPECT_EQ(QString(Lire(ParLogin(login)).Email), mail) << login.toStdString();
        }
        for (const auto& [login, prenom] : c.Prenoms) {
            const uint32_t numero = ParLogin(login);
            EXPECT_EQ(numero != 0, !prenom.isEmpty()) << login.toStdString();
            if (numero != 0) {
                EXPECT_EQ(QString(Lire(numero).Prenom), prenom) << login.toStdString();
            }
        }
    }
}

// UTF-16 without its mark, read as 8-bit text, would cut every line in two at its NULs: the
// file is refused once, as what it is, and nothing of it is written.
TEST_F(PiloteImport, UnFichierUtf16SansMarqueEstRefuseUneFois)
{
    const QString texte = u"Nom;Login;Prenom\r\nPetit;u16a;Zoé\r\nDurand;u16b;Paul\r\n"_s;
    QByteArray petitBoutiste, grandBoutiste;
    for (const QChar c : texte) {
        const char bas = char(c.unicode() & 0xFF), haut = char(c.unicode() >> 8);
        petitBoutiste.append(bas).append(haut);
        grandBoutiste.append(haut).append(bas);
    }
    for (const QByteArray& octets : {petitBoutiste, grandBoutiste, petitBoutiste.left(petitBoutiste.size() - 1)}) {
        const QString fichier = Dossier.filePath(u"utf16.csv"_s);
        Ecrire(fichier, octets);
        TPiloteImportAsciiUtilisateur pilote;
        pilote.ChoisirFichierAImporter(fichier);
        pilote.ChoisirSeparateur(KTagPointVirgule, QString());
        pilote.ChangerEntete(true);
        pilote.ChangerLignesIgnorees(1);
        const int32_t avant = NombreUtilisateurs();
        const TypeResultatImportTexte r =
            pilote.Importer(*Cadre(pilote, {{u"1"_s, u"Nom"_s}, {u"2"_s, u"Login"_s}, {u"3"_s, u"Prenom"_s}}));
        EXPECT_FALSE(r.Reussi);
        EXPECT_TRUE(r.Erreur.contains(u"Le fichier est en UTF-16 sans marque d'ordre des octets : enregistrez-le en "
                                      u"UTF-8"_s))
            << r.Erreur.toStdString();
        EXPECT_FALSE(r.Rapport.contains(u"ligne"_s)) << r.Rapport.toStdString();
        EXPECT_EQ(NombreUtilisateurs(), avant);
    }
}

TEST_F(PiloteImport, UnFichierIlisibleGardeLePrecedent)
{
    const QString fichier = Dossier.filePath(u"a.csv"_s);
    Ecrire(fichier, "Durand;pdurand\n");
    TPiloteImportAsciiUtilisateur pilote;
    pilote.ChoisirFichierAImporter(fichier);
    ASSERT_TRUE(pilote.AFichierOuvert());
    pilote.ChoisirFichierAImporter(Dossier.filePath(u"absent.csv"_s));
    EXPECT_EQ(pilote.NomFichier(), Dossier.filePath(u"absent.csv"_s));
    pilote.ChangerEntete(false);
    const TypeResultatImportTexte r = pilote.Importer(*Cadre(pilote, {{u"1"_s, u"Nom"_s}, {u"2"_s, u"Login"_s}}));
    EXPECT_TRUE(r.Reussi) << r.Erreur.toStdString();
    EXPECT_NE(ParLogin(u"pdurand"_s), 0u);
}

} // namespace

} // namespace orv::essai_import
