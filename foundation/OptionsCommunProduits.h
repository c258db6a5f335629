/*
 * Holds one nested record of settings, the descriptions that make its members enumerable by name,
 * and the French labels attached to those names. A setting therefore lives in three places that
 * have to agree: the field with its default, the BOOST_DESCRIBE_STRUCT list, and the Champs table
 * of its group. The root table labels only the plain fields; a group's fields are labelled by the
 * specialisation for the group's type. The live record needs InitialiserOptionsCommunProduits
 * before its test addresses are read.
 */
#pragma once
// The options common to the maker's products: debug mode, test addresses of the web services,
// the SMS gateway's test settings, trace switches of the automatic tasks. Read by the
// subsystems concerned at each use; changed only by the internal-options screen.

#include "foundation/OptionsDynamiques.h"

#include <QString>
#include <cstdint>

namespace orv {

// The scalar initialisers are the defaults; the texts' defaults are set by
// OptionsCommunProduitsParDefaut().
struct TypeOptionsCommunProduits
{
    // The archive and backup levels start at 1, which their labels call normal, with 2 for
    // detailed; compaction has a plain on/off switch instead.
    struct TypeTraceTacheAuto
    {
        bool compactagebase = false;
        int32_t niveauarchivagebase = 1;
        int32_t niveausauvegardebase = 1;
    };
    // The switch and the address are separate, so an address can stay filled in while the switch
    // is off, which is how the defaults leave it.
    struct TypeUrlTest
    {
        bool urltestactive = false;
        QString urltest;
    };
    struct TypeMajAutoServiceWeb
    {
        bool actif = true;
        bool testserveurmaj = false;
        bool urltestactive = false;
        QString urltest;
        // Milliseconds, according to its label. The type is unsigned: a -1 converted to it becomes
        // 4294967295, a wait of about 49 days.
        uint32_t timersleep = 0;
    };
    struct TypeSMS
    {
        // Independent of ModeTest: choosing the test server leaves this switch true, and clearing
        // it does not select the test server.
        bool Envoyer = true;
        bool TracerEnvoi = false;
        bool TracerReponse = false;
        bool ModeTest = false;
        QString NomServeurTest;
        int32_t PortServeurTest = 80;
        int32_t VersionGestionnaireSMS = 30;
    };
    struct TypeNotifiantReseau
    {
        int32_t Seuil = 20;
        int32_t NbNotifications = 10;
    };
    struct TypeServeurhttp
    {
        bool TracesThreadEcoute = false;
        bool SddlListeReservationsUrl = false;
    };
    struct TypeSauvegardeServeur
    {
        // As its label has it, a change is not refused but undone: the backup and archive settings
        // are written back with the values that were read.
        bool changementinterdit = false;
        bool enminutes = false;
    };

