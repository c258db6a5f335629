#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/I_GestionBaseUtilisateurs.h"
#include "userbase/tests/ServicesEssaiUTI.h"

#include <functional>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

class TGestionBaseEssai : public TObjetInterfacable, public IGestionBaseUtilisateurs
{
    ORV_INTERFACES(TObjetInterfacable, IGestionBaseUtilisateurs)
public:
    explicit TGestionBaseEssai(TBaseXiUTI* ABase) : FBase(ABase) {}
    TBaseXiUTI* GetBaseXiUTI() override { return FBase; }
    TBaseXiUTI* FBase;
};

struct TypeEnveloppe
{
    const char* Nom;
    std::function<bool(uint32_t)> Appel;
};

// Every wrapper, on a number of the users, groups or assignments table as it takes.
std::vector<TypeEnveloppe> Enveloppes()
{
    TypeMotDePasseChiffre mdp;
    mdp.SetEnClair(u"secret"_s);
    return {
        {"ModifierLoginUtilisateur", [](uint32_t N) { return ModifierLoginUtilisateur(N, Login(u"autre"_s)); }},
        {"ModifierNomUtilisateur", [](uint32_t N) { return ModifierNomUtilisateur(N, u"Autre"_s); }},
        {"ModifierPrenomUtilisateur", [](uint32_t N) { return ModifierPrenomUtilisateur(N, u"Jean"_s); }},
        {"ModifierCiviliteUtilisateur", [](uint32_t N) { return ModifierCiviliteUtilisateur(N, u"M."_s); }},
        {"ModifierTelephoneFixeUtilisateur", [](uint32_t N) { return ModifierTelephoneFixeUtilisateur(N, u"01"_s); }},
        {"ModifierTelephonePortableUtilisateur", [](uint32_t N) { return ModifierTelephonePortableUtilisateur(N, u"06"_s); }},
        {"ModifierMDPModifiableUtilisateur", [](uint32_t N) { return ModifierMDPModifiableUtilisateur(N, true); }},
        {"ModifierAdminPotentielUtilisateur", [](uint32_t N) { return ModifierAdminPotentielUtilisateur(N, true); }},
        {"ModifierMotDePasseUtilisateur", [mdp](uint32_t N) { return ModifierMotDePasseUtilisateur(N, mdp, true); }},
        {"SupprimerUtilisateur", [](uint32_t N) { return SupprimerUtilisateur(N); }},
        {"CreerGroupe",
         [](uint32_t) {
             uint32_t n = 0;
             return CreerGroupe(u"G"_s, TypeGenreAutorisation::GA_Consult, {}, {}, n);
         }},
        {"ModifierNomGroupe", [](uint32_t N) { return ModifierNomGroupe(N, u"G2"_s); }},
        {"ModifierDeconnexionAutomatiqueGroupe", [](uint32_t N) { return ModifierDeconnexionAutomatiqueGroupe(N, true, 5); }},
        {"ModifierAutorisationGroupe",
         [](uint32_t N) { return ModifierAutorisationGroupe(N, TypeGenreAutorisation::GA_ModifRestreinte); }},
        {"CreerAffectation",
         [](uint32_t) {
             uint32_t n = 0;
             return CreerAffectation(TypeAffectationUtilisateur(), n);
         }},
        {"SupprimerAffectation", [](uint32_t N) { return SupprimerAffectation(N); }},
    };
}

class EnveloppesServicesUTI : public TBaseServicesEssai
{
protected:
    void SetUp() override
    {
        TBaseServicesEssai::SetUp();
        if (!BaseXi->ListeProxies())
            BaseXi->SetListeProxies(Liste);
    }
    void TearDown() override
    {
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
        TBaseServicesEssai::TearDown();
    }
    void Charger()
    {
        TSingletonDictionnaireExtensions::AjouterExtension(
            IGestionBaseUtilisateurs::IID, Ref<IGestionBaseUtilisateurs>(CreerRef<TGestionBaseEssai>(BaseXi.get())));
    }
};

TEST_F(EnveloppesServicesUTI, EveryWrapperAnswersFalseWithNoBaseLoaded)
{
    const uint32_t u = NouvelUtilisateur(u"dupont", u"Dupont");
    Ecoute.Journal.clear();
    for (const TypeEnveloppe& e : Enveloppes()) {
        SCOPED_TRACE(e.Nom);
        EXPECT_FALSE(e.Appel(u));
    }
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
    EXPECT_EQ(Lire(u).Nom, u"Dupont"_s);
}

TEST_F(EnveloppesServicesUTI, AWrapperAnswersTrueOnceTheCallReturned)
{
    Charger();
    const uint32_t u = NouvelUtilisateur(u"dupont", u"Dupont");
    EXPECT_TRUE(ModifierNomUtilisateur(u, u"Durand"_s));
    EXPECT_EQ(Lire(u).Nom, u"Durand"_s);
    // The service's refusal, as False.
    EXPECT_FALSE(ModifierNomUtilisateur(u, QString()));
    EXPECT_FALSE(SupprimerUtilisateur(Spr));
    EXPECT_EQ(GetServiceUtilisateurDeBase(BaseXi.get()).get(), static_cast<IServiceUtilisateur*>(Service.get()));
    EXPECT_THROW(GetServiceUtilisateurDeBase(nullptr), Exception);
}

TEST_F(EnveloppesServicesUTI, APasswordChangesOnlyWhereItMayOrWhenForced)
{
    Charger();
    const uint32_t libre = NouvelUtilisateur(u"libre", u"Libre");
    const uint32_t bloque = NouvelUtilisateur(u"bloque", u"Bloque");
    Service->ModifierMDPModifiable(libre, true);
    Service->ModifierMDPModifiable(bloque, false);
    TypeMotDePasseChiffre mdp;
    mdp.SetEnClair(u"neuf"_s);
    const struct
    {
        const char* Nom;
        uint32_t Utilisateur;
        bool Forcer;
        bool Attendu;
    } cas[] = {
        {"changeable", libre, false, true},
        {"not changeable", bloque, false, false},
        {"not changeable, forced", bloque, true, true},
        {"missing", 999, true, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ecoute.Journal.clear();
        EXPECT_EQ(ModifierMotDePasseUtilisateur(c.Utilisateur, mdp, c.Forcer), c.Attendu);
        EXPECT_EQ(Ecoute.Journal.isEmpty(), !c.Attendu);
    }
}

TEST_F(EnveloppesServicesUTI, AGroupLevelNeverChangesForTheAdministratorsGroupNorToTheSameLevel)
{
    Charger();
    const uint32_t admin = Groupe(u"Admin"_s, TypeGenreAutorisation::GA_Admin);
    const uint32_t modif = Groupe(u"Modif"_s, TypeGenreAutorisation::GA_Modif);
    const struct
    {
        const char* Nom;
        uint32_t Groupe;
        TypeGenreAutorisation Niveau;
        bool Attendu;
    } cas[] = {
        {"same level", modif, TypeGenreAutorisation::GA_Modif, false},
        {"administrators group", admin, TypeGenreAutorisation::GA_Consult, false},
        {"missing group", 999, TypeGenreAutorisation::GA_Consult, false},
        {"another level", modif, TypeGenreAutorisation::GA_Consult, true},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Ecoute.Journal.clear();
        EXPECT_EQ(ModifierAutorisationGroupe(c.Groupe, c.Niveau), c.Attendu);
        EXPECT_EQ(Ecoute.Journal.isEmpty(), !c.Attendu);
    }
}

} // namespace

} // namespace orv
