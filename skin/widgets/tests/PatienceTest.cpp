// The wait screens on widgets: the wait form with trace and its end, the endless gauge, the
// progress forms and their options, the wait hook, and the asynchronous wait interrupted from
// another thread; with their look.

#include "skin/widgets/Patience.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/UtilitairesCouleur.h"
#include "skin/widgets/ImplAttenteRetourAsynchrone.h"
#include "skin/widgets/KXEcranPatience.h"
#include "skin/widgets/KXGaugeInfinie.h"
#include "skin/widgets/KXPatience.h"
#include "skin/widgets/KXSkinMemoScrollBars.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "tests/support/Rendu.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace orv;

namespace {

bool ProcheP(QColor A, QColor B, int ATolerance = 8)
{
    return std::abs(A.red() - B.red()) <= ATolerance && std::abs(A.green() - B.green()) <= ATolerance &&
           std::abs(A.blue() - B.blue()) <= ATolerance;
}

QSize ClientFiche(const TFichePatience& F)
{
    return TailleClienteForme(F.size(), F.BorderWidth(), F.AvecTitre(), F.BarreDeTitre()->height());
}

class Patience : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ApplicationRendu();
        ASSERT_TRUE(PolicesRenduPresentes());
    }
};

TEST_F(Patience, EcranAvecGaugeEtTrace)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    std::unique_ptr<TFichePatience> f(CreerEcranPatience(
        &olive, QStringLiteral("Import"), QStringLiteral("Import des utilisateurs"), true, true, true, true));
    EXPECT_EQ(ClientFiche(*f), QSize(590, 440));
    EXPECT_EQ(f->BtnInterrompre()->Caption(), QStringLiteral("&Interrompre"));
    EXPECT_FALSE(f->Termine());
    f->AjouterTrace(QStringLiteral("premier\n"));
    f->AjouterTrace(QStringLiteral("second\n"));
    EXPECT_TRUE(f->Memo1()->toPlainText().startsWith(QStringLiteral("second"))) << "prefixed";

    const QImage image = Capturer(*f);
    const TJeuxCouleurs o = JeuCouleursOlive();
    // The bar's outline in the skin's dark colour, the trace's white ground.
    const QPoint barre = f->ProgressBar()->mapTo(f.get(), QPoint(f->ProgressBar()->width() / 2, 0));
    EXPECT_TRUE(ProcheP(Pixel(image, barre.x(), barre.y()), VersQColor(o.CouleurFoncee), 24));
    const QPoint trace = f->Memo1()->mapTo(f.get(), QPoint(40, f->Memo1()->height() - 20));
    EXPECT_TRUE(ProcheP(Pixel(image, trace.x(), trace.y()), Qt::white, 16));
    EXPECT_TRUE(ComparerReference(image, QStringLiteral("skin/widgets"), QStringLiteral("ecran-patience"), {24, 60}));
}

TEST_F(Patience, TerminerAttendFermerEtMasquerInterrompt)
{
    QWidget autre;
    autre.show();
    std::unique_ptr<TFichePatience> f(
        CreerEcranPatience(nullptr, QStringLiteral("Message"), QStringLiteral("Titre"), false, false, true, false));
    // Not interruptible: "&Fermer" from the start, and no gauge.
    EXPECT_EQ(f->BtnInterrompre()->Caption(), QStringLiteral("&Fermer"));
    EXPECT_FALSE(f->BtnInterrompre()->isEnabled());
    EXPECT_EQ(ClientFiche(*f), QSize(590, 351));
    f->show();
    EXPECT_FALSE(autre.isEnabled());
    EXPECT_EQ(f->Client()->size(), QSize(590, 351));

    // Terminer returns only once "Fermer" is clicked.
    bool clique = false;
    QTimer::singleShot(30, [&] {
        clique = true;
        f->BtnInterrompre()->Click();
    });
    f->Terminer();
    EXPECT_TRUE(clique);
    EXPECT_TRUE(f->Interrompu());
    EXPECT_TRUE(f->BtnInterrompre()->isEnabled());
    EXPECT_TRUE(f->Memo1()->toPlainText().contains(QStringLiteral("Fin de traitement")));

    // Or once the form is hidden; the other windows come back.
    QTimer::singleShot(30, [&] { f->hide(); });
    f->Terminer();
    EXPECT_TRUE(f->Interrompu());
    EXPECT_TRUE(autre.isEnabled());

    // Hidden already, it does not wait for a click that cannot come.
    f->Terminer();
    EXPECT_TRUE(f->Interrompu());
}

