/*
 * Replaces the running user base with a chosen profiles file, in one pass started from the main
 * loop. Executer resolves the services it needs, hands a proposed path to the file chooser, tries
 * the choice out on temporary bases, then asks for a confirmation. Up to that answer it has
 * changed nothing, so the early exits return false with nothing to undo. After it the order
 * matters: stop the server, clear the connected user, replace the file, then start the server
 * again if it was active.
 */
#include "admin/model/TraitementImportProfilsDiffere.h"

#include "controller/ActivationDesactivationServeur.h"
#include "controller/I_GestionPublicationControleur.h"
#include "controller/VerrouillageAdmin.h"
#include "foundation/GestionMessageSimple.h"
#include "network/I_Serveur.h"
#include "network/Types_ClientServeur.h"
#include "platform/text/Format.h"
#include "tables/file/NetBase.h"
#include "userbase/I_GestionNetBaseUtilisateurs.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

namespace {

void ErreurImportProfils(const QString& ATexte)
{
    (void)AfficherMessageSimple(true, ATexte, QString(), true, false, nullptr, {}, GMS_NoticeErreur);
}

} // namespace

QString FichierProfilsPropose(const QString& AVersion)
{
    // The version goes into both a folder name and a file name, so a separator, a null character
    // or a dot name would change which path is meant.
    const bool sure = !AVersion.contains(QLatin1Char('/')) && !AVersion.contains(QLatin1Char('\\')) &&
                      !AVersion.contains(QChar(0)) && AVersion != QStringLiteral("..") && AVersion != u'.';
    // A refused version becomes empty rather than an error: "../x" still proposes "ORVENTA
    // /SrvLicOV.Profils" under the home folder, and the user can pick another file.
    const QString version = sure ? AVersion : QString();
    // One arg call fills both %1 markers: "11" gives "ORVENTA 11/SrvLicOV11.Profils".
    return QDir::home().filePath(QStringLiteral("ORVENTA %1/SrvLicOV%1.Profils").arg(version));
}

QString VerifierFichierProfils(IGestionNetBaseUtilisateurs* AGestion, const QString& AFichier)
{
    const QFileInfo info(AFichier);
    // A folder fails isFile, so it gets the same message as a missing or unreadable file.
    if (!info.isFile() || !info.isReadable())
        return Format(EcrListeUtilisateurs_RS_FichierIntrouvable(), {info.fileName()});
    TBaseXi* xi = nullptr;
    TNetBase* net = nullptr;
    // The trial load goes into a separate pair of bases, so the running one is not involved.
    AGestion->CreerBasesTemporaires(xi, net);
    TObjetPossede<TBaseXi> xiPossede(xi);
    // Declared last, so released first: the net base goes before the base created with it, on the
    // early returns too.
    TObjetPossede<TNetBase> netPossede(net);
    try {
        Ref<IErreur> erreur;
        Ref<TGestionnaireResultatVerrouillageFichierUTI> verrouillage =
            CreerRef<TGestionnaireResultatVerrouillageFichierUTI>();
        net->Ouvrir(AFichier, {TypeModeOuvertureFichier::GOF_LectureSeule}, erreur, nullptr, verrouillage.get(), 0, 0,
                    0, nullptr);
        // An opening can fail without raising, hence this second test. The file name stands in
        // when no error object came back, because an empty result would read as success.
        if (!net->EstChargee())
            return erreur ? erreur->GetMessage() : info.fileName();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

TTraitementImportProfilsDiffere::TTraitementImportProfilsDiffere(const QString& AVersion, uint32_t AUtilisateurConnecte,
                                                                 TypeServicesImportProfils AServices)
    : FVersion(AVersion), FUtilisateurConnecte(AUtilisateurConnecte), FServices(std::move(AServices))
{}

bool TTraitementImportProfilsDiffere::Executer()
{
    // The services given win; the others are the running program's.
    Ref<IGestionNetBaseUtilisateurs> gestionInscrite;
    // These references keep the looked-up services alive until the end of the run; the raw
    // pointers below merely borrow from them.
    Ref<IServeur> serveurInscrit;
    Ref<IGestionPublicationControleur> publicationInscrite;
    Ref<IUtilisateurConnecte> connecteInscrit;
    IGestionNetBaseUtilisateurs* gestion = FServices.Gestion;
    if (gestion == nullptr && (gestionInscrite = GetGestionNetBaseUtilisateurs()))
        gestion = gestionInscrite.get();
    IServeur* serveur = FServices.Serveur;
    if (serveur == nullptr && (serveurInscrit = GetExtensionInterface<IServeur>()))
        serveur = serveurInscrit.get();
    IGestionPublicationControleur* publication = FServices.Publication;
    if (publication == nullptr && (publicationInscrite = GetGestionPublicationControleur()))
        publication = publicationInscrite.get();
    IUtilisateurConnecte* connecte = FServices.Connecte;
    if (connecte == nullptr && (connecteInscrit = GetUtilisateurConnecte()))
        connecte = connecteInscrit.get();
    // The chooser and the base manager are the two services the run cannot do without; the others
    // may stay null and are tested before use.
    if (!FServices.ChoisirFichier || gestion == nullptr)
        return false;
    const QString fichier = FServices.ChoisirFichier(FichierProfilsPropose(FVersion));
    if (fichier.isEmpty())
        return false;
    const QString raison = VerifierFichierProfils(gestion, fichier);
    if (!raison.isEmpty()) {
        ErreurImportProfils(raison);
        return false;
    }

    // Read once, before the question: the same value decides the extra warning line, the stop and
    // the restart, so a server found stopped stays stopped.
    const bool actif = serveur != nullptr && serveur->GetActif();
    QString question = Format(EcrListeUtilisateurs_RS_RemplacementTotal(), {QFileInfo(fichier).fileName()});
    if (actif)
        question += QStringLiteral("\r\n") + EcrListeUtilisateurs_RS_DesactivationControleur();
    question += QStringLiteral("\r\n") + EcrListeUtilisateurs_RS_ConfirmerRecuperation();
    // An answer other than 6 leaves here, before the server or the connected user is touched.
    if (AfficherMessageSimple(true, question, QString(), true, false, nullptr,
                              {TypeBoutonMessage::BMS_Oui, TypeBoutonMessage::BMS_Non}, GMS_Question) != 6)
        return false;

    if (actif && publication != nullptr)
        (void)DesactiverServeurAvecReprise(publication, false);
    // User numbers belong to the base about to be replaced, so the connected one is cleared first.
    if (connecte != nullptr)
        connecte->SetNumeroUtilisateur(0);
    // A failed replacement is shown but does not leave the method, so the restart below still
    // takes place.
    try {
        (void)gestion->RemplacerFichier(fichier);
    } catch (const Exception& e) {
        ErreurImportProfils(e.Message());
    }
    if (actif) {
        TObjetPossede<TContexteActivation> contexte(Creer<TContexteActivation>(TypeEnsembleProtocoles{}, false, false));
        try {
            (void)serveur->Activer(contexte.get());
        } catch (...) {
            // The administrator starts the server again from the window; the base is replaced.
        }
    }
    return true;
}

} // namespace orv
