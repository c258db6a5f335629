#include "platform/rtl/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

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

} // namespace

QString NomDeClasse(const std::type_info& AType)
{
    return NomDemele(AType.name());
}

QString NomDeClasse(std::type_index AType)
{
    return NomDemele(AType.name());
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
