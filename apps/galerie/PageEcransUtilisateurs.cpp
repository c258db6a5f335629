// Page "ecrans-utilisateurs": the users list with SPR, alice and bob as the supervisor sees it
// (his own row grey, bob's tick and lock, alice's masked password and bob's missing one), and the
// user picker offering them for a profile. The page makes a user base of its own in a temporary
// folder and takes it away afterwards.

#include "BaseGalerie.h"
#include "Galerie.h"

#include "admin/widgets/EcranSelection.h"
#include "admin/widgets/FicheListeUtilisateurs.h"
#include "controller/GestionUtilisateurConnecte.h"
#include "controller/I_AccesTableUtilisateurs.h"
#include "foundation/DictionnaireExtensions.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/NetBaseUTI.h"

#include <QTemporaryDir>

using namespace orv;

namespace galerie {

namespace {

class TConnecteGalerieUtilisateurs : public TObjetInterfacable, public IUtilisateurConnecte
{
    ORV_CLASSE(TConnecteGalerieUtilisateurs, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IUtilisateurConnecte)
public:
    uint32_t GetNumeroUtilisateur() override { return Numero; }
    void SetNumeroUtilisateur(uint32_t A) override { Numero = A; }
    TypeLoginChiffre GetLogin() override { return TypeLoginChiffre(); }
    uint32_t Numero = 0;
};

// The page's base, with what the page adds to it.
class TBaseGalerieUtilisateurs : public TBaseGalerie
{
public:
    uint32_t Utilisateur(const QString& ACivilite, const QString& ANom, const QString& APrenom, const QString& ALogin)
    {
        TypeLoginChiffre login;
        login.SetEnClair(ALogin);
        uint32_t numero = 0;
        GetServiceUtilisateurDeBase(Base)->Creer(ACivilite, ANom, APrenom, login, TypeGenreUtilisateur::GU_Standard,
                                                 numero);
        return numero;
    }
};

} // namespace

std::vector<TypeVignette> RendrePageEcransUtilisateurs()
{
    std::vector<TypeVignette> vignettes;
    TBaseGalerieUtilisateurs base;
    const uint32_t alice =
        base.Utilisateur(QString(), QStringLiteral("Durand"), QStringLiteral("Alice"), QStringLiteral("alice"));
    const uint32_t bob =
        base.Utilisateur(QStringLiteral("M."), QStringLiteral("Martin"), QStringLiteral("Bob"), QStringLiteral("bob"));
    TypeMotDePasseChiffre motDePasse;
    motDePasse.SetEnClair(QStringLiteral("Mot2Passe"));
    (void)ModifierMotDePasseUtilisateur(alice, motDePasse, true);
    (void)ModifierAdminPotentielUtilisateur(alice, false);
    (void)ModifierMDPModifiableUtilisateur(alice, true);
    (void)ModifierMDPModifiableUtilisateur(bob, false);
    Ref<TConnecteGalerieUtilisateurs> connecte = CreerRef<TConnecteGalerieUtilisateurs>();
    connecte->Numero = base.Base->XiUtilisateur()->NumeroSuperUtilisateur();
    {
        TFicheListeUtilisateurs fiche(nullptr, &SkinOliveExemple());
        fiche.SetUtilisateurConnecte(connecte.get());
        fiche.resize(900, 220);
        vignettes.push_back({QStringLiteral("FicheListeUtilisateurs"), QStringLiteral("spr"), Capture(fiche)});
    }
    {
        uint32_t groupe = 0;
        for (uint32_t n : base.Base->XiGroupeUtilisateurs()->ListeNumeros())
            if (!base.Base->XiGroupeUtilisateurs()->EstGroupeAdministrateurs(n))
                groupe = n;
        uint32_t serveur = 0;
        (void)CreerServeurDonnees(QStringLiteral("Planning"), serveur);
        TOffreSelectionUtilisateurs offre(groupe, serveur);
        if (offre.RemplirSelection()) {
            TEcranSelec ecran(nullptr, offre, &SkinOliveExemple());
            vignettes.push_back({QStringLiteral("EcranSelec"), QStringLiteral("offre"), Capture(ecran)});
        }
    }
    return vignettes;
}

} // namespace galerie
