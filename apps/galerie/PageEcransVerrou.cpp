// Page "ecrans-verrou": the lock button of the administration screens, unlocked with its countdown
// panel at 04'59'' and locked with "off", its delay menu with the delay in force ticked, and the
// wait window of a message.

#include "Galerie.h"

#include "admin/widgets/BoutonVerrou.h"
#include "admin/widgets/FabriqueEcransControleur.h"
#include "controller/InformationApplicationOV.h"
#include "serialisation/InvocateurMultiple.h"
#include "skin/model/KXConstantes.h"
#include "skin/model/KXbsSkinData.h"
#include "skin/widgets/KXEcranPatience.h"
#include "skin/widgets/KXFlatBoutonImage.h"
#include "skin/widgets/KXHint.h"
#include "skin/widgets/KXPopupMenu.h"
#include "skin/widgets/KXSkinPanel.h"

#include "platform/graphique/CouleursSysteme.h"

#include <QCoreApplication>
#include <QPalette>
#include <QTemporaryDir>

using namespace orv;

namespace galerie {

std::vector<TypeVignette> RendrePageEcransVerrou()
{
    std::vector<TypeVignette> vignettes;
    const QDateTime t0(QDate(2026, 12, 14), QTime(10, 0, 0));
    QDateTime heure = t0;
    // The delay is kept in a parameter file of its own, gone with the page.
    QTemporaryDir dossier;
    auto persistance = CreerRef<TPersistanceParametresApplicatif>(dossier.filePath(QStringLiteral("galerie.xcfg")),
                                                                  Ref<IRecuperateurConfiguration>());
    persistance->Charger();
    TGestionnaireInvocateursMultiples gestionnaire;
    auto controleur = CreerRef<TControleurActiviteUtilisateurVerrouillageIU>(&gestionnaire, persistance, 300,
                                                                             [&heure] { return heure; });
    auto verrou = CreerRef<TVerrouillageAdmin>(&gestionnaire, controleur, persistance);

    // The menu takes its colours from the skin its button sits on; the button sits on a band of
    // the set's mid colour, as in the main window, since its light picture is lost on a pale one.
    TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    auto sol = std::make_unique<TKXSkinPanel>();
    sol->SetKXSkinData(&olive);
    auto* bandeau = new QWidget(sol.get());
    bandeau->setAutoFillBackground(true);
    bandeau->setPalette(QPalette(VersQColor(JeuCouleursOlive().CouleurMoyen1)));
    bandeau->resize(30, 26);
    auto* bouton = new TKXFlatBoutonImage(bandeau);
    bouton->setGeometry(4, 4, 18, 18);
    auto* attache = new TAttacheBoutonVerrou(verrou.get(), bouton, true, true, [&heure] { return heure; });
    sol->resize(bandeau->width(), bandeau->height());
    sol->show();

    verrou->ActiverControleActivite(true);
    heure = t0.addSecs(1);
    attache->RafraichirPanneau();
    attache->MettreAJourBouton();
    vignettes.push_back({QStringLiteral("bouton"), QStringLiteral("deverrouille-04-59"), Capture(*bandeau)});

    verrou->SetVerrouille(true);
    attache->RafraichirPanneau();
    attache->MettreAJourBouton();
    vignettes.push_back({QStringLiteral("bouton"), QStringLiteral("verrouille-off"), Capture(*bandeau)});

    verrou->SetVerrouille(false);
    attache->OuvrirMenu();
    QCoreApplication::processEvents();
    vignettes.push_back({QStringLiteral("menu"), QStringLiteral("delai-5-min"), Capture(*attache->Menu())});
    attache->Menu()->hide();

    // The window is captioned with the edition's name, which the controller's description gives.
    const Ref<IInformationApplication> information =
        CreerRef<TInformationApplicationOV>(QStringLiteral("CONTROLEUR"), false, GenreApplicationControleur);
    const bool informationAjoutee = !TSingletonDictionnaireExtensions::GetExtension(IInformationApplication::IID);
    if (informationAjoutee)
        TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, information);
    std::unique_ptr<TFichePatience> fiche(CreerFenetreAfficherMessage(
        QStringLiteral("Sauvegarde"), QStringLiteral("La base a été sauvegardée dans le dossier des données.")));
    if (informationAjoutee)
        TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
    // Hidden, the form ends without waiting for its button.
    fiche->hide();
    fiche->Terminer();
    fiche->show();
    vignettes.push_back({QStringLiteral("message"), QStringLiteral("fin-de-traitement"), Capture(*fiche)});
    return vignettes;
}

} // namespace galerie
