#include "admin/messagerie/model/SaisieServeurSmtp.h"

#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

namespace orv {

namespace {

// Blanks and control characters at both ends, as the server's edit is read.
QString SansBlancsServeurSmtp(const QString& ATexte)
{
    qsizetype debut = 0;
    qsizetype fin = ATexte.size();
    while (debut < fin && ATexte.at(debut).unicode() <= 0x20)
        ++debut;
    while (fin > debut && ATexte.at(fin - 1).unicode() <= 0x20)
        --fin;
    return ATexte.mid(debut, fin - debut);
}

bool LirePortServeurSmtp(const QString& ATexte, uint16_t& APort)
{
    bool ok = false;
    const uint port = SansBlancsServeurSmtp(ATexte).toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return false;
    APort = uint16_t(port);
    return true;
}

} // namespace

TypeSaisieServeurSmtp SaisieDepuisParametres(const TypeParametresSmtp& AParametres)
{
    TypeSaisieServeurSmtp saisie;
    saisie.NomServeur = AParametres.NomServeur;
    saisie.Port = QString::number(AParametres.PortTcpServeur);
    saisie.AvecAuthentification = AParametres.AvecAuthentification;
    if (AParametres.AvecAuthentification) {
        try {
            saisie.NomCompte = AParametres.Identifiant.GetEnClair();
            saisie.MotDePasse = AParametres.MotDePasse.GetEnClair();
        } catch (const std::exception&) {
            saisie.NomCompte.clear();
            saisie.MotDePasse.clear();
        }
    }
    if (AParametres.IgnorerStartTls)
        saisie.ModeTLS = TypeModeTLS::mtSansChiffrement;
    else if (AParametres.TLSImplicite)
        saisie.ModeTLS = TypeModeTLS::mtImplicite;
    else
        saisie.ModeTLS = TypeModeTLS::mtExplicite;
    saisie.TimeoutSecondes = int(AParametres.TimeOut / 1000);
    return saisie;
}

TypeParametresSmtp ParametresDepuisSaisie(const TypeSaisieServeurSmtp& ASaisie)
{
    TypeParametresSmtp parametres = ParametresSmtpParDefaut;
    parametres.NomServeur = SansBlancsServeurSmtp(ASaisie.NomServeur);
    if (!LirePortServeurSmtp(ASaisie.Port, parametres.PortTcpServeur))
        throw EConvertError(FrameParametresMessagerie_RS_PortInvalide());
    parametres.AvecAuthentification = ASaisie.AvecAuthentification;
    parametres.Identifiant.SetEnClair(ASaisie.NomCompte);
    parametres.Identifiant.FModeComparaison = ModeComparaisonExact;
    parametres.MotDePasse.SetEnClair(ASaisie.MotDePasse);
    parametres.TLSImplicite = ASaisie.ModeTLS == TypeModeTLS::mtImplicite;
    parametres.IgnorerStartTls = ASaisie.ModeTLS == TypeModeTLS::mtSansChiffrement;
    parametres.TimeOut = uint32_t(std::max(0, ASaisie.TimeoutSecondes)) * 1000;
    return parametres;
}

TypeValidationParametresInternet ValiderSaisieServeurSmtp(TypeSaisieServeurSmtp& ASaisie)
{
    using C = TypeChampParametresInternet;
    if (SansBlancsServeurSmtp(ASaisie.Port).isEmpty())
        ASaisie.Port = QString::number(ParametresSmtpParDefaut.PortTcpServeur);
    uint16_t port = 0;
    if (!LirePortServeurSmtp(ASaisie.Port, port))
        return {C::cpiPort, FrameParametresMessagerie_RS_PortInvalide()};
    if (SansBlancsServeurSmtp(ASaisie.NomServeur).isEmpty())
        return {C::cpiNomServeur, FrameParametresMessagerie_RS_ServeurVide()};
    if (ASaisie.AvecAuthentification && ASaisie.NomCompte.isEmpty())
        return {C::cpiNomCompte, FrameParametresMessagerie_RS_IdentifiantVide()};
    return {};
}

QString TexteTimeoutSecondes(int ASecondes)
{
    return Format(FrameParametresMessagerie_RS_Secondes_D(), {ASecondes});
}

bool MemePartieServeur(const TypeParametresSmtp& AGauche, const TypeParametresSmtp& ADroite)
{
    return AGauche.NomServeur == ADroite.NomServeur && AGauche.PortTcpServeur == ADroite.PortTcpServeur &&
           AGauche.AvecAuthentification == ADroite.AvecAuthentification &&
           AGauche.Identifiant.MemeValeurQue(ADroite.Identifiant) &&
           AGauche.MotDePasse.MemeValeurQue(ADroite.MotDePasse) && AGauche.TLSImplicite == ADroite.TLSImplicite &&
           AGauche.IgnorerStartTls == ADroite.IgnorerStartTls && AGauche.TimeOut == ADroite.TimeOut;
}

} // namespace orv
