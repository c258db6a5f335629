// The assignments' two list contents over a real user base: which plannings and which profile
// members are listed for whom, what a click on a profile, a deletion and a drag write, and the
// ghost's colours.

#include "admin/model/ContenusAffectationUtilisateurs.h"
#include "admin/model/tests/BaseAdminEssai.h"

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Checks the plannings list and the profile members list on one set of assignments: adm
// administers ServeurEnService, while alice and the guest belong to its modification profile.
// Plannings and Membres each build a content for a given connected user, attach it to the caller's
// list and return ownership. The tests then call the content's entry points directly, with rows
// found by their text, and read the outcome in the assignment table. Picks and the message
// recorder collect what would have been shown to the user.
class ContenusAffectation : public BaseAdminEssai
{
protected:
    void SetUp() override
    {
        BaseAdminEssai::SetUp();
        ASSERT_TRUE(AffecterUtilisateurGroupe(AdminPotentiel, GroupeAdministration, ServeurEnService));
        ASSERT_TRUE(AffecterUtilisateurGroupe(Standard, GroupeModification, ServeurEnService));
        // The guest gets a real assignment, so his absence from the members list comes from the
        // content leaving him out and not from missing data.
        ASSERT_TRUE(AffecterUtilisateurGroupe(Invite, GroupeModification, ServeurEnService));
    }
    std::unique_ptr<TContenuServeurDonnees> Plannings(uint32_t AConnecte, TListeSelec& AListe)
    {
        auto c = std::make_unique<TContenuServeurDonnees>(Base->XiServeurDonnees(), 0, std::vector<uint32_t>{},
                                                          AConnecte, Base->XiGroupeUtilisateurs(),
                                                          Base->XiUtilisateur(), Base->XiAffectationUtilisateur());
        AListe.DefinirColonnes({1}, {200});
        // The list receives a bare pointer; the caller must hold the returned object for as long
        // as it reads the list.
        AListe.AffecterContenu(c.get(), 0x18000);
        return c;
    }
    // Asks the content itself for each row's text, so ACol is a column number of the content and
    // may be one the list doesn't display, such as 5 for the plannings.
    QStringList Textes(TListeSelec& AListe, int32_t ACol)
    {
        QStringList t;
        for (int32_t l = 0; l < AListe.NombreLignes(); ++l) {
            // Reset for each row because the content may change it through the reference.
            TypeFondCellule fond = cFondInchangeCellule;
            QString texte;
            AListe.Contenu()->GetTexteCellule(AListe, ACol, l, fond, texte);
            t << texte;
        }
        return t;
    }
    // The users side for one planning, seen by AConnecte; ALignes[n] is the display row of the
    // n-th line, for dropping on it.
    std::unique_ptr<TContenuSelecOV_Utilisateurs> Membres(uint32_t AConnecte, TListeSelec& AListe)
    {
        auto c = std::make_unique<TContenuSelecOV_Utilisateurs>(
            Base->XiGroupeUtilisateurs(), ServeurEnService, Base->XiUtilisateur(), Base->XiAffectationUtilisateur());
        c->SetUtilisateurConnecte(AConnecte);
        // Stands in for the user picker: it records the profile and planning it was opened for and
        // assigns nobody.
        c->SelectionnerUtilisateurs = [this](uint32_t AGroupe, uint32_t AServeur) {
            Picks.push_back({AGroupe, AServeur});
            return true;
        };
        AListe.DefinirColonnes({0, 1}, {150, 150});
        AListe.AffecterContenu(c.get(), 0x11001);
        return c;
    }
    // Finds the first row with this text in column 0, where profile names and logins both appear;
    // gives -1 when there is none.
    int32_t LigneDe(TListeSelec& AListe, const QString& ATexte) { return int32_t(Textes(AListe, 0).indexOf(ATexte)); }
    QStringList Vus()
    {
        QStringList t;
        for (const auto& m : Messages().Messages)
            t << m.Titre + u": "_s + m.Texte;
        // Emptied on each reading, so a test that loops over cases sees only the messages of the
        // current one.
        Messages().Messages.clear();
        return t;
    }

    std::vector<std::pair<uint32_t, uint32_t>> Picks;
};

