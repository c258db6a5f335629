// The user import against a user base as the controller runs it: which user a row names, what
// it writes and counts, the identifier rules, the refusals, and how the writes are grouped.

#include "importexport/utilisateurs/tests/BaseImportEssai.h"
#include "platform/stream/FileStream.h"

#include <QFile>
#include <QRegularExpression>

namespace orv::essai_import {

using namespace Qt::StringLiterals;

namespace {

const QStringList KColonnesRecherche{u"Nom"_s, u"Prenom"_s, u"Login"_s, u"CAS"_s, u"Mail"_s};

int NombreModifications(const QStringList& AChangements)
{
    return int(AChangements.filter(QRegularExpression(u"^U M "_s)).size());
}

// A row and the user whose e-mail it must reach ("+login": created with that login; empty:
// refused, nobody written).
struct TypeCasRecherche
{
    const char* Nom;
    const char16_t* Ligne;
    const char16_t* Attendu;
    bool Homonymes = false;
};

void PrintTo(const TypeCasRecherche& ACas, std::ostream* AFlux)
{
    *AFlux << ACas.Nom;
}

class RechercheUtilisateur : public TBaseImportEssai, public ::testing::WithParamInterface<TypeCasRecherche>
{};

TEST_P(RechercheUtilisateur, LaLigneAtteintLUtilisateurAttendu)
{
    const TypeCasRecherche& cas = GetParam();
    Utilisateur(u"Durand"_s, u"Paul"_s, u"pdurand"_s, u"cas-a"_s);
    Utilisateur(u"Martin"_s, u"Léa"_s, u"lmartin"_s);
    Utilisateur(u"Martin"_s, u"Hugo"_s, u"hmartin"_s);
    Utilisateur(u"Petit"_s, u"Zoé"_s, u"zpetit"_s);
    const int32_t avant = NombreUtilisateurs();
    const QString ligne = QString::fromUtf16(cas.Ligne);
    const QString mail = ligne.section(u';', 4, 4);

    const TypeLancementEssai l = Importer(KColonnesRecherche, ligne);
    ASSERT_EQ(l.Erreur, QString());

    const QString attendu = QString::fromUtf16(cas.Attendu);
    if (attendu.isEmpty()) {
        EXPECT_EQ(l.Acceptees, 0);
        EXPECT_EQ(NombreUtilisateurs(), avant);
        // Refused by the import (32) or, without a name, for a missing value (31).
        EXPECT_EQ(l.Import->FLignesErreurs.size() + l.Import->FLignesIgnorees.size(), 1u);
    } else {
        EXPECT_EQ(l.Acceptees, 1);
        const bool cree = attendu.startsWith(u'+');
        EXPECT_EQ(NombreUtilisateurs(), avant + (cree ? 1 : 0));
        const uint32_t numero = ParLogin(cree ? attendu.mid(1) : attendu);
        ASSERT_NE(numero, 0u);
        EXPECT_EQ(Lire(numero).Email, mail);
    }
    // Nobody else got the e-mail.
    int porteurs = 0;
    for (const uint32_t n : Base->XiUtilisateur()->ListeNumeros())
        porteurs += Lire(n).Email == mail ? 1 : 0;
    EXPECT_EQ(porteurs, attendu.isEmpty() ? 0 : 1);
    EXPECT_EQ(l.Import->FLignesHomonymes.empty(), !cas.Homonymes);
    EXPECT_EQ(l.Rapport.contains(u"plusieurs utilisateurs portent ce nom : 1"_s), cas.Homonymes);
}

INSTANTIATE_TEST_SUITE_P(
    ImportUtilisateurs, RechercheUtilisateur,
    ::testing::Values(TypeCasRecherche{"NomEtPrenomAvantLogin", u"Durand;Paul;autre;;m1@x.fr", u"pdurand"},
                      TypeCasRecherche{"PrenomInconnuPuisLogin", u"Durand;Pierre;PDURAND;;m2@x.fr", u"pdurand"},
                      TypeCasRecherche{"NomSeulUnique", u"Petit;;inconnu;;m3@x.fr", u"zpetit"},
                      TypeCasRecherche{"CasDUnAutreNomIgnore", u"Petit;;zpetit;cas-a;m4@x.fr", u"zpetit"},
                      TypeCasRecherche{"CasEtNomEnMajuscules", u"DURAND;paul;x;cas-a;m5@x.fr", u"pdurand"},
                      TypeCasRecherche{"CasSeulInconnuRefuse", u";;;cas-z;m6@x.fr", u""},
                      TypeCasRecherche{"CasSeulConnu", u";;;cas-a;m7@x.fr", u"pdurand"},
                      TypeCasRecherche{"HomonymesEtLoginInconnuRefuse", u"Martin;;jmartin;;m8@x.fr", u"", true},
                      TypeCasRecherche{"HomonymesEtLoginConnu", u"Martin;;hmartin;;m9@x.fr", u"hmartin"},
                      TypeCasRecherche{"NouveauCree", u"Nouveau;Jean;jnouveau;;m10@x.fr", u"+jnouveau"},
                      TypeCasRecherche{"SansNomNiCasRefuse", u";Jean;jnouveau;;m11@x.fr", u""}),
    [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

TEST_F(TBaseImportEssai, UneSimulationAccepteToutEtNEcritRien)
{
    Utilisateur(u"Durand"_s, u"Paul"_s, u"pdurand"_s);
    const int32_t avant = NombreUtilisateurs();
    Changements();
    const TypeLancementEssai l =
        Importer(KColonnesRecherche, u"Durand;Paul;pdurand;;a@b.fr\n;;;cas-z;\nNeuf;Jean;jneuf;;c@d.fr"_s, true);
    EXPECT_EQ(l.Erreur, QString());
    EXPECT_EQ(l.Acceptees, 3);
    EXPECT_EQ(NombreUtilisateurs(), avant);
    EXPECT_EQ(Lire(ParLogin(u"pdurand"_s)).Email, QString());
    EXPECT_TRUE(Changements().isEmpty());
}

TEST_F(TBaseImportEssai, UnNouvelUtilisateurRecoitSesValeursSansCompterDeModification)
{
    const TypeLancementEssai l = Importer(
        {u"Nom"_s, u"Prenom"_s, u"Login"_s, u"Civ"_s, u"CAS"_s, u"Pwd"_s, u"Mail"_s, u"Fixe"_s, u"Port"_s, u"IDLDAP"_s},
        u"Neuf;Jean;jneuf;M.;cas-n;s3cret;j@n.fr;01 02 03;+33 6;uid=jneuf"_s);
    ASSERT_EQ(l.Erreur, QString());
    const uint32_t numero = ParLogin(u"jneuf"_s);
    ASSERT_NE(numero, 0u);
    const TypeUtilisateur u = Lire(numero);
    EXPECT_EQ(u.GenreUtilisateur, TypeGenreUtilisateur::GU_Standard);
    EXPECT_FALSE(u.AdminPotentiel);
    EXPECT_EQ(u.Nom, u"Neuf"_s);
    EXPECT_EQ(u.Prenom, u"Jean"_s);
    EXPECT_EQ(u.Civilite, u"M."_s);
    EXPECT_EQ(u.IdentifiantCAS, u"cas-n"_s);
    EXPECT_EQ(u.MotDePasse.GetEnClair(), u"s3cret"_s);
    EXPECT_EQ(u.Email, u"j@n.fr"_s);
    EXPECT_EQ(u.NumTelephoneFixe, u"010203"_s);
    EXPECT_EQ(u.NumTelephonePortable, u"+336"_s);
    EXPECT_EQ(u.IdentifiantLDAP, u"uid=jneuf"_s);
    EXPECT_EQ(l.Rapport, u"\r\n- Un utilisateur a été ajouté"_s);
}

// The CAS identifier's rules, each on a user who has "ancien" while another has "pris".
struct TypeCasIdentifiant
{
    const char* Nom;
    const char16_t* Cas;
    const char16_t* NewCas;
    const char16_t* Attendu; // the user's identifier afterwards
    bool ErreurCAS;
    bool BloquerNeuf = false; // setting "neuf" fails once "ancien" is emptied
};

void PrintTo(const TypeCasIdentifiant& ACas, std::ostream* AFlux)
{
    *AFlux << ACas.Nom;
}

class IdentifiantCAS : public TBaseImportEssai, public ::testing::WithParamInterface<TypeCasIdentifiant>
{};

TEST_P(IdentifiantCAS, LIdentifiantSuitSesReglesEtLeResteDeLaLignePasse)
{
    const TypeCasIdentifiant& cas = GetParam();
    const uint32_t numero = Utilisateur(u"Durand"_s, u"Paul"_s, u"pdurand"_s, u"ancien"_s);
    Utilisateur(u"Autre"_s, u"Zoé"_s, u"zautre"_s, u"pris"_s);
    if (cas.BloquerNeuf)
        Refuser([](const TypeUtilisateur& U) { return U.IdentifiantCAS == u"neuf"_s; });

    const TypeLancementEssai l = Importer(
        {u"Nom"_s, u"Prenom"_s, u"Login"_s, u"CAS"_s, u"NewCAS"_s, u"Mail"_s},
        u"Durand;Paul;pdurand;%1;%2;nouveau@x.fr"_s.arg(QString::fromUtf16(cas.Cas), QString::fromUtf16(cas.NewCas)));
    ASSERT_EQ(l.Erreur, QString());
    EXPECT_EQ(l.Acceptees, 1);
    const TypeUtilisateur u = Lire(numero);
    EXPECT_EQ(u.IdentifiantCAS, QString::fromUtf16(cas.Attendu));
    EXPECT_EQ(u.Email, u"nouveau@x.fr"_s);
    EXPECT_EQ(l.Rapport.contains(u"Une erreur en modification : Id CAS existe déjà"_s), cas.ErreurCAS);
    EXPECT_TRUE(l.Rapport.contains(u"Un utilisateur a été modifié"_s));
}

INSTANTIATE_TEST_SUITE_P(ImportUtilisateurs, IdentifiantCAS,
                         ::testing::Values(TypeCasIdentifiant{"NouveauRemplaceLAncien", u"", u"neuf", u"neuf", false},
                                           TypeCasIdentifiant{"NouveauDejaPris", u"", u"pris", u"ancien", true},
                                           TypeCasIdentifiant{"CasNeRemplacePas", u"autre", u"", u"ancien", false},
                                           TypeCasIdentifiant{"EchecApresEffacementAnnule", u"", u"neuf", u"ancien",
                                                              true, true}),
                         [](const auto& AInfo) { return std::string(AInfo.param.Nom); });

TEST_F(TBaseImportEssai, UnMotDePasseInchangeNeFaitAucunAppel)
{
    const uint32_t numero = Utilisateur(u"Durand"_s, u"Paul"_s, u"pdurand"_s);
    const QStringList colonnes{u"Nom"_s, u"Prenom"_s, u"Login"_s, u"Pwd"_s};
    ASSERT_EQ(Importer(colonnes, u"Durand;Paul;pdurand;premier"_s).Erreur, QString());
    EXPECT_EQ(Lire(numero).MotDePasse.GetEnClair(), u"premier"_s);
    Changements();

    const TypeLancementEssai pareil = Importer(colonnes, u"Durand;Paul;pdurand;premier"_s);
    EXPECT_EQ(NombreModifications(Changements()), 0);
    EXPECT_EQ(pareil.Rapport, u"Aucune nouvelle donnée n'a été importée"_s);

    Importer(colonnes, u"Durand;Paul;pdurand;second"_s);
    EXPECT_EQ(NombreModifications(Changements()), 1);
    EXPECT_EQ(Lire(numero).MotDePasse.GetEnClair(), u"second"_s);
}

TEST_F(TBaseImportEssai, UnUtilisateurSansDroitEstRefuseParLesServices)
{
    const uint32_t ordinaire = Utilisateur(u"Ordinaire"_s, u"Oscar"_s, u"ordinaire"_s);
    Connecte->Agir(ordinaire);
    const int32_t avant = NombreUtilisateurs();
    const TypeLancementEssai l =
        Importer(KColonnesRecherche, u"Neuf;Jean;jneuf;;j@n.fr\nOrdinaire;Oscar;ordinaire;;o@x.fr"_s);
    EXPECT_EQ(l.Erreur, ServiceBaseUtilisateurs_RS_DroitEcritureRefuse());
    EXPECT_EQ(NombreUtilisateurs(), avant);
    EXPECT_EQ(Lire(ordinaire).Email, QString());
    EXPECT_EQ(l.Rapport, u"Aucune nouvelle donnée n'a été importée"_s);
}

// A row that fails half-way is cancelled whole; the rows before it are committed and stay in
// the file.
TEST_F(TBaseImportEssai, UnEchecAnnuleSaLigneEtGardeLesPrecedentes)
{
    Refuser([](const TypeUtilisateur& U) { return U.Email == u"panne@x.fr"_s; });
    const TypeLancementEssai l =
        Importer(KColonnesRecherche,
                 u"Un;A;un;;un@x.fr\nDeux;B;deux;;deux@x.fr\nTrois;C;trois;;panne@x.fr\nQuatre;D;quatre;;"_s, false, 2);
    EXPECT_NE(l.Erreur, QString());
    EXPECT_NE(ParLogin(u"un"_s), 0u);
    EXPECT_NE(ParLogin(u"deux"_s), 0u);
    EXPECT_EQ(ParLogin(u"trois"_s), 0u);
    EXPECT_EQ(ParLogin(u"quatre"_s), 0u);
    EXPECT_EQ(l.Rapport, u"\r\n- 2 utilisateurs ont été ajoutés"_s);
    EXPECT_EQ(Gestion->GetNetBase()->GetTransactionCourante(), nullptr);

    // What the file holds, read by another manager.
    Base->XiUtilisateur()->RetirerHook(Hook.get());
    Hook.reset();
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
    Gestion->LibererBases();
    Gestion = nullptr;
    Ref<TGestionBaseUtilisateurs> relue =
        CreerRef<TGestionBaseUtilisateurs>(Instanciateur.get(), nullptr, nullptr, NomFichierBase());
    relue->CreerBases();
    ASSERT_TRUE(relue->Charger(false));
    TXiUtilisateur* utilisateurs = relue->GetBaseXiUTI()->XiUtilisateur();
    EXPECT_NE(utilisateurs->NumeroParLogin(Login(u"deux"_s)), 0u);
    EXPECT_EQ(utilisateurs->NumeroParLogin(Login(u"trois"_s)), 0u);
    relue->LibererBases();
}

// The disk is synced once a batch, not once a value.
TEST_F(TBaseImportEssai, LesLignesSontValideesParLots)
{
    QString texte;
    for (int i = 0; i < 20; ++i)
        texte += u"Nom%1;Prenom%1;login%1;;u%1@x.fr\n"_s.arg(i);
    const int32_t avant = NombreUtilisateurs();
    int synchronisations = 0;
    TypePanneDisque observation;
    observation.Observateur = [&](const TypeOperationDisque& AOperation) {
        synchronisations += AOperation.Genre == TypeOperationDisque::TypeGenre::Synchronisation ? 1 : 0;
    };
    {
        TPanneDisque panne(observation);
        ASSERT_EQ(Importer(KColonnesRecherche, texte, false, 5).Erreur, QString());
    }
    EXPECT_GE(synchronisations, 4);
    EXPECT_LE(synchronisations, 8);
    EXPECT_EQ(NombreUtilisateurs(), avant + 20);
}

} // namespace

} // namespace orv::essai_import
