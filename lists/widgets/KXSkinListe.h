#pragma once
// The list of every administration screen: a rounded skinned panel around the grid's window,
// with its own skinned bars in two side panels (the right one stacks the command and level
// buttons above its bar, the bottom one shows the row and selection counters), a sort band with
// up to two cursors above the grid, and a free caption over the empty data area. The rules
// (layout, bars, sort keys, hints, counters, levels) are the model's (lists/model); these
// classes place and paint what the rules answer and map Qt's events onto them.

#include "lists/model/DispositionSkinListe.h"
#include "lists/model/ExportCSV.h"
#include "lists/model/PanneauxSkinListe.h"
#include "lists/model/TriSkinListe.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "platform/rtl/ResourceString.h"
#include "skin/widgets/KXPanelArrondi.h"
#include "skin/widgets/KXSkinnable.h"

#include <QImage>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QScrollBar;

namespace orv {

ORV_RESOURCESTRING(KXSkinListe_RS_HintCopierListe, u"Copier la liste")

class TKXSkinListe;
class TKXFlatBoutonImage;
class TKXPopupMenu;
class TKXbsSkinScrollBar;

// Set by the application at start to the picture cache, cleared at stop: the copy of a list
// turns picture cells into their texts through it.
inline TFournisseurTexteRemplacementImage FournisseurTexteImagesListes;

// A picture of the program's set as a six-state strip of ATaille squares with an alpha channel,
// recoloured into the skin's set when there is one: a one-state picture stands for every state,
// a two-state one gives its second to the pressed, down and hovered states.
QImage BandeBoutonListe(const QString& ANom, int ATaille, TKXbsSkinData* ASkin);

// The common base of both bar panels.
class TKXAscenseurListe : public QWidget
{
public:
    TKXAscenseurListe(TKXSkinListe& AListe, Qt::Orientation AOrientation);

    TKXbsSkinScrollBar& Barre() const { return *FBarre; }
    bool BarreVisible() const { return FBarreVisible; }
    void SetBarreVisible(bool AValeur);
    const TypeBarreListe& EtatBarre() const { return FEtat; }
    bool EnDeplacement() const { return FEnDeplacement; }
    std::vector<TKXFlatBoutonImage*>& Boutons() { return FBoutons; }

    virtual void DisposerControles() = 0;
    // The bar's code (0 line up, 1 line down, 2 page up, 3 page down) sent to the grid.
    void Defiler(int32_t ACode);
    void Actualiser();
    void SynchroniserPosition();
    virtual void ActualiserVisibilite() = 0;
    bool DefilementAutorise() const;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    bool Vertical() const { return FOrientation == Qt::Vertical; }
    TypeEtenduesGrille Etendues() const;
    void AppliquerEtat();
    void SurChangementBarre(int AValeur);

    TKXSkinListe& FListe;
    std::vector<TKXFlatBoutonImage*> FBoutons;

private:
    Qt::Orientation FOrientation;
    TKXbsSkinScrollBar* FBarre;
    TypeBarreListe FEtat;
    bool FBarreVisible = true;
    bool FEnDeplacement = false;
    bool FApplication = false;
};

class TKXAscenseurHListe : public TKXAscenseurListe
{
public:
    explicit TKXAscenseurHListe(TKXSkinListe& AListe);
    QLabel& LabelExtraction() const { return *FExtraction; }
    QLabel& LabelSelection() const { return *FSelection; }
    void DisposerControles() override;
    void ActualiserVisibilite() override;

private:
    QLabel* FExtraction;
    QLabel* FSelection;
};

class TKXAscenseurVListe : public TKXAscenseurListe
{
public:
    explicit TKXAscenseurVListe(TKXSkinListe& AListe);

