#pragma once
// A coding the client accepts, with its weight, and the client's list of them.

#include <QString>

#include <memory>
#include <vector>

namespace orv {

class TFormatCompressionHttp
{
public:
    TFormatCompressionHttp(const QString& ANom, double APoids) : FNom(ANom), FPoids(APoids) {}

    const QString& Nom() const { return FNom; }
    double Poids() const { return FPoids; }

private:
    QString FNom; // as the client wrote it, trimmed
    double FPoids;
};

// Owns its entries, ordered by decreasing weight (equal weights in header order).
class TListeFormatsCompressionHttp
{
public:
    int Count() const { return int(FFormats.size()); }
    const TFormatCompressionHttp& operator[](int AIndex) const { return *FFormats[std::size_t(AIndex)]; }

    // True when an entry has that name, ignoring case.
    bool Contient(const QString& ANomFormat) const;
    // Before the first entry of smaller weight.
    void InsererParPoids(const QString& ANom, double APoids);

private:
    std::vector<std::unique_ptr<TFormatCompressionHttp>> FFormats;
};

} // namespace orv
