#include "importexport/utilisateurs/IndexIdentifiantsLDAP.h"

#include "tables/memory/XiObj.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <algorithm>
#include <utility>

namespace orv {

// Notes the users the table creates, changes or deletes while the index is built; what was
// done and then undone is read again all the same, which changes nothing.
class TIndexIdentifiantsLDAP::THookSuivi : public THookXi
{
public:
    THookSuivi(TCustomXi* AXi, TIndexIdentifiantsLDAP& AIndex) : THookXi(AXi), FIndex(&AIndex) {}
    ~THookSuivi() override
    {
        // The table frees its hooks with it: the index then has nothing left to read.
        if (FIndex != nullptr) {
            FIndex->FHook = nullptr;
            FIndex->FTable = nullptr;
        }
    }

    void SurCreation(uint32_t ANumero) override { Noter(ANumero); }
    void SurModification(uint32_t ANumero) override { Noter(ANumero); }
    void SurSuppression(uint32_t ANumero) override { Noter(ANumero); }
    void SurVidage() override { Recommencer(); }
    void Reconstruire() override { Recommencer(); }
    void FinLot() override { Recommencer(); }
    TObject* InitTransaction() override { return nullptr; }
    void Rollback(TObject*) override {}
    void Commit(TObject*) override {}

    TIndexIdentifiantsLDAP* FIndex;

private:
    void Noter(uint32_t ANumero)
    {
        if (FIndex != nullptr)
            FIndex->FChanges.insert(ANumero);
    }
    void Recommencer()
    {
        if (FIndex != nullptr)
            FIndex->FARecommencer = true;
    }
};

TIndexIdentifiantsLDAP::TIndexIdentifiantsLDAP(TXiUtilisateur* ATable) : FTable(ATable) {}

TIndexIdentifiantsLDAP::~TIndexIdentifiantsLDAP()
{
    RetirerHook();
}

void TIndexIdentifiantsLDAP::RetirerHook()
{
    if (FHook == nullptr)
        return;
    THookSuivi* hook = std::exchange(FHook, nullptr);
    hook->FIndex = nullptr;
    FTable->RetirerHook(hook);
    TObject::Free(hook);
}

void TIndexIdentifiantsLDAP::Commencer()
{
    FDetenteurs.clear();
    FLus.clear();
    FChanges.clear();
    FProchain = 1;
    FARecommencer = false;
    FDetenteurs.reserve(qsizetype(FTable->NombreArticles()));
    FLus.resize(size_t(FTable->NumeroMaximum()) + 1);
    if (FHook == nullptr) {
        FHook = Creer<THookSuivi>(FTable, *this);
        FTable->AjouterHook(FHook);
    }
    FCommence = true;
}

bool TIndexIdentifiantsLDAP::Avancer(const std::function<bool()>& AAssez)
{
    if (FComplet)
        return true;
    do {
        if (FTable == nullptr)
            throw Exception(EnveloppesServicesUTI_RS_BaseNonChargee());
        if (!FCommence || FARecommencer)
            Commencer();
        if (!Pas()) {
            Terminer();
            return true;
        }
    } while (!AAssez());
    return false;
}

bool TIndexIdentifiantsLDAP::Pas()
{
    const uint32_t maximum = FTable->NumeroMaximum();
    int32_t restant = std::max(FParPas, 1);
    if (FProchain <= maximum) {
        for (; restant > 0 && FProchain <= maximum; --restant)
            Relire(FProchain++);
        return true;
    }
    if (FChanges.empty())
        return false;
    // Read again after every number: a user changed before its number was reached is read
    // twice, which changes nothing.
    for (auto it = FChanges.begin(); restant > 0 && it != FChanges.end(); --restant) {
        Relire(*it);
        it = FChanges.erase(it);
    }
    return true;
}

void TIndexIdentifiantsLDAP::Relire(uint32_t ANumero)
{
    if (ANumero >= FLus.size())
        FLus.resize(size_t(ANumero) + 1);
    // Read in place, one field decoded: a copy of the user would copy every text of its record
    // (and its ciphered login and password) to keep one of them.
    QString maintenant;
    TArticle<TypeUtilisateur>* article = nullptr;
    if (FTable->TryGetArticleXi(ANumero, article) && !article->FContenu.IdentifiantLDAP.isEmpty())
        maintenant = article->FContenu.IdentifiantLDAP.Texte();
    QString& avant = FLus[ANumero];
    if (avant == maintenant)
        return;
    if (!avant.isEmpty())
        Retirer(avant, ANumero);
    if (!maintenant.isEmpty())
        Ajouter(maintenant, ANumero);
    avant = std::move(maintenant);
}

void TIndexIdentifiantsLDAP::Ajouter(const QString& AIdentifiant, uint32_t ANumero)
{
    TypeDetenteurs& d = FDetenteurs[AIdentifiant];
    ++d.Nombre;
    d.Numeros ^= ANumero;
}

void TIndexIdentifiantsLDAP::Retirer(const QString& AIdentifiant, uint32_t ANumero)
{
    const auto it = FDetenteurs.find(AIdentifiant);
    if (it == FDetenteurs.end())
        return;
    it->Numeros ^= ANumero;
    if (--it->Nombre == 0)
        FDetenteurs.erase(it);
}

void TIndexIdentifiantsLDAP::Terminer()
{
    RetirerHook();
    FLus = {};
    FChanges = {};
    FComplet = true;
}

uint32_t TIndexIdentifiantsLDAP::Numero(const QString& AIdentifiant) const
{
    const auto it = FDetenteurs.constFind(AIdentifiant);
    return it != FDetenteurs.cend() && it->Nombre == 1 ? it->Numeros : 0;
}

void TIndexIdentifiantsLDAP::NoterIdentifiant(const QString& AIdentifiant, uint32_t ANumero)
{
    // An identifier once held by several stays so: a later row never makes it name one again.
    if (Numero(AIdentifiant) != ANumero)
        Ajouter(AIdentifiant, ANumero);
}

} // namespace orv
