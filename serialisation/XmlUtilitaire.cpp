/*
 * Finds, adds and removes the children of XML nodes by name, and manages a whole document that can
 * be turned into text or saved. The static functions work on nodes the caller passes in and report
 * absence through a null node or a false result, writing their output parameter either way. Many
 * resolve the name through Cible, where an empty name means the node itself; the others search the
 * direct children with Enfant. TXmlUtilitaireDonnee holds the document, which has no root until
 * one is loaded or CreerRacine sets it.
 */
#include "serialisation/XmlUtilitaire.h"

#include "foundation/FluxTexte.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/TraceSimple.h"
#include "serialisation/HttpChaine.h"

#include <QDir>
#include <QFile>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// Returns the first direct child of that name; deeper descendants are not searched, and the
// comparison respects case.
TNoeudXml Enfant(TNoeudXml ANoeud, const QString& ANom)
{
    for (TNoeudXml e = ANoeud.PremierEnfant(); e; e = e.Suivant())
        if (e.Nom() == ANom)
            return e;
    return TNoeudXml();
}

TNoeudXml Cible(TNoeudXml APere, const QString& ANom)
{
    return ANom.isEmpty() ? APere : Enfant(APere, ANom);
}

// Returns a null node when APere belongs to no document, since the element and its content have to
// be created by that document.
TNoeudXml NouvelEnfant(TNoeudXml APere, const QString& ANom, const QString& ATexte, bool ACDATA)
{
    TDocumentXml* doc = TDocumentXml::DocumentDuNoeud(APere);
    if (!doc)
        return TNoeudXml();
    TNoeudXml e = doc->CreerElement(ANom);
    TNoeudXml contenu;
    try {
        contenu = ACDATA ? doc->CreerCDATA(ATexte) : doc->CreerTexte(ATexte);
    } catch (const EXmlError&) {
        // What XML cannot carry is stored empty rather than written as a broken document.
        contenu = ACDATA ? doc->CreerCDATA(QString()) : doc->CreerTexte(QString());
    }
    e.AjouterEnfant(contenu);
    return APere.AjouterEnfant(e);
}

} // namespace

// Starts a walk that GetNext continues: ANoeudCourant is the cursor, and it becomes null when no
// child matches. An empty name is compared like any other here; it does not stand for every child.
TNoeudXml TXmlUtilitaire::GetFirst(TNoeudXml& ANoeudCourant, TNoeudXml ANoeud, const QString& ANom)
{
    ANoeudCourant = ANoeud ? Enfant(ANoeud, ANom) : TNoeudXml();
    return ANoeudCourant;
}

TNoeudXml TXmlUtilitaire::GetNext(TNoeudXml& ANoeudCourant, TNoeudXml, const QString& ANom)
{
    // The next search starts from the cursor's own sibling, so the current node must still be in
    // the tree when this is called. The parent argument is not used, and a null cursor stays null.
    TNoeudXml e = ANoeudCourant ? ANoeudCourant.Suivant() : TNoeudXml();
    while (e && e.Nom() != ANom)
        e = e.Suivant();
    ANoeudCourant = e;
    return e;
}

uint32_t TXmlUtilitaire::GetNbrNoeuds(TNoeudXml ANoeud, const QString& ANom)
{
    uint32_t n = 0;
    // With an empty name every child counts, texts and comments included, not just elements.
    for (TNoeudXml e = ANoeud.PremierEnfant(); e; e = e.Suivant())
        if (ANom.isEmpty() || e.Nom() == ANom)
            ++n;
    return n;
}

bool TXmlUtilitaire::Existe(TNoeudXml ANoeud, const QString& ANom)
{
    return ANom.isEmpty() ? !ANoeud.EstNul() : !Enfant(ANoeud, ANom).EstNul();
}

bool TXmlUtilitaire::ExisteContenu(TNoeudXml ANoeud, const QString& ANom)
{
    TNoeudXml n = Cible(ANoeud, ANom);
    // False both for a missing node and for one whose content is empty; Existe tells the two
    // apart.
    return n && !n.Contenu().isEmpty();
}

TNoeudXml TXmlUtilitaire::AjouterNoeud(TNoeudXml APere, const QString& ANom)
{
    TDocumentXml* doc = TDocumentXml::DocumentDuNoeud(APere);
    if (!doc)
        return TNoeudXml();
    return APere.AjouterEnfant(doc->CreerElement(ANom));
}

