/*
 * Converts the server part of the mail settings between the stored record and the values of the
 * input controls, and compares two records on that part. The record keeps encryption as two flags
 * and the time-out in milliseconds, while the input has one mode and whole seconds. Reading back
 * raises on a bad port, so callers either run the check first or catch EConvertError.
 */
#include "admin/messagerie/model/SaisieServeurSmtp.h"

#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

namespace orv {

TypeSaisieServeurSmtp SaisieDepuisParametres(const TypeParametresSmtp& AParametres)
{
    TypeSaisieServeurSmtp saisie;
    saisie.NomServeur = AParametres.NomServeur;
    saisie.Port = QString::number(AParametres.PortTcpServeur);
    saisie.AvecAuthentification = AParametres.AvecAuthentification;
    if (AParametres.AvecAuthentification) {
        // If either text fails to decipher, both are cleared, so that an account name is not shown
        // without its password.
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
    // The division drops part seconds: 15500 shows as 15 and reads back as 15000.
    saisie.TimeoutSecondes = int(AParametres.TimeOut / 1000);
    return saisie;
}

TypeParametresSmtp ParametresDepuisSaisie(const TypeSaisieServeurSmtp& ASaisie)
{
    TypeParametresSmtp parametres = ParametresSmtpParDefaut;
    parametres.NomServeur = SansBlancsSaisieSmtp(ASaisie.NomServeur);
    if (!LirePortSaisieSmtp(ASaisie.Port, parametres.PortTcpServeur))
        throw EConvertError(FrameParametresMessagerie_RS_PortInvalide());
    parametres.AvecAuthentification = ASaisie.AvecAuthentification;
    parametres.Identifiant.SetEnClair(ASaisie.NomCompte);
    parametres.Identifiant.FModeComparaison = ModeComparaisonExact;
    parametres.MotDePasse.SetEnClair(ASaisie.MotDePasse);
    // Explicit TLS is the case where both flags are false, so this line and the next cover the
    // three modes.
    parametres.TLSImplicite = ASaisie.ModeTLS == TypeModeTLS::mtImplicite;
    parametres.IgnorerStartTls = ASaisie.ModeTLS == TypeModeTLS::mtSansChiffrement;
    // Negative seconds become 0 before the cast, since -1 would turn into a huge unsigned value.
    parametres.TimeOut = uint32_t(std::max(0, ASaisie.TimeoutSecondes)) * 1000;
    return parametres;
}

TypeValidationParametresInternet ValiderSaisieServeurSmtp(TypeSaisieServeurSmtp& ASaisie)
{
    return ValiderServeurSaisieSmtp(ASaisie.Port, ASaisie.NomServeur, ASaisie.AvecAuthentification, ASaisie.NomCompte);
}

QString TexteTimeoutSecondes(int ASecondes)
{
    return Format(FrameParametresMessagerie_RS_Secondes_D(), {ASecondes});
}

bool MemePartieServeur(const TypeParametresSmtp& AGauche, const TypeParametresSmtp& ADroite)
{
    // The sender fields and Confirmes are left out, so records differing only there count as the
    // same.
    return AGauche.NomServeur == ADroite.NomServeur && AGauche.PortTcpServeur == ADroite.PortTcpServeur &&
           AGauche.AvecAuthentification == ADroite.AvecAuthentification &&
           AGauche.Identifiant.MemeValeurQue(ADroite.Identifiant) &&
           AGauche.MotDePasse.MemeValeurQue(ADroite.MotDePasse) && AGauche.TLSImplicite == ADroite.TLSImplicite &&
           AGauche.IgnorerStartTls == ADroite.IgnorerStartTls && AGauche.TimeOut == ADroite.TimeOut;
}

} // namespace orv