    // The key, pencil, plus, bin, deploy and statistics buttons, made on demand.
    TKXFlatBoutonImage* Bouton(TypeBoutonListe AQuel) const { return FBoutonsCommande[AQuel]; }
    void SetBouton(TypeBoutonListe AQuel, bool AAvec);
    TKXFlatBoutonImage* BoutonCopie() const { return FBoutonCopie; }
    void SetBoutonCopie(bool AAvec);
    // Slots 0..4 the levels, slot 5 the no-cumulation button.
    TKXFlatBoutonImage* BoutonNiveau(int ASlot) const { return FBoutonsNiveau[size_t(ASlot)]; }
    // The level buttons made again after the model's count or visibility changed.
    void ActualiserNiveaux();
    void DisposerControles() override;
    void ActualiserVisibilite() override;
    // Every button's picture again, in the skin's colours.
    void RecolorerBoutons();

private:
    TKXFlatBoutonImage* CreerBouton(const QString& AImage);
    void CliquerBouton(TypeBoutonListe AQuel);

    std::array<TKXFlatBoutonImage*, blNombre> FBoutonsCommande{};
    std::array<TKXFlatBoutonImage*, 6> FBoutonsNiveau{};
    TKXFlatBoutonImage* FBoutonCopie = nullptr;
};

// One of the bottom panel's counters as the screens see it.
class TInfosLibelle
{
public:
    TInfosLibelle(TKXSkinListe& AListe, QLabel& ALabel);
    QString Caption() const;
    void SetCaption(const QString& AValeur) { SetTexte(AValeur); }
    // The text; with Autosize the label takes the text's width + 10.
    void SetTexte(const QString& AValeur);
    int Width() const;
    void SetWidth(int AValeur);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValeur);
    bool Automatique = true;
    bool Autosize() const { return FAutosize; }
    void SetAutosize(bool AValeur);
    void SetAlignment(Qt::Alignment AValeur);
    void SetHint(const QString& AValeur);
    QLabel& Label() const { return FLabel; }

private:
    int LargeurTexte() const;
    TKXSkinListe& FListeMere;
    QLabel& FLabel;
    bool FAutosize = false;
    bool FVisible = true;
};

// The caption over the empty data area, shown only on an unscrolled grid with room for it.
class TInfosZoneLibre
{
public:
    explicit TInfosZoneLibre(TKXSkinListe& AListe);
    void Actualiser();
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValeur);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValeur);
    void SetCouleurFond(TColor AValeur);
    void SetHint(const QString& AValeur);
    QWidget& Panneau() const { return *FPanel; }
    QLabel& Label() const { return *FLabel; }

private:
    TKXSkinListe& FListeMere;
    QWidget* FPanel;
    QLabel* FLabel;
    QString FCaption;
    bool FVisible = false;
};

// Shows the list again when released, if it was visible when hidden.
class IRestaurationVisibilite
{
public:
    virtual ~IRestaurationVisibilite() = default;
};
class TRestaurationVisibilite : public IRestaurationVisibilite
{
public:
    explicit TRestaurationVisibilite(QWidget& AListe);
    ~TRestaurationVisibilite() override;

private:
    QPointer<QWidget> FListe;
    bool FEtaitVisible;
};

// A sort cursor on the band: the picture, and a label once it has a text.
class TCurseurTri : public QWidget
{
public:
    TCurseurTri(QWidget* ABandeau, int32_t ANumeroTri, TKXSkinListe& AListe);
    int32_t NumeroTri() const { return FNumeroTri; }
    void SetLibelle(const QString& AValeur);
    // Centred over its column on the band.
    void Positionner(int32_t AColonne);
    void RecolorerImage();
    bool EnDeplacement() const { return FEnDeplacement; }
    int LargeurImage() const { return FImage.width(); }

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

private:
    TypeGlisserCurseur Borner(int AX);

    TKXSkinListe& FListe;
    QLabel* FLabel;
    QImage FImage;
    int32_t FNumeroTri;
    int FEcart = 3;
    int FDecalageSouris = 0;
    bool FEnDeplacement = false;
};

