// The security screen's rules: the text written from the state and read back, the enabling
// rules, read-only while the server is active, the range entry, and what goes to the service
// (only a text that differs from the one in force, always one the service's grammar takes).

#include "admin/model/PresentateurParametresSecurite.h"
#include "controller/tests/MessagesFactices.h"
#include "network/ParametreSecuriteClientServeur.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

// Keeps every text it is given after the service's own check.
class TAdminSecuriteEnregistree : public TObjetInterfacable, public IAdminParametresSecuriteClientServeur
{
    ORV_CLASSE(TAdminSecuriteEnregistree, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAdminParametresSecuriteClientServeur)
public:
    // Returns the last text accepted, so a presenter created after a change reads what the
    // previous one sent.
    QString GetTousParametres() override { return Texte; }
    QString GetInfosSurveillance() override { return {}; }
    void SetTousParametres(const QString& ATexte) override
    {
        // The check runs before both writes: a text that makes it throw changes neither Texte nor
        // Envoyes, and the exception reaches the test.
        TParametreSecuriteClientServeur::VerifierTousParametres(ATexte);
        Texte = ATexte;
        Envoyes.push_back(ATexte);
    }
    bool GetModePasDeBlacklistage() override { return false; }
    void SetModePasDeBlacklistage(bool) override {}
    bool GetModeBlacklistageMachine() override { return false; }
    void SetModeBlacklistageMachine(bool) override {}
    // A constant that does not follow Texte. The creation test puts level 2 in the text and
    // expects 2, so the presenter has to take the level from the text.
    int32_t GetNiveauSecurite() override { return 3; }
    void SetNiveauSecurite(int32_t) override {}

    // The starting point of the tests that do not set their own text: level 3, management by
    // interdiction, filtering off and no rule.
    QString Texte = u"version 1.0;NiveauSecurite:3;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0;"_s;
    std::vector<QString> Envoyes;
};

// The end of a rule, after its two addresses: the category, then a second category that is
// "Aucune" for a plain range. A full rule reads IP:first:last: followed by this.
const QString GPrivilegieeAucuneSecurite =
    u"ParametreSecuriteClientServeur_AdressePrivilegiee:ParametreSecuriteClientServeur_Aucune;"_s;

class PresentateurSecurite : public ::testing::Test
{
protected:
    void SetUp() override { ApplicationGuiEssai(); }

    TMessagesEnregistres FMessages;
    Ref<TAdminSecuriteEnregistree> FAdmin = CreerRef<TAdminSecuriteEnregistree>();
};

TEST_F(PresentateurSecurite, CreationReadsTheTextInForceAndSendsNothing)
{
    // Level 2, interdiction 0 and filtering 1 are each the opposite of, or different from, the
    // fake's usual text, so a presenter that kept its own starting values would fail here.
    FAdmin->Texte = u"version 1.0;NiveauSecurite:2;BOOLEAN:GererParInterdiction:0;"
                    u"BOOLEAN:FiltrageDesApplications:1;IP:10.0.0.1:10.0.0.9:"_s +
                    GPrivilegieeAucuneSecurite;
    TPresentateurParametresSecurite p{Ref<IAdminParametresSecuriteClientServeur>(FAdmin)};
    EXPECT_EQ(p.Niveau(), 2);
    EXPECT_FALSE(p.ParInterdiction());
    EXPECT_TRUE(p.GroupeCoche(TypeGroupeFiltrage::Serveur));
    // The group hidden at creation is never checked by a reading.
    EXPECT_FALSE(p.GroupeCoche(TypeGroupeFiltrage::Net));
    EXPECT_EQ(p.LignesListe(TypeListeSecurite::Privilegiees).size(), 1u);
    // Reading at creation must not be taken for a change and sent back to the service.
    EXPECT_TRUE(FAdmin->Envoyes.empty());
}

