/*
 * Reads an XML declaration of web files, checks that each listed file exists and serves their
 * contents, either from disk or from resources built into the program. Construction does the whole
 * reading: the top document gives the product, search paths and spaces, then each declaration it
 * names is walked and its files become entries, with attributes inherited from parent to child
 * through a filter passed by value. Files read as resources are checked against a salted hash of
 * their CRC, both when listed and when opened. Missing and altered names are gathered during the
 * reading and reported together at its end. The publication options are shared by the whole
 * process and consulted at each call, so the same entry can be published or not as they change.
 */
#include "http/DeclarationFichiersInternet.h"

#include "foundation/Hachage.h"
#include "foundation/I_JournalEvenements.h"
#include "foundation/JournalEvenements.h"
#include "foundation/Mathematique.h"
#include "foundation/OptionsLibrairies.h"
#include "foundation/TraceSimple.h"
#include "platform/stream/FileStream.h"
#include "platform/xml/DomXml.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

const QString CrLfDeclaration = u"\r\n"_s;

// Declarations are small: a bigger one is a mistake, not a web application.
constexpr int64_t TailleMaxDeclaration = 4 * 1024 * 1024;

// Guards the text returned by TexteMelange, which takes no lock itself: a caller must hold this
// mutex for as long as it uses the reference.
std::mutex GMutexTexteMelange;
QString& TexteMelange()
{
    // A function-local static is built on first use, so code running during static initialisation
    // of another unit can still use it.
    static QString texte = u"{6B1E0F4C-93A2-4D57-B8E1-2C5F7A90D3B6}"_s;
    return texte;
}

QString SansFinSeparateur(QString ATexte)
{
    while (ATexte.endsWith(u'\\') || ATexte.endsWith(u'/'))
        ATexte.chop(1);
    return ATexte;
}

QString VersDisque(const QString& ANom)
{
    return QString(ANom).replace(u'\\', u'/');
}

// Direct children only, in document order. The type test skips text and comment nodes that lie
// between elements.
std::vector<TNoeudXml> Enfants(const TNoeudXml& ANoeud, const QString& ANom)
{
    std::vector<TNoeudXml> enfants;
    for (TNoeudXml e = ANoeud.PremierEnfant(); e; e = e.Suivant())
        if (e.Type() == TypeNoeudXml::Element && e.Nom() == ANom)
            enfants.push_back(e);
    return enfants;
}

// Reads from the start whatever the current position, and leaves the stream rewound for the next
// reader. An empty stream gives an empty array without a call to ReadBuffer.
QByteArray LireFluxEntier(TStream& AFlux)
{
    AFlux.SetPosition(0);
    QByteArray octets(qsizetype(AFlux.GetSize()), Qt::Uninitialized);
    if (!octets.isEmpty())
        AFlux.ReadBuffer(octets.data(), octets.size());
    AFlux.SetPosition(0);
    return octets;
}

} // namespace

// Returns the one shared object by reference, so a change made through it acts on the next call
// that reads an option, without rebuilding a declaration.
TypeOptionsPublicationWeb& OptionsPublicationWeb()
{
    static TypeOptionsPublicationWeb options;
    return options;
}

// The comparison is exact and case-sensitive. Any other text, "DEBUG" included, gives Ignorer;
// HeriterFiltre reads "DEBUG" separately as a restriction to debug mode.
TypeGenreCommandeFichierInternet CommandeFichierInternetDepuisTexte(const QString& ATexte)
{
    if (ATexte == u"numeroter")
        return CommandeFichierInternet_Numeroter;
    if (ATexte == u"nepasnumeroter")
        return CommandeFichierInternet_NePasNumeroter;
    if (ATexte == u"regrouper")
        return CommandeFichierInternet_Regrouper;
    return CommandeFichierInternet_Ignorer;
}

// ---- file information

TInfosPublicationFichierEspaces::TInfosPublicationFichierEspaces(const QString& AChemin, const QString& ACRC,
                                                                 TypeGenreCommandeFichierInternet ACommande,
                                                                 const QString& AGroupe, uint32_t ANumeroOrdre,
                                                                 const QString& AMedia, const QString& AProgression,
                                                                 const TypeGenresEspace& AEspaces,
                                                                 bool AIgnorerOffuscation)
    : TInfosPublicationFichierServeurHttp(AChemin, ACRC), FCommande(ACommande), FGroupe(AGroupe),
      FNumeroOrdre(ANumeroOrdre), FMedia(AMedia), FProgression(AProgression), FEspaces(AEspaces),
      FIgnorerOffuscation(AIgnorerOffuscation)
{}

