#pragma once
// Socket error codes as the messages and the peers know them, from the system's errno. Plain
// C++ only: the protocol's constants and any test peer read the same table.

#include <cerrno>

namespace orv {

struct TypeCorrespondanceErreurSocket
{
    int Errno;
    int CodeWSA;
};

inline constexpr int CodeWSAServiceInconnu = 11004;
inline constexpr int CodeWSAEWouldBlock = 10035;
inline constexpr int CodeWSAEConnAborted = 10053;
inline constexpr int CodeWSAEConnReset = 10054;

inline constexpr TypeCorrespondanceErreurSocket CorrespondancesErreursSocket[] = {
    {EAGAIN, 10035},     {EADDRINUSE, 10048}, {ENETUNREACH, 10051},  {ECONNABORTED, 10053}, {EPIPE, 10053},
    {ECONNRESET, 10054}, {ETIMEDOUT, 10060},  {ECONNREFUSED, 10061}, {EHOSTUNREACH, 10065},
};

// The code of an errno; an errno the table does not know keeps its own value.
constexpr int CodeWSADepuisErrno(int AErrno)
{
    if (AErrno == EWOULDBLOCK)
        return CodeWSAEWouldBlock;
    for (const auto& correspondance : CorrespondancesErreursSocket)
        if (correspondance.Errno == AErrno)
            return correspondance.CodeWSA;
    return AErrno;
}

} // namespace orv
