// Reads an order out of arbitrary bytes as a receiver does, through the classes it allows
// (the exception order, the notification command and the service call), then runs what was
// read; a service call reaches the proxy list below, whose one service decodes its parameters
// from the order's bytes.
//
// Input: one mode byte (bit 0: answer mode, otherwise request mode), then the order's bytes.
// Every failure must be one of the system's exceptions; a crash, a leak or a sanitizer report
// is a finding.

#include "network/FabriqueOrdresReseau.h"
#include "network/Interlocuteur.h"
#include "network/OrdreInvocationService.h"
#include "network/OrdreReseau.h"
#include "network/ProxyServiceInvocable.h"
#include "platform/Unites.h"
#include "platform/rtti/InterfaceInvocable.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/SerialisationAuto.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>
#include <vector>

namespace orv {

using TypeEntiersFuzz = std::vector<int32_t>;

#define ORV_METHODES_IServiceFuzz(METHODE)                                                                             \
    METHODE(ccStdCall, int32_t, Compter, (const, QString, ATexte), (const, TypeEntiersFuzz, AValeurs),                 \
            (out, QString, ACopie))
struct IServiceFuzz : IInterface
{
    ORV_INTERFACE_INVOCABLE(IServiceFuzz, IInterface, "{F0220000-0000-4000-8000-000000000002}")
};

} // namespace orv

using namespace orv;

namespace {

class TServiceOrdresFuzz : public TServiceInvocable, public IServiceFuzz
{
    ORV_CLASSE(TServiceOrdresFuzz, TServiceInvocable)
    ORV_INTERFACES(TServiceInvocable, IServiceFuzz)
public:
    using TServiceInvocable::TServiceInvocable;
    int32_t Compter(const QString& ATexte, const TypeEntiersFuzz& AValeurs, QString& ACopie) override
    {
        ACopie = ATexte;
        return int32_t(ATexte.size() + qsizetype(AValeurs.size()));
    }

protected:
    void DeclarerProxies() override
    {
        Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceFuzz>>()));
        RecenserProxy(CreerRef<TProxyGeneriqueServiceInvocable>(description.get(), TypesClientTous, false).get());
    }
};

// The interlocutor received calls run on, with its list of identity
// {F0220000-0000-4000-8000-000000000001}; made once, kept for the run.
IInterlocuteur* InterlocuteurFuzz()
{
    static IInterlocuteur* interlocuteur = [] {
        auto* liste = new TListeProxiesServicesInvocables("{F0220000-0000-4000-8000-000000000001}"_guid);
        CreerRef<TServiceOrdresFuzz>(liste);
        Ref<IInterlocuteur> cree(CreerRef<TInterlocuteur>(IdentifiantInterlocuteurDiffusion, nullptr));
        cree->AjouterListeProxies(liste);
        IInterlocuteur* garde = cree.get();
        garde->_AddRef();
        return garde;
    }();
    return interlocuteur;
}

} // namespace

static int InitialiserFuzzOrdresReseau()
{
    return 0;
}

static int EssayerFuzzOrdresReseau(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    static TFabriqueOrdresReseau* fabrique = [] {
        auto* f = new TFabriqueOrdresReseau();
        f->Autoriser(TOrdreDeclencherException::Classe());
        f->Autoriser(TNotificationsReseau::Classe());
        f->Autoriser(TOrdreInvocationService::Classe());
        return f;
    }();
    const TypeClasseFormatSerialisation format = (AData[0] & 1) ? TFSModeReponse::Classe() : TFSModeRequete::Classe();
    TMemoryStream flux(QByteArray(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1)));
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    try {
        TObjetPossede<TOrdreReseau> ordre = fabrique->LireOrdre(formateur.get(), format, 0, 0);
        if (ordre) {
            ordre->SetInterlocuteur(InterlocuteurFuzz());
            Ref<IResultat> reponse;
            ordre->ExecuterLocalement(reponse);
        }
    } catch (const Exception&) {
        // The readers' own errors, and the exception an exception order carries.
    }
    return 0;
}

ORV_CIBLE_FUZZ(ordres_reseau, InitialiserFuzzOrdresReseau, EssayerFuzzOrdresReseau)
