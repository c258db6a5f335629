// The users list over a real user base: the rows and what they show, who may edit which cell,
// what an edit writes, the creation walk, where an input goes next, deletion, and the recovery of
// a previous version's base with the controller active and stopped.

#include "admin/model/PresentateurListeUtilisateurs.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "foundation/AdresseEMail.h"

#include <QFile>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

using C = TypeColonneUtilisateur;

// The screens' logged-on user as the lock keeps it; a log-off is recorded.
class ListeUtilisateurs : public BaseAdminEssai
{
protected:
    // Each test starts with the supervisor logged on and the rows already read. The parent's SetUp
    // runs first because the group assignment and the log-on below work on the base it prepares. A
    // failed ASSERT here ends SetUp, and the test body is then not run.
    void SetUp() override
    {
        BaseAdminEssai::SetUp();
        // Created before the call to Ecran, which writes its Numero and hands its pointer to the
        // presenter.
        Connecte = CreerRef<TUtilisateurConnecteEssai>();
        // adm administers a planning, which the services ask of anyone but the supervisor who
        // writes to the base.
        ASSERT_TRUE(AffecterUtilisateurGroupe(AdminPotentiel, GroupeAdministration, ServeurEnService));
        // Comes last so that the presenter reads its rows after adm has received the group.
        Ecran(Spr);
    }
    // The screens' user and the services' acting user are the same person.
    void Ecran(uint32_t AUtilisateur)
    {
        // Both identities change together. If only one moved, the presenter would judge rights for
        // one person while the services check another. Tests switch user through this method,
        // which also reads the rows again.
        Connecter(AUtilisateur);
        Connecte->Numero = AUtilisateur;
        Presentateur.SetUtilisateurConnecte(Connecte.get());
        Presentateur.Actualiser();
    }
    // Rows count from 1, so 0 can mean "no row shows this user". A refresh may move a user to
    // another row, so tests ask for the row again rather than keep it across an edit or a
    // creation.
    int32_t Ligne(uint32_t AUtilisateur) const
    {
        for (int32_t l = 1; l <= Presentateur.NombreLignes(); ++l)
            if (Presentateur.UtilisateurDeLigne(l) == AUtilisateur)
                return l;
        return 0;
    }
    // Reads the stored record from the base and not from the presenter, so a check made with it
    // proves what was written, whatever the screen shows.
    TypeUtilisateur Lire(uint32_t AUtilisateur) const
    {
        TypeUtilisateur u;
        Base->XiUtilisateur()->GetArticle(AUtilisateur, u);
        return u;
    }
    // Hands over the recorded messages and empties the record, so each call returns only what was
    // shown since the previous one. Loops rely on this: a case that did not collect its messages
    // would leave them to the next.
    QStringList Textes()
    {
        QStringList t;
        for (const auto& m : Messages().Messages)
            t << m.Texte;
        Messages().Messages.clear();
        return t;
    }
    // The list is in row order, so comparing it checks the sorting as well as the content.
    QStringList Logins()
    {
        QStringList l;
        for (int32_t i = 1; i <= Presentateur.NombreLignes(); ++i)
            l << Presentateur.TexteCellule(C::Login, i);
        return l;
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one. The number passed in comes back unchanged.
    uint32_t Assigner(uint32_t AUtilisateur, uint32_t AGroupe)
    {
        EXPECT_TRUE(AffecterUtilisateurGroupe(AUtilisateur, AGroupe, ServeurEnService));
        return AUtilisateur;
    }

    // The presenter receives this object as a plain pointer. Members are destroyed in reverse
    // order of declaration, so keeping it above Presentateur makes it outlive the presenter.
    Ref<TUtilisateurConnecteEssai> Connecte;
    TPresentateurListeUtilisateurs Presentateur;
};

TEST_F(ListeUtilisateurs, RowsFollowTheLoginsWithoutTheGuest)
{
    // The order ignores case: sorted by character code, SPR would come first, since capitals
    // precede small letters. The parentheses around the list keep the macro from splitting it at
    // its commas.
    EXPECT_EQ(Logins(), (QStringList{u"adm"_s, u"alice"_s, u"SPR"_s}));
    // With three rows, 0 and 4 are the nearest numbers outside the range on either side; both give
    // user 0, and a cell there gives an empty text.
    EXPECT_EQ(Presentateur.UtilisateurDeLigne(0), 0u);
    EXPECT_EQ(Presentateur.UtilisateurDeLigne(4), 0u);
    EXPECT_EQ(Presentateur.TexteCellule(C::Login, 4), QString());

    // A base with only the supervisor and the guest shows the supervisor's row alone.
    ASSERT_TRUE(SupprimerUtilisateur(Standard));
    ASSERT_TRUE(SupprimerUtilisateur(AdminPotentiel));
    // The deletions went to the services directly and not through the presenter, so its rows have
    // to be read again.
    Presentateur.Actualiser();
    EXPECT_EQ(Logins(), QStringList{u"SPR"_s});
}

TEST_F(ListeUtilisateurs, CellsShowTheUserWithoutTellingPasswords)
{
    // Sets alice apart from adm for the padlock checks below: a password its user may change shows
    // no padlock.
    ASSERT_TRUE(ModifierMDPModifiableUtilisateur(Standard, true));
    uint32_t bea = 0;
    // The arguments go civility, name, first name, login, as the cell checks below confirm. No
    // password is passed, which makes bea the account without one. The number comes back through
    // the last argument.
    GetServiceUtilisateurDeBase(Base)->Creer(u"Mme"_s, u"Bernard"_s, u"Béa"_s, essai_uti::Login(u"bea"_s),
                                             TypeGenreUtilisateur::GU_Standard, bea);
    ASSERT_NE(bea, 0u);
    Presentateur.Actualiser();
    // Looked up after the refresh because bea takes a row of her own between alice and SPR.
    const int32_t lAdm = Ligne(AdminPotentiel), lAlice = Ligne(Standard), lBea = Ligne(bea);

    // Two passwords of different lengths look alike; none at all is said plainly.
    EXPECT_EQ(Presentateur.TexteCellule(C::MotDePasse, lAdm), u"••••••"_s);
    EXPECT_EQ(Presentateur.TexteCellule(C::MotDePasse, lAlice), u"••••••"_s);
    EXPECT_EQ(Presentateur.TexteCellule(C::MotDePasse, lBea), u"(aucun)"_s);
    EXPECT_TRUE(Presentateur.SansMotDePasse(lBea));
    EXPECT_FALSE(Presentateur.SansMotDePasse(lAlice));

    EXPECT_EQ(Presentateur.TexteCellule(C::Nom, lBea), u"Bernard"_s);
    EXPECT_EQ(Presentateur.TexteCellule(C::Prenom, lBea), u"Béa"_s);
    EXPECT_EQ(Presentateur.TexteCellule(C::Civilite, lBea), u"Mme"_s);
    EXPECT_TRUE(Presentateur.AfficheCoche(lAdm));
    EXPECT_FALSE(Presentateur.AfficheCoche(lAlice));
    EXPECT_FALSE(Presentateur.AfficheVerrou(lAlice));
    EXPECT_TRUE(Presentateur.AfficheVerrou(lAdm));

    // The text joins civility, name and first name with spaces: "Mme", "Bernard" and "Béa" give
    // "Mme Bernard Béa". Row 0 has no user and gives an empty text.
    EXPECT_EQ(Presentateur.TexteFantome(lBea), u"Mme Bernard Béa"_s);
    EXPECT_EQ(Presentateur.TexteFantome(0), QString());
}

// Every column for both kinds of administrator on the supervisor's row and on another row: the
// refusal shown (or none), whether an input opens, and whether the cell is grey.
TEST_F(ListeUtilisateurs, WhoMayEditWhichCell)
{
    // ParSpr chooses who is logged on, the supervisor or adm; LigneSpr chooses the row acted on,
    // the supervisor's or alice's.
    struct Cas
    {
        bool ParSpr;
        bool LigneSpr;
        C Col;
        QString Refus; // "" when the cell may be edited
        bool Ouvre;    // an input opens (else a toggle or nothing)
        // Held apart from Ouvre because the two do not follow each other: for adm on the
        // supervisor's row the mail input opens although the cell is grey, while an Admin toggle
        // opens nothing on a cell that is not grey.
        bool Gris;
    };
    // Builds a refusal that ends with the supervisor's name, in the form "text 'name' !". The name
    // is read from the base, so the expected text follows whatever name the fixture gives him.
    const auto S = [&](const QString& A) { return A + QStringLiteral(" '") + Lire(Spr).Nom + QStringLiteral("' !"); };
    const QString seulAdm = u"Seul le SPR peut permettre à un utilisateur de devenir administrateur."_s;
    const QString toujoursAdm = u"Le superviseur est toujours administrateur !"_s;
    const Cas cas[] = {
        // The supervisor on his own row.
        {true, true, C::Login, S(u"Impossible de modifier l'identifiant de connexion"_s), false, true},
        {true, true, C::Nom, S(u"Impossible de modifier le nom de l'utilisateur"_s), false, true},
        {true, true, C::Prenom, S(u"Impossible de modifier le prénom de l'utilisateur"_s), false, true},
        {true, true, C::Civilite, S(u"Impossible de modifier la civilité de l'utilisateur"_s), false, true},
        {true, true, C::Admin, toujoursAdm, false, true},
        {true, true, C::MotDePasse, u""_s, true, false},
        {true, true, C::Verrou, S(u"Impossible de modifier le verrouillage du mot de passe pour l'utilisateur"_s),
         false, true},
        {true, true, C::Email, u""_s, true, false},
        {true, true, C::TelFixe, u""_s, true, false},
        {true, true, C::TelPortable, u""_s, true, false},
        {true, true, C::Ldap, u""_s, false, true},
        // The supervisor on another row.
        {true, false, C::Login, u""_s, true, false},
        {true, false, C::Nom, u""_s, true, false},
        {true, false, C::Prenom, u""_s, true, false},
        {true, false, C::Civilite, u""_s, true, false},
        {true, false, C::Admin, u""_s, false, false},
        {true, false, C::MotDePasse, u""_s, true, false},
        {true, false, C::Verrou, u""_s, false, false},
        {true, false, C::Email, u""_s, true, false},
        {true, false, C::Ldap, u""_s, false, true},
        // A potential administrator on the supervisor's row: every cell grey.
        {false, true, C::Login, S(u"Impossible de modifier l'identifiant de connexion"_s), false, true},
        {false, true, C::Civilite, S(u"Impossible de modifier la civilité de l'utilisateur"_s), false, true},
        {false, true, C::Admin, toujoursAdm, false, true},
        {false, true, C::MotDePasse, S(u"Impossible de modifier le mot de passe de l'utilisateur"_s), false, true},
        {false, true, C::Email, u""_s, true, true},
        {false, true, C::TelFixe, u""_s, true, true},
        // A potential administrator on another row.
        {false, false, C::Login, u""_s, true, false},
        {false, false, C::Nom, u""_s, true, false},
        {false, false, C::Civilite, u""_s, true, false},
        {false, false, C::Admin, seulAdm, false, true},
        {false, false, C::MotDePasse, u"Seul le SPR peut modifier les mots de passe."_s, false, true},
        {false, false, C::Verrou, u""_s, false, false},
        {false, false, C::Email, u""_s, true, false},
        {false, false, C::TelPortable, u""_s, true, false},
        {false, false, C::Ldap, u""_s, false, true},
    };
    for (const Cas& c : cas) {
        // Logs on again for every case and refreshes the rows, so the row number is taken only
        // afterwards.
        Ecran(c.ParSpr ? Spr : AdminPotentiel);
        const uint32_t cible = c.LigneSpr ? Spr : Standard;
        const int32_t ligne = Ligne(cible);
        // Serves twice: a refusal must leave the record equal to it, and a toggle is put back to
        // the value it holds.
        const TypeUtilisateur avant = Lire(cible);
        const std::string nom = std::string(c.ParSpr ? "SPR" : "adm") +
                                (c.LigneSpr ? " on SPR, column " : " on alice, column ") + std::to_string(int(c.Col));
        EXPECT_EQ(Presentateur.FondNonEditable(c.Col, ligne), c.Gris) << nom;
        // The last argument says this is not the creation line. For the Admin and Verrou columns
        // this call is itself the edit: it flips the stored value and opens no input, which is why
        // the base is checked right after it.
        const TypeSaisieUtilisateur s = Presentateur.DebuterSaisie(c.Col, ligne, false);
        EXPECT_EQ(s.Ouvrir, c.Ouvre) << nom;
        const QStringList vus = Textes();
        // An empty Refus also covers the Ldap column, which is grey and opens nothing but gives no
        // message either.
        if (c.Refus.isEmpty()) {
            EXPECT_TRUE(vus.isEmpty()) << nom << ": " << vus.join(u'|').toStdString();
        } else {
            EXPECT_EQ(vus, QStringList{c.Refus}) << nom;
            // A refusal writes nothing.
            EXPECT_TRUE(Lire(cible) == avant) << nom;
        }
        // The toggles write at once and are put back for the next case.
        if (c.Col == C::Admin && c.Refus.isEmpty()) {
            EXPECT_NE(Lire(cible).AdminPotentiel, avant.AdminPotentiel) << nom;
            // Restored through the service and not by a second toggle, so that a broken toggle
            // cannot spoil the next case. The presenter catches up at the next call to Ecran.
            ASSERT_TRUE(ModifierAdminPotentielUtilisateur(cible, avant.AdminPotentiel));
        }
        // Reached for the supervisor and for adm, both on alice's row: either may change the lock,
        // whereas only the supervisor gets to the Admin branch above.
        if (c.Col == C::Verrou && c.Refus.isEmpty()) {
            EXPECT_NE(Lire(cible).MDPModifiable, avant.MDPModifiable) << nom;
            ASSERT_TRUE(ModifierMDPModifiableUtilisateur(cible, avant.MDPModifiable));
        }
    }
}

TEST_F(ListeUtilisateurs, InputsStartWithTheCellAndItsLimits)
{
    // Gives one phone column a value while the other stays empty, so the same kind of input is
    // seen both ways in the table below.
    ASSERT_TRUE(ModifierTelephoneFixeUtilisateur(Standard, u"0102030405"_s));
    Presentateur.Actualiser();
    const int32_t l = Ligne(Standard);
    struct Cas
    {
        C Col;
        QString Valeur;
        int32_t Longueur;
        // In these cases Continuer is true exactly where the cell starts empty: the filled TelFixe
        // gives false, the empty TelPortable true. Filling a gap leads on, whereas correcting a
        // value ends there.
        bool Requise, SelectionAuto, Masquee, Continuer;
    };
    const Cas cas[] = {
        {C::Login, u"alice"_s, 32, true, true, false, false},
        {C::Nom, u"alice"_s, 32, true, true, false, false},
        {C::Prenom, u""_s, 32, false, true, false, true},
        {C::Civilite, u""_s, 30, false, true, false, true},
        // The supervisor may empty a password: the input is not required.
        {C::MotDePasse, u"Mot2Passe"_s, 32, false, true, true, false},
        {C::Email, u""_s, 80, false, true, false, true},
        {C::TelFixe, u"0102030405"_s, 20, false, true, false, false},
        {C::TelPortable, u""_s, 20, false, true, false, true},
    };
    for (const Cas& c : cas) {
        // Opening an input on these columns writes nothing, so the cases can share one row number
        // taken before the loop.
        const TypeSaisieUtilisateur s = Presentateur.DebuterSaisie(c.Col, l, false);
        ASSERT_TRUE(s.Ouvrir) << int(c.Col);
        EXPECT_EQ(s.Valeur, c.Valeur) << int(c.Col);
        EXPECT_EQ(s.LongueurMax, c.Longueur) << int(c.Col);
        EXPECT_EQ(s.Requise, c.Requise) << int(c.Col);
        EXPECT_EQ(s.SelectionAuto, c.SelectionAuto) << int(c.Col);
        EXPECT_EQ(s.Masquee, c.Masquee) << int(c.Col);
        EXPECT_EQ(s.Continuer, c.Continuer) << int(c.Col);
    }
    // Nothing opens on a row without a user, nor past the first name on the creation line.
    EXPECT_FALSE(Presentateur.DebuterSaisie(C::Nom, 99, false).Ouvrir);
    // The creation line is called with row 0 and a last argument of true. Its walk consists of
    // login, name and first name, so Civilite has no step there.
    EXPECT_FALSE(Presentateur.DebuterSaisie(C::Civilite, 0, true).Ouvrir);
    EXPECT_TRUE(Presentateur.DebuterSaisie(C::Prenom, 0, true).Continuer);
    EXPECT_TRUE(Textes().isEmpty());
}

TEST_F(ListeUtilisateurs, EditsWriteThroughTheServices)
{
    // Kept from before the edits and compared at the end, to show that changing the login from
    // alice to Alice does not move the row.
    const int32_t l = Ligne(Standard);
    int actualisations = 0;
    // Counts the refreshes the presenter announces; the check after the loop expects one for each
    // accepted edit, no more and no fewer.
    Presentateur.SurActualisation = [&] { ++actualisations; };
    struct Cas
    {
        C Col;
        QString Texte;
        // Picks the stored field that the column is meant to write, so a value landing in a
        // neighbouring field fails the case.
        std::function<QString(const TypeUtilisateur&)> Champ;
        // Differs from Texte only in the first mail case, where the blanks, tab and line end
        // around the address are removed before it is stored.
        QString Attendu;
    };
    const Cas cas[] = {
        {C::Nom, u"Durand"_s, [](const TypeUtilisateur& u) { return u.Nom; }, u"Durand"_s},
        {C::Prenom, u"Alice"_s, [](const TypeUtilisateur& u) { return u.Prenom; }, u"Alice"_s},
        {C::Civilite, u"Mme"_s, [](const TypeUtilisateur& u) { return u.Civilite; }, u"Mme"_s},
        {C::Email, u" \talice@exemple.fr \r\n"_s, [](const TypeUtilisateur& u) { return u.Email; },
         u"alice@exemple.fr"_s},
        // The address between angle brackets is the one mail goes to; a field may hold several.
        {C::Email, u"Alice Durand <alice@exemple.fr>; a2@exemple.fr"_s,
         [](const TypeUtilisateur& u) { return u.Email; }, u"Alice Durand <alice@exemple.fr>; a2@exemple.fr"_s},
        {C::TelFixe, u"0102"_s, [](const TypeUtilisateur& u) { return u.NumTelephoneFixe; }, u"0102"_s},
        {C::TelPortable, u"0607"_s, [](const TypeUtilisateur& u) { return u.NumTelephonePortable; }, u"0607"_s},
        // Its own login in another case is no clash.
        {C::Login, u"Alice"_s, [](const TypeUtilisateur& u) { return u.LoginUtilisateur.GetEnClair(); }, u"Alice"_s},
        {C::MotDePasse, u""_s, [](const TypeUtilisateur& u) { return u.MotDePasse.GetEnClair(); }, u""_s},
    };
    for (const Cas& c : cas) {
        // The row is asked for again each time because the previous edit refreshed the list. The
        // last argument says that the input does not go on to another cell.
        EXPECT_TRUE(Presentateur.ValiderSaisie(c.Col, Ligne(Standard), false, c.Texte, false)) << int(c.Col);
        EXPECT_EQ(c.Champ(Lire(Standard)), c.Attendu) << int(c.Col);
    }
    EXPECT_EQ(actualisations, int(std::size(cas)));
    EXPECT_EQ(l, Ligne(Standard));
    EXPECT_TRUE(Textes().isEmpty());

    // The supervisor set an empty password: the row now says the account has none.
    EXPECT_TRUE(Presentateur.SansMotDePasse(Ligne(Standard)));
}

TEST_F(ListeUtilisateurs, ClashesAreRefusedAndWriteNothing)
{
    uint32_t bea = 0;
    // bea is the other party to the name clash: she owns the pair Bernard and Béa.
    GetServiceUtilisateurDeBase(Base)->Creer(QString(), u"Bernard"_s, u"Béa"_s, essai_uti::Login(u"bea"_s),
                                             TypeGenreUtilisateur::GU_Standard, bea);
    // alice takes bea's first name in advance, so that changing her name to Bernard is enough to
    // make the two pairs equal. Her own name still differs here, which is why this step succeeds.
    ASSERT_TRUE(ModifierPrenomUtilisateur(Standard, u"Béa"_s));
    Presentateur.Actualiser();
    struct Cas
    {
        C Col;
        QString Texte;
        QString Refus;
    };
    const Cas cas[] = {
        // Logins compare ignoring case.
        {C::Login, u"ADM"_s, u"Identifiant déjà existant"_s},
        {C::Login, u" spr "_s, u"Identifiant déjà existant"_s},
        // Name and first name together are unique.
        {C::Nom, u"Bernard"_s, u"Cet utilisateur existe déjà"_s},
        // A mail field holds addresses that mail goes to as typed, or it is refused with why.
        {C::Email, u"undisclosed-recipients:;"_s,
         QString(AdresseEMail_RS_Groupe_S()).replace(u"%s"_s, u"undisclosed-recipients:;"_s)},
        {C::Email, u"m3@exemple.org (pirate@x.org"_s,
         QString(AdresseEMail_RS_NonFerme_S()).replace(u"%s"_s, u"m3@exemple.org (pirate@x.org"_s)},
        {C::Email, u"m4@exemple.org BODY=8BITMIME"_s,
         QString(AdresseEMail_RS_Blanc_SD()).replace(u"%s"_s, u"m4@exemple.org BODY=8BITMIME"_s).replace(u"%d"_s, u"15"_s)},
    };
    for (const Cas& c : cas) {
        const TypeUtilisateur avant = Lire(Standard);
        EXPECT_FALSE(Presentateur.ValiderSaisie(c.Col, Ligne(Standard), false, c.Texte, false))
            << c.Texte.toStdString();
        // Requires exactly one message, and clears it so that the next case starts with none.
        EXPECT_EQ(Textes(), QStringList{c.Refus}) << c.Texte.toStdString();
        EXPECT_TRUE(Lire(Standard) == avant) << c.Texte.toStdString();
    }
    // The Adm. mark of a planning's administrator stays.
    EXPECT_FALSE(Presentateur.DebuterSaisie(C::Admin, Ligne(AdminPotentiel), false).Modifie);
    // Read directly and not through Textes because the title is checked too. The count of 1 holds
    // because the last pass of the loop emptied the record.
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Texte, u"Cet utilisateur est déjà administrateur d'un planning."_s);
    EXPECT_EQ(Messages().Messages[0].Titre, u"Modification impossible !"_s);
    // adm owes this protection to the group given in SetUp, which makes him administrator of a
    // planning.
    EXPECT_TRUE(Lire(AdminPotentiel).AdminPotentiel);
}