TNoeudXml TXmlUtilitaire::CreerNoeudTexte(TNoeudXml APere, const QString& ANom, const QString& ATexte)
{
    return NouvelEnfant(APere, ANom, ATexte, false);
}

TNoeudXml TXmlUtilitaire::CreerNoeudCDATA(TNoeudXml APere, const QString& ANom, const QString& ATexte)
{
    return NouvelEnfant(APere, ANom, ATexte, true);
}

bool TXmlUtilitaire::AjouterAttribut(TNoeudXml APere, const QString& ANom, const QString& ANomAttribut,
                                     const std::optional<QString>& AAttribut)
{
    TNoeudXml n = Cible(APere, ANom);
    // False means that the target node was not found; asking to remove an attribute from a node
    // that exists gives true, whether or not the attribute was there.
    if (!n)
        return false;
    if (AAttribut)
        n.DefinirAttribut(ANomAttribut, *AAttribut);
    else
        n.SupprimerAttribut(ANomAttribut);
    return true;
}

bool TXmlUtilitaire::GetNoeud(TNoeudXml& ANoeud, TNoeudXml APere, const QString& ANom)
{
    ANoeud = APere ? Cible(APere, ANom) : TNoeudXml();
    return !ANoeud.EstNul();
}

bool TXmlUtilitaire::GetNoeudTexte(QString& ATexte, TNoeudXml ANoeud, const QString& ANom)
{
    ATexte.clear();
    // Goes through Enfant and not Cible, so an empty name does not mean ANoeud itself here.
    TNoeudXml n = ANoeud ? Enfant(ANoeud, ANom) : TNoeudXml();
    if (!n)
        return false;
    ATexte = NormaliserRetoursLigne(n.Contenu(), TypeStyleRetourLigne::CRLF);
    return true;
}

bool TXmlUtilitaire::GetAttribut(QString& AAttribut, TNoeudXml APere, const QString& ANom, const QString& ANomAttribut)
{
    AAttribut.clear();
    TNoeudXml n = APere ? Cible(APere, ANom) : TNoeudXml();
    // Presence is tested apart from the value, so an attribute that exists but is empty gives true
    // with an empty string.
    if (!n || !n.AAttribut(ANomAttribut))
        return false;
    AAttribut = n.Attribut(ANomAttribut);
    return true;
}

bool TXmlUtilitaire::GetCardinalAttribut(uint32_t& AAttribut, TNoeudXml APere, const QString& ANom,
                                         const QString& ANomAttribut)
{
    AAttribut = 0;
    QString texte;
    if (!GetAttribut(texte, APere, ANom, ANomAttribut))
        return false;
    // The result tells that the attribute exists, not that its text is a number: what an
    // unreadable text becomes is decided by THttpChaine. GetIntegerAttribut follows the same rule.
    AAttribut = THttpChaine::StringToCardinal(texte);
    return true;
}

bool TXmlUtilitaire::GetIntegerAttribut(int32_t& AAttribut, TNoeudXml APere, const QString& ANom,
                                        const QString& ANomAttribut)
{
    AAttribut = 0;
    QString texte;
    if (!GetAttribut(texte, APere, ANom, ANomAttribut))
        return false;
    AAttribut = THttpChaine::StringToInteger(texte);
    return true;
}

bool TXmlUtilitaire::GetBooleanAttribut(bool& AAttribut, TNoeudXml APere, const QString& ANom,
                                        const QString& ANomAttribut)
{
    // A missing attribute leaves true here, where the numeric readers leave 0; a caller that wants
    // another default has to test the result.
    AAttribut = true;
    QString texte;
    if (!GetAttribut(texte, APere, ANom, ANomAttribut))
        return false;
    AAttribut = THttpChaine::StringToBoolean(texte);
    return true;
}

void TXmlUtilitaire::DetruireNoeud(TNoeudXml ANoeud, const QString& ANom)
{
    TNoeudXml n = Cible(ANoeud, ANom);
    // With an empty name it is ANoeud itself that is destroyed, except the document node, which is
    // left alone.
    if (n && n.Type() != TypeNoeudXml::Document)
        n.Detruire();
}

bool TXmlUtilitaire::ExisteNoeudsEnfants(TNoeudXml ANoeud)
{
    return !ANoeud.PremierEnfant().EstNul();
}

