#pragma once
// The file format of the user base: the database layout under the signature 341 (the bytes
// 55 01), for bases of kind 5, whose product name must be one the base accepts.

#include "platform/rtl/ResourceString.h"
#include "tables/file/ListeNetFormatterClass.h"
#include "tables/file/NetDatabaseFormatter.h"

namespace orv {

ORV_RESOURCESTRING(NetFormattersBaseUtilisateurs_RS_MauvaisNomProduit, u"Fichier profils avec mauvais nom de produit")

class TNetFormatterBaseUtilisateurs : public TNetDatabaseFormatter
{
    ORV_CLASSE(TNetFormatterBaseUtilisateurs, TNetDatabaseFormatter)
public:
    using TNetDatabaseFormatter::TNetDatabaseFormatter;

    static uint16_t Signature() { return 341; }
    static uint8_t GenreBase() { return 5; }

    // The headers, then the product name of the file's version checked against the base's
    // (EExceptionLectureStream).
    void LireEnteteFichier(Ref<IErreur>& AErreur) override;
};

// Writes and reads the user base's files only.
class TListeNetFormatterClassBaseUtilisateurs : public TListeNetFormatterClass
{
    ORV_CLASSE(TListeNetFormatterClassBaseUtilisateurs, TListeNetFormatterClass)
protected:
    void DeclarerClasses() override;
};

} // namespace orv
