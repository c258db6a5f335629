#include "tables/file/GestionDonneesAnnexesBaseXi.h"
#include "userbase/ImplServiceUTI_ImportBaseUtilisateurs.h"
#include "userbase/tests/NetBaseUTIEssai.h"
#include "userbase/tests/ServicesEssaiUTI.h"

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

// This base: the administrators group, "Compta", the built-in users and "dupont" in "Compta" on
// one server. The received base: its own administrators group and super user, "Compta" at
// another level, "Neuf" whose one member is "dupont", "Vide" an administrators group without
// members, "DUPONT" (the local login in other letter case) as an SSO user with an online
// account, and "martin" in "Vide".
class ImportBaseUtilisateurs : public TBaseServicesEssai
{
protected:
    void SetUp() override
    {
        TBaseServicesEssai::SetUp();
        Admin = Groupe(u"Admin"_s, TypeGenreAutorisation::GA_Admin);
        Compta = Groupe(u"Compta"_s, TypeGenreAutorisation::GA_Consult);
        Dupont = NouvelUtilisateur(u"dupont", u"Dupont");
        Affecter(Serveur(u"S1"_s), Dupont, Compta);

        const uint32_t rAdmin = GroupeRecu(u"Admin"_s, TypeGenreAutorisation::GA_Admin);
        GroupeRecu(u"Compta"_s, TypeGenreAutorisation::GA_Modif);
        const uint32_t rNeuf = GroupeRecu(u"Neuf"_s, TypeGenreAutorisation::GA_Consult);
        const uint32_t rVide = GroupeRecu(u"Vide"_s, TypeGenreAutorisation::GA_Admin);
        const uint32_t rSpr = UtilisateurRecu(u"spr"_s, u"Intrus"_s, TypeGenreUtilisateur::GU_SuperUtilisateur);
        TypeOrpheal compte;
        InitialiserArticle(compte);
        compte.Email = u"d@x.fr"_s;
        const uint32_t rCompte = Recue->XiOrpheal()->CreerArticle(compte);
        const uint32_t rDupont = UtilisateurRecu(u"DUPONT"_s, u"Dupont2"_s, TypeGenreUtilisateur::GU_SSO, rCompte);
        const uint32_t rMartin = UtilisateurRecu(u"martin"_s, u"Martin"_s, TypeGenreUtilisateur::GU_Standard);
        TypeServeurDonnees s;
        InitialiserArticle(s);
        s.GUID = u"{R1}"_s;
        const uint32_t serveur = Recue->XiServeurDonnees()->CreerArticle(s);
        AffecterRecu(serveur, rSpr, rAdmin);
        AffecterRecu(serveur, rDupont, rNeuf);
        AffecterRecu(serveur, rMartin, rVide);
        Ecoute.Journal.clear();
    }

