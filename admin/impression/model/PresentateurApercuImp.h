#pragma once
// The print preview over a generated report: the pages it shows and at what size, and what the
// print button and the page-range dialog do to the report and its target. The window draws
// what this decides.

#include "printing/ApercuImp.h"
#include "printing/CibleRapport.h"

#include <QImage>
#include <QMarginsF>
#include <QPoint>
#include <QSizeF>
#include <functional>

namespace orv {

class TPresentateurApercuImp
{
public:
    // The report's pages must have been made for a preview already; a report without pages
    // leaves the preview empty.
    TPresentateurApercuImp(TRapport& ARapport, TypeCibleRapport ACible);

    TModeleApercu& Modele() { return FModele; }
    const TModeleApercu& Modele() const { return FModele; }
    TRapport& Rapport() { return FRapport; }
    TypeCibleRapport Cible() const { return FCible; }
    bool AvecPages() const { return FModele.NombrePages() > 0; }

    // A page (from 1) in millimetres, and drawn on white at AEchelle times its device pixels.
    QSizeF TaillePageMm(int APage) const;
    QImage ImagePage(int APage, double AEchelle) const;
    // The scale that shows a page at the model's zoom on a screen of APixelsParPouce.
    double EchelleEcran(double APixelsParPouce) const;
    // The border the target's printer cannot reach, so that the preview shows the page where the
    // paper will have it: in millimetres, and its left and top in screen pixels.
    QMarginsF MargesNonImprimablesMm() const;
    QPoint MargesEcran(double APixelsParPouce) const;

    bool SortieAutorisee() const { return !FRapport.Options.InterdireSortie; }
    bool BoutonOutilVisible() const
    {
        return FModele.BoutonOutilVisible(FRapport.Cible().Options().UnDocumentParRessource);
    }

    // A form shown before printing: printing goes on only when it answers true.
    std::function<bool()> AvantImpression;
    // The settings button opens the system's print dialog instead of the page-range one.
    bool DialogueImprimante = false;
    bool ApercuLibere() const { return FApercuLibere; }

    enum class TypeIssueImpression : uint8_t {
        Envoye, // the report went to its target: the window closes with OK
        Reste,  // nothing went: the window stays open
        Annule  // a failure that was dealt with: the window closes with cancel
    };
    // The print button. A failure the print handler does not accept goes on to the caller;
    // AAfficher shows the notices of those it accepts.
    TypeIssueImpression Imprimer(const std::function<void(const QString&)>& AAfficher = {});

    // The page-range dialog, opened on the pages, the current page and the printer's copies,
    // and what it chose.
    void OuvrirConfiguration(TConfigurationPagesImp& AConfiguration) const;
    void AppliquerConfiguration(const TConfigurationPagesImp& AConfiguration);
    int NombreCopies() const;

private:
    TCibleRapportImprimante* Imprimante() const;

    TRapport& FRapport;
    TypeCibleRapport FCible;
    TModeleApercu FModele;
    bool FApercuLibere = false;
};

} // namespace orv
