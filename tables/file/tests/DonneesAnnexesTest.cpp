/*
 * Covers two things that accompany a service call on a base. The first tests are about the annex
 * data: the caller sends either nothing or the word SIMULATION, and the receiving side opens the
 * matching transaction, runs the service in it and validates only a real call that succeeded. The
 * others are about article numbers as parameters: a number is replaced by the article's ident when
 * written and looked up again in the receiving table when read, because the same article may bear
 * different numbers in two copies of a base.
 */
#include "tables/file/GestionDonneesAnnexesBaseXi.h"
#include "tables/file/SerialisateurNumeroArticle.h"
#include "tables/file/tests/NetBaseTransEssai.h"

#include "platform/rtti/InterfaceInvocable.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/ContexteSerialisation.h"
#include "serialisation/InfoServiceInvocable.h"
#include "serialisation/SerialisationAuto.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace orv;

namespace orv {

// The last test finds the method and its parameter by the names listed here, Renommer and AGroupe,
// so a change of either must be made there too.
#define ORV_METHODES_IServiceGroupesEssai(METHODE)                                                                     \
    METHODE(ccStdCall, void, Renommer, (valeur, uint32_t, AGroupe), (const, QString, ANom))
struct IServiceGroupesEssai : IInterface
{
    ORV_INTERFACE_INVOCABLE(IServiceGroupesEssai, IInterface, "{5B1C2D3E-4F50-4617-8293-A4B5C6D7E8F9}")
};

} // namespace orv

namespace {

// Stops at the terminating zero and does not store it: an empty text gives an array of length 0,
// the annex data of a real call, and "SIMULATION" gives ten bytes.
TByteDynArray Octets(const char* ATexte)
{
    TByteDynArray octets;
    for (const char* c = ATexte; *c; ++c) {
        octets.SetLength(octets.Length() + 1);
        octets.DonneesPrivees()[octets.Length() - 1] = uint8_t(*c);
    }
    return octets;
}

// Each test gets a new base in a temporary folder. Base and Gestion are initialised from Paire, so
// Paire must stay declared ahead of them.
struct DonneesAnnexes : ::testing::Test
{
    QTemporaryDir Dossier;
    Ref<TInstanciateurBaseTransEssai> Instanciateur = CreerRef<TInstanciateurBaseTransEssai>();
    TPaireBasesTransEssai Paire{Instanciateur};
    TNetBaseTransEssai* Base = Paire.Base.get();
    Ref<TGestionDonneesAnnexesBaseXi> Gestion = CreerRef<TGestionDonneesAnnexesBaseXi>(Paire.BaseXi.get());

    // A null error means the base was created; otherwise the fatal assertion keeps the test body
    // from running without it.
    void SetUp() override { ASSERT_FALSE(CreerBaseJournalisee(Base, Dossier.filePath(QStringLiteral("base")))); }
};

// The whole content is compared: a prefix, another letter case or one byte more is refused, and
// then neither the reference nor the base holds a transaction.
TEST_F(DonneesAnnexes, OnlyNoBytesOrExactlySimulationOpenATransaction)
{
    struct Cas
    {
        const char* Nom;
        const char* Octets;
        bool Ouverte;
        bool Simulation;
    };
    const Cas cas[] = {
        {"aucun octet", "", true, false},
        {"SIMULATION", "SIMULATION", true, true},
        {"les 9 premiers octets", "SIMULATIO", false, false},
        {"en minuscules", "simulation", false, false},
        {"un octet de trop", "SIMULATIONS", false, false},
        {"autre chose", "REEL", false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ref<ITransactionBase> transaction;
        if (c.Ouverte) {
            Gestion->OuvrirTransaction(Octets(c.Octets), transaction);
            ASSERT_TRUE(transaction);
            EXPECT_EQ(transaction->EstSimulation(), c.Simulation);
            EXPECT_TRUE(Base->GetTransactionCourante());
            // Closes the transaction so that the next case starts on a base without one, which the
            // refused cases check for.
            transaction->Annuler();
        } else {
            try {
                Gestion->OuvrirTransaction(Octets(c.Octets), transaction);
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Le serveur a reçu des données dans un format inconnu"));
            }
            EXPECT_FALSE(transaction);
            EXPECT_FALSE(Base->GetTransactionCourante());
        }
    }
}

// The data follow the current transaction: none and a real one both give no bytes, and a
// simulation opened inside the real one gives the word. The two are then cancelled from the inside
// out.
TEST_F(DonneesAnnexes, TheCallingSideSendsSimulationWhileItsBaseIsInSimulation)
{
    TByteDynArray octets;
    Gestion->GetDonneesAnnexes(octets);
    EXPECT_EQ(octets.Length(), 0);
    Ref<ITransactionBase> reelle = Base->GetBaseXi()->CreerTransaction(false);
    Gestion->GetDonneesAnnexes(octets);
    EXPECT_EQ(octets.Length(), 0);
    Ref<ITransactionBase> simulation = Base->GetBaseXi()->CreerTransaction(true);
    Gestion->GetDonneesAnnexes(octets);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(octets.data()), octets.Length()), QByteArray("SIMULATION"));
    simulation->Annuler();
    reelle->Annuler();
}