TEST_F(Patience, JaugeInfinieADeuxPositions)
{
    TKXGaugeInfinie j;
    j.resize(120, 17);
    j.SetImage(QImage());
    j.SetCouleur(TColor(0x0000FF));
    j.SetNbImage(0);
    EXPECT_EQ(j.NbImage(), 1);
    j.SetNbImage(3);
    const QImage arretee = Capturer(j);
    EXPECT_TRUE(ProcheP(Pixel(arretee, 60, 8), Qt::white));
    EXPECT_TRUE(ProcheP(Pixel(arretee, 60, 0), VersQColor(JeuCouleursGris().CouleurMoyen2), 8));

    // Stepped by hand: the thread waits an hour between its own steps.
    j.SetPeriode(std::chrono::hours(1));
    j.Demarrer();
    EXPECT_TRUE(j.EnMarche());
    // From the entry, wholly hidden, to a place where the three squares show.
    while (j.Position() < 10)
        j.Pas();
    const QImage a = Capturer(j);
    for (int i = 0; i < 20; ++i)
        j.Pas();
    const QImage b = Capturer(j);
    // Square 0 spans 2 + 10 .. 2 + 10 + 13; 20 steps later it has moved on by 20 pixels.
    EXPECT_TRUE(ProcheP(Pixel(a, 2 + 10 + 6, 8), Qt::red));
    EXPECT_TRUE(ProcheP(Pixel(b, 2 + 10 + 6, 8), Qt::white));
    EXPECT_TRUE(ProcheP(Pixel(b, 2 + 30 + 6, 8), Qt::red));
    QImage planche(a.width(), a.height() * 2 + 2, QImage::Format_RGB32);
    planche.fill(Qt::black);
    {
        QPainter p(&planche);
        p.drawImage(0, 0, a);
        p.drawImage(0, a.height() + 2, b);
    }
    EXPECT_TRUE(ComparerReference(planche, QStringLiteral("skin/widgets"), QStringLiteral("jauge-infinie"), {24, 20}));
    j.Arreter();
}

TEST_F(Patience, JaugeAvancePendantQueLeFilPrincipalEstRetenu)
{
    for (bool motif : {false, true}) {
        TKXGaugeInfinie j;
        if (!motif)
            j.SetImage(QImage());
        j.resize(120, j.height());
        j.Demarrer();
        const uint64_t depart = j.NombreTrames();
        const QImage premiere = j.Trame();
        // The GUI thread waits here and runs no event: only the gauge's own thread can draw.
        ASSERT_TRUE(j.AttendreTrames(depart + 3, std::chrono::seconds(60))) << "motif " << motif;
        EXPECT_NE(j.Trame(), premiere) << "motif " << motif;
        j.Arreter();
        EXPECT_FALSE(j.EnMarche());
    }
    // Never started: its thread waits at the gate, and the gauge's end releases it.
    auto jamais = std::make_unique<TKXGaugeInfinie>();
    EXPECT_FALSE(jamais->Thread().Termine());
    EXPECT_EQ(jamais->NombreTrames(), 0u);
    jamais.reset();
}

