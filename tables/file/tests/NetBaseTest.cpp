/*
 * Exercises a database object through the test base and its instantiator: versions, states, file
 * name, patches, verifiers, progress caption, destruction, and reads that succeed or fail. The
 * fixture builds one pair of bases per test, and small recording classes (observer, patcher,
 * progress, post-read check) keep what the base tells them so that it can be compared afterwards.
 * Most tests call SetVersion first, since the version decides which table items exist. The reading
 * tests work either from a memory stream written by the same kind of base or from a file in a
 * temporary folder.
 */
#include "tables/file/tests/NetBaseEssai.h"

#include "foundation/I_Progression.h"
#include "serialisation/InvocateurMultiple.h"
#include "serialisation/OptionsVerification.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/NetException.h"
#include "tables/memory/DictionnaireConvertisseurs.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace orv {

namespace {

// Notes the events of a base.
struct TObservateurEssai
{
    std::vector<TypeEvenementNetBase> Evenements;
    void Sur(TNetBase*, TypeEvenementNetBase AEvenement) { Evenements.push_back(AEvenement); }
    // Subscribes by address: the base calls Sur on this very object, which therefore has to live
    // as long as the base can still signal.
    void Abonner(TNetBase* ABase)
    {
        ABase->GetGestionnaireEvenements()
            ->GetInvocateur(TypeInfo<TEvenementNetBase>())
            ->Ajouter(TEvenementNetBase::De<&TObservateurEssai::Sur>(this));
    }
};

// Records the version and the corrective flag of each call, and answers with an error when a test
// has set a text.
class TPatcheurEssai : public TObjetInterfacable, public IListePatcheursNetBase
{
    ORV_INTERFACES(TObjetInterfacable, IListePatcheursNetBase)
public:
    std::vector<std::pair<TypeVersion, bool>> Appels;
    QString Erreur;
    void Corriger(const TypeVersion& AVersionFichier, bool ACorrectif, Ref<IErreur>& AErreur) override
    {
        Appels.emplace_back(AVersionFichier, ACorrectif);
        // Writes the result in both cases, so an empty text clears an error left in the variable
        // by an earlier call.
        AErreur = Erreur.isEmpty() ? Ref<IErreur>() : Ref<IErreur>(CreerRef<TErreur>(Erreur));
    }
};

// Starts at value 7, maximum 0 and hidden, so a test can tell that the base really reset the range
// and showed it.
class TProgressionEssai : public TObjetInterfacable, public IProgression
{
    ORV_INTERFACES(TObjetInterfacable, IProgression)
public:
    QString Message;
    uint32_t Valeur = 7, Max = 0;
    uint8_t Options = 1;
    bool Affichee = false;
    bool GetInterrompu() override { return false; }
    void SetMessage(const QString& AMessage) override { Message = AMessage; }
    void SetTexteInfoProgression(const QString&) override {}
    uint32_t GetValeur() override { return Valeur; }
    void SetValeur(uint32_t AValeur) override { Valeur = AValeur; }
    uint32_t GetValeurMin() override { return 0; }
    void SetValeurMin(uint32_t) override {}
    uint32_t GetValeurMax() override { return Max; }
    void SetValeurMax(uint32_t AValeur) override { Max = AValeur; }
    // Stops at the maximum: with Max 3 and Valeur 2, a step of 5 gives 3.
    void Avancer(int32_t APas) override { Valeur = std::min(Max, Valeur + uint32_t(APas)); }
    void SetOptions(uint8_t AOptions) override { Options = AOptions; }
    uint8_t GetOptions() override { return Options; }
    void Afficher() override { Affichee = true; }
    void Masquer() override { Affichee = false; }
};

// A post-read check that answers an error of the given text, or nothing for an empty one.
class TControleurEssai : public TObjetInterfacable, public IControleurPostLecture
{
    ORV_INTERFACES(TObjetInterfacable, IControleurPostLecture)
public:
    explicit TControleurEssai(const QString& AErreur) : TObjetInterfacable(true), FErreur(AErreur) {}
    void Controler(TNetBase*, Ref<IErreur>& AErreur) override
    {
        // An empty text gives a null error, which is how a check that finds nothing is simulated.
        AErreur = FErreur.isEmpty() ? Ref<IErreur>() : Ref<IErreur>(CreerRef<TErreur>(FErreur));
    }

private:
    QString FErreur;
};

// Names of the table items in the base's own order, so comparing with a list also checks that
// order.
QStringList NomsDonnees(TNetBase* ABase)
{
    QStringList noms;
    for (int32_t i = 0; i < ABase->NombreNetTables(); ++i)
        noms.push_back(ABase->GetNetTableParNum(i)->GetNom());
    return noms;
}

struct NetBase : ::testing::Test
{
    // Outlives the base, which tells it its destruction.
    TObservateurEssai Observateur;
    // Has to come before Paire, which is built from it.
    Ref<TInstanciateurBaseEssai> Instanciateur = CreerRef<TInstanciateurBaseEssai>();
    TPaireBasesEssai Paire{Instanciateur};
    // Shortcut that doesn't own the base: once a test has reset Paire.Base, it must not be used
    // any more.
    TNetBaseEssai* Base = Paire.Base.get();
};

} // namespace

