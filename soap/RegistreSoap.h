#pragma once
// The port types a SOAP service offers, each taken from its one invokable-interface
// declaration (platform/rtti/InterfaceInvocable.h): the names of its operations and
// parameters, their types and passing modes. The invoker dispatches on it, the codec reads and
// writes by it and the WSDL document is written from it, so that nothing is kept twice.

#include "soap/BornesParametreSoap.h"
#include "soap/ConstantesSoap.h"

#include "platform/com/Interface.h"
#include "platform/rtti/InterfaceInvocable.h"
#include "serialisation/AppelServiceInvocable.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace orv {

// Makes the object that serves one call (a new one per call, or a shared one).
using TypeFabriqueServiceSoap = std::function<Ref<IInterface>()>;

struct TOperationSoap
{
    const TInfoMethodeInterface* Methode = nullptr;
    // The number the interface's dispatcher knows the method by.
    int32_t Numero = 0;
    // The check the operation's body makes first whatever its values (a right), run by the invoker
    // once it knows the call is this operation's and before it decodes a value of it: a caller it
    // refuses costs no decoding, and hears what the body would have told him. Empty: none.
    std::function<void()> ControleAvantLecture;
    // Its check's place among the registry's (TRegistreSoap::Controles), -1 for none.
    int32_t IndiceControle = -1;
    // By parameter, in the method's order; empty when none is bounded.
    std::vector<TypeBornesParametreSoap> Bornes;
    const TypeBornesParametreSoap* BornesParametre(size_t AIndice) const
    {
        return AIndice < Bornes.size() ? &Bornes[AIndice] : nullptr;
    }
};

struct TPortSoap
{
    // "InfosServeurs": the port is "PortInfosServeurs", its binding "BindingInfosServeurs".
    QString Nom;
    // The port type's namespace: the body namespace of its calls and the first half of their
    // SOAP action.
    QString EspaceNoms;
    const TInfoInterfaceInvocable* Interface = nullptr;
    TypeFabriqueServiceSoap Fabrique;
    std::vector<TOperationSoap> Operations;

    const TOperationSoap* TrouverOperation(const QString& ANom) const;
};

class TRegistreSoap
{
public:
    // AEspaceBase: the ports' namespaces are AEspaceBase "-Port" and their name; AEspaceTypes:
    // the namespace of our own types (records, enumerations, arrays).
    TRegistreSoap(const QString& ANomService, const QString& AEspaceBase, const QString& AEspaceTypes);

    // Raises EFauteSoap (a server fault) when a type of an operation cannot travel, when a
    // passing mode is an open array, or when the port's namespace is taken.
    void RecenserPort(const QString& ANom, const TInfoInterfaceInvocable* AInterface,
                      TypeFabriqueServiceSoap AFabrique);
    template <class I>
    void Recenser(const QString& ANom, TypeFabriqueServiceSoap AFabrique)
    {
        RecenserPort(ANom, I::InfoInvocable(), std::move(AFabrique));
    }

    // Declares that every operation of port ANomPort but those named in AReglesPropres runs
    // AVerifier before anything else (its body checks it first): the invoker then runs it before it
    // decodes the call's values (TOperationSoap::ControleAvantLecture). A port or an operation
    // name the registry does not have raises EFauteSoap (a server fault).
    void DeclarerControleAvantLecture(const QString& ANomPort, const std::function<void()>& AVerifier,
                                      std::initializer_list<const char*> AReglesPropres);

    // Declares the longest text of each parameter named, by operation of port ANomPort: the
    // operation's body (or the service it calls) refuses a longer one, and the reader then decodes
    // none much longer (TypeBornesParametreSoap). The same declarations as the services' own
    // (DeclarerBornesTextes), so that a text is bounded alike whichever way it comes. A port,
    // operation or parameter the registry does not have, or a parameter that is no text, raises
    // EFauteSoap (a server fault). ASansBlancs: the bodies measure these texts trimmed
    // (TypeBornesParametreSoap::SansBlancs).
    void DeclarerBornesTextes(const QString& ANomPort, std::initializer_list<TypeBorneTexteParametre> ABornes,
                              bool ASansBlancs = false);
    // Declares the checks of each array of texts named, made as it is read
    // (TypeBornesParametreSoap::ControleTableau): the same checks as the services' own
    // (DeclarerControlesTableauxTextes). Raises as above, or for a parameter that is no array of
    // texts.
    void DeclarerControlesTableauxTextes(const QString& ANomPort,
                                         std::initializer_list<TypeControleTableauParametre> AControles);

    // The checks declared, one per declaration, as the operations' IndiceControle number them.
    const std::vector<std::function<void()>>& Controles() const { return FControles; }

    const TPortSoap* TrouverPort(const QString& AEspaceNoms) const;
    const std::vector<std::unique_ptr<TPortSoap>>& Ports() const { return FPorts; }
    const QString& NomService() const { return FNomService; }
    const QString& EspaceTypes() const { return FEspaceTypes; }

private:
    TPortSoap& PortNomme(const QString& ANomPort);
    // The bounds of parameter AParametre of operation AMethode of APort, made for it; raises when
    // either is unknown or the parameter's type is not AAccepte's.
    TypeBornesParametreSoap& BornesNommees(TPortSoap& APort, const char* AMethode, const char* AParametre,
                                          bool (*AAccepte)(const TTypeInfo*));

    QString FNomService;
    QString FEspaceBase;
    QString FEspaceTypes;
    std::vector<std::unique_ptr<TPortSoap>> FPorts;
    std::vector<std::function<void()>> FControles;
};

} // namespace orv
