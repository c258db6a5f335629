#pragma once
// The journal of what happens on the controller's TCP connections: connections opened and
// closed, identifications, authentications, logins and logouts with their outcome, one coded
// line each, in a daily file under "Journaux/Communication" of the data folder.

#include "controller/JournalHttpPeriodique.h"
#include "foundation/ObjetInterfacable.h"
#include "network/Autorisation.h"
#include "network/I_Serveur.h"
#include "network/Type_CommIp.h"
#include "network/Type_ResultatReponseLogin.h"
#include "platform/text/Format.h"

#include <memory>
#include <span>

class QTimer;

namespace orv {

struct IInformationApplication;

ORV_RESOURCESTRING(TraceurEvenementsTcp_RS_Initialisation, u"[00-00]Initialisation de la liste des clients connectés")
ORV_RESOURCESTRING(TraceurEvenementsTcp_RS_Finalisation, u"[00-01]Finalisation de la liste des clients connectés")
ORV_RESOURCESTRING(TraceurEvenementsTcp_RS_ConnexionEtablie_DD,
                   u"[00-02]Connexion établie #%d. Il y a maintenant %d connexions établies.")
ORV_RESOURCESTRING(TraceurEvenementsTcp_RS_ConnexionFermee_DD,
                   u"[00-03]Connexion fermée #%d. Il y a maintenant %d connexions établies.")
ORV_RESOURCESTRING(TraceurEvenementsTcp_RS_Identification_SD,
                   u"[01-00]Identification de l'utilisateur \"%s\" sur la connexion #%d.")
ORV_RESOURCESTRING(TraceurEvenementsTcp_RS_EchecIdentification_DS,
                   u"[01-01]Échec d'identification sur la connexion #%d. Cause = %s")
ORV_RESOURCESTRING(TraceurEvenementsTcp_RS_Authentification_SD,
                   u"[02-00]Authentification de l'utilisateur \"%s\" sur la connexion #%d.")
ORV_RESOURCESTRING(TraceurEvenementsTcp_RS_EchecAuthentification_D,
                   u"[02-01]Échec d'authentification sur la connexion #%d")
ORV_RESOURCESTRING(TraceurEvenementsTcp_RS_Login_SDS,
                   u"[03-00]Login de l'utilisateur \"%s\" sur la connexion #%d en mode %s.")
ORV_RESOURCESTRING(TraceurEvenementsTcp_RS_EchecLogin_DS, u"[03-01]Échec de login sur la connexion #%d. Cause = %s")
ORV_RESOURCESTRING(TraceurEvenementsTcp_RS_Delogin_SD, u"[04-00]Delogin de l'utilisateur \"%s\" sur la connexion #%d.")
ORV_RESOURCESTRING(TraceurEvenementsTcp_RS_ConnexionInconnue, u"???")

struct ITraceurEvenementsTcp : IInterface
{
    static constexpr TGUID IID = "{7D85C038-136B-4BC1-8293-8245FEAEB629}"_guid;
    virtual bool EstActif() = 0;
    virtual void Activer() = 0;
    virtual void Desactiver() = 0;
    // Whatever the flag: the journal decides.
    virtual void Tracer(const QString& AFormat, std::span<const TVarRec> AArguments) = 0;
    virtual void TracerSiActif(const QString& AFormat, std::span<const TVarRec> AArguments) = 0;

protected:
    ~ITraceurEvenementsTcp() = default;
};

inline Ref<ITraceurEvenementsTcp> GetTraceurEvenementsTcp()
{
    return GetExtensionInterface<ITraceurEvenementsTcp>();
}

class TTraceurEvenementsTcp : public TObjetInterfacable, public ITraceurEvenementsTcp
{
    ORV_CLASSE(TTraceurEvenementsTcp, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, ITraceurEvenementsTcp)
public:
    static constexpr const char16_t* NomJournal = u"EvenementsTcp";
    // The budget of the journal's folder, and the size past which a day goes on in a new file.
    static constexpr int32_t TailleMaxDossierMo = 100;
    static constexpr uint64_t TailleMaxFichierOctets = uint64_t(10) << 20;

    // The journal is switched on at once; the five handlers are subscribed to the server.
    TTraceurEvenementsTcp(const Ref<IServeur>& AServeur, const QString& ACheminFichier);
    ~TTraceurEvenementsTcp() override;

    // "<data folder>/Journaux/Communication/.log".
    static QString CheminJournal(IInformationApplication& AInformation);

    bool EstActif() override;
    void Activer() override;
    void Desactiver() override;
    void Tracer(const QString& AFormat, std::span<const TVarRec> AArguments) override;
    void TracerSiActif(const QString& AFormat, std::span<const TVarRec> AArguments) override;

    TJournalHttpPeriodiqueSimpleStats* Journal() const { return FJournal.get(); }
    // The lines are kept in memory and written together at most this long after the first
    // of them, at the latest when the tracer goes (a connection's handshake writes five).
    static constexpr int DelaiEcritureMs = 1000;
    void Vider();

    // The server's notifications.
    void SurChangementsClientsConnectes(TypeGenreChangementClientsConnectes AChangement,
                                        const TypeTableauInfosConnexions& AInfosConnexions);
    void SurReponseIdentification(int32_t AIdentConnexion, uint8_t AGenreUtilisateur,
                                  TypeResultatReponseLogin AResultat, TypeStatutConnection AStatut,
                                  uint32_t AIdentEtendu, uint32_t AIdentUtilisateur);
    void SurReponseAuthentification(int32_t AIdentConnexion, uint8_t AGenreUtilisateur,
                                    TypeResultatReponseLogin AResultat, TypeStatutConnection AStatut,
                                    uint32_t AIdentEtendu, uint32_t AIdentUtilisateur);
    void SurReponseLogin(int32_t AIdentConnexion, uint8_t AGenreUtilisateur, TypeResultatReponseLogin AResultat,
                         TypeStatutConnection AStatut, uint32_t AIdentEtendu, uint32_t AIdentUtilisateur);
    void SurAnnulationLogin(int32_t AIdentConnexion);

private:
    // The coded lines' formats, taken once per language module rather than at every line.
    struct TypeFormats
    {
        const void* Module = nullptr;
        bool Pris = false;
        QString Initialisation, Finalisation, ConnexionEtablie, ConnexionFermee, Identification, EchecIdentification,
            Authentification, EchecAuthentification, Login, EchecLogin, Delogin;
    };
    const TypeFormats& Formats();
    void Abonner(bool AAbonner);
    void Ecrire(const QString& AFormat, std::initializer_list<TVarRec> AArguments);
    // The connection's identity text, "???" once the server no longer knows it.
    QString Identite(int32_t AIdentConnexion);

    Ref<IServeur> FServeur;
    TGestionnaireInvocateursMultiples* FInvocateurs = nullptr;
    TObjetPossede<TJournalHttpPeriodiqueSimpleStats> FJournal;
    std::unique_ptr<QTimer> FMinuterie;
    TypeFormats FFormats;
};

} // namespace orv