bool TInfosPublicationFichierEspaces::EstJsOuCss() const
{
    return GetExtension() == u".css" || GetExtension() == u".js";
}

// The range is tested before the bit, because test() on a bitset throws for a position beyond its
// size.
bool TInfosPublicationFichierEspaces::EstJsCssDansEspace(int AEspace) const
{
    return EstJsOuCss() && AEspace >= 0 && AEspace < 256 && FEspaces.test(size_t(AEspace));
}

bool TInfosPublicationFichierEspaces::EstPublie() const
{
    // A group and its members are published in turn. With grouping on for the extension, entries
    // marked Ignorer are hidden and the Regrouper entry is visible; with grouping off, the
    // Regrouper entry is hidden and the Ignorer ones are visible. Numeroter and NePasNumeroter
    // entries are published in both cases.
    const TypeOptionsPublicationWeb& o = OptionsPublicationWeb();
    if ((GetExtension() == u".js" && o.RegrouperJs) || (GetExtension() == u".css" && o.RegrouperCss))
        return FCommande != CommandeFichierInternet_Ignorer;
    return FCommande != CommandeFichierInternet_Regrouper;
}

// ---- protected CRC

QString TProtectionCRCFichierRessource::CalculerCRC32Protege(int32_t ACrc)
{
    // The text is copied under the lock and hashed after its release, so the lock is held only
    // briefly.
    QString melange;
    {
        std::lock_guard verrou(GMutexTexteMelange);
        melange = TexteMelange();
    }
    // The hash covers the signed decimal form of the CRC followed by the mixing text: a CRC of -1
    // is hashed as "-1" plus that text. Whatever writes the declarations must use the same form.
    return EmpreinteSha256VersHexa(CalculerEmpreinteSha256Chaine(QString::number(ACrc) + melange));
}

// Both sides are converted to digests before comparison, so letter case and surrounding blanks in
// the declaration do not matter. A conversion that throws on malformed text counts as a mismatch.
bool TProtectionCRCFichierRessource::ComparerCRC32Protege(const QString& AHexa, int32_t ACrc)
{
    try {
        return HexaVersEmpreinteSha256(AHexa.trimmed().toUpper()) ==
               HexaVersEmpreinteSha256(CalculerCRC32Protege(ACrc));
    } catch (const Exception&) {
        return false;
    }
}

QString TProtectionCRCFichierRessource::GetTexteMelange()
{
    std::lock_guard verrou(GMutexTexteMelange);
    return TexteMelange();
}

// Changes the result of every later CRC comparison. It must be called before building a
// declaration whose CRCs were computed with the new text, or its files will be noted as altered.
void TProtectionCRCFichierRessource::SetTexteMelange(const QString& ATexte)
{
    std::lock_guard verrou(GMutexTexteMelange);
    TexteMelange() = ATexte;
}

int32_t CRC32Ressource(const QByteArray& AOctets)
{
    // The cast to signed matters because the decimal text is what gets hashed: 0xFFFFFFFF becomes
    // -1, not 4294967295.
    return int32_t(TMethodesMathematique::Crc32(AOctets.constData(), size_t(AOctets.size())));
}

// Builds the resource name from an instance and a relative path. With instance "app",
// "wwwroot/js/a-b.js" becomes "js\a-b.js", then "app_js_a-b_js", then "APP_JS_A-B_JS", and finally
// "APP_JS_A_MOINS_B_JS". Slashes are unified first so that the "wwwroot\" prefix is found in
// either style.
QString NomRessourceWeb(const QString& ANomInstance, const QString& ANomRelatif)
{
    QString nom = QString(ANomRelatif).replace(u"/"_s, u"\\"_s);
    nom.remove(u"wwwroot\\"_s, Qt::CaseSensitive);
    nom.replace(u'\\', u'_').replace(u'.', u'_');
    nom = ANomInstance + u'_' + nom;
    // Only the letters a to z are raised; accented letters stay as they are, unlike with
    // toUpper().
    for (QChar& c : nom)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    nom.replace(u"+"_s, u"_PLUS_"_s).replace(u"-"_s, u"_MOINS_"_s);
    return nom;
}

// A resource that cannot be opened gives no value, while an empty one gives an empty array, so
// callers can tell a missing file from an empty one.
TypeLecteurRessourcesWeb LecteurRessourcesQt()
{
    return [](const QString& ANom) -> std::optional<QByteArray> {
        QFile fichier(u":/rcdata/"_s + ANom);
        if (!fichier.open(QIODevice::ReadOnly))
            return std::nullopt;
        return fichier.readAll();
    };
}

// ---- reading a declaration

