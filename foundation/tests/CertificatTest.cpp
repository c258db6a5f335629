/*
 * Checks that certificates load from DER, report roles, names, dates and thumbprints, sign
 * messages, and move through folder stores and PKCS#12 data. The fixture points the machine and
 * user store roots at a temporary folder before each test and puts the machine root back
 * afterwards, so the store test works on its own folders. Certificates loaded from DER have no
 * private key, so tests that need one attach it through the certificate's context first. Failures
 * are checked by turning the exception into its text and comparing only the beginning.
 */
#include "foundation/Certificat.h"

#include "ServeurHttpsEssai.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <openssl/pkcs12.h>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::essai;

namespace {

// Loads the certificate from its DER form, which carries no private key, then sets ACle on a
// duplicate of its context and installs that duplicate as the new context.
Ref<ICertificat> AvecCle(X509* ACertificat, EVP_PKEY* ACle)
{
    Ref<ICertificat> c = ChargerCertificat(Der(ACertificat));
    auto contexte = c->GetContexte()->Dupliquer();
    // The context gets a reference of its own. The caller keeps the one it already holds, so
    // releasing either leaves the key alive for the other.
    EVP_PKEY_up_ref(ACle);
    contexte->ClePrivee = ACle;
    c->SetContexte(std::move(contexte));
    return c;
}

// Returns an empty string when AAction does not throw. Callers test with rfind(prefix, 0), which
// looks at position 0 only; on an empty string it gives npos, so a missing exception fails the
// comparison with 0 as well.
std::string MessageDe(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const Exception& e) {
        return e.Message().toStdString();
    }
    return {};
}

class Certificat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDossier.isValid());
        // Must be read before the next call replaces the root, because TearDown restores this
        // value.
        FSauvegardeMachine = RacineMagasins(true);
        DefinirRacinesMagasins(FDossier.filePath(QStringLiteral("machine")),
                               FDossier.filePath(QStringLiteral("utilisateur")));
        // Opening a store does not create its folder, so MY has to exist beforehand. Only the
        // machine side gets one, and SystemStores relies on the user side having none.
        ASSERT_TRUE(QDir().mkpath(FDossier.filePath(QStringLiteral("machine/MY"))));
    }
    void TearDown() override { DefinirRacinesMagasins(FSauvegardeMachine, QString()); }

    QTemporaryDir FDossier;
    QString FSauvegardeMachine;
    PCle FCle = NouvelleCleEc();
};

} // namespace

TEST_F(Certificat, RolesFromTheExtendedKeyUsage)
{
    struct Cas
    {
        const char* Usages;
        TypeRolesCertificat Roles;
    };
    // Roles are bits that add up when several usages are listed. A usage that is neither server
    // nor client gives 0, and so does a null Usages.
    for (const Cas& cas : {Cas{"serverAuth", RoleCertificatServeur}, Cas{"clientAuth", RoleCertificatClient},
                           Cas{"serverAuth,clientAuth", RoleCertificatServeur | RoleCertificatClient},
                           Cas{"codeSigning", 0}, Cas{nullptr, 0}}) {
        SCOPED_TRACE(cas.Usages ? cas.Usages : "none");
        TDescriptionCertificat d;
        d.Usages = cas.Usages;
        // The temporary certificate lives until the end of the full expression, so the pointer
        // from get() stays valid while Der reads it.
        EXPECT_EQ(ChargerCertificat(Der(NouveauCertificat(d, FCle.get()).get()))->GetRoles(), cas.Roles);
    }
}

TEST_F(Certificat, NamesDatesAndThumbprint)
{
    TDescriptionCertificat d;
    d.NomCommun = "Serveur été";
    d.Organisation = "Essai";
    // 14:00 UTC on 10 March 2026.
    d.Debut = 1773151200;
    PX509 x = NouveauCertificat(d, FCle.get());
    Ref<ICertificat> c = ChargerCertificat(Der(x.get()));
    EXPECT_EQ(c->GetNomSujet(TypeChaineNom::tcnSimple), QStringLiteral("Serveur été"));
    // The X500 and RDN forms hold the same two parts in opposite orders.
    EXPECT_EQ(c->GetNomSujet(TypeChaineNom::tcnX500), QStringLiteral("CN=Serveur été,O=Essai"));
    EXPECT_EQ(c->GetNomSujet(TypeChaineNom::tcnRdn), QStringLiteral("O=Essai,CN=Serveur été"));

    // The certificate's dates are local calendar days with the time dropped, so the expected day
    // is worked out in local time too. At UTC+10, 14:00 UTC on 10 March is already midnight on 11
    // March.
    const TypeDateHeureDecodee locale = DecodeDateTime(DateHeureLocaleUnix(d.Debut, 0));
    EXPECT_EQ(double(c->GetDateDebut()), double(EncodeDate(locale.Annee, locale.Mois, locale.Jour)));
    const TypeDateHeureDecodee fin = DecodeDateTime(DateHeureLocaleUnix(d.Debut + d.DureeSecondes, 0));
    EXPECT_EQ(double(c->GetDateFin()), double(EncodeDate(fin.Annee, fin.Mois, fin.Jour)));

    TypeEmpreinteSha1 attendue;
    unsigned int taille = 0;
    // OpenSSL computes the expected thumbprint from the X509 object itself, independently of the
    // code under test.
    X509_digest(x.get(), EVP_sha1(), attendue.Valeur.data(), &taille);
    EXPECT_EQ(c->GetEmpreinteSha1(), attendue);

    // Serialised, then read back into a new object: the same certificate.
    Ref<ICertificat> copie = CreerCertificat();
    copie->Deserialiser(c->Serialiser());
    EXPECT_EQ(copie->GetEmpreinteSha1(), attendue);
}

