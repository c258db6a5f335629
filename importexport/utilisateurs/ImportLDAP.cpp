/*
 * Feeds directory entries to the import as rows and keeps the settings this needs.
 * InitialiserSource connects if necessary and opens a cursor on the search, ProchainTupleImport
 * advances it, ImporterTuple hands over the mapped attributes as text, and FinaliserSource
 * releases it. The same connection also serves to list object classes and to fill FChampSource,
 * the attributes a search requests. The view classes load and save the server, the credentials and
 * the queries of each table.
 */
#include "importexport/utilisateurs/ImportLDAP.h"

#include "importexport/ImportExportChampsStd.h"
#include "platform/rtl/DateTime.h"
#include "platform/text/Format.h"
#include "platform/text/FormatLocale.h"
#include "serialisation/Proprietes.h"

#include <QSet>

#include <cstring>

namespace orv {

namespace {

const QString KPrefixeSyntaxe = QStringLiteral("1.3.6.1.4.1.1466.115.121.1.");

// The syntaxes read as text: directory, IA5, printable and numeric strings, names, OIDs,
// telephone and fax numbers, countries, postal addresses, mailboxes, bit strings, telex.
const QSet<int> KSyntaxesTexte{3, 6, 11, 12, 15, 16, 17, 22, 26, 34, 36, 38, 39, 41, 44, 50, 52, 54, 58};
// Octet strings, binary values, certificates, photos, faxes.
const QSet<int> KSyntaxesOctets{4, 5, 8, 9, 10, 23, 28, 40, 49};

// The unsigned decimal of the low 32 bits of a decimal integer of any size; empty when it is none.
QString Bas32Bits(const QByteArray& AValeur)
{
    const QByteArray t = AValeur.trimmed();
    qsizetype i = 0;
    const bool negatif = i < t.size() && t[i] == '-';
    if (negatif || (i < t.size() && t[i] == '+'))
        ++i;
    // Blank input or a lone sign leaves no digit to read and counts as no number, not as zero.
    if (i >= t.size())
        return QString();
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return QString();
        // Masking at each step keeps v under 2^32, so the multiplication cannot overflow 64 bits
        // however many digits follow, and the low 32 bits stay exact: 4294967297 gives 1.
        v = (v * 10 + uint64_t(t[i] - '0')) & 0xFFFFFFFFu;
    }
    // Two's complement on 32 bits: "-1" gives 4294967295. The mask matters for "-0", where the
    // subtraction yields 2^32 and must come back to 0.
    if (negatif)
        v = (0x100000000ull - v) & 0xFFFFFFFFu;
    return QString::number(v);
}

// Reads only the leading date digits and ignores whatever follows, such as the time and zone. A
// value that is too short, has a non-digit among those digits or does not form a date gives an
// empty string.
QString DateDe(const QByteArray& AValeur, bool ADeuxChiffres)
{
    const int chiffres = ADeuxChiffres ? 6 : 8;
    if (AValeur.size() < chiffres)
        return QString();
    for (int i = 0; i < chiffres; ++i)
        if (AValeur[i] < '0' || AValeur[i] > '9')
            return QString();
    int annee = 0;
    int p = 0;
    if (ADeuxChiffres) {
        annee = AValeur.mid(0, 2).toInt();
        // Two-digit years turn at 50: 49 is read as 2049 and 50 as 1950.
        annee += annee < 50 ? 2000 : 1900;
        p = 2;
    } else {
        annee = AValeur.mid(0, 4).toInt();
        p = 4;
    }
    TDateTime date;
    if (!TryEncodeDate(annee, AValeur.mid(p, 2).toInt(), AValeur.mid(p + 2, 2).toInt(), date))
        return QString();
    // Held in a local so that the date format and the other settings come from one and the same
    // set.
    const std::shared_ptr<const TFormatSettings> reglages = TChampImportExport::ReglagesConversion();
    return FormatDateTime(reglages->ShortDateFormat, date, *reglages);
}

// %1 is the table name and %2 a number counted from 0, as in REQUETES.OBJET_Users_0; the filter
// has a single key for each table.
const QString KOBJET = QStringLiteral("REQUETES.OBJET_%1_%2");
const QString KFILTRE = QStringLiteral("REQUETES.FILTRE_%1");

} // namespace