TEST_F(NetBase, VersionsDecideTheItemsTheConvertersAndTheIdentifier)
{
    // A file version: the items of that version, the converters of the coming read.
    Base->SetVersion({1, 0}, true);
    // The users' item asks for 1.1, so a base of version 1.0 has the groups alone.
    EXPECT_EQ(NomsDonnees(Base), QStringList{"GROUPES"});
    ASSERT_NE(Base->GetConvertisseurs(), nullptr);
    // The table item uses the converters of its base, not a set of its own.
    EXPECT_EQ(Base->GetNetTableParNom(QStringLiteral("GROUPES"))->Convertisseurs(), Base->GetConvertisseurs());
    EXPECT_EQ(Base->GetVersionFichier(), (TypeVersion{1, 0}));
    EXPECT_EQ(Base->GetVersionEcrite(), (TypeVersion{1, 0}));
    // The users' table has no item below 1.1: a delegate that only gives identifiers.
    Ref<IPersistanceXi> bidon = Base->Utilisateurs()->GetPersistance();
    ASSERT_TRUE(bidon);
    EXPECT_TRUE(bidon->GetNom().endsWith(QStringLiteral("_tmp")));

    // A new minor version: a new identifier and the items of 1.1; a new release alone keeps the
    // identifier; a fourth number alone keeps the items themselves.
    Base->NouvelIdentifiant();
    // Kept as a copy, to be compared with the identifier after each change of version.
    QString identifiant = Base->GetIdentifiant();
    Base->SetVersion({1, 1, 0}, false);
    EXPECT_NE(Base->GetIdentifiant(), identifiant);
    EXPECT_EQ(NomsDonnees(Base), (QStringList{"GROUPES", "UTILISATEURS"}));
    // Passing false changes the version of the base but leaves the file version of the earlier
    // call, 1.0.
    EXPECT_EQ(Base->GetVersionFichier(), (TypeVersion{1, 0}));
    identifiant = Base->GetIdentifiant();
    Base->SetVersion({1, 1, 3}, false);
    EXPECT_EQ(Base->GetIdentifiant(), identifiant);
    TNetXi* groupes = Base->GetNetTableParNom(QStringLiteral("GROUPES"));
    Base->SetVersion({1, 1, 3, 9}, false);
    EXPECT_EQ(Base->GetVersion(), (TypeVersion{1, 1, 3, 9}));
    EXPECT_EQ(Base->GetNetTableParNom(QStringLiteral("GROUPES")), groupes);

    // No version: no item, no file version.
    Base->SetVersion({}, true);
    EXPECT_EQ(Base->NombreNetDonnees(), 0);
    EXPECT_TRUE(Base->GetVersionFichier().Numeros.empty());
    EXPECT_TRUE(Base->GetVersionEcrite().Numeros.empty());

    // Read from a stream, a file version makes no converters.
    TPaireBasesEssai flux(Instanciateur);
    flux->SetVersion({1, 1}, false);
    // The state has to be entered before the file version is set; the first part of the test shows
    // that the same call outside it makes converters.
    flux->EntrerEtat(EtatNetBase_LectureFlux);
    flux->SetVersion({1, 0}, true);
    EXPECT_EQ(flux->GetConvertisseurs(), nullptr);
}

