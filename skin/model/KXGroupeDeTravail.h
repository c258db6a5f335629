#pragma once
// The skinned work group and tab: a work group that shows the grey set while its collection is
// in grey mode, and a tab that caches the pictures of its displays by resource name and takes
// its activation query from the collection of work groups (or, outside one, its group).

#include "skin/model/GroupeDeTravail.h"

#include <map>

namespace orv {

class TKXGroupeDeTravail : public TGroupeDeTravail
{
    ORV_CLASSE(TKXGroupeDeTravail, TGroupeDeTravail)
public:
    explicit TKXGroupeDeTravail(const QString& AID) : TGroupeDeTravail(AID) {}

    // The grey set while the collection is in grey mode, its own set otherwise.
    void GetJeuxCouleurs(TJeuxCouleurs& AJeux) const override;
    // Ignored in grey mode, so that the group's own set comes back when grey mode ends.
    void SetJeuxCouleurs(const TJeuxCouleurs& AJeux) override;

private:
    bool EnGris() const;
};

class TKXOnglet : public TOnglet
{
    ORV_CLASSE(TKXOnglet, TOnglet)
public:
    // The tab must belong to a work group: one outside any raises EInvalidOperation.
    TKXOnglet(TOnglets* AOnglets, const QString& AID);

    // The program's PNG picture of that name, loaded at the first request and kept.
    const QImage& GetImage(const QString& ANom);
    int NombreImages() const { return int(FImages.size()); }
    // Descendants refresh their screen here.
    virtual void Rafraichir() {}

private:
    std::map<QString, QImage> FImages;
};

// The default activation query of a node of the tree rooted at AGroupe: the query of the
// collection of work groups that holds it, otherwise a copy of the group's own handler as it
// stands now.
TNotifyQueryActivationObjetAffichage QueryActivationParDefaut(TGroupeDeTravail* AGroupe);

} // namespace orv