QString ValeurLdapEnTexte(const QByteArray& AValeur, const QString& ASyntaxe)
{
    // These two syntaxes are compared whole and first, because an OID without the common prefix
    // ends in an empty text just below.
    if (ASyntaxe == KSyntaxeGrandEntier)
        return Bas32Bits(AValeur);
    if (ASyntaxe == KSyntaxeDescripteurSecurite)
        return ImportLDAP_RS_SecurityDescriptor();
    if (!ASyntaxe.startsWith(KPrefixeSyntaxe))
        return QString();
    bool ok = false;
    // What follows the prefix must be a single integer: "27" is accepted, "27.1" fails the
    // conversion and gives an empty text.
    const int numero = QStringView(ASyntaxe).mid(KPrefixeSyntaxe.size()).toInt(&ok);
    if (!ok)
        return QString();
    switch (numero) {
    case 7:
        // Only these two words, in any letter case, are booleans; another value gives an empty
        // text, not false.
        if (AValeur.compare("TRUE", Qt::CaseInsensitive) == 0)
            return ImportLDAP_RS_VRAI();
        if (AValeur.compare("FALSE", Qt::CaseInsensitive) == 0)
            return ImportLDAP_RS_FAUX();
        return QString();
    case 27: return Bas32Bits(AValeur);
    case 24: return DateDe(AValeur, false);
    case 53: return DateDe(AValeur, true);
    default: break;
    }
    // Binary values are replaced by a fixed label, so their bytes are never decoded as text. A
    // number found in neither set gives an empty text.
    if (KSyntaxesOctets.contains(numero))
        return ImportLDAP_RS_ChaineOctets();
    if (KSyntaxesTexte.contains(numero))
        return QString::fromUtf8(AValeur);
    return QString();
}

// On a false return AParametres may already be partly changed, since the encryption and host are
// set before the port is checked; the caller must then discard it.
bool AnalyserUrlLdap(const QString& AURL, TypeParametresLdap& AParametres)
{
    QString reste = AURL.trimmed();
    if (reste.startsWith(QStringLiteral("LDAPS://"), Qt::CaseInsensitive)) {
        // An ldaps address overrides the encryption the caller put in AParametres; a plain ldap
        // address leaves that choice as it was.
        AParametres.Chiffrement = TypeChiffrementLdap::Ldaps;
        reste = reste.mid(8);
    } else if (reste.startsWith(QStringLiteral("LDAP://"), Qt::CaseInsensitive))
        reste = reste.mid(7);
    else
        return false;
    const qsizetype barre = reste.indexOf(u'/');
    if (barre >= 0) {
        // Nothing may follow the host but the final "/": the root is a setting of its own.
        if (barre != reste.size() - 1)
            return false;
        reste.truncate(barre);
    }
    QString hote = reste;
    QString port;
    // Brackets keep the colons of an IPv6 address apart from the port: "[::1]:636" gives host
    // "::1" and port "636".
    if (reste.startsWith(u'[')) {
        const qsizetype fin = reste.indexOf(u']');
        if (fin < 0)
            return false;
        hote = reste.mid(1, fin - 1);
        const QString apres = reste.mid(fin + 1);
        if (!apres.isEmpty()) {
            if (!apres.startsWith(u':'))
                return false;
            port = apres.mid(1);
        }
    } else if (reste.count(u':') == 1) {
        // Exactly one colon separates host from port. With several and no brackets, the whole text
        // is kept as the host, as for a bare IPv6 address.
        hote = reste.section(u':', 0, 0);
        port = reste.section(u':', 1);
    }
    if (hote.isEmpty())
        return false;
    AParametres.Hote = hote;
    // 0 records that the address gave no port, which is why an explicit 0 is refused below. An
    // empty port, as in "host:", counts as none given.
    AParametres.Port = 0;
    if (!port.isEmpty()) {
        bool ok = false;
        const uint n = port.toUInt(&ok);
        if (!ok || n == 0 || n > 65535)
            return false;
        AParametres.Port = uint16_t(n);
    }
    return true;
}

