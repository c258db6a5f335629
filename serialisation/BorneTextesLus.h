#pragma once
// The longest text the binary formatter's reads take on one thread while a scope lives: the
// receiving side of a call sets it for each in-value whose service declared a bound
// (TInfoParametreServiceInvocable::FLongueurMaxTexte). A text whose bytes hold more characters
// than that in any encoding is not decoded: its bytes are passed over and a text of the bound
// plus one character stands in for it, which the body that declared the bound refuses as it would
// the text itself (after its rights, with its own message), so that a name of hundreds of
// megabytes costs neither its decoding nor the memory of its characters.

#include <cstdint>

namespace orv {

class TPorteeBorneTextesLus
{
public:
    // ALongueurMax in UTF-16 code units; 0 for none (the scope then lifts an outer one).
    explicit TPorteeBorneTextesLus(int32_t ALongueurMax);
    ~TPorteeBorneTextesLus();
    TPorteeBorneTextesLus(const TPorteeBorneTextesLus&) = delete;
    TPorteeBorneTextesLus& operator=(const TPorteeBorneTextesLus&) = delete;

    // The bound of this thread's innermost scope, 0 for none.
    static int32_t Courante();

private:
    int32_t FPrecedente;
};

} // namespace orv
