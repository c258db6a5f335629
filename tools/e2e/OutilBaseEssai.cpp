// The end-to-end tests' tool over the controller's user base, in the folders the environment
// gives (ORVENTA_COMMON_APPDATA):
//   chemin                 prints the base file's full name;
//   creer <password>       makes a new base: the built-in users with that password, the data
//                          server "serveur-essai", the user "alice" (password "alice-essai")
//                          assigned to it in the group "Modification";
//   lister                 prints one line per user ("U login|name|kind|password set") with its
//                          details ("D login|civility|first name|e-mail|potential administrator"),
//                          group ("G name|level|rights per business client"), data server
//                          ("S system name"), secondary server ("SS server|kind|published
//                          name"), publication parameters ("P owner|listen|admin|cipher|public|
//                          root") and assignment ("A login|server|group"); each kind sorted, so
//                          that the text does not depend on article numbers;
//   ports-boucle           writes free loopback ports (below the range of outgoing connections) as
//                          the controller's UDP and TCP ports, and
//                          the loopback as its discovery address, into the machine hive
//                          (ORVENTA_REGISTRY_MACHINE), so that a run never reaches the network
//                          nor the ports of a real controller; and, when ORVENTA_REGISTRY_USER
//                          is set, switches the update's check at launch off in the user hive.
// Exit code 0 on success, 1 with a message on the standard error otherwise.

#include "controller/ApplicationControleur.h"
#include "controller/InformationApplicationOV.h"
#include "platform/Unites.h"
#include "platform/rtl/Exceptions.h"
#include "tables/file/ListeProxiesServicesInvocables.h"
#include "tests/support/PortsEssai.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/ServiceBaseUtilisateurs.h"
#include "userbase/ServiceUTI_AffectationUtilisateur.h"
#include "userbase/ServiceUTI_ServeurDonnees.h"
#include "userbase/ServiceUTI_Utilisateur.h"
#include "userbase/TableUTI_AffectationUtilisateur.h"
#include "userbase/TableUTI_GroupeUtilisateurs.h"
#include "userbase/TableUTI_ServeurDonnees.h"
#include "userbase/TableUTI_ServeurSecondaire.h"
#include "userbase/TableUTI_Utilisateur.h"
#include "userbase/Type_DroitsFonctionnels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <boost/describe/enum_to_string.hpp>

#include <cstdio>

using namespace orv;

