#include "soap/TraceEnveloppeSoap.h"

#include "soap/CodecSoap.h"
#include "soap/EnveloppeSoap.h"

#include "http/FiltreFailleXSS.h"
#include "platform/text/Format.h"

#include <QStringList>

#include <algorithm>
#include <unordered_set>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// Each value is looked for in every text of the trace: a client that sends thousands of secret
// elements must not make that pass quadratic.
constexpr qsizetype ValeursSecretesMax = 16;
// Nor may it hold them past a few passwords' worth: secret elements nested in one another each
// hold the text of all those inside, and ten such around a body of megabytes would be kept ten
// times over on the loop.
constexpr qsizetype TailleValeursSecretesMax = 64 * 1024;

const QString MasqueSecret = u"***"_s;

class TTraceEnveloppe
{
public:
    explicit TTraceEnveloppe(int64_t ATailleMax) : FTailleMax(ATailleMax) {}

    // False when the values to mask are too many, too long or not all known.
    bool RecenserSecrets(const TEnveloppeSoap& AEnveloppe)
    {
        const TNoeudXml racine = AEnveloppe.Document().Racine();
        // A read that stopped before the body (a header it must understand, a body it did not
        // find) still leaves references to follow: over the whole document then, so that a
        // secret's value is found wherever it was sent.
        TLecteurSoap lecteur(AEnveloppe.Corps() ? AEnveloppe.Corps() : racine, AEnveloppe.Version(), TypeLimitesSoap{});
        // Iterative: the document's depth is the parser's to bound, not this stack's.
        TNoeudXml n = racine;
        while (n) {
            if (n.Type() == TypeNoeudXml::Element) {
                // The call SetMotDePasseSPR is no secret, its parameter is; any other element so
                // named is masked whole, whatever it holds (a value the reader refused too).
                if (TFiltreFailleXSS::NomSecret(n.NomLocal()) && n != AEnveloppe.Appel()) {
                    AjouterNoeudSecret(n);
                    // The value read is the one the element refers to (multiRef), wherever it
                    // stands; a reference that cannot be followed leaves the value unknown.
                    const TNoeudXml lu = lecteur.ElementLu(n);
                    if (!lu)
                        return false;
                    if (lu != n)
                        AjouterNoeudSecret(lu);
                }
                for (TNoeudXml a = n.PremierAttribut(); a; a = a.Suivant())
                    if (TFiltreFailleXSS::NomSecret(a.NomLocal()))
                        AjouterValeur(a.Valeur());
                if (FValeurs.size() > ValeursSecretesMax || FTailleValeurs > TailleValeursSecretesMax)
                    return false;
                if (const TNoeudXml e = n.PremierEnfant()) {
                    n = e;
                    continue;
                }
            }
            while (n && n != racine && !n.Suivant())
                n = n.Parent();
            n = n && n != racine ? n.Suivant() : TNoeudXml();
        }
        std::sort(FValeurs.begin(), FValeurs.end(),
                  [](const QString& A, const QString& B) { return A.size() > B.size(); });
        return true;
    }

    void Ecrire(TNoeudXml AElement, bool ASecret)
    {
        if (TropLong())
            return;
        const QByteArray nom = AElement.Nom().toUtf8();
        FSortie += '<';
        FSortie += nom;
        for (const auto& [prefixe, uri] : AElement.EspacesDeclares()) {
            FSortie += prefixe.isEmpty() ? QByteArray(" xmlns") : " xmlns:" + prefixe.toUtf8();
            FSortie += "=\"";
            AjouterTexte(Masquer(uri), true);
            FSortie += '"';
        }
        for (TNoeudXml a = AElement.PremierAttribut(); a; a = a.Suivant()) {
            FSortie += ' ';
            FSortie += a.Nom().toUtf8();
            FSortie += "=\"";
            AjouterTexte(TFiltreFailleXSS::NomSecret(a.NomLocal()) ? MasqueSecret : Masquer(a.Valeur()), true);
            FSortie += '"';
        }
        ASecret = ASecret || FNoeudsSecrets.contains(AElement.Brut());
        if (!AElement.PremierEnfant()) {
            FSortie += "/>";
            return;
        }
        FSortie += '>';
        if (ASecret) {
            FSortie += MasqueSecret.toUtf8();
        } else {
            // Adjacent texts and CDATA sections are one value to the reader, whatever comment
            // stands between them: a secret split across them is masked as a whole.
            QString texte;
            for (TNoeudXml n = AElement.PremierEnfant(); n; n = n.Suivant()) {
                switch (n.Type()) {
                case TypeNoeudXml::Texte:
                case TypeNoeudXml::CDATA: texte += n.Valeur(); break;
                case TypeNoeudXml::Element:
                    AjouterTexte(Masquer(texte));
                    texte.clear();
                    Ecrire(n, false);
                    break;
                default: break;
                }
            }
            AjouterTexte(Masquer(texte));
        }
        FSortie += "</";
        FSortie += nom;
        FSortie += '>';
    }

    QString Texte() const { return QString::fromUtf8(FSortie); }
    bool TropLong() const { return int64_t(FSortie.size()) > FTailleMax; }

private:
    void AjouterNoeudSecret(TNoeudXml ANoeud)
    {
        FNoeudsSecrets.insert(ANoeud.Brut());
        AjouterValeur(ANoeud.Contenu());
    }
    void AjouterValeur(const QString& AValeur)
    {
        for (const QString& v : {AValeur, AValeur.trimmed()})
            if (!v.isEmpty() && !FValeurs.contains(v)) {
                FValeurs.append(v);
                FTailleValeurs += v.size();
            }
    }
    void AjouterTexte(const QString& ATexte, bool AAttribut = false)
    {
        if (!TropLong())
            AjouterTexteXml(FSortie, ATexte, AAttribut);
    }
    QString Masquer(QString ATexte) const
    {
        for (const QString& v : FValeurs)
            ATexte.replace(v, MasqueSecret);
        return ATexte;
    }

    std::unordered_set<void*> FNoeudsSecrets;
    QStringList FValeurs; // the longest first, once counted
    qsizetype FTailleValeurs = 0;
    QByteArray FSortie;
    int64_t FTailleMax;
};

} // namespace

QString TraceEnveloppeSoap(const TLectureSoap& ALecture, int64_t ATaille)
{
    const TEnveloppeSoap& enveloppe = *ALecture.Enveloppe;
    const TNoeudXml racine = enveloppe.Document().Racine();
    if (ALecture.RefuseeDesLaTete)
        return Format(TraceEnveloppeSoap_RS_CorpsNonLu_D(), {ATaille});
    if (!racine)
        return Format(TraceEnveloppeSoap_RS_CorpsIlisible_D(), {ATaille});
    // Escaped, a text may take up to six times its characters ("&quot;" for a quote in an
    // attribute), and a character of a code page up to three bytes once in UTF-8: past three
    // times the body (and a margin for a small one), the trace is known by its size rather than
    // hold many times the body on the loop.
    TTraceEnveloppe trace(3 * ATaille + 64 * 1024);
    if (!trace.RecenserSecrets(enveloppe))
        return Format(TraceEnveloppeSoap_RS_SecretsInconnus_D(), {ATaille});
    trace.Ecrire(racine, false);
    if (trace.TropLong())
        return Format(TraceEnveloppeSoap_RS_CorpsTropLong_D(), {ATaille});
    return trace.Texte();
}

} // namespace orv
