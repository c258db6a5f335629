/*
 * Connects to an LDAP directory through libldap, then searches it and answers questions about its
 * schema. Connecter opens and binds the handle, then reads the root DSE, which decides whether
 * searches are paged and where the schema lies. Rechercher hands that handle to a cursor, which
 * borrows it, fetches pages as Suivante moves on and must be gone before the link is closed or
 * reopened. Classe and SyntaxeAttribut load the schema at their first call and answer from memory
 * afterwards. Failures surface as EErreurLdap, with the library's result code when there is one.
 */
#include "platform/ldap/AnnuaireLdap.h"

#include "platform/text/Format.h"

#include <ldap.h>
#include <ldap_schema.h>
#include <openssl/crypto.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <sys/time.h>

namespace orv {

TSecretLdap::TSecretLdap(const QString& ATexte)
{
    // The UTF-8 copy is a second buffer holding the password, so it is overwritten before it is
    // released. OPENSSL_cleanse is used because a plain memset on a dying buffer may be optimized
    // away.
    QByteArray utf8 = ATexte.toUtf8();
    FOctets.assign(utf8.constData(), size_t(utf8.size()));
    OPENSSL_cleanse(utf8.data(), size_t(utf8.size()));
}

TSecretLdap::TSecretLdap(TSecretLdap&& AAutre) noexcept
{
    // The new object starts with an empty string, so the swap hands over the password and leaves
    // the source empty.
    FOctets.swap(AAutre.FOctets);
}

TSecretLdap& TSecretLdap::operator=(TSecretLdap&& AAutre) noexcept
{
    if (this != &AAutre) {
        // The old password is wiped before the swap, otherwise it would move into the source
        // object. The test above keeps a self-assignment from erasing the password.
        Effacer();
        FOctets.swap(AAutre.FOctets);
    }
    return *this;
}

void TSecretLdap::Effacer()
{
    if (!FOctets.empty())
        OPENSSL_cleanse(FOctets.data(), FOctets.size());
    // The bytes must be overwritten first: clear() only resets the length, and releasing the
    // buffer would hand them back to the heap as they were.
    FOctets.clear();
    FOctets.shrink_to_fit();
}

namespace {

// The paged-results control (RFC 2696) as the root DSE lists it.
constexpr const char* KControlePagination = LDAP_CONTROL_PAGEDRESULTS;
// Entries per page: a page of a few hundred entries keeps memory flat whatever the directory
// holds, and the round trips few.
constexpr int KTaillePage = 500;

// Joins the library's text for the code with the server's own diagnostic, as in "Invalid
// credentials : <diagnostic>". The diagnostic is kept in the handle, so this must run before the
// handle is closed; with a null handle only the first part is given.
QString TexteErreur(LDAP* ALd, int ACode)
{
    QString texte = QString::fromUtf8(ldap_err2string(ACode));
    char* diagnostic = nullptr;
    if (ALd != nullptr && ldap_get_option(ALd, LDAP_OPT_DIAGNOSTIC_MESSAGE, &diagnostic) == LDAP_OPT_SUCCESS &&
        diagnostic != nullptr) {
        if (*diagnostic != '\0')
            texte += QStringLiteral(" : ") + QString::fromUtf8(diagnostic);
        ldap_memfree(diagnostic);
    }
    return texte;
}

// The directory's own words on why a search stopped (an unknown root, a malformed one...).
QString RechercheInterrompue(LDAP* ALd, int ACode)
{
    return Format(AnnuaireLdap_RS_RechercheInterrompueCause_S(), {TexteErreur(ALd, ACode), ACode});
}

// An address the URL may carry as it is: a host name, an IPv4 address, or an IPv6 one (bracketed
// in the URL). Anything else could change what the URL says.
bool HoteValide(const QString& AHote)
{
    // One letter or digit, then up to 252 more characters: 253 in all, the longest DNS name.
    // Characters such as '/', '?', '@' or a space are refused.
    static const QRegularExpression nom(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.\\-_]{0,252})$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]{2,45}$"));
    // The colon is required for the second form, so a string of hexadecimal digits and dots has to
    // pass as a host name instead.
    return nom.match(AHote).hasMatch() || (AHote.contains(u':') && ipv6.match(AHote).hasMatch());
}

