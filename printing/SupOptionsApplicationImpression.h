#pragma once
// The printing's debug switches, an internal option set ("Options OV Impression") read from its
// options file at start. No report consults them yet; the print options' editor lists them.

#include "serialisation/OptionsWrapper.h"

namespace orv {

struct TypeOptionsImpressionDebug
{
    bool TraceCadre = false;
    bool ReinitialisationParametres = false;
};
extern TypeOptionsImpressionDebug OptionsImpressionDebug;

class TOptionsWrapperImpressionOV : public TOptionsWrapper
{
public:
    TOptionsWrapperImpressionOV() : TOptionsWrapper(QStringLiteral("Options OV Impression")) {}
    void BindOptions(TypeModeLiaison AMode) override;
};

// The unit's initialisation: the switches off, then the set's file.
void ChargerOptionsImpression();

} // namespace orv