    uint32_t GroupeRecu(const QString& ANom, TypeGenreAutorisation ANiveau)
    {
        TypeGroupeUtilisateurs g;
        InitialiserArticle(g);
        g.Nom = ANom;
        g.Autorisations = ANiveau;
        g.DelaiDeconnexion = 60;
        return Recue->XiGroupeUtilisateurs()->CreerArticle(g);
    }
    uint32_t UtilisateurRecu(const QString& ALogin, const QString& ANom, TypeGenreUtilisateur AGenre,
                             uint32_t AOrpheal = 0)
    {
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = Login(ALogin);
        u.Nom = ANom;
        u.GenreUtilisateur = AGenre;
        u.NumeroOrpheal = AOrpheal;
        return Recue->XiUtilisateur()->CreerArticle(u);
    }
    void AffecterRecu(uint32_t AServeur, uint32_t AUtilisateur, uint32_t AGroupe)
    {
        TypeAffectationUtilisateur a;
        InitialiserArticle(a);
        a.NumeroServeurDonnees = AServeur;
        a.NumeroUtilisateur = AUtilisateur;
        a.NumeroGroupeUtilisateurs = AGroupe;
        Recue->XiAffectationUtilisateur()->CreerArticle(a);
    }
    TypeCompteursImport Fusionner(bool ACreer, bool AMettreAJour)
    {
        TTranslateurCle translateur;
        TypeCompteursImport compteurs;
        FusionnerBaseUtilisateurs(Liste, BaseXi.get(), Recue.get(), ACreer, AMettreAJour, translateur, compteurs);
        return compteurs;
    }
    // The received "Compta" (which updates this base's) and "Neuf" (which is created here), each
    // changed by AChanger.
    void ChangerGroupesRecus(const std::function<void(TypeGroupeUtilisateurs&)>& AChanger)
    {
        TXiGroupeUtilisateurs* recus = Recue->XiGroupeUtilisateurs();
        for (const QString& nom : {u"Compta"_s, u"Neuf"_s}) {
            TypeGroupeUtilisateurs g;
            g.Nom = nom;
            const uint32_t recu = recus->IndexNom()->Chercher(g);
            ASSERT_NE(recu, 0u) << nom.toStdString();
            recus->GetArticle(recu, g);
            AChanger(g);
            recus->ModifierArticle(recu, g);
        }
    }
    uint32_t GroupeNomme(const QString& ANom)
    {
        TypeGroupeUtilisateurs cle;
        cle.Nom = ANom;
        return BaseXi->XiGroupeUtilisateurs()->IndexNom()->Chercher(cle);
    }
    TypeGroupeUtilisateurs LireGroupe(uint32_t ANumero)
    {
        TypeGroupeUtilisateurs g;
        BaseXi->XiGroupeUtilisateurs()->GetArticle(ANumero, g);
        return g;
    }
    // The tables as a merge may change them.
    QByteArray Etat()
    {
        QByteArray e;
        for (const uint32_t n : BaseXi->XiGroupeUtilisateurs()->ListeNumeros()) {
            const auto groupe = LireGroupe(n);
            e += groupe.Nom.toUtf8() + char('0' + int(groupe.Autorisations)) + ';';
        }
        for (const uint32_t n : U()->ListeNumeros()) {
            const auto utilisateur = Lire(n);
            e += utilisateur.Nom.Texte().toUtf8() + char('0' + int(utilisateur.GenreUtilisateur)) + ';';
        }
        e += QByteArray::number(BaseXi->XiAffectationUtilisateur()->NombreArticles());
        return e;
    }

    TObjetPossede<TBaseXiUTI> Recue{Creer<TBaseXiUTI>(0)};
    uint32_t Admin = 0;
    uint32_t Compta = 0;
    uint32_t Dupont = 0;
};

struct TypeCasImport
{
    bool Creer;
    bool MettreAJour;
    TypeCompteursImport Compteurs;
    bool Neuf, Vide, Martin, DupontMisAJour, ComptaMisAJour;
};

const TypeCasImport CasImport[] = {
    // "Neuf" comes anyway, since its member exists here.
    {false, false, {1, 0, 0, 0}, true, false, false, false, false},
    {true, false, {2, 0, 1, 0}, true, true, true, false, false},
    {false, true, {1, 1, 0, 1}, true, false, false, true, true},
    {true, true, {2, 1, 1, 1}, true, true, true, true, true},
};

class ImportBaseUtilisateursDrapeaux : public ImportBaseUtilisateurs, public testing::WithParamInterface<TypeCasImport>
{};