TUtilitaireDeclarationFichiersInternet::TUtilitaireDeclarationFichiersInternet(const QString& ANomFichier,
                                                                               const QString& ANomInstance,
                                                                               const QString& AChemin,
                                                                               TypeLecteurRessourcesWeb ALecteur)
    : FNomFichier(ANomFichier), FNomInstance(ANomInstance),
      FLecteur(ALecteur ? std::move(ALecteur) : LecteurRessourcesQt())
{
    // Without a path, the base is the directory of the running executable, with symbolic links
    // resolved. The final slash is guaranteed here because the other methods append relative names
    // directly.
    FChemin = AChemin.isEmpty() ? QFileInfo(u"/proc/self/exe"_s).canonicalPath() : VersDisque(AChemin);
    if (!FChemin.endsWith(u'/'))
        FChemin += u'/';
}

TUtilitaireDeclarationFichiersInternet::~TUtilitaireDeclarationFichiersInternet() = default;

// Without an instance name no resource name can be formed, so the files are then read from disk
// whatever the option says. The result is computed at each call and may change during the object's
// life.
bool TUtilitaireDeclarationFichiersInternet::EnRessource() const
{
    return !FNomInstance.isEmpty() && OptionsPublicationWeb().FichiersEnRessource;
}

TypeGenresEspace TUtilitaireDeclarationFichiersInternet::TousLesEspaces() const
{
    TypeGenresEspace tous;
    for (const auto& [nom, numero] : FListeEspaces)
        tous.set(size_t(numero));
    return tous;
}

// Evaluates names joined by + and - from left to right. With A=1, B=2 and C=3, "TOUS-A+B" goes
// from {1,2,3} to {2,3} and stays {2,3} once B is added. A subtraction acts on everything gathered
// so far, not only on its own term: "A+TOUS-A" also gives {2,3}.
TypeGenresEspace TUtilitaireDeclarationFichiersInternet::EvaluerEspaces(const QString& AExpression) const
{
    const auto valeur = [&](const QString& ANom) -> TypeGenresEspace {
        const QString nom = ANom.trimmed();
        if (nom == u"TOUS")
            return TousLesEspaces();
        if (const auto espace = FListeEspaces.find(nom); espace != FListeEspaces.end())
            return TypeGenresEspace().set(size_t(espace->second));
        if (const auto groupe = FListeGroupes.find(nom); groupe != FListeGroupes.end())
            return groupe->second;
        // An unknown name contributes nothing and raises no error. A space name is looked up
        // before a group name, so it wins when both exist.
        return {};
    };
    TypeGenresEspace resultat;
    for (const QString& terme : AExpression.split(u'+')) {
        const QStringList noms = terme.split(u'-');
        resultat |= valeur(noms.front());
        for (qsizetype i = 1; i < noms.size(); ++i)
            resultat &= ~valeur(noms[i]);
    }
    return resultat;
}

std::unique_ptr<TDocumentXml> TUtilitaireDeclarationFichiersInternet::ChargerXml(const QString& ANomComplet)
{
    auto document = std::make_unique<TDocumentXml>();
    document->ChargerFichier(ANomComplet, TailleMaxDeclaration);
    return document;
}

std::optional<QByteArray> TUtilitaireDeclarationFichiersInternet::ChargerRessource(const QString& ANomRelatif) const
{
    return FLecteur(NomRessourceWeb(FNomInstance, ANomRelatif));
}

// A file can be met several times in one reading; its name is kept once so that the message does
// not repeat it.
void TUtilitaireDeclarationFichiersInternet::NoterManquant(const QString& ANom)
{
    if (!FListeFichiersManquants.contains(ANom))
        FListeFichiersManquants.append(ANom);
}

void TUtilitaireDeclarationFichiersInternet::NoterAltere(const QString& ANom)
{
    if (!FListeFichiersAlteres.contains(ANom))
        FListeFichiersAlteres.append(ANom);
}

// From disk, loads the document directly. From resources, a missing or altered one is noted and an
// empty document returned, so callers must test the root before use. A null ACRC skips the
// comparison.
std::unique_ptr<TDocumentXml> TUtilitaireDeclarationFichiersInternet::LireRacine(const QString& ANomRelatif,
                                                                                 const QString* ACRC)
{
    if (!EnRessource())
        return ChargerXml(FChemin + VersDisque(ANomRelatif));
    auto document = std::make_unique<TDocumentXml>();
    const std::optional<QByteArray> octets = ChargerRessource(ANomRelatif);
    if (!octets) {
        NoterManquant(ANomRelatif);
        return document;
    }
    if (ACRC && !TProtectionCRCFichierRessource::ComparerCRC32Protege(*ACRC, CRC32Ressource(*octets))) {
        // An altered declaration is not read: what it lists cannot be trusted.
        NoterAltere(ANomRelatif);
        return document;
    }
    document->ChargerOctets(*octets, TailleMaxDeclaration);
    return document;
}

