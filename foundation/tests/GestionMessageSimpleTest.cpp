/*
 * Checks the path of a simple message, from AfficherMessageSimple through the registered stack of
 * handlers to the standard box. The first tests put recording handlers on the stack and look at
 * which one answers, and with what arguments. Others leave the stack unregistered or ask from a
 * worker thread, where a question must get a refusing answer and leave a line in a trace file. The
 * last ones check the box description without a display, then real Qt boxes closed by a scheduled
 * click or a delay. The registered stack, the box responder and the permission to show boxes off
 * screen are shared state, which each test that changes them puts back.
 */
#include "foundation/GestionMessageSimple.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimpleStandard.h"
#include "foundation/TraceSimple.h"
#include "platform/app/Application.h"
#include "platform/vcl/BoiteMessage.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace orv {

namespace {

using enum TypeBoutonMessage;

const TypeBoutonsMessage OuiNon{BMS_Oui, BMS_Non};
const TypeBoutonsMessage SeulOK{BMS_OK};

// A handler that records what it was asked and answers a fixed result.
class TGestionEssai : public TObjetInterfacable, public IGestionMessageSimple
{
    ORV_INTERFACES(TObjetInterfacable, IGestionMessageSimple)
public:
    // ADetruits, when given, is incremented by the destructor, so the counter must outlive the
    // handler; it lets a test see the moment the last reference goes.
    TGestionEssai(int32_t AReponse, int* ADetruits = nullptr) : FReponse(AReponse), FDetruits(ADetruits) {}
    ~TGestionEssai() override
    {
        if (FDetruits)
            ++*FDetruits;
    }
    int32_t Afficher(bool, const QString& ATexte, bool, bool, QWidget*, TypeBoutonsMessage, uint8_t AGenre,
                     const QString& ATitre) override
    {
        Textes << ATexte;
        Titres << ATitre;
        Genre = AGenre;
        return FReponse;
    }
    int32_t AfficherAvecDelai(const QString& ATexte, const QString&, bool, TypeBoutonsMessage, uint8_t,
                              int32_t ADelai) override
    {
        Textes << ATexte;
        Delai = ADelai;
        return FReponse;
    }
    bool GetOptionGestion() override { return true; }

    QStringList Textes;
    QStringList Titres;
    // 255 and -1 are values no test passes, so a handler that was not called cannot be taken for
    // one that was.
    uint8_t Genre = 255;
    int32_t Delai = -1;

private:
    int32_t FReponse;
    int* FDetruits;
};

// Registers a stack for the test, removed after it.
class TPileEnregistree
{
public:
    explicit TPileEnregistree(IGestionMessageSimple* APremier) : FPile(CreerRef<TPileGestionMessageSimple>(APremier))
    {
        // The extension dictionary is where AfficherMessageSimple finds its stack, under this IID.
        // FPile keeps a reference as well, so a test can push and pop while the stack is
        // registered.
        TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID, FPile);
    }
    // Without this removal a later test would find a stack where it counts on having none, as the
    // one about questions nobody can answer does.
    ~TPileEnregistree() { TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID); }
    TPileGestionMessageSimple& Pile() { return *FPile; }

private:
    Ref<TPileGestionMessageSimple> FPile;
};

int32_t Question(const QString& ATexte, TypeBoutonsMessage ABoutons = OuiNon)
{
    // The fixed title "Titre" comes back in the trace line that the worker-thread question is
    // checked against.
    return AfficherMessageSimple(true, ATexte, QStringLiteral("Titre"), true, false, nullptr, ABoutons, GMS_Question);
}

template <class F>
auto SurAutreThread(F AFonction)
{
    // The result is created empty and then assigned by the thread, so AFonction must return a
    // default-constructible type and cannot return void.
    decltype(AFonction()) resultat{};
    // Joining at once keeps the captured references valid and makes the result visible to the
    // caller before it is returned.
    std::thread([&] { resultat = AFonction(); }).join();
    return resultat;
}

