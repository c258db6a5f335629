#include "controller/CacheClesIdentification.h"
#include "network/ChiffrementClientServeur.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/tests/TablesEssaiUTI.h"

#include <gtest/gtest.h>

namespace orv {

using namespace Qt::StringLiterals;
using namespace essai_uti;

namespace {

const uint8_t Masque[16] = {3, 9, 1, 30, 12, 5, 7, 22, 18, 0, 27, 14, 11, 2, 25, 16};

// An identification block as a client (its login, an empty one) or a server (the guest's
// login, then the user's) makes it with the exchange cipher.
QByteArray Bloc(const QString& ALogin, TypeFormeCleIdentification AForme)
{
    TypeLoginChiffre vide;
    const TypeLoginChiffre login = Login(ALogin);
    TChiffreurClientServeur chiffreur = AForme == TypeFormeCleIdentification::fciServeur
                                            ? TChiffreurClientServeur(Login(u"INV"_s), login)
                                            : TChiffreurClientServeur(login, vide);
    return chiffreur.Chiffrer(Masque, int(sizeof(Masque)));
}

class CacheCles : public ::testing::Test
{
protected:
    CacheCles()
    {
        Alice = T.Utilisateur(u"alice"_s, u"Martin"_s);
        Bob = T.Utilisateur(u"Bob"_s, u"Durand"_s);
        Elodie = T.Utilisateur(u"Élodie"_s, u"Petit"_s);
    }
    std::vector<uint32_t> Candidats(const QByteArray& ABloc, TypeFormeCleIdentification AForme)
    {
        return Cache.Candidats(*T.Utilisateurs, ABloc.constData(), int(ABloc.size()), AForme);
    }

    TTablesUTI T;
    TCacheClesIdentification Cache;
    uint32_t Alice = 0, Bob = 0, Elodie = 0;
};

TEST_F(CacheCles, FindsTheUserWhoseKeyOpensTheBlockInEitherForm)
{
    using enum TypeFormeCleIdentification;
    struct Cas
    {
        QString LoginTape;
        TypeFormeCleIdentification Forme;
        TypeFormeCleIdentification FormeCherchee;
        uint32_t* Attendu;
    };
    // Logins fold to lower case without accents in the key, so what the person typed need not
    // match the stored case.
    const Cas cas[] = {
        {u"alice"_s, fciClient, fciClient, &Alice},
        {u"BOB"_s, fciClient, fciClient, &Bob},
        {u"elodie"_s, fciClient, fciClient, &Elodie},
        {u"Bob"_s, fciServeur, fciServeur, &Bob},
        {u"Bob"_s, fciServeur, fciClient, nullptr},
        {u"Bob"_s, fciClient, fciServeur, nullptr},
        {u"carole"_s, fciClient, fciClient, nullptr},
    };
    for (const Cas& c : cas)
    {
        const auto trouves = Candidats(Bloc(c.LoginTape, c.Forme), c.FormeCherchee);
        if (c.Attendu == nullptr)
            EXPECT_TRUE(trouves.empty()) << c.LoginTape.toStdString();
        else
            EXPECT_EQ(trouves, std::vector<uint32_t>{*c.Attendu}) << c.LoginTape.toStdString();
    }
    // Not a block of 16 clear bytes: nobody.
    const QByteArray court = Bloc(u"alice"_s, fciClient).left(56);
    EXPECT_TRUE(Candidats(court, fciClient).empty());
}

TEST_F(CacheCles, SearchesDeriveNoKeyAndChangesRefreshOnlyTheirUser)
{
    using enum TypeFormeCleIdentification;
    EXPECT_EQ(Candidats(Bloc(u"alice"_s, fciClient), fciClient), std::vector<uint32_t>{Alice});
    const uint64_t apresConstruction = Cache.NombreDerivations();
    EXPECT_EQ(apresConstruction, 2u * Cache.NombreUtilisateurs());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Candidats(Bloc(u"bob"_s, fciClient), fciClient), std::vector<uint32_t>{Bob});
    EXPECT_EQ(Cache.NombreDerivations(), apresConstruction);

    // Alice's login changes: the change list tells the cache, which makes her keys alone again.
    TypeUtilisateur alice;
    T.Utilisateurs->GetArticle(Alice, alice);
    alice.LoginUtilisateur = Login(u"alicia"_s);
    ASSERT_TRUE(T.Utilisateurs->Modifier(Alice, alice));
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Modification, alice.Ident, T.Utilisateurs);
    EXPECT_TRUE(Candidats(Bloc(u"alice"_s, fciClient), fciClient).empty());
    EXPECT_EQ(Candidats(Bloc(u"alicia"_s, fciClient), fciClient), std::vector<uint32_t>{Alice});
    EXPECT_EQ(Cache.NombreDerivations(), apresConstruction + 2);

    // A new user and a deleted one.
    const uint32_t carole = T.Utilisateur(u"carole"_s, u"Blanc"_s);
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Creation, T.Utilisateurs->IdentParNumero(carole),
                                   T.Utilisateurs);
    const uint32_t identBob = T.Utilisateurs->IdentParNumero(Bob);
    ASSERT_TRUE(T.Utilisateurs->Supprimer(Bob));
    NotifierChangementUtilisateurs(TypeGenreModifBU::GM_Suppression, identBob, T.Utilisateurs);
    EXPECT_EQ(Candidats(Bloc(u"carole"_s, fciClient), fciClient), std::vector<uint32_t>{carole});
    EXPECT_TRUE(Candidats(Bloc(u"bob"_s, fciClient), fciClient).empty());
    EXPECT_EQ(Cache.NombreDerivations(), apresConstruction + 4);
}

TEST_F(CacheCles, ThreadsFindWhatOneThreadFinds)
{
    using enum TypeFormeCleIdentification;
    std::vector<uint32_t> numeros;
    for (int i = 0; i < 60; ++i)
        numeros.push_back(T.Utilisateur(QString(u"u%1"_s).arg(i), QString(u"Nom%1"_s).arg(i)));
    Cache.SetUtilisateursMinParThread(8);
    Cache.SetNombreThreads(4);
    for (const int i : {0, 17, 31, 59})
        EXPECT_EQ(Candidats(Bloc(QString(u"u%1"_s).arg(i), fciClient), fciClient),
                  std::vector<uint32_t>{numeros[size_t(i)]});
    EXPECT_EQ(Candidats(Bloc(u"alice"_s, fciClient), fciClient), std::vector<uint32_t>{Alice});
}

} // namespace
} // namespace orv
