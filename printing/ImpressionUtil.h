#pragma once
// What the printing code shares with its callers: a font put back as it was when a drawing is
// done with it, and the classification of printing failures into those already dealt with (the
// user told, or nothing to tell) and those the caller must handle.

#include "printing/BlocImpression.h"

#include <QFont>
#include <QString>
#include <functional>
#include <memory>

namespace orv {

// The user stopped the printing: nothing to report.
class EAbortImpression : public EAbort
{
    ORV_CLASSE(EAbortImpression, EAbort)
public:
    using EAbort::EAbort;
};

// Keeps a copy of the font and gives it back to the font when it goes.
class TFontSauvegarde
{
public:
    explicit TFontSauvegarde(QFont* AFont);
    ~TFontSauvegarde();
    TFontSauvegarde(const TFontSauvegarde&) = delete;
    TFontSauvegarde& operator=(const TFontSauvegarde&) = delete;

private:
    std::unique_ptr<QFont> FFontSauvegarde;
    QFont* FFontReference;
};

class TExceptionImpression
{
public:
    // Whether the failure has been dealt with: an interruption or a reported error say nothing,
    // no data and any other announced failure show their message as a notice; the rest is the
    // caller's.
    static bool Traiter(const std::exception& E);
    // The same with the notice shown through AAfficher (text, empty title).
    static bool Traiter(const std::exception& E, const std::function<void(const QString&)>& AAfficher);
};

} // namespace orv
