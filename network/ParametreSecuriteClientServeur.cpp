/*
 * Reads a settings text of items separated by semicolons, applies it to the black list and the
 * presence-request limiter, stores it in an XML section, and appends periodic fragments to a daily
 * connection log. Analyser first turns the whole text into a list of actions, so a refused text
 * changes nothing; Appliquer then plays the actions and pushes the resulting fields to the two
 * objects and the log timer. Reading the XML keeps the text without playing it, so Charger must
 * run for its address ranges and level to take effect. The black list and the limiter may both be
 * absent, in which case the fields are still kept up to date.
 */
#include "network/ParametreSecuriteClientServeur.h"

#include "foundation/ConversionChaine.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/TraceSimple.h"
#include "network/BlackListageClientServeur.h"
#include "network/HorlogeReseau.h"
#include "network/KXIPAddress.h"
#include "network/LimitationDemandeDePresence.h"
#include "platform/stream/FileStream.h"
#include "platform/text/Encoding.h"
#include "platform/text/Format.h"
#include "serialisation/FormateurTexte.h"
#include "serialisation/XMLUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <limits>
#include <vector>

namespace orv {

using namespace Qt::StringLiterals;
using Categorie = TypeParametreSecuriteClientServeur;
using Genre = TypeGenreEntiteABlacklister;

namespace {

const QString NomTrace = u"ParametreSecuriteClientServeur"_s;
// Must be the first item of a text, letter for letter; TexteParametresCourants writes it and
// Analyser refuses anything else.
const QString Version = u"version 1.0"_s;
const QString SectionXml = u"PARAMETRESSECURITECLIENTSERVEUR"_s;
const QString NoeudTousParametres = u"TOUSPARAMETRES"_s;
const QString NoeudModePasDeBlacklistage = u"MODEPASDEBLACKLISTAGE"_s;
const QString NoeudModeMachine = u"MODEMACHINE"_s;
// These words are both written and recognised, with case. An item whose word is unknown is skipped
// without an error, so renaming one would silently drop that setting from the texts already
// stored.
const QString GererParInterdiction = u"GererParInterdiction"_s;
const QString FiltrageDesApplications = u"FiltrageDesApplications"_s;
const QString NiveauSecurite = u"NiveauSecurite"_s;
const QString Booleen = u"BOOLEAN"_s;
const QString Ip = u"IP"_s;

// One item of a checked text, applied once the whole text has been checked.
struct TypeActionParametre
{
    // Tells which fields count: Plage uses the two addresses and Categorie_, Regle uses Categorie_
    // and Interdite, the two switches use Valeur, and Niveau uses the number.
    enum class TypeGenre : uint8_t { Plage, Regle, GererParInterdiction, FiltrageDesApplications, Niveau };
    TypeGenre Genre;
    QString Premiere;
    QString Derniere;
    Categorie Categorie_ = Categorie::ParametreSecuriteClientServeur_Erreur;
    Categorie Interdite = Categorie::ParametreSecuriteClientServeur_Erreur;
    bool Valeur = false;
    int32_t Niveau = 0;
};

// The category of its text form; any other text is the error category, which no question
// consults.
Categorie CategorieDeTexte(const QString& ATexte)
{
    // The position is the value of the category, so this order must follow the enumeration. The
    // spellings are matched exactly and belong to the stored texts; correcting one would turn the
    // items that use it into the error category.
    static const char16_t* const Noms[] = {
        u"ParametreSecuriteClientServeur_Erreur",
        u"ParametreSecuriteClientServeur_Aucune",
        u"ParametreSecuriteClientServeur_AdresseControlee",
        u"ParametreSecuriteClientServeur_AdressePrivilegiee",
        u"ParametreSecuriteClientServeur_AdresseInderdite",
        u"ParametreSecuriteClientServeur_AdresseServeur",
        u"ParametreSecuriteClientServeur_AdresseServeurHttp",
        u"ParametreSecuriteClientServeur_AdresseRelais",
        u"ParametreSecuriteClientServeur_AdresseServiceWeb",
        u"ParametreSecuriteClientServeur_AdresseClient",
    };
    // Starts at 1 because the name at 0 gives the error category anyway, through the return below.
    for (size_t i = 1; i < std::size(Noms); ++i)
        if (ATexte == QStringView(Noms[i]))
            return Categorie(i);
    return Categorie::ParametreSecuriteClientServeur_Erreur;
}

// Reads a whole decimal number within 32 bits; an empty value or one such as 12x raises. AElement
// serves only to show the faulty item in the message.
int32_t Entier(const QString& AValeur, const QString& AElement)
{
    bool ok = false;
    const int32_t valeur = AValeur.toInt(&ok, 10);
    if (!ok)
        throw EParametreSecuriteInvalide(
            Format(ParametreSecuriteClientServeur_RS_EntierRefuse_SS(), {AElement, AValeur}));
    return valeur;
}

// Both ways a new level comes in, Analyser and SetNiveauSecurite, pass here, which keeps the level
// usable as an index into LimitationsNiveaux.
void VerifierNiveau(int32_t ANiveau)
{
    if (ANiveau < TParametreSecuriteClientServeur::NiveauMinimum ||
        ANiveau > TParametreSecuriteClientServeur::NiveauMaximum)
        throw EParametreSecuriteInvalide(Format(ParametreSecuriteClientServeur_RS_NiveauRefuse_D(), {ANiveau}));
}

// An empty address stands for 0.0.0.0; any other text must be an address.
void VerifierAdresse(const QString& AAdresse, const QString& AElement)
{
    if (!AAdresse.isEmpty() && TIPAddress::TryParse(AAdresse))
        throw EParametreSecuriteInvalide(
            Format(ParametreSecuriteClientServeur_RS_AdresseRefusee_SS(), {AElement, AAdresse}));
}

// The items of a text in their order; raises EParametreSecuriteInvalide at the first one that
// does not follow the grammar.
std::vector<TypeActionParametre> Analyser(const QString& ATexte)
{
    using G = TypeActionParametre::TypeGenre;
    std::vector<TypeActionParametre> actions;
    // A working copy: each DecodeTexte takes the next piece off its front, which is what moves the
    // loop below forward.
    QString reste = ATexte;
    const QString version = TMethodesConversionChaine::DecodeTexte(reste, u";"_s);
    if (version != Version)
        throw EParametreSecuriteInvalide(Format(ParametreSecuriteClientServeur_RS_VersionRefusee_S(), {version}));
    // The first empty item ends the reading, whether the text is used up or two semicolons follow
    // each other; what comes after it is not looked at.
    for (QString element = TMethodesConversionChaine::DecodeTexte(reste, u";"_s); !element.isEmpty();
         element = TMethodesConversionChaine::DecodeTexte(reste, u";"_s)) {
        QString champs = element;
        const QString genre = TMethodesConversionChaine::DecodeTexte(champs, u":"_s);
        if (genre == Ip) {
            TypeActionParametre action{};
            action.Premiere = TMethodesConversionChaine::DecodeTexte(champs, u":"_s);
            action.Derniere = TMethodesConversionChaine::DecodeTexte(champs, u":"_s);
            action.Categorie_ = CategorieDeTexte(TMethodesConversionChaine::DecodeTexte(champs, u":"_s));
            action.Interdite = CategorieDeTexte(TMethodesConversionChaine::DecodeTexte(champs, u":"_s));
            // Without any address the item forbids one category to another instead of describing a
            // range: IP:::A:B gives a Regle with Categorie_ A and Interdite B. One address is
            // enough to make it a range.
            if (action.Premiere.isEmpty() && action.Derniere.isEmpty()) {
                action.Genre = G::Regle;
            } else {
                action.Genre = G::Plage;
                VerifierAdresse(action.Premiere, element);
                VerifierAdresse(action.Derniere, element);
            }
            actions.push_back(action);
        } else if (genre == Booleen) {
            const QString nom = TMethodesConversionChaine::DecodeTexte(champs, u":"_s);
            const QString valeur = TMethodesConversionChaine::DecodeTexte(champs, u":"_s);
            TypeActionParametre action{};
            // Any number other than 0 is true, so 2 counts as 1. The value is read before the name
            // is looked at, so an unknown switch is skipped only if its value is a number.
            action.Valeur = Entier(valeur, element) != 0;
            if (nom == GererParInterdiction) {
                action.Genre = G::GererParInterdiction;
                actions.push_back(action);
            } else if (nom == FiltrageDesApplications) {
                action.Genre = G::FiltrageDesApplications;
                actions.push_back(action);
            }
        } else if (genre == NiveauSecurite) {
            TypeActionParametre action{};
            action.Genre = G::Niveau;
            // The level is all that remains of the item, not one more cut at a colon:
            // NiveauSecurite:3 leaves 3, while NiveauSecurite:3:1 leaves 3:1, which is refused.
            action.Niveau = Entier(champs, element);
            VerifierNiveau(action.Niveau);
            actions.push_back(action);
        }
    }
    return actions;
}

// What the address rules of a text say, in a form that compares regardless of their order: the
// ranges, the forbidden pairs and the two switches that decide how the ranges read.
QStringList ReglesAdresses(const std::vector<TypeActionParametre>& AActions)
{
    using G = TypeActionParametre::TypeGenre;
    QStringList regles;
    // A text that leaves a switch out is compared as if it said 1 for interdiction and 0 for
    // filtrage. When a switch is repeated the last one counts, as it does when the actions are
    // applied.
    bool interdiction = true;
    bool filtrage = false;
    for (const TypeActionParametre& a : AActions) {
        switch (a.Genre) {
        case G::Plage:
        case G::Regle:
            // Ranges and pairs share one form, a pair simply having no addresses: categories 3 and
            // 4 give ::3:4.
            regles += a.Premiere + u':' + a.Derniere + u':' + QString::number(int(a.Categorie_)) + u':' +
                      QString::number(int(a.Interdite));
            break;
        case G::GererParInterdiction: interdiction = a.Valeur; break;
        case G::FiltrageDesApplications: filtrage = a.Valeur; break;
        // Left out on purpose of the comparison: two texts that differ only by their level give
        // equal lists, and Appliquer then keeps the suspended peers.
        case G::Niveau: break;
        }
    }
    // After sorting and removing repeats, two texts with the same rules in another order, or with
    // one rule written twice, give equal lists.
    regles.sort();
    regles.removeDuplicates();
    // The switches go in after the sort, so they hold the last two places in both lists being
    // compared.
    regles += u"interdiction:"_s + (interdiction ? u'1' : u'0');
    regles += u"filtrage:"_s + (filtrage ? u'1' : u'0');
    return regles;
}

// The settings of a level that turns the black list on.
struct TypeReglagesNiveau
{
    uint32_t Malus;
    uint32_t LimiteMachine;
    uint32_t ValeurSortie;
    TDateTime DelaiIP;
    TDateTime DelaiMachine;
    TDateTime Permanence;
    int32_t LimiteEnregistrements;
};

// Meant for levels 2 to 4; the caller keeps level 1 away, since anything other than 3 or 4 gets
// the last row. EncodeTime takes hours, minutes, seconds and milliseconds, so (0, 1, 59, 0) is one
// minute 59 seconds.
TypeReglagesNiveau ReglagesNiveau(int32_t ANiveau)
{
    if (ANiveau == 4)
        return {20, 300, 200, EncodeTime(0, 10, 0, 0), EncodeTime(0, 5, 0, 0), EncodeTime(0, 11, 0, 0), 500};
    if (ANiveau == 3)
        return {20, 300, 200, EncodeTime(0, 1, 59, 0), EncodeTime(0, 0, 59, 0), EncodeTime(0, 31, 0, 0), 1000};
    // Level 2, the mildest of the three: a Malus of 5 against 20, and a machine limit of 500
    // against 300.
    return {5, 500, 300, EncodeTime(0, 1, 59, 0), EncodeTime(0, 0, 59, 0), EncodeTime(0, 31, 0, 0), 1000};
}

// Answers per second and the saturation delay in seconds of the presence-request limiter.
struct TypeLimitationNiveau
{
    uint32_t ReponsesParSeconde;
    uint32_t DelaiSaturation;
};
// One row per level, read at level minus 1: level 3 takes index 2, that is 100 answers per second
// and 20 seconds. A new level needs its row here.
constexpr TypeLimitationNiveau LimitationsNiveaux[] = {{1000, 0}, {200, 5}, {100, 20}, {50, 30}};

// A limit multiplied, held at the largest value rather than wrapped: at the lowest level the
// limits are not reset, and the multiplications add up with each application.
uint32_t Multiplier(uint32_t AValeur, uint32_t AFacteur)
{
    // The product of two 32-bit values fits in 64 bits, so it can be compared before narrowing.
    // 300 times 1000 gives 300000; 5000000 times 1000 passes 4294967295 and is held there.
    const uint64_t produit = uint64_t(AValeur) * AFacteur;
    return produit > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(produit);
}

QString EnteteJournal(TDateTime ADate)
{
    const QString fin = u"\r\n"_s;
    const QString polices = u"font-family: Verdana, Arial, Helvetica, sans-serif; font-size: 10px;"_s;
    const QString noir = u"1px solid black"_s;
    const QString style =
        u"<style type=\"text/css\">"_s + fin +
        u".body, .titre, .titreborddroit, .contenu, .contenuborddroit, .contenubordgauche {"_s + polices + u"}"_s +
        fin + u".titre {border-left: "_s + noir + u"; border-top: "_s + noir + u"; border-bottom: "_s + noir + u";}"_s +
        fin + u".titreborddroit {border-left: "_s + noir + u"; border-top: "_s + noir + u"; border-right: "_s + noir +
        u"; border-bottom: "_s + noir + u";}"_s + fin +
        u".contenu {border-bottom: 1px solid #999999; border-left: 1px solid grey;}"_s + fin +
        u".contenuborddroit {border-bottom: 1px solid #999999; border-left: 1px solid grey; border-right: "_s + noir +
        u";}"_s + fin + u".contenubordgauche {border-bottom: 1px solid #999999; border-left: "_s + noir + u";}"_s +
        fin + u"</style>"_s;
    // U+FEFF comes first so that the UTF-8 file begins with the bytes EF BB BF, the mark of its
    // encoding. HTML and BODY are opened and not closed, because fragments go on being appended
    // for the rest of the day.
    return QChar(0xFEFF) + u"<HTML>"_s + fin + u"<head>"_s + fin + style + fin + u"</head>"_s + fin +
           u"<BODY class=body>"_s + fin +
           Format(ParametreSecuriteClientServeur_RS_SuiviConnexions_S(),
                  {FormatDateTime(FormatSettings().ShortDateFormat, ADate)}) +
           fin;
}

} // namespace

TParametreSecuriteClientServeur::TParametreSecuriteClientServeur(
    const Ref<IPersistanceParametresApplicatif>& APersistance, bool AMalusConnexionReduit)
    : TObjetInterfacable(false), FPersistance(APersistance), FMalusConnexionReduit(AMalusConnexionReduit),
      FTimerJournal(std::make_unique<QTimer>())
{
    // Set before the file is read, so that a missing section or a refused text leaves a text in
    // the expected grammar, which Appliquer later has to parse for its comparison.
    FTousParametres = TexteParametresCourants();
    FTimerJournal->setInterval(IntervalleJournal);
    // A failure goes to the application's handler of the loop; the next tick tries again.
    QObject::connect(FTimerJournal.get(), &QTimer::timeout, [this] { EcrireJournalConnexions(); });
    // The timer is not started here: that waits for Appliquer, which knows the level.
    LireParametresXML();
}

// The timer goes with its members, and with it the connection whose lambda holds this object.
TParametreSecuriteClientServeur::~TParametreSecuriteClientServeur() = default;

QString TParametreSecuriteClientServeur::TexteParametresCourants() const
{
    // Writes the level and the two switches in the grammar Analyser reads, for instance version
    // 1.0;NiveauSecurite:2;BOOLEAN:GererParInterdiction:1;BOOLEAN:FiltrageDesApplications:0; with
    // no address rule.
    return Version + u";"_s + NiveauSecurite + u":"_s + QString::number(FNiveauSecurite) + u";"_s + Booleen + u":"_s +
           GererParInterdiction + u":"_s + (FGererParInterdiction ? u"1"_s : u"0"_s) + u";"_s + Booleen + u":"_s +
           FiltrageDesApplications + u":"_s + (FFiltrageDesApplications ? u"1"_s : u"0"_s) + u";"_s;
}

// Either pointer may be null, and the matching step is then skipped. What is pushed here is the
// current fields only; the ranges and forbidden pairs of the text reach the black list through
// Appliquer alone.
void TParametreSecuriteClientServeur::SetBlackListageEtLimitation(TClassBlackListageClientServeur* ABlackListage,
                                                                  TClassLimitationDemandeDePresence* ALimitation)
{
    FBlackListage = ABlackListage;
    FLimitation = ALimitation;
    AppliquerParametresBlackListage();
    AppliquerParametresLimitation();
}

void TParametreSecuriteClientServeur::Charger()
{
    // Once this returns, FTousParametres already holds the text to apply. Appliquer therefore
    // compares it with itself, finds the address rules unchanged and does not empty the black
    // list.
    LireParametresXML();
    // The text comes from the file: saving it again would only put the defaults over a stored
    // text that was refused.
    Appliquer(FTousParametres, false);
}

// Levels 2 to 4 write the log, level 4 at its own interval; level 1 stops it. Starting a running
// QTimer restarts it, so each application of settings begins a full interval again.
void TParametreSecuriteClientServeur::ActualiserTimerJournal()
{
    FTimerJournal->setInterval(FNiveauSecurite == 4 ? IntervalleJournalStrict : IntervalleJournal);
    if (FNiveauSecurite >= 2 && FNiveauSecurite <= 4)
        FTimerJournal->start();
    else
        FTimerJournal->stop();
}

bool TParametreSecuriteClientServeur::TimerJournalActif() const
{
    return FTimerJournal->isActive();
}

int TParametreSecuriteClientServeur::IntervalleTimerJournal() const
{
    return FTimerJournal->interval();
}

// Works in three layers: the mode switches, then the settings of the level, then the address
// limits worked out from the machine limits just set. The last layer reads values back from the
// list, so it has to stay after the others.
void TParametreSecuriteClientServeur::AppliquerParametresBlackListage()
{
    if (!FBlackListage)
        return;
    TClassBlackListageClientServeur& liste = *FBlackListage;
    liste.SetBLackListageUniquementParIP(!FModeMachine);
    liste.SetModePasDeBlacklistage(FModePasDeBlacklistage);
    liste.SetGererParInterdiction(FGererParInterdiction);
    liste.SetFiltrageDesApplications(FFiltrageDesApplications);
    if (FNiveauSecurite == 1) {
        // Level 1 sets no limit and declares no event, so those already in the list stay, and the
        // steps after this block work on them.
        liste.SetDesactiverLaBlackListe(true);
        liste.SetDelaiDePermanenceDansLaBlackListe(EncodeTime(0, 59, 0, 0));
    } else if (FNiveauSecurite >= 2 && FNiveauSecurite <= 4) {
        const TypeReglagesNiveau r = ReglagesNiveau(FNiveauSecurite);
        liste.SetDesactiverLaBlackListe(false);
        liste.SetDelaiSortieBlackList(Genre::EntiteIP, r.DelaiIP);
        liste.SetDelaiSortieBlackList(Genre::EntiteMachine, r.DelaiMachine);
        liste.SetDelaiDePermanenceDansLaBlackListe(r.Permanence);
        liste.SetLimiteNombreEnregistrementBlackList(r.LimiteEnregistrements);
        // With the reduced malus a connection weighs 1 instead of 5 at level 2 or 20 at levels 3
        // and 4; the other events are not affected.
        liste.DeclarerEvenement(u"Connexion"_s, false, true, FMalusConnexionReduit ? 1 : r.Malus, 0);
        liste.DeclarerEvenement(u"IdentificationMachine"_s, true, false, r.Malus, 0);
        liste.DeclarerEvenement(u"Identification"_s, true, true, 100, 0);
        liste.DeclarerEvenement(u"Authentification"_s, true, true, 100, r.Malus);
        liste.DeclarerEvenement(u"EchangeDonnées"_s, true, true, 500, 0);
        liste.SetLimiteBlackListage(Genre::EntiteMachine, r.LimiteMachine);
        liste.SetValeurSortieBlacklistage(Genre::EntiteIP, r.ValeurSortie);
        liste.SetValeurSortieBlacklistage(Genre::EntiteMachine, r.ValeurSortie);
    }
    if (liste.BLackListageUniquementParIP()) {
        // When only addresses are listed they take over the machine's three settings, replacing
        // what the level gave them above: at level 4 the address delay goes from 10 minutes to 5.
        liste.SetLimiteBlackListage(Genre::EntiteIP, liste.GetLimiteBlackListage(Genre::EntiteMachine));
        liste.SetDelaiSortieBlackList(Genre::EntiteIP, liste.GetDelaiSortieBlackList(Genre::EntiteMachine));
        liste.SetValeurSortieBlacklistage(Genre::EntiteIP, liste.GetValeurSortieBlacklistage(Genre::EntiteMachine));
    } else {
        // When machines are told apart, an address is allowed ten times the limit of one machine:
        // 300 gives 3000 at levels 3 and 4, 500 gives 5000 at level 2. Its delay and exit value
        // stay those of the level.
        liste.SetLimiteBlackListage(Genre::EntiteIP, Multiplier(liste.GetLimiteBlackListage(Genre::EntiteMachine), 10));
    }
    if (FModePasDeBlacklistage) {
        // The black list keeps running in this mode, with limits a thousand times higher: at level
        // 3 in machine mode, 300000 for a machine and 3000000 for an address.
        liste.SetLimiteBlackListage(Genre::EntiteMachine,
                                    Multiplier(liste.GetLimiteBlackListage(Genre::EntiteMachine), 1000));
        liste.SetLimiteBlackListage(Genre::EntiteIP, Multiplier(liste.GetLimiteBlackListage(Genre::EntiteIP), 1000));
    }
}

void TParametreSecuriteClientServeur::AppliquerParametresLimitation()
{
    // The range test protects the index below.
    if (!FLimitation || FNiveauSecurite < NiveauMinimum || FNiveauSecurite > NiveauMaximum)
        return;
    const TypeLimitationNiveau& l = LimitationsNiveaux[FNiveauSecurite - 1];
    FLimitation->SetNombreSignalerPresenceParSecondeMaximum(l.ReponsesParSeconde);
    FLimitation->SetDelaiLimitationPourLesDemandesDePresenceEnSecondes(l.DelaiSaturation);
}

// Runs the parser only for the exception it may raise; the actions are thrown away and nothing in
// force changes.
void TParametreSecuriteClientServeur::VerifierTousParametres(const QString& ATexte)
{
    (void)Analyser(ATexte);
}

// Drops every character outside ASCII letters, digits, the point, semicolon, colon, underscore and
// space, without reporting it. The result can mean something else than the input, -3 becoming 3
// for instance, so it still has to go through Analyser.
QString TParametreSecuriteClientServeur::FiltrerContreInjection(const QString& ATexte)
{
    QString filtre;
    filtre.reserve(ATexte.size());
    for (const QChar c : ATexte) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'.' ||
            u == u';' || u == u':' || u == u'_' || u == u' ')
            filtre += c;
    }
    return filtre;
}