TEST_P(ImportBaseUtilisateursDrapeaux, TheFlagsDecideWhatIsCreatedAndWhatIsUpdated)
{
    const TypeCasImport& c = GetParam();
    const TypeUtilisateur spr = Lire(Spr);
    const TypeGroupeUtilisateurs admin = LireGroupe(Admin);
    EXPECT_EQ(Fusionner(c.Creer, c.MettreAJour), c.Compteurs);
    EXPECT_EQ(GroupeNomme(u"Neuf"_s) != 0, c.Neuf);
    EXPECT_EQ(GroupeNomme(u"Vide"_s) != 0, c.Vide);
    EXPECT_EQ(U()->NumeroParLogin(Login(u"martin"_s)) != 0, c.Martin);
    EXPECT_EQ(Lire(Dupont).Nom, c.DupontMisAJour ? u"Dupont2"_s : u"Dupont"_s);
    EXPECT_EQ(LireGroupe(Compta).Autorisations,
              c.ComptaMisAJour ? TypeGenreAutorisation::GA_Modif : TypeGenreAutorisation::GA_Consult);
    // Never touched: the super user, the administrators group, the assignments.
    EXPECT_EQ(Lire(Spr), spr);
    EXPECT_EQ(LireGroupe(Admin), admin);
    EXPECT_EQ(BaseXi->XiAffectationUtilisateur()->NombreArticles(), 1);
}

INSTANTIATE_TEST_SUITE_P(Drapeaux, ImportBaseUtilisateursDrapeaux, testing::ValuesIn(CasImport));

TEST_F(ImportBaseUtilisateurs, AReceivedRecordBringsNoPrivilege)
{
    EXPECT_EQ(Fusionner(true, true), (TypeCompteursImport{2, 1, 1, 1}));
    // The updated user keeps his kind and his online account.
    EXPECT_EQ(Lire(Dupont).GenreUtilisateur, TypeGenreUtilisateur::GU_Standard);
    EXPECT_EQ(Lire(Dupont).NumeroOrpheal, 0u);
    // A received administrators group comes in at a lower level: one administrators group.
    EXPECT_EQ(LireGroupe(GroupeNomme(u"Vide"_s)).Autorisations, TypeGenreAutorisation::GA_Modif);
    EXPECT_EQ(LireGroupe(GroupeNomme(u"Vide"_s)).DelaiDeconnexion, 60u);
    TypeGenreUtilisateur genres[] = {TypeGenreUtilisateur::GU_SuperUtilisateur};
    for (const auto genre : genres) {
        TypeUtilisateur cle;
        cle.GenreUtilisateur = genre;
        EXPECT_EQ(U()->IndexGenreUtilisateur()->Chercher(cle), Spr);
    }
    int administrateurs = 0;
    for (const uint32_t n : BaseXi->XiGroupeUtilisateurs()->ListeNumeros())
        administrateurs += LireGroupe(n).Autorisations == TypeGenreAutorisation::GA_Admin;
    EXPECT_EQ(administrateurs, 1);
}

TEST_F(ImportBaseUtilisateurs, ADryRunCountsAsTheRealOneAndKeepsAndTellsNothing)
{
    const QByteArray avant = Etat();
    Ref<TGestionDonneesAnnexesBaseXi> annexes = CreerRef<TGestionDonneesAnnexesBaseXi>(BaseXi.get());
    const TByteDynArray simulation(reinterpret_cast<const uint8_t*>(DonneesAnnexesSimulation),
                                   int32_t(sizeof(DonneesAnnexesSimulation) - 1));
    TypeCompteursImport essai;
    ExecuterSousTransaction(annexes.get(), simulation, [&] { essai = Fusionner(true, true); });
    EXPECT_EQ(Etat(), avant);
    EXPECT_TRUE(Ecoute.Journal.isEmpty()) << Ecoute.Journal.join(u", "_s).toStdString();

    TypeCompteursImport reel;
    ExecuterSousTransaction(annexes.get(), TByteDynArray(), [&] { reel = Fusionner(true, true); });
    EXPECT_EQ(reel, essai);
    EXPECT_NE(Etat(), avant);
    EXPECT_FALSE(Ecoute.Journal.isEmpty());
}

