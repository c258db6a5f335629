/*
 * Prints numbered rows block by block, with FLigne counting the rows already drawn and
 * FRenvoisImprimes telling whether the footnotes are out. DebuterImpression resets both, and
 * ResteAImprimer stays true until both are used up. CalculerTailleBloc asks for a height from the
 * space left on the page, then ImprimerBloc draws what the block it receives can hold and moves
 * FLigne on.
 */
#include "printing/ImprimableEssai.h"

namespace orv {

TImprimableTableauEssai::TImprimableTableauEssai()
{
    // Blocks follow each other without a gap, so that a page holds an exact count of rows.
    Options.GouttieresBlocs = TGouttieres(0, 0);
}

int TImprimableTableauEssai::NbLignes() const
{
    // The cast gives null for a null source as well as for one of another class; both fall back to
    // NbLignesSansSource.
    if (const auto* source = dynamic_cast<const TSourceEssai*>(FSource))
        return source->NbLignes;
    return NbLignesSansSource;
}

int TImprimableTableauEssai::HauteurLigne() const
{
    return Options.HauteurLigneStd();
}

void TImprimableTableauEssai::DebuterImpression()
{
    FRapport->InitProgression(0);
    FLigne = 0;
    FRenvoisImprimes = false;
}

bool TImprimableTableauEssai::ResteAImprimer()
{
    return FLigne < NbLignes() || RenvoisAImprimer();
}

QSize TImprimableTableauEssai::CalculerTailleBloc(bool APageVierge, bool ARenvois, int& AOptions)
{
    // A blank page already meets UnBlocParPage, so a new one is asked for only when something is
    // on the current page.
    AOptions = UnBlocParPage && !APageVierge ? impBlocNouvellePage : 0;
    const QSize libre = FRapport->TailleLibrePage();
    // Footnotes pending after the table: they start a page of their own.
    if (!ARenvois && EstTermine() && !APageVierge)
        AOptions = impBlocNouvellePage;
    // One row per footnote, and never a zero height.
    if (ARenvois || EstTermine())
        return QSize(libre.width(), HauteurLigne() * int(std::max<qsizetype>(Renvois.size(), 1)));
    // With 50 rows, 45 of them drawn, 205 pixels free and rows of 20, min(5, 10) gives 5; a
    // LignesParBloc of 3 brings it down to 3, a height of 60.
    int lignes = std::min(NbLignes() - FLigne, libre.height() / HauteurLigne());
    if (LignesParBloc > 0)
        lignes = std::min(lignes, LignesParBloc);
    // No row fits: a request the page cannot hold sends the block to the next page.
    return QSize(libre.width(), HauteurLigne() * std::max(lignes, 1));
}

bool TImprimableTableauEssai::ImprimerBloc(TBlocImpression& ABloc, bool)
{
    // Each block is a step the user may stop at.
    FRapport->Progresser(1);
    ABloc.SetHauteurCellule(HauteurLigne());
    // Counted again from the block's real height, which limits the drawing whatever was asked for.
    const int lignes = std::min(ABloc.Taille().height() / HauteurLigne(), NbLignes() - FLigne);
    Canvas& canvas = ABloc.GetCanvas();
    canvas.SetHauteurPolice(Options.Police.TailleSouhaiteeEnPixels());
    for (int i = 0; i < lignes; ++i) {
        const TRectImp cellule = ABloc.GetLignes(i, 1);
        // Neighbouring rows share an edge: each draws its bottom one, and only the first of the
        // block adds a top.
        ABloc.EncadrerRect(cellule, impTraitBas | impTraitGauche | impTraitDroite | (i == 0 ? impTraitHaut : 0));
        const TRectImp texte{cellule.Left + Options.MargesTexte.Gauche(), cellule.Top,
                             cellule.Right - Options.MargesTexte.Droite(), cellule.Bottom};
        // FLigne is still the count before this block, so the numbering runs on: after 40 rows the
        // next is "Ligne 41".
        TDessinImp::EcrireTexte(canvas, texte, QStringLiteral("Ligne %1").arg(FLigne + i + 1),
                                TAlignment::taLeftJustify, TAlignment::taCenter, true, QStringLiteral("."));
    }
    ABloc.AvancerLigneRef(lignes, true);
    FLigne += lignes;
    return lignes > 0;
}

void TImprimableTableauEssai::ImprimerRenvois(TBlocImpression& ABloc, bool)
{
    Canvas& canvas = ABloc.GetCanvas();
    canvas.SetHauteurPolice(Options.PoliceCommentaire.TailleSouhaiteeEnPixels());
    // The row height is the one CalculerTailleBloc counted with, although the text uses
    // PoliceCommentaire.
    ABloc.SetHauteurCellule(HauteurLigne());
    for (int i = 0; i < Renvois.size(); ++i)
        TDessinImp::EcrireTexte(canvas, ABloc.GetLignes(i, 1), QStringLiteral("(%1) %2").arg(i + 1).arg(Renvois[i]),
                                TAlignment::taLeftJustify, TAlignment::taCenter, true, QStringLiteral("."));
    ABloc.AvancerLigneRef(int(Renvois.size()), true);
    // Makes RenvoisAImprimer false, which lets ResteAImprimer end.
    FRenvoisImprimes = true;
}

void TImprimableTableauEssai::ReserverEntetePage(TBlocImpression& ABloc, QPoint& AOrigine, QSize& ATaille)
{
    const int h = Options.RenduTitre.Police.TailleSouhaiteeEnPixels();
    Canvas& canvas = ABloc.GetCanvas();
    const TEtatCanvas sauve = canvas.Etat;
    canvas.SetHauteurPolice(h);
    canvas.Etat.Police.setBold(true);
    const TRectImp bande{AOrigine.x(), AOrigine.y(), AOrigine.x() + ATaille.width(), AOrigine.y() + h};
    const QString titre = FSource != nullptr ? FSource->Nom : Options.Titre;
    TDessinImp::EcrireTexte(canvas, bande, titre, TAlignment::taLeftJustify, TAlignment::taCenter, true,
                            QStringLiteral("."));
    // Restored before the page number is measured, so its width does not depend on the bold
    // heading font.
    canvas.Etat = sauve;
    if (ReserverNumero) {
        TReservationRectsNumeroPage& reservations = FRapport->ReservationsNumeros;
        const int largeur = reservations.LargeurTexteEnPixels(canvas);
        // The page's entry is added first, since SetDernierRect fills in the last one.
        reservations.AjouterPage(FRapport->NbPages());
        reservations.SetDernierRect(TRectImp{bande.Right - largeur, bande.Top, bande.Right, bande.Bottom});
    }
    // The heading's height is taken off the top of the area handed back to the caller.
    AOrigine.ry() += h;
    ATaille.rheight() -= h;
}

} // namespace orv
