// orv-charge: load on a running controller from many test peers.
//   orv-charge --port P [--adresse A] [--threads T] [--connexions K] [--scenario S]
//              [--sessions N] [--duree-max MS] [--utilisateur LOGIN:PASSWORD]... [--utilisateurs N]
//              [--appels N] [--inactivite MS] [--delai MS] [--serveur-donnees N] [--prefixe TEXT]
// Scenarios: connexion, login, appels (N calls per session of the published base's
// IdentifiantReseauBasePubliee, a read that every controller serves), inactif. --utilisateurs N takes the generated
// users user.000000 .. (passwords pw-000000 ..), as the benchmarks' bases hold them. A controller with its default
// security settings black-lists an address that opens a few hundred connections without logging in: the connexion
// scenario then fails with "the server closed the connection" unless the peers' address is privileged there. Prints
// "name value unit" lines; exit code 0 when every session succeeded, 1 when any failed, 2 on a wrong command line.

#include "tests/load/ChargePair.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace orv;

namespace {

[[noreturn]] void Usage(const char* AMessage)
{
    std::fprintf(stderr, "orv-charge: %s\n", AMessage);
    std::fprintf(stderr,
                 "usage: orv-charge --port P [--adresse A] [--threads T] [--connexions K] "
                 "[--scenario connexion|login|appels|inactif] [--sessions N] [--duree-max MS] "
                 "[--utilisateur LOGIN:PASSWORD]... [--utilisateurs N] [--appels N] [--inactivite MS] [--delai MS] "
                 "[--serveur-donnees N] [--prefixe TEXT]\n");
    std::exit(2);
}

long long Nombre(const char* ATexte, long long AMin, long long AMax, const char* AOption)
{
    char* fin = nullptr;
    const long long n = std::strtoll(ATexte, &fin, 10);
    if (fin == ATexte || *fin != '\0' || n < AMin || n > AMax)
        Usage((std::string(AOption) + " takes a number from " + std::to_string(AMin) + " to " + std::to_string(AMax))
                  .c_str());
    return n;
}

std::string Numerote(const char* AModele, int ANumero)
{
    char texte[64];
    std::snprintf(texte, sizeof texte, AModele, ANumero);
    return texte;
}

} // namespace

int main(int argc, char** argv)
{
    charge::GarderMemoireLiberee();
    charge::ParametresCharge p;
    std::string prefixe = "charge_";
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            Usage((option + " needs a value").c_str());
        const char* valeur = argv[++i];
        if (option == "--adresse")
            p.Adresse = valeur;
        else if (option == "--port")
            p.Port = uint16_t(Nombre(valeur, 1, 65535, "--port"));
        else if (option == "--threads")
            p.Threads = int(Nombre(valeur, 1, 1024, "--threads"));
        else if (option == "--connexions")
            p.ConnexionsParThread = int(Nombre(valeur, 1, 100000, "--connexions"));
        else if (option == "--scenario") {
            if (!charge::LireScenario(valeur, p.Genre))
                Usage("the scenario is connexion, login, appels or inactif");
        } else if (option == "--sessions")
            p.Sessions = Nombre(valeur, 1, 1000000000, "--sessions");
        else if (option == "--duree-max")
            p.DureeMaxMs = int(Nombre(valeur, 1, 86400000, "--duree-max"));
        else if (option == "--appels")
            p.AppelsParSession = int(Nombre(valeur, 1, 100000000, "--appels"));
        else if (option == "--inactivite")
            p.InactiviteMs = int(Nombre(valeur, 0, 86400000, "--inactivite"));
        else if (option == "--delai")
            p.DelaiMs = int(Nombre(valeur, 1, 3600000, "--delai"));
        else if (option == "--serveur-donnees")
            p.ServeurDonnees = uint32_t(Nombre(valeur, 0, 0xFFFFFFFFLL, "--serveur-donnees"));
        else if (option == "--prefixe")
            prefixe = valeur;
        else if (option == "--utilisateur") {
            const char* separateur = std::strchr(valeur, ':');
            if (!separateur || separateur == valeur)
                Usage("--utilisateur takes LOGIN:PASSWORD");
            p.Utilisateurs.push_back(
                pair::DonneesLogin::Client(std::string(valeur, separateur), std::string(separateur + 1)));
        } else if (option == "--utilisateurs") {
            const int n = int(Nombre(valeur, 1, 10000000, "--utilisateurs"));
            for (int u = 0; u < n; ++u)
                p.Utilisateurs.push_back(pair::DonneesLogin::Client(Numerote("user.%06d", u), Numerote("pw-%06d", u)));
        } else
            Usage(("unknown option " + option).c_str());
    }
    if (p.Port == 0)
        Usage("--port is required");
    if (p.Genre != charge::Scenario::Connexion && p.Utilisateurs.empty())
        Usage("this scenario logs in: give --utilisateur or --utilisateurs");

    if (p.Genre == charge::Scenario::Appels) {
        if (p.AppelsParSession == 0)
            Usage("the calls scenario needs --appels");
        p.Appel = [](pair::PairProtocole& APair, std::string& AErreur) {
            return charge::ListeBasePubliee(APair, 5000, AErreur).has_value();
        };
    }

    const charge::ResultatCharge resultat = charge::Executer(p);
    charge::Ecrire(stdout, prefixe, resultat);
    std::fflush(stdout);
    for (const std::string& erreur : resultat.Erreurs)
        std::fprintf(stderr, "orv-charge: %s\n", erreur.c_str());
    if (resultat.Echecs > 0) {
        std::fprintf(stderr, "orv-charge: %lld of %lld sessions failed\n", static_cast<long long>(resultat.Echecs),
                     static_cast<long long>(resultat.Echecs + resultat.Reussies));
        return 1;
    }
    if (resultat.Reussies == 0) {
        std::fprintf(stderr, "orv-charge: no session ran within the time bound\n");
        return 1;
    }
    return 0;
}
