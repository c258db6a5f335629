#pragma once
// A URL split into its parts and put back together, and the Basic authorization header of its
// user name and password.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace orv {

struct TypeUrlDecomposee
{
    bool Https = false;
    // The scheme as written at the start of the split URL, whatever it is; empty when the URL
    // began with no scheme. Any scheme other than https is split like http.
    QString Protocole;
    QString NomServeur;
    uint16_t PortTcp = 0;
    QString Identifiant;
    QString MotDePasse;
    QString ParamUrl;  // the path
    QString ExtraInfo; // "?" query and "#" fragment

    bool TrySetUrlComplete(const QString& AUrl);
    // Raises EExceptionWinhttp when the URL cannot be split.
    void SetUrlComplete(const QString& AUrl);
    bool TryGetUrlComplete(QString& AUrl) const;
    QString GetUrlComplete() const;

    // "Authorization: Basic " and the Base64 of Identifiant:MotDePasse; empty without a user.
    QString AutentificationBasique() const;
    // The items of the query (between "&", up to "#"), empty items included.
    int ExtraireListeParametres(QStringList& AParams) const;
};

} // namespace orv
