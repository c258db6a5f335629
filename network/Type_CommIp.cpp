/*
 * Builds the texts of the network exceptions. Each constructor first fills the fields its text
 * needs, then formats them through GetTexte and stores the result as the exception's message, so a
 * field set after that point would not show in it.
 */
#include "network/Type_CommIp.h"

#include "network/UtilitairesReseau.h"
#include "platform/text/Format.h"

namespace orv {

EConversionPortImpossible::EConversionPortImpossible(const QString& APort) : FPort(APort)
{
    SetMessage(EConversionPortImpossible::GetTexte());
}

QString EConversionPortImpossible::GetTexte() const
{
    return Format(Type_CommIp_RS_ErreurConversionPortTcp(), {FPort});
}

EActivationImpossible::EActivationImpossible(TypeDefinitionProtocole AProtocole, int32_t APortNum)
    : FProtocole(AProtocole), FPortNum(APortNum)
{
    QString application;
    const bool trouvee = AProtocole == TypeDefinitionProtocole::UDP ? GetApplicationSurPortUdp(APortNum, application)
                                                                    : GetApplicationSurPortTcp(APortNum, application);
    // The lookup comes before SetMessage because the text depends on it: FApplication left empty
    // makes GetTexte choose the general wording.
    if (trouvee)
        FApplication = application;
    SetMessage(EActivationImpossible::GetTexte());
}

QString EActivationImpossible::GetTexte() const
{
    const QString protocole =
        FProtocole == TypeDefinitionProtocole::UDP ? QStringLiteral("UDP") : QStringLiteral("TCP");
    if (!FApplication.isEmpty())
        return Format(Type_CommIp_RS_ErreurActivationIpPrecis(), {protocole, FPortNum, FApplication});
    return Format(Type_CommIp_RS_ErreurActivationIpStandard(), {protocole, FPortNum});
}

EErreurReseau::EErreurReseau(int32_t AErreur, const QString& AAdresse) : FCodeErreur(AErreur), FAdrDistant(AAdresse)
{
    SetMessage(EErreurReseau::GetTexte());
}

QString EErreurReseau::GetTexte() const
{
    return Format(Type_CommIp_RS_ErreurReseauFormat(), {Format(QStringLiteral("(%d)"), {FCodeErreur}), FAdrDistant});
}

} // namespace orv
