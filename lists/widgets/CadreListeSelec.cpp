#include "lists/widgets/CadreListeSelec.h"

#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXbsSkinData.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/VclFanto.h"

#include <QApplication>

#include <QCursor>
#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace orv {

namespace {

// How long a scroll may pause before the grid counts it as ended.
constexpr int cDelaiFinDefilementSelec = 500;

QImage IconeCoche(const QColor& ACouleur, bool ACadre, bool ACoche)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (ACadre) {
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 12, 12));
    }
    if (ACoche) {
        QPainterPath trait;
        trait.moveTo(4, 8);
        trait.lineTo(7, 11);
        trait.lineTo(12, 4);
        p.setPen(QPen(ACouleur, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(trait);
    }
    return image;
}

// The popup button's picture: a small arrow pointing down, drawn here as the set has none.
QImage ImageChoixFamilleSelec()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x60, 0x60, 0x60));
    p.drawPolygon(QPolygonF({QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)}));
    return image;
}

} // namespace

const std::array<QImage, 5>& IconesCocheListeSelec()
{
    static const std::array<QImage, 5> icones = [] {
        const QColor vert(0x00, 0x99, 0x33), gris(0x90, 0x90, 0x90);
        return std::array<QImage, 5>{IconeCoche(vert, false, true), IconeCoche(vert, true, true),
                                     IconeCoche(gris, false, true), IconeCoche(gris, true, true),
                                     IconeCoche(vert, true, false)};
    }();
    return icones;
}

