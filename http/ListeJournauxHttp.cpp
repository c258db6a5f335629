/*
 * Keeps the registered journals by name and answers the requests that list, switch, read and
 * delete them. A request passes through Verifier first, for the address and the Host header, then
 * through ComposerReponse, which carries out any action before choosing what to show: the list,
 * one journal's files, or a file's content. The file content comes from the base class, and the
 * overrides that give it a path and a type find the journal through FNomCourant, so that member
 * has to be set before the base is called. Each change of state is made on the journal first and
 * then saved, because saving reads the state back from the journal.
 */
#include "http/ListeJournauxHttp.h"

#include "platform/rtl/Exceptions.h"
#include "platform/stream/Stream.h"
#include "platform/text/Format.h"
#include "serialisation/XMLUtils.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <array>

namespace orv {

namespace {

// Given to PreparerSection at each save; Lire takes the element without looking at its version.
constexpr int32_t VersionElementJournal = 1;

// The file-name cleaner's rule: blanks become "_", the characters no file name may hold go.
QString NomFichierSur(const QString& ANom)
{
    // "a b?.xml" becomes "a_b.xml". ComposerJournal uses this as a test: a name that comes back
    // changed is not listed.
    QString resultat;
    resultat.reserve(ANom.size());
    for (QChar c : ANom) {
        if (c == u' ')
            resultat += u'_';
        else if (!QStringView(u"?*,\"~/\\<>:|").contains(c))
            resultat += c;
    }
    return resultat;
}

// 128 bits from the system's generator, in hexadecimal: nothing to escape in a link.
QString NouveauJeton()
{
    // Four 32-bit values are 16 bytes, so the token is 32 hexadecimal digits. fillRange counts
    // elements, not bytes, hence alea.size().
    std::array<quint32, 4> alea{};
    QRandomGenerator::system()->fillRange(alea.data(), alea.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(alea.data()), sizeof(alea)).toHex());
}

// Constant time, so that the answer's delay says nothing of how much of a guess was right.
bool EgauxTempsConstant(const QString& A, const QString& B)
{
    // This early exit depends on the length alone, which is 32 for every token and so tells
    // nothing about its digits.
    if (A.size() != B.size())
        return false;
    // Gathers the differing bits of all the characters: once a bit is set no later pair clears it,
    // and the loop has no exit at the first difference.
    char16_t difference = 0;
    for (qsizetype i = 0; i < A.size(); ++i)
        difference |= char16_t(A[i].unicode() ^ B[i].unicode());
    return difference == 0;
}

} // namespace

// ---- the list

TListeJournauxHttp::TListeJournauxHttp(const Ref<IPersistanceParametresApplicatif>& APersistance)
    : FPersistance(APersistance)
{}

void TListeJournauxHttp::AjouterJournal(const Ref<IAdministrationJournal>& AJournal, const QString& ANomNoeudSauvegarde)
{
    // Nil journals and empty names are dropped without an error. An empty name could not be found
    // again, since TrouverInfo takes it to mean no journal.
    if (!AJournal)
        return;
    const QString nom = AJournal->GetNom();
    if (nom.isEmpty() || FListeJournaux.count(nom))
        return;
    // The entry has to be in the map before Lire, which looks the journal up by its name.
    FListeJournaux.emplace(nom, TInfoJournal{AJournal, ANomNoeudSauvegarde});
    if (!ANomNoeudSauvegarde.isEmpty())
        Lire(nom);
}

// The result points into the map. std::map does not move its entries when others are added, so the
// pointer outlasts later calls to AjouterJournal.
const TListeJournauxHttp::TInfoJournal* TListeJournauxHttp::TrouverInfo(const QString& ANom) const
{
    if (ANom.isEmpty())
        return nullptr;
    const auto it = FListeJournaux.find(ANom);
    return it == FListeJournaux.end() ? nullptr : &it->second;
}

// Without a persistence, a save element name or a saved element, the journal keeps the state it
// already has.
void TListeJournauxHttp::Lire(const QString& ANom)
{
    const TInfoJournal* info = TrouverInfo(ANom);
    if (!FPersistance || !info || info->NomNoeudSauvegarde.isEmpty())
        return;
    const TNoeudXml element = NoeudParametres(*FPersistance, info->NomNoeudSauvegarde);
    if (!element)
        return;
    // Text that is empty or not a number converts to 0, which switches the journal off. This is
    // the counterpart of Ecrire, which leaves the value out for an inactive journal.
    const int valeur = GetValeurNoeud(element, QString::fromUtf16(NomElementActifJournal), QString()).trimmed().toInt();
    info->Journal->SetActif(valeur > 0);
}

