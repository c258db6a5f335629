#include "userbase/ImplGestionBaseUtilisateurs.h"

#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/TexteCompact.h"
#include "foundation/TraceSimple.h"
#include "platform/journal/JournalSysteme.h"
#include "platform/rtl/Chemins.h"
#include "platform/text/Format.h"
#include "serialisation/BinaryFormatter.h"
#include "tables/file/FichierReseau.h"
#include "tables/file/I_FichierNetBase.h"
#include "tables/file/I_NetBaseTrans.h"
#include "tables/file/InstanciateurBase.h"
#include "tables/file/NetDatabaseFormatter.h"
#include "tables/file/NetException.h"
#include "tables/file/NetFormattersBaseUtilisateurs.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"
#include "userbase/ImplInstanciateurBaseUTI.h"
#include "userbase/NetBaseUTI.h"
#include "userbase/NetXiBaseUtilisateurs.h"
#include "userbase/TableUTI_Utilisateur.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <malloc.h>

#include <sys/stat.h>

namespace orv {

namespace {

void JournaliserAvertissement(const QString& AMessage)
{
    TEvenementSysteme evenement;
    evenement.Identifiant = QCoreApplication::applicationName();
    evenement.Message = AMessage;
    evenement.Type = TypeEvenementSysteme::Avertissement;
    // A journal that refuses the entry loses it; nothing else depends on it.
    (void)EcrireJournalSysteme(evenement);
}

Ref<IBaseTrans> TransactionsDe(TNetBaseUTI* ABase)
{
    return Supports<IBaseTrans>(static_cast<IInterface*>(static_cast<INetBaseTrans*>(ABase)));
}

QString MessageResultat(const EExceptionNet& AException)
{
    return AException.Resultat() ? AException.Resultat()->GetMessage() : AException.Message();
}

} // namespace

Ref<IGestionNetBaseUtilisateurs> GetGestionNetBaseUtilisateurs()
{
    try {
        return GetExtensionInterface<IGestionNetBaseUtilisateurs>();
    } catch (...) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("GetGestionNetBaseUtilisateurs"));
        return nullptr;
    }
}

QStringList UtilisateursIntegresSansMotDePasse(TBaseXiUTI& ABase)
{
    QStringList noms;
    TXiUtilisateur* utilisateurs = ABase.XiUtilisateur();
    // Read in place: the two built-in users are looked for among every user at each start.
    for (uint32_t numero = 1; numero <= utilisateurs->NumeroMaximum(); ++numero) {
        TArticle<TypeUtilisateur>* article = nullptr;
        if (!utilisateurs->TryGetArticleXi(numero, article))
            continue;
        const TypeUtilisateur& utilisateur = article->FContenu;
        if (utilisateur.GenreUtilisateur != TypeGenreUtilisateur::GU_SuperUtilisateur &&
            utilisateur.GenreUtilisateur != TypeGenreUtilisateur::GU_Invite)
            continue;
        if (utilisateur.MotDePasse.MemeValeurQue(QString()))
            noms.push_back(utilisateur.Nom);
    }
    return noms;
}

