// Page "ecrans-configuration": the system configuration tool over a store of a few reservations and
// two bindings, each page with the rights to change, the bindings page for consultation only, and
// the controller's rounded form and the rights dialog of a reservation.

#include "Galerie.h"

#include "admin/widgets/FrameConfigAdminWindows.h"
#include "foundation/graphique/EditeurSddl.h"
#include "skin/widgets/KXbsSkinTabs.h"

#include <QUrl>

using namespace orv;

namespace galerie {

namespace {

class TMagasinGalerieConfig : public TObjetInterfacable, public IMagasinConfigSysteme
{
    ORV_CLASSE(TMagasinGalerieConfig, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IMagasinConfigSysteme)
public:
    std::vector<TypeReservationConfig> ListerReservations(bool) override
    {
        // In the HTTP service's order, as the machine's store gives them.
        return {{QStringLiteral("https://+:8443/orventa/admin/"), QStringLiteral("D:(A;;GX;;;BU)(A;;GA;;;SY)"),
                 QStringLiteral("Utilisateurs : Écouter\nSystème : Droits illimités"),
                 QStringLiteral("/orventa/admin/"), true, 8443},
                {QStringLiteral("http://+:80/orventa/"), QStringLiteral("D:(A;;GX;;;BU)"),
                 QStringLiteral("Utilisateurs : Écouter"), QStringLiteral("/orventa/"), false, 80},
                {QStringLiteral("http://+:8080/autre/"), QStringLiteral("D:(A;;GA;;;BA)"),
                 QStringLiteral("Administrateurs : Droits illimités"), QStringLiteral("/autre/"), false, 8080}};
    }
    std::vector<TypeLiaisonConfig> ListerLiaisons() override
    {
        return {{QStringLiteral("0.0.0.0:8443"), QStringLiteral("IP v4"), QStringLiteral("CN=controleur.exemple"),
                 QString(40, u'A'), QStringLiteral("MY")},
                {QStringLiteral("[::]:8443"), QStringLiteral("IP v6"), QStringLiteral("CN=controleur.exemple"),
                 QString(40, u'A'), QStringLiteral("MY")}};
    }
    std::vector<TypeCertificatConfig> ListerCertificats() override { return {}; }
    void VerifierLiaisonsPort(uint16_t) override {}
    bool ProtocoleDisponible(int) override { return true; }
};

class TExecutionGalerieConfig : public TObjetInterfacable, public IExecutionPrivilegiee
{
    ORV_CLASSE(TExecutionGalerieConfig, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IExecutionPrivilegiee)
public:
    explicit TExecutionGalerieConfig(bool ADisponible) : FDisponible(ADisponible) {}
    bool Disponible() override { return FDisponible; }
    TypeResultatAssistant Executer(const QStringList&, const QByteArray&) override { return {}; }

private:
    bool FDisponible;
};

} // namespace

std::vector<TypeVignette> RendrePageEcransConfiguration()
{
    std::vector<TypeVignette> vignettes;
    Ref<IMagasinConfigSysteme> magasin(CreerRef<TMagasinGalerieConfig>().get());
    TypeParamConfigAdminWindows param;
    param.Titre = QStringLiteral("Configuration du système");
    param.Affichages = cawServeurHttp | cawProxyWinhttp;
    param.FiltreReservations = QStringLiteral("/orventa/");
    for (bool administrateur : {true, false}) {
        TFicheConfigAdminWindows fiche(
            magasin, Ref<IExecutionPrivilegiee>(CreerRef<TExecutionGalerieConfig>(administrateur).get()));
        fiche.Initialiser(param);
        const char* pages[] = {"reservations", "liaisons", "proxy"};
        for (int page = 0; page < 3; ++page) {
            if (!administrateur && page != 1)
                continue;
            fiche.Frame()->Pages()->setCurrentIndex(page);
            vignettes.push_back(
                {QStringLiteral("outil"),
                 QString::fromLatin1(pages[page]) + (administrateur ? QString() : QStringLiteral("-consultation")),
                 Capture(fiche)});
        }
    }
    // The controller's own form: the screens' rounded skinned dialog around the same frame.
    TFicheConfigAdminWindowsSkinnee dialogue(
        magasin, Ref<IExecutionPrivilegiee>(CreerRef<TExecutionGalerieConfig>(true).get()), nullptr);
    dialogue.Initialiser(param);
    vignettes.push_back({QStringLiteral("outil"), QStringLiteral("fiche-arrondie"), Capture(dialogue)});
    // The rights of a reservation as a click on them opens them: listen and delegate.
    TDialogueSddl droits(nullptr, QStringLiteral("http://+:80/orventa/"),
                         {{0x20000000u, QStringLiteral("Écouter")}, {0x40000000u, QStringLiteral("Déléguer")}},
                         TDescripteurSddl::Lire(QStringLiteral("D:(A;;GXGW;;;BU)(A;;GX;;;SY)")));
    droits.SelectionnerEntree(0);
    vignettes.push_back({QStringLiteral("outil"), QStringLiteral("droits-reservation"), Capture(droits)});
    return vignettes;
}

} // namespace galerie
