/*
 * Turns a declaration class into a plain routine pointer when the attribute is built, so reading
 * the attribute needs no virtual call.
 */
#include "serialisation/AttributsRTTI.h"

#include "serialisation/BaseComparer.h"
#include "serialisation/BaseSerializer.h"

namespace orv {

DefaultComparer::DefaultComparer(TClassComparerDecl ADeclComparateur)
    : FComparateur_(ADeclComparateur->GetComparateur())
{}

DefaultSerializer::DefaultSerializer(TClassSerializerDecl ADeclSerializer)
    : FSerialiseur_(ADeclSerializer->GetSerialiseur())
{}

} // namespace orv
