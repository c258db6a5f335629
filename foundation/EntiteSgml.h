#pragma once
// Tables of character entities (the character's code to its named reference and back) and the
// conversions between named and numeric references.

#include "platform/rtl/Object.h"
#include "platform/rtl/ResourceString.h"

#include <QHash>
#include <QString>
#include <cstdint>

namespace orv {

ORV_RESOURCESTRING(EntiteSgml_RS_EntiteNonTerminee_SD,
                   u"Une entité n'est pas terminée dans la chaîne '%0:s' à la position %1:d")
ORV_RESOURCESTRING(EntiteSgml_RS_EntiteHorsBorne_SSD, u"L'entité '&#%0:s;' est invalide, chaîne '%1:s', position %2:d")
ORV_RESOURCESTRING(EntiteSgml_RS_EntiteInconnue_S, u"L'entité '%s' est inconnue")

// Starts with the four entities SGML and HTML share: &quot; &amp; &lt; &gt;.
class TEntitesSgml : public TObject
{
    ORV_CLASSE(TEntitesSgml, TObject)
public:
    TEntitesSgml();
    ~TEntitesSgml() override = default;

    // Adds or replaces the entity text of a character in both directions.
    void SetVal(uint32_t ACaractere, const QString& AValeur);
    // The named entity, or "&#code;" when the table has none.
    QString EntiteDuCaractere(uint32_t ACaractere) const;
    // Raise EConvertError for an unterminated reference, a numeric reference that is not a
    // decimal number from 0 to 65535, or (names to codes) a name missing from the table.
    QString RemplacerNomsEntitesParCodes(const QString& AChaine) const;
    QString RemplacerCodesEntitesParNoms(const QString& AChaine) const;

private:
    QHash<uint32_t, QString> FDict;
    QHash<QString, uint32_t> FRevDict;
};

// The five entities XML predefines.
class TEntitesXml : public TEntitesSgml
{
    ORV_CLASSE(TEntitesXml, TEntitesSgml)
public:
    TEntitesXml();
};

} // namespace orv