// The order of the sections matters: product, paths and spaces must be complete before the
// declarations are walked, since file elements are filtered by product, located through the paths
// and matched to spaces by name. FModeFichiersDebug must be set before the call.
void TUtilitaireDeclarationFichiersInternet::LireDeclaration()
{
    const std::unique_ptr<TDocumentXml> document = LireRacine(u"wwwroot\\"_s + FNomFichier, nullptr);
    const TNoeudXml racine = document->Racine();
    if (!racine)
        return;
    if (const auto produits = Enfants(racine, u"produit"_s); !produits.empty())
        FIdProduit = produits.front().Attribut(u"nom"_s);
    for (const TNoeudXml& chemin : Enfants(racine, u"chemin"_s))
        FListeChemins.Ajouter(SansFinSeparateur(FChemin + VersDisque(chemin.Contenu().trimmed())));
    for (const TNoeudXml& espace : Enfants(racine, u"espace"_s)) {
        bool nombre = false;
        int numero = espace.Attribut(u"valeur"_s).trimmed().toInt(&nombre);
        // Spaces are numbered 0 to 255: another number is no number.
        if (!nombre || numero < 0 || numero > 255)
            numero = 0;
        FListeEspaces[espace.Contenu().trimmed()] = numero;
        // One space may belong to several comma-separated groups, and a group collects the numbers
        // of all the spaces that name it.
        if (espace.AAttribut(u"groupe"_s))
            for (const QString& groupe : espace.Attribut(u"groupe"_s).split(u','))
                FListeGroupes[groupe.trimmed()].set(size_t(numero));
    }
    // The starting filter holds every declared space; each file then narrows it to its own.
    TypeFiltreInfosFichier filtreRacine;
    filtreRacine.GenresEspace = TousLesEspaces();
    const uint8_t mode = uint8_t(1u << FModeFichiersDebug);
    for (const TNoeudXml& declaration : Enfants(racine, u"declaration"_s)) {
        const TypeFiltreInfosFichier filtre = HeriterFiltre(filtreRacine, declaration, false);
        // A declaration restricted to the other mode is not opened at all, so its absence is not
        // noted either.
        if (filtre.InclusionsDebug & mode)
            TraiterDeclaration(declaration.Contenu().trimmed(), declaration.Attribut(u"CRC"_s), filtre);
    }
}

void TUtilitaireDeclarationFichiersInternet::TraiterRacineDeclaration(const TNoeudXml& ARacine,
                                                                      const TypeFiltreInfosFichier& AFiltre)
{
    const TypeFiltreInfosFichier filtre = HeriterFiltre(AFiltre, ARacine, false);
    for (const TNoeudXml& fichier : Enfants(ARacine, u"fichier"_s)) {
        if (ProduitApplique(fichier))
            TraiterFichier(fichier, filtre);
        else
            FichierNonTraite(fichier);
    }
}

// An element without the attribute applies to every product. One that has it needs a known
// product: with no product name read, it never applies.
bool TUtilitaireDeclarationFichiersInternet::ProduitApplique(const TNoeudXml& AElement) const
{
    if (!AElement.AAttribut(u"produit"_s))
        return true;
    if (FIdProduit.isEmpty())
        return false;
    for (const QString& produit : AElement.Attribut(u"produit"_s).split(u','))
        if (produit.trimmed() == FIdProduit)
            return true;
    return false;
}

// The union of three sources: the attribute, the "espace" children and those "pour" children meant
// for this product. A file naming no space gets an empty set; TraiterFichier still lists it.
TypeGenresEspace TUtilitaireDeclarationFichiersInternet::EspacesFichier(const TNoeudXml& AFichier) const
{
    TypeGenresEspace espaces;
    if (AFichier.AAttribut(u"espace"_s))
        espaces |= EvaluerEspaces(AFichier.Attribut(u"espace"_s));
    for (const TNoeudXml& espace : Enfants(AFichier, u"espace"_s))
        espaces |= EvaluerEspaces(espace.Contenu());
    for (const TNoeudXml& pour : Enfants(AFichier, u"pour"_s))
        if (ProduitApplique(pour))
            espaces |= EvaluerEspaces(pour.Attribut(u"espace"_s));
    return espaces;
}

