#pragma once
// Modification commands: every change to a database is also a small serialisable object that
// names the data item it concerns and carries what the item needs to repeat the change. A
// command is appended to the command sections of the database file, replayed when the file is
// read, and may be sent to the clients of a server.
//
// In database files a command class travels under a short alias ("MA", "MP", "NO") in place of
// its class name: the class's meta-information and the alias's find each other through the two
// interfaces below, linked once per class by GetMetaInfoClasse.

#include "foundation/I_LienInterfaces.h"
#include "foundation/MetaInfo.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/Serialisation.h"
#include "tables/file/Type_CommandeSerialisee.h"

namespace orv {

ORV_RESOURCESTRING(CommandeModification_RS_DonneeInconnue,
                   u"La commande de modification vise la netdonnee %s, inconnue de la base")

class TCustomNetDonnee;

// Answered by the meta-information of a command class: its alias meta-information.
struct IAvecAliasCommande : IInterface
{
    static constexpr TGUID IID = "{F820CAB7-61CB-4359-88EE-9530DA93E395}"_guid;
    virtual Ref<IMetaInfo> GetAlias() = 0;

protected:
    ~IAvecAliasCommande() = default;
};

// Answered by an alias meta-information: the meta-information of the command class.
struct IAliasCommande : IInterface
{
    static constexpr TGUID IID = "{DD33E7A4-1156-4ADD-8829-CD02BA0ED3C7}"_guid;
    virtual Ref<IMetaInfo> GetMetaInfoCommande() = 0;

protected:
    ~IAliasCommande() = default;
};

// The two sides hold each other through links of one mutual registry: neither counts the other.
// Each delegate answers the meta-information that its link (of the other side) holds.
class TDelegueLienMetaInfo : public TObjetInterfacable
{
    ORV_CLASSE(TDelegueLienMetaInfo, TObjetInterfacable)
protected:
    explicit TDelegueLienMetaInfo(const Ref<ILienInterfaces>& ALien) : TObjetInterfacable(true), FLien(ALien) {}
    Ref<IMetaInfo> MetaInfoDuLien();

private:
    Ref<ILienInterfaces> FLien;
};

class TDelegueAvecAliasCommande : public TDelegueLienMetaInfo, public IAvecAliasCommande
{
    ORV_CLASSE(TDelegueAvecAliasCommande, TDelegueLienMetaInfo)
    ORV_INTERFACES(TDelegueLienMetaInfo, IAvecAliasCommande)
public:
    // ALienAlias: the link that holds the alias meta-information.
    explicit TDelegueAvecAliasCommande(const Ref<ILienInterfaces>& ALienAlias) : TDelegueLienMetaInfo(ALienAlias) {}
    Ref<IMetaInfo> GetAlias() override { return MetaInfoDuLien(); }
};

class TDelegueAliasCommande : public TDelegueLienMetaInfo, public IAliasCommande
{
    ORV_CLASSE(TDelegueAliasCommande, TDelegueLienMetaInfo)
    ORV_INTERFACES(TDelegueLienMetaInfo, IAliasCommande)
public:
    // ALienCommande: the link that holds the command class's meta-information.
    explicit TDelegueAliasCommande(const Ref<ILienInterfaces>& ALienCommande) : TDelegueLienMetaInfo(ALienCommande) {}
    Ref<IMetaInfo> GetMetaInfoCommande() override { return MetaInfoDuLien(); }
};

// Freed by its creator. A command is written in the command-file scope; in every other scope it
// writes nothing.
class TCommandeModification : public TObjetSerialisable, public IFSFichierCommandes
{
    ORV_CLASSE(TCommandeModification, TObjetSerialisable)
    ORV_INTERFACES(TObjetSerialisable, IFSFichierCommandes)
public:
    // Class operations: the instantiators' declaration, and the alias of a concrete command
    // class (its static GetMetaInfoAlias).
    struct TableClasse : TTableDeclarationMetaInfo
    {
        Ref<IMetaInfo> (*GetMetaInfoAlias)() = nullptr;
    };
    template <class C>
    static const TTableClasse* TableDe()
    {
        static const TableClasse table = [] {
            TableClasse t;
            t.DeclarerMetaInfo = &C::DeclarerMetaInfo;
            if constexpr (requires { C::GetMetaInfoAlias(); })
                t.GetMetaInfoAlias = &C::GetMetaInfoAlias;
            return t;
        }();
        return &table;
    }

    ~TCommandeModification() override;

    // The data item's name.
    virtual void EcrireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat);
    // The name read is looked up in the formatter's context; a name it does not know (or no
    // context) raises EExceptionLectureStream, an object that is not a data item EInvalidCast.
    virtual void LireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat);

    void EcrireFichierCommandes(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override
    {
        EcrireCommande(AFormateur, AFormat);
    }
    void LireFichierCommandes(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override
    {
        LireCommande(AFormateur, AFormat);
    }

    // Class operation: the class's meta-information, linked to its alias's the first time.
    static Ref<IMetaInfoClasse> GetMetaInfoClasse(TClass AClasse);
    void GetMetaInfoClasse(Ref<IMetaInfoClasse>& AMetaInfo) override;
    // The alias of a command class; nil for a class without one.
    static Ref<IMetaInfo> GetMetaInfoAliasDe(TClass AClasse);

    TCustomNetDonnee* GetDonnee() const { return FDonnee; }
    TypeActionsCommandeSerialisee GetActions() const { return FActions; }

protected:
    // Concrete commands offer both: the first to be made by their producer, the second (the
    // virtual constructor) to be re-created when read.
    TCommandeModification(TCustomNetDonnee* ADonnee, TypeActionsCommandeSerialisee AActions);
    explicit TCommandeModification(bool AAutoLiberation);

private:
    TCustomNetDonnee* FDonnee = nullptr;
    TypeActionsCommandeSerialisee FActions;
};

void InitialiserUniteCommandeModification();

} // namespace orv
