/*
 * Keeps the configuration as plain vectors and flags that a test fills or reads directly, so no
 * machine setting is touched. Code under test reaches both objects through their interfaces: a
 * helper call is recorded first, then either answered with the scripted failure or applied to the
 * store, where the next listing finds it. Two verbs alter the store, one adding a reservation and
 * one a certificate binding; other verbs just succeed, a deletion included. The store must outlive
 * the helper, which holds a bare pointer to it.
 */
#pragma once
// The machine's configuration and the privileged helper as the configuration tool's tests script
// them: a store in memory that the helper's verbs change, and a helper that keeps each argument
// list and answers the code the test chose.

#include "admin/model/ConfigAdminSysteme.h"

#include <QUrl>
#include <map>

namespace orv::essai {

class TMagasinConfigFactice : public TObjetInterfacable, public IMagasinConfigSysteme
{
    ORV_CLASSE(TMagasinConfigFactice, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IMagasinConfigSysteme)
public:
    std::vector<TypeReservationConfig> ListerReservations(bool AAvecSddl) override
    {
        AvecSddl = AAvecSddl;
        if (LectureImpossible)
            throw Exception(QStringLiteral("illisible"));
        return Reservations;
    }
    std::vector<TypeLiaisonConfig> ListerLiaisons() override { return Liaisons; }
    void VerifierLiaisonsPort(uint16_t APort) override
    {
        for (const TypeLiaisonConfig& l : Liaisons)
            if (l.MasqueReseau.endsWith(u':' + QString::number(APort)))
                return;
        throw Exception(
            QStringLiteral("Aucune liaison avec un certificat n'a été définie pour le port %1.").arg(APort));
    }
    std::vector<TypeCertificatConfig> ListerCertificats() override { return Certificats; }
    bool ProtocoleDisponible(int AFamille) override { return AFamille == 2 ? IPv4 : IPv6; }

    void AjouterReservation(const QString& APrefixe, const QString& ASddl = QStringLiteral("D:(A;;GX;;;BU)"))
    {
        const QUrl url(QString(APrefixe).replace(u'+', u'h').replace(u'*', u'h'));
        TypeReservationConfig r;
        r.PrefixeUrl = APrefixe;
        r.Sddl = ASddl;
        r.Droits = ASddl;
        r.Chemin = url.path();
        r.Https = url.scheme() == QLatin1String("https");
        r.Port = uint16_t(url.port(r.Https ? 443 : 80));
        Reservations.push_back(r);
    }

    std::vector<TypeReservationConfig> Reservations;
    std::vector<TypeLiaisonConfig> Liaisons;
    std::vector<TypeCertificatConfig> Certificats;
    bool IPv4 = true;
    bool IPv6 = true;
    bool LectureImpossible = false;
    bool AvecSddl = false;
};

class TExecutionFactice : public TObjetInterfacable, public IExecutionPrivilegiee
{
    ORV_CLASSE(TExecutionFactice, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IExecutionPrivilegiee)
public:
    explicit TExecutionFactice(TMagasinConfigFactice* AMagasin) : FMagasin(AMagasin) {}
    bool Disponible() override { return Presente; }
    TypeResultatAssistant Executer(const QStringList& AArguments, const QByteArray& AEntree) override
    {
        // Recorded before the answer is chosen, so a refused call still appears in Appels, and
        // Entrees keeps the matching index.
        Appels.push_back(AArguments);
        Entrees.push_back(AEntree);
        const auto code = Codes.find(AArguments.value(0));
        // A scripted non-zero code returns before the store is touched; a verb absent from the
        // map, or mapped to 0, goes on and succeeds.
        if (code != Codes.end() && code->second != 0)
            return {code->second, Message};
        const QString verbe = AArguments.value(0);
        if (verbe == QLatin1String("reserver-url"))
            FMagasin->AjouterReservation(AArguments.value(1), AArguments.value(2));
        else if (verbe == QLatin1String("lier-certificat"))
            FMagasin->Liaisons.push_back({AArguments.value(2), QString(), QStringLiteral("CN=essai"),
                                          AArguments.value(1), QStringLiteral("MY")});
        return {};
    }

    bool Presente = true;
    std::map<QString, int> Codes; // by verb
    QString Message;
    std::vector<QStringList> Appels;
    std::vector<QByteArray> Entrees;

private:
    TMagasinConfigFactice* FMagasin;
};

} // namespace orv::essai