TSourceImportLDAP::TSourceImportLDAP(const QString& ALogin, TSecretLdap AMotDePasse, const QString& AURL,
                                     const QString& ARacine, const QString& AFiltreRequete,
                                     TypeFabriqueAnnuaireLdap AFabrique)
    : FURL(AURL), FRacine(ARacine), FLogin(ALogin), FFiltreRequete(AFiltreRequete), FFabrique(std::move(AFabrique)),
      FMotDePasse(std::move(AMotDePasse)), FOptionsPropres(std::make_unique<TOptionsFormatImportExport>())
{
    // FOptionsFormat only borrows the options; FOptionsPropres owns them and must live as long as
    // this pointer is used.
    FOptionsFormat = FOptionsPropres.get();
}

TSourceImportLDAP::~TSourceImportLDAP()
{
    // The cursor comes from FAnnuaire, so it is released before any member is destroyed, whatever
    // order they are declared in.
    FCurseur.reset();
}

void TSourceImportLDAP::Connecter()
{
    // An open connection is reused, so the methods that need one can each call this first. It also
    // matters for the password, which is no longer held once it has been handed over.
    if (EstConnecte())
        return;
    TypeParametresLdap parametres;
    parametres.Chiffrement = FChiffrement;
    if (!AnalyserUrlLdap(FURL, parametres)) {
        // Wiped before throwing, so the secret does not outlive a connection that will not be
        // made.
        FMotDePasse.Effacer();
        throw EErreurRechercheLDAP(Format(AnnuaireLdap_RS_AdresseIncorrecte_S(), {FURL}));
    }
    parametres.FichierAutorites = FFichierAutorites;
    parametres.Anonyme = FConnexionAnonyme;
    parametres.Login = FConnexionAnonyme ? QString() : FLogin;
    FAnnuaire = FFabrique();
    // The cached syntaxes were read from the previous directory's schema and may not hold for the
    // new one.
    FSyntaxes.clear();
    // The password goes to this one bind, and to none when anonymous: the source never holds it
    // afterwards.
    if (FConnexionAnonyme)
        FMotDePasse.Effacer();
    FAnnuaire->Connecter(parametres, std::move(FMotDePasse));
    FMotDePasse.Effacer();
}

QString TSourceImportLDAP::Racine() const
{
    // No root: the directory's own naming context, as the root DSE names it.
    return FRacine.isEmpty() && FAnnuaire ? FAnnuaire->RacineParDefaut() : FRacine;
}

void TSourceImportLDAP::InitialiserSource()
{
    // Dates in the user's settings as they are now.
    AppliquerReglagesUtilisateur();
    // A cursor left from an earlier run is released before Connecter can replace the directory
    // that opened it.
    FCurseur.reset();
    Connecter();
    // The attributes requested are those in FChampSource at this moment; a later change to the
    // list takes effect at the next search.
    FCurseur = FAnnuaire->Rechercher(Racine(), FFiltreRequete, FChampSource, FNombreLignes > 0 ? FNombreLignes : 0);
    FDonneesEnCours = false;
    FNoLigne = 0;
    // A paged search knows its count only at its end: the gauge gets the limit, or no maximum.
    if (FProgression) {
        FProgression->SetMax(FNombreLignes > 0 ? FNombreLignes : 0);
        FProgression->SetValeur(0);
    }
}

bool TSourceImportLDAP::ProchainTupleImport()
{
    if (!FCurseur)
        return false;
    const bool suivante = FCurseur->Suivante();
    // FNoLigne counts from 0: the first call sets 0, the second gives 1. It also advances on the
    // call that finds no further entry, so after three rows it ends at 3.
    if (FDonneesEnCours)
        ++FNoLigne;
    else {
        FDonneesEnCours = true;
        FNoLigne = 0;
    }
    return suivante;
}

