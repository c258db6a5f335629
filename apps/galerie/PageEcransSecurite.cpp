// Page "ecrans-securite": the controller's connection parameters with the server inactive and
// active; the security parameters at level 1 (the red "Désactivé"), at level 4 and read-only
// while the server is active; the control panel of the last connections sorted by address (the
// machines of one address grouped under it) and by state (the suspended address first). The
// server is the controller's test stand-in, whose activity is a field.

#include "Galerie.h"

#include "admin/widgets/FicheParametresControleur.h"
#include "admin/widgets/FichesSecuriteClientServeur.h"
#include "controller/GestionPublicationControleur.h"
#include "controller/tests/ServeurFactice.h"
#include "lists/widgets/ListeUtilisateursExemple.h"
#include "network/ParametreSecuriteClientServeur.h"
#include "skin/widgets/KXbsSkinCtrls.h"

#include <QCoreApplication>

#include <memory>

using namespace orv;

namespace galerie {

namespace {

// The monitoring text of a few connections and two saturations, at level 4.
class TAdminSecuriteGalerie : public TObjetInterfacable, public IAdminParametresSecuriteClientServeur
{
    ORV_CLASSE(TAdminSecuriteGalerie, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAdminParametresSecuriteClientServeur)
public:
    // The readers give constants and the setters drop their argument, so nothing done in the panel
    // can change what the next picture shows.
    QString GetTousParametres() override { return {}; }
    QString GetInfosSurveillance() override
    {
        return QStringLiteral("IPPosteConnecte?"
                              "No Black-Liste;10.0.0.5;poste-b;10:15;0;20;"
                              "No Black-Liste;10.0.0.5;poste-a;10:20;1;20;"
                              "En Black-Liste;192.168.1.7;;09:05;3;900;"
                              "No Black-Liste;10.0.0.5;;10:01;0;5;"
                              "No Black-Liste;172.16.0.1;secretariat;10:30;0;5;"
                              "?PosteConnecteIdentifie??DateHeureSaturation?"
                              "14/12/2026 10:00:05;14/12/2026 10:40:00;?");
    }
    void SetTousParametres(const QString&) override {}
    bool GetModePasDeBlacklistage() override { return false; }
    void SetModePasDeBlacklistage(bool) override {}
    bool GetModeBlacklistageMachine() override { return false; }
    void SetModeBlacklistageMachine(bool) override {}
    int32_t GetNiveauSecurite() override { return 4; }
    void SetNiveauSecurite(int32_t) override {}
};

// Shows the form and lets its events run before the capture; the second pass takes up events that
// the first one may have left in the queue. The form stays visible, so a caller can change it and
// capture it again.
QImage CaptureSecuriteGalerie(QWidget& AFiche)
{
    AFiche.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return Capture(AFiche);
}

} // namespace

std::vector<TypeVignette> RendrePageEcransSecurite()
{
    std::vector<TypeVignette> vignettes;
    // One server object serves the connection form and the security form. Its state is the Actif
    // field, which has to be set before a form is built or refreshed.
    auto serveur = CreerRef<TServeurFactice>();
    serveur->EcrirePortUdp(QStringLiteral("49300"));
    serveur->EcrirePortTcp(QStringLiteral("49300"));
    auto publication = CreerRef<TGestionPublicationControleur>(Ref<orv::IServeur>(serveur),
                                                               Ref<IStockageParametresConnexionServeur>());
    // A fixed list stands in for the machine's own addresses, so the picture is the same on every
    // computer.
    const auto adresses = [] { return QStringList{QStringLiteral("192.168.1.10"), QStringLiteral("10.0.0.2")}; };
    // A new form is built on each pass, after the field is set, so each picture starts from its
    // own server state and nothing carries over from the inactive form to the active one.
    for (const bool actif : {false, true}) {
        serveur->Actif = actif;
        TFicheParametresControleur fiche(nullptr, Ref<orv::IServeur>(serveur),
                                         Ref<IGestionPublicationControleur>(publication), adresses,
                                         &SkinOliveExemple());
        vignettes.push_back({QStringLiteral("connexion"), actif ? QStringLiteral("active") : QStringLiteral("inactive"),
                             CaptureSecuriteGalerie(fiche)});
    }

    // The loop ends with the server active. It is made inactive again because only the third
    // security picture is meant to show the read-only state.
    serveur->Actif = false;
    // Declared outside the block below so that the parameters outlive the form that works on them.
    TObjetPossede<TParametreSecuriteClientServeur> parametres(
        Creer<TParametreSecuriteClientServeur>(Ref<IPersistanceParametresApplicatif>(), true));
    parametres->SetTousParametres(QStringLiteral(
        "version 1.0;NiveauSecurite:1;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:1;"
        "IP:10.0.0.1:10.0.0.9:ParametreSecuriteClientServeur_AdressePrivilegiee:ParametreSecuriteClientServeur_Aucune;"
        "IP:172.16.0.1:172.16.0.20:ParametreSecuriteClientServeur_AdresseInderdite:"
        "ParametreSecuriteClientServeur_Aucune;"
        "IP:192.168.1.1:192.168.1.1:ParametreSecuriteClientServeur_AdresseServeur:"
        "ParametreSecuriteClientServeur_Aucune;"
        "IP:::ParametreSecuriteClientServeur_AdresseServeur:ParametreSecuriteClientServeur_AdresseClient;"));
    {
        TFicheParametreSecuriteClientServeur fiche(nullptr, Ref<orv::IServeur>(serveur),
                                                   Ref<IAdminParametresSecuriteClientServeur>(parametres.get()),
                                                   &SkinOliveExemple());
        vignettes.push_back({QStringLiteral("securite"), QStringLiteral("niveau-1"), CaptureSecuriteGalerie(fiche)});
        // The same form is kept and only its cursor moves, from the level 1 loaded above to 4, so
        // the second picture shows the form reacting to a change.
        fiche.Curseur()->setValue(4);
        vignettes.push_back({QStringLiteral("securite"), QStringLiteral("niveau-4"), CaptureSecuriteGalerie(fiche)});
        // Writing the field does not notify the form, so Actualiser has to follow for the form to
        // take account of the active server.
        serveur->Actif = true;
        fiche.Actualiser();
        vignettes.push_back(
            {QStringLiteral("securite"), QStringLiteral("lecture-seule"), CaptureSecuriteGalerie(fiche)});
    }

    TFichePanneauControleSecuriteClientServeur panneau(
        nullptr, Ref<IAdminParametresSecuriteClientServeur>(CreerRef<TAdminSecuriteGalerie>()), &SkinOliveExemple());
    panneau.TrierPar(QStringLiteral("ColPosteconnecteIP"));
    vignettes.push_back({QStringLiteral("panneau"), QStringLiteral("par-adresse"), CaptureSecuriteGalerie(panneau)});
    panneau.TrierPar(QStringLiteral("ColPosteconnecteEtat"));
    vignettes.push_back({QStringLiteral("panneau"), QStringLiteral("par-etat"), CaptureSecuriteGalerie(panneau)});
    return vignettes;
}

} // namespace galerie
