// The client's Accept-Encoding as a weighted list, and the manager's choice between raw deflate,
// the body unchanged and no acceptable answer, with the edge cases of the two browsers declined.

#include "http/CompresseurHttp.h"
#include "http/FormatCompressionHttp.h"
#include "http/GestionnaireCompresseursHttp.h"
#include "http/UtilitaireConnexionHttp.h"
#include "http/tests/EchangeEssai.h"
#include "platform/stream/Stream.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace orv;
using namespace orv::essai;

namespace {

// Writes each entry as name=weight in list order, so one comparison covers names, weights and
// ranking. A weight of 1.0 prints as "1".
QString ListeTexte(const TListeFormatsCompressionHttp& AListe)
{
    QStringList r;
    for (int i = 0; i < AListe.Count(); ++i)
        r << AListe[i].Nom() + QLatin1Char('=') + QString::number(AListe[i].Poids());
    return r.join(QLatin1Char(' '));
}

// Expands a raw deflate stream, or returns a marker text that no test expects, so that a wrong
// format shows up in the failure message instead of as an empty result.
QByteArray InflerBrut(const QByteArray& AOctets)
{
    z_stream flux{};
    // Negative window bits tell zlib to expect neither header nor checksum. A stream with the zlib
    // wrapper therefore fails here, which is how the tests tell the two formats apart.
    inflateInit2(&flux, -MAX_WBITS);
    // Z_FINISH expands everything in a single call, so this buffer must hold the whole result: one
    // mebibyte, far above the bodies used here.
    QByteArray sortie(1 << 20, Qt::Uninitialized);
    flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AOctets.data()));
    flux.avail_in = uInt(AOctets.size());
    flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
    flux.avail_out = uInt(sortie.size());
    const int resultat = inflate(&flux, Z_FINISH);
    sortie.truncate(qsizetype(flux.total_out));
    inflateEnd(&flux);
    return resultat == Z_STREAM_END ? sortie : QByteArray("(not raw deflate)");
}

