#pragma once
// What the endpoint's tests share: an order with request and answer fields, an endpoint that
// reads the answers it waits for, a UDP socket in memory, and a peer that writes and reads
// frames as the other side would.

#include "endpoint/ClientServeur.h"
#include "network/BufferDynamique.h"
#include "network/ConstantesProtocole.h"
#include "network/Interlocuteur.h"
#include "network/tests/PairTramesEssai.h"
#include "network/tests/SocketsFactices.h"
#include "platform/stream/Stream.h"
#include "serialisation/Erreur.h"
#include "serialisation/tests/BancBinaire.h"
#include "tables/file/NetException.h"

#include <functional>

namespace orv {

// The handshake is the server's own tests' matter: here every connection is taken as done with
// it, so that orders and answers pass.
class TCommunicationTcpServeurAuthentifie : public TCommunicationTcpServeur
{
public:
    using TCommunicationTcpServeur::TCommunicationTcpServeur;
    bool OrdreAdmis(const TypeClientIP& AClient, uint32_t AOrdreID) const override
    {
        TypeClientIP authentifie = AClient;
        authentifie.EtapeAuthentification = TypeEtapeAuthentification::EA_Authentifie;
        return TCommunicationTcpServeur::OrdreAdmis(authentifie, AOrdreID);
    }

protected:
    // The server refuses the orders of a connection that has not authenticated before asking its
    // owner: here the owner alone decides.
    bool AutoriserOrdreReseau(int32_t aIdentConnexion, const TypeChaineCourte128& aNomOrdre,
                              int32_t aAutorisationsSpeciales, int32_t AIdentifiantInterlocuteur) override
    {
        return SurTraitementOrdreReseauAutorise &&
               SurTraitementOrdreReseauAutorise(aIdentConnexion, QString(aNomOrdre), aAutorisationsSpeciales,
                                                AIdentifiantInterlocuteur);
    }
};

// Request: Valeur. Answer: Texte (twice the value). Traiter raises for a negative value, and
// raises the server-must-stop exception for -99; the answer of 13 cannot be written.
class TOrdreEssaiPoint : public TOrdreReseau
{
    ORV_CLASSE(TOrdreEssaiPoint, TOrdreReseau)
public:
    explicit TOrdreEssaiPoint(bool AAutoLiberation = false) : TOrdreReseau(AAutoLiberation) {}
    explicit TOrdreEssaiPoint(IInterlocuteur* AInterlocuteur) : TOrdreReseau(AInterlocuteur) {}

    void TransfererModeRequete(TChampsPersistants& A) override
    {
        TOrdreReseau::TransfererModeRequete(A);
        // Where the bytes it is read from lie.
        if (A.EnLecture())
            if (const auto* flux = dynamic_cast<const TMemoryStream*>(A.Formateur()->GetFlux()))
                OctetsLus = flux->Memory();
        A.Champ(QStringLiteral("Valeur"), Valeur);
    }
    void TransfererModeReponse(TChampsPersistants& A) override
    {
        TOrdreReseau::TransfererModeReponse(A);
        A.Champ(QStringLiteral("Texte"), Texte);
        if (Valeur == 13 && !Texte.isEmpty())
            throw Exception(QStringLiteral("écriture"));
    }
    void Traiter(Ref<IResultat>& AReponse) override
    {
        ++Traitements;
        if (Valeur == -99)
            throw EExceptionArretServeurNecessaire(QStringLiteral("arrêt"));
        if (Valeur < 0)
            throw Exception(QStringLiteral("x"));
        Texte = QString::number(Valeur * 2);
        AReponse = Valeur == 7 ? Ref<IResultat>(CreerRef<TErreur>(QStringLiteral("sept"))) : Ref<IResultat>();
    }
    void AttendreUneReponse(bool A) { FReponseAttendue = A; }

    int32_t Valeur = 0;
    QString Texte;
    int Traitements = 0;
    static inline int Executions = 0;
    static inline const uint8_t* OctetsLus = nullptr;
};

// Another order a peer might answer with.
class TOrdreEssaiAutre : public TOrdreEssaiPoint
{
    ORV_CLASSE(TOrdreEssaiAutre, TOrdreEssaiPoint)
public:
    using TOrdreEssaiPoint::TOrdreEssaiPoint;
    void ExecuterLocalement(Ref<IResultat>& AReponse) override
    {
        ++Executions;
        TOrdreEssaiPoint::ExecuterLocalement(AReponse);
    }
};

// An endpoint that keeps the answers it waits for, as a client endpoint does.
class TKxClientServeurEssai : public TKxClientServeur
{
public:
    using TKxClientServeur::DeserialiserEtGererOrdreReseauTcp;
    using TKxClientServeur::TerminerAttente;

