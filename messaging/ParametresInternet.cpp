#include "messaging/ParametresInternet.h"

#include "foundation/AdresseEMail.h"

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

QString TypeParametresSmtp::AdresseEnveloppeExpediteur() const
{
    // Read by the mailbox grammar; an entry that does not read as one address goes whole, for the
    // client to refuse with its reason.
    const QStringList entrees = DecouperListeAdressesEMail(AdresseExpediteur);
    if (entrees.isEmpty())
        return QString();
    const TypeAdresseEMailLue lue = LireAdresseEMail(entrees.front());
    return lue.Valide() ? lue.Adresse : entrees.front();
}

} // namespace orv
