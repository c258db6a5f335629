// The security parameters over a real black list, limiter and parameter file, in a folder of
// their own, on a clock the tests move by hand.

#include "network/ParametreSecuriteClientServeur.h"
#include "foundation/DictionnaireExtensions.h"
#include "network/BlackListageClientServeur.h"
#include "network/I_SWParametresSecurite.h"
#include "network/LimitationDemandeDePresence.h"
#include "network/tests/HorlogeReseauFactice.h"
#include "platform/rtl/Exceptions.h"
#include "platform/stream/FileStream.h"
#include "serialisation/PersistanceParametresApplicatif.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "tests/support/InformationApplicationEssai.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

using Genre = TypeGenreEntiteABlacklister;
using Categorie = TypeParametreSecuriteClientServeur;

// A fresh object gives back exactly this text. Level 3, prohibition mode and no filtering are the
// starting values that the tests below count on whenever a text leaves a setting out.
const QString TexteParDefaut =
    u"version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;"_s;

// A file that can't be opened reads as empty, so a missing file and an empty one compare equal.
// The disk failure test relies on this for the first fragment of the day, and the tests that
// compare real content first check that there is some.
QByteArray Lire(const QString& AChemin)
{
    QFile f(AChemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A delay is a TDateTime counted from zero, so its length is the gap between zero and it. The
// integer division drops what is under a second.
int64_t Secondes(TDateTime ADelai)
{
    return EcartMillisecondes(TDateTime(0.0), ADelai) / 1000;
}

// The object under test gets bare pointers to the list and the limiter, which the fixture owns.
// FParametres is declared last, so it is destroyed first and those two outlive it; keep that order
// when adding a member.
class ParametresSecurite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log timer needs the toolkit's loop.
        ApplicationGuiEssai();
        // The parameter file and the data folder both live under this folder, so SetUp stops here
        // if it could not be made.
        ASSERT_TRUE(FDossier.isValid());
        FInformation = CreerRef<TInformationApplicationEssai>(TypeVersion{11, 0, 5, 6});
        // SetUp names the data folder but doesn't create it. Writing the log makes the folders it
        // needs, as the log tests show, and a test that needs them earlier has to create them
        // itself.
        FInformation->RepertoireDonnees = FDossier.filePath(u"donnees"_s) + u'/';
        // Published before the parameters are built and withdrawn in TearDown after they are gone,
        // so the application's information can be found during the object's whole life.
        TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, FInformation);
        FParametres = Nouveaux();
        // Attaching already applies the current level: from here the list and the limiter hold the
        // values of level 3, before a test sets any text.
        FParametres->SetBlackListageEtLimitation(FListe.get(), FLimitation.get());
    }
    void TearDown() override
    {
        // The object goes while the list, the limiter and the published information still exist.
        FParametres.reset();
        TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
    }

    // Nothing creates this file in advance. It appears when a setting is first changed, because
    // the setters save at once.
    QString Fichier() const { return FDossier.filePath(u"parametres.xcfg"_s); }
    // A new persistence object over the same path at each call: two parameter objects share
    // nothing but the file, so what one reads of the other really went through the disk.
    Ref<IPersistanceParametresApplicatif> Persistance() const
    {
        return CreerRef<TPersistanceParametresApplicatif>(Fichier(), Ref<IRecuperateurConfiguration>());
    }
    // Building reads the stored text and the two modes from the file, if a previous object of the
    // same test left one. The level and the flags inside that text are not in force yet: they wait
    // for Charger or SetTousParametres. A test that builds several objects in a loop must
    // therefore set the modes it depends on.
    TObjetPossede<TParametreSecuriteClientServeur> Nouveaux(bool AMalusReduit = true) const
    {
        TObjetPossede<TParametreSecuriteClientServeur> p(
            Creer<TParametreSecuriteClientServeur>(Persistance(), AMalusReduit));
        // These two names give the log's path under the data folder:
        // donnees/Journaux/connexions_controleur, then one file per day.
        p->SetDossierJournaux(u"Journaux"_s);
        p->SetSousDossierJournal(u"connexions_controleur"_s);
        return p;
    }

    // Ten minutes before midnight: the log test moves on by 5 minutes and stays on the same day,
    // then by 10 more and lands at 00:05 on the 13th. Being the first member, the clock is there
    // before the objects that are timed by it and goes after them.
    THorlogeReseauFactice FHorloge{EncodeDateTime(2026, 12, 12, 23, 50, 0, 0)};
    QTemporaryDir FDossier;
    Ref<TInformationApplicationEssai> FInformation;
    TObjetPossede<TClassBlackListageClientServeur> FListe{Creer<TClassBlackListageClientServeur>()};
    TObjetPossede<TClassLimitationDemandeDePresence> FLimitation{Creer<TClassLimitationDemandeDePresence>()};
    TObjetPossede<TParametreSecuriteClientServeur> FParametres;
};

} // namespace

TEST_F(ParametresSecurite, AFreshObjectWritesItsDefaultsAsText)
{
    EXPECT_EQ(FParametres->GetTousParametres(), TexteParDefaut);
    EXPECT_EQ(FParametres->GetNiveauSecurite(), 3);
    EXPECT_FALSE(FParametres->GetModePasDeBlacklistage());
    EXPECT_FALSE(FParametres->GetModeBlacklistageMachine());
    // The defaults are a text the object itself accepts.
    EXPECT_NO_THROW(TParametreSecuriteClientServeur::VerifierTousParametres(TexteParDefaut));
}

