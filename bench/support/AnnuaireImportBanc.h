#pragma once
// The directory the LDAP import benchmarks read: Debian's slapd with generated users (the tests'
// peer script, tests/peers/ldap_peer.sh) in a temporary folder, stopped by its process number;
// the attributes the import maps and the fields they feed.

#include "bench/support/Bancs.h"
#include "bench/support/BaseUtilisateursGeneree.h"
#include "importexport/utilisateurs/PiloteImportLDAPUtilisateur.h"
#include "importexport/utilisateurs/SupImportUtilisateurs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>

#include <cstdlib>

namespace orv::banc {

// The attributes the import maps, and the fields they feed; the text file has the same columns.
inline const char* const KAttributs[] = {"employeeNumber",  "sn",    "givenName", "uid", "mail",
                                         "telephoneNumber", "mobile"};
inline const char* const KChamps[] = {"IDLDAP", "Nom", "Prenom", "Login", "Mail", "Fixe", "Port"};
inline constexpr int KColonnes = 7;
// The users, not the folder that holds them.
inline QString FiltreUtilisateurs()
{
    return TPiloteImportLDAPUtilisateur::FiltreRecherche(QStringLiteral("uid=*"));
}

inline QStringList Valeurs(int ANumero)
{
    const TypeUtilisateur u = banc::UtilisateurGenere(ANumero);
    return {u.IdentifiantLDAP,     u.Nom, u.Prenom, u.LoginUtilisateur.GetEnClair(), u.Email, u.NumTelephoneFixe,
            u.NumTelephonePortable};
}

// The peer script's process while it runs: a set-up that stops the program (Sortir) skips the
// destructors, so slapd is stopped at exit too.
inline pid_t GPidAnnuaire = -1;

inline void ArreterAnnuaire()
{
    if (GPidAnnuaire > 0)
        ::kill(GPidAnnuaire, SIGTERM);
    GPidAnnuaire = -1;
}

// slapd with the generated users, no size limit: AUtilisateurs under each unit named, the
// numbers following from one unit to the next ("ou=people,dc=essai" by default).
class TAnnuaireBanc
{
public:
    explicit TAnnuaireBanc(int AUtilisateurs, const QStringList& AUnites = {QStringLiteral("people")})
    {
        if (!FDossier.isValid())
            Sortir("no temporary folder for slapd");
        QByteArray ldif = "dn: dc=essai\nobjectClass: dcObject\nobjectClass: organization\ndc: essai\no: essai\n\n";
        int numero = 0;
        for (const QString& unite : AUnites) {
            const QByteArray ou = unite.toUtf8();
            ldif += "dn: ou=" + ou + ",dc=essai\nobjectClass: organizationalUnit\nou: " + ou + "\n\n";
            for (int i = 0; i < AUtilisateurs; ++i, ++numero) {
                const QStringList v = Valeurs(numero);
                ldif += "dn: uid=" + v[3].toUtf8() + ",ou=" + ou +
                        ",dc=essai\nobjectClass: inetOrgPerson\ncn: " + v[1].toUtf8() + ' ' + v[2].toUtf8() + '\n';
                for (int k = 0; k < KColonnes; ++k)
                    ldif += QByteArray(KAttributs[k]) + ": " + v[k].toUtf8() + '\n';
                ldif += '\n';
            }
        }
        QFile f(FDossier.filePath(QStringLiteral("donnees.ldif")));
        if (!f.open(QIODevice::WriteOnly) || f.write(ldif) != ldif.size())
            Sortir("writing the directory's data");
        f.close();
        FProcessus.setWorkingDirectory(FDossier.path());
        FProcessus.start(QStringLiteral("/bin/bash"),
                         {QStringLiteral(ORV_DOSSIER_PAIRS "/ldap_peer.sh"), QStringLiteral("donnees.ldif"),
                          QStringLiteral("--sizelimit"), QStringLiteral("unlimited")});
        GPidAnnuaire = pid_t(FProcessus.processId());
        std::atexit(ArreterAnnuaire);
        QByteArray sortie;
        while (!sortie.contains('\n')) {
            if (!FProcessus.waitForReadyRead(600000))
                Sortir(("slapd did not start: " + FProcessus.readAllStandardError()).constData());
            sortie += FProcessus.readAllStandardOutput();
        }
        if (!sortie.startsWith("READY "))
            Sortir("slapd did not start");
        FPort = uint16_t(sortie.mid(6).trimmed().toUInt());
    }
    ~TAnnuaireBanc()
    {
        ArreterAnnuaire();
        FProcessus.waitForFinished(10000);
    }
    QString Url() const { return QStringLiteral("LDAP://127.0.0.1:%1/").arg(FPort); }
    QString UrlLdapsearch() const { return QStringLiteral("ldap://127.0.0.1:%1").arg(FPort); }

private:
    QTemporaryDir FDossier{QDir::tempPath() + QStringLiteral("/banc-slapd-XXXXXX")};
    QProcess FProcessus;
    uint16_t FPort = 0;
};

inline std::unique_ptr<TCorrespondanceImport> Correspondance(TImportUtilisateurs& AImport, const QStringList& AColonnes)
{
    auto c = std::make_unique<TCorrespondanceImport>(false);
    for (int k = 0; k < KColonnes; ++k)
        c->Associer(AColonnes[k],
                    dynamic_cast<TChampImport*>(AImport.ChercherChampParNom(QString::fromLatin1(KChamps[k]))));
    return c;
}

inline QStringList Attributs()
{
    QStringList attributs;
    for (const char* a : KAttributs)
        attributs << QString::fromLatin1(a);
    return attributs;
}

// The users of one unit, read anonymously over the clear loopback link.
inline std::unique_ptr<TSourceImportLDAP> SourceAnnuaire(const TAnnuaireBanc& AAnnuaire, const QString& AUnite)
{
    auto source = std::make_unique<TSourceImportLDAP>(
        QString(), TSecretLdap(), AAnnuaire.Url(), QStringLiteral("ou=%1,dc=essai").arg(AUnite), FiltreUtilisateurs());
    source->FConnexionAnonyme = true;
    source->FChiffrement = TypeChiffrementLdap::Aucun;
    source->SetListeChamps(Attributs());
    return source;
}

} // namespace orv::banc