QByteArray Lire(const QString& AChemin)
{
    QFile f(AChemin);
    // A file that cannot be opened reads as empty, so the checks on the expected text fail instead
    // of the read itself.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TApplication& App()
{
    return ApplicationGuiEssai();
}

// Clicks, as soon as the box is up, the button of the box that bears ALibelle; records the box.
struct TClic
{
    QString Libelle;
    QString TitreVu;
    QStringList BoutonsVus;
    void Programmer()
    {
        // A zero delay runs the lambda as soon as an event loop turns, which is the loop of the
        // modal box. Programmer must therefore be called before the call that shows the box, and
        // the TClic must live until the lambda has run, since it captures this.
        QTimer::singleShot(0, [this] {
            auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!boite)
                return;
            // Title and captions are taken before the click: the click closes the box, and its
            // buttons then no longer count as visible.
            TitreVu = boite->windowTitle();
            for (QAbstractButton* b : boite->buttons())
                if (b->isVisible())
                    BoutonsVus << b->text();
            for (QAbstractButton* b : boite->buttons())
                if (b->text() == Libelle)
                    b->click();
        });
    }
};

} // namespace

TEST(PileGestionMessageSimple, TopHandlerAnswersUntilPoppedAndPopReleasesIt)
{
    int detruits = 0;
    auto premier = CreerRef<TGestionEssai>(6);
    auto second = CreerRef<TGestionEssai>(7, &detruits);
    auto pile = CreerRef<TPileGestionMessageSimple>(premier.get());
    EXPECT_EQ(pile->Nombre(), 1);
    pile->Empiler(second.get());
    EXPECT_EQ(
        pile->Afficher(true, QStringLiteral("a"), true, false, nullptr, OuiNon, GMS_Question, QStringLiteral("t")), 7);
    EXPECT_EQ(pile->AfficherAvecDelai(QStringLiteral("b"), QString(), true, SeulOK, GMS_Notice, 500), 7);
    EXPECT_EQ(second->Delai, 500);
    // The test gives up its own reference first, leaving the stack with the last one; otherwise
    // Depiler could not destroy the handler and detruits would stay at 0.
    second = nullptr;
    pile->Depiler();
    EXPECT_EQ(detruits, 1);
    EXPECT_EQ(pile->Afficher(true, QStringLiteral("c"), true, false, nullptr, OuiNon, GMS_Question, QString()), 6);
    // The messages "a" and "b" went to the second handler alone: the stack asks its top and does
    // not pass a message further down.
    EXPECT_EQ(premier->Textes, QStringList{QStringLiteral("c")});
    // The handler left on top answers true to this, so the stack gives an answer of its own here
    // and does not forward the call.
    EXPECT_FALSE(pile->GetOptionGestion());
}

TEST(PileGestionMessageSimple, NilOnTopAndEmptyStack)
{
    // A null first handler is not stacked: the count is 0 and showing a message raises. Pushing
    // null later does add an entry, as the end of the test shows.
    auto pile = CreerRef<TPileGestionMessageSimple>(nullptr);
    EXPECT_EQ(pile->Nombre(), 0);
    try {
        pile->Afficher(true, QString(), true, false, nullptr, SeulOK, GMS_Notice, QString());
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Opération en file d'attente ou pile déséquilibrée"));
    }
    EXPECT_THROW(pile->AfficherAvecDelai(QString(), QString(), true, SeulOK, GMS_Notice, 0), EListError);
    EXPECT_THROW(pile->Depiler(), EListError);
    pile->Empiler(nullptr);
    // With nil on top nothing raises, but the two calls differ: 6 for the plain message, 0 for the
    // one with a delay.
    EXPECT_EQ(pile->Afficher(true, QString(), true, false, nullptr, SeulOK, GMS_Notice, QString()), 6);
    EXPECT_EQ(pile->AfficherAvecDelai(QString(), QString(), true, SeulOK, GMS_Notice, 0), 0);
}

