// The security control panel: the monitoring text read into its rows, a malformed item that
// stops the reading without losing what came before, the four orders, the address cell grouped
// by address, and the level reminder.

#include "admin/model/PanneauControleSecurite.h"
#include "network/BlackListageClientServeur.h"
#include "network/LimitationDemandeDePresence.h"
#include "network/ParametreSecuriteClientServeur.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Feeds monitoring texts to the security panel and checks the rows, the saturation dates and the
// error it draws from them. The text is a run of section names and contents separated by question
// marks, with items that each end in a semicolon; the helper here builds it with an empty section
// for identified machines. Loading goes through the sections in order and stops at the first item
// it cannot read, so what follows is absent. Sorting comes after loading and changes the order of
// the displayed lines, not of the stored rows. One test takes its text from the service classes
// instead of the helper, and the last checks the level captions.
QString TextePanneauSecurite(const QString& APostes, const QString& ASaturations)
{
    return u"IPPosteConnecte?"_s + APostes + u"?PosteConnecteIdentifie??DateHeureSaturation?"_s + ASaturations + u"?"_s;
}

// Two machines behind 10.0.0.5, the address alone, a suspended peer with 3 suspensions.
const QString GPostesPanneau = u"No Black-Liste;10.0.0.5;poste-b;10:15;0;20;"
                               u"No Black-Liste;10.0.0.5;poste-a;10:20;1;20;"
                               u"En Black-Liste;192.168.1.7;;09:05;3;900;"
                               u"No Black-Liste;10.0.0.5;;10:01;0;5;"
                               u"No Black-Liste;172.16.0.1;seul;10:30;0;5;"_s;

// Walks the lines in display order and adds [g] for bold and [i] for italic, so one list
// comparison checks order, text and style together.
QStringList TextesAdressesPanneau(const TPanneauControleSecurite& P)
{
    QStringList textes;
    for (size_t i : P.Lignes()) {
        const TypeTexteAdressePoste t = P.TexteAdressePoste(i);
        textes << t.Texte + (t.Gras ? u" [g]"_s : QString()) + (t.Italique ? u" [i]"_s : QString());
    }
    return textes;
}

TEST(PanneauControleSecurite, TheFourOrdersAndTheAddressCell)
{
    TPanneauControleSecurite p;
    ASSERT_TRUE(p.Charger(TextePanneauSecurite(GPostesPanneau, QString()))) << p.Erreur().toStdString();
    ASSERT_EQ(p.Postes().size(), 5u);
    struct Cas
    {
        int32_t Mode;
        QStringList Textes;
    };
    const Cas cas[] = {
        {MTP_Heure,
         {u"172.16.0.1 - seul"_s, u"10.0.0.5 - poste-a"_s, u"10.0.0.5 - poste-b"_s, u"10.0.0.5"_s, u"192.168.1.7"_s}},
        {MTP_Adresse,
         {u"10.0.0.5 [g]"_s, u"   poste-a (10.0.0.5) [i]"_s, u"   poste-b (10.0.0.5) [i]"_s, u"172.16.0.1 - seul"_s,
          u"192.168.1.7 [g]"_s}},
        {MTP_Etat,
         {u"192.168.1.7"_s, u"10.0.0.5"_s, u"10.0.0.5 - poste-a"_s, u"10.0.0.5 - poste-b"_s, u"172.16.0.1 - seul"_s}},
        {MTP_Suspensions,
         {u"192.168.1.7"_s, u"10.0.0.5 - poste-a"_s, u"10.0.0.5"_s, u"10.0.0.5 - poste-b"_s, u"172.16.0.1 - seul"_s}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Mode);
        // The return value is the mode really kept, which matters below for a value that is not
        // one of the four.
        EXPECT_EQ(p.SetModeTri(c.Mode), c.Mode);
        EXPECT_EQ(TextesAdressesPanneau(p), c.Textes);
    }
    // Still the third group of the text, although the last sort shows it first: Postes() keeps the
    // reading order and Lignes() carries the sorted one.
    const TypePointeurAffichageIPPosteConnecte& suspendu = p.Postes()[2];
    EXPECT_TRUE(suspendu.EnBlackListe);
    EXPECT_EQ(suspendu.NombreSuspension, 3u);
    EXPECT_EQ(TPanneauControleSecurite::TexteHeure(suspendu), u"09:05"_s);

    // A column that sorts by none of the four sets the time back.
    EXPECT_EQ(ModeTriDeColonne(u"ColPosteconnecteNbSusp"_s), MTP_Suspensions);
    // An unknown column gives 0, which SetModeTri turns into the time order.
    EXPECT_EQ(ModeTriDeColonne(u"Autre"_s), 0);
    EXPECT_EQ(p.SetModeTri(ModeTriDeColonne(u"Autre"_s)), MTP_Heure);
}