namespace {

// One row of the level table. The level and the two modes are what the test sets; the other fields
// are what it then expects to read from the black list, the limiter and the log timer.
struct CasNiveau
{
    int32_t Niveau;
    bool ModeMachine;
    bool PasDeBlacklistage;
    bool Desactivee;
    // The modes multiply the level's limit. Machine mode makes the address limit ten times the
    // machine's, 300 against 3000 at level 3. Running without blacklisting multiplies both by a
    // thousand, which gives 300000 and 3000000 when the two modes are on together.
    uint32_t LimiteMachine;
    uint32_t LimiteIP;
    uint32_t SortieIP;
    uint32_t SortieMachine;
    // Machine mode lengthens the delay for addresses and leaves the one for machines alone: 59
    // becomes 119 at levels 2 and 3, and 300 becomes 600 at level 4.
    int64_t DelaiIP; // s
    int64_t DelaiMachine;
    // In seconds too. At levels 2 to 4 it is one minute more than the log timer's interval: 31
    // minutes against 1800000 ms, 11 minutes against 600000 ms. A change to one of the two values
    // should look at the other.
    int64_t Permanence;
    int32_t LimiteEnregistrements;
    uint32_t ReponsesParSeconde;
    uint32_t DelaiSaturation;
    int Timer; // ms, 0 when stopped
};

// Level 1 leaves the black list's limits as the level before it (3, applied at attachment) set
// them; per address only, the address values are the machine's.
const CasNiveau GNiveaux[] = {
    {1, false, false, true, 300, 300, 200, 200, 59, 59, 59 * 60, 1000, 1000, 0, 0},
    {2, false, false, false, 500, 500, 300, 300, 59, 59, 31 * 60, 1000, 200, 5, 1800000},
    {2, true, false, false, 500, 5000, 300, 300, 119, 59, 31 * 60, 1000, 200, 5, 1800000},
    {3, false, false, false, 300, 300, 200, 200, 59, 59, 31 * 60, 1000, 100, 20, 1800000},
    {3, true, false, false, 300, 3000, 200, 200, 119, 59, 31 * 60, 1000, 100, 20, 1800000},
    {3, true, true, false, 300000, 3000000, 200, 200, 119, 59, 31 * 60, 1000, 100, 20, 1800000},
    {3, false, true, false, 300000, 300000, 200, 200, 59, 59, 31 * 60, 1000, 100, 20, 1800000},
    {4, false, false, false, 300, 300, 200, 200, 300, 300, 11 * 60, 500, 50, 30, 600000},
    {4, true, false, false, 300, 3000, 200, 200, 600, 300, 11 * 60, 500, 50, 30, 600000},
};

} // namespace

// Runs the table row by row and reads every value back through the list and the limiter, not
// through the parameters, so it checks what was really passed on.
TEST_F(ParametresSecurite, EachLevelSetsTheBlackListTheLimiterAndTheLogTimer)
{
    for (const CasNiveau& c : GNiveaux) {
        SCOPED_TRACE(testing::Message() << "niveau " << c.Niveau << " machine " << c.ModeMachine << " sans "
                                        << c.PasDeBlacklistage);
        // Level 1 doesn't set the limits, so a list kept from the previous row would show that
        // row's values instead of those applied at attachment.
        FListe.reset(Creer<TClassBlackListageClientServeur>());
        FLimitation.reset(Creer<TClassLimitationDemandeDePresence>());
        FParametres = Nouveaux();
        FParametres->SetBlackListageEtLimitation(FListe.get(), FLimitation.get());
        // Both modes are set even when the row wants them off, because the new object read those
        // the previous row saved: the row with both modes on is followed by one that wants machine
        // mode off. They come before the text so that its level is applied with them in force.
        FParametres->SetModeBlacklistageMachine(c.ModeMachine);
        FParametres->SetModePasDeBlacklistage(c.PasDeBlacklistage);
        FParametres->SetTousParametres(u"version 1.0;NiveauSecurite:%1;"_s.arg(c.Niveau));

        EXPECT_EQ(FParametres->GetNiveauSecurite(), c.Niveau);
        EXPECT_EQ(FListe->DesactiverLaBlackListe(), c.Desactivee);
        EXPECT_EQ(FListe->BLackListageUniquementParIP(), !c.ModeMachine);
        EXPECT_EQ(FListe->GetLimiteBlackListage(Genre::EntiteMachine), c.LimiteMachine);
        EXPECT_EQ(FListe->GetLimiteBlackListage(Genre::EntiteIP), c.LimiteIP);
        EXPECT_EQ(FListe->GetValeurSortieBlacklistage(Genre::EntiteIP), c.SortieIP);
        EXPECT_EQ(FListe->GetValeurSortieBlacklistage(Genre::EntiteMachine), c.SortieMachine);
        EXPECT_EQ(Secondes(FListe->GetDelaiSortieBlackList(Genre::EntiteIP)), c.DelaiIP);
        EXPECT_EQ(Secondes(FListe->GetDelaiSortieBlackList(Genre::EntiteMachine)), c.DelaiMachine);
        EXPECT_EQ(Secondes(FListe->DelaiDePermanenceDansLaBlackListe()), c.Permanence);
        EXPECT_EQ(FListe->LimiteNombreEnregistrementBlackList(), c.LimiteEnregistrements);
        EXPECT_EQ(FLimitation->NombreSignalerPresenceParSecondeMaximum(), c.ReponsesParSeconde);
        EXPECT_EQ(FLimitation->DelaiLimitationPourLesDemandesDePresenceEnSecondes(), c.DelaiSaturation);
        EXPECT_EQ(FParametres->TimerJournalActif(), c.Timer != 0);
        // At level 1 the timer is stopped, and nothing is expected of its interval.
        if (c.Timer != 0) {
            EXPECT_EQ(FParametres->IntervalleTimerJournal(), c.Timer);
        }
    }
}

