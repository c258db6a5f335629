// The lock as the screens use it over a real user base: who is logged on decides the lock, the
// button's look follows the lock, and the delay menu ticks the delay in force.

#include "admin/model/PresentateurVerrou.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "serialisation/InvocateurMultiple.h"

#include <QFile>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Exercises the application lock together with the presenter of its button. The tests set a user
// number on the lock, or choose a delay through the presenter, then check the lock, the button,
// the menu and the parameter file. The lock works with the user base, the invoker manager and the
// persisted parameters, which SetUp prepares before creating it. It is given no activity
// controller, so the tests look at whether watching is active and do not wait for a delay to run
// out.
class PresentateurVerrou : public BaseAdminEssai
{
protected:
    void SetUp() override
    {
        BaseAdminEssai::SetUp();
        // The file lives in the test's own folder. Loading comes before the lock is created, so
        // the lock receives parameters already read.
        Persistance = CreerRef<TPersistanceParametresApplicatif>(Dossier.filePath(u"p.xcfg"_s),
                                                                 Ref<IRecuperateurConfiguration>());
        Persistance->Charger();
        Verrou =
            CreerRef<TVerrouillageApplicationOV>(&Gestionnaire, Ref<IControleurActiviteUtilisateur>(), Persistance);
    }
    // Returns an empty text when the file cannot be opened, so "nothing saved" also holds when no
    // file exists yet.
    QString Fichier()
    {
        QFile f(Dossier.filePath(u"p.xcfg"_s));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The lock receives the address of this object. Members are destroyed in reverse order, so it
    // has to stay declared before Verrou.
    TGestionnaireInvocateursMultiples Gestionnaire;
    Ref<TPersistanceParametresApplicatif> Persistance;
    Ref<TVerrouillageApplicationOV> Verrou;
};

TEST_F(PresentateurVerrou, LoggingOnUnlocksAndLoggingOffLocks)
{
    struct Cas
    {
        const char* Nom;
        uint32_t Numero;
        bool Verrouille;
        uint32_t Connecte;
        QString Login;
    };
    // The cases share one lock and run in this order, so that each starts from the opposite state
    // and has to change it. An unknown number such as 9999 locks like 0 and is not kept: the
    // connected user becomes 0.
    const Cas cas[] = {
        {"alice", Standard, false, Standard, u"alice"_s},
        {"nobody", 0, true, 0, QString()},
        {"SPR", Spr, false, Spr, u"SPR"_s},
        {"a number no user has", 9999, true, 0, QString()},
    };
    // Locked first, as the main window does when it starts.
    Verrou->SetVerrouille(true);
    for (const Cas& c : cas) {
        Verrou->SetNumeroUtilisateur(c.Numero);
        EXPECT_EQ(Verrou->EstVerrouille(), c.Verrouille) << c.Nom;
        EXPECT_EQ(Verrou->GetNumeroUtilisateur(), c.Connecte) << c.Nom;
        // An empty login marks the cases where nobody is logged on; there is no name to compare.
        if (!c.Login.isEmpty()) {
            EXPECT_TRUE(Verrou->GetLogin().MemeValeurQue(c.Login)) << c.Nom;
        }
        EXPECT_EQ(Verrou->ControleActiviteActif(), !c.Verrouille) << c.Nom << ": the watcher counts while unlocked";
    }
}

TEST_F(PresentateurVerrou, TheButtonShowsTheLock)
{
    // Built once and asked again after each change: the button's state has to come from the lock
    // at the time of the call.
    TPresentateurBoutonVerrou presentateur(Verrou.get());
    const QString ligne = u"\r\nClic droit pour paramétrer le délais de verrouillage automatique."_s;
    Verrou->SetNumeroUtilisateur(Standard);
    EXPECT_EQ(presentateur.Etat(), (TypeEtatBoutonVerrou{u"VerrouillerApplication"_s,
                                                         u"Verrouiller l'accès à l'application."_s + ligne, false}));
    EXPECT_TRUE(presentateur.MenuOuvrable());
    Verrou->SetNumeroUtilisateur(0);
    EXPECT_EQ(presentateur.Etat(), (TypeEtatBoutonVerrou{u"VerrouillerApplicationDeverrouiller"_s,
                                                         u"Déverrouiller l'accès à l'application."_s + ligne, true}));
    // The delay menu opens only while unlocked, although the hint about the right click stays in
    // the text.
    EXPECT_FALSE(presentateur.MenuOuvrable());
    EXPECT_EQ(presentateur.TextePanneau(QDateTime::currentDateTime()), u"off"_s);
}

TEST_F(PresentateurVerrou, TheMenuTicksTheDelayInForceAndTheSameChoiceChangesNothing)
{
    TPresentateurBoutonVerrou presentateur(Verrou.get());
    // Asks for the entries again at each call, so it shows the ticks after a choice and not those
    // of an earlier list.
    const auto coches = [&] {
        QStringList c;
        for (const TypeEntreeMenuDelai& e : presentateur.EntreesMenu())
            if (e.Coche)
                c << e.Legende;
        return c;
    };
    const std::vector<TypeEntreeMenuDelai> entrees = presentateur.EntreesMenu();
    ASSERT_EQ(entrees.size(), 6u);
    // The delays are in seconds, 180 for 3 min and 3600 for 60 min. With nothing chosen yet, 3 min
    // is the ticked one.
    EXPECT_EQ(entrees.front(), (TypeEntreeMenuDelai{u"3 min"_s, 180, true}));
    EXPECT_EQ(entrees.back(), (TypeEntreeMenuDelai{u"60 min"_s, 3600, false}));

    // 180 is already in force, so the call returns false and writes nothing. 600 below differs: it
    // returns true, moves the single tick to 10 min and is in the file as soon as the call
    // returns.
    EXPECT_FALSE(presentateur.ChoisirDelai(180));
    EXPECT_FALSE(Fichier().contains(u"Delai"_s)) << "nothing saved for the same delay";
    EXPECT_TRUE(presentateur.ChoisirDelai(600));
    EXPECT_EQ(coches(), QStringList{u"10 min"_s});
    EXPECT_TRUE(Fichier().contains(u"<Delai>600</Delai>"_s)) << Fichier().toStdString();
}

} // namespace