class TKXSkinListe : public TKXPanelArrondi, public TAvecSkinInformations
{
public:
    explicit TKXSkinListe(QWidget* AParent = nullptr, std::unique_ptr<TZubStringList> AListe = nullptr);
    ~TKXSkinListe() override;

    TZubWidgetListe& Grille() const { return *FGrille; }
    TZubStringList& Liste() const { return FGrille->Liste(); }
    TKXAscenseurVListe& AscenseurV() const { return *FAscenseurV; }
    TKXAscenseurHListe& AscenseurH() const { return *FAscenseurH; }
    QWidget& BandeauTri() const { return *FBandeauTri; }
    TInfosLibelle& LibelleExtraction() const { return *FLibelleExtraction; }
    TInfosLibelle& LibelleSelection() const { return *FLibelleSelection; }
    TInfosZoneLibre& LibelleZoneLibre() const { return *FLibelleZoneLibre; }
    TModeleTriListe& Tri() { return FTri; }
    TCurseurTri* CurseurTri(int32_t ANumero) const;
    TKXPopupMenu* MenuTri() const { return FMenuTri; }
    TGestionHintCellule& Hints() { return FHints; }

    TScrollStyle ScrollBars() const;
    void SetScrollBars(TScrollStyle AValeur);
    bool AvecBouton(TypeBoutonListe AQuel) const;
    void SetAvecBouton(TypeBoutonListe AQuel, bool AValeur);
    bool AvecBoutonExportCSV() const;
    void SetAvecBoutonExportCSV(bool AValeur);
    bool EstDeployee() const;
    void SetEstDeployee(bool AValeur);
    bool EstStatistique() const;
    void SetEstStatistique(bool AValeur);

    const TNiveauxListe& Niveaux() const { return FNiveaux; }
    void SetNombreNiveaux(int32_t AValeur);
    void SetNiveauCourant(int32_t AValeur) { FNiveaux.SetNiveauCourant(AValeur); }
    void SetAvecBoutonSansCumul(bool AValeur);
    QString GetHintBoutonNiveau(int32_t ANiveau) const;
    void SetHintBoutonNiveau(int32_t ANiveau, const QString& AValeur);
    void ClicNiveau(int32_t ATag);

    int32_t NombreTris() const { return FTri.NombreTris(); }
    void SetNombreTris(int32_t AValeur);
    QString GetNomColParNumTri(int32_t ANumero) const { return FTri.GetNomColParNumTri(ANumero); }
    void SetNomColParNumTri(int32_t ANumero, const QString& AValeur);
    QString GetLibelleParNumTri(int32_t ANumero) const { return FTri.GetLibelleParNumTri(ANumero); }
    void SetLibelleParNumTri(int32_t ANumero, const QString& AValeur);
    // A left-button release on the band at AX (band coordinates).
    void ClicBandeauTri(int AX, const QPoint& AGlobal);
    void RepositionnerCurseursTri();
    int32_t XBandeauVersListe(int32_t AX) const;
    int32_t XListeVersBandeau(int32_t AX) const;
    // The column name under a band abscissa.
    QString NomColonneSousBandeau(int32_t AX) const;

    // The column's visibility; by number the sort cursors then leave a hidden column, by name
    // they wait for the next layout.
    void SetColVisibleParNum(int32_t ANumero, bool AValeur);
    void SetColVisibleParNom(const QString& ANom, bool AValeur);
    int32_t GetLargeurIdeale() const;
    int32_t GetLargeurColIdealeParNum(int32_t ANumero) const;
    int32_t GetLargeurColIdealeParNom(const QString& ANom) const;

    // An extra button on the right panel (AVertical) or the bottom one, at AIndex of its list.
    TKXFlatBoutonImage* AjouterBouton(bool AVertical, int32_t AIndex);
    // Made on first use, owned by the list.
    TKXPopupMenu* GetMenuContextuel();
    void SetMenuContextuel(TKXPopupMenu* AMenu);