// Owns a result message and frees it on every way out. Its P is passed straight to the search
// calls, which may fill it even when they return an error.
struct TMessageLdap
{
    LDAPMessage* P = nullptr;
    ~TMessageLdap()
    {
        if (P != nullptr)
            ldap_msgfree(P);
    }
};

// Copies the values of one attribute out of the message, so they outlive it. The lengths come from
// the library, which keeps binary values with zero bytes whole. An absent attribute gives an empty
// list.
std::vector<QByteArray> ValeursEntree(LDAP* ALd, LDAPMessage* AEntree, const QString& AAttribut)
{
    std::vector<QByteArray> r;
    const QByteArray nom = AAttribut.toUtf8();
    berval** valeurs = ldap_get_values_len(ALd, AEntree, nom.constData());
    if (valeurs == nullptr)
        return r;
    for (berval** v = valeurs; *v != nullptr; ++v)
        r.emplace_back((*v)->bv_val, qsizetype((*v)->bv_len));
    ldap_value_free_len(valeurs);
    return r;
}

// Walks a search result page by page. FEntree points inside FPage, so it is valid only as long as
// that page; the directory's cookie links one page to the next. The first page is asked for in the
// constructor, so a bad filter or root raises there, before any call to Suivante.
class TCurseurLdap : public ICurseurLdap
{
public:
    TCurseurLdap(LDAP* ALd, bool APagination, const QString& ABase, const QString& AFiltre,
                 const QStringList& AAttributs, int ALimite, int ADelai)
        : FLd(ALd), FPagination(APagination), FBase(ABase.toUtf8()), FFiltre(AFiltre.toUtf8()), FLimite(ALimite),
          FDelai(ADelai)
    {
        for (const QString& a : AAttributs)
            FAttributs.push_back(a.toUtf8());
        // "1.1" asks for no attribute at all: an empty list would ask for every one.
        if (FAttributs.empty())
            FAttributs.push_back(QByteArrayLiteral("1.1"));
        // The pointers refer to the buffers held in FAttributs, which must therefore stay
        // unchanged for the cursor's life. They are taken once the list is complete, and the null
        // below ends the array as libldap expects.
        for (QByteArray& a : FAttributs)
            FPointeurs.push_back(a.data());
        FPointeurs.push_back(nullptr);
        DemanderPage();
    }

    ~TCurseurLdap() override
    {
        // The order matters: closing the paged search sends the cookie, which is freed only
        // afterwards.
        Abandonner();
        LibererCookie();
    }

    bool Suivante() override
    {
        // Each turn tries the current page, then asks for the next one. With 1200 entries and no
        // limit, the pages hold 500, 500 and 200; the third comes with an empty cookie, which sets
        // FFini. Looping also gets past a page that is empty but not the last.
        for (;;) {
            // Tested before asking for a page, so DemanderPage can count on FLimite - FLues being
            // at least 1.
            if (FLimite > 0 && FLues >= FLimite) {
                Abandonner();
                return false;
            }
            if (FPage.P != nullptr) {
                // FPageEntamee tells a page not yet started from one already read to its end, as
                // FEntree is null in both cases. Without it a finished page would start again from
                // its first entry.
                FEntree = !FPageEntamee ? ldap_first_entry(FLd, FPage.P)
                                        : (FEntree != nullptr ? ldap_next_entry(FLd, FEntree) : nullptr);
                FPageEntamee = true;
                if (FEntree != nullptr) {
                    ++FLues;
                    return true;
                }
            }
            if (FFini) {
                // Entries left behind by the directory's own limit would vanish from an import
                // that asked for all of them.
                if (FTronquee)
                    throw EErreurLdap(AnnuaireLdap_RS_RechercheTronquee(), LDAP_SIZELIMIT_EXCEEDED);
                return false;
            }
            DemanderPage();
        }
    }