// The points a level gives to an event can be seen only by recording the event, so this test
// records one of each kind and reads the peer's count. Each kind has an address of its own, which
// keeps the counts apart.
TEST_F(ParametresSecurite, TheLevelsEventKindsCountTheirMalusAndBonus)
{
    struct Cas
    {
        // Given to the constructor. The reduced malus touches plain connections alone: at level 2
        // a connection costs 1 point instead of 5, while a machine's identification costs 5 either
        // way.
        bool MalusReduit;
        int32_t Niveau;
        uint32_t PointsConnexion;
        uint32_t PointsIdentificationMachine;
    };
    const Cas cas[] = {{true, 2, 1, 5}, {false, 2, 5, 5}, {false, 3, 20, 20}, {true, 4, 1, 20}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "niveau " << c.Niveau << " reduit " << c.MalusReduit);
        // The counts must start from nothing, since the same three addresses come back in each
        // row.
        FListe.reset(Creer<TClassBlackListageClientServeur>());
        FParametres = Nouveaux(c.MalusReduit);
        FParametres->SetBlackListageEtLimitation(FListe.get(), FLimitation.get());
        // In machine mode a record is found by address and machine name together. A connection has
        // no machine name yet, so it is looked up by its address alone.
        FParametres->SetModeBlacklistageMachine(true);
        FParametres->SetTousParametres(u"version 1.0;NiveauSecurite:%1;"_s.arg(c.Niveau));
        FListe->EnregistrerResultatEvenement(u"Connexion"_s, u"10.0.0.1"_s, QString(), true, QString());
        // The next line reads through this pointer, so a missing record has to end the test here.
        ASSERT_NE(FListe->Enregistrement(u"10.0.0.1"_s), nullptr);
        EXPECT_EQ(FListe->Enregistrement(u"10.0.0.1"_s)->PointBlackList, c.PointsConnexion);
        FListe->EnregistrerResultatEvenement(u"IdentificationMachine"_s, u"10.0.0.2"_s, u"poste"_s, true, QString());
        ASSERT_NE(FListe->Enregistrement(u"10.0.0.2"_s, u"poste"_s), nullptr);
        EXPECT_EQ(FListe->Enregistrement(u"10.0.0.2"_s, u"poste"_s)->PointBlackList, c.PointsIdentificationMachine);
        // A successful authentication takes the level's malus back.
        FListe->EnregistrerResultatEvenement(u"Authentification"_s, u"10.0.0.3"_s, u"poste"_s, true, QString());
        // The flag is true for an event that costs points and false for one that went well. After
        // both calls 95 points are expected at level 2, and 80 at levels 3 and 4.
        FListe->EnregistrerResultatEvenement(u"Authentification"_s, u"10.0.0.3"_s, u"poste"_s, false, QString());
        EXPECT_EQ(FListe->Enregistrement(u"10.0.0.3"_s, u"poste"_s)->PointBlackList,
                  100 - c.PointsIdentificationMachine);
    }
}

// The screens apply the whole text at each change: only a change of what the addresses may do
// releases the suspended peers, since the new rules may now let them in.
TEST_F(ParametresSecurite, TheBlackListIsClearedOnlyWhenTheAddressRulesChange)
{
    const QString regle = u"IP:10.0.0.1:10.0.0.9:ParametreSecuriteClientServeur_AdressePrivilegiee:"
                          u"ParametreSecuriteClientServeur_Aucune;"_s;
    const QString autreRegle = u"IP:10.0.0.1:10.0.0.8:ParametreSecuriteClientServeur_AdressePrivilegiee:"
                               u"ParametreSecuriteClientServeur_Aucune;"_s;
    // With both addresses empty the item grants nothing: it forbids the first category to act as
    // the second.
    const QString paire = u"IP:::ParametreSecuriteClientServeur_AdresseServeur:"
                          u"ParametreSecuriteClientServeur_AdresseServeurHttp;"_s;
    const QString debut = u"version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;"
                          u"BOOLEAN:FiltrageDesApplications:0;"_s;
    FParametres->SetTousParametres(debut + regle + paire);
    // Efface says whether applying the text must empty the black list.
    struct Cas
    {
        const char* Quoi;
        QString Texte;
        bool Efface;
    };
    // The order of the rows matters: each text is compared with the one the row before left in
    // force. That is why the later rows keep autreRegle, and level 4 once it is set, so that just
    // the thing named in the row changes.
    const Cas cas[] = {
        {"the same text", debut + regle + paire, false},
        {"the level alone",
         u"version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:1;"
         u"BOOLEAN:FiltrageDesApplications:0;"_s +
             regle + paire,
         false},
        {"the same rules in another order",
         u"version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:1;"
         u"BOOLEAN:FiltrageDesApplications:0;"_s +
             paire + regle,
         false},
        {"a range moved",
         u"version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:1;"
         u"BOOLEAN:FiltrageDesApplications:0;"_s +
             autreRegle + paire,
         true},
        {"a pair taken away",
         u"version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:1;"
         u"BOOLEAN:FiltrageDesApplications:0;"_s +
             autreRegle,
         true},
        {"authorisation instead of prohibition",
         u"version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:0;"
         u"BOOLEAN:FiltrageDesApplications:0;"_s +
             autreRegle,
         true},
        {"the filtering switched on",
         u"version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:0;"
         u"BOOLEAN:FiltrageDesApplications:1;"_s +
             autreRegle,
         true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Quoi);
        // The address is outside both ranges. If the previous row kept its record, this adds to
        // it; if the record was cleared, this makes a new one.
        FListe->EnregistrerResultatEvenement(u"Connexion"_s, u"10.0.0.20"_s, QString(), true, QString());
        // Without a record at this point, finding none after the text would prove nothing.
        ASSERT_NE(FListe->Enregistrement(u"10.0.0.20"_s), nullptr);
        FParametres->SetTousParametres(c.Texte);
        EXPECT_EQ(FListe->Enregistrement(u"10.0.0.20"_s) == nullptr, c.Efface);
        // The grants are those of the text in force either way.
        EXPECT_EQ(FListe->EstDansCategorie(u"10.0.0.9"_s, Categorie::ParametreSecuriteClientServeur_AdressePrivilegiee),
                  c.Texte.contains(regle));
    }
}

