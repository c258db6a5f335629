/*
 * Runs a modal pick over an offer of users. A content adapter feeds the offer's rows to a
 * selection list, the window places itself near a control, and a local event loop waits until a
 * result other than 0 is recorded. Buttons, row edits, an accepted close and the application's
 * exit all end in Terminer, which stores the result and stops that loop. Window and adapter hold
 * the offer by reference, so the offer must outlive both.
 */
#include "admin/widgets/EcranSelection.h"

#include "lists/widgets/CadreListeSelec.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/ProprietaireFenetre.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace orv {

bool TContenuOffreSelection::Remplir(TListeSelec&, TypeLignesSelec& ACoches, TypeLignesSelec& ADecoches,
                                     int32_t& ANbLignes, bool)
{
    ANbLignes = FOffre.NombreLignes();
    ACoches.clear();
    ADecoches.clear();
    return false;
}

void TContenuOffreSelection::GetTexteCellule(TListeSelec&, int32_t ACol, int32_t ARow, TypeFondCellule&,
                                             QString& ATexte)
{
    // List rows count from 0, the offer's from 1: row 0 reads Login(1). Column 0 takes the login,
    // every other column the label.
    ATexte = ACol == 0 ? FOffre.Login(ARow + 1) : FOffre.Libelle(ARow + 1);
}

uint32_t TContenuOffreSelection::EditerCellule(TListeSelec&, TypeModeEditionSelec, int32_t, int32_t, const QRect&)
{
    // No editor is opened here: the edit request becomes a callback, which is empty until the
    // window's constructor sets it.
    if (SurEdition)
        SurEdition();
    return 0;
}

TEcranSelec::TEcranSelec(QWidget* AParent, const TOffreSelectionUtilisateurs& AOffre, TKXbsSkinData* ASkinData)
    : TKXSkinFormArrondie(AParent), FOffre(AOffre), FContenu(AOffre)
{
    setObjectName(QStringLiteral("TEcranSelec"));
    setWindowFlag(Qt::Window);
    SetCaption(EcranSelection_RS_Utilisateurs());
    if (ASkinData)
        AppliquerSkin(ASkinData);
    FListe = new TCadreListeSelec(Client());
    FListe->setObjectName(QStringLiteral("ListeSelection"));
    if (ASkinData)
        FListe->SetKXSkinData(ASkinData);
    TListeSelec& modele = FListe->Modele();
    modele.DefinirColonnes({0, 1}, {150, 150});
    modele.SetColonnesEdition({0, 1}, {});
    modele.AffecterContenu(&FContenu, olsMultiSelection | olsModification);
    FContenu.SurEdition = [this] { Valider(); };

    FPanelBoutons = new QWidget(Client());
    FPanelBoutons->setObjectName(QStringLiteral("PanelBoutons"));
    FBoutonAnnuler = new TKXbsSkinButton(FPanelBoutons);
    FBoutonAnnuler->setObjectName(QStringLiteral("BoutonAnnuler"));
    FBoutonAnnuler->SetCaption(EcranSelection_RS_Fermer());
    FBoutonAnnuler->OnClick = [this](QObject*) { Fermer(); };
    FBoutonValider = new TKXbsSkinButton(FPanelBoutons);
    FBoutonValider->setObjectName(QStringLiteral("BoutonValider"));
    FBoutonValider->SetCaption(EcranSelection_RS_Valider());
    FBoutonValider->OnClick = [this](QObject*) { Valider(); };

    // The two columns and a vertical bar.
    const int largeur = 150 + 150 + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * BorderWidth() + 4;
    // Height is given for 3 to 15 rows: an offer of 1 still gets 3, one of 40 gets 15. With 10
    // rows the window is 40 + 200 + 8 + 30 = 278 high, plus the two borders; the 30 is the button
    // bar that resizeEvent reserves.
    const int lignes = std::min(std::max(FOffre.NombreLignes(), 3), 15);
    resize(largeur, 40 + lignes * 20 + 8 + 30 + 2 * BorderWidth());
}

TEcranSelec::~TEcranSelec()
{
    // The loop must not outlive the window it waits for.
    if (FBoucle)
        FBoucle->quit();
}

std::vector<int32_t> TEcranSelec::LignesSelectionnees() const
{
    std::vector<int32_t> lignes;
    // Back to the offer's numbering, negative rows dropped: a selection of 0 and 2 answers 1 and
    // 3.
    for (int32_t l : FListe->Modele().GetSelection())
        if (l >= 0)
            lignes.push_back(l + 1);
    return lignes;
}