TEST(AfficherMessageSimple, GoesThroughTheRegisteredStackOnTheMainThreadOnly)
{
    auto gestion = CreerRef<TGestionEssai>(6);
    TPileEnregistree pile(gestion.get());
    EXPECT_EQ(AfficherMessageSimple(true, QStringLiteral("texte"), QStringLiteral("titre"), true, false, nullptr,
                                    SeulOK, GMS_Notice),
              6);
    EXPECT_EQ(gestion->Titres, QStringList{QStringLiteral("titre")});
    EXPECT_EQ(gestion->Genre, GMS_Notice);
    EXPECT_EQ(AfficherMessageSimpleAvecDelai(QStringLiteral("délai"), QString(), 250, true, SeulOK, GMS_Notice), 6);
    EXPECT_EQ(gestion->Delai, 250);

    // A second handler pushed takes the messages until it is popped.
    auto dessus = CreerRef<TGestionEssai>(7);
    pile.Pile().Empiler(dessus.get());
    EXPECT_EQ(Question(QStringLiteral("q")), 7);
    pile.Pile().Depiler();
    EXPECT_EQ(Question(QStringLiteral("q2")), 6);

    // A worker thread never reaches the stack: a notice answers 6, shown nowhere.
    int32_t reponse = SurAutreThread([] {
        return AfficherMessageSimple(true, QStringLiteral("ailleurs"), QString(), true, false, nullptr, SeulOK,
                                     GMS_Notice);
    });
    // The registered handler answers 6 too, so this value alone proves nothing; the check on
    // Textes below shows that it was not asked.
    EXPECT_EQ(reponse, 6);
    EXPECT_FALSE(gestion->Textes.contains(QStringLiteral("ailleurs")));
    EXPECT_EQ(GetPileGestionMessageSimple().get() != nullptr, true);
    // The stack is still registered, as the line above checks on the main thread; the getter hides
    // it from other threads.
    EXPECT_EQ(SurAutreThread([] { return GetPileGestionMessageSimple().get() != nullptr; }), false);
}

TEST(AfficherMessageSimple, AQuestionNobodyCanAnswerTakesTheSafeAnswerAndIsTraced)
{
    QTemporaryDir dossier;
    QString chemin = dossier.filePath(QStringLiteral("messages.log"));
    // The trace has to be active before the first question for the file to hold all the lines
    // counted at the end. Being declared after dossier, it is also destroyed before the temporary
    // folder is removed.
    TTraceSimple trace(QString::fromUtf16(NomTraceMessagesSimples), chemin, false, 1, false);
    trace.Activer(1);

    // No stack registered: before set-up, a service.
    struct TCas
    {
        TypeBoutonsMessage Boutons;
        uint8_t Genre;
        bool Afficher;
        // The expected answers follow a preference: 7 when the set has a No, 2 when it has none,
        // and 6 for notices or when the caller asked not to show the message.
        int32_t Attendu;
    } cas[] = {
        {OuiNon, GMS_Question, true, 7},                    // No, never Yes
        {{BMS_Oui, BMS_Annuler}, GMS_Question, true, 2},    // Cancel when there is no No
        {{BMS_Oui, BMS_OuiPourTous}, GMS_Boutons, true, 2}, // nothing to refuse with: Cancel
        {{}, GMS_BoutonsPropres, true, 2},                  // the box's own buttons: Cancel
        {SeulOK, GMS_Notice, true, 6},                      // a notice is not a question
        {SeulOK, GMS_NoticeErreur, true, 6},
        {OuiNon, GMS_Question, false, 6}, // the caller asked for the default
    };
    for (const TCas& c : cas) {
        EXPECT_EQ(AfficherMessageSimple(c.Afficher, QStringLiteral("Supprimer ?"), QStringLiteral("Suppression"), true,
                                        false, nullptr, c.Boutons, c.Genre),
                  c.Attendu)
            << int(c.Genre);
    }
    // The variant with a delay takes the same refusal as the plain question: 7, as OuiNon contains
    // a No.
    EXPECT_EQ(AfficherMessageSimpleAvecDelai(QStringLiteral("Retenter ?"), QString(), 100, true, OuiNon, GMS_Question),
              7);

    // Registered, but asked from a worker thread.
    auto gestion = CreerRef<TGestionEssai>(6);
    TPileEnregistree pile(gestion.get());
    // The registered handler would have said 6, a yes; getting 7 shows that the thread matters
    // even when a stack exists.
    EXPECT_EQ(SurAutreThread([] { return Question(QStringLiteral("Écraser le fichier ?")); }), 7);
    EXPECT_TRUE(gestion->Textes.isEmpty());

    QString texte = QString::fromUtf8(Lire(chemin));
    // Six lines: the first four cases of the table, the question with a delay and the one from the
    // worker thread. The three cases answered 6 leave none.
    EXPECT_EQ(texte.count(QStringLiteral("Question sans affichage possible")), 6);
    EXPECT_TRUE(texte.contains(QStringLiteral("réponse 7 donnée d'office : Titre - Écraser le fichier ?")));
    EXPECT_FALSE(texte.contains(QStringLiteral("réponse 6")));
}

