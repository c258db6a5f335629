#pragma once
// How a database file is opened: what this program does with it and what it lets the other
// programs that reach the same file do meanwhile.

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace orv {

enum class TypeModeOuvertureFichier : uint8_t {
    GOF_Aucun,
    GOF_LectureSeule,
    GOF_LectureEcriture,
    GOF_LectureEcritureExclusive,
    GOF_LectureSeuleExclusive
};
BOOST_DESCRIBE_ENUM(TypeModeOuvertureFichier, GOF_Aucun, GOF_LectureSeule, GOF_LectureEcriture,
                    GOF_LectureEcritureExclusive, GOF_LectureSeuleExclusive)

} // namespace orv
