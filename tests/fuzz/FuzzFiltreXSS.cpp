// Runs client text through the XSS filter as the journals and pages use it, and checks what the
// escapes and the "Autoriser" filters promise: no markup or quote out of the escapes, nothing
// but their own class of characters from the others.
//
// Input: the text, UTF-8 (invalid sequences as the decoder reads them).
// A filter that breaks its promise traps; a crash or a sanitizer report is a finding.

#include "http/FiltreFailleXSS.h"
#include "platform/Unites.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <cstdint>

using namespace orv;

static int InitialiserFuzzFiltreXSS()
{
    return 0;
}

static int EssayerFuzzFiltreXSS(const uint8_t* AData, size_t ATaille)
{
    const QString texte = QString::fromUtf8(reinterpret_cast<const char*>(AData), qsizetype(ATaille));
    const QString remplacement = QStringLiteral("?");
    const auto aucun = [](const QString& ATexte, const char* AInterdits) {
        for (const char* c = AInterdits; *c; ++c)
            if (ATexte.contains(QLatin1Char(*c)))
                __builtin_trap();
    };
    aucun(TFiltreFailleXSS::HTMLEncode(texte), "<>\"");
    aucun(TFiltreFailleXSS::AttributXml(texte, remplacement), "<>\"");
    for (const QChar c : TFiltreFailleXSS::AutoriserNumerique(texte, remplacement))
        if (!c.isDigit() && c != u'?')
            __builtin_trap();
    aucun(TFiltreFailleXSS::AutoriserAlphaNumerique(texte, remplacement), "<>\"'&");
    aucun(TFiltreFailleXSS::AutoriserAlphabetique(texte, remplacement), "<>\"'&");
    (void)TFiltreFailleXSS::FiltrerURIPourLog(texte, remplacement);
    (void)TFiltreFailleXSS::FiltrerXForwardedForPourLog(texte, remplacement);
    (void)TFiltreFailleXSS::FiltrerAdresseIP(texte, remplacement);
    (void)TFiltreFailleXSS::FiltrerURL(texte, remplacement);
    (void)TFiltreFailleXSS::FiltrerSuiviConnexionPourLog(texte, remplacement);
    (void)TFiltreFailleXSS::FiltrePourParametreSecuriteClientServeur(texte, remplacement);
    (void)TFiltreFailleXSS::MasquerSecrets(texte);
    return 0;
}

ORV_CIBLE_FUZZ(filtre_xss, InitialiserFuzzFiltreXSS, EssayerFuzzFiltreXSS)
