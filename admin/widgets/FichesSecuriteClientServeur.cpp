/*
 * Builds two security screens, one for the address rules and one for the connected stations, and
 * files their makers by class name. On the first, a click or a typed address goes to the
 * presenter, and the controls are then set again from its answers, so it holds the state and the
 * widgets only show it. FSynchronisation marks the time when the code itself moves those controls,
 * and their handlers return at once while it is set. The second loads a text from the
 * administration into its panel, sorts it and redraws. In both, the grids hold only row counts:
 * the cells are looked up in the presenter or panel each time they are drawn.
 */
#include "admin/widgets/FichesSecuriteClientServeur.h"

#include "admin/widgets/ControlesPlaces.h"
#include "lists/model/Canvas.h"
#include "lists/widgets/KXSkinListe.h"
#include "network/I_Serveur.h"
#include "platform/graphique/CouleursSysteme.h"
#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXGroupBox.h"
#include "skin/widgets/KXLabel.h"
#include "skin/widgets/KXPanelTitre.h"
#include "skin/widgets/KXPuceTitre.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "skin/widgets/Saisies.h"

namespace orv {

namespace {

constexpr int LongueurMaxAdresseSecurite = 15;
constexpr int LargeurColonneSecurite = 100;

TColor CouleurPlageSecurite(TypeCouleurPlageSecurite ACouleur)
{
    switch (ACouleur) {
    case TypeCouleurPlageSecurite::Vert: return clGreen;
    case TypeCouleurPlageSecurite::Bleu: return clBlue;
    case TypeCouleurPlageSecurite::Rouge: return clRed;
    case TypeCouleurPlageSecurite::Gris: return clGray;
    }
    // Reached only by a value outside the four enumerators; the switch has no default, so a
    // compiler can warn when a new one is left out.
    return clGray;
}

// Draws one cell's text on the list's own canvas, then puts the font and the text colour back.
// Other cells are drawn on the same canvas, and a bold or a red left behind would carry over to
// them.
void DessinerCelluleSecurite(TZubStringList& L, QRect& ARect, const QString& ATexte, TColor ACouleur, bool AGras,
                             bool AItalique = false, uint32_t AFormat = DT_LEFT)
{
    TCanvas& c = *L.GetCanvasDessin();
    const QFont avant = c.Font;
    const TColor couleur = c.CouleurPolice;
    c.Font.setBold(AGras);
    c.Font.setItalic(AItalique);
    c.CouleurPolice = ACouleur;
    DessinerTexteMarge(c, ARect, 3, 3, ATexte, AFormat);
    c.Font = avant;
    c.CouleurPolice = couleur;
}

} // namespace

// Controls are built first with FSynchronisation set, then the presenter receives the visible
// groups and the settings in force, and Actualiser makes the first display. The group boxes have
// to exist before their lists, which are created as their children.
TFicheParametreSecuriteClientServeur::TFicheParametreSecuriteClientServeur(
    QWidget* AParent, const Ref<IServeur>& AServeur, const Ref<IAdminParametresSecuriteClientServeur>& AAdministration,
    TKXbsSkinData* ASkinData)
    : TKXSkinFrame(AParent, ASkinData), FPresentateur(AAdministration), FServeur(AServeur)
{
    setObjectName(QStringLiteral("TFicheParametreSecuriteClientServeur"));
    resize(790, 560);
    // Held until the settings are read, so that a control changed while it is being built cannot
    // write its starting value into the presenter.
    FSynchronisation = true;
    FTitre = new TKXSkinPanelTitre(this);
    FTitre->setObjectName(QStringLiteral("ZubPanelTitre"));
    FTitre->SetCaption(FicheParametreSecuriteClientServeur_RS_Titre());
    FTitre->setGeometry(0, 0, 790, 22);

    FGroupeNiveau = ControleTitrePlace<TKXSkinGroupBox>(this, QStringLiteral("GroupBoxNiveauSecurite"),
                                                        FicheParametreSecuriteClientServeur_RS_ControleAdresses(),
                                                        QRect(8, 28, 774, 118));
    FCurseur = new TKXbsSkinSlider(Qt::Horizontal, FGroupeNiveau);
    FCurseur->setObjectName(QStringLiteral("TrackBarNiveauSecurite"));
    FCurseur->setRange(TPresentateurParametresSecurite::NiveauMinimum, TPresentateurParametresSecurite::NiveauMaximum);
    FCurseur->setSingleStep(1);
    // Qt's default page step is 10, which would throw a click beside the handle to the end of so
    // short a range; with 1, it moves one level.
    FCurseur->setPageStep(1);
    FCurseur->setTickPosition(QSlider::TicksBelow);
    FCurseur->setGeometry(16, 26, 232, 24);
    const QString nomsNiveaux[] = {
        QStringLiteral("ZubPanelTexteNiveauDesactive"), QStringLiteral("ZubPanelTexteNiveauFaible"),
        QStringLiteral("ZubPanelTexteNiveauMoyen"), QStringLiteral("ZubPanelTexteNiveauEleve")};
    const QString textesNiveaux[] = {
        FicheParametreSecuriteClientServeur_RS_Desactive(), FicheParametreSecuriteClientServeur_RS_Faible(),
        FicheParametreSecuriteClientServeur_RS_Moyen(), FicheParametreSecuriteClientServeur_RS_Eleve()};
    // The 70 pixel labels are 72 apart and start at -4, so their centres fall at 31, 103, 175 and
    // 247, spread along the slider, which runs from 16 to 248.
    for (size_t i = 0; i < FNomsNiveaux.size(); ++i) {
        FNomsNiveaux[i] =
            LibelleArial8(FGroupeNiveau, nomsNiveaux[i], textesNiveaux[i], QRect(int(i) * 72 - 4, 54, 70, 16));
        FNomsNiveaux[i]->setAlignment(Qt::AlignCenter);
    }
    // Created without text, like the three lines below it: AfficherNiveau fills them from the
    // current level.
    FTitreNiveau = LibelleArial8(FGroupeNiveau, QStringLiteral("LabelTitreTexteNiveauSecurite"), QString(),
                                 QRect(280, 22, 490, 16), true);
    // The controller connection screen's words: the same reason, under the slider it disables.
    FCommentaireActif =
        LibelleArial8(FGroupeNiveau, QStringLiteral("LabelCommentaire"),
                      FicheParametreSecuriteClientServeur_RS_ControleurActif(), QRect(8, 76, 264, 34), true);
    FCommentaireActif->setWordWrap(true);
    // MettreAJour shows it whenever the presenter is read-only, and hides it again afterwards.
    FCommentaireActif->hide();
    const QString nomsLignes[] = {QStringLiteral("LabelProtectionDesIdentifiants"),
                                  QStringLiteral("LabeljournalisationSaturation"),
                                  QStringLiteral("LabelLimitationDuNombreDeTentative")};
    for (size_t i = 0; i < FLignesNiveau.size(); ++i) {
        FLignesNiveau[i] =
            LibelleArial8(FGroupeNiveau, nomsLignes[i], QString(), QRect(280, 42 + int(i) * 22, 490, 20));
        FLignesNiveau[i]->setWordWrap(false);
    }
    // The slider is also the context object, so the connection ends with it. After the choice,
    // MettreAJour sets the slider from the presenter, and what stays on screen is the level the
    // presenter kept, whatever was asked for.
    QObject::connect(FCurseur, &QSlider::valueChanged, FCurseur, [this](int AValeur) {
        if (FSynchronisation)
            return;
        FPresentateur.ChoisirNiveau(AValeur);
        MettreAJour();
    });

    FGroupePrivilegiees = ControleTitrePlace<TKXSkinGroupBox>(
        this, QStringLiteral("GroupBoxPrivilegiees"), FicheParametreSecuriteClientServeur_RS_AdressesPrivilegiees(),
        QRect(8, 152, 244, 196));
    // The enumerator is the index in FListes. ActualiserListes converts the index back into a list
    // type, so each list has to sit at its own enumerator's place.
    FListes[size_t(TypeListeSecurite::Privilegiees)] =
        CreerListe(FGroupePrivilegiees, QStringLiteral("ZubStringListAdressesPrivilegieesClient"),
                   TypeListeSecurite::Privilegiees);
    FListes[size_t(TypeListeSecurite::Privilegiees)]->setGeometry(8, 24, 228, 164);

    FGroupeControlees = ControleTitrePlace<TKXSkinGroupBox>(this, QStringLiteral("GroupBoxAddressesControlees"),
                                                            FicheParametreSecuriteClientServeur_RS_AdressesControlees(),
                                                            QRect(258, 152, 244, 196));
    FParInterdiction = new TKXSkinRadioButton(FGroupeControlees);
    FParInterdiction->setObjectName(QStringLiteral("RadioButtonadresseinterdiction"));
    FParInterdiction->SetCaption(FicheParametreSecuriteClientServeur_RS_ParInterdiction());
    FParInterdiction->setGeometry(10, 22, 226, 17);
    FParAutorisation = new TKXSkinRadioButton(FGroupeControlees);
    FParAutorisation->setObjectName(QStringLiteral("RadioButtonadresseautorisation"));
    FParAutorisation->SetCaption(FicheParametreSecuriteClientServeur_RS_ParAutorisation());
    FParAutorisation->setGeometry(10, 40, 226, 17);
    // One handler serves both buttons. A click that leaves its button unchecked is ignored, so
    // only the button now chosen sets the mode: true for FParInterdiction, false for the other.
    for (TKXSkinRadioButton* r : {FParInterdiction, FParAutorisation})
        r->OnClick = [this, r](QObject*) {
            if (FSynchronisation || !r->Checked())
                return;
            FPresentateur.ChoisirParInterdiction(r == FParInterdiction);
            MettreAJour();
        };
    FListes[size_t(TypeListeSecurite::Controlees)] = CreerListe(
        FGroupeControlees, QStringLiteral("ZubStringListAdresseInterditeCLient"), TypeListeSecurite::Controlees);
    FListes[size_t(TypeListeSecurite::Controlees)]->setGeometry(8, 62, 228, 126);

    const QString nomsGroupes[] = {QStringLiteral("GroupBoxAdresseServeur"),
                                   QStringLiteral("GroupBoxadresseorventanet")};
    const QRect placesGroupes[] = {QRect(508, 152, 244, 300), QRect(8, 356, 494, 196)};
    // The position g is also the TypeGroupeFiltrage value given to the presenter, so the names,
    // the places and the enumeration have to keep the same order. Below, index 0 is filled as the
    // server group and index 1 as the net group.
    for (size_t g = 0; g < FGroupesFiltrage.size(); ++g) {
        auto* boite = new TKXSkinCheckBoxGroupBox(this);
        boite->setObjectName(nomsGroupes[g]);
        boite->SetCaption(FicheParametreSecuriteClientServeur_RS_FiltrageApplications());
        boite->setGeometry(placesGroupes[g]);
        // The handler captures the box and g by value, since both are gone from scope when the
        // click comes. The new state is read from the box itself.
        boite->SetOnCBClick([this, boite, g](QObject*) {
            if (FSynchronisation)
                return;
            FPresentateur.CocherGroupe(TypeGroupeFiltrage(g), boite->CBChecked());
            MettreAJour();
        });
        FGroupesFiltrage[g] = boite;
    }
    TKXSkinCheckBoxGroupBox* serveur = FGroupesFiltrage[0];
    ControleTitrePlace<TKXSkinPuceTitre>(serveur, QStringLiteral("LabelAutoriserserveur"),
                                         FicheParametreSecuriteClientServeur_RS_ConnecterServeur(),
                                         QRect(8, 24, 228, 16));
    FListes[size_t(TypeListeSecurite::Serveur)] =
        CreerListe(serveur, QStringLiteral("ZubStringListSaisissezIPPosteServeur"), TypeListeSecurite::Serveur);
    FListes[size_t(TypeListeSecurite::Serveur)]->setGeometry(8, 42, 228, 160);
    ControleTitrePlace<TKXSkinPuceTitre>(
        serveur, QStringLiteral("Labelinterdirecesadressespour"),
        FicheParametreSecuriteClientServeur_RS_InterdireAdresses() + QStringLiteral(" :"), QRect(8, 208, 228, 16));
    TKXSkinCheckBoxGroupBox* net = FGroupesFiltrage[1];
    ControleTitrePlace<TKXSkinPuceTitre>(net, QStringLiteral("Labelautoriserorventanet"),
                                         FicheParametreSecuriteClientServeur_RS_ConnecterNet(), QRect(8, 24, 236, 16));
    FListes[size_t(TypeListeSecurite::Net)] =
        CreerListe(net, QStringLiteral("ZubStringListSaisissezIPPosteNet"), TypeListeSecurite::Net);
    FListes[size_t(TypeListeSecurite::Net)]->setGeometry(8, 42, 236, 120);
    ControleTitrePlace<TKXSkinPuceTitre>(net, QStringLiteral("Labelautoriserserviceweb"),
                                         FicheParametreSecuriteClientServeur_RS_ConnecterServiceWeb(),
                                         QRect(250, 24, 236, 16));
    FListes[size_t(TypeListeSecurite::ServiceWeb)] =
        CreerListe(net, QStringLiteral("ZubStringListSaisissezIPPosteServiceweb"), TypeListeSecurite::ServiceWeb);
    FListes[size_t(TypeListeSecurite::ServiceWeb)]->setGeometry(250, 42, 236, 120);
    // Boxes 0 to 2 are stacked in the server group, at heights 228, 248 and 268. From 3 on they
    // sit side by side in the net group: 3 at x = 20, 4 at 20 + 242 = 262. The index is also the
    // TypeCaseSecurite value, so a reordered table would tie a caption to another rule.
    for (size_t i = 0; i < NombreCasesSecurite; ++i) {
        const TypeCaseRegleSecurite& d = CasesReglesSecurite()[i];
        const bool dansServeur = i < 3;
        auto* c = new TKXSkinCheckBox(dansServeur ? static_cast<QWidget*>(serveur) : net);
        c->setObjectName(QString::fromUtf16(d.Nom));
        c->SetCaption(QString::fromUtf16(d.Texte));
        c->setGeometry(dansServeur ? QRect(20, 228 + int(i) * 20, 200, 17)
                                   : QRect(20 + int(i - 3) * 242, 170, 200, 17));
        c->OnClick = [this, c, i](QObject*) {
            if (FSynchronisation)
                return;
            FPresentateur.CocherCase(TypeCaseSecurite(i), c->Checked());
            MettreAJour();
        };
        FCases[i] = c;
    }
    // Hidden, yet fully built: MettreAJour and ActualiserListes go through all the groups, lists
    // and boxes without testing for null. It has to be hidden before the loop below, which tells
    // the presenter which groups can be seen.
    net->hide();

    // A box of a frame not shown yet is not visible: whether it is hidden is what counts.
    for (size_t g = 0; g < FGroupesFiltrage.size(); ++g)
        FPresentateur.SetGroupeVisible(TypeGroupeFiltrage(g), !FGroupesFiltrage[g]->isHidden());
    // Only the presenter changes here; the controls keep their starting state until Actualiser
    // copies the settings into them.
    FPresentateur.LireParametres(FPresentateur.TexteEnVigueur());
    FSynchronisation = false;
    Actualiser();
}

// Makes one address list with its two columns, the start and the end of a range. The small
// factories below return the callbacks for either column, AColonneA being true for the second. The
// callbacks keep this and AListe and question the presenter at each call, so they need no update
// when the rules change.
TKXSkinListe* TFicheParametreSecuriteClientServeur::CreerListe(QWidget* AParent, const QString& ANom,
                                                               TypeListeSecurite AListe)
{
    auto* liste = new TKXSkinListe(AParent);
    liste->setObjectName(ANom);
    TZubStringList& l = liste->Liste();
    l.SetZubOptions(AvecCreation | AvecSuppression);
    // Row 0 carries the titles and the other fixed row is the one where a new address is typed,
    // which is why the title callback tests for row 0.
    l.SetFixedRows(2);
    l.SetFixedCols(0);
    l.LibelleCreationCourt = FicheParametreSecuriteClientServeur_RS_NouvelleAdresse();
    l.LibelleCreationLong = FicheParametreSecuriteClientServeur_RS_NouvelleAdresse();
    const auto cellule = [this, AListe](bool AColonneA) {
        return [this, AListe, AColonneA](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            const std::vector<size_t> lignes = FPresentateur.LignesListe(AListe);
            const int32_t ligne = L.LigneDonnee(ARow);
            // LigneDonnee counts data rows from 1, and LignesListe gives positions in Regles(), so
            // two steps are needed: data row 3 reads lignes[2], and that value picks the rule. A
            // row outside the list is left blank, which covers a redraw that comes before the row
            // count has caught up with the rules.
            if (ligne < 1 || size_t(ligne) > lignes.size())
                return;
            const TypeEnregistrementParametreSecuriteClientServeur& r =
                FPresentateur.Regles()[lignes[size_t(ligne - 1)]];
            DessinerCelluleSecurite(L, ARect, AColonneA ? r.IP2 : r.IP1,
                                    CouleurPlageSecurite(FPresentateur.CouleurListe(AListe)), true);
        };
    };
    const auto creation = [this, AListe](bool AColonneA) {
        return [this, AListe, AColonneA](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
            // The prompt is drawn in the first column only, as a new range starts there. When the
            // lists cannot be changed the row stays blank, though it still takes its place.
            if (!AColonneA && FPresentateur.ListesModifiables())
                DessinerCelluleSecurite(L, ARect, FPresentateur.TexteCreation(AListe), TColor{0}, true);
        };
    };
    const auto titre = [](const QString& ATitre) {
        return [ATitre](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            if (ARow == 0)
                DessinerTitreGrasListe(L, ARect, ATitre);
        };
    };
    const auto edition = [this, liste, AListe](bool AColonneA) {
        return [this, liste, AListe, AColonneA](TZubStringList& L, int32_t ACol, int32_t ARow,
                                                TypeToucheDeValidation& ATouche, bool& AContinuer) {
            // Set first, so that each early return below ends the entry.
            AContinuer = false;
            // Only the creation row can be typed in. An existing range is changed by deleting it
            // and entering it again.
            if (!L.EstLigneCreation(ARow))
                return;
            // The second column opens on the address the presenter holds as pending, the first one
            // empty.
            QString texte = AColonneA ? FPresentateur.PremiereAdresseEnAttente(AListe) : QString();
            if (!SaisirDansCelluleListe(liste->Grille(), ACol, ARow, LongueurMaxAdresseSecurite, true, true,
                                        FiltreToucheRetour, ATouche, texte))
                return;
            // The presenter judges the text. Entry goes on only after an accepted first address,
            // when the second is still to come. Once a range is added the row counts have changed
            // and the lists are refreshed in full; after any other result the count is the same
            // and a redraw of this list is enough.
            const TypeResultatSaisieAdresse resultat = FPresentateur.SaisirAdresse(AListe, AColonneA, texte);
            AContinuer = resultat == TypeResultatSaisieAdresse::PremiereAdresse;
            if (resultat == TypeResultatSaisieAdresse::Ajoutee)
                ActualiserListes();
            else
                L.InvaliderListe();
        };
    };
    // The flag given to the factories ties each column to its end of the range: false reads IP1
    // and enters the first address, true reads IP2 and enters the second.
    const int32_t de =
        l.AjouterColonne(QStringLiteral("ColIp1"), LargeurColonneSecurite, QString(), edition(false), cellule(false),
                         creation(false), titre(FicheParametreSecuriteClientServeur_RS_De()));
    const int32_t a =
        l.AjouterColonne(QStringLiteral("ColIp2"), LargeurColonneSecurite, QString(), edition(true), cellule(true),
                         creation(true), titre(FicheParametreSecuriteClientServeur_RS_A()));
    // The start is edited before the end, the same order in which AjouterPlage hands the two
    // addresses to SaisirAdresse.
    l.SetOrdreEdition(de, 1);
    l.SetOrdreEdition(a, 2);
    // Deletes the first selected row only; with none selected there is no row number to turn into
    // an index. Row 1 becomes index 0, a position within this list and not in Regles(). The
    // selection is dropped only if the presenter did delete, as the same row number would then
    // stand for another range; after a refusal it stays.
    l.SurSuppression = [this, AListe](TZubCustomAbstractList& L) {
        if (L.NombreLignesSelectionnees() == 0)
            return;
        // The selection counts its rows from 1.
        if (FPresentateur.Supprimer(AListe, size_t(L.GetLigneSelectionnee(1)) - 1))
            L.ToutDeselectionner();
        ActualiserListes();
    };
    return liste;
}

// Adds a range by the same two steps as typing it in the grid. The && stops after a first address
// that is not accepted, so the second is then never sent. The lists are refreshed even on failure,
// because the first step alone can change what the creation row shows.
bool TFicheParametreSecuriteClientServeur::AjouterPlage(TypeListeSecurite AListe, const QString& ADe, const QString& AA)
{
    const bool ajoutee =
        FPresentateur.SaisirAdresse(AListe, false, ADe) == TypeResultatSaisieAdresse::PremiereAdresse &&
        FPresentateur.SaisirAdresse(AListe, true, AA) == TypeResultatSaisieAdresse::Ajoutee;
    ActualiserListes();
    return ajoutee;
}

void TFicheParametreSecuriteClientServeur::Actualiser()
{
    // An active server makes the screen read-only. Without a server the screen stays open to
    // changes.
    FPresentateur.SetLectureSeule(FServeur && FServeur->GetActif());
    MettreAJour();
}

// Shows the level in words: its title, its three lines and the name picked out under the slider.
// It writes labels only, so it needs no FSynchronisation.
void TFicheParametreSecuriteClientServeur::AfficherNiveau()
{
    const int32_t niveau = FPresentateur.Niveau();
    const TypeTextesNiveauSecurite textes = TextesNiveauSecurite(niveau);
    FTitreNiveau->setText(textes.Titre);
    FLignesNiveau[0]->setText(QStringLiteral("- ") + textes.Identifiants);
    FLignesNiveau[1]->setText(QStringLiteral("- ") + textes.Journal);
    FLignesNiveau[2]->setText(QStringLiteral("- ") + textes.Saturation);
    for (size_t i = 0; i < FNomsNiveaux.size(); ++i) {
        QFont f = FNomsNiveaux[i]->font();
        // Levels count from 1 and the labels from 0: level 3 puts label 2, the medium one, in
        // bold, and the others go back to normal weight.
        f.setBold(int32_t(i) + 1 == niveau);
        FNomsNiveaux[i]->setFont(f);
    }
    // "Désactivé" in red at level 1 only.
    FNomsNiveaux[0]->setStyleSheet(niveau == 1 ? QStringLiteral("color: #FF0000;") : QStringLiteral("color: #000000;"));
}

// Copies the presenter's whole state into the controls, and is called after each choice because
// one choice can alter several of them. The flag is plain, not counted: it is always down on
// return, so a caller cannot keep it up across this call.
void TFicheParametreSecuriteClientServeur::MettreAJour()
{
    FSynchronisation = true;
    const bool saisie = !FPresentateur.LectureSeule();
    // QSlider emits valueChanged when the value differs. Without the flag, that would send the
    // level back to the presenter and enter this method again.
    FCurseur->setValue(FPresentateur.Niveau());
    FCurseur->setEnabled(saisie);
    FCommentaireActif->setVisible(!saisie);
    // Both buttons are set from the one answer, as opposites, so exactly one of them is checked.
    FParInterdiction->SetCheckedSansClic(FPresentateur.ParInterdiction());
    FParAutorisation->SetCheckedSansClic(!FPresentateur.ParInterdiction());
    for (TKXSkinRadioButton* r : {FParInterdiction, FParAutorisation})
        r->setEnabled(saisie);
    for (size_t g = 0; g < FGroupesFiltrage.size(); ++g) {
        FGroupesFiltrage[g]->SetCBChecked(FPresentateur.GroupeCoche(TypeGroupeFiltrage(g)));
        FGroupesFiltrage[g]->setEnabled(saisie);
    }
    FGroupePrivilegiees->setEnabled(saisie);
    FGroupeControlees->setEnabled(saisie);
    // The boxes are enabled by CasesActives and not by saisie as the groups are: the presenter has
    // a separate answer for them.
    for (size_t i = 0; i < NombreCasesSecurite; ++i) {
        FCases[i]->SetCheckedSansClic(FPresentateur.CaseCochee(TypeCaseSecurite(i)));
        FCases[i]->setEnabled(FPresentateur.CasesActives());
    }
    // Lowered before the last two calls, which touch only labels and lists; none of the list
    // callbacks looks at it.
    FSynchronisation = false;
    AfficherNiveau();
    ActualiserListes();
}

// Brings the options, the enabled state and the row count of each list in line with the presenter.
// To be called after any change to the rules, since the grids keep no copy and would go on showing
// the old number of rows.
void TFicheParametreSecuriteClientServeur::ActualiserListes()
{
    for (size_t i = 0; i < NombreListesSecurite; ++i) {
        const auto liste = TypeListeSecurite(i);
        TZubStringList& l = FListes[i]->Liste();
        // The creation row stays as a fixed row: read-only only takes creation and deletion away.
        l.SetZubOptions(FPresentateur.ListesModifiables() ? (AvecCreation | AvecSuppression) : 0);
        // The state is set on both the list and the widget around it, so the two agree.
        l.Enabled = FPresentateur.ListeActive(liste);
        FListes[i]->setEnabled(l.Enabled);
        l.SetNombreLignes(int32_t(FPresentateur.LignesListe(liste).size()), 1, 0);
        // A redraw is asked for even when the count is the same, since the addresses or their
        // colour may have changed.
        l.InvaliderListe();
    }
}

// Builds the station list on the left and the saturation list on the right, both for reading only,
// then loads them through Rafraichir. The callbacks read FPanneau at each drawing, so a reload
// needs no new columns.
TFichePanneauControleSecuriteClientServeur::TFichePanneauControleSecuriteClientServeur(
    QWidget* AParent, const Ref<IAdminParametresSecuriteClientServeur>& AAdministration, TKXbsSkinData* ASkinData)
    : TKXSkinFrame(AParent, ASkinData), FAdministration(AAdministration)
{
    setObjectName(QStringLiteral("TFichePanneauControleSecuriteClientServeur"));
    resize(620, 520);
    FRappel = LibelleArial8(this, QStringLiteral("LabelRappelNiveauSecurite"), QString(), QRect(8, 6, 600, 16), true);
    LibelleArial8(this, QStringLiteral("LabelIPPosteConnecte"), FichePanneauControleSecurite_RS_AdressesConnectees(),
                  QRect(8, 28, 340, 16), true);
    FErreur = LibelleArial8(this, QStringLiteral("LabelErreurSurveillance"), QString(), QRect(8, 476, 600, 34));
    FErreur->setStyleSheet(QStringLiteral("color: #FF0000;"));
    FTitrePostes = new TKXSkinPanelTitre(this);
    FTitrePostes->setObjectName(QStringLiteral("LabelDerniereConnexion"));
    FTitrePostes->setGeometry(8, 48, 340, 22);

    FListePostes = new TKXSkinListe(this);
    FListePostes->setObjectName(QStringLiteral("ZubSortedStringListIPPosteConnecte"));
    FListePostes->setGeometry(8, 72, 340, 400);
    TZubStringList& l = FListePostes->Liste();
    // No options: stations can be neither added nor deleted here. The single fixed row holds the
    // titles, so the title callback below has no row to test.
    l.SetZubOptions(0);
    l.SetFixedRows(1);
    l.SetFixedCols(0);
    l.ShowHint = true;
    const auto titre = [](const QString& ATitre) {
        return [ATitre](TZubStringList& L, int32_t, int32_t, QRect& ARect, TListZubDrawState) {
            DessinerTitreGrasListe(L, ARect, ATitre);
        };
    };
    // Finds the station behind a grid row through Lignes(), which gives the display order as
    // positions in Postes(). It returns null for a row outside the list, and the callers then draw
    // nothing. They use the pointer for one cell and do not keep it. The columns copy this lambda,
    // which holds only this, so it outlives the constructor.
    const auto poste = [this](TZubStringList& L, int32_t ARow) -> const TypePointeurAffichageIPPosteConnecte* {
        const std::vector<size_t> lignes = FPanneau.Lignes();
        const int32_t ligne = L.LigneDonnee(ARow);
        return ligne >= 1 && size_t(ligne) <= lignes.size() ? &FPanneau.Postes()[lignes[size_t(ligne - 1)]] : nullptr;
    };
    l.AjouterColonne(
        QString::fromUtf16(ColonnesPostesConnectes[0]), 80, QString(), {},
        [poste](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            if (const auto* p = poste(L, ARow))
                DessinerCelluleSecurite(L, ARect, TPanneauControleSecurite::TexteHeure(*p), TColor{0}, false, false,
                                        DT_CENTER);
        },
        {}, titre(FichePanneauControleSecurite_RS_Heure()));
    l.AjouterColonne(
        QString::fromUtf16(ColonnesPostesConnectes[1]), 130, FichePanneauControleSecurite_RS_AdresseIp(), {},
        [this](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            // This column repeats the row lookup instead of using poste, because TexteAdressePoste
            // wants the station's position and not a pointer to it.
            const std::vector<size_t> lignes = FPanneau.Lignes();
            const int32_t ligne = L.LigneDonnee(ARow);
            if (ligne < 1 || size_t(ligne) > lignes.size())
                return;
            const TypeTexteAdressePoste t = FPanneau.TexteAdressePoste(lignes[size_t(ligne - 1)]);
            DessinerCelluleSecurite(L, ARect, t.Texte, TColor{0}, t.Gras, t.Italique);
        },
        {}, titre(FichePanneauControleSecurite_RS_Ip()));
    l.AjouterColonne(
        QString::fromUtf16(ColonnesPostesConnectes[2]), 40, FichePanneauControleSecurite_RS_EtatIndice(), {},
        [poste](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            const auto* p = poste(L, ARow);
            // A station that is not on the black list keeps an empty cell.
            if (!p || !p->EnBlackListe)
                return;
            TCanvas& c = *L.GetCanvasDessin();
            // The background is filled first, since filling after the text would cover it.
            c.CouleurPinceau = clRed;
            c.FillRect(ARect);
            DessinerCelluleSecurite(L, ARect, QStringLiteral("S"), TColor{0xFFFFFF}, true, false, DT_CENTER);
        },
        {}, titre(FichePanneauControleSecurite_RS_Etat()));
    l.AjouterColonne(
        QString::fromUtf16(ColonnesPostesConnectes[3]), 80, FichePanneauControleSecurite_RS_NbSuspensionsIndice(), {},
        [poste](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            const auto* p = poste(L, ARow);
            // A count of zero is left blank, so the red figures stand out.
            if (p && p->NombreSuspension != 0)
                DessinerCelluleSecurite(L, ARect, QString::number(p->NombreSuspension), clRed, true, false, DT_CENTER);
        },
        {}, titre(FichePanneauControleSecurite_RS_NbSuspensions()));
    // One sort key, which starts on the first column. Rafraichir, at the end of the constructor,
    // runs the first sort.
    FListePostes->SetNombreTris(1);
    FListePostes->SetNomColParNumTri(1, QString::fromUtf16(ColonnesPostesConnectes[0]));
    FListePostes->SurTrierColonnes = [this](TKXSkinListe&, TypeTrisChanges) { SurTri(); };

    auto* titreSaturations = new TKXSkinPanelTitre(this);
    titreSaturations->setObjectName(QStringLiteral("Labeltitredernieresaturation"));
    FListeSaturations = new TKXSkinListe(this);
    FListeSaturations->setObjectName(QStringLiteral("ZubStringListSaturation"));
    FListeSaturations->setGeometry(356, 72, 256, 360);
    // The title takes two lines in its 256 pixels: the list starts below it, its foot where it was.
    titreSaturations->SurHauteurChange = [this](QWidget* ATitre, int, int) {
        // QRect's bottom is the last row inside, top + height - 1. For a title at 48 and 22 high
        // it is 69, so the list starts at 72 and is 432 - 72 = 360 high. At 36 high it is 83: the
        // list starts at 86 with 346, and its foot is still at 432.
        const int haut = ATitre->geometry().bottom() + 3;
        FListeSaturations->setGeometry(356, haut, 256, 432 - haut);
    };
    // Given once the handler is in place and the list exists, so that a change of height caused by
    // the caption or the geometry already moves the list.
    titreSaturations->SetCaption(FichePanneauControleSecurite_RS_DernieresSaturations());
    titreSaturations->setGeometry(356, 48, 256, 22);
    TZubStringList& s = FListeSaturations->Liste();
    s.SetZubOptions(0);
    s.SetFixedRows(1);
    s.SetFixedCols(0);
    // Makes the callback for either column: both show the same moment, as a time when AHeure is
    // true and as a date otherwise. Rows count from 1 here too, so row 1 reads saturations[0].
    const auto saturation = [this](bool AHeure) {
        return [this, AHeure](TZubStringList& L, int32_t, int32_t ARow, QRect& ARect, TListZubDrawState) {
            const std::vector<QDateTime> saturations = FPanneau.Saturations();
            const int32_t ligne = L.LigneDonnee(ARow);
            if (ligne < 1 || size_t(ligne) > saturations.size())
                return;
            const QDateTime& m = saturations[size_t(ligne - 1)];
            DessinerCelluleSecurite(L, ARect,
                                    AHeure ? TPanneauControleSecurite::TexteHeureSaturation(m)
                                           : TPanneauControleSecurite::TexteDate(m),
                                    TColor{0}, true, false, DT_CENTER);
        };
    };
    s.AjouterColonne(QStringLiteral("ColSaturationDate"), 100, QString(), {}, saturation(false), {},
                     titre(FichePanneauControleSecurite_RS_Date()));
    s.AjouterColonne(QStringLiteral("ColSaturationHeure"), 100, QString(), {}, saturation(true), {},
                     titre(FichePanneauControleSecurite_RS_Heure()));

    FRafraichir = new TKXbsSkinButton(this);
    FRafraichir->setObjectName(QStringLiteral("ZubSpeedButtonRafraichir"));
    FRafraichir->SetCaption(FichePanneauControleSecurite_RS_Rafraichir());
    FRafraichir->setGeometry(356, 440, 110, 24);
    FRafraichir->OnClick = [this](QObject*) { Rafraichir(); };

    // Kept for Actualiser, which works from this stored level. Without an administration it is 0.
    FNiveau = FAdministration ? FAdministration->GetNiveauSecurite() : 0;
    Rafraichir();
    Actualiser();
}

// Updates only the reminder and the title above the stations. Loading the surveillance data again
// is left to Rafraichir.
void TFichePanneauControleSecuriteClientServeur::Actualiser()
{
    const TypeRappelNiveauSecurite r = RappelNiveauSecurite(FNiveau);
    // Another level leaves both texts as they are.
    if (r.Rappel.isEmpty())
        return;
    FRappel->setText(r.Rappel);
    FTitrePostes->SetCaption(r.TitreConnexions);
}

// Loads the surveillance text, or an empty one when there is no administration. The error line is
// replaced by what this load reports, and SurTri then puts the new stations in the chosen order
// and refreshes both lists.
void TFichePanneauControleSecuriteClientServeur::Rafraichir()
{
    FPanneau.Charger(FAdministration ? FAdministration->GetInfosSurveillance() : QString());
    FErreur->setText(FPanneau.Erreur());
    SurTri();
}

// Does from code what a change of sort column does in the grid: it names the column as the first
// key, then runs SurTri itself.
void TFichePanneauControleSecuriteClientServeur::TrierPar(const QString& AColonne)
{
    FListePostes->SetNomColParNumTri(1, AColonne);
    SurTri();
}

// Turns the grid's sort column into the panel's sort mode. The panel does the ordering, and the
// grid only names the column.
void TFichePanneauControleSecuriteClientServeur::SurTri()
{
    const int32_t mode = ModeTriDeColonne(FListePostes->GetNomColParNumTri(1));
    FPanneau.SetModeTri(mode);
    // With mode 0 the key goes back to the first column, so the grid does not go on naming the
    // column it was given.
    if (mode == 0)
        FListePostes->SetNomColParNumTri(1, QString::fromUtf16(ColonnesPostesConnectes[0]));
    ActualiserListes();
}

// The counts come from the panel, so this has to follow each load or sort. The station cells go
// through Lignes() for their order, and a new order with the same count still needs the redraw.
void TFichePanneauControleSecuriteClientServeur::ActualiserListes()
{
    FListePostes->Liste().SetNombreLignes(int32_t(FPanneau.Postes().size()), 1, 0);
    FListePostes->Liste().InvaliderListe();
    FListeSaturations->Liste().SetNombreLignes(int32_t(FPanneau.Saturations().size()), 1, 0);
    FListeSaturations->Liste().InvaliderListe();
}

// Files both makers. The administration is fetched inside them, each time a screen is created, so
// it need not exist yet when this runs. The server in the context may be null, which the settings
// screen accepts.
void InitialiserFichesSecuriteClientServeur()
{
    EnregistrerFicheAffichage(
        QStringLiteral("TFicheParametreSecuriteClientServeur"), [](const TContexteFiche& AContexte) {
            return static_cast<QWidget*>(new TFicheParametreSecuriteClientServeur(
                AContexte.Parent, Ref<IServeur>(AContexte.Serveur), GetAdminParametresSecuriteClientServeur()));
        });
    EnregistrerFicheAffichage(QStringLiteral("TFichePanneauControleSecuriteClientServeur"),
                              [](const TContexteFiche& AContexte) {
                                  return static_cast<QWidget*>(new TFichePanneauControleSecuriteClientServeur(
                                      AContexte.Parent, GetAdminParametresSecuriteClientServeur()));
                              });
}

// The names have to match those filed above letter for letter: removing an unknown name does
// nothing, and the maker would stay in the table unnoticed.
void FinaliserFichesSecuriteClientServeur()
{
    RetirerFicheAffichage(QStringLiteral("TFicheParametreSecuriteClientServeur"));
    RetirerFicheAffichage(QStringLiteral("TFichePanneauControleSecuriteClientServeur"));
}

} // namespace orv
