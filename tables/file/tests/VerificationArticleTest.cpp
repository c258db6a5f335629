/*
 * Checks how a report listing a table's articles is written to a stream, read back and cleaned,
 * then what reading a whole base reports when a verifier is plugged in. The fixture fills a base
 * with three groups and keeps their numbers; its helpers build reports on that table and
 * formatters bound to the base's context. The report tests write a report, rewind or alter its
 * bytes, then load them into an empty report. The last test streams the base itself and reads it
 * into new pairs, steering the verifier through the shared instantiator and static settings.
 */
#include "tables/file/VerificationArticle.h"

#include "serialisation/BinaryFormatter.h"
#include "tables/file/NetException.h"
#include "tables/file/tests/NetBaseEssai.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

// GoogleTest builds a new fixture for each test, so a group added or deleted in one is not seen by
// the next.
struct VerificationArticle : ::testing::Test
{
    // Must stay ahead of Paire, and Paire ahead of Base: members are initialised in declaration
    // order and each uses the one before.
    Ref<TInstanciateurBaseEssai> Instanciateur = CreerRef<TInstanciateurBaseEssai>();
    TPaireBasesEssai Paire{Instanciateur};
    TNetBaseEssai* Base = Paire.Base.get();
    std::vector<uint32_t> Numeros;

    void SetUp() override
    {
        Base->SetVersion(Base->GetVersionApplication(), true);
        for (const char* nom : {"Profs", "Élèves", "Parents"}) {
            TypeGroupeEssai groupe{0, QString::fromUtf8(nom)};
            Numeros.push_back(Base->Groupes()->CreerArticle(&groupe));
        }
    }
    TObjetPossede<TBinaryFormatter> Formateur(TMemoryStream& AFlux)
    {
        TObjetPossede<TBinaryFormatter> f(Creer<TBinaryFormatter>(TEncoding::UTF8(), &AFlux, false));
        f->SetContexte(Base->GetContexteSerialisation().get());
        return f;
    }
    // Takes the numbers as given, so a test can pass duplicates or numbers that no group has.
    TObjetPossede<TRapportVerificationListeNumeros> Rapport(std::initializer_list<uint32_t> ANumeros)
    {
        TObjetPossede<TRapportVerificationListeNumeros> r(
            Creer<TRapportVerificationListeNumeros>(false, QStringLiteral("Groupes"), Base->Groupes()));
        r->Numeros() = TCardinalDynArray(ANumeros);
        return r;
    }
};

} // namespace

TEST_F(VerificationArticle, AReportTravelsByIdentifiersAndComesBackAsNumbers)
{
    // Descending creation order, so the comparison after reading also shows that the order
    // survives.
    auto rapport = Rapport({Numeros[2], Numeros[0]});
    TMemoryStream flux;
    rapport->Serialiser(Formateur(flux).get(), TFSTout::Classe());
    // Name, count, then the two identifiers.
    EXPECT_EQ(flux.GetSize(), 4 + QByteArray("GROUPES").size() + 4 + 2 * 4);

    flux.SetPosition(0);
    // Built without a table: the one checked below can only come from the name in the stream.
    TObjetPossede<TRapportVerificationListeNumeros> lu(Creer<TRapportVerificationListeNumeros>());
    lu->Deserialiser(Formateur(flux).get(), TFSTout::Classe());
    EXPECT_EQ(lu->Table(), Base->Groupes());
    EXPECT_EQ(lu->Numeros().VersVector(), (std::vector<uint32_t>{Numeros[2], Numeros[0]}));
}

