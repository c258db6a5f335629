#include "network/Type_CommIp.h"

#include "network/UtilitairesReseau.h"
#include "platform/text/Format.h"

namespace orv {

EConversionPortImpossible::EConversionPortImpossible(const QString& aPort) : FPort(aPort)
{
    SetMessage(EConversionPortImpossible::GetTexte());
}

QString EConversionPortImpossible::GetTexte() const
{
    return Format(Type_CommIp_RS_ErreurConversionPortTcp(), {FPort});
}

EActivationImpossible::EActivationImpossible(TypeDefinitionProtocole aProtocole, int32_t aPortNum)
    : FProtocole(aProtocole), FPortNum(aPortNum)
{
    QString application;
    const bool trouvee = aProtocole == TypeDefinitionProtocole::UDP ? GetApplicationSurPortUdp(aPortNum, application)
                                                                    : GetApplicationSurPortTcp(aPortNum, application);
    if (trouvee)
        FApplication = application;
    SetMessage(EActivationImpossible::GetTexte());
}

QString EActivationImpossible::GetTexte() const
{
    const QString protocole = FProtocole == TypeDefinitionProtocole::UDP ? QStringLiteral("UDP") : QStringLiteral("TCP");
    if (!FApplication.isEmpty())
        return Format(Type_CommIp_RS_ErreurActivationIpPrecis(), {protocole, FPortNum, FApplication});
    return Format(Type_CommIp_RS_ErreurActivationIpStandard(), {protocole, FPortNum});
}

EErreurReseau::EErreurReseau(int32_t aErreur, const QString& aAdresse) : FCodeErreur(aErreur), FAdrDistant(aAdresse)
{
    SetMessage(EErreurReseau::GetTexte());
}

QString EErreurReseau::GetTexte() const
{
    return Format(Type_CommIp_RS_ErreurReseauFormat(), {Format(QStringLiteral("(%d)"), {FCodeErreur}), FAdrDistant});
}

} // namespace orv
