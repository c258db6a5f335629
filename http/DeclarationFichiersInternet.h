#pragma once
// The web files of a web application, described by XML declarations: which files exist, in which
// spaces (numbered parts of the application) each one is used, which scripts and styles are
// served as one grouped file, which are for debugging only, and the CRC of each. The files come
// from the program's resources, each checked against its declared CRC (an altered file is never
// served, and any anomaly at start-up stops the creation), or from folders on disk, where scripts
// and styles may be minified on the way out.
//
// The "protected" CRC is a SHA-256 of the CRC-32 and a fixed text: it catches a damaged or
// swapped resource, not a forger who knows the scheme (the CRC-32 is easy to match).

#include "http/InfosPublicationFichierServeurHttp.h"
#include "http/OffuscateurJavascript.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"
#include "platform/stream/Stream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace orv {

class TDocumentXml;
class TNoeudXml;
class TTraceSimple;

ORV_RESOURCESTRING(DeclarationFichiersInternet_RS_FichiersManquants, u"Fichiers manquants :")
ORV_RESOURCESTRING(DeclarationFichiersInternet_RS_FichiersAlteres, u"Fichiers altérés :")
ORV_RESOURCESTRING(DeclarationFichiersInternet_RS_TitreAnomalies, u"Erreur lecture fichiers de ressource web")
ORV_RESOURCESTRING(DeclarationFichiersInternet_RS_CategorieSecurite, u"Sécurité")

ORV_EXCEPTION(EDeclarationFichiersInternet, Exception)

// Set once for the process before any declaration is made.
struct TypeOptionsPublicationWeb
{
    bool RegrouperJs = true;
    bool RegrouperCss = true;
    bool FichiersEnRessource = true;
    bool FichiersDebug = false;
    bool UseStrict = false;
    bool OffusquerJs = false;
    bool OffusquerCss = false;
    bool TracerOffuscation = false;
    bool SupprimerCommentaires = false;
    bool SupprimerCaracteresInutiles = false;
    bool SupprimerAssert = false;
    bool SupprimerZoneDebug = false;
    int32_t ParametreOffuscation = 0;
};
TypeOptionsPublicationWeb& OptionsPublicationWeb();

using TypeGenresEspace = std::bitset<256>;

enum TypeGenreCommandeFichierInternet : uint8_t {
    CommandeFichierInternet_Numeroter = 0,
    CommandeFichierInternet_NePasNumeroter = 1,
    CommandeFichierInternet_Ignorer = 2,
    CommandeFichierInternet_Regrouper = 3,
};
TypeGenreCommandeFichierInternet CommandeFichierInternetDepuisTexte(const QString& ATexte);

class TInfosPublicationFichierEspaces : public TInfosPublicationFichierServeurHttp
{
public:
    TInfosPublicationFichierEspaces(const QString& AChemin, const QString& ACRC,
                                    TypeGenreCommandeFichierInternet ACommande, const QString& AGroupe,
                                    uint32_t ANumeroOrdre, const QString& AMedia, const QString& AProgression,
                                    const TypeGenresEspace& AEspaces, bool AIgnorerOffuscation);

    bool EstJsOuCss() const;
    bool EstJsCssDansEspace(int AEspace) const;
    bool EstPublie() const;
    bool EstGroupe() const { return FCommande == CommandeFichierInternet_Regrouper; }

    TypeGenreCommandeFichierInternet FCommande;
    QString FGroupe;
    uint32_t FNumeroOrdre;
    QString FMedia;
    QString FProgression;
    TypeGenresEspace FEspaces;
    bool FIgnorerOffuscation;
};

class TProtectionCRCFichierRessource
{
public:
    // 64 upper-case hexadecimal digits.
    static QString CalculerCRC32Protege(int32_t ACrc);
    static bool ComparerCRC32Protege(const QString& AHexa, int32_t ACrc);
    // The text mixed in: the same as in the tool that writes the declarations. A setting, so
    // that a site may use its own.
    static QString GetTexteMelange();
    static void SetTexteMelange(const QString& ATexte);
};

// The CRC-32 of the foundation, as a signed number.
int32_t CRC32Ressource(const QByteArray& AOctets);

// "js\app-min.js" of "Site1" gives "SITE1_JS_APP_MOINS_MIN_JS".
QString NomRessourceWeb(const QString& ANomInstance, const QString& ANomRelatif);

// The bytes of a resource of the program by its name; nothing when there is none.
using TypeLecteurRessourcesWeb = std::function<std::optional<QByteArray>(const QString& ANomRessource)>;
// The program's Qt resources under ":/rcdata/".
TypeLecteurRessourcesWeb LecteurRessourcesQt();

class TUtilitaireDeclarationFichiersInternet
{
public:
    enum TypeInclusionDebug : uint8_t { TID_Debug = 0, TID_Prod = 1 };
    using TypeInclusionsDebug = uint8_t; // bit per TypeInclusionDebug

    struct TypeFiltreInfosFichier
    {
        QString Media;
        QString Progression;
        QString Regroupement;
        QString RegroupementJS;
        QString RegroupementCSS;
        bool IgnorerOffuscation = false;
        TypeGenreCommandeFichierInternet Commande = CommandeFichierInternet_Ignorer;
        TypeInclusionsDebug InclusionsDebug = 3;
        TypeGenresEspace GenresEspace;
    };

    TUtilitaireDeclarationFichiersInternet(const QString& ANomFichier, const QString& ANomInstance,
                                           const QString& AChemin, TypeLecteurRessourcesWeb ALecteur);
    virtual ~TUtilitaireDeclarationFichiersInternet();