void TParametreSecuriteClientServeur::SetTousParametres(const QString& ATexte)
{
    Appliquer(ATexte, true);
}

void TParametreSecuriteClientServeur::Appliquer(const QString& ATexte, bool AEnregistrer)
{
    using G = TypeActionParametre::TypeGenre;
    // Parsed before anything is touched: if this raises, the fields, the black list and the file
    // stay as they were.
    const std::vector<TypeActionParametre> actions = Analyser(ATexte);
    // A suspended peer stays suspended unless the address rules changed: moving the level
    // alone must not release every address the black list holds.
    const bool reglesChangees = ReglesAdresses(actions) != ReglesAdresses(Analyser(FTousParametres));
    // Must come after the comparison above, which needs the former text.
    FTousParametres = ATexte;
    if (FBlackListage) {
        if (reglesChangees)
            FBlackListage->EffacerBlacklist();
        // Done at every application, even with equal rules, because the loop below declares all
        // the ranges of the text again.
        FBlackListage->EffacerIP();
    }
    // Follows the order of the text, so a repeated switch or level ends with its last value. One
    // that the text leaves out keeps the value in force.
    for (const TypeActionParametre& a : actions) {
        switch (a.Genre) {
        case G::Plage:
            if (FBlackListage)
                FBlackListage->AutorisationPlageIP(a.Premiere, a.Derniere, a.Categorie_);
            break;
        case G::Regle:
            if (FBlackListage)
                FBlackListage->InterdictionApplication(a.Categorie_, a.Interdite);
            break;
        case G::GererParInterdiction:
            FGererParInterdiction = a.Valeur;
            if (FBlackListage)
                FBlackListage->SetGererParInterdiction(a.Valeur);
            break;
        case G::FiltrageDesApplications:
            FFiltrageDesApplications = a.Valeur;
            if (FBlackListage)
                FBlackListage->SetFiltrageDesApplications(a.Valeur);
            break;
        case G::Niveau:
            FNiveauSecurite = a.Niveau;
            AppliquerParametresLimitation();
            break;
        }
    }
    // Pushed once the loop is over, when the level and both switches are final; the limits depend
    // on them together. A text without a level is covered too, with the level already in force.
    AppliquerParametresBlackListage();
    AppliquerParametresLimitation();
    ActualiserTimerJournal();
    if (AEnregistrer)
        EcrireParametresXML();
}

