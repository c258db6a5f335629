#pragma once
// The follow-up record of one exchange: written by the handlers (session, order, call name,
// error, exception message), read by the journals.

#include <QString>

#include <cstdint>
#include <functional>

namespace orv {

class TSuiviConnexionHttp
{
public:
    void Init()
    {
        NumeroSession = 0;
        NumeroOrdre = 0;
        NomAppel.clear();
        Erreur.clear();
        MessageException.clear();
        CorpsPourTrace = nullptr;
    }

    uint32_t NumeroSession = 0;
    uint32_t NumeroOrdre = 0;
    QString NomAppel;
    QString Erreur;
    QString MessageException;
    // The posted body as the traces write it, set by a handler that read it and knows better
    // than its bytes (the secrets it read, masked whatever form they took); unset, the traces
    // write the bytes through the filter of secrets. Asked only by an active trace, and dropped
    // once the body is traced.
    std::function<QString()> CorpsPourTrace;
};

} // namespace orv
