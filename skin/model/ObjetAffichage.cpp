/*
 * Keeps a tree of navigation nodes: a collection owns its nodes in order, and a node may own a
 * collection of children. The link to the parent is not stored but found through the owner of the
 * node's collection. Each collection points to at most one current node, and following these
 * pointers downwards gives the active path. Activer moves that path after asking the handlers,
 * while Update refreshes flags and texts and may replace a current node. A node's FCollection and
 * its place in the list must change together, or destruction would go wrong.
 */
#include "skin/model/ObjetAffichage.h"

#include "platform/graphique/CouleursSysteme.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace orv {

namespace {

// Identifiers are unique in a collection by this rule: "Notes" and "NOTES" are the same.
bool MemeID(const QString& A, const QString& B)
{
    return A.toUpper() == B.toUpper();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TCollectionAffichage

TCollectionAffichage::TCollectionAffichage(TObject* AOwner) : FOwner(AOwner) {}

TCollectionAffichage::~TCollectionAffichage()
{
    FObjetAffichageCourant = nullptr;
    // Each node is unlinked before it goes, so that its destructor does not walk the list.
    std::vector<TObjetAffichage*> noeuds;
    // The swap empties the list first, so code run by a node's destructor finds no half-freed
    // neighbours here.
    noeuds.swap(FList);
    for (TObjetAffichage* noeud : noeuds) {
        noeud->FCollection = nullptr;
        TObject::Free(noeud);
    }
}

int TCollectionAffichage::Ajouter(TObjetAffichage* AObjetAffichage)
{
    // Only this collection is searched. A node listed in another must be taken out of it first, or
    // both would own it.
    if (GetItemFromID(AObjetAffichage->ID) != nullptr)
        return -1;
    FList.push_back(AObjetAffichage);
    AObjetAffichage->FCollection = this;
    return int(FList.size()) - 1;
}

int TCollectionAffichage::Inserer(TObjetAffichage* AObjetAffichage, int AIndex)
{
    // The duplicate test comes before the range test: a refused node gives -1 even with a bad
    // index.
    if (GetItemFromID(AObjetAffichage->ID) != nullptr)
        return -1;
    if (AIndex < 0 || AIndex > int(FList.size()))
        throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(AIndex));
    FList.insert(FList.begin() + AIndex, AObjetAffichage);
    AObjetAffichage->FCollection = this;
    return AIndex;
}

int TCollectionAffichage::Supprimer(TObjetAffichage* AObjetAffichage)
{
    // Searched by address, not by identifier; a node that is not listed changes nothing and the
    // count is still returned.
    auto it = std::find(FList.begin(), FList.end(), AObjetAffichage);
    if (it != FList.end()) {
        FList.erase(it);
        AObjetAffichage->FCollection = nullptr;
        if (FObjetAffichageCourant == AObjetAffichage)
            FObjetAffichageCourant = nullptr;
    }
    return int(FList.size());
}

void TCollectionAffichage::Retirer(TObjetAffichage* AObjetAffichage)
{
    Supprimer(AObjetAffichage);
}

TObjetAffichage* TCollectionAffichage::GetItemFromIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= int(FList.size()))
        return nullptr;
    return FList[size_t(AIndex)];
}

TObjetAffichage* TCollectionAffichage::GetItemFromID(const QString& AID) const
{
    for (TObjetAffichage* noeud : FList)
        if (MemeID(noeud->ID, AID))
            return noeud;
    return nullptr;
}

int TCollectionAffichage::IndexOf(const TObjetAffichage* AObjetAffichage) const
{
    auto it = std::find(FList.begin(), FList.end(), AObjetAffichage);
    return it == FList.end() ? -1 : int(it - FList.begin());
}

int TCollectionAffichage::NombreVisibles() const
{
    return int(std::count_if(FList.begin(), FList.end(), [](const TObjetAffichage* n) { return n->Visible; }));
}

QString TCollectionAffichage::FabriqueAdresse(const QString& AAdresse, const QString& AID)
{
    return AAdresse + u'.' + AID;
}

QStringList TCollectionAffichage::SplitAdresse(const QString& AAdresse)
{
    // Skipping empty parts drops the leading dot FabriqueAdresse gives for an empty address:
    // ".A.B" and "A.B" both give A, B.
    return AAdresse.split(u'.', Qt::SkipEmptyParts);
}

