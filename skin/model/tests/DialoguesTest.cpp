// The rules of dialogs, message boxes, the message queue, the message frame, the simple-message
// kinds and the help files, without a display.

#include "skin/model/ReglesDialogues.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

using enum TKXBDBouton;

// Exercises the dialog rules as plain functions: sizes, places, button rows, frame layouts and
// help headers go in and come out as values, so no window is opened. The message queue is the part
// that keeps state. Its tests run it over BoiteFactice, whose hook stands for the time a box
// spends on screen, and through FileEssai, which replaces the event loop with a list of closures.
// The boxes of a test write to one Journal, and the order of its lines shows which box opened
// inside or after which.
TEST(DialogueRegles, ResultatsLibellesEtEchappement)
{
    struct Cas
    {
        TKXBDBouton Bouton;
        int Resultat;
        const char16_t* Libelle;
    };
    // Results are not unique: KXBAucun, KXBCreer and KXBInterrompre share 0, and KXBOK, KXBFermer
    // and KXBExporter share 1, so the number alone does not tell which button was pressed.
    for (const Cas& c :
         {Cas{KXBAucun, 0, u""}, Cas{KXBYes, 6, u"&Oui"}, Cas{KXBYesToAll, 14, u"Oui pour tous"},
          Cas{KXBNo, 7, u"&Non"}, Cas{KXBNoToAll, 13, u"Non pour tous"}, Cas{KXBCancel, 2, u"&Annuler"},
          Cas{KXBOK, 1, u"&Valider"}, Cas{KXBRetry, 4, u"&Réessayer"}, Cas{KXBFermer, 1, u"&Fermer"},
          Cas{KXBCreer, 0, u"&Créer"}, Cas{KXBInterrompre, 0, u"&Interrompre"}, Cas{KXBExporter, 1, u"&Exporter"}}) {
        EXPECT_EQ(ResultatModalBouton(c.Bouton), c.Resultat) << int(c.Bouton);
        EXPECT_EQ(LibelleBouton(c.Bouton), QString::fromUtf16(c.Libelle)) << int(c.Bouton);
    }
    struct CasEchap
    {
        TKXBDBoutons Rangee;
        TKXBDBouton Attendu;
    };
    // Escape picks a refusal present in the row, with KXBNoToAll ahead of KXBNo when both are
    // there. A row without one gives KXBFermer, although the row does not hold that button.
    for (const CasEchap& c :
         {CasEchap{{KXBYes, KXBNo}, KXBNo}, CasEchap{{KXBOK}, KXBFermer}, CasEchap{{KXBOK, KXBCancel}, KXBCancel},
          CasEchap{{KXBYes, KXBNoToAll, KXBNo}, KXBNoToAll}, CasEchap{{KXBCreer}, KXBFermer},
          CasEchap{{}, KXBFermer}}) {
        EXPECT_EQ(BoutonEchappement(c.Rangee), c.Attendu);
    }
    // Escape on [OK] answers mrOk through Fermer.
    EXPECT_EQ(ResultatModalBouton(BoutonEchappement({KXBOK})), 1);
}

TEST(DialogueRegles, RangeeADroiteDansLOrdreDuTableau)
{
    // Indexed by the button's enum value. The braces set the widths not filled in below to zero.
    std::array<int, NbKXBDBoutons> largeurs{};
    largeurs[size_t(KXBYes)] = 75;
    largeurs[size_t(KXBNo)] = 80;
    largeurs[size_t(KXBCancel)] = 90;
    const TKXBDBoutons rangee{KXBYes, KXBNo, KXBCancel, KXBAucun};
    // One pixel for the row plus the widths makes 246. Without skin data each of the three buttons
    // adds 2, which makes 252. KXBAucun adds neither width nor gap, and a row of it alone measures
    // 0, without even the single pixel.
    EXPECT_EQ(LargeurRangee(rangee, largeurs, true), 1 + 75 + 80 + 90);
    EXPECT_EQ(LargeurRangee(rangee, largeurs, false), 1 + 75 + 80 + 90 + 6);
    EXPECT_EQ(LargeurRangee({KXBAucun}, largeurs, true), 0);
    EXPECT_EQ(HauteurRangee({}), 0);
    EXPECT_EQ(HauteurRangee({KXBFermer}), 30);

    // Skinned: touching, the last of the table against the right edge; Oui left of Non.
    auto l = PlacerRangee(rangee, largeurs, 400, true);
    // Places are worked out from the right edge leftwards: 400 - 90 = 310, then 310 - 80 = 230,
    // then 230 - 75 = 155. The result is indexed by button as well, and -1 marks one that is not
    // in the row.
    EXPECT_EQ(l[size_t(KXBCancel)], 310);
    EXPECT_EQ(l[size_t(KXBNo)], 230);
    EXPECT_EQ(l[size_t(KXBYes)], 155);
    EXPECT_EQ(l[size_t(KXBOK)], -1);
    // Without skin data, 2 pixels apart.
    l = PlacerRangee(rangee, largeurs, 400, false);
    // The gap lies between neighbours, not before the right edge: 310 stays, then 310 - 2 - 80 =
    // 228 and 228 - 2 - 75 = 151.
    EXPECT_EQ(l[size_t(KXBCancel)], 310);
    EXPECT_EQ(l[size_t(KXBNo)], 228);
    EXPECT_EQ(l[size_t(KXBYes)], 151);
}

