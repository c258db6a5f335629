/*
 * Shows a small modal list in which the user ticks the fields to import, with group rows and a
 * header box that acts on the whole list. The model holds the rows and their ticks: the column
 * functions draw from it, clicks change it, and its choice is applied when the user confirms. The
 * form must receive its selection and the caller's rectangle before it runs, because its height
 * comes from the number of rows and its position from that rectangle.
 */
#include "admin/import/FicheImportSelectionChamps.h"

#include "admin/widgets/DialogueArrondi.h"
#include "lists/model/Canvas.h"
#include "lists/widgets/CadreListeSelec.h"
#include "lists/widgets/KXSkinListe.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/model/KXbsSkinData.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QGuiApplication>
#include <QScreen>

namespace orv {

ORV_RESOURCESTRING(FicheImportSelectionChamps_RS_Annuler, u"Annuler")
ORV_RESOURCESTRING(FicheImportSelectionChamps_RS_Valider, u"Valider")

namespace {
constexpr int KLargeurFicheSelection = 250;
constexpr int KLargeurCoche = 17;
constexpr int KLargeurNom = 184;
// Least height of the client area: the shortest list, 150 pixels, needs 192 with the buttons and
// still gets 230.
constexpr int KHauteurClient = 230;
constexpr int KHauteurListeMax = 400;
// Under the list: the gap and the row of "Annuler" and "Valider".
constexpr int KHauteurSousListe = 6 + 32 + 4;
} // namespace

TFicheImportSelectionChamps::TFicheImportSelectionChamps(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("FicheImportSelectionChamps"));
    setWindowTitle(FicheImportSelectionChamps_RS_Titre());
    QWidget* client = HabillerDialogueArrondi(*this, {KLargeurFicheSelection - 10, KHauteurClient})->Client();
    FListe = new TKXSkinListe(client);
    FListe->setObjectName(QStringLiteral("ListeSelection"));
    FListe->Liste().SetZubOptions(0);
    FListe->Liste().OnMouseDown = [this](TZubCustomAbstractList& L, TMouseButton AButton, TShiftState, int32_t AX,
                                         int32_t AY) {
        if (AButton != TMouseButton::mbLeft)
            return;
        // Both start at -1, so a click that falls on no cell does nothing.
        int32_t col = -1, row = -1;
        L.SourisVersCellule(AX, AY, col, row);
        // Only the tick column reacts. Taking off the fixed rows turns a grid row into a field's
        // position: with one header row, row 3 is field 2 and the header itself becomes -1, which
        // CliquerCoche reads as the whole list.
        if (col == 0 && row >= 0)
            CliquerCoche(row - L.FixedRows());
        L.InvaliderListe();
    };
    auto* panel = new QWidget(client);
    panel->setObjectName(QStringLiteral("PanelAnnulerOK"));
    FAnnuler = new TKXbsSkinButton(panel);
    FAnnuler->setObjectName(QStringLiteral("ButtonAnnuler"));
    FAnnuler->SetCaption(FicheImportSelectionChamps_RS_Annuler());
    FAnnuler->SetCancel(true);
    FAnnuler->SetModalResult(QDialog::Rejected);
    FOK = new TKXbsSkinButton(panel);
    FOK->setObjectName(QStringLiteral("ButtonOK"));
    FOK->SetCaption(FicheImportSelectionChamps_RS_Valider());
    // Has no modal result of its own, unlike Annuler: the model must apply the ticks before the
    // dialog closes.
    FOK->OnClick = [this](QObject*) { Valider(); };
    panel->setGeometry(0, 195, KLargeurFicheSelection - 10, 32);
    FAnnuler->setGeometry(KLargeurFicheSelection - 190, 4, 85, 24);
    FOK->setGeometry(KLargeurFicheSelection - 100, 4, 85, 24);
    // A first layout: Preparer sets the list's height and the buttons' vertical place again from
    // the number of fields.
    FListe->setGeometry(4, 4, KLargeurFicheSelection - 18, 188);
    DefinirColonnes();
}

