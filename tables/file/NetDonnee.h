#pragma once
// A data item: one named part of a database file, which writes its share of the base into a
// formatter and reads it back, and applies the modification commands aimed at it. Writing and
// reading follow one fixed sequence (before, header, data, after) whose steps answer errors
// instead of raising: every step runs, and the errors gathered are raised once at the end.

#include "foundation/Version.h"
#include "platform/rtl/DynArray.h"
#include "platform/rtl/ResourceString.h"
#include "platform/rtti/Methode.h"
#include "serialisation/Erreur.h"
#include "serialisation/I_InvocateurMultiple.h"
#include "tables/file/I_NetBase.h"

namespace orv {

ORV_RESOURCESTRING(NetDonnee_RS_ErreurSerialisation, u"Erreur de sérialisation NetDonnee %s")
ORV_RESOURCESTRING(NetDonnee_RS_ErreurDeserialisation, u"Erreur de désérialisation NetDonnee %s")

class TNetBase;
class TCommandeModification;
class TCustomNetDonnee;

// Told when a data item is destroyed, so that holders of references to it drop them.
using TOnDeleteCustomNetDonnee = TMethode<void(TCustomNetDonnee*)>;
ORV_NOM_TYPE(TOnDeleteCustomNetDonnee, "TOnDeleteCustomNetDonnee")

// A data item in partial-send mode writes only what changed since partial sending started.
struct INetEnvoiPartiel : IInterface
{
    static constexpr TGUID IID = "{79809FF8-A5A9-47E5-A885-26BF29C359D1}"_guid;
    virtual void InitialiserEnvoiPartiel() = 0;
    virtual void TerminerEnvoiPartiel() = 0;
    virtual bool GetEnvoiPartiel() = 0;
    virtual void SetEnvoiPartiel(bool AValeur) = 0;

protected:
    ~INetEnvoiPartiel() = default;
};

// The SetEnvoiPartiel of the objects that hold their own flag: a change of value stores it and
// starts or ends partial sending; the same value changes nothing.
void ChangerEnvoiPartiel(INetEnvoiPartiel& AObjet, bool& AEnvoiPartiel, bool AValeur);

class TCustomNetDonnee : public TObjetSerialisable, public INetEnvoiPartiel
{
    ORV_CLASSE(TCustomNetDonnee, TObjetSerialisable)
    ORV_INTERFACES(TObjetSerialisable, INetEnvoiPartiel)
public:
    // Owned and freed by the database. ABase answers IInfosNetBase (nil is allowed).
    TCustomNetDonnee(TNetBase* ABase, const QString& ANom);
    ~TCustomNetDonnee() override;

    // The deletion handlers are told first, while the item is still whole.
    void BeforeDestruction() override;

    // The item's stored layout, most significant number first, without application name.
    void SetVersion(TOpenArray<uint8_t> ANumeros);

    // The sequences: AvantEcriture, EcrireEntete, EcrireDonnee, ApresEcriture (and their reading
    // counterparts), each error gathered under the item's heading; the whole raised as
    // EExceptionSerializationNetDonnee / EExceptionDeserializationNetDonnee. An exception
    // inside a step is not caught. The scope is not used.
    void Serialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    void Deserialiser(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;

    // INetEnvoiPartiel: the two operations below are also the item's own, empty here.
    void InitialiserEnvoiPartiel() override {}
    void TerminerEnvoiPartiel() override {}
    bool GetEnvoiPartiel() override { return FEnvoiPartiel; }
    void SetEnvoiPartiel(bool AValeur) override;

    // Each step answers its error in AErreur, nil for success.
    virtual void LireEntete(IFormatter* AFormateur, Ref<IErreur>& AErreur) = 0;
    virtual void LireDonnee(IFormatter* AFormateur, Ref<IErreur>& AErreur) = 0;
    virtual void AvantLecture(Ref<IErreur>& AErreur) { AErreur = nullptr; }
    virtual void ApresLecture(Ref<IErreur>& AErreur) { AErreur = nullptr; }
    virtual void EcrireEntete(IFormatter* AFormateur, Ref<IErreur>& AErreur) = 0;
    virtual void EcrireDonnee(IFormatter* AFormateur, Ref<IErreur>& AErreur) = 0;
    virtual void AvantEcriture(Ref<IErreur>& AErreur) { AErreur = nullptr; }
    virtual void ApresEcriture(Ref<IErreur>& AErreur) { AErreur = nullptr; }
    virtual void ControleComplementaireA(Ref<IErreur>& AErreur) { AErreur = nullptr; }
    virtual void ControleComplementaireB(Ref<IErreur>& AErreur) { AErreur = nullptr; }
    // The class name of the object whose content the item stores; empty here.
    virtual QString NomClasseContenu() { return QString(); }
    // The item ignores commands here.
    virtual void ExecuterCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur);

    const QString& GetNom() const { return FNom; }
    TNetBase* GetBase() const { return FBase; }
    const Ref<IInfosNetBase>& GetInfosBase() const { return FInfosBase; }
    const TypeVersion& GetVersion() const { return FVersion; }
    // Where TOnDeleteCustomNetDonnee handlers register.
    const Ref<IInvocateurMultiple>& GetInvocateurSuppression() const { return FInvocateurSuppression; }

private:
    Ref<IInvocateurMultiple> FInvocateurSuppression;
    bool FEnvoiPartiel = false;
    QString FNom;
    TNetBase* FBase;
    Ref<IInfosNetBase> FInfosBase;
    TypeVersion FVersion;
};

} // namespace orv