TEST_F(Certificat, BadBytesRaiseTheirMessages)
{
    const QByteArray der = Der(NouveauCertificat({}, FCle.get()).get());
    // Nothing, plain text, a certificate one byte short, and one with a byte too many. The last
    // matters because d2i_X509 alone stops at the end of the structure and would accept trailing
    // bytes.
    for (const QByteArray& octets : {QByteArray(), QByteArray("n'importe quoi"), der.left(der.size() - 1), der + "x"}) {
        EXPECT_EQ(MessageDe([&] { ChargerCertificat(octets); }).rfind("Impossible de charger le certificat [0x", 0),
                  0u);
        Ref<ICertificat> c = CreerCertificat();
        EXPECT_EQ(MessageDe([&] { c->Deserialiser(octets); }).rfind("Erreur de désérialisation d'un certificat [0x", 0),
                  0u);
    }
    // A new object holds no certificate: asking for its roles quietly gives 0, while serialising
    // it or taking its thumbprint throws.
    Ref<ICertificat> vide = CreerCertificat();
    EXPECT_EQ(vide->GetRoles(), 0);
    EXPECT_EQ(MessageDe([&] { vide->Serialiser(); }).rfind("Erreur de sérialisation d'un certificat [0x", 0), 0u);
    EXPECT_EQ(MessageDe([&] { vide->GetEmpreinteSha1(); }).rfind("Erreur d'évaluation de l'empreinte", 0), 0u);
    // A certificate and a PKCS#12 file both start with an ASN.1 SEQUENCE, so the first byte cannot
    // tell them apart.
    EXPECT_FALSE(EstFichierPfx(der));
}

TEST_F(Certificat, SignsTheSha1DigestMostSignificantByteFirst)
{
    PCle rsa = NouvelleCleRsa();
    PX509 x = NouveauCertificat({}, rsa.get());
    const QByteArray message("à signer");
    const QByteArray signature = AvecCle(x.get(), rsa.get())->Signer(message);

    // OpenSSL reads an RSA signature as a big-endian number, so a signature with its bytes
    // reversed would fail here.
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ASSERT_EQ(EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, rsa.get()), 1);
    EXPECT_EQ(EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.constData()), signature.size(),
                               reinterpret_cast<const unsigned char*>(message.constData()), message.size()),
              1);
    EVP_MD_CTX_free(ctx);

    Ref<ICertificat> sansCle = ChargerCertificat(Der(x.get()));
    EXPECT_EQ(
        MessageDe([&] { sansCle->Signer(message); }).rfind("Impossible d'accéder à la clé privée du certificat (0x", 0),
        0u);
}

