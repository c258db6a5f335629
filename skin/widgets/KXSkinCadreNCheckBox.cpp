/*
 * Lays out the message frame from its public text and size fields. Disposer hands the texts'
 * measuring functions and the choices to DisposerCadreNCheckBox, keeps the answer in FDisposition
 * and applies it to the widgets. Writing a field changes nothing on screen until Disposer runs;
 * adding a choice goes through Inserer, which runs it. The labels, the choices' panel and the
 * bottom check box sit inside FPanelMessages, so scrolling only moves that one panel. FChoix holds
 * the choices in display order and is searched by name, the first match winning.
 */
#include "skin/widgets/KXSkinCadreNCheckBox.h"

#include "skin/widgets/KXCheckBox.h"
#include "skin/widgets/KXRadioButton.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QFontMetrics>

namespace orv {

namespace {

QFont PoliceCadre(bool AGras)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    f.setBold(AGras);
    return f;
}

// ATexte with a zero-width space between the characters of each word wider than ALargeur (an
// address, a directory's name): the word wrap breaks it there, where it would otherwise let the word
// run past the label's edge and lose its end.
QString TexteSecable(const QString& ATexte, const QFontMetrics& AMesures, int ALargeur)
{
    constexpr QChar espaceNulle(0x200B);
    QString resultat;
    qsizetype debut = 0;
    while (debut < ATexte.size()) {
        qsizetype fin = debut;
        const bool blanc = ATexte.at(debut).isSpace();
        // Cuts the text into runs that are wholly blank or wholly not: "ab  cd" gives "ab", two
        // spaces, then "cd".
        while (fin < ATexte.size() && ATexte.at(fin).isSpace() == blanc)
            ++fin;
        const QString morceau = ATexte.mid(debut, fin - debut);
        // Blank runs are copied as they are, since the wrap can already break there. A width of
        // zero or less leaves the whole text unchanged.
        if (blanc || ALargeur <= 0 || AMesures.horizontalAdvance(morceau) <= ALargeur) {
            resultat += morceau;
        } else {
            for (qsizetype i = 0; i < morceau.size(); ++i) {
                resultat += morceau.at(i);
                // No break goes after the last character, inside a surrogate pair or before a
                // combining mark, so a visible character is not split. A run "abc" that is too
                // wide receives two breaks, after a and after b.
                if (i + 1 < morceau.size() && !morceau.at(i).isHighSurrogate() && !morceau.at(i + 1).isMark())
                    resultat += espaceNulle;
            }
        }
        debut = fin;
    }
    return resultat;
}

} // namespace

TFrameNCheckBox::TFrameNCheckBox(QWidget* AOwner) : TKXFrame(AOwner)
{
    setFont(PoliceCadre(false));
    FScrollBar = new TKXbsSkinScrollBar(Qt::Vertical, this);
    FScrollBar->hide();
    FPanelMessages = new QWidget(this);
    for (size_t i = 0; i < 4; ++i) {
        auto* l = new QLabel(FPanelMessages);
        l->setWordWrap(true);
        // Plain text, so that markup characters in a message are displayed as typed.
        l->setTextFormat(Qt::PlainText);
        l->setFont(PoliceCadre(i == 0 || i == 2));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
        l->hide();
        FLabels[i] = l;
    }
    FPanelCheckBox = new QWidget(FPanelMessages);
    FPanelCheckBox->hide();
    FCheckBoxBas = new TKXSkinCheckBox(FPanelMessages);
    FCheckBoxBas->setFont(PoliceCadre(false));
    FCheckBoxBas->SetWordWrap(true);
    FCheckBoxBas->hide();
    // Moving the bar scrolls the messages' panel.
    connect(FScrollBar, &QScrollBar::valueChanged, FPanelMessages,
            [this](int AValue) { FPanelMessages->move(0, -AValue); });
    // Comes last because Disposer uses every child widget created above.
    Disposer();
}

TFrameNCheckBox::~TFrameNCheckBox() = default;