    QString Dn() const override
    {
        if (FEntree == nullptr)
            return QString();
        // The library allocates the DN, so it is copied and then given back with the library's own
        // free function.
        char* dn = ldap_get_dn(FLd, FEntree);
        const QString r = QString::fromUtf8(dn);
        ldap_memfree(dn);
        return r;
    }

    std::vector<QByteArray> Valeurs(const QString& AAttribut) const override
    {
        return FEntree == nullptr ? std::vector<QByteArray>() : ValeursEntree(FLd, FEntree, AAttribut);
    }

private:
    void LibererCookie()
    {
        if (FCookie.bv_val != nullptr)
            ber_memfree(FCookie.bv_val);
        FCookie.bv_val = nullptr;
        FCookie.bv_len = 0;
    }

    // A paged search left before its end is closed with an empty page, so that the directory
    // drops what it keeps for it.
    void Abandonner()
    {
        // Without paging, after the last page or without a cookie, the directory keeps nothing for
        // this search and there is nothing to close.
        if (!FPagination || FFini || FCookie.bv_len == 0)
            return;
        // Set before the request, so that the destructor does not close the search a second time
        // after Suivante has reached the limit.
        FFini = true;
        LDAPControl* controle = nullptr;
        if (ldap_create_page_control(FLd, 0, &FCookie, 1, &controle) != LDAP_SUCCESS)
            return;
        LDAPControl* controles[] = {controle, nullptr};
        timeval delai{FDelai, 0};
        TMessageLdap resultat;
        // The outcome is ignored: the caller has already taken the entries it wanted, and this
        // also runs from the destructor, where raising would end the program.
        ldap_search_ext_s(FLd, FBase.constData(), LDAP_SCOPE_SUBTREE, FFiltre.constData(), FPointeurs.data(), 0,
                          controles, nullptr, &delai, 0, &resultat.P);
        ldap_control_free(controle);
    }

