// The profiles screen and its rights panels over a real user base: the table of check boxes
// against the rights the record stands for, the category remembered across profiles, who may
// change which profile, the name, kind and deletion edits, and the rules between rights.

#include "admin/model/PresentateurProfilsUtilisateurs.h"
#include "admin/model/tests/BaseAdminEssai.h"

#include <set>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Each test works through one presenter on the base prepared by BaseAdminEssai. The helpers read
// and write that base directly, so the tests can tell what was saved from what the screen shows.
class ProfilsEssai : public BaseAdminEssai
{
protected:
    void SetUp() override
    {
        BaseAdminEssai::SetUp();
        // The supervisor is the default because profiles with assigned users refuse changes from
        // anyone else. Tests about access call this again with another user.
        Presentateur.SetUtilisateurConnecte(Spr);
    }

    uint32_t NouveauGroupe(const QString& ANom, TypeGenreAutorisation AGenre)
    {
        TypeConnexionAutoriseeGenreClientMetier connexion;
        TypeDroitsGenreClientMetier droits;
        // The profile starts with the rights its kind stands for, so its boxes have a known state
        // before a test changes them. Only this client kind receives rights.
        droits[TypeGenreClientMetier::GCM_ZUB] = DroitsVersTableau(MasqueDroitsAutorisation(AGenre));
        uint32_t numero = 0;
        // An expectation, because the assertion form cannot be used in a function that returns a
        // value. On failure the test goes on, normally with number 0.
        EXPECT_TRUE(CreerGroupe(ANom, AGenre, connexion, droits, numero));
        return numero;
    }

    void Affecter(uint32_t AUtilisateur, uint32_t AGroupe)
    {
        // A failed assertion leaves this helper only; the calling test carries on and is still
        // marked as failed.
        ASSERT_TRUE(AffecterUtilisateurGroupe(AUtilisateur, AGroupe, ServeurEnService));
    }

    // Selects the profile's row as the list would.
    int Choisir(uint32_t AGroupe) { return Presentateur.Selectionner(1, Presentateur.LigneDuProfil(AGroupe)); }

    TypeEnsembleDroits DroitsStockes(uint32_t AGroupe)
    {
        TypeGroupeUtilisateurs g;
        // Reads the record rather than the presenter, so a right that was displayed but not saved
        // does not pass unnoticed.
        Base->XiGroupeUtilisateurs()->GetArticle(AGroupe, g);
        return TableauVersDroits(g.Droits[TypeGenreClientMetier::GCM_ZUB]);
    }

    // The name must be in the table: CaseDroitParNom returns null for an unknown one and the
    // result is dereferenced here.
    const TypeCaseDroit& Case(const char16_t* ANom) { return *CaseDroitParNom(QString::fromUtf16(ANom)); }

    TPresentateurProfilsUtilisateurs Presentateur;
};

// The index is the position of a right in the profile's array, and the right is the number stored
// in the record. The two numberings differ, and this test checks the table that links them.
TEST(TableDroitsProfil, ChaqueCaseMontreLeDroitDeSonIndexEtChaqueIndexSaufDeuxASaCase)
{
    std::set<int> indexes;
    std::set<QString> noms;
    std::set<int> boites;
    for (const TypeCaseDroit& c : CasesDroits) {
        EXPECT_EQ(DroitsDesPositionsProfil[c.Index], c.Droit) << QString::fromUtf16(c.Nom).toStdString();
        // A set, since two boxes may share an index: one right can be shown in more than one
        // panel. Names, on the contrary, must be unique because boxes are looked up by name.
        indexes.insert(c.Index);
        EXPECT_TRUE(noms.insert(QString::fromUtf16(c.Nom)).second) << "doublon";
        boites.insert(int(c.Boite));
    }
    // Indexes 1 and 56 are the two without a box. The count and the two checks together prove that
    // every other index has one.
    EXPECT_EQ(indexes.size(), size_t(NombreDroitsProfil - 2));
    EXPECT_FALSE(indexes.contains(1));
    EXPECT_FALSE(indexes.contains(56));
    // No panel may be left without a box.
    EXPECT_EQ(boites.size(), size_t(NombreBoitesDroits));
    // This caption starts with a space, while the next one checked starts directly with its first
    // letter.
    EXPECT_EQ(CaseDroitParNom(u"SBModifierProf1"_s)->Legende(), u" Modifier des enseignants (*)"_s);
    EXPECT_EQ(CaseDroitParNom(u"SBAutoriserLettreMDP"_s)->Legende().front(), u'A');
    EXPECT_EQ(CaseDroitParNom(u"Inconnue"_s), nullptr);
    // The activation table refers to boxes by name alone, so a misspelt name would compile and
    // simply find nothing.
    for (const TypeActivationCaseDroit& a : ActivationsCasesDroits) {
        EXPECT_NE(CaseDroitParNom(QString::fromUtf16(a.Nom)), nullptr);
    }
}

