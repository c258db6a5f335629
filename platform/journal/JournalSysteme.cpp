/*
 * Writes application events to the systemd journal as NAME=value fields and reads them back by
 * matching one field. Writing goes through a check for the journal's socket, then hands all the
 * fields over in one call; reading walks the local journal and rebuilds events from the same field
 * names, so a name changed on one side must change on the other.
 */
#include "platform/journal/JournalSysteme.h"

#include <QByteArray>
#include <QFileInfo>

#include <sys/uio.h>
#include <syslog.h>
#include <systemd/sd-journal.h>

namespace orv {

namespace {

// A field of an entry, the part after "NAME=".
QString ChampEntree(sd_journal* AJournal, const char* ANom)
{
    const void* donnees = nullptr;
    size_t taille = 0;
    if (sd_journal_get_data(AJournal, ANom, &donnees, &taille) < 0)
        return QString();
    const QByteArray brut(static_cast<const char*>(donnees), qsizetype(taille));
    // Only the first '=' separates, so "MESSAGE=a=b" gives "a=b".
    const qsizetype egal = brut.indexOf('=');
    return egal < 0 ? QString() : QString::fromUtf8(brut.mid(egal + 1));
}

} // namespace

int PrioriteSyslog(TypeEvenementSysteme AType)
{
    switch (AType) {
    case TypeEvenementSysteme::Erreur: return LOG_ERR;
    case TypeEvenementSysteme::Avertissement:
    case TypeEvenementSysteme::EchecAudit: return LOG_WARNING;
    case TypeEvenementSysteme::SuccesAudit: return LOG_NOTICE;
    // Leaves the switch to share LOG_INFO with any value outside the enumeration.
    case TypeEvenementSysteme::Information: break;
    }
    return LOG_INFO;
}

bool EnvoyerJournalSysteme(const std::vector<QByteArray>& AChamps)
{
    // The library answers success even when nothing listens on the journal's socket; a caller
    // told so would drop its message instead of writing it elsewhere.
    if (!JournalSystemeDisponible())
        return false;
    std::vector<iovec> champs;
    champs.reserve(AChamps.size());
    // The entries point into AChamps without copying, so its arrays must live until the send
    // returns. Explicit sizes let a value hold line breaks.
    for (const QByteArray& champ : AChamps)
        champs.push_back(iovec{const_cast<char*>(champ.constData()), size_t(champ.size())});
    return sd_journal_sendv(champs.data(), int(champs.size())) >= 0;
}

bool EcrireJournalSysteme(const TEvenementSysteme& AEvenement)
{
    // PRIORITY is the syslog level derived from the type, while PRIORITE carries the event's own
    // text.
    return EnvoyerJournalSysteme(
        {"MESSAGE=" + AEvenement.Message.toUtf8(), "PRIORITY=" + QByteArray::number(PrioriteSyslog(AEvenement.Type)),
         "SYSLOG_IDENTIFIER=" + AEvenement.Identifiant.toUtf8(), "CATEGORIE=" + AEvenement.Categorie.toUtf8(),
         "PRIORITE=" + AEvenement.Priorite.toUtf8(),
         "MESSAGE_ID_APPLICATION=" + QByteArray::number(AEvenement.IDMessage)});
}

bool JournalSystemeDisponible()
{
    return QFileInfo::exists(QStringLiteral("/run/systemd/journal/socket"));
}

std::vector<TEvenementSysteme> LireJournalSysteme(const QString& AChamp, const QString& AValeur)
{
    std::vector<TEvenementSysteme> evenements;
    sd_journal* journal = nullptr;
    // A journal that can't be opened gives an empty list, just as one with no matching entry does.
    if (sd_journal_open(&journal, SD_JOURNAL_LOCAL_ONLY) < 0)
        return evenements;
    const QByteArray filtre = (AChamp + u'=' + AValeur).toUtf8();
    if (sd_journal_add_match(journal, filtre.constData(), size_t(filtre.size())) >= 0) {
        SD_JOURNAL_FOREACH(journal)
        {
            TEvenementSysteme e;
            e.Identifiant = ChampEntree(journal, "SYSLOG_IDENTIFIER");
            e.Message = ChampEntree(journal, "MESSAGE");
            e.Categorie = ChampEntree(journal, "CATEGORIE");
            e.Priorite = ChampEntree(journal, "PRIORITE");
            // A missing or non-numeric field gives 0. The type is not restored from PRIORITY.
            e.IDMessage = ChampEntree(journal, "MESSAGE_ID_APPLICATION").toInt();
            evenements.push_back(std::move(e));
        }
    }
    sd_journal_close(journal);
    return evenements;
}

} // namespace orv