void TFicheImportSelectionChamps::DefinirColonnes()
{
    TZubStringList& l = FListe->Liste();
    // Lets the columns be defined again without doubling them.
    l.ViderColonnes();
    const auto& icones = IconesCocheListeSelec();
    const auto titreCoche = [this, &icones](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
        TCanvas& c = *L.GetCanvasDessin();
        c.FillRect(ARect);
        // Image 1 stands for all ticked, 4 for none and 3 for a mixture; image 0 is the tick of a
        // single row.
        const size_t image = FModele.CocheTitre() == TModeleSelectionChamps::TypeCocheTitre::Toutes   ? 1
                             : FModele.CocheTitre() == TModeleSelectionChamps::TypeCocheTitre::Aucune ? 4
                                                                                                      : 3;
        // Centres the image: one 13 pixels wide in the 17 of the column starts (17 - 13) / 2 = 2
        // pixels in.
        c.Draw(ARect.left() + (ARect.width() - icones[image].width()) / 2,
               ARect.top() + (ARect.height() - icones[image].height()) / 2, icones[image]);
    };
    const auto titreNom = [](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
        TCanvas& c = *L.GetCanvasDessin();
        QFont gras = c.Font;
        gras.setBold(true);
        c.Font = gras;
        DessinerTexteCentre(c, ARect, FicheImportSelectionChamps_RS_Champs(), true);
    };
    const auto fond = [this](TCanvas& C, const TModeleSelectionChamps::TypeChampAffiche& ALigne) {
        const TKXbsSkinData* skin = FListe->GetKXSkinData();
        // The ground, the text colour and the weight are set for every row, fields included, so
        // that a group's colour and bold do not carry over to the next row drawn on the canvas.
        // Without a skin a group's ground is white too.
        C.CouleurPinceau = ALigne.EstGroupe && skin ? skin->SkinJeuxCouleurs().CouleurClaire : clWhite;
        C.CouleurPolice = clBlack;
        QFont f = C.Font;
        f.setBold(ALigne.EstGroupe);
        C.Font = f;
    };
    // The field a cell shows, its canvas already given that field's ground and font; none past
    // the fields.
    const auto champ = [this, fond](TZubStringList& L,
                                    int32_t ARow) -> const TModeleSelectionChamps::TypeChampAffiche* {
        const int ligne = L.LigneDonnee(ARow) - 1;
        if (ligne < 0 || ligne >= int(FModele.Lignes().size()))
            return nullptr;
        const auto& d = FModele.Lignes()[size_t(ligne)];
        fond(*L.GetCanvasDessin(), d);
        return &d;
    };
    const auto coche = [champ, &icones](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
        const auto* d = champ(L, ARow);
        if (d == nullptr)
            return;
        TCanvas& c = *L.GetCanvasDessin();
        // Filled even when there is no tick to draw, so that a tick just taken off disappears.
        c.FillRect(ARect);
        if (d->Selectionne)
            c.Draw(ARect.left() + (ARect.width() - icones[0].width()) / 2,
                   ARect.top() + (ARect.height() - icones[0].height()) / 2, icones[0]);
    };
    const auto nom = [this, champ](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
        const auto* d = champ(L, ARow);
        if (d == nullptr)
            return;
        TCanvas& c = *L.GetCanvasDessin();
        const TKXbsSkinData* skin = FListe->GetKXSkinData();
        // Comes after champ has set the row's ground and replaces it for a field that is not
        // imported; groups keep their own colour.
        if (!d->EstGroupe && !d->EstImporte && skin)
            c.CouleurPinceau = skin->SkinJeuxCouleurs().CouleurLight;
        RemplirEtDessinerTexte(c, ARect, 2, 2, d->Nom, DT_LEFT);
    };
    l.AjouterColonne(QStringLiteral("Coche"), KLargeurCoche, QString(), {}, coche, {}, titreCoche);
    l.AjouterColonne(QStringLiteral("Nom"), KLargeurNom, QString(), {}, nom, {}, titreNom);
}

void TFicheImportSelectionChamps::InitialiserSelection(TypeSourceImport ATypeSource,
                                                       TSourceImportAvecSelection* ASource,
                                                       const TCorrespondanceImport* ACorresp)
{
    // Must run before Preparer, which takes the number of rows from the model.
    FModele.InitialiserSelection(ATypeSource, ASource, ACorresp);
}

