/*
 * Checks how the product describes itself: version texts, edition names, service names, language
 * code and the folders it keeps its data in. Most tests make a controller description and run a
 * table of cases through one of its methods, and a few use the generic description to show what
 * the product's own changes. The folder tests first point the root folders at temporary ones
 * through environment variables, so that nothing is made in the real places. Country, variables
 * and registered extensions are shared by the process, so a test that changes them directly puts
 * them back.
 */
#include "controller/ApplicationOV.h"
#include "controller/InformationApplicationOV.h"
#include "controller/PaysDistribution.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/KXPath.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "platform/rtl/Chemins.h"
#include "platform/rtl/VariablesEnvironnement.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// The code given here comes back as the third folder level in the paths further down, and the kind
// selects the edition name "Contrôleur ORVENTA".
Ref<TInformationApplicationOV> Controleur()
{
    return CreerRef<TInformationApplicationOV>(u"CONTROLEUR"_s, false, GenreApplicationControleur);
}

std::string Texte(const QString& ATexte)
{
    return ATexte.toStdString();
}

} // namespace

// ---- version texts -----------------------------------------------------------------------

TEST(InformationApplicationOV, VersionTextForEveryCountAndOption)
{
    // One version for each way of writing: first number 11 is shown as a year, first number 3 as
    // plain numbers.
    const TypeVersion v11({11, 0, 5, 6}, u"ORVENTA"_s);
    const TypeVersion v3({3, 1}, u"ORVENTA"_s);
    // Option bit 0 drops the name, bit 1 puts the edition name in its place, and with both set bit
    // 0 wins. The years here equal 2002 plus the first number: 11 gives 2013, 10 gives 2012 and 4
    // gives 2006. For a recent version a count of 2 already brings all the numbers after the
    // first, as 4 does, while for an old one the count sets the length, so 3.1 asked with 3
    // becomes 3.1.0.
    const struct
    {
        TypeVersion Version;
        int32_t Nombre;
        uint32_t Options;
        QString Attendu;
    } cas[] = {
        // Nothing but the name when no number is asked.
        {v11, 0, 0, u"ORVENTA"_s},
        {v11, 0, 1, u""_s},
        {v11, 0, 2, u"Contrôleur ORVENTA"_s},
        {v11, 0, 3, u""_s},
        {v11, -1, 0, u"ORVENTA"_s},
        // A recent version is named by its year, then its numbers after the first.
        {v11, 1, 0, u"ORVENTA 2013"_s},
        {v11, 1, 1, u" 2013"_s},
        {v11, 1, 2, u"Contrôleur ORVENTA 2013"_s},
        {v11, 1, 3, u" 2013"_s},
        {v11, 2, 0, u"ORVENTA 2013 - 0.5.6"_s},
        {v11, 3, 1, u" 2013 - 0.5.6"_s},
        {v11, 4, 2, u"Contrôleur ORVENTA 2013 - 0.5.6"_s},
        {v11, 4, 3, u" 2013 - 0.5.6"_s},
        {TypeVersion({10, 0, 0, 0}), 1, 1, u" 2012"_s},
        {TypeVersion({4, 2}), 1, 0, u"ORVENTA 2006"_s},
        // An old version is written with at least two numbers, missing ones as 0.
        {v3, 1, 0, u"ORVENTA 3.1"_s},
        {v3, 2, 2, u"Contrôleur ORVENTA 3.1"_s},
        {v3, 3, 1, u" 3.1.0"_s},
        {TypeVersion({3}), 1, 0, u"ORVENTA 3.0"_s},
        {TypeVersion(), 1, 0, u"ORVENTA 0.0"_s},
    };
    Ref<TInformationApplicationOV> info = Controleur();
    for (const auto& c : cas) {
        const QString texte = info->FormaterVersion(c.Version, c.Nombre, c.Options);
        EXPECT_EQ(texte, c.Attendu) << c.Version.EnChaine(u"."_s).toStdString() << " nombre " << c.Nombre << " options "
                                    << c.Options;
    }
    // The same text, this time from the description's own version instead of one passed in.
    EXPECT_EQ(info->GetTexteVersion(4, OptionVersionNomEdition), u"Contrôleur ORVENTA 2013 - 0.5.6"_s);
}

