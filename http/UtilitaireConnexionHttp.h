#pragma once
// The helpers that the exchanges, the router and the file handlers share: file paths made
// absolute, dates of HTTP headers, a part of a multipart/form-data body, a parameter of a
// name=value text, the chain of proxies of a request, the status texts, and the client's
// Accept-Encoding as a list.

#include "platform/rtl/DateTime.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace orv {

class TListeFormatsCompressionHttp;

class TUtilitaireConnexionHttp
{
public:
    TUtilitaireConnexionHttp() = delete;

    // "." segments dropped and ".." folded into their parent, never above the root (a drive
    // "C:", a server "\\server" or nothing). ASeparateur "/" serves the paths of URLs.
    static QString AbsolutisePath(const QString& Path, QChar ASeparateur = QLatin1Char('\\'));

    // A local date and time as "Sun, 06 Nov 1994 08:49:37 GMT".
    static QString RFC1123_Date(TDateTime aDate);
    // Read back at fixed positions; to local time when the text says "GMT". Raises
    // EConvertError for a month name outside the list or an impossible date.
    static TDateTime RFC1123_StrToDate(const QString& aDate);

    // The part of a multipart/form-data body whose name is ANomParametre (ignoring case): its
    // data and its file name. False, with both empty, when there is none.
    static bool ExtraireDonneeFormulaireMultiPartie(const QString& ANomParametre, const QByteArray& ABoundary,
                                                    QByteArray& ADonnees, QString& ANomFichier,
                                                    const QByteArray& ACorps);

    // The value of the first name=value item (between "&") whose name is ANomParametre, ignoring
    // case; not decoded.
    static bool ExtraireParametreHttp(const QString& AParametres, const QString& ANomParametre, QString& AValeur);

    // The proxies a request went through: the forwarded-for text without its first address, then
    // the direct peer.
    static QString ExtraireChaineProxy(const QString& APeerAddr, const QString& AXForwardedFor);

    // The reason phrase and the explanation of a status code; empty for a code not in the table.
    static QString DescriptionStatut(int AStatut);
    static QString MessageStatut(int AStatut);

    // The codings of an Accept-Encoding header, by decreasing weight; "identity" added when
    // neither it nor "*" is named.
    static std::unique_ptr<TListeFormatsCompressionHttp>
    GetFormatsCompressionAcceptes(const QString& ARequestAcceptEncoding);
};

} // namespace orv
