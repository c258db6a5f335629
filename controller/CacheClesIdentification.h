#pragma once
// The keys an identification is tried with, kept per user so that finding who sent a block
// costs one AES block per user and neither key derivation (deciphering the stored login,
// building its key text, hashing it) nor key schedule.
//
// A block of 16 clear bytes is 32 cipher bytes: the last 16 decipher, under the right key, to
// a whole padding block (sixteen times 16) once XORed with the previous 16. Put the other way
// round, the previous 16 XORed with the padding cipher to the last 16, so every user's key
// ciphers the same block and the result is compared: with VAES, sixteen users at a time over
// their raw keys; with AES-NI alone, eight at a time over round keys prepared once
// (platform/crypto/AesClesMultiples.h). That test alone picks the
// candidates; the caller still runs the full check (deciphering and the digest) on each of
// them with keys made from the current records, so a key this cache has not yet refreshed can
// cost a match, never give a wrong one.
//
// Both forms' keys are made while the base is loaded, from the logins its login index
// deciphers anyway (PreparerAuChargement, userbase's TClesLoginsLot), and taken on other
// threads once it is loaded (PreparerEnFond), where derived those the load did not make; so
// neither the start nor the first identification derives 100,000 keys; a search that comes
// before they are ready waits for the rest, and a form never prepared is made at its first
// search. Users sit in slots: a change
// rewrites, frees or takes one slot, never moves the others; the candidates come back in
// ascending number order whatever their slots. Kept current through the user base's change
// lists; a table other than the one the keys were made from makes them again. Over many users
// the scan is shared with a few standing threads, started at the first large scan and kept
// until the cache goes, which read the key array only and hand their candidates back before
// the search returns. The keys are wiped when freed.
//
// A search stops at the first slice of keys that holds its user, and first reads the slots
// the latest searches found: whoever logs in again is found among a thousand keys, anyone else
// after half the table on average. Stopping early loses nothing: users whose keys are equal
// (logins that differ only by case or accents) are known as twins, and a user found brings
// its twins along; any other key opening the same block would be a chance of one in 2^128,
// and the caller's full check would still refuse it. A block nobody opens still reads every
// key, and so does BalayerEntier, for an answer that must take as long as that one.

#include "controller/IndexSlots.h"
#include "platform/crypto/AesClesMultiples.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <QByteArray>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace orv {

// Which pair of logins the key is made of: a client's (its login, an empty one) or a server's
// (the guest's login, then the user's).
enum class TypeFormeCleIdentification : uint8_t {
    fciClient = 0,
    fciServeur = 1,
};

class TPoolTravailleurs;

class TCacheClesIdentification
{
public:
    // Registers in the user base's change lists.
    explicit TCacheClesIdentification(TypeMoteurAes AMoteur = aes_cles::MoteurParDefaut());
    ~TCacheClesIdentification();
    TCacheClesIdentification(const TCacheClesIdentification&) = delete;
    TCacheClesIdentification& operator=(const TCacheClesIdentification&) = delete;

    // Numbers of the users of ATable, ascending, whose key of that form opens the padding
    // block of ABloc; empty when the block is not 72 bytes (16 clear bytes).
    std::vector<uint32_t> Candidats(TXiUtilisateur& ATable, const void* ABloc, int ATaille,
                                    TypeFormeCleIdentification AForme);