// Level 1 brings no limit of its own, so the mode's factor is applied again to the limit already
// there. For machines that is 300, then 300000, then 300000000, and the next product no longer
// fits in 32 bits. The limit must then stay at the largest value: wrapping round could give a
// small one and suspend peers at once.
TEST_F(ParametresSecurite, RepeatedApplicationsAtTheLowestLevelHoldTheLimitsAtTheirLargestValue)
{
    FParametres->SetModeBlacklistageMachine(true);
    FParametres->SetModePasDeBlacklistage(true);
    for (int i = 0; i < 4; ++i)
        FParametres->SetTousParametres(u"version 1.0;NiveauSecurite:1;"_s);
    EXPECT_EQ(FListe->GetLimiteBlackListage(Genre::EntiteMachine), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(FListe->GetLimiteBlackListage(Genre::EntiteIP), std::numeric_limits<uint32_t>::max());
    // The next enabled level starts again from its own values.
    FParametres->SetTousParametres(u"version 1.0;NiveauSecurite:3;"_s);
    // 300 times 1000: level 3 sets its own base before the factor, so nothing is left of the
    // earlier growth.
    EXPECT_EQ(FListe->GetLimiteBlackListage(Genre::EntiteMachine), 300000u);
}

namespace {

// A text and the three settings expected once it has been applied.
struct CasTexte
{
    const char16_t* Texte;
    int32_t Niveau;
    bool GererParInterdiction;
    bool Filtrage;
};

// Texts that follow the grammar, applied over the defaults (level 3, deny mode, no filtering).
const CasTexte GTextesAcceptes[] = {
    {u"version 1.0;NiveauSecurite:4;", 4, true, false},
    {u"version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:0;BOOLEAN:FiltrageDesApplications:1;", 4, false, true},
    // Items after an empty item are not read.
    {u"version 1.0;NiveauSecurite:4;;NiveauSecurite:2;", 4, true, false},
    // Other kinds and other Boolean names are ignored; any non-zero integer is true.
    {u"version 1.0;Autre:x:y;BOOLEAN:Inconnu:7;BOOLEAN:FiltrageDesApplications:2;NiveauSecurite:2;", 2, true, true},
    // The version alone changes no setting.
    {u"version 1.0", 3, true, false},
    {u"version 1.0;", 3, true, false},
    {u"version 1.0;NiveauSecurite: 1 ;", 1, true, false},
    // An unknown category is accepted and consulted by no question.
    {u"version 1.0;IP:10.0.0.1:10.0.0.2:Inconnue:;NiveauSecurite:2;", 2, true, false},
};

} // namespace

TEST_F(ParametresSecurite, TextsThatFollowTheGrammarAreKeptAsGivenAndApplied)
{
    for (const CasTexte& c : GTextesAcceptes) {
        const QString texte = QString::fromUtf16(c.Texte);
        SCOPED_TRACE(texte.toStdString());
        // Settings a text doesn't name keep the object's current values, so each text needs a new
        // object. The text saved by the previous row is read when this one is built but not
        // applied: "version 1.0" alone still gives level 3, although the row before it saved level
        // 2.
        FParametres = Nouveaux();
        FParametres->SetBlackListageEtLimitation(FListe.get(), FLimitation.get());
        FParametres->SetTousParametres(texte);
        // The text is kept letter for letter, with its spaces, its ignored items and what follows
        // an empty item.
        EXPECT_EQ(FParametres->GetTousParametres(), texte);
        EXPECT_EQ(FParametres->GetNiveauSecurite(), c.Niveau);
        EXPECT_EQ(FParametres->GetGererParInterdiction(), c.GererParInterdiction);
        // The two flags are checked on both sides, since the object keeps them and also hands them
        // to the list.
        EXPECT_EQ(FListe->GererParInterdiction(), c.GererParInterdiction);
        EXPECT_EQ(FParametres->GetFiltrageDesApplications(), c.Filtrage);
        EXPECT_EQ(FListe->FiltrageDesApplications(), c.Filtrage);
    }
}

TEST_F(ParametresSecurite, ATextOffTheGrammarIsRefusedWholeAndNothingChanges)
{
    // None of these settings is a default, so a refusal that fell back to the defaults would show
    // as clearly as one that applied part of the new text.
    const QString enVigueur = u"version 1.0;NiveauSecurite:2;BOOLEAN:GererParInterdiction:0;"
                              u"IP:10.0.0.1:10.0.0.9:ParametreSecuriteClientServeur_AdressePrivilegiee:;"_s;
    FParametres->SetTousParametres(enVigueur);
    const QByteArray fichier = Lire(Fichier());
    // Shows that the text did reach the file; otherwise the comparison after each refusal could be
    // between two empty contents.
    ASSERT_TRUE(fichier.contains("NiveauSecurite:2"));

    struct Cas
    {
        const char16_t* Texte;
        const char16_t* Raison;
    };
    // The first item must match exactly, even to a leading space, whereas spaces around a level
    // are accepted. A value is all that follows its name, hence ''4:1'' in one message. The value
    // of an unknown Boolean is still checked: 7 passes in the table above, x is refused here.
    // 99999999999 is too large for a 32-bit level and is refused as not being an integer.
    const Cas refuses[] = {
        {u"", u"le premier élément \"\" n'est pas \"version 1.0\""},
        {u"version 2.0;NiveauSecurite:4;", u"\"version 2.0\""},
        {u"NiveauSecurite:4;", u"\"NiveauSecurite:4\""},
        {u" version 1.0;NiveauSecurite:4;", u"\" version 1.0\""},
        {u"version 1.0;NiveauSecurite:quatre;", u"''quatre'' n'est pas une valeur entière valide"},
        {u"version 1.0;NiveauSecurite;", u"dans l'élément \"NiveauSecurite\", '''' n'est pas"},
        {u"version 1.0;NiveauSecurite:4:1;", u"''4:1''"},
        {u"version 1.0;NiveauSecurite:0;", u"Le niveau de sécurité 0 n'est pas compris entre 1 et 4"},
        {u"version 1.0;NiveauSecurite:5;", u"niveau de sécurité 5"},
        {u"version 1.0;NiveauSecurite:99999999999;", u"''99999999999''"},
        {u"version 1.0;BOOLEAN:GererParInterdiction:oui;", u"''oui''"},
        {u"version 1.0;BOOLEAN:GererParInterdiction;", u"''''"},
        {u"version 1.0;BOOLEAN:Inconnu:x;", u"''x''"},
        {u"version 1.0;IP:10.0.0.300:10.0.0.1:ParametreSecuriteClientServeur_AdressePrivilegiee:;",
         u"la chaîne 10.0.0.300 n'est pas une adresse valide"},
        {u"version 1.0;IP::poste:ParametreSecuriteClientServeur_AdressePrivilegiee:;", u"la chaîne poste"},
        // A bad item late in the text: the items before it are not applied either.
        {u"version "
         u"1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:1;IP:a.b.c.d::ParametreSecuriteClientServeur_Aucune:;",
         u"la chaîne a.b.c.d"},
    };
    for (const Cas& c : refuses) {
        const QString texte = QString::fromUtf16(c.Texte);
        SCOPED_TRACE(texte.toStdString());
        try {
            FParametres->SetTousParametres(texte);
            // Records the failure without leaving the loop, so the remaining texts are still
            // tried.
            ADD_FAILURE() << "accepté";
        } catch (const EParametreSecuriteInvalide& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf16(c.Raison))) << e.Message().toStdString();
        }
        // The same state is expected after each refusal: text, level, flag, the level 2 values of
        // the list and the limiter (500 and 200), the grant, and the file byte for byte. The check
        // has to come before the first change for this to hold.
        EXPECT_EQ(FParametres->GetTousParametres(), enVigueur);
        EXPECT_EQ(FParametres->GetNiveauSecurite(), 2);
        EXPECT_FALSE(FParametres->GetGererParInterdiction());
        EXPECT_FALSE(FListe->GererParInterdiction());
        EXPECT_EQ(FListe->GetLimiteBlackListage(Genre::EntiteMachine), 500u);
        EXPECT_EQ(FLimitation->NombreSignalerPresenceParSecondeMaximum(), 200u);
        EXPECT_TRUE(
            FListe->EstDansCategorie(u"10.0.0.5"_s, Categorie::ParametreSecuriteClientServeur_AdressePrivilegiee));
        EXPECT_EQ(Lire(Fichier()), fichier);
    }
}

