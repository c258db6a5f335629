#pragma once
// The product's web pages around the declared web files: a head with fixed meta tags, one script
// or style declaration per file of the page's space (or one per group), each URL carrying the
// space and the file's CRC so that browsers keep files long and still fetch a new version when one
// changes, the loading-progress script, the body that starts the page's script, and an error page.
// The HTTP variant of the declaration serves groups as one file with a CRC of their members;
// the translations manager keeps one translations script per space. The controller makes none
// of them; they serve the product's web servers.

#include "http/DeclarationFichiersInternet.h"
#include "platform/rtl/ResourceString.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <set>

namespace orv {

ORV_RESOURCESTRING(DeclarationFichiersHttp_RC_MessageVeuillezPatienter, u"Veuillez patienter...")
ORV_RESOURCESTRING(DeclarationFichiersHttp_RC_MessageChargementSources, u"chargement...")
ORV_RESOURCESTRING(DeclarationFichiersHttp_RC_MessageParametres, u"récupération des paramètres d'affichage")
ORV_RESOURCESTRING(GenerationPageHtml_RS_CacheNavigateur,
                   u"Erreur sur le chargement de la page. Veuillez vider le cache de votre navigateur.")
ORV_RESOURCESTRING(GenerationPageHtml_RS_JavascriptNonActive, u"Java script non activé.\r\nVeuillez le réactiver.")
ORV_RESOURCESTRING(GenerationPageHtml_RS_MessageImpression,
                   u"Pour imprimer, utilisez le bouton d'impression de votre espace")

enum class TypeDoctypeHttp : uint8_t { HTML_401_Transitionnal, XHTML_10_Transitionnal, XHTML_10_Strict, HTML_5 };

// The parameters a page hands to its Start function, as an object literal.
struct TypeParametresStartHtml
{
    QStringList FParametres;
    QStringList FCommentaireParametres;

    void Clear();
    // A text goes between single quotes, its backslashes, single quotes and line ends escaped and
    // its double quotes as "&#34;", so that no value can end the literal or the attribute early.
    void Add(const QString& ANom, const QString& AValeur, const QString& ACommentaire);
    void Add(const QString& ANom, bool AValeur, const QString& ACommentaire);
    void Add(const QString& ANom, uint32_t AValeur, const QString& ACommentaire);
    QString GetParametres() const;
    QString GetCommentaireParametres() const;
};

class TGenerationPageHtml
{
public:
    static QString GetDoctype(TypeDoctypeHttp ADoctype);
    static QString GetEntete(const QString& ATitle, const QString& AMetaDescription, const QString& AMetaKeyWords,
                             bool APourMobiles);
    static QString GetPageErreur(const QString& ATitre, const QString& AMessage, const QString& ANomEtablissement,
                                 bool APourENT);
    static QString GetPrefixeDeclarationTraductions(int ANumeroEspace, const QString& ACRC32);
    static QString GetDeclarationFichierJs(int ANumeroEspace, const QString& ACRC32, const QString& Url);
    static QString GetDeclarationFichierCss(int ANumeroEspace, const QString& ACRC32, const QString& Url,
                                            const QString& AMedia);
    static QString GetScriptEspaces(bool AAvecRedimensionnementCadre);
    static QString GetBodyEspaces(const TypeParametresStartHtml& AParametresStartHtml, bool AAvecZoneImpression,
                                  bool AAvecZoneBloquer, bool AAvecXiTi, const QString& AHtml);
};

// In declaration order: an entry goes before the first one of a greater order number.
class TListeFichiersEspaces : public TListeFichiersServeurHttp
{
public:
    void Ajouter(TInfosPublicationFichierServeurHttp* AInfosPublicationFichier) override;
};

class TFiltreFichiersServeurHttpPourCssEtScript : public TFiltreFichiersServeurHttp
{
public:
    TFiltreFichiersServeurHttpPourCssEtScript(int AEspace, bool AControlerEspace)
        : FEspace(AEspace), FControlerEspace(AControlerEspace)
    {}
    std::unique_ptr<TListeFichiersServeurHttp> CreerListe() override;
    bool Passe(TInfosPublicationFichierServeurHttp* AFichier) override;

private:
    int FEspace;
    bool FControlerEspace;
};

class TDeclarationFichiersHttp : public TDeclarationFichiersInternet
{
public:
    using TDeclarationFichiersInternet::TDeclarationFichiersInternet;

    std::unique_ptr<TListeFichiersServeurHttp> GetListeFichiers(TFiltreFichiersServeurHttp& aFiltre,
                                                                bool AVerifierPublie);
    std::unique_ptr<TStream> GetStreamFichierRegroupe(const QString& ANom, int AEspace) override;
    std::unique_ptr<TStream> GetStreamFichier(const QString& ANomFichier, int AEspace) override;
    QString GetCRC32Fichier(TInfosPublicationFichierEspaces* AFichier, int AEspace) override;
    std::set<QString> GetListeFichiersJs(int aGenreEspace);
    QString ComposeCssEtScriptDEspace(int aGenreEspace, int AEtatMessageChargement);

private:
    std::vector<TInfosPublicationFichierEspaces*> Membres(TInfosPublicationFichierEspaces* AGroupe, int AEspace);
};

// One translations script per space, composed once and kept until ViderCache.
class TGestionnaireTraductionHttp
{
public:
    // The declaration is not owned and may be nil.
    explicit TGestionnaireTraductionHttp(TDeclarationFichiersHttp* ADeclarationFichiersHttp)
        : FDeclarationFichiersHttp(ADeclarationFichiersHttp)
    {}
    virtual ~TGestionnaireTraductionHttp() = default;

    QString GetPage(int AEspace);
    QString GetCRC32(int AEspace);
    void ViderCache() { FValeursTraductions.clear(); }

protected:
    virtual bool EspaceAvecTraductions(int AEspace) = 0;
    // Writes the space's page into FPage.
    virtual void ComposerPage(int AEspace) = 0;

    TDeclarationFichiersHttp* FDeclarationFichiersHttp;
    QString FPage;

private:
    struct TypeValeurTraduction
    {
        QString Valeur;
        QString CRC32;
    };
    TypeValeurTraduction GetValeur(int AEspace);

    std::map<int, TypeValeurTraduction> FValeursTraductions;
};

} // namespace orv
