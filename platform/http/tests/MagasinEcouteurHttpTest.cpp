// The listener over a configuration store in a temporary folder: https prefixes bind only on a
// certificate bound to their port and fit to serve (curl checks the answer over TLS), prefixes
// reserved for other accounts are refused, and without a store nothing changes for http.

#include "platform/http/EcouteurHttp.h"
#include "platform/http/MagasinConfigHttp.h"
#include "platform/http/tests/ClientsHttpEssai.h"
#include "tests/support/CertificatsEssai.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace orv;
using namespace orv::essai;

namespace {

constexpr long Jour = 86400;

struct TypeCertificatEssai
{
    TypeCertificatEcoute Certificat;
    std::string Sha1; // hexadecimal, upper case
};

// A self-signed certificate for 127.0.0.1, made for the run: its role and its validity in
// seconds from now; AAutreCle stores a key that is not the certificate's.
TypeCertificatEssai Fabriquer(const char* ARole, long ADebut, long AFin, bool AAutreCle = false)
{
    // Its own authority too: clients of the listener trust it as "ca.pem".
    TDescriptionCertificat d;
    d.NomCommun = "127.0.0.1";
    d.Usages = ARole;
    d.NomsAlternatifs = "IP:127.0.0.1";
    d.Autorite = true;
    d.UsagesCle = "critical,digitalSignature,keyCertSign";
    FixerValiditeRelative(d, ADebut, AFin);
    const PCle cle = NouvelleCleEc();
    const PX509 x = NouveauCertificat(d, cle.get());
    TypeCertificatEssai r;
    r.Certificat.Pem = Pem(x.get()).toStdString();
    r.Certificat.PemCle = PemCle(AAutreCle ? NouvelleCleEc().get() : cle.get()).toStdString();
    r.Sha1 = EmpreinteSha1(x.get());
    return r;
}

// A port free now on the loopback: bindings name their port before the listener binds it.
uint16_t PortLibre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof(a);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &taille);
    ::close(s);
    return ntohs(a.sin_port);
}

class MagasinEcouteurHttp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char modele[] = "/tmp/orv-magasin-http-XXXXXX";
        ASSERT_NE(::mkdtemp(modele), nullptr);
        FDossier = modele;
        ::chmod(FDossier.c_str(), 0755);
    }
    void TearDown() override { std::filesystem::remove_all(FDossier); }

    void EcrireFichier(const std::string& ANom, const std::string& AContenu, mode_t AMode = 0644)
    {
        const std::string chemin = FDossier + "/" + ANom;
        std::filesystem::create_directories(std::filesystem::path(chemin).parent_path());
        std::ofstream(chemin, std::ios::binary | std::ios::trunc) << AContenu;
        ::chmod(chemin.c_str(), AMode);
    }
    // The store as the configuration tool lays it out: one tab-separated line per binding, the
    // certificate and its key under the store's name by thumbprint.
    void Lier(const std::string& AMasque, const TypeCertificatEssai& ACertificat, bool AvecFichiers = true)
    {
        FLiaisons += AMasque + "\t2\t" + ACertificat.Sha1 + "\t{00000000-0000-0000-0000-000000000000}\tMY\n";
        EcrireFichier("liaisons.conf", FLiaisons);
        if (AvecFichiers) {
            EcrireFichier("certificats/MY/" + ACertificat.Sha1 + ".pem", ACertificat.Certificat.Pem);
            EcrireFichier("certificats/MY/" + ACertificat.Sha1 + ".key", ACertificat.Certificat.PemCle, 0600);
        }
    }
    void Reserver(const std::string& APrefixe, const std::string& ASddl)
    {
        FReservations += APrefixe + "\t" + ASddl + "\n";
        EcrireFichier("reservations.conf", FReservations);
    }
    std::unique_ptr<TEcouteurHttp> Ecouteur(uid_t AProprietaire = ::getuid(), std::string ADossier = {})
    {
        TypeParametresEcouteurHttp p;
        p.DossierConfig = ADossier.empty() ? FDossier : ADossier;
        p.ProprietaireConfig = AProprietaire;
        return std::make_unique<TEcouteurHttp>(p, [](const TypeRequeteHttpEcouteur& ARequete) {
            TReponseHttpEcouteur r;
            r.Corps = ARequete->UrlComplete;
            ARequete->Repondre(r);
        });
    }

    std::string FDossier;
    std::string FLiaisons;
    std::string FReservations;
};

