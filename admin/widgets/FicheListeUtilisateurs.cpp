/*
 * Shows the users in a skinned list and lets each cell be edited in place, while the presenter
 * holds the data and decides what may be typed, shown or deleted. Painting and input lambdas turn
 * a grid position into a data line and a column, then ask the presenter. Changes come back through
 * Actualiser, which rereads the presenter, sizes the list again and repaints it. The constructor
 * must create the list before it defines the columns, and both before the first refresh. Below the
 * list, the import buttons call the registered imports object, and the recovery button queues a
 * deferred treatment.
 */
#include "admin/widgets/FicheListeUtilisateurs.h"

#include "admin/model/PresentateurFenetrePrincipale.h"
#include "admin/widgets/FichesAffichage.h"
#include "controller/TraitementDiffere.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "lists/model/Canvas.h"
#include "lists/model/KXInfoColonneClientGraphique.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ZubWidgetListe.h"
#include "skin/model/ImagesRessources.h"
#include "skin/model/KXDialogueFichiers.h"
#include "skin/model/KXPNGImage.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXPanelTitre.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/Saisies.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace orv {

namespace {

ORV_RESOURCESTRING(EcrListeUtilisateurs_RS_ImportIndisponible, u"Cet import n'est pas disponible.")

IImportsUtilisateurs*& ImportsListeUtilisateurs()
{
    // The pointer is returned by reference so that the setter can write to it. It stays null until
    // imports are registered, and nothing here frees it.
    static IImportsUtilisateurs* imports = nullptr;
    return imports;
}

// A picture drawn small, as the program's others: without smoothing, on a transparent ground.
QImage DessinFicheListeUtilisateurs(int ALargeur, int AHauteur, const std::function<void(QPainter&)>& ADessin)
{
    QImage image(ALargeur, AHauteur, QImage::Format_ARGB32);
    // A QImage built from a size alone has undefined pixels, so it is cleared before anything is
    // drawn on it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    ADessin(p);
    return image;
}

// A null picture or one of at most 2 by 2 pixels counts as missing: 2 by 2 leads to the drawn
// fallback, 3 by 2 is kept as a real picture.
bool EstSubstitutFicheListeUtilisateurs(const QImage& A)
{
    return A.isNull() || (A.width() <= 2 && A.height() <= 2);
}

} // namespace

// The object stays the caller's and must live as long as it is registered. Passing null brings
// back the "unavailable" message. The buttons look it up at each click, so screens already open
// follow the change.
void DefinirImportsUtilisateurs(IImportsUtilisateurs* AImports)
{
    ImportsListeUtilisateurs() = AImports;
}

QImage TFicheListeUtilisateurs::ImageCocheVerte()
{
    QImage image = ChargerGraphiqueRessource(TypeClasseGraphique::Png, QStringLiteral("COCHEVERTE"));
    if (!EstSubstitutFicheListeUtilisateurs(image))
        return image;
    return DessinFicheListeUtilisateurs(16, 16, [](QPainter& p) {
        QPen crayon(QColor(0x00, 0x90, 0x20), 3);
        p.setPen(crayon);
        p.drawLine(3, 8, 6, 12);
        p.drawLine(6, 12, 13, 3);
    });
}

QImage TFicheListeUtilisateurs::ImageVerrouRouge()
{
    QImage image = ChargerGraphiqueRessource(TypeClasseGraphique::Png, QStringLiteral("VERROUROUGE"));
    if (!EstSubstitutFicheListeUtilisateurs(image))
        return image;
    return DessinFicheListeUtilisateurs(16, 16, [](QPainter& p) {
        const QColor rouge(0xC0, 0x10, 0x10);
        p.setPen(QPen(rouge, 2));
        // Qt counts arc angles in sixteenths of a degree, from three o'clock and counterclockwise:
        // 180 * 16 draws the upper half. The arc spans x 4 to 12, where the next two lines carry
        // its ends down to the body at y 7.
        p.drawArc(QRect(4, 1, 8, 9), 0, 180 * 16);
        p.drawLine(4, 5, 4, 7);
        p.drawLine(12, 5, 12, 7);
        p.fillRect(QRect(2, 7, 12, 8), rouge);
        p.fillRect(QRect(7, 9, 2, 4), Qt::white);
    });
}