// While the box of a refused creation shows, the input is closed: the creation row shows what
// was typed in the refused cell behind it (the pending login and name beside it), and no longer
// once the box is gone.
TEST_F(ListeUtilisateurs, ARefusedCreationShowsWhatWasTypedBehindItsBox)
{
    // Together with the next line this names alice Durand Bob, the pair that the creation below
    // will run into.
    ASSERT_TRUE(ModifierNomUtilisateur(Standard, u"Durand"_s));
    ASSERT_TRUE(ModifierPrenomUtilisateur(Standard, u"Bob"_s));
    QStringList vus;
    // Called while the message is being shown, thus before ValiderSaisie returns. That is the only
    // moment when the refused text can be seen: read after the call, the cell is already empty.
    Messages().AuMessage = [&](const TGestionMessagesFactice::TypeMessage& AMessage) {
        vus << AMessage.Texte + u'|' + Presentateur.TexteCreation(C::Login) + u'|' +
                   Presentateur.TexteCreation(C::Nom) + u'|' + Presentateur.TexteCreation(C::Prenom);
    };
    // Refused at the login step, ignoring case. The recorded line ends in two empty parts because
    // neither name nor first name has been entered.
    EXPECT_FALSE(Presentateur.ValiderSaisie(C::Login, 0, true, u"ALICE"_s, true));
    EXPECT_EQ(Presentateur.TexteCreation(C::Login), QString());
    ASSERT_TRUE(Presentateur.ValiderSaisie(C::Login, 0, true, u"carl"_s, true));
    ASSERT_TRUE(Presentateur.ValiderSaisie(C::Nom, 0, true, u"Durand"_s, true));
    // The login and the name were accepted and are pending. The clash appears only here, since the
    // first name completes the pair and triggers the creation.
    EXPECT_FALSE(Presentateur.ValiderSaisie(C::Prenom, 0, true, u"Bob"_s, true));
    EXPECT_EQ(Presentateur.TexteCreation(C::Prenom), QString());
    // The callback holds a reference to the local list, so it is removed before that list goes
    // away; a message shown later would otherwise write into a dead object.
    Messages().AuMessage = nullptr;
    EXPECT_EQ(vus,
              (QStringList{u"Identifiant déjà existant|ALICE||"_s, u"Cet utilisateur existe déjà|carl|Durand|Bob"_s}));
}

