/*
 * Gives modification commands their common part: the target data item travels as a name and is
 * found again through the formatter's context when the command is read. The derived commands here
 * call the base EcrireCommande and LireCommande first, so the item's name precedes their own
 * fields. The class operation GetMetaInfoClasse separately ties a command class to its alias, and
 * the concrete units call it from their initialisers.
 */
#include "tables/file/CommandeModification.h"

#include "foundation/ReferencementMutuel.h"
#include "serialisation/Erreur.h"
#include "tables/file/NetDonnee.h"
#include "tables/file/NetException.h"

namespace orv {

Ref<IMetaInfo> TDelegueLienMetaInfo::MetaInfoDuLien()
{
    return Supports<IMetaInfo>(FLien->GetInterface());
}

TCommandeModification::TCommandeModification(TCustomNetDonnee* ADonnee, TypeActionsCommandeSerialisee AActions)
    : TObjetSerialisable(false), FDonnee(ADonnee), FActions(AActions)
{}

TCommandeModification::TCommandeModification(bool AAutoLiberation) : TObjetSerialisable(AAutoLiberation) {}

TCommandeModification::~TCommandeModification() = default;

void TCommandeModification::EcrireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    // A command without an item still writes a name, an empty one, so the fields that follow keep
    // their place in the stream.
    AFormateur->WriteString(FDonnee ? FDonnee->GetNom() : QString());
}

void TCommandeModification::LireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation)
{
    QString nom;
    AFormateur->ReadString(nom);
    // A command without its item could be neither executed nor written again.
    TObject* objet = nullptr;
    if (Ref<IContexteSerialisation> contexte = AFormateur->GetContexte()) {
        // An unknown name may come back as nil or as EListError; both lead to the one read
        // exception below, which carries the name.
        try {
            objet = contexte->GetObjetNomme(nom);
        } catch (const EListError&) {
            objet = nullptr;
        }
    }
    if (objet == nullptr)
        throw EExceptionLectureStream(
            Ref<IResultat>(CreerRef<TErreur>(Format(CommandeModification_RS_DonneeInconnue(), {nom}))));
    // Assigned last: a failed lookup or cast leaves the previous item in place.
    FDonnee = AsObjet<TCustomNetDonnee>(objet);
}

Ref<IMetaInfo> TCommandeModification::GetMetaInfoAliasDe(TClass AClasse)
{
    const TableClasse* table = AClasse ? AClasse->TableDe<TableClasse>() : nullptr;
    if (table == nullptr || table->GetMetaInfoAlias == nullptr)
        return {};
    return table->GetMetaInfoAlias();
}

Ref<IMetaInfoClasse> TCommandeModification::GetMetaInfoClasse(TClass AClasse)
{
    Ref<IMetaInfoClasse> meta = MetaInfoClasseDeclaree(AClasse);
    // The extension doubles as the mark that the link exists, so later calls return here and
    // neither side is extended twice.
    if (!meta || Supports<IAvecAliasCommande>(meta))
        return meta;
    Ref<IMetaInfo> alias = GetMetaInfoAliasDe(AClasse);
    if (!alias)
        return meta;
    // Each delegate holds the link of the other side; the registry goes with the last link.
    auto* registre = Creer<TReferencementMutuelDInterfaces>();
    Ref<ILienInterfaces> lienCommande = registre->GetLienInterfaces(IAvecAliasCommande::IID);
    lienCommande->SetInterface(VersIInterface(static_cast<IMetaInfo*>(meta.get())));
    Ref<ILienInterfaces> lienAlias = registre->GetLienInterfaces(IAliasCommande::IID);
    lienAlias->SetInterface(VersIInterface(alias.get()));
    // The links are crossed: the command's side gets the delegate on the alias link and the
    // alias's side the one on the command link. Swapping them would make each side answer itself.
    meta->AjouterExtension(IAvecAliasCommande::IID, CreerRef<TDelegueAvecAliasCommande>(lienAlias).get());
    alias->AjouterExtension(IAliasCommande::IID, CreerRef<TDelegueAliasCommande>(lienCommande).get());
    return meta;
}

void TCommandeModification::GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo)
{
    MetaInfoClasseDeclaree(*this);
    AMetaInfo = GetMetaInfoClasse(ClassType());
}

void InitialiserUniteCommandeModification()
{
    TSingletonMetaInfo::GetMetaInfo(IAvecAliasCommande::IID, QStringLiteral("IAvecAliasCommande"));
    TSingletonMetaInfo::GetMetaInfo(IAliasCommande::IID, QStringLiteral("IAliasCommande"));
}

} // namespace orv
