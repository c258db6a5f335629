#pragma once
// A string list whose lines form a text. A position in it is a line (0-based) and a column
// (1-based, column c standing before the c-th character of the line); line breaks are not
// characters, so the end of a line and column 1 of the next line are the same place.

#include <QString>
#include <QStringList>

namespace orv {

// A value, copied and assigned as the lines it holds.
class TKXStringList : public QStringList
{
public:
    using QStringList::QStringList;

    // The lines of the text cut at each CR LF: a final line break gives a final empty line and
    // an empty text one empty line.
    void LoadFromString(const QString& AChaine);
    // The lines joined with CR LF, none after the last.
    QString SaveToString() const;
    // The text in UTF-8 with its byte-order mark. The file is replaced whole (a new file
    // renamed over the old one), never left half-written; raises EFCreateError on failure.
    void SaveToFile(const QString& AFichier) const;
    // As SaveToFile, retrying within the bound of TEssaisBornes while an existing file cannot be
    // replaced; False when it never could.
    bool SauverEnFichierUTF8(const QString& AFichier) const;

    // Characters from the first position to the second, negative when the second comes first.
    int DistanceEntrePositions(int ALigneDebut, int AColonneDebut, int ALigneFin, int AColonneFin) const;
    // Moves the position by ADelta characters across lines, stopping at the start and the end
    // of the text; answers the displacement made.
    int DeplacerPosition(int& ALigne, int& AColonne, int ADelta) const;
    // Deletes from the first position up to the second; answers the characters deleted.
    int SupprimerSection(int ALigneDebut, int AColonneDebut, int ALigneFin, int AColonneFin);

private:
    int Longueur(int ALigne) const { return int(at(ALigne).size()); }
};

} // namespace orv
