#include "userbase/CommandeReseauBaseUtilisateurs.h"

#include "foundation/TraceSimple.h"
#include "network/I_GestionUtilisateurConnecte.h"
#include "network/I_Serveur.h"
#include "network/Tables_CommIP.h"
#include "platform/stream/FileStream.h"
#include "platform/stream/Stream.h"
#include "platform/text/Format.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/Erreur.h"
#include "tables/file/I_FichierNetBase.h"
#include "tables/file/NetBase.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/I_GestionNetBaseUtilisateurs.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/OrdresModificationBaseUtilisateurs.h"
#include "userbase/TableCP_Orpheal.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace orv {

namespace {

[[noreturn]] void LeverCopieImpossible(const QString& ARaison)
{
    throw Exception(Format(CommandeReseauBaseUtilisateurs_RS_CopieSansMotsDePasseImpossible_S(), {ARaison}));
}

void LeverSiErreur(const Ref<IErreur>& AErreur)
{
    if (AErreur)
        LeverCopieImpossible(AErreur->GetMessage());
}

TObjetPossede<TBinaryFormatterWithSize> Formateur(TStream* AFlux)
{
    TObjetPossede<TBinaryFormatterWithSize> formateur(Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), AFlux, false));
    formateur->SetAvecException(true);
    return formateur;
}

// A pair of bases of the manager's instantiator that nothing publishes, freed in order (the
// database first).
struct TPaireTemporaire
{
    explicit TPaireTemporaire(IGestionNetBaseUtilisateurs& AGestion)
    {
        TBaseXi* baseXi = nullptr;
        TNetBase* base = nullptr;
        AGestion.CreerBasesTemporaires(baseXi, base);
        PossedeeXi.reset(baseXi);
        Possedee.reset(base);
        BaseXi = dynamic_cast<TBaseXiUTI*>(baseXi);
        Base = dynamic_cast<TNetBaseUTI*>(base);
        if (BaseXi == nullptr || Base == nullptr)
            LeverCopieImpossible(QStringLiteral("L'instanciateur ne donne pas une base des utilisateurs"));
    }
    TPaireTemporaire(const TPaireTemporaire&) = delete;
    TPaireTemporaire& operator=(const TPaireTemporaire&) = delete;

    TObjetPossede<TBaseXi> PossedeeXi;
    TObjetPossede<TNetBase> Possedee;
    TBaseXiUTI* BaseXi = nullptr;
    TNetBaseUTI* Base = nullptr;
};

// A folder only this program's user may enter (mkdtemp makes it 0700), removed with all it
// holds when the object goes, whatever happened meanwhile.
class TDossierPrive
{
public:
    TDossierPrive()
    {
        QByteArray modele = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("orventa-XXXXXX")));
        if (::mkdtemp(modele.data()) == nullptr) {
            const int erreur = errno;
            LeverCopieImpossible(QString::fromLocal8Bit(std::strerror(erreur)));
        }
        FChemin = QFile::decodeName(modele);
    }
    ~TDossierPrive()
    {
        if (!QDir(FChemin).removeRecursively())
            TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("Suppression de ") + FChemin);
    }
    TDossierPrive(const TDossierPrive&) = delete;
    TDossierPrive& operator=(const TDossierPrive&) = delete;

    const QString& Chemin() const { return FChemin; }

private:
    QString FChemin;
};

// The data items the manager's users part leaves out (IGestionNetBaseUtilisateurs::EcrireDansFlux).
QStringList NomsHorsPartieUtilisateurs()
{
    return {QStringLiteral("ServeurDonnees"), QStringLiteral("ServeurSecondaire"), QStringLiteral("ProfilServeur"),
            QStringLiteral("NOTIFICATIONS")};
}

void EffacerMotsDePasse(TBaseXiUTI& ABase)
{
    // One ciphered empty value serves every record: it tells nothing of anyone.
    TypeMotDePasseChiffre vide;
    vide.SetEnClair(QString());
    TXiUtilisateur* utilisateurs = ABase.XiUtilisateur();
    for (const uint32_t numero : utilisateurs->ListeNumeros()) {
        TypeUtilisateur utilisateur;
        if (!utilisateurs->TryGetArticle(numero, utilisateur))
            continue;
        utilisateur.MotDePasse = vide;
        utilisateurs->ModifierArticle(numero, utilisateur);
    }
    TXiOrpheal* comptes = ABase.XiOrpheal();
    for (const uint32_t numero : comptes->ListeNumeros()) {
        TypeOrpheal compte;
        if (!comptes->TryGetArticle(numero, compte))
            continue;
        compte.MotDePasse = vide;
        comptes->ModifierArticle(numero, compte);
    }
}

} // namespace

