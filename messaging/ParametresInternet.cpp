#include "messaging/ParametresInternet.h"

namespace orv {

namespace {
// A record never filled holds no ciphered bytes at all, which is an empty value, not a fault.
bool ValeurVide(const TValeurChiffreeBase& AValeur)
{
    return AValeur.FValeurChiffree.isEmpty() || AValeur.GetEnClair().isEmpty();
}
} // namespace

bool TypeParametresSmtp::SontIncomplets() const
{
    if (!Confirmes || NomServeur.isEmpty() || NomExpediteur.isEmpty() || AdresseExpediteur.isEmpty() ||
        PortTcpServeur == 0)
        return true;
    if (ConserverUneCopie && AdresseDesCopies.isEmpty())
        return true;
    return AvecAuthentification && (ValeurVide(Identifiant) || ValeurVide(MotDePasse));
}

} // namespace orv
