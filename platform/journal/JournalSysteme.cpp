#include "platform/journal/JournalSysteme.h"

#include <QByteArray>
#include <QFileInfo>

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
    const qsizetype egal = brut.indexOf('=');
    return egal < 0 ? QString() : QString::fromUtf8(brut.mid(egal + 1));
}

} // namespace

int PrioriteSyslog(TypeEvenementSysteme AType)
{
    switch (AType) {
    case TypeEvenementSysteme::Erreur:
        return LOG_ERR;
    case TypeEvenementSysteme::Avertissement:
    case TypeEvenementSysteme::EchecAudit:
        return LOG_WARNING;
    case TypeEvenementSysteme::SuccesAudit:
        return LOG_NOTICE;
    case TypeEvenementSysteme::Information:
        break;
    }
    return LOG_INFO;
}

bool EcrireJournalSysteme(const TEvenementSysteme& AEvenement)
{
    // Each text is passed as one argument of "%s": a '%' in it is never read as a format.
    const QByteArray message = AEvenement.Message.toUtf8();
    const QByteArray identifiant = AEvenement.Identifiant.toUtf8();
    const QByteArray categorie = AEvenement.Categorie.toUtf8();
    const QByteArray priorite = AEvenement.Priorite.toUtf8();
    return sd_journal_send("MESSAGE=%s", message.constData(), "PRIORITY=%d", PrioriteSyslog(AEvenement.Type),
                           "SYSLOG_IDENTIFIER=%s", identifiant.constData(), "CATEGORIE=%s", categorie.constData(),
                           "PRIORITE=%s", priorite.constData(), "MESSAGE_ID_APPLICATION=%d", AEvenement.IDMessage,
                           nullptr) >= 0;
}

bool JournalSystemeDisponible()
{
    return QFileInfo::exists(QStringLiteral("/run/systemd/journal/socket"));
}

std::vector<TEvenementSysteme> LireJournalSysteme(const QString& AChamp, const QString& AValeur)
{
    std::vector<TEvenementSysteme> evenements;
    sd_journal* journal = nullptr;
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
            e.IDMessage = ChampEntree(journal, "MESSAGE_ID_APPLICATION").toInt();
            evenements.push_back(std::move(e));
        }
    }
    sd_journal_close(journal);
    return evenements;
}

} // namespace orv
