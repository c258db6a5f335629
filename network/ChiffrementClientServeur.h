#pragma once
// The ciphered block of the client/server exchanges: a fresh initialisation vector, the MD5 of
// the clear data and both sizes travel with the AES-128 cipher text, so the receiver checks
// the sizes before deciphering and the digest after it.
//
// | offset | size | field                                                  |
// | 0      | 16   | initialisation vector, random per block               |
// | 16     | 16   | MD5 of the clear data                                  |
// | 32     | 4    | total block size, i32 = 40 + ciphered size             |
// | 36     | 4    | clear size, i32                                        |
// | 40     | p    | AES-128-CBC of the clear data, p = (clear OR 15) + 1   |
//
// The key is set once, at creation; only the vector changes from one block to the next.

#include "foundation/Chiffrement.h"
#include "foundation/MotDePasseChiffre.h"
#include "platform/rtl/Object.h"
#include "platform/stream/Stream.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

class TChiffreurClientServeur : public TObject
{
    ORV_CLASSE(TChiffreurClientServeur, TObject)
public:
    static constexpr int TailleEntete = 40;

    // Keyed by the MD5 of the UTF-8 bytes of the key text (a connection's session key).
    explicit TChiffreurClientServeur(const QString& ACle);
    // Keyed by the two logins, folded as logins compare ignoring case and accents.
    TChiffreurClientServeur(const TypeLoginChiffre& ALogin, const TypeLoginChiffre& ALoginEtendu);
    // Keyed by a login and password pair and the extended pair, each in its comparison form.
    TChiffreurClientServeur(const TypeLoginChiffre& ALogin, const TypeMotDePasseChiffre& AMotDePasse,
                            const TypeLoginChiffre& ALoginEtendu, const TypeMotDePasseChiffre& AMotDePasseEtendu);
    // The same key as AModele's, for a block deciphered on another thread than the one that
    // ciphers with AModele.
    struct TypeCopie {};
    TChiffreurClientServeur(TypeCopie, const TChiffreurClientServeur& AModele);
    ~TChiffreurClientServeur() override;

    // The cipher of the four-text key, kept for the last users who went through a handshake:
    // each handshake needs it three times (the challenge, its answer, the session key), and a
    // user who comes back needs it again. The key depends only on the stored values, so the
    // same records always give the same cipher; a changed password is another entry. Main
    // thread only; the keys are wiped as they leave the cache.
    static std::shared_ptr<TChiffreurClientServeur> DeLoginsMotsDePasse(const TypeLoginChiffre& ALogin,
                                                                        const TypeMotDePasseChiffre& AMotDePasse,
                                                                        const TypeLoginChiffre& ALoginEtendu,
                                                                        const TypeMotDePasseChiffre& AMotDePasseEtendu);
    static constexpr size_t TailleCacheLoginsMotsDePasse = 256;
    // The cipher of the two-login key, kept the same way (as many entries): the identification
    // tries it on every candidate, and a user who logs in again is a candidate again.
    static std::shared_ptr<TChiffreurClientServeur> DeLogins(const TypeLoginChiffre& ALogin,
                                                             const TypeLoginChiffre& ALoginEtendu);
    // Empties both caches (at the network layer's finalisation, and for tests).
    static void ViderCacheLoginsMotsDePasse();
    static size_t NombreEnCacheLoginsMotsDePasse();
    static size_t NombreEnCacheLogins();

    // The key texts of the two login forms, from the clear texts (already in their comparison
    // form for the four-text key), so that both sides build them the same way.
    static QString TexteCleLogins(const QString& ALogin, const QString& ALoginEtendu);
    static QString TexteCleLoginsMotsDePasse(const QString& ALogin, const QString& AMotDePasse,
                                             const QString& ALoginEtendu, const QString& AMotDePasseEtendu);

    static int TailleApresChiffrement(int ATailleDonneesEnClair);
    // The clear size of a received block; EExceptionChiffrement when its header does not
    // match its length or gives a clear size outside 0 .. length - 41.
    static int TailleApresDechiffrement(const void* ADonneesChiffrees, int ATailleDonneesChiffrees);

    // ATailleChiffre must be TailleApresChiffrement(ATailleAChiffrer).
    void Chiffrer(const void* AAChiffrer, int ATailleAChiffrer, void* AChiffre, int ATailleChiffre);
    // The same with the clear data's digest (CalculerEmpreinteMd5) made by the caller: a
    // broadcast makes it once for all its receivers, each of which still gets its own IV.
    void Chiffrer(const void* AAChiffrer, int ATailleAChiffrer, void* AChiffre, int ATailleChiffre,
                  const TGUID& AEmpreinte);
    QByteArray Chiffrer(const void* AAChiffrer, int ATailleAChiffrer);
    // False when the block does not decipher or its digest does not match; ADechiffre is then
    // untouched. ATailleDechiffre must be the block's clear size.
    bool TryDechiffrer(const void* AADechiffrer, int ATailleADechiffrer, void* ADechiffre, int ATailleDechiffre);
    void Dechiffrer(const void* AADechiffrer, int ATailleADechiffrer, void* ADechiffre, int ATailleDechiffre);
    // Deciphers a received block where it lies, for a caller whose copy of the block is its
    // own: the clear data then starts at TailleEntete. Its clear size, or -1 when the block
    // does not decipher or its digest does not match (its bytes are then left scrambled).
    // Raises EExceptionChiffrement for an inconsistent header, as TailleApresDechiffrement.
    int DechiffrerSurPlace(uint8_t* ABloc, int ATaille);
    // The same in slices, for a block so large that deciphering it and its digest at once would
    // hold a worker for long: CommencerSurPlace checks the header (raising as DechiffrerSurPlace)
    // and answers the clear size it announces; then each PoursuivreSurPlace deciphers at most
    // AAuPlus more bytes, digesting the clear ones, and answers false while bytes remain. Once
    // done, TermineSurPlace answers what DechiffrerSurPlace would have.
    int CommencerSurPlace(uint8_t* ABloc, int ATaille);
    bool PoursuivreSurPlace(size_t AAuPlus);
    int TermineSurPlace();
    // The start of a block of ATaille bytes of which only the first ALus came, its header
    // included, deciphered into AClair (ALus bytes at most): as many clear bytes as whole cipher
    // blocks came, never those of the last one (its padding). Their count, 0 when none. Nothing but
    // the header is checked (the digest needs the whole block): a look at what a block starts with,
    // to decide where the rest of it is received, never what it says. Raises as
    // TailleApresDechiffrement for an inconsistent header.
    size_t DechiffrerDebut(const uint8_t* ABloc, int ATaille, size_t ALus, uint8_t* AClair);
    // What its working block keeps between two blocks.
    size_t OctetsTravail() const { return FTravail.capacity(); }

private:
    TChiffreurAES128 FChiffreur;
    // Reused from one block to the next, unless a block far above the usual ones left it large;
    // never filled before the cipher writes it.
    std::vector<uint8_t, orv_detail::AllocateurSansInitialisation<uint8_t>> FTravail;
    // The block deciphered in slices: where it is, how far, and its digest so far.
    struct TypeTranches;
    std::unique_ptr<TypeTranches> FTranches;
};

} // namespace orv
