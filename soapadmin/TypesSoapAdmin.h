#pragma once
// The values the administration's port types exchange with a SOAP client: copies of the user
// base's server records and of the controller's publication, and the faults a client may tell
// apart by their class. An empty record stands for a server that was not found.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QString>
#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <cstdint>
#include <vector>

namespace orv {

using TArrayOfGUID = std::vector<QString>;
using TListeAdressesIP = std::vector<QString>;

struct TParametresPublication
{
    QString AdresseIPEcoute;
    QString PortTcpEcoute;
    QString AdresseIPEcouteAdmin;
    QString PortTcpAdmin;
    bool Chiffre = false;
    QString Racine;
    TListeAdressesIP AdressesIPLocale;
    QString NomMachineLocal;
    QString AdressePublique;
    QString PortTcpPublic;
    TDateTime DateDerniereUtilisation;
};
BOOST_DESCRIBE_STRUCT(TParametresPublication, (),
                      (AdresseIPEcoute, PortTcpEcoute, AdresseIPEcouteAdmin, PortTcpAdmin, Chiffre, Racine,
                       AdressesIPLocale, NomMachineLocal, AdressePublique, PortTcpPublic, DateDerniereUtilisation))

struct TInfosServeurDonnees
{
    QString GUID;
    QString NomSysteme;
    QString NomPublie;
    QString FichierBase;
    TParametresPublication ParametresPublication;
};
BOOST_DESCRIBE_STRUCT(TInfosServeurDonnees, (), (GUID, NomSysteme, NomPublie, FichierBase, ParametresPublication))

enum class TypeSWGenreServeurSecondaire : uint8_t { GS_ServeurHTTP, GS_ServiceWeb };
BOOST_DESCRIBE_ENUM(TypeSWGenreServeurSecondaire, GS_ServeurHTTP, GS_ServiceWeb)

struct TInfosServeurSecondaire
{
    QString GUID;
    QString NomPublie;
    TypeSWGenreServeurSecondaire Genre = TypeSWGenreServeurSecondaire::GS_ServeurHTTP;
    QString GUIDServeurDonnees;
    TParametresPublication ParametresPublication;
};
BOOST_DESCRIBE_STRUCT(TInfosServeurSecondaire, (), (GUID, NomPublie, Genre, GUIDServeurDonnees, ParametresPublication))

struct TInfosPublication
{
    bool ActiverUdp = false;
    QString PortUdp;
    QString PortTcp;
};
BOOST_DESCRIBE_STRUCT(TInfosPublication, (), (ActiverUdp, PortUdp, PortTcp))

struct TContexteArretMiseEnService
{
    bool ForcerArret = false;
};
BOOST_DESCRIBE_STRUCT(TContexteArretMiseEnService, (), (ForcerArret))

// The controller cannot be stopped while clients are connected and the stop is not forced.
class REDesactivationImpossibleClientsConnectes : public Exception
{
    ORV_CLASSE(REDesactivationImpossibleClientsConnectes, Exception)
public:
    using Exception::Exception;
};

class REMotDePasseNonValide : public Exception
{
    ORV_CLASSE(REMotDePasseNonValide, Exception)
public:
    using Exception::Exception;
};

// The acting user may read but not change the controller's administration.
class REDroitAdministrationRequis : public Exception
{
    ORV_CLASSE(REDroitAdministrationRequis, Exception)
public:
    using Exception::Exception;
};

} // namespace orv
