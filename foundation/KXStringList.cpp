/*
 * Treats a list of lines as one text: loads and saves it, and measures, moves and deletes by line
 * and column. The position methods count characters only, so crossing a line break costs nothing,
 * and they rely on Longueur for the length of each line. Saving passes through SaveToFile, which
 * SauverEnFichierUTF8 repeats while the file cannot be replaced.
 */
#include "foundation/KXStringList.h"

#include "platform/stream/EssaisBornes.h"
#include "platform/stream/FileStream.h"

#include "foundation/Chaine.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Encoding.h"
#include "platform/text/Format.h"

#include <QFileInfo>
#include <algorithm>

namespace orv {

void TKXStringList::LoadFromString(const QString& AChaine)
{
    QStringList lignes = DecouperChaineEnTableau(AChaine, QStringLiteral("\r\n"), -1);
    swap(lignes);
}

QString TKXStringList::SaveToString() const
{
    return join(QStringLiteral("\r\n"));
}

void TKXStringList::SaveToFile(const QString& AFichier) const
{
    const TEncoding* utf8 = TEncoding::UTF8();
    RemplacerFichierSurement(AFichier, [&](TStream& AFlux) {
        AFlux.WriteBuffer(utf8->GetPreamble());
        AFlux.WriteBuffer(utf8->GetBytes(SaveToString()));
    });
}

bool TKXStringList::SauverEnFichierUTF8(const QString& AFichier) const
{
    // A file that does not exist yet gets a single try, and a failure there raises EFCreateError
    // instead of answering False.
    if (!QFileInfo::exists(AFichier)) {
        SaveToFile(AFichier);
        return true;
    }
    // Another program may hold the file for a moment; the main thread waits for it only within
    // the bound of retries.
    TEssaisBornes essais;
    do {
        try {
            SaveToFile(AFichier);
            return true;
        } catch (const EFCreateError&) {
            // Tried again while the bound allows, then answered False.
        }
    } while (essais.AttendreEssaiSuivant());
    return false;
}

int TKXStringList::DistanceEntrePositions(int ALigneDebut, int AColonneDebut, int ALigneFin, int AColonneFin) const
{
    if (isEmpty())
        return 0;
    // The positions are put in text order first, so one calculation serves both directions and the
    // sign is restored at the end.
    const bool inverse = ALigneFin < ALigneDebut || (ALigneFin == ALigneDebut && AColonneFin < AColonneDebut);
    int la = ALigneDebut, ca = AColonneDebut, lb = ALigneFin, cb = AColonneFin;
    if (inverse) {
        std::swap(la, lb);
        std::swap(ca, cb);
    }
    const int derniere = int(size()) - 1;
    // Beyond the last line: the end of the last line.
    if (lb > derniere) {
        lb = derniere;
        cb = Longueur(derniere) + 1;
    }
    if (la > derniere) {
        la = derniere;
        ca = Longueur(derniere) + 1;
    }
    la = std::max(la, 0);
    int distance;
    if (la == lb) {
        distance = cb - ca;
    } else {
        // Sums the part before the end column, the whole lines between, and the rest of the first
        // line. With lines "abc" and "de", going from (0, 2) to (1, 2) gives 1 + 0 + 2 = 3: b, c
        // and d.
        distance = cb - 1;
        for (int ligne = lb - 1; ligne > la; --ligne)
            distance += Longueur(ligne);
        distance += Longueur(la) - ca + 1;
    }
    return inverse ? -distance : distance;
}

int TKXStringList::DeplacerPosition(int& ALigne, int& AColonne, int ADelta) const
{
    if (isEmpty()) {
        ALigne = 0;
        AColonne = 1;
        return 0;
    }
    const int derniere = int(size()) - 1;
    if (ALigne > derniere) {
        ALigne = derniere;
        AColonne = Longueur(derniere) + 1;
        return ADelta;
    }
    ALigne = std::max(ALigne, 0);
    int deplacement = ADelta;
    AColonne += ADelta;
    // The column first takes the whole delta, then is carried over line by line. With "abc" and
    // "de", (0, 3) moved by 2 gives column 5, which becomes (1, 2). A place after a line's last
    // character turns into column 1 of the next line.
    while (AColonne > Longueur(ALigne)) {
        if (ALigne == derniere) {
            // The end of the text is the place after the last character.
            const int fin = Longueur(ALigne) + 1;
            if (AColonne > fin) {
                // The part that does not fit is taken off the answer: in "abc", "de", moving (1,
                // 2) by 5 reaches column 7, is brought back to 3 and answers 1.
                deplacement -= AColonne - fin;
                AColonne = fin;
            }
            break;
        }
        AColonne -= Longueur(ALigne);
        ++ALigne;
    }
    while (AColonne <= 0) {
        if (ALigne == 0) {
            // The same correction at the start: (0, 2) moved by -4 gives column -2, is set to 1
            // and answers -1.
            deplacement += 1 - AColonne;
            AColonne = 1;
            break;
        }
        --ALigne;
        AColonne += Longueur(ALigne);
    }
    return deplacement;
}

int TKXStringList::SupprimerSection(int ALigneDebut, int AColonneDebut, int ALigneFin, int AColonneFin)
{
    const int derniere = int(size()) - 1;
    if (ALigneDebut < 0 || ALigneDebut > derniere || ALigneFin < ALigneDebut)
        return 0;
    AColonneDebut = std::max(AColonneDebut, 1);
    // Noted before the end line is clamped: an end beyond the last line deletes through the end of
    // the text, so nothing of the last line is kept.
    const bool finDansLaListe = ALigneFin <= derniere;
    ALigneFin = std::min(ALigneFin, derniere);
    if (ALigneFin == ALigneDebut && finDansLaListe && AColonneFin <= AColonneDebut)
        return 0;
    int avant = 0;
    for (int ligne = ALigneDebut; ligne <= ALigneFin; ++ligne)
        avant += Longueur(ligne);
    // Both remaining pieces are copied before remove drops the lines after the first.
    const QString conserve = finDansLaListe ? at(ALigneFin).mid(std::max(AColonneFin, 1) - 1) : QString();
    QString debut = at(ALigneDebut).left(AColonneDebut - 1);
    remove(ALigneDebut + 1, ALigneFin - ALigneDebut);
    (*this)[ALigneDebut] = debut + conserve;
    // The answer is the loss in length over the affected lines, without line breaks. Deleting (0,
    // 2) to (1, 2) in "abc", "de" leaves "ae": 5 - 2 = 3.
    return avant - Longueur(ALigneDebut);
}

} // namespace orv