QString TSourceImportLDAP::Valeur(const QString& AAttribut)
{
    if (!FCurseur)
        return QString();
    const std::vector<QByteArray> valeurs = FCurseur->Valeurs(AAttribut);
    if (valeurs.empty())
        return QString();
    // LDAP attribute names ignore case, so "cn" and "CN" share one cache entry and the schema is
    // asked only once for both.
    const QString cle = AAttribut.toLower();
    auto it = FSyntaxes.find(cle);
    if (it == FSyntaxes.end())
        it = FSyntaxes.insert(cle, FAnnuaire->SyntaxeAttribut(AAttribut));
    // Only the first value of a multi-valued attribute is imported.
    return ValeurLdapEnTexte(valeurs.front(), *it);
}

void TSourceImportLDAP::ImporterTuple(TCorrespondanceImport& ACorresp)
{
    const int n = ACorresp.NbChampsSources();
    for (int i = 0; i < n; ++i) {
        const QString nom = ACorresp.GetChampSource(i);
        // Spaces around a value are dropped as the text import drops blanks (correction is off
        // here, and a directory value " Espacé " is no fault of the row).
        ACorresp.NotifierDonneeImport(nom, FOptionsFormat, SansBlancsAutour(Valeur(nom), true));
    }
    if (FProgression)
        FProgression->SetValeur(FNoLigne);
}

QString TSourceImportLDAP::LieuEntreeCourante() const
{
    return FCurseur ? FCurseur->Dn() : QString();
}

void TSourceImportLDAP::FinaliserSource()
{
    FCurseur.reset();
}

QStringList TSourceImportLDAP::GetEntreeCourante()
{
    QStringList entree;
    // One text for each attribute in FChampSource, in that order and with surrounding blanks kept,
    // unlike what ImporterTuple hands over.
    for (const QString& nom : FChampSource)
        entree << Valeur(nom);
    return entree;
}

void TSourceImportLDAP::ListerObjectClasses(QStringList& AListe)
{
    Connecter();
    const QString attribut = QStringLiteral("objectClass");
    // A local cursor is used, so FCurseur and the row count of an import are left alone.
    std::unique_ptr<ICurseurLdap> curseur =
        FAnnuaire->Rechercher(Racine(), QStringLiteral("(objectclass=*)"), {attribut}, 0);
    // Seeded with the caller's list, so names already there are not repeated and count towards
    // FMaxClasses. The comparison is case-sensitive.
    QSet<QString> vues(AListe.begin(), AListe.end());
    int32_t entrees = 0;
    while (curseur->Suivante()) {
        for (const QByteArray& valeur : curseur->Valeurs(attribut)) {
            const QString classe = QString::fromUtf8(valeur);
            if (vues.size() < FMaxClasses && !vues.contains(classe)) {
                vues.insert(classe);
                AListe << classe;
            }
        }
        // A limit of zero or less turns this stop off. With a limit of 100, the classes of the
        // hundredth entry are still collected before the loop ends.
        if (FMaxEntreesListeClasses > 0 && ++entrees >= FMaxEntreesListeClasses)
            break;
    }
}

void TSourceImportLDAP::InitialiserListeChamps(const QStringList& AObjectClass)
{
    Reinitialiser();
    // An empty class list ends here, after the reset and without connecting.
    if (AObjectClass.isEmpty())
        return;
    Connecter();
    for (const QString& nom : AObjectClass) {
        TypeClasseLdap classe;
        // An unknown class stops the whole call, but the attributes of the classes before it have
        // already been added.
        if (!FAnnuaire->Classe(nom, classe))
            throw EErreurRechercheLDAP(Format(ImportLDAP_RS_ClasseInconnue_S(), {nom}));
        // Mandatory attributes come before optional ones. An attribute found in several classes is
        // listed once, under the first class that names it.
        for (const QStringList* attributs : {&classe.Obligatoires, &classe.Facultatifs})
            for (const QString& attribut : *attributs)
                if (!FChampSource.contains(attribut, Qt::CaseInsensitive)) {
                    AjouterChampDisponible(nom, attribut);
                    FChampSource << attribut;
                }
    }
}

QString TViewSourceImportLDAP::LoginEnClair() const
{
    // An empty encrypted value stands for no login and is not sent to decryption.
    return FLogin.FValeurChiffree.isEmpty() ? QString() : FLogin.GetEnClair();
}

