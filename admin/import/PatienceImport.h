#pragma once
// The skin's wait window with its progress bar, seen by an import source as its progress
// reporter: shown while the object lives, gone when the import ends (before its report) or when
// the object dies, even when the import raises.
//
// Main thread only.

#include "foundation/I_Progression.h"
#include "importexport/ImportExport.h"

#include <functional>

namespace orv {

ORV_RESOURCESTRING(PatienceImport_RS_ImportEnCours, u"Import en cours...")

class TPatienceImport : public IProgressionImport
{
public:
    using TypeCreateurPatience = std::function<Ref<IProgression>(const QString& AMessage, uint8_t AOptions)>;

    explicit TPatienceImport(const QString& AMessage = PatienceImport_RS_ImportEnCours());
    ~TPatienceImport() override;
    TPatienceImport(const TPatienceImport&) = delete;
    TPatienceImport& operator=(const TPatienceImport&) = delete;

    // The sources count in 64 bits, the bar in 32: beyond, the bar stays full rather than wrapping.
    // No maximum: the endless gauge.
    void SetMax(int64_t AMax) override;
    void SetValeur(int64_t AValeur) override;
    void Terminer() override;

    // Tests keep the form they are given; none: the skin's own.
    static void DefinirCreateur(TypeCreateurPatience ACreateur);

private:
    Ref<IProgression> FProgression;
};

} // namespace orv
