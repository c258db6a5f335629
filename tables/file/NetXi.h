#pragma once
// The data item that stores one client/server table in a database file, and the table's
// persistence delegate.
//
// Stored form (all integers little-endian): the table's last ident (4 bytes), the number of
// articles that follow (4 bytes), then each article in increasing ident order: the marker
// "ArTi" and the stored record, or the marker "AnEc" alone for an article whose record could
// not be produced. The stored record is the automatic serialiser's field-by-field form of the
// stored record type; with the own reader/writer option, what the table writes itself; with the
// cipher option, a 4-byte length then that many bytes of AES-128 cipher text of the plain form.
//
// While it is the table's delegate, every checked creation, modification and deletion of the
// table goes through the item, which announces the change (AvantOperation), applies it,
// journals it as a modification command and starts the work session.

#include "foundation/EnsembleCardinal.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/CompteRendu.h"
#include "tables/file/NetTable.h"
#include "tables/file/SessionDeTravail.h"
#include "tables/memory/I_PersistanceXi.h"

#include <memory>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(NetXi_RS_ErreurEcritureEntete, u"%s : Erreur écriture entête")
ORV_RESOURCESTRING(NetXi_RS_ErreurLectureEntete, u"%s : Erreur lecture entête")
ORV_RESOURCESTRING(NetXi_RS_ErreurEcritureDonnees, u"Erreur écriture données de la table %s")
ORV_RESOURCESTRING(NetXi_RS_ErreurChargement, u"LireDonnee %s : Erreur chargement")
ORV_RESOURCESTRING(NetXi_RS_ErreurConvertisseursPostTable, u"Erreur convertisseurs PostTable %s")
ORV_RESOURCESTRING(NetXi_RS_EcritureArticleInexistant, u"Demande écriture article inexistant")
ORV_RESOURCESTRING(NetXi_RS_ExceptionConversion, u"Exception = ")
ORV_RESOURCESTRING(NetXi_RS_MarqueurNonVerifie, u"%s - Canary article non vérifié (décalage ?)")
ORV_RESOURCESTRING(NetXi_RS_ArticleNonEcrit, u"%s - Article non écrit")
ORV_RESOURCESTRING(NetXi_RS_ErreurConversion, u"LireArticle %s : Erreur de convertion")
ORV_RESOURCESTRING(NetXi_RS_IdentNul, u"LireArticle %s : Ident = 0")
ORV_RESOURCESTRING(NetXi_RS_ErreurCreation, u"LireArticle %s : Erreur de création - %s")
ORV_RESOURCESTRING(NetXi_RS_TraiterCommandeErreurCreation, u"Impossible de créer un article (%s) - Erreur = %d")
ORV_RESOURCESTRING(NetXi_RS_TraiterCommandeErreurModification, u"Impossible de modifier unarticle (%s) - Erreur = %d")
ORV_RESOURCESTRING(NetXi_RS_TraiterCommandeErreurSuppression, u"Impossible de supprimer un article (%s) - Erreur = %d")
ORV_RESOURCESTRING(NetXi_RS_ArticleInexistant, u"Article inexistant %s (%s)")

class TXiClientServeur_;
class TBaseXi;
class TDictionnaireConvertisseurs;

// The markers in front of each article, as 32-bit values: the bytes "ArTi" and "AnEc".
inline constexpr uint32_t MarqueurArticleEcrit = 0x69547241;
inline constexpr uint32_t MarqueurArticleNonEcrit = 0x63456E41;

// The error a converter answers to have an article skipped without any report.
struct IAbandonLectureArticle : virtual IErreur
{
    static constexpr TGUID IID = "{4400596D-8305-4A5E-9609-E67E28546F7B}"_guid;

protected:
    ~IAbandonLectureArticle() = default;
};

class TErreurAbandonLectureArticle : public TErreur, public IAbandonLectureArticle
{
    ORV_CLASSE(TErreurAbandonLectureArticle, TErreur)
    ORV_INTERFACES(TErreur, IAbandonLectureArticle)
public:
    explicit TErreurAbandonLectureArticle(bool AAutoLiberation) : TErreur(AAutoLiberation) {}
    explicit TErreurAbandonLectureArticle(const QString& AMessage = QString()) : TErreur(AMessage) {}
};

