/*
 * Takes a connection through the server's login handshake, the test class playing both the owner
 * of the server and the peer. Identification hands out a challenge ciphered under the user's login
 * and password; the authentication sends it back scattered through a mask with a challenge of the
 * peer's own, and a right answer brings proof in return and a session key. Frames are ciphered
 * with that key from then on, and only then can a login grant a status. The step reached, the
 * status and the frame formats live in the connection's record, which the tests read after each
 * exchange. Steps out of turn, wrong proofs and rewritten records are tried against that order.
 */
#include "network/ChiffrementClientServeur.h"
#include "network/Type_ResultatReponseLogin.h"
#include "network/tests/ServeurTcpEssai.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

namespace orv {

// Codes 6, 10 and 255 have no text, and 6 lies between codes that do, so a range check would not
// be enough. For these the function leaves the string it was given as it stands, which lets a
// caller put its own default there first.
TEST(LibelleResultatReponseLogin, ChaqueCodeASonTexteEtLesAutresLaissentLeTexteDeLAppelant)
{
    const std::pair<int, const char16_t*> cas[] = {
        {0, u"Ok"},
        {1, u"Utilisateur déjà logué"},
        {2, u"Login déjà connecté"},
        {3, u"Mot de passe incorrect"},
        {4, u"Login inconnu"},
        {5, u"Groupe inconnu"},
        {6, u"texte de l'appelant"},
        {7, u"Connexion Internet interdite"},
        {8, u"Connexion refusée"},
        {9, u"Arrêt du Serveur de licences"},
        {10, u"texte de l'appelant"},
        {255, u"texte de l'appelant"},
    };
    for (const auto& [code, texte] : cas) {
        QString resultat = QStringLiteral("texte de l'appelant");
        LibelleResultatReponseLogin(TypeResultatReponseLogin(code), resultat);
        EXPECT_EQ(resultat, QString::fromUtf16(texte)) << code;
    }
    // With no default given, the string stays empty: the function supplies no general text of its
    // own.
    QString vide;
    LibelleResultatReponseLogin(TypeResultatReponseLogin(10), vide);
    EXPECT_TRUE(vide.isEmpty());
}

TEST(Challenge, LeBlocDisperseNeVerifieQueLeChallengeEtLeMasqueDontIlVient)
{
    TypeChallenge challenge;
    TypeMasqueCryptage masque;
    // 7 has no factor in common with 32, so the sixteen positions differ. For i = 5, 38 % 32 is 6,
    // and 64 is added because i is odd: the mask byte is 70, and 70 & 31 gives 6 again.
    for (uint8_t i = 0; i < 16; ++i) {
        challenge[i] = uint8_t(0xA0 + i);
        // Distinct positions; the high bits do not count.
        masque[i] = uint8_t((i * 7 + 3) % 32 + (i % 2 ? 64 : 0));
    }
    TypeReponseChallenge bloc;
    DisperserChallenge(challenge, masque, bloc);
    EXPECT_TRUE(VerifierChallenge(challenge, masque, bloc));
    // One bit flipped at any of the sixteen places the mask names must be noticed. The other
    // sixteen bytes of the block are not tried here.
    for (int i = 0; i < 16; ++i) {
        TypeReponseChallenge altere = bloc;
        altere[masque[i] & 31] ^= 1;
        EXPECT_FALSE(VerifierChallenge(challenge, masque, altere)) << i;
    }

    // A mask byte of 37 places its byte at 5; where two positions meet, the later byte wins.
    TypeMasqueCryptage chevauchant{};
    // All sixteen bytes land at 5 and only the last survives, so even the block made with this
    // mask fails its check. A mask is usable only if its low five bits give distinct positions.
    chevauchant.fill(37);
    DisperserChallenge(challenge, chevauchant, bloc);
    EXPECT_EQ(bloc[5], challenge[15]);
    EXPECT_FALSE(VerifierChallenge(challenge, chevauchant, bloc));
}

// The session key and the stand-in the clear field carries when no key crosses in clear.
TEST(Challenge, LaCleDeSessionEstFaiteDeSoixanteCaracteresDeLAlphabetDuProtocole)
{
    // Fifty-one characters: no G, I, L or O in either case, and no 0, 1 or 6.
    const QString alphabet = QStringLiteral("ABCDEFHJKMNPQRSTUVWXYZ2345789abcdefhjkmnpqrstuvwxyz");
    // The key and the decoy go through the same checks, because the clear field must look alike
    // whichever of the two it carries.
    for (QString (*tirer)() : {&TirerCleSession, &TirerLeurreCleSession}) {
        SCOPED_TRACE(tirer == &TirerCleSession ? "clé" : "leurre");
        const QString cle = tirer();
        ASSERT_EQ(cle.size(), 60);
        for (const QChar c : cle) {
            EXPECT_TRUE(alphabet.contains(c)) << int(c.unicode());
        }
        EXPECT_NE(cle, tirer());
        // Every letter of the alphabet comes, the first and the last included, over a few hundred
        // keys (a letter missing after 12,000 draws would be a chance of one in 10^100).
        QString vues;
        for (int i = 0; i < 200; ++i)
            for (const QChar c : tirer())
                if (!vues.contains(c))
                    vues += c;
        EXPECT_EQ(vues.size(), alphabet.size());
    }
    const QString cle = TirerCleSession();
    EXPECT_NE(cle, TirerLeurreCleSession());
}

namespace {

// Reads a two-byte length, then every character slot whatever that length says, so the caller must
// have the full 122 bytes behind the pointer. Each value is put together low byte first, which
// needs neither alignment nor a given byte order of the machine.
QString LireChaineCourte60(const uint8_t* AOctets)
{
    TypeChaineCourte60 chaine;
    chaine.FLongueur = uint16_t(AOctets[0] | AOctets[1] << 8);
    for (int i = 0; i < TypeChaineCourte60::Capacite; ++i)
        chaine.FCaracteres[i] = char16_t(AOctets[2 + 2 * i] | AOctets[3 + 2 * i] << 8);
    return QString(chaine);
}

// Copied rather than read through a cast pointer, as the offset in a message need not be aligned.
// The bytes are taken in the machine's own order.
uint32_t LireU32(const uint8_t* AOctets)
{
    uint32_t valeur;
    std::memcpy(&valeur, AOctets, 4);
    return valeur;
}

TypeLoginChiffre Login(const QString& ATexte)
{
    TypeLoginChiffre login;
    login.SetEnClair(ATexte);
    return login;
}

TypeMotDePasseChiffre MotDePasse(const QString& ATexte)
{
    TypeMotDePasseChiffre motDePasse;
    motDePasse.SetEnClair(ATexte);
    return motDePasse;
}

// The server with the owner's handshake handlers as the controller writes them, and a peer
// that goes through the handshake with the user's login and password.
class Authentification : public ServeurTcpEssai
{
public:
    void SetUp() override
    {
        ServeurTcpEssai::SetUp();
        // The odd numbers 1 to 31: sixteen distinct positions, without which no answer to a
        // challenge could be verified.
        for (uint8_t i = 0; i < 16; ++i)
            Masque[i] = uint8_t(i * 2 + 1);
        Serveur.DefinirOrdreReseau(
            CM_DEMANDER_IDENTIFICATION, QStringLiteral("CM_DEMANDER_IDENTIFICATION"), 1, 501,
            [this](const sockaddr_in&, const TypeInfosEchange& AInfos, uint32_t, const void*, uint32_t) {
                ++Identifications;
                // The record needs the same mask as the peer, which scatters its answer through it
                // in BlocAuthentification. It is set here, before the identification is answered,
                // so that it is there when the authentication comes.
                Client(AInfos.IdentConnexion)->Masque = Masque;
                Serveur.RepondreIdentification(AInfos.IdentConnexion, 0, 42, 0, TypeResultatReponseLogin::LoginOk,
                                               false, LoginUtilisateur, MotDePasseUtilisateur, TypeLoginChiffre(),
                                               TypeMotDePasseChiffre());
                return true;
            });
        Serveur.DefinirOrdreReseau(
            CM_DEMANDER_AUTHENTIFICATION, QStringLiteral("CM_DEMANDER_AUTHENTIFICATION"), 0, 800,
            [this](const sockaddr_in&, const TypeInfosEchange& AInfos, uint32_t, const void* ADonnees,
                   uint32_t ATaille) {
                ++Authentifications;
                TypeReponseChallenge reponse{};
                TypeChaineCourte60 cle;
                // The check fills the proof for the peer, and the answer below fills the session
                // key. A wrong answer and one out of sequence get the same refusal, so the peer
                // cannot tell them apart; an ignored one gets no answer at all.
                switch (Serveur.VerifierAuthentification(AInfos.IdentConnexion, ADonnees, ATaille, reponse)) {
                case TypeVerificationAuthentification::VA_Succes:
                    Serveur.RepondreAuthentification(AInfos.IdentConnexion, TypeResultatReponseLogin::LoginOk, reponse,
                                                     cle, false);
                    break;
                case TypeVerificationAuthentification::VA_Echec:
                case TypeVerificationAuthentification::VA_HorsSequence:
                    Serveur.RepondreAuthentification(
                        AInfos.IdentConnexion, TypeResultatReponseLogin::MotDePasseIncorrect, reponse, cle, false);
                    break;
                case TypeVerificationAuthentification::VA_Ignoree: break;
                }
                return true;
            });
        Serveur.DefinirOrdreReseau(
            CM_DEMANDER_LOGIN, QStringLiteral("CM_DEMANDER_LOGIN"), 8, 8,
            [this](const sockaddr_in&, const TypeInfosEchange& AInfos, uint32_t, const void*, uint32_t) {
                ++Logins;
                // Grants the status to whoever asks, on a copy of the record that is then handed
                // back to the server. The handler checks nothing on purpose: the tests of logins
                // out of turn rely on the server to withhold the grant and to turn the LoginOk
                // below into a refusal.
                TypeClientIP client = *Client(AInfos.IdentConnexion);
                client.Statut = TypeStatutConnection::AutoriseModif;
                Serveur.ModifierClientConnecteAvecNotifications(uint32_t(AInfos.IdentConnexion), client, true);
                Serveur.RepondreLogin(AInfos.IdentConnexion, {client.Statut, TypeResultatReponseLogin::LoginOk});
                return true;
            });
        // An ordinary order that only counts its calls, to show whether a frame sent in a given
        // format gets through to the owner.
        Serveur.DefinirOrdreReseau(
            0x7FFF0, QStringLiteral("ordre"), 0, 100,
            [this](const sockaddr_in&, const TypeInfosEchange&, uint32_t, const void*, uint32_t) {
                ++Ordres;
                return true;
            });
    }

