/*
 * Builds the HTML of the pages and delivers the scripts and style sheets they declare. The
 * declaration lists the entries that a filter lets through, in their order number, and writes a
 * tag for each, with a checksum in its URL. A group entry has no content of its own: its text and
 * its checksum are both made from the members found for the space asked for. Start parameters are
 * collected first and then written into the body's onload call. Translation pages are composed
 * once per space and kept with their checksum.
 */
#include "http/DeclarationFichiersHttp.h"

#include "foundation/Mathematique.h"
#include "foundation/OptionsLibrairies.h"

#include <algorithm>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

// GetPageErreur cuts two characters off a doctype, counting on the length of this text.
const QString CrLfPage = u"\r\n"_s;

QString LireTout(TStream& AFlux)
{
    // The stream may have been read already; the size covers the whole of it, so reading must
    // start at the beginning.
    AFlux.SetPosition(0);
    QByteArray octets(qsizetype(AFlux.GetSize()), Qt::Uninitialized);
    if (!octets.isEmpty())
        AFlux.ReadBuffer(octets.data(), octets.size());
    return QString::fromUtf8(octets);
}

} // namespace

// ---- Start parameters

void TypeParametresStartHtml::Clear()
{
    FParametres.clear();
    FCommentaireParametres.clear();
}

void TypeParametresStartHtml::Add(const QString& ANom, const QString& AValeur, const QString& ACommentaire)
{
    // The literal sits in a double-quoted onload attribute: the attribute is decoded first, so
    // "&" is escaped there too ("&#39;" would otherwise come back as a quote that ends the text).
    QString valeur = AValeur;
    // The order matters. Backslashes are doubled first, or those added for quotes and line breaks
    // would be doubled as well; "&" goes before the double quote, or "&#34;" would turn into
    // "&amp;#34;". The value l'un "a" becomes l\'un &#34;a&#34;, which the browser decodes to a
    // valid single-quoted literal.
    valeur.replace(u"\\"_s, u"\\\\"_s)
        .replace(u"&"_s, u"&amp;"_s)
        .replace(u"\""_s, u"&#34;"_s)
        .replace(u"'"_s, u"\\'"_s)
        .replace(u"\r"_s, u"\\r"_s)
        .replace(u"\n"_s, u"\\n"_s);
    // The name is written bare, without quotes or escaping, so it must be usable as a JavaScript
    // property name.
    FParametres.append(ANom + u':' + u'\'' + valeur + u'\'');
    FCommentaireParametres.append(ANom + u" : "_s + ACommentaire + CrLfPage);
}

void TypeParametresStartHtml::Add(const QString& ANom, bool AValeur, const QString& ACommentaire)
{
    // Written without quotes, so the script gets a real boolean. Text must be passed as a QString:
    // of the three overloads here, a bare string literal would pick this one, since a pointer
    // converts to bool before it converts to a class.
    FParametres.append(ANom + u':' + (AValeur ? u"true"_s : u"false"_s));
    FCommentaireParametres.append(ANom + u" : "_s + ACommentaire + CrLfPage);
}

void TypeParametresStartHtml::Add(const QString& ANom, uint32_t AValeur, const QString& ACommentaire)
{
    FParametres.append(ANom + u':' + QString::number(AValeur));
    FCommentaireParametres.append(ANom + u" : "_s + ACommentaire + CrLfPage);
}

QString TypeParametresStartHtml::GetParametres() const
{
    // Gives an object literal such as {nom:'x',actif:true}, in the order of the calls to Add; with
    // no parameter it is {}.
    return u'{' + FParametres.join(u',') + u'}';
}

QString TypeParametresStartHtml::GetCommentaireParametres() const
{
    // Holds the names and their comments but not the values.
    return u"<!-- Commentaires debug : detail des parametres : "_s + CrLfPage + FCommentaireParametres.join(QString()) +
           u"--!>"_s + CrLfPage;
}

// ---- page generators

