#include "foundation/Chiffrement.h"
#include "foundation/Hachage.h"

#include <gtest/gtest.h>

#include <memory>

namespace orv {

namespace {

QByteArray Hexa(const char* ATexte)
{
    return QByteArray::fromHex(ATexte);
}

TGUID GuidDe(const QByteArray& AOctets)
{
    return GUIDDepuisOctets(reinterpret_cast<const uint8_t*>(AOctets.constData()));
}

template <class F>
QString MessageChiffrementDe(F&& AAppel)
{
    try {
        AAppel();
    } catch (const EExceptionChiffrement& e) {
        return e.Message();
    }
    return QStringLiteral("(pas d'exception)");
}

// The AES-128 examples of the block-cipher modes recommendation (SP 800-38A, F.1.1, F.2.1, F.3.7).
class ChiffreurAES128 : public ::testing::Test
{
protected:
    const TGUID Cle = GuidDe(Hexa("2b7e151628aed2a6abf7158809cf4f3c"));
    const TGUID Vecteur = GuidDe(Hexa("000102030405060708090a0b0c0d0e0f"));
    const QByteArray Clair = Hexa("6bc1bee22e409f96e93d7e117393172a"
                                  "ae2d8a571e03ac9c9eb76fac45af8e51"
                                  "30c81c46a35ce411e5fbc1191a0a52ef"
                                  "f69f2445df4f9b17ad2b417be66c3710");
    const QByteArray ChiffreCbc = Hexa("7649abac8119b246cee98e9b12e9197d"
                                       "5086cb9b507219ee95db113a917678b2"
                                       "73bed6b8e3c1743b7116e69e22229516"
                                       "3ff1caa1681fac09120eca307586e1a7");
    // The padding block that ciphering the 64 bytes as a whole message adds.
    const QByteArray BlocRemplissageCbc = Hexa("8cb82807230e1321d3fae00d18cc2012");

    std::unique_ptr<TChiffreurAES128> Chiffreur(TypeModeChiffrement AMode = TypeModeChiffrement::mcCBC)
    {
        auto c = std::make_unique<TChiffreurAES128>(Cle, AMode);
        c->SetVecteurInitialisation(Vecteur);
        return c;
    }

    // One part (no padding) through ChiffrerPaddingMaison or DechiffrerPaddingMaison.
    static QByteArray Partie(TChiffreurAES128& AChiffreur, QByteArray AOctets, bool AChiffrer = true)
    {
        if (AChiffrer)
            AChiffreur.ChiffrerPaddingMaison(AOctets.data(), int(AOctets.size()));
        else
            AChiffreur.DechiffrerPaddingMaison(AOctets.data(), int(AOctets.size()));
        return AOctets;
    }

