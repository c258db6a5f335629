// Runs the readers of service descriptions and of service requests over arbitrary bytes.
//
// Input: one mode byte, then the bytes read. Mode bit 0: the formatter with sizes. Mode bit 1
// clear: the bytes are a serialised description, which is read, written back, traced, compared
// with this program's description and handed to a run-time implementation (none of which may
// call anything). Mode bit 1 set: the second byte chooses a method of the sample service and
// the rest is a request that the receiving side decodes and runs on a sample implementation.
// Every failure must be one of the system's exceptions; anything else (a crash, a leak, a
// sanitizer report, another exception) is a finding.

#include "platform/Unites.h"
#include "serialisation/AppelServiceInvocable.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/ConcentrateurDInterface.h"
#include "serialisation/SerialisationAuto.h"
#include "serialisation/tests/InterfacesEssai.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>

using namespace orv;

namespace {

class TServiceFuzz : public TObjetInterfacable, public IServiceEssai
{
    ORV_CLASSE(TServiceFuzz, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IServiceEssai)
public:
    int32_t Ajouter(int32_t AValeur, const QString& ATexte) override { return AValeur ^ int32_t(ATexte.size()); }
    QString Nommer(int32_t ANumero) override { return QString::number(ANumero); }
    void Doubler(int32_t& AValeur, QString& ATrace) override
    {
        AValeur = int32_t(uint32_t(AValeur) * 2u);
        ATrace = QStringLiteral("x");
    }
    int32_t Compter(const TypeFicheEssai& AFiche, TOpenArray<int32_t> AValeurs) override
    {
        return AFiche.Numero ^ int32_t(AValeurs.size());
    }
    void Echouer() override { throw Exception(QStringLiteral("refusé")); }
    void Melanger(const TypeTripleEssai&, const double&, TypeEnsembleLarge, TypeEnsembleEtroit) override {}
    TypeListeFiches Lister(int32_t ANombre) override { return TypeListeFiches(size_t(ANombre & 3)); }
    void Completer(TObjetEssai* AObjet, Ref<IEssaiElement>& AElement) override
    {
        if (AObjet)
            AObjet->Valeur = 1;
        AElement = Ref<IEssaiElement>(CreerRef<TElementEssai>());
    }
    int32_t Sommer(const TypeTroisEntiers& ATrois, TypeListeFiches& AFiches) override
    {
        AFiches.resize(AFiches.size() / 2);
        return ATrois[0];
    }
};

Ref<IInfoServiceInvocable> DescriptionLocale()
{
    static Ref<IInfoServiceInvocable> description(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceEssai>>()));
    return description;
}

TObjetPossede<TBinaryFormatter> Formateur(bool AAvecTaille, TStream* AFlux)
{
    if (AAvecTaille)
        return TObjetPossede<TBinaryFormatter>(Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), AFlux, false));
    return TObjetPossede<TBinaryFormatter>(Creer<TBinaryFormatter>(TEncoding::UTF8(), AFlux, false));
}

void LireDescription(bool AAvecTaille, const QByteArray& AOctets)
{
    TMemoryStream flux(AOctets);
    TObjetPossede<TBinaryFormatter> formateur = Formateur(AAvecTaille, &flux);
    Ref<IInfoServiceInvocable> lue(CreerRef<TInfoServiceInvocable>());
    lue->Deserialiser(formateur.get(), TFSTout::Classe());

    TMemoryStream copie;
    lue->Serialiser(Formateur(AAvecTaille, &copie).get(), TFSTout::Classe());
    TMemoryStream trace;
    lue->SerialiserPourTrace(Formateur(true, &trace).get(), TFSPourTrace::Classe());
    if (lue->GetGuidService() == IServiceEssai::IID)
        DescriptionsCompatibles(lue.get(), DescriptionLocale().get());
    lue->AucunRetour(true);
    // A description read never drives a call.
    auto concentrateur = CreerRef<TConcentrateurDInterface>();
    try {
        concentrateur->Initialiser(lue.get());
    } catch (const Exception&) {
    }
    for (int32_t i = 3; i < lue->GetNombreMethodes() && i < 16; ++i) {
        try {
            QByteArray reponse;
            Invoquer(lue.get(), nullptr, i, nullptr, reponse, QByteArray());
            __builtin_trap();
        } catch (const Exception&) {
        }
    }
}

void DecoderRequete(int32_t AIndiceMethode, const QByteArray& ARequete)
{
    auto service = CreerRef<TServiceFuzz>();
    QByteArray reponse;
    Invoquer(DescriptionLocale().get(), service->AsIInterface(), AIndiceMethode, nullptr, reponse, ARequete);
}

} // namespace

static int InitialiserFuzzDescriptionService()
{
    // The classes that travel in requests are known by name, as unit initialisations declare them.
    MetaInfoClasseDeclaree(TObjetEssai::Classe());
    MetaInfoClasseDeclaree(TElementEssai::Classe());
    return 0;
}

static int EssayerFuzzDescriptionService(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 2)
        return 0;
    const uint8_t mode = AData[0];
    const bool avecTaille = (mode & 1) != 0;
    try {
        if ((mode & 2) == 0)
            LireDescription(avecTaille, QByteArray(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1)));
        else
            DecoderRequete(AData[1] % 16, QByteArray(reinterpret_cast<const char*>(AData + 2), qsizetype(ATaille - 2)));
    } catch (const Exception&) {
        // The readers' own errors: what bad input must give.
    }
    return 0;
}

ORV_CIBLE_FUZZ(description_service, InitialiserFuzzDescriptionService, EssayerFuzzDescriptionService)