void TFicheImportSelectionChamps::Preparer()
{
    const int lignes = int(FModele.Lignes().size());
    FListe->Liste().SetNombreLignes(lignes, 1, 0);
    // Gives null when the rectangle's centre lies on no screen; the primary screen then serves.
    const QScreen* ecran = QGuiApplication::screenAt(FRectangle.center());
    if (ecran == nullptr)
        ecran = QGuiApplication::primaryScreen();
    const QRect zone = ecran ? ecran->availableGeometry() : QRect();
    // The window the form opens from holds it when it can: a form hanging below the window it
    // belongs to reads as another window's.
    const QWidget* hote = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect cadreHote =
        hote && hote->isVisible() ? (zone.isValid() ? hote->frameGeometry() & zone : hote->frameGeometry()) : QRect();
    // A short list keeps room for a few more lines; a long one scrolls inside a form that keeps
    // its buttons on the screen, and inside its window when that leaves the list its 150 pixels.
    int hauteurListe = lignes < 5 ? 150 : std::min(KHauteurListeMax, 40 + 20 * lignes);
    // What the form needs besides its list: its own frame, plus the gap and the buttons. With a
    // form of 270 around a client area of 230, that is 40 + 42 = 82. The screen and the host
    // window are measured less this amount.
    const int horsListe = height() - ClientDialogue(*this)->height() + KHauteurSousListe;
    if (zone.isValid())
        hauteurListe = std::max(150, std::min(hauteurListe, zone.height() - horsListe));
    // With 82 pixels outside the list, a host 400 high limits the list to 318; one 200 high would
    // leave 118, less than 150, and is ignored.
    if (cadreHote.isValid() && cadreHote.height() - horsListe >= 150)
        hauteurListe = std::min(hauteurListe, cadreHote.height() - horsListe);
    FListe->setGeometry(4, 4, KLargeurFicheSelection - 18, hauteurListe);
    // Found by the name given in the constructor; if the two differ, the buttons stay where they
    // were first placed.
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("PanelAnnulerOK")))
        panel->move(0, hauteurListe + 6);
    RedimensionnerDialogueArrondi(*this,
                                  {KLargeurFicheSelection - 10, std::max(KHauteurClient, hauteurListe + KHauteurSousListe)});
    // A zero coordinate in the rectangle means not given, and the form keeps its current one.
    QPoint position = pos();
    if (FRectangle.top() > 0)
        position.setY(FRectangle.top());
    if (FRectangle.left() != 0)
        position.setX(FRectangle.left());
    // The host bounds the form only if the whole form fits in it, otherwise the screen does. The
    // test needs the final size, hence its place after the resizing.
    const QRect bornes = cadreHote.width() >= width() && cadreHote.height() >= height() ? cadreHote : zone;
    if (bornes.isValid()) {
        // QRect::bottom() is the last pixel inside, hence the + 1. On a screen of 800 lines from
        // 0, a form 300 high placed at 600 would end at 900 and is moved up to 500.
        if (position.y() + height() > bornes.bottom() + 1)
            position.setY(std::max(bornes.top(), bornes.bottom() + 1 - height()));
        if (position.x() + width() > bornes.right() + 1)
            position.setX(std::max(bornes.left(), bornes.right() + 1 - width()));
        // The top and left edges are checked last and win, so the form's upper left corner stays
        // within the bounds.
        position.setY(std::max(position.y(), bornes.top()));
        position.setX(std::max(position.x(), bornes.left()));
    }
    move(position);
    FListe->Liste().InvaliderListe();
}

int TFicheImportSelectionChamps::exec()
{
    Preparer();
    return QDialog::exec();
}

void TFicheImportSelectionChamps::CliquerCoche(int ALigne)
{
    // A negative row, the header, toggles the whole list; a row past the last field is ignored.
    if (ALigne < 0)
        FModele.BasculerTout();
    else if (ALigne < int(FModele.Lignes().size()))
        FModele.BasculerLigne(ALigne);
    FListe->Liste().InvaliderListe();
}

void TFicheImportSelectionChamps::Valider()
{
    // The one place where the ticks are applied: cancelling never comes here, so they are dropped
    // with the form.
    FModele.Valider();
    accept();
}

bool ChoisirChampsImport(QWidget* AParent, TypeSourceImport ATypeSource, TSourceImportAvecSelection& ASource,
                         const TCorrespondanceImport* ACorresp, const QRect& ARect)
{
    // The form holds the source by address only while this function runs. True means the user
    // confirmed; on false the model's Valider was not called.
    TFicheImportSelectionChamps fiche(AParent);
    fiche.InitialiserSelection(ATypeSource, &ASource, ACorresp);
    fiche.SetRectangle(ARect);
    return fiche.exec() == QDialog::Accepted;
}

} // namespace orv
