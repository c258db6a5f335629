/*
 * Shows one server's GUID in a small modal form and works out the text from what the caller set.
 * The numbers are set first, then Remplir reads the tables, and the form runs only once that has
 * succeeded, so a lookup error never leaves an empty window behind.
 */
#include "admin/widgets/FicheGUID.h"

#include "admin/widgets/DialogueArrondi.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/OptionsCommunProduits.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/KXbsSkinBoxCtrls.h"
#include "skin/widgets/KXbsSkinCtrls.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/TableUTI_ServeurDonnees.h"
#include "userbase/TableUTI_ServeurSecondaire.h"

namespace orv {

TFicheGUID::TFicheGUID(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("FicheGUID"));
    setWindowTitle(EcrDebugGUID_RS_Titre());
    QWidget* client = HabillerDialogueArrondi(*this, {330, 80})->Client();
    FEditGUID = new TKXbsSkinEdit(client);
    FEditGUID->setObjectName(QStringLiteral("EditGUID"));
    // Read-only, yet selectable and copied from.
    FEditGUID->setReadOnly(true);
    FEditGUID->setGeometry(10, 10, 310, 22);
    FBtnAnnuler = new TKXbsSkinButton(client);
    FBtnAnnuler->setObjectName(QStringLiteral("BtnAnnuler"));
    FBtnAnnuler->SetCaption(EcrDebugGUID_RS_Fermer());
    FBtnAnnuler->setGeometry(235, 44, 85, 26);
    FBtnAnnuler->SetCancel(true);
    FBtnAnnuler->SetModalResult(QDialog::Rejected);
}

// A GUID text wins over both numbers, then a nonzero secondary server number, and the data server
// is looked up last, even when its number is 0. The debug prefix goes before whichever is found:
// with GUID "ABC" and debug on, the text is "-Serveur ABC".
QString TFicheGUID::TexteGUID() const
{
    const QString prefixe = OptionsCommunProduits.debug ? QStringLiteral("-Serveur ") : QString();
    if (!GUID.isEmpty())
        return prefixe + GUID;
    if (NumeroServeurSecondaire != 0) {
        TypeServeurSecondaire s;
        GetXiServeurSecondaire()->GetArticle(NumeroServeurSecondaire, s);
        return prefixe + s.GUID;
    }
    TypeServeurDonnees d;
    GetXiServeurDonnees()->GetArticle(NumeroServeurDonnees, d);
    return prefixe + d.GUID;
}

void TFicheGUID::Remplir()
{
    FEditGUID->setText(TexteGUID());
}

void AfficherFicheGUID(QWidget* AParent, uint32_t AServeurDonnees, uint32_t AServeurSecondaire)
{
    TFicheGUID fiche(AParent);
    fiche.NumeroServeurDonnees = AServeurDonnees;
    fiche.NumeroServeurSecondaire = AServeurSecondaire;
    // Only the fill is guarded: the message goes to AParent, since the form has not been shown,
    // and the return skips exec.
    try {
        fiche.Remplir();
    } catch (const Exception& e) {
        (void)AfficherMessageSimple(true, e.Message(), QString(), true, false, AParent, {}, GMS_NoticeErreur);
        return;
    }
    fiche.exec();
}

} // namespace orv