TCadreListeSelec::TCadreListeSelec(QWidget* AParent, IContainerListeSelec* AContainer)
    : TKXSkinListe(AParent), FModele(std::make_unique<TListeSelec>(AContainer)), FTimerDefilement(new QTimer(this))
{
    FTimerDefilement->setInterval(cDelaiFinDefilementSelec);
    connect(FTimerDefilement, &QTimer::timeout, this, [this] { FinDefilement(); });
    TListeSelec& m = *FModele;
    m.Repeindre = [this] { Actualiser(); };
    m.RepeindreLigne = [this](int32_t) { Liste().InvaliderListe(); };
    m.SurConstruireColonnes = [this] { ConstruireColonnes(); };
    m.SetTailleCadre = [this](int32_t ALargeur, int32_t AHauteur) { resize(ALargeur, AHauteur); };
    m.SelectionnerGrille = [this](const TypeLignesSelec& ALignes) { SelectionnerGrille(ALignes); };
    m.SurLibelleSelection = [this](int32_t ANombre) { LibelleSelection().SetCaption(QString::number(ANombre)); };
    m.SurAppliquerOptions = [this] {
        AppliquerOptions();
        ActualiserMetriques();
    };
    m.RectCellules = [this](int32_t ALigne, int32_t ADebut, int32_t AFin) {
        return Liste().RectangleCellule(ADebut, ALigne).united(Liste().RectangleCellule(AFin, ALigne));
    };

    TZubStringList& l = Liste();
    // A content may paint a line across its whole row (a category's band and name).
    l.PeintureParLigne = true;
    l.OnBeforeScroll = [this](TZubCustomAbstractList&) { DebutDefilement(); };
    for (TKXAscenseurListe* a :
         {static_cast<TKXAscenseurListe*>(&AscenseurV()), static_cast<TKXAscenseurListe*>(&AscenseurH())})
        connect(&a->Barre(), &QScrollBar::sliderReleased, this, [this] { FinDefilement(); });
    // The grid asks before it selects: in check mode a click toggles instead of selecting.
    l.SurRequeteSelection = [this](TZubCustomAbstractList&, const TListCoord& ACellule) {
        return FSynchronisation || FModele->SurRequeteSelection(ACellule.Y, ACellule.X, EtatTouchesListe);
    };
    // A click selects in the grid first; the model hears it there (a check column keeps its own
    // marks), and what its content refuses leaves the grid again.
    l.SurSelection = [this](TZubCustomAbstractList& L) {
        if (FSynchronisation || FModele->AvecColonneCoche())
            return;
        TypeLignesSelec lignes;
        for (int32_t i = 1; i <= L.NombreLignesSelectionnees(); ++i)
            lignes.push_back(int32_t(L.GetLigneSelectionnee(i)) + L.FixedRows() - 1);
        (void)FModele->SurSelection(lignes);
    };
    l.OnMouseDown = [this](TZubCustomAbstractList& L, TMouseButton ABouton, TShiftState AShift, int32_t AX,
                           int32_t AY) {
        if (ABouton != TMouseButton::mbLeft)
            return;
        const TListCoord c = L.CelluleSousSouris(AX, AY);
        FModele->SourisEnfoncee(c.Y, c.X, AShift);
    };
    // Shift or Ctrl held on the double click extends the selection rather than validating it.
    l.OnDblClick = [this](TZubCustomAbstractList&) { FModele->DoubleClic(EtatTouchesListe); };
    l.OnMouseUp = [this](TZubCustomAbstractList&, TMouseButton, TShiftState, int32_t, int32_t) { FBulle.reset(); };
    l.SurParseur = [this](TZubCustomAbstractList&, const QString& ATexte) { return FModele->RechercheSaisie(ATexte); };
    // The skinned list relays the grid's keys: the grid's own hook stays the relay's.
    OnKeyDown = [this](TKXSkinListe&, int& AKey, TShiftState) { FModele->ToucheEnfoncee(AKey); };
    m.SurChoixTriModifie = [this] { ActualiserChoixTri(); };
    m.Instant = [] {
        static QElapsedTimer depuis = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        // Never 0, which stands for "no click".
        return uint32_t(depuis.elapsed()) | 1u;
    };
    m.RectCelluleVisible = [this](int32_t ALigneGrille, int32_t AColGrille) {
        TZubStringList& g = Liste();
        g.RendreVisible(TListCoord{AColGrille, ALigneGrille});
        const QRect r = g.RectangleCellule(AColGrille, ALigneGrille);
        return QRect(Grille().viewport()->mapTo(this, r.topLeft()), r.size());
    };
    m.CacherControlesGrille = [this] {
        for (QWidget* w : Grille().viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->hide();
    };
    m.SurAfficherBulle = [this](const QString& ATexte) { AfficherBulle(ATexte); };
    m.PlacerCurseursTri = [this](int32_t APosition1, int32_t APosition2) { PlacerCurseursTri(APosition1, APosition2); };
    SurTrierColonnes = [this](TKXSkinListe&, TypeTrisChanges AChanges) {
        if (FPlacementTri)
            return;
        const auto position = [this, AChanges](int32_t ACle) {
            if ((AChanges & TriCle(ACle)) == 0)
                return -1;
            const TZubStringList& g = Liste();
            const int32_t numero = g.GetNumColParNom(GetNomColParNumTri(ACle));
            return numero > 0 ? g.GetRangAfficheColParNum(numero) - 1 : -1;
        };
        FModele->SurTrierColonnes(position(1), position(2));
    };
    // The cell hints come from the content through the model, by display rank and data row.
    Hints().SurAccederHint = [this](int32_t ARang, int32_t ALigne, const QString&, int32_t&) {
        bool afficher = false;
        QString hint;
        FModele->Hint(ARang - 1, ALigne + Liste().FixedRows() - 1, afficher, hint);
        return hint;
    };
    Hints().SurAutoriserHint = [this](int32_t ALigne, const QString& ANom) {
        const TZubStringList& g = Liste();
        const int32_t numero = g.GetNumColParNom(ANom);
        bool afficher = false;
        QString hint;
        if (numero > 0)
            FModele->Hint(g.GetRangAfficheColParNum(numero) - 1, ALigne + g.FixedRows() - 1, afficher, hint);
        return afficher;
    };
    BrancherSuppressionEtDeplacement();
    CreerPanelTri();
    // The sort choice's popup takes the skin's colours after the skinned list took its own.
    SetOnInitialiseSkinData([this](TKXbsSkinData* ASkin) {
        SurInitialiserSkin(ASkin);
        AppliquerSkinChoixTri(ASkin);
    });
    ActualiserMetriques();
}

void TCadreListeSelec::AppliquerSkinChoixTri(TKXbsSkinData* ASkin)
{
    if (ASkin == nullptr)
        return;
    const TJeuxCouleurs& s = ASkin->SkinJeuxCouleurs();
    FPopupTri->Color = s.CouleurLight;
    FPopupTri->BarColor = s.CouleurMoyen1;
    FPopupTri->SelectedColor = s.CouleurMoyen1;
    FPopupTri->SelectedBorderColor = s.CouleurMoyen1;
    FPopupTri->EndGradientColor = s.CouleurMoyen2;
    QPalette palette = FPanelTri->palette();
    palette.setColor(QPalette::WindowText, VersQColor(s.CouleurMoyen1));
    FPanelTri->setPalette(palette);
}

void TCadreListeSelec::BrancherSuppressionEtDeplacement()
{
    TZubStringList& l = Liste();
    // The grid deletes or moves on its own only once the content gave a message, which its
    // ghost then shows.
    l.SurRequeteSuppression = [this](TZubCustomAbstractList&, const TListCoord&) {
        return FModele->SurRequeteSuppression();
    };
    SurRequeteDeplacement = [this](TKXSkinListe&, const TListCoord&) { return FModele->SurRequeteDeplacement(); };
    l.SurAccederInfoFantome = [this](TZubCustomAbstractList&, int32_t, int32_t) {
        return FModele->MessageConfirmation();
    };
    l.SurSuppression = [this](TZubCustomAbstractList&) { FModele->SupprimerSelection(); };
    l.SurDeplacement = [this](TZubCustomAbstractList&, TMouseButton, TShiftState, int32_t AX, int32_t AY) {
        const TypeCibleDepotSelec c = CibleDepot(Grille().viewport()->mapToGlobal(QPoint(AX, AY)));
        FModele->Deplacer(c.Cible, c.Point, c.DansLaListe);
    };
    // The skinned list's colours first (inside, outside, deleting), then the content's say.
    auto couleursListe = l.SurAccederCouleursFantome;
    l.SurAccederCouleursFantome = [this, couleursListe](TZubCustomAbstractList& L, TColor& AFond, TColor& AForme) {
        if (couleursListe)
            couleursListe(L, AFond, AForme);
        const TypeCibleDepotSelec c = CibleDepot(QCursor::pos());
        FModele->CouleursFantome(c.Cible, c.Point, c.DansLaListe, AFond, AForme);
    };
}

TypeCibleDepotSelec TCadreListeSelec::CibleDepot(const QPoint& AGlobal) const
{
    QWidget* w = QApplication::widgetAt(AGlobal);
    // The ghost follows the pointer: under it there is no target.
    if (w == nullptr || dynamic_cast<TFantome*>(w->window()) != nullptr)
        return {};
    QWidget* v = Grille().viewport();
    if (w == v || v->isAncestorOf(w)) {
        const QPoint p = v->mapFromGlobal(AGlobal);
        const TListCoord c = Liste().CelluleSousSouris(p.x(), p.y());
        return {this, FModele->PointDepot(c.X, c.Y), true};
    }
    return {w, w->mapFromGlobal(AGlobal), false};
}

void TCadreListeSelec::CreerPanelTri()
{
    FPanelTri = new QFrame(this);
    FPanelTri->setObjectName(QStringLiteral("PanelTri"));
    FPanelTri->setAutoFillBackground(true);
    // The band's outline takes the skin's colour (AppliquerSkinChoixTri).
    FPanelTri->setFrameStyle(QFrame::Box | QFrame::Plain);
    FBoutonPopupTri = new TKXFlatBoutonImage(FPanelTri);
    FBoutonPopupTri->setObjectName(QStringLiteral("imgBtnPopupTri"));
    FBoutonPopupTri->SetImage(ImageChoixFamilleSelec(), true);
    FBoutonPopupTri->setGeometry(2, 1, 16, 16);
    FLabelPar = new TKXLabel(FPanelTri);
    FLabelPar->setObjectName(QStringLiteral("LabelPar"));
    FLabelTri = new TKXLabel(FPanelTri);
    FLabelTri->setObjectName(QStringLiteral("LabelTri"));
    QFont gras = FLabelTri->font();
    gras.setBold(true);
    FLabelTri->setFont(gras);
    FPopupTri = new TKXPopupMenu(this);
    FPopupTri->setObjectName(QStringLiteral("popupTri"));
    // The popup opens under the list's top-left corner.
    FBoutonPopupTri->OnClick = [this](auto*) {
        if (!FPopupTri->isEmpty())
            FPopupTri->popup(mapToGlobal(QPoint(0, FPanelTri->height())));
    };
    FPanelTri->hide();
    ActualiserChoixTri();
}

void TCadreListeSelec::ActualiserChoixTri()
{
    const TListeSelec& m = *FModele;
    FLabelPar->setText(m.LibellePar());
    FLabelPar->adjustSize();
    FLabelPar->move(Droite(FBoutonPopupTri->geometry()) + 3, 1);
    FLabelTri->setText(m.LibelleTri());
    FLabelTri->adjustSize();
    FLabelTri->move(Droite(FLabelPar->geometry()) + 3, 1);
    FPopupTri->clear();
    for (int32_t i = 0; i < m.ChoixTri().size(); ++i)
        FPopupTri->AjouterElement(m.ChoixTri()[i], [this, i] { FModele->SurChoixTri(i); });
    const bool visible = m.PanelTriVisible;
    FPanelTri->setGeometry(0, 0, width(), m.Metriques.HauteurPanelTri);
    FPanelTri->setVisible(visible);
    SetReserveHaut(visible ? m.Metriques.HauteurPanelTri : 0);
}

void TCadreListeSelec::Placer(QWidget* AParent, int ALeft, int ATop)
{
    // Re-parenting hides a widget: the frame keeps showing if it was.
    const bool visible = !isHidden();
    setParent(AParent);
    move(ALeft, ATop);
    if (visible)
        show();
}

void TCadreListeSelec::AppliquerPresentationStandard(bool AAvecAscenseurs)
{
    setMinimumWidth(0);
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(&Grille())}) {
        QFont f = w->font();
        f.setPointSize(9);
        w->setFont(f);
    }
    Liste().SetDefaultRowHeight(19);
    if (AAvecAscenseurs)
        SetScrollBars(TScrollStyle::ssBoth);
    ActualiserMetriques();
}