    bool EnRessource() const;
    const QString& GetIdProduit() const { return FIdProduit; }
    const QString& GetChemin() const { return FChemin; }
    TypeInclusionDebug GetModeFichiersDebug() const { return FModeFichiersDebug; }
    const TListeChemins& GetListeChemins() const { return FListeChemins; }
    const std::map<QString, int>& GetListeEspaces() const { return FListeEspaces; }
    // Every declared space.
    TypeGenresEspace TousLesEspaces() const;
    // A space expression: "A+B-C", "TOUS-C".
    TypeGenresEspace EvaluerEspaces(const QString& AExpression) const;

protected:
    virtual std::unique_ptr<TDocumentXml> ChargerXml(const QString& ANomComplet);
    virtual void LireDeclaration();
    // The document of a declaration; in resource mode with its CRC checked when one is given.
    virtual std::unique_ptr<TDocumentXml> LireRacine(const QString& ANomRelatif, const QString* ACRC);
    virtual void TraiterDeclaration(const QString& ANomRelatif, const QString& ACRC,
                                    const TypeFiltreInfosFichier& AFiltre) = 0;
    virtual void TraiterRacineDeclaration(const TNoeudXml& ARacine, const TypeFiltreInfosFichier& AFiltre);
    virtual void FichierNonTraite(const TNoeudXml&) {}
    virtual void TraiterFichier(const TNoeudXml& AFichier, const TypeFiltreInfosFichier& AFiltre) = 0;

    TypeFiltreInfosFichier HeriterFiltre(const TypeFiltreInfosFichier& AParent, const TNoeudXml& AElement,
                                         bool AIntersecterEspaces) const;
    TypeGenresEspace EspacesFichier(const TNoeudXml& AFichier) const;
    bool ProduitApplique(const TNoeudXml& AElement) const;
    // The resource's bytes; nothing when the program has none.
    std::optional<QByteArray> ChargerRessource(const QString& ANomRelatif) const;
    void NoterManquant(const QString& ANom);
    void NoterAltere(const QString& ANom);

    QString FNomFichier;
    QString FNomInstance;
    QString FChemin;
    TypeInclusionDebug FModeFichiersDebug = TID_Prod;
    QString FIdProduit;
    uint32_t FNombreFichiers = 0;
    TListeChemins FListeChemins;
    std::map<QString, int> FListeEspaces;
    std::map<QString, TypeGenresEspace> FListeGroupes;
    QStringList FListeFichiersManquants;
    QStringList FListeFichiersAlteres;
    TypeLecteurRessourcesWeb FLecteur;
};

class TDeclarationFichiersInternet : public TUtilitaireDeclarationFichiersInternet
{
public:
    // An empty folder is the executable's. Raises EDeclarationFichiersInternet with the anomaly
    // text, journalled first as a security event, when a file is missing or altered (tolerated in
    // the internal debug mode). A nil reader reads the program's Qt resources.
    TDeclarationFichiersInternet(const QString& ANomFichier, const QString& ANomInstance, const QString& AChemin,
                                 TypeLecteurRessourcesWeb ALecteur = {});
    ~TDeclarationFichiersInternet() override;

    // The published file of that name (any case), or nil.
    virtual TInfosPublicationFichierEspaces* GetFichier(const QString& ANom);
    // The file's content, or nil: not declared, not published, missing, or altered.
    virtual std::unique_ptr<TStream> GetStreamFichier(const QString& ANomFichier, int AEspace);
    virtual std::unique_ptr<TStream> GetStreamFichierRegroupe(const QString& ANom, int AEspace);
    // The declared CRC text; "0" without information.
    virtual QString GetCRC32Fichier(TInfosPublicationFichierEspaces* AFichier, int AEspace);

    bool RemplirStream(TStream& AStream, const QString& ANomFichier);
    QString GetStringFichierEntier(const QString& ANomFichier);
    bool TrouverFichier(const QString& ANomRelatif, QString& ANomComplet) const;
    void SetListeChemins(const TListeChemins& AListeChemins) { FListeChemins = AListeChemins; }
    QString MessageAnomalies() const;
    bool ADesAnomalies() const { return !FListeFichiersManquants.isEmpty() || !FListeFichiersAlteres.isEmpty(); }
    const QStringList& GetFichiersManquants() const { return FListeFichiersManquants; }
    const QStringList& GetFichiersAlteres() const { return FListeFichiersAlteres; }
    TTraceSimple* GetTraceOffuscation();

    // Every entry, in declaration order.
    std::vector<TInfosPublicationFichierEspaces*> Entrees() const;

protected:
    void TraiterDeclaration(const QString& ANomRelatif, const QString& ACRC,
                            const TypeFiltreInfosFichier& AFiltre) override;
    void TraiterFichier(const TNoeudXml& AFichier, const TypeFiltreInfosFichier& AFiltre) override;
    void AjouterFichier(std::unique_ptr<TInfosPublicationFichierEspaces> AInfos);
    // Only while the internal debug mode is on: a changed mode reads the declaration again.
    void VerifierRechargement();
    std::unique_ptr<TStream> OuvrirFichier(const QString& ANomRelatif, TInfosPublicationFichierEspaces* AInfos);
    QString LireTexteFichier(const QString& ANomRelatif, TInfosPublicationFichierEspaces* AInfos);
    TInfosPublicationFichierEspaces* Entree(const QString& ANom) const;

private:
    TypeInclusionDebug CalculerMode() const;
    void Vider();

    std::map<QString, std::unique_ptr<TInfosPublicationFichierEspaces>> FListeFichiers;
    bool FDeclarationsEnRessource = false;
    std::unique_ptr<TTraceSimple> FTraceOffuscation;
};

} // namespace orv
