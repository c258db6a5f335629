// The LDAP user import of 100,000 users (7 attributes mapped to import fields) from Debian's
// slapd on the loopback, against what it cannot do faster than: reading the same entries with
// ldapsearch in pages of 500, plus importing the same rows from a text file (the text import),
// all in the same run; and the object-class listing of the directory against ldapsearch's
// listing of every entry's classes; and the import's growth with its size, the ratio of each
// doubling of the users. The directory is started by the benchmark (the tests' peer
// script, tests/peers/ldap_peer.sh) in a temporary folder and stopped by its process number.

#include "bench/support/AnnuaireImportBanc.h"
#include "bench/support/Bancs.h"
#include "bench/support/BaseUtilisateursGeneree.h"
#include "bench/support/ConnecteBanc.h"
#include "foundation/DictionnaireExtensions.h"
#include "importexport/ImportExportTxt.h"
#include "importexport/utilisateurs/ImportLDAP.h"
#include "importexport/utilisateurs/PiloteImportLDAPUtilisateur.h"
#include "importexport/utilisateurs/SupImportExportOptionsOV.h"
#include "importexport/utilisateurs/SupImportUtilisateurs.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "platform/Unites.h"
#include "platform/stream/FileStream.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/NetBaseUTI.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace orv;
using orv::banc::TBaseBanc;
using orv::banc::TConnecteBanc;
using namespace orv::banc;

namespace {

constexpr int KUtilisateurs = 100000;
// Rounds of the whole series. Each measure keeps its best time over them, so at least one round is
// needed for the minimum to exist.
constexpr int KTours = 2;

// Wall-clock seconds rather than processor time: much of the work happens in other processes,
// slapd and ldapsearch, whose time must count. The steady clock is not moved by a change of the
// system's time.
double Mesurer(const std::function<void()>& AAction)
{
    const auto debut = std::chrono::steady_clock::now();
    AAction();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

// The fastest round stands for the measure, since other activity on the machine can only lengthen
// a run. AValeurs must not be empty: the end iterator would be dereferenced.
double Meilleur(const std::vector<double>& AValeurs)
{
    return *std::min_element(AValeurs.begin(), AValeurs.end());
}

void Ldapsearch(const TAnnuaireBanc& AAnnuaire, const QString& ABase, const QString& AFiltre,
                const QStringList& AAttributs)
{
    QProcess p;
    // The entries are still received and formatted, but neither a pipe nor this process's memory
    // has to hold them. The error output stays piped for the message below.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("/usr/bin/ldapsearch"),
            QStringList{QStringLiteral("-x"), QStringLiteral("-LLL"), QStringLiteral("-H"), AAnnuaire.UrlLdapsearch(),
                        QStringLiteral("-b"), ABase, QStringLiteral("-E"), QStringLiteral("pr=500/noprompt"), AFiltre} +
                AAttributs);
    // Waits up to ten minutes (600,000 ms). A program that cannot be started also ends up here, as
    // the wait then returns false.
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        Sortir(("ldapsearch failed: " + p.readAllStandardError()).constData());
}

// Keeps a time from being counted for an import that did less than its work: the number of rows
// taken must match, then the whole report must be the single line of additions. With 12,500
// expected, the text is "- 12500 utilisateurs ont été ajoutés" after a line break; any further
// line in it fails the comparison.
void Verifier(TImportUtilisateurs& AImport, int32_t AAcceptees, int32_t AAttendues = KUtilisateurs)
{
    if (AAcceptees != AAttendues)
        Sortir("rows refused");
    if (AImport.RecupererRapportFinal() != QStringLiteral("\r\n- %1 utilisateurs ont été ajoutés").arg(AAttendues))
        Sortir(AImport.RecupererRapportFinal().toUtf8().constData());
}

void ImporterTexte(const QString& AFichier)
{
    // A new base for each call, so that every row is an addition, as Verifier expects. Declared
    // first, it is destroyed last, after the import that points to it. Its creation and
    // destruction are part of the measured time, here as in ImporterLdap.
    TBaseBanc base;
    auto import = CreerImportExport<TImportUtilisateurs>();
    import->FBase = base.Gestion->GetBaseXiUTI();
    TOptionsFormatImportOV options;
    TFileStream flux(AFichier, fmOpenRead | fmShareDenyWrite);
    // No header line to skip: the file main writes starts directly with the first user.
    TSourceImportTxt source(flux, u';', 0, &options);
    std::unique_ptr<TCorrespondanceImport> colonnes;
    source.InitialiserCorrespondance(colonnes);
    // The text's columns are known by their position, counted from "1", where the directory's are
    // known by attribute name.
    QStringList noms;
    for (int k = 1; k <= KColonnes; ++k)
        noms << QString::number(k);
    auto correspondance = Correspondance(*import, noms);
    Verifier(*import, import->LancerImport(source, *correspondance, import->HandlerComptage()));
}

// AUtilisateurs: the first ones the directory returns, into an empty base; 0: all of them.
void ImporterLdap(const TAnnuaireBanc& AAnnuaire, int32_t AUtilisateurs = 0)
{
    TBaseBanc base;
    auto import = CreerImportExport<TImportUtilisateurs>();
    import->FBase = base.Gestion->GetBaseXiUTI();
    std::unique_ptr<TSourceImportLDAP> source = SourceAnnuaire(AAnnuaire, QStringLiteral("people"));
    source->FNombreLignes = AUtilisateurs;
    auto correspondance = Correspondance(*import, Attributs());
    // The limit is also the count to check; without one, all KUtilisateurs entries must come in.
    Verifier(*import, import->LancerImport(*source, *correspondance, import->HandlerComptage()),
             AUtilisateurs > 0 ? AUtilisateurs : KUtilisateurs);
}

} // namespace

