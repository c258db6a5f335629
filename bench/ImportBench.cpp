// The user import of 100,000 new users from a text file of 11 columns (every field of the
// import), through the user service as the connected super user, into the controller's user
// base with its file, against the same users with the same fields created directly in the
// tables in one transaction (the benchmarks' generated base); then the same file imported again
// (every user found, nothing changed) against the same baseline. The import commits its rows
// in batches: without them each service call would be a commit of its own, synced to the disk.

#include "bench/support/Bancs.h"
#include "bench/support/BaseUtilisateursGeneree.h"
#include "bench/support/ConnecteBanc.h"
#include "foundation/DictionnaireExtensions.h"
#include "importexport/ImportExportTxt.h"
#include "importexport/utilisateurs/SupImportExportOptionsOV.h"
#include "importexport/utilisateurs/SupImportUtilisateurs.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "platform/stream/FileStream.h"
#include "tables/memory/I_TransactionBase.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace orv;
using orv::banc::TBaseBanc;
using orv::banc::TConnecteBanc;

namespace {

constexpr int KUtilisateurs = 100000;

// The text file, written once: the generated users' fields in the import's 11 columns.
struct TFichierBanc
{
    QTemporaryDir Dossier;
    QString Nom;
    TFichierBanc()
    {
        Nom = Dossier.filePath(QStringLiteral("utilisateurs.csv"));
        QByteArray texte;
        for (int i = 0; i < KUtilisateurs; ++i) {
            const TypeUtilisateur u = banc::UtilisateurGenere(i);
            texte += QStringList{u.IdentifiantLDAP,
                                 u.Civilite,
                                 u.Nom,
                                 u.Prenom,
                                 u.IdentifiantCAS,
                                 QString(),
                                 u.LoginUtilisateur.GetEnClair(),
                                 u.MotDePasse.GetEnClair(),
                                 u.Email,
                                 u.NumTelephoneFixe,
                                 u.NumTelephonePortable}
                         .join(u';')
                         .toUtf8();
            texte += '\n';
        }
        QFile f(Nom);
        if (!f.open(QIODevice::WriteOnly) || f.write(texte) != texte.size())
            Sortir("writing the text file");
    }
};

TFichierBanc& Fichier()
{
    static TFichierBanc fichier;
    return fichier;
}

// The import of the whole file into ABase; stops the program unless every row was taken.
void Importer(TBaseXiUTI* ABase, const char* AAttendu)
{
    auto import = CreerImportExport<TImportUtilisateurs>();
    import->FBase = ABase;
    TOptionsFormatImportOV options;
    TFileStream flux(Fichier().Nom, fmOpenRead | fmShareDenyWrite);
    TSourceImportTxt source(flux, u';', 0, &options);
    std::unique_ptr<TCorrespondanceImport> correspondance;
    source.InitialiserCorrespondance(correspondance);
    if (!correspondance)
        Sortir("no columns");
    const char* const champs[] = {"IDLDAP", "Civ", "Nom",  "Prenom", "CAS", "NewCAS",
                                  "Login",  "Pwd", "Mail", "Fixe",   "Port"};
    for (int k = 0; k < 11; ++k)
        correspondance->Associer(QString::number(k + 1), dynamic_cast<TChampImport*>(import->ChercherChampParNom(
                                                             QString::fromLatin1(champs[k]))));
    if (import->LancerImport(source, *correspondance, import->HandlerComptage()) != KUtilisateurs)
        Sortir("rows refused");
    if (import->RecupererRapportFinal() != QString::fromUtf8(AAttendu))
        Sortir(import->RecupererRapportFinal().toUtf8().constData());
}

struct TConnexion
{
    TConnexion()
    {
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                           Ref<IGestionUtilisateurConnecte>(CreerRef<TConnecteBanc>()));
    }
    ~TConnexion() { TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID); }
};

void BM_Tables(benchmark::State& AEtat)
{
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        auto base = std::make_unique<TBaseBanc>();
        AEtat.ResumeTiming();
        Ref<ITransactionBase> transaction = base->Base()->CreerTransaction(false);
        banc::RemplirBaseUtilisateurs(*base->Base(), 0, KUtilisateurs);
        transaction->Valider();
        AEtat.PauseTiming();
        base.reset();
        AEtat.ResumeTiming();
    }
}
BENCHMARK(BM_Tables)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

const char* const KRapportCreation = "\r\n- 100000 utilisateurs ont été ajoutés";
const char* const KRapportRien = "Aucune nouvelle donnée n'a été importée";

void BM_Import(benchmark::State& AEtat)
{
    Fichier();
    TConnexion connexion;
    for (auto _ : AEtat) {
        AEtat.PauseTiming();
        auto base = std::make_unique<TBaseBanc>();
        AEtat.ResumeTiming();
        Importer(base->Base(), KRapportCreation);
        AEtat.PauseTiming();
        base.reset();
        AEtat.ResumeTiming();
    }
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_Reimport(benchmark::State& AEtat)
{
    Fichier();
    TConnexion connexion;
    TBaseBanc base;
    Importer(base.Base(), KRapportCreation);
    for (auto _ : AEtat)
        Importer(base.Base(), KRapportRien);
}
BENCHMARK(BM_Reimport)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return ExecuterBancs(argc, argv,
                         {{"import of 100,000 new users from an 11-column text / the same users created in the "
                           "tables in one transaction",
                           "BM_Import/iterations:2/real_time", "BM_Tables/iterations:2/real_time"},
                          {"re-import of the same file, nothing changed / the same users created in the tables in "
                           "one transaction",
                           "BM_Reimport/iterations:2/real_time", "BM_Tables/iterations:2/real_time"}});
}
