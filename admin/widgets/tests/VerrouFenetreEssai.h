#pragma once
// What a main window under test stands on: the admin lock kept in a parameter file of the test's
// folder, and the window's services over it, the server's state a plain flag the services turn.

#include "admin/model/PresentateurFenetrePrincipale.h"
#include "controller/VerrouillageAdmin.h"
#include "serialisation/InvocateurMultiple.h"

#include <QString>

namespace orv::essai {

// Fixtures derive from it and open the lock once their folder exists.
struct TVerrouFenetreEssai
{
    void OuvrirVerrou(const QString& AFichierParametres)
    {
        Persistance = CreerRef<TPersistanceParametresApplicatif>(AFichierParametres, Ref<IRecuperateurConfiguration>());
        Persistance->Charger();
        Verrou =
            CreerRef<TVerrouillageApplicationOV>(&Gestionnaire, Ref<IControleurActiviteUtilisateur>(), Persistance);
    }
    void FermerVerrou() { Verrou = Ref<TVerrouillageApplicationOV>(); }

    TypeServicesFenetrePrincipale Services()
    {
        TypeServicesFenetrePrincipale s;
        s.Verrou = Verrou.get();
        s.Connecte = Verrou.get();
        s.Gestionnaire = &Gestionnaire;
        s.ServeurActif = [this] { return Actif; };
        s.Activer = [this] { return Actif = true; };
        s.Desactiver = [this] {
            Actif = false;
            return true;
        };
        s.ModeService = [] { return false; };
        s.TitreApplication = [] { return QStringLiteral("ORVENTA Contrôleur"); };
        s.AvecServeursDonnees = [] { return true; };
        return s;
    }

    TGestionnaireInvocateursMultiples Gestionnaire;
    Ref<TPersistanceParametresApplicatif> Persistance;
    Ref<TVerrouillageApplicationOV> Verrou;
    bool Actif = false;
};

} // namespace orv::essai
