#pragma once
// The formatter that knows the sections of a database file: the file header and the base
// header, the "PARAM" section, one "DATA" section per data item, then the "CMD" sections of the
// modification commands committed since the last full write. Every value is little-endian, a
// string is a 32-bit byte count followed by its UTF-8 bytes, and nothing is padded.
//
// A CMD section: the string "CMD", a 32-bit size C, then C bytes: the command written as an
// object in the command-file scope, under its alias ("MA", "MP", "NO") in place of its class
// name.

#include "foundation/ChaineCourte.h"
#include "foundation/Type_NetVersion.h"
#include "platform/rtl/ResourceString.h"
#include "tables/file/NetFormatter.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(NetDatabaseFormatter_RS_LireCommandeErreurChargement, u"LireCommande %s : Erreur chargement")
ORV_RESOURCESTRING(NetDatabaseFormatter_RS_LireEnteteErreurChargement, u"LireEnteteFichier %s : Erreur chargement")
ORV_RESOURCESTRING(NetDatabaseFormatter_RS_IdentifiantTropLong, u"Identifiant de base de %d caractères (%d au plus)")
ORV_RESOURCESTRING(NetDatabaseFormatter_RS_TailleParametres, u"Paramètres de base de %d octets (%d restent)")
ORV_RESOURCESTRING(NetDatabaseFormatter_RS_NombreTablesDifferent,
                   u"Nombre de tables lues inférieur au nombre de tables écrites")
ORV_RESOURCESTRING(NetDatabaseFormatter_RS_SectionDonneeIncomplete, u"Section de données incomplète dans %s")
ORV_RESOURCESTRING(NetDatabaseFormatter_RS_TailleNetDonneeIncorrecte,
                   u"Taille incorrecte de la netdonnee %s : %d octets annoncés, %d restent")
ORV_RESOURCESTRING(NetDatabaseFormatter_RS_NetDonneeInconnue,
                   u"La netdonnee %s est écrite dans le fichier mais n'est plus connue (peut-être normal)")
ORV_RESOURCESTRING(NetDatabaseFormatter_RS_TailleNetDonneeDifferente,
                   u"Différence de taille écrite et lue de la netdonnee %s")

class TNetBase;

// The reading of a file into a skeleton of its sections.
struct INetFormatterMonoFichier : IInterface
{
    static constexpr TGUID IID = "{D8AE344D-0C41-4DD1-A594-E9D5D837969B}"_guid;

protected:
    ~INetFormatterMonoFichier() = default;
};

// The first 276 bytes of the file, written and read as one raw block.
struct TypeEnteteNetFichier
{
    // The formatter class's signature.
    uint16_t Signature = 0;
    uint8_t VersionFichier = 0;
    uint8_t SousVersionFichier = 0;
    TypeNetVersion VersionBase;
};
static_assert(std::is_standard_layout_v<TypeEnteteNetFichier> && std::is_trivially_copyable_v<TypeEnteteNetFichier>);
static_assert(sizeof(TypeEnteteNetFichier) == 276);
static_assert(offsetof(TypeEnteteNetFichier, VersionFichier) == 2);
static_assert(offsetof(TypeEnteteNetFichier, SousVersionFichier) == 3);
static_assert(offsetof(TypeEnteteNetFichier, VersionBase) == 4);

// The 48 raw bytes that follow it when the formatter class manages a base header.
struct TypeEnteteNetBase
{
    // The number of data items registered with the base when written.
    int32_t NombreNetDonnees = 0;
    // The base's header flags.
    int32_t Flags = 0;
    // The base's identifier: a GUID in braces (38 characters).
    TypeChaineCourteAnsi<39> IdentifiantBase;

    // The field has room for one character more than an identifier may hold.
    static constexpr int LongueurMaxIdentifiant = 38;
};
static_assert(std::is_standard_layout_v<TypeEnteteNetBase> && std::is_trivially_copyable_v<TypeEnteteNetBase>);
static_assert(sizeof(TypeEnteteNetBase) == 48);
static_assert(offsetof(TypeEnteteNetBase, Flags) == 4);
static_assert(offsetof(TypeEnteteNetBase, IdentifiantBase) == 8);