bool EstFichierLectureSeule(const QString& AChemin)
{
    struct stat etat
    {};
    if (::stat(QFile::encodeName(AChemin).constData(), &etat) != 0)
        return false;
    return (etat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

TGestionBaseUtilisateurs::TGestionBaseUtilisateurs(IInstanciateurBase* AInstanciateur,
                                                   TGestionnaireInvocateursMultiples* AInvocateurs,
                                                   IInformationApplication* AInformationApplication,
                                                   const QString& ANomFichier)
    : TObjetInterfacable(true), FInstanciateur(AInstanciateur), FNomFichier(ANomFichier), FInvocateurs(AInvocateurs)
{
    if (!ANomFichier.isEmpty() && AInformationApplication != nullptr)
        FNomFichier = QDir(AInformationApplication->GetRepertoireDonnees()).filePath(ANomFichier);
}

TGestionBaseUtilisateurs::~TGestionBaseUtilisateurs()
{
    LibererBases();
}

void TGestionBaseUtilisateurs::CreerBases()
{
    LibererBases();
    TBaseXi* baseXi = nullptr;
    TNetBase* netBase = nullptr;
    FInstanciateur->CreerBases(false, baseXi, netBase);
    auto* base = dynamic_cast<TBaseXiUTI*>(baseXi);
    auto* net = dynamic_cast<TNetBaseUTI*>(netBase);
    if (base == nullptr || net == nullptr) {
        TObject::Free(netBase);
        TObject::Free(baseXi);
        throw Exception(QStringLiteral("L'instanciateur ne donne pas une base des utilisateurs"));
    }
    FBase = base;
    FNetBase = net;
    FNetBase->SetGestionVerrouillage(CreerRef<TGestionnaireResultatVerrouillageFichierUTI>().get());
    // A change the services make inside a transaction of this base is told at its outermost
    // commit, never before, and not at all when it is cancelled or simulated.
    DefinirTransactionsNotificationsBaseUtilisateurs(TransactionsDe(FNetBase));
}

void TGestionBaseUtilisateurs::LibererBases()
{
    // Another manager's base may have been installed since (tests run several).
    if (FNetBase != nullptr && TransactionsNotificationsBaseUtilisateurs() == TransactionsDe(FNetBase))
        DefinirTransactionsNotificationsBaseUtilisateurs(nullptr);
    if (FNetBase != nullptr) {
        try {
            FNetBase->Fermer(false, 0, 0, 0, nullptr);
        } catch (const Exception& e) {
            JournaliserAvertissement(e.Message());
        }
        TNetBaseUTI* base = FNetBase;
        FNetBase = nullptr;
        TObject::Free(base);
    }
    TBaseXiUTI* baseXi = FBase;
    FBase = nullptr;
    TObject::Free(baseXi);
}

void TGestionBaseUtilisateurs::CreerBasesTemporaires(TBaseXi*& ABase, TNetBase*& ANetBase)
{
    FInstanciateur->CreerBases(true, ABase, ANetBase);
}

bool TGestionBaseUtilisateurs::Lire(const QString& ANomFichier, const TypeModesOuvertureFichier& AModes,
                                    QString& AMessage)
{
    AMessage.clear();
    try {
        Ref<IErreur> erreur;
        FNetBase->Ouvrir(ANomFichier, AModes, erreur, nullptr, FNetBase->GetGestionVerrouillage().get(), 0, 0, 0,
                         nullptr);
        if (FNetBase->EstChargee())
            return true;
        AMessage = Format(ImplGestionBaseUtilisateurs_RS_LectureBaseProfilImpossible(),
                          {QFileInfo(ANomFichier).fileName(), erreur ? erreur->GetMessage() : QString()});
    } catch (const EExceptionVerrouillageFichier& e) {
        AMessage = MessageResultat(e);
    } catch (const Exception& e) {
        AMessage = Format(ImplGestionBaseUtilisateurs_RS_LectureBaseProfilImpossible(),
                          {QFileInfo(ANomFichier).fileName(), e.Message()});
    }
    return false;
}

void TGestionBaseUtilisateurs::SignalerEchec(const QString& AMessage)
{
    // In service mode the handler journals the message and takes the default answer.
    (void)AfficherMessageSimple(true, AMessage, QString(), false, false, nullptr,
                                TypeBoutonsMessage{TypeBoutonMessage::BMS_OK}, 0);
}

namespace {

// A load frees tens of megabytes of temporaries (the file's bytes, the indexes' batches) among
// the records it keeps; the allocator holds on to such pages unless asked, and a controller
// that loaded a large base would keep them for its whole life.
void RendreMemoireLibree()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
    TTexteCompact::RendrePagesBlocsLibres();
}

} // namespace

bool TGestionBaseUtilisateurs::Charger(bool AEnregistrer)
{
    if (FNomFichier.isEmpty() || FNetBase == nullptr)
        return false;
    QString message;
    bool reussi = false;
    bool lu = false;
    if (QFileInfo::exists(FNomFichier)) {
        // A file whose write bits were all taken away is refused before the opening: the
        // administrator's intent holds for root too, whom the system would let write.
        if (EstFichierLectureSeule(FNomFichier))
            message = Format(ImplGestionBaseUtilisateurs_RS_FichierLectureSeule(), {QFileInfo(FNomFichier).fileName()});
        else
            lu = reussi = Lire(FNomFichier, {}, message);
    } else {
        try {
            JournaliserAvertissement(Format(ImplGestionBaseUtilisateurs_RS_NouvelleBase(), {FNomFichier}));
            PreparerDossierProfils(QFileInfo(FNomFichier).absolutePath());
            Ref<IErreur> erreur;
            FNetBase->Creer(FNomFichier, {TypeModeOuvertureFichier::GOF_LectureEcritureExclusive}, erreur,
                            FNetBase->GetGestionVerrouillage().get(), 0, 0, 0, nullptr, nullptr);
            reussi = FNetBase->EstChargee();
            if (!reussi)
                message = Format(ImplGestionBaseUtilisateurs_RS_LectureBaseProfilImpossible(),
                                 {FNomFichier, erreur ? erreur->GetMessage() : QString()});
        } catch (const EExceptionVerrouillageFichier& e) {
            message = MessageResultat(e);
        } catch (const Exception& e) {
            message = Format(ImplGestionBaseUtilisateurs_RS_LectureBaseProfilImpossible(), {FNomFichier, e.Message()});
        }
    }
    if (!reussi) {
        SignalerEchec(message);
        return false;
    }
    SignalerMotsDePasseVides();
    if (lu)
        RendreMemoireLibree();
    if (!AEnregistrer)
        return true;
    // The write after a load is there to convert an older file; a file already in the current
    // image is left as it is, its mode narrowed as the write would have left it.
    const TypeModeOuvertureFichier mode = FNetBase->GetModeObtenu();
    const bool ecriture = mode != TypeModeOuvertureFichier::GOF_Aucun &&
                          mode != TypeModeOuvertureFichier::GOF_LectureSeule &&
                          mode != TypeModeOuvertureFichier::GOF_LectureSeuleExclusive;
    if (lu && ecriture && FNetBase->ImageAJour()) {
        try {
            FNetBase->ProtegerUneFois();
            return true;
        } catch (const Exception& e) {
            // The file's mode could not be changed in place (another owner): the full write
            // makes a new file of ours.
            JournaliserAvertissement(e.Message());
        }
    }
    return Enregistrer();
}

void TGestionBaseUtilisateurs::SignalerMotsDePasseVides()
{
    for (const QString& nom : UtilisateursIntegresSansMotDePasse(*FBase))
        JournaliserAvertissement(Format(ImplGestionBaseUtilisateurs_RS_UtilisateurIntegreSansMotDePasse(), {nom}));
}

bool TGestionBaseUtilisateurs::Enregistrer()
{
    if (FNetBase == nullptr)
        return false;
    switch (FNetBase->GetModeObtenu()) {
    case TypeModeOuvertureFichier::GOF_Aucun:
    case TypeModeOuvertureFichier::GOF_LectureSeule:
    case TypeModeOuvertureFichier::GOF_LectureSeuleExclusive: return true;
    default: break;
    }
    try {
        Ref<IErreur> erreur;
        FNetBase->EcrireEtNotifier(nullptr, nullptr, erreur);
        return true;
    } catch (const Exception& e) {
        JournaliserAvertissement(e.Message());
        return false;
    }
}

bool TGestionBaseUtilisateurs::RemplacerFichier(const QString& ANomFichier)
{
    // The other file is read into a pair of its own while the running base keeps its file.
    TBaseXi* autreXi = nullptr;
    TNetBase* autre = nullptr;
    FInstanciateur->CreerBases(true, autreXi, autre);
    TObjetPossede<TBaseXi> autreXiPossede(autreXi);
    TObjetPossede<TNetBase> autrePossede(autre);
    Ref<TGestionnaireResultatVerrouillageFichierUTI> verrouillage =
        CreerRef<TGestionnaireResultatVerrouillageFichierUTI>();
    QString message;
    try {
        Ref<IErreur> erreur;
        autre->Ouvrir(ANomFichier, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, verrouillage.get(), 0,
                      0, 0, nullptr);
        if (!autre->EstChargee())
            message = Format(ImplGestionBaseUtilisateurs_RS_LectureBaseProfilImpossible(),
                             {QFileInfo(ANomFichier).fileName(), erreur ? erreur->GetMessage() : QString()});
    } catch (const EExceptionVerrouillageFichier& e) {
        message = MessageResultat(e);
    } catch (const Exception& e) {
        message = Format(ImplGestionBaseUtilisateurs_RS_LectureBaseProfilImpossible(),
                         {QFileInfo(ANomFichier).fileName(), e.Message()});
    }
    if (!message.isEmpty())
        throw Exception(message);

    LibererBases();
    // The copy replaces the running file only once it is whole on the disk; the running file is
    // not removed beforehand, so that a failed or interrupted write leaves it as it was.
    Ref<IErreur> erreurCopie;
    std::exception_ptr echecCopie;
    try {
        autre->CopierSous(FNomFichier, false, erreurCopie);
    } catch (...) {
        echecCopie = std::current_exception();
    }
    autrePossede.reset();
    autreXiPossede.reset();
    CreerBases();
    const bool relu = Charger(false);
    if (echecCopie)
        std::rethrow_exception(echecCopie);
    if (erreurCopie)
        throw Exception(erreurCopie->GetMessage());
    if (!relu)
        throw Exception(ImplGestionBaseUtilisateurs_RS_ErreurRelecture());
    return true;
}

void TGestionBaseUtilisateurs::EcrireDansFlux(TStream* AFlux, bool APartiel)
{
    // The stream is cut from the file: one still holding appended changes is compacted first,
    // as the file's own hand-out does, so that the sections handed out hold every change (a
    // small base keeps its tail up to a floor). A compaction that cannot be made leaves the
    // file as it is, its tail still in it.
    try {
        (void)FNetBase->Compacter();
    } catch (const Exception&) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("EcrireDansFlux"));
    }
    TObjetPossede<TBinaryFormatterWithSize> formateur(Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), AFlux, false));
    if (APartiel)
        FNetBase->EcrireDansFluxSansTables({QStringLiteral("ServeurDonnees"), QStringLiteral("ServeurSecondaire"),
                                            QStringLiteral("ProfilServeur"), QStringLiteral("NOTIFICATIONS")},
                                           formateur.get());
    else
        FNetBase->EcrireDansFlux(formateur.get(), true);
    FNetBase->EcrireEtatsServeurs(formateur.get());
}

