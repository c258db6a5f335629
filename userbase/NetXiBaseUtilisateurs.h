#pragma once
// The table items of the user base's file. Each one writes the database's file after a change
// made outside a transaction (a change inside one is written at its outermost commit), but only
// when the change touched what the file stores: a server's state is not stored, so reporting it
// writes nothing.
//
// The state block carries what the file does not: behind a base sent in a stream, each table
// writes a marker and its article count, the server tables one (ident, state) pair per article.

#include "platform/rtl/ResourceString.h"
#include "tables/file/NetException.h"
#include "tables/file/NetXiTrans.h"
#include "tables/memory/Xi.h"
#include "tables/memory/XiCS.h"

#include <vector>

namespace orv {

ORV_RESOURCESTRING(NetXiBaseUtilisateurs_RS_Decalage, u"décalage")
ORV_RESOURCESTRING(NetXiBaseUtilisateurs_RS_DecalageNombreArticles, u"décalage entre nombre d'articles")
ORV_RESOURCESTRING(NetXiBaseUtilisateurs_RS_EtatServeurInvalide, u"État de serveur invalide : %d")
ORV_RESOURCESTRING(NetXiBaseUtilisateurs_RS_ErreurConversionDeserialisation, u"Erreur conversion déserialisation %s")
ORV_RESOURCESTRING(NetXiBaseUtilisateurs_RS_ErreurConversionSerialisation, u"Erreur conversion sérialisation %s")
ORV_RESOURCESTRING(NetXiBaseUtilisateurs_RS_TableObsolete, u"Table obsolète et supprimée")
ORV_RESOURCESTRING(NetXiBaseUtilisateurs_RS_DetailIdent, u"%s - IDENT = %d")
ORV_RESOURCESTRING(NetXiBaseUtilisateurs_RS_DetailNumero, u"%s - Numero = %d")
ORV_RESOURCESTRING(NetXiBaseUtilisateurs_RS_ArticleInexistant, u"Article inexistant %s")
ORV_RESOURCESTRING(NetXiBaseUtilisateurs_RS_ValeurInvalide, u"Valeur invalide du champ %s : %d")
ORV_RESOURCESTRING(NetXiBaseUtilisateurs_RS_ValeurChiffreeInvalide, u"Valeur chiffrée invalide du champ %s")

class TBaseXiUTI;
struct IInterventionsBaseUtilisateurs;

// What the user base's database does for its table items; the database implements it.
struct IEcritureBaseUtilisateurs
{
    // What the file stores has changed since it was last written.
    virtual void MarquerModifiee() = 0;
    // The automatic write after a change: when the base is open, no transaction runs and no read
    // is under way, a changed base is written. A failed write raises.
    virtual void EcrireApresOperation() = 0;
    // Nil when the database has none.
    virtual IInterventionsBaseUtilisateurs* GetInterventions() = 0;
    // An article command of the file's tail was replayed.
    virtual void SignalerRejeu() = 0;
    // The profile servers of an older file kept so far become data servers.
    virtual void ConvertirProfilsServeurs() = 0;

protected:
    ~IEcritureBaseUtilisateurs() = default;
};

// The marker in front of each table's state block.
inline constexpr int32_t MarqueurEtatsBaseUtilisateurs = 0x01020304;

class TNetXiBaseUtilisateurs : public TNetXiTrans
{
    ORV_CLASSE(TNetXiBaseUtilisateurs, TNetXiTrans)
public:
    using TNetXiTrans::TNetXiTrans;

    void AvantOperation(TypeNetCommande AGenre, uint32_t ANumeroArticle, const void* AEnregistrement) override;
    void ApresOperation(TypeNetCommande AGenre, uint32_t ANumeroArticle) override;
    // A modification that leaves the stored record as it was is not journaled: replaying it
    // would change nothing, and appending it would cost a push to the disk.
    void JournaliserModificationArticle(TypeNetCommande AGenre, uint32_t ANumeroArticle) override;
    void ExecuterCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur) override;

    // The state block: the marker, the article count, then what a table adds. Reading raises
    // Exception "décalage" for another marker and "décalage entre nombre d'articles" for another
    // count, before anything is changed.
    virtual void EcrireEtats(IFormatter* AFormateur);
    virtual void LireEtats(IFormatter* AFormateur);

    // The profile servers of an older file become data servers before any table that may
    // refer to them is read.
    void AvantLecture(Ref<IErreur>& AErreur) override;
    // The conversion errors kept while the table was read join its result.
    void ApresLecture(Ref<IErreur>& AErreur) override;
    // Those of a reading given up go.
    void OublierLectureArticles() override { FErreursConversion = nullptr; }
    // While the table's articles are read as a batch, the idents of the other tables they
    // refer to are looked up through a map of each table's idents, made at its first look-up.
    void DebutLotArticles() override;
    void FinLotArticles() noexcept override;

    TBaseXiUTI* BaseUTI() const;
    IEcritureBaseUtilisateurs* BaseEcriture() const;
    // Whether the login's sort key, made while its stored form is checked, is taken by the
    // login index as the article is created (not when the index makes its keys at the end of
    // the batch being read).
    virtual bool CleTriLoginAttendue() { return true; }