void TEcranSelec::Placer(const QRect& AControle)
{
    QWidget* proprietaire = FenetreProprietaire(this);
    // The owner's screen comes first, then the window's own, then the primary one; a fixed
    // rectangle stands in when there is none.
    QScreen* ecran = proprietaire ? proprietaire->screen() : screen();
    if (ecran == nullptr)
        ecran = QGuiApplication::primaryScreen();
    const QRect zone = ecran ? ecran->availableGeometry() : QRect(0, 0, 1280, 1024);
    std::optional<QRect> cadre;
    if (proprietaire)
        cadre = proprietaire->frameGeometry();
    const QRect r = PlacerEcranSelec(AControle, geometry(), zone, cadre);
    move(r.topLeft());
}

int TEcranSelec::AfficherPres(const QRect& AControle, std::function<bool()> AValidation)
{
    FListe->Modele().SetSelection({});
    FListe->Actualiser();
    Placer(AControle);
    FValidation = std::move(AValidation);
    // 0 means undecided. It is reset before show() because closeEvent and the test ahead of exec()
    // both read it.
    FResultat = 0;
    setWindowModality(Qt::ApplicationModal);
    show();
    // A loop of its own rather than handling messages one by one until a result is set.
    QEventLoop boucle;
    FBoucle = &boucle;
    const QMetaObject::Connection fin = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                                         &boucle, [this] { Terminer(2); });
    // The window may already have ended while it was being shown; a quit() sent before exec() is
    // lost, so entering the loop then would wait for good.
    if (FResultat == 0)
        boucle.exec();
    QObject::disconnect(fin);
    FBoucle = nullptr;
    // A loop that stops with nothing recorded counts as closed: the caller gets 1 or 2, not 0.
    if (FResultat == 0)
        FResultat = 2;
    hide();
    return FResultat;
}

void TEcranSelec::Valider()
{
    // The callback does its work while the window is still open; if it answers false the window
    // stays for another try. Without a callback the pick is accepted.
    if (!FValidation || FValidation())
        Terminer(1);
}

void TEcranSelec::Fermer()
{
    Terminer(2);
}

void TEcranSelec::Terminer(int AResultat)
{
    FResultat = AResultat;
    hide();
    if (FBoucle)
        FBoucle->quit();
}

void TEcranSelec::closeEvent(QCloseEvent* AEvent)
{
    TKXSkinFormArrondie::closeEvent(AEvent);
    // The base class may refuse the close, and a result already recorded must not be overwritten:
    // a validated 1 stays 1.
    if (AEvent->isAccepted() && FResultat == 0)
        Terminer(2);
}

void TEcranSelec::resizeEvent(QResizeEvent* AEvent)
{
    TKXSkinFormArrondie::resizeEvent(AEvent);
    const QSize client = Client()->size();
    const int hauteurBoutons = 30;
    FListe->setGeometry(0, 0, client.width(), std::max(client.height() - hauteurBoutons, 0));
    FPanelBoutons->setGeometry(0, client.height() - hauteurBoutons, client.width(), hauteurBoutons);
    // For a client width of 304 each button is 146 wide, at 4 and 154, which leaves 4 pixels at
    // both edges and between them.
    const int moitie = client.width() / 2;
    FBoutonAnnuler->setGeometry(4, 4, moitie - 6, 22);
    FBoutonValider->setGeometry(moitie + 2, 4, moitie - 6, 22);
}

bool SelectionnerUtilisateursAAffecter(QWidget* AControle, uint32_t AGroupe, uint32_t AServeur)
{
    TOffreSelectionUtilisateurs offre(AGroupe, AServeur);
    if (!offre.RemplirSelection())
        return false;
    TEcranSelec ecran(AControle ? AControle->window() : nullptr, offre);
    // Placer works in screen coordinates, hence the mapping. Without a control the rectangle is
    // empty and the window has no owner.
    const QRect controle = AControle ? QRect(AControle->mapToGlobal(QPoint(0, 0)), AControle->size()) : QRect();
    return ecran.AfficherPres(controle,
                              [&ecran, &offre] { return offre.AffecterSelection(ecran.LignesSelectionnees()); }) == 1;
}

} // namespace orv