namespace {

// The data items a users part leaves out that the reader holds itself.
QStringList NomsServeurs()
{
    return {QStringLiteral("ServeurDonnees"), QStringLiteral("ServeurSecondaire")};
}

// A base image in memory and the map of its sections.
struct TImageCartographiee
{
    explicit TImageCartographiee(TMemoryStream& AImage)
        : Binaire(Creer<TBinaryFormatter>(TEncoding::UTF8(), &AImage, false)),
          Formateur(Creer<TNetFormatterBaseUtilisateurs>(Binaire.get())), Squelette(Formateur->ConstruireSquelette())
    {}
    QStringList NomsDonnees() const
    {
        QStringList noms;
        for (int i = 0; i < Squelette->GetNombreElements(); ++i) {
            const TElementSquelette& element = Squelette->GetElement(i);
            if (element.GetGenre() == TypeGenreElementSquelette::GES_NetDonnee)
                noms << element.GetNom();
        }
        return noms;
    }
    TObjetPossede<TBinaryFormatter> Binaire;
    TObjetPossede<TNetFormatterBaseUtilisateurs> Formateur;
    std::unique_ptr<TSqueletteNetFichier> Squelette;
};

void LeverSiErreurGestion(const Ref<IErreur>& AErreur)
{
    if (AErreur)
        throw Exception(AErreur->GetMessage());
}

// The first state block's idents unknown to the data servers of ABase, and the second's
// unknown to its secondary servers, read ahead without moving AFormateur. Blocks that do not
// hold together are left to the database's own read, which tells what is wrong.
std::vector<uint32_t> ServeursInconnus(IFormatter* AFormateur, TBaseXiUTI& ABase)
{
    std::vector<uint32_t> inconnus;
    TStream* flux = AFormateur->GetFlux();
    const int64_t position = flux->GetPosition();
    auto retour = qScopeGuard([&] { flux->SetPosition(position); });
    const std::pair<TXiClientServeur_*, int32_t> tables[] = {
        {ABase.XiServeurDonnees(), ABase.XiServeurDonnees()->NombreArticles()},
        {ABase.XiServeurSecondaire(), ABase.XiServeurSecondaire()->NombreArticles()}};
    try {
        for (const auto& [table, attendu] : tables) {
            int32_t marqueur = 0;
            int32_t nombre = 0;
            AFormateur->ReadInteger(marqueur);
            AFormateur->ReadInteger(nombre);
            if (marqueur != MarqueurEtatsBaseUtilisateurs || nombre != attendu)
                return {};
            for (int32_t i = 0; i < nombre; ++i) {
                uint32_t ident = 0;
                uint32_t etat = 0;
                AFormateur->ReadCardinal(ident);
                AFormateur->ReadCardinal(etat);
                if (table->NumeroParIdent(ident) == 0)
                    inconnus.push_back(ident);
            }
        }
    } catch (const Exception&) {
        TTraceSimple::TracerExceptionIgnoree(NomTraceBaseXi, QStringLiteral("ServeursInconnus"));
        return {};
    }
    return inconnus;
}

} // namespace