QString TParametreSecuriteClientServeur::GetInfosSurveillance()
{
    const QString blackListe = FBlackListage ? FBlackListage->ProduireChainePourAffichageBlackListIP() : QString();
    const QString saturations =
        FLimitation ? FLimitation->ProduireChainePourAffichageEvenementLimitationDemandeDePresence() : QString();
    return u"IPPosteConnecte?"_s + blackListe + u"?"_s + u"PosteConnecteIdentifie"_s + u"?"_s + u"?"_s +
           u"DateHeureSaturation"_s + u"?"_s + saturations + u"?"_s;
}

void TParametreSecuriteClientServeur::SetModePasDeBlacklistage(bool AValeur)
{
    FModePasDeBlacklistage = AValeur;
    if (FBlackListage) {
        FBlackListage->EffacerBlacklist();
        // Limits are set afresh from the level at levels 2 to 4, so leaving the mode brings a
        // machine limit of 300000 back to 300.
        AppliquerParametresBlackListage();
    }
    EcrireParametresXML();
}

void TParametreSecuriteClientServeur::SetModeBlacklistageMachine(bool AValeur)
{
    ChangerModeMachine(AValeur);
    EcrireParametresXML();
}

// Kept apart from the saving so that LireParametresXML can change the mode without writing the
// file. The list is emptied first, then given the limits of the new mode.
void TParametreSecuriteClientServeur::ChangerModeMachine(bool AValeur)
{
    FModeMachine = AValeur;
    if (FBlackListage) {
        FBlackListage->EffacerBlacklist();
        AppliquerParametresBlackListage();
    }
}