TEST_F(ContenusAffectation, PlanningsAreThoseTheUserAdministers)
{
    uint32_t annexe = 0;
    ASSERT_TRUE(CreerServeurDonnees(u"Annexe"_s, annexe));
    // A member of another planning's profile does not administer it.
    ASSERT_TRUE(AffecterUtilisateurGroupe(AdminPotentiel, GroupeModification, annexe));
    struct Cas
    {
        const char* Nom;
        uint32_t Connecte;
        QStringList Plannings;
    };
    const Cas cas[] = {
        {"the supervisor sees every planning, by name", Spr, {u"Annexe"_s, u"Arrete"_s, u"EnService"_s}},
        {"an administrator, his planning only", AdminPotentiel, {u"EnService"_s}},
        {"a member of a profile, none", Standard, {}},
        {"the guest, none", Invite, {}},
        {"nobody connected, none", 0, {}},
    };
    // The list and its content are built afresh for each connected user, as the rows depend on who
    // is looking.
    for (const Cas& c : cas) {
        TListeSelec liste;
        auto contenu = Plannings(c.Connecte, liste);
        EXPECT_EQ(Textes(liste, 1), c.Plannings) << c.Nom;
    }

    TListeSelec liste;
    auto contenu = Plannings(Spr, liste);
    // Rows are in name order: Annexe, Arrete, EnService. Annexe stays blank although adm belongs
    // to its modification profile, because the column names administrators only.
    EXPECT_EQ(Textes(liste, 5), (QStringList{QString(), QString(), u"adm"_s}));
    QString texte;
    contenu->GetTexteTitre(liste, 5, texte);
    EXPECT_EQ(texte, u"Administrateur"_s);
    EXPECT_EQ(TContenuServeurDonnees::GetNomColonne(5), u"Nom des administrateurs de ce serveur"_s);
    bool afficher = false;
    QString hint;
    // The row comes last in this call: 1 is Arrete and 2, below, is EnService.
    contenu->GetHint(liste, 0, 1, afficher, hint);
    EXPECT_EQ(hint, u"Planning fermé"_s);
    contenu->GetHint(liste, 0, 2, afficher, hint);
    EXPECT_EQ(hint, u"Planning en service"_s);
    EXPECT_EQ(TContenuServeurDonnees::NomImageEtat(TypeEtatServeur::ES_Arrete),
              u"IdentificationApplicationServeurGris"_s);
    EXPECT_EQ(TContenuServeurDonnees::NomImageEtat(TypeEtatServeur::ES_EnService),
              u"IdentificationApplicationServeur"_s);

    liste.SetSelection({2});
    // The selection holds row numbers and the result holds planning numbers: row 2 gives
    // ServeurEnService.
    EXPECT_EQ(contenu->ServeursSelectionnes(liste), std::vector<uint32_t>{ServeurEnService});
}

TEST_F(ContenusAffectation, ProfilesListTheirMembersButNeverSprNorTheGuest)
{
    // Another planning's assignment stays on that planning.
    ASSERT_TRUE(AffecterUtilisateurGroupe(Standard, Groupe(u"Consultation"_s), ServeurArrete));
    TListeSelec liste;
    auto contenu = Membres(AdminPotentiel, liste);
    EXPECT_TRUE(contenu->Administre());
    // A profile without members shows its line alone.
    EXPECT_EQ(Textes(liste, 0),
              (QStringList{u"Administration"_s, u"adm"_s, u"Consultation"_s, u"Modification"_s, u"alice"_s}));
    EXPECT_EQ(Textes(liste, 1), (QStringList{QString(), u"adm"_s, QString(), QString(), u"alice"_s}));
    TypeFondCellule fond = cFondInchangeCellule;
    QString texte;
    // A profile line has no text in column 1 but still sets its background there, replacing the
    // unchanged value passed in.
    contenu->GetTexteCellule(liste, 1, 0, fond, texte);
    EXPECT_EQ(fond, cFondRecouvertCellule);
    // The messages name every selected member, in row order, and nothing for a profile line.
    QString message;
    // The rows go in as 4, 0, 1: alice, the Administration line, adm. The message puts adm first
    // and skips the profile.
    contenu->GetMessageSuppression(liste, {LigneDe(liste, u"alice"_s), 0, LigneDe(liste, u"adm"_s)}, message);
    EXPECT_EQ(message, u"adm\r\nalice"_s);
}

