/*
 * Ties each debug switch to the path and description under which an option set keeps it, and loads
 * the three internal sets at start-up. The base class runs the same list of bindings in two modes:
 * from the variables into the value tree, then, once a file is read, from the tree back into the
 * variables. The debug set is loaded last, since its starting values depend on the library options
 * and its file must have the final say.
 */
#include "serialisation/OptionsInternes.h"

namespace orv {

TypeOptionsDebug OptionsDebug;

void TOptionsWrapperDebug::BindOptions(TypeModeLiaison AMode)
{
    // The live record: a validated binding is seen at once by whoever reads OptionsDebug. With
    // debug on, NumeroCoursDansColonne starts true while its default in d is false, so the set
    // shows it as differing from its default.
    TypeOptionsDebug& o = OptionsDebug;
    // The defaults a set is reset to are always the release ones.
    const TypeOptionsDebug& d = OptionsDebugRelease;
    Bind(QStringLiteral("NumeroCoursDansColonne"), o.NumeroCoursDansColonne, d.NumeroCoursDansColonne,
         QStringLiteral("Active une colonne dans la liste avec le numéro du cours"), AMode);
    Bind(QStringLiteral("NumeroCoursDansBloc"), o.NumeroCoursDansBloc, d.NumeroCoursDansBloc,
         QStringLiteral("Ajoute dans chaque bloc le numéro du cours"), AMode);
    Bind(QStringLiteral("NumeroCoursDansFicheCours"), o.NumeroCoursDansFicheCours, d.NumeroCoursDansFicheCours,
         QStringLiteral("Ajoute le numéro du cours et la place du gabarit dans le titre de la fiche cours"), AMode);
    Bind(QStringLiteral("NumeroMemoCours"), o.NumeroMemoCours, d.NumeroMemoCours,
         QStringLiteral("Affiche le numéro article du mémo cours dans la cellule mémo avant le mémo"), AMode);
    Bind(QStringLiteral("AvecDemandeReservation"), o.AvecDemandeReservation, d.AvecDemandeReservation,
         QStringLiteral("Affiche l'onglet demande de réservation en monoposte"), AMode);
    Bind(QStringLiteral("AvecPanneauLumineux"), o.AvecPanneauLumineux, d.AvecPanneauLumineux,
         QStringLiteral("Affiche l'onglet panneau lumineux en monoposte"), AMode);
    Bind(QStringLiteral("PageDebogageServiceWeb"), o.PageDebogageServiceWeb, d.PageDebogageServiceWeb,
         QStringLiteral("Active ou désactive la page de débogage du service web sous /debug"), AMode);
    Bind(QStringLiteral("NumeroOrdrePeriodeVisible"), o.NumeroOrdrePeriodeVisible, d.NumeroOrdrePeriodeVisible,
         QStringLiteral("Affiche ou non le numero d'ordre des periodes dans la liste de calendriers"), AMode);
    Bind(QStringLiteral("ColonneOrdreServiceNotationVisible"), o.ColonneOrdreServiceNotationVisible,
         d.ColonneOrdreServiceNotationVisible,
         QStringLiteral("Ajoute une colonne dans la liste des services de notation indiquant le numero d'ordre"),
         AMode);
    // The path, not the field name, is the key looked up in the value tree. Changing this text
    // would leave a value saved under the old path without effect.
    Bind(QStringLiteral("Espace mobile appariteur"), o.EspaceMobileAppariteur, d.EspaceMobileAppariteur,
         QStringLiteral("Activer l'espace mobile appariteur"), AMode);
    Bind(QStringLiteral("Tracer pose cours"), o.TracerPoseCours, d.TracerPoseCours,
         QStringLiteral("Tracer dans le journal la pose des cours (sauf simulation). Ralentit."), AMode);
    Bind(
        QStringLiteral("GenrationPourHebergementAvecMessage"), o.GenrationPourHebergementAvecMessage,
        d.GenrationPourHebergementAvecMessage,
        QStringLiteral("Affiche un message de compte rendu à la fin de la génération des fichiers pour l'hébergement."),
        AMode);
    Bind(QStringLiteral("GrillesHebdoSynchronisentGabarit"), o.GrillesHebdoSynchronisentGabarit,
         d.GrillesHebdoSynchronisentGabarit,
         QStringLiteral("Propose allumage des séances sur cours mobiles grille hebdo"), AMode);
    // The variable's C++ type picks the overload of Bind: int32_t from here on, bool above.
    Bind(QStringLiteral("Timeout résoluteur intégré"), o.TimeoutResoluteurIntegre, d.TimeoutResoluteurIntegre,
         QStringLiteral("Timeout pour le résoluteur intégré au placement auto"), AMode);
    Bind(QStringLiteral("Max semaines résoluteur express : cumulables"), o.MaxSemainesResoluteurCumulables,
         d.MaxSemainesResoluteurCumulables,
         QStringLiteral("Max nb semaines pour lancer résoluteur passe 1 (non intégré) sur un cumulable"), AMode);
    Bind(QStringLiteral("Max semaines résoluteur express : variables"), o.MaxSemainesResoluteurVariables,
         d.MaxSemainesResoluteurVariables,
         QStringLiteral("Max nb semaines pour lancer résoluteur passe 1 (non intégré) sur un variable"), AMode);
}

void ChargerOptionsInternes()
{
    // The answers are ignored: without a file, or with a refused one, the variables keep the
    // values they had.
    TOptionsWrapper::ChargerDepuisFichier<TOptionsWrapperLibrairies>();
    TOptionsWrapper::ChargerDepuisFichier<TOptionsWrapperCommunProduits>();
    // Must stand between the library load and the debug load: earlier, debug would not yet reflect
    // the library file; later, this copy would overwrite what the debug file set. With debug on
    // and a file holding only a timeout of 60, NumeroCoursDansColonne stays true and the timeout
    // goes from 180 to 60.
    OptionsDebug = OptionsLibrairies.debug ? OptionsDebugDebug : OptionsDebugRelease;
    TOptionsWrapper::ChargerDepuisFichier<TOptionsWrapperDebug>();
}

} // namespace orv