TEST_F(VerificationArticle, UnknownIdentifiersOrTablesAndImpossibleCountsAreRefused)
{
    auto rapport = Rapport({Numeros[1]});
    TMemoryStream flux;
    rapport->Serialiser(Formateur(flux).get(), TFSTout::Classe());
    const QByteArray sain = flux.Octets();
    // The count follows the length and the 7 letters, at byte 11; the single identifier starts at
    // 15 and ends the 19 bytes.
    const qsizetype posNombre = 4 + QByteArray("GROUPES").size();

    auto lire = [&](const QByteArray& AOctets) {
        TMemoryStream entree;
        entree.WriteBuffer(AOctets.constData(), int32_t(AOctets.size()));
        entree.SetPosition(0);
        TObjetPossede<TRapportVerificationListeNumeros> lu(Creer<TRapportVerificationListeNumeros>());
        lu->Deserialiser(Formateur(entree).get(), TFSTout::Classe());
    };
    // Identifier 99, little-endian, while the base holds three groups.
    QByteArray identInconnu = sain;
    identInconnu.replace(posNombre + 4, 4, QByteArray("\x63\x00\x00\x00", 4));
    EXPECT_THROW(lire(identInconnu), EExceptionArticleInexistant);
    // 2147483647 entries announced with only 4 bytes behind them; the next case reads as -1 in a
    // signed 32-bit count.
    QByteArray nombreEnorme = sain;
    nombreEnorme.replace(posNombre, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));
    EXPECT_THROW(lire(nombreEnorme), EReadError);
    QByteArray nombreNegatif = sain;
    nombreNegatif.replace(posNombre, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
    EXPECT_THROW(lire(nombreNegatif), EReadError);
    EXPECT_THROW(lire(sain.left(sain.size() - 1)), EReadError);
    // The count is zero, so only the table name can cause the refusal. The explicit 13 (4 + 5 + 4)
    // keeps the zero bytes, and the literal is split because \x00 would otherwise take the A as a
    // hex digit.
    EXPECT_ANY_THROW(lire(QByteArray("\x05\x00\x00\x00"
                                     "AUTRE"
                                     "\x00\x00\x00\x00",
                                     13)));
}

TEST_F(VerificationArticle, CleaningKeepsExistingNumbersSortedOnce)
{
    auto rapport = Rapport({Numeros[2], Numeros[0], Numeros[2], 9999, Numeros[1]});
    // Deleted after the report was filled, so the report holds a number that has gone stale,
    // beside a duplicate and the unknown 9999.
    Base->Groupes()->SupprimerArticle(Numeros[1]);
    rapport->Nettoyer();
    EXPECT_EQ(rapport->Numeros().VersVector(),
              (std::vector<uint32_t>{std::min(Numeros[0], Numeros[2]), std::max(Numeros[0], Numeros[2])}));
}

} // namespace orv

namespace orv {

namespace {

bool ToucheControleEnfoncee()
{
    return true;
}

} // namespace

TEST_F(VerificationArticle, AfterAReadTheVerifierListsTheIdentsOfBrokenReferences)
{
    TypeGroupeEssai orphelin{0, QStringLiteral("?orphelin")};
    Base->Groupes()->CreerArticle(&orphelin);
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    Ref<IErreur> erreur;
    Base->Ecrire(formateur.get(), nullptr, erreur);
    ASSERT_FALSE(erreur);

    Instanciateur->Verificateur = [] { return nullptr; };
    struct Cas
    {
        bool Verificateur;
        bool (*Controle)();
        int Mode;
    };
    // Mode is the value expected after the read: -1 when no verifier ran, and the pressed key adds
    // only bit 0, from 0x0C to 0x0D.
    const Cas cas[] = {{false, nullptr, -1}, {true, nullptr, 0x0C}, {true, &ToucheControleEnfoncee, 0x0D}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Mode);
        TPaireBasesEssai recue(Instanciateur);
        TBaseXi* baseXi = recue.BaseXi.get();
        Instanciateur->Verificateur = [&]() -> TObject* {
            return c.Verificateur ? Creer<TVerificateurReferencesEssai>(baseXi) : nullptr;
        };
        TNetBase::SetEtatToucheControle(c.Controle);
        // Static, so without this reset a case could pass on the mode left by the one before.
        TVerificateurReferencesEssai::Mode = -1;
        flux.SetPosition(0);
        recue->LireBaseDepuisStream(formateur.get(), nullptr, erreur, nullptr);
        Instanciateur->Publier(nullptr);
        // Put back before the checks, since a failing ASSERT leaves the test at once and the
        // static probe would stay set for later tests.
        TNetBase::SetEtatToucheControle(nullptr);
        EXPECT_EQ(TVerificateurReferencesEssai::Mode, c.Mode);
        if (!c.Verificateur) {
            EXPECT_FALSE(erreur);
            continue;
        }
        ASSERT_TRUE(erreur);
        EXPECT_EQ(erreur->GetMessage(), QStringLiteral("Erreur lecture base"));
        const IResultats titre = erreur->GetTousSousResultats();
        ASSERT_EQ(titre.Length(), 2);
        EXPECT_EQ(titre[0]->GetMessage(),
                  QStringLiteral("---------------------------------------\r\nERREURS VERIFICATIONS FIN LECTURE"));
        EXPECT_EQ(titre[1]->GetMessage(), QStringLiteral("Références cassées : %1").arg(orphelin.ident));
    }
    // The last factory refers to locals of the loop, and the instantiator outlives them.
    Instanciateur->Verificateur = nullptr;
}

} // namespace orv
