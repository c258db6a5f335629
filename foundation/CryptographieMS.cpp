/*
 * Keeps one provider in a mutex-guarded variable: the first request loads it and signs the class
 * up for finalisation, later ones hand out the same shared pointer, and Finaliser empties the
 * variable so that the next request loads again.
 */
#include "foundation/CryptographieMS.h"

#include "platform/text/Format.h"

#include "platform/rtl/Exceptions.h"

#include <mutex>

namespace orv {

namespace {
std::mutex GVerrou;
TypeFournisseurCrypto GContexte;
} // namespace

void TSingletonCryptographieMS::Initialiser()
{
    std::lock_guard verrou(GVerrou);
    if (GContexte)
        return;
    try {
        GContexte = TFournisseurCrypto::Charger(TFournisseurCrypto::NomParDefaut);
    } catch (const ECryptoErreur&) {
        throw Exception(Format(CryptographieMS_RS_FournisseurIntrouvable_S(), {TFournisseurCrypto::NomParDefaut}));
    }
    InscrireFinalisation<TSingletonCryptographieMS>();
}

TypeFournisseurCrypto TSingletonCryptographieMS::GetContexte()
{
    // Called before the lock below is taken, because Initialiser locks the same non-recursive
    // mutex and would deadlock.
    Initialiser();
    std::lock_guard verrou(GVerrou);
    return GContexte;
}

void TSingletonCryptographieMS::Finaliser()
{
    std::lock_guard verrou(GVerrou);
    GContexte.reset();
}

bool TSingletonCryptographieMS::EstInitialise()
{
    std::lock_guard verrou(GVerrou);
    return GContexte != nullptr;
}

QString MessageEchecCrypto(const QString& AMotif, uint32_t ACode)
{
    return Format(AMotif, {ACode, TexteErreurCrypto(ACode)});
}

} // namespace orv
