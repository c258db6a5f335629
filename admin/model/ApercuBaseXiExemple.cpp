/*
 * Builds a two-table base whose references are real article numbers: CreerTables makes and
 * registers the tables, then CreerBaseApercuExemple fills them through two local lambdas that hand
 * back what CreerArticle returns. A referenced article is therefore created before the one that
 * points at it.
 */
#include "admin/model/ApercuBaseXiExemple.h"

namespace orv {

void TBaseApercuExemple::CreerTables()
{
    // Ateliers comes first because the trainees' constructor stores this pointer, which
    // DeclarerReferencements later passes on.
    Ateliers = Creer<TXiAteliers>();
    AjouterTable(Ateliers);
    Stagiaires = Creer<TXiStagiaires>(Ateliers);
    AjouterTable(Stagiaires);
}

TObjetPossede<TBaseApercuExemple> CreerBaseApercuExemple()
{
    TObjetPossede<TBaseApercuExemple> base(Creer<TBaseApercuExemple>());
    auto atelier = [&](const char16_t* ANom, const char16_t* AVille) {
        TypeAtelierExemple a;
        a.Nom = QString::fromUtf16(ANom);
        a.Ville = QString::fromUtf16(AVille);
        return base->Ateliers->CreerArticle(&a);
    };
    auto stagiaire = [&](const char16_t* ANom, uint32_t AAtelier, double AMoyenne, uint32_t ATuteur = 0) {
        TypeStagiaireExemple s;
        s.Nom = QString::fromUtf16(ANom);
        s.Atelier = AAtelier;
        s.Moyenne = AMoyenne;
        s.Tuteur = ATuteur;
        return base->Stagiaires->CreerArticle(&s);
    };
    const uint32_t bois = atelier(u"Menuiserie", u"Lyon");
    const uint32_t metal = atelier(u"Forge", u"Nantes");
    const uint32_t tuteur = stagiaire(u"Durand", bois, 14.5);
    stagiaire(u"Martin", metal, 12);
    stagiaire(u"Bernard", bois, 9.25);
    stagiaire(u"Petit", metal, 16.75);
    stagiaire(u"Robert", bois, 11, tuteur);
    return base;
}

} // namespace orv