    int32_t Ident(TSocketFactice& ASocket)
    {
        // The result of the lookup is used unchecked, so the socket must still have its connection
        // in the table.
        return Serveur.TableClientConnecte()->ParSocket(ASocket.Numero())->IdentConnexion;
    }

    TSocketFactice& Decrit(TypeGenreProcess AGenre = TypeGenreProcess::GP_Client)
    {
        TSocketFactice& socket = Connecter();
        Envoyer(socket, Ident(socket), CM_ENVOYER_HOST, Host(AGenre));
        // Sending the host is answered; dropping that answer leaves the next Recus with only the
        // replies to what the test itself sends.
        socket.Sortie.clear();
        return socket;
    }

    // Identifies; the challenge as the peer deciphers it.
    TypeChallenge Identifier(TSocketFactice& ASocket, TypeFormatFluxDonnees* AFormat = nullptr)
    {
        Envoyer(ASocket, Ident(ASocket), CM_DEMANDER_IDENTIFICATION, QByteArray(73, '\0'), AFormat);
        const auto messages = Recus(ASocket, AFormat);
        TypeChallenge challenge{};
        EXPECT_EQ(messages.size(), 1u);
        // The fatal assertions of the test library cannot be used in a function that returns a
        // value, so the helper leaves by itself before it indexes an empty list. The caller then
        // gets a challenge of zeros, and the test has already failed.
        if (messages.size() != 1)
            return challenge;
        EXPECT_EQ(messages[0].OrdreID, CM_REPONDRE_IDENTIFICATION);
        EXPECT_EQ(messages[0].Donnees.size(), size_t(TypeParametresReponseIdentification::Taille));
        // The challenge is the last field of the 102 bytes: 72 ciphered bytes from byte 30, which
        // decipher to 16. Login and password together make the key, so a peer without them cannot
        // read it.
        TChiffreurClientServeur chiffreur(LoginUtilisateur, MotDePasseUtilisateur, TypeLoginChiffre(),
                                          TypeMotDePasseChiffre());
        EXPECT_TRUE(chiffreur.TryDechiffrer(messages[0].Donnees.data() + 30, 72, challenge.data(), 16));
        return challenge;
    }