// What precedes a data item in its section.
struct TypeEnteteNetDonnee
{
    QString NomDonnee;
    QString NomDeLaClasse;
};

// A map of a database file: its two headers and, for each section, where it starts, how long it
// is and what kind it is. With it, chosen sections of a file are copied byte for byte into
// another stream without deserialising anything (a base sent without some of its data items).
enum class TypeGenreElementSquelette : uint8_t {
    GES_EnteteNetFichier = 0,
    GES_EnteteNetBase = 1,
    GES_ParametresBase = 2,
    GES_NetDonnee = 3,
    GES_Commandes = 4,
};

// A set of kinds: bit n for the kind of value n. The empty set stands for every kind.
class TypeGenresElementSquelette
{
public:
    TypeGenresElementSquelette() = default;
    TypeGenresElementSquelette(std::initializer_list<TypeGenreElementSquelette> AGenres)
    {
        for (TypeGenreElementSquelette genre : AGenres)
            FBits |= Bit(genre);
    }
    bool EstVide() const { return FBits == 0; }
    bool Contient(TypeGenreElementSquelette AGenre) const { return (FBits & Bit(AGenre)) != 0; }
    // Whether AGenre is chosen, an empty set choosing every kind.
    bool Retient(TypeGenreElementSquelette AGenre) const { return EstVide() || Contient(AGenre); }

private:
    static uint8_t Bit(TypeGenreElementSquelette AGenre) { return uint8_t(1u << uint8_t(AGenre)); }
    uint8_t FBits = 0;
};

class TElementSquelette
{
public:
    TElementSquelette(const QString& ANom, TypeGenreElementSquelette AGenre, int64_t ADebut, int64_t ATaille)
        : FDebut(ADebut), FTaille(ATaille), FNom(ANom), FGenre(AGenre)
    {}

    int64_t GetDebut() const { return FDebut; }
    int64_t GetTaille() const { return FTaille; }
    const QString& GetNom() const { return FNom; }
    TypeGenreElementSquelette GetGenre() const { return FGenre; }

private:
    friend class TConstructeurSquelette;
    // The position of the section's first byte in the file.
    int64_t FDebut;
    int64_t FTaille;
    QString FNom;
    TypeGenreElementSquelette FGenre;
};

class TSqueletteNetFichier
{
public:
    // The number of elements whose kind is in AGenres, or of all of them when AGenres is empty.
    int GetNombreElements(const TypeGenresElementSquelette& AGenres = {}) const;
    void AjouterElement(std::unique_ptr<TElementSquelette> AElement);
    const TElementSquelette& GetElement(int APosition) const;

    const TypeEnteteNetFichier& GetEnteteNetFichier() const { return FEnteteNetFichier; }
    bool GetGestionEnteteNetBase() const { return FGestionEnteteNetBase; }
    const TypeEnteteNetBase& GetEnteteNetBase() const { return FEnteteNetBase; }

private:
    friend class TConstructeurSquelette;
    TypeEnteteNetFichier FEnteteNetFichier;
    // The file has the 48-byte base header.
    bool FGestionEnteteNetBase = false;
    TypeEnteteNetBase FEnteteNetBase;
    std::vector<std::unique_ptr<TElementSquelette>> FElementsSquelette;
};

// Fills a skeleton from the section headers the database formatter reads.
class TConstructeurSquelette
{
public:
    explicit TConstructeurSquelette(TSqueletteNetFichier* ASquelette) : FSquelette(ASquelette) {}

    // Where the section about to be read begins (its "DATA" or "CMD" string).
    void SetPositionSignature(int64_t APosition) { FPositionSignature = APosition; }