TFicheListeUtilisateurs::TFicheListeUtilisateurs(QWidget* AParent, TKXbsSkinData* ASkinData)
    : TKXSkinFrame(AParent, ASkinData)
{
    setObjectName(QStringLiteral("TFicheListeUtilisateurs"));
    // Both pictures are loaded once and kept, because the cell painter draws them at each repaint.
    FCoche = ImageCocheVerte();
    FVerrou = ImageVerrouRouge();

    FPanelTitre = new TKXSkinPanelTitre(this);
    FPanelTitre->setObjectName(QStringLiteral("PanelTitre"));
    FPanelTitre->SetCaption(EcrListeUtilisateurs_RS_Titre());

    FListe = new TKXSkinListe(this);
    FListe->setObjectName(QStringLiteral("ListeUtilisateurs"));
    TZubStringList& l = FListe->Liste();
    l.SetZubOptions(AvecCreation | AvecSuppression | AvecModification);
    l.SetFixedRows(2);
    l.SetFixedCols(0);
    l.ShowHint = true;
    l.LibelleCreationCourt = EcrListeUtilisateurs_RS_Creation();
    l.LibelleCreationLong = EcrListeUtilisateurs_RS_Creation();
    l.SurAvancer = [](TZubCustomAbstractList&, const TListCoord&) {};
    l.SurAccederAuPremier = [](TZubCustomAbstractList&, const TListCoord&) {};
    l.SurAccederInfoFantome = [this](TZubCustomAbstractList& L, int32_t, int32_t ARow) {
        return FPresentateur.TexteFantome(L.LigneDonnee(ARow));
    };
    // Answers where the input goes next, as an offset from the current cell. The creation line
    // follows the default path across the columns; an existing user's cell goes down its own
    // column to the next line the presenter accepts.
    l.SurContinuerEdition = [this](TZubStringList& L, const TListCoord& ACellule, TypeToucheDeValidation ATouche,
                                   TListCoord& ASuivante) {
        if (L.EstLigneCreation(ACellule.Y)) {
            ASuivante = ContinuationParDefaut(true, ATouche);
            return;
        }
        // Three countings meet here: the grid's X starts at 0, displayed ranks and column numbers
        // start at 1, and the enumeration starts at 0. Hence the plus one here and the minus one
        // below.
        const int32_t numero = L.GetNumColParRangAffiche(ACellule.X + 1);
        const int32_t ligne = L.LigneDonnee(ACellule.Y);
        const int32_t suivante =
            numero >= 1 ? FPresentateur.LigneSuivante(TypeColonneUtilisateur(numero - 1), ligne) : 0;
        // Past the grid's top when no row is left: the input ends.
        ASuivante = TListCoord{0, suivante > 0 ? suivante - ligne : -ACellule.Y - 1};
    };
    // Deletes the first selected row alone, whatever the size of the selection. When the presenter
    // refuses, the selection and the list stay as they were; when it accepts, the selection is
    // cleared first, since its row numbers describe the list before the deletion.
    l.SurSuppression = [this](TZubCustomAbstractList& L) {
        if (L.NombreLignesSelectionnees() == 0)
            return;
        // The selection counts its rows from 1.
        if (FPresentateur.Supprimer(int32_t(L.GetLigneSelectionnee(1)))) {
            L.ToutDeselectionner();
            Actualiser();
        }
    };
    // Lets the presenter ask for a full refresh. That refresh calls the presenter's own
    // Actualiser, so this callback must not be fired from there, or the two would call each other
    // without end.
    FPresentateur.SurActualisation = [this] { Actualiser(); };

    FPanelRecuperer = new QWidget(this);
    FPanelRecuperer->setObjectName(QStringLiteral("PanelRecupererUtilisateurs"));
    FLabelRecuperer = new QLabel(EcrListeUtilisateurs_RS_RecupererUtilisateurs(), FPanelRecuperer);
    FLabelRecuperer->setObjectName(QStringLiteral("LabelRecupererUtilisateurs"));
    FLabelRecuperer->setFont(QFont(QStringLiteral("Arial"), 9));
    FVersions = new TKXbsSkinComboBox(FPanelRecuperer);
    FVersions->setObjectName(QStringLiteral("CBVersions"));
    FVersions->addItems(TPresentateurListeUtilisateurs::VersionsPrecedentes());
    FVersions->setCurrentIndex(TPresentateurListeUtilisateurs::VersionParDefaut());
    FBtnValider = new TKXFlatBoutonImage(FPanelRecuperer);
    FBtnValider->setObjectName(QStringLiteral("BtnValider"));
    PeindreBoutonValider();
    // The skin may come once the frame is parented: the button takes its colours then.
    OnPostInitSkinData = [this](QObject*) { PeindreBoutonValider(); };
    FBtnValider->OnClick = [this](QObject*) { Recuperer(); };

    FBtnImporter = new TKXbsSkinButton(this);
    FBtnImporter->setObjectName(QStringLiteral("BtnImporter"));
    FBtnImporter->SetCaption(EcrListeUtilisateurs_RS_ImportLDAP());
    FBtnImportAscii = new TKXbsSkinButton(this);
    FBtnImportAscii->setObjectName(QStringLiteral("BtnImportAscii"));
    FBtnImportAscii->SetCaption(EcrListeUtilisateurs_RS_ImportTexte());
    // Shared by both buttons. Each handler below keeps its own copy, because this local is gone
    // once the constructor returns.
    const auto importer = [this](bool ALdap) {
        IImportsUtilisateurs* imports = ImportsListeUtilisateurs();
        if (!imports) {
            (void)AfficherMessageSimple(true, EcrListeUtilisateurs_RS_ImportIndisponible(), QString(), true, false,
                                        nullptr, {}, GMS_Notice);
            return;
        }
        // Holds a bare pointer to this frame: an import may call it while the frame lives, but
        // must not keep it for later.
        const auto actualiser = [this] { Actualiser(); };
        // The frame may be destroyed while the import runs. The guard then turns null, and no
        // member is touched after the call.
        QPointer<TFicheListeUtilisateurs> garde(this);
        if (ALdap)
            imports->ImporterLDAP(this, actualiser);
        else
            imports->ImporterTexte(this, actualiser);
        // The window closed, the keys go back to the list the import filled: left on the button
        // that opened it, the next Return would open it again.
        if (garde && FListe->isVisible())
            FListe->Grille().setFocus(Qt::OtherFocusReason);
    };
    FBtnImporter->OnClick = [importer](QObject*) { importer(true); };
    FBtnImportAscii->OnClick = [importer](QObject*) { importer(false); };

    DefinirColonnes();
    Actualiser();
}

