/*
 * Tests the free functions that wrap the user service and report its outcome as a bool. The
 * wrappers take no base argument: they depend on an IGestionBaseUtilisateurs extension registered
 * in the process-wide TSingletonDictionnaireExtensions, so a test that expects them to work calls
 * Charger first, and TearDown withdraws the extension again. Results are checked three ways: the
 * returned bool, the record read back from the base, and the fixture's Ecoute.Journal, which the
 * tests clear before the calls whose events they check. A refused call must return false and leave
 * that journal empty.
 */
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/I_GestionBaseUtilisateurs.h"
#include "userbase/ServiceUTI_EtatServeurDonnees.h"
#include "userbase/tests/ServicesEssaiUTI.h"

#include <functional>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

class TGestionBaseEssaiEnveloppesServicesUTI : public TObjetInterfacable, public IGestionBaseUtilisateurs
{
    ORV_INTERFACES(TObjetInterfacable, IGestionBaseUtilisateurs)
public:
    explicit TGestionBaseEssaiEnveloppesServicesUTI(TBaseXiUTI* ABase) : FBase(ABase) {}
    TBaseXiUTI* GetBaseXiUTI() override { return FBase; }
    TBaseXiUTI* FBase;
};

// One row of the wrapper table. Nom labels a failure through SCOPED_TRACE, and Appel binds fixed,
// plausible arguments so that the record number is the one thing the test supplies.
struct TypeEnveloppe
{
    const char* Nom;
    std::function<bool(uint32_t)> Appel;
};

