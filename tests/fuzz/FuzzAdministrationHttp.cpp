// Runs what a client sends at the readers after the HTTP exchange: the router (the path
// decomposed, decoded and matched against links, filters and defaults), the file handlers (the
// names a path gives, which must stay in their folder: the disk handler's root and the search
// folders), the journal stylesheet, and the SOAP administration: its Basic
// credentials checked against a small user base with its connected-user context, then the
// envelope dispatched to whichever of the six port types it names, as the acting user.
//
// Input: one mode byte, then lines cut at "\n": the path, the Authorization value, the SOAP
// action, then the body (the rest, as it is).
//   bits 0-1: the verb (GET, HEAD, POST, PUT);
//   bit 2: the client is another machine (not the loopback);
//   bits 3-5: with a path of one character, the port type's path ("Port" and its name) instead;
//   bit 6: SOAP 1.2 (the action goes into the content type).
// Every failure must be an answer; a crash, a leak or a sanitizer report is a finding.

#include "controller/GestionUtilisateurConnecte.h"
#include "foundation/DictionnaireExtensions.h"
#include "http/AiguilleurHttp.h"
#include "http/EchangeConnexionHttp.h"
#include "http/InfosPublicationFichierServeurHttp.h"
#include "http/JournalHttp.h"
#include "http/ListeJournauxHttp.h"
#include "http/TraitementRequeteFichierHttp.h"
#include "platform/Unites.h"
#include "soap/WsdlSoap.h"
#include "soapadmin/AdministrationSoapControleur.h"
#include "tests/fuzz/CiblesFuzz.h"
#include "userbase/EnveloppesServicesUTI.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/tests/NetBaseUTIEssai.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <memory>

using namespace orv;

namespace {

constexpr char RacineFuzz[] = "/ov/administration/controleur";
constexpr const char* PortsFuzz[] = {
    "PortDebogage",           "PortGestionUtilisateurs",   "PortInfosHebergement",   "PortInfosServeurs",
    "PortParametresSecurite", "PortPublicationControleur", "AdminControleurOV.wsdl", "Journaux/Console_Evenements.xsl"};

class TAccesTableFuzz : public TObjetInterfacable, public IAccesTableUtilisateurs
{
    ORV_CLASSE(TAccesTableFuzz, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAccesTableUtilisateurs)
public:
    TXiUtilisateur* GetXiUtilisateur() override { return ::orv::GetXiUtilisateur(); }
};

struct TAdministrationFuzz
{
    TAdministrationFuzz() : Soap(nullptr, QString(), [] {})
    {
        // A small base: the super user with a password, one user with one, one data server.
        Gestion =
            CreerRef<TGestionBaseUtilisateurs>(CreerRef<TInstanciateurUTIEssai>().get(), nullptr, nullptr, QString());
        Gestion->CreerBases();
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionBaseUtilisateurs::IID,
                                                           Ref<IGestionBaseUtilisateurs>(Gestion));
        Connecte = CreerRef<TGestionUtilisateurConnecte>(Ref<IAccesTableUtilisateurs>(CreerRef<TAccesTableFuzz>()));
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionUtilisateurConnecte::IID,
                                                           Ref<IGestionUtilisateurConnecte>(Connecte));
        Connecte->DefinirSuperUtilisateur();
        TBaseXiUTI* base = Gestion->GetBaseXiUTI();
        TypeMotDePasseChiffre motDePasse;
        motDePasse.SetEnClair(QStringLiteral("Racine-2026"));
        ModifierMotDePasseUtilisateur(base->XiUtilisateur()->NumeroSuperUtilisateur(), motDePasse, true);
        uint32_t serveur = 0;
        CreerServeurDonnees(QStringLiteral("Lycee"), serveur);
        Connecte->Reinitialiser();

        Aiguilleur.AjouterLienUrl(
            TypeGenreRequeteHttp::GRH_Get, QStringLiteral("AdminControleurOV.wsdl"),
            std::make_unique<TTraitementRequeteWsdl>(GenererWsdl(Soap.Registre(), QString::fromLatin1(RacineFuzz))));
        Aiguilleur.AjouterLienUrl(
            TypeGenreRequeteHttp::GRH_Get, QStringLiteral("Journaux/Console_Evenements.xsl"),
            std::make_unique<TTraitementRequeteFeuilleStyleJournalHttp>(TJournalHttpEvenements::FeuilleStyle()));
        Aiguilleur.AjouterFiltre(TypeGenreRequeteHttp::GRH_Get, std::make_unique<TFiltreRequeteFichierTraduction>(),
                                 std::make_unique<TTraitementRequeteFichierTraduction>(nullptr));
        Aiguilleur.SetTraitementParDefaut(TypeGenreRequeteHttp::GRH_Get,
                                          std::make_unique<TTraitementRequeteFichierHttpPublie>(nullptr));
        // A folder with one file and one below it, for the disk handler and the search folders.
        Racine = QDir::tempPath() + QStringLiteral("/orv-fuzz-administration-http");
        QDir().mkpath(Racine + QStringLiteral("/sous"));
        for (const char* nom : {"/a.txt", "/sous/b.css"}) {
            QFile fichier(Racine + QLatin1String(nom));
            if (fichier.open(QIODevice::WriteOnly))
                fichier.write("x");
        }
        // As the handlers compare it: its canonical form.
        Racine = QFileInfo(Racine).canonicalFilePath();
        Disque.SetRacine(Racine);
        Chemins.Ajouter(Racine);
        auto traitement = Soap.CreerTraitement();
        Traitement = traitement.get();
        Aiguilleur.SetTraitementParDefaut(TypeGenreRequeteHttp::GRH_Post, std::move(traitement));
    }

    Ref<TGestionBaseUtilisateurs> Gestion;
    Ref<TGestionUtilisateurConnecte> Connecte;
    TAdministrationSoapControleur Soap;
    TTraitementRequeteSoapAdminControleur* Traitement = nullptr;
    TAiguilleurHttp Aiguilleur;
    QString Racine;
    TTraitementRequeteHttpFichier Disque;
    TListeChemins Chemins;
};