    // The conversions' helpers, shared with the older forms' readers.
    // The number of the article of ATable whose ident is AIdent. 0 stays 0 unless required; an
    // unknown ident, or 0 when required, answers False with the conversion error of this
    // table in AErreur.
    bool ResoudreIdent(TXiClientServeur_* ATable, uint32_t AIdent, bool ARequis, uint32_t& ANumero,
                       Ref<IErreur>& AErreur);
    // The same the other way, for writing.
    bool ResoudreNumero(TXiClientServeur_* ATable, uint32_t ANumero, bool ARequis, uint32_t& AIdent,
                        Ref<IErreur>& AErreur);
    // The conversion errors of this table: reading (with the stored ident) or writing (with the
    // article number).
    void ErreurDeserialisation(const QString& ADetail, uint32_t AIdent, Ref<IErreur>& AErreur);
    void ErreurSerialisation(const QString& ADetail, uint32_t ANumero, Ref<IErreur>& AErreur);

protected:
    // Whether replacing the article's record by ANouveau changes what the file stores.
    virtual bool ChangeStockage(uint32_t ANumeroArticle, const void* ANouveau);

    // AErreur kept for ApresLecture, replaced by an abandonment.
    void AbandonnerArticle(Ref<IErreur>& AErreur);

private:
    // The number of ATable's article whose ident is AIdent (not 0), as ATable->NumeroParIdent
    // answers it: through the batch's map of ATable's idents where one can be made.
    uint32_t NumeroParIdentLot(TXiClientServeur_* ATable, uint32_t AIdent);

    bool FChangementStocke = false;
    Ref<IErreur> FErreursConversion;
    // One table's idents during a batch: its article numbers by ident (0: none), or nothing
    // when the map cannot stand for its ident index (sparse idents, another index mode); the
    // table's count and last ident when it was made, to see that it did not change since.
    struct TCarteIdentsLot
    {
        TXiClientServeur_* Table = nullptr;
        std::vector<uint32_t> Numeros;
        bool Utilisable = false;
        int32_t NombreArticles = 0;
        uint32_t DernierIdent = 0;
    };
    std::vector<TCarteIdentsLot> FCartesIdents;
    bool FLotArticles = false;
};

// An item bound to the table record T and the stored record TNet. The two conversions are
// those of each concrete item; an item of an older file form converts only on reading.
template <class T, class TNet>
class TNetXiBaseUtilisateursType : public TNetXiBaseUtilisateurs
{
public:
    using TypeTable = T;
    using TypeNet = TNet;
    using TNetXiBaseUtilisateurs::TNetXiBaseUtilisateurs;

    void CreerSerialisateurTypeNet(Ref<ISerialisateurParametre>& ASerialisateur, const TypeOptionsStockageNet&) override
    {
        CreerSerialisateurParTypeInfo(TypeInfo<TNet>(), ASerialisateur);
    }
    // A failed conversion leaves the article out (the layer below would keep a record whose
    // references are lost): the article is abandoned and its error, detail included, kept for
    // the end of the table's reading. A failure to write is raised as the article's refusal.
    void ConvertirVersTable(const void* ANet, void* ATable, Ref<IErreur>& AErreur, TypeNetCommande) override
    {
        AErreur = nullptr;
        ConvertirDepuisNet(*static_cast<const TNet*>(ANet), *static_cast<T*>(ATable), AErreur);
        if (AErreur && !Supports<IAbandonLectureArticle>(AErreur.get()))
            AbandonnerArticle(AErreur);
    }
    void ConvertirVersNet(const void* ATable, void* ANet, Ref<IErreur>& AErreur, uint32_t ANumeroArticle, bool) override
    {
        AErreur = nullptr;
        ConvertirVersNet(*static_cast<const T*>(ATable), *static_cast<TNet*>(ANet), ANumeroArticle, AErreur);
        if (AErreur)
            throw EExceptionSerialisationArticle(Ref<IResultat>(AErreur));
    }

    virtual void ConvertirDepuisNet(const TNet& ANet, T& AArticle, Ref<IErreur>& AErreur) = 0;
    // An older form is never written: the current item of its table writes.
    virtual void ConvertirVersNet(const T&, TNet&, uint32_t ANumeroArticle, Ref<IErreur>& AErreur)
    {
        ErreurSerialisation(NetXiBaseUtilisateurs_RS_TableObsolete(), ANumeroArticle, AErreur);
    }

    TXiClientServeur<T>* TableType() const { return static_cast<TXiClientServeur<T>*>(Table()); }

protected:
    bool ChangeStockage(uint32_t ANumeroArticle, const void* ANouveau) override
    {
        T ancien;
        if (!TableType() || !TableType()->TryGetArticle(ANumeroArticle, ancien))
            return true;
        TNet avant{};
        TNet apres{};
        Ref<IErreur> erreurAvant;
        Ref<IErreur> erreurApres;
        ConvertirVersNet(ancien, avant, ANumeroArticle, erreurAvant);
        ConvertirVersNet(*static_cast<const T*>(ANouveau), apres, ANumeroArticle, erreurApres);
        return erreurAvant || erreurApres || !(avant == apres);
    }
};

} // namespace orv
