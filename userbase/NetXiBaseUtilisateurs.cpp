/*
 * Links one user base table to its file on top of TNetXiTrans. For a change, AvantOperation
 * decides whether the stored form will differ, JournaliserModificationArticle consults that
 * decision, and ApresOperation turns it into a mark on the base and asks for the write. For a
 * reading, errors of abandoned articles gather in FErreursConversion until ApresLecture hands them
 * over. Between DebutLotArticles and FinLotArticles, references to other tables are resolved
 * through temporary maps from ident to article number.
 */
#include "userbase/NetXiBaseUtilisateurs.h"

#include "platform/text/Format.h"
#include "tables/file/NetBase.h"
#include "tables/file/NetException.h"
#include "userbase/BaseXiUTI.h"

#include <algorithm>

namespace orv {

TBaseXiUTI* TNetXiBaseUtilisateurs::BaseUTI() const
{
    return dynamic_cast<TBaseXiUTI*>(BaseXi());
}

IEcritureBaseUtilisateurs* TNetXiBaseUtilisateurs::BaseEcriture() const
{
    // Nil when there is no base or it lacks this interface; the callers here then skip their step.
    return dynamic_cast<IEcritureBaseUtilisateurs*>(GetBase());
}

void TNetXiBaseUtilisateurs::AbandonnerArticle(Ref<IErreur>& AErreur)
{
    // The real error is filed before AErreur is overwritten, since the abandonment put in its
    // place carries none of its detail.
    AjouterAErreur(AErreur.get(), FErreursConversion, GetNom());
    AErreur = Ref<IErreur>(CreerRef<TErreurAbandonLectureArticle>());
}

void TNetXiBaseUtilisateurs::AvantLecture(Ref<IErreur>& AErreur)
{
    TNetXiTrans::AvantLecture(AErreur);
    if (IEcritureBaseUtilisateurs* base = BaseEcriture())
        base->ConvertirProfilsServeurs();
}

void TNetXiBaseUtilisateurs::ApresLecture(Ref<IErreur>& AErreur)
{
    TNetXiTrans::ApresLecture(AErreur);
    // The member is emptied whatever follows, so these errors cannot show up again in the next
    // reading.
    Ref<IErreur> erreurs = std::move(FErreursConversion);
    FErreursConversion = nullptr;
    if (erreurs)
        AjouterAErreur(erreurs.get(), AErreur, GetNom());
}

void TNetXiBaseUtilisateurs::DebutLotArticles()
{
    FCartesIdents.clear();
    FLotArticles = true;
}

void TNetXiBaseUtilisateurs::FinLotArticles() noexcept
{
    FLotArticles = false;
    FCartesIdents.clear();
    FCartesIdents.shrink_to_fit();
}

uint32_t TNetXiBaseUtilisateurs::NumeroParIdentLot(TXiClientServeur_* ATable, uint32_t AIdent)
{
    // The table being read changes at each article: its own idents go through its index.
    if (!FLotArticles || ATable == Table())
        return ATable->NumeroParIdent(AIdent);
    auto carte = std::find_if(FCartesIdents.begin(), FCartesIdents.end(),
                              [ATable](const TCarteIdentsLot& ACarte) { return ACarte.Table == ATable; });
    // A map is dropped and rebuilt when its table's count or last ident has moved: one made at 10
    // articles goes once the table counts 11.
    if (carte != FCartesIdents.end() &&
        (carte->NombreArticles != ATable->NombreArticles() || carte->DernierIdent != ATable->DernierIdent())) {
        FCartesIdents.erase(carte);
        carte = FCartesIdents.end();
    }
    if (carte == FCartesIdents.end()) {
        TCarteIdentsLot nouvelle;
        nouvelle.Table = ATable;
        nouvelle.NombreArticles = ATable->NombreArticles();
        nouvelle.DernierIdent = ATable->DernierIdent();
        // The map answers as the ident index does only when that index files every article
        // once by its ident alone; idents far sparser than the articles are left to it too.
        const TIndexComparaison_* index = ATable->IndexIdent();
        const bool parDefaut = index != nullptr && index->ModeIndexation().Code == &TAuxDeclIndex::DeclIndexUnique;
        constexpr uint32_t IdentsEnPlusMax = 65536;
        // The map may hold about four slots per article plus a fixed allowance: 1000 articles give
        // 69536, so a last ident of 69535 is mapped and 69536 is not. The sum is made in 64 bits
        // so that it cannot overflow.
        const uint64_t plafond = 4 * uint64_t(std::max(0, nouvelle.NombreArticles)) + IdentsEnPlusMax;
        if (parDefaut && nouvelle.NombreArticles > 0 && uint64_t(nouvelle.DernierIdent) < plafond) {
            // The extra slot makes the last ident itself a valid position: idents 1 and 3 need
            // four slots, with 0 left in those that have no article.
            nouvelle.Numeros.assign(size_t(nouvelle.DernierIdent) + 1, 0);
            nouvelle.Utilisable = true;
            const TCardinalDynArray numeros = ATable->ListeNumeros();
            for (const uint32_t numero : numeros) {
                const uint32_t ident = ATable->IdentParNumero(numero);
                // Ident 0, an ident beyond the last one or an ident met twice means the map cannot
                // mirror the index, so the whole map is given up.
                if (ident >= nouvelle.Numeros.size() || ident == 0 || nouvelle.Numeros[ident] != 0) {
                    nouvelle.Utilisable = false;
                    break;
                }
                nouvelle.Numeros[ident] = numero;
            }
            if (!nouvelle.Utilisable)
                nouvelle.Numeros = {};
        }
        // An unusable entry is kept too: while the table is unchanged, later look-ups go straight
        // to its index without trying to build the map again.
        FCartesIdents.push_back(std::move(nouvelle));
        carte = std::prev(FCartesIdents.end());
    }
    if (!carte->Utilisable)
        return ATable->NumeroParIdent(AIdent);
    // A gap or an ident past the end gives 0, no article: with idents 1 and 3 stored, 2 and 7 both
    // give 0.
    return AIdent < carte->Numeros.size() ? carte->Numeros[AIdent] : 0;
}

bool TNetXiBaseUtilisateurs::ChangeStockage(uint32_t, const void*)
{
    return true;
}

// Must run before the change, because the typed ChangeStockage compares the new record with the
// article still in the table. Creations, deletions and a nil record count as stored changes
// without any comparison.
void TNetXiBaseUtilisateurs::AvantOperation(TypeNetCommande AGenre, uint32_t ANumeroArticle,
                                            const void* AEnregistrement)
{
    TNetXiTrans::AvantOperation(AGenre, ANumeroArticle, AEnregistrement);
    // Only known once the change is made (ApresOperation): a refused change writes nothing.
    FChangementStocke =
        AGenre != TypeNetCommande::M || AEnregistrement == nullptr || ChangeStockage(ANumeroArticle, AEnregistrement);
}

void TNetXiBaseUtilisateurs::ApresOperation(TypeNetCommande AGenre, uint32_t ANumeroArticle)
{
    TNetXiTrans::ApresOperation(AGenre, ANumeroArticle);
    IEcritureBaseUtilisateurs* base = BaseEcriture();
    if (!base)
        return;
    if (FChangementStocke)
        base->MarquerModifiee();
    // Reset before the write, which may raise, so that the decision does not outlast this change.
    FChangementStocke = false;
    base->EcrireApresOperation();
}

void TNetXiBaseUtilisateurs::JournaliserModificationArticle(TypeNetCommande AGenre, uint32_t ANumeroArticle)
{
    if (AGenre == TypeNetCommande::M && !FChangementStocke)
        return;
    // A base with no file open (built in memory, or closed) has nowhere to append.
    if (!GetBase() || GetBase()->GetModeObtenu() == TypeModeOuvertureFichier::GOF_Aucun)
        return;
    TNetXiTrans::JournaliserModificationArticle(AGenre, ANumeroArticle);
}

void TNetXiBaseUtilisateurs::ExecuterCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur)
{
    TNetXiTrans::ExecuterCommande(ACommande, AErreur);
    // Only a command executed while the base is being read counts as a replay; at other times
    // nothing is signalled.
    if (IEcritureBaseUtilisateurs* base = BaseEcriture();
        base && GetBase() && GetBase()->ContientEtat(EtatNetBase_Lecture))
        base->SignalerRejeu();
}

