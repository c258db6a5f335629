// The directory client's libldap is opened at the first directory opened (an LDAP import), not at
// the program's start: the library and those it needs (SASL, GnuTLS and theirs) cost a start that
// never imports neither loading time nor memory. The functions the client calls are defined here
// as relays to the library's own.
//
// A missing library makes every call fail as an unsupported operation, whose text names the
// library; it is told once on the standard error.

#include "platform/rtl/BibliothequeDifferee.h"

#include <lber.h>
#include <ldap.h>
#include <ldap_schema.h>

// The name the loader knows the library by, for the headers compiled against: OpenLDAP 2.5 named
// it after its version, 2.6 went back to one name.
#define ORV_TEXTE_LDAP(X) #X
#define ORV_NOMBRE_LDAP(X) ORV_TEXTE_LDAP(X)
#if LDAP_VENDOR_VERSION_MAJOR == 2 && LDAP_VENDOR_VERSION_MINOR == 5
#define ORV_SONAME_LDAP                                                                                                \
    "libldap-" ORV_NOMBRE_LDAP(LDAP_VENDOR_VERSION_MAJOR) "." ORV_NOMBRE_LDAP(LDAP_VENDOR_VERSION_MINOR) ".so.0"
#else
#define ORV_SONAME_LDAP "libldap.so.2"
#endif

namespace {

constexpr orv::TBibliothequeDifferee BibliothequeLdap(ORV_SONAME_LDAP);

} // namespace

// Each relay looks its function up once (liblber's with libldap, which needs it); ADefaut is what
// it answers without the library.
#define ORV_RELAIS_LDAP(...) ORV_RELAIS_DIFFERE(BibliothequeLdap, __VA_ARGS__)
#define ORV_RELAIS_LDAP_VIDE(...) ORV_RELAIS_DIFFERE_VIDE(BibliothequeLdap, __VA_ARGS__)

ORV_RELAIS_LDAP(ldap_set_option, (LDAP * ld, int option, const void* invalue), (ld, option, invalue),
                LDAP_NOT_SUPPORTED)
ORV_RELAIS_LDAP(ldap_get_option, (LDAP * ld, int option, void* outvalue), (ld, option, outvalue), LDAP_NOT_SUPPORTED)
ORV_RELAIS_LDAP(ldap_initialize, (LDAP * *ldp, const char* url), (ldp, url), LDAP_NOT_SUPPORTED)
ORV_RELAIS_LDAP(ldap_connect, (LDAP * ld), (ld), LDAP_NOT_SUPPORTED)
ORV_RELAIS_LDAP(ldap_start_tls_s, (LDAP * ld, LDAPControl** serverctrls, LDAPControl** clientctrls),
                (ld, serverctrls, clientctrls), LDAP_NOT_SUPPORTED)
ORV_RELAIS_LDAP(ldap_sasl_bind_s,
                (LDAP * ld, const char* dn, const char* mechanism, struct berval* cred, LDAPControl** serverctrls,
                 LDAPControl** clientctrls, struct berval** servercredp),
                (ld, dn, mechanism, cred, serverctrls, clientctrls, servercredp), LDAP_NOT_SUPPORTED)
ORV_RELAIS_LDAP(ldap_unbind_ext_s, (LDAP * ld, LDAPControl** serverctrls, LDAPControl** clientctrls),
                (ld, serverctrls, clientctrls), LDAP_NOT_SUPPORTED)
ORV_RELAIS_LDAP(ldap_search_ext_s,
                (LDAP * ld, const char* base, int scope, const char* filter, char** attrs, int attrsonly,
                 LDAPControl** serverctrls, LDAPControl** clientctrls, struct timeval* timeout, int sizelimit,
                 LDAPMessage** res),
                (ld, base, scope, filter, attrs, attrsonly, serverctrls, clientctrls, timeout, sizelimit, res),
                LDAP_NOT_SUPPORTED)
ORV_RELAIS_LDAP(ldap_parse_result,
                (LDAP * ld, LDAPMessage* res, int* errcodep, char** matcheddnp, char** diagmsgp, char*** referralsp,
                 LDAPControl*** serverctrls, int freeit),
                (ld, res, errcodep, matcheddnp, diagmsgp, referralsp, serverctrls, freeit), LDAP_NOT_SUPPORTED)
ORV_RELAIS_LDAP(ldap_create_page_control,
                (LDAP * ld, ber_int_t pagesize, struct berval* cookie, int iscritical, LDAPControl** ctrlp),
                (ld, pagesize, cookie, iscritical, ctrlp), LDAP_NOT_SUPPORTED)
ORV_RELAIS_LDAP(ldap_parse_pageresponse_control,
                (LDAP * ld, LDAPControl* ctrl, ber_int_t* count, struct berval* cookie), (ld, ctrl, count, cookie),
                LDAP_NOT_SUPPORTED)
ORV_RELAIS_LDAP(ldap_control_find, (const char* oid, LDAPControl** ctrls, LDAPControl*** nextctrlp),
                (oid, ctrls, nextctrlp), nullptr)
ORV_RELAIS_LDAP(ldap_first_entry, (LDAP * ld, LDAPMessage* chain), (ld, chain), nullptr)
ORV_RELAIS_LDAP(ldap_next_entry, (LDAP * ld, LDAPMessage* entry), (ld, entry), nullptr)
ORV_RELAIS_LDAP(ldap_get_dn, (LDAP * ld, LDAPMessage* entry), (ld, entry), nullptr)
ORV_RELAIS_LDAP(ldap_get_values_len, (LDAP * ld, LDAPMessage* entry, const char* target), (ld, entry, target), nullptr)
ORV_RELAIS_LDAP(ldap_str2objectclass, (const char* s, int* code, const char** errp, const unsigned flags),
                (s, code, errp, flags), nullptr)
ORV_RELAIS_LDAP(ldap_str2attributetype, (const char* s, int* code, const char** errp, const unsigned flags),
                (s, code, errp, flags), nullptr)
ORV_RELAIS_LDAP(ldap_err2string, (int err), (err), const_cast<char*>("libldap " ORV_SONAME_LDAP))
ORV_RELAIS_LDAP(ldap_msgfree, (LDAPMessage * lm), (lm), LDAP_NOT_SUPPORTED)
ORV_RELAIS_LDAP_VIDE(ldap_memfree, (void* p), (p))
ORV_RELAIS_LDAP_VIDE(ldap_control_free, (LDAPControl * ctrl), (ctrl))
ORV_RELAIS_LDAP_VIDE(ldap_controls_free, (LDAPControl * *ctrls), (ctrls))
ORV_RELAIS_LDAP_VIDE(ldap_value_free_len, (struct berval * *vals), (vals))
ORV_RELAIS_LDAP_VIDE(ldap_objectclass_free, (LDAPObjectClass * oc), (oc))
ORV_RELAIS_LDAP_VIDE(ldap_attributetype_free, (LDAPAttributeType * at), (at))
ORV_RELAIS_LDAP_VIDE(ber_memfree, (void* p), (p))