void TGestionBaseUtilisateurs::CompleterAvecServeurs(TMemoryStream& AImage)
{
    TImageCartographiee partie(AImage);
    const QStringList nomsPartie = partie.NomsDonnees();
    for (const QString& nom : NomsServeurs())
        if (nomsPartie.contains(nom))
            return; // a writer that could not cut its file sent it whole
    // The running tables as they are in memory, written by a copy of the database: neither
    // the running file nor its position is touched, and the servers' latest changes, which
    // may still sit in the file's tail, are in it.
    TMemoryStream courante;
    {
        TMemoryStream champ;
        TObjetPossede<TNetBase> copie = FNetBase->CreerCopie();
        const Ref<IFichierNetBase>& fichier = copie->GetFichier();
        if (!fichier)
            throw Exception(QStringLiteral("Copie de la base des utilisateurs impossible"));
        {
            TObjetPossede<TBinaryFormatterWithSize> formateur(
                Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), &champ, false));
            Ref<IErreur> erreur;
            fichier->Ecrire(formateur.get(), nullptr, erreur);
            LeverSiErreurGestion(erreur);
        }
        champ.SetPosition(0);
        TObjetPossede<TBinaryFormatterWithSize> lecteur(
            Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), &champ, false));
        lecteur->ReadFlux(&courante);
    }
    TImageCartographiee serveurs(courante);
    QStringList autres = serveurs.NomsDonnees();
    int nombreServeurs = 0;
    for (const QString& nom : NomsServeurs())
        nombreServeurs += int(autres.removeAll(nom));

    // The part's headers and parameters, the servers' items, then the part's items and its
    // tail of commands: the servers come before every item that refers to them.
    TMemoryStream image;
    TObjetPossede<TBinaryFormatter> destination(Creer<TBinaryFormatter>(TEncoding::UTF8(), &image, false));
    partie.Formateur->EcrireSquelette(*partie.Squelette, destination.get(),
                                      {TypeGenreElementSquelette::GES_EnteteNetFichier}, {});
    if (partie.Squelette->GetGestionEnteteNetBase()) {
        TypeEnteteNetBase entete = partie.Squelette->GetEnteteNetBase();
        entete.NombreNetDonnees = int32_t(nomsPartie.size() + nombreServeurs);
        if (image.Write(&entete, int32_t(sizeof(entete))) != int32_t(sizeof(entete)))
            throw EWriteError(QStringLiteral("Copie de la base des utilisateurs impossible"));
    }
    partie.Formateur->EcrireSquelette(*partie.Squelette, destination.get(),
                                      {TypeGenreElementSquelette::GES_ParametresBase}, {});
    serveurs.Formateur->EcrireSquelette(*serveurs.Squelette, destination.get(),
                                        {TypeGenreElementSquelette::GES_NetDonnee}, autres);
    partie.Formateur->EcrireSquelette(
        *partie.Squelette, destination.get(),
        {TypeGenreElementSquelette::GES_NetDonnee, TypeGenreElementSquelette::GES_Commandes}, {});
    destination.reset();
    AImage.Clear();
    image.SetPosition(0);
    AImage.CopyFrom(image, image.GetSize());
}

