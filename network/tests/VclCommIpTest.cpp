/*
 * Checks what a communication does without a socket: switching on and off, the disconnection
 * notice, the host records' byte layouts, the matching of application names and the report of a
 * malformed exchange. A subclass opens the protected methods to the tests and overrides the
 * sending, so that an envelope ends up in a list instead of on a network. One object's kept
 * envelope can then be given to a second one, which decodes it through the base class's own
 * reading. The layout tests work on plain byte arrays and need no activation.
 */
#include "network/VclCommIp.h"

#include "network/BlackListageClientServeur.h"
#include "network/BufferDynamique.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace orv {

namespace {

// A communication with no socket: what it sends is kept, what it is given is read.
class TCommunicationEssaiVclCommIp : public TCommunicationIp
{
public:
    // The test that passes a list keeps its owner in a variable declared before the communication,
    // so the list is destroyed after it.
    explicit TCommunicationEssaiVclCommIp(TClassBlackListageClientServeur* ABlackList = nullptr)
        : TCommunicationIp(ABlackList)
    {}

    struct TypeEnvoi
    {
        TypeInfosEchange Infos;
        QByteArray Enveloppe;
    };
    std::vector<TypeEnvoi> Envois;
    // Counts the calls to ActiverCommunication before the base class runs, so an opening that
    // failed would count too.
    int OuverturesSocket = 0;
    std::vector<TypeDonneesDeconnexion> Deconnexions;

    void FixerProtocole(TypeDefinitionProtocole AProtocole) { FProtocole = AProtocole; }
    bool LireHost(const std::vector<uint8_t>& AOctets, TypeEnvoiHostClient& AHost) const
    {
        // The length goes with the bytes because it is what tells the layouts apart. For an empty
        // vector data() may be null, and the length 0 case below comes through here.
        return LireHostClient(AOctets.data(), uint32_t(AOctets.size()), AHost);
    }
    bool Compatible(const QString& ANom) const { return EstApplicationCompatible(ANom); }
    void Signaler(const sockaddr_in& AAdresse, const QString& AMachine, const QString& ARaison)
    {
        SignalerMauvaisFormat(AAdresse, AMachine, ARaison);
    }

    // Reads the frames of an envelope as if they came from a peer.
    void Recevoir(const QByteArray& AEnveloppe)
    {
        // The buffer and the format are new at each call: nothing is carried over from an earlier
        // envelope, so AEnveloppe must hold whole frames.
        const Ref<TBufferDynamique> buffer = NouveauBuffer();
        buffer->Put(AEnveloppe.constData(), uint32_t(AEnveloppe.size()));
        TypeFormatFluxDonnees format;
        TraiterDonneesRecues(*buffer, sockaddr_in{}, format, QString());
    }

protected:
    QString GetPortServeur() const override { return FPortLocal; }
    void EnvoyerTrame(const TypeInfosEchange& AInfos, const QByteArray& AEnveloppe) override
    {
        // QByteArray copies on write, so the envelope kept here stays as it was even if the caller
        // clears or refills its own.
        Envois.push_back({AInfos, AEnveloppe});
    }
    bool ActiverCommunication() override
    {
        ++OuverturesSocket;
        return TCommunicationIp::ActiverCommunication();
    }
    bool TraiterDeconnexion(const sockaddr_in&, const TypeInfosEchange&, const void* AParametre,
                            uint32_t ATaille) override
    {
        // Lire is given a pointer and no length, hence the check on the size that came with it.
        EXPECT_EQ(ATaille, 16u);
        Deconnexions.push_back(TypeDonneesDeconnexion::Lire(static_cast<const uint8_t*>(AParametre)));
        return false;
    }
};

} // namespace

// Asking for the state already held returns false, forced or not, and raises no event: the three
// calls to Desactiver leave the count at 1, as do the two calls to Activer.
TEST(CommunicationIp, ActiverEtDesactiverRefusentCeQuiEstDejaFaitSansEvenement)
{
    TCommunicationEssaiVclCommIp communication;
    int activations = 0;
    int desactivations = 0;
    communication.SurActivation = [&](TObject*) { ++activations; };
    communication.SurDesactivation = [&](TObject*) { ++desactivations; };

    EXPECT_FALSE(communication.Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, true));
    // No SurRequeteActivation is set here, and an unforced activation then goes ahead.
    EXPECT_TRUE(communication.Activer(false));
    EXPECT_TRUE(communication.Actif());
    EXPECT_FALSE(communication.Activer(true));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(communication.OuverturesSocket, 1);

    EXPECT_TRUE(communication.Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, false));
    EXPECT_FALSE(communication.Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, true));
    EXPECT_EQ(desactivations, 1);
    // MDA_Aucun: no notice to anyone.
    EXPECT_TRUE(communication.Envois.empty());
}