TUtilitaireDeclarationFichiersInternet::TypeFiltreInfosFichier
TUtilitaireDeclarationFichiersInternet::HeriterFiltre(const TypeFiltreInfosFichier& AParent, const TNoeudXml& AElement,
                                                      bool AIntersecterEspaces) const
{
    // The filter is a copy, so what an element sets reaches its descendants but not its siblings.
    TypeFiltreInfosFichier filtre = AParent;
    const auto lire = [&](const char16_t* ANom, QString& AChamp) {
        const QString nom = QString::fromUtf16(ANom);
        // Presence counts, not content: an empty attribute clears the inherited value, while an
        // absent one keeps it.
        if (AElement.AAttribut(nom))
            AChamp = AElement.Attribut(nom);
    };
    lire(u"media", filtre.Media);
    lire(u"progression", filtre.Progression);
    lire(u"regroupement", filtre.Regroupement);
    lire(u"regroupementJS", filtre.RegroupementJS);
    lire(u"regroupementCSS", filtre.RegroupementCSS);
    const QString commande = AElement.Attribut(u"commande"_s);
    if (AElement.AAttribut(u"commande"_s))
        filtre.Commande = CommandeFichierInternetDepuisTexte(commande);
    // This can only be switched on: a child cannot undo it for itself once a parent has asked for
    // it.
    if (AElement.Attribut(u"offuscation"_s) == u"ignorer")
        filtre.IgnorerOffuscation = true;
    const QString debug = AElement.Attribut(u"debug"_s);
    // The value 3 keeps both mode bits, so an element that says nothing about debug leaves the
    // inherited mask as it was.
    TypeInclusionsDebug inclusions = 3;
    if (debug == u"true" || commande == u"DEBUG")
        inclusions = 1u << TID_Debug;
    else if (debug == u"false")
        inclusions = 1u << TID_Prod;
    // Restrictions are intersected. A debug="false" child under a debug="true" parent ends with an
    // empty mask and is used in neither mode.
    filtre.InclusionsDebug &= inclusions;
    if (AIntersecterEspaces)
        filtre.GenresEspace &= EspacesFichier(AElement);
    return filtre;
}

// ---- the declaration

TDeclarationFichiersInternet::TDeclarationFichiersInternet(const QString& ANomFichier, const QString& ANomInstance,
                                                           const QString& AChemin, TypeLecteurRessourcesWeb ALecteur)
    : TUtilitaireDeclarationFichiersInternet(ANomFichier, ANomInstance, AChemin, std::move(ALecteur))
{
    // The mode comes first because LireDeclaration filters with it. The reading starts here rather
    // than in the base constructor because it calls TraiterDeclaration and TraiterFichier, which
    // this class implements and which cannot be reached while the base is being built.
    FModeFichiersDebug = CalculerMode();
    LireDeclaration();
    FDeclarationsEnRessource = EnRessource();
    // Outside debug, an incomplete or altered set of files prevents construction: the anomalies go
    // to the event log if there is one, then the exception carries the same message. In debug the
    // object is built and keeps its lists.
    if (ADesAnomalies() && !OptionsLibrairies.debug) {
        const QString message = MessageAnomalies();
        if (Ref<IJournauxEvenements> journaux = GetJournauxEvenements())
            journaux->EcrireEvenement(DeclarationFichiersInternet_RS_CategorieSecurite(),
                                      I_JournalEvenements_RS_PrioriteErreur(),
                                      DeclarationFichiersInternet_RS_TitreAnomalies(), message, 1);
        throw EDeclarationFichiersInternet(message);
    }
}

TDeclarationFichiersInternet::~TDeclarationFichiersInternet() = default;

TUtilitaireDeclarationFichiersInternet::TypeInclusionDebug TDeclarationFichiersInternet::CalculerMode() const
{
    const TypeOptionsPublicationWeb& o = OptionsPublicationWeb();
    // Debug mode needs an instance name, files on disk and the debug option together, so it never
    // goes with resources.
    return !FNomInstance.isEmpty() && !o.FichiersEnRessource && o.FichiersDebug ? TID_Debug : TID_Prod;
}

void TDeclarationFichiersInternet::Vider()
{
    FListeFichiers.clear();
    FListeChemins.Clear();
    FListeEspaces.clear();
    FListeGroupes.clear();
    FListeFichiersManquants.clear();
    FListeFichiersAlteres.clear();
    FNombreFichiers = 0;
}

// Outside debug the declaration is read once and for all. In debug it is read again when the mode
// or the source has changed. That destroys every entry, so a pointer obtained from GetFichier or
// Entrees must not be kept across a call that may come through here.
void TDeclarationFichiersInternet::VerifierRechargement()
{
    if (!OptionsLibrairies.debug)
        return;
    const TypeInclusionDebug mode = CalculerMode();
    if (mode == FModeFichiersDebug && EnRessource() == FDeclarationsEnRessource)
        return;
    Vider();
    FModeFichiersDebug = mode;
    LireDeclaration();
    FDeclarationsEnRessource = EnRessource();
}

