#pragma once
// The event journals: an HTML page that a browser shows (rotated at a million bytes, with a
// bounded number of backups) and the system's event log, behind the hub TJournaux. No journal
// raises to its caller.

#include "foundation/I_JournalEvenements.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/journal/JournalSysteme.h"
#include "platform/stream/FileStream.h"

#include <QDateTime>
#include <array>
#include <functional>
#include <map>
#include <memory>

namespace orv {

class TCategorie : public TObject
{
    ORV_CLASSE(TCategorie, TObject)
public:
    TCategorie(const QString& AIdent, const QString& ANom, const QString& ADescription, int32_t AIDMessages,
               bool AObligatoire, int32_t ANiveauActivationMax, int32_t ANiveauActivation);

    QString Ident;
    QString Nom;
    QString Description;
    bool Obligatoire;
    int32_t IDMessages;
    int32_t NiveauActivation;
    int32_t NiveauActivationMax;
};

class TCustomJournalEvenements : public TObjetInterfacable, public virtual IJournalEvenements
{
    ORV_CLASSE(TCustomJournalEvenements, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IJournalEvenements)
public:
    // With the built-in category "Interne".
    TCustomJournalEvenements();
    ~TCustomJournalEvenements() override;

    void AjouterCategorie(const QString& ACle, const QString& ANom, const QString& ADescription, int32_t AIDMessages,
                          bool AObligatoire, int32_t ANiveauActivationMax, int32_t ANiveauActivation) override;
    TCategorie* SetNiveauActivation(const QString& ACle, int32_t ANiveau) override;
    TCategorie* GetCategorie(const QString& ACle) const;
    bool EstActive(const QString& ACle, int32_t ANiveau) const;

private:
    std::map<QString, std::unique_ptr<TCategorie>> FCategories;
};

class TJournalEvenementsHTML : public TCustomJournalEvenements, public IJournalEvenementsFichier
{
    ORV_CLASSE(TJournalEvenementsHTML, TCustomJournalEvenements)
    ORV_INTERFACES(TCustomJournalEvenements, IJournalEvenementsFichier)
public:
    // An empty ARepertoire: the application's common data folder of the running version, with
    // the folder of its language, created when missing.
    explicit TJournalEvenementsHTML(const QString& ARepertoire = QString(),
                                    const QString& ASousRepertoire = QStringLiteral("JournalEvenements"),
                                    const QString& ANomFichier = QStringLiteral("Journal"));
    ~TJournalEvenementsHTML() override;

    void EcrireEvenement(const QString& ACategorie, const QString& APriorite, const QString& AInfos,
                         const QString& ADetail, int32_t ANiveau) override;
    // Copies the journal to the temporary folder as a page and opens it.
    void Afficher() override;
    QString GetNomFichier() override { return FNomFichier; }
    TStream* GetFlux() override;
    int32_t GetNbMaxSauvegardes() override { return FNbMaxSauvegardes; }
    void SetNbMaxSauvegardes(int32_t AValeur) override { FNbMaxSauvegardes = AValeur; }

    QString Repertoire() const { return FRepertoire; }
    // The name of the page Afficher makes.
    QString NomPage() const;
    // Makes the page Afficher opens and answers its name; raises on failure.
    QString CreerPage();

    static constexpr int64_t TailleMaximale = 1000000;
    // A value as the page reads it: a JavaScript text between double quotes that cannot end
    // its string or its script and holds no line break.
    static QString EchapperValeur(const QString& AValeur);

    // Seams for tests: the clock, and what opens a page.
    std::function<QDateTime()> Horloge = [] { return QDateTime::currentDateTime(); };
    std::function<void(const QString&)> OuvrirPage;
    QString RepertoireTemporaire;

private:
    void Ouvrir();
    void CreerFichierAvecEntete(const QByteArray& ASuite);
    QByteArray LigneEvenement(const QString& ACategorie, const QString& APriorite, const QString& AInfos,
                              const QString& ADetail, const QDateTime& AInstant) const;
    void Rotation(const QDateTime& AInstant);
    void SupprimerSauvegardeLaPlusAncienne();

    QString FRepertoire;
    QString FNomFichier;
    int32_t FNbMaxSauvegardes = 10;
    std::unique_ptr<TFileStream> FFlux;
};

// Writes events through the system's event log under one source name.
class TEventLogger : public TObject
{
    ORV_CLASSE(TEventLogger, TObject)
public:
    explicit TEventLogger(const QString& ANomSource) : FNomSource(ANomSource) {}

    void LogMessage(const QString& AMessage, TypeEvenementSysteme AType, int32_t AMessageID, const QString& ACategorie,
                    const QString& APriorite);
    const QString& NomSource() const { return FNomSource; }

private:
    QString FNomSource;
};

// The system-log slot: the system's event log in place of the Windows one.
class TJournalEvenementsSysteme : public TCustomJournalEvenements
{
    ORV_CLASSE(TJournalEvenementsSysteme, TCustomJournalEvenements)
public:
    // An empty source: the program's file name without its extension.
    explicit TJournalEvenementsSysteme(const QString& ANomSource = QString());

    void EcrireEvenement(const QString& ACategorie, const QString& APriorite, const QString& AInfos,
                         const QString& ADetail, int32_t ANiveau) override;
    // The system's journal has no viewer to open here.
    void Afficher() override {}
    TEventLogger& Logger() { return FLogger; }

    static TypeEvenementSysteme TypePour(const QString& APriorite);

private:
    TEventLogger FLogger;
};

class TJournaux : public TObjetInterfacable, public IJournauxEvenements
{
    ORV_CLASSE(TJournaux, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IJournauxEvenements)
public:
    static constexpr int32_t JournalHTML = 0;
    static constexpr int32_t JournalSysteme = 1;

    TJournaux() : TObjetInterfacable(true) {}

    void CreerJournaux() override;
    void EcrireEvenement(const QString& ACategorie, const QString& APriorite, const QString& AInfos,
                         const QString& ADetail, int32_t ANiveau) override;
    void AjouterCategorie(const QString& ACle, const QString& ANom, const QString& ADescription, int32_t AIDMessages,
                          bool AObligatoire, int32_t ANiveauActivationMax, int32_t ANiveauActivation) override;
    void SetNiveauActivation(const QString& ACle, int32_t ANiveau) override;
    void SetJournalActif(int32_t ANumero, bool AActif) override;
    Ref<IJournalEvenements> GetJournal(int32_t ANumero) override;
    QString GetNomFichier(int32_t ANumero) override;
    TStream* GetFlux(int32_t ANumero) override;
    void Afficher(int32_t ANumero) override;

    // Puts a journal in a slot, for a set-up other than CreerJournaux's.
    void SetJournal(int32_t ANumero, const Ref<IJournalEvenements>& AJournal);

private:
    static bool NumeroValide(int32_t ANumero) { return ANumero >= 0 && ANumero < 2; }

    std::array<Ref<IJournalEvenements>, 2> FJournaux;
    std::array<bool, 2> FActifs{true, true};
};

// The hub of the extension registry, nil when none is registered.
Ref<IJournauxEvenements> GetJournauxEvenements();

} // namespace orv