TEST(TableDroitsProfil, LegendesDeDeconnexionCoupeesAuPremierEntier)
{
    // The text is cut around its first integer, which belongs to neither half: the screen puts its
    // own delay field there. The space before "mn." stays with the second half.
    EXPECT_EQ(
        LegendesDeconnexion(EcrListeProfilsUtilisateurs_RS_TexteDeconnexion()),
        std::make_pair(u"Déconnecter les utilisateurs de ce profil en cas d'inactivité supérieure à"_s, u" mn."_s));
    // Without an integer the whole text is the first half and the second is empty.
    EXPECT_EQ(LegendesDeconnexion(u"Sans entier"_s), std::make_pair(u"Sans entier"_s, QString()));
}

TEST_F(ProfilsEssai, LesProfilsSuiventLIndexDesNomsAvecLeurGenre)
{
    const uint32_t consult = Groupe(u"Consultation"_s);
    const uint32_t restreint = NouveauGroupe(u"Bureau"_s, TypeGenreAutorisation::GA_ModifRestreinte);
    ASSERT_EQ(Presentateur.NombreProfils(), 4);
    QStringList noms, genres;
    // Profiles occupy rows 1 and up; row 0 is the creation row. Column 0 is the name and column 1
    // the kind.
    for (int ligne = 1; ligne <= 4; ++ligne) {
        noms << Presentateur.TexteCellule(ligne, 0);
        genres << Presentateur.TexteCellule(ligne, 1);
    }
    // Bureau is created last but comes second, so the rows follow the names and not the numbers.
    // Its restricted modification kind is displayed as CONSULT.
    EXPECT_EQ(noms, QStringList({u"Administration"_s, u"Bureau"_s, u"Consultation"_s, u"Modification"_s}));
    EXPECT_EQ(genres, QStringList({u"ADMIN"_s, u"CONSULT"_s, u"CONSULT"_s, u"MODIF"_s}));
    EXPECT_TRUE(Presentateur.LigneNonEditable(1));
    EXPECT_FALSE(Presentateur.LigneNonEditable(4));
    EXPECT_EQ(Presentateur.ProfilDeLigne(2), restreint);
    EXPECT_EQ(Presentateur.ProfilDeLigne(3), consult);
    // One row past the end gives 0, the number that means no profile.
    EXPECT_EQ(Presentateur.ProfilDeLigne(5), 0u);
}