    // The 48 clear bytes of an authentication, ciphered under the user's key.
    QByteArray BlocAuthentification(const TypeChallenge& AChallenge, const QString& AMotDePasse)
    {
        // Bytes 0 to 31 hold the server's challenge scattered through the mask, bytes 32 to 47 the
        // peer's own challenge, which the server must prove it could read. The password given only
        // changes the key: with a wrong one the content is still right, but the server cannot
        // decipher it.
        uint8_t clair[48];
        TypeReponseChallenge disperse;
        DisperserChallenge(AChallenge, Masque, disperse);
        std::memcpy(clair, disperse.data(), 32);
        std::memcpy(clair + 32, Sien.data(), 16);
        TChiffreurClientServeur chiffreur(LoginUtilisateur, MotDePasse(AMotDePasse), TypeLoginChiffre(),
                                          TypeMotDePasseChiffre());
        return chiffreur.Chiffrer(clair, 48);
    }

    // The whole handshake up to the login; the format of the connection's frames after it.
    TypeFormatFluxDonnees Loguer(TSocketFactice& ASocket)
    {
        const TypeChallenge challenge = Identifier(ASocket);
        Envoyer(ASocket, Ident(ASocket), CM_DEMANDER_AUTHENTIFICATION,
                BlocAuthentification(challenge, MotDePasseClair));
        const auto messages = Recus(ASocket);
        TypeFormatFluxDonnees format;
        EXPECT_EQ(messages.size(), 1u);
        if (messages.size() != 1)
            return format;
        const uint8_t* reponse = messages[0].Donnees.data();
        EXPECT_EQ(reponse[0], uint8_t(TypeResultatReponseLogin::LoginOk));
        TypeReponseChallenge preuve;
        std::memcpy(preuve.data(), reponse + 12, 32);
        // The server's proof that it knows the password too.
        EXPECT_TRUE(VerifierChallenge(Sien, Masque, preuve));
        // The session key comes in the 168 bytes from byte 172, ciphered under the login and
        // password, since the peer has no session key to read it with yet.
        uint8_t cle[TypeParametresReponseAuthentification::TailleChaineCourte60];
        TChiffreurClientServeur chiffreur(LoginUtilisateur, MotDePasseUtilisateur, TypeLoginChiffre(),
                                          TypeMotDePasseChiffre());
        EXPECT_TRUE(chiffreur.TryDechiffrer(reponse + 172, 168, cle, int(sizeof(cle))));
        // From here both directions use the session key: the login request is sent with this
        // format, and its answer is read with it.
        format.Genre = TypeGenreFormatDonnees::GFD_Cryptees;
        format.Cle = LireChaineCourte60(cle);
        QByteArray login(8, '\0');
        login[4] = char(TypeStatutConnection::DemandeModif);
        Envoyer(ASocket, Ident(ASocket), CM_DEMANDER_LOGIN, login, &format);
        const auto reponses = Recus(ASocket, &format);
        EXPECT_EQ(reponses.size(), 1u);
        if (reponses.size() == 1) {
            // The status first, then the result; the granted status and LoginOk are both zero.
            EXPECT_EQ(reponses[0].Donnees, (std::vector<uint8_t>{0, 0}));
        }
        return format;
    }

