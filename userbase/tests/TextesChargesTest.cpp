// The users read from a file keep their texts and ciphered values in blocks shared by the whole
// table (foundation/AreneTextes.h). Every reader sees the values that were written; a user
// changed, deleted, rolled back, written again or read again stays sound, and the values a
// caller kept stay whole after the base that read them is gone (the sanitizer build sees any
// read of a freed block).

#include "userbase/tests/NetBaseUTIEssai.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace orv {
namespace {

using essai_uti::Login;

// User ANumero with every text filled, some texts past the blocks' largest value, some accented,
// some empty.
TypeUtilisateur UtilisateurNumero(int ANumero)
{
    TypeUtilisateur u;
    InitialiserArticle(u);
    const QString n = QString::number(ANumero);
    u.GenreUtilisateur = TypeGenreUtilisateur::GU_Standard;
    u.Civilite = ANumero % 2 ? QStringLiteral("Mme") : QStringLiteral("M.");
    u.Nom = QStringLiteral("Nom") + n;
    u.Prenom = ANumero % 3 ? QString::fromUtf8("Éloïse ") + n : QString();
    u.LoginUtilisateur = Login(QStringLiteral("user.") + n);
    u.MotDePasse.SetEnClair(QStringLiteral("pw-") + n);
    u.Email = QStringLiteral("user.") + n + QStringLiteral("@exemple.fr");
    u.NumTelephoneFixe = QStringLiteral("01") + n;
    u.NumTelephonePortable = QStringLiteral("06") + n;
    u.IdentifiantLDAP = ANumero % 50 == 0 ? QString(600, QChar(u'a' + ANumero % 26))
                                          : QStringLiteral("uid=user.") + n + QStringLiteral(",ou=people");
    u.IdentifiantCAS = QStringLiteral("cas") + n;
    // The Booleans share a word with the kind: every combination of the stored ones, so that
    // none writes another (Synchronise is not stored: a user read is synchronised).
    u.MDPModifiable = ANumero % 2 == 0;
    u.AdminPotentiel = ANumero % 4 < 2;
    return u;
}

// The users by their login, read as a caller reads them.
std::map<QString, TypeUtilisateur> UtilisateursDe(TXiUtilisateur& ATable)
{
    std::map<QString, TypeUtilisateur> utilisateurs;
    for (const uint32_t numero : ATable.ListeNumeros()) {
        TypeUtilisateur u;
        ATable.GetArticle(numero, u);
        utilisateurs[u.LoginUtilisateur.GetEnClair()] = u;
    }
    return utilisateurs;
}

class TextesCharges : public ::testing::Test
{
protected:
    // Enough users for their texts to fill several blocks.
    static constexpr int Nombre = 400;

    void SetUp() override
    {
        PaireUTI source;
        Ref<IErreur> erreur;
        source.Base->NouvelleBase(true, erreur);
        ASSERT_FALSE(erreur);
        for (int i = 0; i < Nombre; ++i) {
            TypeUtilisateur u = UtilisateurNumero(i);
            source.BaseXi->XiUtilisateur()->CreerArticle(u);
        }
        Octets = OctetsEcritsUTI(source.Base.get());
        Attendus = UtilisateursDe(*source.BaseXi->XiUtilisateur());
        Relue = Lire(Octets);
    }

    static std::unique_ptr<PaireUTI> Lire(const QByteArray& AOctets)
    {
        auto paire = std::make_unique<PaireUTI>();
        Ref<IErreur> erreur;
        LireOctetsUTI(paire->Base.get(), AOctets, erreur);
        EXPECT_FALSE(erreur) << MessagesErreurUTI(erreur).toStdString();
        return paire;
    }
    TXiUtilisateur& Table() { return *Relue->BaseXi->XiUtilisateur(); }
    uint32_t Numero(const QString& ALogin) { return Table().NumeroParLogin(Login(ALogin)); }

