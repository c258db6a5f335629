/*
 * Answers messages without waiting for a user: both display methods meet in Journaliser, which
 * writes to the system journal, calls the optional callback and returns the default answer of the
 * kind.
 */
#include "application/GestionMessageSimpleService.h"

#include "platform/service/Systemd.h"

namespace orv {

int32_t TGestionMessageSimpleService::ReponseParDefaut(uint8_t AGenre)
{
    return (AGenre == GMS_Notice || AGenre == GMS_BoutonsPropres) ? 1 : 6;
}

int32_t TGestionMessageSimpleService::Journaliser(const QString& ATexte, const QString& ATitre, uint8_t AGenre)
{
    // Journal priorities fall in severity as they rise: 3 is an error, 4 a warning, 6 plain
    // information.
    const int priorite = AGenre == GMS_NoticeErreur ? 3 : (AGenre == GMS_Notice ? 6 : 4);
    // A journal out of reach must not stop the service: the answer is the same.
    (void)TSystemd::Journaliser(priorite, ATitre, ATexte);
    if (FJournal)
        FJournal(AGenre, ATitre, ATexte);
    return ReponseParDefaut(AGenre);
}

int32_t TGestionMessageSimpleService::Afficher(bool AAfficher, const QString& ATexte, bool, bool, QWidget*,
                                               TypeBoutonsMessage, uint8_t AGenre, const QString& ATitre)
{
    // A suppressed message leaves no journal entry, yet its caller gets the same answer as for a
    // shown one.
    if (!AAfficher)
        return ReponseParDefaut(AGenre);
    return Journaliser(ATexte, ATitre, AGenre);
}

int32_t TGestionMessageSimpleService::AfficherAvecDelai(const QString& ATexte, const QString& ATitre, bool,
                                                        TypeBoutonsMessage, uint8_t AGenre, int32_t)
{
    return Journaliser(ATexte, ATitre, AGenre);
}

} // namespace orv