    static QByteArray Message(TChiffreurAES128& AChiffreur, const QByteArray& AOctets)
    {
        QByteArray sortie;
        AChiffreur.Chiffrer(AOctets, sortie);
        return sortie;
    }
};

} // namespace

TEST_F(ChiffreurAES128, PublishedVectorsInEachMode)
{
    auto cbc = Chiffreur();
    EXPECT_EQ(cbc->GetMode(), TypeModeChiffrement::mcCBC);
    EXPECT_EQ(cbc->GetCle(), Cle);
    EXPECT_EQ(Partie(*cbc, Clair).toHex(), ChiffreCbc.toHex());
    EXPECT_EQ(Partie(*Chiffreur(), ChiffreCbc, false), Clair);

    auto ecb = Chiffreur(TypeModeChiffrement::mcECB);
    EXPECT_EQ(ecb->GetMode(), TypeModeChiffrement::mcECB);
    EXPECT_EQ(Partie(*ecb, Clair).toHex(),
              QByteArray("3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
                         "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"));

    // 8-bit feedback, its register carried from one part to the next.
    auto cfb = Chiffreur(TypeModeChiffrement::mcCFB);
    EXPECT_EQ(cfb->GetMode(), TypeModeChiffrement::mcCFB);
    QByteArray debut = Partie(*cfb, Clair.left(16));
    EXPECT_EQ((debut + Partie(*cfb, Clair.mid(16, 16))).toHex(),
              QByteArray("3b79424c9c0dd436bace9e0ed4586a4f32b9ded50ae3ba69d472e88267fb5052"));
}

TEST_F(ChiffreurAES128, WholeMessagesArePaddedAndIndependent)
{
    auto c = Chiffreur();
    QByteArray chiffre = Message(*c, Clair);
    EXPECT_EQ(chiffre.toHex(), (ChiffreCbc + BlocRemplissageCbc).toHex());
    // The next message, whole or in parts, starts again from the vector.
    EXPECT_EQ(Message(*c, Clair), chiffre);
    EXPECT_EQ(Partie(*c, Clair.left(16)), ChiffreCbc.left(16));

    auto d = Chiffreur();
    QByteArray clair;
    d->Dechiffrer(chiffre, clair);
    EXPECT_EQ(clair, Clair);
    d->Dechiffrer(chiffre, clair);
    EXPECT_EQ(clair, Clair);
}

TEST_F(ChiffreurAES128, PartsChainIntoEachOtherAndIntoTheClosingMessage)
{
    // Two parts give what one part over both gives, whatever the cut.
    for (int coupure : {0, 16, 48, 64}) {
        auto c = Chiffreur();
        QByteArray debut = Partie(*c, Clair.left(coupure));
        EXPECT_EQ(debut + Partie(*c, Clair.mid(coupure)), ChiffreCbc) << coupure;
    }

    // A whole-message call carries on from the parts before it, then starts again.
    auto d = Chiffreur();
    QByteArray debut = Partie(*d, Clair.left(32));
    EXPECT_EQ(debut + Message(*d, Clair.mid(32)), ChiffreCbc + BlocRemplissageCbc);
    EXPECT_EQ(Partie(*d, Clair.left(16)), ChiffreCbc.left(16));

    // Setting the vector starts again; reading it answers the vector set, not the chaining.
    auto e = Chiffreur();
    Partie(*e, Clair.left(48));
    EXPECT_EQ(e->GetVecteurInitialisation(), Vecteur);
    e->SetVecteurInitialisation(Vecteur);
    EXPECT_EQ(Partie(*e, Clair.left(16)), ChiffreCbc.left(16));

    // Deciphering chains the same way, into the closing message too.
    auto f = Chiffreur();
    QByteArray clairDebut = Partie(*f, ChiffreCbc.left(48), false);
    EXPECT_EQ(clairDebut + Partie(*f, ChiffreCbc.mid(48), false), Clair);
    auto g = Chiffreur();
    QByteArray clairFin;
    QByteArray chiffreDebut = Partie(*g, (ChiffreCbc + BlocRemplissageCbc).left(32), false);
    g->Dechiffrer((ChiffreCbc + BlocRemplissageCbc).mid(32), clairFin);
    EXPECT_EQ(chiffreDebut + clairFin, Clair);

    // A refused message also starts the next one again from the vector.
    auto h = Chiffreur();
    Partie(*h, ChiffreCbc.left(16), false);
    QByteArray refuse(32, '\0');
    int taille = -1;
    EXPECT_FALSE(h->TryDechiffrer(ChiffreCbc.constData(), refuse.data(), 16, taille));
    EXPECT_EQ(Partie(*h, ChiffreCbc.left(16), false), Clair.left(16));
}

TEST_F(ChiffreurAES128, AKeyUsedForManyMessagesGivesWhatAFreshKeyGivesForEach)
{
    // The frames' case: one key per mode, a new vector per message, ciphering and deciphering
    // in turn, messages of one block and of several, whole messages and parts.
    for (const TypeModeChiffrement mode : {TypeModeChiffrement::mcCBC, TypeModeChiffrement::mcCFB}) {
        auto c = std::make_unique<TChiffreurAES128>(Cle, mode);
        int numero = 0;
        for (const QByteArray& clair :
             {Clair.left(1), Clair.left(15), Clair.left(16), Clair, Clair.left(17), Clair + Clair}) {
            SCOPED_TRACE(numero);
            QByteArray octetsVecteur(16, '\0');
            for (int i = 0; i < 16; ++i)
                octetsVecteur[i] = char(numero * 16 + i + int(mode));
            ++numero;
            const TGUID vecteur = GuidDe(octetsVecteur);
            TChiffreurAES128 neuf(Cle, mode);
            neuf.SetVecteurInitialisation(vecteur);
            const QByteArray attendu = Message(neuf, clair);

            c->SetVecteurInitialisation(vecteur);
            EXPECT_EQ(Message(*c, clair).toHex(), attendu.toHex());
            QByteArray relu;
            c->Dechiffrer(attendu, relu);
            EXPECT_EQ(relu, clair);
            // Parts after whole messages chain from the vector and into each other.
            const QByteArray deuxBlocs = (clair + Clair).left(32);
            // One part after the other: the two calls in one expression would run in an order
            // the compiler chooses.
            const QByteArray premiere = Partie(*c, deuxBlocs.left(16));
            const QByteArray seconde = Partie(*c, deuxBlocs.mid(16));
            const QByteArray parties = premiere + seconde;
            EXPECT_EQ(parties.toHex(), Partie(neuf, deuxBlocs).toHex());
            c->SetVecteurInitialisation(vecteur);
            EXPECT_EQ(Partie(*c, parties, false), deuxBlocs);
        }
    }
}

TEST_F(ChiffreurAES128, PaddedSizes)
{
    struct Cas
    {
        int Taille, AvecPadding, AvecPaddingMaison;
    };
    for (Cas cas :
         {Cas{0, 16, 0}, Cas{1, 16, 16}, Cas{15, 16, 16}, Cas{16, 32, 16}, Cas{17, 32, 32}, Cas{64, 80, 64}}) {
        SCOPED_TRACE(cas.Taille);
        EXPECT_EQ(TChiffreurAES128::TailleAvecPadding(cas.Taille), cas.AvecPadding);
        EXPECT_EQ(TChiffreurAES128::TailleAvecPaddingMaison(cas.Taille), cas.AvecPaddingMaison);

        auto c = Chiffreur();
        QByteArray clair = Clair.repeated(2).left(cas.Taille);
        QByteArray chiffre = Message(*c, clair);
        ASSERT_EQ(chiffre.size(), cas.AvecPadding);
        // The standard padding: as many bytes as added, each holding that count.
        QByteArray brut = Partie(*Chiffreur(), chiffre, false);
        int ajoute = cas.AvecPadding - cas.Taille;
        EXPECT_EQ(brut, clair + QByteArray(ajoute, char(ajoute)));

        QByteArray retour(chiffre.size(), '\0');
        int tailleClaire = -1;
        ASSERT_TRUE(c->TryDechiffrer(chiffre.constData(), retour.data(), int(chiffre.size()), tailleClaire));
        EXPECT_EQ(tailleClaire, cas.Taille);
        EXPECT_EQ(retour.left(tailleClaire), clair);
    }
}

TEST_F(ChiffreurAES128, WrongSizesRaiseBeforeTouchingTheOutput)
{
    const QString echec = QStringLiteral("Échec de l'opération de chiffrement");
    auto c = Chiffreur();
    for (int tailleSortie : {0, 15, 16, 31, 48}) {
        QByteArray sortie(48, '\x5A');
        EXPECT_EQ(MessageChiffrementDe([&] { c->Chiffrer(Clair.constData(), 16, sortie.data(), tailleSortie); }), echec)
            << tailleSortie;
        EXPECT_EQ(sortie, QByteArray(48, '\x5A'));
    }
    // A negative size would otherwise pass for a padded size of 0.
    QByteArray sortie(16, '\0');
    EXPECT_EQ(MessageChiffrementDe([&] { c->Chiffrer(Clair.constData(), -1, sortie.data(), 0); }), echec);
    EXPECT_EQ(MessageChiffrementDe([&] { c->Chiffrer(Clair.constData(), -16, sortie.data(), -16); }), echec);

    // Parts must be whole blocks; exactly their bytes change.
    QByteArray vingt = Clair.left(20);
    EXPECT_EQ(MessageChiffrementDe([&] { c->ChiffrerPaddingMaison(vingt.data(), 20); }), echec);
    EXPECT_EQ(MessageChiffrementDe([&] { c->DechiffrerPaddingMaison(vingt.data(), 20); }), echec);
    EXPECT_EQ(vingt, Clair.left(20));
    QByteArray tampon = Clair.left(48);
    c->ChiffrerPaddingMaison(tampon.data(), 32);
    EXPECT_EQ(tampon, ChiffreCbc.left(32) + Clair.mid(32, 16));
}

TEST_F(ChiffreurAES128, DataThatDoesNotDecipherIsRefused)
{
    auto c = Chiffreur();
    QByteArray chiffre = Message(*c, QByteArray("les emplois du temps de la semaine 12"));

    // Another key, a damaged last block, a truncated message, an empty one.
    TChiffreurAES128 autre(QStringLiteral("une autre clé"), TypeModeChiffrement::mcCBC);
    autre.SetVecteurInitialisation(Vecteur);
    QByteArray abime = chiffre;
    abime[abime.size() - 1] = char(abime[abime.size() - 1] ^ 0x01);
    struct Cas
    {
        TChiffreurAES128* Chiffreur;
        QByteArray Donnees;
    };
    for (const Cas& cas : {Cas{&autre, chiffre}, Cas{c.get(), abime}, Cas{c.get(), chiffre.left(chiffre.size() - 1)},
                           Cas{c.get(), QByteArray()}}) {
        QByteArray sortie(cas.Donnees.size(), '\0');
        int taille = -1;
        EXPECT_FALSE(
            cas.Chiffreur->TryDechiffrer(cas.Donnees.constData(), sortie.data(), int(cas.Donnees.size()), taille));
        QByteArray clair;
        EXPECT_EQ(MessageChiffrementDe([&] { cas.Chiffreur->Dechiffrer(cas.Donnees, clair); }),
                  QStringLiteral("Échec de l'opération de chiffrement"));
    }
    int taille = -1;
    QByteArray sortie(16, '\0');
    EXPECT_FALSE(c->TryDechiffrer(chiffre.constData(), sortie.data(), -16, taille));
}

TEST_F(ChiffreurAES128, PassPhraseKeysAndRandomKeys)
{
    TChiffreurAES128 a(QStringLiteral("Phrase de passe"), TypeModeChiffrement::mcCBC);
    TChiffreurAES128 b(QStringLiteral("Phrase de passe"), TypeModeChiffrement::mcCBC);
    EXPECT_EQ(a.GetCle(), CalculerEmpreinteMd5Chaine(QStringLiteral("Phrase de passe")));
    EXPECT_EQ(a.GetVecteurInitialisation(), TGUID{});
    TGUID vecteur = TChiffreurAES128::GenererVecteurInitialisation();
    EXPECT_NE(vecteur, TChiffreurAES128::GenererVecteurInitialisation());
    a.SetVecteurInitialisation(vecteur);
    b.SetVecteurInitialisation(vecteur);
    QByteArray ca, cb;
    a.Chiffrer(QStringLiteral("texte à chiffrer"), ca);
    b.Chiffrer(QStringLiteral("texte à chiffrer"), cb);
    EXPECT_EQ(ca, cb);
    QByteArray clair;
    b.Dechiffrer(ca, clair);
    EXPECT_EQ(QString::fromUtf8(clair), QStringLiteral("texte à chiffrer"));

    TChiffreurAES128 aleatoire(TypeModeChiffrement::mcCBC);
    TChiffreurAES128 autreAleatoire(TypeModeChiffrement::mcCBC);
    EXPECT_NE(aleatoire.GetCle(), autreAleatoire.GetCle());
    // The key read back is the key: another cipher made from it reads the messages.
    TChiffreurAES128 copie(aleatoire.GetCle(), TypeModeChiffrement::mcCBC);
    QByteArray chiffre;
    aleatoire.Chiffrer(QByteArray("abc"), chiffre);
    copie.Dechiffrer(chiffre, clair);
    EXPECT_EQ(clair, QByteArray("abc"));

    // The same array as source and destination.
    QByteArray enPlace("abc");
    copie.Chiffrer(enPlace, enPlace);
    EXPECT_EQ(enPlace, chiffre);
    copie.Dechiffrer(enPlace, enPlace);
    EXPECT_EQ(enPlace, QByteArray("abc"));
}

TEST(ExceptionChiffrement, MessageCarriesTheCodeAndItsText)
{
    EXPECT_EQ(EExceptionChiffrement(0).Message(), QStringLiteral("Échec de l'opération de chiffrement"));
    // The library's code for a bad padding: library 6 (digital envelopes), reason 100.
    EXPECT_EQ(EExceptionChiffrement(0x03000064).Message(),
              QStringLiteral("Échec de l'opération de chiffrement (0x03000064) : bad decrypt"));
    // A mode the provider does not offer (output feedback) is refused at creation.
    QString message = MessageChiffrementDe([] { TChiffreurAES128 c(QStringLiteral("clé"), TypeModeChiffrement(3)); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Échec de l'opération de chiffrement (0x"))) << message.toStdString();
}

} // namespace orv