TEST_F(Patience, JaugeAutoEquilibreeEtMotifRecolore)
{
    QWidget parent;
    auto* j = new TKXGaugeInfinie(&parent);
    EXPECT_EQ(j->height(), 12 + 4) << "the motif's height + 4";
    const QImage motif = ImageProgrammePatience(QStringLiteral("ImageJaugeInfinie"));
    EXPECT_EQ(j->Bande().size(), QSize(3 * 14 - 2, 12));
    j->SetPeriode(std::chrono::hours(1));
    j->SetStartAuto(true);
    parent.show();
    EXPECT_TRUE(j->EnMarche());
    j->Pas();
    // Hidden through its parent and shown again: stopped once, started once, back at 2.
    parent.hide();
    EXPECT_FALSE(j->EnMarche());
    parent.show();
    EXPECT_TRUE(j->EnMarche());
    EXPECT_EQ(j->Position(), 2);
    j->hide();
    j->show();
    EXPECT_EQ(j->Position(), 2);
    parent.hide();

    // Either way, the motif's dominant colour becomes Couleur, always from the loaded motif.
    j->SetCouleur(TColor(0x00C000));
    j->SetChangeCouleurPicture(true);
    EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(j->Image()), TColor(0x00C000));
    j->SetCouleur(TColor(0x0000FF));
    j->SetCouleur(TColor(0x00C000));
    EXPECT_EQ(j->Image(), [&] {
        TKXGaugeInfinie autre;
        autre.SetCouleur(TColor(0x00C000));
        autre.SetChangeCouleurPicture(true);
        return autre.Image();
    }()) << "no drift from one colour to the next";
    j->SetChangeCouleurPicture(false);
    EXPECT_EQ(TUtilitairesCouleur::CouleurDominante(j->Image()), TColor(0x00C000));
}

TEST_F(Patience, FormulairesSelonLeursOptions)
{
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    Ref<IProgression> jauge = CreerFichePatience(QStringLiteral("Envoi du courrier"), OP_JaugeInfinie, &olive);
    auto* fj = dynamic_cast<TKXSkinPatience*>(jauge.get());
    ASSERT_NE(fj, nullptr);
    EXPECT_FALSE(fj->Jauge()->isHidden());
    EXPECT_TRUE(fj->BarreProgression()->isHidden());
    EXPECT_TRUE(fj->BoutonInterruption()->isHidden());
    EXPECT_GE(fj->width(), 416);
    EXPECT_GE(fj->height(), 96);
    EXPECT_FALSE(fj->RestePendantAttente());

    Ref<IProgression> barre =
        CreerFichePatience(QStringLiteral("Impression"), OP_Pourcentage | OP_Interruption, &olive);
    auto* fb = dynamic_cast<TKXSkinPatience*>(barre.get());
    ASSERT_NE(fb, nullptr);
    EXPECT_TRUE(fb->Jauge()->isHidden());
    EXPECT_FALSE(fb->BarreProgression()->isHidden());
    EXPECT_FALSE(fb->BoutonInterruption()->isHidden());
    EXPECT_TRUE(Supports<IRequeteFenetreDesactivable>(barre.get())->RestePendantAttente());
    // The form behind the progress interface, on the form's one count: held through it alone,
    // the form stays; its last release frees it.
    Ref<IFichePatienceVcl> fiche = Supports<IFichePatienceVcl>(barre.get());
    ASSERT_TRUE(fiche);
    EXPECT_EQ(fiche->Fiche(), static_cast<QWidget*>(fb));
    EXPECT_EQ(fb->NbReferences(), 2);
    {
        QPointer<QWidget> vivante(fb);
        Ref<IProgression> autre = CreerFichePatience(QStringLiteral("Autre"), 0, nullptr);
        Ref<IFichePatienceVcl> seule = Supports<IFichePatienceVcl>(autre.get());
        QPointer<QWidget> forme(seule->Fiche());
        autre = nullptr;
        EXPECT_FALSE(forme.isNull());
        seule = nullptr;
        EXPECT_TRUE(forme.isNull());
        EXPECT_FALSE(vivante.isNull());
    }
    fiche = nullptr;
    barre->SetValeurMax(200);
    barre->SetValeur(50);
    barre->SetValeur(200);
    EXPECT_EQ(fb->BarreProgression()->TexteAffiche(), QStringLiteral("100%"));
    barre->SetValeur(50);
    fb->Valeurs().Rafraichir();
    EXPECT_EQ(fb->BarreProgression()->TexteAffiche(), QStringLiteral("25%"));

    const QImage ij = Capturer(*fj);
    const QImage ib = Capturer(*fb);
    const TJeuxCouleurs o = JeuCouleursOlive();
    EXPECT_TRUE(ProcheP(Pixel(ij, ij.width() - 12, ij.height() / 2), VersQColor(o.CouleurLight)));
    const QPoint rempli = fb->BarreProgression()->mapTo(fb, QPoint(3, 8));
    EXPECT_TRUE(ProcheP(Pixel(ib, rempli.x(), rempli.y()), QColor(0x33, 0xFF, 0x33), 8));
    EXPECT_TRUE(ComparerReference(ij, QStringLiteral("skin/widgets"), QStringLiteral("patience-jauge"), {24, 60}));
    EXPECT_TRUE(
        ComparerReference(ib, QStringLiteral("skin/widgets"), QStringLiteral("patience-pourcentage"), {24, 60}));
}

