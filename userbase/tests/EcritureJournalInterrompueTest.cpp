// A user base killed while it appends its changes or compacts its file: whatever the moment, the
// file opens again, holding every change that returned and at most the one under way.

#include "userbase/tests/NetBaseUTIEssai.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv {
namespace {

constexpr int NombreInterruptions = 1000;
constexpr int NombreServeurs = 10;

QString Valeur(int AChangement)
{
    return QStringLiteral("v%1").arg(AChangement);
}

// Change i names server i % 10 "v<i>": the base after k changes is known from k alone.
void Changer(TBaseXiUTI& ABase, const std::vector<uint32_t>& AServeurs, int AChangement)
{
    const uint32_t numero = AServeurs[size_t(AChangement % NombreServeurs)];
    TypeServeurDonnees serveur;
    ABase.XiServeurDonnees()->GetArticle(numero, serveur);
    serveur.NomPublie = Valeur(AChangement);
    ABase.XiServeurDonnees()->ModifierArticle(numero, serveur);
}

std::vector<uint32_t> ServeursParGuid(TBaseXiUTI& ABase)
{
    std::vector<uint32_t> numeros(NombreServeurs, 0);
    for (uint32_t numero : ABase.XiServeurDonnees()->ListeNumeros()) {
        TypeServeurDonnees serveur;
        ABase.XiServeurDonnees()->GetArticle(numero, serveur);
        numeros[size_t(serveur.GUID.mid(1).chopped(1).toInt())] = numero;
    }
    return numeros;
}

// The number of changes the base holds; -1 when its content is no state reached by changes.
int ChangementsContenus(TBaseXiUTI& ABase)
{
    if (ABase.XiServeurDonnees()->NombreArticles() != NombreServeurs)
        return -1;
    std::vector<int> valeurs;
    int dernier = -1;
    for (uint32_t numero : ServeursParGuid(ABase)) {
        if (numero == 0)
            return -1;
        TypeServeurDonnees serveur;
        ABase.XiServeurDonnees()->GetArticle(numero, serveur);
        const int valeur = serveur.NomPublie.isEmpty() ? -1 : serveur.NomPublie.mid(1).toInt();
        valeurs.push_back(valeur);
        dernier = std::max(dernier, valeur);
    }
    const int changements = dernier + 1;
    for (int j = 0; j < NombreServeurs; ++j) {
        // The last change i < k with i % 10 == j, or none.
        const int attendu =
            changements - 1 - ((changements - 1 - j) % NombreServeurs + NombreServeurs) % NombreServeurs;
        if (valeurs[size_t(j)] != (attendu >= 0 && attendu % NombreServeurs == j ? attendu : -1))
            return -1;
    }
    return changements;
}

// Runs in the child: opens the base, makes changes from ADebut on, and writes the number of each
// change that returned; never returns. The tail is compacted every few changes, on another
// thread with AEnFond.
[[noreturn]] void Ecrivain(const QString& ANom, int ADebut, int ATube, bool AEnFond)
{
    int code = 0;
    try {
        PaireUTI paire;
        TypeReglagesEcritureBaseUTI reglages;
        reglages.PlancherQueueOctets = 0;
        reglages.SeuilCompactageEnFond = AEnFond ? 0 : -1;
        paire.Base->SetReglagesEcriture(reglages);
        Ref<IErreur> erreur;
        paire.Base->Ouvrir(ANom, {}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
        if (!paire.Base->EstChargee() || !paire.Base->AjouteCommandes())
            ::_exit(4);
        const std::vector<uint32_t> serveurs = ServeursParGuid(*paire.BaseXi);
        for (int i = ADebut;; ++i) {
            Changer(*paire.BaseXi, serveurs, i);
            if (::write(ATube, &i, sizeof i) != sizeof i)
                ::_exit(5);
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().toUtf8().constData());
        code = 3;
    } catch (...) {
        code = 3;
    }
    ::_exit(code);
}

// Without or with the compaction's image written on another thread, whose new file a later
// change puts in place.
class EcritureJournalInterrompue : public ::testing::TestWithParam<bool>
{};

TEST_P(EcritureJournalInterrompue, AKilledBaseOpensAgainWithEveryChangeThatReturned)
{
    const bool enFond = GetParam();
    // The kills in the compaction on another thread check the same order of the disk writes;
    // fewer of them keep the test's time.
    const int interruptions = enFond ? NombreInterruptions / 4 : NombreInterruptions;
    QTemporaryDir dossier;
    const QString nom = dossier.filePath(QStringLiteral("base.profils"));
    {
        PaireUTI paire;
        Ref<IErreur> erreur;
        paire.Base->Creer(nom, {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr);
        ASSERT_FALSE(erreur);
        for (int j = 0; j < NombreServeurs; ++j) {
            TypeServeurDonnees serveur;
            InitialiserArticle(serveur);
            serveur.GUID = QStringLiteral("{%1}").arg(j);
            serveur.NomSysteme = QStringLiteral("S%1").arg(j);
            paire.BaseXi->XiServeurDonnees()->CreerArticle(serveur);
        }
    }
    std::mt19937 alea(2026);
    int confirmees = 0;
    int compactages = 0;
    ino_t inode = 0;
    for (int interruption = 0; interruption < interruptions; ++interruption) {
        SCOPED_TRACE(interruption);
        int tube[2];
        ASSERT_EQ(::pipe(tube), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(tube[0]);
            Ecrivain(nom, confirmees, tube[1], enFond);
        }
        ::close(tube[1]);
        // The kill lands somewhere in the next change: its append, or the compaction that a
        // long tail (every few changes here) or a replayed one (the first change) brings.
        const int attendues = int(alea() % 4);
        int numero = 0;
        int derniere = confirmees - 1;
        for (int recues = 0; recues < attendues && ::read(tube[0], &numero, sizeof numero) == sizeof numero; ++recues)
            derniere = numero;
        ::kill(pid, SIGKILL);
        while (::read(tube[0], &numero, sizeof numero) == sizeof numero)
            derniere = numero;
        ::close(tube[0]);
        int etat = 0;
        ASSERT_EQ(::waitpid(pid, &etat, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(etat)) << "the writer stopped by itself: " << WEXITSTATUS(etat);

        PaireUTI lue;
        Ref<IErreur> erreur;
        lue.Base->Ouvrir(nom, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
        ASSERT_TRUE(lue.Base->EstChargee()) << (erreur ? erreur->GetMessage().toStdString() : std::string());
        const int contenus = ChangementsContenus(*lue.BaseXi);
        // Every change that returned, and at most the one the kill interrupted after its push
        // to the disk.
        ASSERT_GE(contenus, derniere + 1) << "a change that returned is lost";
        ASSERT_LE(contenus, derniere + 2) << "the base holds no state reached by changes";
        confirmees = contenus;
        struct stat infos
        {};
        ASSERT_EQ(::stat(QFile::encodeName(nom).constData(), &infos), 0);
        if (infos.st_ino != inode)
            ++compactages;
        inode = infos.st_ino;
    }
    // The writers compacted between the kills, not only appended. On another thread, a
    // compaction is put in place by a change after the one that started it, so how many kills
    // find a new file depends on the machine's load (loaded machines gave 23 and 9 of 250): in
    // the background it is enough that some did, the file staying whole at every kill above.
    if (enFond)
        EXPECT_GT(compactages, 0);
    else
        EXPECT_GT(compactages, interruptions / 4);
    EXPECT_GT(confirmees, interruptions);
}

INSTANTIATE_TEST_SUITE_P(Compactage, EcritureJournalInterrompue, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& A) {
                             return std::string(A.param ? "EnFond" : "EnPlace");
                         });

} // namespace
} // namespace orv