TEST(CommunicationIp, LaRequeteDActivationDecideSaufSiLActivationEstForcee)
{
    struct TypeCas
    {
        bool Reponse;
        bool Forcer;
        bool Demandee;
        bool Active;
    };
    // In the first row the handler is asked, refuses, and nothing opens. In the last the
    // activation is forced: the handler would refuse, but it must not even be called.
    const TypeCas cas[] = {
        {false, false, true, false},
        {true, false, true, true},
        {false, true, false, true},
    };
    for (const TypeCas& c : cas) {
        TCommunicationEssaiVclCommIp communication;
        bool demandee = false;
        communication.SurRequeteActivation = [&](TObject*) {
            demandee = true;
            return c.Reponse;
        };
        EXPECT_EQ(communication.Activer(c.Forcer), c.Active);
        EXPECT_EQ(demandee, c.Demandee);
        EXPECT_EQ(communication.OuverturesSocket, c.Active ? 1 : 0);

        // The same rule holds for deactivation.
        if (c.Active) {
            communication.SurRequeteDesactivation = [&](TObject*) { return c.Reponse; };
            // The second row is let through by the handler's answer, the third by force although
            // the handler says no.
            EXPECT_EQ(communication.Desactiver(TypeModeDeconnexionApplicatif::MDA_Aucun, c.Forcer),
                      c.Reponse || c.Forcer);
        }
    }
}

TEST(CommunicationIp, DesactiverAvecUneCauseLaDitATousLesConnectes)
{
    TCommunicationEssaiVclCommIp communication;
    ASSERT_TRUE(communication.Activer(true));
    ASSERT_TRUE(communication.Desactiver(TypeModeDeconnexionApplicatif::MDA_DeconnexionParAdministrateur, true));
    // One envelope addressed to every connection, not one envelope for each.
    ASSERT_EQ(communication.Envois.size(), 1u);
    EXPECT_EQ(communication.Envois[0].Infos, (TypeInfosEchange{0, TypeGenreEchange::GE_TousConnectes}));

    TCommunicationEssaiVclCommIp pair;
    ASSERT_TRUE(pair.Activer(true));
    pair.Recevoir(communication.Envois[0].Enveloppe);
    ASSERT_EQ(pair.Deconnexions.size(), 1u);
    EXPECT_EQ(pair.Deconnexions[0].Cause, TypeModeDeconnexionApplicatif::MDA_DeconnexionParAdministrateur);
    // Desactiver was given a cause and nothing more; the parameter sent beside it is expected to
    // be 0.
    EXPECT_EQ(double(pair.Deconnexions[0].Parametre), 0.0);
}

