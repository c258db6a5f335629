/*
 * Implements the untyped part of the dictionary and the error that the typed Get methods raise.
 */
#include "tables/file/DictionnaireParametres.h"

#include "serialisation/Erreur.h"
#include "tables/file/NetException.h"

namespace orv {

void TDictionnaireParametres::Add(const QString& ANomParametre, const Ref<ICustomParametre>& AParametre)
{
    // QHash::insert would silently replace the present value, so the duplicate is refused first.
    if (FEntrees.contains(ANomParametre))
        throw EListError(SysUtils_RS_DoublonsNonAutorises());
    FEntrees.insert(ANomParametre, AParametre);
}

Ref<ICustomParametre> TDictionnaireParametres::GetParametre(const QString& ANomParametre) const
{
    // QHash::value gives a default-constructed, hence nil, reference for an absent name.
    return FEntrees.value(ANomParametre);
}

void TDictionnaireParametres::LeverNomInconnu()
{
    throw EExceptionLectureFichier(Ref<IResultat>(CreerRef<TErreur>(DictionnaireParametres_RS_NomParametreInconnu())));
}

} // namespace orv