// The category remembered across profiles: a kind without that category falls back on
// "Généralités"; the restricted modification, shown as consultation, follows the consultation
// rule too (it used the 12-row one and could select a row its list does not have).
TEST_F(ProfilsEssai, LaCategorieSuitLeProfilSelonSonGenre)
{
    const uint32_t consult = Groupe(u"Consultation"_s);
    const uint32_t restreint = NouveauGroupe(u"Bureau"_s, TypeGenreAutorisation::GA_ModifRestreinte);
    // Select the first profile, pick a category row in it, then select the second profile: the row
    // must be the expected one. Rows count from 1, and the same category may sit on different rows
    // depending on the kind.
    struct Cas
    {
        uint32_t Depuis;
        int LigneDepuis;
        uint32_t Vers;
        int LigneAttendue;
        const char16_t* Libelle;
    };
    // "Groupes de travail" is row 10 for a modification profile and row 7 for a consultation one,
    // so the category is kept by identity and not by position. Row 8 of the modification list has
    // no counterpart in consultation and falls back to row 1.
    const Cas cas[] = {
        {GroupeModification, 8, consult, 1, u"Généralités"},
        {GroupeModification, 10, consult, 7, u"Groupes de travail"},
        {consult, 7, GroupeModification, 10, u"Groupes de travail"},
        {consult, 4, GroupeAdministration, 4, u"Promotions/TD/Options"},
        {GroupeAdministration, 12, GroupeModification, 12, u"Panneau lumineux"},
        {GroupeModification, 8, restreint, 1, u"Généralités"},
        {GroupeModification, 11, restreint, 8, u"Notation"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.LigneDepuis);
        Choisir(c.Depuis);
        // Stops here if the row does not exist for this kind; otherwise the selection of the
        // second profile would be checked from the wrong starting point.
        ASSERT_TRUE(Presentateur.SelectionnerCategorie(c.LigneDepuis).has_value());
        EXPECT_EQ(Choisir(c.Vers), c.LigneAttendue);
        EXPECT_EQ(Presentateur.LibelleCategorieLigne(c.LigneAttendue), QString::fromUtf16(c.Libelle));
        // The panel is worked out again from the row and the kind, so the list and the panel
        // beside it cannot disagree.
        EXPECT_EQ(Presentateur.BoiteAffichee(),
                  BoiteCategorie(uint8_t(orv::IndexCategorie(c.LigneAttendue, Presentateur.GenreCourant())),
                                 Presentateur.GenreCourant()));
    }
    // The last case ends on the restricted profile, which must therefore offer the list of the
    // consultation kind.
    EXPECT_EQ(Presentateur.NombreCategories(), NombreCategoriesConsult);

    // Two profiles selected: nothing shown; one again: the category kept from before.
    Choisir(GroupeModification);
    Presentateur.SelectionnerCategorie(6);
    // The first argument is the number of selected rows. With two, no category row is chosen and
    // the current profile becomes 0.
    EXPECT_EQ(Presentateur.Selectionner(2, 1), 0);
    // ProfilCourant is static: the current profile belongs to the class, not to one presenter.
    EXPECT_EQ(TPresentateurProfilsUtilisateurs::ProfilCourant(), 0u);
    EXPECT_EQ(Presentateur.NombreCategories(), 0);
    EXPECT_EQ(Presentateur.TitreAutorisations(), u" Autorisations de profil de modification"_s);
    // Category 6 was chosen before the double selection and comes back here, so an empty display
    // does not erase the remembered category.
    EXPECT_EQ(Choisir(GroupeAdministration), 6);
    EXPECT_EQ(Presentateur.TitreAutorisations(), u" Autorisations du profil \"Administration\" - Type ADMIN"_s);
    EXPECT_EQ(Presentateur.BoiteAffichee(), TypeBoiteDroits::GBAutorisationSalleModif);
}