QString TGenerationPageHtml::GetDoctype(TypeDoctypeHttp ADoctype)
{
    switch (ADoctype) {
    case TypeDoctypeHttp::HTML_401_Transitionnal:
        return u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
               u"\"http://www.w3.org/TR/html4/loose.dtd\">"_s +
               CrLfPage;
    case TypeDoctypeHttp::XHTML_10_Transitionnal:
        return u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
               u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"_s +
               CrLfPage;
    case TypeDoctypeHttp::XHTML_10_Strict:
        return u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
               u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">"_s +
               CrLfPage;
    case TypeDoctypeHttp::HTML_5: return u"<!DOCTYPE html>"_s + CrLfPage;
    }
    // Reached only by a value outside the enumerators handled above.
    return QString();
}

QString TGenerationPageHtml::GetEntete(const QString& ATitle, const QString& AMetaDescription,
                                       const QString& AMetaKeyWords, bool APourMobiles)
{
    QStringList lignes = {
        u" <title>"_s + ATitle + u"</title>"_s,
        u" <meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\" />"_s,
        u" <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>"_s,
        u" <meta http-equiv=\"expires\" content=\"0\"/>"_s,
        u" <meta http-equiv=\"pragma\" content=\"no-cache\"/>"_s,
        u" <meta http-equiv=\"cache-control\" content=\"no-cache\"/>"_s,
        u" <meta name=\"description\" content=\""_s + AMetaDescription + u"\" />"_s,
        u" <meta name=\"keywords\" content=\""_s + AMetaKeyWords + u"\" />"_s,
        u" <meta name=\"robots\" content=\"index\" />"_s,
    };
    // The lines for mobiles go before the icon links; the rest of the header is the same for both
    // kinds of page.
    if (APourMobiles) {
        lignes.append(u" <meta name=\"viewport\" content=\"initial-scale=1.0, maximum-scale=1.0, "
                      u"width=device-width\" />"_s);
        lignes.append(u" <meta name=\"apple-mobile-web-app-capable\" content=\"yes\" />"_s);
    }
    lignes.append(u" <link rel=\"shortcut icon\" type=\"image/x-icon\" href=\"./images/favicon.ico\" />"_s);
    lignes.append(u" <link rel=\"apple-touch-icon\" href=\"./apple-touch-icon.png\" />"_s);
    return lignes.join(CrLfPage) + CrLfPage;
}

QString TGenerationPageHtml::GetPageErreur(const QString& ATitre, const QString& AMessage,
                                           const QString& ANomEtablissement, bool APourENT)
{
    QStringList l;
    // The doctype brings its own line end and join adds another: without the cut a blank line
    // would follow it.
    l.append(GetDoctype(TypeDoctypeHttp::XHTML_10_Transitionnal).chopped(2));
    l.append(u"<html lang=\"fr\" xmlns=\"http://www.w3.org/1999/xhtml\">"_s);
    l.append(u"<head>"_s);
    l.append(u"<style type=\"text/css\">"_s);
    l.append(u"body, html {height: 100%; margin: 0px; padding: 0px;}"_s);
    l.append(u".texte {font-family: Arial, Verdana, Geneva, Helvetica, sans-serif; text-transform: none;}"_s);
    l.append(u".conteneur {position: relative; top: 100px; border: 2px solid black; border-radius: 8px; "
             u"margin: 0 auto; min-width: 200px; max-width: 800px; width: 50%; padding: 10px;}"_s);
    l.append(u"</style>"_s);
    // The page is then shown inside a frame: the script gives the whole height to the middle row
    // of the parent's "Cadres" element, folding the first and last rows to 0.
    if (APourENT)
        l.append(
            u"<script type=\"text/javascript\">parent.document.getElementById(\"Cadres\").rows=\"0,*,0\"</script>"_s);
    l.append(u"</head>"_s);
    l.append(u"<body style=\"background-color: white; border: 0px;\">"_s);
    l.append(u"<div style=\"height: 100%;\">"_s);
    if (!ANomEtablissement.isEmpty())
        l.append(u"<div class=\"texte\" style=\"position: absolute; top: 0px; right: 0px; font-size: 20px;\">"_s +
                 ANomEtablissement + u"</div>"_s);
    l.append(u"<div class=\"conteneur texte\">"_s);
    l.append(u"<div style=\"font-weight: bold; font-size: 14px;\">"_s + ATitre + u"</div>"_s);
    l.append(u"<div style=\"font-size: 12px;\">"_s + AMessage + u"</div>"_s);
    l.append(u"</div>"_s);
    l.append(u"</div>"_s);
    l.append(u"</body>"_s);
    l.append(u"</html>"_s);
    return l.join(CrLfPage) + CrLfPage;
}