class TNetXi : public TCustomNetTable, public IPersistanceXi
{
    ORV_CLASSE(TNetXi, TCustomNetTable)
    ORV_INTERFACES(TCustomNetTable, IPersistanceXi)
public:
    // The database makes its table items through their class reference.
    using ConstructeurVirtuel = TNetXi*(TNetBase*, TOpenArray<uint8_t>, ISessionDeTravail*, const QString&,
                                        TXiClientServeur_*, TBaseXi*);

    // ATable may be nil. Once built (Creer), the item becomes the table's delegate, unless its
    // base is a copy (option 9), whose items never take over the tables.
    TNetXi(TNetBase* ABase, TOpenArray<uint8_t> AVersion, ISessionDeTravail* ASession, const QString& ANom,
           TXiClientServeur_* ATable, TBaseXi* ABaseXi);
    ~TNetXi() override;
    void AfterConstruction() override;
    // The table gets its own changes back before the item goes.
    void BeforeDestruction() override;

    // Told before and after each change made through the delegate or a command; empty here.
    virtual void AvantOperation(TypeNetCommande AGenre, uint32_t ANumeroArticle, const void* AEnregistrement);
    virtual void ApresOperation(TypeNetCommande AGenre, uint32_t ANumeroArticle);
    // One stored record between the formatter and the container. Any failure raises
    // EExceptionLectureFichier / EExceptionEcritureFichier.
    virtual void LireEnregistrement(IFormatter* AFormateur, TConteneurParametre* AConteneur);
    virtual void EcrireEnregistrement(IFormatter* AFormateur, TConteneurParametre* AConteneur);
    // The table's own reader and writer; empty here.
    virtual void LireEnregistrementSpecifique(IFormatter* AFormateur, void* AEnregistrementNet);
    // The stored record read field after field through the formatter's own reads, where the
    // item knows its stored form: on a large table the generic serialiser's walk (a container
    // and a serialiser looked up per value) cost more than the bytes. The same reads in the same
    // order as the generic serialiser makes, so the same bytes give the same record and the same
    // damage the same failure. Asked only of a plain binary formatter, without cipher nor the
    // table's own reader; False leaves the record to the generic serialiser (here).
    virtual bool LireEnregistrementDirect(IFormatter* AFormateur, void* AEnregistrementNet);
    // Whether AEnregistrementNet is the record of the article being read, and its item's own
    // reader read it (what that reader kept beside the record belongs to it until the
    // article's conversion ends).
    bool LuDirectement(const void* AEnregistrementNet) const
    {
        return AEnregistrementNet != nullptr && AEnregistrementNet == FLuDirectement;
    }
    virtual void EcrireEnregistrementSpecifique(IFormatter* AFormateur, const void* AEnregistrementNet);
    // Records the change as a modification command; called while the article exists.
    virtual void JournaliserModificationArticle(TypeNetCommande AGenre, uint32_t ANumeroArticle) = 0;
    virtual QString MessageArticleInexistant();
    // The record a stored article is read into, before its conversion: the table's new record.
    // An item whose conversion sets every field the new record would set, and leaves out any
    // article it cannot convert whole, may start from less.
    virtual void InitialiserPourLecture(void* AEnregistrement);
    // The table's articles are read again from the first (a damaged file, read one by one
    // after all): what the item kept of the reading that is given up goes.
    virtual void OublierLectureArticles() {}
    // The table's articles are read as one batch (LireArticles) from the first call to the
    // second, which never raises: meanwhile no other table changes.
    virtual void DebutLotArticles() {}
    virtual void FinLotArticles() noexcept {}
    // Whether the item's own reader may read the records of a large batch on another thread,
    // ahead of this one, which converts and files them in the stream's order: it then always
    // answers True, and keeps what it reads beside a record (LuDirectement) in a place of that
    // record's own from PreparerLectureEnAvance to TerminerLectureEnAvance.
    virtual bool LectureEnAvancePossible() const { return false; }
    // The records the other thread reads into, each read and converted on its own; told on
    // this thread before that thread starts and after it is joined.
    virtual void PreparerLectureEnAvance(const std::vector<void*>& /*AEnregistrements*/) {}
    virtual void TerminerLectureEnAvance() noexcept {}

