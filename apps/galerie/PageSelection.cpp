// Page "selection": the selection lists of the screens: check mode with the header box, two title
// rows over a row that takes no entry, a content of categories folded and unfolded, and the
// selection window a screen opens next to a control.

#include "Galerie.h"

#include "lists/widgets/SelectionExemple.h"

#include <QCoreApplication>

using namespace orv;

namespace galerie {

namespace {

QImage Montrer(const TSelectionExemple& AExemple)
{
    AExemple.Cadre->show();
    QCoreApplication::processEvents();
    return Capture(*AExemple.Cadre);
}

} // namespace

std::vector<TypeVignette> RendrePageSelection()
{
    std::vector<TypeVignette> v;
    v.push_back({QStringLiteral("coches"), QStringLiteral("case d'en-tete"), Montrer(CreerSelectionCochesExemple())});
    v.push_back({QStringLiteral("titres"), QStringLiteral("deux titres et ligne non editable"),
                 Montrer(CreerSelectionTitresExemple())});
    v.push_back(
        {QStringLiteral("categories"), QStringLiteral("repliees"), Montrer(CreerSelectionBalaiseExemple(false))});
    v.push_back(
        {QStringLiteral("categories"), QStringLiteral("depliees"), Montrer(CreerSelectionBalaiseExemple(true))});
    v.push_back({QStringLiteral("fenetre"), QStringLiteral("deux promotions cochees"), RendreFenetreSelecExemple()});
    return v;
}

} // namespace galerie
