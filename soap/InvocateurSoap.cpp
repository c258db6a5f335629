/*
 * Takes a SOAP call from the request's bytes to the answer's. Lire reads the envelope, first
 * putting the call named at its start to an optional check, and stores a failure in the
 * TLectureSoap instead of raising it. Invoquer hands that reading to Appeler, which rethrows the
 * stored failure or else finds the operation, decodes the parameters, calls the service and writes
 * the answer; what it raises becomes a fault envelope. ControleSurLaBoucle and ControlePrealable
 * both build the check given to Lire, the first consulting the registry when the call is known,
 * the second working out the refusals beforehand.
 */
#include "soap/InvocateurSoap.h"

#include "soap/CodecSoap.h"
#include "soap/EnveloppeSoap.h"

#include "platform/rtti/CadreAppel.h"
#include "platform/rtti/ValeurNative.h"
#include "platform/text/Format.h"

#include <QHash>

#include <memory>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;

namespace {

const char* EspaceEnveloppe(TypeVersionSoap AVersion)
{
    return AVersion == TypeVersionSoap::VS_12 ? EspacesSoap::Enveloppe12 : EspacesSoap::Enveloppe11;
}

const char* EspaceEncodage(TypeVersionSoap AVersion)
{
    return AVersion == TypeVersionSoap::VS_12 ? EspacesSoap::Encodage12 : EspacesSoap::Encodage11;
}

// The prefixes are spelled out here and must stay those of PrefixesSoap. FermerEnveloppe has to
// follow the body's content, or the two elements opened here stay open.
void OuvrirEnveloppe(QByteArray& AReponse, TypeVersionSoap AVersion, const QString& AEspaceTypes)
{
    AReponse += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"";
    AReponse += EspaceEnveloppe(AVersion);
    AReponse += "\" xmlns:xsd=\"";
    AReponse += EspacesSoap::Xsd;
    AReponse += "\" xmlns:xsi=\"";
    AReponse += EspacesSoap::Xsi;
    AReponse += "\" xmlns:SOAP-ENC=\"";
    AReponse += EspaceEncodage(AVersion);
    AReponse += "\" xmlns:NS2=\"";
    AjouterTexteXml(AReponse, AEspaceTypes, true);
    AReponse += "\"><SOAP-ENV:Body>";
}

void FermerEnveloppe(QByteArray& AReponse)
{
    AReponse += "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The action as clients send it: SOAP 1.1 clients quote it.
QString ActionNette(const QString& AAction)
{
    QString action = AAction.trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one. The
    // text "urn:a#Op" in quotes gives urn:a#Op, and a pair of quotes alone gives an empty action,
    // which the callers treat as no action sent.
    if (action.size() >= 2 && action.startsWith(u'"') && action.endsWith(u'"'))
        action = action.mid(1, action.size() - 2).trimmed();
    return action;
}

// The call's parameters by name (the first of a name), in one pass that counts them.
QHash<QString, TNoeudXml> ParametresDeLAppel(TNoeudXml AAppel, const TypeLimitesSoap& ALimites)
{
    QHash<QString, TNoeudXml> parametres;
    int64_t nombre = 0;
    for (TNoeudXml n = AAppel.PremierEnfant(); n; n = n.Suivant()) {
        if (n.Type() != TypeNoeudXml::Element)
            continue;
        // Every child element counts, including repeated names and names the operation does not
        // have, so the table cannot outgrow the bound: with a limit of 100,000 the 100,001st
        // element raises the fault.
        if (++nombre > ALimites.NombreValeursMax)
            throw EFauteSoap(ConstantesSoap_RS_TropDeValeurs());
        // The local name alone is the key: a parameter is found whatever namespace or prefix the
        // client gave it.
        const QString nom = n.NomLocal();
        if (!parametres.contains(nom))
            parametres.insert(nom, n);
    }
    return parametres;
}

// Releases the reference QueryInterface gave, whatever the call does.
struct TReferenceService
{
    const TInfoInterfaceInvocable* Interface = nullptr;
    void* Pointeur = nullptr;
    ~TReferenceService()
    {
        // Pointeur stays nil until QueryInterface fills it, so a refused interface releases
        // nothing. It points to the invoked interface, hence the conversion before _Release.
        if (Pointeur)
            Interface->VersIInterface(Pointeur)->_Release();
    }
};

} // namespace

void TInvocateurSoap::EcrireFaute(QByteArray& AReponse, TypeVersionSoap AVersion, TypeCodeFauteSoap ACode,
                                  const QString& AMessage, const QString& AClasse, const QString& AEspaceTypes)
{
    // Drops whatever part of an answer was already written: a failure while the result is being
    // encoded must leave only the fault.
    AReponse.clear();
    OuvrirEnveloppe(AReponse, AVersion, AEspaceTypes);
    const bool v12 = AVersion == TypeVersionSoap::VS_12;
    const char* code = nullptr;
    // Only the first two codes changed their names between the versions: a client's fault is
    // "Client" in 1.1 and "Sender" in 1.2.
    switch (ACode) {
    case TypeCodeFauteSoap::CFS_Client: code = v12 ? "Sender" : "Client"; break;
    case TypeCodeFauteSoap::CFS_Serveur: code = v12 ? "Receiver" : "Server"; break;
    case TypeCodeFauteSoap::CFS_Version: code = "VersionMismatch"; break;
    case TypeCodeFauteSoap::CFS_EnteteNonCompris: code = "MustUnderstand"; break;
    }
    // The detail is one empty element named after the exception's class, in the types namespace:
    // EFauteSoap gives <NS2:EFauteSoap/>.
    QByteArray detail = "<NS2:";
    detail += AClasse.toLatin1();
    detail += "/>";
    if (v12) {
        AReponse += "<SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:";
        AReponse += code;
        AReponse += "</SOAP-ENV:Value></SOAP-ENV:Code><SOAP-ENV:Reason><SOAP-ENV:Text xml:lang=\"fr\">";
        AjouterTexteXml(AReponse, AMessage);
        AReponse +=
            "</SOAP-ENV:Text></SOAP-ENV:Reason><SOAP-ENV:Detail>" + detail + "</SOAP-ENV:Detail></SOAP-ENV:Fault>";
    } else {
        AReponse += "<SOAP-ENV:Fault><faultcode>SOAP-ENV:";
        AReponse += code;
        AReponse += "</faultcode><faultstring>";
        AjouterTexteXml(AReponse, AMessage);
        AReponse += "</faultstring><detail>" + detail + "</detail></SOAP-ENV:Fault>";
    }
    FermerEnveloppe(AReponse);
}

int TInvocateurSoap::StatutHttpFaute(TypeVersionSoap AVersion, TypeCodeFauteSoap ACode)
{
    // Only a client fault in version 1.2 answers 400; a 1.1 fault answers 500 even when the client
    // is to blame, as do the other codes of 1.2.
    return AVersion == TypeVersionSoap::VS_12 && ACode == TypeCodeFauteSoap::CFS_Client ? 400 : 500;
}

TLectureSoap::TLectureSoap() : Enveloppe(std::make_unique<TEnveloppeSoap>()) {}

// Defined here, where TEnveloppeSoap is a complete type, which deleting it through its unique_ptr
// requires.
TLectureSoap::~TLectureSoap() = default;

namespace {

// The refusal the check of the call an envelope's start names raises: nil when the start does
// not name its call plainly, or names one that Appeler refuses first (its port, operation or
// action unknown or at odds) or that has no check, or one whose check lets the caller through.
std::exception_ptr RefusDesLaTete(const QByteArray& ARequete, const TypeLimitesSoap& ALimites,
                                  const TControleAvantLectureSoap& AControle, TEnveloppeSoap& AEnveloppe)
{
    // False means the start is not plain enough to judge, and the full reading decides. A fault
    // LireTete raises itself goes up to the handler in Lire.
    if (!AEnveloppe.LireTete(ARequete, ALimites))
        return nullptr;
    // The key has the form Appeler compares the action with: namespace urn:a and name Op give
    // urn:a#Op.
    const QString appel = AEnveloppe.EspaceAppel() + u'#' + AEnveloppe.NomAppel();
    const QString action = ActionNette(AControle.Action);
    // Appeler raises the discordant action before it runs the check, so refusing here would give
    // the client another fault.
    if (!action.isEmpty() && action != appel)
        return nullptr;
    return AControle.Refus(appel);
}

// Turns a check that raises into a value: nil when it lets the caller through, otherwise the
// exception itself, to be raised later by Appeler.
std::exception_ptr Refus(const std::function<void()>& AControle)
{
    try {
        AControle();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

std::unique_ptr<TLectureSoap> TInvocateurSoap::Lire(const QByteArray& ARequete, const TypeLimitesSoap& ALimites,
                                                    const TControleAvantLectureSoap* AControle)
{
    auto lecture = std::make_unique<TLectureSoap>();
    try {
        // A registry without checks has nothing to refuse from the start.
        if (AControle && AControle->Refus) {
            // Also when the start raises its own fault: the rest is not parsed then either.
            lecture->RefuseeDesLaTete = true;
            if (std::exception_ptr refus = RefusDesLaTete(ARequete, ALimites, *AControle, *lecture->Enveloppe)) {
                // The rest of the envelope is not parsed. The version found by LireTete stays in
                // Enveloppe, so the refusal can be written in it.
                lecture->Echec = std::move(refus);
                return lecture;
            }
            lecture->RefuseeDesLaTete = false;
        }
        // Starts again from the first byte, since reading the start built no document.
        lecture->Enveloppe->Lire(ARequete, ALimites);
    } catch (...) {
        // Kept rather than raised, so that the reading may take place apart from the call: Appeler
        // rethrows it, and the faults are then all written in one place.
        lecture->Echec = std::current_exception();
    }
    return lecture;
}

TControleAvantLectureSoap TInvocateurSoap::ControleSurLaBoucle(const QString& AAction) const
{
    // With a nil function Lire skips reading the start altogether.
    if (FRegistre.Controles().empty())
        return {AAction, nullptr};
    // The function refers to the registry itself, so it may only be used while the registry lives,
    // and it runs the check on the thread that calls it.
    return {AAction, [&registre = FRegistre](const QString& AAppel) -> std::exception_ptr {
                // A namespace may itself contain a #, an XML name cannot, so the last one
                // separates them: urn:a#b#Op is the operation Op of urn:a#b.
                const qsizetype diese = AAppel.lastIndexOf(u'#');
                const TPortSoap* port = registre.TrouverPort(AAppel.left(diese));
                const TOperationSoap* operation = port ? port->TrouverOperation(AAppel.mid(diese + 1)) : nullptr;
                // An unknown port or operation is no refusal here: Appeler raises the proper fault
                // for it. A negative index marks an operation without a check.
                if (!operation || operation->IndiceControle < 0)
                    return nullptr;
                return Refus(registre.Controles()[size_t(operation->IndiceControle)]);
            }};
}

TControleAvantLectureSoap TInvocateurSoap::ControlePrealable(const QString& AAction) const
{
    if (FRegistre.Controles().empty())
        return {AAction, nullptr};
    // A handful of checks, each a right looked up: cheaper than a second hand-over to the loop
    // once the envelope's start is read. The worker keeps their answers by call, nothing of the
    // registry: the administration that holds it may stop while it parses.
    std::vector<std::exception_ptr> refus;
    // Each check runs once, in order, so that refus[i] is the answer of Controles()[i] and an
    // operation's IndiceControle serves for both.
    for (const auto& controle : FRegistre.Controles())
        refus.push_back(Refus(controle));
    auto refusees = std::make_shared<QHash<QString, std::exception_ptr>>();
    for (const auto& port : FRegistre.Ports())
        for (const TOperationSoap& operation : port->Operations)
            if (operation.IndiceControle >= 0 && refus[size_t(operation.IndiceControle)] &&
                port->TrouverOperation(operation.Methode->Nom) == &operation)
                refusees->insert(port->EspaceNoms + u'#' + operation.Methode->Nom,
                                 refus[size_t(operation.IndiceControle)]);
    // A caller every check lets through has nothing to be refused from the start: his envelope is
    // parsed once.
    if (refusees->isEmpty())
        return {AAction, nullptr};
    // A call absent from the table gives a nil exception_ptr, that is, no refusal. The shared
    // pointer keeps the table alive for as long as the function or a copy of it exists.
    return {AAction, [refusees](const QString& AAppel) { return refusees->value(AAppel); }};
}

bool TInvocateurSoap::Invoquer(const QString& AAction, const QByteArray& ARequete, QByteArray& AReponse,
                               TypeVersionSoap AVersionParDefaut, TypeCodeFauteSoap* ACode, TypeVersionSoap* AVersion)
{
    const TControleAvantLectureSoap controle = ControleSurLaBoucle(AAction);
    // The reading is a temporary that lives until the inner Invoquer returns, and controle
    // outlives the call to Lire that uses it.
    return Invoquer(AAction, *Lire(ARequete, FLimites, &controle), AReponse, AVersionParDefaut, ACode, AVersion);
}

bool TInvocateurSoap::Invoquer(const QString& AAction, const TLectureSoap& ALecture, QByteArray& AReponse,
                               TypeVersionSoap AVersionParDefaut, TypeCodeFauteSoap* ACode, TypeVersionSoap* AVersion)
{
    // Appeler replaces this default as soon as it knows the envelope's version; a request whose
    // version could not be read is answered in the default one.
    TypeVersionSoap version = AVersionParDefaut;
    // Writes the fault and answers True, which Invoquer returns as "the answer is a fault". ACode
    // and AVersion are set only in that case.
    auto faute = [&](TypeCodeFauteSoap ACodeFaute, const QString& AMessage, const QString& AClasse) {
        EcrireFaute(AReponse, version, ACodeFaute, AMessage, AClasse, FRegistre.EspaceTypes());
        if (ACode)
            *ACode = ACodeFaute;
        if (AVersion)
            *AVersion = version;
        return true;
    };
    // EFauteSoap derives from Exception, so its handler must come first: after the other, every
    // fault would go out with the server's code.
    try {
        Appeler(AAction, ALecture, AReponse, version);
        return false;
    } catch (const EFauteSoap& E) {
        return faute(E.Code(), E.Message(), E.ClassName());
    } catch (const Exception& E) {
        return faute(TypeCodeFauteSoap::CFS_Serveur, E.Message(), E.ClassName());
    } catch (const std::exception&) {
        // What the language raises (memory, a bad cast) says nothing a client may read.
        return faute(TypeCodeFauteSoap::CFS_Serveur, ConstantesSoap_RS_ErreurInterne(), u"Exception"_s);
    }
}

void TInvocateurSoap::Appeler(const QString& AAction, const TLectureSoap& ALecture, QByteArray& AReponse,
                              TypeVersionSoap& AVersion)
{
    const TEnveloppeSoap& enveloppe = *ALecture.Enveloppe;
    if (ALecture.Echec) {
        // Set before rethrowing, since the handler in Invoquer writes the fault in this version.
        if (enveloppe.VersionConnue())
            AVersion = enveloppe.Version();
        std::rethrow_exception(ALecture.Echec);
    }
    AVersion = enveloppe.Version();
    const QString espace = enveloppe.EspaceAppel();
    const QString nom = enveloppe.NomAppel();
    const TPortSoap* port = FRegistre.TrouverPort(espace);
    // The names come from the request, so the messages quote only their first 200 characters.
    if (!port)
        throw EFauteSoap(Format(ConstantesSoap_RS_PortInconnu_S(), {espace.left(200)}));
    const TOperationSoap* operation = port->TrouverOperation(nom);
    if (!operation)
        throw EFauteSoap(Format(ConstantesSoap_RS_OperationInconnue_SS(), {nom.left(200), port->Interface->Nom}));
    const QString action = ActionNette(AAction);
    const QString attendue = espace + u'#' + nom;
    // An absent or empty action is accepted: the body alone then names the call.
    if (!action.isEmpty() && action != attendue)
        throw EFauteSoap(Format(ConstantesSoap_RS_ActionDiscordante_SS(), {action.left(200), attendue}));
    // A call its caller may not make is refused before any of its values is decoded, however
    // many or malformed they are, with what the body would have raised.
    if (operation->ControleAvantLecture)
        operation->ControleAvantLecture();

    const TInfoMethodeInterface& methode = *operation->Methode;
    // One reader serves all the parameters, so its counts of values and references bound the call
    // as a whole and not each parameter.
    TLecteurSoap lecteur(enveloppe.Corps(), AVersion, FLimites);
    const QHash<QString, TNoeudXml> elements = ParametresDeLAppel(enveloppe.Appel(), FLimites);
    std::vector<std::unique_ptr<TValeurNative>> valeurs;
    std::vector<void*> places;
    valeurs.reserve(methode.Parametres.size());
    places.reserve(methode.Parametres.size() + 1);
    for (size_t i = 0; i < methode.Parametres.size(); ++i) {
        const auto& parametre = methode.Parametres[i];
        // Each value has its own allocation, so the addresses given to places stay valid while the
        // vectors fill. The same storage is read again for the answer.
        valeurs.push_back(std::make_unique<TValeurNative>(parametre.Type));
        places.push_back(valeurs.back()->Adresse());
        // An out parameter is not read from the request, but it already has its place, so that
        // places keeps the order and number of the declared parameters.
        if (parametre.Drapeaux.Contient(TParamFlag::pfOut))
            continue;
        // A name the call does not hold gives a nil element, so a missing parameter is a client
        // fault and not a default value. Extra elements are ignored.
        const TNoeudXml element = elements.value(parametre.Nom);
        if (!element)
            throw EFauteSoap(Format(ConstantesSoap_RS_ParametreManquant_SS(), {parametre.Nom, methode.Nom}));
        lecteur.LireValeur(element, parametre.Type, valeurs.back()->Adresse(), operation->BornesParametre(i));
    }
    // Stays nil for a method without a result; the frame then has no result address and the answer
    // no "return" element.
    std::unique_ptr<TValeurNative> resultat;
    if (methode.TypeResultat)
        resultat = std::make_unique<TValeurNative>(methode.TypeResultat);

    // The service is created only once every parameter has been decoded, so a malformed request
    // does not reach the factory.
    Ref<IInterface> objet = port->Fabrique ? port->Fabrique() : Ref<IInterface>();
    // Declared after objet and so destroyed before it: the reference from QueryInterface is given
    // back while objet still holds the service.
    TReferenceService service{port->Interface, nullptr};
    if (!objet || objet->QueryInterface(port->Interface->Guid, &service.Pointeur) != S_OK || !service.Pointeur)
        throw EFauteSoap(Format(ConstantesSoap_RS_ServiceIndisponible_S(), {port->Interface->Nom}),
                         TypeCodeFauteSoap::CFS_Serveur);
    HRESULT statut = 0;
    TCadreAppel cadre;
    cadre.Interface = service.Pointeur;
    cadre.Resultat = resultat ? resultat->Adresse() : nullptr;
    // Only a safecall method reports through a status; for the other conventions statut stays 0
    // and the test after the call passes.
    cadre.Statut = methode.Convention == TCallConv::ccSafeCall ? &statut : nullptr;
    cadre.Parametres = places.data();
    cadre.NombreParametres = int32_t(places.size());
    port->Interface->Repartir(service.Pointeur, operation->Numero, cadre);
    // A negative HRESULT is a failure and gives no answer: 0x80004005 raises, while S_FALSE, which
    // is 1, goes on.
    if (statut < 0)
        throw ESafecallException();

    // Nothing is written before the method has returned successfully, so a failed call leaves no
    // half answer.
    AReponse.clear();
    OuvrirEnveloppe(AReponse, AVersion, FRegistre.EspaceTypes());
    // The answer's element is the call's name followed by Response, in the call's own namespace:
    // Op of urn:a gives NS1:OpResponse with NS1 bound to urn:a.
    AReponse += "<NS1:";
    AReponse += nom.toUtf8();
    AReponse += "Response xmlns:NS1=\"";
    AjouterTexteXml(AReponse, espace, true);
    AReponse += "\" SOAP-ENV:encodingStyle=\"";
    AReponse += EspaceEncodage(AVersion);
    AReponse += "\">";
    TEcrivainSoap ecrivain(AReponse, AVersion);
    if (resultat)
        ecrivain.EcrireValeur(u"return"_s, methode.TypeResultat, resultat->Adresse());
    // The result comes first, then the out and var parameters in declared order, with the values
    // the method left in them. For A (in), B (var) and C (out), the request supplies A and B, and
    // the answer carries return, B and C.
    for (size_t i = 0; i < methode.Parametres.size(); ++i) {
        const auto& parametre = methode.Parametres[i];
        if (parametre.Drapeaux.Contient(TParamFlag::pfOut) || parametre.Drapeaux.Contient(TParamFlag::pfVar))
            ecrivain.EcrireValeur(parametre.Nom, parametre.Type, valeurs[i]->Adresse());
    }
    AReponse += "</NS1:";
    AReponse += nom.toUtf8();
    AReponse += "Response>";
    FermerEnveloppe(AReponse);
}

} // namespace orv
