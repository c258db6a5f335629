#include "admin/widgets/DialogueArrondi.h"

#include "skin/model/I_GestionSkin.h"
#include "skin/widgets/KXFormArrondie.h"
#include "skin/widgets/ProprietaireFenetre.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QResizeEvent>

namespace orv {

namespace {
const QString NomFormeArrondie = QStringLiteral("FormeArrondie");

// The dialog's title may change after it is dressed: the band follows it.
class TSuiviTitreDialogue : public QObject
{
public:
    TSuiviTitreDialogue(QDialog* ADialogue, TKXSkinFormArrondie* AForme) : QObject(AForme), FForme(AForme)
    {
        ADialogue->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override
    {
        if (AEvenement->type() == QEvent::WindowTitleChange)
            FForme->SetCaption(static_cast<QWidget*>(AObjet)->windowTitle());
        return QObject::eventFilter(AObjet, AEvenement);
    }

private:
    TKXSkinFormArrondie* FForme;
};
} // namespace

TKXSkinFormArrondie* HabillerDialogueArrondi(QDialog& ADialogue, QSize ATailleClient)
{
    ADialogue.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* forme = new TKXSkinFormArrondie(&ADialogue);
    // Made a window by its class, the form becomes a plain child of the dialog; a change of
    // flags hides a widget, so it is shown again (it appears with the dialog).
    forme->setWindowFlags(Qt::Widget);
    forme->setObjectName(NomFormeArrondie);
    forme->setMinimumSize(0, 0);
    forme->SetCaption(ADialogue.windowTitle());
    forme->OnCloseQuery = [dialogue = &ADialogue] {
        dialogue->reject();
        return false;
    };
    if (Ref<IGestionSkin> skin = GestionSkin())
        if (TKXbsSkinData* donnees = skin->GetSkinData(1))
            forme->SetKXSkinData(donnees);
    new TSuiviTitreDialogue(&ADialogue, forme);
    // The border and the band around the client area, measured on the form as it lays itself out.
    const QSize marge = forme->size() - forme->Client()->size();
    const QSize avant = forme->size();
    forme->setGeometry(QRect(QPoint(0, 0), ATailleClient + marge));
    // A hidden widget hears of its new size only when it shows; the controls are placed in the
    // client area before that, so the form lays itself out now.
    QResizeEvent redimension(forme->size(), avant);
    QCoreApplication::sendEvent(forme, &redimension);
    forme->show();
    ADialogue.setFixedSize(forme->size());
    ADialogue.setMask(QRegion(forme->Contour().toFillPolygon().toPolygon()));
    // Qt centres a dialog on its parent alone, and on the screen without one.
    PlacerSurProprietaireAuPremierAffichage(ADialogue);
    return forme;
}

QWidget* ClientDialogue(QDialog& ADialogue)
{
    auto* forme = ADialogue.findChild<TKXSkinFormArrondie*>(NomFormeArrondie, Qt::FindDirectChildrenOnly);
    return forme ? forme->Client() : &ADialogue;
}

void RedimensionnerDialogueArrondi(QDialog& ADialogue, QSize ATailleClient)
{
    auto* forme = ADialogue.findChild<TKXSkinFormArrondie*>(NomFormeArrondie, Qt::FindDirectChildrenOnly);
    if (!forme) {
        ADialogue.setFixedSize(ATailleClient);
        return;
    }
    const QSize marge = forme->size() - forme->Client()->size();
    const QSize avant = forme->size();
    forme->setGeometry(QRect(QPoint(0, 0), ATailleClient + marge));
    // Hidden, the form hears of its size only when shown: it lays itself out now.
    QResizeEvent redimension(forme->size(), avant);
    QCoreApplication::sendEvent(forme, &redimension);
    ADialogue.setFixedSize(forme->size());
    ADialogue.setMask(QRegion(forme->Contour().toFillPolygon().toPolygon()));
}

} // namespace orv
