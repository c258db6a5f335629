#pragma once
// The print preview "Aperçu avant impression" and its page-range dialog "Pages à imprimer": the
// report's pages one at a time at a chosen zoom, their thumbnails, the page navigation, and the
// button that sends the report to its target. The caller keeps the report, its pages made for
// a preview, and shows the window modally: it is accepted when the report was sent.

#include "admin/impression/model/PresentateurApercuImp.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QScrollArea;

namespace orv {

class TKXbsSkinButton;

class TFicheApercuImpConfiguration : public QDialog
{
public:
    explicit TFicheApercuImpConfiguration(TConfigurationPagesImp& AConfiguration, QWidget* AParent = nullptr);

    QRadioButton* RadioBoutonToutesLesPages() const { return FRadioToutes; }
    QRadioButton* RadioBoutonPageEnCours() const { return FRadioPageEnCours; }
    QRadioButton* RadioBoutonPagesChoisies() const { return FRadioPagesChoisies; }
    QLineEdit* EditPremierePageImp() const { return FEditPremiere; }
    QLineEdit* EditDernierePageImp() const { return FEditDerniere; }
    QLineEdit* EditNombreCopies() const { return FEditCopies; }
    TKXbsSkinButton* BoutonFermer() const { return FBoutonFermer; }

private:
    TConfigurationPagesImp& FConfiguration;
    QRadioButton* FRadioToutes;
    QRadioButton* FRadioPageEnCours;
    QRadioButton* FRadioPagesChoisies;
    QLineEdit* FEditPremiere;
    QLineEdit* FEditDerniere;
    QLineEdit* FEditCopies;
    QLabel* FLabelA;
    TKXbsSkinButton* FBoutonFermer;
};

class TFicheApercuImp : public QDialog
{
public:
    // AFenetrePrincipale: the size the window takes its own from (the screen's when empty or larger).
    TFicheApercuImp(TRapport& ARapport, TypeCibleRapport ACible, QWidget* AParent = nullptr,
                    QSize AFenetrePrincipale = {});

    TPresentateurApercuImp& Presentateur() { return FPresentateur; }

    // Draws the current page at the current zoom; AMiniatures: the thumbnails are made again.
    void Afficher(bool AMiniatures);
    void ZoomAjuste();
    void ZoomLargeur();
    void AllerPage(int APage);
    // Validates the edits as Enter does; false when the text was refused (the message shown).
    bool ValiderEditZoom();
    bool ValiderEditPage();
    void BoutonApercuOuImprimerClick();
    void BoutonOutilImpressionClick();

    // Shows the invalid-entry message (title, text); a message box unless a test says otherwise.
    std::function<void(const QString&, const QString&)> AfficherSaisieInvalide;
    // Shows the page-range dialog modally over its configuration; a test may answer instead.
    std::function<void(TConfigurationPagesImp&)> OuvrirConfiguration;

    TKXbsSkinButton* Bouton(const QString& ANom) const;
    QLineEdit* EditZoom() const { return FEditZoom; }
    QLineEdit* EditPage() const { return FEditPage; }
    QLabel* PanelZoom() const { return FPanelZoom; }
    QLabel* PanelPage() const { return FPanelPage; }
    QLabel* Image1() const { return FImage; }
    QScrollArea* ScrollBox1() const { return FScrollBox; }
    QListWidget* ListeMiniatures() const { return FListeMiniatures; }

    // The place is kept per orientation, each orientation having its own size.
    void done(int AResultat) override;

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override;
    void keyPressEvent(QKeyEvent* AEvenement) override;

private:
    enum class TypeModeZoom : uint8_t { Ajuste, Cent, Largeur, Libre };
    void Dessiner();
    void RemplirMiniatures();
    void MajNavigation();
    void ChangerZoom(TypeModeZoom AMode, const std::function<void()>& AAction);
    QSize TailleVue() const;
    double PixelsParPouce() const;
    void RestaurerPlacement();

    TPresentateurApercuImp FPresentateur;
    TypeModeZoom FModeZoom = TypeModeZoom::Ajuste;
    bool FMajMiniatures = false;
    bool FGlissement = false;
    QPoint FPointGlissement;
    QScrollArea* FScrollBox;
    QLabel* FImage;
    QListWidget* FListeMiniatures;
    QLineEdit* FEditZoom;
    QLineEdit* FEditPage;
    QLabel* FPanelZoom;
    QLabel* FPanelPage;
    QWidget* FPanelImprimer;
};

} // namespace orv
