// The HTTP service's configuration over a store in a temporary folder (owned by the test's
// user, who stands for root here), with certificates made for the run.

#include "messaging/AdminConfigHttp.h"
#include "tests/support/CertificatsEssai.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// A self-signed certificate for the run: its role, and its validity in seconds from now.
TypeCertificatHttp Fabriquer(const char* ANom, const char* ARole, long ADebut, long AFin)
{
    essai::TDescriptionCertificat d;
    d.NomCommun = ANom;
    d.Usages = ARole;
    essai::FixerValiditeRelative(d, ADebut, AFin);
    // Each call makes a new key, so two certificates made here do not match each other's keys.
    const essai::PCle cle = essai::NouvelleCleEc();
    const essai::PX509 x = essai::NouveauCertificat(d, cle.get());
    return {essai::Pem(x.get()), essai::PemCle(cle.get())};
}

constexpr long Jour = 86400;

// Each call of Admin() builds a new object over the same folder, so what one leaves on disk is
// what the next one finds.
class ConfigHttp : public ::testing::Test
{
protected:
    // Gives the store a known starting mode, writable by its owner alone, which the constructor
    // accepts.
    void SetUp() override { ::chmod(QFile::encodeName(FDossier.path()).constData(), 0755); }
    TAdminConfigHttp Admin() { return TAdminConfigHttp(FDossier.path(), ::getuid()); }
    QTemporaryDir FDossier;
};

// Turns the outcome into text, so that success and failure can be compared in the same way: no
// exception gives "(aucune erreur)". Exceptions of another family pass through and fail the test.
QString Message(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const Exception& e) {
        return e.Message();
    }
    return u"(aucune erreur)"_s;
}

} // namespace

TEST_F(ConfigHttp, StoreThatOthersMayWriteIsRefused)
{
    EXPECT_NO_THROW(Admin());
    // Expecting another owner produces the mismatch without changing the folder's real owner,
    // which would need privileges.
    EXPECT_EQ(Message([&] { TAdminConfigHttp(FDossier.path(), ::getuid() + 1); }),
              u"La connexion au service de configuration du serveur HTTP a échoué (0x00000005) : Accès refusé."_s);
    ::chmod(QFile::encodeName(FDossier.path()).constData(), 0777);
    EXPECT_THROW(Admin(), Exception);
    ::chmod(QFile::encodeName(FDossier.path()).constData(), 0755);
    // The folder's mode is put back first, so the write can succeed and the refusal below can come
    // from the file's mode alone.
    Admin().CreerReservation({u"http://+:80/ov/"_s, u"D:(A;;GX;;;BU)"_s});
    ::chmod(QFile::encodeName(FDossier.filePath(u"reservations.conf"_s)).constData(), 0666);
    EXPECT_THROW(Admin(), Exception);
}

TEST_F(ConfigHttp, ReservationsAndTheirTwins)
{
    TAdminConfigHttp admin = Admin();
    // Reserved without the final slash, then looked up with it: both spellings are the same
    // prefix, and the messages show the one with the slash.
    admin.CreerReservation({u"https://+:443/ov/administration"_s, u"D:(A;;GX;;;BU)"_s});
    EXPECT_TRUE(admin.PrefixeUrlDejaReserve(u"https://+:443/ov/administration/"_s));
    for (const QString& prefixe : {u"https://+:443/ov/administration"_s, u"https://+:443/ov/administration/"_s}) {
        EXPECT_EQ(Message([&] {
                      admin.CreerReservation({prefixe, u"D:(A;;GX;;;BU)"_s});
                  }),
                  u"Le préfixe d'URL https://+:443/ov/administration/ est déjà réservé."_s);
    }
    // Same host, port and path under the other scheme also conflicts, with a message that names
    // both prefixes.
    EXPECT_EQ(Message([&] {
                  admin.CreerReservation({u"http://+:443/ov/administration/"_s, u"D:(A;;GX;;;BU)"_s});
              }),
              u"Le prefixe d'URL http://+:443/ov/administration/ ne peut pas être réservé car le préfixe "
              u"https://+:443/ov/administration/ est déjà réservé."_s);
    // This prefix is free, so the refusal comes from the descriptor, whose entry type Z is not
    // known.
    EXPECT_EQ(Message([&] {
                  admin.CreerReservation({u"http://+:80/x/"_s, u"D:(Z;;GX;;;BU)"_s});
              }),
              u"La réservation du préfixe d'URL http://+:80/x/ a échoué (0x00000057) : Paramètre incorrect."_s);

    // The record serves as both question and answer: it goes in with a prefix and no descriptor,
    // and the search fills in Sddl.
    TypeReservationUrl trouvee(u"https://+:443/ov/administration"_s, QString());
    ASSERT_TRUE(admin.ChercherReservationParPrefixe(trouvee));
    EXPECT_EQ(trouvee.Sddl, u"D:(A;;GX;;;BU)"_s);
    admin.SupprimerReservation(trouvee);
    EXPECT_TRUE(admin.ListerReservationsUrl().empty());
    // The first deletion emptied the list, so a second one must report an error and not pass
    // silently.
    EXPECT_EQ(Message([&] { admin.SupprimerReservation(trouvee); }),
              u"La suppression de la réservation du préfixe d'URL https://+:443/ov/administration/ a échoué "
              u"(0x00000002) : Le fichier spécifié est introuvable."_s);
}

