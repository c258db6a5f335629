// Applies arbitrary bytes as a security parameter text, as the remote administration and the
// parameter file hand it over, to a black list and a presence limiter.
//
// Input: the bytes as UTF-8 text. A text the grammar refuses must give the system's error and
// leave the settings in force; anything else (a crash, a leak, a sanitizer report) is a finding.

#include "network/BlackListageClientServeur.h"
#include "network/LimitationDemandeDePresence.h"
#include "network/ParametreSecuriteClientServeur.h"
#include "platform/Unites.h"
#include "tests/fuzz/CiblesFuzz.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

using namespace orv;

static int InitialiserFuzzParametresSecurite()
{
    // The log timer of the parameters needs a loop to belong to.
    static int argc = 1;
    static char nom[] = "fuzz_parametres_securite";
    static char* argv[] = {nom, nullptr};
    static QCoreApplication application(argc, argv);
    return 0;
}

static int EssayerFuzzParametresSecurite(const uint8_t* AData, size_t ATaille)
{
    const QString texte = QString::fromUtf8(reinterpret_cast<const char*>(AData), qsizetype(ATaille));
    TObjetPossede<TClassBlackListageClientServeur> liste(Creer<TClassBlackListageClientServeur>());
    TObjetPossede<TClassLimitationDemandeDePresence> limitation(Creer<TClassLimitationDemandeDePresence>());
    TObjetPossede<TParametreSecuriteClientServeur> parametres(
        Creer<TParametreSecuriteClientServeur>(Ref<IPersistanceParametresApplicatif>(), true));
    parametres->SetBlackListageEtLimitation(liste.get(), limitation.get());
    const QString avant = parametres->GetTousParametres();
    try {
        parametres->SetTousParametres(texte);
    } catch (const EParametreSecuriteInvalide&) {
        // Refused whole: nothing of it may have been kept.
        if (parametres->GetTousParametres() != avant || parametres->GetNiveauSecurite() != 3)
            std::abort();
    }
    TDateTime delai;
    liste->AutoriserEvenement(QStringLiteral("10.0.0.1"), QString(), delai);
    liste->EstUneIPClientAutorise(QStringLiteral("10.0.0.1"));
    parametres->GetInfosSurveillance();
    parametres->SetBlackListageEtLimitation(nullptr, nullptr);
    return 0;
}

ORV_CIBLE_FUZZ(parametres_securite, InitialiserFuzzParametresSecurite, EssayerFuzzParametresSecurite)