// A name the file handlers give must lie in their folder, whatever the path.
void VerifierDansRacine(const QString& ARacine, const QString& ANom)
{
    if (!ANom.isEmpty() && !ANom.startsWith(ARacine + QLatin1Char('/')))
        __builtin_trap();
}

TAdministrationFuzz& AdministrationFuzz()
{
    static TAdministrationFuzz* administration = new TAdministrationFuzz();
    return *administration;
}

std::string Ligne(const uint8_t*& AData, const uint8_t* AFin)
{
    const uint8_t* debut = AData;
    while (AData < AFin && *AData != '\n')
        ++AData;
    std::string r(reinterpret_cast<const char*>(debut), std::size_t(AData - debut));
    if (AData < AFin)
        ++AData;
    return r;
}

} // namespace

static int InitialiserFuzzAdministrationHttp()
{
    AdministrationFuzz();
    return 0;
}

static int EssayerFuzzAdministrationHttp(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    auto& administration = AdministrationFuzz();
    const uint8_t mode = AData[0];
    const uint8_t* p = AData + 1;
    const uint8_t* fin = AData + ATaille;
    std::string chemin = Ligne(p, fin);
    const std::string autorisation = Ligne(p, fin);
    const std::string action = Ligne(p, fin);
    const std::string corps(reinterpret_cast<const char*>(p), std::size_t(fin - p));
    if (chemin.size() <= 1)
        chemin = std::string(RacineFuzz) + "/" + PortsFuzz[(mode >> 3) & 7];
    else if (chemin.front() != '/')
        chemin = std::string(RacineFuzz) + "/" + chemin;
    static constexpr const char* verbes[] = {"GET", "HEAD", "POST", "PUT"};

    auto requete = std::make_shared<TRequeteHttpEcouteur>(nullptr, std::weak_ptr<TSessionHttp>());
    requete->Verbe = verbes[mode & 3];
    requete->Cible = chemin;
    requete->Chemin = chemin.substr(0, chemin.find('?'));
    requete->UrlComplete = "http://127.0.0.1:8081" + chemin;
    requete->PrefixeUrl = std::string("http://+:8081") + RacineFuzz + "/";
    requete->AdresseLocale = {"127.0.0.1", 8081, true};
    requete->AdresseClient = {(mode & 4) ? "192.0.2.7" : "127.0.0.1", 40000, true};
    requete->Entetes.push_back({"Host", "127.0.0.1:8081"});
    if (!autorisation.empty())
        requete->Entetes.push_back({"Authorization", autorisation});
    if (mode & 0x40)
        requete->Entetes.push_back({"Content-Type", "application/soap+xml; action=\"" + action + "\""});
    else
        requete->Entetes.push_back({"SOAPAction", action});
    requete->Entetes.push_back({"Content-Length", std::to_string(corps.size())});
    requete->AvecCorps = !corps.empty();

    auto echange = CreerRef<TEchangeConnexionHttp>(QString::fromLatin1(RacineFuzz));
    echange->SetRequete(requete);
    try {
        echange->PreparerRequete();
        const bool post = requete->Verbe == "POST";
        TTraitementRequeteHttp* traitement = nullptr;
        const auto genre = post ? TypeGenreRequeteHttp::GRH_Post : TypeGenreRequeteHttp::GRH_Get;
        if (administration.Aiguilleur.TrouverTraitement(genre, echange->GetCheminTraite(), traitement)) {
            // As the connection server does: what the headers decide comes before the body.
            if (!post || traitement->VerifierPost(*echange)) {
                echange->AjouterCorpsRecu(QByteArray::fromStdString(corps));
                traitement->VerifierEtComposerReponse(*echange);
            }
        } else {
            echange->RepondreNonTrouve();
        }
        // The path's decomposition and the file names it gives, whatever the handler.
        QString nom;
        int32_t espace = 0;
        QString crc;
        TTraitementRequeteFichierHttp::DecomposerUrl(echange->GetCheminTraite(), nom, espace, crc);
        QString complet;
        if (administration.Chemins.TrouverFichier(nom, complet))
            VerifierDansRacine(administration.Racine, complet);
        VerifierDansRacine(administration.Racine, administration.Disque.GetNomFichier(*echange));
    } catch (const Exception& E) {
        echange->RepondreErreurInterne(E.Message());
    }
    (void)echange->PreparerReponse();
    // Each call leaves the acting user as it found it.
    if (administration.Connecte->EstSuperUtilisateur() || administration.Connecte->GetNumeroUtilisateur() != 0)
        __builtin_trap();
    return 0;
}

ORV_CIBLE_FUZZ(administration_http, InitialiserFuzzAdministrationHttp, EssayerFuzzAdministrationHttp)
