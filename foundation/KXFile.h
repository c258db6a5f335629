#pragma once
// File operations that answer instead of raising: existence, deletion, comparison, times and
// size, file-name clean-up, the case a name has on disk, a real write test of a folder and
// unique temporary files.

#include "foundation/ClasseFinalisable.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <cstdint>

namespace orv {

class TFile : public TClasseNonInstanciable
{
public:
    static bool Delete(const QString& APath);
    // An existing file (not a folder), links followed.
    static bool Exists(const QString& APath);
    // Both files opened for reading, others still allowed to read and write; true when they
    // hold the same bytes. A file that cannot be opened raises EFOpenError.
    static bool SameFile(const QString& APath1, const QString& APath2);
    // Local times and size of the entry (file or folder; a name with wildcards takes the first
    // matching entry of its folder); 0 when there is none. Where the file system keeps no
    // creation time, the last write stands for it.
    static TDateTime CreationTime(const QString& APath);
    static TDateTime LastWriteTime(const QString& APath);
    static int64_t GetSize(const QString& APath);
    // Every \ / : * ? " < > | and every character of AExtraIllegal becomes AReplaceTo (for a
    // file name, not a whole path).
    static QString ReplaceIllegalChars(const QString& APath, QChar AReplaceTo, const QString& AExtraIllegal);
    // The absolute path whose file name has the case found on disk (the exact name first, else
    // the first entry equal ignoring case); empty without a file name or such an entry.
    static QString ExactFileCase(const QString& APath);
    // A path with a folder part unchanged; a bare name made absolute against the current folder.
    static QString ExpandName(const QString& APath);
    // Nothing: creation times cannot be set on this system.
    static void ModifierDateDeCreationDuFichier(const QString& ANomFichier, TDateTime ADateCreation);
    // Creates, closes and deletes a file named by a new GUID in the folder: true when all of it
    // succeeded.
    static bool DroitReelDEcrireDansRepertoire(const QString& APathRep);
    // Network-share names ("\\server\share") do not exist here: always false.
    static bool EstCheminUNC(const QString& APathRep);
    // A new unique file APrefixe + random + ".tmp" created in APathRep (the temporary folder
    // when empty); with AExtension that file is deleted and its name answered with the
    // extension replaced. Empty on failure.
    static QString NomFichierTemporaire(const QString& APathRep, const QString& APrefixe, const QString& AExtension);
};

} // namespace orv
