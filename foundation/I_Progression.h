#pragma once
// A progress display that long operations drive: a message and a second line, a value between
// a minimum and a maximum advanced by steps, display options, and an interruption asked by the
// user. The wait screens implement it; operations below the screens only call it.

#include "platform/com/Interface.h"

#include <QString>
#include <cstdint>

namespace orv {

// Display options (a byte of flags).
inline constexpr uint8_t OP_Interruption = 1;      // an interrupt button is offered
inline constexpr uint8_t OP_JaugeInfinie = 2;      // an endless gauge instead of the progress bar
inline constexpr uint8_t OP_Decompte = 4;          // counting down from the maximum
inline constexpr uint8_t OP_InfoProgression = 8;   // the second line is shown
inline constexpr uint8_t OP_Pourcentage = 16;      // the bar shows the percentage
inline constexpr uint8_t OP_TexteProgression = 32; // the bar shows the progress text
inline constexpr uint8_t OP_Restant = 64;          // the progress text counts what remains

struct IProgression : IInterface
{
    static constexpr TGUID IID = "{56334A47-1902-4EE2-B448-AF9F895611FD}"_guid;

    // True once the user asked to interrupt.
    virtual bool GetInterrompu() = 0;
    virtual void SetMessage(const QString& AMessage) = 0;
    virtual void SetTexteInfoProgression(const QString& ATexte) = 0;
    virtual uint32_t GetValeur() = 0;
    virtual void SetValeur(uint32_t AValeur) = 0;
    virtual uint32_t GetValeurMin() = 0;
    virtual void SetValeurMin(uint32_t AValeur) = 0;
    virtual uint32_t GetValeurMax() = 0;
    virtual void SetValeurMax(uint32_t AValeur) = 0;
    // One step of APas, kept within the bounds.
    virtual void Avancer(int32_t APas) = 0;
    virtual void SetOptions(uint8_t AOptions) = 0;
    virtual uint8_t GetOptions() = 0;
    virtual void Afficher() = 0;
    virtual void Masquer() = 0;

protected:
    ~IProgression() = default;
};

} // namespace orv