void TCollectionAffichage::Update(TObject* AContexte, TypeChangementsUpdateCollectionAffichage& AChangements)
{
    AChangements = {};
    // A handler may add or take out nodes: the walk runs over the list as it stood.
    const std::vector<TObjetAffichage*> noeuds = FList;
    // Nodes added by a handler wait for the next Update. The copy holds bare pointers, so a node
    // must outlive the walk.
    for (TObjetAffichage* noeud : noeuds) {
        const bool visible = noeud->Visible;
        const bool actif = noeud->Actif;
        const QString libelle = noeud->Libelle;
        const QString libelleCourt = noeud->LibelleCourt;
        const QString description = noeud->Description;

        TypeEtatUpdateObjetAffichage etat;
        // Visible starts from true, not from the node's flag: a hidden node comes back unless its
        // handler hides it again. Actif starts from its present value and so persists.
        etat.Visible = true;
        etat.Actif = noeud->Actif;
        etat.ChangementStructure = false;
        if (noeud->OnUpdate)
            noeud->OnUpdate(AContexte, noeud, etat);

        // Handlers write the texts straight into the node, hence the comparison with the copies
        // taken before the call.
        if (noeud->Libelle != libelle || noeud->LibelleCourt != libelleCourt || noeud->Description != description)
            AChangements.Inclure(TypeChangementUpdateCollectionAffichage::CUCA_Libelles);

        TCollectionAffichage* enfants = noeud->Enfants();
        if (enfants && etat.Visible && etat.Actif && enfants->Nombre() > 0) {
            // A set of its own is needed because the nested Update clears the one it receives,
            // which would lose the changes gathered so far.
            TypeChangementsUpdateCollectionAffichage changementsEnfants;
            enfants->Update(AContexte, changementsEnfants);
            AChangements.Inclure(changementsEnfants);
            // A node with children shows only if one of them does: with three children all hidden,
            // it is hidden too, whatever its handler said.
            etat.Visible = enfants->NombreVisibles() > 0;
        }

        if (etat.Visible != visible || etat.Actif != actif || etat.ChangementStructure) {
            AChangements.Inclure(TypeChangementUpdateCollectionAffichage::CUCA_Structure);
            noeud->Visible = etat.Visible;
            noeud->Actif = etat.Actif;
        }
    }

    if (AChangements.Contient(TypeChangementUpdateCollectionAffichage::CUCA_Structure) && FObjetAffichageCourant &&
        !(FObjetAffichageCourant->Visible && FObjetAffichageCourant->Actif)) {
        // The replacement is set without calling any activation handler; when there is none, the
        // current node stays although hidden or inactive.
        if (TObjetAffichage* remplacant = FObjetAffichageCourant->ChercherRemplacant(true))
            FObjetAffichageCourant = remplacant;
    }
}

// ---------------------------------------------------------------------------------------------
// TObjetAffichage

TObjetAffichage::TObjetAffichage(const QString& AID) : TObjetInterfacable(false), ID(AID)
{
    SetRessources(nullptr, nullptr, nullptr);
}

TObjetAffichage::TObjetAffichage(TCollectionAffichage* ACollection, const QString& AID) : TObjetAffichage(AID)
{
    if (ACollection)
        ACollection->Ajouter(this);
}

TObjetAffichage::~TObjetAffichage()
{
    // Null when the collection itself is destroying the node, which then has no list to leave.
    if (FCollection)
        FCollection->Retirer(this);
    delete std::exchange(FEnfants, nullptr);
}

TColor TObjetAffichage::GetCouleurMoyen() const
{
    return clBtnFace;
}

TColor TObjetAffichage::GetCouleurFoncee() const
{
    return clHighlight;
}

TColor TObjetAffichage::GetCouleurLight() const
{
    return TColor(0);
}

QImage TObjetAffichage::GetBitmapMenu()
{
    return QImage();
}

void TObjetAffichage::SetRessources(TRessourceChaine ARessourceLibelle, TRessourceChaine ARessourceLibelleCourt,
                                    TRessourceChaine ARessourceDescription)
{
    RessourceLibelle = ARessourceLibelle;
    RessourceLibelleCourt = ARessourceLibelleCourt;
    RessourceDescription = ARessourceDescription;
    // Texts are read once, here; a null reference replaces the stored one but leaves the text as
    // it was.
    if (RessourceLibelle)
        Libelle = RessourceLibelle();
    if (RessourceLibelleCourt)
        LibelleCourt = RessourceLibelleCourt();
    if (RessourceDescription)
        Description = RessourceDescription();
}

int TObjetAffichage::IndexDansCollection() const
{
    return FCollection ? FCollection->IndexOf(this) : -1;
}

int TObjetAffichage::IndexParmiVisibles() const
{
    if (!FCollection)
        return -1;
    const int index = IndexDansCollection();
    int caches = 0;
    // Only the nodes before this one are counted: at index 3 with one hidden before it, the answer
    // is 2. The node's own flag is not looked at.
    for (int i = 0; i < index; ++i)
        if (!FCollection->GetItemFromIndex(i)->Visible)
            ++caches;
    return index - caches;
}

bool TObjetAffichage::EstCourant() const
{
    // Current in its own collection only; its ancestors may not be.
    return FCollection && FCollection->ObjetAffichageCourant() == this;
}

