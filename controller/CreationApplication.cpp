/*
 * Checks the command line and creates the application object for the mode it asks for.
 * AnalyserLigneCommande only judges the arguments and reports help or an error; CreerApplication
 * looks at the first argument alone to choose the mode and does not repeat that check.
 */
#include "controller/CreationApplication.h"

#include "controller/ApplicationControleur.h"
#include "controller/ApplicationInstallationHebergee.h"
#include "controller/ConfigAdminWindows.h"
#include "controller/InformationApplicationOV.h"
#include "platform/text/Format.h"

namespace orv {

namespace {

bool EstCommutateur(const QString& AMot, QLatin1String ANom, Qt::CaseSensitivity ACasse = Qt::CaseSensitive)
{
    return (AMot.startsWith(QLatin1Char('-')) || AMot.startsWith(QLatin1Char('/'))) &&
           QStringView(AMot).mid(1).compare(ANom, ACasse) == 0;
}

TypeAnalyseLigneCommande ErreurLigneCommande(const QString& AMessage)
{
    return {TypeDemandeLigneCommande::DLC_Erreur, AMessage};
}

} // namespace

TypeAnalyseLigneCommande AnalyserLigneCommande(const QStringList& AArguments)
{
    // The search starts at 1 to skip the program's name. Arguments from "--" onwards are not
    // examined.
    qsizetype fin = AArguments.indexOf(QStringLiteral("--"), 1);
    if (fin < 0)
        fin = AArguments.size();
    qsizetype i = 1;
    if (i < fin && (AArguments[i] == QString::fromUtf16(MotCleConfigAdminWindows) ||
                    AArguments[i] == QString::fromUtf16(MotCleInstallationHebergee)))
        i += 2; // the parameter text is read by the mode itself
    TypeAnalyseLigneCommande analyse;
    for (; i < fin; ++i) {
        const QString& mot = AArguments[i];
        if (mot == QLatin1String("--help"))
            analyse.Demande = TypeDemandeLigneCommande::DLC_Aide;
        // The service runner finds its switch in any case; so does this reading.
        else if (EstCommutateur(mot, QLatin1String("svc"), Qt::CaseInsensitive))
            continue;
        else if (EstCommutateur(mot, QLatin1String("Port")) || EstCommutateur(mot, QLatin1String("autologin"))) {
            // Steps onto the switch's value, which is not checked here; the loop then moves past
            // it. "-Port 8080" passes, while "-Port" at the end, or just before "--", is reported
            // as a missing value.
            if (++i >= fin)
                return ErreurLigneCommande(Format(CreationApplication_RS_ValeurManquante_S(), {mot}));
        } else
            return ErreurLigneCommande(Format(CreationApplication_RS_ArgumentInconnu_S(), {mot}));
    }
    return analyse;
}

TApplicationTramontis* CreerApplication(const QStringList& AArguments)
{
    // value() gives an empty string for an absent argument: no first argument leads to the
    // controller, and the configuration mode without a second one opens on all its pages.
    const QString premier = AArguments.value(1);
    TApplicationTramontis* application = nullptr;
    if (premier == QString::fromUtf16(MotCleConfigAdminWindows)) {
        application = Creer<TApplicationConfigAdminWindows>(AArguments.value(2));
    } else if (premier == QString::fromUtf16(MotCleInstallationHebergee)) {
        Ref<IInformationApplication> information = CreerInformationApplicationControleur(false);
        Ref<IParametresServicesNT> parametres = CreerParametresServicesNTControleur(*information);
        application = Creer<TApplicationInstallationHebergee>(AArguments.value(2), information->GetRepertoireDonnees(),
                                                              parametres, information);
    } else {
        application = Creer<TApplicationControleur>();
    }
    TInstanceApplicationTramontis::DefinirApplication(application);
    return TInstanceApplicationTramontis::ApplicationCourante();
}

} // namespace orv
