/*
 * Holds the state of a window built around a selection list: button activity, labels, size and
 * result. Preparer loads the list and must come before Montrer, which derives the buttons from its
 * options. The handlers then refresh that state as the list changes, and Selection gives the
 * ticked lines.
 */
#include "lists/model/FenetreSelec.h"

namespace orv {

void TModeleFenetreSelec::Preparer(TContenuSelecStrings* AContenu, int32_t ANbLignes, const TypeLignesSelec& ACoches,
                                   uint8_t AOptionsFenetre, TypeOptionsListeSelec AOptionsListe, int32_t ALargeurListe)
{
    // Bits 1 and 2 are dropped whatever the caller passes: 0x07 is kept as 0x01.
    FOptionsFenetre = AOptionsFenetre & uint8_t(~0x06);
    FResultat = 0;
    FListe->AffecterContenuStrings(AContenu, ANbLignes, ACoches, AOptionsListe, ALargeurListe);
}

void TModeleFenetreSelec::Montrer()
{
    ValiderActif = FListe->SelectionValide();
    // A list with nothing to select, tick or edit counts as consultation even without that option,
    // so it offers only a close button.
    const bool consultation = FListe->AvecOption(olsConsultation) ||
                              (FListe->AvecOption(olsSansSelection) && !FListe->AvecColonneCoche() &&
                               !FListe->AvecOption(olsModification) && !FListe->AvecOption(olsBoutonCrayon));
    ValiderVisible = !consultation;
    LibelleFermer = consultation ? ChainesStd_RS_Fermer() : KXSelec_RS_Annuler();
}

TypeLignesSelec TModeleFenetreSelec::Selection() const
{
    // Ticks made before cancelling stay in the list, so they are withheld here.
    if (FResultat == cResultatAnnule)
        return {};
    const auto items = FListe->Coches().GetItems();
    return TypeLignesSelec(items.begin(), items.end());
}

void TModeleFenetreSelec::SurChangementSelection(TListeSelec& AListe)
{
    // A valid selection does not enable validation while a cell is being edited.
    ValiderActif = !FEnEdition && AListe.SelectionValide();
    FocusSurValider = ValiderActif;
    if (SurChangement)
        SurChangement();
}

void TModeleFenetreSelec::SurValidation(TListeSelec&, int32_t AResultat)
{
    // Any other result leaves the window open.
    if (AResultat == 0)
        Fermer(cResultatOk);
    else if (AResultat == 1)
        Fermer(cResultatAbandon);
}

void TModeleFenetreSelec::SurEdition(TListeSelec& AListe, bool AEnCours)
{
    FEnEdition = AEnCours;
    CustomActif = FermerActif = !AEnCours;
    ValiderActif = !AEnCours && AListe.SelectionValide();
    if (SurChangement)
        SurChangement();
}

void TModeleFenetreSelec::AjusterTailleListe(TListeSelec& AListe, int32_t ALargeur, int32_t AHauteur)
{
    // Read before the size is overwritten, because the adjustment callback receives the old
    // height.
    const int32_t precedente = TailleListe.height();
    TailleListe = QSize(ALargeur, AHauteur);
    ListeVisible = AListe.NombreLignes() > 0 || !PanneauAvecTitre;
    if (SurAjuster)
        SurAjuster(precedente);
}

} // namespace orv
