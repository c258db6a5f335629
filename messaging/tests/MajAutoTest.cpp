// The automatic update without a service: the dialog's rules, the settings file that alone may
// switch the update to its test service, and the switch of the check at launch.

#include "messaging/MajAuto.h"
#include "foundation/Registre.h"
#include "platform/registry/RucheRegistre.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace Qt::StringLiterals;

// Drives the update dialog's model as a plain object: each test calls its setters and message
// handlers, then reads the public fields they leave. The settings test works on a real file in a
// temporary directory and varies its mode and the owner the reader is told to expect. The last
// test goes through the process-wide registry and an environment variable, so it puts both back at
// the end.
TEST(FicheMajAuto, ProgressIsAPercentOfThePositiveTotal)
{
    // A total of zero or less gives 0, with no division by it. The percent is rounded to the
    // nearest: 2 of 3 is 66.67 and gives 67, while 1 of 3 gives 33. The shifted row, about 5.5e12
    // of 1.1e13, fails if a size passes through 32 bits.
    const struct
    {
        int64_t recu, total;
        int jauge;
    } cas[] = {{10, 0, 0},
               {10, -1, 0},
               {0, 100, 0},
               {50, 100, 50},
               {1, 3, 33},
               {2, 3, 67},
               {int64_t(5) << 40, int64_t(10) << 40, 50},
               {100, 100, 100}};
    for (const auto& c : cas) {
        TModeleFicheMajAuto f;
        f.SurProgression(c.recu, c.total);
        EXPECT_EQ(f.Jauge, c.jauge) << c.recu << "/" << c.total;
    }
}

TEST(FicheMajAuto, NotesLinkOpensOnlyWebAddresses)
{
    const std::pair<QString, bool> cas[] = {{u"HTTP://www.tramontis.fr/notes"_s, true},
                                            {u"https://www.tramontis.fr/notes"_s, true},
                                            {u"www.tramontis.fr/notes"_s, false},
                                            {u"file:///etc/passwd"_s, false},
                                            {QString(), false}};
    for (const auto& [url, ouvrable] : cas) {
        EXPECT_EQ(TModeleFicheMajAuto::LienOuvrable(url), ouvrable) << url.toStdString();
    }
}

TEST(FicheMajAuto, OfferAndUpToDateModes)
{
    TModeleFicheMajAuto offre;
    offre.AfficherVersionDisponible(u"2013"_s, TypeVersion({11, 0, 5, 7}));
    offre.AfficherDateMaj(u"01/02/2026"_s, u"www.tramontis.fr"_s);
    offre.SetUrlDetailMaj(u"https://www.tramontis.fr/notes"_s);
    offre.Afficher();
    EXPECT_EQ(offre.LabelVersionDisponible, u"Nouvelle mise à jour disponible : 2013  0.5.7"_s);
    EXPECT_EQ(offre.LabelDateMaj,
              u"Une nouvelle mise à jour est disponible depuis le 01/02/2026 sur le site www.tramontis.fr."_s);
    EXPECT_TRUE(offre.LienVisible);
    EXPECT_EQ(offre.TexteBoutonPrincipal, u"Télécharger la mise à jour"_s);

    // The download display, then the window messages in their order.
    offre.AfficherTelechargement();
    EXPECT_FALSE(offre.AlerteVisible);
    // Both buttons are off from here until the download ends, so the dialog can be neither
    // confirmed nor closed halfway.
    offre.SurDebutTelechargement();
    EXPECT_FALSE(offre.BoutonPrincipalActif);
    EXPECT_FALSE(offre.BoutonFermerActif);
    offre.SurFinTelechargement();
    EXPECT_EQ(offre.TexteBoutonPrincipal, u"Installer la mise à jour"_s);
    EXPECT_EQ(offre.TexteProgression, u"Téléchargement terminé."_s);
    // The same button now means install, and only this click sets the result to Oui.
    offre.CliquerBoutonPrincipal();
    EXPECT_EQ(offre.Resultat, TModeleFicheMajAuto::TypeResultat::Oui);

    TModeleFicheMajAuto ajour;
    // The link has a valid address here too, so it is the mode that hides it below, not a missing
    // address.
    ajour.SetUrlDetailMaj(u"https://www.tramontis.fr/notes"_s);
    ajour.SetModeAffichage(TModeleFicheMajAuto::ModeAJour);
    // A version given with three numbers shows its fourth as 0, hence "0.5.0".
    ajour.AfficherVersionAJour(u"ORVENTA Réseau"_s, TypeVersion({11, 0, 5}));
    ajour.Afficher();
    EXPECT_FALSE(ajour.DateVisible);
    EXPECT_FALSE(ajour.LienVisible);
    EXPECT_FALSE(ajour.IndicationVisible);
    EXPECT_FALSE(ajour.BoutonPrincipalVisible);
    EXPECT_EQ(ajour.TexteBoutonFermer, u"Fermer"_s);
    EXPECT_EQ(ajour.LabelVersionDisponible,
              u"Cette application est bien dans la même version que les autres applications :  ORVENTA Réseau  0.5.0"
              u"\r\nUne mise à jour plus récente est peut-être disponible sur le site TRAMONTIS."_s);
    ajour.CliquerBoutonPrincipal();
    EXPECT_EQ(ajour.Resultat, TModeleFicheMajAuto::TypeResultat::Aucun) << "a hidden button does nothing";

    TModeleFicheMajAuto echec;
    echec.AfficherTelechargement();
    // A failure sets the result to Annuler by itself, without a click.
    echec.SurEchecTelechargement();
    EXPECT_EQ(echec.TexteProgression, u"Accès au serveur de mise à jour impossible!"_s);
    EXPECT_EQ(echec.Resultat, TModeleFicheMajAuto::TypeResultat::Annuler);
}

