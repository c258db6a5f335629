/*
 * Supplies a stand-alone user base and a fixed identity to act on it with. TBaseBanc creates and
 * loads the base in a temporary folder, connects its transactions to the process-wide
 * notifications, and undoes this on destruction. TConnecteBanc answers rights questions with
 * constants, so no login has to take place first. Because the notifications are global, two
 * TBaseBanc alive at once would disturb each other: building or destroying either one finalises
 * them for both.
 */
#pragma once
// What the import benchmarks act on and through: an empty controller user base in a folder of its
// own (under BENCH_DIR when set), and the super user's connection, nothing else of a connection being
// asked.

#include "bench/support/Bancs.h"
#include "foundation/ObjetInterfacable.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "tables/memory/I_TransactionBase.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/NetBaseUTI.h"

#include <QDir>
#include <QTemporaryDir>

namespace orv::banc {

class TConnecteBanc : public TObjetInterfacable, public IGestionUtilisateurConnecte
{
    ORV_INTERFACES(TObjetInterfacable, IGestionUtilisateurConnecte)
public:
    int32_t GetIdentConnexion() override { return 0; }
    int32_t GetIdentConnexionServeur() override { return 0; }
    int32_t GetIdentComplementaire() override { return 0; }
    uint8_t GetGenreUtilisateur() override { return 0; }
    TypeLoginChiffre GetLogin() override { return TypeLoginChiffre(); }
    uint32_t GetIdentUtilisateur() override { return 0; }
    uint32_t GetNumeroUtilisateur() override { return 0; }
    uint32_t GetIdentEtendu() override { return 0; }
    uint32_t GetIdentUtilisateurEffectif() override { return 0; }
    // Agrees with EstSuperUtilisateur and EstAutorise below: whichever of the three a caller asks,
    // modification is allowed. The identifiers stay at zero.
    TypeStatutConnection GetStatut() override { return TypeStatutConnection::AutoriseModif; }
    TypeContexteUtilisateurConnecte LireContexte() override { return TypeContexteUtilisateurConnecte(); }
    using IGestionUtilisateurConnecte::DefinirContexte;
    // Context changes are ignored, so the rights cannot be lowered or reset during a run.
    void DefinirContexte(int32_t, int32_t, int32_t, TypeStatutConnection, uint8_t, uint32_t, uint32_t) override {}
    void DefinirSuperUtilisateur() override {}
    void Reinitialiser() override {}
    bool EstSuperUtilisateur() override { return true; }
    bool EstAutorise() override { return true; }
    bool VerifierLoginMotDePasse(const TypeLoginChiffre&, const TypeMotDePasseChiffre&,
                                 TypeResultatReponseLogin& AResultat, uint32_t& ANumeroUtilisateur) override
    {
        // Every login is refused as unknown, whatever the password, and both outputs are set so
        // that the caller reads no stale value.
        AResultat = TypeResultatReponseLogin::LoginInconnu;
        ANumeroUtilisateur = 0;
        return false;
    }
};

struct TBaseBanc
{
    // Declared first, hence destroyed last: the folder is removed only after Gestion and
    // Instanciateur are gone. An unset or empty BENCH_DIR falls back to the system's temporary
    // folder.
    QTemporaryDir Dossier{QString::fromLocal8Bit(qgetenv("BENCH_DIR")).isEmpty()
                              ? QDir::tempPath() + QStringLiteral("/banc-XXXXXX")
                              : QString::fromLocal8Bit(qgetenv("BENCH_DIR")) + QStringLiteral("/banc-XXXXXX")};
    // Must stay declared before Gestion, whose construction receives its raw pointer.
    Ref<TInstanciateurBaseUTIOVControleur> Instanciateur = CreerRef<TInstanciateurBaseUTIOVControleur>();
    Ref<TGestionBaseUtilisateurs> Gestion;

    TBaseBanc()
    {
        FinaliserNotificationsBaseUtilisateurs();
        Gestion = CreerRef<TGestionBaseUtilisateurs>(Instanciateur.get(), nullptr, nullptr,
                                                     Dossier.filePath(QStringLiteral("controleur.profils")));
        // The bases are created before they are loaded; a failed load ends the program, so a
        // constructed TBaseBanc has a loaded base.
        Gestion->CreerBases();
        if (!Gestion->Charger(true))
            Sortir("Charger");
        DefinirTransactionsNotificationsBaseUtilisateurs(
            Supports<IBaseTrans>(static_cast<IInterface*>(static_cast<INetBaseTrans*>(Gestion->GetNetBase()))));
    }
    ~TBaseBanc()
    {
        // Runs before the bases are released, since the notifications were given the transactions
        // of this net base.
        FinaliserNotificationsBaseUtilisateurs();
        Gestion->LibererBases();
    }
    TBaseXiUTI* Base() const { return Gestion->GetBaseXiUTI(); }
};

} // namespace orv::banc
