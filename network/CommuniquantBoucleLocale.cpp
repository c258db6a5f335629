/*
 * Carries orders to a peer in the same program by turning them into bytes and reading those bytes
 * back. A synchronous send writes the request, passes it to Recevoir, then reads the answer into
 * the original order or, when another class comes back, into a new order that is executed here.
 * Recevoir rebuilds and runs the order, and turns failures into an exception order if an answer is
 * due. An asynchronous send takes the same path but leaves the answer unread.
 */
#include "network/CommuniquantBoucleLocale.h"

#include "platform/text/Collation.h"
#include "platform/text/Format.h"
#include "serialisation/BinaryFormatter.h"

namespace orv {

namespace {

TObjetPossede<TBinaryFormatter> Formateur(TMemoryStream* AFlux, IInterlocuteur* AInterlocuteur)
{
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), AFlux, false));
    Ref<IContexteSerialisation> contexte;
    if (AInterlocuteur)
        AInterlocuteur->GetContexteSerialisation(contexte);
    formateur->SetContexte(contexte.get());
    return formateur;
}

// The stream is local, so a write that throws midway leaves no partial bytes to the caller.
QByteArray Ecrire(TObject* AOrdre, TypeClasseFormatSerialisation AFormat, IInterlocuteur* AInterlocuteur)
{
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> formateur = Formateur(&flux, AInterlocuteur);
    formateur->EcrireObjet(AOrdre, AFormat);
    return flux.Octets();
}

} // namespace

TCommuniquantBoucleLocale::TCommuniquantBoucleLocale(IInterlocuteur* AInterlocuteurDistant, int32_t AIdentConnexion)
    : TObjetInterfacable(true), FInterlocuteurDistant(AInterlocuteurDistant), FIdentConnexion(AIdentConnexion)
{
    FFabriqueLocale.Autoriser(TOrdreDeclencherException::Classe());
}

QByteArray TCommuniquantBoucleLocale::Recevoir(const QByteArray& ARequete)
{
    IInterlocuteur* interlocuteur = FInterlocuteurDistant.get();
    TObjetPossede<TOrdreReseau> ordre;
    // Bytes that do not make an order are answered too: the sender is waiting.
    bool repondre = true;
    try {
        TMemoryStream flux(ARequete);
        {
            TObjetPossede<TBinaryFormatter> formateur = Formateur(&flux, interlocuteur);
            ordre = FFabriqueDistante.LireOrdre(formateur.get(), TFSModeRequete::Classe(), 0, 0);
        }
        // Raised inside the try, so an order that could not be made is answered with an exception
        // order like any other failure.
        if (!ordre)
            throw EReadError();
        ordre->SetInterlocuteur(interlocuteur);
        ordre->SetEmetteur(FIdentConnexion);
        repondre = ordre->ReponseAttendue();
        Ref<IResultat> reponse;
        // The result in reponse is not used: the answer is written from the order itself, in
        // answer mode.
        ordre->ExecuterLocalement(reponse);
        if (!repondre)
            return {};
        try {
            return Ecrire(ordre.get(), TFSModeReponse::Classe(), interlocuteur);
        } catch (const Exception& e) {
            TObjetPossede<TOrdreDeclencherException> exception(Creer<TOrdreDeclencherException>(e, interlocuteur));
            return Ecrire(exception.get(), TFSModeReponse::Classe(), interlocuteur);
        }
    } catch (const Exception& e) {
        if (!repondre)
            return {};
        TObjetPossede<TOrdreDeclencherException> exception(Creer<TOrdreDeclencherException>(e, interlocuteur));
        return Ecrire(exception.get(), TFSModeReponse::Classe(), interlocuteur);
    }
}

void TCommuniquantBoucleLocale::EnvoyerOrdreSynchrone(uint8_t, const TypeInfosEchange&, TOrdreReseau* AOrdre, int32_t,
                                                      Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    if (AOrdre == nullptr || !AOrdre->ReponseAttendue())
        return;
    IInterlocuteur* interlocuteur = AOrdre->Interlocuteur().get();
    FDerniereRequete = Ecrire(AOrdre, TFSModeRequete::Classe(), interlocuteur);
    // An inactive endpoint yields empty bytes, which the next test reports as a lost connection,
    // just like an answer that never came.
    FDerniereReponse = FActif ? Recevoir(FDerniereRequete) : QByteArray();
    if (FDerniereReponse.isEmpty())
        throw Exception(CommuniquantBoucleLocale_RS_PerteConnexion());

    TMemoryStream flux(FDerniereReponse);
    TObjetPossede<TBinaryFormatter> formateur = Formateur(&flux, interlocuteur);
    QString nom;
    {
        TTransfertStrict strict(formateur.get());
        formateur->ReadString(nom);
    }
    // The answer starts with its class name. When it matches the order sent, reading carries on
    // from just after the name, straight into that order.
    if (CompareStringLocale(nom, AOrdre->ClassName(), NORM_IGNORECASE) == 0) {
        TTransfertStrict strict(formateur.get());
        AOrdre->LireModeReponse(formateur.get(), TFSModeReponse::Classe());
        AReponse = AOrdre->Reponse();
        return;
    }
    // The name has been consumed, and LireOrdre needs it again to choose the class.
    flux.SetPosition(0);
    TObjetPossede<TOrdreReseau> autre;
    try {
        autre = FFabriqueLocale.LireOrdre(formateur.get(), TFSModeReponse::Classe(), 0, 0);
    } catch (const Exception&) {
        // An unreadable answer and a class that is not allowed end alike, in the error below
        // naming both classes.
        autre.reset();
    }
    if (!autre)
        throw Exception(Format(CommuniquantBoucleLocale_RS_ReponseInattendue_SS(), {nom, AOrdre->ClassName()}));
    // The exception order raises what it carries here.
    Ref<IResultat> ignoree;
    autre->ExecuterLocalement(ignoree);
}

// When inactive, the order is dropped without an exception, unlike the synchronous send, and the
// last request and answer keep their earlier values. A failure on the far side is not raised here;
// at most it shows in FDerniereReponse.
void TCommuniquantBoucleLocale::EnvoyerOrdreAsynchrone(uint8_t, const TypeInfosEchange&, TOrdreReseau* AOrdre, int32_t,
                                                       Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    if (AOrdre == nullptr || !FActif)
        return;
    FDerniereRequete = Ecrire(AOrdre, TFSModeRequete::Classe(), AOrdre->Interlocuteur().get());
    FDerniereReponse = Recevoir(FDerniereRequete);
}

} // namespace orv