TEST_F(NetBase, StatesReachTheTableItemsOnceAndSwitchPartialSend)
{
    // Creates the table items; without a version there would be no groups item to receive the
    // states.
    Base->SetVersion({1, 1}, false);
    auto* groupes = static_cast<TNetXiEssai*>(Base->GetNetTableParNom(QStringLiteral("GROUPES")));
    Base->EntrerEtat(EtatNetBase_EnvoiPartiel);
    // Entered twice on purpose, and left twice below: the table item must hear of the change once
    // each way.
    Base->EntrerEtat(EtatNetBase_EnvoiPartiel);
    EXPECT_TRUE(Base->ContientEtat(EtatNetBase_EnvoiPartiel));
    EXPECT_TRUE(groupes->GetEnvoiPartiel());
    Base->SortirEtat(EtatNetBase_EnvoiPartiel);
    Base->SortirEtat(EtatNetBase_EnvoiPartiel);
    // This state was never entered, so leaving it must add nothing to the item's journal.
    Base->SortirEtat(EtatNetBase_Chargee);
    EXPECT_FALSE(groupes->GetEnvoiPartiel());
    EXPECT_EQ(groupes->Journal, (QStringList{"Entrer 8", "Sortir 8"}));
    EXPECT_EQ(Base->GetEtats(), 0u);

    IInfosNetBase* infos = Base;
    infos->SetDrapeauEntete0(false);
    EXPECT_FALSE(infos->GetDrapeauEntete0());
    infos->SetDrapeauEntete1(true);
    // Flag 1 is worth 2 in the header flags, so exactly 2 also proves that flag 0 stayed off.
    EXPECT_EQ(Base->GetDrapeauxEntete(), 2u);
    EXPECT_TRUE(infos->GetDrapeauEntete1());
}

TEST_F(NetBase, TheFileNameTakesTheExtensionAndIsSignalledWhenItChanges)
{
    Observateur.Abonner(Base);
    ASSERT_TRUE(Base->SetNomFichier(QStringLiteral("/tmp/essai/base"), false));
    // The first call already completed the name with ".profils"; giving the full name must neither
    // double the extension nor count as a change.
    ASSERT_TRUE(Base->SetNomFichier(QStringLiteral("/tmp/essai/base.profils"), false));
    EXPECT_EQ(Base->GetNomFichier(), QStringLiteral("/tmp/essai/base.profils"));
    EXPECT_EQ(Base->GetFichier()->GetNomFichier(), Base->GetNomFichier());
    ASSERT_TRUE(Base->SetNomFichier(QString(), true));
    // Emptying the name of the base, with true as second argument, leaves the name held by its
    // file object.
    EXPECT_EQ(Base->GetFichier()->GetNomFichier(), QStringLiteral("/tmp/essai/base.profils"));
    // Three calls but two events, since the second call gave the name already held.
    EXPECT_EQ(Observateur.Evenements,
              (std::vector{TypeEvenementNetBase::evt_NomBaseChange, TypeEvenementNetBase::evt_NomBaseChange}));
}

