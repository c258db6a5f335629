#pragma once
// The settings hives: the machine's and the user's, each one INI file, with key paths written
// the way the product has always written them ("Software\Tramontis\…"). A key exists while it
// holds a value or a sub-key. Every value is stored as text.
//
// A hive file that cannot be parsed is left untouched: reads of it fail and writes to it are
// refused, so a damaged file is never rewritten from the little that could be read of it.
// Writes go through a temporary file renamed over the hive, then the folder is flushed.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace orv {

enum class TypeRuche : uint8_t { rMachine, rUtilisateur };

class TRucheRegistre
{
public:
    // The file standing for the hive (the environment's override, else the default place).
    static QString Fichier(TypeRuche ARuche);

    // The value, or nothing when the key, the value or a readable hive is missing.
    static std::optional<QString> Lire(TypeRuche ARuche, const QString& AChemin, const QString& ANom);
    // Creates the key as needed. False, with the reason, when the path or the name cannot be
    // stored or the hive cannot be read or written.
    static bool Ecrire(TypeRuche ARuche, const QString& AChemin, const QString& ANom, const QString& AValeur,
                       QString* ARaison = nullptr);
    static bool CleExiste(TypeRuche ARuche, const QString& AChemin);
    static bool Supprimer(TypeRuche ARuche, const QString& AChemin, const QString& ANom);

    // The key path as a settings group ("Software\A\B\" gives "Software/A/B"); nothing when a
    // part holds a "/" (it would name another key) or the path is empty.
    static std::optional<QString> Groupe(const QString& AChemin);
};

} // namespace orv
