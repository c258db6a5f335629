// The user base's database file: a written base reads back into the same tables and writes the
// same bytes again; the file is written once per stored change outside a transaction and once
// at the outermost commit, never for a state-only change; a failed write reaches the caller and
// is tried again; the state blocks refuse a shifted stream before changing anything.

#include "serialisation/BinaryFormatter.h"
#include "tables/file/FichierNetBase.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/FournisseurFluxLecture.h"
#include "tables/file/InstanciateurBase.h"
#include "tables/file/NetException.h"
#include "tables/file/NetFormattersBaseUtilisateurs.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/NetTablesUTI.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {
namespace {

using essai_uti::Login;

class TInstanciateurUTIEssai : public TCustomInstanciateurBase
{
    ORV_CLASSE(TInstanciateurUTIEssai, TCustomInstanciateurBase)
public:
    TInstanciateurUTIEssai() : TCustomInstanciateurBase(false) {}
    void CreerBases(bool ATemporaire, TBaseXi*& ABaseXi, TNetBase*& ANetBase) override
    {
        ABaseXi = Creer<TBaseXiUTI>(0);
        auto* base = Creer<TNetBaseUTI>(ATemporaire ? 1u : 0u, nullptr, this, 0u, ABaseXi);
        base->DefinirVersionApplication(QStringLiteral("ORVENTA"), 1, {});
        ANetBase = base;
    }
    void GetInterlocuteur(Ref<IInterlocuteurPublication>& AInterlocuteur) override { AInterlocuteur = nullptr; }
    void CreerFichier(TNetBase* ABase, Ref<IFichierNetBase>& AFichier) override
    {
        AFichier = Ref<IFichierNetBase>(CreerRef<TNetFichierParametresUtilisateurs>(ABase, TBinaryFormatter::Classe()));
    }
    void GetListeFormatterClass(Ref<IListeNetFormatterClass>& AListe) override
    {
        AListe = Ref<IListeNetFormatterClass>(CreerRef<TListeNetFormatterClassBaseUtilisateurs>().get());
    }
};

// Counts the writes and fails them on demand; the full write does the work.
class TPolitiqueEssai : public TObjetInterfacable, public IPolitiqueEcritureBaseUTI
{
    ORV_IINTERFACE(TObjetInterfacable)
public:
    TPolitiqueEssai() : TObjetInterfacable(true) {}
    int Ecritures = 0;
    bool Echouer = false;
    void Ecrire(TNetBaseUTI& ABase) override
    {
        ++Ecritures;
        if (Echouer)
            throw EExceptionEcritureFichier(QStringLiteral("disque plein"));
        TPolitiqueEcritureComplete().Ecrire(ABase);
    }
};

struct PaireUTI
{
    PaireUTI()
    {
        TBaseXi* baseXi = nullptr;
        TNetBase* base = nullptr;
        Instanciateur->CreerBases(false, baseXi, base);
        BaseXi.reset(static_cast<TBaseXiUTI*>(baseXi));
        Base.reset(static_cast<TNetBaseUTI*>(base));
    }
    ~PaireUTI()
    {
        Base.reset();
        BaseXi.reset();
    }
    Ref<TInstanciateurUTIEssai> Instanciateur = CreerRef<TInstanciateurUTIEssai>();
    TObjetPossede<TBaseXiUTI> BaseXi;
    TObjetPossede<TNetBaseUTI> Base;
};

QByteArray OctetsEcrits(TNetBase* ABase)
{
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> destination(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    Ref<IErreur> erreur;
    ABase->Ecrire(destination.get(), nullptr, erreur);
    EXPECT_FALSE(erreur) << erreur->GetMessage().toStdString();
    return flux.Octets().mid(4);
}

void LireOctets(TNetBase* ABase, const QByteArray& AOctets, Ref<IErreur>& AErreur)
{
    TObjetPossede<TFichierReseau> ouvert(Creer<TFichierReseau>(new TMemoryStream(AOctets), TBinaryFormatter::Classe(), true));
    IFichierNetBase* fichier = ABase->GetFichier().get();
    TFichierReseau* avant = fichier->GetFichierReseau();
    fichier->SetFichierReseau(ouvert.get());
    auto remettre = qScopeGuard([&] { fichier->SetFichierReseau(avant); });
    Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
    ABase->LireEtSignaler(source.get(), nullptr, AErreur);
}

// One article in each table, every reference set.
void Remplir(TBaseXiUTI& ABase)
{
    TypeOrpheal compte;
    InitialiserArticle(compte);
    compte.Email = QStringLiteral("compte@exemple.fr");
    compte.MotDePasse.SetEnClair(QStringLiteral("secret"));
    const uint32_t numeroCompte = ABase.XiOrpheal()->CreerArticle(compte);

    TypeServeurDonnees serveur;
    InitialiserArticle(serveur);
    serveur.GUID = QStringLiteral("{0A}");
    serveur.NomSysteme = QStringLiteral("Planning");
    serveur.ParametresPublication.AdressesIPLocale = {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")};
    serveur.ParametresPublication.PortTcpEcoute = QStringLiteral("49301");
    const uint32_t numeroServeur = ABase.XiServeurDonnees()->CreerArticle(serveur);

    TypeServeurSecondaire secondaire;
    InitialiserArticle(secondaire);
    secondaire.GUID = QStringLiteral("{0B}");
    secondaire.NomPublie = QStringLiteral("web");
    secondaire.Genre = TypeGenreServeurSecondaire::GSS_Relais;
    secondaire.NumeroServeurDonnees = numeroServeur;
    ABase.XiServeurSecondaire()->CreerArticle(secondaire);

    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    groupe.Nom = QStringLiteral("Secrétariat");
    groupe.Autorisations = TypeGenreAutorisation::GA_Consult;
    groupe.ConnexionAutorisee[TypeGenreClientMetier::GCM_ZUB] = true;
    groupe.Droits[TypeGenreClientMetier::GCM_ZUB] = {1, 2, 3};
    groupe.NumeroOrpheal = numeroCompte;
    const uint32_t numeroGroupe = ABase.XiGroupeUtilisateurs()->CreerArticle(groupe);

    TypeUtilisateur utilisateur;
    InitialiserArticle(utilisateur);
    utilisateur.LoginUtilisateur = Login(QStringLiteral("durand"));
    utilisateur.MotDePasse.SetEnClair(QStringLiteral("mdp"));
    utilisateur.Nom = QStringLiteral("Durand");
    utilisateur.Prenom = QStringLiteral("Élise");
    utilisateur.NumeroOrpheal = numeroCompte;
    const uint32_t numeroUtilisateur = ABase.XiUtilisateur()->CreerArticle(utilisateur);

    TypeAffectationUtilisateur affectation;
    InitialiserArticle(affectation);
    affectation.NumeroServeurDonnees = numeroServeur;
    affectation.NumeroGroupeUtilisateurs = numeroGroupe;
    affectation.NumeroUtilisateur = numeroUtilisateur;
    ABase.XiAffectationUtilisateur()->CreerArticle(affectation);
}

TEST(NetBaseUTI, WrittenBaseReadsBackAndWritesTheSameBytes)
{
    PaireUTI source;
    Ref<IErreur> erreur;
    source.Base->NouvelleBase(true, erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    Remplir(*source.BaseXi);
    const QByteArray octets = OctetsEcrits(source.Base.get());
    EXPECT_TRUE(octets.contains("ORVENTA"));
    for (const char* nom : {"Orpheal", "ServeurDonnees", "ServeurSecondaire", "Utilisateur", "GroupeUtilisateurs",
                            "AffectationUtilisateur"})
        EXPECT_TRUE(octets.contains(nom)) << nom;
    EXPECT_FALSE(octets.contains("ProfilServeur"));

    PaireUTI relue;
    LireOctets(relue.Base.get(), octets, erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    EXPECT_EQ(relue.Base->GetVersionFichier(), TypeVersion({4, 0, 0, 1}, QStringLiteral("ORVENTA")));
    for (TXiClientServeur_* table : std::initializer_list<TXiClientServeur_*>{
             relue.BaseXi->XiOrpheal(), relue.BaseXi->XiServeurDonnees(), relue.BaseXi->XiServeurSecondaire(),
             relue.BaseXi->XiGroupeUtilisateurs(), relue.BaseXi->XiUtilisateur(), relue.BaseXi->XiAffectationUtilisateur()})
        EXPECT_EQ(table->NombreArticles(), 1) << table->ClassName().toStdString();
    TypeUtilisateur utilisateur;
    relue.BaseXi->XiUtilisateur()->GetArticle(relue.BaseXi->XiUtilisateur()->ListeNumeros()[0], utilisateur);
    EXPECT_EQ(utilisateur.LoginUtilisateur.GetEnClair(), QStringLiteral("durand"));
    EXPECT_EQ(utilisateur.Prenom, QStringLiteral("Élise"));
    EXPECT_NE(utilisateur.NumeroOrpheal, 0u);
    EXPECT_EQ(OctetsEcrits(relue.Base.get()), octets);
}

TEST(NetBaseUTI, ProductNamesAccepted)
{
    PaireUTI paire;
    paire.Base->DefinirVersionApplication(QStringLiteral("ORVENTA"), 1, {QStringLiteral("AUTRE")});
    const struct
    {
        const char* Nom;
        bool Accepte;
    } cas[] = {{"ORVENTA", true}, {"orventa", true}, {"AUTRE", true}, {"ZUB", false}, {"", false}};
    for (const auto& c : cas)
        EXPECT_EQ(paire.Base->EstNomProduitAccepte(QString::fromUtf8(c.Nom)), c.Accepte) << c.Nom;
    EXPECT_EQ(paire.Base->GetVersionApplication(), TypeVersion({4, 0, 0, 1}, QStringLiteral("ORVENTA")));
}

// A base created in a temporary folder, its writes counted.
struct EcrituresUTI : ::testing::Test
{
    QTemporaryDir Dossier;
    PaireUTI Paire;
    Ref<TPolitiqueEssai> Politique = CreerRef<TPolitiqueEssai>();
    uint32_t Serveur = 0;

    void SetUp() override
    {
        Ref<IErreur> erreur;
        Paire.Base->Creer(Dossier.filePath(QStringLiteral("base.profils")), {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr);
        ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
        ASSERT_TRUE(Paire.Base->EstChargee());
        Paire.Base->SetPolitiqueEcriture(Politique.get());
        Serveur = CreerServeur(QStringLiteral("{01}"), QStringLiteral("S1"));
        Politique->Ecritures = 0;
    }
    uint32_t CreerServeur(const QString& AGUID, const QString& ANom)
    {
        TypeServeurDonnees serveur;
        InitialiserArticle(serveur);
        serveur.GUID = AGUID;
        serveur.NomSysteme = ANom;
        return Paire.BaseXi->XiServeurDonnees()->CreerArticle(serveur);
    }
    void Modifier(void (*AChangement)(TypeServeurDonnees&))
    {
        TypeServeurDonnees serveur;
        Paire.BaseXi->XiServeurDonnees()->GetArticle(Serveur, serveur);
        AChangement(serveur);
        Paire.BaseXi->XiServeurDonnees()->ModifierArticle(Serveur, serveur);
    }
    Ref<ITransactionBase> Debuter()
    {
        Ref<ITransactionBase> transaction;
        Paire.Base->CreerTransaction(false, transaction);
        return transaction;
    }
};

TEST_F(EcrituresUTI, OneWritePerStoredChangeNoneForAStateChange)
{
    Modifier([](TypeServeurDonnees& S) { S.NomPublie = QStringLiteral("Publié"); });
    EXPECT_EQ(Politique->Ecritures, 1);
    Modifier([](TypeServeurDonnees& S) { S.Etat = TypeEtatServeur::ES_EnService; });
    EXPECT_EQ(Politique->Ecritures, 1);
    EXPECT_FALSE(Paire.Base->EstModifiee());
    Paire.BaseXi->XiServeurDonnees()->SupprimerArticle(Serveur);
    EXPECT_EQ(Politique->Ecritures, 2);
}

TEST_F(EcrituresUTI, OneWriteAtTheOutermostCommitNoneOnRollbackOfNothing)
{
    {
        Ref<ITransactionBase> externe = Debuter();
        CreerServeur(QStringLiteral("{02}"), QStringLiteral("S2"));
        Ref<ITransactionBase> interne;
        externe->CreerTransactionImbriquee(interne);
        CreerServeur(QStringLiteral("{03}"), QStringLiteral("S3"));
        interne->Valider();
        EXPECT_EQ(Politique->Ecritures, 0);
        externe->Valider();
        EXPECT_EQ(Politique->Ecritures, 1);
    }
    {
        Ref<ITransactionBase> etats = Debuter();
        Modifier([](TypeServeurDonnees& S) { S.Etat = TypeEtatServeur::ES_Lance; });
        etats->Valider();
        EXPECT_EQ(Politique->Ecritures, 1);
    }
    // What was committed is what the file holds.
    PaireUTI relue;
    Ref<IErreur> erreur;
    QFile fichier(Paire.Base->GetNomFichier());
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    LireOctets(relue.Base.get(), fichier.readAll(), erreur);
    ASSERT_FALSE(erreur) << erreur->GetMessage().toStdString();
    EXPECT_EQ(relue.BaseXi->XiServeurDonnees()->NombreArticles(), 3);
    EXPECT_EQ(Politique->Ecritures, 1);
}

TEST_F(EcrituresUTI, AFailedWriteReachesTheCallerAndIsRetriedAtTheNextChange)
{
    Politique->Echouer = true;
    EXPECT_THROW(Modifier([](TypeServeurDonnees& S) { S.NomPublie = QStringLiteral("A"); }), EExceptionEcritureFichier);
    EXPECT_TRUE(Paire.Base->EstModifiee());
    Politique->Echouer = false;
    // A state-only change still writes what the failed write left behind.
    Modifier([](TypeServeurDonnees& S) { S.Etat = TypeEtatServeur::ES_Lance; });
    EXPECT_EQ(Politique->Ecritures, 2);
    EXPECT_FALSE(Paire.Base->EstModifiee());

    Politique->Echouer = true;
    Ref<ITransactionBase> transaction = Debuter();
    Modifier([](TypeServeurDonnees& S) { S.NomPublie = QStringLiteral("B"); });
    EXPECT_THROW(transaction->Valider(), EExceptionEcritureFichier);
    EXPECT_TRUE(Paire.Base->EstModifiee());
    Politique->Echouer = false;
    Paire.Base->EcrireSiModifiee();
    EXPECT_FALSE(Paire.Base->EstModifiee());
}

TEST_F(EcrituresUTI, StateBlocksRoundTripAndRefuseAShiftedStream)
{
    Modifier([](TypeServeurDonnees& S) { S.Etat = TypeEtatServeur::ES_EnService; });
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    Paire.Base->EcrireEtatsServeurs(formateur.get());
    const QByteArray octets = flux.Octets();
    // Marker, one data server (ident 1, state 2), marker, no secondary server.
    EXPECT_EQ(octets.toHex().toStdString(), "040302010100000001000000020000000403020100000000");

    Modifier([](TypeServeurDonnees& S) { S.Etat = TypeEtatServeur::ES_Arrete; });
    const auto lire = [&](const QByteArray& AOctets) {
        TMemoryStream entree(AOctets);
        TObjetPossede<TBinaryFormatter> lecteur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &entree, false));
        Paire.Base->LireEtatsServeurs(lecteur.get());
    };
    const auto etat = [&] {
        TypeServeurDonnees serveur;
        Paire.BaseXi->XiServeurDonnees()->GetArticle(Serveur, serveur);
        return serveur.Etat;
    };
    const struct
    {
        const char* Cas;
        QByteArray Octets;
        const char* Message;
    } refus[] = {
        {"marker", QByteArray::fromHex("05030201010000000100000002000000"), "décalage"},
        {"count", QByteArray::fromHex("040302010200000001000000020000000200000002000000"), "décalage entre nombre d'articles"},
        {"state", QByteArray::fromHex("04030201010000000100000009000000"), "État de serveur invalide : 9"},
    };
    for (const auto& r : refus) {
        try {
            lire(r.Octets);
            ADD_FAILURE() << r.Cas;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(r.Message)) << r.Cas;
        }
        EXPECT_EQ(etat(), TypeEtatServeur::ES_Arrete) << r.Cas;
    }
    lire(octets);
    EXPECT_EQ(etat(), TypeEtatServeur::ES_EnService);
    EXPECT_EQ(Politique->Ecritures, 0);
}

} // namespace
} // namespace orv