void TFrameNCheckBox::Disposer()
{
    namespace M = MesuresCadreNCheckBox;
    const QString textes[4] = {TitreMessage, TexteMessage, TitreQuestion, TexteQuestion};
    TEntreeCadreNCheckBox e;
    e.Largeur = Largeur;
    e.HauteurMin = HauteurMin;
    e.HauteurMax = HauteurMax;
    // isHidden reads the bar's own flag, so the answer also holds while the frame itself is not on
    // screen yet; isVisible would be false then.
    e.BarreVisible = !FScrollBar->isHidden();
    for (size_t i = 0; i < 4; ++i) {
        // The measuring function is set only for a text that is not empty. It reads the label when
        // called, so a later layout from the same input measures whatever text the label holds by
        // then.
        FLabels[i]->setText(textes[i]);
        if (!textes[i].isEmpty())
            e.Labels[i] = [l = FLabels[i]](int ALargeur) { return l->heightForWidth(ALargeur); };
    }
    FCheckBoxBas->SetCaption(TexteCheckBoxBas);
    if (!TexteCheckBoxBas.isEmpty())
        e.CheckBoxBas = [c = FCheckBoxBas](int ALargeur) {
            // Measuring really resizes the check box, because its height depends on how its
            // caption wraps at that width. Its final geometry is set further down.
            c->resize(ALargeur, c->height());
            c->AjusterTaille();
            return c->height();
        };
    for (const auto& [nom, controle] : FChoix) {
        TChoixCadre choix;
        // A control without this property counts as level 0, as toInt of an empty variant gives 0.
        choix.Niveau = controle->property("orvNiveau").toInt();
        // Check boxes and radio buttons wrap their caption, so they are measured at the width
        // offered; another control keeps its height at any width.
        if (auto* cbrb = dynamic_cast<TKXCustomCBRB*>(controle))
            choix.Hauteur = [cbrb](int ALargeur) {
                cbrb->resize(ALargeur, cbrb->height());
                cbrb->AjusterTaille();
                return cbrb->height();
            };
        else
            choix.Hauteur = [c = controle](int) { return c->height(); };
        e.Choix.push_back(choix);
    }
    // The first pass is needed to learn the labels' width, which TexteSecable tests the words
    // against.
    FDisposition = DisposerCadreNCheckBox(e);
    // Measured again when a word too wide for the labels had to be made breakable.
    bool secable = false;
    for (size_t i = 0; i < 4; ++i) {
        const QString texte = TexteSecable(textes[i], FLabels[i]->fontMetrics(), FDisposition.LargeurLabels);
        if (texte != textes[i]) {
            FLabels[i]->setText(texte);
            secable = true;
        }
    }
    if (secable)
        FDisposition = DisposerCadreNCheckBox(e);
    const TDispositionCadreNCheckBox& d = FDisposition;

    resize(Largeur, d.HauteurCadre);
    setMinimumHeight(HauteurMin);
    setMaximumHeight(HauteurMax);
    // Keeps the panel's current vertical offset; the last line of the method brings it back to the
    // top.
    FPanelMessages->setGeometry(0, FPanelMessages->y(), d.LargeurPanneauMessages, d.HauteurPanneauMessages);
    for (size_t i = 0; i < 4; ++i) {
        FLabels[i]->setVisible(d.TopLabels[i].has_value());
        if (d.TopLabels[i])
            FLabels[i]->setGeometry(M::LeftLabels, *d.TopLabels[i], d.LargeurLabels, d.HauteurLabels[i]);
    }
    FPanelCheckBox->setVisible(d.TopPanneauChoix.has_value());
    if (d.TopPanneauChoix)
        FPanelCheckBox->setGeometry(M::LeftPanneauChoix, *d.TopPanneauChoix, d.LargeurPanneauChoix,
                                    d.HauteurPanneauChoix);
    for (size_t i = 0; i < FChoix.size() && i < d.Choix.size(); ++i) {
        // Check boxes and radio buttons take the computed rectangle; other controls keep their own
        // size and are only moved.
        QWidget* c = FChoix[i].second;
        if (dynamic_cast<TKXCustomCBRB*>(c) != nullptr)
            c->setGeometry(d.Choix[i]);
        else
            c->move(d.Choix[i].topLeft());
    }
    FCheckBoxBas->setVisible(d.CheckBoxBas.has_value());
    if (d.CheckBoxBas)
        FCheckBoxBas->setGeometry(*d.CheckBoxBas);
    FScrollBar->setVisible(d.BarreVisible);
    if (d.BarreVisible) {
        // The page step is HauteurMax. The bar was created before the messages' panel and is
        // therefore stacked under it, hence the raise.
        FScrollBar->setGeometry(d.Barre);
        FScrollBar->setRange(0, d.BarreMax);
        FScrollBar->setPageStep(HauteurMax);
        FScrollBar->setValue(0);
        FScrollBar->raise();
    }
    // Needed besides setValue(0), which emits nothing when the value is already 0 and is skipped
    // when there is no bar.
    FPanelMessages->move(0, 0);
}

