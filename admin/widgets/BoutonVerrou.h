#pragma once
// The lock button's attachment: a right click while unlocked opens the delay menu just under the
// button's left edge (the delay in force ticked), a choice of another delay applies it and builds
// the menu again; the countdown panel "PanelDelaiAvantVerrouillage" beside the button reads the
// time left every 500 ms; the button's picture, hint and pressed state follow the lock. The rules
// are the presenter's (admin/model/PresentateurVerrou.h); this only shows them.

#include "admin/model/PresentateurVerrou.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXPanelArrondi.h"
#include "skin/widgets/KXPopupMenu.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QTimer;
class QWidget;

namespace orv {

// Lives as a child of the button it serves, so it goes with it.
class TAttacheBoutonVerrou : public QObject
{
public:
    // AHorloge: the time the panel counts from (now unless a test gives one).
    TAttacheBoutonVerrou(IVerrouillageAdministrationAuthentification* AVerrou, TKXFlatBoutonImage* ABouton,
                         bool AAvecPanneau, bool AAjusterParent, std::function<QDateTime()> AHorloge = {});
    ~TAttacheBoutonVerrou() override;

    void MettreAJourBouton();
    void RafraichirPanneau();
    // Builds the menu again from the presenter and opens it under the button.
    void OuvrirMenu();
    TKXPopupMenu* Menu() const { return FMenu; }
    TKXPanelArrondi* Panneau() const { return FPanneau; }

    // The attachment of a button, nil when it has none.
    static TAttacheBoutonVerrou* De(QWidget* ABouton);

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override;

private:
    void ConstruireMenu();

    Ref<IVerrouillageAdministrationAuthentification> FVerrou;
    TPresentateurBoutonVerrou FPresentateur;
    QPointer<TKXFlatBoutonImage> FBouton;
    QPointer<TKXPanelArrondi> FPanneau;
    TKXPopupMenu* FMenu = nullptr; // owned by the button
    QTimer* FRafraichissement = nullptr;
    std::function<QDateTime()> FHorloge;
};

// The picture of a named resource with its fuchsia made transparent, as menus show it.
QImage ImageRessourceTransparente(const QString& ANom);

} // namespace orv
