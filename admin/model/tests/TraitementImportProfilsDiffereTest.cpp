// The recovery of a previous version's users: a cancel and a wrong file stop before anything
// changes (the administrator stays logged on); a profiles file replaces the base after the
// question, and the administrator is logged off.

#include "admin/model/TraitementImportProfilsDiffere.h"
#include "admin/model/tests/BaseAdminEssai.h"
#include "controller/GestionPublicationControleur.h"
#include "controller/VerrouillageAdmin.h"
#include "controller/tests/ServeurFactice.h"

#include <QFile>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Connected user reduced to its number: it starts at 1, and the tests read 0 as logged off. The
// login it returns is a default one.
class TConnecteImportFactice : public TObjetInterfacable, public IUtilisateurConnecte
{
    ORV_CLASSE(TConnecteImportFactice, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IUtilisateurConnecte)
public:
    uint32_t GetNumeroUtilisateur() override { return Numero; }
    void SetNumeroUtilisateur(uint32_t ANumero) override { Numero = ANumero; }
    TypeLoginChiffre GetLogin() override { return {}; }
    uint32_t Numero = 1;
};

class ImportProfilsEssai : public BaseAdminEssai
{
protected:
    // Builds a new recovery for each call with the fixture's fakes as its services, runs it and
    // returns its verdict. AFichier is what the file box answers; a null string plays the cancel.
    bool Executer(const QString& AFichier)
    {
        TypeServicesImportProfils services;
        // Notes the path proposed to the user, then answers with the file. AFichier is captured by
        // copy because the closure moves into the recovery with the other services.
        services.ChoisirFichier = [this, AFichier](const QString& APropose) {
            Propose = APropose;
            return AFichier;
        };
        services.Connecte = Connecte.get();
        services.Gestion = Gestion.get();
        services.Serveur = Serveur.get();
        services.Publication = Publication.get();
        Ref<TTraitementImportProfilsDiffere> traitement =
            CreerRef<TTraitementImportProfilsDiffere>(u"2024"_s, Spr, std::move(services));
        return traitement->Executer();
    }

    Ref<TConnecteImportFactice> Connecte = CreerRef<TConnecteImportFactice>();
    Ref<TServeurFactice> Serveur = CreerRef<TServeurFactice>();
    // Built from Serveur, so it has to stay declared after it: member initializers run in
    // declaration order.
    Ref<TGestionPublicationControleur> Publication =
        CreerRef<TGestionPublicationControleur>(Serveur, Ref<IStockageParametresConnexionServeur>());
    QString Propose;
};

TEST_F(ImportProfilsEssai, AnnulationEtMauvaisFichierNeChangentRien)
{
    EXPECT_FALSE(Executer(QString()));
    // The version "2024" given in Executer appears in both the folder and the file name of the
    // proposal.
    EXPECT_TRUE(Propose.endsWith(u"/ORVENTA 2024/SrvLicOV2024.Profils"_s)) << Propose.toStdString();
    EXPECT_TRUE(Messages().Messages.empty());

    const QString texte = Dossier.filePath(u"pas-un-profil.Profils"_s);
    QFile f(texte);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ceci n'est pas une base");
    f.close();
    // Two ways to be wrong: a file that exists but holds plain text, and one that does not exist.
    // Each must give one error notice and leave the user connected, the server running undisturbed
    // and the profile in the base.
    for (const QString& fichier : {texte, Dossier.filePath(u"absent.Profils"_s)}) {
        Messages().Messages.clear();
        EXPECT_FALSE(Executer(fichier));
        ASSERT_EQ(Messages().Messages.size(), 1u);
        EXPECT_EQ(Messages().Messages[0].Genre, GMS_NoticeErreur);
        EXPECT_EQ(Connecte->Numero, 1u);
        EXPECT_EQ(Serveur->Desactivations, 0);
        EXPECT_NE(Groupe(u"Modification"_s), 0u);
    }
    // A version text that contains a path gives the same proposal as no version, so it cannot lead
    // the proposal to another folder.
    EXPECT_EQ(FichierProfilsPropose(u"../x"_s), FichierProfilsPropose(QString()));
}

TEST_F(ImportProfilsEssai, UnFichierDeProfilsRemplaceLaBaseApresConfirmation)
{
    const QString copie = Dossier.filePath(u"ancien.Profils"_s);
    // Copied before alice is deleted, so the file has her and the running base does not. Finding
    // her login at the end proves that the base now comes from the file.
    ASSERT_TRUE(QFile::copy(Gestion->GetNomFichier(), copie));
    ASSERT_TRUE(SupprimerUtilisateur(Standard));
    // With the server inactive the question has no sentence about stopping the controller, which
    // the exact comparison of the text below relies on.
    Serveur->Actif = false;

    // With this answer the recovery is given up: Executer returns false and the administrator
    // stays connected. The same file is then accepted with the other answer.
    Messages().Reponse = 7;
    EXPECT_FALSE(Executer(copie));
    EXPECT_EQ(Connecte->Numero, 1u);
    ASSERT_EQ(Messages().Messages.size(), 1u);
    EXPECT_EQ(Messages().Messages[0].Texte,
              u"Tous les utilisateurs, profils et plannings déjà existants vont être remplacés par ceux définis dans "
              u"le fichier ancien.Profils.\r\nConfirmez-vous cette récupération ?"_s);

    Messages().Reponse = 6;
    EXPECT_TRUE(Executer(copie));
    EXPECT_EQ(Connecte->Numero, 0u);
    // Asked for after the replacement, so that the search is made in the new base.
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    ASSERT_NE(utilisateurs, nullptr);
    TypeLoginChiffre alice;
    alice.SetEnClair(u"alice"_s);
    EXPECT_NE(utilisateurs->NumeroParLogin(alice), 0u);
}

} // namespace

namespace {

// An active server is told of in the question, stopped for the replacement and started again.
TEST_F(ImportProfilsEssai, UnServeurActifEstArreteAutourDuRemplacement)
{
    const QString copie = Dossier.filePath(u"ancien.Profils"_s);
    ASSERT_TRUE(QFile::copy(Gestion->GetNomFichier(), copie));
    Serveur->Actif = true;
    EXPECT_TRUE(Executer(copie));
    ASSERT_FALSE(Messages().Messages.empty());
    EXPECT_TRUE(Messages().Messages[0].Texte.contains(u"\r\nPour cela le contrôleur va être désactivé.\r\n"_s));
    // The counters are needed as well as the final state: Actif would also be true if the server
    // had never been stopped.
    EXPECT_EQ(Serveur->Desactivations, 1);
    EXPECT_EQ(Serveur->Activations, 1);
    EXPECT_TRUE(Serveur->Actif);
    EXPECT_EQ(Connecte->Numero, 0u);
}

} // namespace