TFicheListeUtilisateurs::~TFicheListeUtilisateurs() = default;

// The presenter gets the new user before the refresh, so that the lines are read for that user and
// not for the previous one.
void TFicheListeUtilisateurs::SetUtilisateurConnecte(IUtilisateurConnecte* AConnecte)
{
    FPresentateur.SetUtilisateurConnecte(AConnecte);
    Actualiser();
}

// The presenter goes first, since the row count comes from it. The list is invalidated even when
// the count is unchanged: cells fetch their text while painting, so a changed name would otherwise
// stay on screen in its old form.
void TFicheListeUtilisateurs::Actualiser()
{
    FPresentateur.Actualiser();
    FListe->Liste().SetNombreLignes(FPresentateur.NombreLignes(), 1, 0);
    FListe->Liste().InvaliderListe();
}

// Clears the columns, then adds them in the order of the table. The rest of the code takes a
// column's number to be its enumeration value plus one, so the table and the enumeration must keep
// the same order, and no column may be inserted outside this loop without adapting those
// conversions.
void TFicheListeUtilisateurs::DefinirColonnes()
{
    TZubStringList& l = FListe->Liste();
    l.ViderColonnes();
    // One painter serves all the columns: it finds its column from the displayed rank at each
    // painting, so a title follows its column to another place. A rank without a column gives an
    // empty title.
    const auto titre = [](TZubStringList& L, int32_t ACol, int32_t, QRect& ARect, TListZubDrawState) {
        TCanvas& c = *L.GetCanvasDessin();
        QFont gras = c.Font;
        gras.setBold(true);
        c.Font = gras;
        const int32_t numero = L.GetNumColParRangAffiche(ACol + 1);
        DessinerTexteCentre(
            c, ARect, numero >= 1 ? QString::fromUtf16(ColonnesListeUtilisateurs[numero - 1].Titre) : QString(), true);
    };
    for (int32_t i = 0; i < NombreColonnesUtilisateurs; ++i) {
        const TypeColonneListeUtilisateurs& d = ColonnesListeUtilisateurs[i];
        const TypeColonneUtilisateur col = TypeColonneUtilisateur(i);
        // The column is captured by value, as the painter runs long after the loop has ended.
        const auto cellule = [this, col](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect,
                                         TListZubDrawState AEtat) {
            TCanvas& c = *L.GetCanvasDessin();
            const int32_t ligne = L.LigneDonnee(ARow);
            // User number 0 means that the line holds no user: nothing is painted for it here.
            if (FPresentateur.UtilisateurDeLigne(ligne) == 0)
                return;
            // The non-editable ground is left out on a selected row, where it would hide the
            // selection's colour.
            if ((AEtat & gdSelected) == 0 && FPresentateur.FondNonEditable(col, ligne))
                c.CouleurPinceau = CouleurNonEditableListe(&L);
            if (col == TypeColonneUtilisateur::MotDePasse && FPresentateur.SansMotDePasse(ligne)) {
                // Said plainly, and apart from a mask.
                QFont italique = c.Font;
                italique.setItalic(true);
                c.Font = italique;
            }
            // The text comes before the pictures, because it fills the cell's ground and would
            // cover a tick or a lock already drawn.
            RemplirEtDessinerTexte(c, ARect, 2, 2, FPresentateur.TexteCellule(col, ligne), DT_LEFT);
            if (col == TypeColonneUtilisateur::Admin && FPresentateur.AfficheCoche(ligne))
                c.Draw(ARect.left() + 7, ARect.top(), FCoche);
            if (col == TypeColonneUtilisateur::Verrou && FPresentateur.AfficheVerrou(ligne))
                c.Draw(ARect.left(), ARect.top(), FVerrou);
        };
        // Stays empty for the columns other than login and name, which therefore have no text of
        // their own on the creation line.
        TZubDrawCellProc creation;
        if (col == TypeColonneUtilisateur::Login || col == TypeColonneUtilisateur::Nom)
            creation = [this, col](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
                RemplirEtDessinerTexte(*L.GetCanvasDessin(), ARect, 2, 2, FPresentateur.TexteCreation(col), DT_LEFT);
            };
        TZubEditCellProc edition;
        if (col != TypeColonneUtilisateur::Ldap)
            edition = [this, col](TZubStringList&, int32_t, int32_t ARow, TypeToucheDeValidation& ATouche,
                                  bool& AContinuer) { EditerCellule(col, ARow, ATouche, AContinuer); };
        const int32_t numero = l.AjouterColonne(QString::fromUtf16(d.Nom), d.Largeur, d.Hint ? d.Hint() : QString(),
                                                edition, cellule, creation, titre);
        if (col == TypeColonneUtilisateur::Ldap)
            l.SetColEditableParNum(numero, false);
        // Their edit toggles a right: only a click aimed at them may.
        if (col == TypeColonneUtilisateur::Admin || col == TypeColonneUtilisateur::Verrou)
            l.SetColCocheParNum(numero, true);
    }
    // A creation walks login, name and first name, then stops at the empty fourth place.
    l.SetOrdreEdition(1, 1);
    l.SetOrdreEdition(2, 2);
    l.SetOrdreEdition(3, 3);
    l.SetOrdreEdition(0, 4);
}

