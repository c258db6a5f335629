#pragma once
// The GUID of one planning or one publication, in a read-only field it can be copied from; the
// plannings list opens it, modal, for its single selected server. With the common-products
// option "debug" on, the text is prefixed as the debugging tools expect it.
//
// Main thread only.

#include "platform/rtl/ResourceString.h"

#include <QDialog>
#include <cstdint>

namespace orv {

class TKXbsSkinButton;
class TKXbsSkinEdit;

ORV_RESOURCESTRING(EcrDebugGUID_RS_Titre, u"GUID")
ORV_RESOURCESTRING(EcrDebugGUID_RS_Fermer, u"Fermer")

class TFicheGUID : public QDialog
{
public:
    explicit TFicheGUID(QWidget* AParent = nullptr);

    // The caller sets one number; a GUID text, when set, is shown as it is.
    uint32_t NumeroServeurDonnees = 0;
    uint32_t NumeroServeurSecondaire = 0;
    QString GUID;

    // The text the field shows. Raises the table's missing-article error for a server that does
    // not exist: the caller tells it and shows nothing.
    QString TexteGUID() const;
    // Fills the field; the same error.
    void Remplir();

    TKXbsSkinEdit& EditGUID() const { return *FEditGUID; }
    TKXbsSkinButton& BtnAnnuler() const { return *FBtnAnnuler; }

private:
    TKXbsSkinEdit* FEditGUID;
    TKXbsSkinButton* FBtnAnnuler;
};

// Opens the form for the server, modal; a server that is gone is told by a message.
void AfficherFicheGUID(QWidget* AParent, uint32_t AServeurDonnees, uint32_t AServeurSecondaire);

} // namespace orv
