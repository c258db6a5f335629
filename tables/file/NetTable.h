#pragma once
// The data item of one object table. A table is stored in its own record layout (the "net"
// record), which differs from the in-memory record: two converters translate between them
// (typically identifiers of referenced articles in the file, article numbers in memory). The
// item holds the serialiser of the stored layout and one stored record (its container), and,
// for ciphered tables, the buffers and the cipher each record goes through.

#include "foundation/Chiffrement.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/SerialisationGenerique.h"
#include "tables/file/NetDonnee.h"
#include "tables/file/Type_NetCommande.h"

#include <memory>

namespace orv {

// How a table is stored. Every table of this system uses the defaults; the other settings stay
// part of the format.
struct TypeOptionsStockageNet
{
    // The table's own reader and writer instead of the automatic serialiser.
    bool LectureEcritureSpecifique = false;
    // A 32-bit marker before each article.
    bool AvecMarqueur = true;
    // AES-128 ciphered records.
    bool Chiffre = false;
};

class TCustomNetTable : public TCustomNetDonnee
{
    ORV_CLASSE(TCustomNetTable, TCustomNetDonnee)
public:
    // The options, the serialiser, the container and, for a ciphered table, the buffers and
    // the cipher are made once the object is built (Creer), since they come from overrides.
    TCustomNetTable(TNetBase* ABase, TOpenArray<uint8_t> AVersion, const QString& ANom);
    ~TCustomNetTable() override;
    void AfterConstruction() override;

    virtual TypeOptionsStockageNet GetOptionsStockage() { return {}; }
    // The serialiser of the stored record type; overrides call CreerSerialisateurParTypeInfo.
    virtual void CreerSerialisateurTypeNet(Ref<ISerialisateurParametre>& ASerialisateur,
                                           const TypeOptionsStockageNet& AOptions) = 0;
    virtual void TraiterNumeroArticle(TypeNetCommande /*AGenre*/, uint32_t /*ANumeroArticle*/) {}
    virtual void TraiterCommandeArticle(TypeNetCommande /*AGenre*/, uint32_t /*ANumeroArticle*/) {}
    virtual void GetInterfaceComplementaire(Ref<IInterface>& AInterface) { AInterface = nullptr; }
    // Stored record to table record, and back, through the records' addresses. AComplet is True
    // in every call of this system.
    virtual void ConvertirVersTable(const void* AEnregistrementNet, void* AEnregistrementTable, Ref<IErreur>& AErreur,
                                    TypeNetCommande AGenre) = 0;
    virtual void ConvertirVersNet(const void* AEnregistrementTable, void* AEnregistrementNet, Ref<IErreur>& AErreur,
                                  uint32_t ANumeroArticle, bool AComplet) = 0;
    virtual int32_t NombreArticles() = 0;
    virtual void EntrerEtatBase(uint8_t /*AEtat*/) {}
    virtual void SortirEtatBase(uint8_t /*AEtat*/) {}
    virtual void NotifierTables() {}
    // Runs on each article created from a file or a replayed command.
    virtual void ApresLectureArticle(const void* /*AEnregistrementNet*/, uint32_t /*ANumeroArticle*/,
                                     Ref<IErreur>& AErreur, void* /*AEnregistrementTable*/)
    {
        AErreur = nullptr;
    }

    // A container of one stored record, freed with DetruireConteneurNet.
    TConteneurParametre* CreerConteneurNet();
    void DetruireConteneurNet(TConteneurParametre* AConteneur);
    // The size of one stored record, as the serialiser counts it.
    int32_t TailleEnregistrementNet();
    void ConteneurVersTable(TConteneurParametre* AConteneur, void* AEnregistrementTable, Ref<IErreur>& AErreur,
                            TypeNetCommande AGenre);
    // The container's record is emptied first.
    void TableVersConteneur(const void* AEnregistrementTable, TConteneurParametre* AConteneur, Ref<IErreur>& AErreur,
                            uint32_t ANumeroArticle, bool AComplet);

    // The automatic field-by-field serialiser of a record type.
    static void CreerSerialisateurParTypeInfo(const TTypeInfo* ATypeInfo, Ref<ISerialisateurParametre>& ASerialisateur);

    const TypeOptionsStockageNet& OptionsStockage() const { return FOptions; }
    const Ref<ISerialisateurParametre>& SerialisateurNet() const { return FSerialisateur; }
    TConteneurParametre* ConteneurNet() const { return FConteneur; }

protected:
    // Only for a ciphered table: the plain bytes of one record, the formatter over them, and
    // the cipher.
    TMemoryStream* FluxTravail() const { return FFluxTravail.get(); }
    TBinaryFormatter* FormateurTravail() const { return FFormateurTravail.get(); }
    TChiffreurAES128* Chiffreur() const { return FChiffreur.get(); }

private:
    TypeOptionsStockageNet FOptions;
    Ref<ISerialisateurParametre> FSerialisateur;
    TConteneurParametre* FConteneur = nullptr;
    TObjetPossede<TBinaryFormatter> FFormateurTravail;
    TObjetPossede<TMemoryStream> FFluxTravail;
    std::unique_ptr<TChiffreurAES128> FChiffreur;
};

} // namespace orv
