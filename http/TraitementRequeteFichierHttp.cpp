/*
 * Answers HTTP requests with files from a disk folder, declared web files or a translations
 * script. Each ComposerReponse finds what the URL names, then sets either a refusal (404), a "not
 * modified" answer, or a body followed by its type, date and cache headers. The disk handler
 * compares If-Modified-Since with the file's own date; the other two use one date for the whole
 * program, taken from the running executable. They also share DecomposerUrl, which splits the URL
 * into name, space and CRC, and a process-wide switch that decides whether clients may keep
 * copies.
 */
#include "http/TraitementRequeteFichierHttp.h"

#include "http/CodageUrl.h"
#include "http/MIME.h"
#include "http/UtilitaireConnexionHttp.h"
#include "platform/rtl/Chemins.h"
#include "platform/rtl/Exceptions.h"
#include "platform/stream/FileStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <optional>

#include <sys/stat.h>

namespace orv {

namespace {

constexpr int LongueurMaxExtension = 20;
constexpr int JoursCacheLongue = 365;

// Gives the extension without its dot, cut to 20 characters: "app.js" gives "js". A name without
// an extension gives an empty string.
QString Extension(const QString& ANom)
{
    QString extension = ExtractFileExt(ANom);
    if (extension.startsWith(u'.'))
        extension.remove(0, 1);
    return extension.left(LongueurMaxExtension);
}

// An unreadable date means "send": the client has no copy we can trust.
std::optional<TDateTime> DateEntete(IConnexionHttp& AConnexion, int AEntete)
{
    const QString texte = AConnexion.GetEnteteRequete(AEntete).trimmed();
    if (texte.isEmpty())
        return std::nullopt;
    try {
        return TUtilitaireConnexionHttp::RFC1123_StrToDate(texte);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Dates compared to the second, as the header carries them.
bool PlusRecent(TDateTime A, TDateTime B)
{
    // A TDateTime is a double counting days, so multiplying by 86400 gives seconds: 0.5 becomes
    // 43200. Rounding both sides absorbs floating-point noise, which could otherwise make a file
    // look newer than the very date sent for it.
    return std::llround(double(A) * 86400.0) > std::llround(double(B) * 86400.0);
}

} // namespace

TDateTime DateFichierHttp(const QString& AChemin)
{
    struct stat etat
    {};
    // The name goes to the system as bytes in the file system's encoding. A failed stat gives 0
    // instead of raising.
    if (::stat(QFile::encodeName(AChemin).constData(), &etat) != 0)
        return TDateTime(0.0);
    return DateHeureLocaleUnix(int64_t(etat.st_mtim.tv_sec), 0);
}

// ---- files of the disk

void TTraitementRequeteHttpFichier::SetRacine(const QString& ARacine)
{
    // Links are resolved here once, because GetNomFichier compares this text with another
    // canonical path. The folder must exist at this moment: canonicalPath is empty for a missing
    // one, and every request is then answered 404.
    FRacine = ARacine.isEmpty() ? QString() : QDir(ARacine).canonicalPath();
}

QString TTraitementRequeteHttpFichier::GetNomFichier(IConnexionHttp& AConnexion)
{
    if (FRacine.isEmpty())
        return QString();
    QString chemin = AConnexion.GetCheminTraite();
    chemin.replace(u'\\', u'/');
    // Decoding comes before folding, so that an encoded ".." such as "%2e%2e" is already plain
    // text when AbsolutisePath handles it.
    chemin = DecoderUrl(chemin);
    chemin = TUtilitaireConnexionHttp::AbsolutisePath(chemin, u'/');
    if (chemin.isEmpty() || chemin.contains(QChar(0)))
        return QString();
    // Whatever the path says, and whatever links lie under the root, the file served is one of
    // the root's.
    const QString complet = QFileInfo(FRacine + u'/' + chemin).canonicalFilePath();
    // canonicalFilePath is empty when the file doesn't exist. The slash added to the root matters:
    // with root "/srv/web", a bare prefix test would also accept "/srv/webold/a.txt".
    if (complet.isEmpty() || !complet.startsWith(FRacine + u'/'))
        return QString();
    return complet;
}

bool TTraitementRequeteHttpFichier::DoitEnvoyerFichier(IConnexionHttp& AConnexion, TDateTime ADateFichier)
{
    const std::optional<TDateTime> date = DateEntete(AConnexion, EntetesRequeteHttp::IfModifiedSince);
    return !date || PlusRecent(ADateFichier, *date);
}

QString TTraitementRequeteHttpFichier::GetTypeMimeExtension(const QString& AExtension)
{
    return TTypesMIMECourants::StrMIMEPourLExtension(AExtension);
}

void TTraitementRequeteHttpFichier::ReponseCachable(IConnexionHttp& AConnexion, const QString&)
{
    AConnexion.InterdireCache();
}

void TTraitementRequeteHttpFichier::ComposerReponse(IConnexionHttp& AConnexion)
{
    AConnexion.SetCharset(QString());
    const QString nom = GetNomFichier(AConnexion);
    const QFileInfo info(nom);
    // A folder under the root also ends here, since isFile is false for it.
    if (nom.isEmpty() || !info.isFile()) {
        AConnexion.RepondreNonTrouve();
        return;
    }
    std::unique_ptr<TFileStream> flux;
    try {
        // Opened before the freshness test, so a file that can't be read gives 404 and not "not
        // modified".
        flux = std::make_unique<TFileStream>(nom, uint16_t(fmOpenRead | fmShareDenyNone));
    } catch (const Exception&) {
        // Gone or unreadable between the look and the open: as good as missing.
        AConnexion.RepondreNonTrouve();
        return;
    }
    const TDateTime date = DateFichierHttp(nom);
    if (!DoitEnvoyerFichier(AConnexion, date)) {
        // A 304 carries no body; the opened stream is still held by the local pointer and closes
        // on return.
        AConnexion.SetFluxReponse(nullptr);
        AConnexion.RepondreNonModifie();
        return;
    }
    AConnexion.SetFluxReponse(std::move(flux));
    AConnexion.SetTypeContenu(GetTypeMimeExtension(Extension(nom)));
    AConnexion.SetDerniereModification(date);
    // A virtual call: the policy is the derived class's when it overrides it, otherwise caching is
    // forbidden.
    ReponseCachable(AConnexion, nom);
}

// ---- the program's web files

TTraitementRequeteFichierHttp::TTraitementRequeteFichierHttp()
    : FDateApplication(DateFichierHttp(QStringLiteral("/proc/self/exe")))
{}

bool TTraitementRequeteFichierHttp::GetFichiersEnRessource()
{
    return OptionsPublicationWeb().FichiersEnRessource;
}

void TTraitementRequeteFichierHttp::SetFichiersEnRessource(bool AValeur)
{
    // The flag lives in the shared publication options, so a change applies to every handler that
    // reads it, from its next request.
    OptionsPublicationWeb().FichiersEnRessource = AValeur;
}

bool TTraitementRequeteFichierHttp::EstJsOuCss(const QString& ANom)
{
    return ANom.endsWith(QLatin1String(".js"), Qt::CaseInsensitive) ||
           ANom.endsWith(QLatin1String(".css"), Qt::CaseInsensitive);
}

// On "/E_3_C_77/js/app.js" the separators found are at 0 and 9, so the segment is "E_3_C_77";
// "_C_" at 3 splits it into "E_3" and "77", and the name starts at 10.
void TTraitementRequeteFichierHttp::DecomposerUrl(const QString& AUrl, QString& ANom, int32_t& AEspace, QString& ACrc)
{
    QString url = AUrl;
    url.replace(u'/', u'\\');
    AEspace = 0;
    ACrc = QStringLiteral("0");
    const qsizetype premier = url.indexOf(u'\\');
    const qsizetype second = premier < 0 ? -1 : url.indexOf(u'\\', premier + 1);
    QString segment = premier < 0 ? QString() : url.mid(premier + 1, second < 0 ? -1 : second - premier - 1);
    if (segment.startsWith(QLatin1String("E_"))) {
        const qsizetype c = segment.indexOf(QLatin1String("_C_"));
        QString crc;
        if (c >= 0) {
            crc = segment.mid(c + 3);
            segment = segment.left(c);
        }
        bool nombre = false;
        const int espace = segment.mid(2).toInt(&nombre);
        // Without a valid number after "E_", the segment is taken as an ordinary folder:
        // "/E_abc/x.js" gives the name "E_abc\x.js", space 0 and CRC "0".
        if (nombre && espace >= 0) {
            AEspace = espace;
            if (c >= 0)
                ACrc = crc;
            // A URL that stops after the segment, such as "/E_3_C_77", gives an empty name.
            ANom = second < 0 ? QString() : url.mid(second + 1);
            return;
        }
    }
    ANom = url.startsWith(u'\\') ? url.mid(1) : url;
}

bool TTraitementRequeteFichierHttp::DoitEnvoyer(IConnexionHttp& AConnexion,
                                                const TInfosPublicationFichierServeurHttp* AInfo)
{
    // Files that aren't the program's own may change while it runs, so its date proves nothing
    // about them and they are sent each time.
    if (!GetFichiersEnRessource())
        return true;
    if (AInfo && !AInfo->GetCRC().isEmpty()) {
        const QString etiquette = AConnexion.GetEnteteRequete(EntetesRequeteHttp::IfNoneMatch).trimmed();
        // A different tag settles it: send. A matching or absent tag leaves the decision to the
        // date. Searching inside the header accepts the quotes around the tag and a list of
        // several tags.
        if (!etiquette.isEmpty() && !etiquette.contains(AInfo->GetCRC(), Qt::CaseInsensitive))
            return true;
    }
    const std::optional<TDateTime> date = DateEntete(AConnexion, EntetesRequeteHttp::IfModifiedSince);
    return !date || PlusRecent(FDateApplication, *date);
}

void TTraitementRequeteFichierHttp::ReponseCachable(IConnexionHttp& AConnexion, const QString& ANomFichier)
{
    // The expiry is counted from the program's date, not from the request, so it is the same for
    // each answer of a given build.
    if (GetFichiersEnRessource() && EstJsOuCss(ANomFichier))
        AConnexion.AutoriserCacheJusquA(TDateTime(double(FDateApplication) + JoursCacheLongue));
    else
        AConnexion.InterdireCache();
}

// ---- published files

bool TTraitementRequeteFichierHttpPublie::Verifier(IConnexionHttp& AClient)
{
    if (!TTraitementRequeteHttp::Verifier(AClient))
        return false;
    QString nom, crc;
    int32_t espace = 0;
    DecomposerUrl(AClient.GetCheminTraite(), nom, espace, crc);
    // Names are looked up in lower case with backslashes: "/E_3_C_77/JS/App.js" is searched as
    // "js\app.js". The space and CRC play no part in this check.
    if (!FDeclaration || !FDeclaration->GetFichier(nom.toLower())) {
        AClient.RepondreNonTrouve();
        return false;
    }
    return true;
}

void TTraitementRequeteFichierHttpPublie::ComposerReponse(IConnexionHttp& AConnexion)
{
    AConnexion.SetCharset(QString());
    QString nom, crc;
    int32_t espace = 0;
    DecomposerUrl(AConnexion.GetCheminTraite(), nom, espace, crc);
    AConnexion.GetSuivi().NomAppel = nom;
    TInfosPublicationFichierEspaces* info = FDeclaration ? FDeclaration->GetFichier(nom.toLower()) : nullptr;
    // A null info is accepted here; the date alone then decides.
    if (!DoitEnvoyer(AConnexion, info)) {
        AConnexion.RepondreNonModifie();
        return;
    }
    std::unique_ptr<TStream> flux = FDeclaration ? FDeclaration->GetStreamFichier(nom, espace) : nullptr;
    if (!flux || !info) {
        AConnexion.RepondreNonTrouve();
        return;
    }
    AConnexion.SetFluxReponse(std::move(flux));
    AConnexion.SetTypeContenu(GetTypeMimeExtension(Extension(nom)));
    AConnexion.SetDerniereModification(GetDateApplication());
    // Three policies: no caching for files outside the program; a long expiry for scripts and
    // style sheets; for the rest, caching with a tag that DoitEnvoyer later finds in
    // If-None-Match.
    if (!GetFichiersEnRessource()) {
        AConnexion.InterdireCache();
    } else if (info->EstJsOuCss()) {
        AConnexion.AutoriserCacheJusquA(TDateTime(double(GetDateApplication()) + JoursCacheLongue));
    } else {
        AConnexion.AutoriserCache();
        if (!info->GetCRC().isEmpty())
            AConnexion.SetETag(u'"' + info->GetCRC() + u'"');
    }
    // Tells caches between client and server to keep separate copies for clients that accept
    // different encodings.
    AConnexion.SetVary(QStringLiteral("Accept-Encoding"));
}

// ---- translations

bool TFiltreRequeteFichierTraduction::EstConcernePar(const QString& AUrl)
{
    const QStringList parties = AUrl.split(u'/');
    // The leading slash makes an empty first part, so "/E_3_C_77/traductions.js" splits into
    // three; a deeper path has more and is refused.
    return parties.size() == 3 && parties[2] == QLatin1String("traductions.js") &&
           parties[1].startsWith(QLatin1String("E_")) && parties[1].contains(QLatin1String("_C_"));
}

void TTraitementRequeteFichierTraduction::ComposerReponse(IConnexionHttp& AConnexion)
{
    QString nom, crc;
    int32_t espace = 0;
    DecomposerUrl(AConnexion.GetCheminTraite(), nom, espace, crc);
    AConnexion.GetSuivi().NomAppel = nom;
    if (!DoitEnvoyer(AConnexion, nullptr)) {
        AConnexion.RepondreNonModifie();
        return;
    }
    // The page is served only under its current CRC, compared with case: a URL carrying another
    // CRC gets 404 and not a text that doesn't match it.
    const QString page =
        FGestionnaire && FGestionnaire->GetCRC32(espace) == crc ? FGestionnaire->GetPage(espace) : QString();
    if (page.isEmpty()) {
        AConnexion.RepondreNonTrouve();
        return;
    }
    AConnexion.SetTexteReponse(page);
    AConnexion.SetTypeContenu(GetTypeMimeExtension(Extension(nom)));
    AConnexion.SetDerniereModification(GetDateApplication());
    // The name ends in ".js", so the script gets the long expiry whenever the web files are the
    // program's own.
    ReponseCachable(AConnexion, nom);
    AConnexion.SetVary(QStringLiteral("Accept-Encoding"));
}

} // namespace orv
