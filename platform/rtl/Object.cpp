#include "platform/rtl/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace orv {

namespace {

QString NomDemele(const char* ANomBrut)
{
    int statut = 0;
    std::unique_ptr<char, void (*)(void*)> brut(abi::__cxa_demangle(ANomBrut, nullptr, nullptr, &statut), std::free);
    QString nom = statut == 0 && brut ? QString::fromLatin1(brut.get()) : QString::fromLatin1(ANomBrut);
    // Drop namespace qualifiers that stand outside template arguments.
    int profondeur = 0;
    int debut = 0;
    for (int i = 0; i < nom.size(); ++i) {
        QChar c = nom[i];
        if (c == u'<')
            ++profondeur;
        else if (c == u'>')
            --profondeur;
        else if (profondeur == 0 && c == u':' && i + 1 < nom.size() && nom[i + 1] == u':')
            debut = i + 2;
    }
    return nom.mid(debut);
}

// Demangling allocates and parses on every call, and class names are asked for on every order
// sent or received: each thread keeps the names it made, one per class, without a lock.
QString NomMemorise(const char* ANomBrut)
{
    thread_local std::unordered_map<const char*, QString> noms;
    const auto trouve = noms.find(ANomBrut);
    if (trouve != noms.end())
        return trouve->second;
    return noms.emplace(ANomBrut, NomDemele(ANomBrut)).first->second;
}

} // namespace

QString NomDeClasse(const std::type_info& AType)
{
    return NomMemorise(AType.name());
}

QString NomDeClasse(std::type_index AType)
{
    return NomMemorise(AType.name());
}

void TObject::Free(TObject* AObjet)
{
    if (AObjet == nullptr)
        return;
    AObjet->BeforeDestruction();
    AObjet->Detruire();
}

void TObject::Detruire()
{
    delete this;
}

} // namespace orv