TEST(SddlEnClair, RightsInWords)
{
    // GX reads as listening, GW as delegating and GA as both. An empty text marks a descriptor
    // that has no wording, such as combined rights or an unknown account; a descriptor without a
    // list of rights still gets one.
    const struct
    {
        QString sddl, texte;
    } cas[] = {
        {u"D:(A;;GX;;;BU)"_s, u"BUILTIN\\Utilisateurs peut écouter"_s},
        {u"D:(A;;GA;;;BA)(D;;GW;;;WD)"_s,
         u"BUILTIN\\Administrateurs peut écouter et déléguer\r\nTout le monde ne peut pas déléguer"_s},
        {u"D:(A;;0x80000000;;;S-1-5-21-1-2-3-1001)"_s, u"S-1-5-21-1-2-3-1001 peut lire"_s},
        {u"D:(D;;GA;;;SY)"_s, u"AUTORITE NT\\Système ne peut ni écouter, ni déléguer"_s},
        {u"D:(A;;GRGX;;;BU)"_s, QString()},
        {u"D:(AU;;GX;;;BU)"_s, QString()},
        {u"D:(A;;GX;;;inconnu)"_s, QString()},
        {u"O:BA"_s, u"Aucun droit"_s},
        {u"D:NO_ACCESS_CONTROL"_s, u"Droits illimités"_s},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(TAdminConfigHttp::SddlEnClair(c.sddl, false), c.texte) << c.sddl.toStdString();
    }
    // With true the raw descriptor follows after a blank line, so even rights without wording
    // remain visible to the reader.
    EXPECT_EQ(TAdminConfigHttp::SddlEnClair(u"D:(A;;GRGX;;;BU)"_s, true), u"\r\n\r\nSDDL : D:(A;;GRGX;;;BU)"_s);
    EXPECT_EQ(TAdminConfigHttp::DroitsEnClair({{u"http://+:80/"_s, u"D:(A;;GX;;;BU)"_s}}, true),
              QStringList{u"BUILTIN\\Utilisateurs peut écouter\r\n\r\nSDDL : D:(A;;GX;;;BU)"_s});
}

TEST(ReservationsTriees, HttpsFirstThenStrongNamedWeakWhateverThePorts)
{
    std::vector<TypeReservationUrl> r;
    // Given out of order, and with ports that would change the result if they counted.
    for (const QString& p : {u"http://*:80/a/"_s, u"http://+:9000/a/"_s, u"https://*:1/a/"_s, u"http://serveur:1/a/"_s,
                             u"https://serveur:443/b/"_s, u"https://serveur:443/a/"_s, u"https://+:8443/a/"_s})
        r.emplace_back(p, QString());
    TAdminConfigHttp::TrierListeReservationsUrl(r);
    QStringList ordre;
    for (const TypeReservationUrl& x : r)
        ordre << x.PrefixeUrl;
    EXPECT_EQ(ordre,
              (QStringList{u"https://+:8443/a/"_s, u"https://serveur:443/a/"_s, u"https://serveur:443/b/"_s,
                           u"https://*:1/a/"_s, u"http://+:9000/a/"_s, u"http://serveur:1/a/"_s, u"http://*:80/a/"_s}));
}

TEST(VerifierCertificat, FitForServingHttps)
{
    const TypeCertificatHttp bon = Fabriquer("serveur", "serverAuth", -Jour, 30 * Jour);
    TypeCertificatHttp autreCle = bon;
    // The certificate stays that of "bon" and keeps its role and dates, so the foreign key is the
    // one thing that can be refused.
    autreCle.PemCle = Fabriquer("autre", "serverAuth", -Jour, Jour).PemCle;
    TypeCertificatHttp sansCle = bon;
    sansCle.PemCle.clear();
    // Valid from thirty days ago until yesterday, so its role and key are in order and the dates
    // alone are wrong.
    const TypeCertificatHttp expire = Fabriquer("ancien", "serverAuth", -30 * Jour, -Jour);
    const TypeCertificatHttp client = Fabriquer("client", "clientAuth", -Jour, 30 * Jour);
    // Expected texts are beginnings, since the expiry message goes on with dates that change at
    // each run. The good certificate expects the text Message gives when nothing is raised.
    const struct
    {
        const char* nom;
        const TypeCertificatHttp* certificat;
        QString debut;
    } cas[] = {
        {"bon", &bon, u"(aucune erreur)"_s},
        {"absent", nullptr, u"Le certificat est introuvable."_s},
        {"client seul", &client, u"Le certificat ne convient pas car il n'a pas pour rôle"_s},
        {"clé d'un autre", &autreCle, u"Le certificat ne convient pas car il n'y a pas de clé privée associée."_s},
        {"sans clé", &sansCle, u"Le certificat ne convient pas car il n'y a pas de clé privée associée."_s},
        {"expiré", &expire, u"Le certificat n'est valide que du "_s},
    };
    for (const auto& c : cas) {
        EXPECT_TRUE(Message([&] { TAdminConfigHttp::VerifierCertificat(c.certificat); }).startsWith(c.debut)) << c.nom;
    }
}

