/*
 * Takes a connection from unknown to logged in through three successive orders, and back again on
 * a cancellation. Identification finds the user by trying users' keys on the client's ciphered
 * block and stores login, password and mask in the connection's record; authentication checks the
 * answer to a challenge; the login request then settles the state granted. Each handler works on a
 * local copy of the record, so a change counts only once ModifierClientConnecteAvecNotifications
 * has written it back. The key scan may leave for worker threads, and the answer is then finished
 * by a callback that looks the record up again.
 */
#include "controller/CacheClesIdentification.h"
#include "controller/DecisionLogin.h"
#include "controller/KxServeur.h"

#include "foundation/I_JournalEvenements.h"
#include "foundation/JournalEvenements.h"
#include "foundation/TraceSimple.h"
#include "network/BlackListageClientServeur.h"
#include "network/ChiffrementClientServeur.h"
#include "network/HorlogeReseau.h"
#include "network/TravauxHorsBoucle.h"
#include "network/VclCommTcp.h"
#include "platform/net/ReseauSysteme.h"
#include "platform/text/Format.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/I_GestionBaseUtilisateurs.h"
#include "userbase/ServiceBaseUtilisateurs.h"
#include "userbase/ServiceUTI_EtatServeurDonnees.h"
#include "userbase/ServiceUTI_EtatServeurSecondaire.h"
#include "userbase/TableUTI_AffectationUtilisateur.h"
#include "userbase/TableUTI_ServeurSecondaire.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>
#include <thread>

