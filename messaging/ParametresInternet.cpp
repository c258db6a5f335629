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

QString TypeParametresSmtp::AdresseEnveloppeExpediteur() const
{
    for (const QString& morceau : AdresseExpediteur.split(u';'))
        if (!morceau.trimmed().isEmpty())
            return AdresseSansDelimiteurs(morceau.trimmed());
    return QString();
}

QString AdresseSansDelimiteurs(const QString& AAdresse)
{
    QString adresse = AAdresse;
    for (const QChar c : {u'"', u'<', u'>'})
        adresse.replace(c, u'_');
    return adresse;
}

} // namespace orv
