#pragma once
// Paths as text, the way the run-time library cuts and joins them, with "/" as the delimiter,
// and folder masks ("*.*", "*.log", "a?c.*") matched as Windows folder searches
// match them: ignoring case, "*.*" matching every name, "name.*" also matching "name".

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

namespace orv {

inline constexpr QChar PathDelim = u'/';

// The path ending with exactly the delimiter it had, or one more when it had none; an empty
// path stays empty.
QString IncludeTrailingPathDelimiter(const QString& APath);
// The path without its final delimiter, the root "/" apart.
QString ExcludeTrailingPathDelimiter(const QString& APath);
// The folder part up to and including the last delimiter; empty without one.
QString ExtractFilePath(const QString& APath);
// The part after the last delimiter.
QString ExtractFileName(const QString& APath);
// The extension from the last full stop of the file name, the full stop included; empty
// without one.
QString ExtractFileExt(const QString& APath);
// The file name's extension replaced by AExtension (added when it had none).
QString ChangeFileExt(const QString& APath, const QString& AExtension);
// The absolute form: relative paths are taken from the current directory, "." and ".." and
// doubled delimiters resolved without touching the disk (links are not followed). A final
// delimiter is kept. An empty path stays empty.
QString ExpandFileName(const QString& APath);

// True when the name matches the mask ("*" any run, "?" any one character), ignoring case.
bool CorrespondAuMasque(QStringView ANom, QStringView AMasque);

// One entry of a folder.
struct TypeEntreeDossier
{
    QString Nom;
    QByteArray NomSysteme;   // the name's bytes, for the system calls
    bool EstDossier = false; // a folder, links followed
    bool EstLien = false;    // a symbolic link itself
};

// The entries of a folder other than "." and "..", in the order the system gives them, whose
// names match the mask. False when the folder cannot be read.
bool ListerDossier(const QString& ADossier, QStringView AMasque, std::vector<TypeEntreeDossier>& AEntrees);
// The same for a folder open as a descriptor (left open and untouched).
bool ListerDossier(int AHandleDossier, QStringView AMasque, std::vector<TypeEntreeDossier>& AEntrees);

// The path as the system calls take it.
QByteArray CheminSysteme(const QString& APath);

} // namespace orv