// Runs one input from start to end. The presenter first says whether the cell opens and with what
// value and limits; the typed text then goes back to it, or the cancellation does. AContinuer is
// set to false at the start, so that each early return ends the chain of inputs.
void TFicheListeUtilisateurs::EditerCellule(TypeColonneUtilisateur ACol, int32_t ARow,
                                            TypeToucheDeValidation& AToucheFinale, bool& AContinuer)
{
    TZubStringList& l = FListe->Liste();
    const bool creation = l.EstLigneCreation(ARow);
    const int32_t ligne = l.LigneDonnee(ARow);
    AContinuer = false;
    const TypeSaisieUtilisateur s = FPresentateur.DebuterSaisie(ACol, ligne, creation);
    if (!s.Ouvrir)
        return;
    // Converts the column to its grid position: the column of enumeration value 4 has number 5,
    // and if it is displayed third, its rank 3 gives grid column 2.
    const int32_t colGrille = l.GetRangAfficheColParNum(int32_t(ACol) + 1) - 1;
    QString texte = s.Valeur;
    bool ecrit = false;
    bool continuer = false;
    for (;;) {
        bool valide = false;
        if (s.Masquee)
            valide = SaisirMotDePasseDansCelluleListe(FListe->Grille(), colGrille, ARow, s.LongueurMax, s.Requise, {},
                                                      AToucheFinale, texte);
        else
            valide = SaisirDansCelluleListe(FListe->Grille(), colGrille, ARow, s.LongueurMax, s.SelectionAuto,
                                            s.Requise, {}, AToucheFinale, texte);
        if (!valide) {
            FPresentateur.AnnulerSaisie(ACol, creation);
            return;
        }
        // Worked out again at each try, after the input has closed, and handed to the presenter
        // along with the text.
        continuer = s.Continuer && PeutEnchainerSaisie();
        ecrit = FPresentateur.ValiderSaisie(ACol, ligne, creation, texte, continuer);
        // A login, or a name and first name, refused as another user's opens again with what was
        // typed, to be corrected rather than typed afresh.
        if (ecrit || !FPresentateur.RefuseCommeExistant())
            break;
    }
    // An existing user's row moves on even when nothing was written. The creation line moves on
    // only after an accepted value.
    AContinuer = continuer && (ecrit || !creation);
    // The creation line paints text held by the presenter, which the input may just have changed.
    if (creation)
        l.InvaliderListe();
}