TEST(InformationApplicationOV, TheMainWindowsTitleIsTheRegisteredEditionsWithFourNumbers)
{
    TObjetPossede<TApplicationOV> application(Creer<TApplicationOV>());
    // Stops here if another test left a description registered, since the empty title below would
    // then mean nothing.
    ASSERT_FALSE(TSingletonDictionnaireExtensions::GetExtension(IInformationApplication::IID));
    EXPECT_EQ(application->GetTitreApplication(), QString()) << "nothing to name before set-up";
    Ref<TInformationApplicationOV> info = Controleur();
    TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID,
                                                       Ref<IInformationApplication>(info.get()));
    // The application was made before the description was registered, so the title is looked up
    // when asked for and not fixed at creation.
    EXPECT_EQ(application->GetTitreApplication(), u"Contrôleur ORVENTA 2013 - 0.5.6"_s);
    // Taken out again, because the register outlives this test and the check at its start relies
    // on an empty place.
    TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
}

TEST(InformationApplicationOV, EditionNamesOfEveryKind)
{
    // Kinds 3, 7 and 255 have no edition, and their name is empty, not an error.
    const struct
    {
        uint8_t Genre;
        QString Edition;
    } cas[] = {
        {0, u"ORVENTA Monoposte"_s},
        {1, u"Client ORVENTA"_s},
        {2, u"Serveur ORVENTA"_s},
        {3, u""_s},
        {4, u"ORVENTA.net"_s},
        {5, u"Contrôleur ORVENTA"_s},
        {6, u"Service web ORVENTA"_s},
        {7, u""_s},
        {255, u""_s},
    };
    const TypeVersion v11({11, 0, 5, 6}, u"ORVENTA"_s);
    Ref<TInformationApplicationOV> info = Controleur();
    for (const auto& c : cas) {
        EXPECT_EQ(CreerRef<TInformationApplicationOV>(u"X"_s, false, c.Genre)->GetNomEdition(), c.Edition)
            << int(c.Genre);
        // An empty edition leaves the start empty; the kind matters only for the edition start.
        const QString annee = u" 2013"_s;
        // The description is a controller's, but the kind passed in decides the name. For kind 3
        // the text is only " 2013", with its leading space.
        EXPECT_EQ(info->FormaterVersionGenre(v11, 1, c.Genre, OptionVersionNomEdition), c.Edition + annee)
            << int(c.Genre);
        EXPECT_EQ(info->FormaterVersionGenre(v11, 1, c.Genre, 0), u"ORVENTA 2013"_s) << int(c.Genre);
    }
}

TEST(InformationApplication, GenericVersionTextIgnoresTheKind)
{
    // Here the count is followed exactly, with 0 for missing numbers: 11 asked with 3 gives
    // 11.0.0. Only bit 0 matters, and it drops the name. A count of 0 keeps the space after the
    // name, a version without a name starts directly with its numbers, and a negative count gives
    // no numbers.
    const struct
    {
        TypeVersion Version;
        int32_t Nombre;
        uint32_t Options;
        QString Attendu;
    } cas[] = {
        {TypeVersion({11, 0, 5, 6}, u"P"_s), 4, 0, u"P 11.0.5.6"_s},
        {TypeVersion({11, 0, 5, 6}, u"P"_s), 2, 0, u"P 11.0"_s},
        {TypeVersion({11, 0, 5, 6}, u"P"_s), 0, 0, u"P "_s},
        {TypeVersion({11, 0, 5, 6}, u"P"_s), 3, 1, u"11.0.5"_s},
        {TypeVersion({11}, u"P"_s), 3, 0, u"P 11.0.0"_s},
        {TypeVersion({11}), 2, 0, u"11.0"_s},
        {TypeVersion({11}), -4, 0, u""_s},
    };
    // The base is named "B" and the version "N", so that the checks after the loop can tell which
    // of the two each method returns.
    Ref<TInformationApplication> info = CreerRef<TInformationApplication>(u"B"_s, true, TypeVersion({1, 2}, u"N"_s));
    for (const auto& c : cas) {
        EXPECT_EQ(info->FormaterVersion(c.Version, c.Nombre, c.Options), c.Attendu) << Texte(c.Attendu);
        EXPECT_EQ(info->FormaterVersionGenre(c.Version, c.Nombre, 5, c.Options), c.Attendu) << Texte(c.Attendu);
    }
    EXPECT_EQ(info->GetGenreApplication(), GenreApplicationInconnu);
    EXPECT_EQ(info->GetNomBase(), u"B"_s);
    EXPECT_TRUE(info->GetMiseAJourAutorisee());
    EXPECT_EQ(info->GetTexteVersion(2, 0), u"N 1.2"_s);
}