// Saturations follow the machines in the text, so an error among the machines leaves 0 saturations
// even when their section is valid. An error in the dates keeps the machines and the dates read
// before it.
TEST(PanneauControleSecurite, AMalformedItemKeepsTheRowsBeforeItAndSaysWhichItWas)
{
    struct Cas
    {
        const char* Quoi;
        QString Texte;
        size_t Postes;
        size_t Saturations;
        QString Element; // empty: read whole
    };
    const QString un = u"No Black-Liste;10.0.0.1;;10:00;0;5;"_s;
    // Deliberately out of order, for the check of the sorted dates at the end.
    const QString sat = u"14/12/2026 10:00:05;14/12/2026 10:40:00;14/12/2026 09:59:59;"_s;
    // Two identical groups give two rows, without merging. A group cut after its address is
    // reported by its first field, while a bad field is reported by its own text. An empty text is
    // a success with nothing in it.
    const Cas cas[] = {
        {"empty", QString(), 0, 0, {}},
        {"whole", TextePanneauSecurite(un + un, sat), 2, 3, {}},
        {"a bad time", TextePanneauSecurite(un + u"No Black-Liste;10.0.0.2;;25:99;0;5;"_s, sat), 1, 0, u"25:99"_s},
        {"a bad count", TextePanneauSecurite(un + u"No Black-Liste;10.0.0.2;;10:00;beaucoup;5;"_s, sat), 1, 0,
         u"beaucoup"_s},
        {"a cut group", TextePanneauSecurite(un + u"No Black-Liste;10.0.0.2;"_s, sat), 1, 0, u"No Black-Liste"_s},
        {"an item without its end", TextePanneauSecurite(un + u"reste"_s, sat), 1, 0, u"reste"_s},
        {"a bad date", TextePanneauSecurite(un, u"14/12/2026 10:00:05;2026-13-45;"_s), 1, 1, u"2026-13-45"_s},
        // An address that does not parse is 0.0.0.0, not an error.
        {"a bad address", TextePanneauSecurite(u"No Black-Liste;poste;;10:00;0;5;"_s, QString()), 1, 0, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Quoi);
        // A new panel for each case, so no row or error can come from the previous one.
        TPanneauControleSecurite p;
        EXPECT_EQ(p.Charger(c.Texte), c.Element.isEmpty());
        EXPECT_EQ(p.Postes().size(), c.Postes);
        EXPECT_EQ(p.Saturations().size(), c.Saturations);
        if (c.Element.isEmpty()) {
            EXPECT_TRUE(p.Erreur().isEmpty());
        } else {
            // The message quotes the faulty element between French quotation marks, spaces
            // included.
            EXPECT_TRUE(p.Erreur().contains(u"« "_s + c.Element + u" »"_s)) << p.Erreur().toStdString();
        }
    }
    TPanneauControleSecurite p;
    ASSERT_TRUE(p.Charger(TextePanneauSecurite(QString(), sat)));
    const std::vector<QDateTime> saturations = p.Saturations();
    ASSERT_EQ(saturations.size(), 3u);
    // The latest saturation comes first: 10:40:00 was second in the text and 09:59:59 ends the
    // list.
    EXPECT_EQ(TPanneauControleSecurite::TexteHeureSaturation(saturations[0]), u"10:40:00"_s);
    EXPECT_EQ(TPanneauControleSecurite::TexteDate(saturations[0]), u"14/12/2026"_s);
    EXPECT_EQ(TPanneauControleSecurite::TexteHeureSaturation(saturations[2]), u"09:59:59"_s);
}

// What the service writes, the panel reads whole: both sides use the program's formats.
TEST(PanneauControleSecurite, ReadsTheServicesOwnText)
{
    ApplicationGuiEssai();
    TObjetPossede<TClassBlackListageClientServeur> liste(Creer<TClassBlackListageClientServeur>());
    TObjetPossede<TClassLimitationDemandeDePresence> limitation(Creer<TClassLimitationDemandeDePresence>());
    TObjetPossede<TParametreSecuriteClientServeur> parametres(
        Creer<TParametreSecuriteClientServeur>(Ref<IPersistanceParametresApplicatif>(), true));
    parametres->SetBlackListageEtLimitation(liste.get(), limitation.get());
    for (int i = 0; i < 30; ++i)
        liste->EnregistrerResultatEvenement(u"Connexion"_s, u"10.0.0.%1"_s.arg(1 + i % 2), QString(), true, QString());
    TPanneauControleSecurite p;
    ASSERT_TRUE(p.Charger(parametres->GetInfosSurveillance())) << p.Erreur().toStdString();
    EXPECT_EQ(p.Postes().size(), 2u);
    // Detaches the list and the limiter while both still exist.
    parametres->SetBlackListageEtLimitation(nullptr, nullptr);
}

// The title's period depends on the level, 60 minutes at level 1 and 10 at level 4. Level 0 gives
// an empty reminder instead of an error.
TEST(PanneauControleSecurite, TheLevelReminder)
{
    EXPECT_EQ(RappelNiveauSecurite(1).Rappel, u"Rappel du niveau de sécurité : Désactivé"_s);
    EXPECT_EQ(RappelNiveauSecurite(1).TitreConnexions, u"Dernières connexions (60 dernières minutes)"_s);
    EXPECT_EQ(RappelNiveauSecurite(4).Rappel,
              u"Rappel du niveau de sécurité : Elevé (seuil de 50 connexions/seconde)"_s);
    EXPECT_EQ(RappelNiveauSecurite(4).TitreConnexions, u"Dernières connexions (10 dernières minutes)"_s);
    EXPECT_TRUE(RappelNiveauSecurite(0).Rappel.isEmpty());
}

} // namespace