bool TObjetAffichage::EstAccessible() const
{
    if (!(Actif && Visible))
        return false;
    const TObjetAffichage* parent = GetParent();
    return parent == nullptr || parent->EstAccessible();
}

TObjetAffichage* TObjetAffichage::GetParent() const
{
    // The cast gives null when the owner is not a node, which marks the top of the tree.
    return FCollection ? dynamic_cast<TObjetAffichage*>(FCollection->Owner()) : nullptr;
}

TObjetAffichage* TObjetAffichage::GetRacine()
{
    TObjetAffichage* noeud = this;
    while (TObjetAffichage* parent = noeud->GetParent())
        noeud = parent;
    return noeud;
}

// The node just below the root on the way to this one: in A > B > C, C and B both give B, and A
// gives null.
TObjetAffichage* TObjetAffichage::GetBrancheRacine()
{
    TObjetAffichage* parent = GetParent();
    if (parent == nullptr)
        return nullptr;
    TObjetAffichage* noeud = this;
    while (parent->GetParent() != nullptr) {
        noeud = parent;
        parent = parent->GetParent();
    }
    return noeud;
}

void TObjetAffichage::ListerDescendantsCourants(std::vector<TObjetAffichage*>& AListe) const
{
    if (!FEnfants)
        return;
    TObjetAffichage* courant = FEnfants->ObjetAffichageCourant();
    if (!courant)
        return;
    // Inserting at the front puts the deeper nodes first: a current child X whose own current
    // child is Y gives Y, X. This node itself is not added.
    AListe.insert(AListe.begin(), courant);
    courant->ListerDescendantsCourants(AListe);
}

// Tells this node, then the current chain below it; neither the current pointers nor the Actif
// flags change.
void TObjetAffichage::Desactiver(bool AFromUserInterface)
{
    if (OnDesactivation)
        OnDesactivation(this, AFromUserInterface);
    if (FEnfants)
        if (TObjetAffichage* courant = FEnfants->ObjetAffichageCourant())
            courant->Desactiver(AFromUserInterface);
}

TObjetAffichage* TObjetAffichage::ChercherRemplacant(bool AMemeCollection)
{
    // Takes the first usable sibling in list order, not the nearest one.
    auto premierAutre = [this]() -> TObjetAffichage* {
        if (!FCollection)
            return nullptr;
        for (int i = 0; i < FCollection->Nombre(); ++i) {
            TObjetAffichage* n = FCollection->GetItemFromIndex(i);
            if (n != this && n->Actif && n->Visible)
                return n;
        }
        return nullptr;
    };
    TObjetAffichage* parent = GetParent();
    if (parent == nullptr || AMemeCollection)
        return premierAutre();
    // Siblings are of use only if the parent can be reached; otherwise the search climbs and tries
    // the parent's own siblings, up to the root, where null may come back.
    if (parent->EstAccessible() && FCollection)
        if (TObjetAffichage* n = premierAutre())
            return n;
    return parent->ChercherRemplacant(false);
}

bool TObjetAffichage::Activer(bool AAvecParents, bool AFromUserInterface)
{
    // Built from the deepest node up and read backwards: asking for B under A, with C current
    // below B, stores C, B, A and visits A, B, C.
    std::vector<TObjetAffichage*> chemin;
    ListerDescendantsCourants(chemin);
    chemin.push_back(this);
    if (AAvecParents)
        for (TObjetAffichage* p = GetParent(); p; p = p->GetParent())
            chemin.push_back(p);

    bool activer = true;
    for (auto it = chemin.rbegin(); it != chemin.rend(); ++it) {
        if ((*it)->OnQueryActivation) {
            (*it)->OnQueryActivation(*it, AFromUserInterface, activer);
            if (!activer)
                return false;
        }
    }

    // This second pass starts only once every node has agreed, so a refusal leaves the current
    // nodes untouched.
    for (auto it = chemin.rbegin(); it != chemin.rend(); ++it) {
        TObjetAffichage* noeud = *it;
        TCollectionAffichage* collection = noeud->Collection();
        if (!collection)
            continue;
        // The old current node is told even when it is the one being activated. As Desactiver runs
        // down the chain, a lower node may be told again at its own turn, so its handler must bear
        // repeats.
        if (TObjetAffichage* courant = collection->ObjetAffichageCourant())
            courant->Desactiver(AFromUserInterface);
        collection->SetObjetAffichageCourant(noeud);
        if (noeud->OnActivation)
            noeud->OnActivation(noeud, AFromUserInterface, noeud == this);
    }
    return true;
}

QString TObjetAffichage::LibellePourMode(int AModeTexte) const
{
    // Any mode other than 1 gives the full caption.
    if (AModeTexte == 1 && !LibelleCourt.isEmpty())
        return LibelleCourt;
    return Libelle;
}

} // namespace orv
