// The manager of the running user base: the first run creates the file and the next reads it
// back, a refused opening gives the message the user can act on, and a replacement that cannot
// read the other file keeps the running base and its file.

#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "platform/stream/Stream.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/tests/NetBaseUTIEssai.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