TEST(DialogueRegles, ZoneDuCadreEtDisposition)
{
    // A band of 22, a row, and a client panel whose rounded corners keep a border of 6.
    TEntreeDialogue e{true, 22, 30, 6};
    // From the frame out to the client area: the border counts on both sides, so the width is 418
    // + 2 x 6 = 430. The height adds the same 12, the band, the row and two gaps of 4, which makes
    // 190.
    EXPECT_EQ(TailleClienteDialogue(e, {418, 118}), QSize(430, 118 + 22 + 4 + 30 + 4 + 12));
    // The two size functions must undo each other, or a dialog would change size whenever one is
    // computed from the other.
    EXPECT_EQ(TailleCadreDialogue(e, TailleClienteDialogue(e, {418, 118})), QSize(418, 118));
    const TDispositionDialogue d = DisposerDialogue(e, {430, 190});
    EXPECT_EQ(d.Titre, (TRectE{0, 0, 430, 22}));
    EXPECT_EQ(d.PanneauClient, (TRectE{0, 30, 430, 160}));
    EXPECT_EQ(d.Rangee, (TRectE{0, 164, 430, 194}));
    // The panel is 130 high, from 30 to 160. Less the border of 6 above and below, the frame gets
    // back the 118 it asked for.
    EXPECT_EQ(d.PanneauClient.Height() - 12, 118);

    // Without frame nor row: 300 x 100 of frame, the panel right under the band.
    TEntreeDialogue sans{true, 22, 0, 0};
    // Without a row, its height and one of the two gaps of 4 go: 100 + 22 + 4 = 126.
    EXPECT_EQ(TailleClienteDialogue(sans, {300, 100}), QSize(300, 126));
    const TDispositionDialogue d2 = DisposerDialogue(sans, {300, 126});
    EXPECT_EQ(d2.PanneauClient, (TRectE{0, 26, 300, 126}));
    EXPECT_EQ(d2.Rangee, TRectE{});
}

// ---- The queue, over fake boxes ------------------------------------------------------------

struct Journal
{
    std::vector<std::string> Lignes;
};

// Showing this box runs PendantAffichage at once, in place of a modal loop, and ends when that
// hook returns, whatever Resultat holds by then. It keeps a reference to the Journal, which must
// outlive it.
class BoiteFactice : public IBoiteFile
{
public:
    BoiteFactice(std::string ANom, Journal& AJournal) : Nom(std::move(ANom)), FJournal(AJournal) {}
    // Liberer only raises a flag, so a test can still read a box the queue has freed, or set
    // Liberee itself to play a box destroyed by its owner.
    bool Existe() const override { return !Liberee; }
    bool Visible() const override { return FVisible; }
    int ResultatModal() const override { return Resultat; }
    void Cacher() override { FVisible = false; }
    void AfficherModal() override
    {
        FJournal.Lignes.push_back("montre " + Nom);
        FVisible = true;
        // Cleared before the hook runs: a result left from an earlier showing would make the box
        // look answered while it is still open.
        Resultat = 0;
        if (PendantAffichage)
            PendantAffichage();
        // The box stays visible until the hook has returned, so a box shown from the hook logs its
        // lines between this one's "montre" and "ferme".
        FVisible = false;
        FJournal.Lignes.push_back("ferme " + Nom);
    }
    void Liberer() override
    {
        Liberee = true;
        FJournal.Lignes.push_back("libere " + Nom);
    }
    // What happens while it is on screen; the user's click sets Resultat.
    std::function<void()> PendantAffichage;
    std::string Nom;
    int Resultat = 0;
    bool Liberee = false;

private:
    Journal& FJournal;
    bool FVisible = false;
};

// Ties a TFileMessages to an event loop driven by hand. Both callbacks capture this, so an
// instance must stay where it was built and be neither copied nor moved.
struct FileEssai
{
    Journal J;
    TFileMessages File;
    std::vector<std::function<void()>> Evenements; // what the event loop delivers, in order
    int VidagesDemandes = 0;