    // Must stay the same text as the password below: the peer ciphers with this one, while the
    // server's handler answers with the other.
    const QString MotDePasseClair = QStringLiteral("s3cret!");
    TypeLoginChiffre LoginUtilisateur = Login(QStringLiteral("dupont"));
    TypeMotDePasseChiffre MotDePasseUtilisateur = MotDePasse(QStringLiteral("s3cret!"));
    TypeMasqueCryptage Masque{};
    TypeChallenge Sien{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    int Identifications = 0;
    int Authentifications = 0;
    int Logins = 0;
    int Ordres = 0;
};

} // namespace

// A direction takes the other's cipher only when it was made of the very key it holds; a key
// changed afterwards gets a cipher of its own.
TEST(FormatFluxDonnees, UneDirectionNePrendLeChiffreDeLAutreQuePourLaMemeCle)
{
    const auto cle = [](const char* ATexte) {
        TypeChaineCourte60 c;
        c = QString::fromLatin1(ATexte);
        return c;
    };
    struct TypeCas
    {
        const char* Nom;
        const char* CleSource;
        const char* Cle;
        bool SourceFaite;
        bool Partage;
    };
    const TypeCas cas[] = {
        {"meme cle, chiffre fait", "abc", "abc", true, true},
        {"autre cle", "abc", "abd", true, false},
        {"chiffre pas encore fait", "abc", "abc", false, false},
    };
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TypeFormatFluxDonnees source, format;
        source.Cle = cle(c.CleSource);
        format.Cle = cle(c.Cle);
        // The cipher is made at the first call, not when the key is set. Without this call the
        // source has nothing to share, which is the third case.
        if (c.SourceFaite)
            source.Chiffreur();
        format.PartagerChiffreur(source);
        // Comparing addresses tells a shared cipher from two equal ones. Asking each format for
        // its cipher makes one where none exists yet, so formats that share nothing give two
        // different objects.
        EXPECT_EQ(&format.Chiffreur() == &source.Chiffreur(), c.Partage);
    }
    TypeFormatFluxDonnees source, format;
    source.Cle = format.Cle = cle("abc");
    TChiffreurClientServeur& commun = source.Chiffreur();
    format.PartagerChiffreur(source);
    format.Cle = cle("xyz");
    EXPECT_NE(&format.Chiffreur(), &commun);
    // A different address alone would not prove that the new cipher follows the new key, so a
    // block made under the first key must also fail to decipher under the second.
    const QByteArray bloc = source.Chiffreur().Chiffrer("secret", 6);
    char clair[6] = {};
    EXPECT_FALSE(format.Chiffreur().TryDechiffrer(bloc.constData(), int(bloc.size()), clair, 6));
}

TEST_F(Authentification, LaPoigneeDeMainCompleteChiffreLaConnexionAvecLaCleDeSession)
{
    TSocketFactice& socket = Decrit();
    TypeFormatFluxDonnees format = Loguer(socket);
    const TypeClientIP& client = *Client(1);
    EXPECT_EQ(client.EtapeAuthentification, TypeEtapeAuthentification::EA_Authentifie);
    EXPECT_EQ(client.Statut, TypeStatutConnection::AutoriseModif);
    // The server's own copy of the key against the one the peer deciphered from the answer: the
    // two ends must agree, or no later frame could be read.
    EXPECT_EQ(QString(client.InfosFluxDonnees.Format[SensEmission].Cle), QString(format.Cle));
    // Both directions key AES once between them.
    TypeClientIP copie = client;
    EXPECT_EQ(&copie.InfosFluxDonnees.Format[SensEmission].Chiffreur(),
              &copie.InfosFluxDonnees.Format[SensReception].Chiffreur());

    // The counter tells the two frames apart: the ciphered one brings it to 1, and the clear one
    // after it must leave it there.
    Envoyer(socket, 1, 0x7FFF0, "x", &format);
    EXPECT_EQ(Ordres, 1);
    // Clear frames are no longer taken.
    Envoyer(socket, 1, 0x7FFF0, "x");
    EXPECT_EQ(Ordres, 1);
}

TEST_F(Authentification, UnMauvaisMotDePasseOuUnBlocQuiNeSeDechiffrePasLaisseLesFluxZippes)
{
    struct TypeCas
    {
        const char* Nom;
        // A function rather than fixed bytes, because the block depends on a challenge that exists
        // only once the case's connection has identified.
        std::function<QByteArray(Authentification&, const TypeChallenge&)> Bloc;
    };
    const TypeCas cas[] = {
        {"mauvais mot de passe",
         [](Authentification& A, const TypeChallenge& C) { return A.BlocAuthentification(C, QStringLiteral("faux")); }},
        {"bloc d'une autre cle, 48 octets annonces",
         [](Authentification&, const TypeChallenge&) {
             // Forty-eight zero bytes under a key that has nothing to do with the user: the size
             // is that of a true answer, so only the deciphering can refuse it.
             TChiffreurClientServeur autre(QStringLiteral("une autre cle"));
             return autre.Chiffrer(QByteArray(48, '\0').constData(), 48);
         }},
    };
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // A new connection for each case, so that the count of consecutive failures below starts
        // from zero and must be exactly 1.
        TSocketFactice& socket = Decrit();
        const int32_t ident = Ident(socket);
        const TypeChallenge challenge = Identifier(socket);
        Envoyer(socket, ident, CM_DEMANDER_AUTHENTIFICATION, c.Bloc(*this, challenge));
        const auto messages = Recus(socket);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].Donnees.at(0), uint8_t(TypeResultatReponseLogin::MotDePasseIncorrect));
        // No session key was put in place, so the connection goes on with zipped frames and the
        // peer can still read the refusal.
        EXPECT_EQ(Client(ident)->InfosFluxDonnees.Format[SensReception].Genre, TypeGenreFormatDonnees::GFD_Zippees);
        EXPECT_NE(Client(ident)->EtapeAuthentification, TypeEtapeAuthentification::EA_Authentifie);
        EXPECT_EQ(Client(ident)->NbEchecsConnexionConsecutifs, 1u);
    }
}