TEST(CommunicationIp, LesAnciensEnregistrementsHoteSontRamenesAuFormatCourant)
{
    TCommunicationEssaiVclCommIp communication;
    // The two layouts without a product byte are expected to come out with this product, the other
    // two with the 7 they carry.
    communication.SetGenreProduit(TypeProduitTramontis::PTM_OV);

    TypeEnvoiHostClient courant;
    courant.GenreProcess = TypeGenreProcess::GP_Serveur;
    courant.GenreProduit = TypeProduitTramontis(7);
    courant.Host = QStringLiteral("poste-12");
    courant.AdressesIpLocales[0] = 0x0100007F;
    courant.Version.NomApplication = QStringLiteral("OV");
    courant.Version.NoVersion = 11;
    courant.Version.NoSousRelease = 6;
    // Ecrire takes no length, so the vector has its full size beforehand. The layout is process
    // kind at 0, product at 1, host at 2 to 33, addresses at 34 to 73, application name at 74 to
    // 329, version numbers at 330 to 345.
    std::vector<uint8_t> octets346(TypeEnvoiHostClient::Taille);
    courant.Ecrire(octets346.data());

    // The older layouts, made from the current one.
    std::vector<uint8_t> octets306;
    // Leaves out the 40 bytes of addresses: 34 + 272 = 306.
    octets306.insert(octets306.end(), octets346.begin(), octets346.begin() + 34);
    octets306.insert(octets306.end(), octets346.begin() + 74, octets346.end());
    // Leaves out the product byte as well: 1 + 32 + 272 = 305.
    std::vector<uint8_t> octets305{octets346[0]};
    octets305.insert(octets305.end(), octets346.begin() + 2, octets346.begin() + 34);
    octets305.insert(octets305.end(), octets346.begin() + 74, octets346.end());
    std::vector<uint8_t> octets53{octets346[0]};
    octets53.insert(octets53.end(), octets346.begin() + 2, octets346.begin() + 34);
    // Four bytes stand where the 256 of the application name were: 1 + 32 + 4 + 16 = 53. They are
    // not zero, yet the name must be read as empty and the version after them intact.
    octets53.insert(octets53.end(), {9, 9, 9, 9});
    octets53.insert(octets53.end(), octets346.begin() + 74 + 256, octets346.end());
    ASSERT_EQ(octets306.size(), 306u);
    ASSERT_EQ(octets305.size(), 305u);
    ASSERT_EQ(octets53.size(), 53u);

    struct TypeCas
    {
        const std::vector<uint8_t>* Octets;
        TypeProduitTramontis Produit;
        bool Adresses;
        QString Nom;
    };
    const TypeCas cas[] = {
        {&octets346, TypeProduitTramontis(7), true, QStringLiteral("OV")},
        {&octets306, TypeProduitTramontis(7), false, QStringLiteral("OV")},
        {&octets305, TypeProduitTramontis::PTM_OV, false, QStringLiteral("OV")},
        {&octets53, TypeProduitTramontis::PTM_OV, false, QString()},
    };
    for (const TypeCas& c : cas) {
        TypeEnvoiHostClient lu;
        ASSERT_TRUE(communication.LireHost(*c.Octets, lu)) << c.Octets->size();
        EXPECT_EQ(lu.GenreProcess, TypeGenreProcess::GP_Serveur);
        EXPECT_EQ(lu.GenreProduit, c.Produit);
        EXPECT_EQ(QString(lu.Host), QStringLiteral("poste-12"));
        EXPECT_EQ(lu.AdressesIpLocales[0], c.Adresses ? 0x0100007Fu : 0u) << c.Octets->size();
        EXPECT_EQ(QString(lu.Version.NomApplication), c.Nom);
        EXPECT_EQ(lu.Version.NoVersion, 11u);
        EXPECT_EQ(lu.Version.NoSousRelease, 6u);
    }
    // Besides the empty record, these are lengths one byte away from an accepted one: 53 - 1, 305
    // - 1 and 346 + 1.
    for (size_t taille : {size_t(0), size_t(52), size_t(304), size_t(347)}) {
        TypeEnvoiHostClient lu;
        EXPECT_FALSE(communication.LireHost(std::vector<uint8_t>(taille, 1), lu)) << taille;
    }
}

