#include "tables/memory/XiObj.h"

#include <gtest/gtest.h>

#include "serialisation/InfosChamps.h"
#include "tables/memory/IndexXi.h"
#include <functional>
#include <map>
#include <random>

namespace orv {

namespace {

struct TypeEssai
{
    int32_t Valeur = 0;
    QString Nom;
};
BOOST_DESCRIBE_STRUCT(TypeEssai, (), (Valeur, Nom))

class TXiEssai : public TCustomXi
{
public:
    TXiEssai() : TCustomXi(TArticle<TypeEssai>::DecrireContenu()) {}
    // The typed helpers overload the untyped operations; they do not replace them.
    using TCustomXi::Creer;
    using TCustomXi::Modifier;

    uint32_t Creer(int32_t AValeur, const QString& ANom = QString())
    {
        TypeEssai e{AValeur, ANom};
        return TCustomXi::Creer(&e);
    }
    bool Modifier(uint32_t ANumero, int32_t AValeur)
    {
        TypeEssai e{AValeur, QStringLiteral("m%1").arg(AValeur)};
        return TCustomXi::Modifier(ANumero, &e);
    }
    TypeEssai Lire(uint32_t ANumero) const
    {
        TypeEssai e;
        LireArticle(ANumero, &e);
        return e;
    }
    std::vector<uint32_t> Libres() const
    {
        std::vector<uint32_t> v;
        for (int32_t i = 0; i < NumerosLibres().Count(); ++i)
            v.push_back(NumerosLibres().GetVal(i));
        return v;
    }
};

// Refuses records whose value is negative; counts what it is told.
class THookRefus : public THookXi
{
public:
    using THookXi::THookXi;
    bool AccepterCreation(uint32_t, const void* AEnregistrement) override
    {
        return static_cast<const TypeEssai*>(AEnregistrement)->Valeur >= 0;
    }
    TObject* InitTransaction() override { return nullptr; }
    void Rollback(TObject*) override {}
    void Commit(TObject*) override {}
};

// Refuses modifications to a negative value and the deletion of article 1; when an article of
// value 100 is created, tries at once to give article 1 a negative value.
class THookReplique : public THookXi
{
public:
    using THookXi::THookXi;
    bool AccepterModification(uint32_t, const void*, const void* ANouveau) override
    {
        return static_cast<const TypeEssai*>(ANouveau)->Valeur >= 0;
    }
    bool AccepterSuppression(uint32_t ANumero, const void*) override { return ANumero != 1; }
    void SurCreation(uint32_t ANumero) override
    {
        TypeEssai cree;
        FXi->LireArticle(ANumero, &cree);
        TypeEssai negatif{-1, {}};
        if (cree.Valeur == 100)
            FXi->Modifier(1, &negatif);
    }
    TObject* InitTransaction() override { return nullptr; }
    void Rollback(TObject*) override {}
    void Commit(TObject*) override {}
};

} // namespace

TEST(XiObj, NumbersAreReusedAndShrinkBack)
{
    TXiEssai xi;
    EXPECT_EQ(xi.Creer(10), 1u);
    EXPECT_EQ(xi.Creer(20), 2u);
    EXPECT_EQ(xi.Creer(30), 3u);
    EXPECT_TRUE(xi.Supprimer(2));
    EXPECT_EQ(xi.Libres(), std::vector<uint32_t>{2});
    EXPECT_EQ(xi.Creer(40), 2u);
    EXPECT_EQ(xi.Lire(2).Valeur, 40);
    // Deleting the highest with 2 free: the free numbers above the new highest go.
    EXPECT_TRUE(xi.Supprimer(2));
    EXPECT_TRUE(xi.Supprimer(3));
    EXPECT_TRUE(xi.Libres().empty());
    EXPECT_EQ(xi.NumeroMaximum(), 1u);
    EXPECT_TRUE(xi.Supprimer(1));
    EXPECT_EQ(xi.NombreArticles(), 0);
    EXPECT_EQ(xi.Creer(50), 1u);
}

TEST(XiObj, LookupsAndStatusCodes)
{
    TXiEssai xi;
    xi.Creer(1, QStringLiteral("un"));
    xi.Creer(2);
    xi.Creer(3);
    xi.Supprimer(2);
    EXPECT_FALSE(xi.Existe(0));
    EXPECT_FALSE(xi.Existe(2));
    EXPECT_TRUE(xi.Existe(3));
    EXPECT_FALSE(xi.Existe(4));
    EXPECT_EQ(xi.GetArticleXi(2, ModeArticle_Nil), nullptr);
    TArticleXi_* vide = xi.GetArticleXi(2, ModeArticle_Defaut);
    EXPECT_EQ(vide->FNumero, 0u);
    TypeEssai lu{99, QStringLiteral("x")};
    EXPECT_FALSE(xi.LireArticle(2, &lu));
    EXPECT_EQ(lu.Valeur, 0);
    EXPECT_TRUE(lu.Nom.isEmpty());
    EXPECT_THROW(xi.GetArticleXi(2, ModeArticle_Exception), EExceptionArticleInexistant);
    EXPECT_THROW(xi.VerifierArticleExiste(2, false), EExceptionArticleInexistant);
    EXPECT_NO_THROW(xi.VerifierArticleExiste(0, true));
    EXPECT_EQ(xi.ListeNumeros().Length(), 2);

    EXPECT_FALSE(xi.Modifier(2, 5));
    EXPECT_EQ(xi.DernierEtat(), EtatXi_ModificationArticleInexistant);
    EXPECT_FALSE(xi.Supprimer(2));
    EXPECT_EQ(xi.DernierEtat(), EtatXi_SuppressionNonFaite);
    EXPECT_TRUE(xi.Modifier(1, 7));
    EXPECT_EQ(xi.DernierEtat(), EtatXi_ModifieOuSupprime);

    auto* hook = new THookRefus(&xi);
    xi.AjouterHook(hook);
    EXPECT_EQ(xi.Creer(-1), 0u);
    EXPECT_EQ(xi.DernierEtat(), EtatXi_CreationRefusee);
    EXPECT_EQ(xi.HookRefus(), hook);
    EXPECT_EQ(xi.Libres(), std::vector<uint32_t>{2}); // unchanged
    TypeEssai negatif{-5, {}};
    EXPECT_EQ(xi.HooksRefusantCreation(&negatif), std::vector<THookXi*>{hook});
    EXPECT_EQ(xi.Creer(4), 2u);
    EXPECT_EQ(xi.HookRefus(), nullptr);
}

TEST(XiObj, EachChangeAnswersItsOwnOutcome)
{
    TXiEssai xi;
    xi.Creer(1);
    auto* refus = new THookRefus(&xi);
    xi.AjouterHook(refus);
    auto* replique = new THookReplique(&xi);
    xi.AjouterHook(replique);

    struct Cas
    {
        const char* Nom;
        std::function<TResultatOperationXi()> Operation;
        TResultatOperationXi Attendu;
    };
    TypeEssai positif{5, {}}, negatif{-5, {}}, cent{100, {}};
    const Cas cas[] = {
        {"created", [&] { return xi.CreerAvecResultat(&positif); }, {EtatXi_Cree, 2, nullptr}},
        {"creation refused", [&] { return xi.CreerAvecResultat(&negatif); }, {EtatXi_CreationRefusee, 0, refus}},
        {"modified", [&] { return xi.ModifierAvecResultat(2, &cent); }, {EtatXi_ModifieOuSupprime, 0, nullptr}},
        {"modification refused",
         [&] { return xi.ModifierAvecResultat(2, &negatif); },
         {EtatXi_ModificationRefusee, 0, replique}},
        {"modification of none",
         [&] { return xi.ModifierAvecResultat(9, &positif); },
         {EtatXi_ModificationArticleInexistant, 0, nullptr}},
        {"deletion refused", [&] { return xi.SupprimerAvecResultat(1); }, {EtatXi_SuppressionNonFaite, 0, replique}},
        {"deletion of none", [&] { return xi.SupprimerAvecResultat(9); }, {EtatXi_SuppressionNonFaite, 0, nullptr}},
        {"deleted", [&] { return xi.SupprimerAvecResultat(2); }, {EtatXi_ModifieOuSupprime, 0, nullptr}},
        // The creation's hooks try a change of their own, refused: the answer is still the
        // creation's.
        {"created, then a refused change", [&] { return xi.CreerAvecResultat(&cent); }, {EtatXi_Cree, 2, nullptr}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const TResultatOperationXi resultat = c.Operation();
        EXPECT_EQ(resultat.Etat, c.Attendu.Etat);
        EXPECT_EQ(resultat.Numero, c.Attendu.Numero);
        EXPECT_EQ(resultat.HookRefus, c.Attendu.HookRefus);
        EXPECT_EQ(resultat.Fait(), c.Attendu.Etat >= 0);
    }
    EXPECT_EQ(xi.Lire(1).Valeur, 1);
    // The table's own fields keep telling the last operation.
    EXPECT_EQ(xi.DernierEtat(), EtatXi_Cree);
    EXPECT_EQ(xi.HookRefus(), nullptr);
}

TEST(XiObj, PendingLevelsAndMaterialisation)
{
    TXiEssai xi;
    for (int i = 0; i < 3; ++i)
        xi.InitTransaction();
    uint32_t n = xi.Creer(1);
    xi.Commit();
    xi.Commit();
    xi.Commit();
    EXPECT_FALSE(xi.EnTransaction());
    EXPECT_TRUE(xi.Existe(n));

    TXiEssai autre;
    for (int i = 0; i < 3; ++i)
        autre.InitTransaction();
    autre.Creer(1);
    autre.Rollback();
    // The levels opened before the first change without changes are pending again.
    EXPECT_EQ(autre.NombreArticles(), 0);
    EXPECT_EQ(autre.NbTransactionsEnAttente(), 2);
    autre.Commit();
    autre.Commit();
    EXPECT_FALSE(autre.EnTransaction());
}

TEST(XiObj, RollbackRestoresRecordsDeletionsAndEmptying)
{
    TXiEssai xi;
    xi.Creer(1, QStringLiteral("un"));
    xi.Creer(2, QStringLiteral("deux"));
    xi.Creer(3, QStringLiteral("trois"));
    xi.Supprimer(2);

    xi.InitTransaction();
    xi.Modifier(1, 10);
    xi.Modifier(1, 11);
    uint32_t nouveau = xi.Creer(4);
    EXPECT_EQ(nouveau, 2u);
    xi.Supprimer(nouveau); // created in the level: destroyed at once
    xi.Supprimer(3);
    xi.Rollback();
    EXPECT_EQ(xi.Lire(1).Nom, QStringLiteral("un"));
    EXPECT_EQ(xi.Lire(3).Nom, QStringLiteral("trois"));
    EXPECT_EQ(xi.NombreArticles(), 2);
    EXPECT_EQ(xi.Libres(), std::vector<uint32_t>{2});

    xi.InitTransaction();
    xi.Vider();
    EXPECT_EQ(xi.NombreArticles(), 0);
    xi.Rollback();
    EXPECT_EQ(xi.NombreArticles(), 2);
    EXPECT_EQ(xi.Lire(3).Valeur, 3);
    EXPECT_EQ(xi.Libres(), std::vector<uint32_t>{2});
}

TEST(XiObj, NumberSetsFollowTheTable)
{
    TXiEssai xi;
    for (int i = 1; i <= 4; ++i)
        xi.Creer(i);
    auto* ensemble = new TEnsembleNumerosArticles(&xi);
    ensemble->Add(2);
    ensemble->Add(3);
    xi.InitTransaction();
    xi.Supprimer(2);
    EXPECT_FALSE(ensemble->Contains(2));
    xi.Rollback();
    EXPECT_TRUE(ensemble->Contains(2));
    xi.Supprimer(3);
    EXPECT_FALSE(ensemble->Contains(3));
    delete ensemble; // unregisters its hook
    EXPECT_TRUE(xi.Hooks().empty());
    xi.Vider();
}

// A number set made inside a level keeps its numbers when the level is committed, and loses
// those of the articles that the level's rollback takes away.
TEST(XiObj, ANumberSetMadeInsideALevelFollowsItsEnd)
{
    for (const bool valider : {false, true}) {
        SCOPED_TRACE(valider ? "commit" : "rollback");
        TXiEssai xi;
        xi.Creer(1);
        xi.InitTransaction();
        const uint32_t cree = xi.Creer(2);
        auto* ensemble = new TEnsembleNumerosArticles(&xi);
        ensemble->Add(1);
        ensemble->Add(cree);
        valider ? xi.Commit() : xi.Rollback();
        EXPECT_TRUE(ensemble->Contains(1));
        EXPECT_EQ(ensemble->Contains(cree), valider);
        // A later article given the same number is not taken for the one that went.
        if (!valider) {
            EXPECT_EQ(xi.Creer(3), cree);
            EXPECT_FALSE(ensemble->Contains(cree));
        }
    }
}

namespace {

// A count of live articles that follows the table's transactions through saved states of its
// own. It counts the states it is handed that are not its own, and a rebuild takes the count
// from the table.
class THookCompteur : public THookXi
{
public:
    class TEtat : public TObject
    {
    public:
        TEtat(THookCompteur* AHook, int32_t AValeur, int32_t& AVivants)
            : Hook(AHook), Valeur(AValeur), Vivants(AVivants)
        {
            ++Vivants;
        }
        ~TEtat() override { --Vivants; }
        THookCompteur* Hook;
        int32_t Valeur;
        int32_t& Vivants;
    };

    THookCompteur(TCustomXi* AXi, int32_t& AEtatsVivants)
        : THookXi(AXi), Valeur(AXi->NombreArticles()), FEtatsVivants(AEtatsVivants)
    {
        AXi->AjouterHook(this);
    }
    ~THookCompteur() override { FXi->RetirerHook(this); }

    void SurCreation(uint32_t) override { ++Valeur; }
    void SurSuppression(uint32_t) override { --Valeur; }
    TObject* InitTransaction() override { return Creer<TEtat>(this, Valeur, FEtatsVivants); }
    void Rollback(TObject* AEtat) override
    {
        if (TEtat* etat = Propre(AEtat))
            Valeur = etat->Valeur;
    }
    void Commit(TObject* AEtat) override { Propre(AEtat); }
    void Reconstruire() override
    {
        Valeur = FXi->NombreArticles();
        ++Reconstructions;
    }

    int32_t Valeur;
    int32_t Etrangers = 0;
    int32_t Reconstructions = 0;

private:
    TEtat* Propre(TObject* AEtat)
    {
        auto* etat = dynamic_cast<TEtat*>(AEtat);
        if (!etat || etat->Hook != this) {
            ++Etrangers;
            return nullptr;
        }
        return etat;
    }
    int32_t& FEtatsVivants;
};

} // namespace

// A hook leaves the table inside one or two levels and another joins: each hook that stays
// ends every level with its own saved state, the newcomer with none (rebuilt at a rollback),
// and every saved state is freed.
TEST(XiObj, HookStatesFollowTheirHookWhenHooksComeAndGoInsideALevel)
{
    for (int retire = 0; retire < 3; ++retire) {
        for (const bool imbrique : {false, true}) {
            for (const bool valider : {false, true}) {
                SCOPED_TRACE(testing::Message() << "removed " << retire << (imbrique ? ", nested" : "")
                                                << (valider ? ", commit" : ", rollback"));
                int32_t etatsVivants = 0;
                {
                    TXiEssai xi;
                    xi.Creer(1);
                    std::vector<THookCompteur*> hooks;
                    for (int i = 0; i < 3; ++i)
                        hooks.push_back(new THookCompteur(&xi, etatsVivants));
                    xi.InitTransaction();
                    xi.Creer(2);
                    if (imbrique) {
                        xi.InitTransaction();
                        xi.Creer(3);
                    }
                    TObject::Free(hooks[size_t(retire)]);
                    hooks.erase(hooks.begin() + retire);
                    auto* arrivant = new THookCompteur(&xi, etatsVivants);
                    hooks.push_back(arrivant);
                    xi.Creer(4);
                    if (imbrique)
                        valider ? xi.Commit() : xi.Rollback();
                    valider ? xi.Commit() : xi.Rollback();
                    EXPECT_EQ(xi.NombreArticles(), valider ? (imbrique ? 4 : 3) : 1);
                    EXPECT_EQ(etatsVivants, 0);
                    for (THookCompteur* hook : hooks) {
                        EXPECT_EQ(hook->Valeur, xi.NombreArticles());
                        EXPECT_EQ(hook->Etrangers, 0);
                    }
                    EXPECT_EQ(arrivant->Reconstructions, valider ? 0 : (imbrique ? 2 : 1));
                    for (size_t i = 0; i + 1 < hooks.size(); ++i) {
                        EXPECT_EQ(hooks[i]->Reconstructions, 0);
                    }
                }
                EXPECT_EQ(etatsVivants, 0);
            }
        }
    }
}

// A hook that refused the last change and then left the table is no longer named as the one
// that refused.
TEST(XiObj, AHookThatLeavesIsNoLongerTheOneThatRefused)
{
    TXiEssai xi;
    auto* hook = new THookRefus(&xi);
    xi.AjouterHook(hook);
    EXPECT_EQ(xi.Creer(-1), 0u);
    EXPECT_EQ(xi.HookRefus(), hook);
    xi.RetirerHook(hook);
    EXPECT_EQ(xi.HookRefus(), nullptr);
    TObject::Free(hook);
    EXPECT_TRUE(xi.Hooks().empty());
}

// A random walk of changes and nested transactions against a model kept level by level.
TEST(XiObj, RandomChangesAgreeWithAModel)
{
    std::mt19937 aleatoire(20261213);
    TXiEssai xi;
    std::vector<std::map<uint32_t, int32_t>> modeles(1);
    auto verifier = [&] {
        const auto& modele = modeles.back();
        ASSERT_EQ(xi.NombreArticles(), int32_t(modele.size()));
        uint32_t plusHaut = modele.empty() ? 0 : modele.rbegin()->first;
        std::vector<uint32_t> libresAttendus;
        for (uint32_t n = 1; n < plusHaut; ++n)
            if (!modele.count(n))
                libresAttendus.push_back(n);
        ASSERT_EQ(xi.Libres(), libresAttendus);
        for (auto& [numero, valeur] : modele) {
            ASSERT_EQ(xi.Lire(numero).Valeur, valeur) << numero;
        }
    };
    for (int pas = 0; pas < 4000; ++pas) {
        int choix = int(aleatoire() % 100);
        auto& modele = modeles.back();
        if (choix < 35) {
            int32_t v = int32_t(aleatoire() % 1000);
            uint32_t n = xi.Creer(v);
            ASSERT_NE(n, 0u);
            ASSERT_FALSE(modele.count(n));
            modele[n] = v;
        } else if (choix < 55 && !modele.empty()) {
            auto it = std::next(modele.begin(), long(aleatoire() % modele.size()));
            int32_t v = int32_t(aleatoire() % 1000);
            ASSERT_TRUE(xi.Modifier(it->first, v));
            it->second = v;
        } else if (choix < 80 && !modele.empty()) {
            auto it = std::next(modele.begin(), long(aleatoire() % modele.size()));
            ASSERT_TRUE(xi.Supprimer(it->first));
            modele.erase(it);
        } else if (choix < 88 && modeles.size() < 6) {
            xi.InitTransaction();
            modeles.push_back(modeles.back());
        } else if (choix < 94 && modeles.size() > 1) {
            xi.Commit();
            auto fin = modeles.back();
            modeles.pop_back();
            modeles.back() = fin;
        } else if (choix < 98 && modeles.size() > 1) {
            xi.Rollback();
            modeles.pop_back();
        } else if (choix < 99) {
            xi.Vider();
            modeles.back().clear();
        }
        verifier();
        if (HasFatalFailure()) {
            FAIL() << "step " << pas;
        }
    }
    while (modeles.size() > 1) {
        xi.Rollback();
        modeles.pop_back();
    }
    verifier();
}

// Many articles created in a level and most of them deleted again in it, some only after an
// inner level handed them up (modified there first, so backed up): what the level keeps of its
// creations stays right through every packing of its list, and its end, commit or rollback,
// leaves exactly the expected articles.
TEST(XiObj, ArticlesCreatedAndDeletedInOneLevelEndRight)
{
    struct Cas
    {
        const char* Nom;
        bool Interieur;
        bool Valider;
    };
    const std::vector<Cas> cas = {
        {"one level, committed", false, true},
        {"one level, rolled back", false, false},
        {"inner level handed up, committed", true, true},
        {"inner level handed up, rolled back", true, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TXiEssai xi;
        std::map<uint32_t, int32_t> avant;
        for (int32_t v = 0; v < 5; ++v)
            avant[xi.Creer(1000 + v)] = 1000 + v;
        std::map<uint32_t, int32_t> modele = avant;
        xi.InitTransaction();
        if (c.Interieur)
            xi.InitTransaction();
        std::vector<uint32_t> crees;
        for (int32_t v = 0; v < 600; ++v) {
            const uint32_t n = xi.Creer(v);
            ASSERT_NE(n, 0u);
            crees.push_back(n);
            modele[n] = v;
        }
        // Every other one, then a run from the end, then some from the start: the list is
        // packed more than once along the way.
        auto supprimer = [&](uint32_t ANumero) {
            ASSERT_TRUE(xi.Supprimer(ANumero));
            modele.erase(ANumero);
        };
        for (size_t i = 1; i < crees.size(); i += 2)
            supprimer(crees[i]);
        for (size_t i = 598; i > 400; i -= 2)
            supprimer(crees[i]);
        for (size_t i = 0; i < 100; i += 2)
            supprimer(crees[i]);
        // Numbers freed in the level are taken again by new creations.
        for (int32_t v = 0; v < 40; ++v)
            modele[xi.Creer(5000 + v)] = 5000 + v;
        if (c.Interieur) {
            for (auto& [numero, valeur] : modele)
                if (numero % 3 == 0 && !avant.count(numero)) {
                    ASSERT_TRUE(xi.Modifier(numero, valeur + 1));
                    valeur += 1;
                }
            xi.Commit();
            // Now the outer level's creations, some of them backed up in the inner one.
            std::vector<uint32_t> restants;
            for (const auto& [numero, valeur] : modele)
                if (!avant.count(numero))
                    restants.push_back(numero);
            for (size_t i = 0; i < restants.size(); i += 3)
                supprimer(restants[i]);
        }
        ASSERT_EQ(xi.NombreArticles(), int32_t(modele.size()));
        for (const auto& [numero, valeur] : modele) {
            ASSERT_EQ(xi.Lire(numero).Valeur, valeur) << numero;
        }
        if (c.Valider) {
            xi.Commit();
        } else {
            xi.Rollback();
            modele = avant;
        }
        EXPECT_FALSE(xi.EnTransaction());
        ASSERT_EQ(xi.NombreArticles(), int32_t(modele.size()));
        for (const auto& [numero, valeur] : modele) {
            EXPECT_EQ(xi.Lire(numero).Valeur, valeur) << numero;
        }
        // The table goes on: a deletion outside any level, then a level rolled back.
        const uint32_t premier = modele.begin()->first;
        ASSERT_TRUE(xi.Supprimer(premier));
        xi.InitTransaction();
        const uint32_t n = xi.Creer(7);
        ASSERT_TRUE(xi.Supprimer(n));
        xi.Rollback();
        EXPECT_EQ(xi.NombreArticles(), int32_t(modele.size()) - 1);
    }
}

namespace {
std::vector<QString> Textes(const TStringDynArray& ATextes)
{
    return ATextes.VersVector();
}
} // namespace

TEST(XiObj, TheDebugStreamsGiveFieldNamesAndArticleTexts)
{
    TXiEssai xi;
    const std::pair<int32_t, const char*> articles_[] = {{7, "sept"}, {8, "huit"}, {9, "neuf"}};
    for (auto [valeur, nom] : articles_)
        xi.Creer(valeur, QString::fromLatin1(nom));
    xi.Supprimer(2);
    TDbgXi dbg;

    QByteArray noms = dbg.FluxNomsChamps(&xi);
    ASSERT_GE(noms.size(), 8);
    EXPECT_EQ(uint8_t(noms[0]), 0xEF); // the tag, little-endian
    EXPECT_EQ(uint8_t(noms[3]), 0xDE);
    EXPECT_EQ(Textes(DecoderFluxDebugXi(noms)),
              (std::vector<QString>{QStringLiteral("Valeur @0 : tkInteger"), QStringLiteral("Nom @8 : tkUString")}));
    EXPECT_TRUE(noms.isNull()); // released

    // In numbering order from rank 1; a rank past the end has no article.
    QByteArray articles = dbg.FluxArticles(&xi, nullptr, 3, 1);
    EXPECT_EQ(Textes(DecoderFluxDebugXi(articles)),
              (std::vector<QString>{QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("sept"),
                                    QStringLiteral("3"), QStringLiteral("9"), QStringLiteral("neuf"),
                                    QStringLiteral("0"), QStringLiteral("<>"), QStringLiteral("<>")}));
    // In the order of another index, from its second rank.
    TObjetPossede<TComparateurChamps> comparateur =
        TComparateurChamps::CreerDepuisChamps({QStringLiteral("Nom")}, xi.GetInfosChamps());
    auto* index =
        TIndexComparaison_::CreateParChamps(&xi, nullptr, ModeIndexationParDefaut(true), std::move(comparateur));
    articles = dbg.FluxArticles(&xi, index, 1, 2);
    EXPECT_EQ(Textes(DecoderFluxDebugXi(articles)),
              (std::vector<QString>{QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("sept")}));
    EXPECT_TRUE(dbg.FluxArticles(&xi, nullptr, 0, 1).isNull());
    EXPECT_TRUE(dbg.FluxArticles(&xi, nullptr, -1, 1).isNull());
}

TEST(XiObj, ADebugStreamWhoseLengthRunsPastItsBufferIsRefused)
{
    TXiEssai xi;
    TDbgXi dbg;
    QByteArray noms = dbg.FluxNomsChamps(&xi);
    QByteArray tronque = noms.left(noms.size() - 1);
    EXPECT_THROW(DecoderFluxDebugXi(tronque), EReadError);
    QByteArray vide;
    EXPECT_TRUE(DecoderFluxDebugXi(vide).IsEmpty());
    // The tag is not checked.
    noms[0] = 0;
    EXPECT_EQ(DecoderFluxDebugXi(noms).Length(), 2);
}

} // namespace orv