    // The same search in two halves, so that the scan may leave the loop thread: Preparer,
    // on the loop thread, brings the keys up to the table's changes and takes what the scan
    // needs of the block; Balayer, on any thread and as many at once as wanted, scans the
    // keys as they were then. A change the table makes while a scan runs is applied by the
    // next Preparer, which waits for the scans under way before it writes the keys.
    struct TypeBalayage
    {
        bool Valide = false;
        TypeFormeCleIdentification Forme{};
        std::array<uint8_t, 16> Clair{};
        std::array<uint8_t, 16> Attendu{};
        // Set by BalayerRecents when the recent slots hold nobody: Balayer then reads the rest.
        bool RecentsLus = false;
    };
    TypeBalayage Preparer(TXiUtilisateur& ATable, const void* ABloc, int ATaille, TypeFormeCleIdentification AForme);
    std::vector<uint32_t> Balayer(const TypeBalayage& ABalayage) const;
    // Balayer's first step alone, the slots of the latest searches (a thousand keys, cheaper
    // to read where the search comes than to hand to another thread): what Balayer would
    // answer when they hold the user; else nothing, and ABalayage notes it so that Balayer,
    // wherever it runs, reads only the rest.
    std::vector<uint32_t> BalayerRecents(TypeBalayage& ABalayage) const;
    // Starts making both forms' keys of ATable's users on other threads and returns once the
    // users' stored logins are taken: the caller goes on while the keys are made. The next
    // search takes them (waiting for the rest when they are not all made); changes made
    // meanwhile are applied over them then, as after any search. A login that does not
    // decipher leaves the keys to the first search, which raises as it would have.
    void PreparerEnFond(TXiUtilisateur& ATable);
    // From now on a large batch of users read from a file makes their keys (of the default
    // engine) with the login index's keys, from the same deciphering; PreparerEnFond takes them
    // (where the stored login is still the one they were made from) instead of deriving them.
    static void PreparerAuChargement();
    // Whether keys made on other threads wait to be taken.
    bool PreparationEnAttente() const { return FPreparation != nullptr; }
    // Forgets every key: the next search makes them again.
    void Invalider();
    // At most that many threads share a scan (1: the calling thread alone; by default the
    // processors the process may run on, up to eight); the keys' preparation takes at most
    // four of them.
    void SetNombreThreads(int ANombre);
    // The engine the keys are kept for (VAES falls back to AES-NI, AES-NI to OpenSSL, on a processor without
    // it); a change makes the keys again at the next search. Tests force OpenSSL with it.
    void SetMoteur(TypeMoteurAes AMoteur);
    TypeMoteurAes Moteur() const { return FMoteur; }
    // Keys made since creation, one per user and form made: what tests look at to see that a
    // search made none.
    uint64_t NombreDerivations() const { return FNombreDerivations; }
    // Slots put in the indexes that find changed users' slots and their keys' twins (tests
    // see that a refresh of a few users among many indexes those, not every user).
    uint64_t EntreesIndexees() const { return FEntreesIndexees; }
    // Slots and index cells the refreshes read to find the changed users' slots and their keys'
    // twins: a few per change, whatever the table's size (tests).
    uint64_t SlotsLusParRafraichissements() const { return FSlotsLusRafraichissement; }
    size_t NombreUtilisateurs() const { return FNumeros.size() - FLibres.size(); }
    // Bytes the prepared keys take.
    size_t TailleCles() const;

    // The AES key of a form for a login in clear, as the exchange cipher derives it.
    static std::array<uint8_t, 16> CleDe(const QString& ALoginEnClair, TypeFormeCleIdentification AForme);
    // Whether the last cipher block of a 72-byte block deciphers to a padding block under the key.
    static bool BlocDeRemplissageOuvert(const std::array<uint8_t, 16>& ACle, const uint8_t* ABloc);

    // Keys a scan reads before it looks whether it found its user (tests make it small).
    static constexpr size_t UtilisateursParTrancheDefaut = 4096;
    void SetUtilisateursParTranche(size_t A) { FUtilisateursParTranche = A < 1 ? 1 : A; }
    // Slots found by the latest searches, read first by the next ones: at most that many.
    static constexpr size_t NombreRecentsMax = 1024;
    // Reads every key of a prepared form as a search that finds nobody does, and finds
    // nothing: what an answer costs that must not tell a known user from an unknown one.
    void BalayerEntier() const;

    // Below this many users per thread the scan stays on the calling thread. By default, a
    // tenth to a quarter of a millisecond of scan for the engine (the wide one makes each raw
    // key's schedule as it reads it, about 8 ns a user), well above the cost of waking a thread.
    static constexpr size_t UtilisateursMinParThreadVaes = 16384;
    static constexpr size_t UtilisateursMinParThreadAesNi = 32768;
    static constexpr size_t UtilisateursMinParThreadOpenSSL = 2048;
    void SetUtilisateursMinParThread(size_t A) { FUtilisateursMinParThread = A < 1 ? 1 : A; }
    // Parts of scans shared with the standing threads that the searching thread read itself:
    // none while the standing threads are enough for every part (tests look at it).
    uint64_t PartsLuesParAppelant() const { return FPartsLuesParAppelant.load(std::memory_order_relaxed); }

private:
    // Prepared keys of one form, slot by slot, aligned for the AES instructions; wiped when
    // freed or moved.
    class TTamponCles
    {
    public:
        TTamponCles() = default;
        ~TTamponCles() { Liberer(); }
        TTamponCles(const TTamponCles&) = delete;
        TTamponCles& operator=(const TTamponCles&) = delete;
        void Liberer();
        // Room for ASlots slots of AEntree bytes, the slots already there kept.
        void Dimensionner(size_t ASlots, size_t AEntree);
        uint8_t* Slot(size_t ASlot) { return FOctets + ASlot * FEntree; }
        const uint8_t* Donnees() const { return FOctets; }
        bool Pret() const { return FPret; }
        void SetPret(bool A) { FPret = A; }
        size_t Taille() const { return FCapacite * FEntree; }
        size_t Capacite() const { return FCapacite; }
        size_t Entree() const { return FEntree; }
        void Echanger(TTamponCles& AAutre) noexcept;