    // The count of the header becomes that of the articles to write, then the sequence runs.
    void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void InitialiserEnvoiPartiel() override;
    void TerminerEnvoiPartiel() override;
    void LireEntete(IFormatter* AFormateur, Ref<IErreur>& AErreur) override;
    void LireDonnee(IFormatter* AFormateur, Ref<IErreur>& AErreur) override;
    void ApresLecture(Ref<IErreur>& AErreur) override;
    void EcrireEntete(IFormatter* AFormateur, Ref<IErreur>& AErreur) override;
    void EcrireDonnee(IFormatter* AFormateur, Ref<IErreur>& AErreur) override;
    QString NomClasseContenu() override;
    int32_t NombreArticles() override;

    // IPersistanceXi: a refusal raises its result (Lever).
    uint32_t CreerArticle(void* AEnregistrement) override;
    bool ModifierArticle(uint32_t ANumeroArticle, const void* AEnregistrement) override;
    bool SupprimerArticle(uint32_t ANumeroArticle) override;
    QString GetNom() override { return TCustomNetDonnee::GetNom(); }

    // TraiterNumeroArticle and AvantOperation, their exceptions dropped.
    void SignalerArticle(TypeNetCommande AGenre, uint32_t ANumeroArticle);
    void SignalerAvantOperation(TypeNetCommande AGenre, uint32_t ANumeroArticle, const void* AEnregistrement);

    // One article of the stream.
    void LireArticle(IFormatter* AFormateur, Ref<IErreur>& AErreur);
    // The table's articles as one batch; with AUniciteDifferee, false when the batch's end
    // refused articles (the table then holds the others).
    bool LireArticles(IFormatter* AFormateur, bool AUniciteDifferee, Ref<IErreur>& AErreur);
    void EcrireArticle(IFormatter* AFormateur, uint32_t ANumeroArticle, Ref<IErreur>& AErreur);
    // The same through AConteneur (one of CreerConteneurNet) rather than the table's own, which
    // the change under way may still be using.
    void EcrireArticle(IFormatter* AFormateur, uint32_t ANumeroArticle, Ref<IErreur>& AErreur,
                       TConteneurParametre* AConteneur);
    // The header of the table's full image as the table stands, its articles then left to the
    // caller, one EcrireArticle each in the order answered. Nothing in partial send.
    TCardinalDynArray EcrireEnteteImage(IFormatter* AFormateur, Ref<IErreur>& AErreur);
    // Applies one article command received or replayed (the container holds its stored
    // record); the change is neither journaled again nor passed through the delegate.
    void AppliquerCommandeArticle(TConteneurParametre* AConteneur, TypeNetCommande AGenre, Ref<IErreur>& AErreur,
                                  uint32_t AIdent);
    // The article's ident and stored record; ident 0 when the table does not hold it.
    void ArticleEnConteneur(uint32_t ANumeroArticle, uint32_t& AIdent, TConteneurParametre* AConteneur);

    TXiClientServeur_* Table() const { return FTable; }
    TBaseXi* BaseXi() const { return FBaseXi; }
    const Ref<ISessionDeTravail>& Session() const { return FSession; }
    // Set by the database while an older base is read.
    TDictionnaireConvertisseurs* Convertisseurs() const { return FConvertisseurs; }
    void SetConvertisseurs(TDictionnaireConvertisseurs* AConvertisseurs) { FConvertisseurs = AConvertisseurs; }
    // The idents a partial send writes.
    TypeEnsembleCardinal& IdentsModifies() { return FIdentsModifies; }
    // The count of the header last written or read.
    int32_t NombreArticlesEntete() const { return FNombreArticles; }

protected:
    // The operations of the delegate, which report their refusal (the table's outcome turned
    // into the database's result) rather than raise it.
    TCompteRendu EssayerCreerArticle(void* AEnregistrement, uint32_t& ANumeroArticle);
    TCompteRendu EssayerModifierArticle(uint32_t ANumeroArticle, const void* AEnregistrement);
    TCompteRendu EssayerSupprimerArticle(uint32_t ANumeroArticle);

private:
    bool EstCopie() const;
    bool EnLecture() const;
    // Whether the table would delete the article: it exists and no hook refuses.
    bool SuppressionAcceptee(uint32_t ANumeroArticle) const;
    // The articles a write lists: the modified ones that exist in partial send, else all, in
    // ident order.
    TCardinalDynArray NumerosAEcrire();