// The four cases cross the kind of call with its outcome. Each uses its own name as the group's,
// so the group validated by the first case cannot be mistaken for that of a later one.
TEST_F(DonneesAnnexes, OnlyASuccessfulRealCallIsValidated)
{
    struct Cas
    {
        const char* Nom;
        const char* Octets;
        bool Echec;
        bool Valide;
    };
    const Cas cas[] = {
        {"réel réussi", "", false, true},
        {"réel en échec", "", true, false},
        {"simulé réussi", "SIMULATION", false, false},
        {"simulé en échec", "SIMULATION", true, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Base->Commits.clear();
        const QString nom = QString::fromUtf8(c.Nom);
        auto appel = [&] {
            TypeGroupeEssai groupe{0, nom};
            Base->Groupes()->CreerArticle(groupe);
            // Thrown after the creation, so there is a change for the cancellation to undo.
            if (c.Echec)
                throw Exception(QStringLiteral("échec du service"));
        };
        if (c.Echec) {
            EXPECT_THROW(ExecuterSousTransaction(Gestion.get(), Octets(c.Octets), appel), Exception);
        } else
            ExecuterSousTransaction(Gestion.get(), Octets(c.Octets), appel);
        EXPECT_FALSE(Base->GetTransactionCourante());
        EXPECT_EQ(Base->Groupes()->ParNom->Chercher(TypeGroupeEssai{0, nom}) != 0, c.Valide);
        EXPECT_EQ(Base->Commits, c.Valide ? std::vector<size_t>{1} : std::vector<size_t>{});
    }
    // Annex data of an unknown form: the service is not called at all.
    bool appele = false;
    EXPECT_THROW(ExecuterSousTransaction(Gestion.get(), Octets("X"), [&] { appele = true; }), Exception);
    EXPECT_FALSE(appele);
}

// The manager is written once and read back in three contexts: its base is the context's object
// named "BaseXi", which must be present and of the right class. A refused reading leaves the
// manager without a base.
TEST_F(DonneesAnnexes, AManagerReadBackTakesTheBaseOfItsContext)
{
    TMemoryStream flux;
    {
        TObjetPossede<TBinaryFormatter> ecriture(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
        Gestion->Serialiser(ecriture.get(), nullptr);
    }
    struct Cas
    {
        const char* Nom;
        TObject* Objet;
        bool Accepte;
    };
    TObjetPossede<TXiGroupesEssai> autre(Creer<TXiGroupesEssai>());
    // A context without the name raises its own error.
    const Cas cas[] = {
        {"la base", Paire.BaseXi.get(), true},
        {"aucun objet", nullptr, false},
        {"un objet d'une autre classe", autre.get(), false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ref<TContexteSerialisation> contexte = CreerRef<TContexteSerialisation>();
        contexte->SetObjetNomme(QStringLiteral("BaseXi"), c.Objet);
        // The same bytes serve each case, so the stream goes back to its start before a new
        // formatter reads it.
        flux.SetPosition(0);
        TObjetPossede<TBinaryFormatter> lecture(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
        lecture->SetContexte(contexte.get());
        Ref<TGestionDonneesAnnexesBaseXi> relu = CreerRef<TGestionDonneesAnnexesBaseXi>(true);
        if (c.Accepte) {
            relu->Deserialiser(lecture.get(), nullptr);
            EXPECT_EQ(relu->Base(), Paire.BaseXi.get());
        } else {
            EXPECT_THROW(relu->Deserialiser(lecture.get(), nullptr), Exception);
            EXPECT_EQ(relu->Base(), nullptr);
        }
    }
}

// Two copies of a base: the same group bears ident 12 in both, as number 1 in one and number 3
// in the other.
struct NumerosArticles : ::testing::Test
{
    TBaseEssai Source;
    TObjetPossede<TBaseXiEssai> Cible{Creer<TBaseXiEssai>()};
    uint32_t NumeroSource = 0;

    void SetUp() override
    {
        // Makes 12 the next ident. It differs from both numbers, 1 here and 3 in the target, so a
        // number written in place of the ident would be noticed.
        Source.Groupes->SetDernierIdent(11);
        TypeGroupeEssai groupe{0, QStringLiteral("Profs")};
        NumeroSource = Source.Groupes->CreerArticle(groupe);
        for (const char* nom : {"a", "b"}) {
            TypeGroupeEssai autre{0, QString::fromLatin1(nom)};
            Cible->Groupes->CreerArticle(autre);
        }
        // Set only after "a" and "b" have taken numbers 1 and 2; the copy then gets number 3 but
        // ident 12.
        Cible->Groupes->SetDernierIdent(11);
        TypeGroupeEssai copie{0, QStringLiteral("Profs")};
        ASSERT_EQ(Cible->Groupes->CreerArticle(copie), 3u);
        ASSERT_EQ(copie.ident, 12u);
    }
    // The value written by a serialiser of the source table, and read by one of the target's.
    static QByteArray Ecrire(TXiClientServeur_* ATable, uint32_t ANumero)
    {
        Ref<TSerialisateurNumeroArticle> serialisateur = CreerRef<TSerialisateurNumeroArticle>(ATable);
        TObjetPossede<TConteneurParametre> conteneur(serialisateur->CreerConteneur(QStringLiteral("p")));
        static_cast<TConteneurParametreCardinal*>(conteneur.get())->FValeur = ANumero;
        TMemoryStream flux;
        TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
        serialisateur->ConteneurVersFormateur(conteneur.get(), formateur.get(), false);
        return flux.Octets();
    }
    static uint32_t Lire(TXiClientServeur_* ATable, const QByteArray& AOctets)
    {
        Ref<TSerialisateurNumeroArticle> serialisateur = CreerRef<TSerialisateurNumeroArticle>(ATable);
        TObjetPossede<TConteneurParametre> conteneur(serialisateur->CreerConteneur(QStringLiteral("p")));
        TMemoryStream flux(AOctets);
        TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
        serialisateur->FormateurVersConteneur(conteneur.get(), formateur.get(), false);
        return static_cast<TConteneurParametreCardinal*>(conteneur.get())->FValeur;
    }
};

// Zero passes through as zero both ways and needs no article. Number 1 of the source becomes ident
// 12, 0c in four bytes with the lowest first, and comes out as number 3 in the target; the last
// line makes the return trip.
TEST_F(NumerosArticles, ANumberTravelsAsItsIdent)
{
    EXPECT_EQ(Ecrire(Source.Groupes, 0), QByteArray(4, '\0'));
    EXPECT_EQ(Lire(Cible->Groupes, QByteArray(4, '\0')), 0u);
    const QByteArray octets = Ecrire(Source.Groupes, NumeroSource);
    EXPECT_EQ(octets, QByteArray("\x0c\0\0\0", 4));
    EXPECT_EQ(Lire(Cible->Groupes, octets), 3u);
    EXPECT_EQ(Lire(Source.Groupes, Ecrire(Cible->Groupes, 3)), NumeroSource);
}

// The source has only number 1, so 7 has no article; ident 13 is one past the last given in the
// target; two bytes cannot hold the four of an ident.
TEST_F(NumerosArticles, ANumberOrAnIdentWithoutArticleIsRefused)
{
    EXPECT_THROW(Ecrire(Source.Groupes, 7), EExceptionArticleInexistant);
    EXPECT_THROW(Lire(Cible->Groupes, QByteArray("\x0d\0\0\0", 4)), EExceptionArticleInexistant);
    EXPECT_THROW(Lire(Cible->Groupes, QByteArray("\x0c\0", 2)), EReadError);
}

// The item name travels, not the table: read back in the context of another base, the serialiser
// points to that base's own groups. A base without the table, or no base, raises and leaves Table
// null.
TEST_F(NumerosArticles, TheSerialiserNamesItsTableByItsItem)
{
    Ref<TSerialisateurNumeroArticle> serialisateur = CreerRef<TSerialisateurNumeroArticle>(Source.Groupes);
    TMemoryStream flux;
    {
        TObjetPossede<TBinaryFormatter> ecriture(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
        serialisateur->Serialiser(ecriture.get(), nullptr);
    }
    EXPECT_TRUE(flux.Octets().contains("GROUPES"));
    struct Cas
    {
        const char* Nom;
        TNetBase* Base;
        bool Accepte;
    };
    TPaireBasesTransEssai autre(CreerRef<TInstanciateurBaseTransEssai>());
    Ref<IErreur> erreur;
    autre->NouvelleBase(true, erreur);
    ASSERT_FALSE(erreur);
    TNetBase sansTable;
    const Cas cas[] = {
        {"la base qui a cette table", autre.Base.get(), true},
        {"une base sans cette table", &sansTable, false},
        {"aucune base", nullptr, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ref<IContexteSerialisation> contexte(CreerRef<TContexteSerialisationNetBase>(c.Base));
        flux.SetPosition(0);
        TObjetPossede<TBinaryFormatter> lecture(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
        lecture->SetContexte(contexte.get());
        Ref<TSerialisateurNumeroArticle> relu = CreerRef<TSerialisateurNumeroArticle>(true);
        if (c.Accepte) {
            relu->Deserialiser(lecture.get(), nullptr);
            EXPECT_EQ(relu->Table(), autre->Groupes());
        } else {
            EXPECT_THROW(relu->Deserialiser(lecture.get(), nullptr), Exception);
            EXPECT_EQ(relu->Table(), nullptr);
        }
    }
}

} // namespace

namespace {

// The description is built from the interface's type information, then one parameter is given its
// serialiser by name. An unknown method and an unknown parameter of a known method are both
// refused with EArgumentException.
TEST_F(NumerosArticles, AParameterOfAServiceIsDeclaredAnArticleNumberByName)
{
    Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceGroupesEssai>>()));
    DeclarerSerialisateurNumeroArticle(description.get(), QStringLiteral("Renommer"), QStringLiteral("AGroupe"),
                                       Source.Groupes);
    auto* serialisateur =
        dynamic_cast<TSerialisateurNumeroArticle*>(description->GetInfoMethodeDeNom(QStringLiteral("Renommer"))
                                                       ->GetSerialisateurParametre(QStringLiteral("AGroupe"))
                                                       .get());
    // Null if the parameter had a serialiser of another class; fatal, since the next line uses the
    // pointer.
    ASSERT_NE(serialisateur, nullptr);
    EXPECT_EQ(serialisateur->Table(), Source.Groupes);
    EXPECT_THROW(DeclarerSerialisateurNumeroArticle(description.get(), QStringLiteral("Absente"),
                                                    QStringLiteral("AGroupe"), Source.Groupes),
                 EArgumentException);
    EXPECT_THROW(DeclarerSerialisateurNumeroArticle(description.get(), QStringLiteral("Renommer"),
                                                    QStringLiteral("Absent"), Source.Groupes),
                 EArgumentException);
}

} // namespace
