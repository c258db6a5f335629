// Page "ecrans-messagerie": the messaging windows over profiles kept in memory: the SMTP settings
// frame, the profiles screen with a profile selected, the e-mail settings dialog in its complete
// and short modes, and the assistance form filled in.

#include "Galerie.h"

#include "admin/messagerie/widgets/FicheCourrierAssistance.h"
#include "admin/messagerie/widgets/FicheGestionProfilsMessagerie.h"
#include "admin/messagerie/widgets/FicheParametresInternet.h"
#include "admin/messagerie/widgets/FrameParametresMessagerie.h"
#include "messaging/GestionProfilsMessagerie.h"
#include "network/ProxyServiceInvocable.h"
#include "serialisation/PersistanceParametresApplicatif.h"

using namespace orv;

namespace galerie {

namespace {

// Fills the messaging windows with invented settings and captures them. One helper builds the SMTP
// parameters, its flag deciding port and credentials together, and these feed the settings frame,
// two stored profiles and the e-mail dialog. The profiles go into a manager, and a service over it
// gives the profiles screen its list and is itself handed to the dialog, so both are set up before
// those windows. The assistance form uses none of this and works on a letter of its own.
TypeParametresSmtp ServeurGalerieMessagerie(const QString& ANom, bool AAuthentification)
{
    TypeParametresSmtp p;
    p.NomServeur = ANom;
    // 587 is the usual port for authenticated mail submission, 25 the standard SMTP port.
    p.PortTcpServeur = AAuthentification ? 587 : 25;
    p.AvecAuthentification = AAuthentification;
    // Without authentication both credentials are set to empty, so the helper never returns a
    // login that its flag denies.
    p.Identifiant.SetEnClair(AAuthentification ? QStringLiteral("secretariat") : QString());
    p.MotDePasse.SetEnClair(AAuthentification ? QStringLiteral("exemple") : QString());
    p.TimeOut = 30000;
    return p;
}

} // namespace

std::vector<TypeVignette> RendrePageEcransMessagerie()
{
    std::vector<TypeVignette> vignettes;
    // Declared before the service, which receives a plain pointer to the list, so that the list is
    // destroyed after the local reference to it.
    TObjetPossede<TListeProxiesServicesApplicatifServeur> liste(Creer<TListeProxiesServicesApplicatifServeur>());
    auto gestion = CreerRef<TGestionProfilsMessagerie>(nullptr);
    auto service = CreerRef<TServiceProfilsMessagerie>(liste.get(), gestion.get(), [] { return true; });
    // Both profiles are added before RecupererListe() is called, one with authentication and one
    // without, so the screen has both kinds.
    gestion->AjouterProfil({QString(), QStringLiteral("Rectorat"),
                            ServeurGalerieMessagerie(QStringLiteral("smtp.rectorat.exemple"), true)});
    gestion->AjouterProfil(
        {QString(), QStringLiteral("Bureau"), ServeurGalerieMessagerie(QStringLiteral("smtp.bureau.exemple"), false)});

    {
        TFrameParametresMessagerie frame;
        frame.AfficherParametres(ServeurGalerieMessagerie(QStringLiteral("smtp.exemple.org"), true));
        vignettes.push_back({QStringLiteral("frame-smtp"), QStringLiteral("authentification"), Capture(frame)});
        // The same frame is filled again, so this picture depends on the second call replacing the
        // values of the first.
        frame.AfficherParametres(ServeurGalerieMessagerie(QStringLiteral("smtp.exemple.org"), false));
        vignettes.push_back({QStringLiteral("frame-smtp"), QStringLiteral("sans-authentification"), Capture(frame)});
    }
    {
        TFicheGestionProfilsMessagerie fiche;
        fiche.ChargerProfils(service->RecupererListe());
        fiche.SetModeEdition(true);
        vignettes.push_back({QStringLiteral("profils"), QStringLiteral("sans-selection"), Capture(fiche)});
        fiche.SelectionnerLigne(2);
        vignettes.push_back({QStringLiteral("profils"), QStringLiteral("profil-choisi"), Capture(fiche)});
        // The row chosen above is not deselected first, so the consultation picture starts from
        // that selection.
        fiche.SetModeEdition(false);
        vignettes.push_back({QStringLiteral("profils"), QStringLiteral("consultation"), Capture(fiche)});
    }
    // The helper does not set the sender and copy fields, so they are completed here, once for
    // both modes.
    TypeParametresSmtp parametres = ServeurGalerieMessagerie(QStringLiteral("smtp.exemple.org"), true);
    parametres.NomExpediteur = QStringLiteral("Secrétariat");
    parametres.AdresseExpediteur = QStringLiteral("secretariat@exemple.org");
    parametres.ConserverUneCopie = true;
    parametres.AdresseDesCopies = QStringLiteral("archives@exemple.org");
    for (bool complet : {true, false}) {
        TFicheParametresInternet fiche;
        fiche.AfficherParametres(parametres);
        fiche.SetModeComplet(complet);
        // The short mode gets a null service, which is how the dialog is shown without profiles.
        fiche.SetServiceProfils(complet ? service.get() : nullptr);
        vignettes.push_back({QStringLiteral("parametres-internet"),
                             complet ? QStringLiteral("complet-avec-profils") : QStringLiteral("court-sans-profil"),
                             Capture(fiche)});
    }
    {
        TCourrierAssistance courrier;
        courrier.InformationClient.NumeroClient = QStringLiteral("12345");
        courrier.EMailContact = QStringLiteral("assistance@exemple.org");
        courrier.NomExpediteur = QStringLiteral("Claire Martin");
        courrier.NomEtablissement = QStringLiteral("Université d'essai");
        courrier.SetTelephone(QStringLiteral("0123456789"));
        courrier.Description = {QStringLiteral("Le planning ne s'ouvre plus depuis ce matin.")};
        TFicheEnvoiCourrierAssistance fiche;
        // The form is given the address of courrier, which is declared before it and so outlives
        // it; the letter is complete before FormShow() is called by hand.
        fiche.SetCourrier(&courrier, 0);
        fiche.FormShow();
        vignettes.push_back({QStringLiteral("assistance"), QStringLiteral("rempli"), Capture(fiche)});
    }
    return vignettes;
}

} // namespace galerie
