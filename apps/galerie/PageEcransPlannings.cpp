// Page "ecrans-plannings": the plannings list as the supervisor sees it, a planning in service
// unfolded on its HTTP publication (launched) and its web-service publication (stopped), a stopped
// planning folded on its own publication; then one publication selected, then one planning; the
// right side for the planning in service, for an HTTP and an HTTPS publication, the planning as a
// user who does not administer it sees it, and the GUID form. The page makes a user base of its
// own in a temporary folder and takes it away afterwards.

#include "BaseGalerie.h"
#include "Galerie.h"

#include "admin/widgets/FicheGUID.h"
#include "admin/widgets/FicheListeServeursPlanning.h"
#include "admin/widgets/FrameParametresServeurDonnees.h"
#include "admin/widgets/FramesPublication.h"
#include "controller/GestionUtilisateurConnecte.h"
#include "controller/I_AccesTableUtilisateurs.h"
#include "foundation/DictionnaireExtensions.h"
#include "lists/widgets/KXSkinListe.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/TableUTI_ServeurDonnees.h"
#include "userbase/TableUTI_ServeurSecondaire.h"

#include <QTemporaryDir>

using namespace orv;

namespace galerie {

namespace {

// The page's base, with what the page adds to it.
class TBaseGaleriePlannings : public TBaseGalerie
{
public:
    uint32_t Planning(const QString& ANom, TypeEtatServeur AEtat)
    {
        uint32_t numero = 0;
        (void)CreerServeurDonnees(ANom, numero);
        TypeServeurDonnees s;
        if (numero != 0 && Base->XiServeurDonnees()->TryGetArticle(numero, s)) {
            s.Etat = AEtat;
            (void)Base->XiServeurDonnees()->Modifier(numero, s);
        }
        return numero;
    }
    uint32_t Publication(uint32_t APlanning, TypeGenreServeurSecondaire AGenre, const QString& ANom,
                         TypeEtatServeur AEtat)
    {
        uint32_t numero = 0;
        GetServiceServeurSecondaireDeBase(Base)->Creer(APlanning, AGenre, ANom, QStringLiteral("ov"), numero);
        TypeServeurSecondaire s;
        if (numero != 0 && Base->XiServeurSecondaire()->TryGetArticle(numero, s)) {
            s.Etat = AEtat;
            (void)Base->XiServeurSecondaire()->Modifier(numero, s);
        }
        return numero;
    }
};

} // namespace

std::vector<TypeVignette> RendrePageEcransPlannings()
{
    std::vector<TypeVignette> vignettes;
    TBaseGaleriePlannings base;
    using E = TypeEtatServeur;
    using G = TypeGenreServeurSecondaire;
    const uint32_t lycee = base.Planning(QStringLiteral("Lycée Voltaire"), E::ES_EnService);
    (void)ModifierAdressesIpLocalesServeurDonnees(lycee, {QStringLiteral("192.168.1.10"), QStringLiteral("10.0.0.2")});
    (void)ModifierNomMachineLocaleServeurDonnees(lycee, QStringLiteral("serveur-plan"));
    (void)ModifierAdressePubliqueServeurDonnees(lycee, QStringLiteral("plan.lycee-voltaire.fr"));
    (void)ModifierPortTcpPublicServeurDonnees(lycee, QStringLiteral("50000"));
    const uint32_t emplois =
        base.Publication(lycee, G::GSS_ServeurHttp, QStringLiteral("Emplois du temps"), E::ES_Lance);
    base.Publication(lycee, G::GSS_ServeurServiceWeb, QString(), E::ES_Arrete);
    const uint32_t college = base.Planning(QStringLiteral("Collège Jaurès"), E::ES_Arrete);
    const uint32_t http =
        base.Publication(college, G::GSS_ServeurHttp, QStringLiteral("Site du collège"), E::ES_Arrete);
    (void)ModifierNomMachineLocaleDonneesServeurSecondaire(http, QStringLiteral("poste-web"));
    (void)ModifierPortTcpEcouteDonneesServeurSecondaire(emplois, QStringLiteral("443"));
    (void)ModifierChiffreServeurSecondaire(emplois, true);
    (void)ModifierNomMachineLocaleDonneesServeurSecondaire(emplois, QStringLiteral("poste-web"));
    (void)ModifierRacineServeurSecondaire(emplois, QStringLiteral("edt"));
    const uint32_t spr = base.Base->XiUtilisateur()->NumeroSuperUtilisateur();
    TFrameListeServeursPlanning fiche(nullptr, &SkinOliveExemple(), spr);
    fiche.resize(720, 200);
    // The stopped planning comes first in name order; folded, it hides its publication.
    fiche.BasculerDeploiement(1);
    vignettes.push_back({QStringLiteral("TFrameListeServeursPlanning"), QStringLiteral("arbre"), Capture(fiche)});
    fiche.Liste().Liste().SelectionnerLigne(3);
    fiche.SelectionListeChangee();
    vignettes.push_back({QStringLiteral("TFrameListeServeursPlanning"), QStringLiteral("publication"), Capture(fiche)});
    fiche.Liste().Liste().ToutDeselectionner();
    fiche.Liste().Liste().SelectionnerLigne(1);
    fiche.SelectionListeChangee();
    vignettes.push_back({QStringLiteral("TFrameListeServeursPlanning"), QStringLiteral("planning"), Capture(fiche)});

    TFrameParametresServeurDonnees parametres(nullptr, &SkinOliveExemple(), spr);
    // The same picture whatever cards the machine has.
    parametres.FramePublicationServeurDonnees().NombreAdressesMachine = [] { return size_t(2); };
    parametres.Initialiser(lycee, 0, 420, 660);
    vignettes.push_back(
        {QStringLiteral("TFrameParametresServeurDonnees"), QStringLiteral("planning en service"), Capture(parametres)});
    parametres.Initialiser(college, http, 420, 660);
    vignettes.push_back({QStringLiteral("TFrameParametresPublicationServeurSecondaire"), QStringLiteral("http arretee"),
                         Capture(parametres)});
    parametres.Initialiser(lycee, emplois, 420, 660);
    vignettes.push_back({QStringLiteral("TFrameParametresPublicationServeurSecondaire"), QStringLiteral("https lancee"),
                         Capture(parametres)});
    // Someone who does not administer the planning sees it all, nothing enabled.
    uint32_t autre = 0;
    TypeLoginChiffre login;
    login.SetEnClair(QStringLiteral("alice"));
    GetServiceUtilisateurDeBase(base.Base)->Creer(QString(), QStringLiteral("Martin"), QStringLiteral("Alice"), login,
                                                  TypeGenreUtilisateur::GU_Standard, autre);
    (void)ModifierAdminPotentielUtilisateur(autre, false);
    TFrameParametresPublicationServeurDonnees publication(nullptr, &SkinOliveExemple(), autre);
    publication.NombreAdressesMachine = [] { return size_t(2); };
    publication.resize(640, 400);
    publication.Initialiser(lycee, E::ES_EnService);
    vignettes.push_back({QStringLiteral("TFrameParametresPublicationServeurDonnees"),
                         QStringLiteral("non administrateur"), Capture(publication)});

    TFicheGUID guid;
    guid.NumeroServeurDonnees = lycee;
    guid.Remplir();
    vignettes.push_back({QStringLiteral("TFicheGUID"), QStringLiteral("GUID"), Capture(guid)});
    return vignettes;
}

} // namespace galerie
