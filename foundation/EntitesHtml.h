#pragma once
// The named character entities of HTML 4.01, for the mail composer and the HTML pages; the
// text routines take it wherever a text must be decoded from or encoded into HTML.

#include "foundation/EntiteSgml.h"

namespace orv {

class TEntitesHtml : public TEntitesSgml
{
    ORV_CLASSE(TEntitesHtml, TEntitesSgml)
public:
    TEntitesHtml();
};

} // namespace orv