TEST_F(Authentification, LesReponsesOntLeursTaillesEtLeursOctetsNuls)
{
    TSocketFactice& socket = Decrit();
    Envoyer(socket, 1, CM_DEMANDER_IDENTIFICATION, QByteArray(73, '\0'));
    auto messages = Recus(socket);
    ASSERT_EQ(messages.size(), 1u);
    const std::vector<uint8_t>& identification = messages[0].Donnees;
    ASSERT_EQ(identification.size(), 102u);
    // Bytes that carry no field must go out as zeros rather than as whatever memory held.
    for (int i : {1, 2, 3, 29}) {
        EXPECT_EQ(identification[size_t(i)], 0) << i;
    }
    EXPECT_EQ(LireU32(identification.data() + 4), 42u);

    TypeChaineCourte60 cle;
    // Called with no authentication request before it: a refusal has the same layout as a success,
    // and it draws a key too.
    Serveur.RepondreAuthentification(1, TypeResultatReponseLogin::MotDePasseIncorrect, TypeReponseChallenge{}, cle,
                                     false);
    messages = Recus(socket);
    ASSERT_EQ(messages.size(), 1u);
    const std::vector<uint8_t>& authentification = messages[0].Donnees;
    ASSERT_EQ(authentification.size(), 342u);
    // These bytes lie around the fields. The clear key starts at 44 and takes 2 + 60 * 2 = 122
    // bytes, up to 165; two zeros bring the next field to 168. The ciphered key starts at 172 and
    // ends at 339, and two more zeros make 342.
    for (int i : {2, 3, 166, 167, 340, 341}) {
        EXPECT_EQ(authentification[size_t(i)], 0) << i;
    }
    // The size of the ciphered key, written just before it.
    EXPECT_EQ(LireU32(authentification.data() + 168), 168u);
    EXPECT_EQ(QString(cle).size(), 60);

    // Nothing goes to a number without a connection.
    Serveur.RepondreAuthentification(99, TypeResultatReponseLogin::LoginOk, TypeReponseChallenge{}, cle, true);
    Serveur.RepondreLogin(99, {});
    EXPECT_TRUE(socket.Sortie.isEmpty());
}

