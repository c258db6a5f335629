#pragma once

namespace orv {
// A library option switched for the length of a test, then given back its value.

struct TOptionEssai
{
    bool& Option;
    bool Ancienne;
    TOptionEssai(bool& AOption, bool AValeur) : Option(AOption), Ancienne(AOption) { Option = AValeur; }
    ~TOptionEssai() { Option = Ancienne; }
    TOptionEssai(const TOptionEssai&) = delete;
    TOptionEssai& operator=(const TOptionEssai&) = delete;
};

} // namespace orv
