#pragma once
// The help box, in the name of the program's help character: a yellow band with its picture, a
// "&Fermer" button and the band's close button.

#include "skin/widgets/KXMessages.h"

namespace orv {

class TKXCustomMrFiche : public TKXMessagesInformations
{
public:
    explicit TKXCustomMrFiche(QWidget* AOwner, const QString& ACaption = {}, const TClasseCadre& AClassOfCadre = {},
                              TKXbsSkinData* ASkinData = nullptr);
};

class TKXMrFiche : public TKXCustomMrFiche
{
public:
    using TKXCustomMrFiche::TKXCustomMrFiche;
};

// The fourth 18 x 18 picture of the strip "MonsieurFiche", its fuchsia transparent.
QImage ImageMonsieurFiche();

} // namespace orv
