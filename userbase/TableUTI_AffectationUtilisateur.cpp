#include "userbase/TableUTI_AffectationUtilisateur.h"

namespace orv {

void InitialiserArticle(TypeAffectationUtilisateur& AArticle)
{
    AArticle = TypeAffectationUtilisateur{};
    AArticle.Synchronise = true;
}

} // namespace orv