// Stores the level and nothing more: the black list and the limiter get it when settings are next
// pushed to them, and neither FTousParametres nor the file records it. Applying a text that names
// a level replaces it.
void TParametreSecuriteClientServeur::SetNiveauSecurite(int32_t AValeur)
{
    VerifierNiveau(AValeur);
    FNiveauSecurite = AValeur;
}

void TParametreSecuriteClientServeur::LireParametresXML()
{
    if (!FPersistance)
        return;
    TNoeudXml section;
    int32_t version = 0;
    bool modele = false;
    // A section of any other version is left unread and the values in force stay;
    // EcrireParametresXML must write the same number.
    if (!FPersistance->ChercherSection(SectionXml, section, version, modele) || version != 1)
        return;
    if (ExisteNoeud(section, NoeudTousParametres)) {
        const QString texte = GetValeurNoeud(section, NoeudTousParametres, FTousParametres);
        try {
            // Checked before it is kept, since Appliquer parses FTousParametres again and would
            // otherwise raise on a text nobody had just given it.
            VerifierTousParametres(texte);
            FTousParametres = texte;
        } catch (const EParametreSecuriteInvalide&) {
            // The settings in force stay; the file keeps the text until the next change.
            TTraceSimple::TracerExceptionIgnoree(NomTrace, u"texte enregistré refusé"_s);
        }
    }
    // Read before the machine mode, because ChangerModeMachine may push both modes to the black
    // list at once.
    FModePasDeBlacklistage = GetValeurNoeudBoolean(section, NoeudModePasDeBlacklistage, FModePasDeBlacklistage);
    // Not saved back: the file already holds it, next to a text that may have been refused.
    if (ExisteNoeud(section, NoeudModeMachine))
        ChangerModeMachine(GetValeurNoeudBoolean(section, NoeudModeMachine, FModeMachine));
    // What gets written is the text in force, so a refused one is replaced here.
    if (modele)
        EcrireParametresXML();
}