TEST_F(ImportBaseUtilisateurs, NeedsTheRightToWrite)
{
    const QByteArray avant = Etat();
    Gestion->Agir(Inv);
    EXPECT_EQ(MessageLeve([&] { Fusionner(true, true); }), ServiceBaseUtilisateurs_RS_DroitEcritureRefuse());
    EXPECT_EQ(Etat(), avant);
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
}

// A received user is written whole, past the services' own checks on each change: each of his
// texts has the bound the services give it, and one past it leaves him out, updated or created,
// while the rest of the base is merged; at the bound he is taken.
TEST_F(ImportBaseUtilisateurs, AReceivedUserWithATextPastItsBoundIsLeftOut)
{
    using Mettre = std::function<void(TypeUtilisateur&, int32_t, QChar)>;
    const struct
    {
        const char* Nom;
        Mettre Faire;
        TypeChampTexte Champ;
    } cas[] = {
        {"civility", [](TypeUtilisateur& U, int32_t L, QChar R) { U.Civilite = QString(L, R); }, champs_uti::Civilite},
        {"name", [](TypeUtilisateur& U, int32_t L, QChar R) { U.Nom = QString(L, R); }, champs_uti::Nom},
        {"first name", [](TypeUtilisateur& U, int32_t L, QChar R) { U.Prenom = QString(L, R); }, champs_uti::Prenom},
        {"e-mail", [](TypeUtilisateur& U, int32_t L, QChar R) { U.Email = QString(L, R); }, champs_uti::Email},
        {"telephone", [](TypeUtilisateur& U, int32_t L, QChar R) { U.NumTelephoneFixe = QString(L, R); },
         champs_uti::TelephoneFixe},
        {"mobile", [](TypeUtilisateur& U, int32_t L, QChar R) { U.NumTelephonePortable = QString(L, R); },
         champs_uti::TelephonePortable},
        {"LDAP", [](TypeUtilisateur& U, int32_t L, QChar R) { U.IdentifiantLDAP = QString(L, R); },
         champs_uti::IdentifiantLDAP},
        {"password",
         [](TypeUtilisateur& U, int32_t L, QChar R) {
             TypeMotDePasseChiffre m;
             m.SetEnClair(QString(L, R));
             U.MotDePasse = m;
         },
         champs_uti::MotDePasse},
        {"CAS", [](TypeUtilisateur& U, int32_t L, QChar R) { U.IdentifiantCAS = QString(L, R); },
         champs_uti::IdentifiantCAS},
    };
    TXiUtilisateur* recus = Recue->XiUtilisateur();
    const uint32_t rDupont = recus->NumeroParLogin(Login(u"DUPONT"_s));
    const uint32_t rMartin = recus->NumeroParLogin(Login(u"martin"_s));
    ASSERT_NE(rDupont, 0u);
    ASSERT_NE(rMartin, 0u);
    // Each case starts from the records as received: one text changed in each.
    TypeUtilisateur dupontRecu;
    TypeUtilisateur martinRecu;
    recus->GetArticle(rDupont, dupontRecu);
    recus->GetArticle(rMartin, martinRecu);
    int rang = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        ++rang;
        // A login of his own each case: the one taken at the bound is created, not updated, next.
        const QString martin = u"martin%1"_s.arg(rang);
        for (const int32_t longueur : {c.Champ.LongueurMax + 1, c.Champ.LongueurMax}) {
            SCOPED_TRACE(longueur);
            const bool pris = longueur <= c.Champ.LongueurMax;
            TypeUtilisateur u = dupontRecu;
            c.Faire(u, longueur, u'€');
            recus->ModifierArticle(rDupont, u);
            u = martinRecu;
            u.LoginUtilisateur = Login(martin);
            u.Nom = u"Martin%1"_s.arg(rang);
            // Another character: the CAS identifier is unique.
            c.Faire(u, longueur, QChar(u'\u4e00' + rang));
            recus->ModifierArticle(rMartin, u);
            const TypeUtilisateur dupont = Lire(Dupont);
            const TypeCompteursImport compteurs = Fusionner(true, true);
            EXPECT_EQ(compteurs.UtilisateursCrees, pris ? 1u : 0u);
            EXPECT_EQ(compteurs.UtilisateursModifies, pris ? 1u : 0u);
            EXPECT_EQ(U()->NumeroParLogin(Login(martin)) != 0, pris);
            if (!pris) {
                EXPECT_EQ(Lire(Dupont), dupont);
            }
        }
    }
}

