// The manager of the running user base: the first run creates the file and the next reads it
// back, a refused opening gives the message the user can act on, and a replacement that cannot
// read the other file keeps the running base and its file.

#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "platform/stream/FileStream.h"
#include "platform/stream/Stream.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/tests/NetBaseUTIEssai.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace orv {
namespace {

class TMessagesEssai : public TObjetInterfacable, public IGestionMessageSimple
{
    ORV_INTERFACES(TObjetInterfacable, IGestionMessageSimple)
public:
    int32_t Afficher(bool, const QString& ATexte, bool, bool, QWidget*, TypeBoutonsMessage, uint8_t AGenre,
                     const QString&) override
    {
        Messages.push_back(ATexte);
        Genres.push_back(AGenre);
        return 1;
    }
    int32_t AfficherAvecDelai(const QString&, const QString&, bool, TypeBoutonsMessage, uint8_t, int32_t) override
    {
        return 0;
    }
    bool GetOptionGestion() override { return false; }
    QStringList Messages;
    std::vector<uint8_t> Genres;
};

QByteArray Contenu(const QString& AChemin)
{
    QFile fichier(AChemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

struct GestionBaseUTI : ::testing::Test
{
    QTemporaryDir Dossier;
    Ref<TMessagesEssai> Messages = CreerRef<TMessagesEssai>();
    Ref<TInstanciateurUTIEssai> Instanciateur = CreerRef<TInstanciateurUTIEssai>();

    void SetUp() override
    {
        TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID,
                                                           CreerRef<TPileGestionMessageSimple>(Messages.get()));
    }
    void TearDown() override { TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID); }

    QString Nom() const { return Dossier.filePath(QStringLiteral("gestion.profils")); }
    Ref<TGestionBaseUtilisateurs> Gestion(const QString& ANom)
    {
        Ref<TGestionBaseUtilisateurs> gestion = CreerRef<TGestionBaseUtilisateurs>(Instanciateur.get(), nullptr, nullptr, ANom);
        gestion->CreerBases();
        return gestion;
    }
    uint32_t CreerServeur(TGestionBaseUtilisateurs& AGestion, const QString& ANom)
    {
        TypeServeurDonnees serveur;
        InitialiserArticle(serveur);
        serveur.GUID = QStringLiteral("{%1}").arg(ANom);
        serveur.NomSysteme = ANom;
        return AGestion.GetBaseXiUTI()->XiServeurDonnees()->CreerArticle(serveur);
    }
};

TEST_F(GestionBaseUTI, AFirstRunCreatesTheFileAndTheNextStartReadsItBack)
{
    {
        Ref<TGestionBaseUtilisateurs> premier = Gestion(Nom());
        ASSERT_TRUE(premier->Charger(true)) << Messages->Messages.join('\n').toStdString();
        EXPECT_TRUE(QFileInfo::exists(Nom()));
        EXPECT_NE(CreerServeur(*premier, QStringLiteral("S1")), 0u);
        premier->LibererBases();
    }
    Ref<TGestionBaseUtilisateurs> second = Gestion(Nom());
    ASSERT_TRUE(second->Charger(false)) << Messages->Messages.join('\n').toStdString();
    EXPECT_EQ(NombreArticles(second->GetBaseXiUTI()->XiServeurDonnees()), 1);
    EXPECT_NE(second->GetFluxFichier(), nullptr);
    EXPECT_TRUE(Messages->Messages.isEmpty());
}

// Each refusal names what the user can act on: the bare name for a file that exists, the full
// path for a creation, always as an error notice.
TEST_F(GestionBaseUTI, ARefusedLoadShowsWhatTheUserCanActOn)
{
    {
        Ref<TGestionBaseUtilisateurs> g = Gestion(Nom());
        ASSERT_TRUE(g->Charger(false));
    }
    const QString illisible = Dossier.filePath(QStringLiteral("illisible.profils"));
    {
        QFile f(illisible);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pas une base");
    }
    const QString lectureSeule = Dossier.filePath(QStringLiteral("seule.profils"));
    ASSERT_TRUE(QFile::copy(Nom(), lectureSeule));
    ASSERT_TRUE(QFile::setPermissions(lectureSeule, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QFile bloquant(Dossier.filePath(QStringLiteral("bloquant")));
    ASSERT_TRUE(bloquant.open(QIODevice::WriteOnly));
    bloquant.close();
    const QString impossible = Dossier.filePath(QStringLiteral("bloquant/nouveau.profils"));

    // Held by another manager: the file's lock refuses the second.
    Ref<TGestionBaseUtilisateurs> occupant = Gestion(Nom());
    ASSERT_TRUE(occupant->Charger(false));

    struct Cas
    {
        QString Fichier;
        QString Debut;
    };
    const std::vector<Cas> cas = {
        {Nom(), QStringLiteral("Le fichier gestion.profils est en cours d'utilisation.")},
        {lectureSeule, QStringLiteral("Le fichier seule.profils est en lecture seule.")},
        {illisible, QStringLiteral("Lecture de la base utilisateurs illisible.profils impossible (")},
        {impossible, QStringLiteral("Lecture de la base utilisateurs %1 impossible (").arg(impossible)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Fichier.toStdString());
        Messages->Messages.clear();
        Messages->Genres.clear();
        const QByteArray avant = Contenu(c.Fichier);
        Ref<TGestionBaseUtilisateurs> g = Gestion(c.Fichier);
        EXPECT_FALSE(g->Charger(true));
        ASSERT_EQ(Messages->Messages.size(), 1);
        EXPECT_TRUE(Messages->Messages[0].startsWith(c.Debut)) << Messages->Messages[0].toStdString();
        EXPECT_EQ(Messages->Genres, std::vector<uint8_t>{GMS_NoticeErreur});
        EXPECT_EQ(Contenu(c.Fichier), avant);
    }
    EXPECT_TRUE(occupant->GetNetBase()->EstChargee());
}

TEST_F(GestionBaseUTI, AReplacementThatCannotReadTheOtherFileKeepsTheRunningBase)
{
    Ref<TGestionBaseUtilisateurs> g = Gestion(Nom());
    ASSERT_TRUE(g->Charger(false));
    CreerServeur(*g, QStringLiteral("S1"));
    const QByteArray avant = Contenu(Nom());
    const QString illisible = Dossier.filePath(QStringLiteral("autre.profils"));
    {
        QFile f(illisible);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pas une base");
    }
    try {
        g->RemplacerFichier(illisible);
        ADD_FAILURE() << "replaced by an unreadable file";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Lecture de la base utilisateurs autre.profils impossible (")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Contenu(Nom()), avant);
    ASSERT_TRUE(g->GetNetBase()->EstChargee());
    EXPECT_EQ(NombreArticles(g->GetBaseXiUTI()->XiServeurDonnees()), 1);
    // The running base still writes its file.
    EXPECT_NE(CreerServeur(*g, QStringLiteral("S2")), 0u);
    EXPECT_TRUE(g->Enregistrer());
}

TEST_F(GestionBaseUTI, AReplacementTakesTheOtherFileAndKeepsWorking)
{
    const QString autreNom = Dossier.filePath(QStringLiteral("autre.profils"));
    {
        Ref<TGestionBaseUtilisateurs> autre = Gestion(autreNom);
        ASSERT_TRUE(autre->Charger(false));
        CreerServeur(*autre, QStringLiteral("A1"));
        CreerServeur(*autre, QStringLiteral("A2"));
    }
    Ref<TGestionBaseUtilisateurs> g = Gestion(Nom());
    ASSERT_TRUE(g->Charger(false));
    CreerServeur(*g, QStringLiteral("S1"));
    EXPECT_TRUE(g->RemplacerFichier(autreNom));
    ASSERT_TRUE(g->GetNetBase()->EstChargee());
    EXPECT_EQ(NombreArticles(g->GetBaseXiUTI()->XiServeurDonnees()), 2);
    // The lock is on the new file: another manager is refused.
    Ref<TGestionBaseUtilisateurs> second = Gestion(Nom());
    EXPECT_FALSE(second->Charger(false));
    ASSERT_EQ(Messages->Messages.size(), 1);
    EXPECT_EQ(Messages->Messages[0], QStringLiteral("Le fichier gestion.profils est en cours d'utilisation."));
}

// The partial form carries the users' side (groups among them) and the server states, which
// the reader must already hold; the whole form carries the servers too.
TEST_F(GestionBaseUTI, AStreamWrittenByOneManagerIsReadBackByAnother)
{
    for (bool partiel : {false, true}) {
        SCOPED_TRACE(partiel);
        QTemporaryDir dossiers;
        Ref<TGestionBaseUtilisateurs> source = Gestion(dossiers.filePath(QStringLiteral("s.profils")));
        ASSERT_TRUE(source->Charger(false));
        if (!partiel)
            CreerServeur(*source, QStringLiteral("S1"));
        TypeGroupeUtilisateurs groupe;
        InitialiserArticle(groupe);
        groupe.Nom = QStringLiteral("Lecteurs");
        ASSERT_NE(source->GetBaseXiUTI()->XiGroupeUtilisateurs()->CreerArticle(groupe), 0u);
        TMemoryStream flux;
        source->EcrireDansFlux(&flux, partiel);

        Ref<TGestionBaseUtilisateurs> lecteur = Gestion(dossiers.filePath(QStringLiteral("l.profils")));
        ASSERT_TRUE(lecteur->Charger(false));
        ASSERT_NO_THROW(lecteur->LireDepuisFlux(&flux, partiel));
        TXiGroupeUtilisateurs* groupes = lecteur->GetBaseXiUTI()->XiGroupeUtilisateurs();
        ASSERT_EQ(NombreArticles(groupes), 1);
        EXPECT_EQ(NombreArticles(lecteur->GetBaseXiUTI()->XiServeurDonnees()), partiel ? 0 : 1);
    }
}

// A whole stream read again merges: articles the reader already held keep their numbers, new
// ones are added, those gone from the source are deleted.
TEST_F(GestionBaseUTI, ReadingAWholeStreamAgainMergesWithoutRenumbering)
{
    QTemporaryDir dossiers;
    Ref<TGestionBaseUtilisateurs> source = Gestion(dossiers.filePath(QStringLiteral("s.profils")));
    ASSERT_TRUE(source->Charger(false));
    const uint32_t s1 = CreerServeur(*source, QStringLiteral("S1"));
    ASSERT_NE(CreerServeur(*source, QStringLiteral("S2")), 0u);
    Ref<TGestionBaseUtilisateurs> lecteur = Gestion(dossiers.filePath(QStringLiteral("l.profils")));
    ASSERT_TRUE(lecteur->Charger(false));
    auto transmettre = [&] {
        TMemoryStream flux;
        source->EcrireDansFlux(&flux, false);
        lecteur->LireDepuisFlux(&flux, false);
    };
    auto numeroDe = [&](const QString& ANom) -> uint32_t {
        TXiServeurDonnees* xi = lecteur->GetBaseXiUTI()->XiServeurDonnees();
        for (uint32_t n = 1; n <= xi->NumeroMaximum(); ++n) {
            TypeServeurDonnees s;
            if (xi->TryGetArticle(n, s) && s.NomSysteme == ANom)
                return n;
        }
        return 0;
    };
    transmettre();
    const uint32_t lu2 = numeroDe(QStringLiteral("S2"));
    ASSERT_NE(lu2, 0u);
    source->GetBaseXiUTI()->XiServeurDonnees()->SupprimerArticle(s1);
    CreerServeur(*source, QStringLiteral("S3"));
    transmettre();
    EXPECT_EQ(numeroDe(QStringLiteral("S1")), 0u);
    EXPECT_EQ(numeroDe(QStringLiteral("S2")), lu2);
    EXPECT_NE(numeroDe(QStringLiteral("S3")), 0u);
    EXPECT_EQ(NombreArticles(lecteur->GetBaseXiUTI()->XiServeurDonnees()), 2);
}

// Another process holding the file refuses this one with the message the user can act on, and
// the file keeps its bytes; once that process ends, the file opens here.
TEST_F(GestionBaseUTI, AControllerInAnotherProcessHoldingTheFileRefusesThisOne)
{
    {
        Ref<TGestionBaseUtilisateurs> g = Gestion(Nom());
        ASSERT_TRUE(g->Charger(false));
        CreerServeur(*g, QStringLiteral("S1"));
    }
    const QByteArray avant = Contenu(Nom());
    int pret[2], fin[2];
    ASSERT_EQ(::pipe(pret), 0);
    ASSERT_EQ(::pipe(fin), 0);
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
        ::close(pret[0]);
        ::close(fin[1]);
        char etat = 'E';
        // Never freed: the file stays held until the process ends.
        Ref<TGestionBaseUtilisateurs> g;
        try {
            g = Gestion(Nom());
            if (g->Charger(false))
                etat = 'P';
        } catch (...) {
            // Told to the parent as a failed load.
        }
        if (::write(pret[1], &etat, 1) != 1)
            ::_exit(3);
        char c = 0;
        (void)!::read(fin[0], &c, 1);
        ::_exit(etat == 'P' ? 0 : 1);
    }
    ::close(pret[1]);
    ::close(fin[0]);
    char etat = 0;
    ASSERT_EQ(::read(pret[0], &etat, 1), 1);
    ::close(pret[0]);
    ASSERT_EQ(etat, 'P') << "the other process could not load the file";

    Ref<TGestionBaseUtilisateurs> ici = Gestion(Nom());
    EXPECT_FALSE(ici->Charger(true));
    EXPECT_EQ(Messages->Messages, QStringList{QStringLiteral("Le fichier gestion.profils est en cours d'utilisation.")});
    EXPECT_EQ(Contenu(Nom()), avant);

    ::close(fin[1]);
    int statut = 0;
    ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
    ici->CreerBases();
    ASSERT_TRUE(ici->Charger(false));
    EXPECT_EQ(NombreArticles(ici->GetBaseXiUTI()->XiServeurDonnees()), 1);
}

// The copy of the other file fails wherever the disk gives up: the running file keeps its
// bytes, no temporary is left beside it, and the running base is read again from it and goes
// on writing.
TEST_F(GestionBaseUTI, AReplacementWhoseCopyFailsKeepsTheRunningFileAndBase)
{
    const QString autreNom = Dossier.filePath(QStringLiteral("autre.profils"));
    {
        Ref<TGestionBaseUtilisateurs> autre = Gestion(autreNom);
        ASSERT_TRUE(autre->Charger(false));
        for (const char* nom : {"A1", "A2", "A3"})
            CreerServeur(*autre, QString::fromLatin1(nom));
    }
    const int64_t taille = QFileInfo(autreNom).size();
    // The servers of a file's bytes, read by a manager of their own.
    auto ServeursDe = [this](const QByteArray& AOctets) {
        QTemporaryDir ailleurs;
        const QString copie = ailleurs.filePath(QStringLiteral("copie.profils"));
        QFile fichier(copie);
        QStringList noms;
        if (!fichier.open(QIODevice::WriteOnly) || fichier.write(AOctets) != AOctets.size())
            return noms;
        fichier.close();
        Ref<TGestionBaseUtilisateurs> lecteur = Gestion(copie);
        if (!lecteur->Charger(false))
            return noms;
        TXiServeurDonnees* serveurs = lecteur->GetBaseXiUTI()->XiServeurDonnees();
        for (const uint32_t n : serveurs->ListeNumeros()) {
            TypeServeurDonnees serveur;
            serveurs->GetArticle(n, serveur);
            noms << serveur.NomSysteme;
        }
        return noms;
    };
    struct Cas
    {
        const char* Panne;
        TypePanneDisque Disque;
    };
    const std::vector<Cas> cas = {
        {"no byte written", {.OctetsAvantEchec = 0, .Code = ENOSPC}},
        {"cut half-way", {.OctetsAvantEchec = taille / 2, .Code = ENOSPC}},
        {"flush refused", {.EchecSynchronisation = true, .Code = EIO}},
        {"size change refused", {.EchecTaille = true, .Code = EIO}},
    };
    Ref<TGestionBaseUtilisateurs> g = Gestion(Nom());
    ASSERT_TRUE(g->Charger(false));
    CreerServeur(*g, QStringLiteral("S1"));
    const QStringList fichiers =
        QDir(Dossier.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Panne);
        const QByteArray avant = Contenu(Nom());
        bool leve = false;
        {
            TPanneDisque panne(c.Disque);
            try {
                g->RemplacerFichier(autreNom);
            } catch (const Exception&) {
                leve = true;
            }
        }
        EXPECT_TRUE(leve) << "a failed copy answered success";
        // The reload may fold the changes appended to the file into a whole new one: the same
        // base, in other bytes.
        if (Contenu(Nom()) != avant) {
            EXPECT_EQ(ServeursDe(Contenu(Nom())), QStringList{QStringLiteral("S1")});
        }
        EXPECT_EQ(QDir(Dossier.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  fichiers);
        ASSERT_TRUE(g->GetNetBase()->EstChargee());
        EXPECT_EQ(NombreArticles(g->GetBaseXiUTI()->XiServeurDonnees()), 1);
    }
    EXPECT_NE(CreerServeur(*g, QStringLiteral("S2")), 0u);
    EXPECT_TRUE(g->Enregistrer());
    EXPECT_NE(Contenu(Nom()), QByteArray());
}

// A controller killed while it replaces its file: whatever the moment, the file opens again
// and holds the old base or the new one whole.
TEST_F(GestionBaseUTI, AControllerKilledDuringAReplacementLeavesTheOldOrTheNewFile)
{
    // One base per server count: 1 (the running one), 2 and 3 (the two it is replaced by in turn).
    const QStringList autres = {Dossier.filePath(QStringLiteral("deux.profils")),
                                Dossier.filePath(QStringLiteral("trois.profils"))};
    for (int i = 0; i < 2; ++i) {
        Ref<TGestionBaseUtilisateurs> autre = Gestion(autres[i]);
        ASSERT_TRUE(autre->Charger(false));
        for (int s = 0; s < i + 2; ++s)
            CreerServeur(*autre, QStringLiteral("B%1S%2").arg(i).arg(s));
    }
    {
        Ref<TGestionBaseUtilisateurs> g = Gestion(Nom());
        ASSERT_TRUE(g->Charger(false));
        CreerServeur(*g, QStringLiteral("S1"));
    }
    std::mt19937 alea(2026);
    for (int interruption = 0; interruption < 30; ++interruption) {
        SCOPED_TRACE(interruption);
        int tube[2];
        ASSERT_EQ(::pipe(tube), 0);
        const pid_t enfant = ::fork();
        ASSERT_GE(enfant, 0);
        if (enfant == 0) {
            ::close(tube[0]);
            try {
                Ref<TGestionBaseUtilisateurs> g = Gestion(Nom());
                if (!g->Charger(false))
                    ::_exit(4);
                for (int i = 0;; ++i) {
                    g->RemplacerFichier(autres[i % 2]);
                    if (::write(tube[1], &i, sizeof i) != sizeof i)
                        ::_exit(5);
                }
            } catch (...) {
                // Told to the parent by the exit code.
            }
            ::_exit(3);
        }
        ::close(tube[1]);
        // The kill lands somewhere in the next replacement.
        const int attendues = int(alea() % 3);
        int numero = 0;
        for (int recues = 0; recues < attendues && ::read(tube[0], &numero, sizeof numero) == sizeof numero; ++recues) {
        }
        ::kill(enfant, SIGKILL);
        ::close(tube[0]);
        int statut = 0;
        ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
        ASSERT_TRUE(WIFSIGNALED(statut)) << "the replacing process stopped by itself: " << WEXITSTATUS(statut);

        Ref<TGestionBaseUtilisateurs> lue = Gestion(Nom());
        ASSERT_TRUE(lue->Charger(false)) << Messages->Messages.join('\n').toStdString();
        TXiServeurDonnees* serveurs = lue->GetBaseXiUTI()->XiServeurDonnees();
        const int nombre = NombreArticles(serveurs);
        ASSERT_GE(nombre, 1);
        ASSERT_LE(nombre, 3);
        // Every server of the one base its count names.
        for (const uint32_t n : serveurs->ListeNumeros()) {
            TypeServeurDonnees serveur;
            serveurs->GetArticle(n, serveur);
            if (nombre == 1)
                EXPECT_EQ(serveur.NomSysteme, QStringLiteral("S1"));
            else
                EXPECT_TRUE(serveur.NomSysteme.startsWith(QStringLiteral("B%1S").arg(nombre - 2)))
                    << serveur.NomSysteme.toStdString();
        }
    }
}

// Only the built-in users count, and only while their password is empty.
TEST_F(GestionBaseUTI, BuiltInUsersWithoutAPasswordAreNamed)
{
    Ref<TGestionBaseUtilisateurs> g = Gestion(Nom());
    ASSERT_TRUE(g->Charger(false));
    TXiUtilisateur* utilisateurs = g->GetBaseXiUTI()->XiUtilisateur();
    auto creer = [&](const char16_t* ANom, TypeGenreUtilisateur AGenre, const QString& AMotDePasse) {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.Nom = QString::fromUtf16(ANom);
        u.GenreUtilisateur = AGenre;
        u.LoginUtilisateur.SetEnClair(QString::fromUtf16(ANom));
        if (!AMotDePasse.isEmpty())
            u.MotDePasse.SetEnClair(AMotDePasse);
        return utilisateurs->CreerArticle(u);
    };
    EXPECT_TRUE(UtilisateursIntegresSansMotDePasse(*g->GetBaseXiUTI()).isEmpty());
    ASSERT_NE(creer(u"Superviseur", TypeGenreUtilisateur::GU_SuperUtilisateur, QString()), 0u);
    ASSERT_NE(creer(u"Invité", TypeGenreUtilisateur::GU_Invite, QStringLiteral("secret")), 0u);
    ASSERT_NE(creer(u"Standard", TypeGenreUtilisateur::GU_Standard, QString()), 0u);
    EXPECT_EQ(UtilisateursIntegresSansMotDePasse(*g->GetBaseXiUTI()), QStringList{QStringLiteral("Superviseur")});
}

} // namespace
} // namespace orv