void TParametreSecuriteClientServeur::EcrireParametresXML()
{
    // Without persistence the settings simply live in memory, and the setters that end here still
    // work.
    if (!FPersistance)
        return;
    TNoeudXml section;
    FPersistance->PreparerSection(SectionXml, 1, section, true);
    TNoeudXml noeud;
    AjouterNoeudValeur(section, NoeudTousParametres, FTousParametres, noeud);
    AjouterNoeudBoolean(section, NoeudModePasDeBlacklistage, FModePasDeBlacklistage, noeud);
    AjouterNoeudBoolean(section, NoeudModeMachine, FModeMachine, noeud);
    // A failed save is traced by the persistence and keeps the file as it was; the settings
    // in force are those just applied, and the next change saves them again.
    (void)FPersistance->Sauver();
}

QString TParametreSecuriteClientServeur::CheminRelatifJournal(TDateTime ADate) const
{
    QStringList parties;
    // Empty folder names are left out, so the path never starts with a slash because of them; with
    // both empty only the day's file name remains.
    for (const QString& p : {FDossierJournaux, FSousDossierJournal})
        if (!p.isEmpty())
            parties << p;
    parties << FormatDateTime(u"yyyy'-'mm'-'dd"_s, ADate) + u".log"_s;
    return parties.join(u'/');
}

