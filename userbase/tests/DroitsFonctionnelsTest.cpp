/*
 * Checks how a user group's functional rights are stored, shown as profile flags, masked by
 * authorisation level and upgraded when a group comes from an older file. The small helpers turn
 * both the expected rights and the set under test into ordinary integer sets, so that a failure
 * prints right numbers instead of bytes. Most cases are tables of input and expected output run
 * through one loop. The upgrade tests give the interventions a stub base that supplies a chosen
 * file version, then compare the group's rights bytes before and after the call.
 */
#include "tables/file/I_NetBase.h"
#include "userbase/SupDroitFonctionnel.h"
#include "userbase/TableUTI_GroupeUtilisateurs.h"
#include "userbase/Type_DroitsFonctionnels.h"

#include <gtest/gtest.h>
#include <set>

namespace orv {

namespace {

using GA = TypeGenreAutorisation;

// Probes the 256 possible right numbers one by one. The counter is an int because a uint8_t would
// wrap from 255 to 0 and the loop would not end.
std::set<int> Droits(const TypeEnsembleDroits& ADroits)
{
    std::set<int> droits;
    for (int droit = 0; droit < 256; ++droit)
        if (ADroits.Contient(uint8_t(droit)))
            droits.insert(droit);
    return droits;
}

// Both bounds are included: Intervalle(100, 103) gives four rights. A start above the end gives an
// empty set.
std::set<int> Intervalle(int ADe, int AA)
{
    std::set<int> droits;
    for (int droit = ADe; droit <= AA; ++droit)
        droits.insert(droit);
    return droits;
}

// Overlapping sets are fine: a right named by several of them is kept once, which the upgrade
// table relies on for right 42.
std::set<int> Union(std::initializer_list<std::set<int>> AEnsembles)
{
    std::set<int> droits;
    for (const auto& ensemble : AEnsembles)
        droits.insert(ensemble.begin(), ensemble.end());
    return droits;
}

// The database being read, as far as the interventions ask it: the version of its file.
class TBaseLueEssai : public TObjetInterfacable, public IInfosNetBase
{
    ORV_IINTERFACE(TObjetInterfacable)
public:
    explicit TBaseLueEssai(const TypeVersion& AVersionFichier) : FVersionFichier(AVersionFichier) {}
    TypeVersion GetVersionFichier() override { return FVersionFichier; }
    TypeVersion GetVersion() override { return FVersionFichier; }
    TypeVersion GetVersionApplication() override { return {4, 0, 0, 1}; }
    uint32_t GetEtats() override { return 0; }
    uint32_t GetMarqueurTemporaire() override { return 0; }
    bool EstLectureFlux() override { return false; }
    bool GetDrapeauEntete0() override { return false; }
    bool GetDrapeauEntete1() override { return false; }
    void SetDrapeauEntete0(bool) override {}
    void SetDrapeauEntete1(bool) override {}

private:
    TypeVersion FVersionFichier;
};

} // namespace

// ---- the set and its bytes ---------------------------------------------------------------

TEST(DroitsFonctionnels, RightNIsBitNMod8OfByteNDiv8)
{
    // Rights 0 and 7 are the two ends of byte 0 and 8 opens byte 1, which fixes the bit order as
    // well as the byte order. Right 100 falls in byte 12 (100 / 8) at bit 4 (100 % 8), hence 0x10;
    // right 255 is the top bit of the last byte, hence 0x80.
    const TypeEnsembleDroits droits = TypeEnsembleDroits::De({0, 7, 8, 100, 255});
    const std::vector<uint8_t> tableau = DroitsVersTableau(droits);
    ASSERT_EQ(tableau.size(), 32u);
    std::vector<uint8_t> attendu(32, 0);
    attendu[0] = 0x81;
    attendu[1] = 0x01;
    attendu[12] = 0x10;
    attendu[31] = 0x80;
    EXPECT_EQ(tableau, attendu);
    EXPECT_EQ(TableauVersDroits(tableau), droits);
}

TEST(DroitsFonctionnels, AnArrayOtherThan32BytesReadsAsPaddedOrCut)
{
    // The single byte 0x02 has only bit 1 set, so it reads as right 1. The 33-byte array would
    // describe 264 rights, of which the last eight have no place in the set.
    const struct
    {
        std::vector<uint8_t> Tableau;
        std::set<int> Attendu;
    } cas[] = {
        {{}, {}},                                             // a group made without rights
        {{0x02}, {1}},                                        // short: padded with zeros
        {std::vector<uint8_t>(33, 0xFF), Intervalle(0, 255)}, // long: its first 32 bytes
    };
    for (const auto& c : cas) {
        EXPECT_EQ(Droits(TableauVersDroits(c.Tableau)), c.Attendu) << c.Tableau.size();
    }
}

// ---- the profile screen's flags ----------------------------------------------------------

TEST(DroitsFonctionnels, TheFlagsStandForTheRightsInUseEachOnce)
{
    // Copying the table into a set drops duplicates, so a size equal to the number of flags proves
    // that no right is listed twice: 28 + 44 + 4 + 2 = 78 positions.
    const std::set<int> droits(DroitsDesPositionsProfil.begin(), DroitsDesPositionsProfil.end());
    EXPECT_EQ(droits.size(), size_t(NombreDroitsProfil));
    EXPECT_EQ(droits, Union({Intervalle(1, 28), Intervalle(30, 73), Intervalle(100, 103), {151, 152}}));
    // The set comparison above loses the order, so three positions are pinned here. The table does
    // not follow numeric order: sorted, position 56 would hold right 58, not 54.
    EXPECT_EQ(DroitsDesPositionsProfil[0], 1);
    EXPECT_EQ(DroitsDesPositionsProfil[56], 54);
    EXPECT_EQ(DroitsDesPositionsProfil[77], 152);
}

TEST(DroitsFonctionnels, EachFlagGoesToItsRightAndBack)
{
    for (int position = 0; position < NombreDroitsProfil; ++position) {
        // A fresh profile for each position keeps earlier flags from hiding a wrong mapping. At
        // position 56 both assignments set the same flag, and the expected set shrinks to 54
        // alone.
        TypeDroitsProfil profil;
        profil.Droits[size_t(position)] = true;
        profil.Droits[56] = true; // right 54: read back without completion
        const TypeEnsembleDroits droits = DroitsProfilVersEnsemble(profil);
        EXPECT_EQ(Droits(droits), (std::set<int>{DroitsDesPositionsProfil[size_t(position)], 54})) << position;
        EXPECT_EQ(EnsembleVersDroitsProfil(droits), profil) << position;
    }
    TypeDroitsProfil tous;
    tous.Droits.fill(true);
    EXPECT_EQ(EnsembleVersDroitsProfil(DroitsProfilVersEnsemble(tous)), tous);
}

TEST(DroitsFonctionnels, ASetWithoutRight54IsCompletedBeforeItsFlagsAreRead)
{
    // Without right 54, even the empty set gains 6 to 23, 26, 30 to 32, 54 and 103. Right 1
    // further brings 27 and 33, while right 2 brings 24 and 25.
    const struct
    {
        std::set<int> Stocke;
        std::set<int> Lu;
    } cas[] = {
        // Right 54 absent: the older combined rights are spread.
        {{1}, Union({{1, 27, 33, 26, 30, 31, 32, 54, 103}, Intervalle(6, 23)})},
        {{2}, Union({{2, 24, 25, 26, 30, 31, 32, 54, 103}, Intervalle(6, 23)})},
        {{}, Union({{26, 30, 31, 32, 54, 103}, Intervalle(6, 23)})},
        // Right 54 present: used as it is.
        {{54}, {54}},
        {{1, 54}, {1, 54}},
    };
    for (const auto& c : cas) {
        TypeEnsembleDroits stocke;
        for (const int droit : c.Stocke)
            stocke.Inclure(uint8_t(droit));
        const TypeDroitsProfil profil = EnsembleVersDroitsProfil(stocke);
        EXPECT_EQ(Droits(DroitsProfilVersEnsemble(profil)), c.Lu) << *c.Stocke.begin();
    }
    // Completion belongs to the reading direction only: writing a profile with the first flag
    // alone gives right 1 and does not add 54.
    TypeDroitsProfil seul;
    seul.Droits[0] = true;
    EXPECT_EQ(Droits(DroitsProfilVersEnsemble(seul)), (std::set<int>{1}));
}

// ---- masks -------------------------------------------------------------------------------

TEST(DroitsFonctionnels, EachLevelHasItsMasks)
{
    // The two lower levels share their masks. Their creation mask lacks 56 to 61, 66, 72 and 73,
    // which their reading mask lets through.
    const std::set<int> basCreation =
        Union({Intervalle(50, 55), Intervalle(62, 65), Intervalle(67, 71), Intervalle(100, 103)});
    // Used for the administrator and modification levels. It has 150 to 152 but not 100 to 103,
    // the reverse of the lower levels.
    const std::set<int> hautLecture = Union({Intervalle(1, 73), Intervalle(150, 152)});
    const std::set<int> basLecture = Union({Intervalle(50, 73), Intervalle(100, 103)});
    const struct
    {
        GA Niveau;
        std::set<int> Creation, Lecture;
    } cas[] = {
        {GA::GA_Admin, hautLecture, hautLecture},
        {GA::GA_Modif,
         Union({Intervalle(1, 33),
                Intervalle(38, 40),
                Intervalle(42, 65),
                Intervalle(67, 71),
                {73},
                Intervalle(150, 152)}),
         hautLecture},
        {GA::GA_ModifRestreinte, basCreation, basLecture},
        {GA::GA_Consult, basCreation, basLecture},
    };
    // The level is printed as a number on failure, since both lower levels expect the same sets
    // and would otherwise be hard to tell apart.
    for (const auto& c : cas) {
        EXPECT_EQ(Droits(MasqueDroitsAutorisation(c.Niveau)), c.Creation) << int(c.Niveau);
        EXPECT_EQ(Droits(MasqueLectureDroits(c.Niveau)), c.Lecture) << int(c.Niveau);
    }
    // Right 5 of a consultation group is not shown; of a modification group it is.
    EXPECT_FALSE(MasqueLectureDroits(GA::GA_Consult).Contient(5));
    EXPECT_TRUE(MasqueLectureDroits(GA::GA_Modif).Contient(5));
}

// ---- interventions -----------------------------------------------------------------------

TEST(DroitsFonctionnels, OlderFilesGiveTheirGroupsTheRightsThatCameAfterThem)
{
    const std::set<int> etape3 = {42, 62, 63, 64, 65};
    const std::set<int> etape4 = Union({Intervalle(42, 49), {69, 70, 71}});
    const struct
    {
        TypeVersion Version;
        GA Niveau;
        std::set<int> Avant, Apres;
    } cas[] = {
        {{1, 0, 0, 1}, GA::GA_Modif, {}, Union({{5, 61}, etape3, etape4})},
        {{1, 0, 0, 1}, GA::GA_Modif, {18, 19, 20}, Union({{5, 61, 18, 19, 20, 38, 39, 40}, etape3, etape4})},
        {{1, 0, 0, 5}, GA::GA_Modif, {29, 34}, Union({{29, 55, 35, 56, 57, 58, 59, 61}, etape3, etape4})},
        {{1, 0, 0, 6}, GA::GA_Modif, {34}, Union({{35, 56, 57, 58, 59, 61}, etape3, etape4})},
        {{1, 0, 0, 7}, GA::GA_Consult, {56, 57, 58, 59}, Union({{55, 61}, etape3, etape4})},
        {{1, 0, 0, 5}, GA::GA_ModifRestreinte, {29}, Union({{29, 55, 61}, etape3, etape4})},
        {{1, 0, 0, 8}, GA::GA_Modif, {}, Union({{60, 61, 67, 68}, etape3, etape4})},
        {{1, 0, 0, 8}, GA::GA_Consult, {60}, Union({{61}, etape3, etape4})},
        {{1, 2}, GA::GA_Modif, {}, Union({{61}, etape3, etape4})}, // completed to 1.2.0.0
        {{3, 0, 0, 0}, GA::GA_Modif, {62}, Union({{36, 37}, etape3, etape4})},
        {{3, 0, 0, 0}, GA::GA_Modif, {63, 37}, Union({etape3, etape4})},
        {{3}, GA::GA_Modif, {}, Union({{37}, etape3, etape4})}, // completed to 3.0.0.0
        {{3, 0, 0, 0}, GA::GA_Consult, {62}, Union({etape3, etape4})},
        {{3, 0, 1, 9}, GA::GA_Modif, {60}, Union({{60, 67, 68}, etape3, etape4})},
        {{3, 0, 2, 0}, GA::GA_Modif, {1}, Union({{1}, etape4})},
        {{3, 0, 2, 1}, GA::GA_Modif, {1, 29, 34}, {1, 29, 34}},
        {{4, 0, 0, 1}, GA::GA_Consult, {62}, {62}},
    };
    for (const auto& c : cas) {
        const std::string ligne =
            c.Version.EnChaine(QStringLiteral(".")).toStdString() + " level " + std::to_string(int(c.Niveau));
        // The record is initialised before its level and rights are set, and rebuilt for each row
        // so that no rights carry over.
        TypeGroupeUtilisateurs groupe;
        InitialiserArticle(groupe);
        groupe.Autorisations = c.Niveau;
        TypeEnsembleDroits avant;
        for (const int droit : c.Avant)
            avant.Inclure(uint8_t(droit));
        groupe.Droits[TypeGenreClientMetier::GCM_ZUB] = DroitsVersTableau(avant);
        // A witness for the other client kind: one byte, deliberately not 32, so that even a
        // rewrite that only padded the array would show in the comparison below.
        groupe.Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE] = {0xFF};
        Ref<TBaseLueEssai> base = CreerRef<TBaseLueEssai>(c.Version);
        Ref<TInterventionsBaseUtilisateursOV> interventions = CreerRef<TInterventionsBaseUtilisateursOV>(nullptr);
        interventions->AdapterDroitsGroupe(*base, groupe);
        EXPECT_EQ(groupe.Droits[TypeGenreClientMetier::GCM_ZUB].size(), 32u) << ligne;
        EXPECT_EQ(Droits(TableauVersDroits(groupe.Droits[TypeGenreClientMetier::GCM_ZUB])), c.Apres) << ligne;
        EXPECT_EQ(groupe.Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE], std::vector<uint8_t>{0xFF}) << ligne;
        EXPECT_EQ(groupe.Autorisations, c.Niveau) << ligne;
    }
}