TEST_F(PresentateurSecurite, TheTextRoundTripsThroughTheScreen)
{
    // Each case starts from the same text, runs its action on a new presenter and compares the
    // whole text written, not just the part that moved.
    struct Cas
    {
        const char* Quoi;
        std::function<void(TPresentateurParametresSecurite&)> Action;
        QString Attendu; // after the common head, up to the final ";"
    };
    // The markers are filled in order with the level, the interdiction flag and the filtering
    // flag. For example arg(3).arg(1).arg(0) gives the text every case starts from.
    const QString tete = u"version 1.0;NiveauSecurite:%1;BOOLEAN:GererParInterdiction:%2;"
                         u"BOOLEAN:FiltrageDesApplications:%3;"_s;
    const Cas cas[] = {
        {"level 4", [](auto& p) { p.ChoisirNiveau(4); }, tete.arg(4).arg(1).arg(0)},
        {"a privileged range",
         [](auto& p) {
             p.SaisirAdresse(TypeListeSecurite::Privilegiees, false, u"10.0.0.1"_s);
             p.SaisirAdresse(TypeListeSecurite::Privilegiees, true, u"10.0.0.9"_s);
         },
         tete.arg(3).arg(1).arg(0) + u"IP:10.0.0.1:10.0.0.9:"_s + GPrivilegieeAucuneSecurite},
        {"OV.net under the filtering",
         [](auto& p) {
             // The group must come first, since a box is refused while the filtering is off. The
             // ticked box is then written as a rule with two empty addresses, hence the "IP:::" in
             // the expected text.
             p.CocherGroupe(TypeGroupeFiltrage::Serveur, true);
             p.CocherCase(TypeCaseSecurite::PourServeurServeurHttp, true);
         },
         tete.arg(3).arg(1).arg(1) +
             u"IP:::ParametreSecuriteClientServeur_AdresseServeur:ParametreSecuriteClientServeur_AdresseServeurHttp;"_s},
        {"rules written in the order of their category",
         [](auto& p) {
             // The ranges are entered as server, controlled, privileged and expected as
             // privileged, controlled, server, so a writer that kept the entry order would fail.
             // The group is checked first because the server list is inactive without filtering.
             p.CocherGroupe(TypeGroupeFiltrage::Serveur, true);
             p.SaisirAdresse(TypeListeSecurite::Serveur, false, u"192.168.0.1"_s);
             p.SaisirAdresse(TypeListeSecurite::Serveur, true, u"192.168.0.2"_s);
             p.SaisirAdresse(TypeListeSecurite::Controlees, false, u"172.16.0.1"_s);
             // The same address in both columns is a valid range of one machine.
             p.SaisirAdresse(TypeListeSecurite::Controlees, true, u"172.16.0.1"_s);
             p.SaisirAdresse(TypeListeSecurite::Privilegiees, false, u"10.0.0.1"_s);
             p.SaisirAdresse(TypeListeSecurite::Privilegiees, true, u"10.0.0.2"_s);
         },
         tete.arg(3).arg(1).arg(1) + u"IP:10.0.0.1:10.0.0.2:"_s + GPrivilegieeAucuneSecurite +
             u"IP:172.16.0.1:172.16.0.1:ParametreSecuriteClientServeur_AdresseInderdite:"
             u"ParametreSecuriteClientServeur_Aucune;"
             u"IP:192.168.0.1:192.168.0.2:ParametreSecuriteClientServeur_AdresseServeur:"
             u"ParametreSecuriteClientServeur_Aucune;"_s},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Quoi);
        FAdmin->Envoyes.clear();
        // FAdmin is shared by the cases and keeps the last text sent, so its text and its history
        // are reset before the presenter reads them.
        FAdmin->Texte = tete.arg(3).arg(1).arg(0);
        TPresentateurParametresSecurite p{Ref<IAdminParametresSecuriteClientServeur>(FAdmin)};
        c.Action(p);
        // The expected text already ends with the ";" of its last element and gets one more as
        // terminator. Level 4 without rules therefore ends in
        // "BOOLEAN:FiltrageDesApplications:0;;".
        const QString texte = c.Attendu + u';';
        EXPECT_EQ(p.EcrireParametres(), texte);
        // An assertion rather than an expectation, because back() on an empty vector is undefined.
        ASSERT_FALSE(FAdmin->Envoyes.empty());
        EXPECT_EQ(FAdmin->Envoyes.back(), texte);
        // Read back by a fresh screen, the same state writes the same text.
        TPresentateurParametresSecurite relu{Ref<IAdminParametresSecuriteClientServeur>(FAdmin)};
        EXPECT_EQ(relu.EcrireParametres(), texte);
    }
}

