/*
 * Moves table records to and from a container whose memory layout comes from a serialiser.
 * Construction has two stages: the constructor sets the version, then AfterConstruction builds the
 * serialiser and the container, which the conversions need. Tables stored encrypted also get a
 * work stream, a formatter over it and an AES-128 cipher in CBC mode.
 */
#include "tables/file/NetTable.h"

#include "serialisation/SerialisationAuto.h"
#include "tables/file/ChiffrementNetTable.h"

namespace orv {

TypeChiffrementNetTable& ChiffrementNetTable()
{
    // One settings object for the whole program, created on the first call. Its key and vector
    // must be set before an encrypted table reaches AfterConstruction, which hands them to the
    // cipher.
    static TypeChiffrementNetTable reglage;
    return reglage;
}

TCustomNetTable::TCustomNetTable(TNetBase* ABase, TOpenArray<uint8_t> AVersion, const QString& ANom)
    : TCustomNetDonnee(ABase, ANom)
{
    SetVersion(AVersion);
}

TCustomNetTable::~TCustomNetTable()
{
    // The formatter goes before the stream it was built over, which it does not own.
    FFormateurTravail.reset();
    FFluxTravail.reset();
    FChiffreur.reset();
    // Null if AfterConstruction never created it. Destroying it goes through FSerialisateur, which
    // must still be alive here.
    if (FConteneur)
        DetruireConteneurNet(FConteneur);
}

void TCustomNetTable::AfterConstruction()
{
    TCustomNetDonnee::AfterConstruction();
    // The order matters: the options shape the serialiser, and the serialiser creates the
    // container.
    FOptions = GetOptionsStockage();
    CreerSerialisateurTypeNet(FSerialisateur, FOptions);
    FConteneur = CreerConteneurNet();
    if (FOptions.Chiffre) {
        FFluxTravail.reset(Creer<TMemoryStream>());
        FFormateurTravail.reset(Creer<TBinaryFormatter>(TEncoding::UTF8(), FFluxTravail.get(), false));
        const TypeChiffrementNetTable& chiffrement = ChiffrementNetTable();
        FChiffreur = std::make_unique<TChiffreurAES128>(chiffrement.Cle, TypeModeChiffrement::mcCBC);
        FChiffreur->SetVecteurInitialisation(chiffrement.VecteurInitialisation);
    }
}

TConteneurParametre* TCustomNetTable::CreerConteneurNet()
{
    return FSerialisateur->CreerConteneur(ClassName());
}

void TCustomNetTable::DetruireConteneurNet(TConteneurParametre* AConteneur)
{
    FSerialisateur->DetruireConteneur(AConteneur, true);
}

int32_t TCustomNetTable::TailleEnregistrementNet()
{
    return FSerialisateur->TailleMemoire();
}

void TCustomNetTable::ConteneurVersTable(TConteneurParametre* AConteneur, void* AEnregistrementTable,
                                         Ref<IErreur>& AErreur, TypeNetCommande AGenre)
{
    ConvertirVersTable(AConteneur->FAdresseValeur, AEnregistrementTable, AErreur, AGenre);
}

void TCustomNetTable::TableVersConteneur(const void* AEnregistrementTable, TConteneurParametre* AConteneur,
                                         Ref<IErreur>& AErreur, uint32_t ANumeroArticle, bool AComplet)
{
    // Reset first, so that a field ConvertirVersNet leaves unset does not keep a value from an
    // earlier record.
    FSerialisateur->ReinitialiserMemoire(AConteneur->FAdresseValeur, false);
    ConvertirVersNet(AEnregistrementTable, AConteneur->FAdresseValeur, AErreur, ANumeroArticle, AComplet);
}

void TCustomNetTable::CreerSerialisateurParTypeInfo(const TTypeInfo* ATypeInfo,
                                                    Ref<ISerialisateurParametre>& ASerialisateur)
{
    SerialisateurPourType(ATypeInfo, ASerialisateur);
}

} // namespace orv
