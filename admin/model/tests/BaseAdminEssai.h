#pragma once
// The screens' test base: a real user base in a temporary folder, made by the controller's
// instantiator and reached through the services as the screens reach it, with
//   - the super user SPR (password "Racine-2026"), a potential administrator "adm" and a plain
//     user "alice", beside the built-in guest INV;
//   - two data servers: "Arrete" (stopped) and "EnService" (in service);
//   - three secondary servers of "EnService": HTTP, web service and relay;
//   - the built-in profiles "Administration" and "Modification".
// The connected user (the acting-user context the services check) is SPR after SetUp and can be
// switched with Connecter. Messages go to a scripted handler (controller/tests/MessagesFactices.h):
// Messages() holds what was shown, and its Reponse is what every box answers.

#include "controller/GestionUtilisateurConnecte.h"
#include "controller/I_AccesTableUtilisateurs.h"
#include "controller/VerrouillageAdmin.h"
#include "controller/tests/MessagesFactices.h"
#include "foundation/DictionnaireExtensions.h"
#include "tests/support/ApplicationGuiEssai.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/tests/ServicesEssaiUTI.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orv::essai {

// A connected user a screen is handed, switched by hand; every change is kept in order.
class TUtilisateurConnecteEssai : public TObjetInterfacable, public IUtilisateurConnecte
{
    ORV_CLASSE(TUtilisateurConnecteEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IUtilisateurConnecte)
public:
    uint32_t GetNumeroUtilisateur() override { return Numero; }
    void SetNumeroUtilisateur(uint32_t A) override
    {
        Numero = A;
        Changements.push_back(A);
    }
    TypeLoginChiffre GetLogin() override { return TypeLoginChiffre(); }

    uint32_t Numero = 0;
    std::vector<uint32_t> Changements;
};

class TAccesTableBaseAdmin : public TObjetInterfacable, public IAccesTableUtilisateurs
{
    ORV_CLASSE(TAccesTableBaseAdmin, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAccesTableUtilisateurs)
public:
    TXiUtilisateur* GetXiUtilisateur() override { return ::orv::GetXiUtilisateur(); }
};

class BaseAdminEssai : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationGuiEssai();
        FinaliserNotificationsBaseUtilisateurs();
        ASSERT_TRUE(Dossier.isValid());
        FMessages = std::make_unique<TMessagesEnregistres>();
        Gestion = CreerRef<TGestionBaseUtilisateurs>(FInstanciateur.get(), nullptr, nullptr,
                                                     Dossier.filePath(QStringLiteral("controleur.profils")));
        Gestion->CreerBases();
        ASSERT_TRUE(Gestion->Charger(true));
        Base = Gestion->GetBaseXiUTI();
        DefinirTransactionsNotificationsBaseUtilisateurs(
            Supports<IBaseTrans>(static_cast<IInterface*>(static_cast<INetBaseTrans*>(Gestion->GetNetBase()))));
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionBaseUtilisateurs::IID,
                                                           Ref<IGestionBaseUtilisateurs>(Gestion));
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionNetBaseUtilisateurs::IID,
                                                           Ref<IGestionNetBaseUtilisateurs>(Gestion));
        Connecte =
            CreerRef<TGestionUtilisateurConnecte>(Ref<IAccesTableUtilisateurs>(CreerRef<TAccesTableBaseAdmin>()));
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                           Ref<IGestionUtilisateurConnecte>(Connecte));
        Connecte->DefinirSuperUtilisateur();
        RemplirBase();
        Connecter(Spr);
    }

    void TearDown() override
    {
        for (const TGUID& iid :
             {IGestionBaseUtilisateurs::IID, IGestionNetBaseUtilisateurs::IID, IGestionUtilisateurConnecte::IID})
            TSingletonDictionnaireExtensions::SupprimerExtension(iid);
        FinaliserNotificationsBaseUtilisateurs();
        FMessages.reset();
    }

    // The user the services act for from now on; 0 for nobody.
    void Connecter(uint32_t ANumero)
    {
        if (ANumero == 0) {
            Connecte->Reinitialiser();
            return;
        }
        TypeUtilisateur u;
        Base->XiUtilisateur()->GetArticle(ANumero, u);
        Connecte->DefinirContexte(0, 0, 0, TypeStatutConnection::AutoriseModif, uint8_t(u.GenreUtilisateur), u.Ident,
                                  0);
    }

    TGestionMessagesFactice& Messages() { return *FMessages->Gestion; }

    static TypeMotDePasseChiffre MotDePasse(const QString& A)
    {
        TypeMotDePasseChiffre m;
        m.SetEnClair(A);
        return m;
    }

    uint32_t Groupe(const QString& ANom) const
    {
        for (uint32_t n : Base->XiGroupeUtilisateurs()->ListeNumeros()) {
            TypeGroupeUtilisateurs g;
            Base->XiGroupeUtilisateurs()->GetArticle(n, g);
            if (g.Nom == ANom)
                return n;
        }
        return 0;
    }

    QTemporaryDir Dossier;
    Ref<TGestionBaseUtilisateurs> Gestion;
    TBaseXiUTI* Base = nullptr;
    Ref<TGestionUtilisateurConnecte> Connecte;

    uint32_t Spr = 0, AdminPotentiel = 0, Standard = 0, Invite = 0;
    uint32_t ServeurArrete = 0, ServeurEnService = 0;
    uint32_t Http = 0, Web = 0, Relais = 0;
    uint32_t GroupeAdministration = 0, GroupeModification = 0;