    bool debug = false;
    bool autoriser_mdpSPR_vide = false;
    TypeTraceTacheAuto tracetacheauto;
    // Wider than the name suggests: by its label it lifts the length check, so a short password
    // passes as well as an empty one.
    bool autoriser_motdepasseadminvide = false;
    TypeUrlTest demandeexportsts;
    TypeUrlTest demandeexportent;
    TypeMajAutoServiceWeb majautoserviceweb;
    TypeUrlTest infosdynserviceweb;
    TypeSMS SMS;
    bool VerifRegistreMenuTramontis = true;
    TypeNotifiantReseau NotifiantReseau;
    TypeServeurhttp serveurhttp;
    TypeSauvegardeServeur sauvegardeserveur;
    // OptionsCommunProduitsParDefaut gives this one no text, unlike the other addresses; it stays
    // empty, which its label defines as the production address.
    QString UrlExportAutoHebergement;
};

// The empty parentheses say that the struct has no base. These lines must stay in namespace orv,
// where the lookup of a nested type's description finds them. A field missing from a list still
// compiles but is invisible to code that walks the members.
BOOST_DESCRIBE_STRUCT(TypeOptionsCommunProduits::TypeTraceTacheAuto, (),
                      (compactagebase, niveauarchivagebase, niveausauvegardebase))
BOOST_DESCRIBE_STRUCT(TypeOptionsCommunProduits::TypeUrlTest, (), (urltestactive, urltest))
BOOST_DESCRIBE_STRUCT(TypeOptionsCommunProduits::TypeMajAutoServiceWeb, (),
                      (actif, testserveurmaj, urltestactive, urltest, timersleep))
BOOST_DESCRIBE_STRUCT(TypeOptionsCommunProduits::TypeSMS, (),
                      (Envoyer, TracerEnvoi, TracerReponse, ModeTest, NomServeurTest, PortServeurTest,
                       VersionGestionnaireSMS))
BOOST_DESCRIBE_STRUCT(TypeOptionsCommunProduits::TypeNotifiantReseau, (), (Seuil, NbNotifications))
BOOST_DESCRIBE_STRUCT(TypeOptionsCommunProduits::TypeServeurhttp, (), (TracesThreadEcoute, SddlListeReservationsUrl))
BOOST_DESCRIBE_STRUCT(TypeOptionsCommunProduits::TypeSauvegardeServeur, (), (changementinterdit, enminutes))
BOOST_DESCRIBE_STRUCT(TypeOptionsCommunProduits, (),
                      (debug, autoriser_mdpSPR_vide, tracetacheauto, autoriser_motdepasseadminvide, demandeexportsts,
                       demandeexportent, majautoserviceweb, infosdynserviceweb, SMS, VerifRegistreMenuTramontis,
                       NotifiantReseau, serveurhttp, sauvegardeserveur, UrlExportAutoHebergement))

template <>
struct AttributsOptions<TypeOptionsCommunProduits>
{
    // Only the root record carries a Nom; the group specialisations below have just their Champs.
    static constexpr DeclNomOptions Nom{u"Options CommunProduits"};
    // Names are given as text, so renaming a field means changing it here too. The group members,
    // such as SMS or serveurhttp, are absent because their own types carry the labels.
    static constexpr TypeDeclChamp Champs[] = {
        {"debug", DeclOption(u"active le mode de debug")},
        {"autoriser_mdpSPR_vide", DeclOption(u"autorise un mot de passe vide pour le super utilisateur SPR initial")},
        {"autoriser_motdepasseadminvide",
         DeclOption(u"supprime le contrôle de longueur du mot de passe administrateur")},
        {"VerifRegistreMenuTramontis", DeclOption(u"vérifie dans le registre que le menu Tramontis peut être affiché")},
        {"UrlExportAutoHebergement",
         DeclOption(u"adresse de test de l'export automatique vers l'hébergement (vide : adresse de production)")},
    };
};
// A specialisation has to be declared before the first use that would instantiate the template for
// that type, hence its place beside the record rather than in a source file.
template <>
struct AttributsOptions<TypeOptionsCommunProduits::TypeTraceTacheAuto>
{
    static constexpr TypeDeclChamp Champs[] = {
        {"compactagebase", DeclOption(u"traces de la tâche de compactage")},
        {"niveauarchivagebase", DeclOption(u"niveau de trace de la tâche d'archivage (1 normal, 2 détaillé)")},
        {"niveausauvegardebase", DeclOption(u"niveau de trace de la tâche de sauvegarde (1 normal, 2 détaillé)")},
    };
};
// The test addresses of the export-request and dynamic-information services share one group type.
template <>
struct AttributsOptions<TypeOptionsCommunProduits::TypeUrlTest>
{
    // Chosen by type and not by member, so these labels cannot say which service an address
    // belongs to.
    static constexpr TypeDeclChamp Champs[] = {
        {"urltestactive", DeclOption(u"utilise l'adresse de test du service web")},
        {"urltest", DeclOption(u"adresse de test du service web")},
    };
};
template <>
struct AttributsOptions<TypeOptionsCommunProduits::TypeMajAutoServiceWeb>
{
    // Repeats the two test-address fields instead of reusing TypeUrlTest, which lets the labels
    // name the update service.
    static constexpr TypeDeclChamp Champs[] = {
        {"actif", DeclOption(u"mise à jour automatique par le service web de mise à jour")},
        {"testserveurmaj", DeclOption(u"utilise le serveur d'installation de test des mises à jour")},
        {"urltestactive", DeclOption(u"utilise l'adresse de test du service web de mise à jour")},
        {"urltest", DeclOption(u"adresse de test du service web de mise à jour")},
        {"timersleep", DeclOption(u"temps en millisecondes que prend l'application pour quitter")},
    };
};
template <>
struct AttributsOptions<TypeOptionsCommunProduits::TypeSMS>
{
    static constexpr TypeDeclChamp Champs[] = {
        {"Envoyer", DeclOption(u"envoie réellement les SMS (désactiver pour les tests)")},
        {"TracerEnvoi", DeclOption(u"trace chaque requête envoyée")},
        {"TracerReponse", DeclOption(u"trace chaque réponse")},
        {"ModeTest", DeclOption(u"utilise le serveur SMS de test")},
        {"NomServeurTest", DeclOption(u"nom du serveur SMS de test")},
        {"PortServeurTest", DeclOption(u"port du serveur SMS de test")},
        {"VersionGestionnaireSMS", DeclOption(u"version du gestionnaire SMS (30 = 3.0)")},
    };
};
template <>
struct AttributsOptions<TypeOptionsCommunProduits::TypeNotifiantReseau>
{
    static constexpr TypeDeclChamp Champs[] = {
        {"Seuil", DeclOption(u"seuil qui déclenche l'envoi des notifications")},
        {"NbNotifications", DeclOption(u"nombre de notifications simultanées")},
    };
};
template <>
struct AttributsOptions<TypeOptionsCommunProduits::TypeServeurhttp>
{
    static constexpr TypeDeclChamp Champs[] = {
        {"TracesThreadEcoute", DeclOption(u"")},
        {"SddlListeReservationsUrl", DeclOption(u"affiche le texte SDDL dans la liste des réservations d'URL")},
    };
};
template <>
struct AttributsOptions<TypeOptionsCommunProduits::TypeSauvegardeServeur>
{
    static constexpr TypeDeclChamp Champs[] = {
        {"changementinterdit",
         DeclOption(u"les paramètres de sauvegarde et d'archivage sont réécrits tels qu'ils ont été lus")},
        {"enminutes", DeclOption(u"fréquence de sauvegarde en minutes")},
    };
};

// The record of defaults, and the live record (set from it by the unit's initialisation, its
// texts released by the unit's finalisation).
TypeOptionsCommunProduits OptionsCommunProduitsParDefaut();
// One mutable global without a lock of its own: a change made while another thread reads a text is
// a data race.
extern TypeOptionsCommunProduits OptionsCommunProduits;

// Replaces the whole record, so a second call discards changes made since the first. Before it
// runs the scalars already hold their defaults but the texts are empty: PortServeurTest is 80
// either way, while NomServeurTest becomes "localhost" only here.
void InitialiserOptionsCommunProduits();
// Assigns a freshly constructed record, not the one with the test addresses. Scalars return to
// their initialisers, so a later read sees debug false and empty texts, and loses any setting
// changed during the run.
void FinaliserOptionsCommunProduits();

} // namespace orv