    FileEssai()
    {
        // Delivers one event per call. False, once the list is empty, tells the queue that no
        // further event will come, so a wait must give up.
        File.AttendreEvenements = [this] {
            if (Evenements.empty())
                return false;
            // Copied and taken off the list before it runs, because an event may add others or
            // deliver the next one itself, and either changes the vector.
            auto e = Evenements.front();
            Evenements.erase(Evenements.begin());
            e();
            return true;
        };
        // The drain is posted, not run on the spot: Executer has to answer EnFile to its caller
        // before the box is shown.
        File.DemanderVidage = [this] {
            ++VidagesDemandes;
            Evenements.push_back([this] { File.Vider(); });
        };
    }
    std::shared_ptr<BoiteFactice> Boite(const std::string& ANom) { return std::make_shared<BoiteFactice>(ANom, J); }
    void Pomper()
    {
        // Goes on until the list is empty, including events added meanwhile; one that kept posting
        // itself would never let it end.
        while (!Evenements.empty()) {
            auto e = Evenements.front();
            Evenements.erase(Evenements.begin());
            e();
        }
    }
};

// A box opens centred on the window it speaks of, wholly inside that window's screen.
TEST(DialogueRegles, PlaceCentreeSurLeProprietaireDansLEcran)
{
    const QRect ecran(0, 0, 1600, 1000);
    struct Cas
    {
        const char* Nom;
        QSize Taille;
        std::optional<QRect> Proprietaire;
        QPoint Attendu;
    };
    // QRect::center works on inclusive corners: between 100 and 999 the middle is 549, and taking
    // off half of 400 gives 349, not 350. At the right edge, 1449 - 300 = 1149 is brought back to
    // 1600 - 600 = 1000. A box larger than the screen starts at its top left corner and runs over
    // on the right and at the bottom.
    const Cas cas[] = {
        {"centree", {400, 200}, QRect(100, 100, 900, 620), {349, 309}},
        {"sans proprietaire", {400, 200}, std::nullopt, {599, 399}},
        {"proprietaire au bord droit", {600, 300}, QRect(1300, 100, 300, 200), {1000, 49}},
        {"proprietaire en haut a gauche", {600, 300}, QRect(-50, -20, 200, 100), {0, 0}},
        {"plus grande que l'ecran", {1800, 1200}, QRect(100, 100, 900, 620), {0, 0}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QPoint coin = PlaceDialogueSurProprietaire(c.Taille, c.Proprietaire, ecran);
        EXPECT_EQ(coin, c.Attendu);
    }
    // A second screen to the right: kept on it.
    EXPECT_EQ(PlaceDialogueSurProprietaire({400, 200}, QRect(3100, 0, 500, 300), QRect(1600, 0, 1920, 1080)),
              QPoint(3120, 49));
}

TEST(FileMessages, InformationAttendantePendantUneConfirmation)
{
    FileEssai f;
    auto confirmation = f.Boite("confirmation");
    auto information = f.Boite("information");
    TIssueExecution issue{};
    // Executer waits inside this hook, so the confirmation's AfficherModal cannot return yet and
    // the notice's two lines fall between its own. The wait delivers the event that sets Resultat
    // to 7, and that result is what lets the notice through, although the confirmation is still
    // visible.
    confirmation->PendantAffichage = [&] {
        // A timer asks for a notice and waits: the confirmation is still open, then the user
        // answers it, and only then the notice shows.
        f.Evenements.push_back([&] { confirmation->Resultat = 7; });
        issue = f.File.Executer(information, true, true);
    };
    EXPECT_EQ(f.File.Executer(confirmation, false, true), TIssueExecution::Affichee);
    EXPECT_EQ(issue, TIssueExecution::Affichee);
    EXPECT_EQ(f.J.Lignes, (std::vector<std::string>{"montre confirmation", "montre information", "ferme information",
                                                    "ferme confirmation"}));
    EXPECT_FALSE(information->Liberee); // the caller frees a box it waited for
    EXPECT_EQ(f.File.NombreEnFile(), 0u);
    EXPECT_EQ(f.File.NombreAffiches(), 0u);
}

TEST(FileMessages, InformationSansAttenteApresLaConfirmationPuisLiberee)
{
    FileEssai f;
    auto confirmation = f.Boite("confirmation");
    auto information = f.Boite("information");
    confirmation->PendantAffichage = [&] {
        EXPECT_EQ(f.File.Executer(information, true, false), TIssueExecution::EnFile);
        // The queued drain comes while the confirmation is on screen: it leaves the notice.
        f.Pomper();
        EXPECT_EQ(f.J.Lignes.size(), 1u);
    };
    // Nothing pumps events after this call: once the confirmation closes, Executer itself shows
    // what was queued. Nobody waited for the notice, so the queue frees it.
    f.File.Executer(confirmation, false, true);
    EXPECT_EQ(f.J.Lignes, (std::vector<std::string>{"montre confirmation", "ferme confirmation", "montre information",
                                                    "ferme information", "libere information"}));
}

TEST(FileMessages, InformationSansAttenteSeuleMontreeParLAppelDiffere)
{
    // No box is open and none is executed later: the queued call still shows it.
    FileEssai f;
    auto information = f.Boite("information");
    EXPECT_EQ(f.File.Executer(information, true, false), TIssueExecution::EnFile);
    EXPECT_TRUE(f.J.Lignes.empty());
    // Executer asks for the drain itself; without that request a lone notice would stay unseen
    // until some other box closed.
    EXPECT_EQ(f.VidagesDemandes, 1);
    f.Pomper();
    EXPECT_EQ(f.J.Lignes, (std::vector<std::string>{"montre information", "ferme information", "libere information"}));
}

TEST(FileMessages, SuspendueAvantLesEcransPuisMontreeDansLOrdre)
{
    FileEssai f;
    f.File.Suspendre();
    auto a = f.Boite("a");
    auto b = f.Boite("b");
    auto question = f.Boite("question");
    // Notices wait, even those whose caller would wait; a question is shown at once.
    EXPECT_EQ(f.File.Executer(a, true, true), TIssueExecution::EnFile);
    EXPECT_EQ(f.File.Executer(b, true, false), TIssueExecution::EnFile);
    EXPECT_EQ(f.File.Executer(question, false, true), TIssueExecution::Affichee);
    // The drains posted so far run now and must leave both notices in place while the queue is
    // suspended.
    f.Pomper();
    EXPECT_EQ(f.J.Lignes, (std::vector<std::string>{"montre question", "ferme question"}));
    // The queued boxes are shown before Reprendre returns. Both are freed, even the first, whose
    // caller wanted to wait: after an answer of EnFile the box is the queue's to free.
    f.File.Reprendre();
    EXPECT_EQ(f.J.Lignes, (std::vector<std::string>{"montre question", "ferme question", "montre a", "ferme a",
                                                    "libere a", "montre b", "ferme b", "libere b"}));
}

TEST(FileMessages, NoticeAttendueDepuisUneNoticeDeLaFile)
{
    // A queued notice, shown by the drain, whose loop asks for another and waits: the second
    // shows once the first has closed, before the first's caller goes on.
    FileEssai f;
    auto premiere = f.Boite("premiere");
    auto seconde = f.Boite("seconde");
    premiere->PendantAffichage = [&] {
        // Delivered by the wait on the next line, from inside the drain that Pomper is running.
        // Giving the first notice a result is what ends that wait.
        f.Evenements.push_back([&] { premiere->Resultat = 1; });
        EXPECT_EQ(f.File.Executer(seconde, true, true), TIssueExecution::Affichee);
    };
    f.File.Executer(premiere, true, false);
    f.Pomper();
    // Only the first notice is freed by the queue; the second was waited for and is left to its
    // caller.
    EXPECT_EQ(f.J.Lignes, (std::vector<std::string>{"montre premiere", "montre seconde", "ferme seconde",
                                                    "ferme premiere", "libere premiere"}));
    EXPECT_EQ(f.File.NombreEnFile(), 0u);
}

TEST(FileMessages, BoiteDisparueEtFinDuProgramme)
{
    FileEssai f;
    auto perdue = f.Boite("perdue");
    auto confirmation = f.Boite("confirmation");
    auto information = f.Boite("information");
    f.File.Executer(perdue, true, false);
    // Existe now answers false, while the test's pointer keeps the object there to be asked.
    perdue->Liberee = true; // freed by its owner before its turn
    // The program quits while a notice waits for the confirmation: the wait ends, nothing hangs.
    confirmation->PendantAffichage = [&] { f.File.Executer(information, true, true); };
    // No event gives the confirmation a result. The wait delivers the drain posted for the first
    // notice, then finds the list empty, and the false from AttendreEvenements ends it.
    f.File.Executer(confirmation, false, true);
    f.Pomper();
    EXPECT_EQ(std::count(f.J.Lignes.begin(), f.J.Lignes.end(), "montre perdue"), 0);
    // Covers both the box that vanished and the notice whose wait was cut short: neither may
    // linger in the queue.
    EXPECT_EQ(f.File.NombreEnFile(), 0u);
}

// ---- The message frame ---------------------------------------------------------------------

// A text of N characters 7 pixels wide, 15 high a line.
std::function<int(int)> Texte(int ACaracteres)
{
    return [ACaracteres](int ALargeur) {
        // At least one character a line: a width under 7 would otherwise give 0 and a division by
        // zero below.
        const int parLigne = std::max(ALargeur / 7, 1);
        // Rounds up to whole lines. At 388 wide 55 characters fit, so 20 of them make one line, 15
        // high, and 3000 make 55 lines, 825 high.
        return 15 * ((ACaracteres + parLigne - 1) / parLigne);
    };
}

TEST(CadreNCheckBox, MessageSeulAuMinimum)
{
    TEntreeCadreNCheckBox e;
    // Each label is given as a function from width to height. Index 0 is left unset, so it gets no
    // top and takes no room above this one.
    e.Labels[1] = Texte(20);
    const auto d = DisposerCadreNCheckBox(e);
    EXPECT_FALSE(d.BarreVisible);
    EXPECT_EQ(d.LargeurLabels, 388);
    EXPECT_EQ(d.TopLabels[1], 0);
    EXPECT_FALSE(d.TopLabels[0].has_value());
    // The text needs only 15, but the frame does not go below 118.
    EXPECT_EQ(d.HauteurCadre, 118);
}

TEST(CadreNCheckBox, TexteTropHautLaBarrePuisLesLabelsSeRetrecissent)
{
    TEntreeCadreNCheckBox e;
    e.Labels[1] = Texte(3000);
    const auto d = DisposerCadreNCheckBox(e);
    EXPECT_TRUE(d.BarreVisible);
    EXPECT_EQ(d.Barre.left(), 400);
    EXPECT_EQ(d.Barre.height(), 418);
    // The bar and its gap take 19 pixels, leaving 369. Only 52 characters then fit on a line, and
    // the text grows from 825 to 870 high, so heights measured before the bar came no longer hold.
    EXPECT_EQ(d.LargeurLabels, 388 - (17 + 2));
    EXPECT_EQ(d.HauteurCadre, 418);
    // The bar's range is the part of the panel that does not fit in the frame.
    EXPECT_EQ(d.BarreMax, d.HauteurPanneauMessages - 418);
    // Shown before and no longer needed: it goes, and the labels widen again.
    TEntreeCadreNCheckBox court;
    court.Labels[1] = Texte(20);
    // The state left by an earlier layout. The need for a bar must be judged afresh from the text,
    // or a bar once shown would never go.
    court.BarreVisible = true;
    EXPECT_FALSE(DisposerCadreNCheckBox(court).BarreVisible);
}

TEST(CadreNCheckBox, ChoixParNiveauxEtCaseDuBas)
{
    TEntreeCadreNCheckBox e;
    e.Labels[1] = Texte(20); // 15 high
    // A choice is its level and a function from width to height, like the labels.
    e.Choix.push_back({0, [](int) { return 17; }});
    e.Choix.push_back({1, [](int) { return 30; }});
    const auto d = DisposerCadreNCheckBox(e);
    ASSERT_EQ(d.Choix.size(), 2u);
    // One level moves a choice 8 to the right, and the widths below shrink by the same 8, so the
    // right edges stay aligned.
    EXPECT_EQ(d.Choix[1].left() - d.Choix[0].left(), 8);
    EXPECT_EQ(d.Choix[1].top() - d.Choix[0].top(), 17 + 4);
    // Of the 6 beyond the two heights, 4 is the gap between the choices: 17 + 4 + 30 = 51, and 2
    // more make 53.
    EXPECT_EQ(d.HauteurPanneauChoix, 17 + 30 + 6);
    EXPECT_EQ(*d.TopPanneauChoix, 15 + 8); // 8 below the last text
    EXPECT_EQ(d.Choix[0].width(), d.LargeurPanneauChoix);
    EXPECT_EQ(d.Choix[1].width(), d.LargeurPanneauChoix - 8);

    // The bottom check box keeps to the bottom of the minimum height.
    TEntreeCadreNCheckBox bas;
    bas.Labels[0] = Texte(5);
    bas.CheckBoxBas = [](int) { return 17; };
    const auto d2 = DisposerCadreNCheckBox(bas);
    ASSERT_TRUE(d2.CheckBoxBas.has_value());
    // Placed from the bottom of the frame, not from the text: 118 - 17 - 4 = 97, although the text
    // is only 15 high.
    EXPECT_EQ(d2.CheckBoxBas->top(), 118 - 17 - 4);
    EXPECT_EQ(d2.HauteurCadre, 118);
}

// ---- Simple messages -----------------------------------------------------------------------

TEST(MessageSimpleSkin, GenresResultatsEtRangees)
{
    using enum TypeBoutonMessage;
    struct Cas
    {
        uint8_t Genre;
        TGenreBoite Boite;
        int NonAffiche;
    };
    // The last number is the answer given when the message is not displayed: 6, as KXBYes would
    // give, or 1, as KXBOK would for information and help. Kind 9 has no box of its own and is
    // treated as the general one.
    for (const Cas& c :
         {Cas{0, TGenreBoite::Erreur, 6}, Cas{1, TGenreBoite::Confirmation, 6}, Cas{2, TGenreBoite::Generale, 6},
          Cas{3, TGenreBoite::Information, 1}, Cas{4, TGenreBoite::Aide, 1}, Cas{9, TGenreBoite::Generale, 6}}) {
        EXPECT_EQ(GenreBoiteMessage(c.Genre), c.Boite) << int(c.Genre);
        EXPECT_EQ(ResultatNonAffiche(c.Genre), c.NonAffiche) << int(c.Genre);
    }
    struct CasRangee
    {
        TypeBoutonsMessage Bits;
        TKXBDBoutons Rangee;
    };
    // BMS_OK becomes KXBOK when BMS_Annuler is its only companion. Alone, or with BMS_Oui present
    // too, it becomes KXBFermer, which gives the same result of 1.
    for (const CasRangee& c :
         {CasRangee{{BMS_Oui, BMS_Non}, {KXBYes, KXBNo}}, CasRangee{{BMS_OK}, {KXBFermer}},
          CasRangee{{BMS_Annuler, BMS_OK}, {KXBOK, KXBCancel}},
          CasRangee{{BMS_Oui, BMS_OK, BMS_Annuler}, {KXBYes, KXBFermer, KXBCancel}}, CasRangee{{BMS_SansBouton}, {}},
          CasRangee{{BMS_Reessayer, BMS_OuiPourTous, BMS_NonPourTous}, {KXBRetry, KXBYesToAll, KXBNoToAll}}}) {
        EXPECT_EQ(RangeeMessage(c.Bits), c.Rangee);
    }
}

TEST(MessageSimpleSkin, LargeurAjustee)
{
    // Fixed widths per character, 10 for the text and 12 for bold, keep the expected numbers
    // independent of any installed font.
    auto mesure = [](const QString& t) { return int(t.size()) * 10; };
    auto gras = [](const QString& t) { return int(t.size()) * 12; };
    // Five characters measure 50, far below the least width of 300.
    EXPECT_EQ(LargeurAjusteeMessage(QStringLiteral("court"), QString(), mesure, gras), 300);
    // The longest line is 500 wide, whatever breaks the lines.
    const QString lignes = QStringLiteral("abc\r\n") + QString(50, u'x') + QStringLiteral("\rde\nf");
    // 500 for the longest line and 30 of margin. Were a lone \r not a break, that line would run
    // on through "de" to 53 characters and give 560.
    EXPECT_EQ(LargeurAjusteeMessage(lignes, QStringLiteral("Titre"), mesure, gras), 530);
    // The title counts as well, measured in bold: 480 + 30 = 510, against 10 for the text.
    EXPECT_EQ(LargeurAjusteeMessage(QStringLiteral("a"), QString(40, u't'), mesure, gras), 40 * 12 + 30);
}

// ---- Help files and rich-text boxes --------------------------------------------------------

TEST(AideRegles, EnteteDesFichiers)
{
    const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                        "<meta name=\"titre\" content=\"L'emploi &amp; le temps &#233;t&#xE9; &#1;\">"
                                        "<META NAME='Genre' CONTENT='confirmation'>"
                                        "<meta name=\"boutons\" content=\"Valider, annuler, inconnu\">"
                                        "</head><body><meta name=\"titre\" content=\"dans le corps\"></body></html>");
    // Tag and attribute names are read whatever their case, and values in either kind of quote, so
    // the apostrophe in the title does not end it. Entities are decoded except &#1;, which stays
    // as written. The unknown button is dropped, and the title in the body does not replace the
    // one in the head.
    const auto e = LireEnteteAide(html);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->Titre, QStringLiteral("L'emploi & le temps été &#1;"));
    EXPECT_EQ(e->Genre, TKXTypeEditeur::KXConfirmation);
    EXPECT_TRUE(e->AvecBoutons);
    EXPECT_EQ(e->Boutons, (TKXBDBoutons{KXBOK, KXBCancel}));

    const auto defaut = LireEnteteAide(QStringLiteral("<html><head><meta name=\"genre\" content=\"?\"></head></html>"));
    ASSERT_TRUE(defaut.has_value());
    // An unknown kind falls back on help instead of making the whole header invalid.
    EXPECT_EQ(defaut->Genre, TKXTypeEditeur::KXAide);
    EXPECT_TRUE(defaut->Titre.isEmpty());
    // No head at all, or one cut off before its end, gives no header, which the caller can tell
    // from a header full of defaults.
    EXPECT_FALSE(LireEnteteAide(QStringLiteral("<p>pas d'en-tête</p>")).has_value());
    EXPECT_FALSE(LireEnteteAide(QStringLiteral("<head><meta name=\"titre\" content=\"tronqué")).has_value());
}