QString TGenerationPageHtml::GetPrefixeDeclarationTraductions(int ANumeroEspace, const QString& ACRC32)
{
    // Space 3 with checksum 123 gives "E_3_C_123". As the checksum is part of the path, a changed
    // file gets a new URL and a copy cached under the old one is no longer asked for.
    return u"E_"_s + QString::number(ANumeroEspace) + u'_' + u'C' + u'_' + ACRC32;
}

QString TGenerationPageHtml::GetDeclarationFichierJs(int ANumeroEspace, const QString& ACRC32, const QString& Url)
{
    return u"<script type=\"text/javascript\" src=\""_s + GetPrefixeDeclarationTraductions(ANumeroEspace, ACRC32) +
           u'/' + Url + u"\"></script>"_s + CrLfPage;
}

QString TGenerationPageHtml::GetDeclarationFichierCss(int ANumeroEspace, const QString& ACRC32, const QString& Url,
                                                      const QString& AMedia)
{
    QString ligne = u"<link rel=\"stylesheet\" type=\"text/css\" href=\""_s +
                    GetPrefixeDeclarationTraductions(ANumeroEspace, ACRC32) + u'/' + Url + u'"';
    // An empty AMedia leaves the attribute out, and the style sheet then applies to all media.
    if (!AMedia.isEmpty())
        ligne += u" media=\""_s + AMedia + u'"';
    return ligne + u"/>"_s + CrLfPage;
}

QString TGenerationPageHtml::GetScriptEspaces(bool AAvecRedimensionnementCadre)
{
    QStringList l;
    l.append(u" <script type=\"text/javascript\">"_s);
    if (AAvecRedimensionnementCadre)
        l.append(u"parent.document.getElementById(\"Cadres\").rows=\"0,*,0\""_s);
    // The onload written by GetBodyEspaces calls this function by name, so a page with that body
    // needs this script as well.
    l.append(u"function messageErreur (e) {"_s);
    l.append(u"  try {"_s);
    l.append(u"    var lRequete = new XMLHttpRequest ();"_s);
    // The error text is sent to the server as the end of a path. The request is asynchronous and
    // its answer is not read; the try around it lets the alert appear even when it cannot be sent.
    l.append(u"    lRequete.open (\"GET\", \"erreur/\" + e, true);"_s);
    l.append(u"    lRequete.send (null);"_s);
    l.append(u"  } catch (ex) {}"_s);
    // The message stands in a double-quoted JavaScript literal, so its text must hold no double
    // quote and no line break.
    l.append(u"  alert (\""_s + GenerationPageHtml_RS_CacheNavigateur() + u"\");"_s);
    l.append(u"}"_s);
    l.append(u" </script>"_s);
    return l.join(CrLfPage) + CrLfPage;
}

QString TGenerationPageHtml::GetBodyEspaces(const TypeParametresStartHtml& AParametresStartHtml,
                                            bool AAvecZoneImpression, bool AAvecZoneBloquer, bool AAvecXiTi,
                                            const QString& AHtml)
{
    QString html;
    // The comments on the parameters go into the page only in debug mode, ahead of the body tag.
    if (OptionsLibrairies.debug)
        html += AParametresStartHtml.GetCommentaireParametres();
    // The attribute is delimited by double quotes and the parameters sit inside it, which is why
    // Add turns theirs into "&#34;". The try also covers a Start that does not exist because its
    // script failed to load: messageErreur is called then too.
    html += u"<body id=\"id_body\" onload=\"try { Start ("_s + AParametresStartHtml.GetParametres() +
            u") } catch (e) { messageErreur (e) } \">"_s + CrLfPage;
    QString javascript = GenerationPageHtml_RS_JavascriptNonActive();
    html += u"<noscript><div style=\"position: absolute; top: 100px;\" class=\"Texte12 Gras Espace\">"_s + javascript +
            u"</div></noscript>"_s + CrLfPage;
    if (AAvecZoneImpression)
        html += u"<div id=\"zone_impression\" class=\"Masquer_Screen FondBlanc\" style=\"width: 100%;\">"_s +
                GenerationPageHtml_RS_MessageImpression() + u"</div>"_s + CrLfPage;
    if (AAvecZoneBloquer)
        html += u"<div id=\"bloquer\" class=\"BloquerInterface NePasImprimer\" style=\"display: none;\">"
                u"<table><tr><td></td></tr></table></div>"_s +
                CrLfPage;
    if (AAvecXiTi)
        html += u"<div id=\"xiti\" style=\"position: absolute; left: 0px; top: 0px; width: 1px; height: 1px;\">"
                u"</div>"_s +
                CrLfPage;
    html += u"<div id=\"div\" class=\"NePasImprimer\" style=\"height: 100%;\"></div>"_s + CrLfPage;
    html += AHtml;
    html += u" </body>"_s + CrLfPage;
    return html;
}