TEST(ParametresMajAuto, TestSwitchesOnlyFromAFileNoOneElseMayWrite)
{
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(u"majauto.conf"_s);
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The comment line and the unknown key must not make the file refused.
    f.write("# essai\nmajautoserviceweb.urltestactive=1\nmajautoserviceweb.urltest=http://essai.invalid/s.php\n"
            "majautoserviceweb.timersleep=250\ninconnue=3\n");
    f.close();
    const QByteArray nom = QFile::encodeName(fichier);
    const uid_t moi = ::getuid();

    // Reading by others is allowed, writing is not: 0664 fails on the group's write bit, 0646 on
    // everyone's. The last row keeps a good mode and expects another owner, which tests ownership
    // without a chown and its privileges.
    const struct
    {
        mode_t mode;
        uid_t proprietaire;
        bool lu;
    } cas[] = {{0644, moi, true}, {0600, moi, true}, {0664, moi, false}, {0646, moi, false}, {0644, moi + 1, false}};
    for (const auto& c : cas) {
        ASSERT_EQ(::chmod(nom.constData(), c.mode), 0);
        // A new object for each row: after a refusal the fields must still hold their defaults.
        TypeParametresMajAuto p;
        EXPECT_EQ(ChargerParametresMajAuto(fichier, p, c.proprietaire), c.lu) << std::oct << c.mode;
        EXPECT_EQ(p.UrlTestActive, c.lu);
        EXPECT_EQ(p.UrlTest, c.lu ? u"http://essai.invalid/s.php"_s : QString());
        EXPECT_EQ(p.TimerSleep, c.lu ? 250u : 0u);
    }
    // A link is not followed, even to a good file.
    ASSERT_EQ(::chmod(nom.constData(), 0644), 0);
    const QString lien = dossier.filePath(u"lien.conf"_s);
    ASSERT_TRUE(QFile::link(fichier, lien));
    TypeParametresMajAuto p;
    EXPECT_FALSE(ChargerParametresMajAuto(lien, p, moi));
    EXPECT_FALSE(ChargerParametresMajAuto(dossier.filePath(u"absent.conf"_s), p, moi));
}

TEST(AlerteMaj, OnUnlessZeroAndTheCommandSwitchesIt)
{
    QTemporaryDir dossier;
    // An unset variable and an empty one both read as empty here, so the end of the test unsets it
    // in either case.
    const QByteArray ancienne = qgetenv(VarEnvRucheUtilisateur);
    qputenv(VarEnvRucheUtilisateur, QFile::encodeName(dossier.filePath(u"registre.ini"_s)));
    // Taken before the initialisation: an empty path means that no registry was open, and only
    // then does this test close it.
    const QString racine = CheminBaseRegistre();
    InitialiserRegistre(TypeVersion({11, 0}, u"ORVENTA"_s));
    EXPECT_TRUE(LireAlerteMaj()) << "no value means on";
    // The command takes no value but reverses the stored one, so two calls come back to on.
    BasculerMiseAJourAutomatique();
    EXPECT_FALSE(LireAlerteMaj());
    BasculerMiseAJourAutomatique();
    EXPECT_TRUE(LireAlerteMaj());
    if (racine.isEmpty())
        FinaliserRegistre();
    if (ancienne.isEmpty())
        qunsetenv(VarEnvRucheUtilisateur);
    else
        qputenv(VarEnvRucheUtilisateur, ancienne);
}