// The CRC from the parent document is used only for resources. On disk the name is searched in the
// declared paths, and a missing declaration is noted and skipped while the others are still read.
void TDeclarationFichiersInternet::TraiterDeclaration(const QString& ANomRelatif, const QString& ACRC,
                                                      const TypeFiltreInfosFichier& AFiltre)
{
    std::unique_ptr<TDocumentXml> document;
    if (EnRessource()) {
        document = LireRacine(ANomRelatif, &ACRC);
    } else {
        QString complet;
        if (!TrouverFichier(ANomRelatif, complet)) {
            NoterManquant(ANomRelatif);
            return;
        }
        document = ChargerXml(complet);
    }
    if (const TNoeudXml racine = document->Racine())
        TraiterRacineDeclaration(racine, AFiltre);
}

void TDeclarationFichiersInternet::TraiterFichier(const TNoeudXml& AFichier, const TypeFiltreInfosFichier& AFiltre)
{
    const TypeFiltreInfosFichier filtre = HeriterFiltre(AFiltre, AFichier, true);
    if (!(filtre.InclusionsDebug & (1u << FModeFichiersDebug)))
        return;
    // Settles the group of one name, since one element may list files of several types. A general
    // group wins over the one for its extension. With only RegroupementJS set to "g.js" and
    // command Ignorer, "a.js" gets "g.js"; "a.png" gets none.
    const auto ajuster = [](TypeFiltreInfosFichier AFiltreNom, const QString& ANom) {
        const QString extension = TInfosPublicationFichierServeurHttp(ANom, QString()).GetExtension();
        if (extension == u".js" && AFiltreNom.Regroupement.isEmpty())
            AFiltreNom.Regroupement = AFiltreNom.RegroupementJS;
        else if (extension == u".css" && AFiltreNom.Regroupement.isEmpty())
            AFiltreNom.Regroupement = AFiltreNom.RegroupementCSS;
        // A group is kept only for scripts and styles that are members or the group itself; a file
        // published on its own with Numeroter or NePasNumeroter loses it.
        const bool groupeGarde =
            (extension == u".js" || extension == u".css") && (AFiltreNom.Commande == CommandeFichierInternet_Ignorer ||
                                                              AFiltreNom.Commande == CommandeFichierInternet_Regrouper);
        if (!groupeGarde)
            AFiltreNom.Regroupement.clear();
        return AFiltreNom;
    };
    // Undoes the spelling that NomRessourceWeb gives to + and -, so the entry carries the real
    // file name.
    const auto nomDeclare = [](const TNoeudXml& ANom) {
        return ANom.Contenu().trimmed().replace(u"_PLUS_"_s, u"+"_s).replace(u"_MOINS_"_s, u"-"_s);
    };
    // For an element reserved for debug, the files nested in it are declared one by one. They take
    // this element's filter; attributes on the nested elements are not read.
    if (filtre.InclusionsDebug == (1u << TID_Debug)) {
        for (const TNoeudXml& imbrique : Enfants(AFichier, u"fichier"_s)) {
            for (const TNoeudXml& nomNoeud : Enfants(imbrique, u"nom"_s)) {
                const QString nom = nomDeclare(nomNoeud);
                if (TInfosPublicationFichierEspaces* existant = Entree(nom)) {
                    // A file already declared keeps its order, command and group, and only gains
                    // the spaces of this element.
                    existant->FEspaces |= filtre.GenresEspace;
                    continue;
                }
                TypeFiltreInfosFichier membre = filtre;
                membre.Commande = CommandeFichierInternet_Ignorer;
                membre = ajuster(membre, nom);
                // The CRC is empty because debug mode reads from disk, where AjouterFichier checks
                // only that the file exists.
                AjouterFichier(std::make_unique<TInfosPublicationFichierEspaces>(
                    nom, QString(), membre.Commande, membre.Regroupement, ++FNombreFichiers, membre.Media,
                    membre.Progression, membre.GenresEspace, membre.IgnorerOffuscation));
            }
        }
    }
    for (const TNoeudXml& nomNoeud : Enfants(AFichier, u"nom"_s)) {
        const QString nom = nomDeclare(nomNoeud);
        const TypeFiltreInfosFichier f = ajuster(filtre, nom);
        // The order number grows even when AjouterFichier drops a duplicate, so numbers may have
        // gaps; only their relative order counts.
        AjouterFichier(std::make_unique<TInfosPublicationFichierEspaces>(
            nom, nomNoeud.Attribut(u"CRC"_s), f.Commande, f.Regroupement, ++FNombreFichiers, f.Media, f.Progression,
            f.GenresEspace, f.IgnorerOffuscation));
    }
}