void TGestionBaseUtilisateurs::LireDepuisFlux(TStream* AFlux, bool APartiel)
{
    AFlux->SetPosition(0);
    TObjetPossede<TBinaryFormatterWithSize> formateur(Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), AFlux, false));
    TBaseXi* tempXi = nullptr;
    TNetBase* temp = nullptr;
    CreerBasesTemporaires(tempXi, temp);
    TObjetPossede<TBaseXi> tempXiPossede(tempXi);
    TObjetPossede<TNetBase> tempPossede(temp);
    auto* source = dynamic_cast<TBaseXiUTI*>(tempXi);
    auto* sourceNet = dynamic_cast<TNetBaseUTI*>(temp);
    if (source == nullptr || sourceNet == nullptr)
        throw Exception(QStringLiteral("L'instanciateur ne donne pas une base des utilisateurs"));
    Ref<IErreur> erreur;
    if (!APartiel) {
        temp->LireBaseDepuisStream(formateur.get(), nullptr, erreur, nullptr);
    } else {
        // The part's image, one stream field, completed, then read as a whole base.
        TMemoryStream image;
        formateur->ReadFlux(&image);
        CompleterAvecServeurs(image);
        TMemoryStream champ;
        {
            TObjetPossede<TBinaryFormatterWithSize> ecrivain(
                Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), &champ, false));
            ecrivain->WriteFlux(&image);
        }
        image.Clear();
        champ.SetPosition(0);
        TObjetPossede<TBinaryFormatterWithSize> lecteur(
            Creer<TBinaryFormatterWithSize>(TEncoding::UTF8(), &champ, false));
        temp->LireBaseDepuisStream(lecteur.get(), nullptr, erreur, nullptr);
    }
    // The states go to the copy first: a count that is not this base's raises there, and a
    // state for a server this base lacks is refused, before the running base is touched.
    const std::vector<uint32_t> inconnus = ServeursInconnus(formateur.get(), *source);
    sourceNet->LireEtatsServeurs(formateur.get());
    if (!inconnus.empty())
        throw Exception(Format(ImplGestionBaseUtilisateurs_RS_ServeursDifferents(), {int32_t(inconnus.front())}));
    Fusionner(source);
}

