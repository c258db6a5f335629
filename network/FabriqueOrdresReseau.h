#pragma once
// The classes of order a connection may have created from its frames. A frame names the class
// of its order, and the registry would make an object of any class it knows; here only the
// classes listed for the connection's state and the peer's kind are made, and any other name is
// refused as an unknown one before anything is created. A list starts empty: nothing is
// allowed that was not listed.
//
// States and kinds are the connection layer's own numbers (0 to 31), listed as bit masks.

#include "network/OrdreReseau.h"

#include <QString>

#include <atomic>
#include <vector>

namespace orv {

class TFabriqueOrdresReseau : public TObject
{
    ORV_CLASSE(TFabriqueOrdresReseau, TObject)
public:
    static constexpr uint32_t TousLesEtats = 0xFFFFFFFFu;
    static constexpr uint32_t TousLesGenres = 0xFFFFFFFFu;
    // Far beyond any class's name: a longer name read from a frame is not decoded (its bytes
    // passed over, a text just past this length in its stead, which no class bears), so that a
    // name of hundreds of megabytes costs neither its decoding nor its report.
    static constexpr int32_t LongueurMaxNomLu = 256;

    // Allows AClasse itself (not its descendants, which are listed each on its own) in the
    // states and to the peer kinds of the masks; its name becomes known to the registry. A
    // class listed again widens its masks.
    void Autoriser(TClass AClasse, uint32_t AEtats = TousLesEtats, uint32_t AGenres = TousLesGenres);

    // The allowed class of that meta-information name (names compare in upper case) for a
    // connection in state AEtat with a peer of kind AGenre; nil otherwise, and for a state or
    // kind outside 0 to 31.
    TClass ClasseAutorisee(const QString& ANomMetaInfo, int AEtat, int AGenre) const;

    // Reads one order in AFormat from a binary formatter. A class name not allowed raises the
    // registry's unknown-name error and creates nothing; "NIL" answers nil. The stream is left
    // where the order ends.
    TObjetPossede<TOrdreReseau> LireOrdre(IFormatter* AFormateur, TypeClasseFormatSerialisation AFormat, int AEtat,
                                          int AGenre) const;

private:
    struct TypeLigne
    {
        TClass Classe;
        QString Nom; // upper case, as the registry compares
        uint32_t Etats;
        uint32_t Genres;
    };
    std::vector<TypeLigne> FLignes;
    // The row the last name found: every order is looked up three times (its permission, its
    // dispatch, its reading), and a connection mostly sends one kind after another.
    mutable std::atomic<size_t> FDerniereLigne{0};
    // The order's name as LireOrdre read it last, kept for its block; lent to one reading at a
    // time (a reading meanwhile, on another thread, reads into a text of its own).
    mutable QString FNomLu;
    mutable std::atomic<bool> FNomLuPrete{false};
};

} // namespace orv