TEST(DroitsFonctionnels, AGroupWithoutStoredRightsIsUpgradedFromTheEmptySet)
{
    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    Ref<TBaseLueEssai> base = CreerRef<TBaseLueEssai>(TypeVersion{3, 0, 2, 0});
    CreerRef<TInterventionsBaseUtilisateursOV>(nullptr)->AdapterDroitsGroupe(*base, groupe);
    EXPECT_EQ(Droits(TableauVersDroits(groupe.Droits[TypeGenreClientMetier::GCM_ZUB])),
              Union({Intervalle(42, 49), {69, 70, 71}}));
}

TEST(DroitsFonctionnels, TheGroundInterventionsChangeNothing)
{
    TypeGroupeUtilisateurs groupe;
    InitialiserArticle(groupe);
    // A one-byte array also reveals a mere padding to 32 bytes, because the whole record is
    // compared at the end.
    groupe.Droits[TypeGenreClientMetier::GCM_ZUB] = {0x02};
    const TypeGroupeUtilisateurs avant = groupe;
    // With this same old version the derived interventions of the tests above do add rights, so an
    // unchanged group here comes from the base class and not from a recent file.
    Ref<TBaseLueEssai> base = CreerRef<TBaseLueEssai>(TypeVersion{1, 0, 0, 1});
    Ref<TInterventionsBaseUtilisateurs> interventions = CreerRef<TInterventionsBaseUtilisateurs>(nullptr);
    interventions->AdapterDroitsGroupe(*base, groupe);
    interventions->AdapterGroupeAdministrateurs(*base, groupe);
    interventions->ApresLectureBase(TypeVersion{1, 0, 0, 1});
    EXPECT_EQ(groupe, avant);
}

} // namespace orv
