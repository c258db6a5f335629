#pragma once
// What the HTTP server reports to its journals while it handles an exchange (headers received,
// a posted body received, the answer about to go), and the manager that hands each event to
// every active journal concerned, then frees it. Main thread only.

#include "http/I_ConnexionHttp.h"
#include "serialisation/I_AdministrationJournal.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace orv {

// The first four kinds are produced by nothing; journals still test them.
enum class TypeGenreEvenementHttp : uint8_t {
    GEH_Activation,
    GEH_ErreurActivation,
    GEH_Desativation,
    GEH_LigneEnteteLue,
    GEH_EnteteRequete,
    GEH_DonneesRequete,
    GEH_Reponse,
    GEH_LogICS,
};

class TEvenementHttp
{
public:
    explicit TEvenementHttp(TypeGenreEvenementHttp AGenre) : FGenre(AGenre) {}
    virtual ~TEvenementHttp() = default;
    TypeGenreEvenementHttp GetGenre() const { return FGenre; }

private:
    TypeGenreEvenementHttp FGenre;
};

class TEvenementConnexion : public TEvenementHttp
{
public:
    TEvenementConnexion(TypeGenreEvenementHttp AGenre, IConnexionHttp* AConnexion)
        : TEvenementHttp(AGenre), FConnexion(AConnexion)
    {}
    IConnexionHttp* GetConnexion() const { return FConnexion.get(); }

private:
    Ref<IConnexionHttp> FConnexion;
};

class TReceptionEnteteRequeteHttp : public TEvenementConnexion
{
public:
    explicit TReceptionEnteteRequeteHttp(IConnexionHttp* AConnexion)
        : TEvenementConnexion(TypeGenreEvenementHttp::GEH_EnteteRequete, AConnexion)
    {}
};

// The posted body is read from the connection when a journal asks for it, not copied for
// every POST whether a journal takes it or not.
class TReceptionDonneesRequeteHttp : public TEvenementConnexion
{
public:
    explicit TReceptionDonneesRequeteHttp(IConnexionHttp* AConnexion)
        : TEvenementConnexion(TypeGenreEvenementHttp::GEH_DonneesRequete, AConnexion)
    {}
    QByteArray GetPostedDataBuffer() const { return GetConnexion()->GetCorpsRequete(); }
};

class TEnvoiReponseHttp : public TEvenementConnexion
{
public:
    TEnvoiReponseHttp(IConnexionHttp* AConnexion, const QString& AEntete)
        : TEvenementConnexion(TypeGenreEvenementHttp::GEH_Reponse, AConnexion), FEntete(AEntete)
    {}
    const QString& GetEntete() const { return FEntete; }

private:
    QString FEntete;
};

class TEvenementICS : public TEvenementHttp
{
public:
    explicit TEvenementICS(const QString& AMessage)
        : TEvenementHttp(TypeGenreEvenementHttp::GEH_LogICS), FMessage(AMessage)
    {}
    const QString& GetMessage() const { return FMessage; }

private:
    QString FMessage;
};

struct IJournalHttp : IActivationJournal
{
    static constexpr TGUID IID = "{64A374E5-E620-4B6B-B958-8AFAE98E29A1}"_guid;
    virtual bool EstConcernePar(const TEvenementHttp& AEvenement) = 0;
    virtual void Enregistrer(const TEvenementHttp& AEvenement) = 0;

protected:
    ~IJournalHttp() = default;
};

class TGestionnaireJournauxHttp
{
public:
    ~TGestionnaireJournauxHttp() { Vider(); }

    // No check for duplicates: a journal added twice writes each event twice.
    void AjouterJournal(IJournalHttp* AJournal) { FJournaux.emplace_back(AJournal); }
    void Vider() { FJournaux.clear(); }
    std::size_t NombreJournaux() const { return FJournaux.size(); }

    // Hands the event to each active journal concerned, in order of addition; a journal that
    // fails is skipped without a word, the others still get the event. The event is freed.
    void EnregistrerPuisLibererEvenement(std::unique_ptr<TEvenementHttp> AEvenement);

private:
    std::vector<Ref<IJournalHttp>> FJournaux;
};

} // namespace orv
