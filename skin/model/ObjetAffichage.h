#pragma once
// The display tree the main window is navigated through: nodes with an identifier, captions,
// Visible and Actif flags and an optional collection of children, held in ordered collections
// that know their current node. Activating a node asks every node on its path first, then makes
// each current and tells it; updating a collection lets each node recompute its flags and texts
// and says what changed, so that a tab strip knows whether to rebuild or only repaint.

#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/Couleur.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

class TObjetAffichage;
class TCollectionAffichage;

// A resource string: the function that answers its translated text.
using TRessourceChaine = QString (*)();

enum class TypeChangementUpdateCollectionAffichage : uint8_t {
    CUCA_Structure, // a node's Visible or Actif changed: the strip is rebuilt
    CUCA_Libelles   // a text changed: the strip is repainted
};

class TypeChangementsUpdateCollectionAffichage
{
public:
    TypeChangementsUpdateCollectionAffichage() = default;
    TypeChangementsUpdateCollectionAffichage(std::initializer_list<TypeChangementUpdateCollectionAffichage> AListe)
    {
        for (auto c : AListe)
            Inclure(c);
    }
    bool Contient(TypeChangementUpdateCollectionAffichage AChangement) const { return FBits & Bit(AChangement); }
    void Inclure(TypeChangementUpdateCollectionAffichage AChangement) { FBits |= Bit(AChangement); }
    void Inclure(TypeChangementsUpdateCollectionAffichage AAutres) { FBits |= AAutres.FBits; }
    bool Vide() const { return FBits == 0; }
    bool operator==(const TypeChangementsUpdateCollectionAffichage&) const = default;

private:
    static uint8_t Bit(TypeChangementUpdateCollectionAffichage AChangement)
    {
        return uint8_t(1u << uint8_t(AChangement));
    }
    uint8_t FBits = 0;
};

// What an update handler may change of its node.
struct TypeEtatUpdateObjetAffichage
{
    bool Visible = true;
    bool Actif = true;
    bool ChangementStructure = false;
};

using TNotifyUpdateObjetAffichage =
    std::function<void(TObject* AContexte, TObjetAffichage* AObjetAffichage, TypeEtatUpdateObjetAffichage& AEtat)>;
using TNotifyQueryActivationObjetAffichage =
    std::function<void(TObjetAffichage* AObjetAffichage, bool AFromUserInterface, bool& AActivate)>;
// ACible: the node on which the activation was asked, rather than one on its path.
using TNotifyActivationObjetAffichage =
    std::function<void(TObjetAffichage* AObjetAffichage, bool AFromUserInterface, bool ACible)>;
using TNotifyDesactivationObjetAffichage =
    std::function<void(TObjetAffichage* AObjetAffichage, bool AFromUserInterface)>;

// An ordered collection of nodes, which it owns, and its current node, which it does not.
class TCollectionAffichage : public TObject
{
    ORV_CLASSE(TCollectionAffichage, TObject)
public:
    // AOwner: for a node's children, the node (that is how a node finds its parent).
    explicit TCollectionAffichage(TObject* AOwner);
    ~TCollectionAffichage() override;

    // -1 when a node of the same identifier (case aside) is there already: the caller keeps the
    // node. Otherwise its position.
    int Ajouter(TObjetAffichage* AObjetAffichage);
    // The same at AIndex; a position outside 0..Nombre raises EListError.
    int Inserer(TObjetAffichage* AObjetAffichage, int AIndex);
    // Takes the node out without freeing it; the number of nodes left. A node taken out while
    // current leaves the collection without a current node, so that nothing points to a node
    // its new holder may free.
    int Supprimer(TObjetAffichage* AObjetAffichage);

    TObjetAffichage* GetItemFromIndex(int AIndex) const;
    TObjetAffichage* GetItemFromID(const QString& AID) const;
    int IndexOf(const TObjetAffichage* AObjetAffichage) const;
    int Nombre() const { return int(FList.size()); }
    int NombreVisibles() const;
    TObject* Owner() const { return FOwner; }

    TObjetAffichage* ObjetAffichageCourant() const { return FObjetAffichageCourant; }
    // A plain assignment: no query, no notification.
    void SetObjetAffichageCourant(TObjetAffichage* AObjetAffichage) { FObjetAffichageCourant = AObjetAffichage; }

