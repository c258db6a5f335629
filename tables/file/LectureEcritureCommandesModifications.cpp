/*
 * Both directions share one memory stream and one pair of formatters stacked on it, so an object
 * serves one operation at a time. Serialising writes a command to the stream and takes the bytes
 * out; replaying loads the bytes, then reads section by section and hands each command to its data
 * item. Errors met on the way are added to one result, while the stream is cleared at the start
 * and the end of either operation.
 */
#include "tables/file/LectureEcritureCommandesModifications.h"

#include "serialisation/BinaryFormatter.h"
#include "tables/file/CommandeModification.h"
#include "tables/file/NetDonnee.h"
#include "tables/file/NetException.h"
#include "tables/file/NetFormatter.h"

namespace orv {

namespace {

// The work stream is left empty however the operation ends.
class TViderFlux
{
public:
    explicit TViderFlux(TMemoryStream* AFlux) : FFlux(AFlux) { FFlux->Clear(); }
    ~TViderFlux() { FFlux->Clear(); }
    TViderFlux(const TViderFlux&) = delete;
    TViderFlux& operator=(const TViderFlux&) = delete;

private:
    TMemoryStream* FFlux;
};

} // namespace

TLectureEcritureCommandesModifications::TLectureEcritureCommandesModifications(
    IListeNetFormatterClass* AListeNetFormatterClass, IContexteSerialisation* AContexteSerialisation)
    : FListeNetFormatterClass(AListeNetFormatterClass), FContexteSerialisation(AContexteSerialisation)
{
    FStreamTravail = Creer<TMemoryStream>();
    try {
        // False leaves the stream to this object, which frees it itself.
        FFormatter = Creer<TBinaryFormatter>(TEncoding::UTF8(), FStreamTravail, false);
        FNetFormatter =
            TNetFormatter::CreerSurFormateur(FListeNetFormatterClass->GetClasseParDefaut(), FFormatter).release();
        FNetFormatter->SetContexte(AContexteSerialisation);
    } catch (...) {
        // The destructor does not run when a constructor throws, so what was built is freed here.
        // The order is the reverse of creation, as each object works on the one made before it;
        // those not reached are still null.
        TObject::Free(FNetFormatter);
        TObject::Free(FFormatter);
        TObject::Free(FStreamTravail);
        throw;
    }
}

TLectureEcritureCommandesModifications::~TLectureEcritureCommandesModifications()
{
    TObject::Free(FNetFormatter);
    TObject::Free(FFormatter);
    TObject::Free(FStreamTravail);
}

void TLectureEcritureCommandesModifications::SerialiserCommande(TCommandeModification* ACommande,
                                                                TypeCommandeSerialisee& ACommandeSerialisee)
{
    TViderFlux vider(FStreamTravail);
    // The database formatter raises when a command cannot be written; it reports nothing else.
    Ref<IErreur> ignoree;
    FNetFormatter->EcrireCommande(ACommande, ignoree);
    // The bytes must be taken before the guard clears the stream on return.
    ACommandeSerialisee.Flux = TByteDynArray(FStreamTravail->Memory(), int32_t(FStreamTravail->GetSize()));
    ACommandeSerialisee.Actions = ACommande->GetActions();
}

void TLectureEcritureCommandesModifications::LireCommandes(TOpenArray<uint8_t> AOctets, Ref<IErreur>& AErreur)
{
    AErreur = nullptr;
    TViderFlux vider(FStreamTravail);
    FStreamTravail->WriteBuffer(AOctets.data(), int64_t(AOctets.size()));
    // Writing left the position at the end; reading has to start from the first byte.
    FStreamTravail->SetPosition(0);
    const QString titre = LectureEcritureCommandesModifications_RS_ErreurRejeu();
    // Stops at the first thing that is not a command section, be it the end of the stream or
    // foreign bytes.
    while (FNetFormatter->EstSectionCommande()) {
        TCommandeModification* lue = nullptr;
        Ref<IErreur> erreur;
        FNetFormatter->LireCommande(lue, erreur);
        AjouterAErreur(erreur.get(), AErreur, titre);
        // Owned before the tests below, so that skipping the command or an exception still frees
        // it.
        TObjetPossede<TCommandeModification> commande(lue);
        // Without a data item there is nothing to execute; the error of the read, if there was
        // one, is already gathered.
        if (!commande || !commande->GetDonnee())
            continue;
        Ref<IResultat> echec;
        try {
            commande->GetDonnee()->ExecuterCommande(commande.get(), erreur);
            echec = Ref<IResultat>(erreur.get());
        } catch (const std::exception& E) {
            echec = ResultatDeException(E);
        }
        AjouterAErreur(echec.get(), AErreur, titre);
    }
    // If the loop stops with 4 bytes unread, the message carries 4.
    if (const int64_t reste = FStreamTravail->Restant(); reste > 0)
        AjouterAErreur(
            CreerRef<TErreur>(Format(LectureEcritureCommandesModifications_RS_OctetsHorsCommande(), {reste})).get(),
            AErreur, titre);
}

} // namespace orv