// Saves the state the journal has now, so SetActif comes before this call.
void TListeJournauxHttp::Ecrire(const QString& ANom)
{
    const TInfoJournal* info = TrouverInfo(ANom);
    if (!FPersistance || !info || info->NomNoeudSauvegarde.isEmpty())
        return;
    Ecrire(FPersistance.get(), info->NomNoeudSauvegarde, info->Journal->GetActif());
}

void TListeJournauxHttp::Ecrire(IPersistanceParametresApplicatif* APersistance, const QString& ANomNoeudSauvegarde,
                                bool AActif)
{
    if (!APersistance || ANomNoeudSauvegarde.isEmpty())
        return;
    TNoeudXml element;
    APersistance->PreparerSection(ANomNoeudSauvegarde, VersionElementJournal, element, true);
    // Only the active state is written; an element without this value stands for a journal
    // switched off, which differs from no element at all, where Lire changes nothing.
    if (AActif) {
        TNoeudXml actif;
        AjouterNoeudValeur(element, QString::fromUtf16(NomElementActifJournal), QStringLiteral("1"), actif);
    }
    // The parameter file traces its own failure: the journal keeps its state for this run.
    (void)APersistance->Sauver();
}

// The pointer is borrowed from the list's own reference; nil for an empty or unknown name.
IAdministrationJournal* TListeJournauxHttp::GetJournal(const QString& ANom) const
{
    const TInfoJournal* info = TrouverInfo(ANom);
    return info ? info->Journal.get() : nullptr;
}

TListeJournauxHttp::TypeListeAdminJournalHttp TListeJournauxHttp::GetListeJournaux() const
{
    TypeListeAdminJournalHttp liste;
    // The map iterates by key, which gives the name order; QString compares case, so "B" comes
    // before "a".
    for (const auto& [nom, info] : FListeJournaux)
        liste.push_back(info.Journal);
    return liste;
}

// ---- the page

TTraitementRequeteConsultationJournalHttp::TTraitementRequeteConsultationJournalHttp(
    TListeJournauxHttp* AListeJournauxHttp)
    : FListeJournauxHttp(AListeJournauxHttp), FJeton(NouveauJeton())
{
    // The token is drawn once per handler: links in pages already served work as long as this
    // object lives, and a new handler refuses them.
    DefinirIpsAutorisees(QStringLiteral("127.0.0.1"));
}

TTraitementRequeteFeuilleStyleJournalHttp::TTraitementRequeteFeuilleStyleJournalHttp(const QString& AFeuille)
    : FFeuille(AFeuille)
{
    DefinirIpsAutorisees(QStringLiteral("127.0.0.1"));
}

bool TTraitementRequeteFeuilleStyleJournalHttp::Verifier(IConnexionHttp& AClient)
{
    // The base check goes first, and when it fails nothing is answered here; only a wrong Host
    // gets its refusal from this method.
    if (!TTraitementRequeteHttp::Verifier(AClient))
        return false;
    if (TTraitementRequeteConsultationJournalHttp::EstHoteBoucleLocale(
            AClient.GetEnteteRequete(EntetesRequeteHttp::Host)))
        return true;
    AClient.RepondreInterdit();
    return false;
}

void TTraitementRequeteFeuilleStyleJournalHttp::ComposerReponse(IConnexionHttp& AConnexion)
{
    AConnexion.SetTexteReponse(FFeuille);
    AConnexion.SetTypeContenu(QStringLiteral("text/xsl"));
    AConnexion.SetCharset(QStringLiteral("utf-8"));
}

bool TTraitementRequeteConsultationJournalHttp::JetonValide(IConnexionHttp& AConnexion) const
{
    // An empty "t" fails on its length alone, as FJeton has 32 characters.
    return EgauxTempsConstant(AConnexion.GetParametre(QStringLiteral("t")), FJeton);
}

