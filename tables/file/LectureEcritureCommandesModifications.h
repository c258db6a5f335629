#pragma once
// Turns modification commands into the bytes of their command sections, and replays such bytes
// (a concatenation of command sections, as serialised here or found in a file) on the data
// items they name, through a formatter of the database's default class on a work stream.

#include "platform/rtl/DynArray.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/Erreur.h"
#include "serialisation/I_ContexteSerialisation.h"
#include "tables/file/ListeNetFormatterClass.h"
#include "tables/file/Type_CommandeSerialisee.h"

namespace orv {

ORV_RESOURCESTRING(LectureEcritureCommandesModifications_RS_ErreurRejeu, u"Erreur de rejeu des commandes")
ORV_RESOURCESTRING(LectureEcritureCommandesModifications_RS_OctetsHorsCommande,
                   u"%d octets en fin de flux ne forment pas une commande")

class TBinaryFormatter;
class TCommandeModification;
class TMemoryStream;
class TNetFormatter;

class TLectureEcritureCommandesModifications : public TObject
{
    ORV_CLASSE(TLectureEcritureCommandesModifications, TObject)
public:
    // The net formatter is of AListeNetFormatterClass's default class and carries the context,
    // through which commands read find their data items by name.
    TLectureEcritureCommandesModifications(IListeNetFormatterClass* AListeNetFormatterClass,
                                           IContexteSerialisation* AContexteSerialisation);
    ~TLectureEcritureCommandesModifications() override;
    TLectureEcritureCommandesModifications(const TLectureEcritureCommandesModifications&) = delete;
    TLectureEcritureCommandesModifications& operator=(const TLectureEcritureCommandesModifications&) = delete;

    // The command's section and actions. A command that cannot be written raises
    // EExceptionEcritureCommande.
    void SerialiserCommande(TCommandeModification* ACommande, TypeCommandeSerialisee& ACommandeSerialisee);

    // Each command section is read, executed on its data item, and freed. A command whose
    // execution fails (an error answered or an exception) does not stop the others: the errors
    // are gathered in AErreur under "Erreur de rejeu des commandes" (nil when all went well), as
    // are bytes left at the end that are no command section. A section that cannot be read
    // raises (EExceptionLectureStream) after the commands before it were executed, AErreur then
    // holding their errors.
    void LireCommandes(TOpenArray<uint8_t> AOctets, Ref<IErreur>& AErreur);

    IListeNetFormatterClass* GetListeNetFormatterClass() const { return FListeNetFormatterClass.get(); }
    IContexteSerialisation* GetContexteSerialisation() const { return FContexteSerialisation.get(); }

private:
    Ref<IListeNetFormatterClass> FListeNetFormatterClass;
    Ref<IContexteSerialisation> FContexteSerialisation;
    TMemoryStream* FStreamTravail = nullptr;
    TBinaryFormatter* FFormatter = nullptr;
    TNetFormatter* FNetFormatter = nullptr;
};

} // namespace orv