// Administration never; otherwise the supervisor always, anyone else only while nobody is
// assigned to the profile.
TEST_F(ProfilsEssai, AccesAUnProfilSelonLUtilisateurConnecte)
{
    const uint32_t libre = NouveauGroupe(u"Libre"_s, TypeGenreAutorisation::GA_Consult);
    // Puts one user in Modification so that it differs from the profile "Libre" by its assignment.
    Affecter(Standard, GroupeModification);
    struct Cas
    {
        bool Superviseur;
        uint32_t Groupe;
        bool Accorde;
        const char16_t* Message;
    };
    // The supervisor is refused Administration alone. Anyone else is also refused Modification,
    // which has a user, but not the profile without one. The two refusals have different texts.
    const Cas cas[] = {
        {true, GroupeAdministration, false,
         u"Il est impossible de modifier ou de supprimer le profil d'utilisation \"Administration\"."},
        {true, GroupeModification, true, nullptr},
        {true, libre, true, nullptr},
        {false, GroupeAdministration, false,
         u"Il est impossible de modifier ou de supprimer le profil d'utilisation \"Administration\"."},
        {false, GroupeModification, false,
         u"Impossible de modifier ou de supprimer un profil d'utilisation dans lequel sont affectés des utilisateurs "
         u"pour au moins un planning !"},
        {false, libre, true, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Groupe);
        Presentateur.SetUtilisateurConnecte(c.Superviseur ? Spr : AdminPotentiel);
        Messages().Messages.clear();
        EXPECT_EQ(Presentateur.RequeteModification(Presentateur.LigneDuProfil(c.Groupe)), c.Accorde);
        // A null message means that access is granted without a word.
        if (c.Message == nullptr) {
            EXPECT_TRUE(Messages().Messages.empty());
        } else {
            ASSERT_EQ(Messages().Messages.size(), 1u);
            EXPECT_EQ(Messages().Messages[0].Texte, QString::fromUtf16(c.Message));
        }
    }
}

TEST_F(ProfilsEssai, NomsEnDoubleRefusesEtNouveauProfilDeModification)
{
    const int ligne = Presentateur.LigneDuProfil(GroupeModification);
    const int nombre = Presentateur.NombreProfils();
    // Names are compared without regard to case, so "ADMINISTRATION" collides with
    // "Administration".
    EXPECT_FALSE(Presentateur.EditerNom(ligne, u"ADMINISTRATION"_s));
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Texte, u"Groupe déjà existant"_s);
    // The creation row follows the same rule: no profile is added and the count stays as it was.
    EXPECT_FALSE(Presentateur.EditerNom(0, u"modification"_s));
    EXPECT_EQ(Presentateur.NombreProfils(), nombre);

    // Confirming a profile's own name is accepted, as it is not a duplicate of itself.
    EXPECT_TRUE(Presentateur.EditerNom(ligne, u"Modification"_s));
    EXPECT_TRUE(Presentateur.EditerNom(ligne, u"Edition"_s));
    // Renaming keeps the number, and with it the user assignments that refer to it.
    EXPECT_EQ(Groupe(u"Edition"_s), GroupeModification);

    // A new name on row 0 creates the profile.
    EXPECT_TRUE(Presentateur.EditerNom(0, u"Secretariat"_s));
    const uint32_t nouveau = Groupe(u"Secretariat"_s);
    ASSERT_NE(nouveau, 0u);
    TypeGroupeUtilisateurs g;
    Base->XiGroupeUtilisateurs()->GetArticle(nouveau, g);
    // A profile created from the screen is a modification one. It may connect through GCM_ZUB
    // only; the other client kind checked here has neither connection nor rights.
    EXPECT_EQ(g.Autorisations, TypeGenreAutorisation::GA_Modif);
    EXPECT_TRUE(g.ConnexionAutorisee[TypeGenreClientMetier::GCM_ZUB]);
    EXPECT_FALSE(g.ConnexionAutorisee[TypeGenreClientMetier::GCM_VIESCOLAIRE]);
    EXPECT_TRUE(g.Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE].empty());

    // Every box of its categories ticked but the ones a new modification profile lacks.
    Choisir(nouveau);
    // The complete list of boxes left unticked. A right added to or removed from the defaults of a
    // new modification profile has to be reflected here.
    const std::set<QString> decoches{u"SBActiverEnvoiSMS1"_s,
                                     u"SBActiverGenerationPagesHTML1"_s,
                                     u"SBCreationDemandeReservation2"_s,
                                     u"SBCreationDEmandeReservationSiSalleOccupe2"_s,
                                     u"SBCreationDemandeReservation"_s,
                                     u"SBCreationDemandeReservationSiSalleOccupe"_s,
                                     u"SBModifierCoutHoraire"_s,
                                     u"SBAutoriserLettreMDP"_s};
    for (const TypeCaseDroit& c : CasesDroits) {
        // Boxes of panels that no category shows for a modification profile are skipped, since
        // this profile never displays them.
        bool montree = false;
        for (const TypeCategorieProfil& cat : CategoriesProfil)
            montree = montree || cat.BoiteModif == c.Boite;
        if (!montree)
            continue;
        const QString nom = QString::fromUtf16(c.Nom);
        EXPECT_EQ(Presentateur.EtatCase(c).Coche, !decoches.contains(nom)) << nom.toStdString();
    }
}

