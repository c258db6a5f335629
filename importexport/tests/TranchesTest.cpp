// Rows read on a worker and written on the calling thread: the same rows, reports and failures
// as a run on the source itself; the import's writes committed before each turn of the loop; the
// loop serving others while the worker reads.

#include "importexport/ImportExportSimulation.h"
#include "importexport/ImportParTranches.h"
#include "importexport/tests/ImportEssai.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using namespace orv;

namespace {

// Rows from a list; a row may fail with a framework exception (skipped by the run) or with a
// foreign one (the end of the run).
class TSourceListeEssai : public TSourceImport
{
public:
    std::vector<QStringList> Lignes;
    int LigneIllisible = -1;
    int LigneFatale = -1;
    // On the reading thread, before the row of that index is looked for.
    std::function<void(int)> AvantLigne;
    std::vector<std::thread::id> FilsDeLecture;
    int Finalisations = 0;

    void InitialiserSource() override
    {
        FIndex = -1;
        if (FProgression)
            FProgression->SetMax(int64_t(Lignes.size()));
    }
    bool ProchainTupleImport() override
    {
        if (AvantLigne)
            AvantLigne(FIndex + 1);
        return ++FIndex < int(Lignes.size());
    }
    void ImporterTuple(TCorrespondanceImport& ACorresp) override
    {
        FilsDeLecture.push_back(std::this_thread::get_id());
        const QStringList& l = Lignes[size_t(FIndex)];
        for (int k = 0; k < l.size(); ++k)
            ACorresp.NotifierDonneeImport(QString::number(k + 1), FOptionsFormat, l[k]);
        if (FProgression)
            FProgression->SetValeur(FIndex + 1);
        if (FIndex == LigneIllisible)
            throw EExceptionImportExport(QStringLiteral("ligne illisible"));
        if (FIndex == LigneFatale)
            throw Exception(QStringLiteral("annuaire perdu"));
    }
    void FinaliserSource() override { ++Finalisations; }
    void InitialiserCorrespondance(std::unique_ptr<TCorrespondanceImport>& ACorrespondance) override
    {
        ACorrespondance = std::make_unique<TCorrespondanceImport>(true);
        for (int k = 1; k <= 4; ++k)
            ACorrespondance->AssocierChampSource(QString::number(k), nullptr);
    }
    QStringList GetEntreeCourante() override { return Lignes[size_t(FIndex)]; }
    int32_t GetNumeroEntreeCourante() const override { return FIndex + 1; }

private:
    int FIndex = -1;
};

// Counts the rows accepted since the writes were last committed.
class TImportLivreEssai : public TImportPersonnesEssai
{
public:
    int NonLivrees = 0;
    int Livraisons = 0;
    bool ValiderTuple(int32_t N, TCorrespondanceImport& C, const TypeHandlerImportExport& H) override
    {
        const bool r = TImportPersonnesEssai::ValiderTuple(N, C, H);
        NonLivrees += r ? 1 : 0;
        return r;
    }
    void LivrerEcritures() override
    {
        NonLivrees = 0;
        ++Livraisons;
    }
};

struct TProgressionEssai : IProgressionImport
{
    int64_t Max = -1, Valeur = -1;
    void SetMax(int64_t AMax) override { Max = AMax; }
    void SetValeur(int64_t AValeur) override { Valeur = AValeur; }
};

// N people; every third one with a fourth value, which no field takes.
std::vector<QStringList> Personnes(int N, bool AQuatrieme = true)
{
    std::vector<QStringList> l;
    for (int i = 0; i < N; ++i)
        l.push_back({QStringLiteral("l%1").arg(i), QStringLiteral("Nom%1").arg(i), QStringLiteral("P%1").arg(i),
                     AQuatrieme && i % 3 == 0 ? QStringLiteral("quatre") : QString()});
    return l;
}

// The source's columns 1 and 2 feed the login and the name.
std::unique_ptr<TCorrespondanceImport> LoginEtNom(TSourceListeEssai& ASource, TImportLivreEssai& AImport)
{
    std::unique_ptr<TCorrespondanceImport> c;
    ASource.InitialiserCorrespondance(c);
    c->Associer(QStringLiteral("1"), AImport.FLogin);
    c->Associer(QStringLiteral("2"), AImport.FNom);
    return c;
}

struct TResultatRun
{
    int32_t Nombre = -1;
    QString Echec;
    std::vector<QStringList> Ecrites;
    std::vector<std::tuple<int, int, QString>> Rapports;
};

TResultatRun Lancer(TSourceListeEssai& ASource, bool AParTranches, int ATailleTranche)
{
    auto import = CreerImportExport<TImportLivreEssai>();
    std::unique_ptr<TCorrespondanceImport> c = LoginEtNom(ASource, *import);
    c->Associer(QStringLiteral("3"), import->FPrenom);
    TCollecteurEssai col;
    TResultatRun r;
    try {
        if (AParTranches) {
            TSourceImportParTranches tranches(ASource, *c);
            tranches.FTailleTranche = ATailleTranche;
            tranches.FTranchesEnAvance = 2;
            r.Nombre = import->LancerImport(tranches, *c, col.Handler());
        } else
            r.Nombre = import->LancerImport(ASource, *c, col.Handler());
    } catch (const Exception& e) {
        r.Echec = e.Message();
    }
    r.Ecrites = import->FEnCours;
    for (const auto& rap : col.Rapports)
        r.Rapports.emplace_back(rap.Code, rap.Tuple, rap.Message);
    return r;
}

TEST(ImportParTranches, MemesLignesRapportsEtEchecsQueLaSourceElleMeme)
{
    struct TCas
    {
        const char* Nom;
        int Lignes, Illisible, Fatale, Tranche;
    } cas[] = {
        {"vide", 0, -1, -1, 2},
        {"une tranche", 5, -1, -1, 100},
        {"tranches de 2, la dernière incomplète", 9, -1, -1, 2},
        {"une ligne illisible passée", 7, 4, -1, 2},
        {"une ligne fatale arrête tout", 12, -1, 5, 2},
        {"la première ligne fatale", 3, -1, 0, 1},
    };
    for (const auto& k : cas) {
        TSourceListeEssai direct, lue;
        direct.Lignes = lue.Lignes = Personnes(k.Lignes);
        direct.LigneIllisible = lue.LigneIllisible = k.Illisible;
        direct.LigneFatale = lue.LigneFatale = k.Fatale;
        const TResultatRun attendu = Lancer(direct, false, 0);
        const TResultatRun obtenu = Lancer(lue, true, k.Tranche);
        EXPECT_EQ(obtenu.Nombre, attendu.Nombre) << k.Nom;
        EXPECT_EQ(obtenu.Echec, attendu.Echec) << k.Nom;
        EXPECT_EQ(obtenu.Ecrites, attendu.Ecrites) << k.Nom;
        EXPECT_EQ(obtenu.Rapports, attendu.Rapports) << k.Nom;
        // Nothing after a fatal row is read; every row read was read off the calling thread.
        EXPECT_EQ(lue.FilsDeLecture.size(), direct.FilsDeLecture.size()) << k.Nom;
        for (const std::thread::id fil : lue.FilsDeLecture) {
            EXPECT_NE(fil, std::this_thread::get_id()) << k.Nom;
        }
        EXPECT_GE(lue.Finalisations, 1) << k.Nom;
    }
}

TEST(ImportParTranches, EcrituresLivreesAvantChaqueTourDeBoucle)
{
    struct TCas
    {
        const char* Nom;
        int LignesParTour;
        int PasHorlogeMs;
        int PausesAttendues;
    } cas[] = {
        // 10 rows: a turn every 3 rows...
        {"au nombre de lignes", 3, 0, 3},
        // ...or every 20 ms: the clock moves 8 ms a row, the turn ends at the third.
        {"à la durée", 1000, 8, 3},
        {"jamais", 1000, 0, 0},
    };
    for (const auto& k : cas) {
        TSourceListeEssai s;
        s.Lignes = Personnes(10, false);
        auto import = CreerImportExport<TImportLivreEssai>();
        std::unique_ptr<TCorrespondanceImport> c = LoginEtNom(s, *import);
        TSourceImportParTranches tranches(s, *c);
        TProgressionEssai progression;
        tranches.FProgression = &progression;
        tranches.FTailleTranche = 1000;
        tranches.FLignesParTour = k.LignesParTour;
        auto t = std::chrono::steady_clock::time_point();
        tranches.FHorloge = [&] { return t += std::chrono::milliseconds(k.PasHorlogeMs); };
        int pauses = 0;
        tranches.FAvantPause = [&] { import->LivrerEcritures(); };
        tranches.FPause = [&] {
            ++pauses;
            EXPECT_EQ(import->NonLivrees, 0) << k.Nom << ": rows left in the open batch";
            EXPECT_EQ(progression.Max, 10) << k.Nom;
        };
        EXPECT_EQ(import->LancerImport(tranches, *c, nullptr), 10) << k.Nom;
        EXPECT_EQ(pauses, k.PausesAttendues) << k.Nom;
        EXPECT_EQ(progression.Valeur, 10) << k.Nom;
    }
}

// The progress passed on counts the rows written, not the rows the worker read ahead: here the
// worker has read the whole source before the second turn, whose progress is still the rows
// written by then; the end reaches the maximum, and the reporter is told the run is over.
TEST(ImportParTranches, LaProgressionSuitLesLignesEcritesPasLaLecture)
{
    struct TProgressionSuivie : TProgressionEssai
    {
        int Terminaisons = 0;
        void Terminer() override { ++Terminaisons; }
    };
    constexpr int KLignes = 2000;
    TSourceListeEssai s;
    s.Lignes = Personnes(KLignes, false);
    std::atomic<int> lues{0};
    s.AvantLigne = [&](int) { ++lues; };
    auto import = CreerImportExport<TImportLivreEssai>();
    std::unique_ptr<TCorrespondanceImport> c = LoginEtNom(s, *import);
    TProgressionSuivie progression;
    int ecrites = 0;
    std::vector<std::pair<int64_t, int>> vues;
    const int32_t nombre =
        LancerImportParTranches(*import, s, *c, nullptr, &progression, [&](TSourceImportParTranches& ATranches) {
            ATranches.FTailleTranche = 100;
            ATranches.FTranchesEnAvance = 64;
            ATranches.FLignesParTour = 250;
            ATranches.FHorloge = [] { return std::chrono::steady_clock::time_point(); };
            ATranches.FAvantPause = [&] { ecrites += std::exchange(import->NonLivrees, 0); };
            ATranches.FPause = [&] {
                vues.emplace_back(progression.Valeur, ecrites);
                // The worker reads on to the end of the source before the run writes more.
                if (vues.size() == 1)
                    for (int i = 0; i < 6000 && lues < KLignes + 1; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
            };
        });
    EXPECT_EQ(nombre, KLignes);
    EXPECT_EQ(lues, KLignes + 1);
    ASSERT_EQ(vues.size(), size_t(KLignes / 250));
    for (size_t i = 0; i < vues.size(); ++i) {
        EXPECT_EQ(vues[i].second, int(i + 1) * 250);
        EXPECT_EQ(vues[i].first, vues[i].second) << "turn " << i + 1;
    }
    EXPECT_EQ(progression.Max, KLignes);
    EXPECT_EQ(progression.Valeur, KLignes);
    EXPECT_EQ(progression.Terminaisons, 1);
}

// The application's loop, made for the test when none runs.
struct TApplicationEssai
{
    int Argc = 1;
    char Nom[6] = "essai";
    char* Argv[2] = {Nom, nullptr};
    std::optional<QCoreApplication> Application;
    TApplicationEssai()
    {
        if (QCoreApplication::instance() == nullptr)
            Application.emplace(Argc, Argv);
    }
};

// A latch the reading thread opens only once the calling thread's loop has run a call it posted:
// were the loop held, the wait would end on its (long) limit with the latch closed.
struct TVerrouBoucle
{
    QObject Contexte;
    std::mutex Verrou;
    std::condition_variable Signal;
    bool Ouvert = false;
    bool AttendreLaBoucle()
    {
        QMetaObject::invokeMethod(
            &Contexte,
            [this] {
                std::lock_guard v(Verrou);
                Ouvert = true;
                Signal.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock v(Verrou);
        return Signal.wait_for(v, std::chrono::seconds(60), [this] { return Ouvert; });
    }
};

TEST(ImportParTranches, LaBouclesertLesAutresPendantLaLecture)
{
    TApplicationEssai application;
    TVerrouBoucle verrou;
    bool ouvertADeuxLignes = false;
    TSourceListeEssai s;
    s.Lignes = Personnes(4, false);
    s.AvantLigne = [&](int ALigne) {
        if (ALigne == 2)
            ouvertADeuxLignes = verrou.AttendreLaBoucle();
    };
    auto import = CreerImportExport<TImportLivreEssai>();
    std::unique_ptr<TCorrespondanceImport> c = LoginEtNom(s, *import);
    TSourceImportParTranches tranches(s, *c);
    tranches.FTailleTranche = 1;
    tranches.FAvantPause = [&] { import->LivrerEcritures(); };
    EXPECT_EQ(import->LancerImport(tranches, *c, nullptr), 4);
    EXPECT_TRUE(ouvertADeuxLignes);
    // Waiting for the worker, the calling thread committed first.
    EXPECT_GE(import->Livraisons, 1);

    // The same for a piece of work alone, and what it raises comes back.
    TVerrouBoucle autre;
    std::thread::id fil;
    bool ouvert = false;
    ExecuterHorsFilPrincipal([&] {
        fil = std::this_thread::get_id();
        ouvert = autre.AttendreLaBoucle();
    });
    EXPECT_TRUE(ouvert);
    EXPECT_NE(fil, std::this_thread::get_id());
    EXPECT_THROW(ExecuterHorsFilPrincipal([] { throw Exception(QStringLiteral("recherche refusée")); }), Exception);
}

// What a preview shows: every cell of every row, with its solution and message.
struct TApercuObtenu
{
    int32_t Nombre = -1;
    QString Echec;
    int Lignes = 0;
    std::vector<std::tuple<QString, int, QString>> Cellules;
};

// Rows with faults a preview reports: an empty login, an e-mail too long, a login the import
// refuses, blanks around a name.
std::vector<QStringList> PersonnesFautives(int N)
{
    std::vector<QStringList> l = Personnes(N, false);
    for (int i = 0; i < N; ++i)
        switch (i % 5) {
        case 1: l[size_t(i)][0].clear(); break;
        case 2: l[size_t(i)][3] = QString(60, u'x'); break;
        case 3: l[size_t(i)][0] = QStringLiteral("refus"); break;
        case 4: l[size_t(i)][1] = QStringLiteral("  Nom  "); break;
        default: break;
        }
    return l;
}

TApercuObtenu Apercu(TSourceListeEssai& ASource, TypeLectureApercu ALecture, int ATailleTranche)
{
    auto import = CreerImportExport<TImportLivreEssai>();
    import->FRefuserLogin = true;
    std::unique_ptr<TCorrespondanceImport> c = LoginEtNom(ASource, *import);
    c->Associer(QStringLiteral("4"), import->FEmail);
    TViewImportSimulation vue(tsiLDAP);
    TApercuObtenu r;
    try {
        r.Nombre = LancerApercu(*import, *c, ASource, vue, ALecture, [&](TSourceImportParTranches& ATranches) {
            ATranches.FTailleTranche = ATailleTranche;
            ATranches.FTranchesEnAvance = 1;
            ATranches.FLignesParTour = 2;
        });
    } catch (const Exception& e) {
        r.Echec = e.Message();
    }
    EXPECT_FALSE(import->FEnSimulation);
    EXPECT_TRUE(import->Stockes.empty());
    r.Lignes = vue.GetNbLignes();
    for (int ligne = 1; ligne <= r.Lignes; ++ligne)
        for (const char* colonne : {"", "1", "2", "3", "4"}) {
            QString valeur, message;
            TypeSolutionErreurImportation solution = SEI_OK;
            vue.GetInfosChamp(QString::fromLatin1(colonne), ligne, valeur, solution, &message);
            r.Cellules.emplace_back(valeur, int(solution), message);
        }
    return r;
}

TEST(ImportParTranches, ApercuLuSurUnFilMontreLesMemesCellules)
{
    struct TCas
    {
        const char* Nom;
        int Lignes, Illisible, Fatale, Tranche;
    } cas[] = {
        {"vide", 0, -1, -1, 2},
        {"tout en une tranche", 12, -1, -1, 100},
        {"tranches de 3, la dernière incomplète", 17, -1, -1, 3},
        {"une ligne illisible", 11, 6, -1, 2},
        {"une ligne fatale", 11, -1, 7, 2},
    };
    for (const auto& k : cas) {
        TSourceListeEssai direct, lue;
        direct.Lignes = lue.Lignes = PersonnesFautives(k.Lignes);
        direct.LigneIllisible = lue.LigneIllisible = k.Illisible;
        direct.LigneFatale = lue.LigneFatale = k.Fatale;
        const TApercuObtenu attendu = Apercu(direct, TypeLectureApercu::SurLeFilAppelant, 0);
        const TApercuObtenu obtenu = Apercu(lue, TypeLectureApercu::SurUnFil, k.Tranche);
        EXPECT_EQ(obtenu.Nombre, attendu.Nombre) << k.Nom;
        EXPECT_EQ(obtenu.Echec, attendu.Echec) << k.Nom;
        EXPECT_EQ(obtenu.Lignes, attendu.Lignes) << k.Nom;
        EXPECT_EQ(obtenu.Cellules, attendu.Cellules) << k.Nom;
        EXPECT_EQ(lue.FilsDeLecture.size(), direct.FilsDeLecture.size()) << k.Nom;
        for (const std::thread::id fil : lue.FilsDeLecture) {
            EXPECT_NE(fil, std::this_thread::get_id()) << k.Nom;
        }
    }
    // The faults are there to be compared: the raw values and the reports both.
    TSourceListeEssai s;
    s.Lignes = PersonnesFautives(5);
    const TApercuObtenu a = Apercu(s, TypeLectureApercu::SurUnFil, 2);
    ASSERT_EQ(a.Lignes, 5);
    EXPECT_EQ(std::get<0>(a.Cellules[2 * 5 + 4]), QString(60, u'x'));
    EXPECT_NE(std::get<1>(a.Cellules[2 * 5 + 4]), int(SEI_OK));
    EXPECT_EQ(std::get<0>(a.Cellules[1 * 5 + 1]), QString());
}

TEST(ImportParTranches, LaBoucleSertLesAutresPendantLApercu)
{
    TApplicationEssai application;
    TVerrouBoucle verrou;
    bool ouvert = false;
    TSourceListeEssai s, direct;
    s.Lignes = direct.Lignes = PersonnesFautives(6);
    s.AvantLigne = [&](int ALigne) {
        if (ALigne == 3)
            ouvert = verrou.AttendreLaBoucle();
    };
    const TApercuObtenu obtenu = Apercu(s, TypeLectureApercu::SurUnFil, 1);
    EXPECT_TRUE(ouvert);
    EXPECT_EQ(obtenu.Lignes, 6);
    EXPECT_EQ(obtenu.Cellules, Apercu(direct, TypeLectureApercu::SurLeFilAppelant, 0).Cellules);
}

TEST(ImportParTranches, ApercuSurUnFilQuandToutesLesLignesSontDemandees)
{
    for (const auto& [lignesASimuler, surUnFil] : {std::pair{-1, true}, {10, false}}) {
        TSourceListeEssai s;
        s.Lignes = PersonnesFautives(4);
        auto import = CreerImportExport<TImportLivreEssai>();
        std::unique_ptr<TCorrespondanceImport> c = LoginEtNom(s, *import);
        TViewImportSimulation vue(tsiTexteAvecSeparateur);
        vue.FViewSource->FNombreLignesASimuler = lignesASimuler;
        LancerApercu(*import, *c, s, vue);
        EXPECT_EQ(vue.GetNbLignes(), 4) << lignesASimuler;
        ASSERT_EQ(s.FilsDeLecture.size(), size_t(4)) << lignesASimuler;
        for (const std::thread::id fil : s.FilsDeLecture) {
            EXPECT_EQ(fil != std::this_thread::get_id(), surUnFil) << lignesASimuler;
        }
    }
}

} // namespace