bool TTraitementRequeteConsultationJournalHttp::EstHoteBoucleLocale(const QString& AHote)
{
    // Anchored at both ends, so "localhost.example.org" fails while "LOCALHOST:8080" passes. The
    // port is only checked for one to five digits, not for its range. An empty Host does not
    // match. The expression is static, so it is built once, at the first call.
    static const QRegularExpression motif(QStringLiteral(R"(^(localhost|127\.0\.0\.1|\[::1\])(:[0-9]{1,5})?$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return motif.match(AHote.trimmed()).hasMatch();
}

bool TTraitementRequeteConsultationJournalHttp::Verifier(IConnexionHttp& AClient)
{
    if (!TTraitementRequeteHttpFichier::Verifier(AClient))
        return false;
    if (EstHoteBoucleLocale(AClient.GetEnteteRequete(EntetesRequeteHttp::Host)))
        return true;
    AClient.RepondreInterdit();
    return false;
}

void TTraitementRequeteConsultationJournalHttp::EcrireTexte(IConnexionHttp& AConnexion, const QString& ATexte)
{
    // The first piece of text creates the stream and hands it to the connection; the later ones
    // are written after it, so a page is built by successive calls.
    if (!AConnexion.GetFluxReponse())
        AConnexion.SetFluxReponse(std::make_unique<TMemoryStream>());
    // Converted before writing because WriteBuffer takes a count of bytes: "é" is one QChar but
    // two bytes in UTF-8.
    const QByteArray octets = ATexte.toUtf8();
    AConnexion.GetFluxReponse()->WriteBuffer(octets.constData(), int32_t(octets.size()));
}

// Joins two sources: the journal comes from FNomCourant, set by ComposerReponse, and the file from
// the request's "d".
QString TTraitementRequeteConsultationJournalHttp::GetNomFichier(IConnexionHttp& AConnexion)
{
    IAdministrationJournal* journal = FListeJournauxHttp ? FListeJournauxHttp->GetJournal(FNomCourant) : nullptr;
    if (!journal)
        return QString();
    // Only a file the journal lists has a path: any other name (a folder, "..", a cut
    // extension) is not one of its files.
    try {
        return journal->GetCheminFichier(AConnexion.GetParametre(QStringLiteral("d")));
    } catch (const Exception&) {
        // A refused name ends like an unknown journal, with an empty path, and the exception does
        // not leave the handler.
        return QString();
    }
}

// The extension is ignored: the type belongs to the journal, so all of its files are served with
// the same one.
QString TTraitementRequeteConsultationJournalHttp::GetTypeMimeExtension(const QString&)
{
    IAdministrationJournal* journal = FListeJournauxHttp ? FListeJournauxHttp->GetJournal(FNomCourant) : nullptr;
    return journal ? journal->GetTypeMime() : QStringLiteral("text/plain");
}

void TTraitementRequeteConsultationJournalHttp::ComposerReponse(IConnexionHttp& AConnexion)
{
    // "n" names the journal, "a" the action and "d" the file. For example "?n=X" shows the files
    // of X, "?n=X&d=F" the content of F, and "?n=X&a=activer&t=..." switches X on and then shows
    // the list.
    const QString n = AConnexion.GetParametre(QStringLiteral("n"));
    const QString a = AConnexion.GetParametre(QStringLiteral("a"));
    const QString d = AConnexion.GetParametre(QStringLiteral("d"));
    IAdministrationJournal* journal = FListeJournauxHttp ? FListeJournauxHttp->GetJournal(n) : nullptr;

    // For a journal that is unknown or not administrable the action is skipped without an error,
    // and the request goes on to the choice of page below.
    if (!a.isEmpty() && journal && journal->GetAdministrable()) {
        const bool connue = a == u"activer" || a == u"desactiver" || a == u"effacer";
        // Tested before any change is made. An unknown action needs no token, since it changes
        // nothing and ends in RepondreNonAcceptable.
        if (connue && !JetonValide(AConnexion)) {
            AConnexion.SetStatutEtRaison(403, QString::fromUtf16(RaisonJetonJournalRefuse));
            EcrireTexte(
                AConnexion,
                Format(QStringLiteral("Action refusée : suivez le lien de la <a href=%0:s>page des journaux</a>."),
                       {AConnexion.GetCheminUrl()}));
            return;
        }
        if (a == u"activer") {
            // The order matters: Ecrire saves what GetActif returns, so the switch has to be made
            // before it.
            journal->SetActif(true);
            FListeJournauxHttp->Ecrire(n);
        } else if (a == u"desactiver") {
            journal->SetActif(false);
            FListeJournauxHttp->Ecrire(n);
        } else if (a == u"effacer") {
            journal->SupprimerFichier(d);
        } else {
            AConnexion.RepondreNonAcceptable();
            return;
        }
    }

    // After a switch the list comes back, showing the new state. A deletion is left out of this
    // case so that it returns to the journal's own page.
    if (n.isEmpty() || (journal && !a.isEmpty() && a != u"effacer")) {
        ComposerListe(AConnexion);
        return;
    }
    // Set before the base call below, during which GetNomFichier and GetTypeMimeExtension depend
    // on it.
    FNomCourant = n;
    // A deletion also carries "d", but that names the file just deleted, so it goes on to the list
    // of remaining files instead of reading it.
    if (!d.isEmpty() && a != u"effacer") {
        TTraitementRequeteHttpFichier::ComposerReponse(AConnexion);
        AConnexion.SetCharset(QStringLiteral("UTF-8"));
    } else if (journal) {
        ComposerJournal(AConnexion, *journal, n);
    } else {
        // Reached when the name is unknown and no file is to be read.
        AConnexion.SetStatut(404);
    }
}

void TTraitementRequeteConsultationJournalHttp::ComposerListe(IConnexionHttp& AConnexion)
{
    // No journal is current on the list page, so a name left by an earlier request is not kept.
    FNomCourant.clear();
    const TListeJournauxHttp::TypeListeAdminJournalHttp journaux =
        FListeJournauxHttp ? FListeJournauxHttp->GetListeJournaux() : TListeJournauxHttp::TypeListeAdminJournalHttp();
    if (journaux.empty()) {
        EcrireTexte(AConnexion, QStringLiteral("Aucun journaux trouvé"));
        return;
    }
    const QString url = AConnexion.GetCheminUrl();
    EcrireTexte(AConnexion, QStringLiteral("<B>Journaux disponibles : </B><BR>"));
    for (const Ref<IAdministrationJournal>& journal : journaux) {
        const QString nom = journal->GetNom();
        EcrireTexte(AConnexion, Format(QStringLiteral("- <a href=%0:s?n=%1:s><B>%1:s</B></a>"), {url, nom}));
        EcrireTexte(AConnexion, QStringLiteral(" - "));
        const bool actif = journal->GetActif();
        EcrireTexte(AConnexion,
                    actif ? QStringLiteral("Le journal est activé.") : QStringLiteral("Le journal est désactivé."));
        // The link offers the opposite of the present state. It carries the token because it
        // changes something; the link to the journal's page above does not need one.
        if (journal->GetAdministrable()) {
            EcrireTexte(AConnexion, QStringLiteral(" "));
            EcrireTexte(
                AConnexion,
                Format(actif ? QStringLiteral(
                                   "Cliquez <a href=%0:s?n=%1:s&a=desactiver&t=%2:s>ici</a> pour le désactiver.")
                             : QStringLiteral("Cliquez <a href=%0:s?n=%1:s&a=activer&t=%2:s>ici</a> pour l'activer."),
                       {url, nom, FJeton}));
        }
        EcrireTexte(AConnexion, QStringLiteral("<BR>"));
    }
}

void TTraitementRequeteConsultationJournalHttp::ComposerJournal(IConnexionHttp& AConnexion,
                                                                IAdministrationJournal& AJournal, const QString& ANom)
{
    const QString url = AConnexion.GetCheminUrl();
    EcrireTexte(AConnexion, QStringLiteral("Journal : <B>") + ANom + QStringLiteral("</B><BR>"));
    bool ecrit = false;
    const TypeEnsembleString fichiers = AJournal.ListerFichiers();
    for (const QString& fichier : fichiers) {
        const QString& f = fichier;
        // The links are written without quotes around the address, so a blank or a ">" in a name
        // would cut them short; names the cleaner would alter are skipped.
        if (f.isEmpty() || NomFichierSur(f) != f)
            continue;
        // Only an administrable journal gets the deletion link, with the token; the arguments are
        // numbered in the format, so the file name is given once and used several times.
        if (AJournal.GetAdministrable())
            EcrireTexte(AConnexion, Format(QStringLiteral("- <a href=%0:s?n=%1:s&d=%2:s>log du %2:s</a> (<a "
                                                          "href=%0:s?n=%1:s&a=effacer&d=%2:s&t=%3:s>effacer</a> ce "
                                                          "log)<BR>"),
                                           {url, ANom, f, FJeton}));
        else
            EcrireTexte(AConnexion,
                        Format(QStringLiteral("- <a href=%0:s?n=%1:s&d=%2:s>log du %2:s</a><BR>"), {url, ANom, f}));
        ecrit = true;
    }
    // Tells of lines written, not files found: a journal whose names were all skipped also gets
    // this message.
    if (!ecrit)
        EcrireTexte(AConnexion, QStringLiteral("Aucun fichier trouvé"));
    EcrireTexte(AConnexion, Format(QStringLiteral("<BR><a href=%0:s>Revenir aux journaux</a>"), {url}));
}

} // namespace orv