void TCadreListeSelec::AfficherBulle(const QString& ATexte)
{
    FBulle.reset();
    if (ATexte.isEmpty())
        return;
    FBulle = std::make_unique<TKXHintArrondiBlanc>();
    FBulle->Activer(ATexte, QCursor::pos(), 2 * width(), this);
}

void TCadreListeSelec::PlacerCurseursTri(int32_t APosition1, int32_t APosition2)
{
    const TZubStringList& g = Liste();
    const int32_t positions[] = {APosition1, APosition2};
    for (int32_t cle = 1; cle <= 2; ++cle) {
        const int32_t p = positions[cle - 1];
        // Placed by the program: the cursor moves without asking for a sort.
        if (p >= 0 && p < g.ColCount()) {
            const bool avant = std::exchange(FPlacementTri, true);
            SetNomColParNumTri(cle, g.GetNomColParRangAffiche(p + 1));
            FPlacementTri = avant;
        }
    }
}

TColor TCadreListeSelec::GetCouleurNiveau(int32_t ANiveau) const
{
    const TKXbsSkinData* skin = GetKXSkinData();
    return TListeSelec::GetCouleurNiveau(skin != nullptr ? skin->SkinJeuxCouleurs() : JeuCouleursOlive(), ANiveau);
}

void TCadreListeSelec::ActualiserMetriques()
{
    TypeMetriquesListeSelec& m = FModele->Metriques;
    const TZubStringList& l = Liste();
    m.LargeurLigne = l.ListLineWidth();
    m.HauteurLigne = l.DefaultRowHeight();
    m.LargeurIconeCoche = IconesCocheListeSelec()[0].width();
    m.LargeurMinimale = minimumWidth();
    // A check-mode double click validates only within the system's double-click time.
    m.DelaiDoubleClic = uint32_t(std::max(QGuiApplication::styleHints()->mouseDoubleClickInterval(), 0));
    m.HauteurListe = height();
    // The panels, the sort band and the grid's border take the same room whatever the size: it
    // is measured on a large frame once, the bars' furniture counted as the list's band.
    const QSize reference(2000, 2000);
    const TypeDispositionListe d = orv::DisposerListe(reference.width(), reference.height(), Tri().BandeauVisible(),
                                                      AscenseurV().isVisibleTo(this), AscenseurH().isVisibleTo(this));
    const int bord = 2 * Grille().frameWidth();
    m.LargeurAscenseur = reference.width() - d.Grille.width() + bord;
    m.HauteurBandeau = reference.height() - d.Grille.height() + bord - 1;
    m.AscenseurHorizontal = false;
}