void TNetXiBaseUtilisateurs::EcrireEtats(IFormatter* AFormateur)
{
    // LireEtats consumes these two integers in the same order. A missing table writes 0, which a
    // missing or empty table accepts on reading.
    AFormateur->WriteInteger(MarqueurEtatsBaseUtilisateurs);
    AFormateur->WriteInteger(Table() ? int32_t(Table()->NombreArticles()) : 0);
}

void TNetXiBaseUtilisateurs::LireEtats(IFormatter* AFormateur)
{
    int32_t marqueur = 0;
    AFormateur->ReadInteger(marqueur);
    if (marqueur != MarqueurEtatsBaseUtilisateurs)
        throw Exception(NetXiBaseUtilisateurs_RS_Decalage());
    int32_t nombre = 0;
    AFormateur->ReadInteger(nombre);
    if (nombre != (Table() ? int32_t(Table()->NombreArticles()) : 0))
        throw Exception(NetXiBaseUtilisateurs_RS_DecalageNombreArticles());
}

void TNetXiBaseUtilisateurs::ErreurDeserialisation(const QString& ADetail, uint32_t AIdent, Ref<IErreur>& AErreur)
{
    const QString titre =
        Table() ? Format(NetXiBaseUtilisateurs_RS_ErreurConversionDeserialisation(), {Table()->ClassName()})
                : NetXiBaseUtilisateurs_RS_TableObsolete();
    AjouterAErreur(ResultatErreur(Format(NetXiBaseUtilisateurs_RS_DetailIdent(), {ADetail, int32_t(AIdent)})).get(),
                   AErreur, titre);
}