TEST_F(ListeUtilisateurs, CreationWalkKeepsTheLoginAndForgetsTheNameOnCancel)
{
    EXPECT_EQ(Presentateur.TexteCreation(C::Login), QString());
    // Login, name, then the first name cancelled: nothing is created.
    EXPECT_TRUE(Presentateur.ValiderSaisie(C::Login, 0, true, u" bob "_s, true));
    // The blanks around " bob " are removed before the login is kept as pending.
    EXPECT_EQ(Presentateur.TexteCreation(C::Login), u"bob"_s);
    EXPECT_TRUE(Presentateur.ValiderSaisie(C::Nom, 0, true, u"Martin"_s, true));
    EXPECT_EQ(Presentateur.TexteCreation(C::Nom), u"Martin"_s);
    // Cancelling at the first name drops the name but keeps the login, so the user takes up the
    // walk again at the name.
    Presentateur.AnnulerSaisie(C::Prenom, true);
    EXPECT_EQ(Presentateur.TexteCreation(C::Nom), QString());
    EXPECT_EQ(Presentateur.TexteCreation(C::Login), u"bob"_s);
    // Still adm, alice and SPR: a pending login or name is not a row.
    EXPECT_EQ(Presentateur.NombreLignes(), 3);

    // A name validated without going on is forgotten at once.
    EXPECT_FALSE(Presentateur.ValiderSaisie(C::Nom, 0, true, u"Martin"_s, false));
    // ValiderSaisie returned false here without any clash, because its last argument said the walk
    // stops at the name. The pending login is untouched, which lets the walk below start from the
    // name.
    EXPECT_EQ(Presentateur.NomEnAttente(), QString());

    // The whole walk creates a standard user who is not a potential administrator.
    ASSERT_TRUE(Presentateur.ValiderSaisie(C::Nom, 0, true, u"Martin"_s, true));
    // Validating the first name is the step that creates the user, from the login and name kept by
    // the earlier steps.
    ASSERT_TRUE(Presentateur.ValiderSaisie(C::Prenom, 0, true, u"Bob"_s, true));
    EXPECT_TRUE(Textes().isEmpty());
    // No refresh is asked for here: the creation updated the rows itself and put bob in his sorted
    // place.
    EXPECT_EQ(Logins(), (QStringList{u"adm"_s, u"alice"_s, u"bob"_s, u"SPR"_s}));
    TypeLoginChiffre login;
    login.SetEnClair(u"bob"_s);
    // The walk does not give back the new user's number, so it is found through the login.
    const TypeUtilisateur bob = Lire(Base->XiUtilisateur()->NumeroParLogin(login));
    EXPECT_EQ(bob.Nom, u"Martin"_s);
    EXPECT_EQ(bob.Prenom, u"Bob"_s);
    EXPECT_EQ(bob.Civilite, QString());
    EXPECT_EQ(bob.GenreUtilisateur, TypeGenreUtilisateur::GU_Standard);
    EXPECT_FALSE(bob.AdminPotentiel);
    EXPECT_EQ(Presentateur.NomEnAttente(), QString());
    // The next walk starts empty: the created login is no longer pending.
    EXPECT_EQ(Presentateur.TexteCreation(C::Login), QString());
    // The input must start empty as well as the cell, or the next creation would offer a login
    // that is now taken.
    EXPECT_EQ(Presentateur.DebuterSaisie(C::Login, 0, true).Valeur, QString());

    // An existing login is refused at its own step; a clash of names at the creation.
    EXPECT_FALSE(Presentateur.ValiderSaisie(C::Login, 0, true, u"BOB"_s, true));
    EXPECT_EQ(Textes(), QStringList{u"Identifiant déjà existant"_s});
    ASSERT_TRUE(Presentateur.ValiderSaisie(C::Login, 0, true, u"carl"_s, true));
    ASSERT_TRUE(Presentateur.ValiderSaisie(C::Nom, 0, true, u"Martin"_s, true));
    EXPECT_FALSE(Presentateur.ValiderSaisie(C::Prenom, 0, true, u"Bob"_s, true));
    EXPECT_EQ(Textes(), QStringList{u"Cet utilisateur existe déjà"_s});
    // The four rows of the successful walk: carl was not added.
    EXPECT_EQ(Presentateur.NombreLignes(), 4);
    // A failed creation leaves its login and its name pending, to be corrected rather than typed
    // again: the screen opens the first name again; cancelling it forgets the name.
    EXPECT_TRUE(Presentateur.RefuseCommeExistant());
    // A refused creation keeps more than a cancelled one: both login and name stay. Only the
    // cancellation below brings the state back to the login alone.
    EXPECT_EQ(Presentateur.NomEnAttente(), u"Martin"_s);
    EXPECT_EQ(Presentateur.TexteCreation(C::Login), u"carl"_s);
    Presentateur.AnnulerSaisie(C::Prenom, true);
    EXPECT_EQ(Presentateur.NomEnAttente(), QString());
    EXPECT_EQ(Presentateur.TexteCreation(C::Login), u"carl"_s);
}

