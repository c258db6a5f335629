/*
 * Shows a TypeBoiteMessage as a modal QMessageBox and turns the way it closes into a result
 * number. MontrerBoiteEcran first checks that somebody could answer; if not, it returns
 * ReponseSansChoix without building a box. MontrerBoite pairs each button with its result, so the
 * answer comes from the button clicked and not from the value of exec. A timeout, or a close that
 * matches no button, gives ReponseSansChoix too.
 */
#include "platform/graphique/BoiteMessageEcran.h"

#include "platform/vcl/BoiteMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace orv {

namespace {

// The GUI thread of a GUI application whose platform has a screen: nobody would see a box drawn
// off screen, and it would wait for ever.
bool SurThreadGraphiqueBoite(bool AHorsEcran)
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The cast also gives null for a console QCoreApplication; widgets may be used on the GUI
    // thread alone.
    if (application == nullptr || QThread::currentThread() != application->thread())
        return false;
    const QString plateforme = QGuiApplication::platformName();
    return AHorsEcran || (plateforme != QLatin1String("offscreen") && plateforme != QLatin1String("minimal"));
}

// The role places the button and helps Qt find one for Escape; the result is not read back from
// it, so several results can share a role.
QMessageBox::ButtonRole Role(int AResultat)
{
    switch (AResultat) {
    case mrYes:
    case mrYesToAll: return QMessageBox::YesRole;
    case mrNo:
    case mrNoToAll: return QMessageBox::NoRole;
    case mrCancel:
    case mrAbort:
    case mrClose: return QMessageBox::RejectRole;
    case mrHelp: return QMessageBox::HelpRole;
    case mrRetry:
    case mrIgnore:
    case mrTryAgain: return QMessageBox::ActionRole;
    default: return QMessageBox::AcceptRole;
    }
}

QMessageBox::Icon IconeQt(TypeIconeBoite AIcone)
{
    switch (AIcone) {
    case TypeIconeBoite::Erreur: return QMessageBox::Critical;
    case TypeIconeBoite::Question: return QMessageBox::Question;
    case TypeIconeBoite::Avertissement: return QMessageBox::Warning;
    case TypeIconeBoite::Information: return QMessageBox::Information;
    case TypeIconeBoite::Aucune: break;
    }
    return QMessageBox::NoIcon;
}

// Puts a control under the text for the time of the box, then gives it back to its parent.
class TControleEmprunte
{
public:
    TControleEmprunte(QMessageBox& ABoite, QWidget* AControle) : FControle(AControle)
    {
        if (!FControle)
            return;
        // Noted before the layout makes the control a child of the box.
        FParent = FControle->parentWidget();
        FVisible = FControle->isVisible();
        if (auto* grille = qobject_cast<QGridLayout*>(ABoite.layout()))
            grille->addWidget(FControle, grille->rowCount(), 0, 1, grille->columnCount());
        FControle->show();
    }
    ~TControleEmprunte()
    {
        if (!FControle)
            return;
        // setParent hides a widget, hence the visibility set after it. The pointers are guarded
        // because the control or its parent may be destroyed while the box is open.
        FControle->setParent(FParent);
        FControle->setVisible(FVisible);
    }
    TControleEmprunte(const TControleEmprunte&) = delete;
    TControleEmprunte& operator=(const TControleEmprunte&) = delete;

private:
    QPointer<QWidget> FControle;
    QPointer<QWidget> FParent;
    bool FVisible = false;
};

int MontrerBoite(const TypeBoiteMessage& ABoite)
{
    QMessageBox boite;
    boite.setWindowTitle(ABoite.Titre);
    boite.setTextFormat(Qt::PlainText);
    boite.setText(ABoite.Texte);
    boite.setIcon(IconeQt(ABoite.Icone));

    std::vector<std::pair<QAbstractButton*, int>> boutons;
    for (const TypeBoutonBoite& bouton : ABoite.Boutons) {
        QString libelle = bouton.Libelle.isEmpty() ? LibelleStandard(bouton.Resultat) : bouton.Libelle;
        boutons.emplace_back(boite.addButton(libelle, Role(bouton.Resultat)), bouton.Resultat);
        if (ABoite.Defaut != 0 && bouton.Resultat == ABoite.Defaut)
            if (auto* poussoir = qobject_cast<QPushButton*>(boutons.back().first))
                boite.setDefaultButton(poussoir);
    }
    const int sansChoix = ReponseSansChoix(ABoite);
    if (boutons.empty()) {
        // The box would otherwise add an OK button of its own.
        QPushButton* cache = boite.addButton(QString(), QMessageBox::RejectRole);
        // The hidden button lets Escape close the box; it is not in boutons, so the answer is then
        // sansChoix.
        cache->hide();
        boite.setEscapeButton(cache);
    } else {
        auto echappement =
            std::find_if(boutons.begin(), boutons.end(), [&](const auto& b) { return b.second == sansChoix; });
        // Escape presses the button that carries the no-choice result, or else the only button;
        // with several and no match, null leaves Qt to look for one by role.
        boite.setEscapeButton(echappement != boutons.end() ? echappement->first
                                                           : (boutons.size() == 1 ? boutons.front().first : nullptr));
    }

    // A spacer of no height, as wide as the longest line, spans the columns to widen the box to
    // its text.
    if (ABoite.AjusterLargeur) {
        QFontMetrics mesure(boite.font());
        int largeur = 0;
        for (const QString& ligne : ABoite.Texte.split(QLatin1Char('\n')))
            largeur = std::max(largeur, mesure.horizontalAdvance(ligne));
        if (auto* grille = qobject_cast<QGridLayout*>(boite.layout()))
            grille->addItem(new QSpacerItem(largeur, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grille->rowCount(),
                            0, 1, grille->columnCount());
    }
    // Declared after the box and so destroyed before it: the control has left the box when the box
    // deletes its children.
    TControleEmprunte controle(boite, ABoite.Controle);

    bool fermeeParDelai = false;
    // Bound to the box, so the timer cannot fire once it is gone; the flag tells a timeout from a
    // click.
    if (ABoite.Delai > 0)
        QTimer::singleShot(ABoite.Delai, &boite, [&] {
            fermeeParDelai = true;
            boite.done(QDialog::Rejected);
        });
    boite.exec();
    if (fermeeParDelai)
        return sansChoix;
    QAbstractButton* clique = boite.clickedButton();
    for (const auto& [bouton, resultat] : boutons)
        if (bouton == clique)
            return resultat;
    return sansChoix;
}

} // namespace

int MontrerBoiteEcran(const TypeBoiteMessage& ABoite, bool ABoitesHorsEcran)
{
    if (!SurThreadGraphiqueBoite(ABoitesHorsEcran))
        return ReponseSansChoix(ABoite);
    return MontrerBoite(ABoite);
}

} // namespace orv