    // Short texts that recur from article to article (civilities, common names) are shared
    // with the last equal one read, and the other texts and byte strings are set side by side
    // in a few large blocks (foundation/AreneTextes.h), instead of each taking a block of its
    // own; only while the items of a table are read.
    class TTextesRecurrents;
    void PartagerTextes(void* AEnregistrement);
    static inline bool FTextesEnBlocs = true;
    static inline bool FLectureDirecte = true;
    static inline bool FUniciteEnFinDeLot = true;
    static inline int32_t FSeuilLectureEnAvance = 4096;
    static inline int32_t FArticlesParLotEnAvance = 256;
    // The records of a batch read ahead on another thread (LireArticles).
    class TLectureEnAvance;
    // The marker in front of an article: False for an article stored as not written; raises
    // when it is neither marker.
    bool LireMarqueur(IFormatter* AFormateur, const QString& ANom) const;
    // The record read for an article (AConteneur) converted and filed in the table.
    void RangerArticle(TConteneurParametre* AConteneur, const QString& ANom, Ref<IErreur>& AErreur);

public:
    // Whether the texts of a table read from its file are set in shared blocks (on unless a
    // benchmark measures the load as it was without them); set before any read, main thread.
    static void SetTextesEnBlocs(bool AEnBlocs) { FTextesEnBlocs = AEnBlocs; }
    // Whether the items that read their stored records themselves do (LireEnregistrementDirect;
    // on unless a benchmark or a test compares them with the generic serialiser); set before
    // any read, main thread.
    static void SetLectureDirecte(bool ADirecte) { FLectureDirecte = ADirecte; }
    // Whether a table read into an empty one looks for its unique keys once at the batch's end
    // (on unless a benchmark or a test compares with the look at each article); set before any
    // read, main thread.
    static void SetUniciteEnFinDeLot(bool AEnFin) { FUniciteEnFinDeLot = AEnFin; }
    // From how many articles a table whose item allows it has its records read ahead on
    // another thread (LectureEnAvancePossible), and how many the other thread hands over at a
    // time; set before any read, main thread (a test reads small bases so).
    static void SetLectureEnAvance(int32_t ASeuil, int32_t AArticlesParLot)
    {
        FSeuilLectureEnAvance = ASeuil;
        FArticlesParLotEnAvance = AArticlesParLot;
    }
    static int32_t SeuilLectureEnAvance() { return FSeuilLectureEnAvance; }
    static int32_t ArticlesParLotEnAvance() { return FArticlesParLotEnAvance; }

private:
    TypeEnsembleCardinal FIdentsModifies;
    int32_t FNombreArticles = 0;
    std::unique_ptr<TTextesRecurrents> FTextesRecurrents;
    TXiClientServeur_* FTable;
    TBaseXi* FBaseXi;
    Ref<ISessionDeTravail> FSession;
    TDictionnaireConvertisseurs* FConvertisseurs = nullptr;
    // While the table's articles are read: the formatter whose records the item may read itself
    // (LireEnregistrementDirect), nil otherwise.
    IFormatter* FFormateurDirect = nullptr;
    // The record of the article being read when the item's own reader read it.
    const void* FLuDirectement = nullptr;
};

// The delegate of a table that the database has no item for (its stored layout is newer than
// the base): identifiers are still given.
class TPersistanceBidonPourIdentsAuto : public TObjetInterfacable, public IPersistanceXi
{
    ORV_CLASSE(TPersistanceBidonPourIdentsAuto, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IPersistanceXi)
public:
    explicit TPersistanceBidonPourIdentsAuto(TXiClientServeur_* ATable) : TObjetInterfacable(true), FTable(ATable) {}

    uint32_t CreerArticle(void* AEnregistrement) override;
    bool ModifierArticle(uint32_t ANumeroArticle, const void* AEnregistrement) override;
    bool SupprimerArticle(uint32_t ANumeroArticle) override;
    // The table's class name followed by "_tmp".
    QString GetNom() override;

private:
    TXiClientServeur_* FTable;
};

} // namespace orv