void TDeclarationFichiersInternet::AjouterFichier(std::unique_ptr<TInfosPublicationFichierEspaces> AInfos)
{
    const QString cle = AInfos->GetChemin().toLower();
    // The first declaration of a path wins, without regard to case; a later one is destroyed
    // unread.
    if (FListeFichiers.count(cle))
        return;
    // A group is not looked for as a file. For the others, an anomaly is noted but the entry is
    // still added, so one reading reports all of them.
    if (!AInfos->EstGroupe()) {
        if (EnRessource()) {
            const std::optional<QByteArray> octets = ChargerRessource(AInfos->GetChemin());
            if (!octets)
                NoterManquant(AInfos->GetChemin());
            else if (!TProtectionCRCFichierRessource::ComparerCRC32Protege(AInfos->GetCRC(), CRC32Ressource(*octets)))
                NoterAltere(AInfos->GetChemin());
        } else {
            QString complet;
            if (!TrouverFichier(AInfos->GetChemin(), complet))
                NoterManquant(AInfos->GetChemin());
        }
    }
    FListeFichiers.emplace(cle, std::move(AInfos));
}

// Brings the name to the form of the keys: "JS/Page.js" is looked up as "js\page.js". Unlike
// GetFichier, it also returns entries that are not published. The pointer stays owned by the list.
TInfosPublicationFichierEspaces* TDeclarationFichiersInternet::Entree(const QString& ANom) const
{
    const auto it = FListeFichiers.find(QString(ANom).replace(u'/', u'\\').toLower());
    return it == FListeFichiers.end() ? nullptr : it->second.get();
}

std::vector<TInfosPublicationFichierEspaces*> TDeclarationFichiersInternet::Entrees() const
{
    std::vector<TInfosPublicationFichierEspaces*> entrees;
    for (const auto& [cle, info] : FListeFichiers)
        entrees.push_back(info.get());
    // The container does not keep declaration order, so it is restored from the order numbers.
    std::stable_sort(entrees.begin(), entrees.end(),
                     [](auto* A, auto* B) { return A->FNumeroOrdre < B->FNumeroOrdre; });
    return entrees;
}

// An entry that is declared but not published under the current options is reported as unknown,
// exactly like an undeclared name.
TInfosPublicationFichierEspaces* TDeclarationFichiersInternet::GetFichier(const QString& ANom)
{
    VerifierRechargement();
    TInfosPublicationFichierEspaces* info = Entree(ANom);
    return info && info->EstPublie() ? info : nullptr;
}

bool TDeclarationFichiersInternet::TrouverFichier(const QString& ANomRelatif, QString& ANomComplet) const
{
    return FListeChemins.TrouverFichier(ANomRelatif, ANomComplet);
}

std::unique_ptr<TStream> TDeclarationFichiersInternet::OuvrirFichier(const QString& ANomRelatif,
                                                                     TInfosPublicationFichierEspaces* AInfos)
{
    if (EnRessource()) {
        std::optional<QByteArray> octets = ChargerRessource(ANomRelatif);
        const QString crc = AInfos ? AInfos->GetCRC() : u"0"_s;
        if (!octets || !TProtectionCRCFichierRessource::ComparerCRC32Protege(crc, CRC32Ressource(*octets)))
            return nullptr;
        return std::make_unique<TMemoryStream>(*octets);
    }
    QString complet;
    if (!TrouverFichier(ANomRelatif, complet))
        return nullptr;
    std::unique_ptr<TStream> flux;
    try {
        flux = std::make_unique<TFileStream>(complet, uint16_t(fmOpenRead | fmShareDenyNone));
    } catch (const Exception&) {
        return nullptr;
    }
    const TypeOptionsPublicationWeb& o = OptionsPublicationWeb();
    if (!AInfos || AInfos->FIgnorerOffuscation)
        return flux;
    const bool js = AInfos->GetExtension() == u".js" && o.OffusquerJs;
    const bool css = AInfos->GetExtension() == u".css" && o.OffusquerCss;
    if (!js && !css)
        return flux;
    TypeOptionsOffuscation options = 0;
    if (o.SupprimerCommentaires)
        options |= TOO_SupprimerCommentaires;
    if (o.SupprimerCaracteresInutiles)
        options |= TOO_SupprimerCaracteresInutile;
    if (o.SupprimerAssert)
        options |= TOO_SupprimerAssert;
    if (o.SupprimerZoneDebug)
        options |= TOO_SupprimerZoneDEBUG;
    TOffuscateurJavascript offuscateur(js ? TypeLangageOffuscation::TLO_Javascript : TypeLangageOffuscation::TLO_Css,
                                       GetTraceOffuscation());
    return offuscateur.OffuscerStream(ANomRelatif, *flux, options, o.ParametreOffuscation);
}