TEST_F(ListeUtilisateurs, ContinuingAnEditSkipsFilledRows)
{
    // Rows: adm, alice, bea (no name, no password), SPR, zoe (no password). The services refuse
    // a user without a name; an older base may still hold one.
    uint32_t bea = 0, zoe = 0;
    // Created with "Béa" as her name because the service requires one; the name is emptied further
    // down.
    GetServiceUtilisateurDeBase(Base)->Creer(QString(), u"Béa"_s, QString(), essai_uti::Login(u"bea"_s),
                                             TypeGenreUtilisateur::GU_Standard, bea);
    GetServiceUtilisateurDeBase(Base)->Creer(QString(), u"Zoé"_s, QString(), essai_uti::Login(u"zoe"_s),
                                             TypeGenreUtilisateur::GU_Standard, zoe);
    // One check covers both creations, as the product is 0 as soon as either number is 0.
    ASSERT_NE(bea * zoe, 0u);
    // The whole record is read, changed and written back to the table directly, past the service
    // that would refuse an empty name.
    TypeUtilisateur sansNom = Lire(bea);
    sansNom.Nom = QString();
    ASSERT_TRUE(Base->XiUtilisateur()->Modifier(bea, sansNom));
    // Needed because the creations and the direct write did not pass through the presenter.
    Presentateur.Actualiser();
    struct Cas
    {
        C Col;
        uint32_t Depuis;
        uint32_t Vers; // 0: the input ends
    };
    // From adm, the password search passes alice, who has one, and stops at bea; from bea it
    // passes SPR and stops at zoe; after zoe no row is left. The name search from bea finds every
    // lower row filled and ends. Login, fixed phone and mail end at once: bea was created without
    // a mail address, yet the mail input does not go on to her.
    const Cas cas[] = {
        {C::Nom, AdminPotentiel, bea},
        {C::Nom, bea, 0},
        {C::MotDePasse, AdminPotentiel, bea},
        {C::MotDePasse, bea, zoe},
        {C::MotDePasse, zoe, 0},
        {C::Login, AdminPotentiel, 0},
        {C::TelFixe, AdminPotentiel, 0},
        {C::Email, AdminPotentiel, 0},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(Presentateur.LigneSuivante(c.Col, Ligne(c.Depuis)), c.Vers == 0 ? 0 : Ligne(c.Vers))
            << int(c.Col) << " from " << c.Depuis;
    }
}