    // The text the copy puts on the clipboard: the combined exporter's when there is one, else
    // the grid's rows tab separated, each line ended by CR LF.
    QString TexteCopie();
    void CopierListe();
    std::function<QString(QChar)> GestionExportCSVMultiListes;

    // Hides a list on screen until the answer is released; nothing (and nothing hidden) when not
    // asked to or when the list is not on screen.
    std::unique_ptr<IRestaurationVisibilite> ViderColonnes(bool AMasquer);

    void DisposerListe();
    const TypeDispositionListe& Disposition() const { return FDisposition; }
    // Room left free above the list for a band of its host's (the selection list's sort choice).
    int ReserveHaut() const { return FReserveHaut; }
    void SetReserveHaut(int AValeur);
    // The grid's empty area below its last row, in the grid's client coordinates.
    QRect RectangleZoneLibre() const;
    void SurInitialiserSkin(TKXbsSkinData* ASkinData);
    // A picture of the program's set in the list's skin colours.
    QImage ImageRecoloree(const QString& ANom) const;

    // The events the list relays, the list as sender.
    using TNotificationListe = std::function<void(TKXSkinListe&)>;
    TNotificationListe OnColWidthsChanged, OnRowHeightsChanged, OnRowCountChanged, OnTopLeftChanged, SurAfficherInfos,
        SurDebutDefilement, SurFinDefilement, SurCopierListe;
    std::function<void(TKXSkinListe&, int32_t, int32_t)> OnColumnMoved;
    std::function<void(TKXSkinListe&, int32_t)> SurTailleColonneChangee;
    std::function<void(TKXSkinListe&, TShiftState, int32_t, int32_t)> OnMouseMove;
    std::function<void(TKXSkinListe&, int&, TShiftState)> OnKeyDown;
    std::function<void(TKXSkinListe&, const QPoint&, bool&)> OnContextPopup;
    std::function<void(TKXSkinListe&, TypeTrisChanges)> SurTrierColonnes, SurInverserTri;
    // Asked only while the list is on screen; unassigned, a move is allowed.
    std::function<bool(TKXSkinListe&, const TListCoord&)> SurRequeteDeplacement;
    // Unassigned: a white shape on the selection colour inside the grid, outside on red for a
    // deletion and green otherwise.
    std::function<void(TKXSkinListe&, TColor&, TColor&)> SurAccederCouleursFantome;
    TNotificationListe OnBoutonCleClick, OnBoutonCrayonClick, OnBoutonPoubelleClick, OnBoutonPlusClick,
        OnBoutonDeploiementClick, OnBoutonStatClick, OnBoutonNiveauClick;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    bool event(QEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    bool eventFilter(QObject* AObjet, QEvent* AEvent) override;

private:
    void BrancherGrille();
    void AppliquerJeu(const TJeuxCouleurs& AJeu);
    void ActualiserCompteurs();
    void ActualiserCurseursTri();
    void ActualiserMenuTri();
    void GererHintCellule(int32_t AX, int32_t AY);

    TZubWidgetListe* FGrille;
    QWidget* FBandeauTri;
    TKXAscenseurVListe* FAscenseurV;
    TKXAscenseurHListe* FAscenseurH;
    int FReserveHaut = 0;
    std::unique_ptr<TInfosLibelle> FLibelleExtraction;
    std::unique_ptr<TInfosLibelle> FLibelleSelection;
    std::unique_ptr<TInfosZoneLibre> FLibelleZoneLibre;
    TModeleTriListe FTri;
    std::array<TCurseurTri*, 2> FCurseursTri{};
    TKXPopupMenu* FMenuTri = nullptr;
    QPointer<TKXPopupMenu> FMenuContextuel;
    TGestionHintCellule FHints;
    TNiveauxListe FNiveaux;
    TypeDispositionListe FDisposition;
    bool FDispositionEnCours = false;
};

} // namespace orv