    void GererEnteteFichier(const TypeEnteteNetFichier& AEnteteFichier, bool AGestionEnteteNetBase,
                            const TypeEnteteNetBase& AEnteteNetBase);
    // ATailleEntete covers the "PARAM" string and the size field; the stream moves over the
    // ATaille bytes of the parameters.
    void GererParametresBase(IFormatter* AFormateur, int64_t ADebut, int64_t ATailleEntete, int64_t ATaille);
    // APositionEntete is the position after the "DATA" string; ATailleEntete covers the name,
    // the class name and the size field. The stream moves over the item's bytes.
    void GererNetDonnee(IFormatter* AFormateur, const QString& ANomDonnee, int64_t APositionEntete,
                        int64_t ATailleEntete, int64_t ATailleNetDonnee);
    // Every CMD section lengthens the one "COMMANDES" element.
    void GererCommande(IFormatter* AFormateur, int64_t APositionEntete, int64_t ATailleEntete, int64_t ATailleCommande);

private:
    TSqueletteNetFichier* FSquelette;
    int64_t FPositionSignature = 0;
    TElementSquelette* FElementCommandes = nullptr;
};

class TNetDatabaseFormatter : public TNetFormatter, public INetFormatterMonoFichier
{
    ORV_CLASSE(TNetDatabaseFormatter, TNetFormatter)
    ORV_INTERFACES(TNetFormatter, INetFormatterMonoFichier)
public:
    // Class operations of the database formatter classes.
    struct TableClasse : TNetFormatter::TableClasse
    {
        uint16_t (*Signature)() = nullptr;
        bool (*AvecEnteteBase)() = nullptr;
        TypeClasseFormatSerialisation (*FormatCommandes)() = nullptr;
    };
    template <class C>
    static const TTableClasse* TableDe()
    {
        return TableRemplie<TableClasse, C>(&RemplirTable<C>);
    }
    template <class C>
    static void RemplirTable(TableClasse& ATable)
    {
        TNetFormatter::RemplirTable<C>(ATable);
        ATable.Signature = &C::Signature;
        ATable.AvecEnteteBase = &C::AvecEnteteBase;
        ATable.FormatCommandes = &C::FormatCommandes;
        // A class recognises its files by its own signature unless it says otherwise.
        if constexpr (&C::AccepteFichier == &TNetDatabaseFormatter::AccepteFichier)
            ATable.AccepteFichier = &AccepteSignatureDe<C>;
    }

    // Over the open file of AFichier (see TNetFormatter).
    TNetDatabaseFormatter(IFichierNetBase* AFichier, const TEncoding* AEncodageFichier);
    // Over the stream of another formatter.
    explicit TNetDatabaseFormatter(IFormatter* AFormateur);

    // The file's first 16-bit word is the class's signature.
    static bool AccepteFichier(uint16_t ASignature, const QString& AExtension, IFormatter* AFormateur)
    {
        return AccepteSignatureDe<TNetDatabaseFormatter>(ASignature, AExtension, AFormateur);
    }
    static bool AvecEnteteBase() { return true; }
    static uint16_t Signature() { return 0; }
    static TypeClasseFormatSerialisation FormatCommandes() { return TFSFichierCommandes::Classe(); }

    // The class operations through a class reference (this class or a descendant).
    static uint16_t SignatureDe(TClass AClasse);
    static bool AvecEnteteBaseDe(TClass AClasse);
    static TypeClasseFormatSerialisation FormatCommandesDe(TClass AClasse);

    // Reads the file header, the base header of the file's version (1.0: the count alone; 1.1:
    // the count and the identifier; later: the count, the flags and the identifier) and the
    // parameters; the base takes the identifier, the flags and the version (and, read from a
    // stream, is emptied). Anything short, oversized or out of place raises
    // EExceptionLectureStream "LireEnteteFichier %s : Erreur chargement" (the file's name).
    void LireEnteteFichier(Ref<IErreur>& AErreur) override;
    // The next section is a DATA section. Otherwise the position is left where it was and, with
    // a base header, the items read must be as many as the header counts
    // (EExceptionLectureStream).
    bool EstSectionDonnee() override;
    // One DATA section, read by the base's item of its name; a name the base does not know is
    // passed over with an error, the read going on. A size that is negative or beyond the end,
    // or that the item does not read exactly, raises EExceptionLectureStream.
    void LireNetDonnee(TCustomNetDonnee*& ADonnee, Ref<IErreur>& AErreur) override;
    // The file header of version 1.2, the base header and the parameters. A failed write raises
    // EExceptionEcritureFichier.
    void EcrireEnteteFichier(Ref<IErreur>& AErreur) override;
    // One DATA section: the item's name and class name, then the item in the scope TFSTout.
    void EcrireNetDonnee(TCustomNetDonnee* ADonnee, Ref<IErreur>& AErreur) override;
    // The same section in two steps, for an item whose content is written a piece at a time:
    // the names and a size placeholder, whose position is answered; then, once the content
    // follows, the size written in that place, the position left at the end. A failed write
    // raises EExceptionEcritureFichier.
    int64_t OuvrirNetDonnee(TCustomNetDonnee* ADonnee);
    void FermerNetDonnee(int64_t APositionTaille);
    // The version and kind of base of the file the stream holds, from its first 276 bytes; 1, or
    // -1 on any failure. The position is kept.
    int32_t LireVersionFichier(TypeVersion& AVersion, uint8_t& AGenre) override;