TEST_F(NetBase, PatchesAreCorrectiveForOlderDataOrAForcedConversion)
{
    Ref<TPatcheurEssai> patcheur = CreerRef<TPatcheurEssai>();
    // Set after the fixture has built the base, so this also shows that the patchers are not fixed
    // at construction.
    Instanciateur->Patcheurs = {Ref<IListePatcheursNetBase>(patcheur.get())};
    Ref<IErreur> erreur;
    Base->SetVersion({1, 1, 0, 5}, true);
    Base->CorrigerBase(erreur);
    // Equal to the application version: the patcher is still called, but with the flag off.
    Base->SetVersion({1, 2, 0, 0}, false);
    Base->CorrigerBase(erreur);
    Base->EntrerEtat(EtatNetBase_ConversionForcee);
    patcheur->Erreur = QStringLiteral("patch refusé");
    Base->CorrigerBase(erreur);
    ASSERT_EQ(patcheur->Appels.size(), 3u);
    EXPECT_EQ(patcheur->Appels[0].first, (TypeVersion{1, 1, 0, 5}));
    EXPECT_TRUE(patcheur->Appels[0].second);
    EXPECT_FALSE(patcheur->Appels[1].second);
    EXPECT_TRUE(patcheur->Appels[2].second);
    ASSERT_TRUE(erreur);
    // The patcher's error doesn't come back bare: it is a sub-result under a general heading.
    EXPECT_EQ(erreur->GetMessage(), QStringLiteral("PATCHS CORRECTIFS"));
    EXPECT_EQ(erreur->GetSousResultats()[0]->GetMessage(), QStringLiteral("patch refusé"));
}

namespace {
// Counts its instances; checks nothing.
class TVerificateurCompte : public TObjetInterfacable, public IVerifiable
{
    ORV_CLASSE(TVerificateurCompte, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IVerifiable)
public:
    // Static, so the count can still be read after the base has freed its verifiers.
    static inline int Vivants = 0;
    TVerificateurCompte() : TObjetInterfacable(false) { ++Vivants; }
    ~TVerificateurCompte() override { --Vivants; }
    void Verifier(IOptionsVerification*, Ref<IResultat>&) override {}
};

// The verification service as the databases see it: the set of objects registered.
std::set<IInterface*> GInscrits;
} // namespace

TEST_F(NetBase, AttachingAVerifierFreesThePreviousOneAndKeepsTheServiceInStep)
{
    // Both functions answer whether the set really changed: insert gives false for an object
    // already there, and erase gives 0 for one that is absent.
    DefinirInscriptionVerifiables({[](IInterface* A) { return GInscrits.insert(A).second; },
                                   [](IInterface* A) { return GInscrits.erase(A) == 1; }});
    // Takes the functions away again even if the test stops early, so that later tests don't
    // register into this set.
    auto retirer = qScopeGuard([] {
        DefinirInscriptionVerifiables({});
        GInscrits.clear();
    });
    // Returns a new object on each call and keeps no pointer to it; freeing it is the base's task,
    // which the instance count checks.
    Instanciateur->Verificateur = [] { return new TVerificateurCompte(); };
    Base->AttacherVerificateur();
    // The set holds interface addresses, so the verifier has to be converted to its interface
    // before the comparison.
    IInterface* premier = Supports<IVerifiable>(dynamic_cast<TObjetInterfacable*>(Base->GetVerificateur())).get();
    EXPECT_EQ(GInscrits, std::set<IInterface*>{premier});
    Base->AttacherVerificateur();
    EXPECT_EQ(TVerificateurCompte::Vivants, 1);
    IInterface* second = Supports<IVerifiable>(dynamic_cast<TObjetInterfacable*>(Base->GetVerificateur())).get();
    // The service must never keep a verifier the base has freed.
    EXPECT_EQ(GInscrits, std::set<IInterface*>{second});
    // Done inside the test body: the fixture would destroy the base only after the guard had
    // already removed the functions.
    Paire.Base.reset();
    EXPECT_EQ(TVerificateurCompte::Vivants, 0);
    EXPECT_TRUE(GInscrits.empty());
}