void TFrameNCheckBox::Inserer(const QString& ANom, QWidget* AControle, int APosition)
{
    // With three choices, position 1 inserts before the second one, while 3 or -1 appends.
    const auto pos = APosition < 0 || size_t(APosition) >= FChoix.size() ? FChoix.end() : FChoix.begin() + APosition;
    FChoix.insert(pos, {ANom, AControle});
    // A child added to a parent already on screen stays hidden until shown. This also clears the
    // flag that the visible-choice methods test.
    AControle->show();
    Disposer();
}

TKXCustomCBRB* TFrameNCheckBox::AjouterCheckBox(const QString& ATexte, int ANiveau, const QString& ANom, int APosition,
                                                bool AChecked, const TNotifyEventControle& AOnClick, bool ARadio)
{
    TKXCustomCBRB* c = nullptr;
    if (ARadio) {
        auto* r = new TKXSkinRadioButton(FPanelCheckBox);
        r->SetUseSkinFont(false);
        c = r;
    } else {
        auto* b = new TKXSkinCheckBox(FPanelCheckBox);
        b->SetUseSkinFont(false);
        c = b;
    }
    c->setFont(font());
    c->SetWordWrap(true);
    // Disposer reads the level back from this property; a negative one is stored as 0.
    c->setProperty("orvNiveau", std::max(ANiveau, 0));
    // Set before OnClick is assigned, so the initial state cannot reach the caller's handler.
    c->SetCheckedSansClic(AChecked);
    if (AOnClick)
        c->OnClick = AOnClick;
    c->SetCaption(ATexte);
    Inserer(ANom.isEmpty() ? ATexte : ANom, c, APosition);
    return c;
}

QWidget* TFrameNCheckBox::AjouterBouton(const QString& ATitre, const QString& ANom, int APosition,
                                        const TNotifyEventControle& AOnClick)
{
    auto* b = new TKXbsSkinButton(FPanelCheckBox);
    b->SetCaption(ATitre);
    b->setProperty("orvNiveau", 0);
    if (AOnClick)
        b->OnClick = AOnClick;
    Inserer(ANom.isEmpty() ? ATitre : ANom, b, APosition);
    return b;
}

bool TFrameNCheckBox::SupprimerChoix(const QString& ANom)
{
    for (auto it = FChoix.begin(); it != FChoix.end(); ++it)
        if (it->first == ANom) {
            // Pointers to this control handed out earlier become invalid. Only the first choice of
            // that name goes, and the others keep their places until Disposer runs again.
            delete it->second;
            FChoix.erase(it);
            FPanelCheckBox->setVisible(!FChoix.empty());
            return true;
        }
    return false;
}

QWidget* TFrameNCheckBox::Choix(const QString& ANom) const
{
    for (const auto& [nom, controle] : FChoix)
        if (nom == ANom)
            return controle;
    return nullptr;
}

TKXCustomCBRB* TFrameNCheckBox::GetChoixCBRB(const QString& ANom) const
{
    // Null both for an unknown name and for a choice that is not a TKXCustomCBRB, such as one from
    // AjouterBouton.
    return dynamic_cast<TKXCustomCBRB*>(Choix(ANom));
}

QString TFrameNCheckBox::GetNomIemeChoixVisible(int AIeme) const
{
    int n = 0;
    // Hidden choices do not advance the count: with the first hidden, 1 gives the second choice's
    // name. Zero or a negative number matches nothing.
    for (const auto& [nom, controle] : FChoix)
        if (!controle->isHidden() && ++n == AIeme)
            return nom;
    return QString();
}

int TFrameNCheckBox::NbChoixVisibles() const
{
    int n = 0;
    // Counts by each control's own flag, so the number is right even before the frame is shown.
    for (const auto& choix : FChoix)
        n += !choix.second->isHidden();
    return n;
}

} // namespace orv