TEST(GestionMessageSimpleStandard, BoxesOfTheKindsAndButtonSets)
{
    struct TCas
    {
        TypeBoutonsMessage Boutons;
        uint8_t Genre;
        TypeIconeBoite Icone;
        // The results are listed in the order of the buttons in the box, and the comparison below
        // checks that order as well as the content.
        std::vector<int> Resultats;
    } cas[] = {
        {OuiNon, GMS_Question, TypeIconeBoite::Question, {mrYes, mrNo}},
        {{BMS_OK, BMS_Annuler}, GMS_Question, TypeIconeBoite::Question, {mrOk, mrCancel}},
        {{BMS_OK, BMS_Oui}, GMS_Boutons, TypeIconeBoite::Aucune, {mrYes, mrClose}},
        {{BMS_Reessayer, BMS_Annuler, BMS_NonPourTous, BMS_OuiPourTous},
         GMS_Boutons,
         TypeIconeBoite::Aucune,
         {mrYesToAll, mrNoToAll, mrRetry, mrCancel}},
        {{BMS_SansBouton}, GMS_Boutons, TypeIconeBoite::Aucune, {}},
        {OuiNon, GMS_NoticeErreur, TypeIconeBoite::Erreur, {mrOk}},
        {OuiNon, GMS_Notice, TypeIconeBoite::Information, {mrOk}},
        {OuiNon, GMS_BoutonsPropres, TypeIconeBoite::Aucune, {mrOk}},
    };
    // The order of the buttons comes from the function, not from the set: {BMS_OK, BMS_Oui} gives
    // Yes first. Under GMS_Boutons the OK button yields mrClose, while under GMS_Question it
    // yields mrOk. The notices and GMS_BoutonsPropres disregard OuiNon and get a single OK.
    for (const TCas& c : cas) {
        TypeBoiteMessage boite =
            DecrireBoiteMessageSimple(QStringLiteral("t"), QStringLiteral("T"), c.Boutons, c.Genre);
        std::vector<int> resultats;
        for (const TypeBoutonBoite& b : boite.Boutons)
            resultats.push_back(b.Resultat);
        EXPECT_EQ(resultats, c.Resultats) << int(c.Genre);
        EXPECT_EQ(boite.Icone, c.Icone);
        EXPECT_EQ(boite.Defaut, 0) << int(c.Genre);
    }
    // A question whose Yes loses something: its keys on the answer that keeps things as they
    // are, whatever buttons it offers.
    const struct
    {
        TypeBoutonsMessage Boutons;
        // Defaut holds the modal result of the chosen button. No is preferred to Cancel when both
        // are offered, NoToAll or Cancel serves when there is no No, and a lone OK leaves 0, as
        // there is nothing to refuse with.
        int Defaut;
    } pertes[] = {
        {OuiNon, mrNo},
        {{BMS_Oui, BMS_Non, BMS_Annuler}, mrNo},
        {{BMS_Oui, BMS_OuiPourTous, BMS_NonPourTous}, mrNoToAll},
        {{BMS_OK, BMS_Annuler}, mrCancel},
        {{BMS_OK}, 0},
    };
    for (const auto& c : pertes) {
        const TypeBoiteMessage perte =
            DecrireBoiteMessageSimple(QStringLiteral("t"), QStringLiteral("T"), c.Boutons, GMS_QuestionPerte);
        EXPECT_EQ(perte.Icone, TypeIconeBoite::Question);
        EXPECT_EQ(perte.Defaut, c.Defaut);
    }

    // Not shown: the default answer, without any box.
    auto standard = CreerRef<TGestionMessageSimpleStandard>(true);
    EXPECT_TRUE(standard->GetOptionGestion());
    int boites = 0;
    // The comma expression counts the box and then answers mrNo, so boites tells whether the
    // handler tried to show anything.
    TypeRepondeurBoite precedent = DefinirRepondeurBoite([&](const TypeBoiteMessage&) { return ++boites, mrNo; });
    for (uint8_t genre : {0, 1, 2, 3, 4}) {
        // With the first argument false the answer depends on the kind: 1 for kinds 3 and 4, 6 for
        // the others, though the responder would have said mrNo.
        EXPECT_EQ(standard->Afficher(false, QString(), true, false, nullptr, OuiNon, genre, QString()),
                  (genre == 3 || genre == 4) ? 1 : 6);
    }
    EXPECT_EQ(boites, 0);
    EXPECT_EQ(standard->Afficher(true, QString(), true, false, nullptr, OuiNon, GMS_Question, QString()), mrNo);
    EXPECT_EQ(boites, 1);
    // The responder refers to the local boites, so it must be replaced before the test returns.
    DefinirRepondeurBoite(precedent);
}