TEST_F(ConfigHttp, BindingsOfAPortAreCheckedOnBothAnyAddresses)
{
    TAdminConfigHttp admin = Admin();
    // The returned bytes identify the certificate: bindings refer to them, and in upper-case
    // hexadecimal they name its files in the store.
    const QByteArray bon = admin.AjouterCertificat(Fabriquer("serveur", "serverAuth", -Jour, 30 * Jour));
    const QByteArray expire = admin.AjouterCertificat(Fabriquer("ancien", "serverAuth", -30 * Jour, -Jour));
    struct stat s
    {};
    ASSERT_EQ(::stat(QFile::encodeName(FDossier.filePath(u"certificats/MY/"_s +
                                                         QString::fromLatin1(bon.toHex().toUpper()) + u".key"_s))
                         .constData(),
                     &s),
              0);
    // The private key must be readable and writable by its owner alone.
    EXPECT_EQ(s.st_mode & 0777, 0600u);

    TypeLiaisonCertificat v4;
    v4.MasqueReseau = u"0.0.0.0:443"_s;
    v4.Sha1Certificat = bon;
    admin.CreerLiaisonCertificat(v4);
    TypeLiaisonCertificat v6;
    // A long spelling on purpose: the listing below must give it back in the short form [::]:443.
    v6.MasqueReseau = u"[0:0::0]:443"_s;
    v6.TypeAdresse = 23;
    v6.Sha1Certificat = bon;
    admin.CreerLiaisonCertificat(v6);
    // Both bindings of the port carry the valid certificate, so the check passes; the second one
    // is changed further down.
    EXPECT_NO_THROW(admin.VerifierLiaisonsCertificatsAveclePort(443));
    const std::vector<TypeLiaisonCertificat> liste = admin.ListerLiaisonsCertificats();
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[1].MasqueReseau, u"[::]:443"_s);
    EXPECT_EQ(liste[1].StrTypeAdresse, u"IP v6"_s);
    EXPECT_EQ(liste[0].ObjetCertificat, u"serveur"_s);

    // The second binding's certificate has expired: the port is unfit.
    admin.SupprimerLiaisonCertificat(v6);
    // The old binding was removed first because a mask already bound is refused, as the duplicate
    // below shows. Neither adding nor binding the expired certificate raises; checking the port
    // does.
    v6.Sha1Certificat = expire;
    admin.CreerLiaisonCertificat(v6);
    EXPECT_TRUE(Message([&] { admin.VerifierLiaisonsCertificatsAveclePort(443); })
                    .startsWith(u"La liaison avec un certificat pour le masque réseau [::]:443 est invalide : Le "
                                u"certificat n'est valide que du "_s));
    // A port without a binding is an error, not an empty success.
    EXPECT_EQ(Message([&] { admin.VerifierLiaisonsCertificatsAveclePort(8443); }),
              u"Aucune liaison avec un certificat n'a été définie pour le port 8443."_s);

    // Starts with the mask alone, so the certificate compared below can only come from the search.
    TypeLiaisonCertificat cherchee;
    cherchee.MasqueReseau = u"0.0.0.0:443"_s;
    ASSERT_TRUE(admin.ChercherLiaisonParMasqueReseauEtTypeAdresse(cherchee));
    EXPECT_EQ(cherchee.Sha1Certificat, bon);
    // A well-formed mask that is not bound gives false, whereas a mask that does not fit its
    // address family raises.
    cherchee.MasqueReseau = u"0.0.0.0:80"_s;
    EXPECT_FALSE(admin.ChercherLiaisonParMasqueReseauEtTypeAdresse(cherchee));
    cherchee.MasqueReseau = u"[::]:443"_s; // an IPv6 address in the IPv4 family
    EXPECT_EQ(Message([&] { admin.ChercherLiaisonParMasqueReseauEtTypeAdresse(cherchee); }),
              u"Masque réseau invalide (0x00002726) : Un argument non valide a été fourni."_s);
    // Copies a binding that still exists; the subject is filled in because the expected message
    // names the certificate by it.
    TypeLiaisonCertificat double_ = v4;
    double_.ObjetCertificat = u"serveur"_s;
    EXPECT_EQ(Message([&] { admin.CreerLiaisonCertificat(double_); }),
              u"La création de la liaison avec le certificat serveur a échoué (0x000000B7) : Impossible de créer un "
              u"fichier déjà existant."_s);

    // A binding whose certificate left the store says so.
    QDir(FDossier.filePath(u"certificats/MY"_s)).removeRecursively();
    // The binding survives the loss of its certificate and is listed with the thumbprint in place
    // of the subject.
    EXPECT_EQ(admin.ListerLiaisonsCertificats()[0].ObjetCertificat,
              u"Certificat introuvable "_s + QString::fromLatin1(bon.toHex().toUpper()));
}
