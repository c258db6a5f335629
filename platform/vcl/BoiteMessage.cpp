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
#include <atomic>
#include <mutex>

namespace orv {

namespace {

std::mutex GVerrouRepondeur;
TypeRepondeurBoite GRepondeur;

TypeRepondeurBoite Repondeur()
{
    std::lock_guard verrou(GVerrouRepondeur);
    return GRepondeur;
}

std::atomic<bool> GBoitesHorsEcran{false};

// The GUI thread of a GUI application whose platform has a screen: nobody would see a box drawn
// off screen, and it would wait for ever.
bool SurThreadGraphique()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application == nullptr || QThread::currentThread() != application->thread())
        return false;
    const QString plateforme = QGuiApplication::platformName();
    return GBoitesHorsEcran.load() ||
           (plateforme != QLatin1String("offscreen") && plateforme != QLatin1String("minimal"));
}

bool Offre(const TypeBoiteMessage& ABoite, int AResultat)
{
    return std::any_of(ABoite.Boutons.begin(), ABoite.Boutons.end(),
                       [&](const TypeBoutonBoite& ABouton) { return ABouton.Resultat == AResultat; });
}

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
    }
    const int sansChoix = ReponseSansChoix(ABoite);
    if (boutons.empty()) {
        // The box would otherwise add an OK button of its own.
        QPushButton* cache = boite.addButton(QString(), QMessageBox::RejectRole);
        cache->hide();
        boite.setEscapeButton(cache);
    } else {
        auto echappement =
            std::find_if(boutons.begin(), boutons.end(), [&](const auto& b) { return b.second == sansChoix; });
        boite.setEscapeButton(echappement != boutons.end() ? echappement->first
                                                           : (boutons.size() == 1 ? boutons.front().first : nullptr));
    }

    if (ABoite.AjusterLargeur) {
        QFontMetrics mesure(boite.font());
        int largeur = 0;
        for (const QString& ligne : ABoite.Texte.split(QLatin1Char('\n')))
            largeur = std::max(largeur, mesure.horizontalAdvance(ligne));
        if (auto* grille = qobject_cast<QGridLayout*>(boite.layout()))
            grille->addItem(new QSpacerItem(largeur, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grille->rowCount(),
                            0, 1, grille->columnCount());
    }
    TControleEmprunte controle(boite, ABoite.Controle);

    bool fermeeParDelai = false;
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

QString LibelleStandard(int AResultat)
{
    switch (AResultat) {
    case mrOk: return BoiteMessage_RS_OK();
    case mrCancel: return BoiteMessage_RS_Annuler();
    case mrAbort: return BoiteMessage_RS_Abandonner();
    case mrRetry: return BoiteMessage_RS_Reessayer();
    case mrIgnore: return BoiteMessage_RS_Ignorer();
    case mrYes: return BoiteMessage_RS_Oui();
    case mrNo: return BoiteMessage_RS_Non();
    case mrClose: return BoiteMessage_RS_Fermer();
    case mrHelp: return BoiteMessage_RS_Aide();
    case mrTryAgain: return BoiteMessage_RS_Recommencer();
    case mrContinue: return BoiteMessage_RS_Continuer();
    case mrAll: return BoiteMessage_RS_Tous();
    case mrNoToAll: return BoiteMessage_RS_NonPourTous();
    case mrYesToAll: return BoiteMessage_RS_OuiPourTous();
    default: return QString();
    }
}

int ReponseSansChoix(const TypeBoiteMessage& ABoite)
{
    return Offre(ABoite, mrNo) ? mrNo : mrCancel;
}

int AfficherBoiteMessage(const TypeBoiteMessage& ABoite)
{
    if (TypeRepondeurBoite repondeur = Repondeur())
        return repondeur(ABoite);
    if (!SurThreadGraphique())
        return ReponseSansChoix(ABoite);
    return MontrerBoite(ABoite);
}

TypeBoiteMessage BoiteDeStyle(const QString& ATitre, const QString& ATexte, int AStyle, const QString (&ALibelles)[11])
{
    TypeBoiteMessage boite;
    boite.Titre = ATitre;
    boite.Texte = ATexte;
    switch (AStyle & 0xF0) {
    case MB_ICONERROR: boite.Icone = TypeIconeBoite::Erreur; break;
    case MB_ICONQUESTION: boite.Icone = TypeIconeBoite::Question; break;
    case MB_ICONWARNING: boite.Icone = TypeIconeBoite::Avertissement; break;
    case MB_ICONINFORMATION: boite.Icone = TypeIconeBoite::Information; break;
    default: break;
    }
    std::vector<int> resultats;
    switch (AStyle & 0x0F) {
    case MB_OKCANCEL: resultats = {mrOk, mrCancel}; break;
    case MB_ABORTRETRYIGNORE: resultats = {mrAbort, mrRetry, mrIgnore}; break;
    case MB_YESNOCANCEL: resultats = {mrYes, mrNo, mrCancel}; break;
    case MB_YESNO: resultats = {mrYes, mrNo}; break;
    case MB_RETRYCANCEL: resultats = {mrRetry, mrCancel}; break;
    case MB_CANCELTRYCONTINUE: resultats = {mrCancel, mrTryAgain, mrContinue}; break;
    default: resultats = {mrOk}; break;
    }
    for (int resultat : resultats)
        boite.Boutons.push_back({resultat, ALibelles[resultat - 1]});
    return boite;
}

void AutoriserBoitesHorsEcran(bool AAutoriser)
{
    GBoitesHorsEcran.store(AAutoriser);
}

TypeRepondeurBoite DefinirRepondeurBoite(TypeRepondeurBoite ARepondeur)
{
    std::lock_guard verrou(GVerrouRepondeur);
    return std::exchange(GRepondeur, std::move(ARepondeur));
}

} // namespace orv
