#pragma once
// A printable of our own, so that the engine runs without any caller: for each source (a
// resource), a table of rows drawn over as many blocks and pages as it takes, a heading with the
// resource's name and a place kept for the page number, one document per resource, and
// optionally footnotes after the table.

#include "printing/Rapport.h"

namespace orv {

class TSourceEssai : public TSourceImprimable
{
public:
    TSourceEssai(const QString& ANom, int ANbLignes, bool ASautPage = true)
    {
        Nom = ANom;
        NbLignes = ANbLignes;
        SautPageForcer = ASautPage;
    }
    int NbLignes = 0;
};

class TImprimableTableauEssai : public TImprimable
{
public:
    TImprimableTableauEssai();

    // Rows when no source is given.
    int NbLignesSansSource = 0;
    // At most this many rows in a block; 0: as many as fit.
    int LignesParBloc = 0;
    // Each block on a page of its own.
    bool UnBlocParPage = false;
    TPrinterOrientation Orientation = TPrinterOrientation::poLandscape;
    QStringList Renvois;
    // Keep a place for the page number in the heading.
    bool ReserverNumero = true;

    void DebuterImpression() override;
    bool ResteAImprimer() override;
    QSize CalculerTailleBloc(bool APageVierge, bool ARenvois, int& AOptions) override;
    bool EstTermine() override { return FLigne >= NbLignes(); }
    bool ImprimerBloc(TBlocImpression& ABloc, bool APageVierge) override;
    bool RenvoisAImprimer() override { return !FRenvoisImprimes && !Renvois.isEmpty(); }
    void ImprimerRenvois(TBlocImpression& ABloc, bool ATous) override;
    void ReserverEntetePage(TBlocImpression& ABloc, QPoint& AOrigine, QSize& ATaille) override;
    TPrinterOrientation GetOrientationCourante() const override { return Orientation; }

    int HauteurLigne() const;

private:
    int NbLignes() const;
    int FLigne = 0;
    bool FRenvoisImprimes = false;
};

} // namespace orv
