#pragma once
// The client of the maker's SMS gateway: batches of messages, their delivery states, the
// messages of a period and the end date of the establishment's contract. Each exchange is one
// POST of an "ISMS" document passed through the gateway's byte scrambler, whose answer comes
// back scrambled the same way. The scrambler is no protection (the gateway's protocol is plain
// HTTP): its constants are settings that must equal the gateway's, and HTTPS is used when the
// settings ask for it.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"
#include "platform/xml/DomXml.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <sys/types.h>

namespace orv {

ORV_RESOURCESTRING(CryptageSMS_RS_MauvaisFormatFlux, u"Format de flux incorrect.")
ORV_RESOURCESTRING(GestionnaireSMS_RS_NonAutorise,
                   u"Votre établissement ne dispose pas d'un abonnement au service d'envoi de SMS.")
ORV_RESOURCESTRING(GestionnaireSMS_RS_ContratResilie,
                   u"L'abonnement de votre établissement au service d'envoi de SMS a été résilié.")
ORV_RESOURCESTRING(GestionnaireSMS_RS_NonReference, u"Vérifier que votre numéro d'établissement est correctement "
                                                    u"renseigné dans Paramètres > ÉTABLISSEMENT > Identité.")
ORV_RESOURCESTRING(GestionnaireSMS_RS_PasDeReponse, u"Le serveur de SMS ne répond pas.")
ORV_RESOURCESTRING(GestionnaireSMS_RS_Incident,
                   u"Incident sur le Serveur de SMS.\r\nContactez le service d'assistance d'Tramontis.")
ORV_RESOURCESTRING(GestionnaireSMS_RS_Contact_S, u"Veuillez contacter TRAMONTIS au %s.")
ORV_RESOURCESTRING(GestionnaireSMS_RS_ErreurInconnue_SS, u"Erreur inconnue (%s). Le Serveur de SMS a répondu \"%s\".")
ORV_RESOURCESTRING(GestionnaireSMS_RS_AucunSMSEnvoye, u"Aucun SMS envoyé")
ORV_RESOURCESTRING(GestionnaireSMS_RS_AucunSMSAMettreAJour, u"Aucun SMS à mettre à jour")
ORV_RESOURCESTRING(GestionnaireSMS_RS_EnvoiImpossible, u"Envoi impossible")
ORV_RESOURCESTRING(GestionnaireSMS_RS_MiseAJourImpossible, u"Mise à jour impossible")
ORV_RESOURCESTRING(GestionnaireSMS_RS_ErreurCommunication, u"Erreur de communication avec le serveur de SMS")
ORV_RESOURCESTRING(GestionnaireSMS_RS_EchecEnvoi, u"L'envoi des SMS a échoué.")
ORV_RESOURCESTRING(GestionnaireSMS_RS_EchecMiseAJour, u"La mise à jour des SMS a échoué.")
ORV_RESOURCESTRING(GestionnaireSMS_RS_EchecMiseAJourGlobale, u"La remise à jour globale des SMS a échoué.")
ORV_RESOURCESTRING(GestionnaireSMS_RS_Verifiez,
                   u"Vérifiez :\r\n- que cette machine joint le réseau (ping, resolvectl query ou nslookup du "
                   u"serveur de SMS),\r\n- le proxy si vous en utilisez un (variables https_proxy et no_proxy de "
                   u"l'environnement du programme),\r\n- que le pare-feu laisse sortir les connexions HTTPS vers le "
                   u"serveur de SMS.")
ORV_RESOURCESTRING(GestionnaireSMS_RS_StatutHttp_D, u"Le serveur de SMS a répondu par le statut HTTP %d.")
ORV_RESOURCESTRING(GestionnaireSMS_RS_DetailErreur, u"Détail de l'erreur renvoyée :")
ORV_RESOURCESTRING(GestionnaireSMS_RS_Indisponible,
                   u"Cette commande est momentanément indisponible, veuillez réessayer ultérieurement")
ORV_RESOURCESTRING(GestionnaireSMS_RS_VersionInexistante_D, u"Version %d du serveur de SMS inexistante")
ORV_RESOURCESTRING(GestionnaireSMS_RS_TableauPlein_D,
                   u"Le serveur de SMS a répondu plus de messages que la liste ne peut en recevoir (%d).")
ORV_RESOURCESTRING(GestionnaireSMS_RS_ManqueID, u"ID manquant")
ORV_RESOURCESTRING(GestionnaireSMS_RS_ManqueTelephone, u"Numéro de téléphone manquant")
ORV_RESOURCESTRING(GestionnaireSMS_RS_MessageVide, u"Message vide")

class EMauvaisFormat : public Exception
{
    ORV_CLASSE(EMauvaisFormat, Exception)
public:
    EMauvaisFormat() : Exception(CryptageSMS_RS_MauvaisFormatFlux()) {}
};

enum class CodeRetourServeurSMS : uint8_t {
    CRSS_OK = 0,
    CRSS_ClientNonAutorise = 1,
    CRSS_ClientNonReference = 2,
    CRSS_ContratExpire = 3,
    CRSS_ContratResilie = 4,
    CRSS_Erreur = 5
};

struct TypeEnteteSMS
{
    QString NoClient;
    QString NoEtablissement;
    QString Produit;
    uint32_t Version = 0, SousVersion = 0, Release = 0, SousRelease = 0;
    uint32_t IdentUtilConnecte = 0;
    QString NomUtilConnecte;
    QString NomCategorieSMSType;
    QString LibelleSMSType;
    QString IpLocale;
};

struct TypeSMS
{
    QString ID;
    QString Telephone;
    QString MessageSMS;
    int32_t GenreRessourceInt = 0;
    QString GenreRessourceStr;
    QString NomRessource, ClasseCible, NomCible;
    int32_t CodeStatut = 0;
    QString Erreur;
    double Cout = 0;
    QString NomCategorieSMSType, LibelleSMSType;
};

// The callers' table: position 1 is its first element. Its size bounds what an answer may fill.
using TypeTabSMS = std::span<TypeSMS>;
inline constexpr int CapaciteTabSMS = 10000;
// Only this much of a text is sent.
inline constexpr int LongueurMaxSMS = 160;

// Must equal the gateway's.
struct TypeBrouillageSMS
{
    std::array<uint8_t, 4> Marqueur{{'O', 'V', 'S', 'M'}};
    uint16_t Graine = 0x5A3C;
    uint16_t Multiplicateur = 0x6F1D;
    uint16_t Increment = 0x3B27;
};

// The marker followed by the scrambled bytes; the same length as the clear body plus 4.
QByteArray CrypterFluxSMS(const QByteArray& AClair, const TypeBrouillageSMS& ABrouillage);
// Raises EMauvaisFormat for a body shorter than the marker or not beginning with it.
QByteArray DecrypterFluxSMS(const QByteArray& ABrouille, const TypeBrouillageSMS& ABrouillage);

// Where the gateway is and how it is spoken to: the program's settings (the test gateway of the
// internal options takes the host and port's place in test mode).
struct TypeParametresPasserelleSMS
{
    QString NomServeur = QStringLiteral("sms.tramontis.fr");
    uint16_t Port = 80;
    bool Https = false;
    // A PEM file of the authorities trusted for the gateway; empty: the system's.
    QString FichierAutorites;
    TypeBrouillageSMS Brouillage;
    // A larger answer is refused: none of the gateway's answers comes near it.
    int64_t TailleMaxReponse = int64_t(4) << 20;
    // The request and answer traces' folder; empty: "Debug/SMS" of the data folder.
    QString DossierTraces;
    QString TelephoneAssistance = QStringLiteral("04 00 00 00 00");
    QString AdresseAssistance = QStringLiteral("assistance@tramontis.fr");
    int DelaiMs = 30000;
};
// Read at first use from FichierParametresPasserelleSMS when root owns it (ReglagesSysteme.h).
TypeParametresPasserelleSMS& ParametresPasserelleSMS();
inline constexpr char FichierParametresPasserelleSMS[] = "/etc/orventa/sms.conf";
// Names: nomserveur, port, https, fichierautorites, marqueur (4 characters), graine,
// multiplicateur, increment (decimal or 0x hexadecimal), taillemaxreponse, telephoneassistance,
// adresseassistance. False, AParametres untouched, for a file that is not root's alone or holds
// a value out of its range.
bool ChargerParametresPasserelleSMS(const QString& AFichier, TypeParametresPasserelleSMS& AParametres,
                                    uid_t AProprietaire = 0);

// The skin's colours sent to the statistics page, each as the colour value (0x00BBGGRR).
struct TypeCouleursEtatsSMS
{
    uint32_t CouleurLight = 0, CouleurLegere = 0, CouleurClaire = 0, CouleurMoyen1 = 0, CouleurMoyen2 = 0,
             CouleurFoncee = 0, CouleurSombre = 0;
};

class TGestionnaireSMS
{
public:
    // Test mode from the option SMS.ModeTest.
    TGestionnaireSMS();
    explicit TGestionnaireSMS(bool AModeTest);
    virtual ~TGestionnaireSMS() = default;
    TGestionnaireSMS(const TGestionnaireSMS&) = delete;
    TGestionnaireSMS& operator=(const TGestionnaireSMS&) = delete;