// Every wrapper, on one number for whatever table it names.
std::vector<TypeEnveloppe> Enveloppes()
{
    // The password is prepared once and captured by value in its lambda, because the returned
    // vector outlives this function and a reference capture would dangle.
    TypeMotDePasseChiffre mdp;
    mdp.SetEnClair(u"secret"_s);
    return {
        {"ModifierLoginUtilisateur", [](uint32_t N) { return ModifierLoginUtilisateur(N, Login(u"autre"_s)); }},
        {"ModifierNomUtilisateur", [](uint32_t N) { return ModifierNomUtilisateur(N, u"Autre"_s); }},
        {"ModifierPrenomUtilisateur", [](uint32_t N) { return ModifierPrenomUtilisateur(N, u"Jean"_s); }},
        {"ModifierCiviliteUtilisateur", [](uint32_t N) { return ModifierCiviliteUtilisateur(N, u"M."_s); }},
        {"ModifierTelephoneFixeUtilisateur", [](uint32_t N) { return ModifierTelephoneFixeUtilisateur(N, u"01"_s); }},
        {"ModifierTelephonePortableUtilisateur",
         [](uint32_t N) { return ModifierTelephonePortableUtilisateur(N, u"06"_s); }},
        {"ModifierMDPModifiableUtilisateur", [](uint32_t N) { return ModifierMDPModifiableUtilisateur(N, true); }},
        {"ModifierAdminPotentielUtilisateur", [](uint32_t N) { return ModifierAdminPotentielUtilisateur(N, true); }},
        {"ModifierMotDePasseUtilisateur", [mdp](uint32_t N) { return ModifierMotDePasseUtilisateur(N, mdp, true); }},
        {"SupprimerUtilisateur", [](uint32_t N) { return SupprimerUtilisateur(N); }},
        {"CreerGroupe",
         [](uint32_t) {
             // A creation has no existing record to aim at, so the lambda ignores its argument.
             // The local n is there to receive the new number, which the test does not look at.
             uint32_t n = 0;
             return CreerGroupe(u"G"_s, TypeGenreAutorisation::GA_Consult, {}, {}, n);
         }},
        {"ModifierNomGroupe", [](uint32_t N) { return ModifierNomGroupe(N, u"G2"_s); }},
        {"ModifierDeconnexionAutomatiqueGroupe",
         [](uint32_t N) { return ModifierDeconnexionAutomatiqueGroupe(N, true, 5); }},
        {"ModifierAutorisationGroupe",
         [](uint32_t N) { return ModifierAutorisationGroupe(N, TypeGenreAutorisation::GA_ModifRestreinte); }},
        {"CreerAffectation",
         [](uint32_t) {
             uint32_t n = 0;
             return CreerAffectation(TypeAffectationUtilisateur(), n);
         }},
        {"SupprimerAffectation", [](uint32_t N) { return SupprimerAffectation(N); }},
        {"ModifierDroitsGroupe",
         [](uint32_t N) {
             return ModifierDroitsGroupe(N, TypeGenreClientMetier::GCM_ZUB, std::vector<uint8_t>(32, 1));
         }},
        {"SupprimerGroupe", [](uint32_t N) { return SupprimerGroupe(N, true); }},
        {"AffecterUtilisateurGroupe", [](uint32_t N) { return AffecterUtilisateurGroupe(N, N, N); }},
        {"EnregistrerDroitsProfil", [](uint32_t N) { return EnregistrerDroitsProfil(N, TypeDroitsProfil()); }},
        {"CreerServeurDonnees",
         [](uint32_t) {
             uint32_t n = 0;
             return CreerServeurDonnees(u"S"_s, n);
         }},
        {"ModifierNomSystemeServeurDonnees", [](uint32_t N) { return ModifierNomSystemeServeurDonnees(N, u"S"_s); }},
        {"ModifierNomPublieServeurDonnees", [](uint32_t N) { return ModifierNomPublieServeurDonnees(N, u"S"_s); }},
        {"ModifierNomBaseAssocieeServeurDonnees",
         [](uint32_t N) { return ModifierNomBaseAssocieeServeurDonnees(N, u"B"_s); }},
        {"ModifierAdresseIpEcouteServeurDonnees",
         [](uint32_t N) { return ModifierAdresseIpEcouteServeurDonnees(N, u"10.0.0.1"_s); }},
        {"ModifierPortTcpEcouteServeurDonnees",
         [](uint32_t N) { return ModifierPortTcpEcouteServeurDonnees(N, u"1"_s); }},
        {"ModifierAdresseIpEcouteAdminServeurDonnees",
         [](uint32_t N) { return ModifierAdresseIpEcouteAdminServeurDonnees(N, u"10.0.0.1"_s); }},
        {"ModifierPortTcpEcouteAdminServeurDonnees",
         [](uint32_t N) { return ModifierPortTcpEcouteAdminServeurDonnees(N, u"1"_s); }},
        {"ModifierAdressesIpLocalesServeurDonnees",
         [](uint32_t N) { return ModifierAdressesIpLocalesServeurDonnees(N, {u"10.0.0.1"_s}); }},
        {"ModifierNomMachineLocaleServeurDonnees",
         [](uint32_t N) { return ModifierNomMachineLocaleServeurDonnees(N, u"P"_s); }},
        {"ModifierAdressePubliqueServeurDonnees",
         [](uint32_t N) { return ModifierAdressePubliqueServeurDonnees(N, u"p.fr"_s); }},
        {"ModifierPortTcpPublicServeurDonnees",
         [](uint32_t N) { return ModifierPortTcpPublicServeurDonnees(N, u"1"_s); }},
        {"SupprimerServeurDonnees", [](uint32_t N) { return SupprimerServeurDonnees(N); }},
        {"ModifierNomPublieServeurSecondaire",
         [](uint32_t N) { return ModifierNomPublieServeurSecondaire(N, u"W"_s); }},
        {"ModifierAdresseIpEcouteDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierAdresseIpEcouteDonneesServeurSecondaire(N, u"10.0.0.1"_s); }},
        {"ModifierPortTcpEcouteDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierPortTcpEcouteDonneesServeurSecondaire(N, u"1"_s); }},
        {"ModifierAdresseIpEcouteAdminDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierAdresseIpEcouteAdminDonneesServeurSecondaire(N, u"10.0.0.1"_s); }},
        {"ModifierPortTcpEcouteAdminDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierPortTcpEcouteAdminDonneesServeurSecondaire(N, u"1"_s); }},
        {"ModifierChiffreServeurSecondaire", [](uint32_t N) { return ModifierChiffreServeurSecondaire(N, true); }},
        {"ModifierRacineServeurSecondaire", [](uint32_t N) { return ModifierRacineServeurSecondaire(N, u"r"_s); }},
        {"ModifierAdressesIpLocalesDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierAdressesIpLocalesDonneesServeurSecondaire(N, {u"10.0.0.1"_s}); }},
        {"ModifierNomMachineLocaleDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierNomMachineLocaleDonneesServeurSecondaire(N, u"P"_s); }},
        {"ModifierUrlPubliqueDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierUrlPubliqueDonneesServeurSecondaire(N, u"https://p.fr/"_s); }},
        {"ModifierPortTcpPublicDonneesServeurSecondaire",
         [](uint32_t N) { return ModifierPortTcpPublicDonneesServeurSecondaire(N, u"1"_s); }},
        {"SignalerServeurSecondaireLance",
         [](uint32_t N) { return SignalerServeurSecondaireLance(N, IdentConnexionControleur, QString()); }},
        {"SignalerServeurSecondaireEnService",
         [](uint32_t N) { return SignalerServeurSecondaireEnService(N, IdentConnexionControleur); }},
    };
}

class EnveloppesServicesUTI : public TBaseServicesEssai
{
protected:
    void SetUp() override
    {
        // The parent fixture must run first, since it is what makes BaseXi available. A list of
        // proxies is then supplied where the base does not already have one, so one set by the
        // parent is kept.
        TBaseServicesEssai::SetUp();
        if (!BaseXi->ListeProxies())
            BaseXi->SetListeProxies(Liste);
    }
    void TearDown() override
    {
        // The extension goes before the parent's teardown: the registered object holds a bare
        // pointer to BaseXi, and the dictionary is shared by the whole process, so a leftover
        // entry would reach later tests. This also runs for tests that never called Charger, when
        // nothing was registered here.
        TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
        TBaseServicesEssai::TearDown();
    }
    // Makes the fixture's base the one that the wrappers find. It is kept out of SetUp so that the
    // case with no base loaded can be tested with the same fixture.
    void Charger()
    {
        TSingletonDictionnaireExtensions::AjouterExtension(
            IGestionBaseUtilisateurs::IID,
            Ref<IGestionBaseUtilisateurs>(CreerRef<TGestionBaseEssaiEnveloppesServicesUTI>(BaseXi.get())));
    }
};

TEST_F(EnveloppesServicesUTI, EveryWrapperAnswersFalseWithNoBaseLoaded)
{
    // The user is created through the fixture, without Charger, so the number really exists. A
    // false answer then comes from the absent extension and not from a missing user.
    const uint32_t u = NouvelUtilisateur(u"dupont", u"Dupont");
    Ecoute.Journal.clear();
    for (const TypeEnveloppe& e : Enveloppes()) {
        SCOPED_TRACE(e.Nom);
        EXPECT_FALSE(e.Appel(u));
    }
    // Two checks back up the false answers: no event was sent by the wrappers, and the user still
    // bears the name it was created with, so no call took effect before failing.
    EXPECT_TRUE(Ecoute.Journal.isEmpty());
    EXPECT_EQ(Lire(u).Nom, u"Dupont"_s);
}

TEST_F(EnveloppesServicesUTI, AWrapperAnswersTrueOnceTheCallReturned)
{
    Charger();
    const uint32_t u = NouvelUtilisateur(u"dupont", u"Dupont");
    // The same wrapper is called with a good name and then with an empty one, so true and false
    // are both seen on a user that exists and with a base that is loaded.
    EXPECT_TRUE(ModifierNomUtilisateur(u, u"Durand"_s));
    EXPECT_EQ(Lire(u).Nom, u"Durand"_s);
    // The service's refusal, as False.
    EXPECT_FALSE(ModifierNomUtilisateur(u, QString()));
    EXPECT_FALSE(SupprimerUtilisateur(Spr));
    // The service found from the base must be the very object the fixture uses. The cast brings
    // both sides to the same interface type, since an object's interface pointer may differ from
    // the pointer to its own class. The null base is the case that throws instead of answering
    // false.
    EXPECT_EQ(GetServiceUtilisateurDeBase(BaseXi.get()).get(), static_cast<IServiceUtilisateur*>(Service.get()));
    EXPECT_THROW(GetServiceUtilisateurDeBase(nullptr), Exception);
}

TEST_F(EnveloppesServicesUTI, APasswordChangesOnlyWhereItMayOrWhenForced)
{
    Charger();
    const uint32_t libre = NouvelUtilisateur(u"libre", u"Libre");
    const uint32_t bloque = NouvelUtilisateur(u"bloque", u"Bloque");
    // The two users differ by this flag alone as far as the table below is concerned. It is set
    // through the service itself, and the events this may cause are dropped when the loop clears
    // the journal.
    Service->ModifierMDPModifiable(libre, true);
    Service->ModifierMDPModifiable(bloque, false);
    TypeMotDePasseChiffre mdp;
    mdp.SetEnClair(u"neuf"_s);
    // Forcer overrides the user's flag but not the user's existence: bloque with Forcer gives
    // true, while number 999 with Forcer still gives false.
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
        // The journal has to be empty exactly when the change is refused. This catches a wrapper
        // that returns false after changing something, and one that returns true without any
        // event.
        EXPECT_EQ(Ecoute.Journal.isEmpty(), !c.Attendu);
    }
}

TEST_F(EnveloppesServicesUTI, AGroupLevelNeverChangesForTheAdministratorsGroupNorToTheSameLevel)
{
    Charger();
    const uint32_t admin = Groupe(u"Admin"_s, TypeGenreAutorisation::GA_Admin);
    const uint32_t modif = Groupe(u"Modif"_s, TypeGenreAutorisation::GA_Modif);
    // The rows share the group modif, so their order counts. The last one lowers it from GA_Modif
    // to GA_Consult; if it ran first, the "same level" row would ask for a real change from
    // GA_Consult to GA_Modif and no longer test what it says.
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