TEST_F(Authentification, LaCleEnClairNeVaQuAUnEnfantDontLIntermediaireEstChiffre)
{
    // Only this relay goes through the login, so its frames are ciphered; the other one below has
    // merely described itself and still speaks in zipped frames.
    TSocketFactice& relais = Decrit(TypeGenreProcess::GP_Relais);
    TypeFormatFluxDonnees format = Loguer(relais);
    TSocketFactice& clair = Decrit(TypeGenreProcess::GP_Relais);
    for (TSocketFactice* socket : {&relais, &clair}) {
        const int32_t parent = Ident(*socket);
        // The children are put straight into the table, with no socket of their own. The number of
        // the parent is what links them to a relay, and the first relay being connection 1, its
        // child is 101.
        TypeClientIP enfant;
        enfant.IdentConnexion = 100 + parent;
        enfant.IdentConnexionParent = parent;
        ASSERT_NE(Serveur.TableClientConnecte()->Ajouter(enfant), nullptr);
    }
    struct TypeCas
    {
        const char* Nom;
        int32_t Ident;
        TSocketFactice* Socket;
        bool Demandee;
        bool EnClair;
    };
    // The clear field holds the true key only when it is asked for, the connection is a child and
    // its relay is ciphered. Each of the last three cases takes away one of these conditions.
    const TypeCas cas[] = {
        {"enfant d'un intermediaire chiffre", 101, &relais, true, true},
        {"enfant d'un intermediaire en clair", 100 + Ident(clair), &clair, true, false},
        {"racine", 1, &relais, true, false},
        {"non demandee", 101, &relais, false, false},
    };
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TypeChaineCourte60 cle;
        Serveur.RepondreAuthentification(c.Ident, TypeResultatReponseLogin::MotDePasseIncorrect, TypeReponseChallenge{},
                                         cle, c.Demandee);
        // An answer to a child leaves by its relay's socket, in the relay's format, so the format
        // to read it with depends on the socket and not on the child.
        const auto messages = Recus(*c.Socket, c.Socket == &relais ? &format : nullptr);
        ASSERT_EQ(messages.size(), 1u);
        const QString enClair = LireChaineCourte60(messages[0].Donnees.data() + 44);
        // Sixty characters in every case: where the true key is withheld a decoy fills the field,
        // and its length gives nothing away.
        EXPECT_EQ(enClair.size(), 60);
        EXPECT_EQ(enClair == QString(cle), c.EnClair);
    }
}

TEST_F(Authentification, LesOrdresHorsDeLEtapeSontRefusesParLeurReponseSansRienCompterContreLAdresse)
{
    // A second live connection, whose number the last case puts in the header of a frame sent on
    // another socket.
    TSocketFactice& autre = Decrit();
    const int32_t identAutre = Ident(autre);
    struct TypeCas
    {
        const char* Nom;
        // Brings the connection where the case starts; the format of its frames from there.
        std::function<std::optional<TypeFormatFluxDonnees>(Authentification&, TSocketFactice&)> Preparer;
        // Turns the connection's own number into the one written in the frame's header.
        std::function<int32_t(int32_t)> Entete;
        uint32_t Code;
        QByteArray Donnees;
        int Identifications;
        int Authentifications;
        int Logins;
        // The answer and its first two bytes; no code: no answer.
        uint32_t Reponse;
        std::vector<uint8_t> Debut;
        bool Signale;
    };
    const auto rien = [](Authentification&, TSocketFactice&) { return std::optional<TypeFormatFluxDonnees>(); };
    const auto identifie = [](Authentification& A, TSocketFactice& S) {
        A.Identifier(S);
        return std::optional<TypeFormatFluxDonnees>();
    };
    // A logged connection takes ciphered frames only, so this preparation hands back the format
    // that the case's frame must use.
    const auto logue = [](Authentification& A, TSocketFactice& S) {
        return std::optional<TypeFormatFluxDonnees>(A.Loguer(S));
    };
    const auto lui = [](int32_t AIdent) { return AIdent; };
    // A well-formed block of 48 clear bytes that answers no challenge.
    const QByteArray bloc =
        TChiffreurClientServeur(QStringLiteral("une cle")).Chiffrer(QByteArray(48, '\0').constData(), 48);
    const uint8_t refuse = uint8_t(TypeResultatReponseLogin::MotDePasseIncorrect);
    const uint8_t nonAutorise = uint8_t(TypeStatutConnection::NonAutorise);
    // The owner's handlers are still called for most steps out of turn, and the refusal is what
    // the server makes of their answer. Only the request for children and the frame with a foreign
    // header stop before any handler and get no answer. Identifying again after a login is
    // allowed, and is answered as usual.
    const TypeCas cas[] = {
        {"authentification avant identification",
         rien,
         lui,
         CM_DEMANDER_AUTHENTIFICATION,
         bloc,
         0,
         1,
         0,
         CM_REPONDRE_AUTHENTIFICATION,
         {refuse},
         false},
        {"seconde reponse au meme challenge",
         [](Authentification& A, TSocketFactice& S) {
             // The wrong password uses up the challenge, so the case's own frame comes when there
             // is none left to answer. Its reply is read here to keep it out of the messages the
             // case checks.
             const TypeChallenge challenge = A.Identifier(S);
             A.Envoyer(S, A.Ident(S), CM_DEMANDER_AUTHENTIFICATION,
                       A.BlocAuthentification(challenge, QStringLiteral("faux")));
             A.Recus(S);
             return std::optional<TypeFormatFluxDonnees>();
         },
         lui,
         CM_DEMANDER_AUTHENTIFICATION,
         bloc,
         1,
         2,
         0,
         CM_REPONDRE_AUTHENTIFICATION,
         {refuse},
         false},
        {"login avant identification",
         rien,
         lui,
         CM_DEMANDER_LOGIN,
         QByteArray(8, '\0'),
         0,
         0,
         1,
         CM_REPONDRE_LOGIN,
         {nonAutorise, refuse},
         false},
        {"login sans authentification",
         identifie,
         lui,
         CM_DEMANDER_LOGIN,
         QByteArray(8, '\0'),
         1,
         0,
         1,
         CM_REPONDRE_LOGIN,
         {nonAutorise, refuse},
         false},
        {"reidentification apres login",
         logue,
         lui,
         CM_DEMANDER_IDENTIFICATION,
         QByteArray(73, '\0'),
         2,
         1,
         1,
         CM_REPONDRE_IDENTIFICATION,
         {0, 0},
         false},
        {"enfants d'une racine non authentifiee",
         rien,
         lui,
         CM_DEMANDER_IDENT_CONNEXION,
         QByteArray(4, '\0'),
         0,
         0,
         0,
         0,
         {},
         false},
        {"entete d'une autre connexion",
         rien,
         [identAutre](int32_t) { return identAutre; },
         CM_DEMANDER_IDENTIFICATION,
         QByteArray(73, '\0'),
         0,
         0,
         0,
         0,
         {},
         true},
    };
    for (const TypeCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TSocketFactice& socket = Decrit(TypeGenreProcess::GP_Relais);
        const int32_t ident = Ident(socket);
        // Reset before the preparation, so the expected counts include what it did: a second
        // answer to one challenge gives 2 authentications, the wrong one and the one under test.
        Identifications = Authentifications = Logins = 0;
        std::optional<TypeFormatFluxDonnees> format = c.Preparer(*this, socket);
        // Counted after the preparation and with the case's connection open, so a difference later
        // can only come from the frame under test.
        const int nombreClients = Serveur.TableClientConnecte()->Count();
        Rapports.clear();
        Envoyer(socket, c.Entete(ident), c.Code, c.Donnees, format ? &*format : nullptr);
        EXPECT_EQ(Identifications, c.Identifications);
        EXPECT_EQ(Authentifications, c.Authentifications);
        EXPECT_EQ(Logins, c.Logins);
        // Only the frame that speaks for another connection is held against the address.
        EXPECT_EQ(Rapports.size(), c.Signale ? 1u : 0u);
        const auto messages = Recus(socket, format ? &*format : nullptr);
        if (c.Reponse == 0) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].OrdreID, c.Reponse);
            ASSERT_GE(messages[0].Donnees.size(), c.Debut.size());
            // Only the first bytes tell a refusal from a grant; the layout of the rest has its own
            // test.
            EXPECT_EQ(std::vector<uint8_t>(messages[0].Donnees.begin(), messages[0].Donnees.begin() + c.Debut.size()),
                      c.Debut);
        }
        // Nothing was granted out of turn.
        EXPECT_EQ(Serveur.TableClientConnecte()->Count(), nombreClients);
        EXPECT_EQ(Client(ident)->Statut, TypeStatutConnection::NonAutorise);
        // Only the case with two authentications had a challenge to fail, and it counts once, for
        // the wrong password. An answer out of sequence adds nothing, whether it comes after a
        // failure or before any identification.
        EXPECT_EQ(Client(ident)->NbEchecsConnexionConsecutifs, c.Authentifications == 2 ? 1u : 0u);
        EXPECT_TRUE(socket.Connecte());
    }
}

