#pragma once
// Options handed to a verification run: a mode chosen by the caller, a second byte the checks may
// set, and the named reports the checks look up.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/DynArray.h"
#include "serialisation/Resultat.h"
#include "serialisation/Serialisation.h"

#include <QString>
#include <map>

namespace orv {

// Set by the options themselves when reports are given.
inline constexpr uint8_t OptionVerificationAvecRapports = 0x10;

// A report that the checks find by its name. Its name is not part of what it serialises.
class TRapportVerification : public TObjetSerialisable
{
    ORV_CLASSE(TRapportVerification, TObjetSerialisable)
public:
    explicit TRapportVerification(bool AAutoLiberation = false, const QString& ANom = QString())
        : TObjetSerialisable(AAutoLiberation), FNom(ANom)
    {}

    const QString& Nom() const { return FNom; }
    void SetNom(const QString& ANom) { FNom = ANom; }

    // Run once the checks are over; nothing to tidy here.
    virtual void Nettoyer() {}

private:
    QString FNom;
};

using TypeTableauRapportsVerification = TDynArray<TRapportVerification*>;

struct IOptionsVerification : IInterface
{
    static constexpr TGUID IID = "{54D36AA6-CA43-401D-A86B-3360684C3DB6}"_guid;
    virtual uint8_t GetOptions() = 0;
    virtual uint8_t GetDrapeau() = 0;
    virtual void SetDrapeau(uint8_t AValeur) = 0;
    virtual void GetRapports(TypeTableauRapportsVerification& ARapports) = 0;
    // Nil when no report was given; otherwise the report of that name (case-sensitive), and
    // EListError "Elément introuvable" for a name no report bears.
    virtual TRapportVerification* GetRapport(const QString& ANom) = 0;

protected:
    ~IOptionsVerification() = default;
};

// The reports belong to the caller: the options only point at them.
class TImplOptionsVerification : public TObjetInterfacable, public IOptionsVerification
{
    ORV_CLASSE(TImplOptionsVerification, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IOptionsVerification)
public:
    // Two reports of one name raise EListError "Doublons non autorisés".
    TImplOptionsVerification(uint8_t AOptions, const TypeTableauRapportsVerification& ARapports);

    uint8_t GetOptions() override { return FOptions; }
    uint8_t GetDrapeau() override { return FDrapeau; }
    void SetDrapeau(uint8_t AValeur) override { FDrapeau = AValeur; }
    void GetRapports(TypeTableauRapportsVerification& ARapports) override { ARapports = FRapports; }
    TRapportVerification* GetRapport(const QString& ANom) override;

private:
    uint8_t FOptions;
    uint8_t FDrapeau = 0;
    bool FAvecDictionnaire = false;
    std::map<QString, TRapportVerification*> FDictionnaire;
    TypeTableauRapportsVerification FRapports;
};

// An object that checks itself.
struct IVerifiable : IInterface
{
    static constexpr TGUID IID = "{8DA79C1D-901D-4D7B-A53C-B7C615F57A0A}"_guid;
    // AOptions may be nil; AResultat nil when nothing was found.
    virtual void Verifier(IOptionsVerification* AOptions, Ref<IResultat>& AResultat) = 0;

protected:
    ~IVerifiable() = default;
};

void CreerOptionsVerification(uint8_t AOptions, const TypeTableauRapportsVerification& ARapports,
                              Ref<IOptionsVerification>& AOptionsVerification);

// The verification service lives with the application, above the databases whose verifiers join
// it: they reach it through these calls, which do nothing until the service's unit installs it.
struct TypeInscriptionVerifiables
{
    bool (*Ajouter)(IInterface* AVerifiable) = nullptr;
    bool (*Enlever)(IInterface* AVerifiable) = nullptr;
};
void DefinirInscriptionVerifiables(const TypeInscriptionVerifiables& AInscription);
// False when no service is installed or it refuses the object.
bool InscrireVerifiable(IInterface* AVerifiable);
bool DesinscrireVerifiable(IInterface* AVerifiable);

} // namespace orv
