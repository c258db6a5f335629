#pragma once
// The navigation model of the main window, three levels of the display tree: work groups hold
// tabs, tabs hold displays (one screen each). A tab and a display paint in their work group's
// colour set; a display carries a strip of square icons whose fifth is its menu picture. Items
// are named by dotted addresses: "group.tab.display".

#include "skin/model/KXGraphicType.h"
#include "skin/model/ObjetAffichage.h"

namespace orv {

class TGroupeDeTravail;
class TOnglet;
class TAffichage;

class TGroupesDeTravail : public TCollectionAffichage
{
    ORV_CLASSE(TGroupesDeTravail, TCollectionAffichage)
public:
    explicit TGroupesDeTravail(TObject* AOwner);

    TGroupeDeTravail* GetItemFromIndex(int AIndex) const;
    TGroupeDeTravail* GetItemFromID(const QString& AID) const;
    TGroupeDeTravail* GroupeDeTravailCourant() const;
    void SetGroupeDeTravailCourant(TGroupeDeTravail* AGroupe);

    // When set, the skinned work groups show the grey colour set and ignore colour changes.
    bool AffichageEnGris() const { return FAffichageEnGris; }
    void SetAffichageEnGris(bool AValeur) { FAffichageEnGris = AValeur; }

    // Nil when the group or the tab is missing.
    TOnglet* Onglet(const QString& AIDGroupeDeTravail, const QString& AIDOnglet) const;
    // An empty tab identifier names the group's current tab, an empty display identifier the
    // tab's current display.
    TAffichage* Affichage(const QString& AIDGroupeDeTravail, const QString& AIDOnglet,
                          const QString& AIDAffichage) const;
    // "group.tab[...]": the tab; nil for fewer than two parts.
    TOnglet* OngletFromAdresse(const QString& AAdresse) const;
    // The node the address reaches, when it is a display; nil otherwise (an address of a group
    // or a tab answers nil rather than failing).
    TAffichage* AffichageFromAdresse(const QString& AAdresse) const;
    // A display identifier without a tab identifier is ignored.
    static QString Adresse(const QString& AIDGroupe, const QString& AIDOnglet, const QString& AIDAffichage);

    // The tabs' and displays' default query handler. Accepts; a program that needs a rule
    // gives a descendant.
    virtual void OnQueryActivation(TObjetAffichage* AObjetAffichage, bool AFromUserInterface, bool& AActivate);

private:
    bool FAffichageEnGris = false;
};

class TOnglets : public TCollectionAffichage
{
    ORV_CLASSE(TOnglets, TCollectionAffichage)
public:
    explicit TOnglets(TObject* AOwner) : TCollectionAffichage(AOwner) {}
    TOnglet* GetItemFromIndex(int AIndex) const;
    TOnglet* GetItemFromID(const QString& AID) const;
    TOnglet* OngletCourant() const;
    void SetOngletCourant(TOnglet* AOnglet);
};

class TAffichages : public TCollectionAffichage
{
    ORV_CLASSE(TAffichages, TCollectionAffichage)
public:
    explicit TAffichages(TObject* AOwner) : TCollectionAffichage(AOwner) {}
    TAffichage* GetItemFromIndex(int AIndex) const;
    TAffichage* GetItemFromID(const QString& AID) const;
    TAffichage* AffichageCourant() const;
    void SetAffichageCourant(TAffichage* AAffichage);
};

class TGroupeDeTravail : public TObjetAffichage
{
    ORV_CLASSE(TGroupeDeTravail, TObjetAffichage)
public:
    // Not added to any collection.
    explicit TGroupeDeTravail(const QString& AID);

    TOnglets* GetOnglets() const;
    virtual void GetJeuxCouleurs(TJeuxCouleurs& AJeux) const { AJeux = JeuxCouleurs; }
    TJeuxCouleurs LireJeuxCouleurs() const
    {
        TJeuxCouleurs jeux;
        GetJeuxCouleurs(jeux);
        return jeux;
    }
    // No repaint.
    virtual void SetJeuxCouleurs(const TJeuxCouleurs& AJeux) { JeuxCouleurs = AJeux; }

    // A group's "dark" colour is its CouleurMoyen1, the colour of its current tab.
    TColor GetCouleurSombre() const override { return LireJeuxCouleurs().CouleurMoyen1; }
    TColor GetCouleurMoyen() const override { return LireJeuxCouleurs().CouleurMoyen1; }
    TColor GetCouleurFoncee() const override { return LireJeuxCouleurs().CouleurFoncee; }
    TColor GetCouleurLight() const override { return LireJeuxCouleurs().CouleurLight; }

    // All colours 0 and no name until set.
    TJeuxCouleurs JeuxCouleurs{};
};

class TOnglet : public TObjetAffichage
{
    ORV_CLASSE(TOnglet, TObjetAffichage)
public:
    TOnglet(TOnglets* AOnglets, const QString& AID);

    // Nil outside a collection.
    TGroupeDeTravail* GetGroupeDeTravail() const;
    TAffichages* GetAffichages() const;

    TColor GetCouleurSombre() const override;
    TColor GetCouleurMoyen() const override;
    TColor GetCouleurFoncee() const override;
    TColor GetCouleurLight() const override;
};

class TAffichage : public TObjetAffichage
{
    ORV_CLASSE(TAffichage, TObjetAffichage)
public:
    // A display owns the picture it is created with unless APossedeImage is False: it then
    // waits for one through SetImage. (A constructor does not dispatch to a descendant, so the
    // choice the first design made in a virtual called from the constructor is an argument.)
    TAffichage(TAffichages* AAffichages, const QString& AID, bool APossedeImage = true);

    // The caller (a tab's picture cache) keeps its own copy: the display no longer owns one.
    void SetImage(const QImage& AImage);
    bool PossedeImage() const { return FPossedeImage; }

    // The root's colour when the root is a work group (its CouleurMoyen1), black otherwise.
    TColor GetCouleurSombre() const override;
    // The fifth icon of the strip, fuchsia where it is transparent; made once. Null when the
    // strip holds fewer than five icons.
    QImage GetBitmapMenu() override;

    // The icons: a horizontal strip of squares whose side is the picture's height.
    QImage Image;
    bool Transparent = true;
    TColor TransparentColor{0xFF00FF};
    int32_t Valeur1 = 0;
    int32_t Valeur2 = 0;

private:
    bool FPossedeImage;
    QImage FBitmapMenu;
    bool FBitmapMenuFait = false;
};

// The menu picture of a strip of icons: the icon at index 4, alpha 0 as fuchsia. Null
// below five icons.
QImage ExtraireBitmapMenu(const QImage& AImage);

} // namespace orv