TEST_F(ProfilsEssai, BasculeDuGenreApresConfirmation)
{
    const uint32_t restreint = NouveauGroupe(u"Bureau"_s, TypeGenreAutorisation::GA_ModifRestreinte);
    // Reads the kind from the base, so the checks below bear on what was saved.
    auto genre = [&](uint32_t AGroupe) {
        TypeGroupeUtilisateurs g;
        Base->XiGroupeUtilisateurs()->GetArticle(AGroupe, g);
        return g.Autorisations;
    };
    Choisir(GroupeModification);
    // Moves away from the first category so that the return to it after the change of kind can be
    // seen.
    Presentateur.SelectionnerCategorie(8);

    // Answer 7 declines and 6 confirms. Declined, the question has been asked but the kind does
    // not move.
    Messages().Reponse = 7;
    EXPECT_FALSE(Presentateur.BasculerType(Presentateur.LigneDuProfil(GroupeModification)));
    EXPECT_EQ(genre(GroupeModification), TypeGenreAutorisation::GA_Modif);
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Texte, u"Confirmez-vous cette modification ?"_s);

    Messages().Reponse = 6;
    EXPECT_TRUE(Presentateur.BasculerType(Presentateur.LigneDuProfil(GroupeModification)));
    EXPECT_EQ(genre(GroupeModification), TypeGenreAutorisation::GA_Consult);
    // The index counts from 0 where the rows count from 1: index 0 is "Généralités".
    EXPECT_EQ(Presentateur.IndexCategorie(), 0);
    EXPECT_EQ(Presentateur.BoiteAffichee(), TypeBoiteDroits::GBAutorisationGeneraliteModif);
    EXPECT_EQ(Presentateur.TexteCellule(Presentateur.LigneDuProfil(GroupeModification), 1), u"CONSULT"_s);
    // Row 7 of the consultation list exists for modification profiles too, on row 10. The index
    // still goes back to 0, so the reset comes from the change of kind and not from a missing
    // category.
    Presentateur.SelectionnerCategorie(7);
    EXPECT_TRUE(Presentateur.BasculerType(Presentateur.LigneDuProfil(GroupeModification)));
    EXPECT_EQ(genre(GroupeModification), TypeGenreAutorisation::GA_Modif);
    EXPECT_EQ(Presentateur.IndexCategorie(), 0);

    Messages().Messages.clear();
    // The answer is still 6, so the refusal is not due to the reply: for Administration the
    // question is not even asked.
    EXPECT_FALSE(Presentateur.BasculerType(Presentateur.LigneDuProfil(GroupeAdministration)));
    EXPECT_TRUE(Messages().Messages.empty());
    // Restricted modification is neither of the two kinds the switch moves between, and it stays
    // as it is.
    EXPECT_FALSE(Presentateur.BasculerType(Presentateur.LigneDuProfil(restreint)));
    EXPECT_EQ(genre(restreint), TypeGenreAutorisation::GA_ModifRestreinte);
}

