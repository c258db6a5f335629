#pragma once
// What the HTTP server keeps of a file it publishes, lists of such files chosen by a filter, and
// the folders in which a file named by a relative path is looked for. The folders are the only
// way from a declared name to the disk: a name never leads out of the folder it is found in.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orv {

class TInfosPublicationFichierServeurHttp
{
public:
    // An empty URL publishes the file under its own path.
    TInfosPublicationFichierServeurHttp(const QString& AChemin, const QString& ACRC, const QString& AUrl = QString());
    virtual ~TInfosPublicationFichierServeurHttp() = default;

    // "\" separators.
    const QString& GetChemin() const { return FChemin; }
    // Lower case, with its dot; empty without one.
    const QString& GetExtension() const { return FExtension; }
    // Lower case, "/" separators.
    const QString& GetUrlPublication() const { return FUrlPublication; }
    const QString& GetCRC() const { return FCRC; }

    static QString NormaliserUrl(const QString& AUrl);

private:
    QString FChemin;
    QString FExtension;
    QString FUrlPublication;
    QString FCRC;
};

// Does not own its entries.
class TListeFichiersServeurHttp
{
public:
    virtual ~TListeFichiersServeurHttp() = default;
    virtual void Ajouter(TInfosPublicationFichierServeurHttp* AInfosPublicationFichier);
    int Count() const { return int(FElements.size()); }
    TInfosPublicationFichierServeurHttp* operator[](int AIndex) const { return FElements[size_t(AIndex)]; }
    auto begin() const { return FElements.begin(); }
    auto end() const { return FElements.end(); }

protected:
    std::vector<TInfosPublicationFichierServeurHttp*> FElements;
};

class TFiltreFichiersServeurHttp
{
public:
    virtual ~TFiltreFichiersServeurHttp() = default;
    virtual std::unique_ptr<TListeFichiersServeurHttp> CreerListe();
    virtual bool Passe(TInfosPublicationFichierServeurHttp* AFichier);
};

// One folder per item, ";" between them in the text form.
class TListeChemins
{
public:
    QString GetEnChaine() const;
    // Each folder between two ";" becomes one item, blanks included.
    void SetEnChaine(const QString& AValeur);

    // The first folder, in list order, holding the relative name as a file. A name that is
    // absolute, climbs with "..", or reaches through a link a place outside its folder is found
    // nowhere.
    bool TrouverFichier(const QString& aNomRelatif, QString& aNomComplet) const;

    void Ajouter(const QString& ADossier) { FDossiers.append(ADossier); }
    void Clear() { FDossiers.clear(); }
    int Count() const { return int(FDossiers.size()); }
    const QStringList& Dossiers() const { return FDossiers; }

private:
    QStringList FDossiers;
};

} // namespace orv