// A received group's rights bytes are kept to the size of a rights set as the group service keeps
// them: a group updated with more is left out, as one created with more (which the service
// refuses), while the rest of the base is merged; a set's size is taken either way.
TEST_F(ImportBaseUtilisateurs, AReceivedGroupWithRightsLongerThanASetIsLeftOut)
{
    for (const int32_t octets : {TailleMaxDroitsGroupe + 1, TailleMaxDroitsGroupe}) {
        SCOPED_TRACE(octets);
        const bool pris = octets <= TailleMaxDroitsGroupe;
        const std::vector<uint8_t> droits(static_cast<size_t>(octets), static_cast<uint8_t>(octets));
        ASSERT_NO_FATAL_FAILURE(
            ChangerGroupesRecus([&](TypeGroupeUtilisateurs& G) { G.Droits[TypeGenreClientMetier::GCM_ZUB] = droits; }));
        const TypeGroupeUtilisateurs compta = LireGroupe(Compta);
        Fusionner(true, true);
        const uint32_t neuf = GroupeNomme(u"Neuf"_s);
        EXPECT_EQ(neuf != 0, pris);
        if (pris) {
            EXPECT_EQ(LireGroupe(Compta).Droits[TypeGenreClientMetier::GCM_ZUB], droits);
            EXPECT_EQ(LireGroupe(neuf).Droits[TypeGenreClientMetier::GCM_ZUB], droits);
        } else {
            EXPECT_EQ(LireGroupe(Compta), compta);
            // The rest of the base is merged all the same.
            EXPECT_NE(GroupeNomme(u"Vide"_s), 0u);
        }
    }
}

// A received group's disconnection delay is kept within what the group service takes (a negative
// delay there, past 2^31 in the stored 32 bits): a group updated or created with more is left out,
// while the rest of the base is merged; the largest the service takes is merged either way.
TEST_F(ImportBaseUtilisateurs, AReceivedGroupWithADisconnectionDelayTheServiceRefusesIsLeftOut)
{
    // Refused first: the one taken creates "Neuf", which the next case would update.
    const struct
    {
        uint32_t Delai;
        bool Pris;
    } cas[] = {{uint32_t(INT32_MAX) + 1, false}, {UINT32_MAX, false}, {uint32_t(INT32_MAX), true}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Delai);
        EXPECT_EQ(MessageLeve([&] {
                      ServiceGroupe->ModifierOptionsDeconnexionAutomatique(Compta, true, int32_t(c.Delai));
                  }).isEmpty(),
                  c.Pris);
        ASSERT_NO_FATAL_FAILURE(ChangerGroupesRecus([&](TypeGroupeUtilisateurs& G) {
            G.DeconnexionAuto = true;
            G.DelaiDeconnexion = c.Delai;
        }));
        TypeGroupeUtilisateurs compta = LireGroupe(Compta);
        compta.DelaiDeconnexion = 60;
        BaseXi->XiGroupeUtilisateurs()->ModifierArticle(Compta, compta);
        Fusionner(true, true);
        const uint32_t neuf = GroupeNomme(u"Neuf"_s);
        EXPECT_EQ(neuf != 0, c.Pris);
        if (c.Pris) {
            EXPECT_EQ(LireGroupe(Compta).DelaiDeconnexion, c.Delai);
            EXPECT_EQ(LireGroupe(neuf).DelaiDeconnexion, c.Delai);
        } else {
            EXPECT_EQ(LireGroupe(Compta), compta);
            EXPECT_NE(GroupeNomme(u"Vide"_s), 0u);
        }
    }
}