QString TParametreSecuriteClientServeur::GetCheminJournalConnexions(TDateTime ADate)
{
    const Ref<IInformationApplication> information = GetInformationApplication();
    const QString donnees = information ? information->GetRepertoireDonnees() : QString();
    const QString relatif = CheminRelatifJournal(ADate);
    // Without a data folder the path is taken from the current directory. EcrireJournalConnexions
    // does not do this: it raises instead of writing there.
    if (donnees.isEmpty())
        return QFileInfo(relatif).absoluteFilePath();
    return QDir::cleanPath(QDir(donnees).filePath(relatif));
}

QString TParametreSecuriteClientServeur::GetFichierLogVeille()
{
    // A TDateTime counts in days, so taking away 1.0 gives the same time yesterday, and thus
    // yesterday's file.
    return GetCheminJournalConnexions(TDateTime(double(MaintenantReseau()) - 1.0));
}

QString TParametreSecuriteClientServeur::GetNomLog() const
{
    return u"ConnexionsTCP"_s;
}

void TParametreSecuriteClientServeur::EcrireJournalConnexions()
{
    const Ref<IInformationApplication> information = GetInformationApplication();
    const QString donnees = information ? information->GetRepertoireDonnees() : QString();
    if (donnees.isEmpty())
        throw Exception(ParametreSecuriteClientServeur_RS_DossierDonneesInconnu());
    // The open below tells why when the folder still cannot be had.
    (void)QDir().mkpath(donnees);
    // Read once, so that the file name, the header and the fragment's heading agree even when
    // midnight passes during the writing.
    const TDateTime maintenant = MaintenantReseau();
    // Other processes may read the log while it is open here, but not write to it.
    TFileStream flux(FichierPrive, donnees, CheminRelatifJournal(maintenant), fmOpenWrite | fmShareDenyWrite);
    // Moves to the end for appending and also gives the length to return to if a write fails.
    const int64_t debut = flux.Seek(0, TSeekOrigin::soEnd);
    // The header goes in front of the first text of an empty file only: once per day's file.
    TObjetPossede<TFormateurTexte> formateur(
        Creer<TFormateurTexte>(TEncoding::UTF8(), &flux, false, EnteteJournal(maintenant), QString()));
    // The cutting back below relies on write failures arriving as exceptions.
    formateur->SetAvecException(true);
    // Both lists are turned into text before the first EcrireTexte, so a failure while producing
    // them leaves no half fragment behind.
    const QString limitation =
        FLimitation ? FLimitation->ProduireChainePourAffichageHTMLEvenementLimitationDemandeDePresence() : QString();
    const QString blackListe = FBlackListage ? FBlackListage->ProduireChainePourAffichageHTMLBlackListIP() : QString();
    try {
        formateur->EcrireTexte(u"<br><hr align=\"left\" width=\"800px\">"_s +
                               FormatDateTime(FormatSettings().LongTimeFormat, maintenant) + u"<br>"_s);
        formateur->EcrireTexte(limitation);
        formateur->EcrireTexte(u"<table><tr><td width=440px class=body valign=\"top\">"_s +
                               ParametreSecuriteClientServeur_RS_AdressesConnectees());
        formateur->EcrireTexte(blackListe + u"</td><td class=body valign=\"top\">"_s);
        formateur->EcrireTexte(ParametreSecuriteClientServeur_RS_PostesIdentifies());
        formateur->EcrireTexte(u"</td></tr></table>"_s);
    } catch (const EWriteError&) {
        // A cut fragment is taken back, so that the log holds whole fragments only (and its
        // header, the next time, when the day's file was empty).
        try {
            // A log of 5000 bytes whose fragment breaks off at 5600 goes back to 5000.
            flux.SetSize(debut);
        } catch (const EWriteError&) {
            // Only traced, so that the error reaching the caller is the write failure itself.
            TTraceSimple::TracerExceptionIgnoree(NomTrace, u"fragment coupé du journal des connexions"_s);
        }
        // Rethrows the first EWriteError, the inner one being already dealt with.
        throw;
    }
}

} // namespace orv