namespace orv {

ORV_RESOURCESTRING(KxServeurLogin_RS_IdentiteClient_SS, u"%s (%s)")
ORV_RESOURCESTRING(KxServeurLogin_RS_MotDePasseVide_SS,
                   u"Connexion refusée au compte %s, dont le mot de passe est vide, depuis l'adresse %s")

namespace {

// Sizes once deciphered, not sizes on the wire. The sixteen bytes of an identification are the
// mask itself, read straight into a TypeMasqueCryptage.
constexpr int TailleClaireIdentification = 16;
constexpr int TailleClaireAuthentification = 48;
// Failed identifications and authentications after which identification answers LoginInconnu
// without trying any user.
constexpr uint32_t LimiteEchecs = 10;
// Clear login that stands for the guest when the table gives none; a login request is also
// compared with it to tell whether it comes from the guest.
const QString LoginInvite = QStringLiteral("INV");

// The port is left out, so two sockets from one address are the same entry for the blacklist.
QString TexteAdresse(const sockaddr_in& AAdresse)
{
    return InetNtoa(AAdresse.sin_addr.s_addr);
}

// A main connection is its own parent. A child goes through an intermediary's socket, which is why
// callers test this before putting an event down to an address.
bool EstPrincipale(const TypeClientIP& AClient)
{
    return AClient.IdentConnexion == AClient.IdentConnexionParent;
}

// Without a blacklist the event is dropped. AEchec false reports a success, which is also worth
// recording: authentication uses it to give points back.
void EnregistrerBlackList(TClassBlackListageClientServeur* ABlackList, const char16_t* AEvenement,
                          const sockaddr_in& AAdresse, const QString& AHost, bool AEchec, const char16_t* ARaison)
{
    if (ABlackList != nullptr)
        ABlackList->EnregistrerResultatEvenement(QString::fromUtf16(AEvenement), TexteAdresse(AAdresse), AHost, AEchec,
                                                 QString::fromUtf16(ARaison));
}

// Authentication places the challenge's 16 bytes at the mask's positions: two bytes at one
// position and the challenge can never be answered.
bool PositionsDistinctes(const TypeMasqueCryptage& AMasque)
{
    // One bit for each of the 32 positions. Only the low five bits of a byte choose its position,
    // so 3 and 35 both fall on bit 3 and the mask is turned down, though the bytes differ.
    uint32_t vues = 0;
    for (const uint8_t octet : AMasque) {
        const uint32_t bit = 1u << (octet & 31);
        if ((vues & bit) != 0)
            return false;
        vues |= bit;
    }
    return true;
}

// An empty value gives an empty string without going through the deciphering.
QString EnClair(const TValeurChiffreeBase& AValeur)
{
    return AValeur.FValeurChiffree.isEmpty() ? QString() : AValeur.GetEnClair();
}

// Gives the guest's login, needed to build the keys of server connections and to prefill the
// result handed to the mode hook. The result is not empty, whatever the table holds.
TypeLoginChiffre LoginDeLInvite(TXiUtilisateur& ATable)
{
    TypeLoginChiffre login;
    if (ATable.NumeroInvite() != 0)
        ATable.GetLogin(ATable.NumeroInvite(), login);
    // Covers both ways of having no login: no guest number in the table, or a guest whose record
    // yields an empty one.
    if (login.FValeurChiffree.isEmpty())
        login.SetEnClair(LoginInvite);
    return login;
}

// Turns an ident into a table number. Zero comes back for ident 0 as well as for a missing table,
// so callers that must tell "no server named" from the rest test the ident, not this number.
uint32_t NumeroServeurDonnees(uint32_t AIdent)
{
    TXiServeurDonnees* serveurs = GetXiServeurDonnees();
    return serveurs != nullptr && AIdent != 0 ? serveurs->NumeroParIdent(AIdent) : 0;
}

} // namespace

// --- identification ------------------------------------------------------------------------------

void TKxServeur::PreparerClesIdentification()
{
    // Gets the keys under way before a block needs them. Without a user table there is nothing to
    // prepare, and the first identification creates the cache itself.
    TXiUtilisateur* table = GetXiUtilisateur();
    if (table == nullptr)
        return;
    // Created by whichever comes first: this, the search in the loop or the deferred scan. It is
    // then kept, since a scan on a worker holds a bare pointer to it.
    if (!FCacheCles)
        FCacheCles = std::make_shared<TCacheClesIdentification>();
    FCacheCles->PreparerEnFond(*table);
}

// The search made entirely in place: the cache narrows the users down to a few candidates, then
// VerifierCandidats settles which one it is. The deferred path calls VerifierCandidats too, with
// candidates gathered elsewhere.
TypeResultatReponseLogin TKxServeur::ChercherUtilisateurParChiffrement(TXiUtilisateur& ATable, const QByteArray& ABloc,
                                                                       TypeFormeCleIdentification AForme,
                                                                       uint32_t AIdentServeurDonnees,
                                                                       TypeResultatIdentification& AResultat)
{
    if (!FCacheCles)
        FCacheCles = std::make_shared<TCacheClesIdentification>();
    return VerifierCandidats(ATable, ABloc, AForme, AIdentServeurDonnees,
                             FCacheCles->Candidats(ATable, ABloc.constData(), int(ABloc.size()), AForme), AResultat);
}

// Succeeds only if exactly one candidate's key deciphers the block. Two users who fit are treated
// as none, since nothing tells which one is meant. AResultat is filled at the first match and
// wiped again unless that match stays alone.
TypeResultatReponseLogin TKxServeur::VerifierCandidats(TXiUtilisateur& ATable, const QByteArray& ABloc,
                                                       TypeFormeCleIdentification AForme, uint32_t AIdentServeurDonnees,
                                                       const std::vector<uint32_t>& ACandidats,
                                                       TypeResultatIdentification& AResultat)
{
    // The form decides both who may match and how the key is made: guest login plus user login for
    // a server, user login plus an empty one for a client.
    const bool serveur = AForme == TypeFormeCleIdentification::fciServeur;
    TXiAffectationUtilisateur* affectations = serveur ? GetXiAffectationUtilisateur() : nullptr;
    // An ident that matches no server gives 0 here, but the test below looks at
    // AIdentServeurDonnees, so such a server is not mistaken for one that named no data server.
    const uint32_t numeroServeur = NumeroServeurDonnees(AIdentServeurDonnees);
    const TypeLoginChiffre invite = LoginDeLInvite(ATable);
    int trouves = 0;
    // The cache's cheap test gives the users whose key may fit, in ascending number order; the
    // full check below is made with keys from the current records.
    for (const uint32_t numero : ACandidats) {
        // The guest is not found by key, in either form. For a server its login is only the shared
        // half of the key.
        if (numero == ATable.NumeroInvite())
            continue;
        if (serveur) {
            // A server that names no data server needs a potential administrator; one that names
            // it needs an administrator of that very server. Without the assignment table the
            // second kind has no candidate.
            const bool candidat =
                AIdentServeurDonnees == 0
                    ? ATable.EstAdminPotentiel(numero)
                    : affectations != nullptr && affectations->EstAdministrateurServeur(numero, numeroServeur);
            if (!candidat)
                continue;
        }
        TypeUtilisateur utilisateur;
        // The candidates may come from a scan that ended after the table changed, so a record that
        // has gone since is passed over.
        if (!ATable.TryGetArticle(numero, utilisateur))
            continue;
        const TypeLoginChiffre vide;
        // The key's set-up costs more than the check: a user who comes back finds it ready.
        const std::shared_ptr<TChiffreurClientServeur> chiffreur =
            serveur ? TChiffreurClientServeur::DeLogins(invite, utilisateur.LoginUtilisateur)
                    : TChiffreurClientServeur::DeLogins(utilisateur.LoginUtilisateur, vide);
        // Callers have already checked that the block deciphers to sixteen bytes, the size of this
        // buffer.
        TypeMasqueCryptage clair{};
        if (!chiffreur->TryDechiffrer(ABloc.constData(), int(ABloc.size()), clair.data(), int(clair.size())))
            continue;
        // A second match ends the loop with the first user still in AResultat. With candidates 4
        // and 9 both fitting, 4 is stored, trouves reaches 2, and the test after the loop throws 4
        // away.
        if (++trouves > 1)
            break;
        AResultat.GenreUtilisateur = 0;
        AResultat.IdentEtendu = 0;
        AResultat.IdentUtilisateur = utilisateur.Ident;
        AResultat.Masque = clair;
        AResultat.StrIdentiteClient = Format(KxServeurLogin_RS_IdentiteClient_SS(),
                                             {LibelleUtilisateur(utilisateur), EnClair(utilisateur.LoginUtilisateur)});
        // A server goes in under the guest's login, with the real user in the extended fields; a
        // client is in the plain fields. One of the two passwords is therefore left empty on
        // purpose, and code looking for an account's password must read both.
        if (serveur) {
            AResultat.Login = invite;
            AResultat.LoginEtendu = utilisateur.LoginUtilisateur;
            AResultat.MotDePasse = TypeMotDePasseChiffre();
            AResultat.MotDePasseEtendu = utilisateur.MotDePasse;
        } else {
            AResultat.Login = utilisateur.LoginUtilisateur;
            AResultat.LoginEtendu = TypeLoginChiffre();
            AResultat.MotDePasse = utilisateur.MotDePasse;
            AResultat.MotDePasseEtendu = TypeMotDePasseChiffre();
        }
    }
    // Zero or two matches end alike: nothing of a half-made identification reaches the caller.
    if (trouves != 1) {
        AResultat = TypeResultatIdentification();
        AResultat.StrIdentiteClient = QStringLiteral("???");
        return TypeResultatReponseLogin::LoginInconnu;
    }
    return TypeResultatReponseLogin::LoginOk;
}

// Tells which key form to scan with, or nothing when no scan applies: a non-zero mode is left to
// the mode hook, and other kinds of process are not identified. Both the immediate and the
// deferred path ask here, so they agree on what is scanned.
std::optional<TypeFormeCleIdentification> TKxServeur::FormeRecherche(const TypeClientIP& AClient, uint8_t AModeDeLogin)
{
    if (AModeDeLogin != 0)
        return std::nullopt;
    switch (AClient.GenreClient) {
    case TypeGenreProcess::GP_Serveur:
    case TypeGenreProcess::GP_ServeurHttp:
    case TypeGenreProcess::GP_Relais: return TypeFormeCleIdentification::fciServeur;
    case TypeGenreProcess::GP_Client:
    case TypeGenreProcess::GP_ServiceWeb: return TypeFormeCleIdentification::fciClient;
    default: return std::nullopt;
    }
}

// Does the whole identification in place, for whatever DifererIdentification did not take on. Each
// early return leaves AResultat as a fresh result with the placeholder identity.
TypeResultatReponseLogin TKxServeur::Identifier(const TypeClientIP& AClient, uint8_t AModeDeLogin,
                                                const QByteArray& ABloc, TypeResultatIdentification& AResultat)
{
    AResultat = TypeResultatIdentification();
    AResultat.StrIdentiteClient = QStringLiteral("???");
    // A malformed block raises here, and the order ends without an answer.
    if (TChiffreurClientServeur::TailleApresDechiffrement(ABloc.constData(), int(ABloc.size())) !=
        TailleClaireIdentification)
        return TypeResultatReponseLogin::LoginInconnu;
    TXiUtilisateur* table = GetXiUtilisateur();
    if (table == nullptr)
        return TypeResultatReponseLogin::LoginInconnu;
    TypeResultatReponseLogin resultat = TypeResultatReponseLogin::LoginInconnu;
    // The data server's ident is passed on for the server form only; for a client it plays no part
    // in choosing the candidates.
    if (const auto forme = FormeRecherche(AClient, AModeDeLogin))
        resultat = ChercherUtilisateurParChiffrement(
            *table, ABloc, *forme, *forme == TypeFormeCleIdentification::fciServeur ? AClient.IdentServeurDonnees : 0,
            AResultat);
    else if (AClient.GenreClient == TypeGenreProcess::GP_Client && AModeDeLogin != 0 && FSurIdentificationModeLogin) {
        // The hook starts from the guest's login and ident and may replace them. Only a return of
        // 1 accepts the client, and the mask it leaves must still pass MasqueUtilisable.
        AResultat.Login = LoginDeLInvite(*table);
        AResultat.IdentUtilisateur = table->IdentParNumero(table->NumeroInvite());
        if (FSurIdentificationModeLogin(this, AClient, ABloc, AResultat, AModeDeLogin) == 1)
            resultat = TypeResultatReponseLogin::LoginOk;
    }
    return MasqueUtilisable(resultat, AResultat);
}

// Only LoginOk can be turned into a refusal here; another result passes through unchanged. Both
// ways of identifying end with this check, so the mask rule holds for each.
TypeResultatReponseLogin TKxServeur::MasqueUtilisable(TypeResultatReponseLogin AResultat,
                                                      const TypeResultatIdentification& AIdentification)
{
    // A mask whose positions meet could never be answered: refused now rather than after an
    // authentication bound to fail.
    if (AResultat == TypeResultatReponseLogin::LoginOk && !PositionsDistinctes(AIdentification.Masque))
        return TypeResultatReponseLogin::ConnexionRefusee;
    return AResultat;
}

namespace {

uint64_t CleEchecs(const sockaddr_in& AAdresse, uint32_t AIdentUtilisateur)
{
    // The address fills the upper 32 bits and the ident the lower, so two different pairs cannot
    // share a key. Address word 0x0100007F with ident 5 gives 0x0100007F00000005. The address
    // stays in network order, which does no harm as keys are only compared.
    return uint64_t(AAdresse.sin_addr.s_addr) << 32 | AIdentUtilisateur;
}

} // namespace

// Without a blacklist no address is privileged, so failures are counted for each of them.
bool TKxServeur::EstAdressePrivilegiee(const sockaddr_in& AAdresse) const
{
    return FBlackList != nullptr &&
           FBlackList->EstDansCategorie(
               TexteAdresse(AAdresse),
               TypeParametreSecuriteClientServeur::ParametreSecuriteClientServeur_AdressePrivilegiee);
}

// Gives the failures still held against one user from one address, and drops the entry on the way
// once it is too old. The delay runs from the last failure counted, not the first, so continued
// guessing keeps the entry alive.
uint32_t TKxServeur::EchecsDeLAdresse(const sockaddr_in& AAdresse, uint32_t AIdentUtilisateur)
{
    const auto trouve = FEchecsParAdresse.find(CleEchecs(AAdresse, AIdentUtilisateur));
    if (trouve == FEchecsParAdresse.end())
        return 0;
    // Forgotten after a quiet while, so that a user is not shut out for good by someone else's
    // guesses from the same address.
    if (EcartMillisecondes(trouve->second.Dernier, MaintenantReseau()) >= DelaiOubliEchecsMs) {
        FEchecsParAdresse.erase(trouve);
        return 0;
    }
    return trouve->second.Nombre;
}

// Called for a wrong answer to a waiting challenge; TerminerIdentification reads the count back at
// the next identification. The pair is the key, so failures on one user do not shut out others at
// the same address.
void TKxServeur::CompterEchecAdresse(const sockaddr_in& AAdresse, uint32_t AIdentUtilisateur)
{
    // The administrator trusts a privileged address: nothing counts against it.
    if (EstAdressePrivilegiee(AAdresse))
        return;
    // Makes room when the map is full. Pairs at the limit stay, so filling the map with new pairs
    // does not let a shut-out one back in; the others start again from zero.
    if (FEchecsParAdresse.size() >= NombreMaxAdressesSuivies) {
        // Only the pairs still below the limit are let go.
        for (auto i = FEchecsParAdresse.begin(); i != FEchecsParAdresse.end();)
            i = i->second.Nombre < LimiteEchecs ? FEchecsParAdresse.erase(i) : std::next(i);
    }
    TypeEchecsAdresse& echecs = FEchecsParAdresse[CleEchecs(AAdresse, AIdentUtilisateur)];
    // The count stops at the limit but the date is still renewed, so a failure at the limit
    // lengthens the wait.
    if (echecs.Nombre < LimiteEchecs)
        ++echecs.Nombre;
    echecs.Dernier = MaintenantReseau();
}

bool TKxServeur::TraiterDemandeIdentification(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                              uint32_t /*AOrdreId*/, const void* AParametre, uint32_t ATaille)
{
    // Reads one byte of login mode followed by the ciphered block. The order is either answered
    // here through TerminerIdentification or handed to DifererIdentification, never both.
    TCommunicationTcpServeur* tcp = CommunicationTcp();
    uint32_t numero = 0;
    TypeClientIP client;
    if (tcp == nullptr || !TrouverClientConnecte(AInfosEchange.IdentConnexion, numero, client)) {
        // With no record to read, the event goes down to the address the order came from, without
        // a host name, and no answer is sent.
        EnregistrerBlackList(BlackList(), u"Identification", AAdresse, QString(), true,
                             u"Connexion perdue (?) lors de l'identification");
        return true;
    }
    const auto* octets = static_cast<const uint8_t*>(AParametre);
    const uint8_t modeDeLogin = octets[0];
    // This constructor copies the bytes, which a deferred scan needs: its callback reads the block
    // after this order has returned.
    const QByteArray bloc(reinterpret_cast<const char*>(octets) + 1, qsizetype(ATaille) - 1);
    TypeResultatIdentification identification;
    identification.StrIdentiteClient = QStringLiteral("???");
    TypeResultatReponseLogin resultat = TypeResultatReponseLogin::LoginInconnu;
    // At the limit no key is tried, but the order still goes through TerminerIdentification, so
    // the client gets its answer and the record is reset as after any failed identification.
    if (client.NbEchecsConnexionConsecutifs < LimiteEchecs) {
        // True means the answer has been sent or will be; answering again here would give two
        // replies to one order.
        if (DifererIdentification(*tcp, numero, client, modeDeLogin, bloc))
            return true;
        resultat = Identifier(client, modeDeLogin, bloc, identification);
    }
    TerminerIdentification(*tcp, numero, client, modeDeLogin, resultat, identification);
    return true;
}

// Tries to keep a long key scan out of the loop. True means it has taken charge of the answer,
// sent already or still to come; false means no reply was promised, and the caller identifies in
// place.
bool TKxServeur::DifererIdentification(TCommunicationTcpServeur& ATcp, uint32_t ANumero, const TypeClientIP& AClient,
                                       uint8_t AModeDeLogin, const QByteArray& ABloc)
{
    // An identification left to the mode hook has no form, so it is not deferred and the hook runs
    // in place.
    const auto forme = FormeRecherche(AClient, AModeDeLogin);
    TXiUtilisateur* table = GetXiUtilisateur();
    // A malformed block raises here, as it does in Identifier.
    if (!forme || table == nullptr ||
        TChiffreurClientServeur::TailleApresDechiffrement(ABloc.constData(), int(ABloc.size())) !=
            TailleClaireIdentification)
        return false;
    if (!FCacheCles)
        FCacheCles = std::make_shared<TCacheClesIdentification>();
    // Brought up to the table's changes here, so that the scan sees the base as the order
    // found it.
    TCacheClesIdentification::TypeBalayage balayage =
        FCacheCles->Preparer(*table, ABloc.constData(), int(ABloc.size()), *forme);
    // Counts the other connections still logging in, without this one. With five in the set, this
    // one included, count gives 1 and four remain; if this one is not in the set, count gives 0
    // and all five do.
    const size_t autres = FConnexionsEnPoignee.size() - FConnexionsEnPoignee.count(AClient.IdentConnexion);
    // A scan that could not be prepared, or that is judged not worth moving given the users and
    // the connections waiting, goes back to the caller.
    if (!balayage.Valide || !DifererBalayageIdentification(FCacheCles->NombreUtilisateurs(),
                                                           FUtilisateursMinIdentificationDifferee, autres))
        return false;
    // Whoever logged in lately is found among the recent slots, a thousand keys: fewer than
    // the hand-off's two wake-ups cost, so read here; only the rest of the scan leaves.
    if (const std::vector<uint32_t> recents = FCacheCles->BalayerRecents(balayage); !recents.empty()) {
        // The answer is made from the recent candidates alone, before any reply is deferred, so
        // nothing is left pending.
        IdentifierParmi(ATcp, ANumero, AClient, AModeDeLogin, ABloc, *forme, recents);
        return true;
    }
    // Asked for only after the exits above, since a promised reply has to be given. A zero Serie
    // means none was granted, and the order is then handled at once.
    const TCommunicationTcpServeur::TypeReponseDifferee attente = ATcp.DifererReponse(AClient.IdentConnexion);
    if (attente.Serie == 0)
        return false;
    if (!FTravauxIdentification) {
        // hardware_concurrency may return 0 when it cannot tell. Half the cores, kept between one
        // and four: 0 or 2 cores give one worker, 6 give three, 16 give four.
        const unsigned coeurs = std::thread::hardware_concurrency();
        // A login waits for the scan: at the loop's priority, not below it as bulk work is.
        FTravauxIdentification = std::make_unique<TTravauxHorsBoucle>(
            int(std::clamp(coeurs / 2, 1u, 4u)), nullptr, TTravauxHorsBoucle::TypePriorite::CelleDeLaBoucle);
    }
    // The keys outlive the work: the workers are joined before the cache goes.
    const TCacheClesIdentification* cache = FCacheCles.get();
    ++FIdentificationsDifferees;
    // Written by the work and read by the callback. Both hold the pointer, so the vector lives
    // until the later of them is done.
    auto candidats = std::make_shared<std::vector<uint32_t>>();
    // The work touches only its own copy of the scan, the cache and the shared vector. What needs
    // the table, the record or the connection waits for the second function; moving any of it into
    // the first would bring a worker onto state the server is changing.
    FTravauxIdentification->Soumettre(
        [cache, balayage, candidats] { *candidats = cache->Balayer(balayage); },
        [this, attente, modeDeLogin = AModeDeLogin, bloc = ABloc, forme = *forme,
         candidats](std::exception_ptr AEchec) {
            // Fetched again, not captured: the communication may have gone while the scan ran, and
            // then nobody is left to answer.
            TCommunicationTcpServeur* tcp = CommunicationTcp();
            if (tcp == nullptr)
                return;
            // A failure of the scan is raised inside this callback, so it passes through
            // DonnerReponseDifferee instead of being lost on the worker.
            tcp->DonnerReponseDifferee(attente, [&] {
                if (AEchec)
                    std::rethrow_exception(AEchec);
                // The record and the users as they are now, as if the order were handled now;
                // only the scan saw the keys of the moment it came.
                uint32_t numero = 0;
                // A connection closed meanwhile is simply not answered. Otherwise
                // VerifierCandidats rereads each user, so one deleted or given another login
                // during the scan no longer fits.
                TypeClientIP client;
                if (TrouverClientConnecte(attente.IdentConnexion, numero, client))
                    IdentifierParmi(*tcp, numero, client, modeDeLogin, bloc, forme, *candidats);
            });
        });
    return true;
}

// The second half of an identification, once the candidates are known, for the recent users as for
// a finished scan. It follows the same steps as Identifier: full check, mask check, then the
// common ending.
void TKxServeur::IdentifierParmi(TCommunicationTcpServeur& ATcp, uint32_t ANumero, const TypeClientIP& AClient,
                                 uint8_t AModeDeLogin, const QByteArray& ABloc, TypeFormeCleIdentification AForme,
                                 const std::vector<uint32_t>& ACandidats)
{
    TypeResultatIdentification identification;
    identification.StrIdentiteClient = QStringLiteral("???");
    TypeResultatReponseLogin resultat = TypeResultatReponseLogin::LoginInconnu;
    // The table is fetched again since it may have gone during a scan; the login is then unknown.
    if (TXiUtilisateur* table = GetXiUtilisateur())
        resultat = VerifierCandidats(*table, ABloc, AForme,
                                     AForme == TypeFormeCleIdentification::fciServeur ? AClient.IdentServeurDonnees : 0,
                                     ACandidats, identification);
    resultat = MasqueUtilisable(resultat, identification);
    TerminerIdentification(ATcp, ANumero, AClient, AModeDeLogin, resultat, identification);
}

// Common ending of each identification, found or not: applies the limit on address and user,
// writes the record, answers, then tells the subscribers. AClient and AIdentification are taken by
// value because both are altered here.
void TKxServeur::TerminerIdentification(TCommunicationTcpServeur& ATcp, uint32_t ANumero, TypeClientIP AClient,
                                        uint8_t AModeDeLogin, TypeResultatReponseLogin AResultat,
                                        TypeResultatIdentification AIdentification)
{
    const bool principale = EstPrincipale(AClient);
    // The address of the socket, a child's intermediary's for a child.
    TypeClientIP racine;
    uint32_t numeroRacine = 0;
    // TraiterDemandeAuthentification works the address out in the same way. The two must agree, or
    // failures would be counted under one key and looked up under another.
    const sockaddr_in adresse = ATcp.TrouverParentClientConnecte(AClient.IdentConnexion, numeroRacine, racine)
                                    ? racine.Adresse
                                    : AClient.Adresse;
    // A user whose password was guessed at too often from this address is not found from it
    // for a while; the answer is the one of a login nobody has, so the guesser learns nothing.
    if (AResultat == TypeResultatReponseLogin::LoginOk &&
        EchecsDeLAdresse(adresse, AIdentification.IdentUtilisateur) >= LimiteEchecs) {
        // With result and identification both replaced, the code below sees an ordinary failed
        // search, and the connection's own failure count goes up as well.
        AResultat = TypeResultatReponseLogin::LoginInconnu;
        AIdentification = TypeResultatIdentification();
        AIdentification.StrIdentiteClient = QStringLiteral("???");
        // The scan stopped where it found the user, maybe at once among the recent ones; a
        // login nobody has reads every key, and so does this answer, which must look like it.
        if (FCacheCles)
            FCacheCles->BalayerEntier();
    }
    if (AResultat == TypeResultatReponseLogin::LoginOk) {
        // The next orders read these fields from the record: authentication uses the passwords and
        // the user's ident, the login request uses the logins.
        AClient.ModeDeLogin = TypeModeDeLogin(AModeDeLogin);
        AClient.Login = AIdentification.Login;
        AClient.MotDePasse = AIdentification.MotDePasse;
        AClient.LoginEtendu = AIdentification.LoginEtendu;
        AClient.MotDePasseEtendu = AIdentification.MotDePasseEtendu;
        AClient.GenreUtilisateur = AIdentification.GenreUtilisateur;
        AClient.IdentUtilisateur = AIdentification.IdentUtilisateur;
        AClient.IdentEtendu = AIdentification.IdentEtendu;
        AClient.Masque = AIdentification.Masque;
        AClient.StrIdentiteClient = AIdentification.StrIdentiteClient;
    } else {
        // A failed AIdentification starts the connection over: nothing of a former identity is
        // kept, nor used to cipher the answer.
        AClient.Login = TypeLoginChiffre();
        AClient.MotDePasse = TypeMotDePasseChiffre();
        AClient.LoginEtendu = TypeLoginChiffre();
        AClient.MotDePasseEtendu = TypeMotDePasseChiffre();
    }
    // An AIdentification starts the connection over, a logged-in one included: whatever it was
    // granted belonged to the identity it had.
    AClient.Statut = TypeStatutConnection::NonAutorise;
    // Successes are reported as well as failures. A child reports nothing, as the address would be
    // that of the intermediary serving other connections too.
    if (principale)
        EnregistrerBlackList(BlackList(), u"Identification", AClient.Adresse, AClient.Host,
                             AResultat != TypeResultatReponseLogin::LoginOk, u"Identification");
    // Stops at the limit: a ninth failure followed by another gives 10, and from then on the
    // connection's identifications are answered without a search.
    if (AResultat != TypeResultatReponseLogin::LoginOk && AClient.NbEchecsConnexionConsecutifs < LimiteEchecs)
        ++AClient.NbEchecsConnexionConsecutifs;
    ATcp.ModifierClientConnecteAvecNotifications(ANumero, AClient, false);
    // After a failure the logins and passwords passed here are the emptied ones, so the answer is
    // built without a user's secrets.
    ATcp.RepondreIdentification(AClient.IdentConnexion, AClient.GenreUtilisateur, AClient.IdentUtilisateur,
                                AClient.IdentEtendu, AResultat, !principale, AClient.Login, AClient.MotDePasse,
                                AClient.LoginEtendu, AClient.MotDePasseEtendu);
    // False when nobody has subscribed. The event comes after the answer, so a subscriber cannot
    // change what was sent.
    if (auto evenement = Invocation<TEvenementReponseIdentification>())
        evenement(AClient.IdentConnexion, AClient.GenreUtilisateur, AResultat, AClient.Statut, AClient.IdentEtendu,
                  AClient.IdentUtilisateur);
}

// --- authentication ------------------------------------------------------------------------------

bool TKxServeur::TraiterDemandeAuthentification(const sockaddr_in& AAdresse, const TypeInfosEchange& AInfosEchange,
                                                uint32_t /*AOrdreId*/, const void* AParametre, uint32_t ATaille)
{
    // Checks the client's answer to the challenge, then the rules a correct password does not
    // settle. The order matters: the block's size is worked out first, the check then uses the
    // challenge up, and only afterwards are size and result judged.
    TCommunicationTcpServeur* tcp = CommunicationTcp();
    uint32_t numero = 0;
    TypeClientIP client;
    if (tcp == nullptr || !TrouverClientConnecte(AInfosEchange.IdentConnexion, numero, client)) {
        // The connection is unknown by ident, so the address is tried, only to give the event a
        // host name. The order ends without an answer either way.
        TypeClientIP parAdresse;
        if (tcp != nullptr && tcp->TrouverClientConnecteDAdresse(AAdresse, numero, parAdresse) &&
            EstPrincipale(parAdresse))
            EnregistrerBlackList(BlackList(), u"Authentification", AAdresse, parAdresse.Host, true, u"cas bizarre ...");
        return true;
    }
    // Kept apart because client is read again further down, after the check has altered the
    // record.
    const int32_t ident = client.IdentConnexion;
    const bool principale = EstPrincipale(client);
    // A malformed block raises here, and the order ends without an answer.
    const int tailleClaire = TChiffreurClientServeur::TailleApresDechiffrement(AParametre, int(ATaille));
    // Filled by the check and sent on success only; a refusal sends an empty one in its place.
    TypeReponseChallenge reponse{};
    // The check takes the waiting challenge whatever comes of it: one answer per challenge.
    const TypeVerificationAuthentification verification =
        tcp->VerifierAuthentification(ident, AParametre, ATaille, reponse);
    // Tested after the check, so a block of the wrong size has used up the challenge as well. It
    // gets no answer.
    if (tailleClaire != TailleClaireAuthentification) {
        if (principale)
            EnregistrerBlackList(BlackList(), u"EchangeDonnées", client.Adresse, client.Host, true,
                                 u"Taille erronée des paramètres d'authentification");
        return true;
    }
    // The check asked for this block to be passed over: no answer and no failure counted.
    if (verification == TypeVerificationAuthentification::VA_Ignoree)
        return true;
    TypeClientIP racine;
    uint32_t numeroRacine = 0;
    const sockaddr_in adresse =
        tcp->TrouverParentClientConnecte(ident, numeroRacine, racine) ? racine.Adresse : client.Adresse;
    // What the check counted.
    if (!TrouverClientConnecte(ident, numero, client))
        return true;
    TypeChaineCourte60 cleSession;
    TypeResultatReponseLogin resultat = TypeResultatReponseLogin::LoginOk;
    if (verification == TypeVerificationAuthentification::VA_Succes) {
        // The password is in one field or the other depending on the form used at identification,
        // so the account has none only if both are empty.
        const bool sansMotDePasse = EnClair(client.MotDePasse).isEmpty() && EnClair(client.MotDePasseEtendu).isEmpty();
        const bool locale =
            FEstAdresseLocale ? FEstAdresseLocale(adresse) : (ntohl(adresse.sin_addr.s_addr) >> 24) == 127;
        if (sansMotDePasse && !locale) {
            // An account without a password is reached only from this machine, where its
            // password can be set; from anywhere else anyone who knows the login would do.
            resultat = TypeResultatReponseLogin::ConnexionRefusee;
            // The refusal stands whether or not there is a journal to note it in.
            if (const Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
                journaux->EcrireEvenement(
                    QStringLiteral("Base"), I_JournalEvenements_RS_PrioriteEchecSecurite(),
                    Format(KxServeurLogin_RS_MotDePasseVide_SS(), {client.StrIdentiteClient, TexteAdresse(adresse)}),
                    QStringLiteral("TraiterDemandeAuthentification"), 1);
        }
    } else
        resultat = TypeResultatReponseLogin::MotDePasseIncorrect;

    if (resultat == TypeResultatReponseLogin::LoginOk) {
        // Only a login accepted to the end clears the count. An account refused for its empty
        // password keeps whatever was held against it.
        FEchecsParAdresse.erase(CleEchecs(adresse, client.IdentUtilisateur));
        // The points are given back once for the connection: the flag is cleared and the record
        // written at once, so a second authentication finds nothing to recover.
        if (principale && client.PointsBlackListageConnexionARecuperer) {
            EnregistrerBlackList(BlackList(), u"Authentification", client.Adresse, client.Host, false,
                                 u"Authetification");
            client.PointsBlackListageConnexionARecuperer = false;
            tcp->ModifierClientConnecteAvecNotifications(numero, client, false);
        }
        tcp->RepondreAuthentification(ident, resultat, reponse, cleSession, !principale);
    } else {
        // A block with no challenge waiting for it is refused without counting: it is no guess
        // at a password.
        if (verification == TypeVerificationAuthentification::VA_Echec) {
            // An account refused for its empty password does not come here either, since its check
            // succeeded. The pair is counted for a child too; the blacklist hears of main
            // connections only.
            CompterEchecAdresse(adresse, client.IdentUtilisateur);
            if (principale)
                EnregistrerBlackList(BlackList(), u"Authentification", client.Adresse, client.Host, true,
                                     u"Authentification");
        }
        tcp->RepondreAuthentification(ident, resultat, TypeReponseChallenge{}, cleSession, false);
    }
    // The record as the answer left it: flows ciphered on success.
    if (TrouverClientConnecte(ident, numero, client))
        tcp->ModifierClientConnecteAvecNotifications(numero, client, false);
    // Uses the record just read again, so subscribers see the state the answer left; if the
    // connection has gone, they get the last copy held.
    if (auto evenement = Invocation<TEvenementReponseAuthentification>())
        evenement(ident, client.GenreUtilisateur, resultat, client.Statut, client.IdentEtendu, client.IdentUtilisateur);
    return true;
}

// --- login ---------------------------------------------------------------------------------------

const TKxServeur::TSurDemandeInvite* TKxServeur::CrochetInvite(TypeGenreProcess AGenre) const
{
    // Picks the guest hook for a kind of process; HTTP servers and web services share one. Null
    // means the kind has no hook at all, while a known kind may still point to a hook nobody has
    // set, so the caller tests both.
    switch (AGenre) {
    case TypeGenreProcess::GP_Serveur: return &FSurDemandeInviteServeurDonnees;
    case TypeGenreProcess::GP_Client: return &FSurDemandeInviteClient;
    case TypeGenreProcess::GP_ServeurHttp:
    case TypeGenreProcess::GP_ServiceWeb: return &FSurDemandeInviteServeurSecondaire;
    case TypeGenreProcess::GP_Relais: return &FSurDemandeInviteRelais;
    default: return nullptr;
    }
}

bool TKxServeur::TraiterDemandeLogin(const sockaddr_in& /*AAdresse*/, const TypeInfosEchange& AInfosEchange,
                                     uint32_t /*AOrdreId*/, const void* AParametre, uint32_t /*ATaille*/)
{
    // Grants or refuses the state asked for. The facts are gathered from the record and the
    // tables, RefusAvantRecherche and DeciderLogin judge them, and this method carries the
    // decision out: writes, hooks, bookkeeping, answer and event, in that order.
    TCommunicationTcpServeur* tcp = CommunicationTcp();
    uint32_t numero = 0;
    TypeClientIP client;
    if (tcp == nullptr || !TrouverClientConnecte(AInfosEchange.IdentConnexion, numero, client))
        return true;
    const int32_t ident = client.IdentConnexion;
    const auto* octets = static_cast<const uint8_t*>(AParametre);
    uint32_t identServeurDonnees = 0;
    // The first four bytes are the data server's ident, the fifth the state asked for. The copy
    // avoids reading an unaligned integer in place, and the conversion makes 07 00 00 00 mean 7 on
    // any host.
    std::memcpy(&identServeurDonnees, octets, 4);
    identServeurDonnees = qFromLittleEndian(identServeurDonnees);
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    TypeDemandeLogin demande;
    demande.Demande = octets[4];
    // The search below uses utilisateurs without testing it, so RefusAvantRecherche has to refuse
    // whenever this is false.
    demande.BasePresente = utilisateurs != nullptr;
    // Taken from the record, not from the request: a client cannot skip authentication by asking
    // for a state directly.
    demande.Authentifiee = client.EtapeAuthentification == TypeEtapeAuthentification::EA_Authentifie;
    demande.AvecLogin = !client.Login.FValeurChiffree.isEmpty();
    demande.Invite = demande.AvecLogin && client.Login.MemeValeurQue(LoginInvite);
    demande.Genre = client.GenreClient;

    // Written into the record on the way: the state, no base asked for yet.
    const auto ecrire = [&](TypeStatutConnection AEtat) {
        // Works on client by reference, so the cleared base also holds for the final write below.
        client.Statut = AEtat;
        client.GenreBaseDemandee = TypeGenreBaseDemandee::GBD_Nul;
        client.StrBaseDemandee.clear();
        tcp->ModifierClientConnecteAvecNotifications(numero, client, false);
    };
    TypeDecisionLogin decision;
    uint32_t numeroUtilisateur = 0;
    // A refusal that needs no user ends the matter here, without a look at the tables.
    if (const auto refus = RefusAvantRecherche(demande))
        decision = *refus;
    else {
        // A granted connection asking again holds the state it asks for while it is decided.
        if (EstLogue(client.Statut)) {
            client.Statut = TypeStatutConnection(demande.Demande);
            tcp->ModifierClientConnecteAvecNotifications(numero, client, false);
        }
        // For a server the plain login is the guest's and the real user is in the extended one. An
        // empty login gives number 0, which counts as not found, without a search.
        const TypeLoginChiffre& login = ParLoginEtendu(demande) ? client.LoginEtendu : client.Login;
        numeroUtilisateur = login.FValeurChiffree.isEmpty() ? 0 : utilisateurs->NumeroParLogin(login);
        TypeFaitsUtilisateurLogin faits;
        faits.UtilisateurTrouve = numeroUtilisateur != 0;
        faits.AdminPotentiel = faits.UtilisateurTrouve && utilisateurs->EstAdminPotentiel(numeroUtilisateur);
        faits.SansServeurDonnees = identServeurDonnees == 0;
        if (faits.UtilisateurTrouve && !faits.SansServeurDonnees)
            if (TXiAffectationUtilisateur* affectations = GetXiAffectationUtilisateur()) {
                // The group's rights are filled in only if the user has a group on that server;
                // otherwise faits.Groupe keeps its initial value.
                TypeGroupeUtilisateurs groupe;
                if (affectations->GetGroupe(numeroUtilisateur, NumeroServeurDonnees(identServeurDonnees), groupe) != 0)
                    faits.Groupe = groupe.Autorisations;
            }
        decision = DeciderLogin(demande, faits);
    }
    TypeStatutConnection etat = decision.Etat;
    TypeResultatReponseLogin resultat = decision.Resultat;
    // Changes state and result together, so a refusal cannot leave a granted state behind. It
    // writes nothing to the record; that is left to the code after it.
    const auto refuser = [&](TypeResultatReponseLogin AResultat) {
        etat = TypeStatutConnection::NonAutorise;
        resultat = AResultat;
    };
    // A guest login weighs as a failure for the blacklist whatever the decision, and is reported
    // before any hook has its say.
    if (decision.SignalerInvite && EstPrincipale(client))
        EnregistrerBlackList(BlackList(), u"Identification", client.Adresse, QString(), true,
                             u"Login en tant qu'invité");
    // Written before the hooks run, so whatever reads the record meanwhile sees this state.
    if (decision.EtatIntermediaire)
        ecrire(*decision.EtatIntermediaire);
    // Carries out what the decision leaves to do. The hooks can only turn a grant into a refusal;
    // they do not choose another state.
    switch (decision.Suite) {
    case TypeSuiteLogin::SL_Decide: break;
    case TypeSuiteLogin::SL_Ecrit: ecrire(etat); break;
    case TypeSuiteLogin::SL_CrochetInvite: {
        const TSurDemandeInvite* crochet = CrochetInvite(client.GenreClient);
        // Set beforehand so that a hook refusing without giving a reason still yields a proper
        // result. When no hook is set the decision stands.
        TypeResultatReponseLogin refus = TypeResultatReponseLogin::ConnexionRefusee;
        if (crochet == nullptr || !*crochet || (*crochet)(this, client, refus))
            ecrire(etat);
        else
            refuser(refus);
        break;
    }
    case TypeSuiteLogin::SL_CrochetModifRestreinte: {
        // Here a missing hook refuses, unlike the guest case above. Three conditions must hold:
        // the user's record is of the guest kind, a hook is set, and it agrees. It is not called
        // unless the first two do.
        TypeUtilisateur utilisateur;
        const bool estInvite = utilisateurs->TryGetArticle(numeroUtilisateur, utilisateur) &&
                               utilisateur.GenreUtilisateur == TypeGenreUtilisateur::GU_Invite;
        if (!estInvite || !FSurDemandeModifRestreinte || !FSurDemandeModifRestreinte(this, client))
            refuser(TypeResultatReponseLogin::ConnexionRefusee);
        // Runs after a refusal as well, and then writes the refused state.
        ecrire(etat);
        break;
    }
    }

    // Hears of granted states only, and before the final state is written and the answer sent.
    if (FObservateurLogin && EstLogue(etat))
        FObservateurLogin(this, client.GenreClient, client.GenreUtilisateur, resultat, etat);
    client.Statut = etat;
    // Keeps the set to connections without a granted state; DifererIdentification reads its size
    // to judge how many others are waiting.
    if (EstLogue(etat))
        FConnexionsEnPoignee.erase(ident);
    else
        FConnexionsEnPoignee.insert(ident);
    // A refusal empties the login, so another login request finds none until the client identifies
    // again. A relay that gets in is put on the published base.
    if (!EstLogue(etat))
        client.Login = TypeLoginChiffre();
    else if (client.GenreClient == TypeGenreProcess::GP_Relais)
        client.GenreBaseDemandee = TypeGenreBaseDemandee::GBD_BasePubliee;
    // Written before the answer, so the record already holds the new state when the client hears
    // of it.
    tcp->ModifierClientConnecteAvecNotifications(numero, client, true);
    tcp->RepondreLogin(ident, {etat, resultat});
    if (auto evenement = Invocation<TEvenementReponseLogin>())
        evenement(ident, client.GenreUtilisateur, resultat, etat, client.IdentEtendu, client.IdentUtilisateur);
    return true;
}

// Brings a connection back to where it stood before identification, without closing it. An order
// that carries any parameter is ignored, and no answer is sent in either case.
bool TKxServeur::TraiterAnnulationLogin(const sockaddr_in& /*AAdresse*/, const TypeInfosEchange& AInfosEchange,
                                        uint32_t /*AOrdreId*/, const void* /*AParametre*/, uint32_t ATaille)
{
    TCommunicationTcpServeur* tcp = CommunicationTcp();
    uint32_t numero = 0;
    TypeClientIP client;
    if (ATaille != 0 || tcp == nullptr || !TrouverClientConnecte(AInfosEchange.IdentConnexion, numero, client))
        return true;
    // Both pairs go, as the user may be in either depending on the form of login. What is left
    // cannot serve for a new login request.
    client.Login = TypeLoginChiffre();
    client.MotDePasse = TypeMotDePasseChiffre();
    client.LoginEtendu = TypeLoginChiffre();
    client.MotDePasseEtendu = TypeMotDePasseChiffre();
    client.Statut = TypeStatutConnection::NonAutorise;
    client.EnService = false;
    // The connection counts again among those logging in, as after a refused login.
    FConnexionsEnPoignee.insert(client.IdentConnexion);
    client.GenreBaseDemandee = TypeGenreBaseDemandee::GBD_Nul;
    client.StrBaseDemandee.clear();
    // Authentication may have left the flows ciphered. Each goes back to the plain zipped format
    // with no key, so the next login does not inherit the old session's.
    for (TypeFormatFluxDonnees& format : client.InfosFluxDonnees.Format) {
        format.Genre = TypeGenreFormatDonnees::GFD_Zippees;
        format.Cle = TypeChaineCourte60();
    }
    tcp->ModifierClientConnecteAvecNotifications(numero, client, false);
    if (auto evenement = Invocation<TEvenementAnnulationLogin>())
        evenement(client.IdentConnexion);
    TXiServeurSecondaire* secondaires = GetXiServeurSecondaire();
    // Zero unless the connection belongs to a secondary server the table knows; the state report
    // is then skipped.
    const uint32_t numeroSecondaire = secondaires != nullptr && client.IdentServeurSecondaire != 0
                                          ? secondaires->NumeroParIdent(client.IdentServeurSecondaire)
                                          : 0;
    if (numeroSecondaire != 0) {
        // Done last, once the record is written and the event raised, so a failing report cannot
        // hold the cancellation up.
        try {
            const Ref<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs();
            TBaseXiUTI* base = gestion ? gestion->GetBaseXiUTI() : nullptr;
            TListeProxiesServicesInvocables* liste = base != nullptr ? base->ListeProxies() : nullptr;
            // Any missing link, from the user base to the service itself, simply means no report.
            if (const Ref<IServiceEtatServeurSecondaire> service =
                    liste != nullptr ? liste->GetService<IServiceEtatServeurSecondaire>() : nullptr) {
                // A named local, so that the scope lasts through the call below. The report is
                // made under IdentConnexionControleur, not under the ident of the connection being
                // cancelled.
                TPorteeTravailSysteme systeme;
                service->ServeurSecondaireLance(numeroSecondaire, IdentConnexionControleur, QString());
            }
        } catch (const std::exception&) {
            // The login is cancelled whatever the state report says.
            TTraceSimple::TracerExceptionIgnoree(QStringLiteral("Reseau"), QStringLiteral("TraiterAnnulationLogin"));
        }
    }
    return true;
}

} // namespace orv
