#pragma once
// The message box on the screen: the graphical layer's side of AfficherBoiteMessage.

namespace orv {

struct TypeBoiteMessage;

// Shows the box on the GUI thread of a graphical application whose platform has a screen (or on
// the offscreen one when ABoitesHorsEcran), and answers the button pressed; elsewhere nobody
// could answer, and it answers at once what a box closed without a choice answers.
int MontrerBoiteEcran(const TypeBoiteMessage& ABoite, bool ABoitesHorsEcran);

} // namespace orv