TEST_F(ProfilsEssai, SuppressionDUnProfilGardeSesUtilisateurs)
{
    const uint32_t libre = NouveauGroupe(u"Libre"_s, TypeGenreAutorisation::GA_Consult);
    Affecter(Standard, GroupeModification);
    // Supprimer takes no argument and acts on the selected profile, so each deletion needs its
    // selection first.
    Choisir(libre);
    Messages().Reponse = 7;
    EXPECT_FALSE(Presentateur.Supprimer());
    EXPECT_EQ(Messages().Messages.back().Texte, u"Voulez-vous vraiment supprimer le profil d'utilisation 'Libre'?"_s);
    EXPECT_NE(Groupe(u"Libre"_s), 0u);

    Messages().Reponse = 6;
    Choisir(GroupeModification);
    EXPECT_TRUE(Presentateur.Supprimer());
    // The question changes when users are assigned, to warn of it, but the deletion is still
    // possible once confirmed.
    EXPECT_EQ(Messages().Messages.back().Texte,
              u"Des utilisateurs sont affectés dans le profil d'utilisation 'Modification'.\r\n"
              u"Confirmez-vous cette suppression ?"_s);
    EXPECT_EQ(Groupe(u"Modification"_s), 0u);
    // The deleted profile must not remain the current one.
    EXPECT_EQ(TPresentateurProfilsUtilisateurs::ProfilCourant(), 0u);
    TypeUtilisateur alice;
    EXPECT_TRUE(Base->XiUtilisateur()->TryGetArticle(Standard, alice));
    // The user survives and only the assignment goes. It was the single one in the base, hence a
    // length of 0.
    EXPECT_EQ(Base->XiAffectationUtilisateur()->ListeNumeros().Length(), 0);
}

TEST_F(ProfilsEssai, DeconnexionAutomatiqueEnMinutesBornees)
{
    Choisir(GroupeModification);
    Presentateur.CocherDeconnexion(true);
    // Ticking the box brings a delay of 15 minutes without any entry.
    EXPECT_EQ(Presentateur.EtatDeconnexion(), (TypeEtatDeconnexion{true, true, true, 15}));
    // Entries are brought back into the range 0 to 9999 instead of being refused: 20000 becomes
    // 9999 and -4 becomes 0.
    Presentateur.SaisirDelaiDeconnexion(20000);
    EXPECT_EQ(Presentateur.EtatDeconnexion().Minutes, 9999u);
    Presentateur.SaisirDelaiDeconnexion(-4);
    EXPECT_EQ(Presentateur.EtatDeconnexion().Minutes, 0u);
    Presentateur.CocherDeconnexion(false);
    EXPECT_EQ(Presentateur.EtatDeconnexion(), (TypeEtatDeconnexion{true, false, false, 0}));

    Choisir(GroupeAdministration);
    // The setting is disabled for Administration, as are its rights.
    EXPECT_FALSE(Presentateur.EtatDeconnexion().Active);
}

