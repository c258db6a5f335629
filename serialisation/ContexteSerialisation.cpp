/*
 * Keeps two dictionaries by name, one of plain object pointers and one of counted interfaces, and
 * raises EListError when a name asked for is absent. Setting null removes the name, so a lookup
 * that succeeds answers something non-null.
 */
#include "serialisation/ContexteSerialisation.h"

namespace orv {

namespace {
template <class V>
V Trouver(const QHash<QString, V>& ADictionnaire, const QString& ANom)
{
    auto trouve = ADictionnaire.constFind(ANom);
    if (trouve == ADictionnaire.cend())
        throw EListError(SysUtils_RS_ElementIntrouvable());
    return *trouve;
}
} // namespace

TObject* TContexteSerialisation::GetObjetNomme(const QString& ANom)
{
    return Trouver(FObjets, ANom);
}

void TContexteSerialisation::SetObjetNomme(const QString& ANom, TObject* AObjet)
{
    if (AObjet)
        FObjets.insert(ANom, AObjet);
    else
        FObjets.remove(ANom);
}

Ref<IInterface> TContexteSerialisation::GetInterfaceNommee(const QString& ANom)
{
    return Trouver(FInterfaces, ANom);
}

void TContexteSerialisation::SetInterfaceNommee(const QString& ANom, IInterface* AInterface)
{
    // Replacing or removing a name drops the reference held on the previous interface.
    if (AInterface)
        FInterfaces.insert(ANom, Ref<IInterface>(AInterface));
    else
        FInterfaces.remove(ANom);
}

} // namespace orv