private:
    void RemplirBase()
    {
        ASSERT_TRUE(CreerServeurDonnees(QStringLiteral("Arrete"), ServeurArrete));
        ASSERT_TRUE(CreerServeurDonnees(QStringLiteral("EnService"), ServeurEnService));
        TypeServeurDonnees s;
        Base->XiServeurDonnees()->GetArticle(ServeurEnService, s);
        s.Etat = TypeEtatServeur::ES_EnService;
        ASSERT_TRUE(Base->XiServeurDonnees()->Modifier(ServeurEnService, s));
        const auto secondaire = GetServiceServeurSecondaireDeBase(Base);
        secondaire->Creer(ServeurEnService, TypeGenreServeurSecondaire::GSS_ServeurHttp, QStringLiteral("Web"),
                          QStringLiteral("ov"), Http);
        secondaire->Creer(ServeurEnService, TypeGenreServeurSecondaire::GSS_ServeurServiceWeb,
                          QStringLiteral("Service"), QStringLiteral("ws"), Web);
        secondaire->Creer(ServeurEnService, TypeGenreServeurSecondaire::GSS_Relais, QStringLiteral("Relais"),
                          QStringLiteral("rl"), Relais);
        ASSERT_NE(Http * Web * Relais, 0u);

        Spr = Base->XiUtilisateur()->NumeroSuperUtilisateur();
        Invite = Base->XiUtilisateur()->NumeroInvite();
        ASSERT_TRUE(ModifierMotDePasseUtilisateur(Spr, MotDePasse(QStringLiteral("Racine-2026")), true));
        Standard = Utilisateur(QStringLiteral("alice"), QStringLiteral("Mot2Passe"));
        AdminPotentiel = Utilisateur(QStringLiteral("adm"), QStringLiteral("Gerer2Tout"));
        // The users service makes every new user a potential administrator; alice is the one
        // the screens' refusals are tried on, so she loses it here.
        ASSERT_TRUE(ModifierAdminPotentielUtilisateur(Standard, false));
        ASSERT_TRUE(ModifierAdminPotentielUtilisateur(AdminPotentiel, true));
        GroupeAdministration = Groupe(QStringLiteral("Administration"));
        GroupeModification = Groupe(QStringLiteral("Modification"));
        ASSERT_NE(GroupeAdministration * GroupeModification, 0u);
    }

    uint32_t Utilisateur(const QString& ALogin, const QString& AMotDePasse)
    {
        uint32_t numero = 0;
        GetServiceUtilisateurDeBase(Base)->Creer(QString(), ALogin, QString(), essai_uti::Login(ALogin),
                                                 TypeGenreUtilisateur::GU_Standard, numero);
        EXPECT_NE(numero, 0u);
        EXPECT_TRUE(ModifierMotDePasseUtilisateur(numero, MotDePasse(AMotDePasse), true));
        return numero;
    }

    std::unique_ptr<TMessagesEnregistres> FMessages;
    Ref<TInstanciateurBaseUTIOVControleur> FInstanciateur = CreerRef<TInstanciateurBaseUTIOVControleur>();
};

} // namespace orv::essai