void TGestionBaseUtilisateurs::ChargerDepuisFormateur(IFormatter* AFormateur)
{
    auto* binaire = dynamic_cast<IBinaryFormatter*>(AFormateur);
    if (binaire == nullptr)
        throw Exception(QStringLiteral("Formateur binaire attendu"));
    TBaseXi* tempXi = nullptr;
    TNetBase* temp = nullptr;
    CreerBasesTemporaires(tempXi, temp);
    TObjetPossede<TBaseXi> tempXiPossede(tempXi);
    TObjetPossede<TNetBase> tempPossede(temp);
    Ref<IErreur> erreur;
    temp->LireBaseDepuisStream(binaire, nullptr, erreur, nullptr);
    Fusionner(tempXi);
}

void TGestionBaseUtilisateurs::Fusionner(TBaseXi* ASource)
{
    auto* source = dynamic_cast<TBaseXiUTI*>(ASource);
    if (source == nullptr)
        throw Exception(QStringLiteral("L'instanciateur ne donne pas une base des utilisateurs"));
    FBase->MarquerNonSynchronises();
    FBase->CopierDepuis(*source);
    FBase->TraiterArticlesInitiaux(true);
    FBase->SupprimerNonSynchronises();
}

TStream* TGestionBaseUtilisateurs::GetFluxFichier()
{
    if (FNetBase == nullptr || !FNetBase->GetFichier())
        return nullptr;
    TFichierReseau* fichier = FNetBase->GetFichier()->GetFichierReseau();
    return fichier != nullptr ? fichier->GetFlux() : nullptr;
}

