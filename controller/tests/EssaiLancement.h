#pragma once
// What the controller's launch tests share: a root of their own for every folder, hive and lock a
// launch reaches, and a screens' factory that does nothing unless a test says otherwise.

#include "application/ServiceNTTramontis.h"
#include "controller/I_EcransControleur.h"
#include "platform/rtl/VariablesEnvironnement.h"
#include "platform/service/Systemd.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace orv {

// Every folder, hive and lock a launch reaches, in a root of the test's own, restored after.
class RacineApplicationControleur
{
public:
    RacineApplicationControleur()
    {
        for (const char* dossier : {"donnees", "verrous", "tmp", "unites"})
            QDir(FRacine.path()).mkpath(QString::fromLatin1(dossier));
        Poser(VarEnvDonneesCommunes, QStringLiteral("donnees"));
        Poser("ORVENTA_LOCK_DIR", QStringLiteral("verrous"));
        Poser(VarEnvTemporaire, QStringLiteral("tmp"));
        Poser(VarEnvRucheMachine, QStringLiteral("machine.ini"));
        Poser(VarEnvRucheUtilisateur, QStringLiteral("utilisateur.ini"));
        Poser(VarEnvDossierUnites, QStringLiteral("unites"));
        Poser(VarEnvDestinationsUdp, QStringLiteral("destinations-udp.txt"));
    }
    // The service runner a launch starts outlives the application object: ended here, so that the
    // tests after this one read the service mode from their own command line again.
    ~RacineApplicationControleur()
    {
        TSingletonServiceNTTramontis::Finaliser();
        for (const auto& [nom, valeur] : FAnciennes)
            if (valeur.isNull())
                qunsetenv(nom);
            else
                qputenv(nom, valeur);
    }
    QString Chemin(const QString& ANom) const { return FRacine.filePath(ANom); }

private:
    void Poser(const char* ANom, const QString& AChemin)
    {
        FAnciennes.emplace_back(ANom, qEnvironmentVariableIsSet(ANom) ? qgetenv(ANom) : QByteArray());
        qputenv(ANom, QFile::encodeName(Chemin(AChemin)));
    }
    QTemporaryDir FRacine;
    std::vector<std::pair<const char*, QByteArray>> FAnciennes;
};

// The screens' factory with nothing behind it: each test's own overrides only what it watches.
class TFabriqueEcransEssai : public TObjetInterfacable, public IFabriqueEcransControleur
{
    ORV_CLASSE(TFabriqueEcransEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IFabriqueEcransControleur)
public:
    void InitialiserGraphique() override {}
    void RecenserGestionSkin() override {}
    void DemarrerGraphique() override {}
    void AfficherMessagesEnAttente() override {}
    void FinaliserGraphique() override {}
    void AfficherMessage(const QString&, const QString&) override {}
    Ref<IFenetrePrincipaleControleur> CreerFenetrePrincipale() override { return {}; }
    void AttacherBoutonVerrou(IVerrouillageAdministrationAuthentification*, QWidget*, bool, bool) override {}
    void MettreAJourBoutonVerrou(IVerrouillageAdministrationAuthentification*, QWidget*) override {}
    bool FermerFenetresEtTerminerSaisie(QWidget*) override { return false; }
};

} // namespace orv