// ---- lists and filters

void TListeFichiersEspaces::Ajouter(TInfosPublicationFichierServeurHttp* AInfosPublicationFichier)
{
    auto* nouveau = dynamic_cast<TInfosPublicationFichierEspaces*>(AInfosPublicationFichier);
    // An entry of another type has no order number and simply goes to the end.
    if (!nouveau) {
        FElements.push_back(AInfosPublicationFichier);
        return;
    }
    // Finds the first entry with a strictly greater number, so equal numbers keep their order of
    // arrival: adding a 3 to 1, 3, 5 puts it after the first 3. Entries of another type are passed
    // over, and when nothing is greater the new one goes last.
    const auto position = std::find_if(FElements.begin(), FElements.end(), [&](auto* AElement) {
        auto* e = dynamic_cast<TInfosPublicationFichierEspaces*>(AElement);
        return e && e->FNumeroOrdre > nouveau->FNumeroOrdre;
    });
    FElements.insert(position, AInfosPublicationFichier);
}

std::unique_ptr<TListeFichiersServeurHttp> TFiltreFichiersServeurHttpPourCssEtScript::CreerListe()
{
    return std::make_unique<TListeFichiersEspaces>();
}

bool TFiltreFichiersServeurHttpPourCssEtScript::Passe(TInfosPublicationFichierServeurHttp* AFichier)
{
    auto* fichier = dynamic_cast<TInfosPublicationFichierEspaces*>(AFichier);
    // An entry of another type is always refused, which is what allows the plain static_cast on
    // lists made with this filter. With FControlerEspace False the space is ignored and every
    // entry of the right type passes.
    return fichier && (!FControlerEspace || fichier->EstJsCssDansEspace(FEspace));
}

// ---- the HTTP declaration

std::unique_ptr<TListeFichiersServeurHttp>
TDeclarationFichiersHttp::GetListeFichiers(TFiltreFichiersServeurHttp& aFiltre, bool AVerifierPublie)
{
    VerifierRechargement();
    // The filter supplies the list as well as the test, so it also decides the order of the
    // result. The list holds pointers to the entries of Entrees, not copies.
    std::unique_ptr<TListeFichiersServeurHttp> liste = aFiltre.CreerListe();
    for (TInfosPublicationFichierEspaces* entree : Entrees())
        if (aFiltre.Passe(entree) && (!AVerifierPublie || entree->EstPublie()))
            liste->Ajouter(entree);
    return liste;
}

std::vector<TInfosPublicationFichierEspaces*>
TDeclarationFichiersHttp::Membres(TInfosPublicationFichierEspaces* AGroupe, int AEspace)
{
    std::vector<TInfosPublicationFichierEspaces*> membres;
    // The space is held within 0 to 255 before the cast, as a negative number would become a huge
    // index. A missing group, or one that is not in this space, has no members.
    if (!AGroupe || AEspace < 0 || AEspace > 255 || !AGroupe->FEspaces.test(size_t(AEspace)))
        return membres;
    // This filter lets every space through and publication is not checked either: members carry
    // the command that keeps them from being declared alone. The space is tested in the loop
    // below. The list comes sorted by order number, which fixes the order in which
    // GetStreamFichierRegroupe joins the texts and GetCRC32Fichier the checksums.
    TFiltreFichiersServeurHttpPourCssEtScript tous(AEspace, false);
    const std::unique_ptr<TListeFichiersServeurHttp> liste = GetListeFichiers(tous, false);
    for (TInfosPublicationFichierServeurHttp* f : *liste) {
        auto* e = static_cast<TInfosPublicationFichierEspaces*>(f);
        if (e != AGroupe && e->FGroupe == AGroupe->FGroupe && e->FCommande == CommandeFichierInternet_Ignorer &&
            e->FEspaces.test(size_t(AEspace)))
            membres.push_back(e);
    }
    return membres;
}