TEST_F(Certificat, SystemStores)
{
    Ref<IMagasinCertificats> magasin = OuvrirMagasinCertificatsSysteme(QStringLiteral("MY"), true);
    EXPECT_TRUE(magasin->ListerCertificats().empty());

    // A missing store is not created; a name that would leave the root is no store's name.
    for (const QString& nom : {QStringLiteral("ABSENT"), QStringLiteral("../machine/MY"), QString()}) {
        // "../machine/MY" leads to a folder that does exist, so its refusal comes from the name
        // and not from a missing folder.
        EXPECT_EQ(MessageDe([&] {
                      OuvrirMagasinCertificatsSysteme(nom, true);
                  }).rfind(("Impossible d'ouvrir le magasin de certificats \"" + nom.toStdString() + "\" [0x"), 0),
                  0u);
    }
    EXPECT_FALSE(QFileInfo::exists(FDossier.filePath(QStringLiteral("machine/ABSENT"))));
    EXPECT_THROW(OuvrirMagasinCertificatsSysteme(QStringLiteral("MY"), false), Exception);

    TDescriptionCertificat d;
    d.NomCommun = "Serveur du poste";
    Ref<ICertificat> avecCle = AvecCle(NouveauCertificat(d, FCle.get()).get(), FCle.get());
    Ref<ICertificat> ajoute;
    // The SDDL string grants full access to the local system account; the file permissions checked
    // below must still be limited to the owner.
    magasin->AjouterCertificat(avecCle.get(), QStringLiteral("D:(A;;GA;;;SY)"), ajoute);
    ASSERT_TRUE(ajoute);
    EXPECT_EQ(ajoute->GetEmpreinteSha1(), avecCle->GetEmpreinteSha1());
    // Starts false, so a call that leaves it untouched fails the second check.
    bool clePresente = false;
    EXPECT_TRUE(ajoute->PossedeClePrivee(clePresente));
    EXPECT_TRUE(clePresente);

    // The key file is its owner's alone.
    const QString cle = QDir(FDossier.filePath(QStringLiteral("machine/MY")))
                            .filePath(EmpreinteSha1VersHexa(avecCle->GetEmpreinteSha1()) + QStringLiteral(".key"));
    // Qt reports the owner's and the current user's rights as separate flags. With read and write
    // masked out for both, a group, other or execute right would remain and fail the test.
    EXPECT_EQ(QFileInfo(cle).permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());

    // Adding the same certificate again replaces it.
    magasin->AjouterCertificat(avecCle.get(), QString(), ajoute);
    ASSERT_EQ(magasin->ListerCertificats().size(), 1u);

    Ref<ICertificat> trouve;
    magasin->ChercherParEmpreinte(avecCle->GetEmpreinteSha1(), trouve);
    ASSERT_TRUE(trouve);
    // The stored copy signs with the key it found in the store.
    EXPECT_FALSE(trouve->Signer("x").isEmpty());
    // trouve still holds the previous hit, so this also shows that a search without a match clears
    // the reference.
    magasin->ChercherParEmpreinte(TypeEmpreinteSha1{}, trouve);
    EXPECT_FALSE(trouve);
    // Part of the subject is enough: the full name is "Serveur du poste".
    magasin->ChercherParSujet(QStringLiteral("du poste"), trouve);
    EXPECT_TRUE(trouve);
    magasin->ChercherParSujet(QStringLiteral("autre"), trouve);
    EXPECT_FALSE(trouve);

    // A file in the folder that is no certificate is not listed.
    QFile intrus(FDossier.filePath(QStringLiteral("machine/MY/intrus.der")));
    ASSERT_TRUE(intrus.open(QIODevice::WriteOnly));
    intrus.write("pas un certificat");
    // Closing writes the buffered bytes out, so the listing meets the complete file.
    intrus.close();
    EXPECT_EQ(magasin->ListerCertificats().size(), 1u);
}

TEST_F(Certificat, Pkcs12)
{
    TDescriptionCertificat d;
    d.NomCommun = "Importe";
    PX509 x = NouveauCertificat(d, FCle.get());
    // The zeros select OpenSSL's default algorithms and iteration counts, and the null pointer
    // means no additional CA certificates.
    PKCS12* p12 = PKCS12_create("mot de passe", "importe", FCle.get(), x.get(), nullptr, 0, 0, 0, 0, 0);
    ASSERT_NE(p12, nullptr);
    unsigned char* octets = nullptr;
    // With a null pointer, i2d_PKCS12 allocates the buffer itself. The QByteArray copies it before
    // OPENSSL_free releases it.
    const int taille = i2d_PKCS12(p12, &octets);
    PKCS12_free(p12);
    const QByteArray pfx(reinterpret_cast<const char*>(octets), taille);
    OPENSSL_free(octets);

    EXPECT_TRUE(EstFichierPfx(pfx));
    EXPECT_FALSE(EstFichierPfx(pfx.left(pfx.size() / 2)));
    EXPECT_EQ(MessageDe([&] {
                  OuvrirMagasinPfx(pfx, QStringLiteral("faux"));
              }).rfind("Impossible d'ouvrir le magasin de certificats [0x", 0),
              0u);
    // The password is right here, so the exception is due to the cut data alone.
    EXPECT_THROW(OuvrirMagasinPfx(pfx.left(pfx.size() / 2), QStringLiteral("mot de passe")), Exception);

    Ref<IMagasinCertificats> magasin = OuvrirMagasinPfx(pfx, QStringLiteral("mot de passe"));
    const auto liste = magasin->ListerCertificats();
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0]->GetNomSujet(TypeChaineNom::tcnSimple), QStringLiteral("Importe"));
    bool clePresente = false;
    liste[0]->PossedeClePrivee(clePresente);
    EXPECT_TRUE(clePresente);
}