TEST_F(ListeUtilisateurs, DeletionRules)
{
    // Makes alice a user assigned to a planning, the state that stops adm but not the supervisor.
    Assigner(Standard, GroupeModification);
    struct Cas
    {
        const char* Nom;
        uint32_t Par;
        uint32_t Cible;
        // The answer given to the question box: 7 declines, as the case named "SPR answers No"
        // shows, and 6 lets the deletion go on. The first two cases carry 6 and still delete
        // nothing, since they are refused without a question.
        int32_t Reponse;
        QString Message;
        bool Supprime;
    };
    uint32_t bea = 0;
    GetServiceUtilisateurDeBase(Base)->Creer(QString(), u"Bea"_s, QString(), essai_uti::Login(u"bea"_s),
                                             TypeGenreUtilisateur::GU_Standard, bea);
    // The order matters because the cases share one base: alice must survive the refusal and the
    // declined question, and is deleted only by the last case. The table is filled after bea is
    // created because it copies her number.
    const Cas cas[] = {
        {"SPR never", Spr, Spr, 6, u"Il est impossible de supprimer l'utilisateur SPR."_s, false},
        {"adm, assigned user", AdminPotentiel, Standard, 6,
         u"Impossible de supprimer un utilisateur affecté à un profil d'utilisation pour au moins un planning !"_s,
         false},
        {"SPR answers No", Spr, Standard, 7, u"Voulez-vous vraiment supprimer l'utilisateur 'alice'?"_s, false},
        {"adm, free user", AdminPotentiel, bea, 6, u"Voulez-vous vraiment supprimer l'utilisateur 'bea'?"_s, true},
        {"SPR, assigned user", Spr, Standard, 6, u"Voulez-vous vraiment supprimer l'utilisateur 'alice'?"_s, true},
    };
    for (const Cas& c : cas) {
        Ecran(c.Par);
        // Set before the call, since the question is asked and answered inside Supprimer.
        Messages().Reponse = c.Reponse;
        EXPECT_EQ(Presentateur.Supprimer(Ligne(c.Cible)), c.Supprime) << c.Nom;
        EXPECT_EQ(Textes(), QStringList{c.Message}) << c.Nom;
        TypeUtilisateur u;
        // TryGetArticle and not Lire, because the record may be gone and its presence is the very
        // thing checked.
        EXPECT_EQ(Base->XiUtilisateur()->TryGetArticle(c.Cible, u), !c.Supprime) << c.Nom;
        // No refresh comes between the deletion and this check: Supprimer has to update the rows
        // itself.
        EXPECT_EQ(Ligne(c.Cible) == 0, c.Supprime) << c.Nom;
    }
    // Row 0 holds no user, so there is nothing to delete.
    EXPECT_FALSE(Presentateur.Supprimer(0));
}

