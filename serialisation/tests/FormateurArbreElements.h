#pragma once
// Test helper: a binary formatter that records how the elements written nest, as
// "Nom(enfants...)", or the name alone when nothing is inside.

#include "serialisation/BinaryFormatter.h"

#include <vector>

namespace orv {

class TFormateurArbreElements : public TBinaryFormatter
{
    ORV_CLASSE(TFormateurArbreElements, TBinaryFormatter)
public:
    TFormateurArbreElements() : TBinaryFormatter(TEncoding::UTF8(), nullptr, false) {}
    int32_t EcrireDebutElement(const QString& ANom) override
    {
        if (!FVide.back())
            Arbre += u' ';
        else if (FVide.size() > 1)
            Arbre += u'(';
        FVide.back() = false;
        Arbre += ANom;
        FVide.push_back(true);
        return 0;
    }
    int32_t EcrireFinElement() override
    {
        if (!FVide.back())
            Arbre += u')';
        FVide.pop_back();
        return 0;
    }
    QString Arbre;

private:
    // Per open element, the outermost level first: nothing inside it yet.
    std::vector<bool> FVide{true};
};

} // namespace orv