std::unique_ptr<TStream> TDeclarationFichiersHttp::GetStreamFichierRegroupe(const QString& ANom, int AEspace)
{
    QString texte;
    // An unknown name or a group without members in this space gives an empty stream, not a null
    // one. A line end follows each member, so that the last line of one file cannot run into the
    // first of the next.
    if (TInfosPublicationFichierEspaces* groupe = GetFichier(ANom))
        for (TInfosPublicationFichierEspaces* membre : Membres(groupe, AEspace))
            texte += LireTexteFichier(membre->GetChemin(), membre) + CrLfPage;
    return std::make_unique<TMemoryStream>(texte.toUtf8());
}

std::unique_ptr<TStream> TDeclarationFichiersHttp::GetStreamFichier(const QString& ANomFichier, int AEspace)
{
    VerifierRechargement();
    TInfosPublicationFichierEspaces* info = GetFichier(ANomFichier);
    if (!info)
        return nullptr;
    std::unique_ptr<TStream> flux;
    if (info->EstGroupe()) {
        flux = GetStreamFichierRegroupe(ANomFichier, AEspace);
    } else {
        const TypeOptionsPublicationWeb& o = OptionsPublicationWeb();
        // True for a file that is delivered through its group: it is marked as ignored, names a
        // group, and grouping is switched on for its extension.
        const bool membre =
            info->FCommande == CommandeFichierInternet_Ignorer && !info->FGroupe.isEmpty() &&
            ((info->GetExtension() == u".js" && o.RegrouperJs) || (info->GetExtension() == u".css" && o.RegrouperCss));
        // Such a file is refused by itself only when the files come from resources; otherwise it
        // can still be opened alone.
        if (EnRessource() && membre)
            return nullptr;
        flux = OuvrirFichier(info->GetChemin(), info);
    }
    if (flux && OptionsPublicationWeb().UseStrict && info->GetExtension() == u".js" && !info->FIgnorerOffuscation) {
        // The directive counts only as the first statement of a script, so the text is rebuilt
        // with it in front. For a group it is added once, ahead of the joined text, and so holds
        // for every member.
        const QString texte = u"\"use strict\";"_s + CrLfPage + LireTout(*flux);
        return std::make_unique<TMemoryStream>(texte.toUtf8());
    }
    return flux;
}

QString TDeclarationFichiersHttp::GetCRC32Fichier(TInfosPublicationFichierEspaces* AFichier, int AEspace)
{
    if (!AFichier)
        return u"0"_s;
    if (!AFichier->EstGroupe())
        return AFichier->GetCRC();
    // The checksum of a group is taken over its members' checksums joined in order, so the files
    // need not be joined to get it. A member whose checksum changes alters the joined text. The
    // same group can have different checksums in two spaces, since its members are chosen per
    // space.
    QString crcs;
    for (TInfosPublicationFichierEspaces* membre : Membres(AFichier, AEspace))
        crcs += membre->GetCRC();
    return TProtectionCRCFichierRessource::CalculerCRC32Protege(int32_t(TMethodesMathematique::Crc32(crcs)));
}

std::set<QString> TDeclarationFichiersHttp::GetListeFichiersJs(int aGenreEspace)
{
    std::set<QString> noms;
    TFiltreFichiersServeurHttpPourCssEtScript filtre(aGenreEspace, true);
    // Publication is not checked here, so unpublished scripts are listed too.
    const std::unique_ptr<TListeFichiersServeurHttp> liste = GetListeFichiers(filtre, false);
    for (TInfosPublicationFichierServeurHttp* f : *liste) {
        auto* e = static_cast<TInfosPublicationFichierEspaces*>(f);
        // A group is only a name for its members and has no file of its own to list.
        if (e->GetExtension() != u".js" || e->EstGroupe())
            continue;
        // Keeps what lies between the last "\" and the first dot after it: "js\outils.min.js"
        // gives "outils". Without a "\", lastIndexOf gives -1 and the whole path is taken. The set
        // keeps a name once, even if several files share it.
        QString nom = e->GetChemin().mid(e->GetChemin().lastIndexOf(u'\\') + 1);
        noms.insert(nom.left(nom.indexOf(u'.')));
    }
    return noms;
}