TEST_F(ListeUtilisateurs, PreviousVersionsAndTheProposedFile)
{
    // Each version carries its leading blank, since it is appended as it stands to the names of
    // the folder and the file.
    EXPECT_EQ(TPresentateurListeUtilisateurs::VersionsPrecedentes(),
              (QStringList{u" 2013"_s, u" 2012"_s, u" 2011"_s, u" 2010"_s}));
    EXPECT_EQ(TPresentateurListeUtilisateurs::VersionParDefaut(), 1);
    // The version's own blank shows twice: the folder name already ends in one, hence the two
    // blanks before 2012, while the file name has none of its own and gets a single one.
    EXPECT_TRUE(FichierProfilsPropose(u" 2012"_s).endsWith(u"/ORVENTA  2012/SrvLicOV 2012.Profils"_s));
    // A version holding a slash, a backslash or two dots gives the same proposal as an empty
    // version, so such a text cannot steer the proposed path to another folder.
    for (const QString& version : {u"../x"_s, u"a/b"_s, u" .."_s, u"a\\b"_s}) {
        EXPECT_EQ(FichierProfilsPropose(version), FichierProfilsPropose(QString())) << version.toStdString();
    }
}

class RecuperationProfils : public ListeUtilisateurs
{
protected:
    void SetUp() override
    {
        ListeUtilisateurs::SetUp();
        // The copy below reads the file on disk, so the base has to be saved there first.
        ASSERT_TRUE(Gestion->Enregistrer());
        Valide = Dossier.filePath(u"SrvLicOV 2012.Profils"_s);
        ASSERT_TRUE(QFile::copy(Gestion->GetNomFichier(), Valide));
        // Has the extension of a user base but plain text inside, so only a look at the content
        // can reject it.
        Invalide = Dossier.filePath(u"texte.Profils"_s);
        // The file object closes at the end of SetUp, which writes the text out before a test
        // reads it.
        QFile f(Invalide);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ceci n'est pas une base\n");
    }
    // Supplies the recovery with services that write their calls to Journal in order and act only
    // on the fixture's own fields. They hold a pointer to the fixture and read its fields when
    // called, so a test may set Actif and Choix up to the moment it runs the recovery.
    TypeServicesRecuperationProfils Services()
    {
        TypeServicesRecuperationProfils s;
        s.ServeurActif = [this] { return Actif; };
        s.Desactiver = [this] {
            Journal << u"desactiver"_s;
            Actif = false;
            return true;
        };
        s.Activer = [this] {
            Journal << u"activer"_s;
            Actif = true;
        };
        // Plays the file dialog: an empty Choix stands for a cancelled one. Only the file name of
        // the proposal is recorded, which keeps the expected journal independent of the machine's
        // folders.
        s.ChoisirFichier = [this](const QString& AProposition, const QString& AFiltre, const QString& ATitre,
                                  QString& AChoix) {
            Journal << u"dialogue "_s + QFileInfo(AProposition).fileName();
            EXPECT_EQ(AFiltre, u"Fichier utilisateurs |*.Prs;*.Profils"_s);
            EXPECT_EQ(ATitre, u"Récupération des utilisateurs ..."_s);
            AChoix = Choix;
            return !Choix.isEmpty();
        };
        // The one service that is the real function: the files prepared in SetUp are truly
        // examined.
        s.Verifier = &VerifierFichierProfils;
        // Records who the screens' user is at the instant of replacement. "par 0" in the journal
        // thus proves that the log-off came before it. No file is replaced; success is simply
        // reported.
        s.Remplacer = [this](const QString& AFichier) {
            Journal << u"remplacer "_s + QFileInfo(AFichier).fileName() + u" par "_s +
                           QString::number(Connecte->Numero);
            return true;
        };
        return s;
    }
    // Runs a fresh recovery each time. The result is true even when the user gives up or the file
    // is refused, so tests look to Journal and the messages to learn what was done.
    bool Executer(const QString& AVersion)
    {
        Ref<TTraitementImportProfilsDiffere> t =
            CreerRef<TTraitementImportProfilsDiffere>(AVersion, Connecte.get(), nullptr, Services());
        return t->Executer();
    }

