/*
 * Turns plain values into the decisions behind dialogs and message boxes, so the widgets only
 * apply the results. Button sets become a row width and button positions, and the geometry
 * functions convert between frame, client and screen coordinates with one shared height
 * supplement. TFileMessages is the stateful part: FFile holds the waiting boxes, FAffiches the
 * stack of those inside their modal loop, and Executer, Vider and Reprendre move boxes from one to
 * the other, often re-entrantly. The help-file functions form a reader and a writer over the same
 * name tables, so what EcrireEnteteAide stores, LireEnteteAide reads back.
 */
#include "skin/model/ReglesDialogues.h"

#include <QRegularExpression>
#include <algorithm>

namespace orv {

namespace {
using enum TKXBDBouton;
} // namespace

// ---- Row buttons ---------------------------------------------------------------------------

int ResultatModalBouton(TKXBDBouton ABouton)
{
    // Valider, Fermer and Exporter share the result 1, so a caller cannot tell them apart by it.
    // Creer and Interrompre have no case and give 0, like KXBAucun: pressing them sets no modal
    // result.
    switch (ABouton) {
    case KXBYes: return 6;
    case KXBYesToAll: return 14;
    case KXBNo: return 7;
    case KXBNoToAll: return 13;
    case KXBCancel: return 2;
    case KXBOK: return 1;
    case KXBRetry: return 4;
    case KXBFermer: return 1;
    case KXBExporter: return 1;
    default: return 0;
    }
}

QString LibelleBouton(TKXBDBouton ABouton)
{
    // KXBAucun has no caption and gives a null string. The two "pour tous" captions carry no "&",
    // hence no keyboard mnemonic.
    switch (ABouton) {
    case KXBYes: return ChainesStd_RS_Oui();
    case KXBYesToAll: return ChainesStd_RS_OuiTous();
    case KXBNo: return ChainesStd_RS_Non();
    case KXBNoToAll: return ChainesStd_RS_NonTous();
    case KXBCancel: return ChainesStd_RS_Annuler();
    case KXBOK: return ChainesStd_RS_Valider();
    case KXBRetry: return ChainesStd_RS_Reessayer();
    case KXBFermer: return ChainesStd_RS_Fermer();
    case KXBCreer: return ChainesStd_RS_Creer();
    case KXBInterrompre: return ChainesStd_RS_Interrompre();
    case KXBExporter: return ChainesStd_RS_Exporter();
    default: return QString();
    }
}

TKXBDBoutons RangeeValide(TKXBDBoutons ABoutons)
{
    // The set is passed by value, so the caller's own set keeps KXBAucun if it had it.
    ABoutons.Exclure(KXBAucun);
    return ABoutons;
}

TKXBDBouton BoutonEchappement(TKXBDBoutons ARangee)
{
    // The order of this list is the priority: a row with both No and Cancel answers Cancel.
    for (TKXBDBouton b : {KXBCancel, KXBNoToAll, KXBNo})
        if (ARangee.Contient(b))
            return b;
    return KXBFermer;
}

// ---- Geometry ------------------------------------------------------------------------------

int LargeurRangee(TKXBDBoutons ARangee, const std::array<int, NbKXBDBoutons>& ALargeurs, bool AAvecSkin)
{
    // Must come before the emptiness test: a set holding only KXBAucun has to measure 0, not the 1
    // of the starting width.
    ARangee = RangeeValide(ARangee);
    if (ARangee.Vide())
        return 0;
    // With Yes 80 wide and No 70, the row takes 1 + 82 + 72 = 155 without skin data and 1 + 80 +
    // 70 = 151 with it.
    int largeur = 1;
    // Starts at 1 because index 0 is KXBAucun; the widths are indexed by the enumeration's value.
    for (int b = 1; b < NbKXBDBoutons; ++b)
        if (ARangee.Contient(TKXBDBouton(b)))
            largeur += ALargeurs[size_t(b)] + (AAvecSkin ? 0 : 2);
    return largeur;
}

std::array<int, NbKXBDBoutons> PlacerRangee(TKXBDBoutons ARangee, const std::array<int, NbKXBDBoutons>& ALargeurs,
                                            int ALargeurPanneau, bool AAvecSkin)
{
    std::array<int, NbKXBDBoutons> left;
    left.fill(-1);
    int position = ALargeurPanneau;
    // Works from the right edge leftwards, so any spare width stays on the left. In a panel of 155
    // without skin, No (70) goes to 85, the next edge is 83 and Yes (80) goes to 3. A panel at
    // least LargeurRangee wide keeps every left positive, clear of the -1 that marks an absent
    // button.
    for (int b = NbKXBDBoutons - 1; b >= 1; --b) {
        if (!ARangee.Contient(TKXBDBouton(b)))
            continue;
        left[size_t(b)] = position - ALargeurs[size_t(b)];
        position = left[size_t(b)] - (AAvecSkin ? 0 : 2);
    }
    return left;
}

namespace {
// The height a form needs beyond its frame. TailleClienteDialogue adds it and TailleCadreDialogue
// subtracts it, which keeps the two exact inverses; a change to the layout's vertical gaps belongs
// here too. With a border of 5, a title of 30 and a row of 30 it is 10 + 34 + 34 = 78.
int SupplementHauteur(const TEntreeDialogue& AEntree)
{
    int h = 2 * AEntree.BordureClient;
    if (AEntree.AvecBarreDeTitre)
        h += AEntree.HauteurTitre + MesuresDialogue::Ecart;
    if (AEntree.HauteurRangee > 0)
        h += AEntree.HauteurRangee + MesuresDialogue::Ecart;
    return h;
}
} // namespace

QSize TailleClienteDialogue(const TEntreeDialogue& AEntree, QSize ACadre)
{
    return {ACadre.width() + 2 * AEntree.BordureClient, ACadre.height() + SupplementHauteur(AEntree)};
}

QPoint PlaceDialogueSurProprietaire(QSize ATaille, const std::optional<QRect>& AProprietaire, const QRect& AEcran)
{
    const QPoint centre = AProprietaire ? AProprietaire->center() : AEcran.center();
    QPoint coin(centre.x() - ATaille.width() / 2, centre.y() - ATaille.height() / 2);
    // QRect::right() is the last pixel inside, hence the + 1. The outer max is applied last, so
    // the left edge wins when the dialog is wider than the area. For an area from 0 to 999 and a
    // dialog 300 wide centred on 950, the corner goes from 800 back to 700.
    coin.setX(std::max(AEcran.left(), std::min(coin.x(), AEcran.right() + 1 - ATaille.width())));
    coin.setY(std::max(AEcran.top(), std::min(coin.y(), AEcran.bottom() + 1 - ATaille.height())));
    return coin;
}

QSize TailleCadreDialogue(const TEntreeDialogue& AEntree, QSize AClienteForme)
{
    return {AClienteForme.width() - 2 * AEntree.BordureClient, AClienteForme.height() - SupplementHauteur(AEntree)};
}

TDispositionDialogue DisposerDialogue(const TEntreeDialogue& AEntree, QSize AClienteForme)
{
    // Rectangles here are left, top, right, bottom, not widths and heights. With a client height
    // of 300, a title of 30 and a row of 30, the client panel runs from 38 to 270 and the row from
    // 274 to 304.
    TDispositionDialogue d;
    const int w = AClienteForme.width();
    const int h = AClienteForme.height();
    int haut = 0;
    if (AEntree.AvecBarreDeTitre) {
        d.Titre = {0, 0, w, AEntree.HauteurTitre};
        haut = AEntree.HauteurTitre + MesuresDialogue::Ecart;
    }
    if (AEntree.HauteurRangee > 0) {
        haut += MesuresDialogue::Ecart;
        // The row's top is the window's height less its own and 12: it reaches 4 pixels into the
        // bottom border, where the client area clips it.
        const int top = h + 2 * MesuresDialogue::BorderWidth - AEntree.HauteurRangee - 12;
        d.Rangee = {0, top, w, top + AEntree.HauteurRangee};
    }
    // The max keeps the bottom from rising above the top when the form is too low for its bands;
    // the panel is then empty rather than inverted.
    d.PanneauClient = {0, haut, w, std::max(haut, h - AEntree.HauteurRangee)};
    return d;
}

// ---- The queue -----------------------------------------------------------------------------

bool TFileMessages::BoiteVisibleAffichee() const
{
    // Being in FAffiches is not enough: a box stays there until its modal loop returns, though it
    // may already be hidden or destroyed.
    return std::any_of(FAffiches.begin(), FAffiches.end(), [](const TBoite& b) { return b->Existe() && b->Visible(); });
}

void TFileMessages::AfficherModal(const TBoite& ABoite)
{
    // Entered before the loop starts so that nested calls see this box. The local object's
    // destructor removes it on every way out, an exception included; modal loops end in the
    // reverse order of their start, so the last element is then this box.
    FAffiches.push_back(ABoite);
    struct TRetrait
    {
        std::vector<TBoite>& Liste;
        ~TRetrait() { Liste.pop_back(); }
    } retrait{FAffiches};
    if (ABoite->Existe())
        ABoite->AfficherModal();
}

// Three paths: outside the queue, the box is shown at once over whatever is open; queued without
// waiting, or while held, it is only recorded; queued with waiting, the call pumps events until
// the screen is free and then drains the queue itself.
TIssueExecution TFileMessages::Executer(const TBoite& ABoite, bool AEnFile, bool AAttendre)
{
    if (!AEnFile) {
        AfficherModal(ABoite);
        // Boxes queued while this one was open could not be shown by a drain, as it was visible;
        // this call gives them their turn.
        Vider();
        return TIssueExecution::Affichee;
    }
    if (!AAttendre || FSuspendue) {
        // The caller will not be there when the box closes, so the entry is marked for the queue
        // to free it. This also holds for a caller that wanted to wait but found the queue held.
        FFile.push_back({ABoite, true});
        // No drain is requested while held, since Vider would return at once; Reprendre does it
        // later.
        if (!FSuspendue && DemanderVidage)
            DemanderVidage();
        return TIssueExecution::EnFile;
    }
    // Not marked for freeing: the caller is still waiting and may read the box after the return.
    FFile.push_back({ABoite, false});
    // Waits without spinning while a box on screen stays open; one whose result is set is
    // hidden, as its own loop may not return before this wait does.
    while (true) {
        TBoite visible;
        // Searched from the end to find the innermost visible box, the one whose loop is running
        // on top.
        for (auto it = FAffiches.rbegin(); it != FAffiches.rend(); ++it)
            if ((*it)->Existe() && (*it)->Visible()) {
                visible = *it;
                break;
            }
        if (!visible)
            break;
        if (visible->ResultatModal() != 0) {
            // Hiding must make Visible false, or this loop would find the same box again without
            // ever waiting for an event. The next turn then looks at the box beneath it.
            visible->Cacher();
            continue;
        }
        // An unset callback ends the wait just as quitting does, since nothing else could let the
        // visible box close.
        if (!AttendreEvenements || !AttendreEvenements())
            break;
    }
    // Shows the boxes queued earlier first, then this one. An event handled during the wait may
    // already have drained the queue, this box included.
    Vider();
    // Shown by the drain, unless the program quit first: then it is no longer the queue's.
    for (auto it = FFile.begin(); it != FFile.end(); ++it)
        if (it->Boite == ABoite) {
            // Erasing invalidates the deque's iterators, so the loop has to stop here.
            FFile.erase(it);
            break;
        }
    return TIssueExecution::Affichee;
}

void TFileMessages::Vider()
{
    // A drain inside a drained box's loop, once that box has closed, goes on with the queue.
    if (FSuspendue || BoiteVisibleAffichee())
        return;
    // The hold is tested again at each turn because code run inside a box's loop may call
    // Suspendre.
    while (!FFile.empty() && !FSuspendue) {
        // Copied and removed before showing: the modal loop can re-enter and change FFile, which
        // would leave a reference to its front dangling and could show the same box twice.
        TEntree entree = FFile.front();
        FFile.pop_front();
        if (!entree.Boite->Existe())
            continue;
        AfficherModal(entree.Boite);
        // Existence is checked a second time because the dialog may have been destroyed during its
        // own loop.
        if (entree.Liberer && entree.Boite->Existe())
            entree.Boite->Liberer();
    }
}

void TFileMessages::Reprendre()
{
    // Lifted first, as Vider does nothing while the flag is set.
    FSuspendue = false;
    Vider();
}

std::vector<TFileMessages::TBoite> TFileMessages::Retirer()
{
    std::vector<TBoite> boites;
    for (TEntree& e : FFile)
        boites.push_back(std::move(e.Boite));
    // Needed after the moves, which leave entries with null pointers. The freeing marks go with
    // them, so the queue no longer frees these boxes, and the hold is left as it was.
    FFile.clear();
    return boites;
}

// ---- The message frame ---------------------------------------------------------------------

TDispositionCadreNCheckBox DisposerCadreNCheckBox(const TEntreeCadreNCheckBox& AEntree)
{
    namespace M = MesuresCadreNCheckBox;
    TDispositionCadreNCheckBox d;
    // Starts from the previous state of the bar, so a layout whose need has not changed settles in
    // one pass.
    bool barre = AEntree.BarreVisible;
    // The bar's need is judged with and without it at most once each: narrower labels are never
    // lower, so the second pass cannot call for a change back.
    for (int passe = 0; passe < 3; ++passe) {
        // A full reset, otherwise the choices of the abandoned pass would stay in the list.
        d = {};
        d.BarreVisible = barre;
        // At the default 418 with a bar of 17, s is 19: labels get 369 and choices 354, against
        // 388 and 373 without the bar.
        const int s = barre ? AEntree.LargeurBarre + 2 : 0;
        d.LargeurPanneauMessages = AEntree.Largeur - s;
        d.LargeurLabels = std::max(AEntree.Largeur - s - 30, 0);
        d.LargeurPanneauChoix = std::max(d.LargeurLabels - 15, 0);

        int top = 0;
        for (const TChoixCadre& c : AEntree.Choix) {
            const int left = c.Niveau * M::RetraitNiveau;
            const int largeur = std::max(d.LargeurPanneauChoix - left, 0);
            // A missing measurer or a negative height counts as 0, but the choice still takes its
            // 4-pixel gap.
            const int h = c.Hauteur ? std::max(c.Hauteur(largeur), 0) : 0;
            d.Choix.push_back(QRect(left, top, largeur, h));
            top += h + 4;
        }
        // Leaves 2 pixels under the last choice: two choices 17 high sit at 0 and 21, top ends at
        // 42 and the panel is 40 high.
        d.HauteurPanneauChoix = AEntree.Choix.empty() ? 0 : top - 2;

        int y = 0;
        for (size_t i = 0; i < 4; ++i) {
            // A label without a measurer takes no room and its top stays unset, so the following
            // ones move up.
            if (!AEntree.Labels[i])
                continue;
            d.HauteurLabels[i] = std::max(AEntree.Labels[i](d.LargeurLabels), 0);
            d.TopLabels[i] = y;
            y += d.HauteurLabels[i] + 15;
        }
        if (!AEntree.Choix.empty()) {
            // Shortens the 15-pixel gap after the last label to 8; with no label above, the panel
            // starts at 0.
            if (y != 0)
                y -= 7;
            d.TopPanneauChoix = y;
            if (d.HauteurPanneauChoix != 0)
                y += d.HauteurPanneauChoix + 5;
        }
        if (AEntree.CheckBoxBas) {
            const int h = std::max(AEntree.CheckBoxBas(d.LargeurLabels), 0);
            // In a short frame the check box is held near the bottom: with a minimum of 118 and a
            // height of 17 it sits at 97 and ends at 114. Taller content pushes it down instead.
            const int t = std::max(y, AEntree.HauteurMin - h - 4);
            d.CheckBoxBas = QRect(M::LeftCheckBoxBas, t, d.LargeurLabels, h);
            y = t + h;
        }
        // Strictly greater: content of exactly HauteurMax needs no bar.
        const bool besoin = y > AEntree.HauteurMax;
        if (besoin != barre && passe < 2) {
            barre = besoin;
            continue;
        }
        d.HauteurPanneauMessages = y;
        // The maximum is applied last, so it wins if the two bounds ever cross.
        d.HauteurCadre = std::min(std::max(y, AEntree.HauteurMin), AEntree.HauteurMax);
        if (barre) {
            d.Barre = QRect(AEntree.Largeur - 18, 0, AEntree.LargeurBarre, AEntree.HauteurMax);
            // The part that does not fit: content 500 high in a frame of 418 scrolls by 82.
            d.BarreMax = std::max(y - AEntree.HauteurMax, 0);
        }
        break;
    }
    return d;
}

// ---- Simple messages -----------------------------------------------------------------------

TGenreBoite GenreBoiteMessage(uint8_t AGenre)
{
    // A kind outside the listed ones falls back on the general box instead of failing.
    switch (AGenre) {
    case GMS_NoticeErreur: return TGenreBoite::Erreur;
    case GMS_Notice: return TGenreBoite::Information;
    case GMS_Question:
    case GMS_QuestionPerte: return TGenreBoite::Confirmation;
    case GMS_BoutonsPropres: return TGenreBoite::Aide;
    default: return TGenreBoite::Generale;
    }
}

int ResultatNonAffiche(uint8_t AGenre)
{
    // These are the results ResultatModalBouton gives for OK and Yes, so an unseen message answers
    // as if accepted.
    return (AGenre == GMS_Notice || AGenre == GMS_BoutonsPropres) ? 1 : 6;
}

TKXBDBoutons RangeeMessage(TypeBoutonsMessage ABoutons)
{
    using enum TypeBoutonMessage;
    TKXBDBoutons r;
    if (ABoutons.Contient(BMS_Oui))
        r.Inclure(KXBYes);
    if (ABoutons.Contient(BMS_Non))
        r.Inclure(KXBNo);
    if (ABoutons.Contient(BMS_Annuler))
        r.Inclure(KXBCancel);
    // The comparison is on the whole set: OK with Annuler gives Valider, while OK with Oui gives
    // Fermer. Both buttons return 1, so the choice changes the caption and not the answer.
    if (ABoutons.Contient(BMS_OK))
        r.Inclure(ABoutons == TypeBoutonsMessage{BMS_Annuler, BMS_OK} ? KXBOK : KXBFermer);
    if (ABoutons.Contient(BMS_Reessayer))
        r.Inclure(KXBRetry);
    if (ABoutons.Contient(BMS_OuiPourTous))
        r.Inclure(KXBYesToAll);
    if (ABoutons.Contient(BMS_NonPourTous))
        r.Inclure(KXBNoToAll);
    return r;
}

int LargeurAjusteeMessage(const QString& ATexte, const QString& ATitre, const TMesureurTexte& AMesure,
                          const TMesureurTexte& AMesureGras)
{
    int largeur = 300;
    QString texte = ATexte;
    // The pair must be replaced before the lone carriage return, or one Windows line break would
    // become two.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // The widest line decides: 350 measured gives 380, while 200 stays at the floor of 300.
    // Without a measurer the text has no say.
    if (AMesure)
        for (const QString& ligne : texte.split(u'\n'))
            largeur = std::max(largeur, AMesure(ligne) + 30);
    if (AMesureGras)
        largeur = std::max(largeur, AMesureGras(ATitre) + 30);
    return largeur;
}

// ---- Help files ----------------------------------------------------------------------------

TPossiblesEditeur PossiblesParDefaut()
{
    // Positions follow TKXTypeEditeur, since TypeVerifie indexes the array by the kind's value; a
    // new kind needs its entry at the same rank.
    return {TEditeurPossible{false, {}}, TEditeurPossible{false, {KXBFermer}}, TEditeurPossible{false, {KXBFermer}},
            TEditeurPossible{false, {KXBCancel, KXBOK}}, TEditeurPossible{true, {KXBFermer}}};
}

TKXTypeEditeur TypeVerifie(TKXTypeEditeur AType, const TPossiblesEditeur& APossibles)
{
    // KXAucun is tested first and kept even when not marked possible. With the default table,
    // KXInformation is refused and the search ends on KXAide, the only kind allowed there.
    if (AType == TKXTypeEditeur::KXAucun || APossibles[size_t(AType)].Possible)
        return AType;
    // In the kinds' order, "none" first: a component that allows it falls back on its bare frame.
    for (size_t i = 0; i < APossibles.size(); ++i)
        if (APossibles[i].Possible)
            return TKXTypeEditeur(i);
    return TKXTypeEditeur::KXAucun;
}

namespace {

QString DecoderEntites(const QString& ATexte)
{
    // The digit limits keep every number within an unsigned int before its range is tested.
    static const QRegularExpression entite(QStringLiteral("&(#x[0-9A-Fa-f]{1,6}|#[0-9]{1,7}|[A-Za-z]{2,6});"));
    QString sortie;
    qsizetype debut = 0;
    for (auto it = entite.globalMatch(ATexte); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sortie += ATexte.mid(debut, m.capturedStart() - debut);
        const QString nom = m.captured(1);
        // The default is the entity as written, so an unknown name such as "&eacute;" passes
        // through unchanged.
        QString remplacement = m.captured(0);
        if (nom.startsWith(u'#')) {
            bool ok = false;
            const uint code =
                nom.startsWith(QStringLiteral("#x")) ? nom.mid(2).toUInt(&ok, 16) : nom.mid(1).toUInt(&ok);
            // Control characters and what no character is stay as they were written.
            if (ok && code >= 0x20 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t c = code;
                remplacement = QString::fromUcs4(&c, 1);
            }
        } else if (nom == u"amp")
            remplacement = QStringLiteral("&");
        else if (nom == u"lt")
            remplacement = QStringLiteral("<");
        else if (nom == u"gt")
            remplacement = QStringLiteral(">");
        else if (nom == u"quot")
            remplacement = QStringLiteral("\"");
        else if (nom == u"apos")
            remplacement = QStringLiteral("'");
        else if (nom == u"nbsp")
            remplacement = QString(QChar(0xA0));
        sortie += remplacement;
        // Decoded text is not scanned again: "&amp;lt;" gives "&lt;" and not "<", which is what
        // undoes a single escaping by the writer.
        debut = m.capturedEnd();
    }
    sortie += ATexte.mid(debut);
    return sortie;
}

// The names the help files give the buttons and the kinds, in the enumerations' order.
constexpr std::pair<const char16_t*, TKXBDBouton> NomsBoutonsAide[] = {
    {u"oui", KXBYes},
    {u"ouipourtous", KXBYesToAll},
    {u"non", KXBNo},
    {u"nonpourtous", KXBNoToAll},
    {u"annuler", KXBCancel},
    {u"valider", KXBOK},
    {u"reessayer", KXBRetry},
    {u"fermer", KXBFermer},
    {u"creer", KXBCreer},
    {u"interrompre", KXBInterrompre},
    {u"exporter", KXBExporter},
};
// Used in both directions, as is the button table: names must stay in lower case, because the
// reader lowers the text before comparing.
constexpr std::pair<const char16_t*, TKXTypeEditeur> NomsGenresAide[] = {
    {u"aucun", TKXTypeEditeur::KXAucun},
    {u"boite", TKXTypeEditeur::KXBoite},
    {u"information", TKXTypeEditeur::KXInformation},
    {u"confirmation", TKXTypeEditeur::KXConfirmation},
    {u"aide", TKXTypeEditeur::KXAide},
};

TKXBDBouton BoutonDeNom(const QString& ANom)
{
    const QString n = ANom.trimmed().toLower();
    for (const auto& [nom, bouton] : NomsBoutonsAide)
        if (n == QStringView(nom))
            return bouton;
    return KXBAucun;
}

// A page size in pixels: a whole number from 1 to 10000; 0 (none) otherwise.
int TaillePageAide(const QString& ATexte)
{
    // The conversion fails on overflow and on trailing text, so "300px" gives 0.
    bool ok = false;
    const int v = ATexte.trimmed().toInt(&ok);
    return ok && v > 0 && v <= TaillePageAideMax ? v : 0;
}

} // namespace

std::optional<TEnteteAide> LireEnteteAide(const QString& AHtml)
{
    // The word boundary keeps "<header>" from matching, and the lazy group stops at the first
    // closing tag.
    static const QRegularExpression tete(QStringLiteral("<head\\b[^>]*>(.*?)</head\\s*>"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = tete.match(AHtml);
    if (!m.hasMatch())
        return std::nullopt;
    // An element ends at the first ">", even inside quotes; the writer escapes that character in
    // its values, so its own elements are read whole.
    static const QRegularExpression meta(QStringLiteral("<meta\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribut(QStringLiteral("([A-Za-z-]+)\\s*=\\s*(\"([^\"]*)\"|'([^']*)')"));
    TEnteteAide entete;
    for (auto it = meta.globalMatch(m.captured(1)); it.hasNext();) {
        const QString attributs = it.next().captured(1);
        QString nom, contenu;
        bool avecContenu = false;
        for (auto a = attribut.globalMatch(attributs); a.hasNext();) {
            const QRegularExpressionMatch am = a.next();
            // Group 3 holds a double-quoted value and group 4 a single-quoted one; null means that
            // the group took no part in the match.
            const QString valeur = am.captured(3).isNull() ? am.captured(4) : am.captured(3);
            const QString cle = am.captured(1).toLower();
            if (cle == u"name")
                nom = valeur.trimmed().toLower();
            else if (cle == u"content") {
                contenu = DecoderEntites(valeur);
                avecContenu = true;
            }
        }
        // An element without content leaves the defaults alone, whereas an empty content counts as
        // a value.
        if (!avecContenu)
            continue;
        if (nom == u"titre")
            entete.Titre = contenu;
        else if (nom == u"genre") {
            const QString g = contenu.trimmed().toLower();
            for (const auto& [n, t] : NomsGenresAide)
                if (g == QStringView(n))
                    entete.Genre = t;
        } else if (nom == u"largeur")
            entete.Largeur = TaillePageAide(contenu);
        else if (nom == u"hauteur")
            entete.Hauteur = TaillePageAide(contenu);
        else if (nom == u"boutons") {
            // Set even for an empty list, which tells "no buttons" from "not stated". Names are
            // trimmed one by one, so "oui, non" gives Yes and No; several such elements add up.
            entete.AvecBoutons = true;
            for (const QString& b : contenu.split(u',', Qt::SkipEmptyParts))
                if (TKXBDBouton bouton = BoutonDeNom(b); bouton != KXBAucun)
                    entete.Boutons.Inclure(bouton);
        }
    }
    return entete;
}

QString EcrireEnteteAide(const QString& AHtml, const TEnteteAide& AEntete)
{
    QStringList boutons;
    // Written in the table's order whatever the set's history; KXBAucun has no name there and is
    // left out.
    for (const auto& [nom, bouton] : NomsBoutonsAide)
        if (AEntete.Boutons.Contient(bouton))
            boutons << QStringView(nom).toString();
    QString genre;
    for (const auto& [nom, type] : NomsGenresAide)
        if (type == AEntete.Genre)
            genre = QStringView(nom).toString();
    auto meta = [](const QString& ANom, const QString& AContenu) {
        // One line: a title shows on one, and the reader keeps control characters as written.
        static const QRegularExpression finsDeLigne(QStringLiteral("[\\r\\n]+"));
        const QString v = QString(AContenu).replace(finsDeLigne, QStringLiteral(" ")).toHtmlEscaped();
        // Both arguments are given in one call, so a "%1" or "%2" inside a title is not taken for
        // a place marker.
        return QStringLiteral("<meta name=\"%1\" content=\"%2\">\n").arg(ANom, v);
    };
    QString metas = meta(QStringLiteral("titre"), AEntete.Titre) + meta(QStringLiteral("genre"), genre) +
                    meta(QStringLiteral("boutons"), boutons.join(u','));
    if (AEntete.Largeur > 0 && AEntete.Hauteur > 0)
        metas += meta(QStringLiteral("largeur"), QString::number(AEntete.Largeur)) +
                 meta(QStringLiteral("hauteur"), QString::number(AEntete.Hauteur));

    // The text's own head is kept, without the elements written here.
    static const QRegularExpression tete(QStringLiteral("<head\\b[^>]*>(.*?)</head\\s*>"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    // The character required after the name keeps longer names such as "titres", and the other
    // elements of the head are left in place.
    static const QRegularExpression nos(
        QStringLiteral("<meta\\b[^>]*\\bname\\s*=\\s*[\"']?(titre|genre|boutons|largeur|hauteur)[\"'\\s][^>]*>\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tete.match(AHtml);
    if (m.hasMatch()) {
        QString interieur = m.captured(1);
        interieur.remove(nos);
        // Without this, the line break added after the opening tag would pile up at each save;
        // with it, writing the same header again gives the same text.
        while (!interieur.isEmpty() && interieur.front().isSpace())
            interieur.remove(0, 1);
        QString sortie = AHtml;
        // The positions come from AHtml and are valid here because the copy has not been changed
        // yet.
        sortie.replace(m.capturedStart(1), m.capturedLength(1), u'\n' + metas + interieur);
        return sortie;
    }
    static const QRegularExpression html(QStringLiteral("<html\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch h = html.match(AHtml);
    const QString enTete = QStringLiteral("<head>\n") + metas + QStringLiteral("</head>\n");
    if (h.hasMatch())
        return QString(AHtml).insert(h.capturedEnd(), u'\n' + enTete);
    // With neither a head nor an <html> tag, the whole text is taken as the body's content.
    return QStringLiteral("<html>\n") + enTete + QStringLiteral("<body>\n") + AHtml + QStringLiteral("\n</body>\n</html>\n");
}

bool IdentifiantAideValide(const QString& AIdentifiant)
{
    if (AIdentifiant.isEmpty() || AIdentifiant.size() > 100 || AIdentifiant.startsWith(u'.'))
        return false;
    // The ASCII bound is needed because isLetterOrNumber also accepts accented letters. Slashes
    // and backslashes are refused, so the identifier cannot contain a path.
    return std::all_of(AIdentifiant.begin(), AIdentifiant.end(), [](QChar c) {
        return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == u'_' || c == u'-' || c == u'.';
    });
}

bool LienAideOuvrable(const QString& AUrl)
{
    static const QRegularExpression schema(QStringLiteral("^https?://[^\\s/?#]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    return schema.match(AUrl.trimmed()).hasMatch();
}

TAscenseursEditeur AscenseursEditeur(QSize ACadre, int AHauteurDocument, int ALargeurDocument)
{
    TAscenseursEditeur a;
    // A document exactly as high as the frame gets no bars. The width is not tested, since the
    // horizontal bar only follows the vertical one.
    a.Verticale = ACadre.height() < AHauteurDocument;
    a.Horizontale = a.Verticale;
    a.LargeurControle = ACadre.width() - (a.Verticale ? 18 : 0);
    a.HauteurControle = ACadre.height() - (a.Horizontale ? 18 : 0);
    if (a.Verticale) {
        const int barre = ACadre.height() - 18;
        // A document of no height gives no thumb rather than a division by zero.
        a.PageVerticale = AHauteurDocument > 0 ? int(qint64(barre) * ACadre.height() / AHauteurDocument) : 0;
        // For a frame of 400 by 300 and a document 600 high, the bar is 282, the thumb 282 * 300 /
        // 600 = 141 and the maximum 600 + 141 - 282 = 459. Less the thumb, that leaves 318, the
        // height the control cannot show at once.
        a.MaxVerticale = std::max(AHauteurDocument + a.PageVerticale - a.HauteurControle, 0);
    }
    if (a.Horizontale) {
        const int barre = ACadre.width() - 18;
        // The product is computed in 64 bits, as for the vertical bar, so that large sizes do not
        // overflow before the division.
        a.PageHorizontale =
            ALargeurDocument > 0 ? int(qint64(barre) * ACadre.width() / std::max(ALargeurDocument, 1)) : 0;
    }
    return a;
}

} // namespace orv