    // Replaces the current page with the next and updates FFini, FTronquee and the cookie. The old
    // page is freed first, which is why FEntree is cleared with it.
    void DemanderPage()
    {
        FEntree = nullptr;
        FPageEntamee = false;
        if (FPage.P != nullptr) {
            ldap_msgfree(FPage.P);
            FPage.P = nullptr;
        }
        LDAPControl* controle = nullptr;
        int taillePage = KTaillePage;
        // Does not ask for more than is still wanted: a limit of 700 gives a page of 500, then one
        // of 200.
        if (FLimite > 0)
            taillePage = std::min(taillePage, FLimite - FLues);
        if (FPagination) {
            // The first request carries no cookie, later ones send back the last one received. The
            // control is marked critical (1), so a directory that cannot honour it must refuse the
            // search rather than ignore the control.
            const int rc =
                ldap_create_page_control(FLd, taillePage, FCookie.bv_len > 0 ? &FCookie : nullptr, 1, &controle);
            if (rc != LDAP_SUCCESS)
                throw EErreurLdap(RechercheInterrompue(FLd, rc), rc);
        }
        LDAPControl* controles[] = {controle, nullptr};
        timeval delai{FDelai, 0};
        const int rc =
            ldap_search_ext_s(FLd, FBase.constData(), LDAP_SCOPE_SUBTREE, FFiltre.constData(), FPointeurs.data(), 0,
                              controle ? controles : nullptr, nullptr, &delai, FLimite > 0 ? FLimite : 0, &FPage.P);
        if (controle != nullptr)
            ldap_control_free(controle);
        // The search counts as ended unless a non-empty cookie says otherwise below. An exception,
        // a limit or a reply without the paging control thus leaves no further page to ask for.
        FFini = true;
        if (rc == LDAP_FILTER_ERROR)
            throw EErreurLdap(Format(AnnuaireLdap_RS_FiltreIncorrect_S(), {QString::fromUtf8(FFiltre)}), rc);
        // A directory that stops at a limit has sent what it will send: ours ends the search, its
        // own is an error once its entries are read.
        if (rc == LDAP_SIZELIMIT_EXCEEDED || rc == LDAP_ADMINLIMIT_EXCEEDED) {
            // Being stopped is expected when the caller gave a limit. Without one, the entries
            // received are still delivered, and Suivante raises once they are read.
            FTronquee = FLimite <= 0;
            return;
        }
        if (rc != LDAP_SUCCESS || FPage.P == nullptr)
            throw EErreurLdap(RechercheInterrompue(FLd, rc), rc);
        if (!FPagination)
            return;
        LDAPControl** reponses = nullptr;
        int code = LDAP_SUCCESS;
        // The last argument, 0, keeps the message alive: its entries are still to be read through
        // FPage.
        if (ldap_parse_result(FLd, FPage.P, &code, nullptr, nullptr, nullptr, &reponses, 0) != LDAP_SUCCESS)
            throw EErreurLdap(RechercheInterrompue(FLd, code), code);
        // The old cookie was needed by the request just made; it is released before the reply's
        // cookie takes its place.
        LibererCookie();
        if (LDAPControl* page = ldap_control_find(KControlePagination, reponses, nullptr)) {
            ber_int_t estimation = 0;
            // An empty cookie marks the last page. The directory's estimate of the total is read
            // only because the call returns it.
            if (ldap_parse_pageresponse_control(FLd, page, &estimation, &FCookie) == LDAP_SUCCESS)
                FFini = FCookie.bv_len == 0;
        }
        if (reponses != nullptr)
            ldap_controls_free(reponses);
    }

    // Borrowed from the directory object, which closes it.
    LDAP* FLd;
    bool FPagination;
    // The root, filter and attributes are kept because each page repeats the same request with a
    // new cookie.
    QByteArray FBase;
    QByteArray FFiltre;
    std::vector<QByteArray> FAttributs;
    std::vector<char*> FPointeurs;
    int FLimite;
    int FDelai;
    // Entries delivered over all pages, compared with FLimite.
    int FLues = 0;
    TMessageLdap FPage;
    LDAPMessage* FEntree = nullptr;
    bool FPageEntamee = false;
    bool FFini = false;
    bool FTronquee = false;
    // Allocated by the library when a page reply is parsed; released by LibererCookie.
    berval FCookie{0, nullptr};
};

// A class as the schema words it, without what it inherits. Its lists may hold names or OIDs,
// which Classe resolves.
struct TypeClasseSchema
{
    QString Nom;
    QStringList Sup;
    QStringList Obligatoires;
    QStringList Facultatifs;
};

// An attribute type as the schema words it. Syntaxe is empty when the type leaves it to its
// parent, named in Sup.
struct TypeAttributSchema
{
    QString Nom;
    QString Sup;
    QString Syntaxe;
};

// Copies a null-terminated array of strings; a null array, which the schema parser gives for an
// absent clause, becomes an empty list.
QStringList Liste(char** AValeurs)
{
    QStringList r;
    for (char** v = AValeurs; v != nullptr && *v != nullptr; ++v)
        r << QString::fromUtf8(*v);
    return r;
}

// Owns the handle and everything learned from the current connection. FLd is null whenever there
// is no link, and EstConnecte, Rechercher and LireSchema rely on that.
class TAnnuaireLdap : public ILdapAnnuaire
{
public:
    ~TAnnuaireLdap() override { Fermer(); }

