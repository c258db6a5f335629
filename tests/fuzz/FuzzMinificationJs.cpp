// Runs the web files' tokenizer and minifier over arbitrary bytes, as a script or a style sheet
// read from disk would reach them.
//
// Input: one mode byte, one line-length byte, then the file's bytes. Mode bits 0 to 3 pick the
// minifier's passes, bit 4 the style-sheet language. Whatever the passes, the minified text read
// again must give the tokens of the source minus the comments (for a script minified without its
// assert and debug-zone passes, whose removals are meant), unless the source is not valid script
// where a regular expression or a comment never closes: a token glued to its neighbour, split, or
// swallowed is a finding, as are a crash, a hang and a sanitizer report. ORV_FUZZ_MONTRER=1 prints
// the minified text of a finding.

#include "http/OffuscateurJavascript.h"
#include "platform/Unites.h"
#include "platform/stream/Stream.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace orv;

namespace {

std::vector<QString> Significatifs(const QString& ATexte, TypeLangageOffuscation ALangage, bool& ATermine)
{
    TParseurCodeJs parseur;
    parseur.SetLangage(ALangage);
    parseur.SetChaine(ATexte);
    std::vector<QString> tokens;
    ATermine = true;
    for (bool lu = parseur.AllerAuDebut(); lu; lu = parseur.Avancer()) {
        const TypeGenreTokenJs genre = parseur.GenreToken();
        if (genre == TypeGenreTokenJs::COMMENTAIRE) {
            // An unclosed block comment runs to the end: what follows it is not code.
            if (parseur.Token().startsWith(u"/*") && !parseur.Token().endsWith(u"*/"))
                ATermine = false;
            continue;
        }
        if (genre == TypeGenreTokenJs::VIDE)
            continue;
        // Line breaks inside a token come out as CR LF whatever they were.
        QString token = parseur.Token();
        token.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        tokens.push_back(token);
    }
    if (parseur.ExpRegNonFermee())
        ATermine = false;
    return tokens;
}

} // namespace

static int InitialiserFuzzMinificationJs()
{
    return 0;
}

static int EssayerFuzzMinificationJs(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 2)
        return 0;
    const TypeOptionsOffuscation options = AData[0] & 0x0F;
    const auto langage = (AData[0] & 0x10) ? TypeLangageOffuscation::TLO_Css : TypeLangageOffuscation::TLO_Javascript;
    const int longueurLigne = AData[1];
    const QByteArray octets(reinterpret_cast<const char*>(AData + 2), qsizetype(ATaille - 2));
    TMemoryStream source(octets);
    TOffuscateurJavascript offuscateur(langage, nullptr);
    const std::unique_ptr<TStream> resultat =
        offuscateur.OffuscerStream(QStringLiteral("fuzz.js"), source, options, longueurLigne);
    auto* memoire = dynamic_cast<TMemoryStream*>(resultat.get());
    if (!memoire)
        abort();
    if (options & (TOO_SupprimerAssert | TOO_SupprimerZoneDEBUG))
        return 0;
    TMemoryStream relu(octets);
    TParseurCodeJs lecteur;
    lecteur.SetFichier(QStringLiteral("fuzz.js"), &relu);
    QString texteSource = lecteur.Buffer().join(u'\n');
    bool termineSource = true, termineResultat = true;
    const auto avant = Significatifs(texteSource, langage, termineSource);
    const auto apres = Significatifs(QString::fromUtf8(memoire->Octets()), langage, termineResultat);
    if (termineSource && avant != apres) {
        // The first token that differs, to read a finding without a debugger.
        size_t i = 0;
        while (i < avant.size() && i < apres.size() && avant[i] == apres[i])
            ++i;
        std::fprintf(stderr, "token %zu: \"%s\" became \"%s\"\n", i, i < avant.size() ? qPrintable(avant[i]) : "(end)",
                     i < apres.size() ? qPrintable(apres[i]) : "(end)");
        if (std::getenv("ORV_FUZZ_MONTRER"))
            std::fprintf(stderr, "%s\n", memoire->Octets().constData());
        abort();
    }
    return 0;
}

ORV_CIBLE_FUZZ(minification_js, InitialiserFuzzMinificationJs, EssayerFuzzMinificationJs)