void TFicheListeUtilisateurs::PeindreBoutonValider()
{
    // The picture is one state, while a flat button cuts its picture into six: spread as the
    // lists' buttons are, it keeps its whole width instead of its first sixth.
    if (FBtnValider)
        FBtnValider->SetImage(BandeBoutonListe(QStringLiteral("Btn3Points"), TailleImageRessource, GetKXSkinData()),
                              true);
}

// Gathers the services, fills in the file dialog if the caller supplied none, and queues the
// recovery. The version and the connected user are those of the click, not those of the moment
// when the treatment runs.
void TFicheListeUtilisateurs::Recuperer()
{
    TypeServicesRecuperationProfils services =
        ServicesRecuperation ? ServicesRecuperation() : ServicesRecuperationProfilsParDefaut();
    if (!services.ChoisirFichier)
        services.ChoisirFichier = [](const QString& AProposition, const QString& AFiltre, const QString& ATitre,
                                     QString& AChoix) {
            // The proposal is split for the dialog: "data/old/users.db" gives the name "users.db"
            // and the starting folder "data/old". AChoix carries the name in and the chosen file
            // out.
            const QFileInfo info(AProposition);
            AChoix = info.fileName();
            return TKXDialogueFichiers::ChoisirFichier(AChoix, AFiltre, QString(), info.path(), ATitre, QString());
        };
    Ref<IGestionTraitementDiffere> differe = GetExtensionInterface<IGestionTraitementDiffere>();
    Ref<TTraitementImportProfilsDiffere> traitement = CreerRef<TTraitementImportProfilsDiffere>(
        FVersions->currentText(), FPresentateur.UtilisateurConnecte(), nullptr, std::move(services));
    // Never inside the click: the recovery may stop the server and lock the screens.
    if (differe)
        (void)differe->Ajouter(traitement.get());
}