    // The steps depend on each other: checks that need no network, handle options, encryption,
    // bind, then the root DSE. The password is taken by value, so its destructor wipes it even
    // when a step raises.
    void Connecter(const TypeParametresLdap& AParametres, TSecretLdap AMotDePasse) override
    {
        // A previous link is dropped first, so a failed attempt leaves the object disconnected
        // rather than on the old server.
        Fermer();
        // A zero or negative delay becomes one second.
        FDelai = std::max(1, AParametres.DelaiSecondes);
        if (!HoteValide(AParametres.Hote))
            throw EErreurLdap(Format(AnnuaireLdap_RS_AdresseIncorrecte_S(), {AParametres.Hote}));
        const bool ldaps = AParametres.Chiffrement == TypeChiffrementLdap::Ldaps;
        const bool chiffre = AParametres.Chiffrement != TypeChiffrementLdap::Aucun;
        // A named bind with an empty password is an unauthenticated bind that directories grant
        // as anonymous: it would look like a successful login.
        if (!AParametres.Anonyme && (AMotDePasse.EstVide() || AParametres.Login.trimmed().isEmpty()))
            throw EErreurLdap(AnnuaireLdap_RS_ConnexionImpossible(), LDAP_INVALID_CREDENTIALS);
        // An IPv6 host holds colons, so it is bracketed to keep its last group apart from the port
        // that follows.
        QString hote = AParametres.Hote.contains(u':') ? u'[' + AParametres.Hote + u']' : AParametres.Hote;
        const uint16_t port = AParametres.Port != 0 ? AParametres.Port : (ldaps ? 636 : 389);
        const QByteArray url = (QString(ldaps ? QStringLiteral("ldaps://") : QStringLiteral("ldap://")) + hote + u':' +
                                QString::number(port))
                                   .toUtf8();
        // This only prepares the handle; the network is first used by the encryption step, or by
        // the bind on a clear link.
        int rc = ldap_initialize(&FLd, url.constData());
        if (rc != LDAP_SUCCESS)
            throw EErreurLdap(Format(AnnuaireLdap_RS_AdresseIncorrecte_S(), {AParametres.Hote}), rc);
        // StartTLS and controls such as paging exist only in version 3 of the protocol.
        const int version = LDAP_VERSION3;
        ldap_set_option(FLd, LDAP_OPT_PROTOCOL_VERSION, &version);
        // Referrals are not followed, so searches stay on the server the user chose.
        ldap_set_option(FLd, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
        const timeval delai{FDelai, 0};
        // The first time-out bounds the connection attempt, the second the wait for an answer in
        // synchronous calls.
        ldap_set_option(FLd, LDAP_OPT_NETWORK_TIMEOUT, &delai);
        ldap_set_option(FLd, LDAP_OPT_TIMEOUT, &delai);
        if (chiffre) {
            // This handle's own TLS context: another import's authorities never leak into it.
            const int exiger = LDAP_OPT_X_TLS_DEMAND;
            const int minimum = LDAP_OPT_X_TLS_PROTOCOL_TLS1_2;
            const int client = 0;
            const QByteArray autorites = AParametres.FichierAutorites.toLocal8Bit();
            // LDAP_OPT_X_TLS_NEWCTX comes last because it builds the context from the options set
            // before it. If one of them fails the link is given up, so the handshake does not run
            // with weaker settings.
            if (ldap_set_option(FLd, LDAP_OPT_X_TLS_REQUIRE_CERT, &exiger) != LDAP_OPT_SUCCESS ||
                ldap_set_option(FLd, LDAP_OPT_X_TLS_PROTOCOL_MIN, &minimum) != LDAP_OPT_SUCCESS ||
                (!autorites.isEmpty() &&
                 ldap_set_option(FLd, LDAP_OPT_X_TLS_CACERTFILE, autorites.constData()) != LDAP_OPT_SUCCESS) ||
                ldap_set_option(FLd, LDAP_OPT_X_TLS_NEWCTX, &client) != LDAP_OPT_SUCCESS)
                Echec(AnnuaireLdap_RS_ChiffrementImpossible_S(), LDAP_LOCAL_ERROR);
            // With ldaps the link is opened here rather than by the bind, so a failed handshake is
            // reported as an encryption problem.
            rc = ldaps ? ldap_connect(FLd) : ldap_start_tls_s(FLd, nullptr, nullptr);
            // A server that does not answer at all is no certificate's fault.
            if (rc == LDAP_SERVER_DOWN && !ldaps) {
                Fermer();
                throw EErreurLdap(AnnuaireLdap_RS_ConnexionImpossible(), rc);
            }
            if (rc != LDAP_SUCCESS)
                Echec(AnnuaireLdap_RS_ChiffrementImpossible_S(), rc);
        }
        // Left empty, with a null name, for an anonymous bind. Otherwise it points into the
        // secret's own buffer, which must stay intact until the bind returns.
        berval motDePasse{0, nullptr};
        QByteArray login;
        if (!AParametres.Anonyme) {
            login = AParametres.Login.trimmed().toUtf8();
            motDePasse.bv_len = ber_len_t(AMotDePasse.Octets().size());
            motDePasse.bv_val = const_cast<char*>(AMotDePasse.Octets().data());
        }
        rc = ldap_sasl_bind_s(FLd, AParametres.Anonyme ? nullptr : login.constData(), LDAP_SASL_SIMPLE, &motDePasse,
                              nullptr, nullptr, nullptr);
        AMotDePasse.Effacer();
        if (rc != LDAP_SUCCESS) {
            Fermer();
            // The message is the same for every refused bind; Code() still tells the causes apart.
            throw EErreurLdap(AnnuaireLdap_RS_ConnexionImpossible(), rc);
        }
        LireRacine();
    }

    bool EstConnecte() const override { return FLd != nullptr; }
    QString RacineParDefaut() const override { return FRacineParDefaut; }

    std::unique_ptr<ICurseurLdap> Rechercher(const QString& ABase, const QString& AFiltre,
                                             const QStringList& AAttributs, int ALimite) override
    {
        if (FLd == nullptr)
            throw EErreurLdap(AnnuaireLdap_RS_NonConnecte());
        // The cursor gets the bare handle and the paging choice of this connection; it does not
        // keep the link open by itself.
        return std::make_unique<TCurseurLdap>(FLd, FPagination, ABase, AFiltre, AAttributs, ALimite, FDelai);
    }

    // Collects the class and its ancestors, then merges their attributes. AClasse is left
    // untouched when the name is unknown. The walk holds pointers into FClasses, so that table
    // must not change meanwhile.
    bool Classe(const QString& ANom, TypeClasseLdap& AClasse) override
    {
        LireSchema();
        const auto it = FClasses.constFind(ANom.toLower());
        if (it == FClasses.constEnd())
            return false;
        AClasse = TypeClasseLdap{it->Nom, {}, {}};
        // The chain from the most general class down, each class once even in a faulty schema.
        QSet<QString> vues;
        std::vector<const TypeClasseSchema*> pile{&*it};
        std::vector<const TypeClasseSchema*> ordre;
        // For inetOrgPerson, ordre becomes inetOrgPerson, organizationalPerson, person, top;
        // reading it backwards below puts top first. A superior the schema does not define is
        // skipped, and the walk stops at 64 classes.
        while (!pile.empty() && ordre.size() < 64) {
            const TypeClasseSchema* c = pile.back();
            pile.pop_back();
            if (vues.contains(c->Nom.toLower()))
                continue;
            vues.insert(c->Nom.toLower());
            ordre.push_back(c);
            for (const QString& s : c->Sup) {
                const auto sup = FClasses.constFind(s.toLower());
                if (sup != FClasses.constEnd())
                    pile.push_back(&*sup);
            }
        }
        // Shared by both passes, with the mandatory one first: an attribute mandatory in one class
        // and optional in another is listed only as mandatory.
        QSet<QString> pris;
        auto ajouter = [&](QStringList& ACible, const QStringList& ANoms) {
            for (const QString& n : ANoms) {
                // Comparing main names makes aliases count once: sn and surname are the same
                // attribute.
                const QString nom = NomAttribut(n);
                if (!pris.contains(nom.toLower())) {
                    pris.insert(nom.toLower());
                    ACible << nom;
                }
            }
        };
        for (auto c = ordre.rbegin(); c != ordre.rend(); ++c)
            ajouter(AClasse.Obligatoires, (*c)->Obligatoires);
        for (auto c = ordre.rbegin(); c != ordre.rend(); ++c)
            ajouter(AClasse.Facultatifs, (*c)->Facultatifs);
        return true;
    }

    QString SyntaxeAttribut(const QString& AAttribut) override
    {
        LireSchema();
        QString nom = AAttribut.toLower();
        // Climbs from the attribute to its parents until one names a syntax: cn has none of its
        // own and takes that of name. The bound of 16 ends a chain that loops.
        for (int profondeur = 0; profondeur < 16; ++profondeur) {
            const auto it = FAttributs.constFind(nom);
            if (it == FAttributs.constEnd())
                return QString();
            if (!it->Syntaxe.isEmpty())
                return it->Syntaxe;
            nom = it->Sup.toLower();
        }
        return QString();
    }

private:
    [[noreturn]] void Echec(const QString& AModele, int ACode)
    {
        // Read before Fermer, which destroys the handle holding the diagnostic.
        const QString detail = TexteErreur(FLd, ACode);
        Fermer();
        throw EErreurLdap(Format(AModele, {detail}), ACode);
    }

    void Fermer()
    {
        // The unbind also frees the handle, so the pointer is cleared right after. The schema is
        // forgotten too, since the next connection may reach another server.
        if (FLd != nullptr)
            ldap_unbind_ext_s(FLd, nullptr, nullptr);
        FLd = nullptr;
        FPagination = false;
        FSchemaLu = false;
        FClasses.clear();
        FAttributs.clear();
    }

    // Turns an alias or an OID into the attribute's main name; one the schema does not know is
    // returned as it is.
    QString NomAttribut(const QString& ANomOuOid) const
    {
        const auto it = FAttributs.constFind(ANomOuOid.toLower());
        return it == FAttributs.constEnd() ? ANomOuOid : it->Nom;
    }

    // The root DSE tells whether the directory pages and where its schema is; a directory that
    // hides it is read without pages, its schema where most directories keep it.
    void LireRacine()
    {
        // The defaults are set before asking, so each early return below leaves a usable
        // connection. A failure here is therefore not raised.
        FPagination = false;
        FEntreeSchema = QByteArrayLiteral("cn=Subschema");
        FRacineParDefaut.clear();
        // The first two are operational attributes, which a directory returns only when they are
        // asked for by name.
        char* attributs[] = {const_cast<char*>("supportedControl"), const_cast<char*>("subschemaSubentry"),
                             const_cast<char*>("namingContexts"), nullptr};
        timeval delai{FDelai, 0};
        TMessageLdap resultat;
        if (ldap_search_ext_s(FLd, "", LDAP_SCOPE_BASE, "(objectClass=*)", attributs, 0, nullptr, nullptr, &delai, 1,
                              &resultat.P) != LDAP_SUCCESS)
            return;
        LDAPMessage* entree = ldap_first_entry(FLd, resultat.P);
        if (entree == nullptr)
            return;
        for (const QByteArray& c : ValeursEntree(FLd, entree, QStringLiteral("supportedControl")))
            if (c == KControlePagination)
                FPagination = true;
        const std::vector<QByteArray> schema = ValeursEntree(FLd, entree, QStringLiteral("subschemaSubentry"));
        if (!schema.empty())
            FEntreeSchema = schema.front();
        const std::vector<QByteArray> contextes = ValeursEntree(FLd, entree, QStringLiteral("namingContexts"));
        if (!contextes.empty())
            FRacineParDefaut = QString::fromUtf8(contextes.front());
    }

    // Fills both tables from the subschema entry, once per connection and only when a caller needs
    // them.
    void LireSchema()
    {
        if (FSchemaLu || FLd == nullptr)
            return;
        // Marked before the request: if it fails, this call raises and later ones work with empty
        // tables instead of asking again.
        FSchemaLu = true;
        char* attributs[] = {const_cast<char*>("objectClasses"), const_cast<char*>("attributeTypes"), nullptr};
        timeval delai{FDelai, 0};
        TMessageLdap resultat;
        const int rc = ldap_search_ext_s(FLd, FEntreeSchema.constData(), LDAP_SCOPE_BASE, "(objectClass=subschema)",
                                         attributs, 0, nullptr, nullptr, &delai, 1, &resultat.P);
        if (rc != LDAP_SUCCESS)
            throw EErreurLdap(RechercheInterrompue(FLd, rc), rc);
        LDAPMessage* entree = ldap_first_entry(FLd, resultat.P);
        if (entree == nullptr)
            return;
        for (const QByteArray& texte : ValeursEntree(FLd, entree, QStringLiteral("attributeTypes"))) {
            int code = 0;
            const char* erreur = nullptr;
            LDAPAttributeType* at = ldap_str2attributetype(texte.constData(), &code, &erreur, LDAP_SCHEMA_ALLOW_ALL);
            // A definition the parser rejects is skipped, so one bad line does not cost the rest
            // of the schema.
            if (at == nullptr)
                continue;
            const QStringList noms = Liste(at->at_names);
            // The first name is the main one; a type without a name goes by its OID.
            TypeAttributSchema a{noms.value(0, QString::fromUtf8(at->at_oid)), QString::fromUtf8(at->at_sup_oid),
                                 QString::fromUtf8(at->at_syntax_oid)};
            // Stored under each of its names and its OID, in lower case, because schema names
            // ignore case and definitions may refer to one another either way.
            for (const QString& n : noms)
                FAttributs.insert(n.toLower(), a);
            FAttributs.insert(QString::fromUtf8(at->at_oid).toLower(), a);
            ldap_attributetype_free(at);
        }
        for (const QByteArray& texte : ValeursEntree(FLd, entree, QStringLiteral("objectClasses"))) {
            int code = 0;
            const char* erreur = nullptr;
            LDAPObjectClass* oc = ldap_str2objectclass(texte.constData(), &code, &erreur, LDAP_SCHEMA_ALLOW_ALL);
            if (oc == nullptr)
                continue;
            const QStringList noms = Liste(oc->oc_names);
            // Superiors and attributes are kept as written and looked up in Classe, so the order
            // of the definitions does not matter.
            TypeClasseSchema c{noms.value(0, QString::fromUtf8(oc->oc_oid)), Liste(oc->oc_sup_oids),
                               Liste(oc->oc_at_oids_must), Liste(oc->oc_at_oids_may)};
            for (const QString& n : noms)
                FClasses.insert(n.toLower(), c);
            FClasses.insert(QString::fromUtf8(oc->oc_oid).toLower(), c);
            ldap_objectclass_free(oc);
        }
    }

    LDAP* FLd = nullptr;
    int FDelai = 60;
    bool FPagination = false;
    bool FSchemaLu = false;
    QByteArray FEntreeSchema;
    QString FRacineParDefaut;
    // Keys of both tables are in lower case; lookups must lower the name first.
    QHash<QString, TypeClasseSchema> FClasses;
    QHash<QString, TypeAttributSchema> FAttributs;
};

} // namespace

std::unique_ptr<ILdapAnnuaire> CreerAnnuaireLdap()
{
    // The object starts without a link: until Connecter succeeds, Rechercher raises and the schema
    // queries find nothing.
    return std::make_unique<TAnnuaireLdap>();
}

} // namespace orv