TEST_F(PresentateurSecurite, ReadingTakesTheBoxesBackWithoutRowsAndToleratesWhatItDoesNotKnow)
{
    // Built on a null service: reading a text passed directly and writing one back both work
    // without it.
    TPresentateurParametresSecurite p{Ref<IAdminParametresSecuriteClientServeur>()};
    // One text gathers the odd inputs: a level out of range, an unknown key, two rules without
    // addresses and a range of unknown category. The interdiction flag is left out.
    p.LireParametres(
        u"version 1.0;NiveauSecurite:9;BOOLEAN:FiltrageDesApplications:1;Autre:x;"
        u"IP:::ParametreSecuriteClientServeur_AdresseServeur:"
        u"ParametreSecuriteClientServeur_AdresseServeurHttp;"
        u"IP:::ParametreSecuriteClientServeur_AdresseServiceWeb:ParametreSecuriteClientServeur_AdresseClient;"
        u"IP:10.1.1.1:10.1.1.2:Inconnue:ParametreSecuriteClientServeur_Aucune;"_s);
    // A level the slider cannot show leaves it at its start.
    EXPECT_EQ(p.Niveau(), 3);
    // A rule without addresses stands for a box, found from its pair of categories: server with
    // HTTP server, then web service with client. A pair absent from the text leaves its box
    // unticked.
    EXPECT_TRUE(p.CaseCochee(TypeCaseSecurite::PourServeurServeurHttp));
    EXPECT_TRUE(p.CaseCochee(TypeCaseSecurite::ServiceWebInterdireClient));
    EXPECT_FALSE(p.CaseCochee(TypeCaseSecurite::PourServeurClient));
    // The two box rules must not also appear as empty rows in the lists of their category.
    for (TypeListeSecurite l : {TypeListeSecurite::Serveur, TypeListeSecurite::Net, TypeListeSecurite::ServiceWeb}) {
        EXPECT_TRUE(p.LignesListe(l).empty());
    }
    // The unknown category reads as 0 and writes as "Erreur".
    ASSERT_EQ(p.Regles().size(), 1u);
    EXPECT_EQ(p.Regles()[0].TypeAdresse, 0u);
    EXPECT_TRUE(p.EcrireParametres().contains(u"IP:10.1.1.1:10.1.1.2:ParametreSecuriteClientServeur_Erreur:"_s));

    // A group made visible is checked by the same reading; another version reads no rule.
    p.SetGroupeVisible(TypeGroupeFiltrage::Net, true);
    p.LireParametres(u"version 1.0;BOOLEAN:FiltrageDesApplications:1;"_s);
    EXPECT_TRUE(p.GroupeCoche(TypeGroupeFiltrage::Net));
    // The range is well formed, yet it is ignored because of the version in front of it. The box
    // ticked by the first text is gone as well, so a reading does not add to the earlier ones.
    p.LireParametres(u"version 2.0;IP:10.0.0.1:10.0.0.2:"_s + GPrivilegieeAucuneSecurite);
    EXPECT_TRUE(p.Regles().empty());
    EXPECT_FALSE(p.CaseCochee(TypeCaseSecurite::PourServeurServeurHttp));
}

