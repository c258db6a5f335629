/*
 * Builds requests for the system configuration tool, writes and reads them as text, and passes
 * them to the tool's screens. From inside another program, a service or folder-rights request goes
 * through AfficherConfigAdminWindows, which answers false when no screen is registered. When the
 * tool is the whole program, TApplicationConfigAdminWindows parses the request from its argument
 * during set-up, raises if the screens are missing, and opens the form itself. Its three flags
 * record what set-up achieved, so that Finaliser undoes just those steps.
 */
#include "controller/ConfigAdminWindows.h"

#include "controller/ApplicationInstallationHebergee.h"
#include "controller/ApplicationOV.h"
#include "controller/I_EcransControleur.h"
#include "foundation/GestionMessageSimple.h"
#include "platform/app/Application.h"
#include "platform/text/Format.h"

namespace orv {

namespace {

const QString EnteteCAW1 = QStringLiteral("CAW1");

// Indexed by the numeric value of TypeGenreActionServiceWindows, so the order here must follow the
// enum's. These names travel in the text: renaming one makes requests written earlier unreadable.
const QString NomsActionsServiceWindows[] = {
    QStringLiteral("GASW_Aucune"),      QStringLiteral("GASW_Creation"),
    QStringLiteral("GASW_Suppression"), QStringLiteral("GASW_SuppressionServicesWindowsTramontis"),
    QStringLiteral("GASW_Demarrage"),   QStringLiteral("GASW_Arret")};

[[noreturn]] void RefuserParametreCAW1()
{
    throw Exception(ApplicationInstallationHebergee_RS_ParametreIncorrect());
}

// Common base of the creation and deletion requests, which differ only by AAction. Affichages
// keeps its default 0, so the request asks for no page of the tool and carries only the service
// action; CritereTitre stays empty because the service is designated by Identifiant.
TypeParamConfigAdminWindows ParamServiceWindows(TypeGenreActionServiceWindows AAction,
                                                IParametresServicesNT& AParametres, const QString& ANomApplication,
                                                bool ASilencieux)
{
    TypeParamConfigAdminWindows p;
    p.Titre = ConfigAdminWindows_RS_GestionServices();
    p.ModeSilencieux = ASilencieux;
    p.ServiceWindows.Action = AAction;
    p.ServiceWindows.NomApplication = ANomApplication;
    p.ServiceWindows.Identifiant = AParametres.GetNomService();
    p.ServiceWindows.Titre = AParametres.GetTitre();
    p.ServiceWindows.Description = AParametres.GetDescription();
    p.ServiceWindows.LigneDeCommande = AParametres.GetParametres();
    p.ServiceWindows.Groupe = AParametres.GetGroupe();
    p.ServiceWindows.Dependances = AParametres.GetDependances();
    return p;
}

} // namespace

bool LireBooleenConfigAdminWindows(const QString& ATexte)
{
    // The number is tried first, with surrounding spaces dropped: "-1" and " 2 " give true, "0"
    // gives false. Text that is not a whole number, or is too large for 64 bits, leaves the flag
    // false and falls through to the words; an empty text matches neither word and raises.
    bool nombre = false;
    const qlonglong valeur = ATexte.trimmed().toLongLong(&nombre);
    if (nombre)
        return valeur != 0;
    if (ATexte.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (ATexte.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw Exception(Format(ConfigAdminWindows_RS_PasBooleen_S(), {ATexte}));
}

QString NomActionServiceWindows(TypeGenreActionServiceWindows AAction)
{
    return NomsActionsServiceWindows[int(AAction)];
}

TypeParamConfigAdminWindows::operator QString() const
{
    const TypeParamGestionServiceWindows& s = ServiceWindows;
    // The order of the fields is the format: DepuisTexte reads them back by position, 0 to 15.
    // True is written "-1", which the Boolean reader accepts as non-zero, and the page set as two
    // hexadecimal digits, so all three pages give "07". The dependencies are encoded as a nested
    // list to fill a single field whatever their number.
    return EcrireListeChamps({EnteteCAW1, ModeSilencieux ? QStringLiteral("-1") : QStringLiteral("0"),
                              QStringLiteral("%1").arg(Affichages, 2, 16, QLatin1Char('0')).toUpper(), Titre,
                              DossierConfig, UrlAReserver, FiltreReservations, NomActionServiceWindows(s.Action),
                              s.NomApplication, s.Identifiant, s.Titre, s.Description, s.LigneDeCommande, s.Groupe,
                              s.CritereTitre, EcrireListeChamps(s.Dependances)});
}

TypeParamConfigAdminWindows TypeParamConfigAdminWindows::DepuisTexte(const QString& ATexte)
{
    const QStringList champs = LireListeChamps(ATexte);
    // The count is tested first: it makes champs[0] and every fixed index below, up to 15, valid.
    if (champs.size() != 16 || champs[0] != EnteteCAW1)
        RefuserParametreCAW1();
    TypeParamConfigAdminWindows p;
    p.ModeSilencieux = LireBooleenConfigAdminWindows(champs[1]);
    bool hexa = false;
    // Read into a wide integer and checked before narrowing to the one-byte set. Cast first, "107"
    // (263) would be cut down to 7 and pass for all three pages; here it is refused, as is text
    // that is not hexadecimal.
    const uint affichages = champs[2].toUInt(&hexa, 16);
    if (!hexa || affichages > TousAffichagesConfigAdminWindows)
        RefuserParametreCAW1();
    p.Affichages = TypeAffichagesConfigAdminWindows(affichages);
    p.Titre = champs[3];
    p.DossierConfig = champs[4];
    p.UrlAReserver = champs[5];
    p.FiltreReservations = champs[6];
    // An action this program does not know would leave the tool guessing what to do.
    bool connue = false;
    for (int i = 0; i < int(std::size(NomsActionsServiceWindows)); ++i)
        if (champs[7] == NomsActionsServiceWindows[i]) {
            // The position in the table is the enum's value: "GASW_Suppression" is found at 2 and
            // becomes action 2. The comparison is exact, case included.
            p.ServiceWindows.Action = TypeGenreActionServiceWindows(i);
            connue = true;
        }
    if (!connue)
        RefuserParametreCAW1();
    TypeParamGestionServiceWindows& s = p.ServiceWindows;
    s.NomApplication = champs[8];
    s.Identifiant = champs[9];
    s.Titre = champs[10];
    s.Description = champs[11];
    s.LigneDeCommande = champs[12];
    s.Groupe = champs[13];
    s.CritereTitre = champs[14];
    s.Dependances = LireListeChamps(champs[15]);
    return p;
}

// True means that the request was handed to the screens, not that the action asked for succeeded.
// The callers below pass a null parent.
bool AfficherConfigAdminWindows(QWidget* AParent, const TypeParamConfigAdminWindows& AParam)
{
    const Ref<IConfigAdminWindowsEcrans> ecrans = GetConfigAdminWindowsEcrans();
    if (!ecrans)
        return false;
    ecrans->AfficherConfigAdminWindowsSkinnee(AParent, AParam);
    return true;
}

TypeParamConfigAdminWindows ParamCreationServiceWindows(IParametresServicesNT& AParametres,
                                                        const QString& ANomApplication, bool ASilencieux)
{
    return ParamServiceWindows(TypeGenreActionServiceWindows::GASW_Creation, AParametres, ANomApplication, ASilencieux);
}

TypeParamConfigAdminWindows ParamSuppressionServiceWindows(IParametresServicesNT& AParametres,
                                                           const QString& ANomApplication, bool ASilencieux)
{
    return ParamServiceWindows(TypeGenreActionServiceWindows::GASW_Suppression, AParametres, ANomApplication,
                               ASilencieux);
}

// Designates services by a title criterion instead of an identifier, so no service parameters are
// needed. ModeSilencieux keeps its default: this request is never silent.
TypeParamConfigAdminWindows ParamSuppressionServicesWindowsTramontis(const QString& ACritereTitre)
{
    TypeParamConfigAdminWindows p;
    p.Titre = ConfigAdminWindows_RS_GestionServices();
    p.ServiceWindows.Action = TypeGenreActionServiceWindows::GASW_SuppressionServicesWindowsTramontis;
    p.ServiceWindows.CritereTitre = ACritereTitre;
    return p;
}

bool CreerServiceWindows(IParametresServicesNT& AParametres, const QString& ANomApplication, bool ASilencieux)
{
    return AfficherConfigAdminWindows(nullptr, ParamCreationServiceWindows(AParametres, ANomApplication, ASilencieux));
}

bool SupprimerServiceWindows(IParametresServicesNT& AParametres, const QString& ANomApplication, bool ASilencieux)
{
    return AfficherConfigAdminWindows(nullptr,
                                      ParamSuppressionServiceWindows(AParametres, ANomApplication, ASilencieux));
}

bool SupprimerServicesWindowsTramontis(const QString& ACritereTitre)
{
    return AfficherConfigAdminWindows(nullptr, ParamSuppressionServicesWindowsTramontis(ACritereTitre));
}

namespace {
// Handler installed by InitialiserUniteConfigAdminWindows and replaced by an empty one at
// finalisation. The request has no page and no service action, only the folder to mend. The
// handler returns nothing, so a program without the tool's screens leaves the folder as it is with
// no error raised here.
void CorrigerDroitsParOutil(const QString& ATitre, const QString& ADossier)
{
    TypeParamConfigAdminWindows param;
    param.Titre = ATitre;
    param.DossierConfig = ADossier;
    AfficherConfigAdminWindows(nullptr, param);
}
} // namespace

void InitialiserUniteConfigAdminWindows()
{
    DefinirCorrectionDroitsDossier(&CorrigerDroitsParOutil);
}

void FinaliserUniteConfigAdminWindows()
{
    DefinirCorrectionDroitsDossier({});
}

// ---- TApplicationConfigAdminWindows

TApplicationConfigAdminWindows::TApplicationConfigAdminWindows(const QString& AParametres)
    : FTexteParametres(AParametres)
{}

void TApplicationConfigAdminWindows::Initialiser()
{
    // A failed start must not end with exit code 0, which would read as success. A non-zero code
    // set earlier is more precise and is kept; the exception then carries on to the caller.
    try {
        InitialiserMode();
    } catch (...) {
        if (CodeSortieProcessus() == 0)
            DefinirCodeSortieProcessus(CodeSortieEchecDemarrage);
        throw;
    }
}

void TApplicationConfigAdminWindows::InitialiserMode()
{
    TApplicationTramontis::Initialiser();
    const Ref<IFabriqueEcransControleur> fabrique = GetFabriqueEcransControleur();
    if (fabrique) {
        fabrique->InitialiserGraphique();
        fabrique->RecenserGestionSkin();
        FGraphique = true;
    } else if (!TSingletonDictionnaireExtensions::GetExtension(IPileGestionMessageSimple::IID)) {
        // Without a screen factory, messages go to the console. This is done only when no message
        // stack is registered yet, and the flag lets Finaliser remove this one without touching a
        // stack that belongs to someone else.
        Ref<IGestionMessageSimple> console = CreerRef<TGestionMessageSimpleConsole>();
        TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID,
                                                           CreerRef<TPileGestionMessageSimple>(console.get()));
        FPileEnregistree = true;
    }
    // With no request text the tool opens on all its pages, titled with the executable's name.
    // Otherwise the text decides everything, and a malformed one raises before any form is opened.
    if (FTexteParametres.isEmpty()) {
        FParam = {};
        FParam.Affichages = TousAffichagesConfigAdminWindows;
        FParam.Titre = GetNomExecutable();
    } else {
        FParam = TypeParamConfigAdminWindows::DepuisTexte(FTexteParametres);
    }
    const Ref<IConfigAdminWindowsEcrans> ecrans = GetConfigAdminWindowsEcrans();
    if (!ecrans)
        throw Exception(ConfigAdminWindows_RS_OutilIndisponible());
    // Set before the form is opened, so that Finaliser still asks the screens to close it if the
    // opening raises halfway.
    FFicheOuverte = true;
    // The form is the whole screen here: no main window will let the held boxes out later, and a
    // request's outcome must be seen, not only written.
    if (fabrique)
        fabrique->AfficherMessagesEnAttente();
    // A request worth no window has shown its messages already: the program ends quietly.
    if (!ecrans->OuvrirFicheConfigAdminWindows(FParam))
        if (TApplication* application = TApplication::Instance())
            application->Terminate();
}

// Undoes set-up from the last step to the first: the form goes while the graphics are still up,
// and the base class is finalised last. Each flag is cleared before its step, so a second call
// does not repeat it. The registry is asked again for each interface, since it may no longer be
// there.
void TApplicationConfigAdminWindows::Finaliser()
{
    if (FFicheOuverte) {
        FFicheOuverte = false;
        if (const Ref<IConfigAdminWindowsEcrans> ecrans = GetConfigAdminWindowsEcrans())
            ecrans->FermerFicheConfigAdminWindows();
    }
    if (FGraphique) {
        FGraphique = false;
        if (const Ref<IFabriqueEcransControleur> fabrique = GetFabriqueEcransControleur())
            fabrique->FinaliserGraphique();
    }
    if (FPileEnregistree) {
        FPileEnregistree = false;
        TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID);
    }
    TApplicationTramontis::Finaliser();
}

} // namespace orv
