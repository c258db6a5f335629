#pragma once
// The directory server the network benchmarks compare logins and durable changes with: Debian's
// slapd, started by the benchmark itself in a folder of its own with the generated users
// ("uid=user.NNNNNN,ou=people,dc=banc", password "pw-NNNNNN", salted SHA-1 as slapd stores them
// by default), listening on the loopback only, stopped by its process number. Its clients speak
// the few LDAP messages the figures need (simple bind, unbind, one modify) in BER written by
// hand, over blocking sockets.

#include <cstdint>
#include <string>
#include <vector>

class TAncreSlapd
{
public:
    // Nothing is started: Disponible() says whether slapd and slapadd are there.
    TAncreSlapd() = default;
    ~TAncreSlapd();
    TAncreSlapd(const TAncreSlapd&) = delete;
    TAncreSlapd& operator=(const TAncreSlapd&) = delete;

    static bool Disponible();
    // The users loaded offline (slapadd) into a new database in AFolder (made, emptied by the
    // caller), then the server started on a free loopback port; answers the seconds from the
    // server's start to its first answered bind. Raises std::runtime_error with slapd's output.
    double Demarrer(const std::string& ADossier, int AUtilisateurs);
    // The server stopped and started again over its database: the seconds from its start to
    // its first answered bind.
    double Relancer();
    void Arreter();

    // Connect, bind as user AUtilisateur, unbind, close, ANombre times over AConnexions threads;
    // answers the sessions per second. Raises on a refused bind.
    double DebitConnexionsBind(int AConnexions, int ANombre, int AUtilisateurs, int APas) const;
    // The same sessions, one per user of AUtilisateurs (numbers among the entries), in that order.
    double DebitConnexionsBindListe(int AConnexions, const std::vector<int>& AUtilisateurs) const;
    // One connection bound as the directory's administrator: ANombre modifies of one user's
    // common name, each answered once the change is durable; answers the modifies per second.
    double DebitModifications(int ANombre) const;
    // AConnexions connections bound as the administrator, ANombre modifies in all of random
    // users' common names among the first AUtilisateurs; the modifies per second.
    double DebitModificationsParalleles(int AConnexions, int ANombre, int AUtilisateurs) const;
    // DebitConnexionsBind on one connection while another modifies in a loop.
    double DebitConnexionsBindPendantModifications(int ANombre, int AUtilisateurs, int APas) const;

    int Pid() const { return FPid; }
    uint16_t Port() const { return FPort; }

private:
    std::string FDossier;
    std::string FConfiguration;
    int FPid = -1;
    uint16_t FPort = 0;
};
