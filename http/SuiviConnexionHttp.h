#pragma once
// The follow-up record of one exchange: written by the handlers (session, order, call name,
// error, exception message), read by the journals.

#include <QString>

#include <cstdint>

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
    }

    uint32_t NumeroSession = 0;
    uint32_t NumeroOrdre = 0;
    QString NomAppel;
    QString Erreur;
    QString MessageException;
};

} // namespace orv
