/*
 * Lets the compact text type be compared, serialised and turned to and from text, each by way of
 * its QString form. The list of type attributes at the end hands out the three declarations that
 * lead to these routines.
 */
#include "serialisation/RoutinesTexteCompact.h"

#include "platform/text/Collation.h"
#include "serialisation/I_Formatter.h"

namespace orv {

int TComparerTexteCompact::ComparerTexteCompact(const void* A, const void* B)
{
    const auto& gauche = *static_cast<const TTexteCompact*>(A);
    const auto& droite = *static_cast<const TTexteCompact*>(B);
    // Equal values are settled here without building either text. Two values that differ may still
    // compare as 0 below, since case is ignored there.
    if (gauche == droite)
        return 0;
    return CompareStringLocale(gauche.Texte(), droite.Texte(), NORM_IGNORECASE);
}

int32_t TSerializerTexteCompact::SerialiserTexteCompact(TypeModeSerialisation AMode, void* AContenu,
                                                        IFormatterTypesSimples* AFormateur)
{
    return SerialiserParTexte<TTexteCompact, &TTexteCompact::Lu>(AMode, AContenu, AFormateur);
}

QString TStringReprTexteCompact::ToStringRepr(const void* AContenu) const
{
    return static_cast<const TTexteCompact*>(AContenu)->Texte();
}

bool TStringReprTexteCompact::FromStrinRepr(void* AContenu, const QString& ARepr) const
{
    *static_cast<TTexteCompact*>(AContenu) = ARepr;
    return true;
}

std::vector<const TCustomAttribute*> AttributsType<TTexteCompact>::Liste()
{
    // Static because the list returned holds their addresses, which must stay valid after the
    // call.
    static const DefaultComparer comparateur(ClasseDecl<TComparerTexteCompact>());
    static const DefaultSerializer serialiseur(ClasseDecl<TSerializerTexteCompact>());
    static const DefaultStringRepr representation(ClasseDecl<TStringReprTexteCompact>());
    return {&comparateur, &serialiseur, &representation};
}

} // namespace orv
