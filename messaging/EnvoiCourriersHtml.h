#pragma once
// A batch of HTML messages sent over one SMTP session: numbered boundaries and Message-IDs, one
// date for all, the optional backup copy, successes and failures counted in a result. Per-
// message failures never stop the batch; a session failure (connection, TLS, authentication,
// interruption) ends it and keeps the counts under its error.

#include "foundation/EnsembleString.h"
#include "foundation/I_AttenteRetourAsynchrone.h"
#include "foundation/I_Progression.h"
#include "messaging/CourrierHtml.h"
#include "messaging/ParametresInternet.h"
#include "messaging/SessionTLS.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/Resultat.h"

#include <functional>
#include <vector>

namespace orv {

class TClientSmtp;
class TCustomTraceur;

ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_Reentrance, u"Erreur interne (réentrance)")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_AucunCourrier, u"Il n'y a aucun courrier électronique à envoyer.")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_AucunEnvoye, u"Aucun courrier électronique n'a été envoyé")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_UnEnvoye, u"Le courrier électronique a été envoyé avec succès.")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_TousEnvoyes_D, u"Les %d courriers électroniques ont été envoyés avec succès.")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_UnSurEnvoye_D, u"Un courrier électronique sur %d a été envoyé avec succès.")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_PlusieursSurEnvoyes_DD,
                   u"%0:d courriers électroniques sur %1:d ont été envoyés avec succès.")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_UnSurEchoue_D, u"Un courrier électronique sur %d n'a pas pu être envoyé.")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_PlusieursSurEchoues_DD,
                   u"%0:d courriers électroniques sur %1:d n'ont pas pu être envoyés.")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_UnEchoue, u"Le courrier électronique n'a pas pu être envoyé.")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_AucunSurEnvoye_D, u"Aucun courrier électronique sur %d n'a pu être envoyé.")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_DestinataireConcerne_S, u"Le destinataire concerné est %s.")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_DestinatairesConcernes, u"Les destinataires concernés sont :")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_DestinatairesRefuses,
                   u"Le serveur a refusé ces destinataires, les autres ont reçu le courrier :")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_ConnexionPerdue_S,
                   u"La connexion au serveur SMTP a été perdue et n'a pas pu être rétablie, l'envoi est arrêté : %s")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_NonEnvoyeArret, u"Non envoyé : l'envoi a été arrêté.")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_CopiesEchouees_D,
                   u"La copie de sauvegarde de %d courrier(s) électronique(s) n'a pas pu être envoyée.")
ORV_RESOURCESTRING(EnvoiCourriersHtml_RS_CopiesRefusees,
                   u"Ces adresses de copie de sauvegarde ont été refusées, les autres ont reçu la copie :")

class TResultatEnvoiCourriersHtml : public TResultat
{
    ORV_CLASSE(TResultatEnvoiCourriersHtml, TResultat)
public:
    explicit TResultatEnvoiCourriersHtml(bool AAutoLiberation = true) : TResultat(AAutoLiberation) {}

    void AjouterSucces() { ++FNbEnvoyes; }
    // One more failure: its text becomes an error sub-result, its recipients join the set.
    void AjouterEchec(const QString& AMessage, const QStringList& ADestinataires);
    // A backup copy that did not leave: the message itself stays counted as sent, but the user
    // is told that his mailbox misses a copy.
    void AjouterEchecCopie(const QString& AMessage);
    // Recipients the server refused in a message the others received (each with its answer).
    void AjouterDestinatairesRefuses(const QStringList& ARefuses);
    // Backup-copy addresses refused in a copy the others received (each with its answer).
    void AjouterCopiesRefusees(const QStringList& ARefusees);

    QString GetMessage() override;
    bool EstErreur() override { return FNbEchecs > 0 || !FDestinatairesRefuses.isEmpty(); }
    const QStringList& CopiesRefusees() const { return FCopiesRefusees; }

    int32_t NbEnvoyes() const { return FNbEnvoyes; }
    int32_t NbEchecs() const { return FNbEchecs; }
    int32_t NbCopiesEchouees() const { return FNbCopiesEchouees; }
    const TypeEnsembleString& DestinatairesEchoues() const { return FDestinatairesEchoues; }
    const QStringList& DestinatairesRefuses() const { return FDestinatairesRefuses; }

private:
    int32_t FNbEnvoyes = 0;
    int32_t FNbEchecs = 0;
    int32_t FNbCopiesEchouees = 0;
    TypeEnsembleString FDestinatairesEchoues;
    QStringList FDestinatairesRefuses;
    // Why each backup copy did not leave, and the copy addresses refused one by one.
    QStringList FEchecsCopies;
    QStringList FCopiesRefusees;
};

class TEnvoiCourriersHtml
{
public:
    TEnvoiCourriersHtml(const QString& ANomGeneriqueProduit, const QString& ANomProduitEtVersion);
    ~TEnvoiCourriersHtml();
    TEnvoiCourriersHtml(const TEnvoiCourriersHtml&) = delete;
    TEnvoiCourriersHtml& operator=(const TEnvoiCourriersHtml&) = delete;

    // A new message of the batch, owned by it.
    TCourrierHtml* NouveauCourrier();
    TCourrierHtml* GetCourriersHtml(int AIndice) const { return FCourriers.at(size_t(AIndice)).get(); }
    int GetNombreCourriersHtml() const { return int(FCourriers.size()); }

    // Sends the whole batch once and empties it.
    Ref<IResultat> EnvoyerTout(const TypeParametresSmtp& AParametres, IAttenteRetourAsynchrone* AAttente,
                               TCustomTraceur* ATraceur);
    // With the stored settings, completed by the dialog when needed (EAbort when cancelled).
    Ref<IResultat> EnvoyerTout();
    static bool EnvoyerUnEMailIsole(const QString& ANomGeneriqueProduit, const QString& ANomProduitEtVersion,
                                    const QString& ADestinataire, const QString& AObjet, const QString& ACorps,
                                    const TypeParametresSmtp& AParametres, IAttenteRetourAsynchrone* AAttente,
                                    TCustomTraceur* ATraceur);
    // Ends the batch being sent with EAbort; nothing when none is.
    void Interrompre();

    Ref<IProgression> Progression;
    // Given to the SMTP client for its recipients outside the internal domains.
    std::function<bool(const QString&)> ConfirmerDestinataire;
    // Settings of the TLS session (authorities, client certificates).
    TypeOptionsTLS OptionsTLS;

    const QString& PartieVariable() const { return FPartieVariable; }
    const QString& SuffixeMessageId() const { return FSuffixeMessageId; }

private:
    std::vector<TObjetPossede<TCourrierHtml>> FCourriers;
    QString FPartieVariable;
    QString FNomMailer;
    QString FSuffixeMessageId;
    TClientSmtp* FClientSmtp = nullptr;
};

} // namespace orv
