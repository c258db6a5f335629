#pragma once
// A version: its numbers, most significant first (major, minor, release, sub-release...),
// and the name of the application it belongs to, which comparisons ignore. Numbers are held
// whole (the system's own versions go beyond 255).

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace orv {

struct TypeVersion
{
    std::vector<uint32_t> Numeros;
    QString NomApplication;

    TypeVersion() = default;
    TypeVersion(std::initializer_list<uint32_t> ANumeros, const QString& ANomApplication = QString())
        : Numeros(ANumeros), NomApplication(ANomApplication)
    {}
    // A copy with its numbers cut to, or completed with zeros up to, ANombreNumeros.
    TypeVersion(const TypeVersion& AVersion, int ANombreNumeros);
    TypeVersion(const TypeVersion&) = default;
    TypeVersion& operator=(const TypeVersion&) = default;

    // The numbers from position ACommencerA (0-based) on, joined by ASeparateur; empty when
    // ACommencerA is not below the number count.
    QString EnChaine(const QString& ASeparateur, int ACommencerA = 0) const;
    // The first number, 0 when there is none.
    uint32_t VersionMajeure() const { return Numeros.empty() ? 0 : Numeros.front(); }

    // Number by number; where one list ends first it is the smaller: 5.1 < 5.1.0 < 5.1.1 < 5.2.
    static int ComparerNumeros(std::span<const uint32_t> AGauche, std::span<const uint32_t> ADroite);
    static int Comparer(const TypeVersion& AGauche, const TypeVersion& ADroite)
    {
        return ComparerNumeros(AGauche.Numeros, ADroite.Numeros);
    }

    friend bool operator==(const TypeVersion& A, const TypeVersion& B) { return Comparer(A, B) == 0; }
    friend bool operator<(const TypeVersion& A, const TypeVersion& B) { return Comparer(A, B) < 0; }
    friend bool operator<=(const TypeVersion& A, const TypeVersion& B) { return Comparer(A, B) <= 0; }
    friend bool operator>(const TypeVersion& A, const TypeVersion& B) { return Comparer(A, B) > 0; }
    friend bool operator>=(const TypeVersion& A, const TypeVersion& B) { return Comparer(A, B) >= 0; }
};

} // namespace orv