    // A command class is written under its alias, and an alias read stands for its class.
    int32_t EcrireMetaInfo(IMetaInfo* AMetaInfo) override;
    int32_t LireMetaInfo(Ref<IMetaInfo>& AMetaInfo) override;

    // The next section is a CMD section; otherwise the position is left where it was.
    bool EstSectionCommande() override;
    // Reads one CMD section; the command belongs to the caller. A size that is negative or
    // beyond the end of the stream, a section that is not exactly one command of C bytes, or a
    // command that cannot be read raises EExceptionLectureStream "LireCommande %s : Erreur
    // chargement" (the file's name) before anything else is read or kept; the error of the
    // failure lies under it. Nothing is answered in AErreur.
    void LireCommande(TCommandeModification*& ACommande, Ref<IErreur>& AErreur) override;
    // Appends one CMD section at the end of the stream. Any failure raises
    // EExceptionEcritureCommande, and the stream is cut back to where the section began.
    void EcrireCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur) override;

    // The map of the sections of the stream, read from its start without deserialising anything
    // nor touching the base; the position is kept. A file that cannot be read fails as a read
    // would (EExceptionLectureStream).
    std::unique_ptr<TSqueletteNetFichier> ConstruireSquelette();
    // Copies the chosen sections of ASkeleton (every kind when AGenres is empty) from this
    // formatter's stream into ADestination's, leaving out the data items named in ANomsExclus;
    // the base header counts the data items copied. This formatter's position is kept; a failed
    // write or a short copy raises EExceptionEcritureFichier.
    void EcrireSquelette(const TSqueletteNetFichier& ASquelette, IFormatter* ADestination,
                         const TypeGenresElementSquelette& AGenres, const QStringList& ANomsExclus);

protected:
    // The file's name; empty for a formatter made over another formatter.
    QString NomFichier() const;
    // The database of the file; nil for a formatter made over another formatter.
    TNetBase* BaseDuFichier() const;

    TypeEnteteNetFichier FEnteteFichier;
    TypeEnteteNetBase FEnteteBase;
    int32_t FNombreNetDonneesLues = 0;
    // While a skeleton is built: the section reads feed it instead of the base.
    TConstructeurSquelette* FConstructeur = nullptr;

private:
    template <class C>
    static bool AccepteSignatureDe(uint16_t ASignature, const QString&, IFormatter*)
    {
        return ASignature == C::Signature();
    }

    // Whether a string equal to AMarqueur comes next: it is then passed over; otherwise the
    // position is left where it was.
    bool EstSection(const QString& AMarqueur);
    // Writes a 32-bit size placeholder, then AContenu, then the number of bytes AContenu wrote
    // in the placeholder's place, the position ending after the content. The size is written
    // also when AContenu raises, before the failure goes on; a failed placeholder, seek or size
    // raises EExceptionEcritureFichier.
    void EcrireAvecTaille(const std::function<void()>& AContenu);
    void EcrireNomsNetDonnee(TCustomNetDonnee* ADonnee);
    // The size of what follows APosition's placeholder written there, the position left at the end.
    void EcrireTailleA(int64_t APosition);
};

} // namespace orv
