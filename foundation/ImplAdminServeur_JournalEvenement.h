#pragma once
// The administration journal: "JournalAdmin.xml" in the folder "JournauxAdmin", which keeps the
// last events and moves the oldest half into numbered archives beside it once it holds a
// thousand. It never raises to its callers: an event that cannot be saved is lost, and the file
// keeps its last saved state.

#include "foundation/I_AdminJournalEvenement.h"
#include "foundation/I_InformationApplication.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"
#include "platform/xml/DomXml.h"

#include <QDateTime>
#include <functional>
#include <memory>

namespace orv {

ORV_RESOURCESTRING(ImplAdminServeur_JournalEvenement_RS_Redemarrage, u"Redémarrage du serveur")

class TAdminServeurJournalEvenement : public TObjetInterfacable, public IAdminJournalEvenement
{
    ORV_CLASSE(TAdminServeurJournalEvenement, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IAdminJournalEvenement)
public:
    // The journal in ARepertoire's folder "JournauxAdmin"; writes the restart event.
    explicit TAdminServeurJournalEvenement(const QString& ARepertoire);
    // The same under the application's data folder.
    explicit TAdminServeurJournalEvenement(IInformationApplication& AInformationApplication);
    ~TAdminServeurJournalEvenement() override;

    void EcrireEvenement(const QString& ACategorie, int32_t AStatut, const QString& AMessage) override;
    QString LireJournal(const QStringList& ACategories, int32_t ANumero) override;
    QString Marquer(const QString& ATexte) override;

    QString Repertoire() const { return FRepertoire; }
    QString NomFichier() const { return FNomFichier; }
    static QString NomArchive(int32_t ANumero);

    // The journal holding this many events moves its oldest ones to an archive.
    static constexpr int32_t NbEvenementsArchivage = 1000;
    static constexpr int32_t NbEvenementsArchives = 501;
    static constexpr int32_t NumeroArchiveMax = 10000;

    // The clock of the events' dates, for tests.
    std::function<QDateTime()> Horloge = [] { return QDateTime::currentDateTime(); };

private:
    void Ouvrir();
    void Fermer();
    void Sauver(const TDocumentXml& ADocument) const;
    void MettreDeCote() const;
    void Archiver();
    int32_t NumeroArchiveLibre() const;
    int32_t Compteur() const;
    int32_t NombreEvenements() const;

    QString FRepertoire;
    QString FNomFichier;
    std::unique_ptr<TDocumentXml> FDocument;
    TNoeudXml FEvenements;
    TNoeudXml FCompteur;
};

} // namespace orv
