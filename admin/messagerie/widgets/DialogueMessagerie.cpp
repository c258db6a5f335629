/*
 * Passes the messaging dialogs' resizing on to the rounded dialogs' own routine.
 */
#include "admin/messagerie/widgets/DialogueMessagerie.h"

#include "admin/widgets/DialogueArrondi.h"

namespace orv {

void RedimensionnerDialogueMessagerie(QDialog& ADialogue, QSize ATailleClient)
{
    RedimensionnerDialogueArrondi(ADialogue, ATailleClient);
}

} // namespace orv
