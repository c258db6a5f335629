/*
 * Builds the options object of a verification run, with an index of its reports by name, and
 * relays objects to a verification service through two installed function pointers. The index is
 * filled once, in the constructor, so a report renamed later is still found under its old name.
 */
#include "serialisation/OptionsVerification.h"

#include "platform/rtl/Exceptions.h"

namespace orv {

TImplOptionsVerification::TImplOptionsVerification(uint8_t AOptions, const TypeTableauRapportsVerification& ARapports)
    : TObjetInterfacable(true), FOptions(AOptions)
{
    if (ARapports.Length() == 0)
        return;
    FRapports = ARapports;
    // Added to the caller's bits: 0x01 becomes 0x11. An empty array leaves them as given.
    FOptions |= OptionVerificationAvecRapports;
    FAvecDictionnaire = true;
    for (TRapportVerification* rapport : FRapports) {
        // A null entry is filed under the empty name, so it clashes with a second null or an
        // unnamed report.
        const QString nom = rapport ? rapport->Nom() : QString();
        if (!FDictionnaire.emplace(nom, rapport).second)
            throw EListError(SysUtils_RS_DoublonsNonAutorises());
    }
}

TRapportVerification* TImplOptionsVerification::GetRapport(const QString& ANom)
{
    if (!FAvecDictionnaire)
        return nullptr;
    const auto it = FDictionnaire.find(ANom);
    if (it == FDictionnaire.end())
        throw EListError(SysUtils_RS_ElementIntrouvable());
    return it->second;
}

void CreerOptionsVerification(uint8_t AOptions, const TypeTableauRapportsVerification& ARapports,
                              Ref<IOptionsVerification>& AOptionsVerification)
{
    Ref<TImplOptionsVerification> options = CreerRef<TImplOptionsVerification>(AOptions, ARapports);
    AOptionsVerification = options;
}

namespace {
TypeInscriptionVerifiables GInscriptionVerifiables;
}

void DefinirInscriptionVerifiables(const TypeInscriptionVerifiables& AInscription)
{
    GInscriptionVerifiables = AInscription;
}

bool InscrireVerifiable(IInterface* AVerifiable)
{
    // Tested left to right, so a null object never reaches the service.
    return AVerifiable && GInscriptionVerifiables.Ajouter && GInscriptionVerifiables.Ajouter(AVerifiable);
}

bool DesinscrireVerifiable(IInterface* AVerifiable)
{
    return AVerifiable && GInscriptionVerifiables.Enlever && GInscriptionVerifiables.Enlever(AVerifiable);
}

} // namespace orv