    QByteArray Octets;
    std::map<QString, TypeUtilisateur> Attendus;
    std::unique_ptr<PaireUTI> Relue;
};

TEST_F(TextesCharges, ReadUsersEqualTheWrittenOnesAndWriteTheSameBytes)
{
    const auto lus = UtilisateursDe(Table());
    ASSERT_EQ(lus.size(), Attendus.size());
    for (const auto& [login, attendu] : Attendus) {
        const auto lu = lus.find(login);
        ASSERT_NE(lu, lus.end()) << login.toStdString();
        EXPECT_TRUE(lu->second == attendu) << login.toStdString();
        // Field by field too: the comparison of records takes ciphered values as stored.
        EXPECT_EQ(lu->second.Nom, attendu.Nom);
        EXPECT_EQ(lu->second.Prenom, attendu.Prenom);
        EXPECT_EQ(lu->second.IdentifiantLDAP, attendu.IdentifiantLDAP);
        EXPECT_EQ(lu->second.MotDePasse.GetEnClair(), attendu.MotDePasse.GetEnClair());
    }
    // Read in bulk, the texts share their blocks rather than taking one each.
    TypeUtilisateur premier, second;
    Table().GetArticle(Numero(QStringLiteral("user.1")), premier);
    Table().GetArticle(Numero(QStringLiteral("user.2")), second);
    const auto blocDe = [](const TTexteCompact& ATexte) {
        return reinterpret_cast<uintptr_t>(ATexte.Octets().data()) & ~uintptr_t(TTexteCompact::TailleBloc - 1);
    };
    EXPECT_EQ(blocDe(premier.Email), blocDe(second.Email));
    // A civility met again is the same bytes.
    TypeUtilisateur troisieme;
    Table().GetArticle(Numero(QStringLiteral("user.3")), troisieme);
    EXPECT_EQ(premier.Civilite.Octets().data(), troisieme.Civilite.Octets().data());
    // The login index finds users by their deciphered login, case ignored.
    EXPECT_NE(Numero(QStringLiteral("USER.123")), 0u);
    EXPECT_EQ(OctetsEcritsUTI(Relue->Base.get()), Octets);
}

TEST_F(TextesCharges, ChangedDeletedAndRolledBackUsersStaySound)
{
    const uint32_t change = Numero(QStringLiteral("user.10"));
    const uint32_t supprime = Numero(QStringLiteral("user.11"));
    const uint32_t annule = Numero(QStringLiteral("user.12"));
    ASSERT_TRUE(change && supprime && annule);

    TypeUtilisateur u;
    Table().GetArticle(change, u);
    // Changed through the caller's copy: the neighbours in the block do not move.
    u.Nom = u.Nom.Texte() + QStringLiteral(" et un nom bien plus long que le précédent");
    QString email = u.Email;
    email[0] = u'U';
    u.Email = email;
    u.LoginUtilisateur = Login(QStringLiteral("autre.10"));
    Table().ModifierArticle(change, u);
    Attendus.erase(QStringLiteral("user.10"));
    Attendus[QStringLiteral("autre.10")] = u;

    Table().SupprimerArticle(supprime);
    Attendus.erase(QStringLiteral("user.11"));

    Ref<ITransactionBase> transaction;
    Relue->Base->CreerTransaction(false, transaction);
    TypeUtilisateur v;
    Table().GetArticle(annule, v);
    v.Prenom = QStringLiteral("Provisoire");
    Table().ModifierArticle(annule, v);
    Table().SupprimerArticle(Numero(QStringLiteral("user.13")));
    transaction->Annuler();

    EXPECT_EQ(Numero(QStringLiteral("user.10")), 0u);
    EXPECT_EQ(Numero(QStringLiteral("autre.10")), change);
    const auto lus = UtilisateursDe(Table());
    ASSERT_EQ(lus.size(), Attendus.size());
    for (const auto& [login, attendu] : Attendus) {
        EXPECT_TRUE(lus.at(login) == attendu) << login.toStdString();
    }

    // Written again and read again: the same users.
    const QByteArray octets = OctetsEcritsUTI(Relue->Base.get());
    Relue = Lire(octets);
    const auto relus = UtilisateursDe(Table());
    ASSERT_EQ(relus.size(), Attendus.size());
    for (const auto& [login, attendu] : Attendus) {
        EXPECT_TRUE(relus.at(login) == attendu) << login.toStdString();
    }
}

TEST_F(TextesCharges, UsersChangedRemovedAndAddedAfterTheLoadReadBackWhole)
{
    // Each field changed alone on its own user, the Booleans each way.
    const auto changer = [this](const QString& ALogin, const std::function<void(TypeUtilisateur&)>& AChangement) {
        const uint32_t numero = Numero(ALogin);
        ASSERT_NE(numero, 0u) << ALogin.toStdString();
        TypeUtilisateur u;
        Table().GetArticle(numero, u);
        AChangement(u);
        Table().ModifierArticle(numero, u);
        Attendus.erase(ALogin);
        Attendus[u.LoginUtilisateur.GetEnClair()] = u;
    };
    changer(QStringLiteral("user.20"), [](TypeUtilisateur& u) { u.MDPModifiable = !u.MDPModifiable; });
    changer(QStringLiteral("user.21"), [](TypeUtilisateur& u) { u.AdminPotentiel = !u.AdminPotentiel; });
    changer(QStringLiteral("user.23"), [](TypeUtilisateur& u) { u.GenreUtilisateur = TypeGenreUtilisateur::GU_ENT; });
    changer(QStringLiteral("user.24"), [](TypeUtilisateur& u) { u.Civilite = QStringLiteral("Dr"); });
    changer(QStringLiteral("user.25"), [](TypeUtilisateur& u) { u.MotDePasse.SetEnClair(QStringLiteral("autre")); });
    changer(QStringLiteral("user.26"), [](TypeUtilisateur& u) { u.IdentifiantCAS = QString(); });
    changer(QStringLiteral("user.27"), [](TypeUtilisateur& u) {
        u.MDPModifiable = !u.MDPModifiable;
        u.AdminPotentiel = !u.AdminPotentiel;
        u.NumTelephonePortable = QString(300, QChar(u'7'));
    });
    for (const int i : {30, 31, 199, 399}) {
        const QString login = QStringLiteral("user.") + QString::number(i);
        const uint32_t numero = Numero(login);
        ASSERT_NE(numero, 0u) << i;
        Table().SupprimerArticle(numero);
        Attendus.erase(login);
    }
    // Added after the load: their texts are their own, beside users whose texts sit in blocks.
    for (int i = Nombre; i < Nombre + 40; ++i) {
        TypeUtilisateur u = UtilisateurNumero(i);
        ASSERT_NE(Table().CreerArticle(u), 0u) << i;
        Attendus[u.LoginUtilisateur.GetEnClair()] = u;
    }

    const auto verifier = [this](const char* AQuand) {
        const auto lus = UtilisateursDe(Table());
        ASSERT_EQ(lus.size(), Attendus.size()) << AQuand;
        for (const auto& [login, attendu] : Attendus) {
            const auto lu = lus.find(login);
            ASSERT_NE(lu, lus.end()) << AQuand << " " << login.toStdString();
            EXPECT_TRUE(lu->second == attendu) << AQuand << " " << login.toStdString();
            EXPECT_EQ(lu->second.MDPModifiable, attendu.MDPModifiable) << AQuand << " " << login.toStdString();
            EXPECT_EQ(lu->second.AdminPotentiel, attendu.AdminPotentiel) << AQuand << " " << login.toStdString();
            EXPECT_EQ(lu->second.Synchronise, attendu.Synchronise) << AQuand << " " << login.toStdString();
            EXPECT_EQ(lu->second.GenreUtilisateur, attendu.GenreUtilisateur) << AQuand << " " << login.toStdString();
            EXPECT_EQ(lu->second.NumTelephonePortable, attendu.NumTelephonePortable)
                << AQuand << " " << login.toStdString();
        }
    };
    verifier("changed");
    const QByteArray octets = OctetsEcritsUTI(Relue->Base.get());
    Relue = Lire(octets);
    verifier("read back");
    // Read back, the base writes the bytes it was read from.
    EXPECT_EQ(OctetsEcritsUTI(Relue->Base.get()), octets);
}

TEST_F(TextesCharges, KeptValuesOutliveTheBaseThatReadThem)
{
    std::map<QString, TypeUtilisateur> gardes = UtilisateursDe(Table());
    QString nom;
    {
        TypeUtilisateur u;
        Table().GetArticle(Numero(QStringLiteral("user.7")), u);
        nom = u.Nom;
    }
    Relue.reset();
    for (const auto& [login, attendu] : Attendus) {
        const TypeUtilisateur& garde = gardes.at(login);
        EXPECT_EQ(garde.Nom, attendu.Nom);
        EXPECT_EQ(garde.IdentifiantCAS, attendu.IdentifiantCAS);
        EXPECT_EQ(garde.LoginUtilisateur.GetEnClair(), login);
    }
    gardes.clear();
    // Now the only value left in its block: it may grow there.
    nom.append(QString(5000, QChar(u'z')));
    EXPECT_EQ(nom, QStringLiteral("Nom7") + QString(5000, QChar(u'z')));
}

} // namespace
} // namespace orv
