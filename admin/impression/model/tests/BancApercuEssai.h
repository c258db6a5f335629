/*
 * Builds a whole report in one constructor: target, report, table, data source, then the preview
 * pages, so that a test starts with pages ready. Each job the printer starts passes through a hook
 * that counts it and names its file.
 */
#pragma once
// The test report over a printer that writes PDF files: ten rows a page on pages of their own,
// its pages made for a preview, each print job to a file of its own in a temporary folder.

#include "printing/CibleRapport.h"
#include "printing/ImprimableEssai.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

namespace orv {

class TBancApercuEssai
{
public:
    explicit TBancApercuEssai(int ANombrePages, TypeCibleRapport ACible = TypeCibleRapport::impCibleImprimante)
        : Cible(CreerCible(ACible, Dossier.filePath(QStringLiteral("sortie.pdf"))))
    {
        Rapport = std::make_unique<TRapport>(*Cible);
        Rapport->Options.NomDuJob = QStringLiteral("Essai");
        Rapport->Maintenant = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30)); };
        Tableau.LignesParBloc = 10;
        Tableau.UnBlocParPage = true;
        Rapport->AjouterImprimable(&Tableau);
        // Ten rows to a block and one block to a page: 3 pages need 30 rows.
        Source = std::make_unique<TSourceEssai>(QStringLiteral("Salle 12"), 10 * ANombrePages);
        Rapport->AjouterSource(Source.get());
        if (auto* imprimante = dynamic_cast<TCibleRapportImprimante*>(Cible.get()))
            imprimante->AvantTravail = [this](QPrinter& AImprimante, const QString&) {
                // Counted before it is named, so the first job writes travail1.pdf.
                ++Travaux;
                AImprimante.setOutputFileName(Travail(Travaux));
            };
        Rapport->LancerApercu();
    }
    QString Travail(int ANumero) const { return Dossier.filePath(QStringLiteral("travail%1.pdf").arg(ANumero)); }

    static std::unique_ptr<TCibleRapport> CreerCible(TypeCibleRapport ACible, const QString& AChemin)
    {
        if (ACible == TypeCibleRapport::impCiblePDF)
            return std::make_unique<TCibleRapportPDF>();
        if (ACible != TypeCibleRapport::impCibleImprimante)
            return std::make_unique<TCibleRapportEcran>();
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(AChemin);
        p->setResolution(150);
        return std::make_unique<TCibleRapportImprimante>(std::move(p));
    }

    // Must stay declared before Cible, whose initialiser already asks it for a path.
    QTemporaryDir Dossier;
    std::unique_ptr<TCibleRapport> Cible;
    // Declared after Cible, so the report is destroyed before the target it refers to.
    std::unique_ptr<TRapport> Rapport;
    TImprimableTableauEssai Tableau;
    std::unique_ptr<TSourceEssai> Source;
    int Travaux = 0;
};

} // namespace orv