namespace {

void Ecrire(const QString& ALigne)
{
    std::fputs((ALigne + QLatin1Char('\n')).toUtf8().constData(), stdout);
}

QString FichierBase()
{
    Ref<IInformationApplication> information = CreerInformationApplicationControleur(false);
    return QDir(information->GetRepertoireDonnees()).filePath(TApplicationControleur::NomFichierProfils());
}

Ref<TGestionBaseUtilisateurs> Ouvrir(const QString& AMotDePasseInitial)
{
    Ref<TInstanciateurBaseUTIOVControleur> instanciateur =
        CreerRef<TInstanciateurBaseUTIOVControleur>(nullptr, AMotDePasseInitial);
    Ref<TGestionBaseUtilisateurs> gestion =
        CreerRef<TGestionBaseUtilisateurs>(instanciateur.get(), nullptr, nullptr, FichierBase());
    gestion->CreerBases();
    if (!gestion->Charger(false))
        throw Exception(QStringLiteral("la base %1 ne se charge pas").arg(FichierBase()));
    return gestion;
}

uint32_t NumeroGroupe(TBaseXiUTI& ABase, const QString& ANom)
{
    TXiGroupeUtilisateurs* groupes = ABase.XiGroupeUtilisateurs();
    for (uint32_t n = 1; n <= groupes->NumeroMaximum(); ++n) {
        TypeGroupeUtilisateurs groupe;
        if (groupes->TryGetArticle(n, groupe) && groupe.Nom == ANom)
            return n;
    }
    throw Exception(QStringLiteral("groupe %1 introuvable").arg(ANom));
}

void Creer(const QString& AMotDePasse)
{
    if (QFileInfo::exists(FichierBase()))
        throw Exception(QStringLiteral("%1 existe déjà").arg(FichierBase()));
    Ref<TGestionBaseUtilisateurs> gestion = Ouvrir(AMotDePasse);
    TBaseXiUTI& base = *gestion->GetBaseXiUTI();
    uint32_t serveur = 0;
    uint32_t alice = 0;
    uint32_t affectation = 0;
    {
        TPorteeTravailSysteme systeme;
        base.ListeProxies()->GetService<IServiceServeurDonnees>()->Creer(QStringLiteral("serveur-essai"), serveur);
        TypeLoginChiffre login;
        login.SetEnClair(QStringLiteral("alice"));
        login.FModeComparaison = ModeComparaisonSansCasse;
        GetServiceUtilisateurDeBase(&base)->Creer(QString(), QStringLiteral("Durand"), QStringLiteral("Alice"), login,
                                                  TypeGenreUtilisateur::GU_Standard, alice);
        GetServiceAffectationUtilisateurDeBase(&base)->Creer(
            serveur, alice, NumeroGroupe(base, QStringLiteral("Modification")), affectation);
    }
    if (serveur == 0 || alice == 0 || affectation == 0)
        throw Exception(QStringLiteral("création incomplète"));
    // As the base's first run does for the built-in users: no acting user exists to be allowed
    // the service's password change.
    TypeUtilisateur utilisateur;
    base.XiUtilisateur()->GetArticle(alice, utilisateur);
    utilisateur.MotDePasse.SetEnClair(QStringLiteral("alice-essai"));
    base.XiUtilisateur()->ModifierArticle(alice, utilisateur);
    if (!gestion->Enregistrer())
        throw Exception(QStringLiteral("la base ne s'écrit pas"));
    gestion->LibererBases();
}

template <class E>
QString NomEnumBaseEssai(E AValeur)
{
    return QString::fromLatin1(boost::describe::enum_to_string(AValeur, "?"));
}

// Rights as closed intervals ("1-12,14"): a group holds up to 255 of them.
QString IntervallesDroitsBaseEssai(const std::vector<uint8_t>& ATableau)
{
    const TypeEnsembleDroits droits = TableauVersDroits(ATableau);
    QStringList intervalles;
    for (int d = 0; d <= 255; ++d) {
        if (!droits.Contient(uint8_t(d)))
            continue;
        int fin = d;
        while (fin < 255 && droits.Contient(uint8_t(fin + 1)))
            ++fin;
        intervalles << (fin == d ? QString::number(d) : QStringLiteral("%1-%2").arg(d).arg(fin));
        d = fin;
    }
    return intervalles.join(u',');
}

QString PublicationBaseEssai(const QString& AProprietaire, const TypeParametresPublication& AParametres)
{
    return QStringLiteral("P %1|%2:%3|%4:%5|%6|%7:%8|%9")
        .arg(AProprietaire, AParametres.AdresseIPEcoute, AParametres.PortTcpEcoute, AParametres.AdresseIPEcouteAdmin,
             AParametres.PortTcpAdmin, AParametres.Chiffre ? QStringLiteral("Chiffre") : QStringLiteral("-"),
             AParametres.AdressePublique, AParametres.PortTcpPublic, AParametres.Racine);
}

void Lister()
{
    if (!QFileInfo::exists(FichierBase()))
        throw Exception(QStringLiteral("%1 n'existe pas").arg(FichierBase()));
    Ref<TGestionBaseUtilisateurs> gestion = Ouvrir(QString());
    TBaseXiUTI& base = *gestion->GetBaseXiUTI();
    // One list per kind of line, in the order they are printed.
    QStringList comptes, details, groupesLus, serveursLus, secondairesLus, publications, affectationsLues;
    TXiUtilisateur* utilisateurs = base.XiUtilisateur();
    for (uint32_t n = 1; n <= utilisateurs->NumeroMaximum(); ++n) {
        TypeUtilisateur u;
        if (!utilisateurs->TryGetArticle(n, u))
            continue;
        const QString login = u.LoginUtilisateur.GetEnClair();
        comptes << QStringLiteral("U %1|%2|%3|%4")
                       .arg(login, u.Nom, NomEnumBaseEssai(u.GenreUtilisateur),
                            u.MotDePasse.MemeValeurQue(QString()) ? QStringLiteral("sans") : QStringLiteral("avec"));
        details << QStringLiteral("D %1|%2|%3|%4|%5")
                       .arg(login, u.Civilite, u.Prenom, u.Email,
                            u.AdminPotentiel ? QStringLiteral("AdminPotentiel") : QStringLiteral("-"));
    }
    TXiGroupeUtilisateurs* groupes = base.XiGroupeUtilisateurs();
    for (uint32_t n = 1; n <= groupes->NumeroMaximum(); ++n) {
        TypeGroupeUtilisateurs g;
        if (!groupes->TryGetArticle(n, g))
            continue;
        QString ligne = QStringLiteral("G %1|%2").arg(g.Nom, NomEnumBaseEssai(g.Autorisations));
        for (size_t k = 0; k < TypeDroitsGenreClientMetier::Nombre; ++k) {
            const auto genre = TypeGenreClientMetier(k);
            ligne += QStringLiteral("|%1=%2").arg(NomEnumBaseEssai(genre), IntervallesDroitsBaseEssai(g.Droits[genre]));
        }
        groupesLus << ligne;
    }
    TXiServeurDonnees* serveurs = base.XiServeurDonnees();
    for (uint32_t n = 1; n <= serveurs->NumeroMaximum(); ++n) {
        TypeServeurDonnees s;
        if (!serveurs->TryGetArticle(n, s))
            continue;
        serveursLus << QStringLiteral("S %1").arg(s.NomSysteme);
        publications << PublicationBaseEssai(s.NomSysteme, s.ParametresPublication);
    }
    TXiServeurSecondaire* secondaires = base.XiServeurSecondaire();
    for (uint32_t n = 1; n <= secondaires->NumeroMaximum(); ++n) {
        TypeServeurSecondaire ss;
        if (!secondaires->TryGetArticle(n, ss))
            continue;
        TypeServeurDonnees s;
        serveurs->GetArticle(ss.NumeroServeurDonnees, s);
        secondairesLus << QStringLiteral("SS %1|%2|%3").arg(s.NomSysteme, NomEnumBaseEssai(ss.Genre), ss.NomPublie);
        publications << PublicationBaseEssai(s.NomSysteme + u'/' + ss.NomPublie, ss.ParametresPublication);
    }
    TXiAffectationUtilisateur* affectations = base.XiAffectationUtilisateur();
    for (uint32_t n = 1; n <= affectations->NumeroMaximum(); ++n) {
        TypeAffectationUtilisateur a;
        if (!affectations->TryGetArticle(n, a))
            continue;
        TypeUtilisateur u;
        TypeServeurDonnees s;
        TypeGroupeUtilisateurs g;
        utilisateurs->GetArticle(a.NumeroUtilisateur, u);
        serveurs->GetArticle(a.NumeroServeurDonnees, s);
        groupes->GetArticle(a.NumeroGroupeUtilisateurs, g);
        affectationsLues << QStringLiteral("A %1|%2|%3").arg(u.LoginUtilisateur.GetEnClair(), s.NomSysteme, g.Nom);
    }
    gestion->LibererBases();
    for (QStringList* lignes :
         {&comptes, &details, &groupesLus, &serveursLus, &secondairesLus, &publications, &affectationsLues}) {
        lignes->sort();
        for (const QString& ligne : *lignes)
            Ecrire(ligne);
    }
}

void EcrirePortsBoucleLocale()
{
    const QString ruche = qEnvironmentVariable("ORVENTA_REGISTRY_MACHINE");
    if (ruche.isEmpty())
        throw Exception(QStringLiteral("ORVENTA_REGISTRY_MACHINE n'est pas défini"));
    const uint16_t udp = essai::PortLibreBoucleLocale(SOCK_DGRAM);
    const uint16_t tcp = essai::PortLibreBoucleLocale(SOCK_STREAM);
    if (udp == 0 || tcp == 0)
        throw Exception(QStringLiteral("aucun port libre sur la boucle locale"));
    QSettings reglages(ruche, QSettings::IniFormat);
    const QString cle = QStringLiteral("Software/Tramontis/Orventa/Controleur/Connexion/");
    reglages.setValue(cle + QStringLiteral("Port UDP Serveur"), QString::number(udp));
    reglages.setValue(cle + QStringLiteral("Port TCP Serveur"), QString::number(tcp));
    reglages.setValue(cle + QStringLiteral("Adresse Diffusion UDP"), QStringLiteral("127.0.0.1"));
    reglages.sync();
    if (reglages.status() != QSettings::NoError)
        throw Exception(QStringLiteral("%1 ne s'écrit pas").arg(ruche));
    // The update's check at a desktop launch would ask the network for its service's address.
    const QString rucheUtilisateur = qEnvironmentVariable("ORVENTA_REGISTRY_USER");
    if (rucheUtilisateur.isEmpty())
        return;
    QSettings session(rucheUtilisateur, QSettings::IniFormat);
    session.setValue(QStringLiteral("Software/Tramontis/ORVENTA/11.0/Session/MAJ Automatique"), QStringLiteral("0"));
    session.sync();
    if (session.status() != QSettings::NoError)
        throw Exception(QStringLiteral("%1 ne s'écrit pas").arg(rucheUtilisateur));
}

} // namespace

int main(int argc, char** argv)
{
    try {
        TPorteeUnites unites;
        QCoreApplication application(argc, argv);
        const QStringList arguments = QCoreApplication::arguments();
        const QString commande = arguments.value(1);
        if (commande == QLatin1String("chemin"))
            Ecrire(FichierBase());
        else if (commande == QLatin1String("creer") && arguments.size() == 3)
            Creer(arguments[2]);
        else if (commande == QLatin1String("lister"))
            Lister();
        else if (commande == QLatin1String("ports-boucle"))
            EcrirePortsBoucleLocale();
        else
            throw Exception(QStringLiteral("usage: chemin | creer <mot de passe> | lister | ports-boucle"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orventa-base-essai: %s\n", MessageException(e).toUtf8().constData());
        return 1;
    }
    return 0;
}