TEST_F(Authentification, UnHoteRedeclareApresLIdentificationEstReponduMaisPasEnregistre)
{
    TSocketFactice& socket = Decrit(TypeGenreProcess::GP_Client);
    TypeFormatFluxDonnees format = Loguer(socket);
    Rapports.clear();
    // The kind and the name both differ from those first declared, so either one being overwritten
    // would show. The sender still gets its answer and nothing is reported, as repeating this
    // order is no offence.
    Envoyer(socket, 1, CM_ENVOYER_HOST, Host(TypeGenreProcess::GP_Serveur, QStringLiteral("usurpateur")), &format);
    EXPECT_EQ(Client(1)->GenreClient, TypeGenreProcess::GP_Client);
    EXPECT_EQ(Client(1)->Host, QStringLiteral("poste"));
    EXPECT_TRUE(Rapports.empty());
    const auto messages = Recus(socket, &format);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].OrdreID, CM_ENVOYER_HOST);
}

TEST_F(Authentification, LeProprietaireNAccordeNiAuthentificationNiLoginSansPreuve)
{
    TSocketFactice& socket = Decrit();
    Identifier(socket);
    // A LoginOk with no right answer to the challenge behind it.
    TypeChaineCourte60 cle;
    // The owner says LoginOk, but the server goes by the step the connection has reached: it sends
    // a wrong password result and puts no session key in place, so the format stays zipped.
    Serveur.RepondreAuthentification(1, TypeResultatReponseLogin::LoginOk, TypeReponseChallenge{}, cle, false);
    auto messages = Recus(socket);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Donnees.at(0), uint8_t(TypeResultatReponseLogin::MotDePasseIncorrect));
    EXPECT_EQ(Client(1)->InfosFluxDonnees.Format[SensEmission].Genre, TypeGenreFormatDonnees::GFD_Zippees);

    // The same holds for the status, by both ways in: the record written back keeps NonAutorise,
    // and the login answer has its status and its result replaced before it is sent.
    TypeClientIP client = *Client(1);
    client.Statut = TypeStatutConnection::AutoriseModif;
    Serveur.ModifierClientConnecteAvecNotifications(1, client, true);
    EXPECT_EQ(Client(1)->Statut, TypeStatutConnection::NonAutorise);
    Serveur.RepondreLogin(1, {TypeStatutConnection::AutoriseModif, TypeResultatReponseLogin::LoginOk});
    messages = Recus(socket);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Donnees, (std::vector<uint8_t>{uint8_t(TypeStatutConnection::NonAutorise),
                                                         uint8_t(TypeResultatReponseLogin::MotDePasseIncorrect)}));
}