    bool Enregistrer = false;
    bool Refuser = false;

protected:
    bool GererOrdresEnAttente() override { return Enregistrer; }
    bool OrdreReseauAutorise(int32_t, const QString&) override { return !Refuser; }
    void ReceptionReponseOrdreTcp(const TypeInfosEchange&, const TypeChaineCourte128&, const void* AReponse,
                                  uint32_t ATaille) override
    {
        RecevoirReponse(AReponse, ATaille);
    }
};

struct TypeEtatUdpEssai
{
    bool Actif = false;
    int ErreurOuverture = 0;
    TypeEvenementsSocketUdp Evenements;
};

class TSocketUdpEssai final : public ISocketUdp
{
public:
    explicit TSocketUdpEssai(std::shared_ptr<TypeEtatUdpEssai> AEtat) : FEtat(std::move(AEtat)) {}
    void DefinirEvenements(TypeEvenementsSocketUdp AEvenements) override { FEtat->Evenements = std::move(AEvenements); }
    void Ouvrir(uint32_t, uint16_t) override
    {
        if (FEtat->ErreurOuverture != 0)
            throw ESocketError(FEtat->ErreurOuverture, QStringLiteral("bind"));
        FEtat->Actif = true;
    }
    void Fermer() override { FEtat->Actif = false; }
    bool Actif() const override { return FEtat->Actif; }
    uint16_t Port() const override { return FEtat->Actif ? 49300 : 0; }
    uint32_t Adresse() const override { return 0; }
    void AutoriserDiffusion() override {}
    int RecevoirDe(void*, int, sockaddr_in&) override { return -1; }
    int EnvoyerA(const void*, int, const sockaddr_in&) override { return 0; }
    int DerniereErreur() const override { return 0; }

private:
    std::shared_ptr<TypeEtatUdpEssai> FEtat;
};

// The other side: builds the frames it sends and reads those it gets.
class TPairEssai : public TPairTramesEssai
{
public:
    TPairEssai()
    {
        DefinirOrdreIgnore(CM_ENVOYER_OrdreReseau, QStringLiteral("CM_ENVOYER_OrdreReseau"),
                           TailleEnteteEnvoiOrdreReseau);
        DefinirOrdreIgnore(CM_REPONDRE_OrdreReseau, QStringLiteral("CM_REPONDRE_OrdreReseau"),
                           TailleEnteteReponseOrdreReseau);
    }
    QByteArray TrameOrdre(const QString& ANom, int32_t AInterlocuteur, const QByteArray& AOrdre)
    {
        FEnveloppe.clear();
        QByteArray octets = AOrdre;
        EnvoyerOrdreReseau({0, TypeGenreEchange::GE_Unique}, TypeChaineCourte128(ANom), 0, AInterlocuteur, octets);
        return FEnveloppe;
    }
    QByteArray TrameReponse(const QString& ANom, const QByteArray& AReponse)
    {
        FEnveloppe.clear();
        RepondreOrdreReseau({0, TypeGenreEchange::GE_Unique}, TypeChaineCourte128(ANom), AReponse.constData(),
                            uint32_t(AReponse.size()));
        return FEnveloppe;
    }
};

// The bytes of an object written in a format, as an order travels.
inline QByteArray Ecrire(TObject* AObjet, TypeClasseFormatSerialisation AFormat)
{
    TBanc banc;
    banc.F()->EcrireObjet(AObjet, AFormat);
    return banc.Flux.Octets();
}

// The message an exception order read from those bytes raises.
inline QString MessageExceptionPortee(const QByteArray& AReponse)
{
    TBanc banc(AReponse);
    TObjetPossede<TOrdreDeclencherException> ordre =
        LireObjetDe<TOrdreDeclencherException>(banc.F(), TFSModeReponse::Classe());
    if (!ordre || ordre->ExceptionPortee() == nullptr)
        return QStringLiteral("<aucune>");
    return ordre->ExceptionPortee()->Message();
}

} // namespace orv
