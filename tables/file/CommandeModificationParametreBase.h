#pragma once
// The base-parameter command "MP": a change of one of the base's parameter sets, applied by the
// data item "PARAMBASE".
//
// After the item's name: the set's name (string), the value passed to the set (32 bits), the
// number of parameters (32 bits), then each parameter's name (string) followed by the parameter
// as an object in the elements scope.

#include "platform/rtl/DynArray.h"
#include "serialisation/Parametres.h"
#include "tables/file/CommandeModification.h"

namespace orv {

class TCustomNetDonnee;
class TDictionnaireParametres;

class TCommandeModificationParametreBase : public TCommandeModification
{
    ORV_CLASSE(TCommandeModificationParametreBase, TCommandeModification)
public:
    // ADonnee: the item "PARAMBASE" (a TNetDonneeParametresBase, whose unit builds on this one).
    // Each parameter is kept under its own name (two of the same name raise EListError); meant
    // for the file and the clients.
    TCommandeModificationParametreBase(TCustomNetDonnee* ADonnee, const QString& ANomJeu, int32_t AValeur,
                                       TOpenArray<Ref<ICustomParametre>> AParametres);
    explicit TCommandeModificationParametreBase(bool AAutoLiberation);
    ~TCommandeModificationParametreBase() override;

    const QString& GetNomJeu() const { return FNomJeu; }
    int32_t GetValeur() const { return FValeur; }
    // Nil for a command read without parameters.
    TDictionnaireParametres* GetParametres() const { return FParametres; }

    // The parameters are written in the order of their names.
    void EcrireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;
    // A count that the stream cannot hold, or an element that is not a parameter, raises before
    // anything further is read.
    void LireCommande(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat) override;

    // "MP".
    static Ref<IMetaInfo> GetMetaInfoAlias();

private:
    QString FNomJeu;
    int32_t FValeur = 0;
    TDictionnaireParametres* FParametres = nullptr;
};

void InitialiserUniteCommandeModificationParametreBase();

} // namespace orv
