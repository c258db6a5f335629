/*
 * Builds the three-level tree of work groups, tabs and displays on top of the generic display
 * objects and collections. Groups and tabs each create their child collection on construction and
 * pass themselves as its owner, which lets a tab find its group again. Searches go down the tree
 * by identifier or dotted address, while colours are fetched upwards from the group. A search that
 * fails at some level answers null instead of raising an error.
 */
#include "skin/model/GroupeDeTravail.h"

#include "platform/graphique/CouleursSysteme.h"
#include "platform/rtl/Exceptions.h"

namespace orv {

// ---------------------------------------------------------------------------------------------
// TGroupesDeTravail

TGroupesDeTravail::TGroupesDeTravail(TObject* AOwner) : TCollectionAffichage(AOwner) {}

TGroupeDeTravail* TGroupesDeTravail::GetItemFromIndex(int AIndex) const
{
    // The qualified name is needed: a plain GetItemFromIndex would call this method again without
    // end. The same holds for the other lookups by index or identifier below.
    return AsObjet<TGroupeDeTravail>(TCollectionAffichage::GetItemFromIndex(AIndex));
}

TGroupeDeTravail* TGroupesDeTravail::GetItemFromID(const QString& AID) const
{
    return AsObjet<TGroupeDeTravail>(TCollectionAffichage::GetItemFromID(AID));
}

TGroupeDeTravail* TGroupesDeTravail::GroupeDeTravailCourant() const
{
    return AsObjet<TGroupeDeTravail>(ObjetAffichageCourant());
}

void TGroupesDeTravail::SetGroupeDeTravailCourant(TGroupeDeTravail* AGroupe)
{
    SetObjetAffichageCourant(AGroupe);
}

TOnglet* TGroupesDeTravail::Onglet(const QString& AIDGroupeDeTravail, const QString& AIDOnglet) const
{
    TGroupeDeTravail* groupe = GetItemFromID(AIDGroupeDeTravail);
    // Only the group is tested, because its constructor always gives it a collection of tabs.
    return groupe ? groupe->GetOnglets()->GetItemFromID(AIDOnglet) : nullptr;
}

TAffichage* TGroupesDeTravail::Affichage(const QString& AIDGroupeDeTravail, const QString& AIDOnglet,
                                         const QString& AIDAffichage) const
{
    TOnglet* onglet = nullptr;
    // An empty tab identifier stands for the group's current tab, and an empty display identifier
    // for that tab's current display. The group has no such default and must be named.
    if (AIDOnglet.isEmpty()) {
        if (TGroupeDeTravail* groupe = GetItemFromID(AIDGroupeDeTravail))
            onglet = groupe->GetOnglets()->OngletCourant();
    } else
        onglet = Onglet(AIDGroupeDeTravail, AIDOnglet);
    if (!onglet)
        return nullptr;
    if (AIDAffichage.isEmpty())
        return onglet->GetAffichages()->AffichageCourant();
    return onglet->GetAffichages()->GetItemFromID(AIDAffichage);
}

TOnglet* TGroupesDeTravail::OngletFromAdresse(const QString& AAdresse) const
{
    // Parts after the second are ignored, so the address of a display, "G.O.A", gives the tab O
    // that holds it.
    const QStringList parties = AAdresse.split(u'.');
    if (parties.size() < 2)
        return nullptr;
    return Onglet(parties[0], parties[1]);
}

TAffichage* TGroupesDeTravail::AffichageFromAdresse(const QString& AAdresse) const
{
    const QStringList parties = SplitAdresse(AAdresse);
    if (parties.isEmpty())
        return nullptr;
    // The walk keeps to the base type because each part goes one level deeper, from group to tab
    // to display. An unknown identifier or a node without children makes noeud null, which ends
    // the loop.
    TObjetAffichage* noeud = TCollectionAffichage::GetItemFromID(parties[0]);
    for (qsizetype i = 1; noeud && i < parties.size(); ++i)
        noeud = noeud->Enfants() ? noeud->Enfants()->GetItemFromID(parties[i]) : nullptr;
    // An address that stops at a group or a tab names no display.
    return dynamic_cast<TAffichage*>(noeud);
}

QString TGroupesDeTravail::Adresse(const QString& AIDGroupe, const QString& AIDOnglet, const QString& AIAffichage)
{
    QString adresse = AIDGroupe;
    // A display is written only under a named tab, since a part's position tells its level: "G",
    // "" and "A" give just "G".
    if (!AIDOnglet.isEmpty()) {
        adresse = FabriqueAdresse(adresse, AIDOnglet);
        if (!AIAffichage.isEmpty())
            adresse = FabriqueAdresse(adresse, AIAffichage);
    }
    return adresse;
}

// Leaves the flag as the caller set it, so this level neither grants nor refuses an activation.
void TGroupesDeTravail::OnQueryActivation(TObjetAffichage*, bool, bool&) {}

// ---------------------------------------------------------------------------------------------
// TOnglets, TAffichages

TOnglet* TOnglets::GetItemFromIndex(int AIndex) const
{
    return AsObjet<TOnglet>(TCollectionAffichage::GetItemFromIndex(AIndex));
}

TOnglet* TOnglets::GetItemFromID(const QString& AID) const
{
    return AsObjet<TOnglet>(TCollectionAffichage::GetItemFromID(AID));
}

TOnglet* TOnglets::OngletCourant() const
{
    return AsObjet<TOnglet>(ObjetAffichageCourant());
}

void TOnglets::SetOngletCourant(TOnglet* AOnglet)
{
    SetObjetAffichageCourant(AOnglet);
}

TAffichage* TAffichages::GetItemFromIndex(int AIndex) const
{
    return AsObjet<TAffichage>(TCollectionAffichage::GetItemFromIndex(AIndex));
}

TAffichage* TAffichages::GetItemFromID(const QString& AID) const
{
    return AsObjet<TAffichage>(TCollectionAffichage::GetItemFromID(AID));
}

TAffichage* TAffichages::AffichageCourant() const
{
    return AsObjet<TAffichage>(ObjetAffichageCourant());
}

void TAffichages::SetAffichageCourant(TAffichage* AAffichage)
{
    SetObjetAffichageCourant(AAffichage);
}

// ---------------------------------------------------------------------------------------------
// TGroupeDeTravail, TOnglet

TGroupeDeTravail::TGroupeDeTravail(const QString& AID) : TObjetAffichage(AID)
{
    // Created here so that GetOnglets can be used on a new group at once; "this" becomes the owner
    // that TOnglet::GetGroupeDeTravail reads back.
    SetEnfants(new TOnglets(this));
}

TOnglets* TGroupeDeTravail::GetOnglets() const
{
    return AsObjet<TOnglets>(Enfants());
}

TOnglet::TOnglet(TOnglets* AOnglets, const QString& AID) : TObjetAffichage(AOnglets, AID)
{
    SetEnfants(new TAffichages(this));
}

TGroupeDeTravail* TOnglet::GetGroupeDeTravail() const
{
    // Goes up through the collection to the owner it was given. A tab outside a collection has no
    // group, and the colour getters below then use their fallbacks.
    return Collection() ? AsObjet<TGroupeDeTravail>(Collection()->Owner()) : nullptr;
}

TAffichages* TOnglet::GetAffichages() const
{
    return AsObjet<TAffichages>(Enfants());
}

TColor TOnglet::GetCouleurSombre() const
{
    const TGroupeDeTravail* groupe = GetGroupeDeTravail();
    // Without a group the dark colour is 0, whereas the three getters below fall back on the base
    // class's own colour.
    return groupe ? groupe->LireJeuxCouleurs().CouleurSombre : TColor(0);
}

TColor TOnglet::GetCouleurMoyen() const
{
    const TGroupeDeTravail* groupe = GetGroupeDeTravail();
    return groupe ? groupe->LireJeuxCouleurs().CouleurMoyen1 : TObjetAffichage::GetCouleurMoyen();
}

TColor TOnglet::GetCouleurFoncee() const
{
    const TGroupeDeTravail* groupe = GetGroupeDeTravail();
    return groupe ? groupe->LireJeuxCouleurs().CouleurFoncee : TObjetAffichage::GetCouleurFoncee();
}

TColor TOnglet::GetCouleurLight() const
{
    const TGroupeDeTravail* groupe = GetGroupeDeTravail();
    return groupe ? groupe->LireJeuxCouleurs().CouleurLight : TObjetAffichage::GetCouleurLight();
}

// ---------------------------------------------------------------------------------------------
// TAffichage

TAffichage::TAffichage(TAffichages* AAffichages, const QString& AID, bool APossedeImage)
    : TObjetAffichage(AID), FPossedeImage(APossedeImage)
{
    if (FPossedeImage)
        Image = QImage(0, 0, QImage::Format_ARGB32);
    // Added last, once the flag and the image are set, so the collection receives a display whose
    // own fields are ready.
    if (AAffichages)
        AAffichages->Ajouter(this);
}

void TAffichage::SetImage(const QImage& AImage)
{
    FPossedeImage = false;
    Image = AImage;
}

TColor TAffichage::GetCouleurSombre() const
{
    // Asks the root of the tree directly instead of passing through the tab. A root that is not a
    // group, as for a display not yet attached to one, gives 0.
    TObjetAffichage* racine = const_cast<TAffichage*>(this)->GetRacine();
    if (auto* groupe = dynamic_cast<TGroupeDeTravail*>(racine))
        return groupe->GetCouleurSombre();
    return TColor(0);
}

QImage TAffichage::GetBitmapMenu()
{
    // A separate flag records that the extraction was done, because a null bitmap is a valid
    // outcome: a strip that is too short is not examined again at each call.
    if (!FBitmapMenuFait) {
        FBitmapMenu = ExtraireBitmapMenu(Image);
        FBitmapMenuFait = true;
    }
    return FBitmapMenu;
}

QImage ExtraireBitmapMenu(const QImage& AImage)
{
    // Icons are square and as high as the strip, so the height is also the width of one icon. A
    // strip 16 high must be at least 80 wide.
    const int h = AImage.height();
    // The first design read past the strip's end when it held fewer than five icons.
    if (h <= 0 || AImage.width() < 5 * h)
        return QImage();
    const QImage source = AImage.convertToFormat(QImage::Format_ARGB32);
    QImage bitmap(h, h, QImage::Format_RGB32);
    // Asked of the original picture, since the converted copy is in a format that always has an
    // alpha channel.
    const bool alpha = AImage.hasAlphaChannel();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < h; ++x) {
            // Takes the fifth icon, which starts after four others: columns 64 to 79 of a strip 16
            // high.
            const QRgb p = source.pixel(4 * h + x, y);
            // The result has no alpha, so fully transparent pixels become magenta to mark them.
            // Partly transparent ones keep their colour and turn opaque.
            bitmap.setPixel(x, y, alpha && qAlpha(p) == 0 ? qRgb(255, 0, 255) : qRgb(qRed(p), qGreen(p), qBlue(p)));
        }
    return bitmap;
}

} // namespace orv
