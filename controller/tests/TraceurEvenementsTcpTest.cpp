#include "controller/TraceurEvenementsTcp.h"
#include "controller/KxServeur.h"
#include "controller/tests/ServeurFactice.h"
#include "foundation/tests/OutilsFichiersTest.h"
#include "tests/support/InformationApplicationEssai.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

using R = TypeResultatReponseLogin;
using S = TypeStatutConnection;
using G = TypeGenreChangementClientsConnectes;

// The tracer on a server whose notifications the test raises; the lines are read back without
// their date.
class TraceurTcp : public ::testing::Test
{
public:
    // The table keeps these three entries throughout, which is why expected lines speak of 3
    // connections whichever connection a notification names, even for the removal of #7.
    TraceurTcp()
    {
        Serveur = CreerRef<TServeurFactice>();
        Serveur->AjouterClient(1, TypeGenreProcess::GP_Client, S::NonAutorise, 4, u"alice (poste-1)"_s);
        Serveur->AjouterClient(2, TypeGenreProcess::GP_Client);
        Serveur->AjouterClient(3, TypeGenreProcess::GP_Serveur, S::NonAutorise, 0, u"serveur (hote)"_s);
        Traceur = CreerRef<TTraceurEvenementsTcp>(Serveur, FDossier.filePath(u"Journaux/Communication/.log"_s));
    }

    // What the files hold once the tracer wrote the lines it keeps.
    QStringList Lignes()
    {
        // A test may have released the tracer already; then there is nothing to flush and the
        // files are read as they stand.
        if (Traceur)
            Traceur->Vider();
        return LignesEcrites();
    }
    // Does not flush, so lines still held in memory are missing from the result. Files are read in
    // name order, the empty piece after the last line break is skipped, and each line loses its
    // first 26 characters, the length of the date pattern.
    QStringList LignesEcrites() const
    {
        QStringList lignes;
        const QDir dossier(FDossier.filePath(u"Journaux/Communication"_s));
        // Without QDir::Hidden, names starting with a dot are not listed on Unix, so lines in a
        // file named just .log would go unseen.
        for (const QString& nom : dossier.entryList(QDir::Files, QDir::Name))
            for (const QString& ligne : QString::fromUtf8(LireFichierTest(dossier.filePath(nom))).split(u"\r\n"_s))
                if (!ligne.isEmpty())
                    lignes << ligne.mid(QStringLiteral("dd/mm/yyyy hh:nn:ss:zzz : ").size());
        return lignes;
    }
    void Identification(int32_t AConnexion, R AResultat)
    {
        // The callable is used without being tested, even once the tracer has gone, so raising an
        // event nobody listens to has to be harmless.
        Serveur->Invocation<TEvenementReponseIdentification>()(AConnexion, 4, AResultat, S::NonAutorise, 0, 0);
    }
    void Authentification(int32_t AConnexion, R AResultat)
    {
        Serveur->Invocation<TEvenementReponseAuthentification>()(AConnexion, 4, AResultat, S::NonAutorise, 0, 0);
    }
    void Login(int32_t AConnexion, R AResultat, S AStatut)
    {
        Serveur->Invocation<TEvenementReponseLogin>()(AConnexion, 4, AResultat, AStatut, 0, 0);
    }
    // Sends one notification carrying the whole list, so a single event can give several lines or,
    // with an empty list, a line about the list itself.
    void Changement(G AChangement, std::initializer_list<int32_t> AConnexions)
    {
        TypeTableauInfosConnexions infos;
        for (int32_t c : AConnexions)
            infos.push_back(TypeInfosConnexion{c, TypeGenreProcess::GP_Client, 0, 0});
        Serveur->Invocation<TEvenementChangementsClientsConnectes>()(AChangement, infos);
    }

    // Declared first, hence destroyed last: a tracer still alive at the end of a test can write
    // its remaining lines while the folder exists.
    QTemporaryDir FDossier;
    Ref<TServeurFactice> Serveur;
    Ref<TTraceurEvenementsTcp> Traceur;
};

