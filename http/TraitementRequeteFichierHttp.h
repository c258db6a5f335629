#pragma once
// The request handlers that answer with a file: the base serves a file of the disk with a
// freshness check, a type from its extension and a cache policy; the published-files handler
// serves the declared web files, whose URLs carry the file's space and CRC
// ("/E_3_C_0123ABCD/js/app.js"), with validation and long-expiry headers; the translations
// handler serves a space's translations script. Without a declaration or a translations
// manager (the controller gives neither) every such request is answered 404. Main thread only.

#include "http/AiguilleurHttp.h"
#include "http/DeclarationFichiersHttp.h"
#include "platform/rtl/DateTime.h"
#include "platform/stream/Stream.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace orv {

class TTraitementRequeteHttpFichier : public TTraitementRequeteHttp
{
public:
    void ComposerReponse(IConnexionHttp& AConnexion) override;

    // The file a request names. Here: the request's path, decoded and folded, under the root
    // given to SetRacine; empty (404) without a root or for a path that leaves it.
    virtual QString GetNomFichier(IConnexionHttp& AConnexion);
    // False when the client's If-Modified-Since is at or after the file's date.
    virtual bool DoitEnvoyerFichier(IConnexionHttp& AConnexion, TDateTime ADateFichier);
    virtual QString GetTypeMimeExtension(const QString& AExtension);
    virtual void ReponseCachable(IConnexionHttp& AConnexion, const QString& ANomFichier);

    const QString& GetRacine() const { return FRacine; }
    // A folder; the files of the disk are served from it only.
    void SetRacine(const QString& ARacine);

private:
    QString FRacine;
};

class TTraitementRequeteFichierHttp : public TTraitementRequeteHttpFichier
{
public:
    TTraitementRequeteFichierHttp();

    // "/E_3_C_77/js/app.js" gives "js\app.js", space 3, CRC "77"; a URL without an "E_" segment
    // gives its path without the leading separator, space 0 and CRC "0".
    static void DecomposerUrl(const QString& AUrl, QString& ANom, int32_t& AEspace, QString& ACrc);
    // False when the client's copy is current: its If-None-Match holds the file's CRC (or the
    // file has none) and its If-Modified-Since is at or after the program's date.
    bool DoitEnvoyer(IConnexionHttp& AConnexion, const TInfosPublicationFichierServeurHttp* AInfo);
    void ReponseCachable(IConnexionHttp& AConnexion, const QString& ANomFichier) override;

    TDateTime GetDateApplication() const { return FDateApplication; }
    void SetDateApplication(TDateTime ADate) { FDateApplication = ADate; }

    // Whether the web files are the program's own (fixed for a build): they may then be kept by
    // clients. The switch of the web-publication options.
    static bool GetFichiersEnRessource();
    static void SetFichiersEnRessource(bool AValeur);

protected:
    // ".js" or ".css", ignoring case.
    static bool EstJsOuCss(const QString& ANom);

private:
    TDateTime FDateApplication;
};

class TTraitementRequeteFichierHttpPublie : public TTraitementRequeteFichierHttp
{
public:
    // The declaration is not owned and may be nil.
    explicit TTraitementRequeteFichierHttpPublie(TDeclarationFichiersInternet* ADeclaration)
        : FDeclaration(ADeclaration)
    {}
    bool Verifier(IConnexionHttp& AClient) override;
    void ComposerReponse(IConnexionHttp& AConnexion) override;

private:
    TDeclarationFichiersInternet* FDeclaration;
};

// Only "/E_n_C_crc/traductions.js".
class TFiltreRequeteFichierTraduction : public TFiltreTraitementRequeteHttp
{
public:
    bool EstConcernePar(const QString& AUrl) override;
};

class TTraitementRequeteFichierTraduction : public TTraitementRequeteFichierHttp
{
public:
    // The manager is not owned and may be nil (then every request is answered 404).
    explicit TTraitementRequeteFichierTraduction(TGestionnaireTraductionHttp* AGestionnaire)
        : FGestionnaire(AGestionnaire)
    {}
    void ComposerReponse(IConnexionHttp& AConnexion) override;

private:
    TGestionnaireTraductionHttp* FGestionnaire;
};

// The date of a file of the disk with its milliseconds cleared; 0 when it has none.
TDateTime DateFichierHttp(const QString& AChemin);

} // namespace orv