TEST_F(PresentateurSecurite, EnablingFollowsTheFilteringAndReadOnlyRefusesEveryChange)
{
    TPresentateurParametresSecurite p{Ref<IAdminParametresSecuriteClientServeur>(FAdmin)};
    // The fake's usual text has the filtering off. The privileged list is usable all the same,
    // while the server list and the boxes wait for it.
    EXPECT_FALSE(p.CasesActives());
    EXPECT_TRUE(p.ListeActive(TypeListeSecurite::Privilegiees));
    EXPECT_FALSE(p.ListeActive(TypeListeSecurite::Serveur));
    EXPECT_EQ(p.CouleurListe(TypeListeSecurite::Serveur), TypeCouleurPlageSecurite::Gris);
    EXPECT_FALSE(p.CocherCase(TypeCaseSecurite::PourServeurClient, true));
    // Checking one group turns the filtering on for all of them: the Net list becomes active
    // although only Serveur was checked.
    EXPECT_TRUE(p.CocherGroupe(TypeGroupeFiltrage::Serveur, true));
    EXPECT_TRUE(p.CasesActives());
    EXPECT_TRUE(p.ListeActive(TypeListeSecurite::Net));
    EXPECT_EQ(p.CouleurListe(TypeListeSecurite::Serveur), TypeCouleurPlageSecurite::Vert);

    // Authorisation: the controlled list shows and creates category 2; category 4 stays in the text.
    p.SaisirAdresse(TypeListeSecurite::Controlees, false, u"172.16.0.1"_s);
    p.SaisirAdresse(TypeListeSecurite::Controlees, true, u"172.16.0.2"_s);
    EXPECT_EQ(p.CouleurListe(TypeListeSecurite::Controlees), TypeCouleurPlageSecurite::Rouge);
    EXPECT_TRUE(p.ChoisirParInterdiction(false));
    EXPECT_EQ(p.CategorieListe(TypeListeSecurite::Controlees), 2u);
    // The list shows one category at a time. The range just entered belongs to the other mode, so
    // the list looks empty while the rule is still held and still written.
    EXPECT_TRUE(p.LignesListe(TypeListeSecurite::Controlees).empty());
    EXPECT_EQ(p.CouleurListe(TypeListeSecurite::Controlees), TypeCouleurPlageSecurite::Vert);
    EXPECT_TRUE(
        p.EcrireParametres().contains(u"IP:172.16.0.1:172.16.0.2:ParametreSecuriteClientServeur_AdresseInderdite"_s));

    // The count and the text are taken after the last accepted change; every refusal below is
    // measured against them.
    const size_t envoyes = FAdmin->Envoyes.size();
    const QString avant = p.EcrireParametres();
    p.SetLectureSeule(true);
    EXPECT_FALSE(p.ListesModifiables());
    EXPECT_FALSE(p.CasesActives());
    // Privilegiees is in the loop because it is the list that stays active without filtering:
    // read-only must override that too.
    for (TypeListeSecurite l : {TypeListeSecurite::Privilegiees, TypeListeSecurite::Controlees,
                                TypeListeSecurite::Serveur, TypeListeSecurite::Net, TypeListeSecurite::ServiceWeb}) {
        EXPECT_FALSE(p.ListeActive(l));
    }
    // Each value differs from the current one (level 3, authorisation, group checked), so false
    // means a refusal and not an absence of change.
    EXPECT_FALSE(p.ChoisirNiveau(4));
    EXPECT_FALSE(p.ChoisirParInterdiction(true));
    EXPECT_FALSE(p.CocherGroupe(TypeGroupeFiltrage::Serveur, false));
    EXPECT_FALSE(p.CocherCase(TypeCaseSecurite::PourServeurClient, true));
    // The address is valid, so read-only is the reason for the refusal. The empty message list at
    // the end shows that it is silent, unlike the refusal of a bad address.
    EXPECT_EQ(p.SaisirAdresse(TypeListeSecurite::Privilegiees, false, u"10.0.0.1"_s),
              TypeResultatSaisieAdresse::Refusee);
    EXPECT_FALSE(p.Supprimer(TypeListeSecurite::Privilegiees, 0));
    EXPECT_EQ(p.EcrireParametres(), avant);
    EXPECT_EQ(FAdmin->Envoyes.size(), envoyes);
    EXPECT_TRUE(FMessages.Gestion->Messages.empty());
}