// Each row pairs a header with the full list it must give. In "identity;q=0" the name is present,
// so nothing is added although its weight is 0. In the quoted row the first split yields "de
// flate" and the second yields "de" and "flate"; the latter has no "=", so "de" keeps weight 1.
// Names keep the client's spelling.
TEST(FormatsCompressionAcceptes, FollowTheDelimitedTextRuleAndTheWeights)
{
    struct Cas
    {
        const char* Entete;
        const char* Liste;
    } cas[] = {
        {"", "identity=0.5"},
        {"gzip, deflate", "gzip=1 deflate=1 identity=0.5"},
        {"deflate; q=0.5", "deflate=1 q=0.5=1 identity=0.5"}, // a blank splits too
        {"deflate;q=0.5, identity", "identity=1 deflate=0.5"},
        {"gzip;q=0.2,deflate;q=0.8", "deflate=0.8 gzip=0.2 identity=0.1"},
        {"gzip, *", "gzip=1 *=1"},
        {"identity;q=0", "identity=0"},
        {"deflate;q=abc", "deflate=1 identity=0.5"},
        // Quotes hold the blank for the first split only: the second splits at it.
        {"  \"de flate\" ,br", "de=1 br=1 identity=0.5"},
        {"DEFLATE;Q=0.3", "DEFLATE=0.3 identity=0.15"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(ListeTexte(*TUtilitaireConnexionHttp::GetFormatsCompressionAcceptes(QString::fromLatin1(c.Entete))),
                  QString::fromLatin1(c.Liste))
            << c.Entete;
    }
}

// A row gives the request's two headers and the manager's switch, then the return value, whether
// the body is compressed and the format name. Resultat false means that no acceptable coding
// remains, which differs from a body passed through unchanged.
TEST(GestionnaireCompresseursHttp, ChoosesRawDeflateUnchangedOrNothing)
{
    // The long run of one letter makes the compressed size clearly smaller, so the size comparison
    // below holds.
    const QByteArray corps = QByteArray("<html>") + QByteArray(2000, 'a') + "</html>";
    const std::string moderne = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36";
    struct Cas
    {
        const char* Nom;
        std::string AcceptEncoding;
        std::string UserAgent;
        bool Actif;
        bool Resultat;
        bool Compresse;
        const char* Format;
    } cas[] = {
        {"no header", "", moderne, true, true, false, ""},
        {"gzip then deflate", "gzip, deflate", moderne, true, true, true, "deflate"},
        {"msie 6.0", "gzip, deflate", "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)", true, true, false, ""},
        {"safari version/4", "gzip, deflate", "Mozilla/5.0 (Macintosh) Version/4.0.5 SAFARI/531", true, true, false,
         ""},
        {"identity weighs more", "deflate;q=0.5, identity", moderne, true, true, false, ""},
        {"gzip and star", "gzip, *", moderne, true, true, false, ""},
        {"star alone", "*", moderne, true, true, true, "deflate"},
        {"the client's spelling", "DeFlate", moderne, true, true, true, "DeFlate"},
        {"identity refused", "identity;q=0", moderne, true, false, false, ""},
        {"only gzip, identity refused", "gzip, identity;q=0", moderne, true, false, false, ""},
        {"manager off", "deflate", moderne, false, true, false, ""},
    };
    for (const auto& c : cas) {
        // A new manager for each row keeps the switch and the registered compressor from carrying
        // over.
        TGestionnaireCompresseursHttp gestionnaire;
        gestionnaire.AjouterCompresseur(Ref<ICompresseurHttp>(CreerRef<TZCompresseurHttp>()));
        gestionnaire.SetActif(c.Actif);
        TypeRequeteEssai requete;
        // An empty text in the table stands for a request without the header, not for a header
        // with an empty value.
        if (!c.AcceptEncoding.empty())
            requete.Entetes.push_back({"Accept-Encoding", c.AcceptEncoding});
        requete.Entetes.push_back({"User-Agent", c.UserAgent});
        auto echange = EchangeEssai(requete);
        TMemoryStream entree(corps);
        std::unique_ptr<TMemoryStream> sortie;
        QString format;
        // Starts as the opposite of what is expected, so the check fails if the call does not
        // write it.
        bool compresse = !c.Compresse;
        EXPECT_EQ(gestionnaire.CompresserStream(entree, sortie, *echange, format, compresse), c.Resultat) << c.Nom;
        EXPECT_EQ(compresse, c.Compresse) << c.Nom;
        EXPECT_EQ(format, QString::fromLatin1(c.Format)) << c.Nom;
        // With no acceptable coding the output stream is not examined, as it need not have been
        // created.
        if (!c.Resultat)
            continue;
        // The unchanged case also reads from sortie: the manager fills the output stream in both
        // outcomes.
        EXPECT_EQ(c.Compresse ? InflerBrut(sortie->Octets()) : sortie->Octets(), corps) << c.Nom;
        if (c.Compresse) {
            EXPECT_LT(sortie->GetSize(), corps.size()) << c.Nom;
        }
    }
}

// The client accepts deflate and the manager is on, so the empty body alone explains the refusal
// to compress. format and compresse start with wrong values to show that both are overwritten, and
// the output stream exists with size 0.
TEST(GestionnaireCompresseursHttp, AnEmptyBodyIsNeverCompressed)
{
    TGestionnaireCompresseursHttp gestionnaire;
    gestionnaire.AjouterCompresseur(Ref<ICompresseurHttp>(CreerRef<TZCompresseurHttp>()));
    gestionnaire.SetActif(true);
    TypeRequeteEssai requete;
    requete.Entetes.push_back({"Accept-Encoding", "deflate"});
    auto echange = EchangeEssai(requete);
    TMemoryStream vide;
    std::unique_ptr<TMemoryStream> sortie;
    QString format = QStringLiteral("x");
    bool compresse = true;
    EXPECT_TRUE(gestionnaire.CompresserStream(vide, sortie, *echange, format, compresse));
    EXPECT_FALSE(compresse);
    EXPECT_EQ(format, QString());
    EXPECT_EQ(sortie->GetSize(), 0);
}

TEST(ZCompresseurHttp, WritesZlibStreamsForTextAndRawDeflateForBodies)
{
    auto compresseur = CreerRef<TZCompresseurHttp>();
    QByteArray texte(5000, 'z');
    // Compresses in place: texte holds the compressed bytes afterwards, so the expected text has
    // to be built again for the comparison.
    compresseur->CompresserTexte(texte);
    QByteArray retour(5000, Qt::Uninitialized);
    // Carries the buffer's capacity into uncompress and the expanded length out of it. uncompress
    // requires the zlib wrapper, so Z_OK proves the format of the text variant.
    uLongf taille = uLongf(retour.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(retour.data()), &taille, reinterpret_cast<const Bytef*>(texte.data()),
                         uLong(texte.size())),
              Z_OK);
    EXPECT_EQ(retour, QByteArray(5000, 'z'));
    QByteArray vide;
    compresseur->CompresserOctets(vide);
    // The empty input must still become a complete deflate stream: zero bytes would give the
    // marker text instead of an empty result.
    EXPECT_EQ(InflerBrut(vide), QByteArray());
}

} // namespace