QString TDeclarationFichiersInternet::LireTexteFichier(const QString& ANomRelatif,
                                                       TInfosPublicationFichierEspaces* AInfos)
{
    std::unique_ptr<TStream> flux = OuvrirFichier(ANomRelatif, AInfos);
    if (!flux)
        return QString();
    QString texte = QString::fromUtf8(LireFluxEntier(*flux));
    // A script left as written may lack its final semicolon. The one added here closes its last
    // statement, so that script text placed after it cannot run on from it.
    if (AInfos && AInfos->FIgnorerOffuscation && AInfos->GetExtension() == u".js")
        texte += u';';
    return texte;
}

// Serves published entries only. A group is passed on with the space, as its content may depend on
// it; a single file ignores AEspace.
std::unique_ptr<TStream> TDeclarationFichiersInternet::GetStreamFichier(const QString& ANomFichier, int AEspace)
{
    VerifierRechargement();
    TInfosPublicationFichierEspaces* info = GetFichier(ANomFichier);
    if (!info)
        return nullptr;
    if (info->EstGroupe())
        return GetStreamFichierRegroupe(ANomFichier, AEspace);
    return OuvrirFichier(info->GetChemin(), info);
}

// This level serves no content for groups; TDeclarationFichiersHttp overrides it to do so.
std::unique_ptr<TStream> TDeclarationFichiersInternet::GetStreamFichierRegroupe(const QString&, int)
{
    return nullptr;
}

QString TDeclarationFichiersInternet::GetCRC32Fichier(TInfosPublicationFichierEspaces* AFichier, int)
{
    return AFichier ? AFichier->GetCRC() : u"0"_s;
}

bool TDeclarationFichiersInternet::RemplirStream(TStream& AStream, const QString& ANomFichier)
{
    // Emptied before any test, so a false result leaves the caller with an empty stream rather
    // than its former content.
    AStream.SetSize(0);
    TInfosPublicationFichierEspaces* info = EnRessource() ? GetFichier(ANomFichier) : Entree(ANomFichier);
    if (EnRessource() && !info)
        return false;
    std::unique_ptr<TStream> flux = OuvrirFichier(info ? info->GetChemin() : ANomFichier, info);
    if (!flux)
        return false;
    flux->SetPosition(0);
    AStream.CopyFrom(*flux, flux->GetSize());
    return true;
}

// Accepts the same names as RemplirStream, but returns text. An empty result can mean a refused
// name, a failed opening or an empty file.
QString TDeclarationFichiersInternet::GetStringFichierEntier(const QString& ANomFichier)
{
    TInfosPublicationFichierEspaces* info = EnRessource() ? GetFichier(ANomFichier) : Entree(ANomFichier);
    if (EnRessource() && !info)
        return QString();
    return LireTexteFichier(info ? info->GetChemin() : ANomFichier, info);
}

// The instance name comes first, then each non-empty list under its title, with a blank line
// between the two when both are present.
QString TDeclarationFichiersInternet::MessageAnomalies() const
{
    QString message = FNomInstance + CrLfDeclaration;
    if (!FListeFichiersManquants.isEmpty()) {
        message += DeclarationFichiersInternet_RS_FichiersManquants() + CrLfDeclaration;
        for (const QString& nom : FListeFichiersManquants)
            message += nom + CrLfDeclaration;
    }
    if (!FListeFichiersAlteres.isEmpty()) {
        if (!FListeFichiersManquants.isEmpty())
            message += CrLfDeclaration;
        message += DeclarationFichiersInternet_RS_FichiersAlteres() + CrLfDeclaration;
        for (const QString& nom : FListeFichiersAlteres)
            message += nom + CrLfDeclaration;
    }
    return message;
}

// The trace is created on first use and kept for later files; switching the option off releases it
// at the next call. The caller receives null or a pointer that this object still owns.
TTraceSimple* TDeclarationFichiersInternet::GetTraceOffuscation()
{
    if (!OptionsPublicationWeb().TracerOffuscation) {
        FTraceOffuscation.reset();
        return nullptr;
    }
    if (!FTraceOffuscation) {
        FTraceOffuscation = std::make_unique<TTraceSimple>(u"Offuscation"_s, FChemin + u"Journaux/LogOffuscation.log"_s,
                                                           true, 1, false);
        FTraceOffuscation->Activer(1);
        FTraceOffuscation->Effacer();
    }
    return FTraceOffuscation.get();
}

} // namespace orv
