/*
 * Reads and writes values in an XML tree and edits the tree without spoiling its layout. The
 * reading functions all go through SelectionnerNoeuds, which evaluates a path from a node, and
 * fall back on an empty or default answer when nothing matches. The AjouterNoeud functions add
 * bare elements, whereas TXMLFormateur treats the text nodes between elements as layout and keeps
 * them right. Its insertions and moves end in the AjouterElement overload that takes a node to
 * insert before, so the layout rules for adding live there. Moving and removing also carry along
 * the comment that belongs to an element.
 */
#include "serialisation/XMLUtils.h"

#include "platform/text/Format.h"
#include "serialisation/HttpChaine.h"

#include <QStringList>
#include <limits>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// Gives callers a reference they need not test: a node that belongs to no document raises
// EXmlError here.
TDocumentXml& DocumentDe(TNoeudXml ANoeud)
{
    TDocumentXml* doc = TDocumentXml::DocumentDuNoeud(ANoeud);
    if (!doc)
        throw EXmlError(Format(DomXml_RS_OperationImpossible_S(), {u"nœud hors de tout document"_s}));
    return *doc;
}

// A negative count gives an empty string; it arises when the parent is the document node, whose
// indentation is -1.
QString Tabulations(int ANombre)
{
    return QString(std::max(ANombre, 0), u'\t');
}

// The text that ends a line and indents the next: Saut(2) is CR LF followed by two tabs.
QString Saut(int ATabulations)
{
    return u"\r\n"_s + Tabulations(ATabulations);
}

bool EstTexte(TNoeudXml ANoeud)
{
    return ANoeud.Type() == TypeNoeudXml::Texte;
}

bool EstCommentaire(TNoeudXml ANoeud)
{
    return ANoeud.Type() == TypeNoeudXml::Commentaire;
}

// Skips every text on the way, whatever it contains, and looks at the first other sibling. If that
// is not a comment the answer is a null node, so a comment beyond another element is not taken for
// this one's.
TNoeudXml CommentaireAvant(TNoeudXml ANoeud)
{
    TNoeudXml n = ANoeud.Precedent();
    while (EstTexte(n))
        n = n.Precedent();
    return EstCommentaire(n) ? n : TNoeudXml();
}

TNoeudXml CommentaireApres(TNoeudXml ANoeud)
{
    TNoeudXml n = ANoeud.Suivant();
    while (EstTexte(n))
        n = n.Suivant();
    return EstCommentaire(n) ? n : TNoeudXml();
}

// Moves a comment next to ANoeud in front of ACible, with the two lines around it.
void DeplacerCommentaire(TNoeudXml ACommentaire, TNoeudXml ANoeud, TNoeudXml ACible)
{
    // True when the comment stands before the node, directly or with one text between them. This
    // decides which neighbour lies between the two and which lies on the comment's far side.
    const bool avant = ACommentaire.Suivant() == ANoeud ||
                       (EstTexte(ACommentaire.Suivant()) && ACommentaire.Suivant().Suivant() == ANoeud);
    TNoeudXml entre = avant ? ACommentaire.Suivant() : ACommentaire.Precedent();
    TNoeudXml autreCote = avant ? ACommentaire.Precedent() : ACommentaire.Suivant();
    if (EstTexte(entre))
        entre.Detruire();
    if (EstTexte(autreCote))
        autreCote.Detruire();
    // Both surrounding texts are gone by now, since AjouterElement supplies the line break the
    // comment needs at its new place.
    TXMLFormateur::AjouterElement(ACommentaire.Parent(), ACommentaire, ACible);
}

