// The desktop launch and its main window: the window is made through the screens' factory and
// given the server, shown, told which update commands to show, and only then runs its start
// step; the launch itself publishes nothing while a window is there to ask for the login first.

#include "controller/ApplicationControleur.h"
#include "controller/ApplicationOV.h"
#include "controller/I_EcransControleur.h"
#include "controller/tests/EssaiLancement.h"
#include "foundation/DictionnaireExtensions.h"
#include "network/I_Serveur.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "platform/service/Systemd.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace orv {
namespace {

// What the launch does to its window, in order, and the server's state as the start step begins.
struct TJournalLancementFenetre
{
    QStringList Appels;
    IServeur* ServeurDonne = nullptr;
    bool ActifAuDemarrage = true;
};

class TFenetreLancementFactice : public TObjetInterfacable, public IFenetrePrincipaleControleur
{
    ORV_CLASSE(TFenetreLancementFactice, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IFenetrePrincipaleControleur)
public:
    explicit TFenetreLancementFactice(TJournalLancementFenetre& AJournal) : FJournal(AJournal) {}
    void SetServeur(IServeur* AServeur) override
    {
        FJournal.Appels << u"SetServeur"_s;
        FJournal.ServeurDonne = AServeur;
    }
    void ApresDemarrage() override
    {
        FJournal.Appels << u"ApresDemarrage"_s;
        const Ref<IServeur> serveur = GetExtensionInterface<IServeur>();
        FJournal.ActifAuDemarrage = serveur && serveur->GetActif();
    }
    void MettreAJourCommandesMAJ(bool, const QString&) override { FJournal.Appels << u"MettreAJourCommandesMAJ"_s; }
    void Afficher() override { FJournal.Appels << u"Afficher"_s; }
    QWidget* Fenetre() override { return nullptr; }

private:
    TJournalLancementFenetre& FJournal;
};

class TFabriqueLancementFactice : public TFabriqueEcransEssai
{
    ORV_CLASSE(TFabriqueLancementFactice, TFabriqueEcransEssai)
public:
    explicit TFabriqueLancementFactice(TJournalLancementFenetre& AJournal) : FJournal(AJournal) {}
    Ref<IFenetrePrincipaleControleur> CreerFenetrePrincipale() override
    {
        FJournal.Appels << u"CreerFenetrePrincipale"_s;
        return Ref<IFenetrePrincipaleControleur>(CreerRef<TFenetreLancementFactice>(FJournal));
    }

private:
    TJournalLancementFenetre& FJournal;
};

TEST(LancementFenetre, TheWindowGetsTheServerShowsThenStartsAndTheLaunchPublishesNothingBeforeIt)
{
    TApplication& gui = ApplicationGuiEssai();
    gui.Reinitialiser();
    RacineApplicationControleur racine;
    TypeMiseAJourAuLancement precedente = DefinirMiseAJourAuLancement([] { return false; });
    TJournalLancementFenetre journal;
    TSingletonDictionnaireExtensions::AjouterExtension(
        IFabriqueEcransControleur::IID, Ref<IFabriqueEcransControleur>(CreerRef<TFabriqueLancementFactice>(journal)));
    {
        std::unique_ptr<TApplicationControleur> application(Creer<TApplicationControleur>());
        application->Initialiser();
        application->Demarrer();
        const Ref<IServeur> serveur = GetExtensionInterface<IServeur>();
        ASSERT_TRUE(serveur);
        EXPECT_EQ(journal.Appels, (QStringList{u"CreerFenetrePrincipale"_s, u"SetServeur"_s, u"Afficher"_s,
                                               u"MettreAJourCommandesMAJ"_s, u"ApresDemarrage"_s}));
        EXPECT_EQ(journal.ServeurDonne, serveur.get());
        // Only the window's login activates on the desktop: a start step that logged nobody in
        // leaves the controller inactive.
        EXPECT_FALSE(journal.ActifAuDemarrage);
        EXPECT_FALSE(serveur->GetActif());
        application->Finaliser();
    }
    TSingletonDictionnaireExtensions::SupprimerExtension(IFabriqueEcransControleur::IID);
    DefinirMiseAJourAuLancement(std::move(precedente));
    DefinirCodeSortieProcessus(0);
    gui.Reinitialiser();
}

} // namespace
} // namespace orv