TEST(InformationApplication, NumberAtLeastOne)
{
    // The sum is held between 1 and INT32_MAX. 255 - 254 is exactly 1 and 255 - 253 is 2, the
    // first value above the floor. 255 + INT32_MAX would overflow 32 bits and stops at the largest
    // value, which 1 + (INT32_MAX - 1) reaches without being cut.
    const struct
    {
        uint8_t A;
        int32_t B;
        int32_t Attendu;
    } cas[] = {
        {0, -5, 1},
        {2, 3, 5},
        {0, 0, 1},
        {0, 1, 1},
        {1, 0, 1},
        {255, -300, 1},
        {255, -254, 1},
        {255, -253, 2},
        {0, INT32_MIN, 1},
        {255, INT32_MAX, INT32_MAX},
        {1, INT32_MAX - 1, INT32_MAX},
    };
    Ref<TInformationApplicationOV> info = Controleur();
    for (const auto& c : cas) {
        EXPECT_EQ(info->GetNombreAuMoinsUn(c.A, c.B), c.Attendu) << int(c.A) << " + " << c.B;
    }
}

// ---- the product and the controller ------------------------------------------------------

TEST(InformationApplicationOV, TheControllersValuesAndDataFolder)
{
    QTemporaryDir racine;
    // Has to come before the descriptions are made, or the data folder would be created under the
    // real common root.
    TVariableTemporaire commun(VarEnvDonneesCommunes, racine.path());
    for (bool miseAJour : {false, true}) {
        Ref<IInformationApplication> info = CreerInformationApplicationControleur(miseAJour);
        EXPECT_EQ(info->GetGenreApplication(), 5);
        // The expected version carries no name while the real one is named on the next line, so
        // the comparison looks at the numbers only.
        EXPECT_EQ(info->GetVersion(), TypeVersion({11, 0, 5, 6}));
        EXPECT_EQ(info->GetVersion().NomApplication, u"ORVENTA"_s);
        EXPECT_EQ(info->GetNomLogiciel(), u"ORVENTA"_s);
        EXPECT_EQ(info->GetNomBase(), u"ORVENTA"_s);
        EXPECT_EQ(info->GetNomEdition(), u"Contrôleur ORVENTA"_s);
        EXPECT_EQ(info->GetNomEtAnnee(), u"ORVENTA 2013"_s);
        EXPECT_EQ(info->GetAnnee(), u"2013"_s);
        EXPECT_EQ(info->GetCodeApplication(), u"CONTROLEUR"_s);
        EXPECT_EQ(info->GetCodeLangue(), u"it"_s);
        EXPECT_EQ(info->GetProduit(), TypeProduitTramontis::PTM_OV);
        EXPECT_EQ(info->GetMiseAJourAutorisee(), miseAJour);
        // Put together from values checked above: 11-0 from the first two version numbers, 2013
        // from the year, and IT from the language code in capitals.
        const QString dossier = racine.path() + u"/Tramontis/ORVENTA/CONTROLEUR/VERSION 11-0 (2013)/IT/"_s;
        EXPECT_EQ(info->GetRepertoireDonnees(), dossier);
        // Nothing in the test creates this folder, so it must exist by the time the description
        // has given its path.
        EXPECT_TRUE(QFileInfo(dossier).isDir());
    }
}

TEST(InformationApplicationOV, TheControllersServiceNames)
{
    Ref<TInformationApplicationOV> info = Controleur();
    Ref<IParametresServicesNT> service = CreerParametresServicesNTControleur(*info);
    EXPECT_EQ(service->GetNomService(), u"CTRLOV110Service"_s);
    EXPECT_EQ(service->GetTitre(), u"Ctrl OV 110"_s);
    EXPECT_EQ(service->GetDescription(),
              u"Contrôleur ORVENTA. Gestion de plannings annuels pour l'enseignement supérieur et la formation."_s);
    // No dependency and no parameter means an empty list, not a list with one empty text.
    EXPECT_TRUE(service->GetDependances().isEmpty());
    EXPECT_TRUE(service->GetParametres().isEmpty());
}