TEST_F(MagasinEcouteurHttp, HttpsServesTheCertificateBoundToItsPort)
{
    const auto certificat = Fabriquer("serverAuth", -Jour, 30 * Jour);
    const uint16_t port = PortLibre();
    const std::string p = std::to_string(port);
    Lier("0.0.0.0:" + p, certificat);
    EcrireFichier("ca.pem", certificat.Certificat.Pem);
    auto ecouteur = Ecouteur();
    ASSERT_EQ(ecouteur->AjouterUrl("https://+:" + p + "/ov/"), CodesEcouteurHttp::Succes) << ecouteur->MotifRefus();
    // The port speaks TLS only: a plain prefix on it is refused.
    EXPECT_EQ(ecouteur->AjouterUrl("http://+:" + p + "/autre/"), CodesEcouteurHttp::ParametreInvalide);
    ecouteur->Demarrer();

    const auto r = ExecuterCurl({"--cacert", FDossier + "/ca.pem", "https://127.0.0.1:" + p + "/ov/x?y=1"});
    EXPECT_EQ(r.Code, 0) << r.Erreurs;
    EXPECT_EQ(r.Sortie, "https://127.0.0.1:" + p + "/ov/x?y=1");
    // Keep-alive over TLS: two requests on one connection.
    const auto deux = ExecuterCurl({"-v", "--cacert", FDossier + "/ca.pem", "https://127.0.0.1:" + p + "/ov/a",
                                    "https://127.0.0.1:" + p + "/ov/b"});
    EXPECT_EQ(deux.Sortie, "https://127.0.0.1:" + p + "/ov/ahttps://127.0.0.1:" + p + "/ov/b");
    EXPECT_NE(deux.Erreurs.find("Re-using existing connection"), std::string::npos) << deux.Erreurs;
    // A client that does not speak TLS gets nothing, and the listener goes on.
    EXPECT_NE(ExecuterCurl({"http://127.0.0.1:" + p + "/ov/x"}).Code, 0);
    EXPECT_EQ(ExecuterCurl({"--cacert", FDossier + "/ca.pem", "https://127.0.0.1:" + p + "/ov/z"}).Code, 0);
}

TEST_F(MagasinEcouteurHttp, AnAddressOwnBindingComesBeforeTheWildcard)
{
    const auto bon = Fabriquer("serverAuth", -Jour, 30 * Jour);
    const auto expire = Fabriquer("serverAuth", -30 * Jour, -Jour);
    const std::string p = std::to_string(PortLibre());
    Lier("0.0.0.0:" + p, expire);
    Lier("127.0.0.1:" + p, bon);
    auto ecouteur = Ecouteur();
    EXPECT_EQ(ecouteur->AjouterUrl("https://127.0.0.1:" + p + "/ov/"), CodesEcouteurHttp::Succes)
        << ecouteur->MotifRefus();
}

TEST_F(MagasinEcouteurHttp, HttpsIsRefusedWithoutACertificateFitToServe)
{
    struct Cas
    {
        const char* Nom;
        TypeCertificatEssai Certificat;
        bool AvecFichiers;
        std::string Motif;
    } cas[] = {
        {"clé d'un autre", Fabriquer("serverAuth", -Jour, 30 * Jour, true), true,
         "Le certificat ne convient pas car il n'y a pas de clé privée associée."},
        {"expiré", Fabriquer("serverAuth", -30 * Jour, -Jour), true, "Le certificat n'est pas valide aujourd'hui."},
        {"pas encore valide", Fabriquer("serverAuth", Jour, 30 * Jour), true,
         "Le certificat n'est pas valide aujourd'hui."},
        {"client seulement", Fabriquer("clientAuth", -Jour, 30 * Jour), true,
         "Le certificat ne convient pas car il n'a pas pour rôle de garantir l'identité d'un serveur distant."},
        {"absent du magasin", Fabriquer("serverAuth", -Jour, 30 * Jour), false, "Certificat introuvable "},
    };
    for (const auto& c : cas) {
        FLiaisons.clear();
        const std::string p = std::to_string(PortLibre());
        Lier("0.0.0.0:" + p, c.Certificat, c.AvecFichiers);
        auto ecouteur = Ecouteur();
        EXPECT_EQ(ecouteur->AjouterUrl("https://+:" + p + "/ov/"), CodesEcouteurHttp::CertificatIntrouvable) << c.Nom;
        EXPECT_EQ(ecouteur->MotifRefus().rfind(c.Motif, 0), 0u) << c.Nom << ": " << ecouteur->MotifRefus();
        // Nothing stays bound: the port is free for whoever comes next.
        EXPECT_EQ(Ecouteur()->AjouterUrl("http://+:" + p + "/ov/"), CodesEcouteurHttp::Succes) << c.Nom;
    }
    // A binding for another port only.
    const std::string p = std::to_string(PortLibre());
    auto ecouteur = Ecouteur();
    EXPECT_EQ(ecouteur->AjouterUrl("https://+:" + p + "/ov/"), CodesEcouteurHttp::CertificatIntrouvable);
    EXPECT_EQ(ecouteur->MotifRefus(), "Aucune liaison avec un certificat n'a été définie pour le port " + p + ".");
}