TCadreListeSelec::~TCadreListeSelec()
{
    FModele->SurChoixTriModifie = nullptr;
    FModele->SurAfficherBulle = nullptr;
    FModele->PlacerCurseursTri = nullptr;
    FModele->RectCelluleVisible = nullptr;
    FModele->CacherControlesGrille = nullptr;
    Liste().OnMouseUp = nullptr;
    SurTrierColonnes = nullptr;
    Hints().SurAccederHint = nullptr;
    Hints().SurAutoriserHint = nullptr;
    // The model goes before the grid the base class still owns: nothing of the grid may reach it
    // during the base's teardown, neither a painter nor an event.
    TZubStringList& l = Liste();
    l.SurRequeteSelection = nullptr;
    l.SurSelection = nullptr;
    l.OnMouseDown = nullptr;
    l.OnDblClick = nullptr;
    l.SurParseur = nullptr;
    l.SurRequeteSuppression = nullptr;
    l.SurAccederInfoFantome = nullptr;
    l.SurSuppression = nullptr;
    l.SurDeplacement = nullptr;
    l.SurAccederCouleursFantome = nullptr;
    SurRequeteDeplacement = nullptr;
    OnKeyDown = nullptr;
    OnBoutonCrayonClick = nullptr;
    OnBoutonPoubelleClick = nullptr;
    l.ViderColonnes();
}

