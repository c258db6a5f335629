// The manager of the running user base: the first run creates the file and the next reads it
// back, a refused opening gives the message the user can act on, and a replacement that cannot
// read the other file keeps the running base and its file.

#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "platform/stream/FileStream.h"
#include "platform/stream/Stream.h"
#include "platform/tests/EcrivainInterrompuEssai.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/tests/NetBaseUTIEssai.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv {
namespace {

class TMessagesEssaiGestionBaseUtilisateurs : public TObjetInterfacable, public IGestionMessageSimple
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

QByteArray ContenuGestionBaseUtilisateurs(const QString& AChemin)
{
    QFile fichier(AChemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

struct GestionBaseUTI : ::testing::Test
{
    QTemporaryDir Dossier;
    Ref<TMessagesEssaiGestionBaseUtilisateurs> Messages = CreerRef<TMessagesEssaiGestionBaseUtilisateurs>();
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
        Ref<TGestionBaseUtilisateurs> gestion =
            CreerRef<TGestionBaseUtilisateurs>(Instanciateur.get(), nullptr, nullptr, ANom);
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

// The start writes the file again only to convert it: a file already in the current image is
// left as it is (same file, same bytes, which are what a full write would make of it), a file
// with a tail of commands is compacted into a new image.
TEST_F(GestionBaseUTI, AStartRewritesTheFileOnlyWhenItIsNotTheCurrentImage)
{
    const auto inode = [](const QString& AChemin) {
        struct stat etat
        {};
        return ::stat(QFile::encodeName(AChemin).constData(), &etat) == 0 ? etat.st_ino : ino_t(0);
    };
    const QString queue = Dossier.filePath(QStringLiteral("avec-queue.profils"));
    {
        Ref<TGestionBaseUtilisateurs> premier = Gestion(Nom());
        ASSERT_TRUE(premier->Charger(true)) << Messages->Messages.join('\n').toStdString();
        EXPECT_NE(CreerServeur(*premier, QStringLiteral("S1")), 0u);
        premier->LibererBases();
    }
    const QByteArray image = Contenu(Nom());
    const ino_t avant = inode(Nom());
    {
        Ref<TGestionBaseUtilisateurs> second = Gestion(Nom());
        ASSERT_TRUE(second->Charger(true)) << Messages->Messages.join('\n').toStdString();
        EXPECT_EQ(inode(Nom()), avant);
        EXPECT_EQ(Contenu(Nom()), image);
        EXPECT_EQ(NombreArticles(second->GetBaseXiUTI()->XiServeurDonnees()), 1);
        // What the skipped write would have made is the file as it is.
        ASSERT_TRUE(second->Enregistrer());
        EXPECT_EQ(Contenu(Nom()), image);
        EXPECT_NE(inode(Nom()), avant);

        // A change appended to the file: the copy taken before the close keeps it as a tail.
        second->GetNetBase()->SetPolitiqueEcriture(CreerRef<TPolitiqueEcritureJournal>().get());
        EXPECT_NE(CreerServeur(*second, QStringLiteral("S2")), 0u);
        ASSERT_GT(Contenu(Nom()).size(), image.size());
        ASSERT_TRUE(QFile::copy(Nom(), queue));
        second->LibererBases();
    }
    {
        Ref<TGestionBaseUtilisateurs> troisieme = Gestion(queue);
        const QByteArray avecQueue = Contenu(queue);
        const ino_t inodeQueue = inode(queue);
        ASSERT_TRUE(troisieme->Charger(true)) << Messages->Messages.join('\n').toStdString();
        EXPECT_EQ(NombreArticles(troisieme->GetBaseXiUTI()->XiServeurDonnees()), 2);
        EXPECT_NE(inode(queue), inodeQueue);
        EXPECT_NE(Contenu(queue), avecQueue);
    }
    EXPECT_TRUE(Messages->Messages.isEmpty()) << Messages->Messages.join('\n').toStdString();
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
        const QByteArray avant = ContenuGestionBaseUtilisateurs(c.Fichier);
        Ref<TGestionBaseUtilisateurs> g = Gestion(c.Fichier);
        EXPECT_FALSE(g->Charger(true));
        ASSERT_EQ(Messages->Messages.size(), 1);
        EXPECT_TRUE(Messages->Messages[0].startsWith(c.Debut)) << Messages->Messages[0].toStdString();
        EXPECT_EQ(Messages->Genres, std::vector<uint8_t>{GMS_NoticeErreur});
        EXPECT_EQ(ContenuGestionBaseUtilisateurs(c.Fichier), avant);
    }
    EXPECT_TRUE(occupant->GetNetBase()->EstChargee());
}

TEST_F(GestionBaseUTI, AReplacementThatCannotReadTheOtherFileKeepsTheRunningBase)
{
    Ref<TGestionBaseUtilisateurs> g = Gestion(Nom());
    ASSERT_TRUE(g->Charger(false));
    CreerServeur(*g, QStringLiteral("S1"));
    const QByteArray avant = ContenuGestionBaseUtilisateurs(Nom());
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
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("Lecture de la base utilisateurs autre.profils impossible (")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(ContenuGestionBaseUtilisateurs(Nom()), avant);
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

// Every article of a base with its number, references as idents, servers with their states:
// two bases print alike when they hold the same articles under the same numbers.
QStringList ContenuNumerote(TBaseXiUTI& ABase)
{
    QStringList lignes;
    auto ident = [](auto* ATable, uint32_t ANumero) { return ANumero ? ATable->IdentParNumero(ANumero) : 0u; };
    for (const uint32_t n : ABase.XiOrpheal()->ListeNumeros()) {
        TypeOrpheal compte;
        ABase.XiOrpheal()->GetArticle(n, compte);
        lignes << QStringLiteral("compte %1 #%2 %3").arg(compte.Ident).arg(n).arg(compte.Email);
    }
    for (const uint32_t n : ABase.XiGroupeUtilisateurs()->ListeNumeros()) {
        TypeGroupeUtilisateurs groupe;
        ABase.XiGroupeUtilisateurs()->GetArticle(n, groupe);
        lignes << QStringLiteral("groupe %1 #%2 %3").arg(groupe.Ident).arg(n).arg(groupe.Nom);
    }
    for (const uint32_t n : ABase.XiUtilisateur()->ListeNumeros()) {
        TypeUtilisateur u;
        ABase.XiUtilisateur()->GetArticle(n, u);
        lignes << QStringLiteral("utilisateur %1 #%2 %3 compte %4")
                      .arg(u.Ident)
                      .arg(n)
                      .arg(u.Nom)
                      .arg(ident(ABase.XiOrpheal(), u.NumeroOrpheal));
    }
    for (const uint32_t n : ABase.XiServeurDonnees()->ListeNumeros()) {
        TypeServeurDonnees s;
        ABase.XiServeurDonnees()->GetArticle(n, s);
        lignes << QStringLiteral("donnees %1 #%2 %3 etat %4").arg(s.Ident).arg(n).arg(s.NomSysteme).arg(int(s.Etat));
    }
    for (const uint32_t n : ABase.XiServeurSecondaire()->ListeNumeros()) {
        TypeServeurSecondaire s;
        ABase.XiServeurSecondaire()->GetArticle(n, s);
        lignes << QStringLiteral("secondaire %1 #%2 %3 de %4 etat %5")
                      .arg(s.Ident)
                      .arg(n)
                      .arg(s.NomPublie)
                      .arg(ident(ABase.XiServeurDonnees(), s.NumeroServeurDonnees))
                      .arg(int(s.Etat));
    }
    for (const uint32_t n : ABase.XiAffectationUtilisateur()->ListeNumeros()) {
        TypeAffectationUtilisateur a;
        ABase.XiAffectationUtilisateur()->GetArticle(n, a);
        lignes << QStringLiteral("affectation %1 #%2 serveur %3 groupe %4 utilisateur %5")
                      .arg(a.Ident)
                      .arg(n)
                      .arg(ident(ABase.XiServeurDonnees(), a.NumeroServeurDonnees))
                      .arg(ident(ABase.XiGroupeUtilisateurs(), a.NumeroGroupeUtilisateurs))
                      .arg(ident(ABase.XiUtilisateur(), a.NumeroUtilisateur));
    }
    return lignes;
}

// A base with something in every table: two data servers (the first in service), a publication
// server of the first, an account, groups, users and their assignments to both servers.
struct BaseComplete
{
    explicit BaseComplete(TBaseXiUTI& ABase) : Base(ABase) {}
    TBaseXiUTI& Base;

    uint32_t Serveur(const QString& ANom, TypeEtatServeur AEtat = TypeEtatServeur::ES_Arrete)
    {
        TypeServeurDonnees serveur;
        InitialiserArticle(serveur);
        serveur.GUID = QStringLiteral("{%1}").arg(ANom);
        serveur.NomSysteme = ANom;
        serveur.Etat = AEtat;
        return Base.XiServeurDonnees()->CreerArticle(serveur);
    }
    uint32_t Groupe(const QString& ANom)
    {
        TypeGroupeUtilisateurs groupe;
        InitialiserArticle(groupe);
        groupe.Nom = ANom;
        return Base.XiGroupeUtilisateurs()->CreerArticle(groupe);
    }
    uint32_t Utilisateur(const QString& ALogin, uint32_t ACompte = 0)
    {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = essai_uti::Login(ALogin);
        u.Nom = ALogin;
        u.NumeroOrpheal = ACompte;
        return Base.XiUtilisateur()->CreerArticle(u);
    }
    uint32_t Affectation(uint32_t AServeur, uint32_t AGroupe, uint32_t AUtilisateur)
    {
        TypeAffectationUtilisateur a;
        InitialiserArticle(a);
        a.NumeroServeurDonnees = AServeur;
        a.NumeroGroupeUtilisateurs = AGroupe;
        a.NumeroUtilisateur = AUtilisateur;
        return Base.XiAffectationUtilisateur()->CreerArticle(a);
    }
    void Remplir()
    {
        const uint32_t s1 = Serveur(QStringLiteral("S1"), TypeEtatServeur::ES_EnService);
        const uint32_t s2 = Serveur(QStringLiteral("S2"));
        TypeServeurSecondaire publication;
        InitialiserArticle(publication);
        publication.GUID = QStringLiteral("{P1}");
        publication.NomPublie = QStringLiteral("P1");
        publication.NumeroServeurDonnees = s1;
        publication.Etat = TypeEtatServeur::ES_Lance;
        ASSERT_NE(Base.XiServeurSecondaire()->CreerArticle(publication), 0u);
        TypeOrpheal compte;
        InitialiserArticle(compte);
        compte.Email = QStringLiteral("a@exemple.fr");
        const uint32_t c = Base.XiOrpheal()->CreerArticle(compte);
        const uint32_t lecteurs = Groupe(QStringLiteral("Lecteurs"));
        const uint32_t redacteurs = Groupe(QStringLiteral("Redacteurs"));
        const uint32_t alice = Utilisateur(QStringLiteral("alice"), c);
        const uint32_t bruno = Utilisateur(QStringLiteral("bruno"));
        ASSERT_NE(Affectation(s1, lecteurs, alice), 0u);
        ASSERT_NE(Affectation(s2, redacteurs, alice), 0u);
        ASSERT_NE(Affectation(s1, redacteurs, bruno), 0u);
    }
};

// The users part carries everything but the servers, which the reader holds already, and the
// servers' states. Read into a base holding the same servers, the reader ends with the
// writer's users, groups, accounts and assignments, the articles it held keeping their
// numbers, its own servers and the writer's states; read again after changes on the writer's
// side (made after the file was written, so they travel as the file's tail), the same.
TEST_F(GestionBaseUTI, AUsersPartIsReadIntoABaseHoldingTheSameServers)
{
    QTemporaryDir dossiers;
    Ref<TGestionBaseUtilisateurs> source = Gestion(dossiers.filePath(QStringLiteral("s.profils")));
    ASSERT_TRUE(source->Charger(false));
    BaseComplete ecrivain(*source->GetBaseXiUTI());
    ecrivain.Remplir();
    Ref<TGestionBaseUtilisateurs> lecteur = Gestion(dossiers.filePath(QStringLiteral("l.profils")));
    ASSERT_TRUE(lecteur->Charger(false));
    auto transmettre = [&](bool APartiel) {
        TMemoryStream flux;
        source->EcrireDansFlux(&flux, APartiel);
        lecteur->LireDepuisFlux(&flux, APartiel);
    };
    // The servers first, as a whole base brings them.
    transmettre(false);
    ASSERT_EQ(ContenuNumerote(*lecteur->GetBaseXiUTI()), ContenuNumerote(*source->GetBaseXiUTI()));

    TBaseXiUTI& s = *source->GetBaseXiUTI();
    // Changes on the users' side and in the servers' states, none to the servers themselves.
    const uint32_t claire = ecrivain.Utilisateur(QStringLiteral("claire"));
    const uint32_t s2 = s.XiServeurDonnees()->ListeNumeros()[1];
    ASSERT_NE(ecrivain.Affectation(s2, ecrivain.Groupe(QStringLiteral("Nouveaux")), claire), 0u);
    const uint32_t bruno = s.XiUtilisateur()->ListeNumeros()[1];
    for (const uint32_t n : s.XiAffectationUtilisateur()->ListeNumeros()) {
        TypeAffectationUtilisateur a;
        s.XiAffectationUtilisateur()->GetArticle(n, a);
        if (a.NumeroUtilisateur == bruno)
            s.XiAffectationUtilisateur()->SupprimerArticle(n);
    }
    s.XiUtilisateur()->SupprimerArticle(bruno);
    TypeServeurDonnees donnees;
    s.XiServeurDonnees()->GetArticle(s2, donnees);
    donnees.Etat = TypeEtatServeur::ES_Lance;
    s.XiServeurDonnees()->ModifierArticle(s2, donnees);

    const QStringList avant = ContenuNumerote(*lecteur->GetBaseXiUTI());
    ASSERT_NO_THROW(transmettre(true));
    const QStringList apres = ContenuNumerote(*lecteur->GetBaseXiUTI());
    EXPECT_EQ(apres, ContenuNumerote(s));
    // Kept numbers: every line of the reader's that is still in the writer's is unchanged.
    for (const QString& ligne : avant) {
        if (!ligne.contains(QStringLiteral("bruno")) && !ligne.startsWith(QStringLiteral("affectation")) &&
            !ligne.startsWith(QStringLiteral("donnees"))) {
            EXPECT_TRUE(apres.contains(ligne)) << ligne.toStdString();
        }
    }

    // The same stream read again changes nothing.
    ASSERT_NO_THROW(transmettre(true));
    EXPECT_EQ(ContenuNumerote(*lecteur->GetBaseXiUTI()), apres);
}

// A reader whose servers are not the writer's gets a clear error and keeps its base, in memory
// and on disk: fewer servers, more, or as many under other idents.
TEST_F(GestionBaseUTI, AUsersPartForOtherServersIsRefusedAndChangesNothing)
{
    QTemporaryDir dossiers;
    Ref<TGestionBaseUtilisateurs> source = Gestion(dossiers.filePath(QStringLiteral("s.profils")));
    ASSERT_TRUE(source->Charger(false));
    BaseComplete(*source->GetBaseXiUTI()).Remplir();
    TMemoryStream flux;
    source->EcrireDansFlux(&flux, true);

    struct Cas
    {
        const char* Nom;
        std::function<void(BaseComplete&)> Preparer;
    };
    const std::vector<Cas> cas = {
        {"no server", [](BaseComplete&) {}},
        {"one server fewer", [](BaseComplete& B) { B.Serveur(QStringLiteral("S1")); }},
        {"one server more",
         [](BaseComplete& B) {
             B.Serveur(QStringLiteral("S1"));
             B.Serveur(QStringLiteral("S2"));
             B.Serveur(QStringLiteral("S3"));
         }},
        {"same count, other idents",
         [](BaseComplete& B) {
             // Idents are given in creation order: burn the writer's two first.
             const uint32_t a = B.Serveur(QStringLiteral("X1"));
             const uint32_t b = B.Serveur(QStringLiteral("X2"));
             B.Base.XiServeurDonnees()->SupprimerArticle(a);
             B.Base.XiServeurDonnees()->SupprimerArticle(b);
             B.Serveur(QStringLiteral("S1"));
             B.Serveur(QStringLiteral("S2"));
             TypeServeurSecondaire publication;
             InitialiserArticle(publication);
             publication.GUID = QStringLiteral("{P1}");
             publication.NomPublie = QStringLiteral("P1");
             publication.NumeroServeurDonnees = B.Base.XiServeurDonnees()->ListeNumeros()[0];
             B.Base.XiServeurSecondaire()->CreerArticle(publication);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        QTemporaryDir ailleurs;
        const QString nom = ailleurs.filePath(QStringLiteral("l.profils"));
        Ref<TGestionBaseUtilisateurs> lecteur = Gestion(nom);
        ASSERT_TRUE(lecteur->Charger(false));
        BaseComplete base(*lecteur->GetBaseXiUTI());
        c.Preparer(base);
        const uint32_t u = base.Utilisateur(QStringLiteral("zoe"));
        const TCardinalDynArray serveurs = lecteur->GetBaseXiUTI()->XiServeurDonnees()->ListeNumeros();
        const uint32_t z = base.Groupe(QStringLiteral("Z"));
        if (serveurs.Length() > 0)
            base.Affectation(serveurs[0], z, u);
        const QStringList avant = ContenuNumerote(*lecteur->GetBaseXiUTI());
        const QByteArray fichier = ContenuGestionBaseUtilisateurs(nom);
        try {
            lecteur->LireDepuisFlux(&flux, true);
            ADD_FAILURE() << "read into a base with other servers";
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
        EXPECT_EQ(ContenuNumerote(*lecteur->GetBaseXiUTI()), avant);
        EXPECT_EQ(ContenuGestionBaseUtilisateurs(nom), fichier);
    }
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
    const QByteArray avant = ContenuGestionBaseUtilisateurs(Nom());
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
    EXPECT_EQ(Messages->Messages,
              QStringList{QStringLiteral("Le fichier gestion.profils est en cours d'utilisation.")});
    EXPECT_EQ(ContenuGestionBaseUtilisateurs(Nom()), avant);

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
        const QByteArray avant = ContenuGestionBaseUtilisateurs(Nom());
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
        if (ContenuGestionBaseUtilisateurs(Nom()) != avant) {
            EXPECT_EQ(ServeursDe(ContenuGestionBaseUtilisateurs(Nom())), QStringList{QStringLiteral("S1")});
        }
        EXPECT_EQ(QDir(Dossier.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  fichiers);
        ASSERT_TRUE(g->GetNetBase()->EstChargee());
        EXPECT_EQ(NombreArticles(g->GetBaseXiUTI()->XiServeurDonnees()), 1);
    }
    EXPECT_NE(CreerServeur(*g, QStringLiteral("S2")), 0u);
    EXPECT_TRUE(g->Enregistrer());
    EXPECT_NE(ContenuGestionBaseUtilisateurs(Nom()), QByteArray());
}

// A controller killed while it replaces its file, at each of its disk operations in turn: the
// file opens again and holds the old base or the new one whole, and the next replacement works.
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
    // The running base in a folder of its own, put back before each run, so that every run makes
    // the same operations and nothing a kill left there reaches the next one.
    const QString dossierBase = Dossier.filePath(QStringLiteral("enService"));
    const QString base = dossierBase + QStringLiteral("/gestion.profils");
    auto remettreBase = [&] {
        return QDir(dossierBase).removeRecursively() && QDir().mkpath(dossierBase) && QFile::copy(Nom(), base);
    };
    // Two replacements, the second one over a file that a replacement wrote.
    auto remplacer = [&](const std::function<void(int)>& AConfirmer) {
        Ref<TGestionBaseUtilisateurs> g = Gestion(base);
        if (!g->Charger(false))
            throw Exception(QStringLiteral("the running base does not load"));
        for (int i = 0; i < 2; ++i) {
            g->RemplacerFichier(autres[i]);
            AConfirmer(i);
        }
    };
    ASSERT_TRUE(remettreBase());
    const std::vector<TypePointInterruption> points = PointsInterruptionEssai(base, [&] { remplacer([](int) {}); });
    ASSERT_FALSE(points.empty());

    for (const TypePointInterruption& point : points) {
        SCOPED_TRACE(
            testing::Message() << (point.Genre == TypeOperationDisque::TypeGenre::Ecriture ? "write " : "push ")
                               << point.Rang << (point.FichierSuivi ? " of the base" : " of another file")
                               << (point.Coupee ? ", cut" : ""));
        ASSERT_TRUE(remettreBase());
        const TypeFinEcrivainEssai fin = ExecuterEcrivainInterrompuEssai(base, point, remplacer);
        ASSERT_TRUE(fin.Interrompu) << "the replacing process stopped by itself: " << fin.Code;

        Ref<TGestionBaseUtilisateurs> lue = Gestion(base);
        ASSERT_TRUE(lue->Charger(false)) << Messages->Messages.join('\n').toStdString();
        TXiServeurDonnees* serveurs = lue->GetBaseXiUTI()->XiServeurDonnees();
        const int nombre = NombreArticles(serveurs);
        // The base of the last replacement that returned, or of the one the kill interrupted.
        const int confirmes = int(fin.Confirmes.size());
        ASSERT_GE(nombre, confirmes + 1);
        ASSERT_LE(nombre, std::min(confirmes + 2, 3));
        // Every server of the one base its count names.
        for (const uint32_t n : serveurs->ListeNumeros()) {
            TypeServeurDonnees serveur;
            serveurs->GetArticle(n, serveur);
            if (nombre == 1) {
                EXPECT_EQ(serveur.NomSysteme, QStringLiteral("S1"));
            } else {
                EXPECT_TRUE(serveur.NomSysteme.startsWith(QStringLiteral("B%1S").arg(nombre - 2)))
                    << serveur.NomSysteme.toStdString();
            }
        }
        // Whatever the kill left beside the file does not stand in the way of the next one.
        ASSERT_TRUE(lue->RemplacerFichier(autres[1]));
        EXPECT_EQ(NombreArticles(lue->GetBaseXiUTI()->XiServeurDonnees()), 3);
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