TEST_F(MagasinEcouteurHttp, AStoreOthersMayWriteIsNotTrusted)
{
    const auto certificat = Fabriquer("serverAuth", -Jour, 30 * Jour);
    const std::string p = std::to_string(PortLibre());
    Lier("0.0.0.0:" + p, certificat);
    Reserver("http://+:" + p + "/ov/", "D:(A;;GX;;;S-1-22-1-" + std::to_string(::geteuid() + 1) + ")");
    struct Cas
    {
        const char* Nom;
        uid_t Proprietaire;
        std::string Fichier;
        mode_t Mode;
        bool ListesLues; // the lists themselves are still safe
    } cas[] = {
        {"autre propriétaire", ::getuid() + 1, "", 0, false},
        {"dossier ouvert à tous", ::getuid(), "", 0777, false},
        {"liaisons ouvertes au groupe", ::getuid(), "liaisons.conf", 0664, false},
        {"certificats ouverts à tous", ::getuid(), "certificats/MY", 0777, true},
    };
    for (const auto& c : cas) {
        const std::string chemin = FDossier + (c.Fichier.empty() ? "" : "/" + c.Fichier);
        if (c.Mode)
            ::chmod(chemin.c_str(), c.Mode);
        auto ecouteur = Ecouteur(c.Proprietaire);
        EXPECT_EQ(ecouteur->AjouterUrl("https://+:" + p + "/ov/"), CodesEcouteurHttp::CertificatIntrouvable) << c.Nom;
        EXPECT_EQ(ecouteur->MotifRefus().rfind("Le magasin de configuration du serveur HTTP n'est pas sûr", 0), 0u)
            << c.Nom;
        // An untrusted list of reservations keeps nothing from us either.
        EXPECT_EQ(ecouteur->AjouterUrl("http://+:" + p + "/ov/"),
                  c.ListesLues ? CodesEcouteurHttp::AccesRefuse : CodesEcouteurHttp::Succes)
            << c.Nom;
        if (c.Mode)
            ::chmod(chemin.c_str(), c.Fichier.empty() || c.Mode == 0777 ? 0755 : 0644);
    }
}

TEST_F(MagasinEcouteurHttp, WithoutAStoreHttpBindsAsBeforeAndHttpsIsRefused)
{
    for (const std::string& dossier : {FDossier + "/absent", std::string()}) {
        TypeParametresEcouteurHttp parametres;
        parametres.DossierConfig = dossier;
        TEcouteurHttp ecouteur(parametres, [](const TypeRequeteHttpEcouteur&) {});
        EXPECT_EQ(ecouteur.AjouterUrl("http://+:0/ov/"), CodesEcouteurHttp::Succes) << dossier;
        EXPECT_EQ(ecouteur.AjouterUrl("https://+:0/ov/"), CodesEcouteurHttp::CertificatIntrouvable) << dossier;
    }
}

TEST_F(MagasinEcouteurHttp, APrefixReservedForAnotherAccountIsRefused)
{
    const std::string moi = "S-1-22-1-" + std::to_string(::geteuid());
    const std::string autre = "S-1-22-1-" + std::to_string(::geteuid() + 1);
    const bool root = ::geteuid() == 0;
    struct Cas
    {
        std::string Sddl;
        bool Permis;
    } cas[] = {
        {"D:(A;;GX;;;" + autre + ")", false},
        {"D:(A;;GX;;;" + moi + ")", true},
        {"D:(A;;GA;;;" + moi + ")", true},
        {"D:(A;;0x20000000;;;" + moi + ")", true},
        {"D:(A;;GR;;;" + moi + ")", false}, // reading is not listening
        {"D:(A;;GX;;;WD)", true},
        {"D:(A;;GX;;;BU)", true},
        {"D:(D;;GX;;;WD)(A;;GX;;;" + moi + ")", false}, // the first entry about us decides
        {"D:(A;;GX;;;NS)", false},                      // a service account is not us
        {"D:(A;;GX;;;BA)", root},
        {"D:NO_ACCESS_CONTROL", true},
        {"D:(A;;GX;;;WD", false}, // cut: listens for no one
        {"O:BA", false},
    };
    for (const auto& c : cas) {
        FReservations.clear();
        const std::string p = std::to_string(PortLibre());
        // The prefix as reserved and as registered differ in case only.
        Reserver("http://+:" + p + "/OV/", c.Sddl);
        auto ecouteur = Ecouteur();
        const uint32_t code = ecouteur->AjouterUrl("http://+:" + p + "/ov/");
        EXPECT_EQ(code, c.Permis ? CodesEcouteurHttp::Succes : CodesEcouteurHttp::AccesRefuse) << c.Sddl;
        if (!c.Permis) {
            EXPECT_EQ(ecouteur->MotifRefus(), "Le préfixe d'URL http://+:" + p + "/ov/ est réservé à un autre compte.");
        }
        // Another path on the same port is not reserved.
        EXPECT_EQ(ecouteur->AjouterUrl("http://+:" + p + "/libre/"), CodesEcouteurHttp::Succes) << c.Sddl;
    }
}

} // namespace