QString TViewSourceImportLDAP::MotDePasseEnClair() const
{
    return FPwd.FValeurChiffree.isEmpty() ? QString() : FPwd.GetEnClair();
}

TViewImportSimulationLDAP::TViewImportSimulationLDAP() : TViewImportSimulation(tsiLDAP)
{
    FViewSource = std::make_unique<TViewSourceImportLDAP>();
    FOptionsFormat = std::make_unique<TOptionsFormatImportExport>();
}

void TViewImportSimulationLDAP::LireOptions(TProprietes& P)
{
    TViewImportSimulation::LireOptions(P);
    TViewSourceImportLDAP& vue = VueLDAP();
    // Version 2 stores the login and password encrypted, as hexadecimal text. Version 1, assumed
    // when the key is absent, has the login in clear and the password as a binary block.
    const int32_t version = P.Get(QStringLiteral("VERSION"), int32_t(1));
    vue.FURLServeur = P.Get(QStringLiteral("URL"), QString());
    vue.FRacine = P.Get(QStringLiteral("RACINE"), QString());
    // A value that does not read (a damaged or foreign file) is taken as empty.
    vue.FLogin = TypeLoginChiffre();
    const QString login = P.Get(QStringLiteral("LOGIN"), QString());
    try {
        if (version >= 2) {
            if (!login.isEmpty())
                vue.FLogin.FromStringHexa(login);
        } else
            vue.FLogin.SetEnClair(login);
    } catch (const Exception&) {
        vue.FLogin = TypeLoginChiffre();
    }
    // Set after the login is read, because the paths above may replace the whole object and its
    // comparison mode with it.
    vue.FLogin.FModeComparaison = ModeComparaisonExact;
    vue.FAnonyme = P.Get(QStringLiteral("ANONYME"), true);
    vue.FMemoPwd = P.Get(QStringLiteral("MEMORISERMDP"), false);
    const int32_t chiffrement = P.Get(QStringLiteral("CHIFFREMENT"), int32_t(0));
    // Only 0 to 2 may be cast to the enumeration; another stored number becomes StartTLS.
    vue.FChiffrement =
        chiffrement >= 0 && chiffrement <= 2 ? TypeChiffrementLdap(chiffrement) : TypeChiffrementLdap::StartTLS;
    vue.FFichierAutorites = P.Get(QStringLiteral("AUTORITES"), QString());
    // Emptied before the early return, so a password from a previous read does not linger when
    // none is stored.
    vue.FPwd = TypeMotDePasseChiffre();
    if (!vue.FMemoPwd || !P.ProprieteExiste(QStringLiteral("PWD")))
        return;
    try {
        if (version >= 2) {
            const QString pwd = P.Get(QStringLiteral("PWD"), QString());
            if (!pwd.isEmpty())
                vue.FPwd.FromStringHexa(pwd);
        } else {
            const QByteArray ancien = P.GetBlob(QStringLiteral("PWD"));
            TypeMotDePasseChiffreV1 v1;
            // The block is copied byte for byte into the old structure, so its size must match
            // exactly; with another length the password stays empty.
            if (ancien.size() == qsizetype(v1.Octets.size())) {
                std::memcpy(v1.Octets.data(), ancien.constData(), v1.Octets.size());
                // The old form is decrypted and encrypted again, so the view holds the current
                // form only.
                vue.FPwd.SetEnClair(TypeMotDePasseChiffre(v1).GetEnClair());
            }
        }
    } catch (const Exception&) {
        vue.FPwd = TypeMotDePasseChiffre();
    }
}

