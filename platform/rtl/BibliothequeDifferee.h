#pragma once
// A shared library opened at the first call of one of its functions rather than at the program's
// start: a library that only some uses need (the HTTP client's, the directory client's) and that
// pulls in a tree of others costs a start that never uses it nothing, neither loading nor memory.
// The program defines the library's functions it calls as relays over the symbols found here.
//
// Any thread; the library is opened once and never closed.

namespace orv {

class TBibliothequeDifferee
{
public:
    // ANom: the name the loader knows the library by (its soname).
    explicit constexpr TBibliothequeDifferee(const char* ANom) : FNom(ANom) {}

    // The address of ASymbole, the library opened on the first call; nullptr when the library or
    // the symbol is missing (the reason is told once on the standard error).
    void* Symbole(const char* ASymbole) const;

    // The relay's function of type TFonction, looked up once per call site.
    template <class TFonction>
    TFonction Fonction(const char* ASymbole) const
    {
        return reinterpret_cast<TFonction>(Symbole(ASymbole));
    }

    const char* Nom() const { return FNom; }

private:
    void* Poignee() const;

    const char* FNom;
};

} // namespace orv

// A relay: an extern "C" function with the library's own declaration (the header's, so that a
// wrong signature does not compile) that looks its function up in ABIBLIOTHEQUE, a
// TBibliothequeDifferee, once, and answers ADEFAUT when the library or the function is missing.
#define ORV_RELAIS_DIFFERE(ABIBLIOTHEQUE, NOM, PARAMETRES, ARGUMENTS, ADEFAUT)                                         \
    extern "C" auto NOM PARAMETRES->decltype(NOM ARGUMENTS)                                                            \
    {                                                                                                                  \
        static const auto fonction = (ABIBLIOTHEQUE).Fonction<decltype(&NOM)>(#NOM);                                   \
        return fonction ? fonction ARGUMENTS : ADEFAUT;                                                                \
    }
// The same for a function without a result, which does nothing without the library.
#define ORV_RELAIS_DIFFERE_VIDE(ABIBLIOTHEQUE, NOM, PARAMETRES, ARGUMENTS)                                             \
    extern "C" void NOM PARAMETRES                                                                                     \
    {                                                                                                                  \
        static const auto fonction = (ABIBLIOTHEQUE).Fonction<decltype(&NOM)>(#NOM);                                   \
        if (fonction)                                                                                                  \
            fonction ARGUMENTS;                                                                                        \
    }
