#pragma once
// Folder operations that answer instead of raising: creation with parents, deletion of a
// folder or of its content, read-only marks, copies of a folder tree, listings and counts, the
// special folders, and folder names cleaned of forbidden characters.
//
// Walks never follow a symbolic link into another folder: a link met inside a folder being
// deleted is removed itself, and copies and counts do not descend through links.

#include "foundation/ClasseFinalisable.h"
#include "foundation/I_Progression.h"

#include <QString>
#include <QStringList>

namespace orv {

// Special-folder numbers.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PERSONAL = 0x0005; // the user's documents
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_APPDATA = 0x001A; // the user's application data
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023; // the application data of all users

class TDirectory : public TClasseNonInstanciable
{
public:
    // Creates the folder and its missing parents; true when the folder exists afterwards.
    static bool CreateDirectory(const QString& APath);
    static bool Exists(const QString& APath);
    // With ARecursive the content goes first; then the folder. True only when all went. A
    // path that is a link to a folder loses the link, never the folder it points to.
    static bool Delete(const QString& APath, bool ARecursive);
    // Deletes the entries matching the mask: folders with everything in them. Stops and
    // answers false at the first failure. An empty path answers false.
    static bool DeleteContent(const QString& APath, const QString& AFiltre);
    // Marks (or unmarks) the files matching the mask read-only, every file of the matching
    // folders too. Stops and answers false at the first failure.
    static bool SetReadOnly(const QString& APath, bool AReadOnly, const QString& AFiltre);
    // Copies the files of ADirectory into APath (created when a file is copied into it), never
    // replacing an existing file, then the sub-folders not starting with "." the same way;
    // with AAvecRecopieDesRepertoireVide APath is created before descending. AProgression,
    // when given, advances by one per file. Errors are ignored.
    static void CopyDirectory(const QString& ADirectory, const QString& APath, const Ref<IProgression>& AProgression,
                              bool AAvecRecopieDesRepertoireVide);
    // Names (not paths) of the folders in APath, "." and ".." apart.
    static QStringList GetDirectories(const QString& APath);
    // Names of the files matching the mask and, unless UniquementLesFichiers, of the matching
    // folders whose names do not start with ".".
    static QStringList GetFiles(const QString& APath, const QString& AMasque, bool UniquementLesFichiers);
    static int FilesCount(const QString& APath);
    // Files matching the filter, plus, with AvecSousRepertoire, those of the matching
    // sub-folders not starting with ".", at every depth.
    static int AllFilesCount(const QString& ADirectory, const QString& AFiltre, bool AvecSousRepertoire);
    // The folder of a special-folder number, without a final "/"; empty for an unknown number.
    // AHandle (an owner window on Windows) is not used.
    static QString SpecialFolder(int ACSIDL_Folder, void* AHandle);
    // Every \ / : * ? " < > | replaced by "_".
    static QString DeleteDirectoryUnauthorizedChar(const QString& ADirectoryName);
};

} // namespace orv
