/*
 * Assembles a message box whose yellow band carries one square cell cut from a named strip of
 * pictures.
 */
#include "skin/widgets/KXMrFiche.h"

#include "skin/model/ImagesRessources.h"

namespace orv {

QImage ImageMonsieurFiche()
{
    const QImage bande = ImageTitreMessage(QStringLiteral("MonsieurFiche"));
    // A strip narrower than four cells, a null one included, comes back whole rather than cut
    // beyond its edge.
    if (bande.width() < 4 * TailleImageRessource)
        return bande;
    return bande.copy(3 * TailleImageRessource, 0, TailleImageRessource, TailleImageRessource);
}

TKXCustomMrFiche::TKXCustomMrFiche(QWidget* AOwner, const QString& ACaption, const TClasseCadre& AClassOfCadre,
                                   TKXbsSkinData* ASkinData)
    : TKXMessagesInformations(AOwner, ACaption, AClassOfCadre, ASkinData,
                              {TColor(0x77E4FC), ImageMonsieurFiche(), false})
{}

} // namespace orv
