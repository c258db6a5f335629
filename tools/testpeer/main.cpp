// orv-testpeer: one session against a running controller, step by step, for a person checking
// a server by hand. The tests use the library directly.
//   orv-testpeer <address> <tcp port> <login> <password> [requested state, 3 by default]

#include "tests/peer/PairProtocole.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

using namespace orv::pair;

// Exit code 2 means too few arguments, 1 a step without an answer, an exception or a login result
// other than ResultatLoginOk, and 0 a login that succeeded.
int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <address> <tcp port> <login> <password> [state]\n", argv[0]);
        return 2;
    }
    const std::string adresse = argv[1];
    const auto port = uint16_t(std::atoi(argv[2]));
    const uint8_t statut = argc > 5 ? uint8_t(std::atoi(argv[5])) : StatutDemandeModif;
    try {
        PairProtocole pair;
        pair.Connecter(adresse, port);
        // The host description is for information: without an answer the run prints so and goes
        // on, whereas a missing answer to any later step ends it with 1.
        const auto host = pair.DecrireHote(GenreClient);
        std::printf("host: %s\n",
                    host ? ("port " + std::to_string(host->PortTCP) + ", " + host->Host).c_str() : "no answer");
        const auto identification = pair.Identifier(argv[3]);
        if (!identification) {
            std::printf("identification: no answer\n");
            return 1;
        }
        std::printf("identification: result %d, user %u\n", identification->Resultat, identification->IdUtilisateur);
        // Reached whatever result the identification carried, since only a missing answer stops
        // the run; the same login text serves both steps.
        const auto authentification = pair.Authentifier(DonneesLogin::Client(argv[3], argv[4]));
        if (!authentification) {
            std::printf("authentication: no answer\n");
            return 1;
        }
        std::printf("authentication: result %d, server proof %s\n", authentification->Resultat,
                    authentification->PreuveServeur ? "right" : "wrong");
        // A refused authentication or a wrong server proof has been printed but does not end the
        // run, so the person also sees how the server answers the login request.
        const auto login = pair.Login(0, statut);
        if (!login) {
            std::printf("login: no answer\n");
            return 1;
        }
        std::printf("login: state %d, result %d\n", login->Statut, login->Resultat);
        // Only the login's result decides the exit code here.
        return login->Resultat == ResultatLoginOk ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