TEST_F(NetBase, TheProgressCaptionTellsAConversion)
{
    Ref<TProgressionEssai> progression = CreerRef<TProgressionEssai>();
    Base->SetNomFichier(QStringLiteral("/tmp/b.profils"), true);
    Base->SetVersion({1, 1}, true);
    Base->MessageProgressionLecture(progression.get());
    EXPECT_EQ(progression->Message, QStringLiteral("Conversion de la base de 1.1.0.0 en ESSAI 1.2.0.0"));
    // The range goes from the initial 7 of 0 to 0 of 3, and the progress is shown by the same
    // call.
    EXPECT_EQ(progression->Max, 3u);
    EXPECT_EQ(progression->Valeur, 0u);
    EXPECT_TRUE(progression->Affichee);
    // File and application versions are now equal, so the caption names the file being read
    // instead.
    Base->SetVersion({1, 2, 0, 0}, true);
    Base->MessageProgressionLecture(progression.get());
    EXPECT_EQ(progression->Message, QStringLiteral("Lecture de la base /tmp/b.profils"));
    // Equal versions again, but the forced state is enough to bring the conversion caption back.
    Base->EntrerEtat(EtatNetBase_ConversionForcee);
    Base->MessageProgressionLecture(progression.get());
    EXPECT_TRUE(progression->Message.startsWith(QStringLiteral("Conversion")));
}

TEST_F(NetBase, DestructionIsSignalledAfterTheItemsAreFreed)
{
    Observateur.Abonner(Base);
    // Gives the tables their items, so that the check at the end has a link to see removed.
    Base->SetVersion({1, 1}, false);
    // Frees the database alone; the in-memory base stays alive so that its tables can still be
    // examined.
    Paire.Base.reset();
    EXPECT_EQ(Observateur.Evenements, std::vector{TypeEvenementNetBase::evt_DestructionBase});
    // The tables got their own changes back.
    EXPECT_FALSE(Paire.BaseXi->Groupes->GetPersistance());
}