    private:
        uint8_t* FOctets = nullptr;
        size_t FCapacite = 0;
        size_t FEntree = 0;
        bool FPret = false;
    };

    // Keys being made on other threads, with what they were made from.
    struct TPreparation;
    // The prepared keys taken when they are for the current slots, table and engine; dropped
    // otherwise. Waits for the threads.
    void PrendrePreparation();
    void PrendreClesPreparees(TPreparation& APreparation);

    void SurChangementUtilisateurs(TypeGenreModifBU aCommande, uint32_t aIdentUtil, TXiUtilisateur* aUtil);
    // The slots made again from ATable; with ALogins, each slot's stored login too.
    void Reconstruire(TXiUtilisateur& ATable, std::vector<TOctetsCompacts>* ALogins = nullptr);
    void Rafraichir(TXiUtilisateur& ATable);
    void PreparerForme(TXiUtilisateur& ATable, size_t AForme);
    void PreparerSlot(size_t ASlot, size_t AForme, const QString& ALoginEnClair);
    void LibererSlot(size_t ASlot);
    size_t PrendreSlot(uint32_t ANumero, uint32_t AIdent);
    // The slots of AForme whose keys open the block: the recent ones first, then all of them,
    // stopping at the first slice that holds one when AArreter.
    std::vector<uint32_t> ChercherRecents(size_t AForme, const TypeBalayage& ABalayage) const;
    std::vector<uint32_t> ChercherTous(size_t AForme, const TypeBalayage& ABalayage, bool AArreter) const;
    void NoterRecents(const std::vector<uint32_t>& ASlots) const;
    // The users of the slots found, twins brought along, ascending; the slots noted as recent.
    std::vector<uint32_t> NumerosTrouves(size_t AForme, std::vector<uint32_t>& ASlots) const;
    // Twins, the held slots whose key of that form another shares, brought along through the
    // index of the keys' first bytes.
    void AjouterJumeaux(size_t AForme, std::vector<uint32_t>& ASlots) const;
    // The held slots indexed by ident and by number, or by a form's key, from scratch.
    void IndexerSlots();
    void IndexerCles(size_t AForme);
    // A held slot put in or taken out of every index that is made; answers the cells read.
    size_t IndexerSlot(uint32_t ASlot);
    size_t DesindexerSlot(uint32_t ASlot);
    // The lowest held slot whose value in AValeurs (the idents or the numbers, AIndex being their
    // index) is AValeur; Introuvable otherwise.
    size_t SlotPar(const TIndexSlots& AIndex, const std::vector<uint32_t>& AValeurs, uint32_t AValeur);

    TypeMoteurAes FMoteur;
    // Per slot: the user's number (0: a free slot) and ident.
    std::vector<uint32_t> FNumeros;
    std::vector<uint32_t> FIdents;
    std::vector<uint32_t> FLibres;
    TTamponCles FCles[2];
    TXiUtilisateur* FTable = nullptr;
    bool FValide = false;
    std::vector<uint32_t> FIdentsChanges;
    int FNombreThreads = 4;
    // 0: the engine's default.
    size_t FUtilisateursMinParThread = 0;
    size_t FUtilisateursParTranche = UtilisateursParTrancheDefaut;
    // The held slots by ident and by number (made with the slots, or by the keys' preparation),
    // and per form by their key's first bytes (made with the keys); written with the keys.
    TIndexSlots FIndexIdents;
    TIndexSlots FIndexNumeros;
    bool FSlotsIndexes = false;
    TIndexSlots FIndexCles[2];
    // A ring of slots, written by the searches (on any thread) under its own lock.
    mutable std::mutex FVerrouRecents;
    mutable std::vector<uint32_t> FRecents;
    mutable size_t FProchainRecent = 0;
    uint64_t FNombreDerivations = 0;
    uint64_t FEntreesIndexees = 0;
    uint64_t FSlotsLusRafraichissement = 0;
    // Scans hold it shared while they read the keys and the slots' numbers; whatever writes
    // them holds it alone.
    mutable std::shared_mutex FVerrouCles;
    // The standing threads serve one scan at a time: a scan that finds them busy runs alone.
    mutable std::mutex FVerrouPool;
    mutable std::unique_ptr<TPoolTravailleurs> FPool;
    mutable std::atomic<uint64_t> FPartsLuesParAppelant{0};
    std::unique_ptr<TPreparation> FPreparation;
    // Gives the allocator's free pages back after the search that took a large base's keys,
    // beside it rather than before its answer; joined by the next one and by the destructor.
    std::thread FRenduPages;
};

} // namespace orv