    QString Valide, Invalide, Choix;
    // Stopped by default; a test that needs a running controller sets it before the recovery runs.
    bool Actif = false;
    QStringList Journal;
};

TEST_F(RecuperationProfils, WithTheControllerActiveItStopsLocksReplacesAndRestarts)
{
    Actif = true;
    Choix = Valide;
    EXPECT_TRUE(Executer(u" 2012"_s));
    // The order is the point: the file is chosen first, the controller is stopped before the
    // replacement, and its restart comes last.
    EXPECT_EQ(Journal, (QStringList{u"dialogue SrvLicOV 2012.Profils"_s, u"desactiver"_s,
                                    u"remplacer SrvLicOV 2012.Profils par 0"_s, u"activer"_s}));
    EXPECT_EQ(Textes(), QStringList{u"Tous les utilisateurs, profils et plannings déjà existants vont être remplacés "
                                    u"par ceux définis dans le fichier SrvLicOV 2012.Profils.\r\nPour cela le "
                                    u"contrôleur va être désactivé.\r\nConfirmez-vous cette récupération ?"_s});
    // A single change, to user 0: the screens are logged off once and nobody is logged on again
    // after a success. The braces make a list holding one 0, not an empty list.
    EXPECT_EQ(Connecte->Changements, std::vector<uint32_t>{0});
}

