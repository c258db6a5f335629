#pragma once
// The system's event log: the systemd journal. Each event carries its text, its priority and
// the category and priority text of the application, as fields of its own, so that
// `journalctl CATEGORIE=Base` finds them.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace orv {

enum class TypeEvenementSysteme { Erreur, Avertissement, Information, SuccesAudit, EchecAudit };

struct TEvenementSysteme
{
    QString Identifiant; // SYSLOG_IDENTIFIER
    QString Message;
    QString Categorie;
    QString Priorite;
    int IDMessage = 0;
    TypeEvenementSysteme Type = TypeEvenementSysteme::Information;
};

// The syslog priority of a type: error 3, warning and audit failure 4, audit success 5,
// information 6.
int PrioriteSyslog(TypeEvenementSysteme AType);

// Sends one entry made of "NAME=value" fields, each passed as it is (a '%' or a line break in a
// value is only text). False when the journal refused it (no journal daemon, for one); never
// raises. Every writer of the program's journal entries goes through it.
bool EnvoyerJournalSysteme(const std::vector<QByteArray>& AChamps);

// False when the journal refused the event (no journal daemon, for one); never raises.
bool EcrireJournalSysteme(const TEvenementSysteme& AEvenement);

// Whether a journal daemon receives events on this machine.
bool JournalSystemeDisponible();

// The messages of the journal entries whose field AChamp equals AValeur, oldest first; nothing
// when the journal cannot be read.
std::vector<TEvenementSysteme> LireJournalSysteme(const QString& AChamp, const QString& AValeur);

} // namespace orv
