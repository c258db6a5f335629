#pragma once
// Every text a client supplied goes through one of these filters before it reaches a journal,
// so that a journal opened in a browser cannot carry script. Each character a filter refuses is
// replaced by the whole replacement text (an empty one deletes it).

#include <QString>

namespace orv {

class TFiltreFailleXSS
{
public:
    // '"', '&', '<' and '>' as entities; everything else unchanged.
    static QString HTMLEncode(const QString& aTexte);
    static QString AutoriserNumerique(const QString& aTexteAFiltrer, const QString& aRemplacement);
    static QString AutoriserAlphabetique(const QString& aTexteAFiltrer, const QString& aRemplacement);
    static QString AutoriserAlphaNumerique(const QString& aTexteAFiltrer, const QString& aRemplacement);
    static QString FiltrerURL(const QString& aTexteAFiltrer, const QString& aRemplacement);
    // "/" becomes "\" first.
    static QString FiltrerURIPourLog(const QString& aTexteAFiltrer, const QString& aRemplacement);
    // "/" becomes "\" first, then "\" is refused too.
    static QString FiltrerAdresseIP(const QString& aTexteAFiltrer, const QString& aRemplacement);
    static QString FiltrerSuiviConnexionPourLog(const QString& aTexteAFiltrer, const QString& aRemplacement);
    static QString FiltrerXForwardedForPourLog(const QString& aTexteAFiltrer, const QString& aRemplacement);
    static QString FiltrePourParametreSecuriteClientServeur(const QString& aTexteAFiltrer,
                                                            const QString& aRemplacement);

    // A value of an XML attribute: entities as HTMLEncode, and every control character, which
    // XML cannot carry, as aRemplacement.
    static QString AttributXml(const QString& aTexte, const QString& aRemplacement);
    // The values of passwords and credentials in a request or an answer as "***": elements and
    // parameters whose name speaks of a password or a secret, Authorization headers.
    static QString MasquerSecrets(const QString& aTexte);
    // Whether a name (of an element, an attribute, a parameter) speaks of a password or a
    // secret, by the words MasquerSecrets looks for.
    static bool NomSecret(QStringView aNom);
};

} // namespace orv