QString TDeclarationFichiersHttp::ComposeCssEtScriptDEspace(int aGenreEspace, int AEtatMessageChargement)
{
    VerifierRechargement();
    TFiltreFichiersServeurHttpPourCssEtScript filtre(aGenreEspace, true);
    QString declarations;
    int n = 0;
    // Unlike GetListeFichiersJs, only published entries are wanted here, as each one becomes a tag
    // in the page.
    const std::unique_ptr<TListeFichiersServeurHttp> liste = GetListeFichiers(filtre, true);
    for (TInfosPublicationFichierServeurHttp* f : *liste) {
        auto* e = static_cast<TInfosPublicationFichierEspaces*>(f);
        // Compared with the text "false": any other value, an empty one included, gets a progress
        // call. The call is written before the file's own tag, so it runs before the browser
        // reaches that file. GMessageInformatifChargement is not defined by this text and must
        // exist by then.
        if (e->FProgression != u"false") {
            declarations += u"<script type=\"text/javascript\">GMessageInformatifChargement.Progresser (\""_s +
                            e->GetUrlPublication() + u"\");</script>"_s;
            ++n;
        }
        if (e->GetExtension() == u".css")
            declarations += TGenerationPageHtml::GetDeclarationFichierCss(
                aGenreEspace, GetCRC32Fichier(e, aGenreEspace), e->GetUrlPublication(), e->FMedia);
        else if (e->GetExtension() == u".js")
            declarations += TGenerationPageHtml::GetDeclarationFichierJs(aGenreEspace, GetCRC32Fichier(e, aGenreEspace),
                                                                         e->GetUrlPublication());
    }
    QString resultat = u"<script type=\"text/javascript\">\n"_s;
    // n counts the progress calls, not the files: four entries of which one has "false" give n = 3
    // and nbFichiersSources 4.
    resultat += u"var GOptionsMsgChargement = {etat:"_s + QString::number(AEtatMessageChargement) +
                u",nbFichiersSources:"_s + QString::number(n + 1) + u"};\n"_s;
    resultat +=
        u"var GTraductionsVeuillezPatienter =\""_s + DeclarationFichiersHttp_RC_MessageVeuillezPatienter() + u"\";\n"_s;
    resultat +=
        u"var GTraductionsChargementSources =\""_s + DeclarationFichiersHttp_RC_MessageChargementSources() + u"\";\n"_s;
    resultat +=
        u"var GTraductionsParametres        =\""_s + DeclarationFichiersHttp_RC_MessageParametres() + u"\";\n"_s;
    resultat += u"</script> \n"_s;
    // The variables come first, so that they are set before any of the progress calls or declared
    // files runs.
    return resultat + declarations;
}

// ---- translations

TGestionnaireTraductionHttp::TypeValeurTraduction TGestionnaireTraductionHttp::GetValeur(int AEspace)
{
    // A space without translations gets an empty page and an empty checksum, and nothing is kept
    // for it.
    if (!EspaceAvecTraductions(AEspace))
        return {};
    // Once composed, a page is returned from here on every later call; this method never composes
    // it again.
    if (const auto it = FValeursTraductions.find(AEspace); it != FValeursTraductions.end())
        return it->second;
    // FPage is the buffer that ComposerPage fills. It is emptied first so that nothing left over
    // gets into the page and its checksum, and again afterwards, when valeur already has its own
    // copy.
    FPage.clear();
    ComposerPage(AEspace);
    // The checksum is written as a signed number, so it can start with "-": 0xFFFFFFFF gives "-1".
    TypeValeurTraduction valeur{FPage, QString::number(int32_t(TMethodesMathematique::Crc32(FPage)))};
    FPage.clear();
    FValeursTraductions.emplace(AEspace, valeur);
    return valeur;
}

QString TGestionnaireTraductionHttp::GetPage(int AEspace)
{
    return GetValeur(AEspace).Valeur;
}

QString TGestionnaireTraductionHttp::GetCRC32(int AEspace)
{
    // Goes through the same kept value as GetPage, so the checksum always belongs to the page that
    // GetPage returns for that space, whichever is asked first.
    return GetValeur(AEspace).CRC32;
}

} // namespace orv