TEST(AideRegles, LaFormeStockeeSeRelitTelleQuelle)
{
    struct Cas
    {
        const char* Nom;
        QString Html;
        TEnteteAide Entete;
    };
    const Cas cas[] = {
        // A text of the frame: its head keeps its own elements, and the former header goes.
        {"tete",
         QStringLiteral("<!DOCTYPE HTML><html><head><meta name=\"qrichtext\" content=\"1\" /><meta name=\"titre\" "
                        "content=\"ancien\"><META name='largeur' content='5'><style>p{}</style></head><body><p>Texte</p>"
                        "</body></html>"),
         {QStringLiteral("Guillemets \" et <balises> & 'apostrophes' sur une ligne"), TKXTypeEditeur::KXConfirmation,
          TKXBDBoutons{KXBOK, KXBCancel}, true, 420, 180}},
        {"sans tete", QStringLiteral("<html><body><p>Texte</p></body></html>"),
         {QStringLiteral("Été"), TKXTypeEditeur::KXBoite, TKXBDBoutons{KXBFermer}, true, 0, 0}},
        {"fragment", QStringLiteral("<p>Texte</p>"),
         {QString(), TKXTypeEditeur::KXAucun, TKXBDBoutons{}, true, 300, 100}},
    };
    for (const Cas& c : cas) {
        // The first title holds quotes, angle brackets, an ampersand and apostrophes, so it comes
        // back intact only if the writer escapes what the reader decodes.
        const QString stocke = EcrireEnteteAide(c.Html, c.Entete);
        const auto relu = LireEnteteAide(stocke);
        ASSERT_TRUE(relu.has_value()) << c.Nom;
        EXPECT_EQ(relu->Titre, c.Entete.Titre) << c.Nom;
        EXPECT_EQ(relu->Genre, c.Entete.Genre) << c.Nom;
        EXPECT_EQ(relu->Boutons, c.Entete.Boutons) << c.Nom;
        // True for the fragment as well, whose row is empty: a header that states no buttons
        // differs from one that does not mention them.
        EXPECT_TRUE(relu->AvecBoutons) << c.Nom;
        EXPECT_EQ(relu->Largeur, c.Entete.Largeur) << c.Nom;
        EXPECT_EQ(relu->Hauteur, c.Entete.Hauteur) << c.Nom;
        EXPECT_TRUE(stocke.contains(QStringLiteral("<p>Texte</p>"))) << c.Nom;
        // A former title left beside the new one would give the reader two to choose from.
        EXPECT_FALSE(stocke.contains(QStringLiteral("ancien"))) << c.Nom;
        // Written twice, the header is there once.
        EXPECT_EQ(EcrireEnteteAide(stocke, c.Entete), stocke) << c.Nom;
    }

    // A title stays on one line.
    TEnteteAide deuxLignes;
    deuxLignes.Titre = QStringLiteral("Première\r\nseconde\nligne");
    // The \r\n pair becomes one space, not two, and an empty page still receives a header.
    EXPECT_EQ(LireEnteteAide(EcrireEnteteAide(QString(), deuxLignes))->Titre, QStringLiteral("Première seconde ligne"));

    // A page size out of bounds, or not a number, is none.
    for (const char* taille : {"0", "-3", "10001", "abc", "12.5"}) {
        // 10001 is already too large, and 12.5 is refused as a whole, not cut to 12.
        const auto e = LireEnteteAide(QStringLiteral("<head><meta name=\"largeur\" content=\"%1\"></head>").arg(QLatin1StringView(taille)));
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->Largeur, 0) << taille;
    }
}

