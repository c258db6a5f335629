#pragma once
// The rules of the small selection window a screen opens next to a control: it hosts a selection
// list over a strings content, enables "Valider" while the selection is valid, closes on the
// list's validation and answers the chosen rows, none when cancelled. The window (lists/widgets)
// shows what these rules decide.

#include "lists/model/ListeSelec.h"
#include "skin/model/ReglesDialogues.h"

#include <memory>

namespace orv {

ORV_RESOURCESTRING(KXSelec_RS_Annuler, u"Annuler")
ORV_RESOURCESTRING(KXSelec_RS_Valider, u"Valider")
ORV_RESOURCESTRING(KXSelec_RS_Choix, u"Choix")

inline constexpr int32_t cResultatOk = 1;
inline constexpr int32_t cResultatAnnule = 2;
inline constexpr int32_t cResultatAbandon = 3;

class TModeleFenetreSelec : public IContainerListeSelec
{
public:
    TModeleFenetreSelec() = default;

    TListeSelec& Liste() { return *FListe; }
    // The window's frame owns the list it shows: the rules work on that one from then on.
    void UtiliserListe(TListeSelec& AListe)
    {
        FListe = &AListe;
        FListePropre.reset();
    }
    // Bit 0 modal, bit 3 the content is freed with the window, bit 4 resizable; bits 1 and 2
    // are not the caller's.
    uint8_t OptionsFenetre() const { return FOptionsFenetre; }
    void Preparer(TContenuSelecStrings* AContenu, int32_t ANbLignes, const TypeLignesSelec& ACoches,
                  uint8_t AOptionsFenetre, TypeOptionsListeSelec AOptionsListe, int32_t ALargeurListe);
    // When shown: the buttons as the list's options want them.
    void Montrer();
    void BoutonFermerClick() { Fermer(cResultatAnnule); }
    void BoutonValiderClick() { FListe->Valider(); }
    // A close without a result is a cancel.
    void Fermer(int32_t AResultat)
    {
        FResultat = AResultat == 0 ? cResultatAnnule : AResultat;
        if (SurChangement)
            SurChangement();
    }
    // The window forgets a previous result before it shows again.
    void Rouvrir() { FResultat = 0; }
    int32_t Resultat() const { return FResultat; }
    // The explicit checks in ascending order, none when cancelled.
    TypeLignesSelec Selection() const;

    bool ValiderVisible = true, ValiderActif = true, FermerActif = true, CustomActif = true;
    bool FocusSurValider = false;
    QString LibelleFermer = KXSelec_RS_Annuler();
    // The main panel has a caption: an empty list hides itself so that the caption shows.
    bool PanneauAvecTitre = false;
    bool ListeVisible = true;
    QSize TailleListe;
    // The window is to fit around the list, with the list's previous height.
    std::function<void(int32_t AHauteurPrecedente)> SurAjuster;
    // The buttons' states or the result changed: the window shows them.
    std::function<void()> SurChangement;

    void SurChangementSelection(TListeSelec& AListe) override;
    void SurValidation(TListeSelec& AListe, int32_t AResultat) override;
    void SurModificationLigne(TListeSelec&, int32_t, int32_t) override {}
    void SurEdition(TListeSelec& AListe, bool AEnCours) override;
    void AjusterTailleListe(TListeSelec& AListe, int32_t ALargeur, int32_t AHauteur) override;

private:
    std::unique_ptr<TListeSelec> FListePropre = std::make_unique<TListeSelec>(this);
    TListeSelec* FListe = FListePropre.get();
    uint8_t FOptionsFenetre = 0;
    int32_t FResultat = 0;
    bool FEnEdition = false;
};

} // namespace orv
