#pragma once
// The base parameters of a database: the data item "PARAMBASE", which applies base-parameter
// commands to the parameter sets registered with it, and the operation through which the
// transactional database records such a change.

#include "platform/rtl/DynArray.h"
#include "serialisation/Parametres.h"
#include "tables/file/NetDonnee.h"

#include <QHash>

namespace orv {

class TDictionnaireParametres;

// What a parameter set gives the data item: the holder that applies a change to it.
struct IDetenteurParametresBase : IInterface
{
    static constexpr TGUID IID = "{D738B4C8-2E67-4905-BD40-A05C67F907C3}"_guid;
    // AValeur: the value the command passes to the set; the parameters by name (not kept).
    virtual void AppliquerParametres(int32_t AValeur, TDictionnaireParametres* AParametres) = 0;

protected:
    ~IDetenteurParametresBase() = default;
};

// Offered by the transactional database.
struct IGestionNetModifParametreBase : IInterface
{
    static constexpr TGUID IID = "{F3CFB414-BA89-4C0E-84D2-4A1BF1FAA7A9}"_guid;
    // Records and journals a change of the parameter set ANomJeu; AForcer journals it even when
    // the base writes no commands.
    virtual void EnregistrerModificationParametresBase(const QString& ANomJeu, int32_t AValeur,
                                                       TOpenArray<Ref<ICustomParametre>> AParametres, bool AForcer) = 0;

protected:
    ~IGestionNetModifParametreBase() = default;
};

// Stores nothing in the file: it only applies commands.
class TNetDonneeParametresBase : public TCustomNetDonnee
{
    ORV_CLASSE(TNetDonneeParametresBase, TCustomNetDonnee)
public:
    explicit TNetDonneeParametresBase(TNetBase* ABase);

    // The parameter sets by name; a set may have no holder (nil), its commands then change
    // nothing.
    void EnregistrerJeuParametres(const QString& ANomJeu, const Ref<IDetenteurParametresBase>& ADetenteur);

    void LireEntete(IFormatter*, Ref<IErreur>& AErreur) override { AErreur = nullptr; }
    void LireDonnee(IFormatter*, Ref<IErreur>& AErreur) override { AErreur = nullptr; }
    void EcrireEntete(IFormatter*, Ref<IErreur>& AErreur) override { AErreur = nullptr; }
    void EcrireDonnee(IFormatter*, Ref<IErreur>& AErreur) override { AErreur = nullptr; }

    // A base-parameter command (another command raises EInvalidCast) goes to the holder of the
    // set it names, when there is one.
    void ExecuterCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur) override;

    static QString NomDonnee() { return QStringLiteral("PARAMBASE"); }

private:
    QHash<QString, Ref<IDetenteurParametresBase>> FJeux;
};

} // namespace orv