TEST(CommunicationIp, LesEnregistrementsHoteOntLeursOctetsALeurPlace)
{
    TypeEnvoiHostServeur serveur;
    serveur.NomFichier = QStringLiteral("base");
    serveur.Host = QStringLiteral("srv");
    serveur.PortTCP = 49300;
    serveur.VersionBase.NoVersion = 11;
    serveur.VersionBase.NoSousRelease = 6;
    serveur.IdentServeurDonnees = 0x01020304;
    serveur.IdentifiantBase = QStringLiteral("id");
    uint8_t octets[TypeEnvoiHostServeur::Taille];
    serveur.Ecrire(octets);
    // A string starts with its length: 4 for "base" here, 3 for "srv" at 51, 2 for "id" at 361.
    EXPECT_EQ(octets[0], 4);
    EXPECT_EQ(octets[51], 3);
    // Low byte first: 49300 is 0xC094, so 0x94 at 83 and 0xC0 at 84.
    EXPECT_EQ(octets[83] | octets[84] << 8, 49300);
    EXPECT_EQ(octets[85 + 256], 11);
    // The identifier follows the 256-byte name and the 16 bytes of version numbers, 85 + 256 + 16
    // = 357, and its low byte comes first.
    EXPECT_EQ(octets[357], 4);
    EXPECT_EQ(octets[361], 2);
    const TypeEnvoiHostServeur relu = TypeEnvoiHostServeur::Lire(octets);
    EXPECT_EQ(QString(relu.IdentifiantBase), QStringLiteral("id"));
    EXPECT_EQ(relu.IdentServeurDonnees, 0x01020304u);

    uint8_t ancien[TypeEnvoiHostServeur::TailleAncienne];
    serveur.EcrireAncien(ancien);
    EXPECT_EQ(ancien[83] | ancien[84] << 8, 49300);
    // The older record has four zero bytes in place of the 256-byte name. The array starts
    // uninitialised, so EcrireAncien has to write them; the OR is 0 only if each of the four is.
    EXPECT_EQ(ancien[85] | ancien[86] | ancien[87] | ancien[88], 0);
    EXPECT_EQ(ancien[89], 11);
    // The version numbers start at 89 and take 16 bytes: the sub-release is 12 bytes in, at 101,
    // and the server identifier follows at 105.
    EXPECT_EQ(ancien[101], 6);
    EXPECT_EQ(ancien[105], 4);
}

TEST(CommunicationIp, LaCompatibiliteDesApplicationsEstExacte)
{
    TCommunicationEssaiVclCommIp communication;
    communication.SetNomApplication(QStringLiteral("ORVENTA"));
    communication.SetNomsApplicationsCompatibles({QStringLiteral("OV")});
    // An empty name is accepted, which is what a 53-byte host record gives. Other names must match
    // the application's own or a listed one, case included.
    const std::pair<QString, bool> cas[] = {
        {QString(), true},
        {QStringLiteral("ORVENTA"), true},
        {QStringLiteral("OV"), true},
        {QStringLiteral("orventa"), false},
        {QStringLiteral("ov"), false},
        {QStringLiteral("Autre"), false},
    };
    for (const auto& [nom, attendu] : cas) {
        EXPECT_EQ(communication.Compatible(nom), attendu) << nom.toStdString();
    }
}

TEST(CommunicationIp, LeNomDuProtocole)
{
    TCommunicationEssaiVclCommIp communication;
    EXPECT_EQ(communication.NomProtocole(), QStringLiteral("???"));
    communication.FixerProtocole(TypeDefinitionProtocole::TCP);
    EXPECT_EQ(communication.NomProtocole(), QStringLiteral("TCP"));
    communication.FixerProtocole(TypeDefinitionProtocole::UDP);
    EXPECT_EQ(communication.NomProtocole(), QStringLiteral("UDP"));
    // Nothing has set these: they are the defaults of a new communication, any local interface and
    // a port left to the system.
    EXPECT_EQ(communication.AdresseLocal(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(communication.AdresseDistant(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(communication.PortLocal(), QStringLiteral("0"));
    EXPECT_EQ(communication.GenreApplication(), TypeGenreProcess::GP_Client);
}

TEST(CommunicationIp, UnEchangeMalFormeCompteDansLaListeNoireEtPrevientLeProprietaire)
{
    TObjetPossede<TClassBlackListageClientServeur> liste(Creer<TClassBlackListageClientServeur>());
    liste->DeclarerEvenement(QStringLiteral("EchangeDonnées"), false, true, 500, 0);
    TCommunicationEssaiVclCommIp communication(liste.get());
    QString raison;
    communication.SurMauvaisFormatEchangeDonnees = [&](const sockaddr_in&, const QString&, const QString& ARaison) {
        raison = ARaison;
    };
    sockaddr_in adresse{};
    // The bytes 0A 00 00 0A read the same from either end, so no conversion to network order is
    // needed.
    adresse.sin_addr.s_addr = 0x0A00000A; // 10.0.0.10
    communication.Signaler(adresse, QString(), QStringLiteral("Taille erronée !"));
    EXPECT_EQ(raison, QStringLiteral("Taille erronée !"));
    // The record is looked up by the dotted form of the address. Finding one shows that the report
    // reached the list as well as the owner's handler.
    const TypeBlackListageCSIP* enregistrement = liste->Enregistrement(QStringLiteral("10.0.0.10"));
    ASSERT_NE(enregistrement, nullptr);
}

} // namespace orv