TEST_F(TraceurTcp, EachEventWritesItsCodedLine)
{
    struct Cas
    {
        const char* Nom;
        // Receives the fixture by its base type, through which a test body could not reach
        // protected members; the fixture's members are public for that reason.
        std::function<void(TraceurTcp&)> Evenement;
        // Empty when the event must leave no line, as for a modification or a result outside the
        // known values.
        QStringList Attendu;
    };
    const Cas cas[] = {
        {"initialisation",
         [](TraceurTcp& t) { t.Changement(G::GCCC_Initialisation, {}); },
         {u"[00-00]Initialisation de la liste des clients connectés"_s}},
        {"finalisation",
         [](TraceurTcp& t) { t.Changement(G::GCCC_Finalisation, {}); },
         {u"[00-01]Finalisation de la liste des clients connectés"_s}},
        // Three new connections: three lines with the table's count of the moment.
        {"creation",
         [](TraceurTcp& t) {
             t.Changement(G::GCCC_Creation, {1, 2, 3});
         },
         {u"[00-02]Connexion établie #1. Il y a maintenant 3 connexions établies."_s,
          u"[00-02]Connexion établie #2. Il y a maintenant 3 connexions établies."_s,
          u"[00-02]Connexion établie #3. Il y a maintenant 3 connexions établies."_s}},
        {"removal",
         [](TraceurTcp& t) { t.Changement(G::GCCC_Suppression, {7}); },
         {u"[00-03]Connexion fermée #7. Il y a maintenant 3 connexions établies."_s}},
        {"modification", [](TraceurTcp& t) { t.Changement(G::GCCC_Modification, {1}); }, {}},
        {"identification",
         [](TraceurTcp& t) { t.Identification(1, R::LoginOk); },
         {u"[01-00]Identification de l'utilisateur \"alice (poste-1)\" sur la connexion #1."_s}},
        // Closed before its result was traced.
        {"identification of a closed connection",
         [](TraceurTcp& t) { t.Identification(99, R::LoginOk); },
         {u"[01-00]Identification de l'utilisateur \"???\" sur la connexion #99."_s}},
        {"identification refused",
         [](TraceurTcp& t) { t.Identification(2, R::LoginInconnu); },
         {u"[01-01]Échec d'identification sur la connexion #2. Cause = Login inconnu"_s}},
        {"result out of range", [](TraceurTcp& t) { t.Identification(2, R(12)); }, {}},
        {"authentication",
         [](TraceurTcp& t) { t.Authentification(3, R::LoginOk); },
         {u"[02-00]Authentification de l'utilisateur \"serveur (hote)\" sur la connexion #3."_s}},
        {"authentication refused",
         [](TraceurTcp& t) { t.Authentification(3, R::MotDePasseIncorrect); },
         {u"[02-01]Échec d'authentification sur la connexion #3"_s}},
        {"login",
         [](TraceurTcp& t) { t.Login(1, R::LoginOk, S::AutoriseConsult); },
         {u"[03-00]Login de l'utilisateur \"alice (poste-1)\" sur la connexion #1 en mode Connecté en consultation."_s}},
        {"login refused",
         [](TraceurTcp& t) { t.Login(1, R::MotDePasseIncorrect, S::NonAutorise); },
         {u"[03-01]Échec de login sur la connexion #1. Cause = Mot de passe incorrect"_s}},
        {"logout",
         [](TraceurTcp& t) { t.Serveur->Invocation<TEvenementAnnulationLogin>()(1); },
         {u"[04-00]Delogin de l'utilisateur \"alice (poste-1)\" sur la connexion #1."_s}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Flushing here puts the earlier cases' lines into the count, so mid(avant) keeps only the
        // new ones. For the first case avant is 1, the activation line, and the comparison starts
        // at index 1.
        const qsizetype avant = Lignes().size();
        c.Evenement(*this);
        EXPECT_EQ(Lignes().mid(avant), c.Attendu);
    }
    EXPECT_EQ(Lignes().first(), u"Trace activée"_s);
}

// Switching off writes a line of its own before silence begins, and switching on again writes
// another activation line.
TEST_F(TraceurTcp, SwitchedOffNothingIsWritten)
{
    EXPECT_TRUE(Traceur->EstActif());
    Traceur->Desactiver();
    EXPECT_FALSE(Traceur->EstActif());
    Identification(1, R::LoginOk);
    Changement(G::GCCC_Creation, {1});
    Serveur->Invocation<TEvenementAnnulationLogin>()(1);
    const TVarRec argument(int32_t(5));
    // Dropped because the tracer is off; the same argument passed to Tracer below does reach the
    // journal.
    Traceur->TracerSiActif(u"perdue %d"_s, std::span<const TVarRec>(&argument, 1));
    EXPECT_EQ(Lignes(), (QStringList{u"Trace activée"_s, u"Trace désactivée"_s}));
    // Tracer writes whatever the flag.
    Traceur->Tracer(u"écrite %d"_s, std::span<const TVarRec>(&argument, 1));
    Traceur->Activer();
    Identification(1, R::LoginOk);
    EXPECT_EQ(Lignes(),
              (QStringList{u"Trace activée"_s, u"Trace désactivée"_s, u"écrite 5"_s, u"Trace activée"_s,
                           u"[01-00]Identification de l'utilisateur \"alice (poste-1)\" sur la connexion #1."_s}));
}

TEST_F(TraceurTcp, TheTracerGoneTheServerCallsNobody)
{
    Traceur = nullptr;
    Identification(1, R::LoginOk);
    Changement(G::GCCC_Creation, {1});
    // The only line left was written while the tracer lived; the two events raised after its
    // release add nothing.
    EXPECT_EQ(Lignes(), QStringList{u"Trace activée"_s});
}

// A handshake's lines are kept and written together, by the timer or when the tracer goes:
// none is lost at a clean stop.
TEST_F(TraceurTcp, LinesAreWrittenTogetherAndNoneIsLostWhenTheTracerGoes)
{
    // Puts the activation line on disk first, so that everything counted as waiting below comes
    // from the four events.
    Traceur->Vider();
    Changement(G::GCCC_Creation, {1});
    Identification(1, R::LoginOk);
    Authentification(1, R::LoginOk);
    Login(1, R::LoginOk, S::AutoriseModif);
    // Has to use the reader that does not flush, or the check would itself write the lines it
    // expects to find waiting.
    EXPECT_EQ(LignesEcrites(), QStringList{u"Trace activée"_s});
    EXPECT_EQ(Traceur->Journal()->LignesEnAttente(), 4);
    Traceur = nullptr;
    const QStringList lignes = LignesEcrites();
    // Asserted rather than expected because the indexing below would run past the end of a shorter
    // list. 5 is the activation line plus four events.
    ASSERT_EQ(lignes.size(), 5);
    EXPECT_TRUE(lignes[1].startsWith(u"[00-02]"_s));
    EXPECT_TRUE(lignes[4].startsWith(u"[03-00]"_s));
}

// A burst of handshakes, more lines than the journal keeps at once: those written on the way and
// those still kept at the stop are all there, each connection's in the order they came.
TEST_F(TraceurTcp, ABurstOfHandshakesLosesNoLineAndKeepsTheirOrder)
{
    constexpr int Connexions = 600;
    // Identifiers start at 10 to stay clear of the fixture's clients 1 to 3.
    for (int32_t c = 10; c < 10 + Connexions; ++c) {
        Changement(G::GCCC_Creation, {c});
        Identification(c, R::LoginInconnu);
        Login(c, R::MotDePasseIncorrect, S::NonAutorise);
        Changement(G::GCCC_Suppression, {c});
    }
    // Nothing has flushed the journal since the loop began, so more than one line on disk shows
    // that it wrote by itself.
    EXPECT_GT(LignesEcrites().size(), 1) << "a burst that big is written on the way";
    Traceur = nullptr;
    const QStringList lignes = LignesEcrites();
    ASSERT_EQ(lignes.size(), 1 + 4 * Connexions);
    for (int i = 0; i < Connexions; ++i) {
        SCOPED_TRACE(i);
        // The final dot closes the number: without it, #10 would also match the start of #100.
        const QString numero = u"#"_s + QString::number(10 + i) + u"."_s;
        const QStringList attendu = {u"[00-02]Connexion établie "_s,
                                     u"[01-01]Échec d'identification sur la connexion "_s,
                                     u"[03-01]Échec de login sur la connexion "_s, u"[00-03]Connexion fermée "_s};
        for (int l = 0; l < 4; ++l) {
            // Skips the activation line, then four lines for each connection: with i = 2 and l = 3
            // the index is 12, the closing line of connection 12.
            const QString& ligne = lignes[1 + 4 * i + l];
            EXPECT_TRUE(ligne.startsWith(attendu[l] + numero)) << ligne.toStdString();
        }
    }
}

// The data folder already ends with a slash and the expected path has no doubled one; the
// application's version does not appear in it.
TEST(TraceurTcpChemin, TheJournalLivesUnderTheDataFolder)
{
    Ref<TInformationApplicationEssai> information = CreerRef<TInformationApplicationEssai>(TypeVersion{11, 0, 5, 6});
    information->RepertoireDonnees = u"/var/lib/orventa/donnees/"_s;
    EXPECT_EQ(TTraceurEvenementsTcp::CheminJournal(*information),
              u"/var/lib/orventa/donnees/Journaux/Communication/.log"_s);
}

} // namespace

} // namespace orv
