// A user base killed while it appends its changes or compacts its file: whatever the moment, the
// file opens again, holding every change that returned and at most the one under way, and the
// next writer goes on from it.

#include "application/ServicesApplication.h"
#include "platform/tests/EcrivainInterrompuEssai.h"
#include "userbase/tests/NetBaseUTIEssai.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace orv {
namespace {

constexpr int NombreServeurs = 10;
// The tail the writer finds, and the changes it makes. Each kill costs the fork of a sanitised
// process, and a kill in a tenth append to a tail reaches no state that one in the second did
// not: the writer compacts at the idle time after every second change (a tail past an eighth of
// the image), as the program's loop gives one after each event, so that five changes make three
// compactions in place, the first replaying the tail it found, the next ones over a file a
// compaction wrote, each of the first two followed by an append to the fresh image and one to its
// tail.
constexpr int ChangementsDuModele = 2;
constexpr int ChangementsEcrits = 5;
constexpr int32_t DiviseurImageInterrompu = 8;

QString Valeur(int AChangement)
{
    return QStringLiteral("v%1").arg(AChangement);
}

// Change i names server i % 10 "v<i>": the base after k changes is known from k alone.
void Changer(TBaseXiUTI& ABase, const std::vector<uint32_t>& AServeurs, int AChangement)
{
    const uint32_t numero = AServeurs[size_t(AChangement % NombreServeurs)];
    TypeServeurDonnees serveur;
    ABase.XiServeurDonnees()->GetArticle(numero, serveur);
    serveur.NomPublie = Valeur(AChangement);
    ABase.XiServeurDonnees()->ModifierArticle(numero, serveur);
}

std::vector<uint32_t> ServeursParGuid(TBaseXiUTI& ABase)
{
    std::vector<uint32_t> numeros(NombreServeurs, 0);
    for (uint32_t numero : ABase.XiServeurDonnees()->ListeNumeros()) {
        TypeServeurDonnees serveur;
        ABase.XiServeurDonnees()->GetArticle(numero, serveur);
        numeros[size_t(serveur.GUID.mid(1).chopped(1).toInt())] = numero;
    }
    return numeros;
}

// The number of changes the base holds; -1 when its content is no state reached by changes.
int ChangementsContenus(TBaseXiUTI& ABase)
{
    if (ABase.XiServeurDonnees()->NombreArticles() != NombreServeurs)
        return -1;
    std::vector<int> valeurs;
    int dernier = -1;
    for (uint32_t numero : ServeursParGuid(ABase)) {
        if (numero == 0)
            return -1;
        TypeServeurDonnees serveur;
        ABase.XiServeurDonnees()->GetArticle(numero, serveur);
        const int valeur = serveur.NomPublie.isEmpty() ? -1 : serveur.NomPublie.mid(1).toInt();
        valeurs.push_back(valeur);
        dernier = std::max(dernier, valeur);
    }
    const int changements = dernier + 1;
    for (int j = 0; j < NombreServeurs; ++j) {
        // The last change i < k with i % 10 == j, or none.
        const int attendu =
            changements - 1 - ((changements - 1 - j) % NombreServeurs + NombreServeurs) % NombreServeurs;
        if (valeurs[size_t(j)] != (attendu >= 0 && attendu % NombreServeurs == j ? attendu : -1))
            return -1;
    }
    return changements;
}

TypeReglagesEcritureBaseUTI ReglagesInterrompus(bool AEnFond)
{
    TypeReglagesEcritureBaseUTI reglages;
    reglages.PlancherQueueOctets = 0;
    reglages.DiviseurImage = DiviseurImageInterrompu;
    reglages.SeuilCompactageEnFond = AEnFond ? 0 : -1;
    return reglages;
}

// Opens the base and makes ANombre changes from ADebut on, each confirmed once it returned and
// followed by an idle time; the tail is compacted every few changes, on another thread with
// AEnFond, and at the close.
void EcrireChangements(const QString& ANom, int ADebut, int ANombre, bool AEnFond,
                       const std::function<void(int)>& AConfirmer)
{
    PaireUTI paire;
    paire.Base->SetReglagesEcriture(ReglagesInterrompus(AEnFond));
    Ref<IErreur> erreur;
    paire.Base->Ouvrir(ANom, {}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
    if (!paire.Base->EstChargee() || !paire.Base->AjouteCommandes())
        throw std::runtime_error("base not opened for appending");
    const std::vector<uint32_t> serveurs = ServeursParGuid(*paire.BaseXi);
    for (int i = ADebut; i < ADebut + ANombre; ++i) {
        Changer(*paire.BaseXi, serveurs, i);
        AConfirmer(i);
        TServicesApplication::Invoquer(TServicesApplication::TypeGenreService::S_OnIdle);
        // After every second change, the idle times go on until the new file is in place, a step
        // of its switch at each (the push of the new file, then its rename and the flush of the
        // folder, on the commit writer's thread); after the others, the next change is appended
        // while the switch may be under way.
        while (AEnFond && i % 2 == 1 && paire.Base->CompactageEnFondEnCours()) {
            std::this_thread::yield();
            TServicesApplication::Invoquer(TServicesApplication::TypeGenreService::S_OnIdle);
        }
    }
}

int ChangementsDuFichier(const QString& ANom, std::string& AErreur)
{
    PaireUTI lue;
    Ref<IErreur> erreur;
    lue.Base->Ouvrir(ANom, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, nullptr, 0, 0, 0, nullptr);
    if (!lue.Base->EstChargee()) {
        AErreur = erreur ? erreur->GetMessage().toStdString() : std::string("not loaded");
        return -1;
    }
    return ChangementsContenus(*lue.BaseXi);
}

// Without or with the compaction's image written on another thread, whose new file a later
// idle time puts in place.
class EcritureJournalInterrompue : public ::testing::TestWithParam<bool>
{};

// The writer starts from a file holding a tail of changes, which its first change replays and
// compacts; it is killed at each of its disk operations in turn, each time from that file.
TEST_P(EcritureJournalInterrompue, AKilledBaseOpensAgainWithEveryChangeThatReturned)
{
    const bool enFond = GetParam();
    QTemporaryDir dossier;
    const QString modele = dossier.filePath(QStringLiteral("modele.profils"));
    {
        PaireUTI paire;
        Ref<IErreur> erreur;
        paire.Base->Creer(modele, {}, erreur, nullptr, 0, 0, 0, nullptr, nullptr);
        ASSERT_FALSE(erreur);
        for (int j = 0; j < NombreServeurs; ++j) {
            TypeServeurDonnees serveur;
            InitialiserArticle(serveur);
            serveur.GUID = QStringLiteral("{%1}").arg(j);
            serveur.NomSysteme = QStringLiteral("S%1").arg(j);
            paire.BaseXi->XiServeurDonnees()->CreerArticle(serveur);
        }
    }
    // A writer that ends without closing leaves its changes as a tail.
    const TypeFinEcrivainEssai queue =
        ExecuterEcrivainInterrompuEssai(modele, {.Rang = -1}, [&](const std::function<void(int)>& AConfirmer) {
            EcrireChangements(modele, 0, ChangementsDuModele, false, [&](int ANumero) {
                AConfirmer(ANumero);
                if (ANumero == ChangementsDuModele - 1)
                    ::_exit(0);
            });
        });
    ASSERT_EQ(queue.Code, 0);
    std::string raison;
    ASSERT_EQ(ChangementsDuFichier(modele, raison), ChangementsDuModele) << raison;

    const QString nom = dossier.filePath(QStringLiteral("base.profils"));
    auto copierModele = [&] { return (!QFile::exists(nom) || QFile::remove(nom)) && QFile::copy(modele, nom); };
    ASSERT_TRUE(copierModele());
    const std::vector<TypePointInterruption> points = PointsInterruptionEssai(
        nom, [&] { EcrireChangements(nom, ChangementsDuModele, ChangementsEcrits, enFond, [](int) {}); });
    // The writer compacted, not only appended: new images were written beside the file.
    const auto images = std::count_if(points.begin(), points.end(), [](const TypePointInterruption& APoint) {
        return !APoint.FichierSuivi && APoint.Genre == TypeOperationDisque::TypeGenre::Synchronisation;
    });
    EXPECT_GE(images, enFond ? 1 : 3);

    int atteints = 0;
    for (const TypePointInterruption& point : points) {
        SCOPED_TRACE(
            testing::Message() << (point.Genre == TypeOperationDisque::TypeGenre::Ecriture ? "write " : "push ")
                               << point.Rang << (point.FichierSuivi ? " of the base" : " of an image")
                               << (point.Coupee ? ", cut" : ""));
        ASSERT_TRUE(copierModele());
        const TypeFinEcrivainEssai fin =
            ExecuterEcrivainInterrompuEssai(nom, point, [&](const std::function<void(int)>& AConfirmer) {
                EcrireChangements(nom, ChangementsDuModele, ChangementsEcrits, enFond, AConfirmer);
            });
        // On another thread, when a compaction is put in place depends on the machine: a later
        // run may not make the same operations.
        if (!fin.Interrompu && enFond) {
            ASSERT_EQ(fin.Code, 0);
            continue;
        }
        ASSERT_TRUE(fin.Interrompu) << "the writer stopped by itself: " << fin.Code;
        ++atteints;
        const int derniere = fin.Confirmes.empty() ? ChangementsDuModele - 1 : fin.Confirmes.back();
        const int contenus = ChangementsDuFichier(nom, raison);
        ASSERT_GE(contenus, 0) << raison;
        // Every change that returned, and at most the one the kill interrupted after its push
        // to the disk.
        ASSERT_GE(contenus, derniere + 1) << "a change that returned is lost";
        ASSERT_LE(contenus, derniere + 2) << "the base holds no state reached by changes";

        // The next writer cuts what the kill left and appends after it.
        EcrireChangements(nom, contenus, 1, false, [](int) {});
        ASSERT_EQ(ChangementsDuFichier(nom, raison), contenus + 1) << raison;
    }
    EXPECT_GT(atteints, int(points.size()) / 2);
}

INSTANTIATE_TEST_SUITE_P(Compactage, EcritureJournalInterrompue, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& A) {
                             return std::string(A.param ? "EnFond" : "EnPlace");
                         });

} // namespace
} // namespace orv