TEST_F(Patience, FormulaireNeSeFermePasEtRendLesFenetres)
{
    QWidget autre;
    autre.show();
    Ref<IProgression> p = CreerFichePatience(QStringLiteral("Calcul"), 0, nullptr);
    QPointer<QWidget> fiche(dynamic_cast<QWidget*>(p.get()));
    p->Afficher();
    EXPECT_FALSE(autre.isEnabled());
    EXPECT_FALSE(fiche->close());
    EXPECT_TRUE(fiche->isVisible());
    // The interrupt button stays clicked.
    dynamic_cast<TKXMerePatience*>(p.get())->Interrompre();
    EXPECT_TRUE(p->GetInterrompu());
    p->Avancer(5);
    EXPECT_TRUE(p->GetInterrompu());
    p->Masquer();
    EXPECT_TRUE(autre.isEnabled());
    // Shown again and released while shown: the form goes and gives the windows back.
    p->Afficher();
    EXPECT_FALSE(autre.isEnabled());
    p = nullptr;
    EXPECT_TRUE(fiche.isNull());
    EXPECT_TRUE(autre.isEnabled());
}

TEST_F(Patience, CrochetDAttenteMasqueToujours)
{
    QWidget autre;
    autre.show();
    // The default plain window, then the skinned form: each goes even when the work raises.
    for (bool skin : {false, true}) {
        const TExecuterAvecPatience ancien =
            DefinirExecuterAvecPatience(skin ? TExecuterAvecPatience(ExecuterAvecPatienceSkin) : nullptr);
        bool desactivee = false;
        EXPECT_THROW(ExecuterAvecPatience(QStringLiteral("Patientez..."),
                                          [&] {
                                              desactivee = !autre.isEnabled();
                                              throw std::runtime_error("échec");
                                          }),
                     std::runtime_error);
        EXPECT_TRUE(desactivee) << skin;
        EXPECT_TRUE(autre.isEnabled()) << skin;
        int visibles = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            visibles += w != &autre && w->isVisible();
        EXPECT_EQ(visibles, 0) << skin;
        DefinirExecuterAvecPatience(ancien);
    }
}

TEST_F(Patience, AttenteInterrompueDepuisUnAutreFil)
{
    QWidget autre;
    autre.show();
    Ref<TAttenteRetourAsynchrone> a = CreerAttenteRetourAsynchrone();
    a->BloquerFenetres(true);
    EXPECT_FALSE(autre.isEnabled());
    TAttenteRetourAsynchrone* attente = a.get();
    std::thread fil([attente] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        attente->Interrompre();
    });
    QString message;
    int pas = 0;
    try {
        for (;;) {
            a->Attendre();
            ++pas;
        }
    } catch (const EAbort& e) {
        message = e.Message();
    }
    fil.join();
    EXPECT_EQ(message, QStringLiteral("Le traitement a été interrompu."));
    EXPECT_GE(pas, 1);
    a->BloquerFenetres(false);
    EXPECT_TRUE(autre.isEnabled());

    // Interrupted, the next step handles no event.
    bool traite = false;
    QTimer::singleShot(0, [&] { traite = true; });
    EXPECT_THROW(a->AttendreUnPas(), EAbort);
    EXPECT_FALSE(traite);
    QCoreApplication::processEvents();
    EXPECT_TRUE(traite);
}

TEST_F(Patience, ReveilDepuisUnAutreFilFinitLePas)
{
    Ref<TAttenteRetourAsynchrone> a = CreerAttenteRetourAsynchrone();
    // A wake from another thread ends a step; the step's ceiling ends it anyway.
    TAttenteRetourAsynchrone* attente = a.get();
    std::thread fil([attente] { attente->Reveiller(); });
    a->AttendreUnPas();
    fil.join();
    a->AttendreUnPas();
    EXPECT_FALSE(a->Interrompu());
}

} // namespace
