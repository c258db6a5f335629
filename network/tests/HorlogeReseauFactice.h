#pragma once
// A network clock that the test moves by hand, in place for the life of the object.

#include "network/HorlogeReseau.h"

namespace orv {

class THorlogeReseauFactice final : public IHorlogeReseau
{
public:
    explicit THorlogeReseauFactice(TDateTime ADepart = EncodeDateTime(2026, 3, 2, 10, 0, 0, 0))
        : FMaintenant(ADepart), FPrecedente(DefinirHorlogeReseau(this))
    {}
    ~THorlogeReseauFactice() { DefinirHorlogeReseau(FPrecedente); }
    THorlogeReseauFactice(const THorlogeReseauFactice&) = delete;
    THorlogeReseauFactice& operator=(const THorlogeReseauFactice&) = delete;

    TDateTime Maintenant() override { return FMaintenant; }
    void Avancer(int64_t AMillisecondes)
    {
        FMaintenant = TDateTime(double(FMaintenant) + double(AMillisecondes) / MSecsPerDay);
    }
    void Fixer(TDateTime AMoment) { FMaintenant = AMoment; }

private:
    TDateTime FMaintenant;
    IHorlogeReseau* FPrecedente;
};

} // namespace orv
