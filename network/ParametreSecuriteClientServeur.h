#pragma once
// The administrator's security settings of the server, applied to the black list and to the
// presence-request limiter. They travel as one text, the security parameter text: items ended
// by ";", the first "version 1.0", then items whose fields are separated by ":":
//     NiveauSecurite:<1 to 4>
//     BOOLEAN:<name>:<integer, 0 for false>
//     IP:<first address>:<last address>:<category>:<forbidden category>
// read up to the first empty item. The text and two modes are kept in the application
// parameter file. The object also appends, at regular intervals, a daily HTML log of the
// saturation moments and of the black list.
//
// A text is checked whole before anything of it is kept: one that does not follow the grammar
// is refused with the reason, and the settings in force stay as they were, in memory and in the
// file.

#include "foundation/ObjetInterfacable.h"
#include "network/I_AdminParametresSecuriteClientServeur.h"
#include "network/I_FournisseurLogStatistiques.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/PersistanceParametresApplicatif.h"

#include <QString>

#include <cstdint>
#include <memory>

class QTimer;

namespace orv {

class TClassBlackListageClientServeur;
class TClassLimitationDemandeDePresence;

ORV_RESOURCESTRING(ParametreSecuriteClientServeur_RS_VersionRefusee_S,
                   u"Paramètres de sécurité refusés : le premier élément \"%s\" n'est pas \"version 1.0\"")
ORV_RESOURCESTRING(
    ParametreSecuriteClientServeur_RS_EntierRefuse_SS,
    u"Paramètres de sécurité refusés : dans l'élément \"%s\", ''%s'' n'est pas une valeur entière valide")
ORV_RESOURCESTRING(ParametreSecuriteClientServeur_RS_AdresseRefusee_SS,
                   u"Paramètres de sécurité refusés : dans l'élément \"%s\", la chaîne %s n'est pas une adresse valide")
ORV_RESOURCESTRING(ParametreSecuriteClientServeur_RS_NiveauRefuse_D,
                   u"Le niveau de sécurité %d n'est pas compris entre 1 et 4")
ORV_RESOURCESTRING(
    ParametreSecuriteClientServeur_RS_DossierDonneesInconnu,
    u"Le dossier des données de l'application est inconnu : le journal des connexions ne peut pas être écrit")
ORV_RESOURCESTRING(ParametreSecuriteClientServeur_RS_SuiviConnexions_S, u"Suivi des connexions du %s<BR><BR>")
ORV_RESOURCESTRING(ParametreSecuriteClientServeur_RS_AdressesConnectees, u"Adresses IP connectées")
ORV_RESOURCESTRING(ParametreSecuriteClientServeur_RS_PostesIdentifies, u"Postes connectés identifiés")

// A security parameter text that does not follow the grammar, or a level out of its range.
ORV_EXCEPTION(EParametreSecuriteInvalide, Exception)

class TParametreSecuriteClientServeur : public TObjetInterfacable,
                                        public IAdminParametresSecuriteClientServeur,
                                        public IFournisseurLogStatistiques
{
    ORV_CLASSE(TParametreSecuriteClientServeur, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAdminParametresSecuriteClientServeur, IFournisseurLogStatistiques)
public:
    static constexpr int32_t NiveauMinimum = 1;
    static constexpr int32_t NiveauMaximum = 4;
    static constexpr int IntervalleJournal = 1800000;      // ms
    static constexpr int IntervalleJournalStrict = 600000; // ms, at the strictest level

    // Not freed at zero references: its owner frees it. The section of the parameter file
    // (APersistance may be nil: nothing is then read or saved) is read at once.
    // AMalusConnexionReduit: a failed connection costs 1 point instead of the level's malus.
    TParametreSecuriteClientServeur(const Ref<IPersistanceParametresApplicatif>& APersistance,
                                    bool AMalusConnexionReduit);
    ~TParametreSecuriteClientServeur() override;

    // Neither is owned; both outlive this object or are detached (nil) first. The level in
    // force is applied to them at once.
    void SetBlackListageEtLimitation(TClassBlackListageClientServeur* ABlackListage,
                                     TClassLimitationDemandeDePresence* ALimitation);
    // Reads the section again and applies its text (a stored text that does not follow the
    // grammar is left in the file, traced, and the settings in force stay).
    void Charger();
    void ActualiserTimerJournal();
    void AppliquerParametresBlackListage();
    void AppliquerParametresLimitation();

    // Raises EParametreSecuriteInvalide with the reason when the text does not follow the
    // grammar; changes nothing.
    static void VerifierTousParametres(const QString& ATexte);
    // The text with only the characters a security parameter text is made of: letters and
    // digits, ".", ";", ":", "_" and the blank. Anything that could be markup goes; a text
    // that needed it does not follow the grammar anyway.
    static QString FiltrerContreInjection(const QString& ATexte);

    // IAdminParametresSecuriteClientServeur
    QString GetTousParametres() override { return FTousParametres; }
    QString GetInfosSurveillance() override;
    void SetTousParametres(const QString& ATexte) override;
    bool GetModePasDeBlacklistage() override { return FModePasDeBlacklistage; }
    void SetModePasDeBlacklistage(bool AValeur) override;
    bool GetModeBlacklistageMachine() override { return FModeMachine; }
    void SetModeBlacklistageMachine(bool AValeur) override;
    int32_t GetNiveauSecurite() override { return FNiveauSecurite; }
    // Raises EParametreSecuriteInvalide for a level out of 1 to 4.
    void SetNiveauSecurite(int32_t AValeur) override;

    // IFournisseurLogStatistiques
    QString GetFichierStatistiques() override { return GetFichierLogVeille(); }
    QString GetNomStatistiques() override { return GetNomLog(); }
    QString GetFichierLogVeille();
    QString GetNomLog() const;

    // The log folders under the data folder ("Journaux", then "connexions_controleur" for the
    // controller); relative paths without "..".
    void SetDossierJournaux(const QString& AValeur) { FDossierJournaux = AValeur; }
    void SetSousDossierJournal(const QString& AValeur) { FSousDossierJournal = AValeur; }
    // The log of the day of ADate: <data folder>/<folder>/<sub-folder>/yyyy-mm-dd.log.
    QString GetCheminJournalConnexions(TDateTime ADate);
    // Appends the state of the limiter and of the black list to today's log, which starts with
    // its header. The log and the folders made for it are readable by the owner only and are
    // never reached through a link; a failure raises the file error, nothing written.
    void EcrireJournalConnexions();

    bool GetGererParInterdiction() const { return FGererParInterdiction; }
    bool GetFiltrageDesApplications() const { return FFiltrageDesApplications; }
    bool TimerJournalActif() const;
    int IntervalleTimerJournal() const;

private:
    // The text the object writes for its own settings.
    QString TexteParametresCourants() const;
    void Appliquer(const QString& ATexte, bool AEnregistrer);
    void ChangerModeMachine(bool AValeur);
    void LireParametresXML();
    void EcrireParametresXML();
    QString CheminRelatifJournal(TDateTime ADate) const;

    Ref<IPersistanceParametresApplicatif> FPersistance;
    TClassBlackListageClientServeur* FBlackListage = nullptr;
    TClassLimitationDemandeDePresence* FLimitation = nullptr;
    QString FTousParametres;
    QString FDossierJournaux;
    QString FSousDossierJournal;
    bool FMalusConnexionReduit;
    bool FModePasDeBlacklistage = false;
    bool FModeMachine = false;
    std::unique_ptr<QTimer> FTimerJournal;
    bool FGererParInterdiction = true;
    bool FFiltrageDesApplications = false;
    int32_t FNiveauSecurite = 3;
};

} // namespace orv