TEST(AideRegles, IdentifiantsEtLiens)
{
    for (const char* bon : {"AideUtilisateurs", "aide-profils_2", "Fiche.Connexion"}) {
        EXPECT_TRUE(IdentifiantAideValide(QString::fromUtf8(bon))) << bon;
    }
    // Letters, digits, dashes, underscores and dots pass, but not a dot in front, an accent, a
    // space or either slash. The empty name is refused too.
    for (const char* mauvais : {"", "../secret", "a/b", "a\\b", ".cache", "é", "a b"}) {
        EXPECT_FALSE(IdentifiantAideValide(QString::fromUtf8(mauvais))) << mauvais;
    }
    // Each character is allowed here; it is the length of 101 that is refused.
    EXPECT_FALSE(IdentifiantAideValide(QString(101, u'a')));
    EXPECT_TRUE(LienAideOuvrable(QStringLiteral("https://exemple.org/aide")));
    EXPECT_TRUE(LienAideOuvrable(QStringLiteral("HTTP://exemple.org")));
    for (const char* non : {"mailto:x@exemple.org", "file:///etc/passwd", "javascript:alert(1)",
                            "ftp://exemple.org/http:", "http:/", "aide.html?u=http://x"}) {
        EXPECT_FALSE(LienAideOuvrable(QString::fromUtf8(non))) << non;
    }
}

