#pragma once
// The administration journal: what the remote administration did to the controller, written
// by category and status and handed back by filtered pages.

#include "platform/com/Interface.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace orv {

struct IAdminJournalEvenement : IInterface
{
    static constexpr TGUID IID = "{24A6FF4A-5EB8-4B68-8A9A-7972CABB2CAF}"_guid;

    virtual void EcrireEvenement(const QString& ACategorie, int32_t AStatut, const QString& AMessage) = 0;
    // The events of journal ANumero (0 the current one, k the k-th archive, newest first) whose
    // category is one of ACategories, with the navigation flags, as XML text; empty when that
    // journal cannot be read.
    virtual QString LireJournal(const QStringList& ACategories, int32_t ANumero) = 0;
    // A variable part of a message, marked.
    virtual QString Marquer(const QString& ATexte) = 0;

protected:
    ~IAdminJournalEvenement() = default;
};

} // namespace orv
