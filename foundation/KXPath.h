#pragma once
// Building paths: joining a folder and a name, searching a list of folders, comparing paths
// with wildcards, expanding environment variables, and the program's and temporary folders.
// Paths use "/"; drive letters and network-share names have no meaning here.

#include "foundation/ClasseFinalisable.h"

#include <QString>

namespace orv {

class TPath : public TClasseNonInstanciable
{
public:
    // AFileName alone when ADirectory is empty or AFileName is absolute; else ADirectory, one
    // "/" and AFileName. With AExpand the result is made absolute ("." and ".." resolved).
    static QString Make(const QString& ADirectory, const QString& AFileName, bool AExpand);
    // Long paths need no prefix on this system: the path is returned unchanged.
    static QString AjouterExtendedPrefix(const QString& AFileName);
    // An existing file or folder, links followed.
    static bool Exists(const QString& APath);
    // APath: folders separated by ";". The first Make(folder, AFileName, True) naming an existing
    // file, else the empty string.
    static QString Search(const QString& AFileName, const QString& APath);
    // Wildcard comparison ignoring case ("?" any one character, "*" any run): whole expanded
    // paths when both have a folder part, file names otherwise.
    static bool Correspondent(const QString& APath1, const QString& APath2);
    // Every %NAME% of a defined variable replaced by its value; others stay as written.
    static QString SubstituerVariablesDEnvironnement(const QString& APath);
    // The user's temporary folder (TEMP, else the system's), ending with "/".
    static QString GetRepertoireTemporaire();
    // The folder of the program file, ending with "/".
    static QString GetRepertoireProgramme();
};

} // namespace orv