void EcrireImageSansMotsDePasse(IGestionNetBaseUtilisateurs& AGestion, TStream& AImage)
{
    TNetBaseUTI* courante = AGestion.GetNetBase();
    if (courante == nullptr)
        LeverCopieImpossible(QStringLiteral("aucune base"));
    // The running tables as they are in memory, through a copy of the database that writes
    // them without touching them: the running file, its tail and its position are left alone.
    TMemoryStream champ;
    {
        TObjetPossede<TNetBase> copie = courante->CreerCopie();
        const Ref<IFichierNetBase>& fichier = copie->GetFichier();
        if (!fichier)
            LeverCopieImpossible(QStringLiteral("aucun fichier"));
        TObjetPossede<TBinaryFormatterWithSize> formateur = Formateur(&champ);
        Ref<IErreur> erreur;
        fichier->Ecrire(formateur.get(), nullptr, erreur);
        LeverSiErreur(erreur);
    }
    // Read back into a base of its own, whose passwords are blanked: it has no file, so its
    // changes are written nowhere.
    TPaireTemporaire paire(AGestion);
    champ.SetPosition(0);
    {
        TObjetPossede<TBinaryFormatterWithSize> formateur = Formateur(&champ);
        Ref<IErreur> erreur;
        paire.Base->LireBaseDepuisStream(formateur.get(), nullptr, erreur, nullptr);
        // An item that could not be read would be missing from the copy.
        LeverSiErreur(erreur);
    }
    champ.Clear();
    EffacerMotsDePasse(*paire.BaseXi);
    TMemoryStream image;
    {
        TObjetPossede<TBinaryFormatterWithSize> formateur = Formateur(&image);
        Ref<IErreur> erreur;
        paire.Base->Ecrire(formateur.get(), nullptr, erreur);
        LeverSiErreur(erreur);
    }
    image.SetPosition(0);
    TObjetPossede<TBinaryFormatterWithSize> lecteur = Formateur(&image);
    lecteur->ReadFlux(&AImage);
}

void EcrireBaseSansMotsDePasse(IGestionNetBaseUtilisateurs& AGestion, TStream* AFlux, bool APartiel)
{
    TNetBaseUTI* courante = AGestion.GetNetBase();
    if (courante == nullptr || AFlux == nullptr)
        LeverCopieImpossible(QStringLiteral("aucune base"));
    TMemoryStream image;
    EcrireImageSansMotsDePasse(AGestion, image);
    TObjetPossede<TBinaryFormatterWithSize> formateur = Formateur(AFlux);
    if (!APartiel) {
        formateur->WriteFlux(&image);
    } else {
        // The users part is cut from a file's map of its sections: the image goes to a file of
        // its own, opened by another base of its own, in a private folder removed afterwards.
        TDossierPrive dossier;
        QString nom = QFileInfo(courante->GetNomFichier()).fileName();
        if (nom.isEmpty())
            nom = QStringLiteral("copie.profils");
        {
            TFileStream fichier(FichierPrive, dossier.Chemin(), nom, fmShareExclusive);
            image.SetPosition(0);
            fichier.CopyFrom(image, image.GetSize());
        }
        image.Clear();
        TPaireTemporaire paire(AGestion);
        Ref<TGestionnaireResultatVerrouillageFichierUTI> verrouillage =
            CreerRef<TGestionnaireResultatVerrouillageFichierUTI>();
        Ref<IErreur> erreur;
        paire.Base->Ouvrir(QDir(dossier.Chemin()).filePath(nom), {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur,
                           nullptr, verrouillage.get(), 0, 0, 0, nullptr);
        if (!paire.Base->EstChargee())
            LeverCopieImpossible(erreur ? erreur->GetMessage() : nom);
        paire.Base->EcrireDansFluxSansTables(NomsHorsPartieUtilisateurs(), formateur.get());
    }
    // The servers' states are the running ones.
    courante->EcrireEtatsServeurs(formateur.get());
}

TypeAccesBaseUtilisateurs AccesBaseUtilisateurs(const TypeClientIP& AClient)
{
    // Ciphered: only an authenticated connection ciphers its frames.
    if (AClient.EtapeAuthentification != TypeEtapeAuthentification::EA_Authentifie || !EstLogue(AClient.Statut))
        return TypeAccesBaseUtilisateurs::ABU_Refuse;
    if (EstGenreServeurBU(AClient.GenreClient))
        return TypeAccesBaseUtilisateurs::ABU_Serveur;
    if (AClient.GenreClient != TypeGenreProcess::GP_Client || AClient.GenreUtilisateur != 0)
        return TypeAccesBaseUtilisateurs::ABU_Refuse;
    TXiUtilisateur* utilisateurs = GetXiUtilisateur();
    TXiAffectationUtilisateur* affectations = GetXiAffectationUtilisateur();
    if (utilisateurs == nullptr || affectations == nullptr || AClient.IdentUtilisateur == 0)
        return TypeAccesBaseUtilisateurs::ABU_Refuse;
    const uint32_t numero = utilisateurs->NumeroParIdent(AClient.IdentUtilisateur);
    // The guest's assignments may name an administrators' group: he never administers.
    if (numero == 0 || numero == utilisateurs->NumeroInvite() || !affectations->EstAdministrateurSurUnServeur(numero))
        return TypeAccesBaseUtilisateurs::ABU_Refuse;
    return TypeAccesBaseUtilisateurs::ABU_ClientAdministrateur;
}

TypeAccesBaseUtilisateurs AccesBaseUtilisateursContexte(int32_t& AIdentConnexion)
{
    AIdentConnexion = 0;
    Ref<IGestionUtilisateurConnecte> gestion = GetGestionUtilisateurConnecte();
    if (!gestion)
        return TypeAccesBaseUtilisateurs::ABU_Refuse;
    AIdentConnexion = gestion->GetIdentConnexion();
    Ref<IServeur> serveur = GetServeur();
    TypeClientIP client;
    if (AIdentConnexion <= 0 || !serveur || !serveur->GetClientConnecte(AIdentConnexion, client))
        return TypeAccesBaseUtilisateurs::ABU_Refuse;
    return AccesBaseUtilisateurs(client);
}

Ref<IResultat> ResultatCommandeRefusee(const QString& ANomCommande)
{
    return Ref<IResultat>(
        CreerRef<TErreur>(Format(CommandeReseauBaseUtilisateurs_RS_CommandeRefusee_S(), {ANomCommande})));
}

} // namespace orv