// A click sets its index, applies its dependency, saves and shows the base again.
TEST_F(ProfilsEssai, DependancesEntreDroits)
{
    const uint32_t consult = Groupe(u"Consultation"_s);
    // Avant, Coches and Decoches hold indexes in the profile's array, not right numbers.
    struct Cas
    {
        uint32_t Groupe;
        const char16_t* Case;
        std::vector<uint8_t> Avant; // set before the click, besides the kind's defaults
        bool Etat;
        std::vector<uint8_t> Coches;
        std::vector<uint8_t> Decoches;
    };
    // Most rows untick a box and expect the rights that depend on it to fall. The hourly cost
    // works both ways: ticking it sets 62 and 63, unticking it clears them.
    const Cas cas[] = {
        {GroupeModification, u"SBActiverUsageExclusif1", {0, 33, 34}, false, {}, {0, 33, 34}},
        {consult, u"SBConsulterEnseignant1", {5, 6, 9}, false, {}, {5, 6, 9}},
        {GroupeModification, u"SBCreationDemandeReservation2", {57, 58}, false, {}, {57, 58}},
        {GroupeModification, u"SBModifierCoutHoraire", {}, true, {62, 63}, {}},
        {GroupeModification, u"SBModifierCoutHoraire", {62, 63}, false, {}, {62, 63}},
        {GroupeModification, u"SBRechercheSalleCoursModif1", {3}, false, {}, {3}},
        {GroupeModification, u"SBActiverImpressions1", {41}, false, {}, {41}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(QString::fromUtf16(c.Case).toStdString());
        Choisir(c.Groupe);
        // Starts from the rights in force and adds those of the case, so the rights to be cleared
        // are really set before the click. The rows share their profiles and keep the effect of
        // the previous ones.
        TypeDroitsProfil droits = Presentateur.Droits();
        for (uint8_t i : c.Avant)
            droits.Droits[i] = true;
        EnregistrerDroitsProfilConserves(c.Groupe, droits);
        // The rights were saved without going through the presenter, which has to read them again
        // before the click.
        Presentateur.AfficherDroits();
        EXPECT_TRUE(Presentateur.Cliquer(Case(c.Case), c.Etat));
        for (uint8_t i : c.Coches) {
            EXPECT_TRUE(Presentateur.Droits().Droits[i]) << int(i);
        }
        for (uint8_t i : c.Decoches) {
            EXPECT_FALSE(Presentateur.Droits().Droits[i]) << int(i);
        }
    }
    // One right shown in two boxes changes in both.
    EXPECT_FALSE(Presentateur.EtatCase(Case(u"SBRechercheSalleModif1")).Coche);
    // The boxes that need exclusive use are disabled with it.
    EXPECT_FALSE(Presentateur.EtatCase(Case(u"SBPlacementAutomatique1")).Active);
    EXPECT_FALSE(Presentateur.EtatCase(Case(u"SBRepartirSalles1")).Active);
    // The box that commands the others stays enabled, otherwise exclusive use could not be
    // switched on again.
    EXPECT_TRUE(Presentateur.EtatCase(Case(u"SBActiverUsageExclusif1")).Active);
}

// At least one work group stays open: unticking the last one saves nothing; with all five
// closed by another program, the plannings are opened again at the next click.
TEST_F(ProfilsEssai, UnGroupeDeTravailResteOuvert)
{
    Choisir(GroupeModification);
    TypeDroitsProfil droits = Presentateur.Droits();
    // Closes every work group except index 53, which makes it the last one open.
    for (uint8_t i : IndexesGroupesTravail)
        droits.Droits[i] = i == 53;
    EnregistrerDroitsProfilConserves(GroupeModification, droits);
    Presentateur.AfficherDroits();
    const TypeEnsembleDroits avant = DroitsStockes(GroupeModification);

    // Refused because it would close the last group: the box stays ticked and the record does not
    // change.
    EXPECT_FALSE(Presentateur.Cliquer(Case(u"SBAutoriserAccesEtatsRecap"), false));
    EXPECT_TRUE(Presentateur.EtatCase(Case(u"SBAutoriserAccesEtatsRecap")).Coche);
    EXPECT_EQ(DroitsStockes(GroupeModification), avant);

    // With a second group open at index 55, the same click on index 53 goes through.
    EXPECT_TRUE(Presentateur.Cliquer(Case(u"SBAutoriserAccesStage"), true));
    EXPECT_TRUE(Presentateur.Cliquer(Case(u"SBAutoriserAccesEtatsRecap"), false));
    EXPECT_FALSE(Presentateur.Droits().Droits[53]);
    EXPECT_TRUE(Presentateur.Droits().Droits[55]);

    // The password letters follow the same rule, then the guarantee opens the plannings.
    for (uint8_t i : IndexesGroupesTravail)
        droits.Droits[i] = false;
    // The local copy is used again, now with no work group open and with the password letters,
    // index 74, set.
    droits.Droits[74] = true;
    EnregistrerDroitsProfilConserves(GroupeModification, droits);
    Presentateur.AfficherDroits();
    // False means that the requested change was refused, not that nothing was written: the letters
    // stay set, and the default work group has been opened and saved.
    EXPECT_FALSE(Presentateur.Cliquer(Case(u"SBAutoriserLettreMDP"), false));
    EXPECT_TRUE(Presentateur.Droits().Droits[74]);
    EXPECT_TRUE(Presentateur.Droits().Droits[IndexGroupeTravailParDefaut]);
    // 62 is a right number here, read from the record, and not the index 62 of the hourly cost.
    EXPECT_TRUE(DroitsStockes(GroupeModification).Contient(62));
}

// Enabled when the profile is not Administration and the supervisor is connected or nobody is
// assigned to it; Administration shows its rights without any box that can be clicked.
TEST_F(ProfilsEssai, ActivationDesCasesSelonProfilEtConnecte)
{
    const uint32_t libre = NouveauGroupe(u"Libre"_s, TypeGenreAutorisation::GA_Modif);
    Affecter(Standard, GroupeModification);
    struct Cas
    {
        bool Superviseur;
        uint32_t Groupe;
        bool Actives;
    };
    // The supervisor may edit a profile that has a user; the other administrator may edit only the
    // one without. Administration is closed to both.
    const Cas cas[] = {
        {true, GroupeModification, true},    {false, GroupeModification, false},   {false, libre, true},
        {true, GroupeAdministration, false}, {false, GroupeAdministration, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Groupe);
        Presentateur.SetUtilisateurConnecte(c.Superviseur ? Spr : AdminPotentiel);
        Choisir(c.Groupe);
        const TypeCaseDroit& creer = Case(u"SBCreerCours1");
        EXPECT_EQ(Presentateur.EtatCase(creer).Active, c.Actives);
        // Course creation is granted in all the profiles tested, so the box stays ticked even when
        // disabled: being disabled does not hide the right.
        EXPECT_TRUE(Presentateur.EtatCase(creer).Coche);
        if (!c.Actives) {
            const TypeEnsembleDroits avant = DroitsStockes(c.Groupe);
            // The presenter itself must refuse the click, without relying on the screen to block a
            // disabled box.
            EXPECT_FALSE(Presentateur.Cliquer(creer, false));
            EXPECT_EQ(DroitsStockes(c.Groupe), avant);
        }
    }
    Presentateur.SetUtilisateurConnecte(Spr);
    Choisir(GroupeAdministration);
    for (const TypeCaseDroit& c : CasesDroits) {
        // Rights from 74 to 149 are left out of this check; for the others, Administration shows
        // every box ticked.
        if (c.Droit <= 73 || c.Droit >= 150) {
            EXPECT_TRUE(Presentateur.EtatCase(c).Coche) << QString::fromUtf16(c.Nom).toStdString();
        }
    }
}

// A save replaces the rights the screen shows and keeps the others (150 among them, which the
// screen has no box for); a right the kind may not hold is never shown and goes at the save.
TEST_F(ProfilsEssai, UnEnregistrementGardeLesDroitsHorsEcran)
{
    Choisir(GroupeModification);
    TypeGroupeUtilisateurs g;
    Base->XiGroupeUtilisateurs()->GetArticle(GroupeModification, g);
    TypeEnsembleDroits stockes = TableauVersDroits(g.Droits[TypeGenreClientMetier::GCM_ZUB]);
    // Two rights are added behind the screen's back: 200, which it must preserve, and 100, which
    // this kind of profile may not hold.
    stockes.Inclure({100, 200});
    ASSERT_TRUE(ModifierDroitsGroupe(GroupeModification, TypeGenreClientMetier::GCM_ZUB, DroitsVersTableau(stockes)));
    Presentateur.AfficherDroits();
    // Right 100 is now in the record, yet index 5 still reads false.
    EXPECT_FALSE(Presentateur.Droits().Droits[5]);

    // Any accepted click rewrites the whole set of rights; this one is there to trigger that save.
    EXPECT_TRUE(Presentateur.Cliquer(Case(u"SBActiverImpressions1"), false));
    const TypeEnsembleDroits apres = DroitsStockes(GroupeModification);
    EXPECT_TRUE(apres.Contient(150));
    // 100 and 200 were added in the same way, but only 200 is still there after the save. A right
    // the screen has no box for is kept, a right the kind may not hold is dropped.
    EXPECT_TRUE(apres.Contient(200));
    EXPECT_FALSE(apres.Contient(100));
    EXPECT_FALSE(apres.Contient(56));
    EXPECT_TRUE(apres.Contient(2));
}

} // namespace