TEST(AideRegles, GenresPossibles)
{
    TPossiblesEditeur p = PossiblesParDefaut();
    EXPECT_EQ(p[size_t(TKXTypeEditeur::KXConfirmation)].Boutons, (TKXBDBoutons{KXBCancel, KXBOK}));
    EXPECT_EQ(TypeVerifie(TKXTypeEditeur::KXAide, p), TKXTypeEditeur::KXAide);
    // KXBoite is not among the kinds allowed by default, so help takes its place.
    EXPECT_EQ(TypeVerifie(TKXTypeEditeur::KXBoite, p), TKXTypeEditeur::KXAide);
    // Nothing but the confirmation: asked for help, it becomes a confirmation.
    for (auto& e : p)
        e.Possible = false;
    p[size_t(TKXTypeEditeur::KXConfirmation)].Possible = true;
    EXPECT_EQ(TypeVerifie(TKXTypeEditeur::KXAide, p), TKXTypeEditeur::KXConfirmation);
    p[size_t(TKXTypeEditeur::KXConfirmation)].Possible = false;
    // With nothing allowed the answer is KXAucun, even though its own entry is not marked
    // possible.
    EXPECT_EQ(TypeVerifie(TKXTypeEditeur::KXAide, p), TKXTypeEditeur::KXAucun);
    EXPECT_EQ(TypeVerifie(TKXTypeEditeur::KXAucun, p), TKXTypeEditeur::KXAucun);
    // "None" allowed comes first in the kinds' order: a kind refused falls back on it rather than
    // on a box the component was not asked for.
    struct Cas
    {
        const char* Nom;
        std::vector<TKXTypeEditeur> Possibles;
        TKXTypeEditeur Demande;
        TKXTypeEditeur Attendu;
    };
    using enum TKXTypeEditeur;
    // The kind asked for is tried first, so KXInformation stays although KXAucun comes earlier.
    // Only a refused kind goes through the order, where KXBoite is met before KXAide.
    const Cas cas[] = {
        {"none and information", {KXAucun, KXInformation}, KXAide, KXAucun},
        {"none and confirmation", {KXAucun, KXConfirmation}, KXBoite, KXAucun},
        {"none alone", {KXAucun}, KXAide, KXAucun},
        {"an allowed kind stays", {KXAucun, KXInformation}, KXInformation, KXInformation},
        {"without none, the first allowed", {KXBoite, KXAide}, KXConfirmation, KXBoite},
    };
    for (const Cas& c : cas) {
        // The table is shared by the cases, so marks left by the previous one have to be cleared
        // first.
        for (auto& e : p)
            e.Possible = false;
        for (TKXTypeEditeur t : c.Possibles)
            p[size_t(t)].Possible = true;
        EXPECT_EQ(TypeVerifie(c.Demande, p), c.Attendu) << c.Nom;
    }
}

TEST(AideRegles, AscenseursDuCadre)
{
    // A height of 150 fits in 200 and a width of 280 in 300, so the control keeps the whole frame.
    const auto court = AscenseursEditeur({300, 200}, 150, 280);
    EXPECT_FALSE(court.Verticale);
    EXPECT_FALSE(court.Horizontale);
    EXPECT_EQ(court.LargeurControle, 300);
    EXPECT_EQ(court.HauteurControle, 200);
    const auto long_ = AscenseursEditeur({300, 200}, 800, 280);
    EXPECT_TRUE(long_.Verticale);
    EXPECT_TRUE(long_.Horizontale);
    // Each bar takes 18 from the side it stands on: 300 - 18 = 282 and 200 - 18 = 182.
    EXPECT_EQ(long_.LargeurControle, 282);
    EXPECT_EQ(long_.HauteurControle, 182);
    EXPECT_GT(long_.PageVerticale, 0);
    // No width: no thumb, and nothing divides by it.
    EXPECT_EQ(AscenseursEditeur({300, 200}, 800, 0).PageHorizontale, 0);
    // An empty frame around an empty text must also give a page of 0.
    EXPECT_EQ(AscenseursEditeur({0, 0}, 0, 0).PageVerticale, 0);
}

} // namespace