TEST_F(Authentification, UneNouvelleIdentificationRemetLaConnexionANonAutoriseeEtSansAuthentification)
{
    TSocketFactice& socket = Decrit();
    TypeFormatFluxDonnees format = Loguer(socket);
    // Logged in, it identifies again: it loses what it had, and a login is no longer granted.
    Identifier(socket, &format);
    // Back to the step before authentication: what the first login proved does not carry over to
    // the identity now being declared.
    EXPECT_EQ(Client(1)->EtapeAuthentification, TypeEtapeAuthentification::EA_Identifie);
    EXPECT_EQ(Client(1)->Statut, TypeStatutConnection::NonAutorise);
    QByteArray login(8, '\0');
    login[4] = char(TypeStatutConnection::DemandeModif);
    // The session key outlives the new identification, so the request and its refusal still cross
    // ciphered; only the rights are gone. The handler grants this login as before, and the server
    // overrides it.
    Envoyer(socket, 1, CM_DEMANDER_LOGIN, login, &format);
    const auto messages = Recus(socket, &format);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Donnees, (std::vector<uint8_t>{uint8_t(TypeStatutConnection::NonAutorise),
                                                         uint8_t(TypeResultatReponseLogin::MotDePasseIncorrect)}));
    EXPECT_EQ(Client(1)->Statut, TypeStatutConnection::NonAutorise);
}

TEST_F(Authentification, LeChiffreDeLaConnexionSuitLesDonneesDeLoginQueLeProprietaireEcrit)
{
    // A login cancelled between the challenge and its answer: the connection's cipher is made
    // again of what the record now holds, so the former identity's key proves nothing.
    TSocketFactice& socket = Decrit();
    const TypeChallenge challenge = Identifier(socket);
    // A copy is changed and handed back, since the server can renew the cipher only if it sees the
    // login data change. The mask and the challenge stay as they were, so the refusal below comes
    // from the cipher alone.
    TypeClientIP annule = *Client(1);
    annule.Login = TypeLoginChiffre();
    annule.MotDePasse = TypeMotDePasseChiffre();
    Serveur.ModifierClientConnecteAvecNotifications(1, annule, false);
    Envoyer(socket, 1, CM_DEMANDER_AUTHENTIFICATION, BlocAuthentification(challenge, MotDePasseClair));
    auto messages = Recus(socket);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Donnees.at(0), uint8_t(TypeResultatReponseLogin::MotDePasseIncorrect));
    EXPECT_NE(Client(1)->EtapeAuthentification, TypeEtapeAuthentification::EA_Authentifie);
    // The block could not be deciphered, and that still counts as a failed attempt.
    EXPECT_EQ(Client(1)->NbEchecsConnexionTotal, 1u);

    // Written back unchanged, the data keep the cipher the identification made.
    const TypeChallenge suivant = Identifier(socket);
    // The identification just above has put the user's login and password back in the record, so
    // this writes the same data again. Had the cipher or the challenge been renewed here, the
    // right answer below would be refused.
    Serveur.ModifierClientConnecteAvecNotifications(1, *Client(1), false);
    Envoyer(socket, 1, CM_DEMANDER_AUTHENTIFICATION, BlocAuthentification(suivant, MotDePasseClair));
    messages = Recus(socket);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Donnees.at(0), uint8_t(TypeResultatReponseLogin::LoginOk));
    EXPECT_EQ(Client(1)->EtapeAuthentification, TypeEtapeAuthentification::EA_Authentifie);
}

TEST(EnvoyerDemandeLogin, LaDemandeFaitHuitOctetsVersLaConnexionNommee)
{
    TPairTcpEssai emetteur;
    EnvoyerDemandeLogin(emetteur, 1234, 7, 3);
    // Read by a pair of its own, so the envelope must make sense without anything the sender
    // keeps.
    const auto messages = TPairTcpEssai().Lire(emetteur.DerniereEnveloppe());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].OrdreID, CM_DEMANDER_LOGIN);
    EXPECT_EQ(messages[0].InfosEchange, (TypeInfosEchange{7, TypeGenreEchange::GE_Unique}));
    // 1234 is 0x04D2, sent low byte first as D2 04 00 00, then 3 on four bytes as well. The 7 is
    // not in the data: it goes in the header, as the connection the frame speaks for.
    EXPECT_EQ(messages[0].Donnees, (std::vector<uint8_t>{0xD2, 0x04, 0, 0, 3, 0, 0, 0}));
}

} // namespace orv