TEST_F(ParametresSecurite, IpItemsGrantRangesOrForbidACategoryToActAsAnother)
{
    const auto privilegiee = Categorie::ParametreSecuriteClientServeur_AdressePrivilegiee;
    const auto serveur = Categorie::ParametreSecuriteClientServeur_AdresseServeur;
    // The first range is written from its high end to its low end and must cover the same
    // addresses as the other way round. The text doesn't name the prohibition mode, so the default
    // one applies.
    FParametres->SetTousParametres(
        u"version 1.0;NiveauSecurite:3;BOOLEAN:FiltrageDesApplications:1;"
        u"IP:10.0.0.9:10.0.0.1:ParametreSecuriteClientServeur_AdressePrivilegiee:;"
        u"IP:192.168.1.1:192.168.1.1:ParametreSecuriteClientServeur_AdresseServeur:;"
        u"IP:::ParametreSecuriteClientServeur_AdresseServeur:ParametreSecuriteClientServeur_AdresseClient;"
        u"IP:172.16.0.3::ParametreSecuriteClientServeur_AdresseRelais:;"_s);
    struct Cas
    {
        const char16_t* Adresse;
        // The underscore keeps the field from taking the name of the alias that gives its type.
        Categorie Categorie_;
        bool Dedans;
    };
    const Cas cas[] = {
        {u"10.0.0.1", privilegiee, true},
        {u"10.0.0.5", privilegiee, true},
        {u"10.0.0.9", privilegiee, true},
        {u"10.0.0.10", privilegiee, false},
        {u"192.168.1.1", serveur, true},
        {u"192.168.1.2", serveur, false},
        // An empty last address is 0.0.0.0: the range runs up from there.
        {u"0.0.0.0", Categorie::ParametreSecuriteClientServeur_AdresseRelais, true},
        {u"172.16.0.3", Categorie::ParametreSecuriteClientServeur_AdresseRelais, true},
        {u"172.16.0.4", Categorie::ParametreSecuriteClientServeur_AdresseRelais, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(QString::fromUtf16(c.Adresse).toStdString());
        EXPECT_EQ(FListe->EstDansCategorie(QString::fromUtf16(c.Adresse), c.Categorie_), c.Dedans);
    }
    // Servers may not act as clients; other addresses may.
    EXPECT_FALSE(FListe->EstUneIPClientAutorise(u"192.168.1.1"_s));
    EXPECT_TRUE(FListe->EstUneIPClientAutorise(u"192.168.1.2"_s));

    // Every text replaces all grants.
    FParametres->SetTousParametres(u"version 1.0;NiveauSecurite:3;"_s);
    EXPECT_FALSE(FListe->EstDansCategorie(u"10.0.0.5"_s, privilegiee));
    EXPECT_FALSE(FListe->EstDansCategorie(u"192.168.1.1"_s, serveur));
}

// SetNiveauSecurite checks and keeps the level but neither rewrites the text nor touches the list.
// After it GetNiveauSecurite says 4 while the list still has the 31 minutes of level 3.
TEST_F(ParametresSecurite, ALevelSetAloneWaitsForTheNextText)
{
    FParametres->SetNiveauSecurite(4);
    EXPECT_EQ(FParametres->GetNiveauSecurite(), 4);
    EXPECT_EQ(FParametres->GetTousParametres(), TexteParDefaut);
    EXPECT_EQ(Secondes(FListe->DelaiDePermanenceDansLaBlackListe()), 31 * 60);
    // Values just outside 1 to 4 throw, and the level kept before them stays.
    for (int32_t niveau : {0, 5, -1}) {
        EXPECT_THROW(FParametres->SetNiveauSecurite(niveau), EParametreSecuriteInvalide);
    }
    EXPECT_EQ(FParametres->GetNiveauSecurite(), 4);
    // A text without a level item applies the level set alone.
    FParametres->SetTousParametres(u"version 1.0;"_s);
    // The 11 minutes of level 4: the level that was waiting is now in force.
    EXPECT_EQ(Secondes(FListe->DelaiDePermanenceDansLaBlackListe()), 11 * 60);
}

TEST_F(ParametresSecurite, ModeChangesForgetThePeersButKeepTheGrants)
{
    FParametres->SetTousParametres(
        u"version 1.0;NiveauSecurite:3;IP:10.0.0.1:10.0.0.2:ParametreSecuriteClientServeur_AdressePrivilegiee:;"_s);
    FListe->EnregistrerResultatEvenement(u"Connexion"_s, u"10.1.1.1"_s, QString(), true, QString());
    ASSERT_EQ(FListe->NombreEnregistrements(), 1);
    FParametres->SetModeBlacklistageMachine(true);
    EXPECT_EQ(FListe->NombreEnregistrements(), 0);
    EXPECT_FALSE(FListe->BLackListageUniquementParIP());
    // The first mode change emptied the list, so the second needs a new record to have something
    // to forget.
    FListe->EnregistrerResultatEvenement(u"Connexion"_s, u"10.1.1.1"_s, QString(), true, QString());
    FParametres->SetModePasDeBlacklistage(true);
    EXPECT_EQ(FListe->NombreEnregistrements(), 0);
    EXPECT_TRUE(FListe->ModePasDeBlacklistage());
    EXPECT_TRUE(FListe->EstDansCategorie(u"10.0.0.2"_s, Categorie::ParametreSecuriteClientServeur_AdressePrivilegiee));
}

TEST_F(ParametresSecurite, TheSectionOfTheParameterFileReadsBackWhatWasWritten)
{
    // The empty item at the end is there to be kept: it must come back from the file with the
    // rest.
    const QString texte =
        u"version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:0;BOOLEAN:FiltrageDesApplications:1;"
        u"IP:10.0.0.1:10.0.0.2:ParametreSecuriteClientServeur_AdressePrivilegiee:;;"_s;
    FParametres->SetTousParametres(texte);
    FParametres->SetModePasDeBlacklistage(true);
    FParametres->SetModeBlacklistageMachine(true);
    const QString xml = QString::fromUtf8(Lire(Fichier()));
    EXPECT_TRUE(xml.contains(u"<PARAMETRESSECURITECLIENTSERVEUR VERSION=\"1\">"_s)) << xml.toStdString();
    EXPECT_TRUE(xml.contains(u"<MODEPASDEBLACKLISTAGE>true</MODEPASDEBLACKLISTAGE>"_s)) << xml.toStdString();
    EXPECT_TRUE(xml.contains(u"<MODEMACHINE>true</MODEMACHINE>"_s)) << xml.toStdString();
    // One opening tag and one closing tag, after three settings were changed one after the other.
    EXPECT_EQ(xml.count(u"PARAMETRESSECURITECLIENTSERVEUR"_s), 2) << "the section is replaced, never repeated";

    TObjetPossede<TClassBlackListageClientServeur> liste(Creer<TClassBlackListageClientServeur>());
    TObjetPossede<TClassLimitationDemandeDePresence> limitation(Creer<TClassLimitationDemandeDePresence>());
    // The text and both modes are there as soon as the object is built. The level, the flags and
    // the grants are checked after Charger, which applies the text to the list and limiter
    // attached just before it.
    TObjetPossede<TParametreSecuriteClientServeur> relus = Nouveaux();
    EXPECT_EQ(relus->GetTousParametres(), texte);
    EXPECT_TRUE(relus->GetModePasDeBlacklistage());
    EXPECT_TRUE(relus->GetModeBlacklistageMachine());
    relus->SetBlackListageEtLimitation(liste.get(), limitation.get());
    relus->Charger();
    EXPECT_EQ(relus->GetNiveauSecurite(), 4);
    EXPECT_FALSE(relus->GetGererParInterdiction());
    EXPECT_TRUE(relus->GetFiltrageDesApplications());
    // The limit of 300 at level 4, times 10 for machine mode and 1000 for running without
    // blacklisting.
    EXPECT_EQ(liste->GetLimiteBlackListage(Genre::EntiteIP), 3000000u);
    EXPECT_TRUE(liste->EstDansCategorie(u"10.0.0.2"_s, Categorie::ParametreSecuriteClientServeur_AdressePrivilegiee));
    relus->SetBlackListageEtLimitation(nullptr, nullptr);
}

TEST_F(ParametresSecurite, AStoredTextOffTheGrammarOrAnotherVersionIsNotTakenAndTheFileIsKept)
{
    // The fixture's object is dropped, so that the file written below is handled by the new object
    // alone.
    FParametres.reset();
    struct Cas
    {
        const char* Section;
        bool PasDeBlacklistage;
    };
    // The two refusals don't reach equally far. In a section of the right version just the bad
    // text is dropped and the mode beside it is still taken. A section of another version is left
    // aside whole, so its mode stays false and its text is not used, although that text follows
    // the grammar.
    const Cas cas[] = {
        {"<PARAMETRESSECURITECLIENTSERVEUR VERSION=\"1\"><TOUSPARAMETRES>version 1.0;NiveauSecurite:x;</TOUSPARAMETRES>"
         "<MODEPASDEBLACKLISTAGE>true</MODEPASDEBLACKLISTAGE></PARAMETRESSECURITECLIENTSERVEUR>",
         true},
        {"<PARAMETRESSECURITECLIENTSERVEUR VERSION=\"2\"><TOUSPARAMETRES>version 1.0;NiveauSecurite:4;</TOUSPARAMETRES>"
         "<MODEPASDEBLACKLISTAGE>true</MODEPASDEBLACKLISTAGE></PARAMETRESSECURITECLIENTSERVEUR>",
         false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Section);
        const QByteArray contenu =
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ROOT>") + c.Section + "</ROOT>";
        {
            // The block closes the file, and so writes out its content, before the object reads
            // it.
            QFile f(Fichier());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(contenu);
        }
        TObjetPossede<TParametreSecuriteClientServeur> p = Nouveaux();
        EXPECT_EQ(p->GetTousParametres(), TexteParDefaut);
        EXPECT_EQ(p->GetModePasDeBlacklistage(), c.PasDeBlacklistage);
        // A bad stored text must not throw, unlike the same text given to SetTousParametres.
        // Charger is also called here with no list or limiter attached.
        EXPECT_NO_THROW(p->Charger());
        EXPECT_EQ(p->GetNiveauSecurite(), 3);
        // Neither building nor loading may replace the refused content with the defaults.
        EXPECT_EQ(Lire(Fichier()), contenu);
    }
}

// Three writes at 23:50, 23:55 and 00:05 must give two files: the first with one header and two
// fragments, the second with a header and one fragment.
TEST_F(ParametresSecurite, TheLogOfADayStartsWithItsHeaderOnceAndANewDayStartsANewFile)
{
    const QString jour1 = FDossier.filePath(u"donnees/Journaux/connexions_controleur/2026-12-12.log"_s);
    const QString jour2 = FDossier.filePath(u"donnees/Journaux/connexions_controleur/2026-12-13.log"_s);
    EXPECT_EQ(FParametres->GetCheminJournalConnexions(MaintenantReseau()), jour1);
    FListe->EnregistrerResultatEvenement(u"Connexion"_s, u"10.0.0.7"_s, QString(), true, QString());

    FParametres->EcrireJournalConnexions();
    FHorloge.Avancer(5 * 60 * 1000);
    FParametres->EcrireJournalConnexions();
    const QByteArray premier = Lire(jour1);
    EXPECT_TRUE(premier.startsWith("\xEF\xBB\xBF<HTML>\r\n<head>\r\n<style")) << premier.left(40).toStdString();
    EXPECT_EQ(premier.count("<HTML>"), 1);
    EXPECT_EQ(premier.count("Suivi des connexions du 12/12/2026<BR><BR>\r\n"), 1);
    // The byte order mark belongs to the header, so a fragment added later must not bring another.
    EXPECT_EQ(premier.count("\xEF\xBB\xBF"), 1);
    EXPECT_EQ(premier.count("<br><hr align=\"left\" width=\"800px\">"), 2);
    EXPECT_TRUE(premier.contains("<br><hr align=\"left\" width=\"800px\">23:55:00<br>"));
    EXPECT_TRUE(premier.contains("Adresses IP connectées\r\n<TABLE cellspacing=\"0\" cellpadding=\"0\">"));
    EXPECT_TRUE(premier.contains("10.0.0.7"));
    EXPECT_TRUE(premier.endsWith("Postes connectés identifiés\r\n</td></tr></table>\r\n"));

    FHorloge.Avancer(10 * 60 * 1000); // past midnight
    FParametres->EcrireJournalConnexions();
    // The write after midnight leaves the finished day's file as it was.
    EXPECT_EQ(Lire(jour1), premier);
    const QByteArray second = Lire(jour2);
    EXPECT_EQ(second.count("<HTML>"), 1);
    EXPECT_EQ(second.count("<br><hr"), 1);
    // The day before is counted from the clock, which now says the 13th.
    EXPECT_EQ(FParametres->GetFichierLogVeille(), jour1);
    EXPECT_EQ(FParametres->GetNomLog(), u"ConnexionsTCP"_s);

    for (const QString& chemin : {jour2, QFileInfo(jour2).absolutePath(), FDossier.filePath(u"donnees/Journaux"_s)}) {
        struct stat etat
        {};
        ASSERT_EQ(::stat(QFile::encodeName(chemin).constData(), &etat), 0);
        // The mask keeps the bits of the group and of others: mode 0600 leaves 0, mode 0644 would
        // leave 044. The folders are held to the same rule as the file, since the log lists the
        // peers' addresses.
        EXPECT_EQ(etat.st_mode & 077, 0u) << chemin.toStdString();
    }
}

TEST_F(ParametresSecurite, TheLogIsNeverWrittenThroughALinkNorWithoutADataFolder)
{
    // The link's target is in another folder, outside the data folder, so a write that followed
    // the link would change a file the log has no business with.
    QTemporaryDir ailleurs;
    const QString cible = ailleurs.filePath(u"cible"_s);
    {
        QFile f(cible);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("intact");
    }
    const QString dossier = FDossier.filePath(u"donnees/Journaux/connexions_controleur"_s);
    // No log has been written yet, so the folder must be made here for the link to take the place
    // of the day's file.
    ASSERT_TRUE(QDir().mkpath(dossier));
    const QString jour = dossier + u"/2026-12-12.log"_s;
    ASSERT_EQ(::symlink(QFile::encodeName(cible).constData(), QFile::encodeName(jour).constData()), 0);
    EXPECT_THROW(FParametres->EcrireJournalConnexions(), EFOpenError);
    // The exception alone isn't enough: the target must not have been emptied or added to before
    // it was thrown.
    EXPECT_EQ(Lire(cible), QByteArray("intact"));

    FInformation->RepertoireDonnees.clear();
    EXPECT_THROW(FParametres->EcrireJournalConnexions(), Exception);
}

TEST_F(ParametresSecurite, AFragmentCutByAFullDiskIsTakenBackWithTheFilesReason)
{
    const QString jour = FDossier.filePath(u"donnees/Journaux/connexions_controleur/2026-12-12.log"_s);
    // The first fragment of the day, with the header, then a later one.
    for (int64_t avant : {int64_t(10), int64_t(100)}) {
        SCOPED_TRACE(avant);
        // Empty in the first round, when the day has no file yet; in the second it holds the
        // header and one fragment.
        const QByteArray contenu = Lire(jour);
        {
            // The block ends the failure before the comparison and the second write, which must
            // find a working disk.
            TPanneDisque panne({avant, false, false, ENOSPC});
            try {
                FParametres->EcrireJournalConnexions();
                ADD_FAILURE() << "écrit";
            } catch (const EWriteError& e) {
                EXPECT_TRUE(e.Message().contains(jour)) << e.Message().toStdString();
            }
        }
        // A failed write leaves nothing of itself behind, neither half a header nor part of a
        // fragment.
        EXPECT_EQ(Lire(jour), contenu);
        FParametres->EcrireJournalConnexions();
        // The write after the failure must still see whether the day has its header: it adds one
        // in the first round and none in the second.
        EXPECT_EQ(Lire(jour).count("<HTML>"), 1);
    }
    // One for each write that succeeded; the two that failed left none.
    EXPECT_EQ(Lire(jour).count("<br><hr"), 2);
}

TEST_F(ParametresSecurite, ThePublishedAdministrationReadsAndChangesTheSettings)
{
    // From here the settings are reached through the published interface alone, as a screen would
    // do, while the list and the limiter show what the calls changed. The block below gives up its
    // references before the interface is withdrawn and before TearDown destroys the object.
    TSingletonDictionnaireExtensions::AjouterExtension(IAdminParametresSecuriteClientServeur::IID,
                                                       FParametres->GetIInterface());
    {
        Ref<IAdminParametresSecuriteClientServeur> admin = GetAdminParametresSecuriteClientServeur();
        ASSERT_TRUE(admin);
        EXPECT_EQ(admin->GetTousParametres(), TexteParDefaut);
        // Names and contents alternate, separated by question marks. Two marks in a row are an
        // empty content, so with no peer the three names stand with nothing after them.
        EXPECT_EQ(admin->GetInfosSurveillance(), u"IPPosteConnecte??PosteConnecteIdentifie??DateHeureSaturation??"_s);
        admin->SetTousParametres(u"version 1.0;NiveauSecurite:4;"_s);
        EXPECT_EQ(admin->GetNiveauSecurite(), 4);
        EXPECT_EQ(FLimitation->NombreSignalerPresenceParSecondeMaximum(), 50u);
        EXPECT_THROW(admin->SetTousParametres(u"version 1.0;NiveauSecurite:9;"_s), EParametreSecuriteInvalide);
        EXPECT_EQ(admin->GetNiveauSecurite(), 4);
        admin->SetModeBlacklistageMachine(true);
        EXPECT_TRUE(admin->GetModeBlacklistageMachine());
        admin->SetModePasDeBlacklistage(true);
        EXPECT_TRUE(admin->GetModePasDeBlacklistage());

        // Recorded after the mode changes, because each of those empties the list.
        FListe->EnregistrerResultatEvenement(u"Connexion"_s, u"10.0.0.7"_s, QString(), true, QString());
        const QString infos = admin->GetInfosSurveillance();
        EXPECT_TRUE(infos.startsWith(u"IPPosteConnecte?No Black-Liste;10.0.0.7;;"_s)) << infos.toStdString();
        EXPECT_TRUE(infos.endsWith(u"?PosteConnecteIdentifie??DateHeureSaturation??"_s)) << infos.toStdString();

        // The log's provider is another interface of the same object, reached from the
        // administration and not published separately.
        Ref<IFournisseurLogStatistiques> fournisseur = As<IFournisseurLogStatistiques>(admin.get());
        ASSERT_TRUE(fournisseur);
        EXPECT_EQ(fournisseur->GetNomStatistiques(), u"ConnexionsTCP"_s);
        // The statistics file is that of the day before: the clock says the 12th, so the path
        // names the 11th, whether or not such a file exists.
        EXPECT_EQ(fournisseur->GetFichierStatistiques(),
                  FDossier.filePath(u"donnees/Journaux/connexions_controleur/2026-12-11.log"_s));
    }
    TSingletonDictionnaireExtensions::SupprimerExtension(IAdminParametresSecuriteClientServeur::IID);
    EXPECT_FALSE(GetAdminParametresSecuriteClientServeur());
}

} // namespace orv

