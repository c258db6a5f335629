// The font kept across a drawing and the classification of printing failures.

#include "printing/ImpressionUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace orv;

// Runs Traiter over printing exceptions and two foreign ones, comparing its verdict and what it
// shows. The interruption and the error already signalled count as handled though nothing is
// displayed; an unclassified failure returns false, which leaves it to the caller.
TEST(ImpressionUtil, TraiterSelonLaClasse)
{
    struct Cas
    {
        const char* Nom;
        // Held through the base class, so Traiter has only the dynamic type to go by.
        std::shared_ptr<std::exception> Erreur;
        bool Traitee;
        QString Affiche; // empty: nothing shown
    };
    const Cas cas[] = {
        {"interruption", std::make_shared<EExceptionImpressionInterruption>(), true, {}},
        {"aucune donnée", std::make_shared<EExceptionImpressionAucuneDonnee>(), true,
         QStringLiteral("Aucune donnée à imprimer !")},
        {"erreur déjà signalée",
         std::make_shared<EExceptionImpressionErreur>(QStringLiteral("disque plein")),
         true,
         {}},
        {"annoncée", std::make_shared<EExceptionImpressionAnnoncee>(QStringLiteral("Imprimante absente")), true,
         QStringLiteral("Imprimante absente")},
        {"impression non classée", std::make_shared<EExceptionImpression>(QStringLiteral("x")), false, {}},
        {"abandon", std::make_shared<EAbortImpression>(), false, {}},
        {"exception ordinaire", std::make_shared<Exception>(QStringLiteral("y")), false, {}},
        {"hors du système", std::make_shared<std::runtime_error>("z"), false, {}},
    };
    for (const Cas& c : cas) {
        QStringList affiches;
        EXPECT_EQ(TExceptionImpression::Traiter(*c.Erreur, [&](const QString& T) { affiches << T; }), c.Traitee)
            << c.Nom;
        // The whole list is compared: a message shown twice would fail as much as a missing one.
        EXPECT_EQ(affiches, c.Affiche.isEmpty() ? QStringList{} : QStringList{c.Affiche}) << c.Nom;
    }
    // Without anyone to show it, no fault either.
    EXPECT_TRUE(TExceptionImpression::Traiter(EExceptionImpressionAucuneDonnee(), {}));
}

TEST(ImpressionUtil, PoliceRendueCommeElleEtait)
{
    QFont police(QStringLiteral("DejaVu Sans"), 10);
    {
        // Only the address is handed over: the end of the scope puts the kept font back through
        // it, so the font must outlive the guard.
        const TFontSauvegarde sauvegarde(&police);
        police.setPointSize(24);
        police.setBold(true);
    }
    EXPECT_EQ(police.pointSize(), 10);
    EXPECT_FALSE(police.bold());
    // Without a font nothing is kept nor given back.
    {
        // Both the constructor and the destructor have to cope with the null pointer.
        const TFontSauvegarde rien(nullptr);
    }
}
