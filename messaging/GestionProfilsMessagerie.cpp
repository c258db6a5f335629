#include "messaging/GestionProfilsMessagerie.h"

#include "foundation/ChiffrementTramontis.h"
#include "foundation/KXFactoryGUID.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Collation.h"
#include "platform/text/Format.h"
#include "platform/xml/DomXml.h"
#include "serialisation/PersistanceParametresApplicatif.h"
#include "serialisation/XMLUtils.h"

#include <QDebug>

#include <algorithm>

namespace orv {

namespace {

constexpr char16_t NomSection[] = u"PROFILSMESSAGERIE";
constexpr char16_t NomProfil[] = u"PROFIL";
constexpr char16_t NomIdentifiantProfil[] = u"IDENTIFIANTPROFIL";
constexpr char16_t NomNom[] = u"NOM";
constexpr char16_t NomServeur[] = u"NOMSERVEUR";
constexpr char16_t NomPort[] = u"PORTIPSERVEUR";
constexpr char16_t NomAuthentification[] = u"AVECAUTHENTIFICATION";
constexpr char16_t NomIdentifiant[] = u"IDENTIFIANT";
constexpr char16_t NomMotDePasse[] = u"MOTDEPASSE";
constexpr char16_t NomTlsImplicite[] = u"TLSIMPLICITE";
constexpr char16_t NomIgnorerStartTls[] = u"IGNORERSTARTTLS";
constexpr char16_t NomTimeOut[] = u"TIMEOUT";

QString N(const char16_t* ANom)
{
    return QString::fromUtf16(ANom);
}

// The children of a "PROFIL" by name, with their own text; an element without text reads empty.
QHash<QString, QString> LireEnfants(TNoeudXml AProfil, std::vector<std::pair<QString, QString>>& AOrdre)
{
    QHash<QString, QString> enfants;
    for (TNoeudXml e = AProfil.PremierEnfant(); e; e = e.Suivant()) {
        if (e.Type() != TypeNoeudXml::Element)
            continue;
        const QString texte = GetTexteNoeud(e);
        if (!enfants.contains(e.Nom()))
            enfants.insert(e.Nom(), texte);
        AOrdre.emplace_back(e.Nom(), texte);
    }
    return enfants;
}

// Decimal with 0 for anything that is not a number, as the file has always been read.
int64_t LireEntier(const QHash<QString, QString>& AEnfants, const char16_t* ANom)
{
    bool ok = false;
    const qlonglong valeur = AEnfants.value(N(ANom)).trimmed().toLongLong(&ok);
    return ok ? valeur : 0;
}

bool LireBooleen(const QHash<QString, QString>& AEnfants, const char16_t* ANom)
{
    return AEnfants.value(N(ANom)).compare(u"true", Qt::CaseInsensitive) == 0;
}

// The old fixed password form in hexadecimal, deciphered then ciphered anew; empty on any
// fault, which only costs that password.
TypeMotDePasseChiffre MotDePasseV1(const QString& AHexa)
{
    TypeMotDePasseChiffre mdp;
    try {
        const QByteArray octets = QByteArray::fromHex(AHexa.toLatin1());
        if (octets.size() * 2 == AHexa.size() && !octets.isEmpty())
            mdp.SetEnClair(DechiffrerChaineV1(octets.constData(), int(octets.size())));
    } catch (const std::exception&) {
        mdp = TypeMotDePasseChiffre();
    }
    return mdp;
}

[[noreturn]] void LeverTexteTropLong(const char16_t* AChamp)
{
    throw Exception(Format(GestionProfilsMessagerie_RS_TexteTropLong_SD(),
                           {N(AChamp), TGestionProfilsMessagerie::LongueurMaxTexte}));
}

void VerifierLongueur(const QString& ATexte, const char16_t* AChamp)
{
    if (ATexte.size() > TGestionProfilsMessagerie::LongueurMaxTexte)
        LeverTexteTropLong(AChamp);
}

// A text the profile keeps, as the parameter file will take it: within its bound, then made of
// characters XML carries, so that what is kept is always written.
void VerifierTexteGarde(const QString& ATexte, const char16_t* AChamp)
{
    VerifierLongueur(ATexte, AChamp);
    if (!TexteRepresentableEnXml(ATexte))
        throw Exception(Format(GestionProfilsMessagerie_RS_CaractereInterdit_S(), {N(AChamp)}));
}

// What a profile keeps of AProfil (its sender part is never kept, its identifier is given).
void VerifierTextes(const TypeProfilMessagerie& AProfil)
{
    VerifierTexteGarde(AProfil.Nom, u"nom");
    VerifierTexteGarde(AProfil.Parametres.NomServeur, u"serveur");
    TGestionProfilsMessagerie::VerifierOctetsValeurChiffree(AProfil.Parametres.Identifiant.FValeurChiffree.size());
    TGestionProfilsMessagerie::VerifierOctetsValeurChiffree(AProfil.Parametres.MotDePasse.FValeurChiffree.size());
}

} // namespace

void TGestionProfilsMessagerie::VerifierOctetsValeurChiffree(int64_t ANombre)
{
    // One name for both: the protocol refuses at a count of bytes that does not tell which of
    // the two it reads, and a refusal must read the same whichever way the profile came.
    if (ANombre > OctetsMaxValeurChiffree)
        LeverTexteTropLong(u"identifiant ou mot de passe du compte");
}

TypeParametresSmtp PartieServeurProfil(const TypeParametresSmtp& AParametres)
{
    // A plain copy, so that a server setting added later reaches the profiles without a line
    // here; the ciphered login and password go as their bytes, never deciphered. Only what a
    // profile never holds is written out: the sender part and the confirmation.
    TypeParametresSmtp p = AParametres;
    p.Confirmes = false;
    p.NomExpediteur.clear();
    p.AdresseExpediteur.clear();
    p.AdresseReponse.clear();
    p.ConserverUneCopie = false;
    p.AdresseDesCopies.clear();
    p.TousEnCopieCachee = false;
    return p;
}

TGestionProfilsMessagerie::TGestionProfilsMessagerie(const Ref<IPersistanceParametresApplicatif>& APersistance)
    : FPersistance(APersistance)
{
    Charger();
}

void TGestionProfilsMessagerie::Charger()
{
    if (!FPersistance)
        return;
    TNoeudXml section;
    int32_t version = 0;
    bool modele = false;
    if (!FPersistance->ChercherSection(N(NomSection), section, version, modele) || !section)
        return;
    FEcartes.clear();
    FProfilsEcartes.clear();
    for (TNoeudXml e = section.PremierEnfant(); e; e = e.Suivant()) {
        if (e.Type() != TypeNoeudXml::Element || e.Nom() != N(NomProfil))
            continue;
        std::vector<std::pair<QString, QString>> ordre;
        const QHash<QString, QString> enfants = LireEnfants(e, ordre);
        TypeProfilMessagerie profil;
        profil.Identifiant = enfants.value(N(NomIdentifiantProfil));
        profil.Nom = enfants.value(N(NomNom));
        profil.Parametres = PartieServeurProfil(TypeParametresSmtp());
        TypeParametresSmtp& p = profil.Parametres;
        p.NomServeur = enfants.value(N(NomServeur));
        p.AvecAuthentification = LireBooleen(enfants, NomAuthentification);
        p.TLSImplicite = LireBooleen(enfants, NomTlsImplicite);
        p.IgnorerStartTls = LireBooleen(enfants, NomIgnorerStartTls);
        try {
            const int64_t port = LireEntier(enfants, NomPort);
            // A port the record cannot hold would silently become another server's port.
            if (port < 0 || port > 65535)
                throw EConvertError(QStringLiteral("PORTIPSERVEUR %1").arg(port));
            p.PortTcpServeur = uint16_t(port);
            const int64_t delai = LireEntier(enfants, NomTimeOut);
            p.TimeOut = delai < 0 || delai > int64_t(UINT32_MAX) ? 0u : uint32_t(delai);
            if (version == 1) {
                p.Identifiant.SetEnClair(enfants.value(N(NomIdentifiant)));
                p.Identifiant.FModeComparaison = ModeComparaisonExact;
                p.MotDePasse = MotDePasseV1(enfants.value(N(NomMotDePasse)));
            } else {
                // An element left empty stands for an empty value, not a damaged one.
                if (const QString texte = enfants.value(N(NomIdentifiant)); !texte.isEmpty())
                    p.Identifiant.FromStringHexa(texte);
                if (const QString texte = enfants.value(N(NomMotDePasse)); !texte.isEmpty())
                    p.MotDePasse.FromStringHexa(texte);
            }
        } catch (const std::exception& ex) {
            const QString raison =
                Format(GestionProfilsMessagerie_RS_ProfilIllisible_SS(), {profil.Identifiant, MessageException(ex)});
            FProfilsEcartes.append(raison);
            qWarning().noquote() << raison;
            FEcartes.push_back({profil.Identifiant, std::move(ordre)});
            FProfils.remove(profil.Identifiant);
            continue;
        }
        FProfils.insert(profil.Identifiant, profil);
    }
}

TArrayProfilMessagerie TGestionProfilsMessagerie::RecupererListe()
{
    TArrayProfilMessagerie liste;
    liste.reserve(size_t(FProfils.size()));
    for (auto it = FProfils.cbegin(); it != FProfils.cend(); ++it)
        liste.push_back(it.value());
    return liste;
}

void TGestionProfilsMessagerie::VerifierNomUnique(const QString& ANom, const QString& AIdentifiant) const
{
    for (auto it = FProfils.cbegin(); it != FProfils.cend(); ++it) {
        if (it.key() != AIdentifiant && CompareStringLocale(it->Nom, ANom, NORM_IGNORECASE) == 0)
            throw Exception(Format(GestionProfilsMessagerie_RS_NomExistant_S(), {ANom}));
    }
}

void TGestionProfilsMessagerie::VerifierPlacePourUnProfil() const
{
    if (FProfils.size() + qsizetype(FEcartes.size()) >= NombreMaxProfils)
        throw Exception(Format(GestionProfilsMessagerie_RS_TropDeProfils_D(), {NombreMaxProfils}));
}

void TGestionProfilsMessagerie::AjouterProfil(const TypeProfilMessagerie& AProfil)
{
    VerifierTextes(AProfil);
    VerifierPlacePourUnProfil();
    VerifierNomUnique(AProfil.Nom, QString());
    TypeProfilMessagerie profil = AProfil;
    profil.Identifiant = TKXFactoryGUID::CreateGUID();
    profil.Parametres = PartieServeurProfil(AProfil.Parametres);
    FProfils.insert(profil.Identifiant, profil);
    Sauvegarder();
}

void TGestionProfilsMessagerie::ModifierProfil(const QString& AIdentifiant, const TypeProfilMessagerie& AProfil)
{
    VerifierTexteGarde(AIdentifiant, u"identifiant");
    VerifierTextes(AProfil);
    // An identifier the store does not know adds a profile.
    if (!FProfils.contains(AIdentifiant) &&
        std::none_of(FEcartes.cbegin(), FEcartes.cend(),
                     [&](const TypeProfilEcarte& AEcarte) { return AEcarte.Identifiant == AIdentifiant; }))
        VerifierPlacePourUnProfil();
    VerifierNomUnique(AProfil.Nom, AIdentifiant);
    TypeProfilMessagerie profil = AProfil;
    profil.Identifiant = AIdentifiant;
    profil.Parametres = PartieServeurProfil(AProfil.Parametres);
    FProfils.insert(AIdentifiant, profil);
    // A profile set aside at loading and now given again is no longer kept in its old form.
    std::erase_if(FEcartes, [&](const TypeProfilEcarte& AEcarte) { return AEcarte.Identifiant == AIdentifiant; });
    Sauvegarder();
}

void TGestionProfilsMessagerie::SupprimerProfil(const QString& AIdentifiant)
{
    VerifierLongueur(AIdentifiant, u"identifiant");
    FProfils.remove(AIdentifiant);
    std::erase_if(FEcartes, [&](const TypeProfilEcarte& AEcarte) { return AEcarte.Identifiant == AIdentifiant; });
    Sauvegarder();
}

void TGestionProfilsMessagerie::Sauvegarder()
{
    if (!FPersistance)
        return;
    TNoeudXml section;
    FPersistance->PreparerSection(N(NomSection), VersionSection, section, true);
    TNoeudXml noeud;
    for (auto it = FProfils.cbegin(); it != FProfils.cend(); ++it) {
        const TypeProfilMessagerie& profil = it.value();
        const TypeParametresSmtp& p = profil.Parametres;
        TNoeudXml element;
        AjouterNoeudValeur(section, N(NomProfil), QString(), element);
        AjouterNoeudValeur(element, N(NomIdentifiantProfil), profil.Identifiant, noeud);
        AjouterNoeudValeur(element, N(NomNom), profil.Nom, noeud);
        AjouterNoeudValeur(element, N(NomServeur), p.NomServeur, noeud);
        AjouterNoeudValeur(element, N(NomPort), QString::number(p.PortTcpServeur), noeud);
        AjouterNoeudBoolean(element, N(NomAuthentification), p.AvecAuthentification, noeud);
        AjouterNoeudValeur(element, N(NomIdentifiant), p.Identifiant.ToStringHexa(), noeud);
        AjouterNoeudValeur(element, N(NomMotDePasse), p.MotDePasse.ToStringHexa(), noeud);
        AjouterNoeudBoolean(element, N(NomTlsImplicite), p.TLSImplicite, noeud);
        AjouterNoeudBoolean(element, N(NomIgnorerStartTls), p.IgnorerStartTls, noeud);
        AjouterNoeudValeur(element, N(NomTimeOut), QString::number(p.TimeOut), noeud);
    }
    for (const TypeProfilEcarte& ecarte : FEcartes) {
        TNoeudXml element;
        AjouterNoeudValeur(section, N(NomProfil), QString(), element);
        for (const auto& [nom, texte] : ecarte.Elements)
            AjouterNoeudValeur(element, nom, texte, noeud);
    }
    // The parameter file traces its own failure; the profiles stay in memory and the next
    // change writes them again.
    (void)FPersistance->Sauver();
}

} // namespace orv