// Moves a node among its siblings together with its comment; a null ACible means the end of the
// parent. In front of an ordinary target, the comment is placed first and then becomes the target,
// so the node lands just ahead of it. In front of a comment, or at the end, the comment goes first
// and the node follows it. The side searched first for a comment differs in the same way.
void Deplacer(TNoeudXml ANode, TNoeudXml ACible)
{
    TNoeudXml cible = ACible;
    if (cible && !EstCommentaire(cible)) {
        TNoeudXml commentaire = CommentaireApres(ANode);
        if (!commentaire)
            commentaire = CommentaireAvant(ANode);
        if (commentaire) {
            DeplacerCommentaire(commentaire, ANode, cible);
            cible = commentaire;
        }
    } else {
        TNoeudXml commentaire = CommentaireAvant(ANode);
        if (!commentaire)
            commentaire = CommentaireApres(ANode);
        if (commentaire)
            DeplacerCommentaire(commentaire, ANode, cible);
    }
    // The parent is the node's own, so a target that is not null has to be a sibling.
    TXMLFormateur::AjouterElement(ANode.Parent(), ANode, cible);
}

std::optional<int32_t> LireEntier(const QString& ATexte)
{
    bool ok = false;
    // Base 10 only, and the whole text must be a number that fits an int: "", "12abc" and
    // "3000000000" all give nullopt.
    const int valeur = ATexte.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return int32_t(valeur);
}

} // namespace

void SelectionnerNoeuds(TNoeudXml ANoeud, const QString& AChemin, TypeListeNoeudsXml& AListe)
{
    // Cleared first, so that a null node yields an empty list and not the caller's previous
    // content.
    AListe.clear();
    if (ANoeud)
        AListe = DocumentDe(ANoeud).Selectionner(ANoeud, AChemin);
}

bool ExisteNoeud(TNoeudXml ANoeud, const QString& AChemin)
{
    TNoeudXml n;
    SelectionnerNoeud(ANoeud, AChemin, n);
    return !n.EstNul();
}

void SelectionnerNoeud(TNoeudXml ANoeud, const QString& AChemin, TNoeudXml& AResultat)
{
    TypeListeNoeudsXml liste;
    SelectionnerNoeuds(ANoeud, AChemin, liste);
    AResultat = liste.empty() ? TNoeudXml() : liste.front();
}

QString GetValeurSelection(TNoeudXml ANoeud, const QString& AChemin)
{
    TNoeudXml n;
    SelectionnerNoeud(ANoeud, AChemin, n);
    return n.Valeur();
}

QString GetTexteNoeud(TNoeudXml ANoeud)
{
    // Reads a single text node: for <a>x<b/>y</a> the two pieces are not joined into "xy".
    return GetValeurSelection(ANoeud, u"text()"_s);
}

QString GetValeurNoeud(TNoeudXml ANoeud, const QString& AChemin, const QString& ADefaut)
{
    TNoeudXml n;
    SelectionnerNoeud(ANoeud, AChemin, n);
    // The default stands for a missing node only; a node found without text does not fall back on
    // it.
    if (!n)
        return ADefaut;
    return GetTexteNoeud(n);
}

int32_t GetValeurNoeudInteger(TNoeudXml ANoeud, const QString& AChemin, int32_t ADefaut)
{
    TNoeudXml n;
    SelectionnerNoeud(ANoeud, AChemin, n);
    if (!n)
        return ADefaut;
    // Here the default covers both a missing node and a text that is not a valid integer.
    return LireEntier(GetTexteNoeud(n)).value_or(ADefaut);
}