void TFicheListeUtilisateurs::resizeEvent(QResizeEvent* AEvent)
{
    TKXSkinFrame::resizeEvent(AEvent);
    Disposer();
}

void TFicheListeUtilisateurs::Disposer()
{
    const int largeur = width();
    FPanelTitre->setGeometry(0, 0, largeur, 24);
    const int hautBas = 30;
    // isVisibleTo tells whether a control would show once the frame does. Plain isVisible would be
    // false before the first display, and the bottom row would get no room.
    const bool bas =
        FPanelRecuperer->isVisibleTo(this) || FBtnImporter->isVisibleTo(this) || FBtnImportAscii->isVisibleTo(this);
    // A frame 400 high with its bottom row leaves 400 - 24 - 5 - 30 = 341 for the list. The clamps
    // to 0 below keep a very small frame from giving negative sizes.
    const int hauteurListe = height() - 24 - 5 - (bas ? hautBas : 0);
    const int largeurListe = std::min(FListe->GetLargeurIdeale(), largeur - 10);
    FListe->setGeometry(5, 24 + 5, std::max(largeurListe, 0), std::max(hauteurListe, 0));
    const int y = height() - hautBas + 4;
    const int largeurLabel = FLabelRecuperer->fontMetrics().horizontalAdvance(FLabelRecuperer->text()) + 6;
    FPanelRecuperer->setGeometry(5, y, largeurLabel + 110, 24);
    FLabelRecuperer->setGeometry(0, 3, largeurLabel, 18);
    FVersions->setGeometry(largeurLabel, 0, 80, 22);
    FBtnValider->setGeometry(largeurLabel + 84, 2, 18, 18);
    // The import buttons align with the list's right edge, not the frame's. A list 590 wide ends
    // at 595, which puts the buttons at 495 and 391 with 4 pixels between them.
    const int droite = 5 + std::max(largeurListe, 0);
    FBtnImporter->setGeometry(droite - 100, y, 100, 22);
    FBtnImportAscii->setGeometry(droite - 204, y, 100, 22);
}

// Files a factory under the name that the removal below must repeat exactly. A context without
// services still gives a screen, only with no connected user set.
void InitialiserFicheListeUtilisateurs()
{
    EnregistrerFicheAffichage(QStringLiteral("TFicheListeUtilisateurs"), [](const TContexteFiche& AContexte) {
        auto* fiche = new TFicheListeUtilisateurs(AContexte.Parent);
        if (AContexte.Services)
            fiche->SetUtilisateurConnecte(AContexte.Services->Connecte);
        return static_cast<QWidget*>(fiche);
    });
}

void FinaliserFicheListeUtilisateurs()
{
    RetirerFicheAffichage(QStringLiteral("TFicheListeUtilisateurs"));
}

} // namespace orv