int main(int, char**)
{
    TPorteeUnites unites;
    // Registered before the first import and removed after the last round, so the imports of both
    // kinds run as the same connected user.
    TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                       Ref<IGestionUtilisateurConnecte>(CreerRef<TConnecteBanc>()));
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("utilisateurs.csv"));
    {
        // One line per user, the values joined without quoting, so none of them may hold a
        // semicolon or a line break. The end of the block closes the file, which writes out what
        // is still buffered before any import reads it, and frees the text.
        QByteArray texte;
        for (int i = 0; i < KUtilisateurs; ++i)
            texte += Valeurs(i).join(u';').toUtf8() + '\n';
        QFile f(fichier);
        if (!f.open(QIODevice::WriteOnly) || f.write(texte) != texte.size())
            Sortir("writing the text file");
    }
    std::printf("starting slapd with %d users...\n", KUtilisateurs);
    // Without the flush, a redirected output would show nothing while the directory is being
    // filled.
    std::fflush(stdout);
    TAnnuaireBanc annuaire(KUtilisateurs);
    const QStringList attributs = Attributs();

    // The import's growth with its size: the first 12,500 to 100,000 entries, each size once a
    // round, the rounds alternating with the rest; a cost in proportion to the users doubles.
    constexpr int32_t KTailles[] = {12500, 25000, 50000, 100000};
    std::vector<double> parTaille[std::size(KTailles)];
    std::vector<double> recherche, texte, ldap, classesLdapsearch, classes;
    for (int tour = 0; tour < KTours; ++tour) {
        for (size_t k = 0; k < std::size(KTailles); ++k)
            parTaille[k].push_back(Mesurer([&] { ImporterLdap(annuaire, KTailles[k]); }));
        recherche.push_back(Mesurer(
            [&] { Ldapsearch(annuaire, QStringLiteral("ou=people,dc=essai"), FiltreUtilisateurs(), attributs); }));
        texte.push_back(Mesurer([&] { ImporterTexte(fichier); }));
        ldap.push_back(Mesurer([&] { ImporterLdap(annuaire); }));
        classesLdapsearch.push_back(Mesurer([&] {
            // Searches from the root of the tree, as the listing below does, and not only under
            // ou=people.
            Ldapsearch(annuaire, QStringLiteral("dc=essai"), QStringLiteral("(objectclass=*)"),
                       {QStringLiteral("objectClass")});
        }));
        classes.push_back(Mesurer([&] {
            TSourceImportLDAP source(QString(), TSecretLdap(), annuaire.Url(), QStringLiteral("dc=essai"), QString());
            source.FConnexionAnonyme = true;
            source.FChiffrement = TypeChiffrementLdap::Aucun;
            QStringList liste;
            source.ListerObjectClasses(liste);
            // The listing gives each class once, however many entries carry it: four names for the
            // whole directory.
            if (liste.size() != 4)
                Sortir("object classes missing");
        }));
    }
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionUtilisateurConnecte::IID);

    const double r = Meilleur(recherche), t = Meilleur(texte), l = Meilleur(ldap);
    const double cl = Meilleur(classesLdapsearch), c = Meilleur(classes);
    std::printf("ldapsearch -E pr=500/noprompt, 100,000 entries, 7 attributes   %8.3f s\n", r);
    std::printf("text import of the same 100,000 rows                           %8.3f s\n", t);
    std::printf("LDAP import of the 100,000 entries                              %8.3f s\n", l);
    std::printf("ldapsearch -E pr=500/noprompt of every entry's objectClass      %8.3f s\n", cl);
    std::printf("object-class listing                                           %8.3f s\n", c);
    // With 2 s for ldapsearch, 4 s for the text import and 8 s for the LDAP import, the ratio is 8
    // / (2 + 1.5 x 4) = 1.00, just at the goal.
    std::printf("ratio %-60s %8.2f\n", "LDAP import / (ldapsearch + 1.5 x text import) (goal <= 1)", l / (r + 1.5 * t));
    std::printf("ratio %-60s %8.2f\n", "object-class listing / ldapsearch objectClass (goal <= 1.5)", c / cl);
    for (size_t k = 0; k < std::size(KTailles); ++k)
        std::printf("LDAP import of the first %6d entries                          %8.3f s\n", KTailles[k],
                    Meilleur(parTaille[k]));
    // Starts at the second size, as each is divided by the one before: three ratios for four
    // sizes. A cost growing with the square of the users would show about 4 instead of 2.
    for (size_t k = 1; k < std::size(KTailles); ++k) {
        char libelle[96];
        std::snprintf(libelle, sizeof libelle, "LDAP import %d / %d entries (linear: 2)", KTailles[k], KTailles[k - 1]);
        std::printf("ratio %-60s %8.2f\n", libelle, Meilleur(parTaille[k]) / Meilleur(parTaille[k - 1]));
    }
    // The goals are only printed: a ratio above its goal does not change the exit status.
    return 0;
}
