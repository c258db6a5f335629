/*
 * Opens a shared library at the first symbol request and looks names up in it, keeping one
 * process-wide table of handles by library name. One mutex covers both the table and the opening,
 * so concurrent first calls load a library once.
 */
#include "platform/rtl/BibliothequeDifferee.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orv {

namespace {

struct TPoigneesDifferees
{
    std::mutex Verrou;
    std::unordered_map<std::string, void*> Ouvertes;
};

TPoigneesDifferees& PoigneesDifferees()
{
    // Built on first use, so it is ready even for a relay called during static initialisation.
    static TPoigneesDifferees poignees;
    return poignees;
}

} // namespace

void* TBibliothequeDifferee::Poignee() const
{
    TPoigneesDifferees& poignees = PoigneesDifferees();
    const std::lock_guard<std::mutex> garde(poignees.Verrou);
    // A failed opening leaves its null entry in the table, so later calls neither retry nor print
    // the error again.
    auto [it, nouvelle] = poignees.Ouvertes.try_emplace(FNom, nullptr);
    if (nouvelle) {
        // Local: its symbols serve only the relays, never another library's references.
        it->second = ::dlopen(FNom, RTLD_NOW | RTLD_LOCAL);
        if (it->second == nullptr) {
            const char* erreur = ::dlerror();
            std::fprintf(stderr, "%s\n", erreur ? erreur : FNom);
        }
    }
    return it->second;
}

void* TBibliothequeDifferee::Symbole(const char* ASymbole) const
{
    void* poignee = Poignee();
    if (poignee == nullptr)
        return nullptr;
    void* symbole = ::dlsym(poignee, ASymbole);
    if (symbole == nullptr)
        std::fprintf(stderr, "%s: %s\n", FNom, ASymbole);
    return symbole;
}

} // namespace orv