void TViewImportSimulationLDAP::EcrireOptions(TProprietes& P)
{
    const TViewSourceImportLDAP& vue = VueLDAP();
    // The values below are written in the version 2 form, so settings read as version 1 are
    // converted when they are next saved.
    P.Affecter(QStringLiteral("VERSION"), TypeValeurProp::De(int32_t(2)));
    P.Affecter(QStringLiteral("URL"), TypeValeurProp::De(vue.FURLServeur));
    P.Affecter(QStringLiteral("RACINE"), TypeValeurProp::De(vue.FRacine));
    P.Affecter(QStringLiteral("LOGIN"), TypeValeurProp::De(vue.FLogin.ToStringHexa()));
    P.Affecter(QStringLiteral("MEMORISERMDP"), TypeValeurProp::De(vue.FMemoPwd));
    // Removed first, so that switching off MEMORISERMDP also erases a password stored by an
    // earlier save.
    P.Supprimer(QStringLiteral("PWD"), false);
    if (vue.FMemoPwd)
        P.Affecter(QStringLiteral("PWD"), TypeValeurProp::De(vue.FPwd.ToStringHexa()));
    P.Affecter(QStringLiteral("ANONYME"), TypeValeurProp::De(vue.FAnonyme));
    P.Affecter(QStringLiteral("CHIFFREMENT"), TypeValeurProp::De(int32_t(vue.FChiffrement)));
    P.Affecter(QStringLiteral("AUTORITES"), TypeValeurProp::De(vue.FFichierAutorites));
    TViewImportSimulation::EcrireOptions(P);
}

void TViewImportSimulationLDAP::LireOptionsTable(TProprietes& P, const QString& ANomTable)
{
    TViewImportSimulation::LireOptionsTable(P, ANomTable);
    TViewSourceImportLDAP& vue = VueLDAP();
    // Reading may therefore add an empty REQUETES node to P.
    if (!P.Get(QStringLiteral("REQUETES"), static_cast<TProprietes*>(nullptr)))
        P.Ajouter(QStringLiteral("REQUETES"), TypeValeurProp::De(Creer<TProprietes>()));
    vue.FObjet.clear();
    // The numbers run from 0 without a gap; the first missing key ends the list.
    for (int n = 0;; ++n) {
        const QString cle = KOBJET.arg(ANomTable).arg(n);
        if (!P.ProprieteExiste(cle))
            break;
        vue.FObjet << P.Get(cle, QString());
    }
    vue.FFiltre = P.Get(KFILTRE.arg(ANomTable), QString());
    TSourceImportLDAP* source = vue.SourceLDAP();
    const TProprietes* table = P.Get(ANomTable, static_cast<TProprietes*>(nullptr));
    // The object classes and the filter are already loaded here; only the choice of columns needs
    // a source and stored table properties.
    if (!source || !table)
        return;
    QStringList champs;
    // A column is chosen when the table's properties hold an entry under its name. The source's
    // order is kept, and names differing only in case are taken once.
    for (const TypeChampSelection& champ : source->FTousChampsSource)
        if (table->ProprieteExiste(champ.Champs) && !champs.contains(champ.Champs, Qt::CaseInsensitive))
            champs << champ.Champs;
    // With no column chosen, the first one offered is used, so the list is empty only when the
    // source offers nothing.
    if (champs.isEmpty() && !source->FTousChampsSource.empty())
        champs << source->FTousChampsSource.front().Champs;
    source->SetListeChamps(champs);
}

void TViewImportSimulationLDAP::EcrireOptionsTable(TProprietes& P, const QString& ANomTable)
{
    const TViewSourceImportLDAP& vue = VueLDAP();
    if (!P.Get(QStringLiteral("REQUETES"), static_cast<TProprietes*>(nullptr)))
        P.Ajouter(QStringLiteral("REQUETES"), TypeValeurProp::De(Creer<TProprietes>()));
    // Writes the current classes, then removes leftovers from a longer list. With two classes now
    // and four stored, 0 and 1 are rewritten, 2 and 3 removed, and the failed removal of 4 ends
    // the loop.
    for (int n = 0;; ++n) {
        const QString cle = KOBJET.arg(ANomTable).arg(n);
        if (n < vue.FObjet.size())
            P.Affecter(cle, TypeValeurProp::De(vue.FObjet[n]));
        else if (!P.Supprimer(cle, false))
            break;
    }
    P.Affecter(KFILTRE.arg(ANomTable), TypeValeurProp::De(vue.FFiltre));
    TViewImportSimulation::EcrireOptionsTable(P, ANomTable);
}

} // namespace orv
