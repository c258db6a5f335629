#pragma once
// The failures of opening a communication or of a socket. Each class builds its message from
// its fields (Texte), and that text is the exception's message.

#include "network/Types_ClientServeur.h"
#include "network/VclCommIp.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceString.h"

#include <vector>

namespace orv {

ORV_RESOURCESTRING(Type_CommIp_RS_ErreurConversionPortTcp,
                   u"Impossible d'activer l'application sur le port '%s'. Vérifier votre configuration réseau ou "
                   u"essayer avec le n° de port correspondant.")
ORV_RESOURCESTRING(Type_CommIp_RS_ErreurActivationIpPrecis,
                   u"Impossible d'activer l'application sur le port %s %d car l'application %s utilise ce port.")
ORV_RESOURCESTRING(Type_CommIp_RS_ErreurActivationIpStandard,
                   u"Impossible d'activer l'application sur le port %s %d. Vérifier qu'il n'est pas déjà utilisé "
                   u"par une autre application.")
ORV_RESOURCESTRING(Type_CommIp_RS_ErreurReseauFormat, u"Une erreur réseau est survenue (\"%s\" sur le socket \"%s\").")

// One connection as a change of the connected clients reports it.
struct TypeInfosConnexion
{
    static constexpr int Taille = 16;

    int32_t IdentConnexion = 0;
    TypeGenreProcess GenreClient = TypeGenreProcess::GP_Inconnu;
    uint32_t IdentServeurDonnees = 0;
    uint32_t IdentServeurSecondaire = 0;

    bool operator==(const TypeInfosConnexion&) const = default;
};
using TypeTableauInfosConnexions = std::vector<TypeInfosConnexion>;

enum class TypeGenreChangementClientsConnectes : uint8_t {
    GCCC_Initialisation,
    GCCC_Finalisation,
    GCCC_Creation,
    GCCC_Modification,
    GCCC_Suppression
};

class EExceptionReseau : public Exception
{
    ORV_CLASSE(EExceptionReseau, Exception)
public:
    QString Texte() const { return GetTexte(); }

protected:
    EExceptionReseau() = default;
    virtual QString GetTexte() const = 0;
};

// A port text that is neither a number nor a known service name.
class EConversionPortImpossible : public EExceptionReseau
{
    ORV_CLASSE(EConversionPortImpossible, EExceptionReseau)
public:
    explicit EConversionPortImpossible(const QString& APort);
    const QString& Port() const { return FPort; }

protected:
    QString GetTexte() const override;

private:
    QString FPort;
};

// The socket could not be opened on the port. The program that holds it, when this process may
// see it, is looked up once at construction and named in the text.
class EActivationImpossible : public EExceptionReseau
{
    ORV_CLASSE(EActivationImpossible, EExceptionReseau)
public:
    EActivationImpossible(TypeDefinitionProtocole AProtocole, int32_t APortNum);
    TypeDefinitionProtocole Protocole() const { return FProtocole; }
    int32_t PortNum() const { return FPortNum; }

protected:
    QString GetTexte() const override;

private:
    TypeDefinitionProtocole FProtocole;
    int32_t FPortNum;
    QString FApplication;
};

// A socket error: the platform's code and the socket's remote address.
class EErreurReseau : public EExceptionReseau
{
    ORV_CLASSE(EErreurReseau, EExceptionReseau)
public:
    EErreurReseau(int32_t AErreur, const QString& AAdresse);
    int32_t CodeErreur() const { return FCodeErreur; }
    const QString& AdrDistant() const { return FAdrDistant; }

protected:
    QString GetTexte() const override;

private:
    int32_t FCodeErreur;
    QString FAdrDistant;
};

} // namespace orv
