#pragma once
// The one place that includes libqpdf: its headers do not compile as C++20 with every compiler we
// build with (a vector of a class still incomplete), so this unit is compiled as C++17 and sees
// nothing of ours.

#include <cstddef>
#include <string>

namespace orv {

// The PDF in APdf, protected by AES-256 (R6) with these UTF-8 passwords; printing allowed or not.
// Raises std::exception with libqpdf's reason.
std::string ChiffrerPdfAes256(const char* APdf, std::size_t ATaille, const std::string& AUtilisateur,
                              const std::string& AProprietaire, bool AImprimable);

} // namespace orv
