#pragma once
// An action run once, a fixed delay after the last of a burst of requests.

#include "platform/rtl/Object.h"

#include <cstdint>
#include <memory>

class QTimer;

namespace orv {

class TActionDifferee : public TObject
{
public:
    explicit TActionDifferee(uint32_t aDelai);
    ~TActionDifferee() override;

    uint32_t GetDelaiAvantLancement() const;
    void SetDelaiAvantLancement(uint32_t ADelai);
    // Starts the countdown again.
    void ArmerLancement();
    bool EstArmee() const;

protected:
    virtual void Lancer() = 0;

private:
    std::unique_ptr<QTimer> FTimer;
};

} // namespace orv
