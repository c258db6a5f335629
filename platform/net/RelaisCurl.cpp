// The HTTP client's libcurl is opened at the first transfer (the update's check, the SMS gateway,
// a download), not at the program's start: the library and the two dozen it needs (TLS, Kerberos,
// SSH, IDN...) cost a service that never makes a transfer neither loading time nor memory. The
// functions the program calls are defined here as relays to the library's own.
//
// A missing library makes every call fail the way libcurl itself fails (an error code, no handle)
// and is told once on the standard error; the callers already report those failures.

// The relays are the functions themselves, not the header's type-checking macros.
#define CURL_DISABLE_TYPECHECK 1

#include "platform/rtl/BibliothequeDifferee.h"

#include <curl/curl.h>

#include <cstdarg>

// The name the loader knows the library by: the same since libcurl 7.16.
#define ORV_SONAME_CURL "libcurl.so.4"

namespace {

constexpr orv::TBibliothequeDifferee BibliothequeCurl(ORV_SONAME_CURL);

} // namespace

// Each relay looks its function up once; ADefaut is what it answers without the library.
#define ORV_RELAIS_CURL(...) ORV_RELAIS_DIFFERE(BibliothequeCurl, __VA_ARGS__)
#define ORV_RELAIS_CURL_VIDE(...) ORV_RELAIS_DIFFERE_VIDE(BibliothequeCurl, __VA_ARGS__)

ORV_RELAIS_CURL(curl_global_init, (long flags), (flags), CURLE_FAILED_INIT)
ORV_RELAIS_CURL_VIDE(curl_global_cleanup, (void), ())
ORV_RELAIS_CURL(curl_easy_init, (void), (), nullptr)
ORV_RELAIS_CURL_VIDE(curl_easy_cleanup, (CURL * curl), (curl))
ORV_RELAIS_CURL_VIDE(curl_easy_reset, (CURL * curl), (curl))
ORV_RELAIS_CURL(curl_easy_perform, (CURL * curl), (curl), CURLE_FAILED_INIT)
ORV_RELAIS_CURL(curl_easy_strerror, (CURLcode code), (code), "libcurl " ORV_SONAME_CURL)
ORV_RELAIS_CURL(curl_slist_append, (struct curl_slist * liste, const char* texte), (liste, texte), nullptr)
ORV_RELAIS_CURL_VIDE(curl_slist_free_all, (struct curl_slist * liste), (liste))
ORV_RELAIS_CURL(curl_multi_init, (void), (), nullptr)
ORV_RELAIS_CURL(curl_multi_cleanup, (CURLM * multi), (multi), CURLM_INTERNAL_ERROR)
ORV_RELAIS_CURL(curl_multi_add_handle, (CURLM * multi, CURL* curl), (multi, curl), CURLM_INTERNAL_ERROR)
ORV_RELAIS_CURL(curl_multi_remove_handle, (CURLM * multi, CURL* curl), (multi, curl), CURLM_INTERNAL_ERROR)
ORV_RELAIS_CURL(curl_multi_perform, (CURLM * multi, int* actifs), (multi, actifs), CURLM_INTERNAL_ERROR)
ORV_RELAIS_CURL(curl_multi_poll,
                (CURLM * multi, struct curl_waitfd extra[], unsigned int nombre, int delai, int* prets),
                (multi, extra, nombre, delai, prets), CURLM_INTERNAL_ERROR)
ORV_RELAIS_CURL(curl_multi_info_read, (CURLM * multi, int* restants), (multi, restants), nullptr)

// The two variadic functions take exactly one value after the option; its type follows from the
// option's range, as libcurl itself reads it. Their last named parameter is an enumeration, as
// libcurl declares them: what va_start needs of it is its place, which no promotion changes.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
extern "C" CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    static const auto fonction = BibliothequeCurl.Fonction<decltype(&curl_easy_setopt)>("curl_easy_setopt");
    if (!fonction)
        return CURLE_FAILED_INIT;
    va_list valeurs;
    va_start(valeurs, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        code = fonction(curl, option, va_arg(valeurs, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        code = fonction(curl, option, va_arg(valeurs, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        code = fonction(curl, option, va_arg(valeurs, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        code = fonction(curl, option, va_arg(valeurs, curl_off_t));
    else
        code = fonction(curl, option, va_arg(valeurs, struct curl_blob*));
    va_end(valeurs);
    return code;
}

// Every CURLINFO answer is written through a pointer.
extern "C" CURLcode curl_easy_getinfo(CURL* curl, CURLINFO information, ...)
{
    static const auto fonction = BibliothequeCurl.Fonction<decltype(&curl_easy_getinfo)>("curl_easy_getinfo");
    if (!fonction)
        return CURLE_FAILED_INIT;
    va_list valeurs;
    va_start(valeurs, information);
    void* destination = va_arg(valeurs, void*);
    va_end(valeurs);
    return fonction(curl, information, destination);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