bool GetValeurNoeudBoolean(TNoeudXml ANoeud, const QString& AChemin, bool ADefaut)
{
    TNoeudXml n;
    SelectionnerNoeud(ANoeud, AChemin, n);
    if (!n)
        return ADefaut;
    const QString texte = GetTexteNoeud(n);
    if (texte.isEmpty())
        return ADefaut;
    // Missing or empty gives the default, "TRUE" gives true, and any other text, "1" included,
    // gives false whatever the default.
    return texte.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

void AffecterAttribut(TNoeudXml ANoeud, const QString& ANom, const std::optional<QString>& AValeur)
{
    // An empty string is still a value: the attribute is then kept, with nothing in it.
    if (!AValeur)
        ANoeud.SupprimerAttribut(ANom);
    else
        ANoeud.DefinirAttribut(ANom, *AValeur);
}

void AjouterNoeudValeur(TNoeudXml AParent, const QString& ANom, const QString& AValeur, TNoeudXml& ANoeud)
{
    TDocumentXml& doc = DocumentDe(AParent);
    TNoeudXml n = doc.CreerElement(ANom);
    // An empty value leaves the element without a text child. No layout text is added around the
    // element either, unlike with TXMLFormateur.
    if (!AValeur.isEmpty())
        n.AjouterEnfant(doc.CreerTexte(AValeur));
    ANoeud = AParent.AjouterEnfant(n);
}

void AjouterNoeudBoolean(TNoeudXml AParent, const QString& ANom, bool AValeur, TNoeudXml& ANoeud)
{
    AjouterNoeudValeur(AParent, ANom, THttpChaine::BooleanToString(AValeur), ANoeud);
}

void AjouterNoeudInteger(TNoeudXml AParent, const QString& ANom, int32_t AValeur, TNoeudXml& ANoeud)
{
    AjouterNoeudValeur(AParent, ANom, QString::number(AValeur), ANoeud);
}

// --- TXMLFormateur

int TXMLFormateur::Indentation(TNoeudXml ADOMNode)
{
    // Counts the node and its ancestors up to the document node, then takes one off: for c in
    // <a><b><c/></b></a> the count is 3 and the answer 2.
    int n = 0;
    for (TNoeudXml p = ADOMNode; p && p.Type() != TypeNoeudXml::Document; p = p.Parent())
        ++n;
    return n - 1;
}

// Inserts a node on a line of its own. The layout rule is that a parent with children ends in a
// text holding the line break and tabs of its closing tag. With an empty parent at depth 1,
// appending writes Saut(2), the node, then Saut(1). A second append adds one tab to that last
// text, making it Saut(2), then adds the node and a new Saut(1).
TNoeudXml TXMLFormateur::AjouterElement(TNoeudXml ANodePere, TNoeudXml ANodeSource, TNoeudXml ANodeBefore)
{
    TDocumentXml& doc = DocumentDe(ANodePere);
    const int d = Indentation(ANodePere);
    if (!ANodePere.PremierEnfant())
        ANodePere.AjouterEnfant(doc.CreerTexte(Saut(d + 1)));
    else if (!ANodeBefore && EstTexte(ANodePere.DernierEnfant()))
        ANodePere.DernierEnfant().DefinirValeur(ANodePere.DernierEnfant().Valeur() + u'\t');
    if (ANodeBefore) {
        // The new node takes over the indentation already standing before ANodeBefore; the break
        // added after it puts ANodeBefore back on its own line.
        ANodePere.InsererAvant(ANodeSource, ANodeBefore);
        ANodePere.InsererAvant(doc.CreerTexte(Saut(d + 1)), ANodeBefore);
    } else {
        ANodePere.AjouterEnfant(ANodeSource);
        ANodePere.AjouterEnfant(doc.CreerTexte(Saut(d)));
    }
    return ANodeSource;
}

TNoeudXml TXMLFormateur::AjouterElement(TNoeudXml ANodePere, TNoeudXml ANodeSource, int APosition)
{
    TNoeudXml avant;
    // Layout texts count too: among the children text, A, text, B, text, inserting before B takes
    // position 3, not 1.
    if (APosition != -1 && APosition < ANodePere.NombreEnfants())
        avant = ANodePere.Enfant(APosition);
    return AjouterElement(ANodePere, ANodeSource, avant);
}

TNoeudXml TXMLFormateur::AjouterElement(TNoeudXml ANodePere, const QString& ATag, int APosition)
{
    return AjouterElement(ANodePere, DocumentDe(ANodePere).CreerElement(ATag), APosition);
}

TNoeudXml TXMLFormateur::AjouterElement(TNoeudXml ANodePere, const QString& ATag, TNoeudXml ANodeBefore)
{
    return AjouterElement(ANodePere, DocumentDe(ANodePere).CreerElement(ATag), ANodeBefore);
}

TNoeudXml TXMLFormateur::AjouterElement(TNoeudXml ANodePere, const QString& ATag, const QString& AValeur, int APosition)
{
    TNoeudXml e = AjouterElement(ANodePere, ATag, APosition);
    // Added directly, not through AjouterElement, so that no line break or tab becomes part of the
    // value.
    e.AjouterEnfant(DocumentDe(ANodePere).CreerTexte(AValeur));
    return e;
}

TNoeudXml TXMLFormateur::AjouterCommentaire(TNoeudXml ANodePere, const QString& ACommentaire, TNoeudXml ANodeBefore)
{
    QString texte;
    if (ACommentaire == u"*"_s) {
        // Each level takes four characters off, which lines up the right edges where a tab shows
        // as four columns. Under a parent at depth 1 the line has 85 stars; at great depth one
        // star remains.
        texte = QString(std::max(89 - 4 * Indentation(ANodePere), 1), u'*');
    } else {
        texte = ACommentaire;
        // XML forbids two hyphens in a row inside a comment. The replacement runs from left to
        // right, so "a---b" becomes "a==-b", with no pair left.
        texte.replace(u"--"_s, u"=="_s);
        // A comment may not end with a hyphen either ("--->" closes nothing).
        if (texte.endsWith(u'-'))
            texte[texte.size() - 1] = u'=';
    }
    return AjouterElement(ANodePere, DocumentDe(ANodePere).CreerCommentaire(texte), ANodeBefore);
}

void TXMLFormateur::AjouterCommentaireTitre(TNoeudXml ANodePere, const QString& ACommentaire, TNoeudXml ANodeBefore)
{
    // All three lines are inserted before the same node, so they stand in the order of the calls;
    // with a null node they are appended in that order.
    AjouterCommentaire(ANodePere, u"*"_s, ANodeBefore);
    if (!ACommentaire.isEmpty()) {
        // Pads the title to the width of the star lines. At depth 1 a title of 10 characters gets
        // 71 blanks: 2 + 10 + 2 + 71 = 85. A title too long for the width gets no padding and is
        // not cut.
        const int blancs = 85 - 4 * Indentation(ANodePere) - int(ACommentaire.size());
        AjouterCommentaire(ANodePere, u"  "_s + ACommentaire + u"  "_s + QString(std::max(blancs, 0), u' '),
                           ANodeBefore);
    }
    AjouterCommentaire(ANodePere, u"*"_s, ANodeBefore);
}

void TXMLFormateur::AjouterXML(TNoeudXml ANodePere, const QString& AContenu)
{
    TDocumentXml brouillon;
    // The wrapper lets the content have several top-level nodes. Parsing happens in a separate
    // document, so a content that does not parse raises before ANodePere is touched.
    brouillon.ChargerTexte(u"<root>"_s + AContenu + u"</root>"_s);
    TDocumentXml& doc = DocumentDe(ANodePere);
    // Copies are made for the target document and the originals stay in the draft, which keeps the
    // walk from sibling to sibling intact.
    for (TNoeudXml enfant = brouillon.Racine().PremierEnfant(); enfant; enfant = enfant.Suivant())
        AjouterElement(ANodePere, enfant.Copier(&doc), -1);
}

void TXMLFormateur::SupprimerElement(TNoeudXml ANode)
{
    if (!ANode)
        return;
    TNoeudXml precedent = ANode.Precedent();
    TNoeudXml suivant = ANode.Suivant();
    if (precedent && !suivant && EstTexte(precedent)) {
        // The node was the last child, so the text before it now precedes the parent's closing tag
        // and takes the parent's indentation.
        precedent.DefinirValeur(Saut(Indentation(ANode.Parent())));
        ANode.Detruire();
        return;
    }
    TNoeudXml avant = CommentaireAvant(ANode);
    TNoeudXml apres = CommentaireApres(ANode);
    // The comment before goes with the node when another comment follows, as that one is left to
    // the next element, or when the node is last.
    if (avant && (apres || !suivant)) {
        while (EstTexte(ANode.Precedent()))
            ANode.Precedent().Detruire();
        // The node is destroyed after its comment on purpose: while it stands between them, the
        // recursive call cannot see the comment that follows and treat it as a neighbour.
        SupprimerElement(avant);
        ANode.Detruire();
        return;
    }
    // A first child with nothing before it takes the following comment with it. Again the node
    // goes last, so that the comment does not itself look like a first child.
    if (apres && !precedent) {
        while (EstTexte(ANode.Suivant()))
            ANode.Suivant().Detruire();
        SupprimerElement(apres);
        ANode.Detruire();
        return;
    }
    // Of the two texts around the node, the second is kept because it carries the indentation of
    // what comes next, be it a sibling or the closing tag.
    if (EstTexte(precedent) && EstTexte(suivant))
        precedent.Detruire();
    ANode.Detruire();
}

void TXMLFormateur::MonterElement(TNoeudXml ANode, TNoeudXml ADest)
{
    TNoeudXml cible = ADest;
    // When a comment precedes the destination, the node goes before that comment, so that the
    // destination is not parted from it.
    if (ADest && !EstCommentaire(ADest)) {
        TNoeudXml p = ADest.Precedent();
        if (EstTexte(p))
            p = p.Precedent();
        if (EstCommentaire(p))
            cible = p;
    }
    Deplacer(ANode, cible);
}

void TXMLFormateur::DescendreElement(TNoeudXml ANode, TNoeudXml ADest)
{
    // Going after ADest means going before its next sibling that is not text. If there is none, or
    // ADest is null, the node is appended.
    TNoeudXml cible = ADest ? ADest.Suivant() : TNoeudXml();
    while (EstTexte(cible))
        cible = cible.Suivant();
    Deplacer(ANode, cible);
}

bool TXMLFormateur::TrierNoeudsFils(TNoeudXml ANodePere, const QString& AAttribut)
{
    if (!ANodePere)
        return false;
    bool deplace = false;
    // Each pass moves one element towards its place, as an insertion sort does; the bound
    // only guards against a tree that changes under the passes.
    const int n = ANodePere.NombreEnfants();
    // The product is taken in 64 bits because the square of a large child count overflows an int:
    // 50,000 children give 2,500,000,000.
    for (int64_t passe = 0; passe <= int64_t(n) * n + 1; ++passe) {
        // Both lists are rebuilt on each pass and stay parallel: sorted distinct values, and the
        // first element bearing each. For b, c, a the first pass reaches a, finds position 0 and
        // moves it before b; the second pass finds nothing to move and ends the loop.
        QStringList valeurs;
        std::vector<TNoeudXml> porteurs;
        bool bouge = false;
        for (TNoeudXml e = ANodePere.PremierEnfant(); e; e = e.Suivant()) {
            if (e.Type() != TypeNoeudXml::Element)
                continue;
            const QString v = e.Attribut(AAttribut);
            qsizetype pos = 0;
            while (pos < valeurs.size() && valeurs[pos].compare(v, Qt::CaseInsensitive) < 0)
                ++pos;
            if (pos < valeurs.size() && valeurs[pos].compare(v, Qt::CaseInsensitive) == 0) {
                // An equal value goes before the bearer of the next greater one, hence after its
                // equals: a, b, A becomes a, A, b. With no greater value seen so far it is already
                // in place.
                if (pos + 1 < valeurs.size()) {
                    MonterElement(e, porteurs[size_t(pos + 1)]);
                    bouge = true;
                    break;
                }
                continue;
            }
            valeurs.insert(pos, v);
            porteurs.insert(porteurs.begin() + pos, e);
            if (pos + 1 < valeurs.size()) {
                MonterElement(e, porteurs[size_t(pos + 1)]);
                bouge = true;
                // The walk stops after a move because the sibling order it was following has
                // changed; the next pass starts again from the first child.
                break;
            }
        }
        if (!bouge)
            break;
        deplace = true;
    }
    return deplace;
}

} // namespace orv
