#pragma once
// A formatter that lays a database out in its file: the header, the data items and the
// modification commands, each read and written through the formatter of the file's class.

#include "serialisation/Erreur.h"
#include "serialisation/I_Formatter.h"

namespace orv {

// The data items and the commands (their own units).
class TCustomNetDonnee;
class TCommandeModification;

struct INetFormatter : virtual IFormatter
{
    static constexpr TGUID IID = "{C7CE68D5-9BC1-43B9-AD49-890A4CF81D71}"_guid;

    virtual void LireEnteteFichier(Ref<IErreur>& AErreur) = 0;
    // The next section holds a data item.
    virtual bool EstSectionDonnee() = 0;
    virtual void LireNetDonnee(TCustomNetDonnee*& ADonnee, Ref<IErreur>& AErreur) = 0;
    // The next section holds a modification command.
    virtual bool EstSectionCommande() = 0;
    // The command read belongs to the caller.
    virtual void LireCommande(TCommandeModification*& ACommande, Ref<IErreur>& AErreur) = 0;
    virtual void EcrireEnteteFichier(Ref<IErreur>& AErreur) = 0;
    virtual void EcrireNetDonnee(TCustomNetDonnee* ADonnee, Ref<IErreur>& AErreur) = 0;
    virtual void EcrireCommande(TCommandeModification* ACommande, Ref<IErreur>& AErreur) = 0;

protected:
    ~INetFormatter() = default;
};

} // namespace orv