TEST_F(PresentateurSecurite, RangeEntryRefusesBadAddressesAndOnlyChangedTextsAreSent)
{
    TPresentateurParametresSecurite p{Ref<IAdminParametresSecuriteClientServeur>(FAdmin)};
    const auto privilegiees = TypeListeSecurite::Privilegiees;
    EXPECT_EQ(p.TexteCreation(privilegiees), u"< Nouvelle adresse >"_s);
    // The bad address is typed in the first column, then in the second. Both must give the same
    // message and drop the valid first address that was waiting.
    for (const bool colonneA : {false, true}) {
        SCOPED_TRACE(colonneA);
        FMessages.Gestion->Messages.clear();
        // A valid first address is only kept pending: the creation row shows it in place of the
        // placeholder, and nothing goes to the service until the second one arrives.
        ASSERT_EQ(p.SaisirAdresse(privilegiees, false, u"10.0.0.1"_s), TypeResultatSaisieAdresse::PremiereAdresse);
        EXPECT_EQ(p.TexteCreation(privilegiees), u"10.0.0.1"_s);
        // The last byte, 256, is one above the largest an IPv4 address can hold.
        EXPECT_EQ(p.SaisirAdresse(privilegiees, colonneA, u"10.0.0.256"_s), TypeResultatSaisieAdresse::Refusee);
        ASSERT_EQ(FMessages.Gestion->Messages.size(), 1u);
        EXPECT_EQ(FMessages.Gestion->Messages[0].Texte, u"Adresse invalide"_s);
        EXPECT_EQ(FMessages.Gestion->Messages[0].Genre, GMS_NoticeErreur);
        // The pending first address is forgotten.
        EXPECT_EQ(p.TexteCreation(privilegiees), u"< Nouvelle adresse >"_s);
    }
    // Two first addresses were accepted and then dropped, and neither reached the service.
    EXPECT_TRUE(FAdmin->Envoyes.empty());

    ASSERT_EQ(p.SaisirAdresse(privilegiees, false, u"10.0.0.1"_s), TypeResultatSaisieAdresse::PremiereAdresse);
    // The pending address belongs to its list.
    EXPECT_EQ(p.TexteCreation(TypeListeSecurite::Controlees), u"< Nouvelle adresse >"_s);
    ASSERT_EQ(p.SaisirAdresse(privilegiees, true, u"10.0.0.9"_s), TypeResultatSaisieAdresse::Ajoutee);
    ASSERT_EQ(FAdmin->Envoyes.size(), 1u);
    ASSERT_EQ(p.LignesListe(privilegiees).size(), 1u);
    // LignesListe gives indexes into Regles(), not rules, so a row of the list needs this double
    // lookup.
    EXPECT_EQ(p.Regles()[p.LignesListe(privilegiees)[0]].IP2, u"10.0.0.9"_s);

    // A level moved there and back sends each change; choosing the level in force sends nothing.
    EXPECT_TRUE(p.ChoisirNiveau(3));
    EXPECT_EQ(FAdmin->Envoyes.size(), 1u);
    EXPECT_TRUE(p.ChoisirNiveau(1));
    EXPECT_TRUE(p.ChoisirNiveau(3));
    // One range plus two level changes. The return to level 3 is sent because it is compared with
    // the text of level 1, by then in force, not with the one read at creation.
    EXPECT_EQ(FAdmin->Envoyes.size(), 3u);

    // The list has a single row, so index 1 is out of range and is refused; index 0 removes the
    // rule and sends the shorter text.
    EXPECT_FALSE(p.Supprimer(privilegiees, 1));
    EXPECT_TRUE(p.Supprimer(privilegiees, 0));
    EXPECT_TRUE(p.LignesListe(privilegiees).empty());
    EXPECT_FALSE(FAdmin->Envoyes.back().contains(u"10.0.0.9"_s));
}

TEST(TextesSecurite, LevelsAndCategoriesReadAsTheScreenShowsThem)
{
    EXPECT_EQ(TextesNiveauSecurite(4).Identifiants,
              u"Protection des identifiants et mots de passe des utilisateurs (5 minutes de blocage après 3 essais)"_s);
    EXPECT_EQ(TextesNiveauSecurite(1).Titre, u"Désactivé"_s);
    EXPECT_EQ(TextesNiveauSecurite(2).Saturation,
              u"Limitation du nombre de tentatives de connexion UDP par seconde (200)"_s);
    // Levels run from 1 to 4. A level outside them gives empty texts rather than those of a
    // neighbouring level.
    EXPECT_TRUE(TextesNiveauSecurite(5).Titre.isEmpty());
    // The nine categories must survive the passage to text and back, since saving and rereading
    // the parameters relies on it.
    for (uint32_t c = 1; c <= 9; ++c) {
        EXPECT_EQ(CategorieSecuriteDeTexte(TexteCategorieSecurite(c)), c);
    }
    EXPECT_EQ(TexteCategorieSecurite(42), u"ParametreSecuriteClientServeur_Erreur"_s);
    // The error text does not lead back to the number it came from: 42 is written as "Erreur" and
    // reads as 0, the value that stands for no known category.
    EXPECT_EQ(CategorieSecuriteDeTexte(u"ParametreSecuriteClientServeur_Erreur"_s), 0u);
}

} // namespace
