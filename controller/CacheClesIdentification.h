#pragma once
// The keys an identification is tried with, kept per user so that finding who sent a block
// costs one AES block per user and no key derivation (deciphering the stored login, building
// its key text, hashing it).
//
// A block of 16 clear bytes is 32 cipher bytes: the last 16 decipher, under the right key, to
// a whole padding block (sixteen times 16) once XORed with the previous 16. That test alone
// picks the candidates; the caller still runs the full check (deciphering and the digest)
// on each of them with keys made from the current records, so a key this cache has not yet
// refreshed can cost a match, never give a wrong one.
//
// Kept current through the user base's change lists; a table other than the one the keys were
// made from makes them again. Over many users the scan is shared between a few threads that
// read the key array only and hand their candidates back before the search returns.

#include "userbase/TableUTI_Utilisateur.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orv {

// Which pair of logins the key is made of: a client's (its login, an empty one) or a server's
// (the guest's login, then the user's).
enum class TypeFormeCleIdentification : uint8_t {
    fciClient = 0,
    fciServeur = 1,
};

class TCacheClesIdentification
{
public:
    // Registers in the user base's change lists.
    TCacheClesIdentification();
    ~TCacheClesIdentification();
    TCacheClesIdentification(const TCacheClesIdentification&) = delete;
    TCacheClesIdentification& operator=(const TCacheClesIdentification&) = delete;

    // Numbers of the users of ATable, ascending, whose key of that form opens the padding
    // block of ABloc; empty when the block is not 72 bytes (16 clear bytes).
    std::vector<uint32_t> Candidats(TXiUtilisateur& ATable, const void* ABloc, int ATaille,
                                    TypeFormeCleIdentification AForme);
    // Forgets every key: the next search makes them again.
    void Invalider();
    // At most that many threads share a scan (1: the calling thread alone).
    void SetNombreThreads(int ANombre) { FNombreThreads = ANombre < 1 ? 1 : ANombre; }
    // Keys made since creation, one per user and form made: what tests look at to see that a
    // search made none.
    uint64_t NombreDerivations() const { return FNombreDerivations; }
    size_t NombreUtilisateurs() const { return FEntrees.size(); }

    // The AES key of a form for a login in clear, as the exchange cipher derives it.
    static std::array<uint8_t, 16> CleDe(const QString& ALoginEnClair, TypeFormeCleIdentification AForme);
    // Whether the last cipher block of a 72-byte block deciphers to a padding block under the key.
    static bool BlocDeRemplissageOuvert(const std::array<uint8_t, 16>& ACle, const uint8_t* ABloc);

    // Below this many users per thread the scan stays on the calling thread.
    static constexpr size_t UtilisateursMinParThreadDefaut = 8192;
    void SetUtilisateursMinParThread(size_t A) { FUtilisateursMinParThread = A < 1 ? 1 : A; }

private:
    struct TypeEntree
    {
        uint32_t Numero = 0;
        uint32_t Ident = 0;
        std::array<uint8_t, 16> Cles[2]{};
    };

    void SurChangementUtilisateurs(TypeGenreModifBU aCommande, uint32_t aIdentUtil, TXiUtilisateur* aUtil);
    void Reconstruire(TXiUtilisateur& ATable);
    void Rafraichir(TXiUtilisateur& ATable);
    TypeEntree Entree(uint32_t ANumero, const TypeUtilisateur& AUtilisateur);

    std::vector<TypeEntree> FEntrees;
    TXiUtilisateur* FTable = nullptr;
    bool FValide = false;
    std::vector<uint32_t> FIdentsChanges;
    int FNombreThreads = 4;
    size_t FUtilisateursMinParThread = UtilisateursMinParThreadDefaut;
    uint64_t FNombreDerivations = 0;
};

} // namespace orv