void TNetXiBaseUtilisateurs::ErreurSerialisation(const QString& ADetail, uint32_t ANumero, Ref<IErreur>& AErreur)
{
    const QString titre =
        Format(NetXiBaseUtilisateurs_RS_ErreurConversionSerialisation(), {Table() ? Table()->ClassName() : GetNom()});
    AjouterAErreur(ResultatErreur(Format(NetXiBaseUtilisateurs_RS_DetailNumero(), {ADetail, int32_t(ANumero)})).get(),
                   AErreur, titre);
}

bool TNetXiBaseUtilisateurs::ResoudreIdent(TXiClientServeur_* ATable, uint32_t AIdent, bool ARequis, uint32_t& ANumero,
                                           Ref<IErreur>& AErreur)
{
    ANumero = 0;
    if (AIdent == 0 && !ARequis)
        return true;
    // With ident 0 or no table the look-up is skipped and ANumero stays 0, so a required 0, a
    // missing table and an unknown ident all end in the error below.
    if (AIdent != 0 && ATable)
        ANumero = NumeroParIdentLot(ATable, AIdent);
    if (ANumero != 0)
        return true;
    ErreurDeserialisation(
        Format(NetXiBaseUtilisateurs_RS_ArticleInexistant(), {ATable ? ATable->ClassName() : QString()}), AIdent,
        AErreur);
    return false;
}

bool TNetXiBaseUtilisateurs::ResoudreNumero(TXiClientServeur_* ATable, uint32_t ANumero, bool ARequis, uint32_t& AIdent,
                                            Ref<IErreur>& AErreur)
{
    AIdent = 0;
    if (ANumero == 0 && !ARequis)
        return true;
    // The batch maps only go from ident to number, so this direction asks the table itself.
    if (ANumero != 0 && ATable)
        AIdent = ATable->IdentParNumero(ANumero);
    if (AIdent != 0)
        return true;
    ErreurSerialisation(
        Format(NetXiBaseUtilisateurs_RS_ArticleInexistant(), {ATable ? ATable->ClassName() : QString()}), ANumero,
        AErreur);
    return false;
}

} // namespace orv