// ---- the service, from the bytes a caller sends ------------------------------------------------

class ImportBaseUtilisateursFlux : public ImportBaseUtilisateurs
{
protected:
    ImportBaseUtilisateursFlux()
    {
        Import = CreerRef<TServiceImportBaseUtilisateurs>(Liste, BaseXi.get(), [this](TBaseXi*& B, TNetBase*& N) {
            Source.Instanciateur->CreerBases(true, B, N);
            ++BasesFaites;
        });
    }
    // The received base written as the caller writes it.
    void Ecrire(TFluxSerialisable& AFlux)
    {
        Ref<IErreur> creation;
        Source.Base->NouvelleBase(true, creation);
        ASSERT_FALSE(creation);
        TypeGroupeUtilisateurs g;
        InitialiserArticle(g);
        g.Nom = u"Neuf"_s;
        g.Autorisations = TypeGenreAutorisation::GA_Consult;
        Source.BaseXi->XiGroupeUtilisateurs()->CreerArticle(g);
        TypeUtilisateur u;
        InitialiserArticle(u);
        u.LoginUtilisateur = Login(u"martin"_s);
        u.Nom = u"Martin"_s;
        u.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
        Source.BaseXi->XiUtilisateur()->CreerArticle(u);
        TObjetPossede<TBinaryFormatterWithSize> formateur(
            Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), &AFlux, false));
        Ref<IErreur> erreur;
        Source.Base->Ecrire(formateur.get(), nullptr, erreur);
        ASSERT_FALSE(erreur);
    }
    TypeCompteursImport Appeler(TFluxSerialisable& AFlux)
    {
        TypeCompteursImport c;
        const Ref<IResultat> resultat = Liste->GetService<IServiceImportBaseUtilisateurs>()->RecupererDonnees(
            &AFlux, true, true, c.GroupesCrees, c.GroupesModifies, c.UtilisateursCrees, c.UtilisateursModifies);
        EXPECT_FALSE(resultat);
        return c;
    }

    PaireUTI Source;
    Ref<TServiceImportBaseUtilisateurs> Import;
    int BasesFaites = 0;
};

TEST_F(ImportBaseUtilisateursFlux, ReadsTheReceivedBytesFromTheirStartAndMergesThem)
{
    TObjetPossede<TFluxSerialisable> flux(Creer<TFluxSerialisable>());
    Ecrire(*flux);
    // Left at its end by the writer: the service reads from the start.
    EXPECT_EQ(Appeler(*flux), (TypeCompteursImport{1, 0, 1, 0}));
    EXPECT_NE(GroupeNomme(u"Neuf"_s), 0u);
    EXPECT_NE(U()->NumeroParLogin(Login(u"martin"_s)), 0u);
    EXPECT_EQ(BasesFaites, 1);
}

TEST_F(ImportBaseUtilisateursFlux, ACutStreamRaisesAndChangesNothing)
{
    TObjetPossede<TFluxSerialisable> entier(Creer<TFluxSerialisable>());
    Ecrire(*entier);
    const QByteArray avant = Etat();
    for (const int64_t taille : {int64_t(0), int64_t(3), int64_t(entier->Octets().size() / 2)}) {
        SCOPED_TRACE(taille);
        TObjetPossede<TFluxSerialisable> coupe(Creer<TFluxSerialisable>());
        coupe->Write(entier->Octets().constData(), int32_t(taille));
        EXPECT_ANY_THROW(Appeler(*coupe));
        EXPECT_EQ(Etat(), avant);
        EXPECT_TRUE(Ecoute.Journal.isEmpty());
    }
}

} // namespace

} // namespace orv