    // Never raise: they report through the code, the title and the text.
    bool EnvoyerSMS(const TypeEnteteSMS& AEntete, int ANombreSMS, TypeTabSMS ATabSMS, CodeRetourServeurSMS& ACodeErreur,
                    QString& ATexteErreur, QString& ATitreErreur, QDateTime& ADateFinContrat);
    bool RecupererListeDeSMS(const TypeEnteteSMS& AEntete, int& ANombreSMS, TypeTabSMS ATabSMS,
                             CodeRetourServeurSMS& ACodeErreur, QString& ATexteErreur, QString& ATitreErreur,
                             QDateTime& ADateFinContrat);
    bool RecupererTousLesSMS(const TypeEnteteSMS& AEntete, int& ANombreSMS, TypeTabSMS ATabSMS, const QDate& ADebut,
                             const QDate& AFin, CodeRetourServeurSMS& ACodeErreur, QString& ATexteErreur,
                             QString& ATitreErreur, QDateTime& ADateFinContrat);
    // Communication failures reach the caller.
    bool GetDateEcheance(const TypeEnteteSMS& AEntete, QDateTime& ADateFinContrat, CodeRetourServeurSMS& ACodeErreur,
                         QString& ATexteErreur, QString& ATitreErreur);

    QString URLPourFacture(const QString& ARNE) const;
    QString URLPourEtats(const QString& AProduit, const QString& ANoRef, const QDate& ADebut, const QDate& AFin,
                         int AGenre, int AHauteur, const TypeCouleursEtatsSMS& ACouleurs) const;

