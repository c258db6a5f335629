#include "foundation/CryptographieMS.h"

#include "platform/Exceptions.h"

#include <mutex>

namespace {
std::mutex GVerrou;
TypeFournisseurCrypto GContexte;
}

void TSingletonCryptographieMS::Initialiser()
{
    std::lock_guard verrou(GVerrou);
    if (GContexte)
        return;
    try {
        GContexte = TFournisseurCrypto::Charger(TFournisseurCrypto::NomParDefaut);
    } catch (const ECryptoErreur&) {
        throw Exception(CryptographieMS_RS_FournisseurIntrouvable_S().replace(
            QStringLiteral("%s"), QString::fromLatin1(TFournisseurCrypto::NomParDefaut)));
    }
    InscrireFinalisation<TSingletonCryptographieMS>();
}

TypeFournisseurCrypto TSingletonCryptographieMS::GetContexte()
{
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
    // The text goes in last, so that nothing in it is taken for a placeholder.
    return QString(AMotif)
        .replace(QStringLiteral("%0:.8x"), QStringLiteral("%1").arg(ACode, 8, 16, QLatin1Char('0')).toUpper())
        .replace(QStringLiteral("%1:s"), TexteErreurCrypto(ACode));
}
