#pragma once
// In-place input: a borderless edit laid over a rectangle of a control (a list's cell, a panel's
// edit zone), a local loop running every message until the input ends (a validation key, the
// focus leaving it, Escape, or the program through TerminerSaisieEnCours), and the text or the
// integer handed back with the key that ended it. One input at a time (skin/model ReglesSaisie).
//
// The loop keeps its control and editor under guard: when either is destroyed meanwhile, or the
// application quits, the input ends as cancelled from outside (state 3) and nothing freed is
// touched again.

#include "skin/model/I_ListeCellules.h"
#include "skin/model/ReglesSaisie.h"
#include "skin/widgets/KXEditEntier.h"

#include <QLineEdit>
#include <QRect>

namespace orv {

// The per-character filter of a caller: it may change or clear (QChar()) the character typed.
class IFiltreCaractere
{
public:
    virtual ~IFiltreCaractere() = default;
    virtual void FiltrerCaractere(QChar& ACaractere) = 0;
};

class TChampsSaisieSimple : public QLineEdit, public IControleDynamiqueSaisie
{
public:
    explicit TChampsSaisieSimple(QWidget* AParent = nullptr);

    bool Obligatoire = false;
    TFiltreToucheValidation FiltreTouche;
    IFiltreCaractere* FiltreCaractere = nullptr;
    TypeToucheDeValidation ToucheValidation = TypeToucheDeValidation::tvAucune;

    void TerminerSaisie(bool AValider) override;
    bool EstVisible() const override { return isVisible(); }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    bool event(QEvent* AEvent) override;

private:
    // Enter or Tab on a required input left empty: says why nothing ends, the input staying open.
    bool RefuserVide(QKeyEvent* AEvent);
    bool FMessageVide = false;
};

class TChampsSaisieEntier : public TKXEditEntier, public IControleDynamiqueSaisie
{
public:
    explicit TChampsSaisieEntier(QWidget* AParent = nullptr);

    bool Obligatoire = false;
    TFiltreToucheValidation FiltreTouche;
    TypeToucheDeValidation ToucheValidation = TypeToucheDeValidation::tvAucune;

    void TerminerSaisie(bool AValider) override;
    bool EstVisible() const override { return isVisible(); }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
};

ORV_RESOURCESTRING(Saisies_RS_TitreSaisieIncorrecte, u"Saisie incorrecte")
ORV_RESOURCESTRING(Saisies_RS_NombreHorsBornes, u"Le nombre saisi doit être compris entre %d et %d.")
ORV_RESOURCESTRING(Saisies_RS_SaisieObligatoire,
                   u"Cette case ne peut pas rester vide : saisissez-la, ou appuyez sur Échap pour abandonner.")

// Each answers True when the input ended validated, and then gives the value back.
bool SaisirDansRectangle(QWidget* AControle, const QRect& ARect, int AMaxLength, bool AAutoSelect, bool AObligatoire,
                         const TFiltreToucheValidation& AFiltre, bool ACelluleListe,
                         TypeToucheDeValidation& AToucheValidation, QString& ATexte,
                         IFiltreCaractere* AFiltreCaractere = nullptr);
// Over a list's cell; while the list runs its own editing loop, Enter, Tab and Right end it.
bool SaisirDansCelluleListe(IListeCellules& AListe, int ACol, int ARow, int AMaxLength, bool AAutoSelect,
                            bool AObligatoire, const TFiltreToucheValidation& AFiltre,
                            TypeToucheDeValidation& AToucheValidation, QString& ATexte,
                            IFiltreCaractere* AFiltreCaractere = nullptr);
// Over a control's edit zone; refused (False) when another input was running, which is
// validated first.
bool SaisirDansFacade(QWidget* AControle, int AMaxLength, bool AAutoSelect, bool AObligatoire,
                      const TFiltreToucheValidation& AFiltre, TypeToucheDeValidation& AToucheValidation,
                      QString& ATexte, IFiltreCaractere* AFiltreCaractere = nullptr);
// A password over a list's cell: masked, in the list's font, the row's height.
bool SaisirMotDePasseDansCelluleListe(IListeCellules& AListe, int ACol, int ARow, int AMaxLength, bool AObligatoire,
                                      const TFiltreToucheValidation& AFiltre, TypeToucheDeValidation& AToucheValidation,
                                      QString& ATexte);
// An integer: a value outside its bounds is refused with "Saisie incorrecte" and the input
// goes on while the editor keeps the focus.
bool SaisirEntierDansRectangle(QWidget* AControle, const QRect& ARect, bool ASigneAutorise, int AMin, int AMax,
                               bool AAutoSelect, bool AObligatoire, const TFiltreToucheValidation& AFiltre,
                               TypeToucheDeValidation& AToucheValidation, int& AValeur, bool* ASaisieVide,
                               bool AVideAutorise, bool ADebutIndefini, const QString& ATexteErreur = QString());
bool SaisirEntierDansFacade(QWidget* AControle, bool ASigneAutorise, int AMin, int AMax, bool AAutoSelect,
                            bool AObligatoire, const TFiltreToucheValidation& AFiltre,
                            TypeToucheDeValidation& AToucheValidation, int& AValeur, bool ADebutIndefini,
                            const QString& ATexteErreur = QString());

// How the inputs and memos tell of a refused value: an information message of the simple-message
// service, the close button only, waited for. The tests put their own in its place.
using TAfficheurErreurSaisie = std::function<void(const QString& ATitre, const QString& ATexte)>;
void DefinirAfficheurErreurSaisie(TAfficheurErreurSaisie AAfficheur);
void AfficherInformationSaisie(const QString& ATitre, const QString& ATexte);

} // namespace orv
