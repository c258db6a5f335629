/*
 * Runs the controller once as an installer without a window. The constructor turns the parameter
 * text into settings, Initialiser registers the extensions the run needs, Demarrer stores the web
 * administration settings, has the service manager install or remove the service and ends the
 * program, and Finaliser takes the extensions out again. Failures travel as exceptions, with the
 * process exit code set beside them. Reading the text is strict, so a damaged one stops the run
 * before anything is registered.
 */
#include "controller/ApplicationInstallationHebergee.h"

#include "controller/ApplicationOV.h"
#include "controller/ParametresServiceWebAdmin.h"
#include "foundation/DictionnaireExtensions.h"
#include "foundation/GestionMessageSimple.h"
#include "platform/app/Application.h"
#include "platform/text/Format.h"
#include "serialisation/PersistanceParametresApplicatif.h"

#include <unistd.h>

namespace orv {

namespace {

const QString EnteteCIHB1 = QStringLiteral("CIHB1");

// Indexed by the enum's value for both writing and reading, so the order must follow
// TypeGenreActionInstallationHebergee. The names are part of the text itself: renaming one makes
// texts already written unreadable.
const QString NomsActions[] = {QStringLiteral("GAIH_Aucune"), QStringLiteral("GAIH_Installation"),
                               QStringLiteral("GAIH_Desinstallation")};

void RetirerInterface(const TGUID& AIid)
{
    // Looking first lets the stop run after a set-up that failed half way, when some of the
    // interfaces were not registered.
    if (TSingletonDictionnaireExtensions::GetExtension(AIid))
        TSingletonDictionnaireExtensions::SupprimerExtension(AIid);
}

} // namespace

// The two fields "a;b" and "c" give "a\;b;c;", which LireListeChamps splits back into the same
// two.
QString EcrireListeChamps(const QStringList& AChamps)
{
    QString texte;
    for (const QString& champ : AChamps) {
        for (const QChar c : champ) {
            if (c == QLatin1Char(';') || c == QLatin1Char('\\'))
                texte += QLatin1Char('\\');
            texte += c;
        }
        // The last field is closed too, so empty fields survive: one empty field gives ";", while
        // no field at all gives an empty text.
        texte += QLatin1Char(';');
    }
    return texte;
}

QStringList LireListeChamps(const QString& ATexte)
{
    QStringList champs;
    QString courant;
    bool echappe = false;
    // One pass with one flag: after a "\" the next character is taken as it is, whatever it is.
    // "a\;b;c;" fills courant with "a;b", closes it at the first bare ";", then does the same with
    // "c".
    for (const QChar c : ATexte) {
        if (echappe) {
            courant += c;
            echappe = false;
        } else if (c == QLatin1Char('\\')) {
            echappe = true;
        } else if (c == QLatin1Char(';')) {
            champs << courant;
            courant.clear();
        } else {
            courant += c;
        }
    }
    // A complete text ends on a closing ";", which leaves courant empty. "a;b" leaves "b" behind,
    // and "a;\" leaves only the flag set, hence the two tests. An empty text passes and gives an
    // empty list.
    if (echappe || !courant.isEmpty())
        throw Exception(ApplicationInstallationHebergee_RS_ChaineTronquee());
    return champs;
}

TypeParamInstallationHebergee::operator QString() const
{
    // The field order is the one DepuisTexte reads by position. The default settings give
    // "CIHB1;GAIH_Installation;;localhost;8081;", the empty GUID keeping its place between two
    // separators.
    return EcrireListeChamps({EnteteCIHB1, NomsActions[int(ConfigInstallationServiceNT.Action)],
                              ConfigInstallationServiceNT.GUID, ConfigAdministrationDistance.AdresseEcoute,
                              ConfigAdministrationDistance.PortEcoute});
}

TypeParamInstallationHebergee TypeParamInstallationHebergee::DepuisTexte(const QString& ATexte)
{
    const QStringList champs = LireListeChamps(ATexte);
    // The count is tested before any field is read by index, and an empty list stops here too.
    if (champs.size() != 5 || champs[0] != EnteteCIHB1)
        throw Exception(ApplicationInstallationHebergee_RS_ParametreIncorrect());
    TypeParamInstallationHebergee p;
    bool connue = false;
    // The index found is also the enum's value: "GAIH_Desinstallation" matches at 2 and becomes
    // the third action. The comparison is exact, including case.
    for (int i = 0; i < 3; ++i)
        if (champs[1] == NomsActions[i]) {
            p.ConfigInstallationServiceNT.Action = TypeGenreActionInstallationHebergee(i);
            connue = true;
        }
    if (!connue)
        throw Exception(ApplicationInstallationHebergee_RS_ParametreIncorrect());
    p.ConfigInstallationServiceNT.GUID = champs[2];
    p.ConfigAdministrationDistance.AdresseEcoute = champs[3];
    p.ConfigAdministrationDistance.PortEcoute = champs[4];
    return p;
}

TypeParamInstallationHebergee TypeParamInstallationHebergee::ParDefaut()
{
    TypeParamInstallationHebergee p;
    p.ConfigInstallationServiceNT.Action = TypeGenreActionInstallationHebergee::GAIH_Installation;
    p.ConfigAdministrationDistance.AdresseEcoute = QStringLiteral("localhost");
    p.ConfigAdministrationDistance.PortEcoute = QStringLiteral("8081");
    return p;
}

// Only an empty text takes the defaults. A text that does not read raises from the initialiser
// list, so no object exists and Initialiser is not reached.
TApplicationInstallationHebergee::TApplicationInstallationHebergee(
    const QString& AParametres, const QString& ARepertoireDonnees,
    const Ref<IParametresServicesNT>& AParametresServicesNT, const Ref<IInformationApplication>& AInformation)
    : FParametres(AParametres.isEmpty() ? TypeParamInstallationHebergee::ParDefaut()
                                        : TypeParamInstallationHebergee::DepuisTexte(AParametres)),
      FInformation(AInformation), FRepertoireDonnees(ARepertoireDonnees), FParametresServicesNT(AParametresServicesNT)
{}

Ref<IInformationApplication> TApplicationInstallationHebergee::GetInformationApplication()
{
    // The data folder given to the constructor is put in place at each call, before the caller can
    // ask the object for a path.
    if (FInformation)
        FInformation->SetRepertoireDonnees(FRepertoireDonnees);
    return FInformation;
}

namespace {
// A failure with no code of its own ends the process with the start's failure code.
template <class F>
void AvecCodeEchec(F AEtape)
{
    try {
        AEtape();
    } catch (...) {
        // A step that already chose its code keeps it: the refusal for want of rights sets 77 and
        // then raises, and 77 stays. Only a code still at 0 is replaced, and the exception goes on
        // to the caller either way.
        if (CodeSortieProcessus() == 0)
            DefinirCodeSortieProcessus(CodeSortieEchecDemarrage);
        throw;
    }
}
} // namespace

void TApplicationInstallationHebergee::Initialiser()
{
    AvecCodeEchec([this] { InitialiserMode(); });
}

void TApplicationInstallationHebergee::Demarrer()
{
    AvecCodeEchec([this] { DemarrerMode(); });
}

void TApplicationInstallationHebergee::InitialiserMode()
{
    // No window in this mode: its messages go to the standard error.
    if (!TSingletonDictionnaireExtensions::GetExtension(IPileGestionMessageSimple::IID)) {
        // Registered ahead of the base set-up, so that its messages already have somewhere to go.
        // A stack that is already registered is left in place.
        Ref<IGestionMessageSimple> console = CreerRef<TGestionMessageSimpleConsole>();
        TSingletonDictionnaireExtensions::AjouterExtension(
            IPileGestionMessageSimple::IID,
            Ref<IPileGestionMessageSimple>(CreerRef<TPileGestionMessageSimple>(console.get())));
    }
    TApplicationTramontis::Initialiser();
    TSingletonDictionnaireExtensions::AjouterExtension(IParametresServicesNT::IID, FParametresServicesNT);
    TSingletonDictionnaireExtensions::AjouterExtension(
        IPersistanceParametresApplicatif::IID,
        Ref<IPersistanceParametresApplicatif>(
            CreerRef<TPersistanceParametresApplicatif>(FInformation, Ref<IRecuperateurConfiguration>())));
    // Built over the persistence registered just above, which is looked up as mandatory: swapping
    // the two steps would make the lookup fail.
    TSingletonDictionnaireExtensions::AjouterExtension(
        IGestionParametresServiceWebAdmin::IID,
        Ref<IGestionParametresServiceWebAdmin>(CreerRef<TParametresServiceWebAdmin>(
            GetExtensionObligatoire<IPersistanceParametresApplicatif>("IPersistanceParametresApplicatif"))));
}

void TApplicationInstallationHebergee::DemarrerMode()
{
    TApplicationTramontis::Demarrer();
    // The effective user counts, not the one who started the process. The test stands before the
    // settings and the service manager are touched, so a refusal changes neither.
    if (::geteuid() != 0) {
        DefinirCodeSortieProcessus(CodeSortieSansDroitsAdministrateur);
        throw Exception(ApplicationInstallationHebergee_RS_AdministrateurRequis());
    }
    const TypeConfigAdministrationDistance& administration = FParametres.ConfigAdministrationDistance;
    // An empty port leaves the web administration settings as they are. Otherwise they are written
    // whatever the action, a removal or GAIH_Aucune included.
    if (!administration.PortEcoute.isEmpty()) {
        Ref<IGestionParametresServiceWebAdmin> web =
            GetExtensionObligatoire<IGestionParametresServiceWebAdmin>("IGestionParametresServiceWebAdmin");
        // A port that is no port refuses the whole installation before anything is written.
        web->SetPortTcp(administration.PortEcoute);
        // The administration listens where the installation says, not on every interface.
        web->SetAdresseEcoute(administration.AdresseEcoute);
        web->SetAdministrable(true);
    }
    const QString nom = FParametresServicesNT->GetNomService();
    switch (FParametres.ConfigInstallationServiceNT.Action) {
    case TypeGenreActionInstallationHebergee::GAIH_Installation:
        // A service that could not be installed is said, and the exit code tells the caller.
        if (!TServiceControlManager::InstallerServiceNT(
                nom, FParametresServicesNT->GetTitre(), FParametresServicesNT->GetDependances(),
                FParametresServicesNT->GetGroupe(), FParametresServicesNT->GetParametres(),
                FParametresServicesNT->GetDescription())) {
            // The code is set before the exception so that AvecCodeEchec finds it other than 0 and
            // keeps it.
            DefinirCodeSortieProcessus(CodeSortieEchecInstallation);
            throw Exception(Format(ApplicationInstallationHebergee_RS_InstallationImpossible_S(), {nom}));
        }
        break;
    case TypeGenreActionInstallationHebergee::GAIH_Desinstallation:
        if (!TServiceControlManager::DesinstallerServiceNT(nom)) {
            DefinirCodeSortieProcessus(CodeSortieEchecInstallation);
            throw Exception(Format(ApplicationInstallationHebergee_RS_DesinstallationImpossible_S(), {nom}));
        }
        break;
    case TypeGenreActionInstallationHebergee::GAIH_Aucune: break;
    }
    // Reached only when the action succeeded or there was none, since the failures above leave by
    // exception.
    if (TApplication* application = Application())
        application->Terminate();
}

void TApplicationInstallationHebergee::Finaliser()
{
    // The base stop comes last, once this mode's own interfaces are out of the dictionary.
    for (const TGUID& iid : {IPersistanceParametresApplicatif::IID, IGestionParametresServiceWebAdmin::IID,
                             IParametresServicesNT::IID, IPileGestionMessageSimple::IID})
        RetirerInterface(iid);
    TApplicationTramontis::Finaliser();
}

} // namespace orv