bool TXmlUtilitaire::EstTailleCorrecte(QString& AChaine, int ATailleMax, int ATailleMaxDefaut)
{
    // A limit of 0 or less, once -1 has been replaced by the default, cuts nothing. With
    // ATailleMax -1 and a default of 50, a text of 60 characters is shortened in place to 50. The
    // answer is true whether or not the text was cut.
    const int limite = ATailleMax == -1 ? ATailleMaxDefaut : ATailleMax;
    if (limite > 0 && AChaine.size() > limite)
        AChaine.truncate(limite);
    return true;
}

// --- TXmlUtilitaireDonnee

TXmlUtilitaireDonnee::TXmlUtilitaireDonnee(const QString& AChaine) : FDocument(std::make_shared<TDocumentXml>())
{
    // An empty text is not parsed at all: the document starts without a root, ready for
    // CreerRacine.
    if (!AChaine.isEmpty())
        FDocument->ChargerTexte(THttpChaine::SupprimerCaracteresInterditsXml(AChaine));
    FRacine = FDocument->Racine();
}

TXmlUtilitaireDonnee::TXmlUtilitaireDonnee(const QString& ANomFichier, bool AEstDocumentXml)
    : FDocument(std::make_shared<TDocumentXml>())
{
    // A file that does not exist is not an error; the document simply starts empty.
    if (!ANomFichier.isEmpty() && QFile::exists(ANomFichier))
        FDocument->ChargerFichier(ANomFichier);
    if (AEstDocumentXml) {
        // Set after loading, so these values replace whatever the file declared.
        FDocument->DefinirVersion(u"1.0"_s);
        FDocument->DefinirEncodage(u"UTF-8"_s);
    }
    FRacine = FDocument->Racine();
}

bool TXmlUtilitaireDonnee::GetRacine(TNoeudXml& ARacine) const
{
    ARacine = FDocument->Racine();
    return ARacine.EstNul();
}

TNoeudXml TXmlUtilitaireDonnee::CreerRacine(const QString& ANom)
{
    TNoeudXml racine = FDocument->CreerElement(ANom);
    FDocument->DefinirRacine(racine);
    // Keeps the stored root in step with the document, which has just been given a new one.
    FRacine = racine;
    return racine;
}

QString TXmlUtilitaireDonnee::Str() const
{
    return FDocument->VersTexte();
}

// Returns the text of one direct child of the root, or an empty string when there is none. The
// child is copied under a temporary root in a draft document, so this document is not changed.
QString TXmlUtilitaireDonnee::NoeudToStr(const QString& ANomNoeud) const
{
    TNoeudXml racine = FDocument->Racine();
    TNoeudXml noeud = racine ? Enfant(racine, ANomNoeud) : TNoeudXml();
    if (!noeud)
        return QString();
    TXmlUtilitaireDonnee brouillon;
    TNoeudXml r = brouillon.CreerRacine(u"Racine"_s);
    r.AjouterEnfant(noeud.Copier(&brouillon.Document()));
    // Takes the second line of the draft's text and strips the temporary root's tags from it, so
    // the result depends on how VersTexte lays out its lines.
    const QStringList lignes = brouillon.Str().split(u'\n');
    if (lignes.size() < 2)
        return QString();
    QString ligne = lignes[1];
    ligne.remove(u"<Racine>"_s, Qt::CaseInsensitive);
    ligne.remove(u"</Racine>"_s, Qt::CaseInsensitive);
    return ligne;
}

void TXmlUtilitaireDonnee::Sauver(const QString& AChemin) const
{
    TNoeudXml racine = FDocument->Racine();
    // The file is named after the root, so a document without one has nothing to be saved under.
    if (!racine)
        return;
    try {
        Ref<IInformationApplication> information = GetInformationApplication();
        if (!information)
            return;
        // The two parts are joined as they stand: the separator must already be at the end of the
        // data folder or at the start of AChemin. filePath adds its own before the file name.
        const QString dossier = information->GetRepertoireDonnees() + AChemin;
        // mkpath creates the missing parent folders as well, and also succeeds when the folder
        // already exists.
        if (!QDir().mkpath(dossier))
            return;
        FDocument->Enregistrer(QDir(dossier).filePath(racine.Nom() + u".xml"_s));
    } catch (...) {
        // Saving is a convenience for whoever reads the file later: the document in memory
        // stays right whatever happened to the disk.
        TTraceSimple::TracerExceptionIgnoree(u"XmlUtilitaire"_s, u"Sauver "_s + AChemin);
    }
}

} // namespace orv
