/*
 * Keeps the remote administration's settings in fields that mirror one XML section of the
 * parameter file. The constructor loads them once and the getters then answer from memory. Each
 * setter changes its field and saves at once, and saving writes the section from the fields,
 * including the two limits that have no setter.
 */
#include "controller/ParametresServiceWebAdmin.h"

#include "foundation/DictionnaireExtensions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"
#include "serialisation/XMLUtils.h"

namespace orv {

std::optional<uint16_t> LirePortTcpServiceWebAdmin(const QString& ATexte)
{
    const QString texte = ATexte.trimmed();
    // Five characters hold any port and keep the conversion far from overflow; "00080" passes as
    // 80, while "000080" is refused for its length.
    if (texte.isEmpty() || texte.size() > 5)
        return std::nullopt;
    // Checked by hand because toInt would also take a sign, as in "+80".
    for (QChar c : texte)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int port = texte.toInt();
    // Reached by digits alone: "0" and "70000" stop here.
    if (port < 1 || port > 65535)
        return std::nullopt;
    return uint16_t(port);
}

TParametresServiceWebAdmin::TParametresServiceWebAdmin(const Ref<IPersistanceParametresApplicatif>& APersistance)
    : FPersistance(APersistance)
{
    Charger();
}

void TParametresServiceWebAdmin::Charger()
{
    if (!FPersistance)
        return;
    const TNoeudXml section = NoeudParametres(*FPersistance, QString::fromUtf16(NomSectionServiceWebAdmin));
    if (!section)
        return;
    bool nombre = false;
    const int administrable = GetValeurNoeud(section, QString::fromUtf16(NomAdministrableServiceWebAdmin), QString())
                                  .trimmed()
                                  .toInt(&nombre);
    // A missing or unreadable number gives false; any other non-zero number, such as "2", gives
    // true and is saved back as "1".
    FAdministrable = nombre && administrable != 0;
    FPortTcp = GetValeurNoeud(section, QString::fromUtf16(NomPortTcpServiceWebAdmin), QString());
    FAdresseEcoute = GetValeurNoeud(section, QString::fromUtf16(NomAdresseEcouteServiceWebAdmin), QString()).trimmed();
    // A positive whole number, else the listener's default.
    const auto positif = [&section](const char16_t* ANom) -> uint32_t {
        bool ok = false;
        // "-5", "abc" or a number beyond 32 bits fails to convert and gives 0.
        const uint32_t valeur = GetValeurNoeud(section, QString::fromUtf16(ANom), QString()).trimmed().toUInt(&ok);
        return ok ? valeur : 0;
    };
    FMaxConnexionsParAdresse = positif(NomConnexionsParAdresseServiceWebAdmin);
    FBudgetCorpsMo = positif(NomBudgetCorpsServiceWebAdmin);
}

void TParametresServiceWebAdmin::Sauver()
{
    if (!FPersistance)
        return;
    TNoeudXml section;
    FPersistance->PreparerSection(QString::fromUtf16(NomSectionServiceWebAdmin), 1, section, true);
    TNoeudXml noeud;
    // False writes no element, and Charger reads an absent element as false.
    if (FAdministrable)
        AjouterNoeudValeur(section, QString::fromUtf16(NomAdministrableServiceWebAdmin), QStringLiteral("1"), noeud);
    // Written even when empty, unlike the optional values around it.
    AjouterNoeudValeur(section, QString::fromUtf16(NomPortTcpServiceWebAdmin), FPortTcp, noeud);
    if (!FAdresseEcoute.isEmpty())
        AjouterNoeudValeur(section, QString::fromUtf16(NomAdresseEcouteServiceWebAdmin), FAdresseEcoute, noeud);
    // Zero and an absent element mean the same to Charger.
    if (FMaxConnexionsParAdresse != 0)
        AjouterNoeudValeur(section, QString::fromUtf16(NomConnexionsParAdresseServiceWebAdmin),
                           QString::number(FMaxConnexionsParAdresse), noeud);
    if (FBudgetCorpsMo != 0)
        AjouterNoeudValeur(section, QString::fromUtf16(NomBudgetCorpsServiceWebAdmin), QString::number(FBudgetCorpsMo),
                           noeud);
    // The parameter file traces its own failure; the values stay here and the next change saves
    // them again.
    (void)FPersistance->Sauver();
}

void TParametresServiceWebAdmin::SetPortTcp(const QString& APort)
{
    const QString port = APort.trimmed();
    // Checked before the field changes, so a refused port leaves both memory and file as they
    // were.
    if (!port.isEmpty() && !LirePortTcpServiceWebAdmin(port))
        throw Exception(Format(ParametresServiceWebAdmin_RS_PortInvalide_S(), {APort}));
    FPortTcp = port;
    Sauver();
}

void TParametresServiceWebAdmin::SetAdministrable(bool AValeur)
{
    FAdministrable = AValeur;
    Sauver();
}

void TParametresServiceWebAdmin::SetAdresseEcoute(const QString& AAdresse)
{
    // Blanks alone become an empty address, which Sauver leaves out.
    FAdresseEcoute = AAdresse.trimmed();
    Sauver();
}

Ref<IGestionParametresServiceWebAdmin> GetParametresServiceWebAdmin()
{
    return GetExtensionInterface<IGestionParametresServiceWebAdmin>();
}

} // namespace orv
