/*
 * Adds a product-name check to the reading of a user base's header, and declares one formatter
 * class for both writing and reading.
 */
#include "tables/file/NetFormattersBaseUtilisateurs.h"

#include "tables/file/NetBase.h"
#include "tables/file/NetException.h"

namespace orv {

void TNetFormatterBaseUtilisateurs::LireEnteteFichier(Ref<IErreur>& AErreur)
{
    // Must come first, since the product name is taken from FEnteteFichier afterwards.
    TNetDatabaseFormatter::LireEnteteFichier(AErreur);
    TNetBase* base = GetFichier() ? GetFichier()->GetBase() : nullptr;
    const QString produit = FEnteteFichier.VersionBase.NomApplication;
    // Without a file or a base there is nothing to compare with, so the name is not checked.
    if (base && !base->EstNomProduitAccepte(produit))
        throw EExceptionLectureStream(
            Ref<IResultat>(CreerRef<TErreur>(NetFormattersBaseUtilisateurs_RS_MauvaisNomProduit())));
}

void TListeNetFormatterClassBaseUtilisateurs::DeclarerClasses()
{
    FClasseParDefaut = TNetFormatterBaseUtilisateurs::Classe();
    FClassesLecture = {TNetFormatterBaseUtilisateurs::Classe()};
}

} // namespace orv