TEST_F(RecuperationProfils, WithTheControllerStoppedNothingIsStoppedNorStarted)
{
    Choix = Valide;
    EXPECT_TRUE(Executer(u" 2012"_s));
    // The screens are logged off here too, as "par 0" shows, even though there is no controller to
    // stop.
    EXPECT_EQ(Journal, (QStringList{u"dialogue SrvLicOV 2012.Profils"_s, u"remplacer SrvLicOV 2012.Profils par 0"_s}));
    const QStringList vus = Textes();
    ASSERT_EQ(vus.size(), 1);
    // The question leaves out the sentence about stopping the controller when it is not running.
    EXPECT_FALSE(vus[0].contains(u"désactivé"_s));
    EXPECT_TRUE(vus[0].endsWith(u"\r\nConfirmez-vous cette récupération ?"_s));
}

TEST_F(RecuperationProfils, NothingStopsBeforeTheFileIsKnownGood)
{
    struct Cas
    {
        const char* Nom;
        QString Choix;
        int32_t Reponse;
        // Whether one box appears: the refusal for a bad or absent file, the question itself for
        // the declined case.
        bool Message;
    };
    const Cas cas[] = {
        {"dialog cancelled", QString(), 6, false},
        {"not a user base", u"texte.Profils"_s, 6, true},
        {"no such file", u"absent.Profils"_s, 6, true},
        {"question declined", u"SrvLicOV 2012.Profils"_s, 7, true},
    };
    for (const Cas& c : cas) {
        // The cases share one fixture, so what an earlier one may have left is reset here; the
        // messages are emptied by the call to Textes below.
        Actif = true;
        Journal.clear();
        Connecte->Changements.clear();
        // A cancelled dialog must stay an empty text: joined to the folder it would become the
        // folder's path and count as a choice.
        Choix = c.Choix.isEmpty() ? QString() : Dossier.filePath(c.Choix);
        Messages().Reponse = c.Reponse;
        EXPECT_TRUE(Executer(u" 2012"_s)) << c.Nom;
        // The dialog alone: no stop, no replacement and no restart for a recovery given up at any
        // of these points.
        EXPECT_EQ(Journal, QStringList{u"dialogue SrvLicOV 2012.Profils"_s}) << c.Nom;
        // For a bad file a second message would mean that the question was asked about a file
        // already refused.
        EXPECT_EQ(Textes().size(), c.Message ? 1 : 0) << c.Nom;
        EXPECT_TRUE(Actif) << c.Nom;
        EXPECT_TRUE(Connecte->Changements.empty()) << c.Nom;
    }
}

TEST_F(RecuperationProfils, AFailedReplacementIsShownAndTheControllerStillRestarts)
{
    Actif = true;
    Choix = Valide;
    // A copy of the usual services in which only the replacement is changed. The recovery is built
    // by hand because Executer would make its own set.
    TypeServicesRecuperationProfils s = Services();
    // The return type is spelled out because a body that only throws would be taken as returning
    // nothing, which does not fit a service that returns a bool.
    s.Remplacer = [](const QString&) -> bool { throw Exception(u"Erreur relecture fichier profils"_s); };
    Ref<TTraitementImportProfilsDiffere> t =
        CreerRef<TTraitementImportProfilsDiffere>(u" 2012"_s, Connecte.get(), nullptr, s);
    // The exception does not leave the recovery: it is turned into a message, and the result is
    // still true.
    EXPECT_TRUE(t->Executer());
    const QStringList vus = Textes();
    // The first message is the question, answered yes; the second is the text of the exception.
    ASSERT_EQ(vus.size(), 2);
    EXPECT_EQ(vus[1], u"Erreur relecture fichier profils"_s);
    // The throwing service records nothing, so the restart directly follows the stop in the
    // journal.
    EXPECT_EQ(Journal.last(), u"activer"_s);
    // The screens stay locked.
    EXPECT_EQ(Connecte->Numero, 0u);
}

} // namespace