TEST_F(NetBase, WhatThePostReadChecksFindIsReportedWithTheReadFromAStream)
{
    // Writes and reads in the application's own version, which keeps conversions out of this test.
    Base->SetVersion(Base->GetVersionApplication(), true);
    TypeGroupeEssai groupe{0, QStringLiteral("Profs")};
    Base->Groupes()->CreerArticle(groupe);
    TMemoryStream flux;
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    Ref<IErreur> erreur;
    Base->Ecrire(formateur.get(), nullptr, erreur);
    ASSERT_FALSE(erreur);

    // One row per run: the text each check answers, empty for none, and the messages expected in
    // the result.
    struct Cas
    {
        const char* Nom;
        QStringList Controles;
        QStringList Attendus;
    };
    const Cas cas[] = {
        {"nothing found", {QString(), QString()}, {}},
        {"two of three report",
         {QStringLiteral("contrôle 1"), QString(), QStringLiteral("contrôle 3")},
         {QStringLiteral("contrôle 1"), QStringLiteral("contrôle 3")}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Both rows read the same bytes, and the write or the previous read has moved the
        // position, so each run starts by rewinding.
        flux.SetPosition(0);
        TPaireBasesEssai recue(Instanciateur);
        for (const QString& controle : c.Controles)
            recue->AjouterControleurPostLecture(CreerRef<TControleurEssai>(controle).get());
        recue->LireBaseDepuisStream(formateur.get(), nullptr, erreur, nullptr);
        // A base read from a stream is published: the next one takes its place.
        Instanciateur->Publier(nullptr);
        // Checked before the errors: what the post-read checks report doesn't prevent the base
        // from being loaded with its one group.
        EXPECT_TRUE(recue->EstChargee());
        EXPECT_EQ(recue->Groupes()->NombreArticles(), 1);
        if (c.Attendus.isEmpty()) {
            EXPECT_FALSE(erreur);
            continue;
        }
        ASSERT_TRUE(erreur);
        EXPECT_EQ(erreur->GetMessage(), QStringLiteral("Erreurs LireBaseDepuisStream"));
        QStringList messages;
        for (const Ref<IResultat>& r : erreur->GetSousResultats())
            messages.push_back(r->GetMessage());
        // The silent second check leaves no gap, and the others keep the order in which they were
        // added.
        EXPECT_EQ(messages, c.Attendus);
    }
}

TEST_F(NetBase, AFailedReadLeavesTheBaseNotLoadedAndNotReading)
{
    QTemporaryDir dossier;
    Base->SetVersion({1, 1}, false);
    ASSERT_TRUE(Base->SetNomFichier(dossier.filePath(QStringLiteral("base")), false));
    // Entered by hand, so that its absence after the failure proves that the read removed it.
    Base->EntrerEtat(EtatNetBase_Chargee);
    Ref<IErreur> erreur;

    // Nothing open: the locked-file source has nothing to copy.
    Ref<TFournisseurFluxLectureFichiersVerrouilles> source = CreerRef<TFournisseurFluxLectureFichiersVerrouilles>();
    try {
        Base->LireEtSignaler(source.get(), nullptr, erreur);
        // Reached only if no exception came, which would otherwise let the test pass unnoticed.
        ADD_FAILURE() << "read without an open file";
    } catch (const EExceptionAbandonLecture& e) {
        EXPECT_EQ(e.Cause(), TypeCauseAbandonLecture::ErreurInconnue);
        EXPECT_EQ(e.Resultat()->GetMessage(), QStringLiteral("Erreur lecture base"));
        const IResultats tous = e.Resultat()->GetTousSousResultats();
        // Stops the test on an empty list, where the index below would be -1.
        ASSERT_GT(tous.Length(), 0);
        EXPECT_EQ(tous[tous.Length() - 1]->GetMessage(),
                  QStringLiteral("Fichier %1 non verrouillé").arg(Base->GetNomFichier()));
        EXPECT_EQ(e.MessageAbandon(), QStringLiteral("Lecture de ce fichier de données impossible !"));
    }
    EXPECT_FALSE(Base->ContientEtat(EtatNetBase_Chargee));
    EXPECT_FALSE(Base->ContientEtat(EtatNetBase_Lecture));

    // A file no formatter class recognises.
    Base->GetFichier()->Creer(TypeModeOuvertureFichier::GOF_LectureEcriture, erreur);
    ASSERT_FALSE(erreur);
    // Now a file is open, so the source has something to copy and the failure moves on to
    // recognising the format.
    Base->GetFichier()->GetFichierReseau()->WriteString(QStringLiteral("rien de connu"));
    // Remembered because reading goes through a copy; the check after the failure makes sure that
    // the base has its own open file back.
    TFichierReseau* ouvert = Base->GetFichier()->GetFichierReseau();
    try {
        Base->LireEtSignaler(source.get(), nullptr, erreur);
        ADD_FAILURE() << "an unknown file was read";
    } catch (const EExceptionAbandonLecture& e) {
        QStringList messages;
        for (const Ref<IResultat>& r : e.Resultat()->GetTousSousResultats())
            messages.push_back(r->GetMessage());
        // Looks for the message anywhere among the nested results, and prints them all if it is
        // missing.
        EXPECT_TRUE(messages.contains(QStringLiteral("TNetFichier.Lire : Format de fichier inconnu")))
            << messages.join('|').toStdString();
    }
    EXPECT_EQ(Base->GetFichier()->GetFichierReseau(), ouvert);
    // Stricter than the check after the first failure: no state at all may remain.
    EXPECT_EQ(Base->GetEtats(), 0u);
}

} // namespace orv