namespace orv {

// Both functions are static and work on the text alone, so this test needs no fixture, file or
// list.
TEST(FiltreParametresSecurite, ATextComposedByTheScreensGoesThroughWholeAndMarkupDoesNot)
{
    const QString complet =
        u"version 1.0;NiveauSecurite:4;BOOLEAN:GererParInterdiction:0;BOOLEAN:FiltrageDesApplications:1;"
        u"IP:10.0.0.1:10.0.0.9:ParametreSecuriteClientServeur_AdressePrivilegiee:;"
        u"IP:::ParametreSecuriteClientServeur_AdresseServeur:ParametreSecuriteClientServeur_AdresseClient;;"_s;
    // The filter must give back every character the grammar uses: letters, digits, the space, the
    // point, the colon, the semicolon and the underscore. Losing one would change a valid text on
    // its way through.
    EXPECT_EQ(TParametreSecuriteClientServeur::FiltrerContreInjection(complet), complet);
    EXPECT_NO_THROW(TParametreSecuriteClientServeur::VerifierTousParametres(complet));

    struct Cas
    {
        const char16_t* Texte;
        const char16_t* Filtre;
    };
    // Characters outside that set are taken out, not escaped or replaced, and the rest closes up:
    // the script tag leaves its bare letters, and "Catégorie" becomes "Catgorie". Line ends and
    // tabs go too, though the space stays.
    const Cas cas[] = {
        {u"version 1.0;Note:<script>alert(1)</script>;", u"version 1.0;Note:scriptalert1script;"},
        {u"version 1.0;NiveauSecurite:3;\"'&<>/\\\r\n\t", u"version 1.0;NiveauSecurite:3;"},
        {u"version 1.0;IP:10.0.0.1:10.0.0.2:Cat\u00e9gorie:;", u"version 1.0;IP:10.0.0.1:10.0.0.2:Catgorie:;"},
        {u"", u""},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(TParametreSecuriteClientServeur::FiltrerContreInjection(QString::fromUtf16(c.Texte)),
                  QString::fromUtf16(c.Filtre));
    }
}

TEST(ServiceWebParametresSecurite, ThePortTypeIsListedWithItsOperationsInOrder)
{
    // The registry must give, for the interface's identifier, the type of the reference to it.
    ASSERT_EQ(TRegistreInterfacesInvocables::Trouver(ISWParametresSecurite::IID),
              TypeInfo<Ref<ISWParametresSecurite>>());
    const TInfoInterfaceInvocable* info = ISWParametresSecurite::InfoInvocable();
    QStringList noms;
    for (const TInfoMethodeInterface& m : info->Methodes)
        noms << m.Nom;
    // The comparison is in order: moving an operation in the interface breaks it even when the
    // names stay the same.
    EXPECT_EQ(noms, (QStringList{u"GetParametres"_s, u"GetInfosSurveillance"_s, u"Initialiser"_s, u"EffacerBlackList"_s,
                                 u"GetModePasDeBlacklistage"_s, u"SetModePasDeBlacklistage"_s,
                                 u"GetModeBlacklistageMachine"_s, u"SetModeBlacklistageMachine"_s}));
    EXPECT_EQ(info->PremierNumero, 3);
}

} // namespace orv
