// Page "ecrans-plannings": the plannings list as the supervisor sees it, a planning in service
// unfolded on its HTTP publication (launched) and its web-service publication (stopped), a stopped
// planning folded on its own publication; then with one publication selected, the right side
// naming the frame it shows. The page makes a user base of its own in a temporary folder and
// takes it away afterwards.

#include "BaseGalerie.h"
#include "Galerie.h"

#include "admin/widgets/FicheListeServeursPlanning.h"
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
    base.Publication(lycee, G::GSS_ServeurHttp, QStringLiteral("Emplois du temps"), E::ES_Lance);
    base.Publication(lycee, G::GSS_ServeurServiceWeb, QString(), E::ES_Arrete);
    const uint32_t college = base.Planning(QStringLiteral("Collège Jaurès"), E::ES_Arrete);
    base.Publication(college, G::GSS_ServeurHttp, QString(), E::ES_Arrete);
    const uint32_t spr = base.Base->XiUtilisateur()->NumeroSuperUtilisateur();
    TFrameListeServeursPlanning fiche(nullptr, &SkinOliveExemple(), spr);
    fiche.resize(720, 200);
    // The stopped planning comes first in name order; folded, it hides its publication.
    fiche.BasculerDeploiement(1);
    vignettes.push_back({QStringLiteral("TFrameListeServeursPlanning"), QStringLiteral("arbre"), Capture(fiche)});
    fiche.Liste().Liste().SelectionnerLigne(3);
    fiche.SelectionListeChangee();
    vignettes.push_back({QStringLiteral("TFrameListeServeursPlanning"), QStringLiteral("publication"), Capture(fiche)});
    return vignettes;
}

} // namespace galerie