QString NomFichierProfilsControleur()
{
    return ChangeFileExt(QStringLiteral("SrvLicOV2013.Aut"), QStringLiteral(".profils"));
}

Ref<IGestionNetBaseUtilisateurs>
CreerGestionBaseUtilisateursControleur(IInformationApplication* AInformationApplication,
                                       TGestionnaireInvocateursMultiples* AInvocateurs,
                                       const QString& AMotDePasseInitial)
{
    Ref<TGestionBaseUtilisateurs> gestion = CreerRef<TGestionBaseUtilisateurs>(
        CreerRef<TInstanciateurBaseUTIOVControleur>(AInvocateurs, AMotDePasseInitial).get(), AInvocateurs,
        AInformationApplication, NomFichierProfilsControleur());
    TSingletonDictionnaireExtensions::AjouterExtensions(
        {IGestionBaseUtilisateurs::IID, IGestionNetBaseUtilisateurs::IID}, gestion);
    return Ref<IGestionNetBaseUtilisateurs>(gestion.get());
}

void ChargerBaseUtilisateursControleur()
{
    const Ref<IGestionNetBaseUtilisateurs> gestion = GetGestionNetBaseUtilisateurs();
    if (!gestion)
        throw Exception(ImplGestionBaseUtilisateurs_RS_ProblemeFichierProfils());
    gestion->CreerBases();
    if (!gestion->Charger(true))
        throw Exception(ImplGestionBaseUtilisateurs_RS_ProblemeFichierProfils());
}

void LibererGestionBaseUtilisateursControleur()
{
    if (const Ref<IGestionNetBaseUtilisateurs> gestion = GetGestionNetBaseUtilisateurs())
        gestion->LibererBases();
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionBaseUtilisateurs::IID);
    TSingletonDictionnaireExtensions::SupprimerExtension(IGestionNetBaseUtilisateurs::IID);
}

void TGestionnaireResultatVerrouillageFichierUTI::EchecOuverture(TNetBase*, TypeModeOuvertureFichier,
                                                                 IFichierNetBase* AFichier,
                                                                 TypeModeOuvertureFichier AModeSuivant)
{
    if (AModeSuivant != TypeModeOuvertureFichier::GOF_Aucun)
        return;
    const QString chemin = AFichier != nullptr ? AFichier->GetNomFichier() : QString();
    const QString nom = QFileInfo(chemin).fileName();
    QString message;
    if (!QFileInfo::exists(chemin))
        message = Format(ImplGestionBaseUtilisateurs_RS_DroitEcritureInsuffisant(), {nom});
    else if (EstFichierLectureSeule(chemin))
        message = Format(ImplGestionBaseUtilisateurs_RS_FichierLectureSeule(), {nom});
    else
        message = Format(ImplGestionBaseUtilisateurs_RS_FichierVerrouille(), {nom});
    throw EExceptionVerrouillageFichier(ResultatErreur(message));
}

} // namespace orv
