/*
 * Models MIME types on two levels, main types that own subtypes, which in turn hold their
 * extensions. The table owns everything through unique_ptr, and searches hand out plain pointers
 * that stay valid as long as the table does. The general class can hold any set of types, while
 * the derived one fills itself with the usual ones and shares a single instance through static
 * methods. Searches are linear and take the first match, so types added earlier win.
 */
#pragma once
// MIME types with the file extensions of each subtype: the Content-Type of a file from its
// extension, and the names of types. The table of the usual types is one process-wide instance.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace orv {

// The extension search ignores case, but the search for a main type by name does not: "PDF" is
// found, "Application" is not.
class TTypesMIME
{
public:
    // The part after the slash, with the extensions that lead to it.
    class TSousTypeMIME
    {
    public:
        // Passes each extension through AjouterExtension, so those given here are lower-cased too.
        TSousTypeMIME(const QString& ANom, const QStringList& AExtensions);
        const QString& Nom() const { return FNom; }
        // Lower-cased (ASCII letters).
        void AjouterExtension(const QString& AExtension);
        // Takes the extension without its dot, in any case.
        bool ContientLExtension(const QString& AExtension) const;

    private:
        QString FNom;
        // Duplicates are not filtered out; they change no result, as the search only asks whether
        // one is present.
        QStringList FExtensions;
    };

    // The part before the slash, and the owner of its subtypes.
    class TTypeMIMEPrincipal
    {
    public:
        TTypeMIMEPrincipal(const QString& ANom, std::vector<std::unique_ptr<TSousTypeMIME>> ASousTypes);
        const QString& Nom() const { return FNom; }
        // Takes ownership; the pointer must not be nil, since the searches use each entry without
        // a test.
        void AjouterSousType(std::unique_ptr<TSousTypeMIME> ASousType);
        // The first subtype with the extension; False and nil when none.
        bool SousTypeDeLExtension(const QString& AExtension, TSousTypeMIME*& ASousType) const;
        // The first subtype with that name, ignoring case.
        bool SousTypeDeNom(const QString& ANom, TSousTypeMIME*& ASousType) const;

    private:
        QString FNom;
        // In order of addition, which is the order of search. Held by pointer so that the subtypes
        // keep their address when the vector grows.
        std::vector<std::unique_ptr<TSousTypeMIME>> FSousTypes;
    };

    // Without an argument the table is empty, and every extension then gives C_ApplicationBinary.
    explicit TTypesMIME(std::vector<std::unique_ptr<TTypeMIMEPrincipal>> ATypes = {});
    // Virtual so that a derived table can be destroyed through a pointer to this class.
    virtual ~TTypesMIME() = default;
    // Copying is ruled out because the table is the sole owner of its types; with the copy
    // operations declared, no move is generated either.
    TTypesMIME(const TTypesMIME&) = delete;
    TTypesMIME& operator=(const TTypesMIME&) = delete;

    // Takes ownership of a type that must not be nil. It goes to the end, so for an extension
    // already known the earlier type still wins.
    void AjouterTypeMIME(std::unique_ptr<TTypeMIMEPrincipal> AType);
    // The first main type, in table order, with a subtype of that extension (given without its dot).
    bool GetTypeEtSousTypeMIMEPourLExtension(const QString& AExtension, TTypeMIMEPrincipal*& AType,
                                             TSousTypeMIME*& ASousType) const;
    // The main type of exactly that name (case counts).
    bool GetTypeMIMEDeNom(const QString& ANom, TTypeMIMEPrincipal*& AType) const;
    // "type/subtype", or C_ApplicationBinary for an extension in no subtype.
    QString StrMIMEPourLExtension(const QString& AExtension) const;

