#pragma once
// The longest text the binary formatter's reads take on one thread while a scope lives: the
// receiving side of a call sets it for each in-value whose service declared a bound
// (TInfoParametreServiceInvocable::FLongueurMaxTexte). A text whose bytes hold more characters
// than that in any encoding is not decoded: its bytes are passed over and a text of the bound
// plus one character stands in for it, which the body that declared the bound refuses as it would
// the text itself (after its rights, with its own message), so that a name of hundreds of
// megabytes costs neither its decoding nor the memory of its characters.

#include <QString>

#include <cstdint>
#include <functional>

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

// How a method's body goes through an open array of texts it takes: the count first
// (ControleNombre), then each element in order with the characters of those before it
// (ControleElement, which adds the element's to ALongueurTotale); each raises the body's own
// refusal. The receiving side runs the same checks as it reads the array (while a
// TPorteeControleTableauTextes lives), so that an array the body refuses is read no further than
// the element that makes it refused: 4 million addresses of one byte held a worker for seconds
// before the body saw the first. Its elements are read under the text bound LongueurMaxElement
// (0 for none).
struct TypeControleTableauTextes
{
    std::function<void(int64_t ANombre)> ControleNombre;
    std::function<void(const QString& AElement, int64_t& ALongueurTotale)> ControleElement;
    int32_t LongueurMaxElement = 0;
};

// The checks the open array of texts read next on one thread runs while a scope lives; nil for
// none. The array's own elements are read outside it.
class TPorteeControleTableauTextes
{
public:
    explicit TPorteeControleTableauTextes(const TypeControleTableauTextes* AControle);
    ~TPorteeControleTableauTextes();
    TPorteeControleTableauTextes(const TPorteeControleTableauTextes&) = delete;
    TPorteeControleTableauTextes& operator=(const TPorteeControleTableauTextes&) = delete;

    static const TypeControleTableauTextes* Courant();

private:
    const TypeControleTableauTextes* FPrecedent;
};

// The check a method's body makes first on the count of a dynamic array it takes (a group's
// rights bytes), raising its own refusal. The receiving side makes it as it reads each dynamic
// array's count, while a TPorteeControleNombreElements lives, before any element is read: a
// rights set of 32 bytes sent as hundreds of megabytes costs neither their copy nor their memory.
using TypeControleNombreElements = void (*)(int64_t ANombre);

// The count check of the dynamic arrays read next on one thread; nil for none.
class TPorteeControleNombreElements
{
public:
    explicit TPorteeControleNombreElements(TypeControleNombreElements AControle);
    ~TPorteeControleNombreElements();
    TPorteeControleNombreElements(const TPorteeControleNombreElements&) = delete;
    TPorteeControleNombreElements& operator=(const TPorteeControleNombreElements&) = delete;

    static TypeControleNombreElements Courant();

private:
    TypeControleNombreElements FPrecedent;
};

} // namespace orv