TEST(PaysDistribution, LanguageCodeFromTheLowSevenBits)
{
    // The whole byte is kept, not just the country, so that the last line puts back exactly what
    // was there.
    const uint8_t avant = GetPaysDistribution();
    EXPECT_EQ(avant, uint8_t(TypePaysDistribution::ITALIE)); // set by the unit's initialisation
    const struct
    {
        // The top bit is ignored: 0x81 without it is 1, so the code is "it" as for 1. 7 still has
        // a code, while 8 and 0x7F have none and give an empty text.
        uint8_t Octet;
        QString Code;
    } cas[] = {{0, u"fr"_s}, {1, u"it"_s}, {0x81, u"it"_s}, {7, u"ar"_s}, {8, u""_s}, {0x7F, u""_s}};
    for (const auto& c : cas) {
        SetPaysDistribution(c.Octet);
        EXPECT_EQ(GetCodeLanguePaysDistribution(), c.Code) << int(c.Octet);
        // The code is read when the description is made.
        EXPECT_EQ(Controleur()->GetCodeLangue(), c.Code) << int(c.Octet);
    }
    // Other tests count on the start-up country, and this setting is the process's own.
    SetPaysDistribution(avant);
}

// ---- folders -----------------------------------------------------------------------------

TEST(InformationApplication, FoldersUnderOverriddenRoots)
{
    QTemporaryDir commun, utilisateur, temporaire;
    TVariableTemporaire c(VarEnvDonneesCommunes, commun.path());
    TVariableTemporaire u("XDG_DATA_HOME", utilisateur.path());
    TVariableTemporaire t(VarEnvTemporaire, temporaire.path());
    // In the order of Genre, which serves as the index: 0 common, 1 the user's, 2 temporary.
    const QString racines[3] = {commun.path(), utilisateur.path(), temporaire.path()};
    // Each depth from 1 to 4 adds one folder to the path. Depths outside the range do not fail: 5
    // gives the path of depth 2, and -1 that of depth 0. Option bit 1 adds the language folder IT,
    // which comes before the subfolder: depth 4 with "Journaux" and options 3 ends in
    // IT/Journaux/.
    const struct
    {
        int32_t Genre;
        int32_t Profondeur;
        QString SousDossier;
        uint32_t Options;
        QString Suite; // after the root
    } cas[] = {
        {0, 0, u""_s, 0, u"/Tramontis/"_s},
        {0, 1, u""_s, 0, u"/Tramontis/ORVENTA/"_s},
        {0, 2, u""_s, 0, u"/Tramontis/ORVENTA/CONTROLEUR/"_s},
        {0, 3, u""_s, 0, u"/Tramontis/ORVENTA/CONTROLEUR/TOUTES VERSIONS/"_s},
        {0, 4, u""_s, 0, u"/Tramontis/ORVENTA/CONTROLEUR/VERSION 11-0 (2013)/"_s},
        {0, 5, u""_s, 0, u"/Tramontis/ORVENTA/CONTROLEUR/"_s},
        {0, -1, u""_s, 0, u"/Tramontis/"_s},
        {0, 4, u""_s, 2, u"/Tramontis/ORVENTA/CONTROLEUR/VERSION 11-0 (2013)/IT/"_s},
        {0, 3, u"Modeles"_s, 0, u"/Tramontis/ORVENTA/CONTROLEUR/TOUTES VERSIONS/Modeles/"_s},
        {0, 4, u"Journaux"_s, 3, u"/Tramontis/ORVENTA/CONTROLEUR/VERSION 11-0 (2013)/IT/Journaux/"_s},
        {1, 2, u""_s, 1, u"/Tramontis/ORVENTA/CONTROLEUR/"_s},
        {1, 4, u"a"_s, 3, u"/Tramontis/ORVENTA/CONTROLEUR/VERSION 11-0 (2013)/IT/a/"_s},
        {2, 0, u""_s, 0, u"/Tramontis/"_s},
        {2, 1, u"b"_s, 1, u"/Tramontis/ORVENTA/b/"_s},
        {2, 4, u""_s, 3, u"/Tramontis/ORVENTA/CONTROLEUR/VERSION 11-0 (2013)/IT/"_s},
    };
    Ref<TInformationApplicationOV> info = Controleur();
    for (const auto& cc : cas) {
        QString dossier;
        EXPECT_TRUE(info->GetRepertoire(cc.Genre, cc.Profondeur, dossier, cc.SousDossier, cc.Options))
            << Texte(cc.Suite);
        EXPECT_EQ(dossier, racines[cc.Genre] + cc.Suite);
        // Only option bit 0 creates the folder.
        EXPECT_EQ(QFileInfo(dossier).isDir(), bool(cc.Options & 1)) << Texte(dossier);
        // Clears what the case made, so that a later case which must not create its folder cannot
        // find it already there.
        QDir(racines[cc.Genre] + u"/Tramontis"_s).removeRecursively();
    }
}