TEST(GestionMessageSimpleStandard, ShowsAStandardBoxAndAnswersTheButtonPressed)
{
    // Qt widgets need a QApplication, so it has to exist before the label and the boxes are
    // created.
    App();
    auto standard = CreerRef<TGestionMessageSimpleStandard>();
    // Off screen, nobody could answer: the box is not even shown.
    EXPECT_EQ(standard->Afficher(true, QStringLiteral("?"), true, false, nullptr, OuiNon, GMS_Question, QString()),
              mrNo);
    // The permission is global: it is given after the refusal has been checked and withdrawn at
    // the end of the test.
    AutoriserBoitesHorsEcran(true);
    TClic clic{BoiteMessage_RS_Non()};
    clic.Programmer();
    // The label has no parent and belongs to the test, which deletes it below. If the box kept it
    // as a child, it would be destroyed with the box and that delete would be a second one.
    auto* controle = new QLabel(QStringLiteral("détail"));
    EXPECT_EQ(standard->Afficher(true, QStringLiteral("Supprimer ?"), true, true, controle, OuiNon, GMS_Question,
                                 QStringLiteral("Suppression")),
              mrNo);
    EXPECT_EQ(clic.TitreVu, QStringLiteral("Suppression"));
    EXPECT_EQ(clic.BoutonsVus.size(), 2);
    EXPECT_TRUE(clic.BoutonsVus.contains(BoiteMessage_RS_Oui()));
    // The control went back to its owner when the box closed.
    EXPECT_EQ(controle->parentWidget(), nullptr);
    delete controle;

    TClic fermer{BoiteMessage_RS_Fermer()};
    fermer.Programmer();
    // BMS_OK under GMS_Boutons shows the "Fermer" caption and answers mrClose. Were the caption
    // different, TClic would find no button to press.
    EXPECT_EQ(standard->Afficher(true, QStringLiteral("Fini"), true, false, nullptr, {BMS_OK}, GMS_Boutons, QString()),
              mrClose);

    // A box with a delay closes by itself, as a box closed without a choice.
    EXPECT_EQ(standard->AfficherAvecDelai(QStringLiteral("Patientez"), QString(), true, OuiNon, GMS_Question, 20),
              mrNo);
    EXPECT_EQ(standard->AfficherAvecDelai(QStringLiteral("Info"), QString(), true, {BMS_SansBouton}, GMS_Boutons, 20),
              mrCancel);

    // Off the GUI thread the box cannot be shown: the answer comes without waiting.
    EXPECT_EQ(SurAutreThread([&] {
                  return standard->Afficher(true, QStringLiteral("?"), true, false, nullptr, OuiNon, GMS_Question,
                                            QString());
              }),
              mrNo);
    AutoriserBoitesHorsEcran(false);
}

} // namespace orv