// As the users list orders them: without regard to case or accents.
TEST_F(ContenusAffectation, MembersSortAsTheUsersListDoesWhateverTheirCase)
{
    // A plain comparison of character codes would put Bob, Charles and Yann before alice and émile
    // after zoé, so this set tells the two orders apart.
    for (const QString& login : {u"Bob"_s, u"émile"_s, u"Charles"_s, u"zoé"_s, u"Yann"_s}) {
        uint32_t numero = 0;
        GetServiceUtilisateurDeBase(Base)->Creer(QString(), login, QString(), essai_uti::Login(login),
                                                 TypeGenreUtilisateur::GU_Standard, numero);
        // The number starts at 0, so a creation that assigned none stops the test here and not in
        // a confusing list comparison.
        ASSERT_NE(numero, 0u) << login.toStdString();
        ASSERT_TRUE(AffecterUtilisateurGroupe(numero, GroupeModification, ServeurEnService));
    }
    TListeSelec liste;
    auto contenu = Membres(AdminPotentiel, liste);
    // The sort works inside each profile: adm stays under Administration and all the others follow
    // Modification.
    EXPECT_EQ(Textes(liste, 0), (QStringList{u"Administration"_s, u"adm"_s, u"Consultation"_s, u"Modification"_s,
                                             u"alice"_s, u"Bob"_s, u"Charles"_s, u"émile"_s, u"Yann"_s, u"zoé"_s}));
}

TEST_F(ContenusAffectation, OnlyThePlanningsAdministratorChangesAnything)
{
    struct Cas
    {
        const char* Nom;
        uint32_t Connecte;
        bool Administre;
    };
    // alice appears both as the person looking and as the row acted upon, so the last case also
    // covers a member trying to remove herself.
    const Cas cas[] = {{"SPR", Spr, true}, {"its administrator", AdminPotentiel, true}, {"a member", Standard, false}};
    for (const Cas& c : cas) {
        Picks.clear();
        TListeSelec liste;
        auto contenu = Membres(c.Connecte, liste);
        const int32_t alice = LigneDe(liste, u"alice"_s);
        QString message;
        contenu->GetMessageSuppression(liste, {alice}, message);
        EXPECT_EQ(message, c.Administre ? u"alice"_s : QString()) << c.Nom;
        contenu->GetMessageDeplacement(liste, {alice}, message);
        EXPECT_EQ(message, c.Administre ? u"alice"_s : QString()) << c.Nom;
        // A click on a profile opens the picker for it; a profile line is never selected.
        EXPECT_FALSE(contenu->AutoriserSelection(liste, LigneDe(liste, u"Modification"_s), 0, false)) << c.Nom;
        EXPECT_EQ(Picks.size(), c.Administre ? 1u : 0u) << c.Nom;
        if (c.Administre) {
            EXPECT_EQ(Picks[0], std::make_pair(GroupeModification, ServeurEnService)) << c.Nom;
        }
        // For someone who doesn't administer the planning the call returns false and leaves the
        // assignment in place.
        EXPECT_EQ(contenu->SupprimerLignes(liste, {alice}), c.Administre) << c.Nom;
        // NumeroGroupe gives 0 when the user has no profile on this planning, which is how a
        // removed assignment is recognised.
        EXPECT_EQ(Base->XiAffectationUtilisateur()->NumeroGroupe(Standard, ServeurEnService) == 0, c.Administre)
            << c.Nom;
        if (c.Administre) {
            // The next case needs alice in the list again: without her row LigneDe would return
            // -1.
            ASSERT_TRUE(AffecterUtilisateurGroupe(Standard, GroupeModification, ServeurEnService));
        }
    }
    // Refusals are silent: no case above, not even the plain member's attempt to delete, shows a
    // message.
    EXPECT_TRUE(Vus().isEmpty());
}

TEST_F(ContenusAffectation, DeletionCountsTheAssignmentsThatCouldNotGo)
{
    TListeSelec liste;
    auto contenu = Membres(Spr, liste);
    // Both rows are noted before the table changes underneath, since the list goes on showing
    // alice.
    const int32_t adm = LigneDe(liste, u"adm"_s), alice = LigneDe(liste, u"alice"_s);
    // alice's assignment goes behind the list's back.
    ASSERT_TRUE(SupprimerAffectation(
        Base->XiAffectationUtilisateur()->NumeroParServeurEtUtilisateur(ServeurEnService, Standard)));
    // Returns true although one assignment was already gone; the failure is told by the message
    // alone.
    EXPECT_TRUE(contenu->SupprimerLignes(liste, {alice, adm, LigneDe(liste, u"Administration"_s)}));
    // Three rows were passed but the profile line isn't counted, so the total is 2: alice's
    // assignment fails and adm's is removed.
    EXPECT_EQ(Vus(), QStringList{u"Suppression impossible !: 1/2 affectations n'ont pas pu être supprimées"_s});
    EXPECT_EQ(Base->XiAffectationUtilisateur()->NumeroGroupe(AdminPotentiel, ServeurEnService), 0u);
    // The users stay in the base.
    TypeUtilisateur u;
    EXPECT_TRUE(Base->XiUtilisateur()->TryGetArticle(AdminPotentiel, u));
}