    // Checks the answer the document holds.
    bool LaReponseEstOK(CodeRetourServeurSMS& ACodeErreur, QString& ATexteErreur, QDateTime& ADateFinContrat);

    const QString& VersionISMS() const { return FVersionISMS; }
    // The status of the last exchange, kept for the traces: the gateway's protocol ignores it.
    long DernierStatutHttp() const { return FDernierStatut; }
    // The first date "yyyy-mm-dd" of a text, as the gateway writes it in its messages.
    static QDate ExtraireDateContrat(const QString& ATexte);

protected:
    virtual void Initialiser() {}
    virtual void EcrireEntete(const TypeEnteteSMS& AEntete) = 0;
    // Positions APremier to APremier + ANombre - 1; true when at least one message was written.
    virtual bool EcrireRequeteEnvoi(const TypeEnteteSMS& AEntete, int APremier, TypeTabSMS ATabSMS, int ANombre) = 0;
    virtual void EcrireRequeteMaj(int APremier, TypeTabSMS ATabSMS, int ANombre) = 0;
    virtual void EcrireRequeteMajGlobale(const QDate& ADebut, const QDate& AFin) = 0;
    // False when the table's end stopped the reading before every answer was stored.
    virtual bool LireReponseSMS(int& APosition, TypeTabSMS ATabSMS) = 0;
    virtual bool VersionReponseAcceptee(const QString& AVersion) const = 0;

    void EcrireEnteteCommun(const TypeEnteteSMS& AEntete, bool AVersion30);
    QString UrlDeBase() const;

    TDocumentXml FXMLDoc;
    bool FDocumentActif = false;
    bool FModeTest = false;
    QString FVersionISMS;
    QString FRequeteEnvoiSMS, FRequeteMajSMS, FRequeteMajGlobaleSMS, FRequeteDateEcheanceSMS, FRequeteFacturesSMS,
        FRequeteEtatsSMS;

private:
    void ExecuterRequete(const QString& AChemin, const QString& AFichierRequete, const QString& AFichierReponse);
    void EnvoyerRequeteHttp(const QString& AChemin);
    void Tracer(const QString& ANomFichier) const;
    QString TexteContact() const;
    QString TexteEchec(const QString& ADebut, const QString& AMessage) const;
    long FDernierStatut = 0;
};

class TGestionnaireSMSV20 : public TGestionnaireSMS
{
public:
    TGestionnaireSMSV20() { Initialiser(); }
    explicit TGestionnaireSMSV20(bool AModeTest) : TGestionnaireSMS(AModeTest) { Initialiser(); }

protected:
    void Initialiser() override;
    void EcrireEntete(const TypeEnteteSMS& AEntete) override { EcrireEnteteCommun(AEntete, false); }
    bool EcrireRequeteEnvoi(const TypeEnteteSMS& AEntete, int APremier, TypeTabSMS ATabSMS, int ANombre) override;
    void EcrireRequeteMaj(int APremier, TypeTabSMS ATabSMS, int ANombre) override;
    void EcrireRequeteMajGlobale(const QDate& ADebut, const QDate& AFin) override;
    bool LireReponseSMS(int& APosition, TypeTabSMS ATabSMS) override;
    bool VersionReponseAcceptee(const QString& AVersion) const override { return AVersion == u"2.0"; }
    bool FVersion30 = false;
};

class TGestionnaireSMSV30 : public TGestionnaireSMSV20
{
public:
    TGestionnaireSMSV30() { Initialiser(); }
    explicit TGestionnaireSMSV30(bool AModeTest) : TGestionnaireSMSV20(AModeTest) { Initialiser(); }

protected:
    void Initialiser() override;
    void EcrireEntete(const TypeEnteteSMS& AEntete) override { EcrireEnteteCommun(AEntete, true); }
    bool VersionReponseAcceptee(const QString&) const override { return true; }
};

// By the option SMS.VersionGestionnaireSMS (20 or 30); raises for another value.
std::unique_ptr<TGestionnaireSMS> CreerGestionnaireSMS();

} // namespace orv