TEST(InformationApplication, TemporaryFolderWithoutTempIsTheSystems)
{
    // Given no value, the variable is taken away for this test instead of being replaced.
    TVariableTemporaire t(VarEnvTemporaire, std::nullopt);
    QString dossier;
    EXPECT_TRUE(Controleur()->GetRepertoire(2, 0, dossier, QString(), 0));
    EXPECT_EQ(dossier, IncludeTrailingPathDelimiter(QDir::tempPath()) + u"Tramontis/"_s);
}

TEST(InformationApplication, AnUnknownLocationGivesTheProgramsFolderAndFalse)
{
    QTemporaryDir commun;
    TVariableTemporaire c(VarEnvDonneesCommunes, commun.path());
    for (int32_t genre : {-1, 3, 26}) {
        QString dossier;
        // The path is filled in even when the answer is false, so a caller has to look at the
        // result and not only at the path. Creation is asked for with option 1, to show that it is
        // not carried out.
        EXPECT_FALSE(Controleur()->GetRepertoire(genre, 4, dossier, QString(), 1)) << genre;
        EXPECT_EQ(dossier, IncludeTrailingPathDelimiter(TPath::GetRepertoireProgramme())) << genre;
    }
    // Nothing was made anywhere.
    EXPECT_FALSE(QFileInfo::exists(commun.path() + u"/Tramontis"_s));
}

TEST(InformationApplication, TemporaryFoldersAreSharedAboveAndPrivateBelow)
{
    QTemporaryDir temporaire, ailleurs;
    TVariableTemporaire t(VarEnvTemporaire, temporaire.path());
    QString dossier;
    // Depth 2 with creation makes three folders in a row, whose modes are checked below.
    ASSERT_TRUE(Controleur()->GetRepertoire(2, 2, dossier, QString(), 1));
    // lstat looks at the entry itself and does not follow a link. The structure starts at zero, so
    // a missing folder gives mode 0 and fails the comparison. The mask keeps the sticky bit along
    // with the permissions.
    const auto mode = [](const QString& AChemin) {
        struct stat etat
        {};
        ::lstat(QFile::encodeName(AChemin).constData(), &etat);
        return etat.st_mode & 07777;
    };
    // Everyone may create entries in the top folder, and the sticky bit keeps users from removing
    // those of others. The folders below it are open to their owner only.
    EXPECT_EQ(mode(temporaire.path() + u"/Tramontis"_s), 01777u);
    EXPECT_EQ(mode(temporaire.path() + u"/Tramontis/ORVENTA"_s), 0700u);
    EXPECT_EQ(mode(temporaire.path() + u"/Tramontis/ORVENTA/CONTROLEUR"_s), 0700u);

    // A link put in the place of one of our folders is refused, and nothing is made through it.
    QDir(temporaire.path() + u"/Tramontis/ORVENTA"_s).removeRecursively();
    // The link leads to a real, writable folder, so creating CONTROLEUR through it would work if
    // links were followed.
    ASSERT_TRUE(QFile::link(ailleurs.path(), temporaire.path() + u"/Tramontis/ORVENTA"_s));
    EXPECT_FALSE(Controleur()->GetRepertoire(2, 2, dossier, QString(), 1));
    EXPECT_FALSE(QFileInfo::exists(ailleurs.path() + u"/CONTROLEUR"_s));
}

TEST(InformationApplication, SettingTheDataFolderCreatesIt)
{
    QTemporaryDir racine;
    Ref<TInformationApplicationOV> info = Controleur();
    // Given without a final separator and read back with one, so that a file name can be appended
    // directly.
    info->SetRepertoireDonnees(racine.path() + u"/a/b"_s);
    EXPECT_EQ(info->GetRepertoireDonnees(), racine.path() + u"/a/b/"_s);
    EXPECT_TRUE(QFileInfo(racine.path() + u"/a/b"_s).isDir());
    // An empty path stays empty: adding the separator to it would make "/", the root of the file
    // system.
    info->SetRepertoireDonnees(QString());
    EXPECT_EQ(info->GetRepertoireDonnees(), QString());
}

} // namespace orv