    // AAdresse + "." + AID (an empty address gives "." + AID).
    static QString FabriqueAdresse(const QString& AAdresse, const QString& AID);
    // The non-empty parts cut at every "."; empty for an address without part.
    static QStringList SplitAdresse(const QString& AAdresse);
    static bool IDValide(const QString& AID) { return !AID.contains(u'.'); }

    // Each node recomputes its flags and texts through its handler; AChangements says what
    // changed. A current node that became hidden or inactive gives way to a replacement.
    void Update(TObject* AContexte, TypeChangementsUpdateCollectionAffichage& AChangements);

private:
    friend class TObjetAffichage;
    // A node being destroyed while still listed leaves the list.
    void Retirer(TObjetAffichage* AObjetAffichage);

    TObjetAffichage* FObjetAffichageCourant = nullptr;
    std::vector<TObjetAffichage*> FList;
    TObject* FOwner;
};

class TObjetAffichage : public TObjetInterfacable
{
    ORV_CLASSE(TObjetAffichage, TObjetInterfacable)
public:
    explicit TObjetAffichage(const QString& AID);
    // Then added to ACollection when there is one (a refused node stays outside any).
    TObjetAffichage(TCollectionAffichage* ACollection, const QString& AID);
    // Frees the children; a node still listed leaves its collection first.
    ~TObjetAffichage() override;

    // The colour of the node's tab when current.
    virtual TColor GetCouleurSombre() const = 0;
    virtual TColor GetCouleurMoyen() const;
    virtual TColor GetCouleurFoncee() const;
    virtual TColor GetCouleurLight() const;
    // The picture beside the node's menu item; a null picture for none.
    virtual QImage GetBitmapMenu();

    // Loads the texts of the references that are given.
    void SetRessources(TRessourceChaine ARessourceLibelle, TRessourceChaine ARessourceLibelleCourt,
                       TRessourceChaine ARessourceDescription);

    int IndexDansCollection() const;
    int IndexParmiVisibles() const;
    bool EstCourant() const;
    bool EstAccessible() const;
    TObjetAffichage* GetParent() const;
    TObjetAffichage* GetRacine();
    TObjetAffichage* GetBrancheRacine();
    // Inserts at the front the current descendants, so that the list begins with the deepest.
    void ListerDescendantsCourants(std::vector<TObjetAffichage*>& AListe) const;
    void Desactiver(bool AFromUserInterface);
    TObjetAffichage* ChercherRemplacant(bool AMemeCollection);
    // Asks every node on the path (root first), then makes each current and tells it. False,
    // with nothing changed, when one refused.
    bool Activer(bool AAvecParents, bool AFromUserInterface);

    TCollectionAffichage* Collection() const { return FCollection; }
    TCollectionAffichage* Enfants() const { return FEnfants; }
    // The text shown for a text mode: 0 the full caption, 1 the short one (the full one when
    // it is empty).
    QString LibellePourMode(int AModeTexte) const;

    QString ID;
    QString Libelle;
    TRessourceChaine RessourceLibelle = nullptr;
    QString LibelleCourt;
    TRessourceChaine RessourceLibelleCourt = nullptr;
    QString Description;
    TRessourceChaine RessourceDescription = nullptr;
    bool Visible = true;
    bool Actif = true;
    TNotifyUpdateObjetAffichage OnUpdate;
    TNotifyActivationObjetAffichage OnActivation;
    TNotifyQueryActivationObjetAffichage OnQueryActivation;
    TNotifyDesactivationObjetAffichage OnDesactivation;

protected:
    // Descendants give the node its children; the node owns them.
    void SetEnfants(TCollectionAffichage* AEnfants) { FEnfants = AEnfants; }

private:
    friend class TCollectionAffichage;
    TCollectionAffichage* FCollection = nullptr;
    TCollectionAffichage* FEnfants = nullptr;
};

// The flags' writers for code outside the node: no notification, no repaint.
class TSetupObjetAffichage
{
public:
    static void SetActif(TObjetAffichage* AObjetAffichage, bool AActif) { AObjetAffichage->Actif = AActif; }
    static void SetVisible(TObjetAffichage* AObjetAffichage, bool AVisible) { AObjetAffichage->Visible = AVisible; }
};

} // namespace orv