    // These names are written apart from the table of usual types in MIME.cpp and are not read
    // from it: a change to one has to be repeated in the other.
    static QString C_ApplicationMsWord() { return QStringLiteral("application/msword"); }
    static QString C_ApplicationOctetStream() { return QStringLiteral("application/octet-stream"); }
    static QString C_ApplicationPdf() { return QStringLiteral("application/pdf"); }
    static QString C_ApplicationMsExcel() { return QStringLiteral("application/vnd.ms-excel"); }
    static QString C_ApplicationMsPowerPoint() { return QStringLiteral("application/vnd.ms-powerpoint"); }
    static QString C_ApplicationCmpress() { return QStringLiteral("application/x-compress"); }
    static QString C_ApplicationCompressed() { return QStringLiteral("application/x-compressed"); }
    static QString C_ApplicationGTar() { return QStringLiteral("application/x-gtar"); }
    static QString C_ApplicationGZip() { return QStringLiteral("application/x-gzip"); }
    static QString C_ApplicationJavascript() { return QStringLiteral("application/x-javascript"); }
    static QString C_ApplicationShockwaveFlash() { return QStringLiteral("application/x-shockwave-flash"); }
    static QString C_ApplicationTar() { return QStringLiteral("application/x-tar"); }
    static QString C_ApplicationGadget() { return QStringLiteral("application/x-windows-gadget"); }
    static QString C_ApplicationZip() { return QStringLiteral("application/zip"); }
    static QString C_ApplicationJSON() { return QStringLiteral("application/json"); }
    static QString C_ApplicationVndWapWmlc() { return QStringLiteral("application/vnd.wap.wmlc"); }
    static QString C_ApplicationVndWapWmlscriptc() { return QStringLiteral("application/vnd.wap.wmlscriptc"); }
    // The answer for an unknown extension. Unlike the other names here, it has no row in the table
    // of usual types.
    static QString C_ApplicationBinary() { return QStringLiteral("application/binary"); }
    static QString C_AudioBasic() { return QStringLiteral("audio/basic"); }
    static QString C_AudioMid() { return QStringLiteral("audio/mid"); }
    static QString C_AudioMpeg() { return QStringLiteral("audio/mpeg"); }
    static QString C_AudioXAiff() { return QStringLiteral("audio/x-aiff"); }
    static QString C_AudioXMpegUrl() { return QStringLiteral("audio/x-mpegurl"); }
    static QString C_AudioXPnRealAudio() { return QStringLiteral("audio/x-pn-realaudio"); }
    static QString C_AudioXWav() { return QStringLiteral("audio/x-wav"); }
    static QString C_ImageBmp() { return QStringLiteral("image/bmp"); }
    static QString C_ImageGif() { return QStringLiteral("image/gif"); }
    static QString C_ImageJpeg() { return QStringLiteral("image/jpeg"); }
    static QString C_ImagePipeg() { return QStringLiteral("image/pipeg"); }
    static QString C_ImageTiff() { return QStringLiteral("image/tiff"); }
    static QString C_ImagePng() { return QStringLiteral("image/png"); }
    // Gives "image/ico", the same text as the table's row for the extension "ico".
    static QString C_ImageXIcon() { return QStringLiteral("image/ico"); }
    static QString C_TexteCss() { return QStringLiteral("text/css"); }
    static QString C_TexteHtml() { return QStringLiteral("text/html"); }
    static QString C_TextePlain() { return QStringLiteral("text/plain"); }
    static QString C_TexteVndWapWml() { return QStringLiteral("text/vnd.wap.wml"); }
    static QString C_TexteVndWapWmlscript() { return QStringLiteral("text/vnd.wap.wmlscript"); }
    static QString C_VideoMpeg() { return QStringLiteral("video/mpeg"); }
    static QString C_VideoQuickTime() { return QStringLiteral("video/quicktime"); }
    static QString C_VideoXMsVideo() { return QStringLiteral("video/x-msvideo"); }
    static QString C_VideoXSgiMovie() { return QStringLiteral("video/x-sgi-movie"); }

private:
    std::vector<std::unique_ptr<TTypeMIMEPrincipal>> FTypesMIME;
};

// The usual types, one table for the process, made on first use.
class TTypesMIMECourants : public TTypesMIME
{
public:
    // Public, as std::make_unique needs it to create the shared instance. An object made directly
    // is a full table of its own, separate from that instance.
    TTypesMIMECourants();
    // The reference is valid until LibererMemoire is called, so it is better asked for again than
    // kept.
    static TTypesMIMECourants& Instance();
    // Hides the base method of the same name and searches the shared table, creating it if needed;
    // no object is required.
    static QString StrMIMEPourLExtension(const QString& AExtension);
    // Frees the shared table; does nothing when there is none. No other thread may still be using
    // the table at that moment.
    static void LibererMemoire();
};

} // namespace orv
