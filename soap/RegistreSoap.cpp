/*
 * Builds and searches the table of ports that calls are matched against. A port is registered
 * first, which checks the types of its operations and numbers them; checks and bounds are then
 * attached to operations of a port already there, found again through the namespace built from its
 * name. A name that matches nothing raises a server fault instead of being ignored. Lookups by
 * namespace or operation name are linear and exact, and answer nil when nothing matches.
 */
#include "soap/RegistreSoap.h"

#include "soap/CodecSoap.h"

#include "platform/text/Format.h"

#include <algorithm>

namespace orv {

using namespace Qt::StringLiterals;

// The pointer is into Operations, which grows only while the port is being registered, so it stays
// good as long as the port does. If two operations share a name, the first in the interface's
// order is returned.
const TOperationSoap* TPortSoap::TrouverOperation(const QString& ANom) const
{
    for (const auto& operation : Operations)
        if (operation.Methode->Nom == ANom)
            return &operation;
    return nullptr;
}

TRegistreSoap::TRegistreSoap(const QString& ANomService, const QString& AEspaceBase, const QString& AEspaceTypes)
    : FNomService(ANomService), FEspaceBase(AEspaceBase), FEspaceTypes(AEspaceTypes)
{}

void TRegistreSoap::RecenserPort(const QString& ANom, const TInfoInterfaceInvocable* AInterface,
                                 TypeFabriqueServiceSoap AFabrique)
{
    // The port is filled apart and joins FPorts only at the end: a refusal on the way leaves the
    // registry as it was.
    auto port = std::make_unique<TPortSoap>();
    port->Nom = ANom;
    // With a base of "urn:exemple" and the name "Infos", the namespace is "urn:exemple-PortInfos";
    // PortNomme must join them the same way.
    port->EspaceNoms = FEspaceBase + u"-Port"_s + ANom;
    port->Interface = AInterface;
    port->Fabrique = std::move(AFabrique);
    if (TrouverPort(port->EspaceNoms))
        throw EFauteSoap(Format(ConstantesSoap_RS_PortDeja_S(), {port->EspaceNoms}), TypeCodeFauteSoap::CFS_Serveur);
    // Numbers follow the order of MethodesHeritees: the first method gets 3, the second 4.
    // Skipping or reordering a method here would make the dispatcher run another one.
    int32_t numero = 3;
    for (const TInfoMethodeInterface* methode : AInterface->MethodesHeritees()) {
        auto refuser = [&](const QString& ACause) {
            throw EFauteSoap(Format(ConstantesSoap_RS_TypeNonPrisEnCharge_SS(), {ACause, methode->Nom}),
                             TypeCodeFauteSoap::CFS_Serveur);
        };
        // A nil result type means the method returns nothing, so there is no type to check.
        if (methode->TypeResultat) {
            if (QString refus = TypeSoapRefuse(methode->TypeResultat); !refus.isEmpty())
                refuser(refus);
        }
        for (const auto& parametre : methode->Parametres) {
            // An open array is told by its passing flag, so it is refused here before the type
            // alone is looked at.
            if (parametre.Drapeaux.Contient(TParamFlag::pfArray))
                refuser(u"array of "_s + parametre.Type->Nom);
            if (QString refus = TypeSoapRefuse(parametre.Type); !refus.isEmpty())
                refuser(refus);
        }
        port->Operations.push_back({methode, numero++});
    }
    FPorts.push_back(std::move(port));
}

TPortSoap& TRegistreSoap::PortNomme(const QString& ANomPort)
{
    const QString espace = FEspaceBase + u"-Port"_s + ANomPort;
    const auto port =
        std::find_if(FPorts.begin(), FPorts.end(), [&](const auto& APort) { return APort->EspaceNoms == espace; });
    if (port == FPorts.end())
        throw EFauteSoap(Format(ConstantesSoap_RS_PortInconnu_S(), {espace}), TypeCodeFauteSoap::CFS_Serveur);
    return **port;
}

void TRegistreSoap::DeclarerControleAvantLecture(const QString& ANomPort, const std::function<void()>& AVerifier,
                                                 std::initializer_list<const char*> AReglesPropres)
{
    TPortSoap* const port = &PortNomme(ANomPort);
    // Every name is checked before anything is changed, so an unknown one leaves the port's checks
    // untouched.
    for (const char* nom : AReglesPropres)
        if (!port->TrouverOperation(QString::fromLatin1(nom)))
            throw EFauteSoap(
                Format(ConstantesSoap_RS_OperationInconnue_SS(), {QString::fromLatin1(nom), port->Interface->Nom}),
                TypeCodeFauteSoap::CFS_Serveur);
    // Added once per declaration and never removed, so the places already given to operations stay
    // right. A later declaration for the same port replaces the check of all its operations,
    // clearing it for those it excepts.
    FControles.push_back(AVerifier);
    for (auto& operation : port->Operations) {
        const bool propre = std::any_of(AReglesPropres.begin(), AReglesPropres.end(), [&](const char* ANom) {
            return operation.Methode->Nom == QLatin1StringView(ANom);
        });
        operation.ControleAvantLecture = propre ? std::function<void()>() : AVerifier;
        // The place is taken after the push: the third declaration gives 2.
        operation.IndiceControle = propre ? -1 : int32_t(FControles.size() - 1);
    }
}

TypeBornesParametreSoap& TRegistreSoap::BornesNommees(TPortSoap& APort, const char* AMethode, const char* AParametre,
                                                      bool (*AAccepte)(const TTypeInfo*))
{
    const QString methode = QString::fromLatin1(AMethode);
    const QString nom = QString::fromLatin1(AParametre);
    const auto operation = std::find_if(APort.Operations.begin(), APort.Operations.end(),
                                        [&](const TOperationSoap& AOperation) { return AOperation.Methode->Nom == methode; });
    if (operation == APort.Operations.end())
        throw EFauteSoap(Format(ConstantesSoap_RS_OperationInconnue_SS(), {methode, APort.Interface->Nom}),
                         TypeCodeFauteSoap::CFS_Serveur);
    const auto& parametres = operation->Methode->Parametres;
    for (size_t i = 0; i < parametres.size(); ++i) {
        if (parametres[i].Nom != nom)
            continue;
        // Tested before the resize, so that a parameter of the wrong type leaves the operation's
        // bounds as they were.
        if (!AAccepte(parametres[i].Type))
            throw EFauteSoap(Format(ConstantesSoap_RS_TypeNonPrisEnCharge_SS(), {parametres[i].Type->Nom, methode}),
                             TypeCodeFauteSoap::CFS_Serveur);
        // One entry per parameter, since bounds are read by the parameter's index: bounding the
        // second of three makes three entries, the others at their defaults. Later calls ask for
        // the same size, which keeps the bounds already set.
        operation->Bornes.resize(parametres.size());
        return operation->Bornes[i];
    }
    throw EFauteSoap(Format(ConstantesSoap_RS_ParametreManquant_SS(), {nom, methode}), TypeCodeFauteSoap::CFS_Serveur);
}

void TRegistreSoap::DeclarerBornesTextes(const QString& ANomPort, std::initializer_list<TypeBorneTexteParametre> ABornes,
                                         bool ASansBlancs)
{
    TPortSoap& port = PortNomme(ANomPort);
    // Bounds are set one by one: if the third raises, the first two remain.
    for (const TypeBorneTexteParametre& borne : ABornes) {
        TypeBornesParametreSoap& bornes = BornesNommees(port, borne.Methode, borne.Parametre, [](const TTypeInfo* AType) {
            return AType->Kind == TTypeKind::tkUString;
        });
        bornes.LongueurMaxTexte = borne.LongueurMax;
        bornes.SansBlancs = ASansBlancs;
    }
}

void TRegistreSoap::DeclarerControlesTableauxTextes(const QString& ANomPort,
                                                    std::initializer_list<TypeControleTableauParametre> AControles)
{
    TPortSoap& port = PortNomme(ANomPort);
    for (const TypeControleTableauParametre& controle : AControles)
        BornesNommees(port, controle.Methode, controle.Parametre, [](const TTypeInfo* AType) {
            // The array test comes first, as the element type is read only for an array. The check
            // has its own field and leaves the other bounds of the parameter alone.
            return EstTableauSoap(AType) && AType->TypeElement->Kind == TTypeKind::tkUString;
        }).ControleTableau = controle.Controle;
}

// Each port is held by its own pointer, so the address returned survives later registrations.
const TPortSoap* TRegistreSoap::TrouverPort(const QString& AEspaceNoms) const
{
    for (const auto& port : FPorts)
        if (port->EspaceNoms == AEspaceNoms)
            return port.get();
    return nullptr;
}

} // namespace orv