TEST_F(ContenusAffectation, DraggingMovesUsersBetweenProfilesOrOutOfThePlanning)
{
    // A second user beside alice, needed to show that one drag can move one user and refuse the
    // other.
    uint32_t aaron = 0;
    GetServiceUtilisateurDeBase(Base)->Creer(QString(), u"aaron"_s, QString(), essai_uti::Login(u"aaron"_s),
                                             TypeGenreUtilisateur::GU_Standard, aaron);
    ASSERT_TRUE(AffecterUtilisateurGroupe(aaron, GroupeModification, ServeurEnService));
    struct Cas
    {
        const char* Nom;
        QStringList Tires;
        QString Cible; // a line's text; "*": inside, below the last row; empty: outside the list
        uint32_t GroupeAlice, GroupeAaron;
        QStringList Messages;
    };
    const QString refus = u"Affectation impossible !: Un utilisateur doit être désigné comme administrateur (cf liste "
                          u"des utilisateurs) pour appartenir au profil d'utilisation \"Administration\""_s;
    // The cases run on the same base without a reset, so their order matters. The first leaves
    // aaron in Administration and alice in Modification; the second brings aaron back by dropping
    // him on alice's line; the third must leave both there; the fourth removes both.
    const Cas cas[] = {
        {"onto Administration: the potential administrator goes, the other is refused",
         {u"alice"_s, u"aaron"_s},
         u"Administration"_s,
         GroupeModification,
         GroupeAdministration,
         {refus}},
        {"onto a member's line: that member's profile",
         {u"aaron"_s},
         u"alice"_s,
         GroupeModification,
         GroupeModification,
         {}},
        {"below the last row: nothing moves, nothing goes",
         {u"alice"_s, u"aaron"_s},
         u"*"_s,
         GroupeModification,
         GroupeModification,
         {}},
        {"out of the list: the assignments go", {u"alice"_s, u"aaron"_s}, QString(), 0, 0, {}},
    };
    for (const Cas& c : cas) {
        TListeSelec liste;
        auto contenu = Membres(Spr, liste);
        TypeLignesSelec tires;
        // Looked up in the list just built, because the previous case may have moved the users to
        // other rows.
        for (const QString& t : c.Tires)
            tires.push_back(LigneDe(liste, t));
        // An empty target means the drop ended outside the list, which DeplacerLignes learns from
        // this flag.
        const bool dedans = !c.Cible.isEmpty();
        // Inside, the list hands the data row as the point's y, the row count below the last row.
        const int32_t ligne = c.Cible == u"*"_s ? liste.NombreLignes() : dedans ? LigneDe(liste, c.Cible) : -1;
        contenu->DeplacerLignes(liste, tires, nullptr, QPoint(0, ligne), dedans);
        // The table is read directly, so a move shown in the rows but not written would fail; 0
        // means no profile is left on this planning.
        EXPECT_EQ(Base->XiAffectationUtilisateur()->NumeroGroupe(Standard, ServeurEnService), c.GroupeAlice) << c.Nom;
        EXPECT_EQ(Base->XiAffectationUtilisateur()->NumeroGroupe(aaron, ServeurEnService), c.GroupeAaron) << c.Nom;
        EXPECT_EQ(Vus(), c.Messages) << c.Nom;
    }
}

TEST_F(ContenusAffectation, GhostColours)
{
    TListeSelec liste;
    auto contenu = Membres(Spr, liste);
    struct Cas
    {
        bool Dedans;
        int32_t Ligne;
        uint32_t Couleur;
    };
    // One colour for each outcome of a drop: outside the list, where assignments are removed; on
    // row 1, adm's line, which leads to a profile; and on row 99, past the five lines, where
    // nothing happens.
    const Cas cas[] = {{false, 0, 0x0000FF}, {true, 1, 0x008000}, {true, 99, 0x800000}};
    for (const Cas& c : cas) {
        TColor fond{0}, forme{0};
        contenu->GetCouleursFantome(liste, nullptr, QPoint(0, c.Ligne), c.Dedans, fond, forme);
        // Only the background is compared; the shape colour is received but not checked.
        EXPECT_EQ(fond, TColor{int32_t(c.Couleur)}) << c.Ligne;
    }
}

} // namespace