void TCadreListeSelec::Actualiser()
{
    TZubStringList& l = Liste();
    const int32_t fixes = FModele->NombreLignesFixes();
    const int32_t nombre = FModele->NombreLignes();
    if (l.FixedRows() != fixes) {
        // The grid refuses more fixed rows than it has rows: make room before fixing them.
        l.SetRowCount(std::max(l.RowCount(), fixes + std::max(nombre, 1)));
        l.SetFixedRows(fixes);
    }
    l.SetNombreLignes(nombre, 0, 0);
    l.InvaliderListe();
}

void TCadreListeSelec::DebutDefilement()
{
    // An editor left over a cell would stay where the cell was: hidden for the whole scroll, once.
    if (!FDefilementEnCours)
        for (QWidget* w : Grille().viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            w->hide();
    FDefilementEnCours = true;
    FTimerDefilement->start();
}

void TCadreListeSelec::FinDefilement()
{
    FTimerDefilement->stop();
    FDefilementEnCours = false;
    Liste().InvaliderListe();
}

void TCadreListeSelec::ConstruireColonnes()
{
    TZubStringList& l = Liste();
    TListeSelec& m = *FModele;
    const bool construction = std::exchange(FConstructionEnCours, true);
    struct TFinConstruction
    {
        bool& Drapeau;
        bool Avant;
        ~TFinConstruction() { Drapeau = Avant; }
    } fin{FConstructionEnCours, construction};
    l.ViderColonnes();
    const auto cellule = [this](TZubStringList& L, int32_t ACol, int32_t ARow, QRect& ARect, TListZubDrawState AEtat) {
        // The model fills each cell itself: give it the ground the grid would have used, and the
        // skin's colour for cells that take no entry as the skin stands now.
        TCanvas& canvas = *L.GetCanvasDessin();
        const bool selectionne = (AEtat & gdSelected) != 0;
        if ((AEtat & gdFixed) == 0)
            canvas.CouleurPinceau =
                selectionne && !FModele->AvecColonneCoche() ? L.CouleurSelection() : L.CouleurFond();
        if (L.CouleurNonEditableSkin)
            FModele->CouleurNonEditable = L.CouleurNonEditableSkin();
        FModele->DessinerCelluleGrille(canvas, ACol, ARow, ARect, selectionne);
    };
    // The grid's editors all go through the list: it knows which cells take an entry and runs
    // the content's edit under its protocol.
    const auto edition = [this](TZubStringList& L, int32_t ACol, int32_t ARow, TypeToucheDeValidation& AToucheFinale,
                                bool& AContinuer) {
        AToucheFinale = {};
        AContinuer = false;
        FModele->EditionLigneGrille = L.OperationEnCours == OperationModification;
        FModele->CreationGrille = L.OperationEnCours == OperationCreation;
        FModele->EditerDepuisGrille(ARow, ACol);
    };
    if (m.AvecColonneCoche()) {
        const auto coche = [this](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            FModele->DessinerCoche(*L.GetCanvasDessin(), ARow, ARect, IconesCocheListeSelec().data());
        };
        // As wide as the model counts it when it shares the width out, so that the last column
        // ends where the grid does.
        QString hintCoche;
        if (m.Contenu())
            m.Contenu()->GetHintTitre(m, -1, hintCoche);
        l.AjouterColonne(QStringLiteral("Check"), m.Metriques.LargeurIconeCoche + 2, hintCoche, {}, coche, coche,
                         coche);
        if (!hintCoche.isEmpty())
            l.ShowHint = true;
    }
    for (size_t i = 0; i < m.Colonnes().size(); ++i) {
        QString ident;
        if (m.Contenu())
            m.Contenu()->GetIdentifiantColonne(m.Colonnes()[i], ident);
        // Unnamed, a column takes the list's class name and its content column; the grid wants a
        // distinct name for each, so a content column shown twice gets its display position too.
        if (ident.isEmpty())
            ident = QStringLiteral("TListeSelec_%1").arg(m.Colonnes()[i]);
        if (l.GetNumColParNom(ident) > 0)
            ident += QStringLiteral("_%1").arg(i + 1);
        // A negative width marks a column the user may not size; the grid takes its magnitude.
        const int32_t largeur = i < m.Largeurs().size() ? std::abs(m.Largeurs()[i]) : 60;
        QString hintTitre;
        if (m.Contenu())
            m.Contenu()->GetHintTitre(m, m.Colonnes()[i], hintTitre);
        l.AjouterColonne(ident, largeur, hintTitre, edition, cellule, cellule, cellule);
        // A title hint switches the grid's hints on.
        if (!hintTitre.isEmpty())
            l.ShowHint = true;
    }
    l.ReorganiserColonnes();
    if (l.ColCount() > 0)
        l.SetFixedCols(m.AvecColonneCoche() && l.ColCount() > 1 ? 1 : 0);
    Actualiser();
    for (int32_t t = 0; t < m.NombreTitres(); ++t) {
        const double facteur = m.HauteursTitres()[size_t(t)];
        l.SetRowHeights(t, facteur > 0 ? int32_t(std::floor(m.Metriques.HauteurLigne * facteur))
                                       : m.Metriques.HauteurLigne);
    }
    l.InvaliderListe();
}

void TCadreListeSelec::resizeEvent(QResizeEvent* AEvent)
{
    TKXSkinListe::resizeEvent(AEvent);
    FPanelTri->setGeometry(0, 0, width(), FPanelTri->height());
    ActualiserMetriques();
    // The model shares the new width out among its free columns and rebuilds the grid's.
    if (!FModele->Colonnes().empty())
        FModele->SurRedimensionnement(width());
}

void TCadreListeSelec::AppliquerOptions()
{
    const TListeSelec& m = *FModele;
    SetAvecBoutonExportCSV(false);
    TZubOptions o = 0;
    if (m.AvecOption(olsMultiSelection) && !m.AvecColonneCoche())
        o |= AvecMultiSelec;
    if (m.AvecOption(olsLigneCreation))
        o |= AvecCreation;
    if (m.AvecOption(olsSansSelection))
        o |= SansSelection;
    if (m.AvecOption(olsSuppression))
        o |= AvecSuppression;
    if (m.AvecOption(olsModification) && !m.AvecColonneCoche())
        o |= AvecModification;
    if (m.AvecOption(olsDeplacement))
        o |= AvecDeplacement;
    Liste().SetZubOptions(o);
    TListOptions lignes = Liste().Options() | goFixedVertLine | goVertLine;
    if (m.AvecOption(olsSansLignesVerticales))
        lignes &= ~(goFixedVertLine | goVertLine);
    Liste().SetOptions(lignes);
    SetAvecBouton(blCrayon, m.AvecOption(olsBoutonCrayon));
    SetAvecBouton(blPoubelle, m.AvecOption(olsBoutonPoubelle));
    OnBoutonCrayonClick = [this](TKXSkinListe&) { FModele->BoutonCrayonClick(); };
    OnBoutonPoubelleClick = [this](TKXSkinListe&) { FModele->SupprimerSelection(); };
    Liste().ShowHint = m.AvecOption(olsAvecHints);
    // With a check column the caption counts the checks, which only the model knows.
    LibelleSelection().Automatique = !m.AvecColonneCoche();
}

void TCadreListeSelec::SelectionnerGrille(const TypeLignesSelec& ALignes)
{
    // The grid counts its data rows from 1 whatever its fixed rows: the selection's row r is the
    // grid's data row r + 1 (adding the fixed rows instead was one row off in a list without a
    // title row, whose clicked row then showed no highlight).
    TypeEnsembleCardinal lignes;
    for (int32_t r : ALignes)
        if (r >= 0)
            lignes.Add(uint32_t(r) + 1);
    FSynchronisation = true;
    Liste().AffecterSelection(lignes);
    FSynchronisation = false;
    Liste().InvaliderListe();
}

} // namespace orv
